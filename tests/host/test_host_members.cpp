// `members` lists what the control's type information describes: checked against the control's
// own member tables (its dispatch map and event map).
#include "tests/host/HostProcess.h"

#include "control/CQuillaretCtrl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace hosttest
{
namespace
{
using ::testing::ElementsAre;
using ::testing::StartsWith;

// A listed member: "  KIND NAME DISPID N SIGNATURE".
struct Listed
{
    // The tests below look up three kinds: property, method and event.
    std::string kind;
    std::string name;
    DISPID dispid;
    // Everything after the number, unparsed. A property has a bare type such as BSTR; a method has
    // its parameter list, then an arrow and a type when it returns something.
    std::string signature;
};

// Lines that do not have the row's shape are dropped without complaint, which is how the heading
// "members of Quillaret (N):" is skipped. A badly formed member row vanishes the same way, so the
// caller has to compare the number of rows with what it expects.
std::vector<Listed> ParseListing(const std::vector<std::string>& lines)
{
    // Exactly two leading spaces are required and the number may be negative. The last group takes
    // the rest of the line, so "  method Clear DISPID 7 ()" gives method, Clear, 7 and "()".
    static const std::regex row(R"(^  (\w+) +(\w+) +DISPID (-?\d+) +(.*)$)");
    std::vector<Listed> listed;
    for (const std::string& line : lines)
    {
        std::smatch m;
        if (std::regex_match(line, m, row))
            listed.push_back({m[1], m[2], std::stoi(m[3]), m[4]});
    }
    return listed;
}

TEST(HostMembers, EveryMemberOfTheControlsTablesIsListedWithItsDispid)
{
    platform::ScopedTestRoot root;
    HostRun run = RunHost("members\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::vector<std::string> answer = AnswerTo(run.output, "members");
    ASSERT_FALSE(answer.empty()) << run.output;
    const DispatchTable* members = CQuillaretCtrl::ClassDispatchMap();
    const EventTable* events = CQuillaretCtrl::ClassEventMap();
    const size_t total = members->members.size() + events->events.size();
    EXPECT_EQ(answer[0], "members of Quillaret (" + std::to_string(total) + "):");
    std::vector<Listed> listed = ParseListing(answer);
    // The lookups below prove that each table member has a row. Equal counts add the converse: no
    // extra row, and none lost because it did not parse.
    EXPECT_EQ(listed.size(), total) << "one line a member";

    // The kind is part of the key, so an event cannot stand in for a method of the same name. The
    // pointer refers into listed, which must not change while it is used.
    auto find = [&](const std::string& kind, const char* name) -> const Listed* {
        for (const Listed& l : listed)
            if (l.kind == kind && l.name == name)
                return &l;
        return nullptr;
    };
    for (const DispMember& m : members->members)
    {
        const Listed* l = find(m.IsProperty() ? "property" : "method", m.name);
        ASSERT_NE(l, nullptr) << m.name;
        EXPECT_EQ(l->dispid, m.dispid) << m.name;
        // The space in front ties the match to the start of a name: in "(BSTR source, BSTR
        // target)" both names follow a space.
        for (const DispParam& p : m.params)
            EXPECT_NE(l->signature.find(std::string(" ") + p.name), std::string::npos)
                << m.name << " names its parameter " << p.name << ": " << l->signature;
        if (!m.IsProperty())
        {
            // Both sides are bools, so this fails for a missing arrow and for one on a method
            // without a result. Properties are left out because their signature is the type alone.
            EXPECT_EQ(l->signature.find(" -> ") != std::string::npos, m.vt != VT_EMPTY)
                << m.name << ": a result is shown when there is one: " << l->signature;
        }
    }
    for (const EventMember& e : events->events)
    {
        const Listed* l = find("event", e.name);
        ASSERT_NE(l, nullptr) << e.name;
        EXPECT_EQ(l->dispid, e.dispid) << e.name;
    }
}

// Whole signatures are compared here, so spelling, parameter order and punctuation are all fixed,
// where the test above looks for parts.
TEST(HostMembers, TheTypesAreTheTypeLibrarysNames)
{
    platform::ScopedTestRoot root;
    HostRun run = RunHost("members\n");
    std::vector<Listed> listed = ParseListing(AnswerTo(run.output, "members"));
    struct
    {
        const char* name;
        const char* signature;
    } cases[] = {
        {"FontColor", "OLE_COLOR"},
        {"FontName", "BSTR"},
        {"FrameStyle", "short"},
        {"Font", "IFontDisp*"},
        {"Replace", "(BSTR source, BSTR target) -> VARIANT_BOOL"},
        {"GetLineCount", "() -> short"},
        {"Clear", "()"},
    };
    for (const auto& c : cases)
    {
        auto l = std::find_if(listed.begin(), listed.end(),
                              [&](const Listed& x) { return x.name == c.name; });
        ASSERT_NE(l, listed.end()) << c.name;
        EXPECT_EQ(l->signature, c.signature) << c.name;
    }
}
} // namespace
} // namespace hosttest
