// The drag engine in every drag mode, as tables on small arrangements: the
// selected objects, the grabbed one, a drag mode and an offset, and where
// edges, fades and volumes end up.
#include "ArrangementBuilder.h"
#include "EditTestSupport.h"
#include "ModelFixture.h"

#include "model/DragModes.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "core/SettingsServices.h"

#include <algorithm>
#include <vector>

namespace {

// Runs single drag steps against small arrangements. Add makes selected objects, so a case that
// needs a bystander clears PLE_SELECTED itself, and Drag returns the offset that was really
// applied. SetUp puts the object mouse mode in place before each test, so a test that changes the
// mode does not affect the next one.
class DragModesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    }

    // An object whose source has `before` samples in front of its start.
    PlayListEntry* Add(ArrangementBuilder& b, int32_t track, int32_t start, int32_t end, uint32_t media = AUDIO,
                       int32_t before = 0)
    {
        // One arrangement sample matches one source sample: [5000, 8000) with 1000 in front plays
        // source [1000, 4000). The current and the original source range are set alike, so the
        // drag starts from an untrimmed object.
        PlayListEntry* o = b.Add(track, start, end, media);
        o->ple_StartSample = o->ple_OrigStartSample = before;
        o->ple_EndSample = o->ple_OrigEndSample = before + end - start;
        o->ple_Flags |= PLE_SELECTED;
        return o;
    }

    static int32_t Drag(ProjektInfo* p, int modeSwitch, PlayListEntry* grabbed, int32_t dt, int32_t dtrack = 0,
                        uint32_t flags = 0)
    {
        // The drag mode is state shared outside the project. It is cleared before the switch is
        // set and again after the step, because a leftover switch would turn the next plain move
        // into a trim or a fade. A negative modeSwitch sets no switch, which means a plain move.
        ClearMoveState();
        if (modeSwitch >= 0)
            SetMoveStateSwitch(modeSwitch);
        // Both offsets go in by address, and the engine writes back what limits and snapping have
        // left of them. The track offset ends in this local copy; a caller that needs it has to
        // call the engine directly.
        MoveSelectedObjects(p, p, &dt, &dtrack, grabbed, 0, flags);
        ClearMoveState();
        return dt;
    }

    ModelCallTablesScope callTables;
};

TEST_F(DragModesTest, TrimsTakeTheObjectsOnTheGrabbedEdgeAndTheSmallerLimitWins)
{
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t dt, applied;
        int32_t startA, endA, startB, endB, startC, endC;
    };
    // A and B start together (A has 1000 samples of material in front, B
    // 3000) and end within one sample; C starts and ends elsewhere.
    // clang-format off
    const Row rows[] = {
        {"start trim by the smaller limit", MOVE_START_EDGE, -2000, -1000, 4000, 8000, 4000, 7999, 6000, 9000},
        {"start trim inside both limits", MOVE_START_EDGE, -500, -500, 4500, 8000, 4500, 7999, 6000, 9000},
        {"end trim within one sample", MOVE_END_EDGE, 700, 700, 5000, 8700, 5000, 8699, 6000, 9000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(3);
        b.vip->pi_TimeUnit = 1;
        b.vip->pi_Size = 100000;
        PlayListEntry* a = Add(b, 0, 5000, 8000, AUDIO, 1000);
        PlayListEntry* bb = Add(b, 1, 5000, 7999, AUDIO, 3000);
        PlayListEntry* c = Add(b, 2, 6000, 9000, AUDIO, 3000);
        // A start trim of -2000 needs 2000 samples in front of each object. A has 1000 and B 3000,
        // so both stop at -1000 and still begin together. C is selected as well, but it does not
        // share the grabbed edge and stays.
        EXPECT_EQ(Drag(b.vip, r.modeSwitch, a, r.dt), r.applied);
        EXPECT_EQ(a->ple_StartZeit, r.startA);
        EXPECT_EQ(a->ple_EndZeit, r.endA);
        EXPECT_EQ(bb->ple_StartZeit, r.startB);
        // Ends within one sample move together but are not made equal: 7999 + 700 = 8699 beside
        // A's 8700.
        EXPECT_EQ(bb->ple_EndZeit, r.endB);
        EXPECT_EQ(c->ple_StartZeit, r.startC);
        EXPECT_EQ(c->ple_EndZeit, r.endC);
        // The source range has to change by the same amount as the time range, or the two lengths
        // would part.
        EXPECT_EQ(a->ple_EndZeit - a->ple_StartZeit, a->ple_EndSample - a->ple_StartSample);
    }
}

TEST_F(DragModesTest, FadesStayInsideTheObjectAndACrossfadeMovesTheNeighbour)
{
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t dt, applied;
        int32_t fadeIn, fadeOut;
    };
    // An object [0, 10000) with a fade-in of 2000 and a fade-out of 3000.
    // clang-format off
    const Row rows[] = {
        {"fade-out shorter", MOVE_FADE_OUT, 1000, 1000, 2000, 2000},
        {"fade-out never negative", MOVE_FADE_OUT, 5000, 3000, 2000, 0},
        {"fade-out handle stops at the fade-in end", MOVE_FADE_OUT, -9000, -5000, 2000, 8000},
        {"fade-in longer", MOVE_FADE_IN, 1000, 1000, 3000, 3000},
        {"fade-in never negative", MOVE_FADE_IN, -5000, -2000, 0, 3000},
        {"fade-in handle stops at the fade-out start", MOVE_FADE_IN, 9000, 5000, 7000, 3000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(1);
        b.vip->pi_TimeUnit = 1;
        PlayListEntry* o = Add(b, 0, 0, 10000);
        // The handles sit at 2000 and at 10000 - 3000 = 7000. The permanent and the temporary
        // offsets start out equal.
        o->ple_StartOffset = o->ple_TempStartOffset = 2000;
        o->ple_EndOffset = o->ple_TempEndOffset = 3000;
        // The offset moves the handle, not the length of the fade: +1000 takes the fade-out handle
        // from 7000 to 8000 and shortens the fade to 2000. The handles may meet but not cross, so
        // -9000 on the fade-out is cut to -5000, at 2000, and +9000 on the fade-in to 5000, at
        // 7000.
        EXPECT_EQ(Drag(b.vip, r.modeSwitch, o, r.dt), r.applied);
        EXPECT_EQ(o->ple_StartOffset, r.fadeIn);
        EXPECT_EQ(o->ple_EndOffset, r.fadeOut);
        EXPECT_EQ(o->ple_StartZeit, 0);
        EXPECT_EQ(o->ple_EndZeit, 10000);
    }
}

TEST_F(DragModesTest, FadeHandlesOnACrossfadeMoveTheNeighbourWithinTheGrabbedObject)
{
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t dt, applied;
        int32_t prevEnd, nextStart;
    };
    // prev [0, 3000) crossfades into the grabbed [2000, 6000), which
    // crossfades into next [5000, 9000).
    // clang-format off
    const Row rows[] = {
        {"fade-in handle: prev ends later", MOVE_FADE_IN, 500, 500, 3500, 5000},
        {"prev never beyond the grabbed end", MOVE_FADE_IN, 5000, 3000, 6000, 5000},
        {"prev never before the grabbed start", MOVE_FADE_IN, -2000, -1000, 2000, 5000},
        {"fade-out handle: next starts earlier", MOVE_FADE_OUT, -1000, -1000, 3000, 4000},
        {"next never before the grabbed start", MOVE_FADE_OUT, -4000, -3000, 3000, 2000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(1);
        b.vip->pi_TimeUnit = 1;
        PlayListEntry* prev = Add(b, 0, 0, 3000, AUDIO, 5000);
        PlayListEntry* grabbed = Add(b, 0, 2000, 6000, AUDIO, 5000);
        PlayListEntry* next = Add(b, 0, 5000, 9000, AUDIO, 5000);
        // The neighbours leave the selection and are tied to the grabbed object by crossfade flags
        // on both sides of each overlap. Whatever happens to them then comes from the fade handle
        // and not from being selected.
        prev->ple_Flags = (prev->ple_Flags & ~PLE_SELECTED) | PLE_CROSSFADE_NEXT;
        next->ple_Flags = (next->ple_Flags & ~PLE_SELECTED) | PLE_CROSSFADE_PREV;
        grabbed->ple_Flags |= PLE_CROSSFADE_PREV | PLE_CROSSFADE_NEXT;
        // On a crossfade the fade-in handle is the end of prev and the fade-out handle the start
        // of next, and both are held inside the grabbed range. The end of prev at 3000 can go 3000
        // later, to 6000, or 1000 earlier, to 2000; the start of next at 5000 can go 3000 earlier,
        // to 2000.
        EXPECT_EQ(Drag(b.vip, r.modeSwitch, grabbed, r.dt), r.applied);
        EXPECT_EQ(prev->ple_EndZeit, r.prevEnd);
        EXPECT_EQ(next->ple_StartZeit, r.nextStart);
        // The grabbed object keeps its range, and the neighbours keep their far ends; what changes
        // is the length of the overlap.
        EXPECT_EQ(grabbed->ple_StartZeit, 2000);
        EXPECT_EQ(grabbed->ple_EndZeit, 6000);
        EXPECT_EQ(prev->ple_StartZeit, 0);
        EXPECT_EQ(next->ple_EndZeit, 9000);
    }
}

TEST_F(DragModesTest, VolumeKeepsToTheMediaClassOfTheGrabbedObject)
{
    ArrangementBuilder b(4);
    PlayListEntry* video = Add(b, 0, 0, 1000, MF_VIDEO);
    PlayListEntry* picture = Add(b, 1, 0, 1000, MF_PICTURE);
    PlayListEntry* audio = Add(b, 2, 0, 1000, AUDIO);
    PlayListEntry* generated = Add(b, 3, 0, 1000, MF_EFFECT);
    PlayListEntry* unselected = Add(b, 3, 2000, 3000, MF_VIDEO);
    unselected->ple_Flags &= ~PLE_SELECTED;
    for (PlayListEntry* o : {video, picture, audio, generated, unselected})
        o->ple_Volume = 0xFFFF;
    // A volume drag spreads the value that the grabbed object already has, so the value is set
    // first and the offset is 0. Video and picture form one class and audio another. The
    // unselected video shows that belonging to the class is not enough.
    video->ple_Volume = 20000;
    EXPECT_EQ(Drag(b.vip, MOVE_VOLUME, video, 0), 0);
    EXPECT_EQ(picture->ple_Volume, 20000);
    EXPECT_EQ(audio->ple_Volume, 0xFFFF);
    EXPECT_EQ(generated->ple_Volume, 0xFFFF) << "a generated medium never takes a volume";
    EXPECT_EQ(unselected->ple_Volume, 0xFFFF);

    b.Track(1)->si_Flags |= SI_LOCKED;
    video->ple_Volume = 25000;
    Drag(b.vip, MOVE_VOLUME, video, 0);
    EXPECT_EQ(picture->ple_Volume, 20000) << "a locked track keeps its objects";
    b.Track(1)->si_Flags &= ~SI_LOCKED;

    // The same rule from the other side: the sound's 30000 reaches neither the picture nor the
    // video.
    audio->ple_Volume = 30000;
    Drag(b.vip, MOVE_VOLUME, audio, 0);
    EXPECT_EQ(picture->ple_Volume, 20000);
    EXPECT_EQ(video->ple_Volume, 25000);
    EXPECT_EQ(audio->ple_StartZeit, 0) << "a volume drag moves nothing";
}

// Snaps every position to a grid of 100 samples.
int32_t SnapToHundreds(ProjektInfo*, int32_t position, double, uint32_t) { return (position + 50) / 100 * 100; }

TEST_F(DragModesTest, TheOffsetSnapsAtTheGrabbedEdgeAndMeasuringGivesTheCallersOffset)
{
    GetViewServices().SnapPositionToTargets = &SnapToHundreds;
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t dt;
        uint32_t flags;
        int32_t applied, start, end;
    };
    // An object [1030, 2030) with 3000 samples of material in front.
    // clang-format off
    const Row rows[] = {
        {"a move snaps the start", -1, 1234, 0, 1270, 2300, 3300},
        {"measuring without a limit: the caller's offset", -1, 1234, PLACE_CONSTRAIN_ONLY, 1234, 1030, 2030},
        {"measuring held at the arrangement start", -1, -5000, PLACE_CONSTRAIN_ONLY, -1030, 1030, 2030},
        {"an end trim snaps the end", MOVE_END_EDGE, 120, 0, 170, 1030, 2200},
        {"a start trim snaps the start", MOVE_START_EDGE, -120, 0, -130, 900, 2030},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(1);
        b.vip->pi_TimeUnit = 1;
        b.vip->pi_Size = 100000;
        PlayListEntry* o = Add(b, 0, 1030, 2030, AUDIO, 3000);
        // The grabbed edge lands on the grid, not the offset: 1030 + 1234 = 2264 goes to 2300, so
        // 1270 is applied. In the end trim 2030 + 120 = 2150 is a tie and goes up to 2200, giving
        // 170. With PLACE_CONSTRAIN_ONLY nothing moves and the offset comes back unsnapped, cut
        // only where the start would fall below 0.
        EXPECT_EQ(Drag(b.vip, r.modeSwitch, o, r.dt, 0, r.flags), r.applied);
        EXPECT_EQ(o->ple_StartZeit, r.start);
        EXPECT_EQ(o->ple_EndZeit, r.end);
    }
}

TEST_F(DragModesTest, TheSnapTargetIsSummedBeyondThirtyTwoBits)
{
    // 0x7FFFFF00 + 0x200 wraps to a negative target in 32 bits, which
    // would be held at 0; in 64 bits it is held at 0x7FFFFFFF.
    ArrangementBuilder b(1);
    PlayListEntry* o = Add(b, 0, 0x7FFFFF00, 0x7FFFFF10);
    // SnapDragDelta is called without Drag here, so the case has to clear the shared drag mode
    // itself, before and after.
    ClearMoveState();
    int32_t d = 0x200;
    SnapDragDelta(b.vip, o, &d);
    EXPECT_EQ(d, 0xFF);
    SetMoveStateSwitch(MOVE_START_TRIM); // the content shift snaps the source position
    o->ple_StartSample = 0x7FFFFF00;
    // A content shift runs against its offset: a negative one raises the source position.
    // 0x7FFFFF00 + 0x200 is again held at 0x7FFFFFFF, which leaves 0xFF, this time with a minus
    // sign.
    d = -0x200;
    SnapDragDelta(b.vip, o, &d);
    EXPECT_EQ(d, -0xFF);
    ClearMoveState();
}

// In a time-code project a sound's material offset is put on the frame
// grid, which can hold its end at the end of its material: the picture
// that ended with it is brought back to its end, unless the option word
// keeps the sound out of the drag.
TEST_F(DragModesTest, ObjectsThatEndedTogetherAreBroughtBackTogether)
{
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t dt, material;
        bool keepSound;
        int32_t pictureEnd, soundEnd;
    };
    const Row rows[] = {
        {"an end trim held at the material", MOVE_END_EDGE, 2000, 13500, false, 11736, 11736},
        {"a kept sound parts on purpose", MOVE_END_EDGE, 2000, 13500, true, 12000, 10000},
        {"a move held at the material", -1, 100, 11500, false, 9736, 9736},
        {"a kept sound stays", -1, 100, 11500, true, 10100, 10000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(2);
        b.vip->pi_TimeUnit = TIMEUNIT_SMPTE;
        b.vip->pi_Periods = 44100;
        b.vip->pi_FrameRate = 25.0; // 1764 samples a frame
        b.vip->pi_Size = 100000;
        PlayListEntry* picture = Add(b, 0, 0, 10000, MF_VIDEO);
        PlayListEntry* sound = Add(b, 1, 0, 10000, AUDIO, 1000);
        // The table gives the material in samples per channel, while si_Size counts all channels.
        // The factor is at least 1, so a channel count of 0 does not empty the material.
        sound->ple_SI->si_Size = r.material * std::max<int32_t>(1, sound->ple_SI->si_Channels);
        if (r.keepSound)
            sound->ple_Flags |= PLE_AUDIO_MARK;
        // The option service is replaced for the drag alone and put back right after it. Both keep
        // options are on in every row, so the mark on the sound decides whether it takes part.
        const auto saved = GetSettingsServices().GetProgramOptionFlags.Provided();
        GetSettingsServices().GetProgramOptionFlags = [] {
            return OPTION_KEEP_MARKED_IN_TRIMS | OPTION_KEEP_MARKED_IN_MOVES;
        };
        // In the first row the sound's offset of 1000 goes to the frame position 1764. That leaves
        // 13500 - 1764 = 11736 samples of material, so the sound ends there and not at 12000, and
        // the picture is brought back to the same end.
        Drag(b.vip, r.modeSwitch, picture, r.dt);
        GetSettingsServices().GetProgramOptionFlags = saved;
        EXPECT_EQ(picture->ple_EndZeit, r.pictureEnd);
        EXPECT_EQ(sound->ple_EndZeit, r.soundEnd);
        // Bringing the picture's end back must shorten its source range too, not just its place in
        // the arrangement.
        EXPECT_EQ(picture->ple_EndSample - picture->ple_StartSample, picture->ple_EndZeit - picture->ple_StartZeit);
    }
}

// A fade step moves a cross-faded neighbour's end on its own: with the
// neighbour and the sound that ends with it selected, the lengthened
// cross-fade stays.
TEST_F(DragModesTest, AFadeStepLeavesTheSoundUnderTheNeighbourApart)
{
    ArrangementBuilder b(2);
    b.vip->pi_TimeUnit = TIMEUNIT_SAMPLES;
    PlayListEntry* prev = Add(b, 0, 0, 3000, AUDIO, 5000);
    PlayListEntry* grabbed = Add(b, 0, 2000, 6000, AUDIO, 5000);
    PlayListEntry* sound = Add(b, 1, 0, 3000, AUDIO, 5000);
    prev->ple_Flags |= PLE_CROSSFADE_NEXT;
    grabbed->ple_Flags |= PLE_CROSSFADE_PREV;
    // The neighbour and the sound are both selected and both end at 3000 before the step. The
    // neighbour's end moves because of the crossfade, not as part of a common trim, so the parting
    // of the two ends is wanted here.
    EXPECT_EQ(Drag(b.vip, MOVE_FADE_IN, grabbed, 500), 500);
    EXPECT_EQ(prev->ple_EndZeit, 3500);
    EXPECT_EQ(sound->ple_EndZeit, 3000);
}

// The source-end and join marks live for one drag step of a time-code
// project; elsewhere they are left alone.
TEST_F(DragModesTest, ATimeCodeStepEndsTheSourceEndAndJoinMarks)
{
    for (const int32_t unit : {TIMEUNIT_SMPTE, TIMEUNIT_SAMPLES}) {
        SCOPED_TRACE(unit);
        ArrangementBuilder b(1);
        b.vip->pi_TimeUnit = unit;
        b.vip->pi_Size = 100000;
        PlayListEntry* moved = Add(b, 0, 1000, 2000);
        moved->ple_Flags3 |= PLE3_ENDS_AT_MATERIAL_END;
        moved->ple_Flags4 |= PLE4_JOINED_PREV | PLE4_JOINED_NEXT;
        // The measuring pass comes first and already ends the marks in the time-code project,
        // although it moves nothing; the placing pass then starts without them. With the sample
        // unit the marks outlive both passes.
        for (const uint32_t flags : {uint32_t{PLACE_CONSTRAIN_ONLY}, uint32_t{0}}) {
            Drag(b.vip, -1, moved, 100, 0, flags);
            const bool kept = unit != TIMEUNIT_SMPTE;
            EXPECT_EQ((moved->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END) != 0, kept) << flags;
            EXPECT_EQ((moved->ple_Flags4 & (PLE4_JOINED_PREV | PLE4_JOINED_NEXT)) != 0, kept) << flags;
        }
    }
}

TEST_F(DragModesTest, ATrackDeltaLandsObjectsBehindEqualStarts)
{
    ArrangementBuilder b(2);
    PlayListEntry* moved = Add(b, 0, 1000, 2000);
    PlayListEntry* there = Add(b, 1, 1000, 1500);
    there->ple_Flags &= ~PLE_SELECTED;
    // The engine is called directly because Drag hands back the time offset alone, and this case
    // also checks the track offset.
    int32_t dt = 0, dtrack = 1;
    MoveSelectedObjects(b.vip, b.vip, &dt, &dtrack, moved, 0, 0);
    EXPECT_EQ(dtrack, 1);
    // Both objects now start at 1000 on track 1. The one that was there keeps its place in the
    // list, and the newcomer is put in behind it.
    EXPECT_EQ(FirstEntry<PlayListEntry>(&b.Track(1)->si_PlayListEntryList), there);
    EXPECT_EQ(NextEntry(there), moved);
}

TEST_F(DragModesTest, ALinkedPartnerOverlappingByAtMostHalfMovesInsteadOfTrimming)
{
    struct Row {
        const char* name;
        int modeSwitch;
        int32_t partnerStart, partnerEnd;
        uint32_t partnerFlags2;
        int32_t expectedStart, expectedEnd;
    };
    // The grabbed object is [10000, 20000); the drag moves its edge by 500.
    // clang-format off
    const Row rows[] = {
        {"end trim: a short partner moves", MOVE_END_EDGE, 16000, 20000, PLE2_FOLLOWS_LINK_PARTNER, 16500, 20500},
        {"end trim: a long partner is trimmed", MOVE_END_EDGE, 12000, 20000, PLE2_FOLLOWS_LINK_PARTNER, 12000, 20500},
        {"end trim: without the follow bit it is trimmed", MOVE_END_EDGE, 16000, 20000, 0, 16000, 20500},
        {"start trim: a short partner moves", MOVE_START_EDGE, 10000, 14000, PLE2_FOLLOWS_LINK_PARTNER, 10500, 14500},
        {"start trim: a long partner is trimmed", MOVE_START_EDGE, 10000, 18000, PLE2_FOLLOWS_LINK_PARTNER, 10500, 18000},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ArrangementBuilder b(2);
        b.vip->pi_TimeUnit = 1;
        b.vip->pi_Size = 100000;
        PlayListEntry* grabbed = Add(b, 0, 10000, 20000, AUDIO, 5000);
        PlayListEntry* partner = Add(b, 1, r.partnerStart, r.partnerEnd, AUDIO, 5000);
        partner->ple_LinkSlot = 1;
        partner->ple_Flags2 |= r.partnerFlags2;
        // The overlap is measured against the 10000 samples of the grabbed object. A partner from
        // 16000 to 20000 covers 4000 of them, less than half, so it moves as a whole by 500; one
        // from 12000 to 20000 covers 8000, so just its edge moves. Without the follow bit the
        // short partner is trimmed as well.
        Drag(b.vip, r.modeSwitch, grabbed, 500);
        EXPECT_EQ(partner->ple_StartZeit, r.expectedStart);
        EXPECT_EQ(partner->ple_EndZeit, r.expectedEnd);
    }
}

TEST_F(DragModesTest, LinkedClustersSkipTrackFourAndReachTwoTracksBelowAVideoOnTrackZero)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    ArrangementBuilder b(6);
    // The objects form a chain in which each overlaps just its direct neighbours, so onThree can
    // be reached through onTwo alone. onFive depends on onFour, and because track 4 is passed
    // over, the chain ends before it.
    PlayListEntry* video = Add(b, 0, 1000, 2000, MF_VIDEO);
    PlayListEntry* onTwo = Add(b, 2, 1500, 2500);
    PlayListEntry* onThree = Add(b, 3, 2400, 3000);
    PlayListEntry* onFour = Add(b, 4, 2800, 3500);
    PlayListEntry* onFive = Add(b, 5, 3400, 4000);
    for (PlayListEntry* o : {onTwo, onThree, onFour, onFive})
        o->ple_Flags &= ~PLE_SELECTED;
    ClearMoveState();
    PrepareDragSelection(b.vip, video, 1000, 0, 0);
    EXPECT_TRUE(video->ple_Flags & PLE_RIPPLE_MARK) << "the selection becomes the drag members";
    EXPECT_TRUE(onTwo->ple_Flags & PLE_SELECTED) << "two tracks below a video on track 0";
    EXPECT_TRUE(onThree->ple_Flags & PLE_SELECTED) << "and on from there";
    EXPECT_FALSE(onFour->ple_Flags & PLE_SELECTED) << "track 4 never joins";
    EXPECT_FALSE(onFive->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(onTwo->ple_Flags & PLE_RIPPLE_MARK) << "the cluster is no drag member";

    video->ple_SelectFlags |= SELECT_NO_LINKED_SEARCH;
    // The second pass must not see the result of the first: onTwo is deselected and the linked
    // marks are removed throughout the project, so onTwo could be selected again by a new search
    // alone.
    onTwo->ple_Flags &= ~PLE_SELECTED;
    ClearProjektObjectBits(b.vip, &PlayListEntry::ple_Flags3, PLE3_LINKED_MARK, false);
    PrepareDragSelection(b.vip, video, 1000, 0, 0);
    EXPECT_FALSE(onTwo->ple_Flags & PLE_SELECTED) << "no search from this object";
}

// The cluster reaches objects that start up to a frame after an object's
// end, but none that end before its start; an object that moves with the
// selection anyway is marked without being selected.
TEST_F(DragModesTest, TheLinkedSearchGivesAFrameAfterAnObjectButNoneBeforeIt)
{
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    ArrangementBuilder b(2);
    b.vip->pi_Periods = 44100;
    b.vip->pi_FrameRate = 25.0; // 1764 samples a frame
    PlayListEntry* video = Add(b, 0, 10000, 20000, MF_VIDEO);
    PlayListEntry* before = Add(b, 1, 5000, 9500);
    PlayListEntry* kept = Add(b, 1, 12000, 15000);
    PlayListEntry* after = Add(b, 1, 21000, 25000);
    PlayListEntry* far = Add(b, 1, 40000, 45000);
    for (PlayListEntry* o : {before, kept, after, far})
        o->ple_Flags &= ~PLE_SELECTED;
    kept->ple_SelectFlags |= SELECT_MOVES_WITH_SELECTION;
    ClearMoveState();
    PrepareDragSelection(b.vip, video, 10000, 0, 0);
    // This gap is shorter than a frame and still too wide, while 1000 samples behind the end are
    // accepted below. The frame of tolerance works in one direction.
    EXPECT_FALSE(before->ple_Flags3 & PLE3_LINKED_MARK) << "ends 500 samples before the start";
    EXPECT_TRUE(kept->ple_Flags3 & PLE3_LINKED_MARK);
    EXPECT_FALSE(kept->ple_Flags & PLE_SELECTED) << "it moves with the selection already";
    EXPECT_TRUE(after->ple_Flags3 & PLE3_LINKED_MARK) << "starts 1000 samples after the end";
    EXPECT_TRUE(after->ple_Flags & PLE_SELECTED);
    EXPECT_FALSE(far->ple_Flags3 & PLE3_LINKED_MARK);
}

// A content shift gives the object's source the new range of its material.
TEST_F(DragModesTest, AContentShiftGivesTheSourceTheShiftedMaterialRange)
{
    GetViewServices().SnapPositionToTargets = &SnapToHundreds;
    ArrangementBuilder b(1);
    b.vip->pi_TimeUnit = 1; // no frame grid for the material offset
    ArrangementBuilder source(1);
    PlayListEntry* o = Add(b, 0, 1000, 5000, AUDIO, 3000);
    o->ple_PI = source.vip;
    // The offset runs against the source: 3000 - 500 = 2500, which is already a multiple of 100,
    // so snapping leaves the 500 unchanged.
    EXPECT_EQ(Drag(b.vip, MOVE_START_TRIM, o, 500), 500);
    EXPECT_EQ(o->ple_StartSample, 2500);
    EXPECT_EQ(o->ple_EndZeit, 5500);
    EXPECT_EQ(source.vip->RangeInfo.ri_Left, 2500);
    EXPECT_EQ(source.vip->RangeInfo.ri_Right, o->ple_EndSample);
    // The source builder is declared last and so destroyed first. The object has to let go of its
    // project before that, or it would hold a dangling pointer while its own arrangement is taken
    // down.
    o->ple_PI = nullptr;
}

// A sound trimmed or faded shows the frame of the selected picture moving
// with it; a move, a grabbed picture and a sound alone show nothing here.
TEST_F(DragModesTest, ASoundDraggedAtAnEdgeShowsTheFrameOfItsPicture)
{
    // The lambda captures nothing, so its record is static and has to be emptied before each row.
    static std::vector<PlayListEntry*> shown;
    shown.clear();
    GetViewServices().ShowDragInfo = [](ProjektInfo*, PlayListEntry* o) { shown.push_back(o); };
    struct Row {
        const char* name;
        int modeSwitch;
        bool grabPicture, withPicture, shows;
    };
    // clang-format off
    const Row rows[] = {
        {"an end trim", MOVE_END_EDGE, false, true, true},
        {"a fade-in", MOVE_FADE_IN, false, true, true},
        {"a content shift", MOVE_START_TRIM, false, true, true},
        {"a move", -1, false, true, false},
        {"the picture grabbed", MOVE_END_EDGE, true, true, false},
        {"no picture selected", MOVE_END_EDGE, false, false, false},
    };
    // clang-format on
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        shown.clear();
        ArrangementBuilder b(2);
        b.vip->pi_TimeUnit = 1;
        PlayListEntry* picture = Add(b, 0, 1000, 5000, MF_VIDEO, 3000);
        PlayListEntry* sound = Add(b, 1, 1000, 5000, AUDIO, 3000);
        if (!r.withPicture)
            picture->ple_Flags &= ~PLE_SELECTED;
        Drag(b.vip, r.modeSwitch, r.grabPicture ? picture : sound, -200);
        // The whole list is compared, so the picture has to be shown exactly once in the rows that
        // show it, and nothing at all in the others.
        EXPECT_EQ(shown, r.shows ? std::vector<PlayListEntry*>{picture} : std::vector<PlayListEntry*>{});
    }
}

TEST_F(DragModesTest, CrossfadeOffsetsAreMarkedWhileDraggingAndCommittedAfter)
{
    ArrangementBuilder b(1);
    PlayListEntry* first = Add(b, 0, 0, 3000);
    PlayListEntry* second = Add(b, 0, 2000, 6000);
    PlayListEntry* apart = Add(b, 0, 8000, 9000);
    first->ple_Flags |= PLE_CROSSFADE_NEXT;
    second->ple_Flags |= PLE_CROSSFADE_PREV;
    apart->ple_Flags |= PLE_CROSSFADE_PREV; // stale: nothing overlaps it
    // Marking goes by the real overlap: 2000 to 3000 belongs to both first and second, so each
    // gets its mark, while a crossfade flag without an overlap is removed.
    MarkCrossfadeOffsets(b.vip);
    EXPECT_TRUE(first->ple_Flags3 & PLE3_OVERLAP_NEXT);
    EXPECT_TRUE(second->ple_Flags3 & PLE3_OVERLAP_PREV);
    EXPECT_FALSE(apart->ple_Flags & PLE_CROSSFADE_PREV);

    // The temporary fields are filled by hand with the overlap of 3000 - 2000 = 1000 samples.
    // Committing carries them over to the permanent offsets and takes the marks off.
    second->ple_TempStartOffset = 1000;
    first->ple_TempEndOffset = 1000;
    first->ple_TempEndZeit = 3000;
    CommitTemporaryOverlaps(b.vip);
    EXPECT_EQ(second->ple_StartOffset, 1000);
    EXPECT_EQ(first->ple_EndOffset, 1000);
    EXPECT_FALSE((first->ple_Flags3 | second->ple_Flags3) & (PLE3_OVERLAP_NEXT | PLE3_OVERLAP_PREV));
}

TEST_F(DragModesTest, ReferencePositionsFollowTheDragMode)
{
    ArrangementBuilder b(1);
    PlayListEntry* o = Add(b, 0, 1000, 5000);
    // The temporary offsets are set and the permanent ones are not touched, because the handles
    // are read from the temporary ones: 1000 + 300 = 1300 and 5000 - 400 = 4600.
    o->ple_TempStartOffset = 300;
    o->ple_TempEndOffset = 400;
    o->ple_StartSample = 77;
    struct Row {
        int modeSwitch;
        int32_t position;
    };
    const Row rows[] = {{-1, 1000},           {MOVE_START_EDGE, 1000}, {MOVE_END_EDGE, 5000},
                        {MOVE_FADE_IN, 1300}, {MOVE_FADE_OUT, 4600},   {MOVE_START_TRIM, 77}};
    for (const Row& r : rows) {
        ClearMoveState();
        if (r.modeSwitch >= 0)
            SetMoveStateSwitch(r.modeSwitch);
        // A content shift refers to the source, so its result is the start sample 77 and not a
        // place in the arrangement.
        EXPECT_EQ(GetDragReferencePos(o), r.position) << r.modeSwitch;
    }
    ClearMoveState();
    PlayListEntry* transition = Add(b, 0, 4500, 5000);
    transition->ple_Flags2 |= PLE2_PARKED;
    // The parked transition must directly follow the object for the next check, so the order is
    // confirmed first. The handle then sits at the transition's start and no longer at 5000 - 400
    // = 4600.
    EXPECT_EQ(NextEntry(o), transition);
    EXPECT_EQ(GetFadeOutHandlePos(o), 4500) << "beside a transition its edge";
}

} // namespace
