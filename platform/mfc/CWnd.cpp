// CWnd: attaching window objects (during creation and by subclassing), the permanent and
// temporary handle maps, the window procedure with message maps, reflection and Default(), and
// the pre-translation walk of the message pump.
#include "platform/mfc/CWnd.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CFont.h"
#include "platform/mfc/CWinApp.h"
#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"

#include "platform/win/TestSupport.h"

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

// Ties CWnd objects to window handles and carries messages from the system to them. A window gets
// its object through the creation hook or SubclassWindow, which enter it in the permanent map and
// make AfxWndProc the window procedure; other handles get short-lived objects from the temporary
// map. AfxWndProc looks up the object, records the message in t_lastSent and calls WindowProc,
// which tries the message map and then the previous procedure. Default() resends the recorded
// message, which is how the stock handlers work. WM_NCDESTROY ends the tie, and PostNcDestroy may
// then delete the object.
struct CWndInternals
{
    // The mark makes the destructor leave the window alone, since such an object merely refers to
    // it.
    static void MarkTemporary(CWnd* w) { w->m_bTemporary = true; }
    static void PreSubclass(CWnd* w) { w->PreSubclassWindow(); }
};

namespace
{
// The map is built on first use, so it exists even when another static object needs it during
// start-up. It does not own the objects it points to.
std::map<HWND, CWnd*>& Permanent()
{
    static std::map<HWND, CWnd*> map;
    return map;
}

// This map owns its objects: erasing an entry deletes the CWnd.
std::map<HWND, std::unique_ptr<CWnd>>& Temporary()
{
    static std::map<HWND, std::unique_ptr<CWnd>> map;
    return map;
}

// The window object a CreateEx in progress attaches to the next window created.
thread_local CWnd* t_pWndInit = nullptr;
// The message being handled, for Default().
thread_local MSG t_lastSent{};

// Drops the objects of windows that are gone or have since received a permanent object. FromHandle
// runs this, so a temporary pointer kept across a later FromHandle call may dangle.
void PurgeTemporaries()
{
    auto& temp = Temporary();
    for (auto it = temp.begin(); it != temp.end();)
    {
        if (!::IsWindow(it->first) || Permanent().count(it->first))
        {
            it->second->m_hWnd = nullptr;
            it = temp.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

void ResetWindowObjects()
{
    // Objects of a test that is over are not touched: the maps only forget them.
    Permanent().clear();
    for (auto& [h, w] : Temporary())
        w->m_hWnd = nullptr;
    Temporary().clear();
    t_pWndInit = nullptr;
}

void AttachDuringCreate(HWND hwnd)
{
    CWnd* w = t_pWndInit;
    if (!w)
        return;
    // Cleared before anything else happens, so that a window created from within this one's
    // creation is not attached to the same object.
    t_pWndInit = nullptr;
    w->m_hWnd = hwnd;
    // The map entry must exist before the procedure is replaced, because AfxWndProc finds the
    // object through it.
    Permanent()[hwnd] = w;
    auto old = reinterpret_cast<WNDPROC>(::GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    // If the class already uses AfxWndProc, m_pfnSuper stays null. Storing it as the previous
    // procedure would make DefWindowProc call back into AfxWndProc without end.
    if (old != &CWnd::AfxWndProc)
    {
        w->m_pfnSuper = old;
        ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::AfxWndProc));
    }
    CWndInternals::PreSubclass(w);
}

bool PumpHook(MSG* msg)
{
    return AfxPreTranslateMessage(msg) != FALSE;
}

// The constructor of the static g_installer registers the three hooks during static
// initialisation, so no explicit set-up call is needed.
struct Installer
{
    Installer()
    {
        platform::SetWindowCreateHook(&AttachDuringCreate);
        platform::SetPreTranslateHook(&PumpHook);
        platform::test::AddResetHook(&ResetWindowObjects);
    }
} g_installer;
} // namespace

// These four stand for the special insert-after values of SetWindowPos and not for real windows.
// Their constructor marks them temporary, so their destruction touches neither a window nor the
// maps.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::CWnd() = default;

CWnd::CWnd(HWND special) : m_hWnd(special), m_bTemporary(true) {}

// By now the derived parts are gone, so messages sent by DestroyWindow reach CWnd's own virtual
// methods. PostNcDestroy is then the empty one here, and an override that deletes the object
// cannot run a second time.
CWnd::~CWnd()
{
    if (m_bTemporary || !m_hWnd)
        return;
    // A window object deleted while its window lives takes the window with it.
    if (FromHandlePermanent(m_hWnd) == this && ::IsWindow(m_hWnd))
        DestroyWindow();
    // Still set when no WM_NCDESTROY came through AfxWndProc, for example for a window that was
    // attached but not subclassed. The map must not keep a pointer to this object.
    if (m_hWnd)
    {
        auto it = Permanent().find(m_hWnd);
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
        m_hWnd = nullptr;
    }
}

// ---- Handles and objects ------------------------------------------------------------------

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = Permanent().find(hWnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// A permanent object takes precedence over a temporary one. A temporary result belongs to the map
// and is meant for immediate use, not for storing.
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* w = FromHandlePermanent(hWnd))
        return w;
    // Purging before the lookup keeps an object whose window has been destroyed from being
    // returned.
    PurgeTemporaries();
    auto& temp = Temporary();
    auto it = temp.find(hWnd);
    if (it != temp.end())
        return it->second.get();
    auto w = std::make_unique<CWnd>();
    CWndInternals::MarkTemporary(w.get());
    w->m_hWnd = hWnd;
    CWnd* raw = w.get();
    temp[hWnd] = std::move(w);
    return raw;
}

// Refuses a null handle, an object that already has a window and a window that already has a
// permanent object, which keeps the relation one to one. The window procedure is not changed, so
// attaching alone brings no messages to the object.
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd || FromHandlePermanent(hWndNew))
        return FALSE;
    m_hWnd = hWndNew;
    Permanent()[hWndNew] = this;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (h)
    {
        // The entry is erased only when it names this object; a temporary object must not remove
        // the permanent one of the same window.
        auto it = Permanent().find(h);
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // Attaching comes first because AfxWndProc looks the object up as soon as it is the window
    // procedure.
    if (!::IsWindow(hWnd) || !Attach(hWnd))
        return FALSE;
    PreSubclassWindow();
    auto old = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
    // The old procedure becomes the target of DefWindowProc. AfxWndProc itself is not stored,
    // since that would call itself again.
    if (old != &AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND item = pParent ? ::GetDlgItem(pParent->m_hWnd, static_cast<int>(nID)) : nullptr;
    return item ? SubclassWindow(item) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    // The old procedure goes back in while the handle is still known. Without a stored one the
    // procedure is left as it is, and AfxWndProc passes messages of a window without an object to
    // ::DefWindowProcA.
    if (m_pfnSuper)
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// ---- Creation and destruction -------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Win32 takes a system colour plus one as a background brush, so that colour number 0 is not
    // mistaken for no brush.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, IDC_ARROW),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCT cs{};
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = static_cast<LONG>(dwStyle);
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.lpCreateParams = lpParam;
    if (!PreCreateWindow(cs))
    {
        // A refused creation has no WM_NCDESTROY, so this call gives a self-deleting object its
        // chance to clean up. The object may be gone afterwards and is not touched again.
        PostNcDestroy();
        return FALSE;
    }
    // The pending object of an outer creation is put aside and restored below, so that nested
    // creations each attach their own object.
    CWnd* previous = t_pWndInit;
    t_pWndInit = this;
    HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                  static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                  cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    // PostNcDestroy may have deleted this object during a failed creation. The pointer is
    // therefore just compared, and the result comes from the local handle.
    t_pWndInit = previous == this ? nullptr : previous;
    // A failed creation has already detached the object (WM_NCDESTROY) if it was attached.
    return hwnd ? TRUE : FALSE;
}

// Turns the corners into position and size: {10, 20, 110, 70} becomes a 100 by 50 window at (10,
// 20). For a child window the menu argument carries the control ID.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), lpParam);
}

// Adds WS_CHILD whatever style is passed, and hands pContext on as the creation parameter.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)), pContext);
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND h = m_hWnd;
    // Read before the window is destroyed, because PostNcDestroy may delete this object during the
    // call. When it is true, the test below ends before it reads m_hWnd.
    bool permanent = FromHandlePermanent(h) == this;
    BOOL ok = ::DestroyWindow(h);
    // A window that was only attached (not subclassed) sends its WM_NCDESTROY elsewhere.
    if (!permanent && m_hWnd == h)
        Detach();
    return ok;
}

// Runs with m_hWnd already set. In SubclassWindow the old procedure is still in place at that
// point; during creation AfxWndProc has already replaced it.
void CWnd::PreSubclassWindow() {}

// The last call an object gets after its window is gone, or after PreCreateWindow refused the
// creation. An override may delete the object here.
void CWnd::PostNcDestroy() {}

// ---- Messages -----------------------------------------------------------------------------

LRESULT CALLBACK CWnd::AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = FromHandlePermanent(hWnd);
    if (!w)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // Handling one message often sends another. If WM_SIZE arrives during WM_CREATE, restoring the
    // saved value lets Default() in the WM_CREATE handler still pass on WM_CREATE.
    MSG saved = t_lastSent;
    t_lastSent = MSG{hWnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT r = w->WindowProc(message, wParam, lParam);
    t_lastSent = saved;
    // The handler may have detached or deleted the object, so the map is asked again and w is
    // compared before it is used.
    if (message == WM_NCDESTROY && FromHandlePermanent(hWnd) == w)
    {
        // The window is gone: the object lets go of it, then may delete itself.
        w->Detach();
        w->m_pfnSuper = nullptr;
        // Must stay the last use of w, which may be deleted here; the result is already in a
        // local.
        w->PostNcDestroy();
    }
    return r;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT r = 0;
    if (message == WM_COMMAND)
    {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        // Command handlers supply no result of their own, so a handled WM_COMMAND reports 1.
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY)
    {
        auto* nm = reinterpret_cast<NMHDR*>(lParam);
        // OnNotify reads the header without testing it, so a missing header or sender is turned
        // away here as unhandled.
        if (!nm || !nm->hwndFrom || !OnNotify(wParam, lParam, &r))
            return FALSE;
        if (pResult)
            *pResult = r;
        return TRUE;
    }
    if (!AfxDispatchMessageMap(this, GetMessageMap(), message, 0, 0, wParam, lParam, &r))
        return FALSE;
    if (pResult)
        *pResult = r;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word is the ID and the high word the notification code: 0x00010065 means ID 101 with
    // code 1. Menu commands and accelerators come without a control handle and skip the reflection
    // step.
    UINT nID = LOWORD(wParam);
    int nCode = HIWORD(wParam);
    auto hWndCtrl = reinterpret_cast<HWND>(lParam);
    if (hWndCtrl)
    {
        // The control may handle its own notification first (ON_CONTROL_REFLECT).
        CWnd* child = FromHandlePermanent(hWndCtrl);
        LRESULT r = 0;
        if (child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
            return TRUE;
    }
    return OnCmdMsg(nID, nCode, wParam, lParam, nullptr);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    // The sending control is asked first through its reflected entries; this window's own map is
    // searched if the control declines.
    CWnd* child = FromHandlePermanent(nm->hwndFrom);
    if (child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, pResult))
        return TRUE;
    return AfxDispatchMessageMap(this, GetMessageMap(), WM_NOTIFY, nm->code,
                                 static_cast<UINT>(nm->idFrom), wParam, lParam, pResult)
               ? TRUE
               : FALSE;
}

// Dispatches a parent's notification in the control's own map. Adding WM_REFLECT_BASE keeps these
// entries apart from those for WM_COMMAND and WM_NOTIFY that the control receives as a parent.
// FALSE leaves *pResult alone and lets the parent handle the notification.
BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    UINT code = 0;
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message == WM_NOTIFY)
        code = reinterpret_cast<NMHDR*>(lParam)->code;
    else
        return FALSE;
    LRESULT r = 0;
    if (!AfxDispatchMessageMap(this, GetMessageMap(), WM_REFLECT_BASE + message, code, 0, wParam,
                               lParam, &r))
        return FALSE;
    if (pResult)
        *pResult = r;
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed control keeps its built-in behaviour through its previous procedure.
    // CallWindowProcA is needed because the stored value may be a handle and not a plain function
    // address.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    // Outside a message of this window there is nothing to pass on.
    if (!m_hWnd || t_lastSent.hwnd != m_hWnd)
        return 0;
    // The recorded arguments are sent, so changes a handler makes to its own parameters have no
    // effect on the default handling.
    return DefWindowProc(t_lastSent.message, t_lastSent.wParam, t_lastSent.lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

// Starts at the message's target and asks each permanent object on the way up until one consumes
// the message. hWndStop is itself still asked; null lets the walk run to the end. For a popup
// ::GetParent gives the owner, so the walk can go on into the owner window.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    if (!pMsg)
        return FALSE;
    for (HWND h = pMsg->hwnd; h; h = ::GetParent(h))
    {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hWndStop)
            break;
    }
    return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg)
{
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage()
{
    MSG msg;
    BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
    // WM_QUIT is posted again with the same exit code so that an outer message loop ends as well.
    if (got == 0)
    {
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return FALSE;
    }
    if (got < 0)
        return FALSE;
    if (!AfxPreTranslateMessage(&msg))
    {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // Keeps the names alive for the callers: elements of a std::set do not move, so a returned
    // pointer stays valid as more classes are added.
    static std::set<std::string> names;
    char buf[128];
    // The name is built from the arguments, so equal arguments share one class. Style CS_DBLCLKS,
    // background 6 and no icon give "Afx:8:<cursor>:6:0", with the cursor handle in hex.
    snprintf(buf, sizeof(buf), "Afx:%x:%lx:%lx:%lx", nClassStyle,
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hCursor)),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hbrBackground)),
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hIcon)));
    WNDCLASSA wc{};
    if (!::GetClassInfoA(nullptr, buf, &wc))
    {
        wc = WNDCLASSA{};
        wc.style = nClassStyle;
        // Windows of this class start with the system's procedure; AttachDuringCreate replaces it
        // with AfxWndProc when an object is waiting.
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hCursor = hCursor;
        wc.hbrBackground = hbrBackground;
        wc.hIcon = hIcon;
        wc.lpszClassName = buf;
        if (!::RegisterClassA(&wc))
            return nullptr;
    }
    return names.insert(buf).first->c_str();
}

HWND CWnd::GetSafeHwnd() const
{
    // The class library allows this on a null object; the optimiser must not assume otherwise.
    const CWnd* self = this;
    // The empty statement claims to change self, so the compiler can no longer conclude from the
    // member call that it is non-null and drop the test below.
    asm("" : "+r"(self));
    return self ? self->m_hWnd : nullptr;
}

// ---- Geometry and state -------------------------------------------------------------------

void CWnd::GetClientRect(LPRECT lpRect) const
{
    ::GetClientRect(m_hWnd, lpRect);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    ::GetWindowRect(m_hWnd, lpRect);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
               lpRect->bottom - lpRect->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // Null equals HWND_TOP, so without SWP_NOZORDER a null pWndInsertAfter raises the window to
    // the top of its group.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy,
                          nFlags);
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    ::ClientToScreen(m_hWnd, lpPoint);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    // The screen position of the client origin is the offset for the whole rectangle, whose size
    // stays the same. With the origin at (200, 100), {10, 10, 60, 40} becomes {210, 110, 260,
    // 140}.
    POINT o{0, 0};
    ::ClientToScreen(m_hWnd, &o);
    ::OffsetRect(lpRect, o.x, o.y);
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    ::ScreenToClient(m_hWnd, lpPoint);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    // Uses the same origin as the opposite conversion, subtracted, so that the two undo each
    // other.
    POINT o{0, 0};
    ::ClientToScreen(m_hWnd, &o);
    ::OffsetRect(lpRect, -o.x, -o.y);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    // Centred on the owner (or parent) when it is visible, otherwise on the work area.
    RECT area;
    HWND around = pAlternateOwner ? pAlternateOwner->m_hWnd : nullptr;
    DWORD style = GetStyle();
    // A child is centred on its parent, any other window on its owner. A hidden or minimised one
    // is passed over, since its rectangle is no useful place to centre on.
    if (!around)
        around = (style & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    if (around && ::IsWindowVisible(around) && !::IsIconic(around))
        ::GetWindowRect(around, &area);
    else
        ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    int w = me.right - me.left;
    int h = me.bottom - me.top;
    // A 200 by 100 window in an area of 800 by 600 at (0, 0) goes to (300, 250). A window larger
    // than the area sticks out on both sides.
    POINT pos{area.left + (area.right - area.left - w) / 2,
              area.top + (area.bottom - area.top - h) / 2};
    // SetWindowPos takes a child's position in client coordinates of the parent, while the
    // computation above is in screen coordinates.
    if (style & WS_CHILD)
        ::ScreenToClient(::GetParent(m_hWnd), &pos);
    ::SetWindowPos(m_hWnd, nullptr, pos.x, pos.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int nCmdShow)
{
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    // The result tells whether the window was disabled before, not whether the call succeeded.
    return ::EnableWindow(m_hWnd, bEnable);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE));
}

// Bits are removed before others are added, so one named in both ends up set: 0x5 with 0x4 removed
// and 0x2 added gives 0x3. FALSE means that the style was already as wanted. Non-zero nFlags, such
// as SWP_FRAMECHANGED, also trigger a SetWindowPos that neither moves, sizes nor reorders the
// window.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, static_cast<LONG>(next));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

// Works as ModifyStyle does, on the extended style bits.
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD style = GetExStyle();
    DWORD next = (style & ~dwRemove) | dwAdd;
    if (style == next)
        return FALSE;
    ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(next));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int nID)
{
    // Returns the previous ID.
    return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID));
}

// ---- Relations ----------------------------------------------------------------------------

CWnd* CWnd::GetParent() const
{
    return FromHandle(::GetParent(m_hWnd));
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
    // A null parent makes the window a child of the desktop. The result is the previous parent.
    return FromHandle(::SetParent(m_hWnd, pWndNewParent ? pWndNewParent->m_hWnd : nullptr));
}

CWnd* CWnd::GetOwner() const
{
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A window without an owner, such as a child control, reports its parent instead.
    return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const
{
    // GA_ROOT follows the parent chain and not the owners, so a dialog yields itself and not the
    // window that owns it.
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    return FromHandle(::GetDlgItem(m_hWnd, nID));
}

CWnd* CWnd::GetWindow(UINT nCmd) const
{
    return FromHandle(::GetWindow(m_hWnd, nCmd));
}

// ---- Text and font ------------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    ::SetWindowTextA(m_hWnd, lpszString);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = ::GetWindowTextLengthA(m_hWnd);
    // One byte more than the text for the NUL: "abc" needs four. The length is taken from the
    // second call, because the first may report more than is really copied.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    int got = ::GetWindowTextA(m_hWnd, buf.data(), n + 1);
    rString = CString(buf.data(), got);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLengthA(m_hWnd);
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT, 0, 0)));
}

// ---- Painting -----------------------------------------------------------------------------

void CWnd::Invalidate(BOOL bErase)
{
    ::InvalidateRect(m_hWnd, nullptr, bErase);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    ::InvalidateRect(m_hWnd, lpRect, bErase);
}

void CWnd::ValidateRect(LPCRECT lpRect)
{
    ::ValidateRect(m_hWnd, lpRect);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN hrgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, hrgnUpdate, flags);
}

CDC* CWnd::GetDC()
{
    // Each successful call needs a matching ReleaseDC.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    if (!pDC)
        return 0;
    // The handle is copied out first, and pDC is not read again once its temporary entry has been
    // deleted.
    HDC h = pDC->m_hDC;
    int r = ::ReleaseDC(m_hWnd, h);
    CDC::DeleteTempHandle(h);
    return r;
}

// ---- Focus, capture, activation -----------------------------------------------------------

CWnd* CWnd::SetFocus()
{
    // Returns the window that had the focus before, or null when there was none.
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetCapture()
{
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

CWnd* CWnd::GetForegroundWindow()
{
    return FromHandle(::GetForegroundWindow());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

// ---- Timers and message boxes -------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                        void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
    // With a null callback the timer arrives as WM_TIMER and so reaches OnTimer.
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent)
{
    return ::KillTimer(m_hWnd, nIDEvent);
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    // A missing caption becomes the application's name. Without an application object or a name it
    // stays null, and MessageBoxA chooses the title.
    if (!lpszCaption)
    {
        CWinApp* app = AfxGetApp();
        lpszCaption = app && app->m_pszAppName ? app->m_pszAppName : nullptr;
    }
    return ::MessageBoxA(m_hWnd, lpszText, lpszCaption, nType);
}

// ---- Default handlers ---------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // The parameters of these handlers are unnamed because Default() takes the message from
    // t_lastSent. The results are cast back to the type each message returns; for WM_CREATE, -1
    // stops the creation.
    return static_cast<int>(Default());
}

void CWnd::OnDestroy()
{
    Default();
}

void CWnd::OnNcDestroy()
{
    // The object still has its handle here; AfxWndProc detaches it after the handler returns.
    Default();
}

void CWnd::OnClose()
{
    // When this reaches ::DefWindowProcA the window is destroyed, so an override that leaves out
    // the call keeps it open.
    Default();
}

void CWnd::OnSize(UINT, int, int)
{
    Default();
}

void CWnd::OnMove(int, int)
{
    Default();
}

void CWnd::OnSetFocus(CWnd*)
{
    Default();
}

void CWnd::OnKillFocus(CWnd*)
{
    Default();
}

void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}

void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM)
{
    // Moving, sizing and closing from the system menu happen in the default handling, so an
    // override must pass on the commands it does not use.
    Default();
}

void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}

void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    // The default handling turns Alt combinations such as Alt+F4 into system commands; an override
    // that does not call it loses them.
    Default();
}

void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}

void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}

void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}

BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}

void CWnd::OnTimer(UINT_PTR)
{
    Default();
}

void CWnd::OnPaint()
{
    // The default handling validates the update region. An override must do so too, usually with
    // BeginPaint, or WM_PAINT keeps coming back.
    Default();
}

BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    // TRUE tells the system that the cursor has been set and ends further processing.
    return static_cast<BOOL>(Default());
}

void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}

void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}

int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}

UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}

LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}

void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    // The brush travels as the message result, hence the cast from LRESULT.
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT)
{
    Default();
}

// CWnd's own map is empty: a derived map names the messages it wants; the rest reach the
// window's previous procedure.
const AFX_MSGMAP* CWnd::GetThisMessageMap()
{
    // The all-zero entry marks the end of the table, and a derived class's table needs one too.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    // The first member links to the map of the base class, where the search goes on. Both tables
    // are static, so the returned pointer stays valid.
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const
{
    return GetThisMessageMap();
}
