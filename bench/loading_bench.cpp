// Loading a 10 MB Korean document into the control end to end, through IDispatch by name:
// TextRtf (clean, and with CR LF line ends that Word repairs), OpenRtfFile of a local file and
// of an http URL on 127.0.0.1, each against the engine's own stream-in of the same RTF: into a
// bare "RichEdit50W" window, and into the control's own editor window (URL detection on, the
// control's width), which is what a load cannot do without.
#include "BenchMain.h"
#include "RichEditBenchDocuments.h"
#include "tests/support/TestHttpServer.h"

#include "platform/container/OleContainer.h"
#include "platform/richedit/richedit.h"
#include "platform/user/Desktop.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
constexpr size_t kSize = 10u << 20;

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    size_t at = 0;
    for (size_t found; (found = text.find(from, at)) != std::string::npos; at = found + from.size())
        out.append(text, at, found - at).append(to);
    return out.append(text, at, std::string::npos);
}

// The formatted Korean document with line feeds only: clean for the control.
const std::string& Clean()
{
    static const std::string text = Replaced(bench::FormattedRtf(kSize), "\r\n", "\n");
    return text;
}
// The same with CR LF line ends: the control has Word repair it.
const std::string& NeedsRepair()
{
    static const std::string text = Replaced(Clean(), "\n", "\r\n");
    return text;
}

OleVariant Text949(const std::string& text)
{
    std::u16string wide = platform::ToUtf16(text, 949);
    OleVariant v;
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return v;
}

// One root, the module loaded and registered, the Word substitute installed, one control and
// one bare editor window for the comparison, a server for the http case.
struct Stage
{
    Stage()
    {
        platform::test::SetAnsiCodePage(949);
        CoInitialize(nullptr);
        platform::word::RegisterWordServer();
        module = LoadLibraryA(QUILLARET_MODULE_PATH);
        auto reg = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, "DllRegisterServer"));
        reg();
        host = std::make_unique<OleContainer>(640, 480);
        HRESULT hr = E_FAIL;
        site = host->CreateControl(u"QUILLARET.QuillaretCtrl.1", RECT{10, 10, 410, 310}, &hr,
                                   OleContainer::Activation::UI, InitFrom::New, nullptr, nullptr);
        // The control's editor is the one rich edit window in the host so far.
        EnumChildWindows(
            host->GetWindow(),
            [](HWND window, LPARAM found) -> BOOL
            {
                char name[32] = {};
                GetClassNameA(window, name, sizeof name);
                if (std::strcmp(name, "RichEdit50W") != 0)
                    return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&controlEditor));
        LoadLibraryA("MSFTEDIT.DLL");
        editor = CreateWindowExA(0, "RichEdit50W", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0,
                                 400, 300, host->GetWindow(), nullptr, nullptr, nullptr);
        CreateDirectoryA("C:\\bench", nullptr);
        std::ofstream(platform::MapPath("C:\\bench\\clean.rtf"), std::ios::binary) << Clean();
        // The document is served from where it lies, as a web server serves a file: the
        // server's own copying is not what is measured.
        server = std::make_unique<inet_test::TestHttpServer>(
            [body = std::make_shared<const std::string>(Clean())](const inet_test::ServedRequest&)
            { return inet_test::Document(body); },
            std::chrono::hours(1));
    }
    platform::ScopedTestRoot root;
    HMODULE module = nullptr;
    std::unique_ptr<OleContainer> host;
    ControlSite* site = nullptr;
    HWND editor = nullptr;
    HWND controlEditor = nullptr;
    std::unique_ptr<inet_test::TestHttpServer> server;
};

Stage* g_stage = nullptr; // lives to the end of the process

Stage& TheStage()
{
    if (g_stage == nullptr)
        g_stage = new Stage();
    return *g_stage;
}

void StreamInto(benchmark::State& state, HWND window)
{
    if (window == nullptr)
        state.SkipWithError("no window");
    for (auto _ : state)
    {
        bench::StringSource reading{&Clean()};
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&reading), 0, bench::ReadStringSource};
        benchmark::DoNotOptimize(
            SendMessageA(window, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Clean().size()));
}

// A bare window of the control's size, no URL detection.
void BM_EngineStreamIn(benchmark::State& state)
{
    StreamInto(state, TheStage().editor);
}

// The control's own editor window, as the control streams into it.
void BM_EngineStreamInControlEditor(benchmark::State& state)
{
    StreamInto(state, TheStage().controlEditor);
}

void BM_TextRtfClean(benchmark::State& state)
{
    Stage& stage = TheStage();
    const OleVariant text = Text949(Clean());
    for (auto _ : state)
        if (FAILED(stage.site->Put(u"TextRtf", text)))
            state.SkipWithError("TextRtf failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Clean().size()));
}

void BM_TextRtfRepaired(benchmark::State& state)
{
    Stage& stage = TheStage();
    const OleVariant text = Text949(NeedsRepair());
    for (auto _ : state)
        if (FAILED(stage.site->Put(u"TextRtf", text)))
            state.SkipWithError("TextRtf failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * NeedsRepair().size()));
}

void Open(benchmark::State& state, const std::string& where)
{
    Stage& stage = TheStage();
    const OleVariant name = Text949(where);
    for (auto _ : state)
    {
        OleVariant result;
        if (FAILED(stage.site->Call(u"OpenRtfFile", &result, name)) || !result.AsBool())
            state.SkipWithError("OpenRtfFile failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Clean().size()));
}

void BM_OpenRtfFileLocal(benchmark::State& state)
{
    Open(state, "C:\\bench\\clean.rtf");
}

void BM_OpenRtfFileHttp(benchmark::State& state)
{
    Open(state, TheStage().server->Url("/dir/clean.rtf"));
}
} // namespace

BENCHMARK(BM_EngineStreamIn)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_EngineStreamInControlEditor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TextRtfClean)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TextRtfRepaired)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenRtfFileLocal)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenRtfFileHttp)->Unit(benchmark::kMillisecond)->Iterations(5);

// The working copies of every load (tens of megabytes each) must not stay behind on the disk.
int main(int argc, char** argv)
{
    return bench::RunThenRemoveRoot(argc, argv,
                                    [] { return g_stage ? g_stage->root.Path() : std::string(); });
}
