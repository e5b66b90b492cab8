// The engine's measurer on a device context: the fonts it makes for the document's formats,
// kept by format index for painting, stay those of their formats when the formats change
// meaning and when the fonts kept start afresh.
#include "platform/richedit/DeviceTextMeasurer.h"
#include "platform/richedit/TextDocument.h"
#include "platform/richedit/richedit.h"
#include "platform/user/wingdi.h"

#include <gtest/gtest.h>

namespace richedit::test
{
namespace
{
LOGFONTA FontOf(HFONT font)
{
    LOGFONTA lf{};
    EXPECT_EQ(GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf)) << "a live font";
    return lf;
}

TEST(DeviceTextMeasurer, EachFormatIndexGetsTheFontOfItsFormatPastTheFontsKept)
{
    // More formats than the measurer keeps fonts, each of its own size, one character each.
    constexpr int kFormats = 300;
    TextDocument doc;
    for (int i = 0; i < kFormats; ++i)
    {
        CharFormat format;
        format.sizeTwips = 100 + 15 * i; // a pixel more each at 96 dpi
        doc.Replace(i, i, u"x", format);
    }
    DeviceTextMeasurer measurer;
    // Twice through, every other one underlined: the second time finds the early fonts made
    // again.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kFormats; ++i)
        {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", format " << i);
            const FormatIndex index = doc.FormatIndexAt(i);
            const bool underline = i % 2 == 1;
            const LOGFONTA lf = FontOf(measurer.FontFor(doc, index, underline));
            EXPECT_EQ(lf.lfHeight, -(100 + 15 * i) / 15);
            EXPECT_EQ(lf.lfUnderline != 0, underline);
        }

    // The default format changed in place: its index now means bold text.
    TextDocument plain;
    plain.Replace(0, 0, u"abc", plain.DefaultFormat());
    const FormatIndex index = plain.FormatIndexAt(0);
    EXPECT_EQ(FontOf(measurer.FontFor(plain, index, false)).lfWeight, FW_NORMAL);
    FormatChange bold;
    bold.mask = CFM_BOLD;
    bold.effects = CFE_BOLD;
    plain.ChangeDefaultFormat(bold);
    ASSERT_EQ(plain.FormatIndexAt(0), index);
    EXPECT_EQ(FontOf(measurer.FontFor(plain, index, false)).lfWeight, FW_BOLD);
}
} // namespace
} // namespace richedit::test
