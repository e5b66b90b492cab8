// Speed of the RTF reader and writer on a 10 MB formatted Korean and Latin document.
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
// A document as Korean word processors write it: a Hangul font, \'hh pairs, bold and
// coloured runs, Latin words in an Arial run, \uN with fallback bytes, tabs and paragraphs.
const std::string& Document()
{
    static const std::string document = []
    {
        std::string rtf = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 "
                          "\\'b1\\'bc\\'b8\\'b2;}{\\f1\\fswiss\\fcharset0 Arial;}}\n"
                          "{\\colortbl ;\\red0\\green0\\blue255;}\n\\viewkind4\\uc1";
        const std::string paragraph =
            "\\pard\\li360\\f0\\fs20 \\'be\\'c8\\'b3\\'e7\\'c7\\'cf\\'bc\\'bc\\'bf\\'e4. "
            "{\\b \\'b0\\'e1\\'c0\\'e7 \\'bf\\'e4\\'c3\\'bb\\'bc\\'ad:} 2024\\'b3\\'e2 "
            "{\\f1 Quarterly report for the board, revision 12,}\\tab "
            "{\\cf1\\i \\'b4\\'d9\\'c0\\'bd \\'c1\\'d6 \\'c8\\'b8\\'c0\\'c7} "
            "\\uc2\\u-15032\\'be\\'c8\\uc1 {\\f1\\ul underlined Latin words} "
            "\\'bf\\'ad\\'b8\\'b3\\'b4\\'cf\\'b4\\'d9.\\par\n";
        while (rtf.size() < 10 * 1024 * 1024)
            rtf += paragraph;
        rtf += "}";
        return rtf;
    }();
    return document;
}

void ReadTenMegabytes(benchmark::State& state)
{
    const std::string& rtf = Document();
    richedit::RtfReadOptions options;
    options.defaultCodePage = 949;
    for (auto _ : state)
    {
        richedit::RichText text;
        richedit::ReadRtf(rtf, options, text);
        benchmark::DoNotOptimize(text.text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * rtf.size()));
}
BENCHMARK(ReadTenMegabytes)->Unit(benchmark::kMillisecond);

void WriteTenMegabytes(benchmark::State& state)
{
    richedit::RtfReadOptions options;
    options.defaultCodePage = 949;
    richedit::RichText text;
    richedit::ReadRtf(Document(), options, text);
    richedit::RtfWriteOptions writeOptions;
    writeOptions.codePage = 949;
    for (auto _ : state)
    {
        std::string rtf = richedit::WriteRtf(text, {}, writeOptions);
        benchmark::DoNotOptimize(rtf.data());
    }
}
BENCHMARK(WriteTenMegabytes)->Unit(benchmark::kMillisecond);
} // namespace
