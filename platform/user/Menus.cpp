// Menus: popup menus built in code (append, insert, delete, enable, check, query) and
// TrackPopupMenu, which the desktop answers while the menu is drawn in a "#32768" window.
#include "platform/user/ControlDrawing.h"
#include "platform/user/Desktop.h"
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/TestSupport.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace
{
// Keeps menus as plain data in one process-wide table and implements the Win32 menu calls on top
// of it. A handle is only a key into that table, and a submenu is an item whose id holds another
// key, so code that follows one looks it up again. Most calls go through FindItem, which resolves
// a command or position to an item and, on request, to the menu that owns it. TrackPopupMenu
// notifies the owner, flattens the menu into a request, shows a MenuWindow and lets the current
// desktop choose.
struct Item
{
    UINT flags = 0;  // MF_ state and kind bits
    UINT_PTR id = 0; // command id, or the submenu for MF_POPUP
    std::string text;
};

struct Menu
{
    bool popup = true;
    std::vector<Item> items;
};

// A map keeps a Menu at its address while other menus come and go. Items sit in a vector, so an
// Item pointer is good only until the next insertion into or removal from its menu.
struct Menus
{
    std::map<HMENU, Menu> menus;
    uintptr_t next = 0x40000;
};

Menus& M()
{
    static Menus m;
    return m;
}

// The handle counter is left running, so a handle kept from an earlier test does not match a menu
// made later.
void ResetMenus()
{
    M().menus.clear();
}

const bool g_resetHook = platform::test::AddResetHook(&ResetMenus);

const UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;

// The handle is compared as a key and never dereferenced, so a null, unknown or destroyed handle
// gives null.
Menu* FindMenu(HMENU h)
{
    auto it = M().menus.find(h);
    return it == M().menus.end() ? nullptr : &it->second;
}

HMENU NewMenu(bool popup)
{
    Menus& m = M();
    auto h = reinterpret_cast<HMENU>(m.next);
    m.next += 4;
    m.menus[h].popup = popup;
    return h;
}

// Finds an item by command (searching submenus too) or by position.
Item* FindItem(HMENU h, UINT item, UINT flags, HMENU* owner = nullptr, size_t* index = nullptr)
{
    Menu* menu = FindMenu(h);
    if (!menu)
        return nullptr;
    // A position refers to this menu alone; submenus are searched only by command.
    if (flags & MF_BYPOSITION)
    {
        if (item >= menu->items.size())
            return nullptr;
        if (owner)
            *owner = h;
        if (index)
            *index = item;
        return &menu->items[item];
    }
    // Depth first, in item order: the first match wins, and a submenu's items are tried before the
    // items that follow it. The owner and index are written at the level where the match is found,
    // so the caller can edit the right vector.
    for (size_t i = 0; i < menu->items.size(); ++i)
    {
        Item& it = menu->items[i];
        if (it.flags & MF_POPUP)
        {
            if (Item* inner = FindItem(reinterpret_cast<HMENU>(it.id), item, flags, owner, index))
                return inner;
            // A popup's id is a menu handle and must not be compared with a command id, so popups
            // are not found by command.
            continue;
        }
        // Separators are stored with id 0 and would otherwise answer a search for command 0.
        if (!(it.flags & MF_SEPARATOR) && it.id == item)
        {
            if (owner)
                *owner = h;
            if (index)
                *index = i;
            return &it;
        }
    }
    return nullptr;
}

bool MakeItem(UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem, Item* out)
{
    // Drops the bits that describe the operation rather than the item. MF_CHANGE has the same
    // value as MF_HILITE, and MF_REMOVE the same as MF_DEFAULT, so a new item starts neither
    // highlighted nor default; HiliteMenuItem sets the highlight later.
    out->flags = uFlags & ~(MF_BYPOSITION | MF_APPEND | MF_DELETE | MF_CHANGE | MF_REMOVE);
    out->id = uIDNewItem;
    if (uFlags & MF_SEPARATOR)
    {
        out->id = 0;
        return true;
    }
    if (uFlags & MF_POPUP)
    {
        // The submenu must exist when the item is made. It can still be destroyed afterwards,
        // which is why readers of the id go through FindMenu.
        if (!FindMenu(reinterpret_cast<HMENU>(uIDNewItem)))
            return false;
    }
    // Bitmap and owner-drawn items carry data, not text.
    if (!(uFlags & (MF_BITMAP | MF_OWNERDRAW)) && lpNewItem)
        out->text = lpNewItem;
    return true;
}

// Appends the items in display order, with a submenu's items directly after its own entry: a popup
// holding Open, followed by Exit, gives popup, Open, Exit.
void Record(HMENU h, std::vector<platform::MenuItemRecord>& out)
{
    Menu* menu = FindMenu(h);
    if (!menu)
        return;
    for (const Item& it : menu->items)
    {
        platform::MenuItemRecord r;
        r.separator = (it.flags & MF_SEPARATOR) != 0;
        r.popup = (it.flags & MF_POPUP) != 0;
        // A popup's id is a handle, so it is reported as 0 and cannot be taken for a command.
        r.id = (r.separator || r.popup) ? 0 : static_cast<UINT>(it.id);
        r.text = it.text;
        r.state = it.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
        out.push_back(r);
        if (r.popup)
            Record(reinterpret_cast<HMENU>(it.id), out);
    }
}

void Destroy(HMENU h)
{
    Menu* menu = FindMenu(h);
    if (!menu)
        return;
    // Erasing the menu frees its item vector, so the items are copied first. The menu is erased
    // before the recursion, so a submenu reached a second time is no longer found and the
    // recursion ends there.
    std::vector<Item> items = menu->items;
    M().menus.erase(h);
    for (const Item& it : items)
        if (it.flags & MF_POPUP)
            Destroy(reinterpret_cast<HMENU>(it.id));
}
// The window of a tracked popup menu. Its layout, top to bottom inside a raised edge of 3
// pixels: items of the menu-bar height (SM_CYMENU), separators of 9 pixels with an etched line
// in the middle; a column of 20 pixels for the check mark, the text, the accelerator text (after
// a tab) right-aligned, and a column of 16 pixels for a submenu's arrow. The highlighted item is
// the one marked MF_HILITE, otherwise the first one that can be chosen, as a menu opened from
// the keyboard shows it; it is drawn in the highlight colours.
const char kMenuClass[] = "#32768";
// Byte offsets of the two pointer-sized slots in the window's extra memory: the menu handle, then
// the font. kMenuExtra must cover both, which is 16 bytes in a 64-bit build.
const int kMenuHandle = 0;
const int kMenuFont = sizeof(LONG_PTR);
const int kMenuExtra = 2 * sizeof(LONG_PTR);
const int kEdge = 3;
const int kCheckColumn = 20;
const int kArrowColumn = 16;
const int kSeparatorHeight = 9;

// Used for both measuring and painting, so the rows add up to the height the window was given.
int ItemHeight(const Item& item)
{
    return (item.flags & MF_SEPARATOR) ? kSeparatorHeight : GetSystemMetrics(SM_CYMENU);
}

bool Choosable(const Item& item)
{
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The index of the highlighted item, or the item count when none is.
size_t Highlighted(const Menu& menu)
{
    // An explicit mark wins even on a greyed item or one further down, hence a full pass for
    // MF_HILITE before the search for the first choosable item.
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (menu.items[i].flags & MF_HILITE)
            return i;
    for (size_t i = 0; i < menu.items.size(); ++i)
        if (Choosable(menu.items[i]))
            return i;
    return menu.items.size();
}

// An item's text before and after its tab (the accelerator's text).
std::pair<std::string, std::string> SplitAtTab(const std::string& text)
{
    size_t tab = text.find('\t');
    if (tab == std::string::npos)
        return {text, std::string()};
    // Only the first tab splits; later ones stay in the accelerator text.
    return {text.substr(0, tab), text.substr(tab + 1)};
}

// The DC must already have the menu font selected. The widest label and the widest accelerator may
// come from different items, as each has its own column: a label of 60 and an accelerator of 40
// give 6 + 20 + 60 + (40 + 16) + 16 = 158 pixels.
SIZE MenuSize(HDC dc, const Menu& menu)
{
    int textWidth = 0;
    int accelWidth = 0;
    int height = 0;
    for (const Item& item : menu.items)
    {
        height += ItemHeight(item);
        if (item.flags & MF_SEPARATOR)
            continue;
        auto [label, accel] = SplitAtTab(item.text);
        RECT r{0, 0, 0, 0};
        // DT_CALCRECT measures without drawing. The label is measured with '&' as a prefix and the
        // accelerator with '&' as plain text, matching the flags PaintMenu draws with.
        DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_SINGLELINE | DT_CALCRECT);
        textWidth = std::max<int>(textWidth, r.right - r.left);
        if (!accel.empty())
        {
            RECT a{0, 0, 0, 0};
            DrawTextA(dc, accel.c_str(), static_cast<int>(accel.size()), &a,
                      DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
            accelWidth = std::max<int>(accelWidth, a.right - a.left + 16);
        }
    }
    // With no items the list still counts as 4 pixels high, which gives a window of 42 by 10.
    return SIZE{2 * kEdge + kCheckColumn + textWidth + accelWidth + kArrowColumn,
                2 * kEdge + std::max(height, 4)};
}

void PaintMenu(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(hwnd, kMenuFont));
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    // The window stores the handle, not a pointer, so if the menu has been destroyed only the
    // background and the edge are drawn.
    Menu* menu = FindMenu(reinterpret_cast<HMENU>(GetWindowLongPtrA(hwnd, kMenuHandle)));
    if (menu)
    {
        size_t highlighted = Highlighted(*menu);
        SetBkMode(dc, TRANSPARENT);
        int y = kEdge;
        for (size_t i = 0; i < menu->items.size(); ++i)
        {
            const Item& item = menu->items[i];
            RECT row{kEdge, y, client.right - kEdge, y + ItemHeight(item)};
            y = row.bottom;
            if (item.flags & MF_SEPARATOR)
            {
                // A separator at the top of the menu covers rows 3 to 12, so mid is 7: the shadow
                // line fills row 6 and the highlight line row 7.
                int mid = (row.top + row.bottom) / 2;
                platform::user::FillSys(dc, RECT{row.left + 1, mid - 1, row.right - 1, mid},
                                        COLOR_3DSHADOW);
                platform::user::FillSys(dc, RECT{row.left + 1, mid, row.right - 1, mid + 1},
                                        COLOR_3DHIGHLIGHT);
                continue;
            }
            bool grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
            bool lit = i == highlighted;
            if (lit)
                FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            // Grey is tested before lit, so a disabled item that is marked keeps grey text on the
            // highlight background.
            SetTextColor(dc, GetSysColor(grey  ? COLOR_GRAYTEXT
                                         : lit ? COLOR_HIGHLIGHTTEXT
                                               : COLOR_MENUTEXT));
            if (item.flags & MF_CHECKED)
            {
                RECT mark{row.left, row.top, row.left + kCheckColumn, row.bottom};
                DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK);
            }
            auto [label, accel] = SplitAtTab(item.text);
            // The label and the accelerator share this rectangle, one aligned left and the other
            // right; the 16 pixels added in MenuSize keep them apart.
            RECT text{row.left + kCheckColumn, row.top, row.right - kArrowColumn, row.bottom};
            DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &text,
                      DT_SINGLELINE | DT_VCENTER | DT_LEFT);
            if (!accel.empty())
                DrawTextA(dc, accel.c_str(), static_cast<int>(accel.size()), &text,
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
            if (item.flags & MF_POPUP)
            {
                RECT arrow{row.right - kArrowColumn, row.top, row.right, row.bottom};
                // Takes the text colour set for this row, so the arrow is greyed or lit together
                // with its label.
                platform::user::FillTriangle(dc, arrow, DFCS_SCROLLRIGHT, GetTextColor(dc));
            }
        }
    }
    // The font is only borrowed from the window's slot, so the DC gets its old one back before
    // EndPaint.
    if (oldFont)
        SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// No mouse or keyboard input is handled here, because the choice comes from the desktop and not
// from this window.
LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg)
    {
    case WM_PAINT:
        PaintMenu(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the painting fills every pixel
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// The menu's window for the time the desktop answers.
class MenuWindow : public platform::user::QuestionWindow
{
public:
    MenuWindow(HMENU hMenu, UINT flags, int x, int y, HWND owner)
        : QuestionWindow(&NONCLIENTMETRICSA::lfMenuFont)
    {
        Menu* menu = FindMenu(hMenu);
        if (!menu)
            return;
        // The class is registered on first use, and again if it has left the class table since.
        if (!platform::user::Ws().classes.count(kMenuClass))
        {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof(wc);
            wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
            wc.lpfnWndProc = MenuWindowProc;
            wc.cbWndExtra = kMenuExtra;
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            wc.lpszClassName = kMenuClass;
            platform::user::RegisterClassImpl(wc, true);
        }
        HDC screen = GetDC(nullptr);
        // Measures with the font that PaintMenu later selects; with another one the texts would
        // not fit their columns.
        HGDIOBJ old = SelectObject(screen, Font());
        SIZE size = MenuSize(screen, *menu);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        // The point is a corner, the middle of an edge or the centre by the TPM_ flags; the
        // menu is kept on the screen.
        if (flags & TPM_RIGHTALIGN)
            x -= size.cx;
        else if (flags & TPM_CENTERALIGN)
            x -= size.cx / 2;
        if (flags & TPM_BOTTOMALIGN)
            y -= size.cy;
        else if (flags & TPM_VCENTERALIGN)
            y -= size.cy / 2;
        // The upper limit is applied first and zero last, so a menu larger than the screen starts
        // at 0 and runs off the far side. On a screen 1024 wide, a menu of 158 asked for at 1000
        // moves to 866.
        x = std::max(0, std::min<int>(x, GetSystemMetrics(SM_CXSCREEN) - size.cx));
        y = std::max(0, std::min<int>(y, GetSystemMetrics(SM_CYSCREEN) - size.cy));
        Adopt(CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClass, "", WS_POPUP, x, y,
                              size.cx, size.cy, owner, nullptr, nullptr, nullptr));
        if (!Handle())
            return;
        // Both slots are filled before Show, so the first painting finds the menu and its font.
        SetWindowLongPtrA(Handle(), kMenuHandle, reinterpret_cast<LONG_PTR>(hMenu));
        SetWindowLongPtrA(Handle(), kMenuFont, reinterpret_cast<LONG_PTR>(Font()));
        Show();
    }
};
} // namespace

extern "C"
{
    WINAPI_EXPORT HMENU WINAPI CreatePopupMenu(void)
    {
        return NewMenu(true);
    }

    WINAPI_EXPORT HMENU WINAPI CreateMenu(void)
    {
        return NewMenu(false);
    }

    WINAPI_EXPORT BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags,
                                          UINT_PTR uIDNewItem, LPCSTR lpNewItem)
    {
        Menu* menu = FindMenu(hMenu);
        if (!menu)
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        Item item;
        // The item is checked before the menu is touched, so a failed call changes nothing.
        if (!MakeItem(uFlags, uIDNewItem, lpNewItem, &item))
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Position -1 appends, whatever the flags say.
        if (uPosition == static_cast<UINT>(-1))
        {
            menu->items.push_back(item);
            return TRUE;
        }
        HMENU owner = hMenu;
        size_t index = menu->items.size();
        // A position past the end is cut to the item count and so appends. By command, the new
        // item goes in front of the one found, which may lie in a submenu; owner then names that
        // submenu.
        if (uFlags & MF_BYPOSITION)
            index = std::min<size_t>(uPosition, menu->items.size());
        else if (!FindItem(hMenu, uPosition, MF_BYCOMMAND, &owner, &index))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        Menu* target = FindMenu(owner);
        target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), item);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem,
                                          LPCSTR lpNewItem)
    {
        // MF_BYPOSITION only steers the insertion; MakeItem strips it from the stored flags.
        return InsertMenuA(hMenu, static_cast<UINT>(-1), uFlags | MF_BYPOSITION, uIDNewItem,
                           lpNewItem);
    }

    WINAPI_EXPORT BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
    {
        HMENU owner = nullptr;
        size_t index = 0;
        if (!FindItem(hMenu, uPosition, uFlags, &owner, &index))
        {
            // FindItem fails in the same way for an unknown menu and a missing item, so the menu
            // is looked up again to choose the error.
            SetLastError(FindMenu(hMenu) ? ERROR_INVALID_PARAMETER : ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        Menu* menu = FindMenu(owner);
        // Only the item goes. A submenu it opened stays in the table and can be used again through
        // its handle; DeleteMenu is the call that destroys it too.
        menu->items.erase(menu->items.begin() + static_cast<std::ptrdiff_t>(index));
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags)
    {
        Item* item = FindItem(hMenu, uPosition, uFlags);
        // The submenu's handle must be read now, since RemoveMenu invalidates the item pointer.
        HMENU sub =
            (item && (item->flags & MF_POPUP)) ? reinterpret_cast<HMENU>(item->id) : nullptr;
        if (!RemoveMenu(hMenu, uPosition, uFlags))
            return FALSE;
        if (sub)
            Destroy(sub);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable)
    {
        // uEnable carries both the way to look the item up and its new state. A missing item gives
        // -1, because 0 is a valid answer: the item was enabled.
        Item* item = FindItem(hMenu, uIDEnableItem, uEnable);
        if (!item)
            return -1;
        UINT previous = item->flags & (MF_GRAYED | MF_DISABLED);
        // Both bits are replaced together: MF_ENABLED is 0, so enabling a greyed item clears the
        // bit and returns MF_GRAYED as the previous state.
        item->flags =
            (item->flags & ~(MF_GRAYED | MF_DISABLED)) | (uEnable & (MF_GRAYED | MF_DISABLED));
        return static_cast<BOOL>(previous);
    }

    WINAPI_EXPORT DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck)
    {
        Item* item = FindItem(hMenu, uIDCheckItem, uCheck);
        if (!item)
            return static_cast<DWORD>(-1);
        DWORD previous = item->flags & MF_CHECKED;
        // MF_UNCHECKED is 0, so leaving out MF_CHECKED removes the mark.
        item->flags = (item->flags & ~MF_CHECKED) | (uCheck & MF_CHECKED);
        return previous;
    }

    WINAPI_EXPORT int WINAPI GetMenuItemCount(HMENU hMenu)
    {
        Menu* menu = FindMenu(hMenu);
        if (!menu)
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return -1;
        }
        return static_cast<int>(menu->items.size());
    }

    WINAPI_EXPORT UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos)
    {
        Item* item = nPos < 0 ? nullptr : FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
        // A popup has no command id and gives -1, like a missing item; a separator gives 0.
        if (!item || (item->flags & MF_POPUP))
            return static_cast<UINT>(-1);
        return static_cast<UINT>(item->id);
    }

    WINAPI_EXPORT HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos)
    {
        Item* item = nPos < 0 ? nullptr : FindItem(hMenu, static_cast<UINT>(nPos), MF_BYPOSITION);
        if (!item || !(item->flags & MF_POPUP))
            return nullptr;
        return reinterpret_cast<HMENU>(item->id);
    }

    WINAPI_EXPORT int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax,
                                            UINT flags)
    {
        Item* item = FindItem(hMenu, uIDItem, flags);
        if (!item)
            return 0;
        // With no buffer the result is the full length without the terminator, so a caller can ask
        // for the size first.
        int len = static_cast<int>(item->text.size());
        if (!lpString || cchMax <= 0)
            return len;
        // One byte of cchMax is set aside for the terminator. The return value is the number of
        // bytes copied, which can be less than the full length.
        int n =
            static_cast<int>(platform::user::FitBytes(item->text, static_cast<size_t>(cchMax - 1)));
        memcpy(lpString, item->text.data(), static_cast<size_t>(n));
        lpString[n] = '\0';
        return n;
    }

    WINAPI_EXPORT UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags)
    {
        Item* item = FindItem(hMenu, uId, uFlags);
        if (!item)
            return static_cast<UINT>(-1);
        UINT state = item->flags & (kStateBits | MF_SEPARATOR | MF_POPUP | MF_BITMAP |
                                    MF_OWNERDRAW | MF_MENUBREAK | MF_MENUBARBREAK);
        if (item->flags & MF_POPUP)
        {
            // A submenu reports its item count in the high byte.
            Menu* sub = FindMenu(reinterpret_cast<HMENU>(item->id));
            UINT count = sub ? static_cast<UINT>(sub->items.size()) : 0;
            // The count needs the bits above the low byte, so flags stored there are dropped for a
            // submenu. With three items and only MF_POPUP (0x10) set, the result is 0x310. A
            // submenu destroyed since counts as 0 items.
            state = (state & 0xFF) | (count << 8);
        }
        return state;
    }

    WINAPI_EXPORT BOOL WINAPI DestroyMenu(HMENU hMenu)
    {
        if (!FindMenu(hMenu))
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Submenus go with it. An item in another menu that refers to this handle stays in place,
        // and looking the handle up then gives null.
        Destroy(hMenu);
        return TRUE;
    }

    // Marks an item highlighted (MF_HILITE) or not (MF_UNHILITE), by command or by position.
    WINAPI_EXPORT BOOL WINAPI HiliteMenuItem(HWND, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite)
    {
        Item* item = FindItem(hMenu, uIDHiliteItem, uHilite);
        if (!item)
            return FALSE;
        // Other items keep their marks, and Highlighted takes the first one, so moving the
        // highlight means clearing the old item as well.
        item->flags = (item->flags & ~MF_HILITE) | (uHilite & MF_HILITE);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI IsMenu(HMENU hMenu)
    {
        return FindMenu(hMenu) ? TRUE : FALSE;
    }

    // The owner gets WM_ENTERMENULOOP, WM_INITMENUPOPUP and WM_EXITMENULOOP around the desktop's
    // answer. With TPM_RETURNCMD the chosen id is returned (0 when dismissed) and no WM_COMMAND
    // is generated; otherwise a chosen command is posted to the owner as WM_COMMAND, as the
    // menu loop does, and the result is TRUE.
    WINAPI_EXPORT BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd,
                                             const RECT*)
    {
        if (!FindMenu(hMenu))
        {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        if (!platform::user::Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        bool notify = !(uFlags & TPM_NONOTIFY);
        if (notify)
        {
            SendMessageA(hWnd, WM_ENTERMENULOOP, TRUE, 0);
            SendMessageA(hWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(hMenu),
                         MAKELPARAM(0, FALSE));
        }
        // The owner's handlers ran during the messages above and may have destroyed the menu, so
        // it is looked up again.
        if (!FindMenu(hMenu))
            return FALSE;
        platform::MenuRequest request;
        request.owner = hWnd;
        request.flags = uFlags;
        request.x = x;
        request.y = y;
        // Taken after WM_INITMENUPOPUP, so items the owner adds, checks or greys in that handler
        // are part of the request.
        Record(hMenu, request.items);
        UINT chosen = 0;
        {
            // The window object lives only in this block, around the desktop's answer, and its
            // lifetime ends before the owner hears that the menu loop is over.
            MenuWindow window(hMenu, uFlags, x, y, hWnd);
            request.window = window.Handle();
            chosen = platform::CurrentDesktop().TrackPopupMenu(request);
        }
        // The owner may have been destroyed while the desktop was answering, so it is looked up
        // before each later message.
        if (notify && platform::user::Find(hWnd))
            SendMessageA(hWnd, WM_EXITMENULOOP, TRUE, 0);
        if (uFlags & TPM_RETURNCMD)
            return static_cast<BOOL>(chosen);
        // Posted rather than sent, so the owner handles the command from its message queue, after
        // this call has returned. A choice of 0 means dismissed and posts nothing.
        if (chosen && platform::user::Find(hWnd))
            PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return TRUE;
    }
}
