// The message decoder of the rich edit engine: each window message becomes calls of the typed
// core, with the message's structures and buffers read and filled here.
#include "platform/richedit/RichEditEngine.h"

#include "platform/richedit/BufferCopy.h"
#include "platform/richedit/CharFormatConversion.h"
#include "platform/richedit/RichEditRtf.h"
#include "platform/richedit/TextFind.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace richedit
{
namespace
{
constexpr LONG kExLimitDefault = 64000; // EM_EXLIMITTEXT with 0
constexpr UINT kUnicodeCodePage = 1200;
constexpr int kWheelLines = 3;

LONG ClampIndent(int64_t twips)
{
    return static_cast<LONG>(std::clamp<int64_t>(twips, -kMaxIndentTwips, kMaxIndentTwips));
}
} // namespace

RichEditEngine::RichEditEngine(TextMeasurer& measurer, RichEditHost& host)
    : m_core(measurer, host), m_host(host)
{
}

// ---- lines ----

LRESULT RichEditEngine::GetLine(LONG line, LPSTR buffer)
{
    if (!buffer || line < 0 || line >= m_core.Layout().LineCount())
        return 0;
    WORD capacity = 0;
    std::memcpy(&capacity, buffer, sizeof(WORD));
    const LayoutLine& l = m_core.Layout().Line(line);
    // A line of ASCII is the same bytes in every ANSI code page: copied without converting.
    const std::u16string_view lineText = m_core.Document().Range(l.start, l.start + l.TextLength());
    const char16_t* first = lineText.data();
    const char16_t* last = first + lineText.size();
    if (std::all_of(first, last, [](char16_t ch) { return ch < 0x80; }))
    {
        const char* lineEnd = l.end == LineEnd::Paragraph ? "\r\n"
                              : l.end == LineEnd::Break   ? "\n"
                              : l.end == LineEnd::Page    ? "\f"
                                                          : "";
        const size_t n = std::min<size_t>(static_cast<size_t>(last - first) + std::strlen(lineEnd), capacity);
        const size_t fromText = std::min<size_t>(static_cast<size_t>(last - first), n);
        std::copy(first, first + fromText, buffer);
        std::memcpy(buffer + fromText, lineEnd, n - fromText);
        return static_cast<LRESULT>(n);
    }
    std::u16string text(first, last);
    if (l.end == LineEnd::Paragraph)
        text += u"\r\n";
    else if (l.end == LineEnd::Break)
        text += u"\n";
    else if (l.end == LineEnd::Page)
        text += u"\f";
    const std::string bytes = m_core.ToAnsi(text);
    size_t n = std::min<size_t>(bytes.size(), capacity);
    if (n < bytes.size())
    {
        size_t i = 0;
        while (i < n)
        {
            const size_t step = platform::IsLeadByte(CP_ACP, static_cast<unsigned char>(bytes[i])) ? 2 : 1;
            if (i + step > n)
                break;
            i += step;
        }
        n = i;
    }
    std::memcpy(buffer, bytes.data(), n);
    return static_cast<LRESULT>(n);
}

// ---- formats ----

LRESULT RichEditEngine::SetCharFormat(DWORD flags, const void* format)
{
    if (!format)
        return FALSE;
    const UINT cbSize = static_cast<const CHARFORMATA*>(format)->cbSize;
    if (!ValidCharFormatSize(cbSize))
        return FALSE;
    m_core.SetCharFormat(flags, ReadCharFormat(format, CP_ACP));
    return TRUE;
}

LRESULT RichEditEngine::GetCharFormat(DWORD flags, void* format)
{
    if (!format)
        return 0;
    const UINT cbSize = static_cast<CHARFORMATA*>(format)->cbSize;
    if (!ValidCharFormatSize(cbSize))
        return 0;
    std::memset(static_cast<BYTE*>(format) + sizeof(UINT), 0, cbSize - sizeof(UINT));
    CharFormat first;
    DWORD mask = m_core.GetCharFormat(flags, first);
    if (cbSize < sizeof(CHARFORMAT2A))
        mask &= CFM_ALL;
    FillCharFormat(first, mask, format, cbSize, CP_ACP);
    return mask;
}

LRESULT RichEditEngine::SetParaFormat(const PARAFORMAT* format)
{
    if (!format || (format->cbSize != sizeof(PARAFORMAT) && format->cbSize != sizeof(PARAFORMAT2)))
        return FALSE;
    m_core.ChangeParagraphs([format](ParaFormat& pf) {
        if (format->dwMask & PFM_STARTINDENT)
            pf.leftIndentTwips = ClampIndent(format->dxStartIndent);
        if (format->dwMask & PFM_OFFSETINDENT)
            pf.leftIndentTwips = ClampIndent(int64_t{pf.leftIndentTwips} + format->dxStartIndent);
        if (format->dwMask & PFM_RIGHTINDENT)
            pf.rightIndentTwips = ClampIndent(format->dxRightIndent);
        if (format->dwMask & PFM_OFFSET)
            pf.firstIndentTwips = ClampIndent(-int64_t{format->dxOffset});
        if (format->dwMask & PFM_ALIGNMENT)
        {
            switch (format->wAlignment)
            {
            case PFA_RIGHT:
                pf.alignment = 2;
                break;
            case PFA_CENTER:
                pf.alignment = 1;
                break;
            case PFA_JUSTIFY:
                pf.alignment = 3;
                break;
            default:
                pf.alignment = 0;
            }
        }
    });
    return TRUE;
}

LRESULT RichEditEngine::GetParaFormat(PARAFORMAT* format)
{
    if (!format || (format->cbSize != sizeof(PARAFORMAT) && format->cbSize != sizeof(PARAFORMAT2)))
        return 0;
    const UINT size = format->cbSize;
    std::memset(reinterpret_cast<BYTE*>(format) + sizeof(UINT), 0, size - sizeof(UINT));
    const ParaFormat pf = m_core.SelectionParagraphFormat();
    format->dwMask = PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET | PFM_ALIGNMENT | PFM_TABLE;
    // Indents from documents and messages are clamped, so their sum fits; RichText built by hand
    // may hold anything.
    format->dxStartIndent = ClampToLong(int64_t{pf.leftIndentTwips} + pf.firstIndentTwips);
    format->dxRightIndent = pf.rightIndentTwips;
    format->dxOffset = ClampToLong(-int64_t{pf.firstIndentTwips});
    static const WORD kAlign[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
    format->wAlignment = kAlign[std::clamp(pf.alignment, 0, 3)];
    format->wEffects = pf.inTable ? PFE_TABLE : 0;
    return format->dwMask;
}

// ---- text in and out ----

LRESULT RichEditEngine::GetTextEx(const GETTEXTEX* info, LPSTR buffer)
{
    if (!info || !buffer || info->cb == 0)
        return 0;
    const CHARRANGE sel = m_core.Selection();
    const TextDocument& doc = m_core.Document();
    std::u16string text((info->flags & GT_SELECTION) ? doc.Range(sel.cpMin, sel.cpMax) : doc.Text());
    if (info->flags & GT_USECRLF)
        text = WithCrLf(text);
    if (info->codepage == kUnicodeCodePage)
        return CopyOut(text, reinterpret_cast<char16_t*>(buffer), info->cb / sizeof(char16_t), 0);
    const std::string bytes = platform::FromUtf16(text, info->codepage);
    return CopyOut(bytes, buffer, info->cb, info->codepage);
}

LRESULT RichEditEngine::GetTextLengthEx(const GETTEXTLENGTHEX* info)
{
    if (!info)
        return E_INVALIDARG;
    if ((info->flags & GTL_NUMCHARS) && (info->flags & GTL_NUMBYTES))
        return E_INVALIDARG;
    const bool crlf = (info->flags & GTL_USECRLF) != 0;
    if (info->flags & GTL_NUMBYTES)
        return m_core.CodePageLength(info->codepage, crlf);
    return m_core.TextLength(crlf);
}

LRESULT RichEditEngine::SetTextEx(const SETTEXTEX* info, LPCSTR text)
{
    if (!info)
        return 0;
    RichText rich;
    if (text && info->codepage != kUnicodeCodePage && LooksLikeRtf(text))
    {
        if (!ReadRtfDocument(text, rich))
            return 0;
    }
    else if (text)
    {
        const std::u16string t = info->codepage == kUnicodeCodePage
                                     ? std::u16string(reinterpret_cast<const char16_t*>(text))
                                     : platform::ToUtf16(text, info->codepage);
        rich = m_core.PlainInsert(ToEngineText(t));
    }
    if (info->flags & ST_SELECTION)
    {
        if (rich.runs.empty())
            rich = m_core.PlainInsert(rich.text);
        rich = m_core.AdmitObjects(std::move(rich), m_core.Selection().cpMin);
        m_core.ReplaceSelection(rich, (info->flags & ST_KEEPUNDO) ? UndoMode::Record : UndoMode::Skip,
                                EditKind::Other);
    }
    else
    {
        rich = m_core.AdmitObjects(std::move(rich), 0);
        m_core.SetContent(std::move(rich));
    }
    return 1;
}

// ---- typing and keys ----

void RichEditEngine::OnChar(WPARAM wParam)
{
    const UINT ch = static_cast<UINT>(wParam);
    if (m_pendingLead)
    {
        const char pair[2] = {static_cast<char>(m_pendingLead), static_cast<char>(ch & 0xFF)};
        m_pendingLead = 0;
        m_core.TypeText(m_core.FromAnsi(std::string_view(pair, 2)));
        return;
    }
    if (ch >= 0x80 && ch <= 0xFF && !m_host.MessageIsUnicode())
    {
        // A byte of the ANSI code page: a lead byte waits for its trail byte.
        if (platform::IsLeadByte(CP_ACP, static_cast<unsigned char>(ch)))
        {
            m_pendingLead = static_cast<BYTE>(ch);
            return;
        }
        const char byte = static_cast<char>(ch);
        m_core.TypeText(m_core.FromAnsi(std::string_view(&byte, 1)));
        return;
    }
    if (ch >= 0xD800 && ch <= 0xDBFF)
    {
        m_pendingHigh = static_cast<char16_t>(ch);
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF)
    {
        if (m_pendingHigh)
        {
            const char16_t pair[2] = {m_pendingHigh, static_cast<char16_t>(ch)};
            m_pendingHigh = 0;
            m_core.TypeText(std::u16string_view(pair, 2));
        }
        return;
    }
    m_pendingHigh = 0;
    switch (ch)
    {
    case VK_BACK:
        m_core.DeleteAtCaret(-1);
        return;
    case u'\r':
    case u'\n':
    {
        const char16_t end = kParagraphEnd;
        m_core.TypeText(std::u16string_view(&end, 1));
        return;
    }
    case u'\t':
    {
        const char16_t tab = kTab;
        m_core.TypeText(std::u16string_view(&tab, 1));
        return;
    }
    default:
        break;
    }
    if (ch < 0x20 || ch == 0x7F)
        return; // control characters of Ctrl shortcuts; the keys are handled at WM_KEYDOWN
    const char16_t unit = static_cast<char16_t>(ch);
    m_core.TypeText(std::u16string_view(&unit, 1));
}

void RichEditEngine::OnKeyDown(int key)
{
    const bool shift = m_host.IsKeyDown(VK_SHIFT);
    const bool ctrl = m_host.IsKeyDown(VK_CONTROL);
    const LONG length = m_core.Document().Length();
    const LONG line = m_core.Layout().LineFromChar(m_core.Caret());
    const LayoutLine& current = m_core.Layout().Line(line);
    auto lineEndPos = [&](const LayoutLine& l) { return l.start + l.TextLength(); };
    auto verticalMove = [&](LONG targetLine) {
        targetLine = std::clamp<LONG>(targetLine, 0, m_core.Layout().LineCount() - 1);
        const int x = m_core.Layout().XOf(m_core.Document(), m_core.Caret());
        return m_core.Layout().CharFromX(m_core.Document(), targetLine, x);
    };
    if (ctrl)
    {
        switch (key)
        {
        case 'A':
            m_core.SetSel(0, length);
            return;
        case 'C':
        case VK_INSERT:
            m_core.Copy(RECO_COPY);
            return;
        case 'X':
            HandleMessage(WM_CUT, 0, 0);
            return;
        case 'V':
            m_core.Paste(0);
            return;
        case 'Z':
            HandleMessage(EM_UNDO, 0, 0);
            return;
        case 'Y':
            HandleMessage(EM_REDO, 0, 0);
            return;
        case VK_HOME:
            m_core.MoveCaret(0, shift);
            return;
        case VK_END:
            m_core.MoveCaret(length, shift);
            return;
        case VK_LEFT:
        {
            LONG pos = m_core.Caret();
            while (pos > 0 && !IsWordChar(m_core.Document().CharAt(pos - 1)))
                --pos;
            while (pos > 0 && IsWordChar(m_core.Document().CharAt(pos - 1)))
                --pos;
            m_core.MoveCaret(pos, shift);
            return;
        }
        case VK_RIGHT:
        {
            LONG pos = m_core.Caret();
            while (pos < length && IsWordChar(m_core.Document().CharAt(pos)))
                ++pos;
            while (pos < length && !IsWordChar(m_core.Document().CharAt(pos)))
                ++pos;
            m_core.MoveCaret(pos, shift);
            return;
        }
        default:
            return;
        }
    }
    const CHARRANGE sel = m_core.Selection();
    switch (key)
    {
    case VK_DELETE:
        if (shift)
            HandleMessage(WM_CUT, 0, 0);
        else
            m_core.DeleteAtCaret(1);
        return;
    case VK_INSERT:
        if (shift)
            m_core.Paste(0);
        return;
    case VK_LEFT:
        if (!shift && sel.cpMin != sel.cpMax)
            m_core.MoveCaret(sel.cpMin, false);
        else
            m_core.MoveCaret(std::max<LONG>(m_core.Caret() - 1, 0), shift);
        return;
    case VK_RIGHT:
        if (!shift && sel.cpMin != sel.cpMax)
            m_core.MoveCaret(sel.cpMax, false);
        else
            m_core.MoveCaret(std::min<LONG>(m_core.Caret() + 1, length), shift);
        return;
    case VK_UP:
        m_core.MoveCaret(line == 0 ? 0 : verticalMove(line - 1), shift);
        return;
    case VK_DOWN:
        m_core.MoveCaret(line + 1 >= m_core.Layout().LineCount() ? length : verticalMove(line + 1), shift);
        return;
    case VK_PRIOR:
    case VK_NEXT:
    {
        const LONG page = std::clamp<LONG>(m_core.VisibleHeight() / std::max(1, current.height), 1,
                                           m_core.Layout().LineCount());
        const LONG target = key == VK_PRIOR ? line - page : line + page;
        m_core.MoveCaret(verticalMove(target), shift);
        return;
    }
    case VK_HOME:
        m_core.MoveCaret(current.start, shift);
        return;
    case VK_END:
        m_core.MoveCaret(lineEndPos(current), shift);
        return;
    default:
        return;
    }
}

// ---- links ----

bool RichEditEngine::NotifyLink(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!(m_core.EventMask() & ENM_LINK))
        return false;
    const CHARRANGE link = m_core.LinkAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    if (link.cpMin < 0)
        return false;
    ENLINK notice{};
    notice.msg = message;
    notice.wParam = wParam;
    notice.lParam = lParam;
    notice.chrg = link;
    // A non-zero answer means the parent handled the mouse message itself.
    return m_host.NotifyParent(&notice, EN_LINK) != 0;
}

// ---- the message table ----

LRESULT RichEditEngine::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CHARRANGE sel = m_core.Selection();
    const LONG length = m_core.Document().Length();
    switch (message)
    {
    case WM_GETTEXTLENGTH:
        // Counted, not converted: the document keeps the code page's byte count.
        return m_core.CodePageLength(CP_ACP, true);
    case WM_GETTEXT:
        return CopyOut(ToCodePageText(m_core.Document().Text(), CP_ACP), reinterpret_cast<LPSTR>(lParam),
                       static_cast<size_t>(wParam), CP_ACP);
    case WM_SETTEXT:
    {
        const char* text = reinterpret_cast<LPCSTR>(lParam);
        RichText rich;
        if (text && LooksLikeRtf(text))
        {
            if (!ReadRtfDocument(text, rich))
                return FALSE;
        }
        else if (text)
            rich.text = ToEngineText(m_core.FromAnsi(text));
        rich = m_core.AdmitObjects(std::move(rich), 0);
        // The text is the control's new content, not a change the parent hears of.
        const DWORD mask = m_core.EventMask();
        if (m_host.Style() & ES_MULTILINE)
            m_core.SetEventMask(mask & ~ENM_CHANGE);
        m_core.SetContent(std::move(rich));
        m_core.SetEventMask(mask);
        m_core.SetModified(false);
        return TRUE;
    }
    case EM_STREAMIN:
        return m_core.StreamIn(static_cast<DWORD>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT:
        return m_core.StreamOut(static_cast<DWORD>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));

    case EM_GETSEL:
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(sel.cpMin);
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(sel.cpMax);
        return (sel.cpMin > 0xFFFF || sel.cpMax > 0xFFFF) ? -1 : MAKELRESULT(sel.cpMin, sel.cpMax);
    case EM_SETSEL:
    {
        const LONG start = static_cast<LONG>(wParam);
        const LONG end = static_cast<LONG>(lParam);
        m_core.StopUndoMerging();
        if (start == -1)
            m_core.SetSel(sel.cpMax, sel.cpMax); // -1 takes the selection away
        else if (start == 0 && end == -1)
            m_core.SetSel(0, length);
        else
            m_core.SetSel(start, end < 0 ? length : end);
        m_core.ScrollToCaret();
        return 0;
    }
    case EM_EXGETSEL:
        if (lParam)
            *reinterpret_cast<CHARRANGE*>(lParam) = sel;
        return 0;
    case EM_EXSETSEL:
    {
        if (!lParam)
            return m_core.Caret();
        const CHARRANGE r = *reinterpret_cast<const CHARRANGE*>(lParam);
        m_core.StopUndoMerging();
        if (r.cpMin == -1)
            m_core.SetSel(sel.cpMax, sel.cpMax);
        else if (r.cpMax == -1)
            m_core.SetSel(r.cpMin, length);
        else
            m_core.SetSel(r.cpMin, r.cpMax);
        m_core.ScrollToCaret();
        return m_core.Selection().cpMax;
    }
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<LPCSTR>(lParam);
        RichText insert;
        if (text && LooksLikeRtf(text))
        {
            if (!ReadRtfDocument(text, insert))
                return 0;
            insert = m_core.AdmitObjects(std::move(insert), sel.cpMin);
        }
        else
            insert = m_core.PlainInsert(ToEngineText(m_core.FromAnsi(text ? text : "")));
        m_core.StopUndoMerging();
        m_core.ReplaceSelection(insert, wParam ? UndoMode::Record : UndoMode::Skip, EditKind::Other);
        m_core.StopUndoMerging();
        m_core.ScrollToCaret();
        return 0;
    }
    case EM_GETSELTEXT:
    {
        const std::string text = m_core.ToAnsi(m_core.Document().Range(sel.cpMin, sel.cpMax));
        char* out = reinterpret_cast<LPSTR>(lParam);
        if (!out)
            return 0;
        std::memcpy(out, text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case EM_GETTEXTRANGE:
    {
        auto* range = reinterpret_cast<TEXTRANGEA*>(lParam);
        if (!range || !range->lpstrText)
            return 0;
        const LONG start = std::clamp<LONG>(range->chrg.cpMin, 0, length);
        const LONG end =
            range->chrg.cpMax < 0 ? length : std::clamp<LONG>(range->chrg.cpMax, start, length);
        const std::string text = m_core.ToAnsi(m_core.Document().Range(start, end));
        std::memcpy(range->lpstrText, text.c_str(), text.size() + 1);
        return static_cast<LRESULT>(text.size());
    }
    case EM_GETTEXTEX:
        return GetTextEx(reinterpret_cast<const GETTEXTEX*>(wParam), reinterpret_cast<LPSTR>(lParam));
    case EM_GETTEXTLENGTHEX:
        return GetTextLengthEx(reinterpret_cast<const GETTEXTLENGTHEX*>(wParam));
    case EM_SETTEXTEX:
        return SetTextEx(reinterpret_cast<const SETTEXTEX*>(wParam), reinterpret_cast<LPCSTR>(lParam));

    case EM_FINDTEXT:
    case EM_FINDTEXTEX:
    {
        auto* find = reinterpret_cast<FINDTEXTEXA*>(lParam);
        if (!find || !find->lpstrText)
            return -1;
        return m_core.Find(static_cast<DWORD>(wParam), find->chrg, m_core.FromAnsi(find->lpstrText),
                    message == EM_FINDTEXTEX ? &find->chrgText : nullptr);
    }
    case EM_FINDTEXTW:
    case EM_FINDTEXTEXW:
    {
        auto* find = reinterpret_cast<FINDTEXTEXW*>(lParam);
        if (!find || !find->lpstrText)
            return -1;
        return m_core.Find(static_cast<DWORD>(wParam), find->chrg, find->lpstrText,
                    message == EM_FINDTEXTEXW ? &find->chrgText : nullptr);
    }

    case EM_GETLINECOUNT:
        return m_core.Layout().LineCount();
    case EM_LINEINDEX:
    {
        const LONG line = static_cast<LONG>(wParam) == -1 ? m_core.Layout().LineFromChar(m_core.Caret())
                                                         : static_cast<LONG>(wParam);
        if (line < 0 || line >= m_core.Layout().LineCount())
            return -1;
        return m_core.Layout().Line(line).start;
    }
    case EM_LINELENGTH:
    {
        const LONG pos = static_cast<LONG>(wParam);
        if (pos == -1)
        {
            // The characters of the selection's lines that are not selected.
            const LayoutLine& first = m_core.Layout().Line(m_core.Layout().LineFromChar(sel.cpMin));
            const LayoutLine& last = m_core.Layout().Line(m_core.Layout().LineFromChar(sel.cpMax));
            if (sel.cpMin == sel.cpMax)
                return first.TextLength();
            return (sel.cpMin - first.start) + (last.start + last.TextLength() - sel.cpMax);
        }
        if (pos < 0 || pos > length)
            return 0;
        return m_core.Layout().Line(m_core.Layout().LineFromChar(pos)).TextLength();
    }
    case EM_GETLINE:
        return GetLine(static_cast<LONG>(wParam), reinterpret_cast<LPSTR>(lParam));
    case EM_LINEFROMCHAR:
    {
        const LONG pos = static_cast<LONG>(wParam);
        return m_core.Layout().LineFromChar(pos == -1 ? m_core.Caret() : pos);
    }
    case EM_EXLINEFROMCHAR:
        return m_core.Layout().LineFromChar(static_cast<LONG>(lParam));
    case EM_GETFIRSTVISIBLELINE:
        return m_core.FirstVisibleLine();
    case EM_LINESCROLL:
        m_core.ScrollLines(static_cast<LONG>(lParam));
        return TRUE;
    case EM_SCROLLCARET:
        m_core.ScrollToCaret();
        return 0;
    case EM_POSFROMCHAR:
    {
        // Rich edit form: wParam points at the POINTL to fill, lParam is the character.
        if (!wParam)
            return 0;
        *reinterpret_cast<POINT*>(wParam) = m_core.PointFromChar(static_cast<LONG>(lParam));
        return 0;
    }
    case EM_CHARFROMPOS:
        if (!lParam)
            return 0;
        return m_core.CharFromPoint(*reinterpret_cast<const POINT*>(lParam));

    case EM_SETCHARFORMAT:
        return SetCharFormat(static_cast<DWORD>(wParam), reinterpret_cast<const void*>(lParam));
    case EM_GETCHARFORMAT:
        return GetCharFormat(static_cast<DWORD>(wParam), reinterpret_cast<void*>(lParam));
    case EM_SETPARAFORMAT:
        return SetParaFormat(reinterpret_cast<const PARAFORMAT*>(lParam));
    case EM_GETPARAFORMAT:
        return GetParaFormat(reinterpret_cast<PARAFORMAT*>(lParam));

    case EM_SETREADONLY:
    {
        DWORD style = m_host.Style();
        style = wParam ? (style | ES_READONLY) : (style & ~static_cast<DWORD>(ES_READONLY));
        m_host.SetStyle(style);
        return TRUE;
    }
    case EM_SETOPTIONS:
    {
        DWORD options = static_cast<DWORD>(HandleMessage(EM_GETOPTIONS, 0, 0));
        const DWORD value = static_cast<DWORD>(lParam);
        switch (wParam)
        {
        case ECOOP_SET:
            options = value;
            break;
        case ECOOP_OR:
            options |= value;
            break;
        case ECOOP_AND:
            options &= value;
            break;
        case ECOOP_XOR:
            options ^= value;
            break;
        default:
            return options;
        }
        HandleMessage(EM_SETREADONLY, (options & ECO_READONLY) ? TRUE : FALSE, 0);
        return options;
    }
    case EM_GETOPTIONS:
        return m_host.Style() & (ECO_AUTOVSCROLL | ECO_AUTOHSCROLL | ECO_NOHIDESEL | ECO_READONLY |
                                 ECO_WANTRETURN | ECO_SAVESEL | ECO_SELECTIONBAR | ECO_VERTICAL);
    case EM_GETMODIFY:
        return m_core.Modified() ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_core.SetModified(wParam != 0);
        return 0;
    case EM_CANUNDO:
        return m_core.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
        return m_core.Undo() ? TRUE : FALSE;
    case EM_REDO:
        return m_core.Redo() ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        m_core.ClearUndo();
        return 0;
    case EM_SETUNDOLIMIT:
        return static_cast<LRESULT>(m_core.SetUndoLimit(static_cast<size_t>(wParam)));
    case EM_STOPGROUPTYPING:
        m_core.StopUndoMerging();
        return 0;
    case EM_CANREDO:
        return m_core.CanRedo() ? TRUE : FALSE;

    case EM_CANPASTE:
        return m_core.CanPaste(static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_COPY:
        m_core.Copy(RECO_COPY);
        return 0;
    case WM_CUT:
        if (sel.cpMin == sel.cpMax)
            return 0;
        // The text goes only once it is safe on the clipboard.
        if (m_core.Copy(m_core.ReadOnly() ? RECO_COPY : RECO_CUT))
            m_core.DeleteSelection();
        return 0;
    case WM_PASTE:
        m_core.Paste(0);
        return 0;
    case EM_PASTESPECIAL:
        m_core.Paste(static_cast<UINT>(wParam));
        return 0;
    case WM_CLEAR:
        m_core.DeleteSelection();
        return 0;

    case EM_AUTOURLDETECT:
        if (wParam > 1 && wParam != TRUE)
            return E_INVALIDARG;
        m_core.SetAutoUrlDetect(wParam != 0);
        return 0;
    case EM_GETAUTOURLDETECT:
        return m_core.AutoUrlDetect() ? TRUE : FALSE;

    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = m_core.FormatRect();
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        m_core.SetRect(reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        m_core.SetClientSize(static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam)));
        return 0;
    case EM_SETTARGETDEVICE:
        m_core.SetTargetLineWidth(static_cast<LONG>(lParam));
        return TRUE;

    case EM_SETOLECALLBACK:
        m_core.SetCallback(reinterpret_cast<IRichEditOleCallback*>(lParam));
        return m_core.Callback() ? TRUE : FALSE;
    case EM_GETOLEINTERFACE:
        // No IRichEditOle here: objects are reached through the callback only.
        if (lParam)
            *reinterpret_cast<void**>(lParam) = nullptr;
        return FALSE;
    case EM_GETEVENTMASK:
        return m_core.EventMask();
    case EM_SETEVENTMASK:
        return m_core.SetEventMask(static_cast<DWORD>(lParam));
    case EM_SELECTIONTYPE:
        return m_core.SelectionType();
    case EM_EXLIMITTEXT:
        m_core.SetTextLimit(lParam <= 0 ? kExLimitDefault : static_cast<LONG>(lParam));
        return 0;
    case EM_LIMITTEXT:
        m_core.SetTextLimit(wParam == 0 ? kExLimitDefault : static_cast<LONG>(wParam));
        return 0;
    case EM_GETLIMITTEXT:
        return m_core.TextLimit();
    case EM_HIDESELECTION:
        m_core.HideSelection(wParam != 0);
        return 0;
    case EM_SETBKGNDCOLOR:
        return m_core.SetBackground(wParam != 0, static_cast<COLORREF>(lParam));

    case WM_CHAR:
        OnChar(wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(static_cast<int>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
    {
        if (NotifyLink(message, wParam, lParam))
            return 0;
        m_host.TakeFocus();
        const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const LONG pos = m_core.CharFromPoint(pt);
        m_core.MoveCaret(pos, (wParam & MK_SHIFT) != 0);
        m_mouseSelecting = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (NotifyLink(message, wParam, lParam))
            return 0;
        if (m_mouseSelecting && (wParam & MK_LBUTTON))
        {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            m_core.SetSel(m_core.Anchor(), m_core.CharFromPoint(pt));
        }
        return 0;
    case WM_LBUTTONUP:
        m_mouseSelecting = false;
        NotifyLink(message, wParam, lParam);
        return 0;
    case WM_MOUSEWHEEL:
    {
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
        const LONG lines = -delta * kWheelLines / WHEEL_DELTA;
        m_core.ScrollLines(lines);
        return 0;
    }
    case WM_SETFOCUS:
        m_core.SetFocus(true);
        m_host.NotifyCommand(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_core.SetFocus(false);
        m_pendingLead = 0;
        m_host.NotifyCommand(EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL |
               ((m_host.Style() & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_DESTROY:
        m_core.ReleaseStorages();
        m_core.SetCallback(nullptr);
        break;
    default:
        break;
    }
    return m_default ? m_default(message, wParam, lParam) : 0;
}
} // namespace richedit
