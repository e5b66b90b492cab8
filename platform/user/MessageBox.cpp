// MessageBoxA onto the desktop, which stands for the person at the screen, with the box drawn as
// a window while the desktop answers.
#include "platform/user/MessageBox.h"

#include "platform/user/ControlDrawing.h"
#include "platform/user/Desktop.h"
#include "platform/win/winerror.h"

#include <algorithm>

namespace platform
{
namespace
{
// The buttons of each MB_ button group (MB_OK .. MB_CANCELTRYCONTINUE), in their order (a
// constant table: nothing of it is made when the library is loaded).
struct ButtonGroup
{
    // The number of entries of `buttons` in use. The entries after it in a shorter group are
    // zeroed, with a null label, so a reader must stop at `count`.
    size_t count;
    MessageBoxButton buttons[3];
};
// Indexed by the MB_ group value itself: MB_YESNO is 4 and picks the fifth row, Yes and No. A row
// moved or left out would give other styles the wrong buttons.
constexpr ButtonGroup kButtonGroups[] = {
    {1, {{IDOK, "OK"}}},
    {2, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}},
    {3, {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}}},
    {3, {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}},
    {2, {{IDYES, "Yes"}, {IDNO, "No"}}},
    {2, {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}},
    {3, {{IDCANCEL, "Cancel"}, {IDTRYAGAIN, "Try Again"}, {IDCONTINUE, "Continue"}}},
};

LPCSTR IconOf(UINT type)
{
    // The icon field is a number and not a set of flags: MB_ICONHAND | MB_ICONQUESTION is 0x30,
    // which is MB_ICONEXCLAMATION. Hence a switch on the whole masked value.
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return IDI_HAND;
    case MB_ICONQUESTION:
        return IDI_QUESTION;
    case MB_ICONEXCLAMATION:
        return IDI_EXCLAMATION;
    case MB_ICONASTERISK:
        return IDI_ASTERISK;
    // No icon, or a value without a standard one such as MB_USERICON. The constructor takes null
    // as "leave no room and make no icon control".
    default:
        return nullptr;
    }
}

// The sizes of the box, in pixels.
const int kMargin = 12;
const int kIconGap = 12;
const int kButtonGap = 6;
const int kButtonWidth = 75;
const int kButtonHeight = 23;
const int kTextToButtons = 16;

// The box's window for the time the desktop answers it.
class MessageBoxWindow : public user::QuestionWindow
{
public:
    MessageBoxWindow(HWND owner, const std::string& text, const std::string& caption, UINT type)
        : QuestionWindow(&NONCLIENTMETRICSA::lfMessageFont)
    {
        // The text's extent, wrapped at 5/8 of the screen's width.
        HDC screen = GetDC(nullptr);
        // Extents depend on the selected font, so this must be the one Child later gives the
        // controls. The old font goes back in before the DC is released.
        HGDIOBJ old = SelectObject(screen, Font());
        // At least 100 pixels, so that a very narrow screen still leaves room for words. On a
        // screen 1920 wide the limit is 1200.
        int maxWidth = std::max(100, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
        RECT textRect{0, 0, maxWidth, 0};
        const UINT format = DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
        DrawTextA(screen, text.c_str(), static_cast<int>(text.size()), &textRect,
                  format | DT_CALCRECT);
        std::vector<MessageBoxButton> buttons = MessageBoxButtons(type);
        std::vector<int> widths;
        for (const MessageBoxButton& b : buttons)
        {
            SIZE s{};
            GetTextExtentPoint32A(screen, b.label, static_cast<int>(std::char_traits<char>::length(b.label)), &s);
            // A long label widens its own button only: a label 70 pixels wide gives 86, while "OK"
            // stays at the 75 of kButtonWidth.
            widths.push_back(std::max<int>(kButtonWidth, s.cx + 16));
        }
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);

        LPCSTR iconId = IconOf(type);
        int iconSize = iconId ? GetSystemMetrics(SM_CXICON) : 0;
        int textWidth = textRect.right - textRect.left;
        int textHeight = textRect.bottom - textRect.top;
        // Text and icon share one band as high as the taller of them, and the text is centred in
        // it. With an icon of 32 and one line of 13, textTop is 12 + (32 - 13) / 2 = 21.
        int contentHeight = std::max(textHeight, iconSize);
        int textLeft = kMargin + (iconId ? iconSize + kIconGap : 0);
        int textTop = kMargin + (contentHeight - textHeight) / 2;
        int row = 0;
        for (int w : widths)
            row += w;
        // The gaps lie between the buttons only. The empty case is kept apart because size() - 1
        // is unsigned and would wrap.
        row += kButtonGap * static_cast<int>(widths.empty() ? 0 : widths.size() - 1);
        // Whichever is wider decides: three buttons of 75 need 225 + 12 for the gaps + 24 for the
        // margins = 261, even under a very short text.
        int clientWidth = std::max(textLeft + textWidth + kMargin, row + 2 * kMargin);
        int buttonsTop = kMargin + contentHeight + kTextToButtons;
        int clientHeight = buttonsTop + kButtonHeight + kMargin;

        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_TOPMOST;
        // The layout above is in client pixels. AdjustWindowRectEx grows the rectangle outwards,
        // leaving left and top negative, so the window's size is taken as differences.
        RECT frame{0, 0, clientWidth, clientHeight};
        AdjustWindowRectEx(&frame, style, FALSE, exStyle);
        int width = frame.right - frame.left;
        int height = frame.bottom - frame.top;
        // Centred on the owner's window, or on the screen.
        RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (owner && IsWindow(owner))
            GetWindowRect(GetAncestor(owner, GA_ROOT), &around);
        int x = around.left + (around.right - around.left - width) / 2;
        int y = around.top + (around.bottom - around.top - height) / 2;

        Adopt(CreateWindowExA(exStyle, "#32770", caption.c_str(), style, x, y, width, height,
                              owner && IsWindow(owner) ? owner : nullptr, nullptr, nullptr,
                              nullptr));
        // Without a window there is nothing to put controls in. MessageBoxA still asks the desktop
        // and returns its answer.
        if (!Handle())
            return;
        if (iconId)
        {
            HWND icon = Child("Static", "", SS_ICON, kMargin, kMargin, iconSize, iconSize, 0);
            SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, iconId)), 0);
        }
        // The static's own wrapping (DT_WORDBREAK) breaks the lines where they were measured.
        Child("Static", text.c_str(), SS_LEFT | SS_NOPREFIX, textLeft, textTop, textWidth + 1,
              textHeight, 0xFFFF);
        // The index counts in the same list that `buttons` was made from, Help included, so it can
        // be compared with `i` directly.
        size_t defaultIndex = MessageBoxDefaultButton(type);
        // The row of buttons is centred in the client area, which may be wider than the row
        // because of the text.
        int bx = (clientWidth - row) / 2;
        for (size_t i = 0; i < buttons.size(); ++i)
        {
            DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
            Child("Button", buttons[i].label, kind | WS_TABSTOP, bx, buttonsTop, widths[i],
                  kButtonHeight, buttons[i].id);
            bx += widths[i] + kButtonGap;
        }
        // Drawn as the window the person looks at, though the owner keeps the activation.
        SendMessageA(Handle(), WM_NCACTIVATE, TRUE, 0);
        Show();
    }

private:
    HWND Child(LPCSTR cls, LPCSTR text, DWORD style, int x, int y, int w, int h, int id)
    {
        // For a child window the menu argument carries the control id, so each button is found
        // under the ID it stands for.
        HWND c = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, Handle(),
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), nullptr,
                                 nullptr);
        if (c)
            SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
        return c;
    }
};
} // namespace

std::vector<MessageBoxButton> MessageBoxButtons(UINT type)
{
    UINT group = type & MB_TYPEMASK;
    // MB_TYPEMASK lets values up to 15 through, but the table has seven rows. The check keeps the
    // index inside it.
    if (group >= sizeof(kButtonGroups) / sizeof(kButtonGroups[0]))
        return {};
    const ButtonGroup& g = kButtonGroups[group];
    std::vector<MessageBoxButton> buttons(g.buttons, g.buttons + g.count);
    if (type & MB_HELP)
        buttons.push_back({IDHELP, "Help"});
    return buttons;
}

size_t MessageBoxDefaultButton(UINT type)
{
    // The field holds the index in bits 8 to 11: MB_DEFBUTTON3 is 0x200 and gives 2. With
    // MB_YESNO, which has two buttons, that falls back to 0; with MB_YESNO | MB_HELP it is the
    // Help button.
    size_t index = static_cast<size_t>((type & MB_DEFMASK) >> 8);
    return index < MessageBoxButtons(type).size() ? index : 0;
}
} // namespace platform

extern "C" int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    // Checked before the box is built, so a bad style leaves no window behind and never reaches
    // the desktop.
    if ((uType & MB_TYPEMASK) > MB_CANCELTRYCONTINUE)
    {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    std::string text = lpText ? lpText : "";
    std::string caption = lpCaption ? lpCaption : "Error";
    // A named object, so that the window lives through the desktop's answer on the next line and
    // goes when the function returns.
    platform::MessageBoxWindow box(hWnd, text, caption, uType);
    return platform::CurrentDesktop().MessageBox(hWnd, text, caption, uType);
}
