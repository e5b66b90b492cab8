// CString: the class library's string of code-page bytes (the system ANSI code page), with
// double-byte characters kept whole by the searching and case-changing members.
#pragma once

#include "platform/com/oaidl.h"
#include "platform/win/wintypes.h"

#include <cstdarg>
#include <string>
#include <type_traits>
#include <utility>



class WINAPI_EXPORT CString
{
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCSTR psz);             // null gives an empty string
    CString(LPCSTR pch, int nLength); // nLength bytes, NULs included; negative gives empty
    CString(char ch, int nRepeat = 1);
    CString(LPCWSTR psz);             // UTF-16 to the ANSI code page ('?' for what it lacks)
    CString(LPCWSTR pch, int nLength);
    explicit CString(const std::string& s) : m_data(s) {}
    explicit CString(std::string&& s) noexcept : m_data(std::move(s)) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCSTR psz);
    CString& operator=(char ch);
    CString& operator=(LPCWSTR psz);

    int GetLength() const { return static_cast<int>(m_data.size()); }
    BOOL IsEmpty() const { return m_data.empty() ? TRUE : FALSE; }
    void Empty() { m_data.clear(); }
    operator LPCSTR() const { return m_data.c_str(); }
    LPCSTR GetString() const { return m_data.c_str(); }
    const std::string& Str() const { return m_data; }

    // Byte access. Out of range reads give '\0' and writes are ignored.
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);

    CString& operator+=(const CString& s);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);
    friend WINAPI_EXPORT CString operator+(const CString& a, const CString& b);
    friend WINAPI_EXPORT CString operator+(const CString& a, LPCSTR b);
    friend WINAPI_EXPORT CString operator+(LPCSTR a, const CString& b);
    friend WINAPI_EXPORT CString operator+(const CString& a, char b);
    friend WINAPI_EXPORT CString operator+(char a, const CString& b);

    // Byte-wise comparison (strcmp); CompareNoCase folds ASCII letters only.
    int Compare(LPCSTR psz) const;
    int CompareNoCase(LPCSTR psz) const;

    // Sub-strings by byte position, clamped to the string.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR charSet) const;
    CString SpanExcluding(LPCSTR charSet) const;

    // Searches match whole characters only: a trail byte of a double-byte character is never
    // taken for a single-byte one. Results are byte positions, -1 when not found.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR charSet) const;

    // Return the number of replacements / removals.
    int Replace(char chOld, char chNew);
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Remove(char ch);
    // Return the new length. Positions are clamped to the string.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // ASCII letters only; double-byte characters are left as they are.
    CString& MakeUpper();
    CString& MakeLower();
    CString& MakeReverse(); // by characters, so double-byte characters stay intact

    // Without an argument white space (blank, \t, \n, \v, \f, \r) is trimmed.
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(LPCSTR pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(LPCSTR pszTargets);
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(LPCSTR pszTargets);

    // printf formatting of any length. A CString argument is passed as its text, as the class
    // library's callers are used to.
    template <typename... Args> void Format(LPCSTR pszFormat, const Args&... args)
    {
        FormatArgs(pszFormat, PassArg(args)...);
    }
    template <typename... Args> void AppendFormat(LPCSTR pszFormat, const Args&... args)
    {
        CString more;
        more.FormatArgs(pszFormat, PassArg(args)...);
        m_data += more.m_data;
    }
    void FormatV(LPCSTR pszFormat, va_list args);

    // A writable buffer of at least nMinBufLength bytes (plus the NUL), holding the current
    // text. ReleaseBuffer(-1) takes the length up to the first NUL; another value sets it.
    LPSTR GetBuffer(int nMinBufLength = 0);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    // A new BSTR with the text in UTF-16; the caller frees it.
    BSTR AllocSysString() const;
    // Reallocates *pbstr to hold the text and returns it.
    BSTR SetSysString(BSTR* pbstr) const;

    // Loads a string of the module's string table; FALSE (and empty) when there is none.
    BOOL LoadString(UINT nID);

private:
    enum class TrimEnd
    {
        Front,
        Back,
        Both,
    };
    CString& TrimBy(TrimEnd end, const std::string& targets);

    static LPCSTR PassArg(const CString& s) { return s.GetString(); }
    template <typename T>
        requires(!std::is_same_v<std::decay_t<T>, CString>)
    static std::decay_t<const T&> PassArg(const T& value)
    {
        return value;
    }
    void FormatArgs(LPCSTR pszFormat, ...);

    std::string m_data;
};

WINAPI_EXPORT bool operator==(const CString& a, const CString& b);
WINAPI_EXPORT bool operator==(const CString& a, LPCSTR b);
WINAPI_EXPORT bool operator==(LPCSTR a, const CString& b);
WINAPI_EXPORT bool operator!=(const CString& a, const CString& b);
WINAPI_EXPORT bool operator!=(const CString& a, LPCSTR b);
WINAPI_EXPORT bool operator!=(LPCSTR a, const CString& b);
WINAPI_EXPORT bool operator<(const CString& a, const CString& b);
WINAPI_EXPORT bool operator<(const CString& a, LPCSTR b);
WINAPI_EXPORT bool operator<(LPCSTR a, const CString& b);
WINAPI_EXPORT bool operator>(const CString& a, const CString& b);
WINAPI_EXPORT bool operator<=(const CString& a, const CString& b);
WINAPI_EXPORT bool operator>=(const CString& a, const CString& b);

// The module's string table: a lookup that returns the text of a string resource (in the
// ANSI code page) or null when there is none. The module installs it at start.
typedef LPCSTR (*AfxStringResourceLookup)(UINT nID);
WINAPI_EXPORT void AfxSetStringResourceLookup(AfxStringResourceLookup lookup);
