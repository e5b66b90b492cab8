// The dispatch side of the Word substitute's objects: member tables by DISPID and name, the
// arguments of one call (by reference or by value, positional or named), and one Invoke that
// journals the call, applies armed faults and hooks, and turns Word errors into EXCEPINFO.
#pragma once

#include "platform/com/ComObject.h"
#include "platform/word/WordErrors.h"
#include "platform/word/WordTestInterface.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::word
{
struct Instance;

// One member of an object: its name, DISPID, the call kinds it answers and its parameters'
// names (for named arguments and GetIDsOfNames).
struct Member
{
    const char* name;
    DISPID dispid;
    WORD kinds; // DISPATCH_METHOD, DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT
    std::vector<const char*> params;
};

// The arguments of one call in the member's order. A VARIANT passed by reference
// (VT_BYREF | VT_VARIANT, or VT_BYREF with a plain type) stands for the value it points to; an
// argument not given, or given as VT_ERROR DISP_E_PARAMNOTFOUND, is missing.
class CallArguments
{
public:
    // Throws ComFailure for named arguments the member does not have or too many arguments.
    CallArguments(const Member& member, WORD kind, const DISPPARAMS* params);

    size_t Count() const { return m_args.size(); }
    bool IsMissing(size_t i) const;
    // The value of argument i converted, or the fallback when it is missing. Throws
    // ComFailure DISP_E_TYPEMISMATCH when it does not convert.
    bool Bool(size_t i, bool fallback) const;
    LONG Long(size_t i, LONG fallback) const;
    // A required text: DISP_E_PARAMNOTFOUND when missing.
    std::u16string Text(size_t i) const;
    std::u16string TextOr(size_t i, const std::u16string& fallback) const;
    // The value of a property put, converted (DISP_E_TYPEMISMATCH when it does not convert).
    bool PutBool() const;
    LONG PutLong() const;
    std::u16string PutText() const;

    // The arguments as the journal keeps them.
    std::vector<test::JournalArgument> Record() const;

private:
    VARIANT Converted(size_t i, VARTYPE type) const;
    VARIANT ConvertedPut(VARTYPE type) const;

    std::vector<const VARIANT*> m_args; // null where not given
    const VARIANT* m_put = nullptr;
};

// The value that follows a VT_BYREF | VT_VARIANT argument (the argument itself otherwise).
const VARIANT& Dereferenced(const VARIANT& v);

// The result of a call; a member sets it (or leaves it VT_EMPTY).
void SetBool(VARIANT* result, bool value);
void SetLong(VARIANT* result, LONG value);
void SetText(VARIANT* result, const std::u16string& value);
// Hands an object (one reference, which the result now owns) to the caller.
void SetObject(VARIANT* result, IDispatch* object);

// The base of the substitute's objects: IDispatch over a member table. Each object names
// itself ("Documents") for the journal and answers Call for its members.
class WordObject : public IDispatch
{
public:
    WordObject(std::shared_ptr<Instance> instance, const char* objectName,
               const std::vector<Member>& members);
    virtual ~WordObject() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames,
                                            LCID lcid, DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult,
                                     EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

protected:
    // Carries out one call; throws WordError or ComFailure to fail. `kind` is the call kind
    // that applies (DISPATCH_PROPERTYPUT for a put, DISPATCH_PROPERTYGET for a get, else
    // DISPATCH_METHOD).
    virtual void Call(const Member& member, WORD kind, CallArguments& args, VARIANT* result) = 0;

    Instance& Owner() const { return *m_instance; }
    const std::shared_ptr<Instance>& SharedOwner() const { return m_instance; }

private:
    std::shared_ptr<Instance> m_instance;
    const char* m_objectName;
    const std::vector<Member>& m_members;
    std::atomic<ULONG> m_refs{1};
};
} // namespace platform::word
