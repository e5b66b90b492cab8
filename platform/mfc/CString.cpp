// CString over std::string: byte positions, double-byte-aware searching and case changes.
#include "platform/mfc/CString.h"

#include "platform/win/codepage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Walks the characters of code-page text: single bytes, or a lead byte with its trail byte.
class CharWalker
{
public:
    // Keeps a reference, not a copy: the string must outlive the walker, and changes made to it
    // during a walk are seen. Positions must be starts of characters, reached by stepping from 0,
    // because a trail byte alone cannot be told from a single byte.
    explicit CharWalker(const std::string& s)
        : m_s(s), m_codePage(platform::ResolveCodePage(CP_ACP))
    {
    }
    // Length in bytes of the character starting at pos (1 or 2; 1 for a lone lead byte at the
    // end).
    size_t CharLength(size_t pos) const
    {
        if (pos + 1 < m_s.size() &&
            platform::IsLeadByte(m_codePage, static_cast<unsigned char>(m_s[pos])))
            return 2;
        return 1;
    }

private:
    const std::string& m_s;
    UINT m_codePage;
};

// The characters that isspace accepts in the C locale.
const char* const kWhiteSpace = " \t\n\v\f\r";

// Trims the single-byte characters found in targets from the front and/or the back; a trail
// byte is never taken for a target.
void TrimChars(std::string& s, bool front, bool back, const std::string& targets)
{
    CharWalker walk(s);
    // npos means that no character has been kept yet.
    size_t firstKept = std::string::npos;
    size_t endKept = 0; // one past the last kept character
    for (size_t pos = 0; pos < s.size();)
    {
        size_t len = walk.CharLength(pos);
        bool target = len == 1 && targets.find(s[pos]) != std::string::npos;
        if (firstKept == std::string::npos && front && target)
        {
            pos += len;
            continue;
        }
        if (firstKept == std::string::npos)
            firstKept = pos;
        // Trailing targets do not move endKept, but a later kept character takes them in again.
        // With both ends trimmed, "  a b  " gives firstKept 2 and endKept 5, so "a b" remains. If
        // only the back is trimmed and all are targets, both stay 0 and the result is empty.
        if (!target || !back)
            endKept = pos + len;
        pos += len;
    }
    if (firstKept == std::string::npos)
        s.clear(); // everything was trimmed from the front (or nothing was there)
    else
        s = s.substr(firstKept, endKept - firstKept);
}

LPCSTR g_noString = "";
// Null until AfxSetStringResourceLookup is called; LoadString then fails.
AfxStringResourceLookup g_stringLookup = nullptr;

// The view does not own the text, so it is valid only while psz is. Null gives an empty view.
std::u16string_view WideView(LPCWSTR psz)
{
    if (psz == nullptr)
        return {};
    size_t n = 0;
    while (psz[n] != 0)
        ++n;
    return std::u16string_view(psz, n);
}

// strcmp promises only the sign of its result; this makes it -1, 0 or 1.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}
} // namespace

CString::CString(LPCSTR psz) : m_data(psz ? psz : g_noString) {}

CString::CString(LPCSTR pch, int nLength)
{
    // Takes exactly nLength bytes, including NULs among them. Null or a length below 1 gives an
    // empty string.
    if (pch != nullptr && nLength > 0)
        m_data.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat)
{
    if (nRepeat > 0)
        m_data.assign(static_cast<size_t>(nRepeat), ch);
}

CString::CString(LPCWSTR psz) : m_data(platform::FromUtf16(WideView(psz))) {}

CString::CString(LPCWSTR pch, int nLength)
{
    // nLength counts UTF-16 units, so a surrogate pair counts as 2.
    if (pch != nullptr && nLength > 0)
        m_data = platform::FromUtf16(std::u16string_view(pch, static_cast<size_t>(nLength)));
}

CString& CString::operator=(LPCSTR psz)
{
    // In place, keeping the buffer (assign copes with psz pointing into this string).
    m_data.assign(psz ? psz : g_noString);
    return *this;
}

CString& CString::operator=(char ch)
{
    m_data.assign(1, ch);
    return *this;
}

CString& CString::operator=(LPCWSTR psz)
{
    m_data = platform::FromUtf16(WideView(psz));
    return *this;
}

char CString::GetAt(int nIndex) const
{
    // An index outside the text reads as NUL, and SetAt ignores it; neither throws.
    if (nIndex < 0 || nIndex >= GetLength())
        return '\0';
    return m_data[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex >= 0 && nIndex < GetLength())
        m_data[static_cast<size_t>(nIndex)] = ch;
}

CString& CString::operator+=(const CString& s)
{
    m_data += s.m_data;
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    if (psz != nullptr)
        m_data += std::string(psz);
    return *this;
}

CString& CString::operator+=(char ch)
{
    m_data += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    return CString(a.m_data + b.m_data);
}

CString operator+(const CString& a, LPCSTR b)
{
    return CString(a.m_data + (b ? b : ""));
}

CString operator+(LPCSTR a, const CString& b)
{
    return CString((a ? a : "") + b.m_data);
}

CString operator+(const CString& a, char b)
{
    return CString(a.m_data + b);
}

CString operator+(char a, const CString& b)
{
    return CString(a + b.m_data);
}

int CString::Compare(LPCSTR psz) const
{
    // Stops at the first NUL in either text. A null psz compares as an empty string.
    return Sign(std::strcmp(m_data.c_str(), psz ? psz : ""));
}

int CString::CompareNoCase(LPCSTR psz) const
{
    // Folding only bytes that start a character keeps trail bytes (which may look like
    // letters) out of it; a lead byte is followed by its trail byte unchanged in both strings.
    std::string other(psz ? psz : "");
    CharWalker walkA(m_data);
    CharWalker walkB(other);
    size_t i = 0, j = 0;
    while (i < m_data.size() && j < other.size())
    {
        size_t la = walkA.CharLength(i);
        size_t lb = walkB.CharLength(j);
        for (size_t k = 0; k < std::max(la, lb); ++k)
        {
            // Where one character is shorter, its missing byte counts as 0, so the reads stay
            // within the character.
            unsigned char a = k < la ? static_cast<unsigned char>(m_data[i + k]) : 0;
            unsigned char b = k < lb ? static_cast<unsigned char>(other[j + k]) : 0;
            if (la == 1 && a >= 'A' && a <= 'Z')
                a = static_cast<unsigned char>(a - 'A' + 'a');
            if (lb == 1 && b >= 'A' && b <= 'Z')
                b = static_cast<unsigned char>(b - 'A' + 'a');
            if (a != b)
                return a < b ? -1 : 1;
        }
        i += la;
        j += lb;
    }
    // All compared characters were equal, so the longer text is the greater: "abc" against "AB"
    // gives 1.
    if (i < m_data.size())
        return 1;
    if (j < other.size())
        return -1;
    return 0;
}

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const
{
    // The start is clamped first because the limit of the count depends on it. On "abcde", Mid(3,
    // 10) gives "de" and Mid(9, 1) is empty; Mid(-2, 3) gives "abc", as a negative start does not
    // shorten the count.
    nFirst = std::clamp(nFirst, 0, GetLength());
    nCount = std::clamp(nCount, 0, GetLength() - nFirst);
    return CString(m_data.substr(static_cast<size_t>(nFirst), static_cast<size_t>(nCount)));
}

CString CString::Left(int nCount) const
{
    // Counts bytes, as Mid and Right do, so the caller picks a count that does not split a
    // double-byte character.
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    // Clamped here already, since the start is worked out from it: Right(10) of "abc" has to start
    // at 0, not at -7.
    nCount = std::clamp(nCount, 0, GetLength());
    return Mid(GetLength() - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR charSet) const
{
    size_t n = std::strspn(m_data.c_str(), charSet ? charSet : "");
    return CString(m_data.substr(0, n));
}

CString CString::SpanExcluding(LPCSTR charSet) const
{
    // A null set excludes nothing, so the text comes back up to its first NUL; in SpanIncluding a
    // null set gives an empty string.
    size_t n = std::strcspn(m_data.c_str(), charSet ? charSet : "");
    return CString(m_data.substr(0, n));
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // The walk starts at 0 even for a later nStart, because only from there is it known which
    // bytes are trail bytes.
    CharWalker walk(m_data);
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (pos >= static_cast<size_t>(nStart) && walk.CharLength(pos) == 1 && m_data[pos] == ch)
            return static_cast<int>(pos);
    return -1;
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    // Unlike the single-character search, a negative start finds nothing here. A start equal to
    // the length is allowed.
    if (pszSub == nullptr || nStart < 0 || nStart > GetLength())
        return -1;
    std::string sub(pszSub);
    CharWalker walk(m_data);
    // Runs up to and including the end, so that an empty pszSub is found there too. Matches are
    // tried only at starts of characters, never at a trail byte.
    for (size_t pos = 0; pos <= m_data.size(); pos += walk.CharLength(pos))
    {
        if (pos >= static_cast<size_t>(nStart) && m_data.compare(pos, sub.size(), sub) == 0)
            return static_cast<int>(pos);
        if (pos == m_data.size())
            break;
    }
    return -1;
}

int CString::ReverseFind(char ch) const
{
    int found = -1;
    CharWalker walk(m_data);
    // Goes forward and remembers the last match, since a backward scan could not tell a trail byte
    // from a single one.
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (walk.CharLength(pos) == 1 && m_data[pos] == ch)
            found = static_cast<int>(pos);
    return found;
}

int CString::FindOneOf(LPCSTR charSet) const
{
    if (charSet == nullptr || *charSet == '\0')
        return -1;
    CharWalker walk(m_data);
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (walk.CharLength(pos) == 1 && std::strchr(charSet, m_data[pos]) != nullptr)
            return static_cast<int>(pos);
    return -1;
}

int CString::Replace(char chOld, char chNew)
{
    int count = 0;
    CharWalker walk(m_data);
    // One byte takes the place of another, so the length stays the same and the change can be made
    // in place.
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (walk.CharLength(pos) == 1 && m_data[pos] == chOld)
        {
            m_data[pos] = chNew;
            ++count;
        }
    return count;
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    // An empty pszOld would match everywhere without moving pos, and the loop would never end.
    if (pszOld == nullptr || *pszOld == '\0')
        return 0;
    std::string oldText(pszOld);
    std::string newText(pszNew ? pszNew : "");
    std::string out;
    int count = 0;
    CharWalker walk(m_data);
    for (size_t pos = 0; pos < m_data.size();)
    {
        if (m_data.compare(pos, oldText.size(), oldText) == 0)
        {
            // The new text goes to out and is not searched again: replacing "a" with "aa" in "aba"
            // gives "aabaa" and a count of 2.
            out += newText;
            pos += oldText.size();
            ++count;
            continue;
        }
        size_t len = walk.CharLength(pos);
        out.append(m_data, pos, len);
        pos += len;
    }
    m_data = std::move(out);
    return count;
}

int CString::Remove(char ch)
{
    std::string out;
    int count = 0;
    CharWalker walk(m_data);
    for (size_t pos = 0; pos < m_data.size();)
    {
        size_t len = walk.CharLength(pos);
        // Only single bytes are compared, so a trail byte equal to ch stays with its lead byte.
        if (len == 1 && m_data[pos] == ch)
            ++count;
        else
            out.append(m_data, pos, len);
        pos += len;
    }
    m_data = std::move(out);
    return count;
}

int CString::Insert(int nIndex, char ch)
{
    // An index outside the text is moved to the nearer end: a negative one inserts in front, one
    // too large appends. The result is the new length.
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_data.insert(static_cast<size_t>(nIndex), 1, ch);
    return GetLength();
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    nIndex = std::clamp(nIndex, 0, GetLength());
    m_data.insert(static_cast<size_t>(nIndex), std::string(psz ? psz : ""));
    return GetLength();
}

int CString::Delete(int nIndex, int nCount)
{
    nIndex = std::max(nIndex, 0);
    // The count is cut to what is left: Delete(4, 10) on "abcdef" removes 2 bytes and returns 4. A
    // start past the end or a count below 1 changes nothing.
    if (nCount > 0 && nIndex < GetLength())
        m_data.erase(static_cast<size_t>(nIndex),
                     static_cast<size_t>(std::min(nCount, GetLength() - nIndex)));
    return GetLength();
}

CString& CString::MakeUpper()
{
    CharWalker walk(m_data);
    // Only ASCII letters change. The step asks for the length again after the change, which is
    // still 1, as a capital letter is no lead byte.
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (walk.CharLength(pos) == 1 && m_data[pos] >= 'a' && m_data[pos] <= 'z')
            m_data[pos] = static_cast<char>(m_data[pos] - 'a' + 'A');
    return *this;
}

CString& CString::MakeLower()
{
    CharWalker walk(m_data);
    for (size_t pos = 0; pos < m_data.size(); pos += walk.CharLength(pos))
        if (walk.CharLength(pos) == 1 && m_data[pos] >= 'A' && m_data[pos] <= 'Z')
            m_data[pos] = static_cast<char>(m_data[pos] - 'A' + 'a');
    return *this;
}

CString& CString::MakeReverse()
{
    std::string out(m_data.size(), '\0');
    CharWalker walk(m_data);
    size_t end = m_data.size();
    for (size_t pos = 0; pos < m_data.size();)
    {
        size_t len = walk.CharLength(pos);
        // Fills out from the back while reading from the front, moving a double-byte character as
        // a unit: A, the pair XY, then B come out as B, XY, A.
        end -= len;
        out.replace(end, len, m_data, pos, len);
        pos += len;
    }
    m_data = std::move(out);
    return *this;
}

CString& CString::TrimBy(TrimEnd end, const std::string& targets)
{
    // Ruling out the opposite end makes Both trim the two sides.
    TrimChars(m_data, end != TrimEnd::Back, end != TrimEnd::Front, targets);
    return *this;
}

// clang-format off
CString& CString::TrimLeft() { return TrimBy(TrimEnd::Front, kWhiteSpace); }
CString& CString::TrimLeft(char chTarget) { return TrimBy(TrimEnd::Front, std::string(1, chTarget)); }
// A null pszTargets is an empty set and trims nothing.
CString& CString::TrimLeft(LPCSTR pszTargets) { return TrimBy(TrimEnd::Front, pszTargets ? pszTargets : ""); }
CString& CString::TrimRight() { return TrimBy(TrimEnd::Back, kWhiteSpace); }
CString& CString::TrimRight(char chTarget) { return TrimBy(TrimEnd::Back, std::string(1, chTarget)); }
CString& CString::TrimRight(LPCSTR pszTargets) { return TrimBy(TrimEnd::Back, pszTargets ? pszTargets : ""); }
CString& CString::Trim() { return TrimBy(TrimEnd::Both, kWhiteSpace); }
CString& CString::Trim(char chTarget) { return TrimBy(TrimEnd::Both, std::string(1, chTarget)); }
CString& CString::Trim(LPCSTR pszTargets) { return TrimBy(TrimEnd::Both, pszTargets ? pszTargets : ""); }
// clang-format on

void CString::FormatArgs(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    if (pszFormat == nullptr)
    {
        m_data.clear();
        return;
    }
    va_list copy;
    // vsnprintf uses up the list it is given, and args may be needed for a second pass.
    va_copy(copy, args);
    char small[256];
    int needed = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (needed < 0)
    {
        // An encoding error in the format: nothing sensible to keep.
        m_data.clear();
        return;
    }
    // needed leaves out the terminator, so 255 characters still fit in small, while 256 need the
    // second pass.
    if (static_cast<size_t>(needed) < sizeof small)
    {
        m_data.assign(small, static_cast<size_t>(needed));
        return;
    }
    // Built apart from m_data, because an argument may point into this very string. The size
    // leaves out the terminator, which vsnprintf writes over the one std::string keeps at its end.
    std::string out(static_cast<size_t>(needed), '\0');
    std::vsnprintf(out.data(), out.size() + 1, pszFormat, args);
    m_data = std::move(out);
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // This makes the string itself longer, not just its storage: after GetBuffer(10) on "abc" the
    // length is 10, with seven NULs at the end, until ReleaseBuffer cuts it. The pointer holds
    // until the string is next changed.
    if (nMinBufLength > GetLength())
        m_data.resize(static_cast<size_t>(nMinBufLength), '\0');
    return m_data.data();
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    // Cuts or pads with NULs to exactly this length; a negative one counts as 0.
    m_data.resize(static_cast<size_t>(std::max(nNewLength, 0)), '\0');
    return m_data.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // A negative length means that the text ends at its first NUL. Otherwise the length can shrink
    // the string but never grow it.
    if (nNewLength < 0)
        m_data.resize(std::strlen(m_data.c_str()));
    else
        m_data.resize(std::min(static_cast<size_t>(nNewLength), m_data.size()));
}

BOOL CString::LoadString(UINT nID)
{
    LPCSTR text = g_stringLookup ? g_stringLookup(nID) : nullptr;
    // If there is no lookup or no text for the ID, the former content is lost and the string is
    // empty.
    m_data = text ? text : "";
    return text ? TRUE : FALSE;
}

void AfxSetStringResourceLookup(AfxStringResourceLookup lookup)
{
    // One lookup serves all strings in the process, so set it before the first LoadString.
    g_stringLookup = lookup;
}

bool operator==(const CString& a, const CString& b)
{
    // Compares all bytes, including any after a NUL, whereas the overloads with an LPCSTR go
    // through Compare and stop at the first NUL.
    return a.Str() == b.Str();
}
bool operator==(const CString& a, LPCSTR b)
{
    return a.Compare(b) == 0;
}
bool operator==(LPCSTR a, const CString& b)
{
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b)
{
    return !(a == b);
}
bool operator!=(const CString& a, LPCSTR b)
{
    return !(a == b);
}
bool operator!=(LPCSTR a, const CString& b)
{
    return !(a == b);
}
bool operator<(const CString& a, const CString& b)
{
    return a.Compare(b) < 0;
}
bool operator<(const CString& a, LPCSTR b)
{
    return a.Compare(b) < 0;
}
bool operator<(LPCSTR a, const CString& b)
{
    // The operands are swapped, so the test turns round: a < b holds when b compares greater than
    // a.
    return b.Compare(a) > 0;
}
bool operator>(const CString& a, const CString& b)
{
    return b < a;
}
bool operator<=(const CString& a, const CString& b)
{
    // The remaining orderings are derived from operator<, so they stay in step with it.
    return !(b < a);
}
bool operator>=(const CString& a, const CString& b)
{
    return !(a < b);
}
