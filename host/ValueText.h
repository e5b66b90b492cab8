// Automation values as the terminal reads and shows them: literals of the command language to
// VARIANTs, VARIANTs and HRESULTs to text (UTF-8).
#pragma once

#include "platform/container/OleVariant.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host
{
// Blanks (spaces and tabs) cut from both ends.
std::string Trim(const std::string& text);
// Terminal text (UTF-8) to and from UTF-16.
std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view utf8);

// One argument as written: quoted ("...", with \" \\ \n \r \t escapes) or bare.
struct Token
{
    std::string text; // UTF-8, escapes resolved
    bool quoted = false;
};

// Splits a line at blanks into tokens. Nothing (and *error says why) for an unterminated
// quote or an unknown escape.
std::optional<std::vector<Token>> SplitTokens(const std::string& line, std::string* error);

// A token's value: quoted text is a string (VT_BSTR); bare `true`/`false` (any case) a
// VT_BOOL; a decimal integer or 0x hexadecimal number that fits 32 bits a VT_I4; a decimal
// number with a point or exponent a VT_R8; any other bare word a string.
OleVariant ValueOf(const Token& token);

// The value of `put`: the rest of the line. One quoted string or one bare token reads as
// ValueOf; several bare words are one string, blanks included; a rest that begins with '@' is
// the contents of the file named after it (FileValue), blanks included.
std::optional<OleVariant> ValueOfRest(const std::string& rest, std::string* error);

// The contents of a file as a string (VT_BSTR): its bytes exactly as they are (no line-end
// translation, NUL bytes kept) read as code page 949 text. Nothing (and *error says why) when
// the file cannot be read or holds bytes that are not code page 949 text.
std::optional<OleVariant> FileValue(const std::string& path, std::string* error);
// An argument of `call`: a bare token "@FILE" is FileValue (FILE), any other token ValueOf.
std::optional<OleVariant> ArgumentValue(const Token& token, std::string* error);
// The file a `put` value or a `call` argument names with '@', or nothing.
std::optional<std::string> FileNamed(const std::string& text);
// The text of `type`: the rest of the line as it is, or one quoted text (blanks at its ends,
// escapes). Nothing (and *error says why) for a bad quote or more than one quoted text.
std::optional<std::string> TextOfRest(const std::string& rest, std::string* error);
// Terminal text in the ANSI code page, as the control and Word take typed text. Nothing (and
// *error says why) when it holds characters the code page lacks.
std::optional<std::string> AnsiOf(const std::string& utf8, std::string* error);

// A value as shown: strings quoted with the escapes above, booleans true/false, numbers in
// decimal, objects as "(object)", empty as "(empty)".
std::string ShowValue(const VARIANT& value);

// "0x80004001 E_NOTIMPL: <the system's message text>": the status in hexadecimal, its
// symbolic name when it is a common one, and FormatMessageA's text (UTF-8) or
// "no system message" when the system has none.
std::string ShowStatus(HRESULT hr);
// As ShowStatus, for what DllRegisterServer or DllUnregisterServer answered: their own failure
// codes (SELFREG_E_TYPELIB, SELFREG_E_CLASS) are defined by those calls, not by the system, so
// their meaning is given here.
std::string ShowRegistrationStatus(HRESULT hr);
} // namespace host
