// The text of an INI file as lines, with case-insensitive lookup and line-keeping edits.
#include "platform/win/IniFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Parses INI text into a list of classified lines, answers lookups from it and writes it back.
// Each line keeps its raw text beside the parsed name and value, so comments, blank lines and
// spacing survive edits elsewhere. A section is not stored as an object: it is the run of lines
// from its header to the next header, found anew by each call. Edits change only the list in
// memory, and Text joins it into a string.
constexpr size_t npos = static_cast<size_t>(-1);

char FoldAscii(char c)
{
    // Only ASCII letters fold; other bytes, such as those of Korean text, must match exactly.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

IniFile::Line Classify(std::string_view raw)
{
    IniFile::Line line;
    line.raw = std::string(raw);
    std::string_view t = TrimBlanks(raw);
    // Lines that return early keep their raw text but get no name or value, so lookups skip them.
    if (t.empty() || t[0] == ';')
        return line;
    if (t[0] == '[')
    {
        size_t close = t.find(']');
        if (close == std::string_view::npos)
            return line;
        line.kind = IniFile::LineKind::Section;
        // Text after the bracket survives only in raw: "[ Main ] x" gives the name "Main".
        line.name = std::string(TrimBlanks(t.substr(1, close - 1)));
        return line;
    }
    // The first equals sign splits the line, so "a = b = c" has the name "a" and the value "b =
    // c".
    size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return line;
    line.kind = IniFile::LineKind::Entry;
    line.name = std::string(TrimBlanks(t.substr(0, eq)));
    line.value = std::string(TrimBlanks(t.substr(eq + 1)));
    return line;
}
} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

// Returns a view into the caller's text, so it must not outlive that text. An all-blank input
// gives an empty view.
std::string_view TrimBlanks(std::string_view s)
{
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

IniFile IniFile::Parse(std::string_view text)
{
    IniFile ini;
    // The mark is taken off before classifying, or a header on the first line would not start with
    // its bracket. Text puts it back.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
    {
        ini.m_bom = true;
        text.remove_prefix(3);
    }
    bool lineEndSeen = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        ini.m_lines.push_back(Classify(text.substr(start, i - start)));
        bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
        // The first line ending decides the one Text uses for every line, so mixed endings become
        // uniform on output.
        if (!lineEndSeen)
        {
            ini.m_lineEnd = crlf ? "\r\n" : std::string(1, text[i]);
            lineEndSeen = true;
        }
        // Skips the second half of the pair, which would otherwise add an empty line.
        if (crlf)
            ++i;
        start = i + 1;
    }
    // Picks up a last line that has no line ending.
    if (start < text.size())
        ini.m_lines.push_back(Classify(text.substr(start)));
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& hostPath)
{
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st;
    // Opening a directory for reading can succeed, so anything but a regular file is turned away
    // here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;)
    {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return Parse(text);
}

// With repeated headers the first one wins, and lookups do not see the entries of later ones.
size_t IniFile::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].kind == LineKind::Section && EqualsNoCase(m_lines[i].name, section))
            return i;
    return npos;
}

// The header must be a found index: npos + 1 wraps to 0 and would scan from the top of the file.
size_t IniFile::SectionEnd(size_t header) const
{
    size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != LineKind::Section)
        ++i;
    return i;
}

// The pointer leads into the line list, so an edit can invalidate it. Null means no such key,
// while "key=" gives an empty string.
const std::string* IniFile::Find(std::string_view section, std::string_view key) const
{
    size_t header = FindSection(section);
    if (header == npos)
        return nullptr;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == LineKind::Entry && EqualsNoCase(m_lines[i].name, key))
            return &m_lines[i].value;
    return nullptr;
}

std::vector<std::string> IniFile::SectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines)
        if (line.kind == LineKind::Section)
            names.push_back(line.name);
    return names;
}

// An unknown section and one without entries both give an empty list.
std::vector<std::string> IniFile::KeyNames(std::string_view section) const
{
    std::vector<std::string> names;
    size_t header = FindSection(section);
    if (header == npos)
        return names;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i)
        if (m_lines[i].kind == LineKind::Entry)
            names.push_back(m_lines[i].name);
    return names;
}

void IniFile::Set(std::string_view section, std::string_view key, std::string_view value)
{
    Line entry;
    entry.kind = LineKind::Entry;
    entry.name = std::string(key);
    entry.value = std::string(value);
    entry.raw = entry.name + "=" + entry.value;

    size_t header = FindSection(section);
    if (header == npos)
    {
        Line head;
        head.kind = LineKind::Section;
        head.name = std::string(section);
        head.raw = "[" + head.name + "]";
        m_lines.push_back(std::move(head));
        m_lines.push_back(std::move(entry));
        return;
    }
    size_t end = SectionEnd(header);
    // Starting at the header puts the first key of an empty section directly below it.
    size_t lastEntry = header;
    for (size_t i = header + 1; i < end; ++i)
    {
        if (m_lines[i].kind != LineKind::Entry)
            continue;
        // Replaces the first match, the same one Find reads, and leaves later duplicates alone.
        if (EqualsNoCase(m_lines[i].name, key))
        {
            entry.name = m_lines[i].name; // keep the name as the file spells it
            entry.raw = entry.name + "=" + entry.value;
            m_lines[i] = std::move(entry);
            return;
        }
        lastEntry = i;
    }
    // Inserting after the last entry keeps trailing blank lines and comments below it. With the
    // header at 0, an entry at 1, a blank at 2 and the next header at 3, the new line goes in at
    // 2.
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), std::move(entry));
}

bool IniFile::RemoveKey(std::string_view section, std::string_view key)
{
    size_t header = FindSection(section);
    if (header == npos)
        return false;
    bool removed = false;
    size_t end = SectionEnd(header);
    // Runs backwards so that an erase does not shift lines still to be checked: header 2 and end 5
    // visit 4, then 3. It goes on after a match, or a duplicate would show up in the next Find.
    for (size_t i = end; i-- > header + 1;)
    {
        if (m_lines[i].kind == LineKind::Entry && EqualsNoCase(m_lines[i].name, key))
        {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        }
    }
    return removed;
}

bool IniFile::RemoveSection(std::string_view section)
{
    size_t header = FindSection(section);
    if (header == npos)
        return false;
    // Comments and blank lines up to the next header go too. Only the first section of that name
    // is removed.
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(header),
                  m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    return true;
}

std::string IniFile::Text() const
{
    std::string text = m_bom ? "\xEF\xBB\xBF" : "";
    // The last line also gets a line ending, even if the parsed text had none there.
    for (const Line& line : m_lines)
        text += line.raw + m_lineEnd;
    return text;
}
} // namespace platform
