// CWinApp: the application object of a module, with its name, instance handle and profile,
// and the DLL entry that starts and stops it when the module is loaded and unloaded.
#pragma once

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CString.h"
#include "platform/win/wintypes.h"

#include <string>

// The string resource holding the application's title.
#define AFX_IDS_APP_TITLE 0xE000

class CWnd;

class WINAPI_EXPORT CWinApp : public CCmdTarget
{
public:
    // The application's name (copied); null takes, when the module starts, the string
    // AFX_IDS_APP_TITLE of the module's string table, else the module's file name without
    // extension.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();

    // Keeps the profile in the registry under HKCU\Software\<key>\<app name>\<section>.
    // Without a key the profile is the INI file "<app name>.INI" in the Windows folder.
    void SetRegistryKey(LPCSTR lpszRegistryKey);

    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    // A null entry removes the section, a null value removes the entry.
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);

    LPCSTR m_pszAppName = nullptr;
    LPCSTR m_pszRegistryKey = nullptr;
    LPCSTR m_pszProfileName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    // The application's main window, if it has one; a control module usually has none.
    CWnd* m_pMainWnd = nullptr;

    // Module start: sets the instance handle (and the name when none was given). Called by
    // the DLL entry before InitInstance.
    void AttachInstance(HINSTANCE hInstance, const std::string& moduleName);

private:
    void SetAppName(const std::string& name);
    // HKCU\Software\<key>\<app>\<section>, opened or created; null on failure.
    HKEY OpenSectionKey(LPCSTR lpszSection, bool create);

    std::string m_appName;
    std::string m_registryKey;
    std::string m_profileName;
};

// The module's application object (the last one constructed that still lives), or null.
WINAPI_EXPORT CWinApp* AfxGetApp();
WINAPI_EXPORT HINSTANCE AfxGetInstanceHandle();
// The main window of the module's application, or null (no application or no main window).
WINAPI_EXPORT CWnd* AfxGetMainWnd();
WINAPI_EXPORT HINSTANCE AfxGetResourceHandle();

// The module's DLL entry, as the class library runs it on process attach and detach: attach
// sets the instance and runs InitInstance; if that fails ExitInstance runs at once and FALSE
// is returned. Detach runs ExitInstance once for a module whose start succeeded.
WINAPI_EXPORT BOOL AfxDllProcessAttach(HINSTANCE hInstance);
WINAPI_EXPORT void AfxDllProcessDetach();
