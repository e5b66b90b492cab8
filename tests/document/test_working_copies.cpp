// Working copies: their names from the platform clock, what is written, which copy becomes the
// working file, and copies whose names would collide or not fit.
#include "document/WorkingCopyName.h"
#include "tests/document/DocumentTest.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace documenttest
{
namespace
{
// Runs CreateBackupDoc with the platform clock set to a chosen time, so that the name of the copy
// in the working folder is known beforehand. The tests then compare the file on disk with
// m_strFileName, which moves to the new copy only when a document with text was written. Failures
// must leave that member alone, show one message box with the full path and log a FALSE exit. The
// last test calls the naming functions directly, without a control.
const std::vector<std::string> kBackupTrue = {"CreateBackupDoc - in",
                                              "CreateBackupDoc - out and return TRUE"};

// Directory iteration has no fixed order, so the names are sorted to let two listings be compared
// with ==.
std::vector<std::string> FolderListing(const std::string& hostFolder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class WorkingCopyTest : public DocumentTest
{
protected:
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but goes
    // on.
    void SetClock(const SYSTEMTIME& t) { ASSERT_TRUE(platform::test::SetLocalTime(t)); }
    // Loads the text as the loaders do: into m_strRtf, then a copy of it.
    BOOL Backup(const std::string& text)
    {
        m_ctrl->m_strRtf = text.c_str();
        return m_ctrl->CreateBackupDoc(m_ctrl->m_strRtf);
    }
};

TEST_F(WorkingCopyTest, NamesTheCopyByTheLocalTimeToTheMillisecond)
{
    struct NameCase
    {
        SYSTEMTIME time;
        const char* name;
    };
    // The rows cover the padding of short fields, the end of a year and a leap day. For example,
    // 12:05:09 and 7 ms must give 120509_007. No two rows share a time, so no copy finds its name
    // taken by an earlier row.
    const NameCase cases[] = {
        {LocalTime(2024, 1, 31, 8, 15, 2, 45), "20240131_081502_045.rtf"},
        {LocalTime(2024, 12, 31, 23, 59, 59, 999), "20241231_235959_999.rtf"},
        {LocalTime(2025, 3, 1, 0, 0, 0, 0), "20250301_000000_000.rtf"},
        {LocalTime(2024, 2, 29, 12, 5, 9, 7), "20240229_120509_007.rtf"},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetClock(c.time);
        ClearLog();
        ASSERT_TRUE(Backup("{\\rtf1 text}"));
        const std::string path = kWorkingFolder + "\\" + c.name;
        EXPECT_EQ(m_ctrl->m_strFileName.Str(), path);
        EXPECT_TRUE(wintest::HostExists(path));
        EXPECT_EQ(Logged(), kBackupTrue);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(WorkingCopyTest, WritesTheTextWithLineFeedsAsCarriageReturnLineFeed)
{
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 45));
    const std::string korean = "\xC7\xD1\xB1\xB9\xBE\xEE"; // "한국어" in code page 949
    ASSERT_TRUE(Backup("{\\rtf1\\ansi\n" + korean + "\n}\n"));
    // The text has three line feeds, so the file is three bytes longer than the text.
    EXPECT_EQ(wintest::ReadHostFile(m_ctrl->m_strFileName.Str()),
              "{\\rtf1\\ansi\r\n" + korean + "\r\n}\r\n");
    // Read back, the copy gives the text that was written.
    CString back;
    ASSERT_TRUE(m_ctrl->ReadRtfFile(m_ctrl->m_strFileName, back));
    EXPECT_EQ(back.Str(), m_ctrl->m_strRtf.Str());
}

TEST_F(WorkingCopyTest, AnEmptyDocumentIsWrittenButDoesNotBecomeTheWorkingFile)
{
    m_ctrl->m_strFileName = "C:\\documents\\earlier.rtf";
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 45));
    // The call succeeds although the working file stays the same, so a TRUE result alone does not
    // mean that m_strFileName has changed.
    ASSERT_TRUE(Backup(""));
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), "C:\\documents\\earlier.rtf");
    EXPECT_EQ(wintest::ReadHostFile(kWorkingFolder + "\\20240131_081502_045.rtf"), "");
}

TEST_F(WorkingCopyTest, TwoCopiesInOneMillisecondKeepBothDocuments)
{
    // The clock stands still: both copies are made in the same millisecond. The second takes
    // the next free millisecond instead of replacing the first, which its document still uses.
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 45));
    ASSERT_TRUE(Backup("{\\rtf1 first}"));
    // Kept in a local string because the next Backup changes m_strFileName.
    const std::string first = m_ctrl->m_strFileName.Str();
    ASSERT_TRUE(Backup("{\\rtf1 second}"));
    const std::string second = m_ctrl->m_strFileName.Str();
    EXPECT_EQ(first, kWorkingFolder + "\\20240131_081502_045.rtf");
    EXPECT_EQ(second, kWorkingFolder + "\\20240131_081502_046.rtf");
    EXPECT_EQ(wintest::ReadHostFile(first), "{\\rtf1 first}");
    EXPECT_EQ(wintest::ReadHostFile(second), "{\\rtf1 second}");
}

TEST_F(WorkingCopyTest, ATakenNameMovesOnAcrossTheSecond)
{
    // Names taken by other controls' copies (or anything else) up to the end of a second.
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 998));
    wintest::WriteHostFile(kWorkingFolder + "\\20240131_081502_998.rtf", "other");
    wintest::WriteHostFile(kWorkingFolder + "\\20240131_081502_999.rtf", "other");
    // The search starts at 998 and finds it and 999 taken. The next step has to carry into the
    // seconds, giving 081503_000.
    ASSERT_TRUE(Backup("{\\rtf1 mine}"));
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), kWorkingFolder + "\\20240131_081503_000.rtf");
    // The contents are compared because a copy written over a taken name would leave a file of the
    // same name behind.
    EXPECT_EQ(wintest::ReadHostFile(kWorkingFolder + "\\20240131_081502_998.rtf"), "other");
    EXPECT_EQ(wintest::ReadHostFile(kWorkingFolder + "\\20240131_081502_999.rtf"), "other");
    EXPECT_EQ(wintest::ReadHostFile(m_ctrl->m_strFileName.Str()), "{\\rtf1 mine}");
}

TEST_F(WorkingCopyTest, AMissingWorkingFolderIsReportedWithThePath)
{
    // With the folder gone, the error is a bad path and not a missing file, so the bad-path
    // message is expected.
    fs::remove_all(Host(kWorkingFolder));
    m_ctrl->m_strFileName = "C:\\documents\\earlier.rtf";
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 45));
    EXPECT_FALSE(Backup("{\\rtf1 text}"));
    const std::string path = kWorkingFolder + "\\20240131_081502_045.rtf";
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text,
              Ansi("파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 "
                   "주십시오.\n\n경로: ") +
                  path);
    EXPECT_EQ(Shown()[0].caption, "Quillaret");
    EXPECT_EQ(Shown()[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(Logged(),
              (std::vector<std::string>{
                  "CreateBackupDoc - in",
                  "CQuillaretCtrl::GetFileObjectError(CFileException &e, FileName: " + path + ")",
                  "CreateBackupDoc - out and return FALSE"}));
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), "C:\\documents\\earlier.rtf");
}

// A working folder of `length` bytes, made on disk.
std::string MakeFolderOfLength(size_t length)
{
    // The folder is built from components of at most 40 letters, which keeps each one far below
    // the usual limit of 255 bytes for a name. For 235, the 7 bytes of the start grow by 41 five
    // times to 212, and a last backslash with 22 letters completes it.
    std::string folder = "C:\\long";
    // Another component needs room for a backslash and at least one letter.
    while (folder.size() + 1 < length)
    {
        size_t part = std::min<size_t>(40, length - folder.size() - 1);
        folder += "\\" + std::string(part, 'd');
    }
    // When exactly one byte is missing, a backslash alone would not do, so the last component gets
    // one more letter. A length of 213 ends this way; 235 and 236 are already exact.
    folder.resize(length, 'e');
    fs::create_directories(platform::MapPath(folder));
    return folder;
}

TEST_F(WorkingCopyTest, AWorkingFolderTooLongForTheNameIsRefusedAndNothingIsWritten)
{
    SetClock(LocalTime(2024, 1, 31, 8, 15, 2, 45));
    // 235 bytes of folder leave room for the name in MAX_PATH; 236 do not.
    const std::string fits = MakeFolderOfLength(235);
    m_app->m_strTempFolder = fits.c_str();
    ASSERT_TRUE(Backup("{\\rtf1 fits}"));
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), fits + "\\20240131_081502_045.rtf");
    // The name has 23 characters, so 235 + 1 + 23 makes 259, and the terminating zero fills
    // MAX_PATH, which is 260. One more byte of folder would need 261.
    EXPECT_EQ(m_ctrl->m_strFileName.GetLength(), MAX_PATH - 1);

    const std::string tooLong = MakeFolderOfLength(236);
    m_app->m_strTempFolder = tooLong.c_str();
    // The folder and its parent are both listed before the attempt, so that a copy under a
    // shortened name, or one level higher, would show up as a difference.
    const std::vector<std::string> before = FolderListing(Host(tooLong));
    const std::vector<std::string> parentBefore =
        FolderListing(fs::path(Host(tooLong)).parent_path().string());
    ClearLog();
    EXPECT_FALSE(Backup("{\\rtf1 too long}"));
    const std::string whole = tooLong + "\\20240131_081502_045.rtf";
    // The journal was not cleared after the copy that fitted, so a count of one also shows that
    // the first copy raised no box.
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].text,
              Ansi("파일 경로가 잘못 지정되었습니다.\nRtf 파일 경로가 올바른지 확인하여 "
                   "주십시오.\n\n경로: ") +
                  whole);
    EXPECT_EQ(Logged().back(), "CreateBackupDoc - out and return FALSE");
    // The refused copy leaves the earlier one as the working file.
    EXPECT_EQ(m_ctrl->m_strFileName.Str(), fits + "\\20240131_081502_045.rtf");
    EXPECT_EQ(FolderListing(Host(tooLong)), before);
    EXPECT_EQ(FolderListing(fs::path(Host(tooLong)).parent_path().string()), parentBefore);
}

TEST(WorkingCopyName, StepsToTheNextMillisecondAcrossEveryField)
{
    // One step here changes every field from the milliseconds up to the year. The second case
    // needs the leap-year rule: in 2024 the day after 28 February is the 29th, not 1 March.
    SYSTEMTIME next = document::NextMillisecond(LocalTime(2023, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(document::WorkingCopyName("C:\\w", next), "C:\\w\\20240101_000000_000.rtf");
    next = document::NextMillisecond(LocalTime(2024, 2, 28, 23, 59, 59, 999));
    EXPECT_EQ(document::WorkingCopyName("C:\\w", next), "C:\\w\\20240229_000000_000.rtf");
}
} // namespace
} // namespace documenttest
