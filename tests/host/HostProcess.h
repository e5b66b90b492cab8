// Runs the built quillaret-host as a user would: a script on its standard input, in the root
// the test set up, and its output split into the answers to each command.
#pragma once

#include "platform/win/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hosttest
{
struct HostRun
{
    std::string output; // standard output and standard error, in order
    std::string errors; // standard error alone
    int exitCode = -1;  // -1 when the program did not end by itself
    bool timedOut = false;
};

// Starts the program with the arguments, writes `input` to its standard input and closes it,
// and collects everything it prints until it exits (killed after a minute).
HostRun RunHost(const std::string& input, const std::vector<std::string>& args = {});

// What the program printed after each echoed command line ("> get FontSize").
struct Answer
{
    std::string command;            // the line as echoed, without "> "
    std::vector<std::string> lines; // printed until the next command or the session's end,
                                    // module log lines left out
};
std::vector<Answer> Answers(const std::string& output);
// The answer to the n-th (0-based) command equal to `command`; empty lines when there is none.
std::vector<std::string> AnswerTo(const std::string& output, const std::string& command, int n = 0);

// Tests that run the program in a fresh root.
class HostSessionTest : public ::testing::Test
{
protected:
    // Runs a script that must end the session normally; its output.
    std::string Session(const std::string& script, const std::vector<std::string>& args = {});

    platform::ScopedTestRoot root;
};
} // namespace hosttest
