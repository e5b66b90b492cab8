// Self-registration of control and property-page classes and of type libraries in HKCR.
#include "platform/mfc/OleRegistration.h"

#include "platform/com/ComShared.h"
#include "platform/com/RegistryBatch.h"
#include "platform/com/TypeLibrary.h"
#include "platform/mfc/CString.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"

#include <cstdio>
#include <string>

namespace
{
// Writes and removes the HKEY_CLASSES_ROOT entries that let COM find a control, a property page or
// a type library in this module. The two class functions take the module's path first, then write
// their keys through the small helpers here while a RegistryBatch is open, and succeed only if
// both the writes and the batch's Commit succeed. A failed write makes them call
// AfxOleUnregisterClass, which deletes the same key trees. Type libraries take another route:
// OLE's own load, register and unregister calls do the registry work.
std::string GuidText(REFGUID guid)
{
    return platform::GuidToText(guid);
}

bool SetValue(const std::string& key, const char* valueName, const std::string& value)
{
    return platform::SetClassesRootValue(key, valueName, value);
}

// Makes a key that carries no value, for entries such as Control and Insertable whose presence
// alone is the information. An existing key is opened and counts as success, so registering twice
// works.
bool CreateKey(const std::string& key)
{
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return false;
    RegCloseKey(h);
    return true;
}

// Removes a key with everything under it (RegDeleteTree deletes the deepest keys first); a
// missing key counts as removed.
bool DeleteTree(const std::string& key)
{
    LSTATUS st = RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    return st == ERROR_SUCCESS || st == ERROR_FILE_NOT_FOUND;
}

std::string ModulePath(HINSTANCE hInstance)
{
    char path[MAX_PATH * 4] = {};
    DWORD n = GetModuleFileNameA(hInstance, path, sizeof(path));
    // GetModuleFileName returns 0 on failure and the full buffer size when the path was cut off.
    // Both become an empty string, so callers test only for empty and never register a truncated
    // path.
    return std::string(path, n < sizeof(path) ? n : 0);
}

std::string TypeName(UINT id)
{
    CString text;
    text.LoadString(id);
    return std::string(static_cast<LPCSTR>(text));
}

// Apartment is tested first and wins when both threading flags are set: 0x0002 | 0x0004 writes
// "Apartment". With neither flag ThreadingModel is not written.
bool WriteServer(const std::string& clsidKey, const std::string& path, int nRegFlags)
{
    std::string server = clsidKey + "\\InprocServer32";
    if (!SetValue(server, nullptr, path))
        return false;
    if (nRegFlags & afxRegApartmentThreading)
        return SetValue(server, "ThreadingModel", "Apartment");
    if (nRegFlags & afxRegFreeThreading)
        return SetValue(server, "ThreadingModel", "Free");
    return true;
}
} // namespace

BOOL AfxOleRegisterControlClass(HINSTANCE hInstance, REFCLSID clsid, const char* pszProgID,
                                UINT idTypeName, UINT idBitmap, int nRegFlags, DWORD dwMiscStatus,
                                REFGUID tlid, WORD wVerMajor, WORD wVerMinor)
{
    std::string path = ModulePath(hInstance);
    // Checked before the batch is opened, so a module without a usable path leaves the registry
    // untouched.
    if (path.empty())
        return FALSE;
    platform::RegistryBatch batch; // the class's entries are written together
    std::string typeName = TypeName(idTypeName);
    std::string clsidText = GuidText(clsid);
    std::string key = "CLSID\\" + clsidText;
    char number[64];
    // From here each step runs only while ok is still true, so the first failed write stops the
    // later ones and leads to the clean-up below.
    bool ok = SetValue(key, nullptr, typeName) && WriteServer(key, path, nRegFlags) &&
              CreateKey(key + "\\Control");
    ok = ok && SetValue(key + "\\ToolboxBitmap32", nullptr, path + ", " + std::to_string(idBitmap));
    std::snprintf(number, sizeof(number), "%u", dwMiscStatus);
    ok = ok && SetValue(key + "\\MiscStatus", nullptr, "0") &&
         SetValue(key + "\\MiscStatus\\1", nullptr, number);
    ok = ok && SetValue(key + "\\TypeLib", nullptr, GuidText(tlid));
    std::snprintf(number, sizeof(number), "%u.%u", wVerMajor, wVerMinor);
    ok = ok && SetValue(key + "\\Version", nullptr, number);
    if (nRegFlags & afxRegInsertable)
        ok = ok && CreateKey(key + "\\Insertable");
    // A null or empty ProgID means the class is registered by CLSID alone. Otherwise the links go
    // both ways: the CLSID key names the ProgID, and the ProgID key names the CLSID.
    if (pszProgID && *pszProgID)
    {
        ok = ok && SetValue(key + "\\ProgID", nullptr, pszProgID) &&
             SetValue(pszProgID, nullptr, typeName) &&
             SetValue(std::string(pszProgID) + "\\CLSID", nullptr, clsidText);
        if (nRegFlags & afxRegInsertable)
            ok = ok && CreateKey(std::string(pszProgID) + "\\Insertable");
    }
    if (!ok)
        AfxOleUnregisterClass(clsid, pszProgID); // nothing half-written stays behind
    // Commit stands on the left of && so that it runs even after a failed write; the earlier
    // failure still decides the result.
    ok = batch.Commit() == ERROR_SUCCESS && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE hInstance, REFCLSID clsid, UINT idTypeName,
                                     int nRegFlags)
{
    std::string path = ModulePath(hInstance);
    if (path.empty())
        return FALSE;
    platform::RegistryBatch batch;
    std::string key = "CLSID\\" + GuidText(clsid);
    bool ok = SetValue(key, nullptr, TypeName(idTypeName)) && WriteServer(key, path, nRegFlags);
    // A property page has no ProgID, so only its CLSID tree is removed.
    if (!ok)
        AfxOleUnregisterClass(clsid, nullptr);
    ok = batch.Commit() == ERROR_SUCCESS && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, const char* pszProgID)
{
    platform::RegistryBatch batch;
    bool ok = DeleteTree("CLSID\\" + GuidText(clsid));
    // An empty ProgID must not reach DeleteTree, because an empty subkey names HKEY_CLASSES_ROOT
    // itself. DeleteTree stands before && ok so that the ProgID goes even when removing the CLSID
    // failed.
    if (pszProgID && *pszProgID)
        ok = DeleteTree(pszProgID) && ok;
    ok = batch.Commit() == ERROR_SUCCESS && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterTypeLib(HINSTANCE hInstance, REFGUID tlid, const char* pszFileName,
                           const char* pszHelpDir)
{
    std::string path = pszFileName && *pszFileName ? pszFileName : ModulePath(hInstance);
    if (path.empty())
        return FALSE;
    std::u16string widePath = platform::ToUtf16(path, CP_ACP);
    ITypeLib* lib = nullptr;
    if (FAILED(LoadTypeLib(widePath.c_str(), &lib)))
        return FALSE;
    TLIBATTR* attr = nullptr;
    // The file must hold the library the caller named; a different GUID returns FALSE without
    // registering anything. attr stays null when GetLibAttr fails, hence the test before it is
    // released.
    bool same = SUCCEEDED(lib->GetLibAttr(&attr)) && IsEqualGUID(attr->guid, tlid);
    if (attr)
        lib->ReleaseTLibAttr(attr);
    HRESULT hr = E_FAIL;
    if (same)
    {
        std::u16string wideHelp = platform::ToUtf16(pszHelpDir ? pszHelpDir : "", CP_ACP);
        // A null help directory is passed on as null, not as an empty string, so RegisterTypeLib
        // can tell "none given" from a path.
        hr = RegisterTypeLib(lib, widePath.c_str(), pszHelpDir ? wideHelp.c_str() : nullptr);
    }
    lib->Release();
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID tlid, WORD wVerMajor, WORD wVerMinor, LCID lcid)
{
    // A major version of 0 asks for a search, and wVerMinor is then overwritten too. Majors 1 to
    // 15 are tried in rising order and the first that loads is taken: if 2 is the lowest one
    // registered and its library reports 2.3, version 2.3 is unregistered.
    if (wVerMajor == 0)
    {
        // No version given: the one the registry holds (the library knows its own).
        ITypeLib* lib = nullptr;
        for (WORD major = 1; major < 16 && !lib; ++major)
            if (SUCCEEDED(LoadRegTypeLib(tlid, major, 0, lcid, &lib)))
            {
                TLIBATTR* attr = nullptr;
                lib->GetLibAttr(&attr);
                wVerMajor = attr->wMajorVerNum;
                wVerMinor = attr->wMinorVerNum;
                lib->ReleaseTLibAttr(attr);
            }
        if (!lib)
            return FALSE;
        lib->Release();
    }
    return SUCCEEDED(UnRegisterTypeLib(tlid, wVerMajor, wVerMinor, lcid, SYS_WIN32)) ? TRUE : FALSE;
}
