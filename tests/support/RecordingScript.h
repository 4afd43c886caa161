// A stand-in program for tests of what the program starts: a shell script
// that writes each argument it got on a line of its own.
#pragma once

#include "TestSupport.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace tev::test {

// The script at `script`; it writes its arguments to `record` when it runs.
inline std::string WriteRecordingScript(const std::filesystem::path& script, const std::filesystem::path& record)
{
    WriteFileText(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record.string() +
                              ".tmp'\nmv '" + record.string() + ".tmp' '" + record.string() + "'\n");
    chmod(script.c_str(), 0755);
    return script.string();
}

// The recorded arguments once the script has run (empty after 5 s).
inline std::vector<std::string> RecordedArguments(const std::filesystem::path& record)
{
    namespace fs = std::filesystem;
    for (int i = 0; i < 500 && !fs::exists(record); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> lines;
    std::string text = fs::exists(record) ? ReadFileText(record) : "";
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

} // namespace tev::test
