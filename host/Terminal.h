// Terminal: the line-based conversation with the person at the terminal (or a script): one
// input shared by the command reader and the desktop's questions, and UTF-8 output. A live line
// (a progress window) is redrawn in place until other output or a question ends it; while it
// is drawn, keys typed at the keyboard are read without waiting.
#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>

namespace host
{
class LineEditor;

enum class Echo
{
    Prompt, // interactive: a prompt is printed before each line is read
    Lines,  // scripted: each line read is printed after the prompt, as a transcript
};

class Terminal
{
public:
    Terminal(std::istream& in, std::ostream& out, Echo echo) : m_in(in), m_out(out), m_echo(echo) {}
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Reads one line (without its end; a trailing CR is dropped); nothing once the input ended.
    // A live line is ended first. Text typed while the live line was drawn begins the line.
    std::optional<std::string> ReadLine(const std::string& prompt);
    // Prints a line and flushes, so that it keeps its place among the module's own output.
    // A live line is ended first.
    void Print(const std::string& line);
    bool Ended() const { return m_ended; }
    // How many lines were read from the input: the number of the line read last.
    int LinesRead() const { return m_linesRead; }
    // A person answers (and may answer again); otherwise a script does.
    bool Interactive() const { return m_echo == Echo::Prompt; }

    // A person types the lines at a terminal: they are read through the line editor (editing
    // and history) instead of the input stream.
    void UseLineEditor(LineEditor* editor) { m_lineEditor = editor; }
    // Something read from the input failed (a command, a script's answer to a question): the
    // failure handler hears of it, to count it and name the line.
    void SetFailureHandler(std::function<void(const std::string&)> handler)
    {
        m_failureHandler = std::move(handler);
    }
    void ReportFailure(const std::string& text)
    {
        if (m_failureHandler)
            m_failureHandler(text);
    }
    // The output is a terminal (`fd`): a live line is cut to its width.
    void UseScreen(int fd) { m_screen = fd; }
    // Keys are read from the terminal `fd` while a live line is drawn. `typesLines`: it is also
    // where the lines come from, so text typed then is kept for the next line read.
    void UseKeyboard(int fd, bool typesLines);

    // Draws `line` in place of the live line: carriage return, the text, clear to the end.
    void DrawLiveLine(const std::string& line);
    // Ends the live line with a newline; nothing when none is drawn.
    void EndLiveLine();
    bool LiveLineDrawn() const { return m_live; }

    // What was typed at the keyboard since it was last read, without waiting, and only while
    // a live line is drawn: the number of Esc presses. Other keys are kept as text for the
    // next line when the keyboard types the lines, or dropped; cursor and function keys are
    // dropped.
    int ReadEscPresses();

    // The person (or the script) presses Cancel of the next progress window that looks for
    // input; the desktop takes the press.
    void PressCancel() { m_cancelPressed = true; }
    bool TakeCancelPress();

private:
    void EnterKeyMode();
    void LeaveKeyMode();

    std::istream& m_in;
    std::ostream& m_out;
    Echo m_echo;
    bool m_ended = false;
    LineEditor* m_lineEditor = nullptr;
    std::function<void(const std::string&)> m_failureHandler;
    int m_linesRead = 0;
    int m_screen = -1;
    int m_keyboard = -1;
    bool m_keyboardTypesLines = false;
    bool m_keyMode = false;
    bool m_live = false;
    std::string m_typedAhead; // UTF-8, typed while the live line was drawn
    bool m_cancelPressed = false;
};

// The columns a UTF-8 text takes on a terminal: wide (East Asian) characters two, others one.
size_t DisplayWidth(const std::string& utf8);
// The longest start of a UTF-8 text that takes at most `columns`, cut between characters.
std::string CutToWidth(const std::string& utf8, size_t columns);
} // namespace host
