// A recording window procedure and Wine-style expected sequences: rows {message, wParam,
// lParam} compared with what the windows of a test received.
#pragma once

#include "platform/user/winuser.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testing_user
{
// Don't compare a parameter.
constexpr LPARAM kAny = static_cast<LPARAM>(0x7FFFFFFFDEADBEEF);

struct Row
{
    HWND hwnd;
    UINT message;
    LPARAM wParam = kAny;
    LPARAM lParam = kAny;
};

struct Received
{
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& Log()
{
    static std::vector<Received> log;
    return log;
}

// Messages the recorder leaves out of the log (noise for most sequences).
inline std::vector<UINT>& Ignored()
{
    static std::vector<UINT> ignored;
    return ignored;
}

// Per-window answers to give instead of DefWindowProcA's.
inline std::map<std::pair<HWND, UINT>, LRESULT>& Answers()
{
    static std::map<std::pair<HWND, UINT>, LRESULT> answers;
    return answers;
}

// Answers for the creation messages, keyed by message only (the window has no handle yet to
// be named by the test).
inline std::map<UINT, LRESULT>& CreateAnswers()
{
    static std::map<UINT, LRESULT> answers;
    return answers;
}

inline LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool ignored = false;
    for (UINT m : Ignored())
        ignored = ignored || m == msg;
    if (!ignored)
        Log().push_back({hwnd, msg, wParam, lParam});
    auto it = Answers().find({hwnd, msg});
    if (it != Answers().end())
        return it->second;
    auto c = CreateAnswers().find(msg);
    if (c != CreateAnswers().end())
        return c->second;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline const char* RecorderClass()
{
    return "RecorderWindow";
}

inline void RegisterRecorder()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = RecorderClass();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    RegisterClassA(&wc);
}

inline void ResetRecorder()
{
    Log().clear();
    Ignored() = {WM_GETMINMAXINFO, WM_NCCALCSIZE,    WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED,
                 WM_MOVE,          WM_NCACTIVATE,    WM_SETCURSOR,         WM_PAINT,
                 WM_ERASEBKGND,    WM_ENTERMENULOOP, WM_EXITMENULOOP,      WM_INITMENUPOPUP,
                 WM_STYLECHANGING, WM_STYLECHANGED,  WM_CAPTURECHANGED,    WM_NCHITTEST};
    Answers().clear();
    CreateAnswers().clear();
}

inline std::string Describe(const std::vector<Received>& log)
{
    std::ostringstream out;
    for (const Received& r : log)
        out << "  hwnd " << r.hwnd << " msg 0x" << std::hex << r.message << " w 0x" << r.wParam
            << " l 0x" << r.lParam << std::dec << "\n";
    return out.str();
}

// Compares the log with the expected rows, then clears it.
inline void ExpectSequence(const std::vector<Row>& expected, const char* what)
{
    std::vector<Received> log = Log();
    Log().clear();
    bool same = log.size() == expected.size();
    for (size_t i = 0; same && i < log.size(); ++i)
    {
        const Row& e = expected[i];
        const Received& r = log[i];
        same = e.hwnd == r.hwnd && e.message == r.message &&
               (e.wParam == kAny || static_cast<WPARAM>(e.wParam) == r.wParam) &&
               (e.lParam == kAny || e.lParam == r.lParam);
    }
    EXPECT_TRUE(same) << what << ": received\n" << Describe(log);
}
} // namespace testing_user
