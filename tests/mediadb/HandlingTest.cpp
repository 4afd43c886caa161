#include "mediadb/DBAccess.h"
#include "mediadb/DBException.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(MediaDbHandling, OwnExceptionsAreNeverRepeatedAndGiveTheirCode)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    zqdba::CIBPPExtensionException own(zqdba::kResultCodePageDiffers, "differs", "here");
    EXPECT_EQ(access.HandleException(own, state), 0);
    EXPECT_EQ(state.result, zqdba::kResultCodePageDiffers);
    EXPECT_NE(state.message.str().find("here :\ndiffers"), std::string::npos);
}

TEST(MediaDbHandling, ALockConflictWaitsDoublingUntilTwoSecondsThenGivesUp)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    IBPP::SQLException conflict("Statement::Execute", "lock conflict", -913, 335544345);
    auto start = std::chrono::steady_clock::now();
    int waits = 0;
    while (access.HandleException(conflict, state) == 1)
        ++waits;
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(state.result, zqdba::kResultLockWaitGivenUp);
    EXPECT_GE(elapsed, std::chrono::milliseconds(2000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(6000));
    EXPECT_GE(waits, 11); // 1 + 2 + ... + 1024 ms
    EXPECT_LE(waits, 12);
}

TEST(MediaDbHandling, EachRepairRunsOncePerHandling)
{
    zqdba::CDBAccess access;
    zqdba::CHandleExceptionState state;
    IBPP::SQLException lost("Statement::Execute", "connection lost", -902, 335544741);
    EXPECT_EQ(access.HandleException(lost, state), 1);
    EXPECT_EQ(access.HandleException(lost, state), 0);
    EXPECT_EQ(state.result, zqdba::kResultFailed);
}

} // namespace
