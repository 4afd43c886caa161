/*
 * Tests the logger, which queues each accepted line and leaves writing to a thread of its own.
 * Because of that the tests log first and then poll the file with WaitUntil, or call Close, before
 * they read it. Results tell what became of a line: 0 for queued or filtered out, -2 for empty or
 * null text, -3 after Close and -4 for a full queue. Python's core/check_log.py reads the files
 * independently of the C++ code, and tests of the process-wide logger run in a child process that
 * builds it first.
 */
#include "core/LogChannels.h"
#include "core/Logger.h"
#include "platform/registry/Registry.h"

#include "LogTestHelpers.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace tev::test;
namespace fs = std::filesystem;

namespace {

// Ten characters of date, a space, eight of time, then a colon and a space.
constexpr int kStamp = 21;

class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override { IsolateUserFolders(dir.Path()); }

    // The texts of the log's lines, read and checked by the independent reader.
    std::vector<std::string> CheckedLines(const std::vector<std::string>& files)
    {
        std::vector<std::string> args{"lines"};
        args.insert(args.end(), files.begin(), files.end());
        CommandResult r = RunPythonScript("core/check_log.py", args);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        std::vector<std::string> lines;
        std::istringstream in(r.output);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    TempDir dir;
};

// "YYYY/MM/DD hh:mm:ss: " at `pos`.
bool IsStampAt(const std::string& text, size_t pos)
{
    static const char shape[] = "0000/00/00 00:00:00: ";
    if (pos + kStamp > text.size())
        return false;
    for (size_t i = 0; i < static_cast<size_t>(kStamp); ++i) {
        char c = text[pos + i];
        if (shape[i] == '0' ? !isdigit(static_cast<unsigned char>(c)) : c != shape[i])
            return false;
    }
    return true;
}

// Removes a stamp only at the start of a line. One in the middle of a line stays in the result, so
// a continued line that was wrongly stamped again fails the comparison.
std::string StripStamps(const std::string& text)
{
    std::string out;
    for (size_t pos = 0; pos < text.size();) {
        if ((pos == 0 || text[pos - 1] == '\n') && IsStampAt(text, pos))
            pos += kStamp;
        else
            out += text[pos++];
    }
    return out;
}

// `before` + a time stamp + `after` somewhere in `text`.
bool HasStampBetween(const std::string& text, const std::string& before, const std::string& after)
{
    for (size_t at = text.find(before); at != std::string::npos; at = text.find(before, at + 1)) {
        size_t stamp = at + before.size();
        if (IsStampAt(text, stamp) && text.compare(stamp + kStamp, after.size(), after) == 0)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Several threads log at once with every line shape; the reader checks each
// record's stamp, line end, bars and payload, and that none is lost, doubled,
// torn or out of its thread's order.

constexpr DWORD kCycle[] = {0x00, 0x01, 0x04, 0x10, 0x11, 0x05}; // as FLAGS in check_log.py

// The text follows from thread, sequence number and length alone, so a reader can work it out
// again. For t = 1 and s = 2 it starts at (7 + 26) % 26 = 7, the letter h.
std::string Payload(int t, int s, int length)
{
    std::string p;
    for (int i = 0; i < length; ++i)
        p += static_cast<char>('a' + (t * 7 + s * 13 + i) % 26);
    return p;
}

TEST_F(LoggerTest, ConcurrentWritersLoseAndTearNothing)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 301; // ends on flags 0, so the file ends with a line end
    const std::string path = dir / "concurrent.log";

    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    // No rotation and a large queue: the lines have to end up in one file, and none may be refused
    // with -4.
    logger.SetMaxFileSize(0);
    logger.SetMaxQueueSize(64 * 1024 * 1024);

    std::atomic<int64_t> expectedBytes{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int s = 0; s < kPerThread; ++s) {
                DWORD flags = kCycle[s % 6];
                // Lengths run from 10 to 209 bytes, so records of many sizes meet in the queue.
                int length = 10 + (t * 31 + s * 17) % 200;
                std::string payload = Payload(t, s, length);
                int fileLength = length;
                // Each CR or LF ends up as one bar in the file. The three added here make a
                // 10-byte payload 13 bytes long, and the header states that length.
                if (flags & LOGF_BAR_NEWLINES) {
                    payload.insert(length / 2, "\r\n");
                    payload += "\n";
                    fileLength += 3;
                }
                char header[64];
                snprintf(header, sizeof header, "<T%d S%d F%x L%d>", t, s, flags, fileLength);
                // Alternates between the formatted and the plain entry point, which have to give
                // the same kind of record.
                int result = (s % 2) ? logger.PrintfLevelEx(5, flags, "%s%s", header, payload.c_str())
                                     : logger.LogTextEx(5, flags, (header + payload).c_str());
                if (result != 0)
                    ++failures;
                // Header and payload, plus 21 bytes for the stamp and 2 for the line end unless
                // the flags leave them out.
                expectedBytes += static_cast<int64_t>(strlen(header)) + fileLength +
                                 ((flags & LOGF_NO_TIMESTAMP) ? 0 : kStamp) + ((flags & LOGF_NO_LINE_END) ? 0 : 2);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(failures, 0);
    // The size is right only when nothing was lost or doubled. While the file does not exist,
    // file_size gives its error value, which becomes -1 and does not match.
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code ec;
        return static_cast<int64_t>(fs::file_size(path, ec)) == expectedBytes;
    })) << "log has "
        << ReadFileText(path).size() << " of " << expectedBytes << " bytes";
    logger.Close();

    CommandResult r = RunPythonScript("core/check_log.py",
                                      {"records", path, std::to_string(kThreads), std::to_string(kPerThread)});
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // 8 threads with 301 records each make 2408.
    EXPECT_EQ(r.output, "ok " + std::to_string(kThreads * kPerThread) + "\n");
}

// ---------------------------------------------------------------------------

TEST_F(LoggerTest, LevelsFlagsAndTextsGiveTheirLinesAndResults)
{
    const std::string path = dir / "shapes.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    EXPECT_EQ(logger.GetLevel(), 5);
    EXPECT_EQ(logger.GetMaxFileSize(), 10000000);
    EXPECT_EQ(logger.GetMaxQueueSize(), 2000000);

    // The cases share one file and run in order, because an open line is completed by the next one
    // written: "continued " is finished by "table row" and "open " by "closed".
    struct Case {
        int threshold;
        int level;
        DWORD flags;
        const char* text;
        int result;
        const char* inFile; // after the stamps are taken out; null: nothing
    };
    // A line passes if its level is at least the threshold, so 4 is dropped at 5 and 9 is written.
    // A dropped line still returns 0, while empty or null text returns -2.
    const Case cases[] = {
        {5, 4, 0, "level four", 0, nullptr},
        {5, 5, 0, "level five", 0, "level five\r\n"},
        {3, 3, 0, "level three at three", 0, "level three at three\r\n"},
        {3, 2, 0, "level two at three", 0, nullptr},
        {1, 0, 0, "level zero at one", 0, nullptr},
        {1, 1, 0, "level one at one", 0, "level one at one\r\n"},
        {5, 9, 0, "level nine", 0, "level nine\r\n"},
        {5, 5, 0, "", -2, nullptr},
        {5, 5, 0, nullptr, -2, nullptr},
        {5, 5, LOGF_BAR_NEWLINES, "one\r\ntwo\nthree\r", 0, "one||two|three|\r\n"},
        {5, 5, 0x11, "continued ", 0, "continued "},
        {5, 5, LOGF_NO_TIMESTAMP, "table row", 0, "table row\r\n"},
        {5, 5, LOGF_NO_LINE_END, "open ", 0, "open "},
        {5, 5, LOGF_NO_TIMESTAMP, "closed", 0, "closed\r\n"},
    };
    std::string expected;
    for (const Case& c : cases) {
        logger.SetLevel(c.threshold);
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(logger.LogTextEx(c.level, c.flags, c.text), c.result);
        if (c.inFile)
            expected += c.inFile;
    }
    logger.SetLevel(5);
    // Printf and Log take no level and pass at the current threshold. The level 4 line is dropped,
    // so it is left out of `expected`.
    EXPECT_EQ(logger.PrintfLevel(5, "%s #%d", "printf", 7), 0);
    EXPECT_EQ(logger.Printf("at the threshold"), 0);
    EXPECT_EQ(logger.Log("plain"), 0);
    EXPECT_EQ(logger.LogText(4, "filtered"), 0);
    expected += "printf #7\r\nat the threshold\r\nplain\r\n";

    // The last line expected. Once it is in the file, the earlier ones are too.
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "plain\r\n"); }));
    std::string text = ReadFileText(path);
    EXPECT_EQ(StripStamps(text), expected);
    // A continued line keeps the stamp of its first part only.
    EXPECT_NE(text.find("continued table row\r\n"), std::string::npos);
    // One stamp stands before "open " and none before "closed".
    EXPECT_TRUE(HasStampBetween(text, "\n", "open closed\r\n")) << text;
}

TEST_F(LoggerTest, FormattedTextIsCutTo4095Bytes)
{
    const std::string path = dir / "long.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    std::string ascii(5000, 'x');
    // 4094 bytes, then a two-byte character that does not fit whole.
    std::string utf8 = std::string(4094, 'y') + "\xC3\xA9" + "tail";
    EXPECT_EQ(logger.PrintfLevelEx(5, LOGF_NO_TIMESTAMP, "%s", ascii.c_str()), 0);
    EXPECT_EQ(logger.PrintfLevelEx(5, LOGF_NO_TIMESTAMP, "%s", utf8.c_str()), 0);
    // Unformatted text is written whole.
    EXPECT_EQ(logger.LogTextEx(5, LOGF_NO_TIMESTAMP, ascii.c_str()), 0);
    std::string expected = std::string(4095, 'x') + "\r\n" + std::string(4094, 'y') + "\r\n" + ascii + "\r\n";
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(path).size() >= expected.size(); }));
    std::string text = ReadFileText(path);
    // Compared as a bool so that a failure prints two sizes and not kilobytes of text.
    EXPECT_TRUE(text == expected) << "wrote " << text.size() << " bytes, expected " << expected.size();
}

// ---------------------------------------------------------------------------

TEST_F(LoggerTest, FullSizeFileIsRotatedToBak)
{
    const fs::path path = dir.Path() / "rotate.log";
    const fs::path bak = dir.Path() / "rotate.log.bak";
    constexpr int kMax = 400;
    // A log of exactly the maximum size and a stale backup.
    std::string old;
    for (int i = 0; old.size() < kMax; ++i)
        old += "2020/01/02 03:04:05: old line " + std::to_string(i % 10) + "\r\n";
    old.resize(kMax - 2);
    old += "\r\n";
    ASSERT_EQ(old.size(), static_cast<size_t>(kMax));
    WriteFileText(path, old);
    WriteFileText(bak, "stale backup\r\n");

    CLogger logger;
    // Set before the first line is logged, since that line has to find the file already full.
    logger.SetMaxFileSize(kMax);
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    ASSERT_EQ(logger.LogText(5, "first after rotation"), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "first after rotation"); }));
    // A file that has just reached the maximum counts as full. It moves to the backup unchanged
    // and replaces the stale one there.
    EXPECT_EQ(ReadFileText(bak), old);
    EXPECT_EQ(StripStamps(ReadFileText(path)), "first after rotation\r\n");

    // Many lines: every file stays within the maximum plus one line, and
    // the newest lines survive in order across the backup and the log.
    constexpr int kLines = 200;
    size_t longest = 0;
    for (int i = 0; i < kLines; ++i) {
        // The changing number of dots varies the line lengths, so rotations fall at different
        // places.
        std::string text = "line " + std::to_string(i) + std::string(static_cast<size_t>(i % 40), '.');
        // The stamp and the line end count as well. The longest line is the last, 47 + 21 + 2 = 70
        // bytes, so no file may exceed 470.
        longest = std::max(longest, text.size() + kStamp + 2);
        ASSERT_EQ(logger.LogText(5, text.c_str()), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "line " + std::to_string(kLines - 1)); }));
    logger.Close();
    // The size is held against the maximum before a line is written, not after, so a file can run
    // over by up to one line. A backup has at least 400 bytes because only a full file is rotated.
    EXPECT_LE(fs::file_size(path), kMax + longest);
    EXPECT_LE(fs::file_size(bak), kMax + longest);
    EXPECT_GE(fs::file_size(bak), static_cast<uintmax_t>(kMax));

    std::vector<std::string> lines = CheckedLines({bak.string(), path.string()});
    ASSERT_FALSE(lines.empty());
    // Older backups have been overwritten, so the first line kept may carry any number. From there
    // on each number must follow the one before.
    int previous = -1;
    for (const std::string& line : lines) {
        int n = -1;
        ASSERT_EQ(sscanf(line.c_str(), "line %d", &n), 1) << line;
        EXPECT_EQ(n, previous < 0 ? n : previous + 1) << "a line went missing inside the kept files";
        previous = n;
    }
    EXPECT_EQ(previous, kLines - 1);
}

TEST_F(LoggerTest, MaximumOfZeroNeverRotates)
{
    const fs::path path = dir.Path() / "grow.log";
    // If 0 were taken as a size, this file would already be over it and would be rotated before
    // the first write.
    WriteFileText(path, std::string(1000, 'o') + "\r\n");
    CLogger logger;
    logger.SetMaxFileSize(0);
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    ASSERT_EQ(logger.LogText(5, "appended"), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "appended"); }));
    EXPECT_FALSE(fs::exists(path.string() + ".bak"));
    // The old content is 1000 letters and a line end, 1002 bytes, and has to stay in front of the
    // new line.
    EXPECT_EQ(ReadFileText(path).compare(0, 1002, std::string(1000, 'o') + "\r\n"), 0);
}

// ---------------------------------------------------------------------------

TEST_F(LoggerTest, FullQueueRefusesLinesAndKeepsTheQueuedOnes)
{
    // The writer cannot open a file in a missing folder, so lines stay queued.
    const fs::path blocked = dir.Path() / "missing" / "queue.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(blocked.c_str()), 0);
    logger.SetMaxQueueSize(1000);

    // Each line is 21 + 77 + 2 = 100 bytes: ten fill the queue to its
    // maximum, the eleventh goes beyond it, the twelfth is refused.
    auto text = [](int i) {
        // "queued ", three digits and a space make 11 characters; with 66 letters that is 77, plus
        // the terminator.
        char t[78];
        snprintf(t, sizeof t, "queued %03d %s", i, std::string(66, 'q').c_str());
        return std::string(t);
    };
    // Whether a line is taken depends on what is queued before it. At exactly 1000 bytes the
    // eleventh still gets in and brings the queue to 1100, so the next is refused.
    for (int i = 0; i < 11; ++i)
        ASSERT_EQ(logger.LogText(5, text(i).c_str()), 0) << i;
    EXPECT_EQ(logger.LogText(5, text(11).c_str()), -4);
    EXPECT_EQ(logger.LogText(5, text(12).c_str()), -4);

    // Once the file can be opened, the queued lines are written and the
    // queue takes lines again.
    const fs::path path = dir.Path() / "queue.log";
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    // Retries while the queue is still too full and stops at the first success, so the line is
    // logged exactly once.
    ASSERT_TRUE(WaitUntil([&] { return logger.LogText(5, "after the jam") == 0; }));
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "after the jam"); }));
    std::vector<std::string> lines = CheckedLines({path.string()});
    // Eleven queued lines and the one after the jam. The two refused ones must not appear.
    ASSERT_EQ(lines.size(), 12u);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(lines[static_cast<size_t>(i)], text(i));
    EXPECT_EQ(lines[11], "after the jam");
}

// The file is changed while the writer is busy with a batch for the old one
// (held up on a pipe nobody reads yet): a line logged after the change goes to
// the new file, not after the batch into the old one.
TEST_F(LoggerTest, LinesAfterAChangeOfFileGoToTheNewFile)
{
    const fs::path pipe = dir.Path() / "busy.log";
    const fs::path second = dir.Path() / "second.log";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The read end is opened first and without blocking: the logger can then open the pipe for
    // writing, and an empty pipe does not stall this test.
    int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CLogger logger;
    logger.SetMaxFileSize(0);
    logger.SetMaxQueueSize(64 * 1024 * 1024);
    ASSERT_EQ(logger.SetLogFile(pipe.c_str()), 0);
    // Each line takes 52 + 21 + 2 = 75 bytes, about 300000 in all, while a Linux pipe holds 65536
    // by default.
    for (int i = 0; i < 4000; ++i) // far more than the pipe holds
        ASSERT_EQ(logger.LogText(5, "a line for the old file, more than the pipe can hold"), 0);

    std::string old;
    // Takes whatever is in the pipe now. The loop ends when read finds it empty or finds no writer
    // left.
    auto drain = [&] {
        char buffer[65536];
        for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;)
            old.append(buffer, static_cast<size_t>(n));
    };
    // A byte arrives once the writer is in its batch; taking only that one
    // keeps it held up.
    char first = 0;
    ASSERT_TRUE(WaitUntil([&] { return read(reader, &first, 1) == 1; }));
    ASSERT_EQ(logger.SetLogFile(second.c_str()), 0);
    ASSERT_EQ(logger.LogText(5, "after the change"), 0);
    // Draining on each poll is what lets the held-up writer go on. The wait also ends if the line
    // turns up in the old file, so that mistake is caught by the checks below and not by a
    // timeout.
    ASSERT_TRUE(WaitUntil([&] {
        drain();
        return FileContains(second, "after the change") || old.find("after the change") != std::string::npos;
    }));
    logger.Close();
    // Collects what was still in the pipe, so that a line sent there late is noticed as well.
    drain();
    close(reader);
    EXPECT_EQ(old.find("after the change"), std::string::npos);
    EXPECT_TRUE(FileContains(second, "after the change"));
}

TEST_F(LoggerTest, ThresholdZeroStopsTheWriterAndALaterThresholdRestartsIt)
{
    const fs::path path = dir.Path() / "onoff.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    ASSERT_EQ(logger.LogText(5, "before"), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "before"); }));

    EXPECT_EQ(logger.SetLevel(0), 0);
    EXPECT_EQ(logger.GetLevel(), 0);
    // Level 5 is above 0, yet it is not enabled: a threshold of 0 means off, not everything.
    EXPECT_FALSE(logger.IsLevelEnabled(5));
    EXPECT_EQ(logger.LogText(5, "while off"), 0);
    EXPECT_EQ(logger.PrintfLevel(5, "while off %d", 2), 0);
    EXPECT_EQ(logger.Log("while off 3"), 0);
    // Thresholds are clamped like channel levels, so -7 becomes 0 and 12 becomes 5, and the latter
    // switches logging on again.
    EXPECT_EQ(logger.SetLevel(-7), 0);
    EXPECT_EQ(logger.GetLevel(), 0);

    EXPECT_EQ(logger.SetLevel(12), 0);
    EXPECT_EQ(logger.GetLevel(), 5);
    EXPECT_TRUE(logger.IsLevelEnabled(5));
    EXPECT_EQ(logger.LogText(5, "after"), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "after"); }));
    // What was logged while off is dropped for good and not written later.
    EXPECT_EQ(CheckedLines({path.string()}), (std::vector<std::string>{"before", "after"}));
}

TEST_F(LoggerTest, CloseDiscardsQueuedLinesAndStopsTheWriterForGood)
{
    const fs::path blocked = dir.Path() / "missing" / "closed.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(blocked.c_str()), 0);
    ASSERT_EQ(logger.LogText(5, "never written"), 0);
    // Close returns 0 even though its line can't be delivered, and does not wait for the folder to
    // appear.
    EXPECT_EQ(logger.Close(), 0);
    EXPECT_EQ(logger.LogText(5, "after close"), -3);
    // A new threshold restarts a writer stopped by threshold 0, but not one ended by Close.
    EXPECT_EQ(logger.SetLevel(5), 0);
    EXPECT_EQ(logger.LogText(5, "after close and level"), -3);
    EXPECT_EQ(logger.PrintfLevel(5, "%s", "printf after close"), -3);
    // The level is tested before the closed state, so a filtered line gives 0 here and not -3.
    EXPECT_EQ(logger.LogText(4, "filtered after close"), 0);
    EXPECT_EQ(logger.Close(), 0);

    // The discarded line does not turn up once the folder exists.
    fs::create_directories(blocked.parent_path());
    EXPECT_EQ(logger.SetLogFile(blocked.c_str()), 0);
    EXPECT_EQ(logger.LogText(5, "still closed"), -3);
    // There is no event to wait for when nothing should happen, so the test allows a fixed time.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(blocked));
}

TEST_F(LoggerTest, CloseWritesWhatIsQueuedWhenTheFileIsReachable)
{
    const fs::path path = dir.Path() / "last.log";
    CLogger logger;
    ASSERT_EQ(logger.SetLogFile(path.c_str()), 0);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(logger.PrintfLevel(5, "last words %03d", i), 0);
    // No WaitUntil follows: the queued lines have to be in the file by the time Close returns.
    EXPECT_EQ(logger.Close(), 0);
    std::vector<std::string> lines = CheckedLines({path.string()});
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines.back(), "last words 199");
}

TEST_F(LoggerTest, LogFilePathsAreBounded)
{
    CLogger logger;
    char defaultPath[LOG_PATH_MAX + 1];
    logger.GetLogFile(defaultPath, sizeof defaultPath);
    // The default is the program's name with ".log" in the per-user configuration folder.
    EXPECT_EQ(std::string(defaultPath), (dir.Path() / "home/.config/tev4/test_core.log").string());
    // GetLogFile was the only call made so far, so the folder is in place before a line is logged.
    EXPECT_TRUE(fs::is_directory(dir.Path() / "home/.config/tev4"));

    // 260 bytes with the slash, the longest path accepted. One more byte is refused below.
    const std::string longest = "/" + std::string(259, 'p');
    EXPECT_EQ(logger.SetLogFile(longest.c_str()), 0);
    char buffer[LOG_PATH_MAX + 1];
    logger.GetLogFile(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), longest);
    char small[8];
    // Filled with a visible character first, so the terminator has to come from GetLogFile. Seven
    // characters fit in front of it.
    memset(small, '#', sizeof small);
    logger.GetLogFile(small, sizeof small);
    EXPECT_EQ(std::string(small), "/pppppp");

    const std::string tooLong = "/" + std::string(260, 'p');
    for (const char* bad : {static_cast<const char*>(nullptr), "", tooLong.c_str()}) {
        EXPECT_EQ(logger.SetLogFile(bad), -2);
        logger.GetLogFile(buffer, sizeof buffer);
        // A refused path does not leave the previous one in place: the first bad call takes the
        // logger from the 260-byte path back to the default.
        EXPECT_STREQ(buffer, defaultPath);
    }
    // Backslashes become slashes, and the drive letter stays.
    EXPECT_EQ(logger.SetLogFile("C:\\logs\\x.log"), 0);
    logger.GetLogFile(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "C:/logs/x.log");
}

// ---------------------------------------------------------------------------

DWORD ReadDefaultDword(const char* key, bool* present)
{
    HKEY hkey = nullptr;
    *present = false;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, type = 0, size = sizeof value;
    LSTATUS rc = RegQueryValueEx(hkey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(hkey);
    *present = rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value;
    return value;
}

TEST_F(LoggerTest, ThresholdIsSavedToAndLoadedFromTheRegistry)
{
    const char* key = "Software\\LoggerTest\\GlobalLogger";
    CLogger logger;
    logger.SetLogFile((dir / "settings.log").c_str());

    // A missing key leaves the threshold alone.
    logger.LoadSettings(key);
    EXPECT_EQ(logger.GetLevel(), 5);

    logger.SetLevel(3);
    logger.SaveSettings(key);
    bool present = false;
    EXPECT_EQ(ReadDefaultDword(key, &present), 3u);
    EXPECT_TRUE(present);

    // A second logger shows that the level travels through the registry and not through the first
    // object.
    CLogger other;
    other.SetLogFile((dir / "settings.log").c_str());
    other.LoadSettings(key);
    EXPECT_EQ(other.GetLevel(), 3);

    // A key without a default value switches logging off.
    logger.DeleteSettings(key);
    // True if either a number or a value was found, so both have to be absent.
    EXPECT_FALSE(ReadDefaultDword(key, &present) || present);
    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &hkey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(hkey);
    // The key exists but holds no value, which loads as 0. That differs from an absent key, which
    // left the level at 5 above.
    other.LoadSettings(key);
    EXPECT_EQ(other.GetLevel(), 0);
    EXPECT_EQ(other.LogText(5, "off"), 0);

    // Null and empty keys do nothing.
    other.SetLevel(4);
    other.LoadSettings(nullptr);
    other.LoadSettings("");
    other.SaveSettings("");
    other.DeleteSettings(nullptr);
    EXPECT_EQ(other.GetLevel(), 4);
}

// ---------------------------------------------------------------------------
// The process-wide logger (each in a child process that builds it first).

TEST_F(LoggerTest, GlobalLoggerWritesTheDefaultFileAndFollowsTheTraceChannel)
{
    TEV_RUN_IN_FRESH_PROCESS();
    EXPECT_EQ(GetGlobalLogLevel(), 5);
    EXPECT_EQ(GetGlobalMaxFileSize(), 10000000);
    EXPECT_EQ(GetGlobalMaxQueueSize(), 2000000);
    char path[LOG_PATH_MAX + 1];
    GetGlobalLogFile(path, sizeof path);
    EXPECT_EQ(std::string(path), (dir.Path() / "home/.config/tev4/test_core.log").string());

    EXPECT_EQ(LogPrintfAlways("%s (V%s) started", "tev4", "4.0"), 0);
    EXPECT_EQ(LogPrintf(4, "not at threshold 5"), 0);
    EXPECT_FALSE(IsGlobalLogLevelEnabled(4));
    // The trace channel's level serves as the level of the line: 1 is dropped at threshold 5, and
    // after SetLevel(5) the same call gets through.
    EXPECT_EQ(TracePrintf("trace at channel level 1"), 0);
    GetTraceLoggingChannel().SetLevel(5);
    EXPECT_EQ(TracePrintf("trace at channel level %d", 5), 0);
    GetTraceLoggingChannel().SetLevel(1);
    // These lines pass at each threshold from 1 to 5. At 0, tried next, even they are dropped,
    // though the result is still 0.
    for (int threshold = 1; threshold <= 5; ++threshold) {
        SetGlobalLogLevel(threshold);
        EXPECT_EQ(LogPrintfAlways("always at %d", threshold), 0);
    }
    SetGlobalLogLevel(0);
    EXPECT_EQ(LogPrintfAlways("always at 0"), 0);
    EXPECT_EQ(LogPrintf(5, "level 5 at 0"), 0);
    // Now the channel's level 1 is enough, so the trace line passes without any change to the
    // channel.
    SetGlobalLogLevel(1);
    EXPECT_EQ(TracePrintf("trace at threshold 1"), 0);
    // The format is not empty but its result is, and the result is what counts.
    EXPECT_EQ(LogPrintfEx(5, LOGF_NO_TIMESTAMP, "%s", ""), -2);
    EXPECT_EQ(LogPrintfEx(5, 0, "last"), 0);
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "last"); }));
    EXPECT_EQ(CheckedLines({path}),
              (std::vector<std::string>{"tev4 (V4.0) started", "trace at channel level 5", "always at 1", "always at 2",
                                        "always at 3", "always at 4", "always at 5", "trace at threshold 1", "last"}));

    // A line with flag 2 also goes, as it stands, through the trace print.
    EXPECT_EQ(LogPrintfEx(5, LOGF_ECHO_TRACE | LOGF_NO_TIMESTAMP, "echoed %d", 1), 0);
    // The trace copy follows its stamp, so "\r\necho" matches only the unstamped line itself,
    // which is written second.
    ASSERT_TRUE(WaitUntil([&] { return FileContains(path, "\r\necho"); }));
    std::string text = ReadFileText(path);
    // The copy comes first with its own stamp. It already ends in a line end and gets another as a
    // log line, hence the doubled "\r\n" before the line itself.
    EXPECT_TRUE(HasStampBetween(text, "last\r\n", "echoed 1\r\n\r\necho")) << text;

    EXPECT_EQ(CloseGlobalLogger(), 0);
    EXPECT_EQ(LogPrintf(5, "after close"), -3);
    // As with a single logger, setting a threshold does not reopen it after Close.
    SetGlobalLogLevel(5);
    EXPECT_EQ(LogPrintfAlways("after close"), -3);
}

TEST_F(LoggerTest, GlobalThresholdComesFromTheRegistry)
{
    TEV_RUN_IN_FRESH_PROCESS();
    char key[LOG_KEY_BUFFER_SIZE];
    ASSERT_TRUE(GetGlobalLoggerKey(key, sizeof key));
    EXPECT_STREQ(key, "Software\\ZQ Media\\tev4\\Logging\\GlobalLogger");
    char tight[sizeof "Software\\ZQ Media\\tev4\\Logging\\GlobalLogger"];
    // The array counts the terminator, so it fits exactly; one byte less is refused.
    EXPECT_TRUE(GetGlobalLoggerKey(tight, sizeof tight));
    EXPECT_FALSE(GetGlobalLoggerKey(tight, sizeof tight - 1));

    HKEY hkey = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                             &hkey, nullptr),
              ERROR_SUCCESS);
    // Stored before the first call that asks for the threshold, because the process-wide logger
    // loads it when it is built.
    DWORD three = 3;
    RegSetValueEx(hkey, nullptr, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&three), sizeof three);
    RegCloseKey(hkey);

    EXPECT_EQ(GetGlobalLogLevel(), 3);
    EXPECT_TRUE(IsGlobalLogLevelEnabled(3));
    SetGlobalLogLevel(2);
    SaveGlobalLoggerSettings();
    bool present = false;
    EXPECT_EQ(ReadDefaultDword(key, &present), 2u);
    EXPECT_TRUE(present);
    DeleteGlobalLoggerSettings();
    EXPECT_FALSE(RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &hkey) == ERROR_SUCCESS);
    // The key is gone, so loading changes nothing: the level stays at the 2 set above and does not
    // return to 5.
    LoadGlobalLoggerSettings();
    EXPECT_EQ(GetGlobalLogLevel(), 2);
}

} // namespace
