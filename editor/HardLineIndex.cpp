// Positions of the hard lines among the editor's physical lines.
#include "editor/HardLineIndex.h"

#include <algorithm>
#include <cstdint>

// One pass in ascending order leaves m_hardLines sorted, which the binary searches below rely on.
// A negative line count is taken as 0.
void HardLineIndex::Build(int lineCount, const std::function<bool(int line)>& isHard)
{
    m_hardLines.clear();
    m_lineCount = std::max(lineCount, 0);
    for (int line = 0; line < m_lineCount; ++line)
    {
        if (isHard(line))
        {
            m_hardLines.push_back(line);
        }
    }
    m_built = true;
}

void HardLineIndex::Clear()
{
    m_hardLines.clear();
    // clear() alone would keep the vector's capacity.
    m_hardLines.shrink_to_fit();
    m_lineCount = 0;
    m_built = false;
}

bool HardLineIndex::LastLineOpen() const
{
    return m_lineCount > 0 && (m_hardLines.empty() || m_hardLines.back() != m_lineCount - 1);
}

int HardLineIndex::CountHardLineEnds(int count, DocumentEnd end) const
{
    if (count <= 0)
    {
        return 0;
    }
    // Lines past the end have no text, so they are never hard.
    auto hardEnd = std::lower_bound(m_hardLines.begin(), m_hardLines.end(), count);
    // lower_bound finds the first hard line at or after count, so its distance from the start is
    // the number of hard lines before count: with hard lines {1, 3} and count 3 that is 1.
    int hard = static_cast<int>(hardEnd - m_hardLines.begin());
    if (end == DocumentEnd::EndsLine && count >= m_lineCount && LastLineOpen())
    {
        ++hard;
    }
    return hard;
}

int HardLineIndex::PhysicalLineSpan(int n, DocumentEnd end) const
{
    // Every line weighs at least 1, so a span over more lines than exist exceeds the count.
    if (n <= 0 || n > m_lineCount)
    {
        return 0;
    }
    // Two per line less one per hard line. With 5 lines and hard lines {1, 3}, n = 3 gives 6 - 1 =
    // 5, while n = 4 gives 8 - 2 = 6 and so 0. The 64-bit sum keeps 2 * n from overflowing.
    int64_t sum = 2 * static_cast<int64_t>(n) - CountHardLineEnds(n, end);
    return sum > m_lineCount ? 0 : static_cast<int>(sum);
}

bool HardLineIndex::ParagraphAround(int line, int* first, int* last, DocumentEnd end) const
{
    if (line < 0 || line >= m_lineCount)
    {
        return false;
    }
    auto hard = std::lower_bound(m_hardLines.begin(), m_hardLines.end(), line);
    if (hard == m_hardLines.end())
    {
        if (end == DocumentEnd::Open)
        {
            return false;
        }
        *last = m_lineCount - 1;
    }
    else
    {
        *last = *hard;
    }
    *first = hard == m_hardLines.begin() ? 0 : *(hard - 1) + 1;
    return true;
}

bool HardLineIndex::LogicalLineRange(int n, int* first, int* last, DocumentEnd end) const
{
    int span = PhysicalLineSpan(n, end);
    // The span is a count and the line number starts at 0, hence the - 1.
    return span != 0 && ParagraphAround(span - 1, first, last, end);
}
