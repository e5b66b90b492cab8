// The document content of the Word substitute in a hidden rich edit window.
#include "platform/word/EngineDocument.h"

#include "platform/richedit/RichEditRtf.h"
#include "platform/richedit/TextDocument.h"
#include "platform/user/winuser.h"

#include <cstring>

namespace platform::word
{
namespace
{
constexpr UINT kUnicode = 1200;
constexpr char16_t kReplacement = 0xFFFD; // what the engine reads an invalid byte as

struct InSource
{
    const std::string* data;
    size_t offset = 0;
};

DWORD CALLBACK ReadIn(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* s = reinterpret_cast<InSource*>(cookie);
    const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->data->size() - s->offset);
    std::memcpy(buffer, s->data->data() + s->offset, n);
    s->offset += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

// Takes out the characters read as invalid (U+FFFD), last first so that positions hold:
// remove(first, end) for each stretch of them. Returns how many there were.
template <typename Remove> size_t RemoveInvalidCharacters(std::u16string_view text, Remove remove)
{
    size_t dropped = 0;
    size_t end = text.size();
    while (end > 0)
    {
        const size_t last = text.find_last_of(kReplacement, end - 1);
        if (last == std::u16string_view::npos)
            break;
        size_t first = last;
        while (first > 0 && text[first - 1] == kReplacement)
            --first;
        remove(static_cast<LONG>(first), static_cast<LONG>(last + 1));
        dropped += last + 1 - first;
        end = first;
    }
    return dropped;
}

// What Load and then SaveRtf write, made without the window: the same reading, the same
// default format and characters left out, the same writing, and none of the window's layout,
// which nothing sees when a document is only converted.
std::string ConvertedRtf(const std::string& rtf)
{
    richedit::RichText rich;
    richedit::ReadRtfDocument(rtf, rich);
    richedit::TextDocument document;
    // As the window takes a new content: in its default format, with one run at least.
    const richedit::CharFormat defaults = document.DefaultFormat();
    if (rich.runs.empty())
        rich.AddRun(0, defaults);
    rich.defaultFormat = defaults;
    // Nothing to take out: the document is written as it was read.
    if (rich.text.find(kReplacement) == std::u16string::npos)
        return richedit::WriteRtfDocument(rich);
    document.SetRich(std::move(rich));
    RemoveInvalidCharacters(document.Text(),
                            [&](LONG first, LONG end)
                            {
                                // As a replacement of the selection by no text.
                                richedit::RichText none;
                                none.AddRun(0, document.InsertionFormatAt(first));
                                document.Replace(first, end, none);
                            });
    return richedit::WriteRtfDocument(document.Slice(0, document.Length()));
}

DWORD CALLBACK WriteOut(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                    static_cast<size_t>(cb));
    *pcb = cb;
    return 0;
}
} // namespace

EngineDocument::EngineDocument()
{
    m_module = LoadLibraryA("MSFTEDIT.DLL");
    // Wide enough that laying the document out costs no more than it must; never shown.
    m_window = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 800, 600,
                               nullptr, nullptr, nullptr, nullptr);
    if (m_window)
        Send(EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
}

EngineDocument::~EngineDocument()
{
    if (m_window && IsWindow(m_window))
        DestroyWindow(m_window);
    if (m_module)
        FreeLibrary(m_module);
}

LRESULT EngineDocument::Send(UINT message, WPARAM wParam, LPARAM lParam)
{
    return m_window ? SendMessageA(m_window, message, wParam, lParam) : 0;
}

void EngineDocument::LoadWhenNeeded(std::string rtf, bool engineWritten)
{
    m_pending = std::move(rtf);
    m_pendingEngineWritten = engineWritten;
}

void EngineDocument::LoadPending()
{
    m_saved = std::string();
    if (!m_pending)
        return;
    const std::string rtf = std::move(*m_pending);
    m_pending.reset();
    Load(rtf);
}

size_t EngineDocument::Load(const std::string& rtf)
{
    m_pending.reset();
    m_loadedSize = rtf.size();
    InSource source{&rtf};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadIn};
    Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    const std::u16string text = Text();
    const size_t dropped = RemoveInvalidCharacters(
        text, [&](LONG first, LONG end) { Replace(CHARRANGE{first, end}, u""); });
    CHARRANGE start{0, 0};
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
    Send(EM_EMPTYUNDOBUFFER, 0, 0);
    Send(EM_SETMODIFY, FALSE, 0);
    return dropped;
}

const std::string& EngineDocument::SaveRtf()
{
    if (m_pending)
    {
        // Nothing has needed the content yet: it is converted without the window and stays
        // waiting, now as RTF the engine wrote, for a member that needs it.
        if (!m_pendingEngineWritten)
        {
            *m_pending = ConvertedRtf(*m_pending);
            m_pendingEngineWritten = true;
        }
        return *m_pending;
    }
    m_saved.clear();
    // What is written is about the size of what was read: room for it, not many regrowths.
    m_saved.reserve(m_loadedSize + m_loadedSize / 8);
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&m_saved), 0, WriteOut};
    Send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    return m_saved;
}

LONG EngineDocument::Length()
{
    LoadPending();
    GETTEXTLENGTHEX info{GTL_NUMCHARS, kUnicode};
    return static_cast<LONG>(Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&info), 0));
}

std::u16string EngineDocument::Text()
{
    LoadPending();
    const LONG length = Length();
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GETTEXTEX info{static_cast<DWORD>(text.size() * sizeof(char16_t)), GT_DEFAULT, kUnicode,
                   nullptr, nullptr};
    const LRESULT copied = Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&info),
                                reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(std::max<LRESULT>(0, copied)));
    return text;
}

bool EngineDocument::Find(const std::u16string& what, CHARRANGE range, bool forward,
                          bool matchCase, bool wholeWord, CHARRANGE& found)
{
    if (what.empty())
        return false;
    LoadPending();
    FINDTEXTEXW find{};
    find.chrg = range;
    find.lpstrText = reinterpret_cast<LPCWSTR>(what.c_str());
    const WPARAM flags = (forward ? FR_DOWN : 0) | (matchCase ? FR_MATCHCASE : 0) |
                         (wholeWord ? FR_WHOLEWORD : 0);
    if (Send(EM_FINDTEXTEXW, flags, reinterpret_cast<LPARAM>(&find)) < 0)
        return false;
    found = find.chrgText;
    return true;
}

void EngineDocument::Replace(CHARRANGE range, const std::u16string& with)
{
    LoadPending();
    Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SETTEXTEX info{ST_SELECTION, kUnicode};
    Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(with.c_str()));
}

LONG EngineDocument::FormatRange(bool render, FORMATRANGE* range)
{
    if (range)
        LoadPending();
    return static_cast<LONG>(Send(EM_FORMATRANGE, render ? TRUE : FALSE,
                                  reinterpret_cast<LPARAM>(range)));
}
} // namespace platform::word
