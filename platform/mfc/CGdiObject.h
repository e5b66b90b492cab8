// CGdiObject: the owner of one GDI object handle (font, brush, pen), deleted with the object.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/user/wingdi.h"

#include <map>
#include <memory>

class WINAPI_EXPORT CGdiObject : public CObject
{
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // A wrapper that does not own the handle; it lives for the process.
    static CGdiObject* FromHandle(HGDIOBJ hObject);
    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;
    BOOL CreateStockObject(int nIndex);

protected:
    // The process-lifetime wrapper of a handle nobody here owns, one per handle (FromHandle).
    template <class T> static T* TemporaryFor(HGDIOBJ hObject);

    // Temporary wrappers do not own their handle.
    bool m_bOwned = true;
};

template <class T> T* CGdiObject::TemporaryFor(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    static std::map<HGDIOBJ, std::unique_ptr<T>> temps;
    std::unique_ptr<T>& slot = temps[hObject];
    if (!slot)
    {
        slot = std::make_unique<T>();
        slot->m_bOwned = false;
        slot->m_hObject = hObject;
    }
    return slot.get();
}
