// RTF and plain text conversions for the rich edit engine.
#include "platform/richedit/RichEditRtf.h"

#include "platform/win/codepage.h"

#if __has_include("platform/richedit/RtfReader.h") && __has_include("platform/richedit/RtfWriter.h")
#include "platform/richedit/RtfReader.h"
#include "platform/richedit/RtfWriter.h"
#define QUILLARET_ENGINE_HAS_RTF 1
#endif

namespace richedit
{
bool LooksLikeRtf(std::string_view bytes)
{
    // substr clamps at the end of the view, so empty or shorter input simply compares unequal
    // instead of being read past its end.
    return bytes.substr(0, 5) == "{\\rtf";
}

#ifdef QUILLARET_ENGINE_HAS_RTF
bool ReadRtfDocument(std::string_view bytes, RichText& out)
{
    RtfReadOptions options;
    out = RichText();
    ReadRtf(bytes, options, out);
    return true;
}

std::string WriteRtfDocument(const RichText& text)
{
    return WriteRtf(text);
}
#else
bool ReadRtfDocument(std::string_view, RichText&)
{
    return false;
}

std::string WriteRtfDocument(const RichText&)
{
    return {};
}
#endif

std::u16string WithCrLf(std::u16string_view text)
{
    std::u16string out;
    // Leaves room for one added LF per sixteen characters; text with more paragraphs still fits,
    // at the price of a reallocation.
    out.reserve(text.size() + text.size() / 16);
    for (char16_t ch : text)
    {
        out += ch;
        // The CR stays and an LF follows it, so "a\rb" becomes "a\r\nb".
        if (ch == kParagraphEnd)
            out += u'\n';
    }
    return out;
}

std::string ToCodePageText(std::u16string_view text, UINT codePage)
{
    // LFs are added while the text is still UTF-16, so the code page conversion sees complete
    // paragraph ends.
    return platform::FromUtf16(WithCrLf(text), codePage);
}

std::u16string ToEngineText(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t ch = text[i];
        if (ch == u'\r')
        {
            out += kParagraphEnd;
            // Swallows the LF of a CR LF pair, so "a\r\nb" gives one paragraph end, while "a\n\rb"
            // gives two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        }
        else if (ch == u'\n')
            out += kParagraphEnd;
        else
            out += ch;
    }
    return out;
}
} // namespace richedit
