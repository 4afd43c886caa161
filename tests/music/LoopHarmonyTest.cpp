// The harmony of a point of an arrangement: the variant of the harmony loop
// object playing there, and a loop of a harmony substyle swapped for its
// variant in that harmony, through the collection and through the smart
// preview that lays a dropped loop into a playing movie and commits it
// with its style's harmony table.
#include "ModelFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"

#include "audio/PlayUnits.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "editing/ExplorerFiles.h"
#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "listeners/AudioEngineServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectExtras.h"
#include "model/Queries.h"
#include "listeners/MusicServices.h"
#include "music/CDTarniskInfo.h"
#include "music/ExplorerLoopCollection.h"
#include "music/GlobalTarniskInfo.h"
#include "music/HarmonyObjects.h"
#include "music/HarmonyTables.h"
#include "music/SmartPreview.h"
#include "music/SmartPreviewRange.h"
#include "model/Markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

class LoopHarmony : public ModelFixture {
protected:
    // The loops are made before the collection places are set, so a collection that reads them
    // finds the full tree. Keys and Pad have the digits 1 to 3 and so are harmony substyles; Drums
    // has letters and is not.
    void SetUp() override
    {
        ModelFixture::SetUp();
        tev::test::IsolateUserFolders(home.Path());
        for (const char* file : {"Keys/Keys1.wav", "Keys/Keys2.wav", "Keys/Keys3.wav", "Pad/Pad1.wav", "Pad/Pad2.wav",
                                 "Pad/Pad3.wav", "Drums/BeatA.wav", "Drums/BeatB.wav"})
            Tone(file);
        SetCollectionPlaces({content.Path().string() + "/", ""});
    }
    // The places outlive the fixture object, so they are cleared here, or the next test would be
    // pointed at this test's folder.
    void TearDown() override
    {
        SetCollectionPlaces({});
        ModelFixture::TearDown();
    }
    std::string Loop(const std::string& file) const { return content.Path().string() + "/Styles/Rock/" + file; }
    // Writes a real sound file, one second long or 44100 frames, because the smart preview test
    // imports these files. A failed assertion leaves only this helper, and the calling SetUp goes
    // on.
    void Tone(const std::string& file)
    {
        std::filesystem::create_directories(std::filesystem::path(Loop(file)).parent_path());
        const auto made = tev::test::RunCommand(
            {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", Loop(file), "synth", "1", "sine", "300"});
        ASSERT_EQ(made.exitCode, 0) << made.output;
    }
    // An object of the loop file on [start, end) of the track.
    PlayListEntry* LoopObject(int track, const std::string& file, int32_t start, int32_t end, bool marked)
    {
        // The object is made as a plain tone and then given the loop's path, so the file it names
        // need not exist. The path has to fit the fixed array that strcpy writes to.
        PlayListEntry* o = movie.AddTone(track, start, end, 200.0);
        std::strcpy(o->ple_SourceFileName, Loop(file).c_str());
        if (marked)
            o->ple_Flags2 |= PLE2_HARMONY_LOOP;
        return o;
    }

    tev::test::TempDir home, content;
    ToneArrangement movie{2, 44100, 2000000};
};

TEST_F(LoopHarmony, TheFirstShownHarmonyObjectUnderAPositionGivesItsVariant)
{
    CGlobalCDTarniskInfo collection({content.Path().string() + "/", ""});
    // The folder Styles below the given place is the collection's root, and Rock is a style in it.
    ASSERT_EQ(collection.ScanCollections(true), content.Path().string() + "/Styles/");
    LoopObject(0, "Keys/Keys2.wav", 0, 1000, false);   // not marked
    LoopObject(0, "Keys/Keys3.wav", 1000, 2000, true); // marked
    // Marked and lying under the first positions, but hidden, so it must not answer for them until
    // the flag is cleared further down.
    PlayListEntry* hidden = LoopObject(1, "Pad/Pad1.wav", 0, 1500, true);
    hidden->ple_Flags |= PLE_HIDDEN;
    PlayListEntry* record = LoopObject(1, "Pad/Pad2.wav", 3000, 4000, false);
    uint8_t* special = GetObjectSpecialPosition(record, true);
    // Four bytes of 0xFF read as -1 in a signed 32-bit field. The object has a record then, but
    // one that does not mark it as a harmony object.
    std::memset(special + SPECIAL_POSITION_SIZE - 4, 0xFF, 4);
    const struct {
        int32_t position;
        // The start of an object belongs to it and the end does not: 1000 gives 3, and 2000 gives
        // none.
        int harmony;
    } cases[] = {{0, -1}, {999, -1}, {1000, 3}, {1999, 3}, {2000, -1}, {3500, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(collection.GetHarmonyAt(&movie.project, c.position), c.harmony) << c.position;
    // A special-position record whose last field is not negative marks it.
    std::memset(special + SPECIAL_POSITION_SIZE - 4, 0, 4);
    EXPECT_EQ(collection.GetHarmonyAt(&movie.project, 3500), 2);
    hidden->ple_Flags &= ~PLE_HIDDEN;
    // The unmarked Keys2 on the first track also lies here. It is passed over, and the search goes
    // on to Pad1 on the second track.
    EXPECT_EQ(collection.GetHarmonyAt(&movie.project, 500), 1);
    EXPECT_EQ(collection.GetHarmonyAt(nullptr, 1500), -1); // no current project
}

TEST_F(LoopHarmony, ALoopOfAHarmonySubStyleBecomesTheVariantPlayingThere)
{
    CGlobalCDTarniskInfo collection({content.Path().string() + "/", ""});
    collection.ScanCollections(true);
    // The three objects lie apart, so each position below meets one harmony at most. There is no
    // Keys7 or Keys8 on disk; the digit in the object's file name is enough.
    LoopObject(0, "Keys/Keys3.wav", 1000, 2000, true);
    LoopObject(0, "Keys/Keys7.wav", 6000, 7000, true);
    LoopObject(0, "Keys/Keys8.wav", 8000, 9000, true);
    const struct {
        std::string path;
        int32_t position;
        std::string adapted;
    } cases[] = {
        {Loop("Pad/Pad1.wav"), 1500, Loop("Pad/Pad3.wav")},
        {Loop("Pad/Pad2.wav"), 5000, Loop("Pad/Pad1.wav")},       // no harmony there: variant 1
        {Loop("Pad/Pad2.wav"), 6500, Loop("Pad/Pad2.wav")},       // harmony 7: the pad has no such variant
        {Loop("Pad/Pad2.wav"), 8500, Loop("Pad/Pad1.wav")},       // harmony 8 is past the pitches: variant 1
        {Loop("Drums/BeatA.wav"), 1500, Loop("Drums/BeatA.wav")}, // no pitch variants
        {"/elsewhere/Pad1.wav", 1500, "/elsewhere/Pad1.wav"},     // not of the collection
    };
    for (const auto& c : cases) {
        // The path is changed in place, so the call gets a copy and the table keeps the original
        // for the failure message.
        std::string path = c.path;
        // The result is true even when the path stays as it was, for a loop without pitch variants
        // and for a file from elsewhere alike. A caller has to compare the paths to learn whether
        // something was swapped.
        EXPECT_TRUE(collection.AdaptFileToHarmony(&movie.project, c.position, path));
        EXPECT_EQ(path, c.adapted) << c.path;
    }
    EXPECT_TRUE(collection.IsHarmonyFile(Loop("Pad/Pad2.wav")));
    EXPECT_FALSE(collection.IsHarmonyFile(Loop("Drums/BeatB.wav")));
}

TEST_F(LoopHarmony, AnObjectIsMarkedOnlyForAHarmonyLoopOfTheActiveCollection)
{
    PlayListEntry* pad = LoopObject(0, "Pad/Pad2.wav", 0, 1000, false);
    PlayListEntry* beat = LoopObject(0, "Drums/BeatA.wav", 1000, 2000, false);
    MarkHarmonyObject(pad); // no active collection
    EXPECT_FALSE(IsHarmonyObject(pad));
    CCDTarniskInfo explorer;
    // The pointer refers to a local object, so it is taken back before the test ends.
    SetExplorerTarniskInfo(&explorer);
    EXPECT_EQ(GetActiveTarniskInfo(), &explorer);
    MarkHarmonyObject(pad);
    MarkHarmonyObject(beat);
    SetExplorerTarniskInfo(nullptr);
    EXPECT_TRUE(pad->ple_Flags2 & PLE2_HARMONY_LOOP);
    // Read after the collection was withdrawn: the mark and the file name in the object are enough
    // to tell its harmony.
    EXPECT_EQ(HarmonyOfObject(pad), 2);
    EXPECT_FALSE(IsHarmonyObject(beat));
    EXPECT_EQ(HarmonyOfObject(beat), -1);
    EXPECT_EQ(GetActiveTarniskInfo(), nullptr);
}

// A pane whose configuration is a loop collection is the active one ahead
// of the reader the explorer's file action uses.
TEST_F(LoopHarmony, AnExplorerConfigurationThatIsALoopCollectionComesBeforeTheFileActionsReader)
{
    CCDTarniskInfo reader, pane;
    // A lambda without captures can reach a static variable but not a local one. Setting it to
    // null later plays the part of a pane that is no loop collection.
    static CTarniskInfoInterface* s_pane;
    s_pane = &pane;
    GetExplorerServices().GetExplorerTarniskInfo = [] { return s_pane; };
    SetExplorerTarniskInfo(&reader);
    EXPECT_EQ(GetActiveTarniskInfo(), &pane);
    s_pane = nullptr;
    // With no collection in the pane, the choice falls back to the reader that was set before.
    EXPECT_EQ(GetActiveTarniskInfo(), &reader);
    GetExplorerServices().GetExplorerTarniskInfo = nullptr;
    SetExplorerTarniskInfo(nullptr);
    EXPECT_EQ(GetActiveTarniskInfo(), nullptr);
}

TEST_F(LoopHarmony, TheExplorersFileActionLearnsWhichFilesAreLoopsAndTheVariantThatFits)
{
    static ProjektInfo* s_current;
    s_current = &movie.project;
    GetMainFrameServices().GetCurrentProject = [] { return s_current; };
    // Harmony 2 sounds from 0 up to, but not including, 44100. The two variant picks below lie
    // inside this range and exactly on its end.
    LoopObject(1, "Keys/Keys2.wav", 0, 44100, true);
    InstallExplorerLoopServices();
    const MusicServices& music = GetMusicServices();
    int32_t position = 0;
    EXPECT_TRUE(music.ClaimLoopCollectionFile(Loop("Pad/Pad1.wav").c_str(), &position));
    // A claimed loop sets the position to -1, replacing the 0 it started with.
    EXPECT_EQ(position, -1);
    EXPECT_TRUE(music.ClaimLoopCollectionFile(Loop("Drums/BeatB.wav").c_str(), &position));
    // The name is that of a loop, but the folder is outside the collection, so the file is not
    // claimed.
    EXPECT_FALSE(music.ClaimLoopCollectionFile((home.Path() / "Pad1.wav").c_str(), &position));
    // A pane that is a loop collection answers in the reader's place.
    struct NoLoops : CCDTarniskInfo {
        // Denies every file. If the pane is really the one asked, a loop that was claimed a moment
        // ago is now refused.
        bool FindLoopOfFile(const std::string&, int*, int*, int*, int*) override { return false; }
    };
    NoLoops pane;
    static CTarniskInfoInterface* s_pane;
    s_pane = &pane;
    GetExplorerServices().GetExplorerTarniskInfo = [] { return s_pane; };
    EXPECT_FALSE(music.ClaimLoopCollectionFile(Loop("Pad/Pad1.wav").c_str(), &position));
    GetExplorerServices().GetExplorerTarniskInfo = nullptr;
    std::string variant;
    EXPECT_TRUE(music.PickLoopVariant(Loop("Pad/Pad3.wav").c_str(), 100, &variant));
    EXPECT_EQ(variant, Loop("Pad/Pad2.wav"));
    // The object ends at 44100, so no harmony sounds there and the first variant is chosen.
    EXPECT_TRUE(music.PickLoopVariant(Loop("Pad/Pad3.wav").c_str(), 44100, &variant));
    EXPECT_EQ(variant, Loop("Pad/Pad1.wav"));
    // The explorer's collection is the active one: an inserted loop of a
    // harmony substyle is marked, one without pitch variants is not.
    PlayListEntry* pad = LoopObject(0, "Pad/Pad1.wav", 0, 44100, false);
    MarkInsertedObject(pad, Loop("Pad/Pad1.wav").c_str());
    EXPECT_TRUE(IsHarmonyObject(pad));
    PlayListEntry* beat = LoopObject(0, "Drums/BeatA.wav", 44100, 88200, false);
    MarkInsertedObject(beat, Loop("Drums/BeatA.wav").c_str());
    EXPECT_FALSE(IsHarmonyObject(beat));
    // Removing the services also withdraws the collection they made active, which the next check
    // confirms.
    RemoveExplorerLoopServices();
    EXPECT_EQ(GetActiveTarniskInfo(), nullptr);
    GetMainFrameServices().GetCurrentProject = nullptr;
}

TEST_F(LoopHarmony, ALoopDroppedIntoThePlayingMovieComesInTheHarmonyPlayingThere)
{
    ASSERT_NE(CreateImportController(), nullptr);
    // The cursor and undo lists are set up before the preview works on the project, and the cursor
    // list is freed again at the end.
    NewList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
    NewList(&movie.project.pi_UndoPIList, &movie.project.pi_UndoPICount);
    movie.project.pi_BPM = 120.0;
    int viewStandIn = 0;
    movie.project.pi_View = &viewStandIn;
    static ProjektInfo* s_playing;
    s_playing = &movie.project;
    GetAudioEngineServices().IsPlaying = [] { return true; };
    GetAudioEngineServices().GetPlayingProject = [] { return s_playing; };
    GetSettingsServices().GetProgramOptionFlags = [] { return kPreviewInMovieOption; };
    PlayUnits[0].pu_SourceKind = PU_SOURCE_PROJECT;
    // One of the program's movies, as a movie the user plays is.
    AddTailNode(&SampleBase->sb_PLProjektList, &movie.project, &SampleBase->sb_PLProjektCount, 0);
    // The range from 44100 to 441000 lies inside the Keys3 object added next, so the dropped loop
    // meets harmony 3 wherever in the range it lands.
    SetStartEndMarkers(&movie.project, 44100, 441000);
    LoopObject(1, "Keys/Keys3.wav", 0, 441000, true);

    CSmartPreviewObject* preview = GetSmartPreviewObject();
    // The order matters: PrepareFile names the loop, Run lays it into the movie, and Commit makes
    // that result final.
    ASSERT_TRUE(preview->PrepareFile(Loop("Pad/Pad1.wav").c_str(), true, false));
    PlayListEntry* inserted = preview->Run(true, true);
    ASSERT_NE(inserted, nullptr);
    // Pad1 was dropped, but Keys3 plays there, so the inserted object uses Pad3.
    EXPECT_EQ(GetObjectFileName(inserted), Loop("Pad/Pad3.wav"));
    EXPECT_TRUE(IsHarmonyObject(inserted));
    // Committed, the loop brings its style's harmony table.
    std::ofstream(Loop("BPM.inf")) << "[HarmonyTable]\nSample1=C\nSample3=Em\nScale=Major\n";
    // Emptied right before the commit, so the scale checked afterwards can only come from the
    // BPM.inf written into the style's folder.
    GetHarmonyTable() = {};
    PlayListEntry* committed = preview->Commit();
    ASSERT_NE(committed, nullptr);
    EXPECT_EQ(GetObjectFileName(committed), Loop("Pad/Pad3.wav"));
    EXPECT_TRUE(IsHarmonyObject(committed));
    EXPECT_EQ(GetHarmonyTable().scale, "Major");

    // The preview is ended and deleted while the project is still in the program's list and its
    // services are still set.
    EndSmartPreview();
    DeleteSmartPreviewObject();
    GetAudioEngineServices().IsPlaying = nullptr;
    GetAudioEngineServices().GetPlayingProject = nullptr;
    GetSettingsServices().GetProgramOptionFlags = nullptr;
    PlayUnits[0].pu_SourceKind = 0;
    // The project is a member of the fixture and goes away with it, so the program's list must let
    // go of it first.
    RemoveNode(&movie.project, &SampleBase->sb_PLProjektCount, 0);
    movie.project.pi_View = nullptr;
    FreeCursorList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
    ClearFileInfoCache();
    DestroyImportController();
}

} // namespace
