// Speed of the editor's line operations: a host reading every logical line of a long document
// (GetLogicalLine for 1..count after one GetLineCount), from a fresh line index each time.
#include "editor/DocEdit.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
// Short lines, some paragraphs that wrap at the window's width and some lines longer than the
// 256-character line buffer.
std::string Document(int lines)
{
    std::string text;
    text.reserve(static_cast<size_t>(lines) * 40);
    for (int i = 0; i < lines; ++i)
    {
        if (i % 50 == 7)
        {
            text += std::string(300, 'w'); // longer than the buffer, and wrapped
        }
        else if (i % 10 == 3)
        {
            for (int word = 0; word < 30; ++word)
            {
                text += "wrapping ";
            }
        }
        else
        {
            text += "    line " + std::to_string(i) + " of the document";
        }
        text += "\r\n";
    }
    return text;
}

struct EditorWindow
{
    explicit EditorWindow(int lines)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "QuillaretBenchParent";
        RegisterClassA(&wc);
        parentHwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                     0, 820, 620, nullptr, nullptr, nullptr, nullptr);
        parent.Attach(parentHwnd);
        RECT rect = {0, 0, 800, 600};
        edit = std::make_unique<CDocEdit>(nullptr);
        edit->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, rect,
                     &parent, 1);
        std::string text = Document(lines);
        SetWindowTextA(edit->m_hWnd, text.c_str());
    }
    ~EditorWindow()
    {
        edit.reset();
        parent.Detach();
        DestroyWindow(parentHwnd);
    }

    platform::ScopedTestRoot root;
    HWND parentHwnd = nullptr;
    CWnd parent;
    std::unique_ptr<CDocEdit> edit;
};

void BM_GetLogicalLineEveryLine(benchmark::State& state)
{
    EditorWindow window(static_cast<int>(state.range(0)));
    size_t bytes = 0;
    for (auto _ : state)
    {
        // Any message that may change the text drops the index, as an edit would.
        SendMessageA(window.edit->m_hWnd, EM_SETMODIFY, FALSE, 0);
        int count = window.edit->CountHardLineEnds(
            static_cast<int>(SendMessageA(window.edit->m_hWnd, EM_GETLINECOUNT, 0, 0)));
        for (int n = 1; n <= count; ++n)
        {
            bytes += window.edit->GetLogicalLine(n).GetLength();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetLogicalLineEveryLine)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
} // namespace

BENCHMARK_MAIN();
