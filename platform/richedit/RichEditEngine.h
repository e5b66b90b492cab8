// The rich edit engine behind the "RichEdit50W" window: document, lines, selection, undo,
// find, streaming, clipboard and typing, driven by the control's messages.
#pragma once

#include "platform/richedit/LineLayout.h"
#include "platform/richedit/RichEditHost.h"
#include "platform/richedit/TextDocument.h"
#include "platform/richedit/UndoStack.h"
#include "platform/richedit/richole.h"

#include <functional>
#include <optional>
#include <vector>

namespace richedit
{
class RichEditEngine
{
public:
    // The engine measures with measurer and talks to its window through host; both outlive it.
    RichEditEngine(TextMeasurer& measurer, RichEditHost& host);
    ~RichEditEngine();
    RichEditEngine(const RichEditEngine&) = delete;
    RichEditEngine& operator=(const RichEditEngine&) = delete;

    // Answers one message with the documented rich edit semantics. Messages the engine does not
    // know go to the default handler (DefWindowProc in a window), or answer 0 without one.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void SetDefaultHandler(std::function<LRESULT(UINT, WPARAM, LPARAM)> handler)
    {
        m_default = std::move(handler);
    }

    // For the window's painting and hit tests.
    const TextDocument& Document() const { return m_doc; }
    LineLayout& Layout() { return m_layout; }
    const RECT& FormatRect() const { return m_rect; }
    LONG FirstVisibleLine() const { return m_firstVisible; }
    CHARRANGE Selection() const;
    LONG Caret() const { return m_caret; }
    bool HasFocus() const { return m_focus; }
    // Whether the selection is drawn: with the focus or ES_NOHIDESEL, unless EM_HIDESELECTION.
    bool SelectionShown();
    // The background set with EM_SETBKGNDCOLOR, or nothing for the system's window colour.
    std::optional<COLORREF> Background() const
    {
        return m_systemBackground ? std::nullopt : std::optional<COLORREF>(m_background);
    }
    // The character position under a point in client coordinates.
    LONG CharFromPoint(POINT pt);
    // The top-left corner, in client coordinates, of the character at pos.
    POINT PointFromChar(LONG pos);
    // How many times the content changed (every edit, stream-in and set text).
    ULONG ChangeCount() const { return m_changes; }

private:
    // Replaces [start, end) by insert, recording undo when kind says so, keeping objects, lines,
    // links and the modify flag right; the selection becomes the caret after the insert.
    enum class Undo
    {
        Record,
        Skip,
    };
    void ReplaceRange(LONG start, LONG end, const RichText& insert, Undo undo, EditKind kind);
    void ReplaceSelection(const RichText& insert, Undo undo, EditKind kind);
    RichText PlainInsert(std::u16string_view text) const;
    // Replaces the whole content (stream-in, set text): undo emptied, caret at the start.
    void SetContent(RichText rich);
    void Relayout();
    void AfterChange();
    void SetSel(LONG anchor, LONG caret);
    void NotifySelChange();
    bool ReadOnly() const;

    // Embedded objects: storages from the callback for each new object, DeleteObject for
    // removed ones. Returns insert without the objects the callback refused.
    RichText AdmitObjects(RichText insert, LONG at);
    void ReportDeletedObjects(LONG start, LONG end);
    void ReleaseStorages();
    void SetCallback(IRichEditOleCallback* callback);

    void DetectUrls(LONG start, LONG end);
    // The link run under a point ({-1, -1} for none), and EN_LINK to the parent for a mouse
    // message over it while ENM_LINK is set; true when the parent took the message.
    CHARRANGE LinkAt(POINT pt);
    bool NotifyLink(UINT message, WPARAM wParam, LPARAM lParam);

    // Message groups.
    LRESULT StreamIn(DWORD format, EDITSTREAM* stream);
    LRESULT StreamOut(DWORD format, EDITSTREAM* stream);
    LRESULT GetLine(LONG line, LPSTR buffer);
    LRESULT SetCharFormat(DWORD flags, const void* format);
    LRESULT GetCharFormat(DWORD flags, void* format);
    LRESULT SetParaFormat(const PARAFORMAT* format);
    LRESULT GetParaFormat(PARAFORMAT* format);
    LRESULT Find(DWORD flags, CHARRANGE range, std::u16string_view what, CHARRANGE* found);
    LRESULT GetTextEx(const GETTEXTEX* info, LPSTR buffer);
    LRESULT GetTextLengthEx(const GETTEXTLENGTHEX* info);
    LRESULT SetTextEx(const SETTEXTEX* info, LPCSTR text);
    // Puts the selection on the clipboard; false when nothing went there.
    bool Copy(DWORD reason);
    void Paste(UINT format);
    bool CanPaste(UINT format);
    void OnChar(WPARAM ch);
    void OnKeyDown(int key);
    void TypeText(std::u16string_view text);
    void DeleteAtCaret(int direction);
    void MoveCaret(LONG pos, bool extend);
    void ScrollToCaret();
    void SetRect(const RECT* rect);
    int VisibleHeight() const;

    std::string ToAnsi(std::u16string_view text) const;
    std::u16string FromAnsi(std::string_view text) const;

    TextMeasurer& m_measurer;
    RichEditHost& m_host;
    std::function<LRESULT(UINT, WPARAM, LPARAM)> m_default;

    TextDocument m_doc;
    LineLayout m_layout;
    UndoStack m_undo;
    LONG m_anchor = 0;
    LONG m_caret = 0;
    std::optional<CharFormat> m_insertFormat; // set by SCF_SELECTION on an empty selection
    bool m_modified = false;
    bool m_focus = false;
    bool m_autoUrl = false;
    bool m_hideSelection = false;
    bool m_mouseSelecting = false;
    DWORD m_eventMask = 0;
    LONG m_limit = 32767; // characters the user may type or paste
    LONG m_firstVisible = 0;
    RECT m_rect{};       // formatting rectangle
    RECT m_client{};     // client rectangle from WM_SIZE
    bool m_rectSet = false;
    LONG m_targetLineWidth = 0; // EM_SETTARGETDEVICE: 0 wrap at the window, 1 no wrap, else twips
    COLORREF m_background = 0xFFFFFF;
    bool m_systemBackground = true;
    BYTE m_pendingLead = 0;    // a lead byte of a double-byte character typed as two WM_CHARs
    char16_t m_pendingHigh = 0; // a high surrogate typed before its low half
    ULONG m_changes = 0;
    IRichEditOleCallback* m_callback = nullptr;
    std::vector<IStorage*> m_storages;
};
} // namespace richedit
