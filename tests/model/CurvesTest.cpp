/*
 * Checks the effect curves of arrangement objects: how points are inserted, edited, looked up,
 * interpolated, remapped, copied and removed, and when an effect counts as switched on. Cases that
 * need an object take it from a builder owned by the fixture, fill a curve and read it back; cases
 * about the point list alone allocate a bare curve and free it themselves. Curve points sit at
 * source positions, while GetObjectCurveValueAt takes arrangement positions, so on the standard
 * object the two differ by 1000.
 */
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/ModelServices.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "audio/EffectServices.h"
#include "listeners/VideoServices.h"
#include "model/TitleServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

namespace {

class CurvesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The base fixture is set up first and torn down last, so the builder lives entirely
        // inside its lifetime. Object() uses track 0; the copy case puts its second object on
        // track 1.
        builder = std::make_unique<ArrangementBuilder>(2);
    }
    void TearDown() override
    {
        ClearModelCallTables();
        builder.reset();
        ModelFixture::TearDown();
    }

    // An object at [1000, 3000) playing source samples [0, 2000).
    PlayListEntry* Object(uint32_t media = MF_WAVEFILE) { return builder->Add(0, 1000, 3000, media); }

    // Returns the stored positions in list order, without undoing a tempo factor. Duplicates are
    // kept, so a comparison also checks the sorting; an empty list gives an empty vector.
    static std::vector<int32_t> Positions(RubberCurve* c)
    {
        std::vector<int32_t> v;
        for (auto* p = static_cast<RubberPoint*>(GetFirstNode(&c->rb_Points)); p;
             p = static_cast<RubberPoint*>(GetNextNode(p)))
            v.push_back(p->rp_Position);
        return v;
    }

    std::unique_ptr<ArrangementBuilder> builder;
};

// An object's curve is made for an effect of the table only: the ids beside
// its ends get none, and the object keeps no curve for them.
TEST_F(CurvesTest, CurvesAreMadeOnlyForEffectsOfTheTable)
{
    PlayListEntry* o = Object();
    // One below and one above the valid range 0 to OBJECT_EFFECT_COUNT - 1. These go first so that
    // the count of 0 can show that a refused request leaves no record behind.
    for (const int32_t id : {-1, OBJECT_EFFECT_COUNT})
        EXPECT_EQ(GetRubberCurve(o, id, true), nullptr) << id;
    EXPECT_EQ(o->ple_RubberCount, 0);
    for (const int32_t id : {0, OBJECT_EFFECT_COUNT - 1})
        EXPECT_NE(GetRubberCurve(o, id, true), nullptr) << id;
    EXPECT_EQ(o->ple_RubberCount, 2);
    EXPECT_EQ(GetRubberCurve(nullptr, RFX_VOLUME, true), nullptr);
}

TEST_F(CurvesTest, LinearValuesHoldBeyondTheEnds)
{
    PlayListEntry* o = Object();
    RubberCurve* c = GetRubberCurve(o, RFX_VOLUME, true);
    ASSERT_NE(c, nullptr);
    AddCurvePoint(o, c, 0, -32768, 0, -1.0, true);
    AddCurvePoint(o, c, 1000, 32767, 0, -1.0, true);
    // Arrangement 1500 is local 500, halfway between the points: the exact value is -0.5 and the
    // result -1. At 1250 the exact value is -16384.25 and the result -16384, so values are rounded
    // to the nearest integer and not cut off.
    EXPECT_EQ(GetObjectCurveValueAt(o, 1500, RFX_VOLUME), -1);
    EXPECT_EQ(GetObjectCurveValueAt(o, 1000, RFX_VOLUME), -32768);
    EXPECT_EQ(GetObjectCurveValueAt(o, 500, RFX_VOLUME), -32768);
    EXPECT_EQ(GetObjectCurveValueAt(o, 2000, RFX_VOLUME), 32767);
    EXPECT_EQ(GetObjectCurveValueAt(o, 3000, RFX_VOLUME), 32767);
    EXPECT_EQ(GetObjectCurveValueAt(o, 1250, RFX_VOLUME), -16384);
    // The relative positions were filled from the source range.
    auto* first = static_cast<RubberPoint*>(GetFirstNode(&c->rb_Points));
    EXPECT_DOUBLE_EQ(first->rp_RelPosition, 0.0);
    EXPECT_DOUBLE_EQ(static_cast<RubberPoint*>(GetNextNode(first))->rp_RelPosition, 0.5);
    // Without a curve: the neutral value.
    EXPECT_EQ(GetObjectCurveValueAt(o, 1500, RFX_PANORAMA), 0);
    EXPECT_EQ(GetObjectCurveValueAt(nullptr, 1500, RFX_VOLUME), 32767);
}

TEST_F(CurvesTest, AtMostTwoPointsShareAPosition)
{
    RubberCurve* c = AllocRubberCurve(RFX_VOLUME);
    InsertCurvePoint(c, 100, 1, 0, -1);
    InsertCurvePoint(c, 100, 2, 0, -1);
    InsertCurvePoint(c, 300, 3, 0, -1);
    // The third insert at 100 rewrites the later point of the pair and returns it, with the count
    // still 3. A returned pointer is therefore no proof that a point was added.
    RubberPoint* third = InsertCurvePoint(c, 100, 9, 0, -1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(c->rb_PointCount, 3);
    EXPECT_EQ(third->rp_Value, 9); // the second of the pair was overwritten
    EXPECT_EQ(static_cast<RubberPoint*>(GetPrevNode(third))->rp_Value, 1);
    // A pair at the end of the curve: nothing is inserted.
    InsertCurvePoint(c, 300, 4, 0, -1);
    EXPECT_EQ(InsertCurvePoint(c, 300, 5, 0, -1), nullptr);
    EXPECT_EQ(c->rb_PointCount, 4);
    InsertCurvePoint(c, 50, 0, 0, -1);
    InsertCurvePoint(c, 200, 0, 0, -1);
    EXPECT_EQ(Positions(c), (std::vector<int32_t>{50, 100, 100, 200, 300, 300}));
    FreeRubberCurve(&c);
    EXPECT_EQ(c, nullptr);
}

TEST_F(CurvesTest, PointEditsStayBetweenNeighbours)
{
    PlayListEntry* o = Object();
    RubberCurve* c = GetRubberCurve(o, RFX_VOLUME, true);
    InsertCurvePoint(c, 200, 0, 0, -1);
    RubberPoint* mid = InsertCurvePoint(c, 500, 0, 0, -1);
    InsertCurvePoint(c, 900, 0, 0, -1);
    // Position and value are limited separately: 1500 stops at the right neighbour's 900 and 40000
    // at 32767. Landing exactly on a neighbour is allowed. The relative position is worked out
    // again from the limited 900.
    SetPointPositionAndValue(o, c, mid, 1500, 40000);
    EXPECT_EQ(mid->rp_Position, 900);
    EXPECT_EQ(mid->rp_Value, 32767);
    EXPECT_DOUBLE_EQ(mid->rp_RelPosition, 900 / 2000.0);
    SetPointPositionAndValue(o, c, mid, -50, -40000);
    EXPECT_EQ(mid->rp_Position, 200);
    EXPECT_EQ(mid->rp_Value, -32768);
    // With this value the whole call does nothing, so the position stays at 200 too, although 400
    // lies between the neighbours.
    SetPointPositionAndValue(o, c, mid, 400, EFFECT_NO_DEFAULT); // no value: nothing
    EXPECT_EQ(mid->rp_Position, 200);

    RubberPoint* p = c ? static_cast<RubberPoint*>(GetFirstNode(&c->rb_Points)) : nullptr;
    NudgePointValue(o, p, 40000);
    EXPECT_EQ(p->rp_Value, 32767);
    // Nudging adds to the current value: 32767 - 70000 = -37233, held at -32767 and not at -32768
    // as in SetPointPositionAndValue. The inversion below can then give exactly 32767.
    NudgePointValue(o, p, -70000);
    EXPECT_EQ(p->rp_Value, -32767);
    InvertCurveValues(o, RFX_VOLUME);
    EXPECT_EQ(p->rp_Value, 32767);
    p->rp_Value = 50000;
    UpdateCurveValueRange(c);
    EXPECT_EQ(c->rb_Maximum, 50000);
    EXPECT_EQ(c->rb_Minimum, -32768);
}

TEST_F(CurvesTest, PointLookups)
{
    RubberCurve* c = AllocRubberCurve(RFX_PANORAMA);
    for (int32_t pos : {100, 300, 1000})
        InsertCurvePoint(c, pos, pos, 0, -1);
    EXPECT_EQ(FindNearestPoint(c, 200)->rp_Position, 100); // a tie: the earlier wins
    EXPECT_EQ(FindNearestPoint(c, 700)->rp_Position, 1000);
    EXPECT_EQ(FindNextPointAfter(c, 320)->rp_Position, 1000); // within 50 of 300
    EXPECT_EQ(FindNextPointAfter(c, 500)->rp_Position, 1000);
    EXPECT_EQ(FindNextPointAfter(c, 1000), nullptr);
    // Where the plain lookup finds nothing, this one falls back to the last point;
    // PrevPointOrFirst does the same with the first.
    EXPECT_EQ(NextPointOrLast(c, 1000)->rp_Position, 1000);
    EXPECT_EQ(FindPrevPointBefore(c, 280)->rp_Position, 100);
    EXPECT_EQ(FindPrevPointBefore(c, 100), nullptr);
    EXPECT_EQ(PrevPointOrFirst(c, 100)->rp_Position, 100);
    EXPECT_EQ(FindPointAtOrBefore(c, 300)->rp_Position, 300);
    EXPECT_EQ(FindPointAtOrBefore(c, 999)->rp_Position, 300);
    // Before the first point the lookup still gives that first point, although it lies later; a
    // negative position gives null.
    EXPECT_EQ(FindPointAtOrBefore(c, 50)->rp_Position, 100);
    EXPECT_EQ(FindPointAtOrBefore(c, -1), nullptr);
    // A point is near when it is less than 50 away: 349 is 49 from 300 and finds it, 350 is
    // exactly 50 away and, with creation off, gives null.
    EXPECT_EQ(FindOrCreatePointNear(c, 349, false)->rp_Position, 300);
    EXPECT_EQ(FindOrCreatePointNear(c, 350, false), nullptr);
    RubberPoint* created = FindOrCreatePointNear(c, 600, true);
    EXPECT_EQ(created->rp_Value, 0); // the panorama's neutral value
    EXPECT_EQ(c->rb_PointCount, 4);
    FreeRubberCurve(&c);
}

TEST_F(CurvesTest, StepAndNextValues)
{
    PlayListEntry* o = Object();
    RubberCurve* c = GetRubberCurve(o, RFX_PANORAMA, true);
    InsertCurvePoint(c, 100, 10, 0, -1);
    InsertCurvePoint(c, 500, 50, 0, -1);
    // The effect comes before the position here, the other way round from GetObjectCurveValueAt,
    // and the position is on the curve's own scale. 300 lies between the points, and the step
    // value keeps the earlier 10 without interpolating.
    EXPECT_EQ(GetCurveStepValue(o, RFX_PANORAMA, 300), 10);
    EXPECT_EQ(GetCurveStepValue(o, RFX_PANORAMA, -3), 0);
    // Position 0 is a case of its own: it does not give the 10 of the first point behind it. From
    // 100 on, the first point at or after the position counts, and past the end the last one.
    EXPECT_EQ(GetCurveValueAtOrAfter(o, RFX_PANORAMA, 0), 50); // the last point
    EXPECT_EQ(GetCurveValueAtOrAfter(o, RFX_PANORAMA, 100), 10);
    EXPECT_EQ(GetCurveValueAtOrAfter(o, RFX_PANORAMA, 101), 50);
    EXPECT_EQ(GetCurveValueAtOrAfter(o, RFX_PANORAMA, 900), 50);
    EXPECT_EQ(GetCurveValueAtOrAfter(o, RFX_VOLUME, 900), 32767);
}

TEST_F(CurvesTest, ActivationRules)
{
    PlayListEntry* o = Object(MF_PICTURE);
    o->ple_RubberActive.Set(RFX_BRIGHTNESS);
    // The bit was set by hand, past RubberSetActive, which also makes a curve. Without a curve the
    // bit does not count as on.
    EXPECT_FALSE(RubberIsActive(o, RFX_BRIGHTNESS, 0)); // no curve records at all
    o->ple_RubberActive.Clear(RFX_BRIGHTNESS);

    for (int32_t id = FX_3D_VIDEO_LEFT; id <= FX_3D_VIDEO_BOT; ++id)
        RubberSetActive(o, id);
    EXPECT_TRUE(RubberIsActive(o, FX_3D_VIDEO_TOP, 0));
    RubberSetActive(o, FX_ROTATION_X);
    for (int32_t id = FX_3D_VIDEO_LEFT; id <= FX_3D_VIDEO_BOT; ++id)
        EXPECT_FALSE(RubberIsActive(o, id, 0)) << id;
    EXPECT_TRUE(RubberIsActive(o, FX_ROTATION_X, 0));
    EXPECT_NE(GetRubberCurve(o, FX_ROTATION_X, false), nullptr);

    RubberSetActive(o, FX_GENERAL_VFX_PLUGIN_EFFECT);
    EXPECT_FALSE(RubberIsActive(o, FX_GENERAL_VFX_PLUGIN_EFFECT, 0));
    EXPECT_EQ(GetRubberCurveFor(o, FX_GENERAL_VFX_PLUGIN_EFFECT, nullptr, nullptr, true), nullptr);

    SetEffectsSuppressed(o, GeometryEffects(), true);
    // Suppression lies over the active state: it shows when the query passes
    // SFX_HONOUR_SUPPRESSION, and the plain query still finds the rotation on.
    EXPECT_FALSE(RubberIsActive(o, FX_ROTATION_X, SFX_HONOUR_SUPPRESSION));
    EXPECT_TRUE(RubberIsActive(o, FX_ROTATION_X, 0));

    // Setting a point to a value other than the neutral one switches on.
    EXPECT_TRUE(RubberSetPointValue(o, RFX_CONTRAST, 1500, 900));
    EXPECT_TRUE(RubberIsActive(o, RFX_CONTRAST, 0));
    EXPECT_FALSE(RubberIsAtDefault(o, RFX_CONTRAST, 0));
    EXPECT_TRUE(RubberHasNonDefaultPoint(o, RFX_CONTRAST));
    RubberSetPassive(o, RFX_CONTRAST);
    EXPECT_TRUE(RubberIsAtDefault(o, RFX_CONTRAST, 0));         // off counts as neutral
    EXPECT_NE(GetRubberCurve(o, RFX_CONTRAST, false), nullptr); // the curve stays
    // Deleting goes by the plain active state: the contrast curve is off and goes, while the
    // suppressed rotation keeps its curve.
    DeleteInactiveCurves(o);
    EXPECT_EQ(GetRubberCurve(o, RFX_CONTRAST, false), nullptr);
    EXPECT_NE(GetRubberCurve(o, FX_ROTATION_X, false), nullptr);
}

TEST_F(CurvesTest, ThreeDimensionalAudioSwitchesTheModule)
{
    // The lambda below captures nothing, so its record is static, and a static keeps its content
    // if the case runs again in the same process.
    static std::vector<bool> switches;
    switches.clear();
    GetEffectServices().Switch3dAudioModule = [](PlayListEntry*, bool on) { switches.push_back(on); };
    PlayListEntry* o = Object(MF_WAVEFILE);
    RubberSetActive(o, FX_3D_XPOSITION);
    RubberSetActive(o, FX_3D_YPOSITION);
    RubberSetPassive(o, FX_3D_XPOSITION); // Y still on: stays
    RubberSetPassive(o, FX_3D_YPOSITION);
    EXPECT_EQ(switches, (std::vector<bool>{true, true, false}));
}

TEST_F(CurvesTest, TimeFactorSeparatesStoredFromLocal)
{
    PlayListEntry* o = Object();
    o->ple_Tsps.ts_TempoFactor = 2.0f;
    // Stored is local times factor. A factor of 0 leaves the position as it is, where a division
    // would have no result.
    EXPECT_EQ(StoredToLocal(2000, 2.0), 1000);
    EXPECT_EQ(LocalToStored(1000, 2.0), 2000);
    EXPECT_EQ(StoredToLocal(2000, 0.0), 2000);
    RubberCurve* c = GetRubberCurve(o, RFX_VOLUME, true);
    AddCurvePoint(o, c, 1000, 0, 0, -1.0, true); // local 1000
    EXPECT_EQ(Positions(c), std::vector<int32_t>{2000});
    // Local 1000 is arrangement position 2000 (start 1000, source start 0).
    RubberPoint* p = FindPointAtArrangementPos(o, c, 2000, false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPointArrangementPos(o, p, 2.0), 2000);
}

TEST_F(CurvesTest, RemappingOnLengthStartAndFactor)
{
    PlayListEntry* o = Object();
    RubberCurve* rel = GetRubberCurve(o, RFX_VOLUME, true);
    rel->rb_Flags |= RBF_REL_SOURCE_LENGTH;
    // Both curves hold the relative position 0.5, but the flag decides whether a new source length
    // uses it: 400 + 0.5 * 4000 = 2400 for the flagged curve, while the plain one stays at 1000.
    InsertCurvePoint(rel, 1000, 0, 0, 0.5);
    RubberCurve* plain = GetRubberCurve(o, RFX_PANORAMA, true);
    InsertCurvePoint(plain, 1000, 0, 0, 0.5);
    o->ple_StartSample = 400;
    o->ple_EndSample = 4400;
    StretchRubberCurves(o, STRETCH_SOURCE_LENGTH);
    EXPECT_EQ(Positions(rel), std::vector<int32_t>{2400});
    EXPECT_EQ(Positions(plain), std::vector<int32_t>{1000});

    // Style length: only curves with flag 0x2, sized by the transition.
    GetTitleServices().GetPrecedingTransitionLength = [](PlayListEntry*) { return 600; };
    plain->rb_Flags |= RBF_REL_STYLE_LENGTH;
    StretchRubberCurves(o, STRETCH_STYLE_LENGTH);
    // The transition's 600 samples take the place of the source length: 400 + 0.5 * 600 = 700.
    EXPECT_EQ(Positions(plain), std::vector<int32_t>{700});
    EXPECT_EQ(Positions(rel), std::vector<int32_t>{2400});

    ScaleCurvePositions(rel, 2.0); // relative curves keep their positions
    EXPECT_EQ(Positions(rel), std::vector<int32_t>{2400});
    RubberCurve* c = AllocRubberCurve(RFX_BLUR);
    InsertCurvePoint(c, 101, 0, 0, -1);
    ScaleCurvePositions(c, 1.5);
    EXPECT_EQ(Positions(c), std::vector<int32_t>{152});

    // Points in the first half keep their distance to the start, the others
    // to the end.
    InsertCurvePoint(c, 900, 0, 0, -1);
    // 152 lies below the old middle of 500 and becomes 100 + 152 = 252; 900 is 100 before the old
    // end and becomes 2100 - 100 = 2000.
    RemapCurveToRange(c, 0, 1000, 1.0, 100, 2100, 1.0);
    EXPECT_EQ(Positions(c), (std::vector<int32_t>{252, 2000}));
    // The old start is taken off before the new factor is applied: (252 - 100) * 2 = 304 and (2000
    // - 100) * 2 = 3800.
    ShiftCurve(c, 100, 1.0, 0, 2.0);
    EXPECT_EQ(Positions(c), (std::vector<int32_t>{304, 3800}));
    FreeRubberCurve(&c);
}

TEST_F(CurvesTest, CopiesAndServices)
{
    PlayListEntry* a = Object();
    RubberSetPointValue(a, RFX_PANORAMA, 1500, 100);
    // Making a curve does not switch its effect on, so the source holds one active and one
    // inactive curve. The last argument of CopyRubberCurves decides whether the inactive one is
    // left out.
    RubberCurve* off = GetRubberCurve(a, RFX_FILTER_HARD, true);
    InsertCurvePoint(off, 10, 5, RPF_SELECTED, 0.25);

    PlayListEntry* b = builder->Add(1, 0, 100);
    EXPECT_TRUE(CopyRubberCurves(b, a, true));
    EXPECT_TRUE(RubberIsActive(b, RFX_PANORAMA, 0));
    EXPECT_EQ(GetRubberCurve(b, RFX_FILTER_HARD, false), nullptr);

    EXPECT_TRUE(CopyRubberCurves(b, a, false));
    RubberCurve* copy = GetRubberCurve(b, RFX_FILTER_HARD, false);
    ASSERT_NE(copy, nullptr);
    auto* p = static_cast<RubberPoint*>(GetFirstNode(&copy->rb_Points));
    EXPECT_EQ(p->rp_Flags, RPF_SELECTED);
    EXPECT_DOUBLE_EQ(p->rp_RelPosition, 0.25);
    EXPECT_FALSE(RubberIsActive(b, RFX_FILTER_HARD, 0));

    // The model copies and frees an object's curves through these services.
    PlayListEntry* d = DuplicatePlayListEntry(a);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ple_RubberCount, 2);
    EXPECT_NE(GetRubberCurve(d, RFX_PANORAMA, false), GetRubberCurve(a, RFX_PANORAMA, false));
    FreePlayListEntry(d);

    ListHeader list;
    int32_t count = 0;
    NewList(&list, &count);
    EXPECT_TRUE(CopyCurveList(&list, &count, &a->ple_RubberList, &a->ple_RubberCount));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(CopyCurveById(&list, &count, &b->ple_RubberList, &b->ple_RubberCount, RFX_VOLUME));
    EXPECT_EQ(count, 2); // the source has no volume curve: nothing added
    DeleteCurveById(&list, &count, RFX_PANORAMA);
    EXPECT_EQ(count, 1);
    FreeCurveList(&list, &count);
    EXPECT_EQ(count, 0);

    RemoveAllRubberCurves(a);
    EXPECT_EQ(a->ple_RubberCount, 0);
    EXPECT_FALSE(a->ple_RubberActive.IsSet(RFX_PANORAMA));
}

// Our spline against a reference written out independently in python.
TEST_F(CurvesTest, SplineMatchesIndependentNaturalSpline)
{
    PlayListEntry* o = Object();
    // Starting at 0 in time and in source makes arrangement and curve positions equal, so one
    // query serves both evaluators.
    o->ple_StartZeit = 0;
    o->ple_EndZeit = 100000;
    o->ple_EndSample = 100000;
    RubberCurve* c = GetRubberCurve(o, RFX_PANORAMA, true);
    c->rb_Flags |= RBF_SPLINE;
    const int32_t xs[] = {0, 1500, 4000, 4100, 9000, 15000, 15500, 30000};
    const int32_t ys[] = {-20000, 12000, 3000, 30000, -32768, 0, 25000, -5000};
    std::ostringstream data;
    for (int i = 0; i < 8; ++i) {
        InsertCurvePoint(c, xs[i], ys[i], 0, -1);
        data << xs[i] << " " << ys[i] << "\n";
    }
    data << "--\n";
    std::vector<int32_t> queries;
    for (int32_t q = 1; q < 30000; q += 97)
        queries.push_back(q);
    // The results are read back in the order of these lines, so writing and checking must go over
    // the same vector.
    for (int32_t q : queries)
        data << q << "\n";
    const std::string file = temp / "spline.txt";
    tev::test::WriteFileText(file, data.str());
    auto result = tev::test::RunPythonScript("model/check_spline.py", {file});
    ASSERT_EQ(result.exitCode, 0) << result.output;
    std::istringstream lines(result.output);
    std::vector<double> dxs(std::begin(xs), std::end(xs)), dys(std::begin(ys), std::end(ys));
    for (int32_t q : queries) {
        double expected = 0;
        ASSERT_TRUE(lines >> expected);
        int seg = 0;
        // Eight points make seven segments, 0 to 6. For example, 1553 passes 1500 and stays in
        // segment 1, which ends at 4000.
        while (seg < 6 && q > xs[seg + 1])
            ++seg;
        EXPECT_NEAR(EvaluateNaturalSpline(dxs.data(), dys.data(), 8, seg, q), expected, 1e-6) << q;
        bool onPoint = false;
        for (int32_t x : xs)
            onPoint = onPoint || x == q;
        if (!onPoint) {
            // This value is an integer, so half a unit of rounding is allowed on top of the
            // tolerance.
            EXPECT_NEAR(GetObjectCurveValueAt(o, q, RFX_PANORAMA), expected, 0.5 + 1e-6) << q;
        }
    }
    // Outside the points the end values hold.
    EXPECT_EQ(GetObjectCurveValueAt(o, 40000, RFX_PANORAMA), -5000);
    EXPECT_EQ(GetObjectCurveValueAt(o, 4000, RFX_PANORAMA), 3000);
}

TEST_F(CurvesTest, CurveCommandsActOnSelectedAudioAndMidiObjects)
{
    struct Row {
        uint32_t media;
        bool takesTheCurve;
    };
    const Row rows[] = {{MF_WAVEFILE, true}, {MF_MIDI, true}, {MF_FILE, true}, {MF_VIDEO, false}, {MF_PICTURE, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.media);
        PlayListEntry* o = Object(r.media);
        o->ple_Flags |= PLE_SELECTED;
        EXPECT_EQ(ShowCurveOnSelectedAudioObjects(builder->vip, RFX_PANORAMA), r.takesTheCurve);
        EXPECT_EQ(RubberIsActive(o, RFX_PANORAMA, 0), r.takesTheCurve);
        // The builder keeps the objects of earlier rows. Left selected, a sound among them could
        // still take the curve and make the video row return true.
        o->ple_Flags &= ~PLE_SELECTED;
    }
}

TEST_F(CurvesTest, PointsInARangeGoWithTheRightEndIncludedWhenReversed)
{
    PlayListEntry* o = Object();
    for (int32_t local : {100, 200, 300, 400})
        AddCurvePointById(o, RFX_VOLUME, local, 0, 0, -1.0, true);
    // Left to right the range is [200, 400), so 400 stays. With the ends swapped it is (100, 400]:
    // 400 goes and 100 stays.
    DeleteCurvePointsInRange(o, RFX_VOLUME, 200, 400);
    EXPECT_EQ(Positions(GetRubberCurve(o, RFX_VOLUME, false)), (std::vector<int32_t>{100, 400}));
    DeleteCurvePointsInRange(o, RFX_VOLUME, 400, 100);
    EXPECT_EQ(Positions(GetRubberCurve(o, RFX_VOLUME, false)), (std::vector<int32_t>{100}));
}

namespace {

TEST_F(CurvesTest, TheCurrentDynamicEffectIsTheEditedCurveWhileOn)
{
    PlayListEntry* o = Object(MF_VIDEO);
    EXPECT_EQ(GetCurrentRubberId(o), -1);
    RubberSetActive(o, RFX_BRIGHTNESS);
    RubberSetActive(o, RFX_CONTRAST);
    EXPECT_EQ(GetCurrentRubberId(o), -1); // on, but neither is edited
    // A current effect must be active and have RBF_EDITED on its curve; being shown is not enough.
    SetRubberCurveFlags(o, RFX_CONTRAST, RBF_SHOWN);
    EXPECT_EQ(GetCurrentRubberId(o), -1);
    SetRubberCurveFlags(o, RFX_CONTRAST, RBF_EDITED);
    EXPECT_EQ(GetCurrentRubberId(o), RFX_CONTRAST);
    RubberSetPassive(o, RFX_CONTRAST);
    EXPECT_EQ(GetCurrentRubberId(o), -1);
    EXPECT_EQ(GetCurrentRubberId(nullptr), -1);
}

} // namespace

} // namespace
