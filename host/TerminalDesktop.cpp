// The terminal desktop: each question of the control printed and answered with a line.
#include "host/TerminalDesktop.h"

#include "host/ValueText.h"

#include "platform/user/Desktop.h"
#include "platform/user/MessageBox.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

namespace host
{
namespace
{
// The icon is a number within the mask, not a set of flags: MB_ICONEXCLAMATION (0x30) contains the
// bits of both MB_ICONHAND (0x10) and MB_ICONQUESTION (0x20), so the masked value is compared as a
// whole. Null means no icon.
const char* IconName(UINT type)
{
    switch (type & MB_ICONMASK)
    {
    case MB_ICONHAND:
        return "error";
    case MB_ICONQUESTION:
        return "question";
    case MB_ICONEXCLAMATION:
        return "warning";
    case MB_ICONASTERISK:
        return "information";
    default:
        return nullptr;
    }
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because tolower is undefined for negative values, which the
    // bytes of non-ASCII text can be.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// A static control showing an icon or a bitmap: its text names a resource, not words.
constexpr DWORD kStaticTypeMask = 0x1F; // SS_TYPEMASK
constexpr DWORD kStaticBitmap = 0x0E;   // SS_BITMAP
bool ShowsPicture(const platform::DialogControl& control)
{
    // The low five bits hold one kind number; a style of 0x50000003 gives 3, which is SS_ICON.
    DWORD kind = control.style & kStaticTypeMask;
    return Lower(control.className) == "static" && (kind == SS_ICON || kind == kStaticBitmap);
}

std::string TextOf(HWND hwnd)
{
    std::string text(static_cast<size_t>(std::max(GetWindowTextLengthA(hwnd), 0)) + 1, '\0');
    text.resize(static_cast<size_t>(
        std::max(GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size())), 0)));
    return text;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return Lower(name);
}

// The first child of a class (lower-case name), or null.
HWND ChildOfClass(HWND parent, const std::string& className)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
        if (ClassOf(child) == className)
            return child;
    return nullptr;
}

HWND ProgressBarOf(HWND window)
{
    return ChildOfClass(window, Lower(PROGRESS_CLASSA));
}

// A progress window's live line: caption, bar, percentage and the texts of its visible
// statics, each text's lines joined with blanks.
std::string ProgressLine(HWND window, HWND bar)
{
    constexpr long long kCells = 20;
    long long lower = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, TRUE, 0));
    long long upper = static_cast<int>(SendMessageA(bar, PBM_GETRANGE, FALSE, 0));
    long long pos = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
    long long percent = upper > lower ? std::clamp((pos - lower) * 100 / (upper - lower), 0LL, 100LL)
                                      : 0;
    std::string cells(static_cast<size_t>(percent * kCells / 100), '#');
    cells.resize(kCells, '.');
    std::string number = std::to_string(percent) + "%";
    number.insert(0, 4 - number.size(), ' ');
    std::string line = "[progress] " + platform::AnsiToUtf8(TextOf(window)) + " [" + cells + "] " +
                       number;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT))
    {
        if (ClassOf(child) != "static" || !IsWindowVisible(child))
            continue;
        std::stringstream lines(platform::AnsiToUtf8(TextOf(child)));
        for (std::string part; std::getline(lines, part);)
        {
            part.erase(std::remove(part.begin(), part.end(), '\r'), part.end());
            if (!Trim(part).empty())
                line += " " + Trim(part);
        }
    }
    return line;
}

// Code-page text shown on the terminal; each line of a multi-line text indented.
std::string Shown(const std::string& ansi)
{
    std::string utf8 = platform::AnsiToUtf8(ansi);
    std::string out;
    for (char c : utf8)
    {
        // CR is dropped and LF adds four blanks, matching the indent the callers print before the
        // first line: "a\r\nb" continues with an indented "b".
        if (c == '\r')
            continue;
        out += c;
        if (c == '\n')
            out += "    ";
    }
    return out;
}
} // namespace

std::optional<size_t> TerminalDesktop::Ask(const std::vector<Choice>& choices,
                                           const std::string& prompt)
{
    for (;;)
    {
        std::optional<std::string> line = m_terminal.ReadLine(prompt);
        if (!line)
        {
            m_terminal.Print("  (the input ended: no answer)");
            return std::nullopt;
        }
        std::string answer = Trim(*line);
        if (answer.empty())
            return std::nullopt;
        size_t index = choices.size();
        unsigned number = 0;
        auto [end, ec] = std::from_chars(answer.data(), answer.data() + answer.size(), number);
        if (ec == std::errc() && end == answer.data() + answer.size())
        {
            if (number == 0)
                return std::nullopt;
            index = number - 1;
        }
        else
        {
            for (size_t i = 0; i < choices.size(); ++i)
                if (Lower(choices[i].label) == Lower(answer))
                    index = i;
        }
        std::string wrong;
        if (index >= choices.size())
            wrong = "'" + answer + "' is none of the choices; answer 1-" +
                    std::to_string(choices.size()) + " or empty";
        else if (!choices[index].enabled)
            wrong = "'" + choices[index].label + "' is greyed and cannot be chosen";
        else
            return index;
        if (!m_terminal.Interactive())
        {
            m_terminal.Print("  error: " + wrong + "; taken as an empty answer");
            m_terminal.ReportFailure(wrong);
            return std::nullopt;
        }
        m_terminal.Print("  error: " + wrong);
    }
}

int TerminalDesktop::MessageBox(HWND owner, const std::string& text, const std::string& caption,
                                UINT type)
{
    std::vector<platform::MessageBoxButton> buttons = platform::MessageBoxButtons(type);
    if (buttons.empty())
        buttons = platform::MessageBoxButtons(MB_OK);
    size_t defaultIndex = platform::MessageBoxDefaultButton(type);

    std::string head = "[message box] " + Shown(caption);
    if (const char* icon = IconName(type))
        head += std::string(" (") + icon + ")";
    m_terminal.Print(head);
    m_terminal.Print("    " + Shown(text));
    std::vector<Choice> choices;
    std::string list = "  buttons:";
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        choices.push_back({buttons[i].label, true});
        list += " " + std::to_string(i + 1) + ") " + buttons[i].label;
    }
    m_terminal.Print(list);
    if (m_questionHook)
        m_questionHook();
    std::optional<size_t> chosen =
        Ask(choices, std::string("  press (empty: ") + buttons[defaultIndex].label + ")? ");
    const platform::MessageBoxButton& pressed = buttons[chosen.value_or(defaultIndex)];
    m_terminal.Print(std::string("  -> ") + pressed.label);
    return pressed.id;
}

UINT TerminalDesktop::TrackPopupMenu(const platform::MenuRequest& request)
{
    m_terminal.Print("[menu] at " + std::to_string(request.x) + "," + std::to_string(request.y));
    std::vector<Choice> choices;
    std::vector<UINT> ids;
    for (const platform::MenuItemRecord& item : request.items)
    {
        if (item.separator)
        {
            m_terminal.Print("    --------");
            continue;
        }
        choices.push_back({platform::AnsiToUtf8(item.text), !item.Grayed() && !item.popup});
        ids.push_back(item.id);
        std::string line = "  " + std::to_string(choices.size()) + ") " + choices.back().label;
        if (item.popup)
            line += "  (submenu)";
        else if (item.Grayed())
            line += "  (greyed)";
        if (item.state & MF_CHECKED)
            line += "  (checked)";
        m_terminal.Print(line);
    }
    if (m_questionHook)
        m_questionHook();
    std::optional<size_t> chosen = Ask(choices, "  choose (empty: dismiss)? ");
    if (!chosen)
    {
        m_terminal.Print("  -> dismissed");
        return 0;
    }
    m_terminal.Print("  -> " + choices[*chosen].label);
    return ids[*chosen];
}

std::optional<std::string> TerminalDesktop::FileDialog(const platform::FileDialogRequest& request)
{
    std::string head = std::string("[file dialog] ") + (request.open ? "Open" : "Save As");
    if (!request.title.empty())
        head += ": " + Shown(request.title);
    m_terminal.Print(head);
    if (!request.filter.empty())
    {
        // "name|pattern|name|pattern|" pairs.
        std::vector<std::string> parts;
        std::stringstream in(request.filter);
        for (std::string part; std::getline(in, part, '|');)
            parts.push_back(part);
        for (size_t i = 0; i + 1 < parts.size(); i += 2)
            m_terminal.Print("    filter: " + Shown(parts[i]) + "  " + Shown(parts[i + 1]));
    }
    if (!request.initialDir.empty())
        m_terminal.Print("    folder: " + Shown(request.initialDir));
    if (!request.fileName.empty())
        m_terminal.Print("    file name: " + Shown(request.fileName));
    if (m_questionHook)
        m_questionHook();
    std::optional<std::string> line = m_terminal.ReadLine("  path (empty: cancel)? ");
    std::string path = line ? Trim(*line) : "";
    if (path.empty())
    {
        m_terminal.Print(line ? "  -> cancelled" : "  (the input ended: cancelled)");
        return std::nullopt;
    }
    if (path.find('.') == std::string::npos && !request.defaultExt.empty())
        path += "." + request.defaultExt;
    m_terminal.Print("  -> " + path);
    return platform::Utf8ToAnsi(path);
}

int TerminalDesktop::Dialog(const platform::DialogRequest& request)
{
    m_terminal.Print("[dialog] " + Shown(request.caption));
    std::vector<Choice> choices;
    std::vector<int> ids;
    for (const platform::DialogControl& control : request.controls)
    {
        DWORD kind = control.style & 0x0F;
        bool push = Lower(control.className) == "button" &&
                    (kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON);
        if (push)
        {
            choices.push_back({platform::AnsiToUtf8(control.text), true});
            ids.push_back(control.id);
        }
        else if (!control.text.empty() && !ShowsPicture(control))
        {
            m_terminal.Print("    " + Shown(control.text));
        }
    }
    std::string list = "  buttons:";
    for (size_t i = 0; i < choices.size(); ++i)
        list += " " + std::to_string(i + 1) + ") " + choices[i].label;
    m_terminal.Print(list);
    if (m_questionHook)
        m_questionHook();
    std::optional<size_t> chosen = Ask(choices, "  press (empty: Esc)? ");
    if (!chosen)
    {
        m_terminal.Print("  -> Esc");
        return IDCANCEL;
    }
    m_terminal.Print("  -> " + choices[*chosen].label);
    return ids[*chosen];
}

void TerminalDesktop::WindowChanged(HWND window, platform::WindowChange change)
{
    using platform::WindowChange;
    if (change == WindowChange::Hidden || change == WindowChange::Destroyed)
    {
        if (window == m_progress)
            EndProgressLine();
        return;
    }
    HWND bar = ProgressBarOf(window);
    if (window != m_progress)
    {
        if (bar == nullptr || !IsWindowVisible(window))
            return;
        EndProgressLine();
        m_progress = window;
    }
    else if (bar == nullptr)
    {
        EndProgressLine();
        return;
    }
    // The same picture is not drawn again, not even after other output ended its line.
    std::string line = ProgressLine(window, bar);
    if (line == m_progressLine)
        return;
    m_progressLine = line;
    m_terminal.DrawLiveLine(line);
}

void TerminalDesktop::EndProgressLine()
{
    m_terminal.EndLiveLine();
    m_progress = nullptr;
    m_progressLine.clear();
}

bool TerminalDesktop::PollInput()
{
    if (m_progress == nullptr || !IsWindowVisible(m_progress))
        return false;
    bool queued = false;
    if (m_terminal.TakeCancelPress())
    {
        // A click in the middle of the Cancel button; a window that draws its own button over
        // the hidden one takes the click there.
        HWND button = ChildOfClass(m_progress, "button");
        RECT r{};
        if (button != nullptr && GetWindowRect(button, &r))
        {
            POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            ScreenToClient(m_progress, &middle);
            queued = platform::InjectClick(m_progress, middle, platform::MouseButton::Left, 0,
                                           platform::Delivery::Queue);
        }
        m_terminal.Print(queued ? "  -> Cancel" : "  (the progress window has no Cancel to press)");
    }
    for (int escapes = m_terminal.ReadEscPresses(); escapes > 0; --escapes)
    {
        bool sent = platform::InjectKey(VK_ESCAPE, 0, platform::Delivery::Queue);
        m_terminal.Print(sent ? "  -> Esc" : "  (Esc reached no window)");
        queued = queued || sent;
    }
    return queued;
}
} // namespace host
