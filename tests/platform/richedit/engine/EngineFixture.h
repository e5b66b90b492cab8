// Test doubles for the rich edit engine: a measurer with fixed widths and a host that records
// notifications and keeps its own clipboard.
#pragma once

#include "platform/richedit/RichEditEngine.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace richedit::test
{
// Every ASCII character is 8 pixels wide, every other one 16; lines are 16 pixels high.
class FixedMeasurer : public CharMeasurer
{
public:
    int CharWidth(char16_t ch, const CharFormat&) override { return ch < 0x80 ? 8 : 16; }
    int LineHeight(const CharFormat&) override { return 16; }
};

// The fields are public so that a test can set the scene (keys held, clipboard content, a locked
// clipboard) before a message and read what the engine asked for after it. The recorded lists only
// grow here; a test that checks a single step clears them itself.
class RecordingHost : public RichEditHost
{
public:
    void NotifyCommand(WORD code) override { commands.push_back(code); }
    LRESULT NotifyParent(void*, UINT code) override
    {
        notifications.push_back(code);
        return 0;
    }
    bool SetClipboard(const std::string& rtf, const std::u16string& unicode,
                      const std::string& ansi) override
    {
        // Refused before anything is cleared, so the earlier content survives a failed copy.
        if (clipboardLocked)
            return false;
        clipboard.clear();
        clipboard[ClipFormat::Rtf] = rtf;
        // Kept as raw bytes with the closing zero included, two bytes a unit: u"ab" is stored as 6
        // bytes.
        clipboard[ClipFormat::Unicode] =
            std::string(reinterpret_cast<const char*>(unicode.c_str()), (unicode.size() + 1) * 2);
        clipboard[ClipFormat::Ansi] = ansi;
        return true;
    }
    bool ClipboardHas(ClipFormat format) override { return clipboard.count(format) != 0; }
    UINT RtfClipboardFormat() override { return 0xC0DE; }
    std::optional<std::string> GetClipboard(ClipFormat format) override
    {
        // Looked up with find, since operator[] would add an empty entry that ClipboardHas would
        // then count as present.
        auto it = clipboard.find(format);
        if (it == clipboard.end())
            return std::nullopt;
        return it->second;
    }
    bool IsKeyDown(int key) override { return keys.count(key) != 0; }
    void TakeFocus() override { ++focusRequests; }

    std::vector<WORD> commands;
    std::vector<UINT> notifications;
    std::map<ClipFormat, std::string> clipboard;
    std::set<int> keys;
    int focusRequests = 0;
    bool clipboardLocked = false; // another program holds the clipboard open
};

// EDITSTREAM callbacks over a string: reading from a StringStream, appending to a std::string.
struct StringStream
{
    std::string data;
    size_t offset = 0;
};

inline DWORD CALLBACK ReadStringStream(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* s = reinterpret_cast<StringStream*>(cookie);
    // Hands out at most cb bytes and then 0, which ends the stream: 10 bytes read with cb 4 come
    // as 4, 4, 2, 0. The offset never passes the size, so the subtraction cannot wrap.
    const size_t n = std::min<size_t>(static_cast<size_t>(cb), s->data.size() - s->offset);
    std::memcpy(buffer, s->data.data() + s->offset, n);
    s->offset += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

inline DWORD CALLBACK AppendToString(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    // The cookie must point at a std::string itself, not at a StringStream. Reporting all of cb as
    // taken lets the writer go on.
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                    static_cast<size_t>(cb));
    *pcb = cb;
    return 0;
}

// An engine on the fixed measurer in a multi-line window of the given width.
struct EngineFixture
{
    explicit EngineFixture(int width = 0)
    {
        host.SetStyle(ES_MULTILINE);
        // The size travels as two 16-bit halves, width in the low one, so the width has to fit in
        // 16 bits.
        engine.HandleMessage(WM_SIZE, 0, MAKELPARAM(width, 400));
    }
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        return engine.HandleMessage(message, wParam, lParam);
    }
    void SetText(const char* text) { Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)); }
    std::string Text()
    {
        // One byte more than the length, for the closing zero that WM_GETTEXT writes; its result
        // leaves that zero out, so the resize drops it. "abc" takes a buffer of 4 and is cut back
        // to 3.
        std::string out(static_cast<size_t>(Send(WM_GETTEXTLENGTH)) + 1, '\0');
        out.resize(static_cast<size_t>(Send(WM_GETTEXT, out.size(), reinterpret_cast<LPARAM>(out.data()))));
        return out;
    }
    void Select(LONG start, LONG end)
    {
        CHARRANGE r{start, end};
        Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&r));
    }
    CHARRANGE Sel()
    {
        CHARRANGE r{};
        Send(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&r));
        return r;
    }
    void Type(const std::string& text)
    {
        // Taken as unsigned so that a byte such as 0xE9 arrives as 0xE9 and not sign-extended.
        // Each byte is a WM_CHAR of its own, also the two of a double-byte character.
        for (unsigned char c : text)
            Send(WM_CHAR, c);
    }
    std::string Line(LONG index)
    {
        char buffer[300] = {};
        // EM_GETLINE reads the room available from the first WORD of the buffer and adds no
        // closing zero, so the text is built from the returned count.
        const WORD size = 256;
        std::memcpy(buffer, &size, sizeof size);
        const LRESULT n = Send(EM_GETLINE, index, reinterpret_cast<LPARAM>(buffer));
        return std::string(buffer, static_cast<size_t>(n));
    }

    // EM_STREAMIN of RTF bytes; the stream's dwError.
    DWORD StreamInRtf(std::string bytes)
    {
        // Lives on the stack, which is enough because the callback runs only while Send is under
        // way.
        StringStream source{std::move(bytes)};
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadStringStream};
        Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        return stream.dwError;
    }
    std::string StreamOutRtf()
    {
        std::string out;
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, AppendToString};
        Send(EM_STREAMOUT, SF_RTF, reinterpret_cast<LPARAM>(&stream));
        return out;
    }

    FixedMeasurer measurer;
    RecordingHost host;
    // Declared last because it is built from the measurer and the host: they exist before it and
    // are destroyed after it.
    RichEditEngine engine{measurer, host};
};
} // namespace richedit::test
