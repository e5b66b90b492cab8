// The editor's OLE callback: sub-storage names and modes, their removal, its interfaces, and the
// OLE exceptions on storage failures.
#include "editor/DocEditOleCallback.h"
#include "tests/editor/RecordingStorage.h"
#include "platform/mfc/COleException.h"
#include "platform/win/TestSupport.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
using editortest::ProbeSubStorage;
using editortest::RecordingStorage;

// A callback whose real root storage is swapped for a recording one.
CDocEditOleCallback* CallbackOn(RecordingStorage& storage)
{
    // The constructor makes a real root storage, so a test root must exist before this is called.
    // The recording storage is put in without an AddRef, and the callback's destructor calls
    // Release on it, so it has to outlive the callback.
    auto* callback = new CDocEditOleCallback;
    // A new callback starts with no references; this one belongs to the test, and the matching
    // Release destroys the object.
    callback->AddRef();
    callback->m_pRootStorage->Release();
    callback->m_pRootStorage = &storage;
    return callback;
}

TEST(DocEditOleCallback, NumbersSubStoragesAndRemovesThemInOrderWhenDestroyed)
{
    platform::ScopedTestRoot root;
    RecordingStorage storage;
    CDocEditOleCallback* callback = CallbackOn(storage);
    IStorage* sub = nullptr;
    EXPECT_EQ(callback->GetNewStorage(&sub), S_OK);
    EXPECT_EQ(callback->GetNewStorage(&sub), S_OK);
    EXPECT_EQ(callback->m_nStorages, 2);
    // The last reference goes here, so the destructor runs now and its calls on the storage are
    // complete before the list is compared.
    EXPECT_EQ(callback->Release(), 0u);
    // The two creations take the numbers 1 and 2. The destructor then removes the elements in the
    // same order, commits, and lets go of the root last.
    const std::vector<std::string> expected = {
        "CreateStorage REOLEStorage1 69650 0 0", // 0x11012
        "CreateStorage REOLEStorage2 69650 0 0",
        "DestroyElement REOLEStorage1",
        "DestroyElement REOLEStorage2",
        "Commit 0",
        "Release",
    };
    EXPECT_EQ(storage.calls, expected);
}

TEST(DocEditOleCallback, FailedSubStorageThrowsWithItsStatus)
{
    platform::ScopedTestRoot root;
    RecordingStorage storage;
    storage.createResult = STG_E_MEDIUMFULL;
    CDocEditOleCallback* callback = CallbackOn(storage);
    IStorage* sub = nullptr;
    SCODE thrown = S_OK;
    try
    {
        callback->GetNewStorage(&sub);
    }
    catch (COleException* e)
    {
        // The status has to be read first, because Delete frees the exception object.
        thrown = e->m_sc;
        e->Delete();
    }
    // thrown starts as S_OK, so a call that returns without throwing fails here too.
    EXPECT_EQ(thrown, STG_E_MEDIUMFULL);
    callback->Release();
    // The number was used up: the destructor tries to remove it like the others.
    EXPECT_EQ(storage.calls[1], "DestroyElement REOLEStorage1");
}

TEST(DocEditOleCallback, RealSubStoragesLiveInTheTemporaryRootUntilItIsDestroyed)
{
    platform::ScopedTestRoot root;
    auto* callback = new CDocEditOleCallback;
    callback->AddRef();
    IStorage* first = nullptr;
    IStorage* second = nullptr;
    ASSERT_EQ(callback->GetNewStorage(&first), S_OK);
    ASSERT_EQ(callback->GetNewStorage(&second), S_OK);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The test gives up its own references first, so that only the callback and the root decide
    // how long the sub-storages stay.
    first->Release();
    second->Release();

    IStorage* rootStorage = callback->m_pRootStorage;
    // An extra reference keeps the root usable after the callback is gone. Without it the second
    // round of probes would use a released object.
    rootStorage->AddRef();
    const char16_t* names[] = {u"REOLEStorage1", u"REOLEStorage2"};
    for (const char16_t* name : names)
    {
        EXPECT_EQ(ProbeSubStorage(rootStorage, name), S_OK);
    }
    callback->Release();
    for (const char16_t* name : names)
    {
        // The same probe that succeeded before now finds nothing, so the callback's destructor
        // removed both elements from the root.
        EXPECT_EQ(ProbeSubStorage(rootStorage, name), STG_E_FILENOTFOUND);
    }
    rootStorage->Release();

    // The temporary compound file is gone with its last reference.
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    std::filesystem::path folder = platform::MapPath(temp);
    // Holds only while nothing else writes to the temp folder of this test's own root.
    EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
}

TEST(DocEditOleCallback, RootStorageFailureThrowsWithItsStatus)
{
    platform::ScopedTestRoot root;
    char temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathA(MAX_PATH, temp), 0u);
    // A plain file where the temp folder should be: no compound file can be made there.
    std::string folder = platform::MapPath(temp);
    // Cuts trailing slashes, for example "/r/temp/" to "/r/temp". With the slash the path would
    // name a directory and fopen could not create a file there.
    while (!folder.empty() && folder.back() == '/')
    {
        folder.pop_back();
    }
    std::filesystem::remove_all(folder);
    std::FILE* blocker = std::fopen(folder.c_str(), "w");
    ASSERT_NE(blocker, nullptr);
    std::fclose(blocker);
    SCODE thrown = S_OK;
    try
    {
        // The constructor is expected to throw, which skips the next line. As no object comes into
        // being, its destructor does not run either.
        CDocEditOleCallback callback;
        ADD_FAILURE() << "the callback was made without a root storage";
    }
    catch (COleException* e)
    {
        thrown = e->m_sc;
        e->Delete();
    }
    // Accepts any failure code, since the exact one depends on how the file system refuses. The
    // initial S_OK fails the check when nothing was thrown.
    EXPECT_TRUE(FAILED(thrown));
}

TEST(DocEditOleCallback, AnswersForItsTwoInterfacesOnly)
{
    platform::ScopedTestRoot root;
    auto* callback = new CDocEditOleCallback;
    callback->AddRef();
    struct Case
    {
        const IID* iid;
        HRESULT result;
    };
    for (const Case& c : {Case{&IID_IUnknown, S_OK}, Case{&IID_IRichEditOleCallback, S_OK},
                          Case{&IID_IDispatch, E_NOINTERFACE}, Case{&IID_IStorage, E_NOINTERFACE}})
    {
        // Starts as a non-null value, so the test can tell that a refused request really sets the
        // pointer to null.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(callback->QueryInterface(*c.iid, &out), c.result);
        if (c.result == S_OK)
        {
            EXPECT_EQ(out, static_cast<IRichEditOleCallback*>(callback));
            EXPECT_EQ(callback->Release(), 1u); // the reference QueryInterface added
        }
        else
        {
            EXPECT_EQ(out, nullptr);
        }
    }
    // The rich edit builds clipboard data itself.
    EXPECT_EQ(callback->GetClipboardData(nullptr, 0, nullptr), E_NOTIMPL);
    // Reaching 0 shows that the refused requests added no reference.
    EXPECT_EQ(callback->Release(), 0u);
}
} // namespace
