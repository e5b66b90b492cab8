// Self-registration of the real module as a host's installer sees it: the registry entries of
// the type library and both classes, removal in order, a failing type-library step, writing the
// registry once and only when something changes, an unwritable registry, the class objects and
// the unload answer.
#include "tests/scenario/QuillaretHost.h"

#include "platform/com/RegistryHive.h"
#include "platform/com/TypeLibrary.h"
#include "platform/win/message.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

namespace
{
// Adds nothing to the fixture. The tests start from a module that is already registered: the first
// one reads the entries without calling registerServer, and the removal tests unregister straight
// away.
class RegistrationTest : public QuillaretHost
{
};

TEST_F(RegistrationTest, WritesTheControlPageAndTypeLibraryEntries)
{
    const std::string control = ClsidKey(CLSID_Quillaret);
    const std::string page = ClsidKey(CLSID_QuillaretPropPage);
    const std::string lib = GuidText(LIBID_QUILLARETLib);

    struct Entry
    {
        // The key is an owned string because most rows are built by concatenation. A null name
        // stands for the key's default value.
        std::string key;
        const char* name;
        std::string value;
    } entries[] = {
        {"QUILLARET.QuillaretCtrl.1", nullptr, "Quillaret Control"},
        {"QUILLARET.QuillaretCtrl.1\\CLSID", nullptr, GuidText(CLSID_Quillaret)},
        {control, nullptr, "Quillaret Control"},
        {control + "\\InprocServer32", nullptr, QUILLARET_MODULE_PATH},
        {control + "\\InprocServer32", "ThreadingModel", "Apartment"},
        {control + "\\ProgID", nullptr, "QUILLARET.QuillaretCtrl.1"},
        {control + "\\MiscStatus\\1", nullptr, "131473"}, // 0x20191
        {control + "\\TypeLib", nullptr, lib},
        {control + "\\Version", nullptr, "1.0"},
        {control + "\\ToolboxBitmap32", nullptr, std::string(QUILLARET_MODULE_PATH) + ", 1"},
        {page, nullptr, "Quillaret Property Page"},
        {page + "\\InprocServer32", nullptr, QUILLARET_MODULE_PATH},
        {"TypeLib\\" + lib + "\\1.0", nullptr, "Quillaret ActiveX Control module"},
        {"TypeLib\\" + lib + "\\1.0\\409\\win32", nullptr, QUILLARET_MODULE_PATH},
        {"Interface\\" + GuidText(IID__DQuillaret), nullptr, "_DQuillaret"},
        {"Interface\\" + GuidText(IID__DQuillaretEvents), nullptr, "_DQuillaretEvents"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports each
    // wrong entry. A default value's null name is printed as empty text.
    for (const Entry& e : entries)
        EXPECT_EQ(RegValue(e.key, e.name), e.value) << e.key << " " << (e.name ? e.name : "");
    EXPECT_FALSE(RegKeyExists("TypeLib\\" + lib + "\\1.0\\0")) << "the library's locale is 0x409";
    EXPECT_TRUE(RegKeyExists(control + "\\Control"));
    EXPECT_FALSE(RegKeyExists(control + "\\Insertable"));
    EXPECT_FALSE(RegKeyExists("QUILLARET.QuillaretPropPage.1")) << "the page has no ProgID entry";

    // The lookup by ProgID tests the entries in use: the name has to lead back to the control's
    // class id.
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid), S_OK);
    EXPECT_TRUE(IsEqualGUID(clsid, CLSID_Quillaret));
}

TEST_F(RegistrationTest, UnregisteringRemovesEverythingAndCanBeRepeatedAfterRegistering)
{
    ASSERT_EQ(unregisterServer(), S_OK);
    // Checking the top key of each tree is enough, since a key that is gone cannot have subkeys
    // left under it.
    EXPECT_FALSE(RegKeyExists(ClsidKey(CLSID_Quillaret)));
    EXPECT_FALSE(RegKeyExists(ClsidKey(CLSID_QuillaretPropPage)));
    EXPECT_FALSE(RegKeyExists("QUILLARET.QuillaretCtrl.1"));
    EXPECT_FALSE(RegKeyExists("TypeLib\\" + GuidText(LIBID_QUILLARETLib)));
    EXPECT_FALSE(RegKeyExists("Interface\\" + GuidText(IID__DQuillaret)));
    CLSID clsid{};
    EXPECT_NE(CLSIDFromProgID(u"QUILLARET.QuillaretCtrl.1", &clsid), S_OK);
    // Starts as success, so the FAILED check below passes only if CreateControl itself stored an
    // error.
    HRESULT hr = S_OK;
    EXPECT_EQ(host->CreateControl(u"QUILLARET.QuillaretCtrl.1", kRect, &hr), nullptr);
    EXPECT_TRUE(FAILED(hr));

    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_TRUE(RegKeyExists(ClsidKey(CLSID_Quillaret)));
}

TEST_F(RegistrationTest, TheTypeLibraryIsRemovedBeforeTheClasses)
{
    // With the library's entries already gone its removal fails first, and the classes stay.
    ASSERT_EQ(
        RegDeleteTreeA(HKEY_CLASSES_ROOT, ("TypeLib\\" + GuidText(LIBID_QUILLARETLib)).c_str()),
        ERROR_SUCCESS);
    EXPECT_EQ(unregisterServer(), SELFREG_E_TYPELIB);
    // These keys prove the order. Had the classes been removed first, they would already be gone
    // when the library step failed.
    EXPECT_TRUE(RegKeyExists(ClsidKey(CLSID_Quillaret)));
    EXPECT_TRUE(RegKeyExists(ClsidKey(CLSID_QuillaretPropPage)));
    EXPECT_TRUE(RegKeyExists("QUILLARET.QuillaretCtrl.1"));
}

TEST_F(RegistrationTest, AFailingTypeLibraryRegistrationRegistersNoClass)
{
    // The fixture's own entries have to go first, or the absence checks at the end would find keys
    // that this registration never wrote.
    ASSERT_EQ(unregisterServer(), S_OK);
    platform::test::FailTypeLibRegistration(true);
    // EXPECT, not ASSERT: an early return here would skip the next line and leave the forced
    // failure switched on for whatever runs later in the process.
    EXPECT_EQ(registerServer(), SELFREG_E_TYPELIB);
    platform::test::FailTypeLibRegistration(false);
    EXPECT_FALSE(RegKeyExists(ClsidKey(CLSID_Quillaret)));
    EXPECT_FALSE(RegKeyExists(ClsidKey(CLSID_QuillaretPropPage)));
    EXPECT_FALSE(RegKeyExists("QUILLARET.QuillaretCtrl.1"));
    EXPECT_FALSE(RegKeyExists("TypeLib\\" + GuidText(LIBID_QUILLARETLib)));
}

TEST_F(RegistrationTest, ARegistrationWritesTheRegistryOnceAndAgainNotAtAll)
{
    // The counter is compared by difference, because registering in the fixture or in earlier
    // tests may already have raised it.
    size_t before = platform::test::RegistryFileWrites();
    ASSERT_EQ(unregisterServer(), S_OK);
    // One write for the whole removal, although several key trees go. The registration below is
    // held to the same count.
    EXPECT_EQ(platform::test::RegistryFileWrites() - before, 1u);
    before = platform::test::RegistryFileWrites();
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(platform::test::RegistryFileWrites() - before, 1u);
    const std::string file = root.Path() + "/registry/HKCR.reg";
    // The file's time is a second witness beside the counter: the repeated registration must leave
    // the file on disk untouched as well.
    auto written = std::filesystem::last_write_time(file);
    before = platform::test::RegistryFileWrites();
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(platform::test::RegistryFileWrites(), before) << "nothing changed";
    EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

TEST_F(RegistrationTest, AnUnwritableRegistryFailsWithThePathAndTheReason)
{
    // The registry folder becomes a file: nothing the registration writes can be kept.
    std::filesystem::remove_all(root.Path() + "/registry");
    {
        // The temporary stream is destroyed at the end of the statement, so the file is closed and
        // on disk before the registration tries to use the path as a folder.
        std::ofstream(root.Path() + "/registry") << "not a folder";
    }
    // Capturing starts just before the call and ends right after it, so the exact comparison below
    // sees only what the registration printed.
    testing::internal::CaptureStderr();
    HRESULT hr = registerServer();
    std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(said, "registry: cannot write the registry file " + root.Path() +
                        "/registry/HKCR.reg: Not a directory\n");
    char text[256] = {};
    // FormatMessageA returns the number of characters written, and 0 on failure. IGNORE_INSERTS is
    // needed because no arguments are passed for placeholders in the text.
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             static_cast<DWORD>(hr), 0, text, sizeof text, nullptr),
              0u)
        << "the failure has a system text";
}

TEST_F(RegistrationTest, ALibraryRegisteredUnderTheNeutralLocaleIsStillFound)
{
    // The entry registrations before 0x409 wrote, as users' registries hold it.
    const std::string version = "TypeLib\\" + GuidText(LIBID_QUILLARETLib) + "\\1.0";
    // With the 409 branch gone and a 0 branch written in its place, the neutral entry is the only
    // one a lookup can find.
    ASSERT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, (version + "\\409").c_str()), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueA(HKEY_CLASSES_ROOT, (version + "\\0\\win32").c_str(), REG_SZ,
                           QUILLARET_MODULE_PATH, 0),
              ERROR_SUCCESS);
    // The library's own language, a different one and the neutral locale must each end up at the 0
    // entry.
    for (LCID lcid : {0x409u, 0x412u, 0u})
    {
        ITypeLib* lib = nullptr;
        EXPECT_EQ(LoadRegTypeLib(LIBID_QUILLARETLib, 1, 0, lcid, &lib), S_OK) << lcid;
        if (lib)
            lib->Release();
    }
    // Registering over the older entry has to add the 409 branch even though the library can
    // already be found.
    ASSERT_EQ(registerServer(), S_OK);
    EXPECT_EQ(RegValue(version + "\\409\\win32"), QUILLARET_MODULE_PATH);
    ASSERT_EQ(unregisterServer(), S_OK);
    // The library's top key disappears only if the hand-written 0 branch is removed along with
    // 409.
    EXPECT_FALSE(RegKeyExists("TypeLib\\" + GuidText(LIBID_QUILLARETLib)));
    EXPECT_FALSE(RegKeyExists("Interface\\" + GuidText(IID__DQuillaret)));
}

TEST_F(RegistrationTest, HandsOutBothFactoriesAndAnswersUnloading)
{
    const CLSID* classes[] = {&CLSID_Quillaret, &CLSID_QuillaretPropPage};
    for (const CLSID* clsid : classes)
    {
        IClassFactory* factory = nullptr;
        ASSERT_EQ(getClassObject(*clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
                  S_OK);
        IUnknown* object = nullptr;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object)),
                  S_OK);
        // Both the object and its factory are still held here. S_FALSE tells the host to keep the
        // module loaded, since unloading would take away the code behind those pointers.
        EXPECT_EQ(canUnload(), S_FALSE) << "an object of the module lives";
        object->Release();
        factory->Release();
    }
    // Asked only after both rounds have released their pointers, so a reference leaked by either
    // class would show here.
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* none = reinterpret_cast<IClassFactory*>(0x1);
    // An interface id is passed where a class id belongs, which gives a valid GUID that names no
    // class of the module.
    EXPECT_EQ(getClassObject(IID__DQuillaret, IID_IClassFactory, reinterpret_cast<void**>(&none)),
              CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(RegistrationTest, TheRegisteredTypeLibraryDescribesTheControl)
{
    ITypeLib* lib = nullptr;
    ASSERT_EQ(LoadRegTypeLib(LIBID_QUILLARETLib, 1, 0, 0x412, &lib), S_OK)
        << "another locale finds the library of one language";
    // Released before the second load, which overwrites the same pointer.
    lib->Release();
    ASSERT_EQ(LoadRegTypeLib(LIBID_QUILLARETLib, 1, 0, 0x409, &lib), S_OK);
    BSTR name = nullptr, doc = nullptr, helpFile = nullptr;
    // Index -1 asks for the library's own documentation instead of that of one of its types. The
    // help context is not wanted, so null is passed for it.
    ASSERT_EQ(lib->GetDocumentation(-1, &name, &doc, nullptr, &helpFile), S_OK);
    // Wrapping the BSTR in a string compares the characters; comparing the bare pointers would
    // compare addresses.
    EXPECT_EQ(std::u16string(name), u"QUILLARETLib");
    EXPECT_EQ(std::u16string(doc), u"Quillaret ActiveX Control module");
    EXPECT_EQ(std::u16string(helpFile), u"Quillaret.hlp");
    // GetDocumentation hands the strings over to the caller, who has to free them.
    SysFreeString(name);
    SysFreeString(doc);
    SysFreeString(helpFile);

    ITypeInfo* coclass = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(CLSID_Quillaret, &coclass), S_OK);
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attr), S_OK);
    EXPECT_EQ(attr->typekind, TKIND_COCLASS);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FCANCREATE);
    // The attributes belong to the type info that returned them, so they go back to it before it
    // is released. The pointer is then free for the dispatch interface below.
    coclass->ReleaseTypeAttr(attr);
    coclass->Release();

    ITypeInfo* dispatch = nullptr;
    ASSERT_EQ(lib->GetTypeInfoOfGuid(IID__DQuillaret, &dispatch), S_OK);
    ASSERT_EQ(dispatch->GetTypeAttr(&attr), S_OK);
    EXPECT_TRUE(attr->wTypeFlags & TYPEFLAG_FHIDDEN);
    // Variables and functions are added together, so the total of 31 holds however the members are
    // divided between the two.
    EXPECT_EQ(attr->cVars + attr->cFuncs, 31) << "8 properties, 20 methods, 3 stock members";
    dispatch->ReleaseTypeAttr(attr);
    dispatch->Release();
    lib->Release();
}
} // namespace
