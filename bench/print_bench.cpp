// Printing a document of about 100 pages to PDF (the Word substitute's page loop: the engine's
// EM_FORMATRANGE on the printer's DC, text shaped by pango written as glyphs into the printer's
// own PDF pages) against the engine's
// stream-in of the same document.
#include "BenchMain.h"
#include "RichEditBenchDocuments.h"

#include "platform/user/RasterDevice.h"
#include "platform/user/printing.h"
#include "platform/win/TestSupport.h"
#include "platform/win/libloader.h"
#include "platform/word/EngineDocument.h"
#include "platform/word/WordPrint.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
struct Setting
{
    Setting()
    {
        module = LoadLibraryA("MSFTEDIT.DLL");
        document = bench::FormattedRtf(kBytes);
        content = std::make_unique<platform::word::EngineDocument>();
        content->Load(document);
        output = root.Path() + "/bench.pdf";
    }
    // Bytes of the formatted document that make about 100 A4 pages at Word's margins.
    static constexpr size_t kBytes = 1130u << 10;
    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    std::string document;
    std::unique_ptr<platform::word::EngineDocument> content;
    std::string output;
};

Setting* g_setting = nullptr;

Setting& TheSetting()
{
    if (!g_setting)
        g_setting = new Setting();
    return *g_setting;
}

// The pages of the document on the printer, counted by EM_FORMATRANGE without drawing.
int CountPages(platform::word::EngineDocument& content, const platform::word::PageMargins& m)
{
    HDC dc = CreateDCA(nullptr, QUILLARET_PRINTER_NAME, nullptr, nullptr);
    FORMATRANGE range{};
    range.hdc = range.hdcTarget = dc;
    range.rcPage = RECT{0, 0, 11906, 16838};
    range.rc = RECT{m.left, m.top, 11906 - m.right, 16838 - m.bottom};
    const LONG length = content.Length();
    int pages = 0;
    LONG next = 0;
    do
    {
        range.chrg = CHARRANGE{next, -1};
        const LONG after = content.FormatRange(false, &range);
        ++pages;
        if (after <= next)
            break;
        next = after;
    } while (next < length);
    content.FormatRange(false, nullptr);
    DeleteDC(dc);
    return pages;
}

// The engine's EM_STREAMIN of the document: reading, building and laying out every line, on
// the headless screen (raster:0) or on the raster device's fonts (raster:1), which measure
// with pango as the printer does.
void BM_StreamIn100Pages(benchmark::State& state)
{
    Setting& s = TheSetting();
    if (state.range(0) && !platform::InstallRasterDevice())
    {
        state.SkipWithError("no raster device");
        return;
    }
    {
        platform::word::EngineDocument engine;
        for (auto _ : state)
            benchmark::DoNotOptimize(engine.Load(s.document));
    }
    platform::SetDevice(nullptr);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.document.size()));
}
BENCHMARK(BM_StreamIn100Pages)->ArgName("raster")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// PrintOut's pages: every page laid out for the printer, drawn and written as PDF.
void BM_Print100PagesToPdf(benchmark::State& state)
{
    Setting& s = TheSetting();
    const platform::word::PageMargins margins;
    for (auto _ : state)
        platform::word::PrintDocument(*s.content, margins, "bench", s.output);
    state.counters["pages"] = CountPages(*s.content, margins);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.document.size()));
}
BENCHMARK(BM_Print100PagesToPdf)->Unit(benchmark::kMillisecond);
} // namespace

// The printed PDF must not stay behind on the disk.
int main(int argc, char** argv)
{
    return bench::RunThenRemoveRoot(argc, argv,
                                    [] { return g_setting ? g_setting->root.Path() : std::string(); });
}
