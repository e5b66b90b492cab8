// FormatMessageA over the platform's message table: the Win32 errors and HRESULTs the module
// can meet, in English and in Korean (the Korean texts serve code page 949).
#pragma once

#include "platform/win/wintypes.h"

#include <cstdarg>
#include <optional>
#include <string>

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

extern "C"
{
    // FROM_SYSTEM: the text of a Win32 error or HRESULT, ending with "\r\n"; language 0 or
    // MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT) means the user's language (Korean when the ANSI
    // code page is 949, English otherwise); English and Korean may be asked for by name. An
    // unknown code returns 0 with ERROR_MR_MID_NOT_FOUND, an unknown language with
    // ERROR_RESOURCE_LANG_NOT_FOUND. FROM_STRING formats lpSource, with %1..%99 inserts taken
    // as strings (%n!s! style) from Arguments (a va_list*, or an array of pointers with
    // FORMAT_MESSAGE_ARGUMENT_ARRAY); %% %n %0 %. %! as documented. ALLOCATE_BUFFER stores a
    // LocalAlloc'ed buffer (freed with LocalFree) in *(LPSTR*)lpBuffer. Returns the characters
    // stored without the NUL.
    DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId,
                                DWORD dwLanguageId, LPSTR lpBuffer, DWORD nSize,
                                va_list* Arguments);
}

#define FormatMessage FormatMessageA

namespace platform
{
enum class MessageLanguage
{
    English,
    Korean,
};
// The table's text (UTF-8, without the final "\r\n") for a code, or nullopt.
WINAPI_EXPORT std::optional<std::string> SystemMessageUtf8(DWORD code, MessageLanguage language);
} // namespace platform
