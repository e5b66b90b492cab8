// VARIANTs: clearing releases what they own, copies take their own references, and
// VariantChangeType converts between the automation types with the documented errors.
#include "ComTestObjects.h"
#include "platform/com/ole2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Exercises the VARIANT and SAFEARRAY calls and judges them by return code, resulting tag and
// value, and reference count. Small builders make the source values, and a table of named rows
// feeds one parameterized test that converts each source and compares the outcome. The standalone
// tests cover what a row cannot show: in-place conversion, by-reference sources, objects, locks,
// and who owns a string or interface afterwards. Counted objects live on the stack with a starting
// count of 1, so a test can read the count after each step.
VARIANT I2(SHORT v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I2;
    x.iVal = v;
    return x;
}
VARIANT I4(LONG v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}
VARIANT R8(double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    return x;
}
// VARIANT_TRUE is -1, not 1, so the C++ bool is mapped explicitly. Storing v directly would give 1
// and break the rows that expect -1 and 0xFF.
VARIANT Bool(bool v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BOOL;
    x.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
    return x;
}
// The VARIANT owns the new BSTR, so the caller has to clear it or convert it in place.
// SysAllocString stops at the first zero character, so text with an embedded zero needs a call
// that takes a length.
VARIANT Str(const char16_t* s)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = SysAllocString(s);
    return x;
}
// Sets only the tag. A caller that needs a payload fills the union member matching the tag
// afterwards. Combined tags such as VT_BYREF | VT_I4 and deliberately invalid ones go through here
// too.
VARIANT Of(VARTYPE vt)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = vt;
    return x;
}

// Takes the length from the BSTR instead of searching for a terminator, so embedded zeros take
// part in a comparison. It reads bstrVal without looking at vt and therefore fits VT_BSTR values
// only.
std::u16string Text(const VARIANT& v)
{
    return std::u16string(v.bstrVal, SysStringLen(v.bstrVal));
}

// One table row: how to build the source, what to convert it to, and what must come out. Rows that
// expect a failure leave check null.
struct Conversion
{
    // Appears in failure messages and becomes part of the test's name, so it has to be unique in
    // the table.
    const char* name;
    // A plain function pointer, which captureless lambdas convert to. The source is built anew for
    // each run, so the static table never holds a BSTR that somebody must free.
    VARIANT (*make)();
    VARTYPE target;
    HRESULT expected;
    // Checks the result (only when expected succeeds).
    bool (*check)(const VARIANT&);
};

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. Values outside the
// target report overflow instead of wrapping, as 40000 and 70000 do against the SHORT limit of
// 32767. Text that is no number is a type mismatch, and that includes the empty string, although
// VT_EMPTY converts to 0. VARIANT_TRUE becomes 0xFF in a UI1, while an I4 of -1 overflows there.
const Conversion kConversions[] = {
    {"string 123 to I4", [] { return Str(u"123"); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 123; }},
    {"string with blanks and sign", [] { return Str(u"  -42 "); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == -42; }},
    {"string with thousands", [] { return Str(u"1,234,567"); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 1234567; }},
    {"string abc to I4", [] { return Str(u"abc"); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"empty string to I4", [] { return Str(u""); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"string 12abc to I4", [] { return Str(u"12abc"); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"string too big for I2", [] { return Str(u"40000"); }, VT_I2, DISP_E_OVERFLOW, nullptr},
    {"string too big for I4", [] { return Str(u"99999999999"); }, VT_I4, DISP_E_OVERFLOW, nullptr},
    {"string 2.5 rounds to even", [] { return Str(u"2.5"); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 2; }},
    {"string hex", [] { return Str(u"&H1F"); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 31; }},
    {"I4 overflow to I2", [] { return I4(70000); }, VT_I2, DISP_E_OVERFLOW, nullptr},
    {"negative I4 to UI1", [] { return I4(-1); }, VT_UI1, DISP_E_OVERFLOW, nullptr},
    {"I4 255 to UI1", [] { return I4(255); }, VT_UI1, S_OK,
     [](const VARIANT& v) { return v.bVal == 255; }},
    {"R8 3.5 rounds to even I4", [] { return R8(3.5); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 4; }},
    {"R8 -2.5 rounds to even I2", [] { return R8(-2.5); }, VT_I2, S_OK,
     [](const VARIANT& v) { return v.iVal == -2; }},
    {"R8 too big for I4", [] { return R8(3e9); }, VT_I4, DISP_E_OVERFLOW, nullptr},
    {"R8 NaN to I4", [] { return R8(std::nan("")); }, VT_I4, DISP_E_OVERFLOW, nullptr},
    {"R8 too big for R4", [] { return R8(1e300); }, VT_R4, DISP_E_OVERFLOW, nullptr},
    {"BOOL true to I4 is -1", [] { return Bool(true); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == -1; }},
    {"BOOL true to UI1 is 255", [] { return Bool(true); }, VT_UI1, S_OK,
     [](const VARIANT& v) { return v.bVal == 0xFF; }},
    {"BOOL false to I2 is 0", [] { return Bool(false); }, VT_I2, S_OK,
     [](const VARIANT& v) { return v.iVal == 0; }},
    {"I4 nonzero to BOOL", [] { return I4(7); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
    {"I2 1 to BOOL", [] { return I2(1); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
    {"I4 zero to BOOL", [] { return I4(0); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_FALSE; }},
    {"string True to BOOL", [] { return Str(u"True"); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
    {"string false to BOOL", [] { return Str(u"false"); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_FALSE; }},
    {"string 0 to BOOL", [] { return Str(u"0"); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_FALSE; }},
    {"string -3 to BOOL", [] { return Str(u"-3"); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_TRUE; }},
    {"string yes to BOOL", [] { return Str(u"yes"); }, VT_BOOL, DISP_E_TYPEMISMATCH, nullptr},
    {"I4 to BSTR", [] { return I4(-123); }, VT_BSTR, S_OK,
     [](const VARIANT& v) { return Text(v) == u"-123"; }},
    {"R8 to BSTR", [] { return R8(1.5); }, VT_BSTR, S_OK,
     [](const VARIANT& v) { return Text(v) == u"1.5"; }},
    {"large R8 to BSTR", [] { return R8(1e20); }, VT_BSTR, S_OK,
     [](const VARIANT& v) { return Text(v) == u"1E+20"; }},
    {"BOOL to BSTR", [] { return Bool(true); }, VT_BSTR, S_OK,
     [](const VARIANT& v) { return Text(v) == u"-1"; }},
    {"EMPTY to I4 is 0", [] { return Of(VT_EMPTY); }, VT_I4, S_OK,
     [](const VARIANT& v) { return v.lVal == 0; }},
    {"EMPTY to BSTR is empty", [] { return Of(VT_EMPTY); }, VT_BSTR, S_OK,
     [](const VARIANT& v) { return SysStringLen(v.bstrVal) == 0; }},
    {"EMPTY to BOOL is false", [] { return Of(VT_EMPTY); }, VT_BOOL, S_OK,
     [](const VARIANT& v) { return v.boolVal == VARIANT_FALSE; }},
    {"NULL to I4", [] { return Of(VT_NULL); }, VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"NULL to BSTR", [] { return Of(VT_NULL); }, VT_BSTR, DISP_E_TYPEMISMATCH, nullptr},
    {"ERROR to I4",
     []
     {
         // The scode is itself a 32-bit number, yet VT_ERROR must still be refused as a source for
         // I4.
         VARIANT v = Of(VT_ERROR);
         v.scode = DISP_E_PARAMNOTFOUND;
         return v;
     },
     VT_I4, DISP_E_TYPEMISMATCH, nullptr},
    {"string to R8", [] { return Str(u"2.25e2"); }, VT_R8, S_OK,
     [](const VARIANT& v) { return v.dblVal == 225.0; }},
    {"R8 to CY", [] { return R8(1.23456); }, VT_CY, S_OK,
     [](const VARIANT& v) { return v.cyVal.int64 == 12346; }},
    {"CY to BSTR",
     []
     {
         // A CY counts ten-thousandths, so -15000 is -1.5. The R8 row above goes the other way:
         // 1.23456 * 10000 is 12345.6, which rounds to 12346.
         VARIANT v = Of(VT_CY);
         v.cyVal.int64 = -15000;
         return v;
     },
     VT_BSTR, S_OK, [](const VARIANT& v) { return Text(v) == u"-1.5"; }},
    {"date text to DATE", [] { return Str(u"2000-01-01 12:00:00"); }, VT_DATE, S_OK,
     [](const VARIANT& v) { return v.date == 36526.5; }},
    {"DATE to BSTR",
     []
     {
         // A DATE counts days from 30 December 1899, with the time of day as the fraction: 36526
         // is 2000-01-01 and .5 is noon.
         VARIANT v = Of(VT_DATE);
         v.date = 36526.5;
         return v;
     },
     VT_BSTR, S_OK, [](const VARIANT& v) { return Text(v) == u"2000-01-01 12:00:00"; }},
    {"impossible date text", [] { return Str(u"2001-02-30"); }, VT_DATE, DISP_E_TYPEMISMATCH,
     nullptr},
    {"string to UI4 max", [] { return Str(u"4294967295"); }, VT_UI4, S_OK,
     [](const VARIANT& v) { return v.ulVal == 0xFFFFFFFFu; }},
    {"string to I8", [] { return Str(u"-9223372036854775808"); }, VT_I8, S_OK,
     [](const VARIANT& v) { return v.llVal == INT64_MIN; }},
};

class VariantChangeTypeTable : public ::testing::TestWithParam<Conversion>
{
};

// Converts one row's source into an empty destination. On success the tag must equal the target
// and the row's own check must hold; on failure the destination must still be VT_EMPTY.
TEST_P(VariantChangeTypeTable, ConvertsOrFails)
{
    const Conversion& c = GetParam();
    VARIANT source = c.make();
    VARIANT result;
    // The destination has to be a valid VARIANT before the call. Starting from VT_EMPTY also gives
    // the failure branch a known state to compare with.
    VariantInit(&result);
    HRESULT hr = VariantChangeType(&result, &source, 0, c.target);
    EXPECT_EQ(hr, c.expected) << c.name;
    if (SUCCEEDED(hr))
    {
        EXPECT_EQ(result.vt, c.target) << c.name;
        EXPECT_TRUE(c.check(result)) << c.name;
    }
    else
        EXPECT_EQ(result.vt, VT_EMPTY) << c.name << ": a failed conversion leaves dest alone";
    // The result may own a converted string and the source may own its text, so both are cleared
    // whichever branch ran.
    VariantClear(&result);
    VariantClear(&source);
}

INSTANTIATE_TEST_SUITE_P(Conversions, VariantChangeTypeTable, ::testing::ValuesIn(kConversions),
                         [](const ::testing::TestParamInfo<Conversion>& info)
                         {
                             // gtest accepts only letters, digits and underscores in a parameter
                             // name, so "string 2.5 rounds to even" becomes
                             // string_2_5_rounds_to_even. Names that differ only in punctuation
                             // would collide here.
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// With VARIANT_ALPHABOOL a BOOL turns into a word; without the flag the table expects "-1" for
// true. The source is a VT_BOOL and owns nothing, so only the result is cleared.
TEST(VariantChangeType, AlphaBoolGivesWords)
{
    VARIANT source = Bool(false), result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &source, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
    EXPECT_EQ(Text(result), u"False");
    VariantClear(&result);
}

// Source and destination are the same VARIANT, so the text must be read before its BSTR is freed
// and the union overwritten. The result is a plain I4, which leaves nothing to clear.
TEST(VariantChangeType, InPlaceConversionFreesTheOldString)
{
    VARIANT v = Str(u"77");
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK); // LeakSanitizer sees a lost BSTR
    EXPECT_EQ(v.vt, VT_I4);
    EXPECT_EQ(v.lVal, 77);
}

TEST(VariantChangeType, ReadsThroughReferences)
{
    BSTR text = SysAllocString(u"15");
    VARIANT ref = Of(VT_BYREF | VT_BSTR);
    ref.pbstrVal = &text;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_I2), S_OK);
    EXPECT_EQ(result.iVal, 15);
    // The VARIANT held only the address of this local, so the string is still the test's to free.
    SysFreeString(text);
}

// Two conversions run in a chain: the object is asked once for its value, which yields the text
// "250", and that text is then converted to the number 250.
TEST(VariantChangeType, ObjectGivesItsValueProperty)
{
    ValueObject object;
    object.value = Str(u"250");
    VARIANT source = Of(VT_DISPATCH);
    // The pointer is stored without AddRef, so source only borrows the object. Clearing source
    // would drop the count of a stack object to 0, which is why it is never cleared.
    source.pdispVal = &object;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_I4), S_OK);
    EXPECT_EQ(result.lVal, 250);
    EXPECT_EQ(object.invocations, 1);
    EXPECT_EQ(object.refs, 1u) << "the conversion gives back the reference it took";

    // The flag forbids reading the value property, which leaves an object with no numeric form. An
    // object that has no value, as set up next, ends in the same error.
    EXPECT_EQ(VariantChangeType(&result, &source, VARIANT_NOVALUEPROP, VT_I4), DISP_E_TYPEMISMATCH);
    object.hasValue = false;
    EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I4), DISP_E_TYPEMISMATCH);
}

// Here the object itself is wanted and not its value. The result holds a reference of its own, so
// the count goes from 1 to 2 and returns to 1 when the result is cleared.
TEST(VariantChangeType, ObjectToUnknownTakesAReference)
{
    ValueObject object;
    VARIANT source = Of(VT_DISPATCH);
    source.pdispVal = &object;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &source, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(result.punkVal, static_cast<IUnknown*>(&object));
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&result);
    EXPECT_EQ(object.refs, 1u);
}

// An unusable type is refused on either side: as the source's tag, or as the requested target even
// when the source is a good I4. A null destination is reported as a bad argument instead.
TEST(VariantChangeType, UnknownTypesAreRefused)
{
    VARIANT source = Of(0x7F), result;
    VariantInit(&result);
    EXPECT_EQ(VariantChangeType(&result, &source, 0, VT_I4), DISP_E_BADVARTYPE);
    VARIANT good = I4(1);
    EXPECT_EQ(VariantChangeType(&result, &good, 0, VT_RECORD), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantChangeType(nullptr, &good, 0, VT_I4), E_INVALIDARG);
}

TEST(VariantClear, ReleasesInterfacesAndStrings)
{
    CountingObject object;
    VARIANT v = Of(VT_UNKNOWN);
    v.punkVal = &object;
    // Gives the VARIANT the reference that VariantClear will release. Without it the clear would
    // take away the object's own count of 1.
    object.AddRef();
    ASSERT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(object.refs, 1u);
    EXPECT_EQ(v.vt, VT_EMPTY);

    VARIANT byRef = Of(VT_BYREF | VT_UNKNOWN);
    IUnknown* pointer = &object;
    byRef.ppunkVal = &pointer;
    ASSERT_EQ(VariantClear(&byRef), S_OK);
    EXPECT_EQ(object.refs, 1u) << "a reference VARIANT owns nothing";

    VARIANT bad = Of(0x7F);
    EXPECT_EQ(VariantClear(&bad), DISP_E_BADVARTYPE);
}

TEST(VariantClear, DestroysArraysUnlessLocked)
{
    VARIANT v = Of(VT_ARRAY | VT_BSTR);
    v.parray = SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG index = 1;
    BSTR s = SysAllocString(u"x");
    ASSERT_EQ(SafeArrayPutElement(v.parray, &index, s), S_OK);
    // For a BSTR array SafeArrayPutElement stores a copy of the string, so the caller's original
    // is freed straight away.
    SysFreeString(s);
    ASSERT_EQ(SafeArrayLock(v.parray), S_OK);
    EXPECT_EQ(VariantClear(&v), DISP_E_ARRAYISLOCKED);
    // The refused clear must leave the tag in place, because v still owns the array and the second
    // clear, after the unlock, has to find it.
    EXPECT_EQ(v.vt, VT_ARRAY | VT_BSTR);
    SafeArrayUnlock(v.parray);
    EXPECT_EQ(VariantClear(&v), S_OK);
}

TEST(VariantCopy, TakesOwnReferencesAndStrings)
{
    CountingObject object;
    VARIANT source = Of(VT_UNKNOWN);
    source.punkVal = &object;
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_EQ(object.refs, 2u);
    VariantClear(&copy);
    EXPECT_EQ(object.refs, 1u);

    VARIANT text = Str(u"a\0b"), textCopy;
    VariantInit(&textCopy);
    // Str stopped at the zero and stored just "a". Passing the length 3 stores all three
    // characters, so the copy is tested on text that a terminator search would cut short.
    SysReAllocStringLen(&text.bstrVal, u"a\0b", 3);
    ASSERT_EQ(VariantCopy(&textCopy, &text), S_OK);
    // Different pointers show that the characters were duplicated, so each VARIANT can be cleared
    // on its own.
    EXPECT_NE(textCopy.bstrVal, text.bstrVal);
    EXPECT_EQ(SysStringLen(textCopy.bstrVal), 3u);
    VariantClear(&text);
    VariantClear(&textCopy);
}

// VariantCopyInd removes the VT_BYREF level: a reference to a LONG becomes a plain VT_I4 holding
// 9, and a reference to a VARIANT yields a copy of the inner value with the inner type.
TEST(VariantCopyInd, CopiesWhatAReferencePointsAt)
{
    LONG number = 9;
    VARIANT ref = Of(VT_BYREF | VT_I4);
    ref.plVal = &number;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantCopyInd(&out, &ref), S_OK);
    EXPECT_EQ(out.vt, VT_I4);
    EXPECT_EQ(out.lVal, 9);

    VARIANT inner = Str(u"deep");
    VARIANT refVariant = Of(VT_BYREF | VT_VARIANT);
    refVariant.pvarVal = &inner;
    ASSERT_EQ(VariantCopyInd(&out, &refVariant), S_OK);
    EXPECT_EQ(out.vt, VT_BSTR);
    EXPECT_EQ(Text(out), u"deep");
    EXPECT_NE(out.bstrVal, inner.bstrVal);
    VariantClear(&out);
    VariantClear(&inner);

    VARIANT dangling = Of(VT_BYREF | VT_I4);
    EXPECT_EQ(VariantCopyInd(&out, &dangling), E_INVALIDARG);
}

TEST(SafeArray, BytesThroughAccessData)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, 4);
    ASSERT_NE(array, nullptr);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    std::memcpy(data, "\x01\x02\x03\x04", 4);
    // SafeArrayAccessData locked the array, so it cannot be destroyed until the matching
    // SafeArrayUnaccessData.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    ASSERT_EQ(SafeArrayUnaccessData(array), S_OK);
    // Both start at -1, a value neither bound can have here, so a call that writes nothing is
    // noticed. Bounds are inclusive: four elements from 0 end at 3, which makes index 4 the first
    // bad one.
    LONG lower = -1, upper = -1;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 3);
    LONG index = 2;
    BYTE value = 0;
    ASSERT_EQ(SafeArrayGetElement(array, &index, &value), S_OK);
    EXPECT_EQ(value, 3);
    index = 4;
    EXPECT_EQ(SafeArrayGetElement(array, &index, &value), DISP_E_BADINDEX);
    VARTYPE vt = 0;
    EXPECT_EQ(SafeArrayGetVartype(array, &vt), S_OK);
    EXPECT_EQ(vt, VT_UI1);

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(SafeArrayCopy(array, &copy), S_OK);
    EXPECT_EQ(std::memcmp(copy->pvData, array->pvData, 4), 0);
    EXPECT_EQ(SafeArrayDestroy(copy), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(SafeArray, InterfaceElementsHoldReferences)
{
    CountingObject object;
    // The vector starts at 1 and has one element, so 1 is its single valid index.
    SAFEARRAY* array = SafeArrayCreateVector(VT_UNKNOWN, 1, 1);
    LONG index = 1;
    // An interface is passed as the pointer itself, not its address. The parameter is a void
    // pointer, so the cast is needed to choose the IUnknown base explicitly.
    ASSERT_EQ(SafeArrayPutElement(array, &index, static_cast<IUnknown*>(&object)), S_OK);
    EXPECT_EQ(object.refs, 2u);
    ASSERT_EQ(SafeArrayDestroy(array), S_OK);
    EXPECT_EQ(object.refs, 1u);
}
} // namespace
