// VARIANTs: initialisation, clearing (which releases what the VARIANT owns), copies and the
// coercions of VariantChangeType(Ex) between the automation types.
#include "platform/win/clock.h"
#include "platform/com/ComShared.h"
#include "platform/com/ole2.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace
{
// The single-value types that a VARIANT can carry by value. VT_EMPTY, VT_NULL and VT_VARIANT are
// left out because IsValidVariantType gives each its own rule about flags. A type added here also
// becomes a conversion target through IsSupportedTarget, so ConvertScalar or ChangeType must then
// handle it.
bool IsScalarType(VARTYPE vt)
{
    switch (vt)
    {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// The VARIANT types a VARIANT may hold: scalars, VT_EMPTY/VT_NULL, arrays of scalars or
// VARIANTs, and references to any of these (VT_VARIANT only by reference).
bool IsValidVariantType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    VARTYPE flags = vt & ~VT_TYPEMASK;
    // Only the by-reference and array flags may accompany a base type; any other bit makes the
    // whole type invalid before the base is looked at.
    if (flags & ~(VT_BYREF | VT_ARRAY))
        return false;
    // Empty and null carry no data, so there is nothing a reference or an array of them could
    // hold.
    if (base == VT_EMPTY || base == VT_NULL)
        return flags == 0;
    if (base == VT_VARIANT)
        return (flags & (VT_BYREF | VT_ARRAY)) != 0;
    return IsScalarType(base);
}

// Clears `dest` and moves `value` into it; when `dest` cannot be cleared, `value` is released
// and `dest` is left as it was.
HRESULT ReplaceVariant(VARIANT* dest, VARIANT& value)
{
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr))
    {
        // The caller has handed `value` over, so it must be released here on failure; otherwise
        // its string, array or object reference would leak.
        VariantClear(&value);
        return hr;
    }
    *dest = value;
    // The assignment copied the bits, so `value` still shows the same pointers although `dest` now
    // owns them. Callers must not clear it afterwards.
    return S_OK;
}

// Copies by byte length, not by characters, so embedded nulls and an odd trailing byte survive. A
// null BSTR stays null and counts as success; only a failed allocation is an error.
HRESULT CopyBstr(BSTR source, BSTR& out)
{
    out = nullptr;
    if (!source)
        return S_OK;
    out = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source), SysStringByteLen(source));
    return out ? S_OK : E_OUTOFMEMORY;
}

// A source value taken apart, so that every target type is made from few kinds.
struct Value
{
    // The kind decides which member below is meaningful: `i` for Signed and for Currency (in
    // ten-thousandths), `u` for Unsigned, `d` for Real and Date (in days), `b` for Bool, `text`
    // for Text.
    enum class Kind
    {
        Empty,
        Signed,
        Unsigned,
        Real,
        Bool,
        Currency,
        Date,
        Text,
    } kind = Kind::Empty;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
    bool single = false; // a VT_R4 source: formats with 7 digits
    bool b = false;
    std::u16string text;
};

// Plain scalar (not by reference, not an object, not an array) into a Value.
HRESULT Decompose(const VARIANT& v, Value& out)
{
    using K = Value::Kind;
    switch (v.vt)
    {
    case VT_EMPTY:
        out.kind = K::Empty;
        return S_OK;
    case VT_I1:
        out.kind = K::Signed, out.i = v.cVal;
        return S_OK;
    case VT_I2:
        out.kind = K::Signed, out.i = v.iVal;
        return S_OK;
    case VT_I4:
    case VT_INT:
        out.kind = K::Signed, out.i = v.lVal;
        return S_OK;
    case VT_I8:
        out.kind = K::Signed, out.i = v.llVal;
        return S_OK;
    case VT_UI1:
        out.kind = K::Unsigned, out.u = v.bVal;
        return S_OK;
    case VT_UI2:
        out.kind = K::Unsigned, out.u = v.uiVal;
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        out.kind = K::Unsigned, out.u = v.ulVal;
        return S_OK;
    case VT_UI8:
        out.kind = K::Unsigned, out.u = v.ullVal;
        return S_OK;
    case VT_R4:
        out.kind = K::Real, out.d = v.fltVal, out.single = true;
        return S_OK;
    case VT_R8:
        out.kind = K::Real, out.d = v.dblVal;
        return S_OK;
    case VT_DECIMAL:
    {
        // The 96-bit magnitude is Hi32 * 2^64 + Lo64, then divided by ten once per unit of scale:
        // Lo64 = 12345 with scale 2 gives 123.45. The result is kept as a double, so digits beyond
        // its precision are lost.
        long double mag = static_cast<long double>(v.decVal.Hi32) * 18446744073709551616.0L +
                          static_cast<long double>(v.decVal.Lo64);
        for (int s = 0; s < v.decVal.scale; ++s)
            mag /= 10;
        out.kind = K::Real;
        out.d = static_cast<double>((v.decVal.sign & 0x80) ? -mag : mag);
        return S_OK;
    }
    case VT_BOOL:
        out.kind = K::Bool, out.b = v.boolVal != VARIANT_FALSE;
        return S_OK;
    case VT_CY:
        // Stays in raw ten-thousandths: 1.5 is held as 15000. ToNumber and FormatCurrency do the
        // scaling.
        out.kind = K::Currency, out.i = v.cyVal.int64;
        return S_OK;
    case VT_DATE:
        out.kind = K::Date, out.d = v.date;
        return S_OK;
    case VT_BSTR:
        out.kind = K::Text;
        // The length comes from the BSTR, so embedded nulls are kept. A null BSTR has length 0 and
        // becomes empty text, which differs from VT_EMPTY: ToNumber turns Empty into 0 but rejects
        // empty text as a mismatch.
        out.text.assign(v.bstrVal ? v.bstrVal : u"", SysStringLen(v.bstrVal));
        return S_OK;
    // Objects, errors, VT_NULL, arrays and references end here. ChangeType deals with them before
    // it calls ConvertScalar.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

bool IsSpace(char16_t c)
{
    // Besides the ASCII blanks this takes the ideographic space (0x3000) and the no-break space
    // (0xA0), which can surround numbers in pasted or East Asian text.
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000 || c == 0xA0;
}

// Numbers as text: optional sign, digits with optional ',' grouping, a '.' fraction and an
// exponent, or "&H" hexadecimal; blanks around are allowed. Integral text without fraction or
// exponent is kept exact in `exact`.
bool ParseNumber(std::u16string_view s, double& value, bool& isExact, int64_t& exact)
{
    // Returns false on anything that is not entirely a number, including blank text. `exact` is
    // written only when `isExact` comes back true, while `value` is set on every success.
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a]))
        ++a;
    while (b > a && IsSpace(s[b - 1]))
        --b;
    s = s.substr(a, b - a);
    if (s.empty())
        return false;
    if (s.size() > 2 && s[0] == u'&' && (s[1] == u'H' || s[1] == u'h'))
    {
        uint64_t h = 0;
        for (size_t i = 2; i < s.size(); ++i)
        {
            int digit = platform::HexDigitValue(s[i]);
            // The range test comes before the shift, so the top four bits are still free and no
            // digit is pushed out. Sixteen significant digits fit; a seventeenth is refused.
            if (digit < 0 || h > (std::numeric_limits<uint64_t>::max() >> 4))
                return false;
            h = (h << 4) | static_cast<uint64_t>(digit);
        }
        // VB hex literals are two's complement of their width: &HFFFF is -1 as a 16-bit value.
        int64_t signedValue = h <= 0xFFFF        ? static_cast<int16_t>(h)
                              : h <= 0xFFFFFFFFu ? static_cast<int32_t>(h)
                                                 : static_cast<int64_t>(h);
        // The sign depends on the size of the value: &H8000 becomes -32768, while &H10000 no
        // longer fits 16 bits, takes the 32-bit branch and stays 65536.
        value = static_cast<double>(signedValue);
        isExact = true;
        exact = signedValue;
        return true;
    }
    // Collects the text with grouping commas dropped, so that strtod and strtoll can read it in
    // one go: "1,234.5" is gathered as "1234.5".
    std::string ascii;
    size_t i = 0;
    if (s[i] == u'+' || s[i] == u'-')
        ascii += static_cast<char>(s[i++]);
    size_t digits = 0;
    bool lastWasDigit = false;
    for (; i < s.size(); ++i)
    {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9')
        {
            ascii += static_cast<char>(c);
            ++digits;
            lastWasDigit = true;
        }
        else if (c == u',' && lastWasDigit && i + 1 < s.size() && s[i + 1] >= u'0' &&
                 s[i + 1] <= u'9')
            lastWasDigit = false;
        else
            break;
    }
    bool integral = true;
    if (i < s.size() && s[i] == u'.')
    {
        // A point makes the number non-integral even without digits after it, so "5." is returned
        // as a real and not as an exact integer.
        integral = false;
        ascii += '.';
        for (++i; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            ascii += static_cast<char>(s[i]), ++digits;
    }
    // Digits on both sides of the point are counted together: ".5" and "5." pass, while a lone
    // sign or point fails.
    if (digits == 0)
        return false;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E'))
    {
        integral = false;
        ascii += 'e';
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            ascii += static_cast<char>(s[i++]);
        size_t expDigits = 0;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            ascii += static_cast<char>(s[i]), ++expDigits;
        // An exponent mark must be followed by digits, so "1e" and "1e+" are not numbers.
        if (expDigits == 0)
            return false;
    }
    // Whatever stopped the scan early, such as a letter or a second point, is left over here and
    // makes the whole text invalid.
    if (i != s.size())
        return false;
    value = std::strtod(ascii.c_str(), nullptr);
    isExact = false;
    if (integral)
    {
        // strtoll sets errno on overflow but does not reset it on success, so a stale value must
        // be removed first. Integers beyond int64_t are then left inexact and only `value` carries
        // them.
        errno = 0;
        long long ll = std::strtoll(ascii.c_str(), nullptr, 10);
        if (errno == 0)
        {
            isExact = true;
            exact = ll;
        }
    }
    return true;
}

// Only `a` is folded, and only its ASCII letters, so `b` must be passed in lower case or it can
// never match.
bool EqualsIgnoreCase(std::u16string_view a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
    {
        char16_t c = a[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != static_cast<unsigned char>(b[i]))
            return false;
    }
    return true;
}

// Returns a view into the caller's characters and copies nothing, so the text passed in must
// outlive the result.
std::u16string_view Trimmed(std::u16string_view s)
{
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

// A number in one of three exact-enough forms, for the integer, real and currency targets.
struct Number
{
    // The integer forms keep 64-bit values exact, which a double cannot do above 2^53. `form`
    // tells which of the three members below is set.
    enum class Form
    {
        Signed,
        Unsigned,
        Real
    } form = Form::Signed;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;
};

// Brings every kind down to one number: Empty is 0, True is -1, a date is its day count, and text
// must parse completely or the result is a type mismatch.
HRESULT ToNumber(const Value& v, Number& n)
{
    using K = Value::Kind;
    switch (v.kind)
    {
    case K::Empty:
        n.form = Number::Form::Signed, n.i = 0;
        return S_OK;
    case K::Signed:
        n.form = Number::Form::Signed, n.i = v.i;
        return S_OK;
    case K::Unsigned:
        n.form = Number::Form::Unsigned, n.u = v.u;
        return S_OK;
    case K::Real:
    case K::Date:
        n.form = Number::Form::Real, n.d = v.d;
        return S_OK;
    case K::Bool:
        n.form = Number::Form::Signed, n.i = v.b ? -1 : 0;
        return S_OK;
    case K::Currency:
        // Whole amounts stay integers and so stay exact: 20000 becomes the integer 2. Only an
        // amount with a fraction, such as 15000, becomes a real, 1.5.
        if (v.i % 10000 == 0)
            n.form = Number::Form::Signed, n.i = v.i / 10000;
        else
            n.form = Number::Form::Real, n.d = static_cast<double>(v.i) / 10000.0;
        return S_OK;
    case K::Text:
    {
        double d = 0;
        bool exact = false;
        int64_t e = 0;
        if (!ParseNumber(v.text, d, exact, e))
            return DISP_E_TYPEMISMATCH;
        if (exact)
            n.form = Number::Form::Signed, n.i = e;
        else
            n.form = Number::Form::Real, n.d = d;
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// An integer of the target's range; reals round half to even, as automation does.
HRESULT ToInteger(const Number& n, int64_t min, uint64_t max, bool& negative, uint64_t& mag)
{
    switch (n.form)
    {
    case Number::Form::Signed:
        if (n.i < min || (n.i >= 0 && static_cast<uint64_t>(n.i) > max))
            return DISP_E_OVERFLOW;
        negative = n.i < 0;
        // Negating in unsigned arithmetic also works for the int64_t minimum, whose magnitude 2^63
        // has no signed form.
        mag = negative ? 0 - static_cast<uint64_t>(n.i) : static_cast<uint64_t>(n.i);
        return S_OK;
    case Number::Form::Unsigned:
        if (n.u > max)
            return DISP_E_OVERFLOW;
        negative = false;
        mag = n.u;
        return S_OK;
    case Number::Form::Real:
    {
        // NaN compares false with both bounds, so without this test it would get through to the
        // integer casts.
        if (std::isnan(n.d))
            return DISP_E_OVERFLOW;
        // Rounding comes before the range check, with ties to even in the default rounding mode:
        // 2.5 gives 2 and 3.5 gives 4. For an unsigned target -0.4 therefore becomes 0, while -0.6
        // becomes -1 and overflows.
        double r = std::nearbyint(n.d);
        // The upper bound is compared as max + 1, exclusive, because the 64-bit maxima are not
        // exact as doubles and round up to 2^63 and 2^64. Infinities are refused here too.
        if (r < static_cast<double>(min) || r >= static_cast<double>(max) + 1.0)
            return DISP_E_OVERFLOW;
        negative = r < 0;
        if (negative)
        {
            int64_t s = static_cast<int64_t>(r);
            mag = 0 - static_cast<uint64_t>(s);
        }
        else
        {
            mag = static_cast<uint64_t>(r);
            if (mag > max)
                return DISP_E_OVERFLOW;
        }
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

// Undoes the split made by ToInteger. The negation is again unsigned, so a magnitude of 2^63 comes
// back as the int64_t minimum.
int64_t SignedOf(bool negative, uint64_t mag)
{
    return negative ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
}

double RealOf(const Number& n)
{
    switch (n.form)
    {
    case Number::Form::Signed:
        return static_cast<double>(n.i);
    case Number::Form::Unsigned:
        return static_cast<double>(n.u);
    default:
        return n.d;
    }
}

// Widens byte by byte without decoding, which is enough for the ASCII text that the number and
// date formatters produce.
std::u16string Widen(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

std::string FormatReal(double d, bool single)
{
    // Also catches negative zero, which printf would write as "-0".
    if (d == 0)
        return "0";
    char buffer[64];
    // A VT_R4 source gets 7 digits, so a float 0.1 prints as 0.1 and not with the digits its
    // widening to double exposes. %G changes to an exponent for large or small values: 1e20 prints
    // as 1E+20.
    std::snprintf(buffer, sizeof buffer, single ? "%.7G" : "%.15G", d);
    return buffer;
}

// Works on integers only, so no rounding creeps in: 12500 gives "1.25" and -5000 gives "-0.5".
std::string FormatCurrency(int64_t scaled)
{
    bool negative = scaled < 0;
    uint64_t mag = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    std::string s = std::to_string(mag / 10000);
    unsigned fraction = static_cast<unsigned>(mag % 10000);
    if (fraction)
    {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%04u", fraction);
        std::string f = buffer;
        // Stops before the point, because a nonzero fraction has at least one nonzero digit among
        // its four.
        while (f.back() == '0')
            f.pop_back();
        s += f;
    }
    return negative ? "-" + s : s;
}

// Dates are days since 1899-12-30; the time of day is the fraction (of the absolute value,
// for dates before the epoch). Text form: "YYYY-MM-DD", with " HH:MM:SS" when there is a time.
constexpr double kMinDate = -657434.0; // 0100-01-01
// This is midnight at the start of the last day, so range checks compare against kMaxDate + 1 to
// admit times during that day.
constexpr double kMaxDate = 2958465.0; // 9999-12-31

using platform::CivilFromDays;
using platform::DaysFromCivil;

// The automation date's day 0, 1899-12-30, counted from 1970-01-01; a constant, so that nothing
// runs for it when the library loads.
constexpr int64_t kEpochDays = -25569;

// Splits the value by truncating towards zero: 2.5 is day 2 at noon, "1900-01-01 12:00:00", and
// -1.25 is day -1 with 0.25 of a day, "1899-12-29 06:00:00". The caller must have checked the date
// range.
std::string FormatDate(double date)
{
    double day = std::trunc(date);
    double fraction = std::fabs(date - day);
    int64_t seconds = static_cast<int64_t>(std::llround(fraction * 86400.0));
    if (seconds >= 86400)
    {
        seconds -= 86400;
        day += date < 0 ? -1 : 1;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(static_cast<int64_t>(day) + kEpochDays, y, m, d);
    char buffer[48];
    if (seconds == 0)
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    else
        std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02d:%02d:%02d",
                      static_cast<long long>(y), m, d, static_cast<int>(seconds / 3600),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buffer;
}

// Accepts the form FormatDate writes, also with the seconds left out or with one-digit fields.
// Non-ASCII characters make it fail, and `date` is written only on success.
bool ParseDate(std::u16string_view text, double& date)
{
    std::u16string_view s = Trimmed(text);
    std::string a(s.begin(), s.end());
    for (char16_t c : s)
        if (c > 0x7F)
            return false;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0, used = 0;
    // Each %n records how far a complete part reached, so `used` marks the end of the last one.
    // "2024-01-05 10" stops after the date with 10 of 13 characters used and is refused, as is any
    // trailing text.
    int fields = std::sscanf(a.c_str(), "%4d-%2d-%2d%n %2d:%2d%n:%2d%n", &y, &mo, &d, &used, &h,
                             &mi, &used, &sec, &used);
    if (fields < 3 || static_cast<size_t>(used) != a.size())
        return false;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59 || y < 100)
        return false;
    int64_t y2;
    unsigned m2, d2;
    int64_t days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    // Converting to days and back exposes days the month does not have: 31 February 2023 comes
    // back as 3 March, so the day differs.
    CivilFromDays(days, y2, m2, d2);
    if (static_cast<int>(d2) != d) // 31 February and the like
        return false;
    double offset = days - kEpochDays;
    double time = (h * 3600 + mi * 60 + sec) / 86400.0;
    // The time moves away from zero, matching FormatDate: 06:00 on 1899-12-29 is -1 - 0.25 =
    // -1.25, not -0.75.
    date = offset >= 0 ? offset + time : offset - time;
    return true;
}

// The words are tried first; other text falls through to the numeric rule, so "0.0" is false, "-1"
// is true and "abc" is a type mismatch.
HRESULT ToBool(const Value& v, VARIANT_BOOL& out)
{
    using K = Value::Kind;
    switch (v.kind)
    {
    case K::Empty:
        out = VARIANT_FALSE;
        return S_OK;
    case K::Bool:
        out = v.b ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    case K::Text:
    {
        std::u16string_view t = Trimmed(v.text);
        if (EqualsIgnoreCase(t, "true") || EqualsIgnoreCase(t, "#true#"))
        {
            out = VARIANT_TRUE;
            return S_OK;
        }
        if (EqualsIgnoreCase(t, "false") || EqualsIgnoreCase(t, "#false#"))
        {
            out = VARIANT_FALSE;
            return S_OK;
        }
        [[fallthrough]];
    }
    default:
    {
        Number n;
        HRESULT hr = ToNumber(v, n);
        if (FAILED(hr))
            return hr;
        bool nonzero = n.form == Number::Form::Signed     ? n.i != 0
                       : n.form == Number::Form::Unsigned ? n.u != 0
                                                          : n.d != 0;
        out = nonzero ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    }
}

HRESULT ToText(const Value& v, USHORT flags, std::u16string& out)
{
    using K = Value::Kind;
    switch (v.kind)
    {
    case K::Empty:
        out.clear();
        return S_OK;
    case K::Text:
        out = v.text;
        return S_OK;
    case K::Signed:
        out = Widen(std::to_string(v.i));
        return S_OK;
    case K::Unsigned:
        out = Widen(std::to_string(v.u));
        return S_OK;
    case K::Real:
        out = Widen(FormatReal(v.d, v.single));
        return S_OK;
    case K::Bool:
        // Both flags give the same English words, with no lookup by locale. Without them a Boolean
        // is written as its numeric value.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            out = v.b ? u"True" : u"False";
        else
            out = v.b ? u"-1" : u"0";
        return S_OK;
    case K::Currency:
        out = Widen(FormatCurrency(v.i));
        return S_OK;
    case K::Date:
        // Written as a negated "in range" test so that NaN, for which both comparisons are false,
        // is refused as well.
        if (!(v.d >= kMinDate && v.d <= kMaxDate + 1))
            return DISP_E_OVERFLOW;
        out = Widen(FormatDate(v.d));
        return S_OK;
    }
    return DISP_E_TYPEMISMATCH;
}

// Converts a plain scalar to a scalar target type.
HRESULT ConvertScalar(const VARIANT& src, USHORT flags, VARTYPE vt, VARIANT& out)
{
    Value v;
    HRESULT hr = Decompose(src, v);
    if (FAILED(hr))
        return hr;
    // `out` stays VT_EMPTY until the conversion has succeeded, so a caller that clears it after an
    // error finds nothing to release.
    VariantInit(&out);
    switch (vt)
    {
    case VT_EMPTY:
        return S_OK;
    case VT_NULL:
        // Only an empty source may become null; every other value would silently lose its content.
        if (v.kind != Value::Kind::Empty)
            return DISP_E_TYPEMISMATCH;
        out.vt = VT_NULL;
        return S_OK;
    case VT_BOOL:
        hr = ToBool(v, out.boolVal);
        break;
    case VT_BSTR:
    {
        std::u16string text;
        hr = ToText(v, flags, text);
        if (FAILED(hr))
            return hr;
        // The length is passed explicitly, so text with embedded nulls is copied whole.
        out.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!out.bstrVal)
            return E_OUTOFMEMORY;
        break;
    }
    case VT_R4:
    case VT_R8:
    case VT_DATE:
    case VT_CY:
    {
        Number n;
        // A date form is tried first and a plain number second, so both "1900-01-01" and "2" give
        // day 2.
        if (v.kind == Value::Kind::Text && vt == VT_DATE)
        {
            double date = 0;
            if (ParseDate(v.text, date))
            {
                out.date = date;
                break;
            }
        }
        hr = ToNumber(v, n);
        if (FAILED(hr))
            return hr;
        if (vt == VT_CY)
        {
            // Checked before the multiplication, because signed overflow would be undefined. The
            // largest whole amount accepted is 922337203685477.
            if (n.form == Number::Form::Signed &&
                (n.i > std::numeric_limits<int64_t>::max() / 10000 ||
                 n.i < std::numeric_limits<int64_t>::min() / 10000))
                return DISP_E_OVERFLOW;
            if (n.form == Number::Form::Signed)
            {
                out.cyVal.int64 = n.i * 10000;
                break;
            }
            if (v.kind == Value::Kind::Currency)
            {
                out.cyVal.int64 = v.i;
                break;
            }
            double scaled = std::nearbyint(RealOf(n) * 10000.0);
            // The upper limit is exclusive because 2^63 itself does not fit in int64_t. The
            // negated form also turns NaN into an overflow.
            if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
                return DISP_E_OVERFLOW;
            out.cyVal.int64 = static_cast<int64_t>(scaled);
            break;
        }
        double d = v.kind == Value::Kind::Currency ? static_cast<double>(v.i) / 10000.0 : RealOf(n);
        if (vt == VT_R4)
        {
            // Only finite values can overflow a float; infinities and NaN are passed on unchanged.
            if (std::isfinite(d) && std::fabs(d) > FLT_MAX)
                return DISP_E_OVERFLOW;
            out.fltVal = static_cast<float>(d);
        }
        else if (vt == VT_R8)
            out.dblVal = d;
        else
        {
            // Any number converted to a date must lie within the supported years; the negated test
            // also refuses NaN.
            if (!(d >= kMinDate && d < kMaxDate + 1))
                return DISP_E_OVERFLOW;
            out.date = d;
        }
        break;
    }
    default:
    {
        // The limits ToInteger enforces for each integer target. A type missing from the table is
        // not an integer target and ends as a type mismatch.
        struct Range
        {
            VARTYPE vt;
            int64_t min;
            uint64_t max;
        };
        static const Range ranges[] = {
            {VT_I1, -128, 127},
            {VT_UI1, 0, 0xFF},
            {VT_I2, -32768, 32767},
            {VT_UI2, 0, 0xFFFF},
            {VT_I4, std::numeric_limits<int32_t>::min(), 0x7FFFFFFF},
            {VT_INT, std::numeric_limits<int32_t>::min(), 0x7FFFFFFF},
            {VT_UI4, 0, 0xFFFFFFFFu},
            {VT_UINT, 0, 0xFFFFFFFFu},
            {VT_I8, std::numeric_limits<int64_t>::min(), 0x7FFFFFFFFFFFFFFFull},
            {VT_UI8, 0, std::numeric_limits<uint64_t>::max()},
        };
        const Range* range = nullptr;
        for (const Range& r : ranges)
            if (r.vt == vt)
                range = &r;
        if (!range)
            return DISP_E_TYPEMISMATCH;
        Number n;
        // True is all bits set in an unsigned target (0xFF for VT_UI1), -1 in a signed one.
        if (v.kind == Value::Kind::Bool && range->min == 0)
        {
            n.form = Number::Form::Unsigned;
            n.u = v.b ? range->max : 0;
        }
        else
        {
            hr = ToNumber(v, n);
            if (FAILED(hr))
                return hr;
        }
        bool negative = false;
        uint64_t mag = 0;
        hr = ToInteger(n, range->min, range->max, negative, mag);
        if (FAILED(hr))
            return hr;
        // Signed targets take `s` and unsigned ones `mag`. The casts below lose nothing, since
        // ToInteger has already kept the value within the target's range.
        int64_t s = SignedOf(negative, mag);
        switch (vt)
        {
        case VT_I1:
            out.cVal = static_cast<CHAR>(s);
            break;
        case VT_UI1:
            out.bVal = static_cast<BYTE>(mag);
            break;
        case VT_I2:
            out.iVal = static_cast<SHORT>(s);
            break;
        case VT_UI2:
            out.uiVal = static_cast<USHORT>(mag);
            break;
        case VT_I4:
        case VT_INT:
            out.lVal = static_cast<LONG>(s);
            break;
        case VT_UI4:
        case VT_UINT:
            out.ulVal = static_cast<ULONG>(mag);
            break;
        case VT_I8:
            out.llVal = s;
            break;
        // Only VT_UI8 is left here, since the table lookup has refused every type it does not
        // list.
        default:
            out.ullVal = mag;
            break;
        }
        break;
    }
    }
    if (FAILED(hr))
        return hr;
    out.vt = vt;
    return S_OK;
}

// VT_DECIMAL can be converted from but not to, and references are never a target. Arrays and
// VT_ERROR are allowed here, but ChangeType accepts them only when the source already has exactly
// that type.
bool IsSupportedTarget(VARTYPE vt)
{
    return vt == VT_EMPTY || vt == VT_NULL || (IsScalarType(vt) && vt != VT_DECIMAL) ||
           ((vt & VT_ARRAY) && IsValidVariantType(vt) && !(vt & VT_BYREF));
}

HRESULT ChangeType(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt,
                   int depth);

// The value of an object: its DISPID_VALUE property.
HRESULT ValueOfObject(const VARIANT& object, LCID lcid, USHORT flags, VARTYPE vt, VARIANT& out,
                      int depth)
{
    // Depth starts at 0 and grows with each object whose value is itself an object. Five levels
    // are read and the sixth gives a mismatch, which ends chains of objects that return each other
    // or themselves.
    if ((flags & VARIANT_NOVALUEPROP) || depth > 4 || !object.punkVal)
        return DISP_E_TYPEMISMATCH;
    IDispatch* dispatch = nullptr;
    if (object.vt == VT_DISPATCH)
    {
        dispatch = object.pdispVal;
        // Takes a reference to match the one QueryInterface gives in the other branch, so the
        // single Release after Invoke is right for both.
        dispatch->AddRef();
    }
    else if (FAILED(object.punkVal->QueryInterface(IID_IDispatch,
                                                   reinterpret_cast<void**>(&dispatch))) ||
             !dispatch)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VARIANT value;
    VariantInit(&value);
    HRESULT hr = dispatch->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value,
                                  nullptr, nullptr);
    dispatch->Release();
    if (FAILED(hr))
    {
        // A failing Invoke may still have stored something in `value`.
        VariantClear(&value);
        // An object without a default property simply cannot be converted, so that case is
        // reported as a type mismatch; other errors from the object reach the caller unchanged.
        return hr == DISP_E_MEMBERNOTFOUND ? DISP_E_TYPEMISMATCH : hr;
    }
    // `out` must already be initialised, because the nested call ends in ReplaceVariant, which
    // clears it first.
    hr = ChangeType(&out, &value, lcid, flags, vt, depth + 1);
    VariantClear(&value);
    return hr;
}

HRESULT ChangeType(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt,
                   int depth)
{
    if (!dest || !src)
        return E_INVALIDARG;
    if (!IsValidVariantType(src->vt))
        return DISP_E_BADVARTYPE;
    if (!IsSupportedTarget(vt))
        return DISP_E_BADVARTYPE;
    VARIANT source;
    VariantInit(&source);
    // Works on an independent copy with references resolved, so `dest` and `src` may be the same
    // VARIANT and `dest` stays untouched if the conversion fails.
    HRESULT hr = VariantCopyInd(&source, src);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    if (source.vt == vt)
        result = source, VariantInit(&source);
    else if ((source.vt & VT_ARRAY) || (vt & VT_ARRAY) || source.vt == VT_NULL ||
             source.vt == VT_ERROR || vt == VT_ERROR)
        hr = (source.vt == VT_NULL && vt == VT_EMPTY) ? S_OK : DISP_E_TYPEMISMATCH;
    else if (vt == VT_DISPATCH || vt == VT_UNKNOWN)
    {
        // Empty gives a null interface pointer and so does a null object pointer. Asking a null
        // object for a scalar is a type mismatch instead, decided in ValueOfObject.
        if (source.vt == VT_EMPTY)
            result.vt = vt, result.punkVal = nullptr;
        else if (source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN)
        {
            if (!source.punkVal)
                result.vt = vt, result.punkVal = nullptr;
            else if (vt == VT_UNKNOWN)
            {
                hr = source.punkVal->QueryInterface(IID_IUnknown,
                                                    reinterpret_cast<void**>(&result.punkVal));
                // The type is set only on success, so that clearing `result` after a failed query
                // releases no pointer.
                if (SUCCEEDED(hr))
                    result.vt = VT_UNKNOWN;
            }
            else
            {
                hr = source.punkVal->QueryInterface(IID_IDispatch,
                                                    reinterpret_cast<void**>(&result.pdispVal));
                if (SUCCEEDED(hr))
                    result.vt = VT_DISPATCH;
            }
        }
        else
            hr = DISP_E_TYPEMISMATCH;
    }
    else if (source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN)
        hr = ValueOfObject(source, lcid, flags, vt, result, depth);
    else
        hr = ConvertScalar(source, flags, vt, result);
    VariantClear(&source);
    if (FAILED(hr))
    {
        VariantClear(&result);
        return hr;
    }
    return ReplaceVariant(dest, result);
}
} // namespace

extern "C"
{
    // Releases nothing, so use it only on fresh storage or on a VARIANT whose contents have been
    // moved elsewhere; VariantClear is the one for a VARIANT that still owns something.
    WINAPI_EXPORT void STDAPICALLTYPE VariantInit(VARIANTARG* pvarg)
    {
        if (!pvarg)
            return;
        std::memset(pvarg, 0, sizeof *pvarg);
        pvarg->vt = VT_EMPTY;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE VariantClear(VARIANTARG* pvarg)
    {
        if (!pvarg)
            return E_INVALIDARG;
        VARTYPE vt = pvarg->vt;
        // An unknown type is reported and left alone, since nothing tells which member is in use.
        // Uninitialised storage must therefore go through VariantInit first.
        if (!IsValidVariantType(vt))
            return DISP_E_BADVARTYPE;
        // A by-reference VARIANT only borrows its target, so clearing it forgets the pointer and
        // leaves the target as it is.
        if (!(vt & VT_BYREF))
        {
            if (vt & VT_ARRAY)
            {
                HRESULT hr = SafeArrayDestroy(pvarg->parray);
                // If the array cannot be destroyed, the VARIANT keeps it and stays unchanged;
                // ReplaceVariant relies on this.
                if (FAILED(hr))
                    return hr;
            }
            else if (vt == VT_BSTR)
                SysFreeString(pvarg->bstrVal);
            else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && pvarg->punkVal)
                pvarg->punkVal->Release();
        }
        // After a release the stale pointer is wiped, so a second VariantClear does nothing.
        std::memset(pvarg, 0, sizeof *pvarg);
        pvarg->vt = VT_EMPTY;
        return S_OK;
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE VariantCopy(VARIANTARG* pvargDest,
                                                     const VARIANTARG* pvargSrc)
    {
        if (!pvargDest || !pvargSrc)
            return E_INVALIDARG;
        // Nothing needs doing for a self-copy, and `pvargDest` must not be cleared as it is also
        // the source.
        if (pvargDest == pvargSrc)
            return S_OK;
        if (!IsValidVariantType(pvargSrc->vt))
            return DISP_E_BADVARTYPE;
        // Until the owned pointer is replaced below, this copy shares it with the source. The
        // early error returns therefore leave `copy` uncleared, or they would free the source's
        // data.
        VARIANT copy = *pvargSrc;
        VARTYPE vt = pvargSrc->vt;
        if (!(vt & VT_BYREF))
        {
            if (vt & VT_ARRAY)
            {
                HRESULT hr = SafeArrayCopy(pvargSrc->parray, &copy.parray);
                if (FAILED(hr))
                    return hr;
            }
            else if (vt == VT_BSTR)
            {
                HRESULT hr = CopyBstr(pvargSrc->bstrVal, copy.bstrVal);
                if (FAILED(hr))
                    return hr;
            }
            else if ((vt == VT_DISPATCH || vt == VT_UNKNOWN) && copy.punkVal)
                copy.punkVal->AddRef();
        }
        return ReplaceVariant(pvargDest, copy);
    }

    // Copies what a by-reference VARIANT points at; other VARIANTs are copied as they are.
    WINAPI_EXPORT HRESULT STDAPICALLTYPE VariantCopyInd(VARIANT* pvarDest,
                                                        const VARIANTARG* pvargSrc)
    {
        if (!pvarDest || !pvargSrc)
            return E_INVALIDARG;
        if (!(pvargSrc->vt & VT_BYREF))
            return VariantCopy(pvarDest, pvargSrc);
        if (!IsValidVariantType(pvargSrc->vt))
            return DISP_E_BADVARTYPE;
        if (!pvargSrc->byref)
            return E_INVALIDARG;
        VARTYPE vt = pvargSrc->vt & ~VT_BYREF;
        VARIANT value;
        VariantInit(&value);
        HRESULT hr = S_OK;
        if (vt == VT_VARIANT)
        {
            const VARIANT* inner = pvargSrc->pvarVal;
            // The inner VARIANT may refer to a scalar or an array but not to another VARIANT, so
            // the recursion goes at most one level deeper and cannot loop.
            if (inner->vt == (VT_BYREF | VT_VARIANT))
                return E_INVALIDARG;
            hr = VariantCopyInd(&value, inner);
        }
        else if (vt & VT_ARRAY)
        {
            hr = SafeArrayCopy(*pvargSrc->pparray, &value.parray);
            if (SUCCEEDED(hr))
                value.vt = vt;
        }
        else
        {
            // `view` is a by-value VARIANT that borrows the referenced data. It must never be
            // cleared; VariantCopy below makes the copy or takes the reference that `value` owns.
            VARIANT view;
            VariantInit(&view);
            switch (vt)
            {
            case VT_I1:
            case VT_UI1:
                view.bVal = *pvargSrc->pbVal;
                break;
            case VT_I2:
            case VT_UI2:
            case VT_BOOL:
                view.iVal = *pvargSrc->piVal;
                break;
            case VT_I4:
            case VT_UI4:
            case VT_INT:
            case VT_UINT:
            case VT_ERROR:
            case VT_R4:
                // Copies the raw four bytes, so one case serves integers, error codes and floats;
                // the type set later decides how they are read.
                std::memcpy(&view.lVal, pvargSrc->byref, 4);
                break;
            case VT_I8:
            case VT_UI8:
            case VT_R8:
            case VT_CY:
            case VT_DATE:
                std::memcpy(&view.llVal, pvargSrc->byref, 8);
                break;
            case VT_BSTR:
            case VT_DISPATCH:
            case VT_UNKNOWN:
                // Strings and interface pointers share the union's pointer slot, so one read of
                // the referenced pointer covers all three.
                view.byref = *static_cast<void**>(pvargSrc->byref);
                break;
            case VT_DECIMAL:
                view.decVal = *pvargSrc->pdecVal;
                break;
            default:
                return DISP_E_BADVARTYPE;
            }
            // Set after the switch because, in the Windows layout, a DECIMAL overlays the whole
            // VARIANT including `vt`, and storing one would overwrite the type.
            view.vt = vt;
            hr = VariantCopy(&value, &view);
        }
        if (FAILED(hr))
            return hr;
        // `value` is complete and independent before the destination is cleared, so `pvarDest` may
        // be the source itself or the VARIANT it points at.
        return ReplaceVariant(pvarDest, value);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE VariantChangeTypeEx(VARIANTARG* pvargDest,
                                                             const VARIANTARG* pvarSrc, LCID lcid,
                                                             USHORT wFlags, VARTYPE vt)
    {
        // The locale is only passed on to an object's Invoke when its default property is read;
        // numbers, dates and Booleans convert the same way for every locale.
        return ChangeType(pvargDest, pvarSrc, lcid, wFlags, vt, 0);
    }

    WINAPI_EXPORT HRESULT STDAPICALLTYPE VariantChangeType(VARIANTARG* pvargDest,
                                                           const VARIANTARG* pvarSrc, USHORT wFlags,
                                                           VARTYPE vt)
    {
        return ChangeType(pvargDest, pvarSrc, LOCALE_USER_DEFAULT, wFlags, vt, 0);
    }
}
