// Scene-cut markers with the frame analysis' values: how they are added,
// which of them are strong cuts, and how the strong ones are counted.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "listeners/VideoServices.h"
#include "model/Markers.h"
#include "pictures/ImageInfo.h"
#include "video/SceneCutMarkers.h"
#include "video/SceneRecognition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// A record as the analysis makes it for a change of that share.
SceneCutRecord AnalysedCut(float change, int64_t frame)
{
    SceneCutRecord record{};
    // The three passes fill the six values in pairs, 0 and 1, 2 and 3, 4 and 5, so the one number
    // handed in decides alone whether the cut is strong.
    for (int c = 0; c < 3; ++c)
        record.scr_Values[2 * c] = record.scr_Values[2 * c + 1] = change;
    record.scr_Level = SCENE_CUT_LEVEL;
    record.scr_Frame = frame;
    record.scr_Kind = SCENE_CUT_ANALYSED;
    return record;
}

class SceneCutMarkersTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
    }
    void TearDown() override
    {
        // The arrangement goes before the base fixture is torn down, the reverse of SetUp.
        built.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<ArrangementBuilder> built;
};

TEST_F(SceneCutMarkersTest, TheAnalysisValuesTellStrongCutsFromWeakOnes)
{
    ProjektInfo* p = built->vip;
    const MarkerListEntry* strong = AddCallbackMarker(p, 4000, AnalysedCut(0.9f, 100));
    const MarkerListEntry* weak = AddCallbackMarker(p, 2000, AnalysedCut(0.3f, 50));
    // A capture's notification (event 0) and a plain scene marker count as cuts.
    SceneCutRecord captured{};
    // Only the frame is set. The braces leave the kind and all change values at zero, yet this
    // marker has to come out strong, so a zero share must not be read as a weak cut.
    captured.scr_Frame = 240; // milliseconds
    const MarkerListEntry* fromCapture = AddCallbackMarker(p, 6000, captured);
    MarkerPlacement at;
    at.mp_Position = at.mp_Position2 = 8000;
    const MarkerListEntry* plain = NewCursorEntry(p, MARKER_SCENE, &at, nullptr);
    ASSERT_TRUE(strong && weak && fromCapture && plain);
    EXPECT_EQ(strong->mle_Type, MARKER_SCENE);
    EXPECT_TRUE(IsStrongSceneCut(strong));
    EXPECT_FALSE(IsStrongSceneCut(weak));
    EXPECT_TRUE(IsStrongSceneCut(fromCapture));
    EXPECT_TRUE(IsStrongSceneCut(plain));
    // The marker added here at 9000 is needed further down as well: it is the fourth strong cut in
    // 0..10000 and the last one walked.
    EXPECT_TRUE(IsStrongSceneCut(AddCallbackMarker(p, 9000, AnalysedCut(float(IMAGE_STRONG_CHANGE_SHARE), 1))))
        << "the strong share itself is a strong cut";
    // The chapter marker at 3000 lies inside several of the ranges below and right at the start of
    // the walk, and must appear in neither.
    SetCursorEntry(p, "x", MARKER_CHAPTER, 3000, 0);
    EXPECT_FALSE(IsStrongSceneCut(FindCursorEntry(p, MARKER_CHAPTER, nullptr))) << "no scene marker";

    // The record is kept byte for byte where a project file saves it.
    SceneCutRecord kept;
    std::memcpy(&kept, strong->mle_Parameters, sizeof kept);
    EXPECT_EQ(kept.scr_Frame, 100);
    EXPECT_EQ(kept.scr_Values[1], 0.9f);
    // A literal instead of SCENE_CUT_LEVEL, so that a changed constant fails here, as moved fields
    // fail in the offset checks that follow.
    EXPECT_EQ(kept.scr_Level, 5.0);
    EXPECT_EQ(offsetof(SceneCutRecord, scr_Frame), 32u) << "where the capture keeps its time";
    EXPECT_EQ(offsetof(SceneCutRecord, scr_Kind), 40u) << "where the capture keeps its event";

    struct Range {
        int32_t from, to, strong;
    };
    // Strong cuts stand at 4000, 6000, 8000 and 9000, the weak one at 2000. Both ends of a range
    // belong to it: 4000..8000 counts three, 4001..7999 only the one at 6000, and 2000..4000 one
    // because the weak cut is passed over.
    for (const Range r : {Range{0, 10000, 4}, Range{2000, 4000, 1}, Range{4001, 7999, 1}, Range{4000, 8000, 3},
                          Range{0, 3999, 0}, Range{9001, 20000, 0}})
        EXPECT_EQ(CountSceneCuts(p, r.from, r.to), r.strong) << r.from << ".." << r.to;
    EXPECT_EQ(CountSceneCuts(nullptr, 0, 10000), 0);

    std::vector<int32_t> walked;
    for (const MarkerListEntry* m : SceneCutMarkersFrom(p, 3000))
        walked.push_back(m->mle_StartSample);
    EXPECT_EQ(walked, (std::vector<int32_t>{4000, 6000, 8000, 9000})) << "scene markers only, in order";
}

TEST_F(SceneCutMarkersTest, AnAnalysisAgainAtAMarkedFrameRenewsItsMarker)
{
    ProjektInfo* p = built->vip;
    AddCallbackMarker(p, 2000, AnalysedCut(0.3f, 50));
    // The share rises from weak to strong, so a call that merely returned the old marker unchanged
    // would fail the strength check, and one that added a second marker would fail the size check.
    const MarkerListEntry* renewed = AddCallbackMarker(p, 2000, AnalysedCut(0.8f, 50));
    EXPECT_EQ(SceneCutMarkersFrom(p, 0).size(), 1u);
    EXPECT_TRUE(IsStrongSceneCut(renewed));
    EXPECT_EQ(AddCallbackMarker(nullptr, 0, AnalysedCut(1, 0)), nullptr);
}

TEST_F(SceneCutMarkersTest, TheMarkerDrawingAsksTheStrengthOfTheVideoEngine)
{
    InstallSceneRecognitionServices();
    // A weak marker is needed here: the neutral answer is true, so a strong one could not show
    // which of the two answered.
    const MarkerListEntry* weak = AddCallbackMarker(built->vip, 2000, AnalysedCut(0.3f, 50));
    EXPECT_FALSE(GetVideoServices().IsStrongSceneCut(weak));
    RemoveSceneRecognitionServices();
    EXPECT_TRUE(GetVideoServices().IsStrongSceneCut(weak)) << "the neutral answer";
}

} // namespace
