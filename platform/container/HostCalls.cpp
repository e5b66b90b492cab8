// The host's calls of include/quillaret/quillaret.h: root and COM start, server registration and
// the container, with C linkage for hosts in any language.
#include <quillaret/quillaret.h>

#include "platform/com/combase.h"
#include "platform/com/oleauto.h"
#include "platform/container/OleContainer.h"
#include "platform/win/PlatformRoot.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"

#include <cstddef>
#include <cstring>

// The C header's types are the platform's own, by layout.
static_assert(sizeof(QrGUID) == sizeof(GUID));
static_assert(sizeof(QrVARIANT) == sizeof(VARIANT));
static_assert(offsetof(QrVARIANT, u) == offsetof(VARIANT, bstrVal));
static_assert(sizeof(QrDISPPARAMS) == sizeof(DISPPARAMS));
static_assert(sizeof(QrEXCEPINFO) == sizeof(EXCEPINFO));
static_assert(offsetof(QrEXCEPINFO, scode) == offsetof(EXCEPINFO, scode));

struct QrContainer
{
    OleContainer container;
    int width;
    int height;
};

namespace
{
ControlSite* SiteOf(QrSite* site)
{
    return reinterpret_cast<ControlSite*>(site);
}

// Loads the module, runs one of its registration entries and unloads it.
QrHRESULT RunRegistrationEntry(const char* modulePath, const char* entry)
{
    if (modulePath == nullptr)
        return E_POINTER;
    HMODULE module = LoadLibraryA(modulePath);
    if (module == nullptr)
        return HRESULT_FROM_WIN32(GetLastError());
    auto call = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, entry)));
    HRESULT hr = call != nullptr ? call() : HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    FreeLibrary(module);
    return hr;
}
} // namespace

extern "C"
{
WINAPI_EXPORT QrHRESULT quillaret_start()
{
    platform::PrepareRoot();
    return CoInitialize(nullptr);
}

WINAPI_EXPORT void quillaret_stop()
{
    CoUninitialize();
}

WINAPI_EXPORT void quillaret_prepare_root()
{
    platform::PrepareRoot();
}

WINAPI_EXPORT size_t quillaret_root(char* buffer, size_t size)
{
    const std::string root = platform::Root();
    if (buffer != nullptr && root.size() < size)
        std::memcpy(buffer, root.c_str(), root.size() + 1);
    return root.size();
}

WINAPI_EXPORT QrHRESULT quillaret_register_server(const char* modulePath)
{
    return RunRegistrationEntry(modulePath, "DllRegisterServer");
}

WINAPI_EXPORT QrHRESULT quillaret_unregister_server(const char* modulePath)
{
    return RunRegistrationEntry(modulePath, "DllUnregisterServer");
}

WINAPI_EXPORT QrContainer* quillaret_container_create(int width, int height)
{
    return new QrContainer{OleContainer(width, height), width, height};
}

WINAPI_EXPORT void quillaret_container_destroy(QrContainer* container)
{
    if (container == nullptr)
        return;
    while (!container->container.Sites().empty())
        container->container.DestroyControl(container->container.Sites().back());
    delete container;
}

WINAPI_EXPORT QrHRESULT quillaret_container_create_control(QrContainer* container,
                                                           const QrOLECHAR* progId, QrSite** site)
{
    if (site != nullptr)
        *site = nullptr;
    if (container == nullptr || progId == nullptr || site == nullptr)
        return E_POINTER;
    RECT rc{0, 0, container->width, container->height};
    HRESULT hr = S_OK;
    ControlSite* created = container->container.CreateControl(progId, rc, &hr);
    if (created != nullptr)
    {
        container->container.SetActiveSite(created);
        *site = reinterpret_cast<QrSite*>(created);
    }
    return hr;
}

WINAPI_EXPORT void quillaret_container_destroy_control(QrContainer* container, QrSite* site)
{
    if (container != nullptr && site != nullptr)
        container->container.DestroyControl(SiteOf(site));
}

WINAPI_EXPORT int quillaret_container_pump(QrContainer* container)
{
    return container != nullptr ? container->container.PumpMessages() : 0;
}

WINAPI_EXPORT QrIDispatch* quillaret_site_dispatch(QrSite* site)
{
    return site != nullptr ? reinterpret_cast<QrIDispatch*>(SiteOf(site)->GetDispatch()) : nullptr;
}
}
