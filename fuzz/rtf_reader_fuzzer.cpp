// libFuzzer target of the RTF reader: any bytes are read without a crash, a hang or a sanitizer
// report, and the rich text that comes out keeps the shape its users rely on.
#include "platform/richedit/RtfReader.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
std::string g_root;

void RemoveRoot()
{
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

void Fail(const char* what)
{
    std::fprintf(stderr, "rtf_reader_fuzzer: %s\n", what);
    std::abort();
}

// The promises of RichText: runs sorted, never empty, the first at 0 when there is text;
// paragraph entries sorted, the first at 0; every object at an object mark.
void CheckShape(const richedit::RichText& rich)
{
    const LONG length = static_cast<LONG>(rich.text.size());
    for (size_t i = 0; i < rich.runs.size(); ++i)
    {
        const LONG start = rich.runs[i].start;
        const LONG end = i + 1 < rich.runs.size() ? rich.runs[i + 1].start : length;
        if (start < 0 || start >= end)
            Fail("a character run is empty or out of order");
    }
    if (length > 0 && (rich.runs.empty() || rich.runs.front().start != 0))
        Fail("the text does not start with a character run");
    for (size_t i = 0; i < rich.paragraphs.size(); ++i)
        if (rich.paragraphs[i].start < 0 || rich.paragraphs[i].start > length ||
            (i == 0 && rich.paragraphs[i].start != 0) ||
            (i > 0 && rich.paragraphs[i].start <= rich.paragraphs[i - 1].start))
            Fail("the paragraph formats are out of order");
    for (const auto& [at, object] : rich.objects)
        if (at < 0 || at >= length || rich.text[static_cast<size_t>(at)] != richedit::kObject)
            Fail("an embedded object is not at an object mark");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A platform root of the run's own, so that settings come from nowhere else.
    char root[] = "/tmp/quillaret-fuzz-XXXXXX";
    if (mkdtemp(root) == nullptr)
        Fail("no platform root");
    g_root = root;
    setenv("QUILLARET_ROOT", root, 1);
    std::atexit(RemoveRoot);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The options come from the input's length, so that the bytes read are the input's own.
    static const UINT kCodePages[] = {0, 949, 1252, 932};
    richedit::RtfReadOptions options;
    options.defaultCodePage = kCodePages[size % 4];
    options.invalidText =
        (size / 4) % 2 ? richedit::RtfInvalidText::Drop : richedit::RtfInvalidText::Replace;
    richedit::RichText rich;
    richedit::ReadRtf(std::string_view(reinterpret_cast<const char*>(data), size), options, rich);
    CheckShape(rich);
    return 0;
}
