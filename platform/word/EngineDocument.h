// A Word document's content held by the rich edit engine: a hidden "RichEdit50W" window,
// driven only through its messages (stream in and out, text, find, selection and replace).
#pragma once

#include "platform/richedit/richedit.h"
#include "platform/win/libloader.h"

#include <optional>
#include <string>

namespace platform::word
{
class WINAPI_EXPORT EngineDocument
{
public:
    EngineDocument();
    ~EngineDocument();
    EngineDocument(const EngineDocument&) = delete;
    EngineDocument& operator=(const EngineDocument&) = delete;

    // Reads RTF (any bytes: the engine reads what it can). Characters the editor cannot
    // take (stray control bytes, bytes that are no character of their code page) are left
    // out; returns how many were.
    size_t Load(const std::string& rtf);
    // Keeps the RTF to be read as Load reads it when a member first needs the content: a
    // document opened and closed again, or only asked for its selection, is never parsed.
    // RTF the engine wrote itself (`engineWritten`) is what SaveRtf would write after
    // reading it: saved before anything else needs the content, it is returned as it is.
    void LoadWhenNeeded(std::string rtf, bool engineWritten = false);
    // Whether RTF kept by LoadWhenNeeded waits to be read.
    bool Pending() const { return m_pending.has_value(); }
    // The document as RTF; valid until the next call on the document. A document kept by
    // LoadWhenNeeded is converted as Load would read it, without reading it into the window.
    const std::string& SaveRtf();

    // Characters, paragraph ends counting one.
    LONG Length();
    std::u16string Text();

    // Finds `what` inside [range.cpMin, range.cpMax]; literal, by the flags.
    bool Find(const std::u16string& what, CHARRANGE range, bool forward, bool matchCase,
              bool wholeWord, CHARRANGE& found);
    // Replaces the range by plain text in the format of the text it replaces.
    void Replace(CHARRANGE range, const std::u16string& with);
    // EM_FORMATRANGE: lays out (and with `render` draws) the page of `range`; returns the
    // first character that did not fit. A null range frees the engine's page layout.
    LONG FormatRange(bool render, FORMATRANGE* range);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Reads the RTF kept by LoadWhenNeeded, if any.
    void LoadPending();

    std::optional<std::string> m_pending;
    bool m_pendingEngineWritten = false;
    size_t m_loadedSize = 0; // bytes of the RTF last read
    std::string m_saved;     // what SaveRtf wrote from the window last

    HMODULE m_module = nullptr;
    HWND m_window = nullptr;
};
} // namespace platform::word
