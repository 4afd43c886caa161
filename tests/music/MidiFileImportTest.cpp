// MIDI files into MIDI projects and back: files mido writes are imported
// through the tempo map, projects we export are read back by mido.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "tests/support/GlobalLogCapture.h"

#include "core/List.h"
#include "core/Memory.h"
#include "model/Projekt.h"
#include "music/MidiFileImport.h"
#include "music/MidiProjects.h"
#include "audio/RequesterServices.h"
#include "shell/WorkFolders.h"
#include "transport/PreviewStates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds MIDI files from JSON descriptions with a Python script, imports them into movie and
// compares events, times and lengths; the export tests go the other way and read the dump of the
// written file. Song writes the file, Import hands it to ImportMidiFile, and the new project is
// appended to the movie's list of MIDI projects. SetUp links movie into the program's project list
// first, since an import into an unlisted movie hands nothing back. TearDown undoes the link
// before it deletes the imported projects. Times in the descriptions are deltas in ticks, counted
// from the event before.
class MidiFileImport : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The movie is a plain member and not made by CreateProjekt, so its lists are set up by
        // hand before something is appended to them.
        NewList(&movie.pi_SampleInfoList, &movie.pi_SampleInfoCount);
        NewList(&movie.pi_MidiProjects, &movie.pi_MidiProjectCount);
        movie.pi_Kind = PROJEKT_KIND_VIP;
        // Lengths are counted in samples of this rate: 2 seconds are 96000.
        movie.pi_Periods = 48000;
        movie.pi_BPM = 120.0;
        movie.pi_TicksPerBeat = 384;
        AddTailNode(&SampleBase->sb_PLProjektList, &movie, &SampleBase->sb_PLProjektCount, 0);
    }
    void TearDown() override
    {
        // A test may have unlinked the movie itself, so the list is asked first. The movie must be
        // out of the global list before the fixture that holds it is destroyed.
        if (IsVIPInList(&movie))
            RemoveNode(&movie, &SampleBase->sb_PLProjektCount, 0);
        DeleteImported();
        ModelFixture::TearDown();
    }
    void DeleteImported()
    {
        // Takes each project out of the list before deleting it, so the list stays valid and ends
        // empty with a count of 0.
        while (
            auto* m = static_cast<ProjektInfo*>(RemoveHeadNode(&movie.pi_MidiProjects, &movie.pi_MidiProjectCount, 0)))
            DeleteProjekt(m);
    }
    std::string Song(const char* name, const std::string& description)
    {
        const std::string path = temp / name;
        const auto made = tev::test::RunPythonScript("music/smf_mido.py", {"song", path, description});
        // An expectation does not stop the test: when the script fails its output is reported, the
        // path is returned all the same and the import finds no usable file.
        EXPECT_EQ(made.exitCode, 0) << made.output;
        return path;
    }
    ProjektInfo* Import(const std::string& path)
    {
        ProjektInfo* created = nullptr;
        uint32_t flags = 0;
        ProjektInfo* p = ImportMidiFile(path.c_str(), &movie, nullptr, &created, &flags);
        // Both ways of handing out the project have to agree, also on failure, when both are null.
        // That holds for flags of 0; the test of the other flags calls ImportMidiFile itself.
        EXPECT_EQ(p, created);
        return p;
    }
    // Writes an entry as status in hex, track and milliseconds: "91/0@1000 " is a note-on of the
    // second channel on track 0 at one second. A blank follows each entry, the last one included.
    static std::string Statuses(ProjektInfo* p)
    {
        std::ostringstream out;
        for (size_t i = 0; i < MidiEventCount(p); ++i) {
            const MidiEventEntry& e = MidiEvents(p)[i];
            // The number base sticks to the stream, so it is switched back to decimal for the
            // track and the time.
            out << std::hex << int(MidiEventStatus(e)) << "/" << std::dec << int(MidiEventTrack(e)) << "@"
                << MidiEventMilliseconds(e) << " ";
        }
        return out.str();
    }
    ProjektInfo movie{};
    tev::test::TempDir temp;
};

TEST_F(MidiFileImport, AFormat0FileTakesItsEventsFromTrack0)
{
    // At 96 ticks a beat and one second a beat the note begins at tick 96, one second, and ends at
    // tick 144, 1.5 seconds.
    ProjektInfo* p = Import(Song("zero.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["set_tempo",0,{"tempo":1000000}], ["program_change",0,{"channel":1,"program":9}],
        ["note_on",96,{"channel":1,"note":60,"velocity":80}], ["note_on",48,{"channel":1,"note":60,"velocity":0}]]]})"));
    ASSERT_NE(p, nullptr);
    // The tempo does not become an entry. The note-on with velocity 0 keeps its status 91 but is
    // no second note: the note count below is 1.
    EXPECT_EQ(Statuses(p), "c1/0@0 91/0@1000 91/0@1500 ");
    EXPECT_DOUBLE_EQ(p->pi_BPM, 60.0);
    EXPECT_EQ(p->pi_MidiNoteCount, 1);
    EXPECT_DOUBLE_EQ(MidiEvents(p)[2].me_SecondTime, 1.5);
    EXPECT_EQ(p->pi_Size, 2 * 48000); // the last whole second + 1
    EXPECT_TRUE(IsMidiProjectFlagged(p));
    EXPECT_EQ(movie.pi_MidiProjectCount, 1);
}

// At namespace scope because the lambdas below capture nothing.
int g_previewOutputStops = 0;

// A file preview sounding (a MIDI file's among them) ends before the import.
TEST_F(MidiFileImport, TheImportEndsAFilePreviewThatSounds)
{
    PreviewEnvironment& e = GetPreviewEnvironment();
    // The preview counts as sounding until its output is stopped for the first time.
    e.enginePlaying = [] { return g_previewOutputStops == 0; };
    e.playingProjectIsUnshown = [] { return true; };
    e.stopFilePreviewOutput = [] { ++g_previewOutputStops; };
    e.stopPlaybackNow = [] {};
    e.resetVideoMonitor = [] {};
    e.postStateChanged = [] {};
    e.smartPreviewState = [] { return 0; };
    e.monitorPreviewActive = [] { return false; };
    e.playingProject = []() -> ProjektInfo* { return nullptr; };
    // Makes sure that the hooks above really add up to a sounding preview; otherwise the import
    // would have nothing to end.
    ASSERT_TRUE(IsPreviewPlaying());
    ProjektInfo* p = Import(Song("heard.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["note_on",0,{"channel":0,"note":60,"velocity":80}], ["note_on",96,{"channel":0,"note":60,"velocity":0}]]]})"));
    // Comes before the assertion, which leaves the test on failure, so the hooks can't stay behind
    // for the next test.
    ResetPreviewEnvironment();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(g_previewOutputStops, 1);
}

TEST_F(MidiFileImport, AFormat1FileTakesTheTempoOfTrack0FromTick0AndOrdersTiesByTrack)
{
    // The only tempo stands at tick 960 and still counts from tick 0 (240 BPM).
    ProjektInfo* p = Import(Song("one.mid", R"({"type":1,"ticks":480,"tracks":[
        [["set_tempo",960,{"tempo":250000}], ["note_on",0,{"note":1,"velocity":1}]],
        [["note_on",480,{"channel":2,"note":60,"velocity":100}], ["note_off",480,{"channel":2,"note":60}]],
        [["control_change",480,{"channel":3,"control":7,"value":90}]]]})"));
    ASSERT_NE(p, nullptr);
    // At 240 BPM and 480 ticks a beat, tick 480 lies at 250 ms and tick 960 at 500. The two events
    // at 250 ms come in the order of their tracks. The note of the first file track is not taken
    // over, and the track behind it is numbered 0.
    EXPECT_EQ(Statuses(p), "92/0@250 b3/1@250 82/0@500 ");
    EXPECT_DOUBLE_EQ(p->pi_BPM, 240.0);
    // Counts the tracks of the file, the tempo track included; the used tracks below are the two
    // that gave events.
    EXPECT_EQ(p->pi_MidiTrackCount, 3);
    EXPECT_EQ(p->pi_MidiUsedTracks, 2);
}

TEST_F(MidiFileImport, TempoChangesLaterInTheFileTimeTheEventsBehindThem)
{
    // 120 BPM, then 60 BPM from beat 2: beat 3 lies at 1 + 1 s.
    ProjektInfo* p = Import(Song("map.mid", R"({"type":1,"ticks":100,"tracks":[
        [["set_tempo",0,{"tempo":500000}], ["set_tempo",200,{"tempo":1000000}], ["set_tempo",100,{"tempo":500000}]],
        [["note_on",100,{"note":60,"velocity":9}], ["note_on",200,{"note":61,"velocity":9}],
         ["note_on",100,{"note":62,"velocity":9}]]]})"));
    ASSERT_NE(p, nullptr);
    // The tempo changes stand at ticks 0, 200 and 300, the notes at 100, 300 and 400. Tick 300 is
    // 1 s for the first 200 ticks plus 1 s for 100 ticks at 60 BPM; the next 100 ticks at 120 BPM
    // add 0.5 s.
    EXPECT_EQ(Statuses(p), "90/0@500 90/0@2000 90/0@2500 ");
}

// At 60 BPM and 96 ticks a beat: the project lasts to the end mark of the
// last track with records, unless a time signature of the first track says
// where it ends. Each file's longest track is read in blocks, the others
// whole, so both roads are taken.
TEST_F(MidiFileImport, AFileLastsToTheEndMarkOfItsLastTrackOrToItsLastTimeSignature)
{
    const std::string tempo = R"([["set_tempo",0,{"tempo":1000000}]])";
    // The time signature stands at tick 384, which is beat 4 and so second 4.
    const std::string signature = R"([["set_tempo",0,{"tempo":1000000}], ["time_signature",384,{}]])";
    // The longer track by its records, yet the earlier to end: 96 + 96 + 96 ticks are 3 seconds.
    const std::string longTrack = R"([["note_on",0,{"note":60,"velocity":80}], ["note_on",96,{"note":60,"velocity":0}],
        ["note_on",0,{"note":62,"velocity":80}], ["note_on",96,{"note":62,"velocity":0}], ["end_of_track",96,{}]])";
    // Fewer records, but the end mark lies at 96 + 480 = 576 ticks, 6 seconds.
    const std::string shortTrack = R"([["note_on",0,{"note":64,"velocity":80}], ["note_on",96,{"note":64,"velocity":0}],
        ["end_of_track",480,{}]])";
    struct Case {
        const char* what;
        std::string tracks;
        int32_t seconds;
    };
    // The first two cases differ in the order of the tracks alone. In the second one the 6 seconds
    // of the track before the last are ignored, and in the third the signature at 4 wins over the
    // last track's 6.
    const Case cases[] = {
        {"the short track last", tempo + "," + longTrack + "," + shortTrack, 6},
        {"the long track last", tempo + "," + shortTrack + "," + longTrack, 3},
        {"a time signature at beat 4", signature + "," + longTrack + "," + shortTrack, 4},
    };
    for (const Case& c : cases) {
        ProjektInfo* p = Import(Song("end.mid", R"({"type":1,"ticks":96,"tracks":[)" + c.tracks + "]}"));
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->pi_Size, c.seconds * 48000) << c.what;
        // Leaves the movie without MIDI projects for the next case.
        DeleteImported();
    }
}

TEST_F(MidiFileImport, AFileOf130TracksImportsTheFirst128)
{
    std::string tracks = R"([["set_tempo",0,{"tempo":500000}]])";
    // Adds 129 tracks of one note each, track t with its note at tick t. With the tempo track the
    // file has 130.
    for (int t = 1; t < 130; ++t)
        tracks += R"(,[["note_on",)" + std::to_string(t) + R"(,{"note":60,"velocity":50}]])";
    ProjektInfo* p = Import(Song("wide.mid", R"({"type":1,"ticks":1000,"tracks":[)" + tracks + "]}"));
    ASSERT_NE(p, nullptr);
    // Of the 128 tracks taken the first holds the tempo alone, so 127 notes remain. Numbering
    // starts behind the tempo track, which makes the last one 126.
    EXPECT_EQ(MidiEventCount(p), 127u);
    EXPECT_EQ(p->pi_MidiTrackCount, 128);
    EXPECT_EQ(MidiEventTrack(MidiEvents(p)[126]), 126);
}

TEST_F(MidiFileImport, AFileLongerThanAProjectCanHoldEndsAtTheLongestLength)
{
    // Two of the largest deltas a file holds, at 96 ticks a beat and 120 BPM:
    // about 32 days, far more samples than a project's length counts.
    ProjektInfo* p = Import(Song("long.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["note_on",268435455,{"channel":0,"note":60,"velocity":80}],
        ["note_on",268435455,{"channel":0,"note":60,"velocity":0}]]]})"));
    ASSERT_NE(p, nullptr);
    // The length stops at the largest 32-bit value, about 12.4 hours at 48000 samples a second,
    // and does not wrap to a negative one. The note itself is still imported.
    EXPECT_EQ(p->pi_Size, INT32_MAX);
    EXPECT_EQ(p->pi_MidiNoteCount, 1);
}

TEST_F(MidiFileImport, AFileThatIsNoMidiFileLeavesTheMovieAlone)
{
    const std::string path = temp / "noise.mid";
    // A MIDI file begins with the chunk name MThd; this one begins with RIFF.
    tev::test::WriteFileText(path, "RIFF1234WAVEfmt ");
    EXPECT_EQ(Import(path), nullptr);
    EXPECT_EQ(movie.pi_MidiProjectCount, 0);
}

TEST_F(MidiFileImport, TheFlagsDecideWhetherTheMovieKeepsTheProjectAndWhatIsHandedOut)
{
    const std::string path = Song("keep.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["note_on",96,{"note":60,"velocity":100}]]]})");
    struct Case {
        const char* what;
        uint32_t flags;
        bool listed;   // the movie is one of the program's projects
        bool returned; // the project comes back
        bool created;  // the out argument holds it
        LONG kept;     // projects left in the movie's list
        uint32_t flagsOut;
    } cases[] = {
        {"undecided: the movie keeps it", 0, true, true, true, 1, kMidiImportDecided},
        {"decided to close it again", kMidiImportDecided | kMidiImportDrop, true, false, false, 0,
         kMidiImportDecided | kMidiImportDrop},
        {"kept but not handed back", kMidiImportDecided | kMidiImportNoResult, true, false, true, 1,
         kMidiImportDecided | kMidiImportNoResult},
        {"a movie the program does not hold", 0, false, false, false, 1, kMidiImportDecided},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the movie out of the program's list for the one case that needs a movie unknown to
        // it.
        if (!c.listed)
            RemoveNode(&movie, &SampleBase->sb_PLProjektCount, 0);
        ProjektInfo* created = &movie; // overwritten either way
        // A copy for each case, because the import writes the decision it took back into the
        // flags.
        uint32_t flags = c.flags;
        ProjektInfo* p = ImportMidiFile(path.c_str(), &movie, nullptr, &created, &flags);
        EXPECT_EQ(p != nullptr, c.returned);
        EXPECT_EQ(created != nullptr, c.created);
        // In the last case both results are null and still one project stays in the movie's list:
        // the list tells what was kept, the results tell what was handed out.
        EXPECT_EQ(movie.pi_MidiProjectCount, c.kept);
        EXPECT_EQ(flags, c.flagsOut);
        auto* imported = FirstEntry<ProjektInfo>(&movie.pi_MidiProjects);
        if (created) {
            EXPECT_EQ(created, imported);
        }
        if (p) {
            EXPECT_EQ(MidiEventCount(p), 1u);
        }
        // The count of the next case has to start at 0.
        DeleteImported();
        if (!c.listed)
            AddTailNode(&SampleBase->sb_PLProjektList, &movie, &SampleBase->sb_PLProjektCount, 0);
    }
    // Without flags to read the decision is taken all the same.
    ProjektInfo* p = ImportMidiFile(path.c_str(), &movie, nullptr, nullptr, nullptr);
    // The flags and the out argument may both be null; the project then comes back and stays in
    // the movie, as with flags of 0.
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(movie.pi_MidiProjectCount, 1);
}

TEST_F(MidiFileImport, ExportedProjectsReadBackThroughMido)
{
    ProjektInfo* p = Import(Song("in.mid", R"({"type":1,"ticks":96,"tracks":[[["set_tempo",0,{"tempo":500000}]],
        [["program_change",0,{"channel":0,"program":5}], ["note_on",48,{"note":60,"velocity":100}],
         ["note_on",0,{"note":64,"velocity":90}], ["note_off",96,{"note":60}], ["note_off",0,{"note":64}]]]})"));
    ASSERT_NE(p, nullptr);
    // Matches the resolution of the source file, so the deltas in the dump are the numbers written
    // above.
    p->pi_TicksPerBeat = 96;
    const std::string out = temp / "out";
    // The path has no extension and the export appends ".MID". The tempo argument is 0, and the
    // dump shows the 500000 microseconds a beat, 120 BPM, that the import had read.
    EXPECT_EQ(ExportMidi(out.c_str(), p, 0, false), 1);
    const std::string dump = tev::test::RunPythonScript("music/smf_mido.py", {"dump", out + ".MID"}).output;
    // The two tracks of the source come out as one track of a type 0 file. The second column is
    // the delta: 48 ticks to the chord, 0 between its notes, 96 to their ends. The note-offs carry
    // 64, which mido writes when no velocity is given.
    EXPECT_EQ(dump,
              "type 0 ticks 96 tracks 1\n"
              "0 0 MetaMessage('set_tempo', tempo=500000, time=0)\n"
              "0 0 MetaMessage('sequencer_specific', data=(84, 111, 110, 118, 101, 114, 97), time=0)\n"
              "0 0 program_change channel=0 program=5 time=0\n"
              "0 48 note_on channel=0 note=60 velocity=100 time=0\n"
              "0 0 note_on channel=0 note=64 velocity=90 time=0\n"
              "0 96 note_off channel=0 note=60 velocity=64 time=0\n"
              "0 0 note_off channel=0 note=64 velocity=64 time=0\n"
              "0 0 MetaMessage('end_of_track', time=0)\n");
    // The project takes over the name of the written file without its folder.
    EXPECT_STREQ(p->pi_FileName, "out.MID");
}

TEST_F(MidiFileImport, AnExportSkipsEntriesThatFallBackAndAnswers0WhenItCannotWrite)
{
    ProjektInfo* p = Import(Song("in.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["note_on",96,{"note":60,"velocity":100}], ["note_on",96,{"note":61,"velocity":100}],
        ["note_on",96,{"note":62,"velocity":100}]]]})"));
    ASSERT_NE(p, nullptr);
    p->pi_TicksPerBeat = 96;
    // The millisecond field still says 1000. The export goes by the seconds: 0.1 s at 120 BPM and
    // 96 ticks a beat are 19.2, so tick 19, less than the 96 already reached.
    MidiEvents(p)[1].me_Time = 0.1; // before its predecessor at 0.5 s
    const std::string out = temp / "sorted.mid";
    // Has to exist before the export, whose message it is meant to catch.
    const tev::test::GlobalLogCapture log;
    EXPECT_EQ(ExportMidi(out.c_str(), p, 120.0, false), 1);
    // The event is logged as one hex number: velocity 100 is 64, key 61 is 3d, and 90 is the
    // status.
    EXPECT_TRUE(log.WaitFor("ExportMidi: exported array not sorted, event 643d90 at 19 ticks / 1000 ms")) << log.Text();
    const std::string dump = tev::test::RunPythonScript("music/smf_mido.py", {"dump", out}).output;
    EXPECT_NE(dump.find("0 96 note_on channel=0 note=60"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("note=61"), std::string::npos) << dump;
    // The skipped entry does not move the time the deltas count from: note 62 at tick 288 comes
    // 192 after note 60 at tick 96.
    EXPECT_NE(dump.find("0 192 note_on channel=0 note=62"), std::string::npos) << dump;

    // The folder does not exist, so the file can't even be opened.
    const std::string blocked = temp / "missing/x.mid";
    EXPECT_EQ(ExportMidi(blocked.c_str(), p, 120.0, false), 0);
    EXPECT_TRUE(ShowedBoxContaining("Impossibile scrivere il file MIDI"));

    // A file that opens but takes no bytes (a full disc) is no export: the
    // project keeps its name and stays changed.
    const std::string full = temp / "full.mid";
    // /dev/full is a Linux device that opens like a file and fails writes with "no space left".
    std::filesystem::create_symlink("/dev/full", full);
    // The export above that succeeded has renamed the project, so the name is set again to show
    // that a failed one leaves it alone.
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "%s", "in.mid");
    p->pi_Flags &= ~PI_FLAG_UNCHANGED;
    // Drops the box of the failure before, which has the same text and would satisfy the check
    // below.
    sink.Clear();
    EXPECT_EQ(ExportMidi(full.c_str(), p, 120.0, false), 0);
    EXPECT_FALSE(p->pi_Flags & PI_FLAG_UNCHANGED);
    EXPECT_STREQ(p->pi_FileName, "in.mid");
    EXPECT_TRUE(ShowedBoxContaining("Impossibile scrivere il file MIDI"));
}

// Filled by the requester below, a lambda without captures.
std::string g_proposal;

// Without a path the user is asked for one, the project's name as a MIDI
// file in the current project folder proposed; a file there already is
// overwritten only when the user says so.
TEST_F(MidiFileImport, AnExportWithoutAPathAsksForOneAndBeforeOverwriting)
{
    ProjektInfo* p = Import(Song("ask.mid", R"({"type":0,"ticks":96,"tracks":[[
        ["note_on",96,{"note":60,"velocity":100}]]]})"));
    ASSERT_NE(p, nullptr);
    // The folder setting outlives the test, so its former value is kept and put back at the end.
    const PathSettingSnapshot before = TakePathSetting(kWorkFolderProjects);
    ASSERT_TRUE(SUCCEEDED(SetPathSetting(kWorkFolderProjects, nullptr, temp.Path().c_str(), 0)));
    RequesterServices& r = GetRequesterServices();
    // Stands in for a user who accepts the proposed path unchanged.
    r.AskFileName = [](UINT, UINT, const char* proposal, char* path, int size, bool*) {
        g_proposal = proposal;
        std::snprintf(path, size_t(size), "%s", proposal);
        return true;
    };
    std::snprintf(p->pi_FileName, sizeof p->pi_FileName, "%s", "song.hdp");
    // No file of that name exists yet, so this export gets through without a question.
    EXPECT_EQ(ExportMidi(nullptr, p, 120.0, true), 1);
    EXPECT_EQ(g_proposal, temp / "song.MID");
    EXPECT_TRUE(std::filesystem::exists(temp / "song.MID"));
    // The second export finds the file of the first. The queued answer picks the second button,
    // and the export answers 0.
    sink.QueueAnswer(0); // "Annulla"
    EXPECT_EQ(ExportMidi(nullptr, p, 120.0, true), 0);
    bool asked = false;
    // Looks for one question with the right text and both button labels; other two-button
    // questions do not matter.
    for (const UiEvent& e : sink.Events(UiEventKind::TwoButtons))
        asked |= e.text.find("esiste già! Sovrascrivere?") != std::string::npos && e.firstButton == "Sovrascrivi" &&
                 e.secondButton == "Annulla";
    EXPECT_TRUE(asked);
    r.AskFileName = [](UINT, UINT, const char*, char*, int, bool*) { return false; };
    EXPECT_EQ(ExportMidi(nullptr, p, 120.0, true), 0); // cancelled
    r.AskFileName = nullptr;
    RestorePathSetting(before);
}

TEST_F(MidiFileImport, TheTempoMapTurnsTicksIntoSeconds)
{
    // A segment holds its first tick, its tempo, the seconds a tick lasts and the time at which it
    // begins. 100 ticks a beat at 120 BPM make 0.005 s a tick.
    const MidiTempoSegment initial{0, 120.0, 60.0 / (100 * 120.0), 0.0};
    const MidiTempoSegment entries[] = {{200, 60.0, 0.01, 1.0}, {300, 120.0, 0.005, 2.0}};
    // Carries the place in the map from call to call: the number of entries whose start has been
    // passed. The ticks are asked for in rising order here.
    int search = 0;
    EXPECT_DOUBLE_EQ(MidiTicksToSeconds(100, initial, entries, 2, &search), 0.5);
    EXPECT_EQ(search, 0);
    // Behind the entry at tick 200: 1.0 + 50 × 0.01. The last call is behind both entries: 2.0 +
    // 100 × 0.005.
    EXPECT_DOUBLE_EQ(MidiTicksToSeconds(250, initial, entries, 2, &search), 1.5);
    EXPECT_EQ(search, 1);
    EXPECT_DOUBLE_EQ(MidiTicksToSeconds(400, initial, entries, 2, &search), 2.5);
    EXPECT_EQ(search, 2);
}

} // namespace
