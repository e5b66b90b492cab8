// The module's application object and its DLL entry, which start the module when the library
// is loaded and stop it when it is unloaded. Kept apart from the rest of the module so that
// tests can link the module's code without starting it at load.
#include "module/CQuillaretApp.h"

#include "module/QuillaretResources.h"
#include "platform/win/libloader.h"

// The application object, and after it in this unit the module's DLL entry: objects of one
// unit are constructed in order, so theApp exists when the entry runs InitInstance at load,
// and the entry runs ExitInstance at unload before theApp is destroyed. The order of the
// library's units is not known, so the start depends on nothing another unit constructs: the
// entry installs the module's resources itself before the start and withdraws them after the
// stop. (The class factories and the type library only join the platform's lists as their
// units load, which needs no order.)
CQuillaretApp theApp;

namespace
{
struct ModuleEntry
{
    ModuleEntry()
    {
        InstallModuleResources();
        AfxDllProcessAttach(platform::ModuleFromAddress(&theApp));
    }
    ~ModuleEntry()
    {
        AfxDllProcessDetach();
        RemoveModuleResources();
    }
} g_moduleEntry;
} // namespace
