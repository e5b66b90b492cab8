// Automation objects as script objects: the Proxy handler, member calls and value conversion.
#include "script/DispatchBridge.h"

#include "host/ValueText.h"
#include "platform/com/typeinfo.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace script
{
namespace
{
// Wraps IDispatch objects as Duktape Proxies and carries values and errors across. PushDispatch
// makes a plain target object holding the counted pointer, with a Proxy over it whose traps go
// through Trap and RunTrap to ReadMember or WriteMember; these turn the name into a DISPID and
// call InvokeMember. InstallDispatchBridge must run first on a heap, because PushDispatch takes
// the shared handler from the heap stash. Below the traps a failure is an Error left on top of the
// stack and a false return; the Duktape entry functions throw it after the helpers' C++ objects
// are gone.
constexpr const char* kDispatchKey = DUK_HIDDEN_SYMBOL("dispatch");
constexpr const char* kSiteKey = DUK_HIDDEN_SYMBOL("site");
// Set on a Proxy, where DispatchOf reads it, and on a method function, where CallMethod does. It
// also keeps the target reachable, so the target is not collected while either of them is still in
// use.
constexpr const char* kTargetKey = DUK_HIDDEN_SYMBOL("target");
constexpr const char* kDispidKey = DUK_HIDDEN_SYMBOL("dispid");
constexpr const char* kNameKey = DUK_HIDDEN_SYMBOL("name");
// This key and the next two live in the heap stash, one set per Duktape heap.
constexpr const char* kHandlerKey = DUK_HIDDEN_SYMBOL("dispatchHandler");
constexpr const char* kReleaseKey = DUK_HIDDEN_SYMBOL("controlRelease");
constexpr const char* kOwnerKey = DUK_HIDDEN_SYMBOL("controlOwner");

enum class MemberKind
{
    // No type information, or none that settles the member: ReadMember then finds out by trying a
    // property get.
    Unknown,
    Property,
    Method,
};

// What the object's type information says of a member: a method, or a property get that takes
// parameters, is called; a property get without parameters (or a variable) is read.
MemberKind KindFromTypeInfo(IDispatch* dispatch, DISPID dispid)
{
    UINT count = 0;
    if (FAILED(dispatch->GetTypeInfoCount(&count)) || count == 0)
        return MemberKind::Unknown;
    ITypeInfo* info = nullptr;
    if (FAILED(dispatch->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info)) || info == nullptr)
        return MemberKind::Unknown;
    MemberKind kind = MemberKind::Unknown;
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attr)) && attr != nullptr)
    {
        // A method found here does not end the search, because a later get without parameters for
        // the same DISPID takes precedence. Only Property stops the loop.
        for (UINT i = 0; i < attr->cFuncs && kind != MemberKind::Property; ++i)
        {
            FUNCDESC* func = nullptr;
            if (FAILED(info->GetFuncDesc(i, &func)) || func == nullptr)
                continue;
            if (func->memid == dispid)
            {
                // A get with one index parameter has cParams 1 and counts as a method, so script
                // writes obj.Item(2). A get with cParams 0 is read at once. A property put matches
                // neither branch and leaves the kind as it was.
                if (func->invkind == INVOKE_FUNC)
                    kind = MemberKind::Method;
                else if (func->invkind == INVOKE_PROPERTYGET)
                    kind = func->cParams > 0 ? MemberKind::Method : MemberKind::Property;
            }
            info->ReleaseFuncDesc(func);
        }
        // Variables are looked at only when no function decided the kind.
        for (UINT i = 0; i < attr->cVars && kind == MemberKind::Unknown; ++i)
        {
            VARDESC* var = nullptr;
            if (FAILED(info->GetVarDesc(i, &var)) || var == nullptr)
                continue;
            if (var->memid == dispid)
                kind = MemberKind::Property;
            info->ReleaseVarDesc(var);
        }
        // Descriptions and attributes go back to the ITypeInfo that handed them out, so this has
        // to come before its own Release.
        info->ReleaseTypeAttr(attr);
    }
    info->Release();
    return kind;
}

// The caller of Invoke owns the three strings. SysFreeString accepts null, so fields that were
// never filled need no test, and the reset keeps a second call from freeing them again.
void ClearExcepInfo(EXCEPINFO& exception)
{
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    exception = EXCEPINFO{};
}

// Takes the length from the BSTR rather than from a terminator, so embedded NULs survive. A null
// BSTR means an empty string.
std::string BstrText(BSTR text)
{
    return text == nullptr ? std::string() : host::Utf8(std::u16string_view(text, SysStringLen(text)));
}

// Reads the pointer from a target object, not from its Proxy. The result is borrowed, and it is
// null once FinalizeTarget has run or when the key is absent.
IDispatch* HiddenDispatch(duk_context* ctx, duk_idx_t index)
{
    duk_get_prop_string(ctx, index, kDispatchKey);
    auto* dispatch = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
    duk_pop(ctx);
    return dispatch;
}

// Calls the member with the script values [first, first + count) as its arguments, by value,
// and pushes its result, or pushes the Error and returns false.
bool InvokeMember(duk_context* ctx, IDispatch* dispatch, DISPID dispid, WORD flags,
                  duk_idx_t first, duk_idx_t count, const std::string& name)
{
    std::vector<OleVariant> args(static_cast<size_t>(count));
    for (duk_idx_t i = 0; i < count; ++i)
    {
        std::string why;
        // DISPPARAMS holds arguments last to first. With count 3, script argument 0 goes to
        // args[2] and argument 2 to args[0].
        if (!ToVariant(ctx, first + i, &args[static_cast<size_t>(count - 1 - i)], &why))
        {
            PushError(ctx, name + ": argument " + std::to_string(i + 1) + " " + why,
                      DISP_E_TYPEMISMATCH);
            return false;
        }
    }
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    // Invoke steps through this array in VARIANT strides, so OleVariant must add no data of its
    // own to VARIANT. The vector keeps ownership of the values and clears them on return.
    params.rgvarg = args.data();
    params.cArgs = static_cast<UINT>(count);
    if (flags & DISPATCH_PROPERTYPUT)
    {
        // Automation requires the new value of a property put to be passed as the named argument
        // DISPID_PROPERTYPUT.
        params.rgdispidNamedArgs = &putId;
        params.cNamedArgs = 1;
    }
    OleVariant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    // The call may run event handlers that let go of the script's last reference.
    dispatch->AddRef();
    HRESULT hr = dispatch->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                                  (flags & DISPATCH_PROPERTYPUT) ? nullptr : &result, &exception,
                                  &argError);
    dispatch->Release();
    if (FAILED(hr))
    {
        // An object may postpone filling in the exception text. The callback has to run before
        // PushCallError reads the strings.
        if (hr == DISP_E_EXCEPTION && exception.pfnDeferredFillIn != nullptr)
            exception.pfnDeferredFillIn(&exception);
        // Turns the rgvarg index into a 1-based script position. With three arguments, argError 2
        // gives 1, the first argument, and argError 0 gives 3, the last. A shown of 0 names no
        // argument.
        UINT shown = 0;
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) && argError < params.cArgs)
            shown = params.cArgs - argError; // rgvarg runs from the last argument
        PushCallError(ctx, name, hr, hr == DISP_E_EXCEPTION ? &exception : nullptr, shown);
        ClearExcepInfo(exception);
        return false;
    }
    ClearExcepInfo(exception);
    // A put pushes a value as well, so the stack grows by exactly one whatever the outcome.
    // WriteMember relies on this when it pops.
    if (flags & DISPATCH_PROPERTYPUT)
        duk_push_undefined(ctx);
    else
        PushVariant(ctx, result);
    return true;
}

// The function a method reads as: its call invokes the member on the object it came from.
duk_ret_t CallMethod(duk_context* ctx)
{
    // Must be read before anything is pushed: the arguments sit at indices 0 to count - 1, and
    // InvokeMember takes them from there.
    duk_idx_t count = duk_get_top(ctx);
    duk_push_current_function(ctx);
    // The object comes from the function, not from `this`, so a method stored in a variable and
    // called on its own still reaches its object.
    duk_get_prop_string(ctx, -1, kTargetKey);
    IDispatch* dispatch = HiddenDispatch(ctx, -1);
    duk_get_prop_string(ctx, -2, kDispidKey);
    DISPID dispid = duk_get_int(ctx, -1);
    duk_get_prop_string(ctx, -3, kNameKey);
    // The pointer belongs to the Duktape string and stays valid because that string remains on the
    // stack during the call.
    const char* name = duk_get_string(ctx, -1);
    bool done;
    if (dispatch == nullptr)
    {
        PushError(ctx, std::string(name ? name : "") + ": the object was already released");
        done = false;
    }
    else
        done = InvokeMember(ctx, dispatch, dispid, DISPATCH_METHOD | DISPATCH_PROPERTYGET, 0,
                            count, name ? name : "");
    // duk_throw leaves by longjmp and skips destructors. The temporary strings above have already
    // been destroyed at this point.
    if (!done)
        return duk_throw(ctx);
    return 1;
}

duk_ret_t PlainToString(duk_context* ctx)
{
    duk_push_string(ctx, "[object]");
    return 1;
}

// The member `name` read: a property's value, or the function that calls a method.
bool ReadMember(duk_context* ctx, IDispatch* dispatch, const std::string& name)
{
    std::u16string wide = host::Utf16(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID dispid = DISPID_UNKNOWN;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr))
    {
        // Conversions to text and numbers look these up; an object without them has none.
        if (name == "toString")
        {
            duk_push_c_function(ctx, PlainToString, 0);
            return true;
        }
        if (name == "valueOf" || name == "toJSON")
        {
            duk_push_undefined(ctx);
            return true;
        }
        // Any other unknown name is an Error rather than undefined, so a script cannot probe for a
        // member simply by reading it.
        PushCallError(ctx, name, hr, nullptr, 0);
        return false;
    }
    MemberKind kind = KindFromTypeInfo(dispatch, dispid);
    if (kind != MemberKind::Method)
    {
        // With count 0 no argument is read, so the index passed as first only has to be a valid
        // number.
        duk_idx_t top = duk_get_top(ctx);
        if (InvokeMember(ctx, dispatch, dispid, DISPATCH_PROPERTYGET, top, 0, name))
            return true;
        // Type information says this is a property, so the failure is a real one and its Error
        // stays on the stack for Trap to throw.
        if (kind == MemberKind::Property)
            return false;
        // Without type information, a get refused for want of arguments or of a property
        // names a method.
        duk_get_prop_string(ctx, -1, "number");
        // PushError stores the status as a signed number: DISP_E_MEMBERNOTFOUND, 0x80020003, is
        // held as -2147352573. The casts restore the HRESULT for the comparison.
        auto status = static_cast<HRESULT>(static_cast<int32_t>(duk_get_number(ctx, -1)));
        duk_pop(ctx);
        if (status != DISP_E_MEMBERNOTFOUND && status != DISP_E_BADPARAMCOUNT &&
            status != DISP_E_PARAMNOTOPTIONAL)
            return false;
        duk_pop(ctx); // the Error
    }
    // A fresh function is made at each read, so obj.Method === obj.Method is false in script.
    duk_push_c_function(ctx, CallMethod, DUK_VARARGS);
    duk_dup(ctx, 0); // the Proxy's target
    duk_put_prop_string(ctx, -2, kTargetKey);
    duk_push_int(ctx, dispid);
    duk_put_prop_string(ctx, -2, kDispidKey);
    duk_push_lstring(ctx, name.data(), name.size());
    duk_put_prop_string(ctx, -2, kNameKey);
    return true;
}

// On success the stack is as it was before; on failure the Error is left on top.
bool WriteMember(duk_context* ctx, IDispatch* dispatch, const std::string& name, duk_idx_t value)
{
    std::u16string wide = host::Utf16(name);
    LPOLESTR names[1] = {const_cast<LPOLESTR>(wide.c_str())};
    DISPID dispid = DISPID_UNKNOWN;
    HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &dispid);
    if (FAILED(hr))
    {
        PushCallError(ctx, name, hr, nullptr, 0);
        return false;
    }
    if (!InvokeMember(ctx, dispatch, dispid, DISPATCH_PROPERTYPUT, value, 1, name))
        return false;
    // Drops the undefined that InvokeMember pushes for a put.
    duk_pop(ctx);
    return true;
}

// A trap's work on the member named by its key, for an object not yet released.
template <typename Work> bool RunTrap(duk_context* ctx, Work work)
{
    IDispatch* dispatch = HiddenDispatch(ctx, 0);
    if (dispatch == nullptr)
    {
        PushError(ctx, "the object was already released");
        return false;
    }
    return work(dispatch, StringAt(ctx, 1));
}

// Symbols (conversions, iteration) name no member: they read as undefined. A failed member
// throws its Error from here, where no C++ object is alive.
template <typename Work> duk_ret_t Trap(duk_context* ctx, Work work)
{
    // Returning 0 gives undefined. For a set that is a falsy trap result, which tells the engine
    // the write was refused.
    if (duk_is_symbol(ctx, 1) || !duk_is_string(ctx, 1))
        return 0;
    if (!RunTrap(ctx, work))
        return duk_throw(ctx);
    return 1;
}

// get(target, key, receiver)
duk_ret_t ProxyGet(duk_context* ctx)
{
    return Trap(ctx, [ctx](IDispatch* dispatch, const std::string& name) {
        return ReadMember(ctx, dispatch, name);
    });
}

// set(target, key, value, receiver)
duk_ret_t ProxySet(duk_context* ctx)
{
    return Trap(ctx, [ctx](IDispatch* dispatch, const std::string& name) {
        // Index 2 is the value in the trap's argument list, after the target and the key.
        if (!WriteMember(ctx, dispatch, name, 2))
            return false;
        // The set trap has to return a true value for the engine to accept the write.
        duk_push_true(ctx);
        return true;
    });
}

// The target's finalizer: the reference goes back; a control leaves the page.
duk_ret_t FinalizeTarget(duk_context* ctx)
{
    auto* dispatch = static_cast<IDispatch*>(nullptr);
    duk_get_prop_string(ctx, 0, kDispatchKey);
    dispatch = static_cast<IDispatch*>(duk_get_pointer(ctx, -1));
    duk_get_prop_string(ctx, 0, kSiteKey);
    auto* site = static_cast<ControlSite*>(duk_get_pointer(ctx, -1));
    // The pointer is cleared before Release, which can run foreign code. Whatever still reaches
    // the target then finds null and reports a released object instead of using a dead pointer.
    duk_push_pointer(ctx, nullptr);
    duk_put_prop_string(ctx, 0, kDispatchKey);
    if (dispatch != nullptr)
        dispatch->Release();
    if (site != nullptr)
    {
        // Runs when the heap is destroyed too, so the owner given to InstallDispatchBridge must
        // outlive the heap. The object's reference has already been given back when the host is
        // told about the site.
        duk_push_heap_stash(ctx);
        duk_get_prop_string(ctx, -1, kReleaseKey);
        auto release = reinterpret_cast<ControlRelease>(duk_get_pointer(ctx, -1));
        duk_get_prop_string(ctx, -2, kOwnerKey);
        void* owner = duk_get_pointer(ctx, -1);
        if (release != nullptr)
            release(owner, site);
    }
    return 0;
}
} // namespace

// Does no coercion: a value that is not a string yields an empty string. The text is copied, so
// the result outlives the stack entry.
std::string StringAt(duk_context* ctx, duk_idx_t index)
{
    duk_size_t length = 0;
    const char* text = duk_get_lstring(ctx, index, &length);
    return text == nullptr ? std::string() : std::string(text, length);
}

// Leaves the stack as it found it. The one handler object made here serves each Proxy that
// PushDispatch creates on this heap.
void InstallDispatchBridge(duk_context* ctx, ControlRelease release, void* owner)
{
    duk_push_heap_stash(ctx);
    duk_push_object(ctx);
    duk_push_c_function(ctx, ProxyGet, 3);
    duk_put_prop_string(ctx, -2, "get");
    // The argument counts fix the stack layout in the traps: three slots for get, four for set,
    // with missing ones filled by undefined.
    duk_push_c_function(ctx, ProxySet, 4);
    duk_put_prop_string(ctx, -2, "set");
    duk_put_prop_string(ctx, -2, kHandlerKey);
    duk_push_pointer(ctx, reinterpret_cast<void*>(release));
    duk_put_prop_string(ctx, -2, kReleaseKey);
    duk_push_pointer(ctx, owner);
    duk_put_prop_string(ctx, -2, kOwnerKey);
    duk_pop(ctx);
}

// Leaves exactly the Proxy on the stack. Each call builds a new target and Proxy, so the same
// automation object pushed twice gives two script objects that are not === to each other, each
// with its own reference.
void PushDispatch(duk_context* ctx, IDispatch* dispatch, ControlSite* site)
{
    dispatch->AddRef();
    duk_push_object(ctx); // the target keeps the reference
    // An absolute index, because the pushes that follow would shift a relative one.
    duk_idx_t target = duk_get_top_index(ctx);
    duk_push_pointer(ctx, dispatch);
    duk_put_prop_string(ctx, target, kDispatchKey);
    duk_push_pointer(ctx, site);
    duk_put_prop_string(ctx, target, kSiteKey);
    // The finalizer sits on the target, not on the Proxy, and so runs only after the Proxy and any
    // method functions read from it have let go.
    duk_push_c_function(ctx, FinalizeTarget, 2);
    duk_set_finalizer(ctx, target);
    duk_get_global_string(ctx, "Proxy");
    duk_dup(ctx, target);
    duk_push_heap_stash(ctx);
    duk_get_prop_string(ctx, -1, kHandlerKey);
    duk_remove(ctx, -2);
    duk_new(ctx, 2);
    // Hidden keys pass by the handler to the Proxy itself: it names its target there.
    duk_dup(ctx, target);
    duk_put_prop_string(ctx, -2, kTargetKey);
    // Takes the target out from under the Proxy, which still refers to it.
    duk_remove(ctx, target);
}

IDispatch* DispatchOf(duk_context* ctx, duk_idx_t index)
{
    if (!duk_is_object(ctx, index))
        return nullptr;
    // A negative index would point elsewhere after the next push, so it is made absolute first.
    index = duk_normalize_index(ctx, index);
    duk_get_prop_string(ctx, index, kTargetKey);
    // The pointer is read while the target is on the stack; after the pop the script value at
    // index still keeps the object alive. A caller that needs it longer must AddRef.
    IDispatch* dispatch = duk_is_object(ctx, -1) ? HiddenDispatch(ctx, -1) : nullptr;
    duk_pop(ctx);
    return dispatch;
}

bool ToVariant(duk_context* ctx, duk_idx_t index, OleVariant* out, std::string* why)
{
    // Clears first, so the undefined case has nothing to set, and a failed conversion leaves
    // VT_EMPTY.
    out->Clear();
    switch (duk_get_type(ctx, index))
    {
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_NONE:
        return true; // VT_EMPTY
    case DUK_TYPE_NULL:
        out->vt = VT_NULL;
        return true;
    case DUK_TYPE_BOOLEAN:
        *out = OleVariant::Bool(duk_get_boolean(ctx, index) != 0);
        return true;
    case DUK_TYPE_NUMBER:
    {
        double number = duk_get_number(ctx, index);
        // 3.0 becomes VT_I4 3. 3.5, 2147483648, NaN and the infinities become VT_R8. The range
        // test has to precede the cast, which is undefined for values that do not fit.
        if (std::isfinite(number) && std::floor(number) == number && number >= INT32_MIN &&
            number <= INT32_MAX)
            *out = OleVariant::I4(static_cast<LONG>(number));
        else
            *out = OleVariant::R8(number);
        return true;
    }
    case DUK_TYPE_STRING:
    {
        std::u16string text = host::Utf16(StringAt(ctx, index));
        out->vt = VT_BSTR;
        // Allocated with an explicit length, so NULs inside the string are kept. The variant owns
        // the BSTR.
        out->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        return true;
    }
    case DUK_TYPE_OBJECT:
        if (IDispatch* dispatch = DispatchOf(ctx, index))
        {
            *out = OleVariant::Dispatch(dispatch);
            return true;
        }
        *why = "is a script object; only automation objects and plain values can be passed";
        return false;
    default:
        *why = "has a type that cannot be passed";
        return false;
    }
}

void PushVariant(duk_context* ctx, const VARIANT& value)
{
    OleVariant plain;
    // Follows VT_BYREF, so the switch sees plain types and the script gets a copy; nothing is
    // written back through the reference.
    if (FAILED(VariantCopyInd(&plain, &value)))
    {
        duk_push_undefined(ctx);
        return;
    }
    switch (plain.vt)
    {
    case VT_EMPTY:
    case VT_ERROR: // a missing value
        duk_push_undefined(ctx);
        return;
    case VT_NULL:
        duk_push_null(ctx);
        return;
    case VT_BOOL:
        duk_push_boolean(ctx, plain.boolVal != VARIANT_FALSE);
        return;
    case VT_BSTR:
    {
        std::string text = BstrText(plain.bstrVal);
        duk_push_lstring(ctx, text.data(), text.size());
        return;
    }
    case VT_DISPATCH:
        if (plain.pdispVal == nullptr)
            duk_push_null(ctx);
        else
            PushDispatch(ctx, plain.pdispVal);
        return;
    case VT_UNKNOWN:
    {
        IDispatch* dispatch = nullptr;
        if (plain.punkVal != nullptr &&
            SUCCEEDED(plain.punkVal->QueryInterface(IID_IDispatch,
                                                    reinterpret_cast<void**>(&dispatch))))
        {
            // PushDispatch takes a reference of its own, so the one from QueryInterface is given
            // back right after.
            PushDispatch(ctx, dispatch);
            dispatch->Release();
        }
        else
            duk_push_null(ctx);
        return;
    }
    default:
        break;
    }
    // A number is tried before text, so whatever converts to VT_R8 arrives as a number: VT_I4 7 as
    // 7, and a VT_DATE as its count of days. A 64-bit integer beyond 2^53 can lose its low digits.
    // What converts to neither reads as undefined.
    OleVariant converted;
    if (SUCCEEDED(VariantChangeType(&converted, &plain, 0, VT_R8)))
        duk_push_number(ctx, converted.dblVal);
    else if (SUCCEEDED(VariantChangeType(&converted, &plain, 0, VT_BSTR)))
    {
        std::string text = BstrText(converted.bstrVal);
        duk_push_lstring(ctx, text.data(), text.size());
    }
    else
        duk_push_undefined(ctx);
}

void PushError(duk_context* ctx, const std::string& message, HRESULT hr)
{
    // The message goes through "%s" because it may hold text from the object, and a % in it must
    // not be taken for a format.
    duk_push_error_object(ctx, DUK_ERR_ERROR, "%s", message.c_str());
    if (hr != S_OK)
    {
        // Kept signed, as script engines show it: 0x80004005 becomes -2147467259.
        duk_push_number(ctx, static_cast<double>(static_cast<int32_t>(hr)));
        duk_put_prop_string(ctx, -2, "number");
    }
}

void PushCallError(duk_context* ctx, const std::string& member, HRESULT hr,
                   const EXCEPINFO* exception, UINT argError)
{
    if (exception != nullptr)
    {
        // An object fills either scode or wCode. A nonzero scode wins; otherwise a wCode of 1001
        // gives number 1001.
        HRESULT number = exception->scode != 0 ? exception->scode
                                               : static_cast<HRESULT>(exception->wCode);
        std::string description = BstrText(exception->bstrDescription);
        std::string source = BstrText(exception->bstrSource);
        // The object's own description is the whole message. The member name and status text stand
        // in only when it is empty.
        PushError(ctx, description.empty() ? member + ": " + host::ShowStatus(number) : description,
                  number);
        duk_push_lstring(ctx, description.data(), description.size());
        duk_put_prop_string(ctx, -2, "description");
        duk_push_lstring(ctx, source.data(), source.size());
        duk_put_prop_string(ctx, -2, "source");
        return;
    }
    std::string message = member + ": " + host::ShowStatus(hr);
    if (argError > 0)
        message += " (argument " + std::to_string(argError) + ")";
    PushError(ctx, message, hr);
    // Gives this Error a source too, so handlers can read it as a string on both paths.
    duk_push_string(ctx, "");
    duk_put_prop_string(ctx, -2, "source");
}
} // namespace script
