// The program's trace lines written to a file of their own while a test
// runs, to look for a line the code under test traced.
#pragma once

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

#include <unistd.h>

namespace tev::test {

class TraceCapture {
public:
    // The file is the process's own: the same test may run in other builds at once.
    explicit TraceCapture(const char* name)
        : m_log(std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name))
    {
        std::filesystem::remove(m_log);
        GetGlobalLogFile(m_before, sizeof m_before);
        GetGlobalLogger().SetLogFile(m_log.c_str());
        m_threshold = GetGlobalLogLevel();
        SetGlobalLogLevel(GetTraceLoggingChannel().GetLevel());
    }
    ~TraceCapture()
    {
        SetGlobalLogLevel(m_threshold);
        GetGlobalLogger().SetLogFile(m_before);
        std::filesystem::remove(m_log);
    }
    // Waits until everything traced so far is written; then whether the
    // text was among it.
    bool Contains(const std::string& text)
    {
        WriteMark();
        return FileContains(m_log, text);
    }
    // How often the text was traced so far.
    int Count(const std::string& text)
    {
        WriteMark();
        const std::string traced = ReadFileText(m_log);
        int count = 0;
        for (size_t at = traced.find(text); at != std::string::npos; at = traced.find(text, at + text.size()))
            ++count;
        return count;
    }
    // Sets the point from which SinceMark looks: lines traced before it,
    // even those still on their way into the file, are not looked at.
    void Mark() { m_start = WriteMark(); }
    bool SinceMark(const std::string& text)
    {
        WriteMark();
        const std::string traced = ReadFileText(m_log);
        const size_t start = traced.find(m_start);
        return traced.find(text, start == std::string::npos ? 0 : start) != std::string::npos;
    }

private:
    std::string WriteMark()
    {
        const std::string mark = "end of the traced lines " + std::to_string(++m_marks) + "\n";
        LogPrintfAlways("%s", mark.c_str());
        WaitUntil([&] { return FileContains(m_log, mark); });
        return mark;
    }

    std::filesystem::path m_log;
    char m_before[300] = {};
    int m_threshold = 0;
    int m_marks = 0;
    std::string m_start;
};

} // namespace tev::test
