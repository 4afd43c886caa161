// Volume curves laid over an object from the dialogs' settings: the
// pattern's points at its period sections between the two levels, shifted
// by a share of a period; the follow mode's points at the object's own
// level, one per period, normalised on request; the command's dialog.
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "DialogSteps.h"

#include "editing/VolumeCurvePatterns.h"
#include "editing/WaveProjektObjects.h"

#include "audio/SampleBase.h"
#include "audio/SampleProcessing.h"
#include "model/Curves.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

using namespace tev::test;

namespace editing {
namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Curve values run from -32768 to 32767, a span of 65535. 80 % of that is 52428, which gives
// 19660; 20 % is 13107, which gives -19661.
constexpr int32_t kHigh80 = -32768 + 52428; // 80 % of the curve's range
constexpr int32_t kLow20 = -32768 + 13107;

// The object is 96000 samples long in a project at 48000 samples per second and 120 BPM, so it
// holds exactly four quarter notes of 24000 samples. The expected positions and point counts below
// rest on these numbers.
class VolumeCurvePatternsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Cleared before and after each test, so that settings confirmed in one test's dialog
        // cannot become the starting values of the next.
        ForgetRubberCurveSettings();
        built = std::make_unique<ArrangementBuilder>(2, false);
        vip = built->vip;
        vip->pi_Periods = 48000;
        vip->pi_BPM = 120.0;
        object = built->Add(0, 0, 96000, MF_FILE | MF_WAVEFILE);
    }
    void TearDown() override
    {
        // vip and object are borrowed from the builder and must not be used after this.
        built.reset();
        ForgetRubberCurveSettings();
        EditingTest::TearDown();
    }
    // The curve's points as (offset from the object's start, value).
    Points CurvePoints(PlayListEntry* o, size_t count = 100)
    {
        Points points;
        RubberCurve* curve = GetRubberCurve(o, RFX_VOLUME, false);
        // Stored positions are scaled by the object's time factor, so each is converted to samples
        // before the object's start is taken off. The count ends the walk early, which lets a test
        // compare just the first points.
        for (RubberPoint* p = FirstPoint(curve); p && points.size() < count; p = NextPoint(p))
            points.emplace_back(StoredToLocal(p->rp_Position, GetCurveTimeFactor(o)) - o->ple_StartSample, p->rp_Value);
        return points;
    }
    // Levels and shift are percentages. The mode keeps its default, so the pattern tests rely on
    // that default not being the follow mode.
    static RubberCurveSettings Pattern(int shape, int first, int second, int shift)
    {
        RubberCurveSettings s;
        s.shape = shape;
        s.noteValue = 1; // a quarter: 24000 samples
        s.firstPart = first;
        s.secondPart = second;
        s.upperLevel = 80;
        s.lowerLevel = 20;
        s.shift = shift;
        return s;
    }

    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    PlayListEntry* object = nullptr;
};

TEST_F(VolumeCurvePatternsTest, APeriodIsTheNoteAtTheProjectTempo)
{
    // A quarter is 60 / 120 s, or 24000 samples, and each note value doubles the one before it. At
    // 90 BPM the quarter grows to 48000 * 60 / 90 = 32000.
    const int32_t expected[] = {12000, 24000, 48000, 96000};
    for (int note = 0; note < 4; ++note)
        EXPECT_EQ(VolumeCurvePeriod(vip, note), expected[note]) << note;
    vip->pi_BPM = 90.0;
    EXPECT_EQ(VolumeCurvePeriod(vip, 1), 32000);
}

TEST_F(VolumeCurvePatternsTest, ThePatternsPointsLieAtThePeriodSectionsAndTheShiftMovesThem)
{
    ASSERT_TRUE(BuildVolumeCurve(vip, object, Pattern(0, 25, 25, 0)));
    EXPECT_TRUE(RubberIsActive(object, RFX_VOLUME, 0));
    // Each level has a point on its last sample as well, so the curve drops between 11999 and
    // 12000 instead of sloping across the whole section.
    EXPECT_EQ(CurvePoints(object, 5),
              (Points{{0, kHigh80}, {11999, kHigh80}, {12000, kLow20}, {23999, kLow20}, {24000, kHigh80}}));
    // Four periods of four points each; no extra point closes the curve at the object's end.
    EXPECT_EQ(CurvePoints(object).size(), 16u);
    // Half a period later the first period reaches in at its low half.
    ASSERT_TRUE(BuildVolumeCurve(vip, object, Pattern(0, 25, 25, 50)));
    EXPECT_EQ(CurvePoints(object, 3), (Points{{0, kLow20}, {11999, kLow20}, {12000, kHigh80}}));
    // A triangle rises over the first part and falls over the rest; parts
    // of 0 take half the period.
    ASSERT_TRUE(BuildVolumeCurve(vip, object, Pattern(1, 0, 0, 0)));
    EXPECT_EQ(CurvePoints(object, 4), (Points{{0, kLow20}, {12000, kHigh80}, {23999, kLow20}, {24000, kLow20}}));
    // Shape 2 falls over the whole period and jumps back up at the next one.
    ASSERT_TRUE(BuildVolumeCurve(vip, object, Pattern(2, 0, 0, 0)));
    EXPECT_EQ(CurvePoints(object, 3), (Points{{0, kHigh80}, {23999, kLow20}, {24000, kHigh80}}));
}

TEST_F(VolumeCurvePatternsTest, AnyEffectsCurveIsLaidTheSameWay)
{
    // Gives the volume curve one point of its own, which must survive while another effect's curve
    // is built.
    AddCurvePointById(object, RFX_VOLUME, 0, 100, 0, -1.0, true);
    ASSERT_TRUE(BuildRubberCurve(vip, object, RFX_BRIGHTNESS, Pattern(0, 25, 25, 0)));
    EXPECT_TRUE(RubberIsActive(object, RFX_BRIGHTNESS, 0));
    const RubberCurve* curve = GetRubberCurve(object, RFX_BRIGHTNESS, false);
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->rb_PointCount, 16);
    EXPECT_EQ(FirstPoint(curve)->rp_Value, kHigh80);
    // The volume curve is left alone.
    EXPECT_EQ(CurvePoints(object), (Points{{0, 100}}));
}

TEST_F(VolumeCurvePatternsTest, TheFollowModeTakesTheObjectsLevelPerPeriod)
{
    ProjektInfo* wave = FilledWaveProjekt("levels.wav", 96000, 1);
    // The level changes exactly on the boundary between the second and third period, so no period
    // mixes the two values.
    std::vector<float> values(96000, 16384.0f);
    std::fill(values.begin() + 48000, values.end(), 8192.0f);
    ASSERT_TRUE(WriteSampleValues(FirstEntry<SampleInfo>(&wave->pi_SampleInfoList), 0, values));
    // The call below is not handed the wave project, so it has to be made the current one first.
    SampleBase->sb_CurrentWaveProjekt = wave;
    PlayListEntry* sound = CreateObjectsFromWaveProjekt(vip, 1, 0, WaveObjectStyle{});
    ASSERT_NE(sound, nullptr);
    RubberCurveSettings follow;
    follow.mode = RUBBER_MODE_FOLLOW;
    follow.noteValue = 1;
    ASSERT_TRUE(BuildVolumeCurve(vip, sound, follow));
    // 16384 is half of full scale and lands in the middle of the curve's range, at 0; 8192 is a
    // quarter and lands at -16384.
    EXPECT_EQ(CurvePoints(sound), (Points{{0, 0}, {24000, 0}, {48000, -16384}, {72000, -16384}}));
    follow.normalize = 1;
    ASSERT_TRUE(BuildVolumeCurve(vip, sound, follow));
    // Normalising doubles both levels, since the loudest is half of full scale: the first half
    // reaches the top and the second the middle.
    EXPECT_EQ(CurvePoints(sound), (Points{{0, 32767}, {24000, 32767}, {48000, 0}, {72000, 0}}));
}

TEST_F(VolumeCurvePatternsTest, TheCommandLaysTheCurveAfterOkWithOneUndoStep)
{
    const int32_t undos = vip->pi_UndoPICount;
    // The handlers answer successive openings of the dialog: the first cancels, which must leave
    // neither a curve nor an undo step, and the second confirms.
    DialogSteps steps("Crea curva del volume", {[](HWND h) { ClickDlgItem(h, IDCANCEL); },
                                                [](HWND h) {
                                                    ClickDlgItem(h, IDC_RUBBER_NOTE_QUARTER);
                                                    ClickDlgItem(h, IDOK);
                                                }});
    EXPECT_FALSE(CreateVolumeCurve(vip, object));
    EXPECT_EQ(GetRubberCurve(object, RFX_VOLUME, false), nullptr);
    EXPECT_EQ(vip->pi_UndoPICount, undos);
    EXPECT_TRUE(CreateVolumeCurve(vip, object));
    EXPECT_EQ(steps.opened, 2);
    EXPECT_EQ(CurvePoints(object, 2), (Points{{0, 32767}, {11999, 32767}})) << "a quarter, 0 to 100 %";
    EXPECT_EQ(vip->pi_UndoPICount, undos + 1);
}

} // namespace
} // namespace editing
