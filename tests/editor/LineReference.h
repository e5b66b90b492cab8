// The line operations computed straight from their definition, line by line, as the reference
// that the editor's indexed operations are compared with.
#pragma once

#include <string>
#include <vector>

struct LineReference
{
    // The text of each physical line as EM_GETLINE copies it into a buffer of 256 characters.
    std::vector<std::string> lines;
    // When set, the document's end ends the last line (the automatic indentation's view).
    bool endEndsLine = false;

    // From whole lines with their line ends, cut as a 256-byte buffer cuts single-byte text.
    static LineReference FromWholeLines(const std::vector<std::string>& whole)
    {
        LineReference ref;
        for (const std::string& line : whole)
        {
            ref.lines.push_back(line.substr(0, 256));
        }
        return ref;
    }

    int L() const { return static_cast<int>(lines.size()); }
    std::string Text(int i) const { return i >= 0 && i < L() ? lines[i] : std::string(); }
    bool Hard(int i) const
    {
        if (endEndsLine && i == L() - 1)
        {
            return true;
        }
        std::string t = Text(i);
        return !t.empty() && t.back() == '\n';
    }
    int Span(int n) const
    {
        if (n <= 0)
        {
            return 0;
        }
        long long sum = 0;
        for (int i = 0; i < n && i < L(); ++i)
        {
            sum += Hard(i) ? 1 : 2;
        }
        if (n > L())
        {
            sum += 2LL * (n - L()); // lines past the end have no text: wrapped
        }
        return sum > L() ? 0 : static_cast<int>(sum);
    }
    std::string Logical(int n) const
    {
        int m = Span(n);
        if (m == 0)
        {
            return {};
        }
        int start = m - 1;
        while (start > 0 && !Hard(start - 1))
        {
            --start;
        }
        int end = m - 1;
        while (end < L() && !Hard(end))
        {
            ++end;
        }
        if (end == L())
        {
            return {};
        }
        std::string text;
        for (int i = start; i <= end; ++i)
        {
            text += Text(i);
        }
        return text;
    }
    int CountHard(int c) const
    {
        int count = 0;
        for (int i = 0; i < c && i < L(); ++i)
        {
            count += Hard(i) ? 1 : 0;
        }
        return count;
    }
};
