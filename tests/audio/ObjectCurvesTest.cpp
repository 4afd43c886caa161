// Object effect curves in the mixer (volume, sends, filters, drive) and the
// wave-file chunks read into and written from a project record.
#include "audio/MixHooks.h"
#include "tests/support/MixServices.h"
#include "audio/MixerChannel.h"
#include "audio/ObjectCurves.h"
#include "audio/ShapeKernels.h"
#include "audio/WaveFile.h"
#include "core/Memory.h"
#include "TestSupport.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/ModelServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Curve points by curve type, read by the GetActiveCurve hook. The hook captures nothing, so the
// table has to live outside the fixture. A type without an entry counts as a curve that is
// switched off.
std::map<int32_t, std::vector<MixCurvePoint>> g_Curves;

class ObjectCurvesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMixServices();
        GetModelServices().GetActiveCurve = [](PlayListEntry*, int32_t type, std::vector<MixCurvePoint>& points) {
            auto it = g_Curves.find(type);
            if (it == g_Curves.end())
                return false;
            points = it->second;
            return true;
        };
        g_Curves.clear();
        track.si_Channels = 2;
        track.si_MinValue = -32768;
        track.si_MaxValue = 32767;
        // The object's own volume is at its full value here, so the gains the tests expect come
        // from the curves alone.
        object.ple_Volume = 65535;
        // The bus holds 256 frames of two floats, 8 bytes a frame. The regions sent to it in these
        // tests are at most 200 frames long, so they fit.
        EnsureBusBuffers(256);
        std::memset(GetBusBuffer(0), 0, 256 * 8);
    }
    void TearDown() override
    {
        // The mixing state belongs to the track member, so it is released while that member still
        // exists.
        ReleaseTrackMixing(&track);
        ClearMixServices();
    }

    // Takes a length in frames but returns two values per frame: the default of 200 frames gives
    // 400 values, the last one at index 399.
    std::vector<float> Block(float v, int frames = 200)
    {
        return std::vector<float>(static_cast<size_t>(2 * frames), v);
    }

    SampleInfo track{};
    PlayListEntry object{};
};

TEST_F(ObjectCurvesTest, FlatVolumeCurveAtTheTopAndBottom)
{
    // A single point holds its value over the whole region, which is why the first and the last
    // value must agree.
    g_Curves[CURVE_VOLUME] = {{0, 32767}};
    std::vector<float> b = Block(1.0f);
    EXPECT_TRUE(ApplyObjectCurves(b.data(), 0, 200, 0, 200, &track, &object, false));
    // A curve value v gives the level (v + 32768) * 0.25, and 16384 is a gain of 1. The top value
    // 32767 therefore yields 65535 * 0.25 = 16383.75, a gain of about 0.99998 and not quite 1.
    EXPECT_NEAR(b[0], 65535.0 * 16383.75 / 16384.0 / 65535.0, 1e-6);
    EXPECT_NEAR(b[399], b[0], 1e-7);

    g_Curves[CURVE_VOLUME] = {{0, -32768}};
    b = Block(1.0f);
    ApplyObjectCurves(b.data(), 0, 200, 0, 200, &track, &object, false);
    // The bottom value -32768 gives a level of exactly 0, so the comparison needs no tolerance.
    EXPECT_EQ(b[0], 0.0f);
    EXPECT_EQ(b[399], 0.0f);

    // Switched off (no curve handed out): untouched, and the result says so.
    g_Curves.clear();
    b = Block(1.0f);
    EXPECT_FALSE(ApplyObjectCurves(b.data(), 0, 200, 0, 200, &track, &object, false));
    EXPECT_EQ(b[0], 1.0f);
}

TEST_F(ObjectCurvesTest, RisingVolumeRampInterpolatesBetweenPoints)
{
    // From 0 (level 8192, half) at position 0 to 32767 (almost 1) at 400.
    g_Curves[CURVE_VOLUME] = {{0, 0}, {400, 32767}};
    std::vector<float> b = Block(1.0f);
    // The region covers curve positions 100..300: values 8191 .. 24575 by interpolation.
    ApplyObjectCurves(b.data(), 0, 200, 100, 300, &track, &object, true);
    // Position 100 of 400 interpolates to 32767 * 100 / 400 = 8191.75, cut to 8191, which is a
    // gain of about 0.625. Position 300 gives about 0.875 in the same way.
    const double start = (8191 + 32768) * 0.25 / 16384.0;
    const double end = (24575 + 32768) * 0.25 / 16384.0;
    EXPECT_NEAR(b[0], start, 1e-4);
    // The last frame is number 199 of 200, one step of 0.25 / 200 = 0.00125 short of the end gain,
    // hence the wider tolerance.
    EXPECT_NEAR(b[399], end, 2e-3);
    EXPECT_LT(b[100], b[300]);
}

// The gain ramp's loop against its gains one value at a time (bit for bit)
// and against the straight line (closely: the chained adds stay near it),
// over lengths that end inside and at the edge of its 64-value chunks, from
// an odd offset.
TEST(GainRamp, MatchesTheScalarRamp)
{
    for (int32_t n : {1, 7, 63, 64, 65, 1000, 4099}) {
        // The ramp begins at index 3. The values in front of it are compared at the end to show
        // that nothing before the offset is touched.
        std::vector<float> b(static_cast<size_t>(n) + 3);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = 0.25f + 0.001f * static_cast<float>(i % 97);
        const std::vector<float> before = b;
        ApplyGainRamp(b.data(), 3, n, 4096.0f, 20000.0f, 50000.0f);
        const GainRampLaw law = MakeGainRampLaw(n, 4096.0f, 20000.0f, 50000.0f);
        // Levels count 16384 as 1 and the volume counts 65536 as 1. With a volume of 50000 the
        // gain runs from 0.25 * 0.763 = 0.191 up to about 0.931.
        const double scale = 50000.0 / 16384.0 / 65536.0;
        for (int32_t i = 0; i < n; ++i) {
            // The ramp divides by n, not n - 1, so the end gain is approached but not reached
            // inside the run. With n = 1 the one value gets the start gain.
            const double g = 4096.0 * scale + (20000.0 - 4096.0) * scale * i / n;
            const float got = b[static_cast<size_t>(3 + i)], was = before[static_cast<size_t>(3 + i)];
            ASSERT_EQ(got, was * RampGainAt(law, i)) << "n " << n << " value " << i;
            ASSERT_NEAR(got, was * g, 2e-6) << "n " << n << " value " << i;
        }
        EXPECT_EQ(b[0], before[0]);
        EXPECT_EQ(b[2], before[2]);
    }
}

TEST_F(ObjectCurvesTest, SendRampAddsToWhatTheBusHolds)
{
    // The send rises from silence to almost full over the region, so the first frame adds nothing
    // to the bus.
    g_Curves[CURVE_SEND0] = {{0, -32768}, {200, 32767}};
    float* bus = GetBusBuffer(0);
    for (int i = 0; i < 400; ++i)
        bus[i] = 0.25f; // another track sent first
    std::vector<float> b = Block(0.5f);
    ApplyObjectCurves(b.data(), 0, 200, 0, 200, &track, &object, false);
    EXPECT_NEAR(bus[0], 0.25f, 1e-6);
    // Index 398 is the left value of frame 199. Its gain is about 0.995, so 0.5 * 0.995 = 0.4975
    // comes on top of the 0.25 already there.
    EXPECT_GT(bus[398], 0.25f + 0.45f);
    EXPECT_EQ(b[10], 0.5f); // a send does not change the object's own audio
}

// A mono track's ramped send carries its value into both bus channels,
// weighed by the track's balance on the side it leans away from.
TEST_F(ObjectCurvesTest, MonoTrackRampedSendFollowsTheBalance)
{
    track.si_Channels = 1;
    g_Curves[CURVE_SEND0] = {{0, -32768}, {300, 32767}};
    // Expected weight of each bus side for a balance. From 0 upwards the left side is weighed by
    // (32767 - pan) / 32768, so even the centre is a hair below 1; below 0 the right side gets
    // (32768 + pan) / 32768.
    struct Case {
        int32_t pan;
        float left, right;
    };
    for (const Case& c : {Case{0, 32767.0f / 32768.0f, 1.0f}, Case{16384, 16383.0f / 32768.0f, 1.0f},
                          Case{-16384, 1.0f, 16384.0f / 32768.0f}}) {
        GetTrackMixState(&track)->mixTrack->mt_Pan = c.pan;
        float* bus = GetBusBuffer(0);
        // Sends add to the bus, so what the previous case left has to be cleared first.
        std::memset(bus, 0, 256 * 8);
        std::vector<float> b = Block(0.5f, 100);
        // Curve positions 150..250: the send rises from level -1 to 21844.
        ApplyObjectCurves(b.data(), 0, 100, 150, 250, &track, &object, false);
        const float qs = (-1 + 32768) * 0.25f / 16384.0f;
        const float qe = (21844 + 32768) * 0.25f / 16384.0f;
        for (int i : {0, 50, 99}) {
            // At frame 50 the gain is halfway between 0.5 and 0.833, about 0.667. The sample 0.5
            // becomes 0.333, and with pan 16384 the left side receives about 0.167.
            const float g = qs + (qe - qs) * static_cast<float>(i) / 100.0f;
            EXPECT_NEAR(bus[2 * i], 0.5f * g * c.left, 1e-4) << c.pan << " frame " << i;
            EXPECT_NEAR(bus[2 * i + 1], 0.5f * g * c.right, 1e-4) << c.pan << " frame " << i;
        }
        EXPECT_EQ(bus[2 * 100], 0.0f); // nothing past the region
    }
}

TEST_F(ObjectCurvesTest, DriveAndFilterShapeTheRegion)
{
    std::vector<float> drive = Block(0.05f, 300);
    // Equal start and end levels keep the drive constant over the region; 16384 is 1.0 as in the
    // curve levels.
    RampDrive(drive.data(), 300, 16384.0f, 16384.0f, 2);
    EXPECT_GT(drive[0], 0.05f); // a drive of 1.0 lifts quiet samples

    ProjektInfo playing{};
    playing.pi_Periods = 44100;
    // The hook captures nothing and reaches the project through this static. It is assigned in a
    // separate statement because a static's initialiser would run just once, even if the test is
    // repeated.
    static ProjektInfo* s_playing;
    s_playing = &playing;
    GetAudioEngineServices().GetPlayingProject = [] { return s_playing; };
    ResonatorState state{};
    // A 100 Hz resonator barely passes a signal alternating at the Nyquist rate.
    std::vector<float> nyquist(600);
    // i / 2 is the frame number, so both channels of a frame share one sign and the sign flips
    // from frame to frame.
    for (size_t i = 0; i < nyquist.size(); ++i)
        nyquist[i] = (i / 2) % 2 ? 0.5f : -0.5f;
    RampResonator(&state, nyquist.data(), 300, 0.0f, 0.0f, 2, 2);
    // Index 598 is the left value of the last frame, where the resonator has had the whole region
    // to settle.
    EXPECT_LT(std::fabs(nyquist[598]), 0.05f);
}

// ---- The chunks on a project record ----

struct MarkerStore {
    // Owns the markers that the NewMarker hook creates. A project's cursor list merely links them,
    // and the unique_ptr keeps each entry at its address when the vector grows.
    std::vector<std::unique_ptr<MarkerListEntry>> markers;
};
MarkerStore g_Markers;
// Receives the beat markers that reading hands to SetDspMarkers.
std::vector<BeatMarkerValue> g_Dsp;

TEST(WaveFileProject, ProjectFieldsRoundTrip)
{
    tev::test::TempDir dir;
    ClearMixServices();
    GetModelServices().NewMarker = [](ProjektInfo* p, int32_t position, const char* name) {
        auto m = std::make_unique<MarkerListEntry>();
        m->mle_StartSample = position;
        std::strncpy(m->mle_Name, name, MARKER_NAME_LEN - 1);
        AddTailNode(&p->pi_CursorList, m.get(), &p->pi_CursorCount, 0);
        g_Markers.markers.push_back(std::move(m));
        return g_Markers.markers.back().get();
    };
    GetModelServices().GetDspMarkers = [](ProjektInfo*, std::vector<BeatMarkerValue>& out) {
        out = {{1, 10}, {2, 20}};
    };
    GetModelServices().SetDspMarkers = [](ProjektInfo*, const std::vector<BeatMarkerValue>& in) { g_Dsp = in; };

    ProjektInfo out{};
    // The lists must be set up before NewMarker appends to the cursor list.
    NewList(&out.pi_CursorList, &out.pi_CursorCount);
    NewList(&out.pi_SampleInfoList, &out.pi_SampleInfoCount);
    GetModelServices().NewMarker(&out, 77, "Verse");
    out.RangeInfo.ri_Left = 3;
    out.RangeInfo.ri_Right = 9;
    out.pi_BarMeasures[0] = 6;
    out.pi_BarMeasures[1] = 8;
    out.pi_BPM = 133.0;
    SetupMixdownInfo(&out, true);
    DupStringMem(&out.pi_InfoComment, "A comment");

    const std::string path = dir / "mix7.wav";
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
    ASSERT_NE(file, nullptr);
    MMCKINFO riff{};
    riff.fccType = FOURCC_WAVE;
    // The extra chunks are written inside the open RIFF chunk, so it is created before them and
    // left after them.
    mmioCreateChunk(file, &riff, MMIO_CREATERIFF);
    EXPECT_EQ(WriteWaveExtraChunks(&out, file, path.c_str(), true), MMSYSERR_NOERROR);
    EXPECT_EQ(WriteWaveExtraChunks(nullptr, file, path.c_str(), true), MMSYSERR_INVALPARAM);
    // Leaving the chunk corrects the size in its header, which was not known at creation. This has
    // to happen before the file is closed.
    mmioAscend(file, &riff, 0);
    mmioClose(file, 0);

    ProjektInfo in{};
    // Reading appends its markers to this list through the same hook, so the receiving project
    // needs it ready too.
    NewList(&in.pi_CursorList, &in.pi_CursorCount);
    file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadWaveExtraChunks(&in, file, path.c_str()), ChunkRead::Applied);
    mmioClose(file, 0);
    auto* m = FirstEntry<MarkerListEntry>(&in.pi_CursorList);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->mle_StartSample, 77);
    EXPECT_STREQ(m->mle_Name, "Verse");
    EXPECT_EQ(in.RangeInfo.ri_Left, 3);
    EXPECT_EQ(in.RangeInfo.ri_Right, 9);
    ASSERT_NE(in.pi_InfoSoftware, nullptr);
    EXPECT_STREQ(in.pi_InfoSoftware, "Created with Orvex tunelo");
    ASSERT_NE(in.pi_InfoComment, nullptr);
    EXPECT_STREQ(in.pi_InfoComment, "A comment");
    // The tempo and the bar measures are looked up in pi_Pako here, while the writing project had
    // them in its own fields.
    EXPECT_EQ(in.pi_Pako.pako_BPM_Integer, 133);
    EXPECT_EQ(in.pi_Pako.pako_BarMeasures[0], 6);
    // The receiving project started out zeroed, so this flag and the key of -1 below were both set
    // by the read.
    EXPECT_TRUE(in.pi_Flags & 0x800000);
    EXPECT_EQ(in.pi_HarmonyKey, -1);
    ASSERT_EQ(g_Dsp.size(), 2u);
    EXPECT_EQ(g_Dsp[1].position, 20u);
    EXPECT_NEAR(ReadFileTempo(path.c_str()), 133.0, 1e-9);
    // A file that cannot be found yields -1, not a tempo.
    EXPECT_EQ(ReadFileTempo((dir / "missing.wav").c_str()), -1.0);

    WaveFileInfoTexts info;
    file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    EXPECT_EQ(ReadWaveFileInfo(&info, file, path.c_str()), ChunkRead::Applied);
    mmioClose(file, 0);
    EXPECT_EQ(info.software, "Created with Orvex tunelo");
    EXPECT_EQ(info.tempo, "133");

    // The name travels too: the project keeps all nine texts.
    ASSERT_NE(out.pi_InfoName, nullptr);
    // The test sets no name itself; the calls made on the writing project fill it in.
    ASSERT_NE(in.pi_InfoName, nullptr);
    EXPECT_STREQ(in.pi_InfoName, out.pi_InfoName);
    for (ProjektInfo* p : {&out, &in})
        for (char** text :
             {&p->pi_InfoName, &p->pi_InfoComment, &p->pi_InfoSubject, &p->pi_InfoKeywords, &p->pi_InfoSoftware,
              &p->pi_InfoEngineer, &p->pi_InfoTechnician, &p->pi_InfoCopyright, &p->pi_InfoArtist})
            FreeInfoText(text);
    // There is no fixture here to clean up, so the test removes its own hooks.
    ClearMixServices();
}

} // namespace
