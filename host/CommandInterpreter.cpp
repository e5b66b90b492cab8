// The command language of the terminal host.
#include "host/CommandInterpreter.h"

#include "host/EditorView.h"
#include "host/KeyNames.h"
#include "host/MemberListing.h"
#include "host/PropertyBagFile.h"
#include "host/ValueText.h"
#include "host/WordCommands.h"
#include "platform/richedit/richedit.h"
#include "platform/user/RasterDevice.h"
#include "platform/user/winuser.h"
#include "platform/win/codepage.h"
#include "platform/win/paths.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace host
{
// Reads command lines from a terminal and carries them out on the hosted control, its editor
// window or a visible Word. Run passes each line to Execute, whose RunLine splits off the first
// word, looks it up in kCommands and calls the handler with the rest; the handler's bool says
// whether the session goes on. Handlers reach the control through m_session and answer through
// m_terminal, and failures go through Error, which counts them. ReadWaitedInput feeds a line
// through the same path while the control waits for input. It sets m_waiting for that time, so
// that only commands marked as input run.
struct CommandInterpreter::Command
{
    // Matched exactly, case included, by RunLine and HelpOn; names must stay distinct, because
    // RunLine would take the last match and HelpOn the first.
    const char* name;
    const char* usage;
    const char* summary;
    // Gets the text after the first blank, not yet trimmed, so the handler trims or splits it
    // itself. False ends the session, so a handler that fails reports the failure and still
    // returns true.
    bool (CommandInterpreter::*run)(const std::string& rest);
    bool input; // injects input: allowed while the control waits for input
};

// RunLine, Help and HelpOn all read this table, so a new row is enough to run a command, list it
// and describe it. Set the last field to true only for a command that injects input and needs no
// other work from the control: it is the one thing that lets a command run while m_waiting is set.
// Help lists the rows in this order.
const CommandInterpreter::Command CommandInterpreter::kCommands[] = {
    {"get", "get NAME", "print a property", &CommandInterpreter::Get, false},
    {"put", "put NAME VALUE", "set a property (VALUE @FILE: the file's contents, code page 949)", &CommandInterpreter::Put, false},
    {"call", "call NAME [ARGS...]", "call a method and print its result", &CommandInterpreter::Call,
     false},
    {"type", "type TEXT", "type the text as keys (quoted: blanks at its ends, escapes)",
     &CommandInterpreter::Type, true},
    {"key", "key NAME [COUNT]", "press a key (Enter, Tab, Ctrl+End, ...)", &CommandInterpreter::Key,
     true},
    {"click", "click [X Y]", "left click into the editor (default 10 10)",
     &CommandInterpreter::Click, true},
    {"rclick", "rclick [X Y]", "right click into the editor: its context menu",
     &CommandInterpreter::RightClick, true},
    {"cancel-progress", "cancel-progress",
     "press Cancel of the progress window when it next looks for input",
     &CommandInterpreter::CancelProgress, true},
    {"show", "show [rtf]",
     "print the editor's lines, '|' at the caret, [ ] around the selection; rtf: the RTF the "
     "editor holds, as saving writes it",
     &CommandInterpreter::Show, false},
    {"save", "save FILE", "save the control's properties to a text file", &CommandInterpreter::Save,
     false},
    {"snapshot", "snapshot FILE.png",
     "write a picture of what the screen shows: the control's window and any window on top",
     &CommandInterpreter::Snapshot, false},
    {"load", "load FILE", "create the control again from a saved properties file",
     &CommandInterpreter::Load, false},
    {"word", "word COMMAND ...", "use a visible Word as the person at the screen (below)",
     &CommandInterpreter::Word, false},
    {"edit-in-word", "edit-in-word [PATH]",
     "ModifyWithWord on PATH, by default the control's current file (GetFileName), the one "
     "Reload reads back",
     &CommandInterpreter::EditInWord, false},
    {"members", "members", "list the control's members from its type information",
     &CommandInterpreter::Members, false},
    {"help", "help [NAME]", "list the commands; NAME: a member of the control, or a command",
     &CommandInterpreter::Help, false},
    {"quit", "quit", "end the session (so does the end of the input)", &CommandInterpreter::Quit,
     false},
};

namespace
{
// A member name: one bare word.
bool OneName(const std::string& text)
{
    // Blanks and quotes are refused anywhere in the name, so "FontName" passes, while an empty
    // text, "Font Name" and a quoted name do not. Callers trim first, since a blank at either end
    // would fail too.
    return !text.empty() && text.find_first_of(" \t\"") == std::string::npos;
}

// Decimal digits with an optional minus sign, and nothing else.
std::optional<int> IntegerOf(const std::string& s)
{
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The second test demands that the whole text was read: "12x" stops at the x and "0x10" after
    // its first 0, so both give nothing, like an empty text, "+5" or a number too large for an
    // int.
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return v;
}
} // namespace

// Returns at the end of the input or when a command asks to stop; a failed command does not end
// the loop.
void CommandInterpreter::Run()
{
    for (;;)
    {
        std::optional<std::string> line = m_terminal.ReadLine("> ");
        if (!line || !Execute(*line))
            break;
    }
}

// Runs the line first and then the m_afterCommand hook, if one is set. The hook also follows a
// command that failed and a line read by ReadWaitedInput, but not a blank line, a comment line or
// the command that ends the session.
bool CommandInterpreter::Execute(const std::string& line)
{
    bool goOn = RunLine(line);
    std::string text = Trim(line);
    if (m_afterCommand && goOn && !text.empty() && text[0] != '#')
        m_afterCommand();
    return goOn;
}

// Every refusal here returns true, so a mistyped line never ends the session. The order of the
// checks matters: the command must be known before its input flag and its need of a control can be
// judged.
bool CommandInterpreter::RunLine(const std::string& line)
{
    std::string text = Trim(line);
    if (text.empty() || text[0] == '#')
        return true;
    // The name ends at the first space or tab: "key Enter 3" gives "key" and the rest "Enter 3".
    // With no blank, substr takes the whole line as the name and the rest is empty.
    size_t space = text.find_first_of(" \t");
    std::string name = text.substr(0, space);
    std::string rest = space == std::string::npos ? "" : text.substr(space + 1);
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (name == c.name)
            command = &c;
    if (command == nullptr)
    {
        Error("unknown command '" + name + "'; 'help' lists the commands");
        return true;
    }
    // A waiting control is still in the middle of its own work, so a command that would call into
    // it again is refused.
    if (m_waiting && !command->input)
    {
        Error(std::string("'") + command->name +
              "' cannot run while the control waits for input (type, key, click, rclick, "
              "cancel-progress)");
        return true;
    }
    // A visible Word is another program: it is there with or without a control.
    if (m_session.Site() == nullptr && command->run != &CommandInterpreter::Help &&
        command->run != &CommandInterpreter::Quit && command->run != &CommandInterpreter::Load &&
        command->run != &CommandInterpreter::Word)
    {
        // Handlers other than Help, Load, Word and Quit may therefore use m_session.Site() without
        // a null test. A new command that can run without a control must join the exceptions above
        // and make that test itself.
        Error("there is no control (load a properties file to create one)");
        return true;
    }
    bool goOn = (this->*command->run)(rest);
    // Queued input and other pending work get their turn before the next line is read. Under
    // m_waiting this is left out, because the wait in progress is what takes the input.
    if (!m_waiting)
        m_session.Pump();
    return goOn;
}

// False means that no input is offered: the input has ended or the line is blank. Any other line
// gives true, even if its command was refused or it is a comment, so true does not prove that
// something was injected.
bool CommandInterpreter::ReadWaitedInput()
{
    std::optional<std::string> line = m_terminal.ReadLine(
        "(the control waits for input: type, key, click, rclick; empty: none)> ");
    if (!line || Trim(*line).empty())
        return false;
    m_waiting = true;
    // The result can be dropped: the input commands return true and RunLine refuses the others,
    // quit included, while m_waiting is set.
    Execute(*line);
    m_waiting = false;
    return true;
}

// Prints at once but counts through CountFailure, so a second error for the same line is still
// shown without adding to the count.
void CommandInterpreter::Error(const std::string& text)
{
    m_terminal.Print("error: " + text);
    CountFailure(text);
}

void CommandInterpreter::CountFailure(const std::string& text)
{
    // The number of lines read so far serves as the number of the current line. Lines taken by
    // ReadWaitedInput count as well, so a failure reported after one carries that later number.
    int line = m_terminal.LinesRead();
    if (line == m_reportedLine)
        return; // one failure a command line
    m_reportedLine = line;
    ++m_failures;
    if (m_failureReport != nullptr)
        *m_failureReport << m_scriptName << ":" << line << ": " << text << std::endl;
}

// Prints the status first and, for a control's own exception, the details the site kept from it.
// Those extra lines go through Print rather than Error, since they belong to the failure already
// counted.
void CommandInterpreter::PrintFailure(const std::string& what, HRESULT hr)
{
    Error(what + ": " + ShowStatus(hr));
    ControlSite* site = m_session.Site();
    if (hr != DISP_E_EXCEPTION || site == nullptr)
        return;
    // An exception carries either a status code or a plain error number; the status is preferred,
    // and the number is shown only when the status is 0.
    std::string raised = "  the control raised ";
    if (site->LastExceptionCode() != 0)
        raised += ShowStatus(site->LastExceptionCode());
    else
        raised += "error number " + std::to_string(site->LastExceptionWCode());
    m_terminal.Print(raised);
    if (!site->LastExceptionDescription().empty())
        m_terminal.Print("  description: " + Utf8(site->LastExceptionDescription()));
    if (!site->LastExceptionSource().empty())
        m_terminal.Print("  source: " + Utf8(site->LastExceptionSource()));
}

// Reports the missing window itself, so a caller that gets null just returns true without a
// message of its own.
HWND CommandInterpreter::RequireEditor()
{
    HWND editor = m_session.Editor();
    if (editor == nullptr)
        Error("the control shows no editor window");
    return editor;
}

bool CommandInterpreter::Get(const std::string& rest)
{
    std::string name = Trim(rest);
    if (!OneName(name))
    {
        Error("usage: get NAME");
        return true;
    }
    OleVariant value;
    HRESULT hr = m_session.Site()->Get(Utf16(name).c_str(), &value);
    if (FAILED(hr))
        PrintFailure("get " + name, hr);
    else
        m_terminal.Print(name + " = " + ShowValue(value));
    return true;
}

// The name ends at the first blank and everything after it is the value, so a text value may hold
// blanks. A name with no value is a usage error; nothing reaches the control until the value has
// been read successfully.
bool CommandInterpreter::Put(const std::string& rest)
{
    std::string text = Trim(rest);
    size_t space = text.find_first_of(" \t");
    std::string name = text.substr(0, space);
    if (!OneName(name) || space == std::string::npos)
    {
        Error("usage: put NAME VALUE");
        return true;
    }
    std::string why;
    std::optional<OleVariant> value = ValueOfRest(text.substr(space + 1), &why);
    if (!value)
    {
        Error("put " + name + ": " + why);
        return true;
    }
    // Must be taken before Put: setting a property may replace the editor window, and
    // RecreationNotice finds that out by comparing this state with the one afterwards. The
    // comparison is made even when Put failed.
    EditorSnapshot before = TakeEditorSnapshot(m_session.Editor());
    HRESULT hr = m_session.Site()->Put(Utf16(name).c_str(), *value);
    // Only chooses the message: a value read from a file is reported by its length instead of
    // being printed in full.
    std::optional<std::string> file = FileNamed(text.substr(space + 1));
    if (FAILED(hr))
        PrintFailure("put " + name, hr);
    else if (file)
        m_terminal.Print(name + " set to the contents of " + *file + " (" +
                         std::to_string(SysStringLen(value->bstrVal)) + " characters)");
    else
        m_terminal.Print(name + " set to " + ShowValue(*value));
    if (std::optional<std::string> note =
            RecreationNotice(name, before, TakeEditorSnapshot(m_session.Editor())))
        m_terminal.Print(*note);
    return true;
}

bool CommandInterpreter::Call(const std::string& rest)
{
    std::string why;
    std::optional<std::vector<Token>> tokens = SplitTokens(rest, &why);
    if (!tokens)
    {
        Error("call: " + why);
        return true;
    }
    // An empty line has no name, and a quoted first word is taken for an argument rather than a
    // name.
    if (tokens->empty() || (*tokens)[0].quoted)
    {
        Error("usage: call NAME [ARGS...]");
        return true;
    }
    std::string name = (*tokens)[0].text;
    std::vector<OleVariant> args;
    // Arguments are converted in the order typed, and the first bad one stops the command before
    // the control is called.
    for (size_t i = 1; i < tokens->size(); ++i)
    {
        std::optional<OleVariant> arg = ArgumentValue((*tokens)[i], &why);
        if (!arg)
        {
            Error("call " + name + ": " + why);
            return true;
        }
        args.push_back(*arg);
    }
    OleVariant result;
    HRESULT hr = m_session.Site()->CallV(Utf16(name).c_str(), args, &result);
    if (FAILED(hr))
    {
        PrintFailure("call " + name, hr);
        // The error index counts from the last argument, as IDispatch stores arguments in reverse.
        // Of three arguments, index 0 is argument 3 and index 2 is argument 1. The bound keeps the
        // unsigned subtraction from wrapping and leaves out an index that fits no argument.
        if ((hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) &&
            m_session.Site()->LastArgError() < args.size())
            m_terminal.Print("  at argument " +
                             std::to_string(args.size() - m_session.Site()->LastArgError()));
    }
    else if (result.vt == VT_EMPTY)
        m_terminal.Print(name + " done");
    else if (result.vt == VT_BOOL) // the control's BOOL results, as its own code names them
        m_terminal.Print(name + " returned " + (result.boolVal ? "TRUE" : "FALSE"));
    else
        m_terminal.Print(name + " returned " + ShowValue(result));
    return true;
}

// Two calls in a row: without a PATH the control is first asked for its current file, and that
// answer is passed unchanged to ModifyWithWord. If GetFileName fails, Word is not called.
bool CommandInterpreter::EditInWord(const std::string& rest)
{
    std::string why;
    std::optional<std::vector<Token>> tokens = SplitTokens(rest, &why);
    if (!tokens || tokens->size() > 1)
    {
        Error(tokens ? "usage: edit-in-word [PATH]" : "edit-in-word: " + why);
        return true;
    }
    OleVariant path;
    if (tokens->empty())
    {
        // The working file's name is made by the control; the script need not know it.
        HRESULT hr = m_session.Site()->CallV(u"GetFileName", std::vector<OleVariant>{}, &path);
        if (FAILED(hr))
        {
            PrintFailure("edit-in-word: GetFileName", hr);
            return true;
        }
    }
    else
    {
        std::optional<OleVariant> arg = ArgumentValue((*tokens)[0], &why);
        if (!arg)
        {
            Error("edit-in-word: " + why);
            return true;
        }
        path = *arg;
    }
    // Printed before the call, so the path in use is known even if the call fails.
    m_terminal.Print("ModifyWithWord " + ShowValue(path));
    OleVariant result;
    HRESULT hr =
        m_session.Site()->CallV(u"ModifyWithWord", std::vector<OleVariant>{path}, &result);
    if (FAILED(hr))
        PrintFailure("edit-in-word: ModifyWithWord", hr);
    else
        m_terminal.Print("ModifyWithWord done ('word list' shows the visible Word)");
    return true;
}

// A missing focus gives only a note and the keys are still injected, since they go to whatever
// window takes keys. It is an error only if no window does.
bool CommandInterpreter::Type(const std::string& rest)
{
    std::string why;
    std::optional<std::string> text = TextOfRest(rest, &why);
    if (!text)
    {
        Error("type: " + why);
        return true;
    }
    if (text->empty())
    {
        Error("usage: type TEXT");
        return true;
    }
    HWND editor = m_session.Editor();
    if (editor == nullptr || GetFocus() != editor)
        m_terminal.Print("note: the editor does not have the focus ('click' gives it the focus)");
    // The text is injected as code page bytes, so it is converted whole beforehand; if that fails,
    // nothing is typed, not even the part that would convert.
    std::optional<std::string> ansi = AnsiOf(*text, &why);
    if (!ansi)
    {
        Error("type: " + why);
        return true;
    }
    if (!platform::InjectText(*ansi, platform::TextEncoding::CodePage, platform::Delivery::Queue))
        Error("type: no window takes keys");
    return true;
}

// Name and count are both checked before the first key goes down, so a refused line leaves no
// modifier pressed.
bool CommandInterpreter::Key(const std::string& rest)
{
    std::string text = Trim(rest);
    size_t space = text.find_first_of(" \t");
    std::string name = text.substr(0, space);
    int count = 1;
    if (space != std::string::npos)
    {
        std::optional<int> n = IntegerOf(Trim(text.substr(space + 1)));
        if (!n || *n < 1 || *n > 1000)
        {
            Error("key: COUNT is a number from 1 to 1000");
            return true;
        }
        count = *n;
    }
    std::optional<KeyChord> chord = ParseKey(name);
    if (name.empty() || !chord)
    {
        Error("key: unknown key '" + name + "'; keys: " + KnownKeyNames());
        return true;
    }
    using platform::Delivery;
    // The modifiers stay down across all repeats: "Ctrl+End 3" presses Ctrl once, End three times,
    // then releases Ctrl.
    for (UINT m : chord->modifiers)
        platform::InjectKeyDown(m, Delivery::Queue);
    bool delivered = true;
    // InjectKey stands on the left of && so that it runs on every pass even after one has failed;
    // one failure is enough to leave delivered false.
    for (int i = 0; i < count; ++i)
        delivered = platform::InjectKey(chord->vk, 0, Delivery::Queue) && delivered;
    // Released in the reverse of the order pressed, and also after a failed delivery, so that no
    // modifier stays down for later commands.
    for (auto m = chord->modifiers.rbegin(); m != chord->modifiers.rend(); ++m)
        platform::InjectKeyUp(*m, Delivery::Queue);
    if (!delivered)
        Error("key: no window takes keys");
    return true;
}

// Shared by Click and RightClick. It takes either no numbers, for the point 10 10, or exactly two;
// a single number is a usage error.
bool CommandInterpreter::ClickWith(platform::MouseButton button, const std::string& rest)
{
    std::string why;
    std::optional<std::vector<Token>> tokens = SplitTokens(rest, &why);
    POINT at = {10, 10};
    if (tokens && tokens->size() == 2)
    {
        // If either word is not a whole number, the tokens are dropped, so that the test below
        // reports it like a wrong number of words.
        std::optional<int> x = IntegerOf((*tokens)[0].text);
        std::optional<int> y = IntegerOf((*tokens)[1].text);
        if (x && y)
            at = {*x, *y};
        else
            tokens.reset();
    }
    if (!tokens || (tokens->size() != 0 && tokens->size() != 2))
    {
        Error("usage: click [X Y] (a point in the editor's client area)");
        return true;
    }
    HWND editor = RequireEditor();
    if (editor == nullptr)
        return true;
    RECT client{};
    GetClientRect(editor, &client);
    // The right and bottom edges lie outside: in an editor 640 x 480 the last point accepted is
    // 639 479.
    if (at.x < client.left || at.y < client.top || at.x >= client.right || at.y >= client.bottom)
    {
        Error("the point " + std::to_string(at.x) + " " + std::to_string(at.y) +
              " is outside the editor (" + std::to_string(client.right) + " x " +
              std::to_string(client.bottom) + ")");
        return true;
    }
    if (!platform::InjectClick(editor, at, button, 0, platform::Delivery::Queue))
        Error("the click reached no window");
    return true;
}

bool CommandInterpreter::Click(const std::string& rest)
{
    return ClickWith(platform::MouseButton::Left, rest);
}

bool CommandInterpreter::RightClick(const std::string& rest)
{
    return ClickWith(platform::MouseButton::Right, rest);
}

bool CommandInterpreter::CancelProgress(const std::string& rest)
{
    if (!Trim(rest).empty())
    {
        Error("usage: cancel-progress");
        return true;
    }
    // Only leaves a request with the terminal and injects nothing now, so it can be given before
    // the progress window exists.
    m_terminal.PressCancel();
    m_terminal.Print("Cancel is pressed when the progress window next looks for input");
    return true;
}

bool CommandInterpreter::Show(const std::string& rest)
{
    std::string what = Trim(rest);
    if (what == "rtf")
        return ShowRtf();
    if (!what.empty())
    {
        Error("usage: show [rtf]");
        return true;
    }
    HWND editor = RequireEditor();
    if (editor == nullptr)
        return true;
    for (const std::string& line : EditorLinesMarked(editor))
        m_terminal.Print(line);
    return true;
}

bool CommandInterpreter::ShowRtf()
{
    HWND editor = RequireEditor();
    if (editor == nullptr)
        return true;
    // The editor's RTF is in the ANSI code page while the terminal prints UTF-8, so it is
    // converted before it is split into lines.
    std::string text = platform::AnsiToUtf8(EditorRtf(editor));
    if (text.empty())
    {
        Error("show rtf: the editor gave no RTF");
        return true;
    }
    size_t from = 0;
    // Splits at each line feed and drops one carriage return before it: "a\r\nb" prints "a" and
    // "b". Blank lines inside are kept, but a line feed at the very end adds no empty line.
    while (from < text.size())
    {
        size_t end = text.find('\n', from);
        std::string line = text.substr(from, end == std::string::npos ? end : end - from);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        m_terminal.Print(line);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return true;
}

bool CommandInterpreter::Save(const std::string& rest)
{
    // The whole rest is the file name, so blanks inside it need no quotes, and quotes would become
    // part of the name.
    std::string file = Trim(rest);
    if (file.empty())
    {
        Error("usage: save FILE");
        return true;
    }
    // The properties are gathered in memory first, so a control that fails to save leaves an
    // existing file untouched.
    MemoryPropertyBag bag;
    HRESULT hr = m_session.Site()->SaveToBag(bag);
    if (FAILED(hr))
    {
        PrintFailure("save", hr);
        return true;
    }
    std::string why;
    // The name is typed in UTF-8 and goes to MapPath in the ANSI code page, which turns it into a
    // path of the host system.
    if (!WriteBagFile(platform::MapPath(platform::Utf8ToAnsi(file)), bag, &why))
        Error("save: " + why);
    else
        m_terminal.Print("saved " + std::to_string(bag.Keys().size()) + " properties to " + file);
    return true;
}

bool CommandInterpreter::Snapshot(const std::string& rest)
{
    std::string file = Trim(rest);
    if (file.empty())
    {
        Error("usage: snapshot FILE.png");
        return true;
    }
    // Tested before the editor, because without a raster device there is no picture to write,
    // whatever the control shows.
    if (!platform::CurrentRaster())
    {
        Error("snapshot: no pixels are drawn (the host runs with the headless device)");
        return true;
    }
    if (RequireEditor() == nullptr)
        return true;
    if (!platform::SnapshotScreen(platform::MapPath(platform::Utf8ToAnsi(file))))
        Error("snapshot: cannot write " + file);
    else
        m_terminal.Print("wrote " + file);
    return true;
}

// Works with or without a control. The file is read completely before Recreate is called, so an
// unreadable file leaves the present control as it is.
bool CommandInterpreter::Load(const std::string& rest)
{
    std::string file = Trim(rest);
    if (file.empty())
    {
        Error("usage: load FILE");
        return true;
    }
    MemoryPropertyBag bag;
    std::string why;
    if (!ReadBagFile(platform::MapPath(platform::Utf8ToAnsi(file)), bag, &why))
    {
        Error("load: " + why);
        return true;
    }
    m_terminal.Print("read " + std::to_string(bag.Keys().size()) + " properties from " + file +
                     "; the control is created again from them");
    if (!m_session.Recreate(bag, &why))
        Error("load: " + why);
    return true;
}

bool CommandInterpreter::Help(const std::string& rest)
{
    if (!Trim(rest).empty())
        return HelpOn(Trim(rest));
    m_terminal.Print("commands (one a line; '#' starts a comment line):");
    for (const Command& c : kCommands)
    {
        std::string usage = c.usage;
        // Pads the usage to 22 characters to align the summaries: "get NAME" has 8 and gets 14
        // blanks. The max keeps a longer usage from being cut.
        usage.resize(std::max<size_t>(usage.size(), 22), ' ');
        m_terminal.Print("  " + usage + "  " + c.summary);
    }
    m_terminal.Print("values: 12, -3, 0xFF0000 (long), 1.5 (double), true/false, \"text\" "
                     "(escapes \\\" \\\\ \\n \\r \\t); other words are text");
    m_terminal.Print("keys: " + KnownKeyNames());
    m_terminal.Print("word commands (a visible Word, such as the one ModifyWithWord starts; N as "
                     "'word list' shows it; a Word acts on its active document):");
    for (const std::string& line : WordCommandHelp())
        m_terminal.Print(line);
    return true;
}

// The list is read from the control's type information on each call, so it fits the control that
// exists now, also after a load.
bool CommandInterpreter::Members(const std::string& rest)
{
    if (!Trim(rest).empty())
    {
        Error("usage: members ('help NAME' describes one)");
        return true;
    }
    std::string why;
    std::optional<ControlMembers> members = ReadControlMembers(m_session.Site()->GetControl(), &why);
    if (!members)
    {
        Error("members: " + why);
        return true;
    }
    m_terminal.Print("members of " + (members->className.empty() ? "the control" : members->className) +
                     " (" + std::to_string(members->members.size()) + "):");
    for (const MemberDescription& m : members->members)
        m_terminal.Print("  " + MemberLine(m));
    return true;
}

// Commands are searched first, so a member that shares a command's name is not described here.
// Command names can be explained without a control; members cannot.
bool CommandInterpreter::HelpOn(const std::string& name)
{
    for (const Command& c : kCommands)
        if (name == c.name)
        {
            m_terminal.Print(std::string(c.usage) + ": " + c.summary);
            return true;
        }
    // RunLine lets help through without a control, so the null test has to be made here before the
    // members are read.
    if (m_session.Site() == nullptr)
    {
        Error("help " + name + ": no command of that name, and there is no control");
        return true;
    }
    std::string why;
    std::optional<ControlMembers> members = ReadControlMembers(m_session.Site()->GetControl(), &why);
    if (!members)
    {
        Error("help " + name + ": " + why);
        return true;
    }
    const MemberDescription* member = FindMember(*members, name);
    if (member == nullptr)
    {
        Error("help: '" + name + "' is neither a command nor a member of the control ('members' "
              "lists them)");
        return true;
    }
    for (const std::string& line : MemberHelp(*member))
        m_terminal.Print(line);
    return true;
}

// Takes no part in the session: the rest of the line and the terminal are all it hands on, which
// is why RunLine allows it without a control.
bool CommandInterpreter::Word(const std::string& rest)
{
    RunWordCommand(rest, m_terminal);
    return true;
}

// The only handler that returns false. RunLine still pumps once, Execute then skips the
// m_afterCommand hook, and Run leaves its loop. Words after the name are ignored.
bool CommandInterpreter::Quit(const std::string& rest)
{
    return false;
}
} // namespace host
