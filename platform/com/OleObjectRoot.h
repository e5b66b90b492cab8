// Reference counting and interface lookup shared by the framework's COM objects (controls,
// property pages, the stock font), with nested interface objects that delegate to their owner.
#pragma once

#include "platform/com/ole2.h"

#include <span>

namespace platform
{
// The module-wide count of live framework objects and server locks that DllCanUnloadNow reads.
void LockObjects();
void UnlockObjects();
LONG ObjectLockCount();
} // namespace platform

class WINAPI_EXPORT OleObjectRoot
{
public:
    OleObjectRoot();
    virtual ~OleObjectRoot();
    OleObjectRoot(const OleObjectRoot&) = delete;
    OleObjectRoot& operator=(const OleObjectRoot&) = delete;

    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(REFIID iid, void** ppv);

    // The object's identity: the pointer that QueryInterface(IID_IUnknown) returns.
    IUnknown* GetControllingUnknown() { return static_cast<IUnknown*>(GetInterface(IID_IUnknown)); }

    // The interface pointer for iid without an added reference, or nullptr.
    virtual void* GetInterface(REFIID iid) = 0;

protected:
    // Called when the last reference goes; deletes the object.
    virtual void OnFinalRelease();

    ULONG m_dwRef = 1; // a new object holds one reference for its creator
};

// An interface implemented as a member object whose IUnknown belongs to the owner.
template <typename Interface> class NestedInterface : public Interface
{
public:
    explicit NestedInterface(OleObjectRoot* owner) : m_pOwner(owner) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** ppv) override
    {
        return m_pOwner->ExternalQueryInterface(iid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_pOwner->ExternalAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_pOwner->ExternalRelease(); }

protected:
    OleObjectRoot* m_pOwner;
};

// A row of an interface map: an extra interface a class adds as a nested object.
struct InterfaceMapEntry
{
    const IID* piid;
    IUnknown* (*get)(OleObjectRoot* owner);
};

// class CMyCtrl : public COleControl { DECLARE_INTERFACE_MAP() ... XObjectSafety m_xObjectSafety; };
// BEGIN_INTERFACE_MAP(CMyCtrl) INTERFACE_PART(CMyCtrl, IID_IObjectSafety, m_xObjectSafety)
// END_INTERFACE_MAP()
#define DECLARE_INTERFACE_MAP()                                                                    \
public:                                                                                            \
    std::span<const InterfaceMapEntry> GetInterfaceMap() const override;

#define BEGIN_INTERFACE_MAP(theClass)                                                              \
    std::span<const InterfaceMapEntry> theClass::GetInterfaceMap() const                          \
    {                                                                                              \
        static const InterfaceMapEntry rows[] = {
#define INTERFACE_PART(theClass, iid, member)                                                      \
    {&(iid), [](OleObjectRoot* owner) -> IUnknown* {                                              \
         return static_cast<IUnknown*>(&static_cast<theClass*>(owner)->member);                    \
     }},
#define END_INTERFACE_MAP()                                                                        \
    }                                                                                              \
    ;                                                                                              \
    return rows;                                                                                   \
    }
