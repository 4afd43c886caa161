// Wave projects rendered anew at another tempo, pitch or rate: lengths,
// frequencies, clicks that land where their beat markers went, the method
// the music information chooses, and what the target's header learns.
#include "ModelFixture.h"
#include "audio/VPointer.h"
#include "audio/WaveFile.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/TempoRendering.h"
#include "audiofx/TempoSettings.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "tempo/TempoPitchCall.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>
#include "TestSupport.h"

namespace {

// These tests render wave projects synthesised in memory and judge the result by its samples,
// markers and header fields. The fixture's Wave and Tone build both the sources and the ten-frame
// targets, which a rendering then overwrites with its result. Left reads the rendered samples
// back, CyclesPerFrame turns them into a frequency and MarkerAt finds where a marker ended up. The
// tempo services are installed before each test and removed after it, and every project built on
// the way is deleted in TearDown.
class TempoRenderingTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The module folder outlives a single test, so it is set here for each one and put back to
        // null in TearDown.
        SetDspModuleFolder((tev::test::BinaryDir() + "/no-modules").c_str());
        FreeDspModules();
        InstallTempoServices();
    }
    void TearDown() override
    {
        RemoveTempoServices();
        // Targets are in this list as well as sources, since both come from Wave. They go before
        // the base fixture they were created under is torn down.
        for (ProjektInfo* p : made)
            DeleteProjekt(p);
        SetDspModuleFolder(nullptr);
        ModelFixture::TearDown();
    }

    // A 16-bit stereo wave project of `frames` frames at 120 BPM, each value
    // given by `value` (the right channel at half of the left).
    template <typename Value>
    ProjektInfo* Wave(int32_t frames, int32_t rate, Value value, double tempo = 120.0)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
        params.nsp_Length = frames;
        params.npp_SampleRate = rate;
        params.npp_Name = "tempo";
        ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
        EXPECT_NE(p, nullptr);
        made.push_back(p);
        // Each write moves the pointer on by one value, so the two writes per frame store left,
        // right, left, right. Left depends on that order.
        VPointer* w = CreateShortPointer(FirstEntry<SampleInfo>(&p->pi_SampleInfoList), 0, VP_WRITE, __FILE__,
                                         __LINE__);
        for (int32_t i = 0; i < frames; ++i) {
            const double v = value(i);
            WriteSampleFromFloat(w, static_cast<float>(std::lround(v)));
            WriteSampleFromFloat(w, static_cast<float>(std::lround(v / 2)));
        }
        FreeVPointer(w, __FILE__, __LINE__);
        // The tempo is set in a copy of the project's block. Without the write back below, the
        // project would never get it.
        PakoInfo block{};
        PakoInfoFromProject(block, p);
        SetSampleTempo(&block, tempo, false);
        PakoInfoToProject(block, p);
        return p;
    }
    ProjektInfo* Tone(int32_t frames, double hz, int32_t rate = 44100, double tempo = 120.0)
    {
        // 441 Hz at 44100 is one cycle in 100 frames, the 0.01 cycles per frame the tests start
        // from. The peak of 16000 stays well inside 16 bits.
        return Wave(
            frames, rate, [=](int32_t i) { return 16000 * std::sin(2 * std::numbers::pi * hz * i / rate); }, tempo);
    }
    // Owns the projects: a test must not delete one itself, or TearDown would delete it again.
    std::vector<ProjektInfo*> made;
};

std::vector<int16_t> Left(ProjektInfo* p)
{
    SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList);
    std::vector<int16_t> left;
    VPointer* r = CreateShortPointer(s, 0, VP_READ, __FILE__, __LINE__);
    // si_Size counts the values of both channels, so 44100 stereo frames give 88200 passes and
    // 44100 results.
    for (int64_t i = 0; i < s->si_Size; ++i) {
        // The right channel's values are read too, though dropped, because reading is what moves
        // the pointer on.
        const int32_t v = ReadSampleAsShort(r);
        if (i % 2 == 0)
            left.push_back(static_cast<int16_t>(v));
    }
    FreeVPointer(r, __FILE__, __LINE__);
    return left;
}

// Rising zero crossings per frame over the middle half.
double CyclesPerFrame(const std::vector<int16_t>& v)
{
    int crossings = 0;
    // For 66150 values this covers 16537 to 49612, or 33075 frames. One crossing more or less
    // shifts the result by about 0.00003, far below the tolerances used.
    const size_t from = v.size() / 4, to = v.size() * 3 / 4;
    for (size_t i = from + 1; i < to; ++i)
        crossings += v[i - 1] < 0 && v[i] >= 0;
    return static_cast<double>(crossings) / static_cast<double>(to - from);
}

// Gives the first marker whose name matches exactly, or -1 if there is none, so a result of 0 or
// more also means that the marker exists.
int32_t MarkerAt(ProjektInfo* p, const char* name)
{
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (std::strcmp(m->mle_Name, name) == 0)
            return m->mle_StartSample;
    return -1;
}

TEST_F(TempoRenderingTest, AStretchChangesTheLengthKeepsThePitchAndMovesTheMarkers)
{
    ProjektInfo* source = Tone(44100, 441.0);
    SetCursorEntry(source, "Verse", MARKER_GENERAL, 22050, 0);
    ProjektInfo* target = Tone(10, 100.0, 44100, 0.0);
    // The factor multiplies the length: 44100 frames become 66150, the marker at 22050 moves to
    // 33075 and 120 BPM become 120 / 1.5 = 80.
    StretchRequest request{COMMAND_TIME_STRETCH, 1.5};
    ASSERT_TRUE(StretchSampleToTempo(source, target, &request, false));
    EXPECT_EQ(request.status, 2);
    const std::vector<int16_t> left = Left(target);
    EXPECT_EQ(left.size(), 66150u);
    EXPECT_EQ(target->pi_Size, 66150);
    // Plain resampling to this length would give about 0.0067 cycles per frame, well outside the
    // tolerance.
    EXPECT_NEAR(CyclesPerFrame(left), 0.01, 0.0002);
    EXPECT_EQ(MarkerAt(target, "Verse"), 33075);
    // The target had no tempo: the source's, slowed down.
    EXPECT_DOUBLE_EQ(target->pi_BPMInitial, 80.0);
    EXPECT_EQ(target->pi_ChangeCount, source->pi_ChangeCount + 1);

    // In place, and a sample without a tempo keeps its length.
    ProjektInfo* untimed = Tone(20000, 441.0, 44100, 0.0);
    // Copied first because source and target are the same project. With the factor still 1.5, a
    // stretch would leave 30000 values.
    const std::vector<int16_t> before = Left(untimed);
    ASSERT_TRUE(StretchSampleToTempo(untimed, untimed, &request, false));
    EXPECT_EQ(Left(untimed), before);
}

TEST_F(TempoRenderingTest, ARateConversionKeepsTheSoundAndSetsTheRate)
{
    ProjektInfo* source = Tone(44100, 441.0);
    ProjektInfo* target = Tone(10, 100.0);
    // The factor is the new rate over the old one, so 44100 frames become 48000.
    StretchRequest request{COMMAND_RESAMPLE, 48000.0 / 44100.0};
    ASSERT_TRUE(StretchSampleToTempo(source, target, &request, true));
    const std::vector<int16_t> left = Left(target);
    EXPECT_EQ(left.size(), 48000u);
    EXPECT_EQ(target->pi_Periods, 48000);
    // The same 441 Hz is now 0.0092 cycles per frame. An unconverted tone would show 0.01 and
    // fail.
    EXPECT_NEAR(CyclesPerFrame(left), 441.0 / 48000, 0.0002);
}

// Clicks on the beats of a stretched sample land where the beat markers
// went, whether the markers were there or the beat finder set them.
TEST_F(TempoRenderingTest, BeatSlicesPutEveryClickOnItsMovedBeat)
{
    // 20000 lies off the even grid of 11025 frames that the other two share, so its place does not
    // follow from the tempo.
    const std::vector<int32_t> beats{11025, 20000, 33075};
    auto clicks = [&](int32_t i) {
        for (int32_t b : beats)
            if (i >= b && i < b + 40)
                return 20000.0;
        return 0.0;
    };
    for (bool marked : {true, false}) {
        SCOPED_TRACE(marked ? "marked beats" : "found beats");
        ProjektInfo* source = Wave(44100, 44100, clicks);
        if (marked)
            for (int32_t b : beats) {
                MarkerPlacement placement;
                placement.mp_Position = placement.mp_Position2 = b;
                placement.mp_Name = "Beat";
                NewCursorEntry(source, MARKER_BEAT, &placement, nullptr);
            }
        // Marked: the beats are used and become the preferred method. Found:
        // the finder's markers go again after the stretch.
        source->pi_Pako.pako_TsAlgoInfo = marked ? 0x200 : 0;
        ProjektInfo* target = Tone(10, 100.0, 44100, 0.0);
        StretchRequest request{COMMAND_TIME_STRETCH, 0.8};
        ASSERT_TRUE(StretchSampleToTempo(source, target, &request, false));
        EXPECT_EQ(request.method, STRETCH_BEATS);
        // The low byte holds the preferred method. It is 0 in 0x200 as well, so the 5 can only
        // have been written to the source by the rendering.
        EXPECT_EQ(source->pi_Pako.pako_TsAlgoInfo & 0xFF, marked ? 5 : 0);
        EXPECT_EQ(MarkerAt(target, "Beat") >= 0, marked);
        const std::vector<int16_t> left = Left(target);
        for (int32_t b : beats) {
            // The beats move to 8820, 16000 and 26460. Just after each the click must be near full
            // level, and three frames before it there must still be silence.
            const auto at = static_cast<size_t>(std::lround(b * 0.8));
            EXPECT_GT(left[at + 2], 15000) << b;
            EXPECT_EQ(left[at - 3], 0) << b;
        }
    }
}

// The music information's preferred method, the markers it needs and the
// neighbourhood of 1 where the preferred method is not used.
TEST_F(TempoRenderingTest, ThePreferredMethodIsChosenAsTheMarkersAllow)
{
    struct Case {
        int32_t algoInfo;
        bool marker;
        double factor;
        int32_t method;
    };
    // Values 1 and 3 come twice, differing only in the marker or only in the factor, which shows
    // what decides. At 1.002 the method falls back but the length still changes, from 20000 to
    // 20040.
    for (const Case c : {Case{1, true, 1.5, STRETCH_MARKER_SLICES},
                         {1, false, 1.5, STRETCH_STANDARD},
                         {3, false, 1.5, STRETCH_SPEECH},
                         {3, false, 1.002, STRETCH_STANDARD},
                         {4, false, 0.7, STRETCH_SMOOTH},
                         {0x201, false, 1.5, STRETCH_STANDARD}}) {
        SCOPED_TRACE(testing::Message() << "algorithm " << c.algoInfo << " factor " << c.factor);
        ProjektInfo* source = Tone(20000, 441.0);
        if (c.marker)
            SetCursorEntry(source, "Chorus", MARKER_GENERAL, 9000, 0);
        source->pi_Pako.pako_TsAlgoInfo = c.algoInfo;
        ProjektInfo* target = Tone(10, 100.0, 44100, 0.0);
        StretchRequest request{COMMAND_TIME_STRETCH, c.factor};
        ASSERT_TRUE(StretchSampleToTempo(source, target, &request, false));
        EXPECT_EQ(request.method, c.method);
        EXPECT_EQ(Left(target).size(), static_cast<size_t>(std::llround(20000 * c.factor)));
    }
    EXPECT_EQ(MapStretchAlgorithm(1), 2);
    EXPECT_EQ(MapStretchAlgorithm(5), 3);
    EXPECT_EQ(MapStretchAlgorithm(9), -1);
    // Going there and back for all eight codes also shows that no two share a mode value.
    for (int code = 1; code <= 8; ++code)
        EXPECT_EQ(StretchMethodOfModeValue(MapStretchAlgorithm(code)), code);
    EXPECT_EQ(StretchMethodOfModeValue(0), STRETCH_STANDARD);
}

TEST_F(TempoRenderingTest, TempoAndPitchRenderThroughTheTempoPitchEffect)
{
    struct Case {
        // Here tempo is a speed, so 2.0 halves the frames, unlike the length factor of a
        // StretchRequest. Pitch is in semitones: 12 doubles the cycles. A tempo or resample of 0
        // leaves that property alone.
        double tempo, pitch, resample;
        size_t frames;
        double cycles;
        int32_t rate;
    };
    for (const Case c : {Case{2.0, 0, 0, 22050, 0.01, 44100},
                         {1.0, 12, 0, 44100, 0.02, 44100},
                         {0.0, -12, 0, 44100, 0.005, 44100},
                         {0, 0, 2.0, 88200, 0.005, 88200}}) {
        SCOPED_TRACE(testing::Message() << c.tempo << " " << c.pitch << " " << c.resample);
        ProjektInfo* source = Tone(44100, 441.0);
        ProjektInfo* target = Tone(10, 100.0, 44100, 0.0);
        ASSERT_TRUE(RenderTempoPitch(source, target, c.tempo, c.pitch, c.resample));
        const std::vector<int16_t> left = Left(target);
        EXPECT_EQ(left.size(), c.frames);
        // The tolerance is two percent of the expected value, so the low tones are held as
        // strictly as the high ones.
        EXPECT_NEAR(CyclesPerFrame(left), c.cycles, c.cycles * 0.02);
        EXPECT_EQ(target->pi_Periods, c.rate);
    }
    ProjektInfo* source = Tone(1000, 441.0);
    EXPECT_FALSE(RenderTempoPitch(source, source, 1.0, 0.0, 1.0)); // nothing to do
    EXPECT_FALSE(RenderTempoPitch(source, source, 1.5, 0.0, 2.0)); // rate with tempo
}

} // namespace
