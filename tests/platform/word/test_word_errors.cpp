// Word's own errors from the substitute: missing files and folders, files in use, files that
// are no document, refused writes; never a crash, and what was on disk stays whole.
#include "WordFixture.h"

#include <sys/stat.h>

using namespace wordtest;

namespace
{
// A started Word and its document collection are ready before a test body runs. The tests call
// through IDispatch by member number, so a check looks at the HRESULT and, where Word itself
// refuses, at its error number.
class WordErrors : public WordFixture
{
protected:
    void SetUp() override
    {
        WordFixture::SetUp();
        app = StartWord();
        ASSERT_NE(app, nullptr);
        docs = Get(app, 0x6);
    }
    // The collection goes before Word is told to quit, and Word's own pointer is released last.
    // The result of the quit call is not checked, because a test may already have quit Word, and
    // then the call can only fail.
    void TearDown() override
    {
        docs->Release();
        Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0)});
        app->Release();
        WordFixture::TearDown();
    }
    IDispatch* app = nullptr;
    IDispatch* docs = nullptr;
};

TEST_F(WordErrors, OpenReportsWordErrorsAndLeavesTheFileAsItWas)
{
    CreateDirectoryA("C:\\docs", nullptr);
    WriteFile("C:\\docs\\empty.rtf", "");
    // The length 11 is spelled out because the bytes hold zeros: built from the pointer alone, the
    // string would end after 7 bytes. With the 200 zeros added the file has 211 bytes. The literal
    // is split after \x7F so that the E of ELF is not read as another hex digit.
    WriteFile("C:\\docs\\binary.rtf", std::string("\x7F" "ELF\x02\x01\x01\x00\x00\x00\x00", 11) +
                                          std::string(200, '\0'));
    WriteFile("C:\\docs\\locked.rtf", "{\\rtf1 locked\\par}");
    // Share mode 0 refuses other opens through the Windows API as long as this handle lives, which
    // is what the locked.rtf row needs. The handle must stay open until the loop is done.
    HANDLE lock = CreateFileA("C:\\docs\\locked.rtf", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    const struct
    {
        const char* path;
        long error;
    } cases[] = {
        {"C:\\docs\\missing.rtf", 5174},
        {"C:\\nowhere\\missing.rtf", 5273},
        {"C:\\docs", 5273},
        {"C:\\docs\\empty.rtf", 5792},
        {"C:\\docs\\binary.rtf", 5792},
        {"C:\\docs\\locked.rtf", 4198},
    };
    // Contents can be compared only for a plain file. The missing paths and the folder C:\docs
    // give false here, so the loop checks only their errors.
    auto isFile = [](const char* path)
    {
        const DWORD attributes = GetFileAttributesA(path);
        return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    };
    for (const auto& c : cases)
    {
        const std::string before = isFile(c.path) ? ReadFile(c.path) : std::string();
        // The arguments go by reference here, while the calls after the loop leave the passing
        // mode at its default.
        Outcome o = Call(docs, 0x13, DISPATCH_METHOD, OpenArgs(c.path), Pass::ByReference);
        EXPECT_EQ(o.hr, DISP_E_EXCEPTION) << c.path;
        EXPECT_EQ(o.wordError, c.error) << c.path;
        // A failed open hands back no object, so there is nothing to release.
        EXPECT_EQ(o.result.vt, VT_EMPTY) << c.path;
        EXPECT_NE(o.description.find(c.path), std::string::npos) << o.description;
        if (isFile(c.path))
        {
            EXPECT_EQ(ReadFile(c.path), before) << c.path;
        }
    }
    // The count is read after all six failures, so a document left half open by one of them would
    // show up here.
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).result.lVal, 0) << "nothing was opened";
    Outcome missing = Call(docs, 0x13, DISPATCH_METHOD, OpenArgs("C:\\docs\\missing.rtf"));
    EXPECT_EQ(missing.description, "This file could not be found.\r\n(C:\\docs\\missing.rtf)");
    // The same path opens as soon as the handle is closed. That ties the earlier 4198 to the lock
    // and shows that the failed attempt did not spoil the file for later opens.
    CloseHandle(lock);
    EXPECT_EQ(Call(docs, 0x13, DISPATCH_METHOD, OpenArgs("C:\\docs\\locked.rtf")).hr, S_OK)
        << "opens once the other opener has let go";
}

TEST_F(WordErrors, SaveAsThatFailsLeavesTheExistingFileWhole)
{
    WriteFile("C:\\source.rtf", "{\\rtf1 new content\\par}");
    CreateDirectoryA("C:\\out", nullptr);
    WriteFile("C:\\out\\held.rtf", "old held");
    WriteFile("C:\\out\\kept.rtf", "old kept");
    Outcome opened = Call(docs, 0x13, DISPATCH_METHOD, OpenArgs("C:\\source.rtf"));
    ASSERT_EQ(opened.hr, S_OK);
    // The document reference now belongs to the test, which releases it at the end.
    IDispatch* doc = opened.TakeObject();

    // Sharing only reads lets the old content be read while the handle is open but refuses a
    // writer, so the save meets a file in use.
    HANDLE held = CreateFileA("C:\\out\\held.rtf", GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Outcome inUse = Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\out\\held.rtf"));
    EXPECT_EQ(inUse.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(inUse.wordError, 5356);
    EXPECT_EQ(ReadFile("C:\\out\\held.rtf"), "old held");
    CloseHandle(held);

    Outcome noFolder = Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\missing\\x.rtf"));
    EXPECT_EQ(noFolder.wordError, 5273);

    // The folder loses its write permission, not kept.rtf, so no entry can be added, renamed or
    // removed in it. chmod needs the real path, hence MapPath. The permission comes back right
    // after the call, since a folder left at 0555 would also refuse the removal of its files.
    ASSERT_EQ(chmod(platform::MapPath("C:\\out").c_str(), 0555), 0);
    Outcome readOnly = Call(doc, 0x178, DISPATCH_METHOD, SaveAsArgs("C:\\out\\kept.rtf"));
    chmod(platform::MapPath("C:\\out").c_str(), 0755);
    EXPECT_EQ(readOnly.hr, DISP_E_EXCEPTION);
    EXPECT_EQ(readOnly.wordError, 4198);
    EXPECT_EQ(ReadFile("C:\\out\\kept.rtf"), "old kept");

    // Nothing is left beside the targets, and the document keeps its name.
    WIN32_FIND_DATAA data;
    // Folders are skipped, so "." and ".." do not count. held.rtf and kept.rtf make 2; a temporary
    // file left by a failed save would make it 3. The first entry is already in data when the loop
    // starts, hence do and while.
    HANDLE find = FindFirstFileA("C:\\out\\*", &data);
    int files = 0;
    do
        files += !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileA(find, &data));
    FindClose(find);
    EXPECT_EQ(files, 2);
    // A save without a name goes to the document's current path. Had a failed SaveAs renamed the
    // document, this call would aim at one of the refused targets.
    ASSERT_EQ(Call(doc, 0x6C, DISPATCH_METHOD).hr, S_OK);
    EXPECT_EQ(ReadFile("C:\\source.rtf").compare(0, 5, "{\\rtf"), 0);
    doc->Release();
}

TEST_F(WordErrors, ClosedDocumentsAndAQuitWordRefuseCalls)
{
    EXPECT_EQ(Call(app, 0x5, DISPATCH_PROPERTYGET).wordError, 4248) << "no document open";
    WriteFile("C:\\a.rtf", "{\\rtf1 a\\par}");
    IDispatch* doc = Call(docs, 0x13, DISPATCH_METHOD, OpenArgs("C:\\a.rtf")).TakeObject();
    ASSERT_NE(doc, nullptr);
    // The selection has to be fetched while the document is open, because with none open the same
    // property gives error 4248, as checked above.
    IDispatch* selection = Get(app, 0x5);
    ASSERT_EQ(Call(doc, 0x451, DISPATCH_METHOD, {Arg::I2(0)}).hr, S_OK);
    // The test still holds references, so the pointers stay valid after the close. Calls through
    // the document and its selection report 5825, while the collection goes on working and counts
    // 0.
    EXPECT_EQ(Call(doc, 0x28, DISPATCH_PROPERTYGET).wordError, 5825);
    EXPECT_EQ(Call(selection, 0x3, DISPATCH_PROPERTYGET).wordError, 5825);
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).result.lVal, 0);

    ASSERT_EQ(Call(app, 0x451, DISPATCH_METHOD, {Arg::I2(0), Arg::Missing(), Arg::Missing()}).hr,
              S_OK);
    // After the quit the refusal comes as a COM failure code and not as a Word error, for the
    // application and for the collection alike.
    EXPECT_EQ(Call(app, 0x17, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYGET).hr, RPC_E_DISCONNECTED);
    selection->Release();
    doc->Release();
}

TEST_F(WordErrors, WrongArgumentsAreCOMErrors)
{
    EXPECT_EQ(Call(docs, 0x13, DISPATCH_METHOD, std::vector<Arg>(17, Arg::Missing())).hr,
              DISP_E_BADPARAMCOUNT);
    // The one argument is marked as missing, so the count is acceptable but the file name, which
    // an open needs, is not there.
    EXPECT_EQ(Call(docs, 0x13, DISPATCH_METHOD, {Arg::Missing()}).hr, DISP_E_PARAMNOTFOUND);
    EXPECT_EQ(Call(docs, 0x999, DISPATCH_METHOD).hr, DISP_E_MEMBERNOTFOUND);
    // The count can be read, as the other tests do, but there is no put for it, so the answer is
    // that of an unknown member.
    EXPECT_EQ(Call(docs, 0x2, DISPATCH_PROPERTYPUT, {Arg::I4(1)}).hr, DISP_E_MEMBERNOTFOUND);
    // An object cannot become the boolean that this property takes. The pointer is null, so the
    // argument owns nothing that would need a release.
    Arg object;
    object.v.vt = VT_DISPATCH;
    object.v.pdispVal = nullptr;
    EXPECT_EQ(Call(app, 0x17, DISPATCH_PROPERTYPUT, {object}).hr, DISP_E_TYPEMISMATCH);
}
} // namespace
