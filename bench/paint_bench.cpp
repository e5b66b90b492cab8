// Painting the "RichEdit50W" window on the raster device: the first screen of a rich 10 MB
// document against that of a 10 KB one, and scrolling one screen down in the 10 MB one.
// Painting draws only the lines in view, so these should cost about the same.
#include "RichEditBenchDocuments.h"

#include "platform/richedit/richedit.h"
#include "platform/user/RasterDevice.h"
#include "platform/user/winuser.h"
#include "platform/win/libloader.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace
{
// A visible 800 x 600 window holding the document, on the raster device.
struct PaintedWindow
{
    explicit PaintedWindow(size_t bytes)
    {
        if (!platform::CurrentRaster())
            platform::InstallRasterDevice();
        LoadLibraryA("MSFTEDIT.DLL");
        hwnd = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | WS_VISIBLE | ES_MULTILINE, 0, 0,
                               800, 600, nullptr, nullptr, nullptr, nullptr);
        const std::string rtf = bench::FormattedRtf(bytes);
        bench::StringSource source{&rtf};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&source), 0, bench::ReadStringSource};
        SendMessageA(hwnd, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
        lines = static_cast<LONG>(SendMessageA(hwnd, EM_GETLINECOUNT, 0, 0));
        // The lines of one screen: from the first to the one at the bottom of the window.
        POINT bottom{0, 599};
        const LRESULT pos = SendMessageA(hwnd, EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&bottom));
        screen = std::max<LONG>(1, static_cast<LONG>(SendMessageA(hwnd, EM_EXLINEFROMCHAR, 0, pos)));
    }
    void Top()
    {
        const LONG first = static_cast<LONG>(SendMessageA(hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
        SendMessageA(hwnd, EM_LINESCROLL, 0, -first);
    }
    ~PaintedWindow() { DestroyWindow(hwnd); }
    void Paint() { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
    HWND hwnd = nullptr;
    LONG lines = 0;
    LONG screen = 1;
};

PaintedWindow& Window(size_t bytes)
{
    static PaintedWindow small(10 * 1024);
    static PaintedWindow large(10 * 1024 * 1024);
    return bytes > 10 * 1024 ? large : small;
}

void BM_PaintFirstScreen(benchmark::State& state)
{
    PaintedWindow& w = Window(static_cast<size_t>(state.range(0)) * 1024);
    SendMessageA(w.hwnd, EM_SETSEL, 0, 0);
    w.Top();
    for (auto _ : state)
        w.Paint();
    state.counters["lines"] = static_cast<double>(w.lines);
}
BENCHMARK(BM_PaintFirstScreen)->ArgName("KB")->Arg(10)->Arg(10 * 1024)->Unit(benchmark::kMicrosecond);

// One screen down and painted; from the top again near the end of the document.
void BM_ScrollOneScreen(benchmark::State& state)
{
    PaintedWindow& w = Window(static_cast<size_t>(state.range(0)) * 1024);
    w.Top();
    LONG first = 0;
    for (auto _ : state)
    {
        if (first + 2 * w.screen >= w.lines)
            w.Top();
        SendMessageA(w.hwnd, EM_LINESCROLL, 0, w.screen);
        first = static_cast<LONG>(SendMessageA(w.hwnd, EM_GETFIRSTVISIBLELINE, 0, 0));
        w.Paint();
    }
    state.counters["screen"] = static_cast<double>(w.screen);
}
// The 10 KB document is less than two screens: its scrolling is not measured, the row to read
// this one against is its first screen.
BENCHMARK(BM_ScrollOneScreen)->ArgName("KB")->Arg(10 * 1024)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
