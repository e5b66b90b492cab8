// Invoke for the Word substitute's objects: finding the member, taking its arguments,
// journaling, faults and hooks, and Word's errors as DISP_E_EXCEPTION with EXCEPINFO.
#include "platform/word/WordDispatch.h"

#include "platform/word/WordInstance.h"

#include "platform/com/ComShared.h"
#include "platform/win/codepage.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace platform::word
{
namespace
{
// Clients mark an omitted optional argument with this VT_ERROR value. Only v itself is looked at,
// so callers follow references first; any other error code counts as a given value.
bool IsMissingValue(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// Text of a value for the journal, in UTF-8. A true VT_BOOL gives "-1", since VARIANT_TRUE is -1.
// Types without a case of their own, once references are followed, give an empty text.
std::string ValueText(const VARIANT& v)
{
    char buffer[32];
    switch (v.vt)
    {
    case VT_EMPTY:
    case VT_NULL:
        return "";
    case VT_I2:
        return std::to_string(v.iVal);
    case VT_I4:
        return std::to_string(v.lVal);
    case VT_UI1:
        return std::to_string(v.bVal);
    case VT_BOOL:
        return std::to_string(v.boolVal);
    case VT_ERROR:
        // The status is signed, so it is cast to print as eight hex digits: DISP_E_PARAMNOTFOUND
        // gives 0x80020004.
        std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(v.scode));
        return buffer;
    case VT_R4:
        return std::to_string(v.fltVal);
    case VT_R8:
        return std::to_string(v.dblVal);
    case VT_BSTR:
        // The length comes from the BSTR itself, so embedded null characters are kept; a null BSTR
        // is an empty string.
        return v.bstrVal ? FromUtf16(std::u16string_view(v.bstrVal, SysStringLen(v.bstrVal)),
                                     CP_UTF8)
                         : std::string();
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return "object";
    default:
        break;
    }
    VARIANT copy;
    VariantInit(&copy);
    std::string text;
    // A reference is copied as the value it points to, and that is formatted in turn. The type
    // must have changed and lost VT_BYREF, or a type the switch does not handle would recurse
    // without end.
    if (SUCCEEDED(VariantCopyInd(&copy, &v)) && !(copy.vt & VT_BYREF) && copy.vt != v.vt)
        text = ValueText(copy);
    VariantClear(&copy);
    return text;
}

// Keeps both the type as passed and the type of the value behind it: a VT_BYREF | VT_I4 pointing
// to 7 is recorded with that type, the value type VT_I4 and the text "7". A null pointer gives an
// untouched record, which holds the place of an argument not given.
test::JournalArgument RecordOf(const VARIANT* v)
{
    test::JournalArgument a;
    if (!v)
        return a;
    a.type = v->vt;
    const VARIANT& value = Dereferenced(*v);
    // Still a reference after one step, such as VT_BYREF with a plain type. If the copy fails, the
    // value's type and text keep their defaults.
    if (value.vt & VT_BYREF)
    {
        VARIANT copy;
        VariantInit(&copy);
        if (SUCCEEDED(VariantCopyInd(&copy, &value)))
        {
            a.valueType = copy.vt;
            a.value = ValueText(copy);
        }
        VariantClear(&copy);
        return a;
    }
    a.valueType = value.vt;
    a.value = ValueText(value);
    return a;
}

// Constructing a string from a null pointer is undefined, so null becomes empty, which matches no
// named member.
std::u16string OleText(const OLECHAR* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// Automation names ignore case, so "documents" finds "Documents".
bool SameName(const std::u16string& name, const char* ours)
{
    return strcasecmp(FromUtf16(name, CP_UTF8).c_str(), ours) == 0;
}

// The BSTR belongs to whoever receives it; in Invoke that is the caller, through EXCEPINFO.
BSTR NewBstr(const std::string& utf8)
{
    const std::u16string wide = ToUtf16(utf8, CP_UTF8);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}
} // namespace

// Follows one level only and returns a reference into the caller's storage, so the result lives no
// longer than the argument. A null pvarVal gives back the argument itself.
const VARIANT& Dereferenced(const VARIANT& v)
{
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal)
        return *v.pvarVal;
    return v;
}

// Sorts the arguments into the member's order by pointer, without copying, so this object must not
// outlive the DISPPARAMS. With three parameters, cArgs 3 and one named argument of id 2, rgvarg[0]
// goes to slot 2, rgvarg[2] to slot 0 and rgvarg[1] to slot 1.
CallArguments::CallArguments(const Member& member, WORD kind, const DISPPARAMS* params)
{
    m_args.assign(member.params.size(), nullptr);
    if (!params)
        return;
    const UINT named = params->cNamedArgs;
    // More named arguments than arguments would make the unsigned subtraction for the positional
    // count wrap around.
    if (named > params->cArgs || (named && !params->rgdispidNamedArgs))
        throw ComFailure{E_INVALIDARG};
    for (UINT j = 0; j < named; ++j)
    {
        const DISPID id = params->rgdispidNamedArgs[j];
        const VARIANT* value = &params->rgvarg[j];
        // DISPID_PROPERTYPUT is negative, so it is tested before the range check. It marks the new
        // value of a put, which is kept apart from the parameters; in any other kind of call it is
        // refused.
        if (id == DISPID_PROPERTYPUT && kind == DISPATCH_PROPERTYPUT)
            m_put = value;
        else if (id >= 0 && static_cast<size_t>(id) < m_args.size())
            m_args[static_cast<size_t>(id)] = value;
        else
            throw ComFailure{DISP_E_PARAMNOTFOUND, j};
    }
    const UINT positional = params->cArgs - named;
    if (positional > m_args.size())
        throw ComFailure{DISP_E_BADPARAMCOUNT};
    // Positional arguments come last in rgvarg, the first of them at the end.
    for (UINT i = 0; i < positional; ++i)
        m_args[i] = &params->rgvarg[params->cArgs - 1 - i];
    // A put must bring its value under DISPID_PROPERTYPUT; a positional value alone is not taken
    // for it.
    if (kind == DISPATCH_PROPERTYPUT && !m_put)
        throw ComFailure{DISP_E_PARAMNOTFOUND};
}

// True for a position past the parameters, an empty slot or an explicit omitted value. Converted
// dereferences its slot unchecked, so the readers below ask this first.
bool CallArguments::IsMissing(size_t i) const
{
    return i >= m_args.size() || !m_args[i] || IsMissingValue(Dereferenced(*m_args[i]));
}

namespace
{
// A copy of the value (references followed) in the type asked for.
VARIANT ConvertedValue(const VARIANT& given, VARTYPE type, UINT position)
{
    // Two steps are needed: VariantCopyInd resolves a reference to a plain type, then
    // VariantChangeType converts the copy, leaving the client's VARIANT untouched. The caller owns
    // the result, which matters for a BSTR.
    VARIANT out;
    VariantInit(&out);
    VARIANT plain;
    VariantInit(&plain);
    HRESULT hr = VariantCopyInd(&plain, &Dereferenced(given));
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&out, &plain, 0, type);
    // Freed before the check, so that both outcomes release the copy. Any failure, overflow
    // included, is then reported as a type mismatch.
    VariantClear(&plain);
    if (FAILED(hr))
    {
        VariantClear(&out);
        throw ComFailure{DISP_E_TYPEMISMATCH, position};
    }
    return out;
}

// Takes over a VT_BSTR value: the text is copied out, then the BSTR is freed and v left empty.
std::u16string TextOf(VARIANT& v)
{
    std::u16string text = v.bstrVal ? std::u16string(v.bstrVal, SysStringLen(v.bstrVal)) : u"";
    VariantClear(&v);
    return text;
}
} // namespace

// Argument i must not be missing; the position travels with a failure so that Invoke can fill
// puArgErr.
VARIANT CallArguments::Converted(size_t i, VARTYPE type) const
{
    return ConvertedValue(*m_args[i], type, static_cast<UINT>(i));
}

VARIANT CallArguments::ConvertedPut(VARTYPE type) const
{
    if (!m_put)
        throw ComFailure{DISP_E_PARAMNOTFOUND};
    return ConvertedValue(*m_put, type, 0);
}

// Neither a VT_BOOL nor a VT_I4 owns memory, so the converted value needs no clearing here or in
// PutLong.
bool CallArguments::PutBool() const
{
    return ConvertedPut(VT_BOOL).boolVal != VARIANT_FALSE;
}

LONG CallArguments::PutLong() const
{
    return ConvertedPut(VT_I4).lVal;
}

std::u16string CallArguments::PutText() const
{
    VARIANT v = ConvertedPut(VT_BSTR);
    return TextOf(v);
}

bool CallArguments::Bool(size_t i, bool fallback) const
{
    if (IsMissing(i))
        return fallback;
    VARIANT v = Converted(i, VT_BOOL);
    return v.boolVal != VARIANT_FALSE;
}

LONG CallArguments::Long(size_t i, LONG fallback) const
{
    if (IsMissing(i))
        return fallback;
    VARIANT v = Converted(i, VT_I4);
    return v.lVal;
}

// A given but empty string is accepted; only a missing argument fails. The empty fallback below is
// therefore not reached.
std::u16string CallArguments::Text(size_t i) const
{
    if (IsMissing(i))
        throw ComFailure{DISP_E_PARAMNOTFOUND, static_cast<UINT>(i)};
    return TextOr(i, u"");
}

std::u16string CallArguments::TextOr(size_t i, const std::u16string& fallback) const
{
    if (IsMissing(i))
        return fallback;
    VARIANT v = Converted(i, VT_BSTR);
    return TextOf(v);
}

// Gaps before the last given argument stay as empty records: with slots 0 and 2 filled out of
// four, three records result. An explicit omitted value has a pointer and is kept, even at the
// end. The value of a put comes last.
std::vector<test::JournalArgument> CallArguments::Record() const
{
    std::vector<test::JournalArgument> out;
    size_t given = m_args.size();
    while (given > 0 && !m_args[given - 1])
        --given; // arguments left off at the end are not part of the call
    for (size_t i = 0; i < given; ++i)
        out.push_back(RecordOf(m_args[i]));
    if (m_put)
        out.push_back(RecordOf(m_put));
    return out;
}

// Callers may pass no result, which the setters accept. They overwrite without clearing, relying
// on the VariantInit in Invoke.
void SetBool(VARIANT* result, bool value)
{
    if (!result)
        return;
    result->vt = VT_BOOL;
    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void SetLong(VARIANT* result, LONG value)
{
    if (!result)
        return;
    result->vt = VT_I4;
    result->lVal = value;
}

void SetText(VARIANT* result, const std::u16string& value)
{
    if (!result)
        return;
    result->vt = VT_BSTR;
    result->bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
}

// The reference is consumed either way: released at once when nobody wants the result, otherwise
// passed on with it.
void SetObject(VARIANT* result, IDispatch* object)
{
    if (!result)
    {
        object->Release();
        return;
    }
    result->vt = VT_DISPATCH;
    result->pdispVal = object;
}

// The name and the member table are kept by pointer and reference, so both must outlive the
// object. The reference count starts at 1, which belongs to the creator.
WordObject::WordObject(std::shared_ptr<Instance> instance, const char* objectName,
                       const std::vector<Member>& members)
    : m_instance(std::move(instance)), m_objectName(objectName), m_members(members)
{
}

HRESULT STDMETHODCALLTYPE WordObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IDispatch)
        return E_NOINTERFACE;
    *ppv = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
}

ULONG STDMETHODCALLTYPE WordObject::AddRef()
{
    return ++m_refs;
}

// The decremented value is kept in a local, because the object may be gone once the count has
// dropped.
ULONG STDMETHODCALLTYPE WordObject::Release()
{
    const ULONG refs = --m_refs;
    if (refs == 0)
        delete this;
    return refs;
}

// Reporting no type information leaves clients to find members through GetIDsOfNames.
HRESULT STDMETHODCALLTYPE WordObject::GetTypeInfoCount(UINT* pctinfo)
{
    if (!pctinfo)
        return E_POINTER;
    *pctinfo = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE WordObject::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo)
{
    if (ppTInfo)
        *ppTInfo = nullptr;
    return E_NOTIMPL;
}

// The member's DISPID for the first name, its parameters' positions for the others.
HRESULT STDMETHODCALLTYPE WordObject::GetIDsOfNames(REFIID, LPOLESTR* rgszNames, UINT cNames,
                                                    LCID, DISPID* rgDispId)
{
    if (!rgszNames || !rgDispId || cNames == 0)
        return E_INVALIDARG;
    const Member* member = nullptr;
    for (const Member& m : m_members)
        if (SameName(OleText(rgszNames[0]), m.name))
        {
            member = &m;
            break;
        }
    // Filled before any return for an unknown name, so each entry the lookup does not resolve
    // reads DISPID_UNKNOWN.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    if (!member)
        return DISP_E_UNKNOWNNAME;
    rgDispId[0] = member->dispid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i)
    {
        // The position serves as the DISPID of a named argument, and CallArguments uses it
        // directly as a slot index. One unknown name fails the call, but the others are still
        // resolved.
        for (size_t p = 0; p < member->params.size(); ++p)
            if (SameName(OleText(rgszNames[i]), member->params[p]))
                rgDispId[i] = static_cast<DISPID>(p);
        if (rgDispId[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT STDMETHODCALLTYPE WordObject::Invoke(DISPID dispIdMember, REFIID, LCID, WORD wFlags,
                                             DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                             EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    const Member* member = nullptr;
    for (const Member& m : m_members)
        if (m.dispid == dispIdMember)
        {
            member = &m;
            break;
        }
    if (!member)
        return DISP_E_MEMBERNOTFOUND;
    // A property get may come as a method call too (as Visual Basic sends it).
    WORD kind = 0;
    // A put wins over a method, and a method over a get, when the flags and the member allow
    // several.
    if ((wFlags & DISPATCH_PROPERTYPUT) && (member->kinds & DISPATCH_PROPERTYPUT))
        kind = DISPATCH_PROPERTYPUT;
    else if ((wFlags & DISPATCH_METHOD) && (member->kinds & DISPATCH_METHOD))
        kind = DISPATCH_METHOD;
    else if ((wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) &&
             (member->kinds & DISPATCH_PROPERTYGET))
        kind = DISPATCH_PROPERTYGET;
    if (!kind)
        return DISP_E_MEMBERNOTFOUND;

    // Faults, hooks and prepared answers are looked up under this name, such as "Documents.Open".
    const std::string name = std::string(m_objectName) + "." + member->name;
    test::JournalEntry entry;
    entry.instance = m_instance->id;
    entry.member = name;
    entry.dispid = dispIdMember;
    entry.kind = wFlags;

    // Initialised rather than cleared, since the caller's VARIANT may hold garbage that must not
    // be freed.
    if (pVarResult)
        VariantInit(pVarResult);
    HRESULT hr = S_OK;
    std::optional<WordError> wordError;
    size_t record = 0;
    bool recorded = false;
    try
    {
        CallArguments args(*member, kind, pDispParams);
        entry.arguments = args.Record();
        // Journaled before it acts, so that calls a hook makes come after it.
        record = RecordCall(entry);
        recorded = true;
        // Checked after journaling, so calls on a Word that has quit are recorded too. A fault
        // comes next and keeps the hook from running; a prepared answer replaces Call, but only
        // after the hook.
        if (!m_instance->running)
            throw ComFailure{RPC_E_DISCONNECTED};
        if (std::optional<ArmedFault> fault = TakeFault(name))
        {
            if (fault->wordError)
                throw WordError{fault->number, fault->description};
            throw ComFailure{fault->status};
        }
        if (std::function<void()> hook = HookFor(name))
            hook();
        if (std::optional<bool> answer = AnswerFor(name))
        {
            if (pVarResult)
            {
                pVarResult->vt = VT_BOOL;
                pVarResult->boolVal = *answer ? VARIANT_TRUE : VARIANT_FALSE;
            }
        }
        else
            Call(*member, kind, args, pVarResult);
    }
    catch (const WordError& e)
    {
        wordError = e;
        hr = DISP_E_EXCEPTION;
    }
    catch (const ComFailure& e)
    {
        hr = e.status;
        // For three positional arguments, a failure at position 0 gives 2, the last place in
        // rgvarg. A position beyond those sent gives 0.
        if (puArgErr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND))
        {
            // puArgErr counts in rgvarg, which holds the arguments last first.
            const UINT count = pDispParams ? pDispParams->cArgs : 0;
            *puArgErr = e.argument < count ? count - 1 - e.argument : 0;
        }
    }
    // A member may have set its result before failing; clearing it frees that and returns
    // VT_EMPTY.
    if (FAILED(hr) && pVarResult)
        VariantClear(pVarResult);
    if (wordError && pExcepInfo)
    {
        std::memset(pExcepInfo, 0, sizeof *pExcepInfo);
        // Number 5174 is 0x1436 and so travels as 0x800A1436.
        pExcepInfo->scode = WordErrorStatus(wordError->number);
        pExcepInfo->bstrSource = NewBstr("Microsoft Word");
        pExcepInfo->bstrDescription = NewBstr(wordError->description);
    }
    // If reading the arguments failed, nothing was journaled yet, so the call is recorded now,
    // without arguments but with its status.
    if (recorded)
        SetCallResult(record, hr);
    else
    {
        entry.result = hr;
        RecordCall(std::move(entry));
    }
    return hr;
}
} // namespace platform::word
