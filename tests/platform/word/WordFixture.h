// A fresh root with COM initialised and the Word substitute installed, and late-bound calls
// on its objects as a script makes them (arguments by value) or as the class library does (by
// reference).
#pragma once

#include "platform/com/ole2.h"
#include "platform/richedit/richedit.h"
#include "platform/user/winuser.h"
#include "platform/win/libloader.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "platform/win/fileapi.h"
#include "platform/win/paths.h"
#include "platform/word/WordServer.h"
#include "platform/word/WordTestInterface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wordtest
{
// An owned VARIANT argument.
struct Arg
{
    // The destructor clears this value, so a string or object put into it belongs to the Arg and
    // must not be freed elsewhere.
    VARIANT v;
    Arg() { VariantInit(&v); }
    // Argument lists are filled by copying one Arg many times, so each copy needs its own string.
    // The target is initialised first because VariantCopy clears it before writing, and clearing
    // an uninitialised VARIANT would free a random pointer.
    Arg(const Arg& other)
    {
        VariantInit(&v);
        VariantCopy(&v, &other.v);
    }
    Arg& operator=(const Arg& other)
    {
        // Without this test, assigning an Arg to itself would clear the value before it is copied.
        if (this != &other)
        {
            VariantClear(&v);
            VariantCopy(&v, &other.v);
        }
        return *this;
    }
    ~Arg() { VariantClear(&v); }
    static Arg I2(SHORT value)
    {
        Arg a;
        a.v.vt = VT_I2;
        a.v.iVal = value;
        return a;
    }
    static Arg I4(LONG value)
    {
        Arg a;
        a.v.vt = VT_I4;
        a.v.lVal = value;
        return a;
    }
    static Arg Bool(bool value)
    {
        Arg a;
        a.v.vt = VT_BOOL;
        // VARIANT_TRUE is -1, not 1, so the bool cannot be stored directly.
        a.v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        return a;
    }
    static Arg Text(const std::string& utf8)
    {
        Arg a;
        const std::u16string wide = platform::ToUtf16(utf8, CP_UTF8);
        a.v.vt = VT_BSTR;
        // The length is passed along, so NULs inside the text survive. The destructor frees the
        // string through VariantClear.
        a.v.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
        return a;
    }
    static Arg Missing()
    {
        Arg a;
        // The Automation convention for an optional argument left out: the position is still
        // filled, but the server uses its default.
        a.v.vt = VT_ERROR;
        a.v.scode = DISP_E_PARAMNOTFOUND;
        return a;
    }
};

// The outcome of one call.
struct Outcome
{
    HRESULT hr = S_OK;
    VARIANT result;
    long wordError = 0; // low 16 bits of EXCEPINFO.scode for DISP_E_EXCEPTION
    std::string description;
    Outcome() { VariantInit(&result); }
    // The result may own a string or an object, so an Outcome can be moved but not copied; two
    // copies would release it twice.
    Outcome(const Outcome&) = delete;
    Outcome(Outcome&& other) noexcept : hr(other.hr), result(other.result),
        wordError(other.wordError), description(std::move(other.description))
    {
        // The move takes the VARIANT's bits as they are. The source is emptied so that only the
        // new owner clears it.
        VariantInit(&other.result);
    }
    ~Outcome() { VariantClear(&result); }
    // The object result, now owned by the caller.
    IDispatch* TakeObject()
    {
        // No reference is added or dropped: the one held by the result passes to the caller, and
        // VT_EMPTY keeps the destructor from releasing it. A result of another type stays here and
        // gives null.
        if (result.vt != VT_DISPATCH)
            return nullptr;
        IDispatch* p = result.pdispVal;
        result.vt = VT_EMPTY;
        return p;
    }
};

enum class Pass
{
    ByValue,
    ByReference,
};

// One call; arguments in the member's order. By reference, each goes as VT_BYREF|VT_VARIANT.
inline Outcome Call(IDispatch* object, DISPID dispid, WORD kind, std::vector<Arg> args = {},
                    Pass pass = Pass::ByValue)
{
    Outcome out;
    std::vector<VARIANT> list(args.size());
    for (size_t i = 0; i < args.size(); ++i)
    {
        // Invoke expects the arguments in reverse order: of 16 arguments, the first goes into slot
        // 15 and the last into slot 0.
        VARIANT& slot = list[args.size() - 1 - i];
        VariantInit(&slot);
        if (pass == Pass::ByReference)
        {
            // The slot points into args, which is this function's own copy and lives until Call
            // returns. What the server writes through the reference is therefore not seen by the
            // caller.
            slot.vt = VT_BYREF | VT_VARIANT;
            slot.pvarVal = &args[i].v;
        }
        else
            slot = args[i].v; // borrowed: args owns it
    }
    // A property put must name its value argument DISPID_PROPERTYPUT; the variable has to outlive
    // Invoke because params only points to it.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{list.empty() ? nullptr : list.data(), nullptr,
                      static_cast<UINT>(list.size()), 0};
    if (kind == DISPATCH_PROPERTYPUT)
    {
        params.rgdispidNamedArgs = &put;
        params.cNamedArgs = 1;
    }
    EXCEPINFO info;
    // Strings the server does not set stay null, and SysFreeString does nothing on null.
    std::memset(&info, 0, sizeof info);
    UINT argErr = 0;
    out.hr = object->Invoke(dispid, IID_NULL, 0, kind, &params,
                            kind == DISPATCH_PROPERTYPUT ? nullptr : &out.result, &info, &argErr);
    if (out.hr == DISP_E_EXCEPTION)
    {
        // Example: error 5792 is 0x16A0 and arrives as scode 0x800A16A0; the low half is kept here
        // and the high half is checked below.
        out.wordError = info.scode & 0xFFFF;
        if (info.bstrDescription)
            out.description = platform::FromUtf16(
                std::u16string_view(info.bstrDescription, SysStringLen(info.bstrDescription)),
                CP_UTF8);
        EXPECT_EQ(static_cast<unsigned>(info.scode) & 0xFFFF0000u, 0x800A0000u);
        // The caller of Invoke owns the strings in EXCEPINFO, so they are freed here after the
        // description has been copied.
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
    }
    return out;
}

// The 16 arguments the control's Documents.Open passes, for a file.
inline std::vector<Arg> OpenArgs(const std::string& path)
{
    // Positions not set below count as left out. Position 6 is Revert, off here; a test that wants
    // the file read again overwrites it.
    std::vector<Arg> args(16, Arg::Missing());
    args[0] = Arg::Text(path);
    args[1] = args[2] = args[3] = args[6] = Arg::I2(0);
    args[11] = Arg::I2(1);
    return args;
}

// The 16 arguments of the control's Document.SaveAs.
inline std::vector<Arg> SaveAsArgs(const std::string& path)
{
    // The reverse of OpenArgs: positions not set below are an explicit 0, and only position 1 is
    // left out.
    std::vector<Arg> args(16, Arg::I2(0));
    args[0] = Arg::Text(path);
    args[1] = Arg::Missing();
    args[3] = args[5] = Arg::Text("");
    args[4] = Arg::I2(1);
    return args;
}

// RTF read by the engine in a window of its own, as any reader of the file sees it (U+FFFD
// where it met an invalid byte).
class RawEngine
{
public:
    // Streams the bytes in unrepaired. EM_STREAMIN returns only when reading is over, so the
    // callback can use the local Source through its cookie.
    explicit RawEngine(const std::string& rtf)
    {
        struct Source
        {
            const std::string* data;
            size_t offset;
        } source{&rtf, 0};
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0,
                          [](DWORD_PTR cookie, LPBYTE buffer, LONG cb, LONG* pcb) -> DWORD
                          {
                              auto* s = reinterpret_cast<Source*>(cookie);
                              // At the end of the data n is 0, and a callback that delivers no
                              // bytes ends the stream.
                              const size_t n = std::min<size_t>(static_cast<size_t>(cb),
                                                                s->data->size() - s->offset);
                              std::memcpy(buffer, s->data->data() + s->offset, n);
                              s->offset += n;
                              *pcb = static_cast<LONG>(n);
                              return 0;
                          }};
        SendMessageA(m_edit, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
    }
    // The window goes first, because its window procedure lives in the library that is freed next.
    ~RawEngine()
    {
        DestroyWindow(m_edit);
        FreeLibrary(m_module);
    }
    RawEngine(const RawEngine&) = delete;
    RawEngine& operator=(const RawEngine&) = delete;

    std::u16string Text() const
    {
        // 1200 is the code page number of UTF-16, so the length is in UTF-16 units; one more is
        // added for the NUL.
        GETTEXTLENGTHEX length{GTL_NUMCHARS, 1200};
        std::u16string text(static_cast<size_t>(SendMessageA(m_edit, EM_GETTEXTLENGTHEX,
                                                             reinterpret_cast<WPARAM>(&length),
                                                             0)) +
                                1,
                            u'\0');
        // The buffer size is given in bytes, two for each unit. The message returns the count
        // without the NUL, and the resize trims the string to it.
        GETTEXTEX get{static_cast<DWORD>(text.size() * 2), GT_DEFAULT, 1200, nullptr, nullptr};
        text.resize(static_cast<size_t>(SendMessageA(m_edit, EM_GETTEXTEX,
                                                     reinterpret_cast<WPARAM>(&get),
                                                     reinterpret_cast<LPARAM>(text.data()))));
        return text;
    }
    // The character format of the first occurrence of the text (UTF-8); false when absent.
    bool FormatOf(const std::string& utf8, CHARFORMAT2W& format) const
    {
        // The search text must stay alive during the message, as find only points into it. A hit
        // moves the window's selection, though the method is const; a miss leaves format
        // untouched.
        const std::u16string run = platform::ToUtf16(utf8, CP_UTF8);
        FINDTEXTEXW find{};
        // From the start to the end of the document: -1 as the upper bound means no limit.
        find.chrg = {0, -1};
        find.lpstrText = reinterpret_cast<LPCWSTR>(run.c_str());
        if (SendMessageA(m_edit, EM_FINDTEXTEXW, FR_DOWN | FR_MATCHCASE,
                         reinterpret_cast<LPARAM>(&find)) < 0)
            return false;
        SendMessageA(m_edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&find.chrgText));
        format = CHARFORMAT2W{};
        // The control tells the versions of the structure apart by this size, so it must be set
        // before the message.
        format.cbSize = sizeof format;
        SendMessageA(m_edit, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
        return true;
    }

private:
    // Members are initialised in the order of declaration. Loading the library registers the
    // window class, so this must stay before m_edit.
    HMODULE m_module = LoadLibraryA("MSFTEDIT.DLL");
    HWND m_edit = CreateWindowExA(0, MSFTEDIT_CLASS, "", WS_POPUP | ES_MULTILINE, 0, 0, 800, 600,
                                  nullptr, nullptr, nullptr, nullptr);
};

// Each call makes a window and destroys it again, so nothing carries over between two texts.
inline std::u16string RawEngineText(const std::string& rtf)
{
    return RawEngine(rtf).Text();
}

class WordFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // S_FALSE would mean that COM was already initialised on this thread, such as by a test
        // that did not balance its calls. A failed assertion here keeps the test body from
        // running.
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
        ASSERT_EQ(platform::word::RegisterWordServer(), 0);
    }
    // Tests release their objects before they end, so none is left when COM shuts down.
    void TearDown() override { CoUninitialize(); }

    // A new Word, as CreateDispatch("Word.Application") makes one.
    IDispatch* StartWord()
    {
        // The caller owns the reference returned, and gets null if creation fails, since the
        // checks here do not stop the test.
        CLSID clsid;
        EXPECT_EQ(CLSIDFromProgID(u"Word.Application", &clsid), S_OK);
        IDispatch* app = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch,
                                   reinterpret_cast<void**>(&app)),
                  S_OK);
        return app;
    }
    // Returns a reference the caller must release, or null when the property holds no object.
    IDispatch* Get(IDispatch* object, DISPID dispid)
    {
        Outcome o = Call(object, dispid, DISPATCH_PROPERTYGET);
        EXPECT_EQ(o.hr, S_OK);
        return o.TakeObject();
    }
    // Opens a file in a Word and returns the document (the Word's Documents through docs).
    IDispatch* Open(IDispatch* app, const std::string& path, IDispatch** docs = nullptr)
    {
        // The collection is either handed to the caller, who must then release it, or released
        // here.
        IDispatch* documents = Get(app, 0x6);
        Outcome o = Call(documents, 0x13, DISPATCH_METHOD, OpenArgs(path), Pass::ByReference);
        EXPECT_EQ(o.hr, S_OK) << o.description;
        if (docs)
            *docs = documents;
        else
            documents->Release();
        return o.TakeObject();
    }

    // Files by Windows path in the root.
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file for the next reader.
        std::ofstream(platform::MapPath(path), std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        // A missing file reads as an empty string; use Exists to tell the two apart.
        std::ifstream in(platform::MapPath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool Exists(const std::string& path)
    {
        return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    // Built before SetUp and destroyed after TearDown, so the root is there for the whole life of
    // COM in a test.
    platform::ScopedTestRoot m_root;
};
} // namespace wordtest
