// The application object, its profile (registry or INI file) and the DLL entry.
#include "platform/mfc/CWinApp.h"

#include "platform/com/winreg.h"
#include "platform/win/libloader.h"
#include "platform/win/profile.h"

#include <vector>

namespace
{
// Holds the application object of the module and runs its start and stop. The constructor
// registers the object in g_app, which the Afx functions read back. On attach the object first
// receives its instance handle and, if still unnamed, a name, and then InitInstance runs;
// g_started records a success so that detach knows whether ExitInstance is due. The profile
// methods pick their store by m_pszRegistryKey: null means the INI file, anything else a registry
// key opened and closed within the call.
CWinApp* g_app = nullptr;
bool g_started = false;

// The base name of a module path without its extension ("quillaret" for
// ".../libquillaret.so"), the way a Windows module is named after its file.
std::string ModuleBaseName(const std::string& path)
{
    // The cut is at the first dot of the file name, not the last, so "/opt/libdemo.so.1" gives
    // "demo". The size test keeps a file called "lib.so" from ending up with an empty name.
    size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.rfind("lib", 0) == 0 && name.size() > 3)
        name.erase(0, 3);
    return name;
}
} // namespace

CWinApp::CWinApp(LPCSTR lpszAppName)
{
    // Without a name m_pszAppName stays null, which is how AttachInstance later knows that it has
    // to find one.
    if (lpszAppName != nullptr)
        SetAppName(lpszAppName);
    g_app = this;
}

CWinApp::~CWinApp()
{
    // An object that has been replaced by a later one must not clear the later one's registration.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

// The public pointers point into the strings of this object, so they have to be set again after
// each assignment. With a registry key already set, the profile name follows the new application
// name.
void CWinApp::SetAppName(const std::string& name)
{
    m_appName = name;
    m_pszAppName = m_appName.c_str();
    if (m_pszRegistryKey != nullptr)
    {
        m_profileName = m_appName;
        m_pszProfileName = m_profileName.c_str();
    }
}

void CWinApp::AttachInstance(HINSTANCE hInstance, const std::string& moduleName)
{
    m_hInstance = hInstance;
    // A name given to the constructor wins over the string table and the module's file name.
    if (m_pszAppName != nullptr)
        return;
    CString title;
    if (title.LoadString(AFX_IDS_APP_TITLE) && !title.IsEmpty())
        SetAppName(title.GetString());
    else
        SetAppName(ModuleBaseName(moduleName));
}

// Once m_pszRegistryKey is non-null the profile methods use the registry. This may run before the
// application has a name: the profile name is then empty until SetAppName fills it in.
void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
    m_pszRegistryKey = m_registryKey.c_str();
    m_profileName = m_pszAppName ? m_pszAppName : "";
    m_pszProfileName = m_profileName.c_str();
}

// With key "Vendor", profile name "Demo" and section "View" the path is
// "Software\Vendor\Demo\View"; a null or empty section gives the application's own key. The caller
// closes the returned key.
HKEY CWinApp::OpenSectionKey(LPCSTR lpszSection, bool create)
{
    std::string path = std::string("Software\\") + m_registryKey + "\\" + m_profileName;
    if (lpszSection != nullptr && *lpszSection != '\0')
        path += std::string("\\") + lpszSection;
    HKEY key = nullptr;
    LSTATUS status =
        create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                 nullptr, &key, nullptr)
               : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

namespace
{
// The INI file of an application without a registry key: "<name>.INI", which the INI layer
// looks up in the Windows folder.
std::string IniProfileName(LPCSTR appName)
{
    return std::string(appName ? appName : "") + ".INI";
}
} // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (m_pszRegistryKey == nullptr)
        return GetPrivateProfileIntA(lpszSection, lpszEntry, nDefault,
                                     IniProfileName(m_pszAppName).c_str());
    HKEY key = OpenSectionKey(lpszSection, false);
    if (key == nullptr)
        return static_cast<UINT>(nDefault);
    // The value counts when it is a REG_DWORD of four bytes; any other type or size gives the
    // default. A negative default comes back as its unsigned pattern, so -1 is returned as
    // 4294967295.
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    LSTATUS status = RegQueryValueExA(key, lpszEntry, nullptr, &type,
                                      reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value)
        return value;
    return static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    // The INI file stores decimal text, the registry a DWORD. A stored -5 is read back from the
    // registry as 4294967291, which the caller casts to int again.
    if (m_pszRegistryKey == nullptr)
    {
        std::string text = std::to_string(nValue);
        return WritePrivateProfileStringA(lpszSection, lpszEntry, text.c_str(),
                                          IniProfileName(m_pszAppName).c_str());
    }
    HKEY key = OpenSectionKey(lpszSection, true);
    if (key == nullptr)
        return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LSTATUS status = RegSetValueExA(key, lpszEntry, 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    if (m_pszRegistryKey == nullptr)
    {
        // The INI layer cuts to the buffer, so grow it until the value fits.
        std::vector<char> buffer(256);
        // A cut value fills the buffer up to its NUL, so n + 1 equals the size and the loop tries
        // again with four times the room. A 300-byte value gives 255 in the first pass and 300 in
        // the second, with 1024 bytes. The limit of 16 MB ends the growth.
        for (;;)
        {
            DWORD n = GetPrivateProfileStringA(lpszSection, lpszEntry,
                                               lpszDefault ? lpszDefault : "", buffer.data(),
                                               static_cast<DWORD>(buffer.size()),
                                               IniProfileName(m_pszAppName).c_str());
            if (n + 1 < buffer.size() || buffer.size() >= (1u << 24))
                return CString(buffer.data(), static_cast<int>(n));
            buffer.resize(buffer.size() * 4);
        }
    }
    HKEY key = OpenSectionKey(lpszSection, false);
    if (key == nullptr)
        return CString(lpszDefault);
    DWORD type = 0;
    DWORD size = 0;
    // The first query asks for type and size alone. The result starts as the default and is
    // replaced after a successful read, so a missing value, another type or a failing second query
    // leaves the default.
    LSTATUS status = RegQueryValueExA(key, lpszEntry, nullptr, &type, nullptr, &size);
    CString result(lpszDefault);
    if (status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ))
    {
        // The extra zero byte ends the text even when the value was stored without its NUL. A
        // REG_EXPAND_SZ value is returned as stored, with its %names% unexpanded.
        std::vector<BYTE> data(size + 1, 0);
        DWORD got = size;
        if (RegQueryValueExA(key, lpszEntry, nullptr, &type, data.data(), &got) ==
            ERROR_SUCCESS)
            result = reinterpret_cast<LPCSTR>(data.data());
    }
    RegCloseKey(key);
    return result;
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (m_pszRegistryKey == nullptr)
        return WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue,
                                          IniProfileName(m_pszAppName).c_str());
    if (lpszEntry == nullptr)
    {
        // Remove the whole section.
        HKEY appKey = OpenSectionKey(nullptr, false);
        if (appKey == nullptr)
            return FALSE;
        LSTATUS status = RegDeleteTreeA(appKey, lpszSection);
        RegCloseKey(appKey);
        return status == ERROR_SUCCESS ? TRUE : FALSE;
    }
    HKEY key = OpenSectionKey(lpszSection, lpszValue != nullptr);
    if (key == nullptr)
        return FALSE;
    // The size written for REG_SZ includes the NUL: "abc" is stored as four bytes.
    LSTATUS status;
    if (lpszValue == nullptr)
        status = RegDeleteValueA(key, lpszEntry);
    else
        status = RegSetValueExA(key, lpszEntry, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(lpszValue),
                                static_cast<DWORD>(std::string(lpszValue).size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? TRUE : FALSE;
}

CWinApp* AfxGetApp()
{
    return g_app;
}

HINSTANCE AfxGetInstanceHandle()
{
    // Null without an application object, and also before AttachInstance has run.
    return g_app ? g_app->m_hInstance : nullptr;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

BOOL AfxDllProcessAttach(HINSTANCE hInstance)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return TRUE;
    // The empty initial text is what AttachInstance gets as the module name when there is no
    // instance handle.
    char name[MAX_PATH] = "";
    if (hInstance != nullptr)
        GetModuleFileNameA(reinterpret_cast<HMODULE>(hInstance), name, sizeof name);
    // This comes before InitInstance so that an override already finds the name, the instance
    // handle and a usable profile.
    app->AttachInstance(hInstance, name);
    if (!app->InitInstance())
    {
        // g_started is not set on this path, so a later detach does not run ExitInstance a second
        // time.
        app->ExitInstance();
        return FALSE;
    }
    g_started = true;
    return TRUE;
}

void AfxDllProcessDetach()
{
    CWinApp* app = AfxGetApp();
    if (app != nullptr && g_started)
        app->ExitInstance();
    // Clearing the flag makes a repeated detach do nothing.
    g_started = false;
}
