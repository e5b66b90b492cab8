// A host written in C++ that uses C stdio only, as many Windows hosts do: no C++ stream exists
// in its process. It registers libquillaret.so as an installer does, creates the control by
// its ProgID the COM way, asks a DISPID, releases it and ends with the module still loaded, so
// that the module stops while the process exits. Exits non-zero with a message on a failure.
// Usage: printf_host <path of libquillaret.so>
#include "platform/com/combase.h"
#include "platform/com/oaidl.h"
#include "platform/win/libloader.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace
{
int Fail(const char* what, HRESULT hr)
{
    std::fprintf(stderr, "printf_host: %s (0x%08X)\n", what, static_cast<unsigned>(hr));
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: printf_host <path of libquillaret.so>\n");
        return 2;
    }
    char root[] = "/tmp/quillaret-printf-host-XXXXXX";
    if (mkdtemp(root) == nullptr)
        return Fail("no platform root", 0);
    setenv("QUILLARET_ROOT", root, 1);
    // The root goes when the program ends, after the module has stopped at exit.
    static struct RootRemoval
    {
        const char* path;
        ~RootRemoval()
        {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removal{root};

    HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr))
        return Fail("CoInitialize failed", hr);
    HMODULE module = LoadLibraryA(argv[1]);
    if (module == nullptr)
        return Fail("cannot load the module", HRESULT_FROM_WIN32(GetLastError()));
    auto registerServer = reinterpret_cast<HRESULT (*)()>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    if (registerServer == nullptr || FAILED(hr = registerServer()))
        return Fail("DllRegisterServer failed", hr);

    CLSID clsid{};
    if (FAILED(hr = CLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid)))
        return Fail("CLSIDFromProgID failed", hr);
    IDispatch* control = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&control));
    if (FAILED(hr) || control == nullptr)
        return Fail("CoCreateInstance failed", hr);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(u"Replace")};
    DISPID id = 0;
    if (FAILED(hr = control->GetIDsOfNames(IID_NULL, names, 1, 0, &id)))
        return Fail("GetIDsOfNames(Replace) failed", hr);
    if (id != 21)
        return Fail("Replace has another DISPID", id);
    control->Release();
    CoUninitialize();
    std::printf("printf_host: the control was created and released; the module stops at exit\n");
    return 0;
}
