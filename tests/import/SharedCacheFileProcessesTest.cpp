// One cache file shared with a second program: increments of both reach
// the file without a lost update, and a lock the other program keeps past
// the time-out fails the access.
#include "CacheCounters.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// The second program with a pipe to its input and one from its output.
class SecondProgram {
public:
    // On a failure m_pid or m_output just stays unset and Started() reports it, so a test has to
    // ask before it goes on.
    explicit SecondProgram(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), tev::test::BinaryDir() + "/tests/import/cache_counters/cache_counters");
        int in[2], out[2];
        // Close-on-exec keeps our pipe ends out of the child, while adddup2 gives it 0 and 1
        // without the flag. With a copy of in[1] the child would never see the end of its input.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv;
        for (std::string& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        // The child has its own copies of its two ends by now. If out[1] stayed open here,
        // ReadLine would wait for ever once the child has gone.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_input = in[1];
        m_output = ::fdopen(out[0], "r");
    }
    ~SecondProgram()
    {
        // Input first: a child that waits for the end of its input would otherwise keep Wait from
        // returning.
        CloseInput();
        Wait();
        if (m_output)
            std::fclose(m_output);
    }
    bool Started() const { return m_pid > 0 && m_output; }
    void Send(const std::string& line) { (void)!::write(m_input, line.data(), line.size()); }
    void CloseInput()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }
    // Blocks until a line comes and keeps its newline. An empty string means the end of the
    // output, or no stream at all.
    std::string ReadLine()
    {
        char line[256] = {};
        return m_output && std::fgets(line, sizeof line, m_output) ? line : "";
    }
    int Wait()
    {
        // Stays -1 when there is no child to wait for. WIFEXITED does not take that for an exit,
        // so a second call returns -1.
        int status = -1;
        if (m_pid > 0 && ::waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
    FILE* m_output = nullptr;
};

TEST(SharedCacheFileProcesses, IncrementsOfTwoProgramsAllReachTheFile)
{
    tev::test::TempDir temp;
    const std::string path = temp / "counters.ZQC2";
    constexpr int kCounters = 4, kIncrements = 10000;
    SecondProgram other({"add", path, std::to_string(kCounters), std::to_string(kIncrements), "1"});
    ASSERT_TRUE(other.Started());
    other.Send("go\n");
    const int failedHere = AddCacheCounterIncrements(path, kCounters, kIncrements, 0);
    ASSERT_GE(failedHere, 0);
    const std::string failedThere = other.ReadLine();
    // The child must have ended before the sums are read. Two programs with 10000 increments over
    // 4 counters give 20000 / 4 = 5000 each, and unpack also fails unless the file has exactly 16
    // bytes.
    EXPECT_EQ(other.Wait(), 0);
    // Read by another reader than ours.
    const tev::test::CommandResult sums = tev::test::RunCommand(
        {"python3", "-c", "import struct,sys; print(*struct.unpack('<4I', open(sys.argv[1],'rb').read()))", path});
    ASSERT_EQ(sums.exitCode, 0) << sums.output;
    EXPECT_EQ(sums.output, "5000 5000 5000 5000\n")
        << "accesses repeated after a change in between: " << failedHere << " here, " << failedThere << " there";
}

TEST(SharedCacheFileProcesses, ALockTheOtherProgramKeepsFailsTheAccessUntilItIsGivenUp)
{
    tev::test::TempDir temp;
    const std::string path = temp / "held.ZQC2";
    SecondProgram other({"hold", path});
    ASSERT_TRUE(other.Started());
    // Waiting for this line makes sure that the lock is held before our first access.
    ASSERT_EQ(other.ReadLine(), "held\n");
    CLockedWriteThroughCacheFile impatient(50);
    bool created = false;
    ASSERT_TRUE(impatient.Open(path, &created));
    EXPECT_THROW(impatient.Length(), CacheFileError);
    EXPECT_EQ(impatient.GetLockState(), CLockedWriteThroughCacheFile::Unlocked);
    other.CloseInput();
    EXPECT_EQ(other.Wait(), 0);
    // The same object works again once the lock is gone, as the failed access left it unlocked.
    EXPECT_EQ(impatient.Length(), 0);
    impatient.Flush();
}

} // namespace
