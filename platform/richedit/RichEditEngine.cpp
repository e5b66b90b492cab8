// Message handling of the rich edit engine.
#include "platform/richedit/RichEditEngine.h"

#include "platform/richedit/LargeBuffer.h"
#include "platform/richedit/RichEditRtf.h"
#include "platform/richedit/TextFind.h"
#include "platform/richedit/UrlScan.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace richedit
{
namespace
{
constexpr LONG kDefaultLimit = 32767;
constexpr LONG kExLimitDefault = 64000; // EM_EXLIMITTEXT with 0
constexpr DWORD kStreamChunk = 64 * 1024;
constexpr UINT kUnicodeCodePage = 1200;
constexpr int kWheelLines = 3;

// Sums and differences of message arguments are taken in 64 bits and clamped back, so that
// rectangles, points and counts at the ends of their range cannot overflow.
LONG ClampToLong(int64_t value)
{
    return static_cast<LONG>(std::clamp<int64_t>(value, std::numeric_limits<LONG>::min(),
                                                 std::numeric_limits<LONG>::max()));
}

LONG ClampIndent(int64_t twips)
{
    return static_cast<LONG>(std::clamp<int64_t>(twips, -kMaxIndentTwips, kMaxIndentTwips));
}

LONG Len(const std::u16string& s)
{
    return static_cast<LONG>(s.size());
}

// Copies text with a NUL into a buffer of capacity units; returns the units copied without
// the NUL. A double-byte character is not split.
template <typename Char>
LRESULT CopyOut(const std::basic_string<Char>& text, Char* buffer, size_t capacity, UINT codePage)
{
    if (!buffer || capacity == 0)
        return 0;
    size_t n = std::min(text.size(), capacity - 1);
    if constexpr (sizeof(Char) == 1)
    {
        if (n < text.size())
        {
            // Step back over a lead byte that would lose its trail byte.
            size_t i = 0;
            while (i < n)
            {
                const size_t step =
                    platform::IsLeadByte(codePage, static_cast<unsigned char>(text[i])) ? 2 : 1;
                if (i + step > n)
                    break;
                i += step;
            }
            n = i;
        }
    }
    std::copy(text.begin(), text.begin() + n, buffer);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

void FillCharFormat(const CharFormat& f, DWORD mask, void* out, UINT cbSize, UINT codePage)
{
    // The common head of all four layouts.
    auto* head = static_cast<CHARFORMATA*>(out);
    head->dwMask = mask;
    DWORD effects = EffectsOf(f);
    head->yHeight = f.sizeTwips;
    head->yOffset = 0;
    head->crTextColor = f.autoColor ? 0 : f.color;
    head->bCharSet = f.charset;
    head->bPitchAndFamily = 0;
    const bool wide = cbSize == sizeof(CHARFORMATW) || cbSize == sizeof(CHARFORMAT2W);
    if (wide)
    {
        auto* w = static_cast<CHARFORMATW*>(out);
        const size_t n = std::min<size_t>(f.face.size(), LF_FACESIZE - 1);
        std::copy(f.face.begin(), f.face.begin() + n, w->szFaceName);
        w->szFaceName[n] = 0;
    }
    else
    {
        const std::string face = platform::FromUtf16(f.face, codePage);
        CopyOut(face, head->szFaceName, LF_FACESIZE, codePage);
    }
    if (cbSize == sizeof(CHARFORMAT2A))
    {
        auto* c2 = static_cast<CHARFORMAT2A*>(out);
        c2->wWeight = f.bold ? 700 : 400;
        c2->crBackColor = f.hasHighlight ? f.highlight : 0;
        if (!f.hasHighlight)
            effects |= CFE_AUTOBACKCOLOR;
    }
    else if (cbSize == sizeof(CHARFORMAT2W))
    {
        auto* c2 = static_cast<CHARFORMAT2W*>(out);
        c2->wWeight = f.bold ? 700 : 400;
        c2->crBackColor = f.hasHighlight ? f.highlight : 0;
        if (!f.hasHighlight)
            effects |= CFE_AUTOBACKCOLOR;
    }
    head->dwEffects = effects;
}

bool ValidCharFormatSize(UINT cbSize)
{
    return cbSize == sizeof(CHARFORMATA) || cbSize == sizeof(CHARFORMATW) ||
           cbSize == sizeof(CHARFORMAT2A) || cbSize == sizeof(CHARFORMAT2W);
}

FormatChange ReadCharFormat(const void* in, UINT codePage)
{
    const auto* head = static_cast<const CHARFORMATA*>(in);
    FormatChange change;
    change.mask = head->dwMask;
    change.effects = head->dwEffects;
    const bool two = head->cbSize == sizeof(CHARFORMAT2A) || head->cbSize == sizeof(CHARFORMAT2W);
    if (!two)
        change.mask &= CFM_ALL; // CHARFORMAT has no room for the CHARFORMAT2 fields
    change.values.sizeTwips = std::clamp<LONG>(head->yHeight, 1, yHeightCharPtsMost * 20);
    change.values.color = head->crTextColor;
    change.values.charset = head->bCharSet;
    if (head->cbSize == sizeof(CHARFORMATW) || head->cbSize == sizeof(CHARFORMAT2W))
    {
        const auto* w = static_cast<const CHARFORMATW*>(in);
        size_t n = 0;
        while (n < LF_FACESIZE && w->szFaceName[n])
            ++n;
        change.values.face.assign(w->szFaceName, n);
    }
    else
    {
        const size_t n = strnlen(head->szFaceName, LF_FACESIZE);
        change.values.face = platform::ToUtf16(std::string_view(head->szFaceName, n), codePage);
    }
    if (head->cbSize == sizeof(CHARFORMAT2A))
        change.values.highlight = static_cast<const CHARFORMAT2A*>(in)->crBackColor;
    else if (head->cbSize == sizeof(CHARFORMAT2W))
        change.values.highlight = static_cast<const CHARFORMAT2W*>(in)->crBackColor;
    if (change.mask & CFM_WEIGHT)
    {
        const WORD weight = head->cbSize == sizeof(CHARFORMAT2A)
                                ? static_cast<const CHARFORMAT2A*>(in)->wWeight
                                : static_cast<const CHARFORMAT2W*>(in)->wWeight;
        change.mask |= CFM_BOLD;
        change.effects = (change.effects & ~CFE_BOLD) | (weight >= 550 ? CFE_BOLD : 0);
    }
    return change;
}
} // namespace

RichEditEngine::RichEditEngine(TextMeasurer& measurer, RichEditHost& host)
    : m_measurer(measurer), m_host(host), m_layout(measurer)
{
    m_layout.Build(m_doc);
    m_doc.AddObserver(&m_layout);
}

RichEditEngine::~RichEditEngine()
{
    m_doc.RemoveObserver(&m_layout);
    ReleaseStorages();
    SetCallback(nullptr);
}

CHARRANGE RichEditEngine::Selection() const
{
    return {std::min(m_anchor, m_caret), std::max(m_anchor, m_caret)};
}

bool RichEditEngine::SelectionShown()
{
    return !m_hideSelection && (m_focus || (m_host.Style() & ES_NOHIDESEL));
}

bool RichEditEngine::ReadOnly() const
{
    return (m_host.Style() & ES_READONLY) != 0;
}

std::string RichEditEngine::ToAnsi(std::u16string_view text) const
{
    return platform::FromUtf16(text, CP_ACP);
}

std::u16string RichEditEngine::FromAnsi(std::string_view text) const
{
    return platform::ToUtf16(text, CP_ACP);
}

// ---- editing core ----

RichText RichEditEngine::PlainInsert(std::u16string_view text) const
{
    RichText insert;
    insert.text.assign(text);
    const CHARRANGE sel = Selection();
    insert.AddRun(0, m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(sel.cpMin));
    return insert;
}

void RichEditEngine::ReplaceRange(LONG start, LONG end, const RichText& insert, Undo undo,
                                  EditKind kind)
{
    const LONG length = m_doc.Length();
    start = std::clamp<LONG>(start, 0, length);
    end = std::clamp<LONG>(end, 0, length);
    if (end < start)
        std::swap(start, end);
    if (start == end && insert.text.empty())
        return;
    ReportDeletedObjects(start, end);
    if (undo == Undo::Record)
        m_undo.Push(std::make_unique<ReplaceCommand>(start, m_doc.Slice(start, end),
                                                     Len(insert.text), kind));
    m_doc.Replace(start, end, insert); // the layout follows as the document's observer
    const LONG inserted = Len(insert.text);
    if (m_autoUrl)
        DetectUrls(start, start + inserted);
    m_insertFormat.reset();
    SetSel(start + inserted, start + inserted);
    AfterChange();
}

void RichEditEngine::ReplaceSelection(const RichText& insert, Undo undo, EditKind kind)
{
    const CHARRANGE sel = Selection();
    ReplaceRange(sel.cpMin, sel.cpMax, insert, undo, kind);
}

void RichEditEngine::SetContent(RichText rich)
{
    ReportDeletedObjects(0, m_doc.Length());
    const CharFormat defaults = m_doc.DefaultFormat();
    if (rich.runs.empty())
        rich.AddRun(0, defaults);
    rich.defaultFormat = defaults;
    m_doc.SetRich(std::move(rich));
    m_undo.Clear();
    m_insertFormat.reset();
    if (m_autoUrl)
        DetectUrls(0, m_doc.Length());
    m_firstVisible = 0;
    SetSel(0, 0);
    AfterChange();
}

void RichEditEngine::Relayout()
{
    const DWORD style = m_host.Style();
    int width = 0;
    if (m_targetLineWidth == 1)
        width = 0;
    else if (m_targetLineWidth > 1)
        width = m_targetLineWidth / 15; // twips at 96 dots per inch
    else if (style & ES_MULTILINE)
        width = std::max<LONG>(0, ClampToLong(int64_t{m_rect.right} - m_rect.left));
    if (width != m_layout.Width())
    {
        m_layout.SetWidth(width);
        m_layout.Build(m_doc);
    }
    m_firstVisible = std::clamp<LONG>(m_firstVisible, 0, m_layout.LineCount() - 1);
    m_host.Invalidate();
}

void RichEditEngine::AfterChange()
{
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
    if (m_eventMask & ENM_CHANGE)
        m_host.NotifyCommand(EN_CHANGE);
}

void RichEditEngine::SetSel(LONG anchor, LONG caret)
{
    const LONG length = m_doc.Length();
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

void RichEditEngine::NotifySelChange()
{
    if (!(m_eventMask & ENM_SELCHANGE))
        return;
    SELCHANGE change{};
    change.chrg = Selection();
    change.seltyp = static_cast<WORD>(HandleMessage(EM_SELECTIONTYPE, 0, 0));
    m_host.NotifyParent(&change, EN_SELCHANGE);
}

// ---- embedded objects ----

RichText RichEditEngine::AdmitObjects(RichText insert, LONG at)
{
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
        if (FAILED(m_callback->QueryInsertObject(&clsid, storage, at + pos)))
        {
            storage->Release();
            refused.push_back(pos);
            continue;
        }
        m_storages.push_back(storage);
    }
    // Take refused objects out, from the back so earlier positions stay right.
    for (auto it = refused.rbegin(); it != refused.rend(); ++it)
    {
        TextDocument doc;
        doc.SetRich(insert);
        doc.Replace(*it, *it + 1, RichText());
        insert = doc.Slice(0, doc.Length());
    }
    return insert;
}

void RichEditEngine::ReportDeletedObjects(LONG start, LONG end)
{
    if (!m_callback)
        return;
    for (LONG n = m_doc.ObjectCount(start, end); n > 0; --n)
        m_callback->DeleteObject(nullptr);
}

void RichEditEngine::ReleaseStorages()
{
    for (IStorage* storage : m_storages)
        storage->Release();
    m_storages.clear();
}

void RichEditEngine::SetCallback(IRichEditOleCallback* callback)
{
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

void RichEditEngine::DetectUrls(LONG start, LONG end)
{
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

LRESULT RichEditEngine::StreamIn(DWORD format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    // The callback writes straight onto the end of the bytes read so far.
    std::string bytes;
    while (true)
    {
        const size_t had = bytes.size();
        if (bytes.capacity() < had + kStreamChunk)
        {
            bytes.reserve(std::max(bytes.capacity() * 2, had + kStreamChunk));
            AdviseHugePages(bytes.data() + had, bytes.capacity() - had);
        }
        bytes.resize(had + kStreamChunk);
        LONG got = 0;
        const DWORD error = stream->pfnCallback(stream->dwCookie,
                                                reinterpret_cast<LPBYTE>(bytes.data() + had),
                                                static_cast<LONG>(kStreamChunk), &got);
        got = std::clamp<LONG>(got, 0, static_cast<LONG>(kStreamChunk));
        bytes.resize(had + static_cast<size_t>(error != 0 ? 0 : got));
        if (error != 0)
        {
            stream->dwError = error;
            break;
        }
        if (got == 0)
            break;
    }
    if (stream->dwError != 0 && bytes.empty())
        return 0;

    RichText rich;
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
            text.resize(bytes.size() / 2);
            std::memcpy(text.data(), bytes.data(), text.size() * 2);
        }
        else
            text = FromAnsi(bytes);
        rich.text = ToEngineText(text);
    }
    const LONG count = Len(rich.text);
    if (format & SFF_SELECTION)
    {
        if (rich.runs.empty())
            rich.AddRun(0, m_doc.InsertionFormatAt(Selection().cpMin));
        rich = AdmitObjects(std::move(rich), Selection().cpMin);
        ReplaceSelection(rich, Undo::Record, EditKind::Other);
    }
    else
    {
        rich = AdmitObjects(std::move(rich), 0);
        SetContent(std::move(rich));
        m_modified = false;
    }
    return count;
}

LRESULT RichEditEngine::StreamOut(DWORD format, EDITSTREAM* stream)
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
    return static_cast<LRESULT>((format & SF_UNICODE) && kind == SF_TEXT ? done / 2 : done);
}

// ---- lines ----

LRESULT RichEditEngine::GetLine(LONG line, LPSTR buffer)
{
    if (!buffer || line < 0 || line >= m_layout.LineCount())
        return 0;
    WORD capacity = 0;
    std::memcpy(&capacity, buffer, sizeof(WORD));
    const LayoutLine& l = m_layout.Line(line);
    // A line of ASCII is the same bytes in every ANSI code page: copied without converting.
    const std::u16string_view lineText = m_doc.Range(l.start, l.start + l.TextLength());
    const char16_t* first = lineText.data();
    const char16_t* last = first + lineText.size();
    if (std::all_of(first, last, [](char16_t ch) { return ch < 0x80; }))
    {
        const char* lineEnd = l.end == LineEnd::Paragraph ? "\r\n" : l.end == LineEnd::Break ? "\n" : "";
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
    const std::string bytes = ToAnsi(text);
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
    const FormatChange change = ReadCharFormat(format, CP_ACP);
    if (flags == SCF_DEFAULT)
    {
        // Text in the old default format follows the default; the layout measures again.
        m_doc.ChangeDefaultFormat(change);
        m_host.Invalidate();
        return TRUE;
    }
    LONG start = 0;
    LONG end = m_doc.Length();
    if (!(flags & SCF_ALL))
    {
        const CHARRANGE sel = Selection();
        start = sel.cpMin;
        end = sel.cpMax;
        if (start == end && (flags & SCF_WORD))
        {
            while (start > 0 && IsWordChar(m_doc.CharAt(start - 1)))
                --start;
            while (end < m_doc.Length() && IsWordChar(m_doc.CharAt(end)))
                ++end;
        }
        if (start == end)
        {
            CharFormat next = m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(start);
            change.ApplyTo(next);
            m_insertFormat = next;
            return TRUE;
        }
    }
    if (start == end)
        return TRUE;
    m_undo.Push(std::make_unique<ReplaceCommand>(start, m_doc.Slice(start, end), end - start,
                                                 EditKind::Other));
    m_doc.ApplyFormat(start, end, change);
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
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
    if (flags == SCF_DEFAULT)
    {
        const DWORD mask = CFM_ALL | (cbSize >= sizeof(CHARFORMAT2A) ? CFM_BACKCOLOR : 0);
        FillCharFormat(m_doc.DefaultFormat(), mask, format, cbSize, CP_ACP);
        return mask;
    }
    const CHARRANGE sel = Selection();
    CharFormat first;
    DWORD mask;
    if (sel.cpMin == sel.cpMax)
    {
        first = m_insertFormat ? *m_insertFormat : m_doc.InsertionFormatAt(sel.cpMin);
        mask = CFM_ALL | CFM_BACKCOLOR;
    }
    else
        mask = m_doc.CommonMask(sel.cpMin, sel.cpMax, first);
    if (cbSize < sizeof(CHARFORMAT2A))
        mask &= CFM_ALL;
    FillCharFormat(first, mask, format, cbSize, CP_ACP);
    return mask;
}

LRESULT RichEditEngine::SetParaFormat(const PARAFORMAT* format)
{
    if (!format || (format->cbSize != sizeof(PARAFORMAT) && format->cbSize != sizeof(PARAFORMAT2)))
        return FALSE;
    const CHARRANGE sel = Selection();
    LONG start = sel.cpMin;
    while (start > 0 && m_doc.CharAt(start - 1) != kParagraphEnd)
        --start;
    // Every paragraph that the selection touches gets an entry of its own, each from the
    // format it had.
    std::vector<LONG> starts{start};
    for (LONG i = start; i < sel.cpMax && i < m_doc.Length(); ++i)
        if (m_doc.CharAt(i) == kParagraphEnd && i + 1 <= sel.cpMax)
            starts.push_back(i + 1);
    std::vector<ParaFormat> formats;
    for (LONG s : starts)
    {
        ParaFormat pf = m_doc.ParagraphFormatAt(s);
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
        formats.push_back(pf);
    }
    for (size_t i = 0; i < starts.size(); ++i)
        m_doc.SetParagraphFormat(starts[i], formats[i]);
    ++m_changes;
    m_modified = true;
    m_host.Invalidate();
    return TRUE;
}

LRESULT RichEditEngine::GetParaFormat(PARAFORMAT* format)
{
    if (!format || (format->cbSize != sizeof(PARAFORMAT) && format->cbSize != sizeof(PARAFORMAT2)))
        return 0;
    const UINT size = format->cbSize;
    std::memset(reinterpret_cast<BYTE*>(format) + sizeof(UINT), 0, size - sizeof(UINT));
    const ParaFormat pf = m_doc.ParagraphFormatAt(Selection().cpMin);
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

// ---- find ----

LRESULT RichEditEngine::Find(DWORD flags, CHARRANGE range, std::u16string_view what,
                             CHARRANGE* found)
{
    const FindResult r = FindText(m_doc.Text(), range.cpMin, range.cpMax, what, flags);
    if (found)
        *found = {r.start, r.end};
    return r.start;
}

// ---- text in and out ----

LRESULT RichEditEngine::GetTextEx(const GETTEXTEX* info, LPSTR buffer)
{
    if (!info || !buffer || info->cb == 0)
        return 0;
    const CHARRANGE sel = Selection();
    std::u16string text((info->flags & GT_SELECTION) ? m_doc.Range(sel.cpMin, sel.cpMax)
                                                     : m_doc.Text());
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
    // From the document's counts: nothing is copied or converted.
    const bool crlf = (info->flags & GTL_USECRLF) != 0;
    if ((info->flags & GTL_NUMBYTES) && info->codepage != kUnicodeCodePage)
        return m_doc.CodePageLength(platform::ResolveCodePage(info->codepage), crlf);
    const LRESULT chars = m_doc.Length() + (crlf ? m_doc.ParagraphEndCount() : 0);
    return (info->flags & GTL_NUMBYTES) ? chars * 2 : chars;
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
        rich = PlainInsert(ToEngineText(t));
    }
    if (info->flags & ST_SELECTION)
    {
        if (rich.runs.empty())
            rich = PlainInsert(rich.text);
        rich = AdmitObjects(std::move(rich), Selection().cpMin);
        ReplaceSelection(rich, (info->flags & ST_KEEPUNDO) ? Undo::Record : Undo::Skip,
                         EditKind::Other);
    }
    else
    {
        rich = AdmitObjects(std::move(rich), 0);
        SetContent(std::move(rich));
    }
    return 1;
}

// ---- clipboard ----

bool RichEditEngine::Copy(DWORD reason)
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
    const std::u16string unicode = WithCrLf(slice.text);
    return m_host.SetClipboard(WriteRtfDocument(slice), unicode, ToAnsi(unicode));
}

bool RichEditEngine::CanPaste(UINT format)
{
    const UINT rtf = m_host.RtfClipboardFormat();
    if (format == 0)
        return m_host.ClipboardHas(ClipFormat::Rtf) || m_host.ClipboardHas(ClipFormat::Unicode) ||
               m_host.ClipboardHas(ClipFormat::Ansi);
    if (format == CF_TEXT)
        return m_host.ClipboardHas(ClipFormat::Ansi) || m_host.ClipboardHas(ClipFormat::Unicode);
    if (format == CF_UNICODETEXT)
        return m_host.ClipboardHas(ClipFormat::Unicode) || m_host.ClipboardHas(ClipFormat::Ansi);
    if (rtf != 0 && format == rtf)
        return m_host.ClipboardHas(ClipFormat::Rtf);
    return false;
}

void RichEditEngine::Paste(UINT format)
{
    if (ReadOnly() || !CanPaste(format))
        return;
    const UINT rtfFormat = m_host.RtfClipboardFormat();
    if (m_callback)
    {
        CLIPFORMAT cf = static_cast<CLIPFORMAT>(format);
        if (FAILED(m_callback->QueryAcceptData(nullptr, &cf, RECO_PASTE, TRUE, nullptr)))
            return;
        format = cf;
    }
    RichText insert;
    bool have = false;
    if ((format == 0 || (rtfFormat != 0 && format == rtfFormat)))
        if (auto rtf = m_host.GetClipboard(ClipFormat::Rtf))
            have = ReadRtfDocument(*rtf, insert);
    if (!have && format != CF_TEXT)
        if (auto wide = m_host.GetClipboard(ClipFormat::Unicode))
        {
            std::u16string text(wide->size() / 2, u'\0');
            std::memcpy(text.data(), wide->data(), text.size() * 2);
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
    const LONG room = m_limit - (m_doc.Length() - (sel.cpMax - sel.cpMin));
    if (room <= 0)
        return;
    if (Len(insert.text) > room)
    {
        TextDocument cut;
        cut.SetRich(insert);
        insert = cut.Slice(0, room);
    }
    insert = AdmitObjects(std::move(insert), sel.cpMin);
    m_undo.StopMerging();
    ReplaceSelection(insert, Undo::Record, EditKind::Other);
}

// ---- typing and keys ----

void RichEditEngine::TypeText(std::u16string_view text)
{
    if (ReadOnly() || text.empty())
        return;
    const CHARRANGE sel = Selection();
    if (m_doc.Length() - (sel.cpMax - sel.cpMin) + Len(std::u16string(text)) > m_limit)
        return;
    if (sel.cpMin != sel.cpMax)
        m_undo.StopMerging();
    ReplaceSelection(PlainInsert(text), Undo::Record,
                     sel.cpMin == sel.cpMax ? EditKind::Typing : EditKind::Other);
    ScrollToCaret();
}

void RichEditEngine::DeleteAtCaret(int direction)
{
    if (ReadOnly())
        return;
    CHARRANGE sel = Selection();
    m_undo.StopMerging();
    if (sel.cpMin == sel.cpMax)
    {
        if (direction < 0)
        {
            if (sel.cpMin == 0)
                return;
            sel.cpMin -= 1;
            if (sel.cpMin > 0 && (m_doc.CharAt(sel.cpMin) & 0xFC00) == 0xDC00 &&
                (m_doc.CharAt(sel.cpMin - 1) & 0xFC00) == 0xD800)
                sel.cpMin -= 1;
        }
        else
        {
            if (sel.cpMax >= m_doc.Length())
                return;
            sel.cpMax += 1;
            if (sel.cpMax < m_doc.Length() && (m_doc.CharAt(sel.cpMax - 1) & 0xFC00) == 0xD800)
                sel.cpMax += 1;
        }
    }
    ReplaceRange(sel.cpMin, sel.cpMax, RichText(), Undo::Record, EditKind::Other);
    m_undo.StopMerging();
    ScrollToCaret();
}

void RichEditEngine::MoveCaret(LONG pos, bool extend)
{
    m_undo.StopMerging();
    SetSel(extend ? m_anchor : pos, pos);
    ScrollToCaret();
}

void RichEditEngine::OnChar(WPARAM wParam)
{
    const UINT ch = static_cast<UINT>(wParam);
    if (m_pendingLead)
    {
        const char pair[2] = {static_cast<char>(m_pendingLead), static_cast<char>(ch & 0xFF)};
        m_pendingLead = 0;
        TypeText(FromAnsi(std::string_view(pair, 2)));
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
        TypeText(FromAnsi(std::string_view(&byte, 1)));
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
            TypeText(std::u16string_view(pair, 2));
        }
        return;
    }
    m_pendingHigh = 0;
    switch (ch)
    {
    case VK_BACK:
        DeleteAtCaret(-1);
        return;
    case u'\r':
    case u'\n':
    {
        const char16_t end = kParagraphEnd;
        TypeText(std::u16string_view(&end, 1));
        return;
    }
    case u'\t':
    {
        const char16_t tab = kTab;
        TypeText(std::u16string_view(&tab, 1));
        return;
    }
    default:
        break;
    }
    if (ch < 0x20 || ch == 0x7F)
        return; // control characters of Ctrl shortcuts; the keys are handled at WM_KEYDOWN
    const char16_t unit = static_cast<char16_t>(ch);
    TypeText(std::u16string_view(&unit, 1));
}

void RichEditEngine::OnKeyDown(int key)
{
    const bool shift = m_host.IsKeyDown(VK_SHIFT);
    const bool ctrl = m_host.IsKeyDown(VK_CONTROL);
    const LONG length = m_doc.Length();
    const LONG line = m_layout.LineFromChar(m_caret);
    const LayoutLine& current = m_layout.Line(line);
    auto lineEndPos = [&](const LayoutLine& l) { return l.start + l.TextLength(); };
    auto verticalMove = [&](LONG targetLine) {
        targetLine = std::clamp<LONG>(targetLine, 0, m_layout.LineCount() - 1);
        const int x = m_layout.Measure(m_doc, current.start, m_caret);
        return m_layout.CharFromX(m_doc, targetLine, x);
    };
    if (ctrl)
    {
        switch (key)
        {
        case 'A':
            SetSel(0, length);
            return;
        case 'C':
        case VK_INSERT:
            Copy(RECO_COPY);
            return;
        case 'X':
            HandleMessage(WM_CUT, 0, 0);
            return;
        case 'V':
            Paste(0);
            return;
        case 'Z':
            HandleMessage(EM_UNDO, 0, 0);
            return;
        case VK_HOME:
            MoveCaret(0, shift);
            return;
        case VK_END:
            MoveCaret(length, shift);
            return;
        case VK_LEFT:
        {
            LONG pos = m_caret;
            while (pos > 0 && !IsWordChar(m_doc.CharAt(pos - 1)))
                --pos;
            while (pos > 0 && IsWordChar(m_doc.CharAt(pos - 1)))
                --pos;
            MoveCaret(pos, shift);
            return;
        }
        case VK_RIGHT:
        {
            LONG pos = m_caret;
            while (pos < length && IsWordChar(m_doc.CharAt(pos)))
                ++pos;
            while (pos < length && !IsWordChar(m_doc.CharAt(pos)))
                ++pos;
            MoveCaret(pos, shift);
            return;
        }
        default:
            return;
        }
    }
    const CHARRANGE sel = Selection();
    switch (key)
    {
    case VK_DELETE:
        if (shift)
            HandleMessage(WM_CUT, 0, 0);
        else
            DeleteAtCaret(1);
        return;
    case VK_INSERT:
        if (shift)
            Paste(0);
        return;
    case VK_LEFT:
        if (!shift && sel.cpMin != sel.cpMax)
            MoveCaret(sel.cpMin, false);
        else
            MoveCaret(std::max<LONG>(m_caret - 1, 0), shift);
        return;
    case VK_RIGHT:
        if (!shift && sel.cpMin != sel.cpMax)
            MoveCaret(sel.cpMax, false);
        else
            MoveCaret(std::min<LONG>(m_caret + 1, length), shift);
        return;
    case VK_UP:
        MoveCaret(line == 0 ? 0 : verticalMove(line - 1), shift);
        return;
    case VK_DOWN:
        MoveCaret(line + 1 >= m_layout.LineCount() ? length : verticalMove(line + 1), shift);
        return;
    case VK_PRIOR:
    case VK_NEXT:
    {
        const LONG page = std::clamp<LONG>(VisibleHeight() / std::max(1, current.height), 1,
                                           m_layout.LineCount());
        const LONG target = key == VK_PRIOR ? line - page : line + page;
        MoveCaret(verticalMove(target), shift);
        return;
    }
    case VK_HOME:
        MoveCaret(current.start, shift);
        return;
    case VK_END:
        MoveCaret(lineEndPos(current), shift);
        return;
    default:
        return;
    }
}

int RichEditEngine::VisibleHeight() const
{
    return std::max<LONG>(0, ClampToLong(int64_t{m_rect.bottom} - m_rect.top));
}

void RichEditEngine::ScrollToCaret()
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
    const int bottom = m_layout.LineTop(line + 1);
    while (m_firstVisible < line && bottom - m_layout.LineTop(m_firstVisible) > height)
        ++m_firstVisible;
    m_host.Invalidate();
}

void RichEditEngine::SetRect(const RECT* rect)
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

LONG RichEditEngine::CharFromPoint(POINT pt)
{
    const LONG y = ClampToLong(int64_t{pt.y} - m_rect.top + m_layout.LineTop(m_firstVisible));
    LONG line = m_layout.LineFromY(std::max<LONG>(0, y));
    if (y >= m_layout.LineTop(m_layout.LineCount()))
        line = m_layout.LineCount() - 1;
    return m_layout.CharFromX(m_doc, line, ClampToLong(int64_t{pt.x} - m_rect.left));
}

POINT RichEditEngine::PointFromChar(LONG pos)
{
    pos = std::clamp<LONG>(pos, 0, m_doc.Length());
    const LONG line = m_layout.LineFromChar(pos);
    const LayoutLine& l = m_layout.Line(line);
    POINT pt;
    pt.x = ClampToLong(int64_t{m_rect.left} + m_layout.Measure(m_doc, l.start, pos));
    pt.y = ClampToLong(int64_t{m_rect.top} + m_layout.LineTop(line) - m_layout.LineTop(m_firstVisible));
    return pt;
}

// ---- links ----

CHARRANGE RichEditEngine::LinkAt(POINT pt)
{
    const LONG length = m_doc.Length();
    if (length == 0)
        return {-1, -1};
    // The character whose box holds the point: the one after the nearest caret position,
    // or the one before it when the point lies left of that position.
    LONG pos = CharFromPoint(pt);
    if (pos > 0 && (pos >= length || pt.x < PointFromChar(pos).x))
        --pos;
    const LayoutLine& line = m_layout.Line(m_layout.LineFromChar(pos));
    if (pos < line.start || pos >= line.start + line.TextLength() || !m_doc.FormatAt(pos).link)
        return {-1, -1};
    LONG start = pos;
    LONG end = pos + 1;
    while (start > 0 && m_doc.FormatAt(start - 1).link)
        --start;
    while (end < length && m_doc.FormatAt(end).link)
        ++end;
    return {start, end};
}

bool RichEditEngine::NotifyLink(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!(m_eventMask & ENM_LINK))
        return false;
    const CHARRANGE link = LinkAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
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
    const CHARRANGE sel = Selection();
    const LONG length = m_doc.Length();
    switch (message)
    {
    case WM_GETTEXTLENGTH:
        // Counted, not converted: the document keeps the code page's byte count.
        return m_doc.CodePageLength(platform::ResolveCodePage(CP_ACP), true);
    case WM_GETTEXT:
        return CopyOut(ToCodePageText(m_doc.Text(), CP_ACP), reinterpret_cast<LPSTR>(lParam),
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
            rich.text = ToEngineText(FromAnsi(text));
        rich = AdmitObjects(std::move(rich), 0);
        // The text is the control's new content, not a change the parent hears of.
        const DWORD mask = m_eventMask;
        if (m_host.Style() & ES_MULTILINE)
            m_eventMask &= ~ENM_CHANGE;
        SetContent(std::move(rich));
        m_eventMask = mask;
        m_modified = false;
        return TRUE;
    }
    case EM_STREAMIN:
        return StreamIn(static_cast<DWORD>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT:
        return StreamOut(static_cast<DWORD>(wParam), reinterpret_cast<EDITSTREAM*>(lParam));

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
        m_undo.StopMerging();
        if (start == -1)
            SetSel(sel.cpMax, sel.cpMax); // -1 takes the selection away
        else if (start == 0 && end == -1)
            SetSel(0, length);
        else
            SetSel(start, end < 0 ? length : end);
        ScrollToCaret();
        return 0;
    }
    case EM_EXGETSEL:
        if (lParam)
            *reinterpret_cast<CHARRANGE*>(lParam) = sel;
        return 0;
    case EM_EXSETSEL:
    {
        if (!lParam)
            return m_caret;
        const CHARRANGE r = *reinterpret_cast<const CHARRANGE*>(lParam);
        m_undo.StopMerging();
        if (r.cpMin == -1)
            SetSel(sel.cpMax, sel.cpMax);
        else if (r.cpMax == -1)
            SetSel(r.cpMin, length);
        else
            SetSel(r.cpMin, r.cpMax);
        ScrollToCaret();
        return Selection().cpMax;
    }
    case EM_REPLACESEL:
    {
        const char* text = reinterpret_cast<LPCSTR>(lParam);
        RichText insert;
        if (text && LooksLikeRtf(text))
        {
            if (!ReadRtfDocument(text, insert))
                return 0;
            insert = AdmitObjects(std::move(insert), sel.cpMin);
        }
        else
            insert = PlainInsert(ToEngineText(FromAnsi(text ? text : "")));
        m_undo.StopMerging();
        ReplaceSelection(insert, wParam ? Undo::Record : Undo::Skip, EditKind::Other);
        m_undo.StopMerging();
        ScrollToCaret();
        return 0;
    }
    case EM_GETSELTEXT:
    {
        const std::string text = ToAnsi(m_doc.Range(sel.cpMin, sel.cpMax));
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
        const std::string text = ToAnsi(m_doc.Range(start, end));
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
        return Find(static_cast<DWORD>(wParam), find->chrg, FromAnsi(find->lpstrText),
                    message == EM_FINDTEXTEX ? &find->chrgText : nullptr);
    }
    case EM_FINDTEXTW:
    case EM_FINDTEXTEXW:
    {
        auto* find = reinterpret_cast<FINDTEXTEXW*>(lParam);
        if (!find || !find->lpstrText)
            return -1;
        return Find(static_cast<DWORD>(wParam), find->chrg, find->lpstrText,
                    message == EM_FINDTEXTEXW ? &find->chrgText : nullptr);
    }

    case EM_GETLINECOUNT:
        return m_layout.LineCount();
    case EM_LINEINDEX:
    {
        const LONG line = static_cast<LONG>(wParam) == -1 ? m_layout.LineFromChar(m_caret)
                                                         : static_cast<LONG>(wParam);
        if (line < 0 || line >= m_layout.LineCount())
            return -1;
        return m_layout.Line(line).start;
    }
    case EM_LINELENGTH:
    {
        const LONG pos = static_cast<LONG>(wParam);
        if (pos == -1)
        {
            // The characters of the selection's lines that are not selected.
            const LayoutLine& first = m_layout.Line(m_layout.LineFromChar(sel.cpMin));
            const LayoutLine& last = m_layout.Line(m_layout.LineFromChar(sel.cpMax));
            if (sel.cpMin == sel.cpMax)
                return first.TextLength();
            return (sel.cpMin - first.start) + (last.start + last.TextLength() - sel.cpMax);
        }
        if (pos < 0 || pos > length)
            return 0;
        return m_layout.Line(m_layout.LineFromChar(pos)).TextLength();
    }
    case EM_GETLINE:
        return GetLine(static_cast<LONG>(wParam), reinterpret_cast<LPSTR>(lParam));
    case EM_LINEFROMCHAR:
    {
        const LONG pos = static_cast<LONG>(wParam);
        return m_layout.LineFromChar(pos == -1 ? m_caret : pos);
    }
    case EM_EXLINEFROMCHAR:
        return m_layout.LineFromChar(static_cast<LONG>(lParam));
    case EM_GETFIRSTVISIBLELINE:
        return m_firstVisible;
    case EM_LINESCROLL:
        m_firstVisible = std::clamp<LONG>(ClampToLong(int64_t{m_firstVisible} + static_cast<LONG>(lParam)),
                                          0, m_layout.LineCount() - 1);
        m_host.Invalidate();
        return TRUE;
    case EM_SCROLLCARET:
        ScrollToCaret();
        return 0;
    case EM_POSFROMCHAR:
    {
        // Rich edit form: wParam points at the POINTL to fill, lParam is the character.
        if (!wParam)
            return 0;
        *reinterpret_cast<POINT*>(wParam) = PointFromChar(static_cast<LONG>(lParam));
        return 0;
    }
    case EM_CHARFROMPOS:
        if (!lParam)
            return 0;
        return CharFromPoint(*reinterpret_cast<const POINT*>(lParam));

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
        return m_modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        m_modified = wParam != 0;
        return 0;
    case EM_CANUNDO:
        return m_undo.CanUndo() ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
    {
        if (ReadOnly())
            return FALSE;
        LONG start = 0;
        LONG end = 0;
        if (!m_undo.Undo(m_doc, start, end))
            return FALSE;
        SetSel(start, end);
        AfterChange();
        ScrollToCaret();
        return TRUE;
    }
    case EM_REDO:
    {
        if (ReadOnly())
            return FALSE;
        LONG start = 0;
        LONG end = 0;
        if (!m_undo.Redo(m_doc, start, end))
            return FALSE;
        SetSel(end, end);
        AfterChange();
        ScrollToCaret();
        return TRUE;
    }
    case EM_EMPTYUNDOBUFFER:
        m_undo.Clear();
        return 0;
    case EM_SETUNDOLIMIT:
        m_undo.SetLimit(static_cast<size_t>(wParam));
        return static_cast<LRESULT>(m_undo.Limit());
    case EM_STOPGROUPTYPING:
        m_undo.StopMerging();
        return 0;
    case EM_CANREDO:
        return m_undo.CanRedo() ? TRUE : FALSE;

    case EM_CANPASTE:
        return CanPaste(static_cast<UINT>(wParam)) ? TRUE : FALSE;
    case WM_COPY:
        Copy(RECO_COPY);
        return 0;
    case WM_CUT:
        if (sel.cpMin == sel.cpMax)
            return 0;
        // The text goes only once it is safe on the clipboard.
        if (Copy(ReadOnly() ? RECO_COPY : RECO_CUT) && !ReadOnly())
        {
            m_undo.StopMerging();
            ReplaceSelection(RichText(), Undo::Record, EditKind::Other);
            m_undo.StopMerging();
        }
        return 0;
    case WM_PASTE:
        Paste(0);
        return 0;
    case EM_PASTESPECIAL:
        Paste(static_cast<UINT>(wParam));
        return 0;
    case WM_CLEAR:
        if (!ReadOnly() && sel.cpMin != sel.cpMax)
        {
            m_undo.StopMerging();
            ReplaceSelection(RichText(), Undo::Record, EditKind::Other);
            m_undo.StopMerging();
        }
        return 0;

    case EM_AUTOURLDETECT:
        if (wParam > 1 && wParam != TRUE)
            return E_INVALIDARG;
        m_autoUrl = wParam != 0;
        if (m_autoUrl)
        {
            DetectUrls(0, length);
            m_host.Invalidate();
        }
        return 0;
    case EM_GETAUTOURLDETECT:
        return m_autoUrl ? TRUE : FALSE;

    case EM_GETRECT:
        if (lParam)
            *reinterpret_cast<RECT*>(lParam) = m_rect;
        return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
        SetRect(reinterpret_cast<const RECT*>(lParam));
        return 0;
    case WM_SIZE:
        m_client = {0, 0, static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
        // A new size sets the formatting rectangle to the client area again.
        m_rect = m_client;
        m_rectSet = false;
        Relayout();
        return 0;
    case EM_SETTARGETDEVICE:
        m_targetLineWidth = static_cast<LONG>(lParam);
        Relayout();
        return TRUE;

    case EM_SETOLECALLBACK:
        SetCallback(reinterpret_cast<IRichEditOleCallback*>(lParam));
        return m_callback ? TRUE : FALSE;
    case EM_GETOLEINTERFACE:
        // No IRichEditOle here: objects are reached through the callback only.
        if (lParam)
            *reinterpret_cast<void**>(lParam) = nullptr;
        return FALSE;
    case EM_GETEVENTMASK:
        return m_eventMask;
    case EM_SETEVENTMASK:
    {
        const DWORD old = m_eventMask;
        m_eventMask = static_cast<DWORD>(lParam);
        return old;
    }
    case EM_SELECTIONTYPE:
    {
        if (sel.cpMin == sel.cpMax)
            return SEL_EMPTY;
        const LONG objects = m_doc.ObjectCount(sel.cpMin, sel.cpMax);
        const LONG chars = sel.cpMax - sel.cpMin - objects;
        LRESULT type = SEL_EMPTY;
        if (chars > 0)
            type |= SEL_TEXT | (chars > 1 ? SEL_MULTICHAR : 0);
        if (objects > 0)
            type |= SEL_OBJECT | (objects > 1 ? SEL_MULTIOBJECT : 0);
        return type;
    }
    case EM_EXLIMITTEXT:
        m_limit = lParam <= 0 ? kExLimitDefault : static_cast<LONG>(lParam);
        return 0;
    case EM_LIMITTEXT:
        m_limit = wParam == 0 ? kExLimitDefault : static_cast<LONG>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return m_limit;
    case EM_HIDESELECTION:
        m_hideSelection = wParam != 0;
        m_host.Invalidate();
        return 0;
    case EM_SETBKGNDCOLOR:
    {
        const COLORREF old = m_systemBackground ? 0xFFFFFF : m_background;
        m_systemBackground = wParam != 0;
        m_background = static_cast<COLORREF>(lParam);
        m_host.Invalidate();
        return old;
    }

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
        const LONG pos = CharFromPoint(pt);
        MoveCaret(pos, (wParam & MK_SHIFT) != 0);
        m_mouseSelecting = true;
        return 0;
    }
    case WM_MOUSEMOVE:
        if (NotifyLink(message, wParam, lParam))
            return 0;
        if (m_mouseSelecting && (wParam & MK_LBUTTON))
        {
            const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            SetSel(m_anchor, CharFromPoint(pt));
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
        m_firstVisible = std::clamp<LONG>(m_firstVisible + lines, 0, m_layout.LineCount() - 1);
        m_host.Invalidate();
        return 0;
    }
    case WM_SETFOCUS:
        m_focus = true;
        m_host.Invalidate();
        m_host.NotifyCommand(EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        m_focus = false;
        m_pendingLead = 0;
        m_undo.StopMerging();
        m_host.Invalidate();
        m_host.NotifyCommand(EN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL |
               ((m_host.Style() & ES_MULTILINE) ? DLGC_WANTALLKEYS : 0);
    case WM_DESTROY:
        ReleaseStorages();
        SetCallback(nullptr);
        break;
    default:
        break;
    }
    return m_default ? m_default(message, wParam, lParam) : 0;
}
} // namespace richedit
