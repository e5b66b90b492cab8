// MemberListing: the control's members as its type information describes them at run time:
// the coclass (through IProvideClassInfo, else the dispatch interface's own type information),
// its default dispatch interface and its event source.
#pragma once

#include "platform/com/ole2.h"

#include <optional>
#include <string>
#include <vector>

namespace host
{
struct MemberDescription
{
    enum class Kind
    {
        Property,
        Method,
        Event,
    };
    struct Parameter
    {
        std::string type;
        std::string name;
    };
    Kind kind = Kind::Method;
    std::string name;
    DISPID dispid = DISPID_UNKNOWN;
    std::string type; // a property's type, a method's result ("void" when none)
    std::vector<Parameter> parameters;
    bool readOnly = false; // a property without a put
    std::string interfaceName;
    std::string help; // the type information's help string, when it has one
};

struct ControlMembers
{
    std::string className; // the coclass, when known
    std::vector<MemberDescription> members;
};

// Reads the members of the control `control` from its type information; nothing with *error
// when it gives none.
std::optional<ControlMembers> ReadControlMembers(IUnknown* control, std::string* error);

// "property", "method" or "event".
const char* KindName(MemberDescription::Kind kind);
// One line of the member list: kind, name, DISPID and the types.
std::string MemberLine(const MemberDescription& member);
// The lines `help NAME` prints for a member: its line, where it comes from and how the host
// uses it.
std::vector<std::string> MemberHelp(const MemberDescription& member);
// The member of that name (case-insensitive, as GetIDsOfNames), or null.
const MemberDescription* FindMember(const ControlMembers& members, const std::string& name);
} // namespace host
