// Literals of the command language and the text of values and statuses.
#include "host/ValueText.h"

#include "platform/com/comerror.h"
#include "platform/win/codepage.h"
#include "platform/win/message.h"
#include "platform/win/winerror.h"
#include "platform/win/winmem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace host
{
namespace
{
// Converts between the literals of the command language and variants, and puts status codes into
// words. SplitTokens cuts a line into bare words and unescaped quoted texts, and ValueOf gives
// each token a type from its look. ShowValue goes the other way; its strings use the same escape
// table as SplitTokens, so a printed string can be read back. Parsers return nothing on failure,
// and those that take an error pointer fill it in then and leave it alone on success.
struct Escape
{
    char written;
    char meant;
};
const Escape kEscapes[] = {{'"', '"'}, {'\\', '\\'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};

std::optional<LONG> IntegerOf(const std::string& s)
{
    if (s.empty())
        return std::nullopt;
    // The conversion functions set errno only on failure, so an old value would make a good number
    // look bad.
    errno = 0;
    char* end = nullptr;
    // A bare "0x" is too short to count as hexadecimal and then fails as decimal at the "x".
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex)
    {
        unsigned long long v = std::strtoull(s.c_str() + 2, &end, 16);
        // The sign test is needed because strtoull itself accepts a sign after the prefix, as in
        // "0x+5".
        if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull || s[2] == '-' || s[2] == '+')
            return std::nullopt;
        // Hexadecimal covers all 32 bits, so 0xFFFFFFFF becomes -1. Decimal is held to the signed
        // range instead: 2147483648 is no integer here and, having no decimal point, ends up as
        // text in ValueOf.
        return static_cast<LONG>(static_cast<DWORD>(v));
    }
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<LONG>(v);
}

std::optional<double> RealOf(const std::string& s)
{
    // A real needs a point or an exponent; "1.5" and "1e3" qualify, plain digits do not.
    if (s.empty() || s.find_first_of(".eE") == std::string::npos)
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The character check turns away forms strtod would accept, such as the hexadecimal "0x1.8". A
    // lone "." or "e" fails because strtod consumes nothing.
    if (errno != 0 || *end != '\0' || s.find_first_not_of("0123456789+-.eE") != std::string::npos)
        return std::nullopt;
    return v;
}

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        bool escaped = false;
        // Each character matches at most one entry, so it is escaped once: a"b becomes "a\"b".
        for (const Escape& e : kEscapes)
            if (c == e.meant)
            {
                out += '\\';
                out += e.written;
                escaped = true;
            }
        if (!escaped)
            out += c;
    }
    return out + "\"";
}

struct StatusName
{
    HRESULT hr;
    const char* name;
};
const StatusName kStatusNames[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_ABORT, "E_ABORT"},
    {E_FAIL, "E_FAIL"},
    {E_UNEXPECTED, "E_UNEXPECTED"},
    {E_ACCESSDENIED, "E_ACCESSDENIED"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {DISP_E_UNKNOWNINTERFACE, "DISP_E_UNKNOWNINTERFACE"},
    {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
    {DISP_E_PARAMNOTFOUND, "DISP_E_PARAMNOTFOUND"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
    {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
    {DISP_E_NONAMEDARGS, "DISP_E_NONAMEDARGS"},
    {DISP_E_BADVARTYPE, "DISP_E_BADVARTYPE"},
    {DISP_E_EXCEPTION, "DISP_E_EXCEPTION"},
    {DISP_E_OVERFLOW, "DISP_E_OVERFLOW"},
    {DISP_E_BADINDEX, "DISP_E_BADINDEX"},
    {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
    {DISP_E_PARAMNOTOPTIONAL, "DISP_E_PARAMNOTOPTIONAL"},
    {DISP_E_BADCALLEE, "DISP_E_BADCALLEE"},
    {CO_E_NOTINITIALIZED, "CO_E_NOTINITIALIZED"},
    {CO_E_CLASSSTRING, "CO_E_CLASSSTRING"},
    {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    {CO_E_ERRORINDLL, "CO_E_ERRORINDLL"},
    {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
    {REGDB_E_READREGDB, "REGDB_E_READREGDB"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE"},
};
} // namespace

std::string Trim(const std::string& text)
{
    size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    size_t e = text.find_last_not_of(" \t");
    // Both positions are inclusive, hence the + 1: for "  ab " they are 2 and 3, giving two
    // characters.
    return text.substr(b, e - b + 1);
}

std::string Utf8(std::u16string_view text)
{
    return platform::FromUtf16(text, CP_UTF8);
}

std::u16string Utf16(std::string_view utf8)
{
    return platform::ToUtf16(utf8, CP_UTF8);
}

std::optional<std::vector<Token>> SplitTokens(const std::string& line, std::string* error)
{
    std::vector<Token> tokens;
    size_t i = 0;
    while (i < line.size())
    {
        if (line[i] == ' ' || line[i] == '\t')
        {
            ++i;
            continue;
        }
        Token token;
        if (line[i] != '"')
        {
            // A bare word runs to the next blank; quotes and backslashes inside it are ordinary
            // characters.
            size_t end = line.find_first_of(" \t", i);
            if (end == std::string::npos)
                end = line.size();
            token.text = line.substr(i, end - i);
            tokens.push_back(token);
            i = end;
            continue;
        }
        // The flag keeps "5" in quotes a string instead of a number, and lets "" count as a token
        // with empty text.
        token.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size() && !closed)
        {
            char c = line[i++];
            if (c == '"')
            {
                closed = true;
            }
            else if (c == '\\')
            {
                // A backslash at the end of the line leaves the text open, so it is reported as a
                // missing closing quote.
                if (i >= line.size())
                    break;
                char written = line[i++];
                const Escape* found = nullptr;
                for (const Escape& e : kEscapes)
                    if (e.written == written)
                        found = &e;
                if (!found)
                {
                    *error = std::string("unknown escape \\") + written +
                             " (known: \\\" \\\\ \\n \\r \\t)";
                    return std::nullopt;
                }
                token.text += found->meant;
            }
            else
            {
                token.text += c;
            }
        }
        if (!closed)
        {
            *error = "a quoted text has no closing \"";
            return std::nullopt;
        }
        // Without this check "a"b would silently become two tokens.
        if (i < line.size() && line[i] != ' ' && line[i] != '\t')
        {
            *error = "a blank must follow a quoted text";
            return std::nullopt;
        }
        tokens.push_back(token);
    }
    return tokens;
}

OleVariant ValueOf(const Token& token)
{
    // The order is boolean, integer, real, then text: TRUE gives a boolean, 0x10 gives 16, 1.5 a
    // real and abc a string. Quoted tokens skip all of it.
    if (!token.quoted)
    {
        if (strcasecmp(token.text.c_str(), "true") == 0)
            return OleVariant::Bool(true);
        if (strcasecmp(token.text.c_str(), "false") == 0)
            return OleVariant::Bool(false);
        if (std::optional<LONG> n = IntegerOf(token.text))
            return OleVariant::I4(*n);
        if (std::optional<double> r = RealOf(token.text))
            return OleVariant::R8(*r);
    }
    return OleVariant::Text(Utf16(token.text).c_str());
}

std::optional<std::string> FileNamed(const std::string& text)
{
    std::string trimmed = Trim(text);
    if (trimmed.size() < 2 || trimmed[0] != '@')
        return std::nullopt;
    return Trim(trimmed.substr(1));
}

std::optional<OleVariant> FileValue(const std::string& path, std::string* error)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed)
    {
        *error = "cannot read " + path + ": " + std::strerror(readError);
        return std::nullopt;
    }
    std::u16string text;
    if (!platform::TryToUtf16(bytes, 949, text, platform::InvalidInput::Fail))
    {
        *error = path + " is not code page 949 text";
        return std::nullopt;
    }
    OleVariant value;
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return value;
}

std::optional<OleVariant> ArgumentValue(const Token& token, std::string* error)
{
    if (!token.quoted)
        if (std::optional<std::string> path = FileNamed(token.text))
            return FileValue(*path, error);
    return ValueOf(token);
}

std::optional<OleVariant> ValueOfRest(const std::string& rest, std::string* error)
{
    std::string text = Trim(rest);
    if (text.empty())
    {
        *error = "a value is missing";
        return std::nullopt;
    }
    if (std::optional<std::string> path = FileNamed(text))
        return FileValue(*path, error);
    if (text[0] == '"')
    {
        std::optional<std::vector<Token>> tokens = SplitTokens(text, error);
        if (!tokens)
            return std::nullopt;
        if (tokens->size() != 1)
        {
            *error = "one value only: put the whole text in quotes";
            return std::nullopt;
        }
        return ValueOf((*tokens)[0]);
    }
    bool oneWord = text.find_first_of(" \t") == std::string::npos;
    return ValueOf(Token{text, !oneWord});
}

std::optional<std::string> TextOfRest(const std::string& rest, std::string* error)
{
    const std::string trimmed = Trim(rest);
    if (trimmed.empty() || trimmed[0] != '"')
        return rest;
    std::optional<std::vector<Token>> tokens = SplitTokens(trimmed, error);
    if (!tokens)
        return std::nullopt;
    if (tokens->size() != 1)
    {
        *error = "one quoted text only";
        return std::nullopt;
    }
    return (*tokens)[0].text;
}

std::optional<std::string> AnsiOf(const std::string& utf8, std::string* error)
{
    std::string ansi;
    if (!platform::TryFromUtf16(Utf16(utf8), CP_ACP, ansi, platform::InvalidInput::Fail))
    {
        *error = "the text holds characters that code page " + std::to_string(GetACP()) + " lacks";
        return std::nullopt;
    }
    return ansi;
}

std::string ShowValue(const VARIANT& value)
{
    switch (value.vt)
    {
    case VT_EMPTY:
        return "(empty)";
    case VT_NULL:
        return "(null)";
    case VT_BOOL:
        return value.boolVal ? "true" : "false";
    case VT_BSTR:
        // A null BSTR counts as an empty string. Taking the length from SysStringLen keeps text
        // after an embedded NUL.
        return Quoted(Utf8(value.bstrVal
                               ? std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal))
                               : std::u16string_view()));
    case VT_DISPATCH:
    case VT_UNKNOWN:
        return value.punkVal ? "(object)" : "(no object)";
    case VT_ERROR:
        return "(error " + ShowStatus(value.scode) + ")";
    case VT_R4:
    case VT_R8:
    {
        // Converting first lets both real types share one format. With 15 significant digits 0.1
        // prints as "0.1" and 2.0 as "2".
        OleVariant r8;
        VariantChangeType(&r8, &value, 0, VT_R8);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", r8.dblVal);
        return buffer;
    }
    default:
    {
        // Integers and other convertible types take this path: an I4 of 5 prints as 5. If the
        // conversion fails, the type number is shown.
        OleVariant text;
        if (SUCCEEDED(VariantChangeType(&text, &value, 0, VT_BSTR)) && text.vt == VT_BSTR)
            return Utf8(text.AsText());
        return "(a value of type " + std::to_string(value.vt) + ")";
    }
    }
}

std::string ShowStatus(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string out = code;
    for (const StatusName& s : kStatusNames)
        if (s.hr == hr)
            out += std::string(" ") + s.name;
    LPSTR buffer = nullptr;
    DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer != nullptr)
        text.assign(buffer, n);
    if (buffer != nullptr)
        LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    out += ": " + (text.empty() ? std::string("no system message") : platform::AnsiToUtf8(text));
    return out;
}

std::string ShowRegistrationStatus(HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    if (hr == SELFREG_E_TYPELIB)
        return code + std::string(" SELFREG_E_TYPELIB: the module's type library could not be "
                                  "registered");
    if (hr == SELFREG_E_CLASS)
        return code + std::string(" SELFREG_E_CLASS: the module's classes could not be registered");
    return ShowStatus(hr);
}
} // namespace host
