// Input injected by the desktop (keys, text, clicks, moves, the wheel) through the input queue,
// and the pump that processes what is queued.
#include "platform/user/Desktop.h"
#include "platform/user/WindowSystem.h"

#include "platform/win/codepage.h"

namespace platform
{
// MouseTarget calls this when no window holds the capture, to turn a point into the innermost
// window under it.
HWND DeepestChildAt(HWND parent, POINT clientPoint);

namespace
{
// Null means no hook: PumpMessage then translates and dispatches each message itself.
PreTranslateHook g_preTranslate = nullptr;

// Keyboard input goes to the focus window, else to the active one. Each handle is looked up again
// because the state may still name a destroyed window. Null means there is nowhere to type, and
// callers report failure.
HWND KeyTarget()
{
    user::State& s = user::Ws();
    if (s.focus && user::Find(s.focus))
        return s.focus;
    if (s.active && user::Find(s.active))
        return s.active;
    return nullptr;
}

// Shared last step of the Inject functions: Pump processes the queue before returning, while
// another delivery leaves the messages queued for the caller's own loop.
void Finish(Delivery delivery)
{
    if (delivery == Delivery::Pump)
        PumpMessages();
}

// Bit 0x80 of a key's byte means held, the same bit PostKey and Button write.
bool AltHeld()
{
    return (user::Ws().asyncKeyState[VK_MENU] & 0x80) != 0;
}

// Posts one key transition. The lParam carries repeat count 1, the scan-code slot (for an
// explicit character), the previous-state and transition bits of a key-up.
bool PostKey(UINT vk, bool down, BYTE slot)
{
    // The target is settled before the key table is touched, so a key with no receiver leaves no
    // key marked as held.
    HWND target = KeyTarget();
    if (!target)
        return false;
    user::State& s = user::Ws();
    if (vk <= 0xFF)
        s.asyncKeyState[vk] = down ? 0x80 : 0;
    // Releasing Alt has just cleared its own entry, so AltHeld is already false here; the second
    // condition still makes that release a WM_SYSKEYUP.
    bool alt = AltHeld() || (vk == VK_MENU && !down);
    bool ctrl = (s.asyncKeyState[VK_CONTROL] & 0x80) != 0;
    UINT msg = down ? WM_KEYDOWN : WM_KEYUP;
    // Alt turns keys into system keys, as long as Ctrl is not held with it.
    if ((alt && !ctrl) || vk == VK_F10)
        msg = down ? WM_SYSKEYDOWN : WM_SYSKEYUP;
    // The slot sits in bits 16 to 23: slot 5 on a plain key-down gives 0x50001. Slot 0 means that
    // no explicit character was given.
    LPARAM lParam = 1 | (static_cast<LPARAM>(slot) << 16);
    // Bit 29 tells the receiver that Alt was down with this key. F10 without Alt is a system key
    // too, but does not get the bit.
    if (alt && !ctrl && vk != VK_MENU)
        lParam |= 1 << 29;
    // A plain key-up carries 0xC0000001: repeat count 1, previously down, now released. The cast
    // widens the 1 before the shift, which would otherwise reach the sign bit of an int.
    if (!down)
        lParam |= (1 << 30) | (static_cast<LPARAM>(1) << 31);
    return user::PostInput(target, msg, vk, lParam, false);
}

// Only MK_CONTROL and MK_SHIFT are passed in; whatever is not MK_CONTROL maps to Shift.
UINT ModifierOf(UINT flag)
{
    return flag == MK_CONTROL ? VK_CONTROL : VK_SHIFT;
}

// Holds the modifiers of `keyFlags` that are not held already; returns those it pressed.
UINT PressModifiers(UINT keyFlags)
{
    UINT pressed = 0;
    for (UINT flag : {MK_CONTROL, MK_SHIFT})
        if ((keyFlags & flag) && !(user::Ws().asyncKeyState[ModifierOf(flag)] & 0x80))
        {
            // Without a key target PostKey would return before marking the key, so the table is
            // set directly and the modifier still counts as held.
            if (KeyTarget())
                PostKey(ModifierOf(flag), true, 0);
            else
                user::Ws().asyncKeyState[ModifierOf(flag)] = 0x80;
            // Only keys pressed here are reported, so ReleaseModifiers does not let go of a key
            // the caller was already holding.
            pressed |= flag;
        }
    return pressed;
}

// Undoes PressModifiers, in the opposite order: Shift goes up before Ctrl.
void ReleaseModifiers(UINT pressed)
{
    for (UINT flag : {MK_SHIFT, MK_CONTROL})
        if (pressed & flag)
        {
            if (KeyTarget())
                PostKey(ModifierOf(flag), false, 0);
            else
                user::Ws().asyncKeyState[ModifierOf(flag)] = 0;
        }
}

// The three messages of one button, with its MK_ flag for wParam and its virtual key for the key
// table.
struct ButtonMessages
{
    UINT down;
    UINT up;
    UINT dblclk;
    UINT flag;
    UINT vk;
};

ButtonMessages MessagesOf(MouseButton button)
{
    switch (button)
    {
    case MouseButton::Right:
        return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, MK_RBUTTON, VK_RBUTTON};
    case MouseButton::Middle:
        return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, MK_MBUTTON, VK_MBUTTON};
    // The left button is also the fallback for a value not listed above.
    default:
        return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, MK_LBUTTON, VK_LBUTTON};
    }
}

// Where a mouse event at a point of `hwnd` lands: the capture window, or the deepest visible,
// enabled child under the point. Gives the point in the target's client coordinates.
HWND MouseTarget(HWND hwnd, POINT clientPoint, POINT* targetPoint)
{
    user::State& s = user::Ws();
    POINT screen = clientPoint;
    ClientToScreen(hwnd, &screen);
    // The cursor moves even when no window accepts the event, because this comes before the target
    // is checked.
    s.cursorPos = screen;
    // A live capture window wins wherever the point lies, so a drag keeps reaching it outside its
    // own area.
    HWND target =
        (s.capture && user::Find(s.capture)) ? s.capture : DeepestChildAt(hwnd, clientPoint);
    // A disabled target refuses the event, and targetPoint is then left unwritten.
    if (!target || !IsWindowEnabled(target))
        return nullptr;
    *targetPoint = screen;
    ScreenToClient(target, targetPoint);
    return target;
}

// Adds the held buttons to the caller's flags. Ctrl and Shift come from keyFlags alone, not from
// the key table.
UINT HeldFlags(UINT keyFlags)
{
    user::State& s = user::Ws();
    UINT flags = keyFlags;
    if (s.asyncKeyState[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (s.asyncKeyState[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (s.asyncKeyState[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    return flags;
}

// The activation and cursor messages of a button press; false when the activation ate it.
bool Activate(HWND target, UINT downMsg)
{
    HWND top = GetAncestor(target, GA_ROOT);
    // Sent, not posted: the window's answer decides whether the press goes on. Its handlers may
    // destroy the target, which is why the handle is looked up again after each step.
    LRESULT answer = SendMessageA(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                  MAKELPARAM(HTCLIENT, downMsg));
    if (!user::Find(target))
        return false;
    // An answer of 0 counts as consent to activate. MA_NOACTIVATE skips the activation but still
    // lets the press through.
    if ((answer == MA_ACTIVATE || answer == MA_ACTIVATEANDEAT || answer == 0) &&
        GetActiveWindow() != top)
        SetActiveWindow(top);
    if (!user::Find(target))
        return false;
    SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(HTCLIENT, downMsg));
    return user::Find(target) && answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT;
}

bool Button(HWND hwnd, POINT clientPoint, MouseButton button, bool down, bool dblclk, UINT keyFlags)
{
    if (!user::Find(hwnd))
        return false;
    POINT pt;
    HWND target = MouseTarget(hwnd, clientPoint, &pt);
    if (!target)
        return false;
    ButtonMessages m = MessagesOf(button);
    // An eaten press reports true, yet nothing is queued and the button is not marked as held.
    if (down && !Activate(target, m.down))
        return true;
    user::State& s = user::Ws();
    // The table changes before HeldFlags reads it, so a press includes its own button and a
    // release does not: a left click with MK_CONTROL sends 0x9 down and 0x8 up.
    s.asyncKeyState[m.vk] = down ? 0x80 : 0;
    UINT msg = down ? (dblclk ? m.dblclk : m.down) : m.up;
    return user::PostInput(target, msg, HeldFlags(keyFlags), MAKELPARAM(pt.x, pt.y), false);
}
} // namespace

// The result says whether the key was queued, not whether a window acted on it.
bool InjectKeyDown(UINT vk, Delivery delivery)
{
    bool ok = PostKey(vk, true, 0);
    Finish(delivery);
    return ok;
}

bool InjectKeyUp(UINT vk, Delivery delivery)
{
    bool ok = PostKey(vk, false, 0);
    Finish(delivery);
    return ok;
}

bool InjectKey(UINT vk, WCHAR ch, Delivery delivery)
{
    // Checked first so that a key nobody can receive does not use up a character slot.
    if (!KeyTarget())
        return false;
    BYTE slot = 0;
    if (ch)
    {
        user::State& s = user::Ws();
        slot = s.nextInjectSlot;
        // Slots run from 1 to 255 and then start again at 1, since 0 stands for no character. A
        // slot's character is overwritten when its turn comes round again, so fewer than 256 such
        // keys should be waiting in the queue.
        s.nextInjectSlot = static_cast<BYTE>(slot == 0xFF ? 1 : slot + 1);
        s.injectedChars[slot] = ch;
    }
    // The release carries slot 0, so the explicit character belongs to the press alone.
    bool ok = PostKey(vk, true, slot) && PostKey(vk, false, 0);
    Finish(delivery);
    return ok;
}

bool InjectText(const std::string& text, TextEncoding encoding, Delivery delivery)
{
    // The target is chosen once, so the whole text goes to one window. An empty text still
    // succeeds if there is a target.
    HWND target = KeyTarget();
    if (!target)
        return false;
    if (encoding == TextEncoding::CodePage)
    {
        // One WM_CHAR for each byte, so a double-byte character arrives as two messages. The
        // unsigned type keeps a byte such as 0xB0 from being sign-extended in wParam.
        for (unsigned char b : text)
            user::PostInput(target, WM_CHAR, b, 1, false);
    }
    else
    {
        // One WM_CHAR for each UTF-16 unit, two for a surrogate pair. The final true sets these
        // apart from the byte messages above.
        for (char16_t u : ToUtf16(text))
            user::PostInput(target, WM_CHAR, u, 1, true);
    }
    Finish(delivery);
    return true;
}

bool InjectButton(HWND hwnd, POINT clientPoint, MouseButton button, bool down, UINT keyFlags,
                  Delivery delivery)
{
    bool ok = Button(hwnd, clientPoint, button, down, false, keyFlags);
    Finish(delivery);
    return ok;
}

bool InjectClick(HWND hwnd, POINT clientPoint, MouseButton button, UINT keyFlags, Delivery delivery)
{
    // Modifiers go down first, so their key messages are queued ahead of the button's.
    UINT pressed = PressModifiers(keyFlags);
    bool ok = Button(hwnd, clientPoint, button, true, false, keyFlags) &&
              Button(hwnd, clientPoint, button, false, false, keyFlags);
    // Runs even when the click failed, so no modifier stays held.
    ReleaseModifiers(pressed);
    Finish(delivery);
    return ok;
}

bool InjectDoubleClick(HWND hwnd, POINT clientPoint, MouseButton button, UINT keyFlags,
                       Delivery delivery)
{
    // As Windows delivers it to a class with CS_DBLCLKS: down, up, double-click, up.
    UINT pressed = PressModifiers(keyFlags);
    bool ok = Button(hwnd, clientPoint, button, true, false, keyFlags) &&
              Button(hwnd, clientPoint, button, false, false, keyFlags) &&
              Button(hwnd, clientPoint, button, true, true, keyFlags) &&
              Button(hwnd, clientPoint, button, false, false, keyFlags);
    ReleaseModifiers(pressed);
    Finish(delivery);
    return ok;
}

bool InjectMouseMove(HWND hwnd, POINT clientPoint, UINT keyFlags, Delivery delivery)
{
    if (!user::Find(hwnd))
        return false;
    POINT pt;
    HWND target = MouseTarget(hwnd, clientPoint, &pt);
    bool ok = false;
    if (target)
    {
        // WM_SETCURSOR is skipped during a capture. Its handler may destroy the target, hence the
        // lookup before posting.
        if (!user::Ws().capture)
            SendMessageA(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        ok = user::Find(target) && user::PostInput(target, WM_MOUSEMOVE, HeldFlags(keyFlags),
                                                   MAKELPARAM(pt.x, pt.y), false);
    }
    Finish(delivery);
    return ok;
}

bool InjectWheel(HWND hwnd, short delta, UINT keyFlags, Delivery delivery)
{
    if (!user::Find(hwnd))
        return false;
    RECT c;
    GetClientRect(hwnd, &c);
    // The client rectangle starts at 0,0, so half its right and bottom is the centre: 200 by 100
    // gives 100,50.
    POINT screen{c.right / 2, c.bottom / 2};
    ClientToScreen(hwnd, &screen);
    user::Ws().cursorPos = screen;
    // The wheel goes to the focus window when there is one, whatever lies under the cursor; hwnd
    // is the fallback.
    HWND target = user::Ws().focus && user::Find(user::Ws().focus) ? user::Ws().focus : hwnd;
    UINT pressed = PressModifiers(keyFlags);
    // The delta fills the high word with its sign bits kept: -120 with MK_SHIFT gives 0xFF880004.
    // Unlike the button and move messages, the point is in screen coordinates.
    bool ok = user::PostInput(target, WM_MOUSEWHEEL,
                              MAKEWPARAM(HeldFlags(keyFlags), static_cast<WORD>(delta)),
                              MAKELPARAM(screen.x, screen.y), false);
    ReleaseModifiers(pressed);
    Finish(delivery);
    return ok;
}

// Handles one queued message; false means the queue is empty or a quit is waiting.
bool PumpMessage()
{
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT)
    {
        // The quit is put back with its exit code, so an outer message loop sees it as well.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    // A hook that returns true has consumed the message, which is then neither translated nor
    // dispatched but still counts as handled.
    if (!g_preTranslate || !g_preTranslate(&msg))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

int PumpMessages()
{
    int handled = 0;
    // The limit ends the loop when handlers keep posting new messages; what is left stays queued.
    while (handled < 100000 && PumpMessage())
        ++handled;
    return handled;
}

void SetPreTranslateHook(PreTranslateHook hook)
{
    // Replaces the previous hook, and null removes it. A caller can read the old one with
    // GetPreTranslateHook and put it back later.
    g_preTranslate = hook;
}

PreTranslateHook GetPreTranslateHook()
{
    return g_preTranslate;
}

bool MessageIsUnicode()
{
    return user::Ws().messageUnicode;
}
} // namespace platform
