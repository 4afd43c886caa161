/*
 * Exercises the editing of objects on the tracks of an arrangement: ordered insertion, limits on
 * trims, stretches and moves, crossfade marks and their transitions, shared edges, and the
 * hand-over of a range to the source project. A fixture supplies a four-track project at 48000 Hz
 * and 25 frames per second, so a frame is 1920 samples. Most tests set object fields directly,
 * call one function and check what it left behind; the clamp functions narrow a wanted delta in
 * place, and the shift functions apply a delta to time and source range together. Results can
 * depend on the global mouse mode and the service tables, so both are reset after each test.
 */
#include "ArrangementBuilder.h"
#include "MemoryWaveProject.h"
#include "ModelFixture.h"
#include "audio/MouseModes.h"
#include "model/ModelServices.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class TrackObjectsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        builder = std::make_unique<ArrangementBuilder>(4);
        vip = builder->vip;
        vip->pi_Periods = 48000;
        vip->pi_FrameRate = 25.0;
        // Bars keep the frame correction out of the way; a test that needs it switches to a
        // time-code unit itself.
        vip->pi_TimeUnit = TIMEUNIT_BARS;
        SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_OBJECT));
    }
    // Undoes the global state first: the mouse mode, then the service tables in which some tests
    // install their own functions. The builder goes before the base fixture, the reverse of the
    // order in SetUp.
    void TearDown() override
    {
        SetMouseModeWord(savedMouseMode);
        ClearModelCallTables();
        builder.reset();
        ModelFixture::TearDown();
    }

    // An object made by hand (not linked), for the sorted insertion.
    PlayListEntry* Loose(int32_t start, int32_t end, uint32_t flags = MF_WAVEFILE)
    {
        PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
        o->ple_SI = builder->SampleOf(flags);
        LockSample(o->ple_SI);
        o->ple_StartZeit = start;
        o->ple_EndZeit = end;
        // The source range starts at 0 and is as long as the time range, so the object plays at
        // normal speed and the two lengths can be compared directly.
        o->ple_EndSample = end - start;
        o->ple_OrigEndSample = end - start;
        return o;
    }

    // Makes a transition the way the model knows it, by PLE2_PARKED. Inserting with false puts it
    // in front of objects with the same start, and an object added later at that start comes
    // behind it.
    PlayListEntry* Transition(int32_t track, int32_t start, int32_t end)
    {
        PlayListEntry* h = Loose(start, end, MF_VIDEO);
        h->ple_Flags2 |= PLE2_PARKED;
        InsertObjectSorted(h, builder->Track(track), false);
        return h;
    }

    static std::vector<int32_t> Starts(SampleInfo* track)
    {
        std::vector<int32_t> v;
        for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
            v.push_back(o->ple_StartZeit);
        return v;
    }

    std::unique_ptr<ArrangementBuilder> builder;
    ProjektInfo* vip = nullptr;
    // Read when the fixture is constructed, before SetUp changes the mode.
    const uint32_t savedMouseMode = GetMouseModeWord();
};

// The last argument of the insertion decides between equal starts: true goes behind the objects
// already there, false in front of them. With three objects at 100 the result is before, first,
// behind, and the one at 300 stays last.
TEST_F(TrackObjectsTest, SortedInsertionAroundEqualStarts)
{
    SampleInfo* t = builder->Track(3);
    PlayListEntry* first = Loose(100, 200);
    InsertObjectSorted(first, t, false);
    EXPECT_EQ(FirstEntry<PlayListEntry>(&t->si_PlayListEntryList), first);
    PlayListEntry* later = Loose(300, 400);
    InsertObjectSorted(later, t, true);
    PlayListEntry* behind = Loose(100, 150);
    InsertObjectSorted(behind, t, true);
    PlayListEntry* before = Loose(100, 120);
    InsertObjectSorted(before, t, false);
    std::vector<PlayListEntry*> order;
    for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
        order.push_back(o);
    EXPECT_EQ(order, (std::vector<PlayListEntry*>{before, first, behind, later}));
    EXPECT_EQ(t->si_PlayListEntryCount, 4);
}

TEST_F(TrackObjectsTest, SampleSideLimits)
{
    // The builder's sources are 1000000 samples long. An audio end at 999000 can therefore grow by
    // 1000, and a start at 1000 can go back by 1000. A loop range of 500 to 6000 takes the place
    // of the source limits: the start may go back by 500, and an end at 5000 may grow by 1000.
    // Pictures and MIDI have no source end, but no end may pass MAX_POSITION.
    struct Case {
        const char* what;
        uint32_t media;
        int32_t startSample, endSample;
        bool loopRange, start;
        int32_t delta, expected;
    } cases[] = {
        {"audio start before source", MF_WAVEFILE, 1000, 5000, false, true, -3000, -1000},
        {"audio start into loop range", MF_WAVEFILE, 1000, 5000, true, true, -3000, -500},
        {"audio end past source", MF_WAVEFILE, 0, 999000, false, false, 5000, 1000},
        {"audio end past loop range", MF_WAVEFILE, 0, 5000, true, false, 5000, 1000},
        {"midi has no source end", MF_MIDI, 0, 999000, false, false, 5000, 5000},
        {"picture not limited", MF_PICTURE, 0, 999000, false, false, 5000, 5000},
        {"picture start not limited", MF_PICTURE, 10, 500, false, true, -300, -300},
        {"overflow", MF_PICTURE, 0, MAX_POSITION - 10, false, false, 50, 10},
    };
    for (const Case& c : cases) {
        PlayListEntry* o = builder->Add(0, 0, 10, c.media);
        o->ple_StartSample = c.startSample;
        o->ple_EndSample = c.endSample;
        if (c.loopRange) {
            o->ple_LoopStart = 500;
            o->ple_LoopEnd = 6000;
        }
        // The clamp functions write through the pointer, so they get a copy and the table stays as
        // it is.
        int32_t d = c.delta;
        if (c.start)
            ClampStartSampleDelta(o, &d, false);
        else
            ClampEndSampleDelta(o, &d, false);
        EXPECT_EQ(d, c.expected) << c.what;
    }
    PlayListEntry* midi = builder->Add(1, 0, 10, MF_MIDI);
    // MIDI has no material of a fixed length, so its source end is a constant instead of a sample
    // count.
    EXPECT_EQ(GetObjectSourceEnd(midi), MIDI_SOURCE_END);
}

TEST_F(TrackObjectsTest, FadesLimitShortening)
{
    // Five seconds with a fade of one second at both ends. The fades must keep their room, so at
    // most three seconds can be cut from either side.
    PlayListEntry* o = builder->Add(0, 0, 48000 * 5);
    o->ple_StartOffset = 48000;
    o->ple_EndOffset = 48000;
    int32_t d = -48000 * 4;
    ClampEndTimeDelta(o, &d);
    EXPECT_EQ(d, -48000 * 3); // stops at two seconds
    d = 48000 * 4;
    ClampStartTimeDelta(o, &d);
    EXPECT_EQ(d, 48000 * 3);
    o->ple_Flags |= PLE_CROSSFADE_PREV | PLE_CROSSFADE_NEXT; // crossfades do not count
    // With the fades taken as crossfades the whole four seconds may be cut, leaving an object
    // shorter than its two fades.
    d = -48000 * 4;
    ClampEndTimeDelta(o, &d);
    EXPECT_EQ(d, -48000 * 4);
    // The object starts at 0, so its start can't go any earlier.
    d = -100;
    ClampStartTimeDelta(o, &d); // not before the track start
    EXPECT_EQ(d, 0);
}

TEST_F(TrackObjectsTest, StretchLimits)
{
    // The new length must stay between half and double the old one. The return value tells whether
    // the length had to be changed: 400 becomes 500, 2500 becomes 2000, and 1500 passes untouched.
    int64_t n = 400;
    EXPECT_TRUE(LimitStretchRatio(1000, &n));
    EXPECT_EQ(n, 500);
    n = 2500;
    EXPECT_TRUE(LimitStretchRatio(1000, &n));
    EXPECT_EQ(n, 2000);
    n = 1500;
    EXPECT_FALSE(LimitStretchRatio(1000, &n));
    // Half of an odd length is rounded up, 500.5 to 501, so the ratio never falls below one half.
    n = 0;
    EXPECT_TRUE(LimitStretchRatio(1001, &n));
    EXPECT_EQ(n, 501);

    n = 1000;
    EXPECT_FALSE(CheckDeltaStretchEndSample(1000, &n, 5000));
    // A stretched end past the last position is pulled back.
    n = 1000000;
    EXPECT_TRUE(CheckDeltaStretchEndSample(1000, &n, 0x7FFF0000));
    // Dividing by 1000 / n scales the end by the stretch. Unlimited, a factor of 1000 would carry
    // it far past the last position.
    EXPECT_LE(static_cast<double>(0x7FFF0000) / (1000.0 / n), static_cast<double>(MAX_POSITION));

    // A stretched audio object: trimming its end keeps the ratio inside.
    PlayListEntry* audio = builder->Add(0, 0, 10000, MF_WAVEFILE);
    // PLE_RESIZING together with the true argument applies the ratio limit. From a length of 10000
    // the end may go down to 5000 or up to 20000, which gives deltas of -5000 and 10000.
    audio->ple_Flags |= PLE_RESIZING;
    int32_t d = -8000;
    ClampEndSampleDelta(audio, &d, true);
    EXPECT_EQ(d, -5000);
    d = 30000;
    ClampEndSampleDelta(audio, &d, true);
    EXPECT_EQ(d, 10000);
    // A stretched video object has no ratio limit.
    PlayListEntry* video = builder->Add(1, 0, 10000, MF_VIDEO);
    video->ple_Flags |= PLE_RESIZING;
    d = -8000;
    ClampEndSampleDelta(video, &d, true);
    EXPECT_EQ(d, -8000);
}

TEST_F(TrackObjectsTest, TheArrangersStretchModeStretchesAudioObjects)
{
    PlayListEntry* audio = builder->Add(0, 0, 10000, MF_WAVEFILE);
    const struct {
        UINT mode;
        bool stretched;
    } cases[] = {{MOUSE_MODE_STRETCH, true}, {MOUSE_MODE_OBJECT, false}, {MOUSE_MODE_INTELLI, false}};
    for (const auto& c : cases) {
        // The answer changes with the global mouse mode alone; the object is the same in all three
        // cases.
        SetMouseModeWord(MouseModeForCommand(c.mode));
        EXPECT_EQ(IsObjectTimeStretched(audio), c.stretched) << c.mode;
    }
}

TEST_F(TrackObjectsTest, EdgeMovesKeepLengthsTied)
{
    PlayListEntry* o = builder->Add(0, 10000, 20000, MF_WAVEFILE);
    o->ple_StartSample = 5000;
    o->ple_EndSample = 15000;
    // Moving the start 2000 earlier takes 2000 more samples from the source, 5000 to 3000, so the
    // material already heard keeps its place in time.
    ShiftObjectStart(o, -2000, vip);
    EXPECT_EQ(o->ple_StartZeit, 8000);
    EXPECT_EQ(o->ple_StartSample, 3000);
    EXPECT_EQ(o->ple_OrigStartSample, 3000);
    ShiftObjectEnd(o, 500, vip);
    EXPECT_EQ(o->ple_EndSample, 15500);
    // At normal speed the time range and the source range must stay equally long after any edge
    // move. Here both are 12500.
    EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, o->ple_EndSample - o->ple_StartSample);
    EXPECT_EQ(vip->RangeInfo.ri_Left, 0); // the source range went to the source project (none here)

    // A reversed object trims from the other end of its source.
    o->ple_FXActive.Set(FX_REVERSE);
    // Played backwards, the start of the object sounds the end of its source range. Cutting 1000
    // at the start therefore lowers the end sample from 15500 to 14500 and leaves the start sample
    // alone.
    ShiftObjectStart(o, 1000, vip);
    EXPECT_EQ(o->ple_StartSample, 3000);
    EXPECT_EQ(o->ple_EndSample, 14500);

    // A picture trimmed before its source start comes back with sample 0.
    PlayListEntry* picture = builder->Add(1, 1000, 3000, MF_PICTURE);
    picture->ple_Tsps.ts_TempoFactor = 2.0f;
    picture->ple_StartSample = 100;
    picture->ple_EndSample = 2100;
    // 500 earlier would put the source start below 0. A picture has no material to run out of, so
    // its range is rebuilt as 0 to the new length of 2500, and the tempo factor goes back to 1.
    ShiftObjectStart(picture, -500, vip);
    EXPECT_EQ(picture->ple_StartZeit, 500);
    EXPECT_EQ(picture->ple_StartSample, 0);
    EXPECT_EQ(picture->ple_EndSample, 2500);
    EXPECT_EQ(picture->ple_OrigStartSample, 0);
    EXPECT_EQ(picture->ple_OrigEndSample, 2500);
    EXPECT_FLOAT_EQ(picture->ple_Tsps.ts_TempoFactor, 1.0f);

    // A looped object whose start went before its loop wraps into it.
    PlayListEntry* looped = builder->Add(2, 0, 4000, MF_WAVEFILE);
    looped->ple_Flags |= PLE_LOOP_INIT;
    looped->ple_LoopStart = 1000;
    looped->ple_LoopEnd = 3000;
    looped->ple_OrigLoopStart = 1000;
    looped->ple_OrigLoopEnd = 3000;
    looped->ple_StartSample = -2500;
    looped->ple_EndSample = 1500;
    // The loop is 2000 long. Two turns lift the start from -2500 to 1500, inside 1000 to 3000, and
    // the end moves by the same 4000, so the object keeps its length.
    NormaliseObjectAfterEdit(looped, vip, 3);
    EXPECT_EQ(looped->ple_StartSample, 1500);
    EXPECT_EQ(looped->ple_EndSample, 5500);
}

TEST_F(TrackObjectsTest, TimeCodeProjectsKeepSourceOffsetsOnFrames)
{
    vip->pi_TimeUnit = TIMEUNIT_SMPTE;
    PlayListEntry* o = builder->Add(0, 19200, 48000, MF_WAVEFILE);
    o->ple_StartSample = 1000; // offset 18200: not a frame of 1920 samples
    o->ple_EndSample = 1000 + 28800;
    CorrectStartAndEndSample(vip, o);
    EXPECT_EQ((o->ple_StartZeit - o->ple_StartSample) % 1920, 0);
    // 18200 samples are about 9.48 frames and go to 9 frames, 17280. The start sample moves from
    // 1000 to 1920 to reach that offset.
    EXPECT_EQ(o->ple_StartSample, 19200 - 17280);
    EXPECT_EQ(o->ple_EndZeit - o->ple_StartZeit, o->ple_EndSample - o->ple_StartSample);

    // At twice the speed a video keeps its source offset; a sound is put on
    // the frames all the same.
    PlayListEntry* fastVideo = builder->Add(2, 19200, 48000, MF_VIDEO);
    PlayListEntry* fastSound = builder->Add(3, 19200, 48000, MF_WAVEFILE);
    for (PlayListEntry* fast : {fastVideo, fastSound}) {
        fast->ple_Tsps.ts_TempoFactor = 2.0f;
        fast->ple_StartSample = 1000;
        fast->ple_EndSample = 1000 + 28800;
        CorrectStartAndEndSample(vip, fast);
    }
    // The video still starts at sample 1000, while the sound lands on 1920 just as at normal
    // speed.
    EXPECT_EQ(fastVideo->ple_StartSample, 1000);
    EXPECT_EQ(fastSound->ple_StartSample, 19200 - 17280);

    // An end past the source is cut back to it.
    PlayListEntry* past = builder->Add(1, 0, 1000, MF_WAVEFILE);
    // The time end is set 500 past the 1000000 samples of the source. Both the end sample and the
    // end time must come back to the source end, or the two lengths would differ.
    past->ple_EndZeit = 1000500;
    CorrectStartAndEndSample(vip, past);
    EXPECT_EQ(past->ple_EndSample, 1000000);
    EXPECT_EQ(past->ple_EndZeit, 1000000);

    vip->pi_TimeUnit = TIMEUNIT_BARS; // other units leave objects alone
    past->ple_EndZeit = 1000500;
    CorrectStartAndEndSample(vip, past);
    EXPECT_EQ(past->ple_EndSample, 1000000);
}

TEST_F(TrackObjectsTest, CrossfadesAndTransitions)
{
    // a and b overlap from 8000 to 10000 with the transition lying exactly over the overlap. The
    // list order a, h, b is checked first, because the transition belongs between its two objects.
    PlayListEntry* a = builder->Add(0, 0, 10000, MF_VIDEO);
    PlayListEntry* h = Transition(0, 8000, 10000);
    PlayListEntry* b = builder->Add(0, 8000, 20000, MF_VIDEO);
    ASSERT_EQ(NextEntry(a), h);
    ASSERT_EQ(NextEntry(h), b);
    UpdateCrossfadeFlags(vip, false);
    EXPECT_TRUE(a->ple_Flags & PLE_CROSSFADE_NEXT);
    EXPECT_TRUE(b->ple_Flags & PLE_CROSSFADE_PREV);
    EXPECT_TRUE(a->ple_Flags & PLE_REDRAW);

    // The overlap shrinks: the transition follows it.
    ShiftObjectEnd(a, -1000, vip);
    UpdateCrossfadeFlags(vip, false);
    EXPECT_EQ(h->ple_StartZeit, 8000);
    EXPECT_EQ(h->ple_EndZeit, 9000);

    // No overlap: marks go, the transition is dropped.
    a->ple_Flags3 |= PLE3_OVERLAP_NEXT;
    a->ple_EndOffset = 700;
    ShiftObjectEnd(a, -2000, vip);
    // With a ending at 7000 there is a gap before b. The update removes h from the track, so h
    // must not be used after this call; the checks go through a, b and the entry count.
    UpdateCrossfadeFlags(vip, false);
    EXPECT_FALSE(a->ple_Flags & PLE_CROSSFADE_NEXT);
    EXPECT_FALSE(b->ple_Flags & PLE_CROSSFADE_PREV);
    // The fade of 700 at the end of a counted as part of the crossfade and goes with it.
    EXPECT_EQ(a->ple_EndOffset, 0);
    EXPECT_EQ(builder->Track(0)->si_PlayListEntryCount, 2);
    EXPECT_EQ(NextEntry(a), b);

    // Video into audio: no marks, the transition shrinks to nothing.
    PlayListEntry* v = builder->Add(1, 0, 10000, MF_VIDEO);
    PlayListEntry* t = Transition(1, 8000, 10000);
    PlayListEntry* s = builder->Add(1, 8000, 20000, MF_WAVEFILE);
    (void)t;
    // A crossfade needs two objects that can be mixed; a video overlapping a sound gets no marks
    // on either side.
    UpdateCrossfadeFlags(vip, false);
    EXPECT_FALSE(v->ple_Flags & PLE_CROSSFADE_NEXT);
    EXPECT_FALSE(s->ple_Flags & PLE_CROSSFADE_PREV);
}

// A generated transition dropped with its overlap leaves its track the way
// any removed object does: redrawn, with its plug-in instance released.
TEST_F(TrackObjectsTest, ADroppedTransitionIsRemovedLikeAnyObject)
{
    // The lambdas capture nothing, so what they record has to live in static vectors. These keep
    // their contents beyond one run of the test and are cleared first.
    static std::vector<SampleInfo*> released, redrawn;
    released.clear();
    redrawn.clear();
    GetVideoServices().ReleaseTrackVideoPlugin = [](SampleInfo* t) { released.push_back(t); };
    GetViewServices().MarkTrackForRedraw = [](SampleInfo* t, int) { redrawn.push_back(t); };
    SampleInfo* track = builder->Track(2);
    PlayListEntry* a = builder->Add(2, 0, 10000, MF_VIDEO);
    // Built by hand because Transition() makes a video object, while this one is to be an effect.
    PlayListEntry* h = Loose(8000, 10000, MF_EFFECT);
    h->ple_Flags2 |= PLE2_PARKED;
    InsertObjectSorted(h, track, false);
    builder->Add(2, 8000, 20000, MF_VIDEO);
    UpdateCrossfadeFlags(vip, false);
    ASSERT_EQ(track->si_PlayListEntryCount, 3);
    // As long as the overlap exists the transition stays, and nothing may be released.
    EXPECT_TRUE(released.empty());

    ShiftObjectEnd(a, -3000, vip);
    // Drops the redraws caused by the shift, so that what is found later was asked for by the
    // update itself.
    redrawn.clear();
    UpdateCrossfadeFlags(vip, false);
    EXPECT_EQ(track->si_PlayListEntryCount, 2);
    // Exactly one release for the track; a second one would make the vector longer and fail the
    // comparison.
    EXPECT_EQ(released, std::vector<SampleInfo*>{track});
    EXPECT_NE(std::find(redrawn.begin(), redrawn.end(), track), redrawn.end());
}

TEST_F(TrackObjectsTest, TransitionsMoveInFrontOfTheirObject)
{
    SampleInfo* track = builder->Track(2);
    PlayListEntry* r = builder->Add(2, 0, 10000, MF_VIDEO);
    PlayListEntry* q = builder->Add(2, 8000, 20000, MF_VIDEO);
    PlayListEntry* h = Loose(8000, 10000, MF_VIDEO);
    h->ple_Flags2 |= PLE2_PARKED;
    InsertObjectSorted(h, track, true); // sorts behind q
    PlayListEntry* tail = builder->Add(2, 30000, 40000, MF_VIDEO);
    ASSERT_EQ(NextEntry(q), h);
    // Inserted with true, h landed behind q, though it leads into q. The call moves it between r
    // and q and must leave the objects around them in order, which tail shows.
    ReorderTransitionObjects(vip);
    std::vector<PlayListEntry*> order;
    for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
        order.push_back(o);
    EXPECT_EQ(order, (std::vector<PlayListEntry*>{r, h, q, tail}));
}

TEST_F(TrackObjectsTest, IterationSkipsAtMostTwoTransitions)
{
    PlayListEntry* a = builder->Add(3, 0, 100);
    PlayListEntry* t1 = Transition(3, 100, 110);
    Transition(3, 110, 120);
    PlayListEntry* t3 = Transition(3, 120, 130);
    PlayListEntry* b = builder->Add(3, 200, 300);
    // Two transitions are skipped, and the third is returned like an ordinary object.
    EXPECT_EQ(GetNextTrackObject(a), t3);
    // Looking back from b and forward from a finds the transition next to each of them, t3 and t1.
    EXPECT_EQ(GetPrecedingTransition(b), t3);
    EXPECT_EQ(GetFollowingTransition(a), t1);
    EXPECT_EQ(GetLastTrackObject(builder->Track(3)), b);
    // An index past the end gives the last object and is corrected to that object's own index.
    // Stepping as above visits a, t3 and b, so b has index 2 and not 4.
    int32_t index = 7;
    EXPECT_EQ(GetTrackObjectAt(builder->Track(3), &index), b);
    EXPECT_EQ(index, 2);

    PlayListEntry* x = builder->Add(0, 1000, 2000);
    builder->Add(0, 3000, 4000);
    // 1500 lies inside the first object. 2500 falls into the gap between the two and finds
    // nothing.
    EXPECT_EQ(FindTrackObjectAtX(vip, 1500, &index), x);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(FindTrackObjectAtX(vip, 2500, &index), nullptr);
}

TEST_F(TrackObjectsTest, CurrentObjectIsUnique)
{
    PlayListEntry* a = builder->Add(0, 0, 100);
    PlayListEntry* b = builder->Add(1, 0, 100);
    EXPECT_EQ(SetCurrentObject(vip, a, true), a);
    // Making b current must take the mark from a and have a redrawn, since two marked objects
    // would leave it open which one is current.
    EXPECT_EQ(SetCurrentObject(vip, b, true), b);
    EXPECT_FALSE(a->ple_Flags3 & PLE3_CURRENT);
    EXPECT_TRUE(b->ple_Flags3 & PLE3_CURRENT);
    EXPECT_TRUE(a->ple_Flags & PLE_REDRAW);
    // A null object clears the mark without setting another.
    EXPECT_EQ(SetCurrentObject(vip, nullptr, false), nullptr);
    EXPECT_FALSE(b->ple_Flags3 & PLE3_CURRENT);
}

TEST_F(TrackObjectsTest, EdgeGroupsRealign)
{
    PlayListEntry* a = builder->Add(0, 1000, 5000);
    PlayListEntry* b = builder->Add(1, 1000, 6000);
    EdgeGroupList starts, ends;
    AddToEdgeGroups(&starts, &ends, a);
    AddToEdgeGroups(&starts, &ends, b);
    // Both objects start at 1000 and share one group; their ends at 5000 and 6000 need two.
    EXPECT_EQ(starts.count, 1);
    EXPECT_EQ(ends.count, 2);
    // The groups must be filled before the edit. Afterwards the starts are 1200 and 1000, and
    // nothing would show that they belonged together.
    a->ple_StartZeit = 1200; // an edit moved one of them
    CheckForEdgeChanges(&starts, &ends);
    EXPECT_EQ(b->ple_StartZeit, 1200);
    // b follows in time and in its source range, so its two lengths stay equal.
    EXPECT_EQ(b->ple_EndSample - b->ple_StartSample, b->ple_EndZeit - b->ple_StartZeit);
    FreeEdgeGroups(&starts);
    EXPECT_EQ(starts.count, 0);
}

TEST_F(TrackObjectsTest, MoveAndTrackDeltas)
{
    PlayListEntry* a = builder->Add(0, 0, 1000);
    PlayListEntry* b = builder->Add(0, 1000, 2000);
    // b begins where a ends and is joined to it, so it can't move to the left at all.
    b->ple_Flags4 |= PLE4_JOINED_PREV;
    int32_t d = -500;
    ClampMoveDelta(b, &d);
    EXPECT_EQ(d, 0);
    d = -5000;
    ClampMoveDelta(a, &d);
    // a starts at 0 and would leave the track start.
    EXPECT_EQ(d, 0);

    int32_t t = 10;
    // From track 0 of four tracks the furthest step down is 3.
    ClampTrackDelta(vip, a, 0, &t);
    EXPECT_EQ(t, 3);
    // Static because the lambda below captures nothing and can read only objects of static
    // storage. TearDown clears the table entry again.
    static int32_t layout;
    layout = 2;
    GetSettingsServices().GetTrackLayoutType = [] { return layout; };
    t = 1;
    ClampTrackDelta(vip, a, 1, &t); // pictures keep their track in a fixed layout
    EXPECT_EQ(t, 0);
    // Tracks count from 0. A sound on track 1 of the fixed layout can reach track 2, so a delta of
    // 2 becomes 1, a delta of -1 becomes 0 and a delta of 1 passes.
    PlayListEntry* sound = builder->Add(1, 0, 1000, MF_WAVEFILE);
    t = 2;
    ClampTrackDelta(vip, sound, 1, &t); // a sound may not go to track 3 of a fixed layout
    EXPECT_EQ(t, 1);
    t = -1;
    ClampTrackDelta(vip, sound, 1, &t); // nor to track 0
    EXPECT_EQ(t, 0);
    t = 1;
    ClampTrackDelta(vip, sound, 1, &t);
    EXPECT_EQ(t, 1);
    // Linked moves leave the track delta of an object outside the ripple alone.
    SetMouseModeWord(MouseModeForCommand(MOUSE_MODE_INTELLI));
    t = 2;
    ClampTrackDelta(vip, sound, 1, &t);
    // The same delta was cut to 1 above; in this mode it comes back unchanged.
    EXPECT_EQ(t, 2);
}

TEST_F(TrackObjectsTest, SourceEndMarksAndPartners)
{
    PlayListEntry* o = builder->Add(0, 0, 1000000, MF_WAVEFILE);
    o->ple_Flags |= PLE_SELECTED;
    PlayListEntry* same = builder->Add(1, 0, 1000000, MF_VIDEO);
    same->ple_Flags |= PLE_SELECTED;
    // The object ends exactly where its source of 1000000 samples ends. The mark also goes to the
    // other selected object with the same range.
    MarkObjectSourceEnd(o, vip);
    EXPECT_TRUE(o->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END);
    EXPECT_TRUE(same->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END);
    EXPECT_FALSE(o->ple_Flags3 & PLE3_SOURCE_END_ON_FRAME); // 1000000 is no multiple of 1920
    ClearSourceEndMarks(vip);
    EXPECT_FALSE(same->ple_Flags3 & PLE3_ENDS_AT_MATERIAL_END);

    ProjektInfo stereo{};
    stereo.pi_SampleInfoCount = 2;
    PlayListEntry* left = builder->Add(2, 0, 500, MF_WAVEFILE);
    PlayListEntry* right = builder->Add(3, 0, 500, MF_VIDEO);
    left->ple_PI = right->ple_PI = &stereo;
    right->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(FindSelectedChannelPartner(vip, left), right);
    // Partners must cover the same source range; 400 against 500 is enough to break the pair.
    right->ple_EndSample = 400;
    EXPECT_EQ(FindSelectedChannelPartner(vip, left), nullptr);
    // stereo lives on the stack and is gone before TearDown destroys the objects, so they must not
    // keep a pointer to it.
    left->ple_PI = right->ple_PI = nullptr;
}

namespace {

TEST_F(TrackObjectsTest, AnEditedObjectsRangeAndLevelsGoToItsSourceWhichBecomesCurrent)
{
    ProjektInfo* wave = CreateMemoryWaveProject("clip", 100000);
    ASSERT_NE(wave, nullptr);
    PlayListEntry* o = builder->Add(0, 0, 30000, MF_WAVEFILE);
    o->ple_PI = wave;
    // A looped object: start 25000 and end 32000 fold into the loop
    // [10000, 20000) as 15000 and 12000, and come out in ascending order.
    o->ple_Flags |= PLE_LOOP_INIT;
    o->ple_LoopStart = 10000;
    o->ple_LoopEnd = 20000;
    o->ple_StartSample = 25000;
    o->ple_EndSample = 32000;
    // The bounds are set now but must not show in the first call, which takes its levels from the
    // sample.
    o->ple_UpperBound = 2000;
    o->ple_LowerBound = -3000;

    // A project from CreateProjekt takes the levels of its first sample.
    SetSourceRangeFromObject(wave, o);
    EXPECT_EQ(wave->RangeInfo.ri_Left, 12000);
    EXPECT_EQ(wave->RangeInfo.ri_Right, 15000);
    const SampleInfo* first = FirstEntry<SampleInfo>(&wave->pi_SampleInfoList);
    // In a wave project these two range fields hold the upper and lower level, not track numbers.
    EXPECT_EQ(wave->RangeInfo.ri_FirstTrack, first->si_MaxValue);
    EXPECT_EQ(wave->RangeInfo.ri_LastTrack, first->si_MinValue);
    EXPECT_EQ(SampleBase->sb_CurrentWaveProjekt, wave);

    // Otherwise the object's own bounds, which a new object takes back.
    wave->pi_LevelSource = 0;
    SetSourceRangeFromObject(wave, o);
    EXPECT_EQ(wave->RangeInfo.ri_FirstTrack, 2000);
    EXPECT_EQ(wave->RangeInfo.ri_LastTrack, -3000);

    // An arrangement's third and fourth words mark its block's tracks.
    vip->RangeInfo.ri_FirstTrack = 1;
    vip->RangeInfo.ri_LastTrack = 2;
    SetSourceRangeFromObject(vip, o);
    EXPECT_EQ(vip->RangeInfo.ri_FirstTrack, 1);
    EXPECT_EQ(vip->RangeInfo.ri_LastTrack, 2);
    // An arrangement takes the range too but does not become the current wave project.
    EXPECT_EQ(SampleBase->sb_CurrentWaveProjekt, wave);

    // Closing the source leaves no current project behind.
    o->ple_PI = nullptr;
    // The object stays in the arrangement, so its pointer is cleared before the project is
    // deleted. Deleting must also reset sb_CurrentWaveProjekt, which still names this project.
    DeleteProjekt(wave);
    EXPECT_EQ(SampleBase->sb_CurrentWaveProjekt, nullptr);
}

} // namespace

} // namespace
