// Automation data types and interfaces: BSTR, VARIANT, SAFEARRAY, DISPPARAMS, EXCEPINFO, the
// standard DISPIDs, IDispatch, IEnumVARIANT and the error-information interfaces.
#pragma once

#include "platform/com/unknwn.h"

// Fixes the binary contract for late-bound calls. A caller turns names into DISPIDs with
// GetIDsOfNames, packs VARIANT arguments into a DISPPARAMS and passes both to Invoke, which
// answers with a VARIANT result or fills an EXCEPINFO. In a VARIANT, vt selects the live union
// member, so it must be set and tested along with the payload. Error objects are a separate path:
// text stored through ICreateErrorInfo is read back through IErrorInfo. Field order, field widths
// and virtual method order are the ABI, so rearranging them breaks callers built against the old
// layout.
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
// Days since 30 December 1899, with the time of day as the fraction: 1.5 is noon on 31 December
// 1899.
typedef double DATE;
typedef LONG DISPID;
typedef DISPID MEMBERID;
typedef DWORD HREFTYPE;
typedef double DOUBLE;

// All 16 bits are set, so ~VARIANT_TRUE is VARIANT_FALSE. A C++ true stored directly becomes 1,
// which is not equal to VARIANT_TRUE; comparing with VARIANT_FALSE handles both.
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

// Currency: a 64-bit integer scaled by 10000.
typedef union tagCY
{
    // Lo comes first to overlay the low half of int64 on a little-endian machine. The amount 1.5
    // is int64 15000, giving Lo 15000 and Hi 0; -1 is int64 -10000, giving Hi -1 and Lo
    // 0xFFFFD8F0.
    struct
    {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
} CY, *LPCY;

// A 96-bit unsigned magnitude (Hi32, Mid32, Lo32) divided by 10 to the power of scale, with the
// sign kept apart as 0x80 for negative. So -1.25 has Lo32 125, scale 2 and sign 0x80, which reads
// as signscale 0x8002 on a little-endian machine.
typedef struct tagDEC
{
    USHORT wReserved;
    union
    {
        struct
        {
            BYTE scale;
            BYTE sign;
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union
    {
        struct
        {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
} DECIMAL, *LPDECIMAL;

// The low 12 bits name the base type and the bits from VT_VECTOR upwards modify it. An array of
// strings is VT_ARRAY | VT_BSTR = 0x2008, and masking with VT_TYPEMASK gives back 8. Comparing an
// unmasked vt with a base type misses arrays and references.
enum VARENUM
{
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_VERSIONED_STREAM = 73,
    VT_BSTR_BLOB = 0x0fff,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xffff,
    // Shares the value 0x0fff with VT_BSTR_BLOB and VT_TYPEMASK, so one switch cannot have
    // separate cases for them.
    VT_ILLEGALMASKED = 0x0fff,
    VT_TYPEMASK = 0x0fff
};

// Valid indices run from lLbound to lLbound + cElements - 1: a lower bound of 1 with 3 elements
// allows 1 to 3. With cElements 0 there is no valid index.
typedef struct tagSAFEARRAYBOUND
{
    ULONG cElements;
    LONG lLbound;
} SAFEARRAYBOUND, *LPSAFEARRAYBOUND;

typedef struct tagSAFEARRAY
{
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    // Declared with one entry but really cDims entries long, so sizeof(SAFEARRAY) covers one
    // dimension only. A three-dimensional descriptor needs 2 * sizeof(SAFEARRAYBOUND) = 16 bytes
    // more.
    SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY, *LPSAFEARRAY;

#define FADF_AUTO 0x0001
#define FADF_STATIC 0x0002
#define FADF_EMBEDDED 0x0004
#define FADF_FIXEDSIZE 0x0010
#define FADF_RECORD 0x0020
#define FADF_HAVEIID 0x0040
#define FADF_HAVEVARTYPE 0x0080
#define FADF_BSTR 0x0100
#define FADF_UNKNOWN 0x0200
#define FADF_DISPATCH 0x0400
#define FADF_VARIANT 0x0800
// Covers exactly the bits of the 16-bit fFeatures that the flags above leave free: they add up to
// 0x0FF7.
#define FADF_RESERVED 0xF008

// VARIANT below needs these names before their definitions; it holds only pointers, so incomplete
// types are enough.
struct IDispatch;
struct IRecordInfo;
struct ITypeInfo;
struct ITypeLib;

// COM's layout: the type and three reserved words, then a 16-byte union (24 bytes in all).
typedef struct tagVARIANT
{
    union
    {
        struct
        {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            // These members share the same starting address, 8 bytes into the VARIANT. Writing a
            // short one leaves the remaining bytes as they were, so setting iVal and then reading
            // lVal picks up stale upper bits.
            union
            {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                // Used with VT_BYREF | VT_VARIANT (0x400C). The struct tag is needed because the
                // typedef name does not exist yet at this point.
                struct tagVARIANT* pvarVal;
                // Untyped view of the pointer members, for code that handles VT_BYREF without
                // caring about the base type.
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                // Two pointers make this the member that stretches the union to 16 bytes on a
                // 64-bit build; with the 8-byte header that gives the 24 bytes.
                struct
                {
                    PVOID pvRecord;
                    IRecordInfo* pRecInfo;
                } brecVal;
            };
        };
        // Overlays the whole header, not just the payload: wReserved occupies the same bytes as
        // vt. Assigning decVal therefore overwrites the type, and vt must be set to VT_DECIMAL
        // afterwards.
        DECIMAL decVal;
    };
} VARIANT, *LPVARIANT, VARIANTARG, *LPVARIANTARG;

// Accessors as the Windows headers spell them.
#define V_VT(X) ((X)->vt)
// Yields the bit itself, not 1: for vt 0x4003 the result is 0x4000, so test it for non-zero.
#define V_ISBYREF(X) (V_VT(X) & VT_BYREF)
#define V_ISARRAY(X) (V_VT(X) & VT_ARRAY)
// Expands to a plain member access on a pointer, with no look at vt. V_I4(&v) = 5 leaves the type
// alone; V_VT(&v) = VT_I4 has to be set separately.
#define V_UNION(X, Y) ((X)->Y)
#define V_UI1(X) V_UNION(X, bVal)
#define V_I1(X) V_UNION(X, cVal)
#define V_I2(X) V_UNION(X, iVal)
#define V_UI2(X) V_UNION(X, uiVal)
#define V_I4(X) V_UNION(X, lVal)
#define V_UI4(X) V_UNION(X, ulVal)
#define V_I8(X) V_UNION(X, llVal)
#define V_INT(X) V_UNION(X, intVal)
#define V_UINT(X) V_UNION(X, uintVal)
#define V_R4(X) V_UNION(X, fltVal)
#define V_R8(X) V_UNION(X, dblVal)
#define V_CY(X) V_UNION(X, cyVal)
#define V_DATE(X) V_UNION(X, date)
#define V_BSTR(X) V_UNION(X, bstrVal)
#define V_BOOL(X) V_UNION(X, boolVal)
#define V_ERROR(X) V_UNION(X, scode)
#define V_UNKNOWN(X) V_UNION(X, punkVal)
#define V_DISPATCH(X) V_UNION(X, pdispVal)
#define V_ARRAY(X) V_UNION(X, parray)
#define V_BYREF(X) V_UNION(X, byref)
#define V_VARIANTREF(X) V_UNION(X, pvarVal)
#define V_BSTRREF(X) V_UNION(X, pbstrVal)
#define V_I4REF(X) V_UNION(X, plVal)
#define V_I2REF(X) V_UNION(X, piVal)
#define V_BOOLREF(X) V_UNION(X, pboolVal)
#define V_DISPATCHREF(X) V_UNION(X, ppdispVal)
#define V_UNKNOWNREF(X) V_UNION(X, ppunkVal)

typedef struct tagDISPPARAMS
{
    VARIANTARG* rgvarg; // arguments in reverse order: the last argument first
    // Entry i names the argument in rgvarg[i], so named arguments come first in rgvarg. A property
    // put passes its new value this way, in rgvarg[0] under DISPID_PROPERTYPUT.
    DISPID* rgdispidNamedArgs;
    // Counts named and positional arguments together. With positional arguments only, parameter i
    // is rgvarg[cArgs - 1 - i]: for f(10, 20, 30), parameter 0 is rgvarg[2].
    UINT cArgs;
    UINT cNamedArgs;
} DISPPARAMS;

// Meaningful after Invoke returns DISP_E_EXCEPTION. The caller then owns the three strings and
// frees them.
typedef struct tagEXCEPINFO
{
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    PVOID pvReserved;
    // When not null, the caller runs this on the same structure before reading the strings, which
    // lets the server postpone building them.
    HRESULT(STDAPICALLTYPE* pfnDeferredFillIn)(struct tagEXCEPINFO*);
    SCODE scode;
} EXCEPINFO, *LPEXCEPINFO;

// Call kinds of IDispatch::Invoke.
#define DISPATCH_METHOD 0x1
// The kinds are bits and may arrive combined: a caller that cannot tell a method from a property
// read sends DISPATCH_METHOD | DISPATCH_PROPERTYGET = 3. Test with &, not ==.
#define DISPATCH_PROPERTYGET 0x2
#define DISPATCH_PROPERTYPUT 0x4
#define DISPATCH_PROPERTYPUTREF 0x8

// Standard dispatch identifiers.
#define DISPID_UNKNOWN (-1)
#define DISPID_VALUE (0)
// Not a member to invoke: it labels the new value in rgdispidNamedArgs.
#define DISPID_PROPERTYPUT (-3)
// The member that supplies a collection's enumerator, from which the caller obtains IEnumVARIANT.
#define DISPID_NEWENUM (-4)
#define DISPID_EVALUATE (-5)
#define DISPID_CONSTRUCTOR (-6)
#define DISPID_DESTRUCTOR (-7)
#define DISPID_COLLECT (-8)

// Stock properties of controls.
#define DISPID_AUTOSIZE (-500)
#define DISPID_BACKCOLOR (-501)
#define DISPID_BACKSTYLE (-502)
#define DISPID_BORDERCOLOR (-503)
#define DISPID_BORDERSTYLE (-504)
#define DISPID_BORDERWIDTH (-505)
#define DISPID_DRAWMODE (-507)
#define DISPID_DRAWSTYLE (-508)
#define DISPID_DRAWWIDTH (-509)
#define DISPID_FILLCOLOR (-510)
#define DISPID_FILLSTYLE (-511)
#define DISPID_FONT (-512)
#define DISPID_FORECOLOR (-513)
#define DISPID_ENABLED (-514)
#define DISPID_HWND (-515)
#define DISPID_TABSTOP (-516)
#define DISPID_TEXT (-517)
#define DISPID_CAPTION (-518)
#define DISPID_BORDERVISIBLE (-519)
#define DISPID_APPEARANCE (-520)
#define DISPID_MOUSEPOINTER (-521)
#define DISPID_MOUSEICON (-522)
#define DISPID_PICTURE (-523)
#define DISPID_VALID (-524)
#define DISPID_READYSTATE (-525)

// Stock methods.
#define DISPID_REFRESH (-550)
#define DISPID_DOCLICK (-551)
#define DISPID_ABOUTBOX (-552)
#define DISPID_ADDITEM (-553)
#define DISPID_CLEAR (-554)
#define DISPID_REMOVEITEM (-555)

// Stock events.
#define DISPID_CLICK (-600)
#define DISPID_DBLCLICK (-601)
#define DISPID_KEYDOWN (-602)
#define DISPID_KEYPRESS (-603)
#define DISPID_KEYUP (-604)
#define DISPID_MOUSEDOWN (-605)
#define DISPID_MOUSEMOVE (-606)
#define DISPID_MOUSEUP (-607)
#define DISPID_ERROREVENT (-608)
#define DISPID_READYSTATECHANGE (-609)

// Ambient properties of the container.
#define DISPID_AMBIENT_BACKCOLOR (-701)
#define DISPID_AMBIENT_DISPLAYNAME (-702)
#define DISPID_AMBIENT_FONT (-703)
#define DISPID_AMBIENT_FORECOLOR (-704)
#define DISPID_AMBIENT_LOCALEID (-705)
#define DISPID_AMBIENT_MESSAGEREFLECT (-706)
#define DISPID_AMBIENT_SCALEUNITS (-707)
#define DISPID_AMBIENT_TEXTALIGN (-708)
#define DISPID_AMBIENT_USERMODE (-709)
#define DISPID_AMBIENT_UIDEAD (-710)
#define DISPID_AMBIENT_SHOWGRABHANDLES (-711)
#define DISPID_AMBIENT_SHOWHATCHING (-712)
#define DISPID_AMBIENT_DISPLAYASDEFAULT (-713)
#define DISPID_AMBIENT_SUPPORTSMNEMONICS (-714)
#define DISPID_AMBIENT_AUTOCLIP (-715)
#define DISPID_AMBIENT_APPEARANCE (-716)
#define DISPID_AMBIENT_CODEPAGE (-725)
#define DISPID_AMBIENT_PALETTE (-726)
#define DISPID_AMBIENT_CHARSET (-727)
#define DISPID_AMBIENT_TRANSFERPRIORITY (-728)
#define DISPID_AMBIENT_RIGHTTOLEFT (-732)
#define DISPID_AMBIENT_TOPTOBOTTOM (-733)

// Properties of the standard font object.
#define DISPID_FONT_NAME 0
// DISPID_FONT_NAME, at 0, coincides with DISPID_VALUE, so the name is also the font's default
// property.
#define DISPID_FONT_SIZE 2
#define DISPID_FONT_BOLD 3
#define DISPID_FONT_ITAL 4
#define DISPID_FONT_UNDER 5
#define DISPID_FONT_STRIKE 6
#define DISPID_FONT_WEIGHT 7
#define DISPID_FONT_CHARSET 8
#define DISPID_FONT_CHANGED 9

// Locales.
#ifndef MAKELCID
#define SORT_DEFAULT 0x0
// Sort order goes in the high word and language in the low word: language 0x0409 with sort 1 gives
// 0x00010409. The guard tests MAKELCID alone, so a header that defines it earlier must supply the
// rest of this block too.
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LANGIDFROMLCID(lcid) ((WORD)(lcid))
#define LANG_SYSTEM_DEFAULT (MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT))
#define LANG_USER_DEFAULT (MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT))
#define LOCALE_SYSTEM_DEFAULT (MAKELCID(LANG_SYSTEM_DEFAULT, SORT_DEFAULT))
#define LOCALE_USER_DEFAULT (MAKELCID(LANG_USER_DEFAULT, SORT_DEFAULT))
#define LOCALE_NEUTRAL (MAKELCID(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), SORT_DEFAULT))
#define LOCALE_INVARIANT (MAKELCID(MAKELANGID(0x7f, SUBLANG_NEUTRAL), SORT_DEFAULT))
#endif

extern "C" WINAPI_EXPORT const IID IID_IDispatch;         // {00020400-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IEnumVARIANT;      // {00020404-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_IErrorInfo;        // {1CF2B120-547D-101B-8E65-08002B2BD119}
extern "C" WINAPI_EXPORT const IID IID_ICreateErrorInfo;  // {22F03340-547D-101B-8E65-08002B2BD119}
extern "C" WINAPI_EXPORT const IID IID_ISupportErrorInfo; // {DF0B3D60-548F-101B-8E65-08002B2BD119}

struct IDispatch : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    // rgszNames[0] is the member and any further names are its parameters; rgDispId needs room for
    // cNames results.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                                    LCID lcid, DISPID* rgDispId) = 0;
    // puArgErr receives an index into rgvarg, hence in reversed order: 0 means the last argument.
    virtual HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid,
                                             WORD wFlags, DISPPARAMS* pDispParams,
                                             VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                             UINT* puArgErr) = 0;
};
typedef IDispatch* LPDISPATCH;

struct IEnumVARIANT : public IUnknown
{
    // Returns S_FALSE when fewer than celt items were left, so the count fetched, not celt, bounds
    // what may be read. The caller clears the returned VARIANTs.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* rgVar, ULONG* pCeltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** ppEnum) = 0;
};

// Strings come back as BSTRs that the caller must free.
struct IErrorInfo : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetGUID(GUID* pGUID) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSource(BSTR* pBstrSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDescription(BSTR* pBstrDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* pdwHelpContext) = 0;
};

// The setters take ordinary OLECHAR strings, whereas the IErrorInfo getters return BSTRs.
struct ICreateErrorInfo : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE SetGUID(REFGUID rguid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR szSource) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR szDescription) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR szHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD dwHelpContext) = 0;
};

struct ISupportErrorInfo : public IUnknown
{
    // S_OK means that failures of riid's methods set error information; with S_FALSE, a pending
    // error object may stem from some other call and should not be attributed to this one.
    virtual HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) = 0;
};
