// The restart program with a test key pair in a temporary program folder:
// what it installs and refuses, and the real program's conversation, wait
// and restart.
#include "mainframe/RestartChannel.h"
#include "mainframe/RestartHelper.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks the restart program's work at three levels: the signature and folder test for a single
// file, the carrying out of a whole plan, and the built program itself talking over a socket. Each
// test gets a fresh key pair, with the public half stored in the program folder as update.key, and
// Download writes files with a matching .sig beside them. The last test covers the message channel
// alone, without the fixture.
class RestartHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // sodium_init gives 0 on the first call, 1 when the library is already set up and -1 on
        // failure, so later tests in the same process pass here too.
        ASSERT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
        program = dir.Path() / "program";
        downloads = dir.Path() / "downloads";
        fs::create_directories(program);
        fs::create_directories(downloads);
        // The key file holds the raw 32 bytes of the public key. The stream is a temporary, so the
        // file is written and closed at the end of the statement.
        std::ofstream(program / "update.key", std::ios::binary).write(reinterpret_cast<char*>(publicKey), 32);
    }
    // A downloaded file, signed unless told otherwise.
    std::string Download(const std::string& name, const std::string& content, bool sign = true)
    {
        const fs::path path = downloads / name;
        std::ofstream(path, std::ios::binary) << content;
        if (sign) {
            // A detached signature over the content only: neither the file's name nor its folder
            // is part of what is signed.
            unsigned char signature[crypto_sign_BYTES];
            crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(content.data()),
                                 content.size(), secretKey);
            std::ofstream(path.string() + ".sig", std::ios::binary)
                .write(reinterpret_cast<char*>(signature), sizeof signature);
        }
        return path.string();
    }

    tev::test::TempDir dir;
    fs::path program, downloads;
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

TEST_F(RestartHelperTest, OnlySignedFilesOfTheDownloadFolderAreInstallable)
{
    const std::string key = (program / "update.key").string();
    const std::string good = Download("good.dll", "new code");
    const std::string unsigned_ = Download("plain.dll", "code", false);
    const std::string tampered = Download("tampered.dll", "original");
    // Both texts are 8 bytes long, so the file's size stays the same and only the signature can
    // tell the change.
    std::ofstream(tampered, std::ios::binary) << "changed!";
    std::ofstream(dir.Path() / "outside.dll") << "x";
    fs::copy_file(good + ".sig", (dir.Path() / "outside.dll.sig"));
    // The link leads to the bytes of good.dll and the signature copied beside it fits them, so the
    // refusal rests on its being a link.
    fs::create_symlink(good, downloads / "link.dll");
    fs::copy_file(good + ".sig", downloads / "link.dll.sig");
    // A folder link inside the download folder that leads out of it.
    fs::create_directories(dir.Path() / "elsewhere");
    // File and signature match here as well. What counts against linked/good.dll is that its real
    // place lies outside the download folder.
    fs::copy_file(good, dir.Path() / "elsewhere" / "good.dll");
    fs::copy_file(good + ".sig", dir.Path() / "elsewhere" / "good.dll.sig");
    fs::create_directory_symlink(dir.Path() / "elsewhere", downloads / "linked");
    struct Case {
        std::string file;
        bool installable;
    } cases[] = {
        {good, true},
        {unsigned_, false},
        {tampered, false},
        {(downloads / "../outside.dll").string(), false},
        {(dir.Path() / "outside.dll").string(), false},
        {(downloads / "link.dll").string(), false},
        {(downloads / "linked" / "good.dll").string(), false},
        {"good.dll", false},
        {(downloads / "missing.dll").string(), false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(IsSignedUpdate(downloads.string(), c.file, key, &why), c.installable) << c.file << ": " << why;
    }
    std::string why;
    // Even the properly signed file is refused when the key file is missing, and the reason names
    // the key, not the file.
    EXPECT_FALSE(IsSignedUpdate(downloads.string(), good, (program / "none.key").string(), &why));
    EXPECT_EQ(why, "no update key");
}

TEST_F(RestartHelperTest, ThePlanInstallsSignedFilesAndDeletesOnlyDownloads)
{
    RestartPlan plan;
    plan.program = (program / "tev4").string();
    // One signed file, one unsigned file, and one path that climbs out of the download folder.
    plan.installs = {Download("a.dll", "A"), Download("b.dll", "B", false), (downloads / "../x").string()};
    std::ofstream(program / "keep.ini") << "k";
    plan.deletes = {plan.installs[0], (program / "keep.ini").string()};
    std::vector<std::string> log;
    CarryOutRestartPlan(plan, downloads.string(), &log);
    EXPECT_TRUE(fs::exists(program / "a.dll"));
    EXPECT_FALSE(fs::exists(program / "b.dll"));
    EXPECT_FALSE(fs::exists(dir.Path() / "x"));
    // The same file was both installed and deleted, so deletions have to come after the installs;
    // the other way round there would be nothing left to copy.
    EXPECT_FALSE(fs::exists(downloads / "a.dll"));
    EXPECT_TRUE(fs::exists(program / "keep.ini"));
    // The log has one line per entry in plan order, 3 installs and then 2 deletions. Index 1 is
    // therefore the unsigned b.dll and index 4 is keep.ini, which lies outside the download
    // folder.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[1].rfind("refused", 0), 0u);
    EXPECT_EQ(log[4].rfind("refused to delete", 0), 0u);
}

// The real restart program: 616 first, then it takes 614, 615 and 619 up to
// 617, waits for that process, installs and starts the program again.
TEST_F(RestartHelperTest, TheRestartProgramWaitsInstallsAndStartsTheProgramAgain)
{
    const fs::path marker = dir.Path() / "restarted";
    const fs::path start = program / "tev4";
    std::ofstream(start) << "#!/bin/sh\nls " << program.string() << " > " << marker.string() << "\n";
    fs::permissions(start, fs::perms::owner_all);
    const std::string signedFile = Download("new.dll", "N");
    const std::string unsignedFile = Download("bad.dll", "B", false);

    // Plays the old program that is still closing: it lives for 300 ms. It leaves with _exit so
    // that the forked copy does not run the test program's own exit handling.
    const pid_t waited = fork();
    if (waited == 0) {
        usleep(300000);
        _exit(0);
    }
    int pair[2];
    // Close-on-exec keeps the original descriptors from reaching the restart program. The copy
    // that dup2 puts on 3 does not inherit the flag and stays open, and "3" is passed as the
    // argument.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t helper = fork();
    if (helper == 0) {
        dup2(pair[1], 3);
        execl((tev::test::BinaryDir() + "/app/OrvexRestart").c_str(), "OrvexRestart", "3", downloads.c_str(), nullptr);
        // Reached only if execl fails.
        _exit(127);
    }
    // With this copy still open, the read below would block instead of failing if the restart
    // program ended early.
    close(pair[1]);
    RestartMessage ready;
    ASSERT_TRUE(ReceiveRestartMessage(pair[0], &ready));
    EXPECT_EQ(ready.command, RESTART_READY);
    EXPECT_EQ(ready.argument, helper);
    for (const RestartMessage& m :
         {RestartMessage{RESTART_PROGRAM, 0, start.string()}, RestartMessage{RESTART_INSTALL, 0, signedFile},
          RestartMessage{RESTART_ENTRY, 0, "Delete\t" + signedFile}, RestartMessage{RESTART_INSTALL, 0, unsignedFile},
          RestartMessage{RESTART_WAIT_FOR, waited, {}}})
        ASSERT_TRUE(SendRestartMessage(pair[0], m));
    // 150 ms is half of the waited process's life, so it should still be running when the marker
    // is looked for.
    usleep(150000);
    EXPECT_FALSE(fs::exists(marker)) << "started before the parent ended";
    // A finished child keeps its process id until its parent reaps it, so this has to come before
    // waiting for the restart program, which is waiting for that id.
    waitpid(waited, nullptr, 0);
    int status = 0;
    waitpid(helper, &status, 0);
    close(pair[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(marker);
    const std::string listing{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(listing.find("new.dll"), std::string::npos) << listing;
    EXPECT_EQ(listing.find("bad.dll"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(signedFile));
}

TEST(RestartChannel, TextsLongerThanTheBoundEndTheConversation)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The refused text puts nothing on the socket: the first message received below is the next
    // one sent.
    EXPECT_FALSE(SendRestartMessage(pair[0], {RESTART_INSTALL, 0, std::string(kMaxRestartText + 1, 'x')}));
    // The number does not fit into 32 bits, whose largest unsigned value is 4294967295, and the
    // text is not ASCII, so both must come through unshortened.
    ASSERT_TRUE(SendRestartMessage(pair[0], {RESTART_WAIT_FOR, 1234567890123, "é"}));
    RestartMessage m;
    ASSERT_TRUE(ReceiveRestartMessage(pair[1], &m));
    EXPECT_EQ(m.command, RESTART_WAIT_FOR);
    EXPECT_EQ(m.argument, 1234567890123);
    EXPECT_EQ(m.text, "é");
    close(pair[0]);
    // With the other end closed and nothing left to read, receiving reports failure instead of
    // waiting.
    EXPECT_FALSE(ReceiveRestartMessage(pair[1], &m));
    close(pair[1]);
}

} // namespace
