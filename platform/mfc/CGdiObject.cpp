// CGdiObject: ownership of a GDI handle.
#include "platform/mfc/CGdiObject.h"

// Holds one GDI handle and deletes it on destruction while m_bOwned is set, which FromHandle's
// wrappers clear. Attach and CreateStockObject refuse to replace a handle already held. Detach
// gives the handle and the duty to delete it to the caller, leaving nothing for the destructor.
CGdiObject::~CGdiObject()
{
    if (m_bOwned)
        DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    return TemporaryFor<CGdiObject>(hObject);
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject || m_hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL ok = ::DeleteObject(m_hObject);
    m_hObject = nullptr;
    return ok;
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObjectA(m_hObject, nCount, lpObject);
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    if (m_hObject)
        return FALSE;
    m_hObject = ::GetStockObject(nIndex);
    return m_hObject ? TRUE : FALSE;
}
