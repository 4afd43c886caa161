// Scene cuts found in a video object's frames, scene markers set at them,
// and whether an object can be analysed at all.
#include "VideoTestReader.h"

#include "model/Markers.h"
#include "video/SceneCutMarkers.h"
#include "video/SceneRecognition.h"
#include "video/VideoEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

class SceneRecognitionTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        built = std::make_unique<ArrangementBuilder>(1);
        clip = built->Add(0, 0, 10 * Frame());
        // Frames 0..3 dark, 4..6 bright, 7.. dark with a bright corner
        // (a change too small for a cut).
        reader.onRead = [this] {
            // The frame number comes from the count of reads, not from the position asked for: the
            // fifth read is frame 4, the first bright one. Frames therefore have to be read in
            // sequence, and the count must go back to 0 before the clip is analysed again.
            const int frame = reader[clip].fetches - 1;
            TestPattern& p = reader[clip];
            p.color = frame >= 4 && frame < 7 ? 0xE0E0E0 : 0x202020;
            // Cleared on every read, so that the corner function set from frame 7 on does not
            // linger after the count is put back.
            p.pixel = nullptr;
            if (frame >= 7)
                p.pixel = [](int x, int y) { return x < 8 && y < 8 ? 0xE0E0E0u : 0x202020u; };
        };
        // This also makes the clip known to the reader. An object that never gets a pattern yields
        // no frames, which later tests use on purpose.
        reader[clip].color = 0x202020;
    }
    void TearDown() override
    {
        ClearMixResultCache();
        built.reset();
        ModelFixture::TearDown();
    }
    // Length of one frame in samples, with any fraction dropped: 48000 periods at 25 frames a
    // second give 1920.
    int32_t Frame() const { return static_cast<int32_t>(built->vip->pi_Periods / built->vip->pi_FrameRate); }
    std::vector<int32_t> SceneMarkers() const
    {
        std::vector<int32_t> at;
        for (auto* m = FirstEntry<MarkerListEntry>(&built->vip->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_SCENE)
                at.push_back(m->mle_StartSample);
        return at;
    }
    VideoTestReader reader;
    std::unique_ptr<ArrangementBuilder> built;
    PlayListEntry* clip = nullptr;
};

TEST_F(SceneRecognitionTest, StrongChangesOfTheColourHistogramsAreSceneCuts)
{
    CSceneRecognition recognition;
    ASSERT_TRUE(recognition.Setup(clip));
    // A cut is reported at the first frame of the new scene: 3 to 4 turns bright, 6 to 7 turns
    // dark again.
    EXPECT_EQ(recognition.Run(0, 10 * Frame()), (std::vector<int32_t>{4 * Frame(), 7 * Frame()}));
    // Without this the second run would start with the pictures after frame 7 instead of the dark
    // opening.
    reader[clip].fetches = 0;
    EXPECT_TRUE(recognition.Run(0, 4 * Frame()).empty()) << "the range ends before the first cut";
    // After the refused Setup, Run has to come back empty over the full range, although a usable
    // clip had been set up before.
    EXPECT_FALSE(recognition.Setup(nullptr));
    EXPECT_TRUE(recognition.Run(0, 10 * Frame()).empty());
}

TEST_F(SceneRecognitionTest, RunningItSetsSceneMarkersAtTheCuts)
{
    RunSceneRecognition(clip);
    EXPECT_EQ(SceneMarkers(), (std::vector<int32_t>{4 * Frame(), 7 * Frame()}));
    EXPECT_EQ(CountSceneCuts(built->vip, 0, 10 * Frame()), 2) << "both are strong cuts";
}

TEST_F(SceneRecognitionTest, SplittingCutsEachObjectIntoItsScenesOnItsTrack)
{
    PlayListEntry* unread = built->Add(0, 20 * Frame(), 30 * Frame()); // no frames: stays whole
    // The count of 3 handed over below includes the null entry, which has to be skipped.
    PlayListEntry* objects[] = {clip, unread, nullptr};
    SplitObjectsAtSceneCuts(built->vip, objects, 3);
    std::vector<std::array<int32_t, 4>> parts;
    // Walking the track's own list checks the order of the parts too. Each part's source range
    // moves along with its place on the track, so the second begins at 4 * f in both.
    for (auto* o = FirstEntry<PlayListEntry>(&built->Track(0)->si_PlayListEntryList); o; o = NextEntry(o))
        parts.push_back({o->ple_StartZeit, o->ple_EndZeit, o->ple_StartSample, o->ple_EndSample});
    const int32_t f = Frame();
    EXPECT_EQ(parts,
              (std::vector<std::array<int32_t, 4>>{{0, 4 * f, 0, 4 * f},
                                                   {4 * f, 7 * f, 4 * f, 7 * f},
                                                   {7 * f, 10 * f, 7 * f, 10 * f},
                                                   {20 * f, 30 * f, unread->ple_StartSample, unread->ple_EndSample}}));
}

TEST_F(SceneRecognitionTest, TheAnalysisStateTellsWhyAnObjectCannotBeAnalysed)
{
    EXPECT_EQ(GetVideoAnalysisState(clip), 0);
    EXPECT_EQ(GetVideoAnalysisState(nullptr), 4);
    PlayListEntry* unread = built->Add(0, 20 * Frame(), 30 * Frame()); // the reader knows no pattern for it
    EXPECT_EQ(GetVideoAnalysisState(unread), 2);
    PlayListEntry* picture = built->Add(0, 40 * Frame(), 50 * Frame(), MF_PICTURE);
    // The picture does have a pattern, unlike the object before it, so its state of 2 comes from
    // being a still picture and not from missing frames.
    reader[picture].color = 0x808080;
    EXPECT_EQ(GetVideoAnalysisState(picture), 2);
}

} // namespace
