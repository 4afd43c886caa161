// Helpers of the logger and log-channel tests.
#pragma once

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace tev::test {

// Tests of the process-wide logger must be the first to build it, so they
// run again in a child process of their own.
inline bool InFreshProcess() { return std::getenv("TEV4_LOG_FRESH_PROCESS") != nullptr; }

inline void RunCurrentTestInFreshProcess()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string("--gtest_filter=") + info->test_suite_name() + "." + info->name();
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    setenv("TEV4_LOG_FRESH_PROCESS", "1", 1);
    CommandResult result = RunCommand({self, filter});
    unsetenv("TEV4_LOG_FRESH_PROCESS");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("[  PASSED  ] 1 test"), std::string::npos) << result.output;
}

#define TEV_RUN_IN_FRESH_PROCESS()                                                                                     \
    if (!::tev::test::InFreshProcess()) {                                                                              \
        ::tev::test::RunCurrentTestInFreshProcess();                                                                   \
        return;                                                                                                        \
    }

} // namespace tev::test
