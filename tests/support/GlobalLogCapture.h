// Points the process-wide logger at a file of the test's own folder, with
// every level written, for tests of code that reports through the log.
#pragma once

#include "TestSupport.h"

#include "core/Logger.h"

#include <string>

namespace tev::test {

class GlobalLogCapture {
public:
    GlobalLogCapture()
    {
        IsolateUserFolders(m_dir.Path());
        m_path = m_dir / "capture.log";
        GetGlobalLogger().SetLogFile(m_path.c_str());
        SetGlobalLogLevel(1);
    }
    ~GlobalLogCapture() { SetGlobalLogLevel(5); }

    const std::string& Path() const { return m_path; }
    std::string Text() const { return ReadFileText(m_path); }
    // Waits until the writer has put the text into the file.
    bool WaitFor(const std::string& text) const
    {
        return WaitUntil([&] { return FileContains(m_path, text); });
    }

private:
    TempDir m_dir;
    std::string m_path;
};

} // namespace tev::test
