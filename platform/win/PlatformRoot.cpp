// The standard folders of the platform root.
#include "platform/win/PlatformRoot.h"

#include "platform/win/PlatformSettings.h"
#include "platform/win/paths.h"

#include <filesystem>

namespace platform
{
// Creates each folder with its missing parents. Errors go into a code instead of an exception, so
// one failure does not stop the next folder.
void PrepareRoot()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* folder : {"C:\\Windows", "C:\\Windows\\Temp"})
        fs::create_directories(MapPath(folder), ec);
    fs::create_directories(MapPath("C:\\users\\" + UserName() + "\\AppData\\Local\\Temp"), ec);
}
} // namespace platform
