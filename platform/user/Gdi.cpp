// GDI objects (fonts, brushes, pens, stock objects), device contexts of windows and memory, their
// attributes, text output and measurement, and shapes, drawn through the current device.
#include "platform/user/Gdi.h"

#include "platform/user/SurfaceDevice.h"

#include "platform/user/WindowSystem.h"
#include "platform/user/userErrors.h"

#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

namespace platform::gdi
{
namespace
{
// The objects found last, by handle: each text measured or drawn asks for its DC and the objects
// selected into it again. A handle is never given out twice, so an entry holds until its
// object goes.
template <class T> class RecentHandles
{
public:
    // Several handles share a slot, so the stored handle must match; a miss only sends the caller
    // to the full table.
    T* Find(const void* h) const
    {
        const Entry& e = m_entries[Slot(h)];
        return h && e.handle == h ? e.found : nullptr;
    }
    // Overwrites whatever the slot held; the handle pushed out is found through the table again.
    void Keep(const void* h, T* found) { m_entries[Slot(h)] = Entry{h, found}; }
    void Forget(const void* h)
    {
        // The slot may by now belong to another handle, whose entry must stay.
        Entry& e = m_entries[Slot(h)];
        if (e.handle == h)
            e = Entry{};
    }
    void Clear() { m_entries.fill(Entry{}); }

private:
    struct Entry
    {
        const void* handle = nullptr;
        T* found = nullptr;
    };
    // Handles are 4 apart, so dropping two bits puts consecutive ones in consecutive slots:
    // 0x30000 falls in slot 0, 0x30004 in slot 1, and 0x30100, the 65th, in slot 0 again.
    static size_t Slot(const void* h) { return (reinterpret_cast<uintptr_t>(h) >> 2) % 64; }
    std::array<Entry, 64> m_entries{};
};

// Handles are found by hashing, the ones asked for last without. Like the window system, GDI
// belongs to the user-interface thread: its tables, and the room its calls reuse, take no locks.
struct Tables
{
    // An unordered_map does not move its elements when it grows, so the pointers kept in
    // recentObjects hold until the element is erased or the map replaced.
    std::unordered_map<HGDIOBJ, Object> objects;
    std::unordered_map<HDC, std::unique_ptr<Dc>> dcs;
    // From GetStockObject index to handle; StockBitmap adds its own entry under -1.
    std::map<int, HGDIOBJ> stock;
    // One counter serves objects and DCs, so a handle value names one or the other, never both.
    // ResetGdi leaves it running, so old handles do not come back to life as new objects.
    uintptr_t next = 0x30000;
    RecentHandles<Object> recentObjects;
    RecentHandles<Dc> recentDcs;
};

// Built at the first call, so code that runs during static initialisation finds the tables ready.
Tables& T()
{
    static Tables t;
    return t;
}

void ResetGdi()
{
    // Objects outlive a test only as stock objects: those are kept, the rest dropped.
    Tables& t = T();
    // The stock objects keep their handles but are copied into new elements at new addresses.
    std::unordered_map<HGDIOBJ, Object> kept;
    for (auto& [h, o] : t.objects)
        if (o.stock)
            kept[h] = o;
    t.objects = std::move(kept);
    t.dcs.clear();
    // Both caches still point at elements just destroyed; left uncleared, the next lookup would
    // return a dangling pointer.
    t.recentObjects.Clear();
    t.recentDcs.Clear();
}

// Exists for its initialiser, which registers ResetGdi before any test runs.
const bool g_resetHook = test::AddResetHook(&ResetGdi);

// Stores a copy of the object under a fresh handle. The handle stays valid until EraseObject or,
// for an object that is not stock, until ResetGdi.
HGDIOBJ NewObject(const Object& o)
{
    Tables& t = T();
    auto h = reinterpret_cast<HGDIOBJ>(t.next);
    t.next += 4;
    t.objects[h] = o;
    return h;
}

// The bitmap a memory DC starts with: one pixel that nothing is drawn on, as the system's
// one-pixel monochrome bitmap.
HGDIOBJ StockBitmap()
{
    Tables& t = T();
    static const int kKey = -1; // no GetStockObject index
    auto it = t.stock.find(kKey);
    // A remembered handle counts only while its object is still in the table; otherwise a new
    // bitmap is made and remembered.
    if (it != t.stock.end() && FindObject(it->second))
        return it->second;
    Object o;
    o.type = OBJ_BITMAP;
    // As stock it survives DeleteObject and ResetGdi. It gets no pixels, which is how BitmapPixels
    // tells that there is nothing to draw on.
    o.stock = true;
    o.bitmapSize = SIZE{1, 1};
    HGDIOBJ h = NewObject(o);
    t.stock[kKey] = h;
    return h;
}

// Makes a DC with the default selections. A null hwnd stands for the screen or a memory DC, and a
// null device leaves the choice to DcDevice at each call.
HDC NewDc(HWND hwnd, bool memory, bool windowDc, std::shared_ptr<platform::Device> device = nullptr)
{
    Tables& t = T();
    auto h = reinterpret_cast<HDC>(t.next);
    // Advanced before the stock objects are asked for, since making those for the first time takes
    // handles from the same counter.
    t.next += 4;
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hwnd;
    dc->memory = memory;
    dc->windowDc = windowDc;
    dc->device = std::move(device);
    dc->state.font = GetStockObject(SYSTEM_FONT);
    dc->state.brush = GetStockObject(WHITE_BRUSH);
    dc->state.pen = GetStockObject(BLACK_PEN);
    if (memory)
        dc->state.bitmap = StockBitmap();
    t.dcs[h] = std::move(dc);
    return h;
}

// Goes through the selections of each live DC, so DeleteObject costs more the more DCs are open.
bool SelectedSomewhere(HGDIOBJ h)
{
    for (auto& [hdc, dc] : T().dcs)
    {
        const DcState& s = dc->state;
        if (s.font == h || s.brush == h || s.pen == h || s.bitmap == h)
            return true;
    }
    return false;
}

} // namespace

// Returns null for an unknown handle. The pointer belongs to the table and must not be used after
// the object is erased or GDI is reset.
Object* FindObject(HGDIOBJ h)
{
    Tables& t = T();
    if (Object* recent = t.recentObjects.Find(h))
        return recent;
    auto it = t.objects.find(h);
    if (it == t.objects.end())
        return nullptr;
    // Only hits are kept; a failed lookup leaves the slot to whoever holds it.
    t.recentObjects.Keep(h, &it->second);
    return &it->second;
}

// Works as FindObject does. The Dc is allocated on its own, so its address stays the same however
// the table changes, until EraseDc or a reset.
Dc* FindDc(HDC h)
{
    Tables& t = T();
    if (Dc* recent = t.recentDcs.Find(h))
        return recent;
    auto it = t.dcs.find(h);
    if (it == t.dcs.end())
        return nullptr;
    t.recentDcs.Keep(h, it->second.get());
    return it->second.get();
}

namespace
{
void EraseObject(HGDIOBJ h)
{
    // The handle must leave both places: an entry left in the cache would hand out a pointer to a
    // destroyed object.
    T().recentObjects.Forget(h);
    T().objects.erase(h);
}

// Destroys the Dc with its saved states; a Dc pointer the caller still holds is dead afterwards.
void EraseDc(HDC h)
{
    T().recentDcs.Forget(h);
    T().dcs.erase(h);
}
} // namespace

// The pixels of the bitmap selected into a memory DC, if it has any.
Device* BitmapPixels(const Dc& dc)
{
    if (!dc.memory || !dc.state.bitmap)
        return nullptr;
    const Object* bitmap = FindObject(dc.state.bitmap);
    // Null for the stock bitmap, so callers fall back to the DC's device.
    return bitmap ? bitmap->pixels.get() : nullptr;
}

// The selected bitmap's pixels come first, then the DC's own device, then the process's. A DC
// without its own therefore follows SetDevice from the next call on.
Device& DcDevice(const Dc& dc)
{
    if (Device* pixels = BitmapPixels(dc))
        return *pixels;
    return dc.device ? *dc.device : platform::CurrentDevice();
}

// True for a memory DC that has no pixels and no device of its own while the process's device has
// pixels: drawing would otherwise land on the screen. A device that only records still gets the
// calls.
bool DrawsNowhere(const Dc& dc)
{
    return dc.memory && !dc.device && !BitmapPixels(dc) && DcDevice(dc).HasPixels();
}

LOGFONTA DcFont(const Dc& dc)
{
    Object* o = FindObject(dc.state.font);
    // If the font is gone, a zeroed LOGFONTA is used rather than failing the call.
    return o ? o->font : LOGFONTA{};
}

// What must be added to a DC coordinate to get a device coordinate. With a client area at (100,
// 50) and a viewport origin of (10, 0) the result is (110, 50).
POINT DcOrigin(const Dc& dc)
{
    POINT p{0, 0};
    if (dc.hwnd && !dc.memory)
    {
        // A window DC counts from the corner of the whole window, frame included; other DCs of a
        // window count from the client area.
        if (dc.windowDc)
        {
            RECT r;
            GetWindowRect(dc.hwnd, &r);
            p = POINT{r.left, r.top};
        }
        else
        {
            p = platform::user::ClientOrigin(dc.hwnd);
        }
    }
    p.x += dc.state.viewportOrg.x;
    p.y += dc.state.viewportOrg.y;
    return p;
}

// The clip in device coordinates. It starts from the client area for a client DC and empty,
// meaning no limit, for the others, and is then narrowed by the DC's own clip.
RECT DcClip(const Dc& dc)
{
    RECT clip{};
    if (dc.hwnd && !dc.memory && !dc.windowDc)
    {
        GetClientRect(dc.hwnd, &clip);
        POINT o = platform::user::ClientOrigin(dc.hwnd);
        OffsetRect(&clip, o.x, o.y);
    }
    if (dc.state.clipped)
    {
        // The DC's clip is stored in DC coordinates, so the origin is added before it meets the
        // client area.
        RECT c = dc.state.clip;
        POINT o = DcOrigin(dc);
        OffsetRect(&c, o.x, o.y);
        // An empty rectangle here stands for no limit yet, so there is nothing to intersect with.
        if (IsRectEmpty(&clip))
            clip = c;
        else if (!IntersectRect(&clip, &clip, &c))
            clip = RECT{c.left, c.top, c.left, c.top};
    }
    return clip;
}

std::vector<int> Measure(const Dc& dc, std::u16string_view text)
{
    // One width for each UTF-16 unit, zero to begin with. Empty text never reaches the device.
    std::vector<int> widths(text.size(), 0);
    if (!text.empty())
        DcDevice(dc).MeasureText(DcFont(dc), text, widths.data());
    return widths;
}

// Takes the top left corner of the text in DC coordinates; alignment must already be worked out,
// as PlaceAndDraw and DrawTextCore do. Null bytes and empty dx are allowed.
void DrawLine(const Dc& dc, int x, int y, std::u16string_view text, const std::string* bytes,
              std::span<const int> dx, const RECT* clip)
{
    if (DrawsNowhere(dc))
        return;
    Device& device = DcDevice(dc);
    // The text, its advances and bytes are copied into room kept from one line to the next
    // (a device's DrawText does not draw text again through a DC, but a local one serves if
    // it ever did).
    static TextDraw reused;
    static bool inUse = false;
    TextDraw local;
    // The reused struct still holds the previous line, so each field has to be set below; a field
    // added to TextDraw needs its line here too.
    TextDraw& d = inUse ? local : reused;
    POINT o = DcOrigin(dc);
    d.hwnd = dc.hwnd;
    d.x = x + o.x;
    d.y = y + o.y;
    d.text.assign(text);
    d.bytes.clear();
    // The conversion back to code-page bytes is spared for devices that would not keep them. Bytes
    // given by an ANSI call are passed on unchanged.
    if (device.KeepsDrawing())
    {
        if (bytes)
            d.bytes = *bytes;
        else
            d.bytes = FromUtf16(text);
    }
    d.font = DcFont(dc);
    d.color = dc.state.textColor;
    d.background = dc.state.bkColor;
    d.opaque = dc.state.bkMode == OPAQUE;
    d.clip = DcClip(dc);
    d.dx.assign(dx.begin(), dx.end());
    if (clip)
    {
        // The caller's rectangle is in DC coordinates, like x and y.
        RECT c = *clip;
        OffsetRect(&c, o.x, o.y);
        if (IsRectEmpty(&d.clip))
            d.clip = c;
        else if (!IntersectRect(&d.clip, &d.clip, &c))
            return;
        // An empty clip would tell the device not to clip at all, so an empty rectangle has to end
        // the call here.
        if (IsRectEmpty(&d.clip))
            return;
    }
    // The old value is put back rather than false, so a nested call does not release the struct
    // while the outer call's device is still reading it.
    const bool wasInUse = inUse;
    inUse = true;
    device.DrawText(d);
    inUse = wasInUse;
}
} // namespace platform::gdi

namespace platform
{
// Marked stock, so DeleteObject leaves it alone and ResetGdi keeps it. Each call makes another
// brush, which GetStockObject does not know of.
HBRUSH CreateStockBrush(COLORREF color)
{
    gdi::Object o;
    o.type = OBJ_BRUSH;
    o.stock = true;
    o.color = color;
    return static_cast<HBRUSH>(gdi::NewObject(o));
}

HDC CreateDeviceDc(std::shared_ptr<Device> device)
{
    if (!device)
        return nullptr;
    // Made as a memory DC, so no window origin is added and ReleaseDC refuses it; DeleteDC ends
    // it. The DC shares ownership of the device while it lives.
    return gdi::NewDc(nullptr, true, false, std::move(device));
}
} // namespace platform

using namespace platform::gdi;

namespace
{
// Text of an ANSI call in UTF-16, with the code-page bytes kept for the journal.
std::u16string Wide(LPCSTR s, int n)
{
    // Takes exactly n bytes, a NUL among them included; n must not be negative.
    return platform::ToUtf16(std::string_view(s, static_cast<size_t>(n)));
}

// The widths of each code unit of `text` in `font` on `device`, in room reused from one call
// to the next (the layout measures a word at a time): valid until the next call.
const std::vector<int>& MeasureOn(platform::Device& device, const LOGFONTA& font, std::u16string_view text)
{
    static std::vector<int> widths;
    // Refilling keeps the vector's capacity, so repeated short measurements seldom allocate.
    widths.assign(text.size(), 0);
    if (!text.empty())
        device.MeasureText(font, text, widths.data());
    return widths;
}

// Sets one attribute of a DC's state and answers the old value (`failure` for a bad DC).
template <class T> T Exchange(HDC hdc, T DcState::*field, T value, T failure)
{
    // The member pointer picks the attribute, so the setters below share one lookup and one
    // failure path. The value is stored unchecked; a setter with limits tests them first.
    Dc* dc = FindDc(hdc);
    if (!dc)
        return failure;
    T old = dc->state.*field;
    dc->state.*field = value;
    return old;
}

template <class T> T Read(HDC hdc, T DcState::*field, T failure)
{
    Dc* dc = FindDc(hdc);
    return dc ? dc->state.*field : failure;
}

// Places a line of text by the DC's text alignment and draws it; moves the current position
// when the alignment says TA_UPDATECP.
void PlaceAndDraw(Dc& dc, int x, int y, std::u16string_view text, const std::string* bytes,
                  const INT* dx = nullptr, const RECT* clip = nullptr)
{
    // Empty text draws nothing and leaves the current position where it was.
    if (text.empty())
        return;
    std::span<const int> given;
    // A given dx must hold one advance for each UTF-16 unit of the text.
    if (dx)
        given = std::span<const int>(dx, text.size());
    // Advances that were given replace the font's own, for alignment as well as for drawing.
    int width = 0;
    if (dx)
        for (int w : given)
            width += w;
    else
        for (int w : Measure(dc, text))
            width += w;
    UINT align = dc.state.textAlign;
    // The font's metrics only for a line placed by its baseline or bottom.
    TEXTMETRICA tm{};
    if (align & (TA_BASELINE | TA_BOTTOM))
        DcDevice(dc).GetTextMetrics(DcFont(dc), &tm);
    // With TA_UPDATECP the text starts at the DC's current position and the x and y passed in are
    // ignored.
    bool updateCp = (align & TA_UPDATECP) != 0;
    if (updateCp)
    {
        x = dc.state.current.x;
        y = dc.state.current.y;
    }
    int left = x;
    // TA_CENTER contains the bit of TA_RIGHT, so it is compared whole and tested first. At x = 100
    // and width 40, centred text starts at 80 and right-aligned text at 60.
    if ((align & TA_CENTER) == TA_CENTER)
        left = x - width / 2;
    else if (align & TA_RIGHT)
        left = x - width;
    int top = y;
    // TA_BASELINE likewise contains the bit of TA_BOTTOM. At y = 50 with ascent 13 and height 16,
    // the top is 37 for the baseline and 34 for the bottom.
    if ((align & TA_BASELINE) == TA_BASELINE)
        top = y - tm.tmAscent;
    else if (align & TA_BOTTOM)
        top = y - tm.tmHeight;
    DrawLine(dc, left, top, text, bytes, given, clip);
    if (updateCp)
        dc.state.current.x = x + width;
}

void FillOpaque(HDC hdc, const Dc& dc, UINT options, const RECT* rect)
{
    if (!(options & ETO_OPAQUE) || !rect)
        return;
    // The brush lives for this one fill; without the delete each opaque text call would leave an
    // object in the table.
    HBRUSH b = CreateSolidBrush(dc.state.bkColor);
    FillRect(hdc, rect, b);
    DeleteObject(b);
}
} // namespace

extern "C"
{
    WINAPI_EXPORT HDC WINAPI GetDC(HWND hWnd)
    {
        // A null window asks for the screen; only a handle that names no window is an error.
        if (hWnd && !platform::user::Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Each call makes a new DC with default attributes, which stays in the table until
        // ReleaseDC or DeleteDC.
        return NewDc(hWnd, false, false);
    }

    WINAPI_EXPORT HDC WINAPI GetWindowDC(HWND hWnd)
    {
        if (hWnd && !platform::user::Find(hWnd))
        {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        // Without a window there is no frame to count from, so the result is the same screen DC
        // that GetDC gives.
        return NewDc(hWnd, false, hWnd != nullptr);
    }

    WINAPI_EXPORT int WINAPI ReleaseDC(HWND, HDC hDC)
    {
        Dc* dc = FindDc(hDC);
        // Memory DCs are refused here and have to go through DeleteDC.
        if (!dc || dc->memory)
            return 0;
        EraseDc(hDC);
        return 1;
    }

    WINAPI_EXPORT HDC WINAPI CreateCompatibleDC(HDC hdc)
    {
        // A memory DC is compatible with the device of the DC given (the screen without one).
        Dc* source = FindDc(hdc);
        // Only the source's own device is shared. Its selected bitmap, font and other attributes
        // are not taken over.
        return NewDc(nullptr, true, false, source ? source->device : nullptr);
    }

    WINAPI_EXPORT BOOL WINAPI DeleteDC(HDC hdc)
    {
        if (!FindDc(hdc))
            return FALSE;
        // Objects that were selected only into this DC can be deleted from now on.
        EraseDc(hdc);
        return TRUE;
    }

    WINAPI_EXPORT HWND WINAPI WindowFromDC(HDC hDC)
    {
        Dc* dc = FindDc(hDC);
        // Null means a bad handle, but also a screen or memory DC.
        return dc ? dc->hwnd : nullptr;
    }

    WINAPI_EXPORT int WINAPI SaveDC(HDC hdc)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return 0;
        dc->saved.push_back(dc->state);
        // The level returned counts from 1, so 0 is left to mean failure.
        return static_cast<int>(dc->saved.size());
    }

    WINAPI_EXPORT BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || dc->saved.empty())
            return FALSE;
        int count = static_cast<int>(dc->saved.size());
        // A positive number is a level from SaveDC, a negative one counts back from the newest.
        // With three saved, 1 gives index 0 and -1 gives index 2; 0 gives -1 and is refused.
        int index = nSavedDC < 0 ? count + nSavedDC : nSavedDC - 1;
        if (index < 0 || index >= count)
            return FALSE;
        dc->state = dc->saved[static_cast<size_t>(index)];
        // Drops the level restored and those saved after it, so a level can be restored once.
        dc->saved.resize(static_cast<size_t>(index));
        return TRUE;
    }

    WINAPI_EXPORT int WINAPI GetDeviceCaps(HDC hdc, int index)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return 0;
        // With a bitmap that has pixels selected, a memory DC answers for the bitmap's device.
        return DcDevice(*dc).Caps(index);
    }

    WINAPI_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
    {
        if (!lplf)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Object o;
        o.type = OBJ_FONT;
        // The structure is copied, so the caller may change or free its own afterwards.
        o.font = *lplf;
        // The face name may arrive without its terminator; it is cut at the field's end.
        o.font.lfFaceName[LF_FACESIZE - 1] = '\0';
        return static_cast<HFONT>(NewObject(o));
    }

    WINAPI_EXPORT HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement,
                                           int cOrientation, int cWeight, DWORD bItalic,
                                           DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet,
                                           DWORD iOutPrecision, DWORD iClipPrecision,
                                           DWORD iQuality, DWORD iPitchAndFamily,
                                           LPCSTR pszFaceName)
    {
        // Zeroed first, so the face name keeps its terminator after strncpy and is empty when no
        // name is given.
        LOGFONTA lf{};
        lf.lfHeight = cHeight;
        lf.lfWidth = cWidth;
        lf.lfEscapement = cEscapement;
        lf.lfOrientation = cOrientation;
        lf.lfWeight = cWeight;
        // Any nonzero value counts as true; a plain cast to BYTE would turn 0x100 into 0.
        lf.lfItalic = static_cast<BYTE>(bItalic ? 1 : 0);
        lf.lfUnderline = static_cast<BYTE>(bUnderline ? 1 : 0);
        lf.lfStrikeOut = static_cast<BYTE>(bStrikeOut ? 1 : 0);
        lf.lfCharSet = static_cast<BYTE>(iCharSet);
        lf.lfOutPrecision = static_cast<BYTE>(iOutPrecision);
        lf.lfClipPrecision = static_cast<BYTE>(iClipPrecision);
        lf.lfQuality = static_cast<BYTE>(iQuality);
        lf.lfPitchAndFamily = static_cast<BYTE>(iPitchAndFamily);
        if (pszFaceName)
            strncpy(lf.lfFaceName, pszFaceName, LF_FACESIZE - 1);
        return CreateFontIndirectA(&lf);
    }

    WINAPI_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color)
    {
        Object o;
        o.type = OBJ_BRUSH;
        o.color = color;
        return static_cast<HBRUSH>(NewObject(o));
    }

    WINAPI_EXPORT HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* plbrush)
    {
        if (!plbrush)
            return nullptr;
        Object o;
        o.type = OBJ_BRUSH;
        o.color = plbrush->lbColor;
        o.brushStyle = plbrush->lbStyle;
        return static_cast<HBRUSH>(NewObject(o));
    }

    WINAPI_EXPORT HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color)
    {
        Object o;
        o.type = OBJ_PEN;
        o.penStyle = iStyle;
        o.penWidth = cWidth;
        o.color = color;
        return static_cast<HPEN>(NewObject(o));
    }

    WINAPI_EXPORT HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
    {
        // The object's type decides which selection is replaced. The old handle is returned so the
        // caller can select it back, which has to happen before the new object can be deleted.
        Dc* dc = FindDc(hdc);
        Object* o = FindObject(h);
        if (!dc || !o)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        HGDIOBJ* slot = nullptr;
        switch (o->type)
        {
        case OBJ_FONT:
            slot = &dc->state.font;
            break;
        case OBJ_BRUSH:
            slot = &dc->state.brush;
            break;
        case OBJ_PEN:
            slot = &dc->state.pen;
            break;
        case OBJ_BITMAP:
            slot = &dc->state.bitmap;
            break;
        default:
            return nullptr;
        }
        HGDIOBJ previous = *slot;
        *slot = h;
        if (o->type == OBJ_BITMAP)
        {
            // Only a memory DC takes a bitmap; it draws on the bitmap's pixels from now on.
            if (!dc->memory)
            {
                *slot = previous;
                return nullptr;
            }
        }
        return previous;
    }

    WINAPI_EXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy)
    {
        Dc* dc = FindDc(hdc);
        // Each side must lie between 1 and 16384; anything else fails like an unknown DC, before
        // any pixels are made.
        if (!dc || cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        Object o;
        o.type = OBJ_BITMAP;
        o.bitmapSize = SIZE{cx, cy};
        // The object holds the pixels; DcDevice finds them once the bitmap is selected into a
        // memory DC.
        o.pixels = platform::CreateBitmapDevice(DcDevice(*dc), cx, cy);
        return static_cast<HBITMAP>(NewObject(o));
    }

    WINAPI_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ ho)
    {
        Object* o = FindObject(ho);
        if (!o)
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Stock objects are shared, so deleting one reports success and changes nothing.
        if (o->stock)
            return TRUE;
        // An object still selected into a DC is not deleted, so the DC never uses a dead one.
        if (SelectedSomewhere(ho))
            return FALSE;
        EraseObject(ho);
        return TRUE;
    }

    WINAPI_EXPORT HGDIOBJ WINAPI GetStockObject(int i)
    {
        // Each stock object is made at its first request and the same handle is returned after
        // that.
        Tables& t = T();
        auto it = t.stock.find(i);
        if (it != t.stock.end() && FindObject(it->second))
            return it->second;
        Object o;
        o.stock = true;
        switch (i)
        {
        case WHITE_BRUSH:
        case LTGRAY_BRUSH:
        case GRAY_BRUSH:
        case DKGRAY_BRUSH:
        case BLACK_BRUSH:
        case NULL_BRUSH:
        case DC_BRUSH:
        {
            // Indexed by the stock number itself, WHITE_BRUSH being 0 and NULL_BRUSH 5. DC_BRUSH
            // lies outside the table and is handled apart.
            static const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192),
                                              RGB(128, 128, 128), RGB(64, 64, 64),
                                              RGB(0, 0, 0),       0};
            o.type = OBJ_BRUSH;
            o.color = i == DC_BRUSH ? RGB(255, 255, 255) : colors[i];
            o.brushStyle = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
            break;
        }
        case WHITE_PEN:
        case BLACK_PEN:
        case NULL_PEN:
        case DC_PEN:
            o.type = OBJ_PEN;
            o.color = i == WHITE_PEN ? RGB(255, 255, 255) : 0;
            o.penStyle = i == NULL_PEN ? PS_NULL : PS_SOLID;
            break;
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case ANSI_VAR_FONT:
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
        case SYSTEM_FIXED_FONT:
        case DEFAULT_GUI_FONT:
            o.type = OBJ_FONT;
            // A negative height is that of the characters, a positive one that of the cell. 11
            // pixels is 8 points at 96 dpi: 8 * 96 / 72 = 10.67, rounded up.
            o.font.lfHeight = i == DEFAULT_GUI_FONT ? -11 : 16;
            o.font.lfWeight = i == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
            o.font.lfCharSet = DEFAULT_CHARSET;
            strcpy(o.font.lfFaceName, i == DEFAULT_GUI_FONT ? "MS Shell Dlg" : "System");
            break;
        default:
            // Returns before anything is stored, so an unknown index uses up no handle.
            return nullptr;
        }
        HGDIOBJ h = NewObject(o);
        t.stock[i] = h;
        return h;
    }

    WINAPI_EXPORT HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT type)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return nullptr;
        switch (type)
        {
        case OBJ_FONT:
            return dc->state.font;
        case OBJ_BRUSH:
            return dc->state.brush;
        case OBJ_PEN:
            return dc->state.pen;
        case OBJ_BITMAP:
            return dc->state.bitmap;
        default:
            return nullptr;
        }
    }

    WINAPI_EXPORT int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv)
    {
        Object* o = FindObject(h);
        if (!o)
            return 0;
        if (o->type == OBJ_FONT)
        {
            // A null buffer asks for the size needed. Otherwise at most c bytes are copied, so a
            // short buffer gets the first part of the structure.
            if (!pv)
                return sizeof(LOGFONTA);
            int n = std::min<int>(c, sizeof(LOGFONTA));
            memcpy(pv, &o->font, static_cast<size_t>(n));
            return n;
        }
        if (o->type == OBJ_BRUSH)
        {
            // Built for the call, because the object keeps its brush fields separately rather than
            // as a LOGBRUSH.
            LOGBRUSH lb{o->brushStyle, o->color, 0};
            if (!pv)
                return sizeof(LOGBRUSH);
            int n = std::min<int>(c, sizeof(LOGBRUSH));
            memcpy(pv, &lb, static_cast<size_t>(n));
            return n;
        }
        return 0;
    }

    WINAPI_EXPORT DWORD WINAPI GetObjectType(HGDIOBJ h)
    {
        // The order of the two lookups does not matter, since DCs and objects never share a handle
        // value.
        if (FindDc(static_cast<HDC>(h)))
            return OBJ_DC;
        Object* o = FindObject(h);
        return o ? o->type : 0;
    }

    WINAPI_EXPORT COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
    {
        return Exchange(hdc, &DcState::textColor, color, CLR_INVALID);
    }

    WINAPI_EXPORT COLORREF WINAPI GetTextColor(HDC hdc)
    {
        return Read(hdc, &DcState::textColor, CLR_INVALID);
    }

    WINAPI_EXPORT COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
    {
        return Exchange(hdc, &DcState::bkColor, color, CLR_INVALID);
    }

    WINAPI_EXPORT COLORREF WINAPI GetBkColor(HDC hdc)
    {
        return Read(hdc, &DcState::bkColor, CLR_INVALID);
    }

    WINAPI_EXPORT int WINAPI SetBkMode(HDC hdc, int mode)
    {
        // Refusing other modes keeps 0 free as the failure answer, as neither valid mode is 0.
        if (mode != OPAQUE && mode != TRANSPARENT)
            return 0;
        return Exchange(hdc, &DcState::bkMode, mode, 0);
    }

    WINAPI_EXPORT int WINAPI GetBkMode(HDC hdc)
    {
        return Read(hdc, &DcState::bkMode, 0);
    }

    WINAPI_EXPORT UINT WINAPI SetTextAlign(HDC hdc, UINT align)
    {
        // 0 is a valid alignment (left, top), so a bad DC is reported with GDI_ERROR instead.
        return Exchange(hdc, &DcState::textAlign, align, static_cast<UINT>(GDI_ERROR));
    }

    WINAPI_EXPORT UINT WINAPI GetTextAlign(HDC hdc)
    {
        return Read(hdc, &DcState::textAlign, static_cast<UINT>(GDI_ERROR));
    }

    WINAPI_EXPORT BOOL WINAPI SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        // The old origin is handed out before it is replaced; a caller that does not want it
        // passes null.
        if (lppt)
            *lppt = dc->state.viewportOrg;
        dc->state.viewportOrg = POINT{x, y};
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lppt)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || !lppt)
            return FALSE;
        *lppt = dc->state.viewportOrg;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return FALSE;
        if (lppt)
            *lppt = dc->state.viewportOrg;
        // Adds to the origin in force: (10, 5) moved by (-3, 2) becomes (7, 7).
        dc->state.viewportOrg.x += x;
        dc->state.viewportOrg.y += y;
        return TRUE;
    }

    WINAPI_EXPORT int WINAPI GetClipBox(HDC hdc, LPRECT lprect)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || !lprect)
            return 0;
        RECT clip = DcClip(*dc);
        // Without a window an empty clip means no limit, so the size of the screen is reported.
        if (IsRectEmpty(&clip) && !dc->hwnd)
            clip = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // DcClip answers in device coordinates; taking the origin off again gives the caller DC
        // coordinates.
        POINT o = DcOrigin(*dc);
        OffsetRect(&clip, -o.x, -o.y);
        *lprect = clip;
        return IsRectEmpty(&clip) ? NULLREGION : SIMPLEREGION;
    }

    // Can only narrow the clip. A wider one comes back by restoring a saved state, as RestoreDC
    // and DrawTextCore do.
    WINAPI_EXPORT int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return 0;
        RECT r{left, top, right, bottom};
        if (dc->state.clipped)
        {
            // Rectangles that do not meet leave a clip of no size, with the clipped flag still
            // set.
            if (!IntersectRect(&dc->state.clip, &dc->state.clip, &r))
                dc->state.clip = RECT{left, top, left, top};
        }
        else
        {
            dc->state.clip = r;
            dc->state.clipped = true;
        }
        return IsRectEmpty(&dc->state.clip) ? NULLREGION : SIMPLEREGION;
    }

    WINAPI_EXPORT BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || !lptm)
            return FALSE;
        DcDevice(*dc).GetTextMetrics(DcFont(*dc), lptm);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || !psizl || c < 0 || (c > 0 && !lpString))
            return FALSE;
        platform::Device& device = DcDevice(*dc);
        const LOGFONTA font = DcFont(*dc);
        // A null string is allowed when c is 0; the width is then 0 and the height still that of
        // the font. The reference points into MeasureOn's shared room, so it is summed before
        // anything else is measured.
        const std::vector<int>& widths = MeasureOn(
            device, font, std::u16string_view(lpString ? lpString : u"", static_cast<size_t>(c)));
        LONG cx = 0;
        for (int w : widths)
            cx += w;
        TEXTMETRICA tm;
        device.GetTextMetrics(font, &tm);
        psizl->cx = cx;
        psizl->cy = tm.tmHeight;
        return TRUE;
    }

    // The run is measured as a whole (shaped); lpnDx gets the extent of each prefix, lpnFit how
    // many units fit in nMaxExtent.
    WINAPI_EXPORT BOOL WINAPI GetTextExtentExPointW(HDC hdc, LPCWSTR lpszString, int cchString,
                                                    int nMaxExtent, LPINT lpnFit, LPINT lpnDx,
                                                    LPSIZE lpSize)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || !lpSize || cchString < 0 || (cchString > 0 && !lpszString))
            return FALSE;
        platform::Device& device = DcDevice(*dc);
        const LOGFONTA font = DcFont(*dc);
        const std::vector<int>& widths = MeasureOn(
            device, font,
            std::u16string_view(lpszString ? lpszString : u"", static_cast<size_t>(cchString)));
        LONG cx = 0;
        int fit = 0;
        // With widths 10, 10, 10 and a limit of 25, lpnDx gets 10, 20, 30 and the fit is 2. The
        // loop goes on past the limit, because lpSize reports the whole run. lpnDx needs room for
        // cchString values.
        for (size_t i = 0; i < widths.size(); ++i)
        {
            cx += widths[i];
            if (lpnDx)
                lpnDx[i] = cx;
            if (cx <= nMaxExtent)
                fit = static_cast<int>(i) + 1;
        }
        if (lpnFit)
            *lpnFit = fit;
        TEXTMETRICA tm;
        device.GetTextMetrics(font, &tm);
        lpSize->cx = cx;
        lpSize->cy = tm.tmHeight;
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
    {
        if (c < 0 || (c > 0 && !lpString))
            return FALSE;
        std::u16string w = c > 0 ? Wide(lpString, c) : std::u16string();
        // The count passed on is in UTF-16 units, which may be fewer than the c bytes given.
        return GetTextExtentPoint32W(hdc, w.c_str(), static_cast<int>(w.size()), psizl);
    }

    WINAPI_EXPORT int WINAPI GetTextFaceA(HDC hdc, int c, LPSTR lpName)
    {
        Dc* dc = FindDc(hdc);
        if (!dc)
            return 0;
        LOGFONTA lf = DcFont(*dc);
        int len = static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE));
        // A null buffer asks for the room needed, terminator included; the copy below returns the
        // length without it. For "System" that is 7, and a buffer of 4 gets "Sys" and returns 3.
        if (!lpName)
            return len + 1;
        if (c <= 0)
            return 0;
        int n = std::min(len, c - 1);
        memcpy(lpName, lf.lfFaceName, static_cast<size_t>(n));
        lpName[n] = '\0';
        return n;
    }

    WINAPI_EXPORT BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                          LPCWSTR lpString, UINT c, const INT* lpDx)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || (c > 0 && !lpString))
            return FALSE;
        // The background goes first so the text lands on top of it; it is filled even when there
        // is no text.
        FillOpaque(hdc, *dc, options, lprect);
        std::u16string_view text(lpString ? lpString : u"", c);
        PlaceAndDraw(*dc, x, y, text, nullptr, lpDx, (options & ETO_CLIPPED) ? lprect : nullptr);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect,
                                          LPCSTR lpString, UINT c, const INT* lpDx)
    {
        Dc* dc = FindDc(hdc);
        if (!dc || (c > 0 && !lpString))
            return FALSE;
        FillOpaque(hdc, *dc, options, lprect);
        std::u16string w = c > 0 ? Wide(lpString, static_cast<int>(c)) : std::u16string();
        // The journal keeps the bytes as given beside their UTF-16 form. lpDx has one advance
        // per byte: a double-byte character's two are added on its one UTF-16 unit.
        std::vector<INT> unitDx;
        if (lpDx && c > 0)
        {
            unitDx.assign(w.size(), 0);
            std::string_view bytes(lpString, c);
            size_t unit = 0;
            // Bytes and units advance at different speeds: a double-byte character with advances 6
            // and 6 followed by a single byte with 7 gives 12 and 7. The test on unit keeps the
            // writes inside unitDx if the conversion gave fewer units.
            for (size_t i = 0; i < bytes.size() && unit < w.size(); ++i)
            {
                unitDx[unit] += lpDx[i];
                // A lead byte at the very end has no partner, so it counts as a single byte and
                // lpDx is not read past its end.
                bool lead = IsDBCSLeadByte(static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size();
                if (lead)
                    unitDx[unit] += lpDx[++i];
                ++unit;
            }
        }
        const std::string given(lpString ? lpString : "", c);
        PlaceAndDraw(*dc, x, y, w, &given, unitDx.empty() ? nullptr : unitDx.data(),
                     (options & ETO_CLIPPED) ? lprect : nullptr);
        return TRUE;
    }

    WINAPI_EXPORT BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
    {
        // Refused before the cast, which would turn -1 into 4294967295 characters.
        if (c < 0)
            return FALSE;
        return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
    }

    WINAPI_EXPORT BOOL WINAPI TextOutW(HDC hdc, int x, int y, LPCWSTR lpString, int c)
    {
        if (c < 0)
            return FALSE;
        return ExtTextOutW(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
    }
}
