// Edits of a formatted document (inside a run, on run boundaries, across runs and paragraphs,
// over a table cell and a picture, format changes), each undone and redone: after every step
// the document, its stream-out and its lines equal those of a fresh stream-in of the RTF
// expected then.
#include "EngineFixture.h"

#include "platform/richedit/richedit.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

using richedit::test::EngineFixture;

namespace
{
const char kHeader[] = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}"
                       "{\\colortbl ;\\red255\\green0\\blue0;}\n";
const char kPicture[] = "{\\pict\\pngblip\\picwgoal240\\pichgoal240 89504e47}";

// The base document's body, in pieces that the expected documents change:
//   0 "plain bold red italic words\r"  (bold 6-9, red italic 11-20)
//  28 "one\ttwo\r"                      (a table row of two cells)
//  36 "a \xFFFC b\r"                    (centred, a picture at 38)
//  42 "last mono"                       (mono in Courier New, 47-50)
std::string Body(const std::string& first = "\\pard plain {\\b bold} {\\i\\cf1 red italic} words\\par\n",
                 const std::string& row = "\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell two\\cell\\row\n",
                 const std::string& third = std::string("\\pard\\qc a ") + kPicture + " b\\par\n",
                 const std::string& last = "\\pard last {\\f1 mono}")
{
    return kHeader + first + row + third + last + "}";
}

// What the comparison looks at: text, runs with their formats, the format of every paragraph,
// objects, the RTF written out and the lines laid out.
struct Snapshot
{
    std::u16string text;
    std::vector<std::pair<LONG, richedit::CharFormat>> runs;
    std::vector<richedit::ParaFormat> paragraphs;
    std::vector<std::pair<LONG, std::string>> objects;
    std::string rtf;
    std::vector<std::tuple<LONG, LONG, LONG, int, int>> lines;
};

Snapshot Take(EngineFixture& f)
{
    Snapshot s;
    const richedit::TextDocument& doc = f.engine.Document();
    s.text = std::u16string(doc.Text());
    for (size_t i = 0; i < doc.RunCount(); ++i)
        s.runs.push_back({doc.RunStart(i), doc.Format(doc.RunFormat(i))});
    for (LONG pos = 0; pos <= doc.Length(); ++pos)
        if (pos == 0 || doc.CharAt(pos - 1) == richedit::kParagraphEnd)
            s.paragraphs.push_back(doc.ParagraphFormatAt(pos));
    for (LONG pos = 0; pos < doc.Length(); ++pos)
        if (const richedit::EmbeddedObject* object = doc.ObjectAt(pos))
            s.objects.push_back({pos, object->rtf});
    s.rtf = f.StreamOutRtf();
    richedit::LineLayout& layout = f.engine.Layout();
    for (LONG i = 0; i < layout.LineCount(); ++i)
    {
        const richedit::LayoutLine line = layout.Line(i);
        s.lines.push_back({line.start, line.length, line.top, line.height, static_cast<int>(line.end)});
        EXPECT_EQ(layout.LineTop(i), line.top) << i;
    }
    return s;
}

void ExpectSame(EngineFixture& edited, const std::string& expectedRtf, const std::string& step)
{
    EngineFixture fresh(120);
    fresh.StreamInRtf(expectedRtf);
    const Snapshot a = Take(edited);
    const Snapshot b = Take(fresh);
    EXPECT_TRUE(a.text == b.text) << step;
    EXPECT_TRUE(a.runs == b.runs) << step << ": " << a.runs.size() << " runs against " << b.runs.size();
    EXPECT_TRUE(a.paragraphs == b.paragraphs) << step;
    EXPECT_EQ(a.objects, b.objects) << step;
    EXPECT_EQ(a.rtf, b.rtf) << step;
    EXPECT_EQ(a.lines, b.lines) << step;
}

enum class Edit
{
    Replace, // EM_REPLACESEL of text (RTF when it starts so) with undo
    Type,    // WM_CHAR for each character
    Delete,  // WM_KEYDOWN VK_DELETE
    Bold,    // EM_SETCHARFORMAT SCF_SELECTION making the selection bold
};

struct EditCase
{
    const char* name;
    LONG start;
    LONG end;
    Edit edit;
    std::string text;
    std::string expected;
};
} // namespace

class EngineEdits : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
};

TEST_F(EngineEdits, EditsUndoAndRedoEqualAFreshStreamIn)
{
    const std::string pictureRtf = std::string("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}") + kPicture + "}";
    const EditCase cases[] = {
        {"inside a run", 1, 3, Edit::Replace, "XY",
         Body("\\pard pXYin {\\b bold} {\\i\\cf1 red italic} words\\par\n")},
        {"typed at the start of a run", 6, 6, Edit::Type, "Zz",
         Body("\\pard plain Zz{\\b bold} {\\i\\cf1 red italic} words\\par\n")},
        {"typed at the end of a run", 10, 10, Edit::Type, "Zz",
         Body("\\pard plain {\\b boldZz} {\\i\\cf1 red italic} words\\par\n")},
        {"across runs", 8, 15, Edit::Replace, "Q",
         Body("\\pard plain {\\b boQ}{\\i\\cf1 italic} words\\par\n")},
        {"a whole run", 6, 10, Edit::Delete, "",
         Body("\\pard plain  {\\i\\cf1 red italic} words\\par\n")},
        {"across paragraphs", 22, 30, Edit::Replace, "W",
         Body("\\pard plain {\\b bold} {\\i\\cf1 red italic} We\\tab two\\par\n", "")},
        {"over a table cell", 32, 35, Edit::Replace, "2",
         Body("\\pard plain {\\b bold} {\\i\\cf1 red italic} words\\par\n",
              "\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell 2\\cell\\row\n")},
        {"over a picture", 37, 40, Edit::Replace, "-",
         Body("\\pard plain {\\b bold} {\\i\\cf1 red italic} words\\par\n",
              "\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell two\\cell\\row\n", "\\pard\\qc a-b\\par\n")},
        {"a picture for a run", 47, 51, Edit::Replace, pictureRtf,
         Body("\\pard plain {\\b bold} {\\i\\cf1 red italic} words\\par\n",
              "\\trowd\\cellx1000\\cellx2000\\pard\\intbl one\\cell two\\cell\\row\n",
              std::string("\\pard\\qc a ") + kPicture + " b\\par\n", std::string("\\pard last ") + kPicture)},
        {"bold across runs and paragraphs", 2, 30, Edit::Bold, "",
         Body("\\pard pl{\\b ain bold }{\\b\\i\\cf1 red italic}{\\b  words\\par\n}",
              "\\trowd\\cellx1000\\cellx2000\\pard\\intbl{\\b on}e\\cell two\\cell\\row\n")},
    };
    const std::string base = Body();
    for (const auto& c : cases)
    {
        EngineFixture f(120);
        f.StreamInRtf(base);
        ExpectSame(f, base, std::string(c.name) + ": the document as read");
        f.Select(c.start, c.end);
        switch (c.edit)
        {
        case Edit::Replace:
            f.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(c.text.c_str()));
            break;
        case Edit::Type:
            f.Type(c.text);
            break;
        case Edit::Delete:
            f.Send(WM_KEYDOWN, VK_DELETE);
            break;
        case Edit::Bold:
        {
            CHARFORMAT2A cf{};
            cf.cbSize = sizeof cf;
            cf.dwMask = CFM_BOLD;
            cf.dwEffects = CFE_BOLD;
            f.Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
            break;
        }
        }
        ExpectSame(f, c.expected, std::string(c.name) + ": edited");
        EXPECT_EQ(f.Send(EM_CANREDO), FALSE) << c.name;
        ASSERT_EQ(f.Send(EM_UNDO), TRUE) << c.name;
        ExpectSame(f, base, std::string(c.name) + ": undone");
        EXPECT_EQ(f.Send(EM_CANREDO), TRUE) << c.name;
        ASSERT_EQ(f.Send(EM_REDO), TRUE) << c.name;
        ExpectSame(f, c.expected, std::string(c.name) + ": redone");
        // Undone once more, and redone again: each step can be taken back as often as wanted.
        ASSERT_EQ(f.Send(EM_UNDO), TRUE) << c.name;
        ExpectSame(f, base, std::string(c.name) + ": undone again");
        ASSERT_EQ(f.Send(EM_REDO), TRUE) << c.name;
        ExpectSame(f, c.expected, std::string(c.name) + ": redone again");
        // A new edit ends what could be redone.
        f.Send(EM_UNDO);
        f.Select(0, 0);
        f.Type("n");
        EXPECT_EQ(f.Send(EM_CANREDO), FALSE) << c.name;
        EXPECT_EQ(f.Send(EM_REDO), FALSE) << c.name;
    }
}
