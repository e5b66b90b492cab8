// A parent window with editors in it, a recording owner for the Focused event, and readers of
// the editor's text, lines and the clipboard, for the editor's window tests.
#pragma once

#include "editor/DocEdit.h"
#include "platform/mfc/COleControl.h"
#include "platform/user/Desktop.h"
#include "platform/user/winuser.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace editortest
{
// An editor that shows what reaches the rich edit's default handling and can refuse the first
// EM_SETOLECALLBACK requests, as a rich edit without OLE support would.
class ProbeEdit : public CDocEdit
{
public:
    explicit ProbeEdit(COleControl* owner) : CDocEdit(owner) {}

    std::vector<UINT> defaults; // messages passed on to the rich edit's default handling
    int refuseCallbacks = 0;    // EM_SETOLECALLBACK requests still to refuse
    int callbackRequests = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == EM_SETOLECALLBACK)
        {
            ++callbackRequests;
            if (refuseCallbacks > 0)
            {
                --refuseCallbacks;
                return 0;
            }
        }
        return CDocEdit::WindowProc(message, wParam, lParam);
    }
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        defaults.push_back(message);
        return CDocEdit::DefWindowProc(message, wParam, lParam);
    }
};

// A control that records the events it fires through a connected sink, with the window that
// had the focus at each and the answer of a probe of the test's choice.
class RecordingOwner
{
public:
    RecordingOwner();
    ~RecordingOwner();
    COleControl* Control() { return m_control; }
    struct Fired
    {
        DISPID dispid;
        HWND focus;
        bool probed; // what Probe answered as the event came
    };
    std::function<bool()> Probe = [] { return false; };
    const std::vector<Fired>& Events() const;

private:
    COleControl* m_control;
    struct Sink;
    Sink* m_sink;
};

// A small embedded picture for RTF bodies.
inline const std::string kPicture = "{\\pict\\pngblip\\picw10\\pich10 89504e47}";

class EditorWindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An editor in the parent, created as the control creates it (RTF mode before Create,
    // scrolling and the line cap after).
    ProbeEdit* MakeEditor(BOOL scroll = TRUE, int maxLines = 0, BOOL rtfMode = TRUE,
                          RECT rect = {0, 0, 400, 300}, COleControl* owner = nullptr);

    static std::string Text(CDocEdit* edit); // WM_GETTEXT: paragraphs end "\r\n"
    static void SetText(CDocEdit* edit, const std::string& text);
    // Sets an RTF document made of the body (EM_SETTEXTEX).
    static void SetRtf(CDocEdit* edit, const std::string& body);
    static void Select(CDocEdit* edit, LONG start, LONG end);
    // Text set, focus given and a range selected, ready for typed input.
    static void TypeInto(CDocEdit* edit, const std::string& text, LONG start, LONG end);
    static CHARRANGE Selection(CDocEdit* edit);
    // Physical line i with its line end, uncut.
    static std::string PhysicalLine(CDocEdit* edit, int line);
    static int LineCount(CDocEdit* edit);
    static std::string ClipboardText();
    static void PutOnClipboard(const std::string& text);
    static void EmptyTheClipboard();

    platform::ScopedTestRoot m_root;
    HWND m_parent = nullptr;
    CWnd m_parentWnd;
    std::vector<std::unique_ptr<ProbeEdit>> m_editors;
};
} // namespace editortest
