// CDocEdit: the right-button context menu and the editing commands behind it.
#include "editor/DocEdit.h"

#include "platform/win/codepage.h"

#include <string>

namespace
{
// When an item of the menu is greyed, judged as the menu opens.
enum class GreyWhen
{
    Never,
    NothingToUndo,
    NoTextSelected,
    NothingToPaste,
};

struct MenuEntry
{
    UINT flags;
    UINT id;
    const char* textUtf8; // shown in the ANSI code page
    GreyWhen grey;
    void (CDocEdit::*command)();
};

// The menu, top to bottom. It is built afresh for every press, not loaded from resources.
const MenuEntry kMenu[] = {
    {MF_STRING, IDM_DOC_UNDO, "실행취소", GreyWhen::NothingToUndo, &CDocEdit::OnEditUndo},
    {MF_SEPARATOR, 0, nullptr, GreyWhen::Never, nullptr},
    {MF_STRING, ID_EDIT_CUT, "잘라내기", GreyWhen::NoTextSelected, &CDocEdit::OnEditCut},
    {MF_STRING, ID_EDIT_COPY, "복사", GreyWhen::NoTextSelected, &CDocEdit::OnEditCopy},
    {MF_STRING, ID_EDIT_PASTE, "붙여넣기", GreyWhen::NothingToPaste, &CDocEdit::OnEditPaste},
    {MF_STRING, IDM_DOC_DELETE, "삭제", GreyWhen::NoTextSelected, &CDocEdit::OnEditDelete},
    {MF_SEPARATOR, 0, nullptr, GreyWhen::Never, nullptr},
    {MF_STRING, ID_EDIT_SELECT_ALL, "모두 선택", GreyWhen::Never, &CDocEdit::OnEditSelectAll},
};
} // namespace

void CDocEdit::OnRButtonDown(UINT nFlags, CPoint point)
{
    POINT screen = {point.x, point.y};
    ClientToScreen(&screen);

    HMENU menu = CreatePopupMenu();
    for (const MenuEntry& entry : kMenu)
    {
        std::string text = entry.textUtf8 != nullptr ? platform::Utf8ToAnsi(entry.textUtf8) : "";
        AppendMenuA(menu, entry.flags, entry.id,
                    entry.textUtf8 != nullptr ? text.c_str() : nullptr);
    }
    SetForegroundWindow();

    // Only a selection that holds text enables cut, copy and delete; embedded objects alone
    // count as no text. The read-only state is not consulted.
    bool textSelected = (SendMessage(EM_SELECTIONTYPE, 0, 0) & SEL_TEXT) != 0;
    bool canUndo = SendMessage(EM_CANUNDO, 0, 0) != 0;
    bool canPaste = SendMessage(EM_CANPASTE, 0, 0) != 0;
    for (const MenuEntry& entry : kMenu)
    {
        bool greyed = (entry.grey == GreyWhen::NothingToUndo && !canUndo) ||
                      (entry.grey == GreyWhen::NoTextSelected && !textSelected) ||
                      (entry.grey == GreyWhen::NothingToPaste && !canPaste);
        if (greyed)
        {
            EnableMenuItem(menu, entry.id, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
        }
    }

    // TPM_RETURNCMD: the choice comes back as the result; no WM_COMMAND is sent.
    UINT chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x,
                                                   screen.y, 0, m_hWnd, nullptr));
    PostMessage(WM_NULL, 0, 0);
    for (const MenuEntry& entry : kMenu)
    {
        if (chosen != 0 && entry.id == chosen && entry.command != nullptr)
        {
            (this->*entry.command)();
            break;
        }
    }
    CRichEditCtrl::OnRButtonDown(nFlags, point);
    DestroyMenu(menu);
}

void CDocEdit::OnEditUndo()
{
    if (SendMessage(EM_CANUNDO, 0, 0) != 0)
    {
        SendMessage(EM_UNDO, 0, 0);
    }
}

void CDocEdit::OnEditCut()
{
    SendMessage(WM_CUT, 0, 0);
}

void CDocEdit::OnEditCopy()
{
    SendMessage(WM_COPY, 0, 0);
}

void CDocEdit::OnEditPaste()
{
    // Format 0: any format the editor can paste.
    if (SendMessage(EM_CANPASTE, 0, 0) != 0)
    {
        SendMessage(WM_PASTE, 0, 0);
    }
}

void CDocEdit::OnEditDelete()
{
    // Deleting cuts: the removed text stays on the clipboard.
    SendMessage(WM_CUT, 0, 0);
}

void CDocEdit::OnEditSelectAll()
{
    CHARRANGE all = {0, -1};
    SendMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
}
