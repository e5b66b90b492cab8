// Compound files: the temporary file of StgCreateDocfile and its removal on release, element
// creation and destruction rules, reverted objects, transactions, persistence and damaged
// files.
#include "platform/com/StorageNode.h"
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The numeric value is 0x11012, which EditorStoragesAreHandedOutAndRemoved passes as a literal.
// STGM_TRANSACTED means changes wait for Commit, and STGM_CREATE lets an existing closed element
// of the same name be replaced.
constexpr DWORD kEditorMode = STGM_TRANSACTED | STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
// Leaves out STGM_TRANSACTED because CreateStream answers that flag with STG_E_INVALIDFLAG, as
// BadNamesAndModesAreRefused checks.
constexpr DWORD kStreamMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

// GoogleTest builds a new fixture object for each test, so each one starts with its own m_root.
// The static helpers take the storage to work on as an argument and hold no state between calls.
class Storage : public ::testing::Test
{
protected:
    std::vector<fs::path> TempFiles()
    {
        // Searches the whole test root, not just the temp folder, so a temporary file left in an
        // unexpected place is found too. The rfind call with position 0 is a plain "starts with
        // ~DF" test.
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_root.Path()))
            if (entry.path().filename().string().rfind("~DF", 0) == 0)
                files.push_back(entry.path());
        return files;
    }
    static std::vector<std::u16string> Names(IStorage* storage)
    {
        std::vector<std::u16string> names;
        // Asks for one element at a time until Next stops returning S_OK. The name in each STATSTG
        // is allocated for the caller, so it is copied into the vector first and then freed. Names
        // keep the order of the enumeration, which the tests compare exactly.
        IEnumSTATSTG* list = nullptr;
        EXPECT_EQ(storage->EnumElements(0, nullptr, 0, &list), S_OK);
        STATSTG stat;
        ULONG fetched = 0;
        while (list->Next(1, &stat, &fetched) == S_OK)
        {
            names.emplace_back(stat.pwcsName);
            CoTaskMemFree(stat.pwcsName);
        }
        list->Release();
        return names;
    }
    // kStreamMode holds STGM_CREATE, so an existing closed stream of that name is replaced, not
    // appended to. The ASSERT macros leave this helper alone: after a failure here the calling
    // test still runs on.
    static void WriteText(IStorage* storage, const char16_t* name, const std::string& text)
    {
        IStream* stream = nullptr;
        ASSERT_EQ(storage->CreateStream(name, kStreamMode, 0, 0, &stream), S_OK);
        ULONG written = 0;
        ASSERT_EQ(stream->Write(text.data(), static_cast<ULONG>(text.size()), &written), S_OK);
        EXPECT_EQ(written, text.size());
        // Closes the element again, since an open stream cannot be opened a second time and a
        // later ReadText would be refused.
        stream->Release();
    }
    // A failed open comes back as the HRESULT in angle brackets, so a comparison with the expected
    // text fails and prints the code. One read of at most 256 bytes is made, which is enough for
    // the short texts used here.
    static std::string ReadText(IStorage* storage, const char16_t* name)
    {
        IStream* stream = nullptr;
        HRESULT hr =
            storage->OpenStream(name, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream);
        if (FAILED(hr))
            return "<" + std::to_string(hr) + ">";
        char buffer[256];
        ULONG read = 0;
        stream->Read(buffer, sizeof buffer, &read);
        stream->Release();
        // Built from the count that was read, because the buffer is neither cleared nor
        // terminated.
        return std::string(buffer, read);
    }

    platform::ScopedTestRoot m_root;
};

TEST_F(Storage, TemporaryFileLivesInTheTempFolderUntilRelease)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &root), S_OK);
    ASSERT_NE(root, nullptr);
    std::vector<fs::path> files = TempFiles();
    ASSERT_EQ(files.size(), 1u);
    // GetTempPathA gives a Windows path ending in a separator, and MapPath turns it into the host
    // path. Taking parent_path there drops the trailing separator, while on the file it drops the
    // file name, so both sides name the folder.
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    EXPECT_EQ(files[0].parent_path(), fs::path(platform::MapPath(temp)).parent_path());

    STATSTG stat;
    ASSERT_EQ(root->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.type, static_cast<DWORD>(STGTY_STORAGE));
    EXPECT_NE(std::u16string(stat.pwcsName).find(u"~DF"), std::u16string::npos);
    // STATFLAG_DEFAULT asks for the name as well, and the caller has to free it.
    CoTaskMemFree(stat.pwcsName);

    IStorage* second = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &second), S_OK);
    EXPECT_EQ(TempFiles().size(), 2u) << "each temporary file has its own name";
    second->Release();
    // The extra reference takes the count from 1 to 2, so the two releases return 1 and 0. The
    // file check comes after the last one and also covers the file of the second root, released
    // above.
    root->AddRef();
    EXPECT_EQ(root->Release(), 1u);
    EXPECT_EQ(root->Release(), 0u);
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(Storage, SubStoragesHaveUniqueNames)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &root), S_OK);
    IStorage* first = nullptr;
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage1", kEditorMode, 0, 0, &first), S_OK);
    // A value that is not null, so the null check below proves that the failing call cleared the
    // output.
    IStorage* again = reinterpret_cast<IStorage*>(0x1);
    // Without STGM_CREATE an existing name is an error, and the different case shows that names
    // are compared without regard to case.
    EXPECT_EQ(root->CreateStorage(u"reolestorage1", kEditorMode & ~STGM_CREATE, 0, 0, &again),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(root->CreateStorage(u"REOLEStorage1", kEditorMode, 0, 0, &again), STG_E_ACCESSDENIED)
        << "replacing an open element";
    // Replacing depends on this release: the same call with the same flags is refused while the
    // element is open and succeeds once it is closed.
    first->Release();
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage1", kEditorMode, 0, 0, &again), S_OK)
        << "STGM_CREATE replaces a closed element";
    again->Release();
    IStorage* second = nullptr;
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage2", kEditorMode, 0, 0, &second), S_OK);
    second->Release();
    // The element that was created twice is listed once, since its replacement took its place.
    EXPECT_EQ(Names(root), (std::vector<std::u16string>{u"REOLEStorage1", u"REOLEStorage2"}));
    root->Release();
}

TEST_F(Storage, BadNamesAndModesAreRefused)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &root), S_OK);
    IStorage* child = nullptr;
    // An empty name, the four forbidden characters, and a name of 32 characters, one more than the
    // 31 that the format allows.
    const char16_t* badNames[] = {u"",    u"a\\b", u"a/b",
                                  u"a:b", u"a!b",  u"12345678901234567890123456789012"};
    for (const char16_t* name : badNames)
        EXPECT_EQ(root->CreateStorage(name, kEditorMode, 0, 0, &child), STG_E_INVALIDNAME);
    EXPECT_EQ(root->CreateStorage(nullptr, kEditorMode, 0, 0, &child), STG_E_INVALIDPOINTER);
    // An element inside a storage has to be opened with STGM_SHARE_EXCLUSIVE, so sharing with
    // deny-none is refused.
    EXPECT_EQ(root->CreateStorage(u"x", STGM_READWRITE | STGM_SHARE_DENY_NONE, 0, 0, &child),
              STG_E_INVALIDFLAG);
    // The third argument is reserved and must be zero.
    EXPECT_EQ(root->CreateStorage(u"x", kEditorMode, 1, 0, &child), STG_E_INVALIDPARAMETER);
    IStream* stream = nullptr;
    EXPECT_EQ(root->CreateStream(u"s", kStreamMode | STGM_TRANSACTED, 0, 0, &stream),
              STG_E_INVALIDFLAG);
    // A new file has to be writable, so a read-only mode is refused. No call in this test hands
    // out a child, and the root is all there is to release.
    EXPECT_EQ(StgCreateDocfile(nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &child),
              STG_E_INVALIDFLAG);
    root->Release();
}

TEST_F(Storage, DestroyElementRemovesAndRevertsOpenObjects)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &root), S_OK);
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage1", kEditorMode, 0, 0, &child), S_OK);
    WriteText(child, u"data", "inside");
    EXPECT_EQ(root->DestroyElement(u"REOLEStorage2"), STG_E_FILENOTFOUND);
    // The child is still open here and the name differs in case. The element disappears from the
    // parent at once, while the child object lives on in a reverted state.
    EXPECT_EQ(root->DestroyElement(u"reolestorage1"), S_OK);
    EXPECT_TRUE(Names(root).empty());
    IStream* stream = nullptr;
    EXPECT_EQ(child->CreateStream(u"more", kStreamMode, 0, 0, &stream), STG_E_REVERTED);
    STATSTG stat;
    // STATFLAG_NONAME asks for no name, so there is nothing to free whatever the result.
    EXPECT_EQ(child->Stat(&stat, STATFLAG_NONAME), STG_E_REVERTED);
    // A reverted object refuses work but still holds its reference, so it has to be released like
    // any other.
    child->Release();
    EXPECT_EQ(root->DestroyElement(u"REOLEStorage1"), STG_E_FILENOTFOUND);
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
}

TEST_F(Storage, ReleasingTheRootRevertsWhatIsStillOpen)
{
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, kEditorMode, 0, &root), S_OK);
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"REOLEStorage1", kEditorMode, 0, 0, &child), S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(child->CreateStream(u"s", kStreamMode, 0, 0, &stream), S_OK);
    // The last reference to the root goes while a storage and a stream inside it are open. Their
    // references do not keep the temporary file alive: it is gone at once, and both objects answer
    // STG_E_REVERTED from then on.
    root->Release();
    EXPECT_TRUE(TempFiles().empty());
    ULONG written = 0;
    EXPECT_EQ(stream->Write("x", 1, &written), STG_E_REVERTED);
    EXPECT_EQ(child->Commit(STGC_DEFAULT), STG_E_REVERTED);
    stream->Release();
    child->Release();
}

TEST_F(Storage, TransactedStoragesCommitAndRevert)
{
    // A named file, unlike the temporary ones, stays on disk after release, so its contents can be
    // checked by opening it again.
    const char16_t* path = u"C:\\doc.stg";
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(path, kEditorMode, 0, &root), S_OK);
    IStorage* child = nullptr;
    ASSERT_EQ(root->CreateStorage(u"Sub", kEditorMode, 0, 0, &child), S_OK);
    WriteText(child, u"kept", "committed");
    // Commits into the parent, not to disk: the stream reaches the file when the root commits
    // further down. The child has to commit before the root does, or the root has nothing of it to
    // write.
    ASSERT_EQ(child->Commit(STGC_DEFAULT), S_OK);
    WriteText(child, u"dropped", "reverted");
    // Goes back to the last commit, so "dropped" vanishes and "kept" stays. The child remains
    // usable afterwards.
    ASSERT_EQ(child->Revert(), S_OK);
    EXPECT_EQ(Names(child), (std::vector<std::u16string>{u"kept"}));
    WriteText(child, u"uncommitted", "lost on release");
    // Releasing a transacted storage without a commit discards its pending changes, here the
    // stream "uncommitted".
    child->Release();
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    // Written to the root after its commit and never committed, so the reopened file must list
    // "Sub" alone.
    WriteText(root, u"late", "after the root's commit");
    root->Release();

    ASSERT_EQ(StgIsStorageFile(path), S_OK);
    ASSERT_EQ(StgOpenStorage(path, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root),
              S_OK);
    EXPECT_EQ(Names(root), (std::vector<std::u16string>{u"Sub"}));
    ASSERT_EQ(
        root->OpenStorage(u"sub", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &child),
        S_OK);
    EXPECT_EQ(Names(child), (std::vector<std::u16string>{u"kept"}));
    EXPECT_EQ(ReadText(child, u"kept"), "committed");
    // The null output pointer is reported ahead of the missing write access; the same call with a
    // valid pointer gets STG_E_ACCESSDENIED.
    EXPECT_EQ(child->CreateStream(u"x", kStreamMode, 0, 0, nullptr), STG_E_INVALIDPOINTER);
    IStream* stream = nullptr;
    EXPECT_EQ(child->CreateStream(u"x", kStreamMode, 0, 0, &stream), STG_E_ACCESSDENIED)
        << "read-only storage";
    child->Release();
    root->Release();
    EXPECT_TRUE(fs::exists(platform::MapPath("C:\\doc.stg")));
}

TEST_F(Storage, ElementsOpenOnceAtATime)
{
    IStorage* root = nullptr;
    // Direct mode, without STGM_TRANSACTED, so no commit is needed in this test.
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root), S_OK);
    WriteText(root, u"s", "abc");
    IStream* first = nullptr;
    ASSERT_EQ(root->OpenStream(u"s", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &first),
              S_OK);
    IStream* second = nullptr;
    EXPECT_EQ(root->OpenStream(u"S", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &second),
              STG_E_ACCESSDENIED);
    IStream* clone = nullptr;
    // A clone shares the bytes but has its own position. Seeking the clone to the end gives 3 and
    // leaves the first stream at 0, which is why the first one then reads all six bytes, "abcdef".
    ASSERT_EQ(first->Clone(&clone), S_OK) << "clones share the element";
    LARGE_INTEGER end;
    end.QuadPart = 0;
    ULARGE_INTEGER position;
    ASSERT_EQ(clone->Seek(end, STREAM_SEEK_END, &position), S_OK);
    EXPECT_EQ(position.QuadPart, 3u);
    ULONG written = 0;
    ASSERT_EQ(clone->Write("def", 3, &written), S_OK);
    char buffer[8] = {};
    ULONG read = 0;
    ASSERT_EQ(first->Read(buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "abcdef");
    LARGE_INTEGER back;
    // The first stream stands at 6 after its read, so moving by -10 would lead to -4, before the
    // start, and the seek is refused.
    back.QuadPart = -10;
    EXPECT_EQ(first->Seek(back, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
    // The call is expected to fail, so the stream pointer is merely lent as an output here and is
    // not used as a storage.
    EXPECT_EQ(root->OpenStorage(u"s", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                reinterpret_cast<IStorage**>(&second)),
              STG_E_FILENOTFOUND)
        << "a stream is not a storage";
    clone->Release();
    first->Release();
    // Works now that both the clone and the stream it came from are released.
    ASSERT_EQ(root->OpenStream(u"s", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &second), S_OK);
    second->Release();
    root->Release();
}

TEST_F(Storage, EditorStoragesAreHandedOutAndRemoved)
{
    // The editor's embedded-object storage: one temporary root, a sub-storage per object,
    // every sub-storage destroyed before the commit and the final release.
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, 0x11012, 0, &root), S_OK);
    std::vector<IStorage*> handedOut;
    for (int n = 1; n <= 3; ++n)
    {
        // Adding n to the character 0 gives a single digit, so this way of building names holds
        // for 1 to 9.
        std::u16string name = u"REOLEStorage" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        IStorage* sub = nullptr;
        ASSERT_EQ(root->CreateStorage(name.c_str(), 0x11012, 0, 0, &sub), S_OK);
        // The name starts with the control character 1, which the storage accepts in an element
        // name. The hex escape ends before the O, since that is not a hex digit.
        WriteText(sub, u"\x01Ole", "object");
        handedOut.push_back(sub);
    }
    handedOut[0]->Release(); // the rich edit still holds the others
    // Destroys one closed element and two that are still open; each call must succeed.
    for (int n = 1; n <= 3; ++n)
    {
        std::u16string name = u"REOLEStorage" + std::u16string(1, static_cast<char16_t>(u'0' + n));
        EXPECT_EQ(root->DestroyElement(name.c_str()), S_OK);
    }
    EXPECT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    EXPECT_EQ(root->Release(), 0u);
    EXPECT_TRUE(TempFiles().empty());
    // Starts at 1 because the first sub-storage was released above. The other two outlive the
    // root, and their last release must still return 0.
    for (size_t i = 1; i < handedOut.size(); ++i)
        EXPECT_EQ(handedOut[i]->Release(), 0u);
}

TEST_F(Storage, CopyToAndMoveElementTo)
{
    IStorage* source = nullptr;
    IStorage* dest = nullptr;
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &source), S_OK);
    ASSERT_EQ(StgCreateDocfile(nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &dest), S_OK);
    IStorage* sub = nullptr;
    ASSERT_EQ(source->CreateStorage(u"Sub", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &sub),
              S_OK);
    WriteText(sub, u"inner", "deep");
    sub->Release();
    WriteText(source, u"top", "level");
    // An arbitrary class id with distinct parts, so a field that was lost or swapped in copying
    // would show.
    const CLSID cls = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    ASSERT_EQ(WriteClassStg(source, cls), S_OK);

    // Excludes nothing, so the copy takes in the class id, the streams and the sub-storage with
    // its contents. The source is left as it was, which the move below relies on.
    ASSERT_EQ(source->CopyTo(0, nullptr, nullptr, dest), S_OK);
    CLSID read{};
    ASSERT_EQ(ReadClassStg(dest, &read), S_OK);
    EXPECT_EQ(read, cls);
    EXPECT_EQ(ReadText(dest, u"top"), "level");
    ASSERT_EQ(
        dest->OpenStorage(u"Sub", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &sub),
        S_OK);
    EXPECT_EQ(ReadText(sub, u"inner"), "deep");
    sub->Release();

    // Moves under a new name: the data appears in the destination as "moved", next to the copied
    // "top", and the source keeps just "Sub".
    ASSERT_EQ(source->MoveElementTo(u"top", dest, u"moved", STGMOVE_MOVE), S_OK);
    EXPECT_EQ(ReadText(dest, u"moved"), "level");
    EXPECT_EQ(Names(source), (std::vector<std::u16string>{u"Sub"}));
    source->Release();
    dest->Release();
}

TEST_F(Storage, FilesThatAreNotCompoundFiles)
{
    std::string plain = platform::MapPath("C:\\plain.txt");
    std::string damaged = platform::MapPath("C:\\damaged.stg");
    // An ofstream does not create folders, so the mapped drive folder has to exist first.
    fs::create_directories(fs::path(plain).parent_path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is examined.
    std::ofstream(plain) << "just text";
    IStorage* root = nullptr;
    // S_FALSE counts as success for SUCCEEDED and FAILED, so the answer "not a storage" has to be
    // compared by value.
    EXPECT_EQ(StgIsStorageFile(u"C:\\plain.txt"), S_FALSE);
    EXPECT_EQ(StgOpenStorage(u"C:\\plain.txt", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr,
                             0, &root),
              STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgOpenStorage(u"C:\\missing.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr,
                             0, &root),
              STG_E_FILENOTFOUND);

    ASSERT_EQ(StgCreateDocfile(u"C:\\damaged.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
              S_OK);
    WriteText(root, u"s", "some bytes");
    root->Release();
    // The mode has no STGM_CREATE, so an existing file is refused and not overwritten; the
    // truncation below needs its contents intact.
    EXPECT_EQ(StgCreateDocfile(u"C:\\damaged.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
              STG_E_FILEALREADYEXISTS);
    // Cuts three bytes off the end. The signature at the start survives, so the file is reported
    // as damaged, not as a foreign file.
    fs::resize_file(damaged, fs::file_size(damaged) - 3);
    EXPECT_EQ(StgOpenStorage(u"C:\\damaged.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr,
                             0, &root),
              STG_E_DOCFILECORRUPT);
    // The variable still held the released pointer from above, so null shows that a failing call
    // clears the output.
    EXPECT_EQ(root, nullptr);
}

TEST_F(Storage, SameFileCannotBeOpenedTwiceForWriting)
{
    IStorage* first = nullptr;
    ASSERT_EQ(StgCreateDocfile(u"C:\\shared.stg", STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &first),
              S_OK);
    IStorage* second = nullptr;
    // Asking for little does not help: the first opener's exclusive mode shuts out even a reader
    // that denies nothing. The same call succeeds after the release.
    EXPECT_EQ(StgOpenStorage(u"C:\\shared.stg", nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr,
                             0, &second),
              STG_E_SHAREVIOLATION);
    first->Release();
    ASSERT_EQ(StgOpenStorage(u"C:\\shared.stg", nullptr, STGM_READ | STGM_SHARE_DENY_NONE, nullptr,
                             0, &second),
              S_OK);
    second->Release();
}
// Works on nodes and bytes in memory, so it is a plain TEST without the fixture and its root
// folder.
TEST(DocfileFormat, RoundTripsAndRefusesEveryTruncation)
{
    platform::StorageNode root;
    auto sub = std::make_shared<platform::StorageNode>();
    sub->name = u"Sub";
    auto stream = std::make_shared<platform::StorageNode>();
    stream->isStorage = false;
    stream->name = u"\x01Ole";
    // Holds a zero byte and 255, so the data must be carried by length and unchanged, not as text.
    stream->data = {1, 2, 3, 0, 255};
    // Children are keyed by the folded name while the node keeps its own spelling, which is why
    // the lookups below succeed in another case.
    sub->children.emplace(platform::FoldElementName(stream->name), stream);
    root.children.emplace(platform::FoldElementName(sub->name), sub);
    const std::string bytes = platform::SerializeDocfile(root);

    platform::StorageNode back;
    ASSERT_EQ(platform::ParseDocfile(bytes, back), S_OK);
    // Comparing the bytes written from the parsed tree checks the whole tree at once, names and
    // data included.
    EXPECT_EQ(platform::SerializeDocfile(back), bytes);
    ASSERT_NE(back.Child(u"SUB"), nullptr);
    ASSERT_NE(back.Child(u"sub")->Child(u"\x01ole"), nullptr);
    EXPECT_EQ(back.Child(u"sub")->Child(u"\x01ole")->data, stream->data);

    // Cut inside the signature it is not a storage file at all; cut after it, a damaged one.
    // Either way the node given to fill keeps what it held.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        const std::string_view cut = std::string_view(bytes).substr(0, length);
        // A new node for each length, so a change made by one failed parse cannot hide in the
        // next.
        platform::StorageNode partial;
        partial.name = u"untouched";
        HRESULT hr = platform::ParseDocfile(cut, partial);
        EXPECT_EQ(hr,
                  platform::HasDocfileMagic(cut) ? STG_E_DOCFILECORRUPT : STG_E_FILEALREADYEXISTS)
            << length;
        EXPECT_EQ(partial.name, u"untouched") << length;
        EXPECT_TRUE(partial.children.empty()) << length;
    }
    EXPECT_FALSE(platform::HasDocfileMagic(std::string_view(bytes).substr(0, 1)));
    EXPECT_TRUE(platform::HasDocfileMagic(bytes));
    // The data has to end exactly where the format does, so even one extra byte is refused.
    EXPECT_EQ(platform::ParseDocfile(bytes + "x", back), STG_E_DOCFILECORRUPT);
}
} // namespace

// A compound file is written through a temporary file made new beside it: a link planted at
// the name a writer might pick (the process id, the ".partial" names) leads nowhere.
TEST_F(Storage, CommitWritesNothingThroughAPlantedLink)
{
    std::string target = platform::MapPath("C:\\planted.stg");
    std::string victim = platform::MapPath("C:\\victim.txt");
    {
        std::ofstream(victim) << "untouched";
    }
    // The names have to match those a writer might choose in this very process, hence the real
    // process id.
    const std::vector<std::string> planted = {target + ".tmp." + std::to_string(::getpid()),
                                              target + ".partial", target + ".partial-1"};
    for (const std::string& link : planted)
        ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0) << link;

    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfile(u"C:\\planted.stg", kEditorMode, 0, &root), S_OK);
    WriteText(root, u"data", "committed");
    // The write under test: all three links are in place while the file is saved.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();

    std::ifstream in(victim);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "untouched");
    // is_symlink looks at the link itself and does not follow it, so it also notices a link that
    // was deleted or replaced by a regular file.
    for (const std::string& link : planted)
        EXPECT_TRUE(fs::is_symlink(link)) << link << " left as it was";
    ASSERT_EQ(StgOpenStorage(u"C:\\planted.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr,
                             0, &root),
              S_OK);
    EXPECT_EQ(ReadText(root, u"data"), "committed");
    root->Release();
}

// A name whose symbolic link leads out of the root is refused, and nothing is made outside.
TEST_F(Storage, NamesThroughALinkOutOfTheRootAreRefused)
{
    platform::ScopedOutsideFolder outside;
    {
        std::ofstream(outside.Path() + "/old.stg") << "QUILLARET-DOCFILE";
    }
    // The link lies inside the root under the name "out", so the path looks like an ordinary one
    // on drive C until it is resolved.
    ASSERT_EQ(::symlink(outside.Path().c_str(), platform::MapPath("C:\\out").c_str()), 0);

    IStorage* root = nullptr;
    EXPECT_EQ(StgCreateDocfile(u"C:\\out\\new.stg", kEditorMode, 0, &root), STG_E_ACCESSDENIED);
    EXPECT_EQ(root, nullptr);
    // Looks in the outside folder by its host path, not through the link, so a file made there
    // despite the error would be seen.
    EXPECT_FALSE(fs::exists(outside.Path() + "/new.stg"));
    EXPECT_EQ(StgOpenStorage(u"C:\\out\\old.stg", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE,
                             nullptr, 0, &root),
              STG_E_ACCESSDENIED);
    // An error and not S_FALSE: the name is refused before the question of its contents gets an
    // answer.
    EXPECT_EQ(StgIsStorageFile(u"C:\\out\\old.stg"), STG_E_ACCESSDENIED);
}
