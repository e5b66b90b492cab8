// Type information: ITypeInfo, ITypeLib and ITypeComp with COM's method order and the
// descriptions they hand out (TYPEATTR, FUNCDESC, VARDESC, ...), with COM's field order.
#pragma once

#include "platform/com/oaidl.h"

// Declared ahead because BINDPTR and the methods of ITypeInfo and ITypeLib hold pointers to it
// before its definition.
struct ITypeComp;

// The values are implied by position and are part of the binary contract. A new kind can only go
// just before TKIND_MAX, which is 8 here, one past the last real kind.
typedef enum tagTYPEKIND
{
    TKIND_ENUM = 0,
    TKIND_RECORD,
    TKIND_MODULE,
    TKIND_INTERFACE,
    TKIND_DISPATCH,
    TKIND_COCLASS,
    TKIND_ALIAS,
    TKIND_UNION,
    TKIND_MAX
} TYPEKIND;

typedef enum tagSYSKIND
{
    SYS_WIN16 = 0,
    SYS_WIN32,
    SYS_MAC,
    SYS_WIN64
} SYSKIND;

typedef enum tagFUNCKIND
{
    FUNC_VIRTUAL = 0,
    FUNC_PUREVIRTUAL,
    FUNC_NONVIRTUAL,
    FUNC_STATIC,
    FUNC_DISPATCH
} FUNCKIND;

// Single bits rather than a sequence, so that Invoke's wFlags can combine them: 1 | 2 asks for a
// method or a property read, which callers need when the syntax does not tell which.
typedef enum tagINVOKEKIND
{
    INVOKE_FUNC = 1,
    INVOKE_PROPERTYGET = 2,
    INVOKE_PROPERTYPUT = 4,
    INVOKE_PROPERTYPUTREF = 8
} INVOKEKIND;

typedef enum tagCALLCONV
{
    CC_FASTCALL = 0,
    CC_CDECL = 1,
    CC_MSCPASCAL,
    // An alias that does not advance the numbering: both names are 2, CC_MACPASCAL is 3 and
    // CC_STDCALL is 4.
    CC_PASCAL = CC_MSCPASCAL,
    CC_MACPASCAL,
    CC_STDCALL,
    CC_FPFASTCALL,
    CC_SYSCALL,
    CC_MPWCDECL,
    CC_MPWPASCAL,
    CC_MAX
} CALLCONV;

// Selects the live member of the union in VARDESC.
typedef enum tagVARKIND
{
    VAR_PERINSTANCE = 0,
    VAR_STATIC,
    VAR_CONST,
    VAR_DISPATCH
} VARKIND;

// Tells which member of BINDPTR is valid after ITypeComp::Bind. DESCKIND_NONE means the name was
// not found.
typedef enum tagDESCKIND
{
    DESCKIND_NONE = 0,
    DESCKIND_FUNCDESC,
    DESCKIND_VARDESC,
    DESCKIND_TYPECOMP,
    DESCKIND_IMPLICITAPPOBJ,
    DESCKIND_MAX
} DESCKIND;

// Type flags (TYPEATTR::wTypeFlags).
#define TYPEFLAG_FAPPOBJECT 0x1
#define TYPEFLAG_FCANCREATE 0x2
#define TYPEFLAG_FLICENSED 0x4
#define TYPEFLAG_FPREDECLID 0x8
#define TYPEFLAG_FHIDDEN 0x10
#define TYPEFLAG_FCONTROL 0x20
// The type is reachable both through IDispatch and through its own method table.
#define TYPEFLAG_FDUAL 0x40
#define TYPEFLAG_FNONEXTENSIBLE 0x80
#define TYPEFLAG_FOLEAUTOMATION 0x100
#define TYPEFLAG_FRESTRICTED 0x200
#define TYPEFLAG_FAGGREGATABLE 0x400
#define TYPEFLAG_FREPLACEABLE 0x800
#define TYPEFLAG_FDISPATCHABLE 0x1000

// Implemented-type flags (GetImplTypeFlags).
#define IMPLTYPEFLAG_FDEFAULT 0x1
// Marks an interface the class calls rather than implements. Combined with IMPLTYPEFLAG_FDEFAULT
// it gives 0x3, the default event interface.
#define IMPLTYPEFLAG_FSOURCE 0x2
#define IMPLTYPEFLAG_FRESTRICTED 0x4
#define IMPLTYPEFLAG_FDEFAULTVTABLE 0x8

// Function flags (FUNCDESC::wFuncFlags).
#define FUNCFLAG_FRESTRICTED 0x1
#define FUNCFLAG_FSOURCE 0x2
#define FUNCFLAG_FBINDABLE 0x4
#define FUNCFLAG_FREQUESTEDIT 0x8
#define FUNCFLAG_FDISPLAYBIND 0x10
#define FUNCFLAG_FDEFAULTBIND 0x20
#define FUNCFLAG_FHIDDEN 0x40
#define FUNCFLAG_FUSESGETLASTERROR 0x80
#define FUNCFLAG_FDEFAULTCOLLELEM 0x100
#define FUNCFLAG_FUIDEFAULT 0x200
#define FUNCFLAG_FNONBROWSABLE 0x400
#define FUNCFLAG_FREPLACEABLE 0x800
#define FUNCFLAG_FIMMEDIATEBIND 0x1000

// Variable flags (VARDESC::wVarFlags).
#define VARFLAG_FREADONLY 0x1
#define VARFLAG_FSOURCE 0x2
#define VARFLAG_FBINDABLE 0x4
#define VARFLAG_FREQUESTEDIT 0x8
#define VARFLAG_FDISPLAYBIND 0x10
#define VARFLAG_FDEFAULTBIND 0x20
#define VARFLAG_FHIDDEN 0x40

// Parameter flags (PARAMDESC::wParamFlags).
#define PARAMFLAG_NONE 0x00
#define PARAMFLAG_FIN 0x01
#define PARAMFLAG_FOUT 0x02
#define PARAMFLAG_FLCID 0x04
// Goes with PARAMFLAG_FOUT, giving 0x0A: the parameter that languages show as the call's result.
#define PARAMFLAG_FRETVAL 0x08
#define PARAMFLAG_FOPT 0x10
// Says that PARAMDESC::pparamdescex may be read. It goes with PARAMFLAG_FOPT, giving 0x30 for an
// optional parameter with a default.
#define PARAMFLAG_FHASDEFAULT 0x20
#define PARAMFLAG_FHASCUSTDATA 0x40

// Library flags (TLIBATTR::wLibFlags).
#define LIBFLAG_FRESTRICTED 0x1
#define LIBFLAG_FCONTROL 0x2
#define LIBFLAG_FHIDDEN 0x4
#define LIBFLAG_FHASDISKIMAGE 0x8

// Passed in place of a member identifier to ask about the type itself, as in
// ITypeInfo::GetDocumentation.
#define MEMBERID_NIL DISPID_UNKNOWN

struct tagARRAYDESC;

// A chain of nodes: vt names this level and picks the union member that leads to the next. A
// pointer to a long is VT_PTR whose lptdesc points to a node with VT_I4. For a simple type such as
// VT_I4 the union has no meaning and must not be followed.
typedef struct tagTYPEDESC
{
    union
    {
        struct tagTYPEDESC* lptdesc;  // VT_PTR, VT_SAFEARRAY
        struct tagARRAYDESC* lpadesc; // VT_CARRAY
        HREFTYPE hreftype;            // VT_USERDEFINED
    };
    VARTYPE vt;
} TYPEDESC;

typedef struct tagARRAYDESC
{
    TYPEDESC tdescElem;
    USHORT cDims;
    // Declared with one entry but followed in memory by cDims of them. An array of three
    // dimensions needs room for two more SAFEARRAYBOUNDs than sizeof(ARRAYDESC) gives, and copying
    // the struct by value loses them.
    SAFEARRAYBOUND rgbounds[1];
} ARRAYDESC;

typedef struct tagIDLDESC
{
    ULONG_PTR dwReserved;
    USHORT wIDLFlags;
} IDLDESC, *LPIDLDESC;

typedef struct tagPARAMDESCEX
{
    ULONG cBytes;
    VARIANTARG varDefaultValue;
} PARAMDESCEX, *LPPARAMDESCEX;

typedef struct tagPARAMDESC
{
    LPPARAMDESCEX pparamdescex;
    USHORT wParamFlags;
} PARAMDESC, *LPPARAMDESC;

typedef struct tagELEMDESC
{
    TYPEDESC tdesc;
    // Two views of the same memory. Each begins with a pointer-sized field followed by a USHORT,
    // so wIDLFlags and wParamFlags overlay each other.
    union
    {
        IDLDESC idldesc;
        PARAMDESC paramdesc;
    };
} ELEMDESC, *LPELEMDESC;

typedef struct tagTYPEATTR
{
    GUID guid;
    LCID lcid;
    DWORD dwReserved;
    MEMBERID memidConstructor;
    MEMBERID memidDestructor;
    LPOLESTR lpstrSchema;
    ULONG cbSizeInstance;
    TYPEKIND typekind;
    // This and the next two counts bound the indexes of GetFuncDesc, GetVarDesc and
    // GetRefTypeOfImplType: with a count of 3 the valid indexes are 0 to 2.
    WORD cFuncs;
    WORD cVars;
    WORD cImplTypes;
    WORD cbSizeVft;
    WORD cbAlignment;
    WORD wTypeFlags;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    // Has meaning only when typekind is TKIND_ALIAS; it then describes the type the alias stands
    // for.
    TYPEDESC tdescAlias;
    IDLDESC idldescType;
} TYPEATTR, *LPTYPEATTR;

typedef struct tagFUNCDESC
{
    MEMBERID memid;
    SCODE* lprgscode;
    // Points to cParams entries. The return type is not among them but in elemdescFunc.
    ELEMDESC* lprgelemdescParam;
    FUNCKIND funckind;
    INVOKEKIND invkind;
    CALLCONV callconv;
    SHORT cParams;
    // Counts trailing optional VARIANT parameters. The value -1 marks a variable argument list, so
    // do not treat the field as unsigned.
    SHORT cParamsOpt;
    // An offset in bytes, not a slot number: the first method after the three of IUnknown is at 24
    // with 8-byte pointers and at 12 with 4-byte ones.
    SHORT oVft;
    SHORT cScodes;
    ELEMDESC elemdescFunc;
    WORD wFuncFlags;
} FUNCDESC, *LPFUNCDESC;

typedef struct tagVARDESC
{
    MEMBERID memid;
    LPOLESTR lpstrSchema;
    // Check varkind before reading: lpvarValue holds for VAR_CONST and oInst, the offset in the
    // instance, for VAR_PERINSTANCE. Reading the wrong one turns an offset into a pointer.
    union
    {
        ULONG oInst;
        VARIANT* lpvarValue;
    };
    ELEMDESC elemdescVar;
    WORD wVarFlags;
    VARKIND varkind;
} VARDESC, *LPVARDESC;

typedef struct tagTLIBATTR
{
    GUID guid;
    LCID lcid;
    SYSKIND syskind;
    WORD wMajorVerNum;
    WORD wMinorVerNum;
    WORD wLibFlags;
} TLIBATTR, *LPTLIBATTR;

// Carries no tag of its own; the DESCKIND returned beside it decides. A FUNCDESC or VARDESC goes
// back to the ITypeInfo that Bind returned, while an ITypeComp is released like any interface.
typedef union tagBINDPTR
{
    FUNCDESC* lpfuncdesc;
    VARDESC* lpvardesc;
    ITypeComp* lptcomp;
} BINDPTR, *LPBINDPTR;

extern "C" WINAPI_EXPORT const IID IID_ITypeInfo; // {00020401-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_ITypeLib;  // {00020402-0000-0000-C000-000000000046}
extern "C" WINAPI_EXPORT const IID IID_ITypeComp; // {00020403-0000-0000-C000-000000000046}

// A caller usually starts with GetTypeAttr for the counts, then walks functions, variables and
// implemented types by index. Descriptions belong to the type information and go back through the
// matching Release method of the same object, never to a general memory function.
struct ITypeInfo : public IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) = 0;
    // The first entry is the member's name and the parameter names follow, up to cMaxNames. The
    // caller frees each of the pcNames strings with SysFreeString.
    virtual HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                               UINT* pcNames) = 0;
    // Gives a handle that has meaning only within this type information. Turn it into an interface
    // with GetRefTypeInfo on the same object.
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) = 0;
    // The first name is the member and the rest are its parameters, with the identifiers returned
    // in the same order.
    virtual HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                                    MEMBERID* pMemId) = 0;
    // pvInstance must point to an object of the interface described here, since the call goes
    // through that object's method table.
    virtual HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;
    // Null may be passed for outputs that are not wanted. The caller frees the strings that are
    // returned.
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName,
                                                       BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                                       BSTR* pBstrHelpFile) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID memid, INVOKEKIND invKind,
                                                  BSTR* pBstrDllName, BSTR* pBstrName,
                                                  WORD* pwOrdinal) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID memid, INVOKEKIND invKind,
                                                      PVOID* ppv) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                                     PVOID* ppvObj) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMops(MEMBERID memid, BSTR* pBstrMops) = 0;
    // Returns the library with a reference to release, and in pIndex the position that GetTypeInfo
    // of that library takes for this type.
    virtual HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* pTypeAttr) = 0;
    virtual void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* pFuncDesc) = 0;
    virtual void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC* pVarDesc) = 0;
};
typedef ITypeInfo* LPTYPEINFO;

struct ITypeLib : public IUnknown
{
    virtual UINT STDMETHODCALLTYPE GetTypeInfoCount() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) = 0;
    // Reads the kind without creating an ITypeInfo, which makes it the cheaper way to filter types
    // in a loop over GetTypeInfoCount.
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) = 0;
    // An index of -1 describes the library itself rather than one of its types, which is why the
    // parameter is signed.
    virtual HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName,
                                                       BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                                       BSTR* pBstrHelpFile) = 0;
    // The buffer must be writable: on a match the name is put back with the library's own upper
    // and lower case, so do not pass a literal.
    virtual HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG lHashVal, BOOL* pfName) = 0;
    // On entry pcFound holds the room in both arrays and on return the number of matches, so set
    // it before every call. Each ITypeInfo returned must be released.
    virtual HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG lHashVal,
                                               ITypeInfo** ppTInfo, MEMBERID* rgMemId,
                                               USHORT* pcFound) = 0;
    virtual void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* pTLibAttr) = 0;
};
typedef ITypeLib* LPTYPELIB;

struct ITypeComp : public IUnknown
{
    // A name that is not found still gives a success code, with DESCKIND_NONE, so test pDescKind
    // before using the other outputs. A wFlags of zero matches any kind of invocation.
    virtual HRESULT STDMETHODCALLTYPE Bind(LPOLESTR szName, ULONG lHashVal, WORD wFlags,
                                           ITypeInfo** ppTInfo, DESCKIND* pDescKind,
                                           BINDPTR* pBindPtr) = 0;
    // Looks up the name of a type rather than of a member, and returns interfaces instead of a
    // description, so there is no BINDPTR to give back.
    virtual HRESULT STDMETHODCALLTYPE BindType(LPOLESTR szName, ULONG lHashVal, ITypeInfo** ppTInfo,
                                               ITypeComp** ppTComp) = 0;
};
typedef ITypeComp* LPTYPECOMP;
