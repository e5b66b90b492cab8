// The editor's lines with the caret and the selection marked.
#include "host/EditorView.h"

#include "host/ValueText.h"
#include "platform/richedit/richedit.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <algorithm>

namespace host
{
// Reads a rich edit window by sending it messages, and turns the answers into text a terminal can
// print. EditorLinesMarked takes the selection first, then fetches the lines through EditorLine
// and inserts the marks into them. EditorRtf has the control stream its document into a string
// through a callback. The snapshot functions compare the window handle and text length around a
// change, so they must be called once before it and once after. Nothing is kept between calls; the
// window holds the state.
std::u16string EditorLine(HWND editor, LRESULT line)
{
    LRESULT start = SendMessageA(editor, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    LRESULT length = SendMessageA(editor, EM_LINELENGTH, static_cast<WPARAM>(start), 0);
    // Room for the line in double-byte characters, its line end and the size word.
    size_t size = std::max<size_t>(static_cast<size_t>(std::max<LRESULT>(length, 0)) * 2 + 8, 8);
    // EM_GETLINE reads its buffer size from the first WORD of the buffer, so the size may not
    // exceed 0xFFFF. A line of 10 characters gets 10 * 2 + 8 = 28 bytes.
    size = std::min<size_t>(size, 0xFFFF);
    std::string buffer(size, '\0');
    *reinterpret_cast<WORD*>(buffer.data()) = static_cast<WORD>(size);
    LRESULT copied = SendMessageA(editor, EM_GETLINE, static_cast<WPARAM>(line),
                                  reinterpret_cast<LPARAM>(buffer.data()));
    // The control reports how many bytes it copied, without a terminating null. Cutting to that
    // count also removes the size word when the line is empty.
    buffer.resize(static_cast<size_t>(std::clamp<LRESULT>(copied, 0, static_cast<LRESULT>(size))));
    while (!buffer.empty() && (buffer.back() == '\n' || buffer.back() == '\r'))
        buffer.pop_back();
    return platform::ToUtf16(buffer, CP_ACP);
}

namespace
{
// Called by the control for each chunk of RTF. Returning 0 with the full count in `written` tells
// it to go on.
DWORD CALLBACK AppendStreamed(DWORD_PTR cookie, LPBYTE bytes, LONG count, LONG* written)
{
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(bytes),
                                                   static_cast<size_t>(count));
    *written = count;
    return 0;
}
} // namespace

std::string EditorRtf(HWND editor)
{
    std::string rtf;
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&rtf);
    stream.pfnCallback = &AppendStreamed;
    // SendMessageA returns after streaming has ended, so the callback may safely hold a pointer to
    // the local string.
    SendMessageA(editor, EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    return rtf;
}

namespace
{
struct Mark
{
    LONG position; // a character position of the editor
    char16_t sign;
};

// Lines and columns are printed from 1: position 12 on a line that starts at 10 is column 3.
std::string Position(HWND editor, LONG cp)
{
    LRESULT line = SendMessageA(editor, EM_EXLINEFROMCHAR, 0, cp);
    LRESULT start = SendMessageA(editor, EM_LINEINDEX, static_cast<WPARAM>(line), 0);
    return "line " + std::to_string(line + 1) + " column " + std::to_string(cp - start + 1);
}
} // namespace

std::vector<std::string> EditorLinesMarked(HWND editor)
{
    CHARRANGE sel{};
    SendMessageA(editor, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    std::vector<Mark> marks;
    std::string where;
    // An empty selection is the caret, which needs one mark instead of two.
    if (sel.cpMin == sel.cpMax)
    {
        marks.push_back({sel.cpMin, u'|'});
        where = "caret at " + Position(editor, sel.cpMin);
    }
    else
    {
        marks.push_back({sel.cpMin, u'['});
        marks.push_back({sel.cpMax, u']'});
        where = "selection from " + Position(editor, sel.cpMin) + " to " +
                Position(editor, sel.cpMax) + " (" + std::to_string(sel.cpMax - sel.cpMin) +
                " characters)";
    }
    LRESULT count = SendMessageA(editor, EM_GETLINECOUNT, 0, 0);
    std::vector<std::string> lines;
    lines.push_back("lines: " + std::to_string(count) + "; " + where);
    for (LRESULT i = 0; i < count; ++i)
    {
        std::u16string text = EditorLine(editor, i);
        LRESULT start = SendMessageA(editor, EM_LINEINDEX, static_cast<WPARAM>(i), 0);
        // Marks from the end backwards, so that the earlier offsets stay right.
        for (auto m = marks.rbegin(); m != marks.rend(); ++m)
        {
            // The control decides which line a position belongs to, so a mark at a line boundary
            // appears on one line.
            if (SendMessageA(editor, EM_EXLINEFROMCHAR, 0, m->position) != i)
                continue;
            // A position in the removed line end is clamped to the end of the text. Selecting 1 to
            // 3 in "hello" gives "hel]lo" and then "h[el]lo".
            size_t offset = static_cast<size_t>(std::clamp<LRESULT>(
                m->position - start, 0, static_cast<LRESULT>(text.size())));
            text.insert(offset, 1, m->sign);
        }
        lines.push_back(std::to_string(i + 1) + "| " + Utf8(text));
    }
    return lines;
}
} // namespace host

namespace host
{
EditorSnapshot TakeEditorSnapshot(HWND editor)
{
    EditorSnapshot s;
    s.window = editor;
    if (editor != nullptr)
        s.textLength = SendMessageA(editor, WM_GETTEXTLENGTH, 0, 0);
    return s;
}

std::optional<std::string> RecreationNotice(const std::string& property,
                                            const EditorSnapshot& before,
                                            const EditorSnapshot& after)
{
    // Without an earlier window nothing was replaced, and an unchanged handle means the same
    // window is still there.
    if (before.window == nullptr || after.window == before.window)
        return std::nullopt;
    std::string note = "note: setting " + property + " created the editor window again";
    if (after.window == nullptr)
        return note + "; there is no editor window now, and its text is gone";
    if (before.textLength > 0 && after.textLength == 0)
        return note + "; its text (" + std::to_string(before.textLength) +
               " characters) is gone";
    return note;
}
} // namespace host
