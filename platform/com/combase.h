// The COM library: initialisation, task memory, GUID strings, class objects and instances,
// ProgIDs and the running-object table.
#pragma once

#include "platform/com/unknwn.h"

#include <functional>

// Server contexts.
#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_INPROC_SERVER16 0x8
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL                                                                                 \
    (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

// Class-object registration kinds.
#define REGCLS_SINGLEUSE 0
#define REGCLS_MULTIPLEUSE 1
#define REGCLS_MULTI_SEPARATE 2
#define REGCLS_SUSPENDED 4
#define REGCLS_SURROGATE 8

// Running-object table registrations.
#define ACTIVEOBJECT_STRONG 0x0
#define ACTIVEOBJECT_WEAK 0x1

// Apartment models.
#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE 0x4
#define COINIT_SPEED_OVER_MEMORY 0x8

// The length of "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}" with its NUL.
#define CHARS_IN_GUID 39

struct _COSERVERINFO;
typedef struct _COSERVERINFO COSERVERINFO;

extern "C"
{
    // Counted per thread: the first call returns S_OK, later ones S_FALSE (each needs its
    // CoUninitialize); a different apartment model than the thread's gives RPC_E_CHANGED_MODE.
    HRESULT STDAPICALLTYPE CoInitialize(LPVOID pvReserved);
    HRESULT STDAPICALLTYPE CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);
    void STDAPICALLTYPE CoUninitialize(void);
    HRESULT STDAPICALLTYPE OleInitialize(LPVOID pvReserved);
    void STDAPICALLTYPE OleUninitialize(void);

    LPVOID STDAPICALLTYPE CoTaskMemAlloc(SIZE_T cb);
    LPVOID STDAPICALLTYPE CoTaskMemRealloc(LPVOID pv, SIZE_T cb);
    void STDAPICALLTYPE CoTaskMemFree(LPVOID pv);

    // GUID strings are "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex on output,
    // either case on input).
    int STDAPICALLTYPE StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
    HRESULT STDAPICALLTYPE StringFromCLSID(REFCLSID rclsid, LPOLESTR* lplpsz);
    HRESULT STDAPICALLTYPE StringFromIID(REFIID rclsid, LPOLESTR* lplpsz);
    HRESULT STDAPICALLTYPE CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid);
    HRESULT STDAPICALLTYPE IIDFromString(LPCOLESTR lpsz, LPIID lpiid);
    HRESULT STDAPICALLTYPE CoCreateGuid(GUID* pguid);

    // HKCR\<ProgID>\CLSID, or a "{...}" string taken as the CLSID itself.
    HRESULT STDAPICALLTYPE CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
    // HKCR\CLSID\{clsid}\ProgID; the string is CoTaskMemAlloc'd.
    HRESULT STDAPICALLTYPE ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* lplpszProgID);

    HRESULT STDAPICALLTYPE CoGetClassObject(REFCLSID rclsid, DWORD dwClsContext,
                                            COSERVERINFO* pServerInfo, REFIID riid, LPVOID* ppv);
    HRESULT STDAPICALLTYPE CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter,
                                            DWORD dwClsContext, REFIID riid, LPVOID* ppv);
    void STDAPICALLTYPE CoFreeUnusedLibraries(void);
    HRESULT STDAPICALLTYPE CoRegisterClassObject(REFCLSID rclsid, LPUNKNOWN pUnk,
                                                 DWORD dwClsContext, DWORD flags,
                                                 LPDWORD lpdwRegister);
    HRESULT STDAPICALLTYPE CoRevokeClassObject(DWORD dwRegister);

    // The running-object table, one per process.
    HRESULT STDAPICALLTYPE RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags,
                                                DWORD* pdwRegister);
    HRESULT STDAPICALLTYPE RevokeActiveObject(DWORD dwRegister, void* pvReserved);
    HRESULT STDAPICALLTYPE GetActiveObject(REFCLSID rclsid, void* pvReserved, IUnknown** ppunk);
}

namespace platform
{
// A server built into the platform, answering DllGetClassObject for its class.
using BuiltinGetClassObject = std::function<HRESULT(REFCLSID rclsid, REFIID riid, void** ppv)>;
// Registers (or, with an empty function, removes) the built-in server of a class. COM uses it
// when the class's InprocServer32 or LocalServer32 value names a built-in server:
// "builtin:" followed by a name of the server's choosing, as in "builtin:word". The registry
// entries stay the server's own business, so removing them makes the class unregistered.
WINAPI_EXPORT void RegisterBuiltinServer(REFCLSID rclsid, BuiltinGetClassObject getClassObject);

// Test hook: while set to a failure, CoInitialize(Ex) and OleInitialize fail with it.
WINAPI_EXPORT void SetComInitializeFailure(HRESULT hr);
} // namespace platform
