// The log lines of failed Word calls.
#include "word/WordErrorLog.h"

#include "control/ControlLog.h"
#include "platform/win/message.h"
#include "platform/win/winmem.h"

CString SystemMessageText(SCODE sc)
{
    LPSTR buffer = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(sc), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    CString text;
    if (length > 0 && buffer != nullptr)
        text = buffer;
    if (buffer != nullptr)
        LocalFree(buffer);
    return text;
}

void LogWordError(const char* lpszLabel, const COleException* e)
{
    LogInfoFormat("%s - COM Error: %s", lpszLabel, SystemMessageText(e->m_sc).GetString());
}

void LogWordError(const char* lpszLabel, const COleDispatchException* e)
{
    LogInfoFormat("%s - Run-time error '%d': %s", lpszLabel,
                  static_cast<int>(e->m_scError & 0xFFFF), e->m_strDescription.GetString());
}
