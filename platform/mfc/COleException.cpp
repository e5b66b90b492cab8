// Automation errors: status codes, server errors and their texts.
#include "platform/mfc/COleException.h"

#include "platform/win/message.h"
#include "platform/win/winmem.h"

#include <cstring>

namespace
{
// With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address through
// the buffer argument, hence the cast of &text. The text is copied before LocalFree; an unknown
// status gives an empty string.
std::string SystemText(SCODE sc)
{
    LPSTR text = nullptr;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, static_cast<DWORD>(sc), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = n && text ? std::string(text, n) : std::string();
    if (text)
        LocalFree(text);
    return result;
}

CString FromBstr(BSTR b)
{
    return b ? CString(static_cast<LPCWSTR>(b)) : CString();
}
} // namespace

// A null pointer fails both casts and so also gives E_UNEXPECTED.
SCODE COleException::Process(const CException* pAnyException)
{
    if (auto* ole = dynamic_cast<const COleException*>(pAnyException))
        return ole->m_sc;
    if (auto* disp = dynamic_cast<const COleDispatchException*>(pAnyException))
        return disp->m_scError;
    return E_UNEXPECTED;
}

BOOL COleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    return CopyErrorText(SystemText(m_sc), lpszError, nMaxError);
}

COleDispatchException::COleDispatchException(const char* lpszDescription, UINT nHelpID, WORD wCode)
    : m_wCode(wCode), m_strDescription(lpszDescription ? lpszDescription : ""),
      m_dwHelpContext(nHelpID)
{
    // For example, wCode 1004 (0x03EC) gives 0x800A03EC. With wCode 0 the status stays 0 until
    // someone sets it, as the EXCEPINFO overload of AfxThrowOleDispatchException does.
    if (wCode != 0)
        m_scError = MAKE_HRESULT(1, FACILITY_CONTROL, wCode);
}

BOOL COleDispatchException::GetErrorMessage(LPSTR lpszError, UINT nMaxError,
                                            UINT* pnHelpContext) const
{
    if (pnHelpContext)
        *pnHelpContext = m_dwHelpContext;
    return CopyErrorText(std::string(static_cast<LPCSTR>(m_strDescription)), lpszError, nMaxError);
}

void COleDispatchException::FillExcepInfo(EXCEPINFO* pInfo) const
{
    if (!pInfo)
        return;
    // Old contents are overwritten, not freed, so the caller must not pass a structure that still
    // owns strings. Clearing also leaves no deferred fill-in pointer behind.
    std::memset(pInfo, 0, sizeof(*pInfo));
    pInfo->wCode = m_wCode;
    pInfo->scode = m_wCode != 0 ? 0 : m_scError; // EXCEPINFO carries one of the two
    pInfo->dwHelpContext = m_dwHelpContext;
    pInfo->bstrDescription = m_strDescription.AllocSysString();
    pInfo->bstrSource = m_strSource.AllocSysString();
    pInfo->bstrHelpFile = m_strHelpFile.IsEmpty() ? nullptr : m_strHelpFile.AllocSysString();
}

void AfxThrowOleException(SCODE sc)
{
    // Thrown by pointer: the handler catches COleException* and has to dispose of the object.
    throw new COleException(sc);
}

void AfxThrowOleDispatchException(WORD wCode, const char* lpszDescription, UINT nHelpID)
{
    throw new COleDispatchException(lpszDescription, nHelpID, wCode);
}

// Requires a non-null pInfo. The texts are copied into the exception before the BSTRs are freed,
// and the throw comes last because nothing after it would run.
void AfxThrowOleDispatchException(EXCEPINFO* pInfo)
{
    if (pInfo->pfnDeferredFillIn)
    {
        // The server may postpone filling the fields until asked, so this must run before any of
        // them is read.
        pInfo->pfnDeferredFillIn(pInfo);
        pInfo->pfnDeferredFillIn = nullptr;
    }
    auto* e = new COleDispatchException(nullptr, pInfo->dwHelpContext, pInfo->wCode);
    e->m_strDescription = FromBstr(pInfo->bstrDescription);
    e->m_strSource = FromBstr(pInfo->bstrSource);
    e->m_strHelpFile = FromBstr(pInfo->bstrHelpFile);
    // A nonzero scode wins over the status the constructor derived from wCode. With scode 0 and a
    // nonzero wCode, the derived 0x800A status stands.
    if (pInfo->scode != 0)
        e->m_scError = pInfo->scode;
    else if (pInfo->wCode == 0)
        e->m_scError = DISP_E_EXCEPTION; // a server that said nothing more
    SysFreeString(pInfo->bstrDescription);
    SysFreeString(pInfo->bstrSource);
    SysFreeString(pInfo->bstrHelpFile);
    // Nulling the pointers keeps a later cleanup by the caller from freeing the strings twice.
    pInfo->bstrDescription = pInfo->bstrSource = pInfo->bstrHelpFile = nullptr;
    throw e;
}
