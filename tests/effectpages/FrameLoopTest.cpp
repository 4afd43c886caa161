// Command 36844: the current object frozen on one frame from the play
// position on, up to where it ended, its grouped sound gone.
#include "EffectPagesFixture.h"

#include "effectpages/FrameLoop.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "views/RangeCursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class FrameLoopTest : public EffectPagesFixture {
protected:
    // Start and end times of a track's objects, in track order.
    std::vector<std::pair<int32_t, int32_t>> Spans(int32_t track)
    {
        std::vector<std::pair<int32_t, int32_t>> spans;
        for (PlayListEntry* o : ObjectsOf(builder->Track(track)))
            spans.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
        return spans;
    }
};

TEST_F(FrameLoopTest, TheFrameAtTheCursorRepeatsUpToTheObjectsEnd)
{
    const int32_t frame = static_cast<int32_t>(FramesToSamples(builder->vip, 1.0));
    ASSERT_GT(frame, 0);
    object->ple_Group = 1;
    builder->Add(1, 48000, 96000, MF_WAVEFILE, 1);
    builder->Add(1, 100000, 120000, MF_WAVEFILE); // not grouped: stays
    SetPlayCursorPos(builder->vip, 60000, -1, 0);

    LoopFrameOfCurrentObject(builder->vip, object);

    // Split at the cursor; the piece from there on is one frame, looped, as long as before.
    ASSERT_EQ(Spans(0), (std::vector<std::pair<int32_t, int32_t>>{{48000, 60000}, {60000, 96000}}));
    const PlayListEntry* frozen = LastEntry<PlayListEntry>(&builder->Track(0)->si_PlayListEntryList);
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->ple_Flags & PLE_LOOP_INIT);
    EXPECT_TRUE(frozen->ple_Flags & PLE_REDRAW);
    EXPECT_EQ(frozen->ple_LoopStart, 12000) << "the source at the cursor";
    EXPECT_EQ(frozen->ple_LoopEnd - frozen->ple_LoopStart, frame);
    // At the original speed the original loop is the same frame.
    EXPECT_EQ(frozen->ple_OrigLoopStart, 12000);
    EXPECT_EQ(frozen->ple_OrigLoopEnd, 12000 + frame);
    // The piece's grouped sound went; the other sound stays.
    EXPECT_EQ(Spans(1), (std::vector<std::pair<int32_t, int32_t>>{{48000, 60000}, {100000, 120000}}));
}

TEST_F(FrameLoopTest, ACursorOutsideTheObjectFreezesItsFirstFrame)
{
    const int32_t frame = static_cast<int32_t>(FramesToSamples(builder->vip, 1.0));
    SetPlayCursorPos(builder->vip, 10000, -1, 0);
    object->ple_Flags3 |= PLE3_CURRENT;

    LoopFrameOfCurrentObject(builder->vip, object);

    ASSERT_EQ(Spans(0), (std::vector<std::pair<int32_t, int32_t>>{{48000, 96000}}));
    EXPECT_TRUE(object->ple_Flags & PLE_LOOP_INIT);
    EXPECT_EQ(object->ple_LoopStart, 0);
    EXPECT_EQ(object->ple_LoopEnd, frame);
    LoopFrameOfCurrentObject(builder->vip, nullptr); // nothing to do
    LoopFrameOfCurrentObject(nullptr, object);
}

} // namespace
