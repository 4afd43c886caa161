// The main function of every test program. A run whose every selected test
// skipped itself (no server, no tool on this machine) exits with
// kAllSkippedExitCode, which CTest shows as skipped; a failure still fails.

#include <gtest/gtest.h>

namespace {
constexpr int kAllSkippedExitCode = 77;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const testing::UnitTest& run = *testing::UnitTest::GetInstance();
    if (status == 0 && run.successful_test_count() == 0 && run.skipped_test_count() > 0)
        return kAllSkippedExitCode;
    return status;
}
