// Positions of the hard lines among the editor's physical lines, so that the line operations
// answer in O(log n) after one linear pass over the lines.
#pragma once

#include <functional>
#include <vector>

// Whether the end of the document ends its last line. By the line operations' own rule it does
// not (a last line without a line end is wrapped); the automatic indentation lets it.
enum class DocumentEnd
{
    Open,
    EndsLine,
};

// A physical line is hard when the text the editor reports for it (cut to 256 characters) ends
// with a line feed, and wrapped otherwise. The index keeps the sorted numbers of the hard lines
// of one layout; whoever owns it rebuilds it when the text or the layout changes.
class HardLineIndex
{
public:
    // Reads lines 0 to lineCount - 1 once; isHard answers for one line.
    void Build(int lineCount, const std::function<bool(int line)>& isHard);
    void Clear();

    bool IsBuilt() const { return m_built; }
    int LineCount() const { return m_lineCount; }

    // Number of hard lines among physical lines 0 to count - 1 (0 when count <= 0).
    int CountHardLineEnds(int count, DocumentEnd end = DocumentEnd::Open) const;
    // 1 for every hard and 2 for every wrapped line among physical lines 0 to n - 1; 0 when
    // n <= 0 or when that sum exceeds the line count.
    int PhysicalLineSpan(int n, DocumentEnd end = DocumentEnd::Open) const;
    // The paragraph around a physical line: from the line after the previous hard line to the
    // first hard line at or after it. False when no hard line follows before the end.
    bool ParagraphAround(int line, int* first, int* last,
                         DocumentEnd end = DocumentEnd::Open) const;
    // The physical lines that make up logical line n: the paragraph around line
    // PhysicalLineSpan(n) - 1. False (the empty text) when the span is 0 or no hard line ends
    // that paragraph.
    bool LogicalLineRange(int n, int* first, int* last, DocumentEnd end = DocumentEnd::Open) const;

private:
    // The last line is open: not hard, and ended only by the document's end.
    bool LastLineOpen() const;

    std::vector<int> m_hardLines;
    int m_lineCount = 0;
    bool m_built = false;
};
