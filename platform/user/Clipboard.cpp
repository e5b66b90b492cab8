// The clipboard: open/close by a window, formats held as global memory blocks the clipboard owns,
// registered formats ("Rich Text Format", ...), and CF_TEXT <-> CF_UNICODETEXT synthesis.
#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/winmem.h"

#include <cstring>
#include <map>
#include <vector>

namespace
{
// Keeps one process-wide clipboard state, reached through C(), that the exported functions read
// and change. A writer opens the clipboard, empties it to become its owner and sets blocks; a
// reader opens it and asks for a format. A missing text format is converted through UTF-16 from
// another text entry and cached as a synthesized entry. Null data has two meanings: with
// synthesized false the format was set without data and still counts as present, with synthesized
// true its cached conversion was dropped and the entry itself counts as absent.
struct Entry
{
    UINT format = 0;
    HANDLE data = nullptr;
    bool synthesized = false; // made from another format on request
};

struct Clipboard
{
    bool open = false;
    HWND openedBy = nullptr;
    // Taken from openedBy by EmptyClipboard, so opening alone does not change the owner, and
    // closing does not clear it.
    HWND owner = nullptr;
    std::vector<Entry> entries; // in the order they were set
    // Goes up when the clipboard is emptied or a format is set, but not when a text conversion is
    // cached.
    DWORD sequence = 1;
    std::map<std::string, UINT> registered; // lower-case name -> id, for the process's life
    // Holds the spelling of the first registration, because the keys of registered are
    // lower-cased.
    std::map<UINT, std::string> names;
    // Runs from 0xC000 to 0xFFFF; 0 means the range is used up.
    UINT nextFormat = 0xC000;
};

Clipboard& C()
{
    static Clipboard c;
    return c;
}

// The clipboard owns the blocks, so handles that GetClipboardData returned earlier are dead after
// this.
void FreeEntries(Clipboard& c)
{
    for (Entry& e : c.entries)
        if (e.data)
            GlobalFree(static_cast<HGLOBAL>(e.data));
    c.entries.clear();
}

// Leaves the registered names, nextFormat and the sequence number alone, so a format id obtained
// once keeps its meaning across resets.
void ResetClipboard()
{
    Clipboard& c = C();
    FreeEntries(c);
    c.open = false;
    c.openedBy = nullptr;
    c.owner = nullptr;
}

// The variable exists for its initializer, which registers the hook during static initialization.
const bool g_resetHook = platform::test::AddResetHook(&ResetClipboard);

// The calls that need the clipboard open fail with ERROR_CLIPBOARD_NOT_OPEN otherwise.
bool RequireOpen()
{
    if (C().open)
        return true;
    SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
    return false;
}

// The pointer leads into the entries vector, so a push_back or FreeEntries invalidates it. The
// first match is enough because callers append a format after this search has failed to find it.
Entry* FindEntry(UINT format)
{
    for (Entry& e : C().entries)
        if (e.format == format)
            return &e;
    return nullptr;
}

bool IsText(UINT format)
{
    return format == CF_TEXT || format == CF_UNICODETEXT || format == CF_OEMTEXT;
}

// The text of a text entry up to its terminator (or the block's end), as UTF-16.
std::u16string ReadText(const Entry& e)
{
    std::u16string out;
    auto block = static_cast<HGLOBAL>(e.data);
    SIZE_T size = GlobalSize(block);
    void* p = GlobalLock(block);
    if (!p)
        return out;
    if (e.format == CF_UNICODETEXT)
    {
        auto* w = static_cast<const char16_t*>(p);
        size_t n = 0;
        // The size is in bytes, so size / 2 limits the scan to whole units: a 6-byte block without
        // a terminator gives 3.
        while (n < size / 2 && w[n])
            ++n;
        out.assign(w, n);
    }
    else
    {
        auto* b = static_cast<const char*>(p);
        size_t n = strnlen(b, size);
        out = platform::ToUtf16(std::string_view(b, n));
    }
    GlobalUnlock(block);
    return out;
}

// Returns a new terminated block that the caller must take over, or null when the allocation
// fails.
HGLOBAL MakeText(UINT format, const std::u16string& text)
{
    if (format == CF_UNICODETEXT)
    {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        if (!h)
            return nullptr;
        auto* p = static_cast<char16_t*>(GlobalLock(h));
        memcpy(p, text.data(), text.size() * sizeof(char16_t));
        p[text.size()] = 0;
        GlobalUnlock(h);
        return h;
    }
    std::string bytes = platform::FromUtf16(text);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + 1);
    if (!h)
        return nullptr;
    auto* p = static_cast<char*>(GlobalLock(h));
    memcpy(p, bytes.data(), bytes.size());
    p[bytes.size()] = '\0';
    GlobalUnlock(h);
    return h;
}

// A text entry another text format can be made from.
Entry* TextSource(UINT format)
{
    // UTF-16 is preferred. Skipping synthesized entries means a conversion starts from data that
    // was set, not from another conversion, and the data test passes over formats set with null.
    for (UINT f : {CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
        if (f != format)
            if (Entry* e = FindEntry(f); e && e->data && !e->synthesized)
                return e;
    return nullptr;
}
} // namespace

extern "C"
{
    WINAPI_EXPORT BOOL WINAPI OpenClipboard(HWND hWndNewOwner)
    {
        Clipboard& c = C();
        if (hWndNewOwner && !platform::user::Find(hWndNewOwner))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // The same window may open again, but opens are not counted: a single CloseClipboard ends
        // them all.
        if (c.open && c.openedBy != hWndNewOwner)
        {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        c.open = true;
        c.openedBy = hWndNewOwner;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI CloseClipboard(void)
    {
        Clipboard& c = C();
        if (!RequireOpen())
            return FALSE;
        c.open = false;
        c.openedBy = nullptr;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI EmptyClipboard(void)
    {
        Clipboard& c = C();
        if (!RequireOpen())
            return FALSE;
        FreeEntries(c);
        c.owner = c.openedBy;
        ++c.sequence;
        return TRUE;
    }

    WINAPI_EXPORT HANDLE WINAPI SetClipboardData(UINT uFormat, HANDLE hMem)
    {
        Clipboard& c = C();
        if (!RequireOpen())
            return nullptr;
        // A null hMem is accepted and records the format without data, while a handle whose
        // GlobalSize is 0, as for an invalid one, is refused.
        if (uFormat == 0 || (hMem && GlobalSize(static_cast<HGLOBAL>(hMem)) == 0))
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        if (Entry* old = FindEntry(uFormat))
        {
            // Setting the same handle again must not free the block that is about to be stored.
            if (old->data && old->data != hMem)
                GlobalFree(static_cast<HGLOBAL>(old->data));
            old->data = hMem;
            // Must be cleared before the loop below, which would otherwise free the block just
            // stored.
            old->synthesized = false;
        }
        else
        {
            c.entries.push_back(Entry{uFormat, hMem, false});
        }
        // Text made earlier from another text format is stale now.
        if (IsText(uFormat))
            for (Entry& e : c.entries)
                if (e.synthesized && e.data)
                {
                    GlobalFree(static_cast<HGLOBAL>(e.data));
                    e.data = nullptr;
                }
        ++c.sequence;
        return hMem;
    }

    // The returned handle still belongs to the clipboard. The caller must not free it, and should
    // copy what it needs before the clipboard is emptied or set again.
    WINAPI_EXPORT HANDLE WINAPI GetClipboardData(UINT uFormat)
    {
        Clipboard& c = C();
        if (!RequireOpen())
            return nullptr;
        Entry* e = FindEntry(uFormat);
        if (e && e->data)
            return e->data;
        if (!IsText(uFormat))
            return nullptr;
        Entry* source = TextSource(uFormat);
        if (!source)
            return nullptr;
        // The conversion is finished before the push_back below, which may move the entries and
        // leave source dangling.
        HGLOBAL made = MakeText(uFormat, ReadText(*source));
        if (!made)
            return nullptr;
        // Refills an entry without data instead of adding a second one. For example, CF_TEXT made
        // from CF_UNICODETEXT loses its block when CF_UNICODETEXT is set again, and the next
        // request for CF_TEXT fills the same entry.
        if (e)
        {
            e->data = made;
            e->synthesized = true;
        }
        else
        {
            c.entries.push_back(Entry{uFormat, made, true});
        }
        return made;
    }

    WINAPI_EXPORT BOOL WINAPI IsClipboardFormatAvailable(UINT format)
    {
        // A dropped conversion does not count by itself, but the text test below still reports it
        // if a source remains to remake it from.
        if (Entry* e = FindEntry(format); e && (e->data || !e->synthesized))
            return TRUE;
        return (IsText(format) && TextSource(format)) ? TRUE : FALSE;
    }

    WINAPI_EXPORT UINT WINAPI RegisterClipboardFormatA(LPCSTR lpszFormat)
    {
        if (!lpszFormat || !*lpszFormat)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        Clipboard& c = C();
        std::string key = platform::user::Lower(lpszFormat);
        auto it = c.registered.find(key);
        if (it != c.registered.end())
            return it->second;
        if (c.nextFormat == 0)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        UINT id = c.nextFormat++;
        // After 0xFFFF is handed out the counter reaches 0x10000 and becomes 0, so new names fail
        // while known ones still resolve above.
        if (c.nextFormat > 0xFFFF)
            c.nextFormat = 0;
        c.registered[key] = id;
        c.names[id] = lpszFormat;
        return id;
    }

    WINAPI_EXPORT int WINAPI GetClipboardFormatNameA(UINT format, LPSTR lpszFormatName,
                                                     int cchMaxCount)
    {
        Clipboard& c = C();
        auto it = c.names.find(format);
        if (it == c.names.end() || !lpszFormatName || cchMaxCount <= 0)
            return 0;
        // The count includes the terminator: with 5, "Rich Text Format" is cut to "Rich" and 4 is
        // returned.
        int n = std::min(static_cast<int>(it->second.size()), cchMaxCount - 1);
        memcpy(lpszFormatName, it->second.data(), static_cast<size_t>(n));
        lpszFormatName[n] = '\0';
        return n;
    }

    WINAPI_EXPORT UINT WINAPI EnumClipboardFormats(UINT format)
    {
        Clipboard& c = C();
        if (!RequireOpen())
            return 0;
        // 0 is the result at the end of the list as well as on failure, so a cleared error lets
        // the caller recognise the end.
        SetLastError(0);
        // Passing 0 starts at the first entry; any other value resumes after the entry with that
        // format, and one that is not in the list gives 0.
        bool seen = format == 0;
        for (const Entry& e : c.entries)
        {
            if (seen && (e.data || !e.synthesized))
                return e.format;
            if (e.format == format)
                seen = true;
        }
        return 0;
    }

    WINAPI_EXPORT int WINAPI CountClipboardFormats(void)
    {
        int n = 0;
        for (const Entry& e : C().entries)
            if (e.data || !e.synthesized)
                ++n;
        return n;
    }

    WINAPI_EXPORT HWND WINAPI GetClipboardOwner(void)
    {
        HWND owner = C().owner;
        // The owner may have been destroyed since it emptied the clipboard, so a handle that no
        // longer resolves is reported as null.
        return platform::user::Find(owner) ? owner : nullptr;
    }

    WINAPI_EXPORT HWND WINAPI GetOpenClipboardWindow(void)
    {
        return C().open ? C().openedBy : nullptr;
    }

    WINAPI_EXPORT DWORD WINAPI GetClipboardSequenceNumber(void)
    {
        return C().sequence;
    }
}
