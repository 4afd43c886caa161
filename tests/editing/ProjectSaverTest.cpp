// Saving a movie with copies of its media into a folder, listing the files
// a movie consists of, and converting a medium to a WAV file; the saved
// movie is loaded back from the target with the original media moved away.
#include "EditingFixture.h"
#include "KeptServiceTables.h"

#include "editing/AddFile.h"
#include "editing/ProjectSaver.h"
#include "editing/WaveProjektObjects.h"

#include "model/Projekt.h"

#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/ProjectReader.h"
#include "ResourceIds.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <algorithm>

namespace editing {
namespace {

namespace fs = std::filesystem;

bool SameBytes(const std::string& a, const std::string& b)
{
    return tev::test::ReadFileText(a) == tev::test::ReadFileText(b) && fs::file_size(a) > 0;
}

class ProjectSaverTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        fs::create_directories(dir / "project");
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_VIP;
        params.npp_Name = "Film.MVM";
        const std::string folder = dir / "project/";
        params.npp_Folder = folder.c_str();
        params.npp_SampleRate = 44100;
        params.npp_TrackCount = 8;
        movie = CreateProjekt(&params, 0);
        ASSERT_NE(movie, nullptr);
        out = dir / "out";
        fs::create_directories(out);
    }
    PlayListEntry* Add(const std::string& path, int32_t track)
    {
        return AddFileToArrangement(path.c_str(), path.c_str(), track, ENDLESS, movie, INSERT_OPTION_UPDATE_END, 1, 0,
                                    0, -1);
    }
    std::vector<std::string> SortedList(const CProjectSaver& saver)
    {
        std::vector<std::string> files;
        for (const std::string& f : saver.FileList())
            files.push_back(fs::path(f).lexically_normal().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    static std::string OwnFile(const ProjektInfo* sample)
    {
        return (fs::path(sample->pi_DirName) / sample->pi_FileName).lexically_normal().string();
    }
    static std::vector<std::string> FolderContent(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The program closes everything, the original media go away, and the
    // saved movie is loaded from the target; the sources of its objects.
    std::vector<std::string> ReloadWithTheMediaGone()
    {
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
        fs::rename(dir / "media", dir / "gone");
        ProjektInfo* loaded = LoadProjectDefault((out + "/Film.MVM").c_str(), nullptr, 0, LO_UNATTENDED);
        EXPECT_NE(loaded, nullptr);
        EXPECT_TRUE(sink.Events(UiEventKind::Box).empty());
        std::vector<std::string> sources;
        for (SampleInfo* t : TracksOf(loaded))
            for (PlayListEntry* o : ObjectsOf(t)) {
                EXPECT_NE(o->ple_PI, nullptr);
                if (!o->ple_PI)
                    continue;
                sources.push_back(fs::path(o->ple_PI->pi_SourceFileName).filename().string());
                EXPECT_EQ(fs::path(o->ple_PI->pi_SourceFileName).parent_path(), fs::path(out));
            }
        return sources;
    }

    // A disc project record in the project folder whose video-disc chunk is
    // a stand-in block; the writer's services come back with its end.
    struct DiscStandIn {
        KeptServiceTables keptTables;
        ProjektInfo disc{};
        DiscStandIn(const std::string& folder, const char* name)
        {
            GetDiscServices().SaveVideoDiscToChunk = [](HMMIO file, ProjektInfo*, int) {
                return mmioWrite(file, "abc", 3) == 3 ? 0 : 1;
            };
            disc.pi_Kind = PROJEKT_KIND_DISC;
            std::snprintf(disc.pi_FileName, sizeof disc.pi_FileName, "%s", name);
            std::snprintf(disc.pi_DirName, sizeof disc.pi_DirName, "%s/", folder.c_str());
        }
    };

    ProjektInfo* movie = nullptr;
    std::string out;
};

TEST_F(ProjectSaverTest, SavedMovieLoadsFromTheTargetWithTheOriginalMediaMovedAway)
{
    const std::string a = Tone("a.wav", 44100, 2, 0.3);
    const std::string b = Tone("b.wav", 44100, 1, 0.2);
    PlayListEntry* first = Add(a, 0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(Add(a, 1), nullptr); // the same medium twice: one copy
    ASSERT_NE(Add(b, 2), nullptr);

    CProjectSaver saver(movie);
    ASSERT_EQ(saver.SaveMovie(out.c_str(), nullptr), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "a.HDP", "a.wav", "b.HDP", "b.wav"}));
    EXPECT_TRUE(SameBytes(out + "/a.wav", a));
    EXPECT_TRUE(SameBytes(out + "/b.wav", b));
    ASSERT_EQ(saver.Names().size(), 2u);
    EXPECT_EQ(fs::path(first->ple_PI->pi_SourceFileName), fs::path(out + "/a.wav"));
    EXPECT_EQ(fs::path(first->ple_PI->pi_DirName) / first->ple_PI->pi_FileName, fs::path(out + "/a.HDP"));
    EXPECT_EQ(fs::path(movie->pi_DirName), fs::path(out + "/"));
    EXPECT_EQ(GetProjektChangeCount(movie), 0);
    // The sample projects' own header files are part of the movie too.
    const std::string media = dir / "media/";
    EXPECT_EQ(SortedList(saver), (std::vector<std::string>{media + "a.HDP", a, media + "b.HDP", b, out + "/Film.MVM"}));
    for (SampleInfo* t : TracksOf(movie)) {
        const bool used = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList) != nullptr;
        EXPECT_EQ((t->si_Flags & 0x800) != 0, used);
    }

    EXPECT_EQ(ReloadWithTheMediaGone(), (std::vector<std::string>{"a.wav", "a.wav", "b.wav"}));
}

// Sound the program reads through a decoder has no wave file of its own:
// the compressed file itself goes into the target, and into the list.
TEST_F(ProjectSaverTest, DecodedAudioIsCopiedAndTheSavedMovieLoadsWithIt)
{
    const std::string mp3 = dir / "media/tone.mp3";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-c:a",
                 "libmp3lame", mp3});
    PlayListEntry* object = Add(mp3, 0);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->ple_PI->pi_MediaFlags & MF_NO_OWN_FILE) << "read through a decoder";
    const std::string ownFile = OwnFile(object->ple_PI);

    CProjectSaver lister(movie);
    CProjectSaver::t_saveOptions listing;
    listing.listOnly = 1;
    ASSERT_EQ(lister.SaveMovie(out.c_str(), &listing), S_OK);
    EXPECT_EQ(SortedList(lister), (std::vector<std::string>{mp3, dir / "project/Film.MVM", ownFile}));

    CProjectSaver saver(movie);
    ASSERT_EQ(saver.SaveMovie(out.c_str(), nullptr), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "tone.mp3", "tone_mp3.HDP"}));
    EXPECT_TRUE(SameBytes(out + "/tone.mp3", mp3));
    EXPECT_EQ(ReloadWithTheMediaGone(), (std::vector<std::string>{"tone.mp3"}));
}

// The folder backup copies everything and gives the work folder back.
TEST_F(ProjectSaverTest, SavingToAFolderCopiesEverythingAndKeepsTheWorkFolder)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    ASSERT_NE(Add(a, 0), nullptr);
    const std::string work = SampleBase->ssb_HDDirectory;
    ASSERT_EQ(SaveMovieToFolder(movie, out.c_str()), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "a.HDP", "a.wav"}));
    EXPECT_EQ(SampleBase->ssb_HDDirectory, work);
    EXPECT_EQ(SaveMovieToFolder(movie, nullptr), E_POINTER);
}

// The backup commands ask for the folder, starting in the export folder.
TEST_F(ProjectSaverTest, BackupCommandsCopyIntoTheChosenFolder)
{
    static std::string chosen, start;
    static ProjektInfo* disc = nullptr;
    GetRequesterServices().AskDirectory = [](UINT, UINT, const char* from, char* folder, int size) {
        start = from;
        std::snprintf(folder, size_t(size), "%s", chosen.c_str());
        return !chosen.empty();
    };
    GetDiscServices().GetCurrentDiscProject = [] { return disc; };
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    ASSERT_NE(Add(a, 0), nullptr);
    EXPECT_EQ(BackupMovieToFolder(movie), E_FAIL); // cancelled
    EXPECT_EQ(start, SampleBase->ssb_ExportDirectory);
    EXPECT_TRUE(FolderContent(out).empty());
    chosen = out;
    ASSERT_EQ(BackupMovieToFolder(movie), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "a.HDP", "a.wav"}));

    EXPECT_EQ(BackupProjektToFolder(), E_FAIL); // no disc project
    DiscStandIn standIn(dir / "project", "Disc.MFI");
    disc = &standIn.disc;
    int view = 0;
    movie->pi_View = &view;
    const std::string second = dir / "second";
    fs::create_directories(second);
    chosen = second;
    EXPECT_EQ(BackupProjektToFolder(), S_OK);
    movie->pi_View = nullptr;
    disc = nullptr;
    GetRequesterServices().AskDirectory = nullptr;
    GetDiscServices().GetCurrentDiscProject = nullptr;
    EXPECT_EQ(FolderContent(second), (std::vector<std::string>{"Disc.MFI", "a.HDP", "a.wav"}));
    EXPECT_TRUE(fs::exists(dir / "project/Disc.MFI")) << "saved in place first";
}

// The timed backup writes a copy only after a change, and numbered copies
// rotate through ten names.
TEST_F(ProjectSaverTest, AutomaticBackupsFollowChangesAndRotate)
{
    static ProjektInfo* disc = nullptr;
    static int32_t flags6 = 0;
    static std::string movies;
    movies = dir / "movies/";
    fs::create_directories(movies);
    const SettingsServices keptSettings = GetSettingsServices();
    GetDiscServices().GetCurrentDiscProject = [] { return disc; };
    GetSettingsServices().GetProgramSetting = [](const char* section, const char* key, int32_t fallback) {
        return std::string(section) == "Factors" && std::string(key) == "Flags6" ? flags6 : fallback;
    };
    GetSettingsServices().GetWorkFolder = [](int number, char* out, int size) {
        std::snprintf(out, size_t(size), "%s", number == 1 ? movies.c_str() : "");
    };
    DiscStandIn standIn(dir / "project", "Trip.MFI");
    ProjektInfo& own = standIn.disc;
    own.pi_UserNamed = 1;
    disc = &own;
    int view = 0;
    movie->pi_View = &view;

    SetProjektChangeCount(movie, 3);
    AutoSaveDiscProject(); // switched off
    EXPECT_TRUE(FolderContent(movies).empty());
    flags6 = 0x40000;
    fs::remove(movies);
    AutoSaveDiscProject(); // the movie folder is gone: nothing counts as backed up
    EXPECT_EQ(GetProjektChangeCount(movie), 3);
    EXPECT_EQ(std::string(own.pi_FileName), "Trip.MFI");
    fs::create_directories(movies);
    AutoSaveDiscProject();
    EXPECT_EQ(FolderContent(movies), (std::vector<std::string>{"Trip_BAK.MFI"}));
    EXPECT_EQ(GetProjektChangeCount(movie), CHANGES_AUTO_SAVED);
    EXPECT_EQ(std::string(own.pi_FileName), "Trip.MFI");
    fs::remove(movies + "Trip_BAK.MFI");
    AutoSaveDiscProject(); // nothing changed since
    EXPECT_TRUE(FolderContent(movies).empty());

    flags6 = 0x40000 | 0x80000;
    for (int tick = 0; tick < 11; ++tick) {
        SetProjektChangeCount(movie, 1);
        AutoSaveDiscProject();
    }
    std::vector<std::string> expected;
    for (int n = 0; n < 10; ++n)
        expected.push_back("Trip_BAK" + std::to_string(n) + ".MFI");
    EXPECT_EQ(FolderContent(movies), expected);
    EXPECT_EQ(own.pi_BackupCopyCounter, 1) << "the eleventh copy took number 0 again";

    movie->pi_View = nullptr;
    disc = nullptr;
    GetDiscServices().GetCurrentDiscProject = nullptr;
    GetSettingsServices() = keptSettings;
}

TEST_F(ProjectSaverTest, NamesTakenInTheTargetGetNumberedTitles)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    ASSERT_NE(Add(a, 0), nullptr);
    tev::test::WriteFileText(out + "/a.HDP", "taken");
    tev::test::WriteFileText(out + "/a_001.wav", "taken");
    CProjectSaver saver(movie);
    ASSERT_EQ(saver.SaveMovie(out.c_str(), nullptr), S_OK);
    ASSERT_EQ(saver.Names().size(), 1u);
    EXPECT_EQ(fs::path(saver.Names()[0].newFile), fs::path(out + "/a_002.HDP"));
    EXPECT_EQ(fs::path(saver.Names()[0].newSource), fs::path(out + "/a_002.wav"));
    EXPECT_TRUE(SameBytes(out + "/a_002.wav", a));
    EXPECT_EQ(tev::test::ReadFileText(out + "/a.HDP"), "taken");
}

TEST_F(ProjectSaverTest, ListingChangesNothing)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    PlayListEntry* object = Add(a, 0);
    ASSERT_NE(object, nullptr);
    const std::string ownFile = OwnFile(object->ple_PI);
    CProjectSaver saver(movie);
    CProjectSaver::t_saveOptions options;
    options.listOnly = 1;
    ASSERT_EQ(saver.SaveMovie(out.c_str(), &options), S_OK);
    EXPECT_TRUE(FolderContent(out).empty());
    EXPECT_EQ(fs::path(object->ple_PI->pi_SourceFileName), fs::path(a));
    EXPECT_EQ(fs::path(movie->pi_DirName), fs::path(dir / "project/"));
    EXPECT_EQ(SortedList(saver), (std::vector<std::string>{ownFile, a, dir / "project/Film.MVM"}));
}

// The movies shown go into the target with their media; the disc project
// is written there and again at its own place, and the sample projects get
// their old names back.
TEST_F(ProjectSaverTest, DiscProjectSavesItsShownMoviesAndReturnsHome)
{
    DiscStandIn standIn(dir / "project", "Disc.MFI");
    ProjektInfo& disc = standIn.disc;

    CProjectSaver saver;
    EXPECT_EQ(saver.SaveProject(&disc, out.c_str(), nullptr), E_FAIL); // no movie shown
    EXPECT_TRUE(FolderContent(out).empty());

    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    PlayListEntry* object = Add(a, 0);
    ASSERT_NE(object, nullptr);
    const std::string ownFile = OwnFile(object->ple_PI);
    int view = 0;
    movie->pi_View = &view;
    CProjectSaver::t_saveOptions options;
    options.noMovieSave = 1;
    EXPECT_EQ(saver.SaveProject(&disc, out.c_str(), &options), S_OK);
    movie->pi_View = nullptr;
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Disc.MFI", "a.HDP", "a.wav"}));
    EXPECT_TRUE(fs::exists(dir / "project/Disc.MFI"));
    EXPECT_EQ(fs::path(disc.pi_DirName), fs::path(dir / "project/"));
    EXPECT_EQ(fs::path(object->ple_PI->pi_SourceFileName), fs::path(a));
    EXPECT_EQ(OwnFile(object->ple_PI), ownFile);
    EXPECT_EQ(fs::path(movie->pi_DirName), fs::path(out + "/"));
    const std::string media = dir / "media/";
    EXPECT_EQ(SortedList(saver), (std::vector<std::string>{media + "a.HDP", a, dir / "project/Disc.MFI"}));
}

TEST_F(ProjectSaverTest, RefusalsAndTheConversionToWav)
{
    CProjectSaver none(nullptr);
    EXPECT_EQ(none.SaveMovie(out.c_str(), nullptr), E_FAIL);
    CProjectSaver saver(movie);
    EXPECT_EQ(saver.SaveMovie(nullptr, nullptr), E_POINTER);
    EXPECT_EQ(saver.SaveProject(nullptr, out.c_str(), nullptr), E_FAIL);

    const std::string a = Tone("a.wav", 22050, 1, 0.2);
    ASSERT_NE(Add(a, 0), nullptr);
    CProjectSaver::t_saveOptions options;
    options.audioMode = 4; // no such conversion
    EXPECT_EQ(saver.SaveMovie(out.c_str(), &options), E_FAIL);
    EXPECT_EQ(fs::path(movie->pi_DirName), fs::path(dir / "project/")) << "not saved there, so not moved there";

    char path[MAX_PATH];
    std::snprintf(path, sizeof path, "%s/converted.mp3", out.c_str());
    ASSERT_EQ(saver.Convert(CONVERT_TO_WAV, path, a.c_str(), true), S_OK);
    EXPECT_EQ(fs::path(path), fs::path(out + "/Converted.WAV"));
    tev::test::CommandResult info = tev::test::RunCommand(
        {tev::test::PythonInterpreter(), "-c",
         "import wave,sys; w=wave.open(sys.argv[1]); print(w.getnchannels(), w.getframerate(), "
         "w.getsampwidth(), w.getnframes())",
         path});
    EXPECT_EQ(info.output, "2 22050 2 4410\n");
}

// A sound whose file went away while it was open lives only in its
// project: it is written as a wave beside the header file, which the
// header written next must not replace.
TEST_F(ProjectSaverTest, ASoundWhoseFileWentAwayIsWrittenBesideItsHeader)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.2);
    PlayListEntry* object = Add(a, 0);
    ASSERT_NE(object, nullptr);
    fs::remove(a); // the open file still holds the sound
    CProjectSaver saver(movie);
    ASSERT_EQ(saver.SaveMovie(out.c_str(), nullptr), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "a.HDP", "a.WAV"}));
    const tev::test::CommandResult frames = tev::test::RunCommand({"soxi", "-s", out + "/a.WAV"});
    EXPECT_EQ(frames.output, "8820\n");
    EXPECT_EQ(ReloadWithTheMediaGone(), (std::vector<std::string>{"a.WAV"}));
}

// A picture takes its JPEG 2000 companion beside its own file along, a
// video its description file and the wave of its extracted sound.
TEST_F(ProjectSaverTest, PicturesAndVideosTakeTheirCompanionFilesAlong)
{
    const std::string png = dir / "media/still.png";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", png});
    const std::string clip = dir / "media/clip.mp4";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=25:duration=0.4", "-f",
                 "lavfi", "-i", "sine=frequency=440:duration=0.4", "-shortest", "-c:v", "mpeg4", "-c:a", "aac", clip});
    ASSERT_NE(Add(png, 0), nullptr);
    ASSERT_NE(Add(clip, 1), nullptr);
    tev::test::WriteFileText(dir / "media/still.jpx", "jpeg 2000 stand-in");
    tev::test::WriteFileText(MakeAvdFileName(clip.c_str(), 1), "description stand-in");

    CProjectSaver saver(movie);
    ASSERT_EQ(saver.SaveMovie(out.c_str(), nullptr), S_OK);
    EXPECT_EQ(FolderContent(out), (std::vector<std::string>{"Film.MVM", "clip.mp4", "clip_mp4.AVD", "clip_mp4.WAV",
                                                            "still.jpx", "still.png"}));
    EXPECT_TRUE(SameBytes(out + "/clip_mp4.WAV", work + "/clip_mp4.WAV")) << "the sound taken from the video";
    EXPECT_TRUE(SameBytes(out + "/still.jpx", dir / "media/still.jpx"));
    EXPECT_TRUE(SameBytes(out + "/clip_mp4.AVD", MakeAvdFileName(clip.c_str(), 1)));
    EXPECT_TRUE(SameBytes(out + "/clip.mp4", clip));
}

// Keeping the project unchanged: the copy in the target refers to the
// copied media and loads without the originals, and one undo step gives
// the movie's objects their own sources back.
TEST_F(ProjectSaverTest, KeepingTheProjectUnchangedWritesALoadableCopyAndUndoesItsChanges)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.1);
    PlayListEntry* object = Add(a, 0);
    ASSERT_NE(object, nullptr);
    ProjektInfo* sample = object->ple_PI;
    ASSERT_TRUE(HasExtension(sample->pi_OriginalFileNameForHDP, ".WAV"));
    CProjectSaver saver(movie);
    CProjectSaver::t_saveOptions options;
    options.keepProjectUnchanged = 1;
    ASSERT_EQ(saver.SaveMovie(out.c_str(), &options), S_OK);
    EXPECT_EQ(sample->pi_OriginalFileNameForHDP[0], '\0') << "a wave is its own source";
    std::vector<std::string> sources;
    for (SampleInfo* t : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(t))
            sources.push_back(o->ple_SourceFileName);
    EXPECT_EQ(sources, (std::vector<std::string>{a}));
    EXPECT_EQ(ReloadWithTheMediaGone(), (std::vector<std::string>{"a.wav"}));
}

// A movie opened while one of its media files was away, the file skipped:
// saving over the opened file asks first, since the file would lose the
// clips on the skipped medium for good. "Annulla" leaves the file as it
// was, so with the medium back the movie opens with every clip in place;
// "Avanti" writes the movie as shown, and asks no more.
TEST_F(ProjectSaverTest, SavingOverAMovieOpenedWithoutAFileAsksBeforeItsClipsAreLost)
{
    const std::string a = Tone("a.wav", 44100, 1, 0.3);
    const std::string b = Tone("b.wav", 44100, 1, 0.2);
    ASSERT_NE(Add(a, 0), nullptr);
    ASSERT_NE(Add(b, 1), nullptr);
    const std::vector<ObjectRow> clips = Rows(movie);
    ASSERT_EQ(clips.size(), 2u);
    const std::string file = JoinPathString(movie->pi_DirName, movie->pi_FileName);
    ASSERT_TRUE(SaveProjekt(movie, 0));
    const std::string saved = tev::test::ReadFileText(file);

    const auto closeAll = [] {
        for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
            while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
                DeleteProjekt(p);
    };
    // b and its sample project go away; the user skips b.
    const auto openWithoutB = [&] {
        closeAll();
        fs::create_directories(dir / "away");
        for (const std::string name : {"b.wav", "b.HDP"})
            if (fs::exists(dir / ("media/" + name)))
                fs::rename(dir / ("media/" + name), dir / ("away/" + name));
        sink.Clear();
        sink.QueueAnswer(IDC_FILEMISSING_SKIP);
        ProjektInfo* opened = LoadProjectDefault(file.c_str(), nullptr, 0, LO_UNATTENDED);
        EXPECT_NE(opened, nullptr);
        return opened;
    };
    const auto openWithB = [&] {
        closeAll();
        for (const std::string name : {"b.wav", "b.HDP"})
            if (fs::exists(dir / ("away/" + name)))
                fs::rename(dir / ("away/" + name), dir / ("media/" + name));
        sink.Clear();
        ProjektInfo* opened = LoadProjectDefault(file.c_str(), nullptr, 0, LO_UNATTENDED);
        EXPECT_NE(opened, nullptr);
        EXPECT_TRUE(sink.Events(UiEventKind::Box).empty()) << "nothing is missing";
        return opened;
    };

    ProjektInfo* opened = openWithoutB();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Rows(opened), (std::vector<ObjectRow>{clips[0]}));
    sink.QueueAnswer(0); // "Annulla"
    const ProjektSaveResult kept = SaveProjektChanges(opened, 0);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(kept.Failed()) << "the user's choice is no failed write";
    const std::vector<UiEvent> asked = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].text.find("media/b.HDP"), std::string::npos) << asked[0].text; // as the load named it
    EXPECT_EQ(asked[0].firstButton, "Avanti");
    EXPECT_EQ(asked[0].secondButton, "Annulla");
    EXPECT_EQ(tev::test::ReadFileText(file), saved);

    opened = openWithB();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Rows(opened), clips);
    EXPECT_TRUE(GetSkippedMediaFiles(opened).empty());

    // "Avanti": the movie is written as shown; the next save does not ask.
    opened = openWithoutB();
    ASSERT_NE(opened, nullptr);
    sink.QueueAnswer(1);
    EXPECT_TRUE(SaveProjektChanges(opened, 0));
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    EXPECT_TRUE(SaveProjektChanges(opened, 0));
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 1u);
    opened = openWithB();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(Rows(opened), (std::vector<ObjectRow>{clips[0]}));
}

} // namespace
} // namespace editing
