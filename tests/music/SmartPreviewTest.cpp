// The smart preview in a playing movie: the file goes in at the start
// marker in alternating colours, ends with Backspace or the stop, and a
// commit leaves a real object with one undo step.
#include "ConfigTestFixture.h"
#include "ModelFixture.h"
#include "TestSupport.h"
#include "ToneArrangement.h"
#include "ProjectObjects.h"
#include "ResourceIds.h"

#include "core/PathNames.h"
#include "core/List.h"
#include "core/TextFormat.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "core/UiSink.h"
#include "audio/ShellServices.h"
#include "import/FileInfoCache.h"
#include "import/ImportController.h"
#include "listeners/AudioEngineServices.h"
#include "model/ObjectNumbers.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "audio/MixerChannel.h"
#include "audio/Playback.h"
#include "audio/PlayUnits.h"
#include "music/SmartPreview.h"
#include "music/SmartPreviewRange.h"
#include "music/MusicInstall.h"
#include "listeners/MusicServices.h"
#include "listeners/VideoServices.h"
#include "listeners/ViewServices.h"
#include "shell/WorkFolders.h"
#include "import/WaveProjects.h"
#include "monitor/Graphics.h"
#include "monitor/GraphicsLayoutWnd.h"
#include "monitor/VideoMonitorServices.h"
#include "listeners/MonitorServices.h"
#include "tests/support/PlainWindowClass.h"
#include "tests/support/WindowScreenshot.h"
#include "video/SourceFrames.h"
#include "transport/PreviewStates.h"
#include "editing/AddFile.h"
#include "music/FileInfo.h"
#include "music/ObjectFileProjekt.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

ProjektInfo* g_playing = nullptr;

// An object file holding one object of the tone file, 1000 samples into
// the movie it was saved from.
std::string SaveToneAsObjectFile(const std::string& tone, const std::string& path)
{
    ProjektInfo* source = CreateProjektForFile("source.MVM", nullptr);
    ProjektInfo* wave = LoadFileAsWaveProjekt(tone.c_str(), source, 0, -1, 0);
    EXPECT_NE(wave, nullptr);
    PlayListEntry* o = wave ? AddFileToProjekt(wave, 0, 1000, source, 2, 0, 0x1000) : nullptr;
    EXPECT_NE(o, nullptr);
    if (!o)
        return path;
    o->ple_Flags |= PLE_SELECTED;
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
    EXPECT_TRUE(SaveSelectedObjectsAsFile(source, path.c_str(), file, CK_SOBJ, 0, nullptr));
    mmioClose(file, 0);
    CloseProjekt(source);
    return path;
}

// A 300 Hz stereo tone of 16 bits at 44.1 kHz.
std::string MakeTone(const tev::test::TempDir& temp, const char* name, const char* seconds)
{
    const std::string path = temp / name;
    const auto made = tev::test::RunCommand(
        {"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", seconds, "sine", "300"});
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return path;
}

int CountEntries(ProjektInfo* project)
{
    int objects = 0;
    for (SampleInfo* t : TracksOf(project))
        objects += t->si_PlayListEntryCount;
    return objects;
}

class SmartPreviewInMovie : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_NE(CreateImportController(), nullptr);
        NewList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
        NewList(&movie.project.pi_UndoPIList, &movie.project.pi_UndoPICount);
        movie.project.pi_BPM = 120.0;
        movie.project.pi_View = &viewStandIn;
        GetAudioEngineServices().IsPlaying = [] { return true; };
        g_playing = &movie.project;
        GetAudioEngineServices().GetPlayingProject = [] { return g_playing; };
        GetSettingsServices().GetProgramOptionFlags = [] { return kPreviewInMovieOption; };
        SetStartEndMarkers(&movie.project, 44100, 441000);
        PlayUnits[0].pu_SourceKind = PU_SOURCE_PROJECT; // the engine plays the arrangement
        // One of the program's movies, as a movie the user plays is.
        AddTailNode(&SampleBase->sb_PLProjektList, &movie.project, &SampleBase->sb_PLProjektCount, 0);
    }
    void TearDown() override
    {
        EndSmartPreview();
        DeleteSmartPreviewObject();
        CloseMovie();
        GetAudioEngineServices().IsPlaying = nullptr;
        GetAudioEngineServices().GetPlayingProject = nullptr;
        GetSettingsServices().GetProgramOptionFlags = nullptr;
        PlayUnits[0].pu_SourceKind = 0;
        movie.project.pi_View = nullptr;
        FreeCursorList(&movie.project.pi_CursorList, &movie.project.pi_CursorCount);
        ClearFileInfoCache();
        DestroyImportController();
        ModelFixture::TearDown();
    }
    std::string Tone(const char* name, const char* seconds) { return MakeTone(temp, name, seconds); }
    // A tone of the movie's track 0 whose material lies in the folder of the
    // previewed files, which offers its track to them.
    PlayListEntry* AddToneOfFileFolder(int32_t start, int32_t end)
    {
        StrCopySafe(fileFolder.pi_DirName, temp.Path().string().c_str(), sizeof fileFolder.pi_DirName);
        PlayListEntry* o = movie.AddTone(0, start, end, 200.0);
        o->ple_PI = &fileFolder;
        return o;
    }
    std::vector<PlayListEntry*> PreviewObjects()
    {
        std::vector<PlayListEntry*> found;
        for (SampleInfo* t : TracksOf(&movie.project))
            for (PlayListEntry* o : ObjectsOf(t))
                if (o->ple_Flags & PLE_PREVIEW_INSERTED)
                    found.push_back(o);
        return found;
    }
    // The movie leaves the program's list, as a closed one does (its
    // records stay with the fixture).
    void CloseMovie()
    {
        if (IsVIPInList(&movie.project))
            RemoveNode(&movie.project, &SampleBase->sb_PLProjektCount, 0);
    }
    int viewStandIn = 0;
    tev::test::TempDir temp;
    ProjektInfo fileFolder{};
    ToneArrangement movie{1, 44100, 2000000};
};

// In a playback the preview started, the file joins at the next bar the
// play cursor reaches, not at the start marker.
TEST_F(SmartPreviewInMovie, InThePreviewsOwnPlaybackTheFileJoinsAtTheNextBar)
{
    SetPlaybackTimeSource([] { return DWORD(5000); });
    ClearPlayClock();
    RebasePlayClock(100000, 44100);
    movie.project.pi_PlayMode = 8;
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("bar.wav", "1").c_str(), false, false));
    PlayListEntry* o = preview->Run(true, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_StartZeit, 2 * 88200); // bars of 88200 samples at 120 bpm
    movie.project.pi_PlayMode = 0;
    ClearPlayClock();
    SetPlaybackTimeSource(nullptr);
}

// In the preview's own playback a file goes on the first empty track when
// its tracks have no room at the next bar; without such a track the
// preview stays unprepared and lays nothing over the playing material.
TEST_F(SmartPreviewInMovie, WithoutRoomAtTheNextBarThePreviewStaysUnprepared)
{
    SetPlaybackTimeSource([] { return DWORD(5000); });
    ClearPlayClock();
    RebasePlayClock(100000, 44100);
    movie.project.pi_PlayMode = 8;
    movie.AddTone(0, 0, 2000000, 200.0);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("busy.wav", "1").c_str(), false, false));
    EXPECT_FALSE(preview->Prepared());
    EXPECT_EQ(preview->Loaded(), nullptr);
    EXPECT_EQ(preview->Run(true, true), nullptr);
    EXPECT_TRUE(PreviewObjects().empty());

    auto empty = std::make_unique<SampleInfo>();
    NewList(&empty->si_PlayListEntryList, &empty->si_PlayListEntryCount);
    empty->si_Channels = 2;
    AddTailNode(&movie.project.pi_SampleInfoList, empty.get(), &movie.project.pi_SampleInfoCount, 0);
    ASSERT_TRUE(preview->PrepareFile(Tone("free.wav", "1").c_str(), false, false));
    ASSERT_TRUE(preview->Prepared());
    PlayListEntry* o = preview->Run(true, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(FindTrackOfObjectInProjekt(&movie.project, o), empty.get());
    EndSmartPreview();
    movie.tracks.push_back(std::move(empty));
    movie.project.pi_PlayMode = 0;
    ClearPlayClock();
    SetPlaybackTimeSource(nullptr);
}

// Only tracks holding material of the file's folder, or an empty one, take
// a preview: a track of other material is no place for it.
TEST_F(SmartPreviewInMovie, ATrackOfOtherMaterialOffersNoPlace)
{
    PlayListEntry* other = movie.AddTone(0, 0, 20000, 200.0);
    const std::string path = Tone("other.wav", "1");
    SampleInfo* track = nullptr;
    int32_t position = -1;
    EXPECT_FALSE(FindInsertPlace(&movie.project, path.c_str(), &track, &position));
    other->ple_PI = AddToneOfFileFolder(30000, 40000)->ple_PI;
    ASSERT_TRUE(FindInsertPlace(&movie.project, path.c_str(), &track, &position));
    EXPECT_EQ(track, movie.tracks[0].get());
    EXPECT_EQ(position, 44100);
}

TEST_F(SmartPreviewInMovie, FilesGoInAtTheStartMarkerInAlternatingColours)
{
    // An object that ends 3 samples past the start marker is moved back to end there.
    PlayListEntry* before = AddToneOfFileFolder(0, 44103);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("a.wav", "1").c_str(), false, false));
    ASSERT_TRUE(preview->Prepared());
    EXPECT_EQ(before->ple_EndZeit, 44100);
    EXPECT_EQ(before->ple_StartZeit, 0); // its end moved, not the whole object
    PlayListEntry* first = preview->Run(true, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ple_StartZeit, 44100);
    EXPECT_EQ(first->ple_FGColor, 0x8A2F12u);
    EXPECT_EQ(first->ple_BGColor, 0xFF00FFu);

    ASSERT_TRUE(preview->PrepareFile(Tone("b.wav", "2").c_str(), false, false));
    PlayListEntry* second = preview->Run(true, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ple_FGColor, 0xCD5127u);
    EXPECT_EQ(PreviewObjects(), std::vector<PlayListEntry*>{second}); // the first is gone

    EXPECT_TRUE(HandleSmartPreviewKey(kSmartPreviewEndKey, &movie.project)); // Backspace ends it
    EXPECT_TRUE(PreviewObjects().empty());
}

// Ending a preview redraws the movie only when an object went from a track
// other than the one the next preview goes onto, and only the movie named.
TEST_F(SmartPreviewInMovie, OnlyAPreviewObjectOfAnotherTrackRedrawsTheMovie)
{
    static int redraws;
    redraws = 0;
    GetViewServices().RedrawArrangement = [](ProjektInfo*, int) { ++redraws; };
    SampleInfo second{};
    NewList(&second.si_PlayListEntryList, &second.si_PlayListEntryCount);
    AddTailNode(&movie.project.pi_SampleInfoList, &second, &movie.project.pi_SampleInfoCount, 0);
    SampleInfo* first = movie.tracks[0].get();
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    const auto previewOnFirstTrack = [&](const char* name) {
        EXPECT_TRUE(preview->PrepareFile(Tone(name, "1").c_str(), false, false));
        PlayListEntry* o = preview->Run(true, true);
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(FindTrackOfObjectInProjekt(&movie.project, o), first);
        return o;
    };
    previewOnFirstTrack("a.wav");
    redraws = 0;
    EXPECT_TRUE(RemovePreviewObjects(&movie.project, first));
    EXPECT_EQ(redraws, 0);
    const auto toSecondTrack = [&](PlayListEntry* o) {
        CListAccess lock;
        RemoveNode(o, &first->si_PlayListEntryCount, 0);
        AddTailNode(&second.si_PlayListEntryList, o, &second.si_PlayListEntryCount, 0);
    };
    toSecondTrack(previewOnFirstTrack("b.wav"));
    redraws = 0;
    EXPECT_TRUE(RemovePreviewObjects(nullptr, first)); // another movie's preview
    EXPECT_EQ(redraws, 0);
    toSecondTrack(previewOnFirstTrack("c.wav"));
    redraws = 0;
    EXPECT_TRUE(RemovePreviewObjects(&movie.project, first));
    EXPECT_EQ(redraws, 1);
    EXPECT_TRUE(PreviewObjects().empty());
    preview->Reset();
    RemoveNode(&second, &movie.project.pi_SampleInfoCount, 0);
    GetViewServices().RedrawArrangement = nullptr;
}

TEST_F(SmartPreviewInMovie, ACommitLeavesARealObjectAndOneUndoStep)
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    const std::string path = Tone("c.wav", "1");
    ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, false));
    ASSERT_NE(preview->Run(true, true), nullptr);
    const int32_t undo = movie.project.pi_UndoPICount;
    preview->Commit();
    EXPECT_TRUE(PreviewObjects().empty());
    int objects = 0;
    for (SampleInfo* t : TracksOf(&movie.project))
        objects += t->si_PlayListEntryCount;
    EXPECT_EQ(objects, 1);
    EXPECT_EQ(movie.project.pi_UndoPICount, undo + 1);
}

// The user drags the preview's object in the arranger: the preview goes on
// from there and a commit puts the file where it was dropped. Another
// object dragged changes nothing.
TEST_F(SmartPreviewInMovie, ACommitPutsTheFileWhereThePreviewObjectWasDragged)
{
    PlayListEntry* other = AddToneOfFileFolder(0, 20000);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("d.wav", "1").c_str(), false, false));
    PlayListEntry* shown = preview->Run(true, true);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->ple_StartZeit, 44100);
    const int32_t length = shown->ple_EndZeit - shown->ple_StartZeit;
    for (PlayListEntry* o : {shown, other}) {
        o->ple_StartZeit += 30000;
        o->ple_EndZeit += 30000;
        o->ple_TempEndZeit = o->ple_EndZeit;
    }
    RefreshSmartPreviewObject(other);
    RefreshSmartPreviewObject(shown);
    other->ple_StartZeit -= 30000; // it goes back: the preview does not follow it
    other->ple_EndZeit -= 30000;
    other->ple_TempEndZeit = other->ple_EndZeit;
    RefreshSmartPreviewObject(other);
    PlayListEntry* real = preview->Commit();
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->ple_Flags & PLE_PREVIEW_INSERTED);
    EXPECT_EQ(real->ple_StartZeit, 74100);
    EXPECT_EQ(real->ple_EndZeit - real->ple_StartZeit, length);
    EXPECT_TRUE(PreviewObjects().empty());
}

TEST_F(SmartPreviewInMovie, TheExplorerInsertsThroughThePreviewWhileTheMoviePlays)
{
    InstallMusicServices();
    MusicServices& music = GetMusicServices();
    EXPECT_TRUE(music.IsSmartPreviewOn());
    const int32_t undo = movie.project.pi_UndoPICount;
    PlayListEntry* o = music.PreviewFileAsObject(Tone("e.wav", "1").c_str());
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(o->ple_Flags & PLE_PREVIEW_INSERTED); // a real object
    EXPECT_EQ(o->ple_StartZeit, 44100);                // at the start marker
    EXPECT_EQ(movie.project.pi_UndoPICount, undo + 1);
    EXPECT_EQ(music.GetSmartPreviewRunState(), 0); // nothing plays in the preview project
    EXPECT_EQ(music.PreviewFileAsObject("http://example.invalid/e.wav"), nullptr);
    // The explorer's list hands its keys to the preview: Backspace ends it,
    // a key that is none of the preview's is left to the list.
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("f.wav", "2").c_str(), false, false));
    ASSERT_NE(preview->Run(true, true), nullptr);
    EXPECT_FALSE(music.HandleSmartPreviewKey('A', &movie.project));
    EXPECT_FALSE(PreviewObjects().empty());
    EXPECT_TRUE(music.HandleSmartPreviewKey(kSmartPreviewEndKey, &movie.project));
    EXPECT_TRUE(PreviewObjects().empty());
    RemoveMusicServices();
    GetAudioEngineServices().IsPlaying = [] { return false; };
    EXPECT_FALSE(IsInMoviePreviewMode());
}

TEST_F(SmartPreviewInMovie, StoppingPlaybackRemovesThePreview)
{
    SetSmartPreviewPlaying(true); // the movie started
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("d.wav", "1").c_str(), false, false));
    ASSERT_NE(preview->Run(true, true), nullptr);
    SetSmartPreviewPlaying(false);
    EXPECT_TRUE(PreviewObjects().empty());
}

// The movie a preview went into was closed meanwhile: ending the preview,
// by the stop or by Backspace, reaches no further into it.
TEST_F(SmartPreviewInMovie, APreviewOfAClosedMovieEndsWithoutTouchingIt)
{
    for (const bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "stop" : "Backspace");
        SetSmartPreviewPlaying(true);
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(Tone("f.wav", "1").c_str(), false, false));
        ASSERT_NE(preview->Run(true, true), nullptr);
        ASSERT_EQ(preview->Target(), &movie.project);
        CloseMovie();
        if (byStop)
            SetSmartPreviewPlaying(false);
        else
            EXPECT_FALSE(EndSmartPreview());
        EXPECT_EQ(preview->Target(), nullptr);
        EXPECT_EQ(PreviewObjects().size(), 1u); // left to the closed movie
        // The next run starts from a movie of the program's again.
        for (PlayListEntry* o : PreviewObjects())
            RemovePlayListEntry(FindTrackOfObjectInProjekt(&movie.project, o), o);
        AddTailNode(&SampleBase->sb_PLProjektList, &movie.project, &SampleBase->sb_PLProjektCount, 0);
    }
}

// The movie a preview was prepared for or laid into was closed before the
// preview ran, was committed or the explorer inserted the file: none of
// them reaches into the closed movie, and the preview is idle again.
TEST_F(SmartPreviewInMovie, AClosedMovieIsNeitherPreviewedNorCommittedInto)
{
    const std::string path = Tone("g.wav", "1");
    enum class Step { Run, Commit, InsertFile };
    for (const Step step : {Step::Run, Step::Commit, Step::InsertFile}) {
        SCOPED_TRACE(static_cast<int>(step));
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, false));
        const size_t laid = step == Step::Run ? 0u : 1u;
        if (laid) {
            ASSERT_NE(preview->Run(true, true), nullptr);
        }
        CloseMovie();
        PlayListEntry* o = step == Step::Run      ? preview->Run(true, true)
                           : step == Step::Commit ? preview->Commit()
                                                  : preview->InsertFile(path.c_str(), false);
        EXPECT_EQ(o, nullptr);
        EXPECT_EQ(CountEntries(&movie.project), int(laid)) << "the closed movie was changed";
        EXPECT_EQ(PreviewObjects().size(), laid);
        EXPECT_EQ(preview->Target(), nullptr);
        EXPECT_FALSE(preview->Prepared());
        for (PlayListEntry* left : PreviewObjects())
            RemovePlayListEntry(FindTrackOfObjectInProjekt(&movie.project, left), left);
        AddTailNode(&SampleBase->sb_PLProjektList, &movie.project, &SampleBase->sb_PLProjektCount, 0);
    }
}

// Files go into the movie only while the engine plays the arrangement: a
// file's own preview through the engine is no playing movie.
TEST_F(SmartPreviewInMovie, OnlyAPlayingArrangementTakesFiles)
{
    for (const int32_t source : {PU_SOURCE_PROJECT, PU_SOURCE_PREVIEW_FILES, PU_SOURCE_GATER_PREVIEW,
                                 PU_SOURCE_COMPRESSED_FILE, PU_SOURCE_STREAM_PLAYER}) {
        SCOPED_TRACE(source);
        PlayUnits[0].pu_SourceKind = source;
        EXPECT_EQ(IsInMoviePreviewMode(), source == PU_SOURCE_PROJECT);
        EXPECT_EQ(GetSmartPreviewTarget() == &movie.project, source == PU_SOURCE_PROJECT);
    }
}

std::vector<std::string> g_redraws;

// The object file's path names the objects it gave, and their track is
// drawn again in the first view, both in the preview and the commit.
TEST_F(SmartPreviewInMovie, AnObjectFileOfOneSoundPlaysAlongAndIsCommittedByItsPath)
{
    static ProjektInfo* shown;
    shown = &movie.project;
    g_redraws.clear();
    GetViewServices().MarkTrackForRedraw = [](SampleInfo* track, int view) {
        g_redraws.push_back("track " + std::to_string(GetProjektTrackIndex(shown, track)) + " in view " +
                            std::to_string(view));
    };
    GetViewServices().RedrawDirtyTracks = [](ProjektInfo* project) {
        g_redraws.push_back(project == shown ? "drawn" : "another drawn");
    };
    InstallProjectFileServices();
    GetMusicServices().LoadObjectFileProjekt = &LoadObjectFileProjekt;
    const std::string objects = SaveToneAsObjectFile(Tone("o.wav", "1"), temp / "one.tak");
    ASSERT_EQ(GetImportFileType(objects.c_str(), __FILE__, __LINE__), 103);
    EXPECT_TRUE(CanPreviewInMovie(objects.c_str(), 103));
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(objects.c_str(), false, false));
    ASSERT_NE(preview->Loaded(), nullptr);
    ProjektInfo* loaded = preview->Loaded();
    EXPECT_EQ(loaded->pi_Kind, PROJEKT_KIND_VIP);
    PlayListEntry* moved = preview->Run(true, true);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->ple_StartZeit, 44100); // at the start marker, not where the file had it
    EXPECT_EQ(moved->ple_EndZeit - moved->ple_StartZeit, 44100);
    EXPECT_EQ(moved->ple_FGColor, 0x8A2F12u);
    EXPECT_STREQ(moved->ple_SourceFileName, objects.c_str());
    EXPECT_EQ(g_redraws, (std::vector<std::string>{"track 0 in view 0", "drawn"}));
    EXPECT_EQ(PreviewObjects(), std::vector<PlayListEntry*>{moved});
    EXPECT_EQ(preview->Loaded(), nullptr); // the emptied movie is closed
    for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        EXPECT_NE(p, loaded);

    const int32_t undo = movie.project.pi_UndoPICount;
    g_redraws.clear();
    PlayListEntry* real = preview->Commit();
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(PreviewObjects().empty());
    EXPECT_EQ(CountEntries(&movie.project), 1);
    EXPECT_EQ(real->ple_StartZeit, 44100);
    EXPECT_STREQ(real->ple_SourceFileName, objects.c_str());
    ASSERT_GE(g_redraws.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(g_redraws.end() - 2, g_redraws.end()),
              (std::vector<std::string>{"track 0 in view 0", "drawn"}));
    EXPECT_EQ(movie.project.pi_UndoPICount, undo + 1);
    GetViewServices().MarkTrackForRedraw = nullptr;
    GetViewServices().RedrawDirtyTracks = nullptr;
    GetMusicServices().LoadObjectFileProjekt = nullptr;
    RemoveProjectFileServices();
}

// A picture is previewed, but not laid into the playing movie: taking it
// ends the sound's preview there.
TEST_F(SmartPreviewInMovie, AFileThatCannotPlayAlongEndsThePreviewInTheMovie)
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("a.wav", "1").c_str(), false, false));
    ASSERT_NE(preview->Run(true, true), nullptr);
    ASSERT_EQ(PreviewObjects().size(), 1u);
    const std::string picture = temp / "still.png";
    ASSERT_EQ(tev::test::RunCommand(
                  {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=red:s=8x8", "-frames:v", "1", picture})
                  .exitCode,
              0);
    EXPECT_TRUE(preview->PrepareFile(picture.c_str(), false, false));
    EXPECT_TRUE(PreviewObjects().empty());
}

TEST_F(SmartPreviewInMovie, RemoteSourcesAndUnknownTypesAreRefused)
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    EXPECT_FALSE(preview->PrepareFile("http://example.invalid/a.wav", false, false));
    EXPECT_FALSE(preview->PrepareFile("HTTP://example.invalid/a.wav", false, false));
    preview->InsertFile("ftp://example.invalid/a.wav", false);
    EXPECT_FALSE(preview->Prepared());
    EXPECT_TRUE(IsRemoteSource("mms://x"));
    EXPECT_TRUE(IsPreviewableType("a.MP3", 105));
    EXPECT_FALSE(IsPreviewableType("a.aif", 105));
    EXPECT_TRUE(CanPreviewInMovie("a.ogg", 124));
    EXPECT_FALSE(CanPreviewInMovie("a.png", 51));
}

// The import hands an MP3 to the multi-audio module: it still plays along
// in the movie. Another file of that module's type does not.
TEST_F(SmartPreviewInMovie, AnMp3PlaysAlongInTheMovie)
{
    InstallImportServices();
    const std::string mp3 = temp / "tone.MP3";
    const auto made = tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                             "sine=frequency=300:duration=1", "-ar", "44100", "-c:a", "libmp3lame",
                                             "-f", "mp3", mp3});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const int type = GetImportFileType(mp3.c_str(), __FILE__, __LINE__);
    ASSERT_EQ(type, 53);
    EXPECT_FALSE(IsPreviewableType("a.wav", 53));
    EXPECT_FALSE(CanPreviewInMovie("a.wav", 53));
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(mp3.c_str(), false, false));
    ASSERT_TRUE(preview->Prepared());
    PlayListEntry* o = preview->Run(true, true);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_StartZeit, 44100);
    // The decoder keeps the encoder's delay and padding, under two frames at each end.
    EXPECT_NEAR(o->ple_EndZeit - o->ple_StartZeit, 44100, 4 * 1152);
    EXPECT_EQ(PreviewObjects(), std::vector<PlayListEntry*>{o});
    EndSmartPreview();
    RemoveImportServices();
}

// What the folders are while the reader reports a damaged file.
class FolderWitness : public ProgressPassingUiSink {
public:
    FolderWitness() : ProgressPassingUiSink(GetUiSink()) {}
    int ShowBox(const UiMessageBox&) override
    {
        char projects[MODEL_NAME_LEN] = {};
        (void)GetPathSetting(kWorkFolderProjects, nullptr, projects, sizeof projects, 0);
        seen.push_back(std::filesystem::current_path().string() + " | " + projects);
        return IDOK;
    }
    int AskTwoButtons(const UiTwoButtonQuestion&) override { return 0; }
    std::vector<std::string> seen;
};

// The preview project is read from its own folder, the work directory and
// the project folder setting pointing there, and a failed load gives both
// back.
TEST_F(SmartPreviewInMovie, APreviewProjectIsReadFromItsFolderAndAFailedLoadRestoresTheFolders)
{
    char before[MODEL_NAME_LEN] = {}, after[MODEL_NAME_LEN] = {};
    ASSERT_TRUE(SUCCEEDED(GetPathSetting(kWorkFolderProjects, nullptr, before, sizeof before, 0)));
    const std::filesystem::path work = std::filesystem::current_path();
    const std::filesystem::path folder = std::filesystem::weakly_canonical(temp.Path() / "previews");
    std::filesystem::create_directories(folder);
    const std::string damaged = (folder / "x.PRV").string();
    // A chunk that claims more bytes than the form holds.
    tev::test::WriteFileText(damaged, std::string("RIFF\x14\0\0\0QOWAjunk\xff\0\0\0junk", 20));
    FolderWitness witness;
    {
        const UiSinkScope scope(witness);
        EXPECT_EQ(LoadPreviewProjectFile(damaged.c_str(), nullptr, 0), nullptr);
    }
    EXPECT_EQ(witness.seen, std::vector<std::string>{folder.string() + " | " + folder.string()});
    ASSERT_TRUE(SUCCEEDED(GetPathSetting(kWorkFolderProjects, nullptr, after, sizeof after, 0)));
    EXPECT_STREQ(after, before);
    EXPECT_EQ(std::filesystem::current_path(), work);
    EXPECT_EQ(LoadPreviewProjectFile("http://example.invalid/x.PRV", nullptr, 0), nullptr);
}

} // namespace

// Outside a playing movie the file is previewed in the smart-preview
// project, which is made on first use and frames the file.
class SmartPreviewProject : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_NE(CreateImportController(), nullptr);
        GetAudioEngineServices().SetPlayingProject = [](ProjektInfo* p) { g_playing = p; };
    }
    void TearDown() override
    {
        EndSmartPreview();
        DeleteSmartPreviewObject();
        GetAudioEngineServices().SetPlayingProject = nullptr;
        g_playing = nullptr;
        ClearFileInfoCache();
        DestroyImportController();
        ModelFixture::TearDown();
    }
    std::string Tone(const char* name, const char* seconds) { return MakeTone(temp, name, seconds); }
    tev::test::TempDir temp;
};

// Replacing the previewed file, the file is loaded as an auxiliary file and
// a preview of it, which carries the preview's extension; else as a file
// opened for the arrangement, framed whole by the loader.
TEST_F(SmartPreviewProject, APreviewLoadsTheFileAsAPreviewAndReplacingAsAnAuxiliaryFile)
{
    const std::string path = Tone("q.wav", "1");
    struct Case {
        bool replace;
        const char* extension;
        int32_t rangeEnd;
    };
    for (const Case& c : {Case{true, ".PRV", 0}, Case{false, ".HDP", 44100}}) {
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, c.replace));
        ASSERT_NE(preview->Loaded(), nullptr);
        EXPECT_EQ(std::filesystem::path(preview->Loaded()->pi_FileName).extension(), c.extension) << c.replace;
        EXPECT_EQ(preview->Loaded()->RangeInfo.ri_Right, c.rangeEnd) << c.replace;
        EndSmartPreview();
        CloseUnusedWaveProjekte();
    }
}

// Run again without a new file hands the preview project to playback again.
TEST_F(SmartPreviewProject, ThePreviewProjectIsHandedOverAgainWithoutANewFile)
{
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(Tone("r.wav", "1").c_str(), false, true));
    ASSERT_NE(preview->Run(true, false), nullptr);
    ProjektInfo* project = FindSmartPreviewProject();
    ASSERT_EQ(g_playing, project);
    g_playing = nullptr;
    EXPECT_EQ(preview->Run(true, false), nullptr); // nothing new inserted
    EXPECT_EQ(g_playing, project);
    EXPECT_EQ(CountEntries(project), 1);
}

TEST_F(SmartPreviewProject, AFileGoesIntoThePreviewProjectAndIsPlayedThere)
{
    const std::string path = Tone("p.wav", "1.5");
    EXPECT_EQ(FindSmartPreviewProject(), nullptr);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, false));
    ProjektInfo* project = FindSmartPreviewProject();
    ASSERT_NE(project, nullptr);
    EXPECT_TRUE(IsPreviewProjekt(project));
    EXPECT_EQ(preview->Target(), project);
    EXPECT_TRUE(IsPreviewSource(preview->Loaded()));
    EXPECT_EQ(project->pi_BPM, -1); // no current project to take a tempo from

    PlayListEntry* o = preview->Run(true, false);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->ple_StartZeit, 0);
    EXPECT_EQ(o->ple_EndZeit, 72000); // 1.5 s at the preview project's 48 kHz
    EXPECT_EQ(o->ple_FGColor, 0x8A2F12u);
    EXPECT_EQ(project->RangeInfo.ri_Left, 0);
    EXPECT_EQ(project->RangeInfo.ri_Right, 72000);
    EXPECT_EQ(GetStartMarkerPosition(project), 0);
    EXPECT_EQ(GetEndMarkerPosition(project), 72000);
    EXPECT_EQ(g_playing, project); // the preview project is what plays
    GetAudioEngineServices().GetPlayingProject = [] { return g_playing; };
    EXPECT_EQ(GetSmartPreviewRunState(), 1); // loaded, not playing
    SetSmartPreviewPlaying(true);
    EXPECT_EQ(GetSmartPreviewRunState(), 2);
    SetSmartPreviewPlaying(false);
    EXPECT_EQ(GetSmartPreviewRunState(), 1);
    GetAudioEngineServices().GetPlayingProject = nullptr;

    // The next file replaces it in the same project, with only the last
    // MIDI material kept; the end leaves the project empty.
    for (int i = 0; i < 2; ++i) {
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_CreationFlags = 0x10;
        params.nsp_MediaFlags = MF_MIDI;
        params.npp_Name = "song.mid";
        params.npp_Folder = "";
        AddTailNode(&project->pi_MidiProjects, CreateProjekt(&params, 0), &project->pi_MidiProjectCount, 0);
    }
    ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, false));
    EXPECT_EQ(FindSmartPreviewProject(), project);
    ASSERT_NE(preview->Run(true, false), nullptr);
    EXPECT_EQ(project->pi_MidiProjectCount, 1);
    int objects = 0;
    for (SampleInfo* t : TracksOf(project))
        objects += t->si_PlayListEntryCount;
    EXPECT_EQ(objects, 1);
    EXPECT_TRUE(EndSmartPreview());
    EXPECT_EQ(CountObjects(project), 0);
}

// The preview project plays the file at its own stored tempo (the first of
// its three values that is set) against 120 without a current project, and
// with the mix flag the file takes.
TEST_F(SmartPreviewProject, ThePreviewPlaysAtTheFilesStoredTempoWithItsMixFlag)
{
    const std::string path = Tone("t.wav", "1");
    struct Case {
        int32_t first, second, stored;
        double initial;
        bool flag;
    };
    for (const Case& c : {Case{100, 80, 90, 144.0, true}, Case{0, 80, 90, 180.0, false}, Case{0, 0, 0, 120.0, true}}) {
        SCOPED_TRACE(c.initial);
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(path.c_str(), false, false));
        ProjektInfo* wave = preview->Loaded();
        ASSERT_NE(wave, nullptr);
        wave->pi_Pako.pako_BPM_Int_Patch_Ovx = c.first;
        wave->pi_Pako.pako_BPM_Int_Patch_Auto = c.second;
        wave->pi_Pako.pako_BPM_Integer = c.stored;
        wave->pi_Pako.pako_BPM_Frc_Patch_Ovx = wave->pi_Pako.pako_BPM_Frc_Patch_Auto = wave->pi_Pako.pako_BPM_Fraction =
            0;
        ProjectMixState* own = GetProjectMixState(wave);
        own->settings.flags = c.flag ? (own->settings.flags | 0x2) : (own->settings.flags & ~0x2u);
        ASSERT_NE(preview->Run(true, false), nullptr);
        ProjektInfo* project = FindSmartPreviewProject();
        ASSERT_NE(project, nullptr);
        EXPECT_DOUBLE_EQ(project->pi_BPMInitial, c.initial);
        EXPECT_EQ((GetProjectMixState(project)->settings.flags & 0x2) != 0, c.flag);
    }
}

TEST_F(SmartPreviewProject, ThePreviewProjectTakesTheMastersOfTheProjectItPlaysFor)
{
    EXPECT_EQ(SyncSmartPreviewProject(nullptr), nullptr); // none made yet
    ToneArrangement movie{1, 44100, 441000};
    ProjectMixState* own = GetProjectMixState(&movie.project);
    ASSERT_NE(own, nullptr);
    own->settings.flags = 0x2;
    own->settings.masterVolume[0] = 0.25f;
    own->settings.masterVolume[1] = 0.75f;
    ProjektInfo* preview = PrepareSmartPreviewProject();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(SyncSmartPreviewProject(&movie.project), preview);
    const ProjectMixState* taken = GetProjectMixState(preview);
    EXPECT_EQ(taken->settings.flags, 0x2u);
    EXPECT_EQ(taken->settings.masterVolume[0], 0.25f);
    EXPECT_EQ(taken->settings.masterVolume[1], 0.75f);
    ReleaseProjectMixing(&movie.project);
}

// The preview takes the tempo of a movie only while pictures hold it: a
// sound-only movie leaves the preview without a tempo of its own.
TEST_F(SmartPreviewProject, ThePreviewTakesTheTempoOfAMovieWithPicturesOnly)
{
    ToneArrangement movie{1, 44100, 441000};
    movie.project.pi_BPM = 100;
    PlayListEntry* object = movie.AddTone(0, 0, 44100, 440.0);
    static ProjektInfo* current = nullptr;
    current = &movie.project;
    GetMainFrameServices().GetCurrentProject = [] { return current; };
    const ProjektInfo* preview = PrepareSmartPreviewProject();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pi_BPM, -1) << "a sound object";
    SampleInfo picture = *object->ple_SI;
    picture.si_MediaFlags = MF_PICTURE;
    object->ple_SI = &picture;
    EXPECT_EQ(PrepareSmartPreviewProject()->pi_BPM, 100) << "a picture";
    object->ple_SI = &movie.samples.back()->info;
    // The preview sounds at the project's master volumes, its mix flags its own.
    ProjectMixState* own = GetProjectMixState(&movie.project);
    ASSERT_NE(own, nullptr);
    own->settings.flags = 0x2;
    own->settings.masterVolume[0] = 0.5f;
    own->settings.masterVolume[1] = 0.125f;
    const ProjectMixState* taken = GetProjectMixState(PrepareSmartPreviewProject());
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->settings.masterVolume[0], 0.5f);
    EXPECT_EQ(taken->settings.masterVolume[1], 0.125f);
    EXPECT_EQ(taken->settings.flags & 0x2, 0u);
    ReleaseProjectMixing(&movie.project);
    GetMainFrameServices().GetCurrentProject = nullptr;
}

int g_pauses = 0;

TEST_F(SmartPreviewProject, AVideoShowsInTheMonitorAndTheTransportPausesItWhenItStops)
{
    InstallImportServices();
    const std::string video = temp / "clip.mp4";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
                                     "testsrc=size=64x48:rate=25:duration=1", "-c:v", "mpeg4", video})
                  .exitCode,
              0);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(video.c_str(), false, true)); // as the transport asks
    ProjektInfo* project = FindSmartPreviewProject();
    ASSERT_NE(project, nullptr);
    SetProjektChangeCount(project, 3);
    ASSERT_NE(preview->Run(true, false), nullptr);
    EXPECT_EQ(GetVideoMonitorProject(), project);
    EXPECT_EQ(project->pi_ChangeCount, 0); // the preview is no change of the user's

    // The preview played and stopped: the transport gets its stop, once.
    GetMusicServices().GetSmartPreviewRunState = &GetSmartPreviewRunState;
    GetAudioEngineServices().GetPlayingProject = [] { return g_playing; };
    GetPreviewEnvironment().pauseSmartPreview = [] {
        ++g_pauses;
        SetSmartPreviewPlaying(false); // the engine reports its stop
    };
    SetSmartPreviewPlaying(true);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_RUNNING);
    SetSmartPreviewPlaying(false);
    EXPECT_EQ(g_pauses, 1);
    EXPECT_EQ(GetPreviewState(), PREVIEW_STATE_SMARTPREVIEW_PAUSED);
    int kept = 0;
    for (SampleInfo* t : TracksOf(project))
        kept += t->si_PlayListEntryCount;
    EXPECT_GT(kept, 0) << "a preview project keeps its file";
    SetSmartPreviewPlaying(false); // a second stop is no stop of the preview
    EXPECT_EQ(g_pauses, 1);

    // A loaded project the monitor shows is taken from it when released.
    SetVideoMonitorProject(preview->Loaded());
    preview->SetLoadedProject(nullptr);
    EXPECT_EQ(GetVideoMonitorProject(), nullptr);
    ResetPreviewEnvironment();
    GetMusicServices().GetSmartPreviewRunState = nullptr;
    GetAudioEngineServices().GetPlayingProject = nullptr;
    RemoveImportServices();
}

TEST_F(SmartPreviewProject, AnObjectFileIsPreviewedAsAMovieOfItsOwn)
{
    InstallProjectFileServices();
    GetMusicServices().LoadObjectFileProjekt = &LoadObjectFileProjekt;
    GetAudioEngineServices().GetPlayingProject = [] { return g_playing; };
    const std::string tone = Tone("t.wav", "1");
    const std::string objects = SaveToneAsObjectFile(tone, temp / "clip.tak");
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(objects.c_str(), false, false));
    ProjektInfo* movie = preview->Loaded();
    ASSERT_NE(movie, nullptr);
    PlayListEntry* shown = preview->Run(true, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(movie->pi_FileName, "clip.PRV");
    EXPECT_TRUE(IsPreviewProjekt(movie));
    EXPECT_EQ(FindProjectForFile(objects.c_str()), movie); // the file's information comes from it
    EXPECT_EQ(g_playing, movie);
    EXPECT_EQ(GetVideoMonitorProject(), movie);
    EXPECT_EQ(movie->RangeInfo.ri_Left, shown->ple_StartZeit);
    EXPECT_EQ(movie->RangeInfo.ri_Right, shown->ple_EndZeit);
    EXPECT_EQ(GetSmartPreviewRunState(), 1);
    EXPECT_TRUE(IsPreviewSource(shown->ple_PI));

    // The next file closes the movie and its picture-less media stay.
    ASSERT_TRUE(preview->PrepareFile(tone.c_str(), false, false));
    EXPECT_NE(preview->Loaded(), movie);
    for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        EXPECT_STRNE(p->pi_FileName, "clip.PRV");
    EXPECT_EQ(GetVideoMonitorProject(), nullptr);
    GetAudioEngineServices().GetPlayingProject = nullptr;
    GetMusicServices().LoadObjectFileProjekt = nullptr;
    RemoveProjectFileServices();
}

ProjektInfo* g_heardFor = nullptr;

TEST_F(SmartPreviewProject, AMovieOfOneSoundTakesTheTempoOfTheProjectItIsHeardFor)
{
    InstallProjectFileServices();
    GetMusicServices().LoadObjectFileProjekt = &LoadObjectFileProjekt;
    const std::string tone = Tone("s.wav", "1");
    const std::string objects = SaveToneAsObjectFile(tone, temp / "one.tak");
    ToneArrangement current{1, 44100, 441000};
    current.AddTone(0, 0, 4410, 200.0);
    current.project.pi_BPM = 60.0;
    g_heardFor = &current.project;
    GetMainFrameServices().GetCurrentProject = [] { return g_heardFor; };
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(objects.c_str(), false, false));
    ProjektInfo* movie = preview->Loaded();
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(movie->pi_BPM, 120.0); // the tempo it was saved in
    PlayListEntry* shown = preview->Run(true, false);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(movie->pi_BPM, 60.0);
    EndSmartPreview();
    DeleteSmartPreviewObject();
    GetMainFrameServices().GetCurrentProject = nullptr;
    GetMusicServices().LoadObjectFileProjekt = nullptr;
    RemoveProjectFileServices();
}

// Preview projects the program wrote: a movie of one object of a tone,
// saved by the project writer (which writes no preview path) and renamed.
class PreviewProjectFiles : public SmartPreviewProject {
protected:
    void SetUp() override
    {
        SmartPreviewProject::SetUp();
        InstallProjectFileServices();
        InstallMusicServices();
        std::filesystem::create_directories(folder);
        ASSERT_TRUE(SUCCEEDED(GetPathSetting(kWorkFolderProjects, nullptr, before, sizeof before, 0)));
    }
    void TearDown() override
    {
        RemoveMusicServices();
        RemoveProjectFileServices();
        SmartPreviewProject::TearDown();
    }
    // The path of the preview project; the object's place in `saved`.
    std::string SaveToneMovie(const char* title, const std::string& tone, PlayListEntry* saved = nullptr)
    {
        ProjektInfo* source = CreateProjektForFile((std::string(title) + ".MVM").c_str(), nullptr);
        ProjektInfo* wave = LoadFileAsWaveProjekt(tone.c_str(), source, 0, -1, 0);
        EXPECT_NE(wave, nullptr);
        PlayListEntry* o = wave ? AddFileToProjekt(wave, 0, 1000, source, 2, 0, 0x1000) : nullptr;
        EXPECT_NE(o, nullptr);
        if (o && saved)
            *saved = *o;
        const std::string written = (folder / title).string() + ".MVM", prv = (folder / title).string() + ".PRV";
        EXPECT_TRUE(SaveProjectFile(source, written.c_str(), true, 0));
        CloseProjekt(source);
        std::filesystem::rename(written, prv);
        return prv;
    }
    HRESULT Open(const std::string& path, ProjektInfo** movie, DWORD flags, DWORD options)
    {
        return LoadProjectEx(movie, path.c_str(), LOAD_MODE_STANDALONE, nullptr, flags, options, -1, 120.0f, nullptr);
    }
    // The folders are what they were before the load.
    void ExpectFoldersGivenBack()
    {
        char after[MODEL_NAME_LEN] = {};
        ASSERT_TRUE(SUCCEEDED(GetPathSetting(kWorkFolderProjects, nullptr, after, sizeof after, 0)));
        EXPECT_STREQ(after, before);
        EXPECT_EQ(std::filesystem::current_path(), work);
    }
    const std::filesystem::path folder = std::filesystem::weakly_canonical(temp.Path() / "previews");
    const std::filesystem::path work = std::filesystem::current_path();
    char before[MODEL_NAME_LEN] = {};
};

// A file the preview inserts for real is saved with the movie it went into
// and read back from there, its sound found again.
TEST_F(PreviewProjectFiles, AFileInsertedForRealIsSavedAndReadBackWithItsMovie)
{
    const std::string tone = Tone("k.wav", "1");
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_NE(preview->InsertFile(tone.c_str(), false), nullptr);
    ProjektInfo* target = preview->Target();
    ASSERT_NE(target, nullptr);
    const std::string written = (folder / "Kept.MVM").string();
    ASSERT_TRUE(SaveProjectFile(target, written.c_str(), true, 0));
    EndSmartPreview();
    DeleteSmartPreviewObject();
    CloseProjekt(target);
    CloseUnusedWaveProjekte();
    ProjektInfo* movie = nullptr;
    ASSERT_EQ(Open(written, &movie, 0, LO_UNATTENDED), S_OK);
    const std::vector<PlayListEntry*> objects = tev::test::AllObjectsOf(movie);
    ASSERT_EQ(objects.size(), 1u);
    ASSERT_NE(objects[0]->ple_PI, nullptr);
    EXPECT_TRUE(SamePath(objects[0]->ple_PI->pi_SourceFileName, tone.c_str())) << objects[0]->ple_PI->pi_SourceFileName;
    CloseProjekt(movie);
}

// Opened through the project loader, a preview project is the movie it
// holds; a damaged one opens nothing, and the folders it was read from are
// given back.
TEST_F(PreviewProjectFiles, APreviewProjectOpensThroughTheLoader)
{
    const std::string tone = Tone("l.wav", "1");
    PlayListEntry saved{};
    const std::string prv = SaveToneMovie("Clip", tone, &saved);
    ProjektInfo* movie = nullptr;
    ASSERT_EQ(Open(prv, &movie, 0, LO_UNATTENDED), S_OK);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->pi_Kind, PROJEKT_KIND_VIP);
    const std::vector<PlayListEntry*> objects = tev::test::AllObjectsOf(movie);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->ple_StartZeit, saved.ple_StartZeit);
    EXPECT_EQ(objects[0]->ple_EndZeit, saved.ple_EndZeit);
    ASSERT_NE(objects[0]->ple_PI, nullptr);
    EXPECT_STREQ(objects[0]->ple_PI->pi_OriginalFileNameForHDP, tone.c_str());
    ExpectFoldersGivenBack();
    CloseProjekt(movie);

    // Cut in the middle of its objects' list: the reader names the file
    // while the folders point at it, and nothing opens.
    const std::string damaged = (folder / "Cut.PRV").string();
    const std::string bytes = tev::test::ReadFileText(prv);
    tev::test::WriteFileText(damaged, bytes.substr(0, bytes.size() * 2 / 3));
    FolderWitness witness;
    ProjektInfo standIn{};
    movie = &standIn;
    {
        const UiSinkScope scope(witness);
        EXPECT_EQ(Open(damaged, &movie, LF_SHOW_ERRORS, 0), E_PROJECT_NOT_LOADED);
    }
    EXPECT_EQ(movie, nullptr);
    EXPECT_EQ(witness.seen, std::vector<std::string>{folder.string() + " | " + folder.string()});
    for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        EXPECT_STRNE(p->pi_FileName, "Cut.PRV");
    ExpectFoldersGivenBack();
}

// The media file of a preview project is gone and the user skips it: its
// object stays out, and no sound that an earlier save numbered like it
// takes its place.
TEST_F(PreviewProjectFiles, AnObjectWhoseMediaIsSkippedStaysOut)
{
    const std::string gone = Tone("gone.wav", "1");
    const std::string prv = SaveToneMovie("Gone", gone);
    for (ProjektInfo* p; (p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList));)
        DeleteProjekt(p);
    std::filesystem::remove(gone);
    SaveToneMovie("Other", Tone("other.wav", "2")); // its sound stays loaded, numbered as the first
    sink.QueueAnswer(IDC_FILEMISSING_SKIP);
    ProjektInfo* movie = nullptr;
    ASSERT_EQ(Open(prv, &movie, 0, 0), S_OK);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::Box)[0].text.find(gone), std::string::npos);
    for (PlayListEntry* o : tev::test::AllObjectsOf(movie))
        ADD_FAILURE() << "an object of " << (o->ple_PI ? o->ple_PI->pi_OriginalFileNameForHDP : "nothing");
    ExpectFoldersGivenBack();
}

// Transition and 3D files in a program folder with the two demonstration
// pictures.
class SmartPreviewOfTransitions : public SmartPreviewProject {
protected:
    void SetUp() override
    {
        SmartPreviewProject::SetUp();
        const std::filesystem::path program = temp.Path() / "prog";
        std::filesystem::create_directories(program);
        std::filesystem::create_directory_symlink(tev::test::SourceDir() + "/resources/skin", program / "Bitmaps");
        tev::test::WriteFileText((program / "tev4").string(), "");
        tev::test::WriteFileText((program / "Install.cfg").string(), "[install]\nUserShareConfigAndData=0\n");
        manager = std::make_unique<CConfigurationManager>((program / "tev4").c_str());
        factory = std::make_unique<FixedConfigManFactory>(manager.get());
        SetConfigManFactory(factory.get());
        InstallImportServices();
        GetVideoServices().IsVfxPluginFile = [](const char* path) {
            return std::filesystem::path(path).extension() == ".vfx";
        };
    }
    void TearDown() override
    {
        EndSmartPreview();
        GetVideoServices().IsVfxPluginFile = nullptr;
        RemoveImportServices();
        SetConfigManFactory(nullptr);
        SmartPreviewProject::TearDown();
    }
    std::unique_ptr<CConfigurationManager> manager;
    std::unique_ptr<FixedConfigManFactory> factory;
};

// A transition file is previewed between the program's two demonstration
// pictures, half a second apart, in the preview project.
TEST_F(SmartPreviewOfTransitions, ATransitionFileIsPreviewedBetweenTheDemonstrationClips)
{
    const std::string wipe = temp / "wipe.vfx";
    tev::test::WriteFileText(wipe, "[ORVEX VFX Plugin]\nPluginType=Transition\n");
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(wipe.c_str(), false, true));
    EXPECT_EQ(preview->Loaded(), nullptr);
    PlayListEntry* first = preview->Run(true, false);
    ASSERT_NE(first, nullptr);
    ProjektInfo* project = FindSmartPreviewProject();
    ASSERT_EQ(preview->Target(), project);
    std::vector<PlayListEntry*> clips;
    for (PlayListEntry* o : ObjectsOf(GetProjektTrackAt(project, 0)))
        clips.push_back(o);
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0], first);
    ASSERT_EQ(project->pi_FrameRate, 25.0);
    EXPECT_EQ(clips[1]->ple_StartZeit, 13 * project->pi_Periods / 25); // 500 ms are 12.5 frames: the nearest is 13
    for (PlayListEntry* o : clips) {
        EXPECT_TRUE(o->ple_Flags & PLE_PREVIEW_INSERTED);
        EXPECT_TRUE(o->ple_SI->si_MediaFlags & MF_PICTURE);
    }
    EXPECT_EQ(project->pi_Size, clips[1]->ple_EndZeit);
    EXPECT_EQ(GetStartMarkerPosition(project), 0);
    EXPECT_EQ(GetEndMarkerPosition(project), clips[1]->ple_EndZeit);
    EXPECT_EQ(GetVideoMonitorProject(), project);
    EXPECT_EQ(g_playing, project);
    EXPECT_TRUE(EndSmartPreview());
    EXPECT_EQ(CountEntries(project), 0);
    for (ProjektInfo* p : ListWalk<ProjektInfo>(&SampleBase->sb_ProjektList))
        EXPECT_STRNE(p->pi_FileName, "Dummy_A.bmp") << "the pictures went with the preview";
}

int g_pluginLoads = 0;

// A transition file is offered to the loader like any file; only a load
// that does not replace the previewed file reaches the plug-in, and one that
// gives no project still previews the file between the clips.
TEST_F(SmartPreviewOfTransitions, ATransitionFileIsLoadedUnlessItReplacesThePreviewedFile)
{
    const std::string wipe = temp / "wipe.vfx";
    tev::test::WriteFileText(wipe, "[ORVEX VFX Plugin]\nPluginType=Transition\n");
    GetVideoServices().LoadVideoPluginProjekt = [](const char*, ProjektInfo*, double) -> ProjektInfo* {
        ++g_pluginLoads;
        return nullptr;
    };
    for (const bool replace : {true, false}) {
        g_pluginLoads = 0;
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(wipe.c_str(), false, replace));
        EXPECT_EQ(g_pluginLoads, replace ? 0 : 1);
        EXPECT_TRUE(preview->Prepared());
        EXPECT_EQ(preview->Loaded(), nullptr);
        EndSmartPreview();
    }
    GetVideoServices().LoadVideoPluginProjekt = nullptr;
}

std::vector<std::string> g_cursor;

// A 3D series plays from the file its path resolves to; its rendering is
// readied under the wait cursor once the monitor shows the preview. A
// plug-in transition needs no such step.
TEST_F(SmartPreviewOfTransitions, A3DSeriesIsReadiedUnderTheWaitCursor)
{
    std::filesystem::create_directories(temp.Path() / "series");
    tev::test::WriteFileText(temp / "series/wave.S3D", "[ORVEX VFX Plugin]\nDefaultLength=1000\n");
    tev::test::WriteFileText(temp / "wipe.vfx", "[ORVEX VFX Plugin]\nPluginType=Transition\n");
    GetShellServices().SetWaitCursor = [](bool on) {
        g_cursor.push_back(std::string(on ? "on" : "off") + (GetVideoMonitorProject() ? " shown" : ""));
    };
    struct Case {
        std::string path;
        int type;
        std::vector<std::string> cursor;
    };
    const std::string resolved = std::filesystem::weakly_canonical(temp.Path() / "series/wave.S3D").string();
    for (const Case& c : {Case{temp / "series/../series/./wave.S3D", IFK_3D_OBJECT, {"on shown", "off shown"}},
                          Case{temp / "wipe.vfx", IFK_VIDEO_EFFECT, {}}}) {
        SCOPED_TRACE(c.path);
        g_cursor.clear();
        ASSERT_EQ(GetImportFileType(c.path.c_str(), __FILE__, __LINE__), c.type);
        CSmartPreviewObject* preview = GetSmartPreviewObject();
        ASSERT_TRUE(preview->PrepareFile(c.path.c_str(), false, true));
        EXPECT_EQ(preview->Path(), c.type == IFK_3D_OBJECT ? resolved : c.path);
        ASSERT_NE(preview->Run(true, false), nullptr);
        EXPECT_EQ(g_cursor, c.cursor);
        EndSmartPreview();
    }
    GetShellServices().SetWaitCursor = nullptr;
}

TEST_F(SmartPreviewProject, APreviewedVideosFirstFrameIsDrawnInTheMonitor)
{
    InstallImportServices();
    InstallVideoSourceServices();
    SetVirtualScreenSize(800, 600);
    HWND screen = CreateWindowEx(0, tev::test::PlainWindowClass(), "screen", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                 nullptr, nullptr, nullptr, nullptr);
    auto* monitor = new CTheNewTrakoGraphics;
    ASSERT_EQ(monitor->CreateLayoutWindow(screen, LAYOUT_WINDOW_VISIBLE_VIDEO, nullptr), 1);
    const PictureMargins& m = monitor->GetPictureMargins();
    monitor->SetWindowPos(nullptr, 0, 0, 320 + m.left + m.right, 240 + m.top + m.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
    PumpWindowMessages();
    GetMonitorServices().GetVideoMonitorWindow = [](ProjektInfo*) -> HWND {
        CWnd* picture = GetVideoMonitor() ? GetVideoMonitor()->GetPreviewMonitor() : nullptr;
        return picture ? picture->GetSafeHwnd() : nullptr;
    };
    const std::string video = temp / "blue.avi";
    ASSERT_EQ(tev::test::RunCommand({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=c=0x2080E0:s=160x120:d=1",
                                     "-c:v", "mpeg4", "-q:v", "2", video})
                  .exitCode,
              0);
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(video.c_str(), false, true));
    ASSERT_NE(preview->Run(true, false), nullptr);
    PumpWindowMessages();
    const COLORREF c = ComposeScreen().ColorAt(m.left + 160, m.top + 120);
    SaveWindowScreenshot(monitor->GetSafeHwnd(), "smart_preview_video");
    EXPECT_NEAR(GetRValue(c), 0x20, 12);
    EXPECT_NEAR(GetGValue(c), 0x80, 12);
    EXPECT_NEAR(GetBValue(c), 0xE0, 12);
    EndSmartPreview();
    GetMonitorServices().GetVideoMonitorWindow = nullptr;
    DestroyVideoMonitor();
    DestroyWindow(screen);
    PumpWindowMessages();
    RemoveVideoSourceServices();
    RemoveImportServices();
}

// A video's sound goes onto the next track with the video as a preview
// object of its own: the end of the preview takes both, and the next file
// finds no sound of the video left in the preview project.
TEST_F(SmartPreviewProject, AVideosSoundIsPreviewedWithItAndGoesWithIt)
{
    InstallImportServices();
    InstallProjectFileServices(); // the video's sound is extracted into the work folder
    const std::string hd = SampleBase->ssb_HDDirectory;
    StrCopySafe(SampleBase->ssb_HDDirectory, temp.Path().c_str(), sizeof SampleBase->ssb_HDDirectory);
    const std::string video = temp / "sounding.avi";
    const auto made = tev::test::RunCommand(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=1", "-f", "lavfi", "-i",
         "sine=frequency=440:duration=1:sample_rate=48000", "-c:v", "mpeg4", "-c:a", "pcm_s16le", "-shortest", video});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    CSmartPreviewObject* preview = GetSmartPreviewObject();
    ASSERT_TRUE(preview->PrepareFile(video.c_str(), false, false));
    ProjektInfo* project = FindSmartPreviewProject();
    ASSERT_NE(project, nullptr);
    PlayListEntry* shown = preview->Run(true, false);
    ASSERT_NE(shown, nullptr);
    std::vector<std::string> objects;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t))
            objects.push_back(std::string(o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO) ? "video" : "sound") +
                              " on " + std::to_string(GetProjektTrackIndex(project, t)) +
                              ((o->ple_Flags & PLE_PREVIEW_INSERTED) ? " previewed" : " real") + " " +
                              std::to_string(o->ple_FGColor));
    const std::string colour = std::to_string(0x8A2F12);
    EXPECT_EQ(objects, (std::vector<std::string>{"video on 0 previewed " + colour, "sound on 1 previewed " + colour}));
    EXPECT_TRUE(EndSmartPreview());
    EXPECT_EQ(CountEntries(project), 0);
    StrCopySafe(SampleBase->ssb_HDDirectory, hd.c_str(), sizeof SampleBase->ssb_HDDirectory);
    RemoveProjectFileServices();
    RemoveImportServices();
}
