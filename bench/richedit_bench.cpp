// Speed of the rich edit engine: RTF stream-in with layout, find over a long document, reading
// every line, edits and length questions in long documents, the default format change. Also
// writes the generated documents, times one stream-in for compare.sh (--generate DIR, --time
// FILE) and reports the peak memory of a document streamed in from a file (--peak FILE).
#include "RichEditBenchDocuments.h"

#include "platform/richedit/RichEditEngine.h"
#include "platform/richedit/richedit.h"
#include "platform/win/codepage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <sys/resource.h>

namespace
{
// The headless device's model: single-byte characters h/2 wide, double-width ones h, for a
// font h pixels high (twips / 15 at 96 dots per inch).
class ModelMeasurer : public richedit::CharMeasurer
{
public:
    int CharWidth(char16_t ch, const richedit::CharFormat& f) override
    {
        const int h = std::max<LONG>(1, f.sizeTwips / 15);
        const bool wide = (ch >= 0x1100 && ch < 0x1200) || (ch >= 0x3000 && ch < 0xA000) ||
                          (ch >= 0xAC00 && ch < 0xD7B0) || (ch >= 0xF900 && ch < 0xFB00) ||
                          (ch >= 0xFF00 && ch < 0xFF61);
        return wide ? h : h / 2;
    }
    int LineHeight(const richedit::CharFormat& f) override
    {
        return std::max<LONG>(1, f.sizeTwips / 15);
    }
};

struct Editor
{
    Editor()
    {
        host.SetStyle(ES_MULTILINE);
        engine.HandleMessage(WM_SIZE, 0, MAKELPARAM(800, 600));
    }
    ModelMeasurer measurer;
    richedit::RichEditHost host;
    richedit::RichEditEngine engine{measurer, host};
};

LRESULT StreamIn(Editor& editor, const std::string& bytes, DWORD format)
{
    bench::StringSource source{&bytes};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, bench::ReadStringSource};
    return editor.engine.HandleMessage(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
}

const std::string& Document(int kind, size_t megabytes)
{
    static std::string docs[2][51];
    std::string& doc = docs[kind][megabytes];
    if (doc.empty())
        doc = kind == 0 ? bench::FormattedRtf(megabytes << 20) : bench::AsciiRtf(megabytes << 20);
    return doc;
}

// The formatted document of about kilobytes KB, made once.
const std::string& FormattedOfKilobytes(size_t kilobytes)
{
    static std::map<size_t, std::string> docs;
    std::string& doc = docs[kilobytes];
    if (doc.empty())
        doc = bench::FormattedRtf(kilobytes << 10);
    return doc;
}

// An editor holding the formatted document of about kilobytes KB, loaded once per size and
// kept for every benchmark that edits or asks it (each puts the document back as it found it).
Editor& LoadedFormatted(size_t kilobytes)
{
    static std::map<size_t, std::unique_ptr<Editor>> editors;
    auto& editor = editors[kilobytes];
    if (!editor)
    {
        editor = std::make_unique<Editor>();
        editor->engine.HandleMessage(EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
        StreamIn(*editor, FormattedOfKilobytes(kilobytes), SF_RTF);
    }
    return *editor;
}

void SelectMiddle(Editor& editor)
{
    const LONG middle = static_cast<LONG>(editor.engine.HandleMessage(WM_GETTEXTLENGTH, 0, 0) / 2);
    CHARRANGE at{middle, middle};
    editor.engine.HandleMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&at));
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Stream-in of RTF: parse, build the document, lay out every line; with urls:1 also URL
// detection, as the control has it on.
void BM_StreamInRtf(benchmark::State& state)
{
    const std::string& doc =
        Document(static_cast<int>(state.range(0)), static_cast<size_t>(state.range(1)));
    Editor editor;
    editor.engine.HandleMessage(EM_AUTOURLDETECT, static_cast<WPARAM>(state.range(2)), 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(StreamIn(editor, doc, SF_RTF));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(doc.size()));
    state.counters["lines"] =
        static_cast<double>(editor.engine.HandleMessage(EM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_StreamInRtf)
    ->ArgNames({"ascii", "MB", "urls"})
    ->Args({0, 1, 0})
    ->Args({0, 10, 0})
    ->Args({0, 10, 1})
    ->Args({1, 1, 0})
    ->Args({1, 10, 0})
    ->Unit(benchmark::kMillisecond);

// EM_FINDTEXTEX over the whole 10 MB formatted document for a text that is not there.
void BM_FindTextEx10MB(benchmark::State& state)
{
    static Editor* editor = []
    {
        auto* e = new Editor;
        StreamIn(*e, Document(0, 10), SF_RTF);
        return e;
    }();
    const DWORD flags = static_cast<DWORD>(state.range(0));
    FINDTEXTEXA find{{0, -1}, "absent needle", {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            editor->engine.HandleMessage(EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)));
    const LONG chars = static_cast<LONG>(editor->engine.Document().Length());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * chars * 2);
}
BENCHMARK(BM_FindTextEx10MB)
    ->ArgName("flags")
    ->Arg(FR_DOWN | FR_MATCHCASE)
    ->Arg(FR_DOWN)
    ->Arg(FR_MATCHCASE)
    ->Arg(FR_DOWN | FR_WHOLEWORD)
    ->Unit(benchmark::kMillisecond);

// EM_FINDTEXTEX where what is searched for nearly matches everywhere: 10 million "a" searched
// for "b" and 254 "a" (tail:0) or 254 "a" and "b" (tail:1). The time must stay linear in the
// text, not grow with the length of what is searched for.
void BM_FindTextExRepetitive(benchmark::State& state)
{
    static Editor* editor = []
    {
        auto* e = new Editor;
        const std::string text(10'000'000, 'a');
        StreamIn(*e, text, SF_TEXT);
        return e;
    }();
    const DWORD flags = static_cast<DWORD>(state.range(0));
    const std::string what =
        state.range(1) == 0 ? "b" + std::string(254, 'a') : std::string(254, 'a') + "b";
    FINDTEXTEXA find{{0, -1}, what.c_str(), {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(
            editor->engine.HandleMessage(EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 10'000'000 * 2);
}
BENCHMARK(BM_FindTextExRepetitive)
    ->ArgNames({"flags", "tail"})
    ->Args({FR_DOWN | FR_MATCHCASE, 0})
    ->Args({FR_DOWN, 0})
    ->Args({FR_MATCHCASE, 1})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond);

// EM_GETLINE for every line, as the editor's line operations read a document.
void BM_GetEveryLine(benchmark::State& state)
{
    const size_t lines = static_cast<size_t>(state.range(0));
    const std::string text = bench::ManyLinesText(lines);
    Editor editor;
    StreamIn(editor, text, SF_TEXT);
    const LONG count = static_cast<LONG>(editor.engine.HandleMessage(EM_GETLINECOUNT, 0, 0));
    char buffer[260];
    for (auto _ : state)
    {
        size_t total = 0;
        for (LONG i = 0; i < count; ++i)
        {
            const WORD size = 256;
            std::memcpy(buffer, &size, sizeof size);
            total += static_cast<size_t>(editor.engine.HandleMessage(
                EM_GETLINE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer)));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.SetComplexityN(count);
}
BENCHMARK(BM_GetEveryLine)
    ->Arg(10000)
    ->Arg(50000)
    ->Arg(100000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// One edit in the middle of the formatted document of KB kilobytes (10 KB and 50 MB in one
// run, so the cost of an edit can be compared across sizes): edit:0 one typed character
// (WM_CHAR), edit:1 one EM_REPLACESEL with undo of one character selected, edit:2 one EM_UNDO
// of such a replacement. Only that message is timed; what keeps the document as it was (a
// Backspace after the typed character, the replacement before the undo) is not.
void BM_EditInMiddle(benchmark::State& state)
{
    Editor& editor = LoadedFormatted(static_cast<size_t>(state.range(1)));
    auto& engine = editor.engine;
    SelectMiddle(editor);
    CHARRANGE middle{};
    engine.HandleMessage(EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&middle));
    CHARRANGE one{middle.cpMin, middle.cpMin + 1};
    const int edit = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        if (edit != 0)
            engine.HandleMessage(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
        if (edit == 2)
            engine.HandleMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
        const auto start = std::chrono::steady_clock::now();
        if (edit == 0)
            engine.HandleMessage(WM_CHAR, 'x', 0);
        else if (edit == 1)
            engine.HandleMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
        else
            engine.HandleMessage(EM_UNDO, 0, 0);
        state.SetIterationTime(Seconds(start));
        if (edit == 0)
            engine.HandleMessage(WM_CHAR, VK_BACK, 0);
    }
    state.counters["length"] = static_cast<double>(engine.HandleMessage(WM_GETTEXTLENGTH, 0, 0));
}
BENCHMARK(BM_EditInMiddle)
    ->ArgNames({"edit", "KB"})
    ->Args({0, 10})
    ->Args({0, 50 << 10})
    ->Args({1, 10})
    ->Args({1, 50 << 10})
    ->Args({2, 10})
    ->Args({2, 50 << 10})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The length questions in the formatted 50 MB document: msg:0 WM_GETTEXTLENGTH (code-page
// bytes with CR LF), msg:1 EM_GETTEXTLENGTHEX for characters, msg:2 EM_GETTEXTLENGTHEX for
// code-page bytes with CR LF, msg:3 EM_GETTEXTLENGTHEX for UTF-16 bytes. An edit before each
// question (not timed: one Hangul syllable typed, or taken away) makes sure no answer is simply
// kept from the question before.
void BM_TextLength50MB(benchmark::State& state)
{
    Editor& editor = LoadedFormatted(50 << 10);
    auto& engine = editor.engine;
    SelectMiddle(editor);
    const int msg = static_cast<int>(state.range(0));
    GETTEXTLENGTHEX chars{GTL_NUMCHARS, 1200};
    GETTEXTLENGTHEX bytes{GTL_USECRLF | GTL_NUMBYTES, CP_ACP};
    GETTEXTLENGTHEX wide{GTL_NUMBYTES, 1200};
    GETTEXTLENGTHEX* const ex[] = {nullptr, &chars, &bytes, &wide};
    LRESULT length = 0;
    int turn = 0;
    for (auto _ : state)
    {
        // One Hangul syllable typed as its two bytes, or taken away again.
        if (++turn % 2)
        {
            engine.HandleMessage(WM_CHAR, 0xB1, 0);
            engine.HandleMessage(WM_CHAR, 0xDB, 0);
        }
        else
            engine.HandleMessage(WM_CHAR, VK_BACK, 0);
        const auto start = std::chrono::steady_clock::now();
        length = msg == 0 ? engine.HandleMessage(WM_GETTEXTLENGTH, 0, 0)
                          : engine.HandleMessage(EM_GETTEXTLENGTHEX,
                                                 reinterpret_cast<WPARAM>(ex[msg]), 0);
        state.SetIterationTime(Seconds(start));
        benchmark::DoNotOptimize(length);
    }
    if (turn % 2)
        engine.HandleMessage(WM_CHAR, VK_BACK, 0);
    state.counters["length"] = static_cast<double>(length);
}
// A fixed number of questions: each takes well under a microsecond, the edit before it longer.
BENCHMARK(BM_TextLength50MB)
    ->ArgName("msg")
    ->DenseRange(0, 3)
    ->Iterations(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The control's font change (its FontName property): EM_SETCHARFORMAT SCF_DEFAULT with face,
// size and colour, as the control sends it, on the formatted 10 MB document; against it
// (change:0) a whole relayout of the same document, made by changing the window's width.
void BM_DefaultFormatChange10MB(benchmark::State& state)
{
    Editor& editor = LoadedFormatted(10 << 10);
    auto& engine = editor.engine;
    const bool font = state.range(0) != 0;
    int turn = 0;
    for (auto _ : state)
    {
        ++turn;
        if (font)
        {
            CHARFORMAT2A cf{};
            cf.cbSize = sizeof cf;
            cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE;
            cf.yHeight = 200;
            std::strcpy(cf.szFaceName, turn % 2 ? "Gulim" : "Arial");
            engine.HandleMessage(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&cf));
        }
        else
            engine.HandleMessage(WM_SIZE, 0, MAKELPARAM(turn % 2 ? 801 : 800, 600));
    }
    engine.HandleMessage(WM_SIZE, 0, MAKELPARAM(800, 600));
    state.counters["lines"] = static_cast<double>(engine.HandleMessage(EM_GETLINECOUNT, 0, 0));
}
BENCHMARK(BM_DefaultFormatChange10MB)
    ->ArgName("font")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// The editor's benchmark of GetLogicalLine joins this binary in bench/CMakeLists.txt.

int Generate(const char* dir)
{
    const std::pair<const char*, std::string> files[] = {
        {"formatted_1mb.rtf", bench::FormattedRtf(1u << 20)},
        {"formatted_10mb.rtf", bench::FormattedRtf(10u << 20)},
        {"ascii_10mb.rtf", bench::AsciiRtf(10u << 20)},
        {"formatted_50mb.rtf", bench::FormattedRtf(50u << 20)},
    };
    for (const auto& [name, data] : files)
    {
        std::ofstream out(std::string(dir) + "/" + name, std::ios::binary);
        out << data;
        if (!out)
        {
            std::fprintf(stderr, "cannot write %s/%s\n", dir, name);
            return 1;
        }
    }
    return 0;
}

int TimeFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Editor editor;
    const auto start = std::chrono::steady_clock::now();
    StreamIn(editor, data, SF_RTF);
    const LRESULT lines = editor.engine.HandleMessage(EM_GETLINECOUNT, 0, 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%.4f %ld\n", seconds, static_cast<long>(lines));
    return 0;
}
} // namespace

DWORD CALLBACK ReadFileSource(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    *pcb = static_cast<LONG>(
        std::fread(buffer, 1, static_cast<size_t>(cb), reinterpret_cast<FILE*>(cookie)));
    return 0;
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Streams FILE in from disk in 64 KB chunks (the program holds none of it) and prints the
// file's size, the process's peak resident memory before and after, and their ratio to the
// file's size.
int PeakMemory(const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (!file)
    {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    auto editor = std::make_unique<Editor>();
    const long before = PeakKilobytes();
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(file), 0, ReadFileSource};
    editor->engine.HandleMessage(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    std::fclose(file);
    const long after = PeakKilobytes();
    const double mb = static_cast<double>(size) / (1 << 20);
    std::printf("file %.1f MB, lines %ld, runs %zu, peak before %.1f MB, peak after %.1f MB, "
                "peak %.2fx the file, growth %.2fx the file\n",
                mb, static_cast<long>(editor->engine.HandleMessage(EM_GETLINECOUNT, 0, 0)),
                editor->engine.Document().RunCount(), before / 1024.0, after / 1024.0,
                after / 1024.0 / mb, (after - before) / 1024.0 / mb);
    // The first edits after the load: the first in the middle moves the text's gap there.
    editor->engine.HandleMessage(EM_EXLIMITTEXT, 0, 0x7FFFFFFF);
    SelectMiddle(*editor);
    for (int i = 1; i <= 3; ++i)
    {
        const auto start = std::chrono::steady_clock::now();
        editor->engine.HandleMessage(WM_CHAR, 'x', 0);
        std::printf("typed character %d in the middle: %.3f ms, text length %ld\n", i,
                    Seconds(start) * 1000, static_cast<long>(editor->engine.Document().Length()));
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return PeakMemory(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--generate") == 0)
        return Generate(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--time") == 0)
        return TimeFile(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
