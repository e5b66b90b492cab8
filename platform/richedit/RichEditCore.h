// The typed core of the rich edit engine: document, lines, selection, edits, undo, find,
// streams, clipboard, embedded objects and the view's scroll position. The message decoder
// (RichEditEngine) turns the window's messages into these calls.
#pragma once

#include "platform/richedit/LineLayout.h"
#include "platform/richedit/RichEditHost.h"
#include "platform/richedit/TextDocument.h"
#include "platform/richedit/UndoStack.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/richole.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace richedit
{
// Sums and differences of message arguments are taken in 64 bits and clamped back, so that
// rectangles, points and counts at the ends of their range cannot overflow.
inline LONG ClampToLong(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

// Whether an edit is recorded for undo.
enum class UndoMode
{
    Record,
    Skip,
};

class RichEditCore
{
public:
    // The core measures with measurer and talks to its window through host; both outlive it.
    RichEditCore(TextMeasurer& measurer, RichEditHost& host);
    WINAPI_EXPORT ~RichEditCore();
    RichEditCore(const RichEditCore&) = delete;
    RichEditCore& operator=(const RichEditCore&) = delete;

    RichEditHost& Host() { return m_host; }
    const TextDocument& Document() const { return m_doc; }
    LineLayout& Layout() { return m_layout; }
    bool ReadOnly() const;
    // How many times the content changed (every edit, stream-in and set text).
    ULONG ChangeCount() const { return m_changes; }

    // ---- selection ----
    CHARRANGE Selection() const;
    LONG Anchor() const { return m_anchor; }
    LONG Caret() const { return m_caret; }
    // Selects [anchor, caret) (clamped), telling the parent when ENM_SELCHANGE asks for it.
    void SetSel(LONG anchor, LONG caret);
    // Moves the caret (extending the selection when extend), ends the typing group, scrolls.
    void MoveCaret(LONG pos, bool extend);
    // SEL_EMPTY, SEL_TEXT, SEL_OBJECT... of the selection.
    WORD SelectionType() const;

    // ---- edits ----
    // Replaces [start, end) by insert, recording undo when undo says so, keeping objects, lines,
    // links and the modify flag right; the selection becomes the caret after the insert.
    void ReplaceRange(LONG start, LONG end, const RichText& insert, UndoMode undo, EditKind kind);
    void ReplaceSelection(const RichText& insert, UndoMode undo, EditKind kind);
    // Plain text in the format that text typed at the selection takes.
    RichText PlainInsert(std::u16string_view text) const;
    // Replaces the whole content (stream-in, set text): undo emptied, caret at the start.
    void SetContent(RichText rich);
    // Typed text: within the text limit, one undo step for consecutive typing.
    void TypeText(std::u16string_view text);
    // Backspace (direction -1) or Delete (1): the selection, or one character (a surrogate
    // pair whole).
    void DeleteAtCaret(int direction);
    // Takes the selection away (Cut, Clear).
    void DeleteSelection();
    // EM_UNDO selects the text it put back; EM_REDO (where the documentation leaves the
    // selection open) leaves the caret after the text it made again, as after the edit itself.
    // A new edit ends what can be redone.
    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    void ClearUndo() { m_undo.Clear(); }
    void StopUndoMerging() { m_undo.StopMerging(); }
    size_t SetUndoLimit(size_t limit);

    // ---- formats ----
    // A character format change: SCF_DEFAULT the default format, SCF_ALL all text, else the
    // selection (with SCF_WORD the word at an empty selection); an empty selection sets the
    // format of what is typed next.
    void SetCharFormat(DWORD flags, const FormatChange& change);
    // The default format (SCF_DEFAULT) or that of the selection, and the CFM_* bits that hold
    // for all of it.
    DWORD GetCharFormat(DWORD flags, CharFormat& format) const;
    // Applies change to the format of every paragraph the selection touches.
    void ChangeParagraphs(const std::function<void(ParaFormat&)>& change);
    ParaFormat SelectionParagraphFormat() const { return m_doc.ParagraphFormatAt(Selection().cpMin); }

    // ---- text out ----
    // Characters, with paragraph ends as CR LF when crlf; bytes in codePage (1200 for UTF-16).
    LONG TextLength(bool crlf) const;
    LONG CodePageLength(UINT codePage, bool crlf) const;
    std::string ToAnsi(std::u16string_view text) const;
    std::u16string FromAnsi(std::string_view text) const;

    // ---- find ----
    // EM_FINDTEXT(EX) in range with FR_* flags; the start found (-1 for none), and its range.
    LONG Find(DWORD flags, CHARRANGE range, std::u16string_view what, CHARRANGE* found) const;

    // ---- streams ----
    LRESULT StreamIn(DWORD format, EDITSTREAM* stream);
    LRESULT StreamOut(DWORD format, EDITSTREAM* stream);

    // ---- clipboard ----
    // Puts the selection on the clipboard; false when nothing went there.
    bool Copy(DWORD reason);
    void Paste(UINT format);
    bool CanPaste(UINT format);

    // ---- embedded objects ----
    // Storages from the callback for each new object; returns insert without the objects the
    // callback refused.
    RichText AdmitObjects(RichText insert, LONG at);
    void SetCallback(IRichEditOleCallback* callback);
    IRichEditOleCallback* Callback() const { return m_callback; }
    void ReleaseStorages();

    // ---- links ----
    void SetAutoUrlDetect(bool on);
    bool AutoUrlDetect() const { return m_autoUrl; }
    // The link run under a point in client coordinates ({-1, -1} for none).
    CHARRANGE LinkAt(POINT pt);

    // ---- the view ----
    const RECT& FormatRect() const { return m_rect; }
    // EM_SETRECT (nullptr: the client area again).
    void SetRect(const RECT* rect);
    // WM_SIZE: the client area, which is the formatting rectangle again.
    void SetClientSize(LONG width, LONG height);
    // EM_SETTARGETDEVICE's line width: 0 wrap at the window, 1 no wrap, else twips.
    void SetTargetLineWidth(LONG lineWidth);
    LONG FirstVisibleLine() const { return m_firstVisible; }
    void ScrollLines(LONG lines);
    void ScrollToCaret();
    int VisibleHeight() const;
    // The character position under a point in client coordinates.
    LONG CharFromPoint(POINT pt);
    // The top-left corner, in client coordinates, of the character at pos.
    POINT PointFromChar(LONG pos);
    bool HasFocus() const { return m_focus; }
    void SetFocus(bool focus);
    // Whether the selection is drawn: with the focus or ES_NOHIDESEL, unless hidden.
    bool SelectionShown();
    void HideSelection(bool hide);
    // The background set with EM_SETBKGNDCOLOR, or nothing for the system's window colour.
    std::optional<COLORREF> Background() const
    {
        return m_systemBackground ? std::nullopt : std::optional<COLORREF>(m_background);
    }
    // Sets the background (system: the window colour); returns the one before.
    COLORREF SetBackground(bool system, COLORREF color);

    // ---- settings ----
    DWORD EventMask() const { return m_eventMask; }
    DWORD SetEventMask(DWORD mask);
    LONG TextLimit() const { return m_limit; }
    void SetTextLimit(LONG limit) { m_limit = limit; }
    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

private:
    void Relayout();
    // Undo (true) or redo one step.
    bool TakeUndoStep(bool undo);
    void AfterChange();
    void NotifySelChange();
    void ReportDeletedObjects(LONG start, LONG end);
    void DetectUrls(LONG start, LONG end);

    RichEditHost& m_host;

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
    DWORD m_eventMask = 0;
    LONG m_limit = 32767; // characters the user may type or paste
    LONG m_firstVisible = 0;
    RECT m_rect{};       // formatting rectangle
    RECT m_client{};     // client rectangle from WM_SIZE
    bool m_rectSet = false;
    LONG m_targetLineWidth = 0; // EM_SETTARGETDEVICE: 0 wrap at the window, 1 no wrap, else twips
    COLORREF m_background = 0xFFFFFF;
    bool m_systemBackground = true;
    ULONG m_changes = 0;
    IRichEditOleCallback* m_callback = nullptr;
    std::vector<IStorage*> m_storages;
};
} // namespace richedit
