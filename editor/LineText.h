// Rules on the text of one physical line as the editor reports it (EM_GETLINE).
#pragma once

#include <string_view>

// EM_GETLINE reads a line into a buffer of this many characters; a longer line is cut.
constexpr int kLineBufferChars = 256;

// A line is hard when its text ends with a line feed (a paragraph end "\r\n" or a manual break
// "\n"); a wrapped line, a last line without a line end and a line whose end lies past the cut
// are not.
inline bool IsHardLineText(std::string_view text)
{
    return !text.empty() && text.back() == '\n';
}

// Spaces (code 32) before the first other character; a tab ends the count like any other.
inline int CountLeadingSpaces(std::string_view text)
{
    int count = 0;
    while (count < static_cast<int>(text.size()) && text[count] == ' ')
    {
        ++count;
    }
    return count;
}
