// In-memory type libraries built from member tables, the modules' list of them, and their
// registration under HKCR\TypeLib and HKCR\Interface.
#include "platform/com/TypeLibrary.h"

#include "platform/com/ComObject.h"
#include "platform/com/ComShared.h"
#include "platform/com/MemberTable.h"
#include "platform/com/RegistryBatch.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>

namespace
{
// Read by RegisterTypeLib before it touches the registry: while this is true, a call with valid
// arguments returns TYPE_E_REGISTRYACCESS and writes nothing. It is set through
// test::FailTypeLibRegistration.
bool g_failRegistration = false;
// The constant exists for its initialiser, which runs at static initialisation and adds a hook
// that clears the flag above, so that a forced failure does not outlast a reset.
const bool g_resetHook = platform::test::AddResetHook([] { g_failRegistration = false; });

// The list holds getter functions instead of the tables themselves. The address of a getter also
// tells which loaded module it belongs to, and FindModuleLibrary relies on that.
std::vector<const TypeLibraryInfo* (*)()>& ModuleLibraries()
{
    // A function-local static is built on first use, so a getter can be added from another file's
    // static initialiser whatever the order in which those run.
    static std::vector<const TypeLibraryInfo* (*)()> list;
    return list;
}

// Null gives an empty string, so callers that must tell "no text" from "empty text" have to test
// the pointer before they call.
std::u16string Wide(const char* text)
{
    return platform::ToUtf16(text ? text : "", CP_ACP);
}

// The caller owns the result and frees it with SysFreeString. A null text becomes an empty BSTR,
// not a null one, which is why the GetDocumentation methods test for missing help text themselves.
BSTR NewBstr(const char* text)
{
    std::u16string w = Wide(text);
    return SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
}

std::string Narrow(const OLECHAR* text)
{
    return platform::NarrowFromOle(text);
}

std::string GuidText(REFGUID guid)
{
    return platform::GuidToText(guid);
}

bool SameName(const char* a, const OLECHAR* b)
{
    return DispNameEquals(a, b);
}

// The host path a module or file path names, resolved, for comparing two of them.
std::string CanonicalPath(const std::string& path)
{
    std::string mapped = platform::MapPath(path);
    char resolved[PATH_MAX];
    // realpath needs the file to exist. When it fails, the mapped path is used unresolved, so two
    // spellings of a missing file may compare as different.
    if (realpath(mapped.c_str(), resolved))
        return resolved;
    return mapped;
}

// Asks the dynamic loader which loaded object contains the address. The result is empty when the
// address is null or belongs to no known object.
std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fname)
        return info.dli_fname;
    return std::string();
}

class TypeLibImpl;

// One type of a library: a dispatch interface, a coclass, or a type the library refers to
// (an alias such as OLE_COLOR, an interface such as IFontDisp).
class TypeInfoImpl : public ITypeInfo
{
public:
    // A name with its parameter names in call order. Variables have an empty parameter list.
    struct Member
    {
        std::string name;
        std::vector<std::string> paramNames;
    };

    TypeInfoImpl(TypeLibImpl* lib, UINT index) : m_lib(lib), m_index(index) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_ITypeInfo))
        {
            *ppv = static_cast<ITypeInfo*>(this);
            // The reference is counted on the library, since AddRef forwards there. The matching
            // Release on the type gives it back.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** ppTypeAttr) override
    {
        if (!ppTypeAttr)
            return E_INVALIDARG;
        *ppTypeAttr = &m_attr; // descriptions live as long as the library; Release is a no-op
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override
    {
        if (ppTComp)
            *ppTComp = nullptr;
        return E_NOTIMPL;
    }
    // The pointer handed out aims into m_funcs. It stays valid because the vectors are filled
    // while the library is constructed and do not grow afterwards; adding functions later could
    // move the elements under a caller.
    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** ppFuncDesc) override
    {
        if (!ppFuncDesc)
            return E_INVALIDARG;
        if (index >= m_funcs.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *ppFuncDesc = &m_funcs[index];
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT index, VARDESC** ppVarDesc) override
    {
        if (!ppVarDesc)
            return E_INVALIDARG;
        if (index >= m_vars.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *ppVarDesc = &m_vars[index];
        return S_OK;
    }
    // Fills the array with the member's own name first and then its parameter names, up to
    // cMaxNames. For a method with parameters x and y and cMaxNames 2, the caller gets the
    // method's name and "x", and *pcNames is 2. The caller owns the strings.
    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* rgBstrNames, UINT cMaxNames,
                                       UINT* pcNames) override
    {
        if (!rgBstrNames || !pcNames)
            return E_INVALIDARG;
        *pcNames = 0;
        const Member* m = FindMember(memid);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        // Room for no names is not an error: the member exists, so the call succeeds with a count
        // of 0. An unknown memid has already failed above.
        if (cMaxNames == 0)
            return S_OK;
        rgBstrNames[(*pcNames)++] = NewBstr(m->name.c_str());
        for (const std::string& p : m->paramNames)
        {
            if (*pcNames >= cMaxNames)
                break;
            rgBstrNames[(*pcNames)++] = NewBstr(p.c_str());
        }
        return S_OK;
    }
    // The index counts the entries of m_implTypes, which Build fills for coclasses alone. On a
    // dispatch interface the list is empty and each index is answered with TYPE_E_ELEMENTNOTFOUND.
    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* pRefType) override
    {
        if (!pRefType)
            return E_INVALIDARG;
        if (index >= m_implTypes.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pRefType = m_implTypes[index].first;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* pImplTypeFlags) override
    {
        if (!pImplTypeFlags)
            return E_INVALIDARG;
        if (index >= m_implTypes.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pImplTypeFlags = m_implTypes[index].second;
        return S_OK;
    }
    // The first name is looked up among the members, and the others among that member's
    // parameters, whose ids are their zero-based positions. For parameters x and y, the names
    // {"Move", "y", "x"} give {Move's memid, 1, 0}.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* rgszNames, UINT cNames,
                                            MEMBERID* pMemId) override
    {
        if (!rgszNames || !pMemId || cNames == 0)
            return E_INVALIDARG;
        // The ids are preset so that a name that is not found reads as MEMBERID_NIL whichever way
        // the method returns.
        for (UINT i = 0; i < cNames; ++i)
            pMemId[i] = MEMBERID_NIL;
        for (size_t k = 0; k < m_members.size(); ++k)
        {
            if (!SameName(m_members[k].name.c_str(), rgszNames[0]))
                continue;
            pMemId[0] = m_memids[k];
            HRESULT hr = S_OK;
            for (UINT i = 1; i < cNames; ++i)
            {
                const auto& params = m_members[k].paramNames;
                auto it = std::find_if(params.begin(), params.end(), [&](const std::string& p) {
                    return SameName(p.c_str(), rgszNames[i]);
                });
                // An unknown parameter does not end the loop, so the names after it still get
                // their ids. With parameters x and y, the names {"Move", "bogus", "y"} give
                // {memid, MEMBERID_NIL, 1} together with DISP_E_UNKNOWNNAME.
                if (it == params.end())
                    hr = DISP_E_UNKNOWNNAME;
                else
                    pMemId[i] = static_cast<MEMBERID>(it - params.begin());
            }
            return hr;
        }
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(PVOID pvInstance, MEMBERID memid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override
    {
        // Coclasses and aliases have no members to call, so they are turned away before the
        // instance pointer is looked at.
        if (m_attr.typekind != TKIND_DISPATCH)
            return TYPE_E_WRONGTYPEKIND;
        // The pointer arrives untyped and is cast without a check, so the caller must pass the
        // IDispatch pointer itself and not some other interface of the object.
        if (!pvInstance)
            return E_INVALIDARG;
        // For a dispatch interface the instance is the object's IDispatch.
        return static_cast<IDispatch*>(pvInstance)->Invoke(memid, IID_NULL, 0, wFlags,
                                                           pDispParams, pVarResult, pExcepInfo,
                                                           puArgErr);
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* pBstrName,
                                               BSTR* pBstrDocString, DWORD* pdwHelpContext,
                                               BSTR* pBstrHelpFile) override;
    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override
    {
        // The kinds built here are dispatch interfaces, coclasses and aliases. None is a module
        // with DLL entry points, so neither this method nor AddressOfMember has anything to
        // return.
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* ppv) override
    {
        if (ppv)
            *ppv = nullptr;
        return TYPE_E_BADMODULEKIND;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid,
                                             PVOID* ppvObj) override
    {
        if (!ppvObj)
            return E_INVALIDARG;
        *ppvObj = nullptr;
        // A coclass's m_attr.guid is its CLSID, so it can go straight to CoCreateInstance. For
        // other kinds the guid names an interface or is zero.
        if (m_attr.typekind != TKIND_COCLASS)
            return TYPE_E_WRONGTYPEKIND;
        return CoCreateInstance(m_attr.guid, pUnkOuter, CLSCTX_ALL, riid, ppvObj);
    }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* pBstrMops) override
    {
        if (pBstrMops)
            *pBstrMops = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex) override;
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR*) override {}
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC*) override {}
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

    // Returns the first member with this id, or null. Should a table use one id twice, the later
    // member cannot be reached by id. The pointer aims into m_members and is not to be kept beyond
    // the library's life.
    const Member* FindMember(MEMBERID memid) const
    {
        for (size_t k = 0; k < m_memids.size(); ++k)
            if (m_memids[k] == memid)
                return &m_members[k];
        return nullptr;
    }

    // A plain pointer that holds no reference. The library owns its types, so a counted pointer
    // back to it would keep both alive for ever.
    TypeLibImpl* m_lib;
    UINT m_index; // in the library, or UINT_MAX for a referred type
    TYPEATTR m_attr{};
    std::string m_name;
    std::string m_help;
    std::vector<Member> m_members; // functions first, then variables, as memids below
    // Runs parallel to m_members: entry k is the id of member k. The two must be appended to
    // together, because lookups find an index in one and use it in the other.
    std::vector<MEMBERID> m_memids;
    std::vector<FUNCDESC> m_funcs;
    std::vector<VARDESC> m_vars;
    // Owns the arrays that FUNCDESC::lprgelemdescParam points to. Each array is a separate heap
    // block, so its address holds while this vector grows.
    std::vector<std::unique_ptr<ELEMDESC[]>> m_paramStore;
    // Owns the inner descriptions that VT_PTR types point to, one heap block each for the same
    // reason.
    std::vector<std::unique_ptr<TYPEDESC>> m_typeStore;
    // For a coclass, the interfaces it implements or sources: the reference to pass to
    // GetRefTypeInfo, paired with the IMPLTYPEFLAG bits.
    std::vector<std::pair<HREFTYPE, INT>> m_implTypes;
};

// Splits the HREFTYPE values in two ranges. Below it a reference is an index into the library's
// own types; from it upwards, it is an index into the referred types. Thus 2 is m_types[2] and
// 0x10002 is m_referred[2]. The scheme needs the library to have fewer than 0x10000 types of its
// own.
constexpr HREFTYPE kReferredBase = 0x10000;

// Builds its complete set of descriptions once, in the constructor, and then answers from them. It
// holds the single reference count for itself and its types, so a caller that keeps just one
// ITypeInfo keeps the library and its module too.
class TypeLibImpl final : public platform::ComObject<TypeLibImpl, ITypeLib>
{
public:
    // Takes over the caller's reference on the module. A null module means the library has none to
    // free, and then the info tables must outlive it by other means.
    TypeLibImpl(const TypeLibraryInfo* info, HMODULE module) : m_info(info), m_module(module)
    {
        Build();
    }
    ~TypeLibImpl()
    {
        if (m_module)
            FreeLibrary(m_module);
    }

    UINT STDMETHODCALLTYPE GetTypeInfoCount() override
    {
        return static_cast<UINT>(m_types.size());
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** ppTInfo) override
    {
        if (!ppTInfo)
            return E_INVALIDARG;
        *ppTInfo = nullptr;
        if (index >= m_types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *ppTInfo = m_types[index].get();
        (*ppTInfo)->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* pTKind) override
    {
        if (!pTKind)
            return E_INVALIDARG;
        if (index >= m_types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        *pTKind = m_types[index]->m_attr.typekind;
        return S_OK;
    }
    // Searches the library's own types in index order and returns the first with this guid.
    // Referred types such as IFontDisp are not searched; they are reached through GetRefTypeInfo.
    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** ppTinfo) override
    {
        if (!ppTinfo)
            return E_INVALIDARG;
        *ppTinfo = nullptr;
        for (auto& t : m_types)
            if (IsEqualGUID(t->m_attr.guid, guid))
            {
                *ppTinfo = t.get();
                t->AddRef();
                return S_OK;
            }
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** ppTLibAttr) override
    {
        if (!ppTLibAttr)
            return E_INVALIDARG;
        *ppTLibAttr = &m_libAttr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** ppTComp) override
    {
        if (ppTComp)
            *ppTComp = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* pBstrName, BSTR* pBstrDocString,
                                               DWORD* pdwHelpContext,
                                               BSTR* pBstrHelpFile) override
    {
        // Index -1 stands for the library itself. Other indexes go to the type, which is asked
        // with MEMBERID_NIL for its own documentation.
        if (index == -1)
        {
            if (pBstrName)
                *pBstrName = NewBstr(m_info->name);
            if (pBstrDocString)
                *pBstrDocString = m_info->helpString ? NewBstr(m_info->helpString) : nullptr;
            if (pdwHelpContext)
                *pdwHelpContext = 0;
            if (pBstrHelpFile)
                *pBstrHelpFile = m_info->helpFile ? NewBstr(m_info->helpFile) : nullptr;
            return S_OK;
        }
        if (index < 0 || static_cast<size_t>(index) >= m_types.size())
            return TYPE_E_ELEMENTNOTFOUND;
        return m_types[index]->GetDocumentation(MEMBERID_NIL, pBstrName, pBstrDocString,
                                                pdwHelpContext, pBstrHelpFile);
    }
    // Looks at type names and member names, not at parameter names. The hash argument is ignored,
    // and the buffer is read without being rewritten to the library's spelling.
    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR szNameBuf, ULONG, BOOL* pfName) override
    {
        if (!szNameBuf || !pfName)
            return E_INVALIDARG;
        *pfName = FALSE;
        for (auto& t : m_types)
        {
            bool hit = SameName(t->m_name.c_str(), szNameBuf);
            for (auto& m : t->m_members)
                hit = hit || SameName(m.name.c_str(), szNameBuf);
            if (hit)
            {
                *pfName = TRUE;
                break;
            }
        }
        return S_OK;
    }
    // Each type contributes at most one hit, and a match on the type's own name comes before one
    // on its members. If the name is both type A and a method of type B, the result is {A,
    // MEMBERID_NIL} and {B, the method's memid}. Each ITypeInfo returned carries a reference that
    // the caller releases.
    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR szNameBuf, ULONG, ITypeInfo** ppTInfo,
                                       MEMBERID* rgMemId, USHORT* pcFound) override
    {
        if (!szNameBuf || !ppTInfo || !rgMemId || !pcFound)
            return E_INVALIDARG;
        // *pcFound goes in as the room in both arrays and comes out as the number of entries
        // filled. With 0 going in, nothing is searched.
        USHORT wanted = *pcFound, found = 0;
        for (auto& t : m_types)
        {
            if (found >= wanted)
                break;
            if (SameName(t->m_name.c_str(), szNameBuf))
            {
                ppTInfo[found] = t.get();
                t->AddRef();
                rgMemId[found++] = MEMBERID_NIL;
                continue;
            }
            for (size_t k = 0; k < t->m_members.size() && found < wanted; ++k)
                if (SameName(t->m_members[k].name.c_str(), szNameBuf))
                {
                    ppTInfo[found] = t.get();
                    t->AddRef();
                    rgMemId[found++] = t->m_memids[k];
                    break;
                }
        }
        *pcFound = found;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR*) override {}

    // Decodes a reference by the split at kReferredBase and returns null for one in neither range.
    // It adds no reference; GetRefTypeInfo does that before it hands the type out.
    TypeInfoImpl* Referred(HREFTYPE href)
    {
        if (href >= kReferredBase && href - kReferredBase < m_referred.size())
            return m_referred[href - kReferredBase].get();
        if (href < m_types.size())
            return m_types[href].get();
        return nullptr;
    }

    // Not copied. The tables it points to are read for help files long after construction, so they
    // must stay in memory as long as this object does.
    const TypeLibraryInfo* m_info;

private:
    void Build();
    TYPEDESC TypeFor(TypeInfoImpl& owner, VARTYPE vt, const char* typeName);
    HREFTYPE ReferredType(const char* typeName, VARTYPE vt);
    void BuildDispatch(TypeInfoImpl& t, const TypeLibInterface& iface);

    HMODULE m_module;
    TLIBATTR m_libAttr{};
    std::vector<std::unique_ptr<TypeInfoImpl>> m_types;
    std::vector<std::unique_ptr<TypeInfoImpl>> m_referred;
};

ULONG STDMETHODCALLTYPE TypeInfoImpl::AddRef()
{
    return m_lib->AddRef(); // a type lives as long as its library
}

ULONG STDMETHODCALLTYPE TypeInfoImpl::Release()
{
    return m_lib->Release();
}

// With MEMBERID_NIL it describes the type, otherwise one member. An unknown id fails before any
// output is written. The help file is the library's in both cases, and each output may be null
// when the caller does not want it.
HRESULT STDMETHODCALLTYPE TypeInfoImpl::GetDocumentation(MEMBERID memid, BSTR* pBstrName,
                                                         BSTR* pBstrDocString,
                                                         DWORD* pdwHelpContext,
                                                         BSTR* pBstrHelpFile)
{
    const char* name = m_name.c_str();
    const char* help = m_help.empty() ? nullptr : m_help.c_str();
    if (memid != MEMBERID_NIL)
    {
        const Member* m = FindMember(memid);
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        name = m->name.c_str();
        // Members carry no help text here. Without this line a member would be given the help text
        // of its type.
        help = nullptr;
    }
    if (pBstrName)
        *pBstrName = NewBstr(name);
    if (pBstrDocString)
        *pBstrDocString = help ? NewBstr(help) : nullptr;
    if (pdwHelpContext)
        *pdwHelpContext = 0;
    if (pBstrHelpFile)
        *pBstrHelpFile = m_lib->m_info->helpFile ? NewBstr(m_lib->m_info->helpFile) : nullptr;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TypeInfoImpl::GetRefTypeInfo(HREFTYPE hRefType, ITypeInfo** ppTInfo)
{
    if (!ppTInfo)
        return E_INVALIDARG;
    *ppTInfo = m_lib->Referred(hRefType);
    if (!*ppTInfo)
        return TYPE_E_ELEMENTNOTFOUND;
    (*ppTInfo)->AddRef();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE TypeInfoImpl::GetContainingTypeLib(ITypeLib** ppTLib, UINT* pIndex)
{
    if (!ppTLib)
        return E_INVALIDARG;
    *ppTLib = m_lib;
    m_lib->AddRef();
    // A referred type reports UINT_MAX, since it has no place among the types that GetTypeInfo
    // counts.
    if (pIndex)
        *pIndex = m_index;
    return S_OK;
}

// Types the standard OLE library defines that member tables name: what each stands for.
struct KnownType
{
    const char* name;
    TYPEKIND kind;
    // Read for TKIND_ALIAS entries; the others leave it VT_EMPTY.
    VARTYPE aliasOf;
    // Must be set for entries that are not aliases, because ReferredType dereferences it for them
    // without a check. Alias entries leave it null.
    const GUID* guid;
};
const GUID kIID_IFontDisp = {0xBEF6E003, 0xA874, 0x101A, {0x8B, 0xBA, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const GUID kIID_IPictureDisp = {0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};
const KnownType kKnownTypes[] = {
    {"OLE_COLOR", TKIND_ALIAS, VT_UI4, nullptr},
    {"OLE_HANDLE", TKIND_ALIAS, VT_INT, nullptr},
    {"OLE_XPOS_PIXELS", TKIND_ALIAS, VT_I4, nullptr},
    {"OLE_YPOS_PIXELS", TKIND_ALIAS, VT_I4, nullptr},
    {"IFontDisp", TKIND_DISPATCH, VT_EMPTY, &kIID_IFontDisp},
    {"IPictureDisp", TKIND_DISPATCH, VT_EMPTY, &kIID_IPictureDisp},
};

// Returns the reference for a type that a member table names, creating its description on first
// use. If OLE_COLOR comes first and IFontDisp second, they get 0x10000 and 0x10001, and a later
// OLE_COLOR gets 0x10000 again. The match is by exact name alone, so for a name outside
// kKnownTypes the vt of its first use stays.
HREFTYPE TypeLibImpl::ReferredType(const char* typeName, VARTYPE vt)
{
    for (size_t i = 0; i < m_referred.size(); ++i)
        if (m_referred[i]->m_name == typeName)
            return static_cast<HREFTYPE>(kReferredBase + i);
    auto t = std::make_unique<TypeInfoImpl>(this, UINT_MAX);
    t->m_name = typeName;
    t->m_attr.lcid = m_info->lcid;
    t->m_attr.memidConstructor = MEMBERID_NIL;
    t->m_attr.memidDestructor = MEMBERID_NIL;
    // The starting point for a name that kKnownTypes does not list: an alias of the variant type
    // used in the member table. A listed name overrides this in the loop below.
    t->m_attr.typekind = TKIND_ALIAS;
    t->m_attr.tdescAlias.vt = vt;
    for (const KnownType& k : kKnownTypes)
        if (std::strcmp(k.name, typeName) == 0)
        {
            t->m_attr.typekind = k.kind;
            if (k.kind == TKIND_ALIAS)
                t->m_attr.tdescAlias.vt = k.aliasOf;
            else
            {
                t->m_attr.tdescAlias.vt = VT_EMPTY;
                t->m_attr.guid = *k.guid;
                t->m_attr.wTypeFlags = TYPEFLAG_FDISPATCHABLE;
                // Seven slots: three methods of IUnknown and four of IDispatch.
                t->m_attr.cbSizeVft = 7 * sizeof(void*);
            }
        }
    m_referred.push_back(std::move(t));
    return static_cast<HREFTYPE>(kReferredBase + m_referred.size() - 1);
}

// Turns a variant type and an optional type name from a member table into a TYPEDESC. VT_I4
// without a name stays VT_I4. VT_UI4 with "OLE_COLOR" becomes VT_USERDEFINED with a reference to
// the alias. VT_DISPATCH with "IFontDisp" becomes VT_PTR to a VT_USERDEFINED that refers to the
// interface.
TYPEDESC TypeLibImpl::TypeFor(TypeInfoImpl& owner, VARTYPE vt, const char* typeName)
{
    TYPEDESC d{};
    // In the tables VT_EMPTY means "returns nothing", which a type description spells VT_VOID. The
    // test comes first, so a type name is ignored in this case.
    if (vt == VT_EMPTY)
    {
        d.vt = VT_VOID;
        return d;
    }
    if (!typeName)
    {
        d.vt = vt;
        return d;
    }
    HREFTYPE href = ReferredType(typeName, vt);
    if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
    {
        // An interface pointer: VT_PTR to the interface type.
        auto inner = std::make_unique<TYPEDESC>();
        inner->vt = VT_USERDEFINED;
        inner->hreftype = href;
        d.vt = VT_PTR;
        // Take the raw pointer before the move below empties `inner`. The block itself does not
        // move, and the owner type keeps it alive for as long as the description.
        d.lptdesc = inner.get();
        owner.m_typeStore.push_back(std::move(inner));
        return d;
    }
    d.vt = VT_USERDEFINED;
    d.hreftype = href;
    return d;
}

// Fills a type from the interface's member table, or from its event table when it has no member
// table. An interface with neither ends up with zero functions and variables.
void TypeLibImpl::BuildDispatch(TypeInfoImpl& t, const TypeLibInterface& iface)
{
    auto addFunc = [&](MEMBERID memid, const char* name, VARTYPE vtRet, const char* retType,
                       const std::vector<DispParam>& params, WORD flags, INVOKEKIND kind) {
        TypeInfoImpl::Member m{name, {}};
        // At least one element is allocated even without parameters, while lprgelemdescParam is
        // then set to null to match cParams 0.
        auto elems = std::make_unique<ELEMDESC[]>(params.size() ? params.size() : 1);
        for (size_t i = 0; i < params.size(); ++i)
        {
            m.paramNames.push_back(params[i].name);
            elems[i].tdesc = TypeFor(t, params[i].vt, params[i].typeName);
            // Each parameter is described as input, whatever its type.
            elems[i].paramdesc.wParamFlags = PARAMFLAG_FIN;
        }
        FUNCDESC f{};
        f.memid = memid;
        f.lprgelemdescParam = params.empty() ? nullptr : elems.get();
        f.funckind = FUNC_DISPATCH;
        f.invkind = kind;
        f.callconv = CC_STDCALL;
        f.cParams = static_cast<SHORT>(params.size());
        f.oVft = 0;
        f.elemdescFunc.tdesc = TypeFor(t, vtRet, retType);
        f.wFuncFlags = flags;
        // Storing the array hands over ownership without moving its elements, so the pointer
        // already placed in f.lprgelemdescParam stays good.
        t.m_paramStore.push_back(std::move(elems));
        t.m_funcs.push_back(f);
        t.m_members.push_back(std::move(m));
        t.m_memids.push_back(memid);
    };

    if (iface.members)
    {
        const DispatchTable* table = iface.members();
        for (const DispMember& row : table->members)
            if (!row.IsProperty())
                addFunc(row.dispid, row.name, row.vt, row.typeName, row.params,
                        static_cast<WORD>(row.flags & (FUNCFLAG_FHIDDEN | FUNCFLAG_FBINDABLE)),
                        INVOKE_FUNC);
        // Properties are taken in a second pass so that functions come first in m_members. A table
        // with rows Color (property), Move (method) and Width (property) gives the members Move,
        // Color, Width, with cFuncs 1 and cVars 2.
        for (const DispMember& row : table->members)
        {
            if (!row.IsProperty())
                continue;
            VARDESC v{};
            v.memid = row.dispid;
            // Properties are described as dispatch variables and not as pairs of get and put
            // functions, so they are found through GetVarDesc and do not count in cFuncs.
            v.varkind = VAR_DISPATCH;
            v.elemdescVar.tdesc = TypeFor(t, row.vt, row.typeName);
            v.wVarFlags = 0;
            if (row.flags & DISPF_READONLY)
                v.wVarFlags |= VARFLAG_FREADONLY;
            if (row.flags & DISPF_BINDABLE)
                v.wVarFlags |= VARFLAG_FBINDABLE;
            if (row.flags & DISPF_HIDDEN)
                v.wVarFlags |= VARFLAG_FHIDDEN;
            t.m_vars.push_back(v);
            t.m_members.push_back({row.name, {}});
            t.m_memids.push_back(row.dispid);
        }
    }
    else if (iface.events)
    {
        for (const EventMember& e : iface.events()->events)
            addFunc(e.dispid, e.name, VT_EMPTY, nullptr, e.params, 0, INVOKE_FUNC);
    }
    // The counts are set after the tables are read, since callers use them as the limits for
    // GetFuncDesc and GetVarDesc.
    t.m_attr.cFuncs = static_cast<WORD>(t.m_funcs.size());
    t.m_attr.cVars = static_cast<WORD>(t.m_vars.size());
}

// Interfaces are built before coclasses. That makes the index of an interface in
// m_info->interfaces equal to its index in m_types, and a coclass's references below depend on
// this. With two interfaces and one coclass, the indexes are 0 and 1 for the interfaces and 2 for
// the coclass.
void TypeLibImpl::Build()
{
    m_libAttr.guid = *m_info->libid;
    m_libAttr.lcid = m_info->lcid;
    m_libAttr.syskind = SYS_WIN32;
    m_libAttr.wMajorVerNum = m_info->majorVersion;
    m_libAttr.wMinorVerNum = m_info->minorVersion;
    m_libAttr.wLibFlags = m_info->libFlags;

    auto base = [&](TypeInfoImpl& t, const GUID& guid, const char* name, const char* help,
                    TYPEKIND kind, WORD flags) {
        t.m_name = name ? name : "";
        t.m_help = help ? help : "";
        t.m_attr.guid = guid;
        t.m_attr.lcid = m_info->lcid;
        t.m_attr.memidConstructor = MEMBERID_NIL;
        t.m_attr.memidDestructor = MEMBERID_NIL;
        t.m_attr.typekind = kind;
        t.m_attr.wTypeFlags = flags;
        t.m_attr.wMajorVerNum = m_info->majorVersion;
        t.m_attr.wMinorVerNum = m_info->minorVersion;
        t.m_attr.cbAlignment = 4;
    };
    for (const TypeLibInterface& iface : m_info->interfaces)
    {
        // The current size of m_types is the index the new type will have, so it must be pushed
        // before the next one is constructed.
        auto t = std::make_unique<TypeInfoImpl>(this, static_cast<UINT>(m_types.size()));
        base(*t, *iface.iid, iface.name, iface.helpString, TKIND_DISPATCH,
             static_cast<WORD>(iface.typeFlags | TYPEFLAG_FDISPATCHABLE));
        t->m_attr.cbSizeVft = 7 * sizeof(void*); // IUnknown and IDispatch
        BuildDispatch(*t, iface);
        m_types.push_back(std::move(t));
    }
    for (const TypeLibCoclass& co : m_info->coclasses)
    {
        auto t = std::make_unique<TypeInfoImpl>(this, static_cast<UINT>(m_types.size()));
        base(*t, *co.clsid, co.name, co.helpString, TKIND_COCLASS, co.typeFlags);
        // Finds the position of an interface id in the library's table, or UINT_MAX when the
        // library does not describe it.
        auto indexOf = [&](const IID* iid) -> HREFTYPE {
            for (size_t i = 0; i < m_info->interfaces.size(); ++i)
                if (IsEqualIID(*m_info->interfaces[i].iid, *iid))
                    return static_cast<HREFTYPE>(i);
            return static_cast<HREFTYPE>(UINT_MAX);
        };
        // An interface that the library does not describe is left out without an error, so
        // cImplTypes may be 0, 1 or 2. With the default interface at 0 and the event source at 1,
        // the entries are {0, FDEFAULT} and {1, FDEFAULT and FSOURCE}.
        if (co.defaultInterface && indexOf(co.defaultInterface) != UINT_MAX)
            t->m_implTypes.push_back({indexOf(co.defaultInterface), IMPLTYPEFLAG_FDEFAULT});
        if (co.defaultSource && indexOf(co.defaultSource) != UINT_MAX)
            t->m_implTypes.push_back(
                {indexOf(co.defaultSource), IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE});
        t->m_attr.cImplTypes = static_cast<WORD>(t->m_implTypes.size());
        m_types.push_back(std::move(t));
    }
}

// ---- Registry helpers ------------------------------------------------------------------------

bool QueryKeyValue(const std::string& key, std::string& value)
{
    // A value that does not fit makes the query fail, so a longer path counts as not registered.
    // `value` is left as it was on failure.
    char buffer[MAX_PATH * 4] = {};
    LONG size = sizeof(buffer);
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), buffer, &size) != ERROR_SUCCESS)
        return false;
    value = buffer;
    return true;
}

// A key that cannot be opened counts as having no subkeys. It is enough to ask for the subkey at
// index 0.
bool HasSubKeys(const std::string& key)
{
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    char name[512];
    DWORD size = sizeof(name);
    bool any = RegEnumKeyExA(h, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(h);
    return any;
}

// A locale as the TypeLib keys spell it: hex digits without leading zeros ("409", "0").
std::string LcidText(LCID lcid)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%x", static_cast<unsigned>(lcid));
    return text;
}

// Both parts are in hexadecimal, so version 1.10 becomes "1.a". RegisteredPath reads the names
// back with the same format, and the two have to stay alike.
std::string VersionText(WORD major, WORD minor)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%x.%x", major, minor);
    return text;
}

// Matches a file to a getter by asking which module the getter's code lies in. Both sides are
// canonical paths, so a symbolic link to the module still matches. The module must have added its
// getter already; of several getters in one module, the first added wins.
const TypeLibraryInfo* FindModuleLibrary(const std::string& canonicalPath)
{
    for (auto get : ModuleLibraries())
        if (CanonicalPath(ModulePathOf(reinterpret_cast<const void*>(get))) == canonicalPath)
            return get();
    return nullptr;
}

// The registered path of a library version: the exact version, else the highest minor of the
// same major; of its locales the one asked for, else its primary language (with the neutral
// sub-language), else the neutral locale 0, else the lowest one registered. The last step goes
// beyond Windows: every library of this platform holds one language, so a library registered for
// its own locale serves callers that ask for another, as before it was registered under 0.
bool RegisteredPath(REFGUID libid, WORD major, WORD minor, LCID lcid, std::string& path)
{
    std::string base = "TypeLib\\" + GuidText(libid);
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, base.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    std::string best;
    long bestMinor = -1;
    char name[128];
    for (DWORD i = 0;; ++i)
    {
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        unsigned maj = 0, min = 0;
        // Subkeys that do not read as two hexadecimal numbers, or that have another major version,
        // are passed over.
        if (std::sscanf(name, "%x.%x", &maj, &min) != 2 || maj != major)
            continue;
        if (min == minor)
        {
            best = name;
            break;
        }
        // Lower minors are not accepted. Asked for 1.2 with 1.1, 1.3 and 1.5 registered, the
        // search settles on 1.5; with 1.1 alone it finds nothing.
        if (static_cast<long>(min) > bestMinor && min > minor)
        {
            bestMinor = min;
            best = name;
        }
    }
    RegCloseKey(h);
    if (best.empty())
        return false;
    std::string version = base + "\\" + best;
    LCID primary = PRIMARYLANGID(LANGIDFROMLCID(lcid));
    // For lcid 0xC0A the keys tried are "c0a", "a" and "0", in that order. The version is fixed by
    // now: if it has no usable path, no other minor is tried.
    for (LCID candidate : {lcid, primary, static_cast<LCID>(0)})
        if (QueryKeyValue(version + "\\" + LcidText(candidate) + "\\win32", path))
            return true;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, version.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
        return false;
    long lowest = -1;
    for (DWORD i = 0;; ++i)
    {
        DWORD size = sizeof(name);
        if (RegEnumKeyExA(h, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        char* end = nullptr;
        long locale = std::strtol(name, &end, 16);
        std::string found;
        // The whole name must be a hexadecimal number, which leaves out the neighbours of the
        // locale keys: "FLAGS" stops at L and "HELPDIR" at H. A locale without a win32 path does
        // not count either. With 409 and 407 registered, 407 wins in whichever order they are
        // listed.
        if (*name && !*end && (lowest < 0 || locale < lowest) &&
            QueryKeyValue(version + "\\" + name + "\\win32", found))
        {
            lowest = locale;
            path = found;
        }
    }
    RegCloseKey(h);
    return lowest >= 0;
}
} // namespace

namespace platform
{
// Creates the key if needed, together with missing parents, and writes one string value. A null
// valueName means the key's default value.
bool SetClassesRootValue(const std::string& key, const char* valueName, const std::string& value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                        nullptr) != ERROR_SUCCESS)
        return false;
    LSTATUS st = RegSetValueExA(h, valueName, 0, REG_SZ,
                                reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1));
    RegCloseKey(h);
    return st == ERROR_SUCCESS;
}

void AddModuleTypeLibrary(const TypeLibraryInfo* (*get)())
{
    ModuleLibraries().push_back(get);
}

// Takes out each occurrence of the getter and does nothing if there is none. Libraries already
// created from it keep their own pointer to the tables.
void RemoveModuleTypeLibrary(const TypeLibraryInfo* (*get)())
{
    auto& list = ModuleLibraries();
    list.erase(std::remove(list.begin(), list.end(), get), list.end());
}

// Builds a library straight from its tables, without a file or the registry. No module is held, so
// the caller must keep `info` in memory until the last reference to the library or one of its
// types is gone.
HRESULT CreateTypeLibFromInfo(const TypeLibraryInfo* info, ITypeLib** ppTLib)
{
    if (!ppTLib)
        return E_POINTER;
    *ppTLib = nullptr;
    // Build dereferences libid without a test, so a null one has to be stopped here.
    if (!info || !info->libid)
        return E_INVALIDARG;
    *ppTLib = new TypeLibImpl(info, nullptr);
    return S_OK;
}

namespace test
{
void FailTypeLibRegistration(bool fail)
{
    g_failRegistration = fail;
}
} // namespace test
} // namespace platform

extern "C"
{
    // Finds the library by the module's path: load the module, then look for a getter that lies in
    // it. Registration happens for REGKIND_REGISTER alone; other values just load. *pptlib stays
    // null on each failure past the first check.
    HRESULT STDAPICALLTYPE LoadTypeLibEx(LPCOLESTR szFile, REGKIND regkind, ITypeLib** pptlib)
    {
        if (!pptlib)
            return E_POINTER;
        *pptlib = nullptr;
        if (!szFile || !*szFile)
            return E_INVALIDARG;
        std::string path = Narrow(szFile);
        std::string canonical = CanonicalPath(path);
        // Holding the module keeps the tables the library is built from in memory.
        HMODULE module = LoadLibraryA(path.c_str());
        // The lookup comes after LoadLibraryA because loading may be what adds the getter to the
        // list. A null module is not an error in itself: if the getter is found, the library is
        // built without a module to free.
        const TypeLibraryInfo* info = FindModuleLibrary(canonical);
        if (!info)
        {
            // No library object exists yet to own the module, so the reference is given back by
            // hand. After the construction below, the library's destructor does it.
            if (module)
                FreeLibrary(module);
            return TYPE_E_CANTLOADLIBRARY;
        }
        ITypeLib* lib = new TypeLibImpl(info, module);
        if (regkind == REGKIND_REGISTER)
        {
            HRESULT hr = RegisterTypeLib(lib, szFile, nullptr);
            if (FAILED(hr))
            {
                // Releasing the library frees the module as well, so there is no FreeLibrary on
                // this path.
                lib->Release();
                return hr;
            }
        }
        *pptlib = lib;
        return S_OK;
    }

    HRESULT STDAPICALLTYPE LoadTypeLib(LPCOLESTR szFile, ITypeLib** pptlib)
    {
        return LoadTypeLibEx(szFile, REGKIND_NONE, pptlib);
    }

    // Resolves the registered path, then loads that file without registering it again. The version
    // loaded may have a higher minor than the one asked for, by the rules of RegisteredPath.
    HRESULT STDAPICALLTYPE LoadRegTypeLib(REFGUID rguid, WORD wVerMajor, WORD wVerMinor,
                                          LCID lcid, ITypeLib** pptlib)
    {
        if (!pptlib)
            return E_POINTER;
        *pptlib = nullptr;
        std::string path;
        if (!RegisteredPath(rguid, wVerMajor, wVerMinor, lcid, path))
            return TYPE_E_LIBNOTREGISTERED;
        std::u16string wide = Wide(path.c_str());
        HRESULT hr = LoadTypeLib(wide.c_str(), pptlib);
        // Whatever the reason the file would not load, the caller sees the library as not
        // registered.
        return FAILED(hr) ? TYPE_E_LIBNOTREGISTERED : hr;
    }

    HRESULT STDAPICALLTYPE QueryPathOfRegTypeLib(REFGUID guid, USHORT wMaj, USHORT wMin, LCID lcid,
                                                 BSTR* lpbstrPathName)
    {
        if (!lpbstrPathName)
            return E_POINTER;
        *lpbstrPathName = nullptr;
        std::string path;
        if (!RegisteredPath(guid, wMaj, wMin, lcid, path))
            return TYPE_E_LIBNOTREGISTERED;
        *lpbstrPathName = NewBstr(path.c_str());
        return S_OK;
    }

    // Writes the library's entries under TypeLib\{libid}\{version} and then an Interface key for
    // each dispatch interface. It uses nothing but ITypeLib methods, so the library need not be a
    // TypeLibImpl. The path is stored as given, without being resolved.
    HRESULT STDAPICALLTYPE RegisterTypeLib(ITypeLib* ptlib, LPCOLESTR szFullPath,
                                           LPCOLESTR szHelpDir)
    {
        if (!ptlib || !szFullPath)
            return E_INVALIDARG;
        if (g_failRegistration)
            return TYPE_E_REGISTRYACCESS;
        platform::RegistryBatch batch; // the library's entries are written together
        TLIBATTR* attr = nullptr;
        HRESULT hr = ptlib->GetLibAttr(&attr);
        if (FAILED(hr))
            return hr;
        std::string libid = GuidText(attr->guid);
        std::string version = VersionText(attr->wMajorVerNum, attr->wMinorVerNum);
        std::string lcidText = LcidText(attr->lcid); // the library's own locale, as Windows does
        char flags[16];
        std::snprintf(flags, sizeof(flags), "%u", attr->wLibFlags);
        // The attributes are released here, so anything needed from them has to be copied into
        // strings above.
        ptlib->ReleaseTLibAttr(attr);

        BSTR doc = nullptr, name = nullptr;
        ptlib->GetDocumentation(-1, &name, &doc, nullptr, nullptr);
        // The default value of the version key is the help string, or the library's name when it
        // has none.
        std::string title = Narrow(doc ? doc : name);
        SysFreeString(doc);
        SysFreeString(name);

        std::string path = Narrow(szFullPath);
        std::string helpDir = szHelpDir ? Narrow(szHelpDir) : std::string();
        if (!szHelpDir)
        {
            // Without a help directory, the one holding the file is used: "/opt/app/lib.so" gives
            // "/opt/app", and a bare "lib.so" gives an empty string. An empty szHelpDir that is
            // passed in is kept as it is.
            size_t cut = path.find_last_of("\\/");
            helpDir = cut == std::string::npos ? std::string() : path.substr(0, cut);
        }
        std::string key = "TypeLib\\" + libid + "\\" + version;
        // The chain stops at the first write that fails, and the interface loop then does not run
        // because it tests ok too. For version 1.0 and locale 0x409 the path goes to
        // TypeLib\{libid}\1.0\409\win32.
        bool ok = platform::SetClassesRootValue(key, nullptr, title) &&
                  platform::SetClassesRootValue(key + "\\" + lcidText + "\\win32", nullptr, path) &&
                  platform::SetClassesRootValue(key + "\\FLAGS", nullptr, flags) &&
                  platform::SetClassesRootValue(key + "\\HELPDIR", nullptr, helpDir);

        const std::string marshaller = "{00020420-0000-0000-C000-000000000046}";
        for (UINT i = 0; ok && i < ptlib->GetTypeInfoCount(); ++i)
        {
            TYPEKIND kind;
            // Coclasses get no Interface key. A type whose kind or description cannot be had is
            // skipped without failing the registration.
            if (FAILED(ptlib->GetTypeInfoType(i, &kind)) || kind != TKIND_DISPATCH)
                continue;
            ITypeInfo* info = nullptr;
            if (FAILED(ptlib->GetTypeInfo(i, &info)))
                continue;
            TYPEATTR* ta = nullptr;
            info->GetTypeAttr(&ta);
            BSTR ifaceName = nullptr;
            info->GetDocumentation(MEMBERID_NIL, &ifaceName, nullptr, nullptr, nullptr);
            std::string ikey = "Interface\\" + GuidText(ta->guid);
            ok = platform::SetClassesRootValue(ikey, nullptr, Narrow(ifaceName)) &&
                 platform::SetClassesRootValue(ikey + "\\ProxyStubClsid", nullptr, marshaller) &&
                 platform::SetClassesRootValue(ikey + "\\ProxyStubClsid32", nullptr, marshaller) &&
                 platform::SetClassesRootValue(ikey + "\\TypeLib", nullptr, libid) &&
                 platform::SetClassesRootValue(ikey + "\\TypeLib", "Version", version);
            SysFreeString(ifaceName);
            info->ReleaseTypeAttr(ta);
            info->Release();
        }
        // Commit stands on the left so that it runs even after a write has failed; `ok` on the
        // left would skip it.
        ok = batch.Commit() == ERROR_SUCCESS && ok;
        return ok ? S_OK : TYPE_E_REGISTRYACCESS;
    }

    // Removes the interface keys, then the version's key, then the library's key if no version
    // remains. The locale serves to find the library to load, while the version's key goes with
    // all the locales under it.
    HRESULT STDAPICALLTYPE UnRegisterTypeLib(REFGUID libID, WORD wVerMajor, WORD wVerMinor,
                                             LCID lcid, SYSKIND)
    {
        std::string libid = GuidText(libID);
        std::string key = "TypeLib\\" + libid + "\\" + VersionText(wVerMajor, wVerMinor);
        HKEY h = nullptr;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS)
            return TYPE_E_LIBNOTREGISTERED;
        RegCloseKey(h);
        platform::RegistryBatch batch; // the removals are written together
        // The interfaces go first, while the library can still be found through its key.
        ITypeLib* lib = nullptr;
        // The library is loaded to learn its interface ids. If it cannot be loaded, the interface
        // keys stay, and the TypeLib keys are removed all the same.
        if (SUCCEEDED(LoadRegTypeLib(libID, wVerMajor, wVerMinor, lcid, &lib)))
        {
            for (UINT i = 0; i < lib->GetTypeInfoCount(); ++i)
            {
                TYPEKIND kind;
                if (FAILED(lib->GetTypeInfoType(i, &kind)) || kind != TKIND_DISPATCH)
                    continue;
                ITypeInfo* info = nullptr;
                if (FAILED(lib->GetTypeInfo(i, &info)))
                    continue;
                TYPEATTR* ta = nullptr;
                info->GetTypeAttr(&ta);
                RegDeleteTreeA(HKEY_CLASSES_ROOT, ("Interface\\" + GuidText(ta->guid)).c_str());
                info->ReleaseTypeAttr(ta);
                info->Release();
            }
            // The types were released one by one above, so this can be the last reference, which
            // also lets go of the module.
            lib->Release();
        }
        RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
        // Checked after the version's own key is deleted, since that key would otherwise count as
        // a remaining version. With 1.0 and 2.0 registered, removing 1.0 leaves the library's key
        // in place for 2.0.
        if (!HasSubKeys("TypeLib\\" + libid))
            RegDeleteTreeA(HKEY_CLASSES_ROOT, ("TypeLib\\" + libid).c_str());
        // The results of the single deletions are not looked at; the outcome of the commit decides
        // what the caller is told.
        return batch.Commit() == ERROR_SUCCESS ? S_OK : TYPE_E_REGISTRYACCESS;
    }
}
