// The instance mark and the instance check between starts: the mark exists
// while any instance runs, a running instance answers on its socket, a
// silent or vanished one counts as not found.
#include "shell/SingleInstanceGuard.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <thread>

namespace {

constexpr const char* kName = "TestMark";
constexpr long kCheck = 0xC123;

using Mark = CSingleInstanceGuard::Mark;

} // namespace

TEST(SingleInstanceGuard, TheMarkExistsWhileAnyInstanceHoldsIt)
{
    tev::test::TempDir dir;
    const std::string folder = dir.Path().string();
    auto first = std::make_unique<CSingleInstanceGuard>(folder, kName, "1");
    EXPECT_EQ(first->TakeMark(), Mark::Created);
    auto second = std::make_unique<CSingleInstanceGuard>(folder, kName, "2");
    EXPECT_EQ(second->TakeMark(), Mark::AlreadyExisted);
    // The first ends; the second still holds the mark, as a handle would.
    first.reset();
    EXPECT_EQ(CSingleInstanceGuard(folder, kName, "3").TakeMark(), Mark::AlreadyExisted);
    second.reset();
    EXPECT_EQ(CSingleInstanceGuard(folder, kName, "4").TakeMark(), Mark::Created);
    // A folder that cannot hold the lock file: nothing can be checked.
    tev::test::WriteFileText(dir.Path() / "file", "");
    EXPECT_EQ(CSingleInstanceGuard(folder + "/file", kName).TakeMark(), Mark::Failed);
}

TEST(SingleInstanceGuard, ARunningInstanceAnswersAndIsFound)
{
    tev::test::TempDir dir;
    const std::string folder = dir.Path().string();
    CSingleInstanceGuard running(folder, kName, "1");
    ASSERT_EQ(running.TakeMark(), Mark::Created);
    std::vector<std::string> requests;
    ASSERT_TRUE(running.StartAnswering([&](const std::string& request) {
        requests.push_back(request);
        return request == "CHECK" ? kCheck : 1;
    }));
    struct stat info {};
    ASSERT_EQ(stat(running.SocketPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    CSingleInstanceGuard starting(folder, kName, "2");
    EXPECT_EQ(starting.TakeMark(), Mark::AlreadyExisted);
    EXPECT_EQ(starting.FindOther("CHECK", kCheck, 200), running.SocketPath());
    EXPECT_FALSE(starting.FindOther("CHECK", kCheck + 1, 200)); // a wrong answer is not the instance
    EXPECT_EQ(CSingleInstanceGuard::AskAt(running.SocketPath(), "RAISE", 200), 1);
    running.StopAnswering();
    EXPECT_EQ(requests, (std::vector<std::string>{"CHECK", "CHECK", "RAISE"}));
    EXPECT_FALSE(std::filesystem::exists(running.SocketPath()));
}

TEST(SingleInstanceGuard, SilentAndVanishedInstancesAreNotFound)
{
    tev::test::TempDir dir;
    const std::string folder = dir.Path().string();
    CSingleInstanceGuard slow(folder, kName, "1");
    slow.TakeMark();
    ASSERT_TRUE(slow.StartAnswering([](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return kCheck;
    }));
    CSingleInstanceGuard starting(folder, kName, "2");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(starting.FindOther("CHECK", kCheck, 200));
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(550));
    slow.StopAnswering();

    // The socket of an instance that ended without removing it.
    const std::string stale = folder + "/" + kName + ".99.sock";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.c_str(), sizeof address.sun_path - 1);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(s);
    ASSERT_TRUE(std::filesystem::exists(stale));
    EXPECT_FALSE(starting.FindOther("CHECK", kCheck, 200));
    EXPECT_FALSE(std::filesystem::exists(stale));
}
