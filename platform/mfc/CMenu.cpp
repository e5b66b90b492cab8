// CMenu over the menu calls, and the temporary wrappers of foreign menu handles.
#include "platform/mfc/CMenu.h"

#include "platform/mfc/CWnd.h"

#include <map>
#include <memory>
#include <string>

namespace
{
// Holds the wrappers through unique_ptr, so a CMenu keeps its address while other entries come and
// go.
std::map<HMENU, std::unique_ptr<CMenu>>& Temps()
{
    static std::map<HMENU, std::unique_ptr<CMenu>> temps;
    return temps;
}
} // namespace

CMenu::~CMenu()
{
    // IsMenu is asked because a menu set on a window is destroyed together with that window, so
    // the handle may already be dead here.
    if (!m_bTemporary && m_hMenu && ::IsMenu(m_hMenu))
        ::DestroyMenu(m_hMenu);
}

HMENU CMenu::GetSafeHmenu() const
{
    const CMenu* self = this;
    // The empty asm hides the value of the pointer from the compiler. Without it the null test
    // could be dropped, since this is assumed to be non-null, and a call on a null CMenu pointer
    // would read memory at m_hMenu.
    asm("" : "+r"(self));
    return self ? self->m_hMenu : nullptr;
}

// Sweeps out the wrappers of dead menus, then finds or makes the one for this handle. Repeated
// calls for a live menu give the same pointer, but it is deleted by a later call once the menu is
// gone, so it should not be stored.
CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu)
        return nullptr;
    auto& temps = Temps();
    for (auto it = temps.begin(); it != temps.end();)
    {
        if (::IsMenu(it->first))
            ++it;
        else
        {
            it->second->m_hMenu = nullptr;
            // erase returns the next entry, so the loop advances without touching the removed one.
            it = temps.erase(it);
        }
    }
    auto& slot = temps[hMenu];
    if (!slot)
    {
        slot = std::make_unique<CMenu>();
        slot->m_bTemporary = true;
        slot->m_hMenu = hMenu;
    }
    return slot.get();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    if (!hMenu || m_hMenu)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// The caller takes over the duty to destroy the menu.
HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreateMenu();
    return m_hMenu ? TRUE : FALSE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu)
        return FALSE;
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu ? TRUE : FALSE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    BOOL ok = ::DestroyMenu(m_hMenu);
    // Cleared even when the call failed, so the destructor does not try again.
    m_hMenu = nullptr;
    return ok;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenuA(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

// Unlike DeleteMenu, this leaves a submenu of the item alive, to be used again or destroyed by the
// caller.
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    return ::RemoveMenu(m_hMenu, nPosition, nFlags);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return static_cast<UINT>(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable));
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

UINT CMenu::GetMenuItemCount() const
{
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuStringA(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call measures the text and the second copies it. A label of 4 characters gets a
    // buffer of 5, for the terminator.
    int n = ::GetMenuStringA(m_hMenu, nIDItem, nullptr, 0, nFlags);
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetMenuStringA(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    rString = CString(buf.data(), got);
    return got;
}

// The submenu belongs to its parent menu, so the result is a wrapper that does not destroy it. An
// item without a submenu gives null.
CMenu* CMenu::GetSubMenu(int nPos) const
{
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd ? pWnd->m_hWnd : nullptr, lpRect);
}
