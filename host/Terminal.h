// Terminal: the line-based conversation with the person at the terminal (or a script): one
// input shared by the command reader and the desktop's questions, and UTF-8 output.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace host
{
enum class Echo
{
    Prompt, // interactive: a prompt is printed before each line is read
    Lines,  // scripted: each line read is printed after the prompt, as a transcript
};

class Terminal
{
public:
    Terminal(std::istream& in, std::ostream& out, Echo echo) : m_in(in), m_out(out), m_echo(echo) {}

    // Reads one line (without its end; a trailing CR is dropped); nothing once the input ended.
    std::optional<std::string> ReadLine(const std::string& prompt);
    // Prints a line and flushes, so that it keeps its place among the module's own output.
    void Print(const std::string& line);
    bool Ended() const { return m_ended; }
    // A person answers (and may answer again); otherwise a script does.
    bool Interactive() const { return m_echo == Echo::Prompt; }

private:
    std::istream& m_in;
    std::ostream& m_out;
    Echo m_echo;
    bool m_ended = false;
};
} // namespace host
