// The wrapper's view of a style project loaded from its VIP file: tracks,
// section markers, the sample that dominates a section and the objects of a
// sample; the conversion between the two projects' rates; the removal of
// generated music and the deletion of its files.
#include "tests/support/EmotionStyle.h"

#include "music/ECAWrapper.h"

#include "model/Sample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using emotionstyle::kBeat;

class ECAWrapperTest : public emotionstyle::EmotionStyleTest {
protected:
    void SetUp() override
    {
        // The base class comes first, as the loops and projects below are made with its helpers.
        EmotionStyleTest::SetUp();
        // The last number is the length in beats: 2 for the bass, 4 for the kit, 16 for the pad
        // and 1 for the bell.
        const std::string bass = Loop("bass", 110, 2), kit = Loop("kit", 880, 4), pad = Loop("pad", 220, 16),
                          bell = Loop("bell", 1760, 1);
        // Objects are given as track, beat and file, markers as beat and name. The markers make
        // two sections, beats 0 to 4 and 4 to 12. The basses fill 0 to 4, the bell 5 to 6, the
        // kits 0 to 8, and the pad runs from 2 to 18 across two markers.
        style = StyleVip({"SO_Bass", "D_Kit", "Pad"},
                         {{0, 0, bass}, {0, 2, bass}, {0, 5, bell}, {1, 0, kit}, {1, 4, kit}, {2, 2, pad}},
                         {{0, "e{Calm 8 16}"}, {4, "e{Calm} A"}, {12, "e{Calm}"}});
        arrangement = UserArrangement();
        ASSERT_NE(arrangement, nullptr);
    }
    // The sample number of the style project's objects of a loop.
    static int32_t SampleOf(CECAWrapper& wrapper, const char* loop)
    {
        // The number is looked up in the loaded project, so the tests need not assume one. A style
        // project has to be open.
        return ObjectSampleId(FirstObjectOf(wrapper.StyleProject(), loop));
    }

    std::string style;
    ProjektInfo* arrangement = nullptr;
};

TEST_F(ECAWrapperTest, WithoutAStyleProjectEveryQuestionHasItsNeutralAnswer)
{
    CECAWrapper wrapper(arrangement);
    // 125 is the tempo given while no style is open, and it comes back after closing.
    EXPECT_EQ(wrapper.GetStyleTempo(), 125.0);
    SECATrack track;
    track.trackIndex = -1;
    EXPECT_FALSE(wrapper.NextTrack(&track));
    // The count starts at 7 so that the 0 below shows it was written.
    int32_t position = 0, sampleId = 0, count = 7, index = 0, trackIndex = 0;
    SECAVIPMarker marker;
    EXPECT_FALSE(wrapper.NextSectionMarker(&position, &marker));
    EXPECT_FALSE(wrapper.MostUsedSampleBetween(&position, &sampleId));
    wrapper.CountObjectsOfSample(0, &count);
    EXPECT_EQ(count, 0);
    SECALoop loop;
    EXPECT_FALSE(wrapper.NextObjectOfSample(0, &loop, &index, &trackIndex));
    // With no style there is no second rate, and the position comes back unchanged.
    EXPECT_EQ(wrapper.ToStyleRate(48000), 48000);
    PlayListEntry withoutSource{};
    wrapper.AddFileToDelete(&withoutSource);
    wrapper.AddFileToDelete(nullptr);
    EXPECT_TRUE(wrapper.FilesToDelete().empty()) << "no source project, no file";
    EXPECT_FALSE(wrapper.OpenStyleProject(nullptr));
    EXPECT_FALSE(wrapper.OpenStyleProject((dir / "style/Missing.VIP").c_str()));
    // Checked after two failed openings, so failure has to put the bit back as well as success.
    EXPECT_EQ(GetArrangerDrawModeOptions() & DRAW_MODE_NO_OVERVIEWS, 0u) << "the draw-mode bit is put back";
}

TEST_F(ECAWrapperTest, StyleProjectGivesItsTracksMarkersTempoAndRates)
{
    CECAWrapper wrapper(arrangement);
    ASSERT_TRUE(wrapper.OpenStyleProject(style.c_str()));
    EXPECT_EQ(GetArrangerDrawModeOptions() & DRAW_MODE_NO_OVERVIEWS, 0u);
    EXPECT_EQ(wrapper.GetStyleTempo(), 120.0);

    std::vector<std::string> names;
    SECATrack track;
    // NextTrack goes on from the index in the track it is given and fills in the next one, so -1
    // starts before the first track.
    track.trackIndex = -1;
    while (wrapper.NextTrack(&track)) {
        names.push_back(track.name);
        EXPECT_EQ(track.sampleRate, 44100);
        EXPECT_EQ(track.trackIndex, int32_t(names.size()) - 1);
    }
    // The walk covers every track of the project, which may have more than the three named ones;
    // the names are compared for the first three.
    ASSERT_EQ(int32_t(names.size()), wrapper.StyleProject()->pi_SampleInfoCount);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"SO_Bass", "D_Kit", "Pad"}));

    std::vector<std::pair<int32_t, std::string>> markers;
    // The search finds the next marker after the position, so it starts at -1 to include the one
    // at 0. Each find moves the position to the marker, which carries the loop forward.
    int32_t position = -1;
    SECAVIPMarker marker;
    while (wrapper.NextSectionMarker(&position, &marker)) {
        EXPECT_EQ(position, marker.position);
        markers.emplace_back(marker.position / kBeat, marker.name);
    }
    EXPECT_EQ(markers,
              (std::vector<std::pair<int32_t, std::string>>{{0, "e{Calm 8 16}"}, {4, "e{Calm} A"}, {12, "e{Calm}"}}));

    // Both conversions scale by the ratio of the two rates, so one second stays one second: 48000
    // samples there are 44100 here.
    EXPECT_EQ(wrapper.ToStyleRate(48000), 44100) << "from the 48000 Hz arrangement";
    EXPECT_EQ(wrapper.ToArrangementRate(44100), 48000);
    EXPECT_EQ(wrapper.ToArrangementRate(-5), -5);
    EXPECT_TRUE(wrapper.OpenStyleProject(style.c_str())) << "a style already open";
    wrapper.CloseStyleProject();
    EXPECT_EQ(wrapper.StyleProject(), nullptr);
    EXPECT_EQ(wrapper.GetStyleTempo(), 125.0);
}

TEST_F(ECAWrapperTest, MostUsedSampleOfASectionIsNeverTheOneGiven)
{
    CECAWrapper wrapper(arrangement);
    ASSERT_TRUE(wrapper.OpenStyleProject(style.c_str()));
    const int32_t bass = SampleOf(wrapper, "bass"), kit = SampleOf(wrapper, "kit"), pad = SampleOf(wrapper, "pad");
    // From 0 to beat 4: bass twice for 4 beats, kit once for 4, pad 2 beats.
    struct Case {
        int32_t fromBeat;
        int32_t given;
        bool found;
        int32_t chosen;
        int32_t endBeat;
    };
    // Without the bass, the kit's 4 beats win over the pad's 2. In the second section the pad
    // covers all 8 beats; without it, the kit from 4 to 8 wins over the single beat of the bell.
    const Case cases[] = {
        {0, 0, true, bass, 4},
        {0, bass, true, kit, 4},
        {0, kit, true, bass, 4},
        // Pad starts before beat 4 and ends after beat 12: the whole section.
        {4, 0, true, pad, 12},
        {4, pad, true, kit, 12},
        {12, 0, false, 0, 0}, // no marker after the last
    };
    for (const Case& c : cases) {
        // Both variables go in and come out: the position as the start of the section and then its
        // end, the sample as the one to leave out and then the one chosen.
        int32_t position = c.fromBeat * kBeat, sampleId = c.given;
        EXPECT_EQ(wrapper.MostUsedSampleBetween(&position, &sampleId), c.found) << c.fromBeat << " " << c.given;
        // When no section follows, the sample keeps its value but the position is set to 0, so a
        // caller cannot go on from it after a failure.
        EXPECT_EQ(sampleId, c.found ? c.chosen : c.given) << c.fromBeat << " " << c.given;
        EXPECT_EQ(position, c.endBeat * kBeat);
    }
}

TEST_F(ECAWrapperTest, ObjectsOfASampleComeInTrackOrderWithTheirPlaces)
{
    CECAWrapper wrapper(arrangement);
    ASSERT_TRUE(wrapper.OpenStyleProject(style.c_str()));
    const int32_t bass = SampleOf(wrapper, "bass"), kit = SampleOf(wrapper, "kit"), bell = SampleOf(wrapper, "bell");
    int32_t count = 0;
    wrapper.CountObjectsOfSample(bass, &count);
    EXPECT_EQ(count, 2);
    wrapper.CountObjectsOfSample(kit, &count);
    EXPECT_EQ(count, 2);

    // Objects are numbered over all tracks: bass 0 and 1, bell 2, kit 3 and 4.
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> found;
    SECALoop loop;
    // The index counts the objects of this sample already passed, not objects of the project, and
    // NextObjectOfSample moves it on. The track index is a result.
    int32_t index = 0, trackIndex = -1;
    while (wrapper.NextObjectOfSample(kit, &loop, &index, &trackIndex)) {
        found.emplace_back(loop.objectInfo.objectIndex, trackIndex, loop.objectInfo.start, loop.objectInfo.end);
        EXPECT_EQ(loop.objectInfo.sampleId, kit);
        // rfind from position 0 tests the beginning, so the name may have something after kit.
        EXPECT_EQ(std::string(loop.objectInfo.name).rfind("kit", 0), 0u) << loop.objectInfo.name;
    }
    EXPECT_EQ(found, (std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>>{{3, 1, 0, 4 * kBeat},
                                                                                  {4, 1, 4 * kBeat, 8 * kBeat}}));
    // Two finds took the index to 2, and the last call, which found nothing, left it there.
    EXPECT_EQ(index, 2);

    // Only the bell lies inside one section (the basses touch its markers),
    // and the answer stays false.
    SECAVIPMarker before, after;
    EXPECT_FALSE(wrapper.SectionBoundsOfSample(bass, &before, &after));
    EXPECT_EQ(before.position, 0);
    EXPECT_EQ(after.position, 0);
    EXPECT_FALSE(wrapper.SectionBoundsOfSample(bell, &before, &after));
    // The bell at beats 5 to 6 lies between the markers at 4 and 12. The bounds are one sample
    // inside them, hence + 1 and - 1.
    EXPECT_EQ(before.position, 4 * kBeat + 1);
    EXPECT_EQ(after.position, 12 * kBeat - 1);
}

TEST_F(ECAWrapperTest, NewStyleRemovesGeneratedMusicAndOnlyItsFilesInTheAudioFolderGo)
{
    // Two generated objects, one of a file in the audio folder and one of a
    // file elsewhere, and one of the user's own.
    const std::string inside = Loop("music", 330, 8, work), outside = Loop("other", 550, 8), own = Loop("own", 440, 8);
    std::vector<PlayListEntry*> objects;
    for (const std::string& file : {inside, outside, own})
        objects.push_back(AddFileToArrangement(file.c_str(), file.c_str(), 5, ENDLESS, arrangement,
                                               INSERT_OPTION_UPDATE_END, 1, 0, 0, -1));
    // Stops the test here if an object could not be added, because the next lines write through
    // the pointers.
    ASSERT_THAT(objects, testing::Not(testing::Contains(nullptr)));
    // This flag is what marks an object as generated. The third object goes without it and has to
    // survive.
    objects[0]->ple_Flags2 |= PLE2_EMOTION_MUSIC;
    objects[1]->ple_Flags2 |= PLE2_EMOTION_MUSIC;
    {
        // The block ends the wrapper's life before the last checks, since its destruction is what
        // deletes the files.
        CECAWrapper wrapper(arrangement);
        ASSERT_TRUE(wrapper.OpenStyleProject(style.c_str()));
        // Opening the style has already taken out the two flagged objects, so from here on
        // objects[0] and objects[1] must not be used.
        EXPECT_EQ(CountObjects(arrangement), 1);
        EXPECT_EQ(FirstEntry<PlayListEntry>(&GetProjektTrackAt(arrangement, 5)->si_PlayListEntryList), objects[2]);
        // Both files are listed, the one outside the audio folder too. The folder decides later,
        // at deletion, which of them goes.
        EXPECT_EQ(wrapper.FilesToDelete().size(), 2u);
        EXPECT_TRUE(std::filesystem::exists(inside)) << "deleted when the wrapper goes";
    }
    EXPECT_FALSE(std::filesystem::exists(inside));
    // The HDP file beside the audio file goes with it.
    EXPECT_FALSE(std::filesystem::exists(work + "/music.HDP"));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(own));
}

} // namespace
