// The running-object table: strong and weak registrations, the first of several objects of a
// class, revoking, and the answer when nothing runs.
#include "ComTestObjects.h"
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// The two ids differ, so a lookup that ignored the class would be caught when both are registered.
const CLSID kWord = {0x000209FF, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const CLSID kOther = {0x12345678, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};

// Runs each test with COM initialised. m_root is a member, so it is built before SetUp and
// destroyed after TearDown, and CoUninitialize still runs with the test root in place.
class RunningObjects : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override { CoUninitialize(); }
    platform::ScopedTestRoot m_root;
};

TEST_F(RunningObjects, StrongRegistrationHoldsAReferenceUntilRevoked)
{
    CountingObject word;
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&word, kWord, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    EXPECT_NE(cookie, 0u);
    // One reference belongs to the test and one to the table, 1 + 1 = 2; a lookup adds a third,
    // which its caller must release.
    EXPECT_EQ(word.refs, 2u);

    IUnknown* found = nullptr;
    ASSERT_EQ(GetActiveObject(kWord, nullptr, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(&word));
    EXPECT_EQ(word.refs, 3u) << "the caller owns a reference";
    found->Release();

    ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    EXPECT_EQ(word.refs, 1u);
    EXPECT_EQ(RevokeActiveObject(cookie, nullptr), E_INVALIDARG);
    // found still holds the pointer from the earlier lookup, so the null check below proves that a
    // failed lookup clears it.
    EXPECT_EQ(GetActiveObject(kWord, nullptr, &found), MK_E_UNAVAILABLE);
    EXPECT_EQ(found, nullptr);
}

TEST_F(RunningObjects, WeakRegistrationTakesNoReference)
{
    CountingObject word;
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&word, kWord, ACTIVEOBJECT_WEAK, &cookie), S_OK);
    EXPECT_EQ(word.refs, 1u);
    ASSERT_EQ(RevokeActiveObject(cookie, nullptr), S_OK);
    EXPECT_EQ(word.refs, 1u);
}

TEST_F(RunningObjects, FirstRegistrationOfAClassIsFound)
{
    CountingObject first, second, other;
    DWORD a = 0, b = 0, c = 0;
    // Registered first, under another class, so that order alone can't explain finding the right
    // object.
    ASSERT_EQ(RegisterActiveObject(&other, kOther, ACTIVEOBJECT_STRONG, &c), S_OK);
    ASSERT_EQ(RegisterActiveObject(&first, kWord, ACTIVEOBJECT_STRONG, &a), S_OK);
    ASSERT_EQ(RegisterActiveObject(&second, kWord, ACTIVEOBJECT_STRONG, &b), S_OK);
    EXPECT_NE(a, b);
    IUnknown* found = nullptr;
    ASSERT_EQ(GetActiveObject(kWord, nullptr, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(&first));
    found->Release();
    ASSERT_EQ(RevokeActiveObject(a, nullptr), S_OK);
    ASSERT_EQ(GetActiveObject(kWord, nullptr, &found), S_OK);
    EXPECT_EQ(found, static_cast<IUnknown*>(&second));
    found->Release();
    RevokeActiveObject(b, nullptr);
    RevokeActiveObject(c, nullptr);
    // With every registration revoked, each object is back to its own single reference: 1 + 1 + 1
    // = 3.
    EXPECT_EQ(first.refs + second.refs + other.refs, 3u);
}

TEST_F(RunningObjects, ANewTestRootEmptiesTheTable)
{
    CountingObject word;
    DWORD cookie = 0;
    ASSERT_EQ(RegisterActiveObject(&word, kWord, ACTIVEOBJECT_STRONG, &cookie), S_OK);
    platform::test::ResetPlatformState();
    // The reset drops the table's strong reference, 2 back to 1, yet COM stays initialised: the
    // lookup below reports nothing running, not CO_E_NOTINITIALIZED.
    EXPECT_EQ(word.refs, 1u);
    IUnknown* found = nullptr;
    EXPECT_EQ(GetActiveObject(kWord, nullptr, &found), MK_E_UNAVAILABLE);
}

TEST(RunningObjectsWithoutCom, NeedInitialisation)
{
    CountingObject word;
    // Starts at 1 so that the zero expected below must have been written by the refused call.
    DWORD cookie = 1;
    EXPECT_EQ(RegisterActiveObject(&word, kWord, ACTIVEOBJECT_STRONG, &cookie),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(cookie, 0u);
    IUnknown* found = nullptr;
    EXPECT_EQ(GetActiveObject(kWord, nullptr, &found), CO_E_NOTINITIALIZED);
}
} // namespace
