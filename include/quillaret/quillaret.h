/* Quillaret for hosts written in C (and the base of quillaret.hpp for C++).
 *
 * A host prepares the platform root and starts COM (quillaret_start), registers the control
 * module once as an installer does (quillaret_register_server with the module's installed path,
 * QUILLARET_MODULE_PATH when the build gives it), opens a container window, creates the control
 * in it by its ProgID (QUILLARET_PROGID), drives it through IDispatch by member name and hears
 * its events through a connection point.
 *
 * Every name here is prefixed (Qr, QR_, quillaret_): the header declares no Win32 name and no
 * macro such as `interface`. A host that wants the Win32 spellings (HRESULT, VARIANT, S_OK,
 * SysAllocString, ...) defines QUILLARET_WIN32_NAMES before including it. The full Win32, COM
 * and class-library surface of the platform is under quillaret/platform/ for hosts that ask
 * for it by including those headers. */
#ifndef QUILLARET_QUILLARET_H
#define QUILLARET_QUILLARET_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QUILLARET_API __attribute__((visibility("default")))
/* The platform library's COM functions, under this header's prefixed names. */
#define QUILLARET_COM(name) __asm__(#name)

/* ---- COM types with their Windows sizes */
typedef int32_t QrHRESULT;
typedef uint32_t QrULONG;
typedef uint32_t QrUINT;
typedef int32_t QrBOOL;
typedef int32_t QrDISPID;
typedef uint32_t QrLCID;
typedef uint16_t QrWORD;
typedef uint32_t QrDWORD;
typedef uint16_t QrVARTYPE;
typedef int16_t QrVARIANT_BOOL;
/* OLECHAR is a UTF-16 unit, the type of u"" literals in C and in C++. */
#ifdef __cplusplus
typedef char16_t QrOLECHAR;
#else
typedef uint_least16_t QrOLECHAR;
#endif
typedef QrOLECHAR* QrBSTR;

typedef struct QrGUID
{
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} QrGUID;
typedef QrGUID QrIID;
typedef QrGUID QrCLSID;

#define QR_S_OK ((QrHRESULT)0)
#define QR_S_FALSE ((QrHRESULT)1)
#define QR_E_NOTIMPL ((QrHRESULT)0x80004001)
#define QR_E_NOINTERFACE ((QrHRESULT)0x80004002)
#define QR_E_POINTER ((QrHRESULT)0x80004003)
#define QR_E_FAIL ((QrHRESULT)0x80004005)
#define QR_E_OUTOFMEMORY ((QrHRESULT)0x8007000E)
#define QR_E_INVALIDARG ((QrHRESULT)0x80070057)
#define QR_DISP_E_UNKNOWNNAME ((QrHRESULT)0x80020006)
#define QR_DISP_E_EXCEPTION ((QrHRESULT)0x80020009)
#define QR_SUCCEEDED(hr) (((QrHRESULT)(hr)) >= 0)
#define QR_FAILED(hr) (((QrHRESULT)(hr)) < 0)

#define QR_DISPATCH_METHOD 0x1
#define QR_DISPATCH_PROPERTYGET 0x2
#define QR_DISPATCH_PROPERTYPUT 0x4
#define QR_DISPID_PROPERTYPUT (-3)

#define QR_VT_EMPTY 0
#define QR_VT_I2 2
#define QR_VT_I4 3
#define QR_VT_BSTR 8
#define QR_VT_DISPATCH 9
#define QR_VT_BOOL 11
#define QR_VT_UNKNOWN 13
#define QR_VARIANT_TRUE ((QrVARIANT_BOOL)-1)
#define QR_VARIANT_FALSE ((QrVARIANT_BOOL)0)

typedef struct QrIUnknown QrIUnknown;
typedef struct QrIDispatch QrIDispatch;
typedef struct QrIClassFactory QrIClassFactory;
typedef struct QrIConnectionPoint QrIConnectionPoint;
typedef struct QrIConnectionPointContainer QrIConnectionPointContainer;

/* VARIANT: the type, three reserved words and a 16-byte value part. */
typedef struct QrVARIANT
{
    QrVARTYPE vt;
    QrWORD wReserved1, wReserved2, wReserved3;
    union
    {
        int64_t llVal;
        int32_t lVal;
        int16_t iVal;
        double dblVal;
        QrVARIANT_BOOL boolVal;
        QrHRESULT scode;
        QrBSTR bstrVal;
        QrIUnknown* punkVal;
        QrIDispatch* pdispVal;
        void* byref;
        void* brecord[2];
    } u;
} QrVARIANT;

typedef struct QrDISPPARAMS
{
    QrVARIANT* rgvarg; /* the arguments in reverse order */
    QrDISPID* rgdispidNamedArgs;
    QrUINT cArgs;
    QrUINT cNamedArgs;
} QrDISPPARAMS;

typedef struct QrEXCEPINFO
{
    QrWORD wCode;
    QrWORD wReserved;
    QrBSTR bstrSource;
    QrBSTR bstrDescription;
    QrBSTR bstrHelpFile;
    QrDWORD dwHelpContext;
    void* pvReserved;
    QrHRESULT (*pfnDeferredFillIn)(struct QrEXCEPINFO*);
    QrHRESULT scode;
} QrEXCEPINFO;

/* ---- Interfaces as tables of functions in COM's method order */
typedef struct QrIUnknownVtbl
{
    QrHRESULT (*QueryInterface)(QrIUnknown* self, const QrIID* riid, void** ppv);
    QrULONG (*AddRef)(QrIUnknown* self);
    QrULONG (*Release)(QrIUnknown* self);
} QrIUnknownVtbl;
struct QrIUnknown
{
    const QrIUnknownVtbl* lpVtbl;
};

typedef struct QrIClassFactoryVtbl
{
    QrHRESULT (*QueryInterface)(QrIClassFactory* self, const QrIID* riid, void** ppv);
    QrULONG (*AddRef)(QrIClassFactory* self);
    QrULONG (*Release)(QrIClassFactory* self);
    QrHRESULT (*CreateInstance)(QrIClassFactory* self, QrIUnknown* outer, const QrIID* riid,
                                void** ppv);
    QrHRESULT (*LockServer)(QrIClassFactory* self, QrBOOL lock);
} QrIClassFactoryVtbl;
struct QrIClassFactory
{
    const QrIClassFactoryVtbl* lpVtbl;
};

typedef struct QrIDispatchVtbl
{
    QrHRESULT (*QueryInterface)(QrIDispatch* self, const QrIID* riid, void** ppv);
    QrULONG (*AddRef)(QrIDispatch* self);
    QrULONG (*Release)(QrIDispatch* self);
    QrHRESULT (*GetTypeInfoCount)(QrIDispatch* self, QrUINT* count);
    QrHRESULT (*GetTypeInfo)(QrIDispatch* self, QrUINT index, QrLCID lcid, void** info);
    QrHRESULT (*GetIDsOfNames)(QrIDispatch* self, const QrIID* riid, QrOLECHAR** names,
                               QrUINT count, QrLCID lcid, QrDISPID* ids);
    QrHRESULT (*Invoke)(QrIDispatch* self, QrDISPID id, const QrIID* riid, QrLCID lcid,
                        QrWORD flags, QrDISPPARAMS* params, QrVARIANT* result,
                        QrEXCEPINFO* excep, QrUINT* argErr);
} QrIDispatchVtbl;
struct QrIDispatch
{
    const QrIDispatchVtbl* lpVtbl;
};

typedef struct QrIConnectionPointVtbl
{
    QrHRESULT (*QueryInterface)(QrIConnectionPoint* self, const QrIID* riid, void** ppv);
    QrULONG (*AddRef)(QrIConnectionPoint* self);
    QrULONG (*Release)(QrIConnectionPoint* self);
    QrHRESULT (*GetConnectionInterface)(QrIConnectionPoint* self, QrIID* iid);
    QrHRESULT (*GetConnectionPointContainer)(QrIConnectionPoint* self,
                                             QrIConnectionPointContainer** container);
    QrHRESULT (*Advise)(QrIConnectionPoint* self, QrIUnknown* sink, QrDWORD* cookie);
    QrHRESULT (*Unadvise)(QrIConnectionPoint* self, QrDWORD cookie);
    QrHRESULT (*EnumConnections)(QrIConnectionPoint* self, void** connections);
} QrIConnectionPointVtbl;
struct QrIConnectionPoint
{
    const QrIConnectionPointVtbl* lpVtbl;
};

typedef struct QrIConnectionPointContainerVtbl
{
    QrHRESULT (*QueryInterface)(QrIConnectionPointContainer* self, const QrIID* riid, void** ppv);
    QrULONG (*AddRef)(QrIConnectionPointContainer* self);
    QrULONG (*Release)(QrIConnectionPointContainer* self);
    QrHRESULT (*EnumConnectionPoints)(QrIConnectionPointContainer* self, void** points);
    QrHRESULT (*FindConnectionPoint)(QrIConnectionPointContainer* self, const QrIID* iid,
                                     QrIConnectionPoint** point);
} QrIConnectionPointContainerVtbl;
struct QrIConnectionPointContainer
{
    const QrIConnectionPointContainerVtbl* lpVtbl;
};

/* ---- Interface and class identifiers */
static const QrIID QR_IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
static const QrIID QR_IID_IUnknown = {0x00000000, 0x0000, 0x0000,
                                      {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const QrIID QR_IID_IClassFactory = {0x00000001, 0x0000, 0x0000,
                                           {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const QrIID QR_IID_IDispatch = {0x00020400, 0x0000, 0x0000,
                                       {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const QrIID QR_IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
static const QrIID QR_IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
/* The control {05642D53-224E-42A6-ADCF-78A11B5A64FD} and its event interface _DQuillaretEvents
 * {A9E54742-7722-48A8-BB3D-E7D6B3D63201}, whose one event is Focused (DISPID 1). */
static const QrCLSID QR_CLSID_Quillaret = {0x05642D53, 0x224E, 0x42A6,
                                           {0xAD, 0xCF, 0x78, 0xA1, 0x1B, 0x5A, 0x64, 0xFD}};
static const QrIID QR_DIID_DQuillaretEvents = {
    0xA9E54742, 0x7722, 0x48A8, {0xBB, 0x3D, 0xE7, 0xD6, 0xB3, 0xD6, 0x32, 0x01}};
#define QR_DISPID_FOCUSED 1
#define QUILLARET_PROGID u"QUILLARET.QuillaretCtrl.1"

/* ---- COM calls of the platform library */
QUILLARET_API QrHRESULT QrCoInitialize(void* reserved) QUILLARET_COM(CoInitialize);
QUILLARET_API void QrCoUninitialize(void) QUILLARET_COM(CoUninitialize);
QUILLARET_API QrHRESULT QrCLSIDFromProgID(const QrOLECHAR* progId, QrCLSID* clsid)
    QUILLARET_COM(CLSIDFromProgID);
QUILLARET_API QrBSTR QrSysAllocString(const QrOLECHAR* text) QUILLARET_COM(SysAllocString);
QUILLARET_API void QrSysFreeString(QrBSTR text) QUILLARET_COM(SysFreeString);
QUILLARET_API QrUINT QrSysStringLen(QrBSTR text) QUILLARET_COM(SysStringLen);
QUILLARET_API void QrVariantInit(QrVARIANT* v) QUILLARET_COM(VariantInit);
QUILLARET_API QrHRESULT QrVariantClear(QrVARIANT* v) QUILLARET_COM(VariantClear);

/* ---- The host's calls */

/* Prepares the platform root ($QUILLARET_ROOT, else $XDG_DATA_HOME/quillaret, else
 * ~/.local/share/quillaret) with the standard folders of a Windows system, existing ones kept,
 * and starts COM on this thread. */
QUILLARET_API QrHRESULT quillaret_start(void);
/* Stops COM on this thread (after every control was destroyed). */
QUILLARET_API void quillaret_stop(void);
/* Only the root preparation of quillaret_start. */
QUILLARET_API void quillaret_prepare_root(void);
/* The platform root's path, NUL-terminated in buffer when it fits; returns its length. */
QUILLARET_API size_t quillaret_root(char* buffer, size_t size);

/* Registers (unregisters) a COM server module as an installer does: loads it, calls its
 * DllRegisterServer (DllUnregisterServer) and unloads it. */
QUILLARET_API QrHRESULT quillaret_register_server(const char* modulePath);
QUILLARET_API QrHRESULT quillaret_unregister_server(const char* modulePath);

/* A container: a top-level window of the platform's window system that sites controls. */
typedef struct QrContainer QrContainer;
/* One control sited in a container. */
typedef struct QrSite QrSite;

QUILLARET_API QrContainer* quillaret_container_create(int width, int height);
/* Destroys the controls still in it, then the window. */
QUILLARET_API void quillaret_container_destroy(QrContainer* container);
/* ProgID -> CLSID -> class object -> the control, sited filling the window, given new
 * properties and activated in place. On failure *site is null and the status says why. */
QUILLARET_API QrHRESULT quillaret_container_create_control(QrContainer* container,
                                                           const QrOLECHAR* progId,
                                                           QrSite** site);
/* Deactivates, closes and releases the control. */
QUILLARET_API void quillaret_container_destroy_control(QrContainer* container, QrSite* site);
/* Processes the queued messages of the window system; returns how many. */
QUILLARET_API int quillaret_container_pump(QrContainer* container);
/* The control's IDispatch, owned by the site (AddRef to keep it longer). */
QUILLARET_API QrIDispatch* quillaret_site_dispatch(QrSite* site);

#ifdef QUILLARET_WIN32_NAMES
/* The Win32 spellings, for hosts that ask for them. */
typedef QrHRESULT HRESULT;
typedef QrULONG ULONG;
typedef QrUINT UINT;
typedef QrBOOL BOOL;
typedef QrDISPID DISPID;
typedef QrLCID LCID;
typedef QrWORD WORD;
typedef QrDWORD DWORD;
typedef QrVARTYPE VARTYPE;
typedef QrVARIANT_BOOL VARIANT_BOOL;
typedef QrOLECHAR OLECHAR;
typedef QrBSTR BSTR;
typedef QrGUID GUID;
typedef QrIID IID;
typedef QrCLSID CLSID;
typedef QrVARIANT VARIANT;
typedef QrDISPPARAMS DISPPARAMS;
typedef QrEXCEPINFO EXCEPINFO;
typedef QrIUnknown IUnknown;
typedef QrIDispatch IDispatch;
typedef QrIClassFactory IClassFactory;
typedef QrIConnectionPoint IConnectionPoint;
typedef QrIConnectionPointContainer IConnectionPointContainer;
#define S_OK QR_S_OK
#define S_FALSE QR_S_FALSE
#define E_NOTIMPL QR_E_NOTIMPL
#define E_NOINTERFACE QR_E_NOINTERFACE
#define E_POINTER QR_E_POINTER
#define E_FAIL QR_E_FAIL
#define E_OUTOFMEMORY QR_E_OUTOFMEMORY
#define E_INVALIDARG QR_E_INVALIDARG
#define DISP_E_UNKNOWNNAME QR_DISP_E_UNKNOWNNAME
#define DISP_E_EXCEPTION QR_DISP_E_EXCEPTION
#define SUCCEEDED QR_SUCCEEDED
#define FAILED QR_FAILED
#define DISPATCH_METHOD QR_DISPATCH_METHOD
#define DISPATCH_PROPERTYGET QR_DISPATCH_PROPERTYGET
#define DISPATCH_PROPERTYPUT QR_DISPATCH_PROPERTYPUT
#define DISPID_PROPERTYPUT QR_DISPID_PROPERTYPUT
#define VT_EMPTY QR_VT_EMPTY
#define VT_I2 QR_VT_I2
#define VT_I4 QR_VT_I4
#define VT_BSTR QR_VT_BSTR
#define VT_DISPATCH QR_VT_DISPATCH
#define VT_BOOL QR_VT_BOOL
#define VT_UNKNOWN QR_VT_UNKNOWN
#define VARIANT_TRUE QR_VARIANT_TRUE
#define VARIANT_FALSE QR_VARIANT_FALSE
#define IID_NULL QR_IID_NULL
#define IID_IUnknown QR_IID_IUnknown
#define IID_IDispatch QR_IID_IDispatch
#define IID_IClassFactory QR_IID_IClassFactory
#define IID_IConnectionPointContainer QR_IID_IConnectionPointContainer
#define IID_IConnectionPoint QR_IID_IConnectionPoint
#define CoInitialize QrCoInitialize
#define CoUninitialize QrCoUninitialize
#define CLSIDFromProgID QrCLSIDFromProgID
#define SysAllocString QrSysAllocString
#define SysFreeString QrSysFreeString
#define SysStringLen QrSysStringLen
#define VariantInit QrVariantInit
#define VariantClear QrVariantClear
#endif

#ifdef __cplusplus
}
#endif

#endif /* QUILLARET_QUILLARET_H */
