// The rich edit engine's messages with their documented semantics, driven without a window.
#include "EngineFixture.h"

#include "platform/richedit/richedit.h"
#include "platform/richedit/richole.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using richedit::test::EngineFixture;

namespace
{
// Reader state behind an EM_STREAMIN cookie. ReadSource moves offset forward as it hands out bytes
// and does not rewind it, so a source serves one stream; a second stream-in needs a new object.
struct StringSource
{
    std::string data;
    size_t offset = 0;
    LONG chunk = 7; // small chunks prove the engine reads until the callback gives 0 bytes
};

// Gives the engine the least of three sizes: the room in its buffer, the chunk, and what is left.
// With room for at least 7 bytes, 18 bytes of data go out as 7, 7 and 4, and the call after that
// gives 0, which ends the stream. The end shows in *pcb, not in the return value, which stays 0
// for "no error".
DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* source = reinterpret_cast<StringSource*>(cookie);
    // The subtraction is unsigned and cannot wrap: offset grows by n, and n is at most what was
    // left, so offset stops at data.size().
    const size_t n = std::min<size_t>({static_cast<size_t>(cb), static_cast<size_t>(source->chunk),
                                       source->data.size() - source->offset});
    std::memcpy(buffer, source->data.data() + source->offset, n);
    source->offset += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

// A nonzero return stops the stream, and EM_STREAMIN hands that value back in EDITSTREAM::dwError.
// 42 has no meaning beyond being recognisable in the test that expects it.
DWORD CALLBACK FailingSource(DWORD_PTR, LPBYTE, LONG, LONG* pcb)
{
    *pcb = 0;
    return 42;
}

// A source that, after its first chunk, streams another text into the same control.
struct NestingSource
{
    // Read through ReadSource, with the default chunk, so the outer document arrives in several
    // calls.
    StringSource outer;
    // Not owned. It must be the fixture whose stream-in is running, and must outlive that call.
    EngineFixture* fixture = nullptr;
    // Empty means that no nested stream is started.
    std::string nested;
};

// EM_STREAMOUT callback whose cookie is a std::string. Reporting the whole cb as written tells the
// engine that nothing has to be offered again; appending by length keeps the zero bytes of UTF-16
// output.
DWORD CALLBACK WriteSink(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<const char*>(buffer),
                                                    static_cast<size_t>(cb));
    *pcb = cb;
    return 0;
}

// Runs one complete stream-in and returns the message's result, which the tests compare with the
// number of characters read. format carries the SF_ type and also flags such as SFF_SELECTION. The
// source and the EDITSTREAM are locals, which is enough because the engine calls back while Send
// is still running.
LRESULT StreamIn(EngineFixture& f, const std::string& bytes, DWORD format, DWORD* error = nullptr)
{
    StringSource source{bytes};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadSource};
    const LRESULT n = f.Send(EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    // The engine reports a callback's error in the EDITSTREAM itself, so dwError has a meaning
    // only after Send has returned.
    if (error)
        *error = stream.dwError;
    return n;
}

// Fills the outer stream's buffer first and starts the nested stream-in afterwards, while the
// engine is still waiting for this callback. So bytes already delivered to the outer stream are
// exposed to whatever the nested stream does with the engine's state. The nested error is not
// passed on; the return value belongs to the outer stream.
DWORD CALLBACK ReadNestingSource(DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb)
{
    auto* source = reinterpret_cast<NestingSource*>(cookie);
    const DWORD error = ReadSource(reinterpret_cast<DWORD_PTR>(&source->outer), buffer, cb, pcb);
    // Total and latest count are equal only after the first chunk: with 23 bytes the pairs are
    // 7/7, 14/7, 21/7, 23/2 and 23/0. That gives one nested stream, not one for each call.
    if (source->outer.offset == static_cast<size_t>(*pcb) && !source->nested.empty())
        StreamIn(*source->fixture, source->nested, SF_TEXT);
    return error;
}

// Returns the raw bytes that the engine wrote. Under SF_UNICODE this is two bytes for a UTF-16
// unit, so size() is not a character count there.
std::string StreamOut(EngineFixture& f, DWORD format)
{
    std::string out;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, WriteSink};
    f.Send(EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&stream));
    return out;
}

// Returns the start of the match or -1, and optionally the range that the engine wrote to
// chrgText. A cpMax of -1 means the end of the text; without FR_DOWN the search runs backwards and
// gives the last match in the range.
LONG FindEx(EngineFixture& f, const char* what, LONG cpMin, LONG cpMax, DWORD flags,
            CHARRANGE* found = nullptr)
{
    // chrgText starts as {0, 0}, so a -1 seen by a caller after a failed search was written by the
    // engine.
    FINDTEXTEXA find{{cpMin, cpMax}, what, {0, 0}};
    const LONG r = static_cast<LONG>(f.Send(EM_FINDTEXTEX, flags, reinterpret_cast<LPARAM>(&find)));
    if (found)
        *found = find.chrgText;
    return r;
}

// Records what the engine asks of its OLE callback.
class RecordingCallback : public IRichEditOleCallback
{
public:
    // No other interface is offered. COM wants the out pointer nulled when E_NOINTERFACE is
    // returned.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The count starts at 0 and reaching 0 deletes nothing, since the object lives on a test's
    // stack. So refs is exactly what the engine holds, without a reference of the test's own.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Hands out the same storage for each object, so storage.refs is the sum of the references the
    // engine holds for them: two pictures read give 2.
    HRESULT STDMETHODCALLTYPE GetNewStorage(IStorage** out) override
    {
        // The size is read before the push, so the numbers start at 1. The name stays in this
        // recorder and is not given to the engine.
        names.push_back("REOLEStorage" + std::to_string(names.size() + 1));
        calls.push_back("GetNewStorage");
        *out = &storage;
        // An interface returned through an out pointer carries a reference that the receiver must
        // release; without this line the engine's releases would take the unsigned count below
        // zero.
        storage.AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetInPlaceContext(LPOLEINPLACEFRAME*, LPOLEINPLACEUIWINDOW*,
                                                LPOLEINPLACEFRAMEINFO) override
    {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE ShowContainerUI(BOOL) override { return S_OK; }
    // Asked before an object goes into the document at cp. A failure code makes the engine leave
    // that object out while the text around it is still read.
    HRESULT STDMETHODCALLTYPE QueryInsertObject(CLSID*, IStorage*, LONG cp) override
    {
        calls.push_back("QueryInsertObject " + std::to_string(cp));
        return refuseInsert ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE DeleteObject(LPOLEOBJECT) override
    {
        calls.push_back("DeleteObject");
        return S_OK;
    }
    // S_OK without touching the data object or the format lets the engine go on with its own
    // paste; E_FAIL stops the paste and leaves the text as it was.
    HRESULT STDMETHODCALLTYPE QueryAcceptData(LPDATAOBJECT, CLIPFORMAT*, DWORD reco, BOOL,
                                              HGLOBAL) override
    {
        calls.push_back("QueryAcceptData");
        return refusePaste ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return S_OK; }
    // The two failure codes mean different things to the engine. E_NOTIMPL says "build the data
    // yourself", so copy and cut go ahead; E_ACCESSDENIED says that there is no data to be had,
    // and a cut must then keep the text.
    HRESULT STDMETHODCALLTYPE GetClipboardData(CHARRANGE*, DWORD, LPDATAOBJECT*) override
    {
        calls.push_back("GetClipboardData");
        return refuseClipboard ? E_ACCESSDENIED : E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetDragDropEffect(BOOL, DWORD, LPDWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetContextMenu(WORD, LPOLEOBJECT, CHARRANGE*, HMENU*) override
    {
        return S_OK;
    }

    // A storage that only counts references: the engine must give back each one it took.
    struct CountingStorage : IStorage
    {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
        {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
        ULONG STDMETHODCALLTYPE Release() override { return --refs; }
        // The storage's operations answer E_NOTIMPL from here on, so the tests that use it depend
        // on its reference count and not on stored contents.
        HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR*, DWORD, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR*, void*, DWORD, DWORD, IStream**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD, IStorage**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD, IStorage**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void*, DWORD, IEnumSTATSTG**) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*, const FILETIME*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetClass(REFCLSID) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
        // Starts at 0 and is shared by the objects given this storage. Back at 0 means that the
        // engine has returned what it took.
        ULONG refs = 0;
    };

    ULONG refs = 0;
    // The three refusals start off and are read at the time of each call, so a test can switch one
    // on or off halfway through.
    bool refuseInsert = false;
    bool refusePaste = false;
    bool refuseClipboard = false;
    std::vector<std::string> names;
    // Calls in the order they came. Tests clear it before a step, or look at back(), to tie an
    // entry to one action.
    std::vector<std::string> calls;
    // A member, so a callback object must outlive the engine's references to its storage as well
    // as those to itself.
    CountingStorage storage;
};

// Read in, this is six characters: "a" at 0, an object at 1, "b" at 2, an object at 3, "c" at 4
// and the paragraph end at 5. A picture takes one position, which the selections in the OLE test
// rely on.
const char kTwoPictures[] = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 a{\\pict\\pngblip 89504e47}b"
                            "{\\pict\\pngblip 89504e47}c\\par}";
} // namespace

// Shared base of the message tests. Google Test builds a new object for each test, so nothing kept
// here passes from one test to the next.
class EngineMessages : public ::testing::Test
{
protected:
    // Constructed before a test's body and destroyed after it, so it outlives the engine fixtures
    // declared in the body.
    platform::ScopedTestRoot root;
};

// a and b are the message's two positions: wParam and lParam for EM_SETSEL, cpMin and cpMax for
// EM_EXSETSEL.
struct SelCase
{
    UINT message;
    LONG a;
    LONG b;
    CHARRANGE expected;
};

// "hello world" has 11 characters, so ends such as 400 or 999 come back as 11 and a start of -20
// as 0. EM_SETSEL with 5 and 2 gives 2 to 5, because the lower position is reported as the start,
// and an end of -1 stands for the end of the text.
TEST_F(EngineMessages, SelectionMessagesClampAndSelectAll)
{
    EngineFixture f;
    f.SetText("hello world");
    const SelCase cases[] = {
        {EM_SETSEL, 2, 5, {2, 5}},
        {EM_SETSEL, 5, 2, {2, 5}},
        {EM_SETSEL, 0, -1, {0, 11}},
        {EM_SETSEL, 3, 400, {3, 11}},
        {EM_EXSETSEL, 0, -1, {0, 11}},
        {EM_EXSETSEL, 4, 4, {4, 4}},
        {EM_EXSETSEL, -20, 3, {0, 3}},
        {EM_EXSETSEL, 6, 999, {6, 11}},
    };
    for (const auto& c : cases)
    {
        if (c.message == EM_SETSEL)
            f.Send(EM_SETSEL, static_cast<WPARAM>(c.a), c.b);
        else
            f.Select(c.a, c.b);
        const CHARRANGE r = f.Sel();
        EXPECT_EQ(r.cpMin, c.expected.cpMin) << c.a << "," << c.b;
        EXPECT_EQ(r.cpMax, c.expected.cpMax) << c.a << "," << c.b;
        // EM_GETSEL answers twice, through the two pointers and packed into the result. The packed
        // form has 16 bits for a position, which is enough for the small numbers here.
        DWORD start = 0, end = 0;
        const LRESULT packed = f.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, static_cast<DWORD>(c.expected.cpMin));
        EXPECT_EQ(end, static_cast<DWORD>(c.expected.cpMax));
        EXPECT_EQ(packed, MAKELRESULT(c.expected.cpMin, c.expected.cpMax));
    }
}

// Both "\r\n" and "\n" are taken in as one paragraph end, which counts as one character inside the
// engine and as two where CR LF is asked for. The text is thus 6 letters and 2 ends: 8 by
// GTL_DEFAULT, 10 by GTL_USECRLF and WM_GETTEXTLENGTH.
TEST_F(EngineMessages, TextAndLengthCountParagraphEndsAsCrLf)
{
    EngineFixture f;
    f.SetText("ab\r\ncd\nef");
    EXPECT_EQ(f.Text(), "ab\r\ncd\r\nef");
    EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), 10);
    GETTEXTLENGTHEX plain{GTL_DEFAULT, 1200};
    EXPECT_EQ(f.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&plain)), 8);
    GETTEXTLENGTHEX crlf{GTL_USECRLF, 1200};
    EXPECT_EQ(f.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&crlf)), 10);
    char range[16] = {};
    // Positions 1 to 4 are "b", the paragraph end and "c". A text range gives the end as a single
    // CR, so the count is 3, without the NUL.
    TEXTRANGEA tr{{1, 4}, range};
    EXPECT_EQ(f.Send(EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&tr)), 3);
    EXPECT_STREQ(range, "b\rc");
    // A buffer too small gets what fits and a NUL.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Of the 4 bytes one goes to the NUL, so 3 remain and the cut falls between CR and LF. A line
    // end may be split this way, unlike a double-byte character.
    EXPECT_EQ(f.Send(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "ab\r");
}

// Two syllables, a space and three letters are 6 characters, but at two bytes a syllable they are
// 8 bytes. WM_GETTEXTLENGTH must give the byte count, because callers size their ANSI buffers by
// it.
TEST_F(EngineMessages, KoreanTextCountsBytesOfTheCodePage)
{
    EngineFixture f;
    const std::string korean = platform::Utf8ToAnsi("한글 abc");
    f.SetText(korean.c_str());
    EXPECT_EQ(f.Text(), korean);
    EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), static_cast<LRESULT>(korean.size()));
    GETTEXTLENGTHEX chars{GTL_NUMCHARS, 1200};
    EXPECT_EQ(f.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&chars)), 6);
    // A buffer that would cut a double-byte character ends before it.
    char buffer[4] = {};
    // 3 bytes are free beside the NUL. The first syllable takes 2 and the second would end at byte
    // 4, so the copy stops at 2.
    EXPECT_EQ(f.Send(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 2);
}

// wParam of EM_REPLACESEL decides whether the edit can be undone. The first half replaces "two" at
// 4 to 7 and expects the caret behind the new text, at 5; the second half repeats the edit with
// FALSE and expects no undo step.
TEST_F(EngineMessages, ReplaceSelectionWithAndWithoutUndo)
{
    EngineFixture f;
    f.SetText("one two three");
    f.Select(4, 7);
    f.Send(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("2"));
    EXPECT_EQ(f.Text(), "one 2 three");
    EXPECT_EQ(f.Sel().cpMin, 5);
    EXPECT_EQ(f.Sel().cpMax, 5);
    EXPECT_TRUE(f.Send(EM_CANUNDO));
    EXPECT_TRUE(f.Send(EM_GETMODIFY));
    f.Send(EM_UNDO);
    EXPECT_EQ(f.Text(), "one two three");
    // SetText left nothing to undo either, so one EM_UNDO empties the list. The check after the
    // FALSE edit below depends on starting from this state.
    EXPECT_FALSE(f.Send(EM_CANUNDO));
    f.Select(0, 3);
    f.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("1"));
    EXPECT_EQ(f.Text(), "1 two three");
    EXPECT_FALSE(f.Send(EM_CANUNDO));
}

// The three words start at 0, 6 and 12. Matching case skips "Apple" and gives 6; ignoring case
// gives 0 downwards and, without FR_DOWN, 12, the last match in the range.
TEST_F(EngineMessages, FindTextExReportsTheRangeFound)
{
    EngineFixture f;
    f.SetText("Apple apple APPLE");
    CHARRANGE found{};
    EXPECT_EQ(FindEx(f, "apple", 0, -1, FR_DOWN | FR_MATCHCASE, &found), 6);
    EXPECT_EQ(found.cpMin, 6);
    EXPECT_EQ(found.cpMax, 11);
    EXPECT_EQ(FindEx(f, "apple", 0, -1, FR_DOWN, &found), 0);
    EXPECT_EQ(FindEx(f, "apple", 0, -1, 0, &found), 12);
    EXPECT_EQ(FindEx(f, "pear", 0, -1, FR_DOWN, &found), -1);
    // A failed search also writes -1 to the range, so a range left from an earlier match cannot be
    // taken for a new one.
    EXPECT_EQ(found.cpMin, -1);
    FINDTEXTA plain{{1, -1}, "APPLE"};
    EXPECT_EQ(f.Send(EM_FINDTEXT, FR_DOWN | FR_MATCHCASE, reinterpret_cast<LPARAM>(&plain)), 12);
}

TEST_F(EngineMessages, ReplaceLoopOfTheControlReplacesEveryOccurrenceInItsRange)
{
    // The control's Replace: find without FR_DOWN in a fixed range, select, replace, repeat.
    EngineFixture f;
    f.SetText("a-b-c-d");
    // The searched range is set once and stays as it is; the engine writes to chrgText alone. The
    // end of -1 keeps the range valid whatever the replacements do to the length.
    FINDTEXTEXA find{{0, -1}, "-", {}};
    int replaced = 0;
    // The matches come from the end, at 5, 3 and 1, and the loop stops because "+" contains no
    // "-". The limit of 10 turns an engine that keeps finding the same place into a failed check
    // instead of an endless loop.
    while (f.Send(EM_FINDTEXTEX, FR_MATCHCASE, reinterpret_cast<LPARAM>(&find)) >= 0 && replaced < 10)
    {
        f.Send(EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&find.chrgText));
        f.Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("+"));
        ++replaced;
    }
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(f.Text(), "a+b+c+d");
}

// The paragraph ends sit at 2 and 5, so the lines start at 0, 3 and 6. EM_LINEINDEX takes a line
// number, while EM_LINELENGTH and the two line-from-character messages take a character position;
// mixing them up is the usual mistake with these messages.
TEST_F(EngineMessages, LinesOfUnwrappedText)
{
    EngineFixture f;
    f.SetText("ab\ncd\nef");
    EXPECT_EQ(f.Send(EM_GETLINECOUNT), 3);
    EXPECT_EQ(f.Line(0), "ab\r\n");
    EXPECT_EQ(f.Line(2), "ef");
    // A line number past the last gives an empty string here, and -1 from EM_LINEINDEX below.
    EXPECT_EQ(f.Line(3), "");
    EXPECT_EQ(f.Send(EM_LINEINDEX, 1), 3);
    EXPECT_EQ(f.Send(EM_LINEINDEX, 3), -1);
    // Position 3 is the start of "cd". The length leaves out the paragraph end, although
    // EM_GETLINE includes it.
    EXPECT_EQ(f.Send(EM_LINELENGTH, 3), 2);
    EXPECT_EQ(f.Send(EM_EXLINEFROMCHAR, 0, 4), 1);
    // 8 is the position after the last character, and still belongs to the last line.
    EXPECT_EQ(f.Send(EM_LINEFROMCHAR, 8), 2);
    f.Select(4, 4);
    EXPECT_EQ(f.Send(EM_LINEINDEX, static_cast<WPARAM>(-1)), 3);
    EXPECT_EQ(f.Send(EM_LINEFROMCHAR, static_cast<WPARAM>(-1)), 1);
    // A paragraph end at the very end opens an empty last line.
    f.SetText("ab\n");
    EXPECT_EQ(f.Send(EM_GETLINECOUNT), 2);
    EXPECT_EQ(f.Line(1), "");
}

TEST_F(EngineMessages, LinesOfWrappedTextAndManualBreaks)
{
    EngineFixture f(80); // ten ASCII characters a line
    // Positions as laid out: "aaaa bbbb " 0 to 9, "cccc" 10 to 13, the manual break 14, "dd" 15
    // and 16, the paragraph end 17, "ee" 18 and 19. The space after a control word is its
    // delimiter and does not become text.
    StreamIn(f, "{\\rtf1\\ansi aaaa bbbb cccc\\line dd\\par ee}", SF_RTF);
    EXPECT_EQ(f.Send(EM_GETLINECOUNT), 4);
    EXPECT_EQ(f.Line(0), "aaaa bbbb "); // wrapped: no line end
    EXPECT_EQ(f.Line(1), "cccc\n");     // manual break: a line feed
    EXPECT_EQ(f.Line(2), "dd\r\n");
    EXPECT_EQ(f.Line(3), "ee");
    // The trailing space counts in a wrapped line, hence 10. Position 12 lies inside "cccc", whose
    // break is left out, hence 4.
    EXPECT_EQ(f.Send(EM_LINELENGTH, 0), 10);
    EXPECT_EQ(f.Send(EM_LINELENGTH, 12), 4);
    // Narrowing the formatting rectangle wraps again.
    RECT narrow{0, 0, 40, 400};
    f.Send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&narrow));
    RECT got{};
    f.Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.right, 40);
    // 40 pixels hold five characters, so the first line splits in two and the others stay: "aaaa
    // ", "bbbb ", "cccc", "dd", "ee".
    EXPECT_EQ(f.Send(EM_GETLINECOUNT), 5);
    EXPECT_EQ(f.Line(0), "aaaa ");
    EXPECT_EQ(f.Line(1), "bbbb ");
}

// Code page 1200 means UTF-16 in and out. The text is a syllable, a paragraph end and "b": 3 units
// with a lone CR, 4 once GT_USECRLF widens the end.
TEST_F(EngineMessages, TextExMessagesByCodePageAndFlags)
{
    EngineFixture f;
    SETTEXTEX set{ST_DEFAULT, 1200};
    f.Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&set), reinterpret_cast<LPARAM>(u"\xD55C\r\nb"));
    char16_t wide[8] = {};
    // The size field is in bytes, even for UTF-16, so it is sizeof wide and not the number of
    // elements.
    GETTEXTEX get{sizeof wide, GT_DEFAULT, 1200, nullptr, nullptr};
    EXPECT_EQ(f.Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(wide)), 3);
    EXPECT_EQ(std::u16string(wide), u"\xD55C\rb");
    get.flags = GT_USECRLF;
    EXPECT_EQ(f.Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(wide)), 4);
    char ansi[8] = {};
    GETTEXTEX getAnsi{sizeof ansi, GT_SELECTION, CP_ACP, nullptr, nullptr};
    f.Select(0, 1);
    EXPECT_EQ(f.Send(EM_GETTEXTEX, reinterpret_cast<WPARAM>(&getAnsi), reinterpret_cast<LPARAM>(ansi)), 2);
    EXPECT_EQ(std::string(ansi), platform::Utf8ToAnsi("한"));
    // Bytes in the ANSI code page: 2 for the syllable, 2 for CR LF and 1 for "b" make 5.
    GETTEXTLENGTHEX bytes{GTL_NUMBYTES | GTL_USECRLF, CP_ACP};
    EXPECT_EQ(f.Send(EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&bytes)), 5);
    // ST_SELECTION replaces only the selection.
    SETTEXTEX sel{ST_SELECTION, CP_ACP};
    f.Send(EM_SETTEXTEX, reinterpret_cast<WPARAM>(&sel), reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(f.Text(), "a\r\nb");
}

// The first line is 0 to 3, its end is 4 and "efgh" is 5 to 8. With -1, EM_LINELENGTH counts what
// a replacement of the selection would leave on the lines it touches, so the paragraph end is not
// counted.
TEST_F(EngineMessages, LineLengthOfTheSelectionAndPositions)
{
    EngineFixture f;
    f.SetText("abcd\nefgh");
    f.Select(2, 7); // "cd", the paragraph end, "ef"
    // Unselected characters on the selection's lines: "ab" and "gh".
    EXPECT_EQ(f.Send(EM_LINELENGTH, static_cast<WPARAM>(-1)), 4);
    POINT pt{};
    // Character 6 is "f", the second on the second line: one character of 8 pixels across and one
    // line of 16 pixels down. EM_CHARFROMPOS must lead from that point back to 6.
    f.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), 6);
    EXPECT_EQ(pt.x, 8);
    EXPECT_EQ(pt.y, 16);
    EXPECT_EQ(f.Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&pt)), 6);
}

// EM_GETLINE has no size argument: the caller puts the capacity into the first WORD of the buffer,
// and the text then overwrites it. The '#' filling shows which bytes the engine has written.
TEST_F(EngineMessages, GetLineHonoursTheBufferSizeInItsFirstWord)
{
    EngineFixture f;
    f.SetText("abcdef");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    const WORD size = 3;
    // Copied with memcpy because a char array need not be aligned for a WORD.
    std::memcpy(buffer, &size, sizeof size);
    EXPECT_EQ(f.Send(EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer)), 3);
    EXPECT_EQ(std::string(buffer, 4), "abc#"); // no NUL added
    // The line end counts too, and is cut like the text when the buffer is short.
    f.SetText("abc\r\ndef");
    const std::pair<WORD, const char*> cases[] = {
        {2, "ab"}, {3, "abc"}, {4, "abc\r"}, {5, "abc\r\n"}, {8, "abc\r\n"}};
    // The size word has to be written again on each pass, as the previous answer has replaced it
    // with text.
    for (const auto& [capacity, expected] : cases)
    {
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, &capacity, sizeof capacity);
        const LRESULT n = f.Send(EM_GETLINE, 0, reinterpret_cast<LPARAM>(buffer));
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(n)), expected) << capacity;
    }
}

// A page break ends its line as a line break does, and EM_GETLINE gives it as the line's end.
TEST_F(EngineMessages, APageBreakEndsItsLine)
{
    EngineFixture f;
    // The breaks take positions 2 and 5, so the lines start at 0, 3 and 6. "\f" is the page break;
    // "\v" is a manual line break, which EM_GETLINE gives back as "\n".
    f.SetText("ab\fcd\vef");
    EXPECT_EQ(f.Send(EM_GETLINECOUNT, 0, 0), 3);
    const std::pair<WPARAM, const char*> cases[] = {{0, "ab\f"}, {1, "cd\n"}, {2, "ef"}};
    for (const auto& [line, expected] : cases)
    {
        char buffer[16];
        const WORD capacity = sizeof buffer;
        std::memcpy(buffer, &capacity, sizeof capacity);
        const LRESULT n = f.Send(EM_GETLINE, line, reinterpret_cast<LPARAM>(buffer));
        // A negative result would turn into a huge length when cast to size_t, so it is raised to
        // 0 and fails as a plain mismatch.
        EXPECT_EQ(std::string(buffer, static_cast<size_t>(std::max<LRESULT>(n, 0))), expected) << line;
    }
    EXPECT_EQ(f.Send(EM_LINEINDEX, 1, 0), 3);
    EXPECT_EQ(f.Send(EM_LINELENGTH, 0, 0), 2);
}

// dwMask says which fields of the structure count, both when setting and when reading back. The
// test sets bold, size and face on "bold" alone, reads them back, then looks at a mixed selection,
// at SCF_ALL and at the default format; the later steps build on the formats left by the earlier
// ones.
TEST_F(EngineMessages, CharFormatsBySelectionDefaultAndAll)
{
    EngineFixture f;
    f.SetText("plain bold");
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_BOLD | CFM_SIZE | CFM_FACE;
    cf.dwEffects = CFE_BOLD;
    // Heights are in twips, twentieths of a point: 240 is 12 points.
    cf.yHeight = 240;
    std::strcpy(cf.szFaceName, "Courier");
    f.Select(6, 10);
    EXPECT_TRUE(f.Send(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf)));

    // The shorter CHARFORMATA, although the format was set with CHARFORMAT2A: the engine must go
    // by cbSize and write no further than the structure it was given.
    CHARFORMATA got{};
    got.cbSize = sizeof got;
    f.Select(6, 10);
    DWORD mask = static_cast<DWORD>(f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got)));
    EXPECT_TRUE(mask & CFM_BOLD);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    EXPECT_EQ(got.yHeight, 240);
    EXPECT_STREQ(got.szFaceName, "Courier");
    // A selection over both formats: the mask leaves out what differs.
    f.Select(0, 10);
    mask = static_cast<DWORD>(f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got)));
    EXPECT_FALSE(mask & CFM_BOLD);
    EXPECT_FALSE(mask & CFM_FACE);
    // Neither part is italic. Agreement on "off" also sets the mask bit, which says that the value
    // is uniform and not that the effect is on.
    EXPECT_TRUE(mask & CFM_ITALIC);
    // A partial mask changes only its fields.
    CHARFORMATA italic{};
    italic.cbSize = sizeof italic;
    italic.dwMask = CFM_ITALIC;
    italic.dwEffects = CFE_ITALIC;
    EXPECT_TRUE(f.Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&italic)));
    f.Select(6, 10);
    f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&got));
    EXPECT_TRUE(got.dwEffects & CFE_ITALIC);
    EXPECT_TRUE(got.dwEffects & CFE_BOLD);
    // The default format.
    CHARFORMAT2A def{};
    def.cbSize = sizeof def;
    // CFM_COLOR with CFE_AUTOCOLOR absent from dwEffects asks for black as an explicit colour.
    // Reading back must not turn it into the automatic colour, which the last check on back makes
    // sure of.
    def.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR;
    def.yHeight = 180;
    def.crTextColor = RGB(0, 0, 0);
    std::strcpy(def.szFaceName, platform::Utf8ToAnsi("굴림").c_str());
    EXPECT_TRUE(f.Send(EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&def)));
    CHARFORMAT2A back{};
    back.cbSize = sizeof back;
    f.Send(EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&back));
    EXPECT_EQ(back.yHeight, 180);
    EXPECT_EQ(std::string(back.szFaceName), platform::Utf8ToAnsi("굴림"));
    EXPECT_FALSE(back.dwEffects & CFE_AUTOCOLOR);
    // A wrong size is refused.
    CHARFORMATA bad{};
    // cbSize tells the engine which version of the structure it has; 10 fits none, so no field may
    // be read or applied.
    bad.cbSize = 10;
    EXPECT_FALSE(f.Send(EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&bad)));
}

// Characters typed in a row are one undo step until the caret moves. "d" goes in before "c", so
// the first undo takes off "d" and the second the whole "abc". EM_UNDO and WM_UNDO work on the
// same list.
TEST_F(EngineMessages, TypingMergesIntoOneUndoStep)
{
    EngineFixture f;
    f.Type("abc");
    f.Send(WM_KEYDOWN, VK_LEFT); // moving the caret ends the group
    f.Type("d");
    EXPECT_EQ(f.Text(), "abdc");
    f.Send(EM_UNDO);
    EXPECT_EQ(f.Text(), "abc");
    f.Send(WM_UNDO);
    EXPECT_EQ(f.Text(), "");
    EXPECT_FALSE(f.Send(EM_CANUNDO));
    f.Type("xy");
    f.Send(EM_EMPTYUNDOBUFFER);
    EXPECT_FALSE(f.Send(EM_CANUNDO));
    EXPECT_FALSE(f.Send(EM_UNDO));
}

// One long run of keys in which each step starts from the text and caret left by the one before,
// so a step cannot be moved or taken out alone.
TEST_F(EngineMessages, KeysEditAndMoveTheCaret)
{
    EngineFixture f;
    f.Type("abc\rdef");
    EXPECT_EQ(f.Text(), "abc\r\ndef");
    f.Send(WM_CHAR, VK_BACK);
    EXPECT_EQ(f.Text(), "abc\r\nde");
    // The host's key list stands for the modifiers held down. It is cleared after Ctrl+Home so
    // that the following Delete arrives as the plain key and removes just "a".
    f.host.keys = {VK_CONTROL};
    f.Send(WM_KEYDOWN, VK_HOME);
    f.host.keys.clear();
    f.Send(WM_KEYDOWN, VK_DELETE);
    EXPECT_EQ(f.Text(), "bc\r\nde");
    f.Send(WM_KEYDOWN, VK_END);
    EXPECT_EQ(f.Sel().cpMin, 2);
    f.host.keys = {VK_SHIFT};
    f.Send(WM_KEYDOWN, VK_HOME);
    EXPECT_EQ(f.Sel().cpMin, 0);
    EXPECT_EQ(f.Sel().cpMax, 2);
    f.host.keys = {VK_CONTROL};
    f.Send(WM_KEYDOWN, 'A');
    // "bc", the paragraph end and "de" are 5 characters. Ctrl stays held from here to the end, for
    // A, X, V, Z and Y.
    EXPECT_EQ(f.Sel().cpMax, 5);
    f.Send(WM_KEYDOWN, 'X');
    EXPECT_EQ(f.Text(), "");
    f.Send(WM_KEYDOWN, 'V');
    EXPECT_EQ(f.Text(), "bc\r\nde");
    f.Send(WM_KEYDOWN, 'Z');
    // The undo takes back the paste alone. The cut before it is a step of its own, so the text is
    // empty again.
    EXPECT_EQ(f.Text(), "");
    f.Send(WM_KEYDOWN, 'Y'); // redo puts the paste back
    EXPECT_EQ(f.Text(), "bc\r\nde");
}

// WM_CHAR may bring a double-byte character as two messages or as one UTF-16 unit, and both must
// end up as the same kind of character. Backspace at the end takes off a whole syllable and not a
// byte.
TEST_F(EngineMessages, KoreanTypedAsDoubleByteCharactersOrUtf16)
{
    EngineFixture f;
    const std::string han = platform::Utf8ToAnsi("한");
    ASSERT_EQ(han.size(), 2u);
    // The cast to unsigned char matters: a lead byte above 0x7F in a signed char would be
    // sign-extended into a large wParam.
    f.Send(WM_CHAR, static_cast<unsigned char>(han[0]));
    EXPECT_EQ(f.Text(), ""); // the lead byte waits for its trail byte
    f.Send(WM_CHAR, static_cast<unsigned char>(han[1]));
    f.Send(WM_CHAR, u'\xAE00'); // "글" as one UTF-16 unit
    EXPECT_EQ(f.Text(), platform::Utf8ToAnsi("한글"));
    f.Send(WM_CHAR, VK_BACK);
    EXPECT_EQ(f.Text(), han);
}

// Copy puts several formats on the clipboard and paste takes the richest it finds. The test
// follows one clipboard through copy, cut, paste and clear, so what each step expects depends on
// the contents left by the last copy or cut.
TEST_F(EngineMessages, ClipboardCutCopyPaste)
{
    EngineFixture f;
    f.SetText("hello world");
    // Format 0 asks whether there is anything that can be pasted, and the clipboard is still
    // empty.
    EXPECT_FALSE(f.Send(EM_CANPASTE, 0));
    f.Select(0, 5);
    f.Send(WM_COPY);
    EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Ansi], "hello");
    // rfind with position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Rtf].rfind("{\\rtf", 0), 0u);
    EXPECT_TRUE(f.Send(EM_CANPASTE, 0));
    EXPECT_TRUE(f.Send(EM_CANPASTE, CF_TEXT));
    EXPECT_TRUE(f.Send(EM_CANPASTE, 0xC0DE));
    EXPECT_FALSE(f.Send(EM_CANPASTE, 2 /* CF_BITMAP */));
    f.Select(6, 11);
    f.Send(WM_CUT);
    EXPECT_EQ(f.Text(), "hello ");
    EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Ansi], "world");
    f.Select(0, 0);
    f.Send(WM_PASTE);
    EXPECT_EQ(f.Text(), "worldhello ");
    f.Select(0, 5);
    f.Send(WM_CLEAR);
    EXPECT_EQ(f.Text(), "hello ");
    EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Ansi], "world"); // clear leaves the clipboard
    // Without RTF the Unicode text is pasted.
    f.host.clipboard.erase(richedit::ClipFormat::Rtf);
    // The explicit length of 6 keeps the zero bytes: "x", "y" and a terminating NUL in UTF-16.
    // "world" is still there as ANSI text, so the result also shows that Unicode is preferred to
    // ANSI.
    f.host.clipboard[richedit::ClipFormat::Unicode] = std::string("x\0y\0\0\0", 6);
    f.Select(6, 6);
    f.Send(WM_PASTE);
    EXPECT_EQ(f.Text(), "hello xy");
}

// A cut deletes only after the data has reached the clipboard. Both ways to fail are tried, a
// locked clipboard and a callback that refuses the data, and then one cut that goes through. The
// selection is not set again, so a failed cut must leave it in place too.
TEST_F(EngineMessages, CutKeepsTheTextWhenTheClipboardCannotTakeIt)
{
    EngineFixture f;
    f.SetText("keep me");
    f.Select(0, 4);
    f.host.clipboardLocked = true;
    f.Send(WM_CUT);
    EXPECT_EQ(f.Text(), "keep me");
    RecordingCallback refusing;
    f.host.clipboardLocked = false;
    f.Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&refusing));
    refusing.refuseClipboard = true;
    f.Send(WM_CUT);
    EXPECT_EQ(f.Text(), "keep me");
    // Neither failed attempt may leave part of the data behind.
    EXPECT_TRUE(f.host.clipboard.empty());
    refusing.refuseClipboard = false;
    f.Send(WM_CUT);
    EXPECT_EQ(f.Text(), " me");
    // refusing is declared after f and so destroyed before it. Taking the callback off here keeps
    // the engine from releasing an object that is already gone.
    f.Send(EM_SETOLECALLBACK, 0, 0);
}

// With the whole text selected, an edit let through by mistake would wipe or replace "fixed" and
// show at once. Typing after EM_SETREADONLY FALSE proves that the state can be left again.
TEST_F(EngineMessages, ReadOnlyRefusesEditsButCopies)
{
    EngineFixture f;
    f.SetText("fixed");
    f.Send(EM_SETREADONLY, TRUE);
    EXPECT_TRUE(f.host.Style() & ES_READONLY);
    f.Select(0, 5);
    f.Send(WM_COPY);
    f.Send(WM_CUT);
    f.Type("x");
    f.Send(WM_KEYDOWN, VK_DELETE);
    f.Send(WM_CHAR, VK_BACK);
    f.Send(WM_PASTE);
    f.Send(WM_CLEAR);
    EXPECT_EQ(f.Text(), "fixed");
    EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Ansi], "fixed");
    f.Send(EM_SETREADONLY, FALSE);
    EXPECT_FALSE(f.host.Style() & ES_READONLY);
    f.Select(5, 5);
    f.Type("!");
    EXPECT_EQ(f.Text(), "fixed!");
}

// start and end are a half-open range, so end is the first character after the link.
struct UrlCase
{
    const char* text;
    LONG start; // of the link, -1 for none
    LONG end;
};

TEST_F(EngineMessages, UrlDetectionMarksLinks)
{
    const UrlCase cases[] = {
        {"see http://example.com/a?b=1.", 4, 28},
        {"go https://x.org now", 3, 16},
        {"at www.example.com", 3, 18},
        {"mail mailto:kim@example.kr", 5, 26},
        {"open file:c:/a.rtf", 5, 18},
        {"nohttp://x", -1, -1},
        {"plain text", -1, -1},
    };
    for (const auto& c : cases)
    {
        EngineFixture f;
        f.Send(EM_AUTOURLDETECT, TRUE);
        f.SetText(c.text);
        // Bytes and character positions agree because the texts are ASCII.
        const LONG length = static_cast<LONG>(std::strlen(c.text));
        for (LONG i = 0; i < length; ++i)
        {
            f.Select(i, i + 1);
            CHARFORMATA cf{};
            cf.cbSize = sizeof cf;
            f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
            const bool inLink = c.start >= 0 && i >= c.start && i < c.end;
            EXPECT_EQ((cf.dwEffects & CFE_LINK) != 0, inLink) << c.text << " at " << i;
        }
    }
    // Typing a URL marks it; breaking it with a space takes the link off the rest.
    EngineFixture f;
    f.Send(EM_AUTOURLDETECT, TRUE);
    f.Type("www.abc.kr");
    f.Select(8, 9);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_TRUE(cf.dwEffects & CFE_LINK);
    f.Select(1, 1);
    f.Type(" ");
    // The space at 1 moves the rest by one, so the "k" that was at 8 is now at 9. What follows the
    // space begins with "ww.", which is no URL start.
    f.Select(9, 10);
    f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_FALSE(cf.dwEffects & CFE_LINK);
}

// Two kinds of link share one effect: those the scanner finds and those a HYPERLINK field brings.
// A rescan may take back the first kind but must leave the second, whose visible text does not
// look like a URL.
TEST_F(EngineMessages, UrlDetectionKeepsHyperlinkFields)
{
    EngineFixture f;
    f.Send(EM_AUTOURLDETECT, TRUE);
    StreamIn(f, "{\\rtf1\\ansi {\\field{\\*\\fldinst HYPERLINK \"http://a.kr\"}{\\fldrslt home}} and www.b.kr}",
             SF_RTF);
    EXPECT_EQ(f.Text(), "home and www.b.kr");
    // Moves the selection as a side effect, so a test that types after calling it has to set the
    // caret again.
    auto linkAt = [&](LONG pos) {
        f.Select(pos, pos + 1);
        CHARFORMATA cf{};
        cf.cbSize = sizeof cf;
        f.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        return (cf.dwEffects & CFE_LINK) != 0;
    };
    EXPECT_TRUE(linkAt(0));  // the field's text, though it is no URL
    EXPECT_FALSE(linkAt(5));
    EXPECT_TRUE(linkAt(9));  // the detected URL
    // Typing inside the paragraph scans it again without losing the field link.
    f.Select(4, 4);
    f.Type("!");
    EXPECT_TRUE(linkAt(0));
    // The "!" moved the detected URL from 9 to 10.
    EXPECT_TRUE(linkAt(10));
}

// EN_LINK needs both the bit in the event mask and a click inside the link. Of three clicks, the
// first lacks the mask and the last is beside the link, so one notification is left.
TEST_F(EngineMessages, ClickOnALinkNotifiesTheParent)
{
    EngineFixture f(400);
    f.Send(EM_AUTOURLDETECT, TRUE);
    f.SetText("go www.abc.kr now");
    // Characters are 8 pixels wide: x 30 is inside "www" (characters 3 to 13).
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 4));
    EXPECT_TRUE(f.host.notifications.empty()); // no ENM_LINK yet
    f.Send(EM_SETEVENTMASK, 0, ENM_LINK);
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 4));
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4)); // on "go": no link
    EXPECT_EQ(f.host.notifications, (std::vector<UINT>{EN_LINK}));
}

// EN_CHANGE arrives as a command and is counted exactly: one typed character, one backspace and
// one stream-in are three, so a stream-in in several chunks still sends one.
TEST_F(EngineMessages, ChangeNotificationsFollowTheEventMask)
{
    EngineFixture f;
    f.Type("a");
    EXPECT_TRUE(f.host.commands.empty());
    // The result is the mask in force before, still 0, which is why typing "a" sent nothing.
    EXPECT_EQ(f.Send(EM_SETEVENTMASK, 0, ENM_CHANGE | ENM_SELCHANGE), 0);
    EXPECT_EQ(f.Send(EM_GETEVENTMASK), ENM_CHANGE | ENM_SELCHANGE);
    f.Type("b");
    f.Send(WM_CHAR, VK_BACK);
    StreamIn(f, "text", SF_TEXT);
    EXPECT_EQ(std::count(f.host.commands.begin(), f.host.commands.end(), EN_CHANGE), 3);
    EXPECT_FALSE(f.host.notifications.empty()); // EN_SELCHANGE went with WM_NOTIFY
    // WM_SETTEXT in a multi-line control sends none.
    f.host.commands.clear();
    f.SetText("new");
    EXPECT_TRUE(f.host.commands.empty());
}

TEST_F(EngineMessages, StreamInReadsEveryChunkAndReportsErrors)
{
    EngineFixture f;
    // 18 bytes come in, but CR LF becomes one paragraph end, so 17 characters are reported.
    EXPECT_EQ(StreamIn(f, "line one\r\nline two", SF_TEXT), 17);
    EXPECT_EQ(f.Text(), "line one\r\nline two");
    // A stream-in replaces the document and leaves it unmodified, as after loading.
    EXPECT_FALSE(f.Send(EM_GETMODIFY));
    // Text that looks like RTF under SF_TEXT stays text.
    StreamIn(f, "{\\rtf1 x}", SF_TEXT);
    EXPECT_EQ(f.Text(), "{\\rtf1 x}");
    // SF_UNICODE text.
    const std::u16string wide = u"\xD55C\xAE00";
    // Built from a pointer and a length of 4 bytes: two UTF-16 units as they lie in memory.
    StreamIn(f, std::string(reinterpret_cast<const char*>(wide.data()), 4), SF_TEXT | SF_UNICODE);
    EXPECT_EQ(f.Text(), platform::Utf8ToAnsi("한글"));
    // Into the selection.
    f.Select(1, 2);
    StreamIn(f, "{\\rtf1\\ansi {\\b X}}", SF_RTF | SFF_SELECTION);
    EXPECT_EQ(f.Text(), platform::Utf8ToAnsi("한") + "X");
    // A callback error ends the stream, is reported in dwError and changes nothing.
    EDITSTREAM failing{0, 0, FailingSource};
    EXPECT_EQ(f.Send(EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&failing)), 0);
    EXPECT_EQ(failing.dwError, 42u);
    EXPECT_EQ(f.Text(), platform::Utf8ToAnsi("한") + "X");
}

// The callback of the outer stream streams "inner" into the same control after the first chunk,
// when the engine has seen just "{\rtf1 ". The outer stream must then continue with its own bytes
// and parser state; as it replaces the document when it is done, nothing of "inner" remains.
TEST_F(EngineMessages, StreamInFromInsideAStreamInKeepsBothStreamsApart)
{
    EngineFixture f;
    // A long document first, so the bytes kept from it are longer than what follows.
    StreamIn(f, "{\\rtf1 " + std::string(5000, 'a') + "}", SF_RTF);
    NestingSource source{{"{\\rtf1 outer {\\b text}}"}, &f, "inner"};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadNestingSource};
    // 10 is the length of "outer text": the nested characters are not added to the outer result.
    EXPECT_EQ(f.Send(EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream)), 10);
    EXPECT_EQ(f.Text(), "outer text");
    // And the control streams in as before afterwards.
    StreamIn(f, "{\\rtf1 x}", SF_RTF);
    EXPECT_EQ(f.Text(), "x");
}

// The limit holds for what the user types, not for what the program loads. 50000 characters are
// streamed in whole, yet one more typed character is refused until EM_EXLIMITTEXT raises the limit
// to 60000.
TEST_F(EngineMessages, TextLimitBoundsTypingButNotStreamIn)
{
    EngineFixture f;
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 5000; ++i)
        rtf += "abcdefghij";
    rtf += "}";
    EXPECT_EQ(StreamIn(f, rtf, SF_RTF), 50000);
    EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), 50000);
    // Over the limit the user cannot type more; after raising it they can.
    f.Select(0, 0);
    f.Type("x");
    EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), 50000);
    f.Send(EM_EXLIMITTEXT, 0, 60000);
    f.Type("x");
    EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), 50001);
}

// The RTF written by one control is read by a second, so the comparison rests on text and format
// and not on the exact spelling of the RTF.
TEST_F(EngineMessages, StreamOutRoundTripsRtfAndWritesText)
{
    EngineFixture f;
    StreamIn(f, "{\\rtf1\\ansi\\ansicpg949{\\fonttbl{\\f0\\fcharset129 Gulim;}}\\f0\\fs20 "
                "plain {\\b bold}\\par second}",
             SF_RTF);
    EXPECT_EQ(f.Text(), "plain bold\r\nsecond");
    const std::string rtf = StreamOut(f, SF_RTF);
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u);
    EngineFixture g;
    StreamIn(g, rtf, SF_RTF);
    EXPECT_EQ(g.Text(), "plain bold\r\nsecond");
    g.Select(6, 10);
    CHARFORMATA cf{};
    cf.cbSize = sizeof cf;
    g.Send(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    EXPECT_EQ(StreamOut(f, SF_TEXT), "plain bold\r\nsecond");
    const std::string unicode = StreamOut(f, SF_TEXT | SF_UNICODE);
    // 10 characters, CR LF and 6 characters are 18 units of two bytes, with no byte order mark and
    // no terminating NUL.
    EXPECT_EQ(unicode.size(), 2u * 18);
    f.Select(6, 10);
    EXPECT_EQ(StreamOut(f, SF_TEXT | SFF_SELECTION), "bold");
}

TEST_F(EngineMessages, OleCallbackGivesStoragesAndHearsOfDeletions)
{
    // Declared outside the block so that it outlives the engine, which holds a counted pointer to
    // it.
    RecordingCallback callback;
    {
        EngineFixture f;
        EXPECT_TRUE(f.Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&callback)));
        EXPECT_EQ(callback.refs, 1u);
        StreamIn(f, kTwoPictures, SF_RTF);
        EXPECT_EQ(callback.names, (std::vector<std::string>{"REOLEStorage1", "REOLEStorage2"}));
        EXPECT_EQ(callback.storage.refs, 2u);
        // Only an object selected: SEL_OBJECT.
        f.Select(1, 2);
        EXPECT_EQ(f.Send(EM_SELECTIONTYPE), SEL_OBJECT);
        f.Select(0, 2);
        // "a" and one object: SEL_MULTICHAR is absent because the object does not count as text. 0
        // to 4 takes in two letters and two objects, which adds both "multi" flags.
        EXPECT_EQ(f.Send(EM_SELECTIONTYPE), SEL_TEXT | SEL_OBJECT);
        f.Select(0, 4);
        EXPECT_EQ(f.Send(EM_SELECTIONTYPE), SEL_TEXT | SEL_MULTICHAR | SEL_OBJECT | SEL_MULTIOBJECT);
        f.Select(0, 0);
        EXPECT_EQ(f.Send(EM_SELECTIONTYPE), SEL_EMPTY);
        callback.calls.clear();
        f.Select(1, 2);
        f.Send(WM_CLEAR);
        EXPECT_EQ(callback.calls, (std::vector<std::string>{"DeleteObject"}));
        // Copy asks the callback first; E_NOTIMPL lets the engine build the data.
        f.Select(0, 1);
        f.Send(WM_COPY);
        EXPECT_EQ(callback.calls.back(), "GetClipboardData");
        EXPECT_EQ(f.host.clipboard[richedit::ClipFormat::Ansi], "a");
        callback.refusePaste = true;
        const std::string before = f.Text();
        f.Select(0, 0);
        f.Send(WM_PASTE);
        EXPECT_EQ(callback.calls.back(), "QueryAcceptData");
        EXPECT_EQ(f.Text(), before);
        EXPECT_EQ(f.Send(WM_GETTEXTLENGTH), 6); // "ab", one object, "c", CR LF
        // Replacing the callback releases the old one.
        RecordingCallback other;
        // The old callback loses its reference and the storage goes back to 0, even though one
        // picture is still in the document. The new callback is detached again below, before it
        // goes out of scope ahead of f.
        f.Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&other));
        EXPECT_EQ(callback.refs, 0u);
        EXPECT_EQ(callback.storage.refs, 0u);
        EXPECT_EQ(other.refs, 1u);
        // The result is FALSE when there is no new callback, but the old one is released all the
        // same.
        EXPECT_FALSE(f.Send(EM_SETOLECALLBACK, 0, 0));
        EXPECT_EQ(other.refs, 0u);
    }
    // Refused objects stay out of the document.
    RecordingCallback refusing;
    refusing.refuseInsert = true;
    EngineFixture f;
    f.Send(EM_SETOLECALLBACK, 0, reinterpret_cast<LPARAM>(&refusing));
    StreamIn(f, kTwoPictures, SF_RTF);
    // The paragraph end written by \par stays, and no placeholder is left where the pictures were.
    EXPECT_EQ(f.Text(), "abc\r\n");
    EXPECT_EQ(refusing.storage.refs, 0u);
    // WM_DESTROY has to give the callback back at once, while the fixture itself is still alive.
    f.Send(WM_DESTROY);
    EXPECT_EQ(refusing.refs, 0u);
}

// lParam is 0 in each of these; wParam is null too for the messages that take their record there.
struct NullCase
{
    UINT message;
    WPARAM wParam;
    LRESULT expected;
};

// The refusal differs by message: 0 or FALSE where a count or success is returned, -1 for the
// searches, where 0 would be a match at the start, and E_INVALIDARG for EM_GETTEXTLENGTHEX, where
// 0 would be a valid length.
TEST_F(EngineMessages, MissingBuffersAndRecordsAreRefusedWithoutHarm)
{
    EngineFixture f;
    f.SetText("some text");
    const NullCase cases[] = {
        {EM_STREAMIN, SF_RTF, 0},
        {EM_STREAMOUT, SF_TEXT, 0},
        {EM_GETLINE, 0, 0},
        {EM_FINDTEXTEX, FR_DOWN, -1},
        {EM_FINDTEXT, FR_DOWN, -1},
        {EM_GETTEXTRANGE, 0, 0},
        {EM_GETSELTEXT, 0, 0},
        {EM_SETCHARFORMAT, SCF_ALL, FALSE},
        {EM_GETCHARFORMAT, SCF_SELECTION, 0},
        {EM_SETPARAFORMAT, 0, FALSE},
        {EM_GETPARAFORMAT, 0, 0},
        {EM_CHARFROMPOS, 0, 0},
        {WM_GETTEXT, 10, 0},
        {EM_GETTEXTLENGTHEX, 0, E_INVALIDARG},
        {EM_GETTEXTEX, 0, 0},
        {EM_SETTEXTEX, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.Send(c.message, c.wParam, 0), c.expected) << "message " << c.message;
    EXPECT_EQ(f.Send(EM_GETLINE, 99, 0), 0);
    // Positions and line numbers out of range.
    EXPECT_EQ(f.Send(EM_LINEINDEX, 5), -1);
    EXPECT_EQ(f.Send(EM_LINELENGTH, 500), 0);
    EXPECT_EQ(f.Send(EM_EXLINEFROMCHAR, 0, 500), 0);
    EXPECT_EQ(f.Send(EM_EXLINEFROMCHAR, 0, -7), 0);
    EXPECT_EQ(f.Text(), "some text");
}

// Feeds bytes that are not a proper document and asks for each line afterwards, so that broken
// input has to pass through the layout as well as the reader. The bytes come from a fixed seed, so
// a failure can be repeated.
TEST_F(EngineMessages, GarbageStreamsKeepTheReadableText)
{
    EngineFixture f(120);
    std::string bytes;
    unsigned seed = 1;
    for (int i = 0; i < 20000; ++i)
    {
        // Unsigned arithmetic wraps by definition, so the sequence is the same everywhere. Bits 16
        // to 23 are used because the low bits of such a generator repeat after a short period.
        seed = seed * 1103515245u + 12345u;
        bytes += static_cast<char>((seed >> 16) & 0xFF);
    }
    // The noise comes once behind an RTF header and once bare. The middle document leaves its
    // groups open and announces far more binary data than follows.
    for (const std::string& doc : {"{\\rtf1 " + bytes, std::string("{\\rtf1 {{{{{{ abc \\bin999999 x"), bytes})
    {
        StreamIn(f, doc, SF_RTF);
        const LONG count = static_cast<LONG>(f.Send(EM_GETLINECOUNT));
        EXPECT_GE(count, 1);
        for (LONG i = 0; i < count; ++i)
            f.Line(i);
        StreamIn(f, doc, SF_TEXT);
        EXPECT_GE(f.Send(EM_GETLINECOUNT), 1);
    }
    StreamIn(f, "{\\rtf1 {{{{{{ abc", SF_RTF); // the space after a brace is text
    EXPECT_EQ(f.Text(), " abc");
}

TEST_F(EngineMessages, MouseAndWheel)
{
    EngineFixture f(400);
    f.SetText("abcdef\nsecond line\nthird");
    // Lines are 16 pixels high, ASCII characters 8 wide: (18, 20) is in line 1 before 'c'.
    f.Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(18, 20));
    EXPECT_EQ(f.host.focusRequests, 1);
    EXPECT_EQ(f.Sel().cpMin, 7 + 2);
    f.Send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(4, 36));
    EXPECT_EQ(f.Sel().cpMin, 9);
    // The third line starts at 19. x 4 is the middle of its first character and already counts as
    // the position after it, while the end where the drag began stays at 9.
    EXPECT_EQ(f.Sel().cpMax, 19 + 1);
    f.Send(WM_LBUTTONUP, 0, MAKELPARAM(4, 36));
    // The wheel distance is a signed value in the high word, so a negative one must be cast to
    // WORD before it is packed.
    f.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), 2);
    f.Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), 0);
}

// Rectangles, points, scroll counts and indents at the ends of their range: the engine clamps
// them (as the RTF reader clamps indents) and answers as it does for large ordinary values.
struct ExtremeRect
{
    // May be inverted, with left above right or top above bottom, and its width may not fit in a
    // LONG.
    RECT rect;
    POINT farPoint;  // the bottom right corner of the coordinates
    LONG farChar;    // the character there
    POINT nearPoint; // the top left corner
    LONG nearChar;
};

// The text is 10 + 1 + 11 + 1 + 10 = 33 characters, so 33 is its end and 10 the end of the first
// line. The same questions are put to each rectangle, and the count of 3 lines shows that neither
// a huge nor an inverted width makes the text wrap.
TEST_F(EngineMessages, ExtremeRectanglesPointsAndScrollsStayInRange)
{
    constexpr LONG kMin = std::numeric_limits<LONG>::min();
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    const ExtremeRect cases[] = {
        {{kMin, kMin, kMax, kMax}, {kMax, kMax}, 33, {kMin, kMin}, 0},
        // The formatting rectangle's top left corner is at the bottom right of the coordinates.
        {{kMax, kMax, kMin, kMin}, {kMax, kMax}, 0, {kMin, kMin}, 0},
        {{0, 0, 400, 400}, {kMax, kMax}, 33, {kMin, kMin}, 0},
        {{kMin, 0, kMax, 400}, {kMax, kMax}, 33, {kMin, kMin}, 0},
        // One pixel below the top: the end of the first line.
        {{0, kMax - 1, 400, kMax}, {kMax, kMax}, 10, {kMin, kMin}, 0},
    };
    for (const auto& c : cases)
    {
        EngineFixture f(400);
        f.SetText("first line\nsecond line\nthird line");
        const LONG length = 33;
        f.Send(EM_SETRECT, 0, reinterpret_cast<LPARAM>(&c.rect));
        const std::string where = std::to_string(c.rect.left) + "," + std::to_string(c.rect.top) +
                                  "," + std::to_string(c.rect.right) + "," + std::to_string(c.rect.bottom);
        EXPECT_EQ(f.Send(EM_GETLINECOUNT), 3) << where;
        EXPECT_EQ(f.Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&c.farPoint)), c.farChar) << where;
        EXPECT_EQ(f.Send(EM_CHARFROMPOS, 0, reinterpret_cast<LPARAM>(&c.nearPoint)), c.nearChar) << where;
        POINT pt{};
        f.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&pt), length);
        POINT first{};
        f.Send(EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&first), 0);
        // If a coordinate overflowed, the end of the text could come out above its beginning.
        EXPECT_GE(pt.y, first.y) << where;
        // Scrolling by the most lines there are stops at the first and the last line.
        f.Send(EM_LINESCROLL, 0, kMax);
        EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), 2) << where;
        f.Send(EM_LINESCROLL, 0, kMax);
        EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), 2) << where;
        f.Send(EM_LINESCROLL, 0, kMin);
        EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), 0) << where;
        // A page down through a window taller than the text reaches its end.
        f.Select(0, 0);
        f.Send(WM_KEYDOWN, VK_NEXT);
        f.Send(WM_KEYDOWN, VK_NEXT);
        EXPECT_LE(f.Sel().cpMax, length) << where;
        f.Send(EM_SCROLLCARET);
        EXPECT_EQ(f.Text(), "first line\r\nsecond line\r\nthird line") << where;
    }
}

// The input fields go to EM_SETPARAFORMAT. With PFM_OFFSETINDENT start is a distance to add to the
// present indent, and not the indent itself.
struct ExtremeIndent
{
    DWORD mask;
    LONG start;
    LONG right;
    LONG offset;
    LONG repeat; // times the format is applied
    LONG expectedStart; // EM_GETPARAFORMAT's dxStartIndent, dxRightIndent, dxOffset
    LONG expectedRight;
    LONG expectedOffset;
};

// dxStartIndent places the first line and dxOffset the others relative to it. In each row both
// dxOffset and the sum of the two stay within kMost, which explains the odd starts: 0 with an
// offset of kMost, and 2 * kMost with an offset of -kMost, where the sum is kMost again.
TEST_F(EngineMessages, ExtremeParagraphIndentsAreClamped)
{
    constexpr LONG kMin = std::numeric_limits<LONG>::min();
    constexpr LONG kMax = std::numeric_limits<LONG>::max();
    constexpr LONG kMost = richedit::kMaxIndentTwips;
    const ExtremeIndent cases[] = {
        {PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET, kMax, kMax, kMax, 1, 0, kMost, kMost},
        {PFM_STARTINDENT | PFM_RIGHTINDENT | PFM_OFFSET, kMin, kMin, kMin, 1, 0, -kMost, -kMost},
        {PFM_STARTINDENT | PFM_OFFSET, kMax, 0, kMin, 1, 2 * kMost, 0, -kMost},
        {PFM_OFFSETINDENT, kMax, 0, 0, 3, kMost, 0, 0},
        {PFM_OFFSETINDENT, kMin, 0, 0, 3, -kMost, 0, 0},
        {PFM_STARTINDENT, 1440, 0, 0, 1, 1440, 0, 0},
        {PFM_OFFSETINDENT, 720, 0, 0, 2, 1440, 0, 0},
    };
    for (const auto& c : cases)
    {
        EngineFixture f;
        f.SetText("one\ntwo");
        // Position 5 is inside "two", so both paragraphs are touched. They are formatted whole,
        // which the reads at 0 and 5 confirm.
        f.Select(0, 5);
        PARAFORMAT2 pf{};
        pf.cbSize = sizeof pf;
        pf.dwMask = c.mask;
        pf.dxStartIndent = c.start;
        pf.dxRightIndent = c.right;
        pf.dxOffset = c.offset;
        // Repeating shows that a relative indent adds up, 720 twice being 1440, and that it stays
        // at the bound when kMax is added three times.
        for (LONG i = 0; i < c.repeat; ++i)
            EXPECT_EQ(f.Send(EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&pf)), TRUE);
        for (LONG at : {0, 5})
        {
            f.Select(at, at);
            PARAFORMAT2 out{};
            out.cbSize = sizeof out;
            f.Send(EM_GETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&out));
            EXPECT_EQ(out.dxStartIndent, c.expectedStart) << "mask " << c.mask << " at " << at;
            EXPECT_EQ(out.dxRightIndent, c.expectedRight) << "mask " << c.mask << " at " << at;
            EXPECT_EQ(out.dxOffset, c.expectedOffset) << "mask " << c.mask << " at " << at;
        }
    }
}

// Moving the caret scrolls just enough to show its line: down, it becomes the last whole line
// of the 400-pixel window (25 lines of 16 pixels); up, the first; inside the view, nothing moves.
TEST_F(EngineMessages, CaretMovesScrollJustEnoughToShowItsLine)
{
    EngineFixture f;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    f.SetText(text.c_str());
    const struct
    {
        LONG line;
        LONG firstVisible;
    } steps[] = {{60, 36}, {40, 36}, {10, 10}, {34, 10}, {35, 11}, {100, 76}, {0, 0}};
    for (const auto& step : steps)
    {
        const LONG pos = static_cast<LONG>(f.Send(EM_LINEINDEX, static_cast<WPARAM>(step.line)));
        f.Select(pos, pos);
        EXPECT_EQ(f.Send(EM_GETFIRSTVISIBLELINE), step.firstVisible) << "line " << step.line;
    }
}
