// A parent window with editors in it, a recording owner and readers for the editor's tests.
#include "tests/editor/EditorTestSupport.h"

#include "platform/com/OleControlInterfaces.h"
#include "platform/win/codepage.h"
#include "platform/win/winmem.h"
#include "tests/support/TestDispatch.h"

#include <cstring>

namespace editortest
{
namespace
{
// Gives the editor tests real windows to act on and ways to read back the result. SetUp makes a
// visible parent window, MakeEditor puts editors into it that the fixture owns, and the other
// helpers work on text, selection and lines through window messages. RecordingOwner is a control
// with a sink attached to its event connection point, so a test can see which events were fired
// and in what state. TearDown takes the windows down from the children up, then clears the
// clipboard and the scripted desktop for the next test.
const IID kPrimaryIid = {0x5A1E0001, 0x7E57, 0x4ED1, {0x80, 0x00, 0, 0, 0, 0, 0, 0x01}};
// The control, its connection point lookup and the sink must all use this same id, or no event
// arrives at the sink.
const IID kEventsIid = {0x5A1E0002, 0x7E57, 0x4ED1, {0x80, 0x00, 0, 0, 0, 0, 0, 0x02}};

class OwnerControl : public COleControl
{
public:
    OwnerControl() { InitializeIIDs(&kPrimaryIid, &kEventsIid); }
};
} // namespace

// The event sink: an IDispatch that records each Invoke.
struct RecordingOwner::Sink : TestDispatch
{
    explicit Sink(RecordingOwner* owner) : TestDispatch(kEventsIid), owner(owner) {}
    RecordingOwner* owner;
    std::vector<Fired> events;

    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override
    {
        // The focus and the probe are read during the call, since either may have changed by the
        // time a test looks at the list.
        events.push_back({dispid, GetFocus(), owner->Probe()});
        return S_OK;
    }
};

RecordingOwner::RecordingOwner() : m_control(new OwnerControl), m_sink(new Sink(this))
{
    IConnectionPointContainer* container = nullptr;
    EXPECT_EQ(m_control->ExternalQueryInterface(IID_IConnectionPointContainer,
                                                reinterpret_cast<void**>(&container)),
              S_OK);
    // ASSERT cannot be used in a constructor because it returns a value, so the pointer is checked
    // by hand after the EXPECT.
    if (container == nullptr)
    {
        return;
    }
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(container->FindConnectionPoint(kEventsIid, &point), S_OK);
    if (point != nullptr)
    {
        DWORD cookie = 0;
        EXPECT_EQ(point->Advise(static_cast<IDispatch*>(m_sink), &cookie), S_OK);
        point->Release();
    }
    // Gives back the reference that ExternalQueryInterface added; the control lives on through
    // m_control.
    container->Release();
}

RecordingOwner::~RecordingOwner()
{
    // The connection made in the constructor still refers to the sink, so the control is released
    // before the sink is deleted.
    m_control->ExternalRelease();
    delete m_sink;
}

const std::vector<RecordingOwner::Fired>& RecordingOwner::Events() const
{
    return m_sink->events;
}

void EditorWindowTest::SetUp()
{
    platform::DefaultScriptedDesktop().Reset();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QuillaretEditorTestParent";
    // The result is not checked because the class may still be registered from an earlier test in
    // the same process. CreateWindowExA shows whether it can be used.
    RegisterClassA(&wc);
    m_parent = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20,
                               640, 480, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_parent, nullptr);
    m_parentWnd.SubclassWindow(m_parent);
}

void EditorWindowTest::TearDown()
{
    // The editors go while their parent still exists, since DestroyWindow would destroy the child
    // windows underneath the editor objects. The parent's wrapper then lets go of its handle
    // before that window is destroyed.
    m_editors.clear();
    m_parentWnd.UnsubclassWindow();
    DestroyWindow(m_parent);
    EmptyTheClipboard();
    platform::DefaultScriptedDesktop().Reset();
}

ProbeEdit* EditorWindowTest::MakeEditor(BOOL scroll, int maxLines, BOOL rtfMode, RECT rect,
                                        COleControl* owner)
{
    auto edit = std::make_unique<ProbeEdit>(owner);
    // Set before Create so that the mode already holds while the window is being made; the scroll
    // flag and line limit follow afterwards.
    edit->m_bRtfMode = rtfMode;
    DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE |
                  (scroll ? (WS_VSCROLL | ES_AUTOVSCROLL) : 0);
    EXPECT_TRUE(edit->Create(style, rect, &m_parentWnd, 1));
    edit->m_bScrollEnabled = scroll;
    edit->m_nMaxLines = maxLines;
    m_editors.push_back(std::move(edit));
    // The fixture keeps ownership, so the pointer is good until TearDown. Adding more editors
    // moves only the owning pointers, not the editors.
    return m_editors.back().get();
}

std::string EditorWindowTest::Text(CDocEdit* edit)
{
    int length = GetWindowTextLengthA(edit->m_hWnd);
    // One byte more than the length, for the terminating zero that GetWindowTextA writes but does
    // not count. The resize below cuts it off again.
    std::string text(length + 1, '\0');
    int copied = GetWindowTextA(edit->m_hWnd, text.data(), length + 1);
    text.resize(copied > 0 ? copied : 0);
    return text;
}

void EditorWindowTest::SetText(CDocEdit* edit, const std::string& text)
{
    SetWindowTextA(edit->m_hWnd, text.c_str());
}

void EditorWindowTest::SetRtf(CDocEdit* edit, const std::string& body)
{
    std::string rtf = "{\\rtf1\\ansi " + body + "}";
    // ST_DEFAULT replaces the whole content, and text that begins with {\rtf is taken as RTF
    // instead of plain text.
    SETTEXTEX settings = {ST_DEFAULT, CP_ACP};
    SendMessageA(edit->m_hWnd, EM_SETTEXTEX, reinterpret_cast<WPARAM>(&settings),
                 reinterpret_cast<LPARAM>(rtf.c_str()));
}

void EditorWindowTest::Select(CDocEdit* edit, LONG start, LONG end)
{
    CHARRANGE range = {start, end};
    SendMessageA(edit->m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

void EditorWindowTest::TypeInto(CDocEdit* edit, const std::string& text, LONG start, LONG end)
{
    // The text goes in first, because replacing it would lose a selection made earlier.
    SetText(edit, text);
    ::SetFocus(edit->m_hWnd);
    Select(edit, start, end);
}

CHARRANGE EditorWindowTest::Selection(CDocEdit* edit)
{
    // -2 is no position and differs from the -1 used for selecting to the end, so a message that
    // went unanswered can be recognised.
    CHARRANGE range = {-2, -2};
    SendMessageA(edit->m_hWnd, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    return range;
}

std::string EditorWindowTest::PhysicalLine(CDocEdit* edit, int line)
{
    std::string buffer(65535, '\0');
    // EM_GETLINE takes the buffer's size from its first WORD, and 65535 is the largest value that
    // fits. The line comes back without a terminating zero, so the returned count sets the length.
    WORD size = 65535;
    std::memcpy(buffer.data(), &size, sizeof size);
    LRESULT n =
        SendMessageA(edit->m_hWnd, EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
}

int EditorWindowTest::LineCount(CDocEdit* edit)
{
    return static_cast<int>(SendMessageA(edit->m_hWnd, EM_GETLINECOUNT, 0, 0));
}

std::string EditorWindowTest::ClipboardText()
{
    std::string text;
    if (!OpenClipboard(nullptr))
    {
        return text;
    }
    HANDLE data = GetClipboardData(CF_TEXT);
    if (data != nullptr)
    {
        const char* bytes = static_cast<const char*>(GlobalLock(static_cast<HGLOBAL>(data)));
        if (bytes != nullptr)
        {
            // CF_TEXT ends at its first zero byte, so the copy stops there. The handle belongs to
            // the clipboard and is unlocked but not freed.
            text = bytes;
        }
        GlobalUnlock(static_cast<HGLOBAL>(data));
    }
    CloseClipboard();
    return text;
}

void EditorWindowTest::PutOnClipboard(const std::string& text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // SetClipboardData needs movable memory, and the extra byte holds the zero that ends CF_TEXT.
    // Once the clipboard has accepted it, the system owns the block, so it is not freed here.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(memory), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    SetClipboardData(CF_TEXT, memory);
    CloseClipboard();
}

void EditorWindowTest::EmptyTheClipboard()
{
    if (OpenClipboard(nullptr))
    {
        EmptyClipboard();
        CloseClipboard();
    }
}
} // namespace editortest
