// Registry hives in memory and on disk.
//
// File format (<root>/registry/<hive>.reg, code-page text, one item per line):
//   QUILLARET REGISTRY 2                     first line
//   ; comment                                ignored, as are blank lines
//   []                                       the hive root
//   [2:Company]                              a key: its depth below the root, and its name; it
//                                            is a sub-key of the nearest key line above it
//                                            whose depth is one less. In names '%', '[', ']'
//                                            and control bytes are written as %HH
//   @=sz:"text"                              the default value
//   "Name"=sz:"text"                         REG_SZ; in quotes \\, \" and \xHH escapes
//   "Name"=expand_sz:"%windir%\\x"           REG_EXPAND_SZ
//   "Name"=multi_sz:"one","two"              REG_MULTI_SZ
//   "Name"=dword:0000000a                    REG_DWORD (hex)
//   "Name"=qword:000000000000000a            REG_QWORD (hex)
//   "Name"=hex(3):01,ff                      any type and bytes, also data of odd shape
// Every key has its own line, so that empty keys are kept. Keys follow each other depth first
// in name order; values in their order of creation. A key line names only its own key, so the
// file grows with the number of keys, not with their depth.
//
// Files of the first format ("QUILLARET REGISTRY 1") are read too: there a key line holds the
// key's whole path from the hive root, "[Software\Company\App]" ("[]": the root). They are
// written in the second format with the next change.
//
// Reading keeps every line it can: a line that cannot be read is left out with the values
// below it (and, for a key line, the keys below it), and so is a key deeper than 512 levels or
// with a name longer than 255 characters, or a value name longer than 16,383 characters.
#include "platform/com/RegistryHive.h"
#include "platform/com/ComShared.h"
#include "platform/com/winreg.h"
#include "platform/eventlog/eventlog.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/ReplaceHostFile.h"
#include "platform/win/paths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace platform
{
namespace
{
constexpr std::string_view kHeader1 = "QUILLARET REGISTRY 1";
constexpr std::string_view kHeader2 = "QUILLARET REGISTRY 2";
constexpr size_t kProblemsNamed = 5; // problems spelled out in a report; the rest are counted

// The event log's view of the registry's problems.
constexpr const char* kEventSource = "Registry";
constexpr DWORD kEventHiveDamaged = 1;
constexpr DWORD kEventHiveNotWritten = 2;

std::atomic<size_t> g_fileWrites{0};

// Tells FoldRegistryName which bytes open a two-byte character; on code pages not listed here
// every byte stands alone.
bool IsLeadByteOfAcp(unsigned char b)
{
    switch (AnsiCodePage())
    {
    case 932:
        return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950:
        return b >= 0x81 && b <= 0xFE;
    default:
        return false;
    }
}

// Masks to the low four bits, so callers can pass a whole byte to get its second digit.
char HexDigit(unsigned v)
{
    return "0123456789abcdef"[v & 0xF];
}

int HexValue(char c)
{
    return platform::HexDigitValue(static_cast<unsigned char>(c));
}

// Brackets are escaped because they delimit the key line, '%' because it opens an escape, and
// control bytes because a newline would split the line. For example, "a[1]" becomes "a%5b1%5d".
// The backslash is left as it is, since it separates the parts of a path.
std::string EscapeKeyName(std::string_view s)
{
    std::string out;
    for (unsigned char c : s)
    {
        if (c < 0x20 || c == 0x7F || c == '%' || c == '[' || c == ']')
        {
            out += '%';
            out += HexDigit(c >> 4);
            out += HexDigit(c);
        }
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool UnescapeKeyName(std::string_view s, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] != '%')
        {
            out += s[i];
            continue;
        }
        // Both digits must be present: in "%4" the index 0 + 2 reaches the size 2 and the name is
        // refused, while "%41" passes.
        if (i + 2 >= s.size())
            return false;
        int h = HexValue(s[i + 1]), l = HexValue(s[i + 2]);
        if (h < 0 || l < 0)
            return false;
        out += static_cast<char>(h * 16 + l);
        i += 2;
    }
    return true;
}

// Goes byte by byte, so a trail byte of a double-byte character that equals a backslash is doubled
// too. Unquote reads in the same bytewise way, so the original bytes come back.
std::string Quote(std::string_view s)
{
    std::string out = "\"";
    for (unsigned char c : s)
    {
        if (c == '\\' || c == '"')
        {
            out += '\\';
            out += static_cast<char>(c);
        }
        else if (c < 0x20 || c == 0x7F)
        {
            out += "\\x";
            out += HexDigit(c >> 4);
            out += HexDigit(c);
        }
        else
            out += static_cast<char>(c);
    }
    return out + "\"";
}

// Reads a quoted string at text[pos]; pos ends after the closing quote.
bool Unquote(std::string_view text, size_t& pos, std::string& out)
{
    out.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    for (++pos; pos < text.size(); ++pos)
    {
        char c = text[pos];
        if (c == '"')
        {
            ++pos;
            return true;
        }
        if (c != '\\')
        {
            out += c;
            continue;
        }
        // A backslash as the last character has nothing to escape, so the string is refused.
        if (++pos >= text.size())
            return false;
        c = text[pos];
        if (c == '\\' || c == '"')
            out += c;
        else if (c == 'x' && pos + 2 < text.size())
        {
            int h = HexValue(text[pos + 1]), l = HexValue(text[pos + 2]);
            if (h < 0 || l < 0)
                return false;
            out += static_cast<char>(h * 16 + l);
            // Leaves pos on the second hex digit; the loop's own increment then moves past it.
            pos += 2;
        }
        else
            return false;
    }
    // The text ended before a closing quote.
    return false;
}

// Splits REG_MULTI_SZ data into its strings; false when it is not well formed (each string
// NUL-terminated, none empty, a final NUL).
bool SplitMultiString(const std::vector<BYTE>& data, std::vector<std::string>& parts)
{
    parts.clear();
    if (data.empty() || data.back() != 0)
        return false;
    // A lone NUL is the empty list: success with no parts, written as "multi_sz:" with nothing
    // after it.
    if (data.size() == 1)
        return true;
    if (data.size() < 2 || data[data.size() - 2] != 0)
        return false;
    std::string current;
    // Stops short of the final NUL, which ends the list and not a string. The bytes a,0,b,0,0 give
    // "a" and "b"; the bytes 0,0 fail on an empty string and so are written as hex.
    for (size_t i = 0; i + 1 < data.size(); ++i)
    {
        if (data[i] == 0)
        {
            if (current.empty())
                return false;
            parts.push_back(current);
            current.clear();
        }
        else
            current += static_cast<char>(data[i]);
    }
    return current.empty();
}

// True only when the sole NUL is the last byte. ParseValue appends exactly one NUL to the quoted
// text, so data of another shape has to be written as hex to keep its bytes.
bool IsPlainString(const std::vector<BYTE>& data)
{
    if (data.empty() || data.back() != 0)
        return false;
    for (size_t i = 0; i + 1 < data.size(); ++i)
        if (data[i] == 0)
            return false;
    return true;
}

std::string FormatHex(uint64_t v, int digits)
{
    std::string s(static_cast<size_t>(digits), '0');
    // Fills from the right, which leaves leading zeros in place: 10 with 8 digits gives
    // "0000000a". Bits beyond the requested digits are dropped.
    for (int i = digits - 1; i >= 0; --i, v >>= 4)
        s[static_cast<size_t>(i)] = HexDigit(static_cast<unsigned>(v));
    return s;
}

// Uses the readable form only when the data has the exact shape ParseValue would rebuild; the rest
// falls through to the hex form, which keeps type and bytes as they are.
std::string FormatValue(const RegistryValue& v)
{
    std::string line = v.name.empty() ? "@=" : Quote(v.name) + "=";
    const std::vector<BYTE>& d = v.data;
    std::vector<std::string> parts;
    if ((v.type == REG_SZ || v.type == REG_EXPAND_SZ) && IsPlainString(d))
        return line + (v.type == REG_SZ ? "sz:" : "expand_sz:") +
               Quote(std::string(d.begin(), d.end() - 1));
    if (v.type == REG_MULTI_SZ && SplitMultiString(d, parts))
    {
        line += "multi_sz:";
        for (size_t i = 0; i < parts.size(); ++i)
            line += (i ? "," : "") + Quote(parts[i]);
        return line;
    }
    // The data is little-endian: 0a,00,00,00 gives 0000000a. The top byte is widened before its
    // shift so that a set high bit does not land in the sign of an int.
    if (v.type == REG_DWORD && d.size() == 4)
        return line +
               "dword:" + FormatHex(d[0] | (d[1] << 8) | (d[2] << 16) | (uint64_t(d[3]) << 24), 8);
    if (v.type == REG_QWORD && d.size() == 8)
    {
        uint64_t q = 0;
        // Starts at the last byte, which is the most significant one.
        for (int i = 7; i >= 0; --i)
            q = (q << 8) | d[static_cast<size_t>(i)];
        return line + "qword:" + FormatHex(q, 16);
    }
    // A REG_DWORD holding only 01,02,03 comes out as "hex(4):01,02,03". Empty data leaves nothing
    // after the colon.
    line += "hex(" + std::to_string(v.type) + "):";
    for (size_t i = 0; i < d.size(); ++i)
    {
        if (i)
            line += ',';
        line += HexDigit(d[i] >> 4);
        line += HexDigit(d[i]);
    }
    return line;
}

// Demands the exact number of digits, so shortened numbers are refused. On failure v may hold a
// partial result.
bool ParseHexNumber(std::string_view s, int digits, uint64_t& v)
{
    if (s.size() != static_cast<size_t>(digits))
        return false;
    v = 0;
    for (char c : s)
    {
        int h = HexValue(c);
        if (h < 0)
            return false;
        v = (v << 4) | static_cast<uint64_t>(h);
    }
    return true;
}

// Inverse of FormatValue. On failure v may be partly filled, and Parse then drops it.
bool ParseValue(std::string_view line, RegistryValue& v)
{
    size_t pos = 0;
    if (line.substr(0, 2) == "@=")
    {
        v.name.clear();
        pos = 2;
    }
    else
    {
        // An empty quoted name is refused, as the default value is spelled "@".
        if (!Unquote(line, pos, v.name) || pos >= line.size() || line[pos] != '=' || v.name.empty())
            return false;
        ++pos;
    }
    // Searching from after the '=' keeps a colon inside the quoted name from being taken for the
    // end of the kind.
    size_t colon = line.find(':', pos);
    if (colon == std::string_view::npos)
        return false;
    std::string_view kind = line.substr(pos, colon - pos);
    std::string_view rest = line.substr(colon + 1);
    v.data.clear();
    if (kind == "sz" || kind == "expand_sz")
    {
        v.type = kind == "sz" ? REG_SZ : REG_EXPAND_SZ;
        size_t p = 0;
        std::string text;
        // The closing quote must end the line; anything after it is an error.
        if (!Unquote(rest, p, text) || p != rest.size())
            return false;
        v.data.assign(text.begin(), text.end());
        v.data.push_back(0);
        return true;
    }
    if (kind == "multi_sz")
    {
        v.type = REG_MULTI_SZ;
        size_t p = 0;
        // With nothing after the colon the loop is skipped and only the final NUL is stored, the
        // empty list that SplitMultiString accepts.
        while (p < rest.size())
        {
            std::string part;
            if (!Unquote(rest, p, part) || part.empty())
                return false;
            v.data.insert(v.data.end(), part.begin(), part.end());
            v.data.push_back(0);
            if (p < rest.size() && rest[p++] != ',')
                return false;
        }
        // Ends the list after the NUL of its last string: "one","two" becomes one,0,two,0,0.
        v.data.push_back(0);
        return true;
    }
    uint64_t n = 0;
    if (kind == "dword")
    {
        if (!ParseHexNumber(rest, 8, n))
            return false;
        v.type = REG_DWORD;
        // Stores the low byte first by shifting, whatever the byte order of the host.
        for (int i = 0; i < 4; ++i)
            v.data.push_back(static_cast<BYTE>(n >> (8 * i)));
        return true;
    }
    if (kind == "qword")
    {
        if (!ParseHexNumber(rest, 16, n))
            return false;
        v.type = REG_QWORD;
        for (int i = 0; i < 8; ++i)
            v.data.push_back(static_cast<BYTE>(n >> (8 * i)));
        return true;
    }
    // "hex(" and ")" take five characters, so a longer kind has at least one character for the
    // type number.
    if (kind.size() > 5 && kind.substr(0, 4) == "hex(" && kind.back() == ')')
    {
        std::string_view number = kind.substr(4, kind.size() - 5);
        uint64_t type = 0;
        // Ten digits are enough for the largest DWORD, 4294967295, and keep the 64-bit sum below
        // from overflowing.
        if (number.empty() || number.size() > 10)
            return false;
        for (char c : number)
        {
            if (c < '0' || c > '9')
                return false;
            type = type * 10 + static_cast<uint64_t>(c - '0');
        }
        if (type > 0xFFFFFFFFu)
            return false;
        v.type = static_cast<DWORD>(type);
        // Each step covers two digits and the comma after them; the last byte has no comma.
        for (size_t p = 0; p < rest.size(); p += 3)
        {
            if (p + 2 > rest.size())
                return false;
            int h = HexValue(rest[p]), l = HexValue(rest[p + 1]);
            if (h < 0 || l < 0 || (p + 2 < rest.size() && rest[p + 2] != ','))
                return false;
            v.data.push_back(static_cast<BYTE>(h * 16 + l));
        }
        // For "01," the loop steps from 0 to 3, which is already the end, so the dangling comma
        // has to be caught here.
        if (!rest.empty() && rest.back() == ',')
            return false;
        return true;
    }
    return false;
}

bool ValidKeyName(const std::string& name, std::string& why)
{
    if (name.empty())
        why = "an empty key name";
    else if (name.size() > MAX_KEY_LENGTH)
        why = "a key name longer than 255 characters";
    else
        return true;
    return false;
}

RegistryKey& ChildFor(RegistryKey& parent, const std::string& name)
{
    auto& slot = parent.children[FoldRegistryName(name)];
    if (!slot)
    {
        slot = std::make_unique<RegistryKey>();
        slot->name = name;
    }
    return *slot;
}

// A key line of the first format: "[a\b\c]". The keys on the way are kept as far as they are
// valid; null (with the reason) when the line's own key is not.
RegistryKey* ReadKeyLine1(std::string_view line, RegistryKey& root, std::string& why)
{
    if (line.size() < 2 || line.back() != ']')
    {
        why = "a key line without its closing ]";
        return nullptr;
    }
    std::string_view path = line.substr(1, line.size() - 2);
    RegistryKey* current = &root;
    for (size_t depth = 1; !path.empty(); ++depth)
    {
        size_t sep = path.find('\\');
        std::string name;
        if (depth > kMaxRegistryDepth)
        {
            why = "a key deeper than 512 levels";
            return nullptr;
        }
        if (!UnescapeKeyName(path.substr(0, sep), name))
        {
            why = "a bad %-escape in a key name";
            return nullptr;
        }
        if (!ValidKeyName(name, why))
            return nullptr;
        current = &ChildFor(*current, name);
        if (sep == std::string_view::npos)
            break;
        path.remove_prefix(sep + 1);
        if (path.empty())
        {
            why = "an empty key name";
            return nullptr;
        }
    }
    return current;
}

// A key line of the second format: "[]" or "[<depth>:<name>]". chain[d] is the last key read
// at depth d; it is cut back where a key is left out, so that the keys below it go too.
RegistryKey* ReadKeyLine2(std::string_view line, RegistryKey& root,
                          std::vector<RegistryKey*>& chain, std::string& why)
{
    if (line.size() < 2 || line.back() != ']')
    {
        why = "a key line without its closing ]";
        return nullptr;
    }
    std::string_view inner = line.substr(1, line.size() - 2);
    if (inner.empty())
    {
        chain.assign(1, &root);
        return &root;
    }
    size_t colon = inner.find(':');
    size_t depth = 0;
    if (colon == 0 || colon == std::string_view::npos || colon > 6)
    {
        why = "a key line without its depth";
        return nullptr;
    }
    for (char c : inner.substr(0, colon))
    {
        if (c < '0' || c > '9')
        {
            why = "a key line without its depth";
            return nullptr;
        }
        depth = depth * 10 + static_cast<size_t>(c - '0');
    }
    std::string name;
    if (depth == 0 || depth > chain.size())
        why = "a key whose parent key was left out";
    else if (depth > kMaxRegistryDepth)
        why = "a key deeper than 512 levels";
    else if (!UnescapeKeyName(inner.substr(colon + 1), name))
        why = "a bad %-escape in a key name";
    else if (ValidKeyName(name, why))
    {
        RegistryKey& key = ChildFor(*chain[depth - 1], name);
        chain.resize(depth);
        chain.push_back(&key);
        return &key;
    }
    if (depth < chain.size())
        chain.resize(std::max<size_t>(depth, 1));
    return nullptr;
}

// Volatile keys live in memory only: a hive read again from its file keeps them where their
// parent key still is.
void CarryVolatileKeys(RegistryKey& from, RegistryKey& to)
{
    std::vector<std::pair<RegistryKey*, RegistryKey*>> pending{{&from, &to}};
    while (!pending.empty())
    {
        auto [source, target] = pending.back();
        pending.pop_back();
        for (auto& [folded, child] : source->children)
        {
            auto it = target->children.find(folded);
            if (child->isVolatile)
            {
                if (it == target->children.end())
                    target->children[folded] = std::move(child);
            }
            else if (it != target->children.end())
                pending.emplace_back(child.get(), it->second.get());
        }
    }
}

void AppendKeyLine(const RegistryKey& key, size_t depth, std::string& out)
{
    if (depth == 0)
        out += "[]\n";
    else
        out += "[" + std::to_string(depth) + ":" + EscapeKeyName(key.name) + "]\n";
    for (const RegistryValue& v : key.values)
        out += FormatValue(v) + "\n";
}

// Says a problem of a hive file: a line on standard error and an event in the log.
void Report(WORD type, DWORD eventId, const std::string& text)
{
    std::fprintf(stderr, "registry: %s\n", text.c_str());
    HANDLE source = RegisterEventSourceA(nullptr, kEventSource);
    if (!source)
        return;
    LPCSTR strings[] = {text.c_str()};
    ReportEventA(source, type, 0, eventId, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(source);
}
} // namespace

// The result serves for comparison and as the map key; the spelling to show stays in the name
// field.
std::string FoldRegistryName(std::string_view name)
{
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // On code page 932 the bytes 83 61 are one character; skipping 61 keeps it from being
        // turned into 41, which would make a different character.
        if (IsLeadByteOfAcp(c) && i + 1 < out.size())
            ++i; // the trail byte may look like an ASCII letter
        else if (c >= 'a' && c <= 'z')
            out[i] = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

// Looks up one direct child, without splitting a path. The pointer is null if there is none, and
// the child stays owned by this key.
RegistryKey* RegistryKey::Child(std::string_view childName) const
{
    auto it = children.find(FoldRegistryName(childName));
    return it == children.end() ? nullptr : it->second.get();
}

// An empty name finds the default value. The pointer goes into the values vector, so adding or
// removing values can invalidate it.
RegistryValue* RegistryKey::FindValue(std::string_view valueName)
{
    std::string folded = FoldRegistryName(valueName);
    for (RegistryValue& v : values)
        if (FoldRegistryName(v.name) == folded)
            return &v;
    return nullptr;
}

std::string RegistryHive::Serialize(const RegistryKey& root)
{
    std::string out(kHeader2);
    out += "\n";
    AppendKeyLine(root, 0, out);
    // Depth first without recursion: each level remembers the next child to write.
    using ChildIterator = std::map<std::string, std::unique_ptr<RegistryKey>>::const_iterator;
    std::vector<std::pair<const RegistryKey*, ChildIterator>> stack;
    stack.emplace_back(&root, root.children.begin());
    while (!stack.empty())
    {
        auto& [key, next] = stack.back();
        if (next == key->children.end())
        {
            stack.pop_back();
            continue;
        }
        const RegistryKey* child = (next++)->second.get();
        if (child->isVolatile)
            continue; // and so is everything below it
        AppendKeyLine(*child, stack.size(), out);
        stack.emplace_back(child, child->children.begin());
    }
    return out;
}

RegistryParseResult RegistryHive::Parse(std::string_view text, RegistryKey& root)
{
    root = RegistryKey();
    RegistryParseResult result;
    int version = 0;
    RegistryKey* current = nullptr; // the key the values below belong to
    bool keyLeftOut = false;        // the key line above was left out, and so are its values
    std::vector<RegistryKey*> chain{&root};
    auto leaveOut = [&](size_t lineNumber, const std::string& why)
    {
        if (result.linesLeftOut++ < kProblemsNamed)
            result.firstProblems.push_back("line " + std::to_string(lineNumber) + ": " + why);
    };
    size_t pos = 0, lineNumber = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';')
            continue;
        if (!version)
        {
            version = line == kHeader1 ? 1 : line == kHeader2 ? 2 : 0;
            if (!version)
            {
                leaveOut(lineNumber, "no registry header");
                return result;
            }
            result.recognised = true;
            continue;
        }
        if (line[0] == '[')
        {
            std::string why;
            current =
                version == 1 ? ReadKeyLine1(line, root, why) : ReadKeyLine2(line, root, chain, why);
            keyLeftOut = current == nullptr;
            if (keyLeftOut)
                leaveOut(lineNumber, why);
            continue;
        }
        RegistryValue value;
        if (!current)
            leaveOut(lineNumber,
                     keyLeftOut ? "a value of a key left out" : "a value before any key");
        else if (!ParseValue(line, value))
            leaveOut(lineNumber, "a value line that cannot be read");
        else if (value.name.size() > MAX_VALUE_NAME)
            leaveOut(lineNumber, "a value name longer than 16,383 characters");
        else if (RegistryValue* existing = current->FindValue(value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
    if (!version)
    {
        result.linesLeftOut = 1;
        result.firstProblems.push_back(text.empty() ? "the file is empty" : "no registry header");
    }
    return result;
}

std::string RegistryHive::FilePath() const
{
    // Built anew on each call, so that Root() can notice a changed root folder. The qualifier is
    // needed because plain Root() would name the member function.
    return platform::Root() + "/registry/" + m_fileName;
}

bool RegistryHive::FileChanged() const
{
    struct stat st;
    bool exists = ::stat(FilePath().c_str(), &st) == 0;
    // A missing file is a change only if there was one at the last stamp; otherwise an unsaved
    // hive would be reloaded, and emptied, on each access.
    if (!exists)
        return m_haveStamp;
    if (!m_haveStamp)
        return true;
    int64_t time = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // The inode reveals a file replaced by rename even when its size and time are equal.
    return time != m_stampTime || st.st_size != m_stampSize ||
           static_cast<uint64_t>(st.st_ino) != m_stampInode;
}

// Must follow each read or write of the file. Without it the next Root() would take our own write
// for an outside change and reload.
void RegistryHive::RememberFileState()
{
    struct stat st;
    m_haveStamp = ::stat(FilePath().c_str(), &st) == 0;
    if (!m_haveStamp)
        return;
    m_stampTime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    m_stampSize = st.st_size;
    m_stampInode = static_cast<uint64_t>(st.st_ino);
}

void RegistryHive::ReadFile(std::string& text, bool& exists, int& error) const
{
    text.clear();
    exists = false;
    error = 0;
    FILE* f = std::fopen(FilePath().c_str(), "rb");
    if (!f)
    {
        // A missing file (or registry folder) is an empty hive.
        if (errno != ENOENT && errno != ENOTDIR)
        {
            exists = true;
            error = errno;
        }
        return;
    }
    exists = true;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        text.append(buffer, n);
    if (std::ferror(f))
        error = EIO;
    std::fclose(f);
}

void RegistryHive::Load(const std::string& text, bool exists, int readError)
{
    std::unique_ptr<RegistryKey> previous = std::move(m_root);
    bool sameFile = m_loadedFrom == FilePath();
    m_root = std::make_unique<RegistryKey>();
    m_loadedFrom = FilePath();
    m_text = readError ? std::string() : text;
    m_keepFile = readError;
    m_damaged = false;
    if (readError)
        Report(EVENTLOG_ERROR_TYPE, kEventHiveNotWritten,
               "cannot read the registry file " + m_loadedFrom + ": " + std::strerror(readError) +
                   "; it is left as it is");
    else if (exists)
    {
        m_damage = Parse(text, *m_root);
        m_damaged = !m_damage.Clean();
    }
    if (previous && sameFile)
        CarryVolatileKeys(*previous, *m_root);
    RememberFileState();
}

RegistryKey& RegistryHive::Root()
{
    if (!m_root || m_loadedFrom != FilePath() || (!m_exact && FileChanged()))
    {
        std::string text;
        bool exists = false;
        int error = 0;
        ReadFile(text, exists, error);
        Load(text, exists, error);
    }
    return *m_root;
}

RegistryKey& RegistryHive::Exact()
{
    if (!m_exact || !m_root || m_loadedFrom != FilePath())
    {
        std::string text;
        bool exists = false;
        int error = 0;
        ReadFile(text, exists, error);
        // Memory that holds changes whose write failed stays as long as the file is as it was
        // (or as unreadable as it was).
        bool same = error ? error == m_keepFile : text == m_text;
        if (!m_root || m_loadedFrom != FilePath() || !same)
            Load(text, exists, error);
        else
            RememberFileState();
        m_exact = true;
    }
    if (m_damaged)
        Mend();
    return *m_root;
}

void RegistryHive::Mend()
{
    m_damaged = false;
    std::string path = FilePath();
    // The file is as memory read it (the lock is held): it is copied under the first free name.
    std::string aside = path + ".bad";
    std::error_code copied;
    for (int n = 1;
         !std::filesystem::copy_file(path, aside, copied) && copied == std::errc::file_exists; ++n)
        aside = path + ".bad." + std::to_string(n);
    int error = copied.value();
    std::string what;
    if (!m_damage.recognised)
        what = "is not a registry file (" + m_damage.firstProblems.front() +
               "); the hive starts empty";
    else
    {
        what = "is damaged: " + std::to_string(m_damage.linesLeftOut) +
               (m_damage.linesLeftOut == 1 ? " line" : " lines") + " left out (";
        for (size_t i = 0; i < m_damage.firstProblems.size(); ++i)
            what += (i ? "; " : "") + m_damage.firstProblems[i];
        if (m_damage.linesLeftOut > m_damage.firstProblems.size())
            what += "; ...";
        what += "), every other key is kept";
    }
    if (error)
    {
        // Without a copy of the damaged file it must not be written over.
        m_keepFile = error;
        Report(EVENTLOG_WARNING_TYPE, kEventHiveDamaged,
               "the registry file " + path + " " + what + "; it cannot be kept as " + aside + ": " +
                   std::strerror(error) + ", so the file is left as it is");
        return;
    }
    Report(EVENTLOG_WARNING_TYPE, kEventHiveDamaged,
           "the registry file " + path + " " + what + "; the damaged file is kept as " + aside);
    Save();
}

LONG RegistryHive::Save()
{
    if (!m_root)
        return ERROR_SUCCESS;
    std::string path = FilePath();
    std::string text = Serialize(*m_root);
    // Nothing changed: the file stays as it is (no file and an empty hive are the same).
    static const std::string emptyHive = Serialize(RegistryKey());
    if (m_loadedFrom == path && (text == m_text || (m_text.empty() && text == emptyHive)))
        return ERROR_SUCCESS;
    int reason = m_keepFile; // errno, for the words of the report
    DWORD status = reason ? Win32ErrorFromErrno(reason) : ERROR_SUCCESS;
    if (!reason)
    {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
        // ReplaceHostFile sets the Win32 error and leaves errno as its failing step set it.
        errno = 0;
        if (!ReplaceHostFile(path, text, 0666))
        {
            status = GetLastError();
            reason = errno ? errno : EIO;
        }
    }
    if (status != ERROR_SUCCESS)
    {
        std::string failure =
            "cannot write the registry file " + path + ": " + std::strerror(reason);
        if (m_keepFile)
            failure += " (the file is left as it is)";
        if (failure != m_reportedFailure)
            Report(EVENTLOG_ERROR_TYPE, kEventHiveNotWritten, failure);
        m_reportedFailure = failure;
        m_loadedFrom = path;
        return static_cast<LONG>(status);
    }
    ++g_fileWrites;
    m_reportedFailure.clear();
    m_text = std::move(text);
    m_loadedFrom = path;
    RememberFileState();
    return ERROR_SUCCESS;
}

void RegistryHive::Unload()
{
    m_root.reset();
    m_loadedFrom.clear();
    m_text.clear();
    m_exact = false;
    m_keepFile = 0;
    m_damaged = false;
    m_reportedFailure.clear();
    m_haveStamp = false;
}

namespace test
{
size_t RegistryFileWrites()
{
    return g_fileWrites.load();
}
} // namespace test
} // namespace platform
