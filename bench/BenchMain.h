// The main of a benchmark program whose setting leaves files behind: runs the benchmarks, then
// removes the root they worked in (the setting itself is never torn down, since the engine and
// the control outlive the benchmarks).
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace bench
{
// `root` answers the folder to remove, or an empty path when no benchmark made one.
template <class Root> int RunThenRemoveRoot(int argc, char** argv, Root root)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const std::string path = root();
    if (!path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    return 0;
}
} // namespace bench
