// The application object and the class library's module services: AfxGetApp, the profile in
// the registry or an INI file, the DLL entry, AfxOleInit, MessageBoxA and AfxMessageBox.
#include "platform/com/combase.h"
#include "platform/com/oleauto.h"
#include "platform/com/winreg.h"
#include "platform/mfc/AfxMessageBox.h"
#include "platform/mfc/AfxOle.h"
#include "platform/mfc/COleControlModule.h"
#include "platform/mfc/CString.h"
#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/win/TestSupport.h"
#include "platform/win/paths.h"
#include "platform/win/winerror.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
// Exercises the application-level services: message boxes, the current application object, profile
// settings, DLL attach and detach, OLE start-up and BSTR conversion. An application object becomes
// the one AfxGetApp returns when it is constructed and stops being so when it is destroyed, so the
// block scopes in the tests are part of what they check. The journal is shared by the whole
// process and is cleared on both sides of each test. The string lookup and the forced COM failure
// are process-wide too, and the tests that set them put them back.
class AfxBaseTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::DefaultScriptedDesktop().ClearJournal(); }
    void TearDown() override { platform::DefaultScriptedDesktop().ClearJournal(); }
    platform::ScopedTestRoot root;
};

// Counts the calls the DLL entry makes.
class CountingApp : public COleControlModule
{
public:
    // The argument is what InitInstance will return, so FALSE plays an application whose start
    // fails.
    explicit CountingApp(BOOL initResult) : COleControlModule(nullptr), m_initResult(initResult)
    {
    }
    BOOL InitInstance() override
    {
        ++inits;
        return m_initResult;
    }
    int ExitInstance() override
    {
        ++exits;
        return COleControlModule::ExitInstance();
    }
    int inits = 0;
    int exits = 0;

private:
    BOOL m_initResult;
};
} // namespace

TEST_F(AfxBaseTest, MessageBoxGoesToTheDesktop)
{
    platform::ScriptedDesktop& desktop = platform::DefaultScriptedDesktop();
    desktop.QueueAnswer(IDNO);
    // An arbitrary value and not a real window; it only has to turn up unchanged in the journal.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(MessageBoxA(owner, "text", "caption", MB_YESNO | MB_ICONQUESTION), IDNO);
    // A null text is recorded as an empty string and a null caption as "Error". With no answer
    // queued, an MB_OK box returns IDOK.
    EXPECT_EQ(MessageBoxA(nullptr, nullptr, nullptr, MB_OK), IDOK);
    ASSERT_EQ(desktop.Journal().size(), 2u);
    EXPECT_EQ(desktop.Journal()[0].kind, "MessageBox");
    EXPECT_EQ(desktop.Journal()[0].text, "text");
    EXPECT_EQ(desktop.Journal()[0].caption, "caption");
    EXPECT_EQ(desktop.Journal()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(desktop.Journal()[0].owner, owner);
    EXPECT_EQ(desktop.Journal()[1].text, "");
    EXPECT_EQ(desktop.Journal()[1].caption, "Error");
}

TEST_F(AfxBaseTest, MessageBoxRefusesAnUnknownButtonGroup)
{
    // Clears any earlier error, so the code read below must come from this call.
    SetLastError(0);
    // The low four bits of the style select the buttons, and 7 is past the last defined group. The
    // call returns 0, which is no button id, and nothing reaches the desktop.
    EXPECT_EQ(MessageBoxA(nullptr, "t", "c", 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
    EXPECT_TRUE(platform::DefaultScriptedDesktop().Journal().empty());
}

TEST_F(AfxBaseTest, StyleValuesAreThoseOfWindows)
{
    // "Could not initialize COM services" is shown with style 48.
    EXPECT_EQ(MB_OK | MB_ICONEXCLAMATION, 48);
    EXPECT_EQ(MB_ICONWARNING, MB_ICONEXCLAMATION);
    EXPECT_EQ(MB_ICONSTOP, 0x10);
    EXPECT_EQ(MB_ICONINFORMATION, 0x40);
    // The modality flags are separate bits, 0x1000 and 0x2000, so they add up to 0x3000.
    EXPECT_EQ(MB_SYSTEMMODAL | MB_TASKMODAL, 0x3000);
    EXPECT_EQ(IDNO, 7);
}

TEST_F(AfxBaseTest, AfxMessageBoxIsCaptionedWithTheAppName)
{
    COleControlModule app("Quillaret");
    EXPECT_EQ(AfxGetApp(), &app);
    // No answer is queued, so the box is answered with IDOK.
    EXPECT_EQ(AfxMessageBox("hello", MB_OKCANCEL), IDOK);
    // The lookup turns a string id into text. The lambda captures nothing, so it converts to a
    // plain function pointer, and the literals it returns stay valid after the call.
    AfxSetStringResourceLookup([](UINT id) -> LPCSTR { return id == 5 ? "five" : nullptr; });
    AfxMessageBox(5u, MB_OK);
    // The lookup is global; left in place it would supply strings to later tests.
    AfxSetStringResourceLookup(nullptr);
    const auto& journal = platform::DefaultScriptedDesktop().Journal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].text, "hello");
    EXPECT_EQ(journal[0].caption, "Quillaret");
    EXPECT_EQ(journal[0].type, static_cast<UINT>(MB_OKCANCEL));
    EXPECT_EQ(journal[0].owner, nullptr);
    EXPECT_EQ(journal[1].text, "five");
}

TEST_F(AfxBaseTest, AfxGetAppIsTheLivingApplication)
{
    // Needs every earlier application object to be gone, so one left alive by another test would
    // show up here.
    EXPECT_EQ(AfxGetApp(), nullptr);
    {
        CWinApp app("A");
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_STREQ(app.m_pszAppName, "A");
        // There is no registry key until SetRegistryKey is called, and without one the profile
        // goes to an INI file.
        EXPECT_EQ(app.m_pszRegistryKey, nullptr);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(app.ExitInstance(), 0);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(AfxBaseTest, AttachNamesAnUnnamedAppAfterItsModule)
{
    CWinApp unnamed;
    // The name comes from the file name without folder, "lib" prefix and extension:
    // /x/lib/libquillaret.so gives "quillaret".
    unnamed.AttachInstance(reinterpret_cast<HINSTANCE>(0x10), "/x/lib/libquillaret.so");
    EXPECT_STREQ(unnamed.m_pszAppName, "quillaret");
    EXPECT_EQ(unnamed.m_hInstance, reinterpret_cast<HINSTANCE>(0x10));
    CWinApp named("Quillaret");
    // A name given to the constructor wins, so Other.dll is ignored.
    named.AttachInstance(nullptr, "C:\\dir\\Other.dll");
    EXPECT_STREQ(named.m_pszAppName, "Quillaret");

    // The title in the string table comes before the file name.
    AfxSetStringResourceLookup([](UINT id) -> LPCSTR {
        return id == AFX_IDS_APP_TITLE ? "Titled" : nullptr;
    });
    CWinApp titled;
    titled.AttachInstance(nullptr, "C:\\dir\\Other.dll");
    AfxSetStringResourceLookup(nullptr);
    EXPECT_STREQ(titled.m_pszAppName, "Titled");
}

// The attach call is not handed the application; it finds the living one itself, so the object has
// to be constructed first.
TEST_F(AfxBaseTest, DllEntryStartsAndStopsTheApplicationOnce)
{
    {
        CountingApp app(TRUE);
        EXPECT_TRUE(AfxDllProcessAttach(nullptr));
        EXPECT_EQ(app.inits, 1);
        EXPECT_EQ(app.exits, 0);
        AfxDllProcessDetach();
        // Repeated on purpose: the second detach must not run ExitInstance again, so exits stays
        // at 1.
        AfxDllProcessDetach();
        EXPECT_EQ(app.exits, 1);
    }
    {
        // A failed start is stopped at once; detach then has nothing to stop.
        CountingApp app(FALSE);
        EXPECT_FALSE(AfxDllProcessAttach(nullptr));
        EXPECT_EQ(app.exits, 1);
        AfxDllProcessDetach();
        EXPECT_EQ(app.exits, 1);
    }
}

TEST_F(AfxBaseTest, OleInitReportsFailure)
{
    EXPECT_TRUE(AfxOleInit());
    // Each successful AfxOleInit is paired with a term call; the failed one below has none.
    AfxOleTerm();
    platform::SetComInitializeFailure(E_OUTOFMEMORY);
    EXPECT_FALSE(AfxOleInit());
    // Takes the forced failure away. The next call shows that a failed start does not prevent a
    // later one.
    platform::SetComInitializeFailure(S_OK);
    EXPECT_TRUE(AfxOleInit());
    AfxOleTerm();
    AfxEnableControlContainer();
    EXPECT_TRUE(AfxControlContainerEnabled());
}

TEST_F(AfxBaseTest, ProfileIsKeptInTheRegistryUnderTheKey)
{
    CWinApp app("Quillaret");
    app.SetRegistryKey("tovan");
    EXPECT_STREQ(app.m_pszRegistryKey, "tovan");
    EXPECT_STREQ(app.m_pszProfileName, "Quillaret");

    // The function returns UINT, so a default of -1 comes back as the largest unsigned value.
    // Negative settings such as -5 have to be cast back to int by the caller.
    EXPECT_EQ(app.GetProfileInt("Settings", "X", -1), static_cast<UINT>(-1));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "X", 120));
    EXPECT_TRUE(app.WriteProfileInt("Settings", "Y", -5));
    EXPECT_EQ(app.GetProfileInt("Settings", "X", 0), 120u);
    EXPECT_EQ(static_cast<int>(app.GetProfileInt("Settings", "Y", 0)), -5);

    HKEY key = nullptr;
    // Reads the value back through the registry API, which fixes the layout other programs would
    // see: Software, registry key, profile name, then section.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\tovan\\Quillaret\\Settings", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "X", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 120u);
    RegCloseKey(key);

    EXPECT_EQ(app.GetProfileString("Settings", "Name", "none"), "none");
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", "\xC7\xD1\xB1\xDB"));
    EXPECT_EQ(app.GetProfileString("Settings", "Name"), "\xC7\xD1\xB1\xDB");
    // A DWORD value is not a string.
    EXPECT_EQ(app.GetProfileString("Settings", "X", "d"), "d");
    // A null value deletes the entry, so the next read falls back to its default.
    EXPECT_TRUE(app.WriteProfileString("Settings", "Name", nullptr));
    EXPECT_EQ(app.GetProfileString("Settings", "Name", "gone"), "gone");
    // A null entry name deletes the whole section, and X, which was 120, now reads as the default
    // 7.
    EXPECT_TRUE(app.WriteProfileString("Settings", nullptr, nullptr));
    EXPECT_EQ(app.GetProfileInt("Settings", "X", 7), 7u);
}

TEST_F(AfxBaseTest, ProfileWithoutKeyIsAnIniFileInTheWindowsFolder)
{
    // SetRegistryKey is not called, so the profile is written to a file named after the
    // application, QApp.INI.
    CWinApp app("QApp");
    EXPECT_TRUE(app.WriteProfileInt("Settings", "X", 33));
    // A long value shows that reading is not cut off at the size of a small buffer.
    EXPECT_TRUE(app.WriteProfileString("Settings", "Long", std::string(1000, 'v').c_str()));
    EXPECT_EQ(app.GetProfileInt("Settings", "X", 0), 33u);
    EXPECT_EQ(app.GetProfileString("Settings", "Long").GetLength(), 1000);
    std::ifstream in(platform::MapPath("C:\\Windows\\QApp.INI"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("X=33"), std::string::npos) << text.str();
}

TEST_F(AfxBaseTest, CStringMakesBstrs)
{
    CString s("\xC7\xD1\xB1\xDB");
    BSTR b = s.AllocSysString();
    ASSERT_NE(b, nullptr);
    // The length counts UTF-16 units, not bytes: four bytes in code page 949 are two Korean
    // characters.
    EXPECT_EQ(SysStringLen(b), 2u);
    EXPECT_EQ(std::u16string(b, 2), u"\uD55C\uAE00");
    EXPECT_EQ(CString(b), s);
    CString t("abc");
    // SetSysString replaces the string that b holds and stores the new one in b. It returns that
    // same pointer, so there is one string to free at the end and not two.
    BSTR same = t.SetSysString(&b);
    EXPECT_EQ(same, b);
    EXPECT_EQ(std::u16string(b, SysStringLen(b)), u"abc");
    SysFreeString(b);
}
