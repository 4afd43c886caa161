#include "ArrangementBuilder.h"
#include "ModelFixture.h"

#include "model/Markers.h"
#include "model/PlayListEntry.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/ModelServices.h"
#include "listeners/ViewServices.h"
#include "listeners/AudioEngineServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"

namespace {

using StretchTest = ModelFixture;

TEST(StretchPositions, OriginalsOfAStretchedValue)
{
    const OriginalRange r = OriginalRangeOfStretched(100, 2.0);
    EXPECT_EQ(r.lo, 199);
    EXPECT_EQ(r.hi, 200);
    EXPECT_EQ(PickOriginalForStretched(100, 2.0, 0, 100000, 0, 0, false), 199);
    EXPECT_EQ(PickOriginalForStretched(500, 0.5, 0, 10, 0, 0, false), 250); // bounds not applied below 1
    EXPECT_EQ(PickOriginalForStretched(0, 2.0, 0, 100000, 0, 0, false), 0);
    EXPECT_EQ(PickOriginalForStretched(100, 2.0, 300, 400, 0, 0, false), 300);
    EXPECT_EQ(PickOriginalForStretched(100, 2.0, 0, 150, 0, 0, false), 150);
    EXPECT_TRUE(IsOriginalConsistent(ENDLESS, ENDLESS, 2.0));
    EXPECT_FALSE(IsOriginalConsistent(ENDLESS, 5, 2.0));
    EXPECT_EQ(StretchedFromOriginal(ENDLESS, 1.7), ENDLESS);
    EXPECT_EQ(StretchedFromOriginal(201, 2.0), 101); // halves away from zero
    EXPECT_EQ(StretchedFromOriginal(77, 1.0000001), 77);
}

TEST(StretchPositions, FrameRateChoosesAFrameBoundary)
{
    // 48 kHz at 25 fps: frames of 1920 samples. Stretched 1000 at f = 4
    // allows 3998..4001; no frame boundary lies there, so the middle.
    EXPECT_EQ(PickOriginalForStretched(1000, 4.0, 0, 100000, 25.0, 48000, true), 3999);
    // Stretched 960 at f = 4 allows 3838..3841: 3840 is a frame boundary.
    EXPECT_EQ(PickOriginalForStretched(960, 4.0, 0, 100000, 25.0, 48000, true), 3840);
    EXPECT_EQ(PickOriginalForStretched(960, 4.0, 0, 100000, 25.0, 48000, false), 3840);
}

TEST(StretchPositions, StretchFactorWithinLimits)
{
    EXPECT_DOUBLE_EQ(ComputeStretchFactorInLimits(0.5, 2.0, 100, 240, 1.0), 1.2);
    EXPECT_DOUBLE_EQ(ComputeStretchFactorInLimits(0.5, 2.0, 100, 150, 1.0), 1.5);
    EXPECT_DOUBLE_EQ(ComputeStretchFactorInLimits(0.5, 2.0, 100, 40, 1.0), 0.8);
    EXPECT_DOUBLE_EQ(ComputeStretchFactorInLimits(0.5, 2.0, 1, 40, 1.3), 1.3); // tempo below 2: keep the factor
}

TEST_F(StretchTest, RepairKeepsEndlessLoopsAndFillsOriginals)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_WAVEFILE);
    o->ple_StartSample = 100;
    o->ple_EndSample = 600;
    o->ple_LoopStart = 0;
    o->ple_LoopEnd = ENDLESS;
    o->ple_OrigStartSample = o->ple_OrigEndSample = 0;
    o->ple_OrigLoopEnd = 0;
    RepairStretchConsistency(b.vip, o, 2.0);
    EXPECT_EQ(o->ple_OrigLoopEnd, ENDLESS);
    EXPECT_TRUE(IsOriginalConsistent(100, o->ple_OrigStartSample, 2.0));
    EXPECT_TRUE(IsOriginalConsistent(600, o->ple_OrigEndSample, 2.0));
    EXPECT_TRUE(CheckStretchConsistency(o, 2.0, __FILE__, __LINE__, "test"));
    o->ple_OrigEndSample = 5;
    EXPECT_FALSE(CheckStretchConsistency(o, 2.0, __FILE__, __LINE__, "test"));
}

// Dragging the end of a stretched object keeps the material and gives the
// object the length it was dragged to: the new tempo factor is the
// material length (in arrangement samples) over the new length.
TEST_F(StretchTest, DraggingTheEndOfAStretchedObjectRestretchesIt)
{
    struct Case {
        float tempo;
        float rate;
    };
    for (const Case c : {Case{2.0f, 1.0f}, Case{2.0f, 0.5f}, Case{0.8f, 1.0f}}) {
        SCOPED_TRACE(c.tempo);
        SCOPED_TRACE(c.rate);
        ArrangementBuilder b(1);
        PlayListEntry* o = b.Add(0, 0, 1000, MF_WAVEFILE);
        o->ple_Tsps.ts_TempoFactor = c.tempo;
        o->ple_Tsps.ts_RateFactor = c.rate;
        o->ple_OrigStartSample = 0;
        o->ple_OrigEndSample = 1600;
        o->ple_OrigLoopStart = o->ple_OrigLoopEnd = 0;
        ApplyObjectTimeFactor(b.vip, o, false);
        const int32_t length = o->ple_EndZeit - o->ple_StartZeit;
        o->ple_Flags |= PLE_RESIZING;
        ShiftObjectEnd(o, 200, b.vip);
        EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, length + 200);
        EXPECT_EQ(o->ple_EndSample - o->ple_StartSample, length + 200);
        EXPECT_EQ(o->ple_OrigEndSample - o->ple_OrigStartSample, 1600);
        EXPECT_NEAR(GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL), 1600.0 / (length + 200), 1e-4);
    }
}

TEST_F(StretchTest, ApplyingAFactorRescalesPositionsAndFades)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 1000, 2000, MF_WAVEFILE);
    o->ple_OrigStartSample = 0;
    o->ple_OrigEndSample = 1000;
    o->ple_OrigLoopStart = 0;
    o->ple_OrigLoopEnd = ENDLESS;
    o->ple_StartSample = 0;
    o->ple_EndSample = 1000;
    o->ple_StartOffset = 100;
    o->ple_EndOffset = 0;
    b.vip->pi_TimeUnit = 6;
    ApplyTimeFactorToObject(b.vip, o, 2.0, false);
    EXPECT_EQ(o->ple_EndSample, 500);
    EXPECT_EQ(o->ple_EndZeit, 1500);
    EXPECT_EQ(o->ple_LoopEnd, ENDLESS);
    EXPECT_EQ(o->ple_StartOffset, 50);
}

TEST_F(StretchTest, UnstretchedObjectsInTimeCodeMoviesAreCorrectedToTheirSource)
{
    // A time-code movie: a factor of 1 brings the originals back, and the
    // correction keeps the object inside its material.
    ArrangementBuilder b(1);
    b.vip->pi_TimeUnit = 3;
    PlayListEntry* o = b.Add(0, 0, 1000, MF_WAVEFILE);
    const int32_t sourceEnd = GetObjectSourceEnd(o);
    o->ple_OrigStartSample = 0;
    o->ple_OrigEndSample = sourceEnd + 500;
    ApplyTimeFactorToObject(b.vip, o, 1.0, true);
    EXPECT_EQ(o->ple_EndSample, sourceEnd);
    EXPECT_EQ(o->ple_EndZeit, sourceEnd);
    EXPECT_EQ(o->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END, 0u);
}

TEST_F(StretchTest, VideoMaterialPicksOriginalsOnItsOwnFrames)
{
    // Stretched 960 at f = 4 allows the originals 3838..3841; at 25 fps
    // (1920 samples a frame) 3840 is a frame boundary, else the middle.
    ArrangementBuilder b(1);
    ArrangementBuilder source(1, false);
    PlayListEntry* video = b.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* audio = b.Add(0, 1000, 2000, MF_WAVEFILE);
    video->ple_PI = audio->ple_PI = source.vip;
    GetVideoServices().GetSourceFrameRate = [](ProjektInfo*) { return 25.0; };
    EXPECT_EQ(ComputeOriginalPosition(960, 4.0, 0, 100000, video, b.vip, true), 3840);
    EXPECT_EQ(ComputeOriginalPosition(960, 4.0, 0, 100000, audio, b.vip, true), 3839);
    GetVideoServices().GetSourceFrameRate = nullptr;
    EXPECT_EQ(ComputeOriginalPosition(960, 4.0, 0, 100000, video, b.vip, true), 3839);
}

TEST_F(StretchTest, TempoScaledMarkersSnapOnlyWhileTheBlockStaysLong)
{
    ArrangementBuilder b(1);
    b.vip->pi_Size = 1000000;
    MarkerPlacement s{}, e{};
    s.mp_Position = 10000;
    e.mp_Position = 12000;
    MarkerListEntry* start = NewCursorEntry(b.vip, MARKER_START, &s, nullptr);
    MarkerListEntry* end = NewCursorEntry(b.vip, MARKER_END, &e, nullptr);
    GetViewServices().SnapPositionInCurrentView = [](ProjektInfo*, int32_t v, double, int) { return v + 5; };
    // Halving the tempo: the start goes to 5000; the old end (12000) lies
    // more than 4410 samples behind it, so the start snaps. The new end
    // (6000) does not, so the end stays unsnapped.
    ScaleProjektMarkersByFactor(b.vip, 2.0);
    GetViewServices().SnapPositionInCurrentView = nullptr;
    EXPECT_EQ(start->mle_StartSample, 5005);
    EXPECT_EQ(end->mle_StartSample, 6000);
}

} // namespace

namespace {

TEST_F(StretchTest, ObjectTempoFollowsTheArrangement)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = b.Add(0, 0, 1000, MF_WAVEFILE);
    o->ple_PI = b.vip; // any project: its sample tempo comes from the hook
    GetAudioEngineServices().GetSampleTempo = [](ProjektInfo*) { return 100.0; };
    GetSettingsServices().IsTempoMatchingOff = [] { return true; };
    b.vip->pi_BPM = 240.0;
    EXPECT_FALSE(MatchObjectTempoToProjekt(b.vip, o, false));
    EXPECT_FLOAT_EQ(o->ple_Tsps.ts_TempoFactor, 1.0f);
    GetSettingsServices().IsTempoMatchingOff = nullptr;
    EXPECT_TRUE(MatchObjectTempoToProjekt(b.vip, o, false));
    EXPECT_FLOAT_EQ(o->ple_Tsps.ts_TempoFactor, 1.2f);
    EXPECT_EQ(SetObjectTempo(o, 500.0, b.vip, false), static_cast<HRESULT>(0x80070057));
    EXPECT_EQ(SetObjectTempo(o, 120.0, b.vip, false), 1); // already there
    GetAudioEngineServices().GetSampleTempo = nullptr;
}

} // namespace
