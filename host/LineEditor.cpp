// Line editing through libedit (BSD licence; its readline-compatible interface).
#include "host/LineEditor.h"

#include <cstdio>
#include <cstdlib>
#include <editline/readline.h>

namespace host
{
namespace
{
constexpr int kHistoryLines = 1000;

// Text typed ahead, put into the line as the editor starts it.
std::string g_start;

int InsertStart()
{
    if (!g_start.empty())
        rl_insert_text(g_start.c_str());
    g_start.clear();
    return 0;
}
} // namespace

LineEditor::LineEditor(std::string historyFile) : m_historyFile(std::move(historyFile))
{
    rl_readline_name = "quillaret-host";
    using_history();
    stifle_history(kHistoryLines);
    if (!m_historyFile.empty())
        read_history(m_historyFile.c_str());
}

std::optional<std::string> LineEditor::ReadLine(const std::string& prompt, const std::string& start)
{
    g_start = start;
    rl_startup_hook = &InsertStart;
    char* text = readline(prompt.c_str());
    rl_startup_hook = nullptr;
    g_start.clear();
    if (text == nullptr)
        return std::nullopt;
    std::string line = text;
    std::free(text);
    if (line.find_first_not_of(" \t") != std::string::npos)
    {
        add_history(line.c_str());
        if (!m_historyFile.empty())
            write_history(m_historyFile.c_str());
    }
    return line;
}
} // namespace host
