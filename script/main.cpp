// quillaret-script: runs a JavaScript file as a script-driven page of a line-of-business
// application runs it, with the control on the page and any registered class by its ProgID.
#include "host/HostSession.h"
#include "host/Terminal.h"
#include "host/TerminalDesktop.h"
#include "platform/user/Desktop.h"
#include "platform/win/PlatformRoot.h"
#include "script/ScriptHost.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char kUsage[] =
    "usage: quillaret-script [--module PATH] [--answers FILE] [--timeout SECONDS] FILE.js "
    "[ARGUMENT...]\n"
    "  --module PATH      the control module to register and use (default: lib/libquillaret.so\n"
    "                     beside the program's bin folder)\n"
    "  --answers FILE     answer the control's message boxes, menus and dialogs from FILE,\n"
    "                     one line per question, instead of the terminal\n"
    "  --timeout SECONDS  end the script when it runs longer (exit status 124)\n"
    "The arguments after the script are WScript.Arguments. Exit status: 0, the code of\n"
    "WScript.Quit, 1 after a script error, 2 for a bad command line or a host that cannot\n"
    "start.\n";

constexpr int kTimedOut = 124;
char g_timeoutMessage[256];

// Only async-signal-safe calls: the script may be anywhere.
void OnAlarm(int)
{
    ssize_t written = write(STDERR_FILENO, g_timeoutMessage, std::strlen(g_timeoutMessage));
    (void)written;
    _exit(kTimedOut);
}

void ArmTimeout(const std::string& script, unsigned seconds)
{
    std::snprintf(g_timeoutMessage, sizeof g_timeoutMessage,
                  "\nquillaret-script: %.150s ran longer than its time limit of %u s and was "
                  "ended\n",
                  script.c_str(), seconds);
    struct sigaction action{};
    action.sa_handler = OnAlarm;
    sigaction(SIGALRM, &action, nullptr);
    alarm(seconds);
}
} // namespace

int main(int argc, char** argv)
{
    std::string modulePath;
    std::string answersPath;
    long timeout = 0;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--module") == 0 && hasValue)
            modulePath = argv[++i];
        else if (std::strcmp(argv[i], "--answers") == 0 && hasValue)
            answersPath = argv[++i];
        else if (std::strcmp(argv[i], "--timeout") == 0 && hasValue)
        {
            char* end = nullptr;
            timeout = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || timeout <= 0 || timeout > 86400)
            {
                std::fprintf(stderr, "quillaret-script: --timeout takes whole seconds "
                                     "(1 to 86400), not '%s'\n%s",
                             argv[i], kUsage);
                return 2;
            }
        }
        else if (std::strcmp(argv[i], "--help") == 0)
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else
        {
            std::fprintf(stderr, "quillaret-script: unknown or incomplete option '%s'\n%s",
                         argv[i], kUsage);
            return 2;
        }
    }
    if (i >= argc)
    {
        std::fprintf(stderr, "quillaret-script: no script given\n%s", kUsage);
        return 2;
    }
    std::string scriptPath = argv[i++];
    std::vector<std::string> arguments(argv + i, argv + argc);
    if (modulePath.empty())
        modulePath = host::DefaultModulePath();

    std::ifstream answers;
    if (!answersPath.empty())
    {
        answers.open(answersPath);
        if (!answers)
        {
            std::fprintf(stderr, "quillaret-script: cannot read the answers %s\n",
                         answersPath.c_str());
            return 2;
        }
    }
    std::istream& in = answersPath.empty() ? std::cin : answers;
    bool interactive = answersPath.empty() && isatty(STDIN_FILENO);
    host::Terminal terminal(in, std::cout, interactive ? host::Echo::Prompt : host::Echo::Lines);
    terminal.UseKeyboard(STDIN_FILENO, interactive);
    if (isatty(STDOUT_FILENO))
        terminal.UseScreen(STDOUT_FILENO);
    // What the session says of its start (registration, Word) is not the script's output.
    std::ostream quiet(nullptr);
    std::istream none(nullptr);
    host::Terminal sessionTerminal(none, quiet, host::Echo::Lines);

    if (timeout > 0)
        ArmTimeout(scriptPath, static_cast<unsigned>(timeout));

    platform::PrepareRoot();
    host::TerminalDesktop desktop(terminal);
    platform::SetDesktop(&desktop);
    int status = 0;
    {
        host::HostSession session(sessionTerminal);
        std::string error;
        if (!session.StartModule(modulePath, &error))
        {
            std::fprintf(stderr, "quillaret-script: error: %s\n", error.c_str());
            status = 2;
        }
        else
        {
            script::ScriptHost scriptHost(session, terminal);
            status = scriptHost.RunFile(scriptPath, arguments);
        }
        session.Stop();
    }
    platform::SetDesktop(nullptr);
    return status;
}
