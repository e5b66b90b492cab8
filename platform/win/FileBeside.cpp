// A new file beside another, made exclusively.
#include "platform/win/FileBeside.h"

#include "platform/win/fileapi.h"
#include "platform/win/winerror.h"

namespace platform
{
// Tries up to a hundred names through CreateFileA, ending at the first that opens. On failure
// `created` still holds the last name tried, so the handle tells success.
HANDLE CreateFileBeside(const std::string& path, const char* mark, std::string& created)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int n = 0; n < 100 && file == INVALID_HANDLE_VALUE; ++n)
    {
        created = path + mark + (n ? std::to_string(n) : std::string());
        file = CreateFileA(created.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        // Another error ends the search at once and stays the last error.
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    return file;
}
} // namespace platform
