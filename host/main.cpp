// quillaret-host: embeds the Quillaret control in a terminal program and drives it with
// commands read from the terminal or a script.
#include "host/CommandInterpreter.h"
#include "host/HostSession.h"
#include "host/LineEditor.h"
#include "host/SnapshotSeries.h"
#include "host/Terminal.h"
#include "host/TerminalDesktop.h"
#include "platform/user/Desktop.h"
#include "platform/user/RasterDevice.h"
#include "platform/user/ThemeLibrary.h"
#include "platform/win/PlatformRoot.h"
#include "platform/win/paths.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <optional>
#include <unistd.h>

namespace
{
const char kUsage[] =
    "usage: quillaret-host [--module PATH] [--script FILE] [--headless] [--snapshot-each DIR]\n"
    "                      [--visual-styles]\n"
    "  --module PATH  the control module to register and use (default: lib/libquillaret.so\n"
    "                 beside the program's bin folder)\n"
    "  --script FILE  read the commands (and the answers to the control's questions) from\n"
    "                 FILE instead of the terminal; a failed command is reported on standard\n"
    "                 error as FILE:LINE: message, and the exit status is then 1\n"
    "  --headless     measure text with the fixed headless metrics and draw no pixels (no\n"
    "                 'snapshot'); by default the windows draw with the installed fonts\n"
    "  --snapshot-each DIR\n"
    "                 after every command, and whenever a message box, menu, dialog or file\n"
    "                 dialog asks, write a picture of the screen as DIR/001.png, DIR/002.png,\n"
    "                 ... (the folder is made if missing; not with --headless)\n"
    "  --visual-styles\n"
    "                 offer the platform's visual-styles library (UxTheme.dll) to the control,\n"
    "                 so that a themed progress window draws its bar and Cancel button; by\n"
    "                 default there is none, as on a system without visual styles\n"
    "The platform root is $QUILLARET_ROOT, else $XDG_DATA_HOME/quillaret, else\n"
    "~/.local/share/quillaret. Type 'help' in the session for its commands.\n";
}

int main(int argc, char** argv)
{
    std::string modulePath;
    std::string scriptPath;
    bool headless = false;
    bool visualStyles = false;
    std::optional<host::SnapshotSeries> snapshots;
    for (int i = 1; i < argc; ++i)
    {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--module") == 0 && hasValue)
            modulePath = argv[++i];
        else if (std::strcmp(argv[i], "--script") == 0 && hasValue)
            scriptPath = argv[++i];
        else if (std::strcmp(argv[i], "--headless") == 0)
            headless = true;
        else if (std::strcmp(argv[i], "--visual-styles") == 0)
            visualStyles = true;
        else if (std::strcmp(argv[i], "--snapshot-each") == 0 && hasValue)
            snapshots.emplace(argv[++i]);
        else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
        {
            std::cout << kUsage;
            return 0;
        }
        else
        {
            std::cerr << "quillaret-host: unknown or incomplete option '" << argv[i] << "'\n"
                      << kUsage;
            return 2;
        }
    }
    if (modulePath.empty())
        modulePath = host::DefaultModulePath();
    if (snapshots)
    {
        std::string why;
        if (headless)
        {
            std::cerr << "quillaret-host: --snapshot-each draws pixels; it cannot go with "
                         "--headless\n";
            return 2;
        }
        if (!snapshots->Prepare(&why))
        {
            std::cerr << "quillaret-host: --snapshot-each: " << why << "\n";
            return 2;
        }
    }

    std::ifstream script;
    if (!scriptPath.empty())
    {
        script.open(scriptPath);
        if (!script)
        {
            std::cerr << "quillaret-host: cannot read the script " << scriptPath << "\n";
            return 2;
        }
    }
    std::istream& in = scriptPath.empty() ? std::cin : script;
    bool interactive = scriptPath.empty() && isatty(STDIN_FILENO);
    host::Terminal terminal(in, std::cout, interactive ? host::Echo::Prompt : host::Echo::Lines);
    // Esc can be typed at a terminal even while a script gives the commands.
    terminal.UseKeyboard(STDIN_FILENO, interactive);
    if (isatty(STDOUT_FILENO))
        terminal.UseScreen(STDOUT_FILENO);

    // A user's root gets the folders a Windows system has; existing ones are kept.
    platform::PrepareRoot();
    // A person at the terminal edits the lines and has the history of earlier sessions.
    std::optional<host::LineEditor> lineEditor;
    if (interactive)
    {
        lineEditor.emplace(platform::Root() + "/host-history");
        terminal.UseLineEditor(&*lineEditor);
    }
    terminal.Print("Quillaret host; platform root " + platform::Root());

    // The windows draw real pixels (for 'snapshot') unless asked to keep the headless device's
    // fixed metrics, or no fonts can be configured.
    if (!headless && !platform::InstallRasterDevice() && snapshots)
    {
        std::cerr << "quillaret-host: --snapshot-each: the fonts cannot be configured, so "
                     "nothing can be drawn\n";
        return 2;
    }
    // The module looks for the library as it is loaded, when the session starts.
    if (visualStyles)
        platform::RegisterThemeLibrary();
    host::TerminalDesktop desktop(terminal);
    platform::SetDesktop(&desktop);
    // A picture that cannot be written is said once a step, and the session goes on.
    auto takeSnapshot = [&snapshots, &terminal] {
        std::string path = snapshots->NextPath();
        if (!snapshots->Take())
            terminal.Print("snapshot-each: cannot write " + path);
    };
    if (snapshots)
        desktop.SetQuestionHook(takeSnapshot);
    int status = 0;
    {
        host::HostSession session(terminal);
        std::string error;
        if (!session.Start(modulePath, &error))
        {
            // On standard error, after what the platform said there of the cause (a registry
            // file that cannot be written names its path and the system's reason).
            std::fprintf(stderr, "error: %s\n", error.c_str());
            status = 1;
        }
        else
        {
            terminal.Print("type 'help' for the commands");
            host::CommandInterpreter interpreter(session, terminal);
            if (!scriptPath.empty())
                interpreter.ReportFailuresAs(scriptPath, std::cerr);
            desktop.SetInputHandler([&interpreter] { return interpreter.ReadWaitedInput(); });
            if (snapshots)
                interpreter.SetAfterCommand(takeSnapshot);
            interpreter.Run();
            desktop.SetInputHandler(nullptr);
            if (snapshots)
                terminal.Print("snapshot-each: wrote " + std::to_string(snapshots->Written()) +
                               " pictures to " + snapshots->Folder());
            if (!scriptPath.empty() && interpreter.Failures() > 0)
            {
                std::cerr << "quillaret-host: " << interpreter.Failures() << " line"
                          << (interpreter.Failures() == 1 ? "" : "s") << " of " << scriptPath
                          << " failed\n";
                status = 1;
            }
        }
        session.Stop();
    }
    desktop.SetQuestionHook(nullptr);
    platform::SetDesktop(nullptr);
    terminal.Print("session ended");
    return status;
}
