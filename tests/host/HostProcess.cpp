// Runs quillaret-host in a child process with pipes for its input and output.
#include "tests/host/HostProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// Spawns the host with a pipe for each standard stream, feeds it the input and drains both of its
// outputs in one poll loop, then reaps it and records how it ended. Writing and reading share the
// loop so that a full pipe in one direction cannot stall the other. The collected text is then cut
// into answers at the echoed command lines, and a single answer is picked by its command text.
// Session puts the expectations of a normal end around such a run.
extern char** environ;

namespace hosttest
{
namespace
{
// Bounds the whole run, not a single poll: the deadline is computed once and each round waits only
// for what is left of it.
constexpr auto kLimit = std::chrono::seconds(60);
const char kLogMark[] = " | CQuillaretCtrl | ";
} // namespace

// When a pipe cannot be made the result keeps its defaults, so exitCode stays -1 and timedOut
// false; a failed spawn also leaves its reason in output.
HostRun RunHost(const std::string& input, const std::vector<std::string>& args)
{
    HostRun run;
    std::signal(SIGPIPE, SIG_IGN); // a child that stops reading must not end the test
    int toChild[2], fromChild[2], errorsFromChild[2];
    // The child keeps only the copies that dup2 makes, which lose the close-on-exec flag. If it
    // inherited the write end of its own input pipe, it would never see the end of its input.
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return run;
    if (pipe2(fromChild, O_CLOEXEC) != 0)
    {
        close(toChild[0]);
        close(toChild[1]);
        return run;
    }
    if (pipe2(errorsFromChild, O_CLOEXEC) != 0)
    {
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            close(fd);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errorsFromChild[1], STDERR_FILENO);
    std::vector<std::string> words = {QUILLARET_HOST_PATH};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, QUILLARET_HOST_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends: while it held a write end itself, the reads below
    // would never report end of file.
    close(toChild[0]);
    close(fromChild[1]);
    close(errorsFromChild[1]);
    if (spawned != 0)
    {
        close(toChild[1]);
        close(fromChild[0]);
        close(errorsFromChild[0]);
        run.output = std::string("cannot start the program: ") + std::strerror(spawned);
        return run;
    }

    // POLLOUT promises some room, not room for all the input. A blocking write of a long script
    // could hang here while the child waits for its output to be read.
    fcntl(toChild[1], F_SETFL, O_NONBLOCK);
    size_t written = 0;
    int writeFd = toChild[1];
    if (input.empty())
    {
        close(writeFd);
        writeFd = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + kLimit;
    int outFd = fromChild[0], errorFd = errorsFromChild[0];
    // Ends when both outputs reach end of file, even if some input is still unwritten.
    while (outFd >= 0 || errorFd >= 0)
    {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            run.timedOut = true;
            break;
        }
        // A closed descriptor is negative, and poll leaves it out.
        pollfd fds[3] = {{outFd, POLLIN, 0}, {errorFd, POLLIN, 0}, {writeFd, POLLOUT, 0}};
        int n = poll(fds, 3, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        if (writeFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)))
        {
            ssize_t w = write(writeFd, input.data() + written, input.size() - written);
            if (w > 0)
                written += static_cast<size_t>(w);
            if (w < 0 && errno != EAGAIN)
                written = input.size(); // the program stopped reading
            if (written >= input.size())
            {
                close(writeFd);
                writeFd = -1;
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            int& fd = i == 0 ? outFd : errorFd;
            if (fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[4096];
            ssize_t r = read(fd, buffer, sizeof buffer);
            if (r <= 0)
            {
                close(fd);
                fd = -1;
                continue;
            }
            run.output.append(buffer, static_cast<size_t>(r));
            if (i == 1)
                run.errors.append(buffer, static_cast<size_t>(r));
        }
    }
    if (writeFd >= 0)
        close(writeFd);
    for (int fd : {outFd, errorFd})
        if (fd >= 0)
            close(fd);
    // Must come before waitpid, which would otherwise wait for a child that may never end.
    if (run.timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit status and keeps -1.
    if (!run.timedOut && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// Lines before the first echoed command belong to no answer and are dropped, and reading stops at
// "session ended".
std::vector<Answer> Answers(const std::string& output)
{
    std::vector<Answer> answers;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind("> ", 0) == 0)
        {
            answers.push_back({line.substr(2), {}});
            continue;
        }
        if (line == "session ended")
            break;
        if (answers.empty() || line.find(kLogMark) != std::string::npos)
            continue;
        answers.back().lines.push_back(line);
    }
    return answers;
}

std::vector<std::string> AnswerTo(const std::string& output, const std::string& command, int n)
{
    // The countdown runs only on a matching command, so n = 1 skips the first match and returns
    // the second.
    for (const Answer& a : Answers(output))
        if (a.command == command && n-- == 0)
            return a.lines;
    return {};
}
std::string HostSessionTest::Session(const std::string& script,
                                     const std::vector<std::string>& args)
{
    HostRun run = RunHost(script, args);
    EXPECT_FALSE(run.timedOut) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("session ended"), std::string::npos) << run.output;
    return run.output;
}
} // namespace hosttest
