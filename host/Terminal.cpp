// The terminal's line input and output, the live line and the keys read while it is drawn.
#include "host/Terminal.h"

#include "host/LineEditor.h"

#include <csignal>
#include <iterator>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace host
{
namespace
{
// The keyboard's own settings while keys are read one by one: a signal that ends the program
// then gives them back first, so that the shell gets its echo and line editing again.
struct termios g_savedMode;
volatile sig_atomic_t g_modeFd = -1;
const int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
struct sigaction g_previousActions[4];

void RestoreModeAndDie(int signal)
{
    if (g_modeFd >= 0)
        tcsetattr(g_modeFd, TCSANOW, &g_savedMode);
    struct sigaction plain = {};
    plain.sa_handler = SIG_DFL;
    sigaction(signal, &plain, nullptr);
    raise(signal);
}

// The byte length of the UTF-8 sequence a lead byte starts (1 for a stray byte).
size_t SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0 && lead < 0xF8)
        return 4;
    if (lead >= 0xE0)
        return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

char32_t CodePointAt(const std::string& s, size_t i, size_t length)
{
    auto b = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[i + k])); };
    switch (length)
    {
    case 2:
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    case 4:
        return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) |
               (b(3) & 0x3F);
    default:
        return b(0);
    }
}

// Hangul, CJK and full-width forms take two columns.
bool IsWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Walks the characters of a UTF-8 text: f(start, length, columns) until it answers false.
template <typename F> void ForEachCharacter(const std::string& s, F f)
{
    for (size_t i = 0; i < s.size();)
    {
        size_t length = SequenceLength(static_cast<unsigned char>(s[i]));
        if (i + length > s.size())
            length = s.size() - i;
        size_t columns = IsWide(CodePointAt(s, i, length)) ? 2 : 1;
        if (!f(i, length, columns))
            return;
        i += length;
    }
}

void DropLastCharacter(std::string& text)
{
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}
} // namespace

size_t DisplayWidth(const std::string& utf8)
{
    size_t width = 0;
    ForEachCharacter(utf8, [&](size_t, size_t, size_t columns) {
        width += columns;
        return true;
    });
    return width;
}

std::string CutToWidth(const std::string& utf8, size_t columns)
{
    size_t used = 0;
    size_t end = 0;
    ForEachCharacter(utf8, [&](size_t start, size_t length, size_t width) {
        if (used + width > columns)
            return false;
        used += width;
        end = start + length;
        return true;
    });
    return utf8.substr(0, end);
}

Terminal::~Terminal()
{
    EndLiveLine();
}

std::optional<std::string> Terminal::ReadLine(const std::string& prompt)
{
    EndLiveLine();
    if (m_ended)
        return std::nullopt;
    std::string typed;
    typed.swap(m_typedAhead);
    size_t end = typed.find('\n');
    if (end != std::string::npos)
    {
        // A whole line typed ahead: shown as if it had been typed now.
        m_typedAhead = typed.substr(end + 1);
        std::string line = typed.substr(0, end);
        m_out << prompt << line << '\n' << std::flush;
        return line;
    }
    if (m_lineEditor != nullptr && m_echo == Echo::Prompt)
    {
        std::optional<std::string> edited = m_lineEditor->ReadLine(prompt, typed);
        if (!edited)
        {
            m_ended = true;
            m_out << '\n' << std::flush;
            return std::nullopt;
        }
        ++m_linesRead;
        return edited;
    }
    if (m_echo == Echo::Prompt)
        m_out << prompt << typed << std::flush;
    std::string line;
    if (!std::getline(m_in, line))
    {
        m_ended = true;
        if (m_echo == Echo::Prompt)
            m_out << '\n' << std::flush;
        if (typed.empty())
            return std::nullopt;
        return typed;
    }
    ++m_linesRead;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (m_echo == Echo::Lines)
        m_out << prompt << typed << line << '\n' << std::flush;
    return typed + line;
}

void Terminal::Print(const std::string& line)
{
    EndLiveLine();
    m_out << line << '\n' << std::flush;
}

void Terminal::UseKeyboard(int fd, bool typesLines)
{
    if (fd < 0 || !isatty(fd))
        return;
    m_keyboard = fd;
    m_keyboardTypesLines = typesLines;
}

void Terminal::DrawLiveLine(const std::string& line)
{
    if (!m_live)
        EnterKeyMode();
    m_live = true;
    std::string shown = line;
    struct winsize size = {};
    if (m_screen >= 0 && ioctl(m_screen, TIOCGWINSZ, &size) == 0 && size.ws_col > 1)
        shown = CutToWidth(line, size.ws_col - 1u); // the last column would wrap the line
    m_out << '\r' << shown << "\x1b[K" << std::flush;
}

void Terminal::EndLiveLine()
{
    if (!m_live)
        return;
    m_live = false;
    m_out << '\n' << std::flush;
    LeaveKeyMode();
}

int Terminal::ReadEscPresses()
{
    if (!m_live || !m_keyMode)
        return 0;
    std::string bytes;
    pollfd ready = {m_keyboard, POLLIN, 0};
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN))
    {
        char chunk[256];
        ssize_t got = read(m_keyboard, chunk, sizeof chunk);
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    int escapes = 0;
    std::string typed;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B)
        {
            char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
            if (next == '[')
            {
                // A cursor or function key: ESC [ parameters final-byte.
                i += 2;
                while (i < bytes.size() && !(bytes[i] >= 0x40 && bytes[i] <= 0x7E))
                    ++i;
            }
            else if (next == 'O')
                i += 2; // ESC O and one byte
            else
                ++escapes;
        }
        else if (c == 0x7F || c == 0x08)
            DropLastCharacter(typed.empty() ? m_typedAhead : typed);
        else if (c == '\r' || c == '\n')
            typed += '\n';
        else if (c >= 0x20 || c == '\t')
            typed += static_cast<char>(c);
    }
    if (m_keyboardTypesLines)
        m_typedAhead += typed;
    return escapes;
}

bool Terminal::TakeCancelPress()
{
    bool pressed = m_cancelPressed;
    m_cancelPressed = false;
    return pressed;
}

void Terminal::EnterKeyMode()
{
    if (m_keyboard < 0 || m_keyMode || tcgetattr(m_keyboard, &g_savedMode) != 0)
        return;
    struct termios keys = g_savedMode;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    g_modeFd = m_keyboard;
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i)
    {
        struct sigaction restore = {};
        restore.sa_handler = &RestoreModeAndDie;
        sigaction(kRestoringSignals[i], &restore, &g_previousActions[i]);
    }
    // TCSANOW: what was typed before stays to be read.
    if (tcsetattr(m_keyboard, TCSANOW, &keys) == 0)
        m_keyMode = true;
    else
        LeaveKeyMode();
}

void Terminal::LeaveKeyMode()
{
    if (g_modeFd < 0)
        return;
    tcsetattr(m_keyboard, TCSANOW, &g_savedMode);
    g_modeFd = -1;
    for (size_t i = 0; i < std::size(kRestoringSignals); ++i)
        sigaction(kRestoringSignals[i], &g_previousActions[i], nullptr);
    m_keyMode = false;
}
} // namespace host
