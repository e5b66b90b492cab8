// The key-name table.
#include "host/KeyNames.h"

#include "platform/user/winuser.h"

#include <cctype>
#include <strings.h>

namespace host
{
namespace
{
// Turns a key name such as "ctrl+End" into a virtual key and its modifiers. ParseKey strips
// modifier prefixes from the front and hands the remainder to KeyOf, which tries the name table,
// then a single letter or digit, then F1 to F12. KnownKeyNames lists the same table, so a new
// entry there shows up in the help text too.
struct NamedKey
{
    const char* name;
    UINT vk;
};
const NamedKey kKeys[] = {
    {"Enter", VK_RETURN},  {"Return", VK_RETURN}, {"Tab", VK_TAB},       {"Backspace", VK_BACK},
    {"Delete", VK_DELETE}, {"Del", VK_DELETE},    {"Left", VK_LEFT},     {"Right", VK_RIGHT},
    {"Up", VK_UP},         {"Down", VK_DOWN},     {"Home", VK_HOME},     {"End", VK_END},
    {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Escape", VK_ESCAPE}, {"Esc", VK_ESCAPE},
    {"Insert", VK_INSERT}, {"Space", VK_SPACE},   {"Apps", VK_APPS},
};
const NamedKey kModifiers[] = {
    {"Ctrl+", VK_CONTROL}, {"Control+", VK_CONTROL}, {"Shift+", VK_SHIFT}, {"Alt+", VK_MENU}};

std::optional<UINT> KeyOf(const std::string& name)
{
    for (const NamedKey& k : kKeys)
        if (strcasecmp(name.c_str(), k.name) == 0)
            return k.vk;
    // The virtual key of a letter or digit is its uppercase ASCII code, so "a" gives 0x41. The
    // casts keep negative char values away from the ctype functions.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f'))
    {
        std::string digits = name.substr(1);
        // There is at least one digit here and at most two, so stoi cannot throw. "F12" gives
        // VK_F1 + 11, while "F0" and "F13" are refused.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2)
        {
            int n = std::stoi(digits);
            if (n >= 1 && n <= 12)
                return static_cast<UINT>(VK_F1 + n - 1);
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<KeyChord> ParseKey(const std::string& name)
{
    KeyChord chord;
    std::string rest = name;
    // Passes repeat until one finds no prefix, so "Shift+Ctrl+A" works although Ctrl stands first
    // in the table; the modifiers keep the order in which they were typed.
    for (bool found = true; found;)
    {
        found = false;
        for (const NamedKey& m : kModifiers)
        {
            size_t n = std::char_traits<char>::length(m.name);
            // Something must follow the prefix: a bare "Ctrl+" is not stripped and then fails in
            // KeyOf.
            if (rest.size() > n && strncasecmp(rest.c_str(), m.name, n) == 0)
            {
                chord.modifiers.push_back(m.vk);
                rest = rest.substr(n);
                found = true;
            }
        }
    }
    std::optional<UINT> vk = KeyOf(rest);
    if (!vk)
        return std::nullopt;
    chord.vk = *vk;
    return chord;
}

std::string KnownKeyNames()
{
    std::string names;
    for (const NamedKey& k : kKeys)
        names += std::string(names.empty() ? "" : ", ") + k.name;
    return names + ", F1..F12, a letter or digit; prefixes Ctrl+, Shift+, Alt+";
}
} // namespace host
