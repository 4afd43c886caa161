// A sound previewed from the media explorer in the real program on a
// private X display: a click on an MP3 file of the Music folder plays it in
// the preview project, its 44.1 kHz file's 440 Hz tone reaching SDL's disk
// device at the project's 48 kHz; a second click stops it, and a click on
// another file plays that one's tone.
#include "ProgramOnDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tev::test;

namespace {

// The explorer's Music folder in the home folder's details, and the first
// file's icon in the folder.
constexpr int kMusicFolderX = 46, kMusicFolderY = 131;
constexpr int kFileX = 38, kFileY = 120;
constexpr uint32_t kSoundIconGreen = Rgb(40, 160, 70);
// The device plays at the preview project's rate, that of a new movie.
constexpr size_t kDeviceRate = 48000;

// The left channel of 16-bit stereo, from the first loud sample on.
std::vector<int16_t> LeftFromTheTone(const std::string& bytes)
{
    std::vector<int16_t> left;
    bool started = false;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        const auto v = int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8);
        started = started || std::abs(v) > 500;
        if (started)
            left.push_back(v);
    }
    return left;
}

// Zero crossings of a second of the left channel, halved: its frequency.
int Frequency(const std::vector<int16_t>& left)
{
    int crossings = 0;
    for (size_t i = 1; i < kDeviceRate && i < left.size(); ++i)
        crossings += (left[i - 1] < 0) != (left[i] < 0);
    return crossings / 2;
}

// Samples of 16-bit stereo bytes louder than the quiet of a stopped sound.
size_t LoudSamples(const std::string& bytes)
{
    size_t loud = 0;
    for (size_t i = 0; i + 2 <= bytes.size(); i += 2)
        loud += std::abs(int16_t(uint16_t(uint8_t(bytes[i])) | uint16_t(uint8_t(bytes[i + 1])) << 8)) > 500;
    return loud;
}

// What the device wrote after `before`; the disk device starts its file
// anew whenever the output opens again.
std::string WrittenSince(const std::string& now, size_t before)
{
    return now.size() >= before ? now.substr(before) : now;
}

using ExplorerPreviewStep = ProgramOnDisplayTest;

} // namespace

TEST_F(ExplorerPreviewStep, AClickOnAnMp3PlaysItsSound)
{
    if (!OnPath("Xvfb") || !OnPath("xdotool") || !OnPath("import") || !OnPath("ffmpeg"))
        GTEST_SKIP() << "Xvfb, xdotool, import and ffmpeg are needed";
    if (!InsideDisplay(kScreen))
        return;
    const std::filesystem::path music = m_dir.Path() / "home/Music";
    std::filesystem::create_directories(music);
    for (const auto& [name, frequency] : {std::pair{"tone.mp3", 440}, std::pair{"tune.mp3", 660}})
        ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                              "sine=frequency=" + std::to_string(frequency) + ":duration=6", "-ac", "2", "-ar", "44100",
                              "-c:a", "libmp3lame", (music / name).string()})
                      .exitCode,
                  0);
    const std::filesystem::path played = m_dir.Path() / "played.raw";
    m_program = std::make_unique<RunningProgram>(m_dir.Path() / "out.txt", std::vector<std::string>{},
                                                 std::vector<std::string>{"LSAN_OPTIONS=detect_leaks=0",
                                                                          "SDL_AUDIODRIVER=disk",
                                                                          "SDL_DISKAUDIOFILE=" + played.string()},
                                                 true);
    ASSERT_FALSE(WaitForWindowTitled("^tev4$").empty()) << Output();
    ASSERT_TRUE(WaitForLogLine(Log(), "start-up complete")) << Output();
    ASSERT_TRUE(ShowEditScreen(m_dir.Path() / "screen.rgb"));
    ASSERT_TRUE(ShowHomeFolderInMediaPool(m_dir.Path() / "screen.rgb"));
    ASSERT_EQ(RunCommand({"xdotool", "mousemove", std::to_string(kMusicFolderX), std::to_string(kMusicFolderY), "click",
                          "--repeat", "2", "--delay", "80", "1"})
                  .exitCode,
              0);
    ASSERT_TRUE(WaitFor([](const Screenshot& s) { return s.At(kFileX, kFileY) == kSoundIconGreen; }))
        << "the Music folder's file";

    ASSERT_TRUE(Click(kFileX, kFileY));
    std::vector<int16_t> left;
    WaitUntil([&] { return (left = LeftFromTheTone(ReadFileText(played))).size() >= kDeviceRate; });
    ASSERT_GE(left.size(), kDeviceRate) << "a second of the tone is heard";
    EXPECT_NEAR(Frequency(left), 440, 10) << "the file's tone at its pitch";
    ASSERT_TRUE(HoldsOpen(m_program->Pid(), played)) << "the playing device writes its file";

    // Clicked again, the sound stops well before its six seconds: after
    // 0.7 s of the device's own samples, the next 1.5 s hold no tone (a
    // device closed meanwhile, its file let go, writes nothing more).
    ASSERT_TRUE(Click(kFileX, kFileY));
    const auto deviceSeconds = [&](size_t from, double seconds) {
        WaitUntil([&] {
            return WrittenSince(ReadFileText(played), from).size() >= size_t(seconds * kDeviceRate * 4) ||
                   !HoldsOpen(m_program->Pid(), played);
        });
        return from + std::min(WrittenSince(ReadFileText(played), from).size(), size_t(seconds * kDeviceRate * 4));
    };
    const size_t stopped = deviceSeconds(ReadFileText(played).size(), 0.7);
    deviceSeconds(stopped, 1.5);
    EXPECT_LT(LoudSamples(WrittenSince(ReadFileText(played), stopped)), size_t(200))
        << "the second click stops the sound";

    // The other file, beside the first, plays its own tone.
    const Screenshot shot = TakeScreenshot(m_dir.Path() / "files.rgb");
    int otherX = -1, otherY = -1;
    for (int y = kFileY - 60; y < kFileY + 200 && otherX < 0; ++y)
        for (int x = kFileX - 40; x < 700 && otherX < 0; ++x)
            if (shot.At(x, y) == kSoundIconGreen && (std::abs(x - kFileX) > 40 || std::abs(y - kFileY) > 30))
                otherX = x + 4, otherY = y + 4;
    ASSERT_GE(otherX, 0) << "the second file's icon";
    const size_t before = ReadFileText(played).size();
    ASSERT_TRUE(Click(otherX, otherY));
    std::vector<int16_t> other;
    WaitUntil(
        [&] { return (other = LeftFromTheTone(WrittenSince(ReadFileText(played), before))).size() >= kDeviceRate; });
    ASSERT_GE(other.size(), kDeviceRate) << "a second of the other file is heard";
    EXPECT_NEAR(Frequency(other), 660, 10) << "the other file's tone";
}
