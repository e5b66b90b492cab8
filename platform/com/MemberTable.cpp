// Lookup in member and event tables.
#include "platform/com/MemberTable.h"

#include "platform/win/codepage.h"

// Finds rows in member and event tables by scanning them in order, so the first of two matching
// rows wins; the result points into the table, or is nullptr when nothing matches. Name lookups
// all end in this comparison, which folds A to Z and nothing else.
bool DispNameEquals(const char* name, const OLECHAR* wide)
{
    if (!name || !wide)
        return false;
    for (;; ++name, ++wide)
    {
        // Without the cast, a byte such as 0xE9 could sign-extend to 0xFFE9.
        char16_t a = static_cast<unsigned char>(*name);
        char16_t b = *wide;
        if (a >= 'A' && a <= 'Z')
            a = a - 'A' + 'a';
        if (b >= 'A' && b <= 'Z')
            b = b - 'A' + 'a';
        if (a != b)
            return false;
        if (a == 0)
            return true;
    }
}

const DispMember* DispatchTable::FindById(DISPID dispid) const
{
    for (const DispMember& m : members)
        if (m.dispid == dispid)
            return &m;
    return nullptr;
}

const DispMember* DispatchTable::FindByName(const OLECHAR* name) const
{
    for (const DispMember& m : members)
        if (DispNameEquals(m.name, name))
            return &m;
    return nullptr;
}

const DispMember* DispatchTable::FindByName(const char* name) const
{
    // A null name is looked up as the empty string.
    std::u16string wide = platform::ToUtf16(name ? name : "", CP_UTF8);
    return FindByName(wide.c_str());
}

const EventMember* EventTable::FindById(DISPID dispid) const
{
    for (const EventMember& e : events)
        if (e.dispid == dispid)
            return &e;
    return nullptr;
}

const EventMember* EventTable::FindByName(const OLECHAR* name) const
{
    for (const EventMember& e : events)
        if (DispNameEquals(e.name, name))
            return &e;
    return nullptr;
}
