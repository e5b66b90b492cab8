// The text of an INI file as lines: section headers, key=value pairs and everything else,
// with case-insensitive lookup. Shared by the private-profile calls and the platform settings.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
class IniFile
{
public:
    enum class LineKind
    {
        Section, // "[name]"
        Entry,   // "key=value"
        Other,   // blank lines, ";" comments, junk
    };

    struct Line
    {
        LineKind kind = LineKind::Other;
        std::string name;  // section or key name, trimmed of blanks
        std::string value; // entry value, trimmed of blanks
        std::string raw;   // the line as it stood, without its line end
    };

    // Splits text into lines (CR LF, LF or a lone CR end a line); a UTF-8 byte-order mark at
    // the start is skipped.
    static IniFile Parse(std::string_view text);
    // Reads a file (a host path). A missing or unreadable file reads as empty; nullopt then.
    static std::optional<IniFile> Load(const std::string& hostPath);

    // The value of the first entry of that name in the first section of that name
    // (ASCII case-insensitive); nullptr when there is none.
    const std::string* Find(std::string_view section, std::string_view key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(std::string_view section) const;

    // Sets (or adds) key=value in section, adding the section at the end if it is missing.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every entry of that name from the section; false if there was none.
    bool RemoveKey(std::string_view section, std::string_view key);
    // Removes the section with everything up to the next section header.
    bool RemoveSection(std::string_view section);

    // The text again, every line ended with the line end the file used (CR LF for new files).
    std::string Text() const;

    const std::vector<Line>& Lines() const { return m_lines; }

private:
    // Index of the first header line of section, or npos.
    size_t FindSection(std::string_view section) const;
    // One past the last line belonging to the section whose header is at index header.
    size_t SectionEnd(size_t header) const;

    std::vector<Line> m_lines;
    std::string m_lineEnd = "\r\n";
    bool m_bom = false;
};

// ASCII case-insensitive comparison, as Windows compares section and key names.
bool EqualsNoCase(std::string_view a, std::string_view b);
// Trims spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view s);
} // namespace platform
