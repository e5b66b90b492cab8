// Class objects: ProgID look-ups, CoCreateInstance through a real shared object and through a
// built-in server, classes registered at run time, unloading, COM initialisation and the
// thread's error information.
#include "ComTestObjects.h"
#include "platform/com/ole2.h"
#include "platform/win/TestSupport.h"
#include "platform/win/libloader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The class of tests/platform/com/test_server_library.cpp.
const CLSID kServerClass = {
    0x6B1E2C40, 0x1D9A, 0x4C55, {0x9E, 0x0B, 0x3F, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}};
// The first two bytes of Data4 form the fourth group of the text and the other six the last one,
// so this value reads 4444-555555555555 at its end.
const CLSID kBuiltinClass = {
    0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
// The tests build registry paths from these texts and call COM with the binary values above, so
// each text must stay equal to its CLSID. If one drifts, look-ups fail as class not registered.
const char kServerClassText[] = "{6B1E2C40-1D9A-4C55-9E0B-3F1A2B3C4D5E}";
const char kBuiltinClassText[] = "{11111111-2222-3333-4444-555555555555}";

// Writes the default value of a key under HKCR, creating missing keys on the path. The length
// argument is 0 because the call measures a REG_SZ string itself. ASSERT_EQ leaves only this
// helper on failure; the calling test carries on.
void SetDefault(const std::string& path, const std::string& value)
{
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, path.c_str(), REG_SZ, value.c_str(), 0),
              ERROR_SUCCESS);
}

// m_root is constructed before SetUp and destroyed after TearDown, so the registry entries a test
// writes stay within its own root, and COM is closed down while that root still exists.
class ClassObjects : public ::testing::Test
{
protected:
    // S_OK, rather than S_FALSE, also shows that no earlier test left this thread initialised.
    void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
    void TearDown() override
    {
        // The handler from CreatesThroughABuiltinServer holds a reference to a factory on that
        // test's stack. The factory is gone by now, so the entry is replaced with null before
        // another test can reach it.
        platform::RegisterBuiltinServer(kBuiltinClass, nullptr);
        CoUninitialize();
    }
    platform::ScopedTestRoot m_root;
};

// A factory of CountingObject-like objects that records the calls it gets.
class BuiltinFactory : public IClassFactory
{
public:
    // Follows the COM rule for out pointers: a successful call hands over a counted reference, a
    // refused one stores null.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory)
        {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // The count is only recorded and nothing is deleted at zero, so a test can keep the factory on
    // its stack and compare refs with the number of references it expects.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    // Counts the call before looking at outer, so created includes refused aggregation. Successful
    // calls hand out the same embedded product, with the reference that its QueryInterface takes.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        ++created;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return product.QueryInterface(riid, ppv);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // Starts at 1 for the test that owns the factory; anything above that is a reference held by
    // COM or by a caller.
    std::atomic<ULONG> refs{1};
    int created = 0;
    // A member rather than a new object, so a test can compare the pointer it receives with this
    // address.
    CountingObject product;
};

TEST_F(ClassObjects, ProgIdsResolveThroughTheRegistry)
{
    // Three links are set up: the versioned ProgID names the CLSID, the version-independent one
    // names the versioned one through CurVer, and the CLSID key leads back to the ProgID.
    SetDefault("Quillaret.Test.1\\CLSID", kServerClassText);
    SetDefault("Quillaret.Test\\CurVer", "Quillaret.Test.1");
    SetDefault(std::string("CLSID\\") + kServerClassText + "\\ProgID", "Quillaret.Test.1");

    CLSID clsid{};
    // The lower-case spelling must find the key written in mixed case, because registry names
    // ignore case.
    ASSERT_EQ(CLSIDFromProgID(u"quillaret.test.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kServerClass);
    // Cleared because the next look-up expects the same CLSID; a call that returned S_OK without
    // storing a result would otherwise pass.
    clsid = GUID_NULL;
    ASSERT_EQ(CLSIDFromProgID(u"Quillaret.Test", &clsid), S_OK) << "through CurVer";
    EXPECT_EQ(clsid, kServerClass);
    // A GUID in braces is parsed directly: kBuiltinClass has no registry entry in this test.
    ASSERT_EQ(CLSIDFromProgID(u"{11111111-2222-3333-4444-555555555555}", &clsid), S_OK);
    EXPECT_EQ(clsid, kBuiltinClass);
    // The reverse also holds: CLSIDFromString falls back to a ProgID look-up when the text is not
    // a GUID.
    ASSERT_EQ(CLSIDFromString(u"Quillaret.Test.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kServerClass);

    // clsid still holds kServerClass here, so the check after this one proves that a failed
    // look-up overwrites the result with GUID_NULL.
    EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    // Here the ProgID exists but its CLSID text cannot be parsed, which gives the same error as an
    // unknown ProgID.
    SetDefault("Broken.1\\CLSID", "not a guid");
    EXPECT_EQ(CLSIDFromProgID(u"Broken.1", &clsid), CO_E_CLASSSTRING);

    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kServerClass, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Quillaret.Test.1");
    // The string comes from the task allocator and belongs to the caller.
    CoTaskMemFree(progId);
    EXPECT_EQ(ProgIDFromCLSID(kBuiltinClass, &progId), REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjects, CreatesThroughARealSharedObject)
{
    // InprocServer32 holds the path of the library to load, and this single entry is enough to
    // create the class.
    SetDefault(std::string("CLSID\\") + kServerClassText + "\\InprocServer32",
               COM_TEST_SERVER_PATH);
    IUnknown* first = nullptr;
    ASSERT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    ASSERT_NE(first, nullptr);

    // GetModuleHandleA takes no reference on the module, so this check does not itself keep the
    // server loaded and spoil the unloading checks below.
    HMODULE server = GetModuleHandleA(COM_TEST_SERVER_PATH);
    ASSERT_NE(server, nullptr) << "the server stays loaded";
    auto count = reinterpret_cast<long (*)()>(
        reinterpret_cast<void (*)()>(GetProcAddress(server, "TestServerObjectCount")));
    ASSERT_NE(count, nullptr);
    // One object after one creation: a class factory used on the way is not left behind in the
    // count.
    EXPECT_EQ(count(), 1);

    IUnknown* second = nullptr;
    ASSERT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&second)),
              S_OK);
    EXPECT_EQ(count(), 2);
    // The object does not offer IClassFactory, so creation fails after the server was reached. The
    // count must not keep a leftover from this attempt, which the check for 0 further down would
    // reveal.
    IClassFactory* notAnInterface = nullptr;
    EXPECT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_ALL, IID_IClassFactory,
                               reinterpret_cast<void**>(&notAnInterface)),
              E_NOINTERFACE);
    EXPECT_EQ(notAnInterface, nullptr);
    // Any non-null outer object asks for aggregation, which the server refuses. The pointer starts
    // as 0x1 so that the null check proves the call cleared it.
    CountingObject outer;
    IUnknown* aggregated = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(kServerClass, &outer, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&aggregated)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(aggregated, nullptr);

    // first and second are still held, so the server must refuse to be unloaded. Unloading it now
    // would leave both pointers aimed at unmapped code.
    CoFreeUnusedLibraries();
    EXPECT_NE(GetModuleHandleA(COM_TEST_SERVER_PATH), nullptr) << "objects are still alive";
    first->Release();
    second->Release();
    // count points into the server library, so this last call has to come before the library is
    // freed.
    EXPECT_EQ(count(), 0);
    CoFreeUnusedLibraries();
    EXPECT_EQ(GetModuleHandleA(COM_TEST_SERVER_PATH), nullptr);

    // Loaded again on demand.
    ASSERT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&first)),
              S_OK);
    // Releasing before the clean-up lets the library go again, so the next test does not start
    // with it loaded.
    first->Release();
    CoFreeUnusedLibraries();
}

TEST_F(ClassObjects, MissingOrBrokenServersAreReported)
{
    // The root is fresh and has no entry for the class. The 0x1 start value shows that the failed
    // call writes null.
    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    EXPECT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);

    std::string key = std::string("CLSID\\") + kServerClassText;
    // Now the class is registered but its library cannot be loaded, which is reported differently
    // from a class that is not registered.
    SetDefault(key + "\\InprocServer32", "C:\\nowhere\\missing.dll");
    EXPECT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_DLLNOTFOUND);
    // The same entry does not help a caller that asks only for a local server: the look-up
    // considers just the server kinds named in the context.
    EXPECT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "no local server registered";

    // The builtin: prefix selects a handler registered in the process instead of a file. None
    // exists for this class, so the result is class not registered and not a missing library.
    SetDefault(key + "\\InprocServer32", "builtin:nothing-registered");
    EXPECT_EQ(CoCreateInstance(kServerClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

TEST_F(ClassObjects, CreatesThroughABuiltinServer)
{
    // Declared before the handler that captures it by reference; it must outlive each
    // CoCreateInstance call in this test.
    BuiltinFactory factory;
    platform::RegisterBuiltinServer(kBuiltinClass,
                                    [&](REFCLSID clsid, REFIID riid, void** ppv)
                                    {
                                        // The handler plays the part of DllGetClassObject: it gets
                                        // the class and the interface wanted on the factory, and
                                        // must refuse a class it does not serve.
                                        if (clsid != kBuiltinClass)
                                            return CLASS_E_CLASSNOTAVAILABLE;
                                        return factory.QueryInterface(riid, ppv);
                                    });
    IUnknown* object = nullptr;
    // The handler is in place but the registry has no entry yet, so creation must still fail.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "the registry decides whether the class is installed";

    // Only LocalServer32 is written, so the class can be created with CLSCTX_SERVER but not,
    // further down, with the in-process context alone.
    SetDefault(std::string("CLSID\\") + kBuiltinClassText + "\\LocalServer32", "builtin:test");
    ASSERT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    // The same address proves that the request went through this factory and came back without a
    // wrapper.
    EXPECT_EQ(object, static_cast<IUnknown*>(&factory.product));
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(factory.refs, 1u) << "CoCreateInstance gives the factory back";
    object->Release();
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "registered as a local server only";

    // Removing the registry entries uninstalls the class.
    ASSERT_EQ(
        RegDeleteTreeA(HKEY_CLASSES_ROOT, (std::string("CLSID\\") + kBuiltinClassText).c_str()),
        ERROR_SUCCESS);
    // The handler is still registered at this point; deleting the registry key alone is enough to
    // make the class disappear.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

// No registry entry is written here, so the creation below can succeed only through the table of
// classes registered at run time.
TEST_F(ClassObjects, ClassesRegisteredAtRunTimeComeFirst)
{
    BuiltinFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kBuiltinClass, &factory, CLSCTX_LOCAL_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_NE(cookie, 0u);
    // One reference belongs to the test and one to the class table, which has to keep the factory
    // alive until it is revoked.
    EXPECT_EQ(factory.refs, 2u);
    IUnknown* object = nullptr;
    ASSERT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    object->Release();
    // Revoking gives the table's reference back, so refs drops from 2 to 1. The cookie is then
    // spent and a second revoke is an error.
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.refs, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

// Uses no fixture, because the thread must start out uninitialised.
TEST(ComInitialization, CountsPerThreadAndChecksTheModel)
{
    platform::ScopedTestRoot root;
    IUnknown* object = nullptr;
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated call in the same model returns S_FALSE but still counts, so it needs its own
    // CoUninitialize. The count goes 1, 2 here, stays 2 for the refused multithreaded request, and
    // reaches 3 with OleInitialize.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    CoUninitialize();
    // Two of the three initialisations have been undone. Class not registered, instead of not
    // initialised, shows that the call got past the initialisation check.
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG)
        << "still initialised once";
    CoUninitialize();
    CoUninitialize(); // unmatched: harmless
    EXPECT_EQ(CoCreateInstance(kBuiltinClass, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              CO_E_NOTINITIALIZED);
}

TEST(ComInitialization, TestHookMakesStartFail)
{
    // The setting outlives the call, so it is put back to S_OK below; otherwise later tests could
    // not start COM.
    platform::SetComInitializeFailure(E_OUTOFMEMORY);
    EXPECT_EQ(CoInitialize(nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(OleInitialize(nullptr), E_OUTOFMEMORY);
    platform::SetComInitializeFailure(S_OK);
    // S_OK and not S_FALSE: the two failed attempts above were not counted, so this is the first
    // initialisation.
    EXPECT_EQ(OleInitialize(nullptr), S_OK);
    OleUninitialize();
}

// The object has one reference from creation and a second from QueryInterface. After both are
// released the thread's slot holds the only one, and GetErrorInfo passes that on to got.
TEST(ErrorInfo, IsHandedOverOnceAndReleased)
{
    ICreateErrorInfo* create = nullptr;
    ASSERT_EQ(CreateErrorInfo(&create), S_OK);
    create->SetDescription(const_cast<LPOLESTR>(u"Word is busy"));
    create->SetSource(const_cast<LPOLESTR>(u"Word.Application"));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info)), S_OK);
    create->Release();
    ASSERT_EQ(SetErrorInfo(0, info), S_OK);
    info->Release();

    IErrorInfo* got = nullptr;
    ASSERT_EQ(GetErrorInfo(0, &got), S_OK);
    BSTR description = nullptr;
    ASSERT_EQ(got->GetDescription(&description), S_OK);
    // A BSTR carries its own length, which is compared too, so a wrong length would show even
    // where the text is terminated correctly.
    EXPECT_EQ(std::u16string(description, SysStringLen(description)), u"Word is busy");
    SysFreeString(description);
    got->Release(); // the last reference: LeakSanitizer checks the object went away
    // The first GetErrorInfo emptied the thread's slot, so a second one finds nothing and stores
    // null.
    EXPECT_EQ(GetErrorInfo(0, &got), S_FALSE);
    EXPECT_EQ(got, nullptr);
}
} // namespace
