// A media file's sound through the extraction graph (file source, "Audio
// Statistics", "WavDest", file writer) into a wave file, read back by
// python against ffmpeg's own decode.
#include "tvcapture/AudioExtractionGraph.h"

#include "TestSupport.h"
#include "TwoToneAac.h"

#include "audio/TvCaptureServices.h"
#include "core/HeadlessUiSink.h"
#include "import/AudioExtraction.h"
#include "platform/com/ClassRegistry.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/MediaFileSource.h"
#include "tvcapture/TvCaptureServiceLinks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

class AudioExtractionGraph : public ::testing::Test {
protected:
    std::string MakeAac(const std::string& name, int seconds = 3)
    {
        const std::string path = dir / name;
        // A fatal assertion can't be used in a function that returns a value, so a failure is
        // recorded here and the path is returned all the same.
        EXPECT_TRUE(tev::test::MakeTwoToneAac(path, seconds));
        return path;
    }

    tev::test::TempDir dir;
};

// Reported from the graph's streaming thread and from the waiting one.
struct Progress {
    // Guards the list of reports, since two threads may append at the same time.
    std::mutex lock;
    std::vector<double> seen;
    // The default is a count that is never reached, so a run goes to its end unless a test lowers
    // it.
    size_t stopAfter = SIZE_MAX;
    // Static, so that it fits the plain function pointer of the extraction; the object itself
    // travels through the context pointer.
    static bool Report(void* self, double done)
    {
        auto* progress = static_cast<Progress*>(self);
        std::lock_guard guard(progress->lock);
        progress->seen.push_back(done);
        // False asks the run to stop. With stopAfter at 1 the first report makes the size 1, and 1
        // < 1 is already false.
        return progress->seen.size() < progress->stopAfter;
    }
};

TEST_F(AudioExtractionGraph, AacInMp4AndM4aEqualsTheDecodersOwnWaveWithTheProgressRising)
{
    for (const char* name : {"tone.mp4", "tone.m4a"}) {
        SCOPED_TRACE(name);
        const std::string clip = MakeAac(name), wave = dir / "out.WAV";
        Progress progress;
        // The third argument names the wave that the overview belongs to; the overview is written
        // beside it with the extension H0.
        ASSERT_EQ(ExtractAudioThroughGraph(clip.c_str(), wave.c_str(), wave.c_str(), &Progress::Report, &progress),
                  S_OK);
        // Every peak of the overview beside the wave.
        const auto peaks = tev::test::RunPythonScript("tvcapture/wave_overview_peaks.py",
                                                      {wave, dir / "out.H0", "--values"});
        EXPECT_EQ(peaks.exitCode, 0) << peaks.output;
        // An empty answer means that no difference was found.
        EXPECT_EQ(tev::test::DifferenceFromDecodersOwn(wave, clip, dir / "reference.raw"), "");
        // Three seconds of 16-bit stereo at 44.1 kHz come in buffers of 16384 frames.
        ASSERT_FALSE(progress.seen.empty());
        for (size_t i = 1; i < progress.seen.size(); ++i)
            EXPECT_GE(progress.seen[i], progress.seen[i - 1]) << i;
        // The last report need not be exactly 1, but it must come close to it and never go beyond.
        EXPECT_GT(progress.seen.back(), 0.95);
        EXPECT_LE(progress.seen.back(), 1.0);
    }
}

TEST_F(AudioExtractionGraph, AStoppedRunEndsWithAbortAndAFileWithoutSoundWritesNothing)
{
    // Stopped at the first report, the wave is closed as far as it came: a
    // whole header before a part of the sound.
    const std::string clip = MakeAac("long.m4a", 60), wave = dir / "stopped.WAV";
    Progress progress;
    progress.stopAfter = 1;
    EXPECT_EQ(ExtractAudioThroughGraph(clip.c_str(), wave.c_str(), nullptr, &Progress::Report, &progress), E_ABORT);
    // The python module refuses a file whose header is incomplete, so a frame count at all shows
    // that the wave was closed properly.
    const auto frames = tev::test::RunCommand(
        {"python3", "-c", "import wave,sys; print(wave.open(sys.argv[1]).getnframes())", wave});
    // Has to hold before the output is converted, because std::stol throws on an error text.
    ASSERT_EQ(frames.exitCode, 0) << frames.output;
    EXPECT_GT(std::stol(frames.output), 0);
    // Half of the sound is 60 x 44,100 / 2 = 1,323,000 frames.
    EXPECT_LT(std::stol(frames.output), 60 * 44100 / 2) << "the run ended long before the end of the sound";

    // A clip with a picture only. The extraction must fail before it creates the wave or the
    // overview.
    const std::string silent = dir / "silent.mp4", none = dir / "silent.WAV";
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", silent})
                  .exitCode,
              0);
    EXPECT_EQ(ExtractAudioThroughGraph(silent.c_str(), none.c_str(), none.c_str(), nullptr, nullptr), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_FALSE(std::filesystem::exists(dir / "silent.H0"));
    EXPECT_EQ(ExtractAudioThroughGraph(nullptr, none.c_str(), nullptr, nullptr, nullptr), E_POINTER);

    // A sound stream that holds nothing (a recording made without sound).
    const std::string empty = dir / "empty.wav", nothing = dir / "nothing.WAV";
    // The file has a valid stereo header and no frames at all, so a sound stream is found but
    // never delivers anything. That must end like a clip without sound, with no files left.
    ASSERT_EQ(tev::test::RunCommand({"python3", "-c",
                                     "import wave,sys\nw=wave.open(sys.argv[1],'wb')\nw.setnchannels(2)\n"
                                     "w.setsampwidth(2)\nw.setframerate(48000)\nw.close()",
                                     empty})
                  .exitCode,
              0);
    EXPECT_EQ(ExtractAudioThroughGraph(empty.c_str(), nothing.c_str(), nothing.c_str(), nullptr, nullptr), E_FAIL);
    EXPECT_FALSE(std::filesystem::exists(nothing));
    EXPECT_FALSE(std::filesystem::exists(dir / "nothing.H0"));
}

// The program's extracter decodes through the graph once the capture layer
// is installed.
TEST_F(AudioExtractionGraph, TheExtracterGoesThroughTheGraphOfTheCaptureLayer)
{
    InstallTvCaptureServices();
    // A reference to the installed service itself, so assigning to it below changes what the
    // extracter will call.
    auto& entry = GetTvCaptureServices().ExtractAudioThroughGraph;
    ASSERT_TRUE(bool(entry));
    // Static variables can be used by a lambda without a capture, which keeps it convertible to a
    // plain function pointer. They outlive the test, so both are set again below.
    static decltype(entry.Provided()) installed = nullptr;
    static int calls = 0;
    installed = entry.Provided();
    calls = 0;
    // Counts the call and passes it on unchanged, so the real graph still does the work and its
    // result can be checked.
    entry = [](const char* source, const char* wave, const char* overview, bool (*progress)(void*, double),
               void* context) {
        ++calls;
        return installed(source, wave, overview, progress, context);
    };
    const std::string clip = MakeAac("tone.m4a");
    char wave[MAX_PATH] = "";
    std::snprintf(wave, sizeof wave, "%s", (dir / "made.m4a").c_str());
    {
        // The extracter is destroyed at the end of the block, before its files are examined.
        CAudioExtracter extracter;
        EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), wave, true), S_OK);
    }
    // Exactly one call proves that the extracter took the way through the graph and didn't decode
    // the sound by other means.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(tev::test::DifferenceFromDecodersOwn(wave, clip, dir / "reference.raw"), "");
    // The overview goes with the finished wave's name, not the name it was written under.
    const auto peaks = tev::test::RunPythonScript("tvcapture/wave_overview_peaks.py",
                                                  {wave, dir / "made.H0", "--values"});
    EXPECT_EQ(peaks.exitCode, 0) << peaks.output;

    // A stopped run leaves neither the wave nor its overview.
    std::filesystem::remove(wave);
    // Declared before the scope that installs it, so the sink is still alive when the scope ends.
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
    sink.CancelProgressAfter(0);
    {
        CAudioExtracter extracter;
        EXPECT_EQ(extracter.BuildAudioFile(clip.c_str(), wave, false), E_ABORT);
    }
    // The cancelled run went through the graph as well and was stopped from there.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(std::filesystem::exists(wave));
    EXPECT_FALSE(std::filesystem::exists(dir / "made.H0"));
    // The services are shared by the whole process, so they are taken out again for the tests that
    // follow.
    RemoveTvCaptureServices();
}

TEST_F(AudioExtractionGraph, TheFileSourcesPinTellsTheSoundsLengthInTimeOnly)
{
    const std::string clip = MakeAac("three.m4a");
    // The class has to be registered before CoCreateInstance can find it.
    RegisterMediaFileSourceClass();
    IBaseFilter* source = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_AsyncReader, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               reinterpret_cast<void**>(&source)),
              S_OK);
    // The file is loaded before the output pin is asked for, as the pin's answers below depend on
    // what was loaded.
    ASSERT_EQ(LoadFileSource(source, clip.c_str()), S_OK);
    IPin* pin = nullptr;
    ASSERT_EQ(GetOutputPin(source, &pin), S_OK);
    IPin* same = nullptr;
    EXPECT_EQ(pin->QueryInterface(IID_IPin, reinterpret_cast<void**>(&same)), S_OK) << "its other interfaces stay";
    // Asking for IPin must give the same pointer back, so answering for seeking doesn't replace
    // the pin's identity. The query added a reference, which is released at once.
    EXPECT_EQ(same, pin);
    SafeRelease(same);
    IMediaSeeking* seeking = nullptr;
    ASSERT_EQ(pin->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking)), S_OK);
    GUID format{};
    EXPECT_EQ(seeking->QueryPreferredFormat(&format), S_OK);
    EXPECT_EQ(format, TIME_FORMAT_MEDIA_TIME);
    // S_FALSE is a success code, so SUCCEEDED would accept it; the exact value is compared to see
    // that frames are refused.
    EXPECT_EQ(seeking->IsFormatSupported(&TIME_FORMAT_FRAME), S_FALSE);
    EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_FRAME), E_INVALIDARG);
    EXPECT_EQ(seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
    // The position starts at -1 so that the 0 expected below can only have been written by the
    // call.
    LONGLONG duration = 0, current = -1, stop = 0;
    ASSERT_EQ(seeking->GetDuration(&duration), S_OK);
    // Media time counts units of 100 ns, so three seconds are 30,000,000. The tolerance of
    // 1,000,000 is a tenth of a second, room for a coded length that isn't exactly three seconds.
    EXPECT_NEAR(double(duration), 30'000'000.0, 1'000'000.0) << "three seconds";
    ASSERT_EQ(seeking->GetPositions(&current, &stop), S_OK);
    EXPECT_EQ(current, 0) << "nothing sent yet";
    EXPECT_EQ(stop, duration);
    // Each interface obtained above carries its own reference and is released once, the source
    // last.
    seeking->Release();
    pin->Release();
    source->Release();
}

} // namespace
