// The class library's side of member tables: the dispatch engine that answers IDispatch from a
// table, the row builders that bind rows to member functions and data, and the map macros.
#pragma once

#include "platform/com/MemberTable.h"
#include "platform/mfc/DispatchArgs.h"

#include <array>
#include <initializer_list>

// ---- The dispatch engine --------------------------------------------------------------------

// IDispatch::Invoke against a table: finds the row, checks the call kind and the argument
// count, coerces every argument to its declared type (VariantChangeType; puArgErr names the
// failing rgvarg index), calls the handler, coerces its result to the declared type, and
// turns an error escaping the member (COleDispatchException*, COleException*, CException*,
// std::exception) into DISP_E_EXCEPTION with the EXCEPINFO filled.
WINAPI_EXPORT HRESULT AfxDispatchInvoke(OleObjectRoot* self, const DispatchTable& table, DISPID dispid,
                          WORD wFlags, DISPPARAMS* pDispParams, VARIANT* pVarResult,
                          EXCEPINFO* pExcepInfo, UINT* puArgErr);
// IDispatch::GetIDsOfNames against a table: the member's DISPID, then each named parameter's
// index; DISP_E_UNKNOWNNAME (and DISPID_UNKNOWN) for what is not there.
WINAPI_EXPORT HRESULT AfxDispatchGetIDsOfNames(const DispatchTable& table, LPOLESTR* rgszNames, UINT cNames,
                                 DISPID* rgDispId);
// Fills an EXCEPINFO for an escaping error, as AfxDispatchInvoke does (pInfo may be null).
WINAPI_EXPORT void AfxFillExcepInfo(EXCEPINFO* pInfo, SCODE sc, const char* description, const char* source);

// ---- Row builders -------------------------------------------------------------------------
//
//   DispMethod<&CMyCtrl::OpenFile>(9, "OpenFile", VT_BOOL, {{"FileName", VT_BSTR}})
//   DispGetPut<&CMyCtrl::GetText, &CMyCtrl::SetText>(7, "Text", VT_BSTR)
//   DispNotify<&CMyCtrl::m_size, &CMyCtrl::OnSizeChanged>(1, "Size", VT_I4)
//
// Handlers take the types the class library uses: short, LONG, BOOL, OLE_COLOR, float, double,
// LPCTSTR (code-page text) for VT_BSTR, LPDISPATCH, const VARIANT&; string results are BSTRs
// the handler allocates (or a CString), and notify members of type CString hold strings. A
// method's parameter list must fit its handler (count and types), or the row does not compile.

namespace dispatch_detail
{
template <typename T> struct MemberFunction;
template <typename C, typename R, typename... A> struct MemberFunction<R (C::*)(A...)>
{
    using Class = C;
    using Result = R;
    using Args = std::tuple<std::decay_t<A>...>;
    static constexpr size_t arity = sizeof...(A);
};
template <typename C, typename R, typename... A>
struct MemberFunction<R (C::*)(A...) const> : MemberFunction<R (C::*)(A...)>
{
};

template <typename T> struct MemberData;
template <typename C, typename T> struct MemberData<T C::*>
{
    using Class = C;
    using Type = T;
};

// Whether a handler's parameter of type T takes an argument declared as vt (the dispatcher
// coerces the argument to vt, and ArgFromVariant then reads it as T).
template <typename T> constexpr bool ParamTakes(VARTYPE vt)
{
    if constexpr (std::is_same_v<T, bool>)
        return vt == VT_BOOL;
    else if constexpr (std::is_same_v<T, int16_t>)
        return vt == VT_I2 || vt == VT_BOOL;
    else if constexpr (std::is_same_v<T, uint16_t>)
        return vt == VT_UI2;
    else if constexpr (std::is_same_v<T, int32_t>) // LONG, BOOL
        return vt == VT_I4 || vt == VT_INT || vt == VT_BOOL || vt == VT_ERROR;
    else if constexpr (std::is_same_v<T, uint32_t>) // OLE_COLOR, DWORD
        return vt == VT_I4 || vt == VT_UI4 || vt == VT_UINT;
    else if constexpr (std::is_same_v<T, int8_t>)
        return vt == VT_I1;
    else if constexpr (std::is_same_v<T, uint8_t>)
        return vt == VT_UI1;
    else if constexpr (std::is_same_v<T, float>)
        return vt == VT_R4;
    else if constexpr (std::is_same_v<T, double>)
        return vt == VT_R8 || vt == VT_DATE;
    else if constexpr (std::is_same_v<T, CY>)
        return vt == VT_CY;
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, BSTR>)
        return vt == VT_BSTR;
    else if constexpr (std::is_same_v<T, VARIANT> || std::is_same_v<T, VARIANT*>)
        return vt == VT_VARIANT;
    else if constexpr (std::is_same_v<T, IUnknown*>)
        return vt == VT_UNKNOWN || vt == VT_DISPATCH;
    else if constexpr (std::is_pointer_v<T> &&
                       std::is_base_of_v<IDispatch, std::remove_pointer_t<T>>)
        return vt == VT_DISPATCH;
    else if constexpr (std::is_constructible_v<T, const OLECHAR*>) // CString
        return vt == VT_BSTR;
    else
        return false;
}

// Reached only when a member table's parameter list does not fit its handler; being no
// constant expression, it stops the compilation at that row.
inline void ParameterListDoesNotMatchHandler() {}

template <typename C> C* Self(OleObjectRoot* self) { return static_cast<C*>(self); }

// Calls Fn with each argument converted to its parameter type, and stores its result.
template <auto Fn, typename... A, size_t... I>
void CallWith(typename MemberFunction<decltype(Fn)>::Class* object, VARIANT* args,
              VARIANT* result, std::tuple<A...>*, std::index_sequence<I...>)
{
    using R = typename MemberFunction<decltype(Fn)>::Result;
    std::tuple<ArgFromVariant<A>...> holders{ArgFromVariant<A>(args[I])...};
    if constexpr (std::is_void_v<R>)
        (object->*Fn)(std::get<I>(holders).Get()...);
    else
        ResultToVariant((object->*Fn)(std::get<I>(holders).Get()...), result);
}

template <auto Fn> HRESULT Invoke(OleObjectRoot* self, DispOp, VARIANT* args, UINT, VARIANT* result)
{
    using F = MemberFunction<decltype(Fn)>;
    CallWith<Fn>(Self<typename F::Class>(self), args, result, static_cast<typename F::Args*>(nullptr),
                 std::make_index_sequence<F::arity>{});
    return S_OK;
}

template <auto Get, auto Put>
HRESULT GetPut(OleObjectRoot* self, DispOp op, VARIANT* args, UINT cArgs, VARIANT* result)
{
    if (op == DispOp::Get)
        return Invoke<Get>(self, op, args, cArgs, result);
    if constexpr (std::is_same_v<decltype(Put), std::nullptr_t>)
        return DISP_E_MEMBERNOTFOUND;
    else
        return Invoke<Put>(self, op, args, cArgs, result);
}

template <auto Member, auto Notify>
HRESULT NotifyMember(OleObjectRoot* self, DispOp op, VARIANT* args, UINT, VARIANT* result)
{
    using D = MemberData<decltype(Member)>;
    auto* object = Self<typename D::Class>(self);
    if (op == DispOp::Get)
    {
        ResultToVariant(object->*Member, result);
        return S_OK;
    }
    ArgFromVariant<std::decay_t<typename D::Type>> value(args[0]);
    object->*Member = value.Get();
    if constexpr (!std::is_same_v<decltype(Notify), std::nullptr_t>)
        (object->*Notify)();
    return S_OK;
}
} // namespace dispatch_detail

// A method row's parameter list, checked while compiling against the handler Fn: one entry
// per parameter of Fn, each declared with a type that parameter takes.
template <auto Fn> class DispParamList
{
    using F = dispatch_detail::MemberFunction<decltype(Fn)>;

public:
    consteval DispParamList() { Check(); }
    consteval DispParamList(std::initializer_list<DispParam> params)
    {
        if (params.size() > m_params.size())
            dispatch_detail::ParameterListDoesNotMatchHandler();
        for (const DispParam& p : params)
            m_params[m_count++] = p;
        Check();
    }
    std::vector<DispParam> ToVector() const
    {
        return std::vector<DispParam>(m_params.begin(), m_params.begin() + m_count);
    }

private:
    template <size_t... I> consteval bool TypesFit(std::index_sequence<I...>) const
    {
        return (dispatch_detail::ParamTakes<std::tuple_element_t<I, typename F::Args>>(
                    m_params[I].vt) &&
                ...);
    }
    consteval void Check() const
    {
        if (m_count != F::arity || !TypesFit(std::make_index_sequence<F::arity>{}))
            dispatch_detail::ParameterListDoesNotMatchHandler();
    }

    std::array<DispParam, 16> m_params{};
    size_t m_count = 0;
};

template <auto Fn>
DispMember DispMethod(DISPID dispid, const char* name, VARTYPE vtResult,
                      DispParamList<Fn> params = {}, WORD flags = DISPF_NONE)
{
    DispMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = DispKind::Method;
    m.vt = vtResult;
    m.params = params.ToVector();
    m.handler = &dispatch_detail::Invoke<Fn>;
    m.flags = flags;
    return m;
}

// Put may be nullptr for a read-only property.
template <auto Get, auto Put>
DispMember DispGetPut(DISPID dispid, const char* name, VARTYPE vt, const char* typeName = nullptr,
                      WORD flags = DISPF_NONE)
{
    DispMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = DispKind::Property;
    m.vt = vt;
    m.handler = &dispatch_detail::GetPut<Get, Put>;
    m.typeName = typeName;
    m.flags = flags;
    if constexpr (std::is_same_v<decltype(Put), std::nullptr_t>)
        m.flags |= DISPF_READONLY;
    return m;
}

// Notify may be nullptr for a plain member property.
template <auto Member, auto Notify>
DispMember DispNotify(DISPID dispid, const char* name, VARTYPE vt, const char* typeName = nullptr,
                      const char* notifyName = nullptr)
{
    DispMember m;
    m.dispid = dispid;
    m.name = name;
    m.kind = DispKind::NotifyProperty;
    m.vt = vt;
    m.handler = &dispatch_detail::NotifyMember<Member, Notify>;
    m.typeName = typeName;
    m.notify = notifyName;
    return m;
}

// Macros that keep a class's table in one place:
//   class CMyCtrl : public COleControl { DECLARE_DISPATCH_MAP() DECLARE_EVENT_MAP() ... };
//   BEGIN_DISPATCH_MAP(CMyCtrl) DispMethod<...>(...), ... END_DISPATCH_MAP()
//   BEGIN_EVENT_MAP(CMyCtrl) {1, "Focused", {}}, END_EVENT_MAP()
// The static ClassDispatchMap / ClassEventMap give the tables without an object (for the type
// library); the virtual GetDispatchMap / GetEventMap give them to the framework.
#define DECLARE_DISPATCH_MAP()                                                                     \
public:                                                                                            \
    static const DispatchTable* ClassDispatchMap();                                                \
    const DispatchTable* GetDispatchMap() const override { return ClassDispatchMap(); }

#define BEGIN_DISPATCH_MAP(theClass)                                                               \
    const DispatchTable* theClass::ClassDispatchMap()                                              \
    {                                                                                              \
        static const DispMember rows[] = {
#define END_DISPATCH_MAP()                                                                         \
    }                                                                                              \
    ;                                                                                              \
    static const DispatchTable table{rows};                                                        \
    return &table;                                                                                 \
    }

#define DECLARE_EVENT_MAP()                                                                        \
public:                                                                                            \
    static const EventTable* ClassEventMap();                                                      \
    const EventTable* GetEventMap() const override { return ClassEventMap(); }

#define BEGIN_EVENT_MAP(theClass)                                                                  \
    const EventTable* theClass::ClassEventMap()                                                    \
    {                                                                                              \
        static const EventMember rows[] = {
#define END_EVENT_MAP()                                                                            \
    }                                                                                              \
    ;                                                                                              \
    static const EventTable table{rows};                                                           \
    return &table;                                                                                 \
    }
