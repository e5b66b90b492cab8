// The dispatch engine: IDispatch::Invoke and GetIDsOfNames answered from a member table.
#include "platform/mfc/DispatchTable.h"

#include "platform/mfc/COleException.h"

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace
{
// The arguments as the member gets them. A string argument of the declared type is lent,
// not copied: the caller owns DISPPARAMS for the whole call, and the member only reads it
// (a document set as a 20 MB BSTR would otherwise be copied twice on the way in).
struct Arguments
{
    // Holds the arguments in declaration order, because the handler gets them as one contiguous
    // array through data().
    std::vector<VARIANT> values;
    // Runs parallel to values: the destructor reads lent[i] for every value, so both vectors need
    // the same length before anything can return.
    std::vector<bool> lent;
    ~Arguments()
    {
        // Also runs when a later argument fails to convert. Slots not filled by then are still
        // VT_EMPTY from VariantInit, so clearing them does nothing.
        for (size_t i = 0; i < values.size(); ++i)
            if (!lent[i])
                VariantClear(&values[i]);
    }
};

// The caller's string, when the argument is one (by value or by reference) of the declared
// string type.
const BSTR* LendableString(const VARIANT& source, VARTYPE declared)
{
    // A parameter declared VT_VARIANT gets a copy even when it holds a string, since only the
    // exact string type is lent.
    if (declared != VT_BSTR)
        return nullptr;
    if (source.vt == VT_BSTR)
        return &source.bstrVal;
    // A by-reference string with a null pointer is not lent; it goes on to VariantCopyInd, which
    // decides the outcome.
    if (source.vt == (VT_BYREF | VT_BSTR) && source.pbstrVal != nullptr)
        return source.pbstrVal;
    return nullptr;
}

// Line breaks at the end are cut off, so the text fits a one-line description.
std::string SystemMessage(SCODE sc)
{
    COleException e(sc);
    char text[512];
    e.GetErrorMessage(text, sizeof(text));
    std::string s = text;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

// Automation callers mark an omitted argument with this error value instead of shortening the
// argument list.
bool IsMissing(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}
} // namespace

// Overwrites the structure without freeing strings already in it. The two new BSTRs belong to
// whoever receives the EXCEPINFO.
void AfxFillExcepInfo(EXCEPINFO* pInfo, SCODE sc, const char* description, const char* source)
{
    if (!pInfo)
        return;
    std::memset(pInfo, 0, sizeof(*pInfo));
    pInfo->scode = sc;
    pInfo->bstrDescription = AfxBstrFromText(description ? description : "");
    pInfo->bstrSource = AfxBstrFromText(source ? source : "");
}

HRESULT AfxDispatchGetIDsOfNames(const DispatchTable& table, LPOLESTR* rgszNames, UINT cNames,
                                 DISPID* rgDispId)
{
    if (!rgszNames || !rgDispId || cNames == 0)
        return E_INVALIDARG;
    // Set first, so every slot has a defined value on the early return, and a parameter that is
    // not found keeps it.
    for (UINT i = 0; i < cNames; ++i)
        rgDispId[i] = DISPID_UNKNOWN;
    const DispMember* row = table.FindByName(rgszNames[0]);
    if (!row)
        return DISP_E_UNKNOWNNAME;
    rgDispId[0] = row->dispid;
    HRESULT hr = S_OK;
    for (UINT i = 1; i < cNames; ++i)
    {
        // A parameter's id is its position in declaration order: for parameters A and B, the name
        // "B" gives 1.
        for (size_t k = 0; k < row->params.size(); ++k)
            if (DispNameEquals(row->params[k].name, rgszNames[i]))
                rgDispId[i] = static_cast<DISPID>(k);
        if (rgDispId[i] == DISPID_UNKNOWN)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT AfxDispatchInvoke(OleObjectRoot* self, const DispatchTable& table, DISPID dispid,
                          WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                          EXCEPINFO* pExcepInfo, UINT* puArgErr)
{
    const DispMember* row = table.FindById(dispid);
    if (!row || !row->handler)
        return DISP_E_MEMBERNOTFOUND;
    // A null DISPPARAMS counts as an empty argument list, so a property get works without one.
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    DISPPARAMS* params = pDispParams ? pDispParams : &none;
    if ((params->cArgs > 0 && !params->rgvarg) ||
        (params->cNamedArgs > 0 && !params->rgdispidNamedArgs) || params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;

    // The call kind, and the arguments it takes.
    DispOp op;
    // Putting takes precedence when the caller combines flags, and a put on a method row is
    // refused below.
    const bool putting = (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    std::vector<VARTYPE> types;
    if (row->IsProperty())
    {
        if (putting)
        {
            if (row->flags & DISPF_READONLY)
                return DISP_E_MEMBERNOTFOUND;
            op = DispOp::Put;
            types.push_back(row->vt);
        }
        else if (wFlags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD))
            op = DispOp::Get;
        else
            return DISP_E_MEMBERNOTFOUND;
    }
    else
    {
        // A method also accepts the property-get flag, because some automation callers cannot tell
        // a call from a get and set either or both.
        if (putting || !(wFlags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)))
            return DISP_E_MEMBERNOTFOUND;
        op = DispOp::Call;
        for (const DispParam& p : row->params)
            types.push_back(p.vt);
    }

    // Named arguments: only the value of a property put.
    if (op == DispOp::Put)
    {
        if (params->cNamedArgs > 1 ||
            (params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT))
            return DISP_E_PARAMNOTFOUND;
    }
    else if (params->cNamedArgs > 0)
        return DISP_E_NONAMEDARGS;
    // The count must be exact. A property get has no types, so any argument to it fails here.
    if (params->cArgs != types.size())
        return DISP_E_BADPARAMCOUNT;

    // Arguments in declaration order (rgvarg holds them last first), coerced.
    Arguments args;
    args.values.resize(types.size());
    args.lent.assign(types.size(), false);
    for (VARIANT& v : args.values)
        VariantInit(&v);
    for (size_t i = 0; i < types.size(); ++i)
    {
        // With three parameters, i = 0 reads rgvarg[2] and i = 2 reads rgvarg[0].
        UINT index = static_cast<UINT>(types.size() - 1 - i);
        const VARIANT& source = params->rgvarg[index];
        if (const BSTR* text = LendableString(source, types[i]))
        {
            args.values[i].vt = VT_BSTR;
            args.values[i].bstrVal = *text;
            // The BSTR pointer is shared with the caller, so this flag must be set or the
            // destructor would free the caller's string.
            args.lent[i] = true;
            continue;
        }
        VARIANT direct;
        VariantInit(&direct);
        HRESULT hr = VariantCopyInd(&direct, &source);
        // The missing marker is passed on only to parameters declared VT_VARIANT or VT_ERROR,
        // which can represent it.
        if (SUCCEEDED(hr) && IsMissing(direct) && types[i] != VT_VARIANT && types[i] != VT_ERROR)
            hr = DISP_E_PARAMNOTOPTIONAL;
        else if (SUCCEEDED(hr) && types[i] != VT_VARIANT && direct.vt != types[i])
            hr = VariantChangeType(&args.values[i], &direct, 0, types[i]);
        else if (SUCCEEDED(hr))
            hr = VariantCopy(&args.values[i], &direct);
        // Cleared before the failure check, so the temporary copy is released on both paths.
        VariantClear(&direct);
        if (FAILED(hr))
        {
            // This is the rgvarg index, not the declaration position: a bad first argument of
            // three reports 2.
            if (puArgErr)
                *puArgErr = index;
            return hr == E_INVALIDARG ? DISP_E_TYPEMISMATCH : hr;
        }
    }

    // The handler writes to a local result, so the caller's VARIANT stays untouched unless the
    // whole call succeeds.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    // Kept apart from hr: a failure thrown by the member becomes DISP_E_EXCEPTION, while one it
    // returns goes back unchanged.
    SCODE escaped = S_OK;
    std::string description;
    try
    {
        hr = row->handler(self, op, args.values.data(), static_cast<UINT>(args.values.size()),
                          &result);
    }
    catch (COleDispatchException* e)
    {
        if (pExcepInfo)
        {
            e->FillExcepInfo(pExcepInfo);
            if (pExcepInfo->bstrSource && SysStringLen(pExcepInfo->bstrSource) == 0)
            {
                SysFreeString(pExcepInfo->bstrSource);
                pExcepInfo->bstrSource = AfxBstrFromText(row->name);
            }
        }
        // Class library exceptions are thrown by pointer, and whoever catches one without
        // rethrowing must call Delete after reading what it needs.
        e->Delete();
        VariantClear(&result);
        return DISP_E_EXCEPTION;
    }
    catch (COleException* e)
    {
        escaped = e->m_sc;
        e->Delete();
    }
    catch (CException* e)
    {
        char text[512] = {};
        e->GetErrorMessage(text, sizeof(text));
        description = text;
        escaped = E_FAIL;
        e->Delete();
    }
    catch (const std::bad_alloc&)
    {
        escaped = E_OUTOFMEMORY;
    }
    catch (const std::exception& e)
    {
        escaped = E_FAIL;
        description = e.what();
    }
    catch (...)
    {
        escaped = E_UNEXPECTED;
    }
    if (FAILED(escaped))
    {
        VariantClear(&result);
        if (description.empty())
            description = SystemMessage(escaped);
        AfxFillExcepInfo(pExcepInfo, escaped, description.c_str(), row->name);
        return DISP_E_EXCEPTION;
    }
    if (FAILED(hr))
    {
        VariantClear(&result);
        return hr;
    }
    if (op == DispOp::Put || !pVarResult)
    {
        // An unwanted result is still cleared, which frees a string or releases an object the
        // handler returned.
        VariantClear(&result);
        return S_OK;
    }
    // For example, a BOOL handler returning 1 leaves VT_I4 here; a row declared VT_BOOL turns it
    // into VARIANT_TRUE, which is -1.
    if (row->vt != VT_EMPTY && row->vt != VT_VARIANT && result.vt != row->vt)
    {
        hr = VariantChangeType(&result, &result, 0, row->vt);
        if (FAILED(hr))
        {
            VariantClear(&result);
            return hr;
        }
    }
    // Initialised, not cleared: what the caller had there is not freed. The assignment below hands
    // over ownership, so result must not be cleared afterwards.
    VariantInit(pVarResult);
    *pVarResult = result;
    return S_OK;
}
