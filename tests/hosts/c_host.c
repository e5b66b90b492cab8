/* A host written in C: it knows the control only by COM's published interface descriptions and
 * the module's exports. Twice in one process it loads libquillaret.so, registers it, finds the
 * CLSID by ProgID, gets the class object, creates the control, asks a DISPID and reads a
 * property through IDispatch, releases everything and unloads the module. The COM functions
 * (CoInitialize, CLSIDFromProgID, ...) come from the platform library, loaded once for the whole
 * run as a Windows program keeps its COM library; the process holds no C++ library before that.
 * Exits non-zero with a message on any failure.
 * Usage: c_host <path of libquillaret_platform.so> <path of libquillaret.so> */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <ftw.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* COM's types and interfaces as the hosts' C header publishes them, by their Win32 names. */
#define QUILLARET_WIN32_NAMES
#include <quillaret/quillaret.h>

/* FontName's DISPID in _DQuillaret. */
#define DISPID_FONTNAME 6

static char g_root[4096];

static int RemoveEntry(const char* path, const struct stat* st, int flag, struct FTW* ftw)
{
    (void)st;
    (void)flag;
    (void)ftw;
    return remove(path);
}

static void RemoveRoot(void)
{
    nftw(g_root, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

static void Fail(int round, const char* what, HRESULT hr)
{
    fprintf(stderr, "c_host: round %d: %s (0x%08X)\n", round, what, (unsigned)hr);
    exit(1);
}

static void* g_com; /* the platform library, for the COM functions */

static void* Export(void* module, const char* name, int round)
{
    void* f = dlsym(module, name);
    if (f == NULL)
    {
        fprintf(stderr, "c_host: round %d: no export %s\n", round, name);
        exit(1);
    }
    return f;
}

static void Round(const char* path, int round)
{
    void* module = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (module == NULL)
    {
        fprintf(stderr, "c_host: round %d: cannot load %s: %s\n", round, path, dlerror());
        exit(1);
    }
    HRESULT (*pDllRegisterServer)(void) = (HRESULT(*)(void))Export(module, "DllRegisterServer", round);
    HRESULT (*pDllUnregisterServer)(void) =
        (HRESULT(*)(void))Export(module, "DllUnregisterServer", round);
    HRESULT (*pDllGetClassObject)(const GUID*, const GUID*, void**) =
        (HRESULT(*)(const GUID*, const GUID*, void**))Export(module, "DllGetClassObject", round);
    HRESULT (*pDllCanUnloadNow)(void) = (HRESULT(*)(void))Export(module, "DllCanUnloadNow", round);
    HRESULT (*pCoInitialize)(void*) = (HRESULT(*)(void*))Export(g_com, "CoInitialize", round);
    void (*pCoUninitialize)(void) = (void (*)(void))Export(g_com, "CoUninitialize", round);
    HRESULT (*pCLSIDFromProgID)(const OLECHAR*, GUID*) =
        (HRESULT(*)(const OLECHAR*, GUID*))Export(g_com, "CLSIDFromProgID", round);
    void (*pSysFreeString)(BSTR) = (void (*)(BSTR))Export(g_com, "SysFreeString", round);

    HRESULT hr = pCoInitialize(NULL);
    if (hr != S_OK && hr != S_FALSE)
        Fail(round, "CoInitialize failed", hr);
    if ((hr = pDllRegisterServer()) != S_OK)
        Fail(round, "DllRegisterServer failed", hr);

    GUID clsid;
    if ((hr = pCLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid)) != S_OK)
        Fail(round, "CLSIDFromProgID failed", hr);
    if (memcmp(&clsid, &QR_CLSID_Quillaret, sizeof clsid) != 0)
        Fail(round, "the ProgID names another CLSID", 0);

    IClassFactory* factory = NULL;
    if ((hr = pDllGetClassObject(&clsid, &IID_IClassFactory, (void**)&factory)) != S_OK ||
        factory == NULL)
        Fail(round, "DllGetClassObject failed", hr);
    IDispatch* control = NULL;
    if ((hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IDispatch, (void**)&control)) !=
            S_OK ||
        control == NULL)
        Fail(round, "CreateInstance(IID_IDispatch) failed", hr);
    if (pDllCanUnloadNow() != S_FALSE)
        Fail(round, "DllCanUnloadNow allows unloading while a control lives", 0);

    /* The same object answers IUnknown, and its count follows AddRef and Release. */
    IUnknown* unknown = NULL;
    if ((hr = control->lpVtbl->QueryInterface(control, &IID_IUnknown, (void**)&unknown)) != S_OK)
        Fail(round, "QueryInterface(IID_IUnknown) failed", hr);
    unknown->lpVtbl->Release(unknown);

    OLECHAR* names[1] = {(OLECHAR*)u"FontName"};
    DISPID id = -1;
    if ((hr = control->lpVtbl->GetIDsOfNames(control, &IID_NULL, names, 1, 0, &id)) != S_OK)
        Fail(round, "GetIDsOfNames(FontName) failed", hr);
    if (id != DISPID_FONTNAME)
        Fail(round, "FontName has another DISPID", id);
    names[0] = (OLECHAR*)u"NoSuchMember";
    if ((hr = control->lpVtbl->GetIDsOfNames(control, &IID_NULL, names, 1, 0, &id)) !=
        DISP_E_UNKNOWNNAME)
        Fail(round, "an unknown name was not refused with DISP_E_UNKNOWNNAME", hr);

    /* FontName reads as the default face "굴림" (Gulim). */
    DISPPARAMS none = {NULL, NULL, 0, 0};
    VARIANT result;
    memset(&result, 0, sizeof result);
    EXCEPINFO excep;
    memset(&excep, 0, sizeof excep);
    UINT argErr = 0;
    hr = control->lpVtbl->Invoke(control, DISPID_FONTNAME, &IID_NULL, 0, DISPATCH_PROPERTYGET,
                                 &none, &result, &excep, &argErr);
    if (hr != S_OK)
        Fail(round, "Invoke(FontName, get) failed", hr);
    static const OLECHAR gulim[] = u"굴림";
    if (result.vt != VT_BSTR || result.u.bstrVal == NULL ||
        memcmp(result.u.bstrVal, gulim, sizeof gulim) != 0)
        Fail(round, "FontName did not read as a BSTR holding the default face", result.vt);
    pSysFreeString(result.u.bstrVal);

    if (control->lpVtbl->Release(control) != 0)
        Fail(round, "the control lives on after its last Release", 0);
    factory->lpVtbl->Release(factory);
    if ((hr = pDllCanUnloadNow()) != S_OK)
        Fail(round, "DllCanUnloadNow refuses after everything was released", hr);
    if ((hr = pDllUnregisterServer()) != S_OK)
        Fail(round, "DllUnregisterServer failed", hr);
    if ((hr = pCLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid)) == S_OK)
        Fail(round, "the ProgID is still registered", hr);
    pCoUninitialize();

    if (dlclose(module) != 0)
        Fail(round, "dlclose failed", 0);
    void* still = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (still != NULL)
        Fail(round, "the module stayed loaded after dlclose", 0);
}

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        fprintf(stderr, "usage: c_host <path of libquillaret_platform.so> <path of libquillaret.so>\n");
        return 2;
    }
    /* A platform root of this run's own, removed when the program ends. */
    const char* tmp = getenv("TMPDIR");
    snprintf(g_root, sizeof g_root, "%s/quillaret-c-host-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (mkdtemp(g_root) == NULL)
    {
        perror("c_host: mkdtemp");
        return 1;
    }
    atexit(RemoveRoot);
    setenv("QUILLARET_ROOT", g_root, 1);
    g_com = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (g_com == NULL)
    {
        fprintf(stderr, "c_host: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    for (int round = 1; round <= 2; ++round)
        Round(argv[2], round);
    printf("c_host: the module was loaded, driven and unloaded twice\n");
    return 0;
}
