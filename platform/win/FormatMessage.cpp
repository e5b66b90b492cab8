// FormatMessageA: system texts from the message table in the user's language, and message
// strings with %1..%99 inserts and the documented escapes.
#include "platform/win/message.h"

#include "platform/win/codepage.h"
#include "platform/win/winerror.h"
#include "platform/win/winmem.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
using platform::MessageLanguage;

// The language a LANGID asks for; false when the table has no text in it.
bool ResolveLanguage(DWORD languageId, MessageLanguage& language)
{
    WORD primary = PRIMARYLANGID(languageId);
    if (primary == LANG_NEUTRAL)
    {
        // Neutral (with the default, system-default or no sub-language): the user's language,
        // which on this platform follows the ANSI code page.
        language = GetACP() == 949 ? MessageLanguage::Korean : MessageLanguage::English;
        return true;
    }
    if (primary == LANG_ENGLISH)
    {
        language = MessageLanguage::English;
        return true;
    }
    if (primary == LANG_KOREAN)
    {
        // Korean can be given only where the ANSI code page can write it.
        UINT acp = GetACP();
        language = MessageLanguage::Korean;
        return acp == 949 || acp == CP_UTF8;
    }
    return false;
}

// Reads insert arguments in order as pointer-sized values, from a va_list or an array.
class Arguments
{
public:
    Arguments(va_list* list, bool isArray) : m_list(list), m_array(isArray) {}

    bool Get(unsigned index, ULONG_PTR& value)
    {
        if (!m_list)
            return false;
        if (m_array)
        {
            value = reinterpret_cast<const ULONG_PTR*>(m_list)[index - 1];
            return true;
        }
        while (m_read.size() < index)
            m_read.push_back(va_arg(*m_list, ULONG_PTR));
        value = m_read[index - 1];
        return true;
    }

private:
    va_list* m_list;
    bool m_array;
    std::vector<ULONG_PTR> m_read;
};

// Formats one insert with its printf-style conversion ("s" when none was given).
bool FormatInsert(const std::string& conversion, ULONG_PTR value, std::string& out)
{
    if (conversion == "s")
    {
        const char* s = reinterpret_cast<const char*>(value);
        out += s ? s : "(null)";
        return true;
    }
    static const char* const kIntegerSpecs[] = {"d", "i",  "u",  "x",  "X",  "o",
                                                "c", "ld", "li", "lu", "lx", "lX"};
    for (const char* allowed : kIntegerSpecs)
        if (conversion == allowed)
        {
            char buffer[64];
            std::string format = "%" + conversion;
            if (conversion[0] == 'l')
                std::snprintf(buffer, sizeof buffer, format.c_str(), static_cast<long>(value));
            else
                std::snprintf(buffer, sizeof buffer, format.c_str(),
                              static_cast<int>(static_cast<uint32_t>(value)));
            out += buffer;
            return true;
        }
    return false;
}

// Expands inserts and escapes; false (with the last error) on a bad insert or missing
// arguments. maxWidth FORMAT_MESSAGE_MAX_WIDTH_MASK drops the text's own line breaks.
bool Expand(const std::string& text, bool ignoreInserts, Arguments& args, DWORD maxWidth,
            std::string& out)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (maxWidth == FORMAT_MESSAGE_MAX_WIDTH_MASK && (c == '\r' || c == '\n'))
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (i + 1 < text.size())
                out += ' ';
            continue;
        }
        if (c != '%' || i + 1 >= text.size())
        {
            out += c;
            continue;
        }
        char next = text[i + 1];
        if (next >= '1' && next <= '9')
        {
            size_t start = i;
            unsigned index = static_cast<unsigned>(next - '0');
            i += 2;
            if (i < text.size() && text[i] >= '0' && text[i] <= '9')
                index = index * 10 + static_cast<unsigned>(text[i++] - '0');
            std::string conversion = "s";
            if (i < text.size() && text[i] == '!')
            {
                size_t close = text.find('!', i + 1);
                if (close == std::string::npos)
                {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return false;
                }
                conversion = text.substr(i + 1, close - i - 1);
                i = close + 1;
            }
            --i; // the loop's ++i moves past the insert
            if (ignoreInserts)
            {
                out.append(text, start, i + 1 - start);
                continue;
            }
            ULONG_PTR value = 0;
            if (!args.Get(index, value) || !FormatInsert(conversion, value, out))
            {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
            continue;
        }
        if (ignoreInserts)
        {
            out += c;
            continue;
        }
        ++i;
        switch (next)
        {
        case '0':
            return true; // ends the message without a line break
        case 'n':
            out += "\r\n";
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default: // "%%", "%.", "%!", "% " and any other character stand for themselves
            out += next;
            break;
        }
    }
    return true;
}
} // namespace

extern "C" WINAPI_EXPORT DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource,
                                                     DWORD dwMessageId, DWORD dwLanguageId,
                                                     LPSTR lpBuffer, DWORD nSize,
                                                     va_list* Arguments)
{
    if (!lpBuffer)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    if (dwFlags & FORMAT_MESSAGE_FROM_STRING)
    {
        if (!lpSource)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        text = static_cast<const char*>(lpSource);
    }
    else if (dwFlags & FORMAT_MESSAGE_FROM_SYSTEM)
    {
        MessageLanguage language;
        if (!ResolveLanguage(dwLanguageId, language))
        {
            SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
            return 0;
        }
        std::optional<std::string> utf8 = platform::SystemMessageUtf8(dwMessageId, language);
        if (!utf8)
        {
            SetLastError(ERROR_MR_MID_NOT_FOUND);
            return 0;
        }
        text = platform::ConvertCodePage(*utf8 + "\r\n", CP_UTF8, CP_ACP);
    }
    else
    {
        // Messages of a module's own table are not kept on this platform.
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }

    ::Arguments args(Arguments, (dwFlags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0);
    std::string out;
    if (!Expand(text, (dwFlags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0, args,
                dwFlags & FORMAT_MESSAGE_MAX_WIDTH_MASK, out))
        return 0;

    if (dwFlags & FORMAT_MESSAGE_ALLOCATE_BUFFER)
    {
        SIZE_T size = out.size() + 1 > nSize ? out.size() + 1 : nSize;
        auto* buffer = static_cast<char*>(static_cast<void*>(LocalAlloc(LMEM_FIXED, size)));
        if (!buffer)
        {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(buffer, out.c_str(), out.size() + 1);
        *reinterpret_cast<LPSTR*>(lpBuffer) = buffer;
        return static_cast<DWORD>(out.size());
    }
    if (out.size() + 1 > nSize)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(lpBuffer, out.c_str(), out.size() + 1);
    return static_cast<DWORD>(out.size());
}
