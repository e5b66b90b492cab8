// LineEditor: line editing and history for the interactive terminal, through libedit's
// readline interface. Only a person at a terminal gets it; scripts and pipes are read as lines.
#pragma once

#include <optional>
#include <string>

namespace host
{
class LineEditor
{
public:
    // The history is kept in `historyFile` (read now, written after each line); empty: none kept.
    explicit LineEditor(std::string historyFile);
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // Shows the prompt and lets the person edit a line that starts as `start` (text typed
    // ahead); nothing at the end of the input (Ctrl+D on an empty line).
    std::optional<std::string> ReadLine(const std::string& prompt, const std::string& start);

private:
    std::string m_historyFile;
};
} // namespace host
