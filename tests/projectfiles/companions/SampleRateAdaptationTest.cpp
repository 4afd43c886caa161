/*
 * Checks what happens to objects from a file whose sample rate differs from that of the
 * arrangement they are placed in. The fixture provides three tracks at 44100 Hz. Picture objects
 * are rescaled: the earliest start stays in place, while distances from it, lengths and curve
 * points shrink by 44100/48000. For sound the test looks at the resampling factor instead.
 * Snapping goes through the view services, which are set in the last test alone, so the other
 * results are exact.
 */
#include "projectfiles/SampleRateAdaptation.h"

#include "audiofx/TempoSettings.h"
#include "model/Curves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/TrackObjects.h"
#include "model/ModelServices.h"
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "listeners/ViewServices.h"

namespace {

class RateAdaptation : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        arrangement = std::make_unique<ArrangementBuilder>(3);
        // The target rate is fixed here so that the expected numbers do not depend on the
        // builder's default.
        arrangement->vip->pi_Periods = 44100;
    }
    void TearDown() override
    {
        // The arrangement is built after the base fixture is set up, so it has to go before the
        // base is torn down.
        arrangement.reset();
        ModelFixture::TearDown();
    }
    PlayListEntry* Picture(int32_t track, int32_t start, int32_t length)
    {
        PlayListEntry* o = arrangement->Add(track, start, start + length, MF_PICTURE);
        // The source range starts at 0 and is as long as the object on its track, and the original
        // range matches it. The tests rely on both lengths being equal at the start.
        o->ple_StartSample = o->ple_OrigStartSample = 0;
        o->ple_EndSample = o->ple_OrigEndSample = length;
        return o;
    }
    std::unique_ptr<ArrangementBuilder> arrangement;
};

TEST_F(RateAdaptation, GroupFrom48kHzKeepsItsShapeAt44100)
{
    struct Case {
        int32_t track, start, length;
        int32_t start44, length44; // after adaptation, before snapping
    };
    // The factor is 44100/48000 = 0.91875. The third object starts 96000 after the group, which
    // becomes 88200, so it lands on 96000 + 88200 = 184200, and its 24000 samples become 22050.
    const Case cases[] = {
        {0, 96000, 96000, 96000, 88200},   // the group start does not move
        {1, 144000, 48000, 140100, 44100}, // 48000 after the start becomes 44100
        {2, 192000, 24000, 184200, 22050},
    };
    std::vector<PlayListEntry*> objects;
    for (const Case& c : cases)
        objects.push_back(Picture(c.track, c.start, c.length));
    RubberCurve* curve = AppendNewCurveToObject(objects[1], 0);
    // Points at the start, middle and end of the 48000 samples. They must shrink with the object,
    // or the last one would lie beyond its new end.
    for (int32_t position : {0, 24000, 48000})
        AppendCurvePoint(curve, position, 100, 0, -1.0);
    AdaptObjectsToSampleRate(objects, 48000, arrangement->vip);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(objects[i]->ple_StartZeit, cases[i].start44);
        // The source range and the length on the track are checked separately, since changing just
        // one of them would put the two out of step.
        EXPECT_EQ(objects[i]->ple_EndSample - objects[i]->ple_StartSample, cases[i].length44);
        EXPECT_EQ(objects[i]->ple_EndZeit - objects[i]->ple_StartZeit, cases[i].length44);
    }
    std::vector<int32_t> points;
    for (RubberPoint* p = FirstEntry<RubberPoint>(&curve->rb_Points); p; p = NextEntry(p))
        points.push_back(p->rp_Position);
    EXPECT_EQ(points, (std::vector<int32_t>{0, 22050, 44100}));
}

TEST_F(RateAdaptation, EqualOrMissingRatesChangeNothing)
{
    PlayListEntry* o = Picture(1, 48000, 96000);
    // 44100 is the arrangement's own rate, and 0 stands for a file without one. A factor
    // calculated from 0 would be meaningless, so such objects stay as they are.
    for (int32_t fileRate : {44100, 0}) {
        AdaptObjectsToSampleRate({o}, fileRate, arrangement->vip);
        AdaptObjectPosition(o, fileRate, 0, arrangement->vip);
        EXPECT_EQ(o->ple_StartZeit, 48000);
        EXPECT_EQ(o->ple_EndSample, 96000);
    }
    // An empty list gives -1, which cannot be mistaken for a start at 0; null entries are passed
    // over.
    EXPECT_EQ(GetEarliestStart({}), -1);
    EXPECT_EQ(GetEarliestStart({nullptr, o}), 48000);
}

// Sound recorded at 48 kHz placed from a 48 kHz file into a 44.1 kHz
// arrangement plays its media resampled by 48000 / 44100.
TEST_F(RateAdaptation, SoundFromAnotherRatePlaysItsMediaResampled)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_MEMORY | MF_STEREO;
    params.nsp_Bits = 16;
    // 96000 samples at 48000 Hz are two seconds of sound.
    params.nsp_Length = 96000;
    params.npp_TrackCount = 1;
    params.npp_SampleRate = 48000;
    params.npp_Name = "voice.wav";
    // A named string, because the pointer from c_str() has to stay valid until CreateProjekt has
    // read it.
    const std::string folder = temp.Path().string() + "/";
    params.npp_Folder = folder.c_str();
    ProjektInfo* voice = CreateProjekt(&params, CP_NO_OVERVIEWS);
    ASSERT_NE(voice, nullptr);
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    o->ple_PI = voice;
    o->ple_SI = FirstEntry<SampleInfo>(&voice->pi_SampleInfoList);
    LockSample(o->ple_SI);
    // The ends on the track and in the source are equal, so the object plays at its natural speed
    // before the adaptation.
    o->ple_EndZeit = o->ple_TempEndZeit = o->ple_EndSample = o->ple_OrigEndSample = 96000;
    InsertObjectSorted(o, arrangement->Track(0), true);
    double before = 0.0, pitch = 0.0;
    // Read before the adaptation to show that the object starts with a factor of 1.0, so the later
    // value comes from AdaptObjectsToSampleRate.
    GetPlayListEntryTSPSResParams(o, &before, &pitch, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION, arrangement->vip);
    AdaptObjectsToSampleRate({o}, 48000, arrangement->vip);
    double factor = 0.0;
    GetPlayListEntryTSPSResParams(o, &factor, &pitch, TSPS_RES_FLAG_SAMPLE_RATE_ADAPTION, arrangement->vip);
    EXPECT_DOUBLE_EQ(before, 1.0);
    // The factor is about 1.088: the media runs through faster, so that 48000 of its samples fill
    // one second at 44100 Hz.
    EXPECT_NEAR(factor, 48000.0 / 44100.0, 1e-6);
}

// The view's raster of 1000 samples: rescaled ranges and group moves land
// on its lines.
TEST_F(RateAdaptation, RescaledRangesAndMovesSnapToTheViewsRaster)
{
    ViewServices& view = GetViewServices();
    // Rounds to the nearest thousand: 88200 + 500 is 88700, the integer division gives 88, and the
    // result is 88000.
    view.SnapPositionInCurrentView = [](ProjektInfo*, int32_t p, double, int) { return (p + 500) / 1000 * 1000; };
    view.SnapPosition = [](ProjektInfo*, int32_t p, int) { return (p + 500) / 1000 * 1000; };
    PlayListEntry* first = Picture(0, 96000, 96000);
    PlayListEntry* second = Picture(1, 144000, 48000);
    AdaptObjectsToSampleRate({first, second}, 48000, arrangement->vip);
    // Assigning a fresh object removes both snap functions before the checks, so that later tests
    // run without this raster.
    view = ViewServices();
    EXPECT_EQ(first->ple_StartZeit, 96000);
    EXPECT_EQ(first->ple_EndSample - first->ple_StartSample, 88000); // 88200 on the raster
    EXPECT_EQ(first->ple_EndZeit - first->ple_StartZeit, 88000);
    EXPECT_EQ(second->ple_StartZeit, 140000); // 140100 on the raster
    // 44100 also snaps down, to 44000, so start and length are both on the raster and the end
    // falls on a line too.
    EXPECT_EQ(second->ple_EndSample - second->ple_StartSample, 44000);
}

} // namespace
