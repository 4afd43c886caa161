// What a style run keeps of objects: colour corrections across an insert,
// group audio, linked numbers, and a video cut with its partner.
#include "ModelFixture.h"
#include "tests/support/ArrangementBuilder.h"

#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "stylewizard/StyleObjectKeeping.h"
#include "stylewizard/VideoStyles.h"

#include <gtest/gtest.h>

namespace {

// Builds small arrangements by hand, runs one style helper on them and reads the changed fields
// straight from the objects. The helpers cover what belongs together around an object: its look
// effects before and after an insert, the audio and pictures of its group, and its link number.
// Save and restore of look effects work as a pair, with the saved copy outliving a wipe of the
// object. The group helpers are handed the arrangement and find partners through the group number
// that Add takes as its last argument.
class StyleObjectKeepingTest : public ModelFixture {};

TEST_F(StyleObjectKeepingTest, LostColourCorrectionsComeBackSwitchedOn)
{
    ArrangementBuilder arrangement(1);
    PlayListEntry* o = arrangement.Add(0, 0, 1000, MF_PICTURE);
    o->ple_FXValues[RFX_BRIGHTNESS] = 30;
    o->ple_FXValues[RFX_CONTRAST] = 20;
    o->ple_FXValues[RFX_CLRCORR_LEVEL] = 5;
    o->ple_FXValues[RFX_CLRCORR_ANGLE] = 90;
    o->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE] = 1;
    o->ple_FXValues[FX_3D_XPOSITION] = 7;
    const ObjectLookEffects saved = SaveObjectLookEffects(o);
    // Wipes all the values as an insert might, so whatever is non-zero after the restore came from
    // the saved copy or from the lines that follow.
    for (int32_t& v : o->ple_FXValues)
        v = 0;
    // Contrast was saved as 20 and is 50 now. A value that is not zero at restore time wins over
    // the saved one, so 20 must not return.
    o->ple_FXValues[RFX_CONTRAST] = 50; // changed by the insert: kept
    // The three auto values come back as one set. Saved were red 1 and green 0, so the 3 written
    // here has to give way to the saved 0 instead of counting as a change by the insert.
    o->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR] = 3;
    RestoreObjectLookEffects(o, saved);
    EXPECT_EQ(o->ple_FXValues[RFX_BRIGHTNESS], 30);
    EXPECT_TRUE(SFXIsActive(o, RFX_BRIGHTNESS));
    EXPECT_EQ(o->ple_FXValues[RFX_CONTRAST], 50);
    EXPECT_EQ(o->ple_FXValues[RFX_CLRCORR_LEVEL], 5);
    EXPECT_EQ(o->ple_FXValues[RFX_CLRCORR_ANGLE], 90) << "the angle comes with the level";
    EXPECT_EQ(o->ple_FXValues[FX_3D_XPOSITION], 0) << "not a colour correction";
    EXPECT_EQ(o->ple_FXValues[FX_COLOR_RED_AUTO_EXPOSURE], 1);
    EXPECT_EQ(o->ple_FXValues[FX_COLOR_GREEN_AUTO_COLOR], 0) << "auto exposure alone clears the colours";
    EXPECT_FALSE(SFXIsActive(o, FX_COLOR_GREEN_AUTO_COLOR));

    // Second round with the whole set on: all three must return as 2 and be active, which the
    // first round could not show because only red was set there.
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
        o->ple_FXValues[id] = 2;
    const ObjectLookEffects all = SaveObjectLookEffects(o);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR})
        o->ple_FXValues[id] = 0;
    RestoreObjectLookEffects(o, all);
    for (int32_t id : {FX_COLOR_RED_AUTO_EXPOSURE, FX_COLOR_GREEN_AUTO_COLOR, FX_COLOR_BLUE_AUTO_COLOR}) {
        EXPECT_EQ(o->ple_FXValues[id], 2) << id;
        EXPECT_TRUE(SFXIsActive(o, id)) << id;
    }
}

TEST_F(StyleObjectKeepingTest, GroupAudioIsFoundOnEveryTrack)
{
    // One group spread over three tracks: the video has to be left out by its media kind, and the
    // last sound by its group 5 although it shares a track with b.
    ArrangementBuilder arrangement(3);
    arrangement.Add(0, 0, 1000, MF_VIDEO, 4);
    PlayListEntry* a = arrangement.Add(1, 0, 1000, MF_WAVEFILE, 4);
    PlayListEntry* b = arrangement.Add(2, 0, 1000, MF_WAVEFILE, 4);
    arrangement.Add(2, 2000, 3000, MF_WAVEFILE, 5);
    // The result is compared as a vector, so the order counts too: a from the second track comes
    // before b from the third.
    EXPECT_EQ(FindGroupAudioObjects(arrangement.vip, 4), (std::vector<PlayListEntry*>{a, b}));
    EXPECT_TRUE(FindGroupAudioObjects(arrangement.vip, 0).empty());
    const int32_t before = a->ple_Volume;
    // -1.0 is a marker for no change, not a volume, so it is tried first, while the volume is
    // still the one read into before.
    SetGroupAudioVolume(arrangement.vip, 4, -1.0);
    EXPECT_EQ(a->ple_Volume, before) << "-1 leaves the volume";
    SetGroupAudioVolume(arrangement.vip, 4, 0.25);
    // The exact volume for 0.25 is not pinned down, just that it differs from the old one and is
    // the same for both sounds.
    EXPECT_NE(a->ple_Volume, before);
    EXPECT_EQ(a->ple_Volume, b->ple_Volume);
}

TEST_F(StyleObjectKeepingTest, LinkedObjectsOfTheFirstTrackGetFreshNumbers)
{
    ArrangementBuilder arrangement(2);
    PlayListEntry* first = arrangement.Add(0, 0, 1000, MF_VIDEO);
    PlayListEntry* below = arrangement.Add(1, 0, 1000, MF_VIDEO);
    // The shared number 77 is what links the two objects across the tracks.
    first->ple_ObjectNumber = below->ple_ObjectNumber = 77;
    RenumberLinkedObjects(arrangement.vip, below);
    EXPECT_EQ(below->ple_ObjectNumber, 77) << "only the first track is renumbered";
    // The same call with the object of the first track does give a new number. It must differ from
    // 77 and be positive.
    RenumberLinkedObjects(arrangement.vip, first);
    EXPECT_NE(first->ple_ObjectNumber, 77);
    EXPECT_GT(first->ple_ObjectNumber, 0);
}

TEST_F(StyleObjectKeepingTest, GroupedVisualObjectLinesUpByStartOrEnd)
{
    ArrangementBuilder arrangement(2);
    // The object spans 1000 to 3000. On the track below, one group member shares its start and
    // another its end, so the last argument decides between them: true compares starts, false
    // compares ends.
    PlayListEntry* o = arrangement.Add(0, 1000, 3000, MF_VIDEO, 2);
    PlayListEntry* starts = arrangement.Add(1, 1000, 2000, MF_PICTURE, 2);
    PlayListEntry* ends = arrangement.Add(1, 2500, 3000, MF_VIDEO, 2);
    arrangement.Add(1, 4000, 5000, MF_VIDEO, 3);
    EXPECT_EQ(FindGroupedVisualObject(arrangement.vip, arrangement.Track(1), o, true), starts);
    EXPECT_EQ(FindGroupedVisualObject(arrangement.vip, arrangement.Track(1), o, false), ends);
    // The first track holds nothing but the object itself, and an object is not its own partner.
    EXPECT_EQ(FindGroupedVisualObject(arrangement.vip, arrangement.Track(0), o, true), nullptr);
}

// A passage through black from A into B on the first track (A fades out
// over half a second, B in over a quarter) is given to the layers of their
// groups below.
TEST_F(StyleObjectKeepingTest, TheTransitionIntoAStyledObjectReachesItsGroupOnEveryLayer)
{
    ArrangementBuilder arrangement(5);
    const int32_t s = arrangement.vip->pi_Periods;
    // All spans are multiples of s, so a zero here would collapse every object to no length and
    // make the checks below meaningless.
    ASSERT_GT(s, 0);
    PlayListEntry* a = arrangement.Add(0, 0, 10 * s, MF_VIDEO, 1);
    PlayListEntry* b = arrangement.Add(0, 10 * s, 20 * s, MF_VIDEO, 2);
    PlayListEntry* c = arrangement.Add(0, 20 * s, 30 * s, MF_VIDEO, 3);
    a->ple_EndOffset = s / 2;
    b->ple_StartOffset = s / 4;
    for (PlayListEntry* o : {a, b, c})
        o->ple_StyleFlags |= STYLE_MARK_STYLED;
    // The layers match the first track by group number and by a shared edge, for example 10 * s as
    // the start of b and of this picture.
    PlayListEntry* startsWithB = arrangement.Add(1, 10 * s, 20 * s, MF_PICTURE, 2);
    PlayListEntry* endsWithA = arrangement.Add(2, 2 * s, 10 * s, MF_VIDEO, 1);
    PlayListEntry* pairEnd = arrangement.Add(3, 0, 10 * s, MF_VIDEO, 1);
    PlayListEntry* pairStart = arrangement.Add(3, 10 * s, 15 * s, MF_PICTURE, 2);
    // Same span and group as b, so nothing but its media kind can keep the transition away from
    // it.
    PlayListEntry* sound = arrangement.Add(4, 10 * s, 20 * s, MF_WAVEFILE, 2);

    CopyTransitionsToGroups(arrangement.vip);
    EXPECT_EQ(startsWithB->ple_StartOffset, s / 4);
    EXPECT_EQ(startsWithB->ple_EndOffset, s / 2) << "ends with B, which is not the track's last";
    EXPECT_EQ(endsWithA->ple_EndOffset, s / 2);
    EXPECT_EQ(endsWithA->ple_StartOffset, 0);
    EXPECT_EQ(pairEnd->ple_EndOffset, s / 2) << "the pair takes the transition";
    EXPECT_EQ(pairStart->ple_StartOffset, s / 4);
    EXPECT_EQ(pairStart->ple_EndOffset, 0) << "ends before B";
    EXPECT_EQ(sound->ple_StartOffset, 0) << "audio is no layer";
    EXPECT_EQ(c->ple_StartOffset, 0) << "B into C is a plain cut";
}

TEST_F(StyleObjectKeepingTest, VideoIsCutInItsFirstHalfWithItsPartner)
{
    ArrangementBuilder arrangement(2);
    PlayListEntry* video = arrangement.Add(0, 0, 4000, MF_VIDEO, 1);
    PlayListEntry* sound = arrangement.Add(1, 0, 4000, MF_WAVEFILE, 1);
    // The refused cuts come first, since a successful one shortens the video to 1000 and moves its
    // middle. Here the position is fine and the false flag alone prevents the cut.
    EXPECT_EQ(SplitObjectWithPartner(arrangement.vip, video, 1000, false), 0);
    // The middle of 0 to 4000 is 2000, and it already counts as the second half: the limit itself
    // is excluded.
    EXPECT_EQ(SplitObjectWithPartner(arrangement.vip, video, 2000, true), 0) << "the second half";
    EXPECT_EQ(SplitObjectWithPartner(arrangement.vip, video, 1000, true), 1);
    EXPECT_EQ(video->ple_EndZeit, 1000);
    EXPECT_EQ(sound->ple_EndZeit, 1000);
    PlayListEntry* piece = NextEntry(video);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->ple_StartZeit, 1000);
    EXPECT_TRUE(piece->ple_StyleFlags & STYLE_MARK_STYLED);
    EXPECT_EQ(piece->ple_Group, NextEntry(sound)->ple_Group) << "the new pieces stay together";
    EXPECT_NE(piece->ple_Group, video->ple_Group) << "apart from the old ones";
    // 6000 lies 1000 into a picture 4000 long, inside its first half and with the flag set, so
    // neither the position nor the flag explains the 0.
    PlayListEntry* picture = arrangement.Add(0, 5000, 9000, MF_PICTURE);
    EXPECT_EQ(SplitObjectWithPartner(arrangement.vip, picture, 6000, true), 0);
}

} // namespace
