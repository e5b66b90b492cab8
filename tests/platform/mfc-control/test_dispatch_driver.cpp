// COleDispatchDriver: argument building from VTS_ strings, results, the empty connection,
// reference handling, and the two automation errors.
#include "platform/mfc/COleDispatchDriver.h"
#include "platform/mfc/CStockFont.h"
#include "platform/win/TestSupport.h"
#include "platform/win/codepage.h"
#include "tests/support/TestDispatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A dispatch object that records each call and answers as scripted.
class RecordingDispatch : public TestDispatch
{
public:
    // One record per Invoke. VARIANT is a plain struct without a destructor, so pushing a Call
    // into the vector or letting it grow copies only the bits. Each argument therefore keeps a
    // single owner, the record in calls, and ~RecordingDispatch frees it.
    struct Call
    {
        DISPID dispid = 0;
        WORD flags = 0;
        std::vector<VARIANT> args; // in rgvarg order (last argument first), shallow copies
        std::vector<DISPID> named;
        bool wantsResult = false;
    };

    // The arguments are recorded before the scripted answer is looked at, so failing calls leave a
    // record too. Tests can therefore tell a call that failed in the server from one the driver
    // never made.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT*) override
    {
        Call c;
        c.dispid = dispid;
        c.flags = flags;
        for (UINT i = 0; i < params->cArgs; ++i)
        {
            VARIANT copy;
            VariantInit(&copy);
            // The caller may free its arguments once Invoke returns, so strings are duplicated and
            // interfaces gain a reference. For a VT_BYREF argument only the pointer is copied,
            // which lets a test compare it with the address of its own variable.
            VariantCopy(&copy, &params->rgvarg[i]);
            c.args.push_back(copy);
        }
        for (UINT i = 0; i < params->cNamedArgs; ++i)
            c.named.push_back(params->rgdispidNamedArgs[i]);
        c.wantsResult = result != nullptr;
        calls.push_back(c);
        if (answer == DISP_E_EXCEPTION && info)
        {
            // Zeroing also nulls pfnDeferredFillIn, so a caller that tests this pointer does not
            // jump to a stray address. The two strings set below pass to the caller, which has to
            // free them.
            std::memset(info, 0, sizeof(*info));
            info->scode = static_cast<SCODE>(0x800A1234);
            info->bstrDescription = SysAllocString(u"Word could not do it");
            info->bstrSource = SysAllocString(u"Word.Application");
            if (deferred)
            {
                info->scode = 0;
                // With scode left at 0 the record holds no error code until this callback runs. A
                // lambda without captures converts to the plain function pointer the field needs,
                // so it can use nothing but its argument.
                info->pfnDeferredFillIn = [](EXCEPINFO* e) -> HRESULT {
                    e->wCode = 5152;
                    return S_OK;
                };
            }
        }
        if (result && SUCCEEDED(answer))
        {
            // VariantCopy clears its destination first, so the result must be a valid empty
            // VARIANT before the copy. The caller gets its own copy and reply stays usable for the
            // next call.
            VariantInit(result);
            VariantCopy(result, &reply);
        }
        return answer;
    }

    // Frees what the recorded calls still hold. Until then a recorded string or pointer can be
    // inspected even though the driver has dropped its own arguments.
    ~RecordingDispatch()
    {
        for (Call& c : calls)
            for (VARIANT& v : c.args)
                VariantClear(&v);
        VariantClear(&reply);
    }

    HRESULT answer = S_OK;
    // Has an effect only while answer is DISP_E_EXCEPTION and the caller passes an EXCEPINFO.
    bool deferred = false;
    // Value-initialised, so it starts as VT_EMPTY. The server owns whatever a test puts here and
    // clears it at the end.
    VARIANT reply{};
    std::vector<Call> calls;
};

class DispatchDriverTest : public ::testing::Test
{
protected:
    platform::ScopedTestRoot root;
    // A member, not a heap object: the tests pass FALSE as the driver's second argument so that
    // the driver does not release a reference it was never given.
    RecordingDispatch server;
};
} // namespace

TEST_F(DispatchDriverTest, ArgumentsAreSentLastFirstInTheirAutomationForms)
{
    COleDispatchDriver driver(&server, FALSE);
    // VT_ERROR with DISP_E_PARAMNOTFOUND is the automation convention for an optional argument
    // that was left out.
    VARIANT optional;
    VariantInit(&optional);
    optional.vt = VT_ERROR;
    optional.scode = DISP_E_PARAMNOTFOUND;
    // Each VTS_ macro is a string literal, so writing them side by side joins them into one array
    // with one byte per parameter and a closing zero.
    static const BYTE params[] = VTS_BSTR VTS_BOOL VTS_I2 VTS_I4 VTS_PVARIANT;
    driver.InvokeHelper(0x13, DISPATCH_METHOD, VT_EMPTY, nullptr, params,
                        platform::Utf8ToAnsi("C:\\문서.rtf").c_str(), TRUE, short(-2), LONG(7),
                        &optional);
    ASSERT_EQ(server.calls.size(), 1u);
    const auto& c = server.calls[0];
    EXPECT_EQ(c.dispid, 0x13);
    EXPECT_EQ(c.flags, DISPATCH_METHOD);
    EXPECT_FALSE(c.wantsResult);
    ASSERT_EQ(c.args.size(), 5u);
    // Five arguments in reverse order: the first parameter, the path, is at index 4 and the last,
    // the VARIANT, at index 0. The ANSI path must arrive as UTF-16, Korean letters included.
    EXPECT_EQ(c.args[4].vt, VT_BSTR);
    EXPECT_EQ(std::u16string(c.args[4].bstrVal), u"C:\\문서.rtf");
    EXPECT_EQ(c.args[3].vt, VT_BOOL);
    // TRUE is 1 but VARIANT_TRUE is -1, so the value has to be translated and not just narrowed.
    EXPECT_EQ(c.args[3].boolVal, VARIANT_TRUE);
    EXPECT_EQ(c.args[2].vt, VT_I2);
    EXPECT_EQ(c.args[2].iVal, -2);
    EXPECT_EQ(c.args[1].vt, VT_I4);
    EXPECT_EQ(c.args[1].lVal, 7);
    EXPECT_EQ(c.args[0].vt, VT_BYREF | VT_VARIANT);
    EXPECT_EQ(c.args[0].pvarVal, &optional); // by reference: the caller's own VARIANT
}

TEST_F(DispatchDriverTest, UnknownParameterTypeIsRefusedBeforeTheCall)
{
    COleDispatchDriver driver(&server, FALSE);
    // The string and the object are built before the unknown type is met; both must be let go.
    static const BYTE params[] = {VT_BSTR, VT_DISPATCH, 0x3F, 0};
    try
    {
        driver.InvokeHelper(0x13, DISPATCH_METHOD, VT_EMPTY, nullptr, params, "text",
                            static_cast<LPDISPATCH>(&server), LONG(1));
        FAIL() << "no error for an unknown parameter type";
    }
    catch (COleException* e)
    {
        EXPECT_EQ(e->m_sc, E_INVALIDARG);
        e->Delete();
    }
    EXPECT_TRUE(server.calls.empty());
    // The count is back at its starting value of 1, so any reference taken for the VT_DISPATCH
    // argument was given back when building stopped.
    EXPECT_EQ(server.refs, 1u) << "the object argument was not released";
}

TEST_F(DispatchDriverTest, PropertyPutPassesTheValueAsTheNamedArgument)
{
    COleDispatchDriver driver(&server, FALSE);
    // IDispatch requires the new value of a property to be named DISPID_PROPERTYPUT, so this one
    // argument counts both in args and in named.
    driver.SetProperty(0x17, VT_BOOL, FALSE);
    ASSERT_EQ(server.calls.size(), 1u);
    EXPECT_EQ(server.calls[0].flags, DISPATCH_PROPERTYPUT);
    ASSERT_EQ(server.calls[0].named.size(), 1u);
    EXPECT_EQ(server.calls[0].named[0], DISPID_PROPERTYPUT);
    ASSERT_EQ(server.calls[0].args.size(), 1u);
    EXPECT_EQ(server.calls[0].args[0].boolVal, VARIANT_FALSE);
}

TEST_F(DispatchDriverTest, ResultsAreConvertedToTheAskedType)
{
    COleDispatchDriver driver(&server, FALSE);
    server.reply.vt = VT_BOOL;
    server.reply.boolVal = 1; // any non-zero VARIANT_BOOL is true
    BOOL b = FALSE;
    // The reply holds 1, which is not VARIANT_TRUE, and the caller's BOOL must still come out as
    // exactly TRUE.
    driver.GetProperty(0x28, VT_BOOL, &b);
    EXPECT_EQ(b, TRUE);

    server.reply.vt = VT_I4;
    server.reply.lVal = 42;
    CString text;
    driver.GetProperty(0x50, VT_BSTR, &text);
    EXPECT_STREQ(static_cast<LPCSTR>(text), "42");

    // Empties reply before its type is changed by hand. From here on it owns a BSTR, which the
    // server's destructor frees.
    VariantClear(&server.reply);
    server.reply.vt = VT_BSTR;
    server.reply.bstrVal = SysAllocString(u"not a number");
    LONG n = 99;
    try
    {
        // The server itself succeeds here; the error comes from turning its text into a LONG
        // afterwards.
        driver.GetProperty(0x2, VT_I4, &n);
        FAIL() << "no error for a result that does not convert";
    }
    catch (COleException* e)
    {
        EXPECT_EQ(e->m_sc, DISP_E_TYPEMISMATCH);
        e->Delete();
    }
}

TEST_F(DispatchDriverTest, EmptyConnectionCallsNothingAndYieldsZeroValues)
{
    COleDispatchDriver driver;
    // The variables start with values other than the expected ones, so a driver that simply left
    // them untouched would fail the test. The pointer in d is not a counted reference.
    BOOL b = TRUE;
    LONG n = 5;
    CString s("left");
    LPDISPATCH d = &server;
    driver.GetProperty(0x28, VT_BOOL, &b);
    driver.GetProperty(0x2, VT_I4, &n);
    driver.GetProperty(0x50, VT_BSTR, &s);
    driver.GetProperty(0x6, VT_DISPATCH, &d);
    static const BYTE none[] = VTS_NONE;
    driver.InvokeHelper(0x6C, DISPATCH_METHOD, VT_EMPTY, nullptr, none);
    EXPECT_EQ(b, FALSE);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(server.calls.empty());
}

TEST_F(DispatchDriverTest, DispatchExceptionCarriesTheServersCodeAndDescription)
{
    COleDispatchDriver driver(&server, FALSE);
    server.answer = DISP_E_EXCEPTION;
    static const BYTE none[] = VTS_NONE;
    try
    {
        driver.InvokeHelper(0x1BE, DISPATCH_METHOD, VT_EMPTY, nullptr, none);
        FAIL() << "no dispatch exception";
    }
    catch (COleDispatchException* e)
    {
        EXPECT_EQ(e->m_scError, static_cast<SCODE>(0x800A1234));
        // The low word of an automation code is the server's own error number: 0x800A1234 gives
        // 0x1234.
        EXPECT_EQ(e->m_scError & 0xFFFF, 0x1234);
        EXPECT_STREQ(static_cast<LPCSTR>(e->m_strDescription), "Word could not do it");
        EXPECT_STREQ(static_cast<LPCSTR>(e->m_strSource), "Word.Application");
        e->Delete();
    }

    server.deferred = true; // the server fills the record in only when asked
    try
    {
        driver.InvokeHelper(0x1BE, DISPATCH_METHOD, VT_EMPTY, nullptr, none);
        FAIL() << "no dispatch exception";
    }
    catch (COleDispatchException* e)
    {
        EXPECT_EQ(e->m_wCode, 5152);
        // The callback sets wCode and leaves scode at 0, so the driver has to derive m_scError
        // from wCode for its low word to be 5152.
        EXPECT_EQ(e->m_scError & 0xFFFF, 5152);
        e->Delete();
    }
}

TEST_F(DispatchDriverTest, OtherFailuresRaiseTheComStatus)
{
    COleDispatchDriver driver(&server, FALSE);
    // None of these statuses is DISP_E_EXCEPTION, so there is no error record to read and the
    // plain COleException carries the status itself.
    for (HRESULT status : {DISP_E_MEMBERNOTFOUND, DISP_E_BADPARAMCOUNT, RPC_E_DISCONNECTED})
    {
        server.answer = status;
        static const BYTE params[] = VTS_I4;
        try
        {
            driver.InvokeHelper(0x3, DISPATCH_METHOD, VT_EMPTY, nullptr, params, LONG(1));
            FAIL() << "no COM exception for " << std::hex << status;
        }
        catch (COleException* e)
        {
            EXPECT_EQ(e->m_sc, status);
            e->Delete();
        }
    }
}

TEST_F(DispatchDriverTest, HoldingReleasingAndAssigningCountReferencesExactly)
{
    RecordingDispatch other;
    {
        COleDispatchDriver a;
        a.AttachDispatch(&server); // takes the caller's reference
        // The fixture's one reference now belongs to a, so this adds another for the fixture: the
        // count goes from 1 to 2, and the copy b makes it 3.
        server.AddRef();
        COleDispatchDriver b(a); // one more reference
        EXPECT_EQ(server.refs, 3u);
        other.AddRef();
        COleDispatchDriver c(&other);
        c = a; // other released once, server held once more
        EXPECT_EQ(other.refs, 1u);
        EXPECT_EQ(server.refs, 4u);
        // If assignment released the old pointer before adding the new reference, an object with a
        // single reference would be destroyed here.
        c = c; // assigning to itself keeps the reference
        EXPECT_EQ(server.refs, 4u);
        LPDISPATCH detached = b.DetachDispatch();
        EXPECT_EQ(detached, &server);
        EXPECT_EQ(b.m_lpDispatch, nullptr);
        // Detaching leaves the count at 4 and hands b's reference to the caller. This release
        // gives 3 and the one through a gives 2; c gives up the last extra one when the scope
        // ends, leaving 1.
        detached->Release();
        a.ReleaseDispatch();
        EXPECT_EQ(server.refs, 2u);
    }
    EXPECT_EQ(server.refs, 1u);
    EXPECT_EQ(other.refs, 1u);
}

TEST_F(DispatchDriverTest, CreateDispatchOfAnUnknownClassFailsWithItsStatus)
{
    COleDispatchDriver driver(&server, FALSE);
    COleException error;
    // The status lands in the exception object passed in, so the failure is seen without a catch.
    // The earlier connection to server is gone afterwards as well.
    EXPECT_FALSE(driver.CreateDispatch("No.Such.Server", &error));
    EXPECT_TRUE(FAILED(error.m_sc));
    EXPECT_EQ(driver.m_lpDispatch, nullptr);
}

TEST_F(DispatchDriverTest, DrivesAFrameworkObjectByItsTable)
{
    CStockFont* font = new CStockFont;
    // The driver releases its pointer by default, so it needs a reference of its own beside the
    // one that came with new.
    font->GetFontDispatch()->AddRef();
    COleDispatchDriver driver(font->GetFontDispatch());
    driver.SetProperty(DISPID_FONT_NAME, VT_BSTR, "Arial");
    driver.SetProperty(DISPID_FONT_BOLD, VT_BOOL, TRUE);
    CString name;
    short weight = 0;
    driver.GetProperty(DISPID_FONT_NAME, VT_BSTR, &name);
    driver.GetProperty(DISPID_FONT_WEIGHT, VT_I2, &weight);
    EXPECT_STREQ(static_cast<LPCSTR>(name), "Arial");
    // Bold and weight are two views of one value: setting bold to TRUE reads back as weight 700.
    EXPECT_EQ(weight, 700);
    try
    {
        driver.GetProperty(99, VT_I4, &weight);
        FAIL() << "no error for an unknown DISPID";
    }
    catch (COleException* e)
    {
        EXPECT_EQ(e->m_sc, DISP_E_MEMBERNOTFOUND);
        e->Delete();
    }
    // Gives back the driver's reference while the font still exists and leaves the driver empty,
    // so its destructor has nothing to release. The next line then gives up the reference from
    // new.
    driver.ReleaseDispatch();
    font->ExternalRelease();
}
