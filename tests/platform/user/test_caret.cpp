// The caret: one per thread, owned by a window, hidden until shown as often as it was hidden,
// moved with SetCaretPos, drawn after its window's paint and gone after DestroyCaret.
#include "platform/user/HeadlessDevice.h"
#include "platform/user/winuser.h"

#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
class Caret : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    // The caret bars drawn after a paint of the window: fills of its size in the text colour.
    int BarsDrawn()
    {
        platform::Headless().ClearJournal();
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        int bars = 0;
        for (const platform::DrawRecord& r : platform::Headless().Journal())
            if (r.kind == platform::DrawRecord::Kind::Shape && r.shape.kind == platform::ShapeDraw::Kind::Fill &&
                r.shape.rect.right - r.shape.rect.left == 2 && r.shape.rect.bottom - r.shape.rect.top == 15 &&
                r.shape.fill == GetSysColor(COLOR_WINDOWTEXT))
                ++bars;
        return bars;
    }

    platform::ScopedTestRoot root;
    HWND window = nullptr;
};

TEST_F(Caret, ShownAfterAsManyShowsAsHidesAndDrawnAfterThePaint)
{
    POINT p{};
    EXPECT_FALSE(GetCaretPos(&p)) << "no caret yet";
    EXPECT_FALSE(ShowCaret(window));
    ASSERT_TRUE(CreateCaret(window, nullptr, 2, 15));
    EXPECT_EQ(BarsDrawn(), 0) << "a new caret is hidden";
    EXPECT_TRUE(SetCaretPos(30, 40));
    ASSERT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 40);
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_EQ(BarsDrawn(), 1);
    // Hidden twice, it needs two shows.
    EXPECT_TRUE(HideCaret(window));
    EXPECT_TRUE(HideCaret(nullptr));
    EXPECT_EQ(BarsDrawn(), 0);
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_EQ(BarsDrawn(), 0);
    EXPECT_TRUE(ShowCaret(window));
    EXPECT_EQ(BarsDrawn(), 1);
    // Another window's caret calls do not reach it; a destroyed caret is gone.
    HWND other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    EXPECT_FALSE(HideCaret(other));
    EXPECT_EQ(BarsDrawn(), 1);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_FALSE(DestroyCaret());
    EXPECT_EQ(BarsDrawn(), 0);
    EXPECT_FALSE(SetCaretPos(1, 1));
    EXPECT_FALSE(CreateCaret(reinterpret_cast<HWND>(0x1234), nullptr, 1, 1));
    DestroyWindow(other);
}
} // namespace
