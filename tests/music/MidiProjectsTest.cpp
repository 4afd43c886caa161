// MIDI projects: filtered copies, counts, the clean-up passes, sharing
// between movies and re-timing on tempo changes.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "TestSupport.h"

#include "core/List.h"
#include "core/Memory.h"
#include "model/Projekt.h"
#include "model/Ranges.h"
#include "editing/SourceAudio.h"
#include "model/PlayListEntry.h"
#include "music/MidiProjects.h"
#include "music/MusicInstall.h"
#include "listeners/MusicServices.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <vector>

namespace {

// Shorthand for one event: the time is in whole milliseconds and `status` carries the channel in
// its low four bits for channel messages. `Source` turns a row of these into the engine's event
// entries.
struct TrackEvent {
    int32_t ms;
    uint8_t track, status, data1, data2;
};

// Builds a movie with one track and hands out MIDI projects and objects to put in it. Each project
// made by `Source` is owned through exactly one list: `loose` at first, the movie's own list after
// `Adopt`. `TearDown` deletes what it finds in both, so a test that moves a project elsewhere must
// take it out of `loose` and delete it itself.
class MidiProjects : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The lists are linked through their nodes, so each needs its head set up before the first
        // node is added or the code under test walks it.
        NewList(&movie.pi_SampleInfoList, &movie.pi_SampleInfoCount);
        NewList(&movie.pi_MidiProjects, &movie.pi_MidiProjectCount);
        NewList(&movie.pi_UndoPIList, &movie.pi_UndoPICount);
        movie.pi_Kind = PROJEKT_KIND_VIP;
        NewList(&track.si_PlayListEntryList, &track.si_PlayListEntryCount);
        AddTailNode(&movie.pi_SampleInfoList, &track, &movie.pi_SampleInfoCount, 0);
        midiSample.si_MediaFlags = MF_MIDI;
    }
    void TearDown() override
    {
        // Objects are only unlinked here, since their memory belongs to the `objects` member.
        while (ListNode* n = RemoveHeadNode(&track.si_PlayListEntryList, &track.si_PlayListEntryCount, 0))
            (void)n;
        // Projects that a test's clean-up pass has already taken out of the movie are no longer in
        // this list and so are not deleted again.
        while (
            auto* m = static_cast<ProjektInfo*>(RemoveHeadNode(&movie.pi_MidiProjects, &movie.pi_MidiProjectCount, 0)))
            DeleteProjekt(m);
        for (ProjektInfo* p : loose)
            DeleteProjekt(p);
        ModelFixture::TearDown();
    }
    // A MIDI project outside any movie holding the events, at 120 BPM.
    ProjektInfo* Source(const std::vector<TrackEvent>& events)
    {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_CreationFlags = 0x10;
        params.nsp_MediaFlags = MF_MIDI;
        params.npp_Name = "song.mid";
        params.npp_Folder = "";
        ProjektInfo* p = CreateProjekt(&params, 0);
        p->pi_BPM = 120.0;
        p->pi_Size = 480000;
        // Without events no array is allocated, which gives the tests a project whose array is
        // missing rather than one of length zero.
        if (!events.empty()) {
            const auto bytes = static_cast<LONG>(events.size() * sizeof(MidiEventEntry));
            auto* array = static_cast<MidiEventEntry*>(AllocMem(bytes, 16));
            // Clearing first means that bytes the setters leave alone are equal in any two sources
            // made from the same events, which the array comparisons rely on.
            std::memset(array, 0, static_cast<size_t>(bytes));
            for (size_t i = 0; i < events.size(); ++i) {
                SetMidiEventMilliseconds(&array[i], events[i].ms);
                SetMidiEventMessage(&array[i], events[i].track, events[i].status, events[i].data1, events[i].data2, 0);
                // The same moment is stored in three forms that must agree. An event at 1500 ms
                // gets the milliseconds 1500, a `me_Time` of 1.5 seconds and a `me_SecondTime` of
                // 3.0 quarters, one quarter lasting 500 ms.
                array[i].me_Time = events[i].ms / 1000.0;
                array[i].me_SecondTime = events[i].ms / 500.0; // quarters at 120 BPM
            }
            p->pi_MidiArray = array;
            // The size is in bytes, not in events.
            p->pi_MidiArraySize = static_cast<uint32_t>(bytes);
        }
        loose.push_back(p);
        return p;
    }
    // Moves a loose MIDI project into the movie.
    ProjektInfo* Adopt(ProjektInfo* p)
    {
        // Ownership passes from `loose` to the movie; left in both, the project would be deleted
        // twice.
        std::erase(loose, p);
        SetMidiProjectFlag(p);
        AddTailNode(&movie.pi_MidiProjects, p, &movie.pi_MidiProjectCount, 0);
        return p;
    }
    // Puts a MIDI object that plays the given project on the track. Several objects may share one
    // project, and the object's tempo starts equal to the 120 BPM that `Source` gives the project.
    PlayListEntry* Object(ProjektInfo* midi)
    {
        auto& o = objects.emplace_back();
        o.ple_SI = &midiSample;
        o.ple_PI = midi;
        o.ple_BPM = 120.0f;
        AddTailNode(&track.si_PlayListEntryList, &o, &track.si_PlayListEntryCount, 0);
        return &o;
    }
    static std::vector<uint8_t> Statuses(ProjektInfo* p)
    {
        std::vector<uint8_t> s;
        for (size_t i = 0; i < MidiEventCount(p); ++i)
            s.push_back(MidiEventStatus(MidiEvents(p)[i]));
        return s;
    }

    ProjektInfo movie{};
    SampleInfo track{};
    SampleInfo midiSample{};
    // A `std::list` keeps its elements at fixed addresses. The track links to them directly and
    // tests hold pointers to them, so a container that moves its elements when growing would break
    // both.
    std::list<PlayListEntry> objects;
    std::vector<ProjektInfo*> loose;
};

// Track 1 holds only channel 1 messages (0xC1, 0x91). Track 0 holds channel 0 messages as well as
// the statuses without a channel: 0xF0, 0xF7 and 0xFF.
const std::vector<TrackEvent> kMixed = {
    {0, 0, 0xC0, 5, 0},     {0, 1, 0xC1, 7, 0},    {10, 0, 0xF0, 0xF0, 0}, {10, 0, 0xF7, 0, 0},
    {20, 0, 0xFF, 0x51, 0}, {30, 0, 0x90, 60, 64}, {40, 1, 0x91, 62, 0},   {50, 0, 0x80, 60, 0},
};

TEST_F(MidiProjects, DuplicatesKeepTheEventsThatPassTrackChannelsAndFlags)
{
    // The mask has one bit per channel, so 0x0001 drops 0xC1 and 0x91. The statuses from 0xF0 up
    // pass it, as their low bits name no channel. Of these, `kMidiDuplicateNoSystem` removes 0xFF
    // and `kMidiDuplicateNoSysEx` removes 0xF0 and 0xF7. The last case asks for channel 0 on track
    // 1, where nothing matches.
    struct Case {
        int track;
        uint16_t mask;
        uint32_t flags;
        std::vector<uint8_t> statuses;
    } cases[] = {
        {kMidiAllTracks, kMidiAllChannels, 0, {0xC0, 0xC1, 0xF0, 0xF7, 0xFF, 0x90, 0x91, 0x80}},
        {kMidiAllTracks, 0x0001, 0, {0xC0, 0xF0, 0xF7, 0xFF, 0x90, 0x80}},
        {kMidiAllTracks, 0x0001, kMidiDuplicateNoSystem, {0xC0, 0xF0, 0xF7, 0x90, 0x80}},
        {kMidiAllTracks, 0x0001, kMidiDuplicateNoSysEx, {0xC0, 0xFF, 0x90, 0x80}},
        {1, kMidiAllChannels, 0, {0xC1, 0x91}},
        {1, 0x0001, 0, {}},
    };
    ProjektInfo* source = Source(kMixed);
    const RangeDescription verse{48000, 96000, "Verse", "V"};
    // The range is added before the copies are made, so that each copy can be checked for it.
    ASSERT_NE(AddRangeEntry(source, &verse), nullptr);
    for (const Case& c : cases) {
        // With no movie given, the copy belongs to nobody and stays unflagged, so the test hands
        // it to `loose` for deletion.
        ProjektInfo* copy = DuplicateMidiProject(nullptr, source, c.track, c.mask, c.flags);
        // A filter that lets nothing through yields no project at all, not an empty one.
        if (c.statuses.empty()) {
            EXPECT_EQ(copy, nullptr);
            continue;
        }
        ASSERT_NE(copy, nullptr);
        loose.push_back(copy);
        EXPECT_EQ(Statuses(copy), c.statuses) << c.track << " " << c.mask << " " << c.flags;
        EXPECT_EQ(copy->pi_MidiOrigin, source);
        EXPECT_DOUBLE_EQ(copy->pi_BPM, 120.0);
        EXPECT_FALSE(IsMidiProjectFlagged(copy));
        const RangeListEntry* range = FindRangeByShortName(copy, "V");
        ASSERT_NE(range, nullptr);
        EXPECT_EQ(range->rle_Start, 48000);
        EXPECT_EQ(range->rle_End, 96000);
        EXPECT_STREQ(range->rle_LongName, "Verse");
    }
}

TEST_F(MidiProjects, APreviewKeepsOnlyItsLastMidiProject)
{
    EXPECT_EQ(KeepLastMidiProject(&movie), 0);
    Adopt(Source({}));
    Adopt(Source({}));
    ProjektInfo* last = Adopt(Source({}));
    // The result is the number of projects removed: two of three here, and none when the list is
    // empty or already down to one.
    EXPECT_EQ(KeepLastMidiProject(&movie), 2);
    EXPECT_EQ(movie.pi_MidiProjectCount, 1);
    EXPECT_EQ(FirstEntry<ProjektInfo>(&movie.pi_MidiProjects), last);
    EXPECT_EQ(KeepLastMidiProject(&movie), 0);
}

TEST_F(MidiProjects, AnEmptySourceIsCopiedOnlyWhenAsked)
{
    ProjektInfo* empty = Source({});
    EXPECT_EQ(DuplicateMidiProject(&movie, empty, kMidiAllTracks, kMidiAllChannels, 0), nullptr);
    // Given a movie, the copy is added to its list and flagged at once, so it must not go into
    // `loose` as well.
    ProjektInfo* copy = DuplicateMidiProject(&movie, empty, kMidiAllTracks, kMidiAllChannels, kMidiDuplicateEvenEmpty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->pi_MidiArray, nullptr);
    EXPECT_EQ(movie.pi_MidiProjectCount, 1);
    EXPECT_TRUE(IsMidiProjectFlagged(copy));
}

TEST_F(MidiProjects, CountsAreNotesWithVelocityAndTheTracksInUse)
{
    // The notes counted are 0x90 with velocity 100 and 0x93 with velocity 1. Tracks 2 and 5 are in
    // use, which makes two used tracks, while the track count is the highest track index plus one,
    // 5 + 1 = 6.
    ProjektInfo* p = Source({{0, 2, 0x90, 60, 100}, {5, 2, 0x90, 60, 0}, {9, 5, 0x93, 64, 1}, {9, 5, 0x80, 64, 0}});
    RecountMidiProject(p);
    EXPECT_EQ(p->pi_MidiNoteCount, 2); // velocity 0 is a note-off
    EXPECT_EQ(p->pi_MidiUsedTracks, 2);
    EXPECT_EQ(p->pi_MidiTrackCount, 6);
}

TEST_F(MidiProjects, AnUnusedProjectGoesOnTheThirdPassInARow)
{
    ProjektInfo* used = Adopt(Source(kMixed));
    ProjektInfo* unused = Adopt(Source(kMixed));
    PlayListEntry* player = Object(used);
    EXPECT_EQ(MarkUsedMidiProjects(&movie, nullptr, true), 1);

    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    player->ple_PI = unused; // used again in between: counting starts anew
    // This pass finds `used` without a player, so it counts as that project's first idle one;
    // switching the player back before the next pass clears it again.
    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    player->ple_PI = used;
    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    // Two idle passes have gone by, so the next would remove `unused`. The lock holds it back, and
    // the first pass after unlocking removes it.
    movie.pi_StateFlags |= PI_STATE_MIDI_PURGE_LOCK;
    EXPECT_FALSE(PurgeUnusedMidiProjects(&movie));
    movie.pi_StateFlags &= ~PI_STATE_MIDI_PURGE_LOCK;
    EXPECT_TRUE(PurgeUnusedMidiProjects(&movie));
    ASSERT_EQ(movie.pi_MidiProjectCount, 1);
    EXPECT_EQ(FirstEntry<ProjektInfo>(&movie.pi_MidiProjects), used);
}

TEST_F(MidiProjects, AnUndoCopyKeepsItsProjectInUse)
{
    ProjektInfo* midi = Adopt(Source(kMixed));
    // The undo step is a project of its own with its own track and object. No object in the movie
    // itself plays `midi`, so only a search that includes the undo list can find it in use.
    ProjektInfo undo{};
    NewList(&undo.pi_SampleInfoList, &undo.pi_SampleInfoCount);
    SampleInfo undoTrack{};
    NewList(&undoTrack.si_PlayListEntryList, &undoTrack.si_PlayListEntryCount);
    PlayListEntry undoObject{};
    undoObject.ple_PI = midi;
    AddTailNode(&undoTrack.si_PlayListEntryList, &undoObject, &undoTrack.si_PlayListEntryCount, 0);
    AddTailNode(&undo.pi_SampleInfoList, &undoTrack, &undo.pi_SampleInfoCount, 0);
    AddTailNode(&movie.pi_UndoPIList, &undo, &movie.pi_UndoPICount, 0);
    // The last argument decides whether undo copies count as users.
    EXPECT_EQ(MarkUsedMidiProjects(&movie, nullptr, false), 0);
    EXPECT_EQ(MarkUsedMidiProjects(&movie, nullptr, true), 1);
    // `undo` lives on the stack while the movie belongs to the fixture, so it must leave the list
    // before this function returns.
    RemoveNode(&undo, &movie.pi_UndoPICount, 0);
}

TEST_F(MidiProjects, ATempoChangeRescalesTimesUnlessTheProjectKeepsThem)
{
    ProjektInfo* midi = Source({{1500, 0, 0x90, 60, 100}, {2999, 0, 0x80, 60, 0}});
    PlayListEntry* o = Object(midi);
    // A difference this small counts as no change, and the call reports that by returning false.
    EXPECT_FALSE(SetMidiObjectTempo(o, 120.00001));
    // Times are multiplied by old tempo over new, 120 / 240 = 0.5: 1500 ms becomes 750. `me_Time`
    // and `me_SecondTime` shrink by the same factor, the latter from 3.0 to 1.5, and the message
    // bytes stay as they were.
    EXPECT_TRUE(SetMidiObjectTempo(o, 240.0));
    const MidiEventEntry* e = MidiEvents(midi);
    EXPECT_EQ(MidiEventMilliseconds(e[0]), 750);
    EXPECT_EQ(MidiEventMilliseconds(e[1]), 1499); // 1499.5 truncated
    EXPECT_EQ(e[1].me_Words[0], 1);
    EXPECT_DOUBLE_EQ(e[0].me_Time, 0.75);
    EXPECT_DOUBLE_EQ(e[0].me_SecondTime, 1.5);
    EXPECT_EQ(MidiEventStatus(e[0]), 0x90);
    EXPECT_DOUBLE_EQ(midi->pi_BPM, 240.0);
    EXPECT_FLOAT_EQ(o->ple_BPM, 240.0f);

    // With this flag the events keep their 750 ms, yet the project still takes over the new tempo
    // and the call still returns true.
    midi->pi_StateFlags |= PI_STATE_MIDI_KEEP_TIMES;
    EXPECT_TRUE(SetMidiObjectTempo(o, 60.0));
    EXPECT_EQ(MidiEventMilliseconds(MidiEvents(midi)[0]), 750);
    EXPECT_DOUBLE_EQ(midi->pi_BPM, 60.0);
}

TEST_F(MidiProjects, AdaptingToAProjectStretchesTheObjectByTheTempoRatio)
{
    ProjektInfo* midi = Source({{1000, 0, 0x90, 60, 100}});
    PlayListEntry* o = Object(midi);
    o->ple_StartSample = 1000;
    o->ple_EndSample = 49000;
    o->ple_StartZeit = 5000;
    o->ple_EndZeit = 53000;
    // Going from 120 to 60 BPM gives a ratio of 2. The sample positions 1000 and 49000 double to
    // 2000 and 98000, a length of 96000. On the timeline the object is stretched from its start at
    // 5000, so only its end moves.
    movie.pi_BPM = 60.0;
    ApplyBlockCommandToMidiObject(&movie, o, {kMidiAdaptCommand, 0, &movie});
    EXPECT_EQ(o->ple_StartSample, 2000);
    EXPECT_EQ(o->ple_EndSample, 98000);
    EXPECT_EQ(o->ple_EndZeit, 5000 + 96000);
    EXPECT_EQ(MidiEventMilliseconds(MidiEvents(midi)[0]), 2000);
}

// A movie file holds a MIDI project's events but not its counts: read back,
// each MIDI project is the movie's again, counted from its events.
TEST_F(MidiProjects, AMidiProjectReadFromAMovieFileIsCountedAndFlagged)
{
    tev::test::TempDir temp;
    // This movie is separate from the fixture's `movie`, because it has to be a complete
    // arrangement that can be saved.
    ArrangementBuilder film(1);
    MidiProjectRead read{};
    std::strcpy(read.header.fileName, "song.mid");
    read.header.bpm = 120.0;
    read.header.size = 48000;
    // Three events on tracks 0 and 2, one of them with velocity 0: after loading, the counts must
    // come out as two notes, two used tracks and a track count of three.
    for (const TrackEvent& e :
         std::vector<TrackEvent>{{0, 0, 0x90, 60, 100}, {10, 2, 0x91, 62, 0}, {20, 2, 0x90, 64, 9}}) {
        MidiEventEntry entry{};
        SetMidiEventMilliseconds(&entry, e.ms);
        SetMidiEventMessage(&entry, e.track, e.status, e.data1, e.data2, 0);
        MidiEventRecord record{};
        std::memcpy(record.words, entry.me_Words, sizeof record.words);
        record.time = e.ms / 1000.0;
        read.events.push_back(record);
    }
    ASSERT_TRUE(LoadMidiProject(film.vip, read));
    // The project just loaded is the last in the list; giving it to an object makes the saved
    // movie refer to it.
    film.Add(0, 0, 48000, MF_MIDI)->ple_PI = LastEntry<ProjektInfo>(&film.vip->pi_MidiProjects);
    const std::string path = temp / "Midi.mvm";
    ASSERT_TRUE(SaveProjectFile(film.vip, path.c_str(), false, 0));

    // The services are installed before loading because the MIDI projects in the file are read
    // through them.
    InstallMusicServices();
    ProjektInfo* loaded = LoadRiffProjectFromPath(path.c_str(), LOAD_DIRECT_CREATION);
    std::vector<MidiProjectRead> none{read};
    const MediaLoad withoutMovie = GetMusicServices().ReadMidiProjects(nullptr, none);
    // Removed before the assertions below, since a failing `ASSERT` leaves the function at once
    // and would leave the services installed for later tests.
    RemoveMusicServices();
    EXPECT_EQ(withoutMovie, MediaLoad::Failed);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->pi_MidiProjectCount, 1);
    const ProjektInfo* midi = FirstEntry<ProjektInfo>(&loaded->pi_MidiProjects);
    EXPECT_EQ(MidiEventCount(midi), 3u);
    EXPECT_EQ(midi->pi_MidiNoteCount, 2);
    EXPECT_EQ(midi->pi_MidiUsedTracks, 2);
    EXPECT_EQ(midi->pi_MidiTrackCount, 3);
    EXPECT_TRUE(IsMidiProjectFlagged(midi));
    DeleteProjekt(loaded);
}

TEST_F(MidiProjects, TheBlockCommandsTransposeAndAdaptTheSelectedMidiObjectsInPlace)
{
    ProjektInfo* midi = Source({{1000, 0, 0x90, 60, 100}});
    PlayListEntry* chosen = Object(midi);
    PlayListEntry* other = Object(midi);
    // Only this object is selected. Both share one project, so `other` shows that the
    // transposition is kept per object and not in the project.
    chosen->ple_Flags |= PLE_SELECTED;
    chosen->ple_EndSample = chosen->ple_EndZeit = 48000;
    other->ple_StartZeit = 48000;
    other->ple_EndSample = 48000;
    other->ple_EndZeit = 96000;
    movie.pi_BPM = 60.0;
    InstallMusicServices();
    // The first request transposes by its factor, 7, and the second adapts the object to the
    // movie's tempo.
    for (const auto& [command, value] : {std::pair{33153, 7.0f}, std::pair{33155, 1.0f}}) {
        ProcessRequest request;
        request.project = &movie;
        request.command = command;
        request.factor = value;
        ProcessSelectedObjectsAudio(request, false);
    }
    RemoveMusicServices();
    EXPECT_EQ(chosen->ple_Transpose, 7);
    // The transposition also reaches the object's channel settings, of which channel 3 serves as a
    // sample.
    EXPECT_EQ(GetObjectMidiChannels(chosen, true)->mc_Channels[3].mc_Transpose, 7);
    EXPECT_EQ(other->ple_Transpose, 0);
    // Adapted from 120 to 60 BPM: twice as long, on the same project.
    EXPECT_EQ(chosen->ple_PI, midi);
    EXPECT_EQ(chosen->ple_EndZeit, 96000);
    EXPECT_EQ(MidiEventMilliseconds(MidiEvents(midi)[0]), 2000);
    EXPECT_TRUE(chosen->ple_Flags & PLE_SELECTED);
    // `TearDown` only unlinks objects, so the channel settings attached to this one have to be
    // released here.
    FreeObjectMidiChannels(chosen);
}

TEST_F(MidiProjects, AnotherMoviesObjectsGetCopiesOfTheirOwnSharedByEqualArrays)
{
    ProjektInfo other{};
    NewList(&other.pi_MidiProjects, &other.pi_MidiProjectCount);
    ProjektInfo* foreign = Source(kMixed);
    // `foreign` now belongs to the list of `other`, which `TearDown` does not know; hence the
    // unlinking and deleting at the end.
    std::erase(loose, foreign);
    AddTailNode(&other.pi_MidiProjects, foreign, &other.pi_MidiProjectCount, 0);
    PlayListEntry* a = Object(foreign);
    PlayListEntry* b = Object(foreign);

    // Both objects sit in `movie` but play a project of `other`. The first gets a copy, and the
    // second finds that copy by its equal array, so one new project serves both.
    AdoptMidiProjects(&movie, &other);
    ASSERT_EQ(movie.pi_MidiProjectCount, 1);
    ProjektInfo* copy = FirstEntry<ProjektInfo>(&movie.pi_MidiProjects);
    EXPECT_EQ(a->ple_PI, copy);
    EXPECT_EQ(b->ple_PI, copy);
    EXPECT_FALSE(MidiArraysDiffer(copy, foreign));
    // The search accepts the original as well as the copy itself, and both lead to the movie's own
    // project.
    EXPECT_EQ(FindMovieMidiCopy(&movie, foreign), copy);
    EXPECT_EQ(FindMovieMidiCopy(&movie, copy), copy);

    // An edited copy no longer stands for its origin.
    MidiEvents(copy)[0].me_Words[3] = 1;
    EXPECT_TRUE(MidiArraysDiffer(copy, foreign));
    EXPECT_EQ(FindMovieMidiCopy(&movie, foreign), nullptr);
    RemoveNode(foreign, &other.pi_MidiProjectCount, 0);
    DeleteProjekt(foreign);
}

TEST_F(MidiProjects, ArraysDifferUnlessBothAreMissingOrEqual)
{
    ProjektInfo* a = Source(kMixed);
    ProjektInfo* b = Source(kMixed);
    ProjektInfo* none = Source({});
    ProjektInfo* shorter = Source({kMixed[0]});
    EXPECT_FALSE(MidiArraysDiffer(a, b));
    // Two missing arrays count as equal; one missing array differs from a filled one, whichever
    // side it is on.
    EXPECT_FALSE(MidiArraysDiffer(none, Source({})));
    EXPECT_TRUE(MidiArraysDiffer(a, none));
    EXPECT_TRUE(MidiArraysDiffer(none, a));
    EXPECT_TRUE(MidiArraysDiffer(a, shorter));
    // The answer depends on the second project: the fixture's movie gives 1, while `b`, a MIDI
    // project with an equal array, gives 2.
    EXPECT_EQ(MidiProjectKeepDecision(a, &movie), 1);
    EXPECT_EQ(MidiProjectKeepDecision(a, b), 2);
}

} // namespace
