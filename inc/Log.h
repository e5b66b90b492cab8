// The module's logging component: the logger, the level scale and the appender base with its
// pattern layout.
#pragma once

#include <string>
#include <vector>

// The levels the component knows. A level is a plain int; other values print as "unknown".
struct LogLevel
{
    static constexpr int Debug = 100;
    static constexpr int Info = 200;
    static constexpr int Warning = 300;
    static constexpr int Error = 400;
    static constexpr int Fatal = 500;
};

// The seven-character name printed for "%e".
const char* LogLevelName(int level);

// Base of all appenders: a threshold, a layout pattern and the source name printed for "%s".
// The base checks the threshold and formats the line; a concrete appender only writes the
// finished line to its target (Write).
class LogAppender
{
public:
    LogAppender(int threshold, std::string pattern);
    virtual ~LogAppender() = default;
    LogAppender(const LogAppender&) = delete;
    LogAppender& operator=(const LogAppender&) = delete;

    void SetSource(std::string source) { this->source = std::move(source); }

    // Below the threshold: true without output. Otherwise writes one formatted line to the
    // target; false only when the target refused it.
    virtual bool Append(int level, std::string message);

    // Fills line with the pattern, substituting "%d", "%t", "%e", "%s" and "%m" once each, in
    // that order, so that placeholders inside the message are never expanded.
    bool FormatLine(int level, const std::string& message, std::string& line) const;

    int Threshold() const { return threshold; }
    const std::string& Pattern() const { return pattern; }
    const std::string& Source() const { return source; }

protected:
    // Writes one finished line (without line end) of the given level to the target; false when
    // the target refused it.
    virtual bool Write(const std::string& line, int level) = 0;

    int threshold;
    std::string pattern;
    std::string source;
};

// The logger: passes every line to its appenders in the order they were added. It does not
// own them.
class Log
{
public:
    // An empty name is replaced by the source path of this unit.
    explicit Log(std::string name);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Gives the appender this logger's name as its source and appends it; always true.
    bool AddAppender(LogAppender* appender);
    void SetEnabled(int enabled) { this->enabled = enabled; }
    // Stops at the first appender that fails and returns false; true otherwise (also when
    // disabled or without appenders).
    bool Write(int level, std::string message);

    const std::string& Name() const { return name; }
    int Enabled() const { return enabled; }

private:
    std::vector<LogAppender*> appenders;
    std::string name;
    int enabled = 1;
};
