// Speed of the invalid-byte scan (IsValidRtfDoc) over a clean 10 MB RTF text, against memchr
// looking for a byte that does not occur in the same buffer.
#include "RichEditBenchDocuments.h"

#include "control/CQuillaretCtrl.h"
#include "document/InvalidByteScan.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/TestSupport.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace
{
constexpr size_t kSize = 10u << 20;

// The formatted document: ASCII with Korean as \'hh escapes and line feeds.
const std::string& Formatted()
{
    static const std::string text = [] {
        std::string t = bench::FormattedRtf(kSize);
        t.resize(kSize, ' ');
        return t;
    }();
    return text;
}

// Korean syllables written as code page 949 bytes (lead bytes 0xB0-0xC8) between ASCII
// words and line feeds, as an RTF saved with raw double-byte text holds them.
const std::string& Raw949()
{
    static const std::string text = [] {
        const std::string line = "\xC7\xD1\xB1\xB9\xBE\xEE \xB9\xAE\xBC\xAD text \\par\n";
        std::string t;
        t.reserve(kSize + line.size());
        while (t.size() < kSize)
            t += line;
        t.resize(kSize, ' ');
        return t;
    }();
    return text;
}

const std::string& Document(int which)
{
    return which == 0 ? Formatted() : Raw949();
}

struct Setting
{
    Setting() { platform::test::SetAnsiCodePage(949); }
    platform::ScopedTestRoot root;
};

void Prepare()
{
    static Setting* setting = new Setting();
    (void)setting;
}

void BM_Memchr(benchmark::State& state)
{
    Prepare();
    const std::string& text = Document(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        const void* found = std::memchr(text.data(), '\x01', text.size());
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Memchr)->ArgName("raw949")->Arg(0)->Arg(1);

// The scan alone, with the lead-byte table made once, by each kernel this processor runs
// (0 the widest it has, 1 the compiler's default vectors, 2 AVX2, 3 AVX-512).
void BM_FindInvalidRtfByte(benchmark::State& state)
{
    Prepare();
    const std::string& text = Document(static_cast<int>(state.range(0)));
    const auto kernel = static_cast<document::ScanKernel>(state.range(1));
    if (!document::KernelAvailable(kernel))
    {
        state.SkipWithError("this processor does not run the kernel");
        return;
    }
    const document::LeadByteTable lead = document::AnsiLeadBytes();
    if (document::FindInvalidRtfByte(text, lead, kernel))
        state.SkipWithError("the document holds an invalid byte");
    for (auto _ : state)
    {
        auto found = document::FindInvalidRtfByte(text, lead, kernel);
        benchmark::DoNotOptimize(found);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_FindInvalidRtfByte)
    ->ArgNames({"raw949", "kernel"})
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3}});

// The control's member as the loaders call it: the lead-byte table of the code page and the
// scan (without a module logger, so no line is written).
void BM_IsValidRtfDoc(benchmark::State& state)
{
    Prepare();
    const CString text(Document(static_cast<int>(state.range(0))));
    CQuillaretCtrl* ctrl = new CQuillaretCtrl;
    if (!ctrl->IsValidRtfDoc(text))
        state.SkipWithError("the document holds an invalid byte");
    for (auto _ : state)
        benchmark::DoNotOptimize(ctrl->IsValidRtfDoc(text));
    ctrl->ExternalRelease();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(text.GetLength()));
}
BENCHMARK(BM_IsValidRtfDoc)->ArgName("raw949")->Arg(0)->Arg(1);
} // namespace

BENCHMARK_MAIN();
