// What the rich edit engine needs from the window it lives in: notifications to the parent,
// the clipboard, focus, key state, repainting and the window style. The window class
// implements it on the window system; without a window the engine runs with NullRichEditHost.
#pragma once

#include "platform/win/wintypes.h"

#include <optional>
#include <string>

namespace richedit
{
// The clipboard formats the engine reads and writes.
enum class ClipFormat
{
    Rtf,     // "Rich Text Format"
    Unicode, // CF_UNICODETEXT
    Ansi,    // CF_TEXT
};

class WINAPI_EXPORT RichEditHost
{
public:
    virtual ~RichEditHost() = default;
    // WM_COMMAND to the parent with MAKEWPARAM(id, code).
    virtual void NotifyCommand(WORD code) {}
    // WM_NOTIFY to the parent with header fields filled in by the host; returns its answer.
    virtual LRESULT NotifyParent(void* nmhdr, UINT code) { return 0; }
    // Puts the three forms of a copied range on the clipboard; false when it cannot be opened.
    virtual bool SetClipboard(const std::string& rtf, const std::u16string& unicode,
                              const std::string& ansi)
    {
        return false;
    }
    virtual bool ClipboardHas(ClipFormat format) { return false; }
    // The number of the registered "Rich Text Format" clipboard format (0 when none).
    virtual UINT RtfClipboardFormat() { return 0; }
    // The clipboard's data in that format (bytes for Rtf and Ansi, UTF-16 units for Unicode
    // packed as bytes), or nothing.
    virtual std::optional<std::string> GetClipboard(ClipFormat format) { return std::nullopt; }
    virtual bool IsKeyDown(int virtualKey) { return false; }
    // True while the message being handled came as UTF-16 (WM_CHAR of a Unicode window).
    virtual bool MessageIsUnicode() { return false; }
    virtual void TakeFocus() {}
    virtual void Invalidate() {}
    // The window style; the engine changes ES_READONLY in it.
    virtual DWORD Style() { return m_style; }
    virtual void SetStyle(DWORD style) { m_style = style; }

private:
    DWORD m_style = 0;
};

using NullRichEditHost = RichEditHost;
} // namespace richedit
