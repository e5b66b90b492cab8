// A Word document's content held by the rich edit engine: a hidden "RichEdit50W" window,
// driven only through its messages (stream in and out, text, find, selection and replace).
#pragma once

#include "platform/richedit/richedit.h"
#include "platform/win/libloader.h"

#include <string>

namespace platform::word
{
class EngineDocument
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
    std::string SaveRtf();

    // Characters, paragraph ends counting one.
    LONG Length();
    std::u16string Text();

    // Finds `what` inside [range.cpMin, range.cpMax]; literal, by the flags.
    bool Find(const std::u16string& what, CHARRANGE range, bool forward, bool matchCase,
              bool wholeWord, CHARRANGE& found);
    // Replaces the range by plain text in the format of the text it replaces.
    void Replace(CHARRANGE range, const std::u16string& with);

private:
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam);

    HMODULE m_module = nullptr;
    HWND m_window = nullptr;
};
} // namespace platform::word
