// Property bags written to and read from text files.
#include "host/PropertyBagFile.h"

#include "host/ValueText.h"
#include "platform/win/ReplaceHostFile.h"
#include "platform/win/codepage.h"
#include "platform/win/paths.h"

#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

namespace host
{
namespace
{
// Saves a property bag as text and loads it again, with one type table serving both directions.
// Values are written by ShowValue and read back through SplitTokens and ValueOf, so the file uses
// the literals of the command language. Both functions finish the work that can fail before they
// change their target: the writer replaces the file by a rename, and the reader fills the bag
// after the last line has parsed.
struct TypeName
{
    VARTYPE vt;
    const char* name;
};
const TypeName kTypes[] = {
    {VT_I2, "I2"}, {VT_I4, "I4"}, {VT_BOOL, "BOOL"}, {VT_R8, "R8"}, {VT_BSTR, "BSTR"},
};

const char* NameOf(VARTYPE vt)
{
    for (const TypeName& t : kTypes)
        if (t.vt == vt)
            return t.name;
    return nullptr;
}

std::optional<VARTYPE> TypeOf(const std::string& name)
{
    for (const TypeName& t : kTypes)
        if (name == t.name)
            return t.vt;
    return std::nullopt;
}

const char* const kOutsideRoot = "a symbolic link leads it outside the platform root";
} // namespace

bool WriteBagFile(const std::string& hostPath, const MemoryPropertyBag& bag, std::string* error)
{
    std::ostringstream text;
    text << "# Quillaret control properties: key, type, value\n";
    for (const std::u16string& key : bag.Keys())
    {
        OleVariant value = bag.Value(key);
        const char* type = NameOf(value.vt);
        if (type == nullptr)
        {
            *error = "the property " + Utf8(key) + " has a type a text file cannot hold (" +
                     std::to_string(value.vt) + ")";
            return false;
        }
        text << Utf8(key) << ' ' << type << ' ' << ShowValue(value) << '\n';
    }
    if (platform::LeavesRoot(hostPath, platform::FinalLink::Keep))
    {
        *error = "cannot write " + hostPath + ": " + kOutsideRoot;
        return false;
    }
    if (!platform::ReplaceHostFile(hostPath, text.str(), 0666))
    {
        *error = "cannot write " + hostPath;
        return false;
    }
    return true;
}

bool ReadBagFile(const std::string& hostPath, MemoryPropertyBag& bag, std::string* error)
{
    if (platform::LeavesRoot(hostPath, platform::FinalLink::Follow))
    {
        *error = "cannot read " + hostPath + ": " + kOutsideRoot;
        return false;
    }
    std::ifstream in(hostPath, std::ios::binary);
    if (!in)
    {
        *error = "cannot read " + hostPath;
        return false;
    }
    std::vector<std::pair<std::u16string, OleVariant>> read;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::string where = hostPath + " line " + std::to_string(number) + ": ";
        std::string why;
        std::optional<std::vector<Token>> tokens = SplitTokens(line, &why);
        if (!tokens)
        {
            *error = where + why;
            return false;
        }
        if (tokens->size() != 3 || (*tokens)[0].quoted || (*tokens)[1].quoted)
        {
            *error = where + "expected: key TYPE value";
            return false;
        }
        std::optional<VARTYPE> vt = TypeOf((*tokens)[1].text);
        if (!vt)
        {
            *error = where + "unknown type " + (*tokens)[1].text + " (I2, I4, BOOL, R8, BSTR)";
            return false;
        }
        const Token& valueToken = (*tokens)[2];
        OleVariant value = ValueOf(valueToken);
        // Strings are written quoted; anything else must be the literal of its type.
        bool fits = *vt == VT_BSTR ? valueToken.quoted
                                   : !valueToken.quoted && value.vt != VT_BSTR &&
                                         (value.vt == VT_BOOL) == (*vt == VT_BOOL);
        OleVariant typed;
        if (!fits || FAILED(VariantChangeType(&typed, &value, 0, *vt)))
        {
            *error = where + "the value is not a " + (*tokens)[1].text;
            return false;
        }
        read.emplace_back(Utf16((*tokens)[0].text), typed);
    }
    for (const auto& [key, value] : read)
        bag.Set(key, value);
    return true;
}
} // namespace host
