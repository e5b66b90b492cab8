// The editor's line operations on real layouts: the defined edge cases, and generated documents
// (wrapped and unwrapped, Korean, lines over 256 bytes) compared with the definition, also after
// edits and format changes that move the lines.
#include "tests/editor/EditorTestSupport.h"
#include "tests/editor/LineReference.h"

#include "platform/win/codepage.h"

#include <random>

namespace editortest
{
namespace
{
class DocEditLines : public EditorWindowTest
{
protected:
    // The definition's view of the editor: every line as EM_GETLINE gives it in 256 bytes.
    static LineReference Reference(CDocEdit* edit)
    {
        LineReference ref;
        int count = LineCount(edit);
        for (int i = 0; i < count; ++i)
        {
            char buffer[256] = {};
            WORD size = 256;
            std::memcpy(buffer, &size, sizeof size);
            LRESULT n = SendMessageA(edit->m_hWnd, EM_GETLINE, i, reinterpret_cast<LPARAM>(buffer));
            ref.lines.emplace_back(buffer, n > 0 ? static_cast<size_t>(n) : 0);
        }
        return ref;
    }
    static void ExpectAsDefined(CDocEdit* edit, const std::string& what)
    {
        LineReference ref = Reference(edit);
        for (int n = -1; n <= ref.L() + 2; ++n)
        {
            ASSERT_EQ(edit->PhysicalLineSpan(n), ref.Span(n)) << what << " n=" << n;
            ASSERT_EQ(edit->GetLogicalLine(n).Str(), ref.Logical(n)) << what << " n=" << n;
            ASSERT_EQ(edit->CountHardLineEnds(n), ref.CountHard(n)) << what << " n=" << n;
        }
    }
    static void NoWrap(CDocEdit* edit) { SendMessageA(edit->m_hWnd, EM_SETTARGETDEVICE, 0, 1); }
};

TEST_F(DocEditLines, ParagraphsWithoutWrapping)
{
    ProbeEdit* edit = MakeEditor();
    SetText(edit, "ab\r\ncd\r\nef\r\n");
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), "ab\r\n");
    EXPECT_EQ(edit->GetLogicalLine(3).Str(), "ef\r\n");
    EXPECT_EQ(edit->GetLogicalLine(0).Str(), "");
    EXPECT_EQ(edit->GetLogicalLine(4).Str(), "");
    EXPECT_EQ(edit->CountHardLineEnds(3), 3);

    SetText(edit, "ab\r\ncd\r\nef");
    EXPECT_EQ(edit->CountHardLineEnds(3), 2);
    EXPECT_EQ(edit->GetLogicalLine(3).Str(), "");
    EXPECT_EQ(edit->GetLogicalLine(2).Str(), "cd\r\n");
}

TEST_F(DocEditLines, WrappedParagraphs)
{
    // Narrow enough that the first paragraph wraps over exactly two physical lines.
    ProbeEdit* edit = MakeEditor(TRUE, 0, TRUE, {0, 0, 120, 300});
    const std::string first = "aaaa bbbb cccc ";
    SetText(edit, first + "dddd\r\nxy\r\n");
    ASSERT_EQ(LineCount(edit), 4) << PhysicalLine(edit, 0);
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), PhysicalLine(edit, 0) + PhysicalLine(edit, 1));
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), first + "dddd\r\n");
    EXPECT_EQ(edit->GetLogicalLine(2).Str(), "xy\r\n");

    // One paragraph without a line end over two lines: the scan ends at the last line.
    SetText(edit, first + "dddd");
    ASSERT_EQ(LineCount(edit), 2);
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), "");
}

TEST_F(DocEditLines, LineEndPastTheBufferCountsAsWrapped)
{
    ProbeEdit* edit = MakeEditor();
    NoWrap(edit);
    const std::string longLine(300, 'x');
    SetText(edit, longLine + "\r\nnext\r\nlast\r\n");
    ASSERT_EQ(PhysicalLine(edit, 0), longLine + "\r\n"); // one physical line
    EXPECT_EQ(edit->CountHardLineEnds(3), 2);
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), longLine.substr(0, 256) + "next\r\n");
}

std::string GeneratedDocument(std::mt19937& random, int paragraphs)
{
    std::uniform_int_distribution<int> percent(0, 99);
    const std::string korean = platform::Utf8ToAnsi("한글 문서 ");
    std::string text;
    for (int p = 0; p < paragraphs; ++p)
    {
        int kind = percent(random);
        if (kind < 10)
        {
            text += std::string(250 + percent(random), 'L'); // past the buffer
        }
        else if (kind < 30)
        {
            int words = 3 + percent(random) / 5;
            for (int w = 0; w < words; ++w)
            {
                text += percent(random) < 30 ? korean : "word ";
            }
        }
        else if (kind < 40)
        {
            for (int k = 0; k < 140; ++k)
            {
                text += korean; // a long Korean line: the cut never splits a character
            }
        }
        else if (kind < 50)
        {
            text += "    indented";
        }
        else
        {
            text += "p" + std::to_string(p);
        }
        if (p + 1 < paragraphs || percent(random) < 50)
        {
            text += percent(random) < 10 ? "\v" : "\r\n"; // \v: a manual line break
        }
    }
    return text;
}

TEST_F(DocEditLines, GeneratedDocumentsMatchTheDefinition)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 12; ++round)
    {
        bool narrow = round % 2 == 0;
        ProbeEdit* edit = MakeEditor(TRUE, 0, TRUE, {0, 0, narrow ? 150 : 600, 300});
        if (round % 3 == 2)
        {
            NoWrap(edit);
        }
        SetText(edit, GeneratedDocument(random, 5 + round * 4));
        ExpectAsDefined(edit, "round " + std::to_string(round));
        m_editors.clear();
    }
}

TEST_F(DocEditLines, LinesFollowEditsAndLayoutChanges)
{
    std::mt19937 random(7);
    ProbeEdit* edit = MakeEditor(TRUE, 0, TRUE, {0, 0, 200, 300});
    SetText(edit, GeneratedDocument(random, 30));
    ExpectAsDefined(edit, "loaded");

    ::SetFocus(edit->m_hWnd);
    Select(edit, 5, 5);
    platform::InjectText("typed into a paragraph so that it wraps once more ");
    ExpectAsDefined(edit, "typed");

    platform::InjectKey(VK_RETURN);
    ExpectAsDefined(edit, "enter");

    Select(edit, 0, 40);
    SendMessageA(edit->m_hWnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x\r\ny"));
    ExpectAsDefined(edit, "replaced");

    CHARFORMAT2 bigger{};
    bigger.cbSize = sizeof bigger;
    bigger.dwMask = CFM_SIZE;
    bigger.yHeight = 400; // twips: wider characters, other wrapping, same text
    SendMessageA(edit->m_hWnd, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bigger));
    ExpectAsDefined(edit, "bigger font");

    SendMessageA(edit->m_hWnd, EM_UNDO, 0, 0);
    ExpectAsDefined(edit, "undone");
}

TEST_F(DocEditLines, LinesFollowTextChangesWithoutChangeNotifications)
{
    // Same line count, other line ends, and no EN_CHANGE to tell: the index must still follow.
    ProbeEdit* edit = MakeEditor(TRUE, 0, TRUE, {0, 0, 120, 300});
    SendMessageA(edit->m_hWnd, EM_SETEVENTMASK, 0, 0);
    SetText(edit, "aaaa bbbb cccc dddd");
    ASSERT_EQ(LineCount(edit), 2);
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), "");
    SetText(edit, "aaaa\r\nbbbb");
    ASSERT_EQ(LineCount(edit), 2);
    EXPECT_EQ(edit->GetLogicalLine(1).Str(), "aaaa\r\n");
    ExpectAsDefined(edit, "replaced");
}
} // namespace
} // namespace editortest
