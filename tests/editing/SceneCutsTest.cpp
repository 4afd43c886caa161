/*
 * Checks how splitting, trimming and ripple deleting change the objects of a two-track project.
 * The tests lay out objects, run one operation and compare the remaining track, start and end
 * values with literal spans; some also look at groups, the start marker or the undo count.
 */
#include "EditingFixture.h"

#include "editing/SceneCuts.h"

#include "model/Markers.h"

#include <functional>

namespace editing {
namespace {

// One object of a layout: track, start, end, selected.
struct PlacedScene {
    int32_t track, start, end;
    bool selected = false;
};

// Objects as track, start and end.
using Spans3 = std::vector<std::tuple<int32_t, int32_t, int32_t>>;

class SceneCutsTest : public EditingTest {
protected:
    ArrangementBuilder Build(const std::vector<PlacedScene>& layout)
    {
        ArrangementBuilder b(2);
        // The object is added in the if's initialiser, so unselected entries are placed too; the
        // condition decides just about the flag.
        for (const PlacedScene& o : layout)
            if (PlayListEntry* e = b.Add(o.track, o.start, o.end); o.selected)
                e->ple_Flags |= PLE_SELECTED;
        // The layouts here end at 8000 at the latest, so the project is longer than its objects.
        b.vip->pi_Size = 10000;
        return b;
    }
    static Spans3 Spans(ProjektInfo* p)
    {
        Spans3 out;
        // The remaining fields of a row are dropped, so a test comparing spans says nothing about
        // source positions.
        for (const ObjectRow& r : Rows(p))
            out.emplace_back(std::get<0>(r), std::get<1>(r), std::get<2>(r));
        return out;
    }
};

TEST_F(SceneCutsTest, SplitsCutTheSelectionOrEverythingAndNeverAtAnEdge)
{
    const struct {
        const char* what;
        std::vector<PlacedScene> layout;
        int32_t time;
        bool split;
        Spans3 after;
    } cases[] = {
        {"no selection: all that span the time",
         {{0, 0, 4000}, {0, 4000, 8000}, {1, 1000, 5000}},
         3000,
         true,
         {{0, 0, 3000}, {0, 3000, 4000}, {0, 4000, 8000}, {1, 1000, 3000}, {1, 3000, 5000}}},
        {"only the selected",
         {{0, 0, 4000}, {1, 1000, 5000, true}},
         3000,
         true,
         {{0, 0, 4000}, {1, 1000, 3000}, {1, 3000, 5000}}},
        {"edges are not cut", {{0, 0, 4000}, {0, 4000, 8000}}, 4000, false, {{0, 0, 4000}, {0, 4000, 8000}}},
    };
    for (const auto& c : cases) {
        ArrangementBuilder b = Build(c.layout);
        EXPECT_EQ(SplitObjectsAt(b.vip, c.time, 0), c.split) << c.what;
        EXPECT_EQ(Spans(b.vip), c.after) << c.what;
    }
}

TEST_F(SceneCutsTest, ACutThroughAGroupLeavesTheRightPiecesAGroupOfTheirOwn)
{
    ArrangementBuilder b(2);
    b.vip->pi_Size = 10000;
    PlayListEntry* video = b.Add(0, 0, 4000, MF_VIDEO, 7);
    PlayListEntry* sound = b.Add(1, 0, 4000, MF_STEREO | MF_FILE, 7);
    ASSERT_TRUE(SplitObjectsAt(b.vip, 1000, 0));
    // A split keeps the old entry as the left piece and puts the new one directly behind it, which
    // is why the old pointers still lead to both halves.
    PlayListEntry* videoRight = NextEntry(video);
    PlayListEntry* soundRight = NextEntry(sound);
    ASSERT_TRUE(videoRight && soundRight);
    EXPECT_EQ(video->ple_Group, sound->ple_Group);
    EXPECT_EQ(videoRight->ple_Group, soundRight->ple_Group);
    EXPECT_NE(videoRight->ple_Group, video->ple_Group);
    // Two right pieces with group 0 would also pass the equality check above, so zero is ruled out
    // separately.
    EXPECT_NE(videoRight->ple_Group, 0);
}

TEST_F(SceneCutsTest, TrimmingASceneRemovesOneSideAndClosesTheGap)
{
    for (const bool keepRight : {false, true}) {
        ArrangementBuilder b = Build({{0, 1000, 5000}, {0, 6000, 8000}});
        // The cut at 3000 halves 1000 to 5000, so either way 2000 goes and the second object moves
        // from 6000 to 4000. The spans are the same for both values of keepRight; the start marker
        // tells them apart.
        SetStartEndMarkers(b.vip, 3000, 9000);
        EXPECT_NE(TrimSceneAt(b.vip, 3000, keepRight), 0);
        EXPECT_EQ(Spans(b.vip), (Spans3{{0, 1000, 3000}, {0, 4000, 6000}})) << keepRight;
        EXPECT_EQ(GetStartMarkerPosition(b.vip), keepRight ? 3000 : 1000);
    }
}

TEST_F(SceneCutsTest, TheCutCommandSplitsAtTheSnappedPlayCursorAndTakesOneSnapshot)
{
    ArrangementBuilder b = Build({{0, 0, 4000}});
    b.vip->RangeInfo.ri_Left = 1500; // the play cursor without a playback
    const int32_t undos = b.vip->pi_UndoPICount;
    EXPECT_TRUE(RunSceneCutCommand(b.vip, ID_CUT_SCENE));
    EXPECT_EQ(Spans(b.vip), (Spans3{{0, 0, 1500}, {0, 1500, 4000}}));
    EXPECT_EQ(b.vip->pi_UndoPICount, undos + 1);
    EXPECT_FALSE(RunSceneCutCommand(b.vip, 1));
}

TEST_F(SceneCutsTest, RippleDeleteClosesGapsOnlyOnTheFirstTrack)
{
    ArrangementBuilder b = Build(
        {{0, 0, 1000}, {0, 1000, 3000, true}, {0, 3000, 4000}, {1, 0, 2000, true}, {1, 5000, 6000}});
    SetStartEndMarkers(b.vip, 5000, 9000);
    RippleDeleteSelected(b.vip);
    // Track 0 loses 1000 to 3000 and closes up by 2000. Track 1 loses 0 to 2000 as well, but its
    // later object moves just once, from 5000 to 3000.
    EXPECT_EQ(Spans(b.vip), (Spans3{{0, 0, 1000}, {0, 1000, 2000}, {1, 3000, 4000}}));
    // The marker goes to the start of the range removed from track 0; moving it along with the
    // material would have given 3000.
    EXPECT_EQ(GetStartMarkerPosition(b.vip), 1000);
}

} // namespace
} // namespace editing
