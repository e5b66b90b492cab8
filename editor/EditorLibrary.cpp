// The rich edit library "MSFTEDIT.DLL", loaded once per process.
#include "editor/EditorLibrary.h"

#include "platform/mfc/CRichEditCtrl.h"
#include "platform/win/libloader.h"

namespace
{
// Written only from the user-interface thread, by Create.
HMODULE g_hRichEditLibrary = nullptr;

// Frees the library when the module is unloaded. It is made at the first successful load, so
// that it goes before the platform's own module table, which exists from that load on.
struct RichEditLibraryHolder
{
    ~RichEditLibraryHolder() { FreeEditorLibrary(); }
};
} // namespace

BOOL LoadEditorLibrary()
{
    if (!AfxInitRichEdit())
    {
        return FALSE;
    }
    if (g_hRichEditLibrary == nullptr)
    {
        g_hRichEditLibrary = LoadLibraryA("MSFTEDIT.DLL");
        if (g_hRichEditLibrary != nullptr)
        {
            static RichEditLibraryHolder holder;
        }
    }
    return g_hRichEditLibrary != nullptr ? TRUE : FALSE;
}

void FreeEditorLibrary()
{
    if (g_hRichEditLibrary != nullptr)
    {
        FreeLibrary(g_hRichEditLibrary);
        g_hRichEditLibrary = nullptr;
    }
}
