// Runs quillaret-script on a script written into the test's root, and its output without the
// module's log lines.
#pragma once

#include "tests/host/HostProcess.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace scripttest
{
struct ScriptRun
{
    std::vector<std::string> lines; // standard output and error in order, log lines left out
    std::string errors;             // standard error alone
    int exitCode = -1;
    bool timedOut = false;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `options` come before the script's path, `args` after it; `input` is the terminal's.
inline ScriptRun RunScriptFile(const std::string& path, const std::vector<std::string>& args = {},
                               const std::string& input = "",
                               const std::vector<std::string>& options = {})
{
    std::vector<std::string> words = options;
    words.push_back(path);
    words.insert(words.end(), args.begin(), args.end());
    hosttest::HostRun run = hosttest::RunHost(input, words);
    ScriptRun result;
    result.errors = run.errors;
    result.exitCode = run.exitCode;
    result.timedOut = run.timedOut;
    size_t start = 0;
    while (start < run.output.size())
    {
        size_t end = run.output.find('\n', start);
        if (end == std::string::npos)
            end = run.output.size();
        std::string line = run.output.substr(start, end - start);
        if (line.find(" | CQuillaretCtrl | ") == std::string::npos)
            result.lines.push_back(line);
        start = end + 1;
    }
    return result;
}

inline ScriptRun RunScript(const std::string& root, const std::string& source,
                           const std::vector<std::string>& args = {},
                           const std::string& input = "",
                           const std::vector<std::string>& options = {})
{
    std::string path = root + "/page.js";
    WriteFile(path, source);
    return RunScriptFile(path, args, input, options);
}
} // namespace scripttest
