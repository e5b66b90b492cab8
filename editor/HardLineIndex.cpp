// Positions of the hard lines among the editor's physical lines.
#include "editor/HardLineIndex.h"

#include <algorithm>
#include <cstdint>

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
    m_hardLines.shrink_to_fit();
    m_lineCount = 0;
    m_built = false;
}

int HardLineIndex::CountHardLineEnds(int count) const
{
    if (count <= 0)
    {
        return 0;
    }
    // Lines past the end have no text, so they are never hard.
    auto end = std::lower_bound(m_hardLines.begin(), m_hardLines.end(), count);
    return static_cast<int>(end - m_hardLines.begin());
}

int HardLineIndex::PhysicalLineSpan(int n) const
{
    // Every line weighs at least 1, so a span over more lines than exist exceeds the count.
    if (n <= 0 || n > m_lineCount)
    {
        return 0;
    }
    int64_t sum = 2 * static_cast<int64_t>(n) - CountHardLineEnds(n);
    return sum > m_lineCount ? 0 : static_cast<int>(sum);
}

bool HardLineIndex::ParagraphAround(int line, int* first, int* last) const
{
    if (line < 0 || line >= m_lineCount)
    {
        return false;
    }
    auto hard = std::lower_bound(m_hardLines.begin(), m_hardLines.end(), line);
    if (hard == m_hardLines.end())
    {
        return false;
    }
    *last = *hard;
    *first = hard == m_hardLines.begin() ? 0 : *(hard - 1) + 1;
    return true;
}

bool HardLineIndex::LogicalLineRange(int n, int* first, int* last) const
{
    int span = PhysicalLineSpan(n);
    return span != 0 && ParagraphAround(span - 1, first, last);
}
