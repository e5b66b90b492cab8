// The terminal's line input and output.
#include "host/Terminal.h"

namespace host
{
// Reads and prints whole lines, flushing after each write. The first failed read sets m_ended,
// after which ReadLine returns nothing without prompting or touching the input. The echo mode
// decides whether the prompt appears before the read or together with the line.
std::optional<std::string> Terminal::ReadLine(const std::string& prompt)
{
    if (m_ended)
        return std::nullopt;
    if (m_echo == Echo::Prompt)
        m_out << prompt << std::flush;
    std::string line;
    if (!std::getline(m_in, line))
    {
        m_ended = true;
        if (m_echo == Echo::Prompt)
            m_out << '\n' << std::flush;
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (m_echo == Echo::Lines)
        m_out << prompt << line << '\n' << std::flush;
    return line;
}

void Terminal::Print(const std::string& line)
{
    m_out << line << '\n' << std::flush;
}
} // namespace host
