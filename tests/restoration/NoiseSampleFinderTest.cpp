#include "restoration/NoiseSampleFinder.h"

#include "tests/support/KeptServiceTables.h"
#include "tests/support/LoaderFixture.h"
#include "tests/support/MemorySample.h"
#include "tests/support/SampleValues.h"

#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "core/PathNames.h"
#include "core/MainFrameServices.h"
#include "platform/media/AudioOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int kFrames = 10 * kRate;

// Ten seconds of stereo "music" (chords at about -12 dB) with two quiet
// stretches of 600 ms: a faint one of noise below -64 dB from 2 s and a
// louder one below -55 dB from 6 s, as an object from 0 to its end. The
// finder's temporary project goes below the noise print folder.
struct FinderFixture : loader::LoaderTest {
    FinderFixture() : finder(-50) {}
    void SetUp() override
    {
        LoaderTest::SetUp();
        SetNoiseSampleFolder((dir / "prints/").c_str());
    }
    void TearDown() override
    {
        finder.Reset();
        SetNoiseSampleFolder(nullptr);
        LoaderTest::TearDown();
    }
    void Build(bool silent)
    {
        std::vector<int16_t> values(size_t(kFrames) * 2);
        std::mt19937 random(7);
        for (int p = 0; p < kFrames; ++p) {
            int amplitude = 0;
            if (p >= 2 * kRate && p < 2 * kRate + 4800)
                amplitude = 20;
            else if (p >= 6 * kRate && p < 6 * kRate + 4800)
                amplitude = 55;
            for (int c = 0; c < 2; ++c) {
                double v = 0;
                if (silent)
                    v = 0;
                else if (amplitude)
                    v = (10 + int(random() % (amplitude - 9))) * (random() % 2 ? 1 : -1);
                else
                    v = 4000 * (std::sin(p * 0.11 + c) + std::sin(p * 0.173) + std::sin(p * 0.051));
                values[size_t(p) * 2 + c] = int16_t(v);
            }
        }
        sample = std::make_unique<MemorySample>(values, 2, 4096);
        // As a sample of a wave file is flagged: the temporary project is made like it.
        sample->info.si_MediaFlags = MF_FILE | MF_WAVEFILE | MF_STEREO;
        project.pi_Periods = kRate;
        project.pi_Kind = PROJEKT_KIND_WAVE;
        project.pi_BPM = 120;
        project.pi_TicksPerBeat = 384;
        NewList(&project.pi_SampleInfoList, &project.pi_SampleInfoCount);
        AddTailNode(&project.pi_SampleInfoList, &sample->info, &project.pi_SampleInfoCount, 0);
        object.ple_PI = &project;
        object.ple_OrigStartSample = 0;
        object.ple_OrigEndSample = kFrames - 1;
        object.ple_StartZeit = 0;
        object.ple_EndZeit = kFrames;
    }
    std::unique_ptr<MemorySample> sample;
    ProjektInfo project{};
    PlayListEntry object{};
    CNoiseSampleFinder finder;
};

} // namespace

TEST_F(FinderFixture, TheSearchSettlesOnTheQuietestStretch)
{
    Build(false);
    ASSERT_TRUE(finder.Start(&object, 500, 5, true));
    EXPECT_EQ(finder.m_nWindowSamples, 4000);
    ASSERT_EQ(finder.Found().size(), 1u);
    EXPECT_EQ(finder.GetCurrentIndex(), 0);
    EXPECT_NEAR(finder.Found()[0]->nFirst, 2 * kRate, 1);
    EXPECT_EQ(finder.Found()[0]->nLast - finder.Found()[0]->nFirst + 1, 4000);
    // At -50 dB both stretches qualify, windows never overlap.
    NoiseWindowList windows;
    ASSERT_EQ(finder.ScanAtLevel(-50, windows), 2);
    EXPECT_NEAR(windows[0]->nFirst, 2 * kRate, 1);
    EXPECT_NEAR(windows[1]->nFirst, 6 * kRate, 1);
    EXPECT_EQ(windows[1]->nLevel, -50);
}

TEST_F(FinderFixture, SteppingExtendsTheListAtLouderLevelsUntilNothingIsLeft)
{
    KeptServiceTables kept;
    static int messages;
    messages = 0;
    GetRequesterServices().ShowMessageText = [](const char* text) {
        messages += std::string(text) == "No more objects...";
    };
    Build(false);
    ASSERT_TRUE(finder.Start(&object, 500, 5, true));
    EXPECT_FALSE(finder.Previous(false));
    // At the end Next scans at -45 dB and appends all it finds there.
    EXPECT_TRUE(finder.Next(false));
    EXPECT_EQ(finder.Found().size(), 3u);
    EXPECT_EQ(finder.GetCurrentIndex(), 1);
    EXPECT_EQ(finder.m_nCurrentLevel, -45);
    EXPECT_TRUE(finder.Last(false));
    EXPECT_EQ(finder.GetCurrentIndex(), 2);
    EXPECT_NEAR(finder.Found()[2]->nFirst, 6 * kRate, 1);
    EXPECT_TRUE(finder.Previous(false));
    finder.First(false);
    EXPECT_EQ(finder.GetCurrentIndex(), 0);
    finder.Last(false);
    finder.m_nCurrentLevel = -5;
    EXPECT_FALSE(finder.Next(false));
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(finder.GetCurrentIndex(), 2);
    EXPECT_EQ(finder.Found().size(), 3u);
}

TEST_F(FinderFixture, DigitalSilenceHoldsNoNoiseSample)
{
    Build(true);
    EXPECT_FALSE(finder.Start(&object, 500, 5, true));
    EXPECT_EQ(finder.GetCurrentIndex(), -1);
    EXPECT_TRUE(finder.Found().empty());
    EXPECT_FALSE(finder.Last(false));
    EXPECT_FALSE(finder.Start(nullptr, 500, 5, true));
}

TEST_F(FinderFixture, AStartMarkerInsideTheObjectMovesTheScanStart)
{
    KeptServiceTables kept;
    static ProjektInfo arrangement{};
    NewList(&arrangement.pi_CursorList, &arrangement.pi_CursorCount);
    GetMainFrameServices().GetCurrentProject = [] { return &arrangement; };
    MarkerListEntry marker{};
    std::strcpy(marker.mle_Name, "S");
    AddTailNode(&arrangement.pi_CursorList, &marker, &arrangement.pi_CursorCount, 0);
    Build(false);
    object.ple_StartZeit = 1000;
    object.ple_EndZeit = 1000 + kFrames;
    ASSERT_TRUE(finder.Start(&object, 500, 5, false));
    NoiseWindowList windows;
    struct Case {
        int32_t position; // of the marker in the arrangement
        int32_t firstWindow;
    };
    // From the marker at 5 s only the second stretch lies ahead; a marker on
    // the object's start is not inside it.
    for (const Case c : {Case{1000 + 5 * kRate, 6 * kRate}, Case{1000, 2 * kRate}}) {
        marker.mle_StartSample = c.position;
        ASSERT_GE(finder.ScanAtLevel(-50, windows), 1);
        EXPECT_NEAR(windows[0]->nFirst, c.firstWindow, 1) << c.position;
    }
    RemoveNode(&marker, &arrangement.pi_CursorCount, 0);
}

TEST_F(FinderFixture, TheCurrentWindowIsCopiedOnceIntoTheTemporaryProject)
{
    Build(false);
    EXPECT_FALSE(finder.LoadCurrent()); // no temporary project yet
    ASSERT_TRUE(finder.Start(&object, 500, 5, true));
    ProjektInfo* temporary = finder.SampleProject();
    ASSERT_NE(temporary, nullptr);
    EXPECT_STREQ(temporary->pi_FileName, "WizardNoiseSample.HDP");
    EXPECT_EQ(WithoutTrailingSeparators(temporary->pi_DirName), dir / "prints/Work");
    EXPECT_EQ(temporary->RangeInfo.ri_Right, 3999);
    ASSERT_TRUE(finder.LoadCurrent());
    SampleInfo* copy = FirstEntry<SampleInfo>(&temporary->pi_SampleInfoList);
    const std::vector<int32_t> all = tev::test::SampleValues(&sample->info);
    const auto first = size_t(finder.Found()[0]->nFirst) * 2;
    const std::vector<int32_t> window(all.begin() + long(first), all.begin() + long(first) + 8000);
    EXPECT_EQ(tev::test::SampleValues(copy), window);
    // The same window again copies nothing: a value changed in the copy stays.
    VPointer* w = CreateVPointerForSample(copy, 0, VP_WRITE, __FILE__, __LINE__);
    WriteSampleFromFloat(w, 1234.0f);
    FreeVPointer(w, __FILE__, __LINE__);
    ASSERT_TRUE(finder.LoadCurrent());
    EXPECT_EQ(tev::test::SampleValues(copy)[0], 1234);
    const int32_t projects = SampleBase->sb_ProjektCount;
    finder.Reset();
    EXPECT_EQ(finder.SampleProject(), nullptr);
    EXPECT_EQ(SampleBase->sb_ProjektCount, projects - 1);
}

// Playing a window stops what plays first, so the window stepped to is the
// one heard, not the one that was playing.
TEST_F(FinderFixture, PlayingStopsThePlaybackAndPlaysTheWindowSteppedTo)
{
    // Playback goes to a device of the test's own, closed however it ends.
    struct PlayingDevice {
        PlayingDevice() { UseVirtualAudioDevice(&device); }
        ~PlayingDevice()
        {
            StopPlaybackNow();
            CloseAllPlayUnits();
            UseVirtualAudioDevice(nullptr);
        }
        CVirtualAudioDevice device;
    } playing;
    Build(false);
    ASSERT_TRUE(finder.Start(&object, 500, 5, true));
    finder.PlayCurrent();
    ProjektInfo* temporary = finder.SampleProject();
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    EXPECT_EQ(GetPlayingProject(), temporary);
    // The louder stretch at 6 s, found when the search goes on.
    ASSERT_TRUE(finder.Next(false));
    ASSERT_TRUE(finder.Last(false));
    ASSERT_NE(finder.Found()[2]->nFirst, finder.Found()[0]->nFirst);
    ASSERT_TRUE(IsPlaying(nullptr, 0));
    finder.PlayCurrent();
    EXPECT_EQ(GetPlayingProject(), temporary);
    const std::vector<int32_t> all = tev::test::SampleValues(&sample->info);
    const auto first = size_t(finder.Found()[2]->nFirst) * 2;
    const std::vector<int32_t> window(all.begin() + long(first), all.begin() + long(first) + 8000);
    EXPECT_EQ(tev::test::SampleValues(FirstEntry<SampleInfo>(&temporary->pi_SampleInfoList)), window)
        << "the window stepped to was loaded";
}
