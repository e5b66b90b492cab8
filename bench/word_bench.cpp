// Speed and memory of the Word substitute: Documents.Open and Document.SaveAs of the rich
// 10 MB document, against the engine's own stream-in and stream-out of the same document.
#include "RichEditBenchDocuments.h"

#include "platform/richedit/richedit.h"
#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "word/WordArgument.h"
#include "word/WordOperations.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
const char* const kSource = "C:\\bench\\formatted_10mb.rtf";
const char* const kTarget = "C:\\bench\\saved.rtf";

// The root member is initialised before the constructor body runs, so it is already in place when
// the body maps the path and writes the source file.
struct Setting
{
    Setting()
    {
        CoInitialize(nullptr);
        platform::word::RegisterWordServer();
        document = bench::FormattedRtf(10u << 20);
        CreateDirectoryA("C:\\bench", nullptr);
        std::ofstream(platform::MapPath(kSource), std::ios::binary) << document;
    }
    platform::ScopedTestRoot root;
    std::string document;
};

Setting& TheSetting()
{
    // Built by whichever benchmark asks first, ahead of its timed loop, and never deleted, so the
    // test root and the document last until the process ends.
    static Setting* setting = new Setting();
    return *setting;
}

// Kilobytes of a "VmRSS:" / "VmHWM:" line of /proc/self/status.
long StatusKilobytes(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long value = 0;
    // A line such as "VmRSS:   1234 kB" gives 1234: atol skips the blanks and stops at the unit.
    // If the file cannot be opened or no line has the key, the result is 0.
    while (f && std::fgets(line, sizeof line, f))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            value = std::atol(line + std::strlen(key));
    if (f)
        std::fclose(f);
    return value;
}

// Starts a new peak: the high-water mark falls back to what is resident now.
void ResetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w"))
    {
        // On Linux, writing 5 here resets VmHWM. If the file cannot be opened, the old peak stays
        // and the next reading includes earlier rounds.
        std::fputs("5", f);
        std::fclose(f);
    }
}

void OpenSaveAsClose(Application& app)
{
    Documents docs(app.GetDocuments());
    WordArgument name = WordArgument::Text(kSource), f = WordArgument::False(),
                 t = WordArgument::True(), m = WordArgument::Missing(),
                 target = WordArgument::Text(kTarget), empty = WordArgument::Text(""),
                 zero = WordArgument::Short(wdDoNotSaveChanges);
    // Arguments go by position and by address, so the named locals must outlive the calls. The
    // twelfth, True, is Visible.
    Document doc(docs.Open(&name, &f, &f, &f, &m, &m, &f, &m, &m, &m, &m, &t, &m, &m, &m, &m));
    doc.SaveAs(&target, &m, &f, &empty, &t, &empty, &f, &f, &f, &f, &f, &f, &f, &f, &f, &f);
    // Closing without saving lets the next round open the source file afresh.
    doc.Close(&zero, &m, &m);
}

void BM_WordOpenSaveAs10MB(benchmark::State& state)
{
    Setting& setting = TheSetting();
    Application app;
    // Word starts once, outside the loop, so its start-up is not timed.
    if (!app.CreateDispatch("Word.Application"))
    {
        state.SkipWithError("Word.Application did not start");
        return;
    }
    double peakRatio = 0;
    for (auto _ : state)
    {
        const long before = StatusKilobytes("VmRSS:");
        ResetPeak();
        OpenSaveAsClose(app);
        const long peak = StatusKilobytes("VmHWM:");
        // The worst round counts. For a document of 10485760 bytes, a peak 30720 kB above the
        // starting level gives 30720 * 1024 / 10485760 = 3.0.
        peakRatio = std::max(peakRatio, (peak - before) * 1024.0 / setting.document.size());
    }
    // Each round counts the document's size once, although it is both read and written.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setting.document.size()));
    state.counters["peak_memory_per_file_byte"] = peakRatio;
    WordArgument zero = WordArgument::Short(wdDoNotSaveChanges), m = WordArgument::Missing();
    app.Quit(&zero, &m, &m);
}
BENCHMARK(BM_WordOpenSaveAs10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same document through a rich edit window of the same kind, in memory only.
void BM_EngineStreamInOut10MB(benchmark::State& state)
{
    Setting& setting = TheSetting();
    // Loading this library registers the rich edit window class, so it stays loaded until the last
    // round is over.
    HMODULE module = LoadLibraryA("MSFTEDIT.DLL");
    double peakRatio = 0;
    for (auto _ : state)
    {
        const long before = StatusKilobytes("VmRSS:");
        ResetPeak();
        std::string out = bench::StreamThroughRichEditWindow(setting.document);
        benchmark::DoNotOptimize(out.data());
        const long peak = StatusKilobytes("VmHWM:");
        peakRatio = std::max(peakRatio, (peak - before) * 1024.0 / setting.document.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setting.document.size()));
    state.counters["peak_memory_per_file_byte"] = peakRatio;
    FreeLibrary(module);
}
BENCHMARK(BM_EngineStreamInOut10MB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
