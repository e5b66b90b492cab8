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
#include <uchar.h>
#include <unistd.h>

/* COM's types with their Windows sizes. */
typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t BOOL;
typedef int32_t DISPID;
typedef uint32_t LCID;
typedef uint16_t WORD;
typedef char16_t OLECHAR;
typedef OLECHAR* BSTR;

typedef struct
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define DISPATCH_PROPERTYGET 0x2
#define VT_BSTR 8

/* VARIANT: the type, three reserved words and a 16-byte value part (the largest member is a
 * record of two pointers). */
typedef struct
{
    uint16_t vt;
    uint16_t wReserved1, wReserved2, wReserved3;
    union
    {
        BSTR bstrVal;
        int32_t lVal;
        void* brecord[2];
    } u;
} VARIANT;

typedef struct
{
    VARIANT* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

typedef struct
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    uint32_t dwHelpContext;
    void* pvReserved;
    HRESULT (*pfnDeferredFillIn)(void*);
    HRESULT scode;
} EXCEPINFO;

/* The interfaces as tables of functions in COM's method order. */
typedef struct IUnknown IUnknown;
typedef struct IClassFactory IClassFactory;
typedef struct IDispatch IDispatch;

typedef struct
{
    HRESULT (*QueryInterface)(IUnknown* self, const GUID* riid, void** ppv);
    ULONG (*AddRef)(IUnknown* self);
    ULONG (*Release)(IUnknown* self);
} IUnknownVtbl;
struct IUnknown
{
    const IUnknownVtbl* lpVtbl;
};

typedef struct
{
    HRESULT (*QueryInterface)(IClassFactory* self, const GUID* riid, void** ppv);
    ULONG (*AddRef)(IClassFactory* self);
    ULONG (*Release)(IClassFactory* self);
    HRESULT (*CreateInstance)(IClassFactory* self, IUnknown* outer, const GUID* riid, void** ppv);
    HRESULT (*LockServer)(IClassFactory* self, BOOL lock);
} IClassFactoryVtbl;
struct IClassFactory
{
    const IClassFactoryVtbl* lpVtbl;
};

typedef struct
{
    HRESULT (*QueryInterface)(IDispatch* self, const GUID* riid, void** ppv);
    ULONG (*AddRef)(IDispatch* self);
    ULONG (*Release)(IDispatch* self);
    HRESULT (*GetTypeInfoCount)(IDispatch* self, UINT* count);
    HRESULT (*GetTypeInfo)(IDispatch* self, UINT index, LCID lcid, void** info);
    HRESULT (*GetIDsOfNames)(IDispatch* self, const GUID* riid, OLECHAR** names, UINT count,
                             LCID lcid, DISPID* ids);
    HRESULT (*Invoke)(IDispatch* self, DISPID id, const GUID* riid, LCID lcid, WORD flags,
                      DISPPARAMS* params, VARIANT* result, EXCEPINFO* excep, UINT* argErr);
} IDispatchVtbl;
struct IDispatch
{
    const IDispatchVtbl* lpVtbl;
};

static const GUID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                  {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const GUID IID_IClassFactory = {0x00000001, 0x0000, 0x0000,
                                       {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000,
                                   {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
/* The control, {05642D53-224E-42A6-ADCF-78A11B5A64FD}, as its type library publishes it. */
static const GUID CLSID_Quillaret = {0x05642D53, 0x224E, 0x42A6,
                                     {0xAD, 0xCF, 0x78, 0xA1, 0x1B, 0x5A, 0x64, 0xFD}};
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
    HRESULT (*DllRegisterServer)(void) = (HRESULT(*)(void))Export(module, "DllRegisterServer", round);
    HRESULT (*DllUnregisterServer)(void) =
        (HRESULT(*)(void))Export(module, "DllUnregisterServer", round);
    HRESULT (*DllGetClassObject)(const GUID*, const GUID*, void**) =
        (HRESULT(*)(const GUID*, const GUID*, void**))Export(module, "DllGetClassObject", round);
    HRESULT (*DllCanUnloadNow)(void) = (HRESULT(*)(void))Export(module, "DllCanUnloadNow", round);
    HRESULT (*CoInitialize)(void*) = (HRESULT(*)(void*))Export(g_com, "CoInitialize", round);
    void (*CoUninitialize)(void) = (void (*)(void))Export(g_com, "CoUninitialize", round);
    HRESULT (*CLSIDFromProgID)(const OLECHAR*, GUID*) =
        (HRESULT(*)(const OLECHAR*, GUID*))Export(g_com, "CLSIDFromProgID", round);
    void (*SysFreeString)(BSTR) = (void (*)(BSTR))Export(g_com, "SysFreeString", round);

    HRESULT hr = CoInitialize(NULL);
    if (hr != S_OK && hr != S_FALSE)
        Fail(round, "CoInitialize failed", hr);
    if ((hr = DllRegisterServer()) != S_OK)
        Fail(round, "DllRegisterServer failed", hr);

    GUID clsid;
    if ((hr = CLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid)) != S_OK)
        Fail(round, "CLSIDFromProgID failed", hr);
    if (memcmp(&clsid, &CLSID_Quillaret, sizeof clsid) != 0)
        Fail(round, "the ProgID names another CLSID", 0);

    IClassFactory* factory = NULL;
    if ((hr = DllGetClassObject(&clsid, &IID_IClassFactory, (void**)&factory)) != S_OK ||
        factory == NULL)
        Fail(round, "DllGetClassObject failed", hr);
    IDispatch* control = NULL;
    if ((hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IDispatch, (void**)&control)) !=
            S_OK ||
        control == NULL)
        Fail(round, "CreateInstance(IID_IDispatch) failed", hr);
    if (DllCanUnloadNow() != S_FALSE)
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
    SysFreeString(result.u.bstrVal);

    if (control->lpVtbl->Release(control) != 0)
        Fail(round, "the control lives on after its last Release", 0);
    factory->lpVtbl->Release(factory);
    if ((hr = DllCanUnloadNow()) != S_OK)
        Fail(round, "DllCanUnloadNow refuses after everything was released", hr);
    if ((hr = DllUnregisterServer()) != S_OK)
        Fail(round, "DllUnregisterServer failed", hr);
    if ((hr = CLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid)) == S_OK)
        Fail(round, "the ProgID is still registered", hr);
    CoUninitialize();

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
