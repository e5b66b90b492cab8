// CGdiObject: the owner of one GDI object handle (font, brush, pen), deleted with the object.
#pragma once

#include "platform/mfc/CObject.h"
#include "platform/user/wingdi.h"

class CGdiObject : public CObject
{
public:
    CGdiObject() = default;
    ~CGdiObject() override;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    BOOL Attach(HGDIOBJ hObject);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    int GetObject(int nCount, LPVOID lpObject) const;
    BOOL CreateStockObject(int nIndex);

protected:
    // Temporary wrappers (FromHandle) do not own their handle.
    bool m_bOwned = true;
};
