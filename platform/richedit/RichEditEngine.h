// The rich edit engine behind the "RichEdit50W" window: the message decoder that turns the
// control's messages into calls of the typed core (RichEditCore), and the view of the core
// that the window paints and hit-tests with.
#pragma once

#include "platform/richedit/RichEditCore.h"

#include <functional>
#include <optional>

namespace richedit
{
class WINAPI_EXPORT RichEditEngine
{
public:
    // The engine measures with measurer and talks to its window through host; both outlive it.
    RichEditEngine(TextMeasurer& measurer, RichEditHost& host);
    RichEditEngine(const RichEditEngine&) = delete;
    RichEditEngine& operator=(const RichEditEngine&) = delete;

    // Answers one message with the documented rich edit semantics. Messages the engine does not
    // know go to the default handler (DefWindowProc in a window), or answer 0 without one.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SetDefaultHandler(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler)
    {
        m_default = std::move(handler);
    }

    RichEditCore& Core() { return m_core; }
    // For the window's painting and hit tests.
    const TextDocument& Document() const { return m_core.Document(); }
    LineLayout& Layout() { return m_core.Layout(); }
    const RECT& FormatRect() const { return m_core.FormatRect(); }
    LONG FirstVisibleLine() const { return m_core.FirstVisibleLine(); }
    CHARRANGE Selection() const { return m_core.Selection(); }
    LONG Caret() const { return m_core.Caret(); }
    bool HasFocus() const { return m_core.HasFocus(); }
    bool SelectionShown() { return m_core.SelectionShown(); }
    std::optional<COLORREF> Background() const { return m_core.Background(); }
    LONG CharFromPoint(POINT pt) { return m_core.CharFromPoint(pt); }
    POINT PointFromChar(LONG pos) { return m_core.PointFromChar(pos); }
    ULONG ChangeCount() const { return m_core.ChangeCount(); }

private:
    // Messages whose arguments are structures or buffers.
    LRESULT GetLine(LONG line, LPSTR buffer);
    LRESULT SetCharFormat(DWORD flags, const void* format);
    LRESULT GetCharFormat(DWORD flags, void* format);
    LRESULT SetParaFormat(const PARAFORMAT* format);
    LRESULT GetParaFormat(PARAFORMAT* format);
    LRESULT GetTextEx(const GETTEXTEX* info, LPSTR buffer);
    LRESULT GetTextLengthEx(const GETTEXTLENGTHEX* info);
    LRESULT SetTextEx(const SETTEXTEX* info, LPCSTR text);
    // Keyboard and mouse input.
    void OnChar(WPARAM ch);
    void OnKeyDown(int key);
    // EN_LINK to the parent for a mouse message over a link while ENM_LINK is set; true when
    // the parent took the message.
    bool NotifyLink(UINT message, WPARAM wParam, LPARAM lParam);

    RichEditCore m_core;
    RichEditHost& m_host;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> m_default;
    BYTE m_pendingLead = 0;    // a lead byte of a double-byte character typed as two WM_CHARs
    char16_t m_pendingHigh = 0; // a high surrogate typed before its low half
    bool m_mouseSelecting = false;
};
} // namespace richedit
