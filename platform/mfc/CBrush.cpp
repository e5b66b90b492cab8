// CBrush: brush creation and the temporary wrappers of foreign brush handles.
#include "platform/mfc/CBrush.h"

#include "platform/user/winuser.h"

#include <map>
#include <memory>

namespace
{
struct TempBrush : CBrush
{
    TempBrush() { m_bOwned = false; }
};
} // namespace

CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    if (!hBrush)
        return nullptr;
    static std::map<HBRUSH, std::unique_ptr<TempBrush>> temps;
    auto& slot = temps[hBrush];
    if (!slot)
    {
        slot = std::make_unique<TempBrush>();
        slot->m_hObject = hBrush;
    }
    return slot.get();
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
