// The module's resources as data and their installation into the class library's lookups.
#include "module/QuillaretResources.h"

#include "platform/mfc/CString.h"
#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <map>
#include <string>

namespace
{
// Holds the module's strings, dialogs, version block and manifest as constant tables and hands
// them out in the forms the class library takes. Strings are converted to the ANSI code page and
// looked up by id; dialogs go from dialog units to pixel templates. InstallModuleResources passes
// both to the library, and RemoveModuleResources must run before the module's code goes away.
const StringResource kStrings[] = {
    {IDS_QUILLARET, "Quillaret Control"},
    {IDS_QUILLARET_PPG, "Quillaret Property Page"},
    {IDS_QUILLARET_PPG_CAPTION, "General"},
};

// The icon's text "#1" is a resource ordinal, not a caption. The version line has SS_NOPREFIX, so
// an ampersand in it would be drawn rather than underline the next letter.
const DialogItemResource kAboutItems[] = {
    {"Static", "#1", -1, WS_CHILD | WS_VISIBLE | SS_ICON, {10, 10, 20, 20}},
    {"Static",
     "Quillaret Control, Version 1.0.2.71",
     IDC_ABOUT_VERSION,
     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
     {38, 10, 170, 8}},
    {"Static",
     "Copyright (C) 2026 Quillaret",
     IDC_ABOUT_COPYRIGHT,
     WS_CHILD | WS_VISIBLE | SS_LEFT,
     {38, 25, 189, 8}},
    {"Button",
     "OK",
     IDOK,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
     {234, 7, 32, 14}},
};

const DialogResource kAbout = {
    IDD_ABOUTBOX_QUILLARET,
    "About Quillaret Control",
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    "MS Sans Serif",
    8,
    {34, 22, 274, 56},
    kAboutItems,
};

const DialogResource kPropPage = {
    IDD_PROPPAGE_QUILLARET, "", WS_CHILD, "MS Sans Serif", 8, {0, 0, 79, 77}, {},
};

// The number stands here four times, twice as words and twice as text, and again in the manifest.
// None is derived from another, so a version change must touch each.
const VersionResource kVersion = {
    {1, 0, 6, 1},
    {1, 0, 6, 1},
    0x00000004L, // VOS__WINDOWS32
    0x00000002L, // VFT_DLL
    "Quillaret",
    "Quillaret ActiveX Control Module",
    "1, 0, 6, 1",
    "Quillaret",
    "Copyright (C) 2026",
    "Quillaret.OCX",
    "Quillaret ActiveX Control Module",
    "1, 0, 6, 1",
};

const char* const kManifest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\">\n"
    "  <assemblyIdentity version=\"1.0.6.1\" processorArchitecture=\"X86\" "
    "name=\"Quillaret.Control\" type=\"win32\"/>\n"
    "  <description>Quillaret ActiveX Control Module</description>\n"
    "  <dependency>\n"
    "    <dependentAssembly>\n"
    "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" "
    "version=\"6.0.0.0\" processorArchitecture=\"X86\" publicKeyToken=\"6595b64144ccf1df\" "
    "language=\"*\"/>\n"
    "    </dependentAssembly>\n"
    "  </dependency>\n"
    "</assembly>\n";

// Dialog base units of "MS Sans Serif" 8.
const int kBaseUnitX = 6;
const int kBaseUnitY = 13;

// Multiplies before dividing, since 6 / 4 alone would truncate to 1. The OK button {234, 7, 32,
// 14} gives x = 351 and y = 91 / 8 = 11, then right = 351 + 48 = 399 and bottom = 11 + 22 = 33:
// width and height become edges.
RECT ToPixels(const RECT& dlu)
{
    int x = dlu.left * kBaseUnitX / 4, y = dlu.top * kBaseUnitY / 8;
    return RECT{x, y, x + dlu.right * kBaseUnitX / 4, y + dlu.bottom * kBaseUnitY / 8};
}

// The strings converted to the ANSI code page once, when first asked for.
const std::map<UINT, std::string>& AnsiStrings()
{
    static const std::map<UINT, std::string> strings = []
    {
        std::map<UINT, std::string> m;
        for (const StringResource& row : kStrings)
            m[row.id] = platform::Utf8ToAnsi(row.textUtf8);
        return m;
    }();
    return strings;
}
} // namespace

std::span<const StringResource> ModuleStringTable()
{
    return kStrings;
}

const char* LoadModuleString(UINT id)
{
    const auto& strings = AnsiStrings();
    auto it = strings.find(id);
    // The map is not changed after it is built, so the returned pointer stays valid while the
    // module is loaded.
    return it == strings.end() ? nullptr : it->second.c_str();
}

const DialogResource& AboutDialogResource()
{
    return kAbout;
}

const DialogResource& PropPageDialogResource()
{
    return kPropPage;
}

DialogTemplate DialogTemplateFor(const DialogResource& resource)
{
    DialogTemplate t;
    t.caption = resource.caption;
    t.style = resource.style | DS_SETFONT;
    // The about box has DS_MODALFRAME and gets the matching extended style; the property page has
    // not and gets 0.
    t.exStyle = (resource.style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0;
    t.rect = ToPixels(resource.rectDlu);
    for (const DialogItemResource& item : resource.items)
        t.items.push_back({item.className, item.text, item.id, item.style, ToPixels(item.rectDlu)});
    return t;
}

const VersionResource& ModuleVersion()
{
    return kVersion;
}

const char* ModuleManifest()
{
    return kManifest;
}

void InstallModuleResources()
{
    AfxSetStringResourceLookup(&LoadModuleString);
    AfxRegisterDialogTemplate(IDD_ABOUTBOX_QUILLARET, DialogTemplateFor(kAbout));
    AfxRegisterDialogTemplate(IDD_PROPPAGE_QUILLARET, DialogTemplateFor(kPropPage));
}

void RemoveModuleResources()
{
    // The lookup points into this module, which may be unloaded.
    AfxSetStringResourceLookup(nullptr);
}
