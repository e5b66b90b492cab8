// The typed core of the rich edit engine: editing, undo, streams, find, clipboard, objects and
// the view's scroll position.
#include "platform/richedit/RichEditCore.h"

#include "platform/richedit/LargeBuffer.h"
#include "platform/richedit/RichEditRtf.h"
#include "platform/richedit/TextFind.h"
#include "platform/richedit/UrlScan.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstring>

namespace richedit
{
namespace
{
// The most that one stream callback is asked to supply or to take.
constexpr DWORD kStreamChunk = 64 * 1024;
// Windows' identifier for UTF-16, whose byte length follows from the character count alone.
constexpr UINT kUnicodeCodePage = 1200;

LONG Len(const std::u16string& s)
{
    return static_cast<LONG>(s.size());
}
} // namespace

RichEditCore::RichEditCore(TextMeasurer& measurer, RichEditHost& host)
    : m_host(host), m_layout(measurer)
{
    // The first layout is built by hand; from then on the layout hears of edits as an observer of
    // the document.
    m_layout.Build(m_doc);
    m_doc.AddObserver(&m_layout);
}

RichEditCore::~RichEditCore()
{
    // The layout is detached before members are destroyed, and the storages are released before
    // the callback they came from.
    m_doc.RemoveObserver(&m_layout);
    ReleaseStorages();
    SetCallback(nullptr);
}

CHARRANGE RichEditCore::Selection() const
{
    // The anchor may lie after the caret when the selection was made backwards: anchor 9 and caret
    // 4 give {4, 9}. Code that needs the direction has to use the two members.
    return {std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)};
}

bool RichEditCore::SelectionShown()
{
    return !m_hideSelection && (m_focus || (m_host.Style() & ES_NOHIDESEL));
}

bool RichEditCore::ReadOnly() const
{
    return (m_host.Style() & ES_READONLY) != 0;
}

std::string RichEditCore::ToAnsi(std::u16string_view text) const
{
    return platform::FromUtf16(text, CP_ACP);
}

std::u16string RichEditCore::FromAnsi(std::string_view text) const
{
    return platform::ToUtf16(text, CP_ACP);
}

// ---- editing core ----

RichText RichEditCore::PlainInsert(std::u16string_view text) const
{
    RichText insert;
    insert.text.assign(text);
    const CHARRANGE sel = Selection();
    // A format chosen with nothing selected waits in m_insertFormat and wins over the format found
    // at the insertion point.
    insert.AddRun(0, m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(sel.cpMin));
    return insert;
}

void RichEditCore::ReplaceRange(LONG start, LONG end, const RichText& insert, UndoMode undo,
                                  EditKind kind)
{
    // The way for recorded text edits: typing, paste, deletion and streaming into the selection
    // all end here. Positions outside the text are clamped and a reversed range is turned round.
    const LONG length = m_doc.Length();
    start = std::clamp<LONG>(start, 0, length);
    end = std::clamp<LONG>(end, 0, length);
    if (end < start)
        std::swap(start, end);
    if (start == end && insert.text.empty())
        return;
    // Has to come before the replacement, since the objects are counted in the text that is about
    // to go.
    ReportDeletedObjects(start, end);
    // The old content is copied while it is still in the document. With the start and the inserted
    // length, the command has what it needs to swap the two back.
    if (undo == UndoMode::Record)
        m_undo.Push(std::make_unique<ReplaceCommand>(start, m_doc.Slice(start, end),
                                                     Len(insert.text), kind));
    m_doc.Replace(start, end, insert); // the layout follows as the document's observer
    const LONG inserted = Len(insert.text);
    // Runs on the new text, as the inserted characters may complete or break a URL.
    if (m_autoUrl)
        DetectUrls(start, start + inserted);
    // The pending format is used up by this edit; PlainInsert has already copied it into the
    // insert.
    m_insertFormat.reset();
    // The caret goes behind the insert: two characters put over 5..8 leave it at 7. The selection
    // is settled before AfterChange, so a host told of the change finds the final positions.
    SetSel(start + inserted, start + inserted);
    AfterChange();
}

void RichEditCore::ReplaceSelection(const RichText& insert, UndoMode undo, EditKind kind)
{
    const CHARRANGE sel = Selection();
    ReplaceRange(sel.cpMin, sel.cpMax, insert, undo, kind);
}

void RichEditCore::SetContent(RichText rich)
{
    // Replaces the whole document without an undo step. The callback still hears of each object
    // that goes.
    ReportDeletedObjects(0, m_doc.Length());
    const CharFormat defaults = m_doc.DefaultFormat();
    // Content without formatting gets one run in the default format, so that its text has a format
    // from position 0.
    if (rich.runs.empty())
        rich.AddRun(0, defaults);
    // The control's own default format outlives the content; one that came with the new text is
    // overwritten.
    rich.defaultFormat = defaults;
    m_doc.SetRich(std::move(rich));
    // Recorded commands hold positions in the old text and would damage the new one.
    m_undo.Clear();
    m_insertFormat.reset();
    if (m_autoUrl)
        DetectUrls(0, m_doc.Length());
    m_firstVisible = 0;
    SetSel(0, 0);
    AfterChange();
}

void RichEditCore::Relayout()
{
    const DWORD style = m_host.Style();
    int width = 0;
    // A target width of 1 gives the layout a width of 0, the same as a single-line control without
    // a target. Larger targets are in twips, and a multiline control without a target takes the
    // width of the formatting rectangle.
    if (m_targetLineWidth == 1)
        width = 0;
    else if (m_targetLineWidth > 1)
        width = m_layout.TwipsToX(m_targetLineWidth);
    else if (style & ES_MULTILINE)
        width = std::max<LONG>(0, ClampToLong(int64_t{m_rect.right} - m_rect.left));
    // Lines are built again only for a new width, as that goes through the whole document. The
    // scroll position is clamped in both cases, because fewer lines may be left than before.
    if (width != m_layout.Width())
    {
        m_layout.SetWidth(width);
        m_layout.Build(m_doc);
    }
    m_firstVisible = std::clamp<LONG>(m_firstVisible, 0, m_layout.LineCount() - 1);
    m_host.Invalidate();
}

void RichEditCore::AfterChange()
{
    // The host's command comes last, when counter, flag and repaint request are in place, because
    // its handler may call back into the control.
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
    if (m_eventMask & ENM_CHANGE)
        m_host.NotifyCommand(EN_CHANGE);
}

void RichEditCore::SetSel(LONG anchor, LONG caret)
{
    const LONG length = m_doc.Length();
    // Both ends are clamped, so a negative position becomes 0 and one beyond the text becomes its
    // end. Setting the selection it already has causes neither a repaint nor a notification.
    anchor = std::clamp<LONG>(anchor, 0, length);
    caret = std::clamp<LONG>(caret, 0, length);
    const bool changed = anchor != m_anchor || caret != m_caret;
    m_anchor = anchor;
    m_caret = caret;
    if (changed)
    {
        m_host.Invalidate();
        NotifySelChange();
    }
}

void RichEditCore::NotifySelChange()
{
    if (!(m_eventMask & ENM_SELCHANGE))
        return;
    SELCHANGE change{};
    change.chrg = Selection();
    change.seltyp = SelectionType();
    m_host.NotifyParent(&change, EN_SELCHANGE);
}

// ---- embedded objects ----

RichText RichEditCore::AdmitObjects(RichText insert, LONG at)
{
    // Asks the callback about each object before it enters the document. Without a callback every
    // object is admitted. The result may be shorter than the insert, so callers measure it
    // afterwards.
    if (insert.objects.empty() || !m_callback)
        return insert;
    std::vector<LONG> refused;
    for (const auto& [pos, object] : insert.objects)
    {
        IStorage* storage = nullptr;
        if (FAILED(m_callback->GetNewStorage(&storage)) || !storage)
        {
            refused.push_back(pos);
            continue;
        }
        CLSID clsid{};
        // The host is given the position in the document and not the one in the insert: object 3
        // of text going in at 10 is asked about at 13.
        if (FAILED(m_callback->QueryInsertObject(&clsid, storage, at + pos)))
        {
            storage->Release();
            refused.push_back(pos);
            continue;
        }
        // An admitted object's storage is kept, with its reference, until ReleaseStorages; a
        // refused one was released above.
        m_storages.push_back(storage);
    }
    // Take refused objects out, from the back so earlier positions stay right.
    for (auto it = refused.rbegin(); it != refused.rend(); ++it)
    {
        // A scratch document does the removal, so that text, runs and the positions of the other
        // objects shift together. An object takes up one character.
        TextDocument doc;
        doc.SetRich(insert);
        doc.Replace(*it, *it + 1, RichText());
        insert = doc.Slice(0, doc.Length());
    }
    return insert;
}

void RichEditCore::ReportDeletedObjects(LONG start, LONG end)
{
    if (!m_callback)
        return;
    // The callback learns how many objects go, by one call for each, but not which ones.
    for (LONG n = m_doc.ObjectCount(start, end); n > 0; --n)
        m_callback->DeleteObject(nullptr);
}

void RichEditCore::ReleaseStorages()
{
    for (IStorage* storage : m_storages)
        storage->Release();
    // Emptied so that a second call, as when the destructor goes on to SetCallback, releases
    // nothing twice.
    m_storages.clear();
}

void RichEditCore::SetCallback(IRichEditOleCallback* callback)
{
    // The new callback is referenced before the old one is released. When both are the same
    // object, its count then cannot fall to zero in between.
    if (callback)
        callback->AddRef();
    if (m_callback)
    {
        // The storages came from the old callback's root: give them back before it goes.
        ReleaseStorages();
        m_callback->Release();
    }
    m_callback = callback;
}

// ---- URL detection ----

void RichEditCore::DetectUrls(LONG start, LONG end)
{
    // With paragraph ends at 2 and 8, an edit at 5 is widened to 3..8. Neither end mark is part of
    // the scanned range.
    const LONG length = m_doc.Length();
    // Whole paragraphs around the change, so a URL cut or joined by the edit is seen whole.
    start = std::clamp<LONG>(start, 0, length);
    end = std::clamp<LONG>(end, start, length);
    while (start > 0 && m_doc.CharAt(start - 1) != kParagraphEnd)
        --start;
    while (end < length && m_doc.CharAt(end) != kParagraphEnd)
        ++end;
    // Links in the scanned paragraphs follow the URLs found there.
    m_doc.MarkDetectedLinks(start, end, FindUrls(m_doc.Range(start, end), start));
}

// ---- streaming ----

LRESULT RichEditCore::StreamIn(DWORD format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    // The callback writes straight onto the end of the bytes read so far.
    GrowingBytes collected;
    // Runs until the callback reports an error or delivers nothing. Room for a full chunk is
    // offered each time, but only the bytes that came are committed.
    while (true)
    {
        char* const to = collected.Extend(kStreamChunk);
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie, reinterpret_cast<LPBYTE>(to),
                                                static_cast<LONG>(kStreamChunk), &got);
        if (error != 0)
        {
            stream->dwError = error;
            break;
        }
        // The count is the callback's own claim; it is held to the room offered before it is used
        // as a length.
        got = std::clamp<LONG>(got, 0, static_cast<LONG>(kStreamChunk));
        if (got == 0)
            break;
        collected.Commit(static_cast<size_t>(got));
    }
    const std::string_view bytes = collected.View();
    // An error after some data does not discard that data: it is read in as usual, and dwError
    // still tells the caller.
    if (stream->dwError != 0 && bytes.empty())
        return 0;

    RichText rich;
    // The low four bits name the format, the higher ones are flags: SF_RTF with SFF_SELECTION is
    // 0x8002 and gives 2.
    const DWORD kind = format & 0x0F;
    if (kind == SF_RTF || kind == SF_RTFNOOBJS)
    {
        if (!ReadRtfDocument(bytes, rich))
        {
            stream->dwError = static_cast<DWORD>(E_NOTIMPL);
            return 0;
        }
        if (kind == SF_RTFNOOBJS)
        {
            // Each object's character becomes a space instead of being removed, so the text keeps
            // its length and the runs their positions.
            for (auto it = rich.objects.rbegin(); it != rich.objects.rend(); ++it)
                rich.text[it->first] = u' ';
            rich.objects.clear();
        }
    }
    else
    {
        // Plain text, also when it starts like RTF.
        std::u16string text;
        if (format & SF_UNICODE)
        {
            // An odd last byte is dropped: 7 bytes make 3 characters. They are copied rather than
            // cast, since a byte buffer need not be aligned for char16_t.
            text.resize(bytes.size() / 2);
            std::memcpy(text.data(), bytes.data(), text.size() * 2);
        }
        else
            text = FromAnsi(bytes);
        rich.text = ToEngineText(text);
    }
    // Taken before objects are admitted, so objects that the host refuses are still counted.
    const LONG count = Len(rich.text);
    if (format & SFF_SELECTION)
    {
        // Plain text brings no runs and takes the format at the insertion point; RTF text keeps
        // its own.
        if (rich.runs.empty())
            rich.AddRun(0, m_doc.InsertionFormatAt(Selection().cpMin));
        rich = AdmitObjects(std::move(rich), Selection().cpMin);
        ReplaceSelection(rich, UndoMode::Record, EditKind::Other);
    }
    else
    {
        rich = AdmitObjects(std::move(rich), 0);
        SetContent(std::move(rich));
        // After SetContent, which marks the document modified: freshly loaded content counts as
        // unmodified. Streaming into the selection is an edit and leaves the mark set.
        m_modified = false;
    }
    return count;
}

LRESULT RichEditCore::StreamOut(DWORD format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    const CHARRANGE sel = Selection();
    const bool selection = (format & SFF_SELECTION) != 0;
    const LONG start = selection ? sel.cpMin : 0;
    const LONG end = selection ? sel.cpMax : m_doc.Length();
    std::string bytes;
    const DWORD kind = format & 0x0F;
    if (kind == SF_RTF || kind == SF_RTFNOOBJS)
    {
        RichText slice = m_doc.Slice(start, end);
        if (kind == SF_RTFNOOBJS)
            slice.objects.clear();
        bytes = WriteRtfDocument(slice);
        // The writer signals failure with an empty result, even for an empty range.
        if (bytes.empty())
        {
            stream->dwError = static_cast<DWORD>(E_NOTIMPL);
            return 0;
        }
    }
    else
    {
        std::u16string text(m_doc.Range(start, end));
        if (format & SF_UNICODE)
        {
            const std::u16string crlf = WithCrLf(text);
            bytes.assign(reinterpret_cast<const char*>(crlf.data()), crlf.size() * 2);
        }
        else
            bytes = ToCodePageText(text, CP_ACP);
    }
    size_t done = 0;
    // The callback may take less than it is offered, and the next call goes on from there. If it
    // takes everything, 150,000 bytes go out as 65,536, 65,536 and 18,928. Taking nothing ends the
    // stream without an error.
    while (done < bytes.size())
    {
        const LONG want = static_cast<LONG>(std::min<size_t>(kStreamChunk, bytes.size() - done));
        LONG written = 0;
        const DWORD error = stream->pfnCallback(
            stream->dwCookie, reinterpret_cast<LPBYTE>(bytes.data() + done), want, &written);
        if (error != 0)
        {
            stream->dwError = error;
            break;
        }
        if (written <= 0)
            break;
        done += static_cast<size_t>(std::min(written, want));
    }
    // Unicode text is counted in characters, so 1000 bytes are returned as 500; the other formats
    // return bytes.
    return static_cast<LRESULT>((format & SF_UNICODE) && kind == SF_TEXT ? done / 2 : done);
}

// ---- formats ----

void RichEditCore::SetCharFormat(DWORD flags, const FormatChange& change)
{
    if (flags == SCF_DEFAULT)
    {
        // Text in the old default format follows the default; the layout measures again.
        m_doc.ChangeDefaultFormat(change);
        m_host.Invalidate();
        return;
    }
    LONG start = 0;
    LONG end = m_doc.Length();
    if (!(flags & SCF_ALL))
    {
        const CHARRANGE sel = Selection();
        start = sel.cpMin;
        end = sel.cpMax;
        // A caret in a word selects that word for the change: in "one two" a caret at 5 gives
        // 4..7. Beside no word the range stays empty and falls through to the pending format.
        if (start == end && (flags & SCF_WORD))
        {
            while (start > 0 && IsWordChar(m_doc.CharAt(start - 1)))
                --start;
            while (end < m_doc.Length() && IsWordChar(m_doc.CharAt(end)))
                ++end;
        }
        if (start == end)
        {
            // With nothing to format, the change is laid over an earlier pending format, so bold
            // followed by italic gives both. PlainInsert uses the result, and the next
            // ReplaceRange clears it.
            CharFormat next = m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(start);
            change.ApplyTo(next);
            m_insertFormat = next;
            return;
        }
    }
    if (start == end)
        return;
    // Recorded as a replacement of the text by text of the same length, with the old formatting in
    // the slice. It must be pushed before ApplyFormat changes the runs.
    m_undo.Push(std::make_unique<ReplaceCommand>(start, m_doc.Slice(start, end), end - start,
                                                 EditKind::Other));
    m_doc.ApplyFormat(start, end, change);
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
}

DWORD RichEditCore::GetCharFormat(DWORD flags, CharFormat& format) const
{
    if (flags == SCF_DEFAULT)
    {
        format = m_doc.DefaultFormat();
        return CFM_ALL | CFM_BACKCOLOR;
    }
    const CHARRANGE sel = Selection();
    if (sel.cpMin == sel.cpMax)
    {
        // Shows what typed text would look like, including a pending format that no text in the
        // document has yet.
        format = m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(sel.cpMin);
        return CFM_ALL | CFM_BACKCOLOR;
    }
    return m_doc.CommonMask(sel.cpMin, sel.cpMax, format);
}

void RichEditCore::ChangeParagraphs(const std::function<void(ParaFormat&)>& change)
{
    const CHARRANGE sel = Selection();
    LONG start = sel.cpMin;
    // The change applies to whole paragraphs, so the first one is taken from its start even when
    // the selection begins inside it.
    while (start > 0 && m_doc.CharAt(start - 1) != kParagraphEnd)
        --start;
    // Every paragraph that the selection touches gets an entry of its own, each from the
    // format it had.
    std::vector<LONG> starts{start};
    // With paragraph ends at 3 and 7, a selection of 1..6 gives the starts 0 and 4.
    for (LONG i = start; i < sel.cpMax && i < m_doc.Length(); ++i)
        if (m_doc.CharAt(i) == kParagraphEnd && i + 1 <= sel.cpMax)
            starts.push_back(i + 1);
    std::vector<ParaFormat> formats;
    for (LONG s : starts)
    {
        formats.push_back(m_doc.ParagraphFormatAt(s));
        change(formats.back());
    }
    // Written only after every format has been read, so that an entry made for one paragraph is
    // not picked up as the old format of the next.
    for (size_t i = 0; i < starts.size(); ++i)
        m_doc.SetParagraphFormat(starts[i], formats[i]);
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
}

// ---- text out ----

LONG RichEditCore::TextLength(bool crlf) const
{
    // A paragraph end is one character in the document and two as CR LF: 10 characters with 2
    // paragraph ends make 12.
    return m_doc.Length() + (crlf ? m_doc.ParagraphEndCount() : 0);
}

LONG RichEditCore::CodePageLength(UINT codePage, bool crlf) const
{
    // From the document's counts: nothing is copied or converted.
    codePage = platform::ResolveCodePage(codePage);
    if (codePage == kUnicodeCodePage)
        return TextLength(crlf) * 2;
    return m_doc.CodePageLength(codePage, crlf);
}

// ---- find ----

LONG RichEditCore::Find(DWORD flags, CHARRANGE range, std::u16string_view what,
                        CHARRANGE* found) const
{
    const FindResult r = FindText(m_doc.Text(), range.cpMin, range.cpMax, what, flags);
    // The range is optional and is filled in whatever the outcome of the search.
    if (found)
        *found = {r.start, r.end};
    return r.start;
}

// ---- clipboard ----

bool RichEditCore::Copy(DWORD reason)
{
    CHARRANGE sel = Selection();
    if (sel.cpMin == sel.cpMax)
        return false;
    if (m_callback)
    {
        LPDATAOBJECT data = nullptr;
        const HRESULT hr = m_callback->GetClipboardData(&sel, reason, &data);
        // A data object of the host's own cannot go on this clipboard: the engine always
        // builds the clipboard data itself, and only a refusal other than E_NOTIMPL stops it.
        if (FAILED(hr) && hr != E_NOTIMPL)
            return false;
    }
    const RichText slice = m_doc.Slice(sel.cpMin, sel.cpMax);
    // All three clipboard forms come from the same slice; the ANSI text is converted from the CR
    // LF text, so their line ends agree.
    const std::u16string unicode = WithCrLf(slice.text);
    return m_host.SetClipboard(WriteRtfDocument(slice), unicode, ToAnsi(unicode));
}

bool RichEditCore::CanPaste(UINT format)
{
    const UINT rtf = m_host.RtfClipboardFormat();
    if (format == 0)
        return m_host.ClipboardHas(ClipFormat::Rtf) || m_host.ClipboardHas(ClipFormat::Unicode) ||
               m_host.ClipboardHas(ClipFormat::Ansi);
    // Either text form will do for a request for the other; only RTF has to be there as itself.
    if (format == CF_TEXT)
        return m_host.ClipboardHas(ClipFormat::Ansi) || m_host.ClipboardHas(ClipFormat::Unicode);
    if (format == CF_UNICODETEXT)
        return m_host.ClipboardHas(ClipFormat::Unicode) || m_host.ClipboardHas(ClipFormat::Ansi);
    if (rtf != 0 && format == rtf)
        return m_host.ClipboardHas(ClipFormat::Rtf);
    return false;
}

void RichEditCore::Paste(UINT format)
{
    if (ReadOnly() || !CanPaste(format))
        return;
    const UINT rtfFormat = m_host.RtfClipboardFormat();
    if (m_callback)
    {
        // The callback gets the format by pointer and may change it; what it leaves there decides
        // what is read below.
        CLIPFORMAT cf = static_cast<CLIPFORMAT>(format);
        if (FAILED(m_callback->QueryAcceptData(nullptr, &cf, RECO_PASTE, TRUE, nullptr)))
            return;
        format = cf;
    }
    RichText insert;
    bool have = false;
    // Tries the richest form first. RTF that cannot be read leaves have false, and the paste goes
    // on with Unicode and then ANSI text. A request for CF_TEXT goes straight to ANSI.
    if ((format == 0 || (rtfFormat != 0 && format == rtfFormat)))
        if (auto rtf = m_host.GetClipboard(ClipFormat::Rtf))
            have = ReadRtfDocument(*rtf, insert);
    if (!have && format != CF_TEXT)
        if (auto wide = m_host.GetClipboard(ClipFormat::Unicode))
        {
            std::u16string text(wide->size() / 2, u'\0');
            std::memcpy(text.data(), wide->data(), text.size() * 2);
            // Clipboard text ends at its first NUL, and the memory block may be longer, so the
            // rest is cut off.
            text.resize(std::char_traits<char16_t>::length(text.c_str()));
            insert = PlainInsert(ToEngineText(text));
            have = true;
        }
    if (!have)
        if (auto ansi = m_host.GetClipboard(ClipFormat::Ansi))
        {
            insert = PlainInsert(ToEngineText(FromAnsi(ansi->c_str())));
            have = true;
        }
    if (!have)
        return;
    const CHARRANGE sel = Selection();
    // The selected text will go, so its length counts as room: a limit of 100, 98 characters and 5
    // selected leave 7.
    const LONG room = m_limit - (m_doc.Length() - (sel.cpMax - sel.cpMin));
    if (room <= 0)
        return;
    if (Len(insert.text) > room)
    {
        // A paste that is too long is cut to fit, while TypeText refuses the whole text. Slicing
        // through a document cuts runs and objects along with the characters.
        TextDocument cut;
        cut.SetRich(insert);
        insert = cut.Slice(0, room);
    }
    // After the cut, so the host is not asked about objects that will not go in.
    insert = AdmitObjects(std::move(insert), sel.cpMin);
    m_undo.StopMerging();
    ReplaceSelection(insert, UndoMode::Record, EditKind::Other);
}

// ---- typing, undo and the rest of the typed calls ----

void RichEditCore::TypeText(std::u16string_view text)
{
    if (ReadOnly() || text.empty())
        return;
    const CHARRANGE sel = Selection();
    if (m_doc.Length() - (sel.cpMax - sel.cpMin) + Len(std::u16string(text)) > m_limit)
        return;
    if (sel.cpMin != sel.cpMax)
        m_undo.StopMerging();
    // Only text typed at a bare caret is recorded as typing. Typing over a selection also removes
    // text and is recorded as an edit of its own.
    ReplaceSelection(PlainInsert(text), UndoMode::Record,
                     sel.cpMin == sel.cpMax ? EditKind::Typing : EditKind::Other);
    ScrollToCaret();
}

void RichEditCore::DeleteAtCaret(int direction)
{
    if (ReadOnly())
        return;
    // An existing selection is deleted whatever the direction; only a bare caret picks a
    // neighbouring character.
    CHARRANGE sel = Selection();
    m_undo.StopMerging();
    if (sel.cpMin == sel.cpMax)
    {
        if (direction < 0)
        {
            if (sel.cpMin == 0)
                return;
            sel.cpMin -= 1;
            // A character outside the basic plane is two units, high surrogate then low. With the
            // pair at 4 and 5, deleting back from 6 removes 4..6; taking one unit would leave a
            // broken half.
            if (sel.cpMin > 0 && (m_doc.CharAt(sel.cpMin) & 0xFC00) == 0xDC00 &&
                (m_doc.CharAt(sel.cpMin - 1) & 0xFC00) == 0xD800)
                sel.cpMin -= 1;
        }
        else
        {
            if (sel.cpMax >= m_doc.Length())
                return;
            sel.cpMax += 1;
            // Going forward, the unit just taken in is tested: a high surrogate takes the next
            // unit with it.
            if (sel.cpMax < m_doc.Length() && (m_doc.CharAt(sel.cpMax - 1) & 0xFC00) == 0xD800)
                sel.cpMax += 1;
        }
    }
    ReplaceRange(sel.cpMin, sel.cpMax, RichText(), UndoMode::Record, EditKind::Other);
    m_undo.StopMerging();
    ScrollToCaret();
}

void RichEditCore::MoveCaret(LONG pos, bool extend)
{
    // Moving the caret ends the running typing step, so text typed at the new place is undone
    // separately.
    m_undo.StopMerging();
    SetSel(extend ? m_anchor : pos, pos);
    ScrollToCaret();
}

bool RichEditCore::Undo()
{
    return TakeUndoStep(true);
}

bool RichEditCore::Redo()
{
    return TakeUndoStep(false);
}

bool RichEditCore::TakeUndoStep(bool undo)
{
    if (ReadOnly())
        return false;
    LONG start = 0;
    LONG end = 0;
    // The undo stack applies the step to the document and returns the range it touched. When there
    // is no step, selection and modified state stay as they are.
    if (!(undo ? m_undo.Undo(m_doc, start, end) : m_undo.Redo(m_doc, start, end)))
        return false;
    // Undo selects what it put back; redo leaves the caret after what it made again.
    SetSel(undo ? start : end, end);
    AfterChange();
    ScrollToCaret();
    return true;
}

size_t RichEditCore::SetUndoLimit(size_t limit)
{
    m_undo.SetLimit(limit);
    // Returns the limit in force, which the stack decides.
    return m_undo.Limit();
}

void RichEditCore::DeleteSelection()
{
    const CHARRANGE sel = Selection();
    if (ReadOnly() || sel.cpMin == sel.cpMax)
        return;
    m_undo.StopMerging();
    ReplaceSelection(RichText(), UndoMode::Record, EditKind::Other);
    m_undo.StopMerging();
}

WORD RichEditCore::SelectionType() const
{
    const CHARRANGE sel = Selection();
    if (sel.cpMin == sel.cpMax)
        return SEL_EMPTY;
    const LONG objects = m_doc.ObjectCount(sel.cpMin, sel.cpMax);
    // An object fills one position, so the rest are characters: 5 positions with 1 object are 4
    // characters, giving text, multichar and object.
    const LONG chars = sel.cpMax - sel.cpMin - objects;
    WORD type = SEL_EMPTY;
    if (chars > 0)
        type |= SEL_TEXT | (chars > 1 ? SEL_MULTICHAR : 0);
    if (objects > 0)
        type |= SEL_OBJECT | (objects > 1 ? SEL_MULTIOBJECT : 0);
    return type;
}

void RichEditCore::SetAutoUrlDetect(bool on)
{
    m_autoUrl = on;
    if (m_autoUrl)
    {
        // Existing text is scanned once when detection is turned on. Turning it off leaves the
        // links already marked.
        DetectUrls(0, m_doc.Length());
        m_host.Invalidate();
    }
}

void RichEditCore::SetClientSize(LONG width, LONG height)
{
    m_client = {0, 0, width, height};
    // A new size sets the formatting rectangle to the client area again.
    m_rect = m_client;
    m_rectSet = false;
    Relayout();
}

void RichEditCore::SetTargetLineWidth(LONG lineWidth)
{
    m_targetLineWidth = lineWidth;
    Relayout();
}

void RichEditCore::ScrollLines(LONG lines)
{
    m_firstVisible = std::clamp<LONG>(ClampToLong(int64_t{m_firstVisible} + lines), 0,
                                      m_layout.LineCount() - 1);
    m_host.Invalidate();
}

void RichEditCore::SetFocus(bool focus)
{
    m_focus = focus;
    // Text typed after the focus returns starts a new undo step.
    if (!focus)
        m_undo.StopMerging();
    m_host.Invalidate();
}

void RichEditCore::HideSelection(bool hide)
{
    m_hideSelection = hide;
    m_host.Invalidate();
}

COLORREF RichEditCore::SetBackground(bool system, COLORREF color)
{
    // While the system colour was in use, white is returned as the old colour, whatever was
    // stored.
    const COLORREF old = m_systemBackground ? 0xFFFFFF : m_background;
    m_systemBackground = system;
    m_background = color;
    m_host.Invalidate();
    return old;
}

DWORD RichEditCore::SetEventMask(DWORD mask)
{
    const DWORD old = m_eventMask;
    m_eventMask = mask;
    return old;
}

// ---- the view ----

int RichEditCore::VisibleHeight() const
{
    // A rectangle whose bottom lies above its top counts as having no height.
    return std::max<LONG>(0, ClampToLong(int64_t{m_rect.bottom} - m_rect.top));
}

void RichEditCore::ScrollToCaret()
{
    const LONG line = m_layout.LineFromChar(m_caret);
    if (line < m_firstVisible)
    {
        m_firstVisible = line;
        m_host.Invalidate();
        return;
    }
    const int height = VisibleHeight();
    if (height <= 0)
        return;
    // The first line from which the caret's line still shows whole, found by its top.
    const int bottom = m_layout.LineTop(line + 1);
    m_firstVisible = std::min(line, std::max(m_firstVisible, m_layout.FirstLineFrom(bottom - height)));
    m_host.Invalidate();
}

void RichEditCore::SetRect(const RECT* rect)
{
    if (rect)
    {
        m_rect = *rect;
        m_rectSet = true;
    }
    else
    {
        m_rect = m_client;
        m_rectSet = false;
    }
    Relayout();
}

LONG RichEditCore::CharFromPoint(POINT pt)
{
    // From the control's coordinates to the document's: y 10 with a rectangle top of 4 and the
    // first visible line at 60 gives 66.
    const LONG y = ClampToLong(int64_t{pt.y} - m_rect.top + m_layout.LineTop(m_firstVisible));
    LONG line = m_layout.LineFromY(std::max<LONG>(0, y));
    // A point below the text belongs to the last line; one above it has been raised to 0 and finds
    // the first.
    if (y >= m_layout.LineTop(m_layout.LineCount()))
        line = m_layout.LineCount() - 1;
    return m_layout.CharFromX(m_doc, line, ClampToLong(int64_t{pt.x} - m_rect.left));
}

POINT RichEditCore::PointFromChar(LONG pos)
{
    pos = std::clamp<LONG>(pos, 0, m_doc.Length());
    const LONG line = m_layout.LineFromChar(pos);
    POINT pt;
    pt.x = ClampToLong(int64_t{m_rect.left} + m_layout.XOf(m_doc, pos));
    // The reverse of CharFromPoint. A position scrolled out above the view gives a y above the
    // rectangle, so the result need not be visible.
    pt.y = ClampToLong(int64_t{m_rect.top} + m_layout.LineTop(line) - m_layout.LineTop(m_firstVisible));
    return pt;
}

// ---- links ----

CHARRANGE RichEditCore::LinkAt(POINT pt)
{
    const LONG length = m_doc.Length();
    if (length == 0)
        return {-1, -1};
    // The character whose box holds the point: the one after the nearest caret position,
    // or the one before it when the point lies left of that position.
    LONG pos = CharFromPoint(pt);
    // CharFromPoint gives the nearest gap between characters: if gap 5 is at x 40 and the point at
    // 37, the point is on character 4.
    if (pos > 0 && (pos >= length || pt.x < PointFromChar(pos).x))
        --pos;
    const LayoutLine& line = m_layout.Line(m_layout.LineFromChar(pos));
    // A point in empty space still finds a nearest position, so the position must also lie within
    // its line's text to count as a hit.
    if (pos < line.start || pos >= line.start + line.TextLength() || !m_doc.FormatAt(pos).link)
        return {-1, -1};
    LONG start = pos;
    LONG end = pos + 1;
    // Only the link flag is compared, so linked characters that touch are returned as one range.
    while (start > 0 && m_doc.FormatAt(start - 1).link)
        --start;
    while (end < length && m_doc.FormatAt(end).link)
        ++end;
    return {start, end};
}

} // namespace richedit
