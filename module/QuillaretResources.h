// The module's resources (language Korean, 1042): resource ids, the string table, dialogs 1 and
// 200, the version block, manifest 204, and the lookups that serve them to the class library.
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/win/wintypes.h"

#include <span>

// Resource ids.
#define IDS_QUILLARET 1               // type name of the control
#define IDS_QUILLARET_PPG 2           // name of the property page
#define IDS_QUILLARET_PPG_CAPTION 200 // the property page's tab
#define IDD_ABOUTBOX_QUILLARET 1
#define IDD_PROPPAGE_QUILLARET 200
#define IDB_QUILLARET 1
#define IDI_ABOUTDLL 1
#define IDI_SMALL 2
#define IDR_MANIFEST 204
#define IDC_ABOUT_VERSION 1001
#define IDC_ABOUT_COPYRIGHT 1002

inline constexpr WORD kResourceLanguage = 1042; // Korean

// One row of the string table; the text is UTF-8 here and served in the ANSI code page.
struct StringResource
{
    UINT id;
    const char* textUtf8;
};
std::span<const StringResource> ModuleStringTable();
// The string of the table in the ANSI code page, or nullptr (the class library's LoadString).
const char* LoadModuleString(UINT id);

// A dialog resource as written in dialog units with its font.
struct DialogItemResource
{
    const char* className;
    const char* text;
    int id;
    DWORD style;
    RECT rectDlu; // left, top, width, height in dialog units
};
struct DialogResource
{
    UINT id;
    const char* caption;
    DWORD style;
    const char* fontName;
    int fontSize;
    RECT rectDlu; // left, top, width, height in dialog units
    std::span<const DialogItemResource> items;
};
const DialogResource& AboutDialogResource();
const DialogResource& PropPageDialogResource();
// The template the class library shows: dialog units turned into pixels with the base units of
// "MS Sans Serif" 8 (6 x 13 pixels: x * 6 / 4, y * 13 / 8).
DialogTemplate DialogTemplateFor(const DialogResource& resource);

struct VersionResource
{
    WORD fileVersion[4];
    WORD productVersion[4];
    DWORD fileOS;   // VOS__WINDOWS32
    DWORD fileType; // VFT_DLL
    const char* companyName;
    const char* fileDescription;
    const char* fileVersionText;
    const char* internalName;
    const char* legalCopyright;
    const char* originalFilename;
    const char* productName;
    const char* productVersionText;
};
const VersionResource& ModuleVersion();

// Manifest 204 (the side-by-side manifest text).
const char* ModuleManifest();

// Installs the string table and the dialog templates (at module load); the string lookup is
// withdrawn again at unload.
void InstallModuleResources();
void RemoveModuleResources();
