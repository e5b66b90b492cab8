// Speed of the control's Refresh (Word saves its document to a new working file, which is read
// and streamed into the editor) and SaveRtfFile (Word saves a changed document in place) on the
// formatted 10 MB document, against a plain stream-in plus stream-out of the same document
// through a rich edit window.
#include "RichEditBenchDocuments.h"

#include "control/CQuillaretCtrl.h"
#include "editor/DocEdit.h"
#include "module/CQuillaretApp.h"
#include "module/QuillaretResources.h"
#include "platform/richedit/richedit.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"
#include "platform/win/clock.h"
#include "platform/win/fileapi.h"
#include "platform/win/libloader.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "word/WordDocumentCalls.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

namespace
{
const char* const kFolder = "C:\\bench";
const char* const kWorkingCopy = "C:\\bench\\20240131_081502_044.rtf";

// The control with the class library's window creation reachable.
class BenchCtrl : public CQuillaretCtrl
{
public:
    using COleControl::CreateControlWindow;
};

// A control with its window, the 10 MB working copy open in its hidden Word, and the clock set
// so that every Refresh writes the same working file.
struct Setting
{
    Setting()
    {
        CoInitialize(nullptr);
        platform::word::RegisterWordServer();
        InstallModuleResources();
        LoadLibraryA("MSFTEDIT.DLL");
        platform::test::SetLocalTime(platform::test::LocalTime(2024, 1, 31, 8, 15, 2, 45));
        app.AttachInstance(nullptr, "quillaret");
        app.m_strTempFolder = kFolder;
        CreateDirectoryA(kFolder, nullptr);
        document = bench::FormattedRtf(10u << 20);
        std::ofstream(platform::MapPath(kWorkingCopy), std::ios::binary) << document;
        parent = CreateWindowExA(0, "Static", "", WS_OVERLAPPED, 0, 0, 800, 600, nullptr, nullptr,
                                 nullptr, nullptr);
        ctrl = new BenchCtrl;
        ctrl->CreateControlWindow(parent, RECT{0, 0, 800, 600});
        ctrl->m_strFileName = kWorkingCopy;
        ctrl->OpenWord(kWorkingCopy);
    }
    platform::ScopedTestRoot root;
    CQuillaretApp app;
    std::string document;
    HWND parent = nullptr;
    BenchCtrl* ctrl = nullptr;
};

Setting& TheSetting()
{
    static Setting* setting = new Setting();
    return *setting;
}

// Replaces the first `what` by `with` in the control's Word document, which is then unsaved.
bool ChangeInWord(CQuillaretCtrl& ctrl, const char* what, const char* with)
{
    ctrl.m_wordSelection.SetRange(ctrl.m_nWordSelStart, ctrl.m_nWordSelEnd);
    return ReplaceFirstWholeWord(ctrl.m_wordFind, what, with) != FALSE;
}

void BM_Refresh10MB(benchmark::State& state)
{
    Setting& setting = TheSetting();
    if (setting.ctrl->m_wordDoc.m_lpDispatch == nullptr)
    {
        state.SkipWithError("the working copy is not open in Word");
        return;
    }
    for (auto _ : state)
        setting.ctrl->Refresh();
    if (setting.ctrl->m_pEdit->GetWindowTextLength() == 0)
        state.SkipWithError("the editor shows nothing after Refresh");
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setting.document.size()));
}
BENCHMARK(BM_Refresh10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveRtfFile10MB(benchmark::State& state)
{
    Setting& setting = TheSetting();
    bool upper = false;
    for (auto _ : state)
    {
        // A saved document is not saved again: each round changes it first, untimed.
        state.PauseTiming();
        upper = !upper;
        if (!ChangeInWord(*setting.ctrl, upper ? "quill" : "QUILL", upper ? "QUILL" : "quill"))
        {
            state.SkipWithError("the change in Word was not made");
            break;
        }
        state.ResumeTiming();
        setting.ctrl->SaveRtfFile();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setting.document.size()));
}
BENCHMARK(BM_SaveRtfFile10MB)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same document streamed into a rich edit window and out again, in memory only.
void BM_StreamInOut10MB(benchmark::State& state)
{
    Setting& setting = TheSetting();
    for (auto _ : state)
    {
        std::string out = bench::StreamThroughRichEditWindow(setting.document);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(setting.document.size()));
}
BENCHMARK(BM_StreamInOut10MB)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
