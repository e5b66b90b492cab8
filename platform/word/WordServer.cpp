// The class factory and the registration of the Word substitute.
#include "platform/word/WordServer.h"

#include "platform/com/ComObject.h"
#include "platform/com/winreg.h"
#include "platform/word/WordObjects.h"

#include <cstring>
#include <string>

namespace platform::word
{
const CLSID CLSID_WordApplication = {
    0x000209FF, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace
{
constexpr const char* kClsidText = "{000209FF-0000-0000-C000-000000000046}";
constexpr const char* kProgId = "Word.Application";
constexpr const char* kVersionProgId = "Word.Application.11";
constexpr const char* kName = "Microsoft Word Application";

class WordFactory final : public ComObject<WordFactory, IClassFactory>
{
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        if (HRESULT failure = CreationFailure(); FAILED(failure))
            return failure;
        std::shared_ptr<Instance> instance = StartInstance();
        IDispatch* app = NewApplication(instance);
        DWORD cookie = 0;
        if (SUCCEEDED(RegisterActiveObject(app, CLSID_WordApplication, ACTIVEOBJECT_STRONG,
                                           &cookie)))
            instance->rotCookie = cookie;
        HRESULT hr = app->QueryInterface(riid, ppv);
        app->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

LONG SetDefault(const std::string& subKey, const char* value)
{
    HKEY key = nullptr;
    LONG result = RegCreateKeyExA(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, 0,
                                  KEY_WRITE, nullptr, &key, nullptr);
    if (result != ERROR_SUCCESS)
        return result;
    result = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(key);
    return result;
}

LONG DeleteTree(const std::string& subKey)
{
    LONG result = RegDeleteTreeA(HKEY_CLASSES_ROOT, subKey.c_str());
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}
} // namespace

HRESULT GetClassObject(REFCLSID rclsid, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_WordApplication)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new WordFactory();
    HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}

LONG RegisterWordServer()
{
    const std::string clsidKey = std::string("CLSID\\") + kClsidText;
    const std::string server = std::string("builtin:") + kBuiltinServerName;
    const std::pair<std::string, const char*> entries[] = {
        {kProgId, kName},
        {std::string(kProgId) + "\\CLSID", kClsidText},
        {std::string(kProgId) + "\\CurVer", kVersionProgId},
        {kVersionProgId, kName},
        {std::string(kVersionProgId) + "\\CLSID", kClsidText},
        {clsidKey, kName},
        {clsidKey + "\\ProgID", kVersionProgId},
        {clsidKey + "\\VersionIndependentProgID", kProgId},
        {clsidKey + "\\LocalServer32", server.c_str()},
    };
    for (const auto& [key, value] : entries)
        if (LONG result = SetDefault(key, value); result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}

LONG UnregisterWordServer()
{
    for (const std::string& key :
         {std::string(kProgId), std::string(kVersionProgId), std::string("CLSID\\") + kClsidText})
        if (LONG result = DeleteTree(key); result != ERROR_SUCCESS)
            return result;
    return ERROR_SUCCESS;
}
} // namespace platform::word
