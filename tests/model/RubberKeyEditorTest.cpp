// The key bar of a curve group: merged keys, moves that stop short of the
// neighbour, the selection walks, on the plain time factor and on an
// object stretched by 2 (stored positions twice the local ones).
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/EffectTable.h"
#include "model/RubberKeyEditor.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t X = 6, Y = 7; // two curves of the motion group

// The parameter is the time factor of the object. Expected values are given in arrangement
// positions, so the same numbers must hold for each factor.
class RubberKeyEditorTest : public ModelFixture, public ::testing::WithParamInterface<float> {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(1);
    }
    void TearDown() override
    {
        // The arrangement goes before the base class takes down the model it was built in, the
        // reverse of SetUp.
        builder.reset();
        ModelFixture::TearDown();
    }

    // An object at [1000, 3000) playing source samples [0, 2000), with the
    // time factor of the test.
    PlayListEntry* Object()
    {
        PlayListEntry* o = builder->Add(0, 1000, 3000, MF_VIDEO);
        o->ple_Tsps.ts_TempoFactor = GetParam();
        return o;
    }

    // Adds a point at an arrangement position.
    static RubberPoint* Point(PlayListEntry* o, int32_t id, int32_t at, int32_t value, uint32_t flags = 0)
    {
        // Turns an arrangement position into one counted from the start of the material: 1500 on
        // an object that starts at 1000 with start sample 0 becomes 500.
        return AddCurvePointById(o, id, at - o->ple_StartZeit + o->ple_StartSample, value, flags, -1.0, true);
    }

    static std::vector<int32_t> KeyPositions(const RubberKeyEditor& e)
    {
        std::vector<int32_t> v;
        // Points of the key bar are read without conversion, as they already hold arrangement
        // positions.
        for (RubberPoint* p = FirstPoint(e.Keys()); p; p = NextPoint(p))
            v.push_back(p->rp_Position);
        return v;
    }

    static std::vector<int32_t> ArrangementPositions(PlayListEntry* o, int32_t id)
    {
        std::vector<int32_t> v;
        // Points of a curve are stored in source time, so each goes through the time factor. The
        // false asks only for an existing curve; after a deletion the result is null.
        for (RubberPoint* p = FirstPoint(GetRubberCurve(o, id, false)); p; p = NextPoint(p))
            v.push_back(GetPointArrangementPos(o, p, GetCurveTimeFactor(o)));
        return v;
    }

    ModelCallTablesScope callTables;
    std::unique_ptr<ArrangementBuilder> builder;
};

// 1500 and 1530 are 30 samples apart and share a key at the position of the first curve. 2000 and
// 2060 are 60 apart and stay two keys.
TEST_P(RubberKeyEditorTest, PointsWithinFiftySamplesMakeOneKey)
{
    PlayListEntry* o = Object();
    Point(o, X, 1500, 100);
    Point(o, Y, 1530, 200, RPF_SELECTED);
    Point(o, X, 2000, 300);
    Point(o, Y, 2060, 400);
    RubberKeyEditor e(o, nullptr, {X, Y});
    EXPECT_EQ(KeyPositions(e), (std::vector<int32_t>{1500, 2000, 2060}));
    uint32_t flags = 0;
    EXPECT_EQ(e.FirstKey(&flags), 1500);
    EXPECT_EQ(flags & RPF_SELECTED, RPF_SELECTED) << "a selected point selects its key";
    EXPECT_EQ(FirstPoint(e.Keys())->rp_Value, 100) << "the value of the first curve";
    EXPECT_EQ(e.LastKey(&flags), 2060);
    EXPECT_EQ(e.NextKey(1500, &flags), 2000);
    EXPECT_EQ(e.PrevKey(2060, &flags), 2000);

    // Only the point of X at 2000 belongs to this key; the point of Y at 2060 has a key of its own
    // and survives.
    e.DeleteKey(2000);
    EXPECT_EQ(KeyPositions(e), (std::vector<int32_t>{1500, 2060}));
    EXPECT_EQ(ArrangementPositions(o, X), std::vector<int32_t>{1500});
}

TEST_P(RubberKeyEditorTest, AMovedKeyStopsOneSampleBeforeItsNeighbourOnEveryCurve)
{
    PlayListEntry* o = Object();
    Point(o, X, 1200, 100);
    Point(o, X, 1800, 100);
    Point(o, Y, 1200, 100);
    Point(o, Y, 1600, 100);
    RubberKeyEditor e(o, nullptr, {X, Y});
    // Each curve is limited by its own next point: the target 1900 is cut to 1799 on X, before
    // 1800, and to 1599 on Y, before 1600. One key thus splits into two positions.
    ASSERT_TRUE(e.MoveKey(1200, 1900));
    EXPECT_EQ(ArrangementPositions(o, X), (std::vector<int32_t>{1799, 1800}));
    EXPECT_EQ(ArrangementPositions(o, Y), (std::vector<int32_t>{1599, 1600}));
    EXPECT_EQ(KeyPositions(e).front(), 1599) << "the keys are rebuilt";

    // The key is now addressed by its new position 1599. Nothing lies to the left on Y, so the
    // move reaches 1300 in full.
    ASSERT_TRUE(e.MoveKey(1599, 1300));
    EXPECT_EQ(ArrangementPositions(o, Y).front(), 1300);
    EXPECT_FALSE(e.MoveKey(2500, 2600)) << "no key there";
}

TEST_P(RubberKeyEditorTest, SelectedKeysAreWalkedInArrangementPositions)
{
    PlayListEntry* o = Object();
    Point(o, X, 1200, 100);
    Point(o, X, 1800, 100);
    Point(o, Y, 1500, 100);
    RubberKeyEditor e(o, nullptr, {X, Y});
    // The key at 1800 comes from X and the one at 1500 from Y. The walk takes the curves in turn
    // and not by time, so 1800 is found first, also when searching from 1000.
    e.SelectKey(1800);
    e.SelectKey(1500);
    int32_t at = 0;
    ASSERT_TRUE(e.FirstSelectedKey(&at));
    EXPECT_EQ(at, 1800) << "the curves in their order";
    ASSERT_TRUE(e.NextSelectedKey(1000, &at));
    EXPECT_EQ(at, 1800);
    // The selected key at 1500 lies before 1800, so it is not a next one.
    EXPECT_FALSE(e.NextSelectedKey(1800, &at));
    e.ClearSelection();
    EXPECT_FALSE(e.FirstSelectedKey(&at));
}

TEST_P(RubberKeyEditorTest, SwitchingAndDeletingTheGroup)
{
    PlayListEntry* o = Object();
    // X holds nothing but its default value while Y differs by 5. Activating the group therefore
    // switches on Y alone.
    Point(o, X, 1200, GetEffectDefaultValue(X, 0));
    Point(o, Y, 1200, GetEffectDefaultValue(Y, 0) + 5);
    RubberKeyEditor e(o, nullptr, {X, Y});
    e.SetCurvesActive(true);
    EXPECT_FALSE(RubberIsActive(o, X, 0)) << "only defaults: stays off";
    EXPECT_TRUE(RubberIsActive(o, Y, 0));
    e.SetCurveFlags(RBF_SHOWN);
    EXPECT_EQ(e.GetCurveFlags() & RBF_SHOWN, RBF_SHOWN);
    e.ClearCurveFlags(RBF_SHOWN);
    EXPECT_EQ(e.GetCurveFlags() & RBF_SHOWN, 0u);
    e.DeleteAllCurves();
    // With the curves gone the key bar is null and not an empty list, so a caller has to test
    // Keys() before walking it.
    EXPECT_EQ(e.Keys(), nullptr);
    EXPECT_FALSE(RubberIsActive(o, Y, 0));
    EXPECT_EQ(GetRubberCurve(o, X, false), nullptr);
}

// Runs each test above twice, once unstretched and once with factor 2.
INSTANTIATE_TEST_SUITE_P(TimeFactors, RubberKeyEditorTest, ::testing::Values(1.0f, 2.0f));

} // namespace
