// Opening project files by kind, the quick looks into project files, the
// place holders of a project's ini file and copying objects' video effects.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "EntryTestSupport.h"

#include "audio/SampleBase.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/TrackObjects.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFileServices.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "model/ProjectFileServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Drives the project entry points from outside: a movie is built in memory, saved into the temp
// folder, unloaded and then opened, peeked into or changed by the call under test. Questions and
// message boxes end up in the sink, so answers must be queued before the call that asks. Movies
// opened through Open are remembered in the fixture and deleted in TearDown, before the import
// controller they were opened with is destroyed. The file info cache is cleared on both sides of a
// test, because the files' contents belong to that test alone.
class EntryPoints : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // A fatal failure here makes gtest skip the test body but still run TearDown.
        ASSERT_NE(CreateImportController(), nullptr);
        ClearImportFileInfoCache();
    }
    void TearDown() override
    {
        // A test that deletes one of these movies itself must also clear the list, or the movie is
        // deleted twice.
        for (ProjektInfo* p : loaded)
            DeleteProjekt(p);
        DestroyImportController();
        ClearImportFileInfoCache();
        ModelFixture::TearDown();
    }

    // Writes a movie file of `tracks` tracks and unloads the movie again.
    std::string SaveMovie(const char* name, int32_t tracks)
    {
        ArrangementBuilder movie(tracks);
        RenameProjekt(movie.vip, name);
        // A rate that the quick header test can recognise when it reads the file back.
        movie.vip->pi_Periods = 48000;
        const std::string path = temp / name;
        // EXPECT and not ASSERT, since gtest's fatal assertions work only in functions returning
        // void.
        EXPECT_TRUE(SaveProjectFile(movie.vip, path.c_str(), false, 0));
        return path;
    }

    ProjektInfo* Open(const std::string& path, DWORD openFlags = 0)
    {
        // A failed open returns null and is not remembered, so TearDown gets real movies only.
        char answer = '?';
        ProjektInfo* p = LoadProjectFileByType(path.c_str(), 0, 0, &answer, openFlags);
        if (p)
            loaded.push_back(p);
        return p;
    }

    // A loaded movie standing for one opened before, in the temp folder.
    std::unique_ptr<ArrangementBuilder> LoadedMovie(const char* name)
    {
        // The movie lives as long as the returned builder, so the caller must hold on to it while
        // the name has to stay taken.
        auto movie = std::make_unique<ArrangementBuilder>(2);
        RenameProjekt(movie->vip, name);
        std::snprintf(movie->vip->pi_DirName, sizeof movie->vip->pi_DirName, "%s/", temp.Path().c_str());
        return movie;
    }

    std::vector<ProjektInfo*> loaded;
};

TEST_F(EntryPoints, OpenedMoviesHaveAtLeastEightTracks)
{
    // Four tracks are filled up to eight, while twelve are above the minimum and stay twelve.
    struct Case {
        const char* name;
        int32_t tracks;
        int32_t expected;
    } cases[] = {{"Four.mvm", 4, 8}, {"Twelve.mvm", 12, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = SaveMovie(c.name, c.tracks);
        ProjektInfo* movie = Open(path);
        ASSERT_NE(movie, nullptr);
        EXPECT_STREQ(movie->pi_FileName, c.name);
        ASSERT_EQ(movie->pi_SampleInfoCount, c.expected);
        int32_t index = 0;
        for (auto* t = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList); t; t = NextEntry(t), ++index) {
            EXPECT_EQ(FirstEntry<PlayListEntry>(&t->si_PlayListEntryList), nullptr);
            // Tracks the file did not have must be numbered by their position: for Four.mvm these
            // are indexes 4 to 7.
            if (index >= c.tracks) {
                EXPECT_EQ(t->si_TrackNumber, index);
            }
        }
        // The snapshot is required where tracks were added; for twelve tracks the test makes no
        // demand.
        if (c.tracks < 8) {
            EXPECT_GT(movie->pi_UndoPICount, 0) << "a snapshot with the added tracks";
        }
    }
}

TEST_F(EntryPoints, NameOfALoadedMovieIsReplacedUntilItIsUnique)
{
    const std::string path = SaveMovie("Trip.mvm", 4);
    // Both the file's own name and the first replacement are taken, so the search has to go on to
    // "Trip - 03.MVM".
    auto first = LoadedMovie("Trip.mvm");
    auto second = LoadedMovie("Trip - 02.MVM");
    // One answer per question: 1 takes the first button, "Nuovo nome". The first yes leads to
    // "Trip - 02.MVM", which is loaded too, so a second question follows.
    sink.QueueAnswer(1);
    sink.QueueAnswer(1);
    ProjektInfo* movie = Open(path);
    ASSERT_NE(movie, nullptr);
    EXPECT_STREQ(movie->pi_FileName, "Trip - 03.MVM");
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_NE(questions[0].text.find("Un film con questo nome"), std::string::npos) << questions[0].text;
    EXPECT_NE(questions[0].text.find("\"Trip.mvm\""), std::string::npos) << questions[0].text;
    EXPECT_NE(questions[1].text.find("\"Trip - 02.MVM\""), std::string::npos) << questions[1].text;
    EXPECT_EQ(questions[0].firstButton, "Nuovo nome");
    EXPECT_EQ(questions[0].secondButton, "Annulla");

    // "Annulla" leaves the file closed; the open flag skips the question.
    const int32_t movies = SampleBase->sb_PLProjektCount;
    sink.QueueAnswer(0);
    EXPECT_EQ(Open(path), nullptr);
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies);
    // The flag lets a second "Trip.mvm" in beside the loaded one. No answer is queued, and the
    // total of three questions below (two from the first open, one cancelled) proves that none was
    // asked.
    ProjektInfo* same = Open(path, OPEN_ALLOW_SAME_NAME);
    ASSERT_NE(same, nullptr);
    EXPECT_STREQ(same->pi_FileName, "Trip.mvm");
    EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), 3u);
}

TEST_F(EntryPoints, MissingAndForeignFilesAreRefusedWithTheirMessages)
{
    // The extension is that of a movie, so the refusal has to come from the content.
    const std::string text = temp / "notes.mvm";
    tev::test::WriteFileText(text, "just some text, not a project");
    EXPECT_EQ(Open(temp / "absent.mvm"), nullptr);
    EXPECT_EQ(Open(text), nullptr);
    const auto boxes = BoxTexts();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind with position 0 is a test for a prefix. The boxes come in the order of the two opens:
    // the missing file first, then the foreign one.
    EXPECT_EQ(boxes[0].rfind("Impossibile aprire il file\n", 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find("absent.mvm"), std::string::npos);
    EXPECT_EQ(boxes[1].rfind("Formato del file\n'", 0), 0u) << boxes[1];
}

TEST_F(EntryPoints, QuickHeaderReadsAMovieWithoutLoadingIt)
{
    const std::string path = SaveMovie("Glance.mvm", 5);
    const int32_t movies = SampleBase->sb_PLProjektCount;
    FileProjectInfo header{};
    ProjectInfoChunk settings{};
    ASSERT_EQ(ReadProjectQuickHeader(path.c_str(), &header, &settings), S_OK);
    EXPECT_STREQ(header.fileName, "Glance.mvm");
    EXPECT_EQ(header.trackCount, 5);
    EXPECT_EQ(header.sampleRate, 48000);
    EXPECT_EQ(header.fileVersion, PROJECT_FILE_VERSION);
    EXPECT_EQ(settings.sampleRate, 48000);
    EXPECT_EQ(settings.constant4, 4);
    // An unchanged count shows that the look left no movie behind in the project list.
    EXPECT_EQ(SampleBase->sb_PLProjektCount, movies);

    const std::string text = temp / "plain.txt";
    // The text starts with the four letters of a real RIFF file, so checking those alone would not
    // be enough to refuse it.
    tev::test::WriteFileText(text, "RIFF but not really");
    EXPECT_EQ(ReadProjectQuickHeader(text.c_str(), &header), E_FAIL);
    EXPECT_EQ(ReadProjectQuickHeader((temp / "absent.mvm").c_str(), &header), E_FAIL);
}

TEST_F(EntryPoints, PlaceHoldersComeFromTheSectionNamedLikeTheObject)
{
    ArrangementBuilder movie(2);
    RenameProjekt(movie.vip, "Show.mvm");
    // The folder is stored without a closing slash here, and the path below must still come out
    // right.
    std::snprintf(movie.vip->pi_DirName, sizeof movie.vip->pi_DirName, "%s", temp.Path().c_str());
    PlayListEntry* intro = movie.Add(0, 100, 900);
    PlayListEntry* outro = movie.Add(1, 1000, 2000);
    std::strcpy(intro->ple_Name, "Intro");
    std::strcpy(outro->ple_Name, "Outro");
    // The ini file lies beside the movie and has its name with the extension exchanged.
    EXPECT_EQ(GetProjectIniPath(movie.vip), temp / "Show.ini");

    ApplyPlaceHolderIniFile(movie.vip); // no ini file: nothing happens
    EXPECT_EQ(intro->ple_PlaceHolder, nullptr);

    // One section matches an object and one matches none. "Outro" has no section and must stay
    // without a place holder.
    tev::test::WriteFileText(temp / "Show.ini",
                             "[Intro]\nDescription=Your opening scene\nFit=MATERIAL_TO_PLACE_HOLDER\n"
                             "[Credits]\nDescription=Names\nFit=PLACE_HOLDER_TO_MATERIAL\n");
    // Counted after the call without an ini file, so the difference below belongs to the second
    // call alone.
    const int32_t snapshots = movie.vip->pi_UndoPICount;
    ApplyPlaceHolderIniFile(movie.vip);
    ASSERT_NE(intro->ple_PlaceHolder, nullptr);
    EXPECT_STREQ(intro->ple_PlaceHolder->ph_Description, "Your opening scene");
    EXPECT_EQ(intro->ple_PlaceHolder->ph_Kind, 1);
    // The place holder records where the object stood, from 100 to 900.
    EXPECT_EQ(intro->ple_PlaceHolder->ph_Words[0], 100);
    EXPECT_EQ(intro->ple_PlaceHolder->ph_Words[1], 900);
    EXPECT_EQ(outro->ple_PlaceHolder, nullptr);
    EXPECT_NE(movie.vip->pi_StateFlags & 0x200, 0u);
    // One snapshot for the whole call.
    EXPECT_EQ(movie.vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(EntryPoints, CopiedVideoEffectsReplaceTheTargetsAndDropItsFrames)
{
    ArrangementBuilder movie(2);
    PlayListEntry* source = movie.Add(0, 0, 100);
    PlayListEntry* target = movie.Add(1, 0, 100);
    // Source and target start with different effects, so the test can tell replacing from merging:
    // 84 must arrive and 60 must be gone.
    source->ple_FXValues[84] = 123;
    SFXSetActive(source, 84);
    target->ple_FXValues[60] = 7;
    SFXSetActive(target, 60);
    // Static, so that the lambda below can reach it without a capture. It is reset by assignment
    // because a static keeps its value when the test is repeated in one process.
    static PlayListEntry* dropped;
    dropped = nullptr;
    VideoServices saved = GetVideoServices();
    GetPictureServices().InvalidateObjectFrameCache = [](PlayListEntry* o, int level) {
        if (level == 1)
            dropped = o;
    };
    CopyObjectVideoEffects(target, source);
    GetVideoServices() = saved;
    EXPECT_TRUE(SFXIsActive(target, 84));
    EXPECT_EQ(target->ple_FXValues[84], 123);
    EXPECT_FALSE(SFXIsActive(target, 60));
    EXPECT_EQ(dropped, target);
    TraceObjectVideoEffects(target); // the dump goes to the log
}

TEST_F(EntryPoints, AudioUnderTheAlignedPictureOfItsOwnFileIsMarkedAsItsPair)
{
    InstallProjectFileServices();
    // Stands in for loading media from disk: each record is matched by file name with a project
    // already loaded, which gets the record's position as its media index. The objects in the file
    // can then be tied to the clip again.
    GetProjectFileServices().LoadPhysicalFiles = [](ProjektInfo*, std::vector<PhysicalFileRecord>& records, const char*,
                                                    void*, uint32_t) {
        for (size_t i = 0; i < records.size(); ++i)
            for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
                if (std::strcmp(p->pi_FileName, records[i].fileName) == 0)
                    p->pi_MediaFileIndex = static_cast<int32_t>(i);
        return MediaLoad::Loaded;
    };
    // A clip's picture (first sample) and sound (second sample).
    ProjektInfo* media = MakeWaveProject(temp.Path().string() + "/", "clip.hdp", 1000, MF_MEMORY | MF_STEREO, 2);
    ASSERT_NE(media, nullptr);
    SampleInfo* picture = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    SampleInfo* sound = NextEntry(picture);
    picture->si_MediaFlags = MF_VIDEO;
    std::string path;
    {
        // The inner scope unloads the movie before it is opened again; otherwise its name would
        // still be taken and Open would ask for a new one.
        ArrangementBuilder movie(4);
        RenameProjekt(movie.vip, "Pair.mvm");
        auto place = [&](int32_t track, int32_t start, SampleInfo* sample) {
            PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
            o->ple_PI = media;
            o->ple_SI = sample;
            // The object refers to the sample from here on, so the sample is locked once per
            // object.
            LockSample(o->ple_SI);
            o->ple_StartZeit = start;
            // Each object is 500 long in time as well as in samples, so picture and sound placed
            // at 0 cover exactly the same stretch.
            o->ple_EndZeit = o->ple_TempEndZeit = start + 500;
            o->ple_EndSample = o->ple_OrigEndSample = 500;
            // All three share one group, so the group alone cannot tell the pair from the lone
            // sound.
            o->ple_Group = 3;
            InsertObjectSorted(o, movie.Track(track), true);
        };
        place(0, 0, picture);
        place(1, 0, sound);
        place(3, 2000, sound); // nothing above it
        path = temp / "Pair.mvm";
        ASSERT_TRUE(SaveProjectFile(movie.vip, path.c_str(), false, 0));
    }
    ProjektInfo* loadedMovie = Open(path);
    // Removed before the assertion, so a failed open does not leave the services installed for
    // later tests.
    RemoveProjectFileServices();
    ASSERT_NE(loadedMovie, nullptr);
    std::vector<uint32_t> marks;
    // Marks are gathered track by track: the picture, the sound under it, then the sound at 2000.
    // Only the middle one may carry the top bit.
    for (auto* t = FirstEntry<SampleInfo>(&loadedMovie->pi_SampleInfoList); t; t = NextEntry(t))
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o; o = NextEntry(o))
            marks.push_back(o->ple_Flags2 & 0x80000000u);
    EXPECT_EQ(marks, (std::vector<uint32_t>{0u, 0x80000000u, 0u}));
    // The movie goes before the media its objects point to, and the list is cleared so that
    // TearDown does not delete it again.
    DeleteProjekt(loadedMovie);
    loaded.clear();
    DeleteProjekt(media);
}

} // namespace
