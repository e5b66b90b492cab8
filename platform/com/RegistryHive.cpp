// Registry hives in memory and on disk.
//
// File format (<root>/registry/<hive>.reg, code-page text, one item per line):
//   QUILLARET REGISTRY 1                     first line
//   ; comment                                ignored, as are blank lines
//   [Software\Company\App]                   a key, by its path from the hive root ("[]": root);
//                                            '%', '[', ']' and control bytes written as %HH
//   @=sz:"text"                              the default value
//   "Name"=sz:"text"                         REG_SZ; in quotes \\, \" and \xHH escapes
//   "Name"=expand_sz:"%windir%\\x"           REG_EXPAND_SZ
//   "Name"=multi_sz:"one","two"              REG_MULTI_SZ
//   "Name"=dword:0000000a                    REG_DWORD (hex)
//   "Name"=qword:000000000000000a            REG_QWORD (hex)
//   "Name"=hex(3):01,ff                      any type and bytes, also data of odd shape
// Every key has its own [path] line, so that empty keys are kept. Keys follow each other
// depth first in name order; values in their order of creation.
#include "platform/com/RegistryHive.h"
#include "platform/com/ComShared.h"
#include "platform/com/winreg.h"
#include "platform/win/PlatformSettings.h"
#include "platform/win/paths.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Parse compares this with a whole line, so even one trailing blank makes the text fail to parse.
constexpr std::string_view kHeader = "QUILLARET REGISTRY 1";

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

// Writes the key line, then its values, then its children. Values must come before the first
// child, because Parse gives a value line to the key line most recently read.
void SerializeKey(const RegistryKey& key, const std::string& path, std::string& out)
{
    // Returning here leaves out the whole subtree, including children that are not volatile
    // themselves.
    if (key.isVolatile)
        return;
    out += "[" + path + "]\n";
    for (const RegistryValue& v : key.values)
        out += FormatValue(v) + "\n";
    // The map is ordered by folded name, so the same tree gives the same text regardless of the
    // order in which keys were created.
    for (const auto& [folded, child] : key.children)
        SerializeKey(*child,
                     path.empty() ? EscapeKeyName(child->name)
                                  : path + "\\" + EscapeKeyName(child->name),
                     out);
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
    std::string out(kHeader);
    out += "\n";
    SerializeKey(root, "", out);
    return out;
}

// Clears root first and fills it while reading, so after a failure it may hold part of the text.
// Load discards such a tree.
bool RegistryHive::Parse(std::string_view text, RegistryKey& root)
{
    root = RegistryKey();
    // Stays null until the first key line; a value line before that is an error.
    RegistryKey* current = nullptr;
    bool headerSeen = false;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Accepts text with CRLF line ends as well.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';')
            continue;
        if (!headerSeen)
        {
            if (line != kHeader)
                return false;
            headerSeen = true;
            continue;
        }
        if (line[0] == '[')
        {
            // This also refuses a lone "[", so the line has at least two characters when the
            // brackets are cut off.
            if (line.back() != ']')
                return false;
            std::string_view path = line.substr(1, line.size() - 2);
            current = &root;
            // Walks down from the root and creates missing keys on the way, so a parent need not
            // be listed before its child. "[]" gives an empty path and leaves current at the root.
            while (!path.empty())
            {
                size_t sep = path.find('\\');
                std::string name;
                if (!UnescapeKeyName(path.substr(0, sep), name) || name.empty())
                    return false;
                auto& slot = current->children[FoldRegistryName(name)];
                // A key met again under another case is the same key and keeps its first spelling.
                // New keys are not volatile and have a zero lastWrite, as the format carries
                // neither.
                if (!slot)
                {
                    slot = std::make_unique<RegistryKey>();
                    slot->name = name;
                }
                current = slot.get();
                if (sep == std::string_view::npos)
                    break;
                path.remove_prefix(sep + 1);
                // The path ended in a backslash, leaving an empty last part.
                if (path.empty())
                    return false;
            }
            continue;
        }
        RegistryValue value;
        if (!current || !ParseValue(line, value))
            return false;
        // A repeated name replaces the earlier value, including its spelling, but keeps its place
        // in the order.
        if (RegistryValue* existing = current->FindValue(value.name))
            *existing = std::move(value);
        else
            current->values.push_back(std::move(value));
    }
    // Text without a header line, even an empty one, counts as unreadable.
    return headerSeen;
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

void RegistryHive::Load()
{
    // Starting from an empty tree means that a missing file simply gives an empty hive.
    m_root = std::make_unique<RegistryKey>();
    m_loadedFrom = FilePath();
    std::ifstream in(m_loadedFrom, std::ios::binary);
    if (in)
    {
        std::ostringstream text;
        text << in.rdbuf();
        in.close();
        if (!Parse(text.str(), *m_root))
        {
            // Keep the unreadable file for inspection and start afresh.
            std::string aside = m_loadedFrom + ".bad";
            for (int n = 1; std::filesystem::exists(aside); ++n)
                aside = m_loadedFrom + ".bad." + std::to_string(n);
            std::error_code ec;
            // With an error code the call does not throw; a failed rename leaves the file in place
            // and the hive still starts empty.
            std::filesystem::rename(m_loadedFrom, aside, ec);
            // Drops whatever Parse had added before it failed.
            m_root = std::make_unique<RegistryKey>();
        }
    }
    // Taken after the rename, so a file moved aside is recorded as absent and does not cause
    // another load.
    RememberFileState();
}

// A reload replaces the whole tree: unsaved changes are lost, and references or pointers from
// earlier calls are no longer valid.
RegistryKey& RegistryHive::Root()
{
    if (!m_root || m_loadedFrom != FilePath() || FileChanged())
        Load();
    return *m_root;
}

void RegistryHive::Unload()
{
    m_root.reset();
    m_loadedFrom.clear();
    m_haveStamp = false;
}

bool RegistryHive::Save()
{
    // With nothing loaded there is nothing to write, and the file on disk is left as it is.
    if (!m_root)
        return true;
    std::string path = FilePath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // Placed beside the target so that the rename stays within one file system; the process id
    // keeps two processes from sharing a temporary file.
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    std::string text = Serialize(*m_root);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The call stands left of && so that it runs even after a failed write; the same order below
    // makes sure the file is closed.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    // The rename swaps in the finished file in one step, so a reader finds either the old text or
    // the new one. On failure the old file remains.
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
    {
        std::remove(temp.c_str());
        return false;
    }
    // Ties the tree in memory to the file just written, so the next Root() keeps it.
    m_loadedFrom = path;
    RememberFileState();
    return true;
}
} // namespace platform
