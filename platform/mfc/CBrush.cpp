// CBrush: brush creation and the temporary wrappers of foreign brush handles.
#include "platform/mfc/CBrush.h"

#include "platform/user/winuser.h"

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return TemporaryFor<CBrush>(hBrush);
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    if (m_hObject)
        return FALSE;
    m_hObject = ::CreateSolidBrush(crColor);
    return m_hObject ? TRUE : FALSE;
}

BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    if (m_hObject)
        return FALSE;
    m_hObject = ::GetSysColorBrush(nIndex);
    return m_hObject ? TRUE : FALSE;
}
