/*
 * Runs the backup of a disc project into a ZIP and its restore from a disc, on real files below
 * the work folder. The fixture loads a disc project and one movie, maps drive D: to a plain folder
 * and points the shared backup paths there. The restore tests write a Content.plv or a track
 * record, lay out title files on that drive, and then check the result, the files and the objects
 * in the movie. Service hooks stand in for importing media and opening projects. ffmpeg, python3
 * and cmp are run as outside programs to make or inspect files.
 */
#include "EditingFixture.h"

#include "editing/DiscBackup.h"

#include "editing/EditingServices.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"

#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "platform/mmio/FileSystem.h"
#include "audio/ImportServices.h"
#include "model/DocumentServices.h"
#include "listeners/PictureServices.h"
#include "listeners/DiscServices.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace editing {
namespace {

// A disc project holding the movie "Holiday", and a folder standing in for
// the optical drive D:.
class DiscBackupTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        project = work + "/project/";
        fs::create_directories(project);
        discProject = std::make_unique<DiscProjectStandIn>("Trip.MFI", project);
        // The hook below captures nothing and reads this static member, so it must be set anew for
        // each test's disc project.
        current = discProject->vip;
        GetDiscServices().GetCurrentDiscProject = [] { return current; };
        movie = std::make_unique<ArrangementBuilder>(2);
        RenameProjekt(movie->vip, "Holiday.MVM");
        std::snprintf(movie->vip->pi_DirName, MODEL_NAME_LEN, "%s", project.c_str());
        SetProjectNamed(movie->vip, 1);
        drive = work + "/disc";
        fs::create_directories(drive + "/Backup");
        // From here on, paths starting with D: lead into the drive folder, which is reported as a
        // CD-ROM drive.
        SetDriveRoot('D', drive.c_str(), DRIVE_CDROM);
        DiscBackupPaths& paths = GetDiscBackupPaths();
        // The paths are shared between tests. Resetting them keeps a backupFolder or a
        // picturesOnly set by one test out of the next.
        paths = DiscBackupPaths{};
        paths.restoreFolder = work + "/restore/";
        paths.discDrive = "D:\\";
        fs::create_directories(paths.restoreFolder);
    }
    void TearDown() override
    {
        // The drive mapping and the hook go first, so neither refers to this test's folder or disc
        // project once those are gone.
        SetDriveRoot('D', nullptr);
        GetDiscServices().GetCurrentDiscProject = nullptr;
        movie.reset();
        discProject.reset();
        EditingTest::TearDown();
    }

    // Copied title parts (.mpg) are read as MPEG files by a video module;
    // every video becomes a stand-in project.
    static void ReadTitlePartsAsVideo()
    {
        static constexpr GUID kTestMpeg = {0x7E57F11E, 0x0002, 0x4000, {1, 2, 3, 4, 5, 6, 7, 8}};
        auto* module = new CImportModule({"Test MPEG Import", kTestMpeg, IPI_CAP_HANDLED_LIST, nullptr, "MPG"},
                                         IFK_ACCEPTED);
        // The module claims a file by its extension alone, so copies holding nothing but "part 1"
        // pass as MPEG.
        module->m_testName = [](const char* path) { return HasExtension(path, ".mpg"); };
        ASSERT_TRUE(static_cast<CFileImportController*>(GetImportController())->AddModule(module, nullptr));
        // Each file becomes a video project of 4410 samples without being decoded.
        GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double, const GUID&,
                                                           int, char*) {
            return MediaStandInProjekt(path, MF_VIDEO, 4410, parent);
        };
        // Reports its result without filling in an audio project, so a restored part adds no sound
        // object of its own.
        GetImportServices().ExtractVideoAudio = [](const char*, ProjektInfo*, ProjektInfo**) { return 2; };
    }

    // Lists the names in an archive through Python's zipfile, which reads it independently of the
    // code that wrote it. The names are sorted, so the order of packing does not matter. If no
    // list was written, the result is empty.
    std::vector<std::string> ZipEntries(const std::string& archive)
    {
        const std::string list = work + "/entries.txt";
        loader::Run({"python3", "-c",
                     "import sys, zipfile; open(sys.argv[2], 'w').write('\\n'.join(sorted(zipfile.ZipFile(sys.argv[1])"
                     ".namelist())))",
                     archive, list});
        std::vector<std::string> entries;
        std::ifstream in(list);
        for (std::string line; std::getline(in, line);)
            entries.push_back(line);
        return entries;
    }

    std::unique_ptr<DiscProjectStandIn> discProject;
    std::unique_ptr<ArrangementBuilder> movie;
    std::string project, drive;
    static inline ProjektInfo* current = nullptr;
};

TEST_F(DiscBackupTest, TheBackupZipHoldsTheDiscProjectAndTheOriginalPictures)
{
    const std::string png = dir / "media/sea.png";
    loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", png});
    ProjektInfo* picture = MediaStandInProjekt(png.c_str(), MF_PICTURE, 1, movie->vip);
    ASSERT_NE(picture, nullptr);
    // Lies beside the picture with the same base name. No object refers to it, yet the backup is
    // expected to pack it along with sea.png.
    std::ofstream(dir / "media/sea.jpx") << "jpx";
    movie->Add(0, 0, 1000)->ple_PI = picture;
    MarkerListEntry* chapter = SetCursorEntry(movie->vip, "Capitolo", MARKER_CHAPTER, 500, 0);
    ASSERT_NE(chapter, nullptr);
    // Taken before the backup, which marks chapters while saving, to prove afterwards that the
    // marks are gone.
    const uint32_t chapterFlags = chapter->mle_Flags;

    // The extension of the given name is dropped: TripBackup.x leads to the folder TripBackup/ and
    // the archive TripBackup.ZIP.
    ASSERT_TRUE(BackupDiscProject((work + "/out/TripBackup.x").c_str(), true));
    EXPECT_EQ(GetDiscBackupPaths().backupFolder, work + "/out/TripBackup/");
    EXPECT_FALSE(fs::exists(work + "/out/TripBackup")); // zipped and removed
    // Holiday.MVM has no entry of its own, because the movie is stored inside Trip.MFI.
    EXPECT_EQ(ZipEntries(work + "/out/TripBackup.ZIP"),
              (std::vector<std::string>{"OriginalPictures/sea.jpx", "OriginalPictures/sea.png", "Trip.MFI"}));
    // The marks of the backup save are taken back, and the disc project
    // is in its own folder again, saved there.
    EXPECT_EQ(chapter->mle_Flags, chapterFlags);
    EXPECT_EQ(movie->vip->pi_BackupWord, 0);
    EXPECT_EQ(std::string(discProject->vip->pi_DirName), project);
    EXPECT_TRUE(fs::exists(project + "Trip.MFI"));
    // Reads the saved file back from disk, so this checks what was written and not the project
    // still in memory.
    std::vector<VipInformation> movies;
    ListDiscProjectMovies((project + "Trip.MFI").c_str(), &movies, DISC_LIST_MOVIES);
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_STREQ(movies[0].header.fileName, "Holiday.MVM");
}

TEST_F(DiscBackupTest, ARestoreFromTheDiscPutsTheTitlesIntoTheirMovie)
{
    // The archive on the disc: the disc project as the backup wrote it.
    ASSERT_TRUE(BackupDiscProject((work + "/out/Trip.x").c_str(), true));
    // The restore looks for the archive in the Backup folder of the disc, under the name given in
    // Content.plv.
    fs::copy_file(work + "/out/Trip.ZIP", drive + "/Backup/Trip.ZIP");
    // Titles: a sound file, and a DVD title set of three parts.
    fs::create_directories(drive + "/titles");
    fs::create_directories(drive + "/VIDEO_TS");
    fs::copy_file(Tone("clip1.wav", 44100, 2, 0.2), drive + "/titles/clip1.wav");
    for (int g = 1; g <= 3; ++g)
        std::ofstream(drive + "/VIDEO_TS/VTS_02_" + std::to_string(g) + ".VOB") << "part " << g;
    // The paths name drive E: although the disc is mounted as D:, so titles must be found on the
    // drive in use and not on the recorded one. The origin of Track_3 would lead out of the
    // restore folder, to restore/x.wav.
    std::ofstream(drive + "/Content.plv")
        << "[DISK]\nName=Trip.MFI\n"
        << "[Track_1]\nOrigin=clip1.wav\nFile=Holiday\nPath=E:\\titles\\clip1.wav\n"
        << "[Track_2]\nOrigin=Holiday.mpg\nFile=Holiday\nPath=E:\\VIDEO_TS\\VTS_02_1.VOB\n"
        << "[Track_3]\nOrigin=../x.wav\nFile=Holiday\nPath=E:\\titles\\clip1.wav\n";
    ReadTitlePartsAsVideo();
    // The restore happens where the movie is not loaded; the disc project
    // reader loads it from the unpacked file (the disc layout block is the
    // disc authoring module's).
    movie.reset();
    // LoadProjectFileByType does the loading. On success the hook returns the disc project that
    // SetUp stored in current.
    GetDiscServices().OpenDiscProject = [](const char* path, DWORD) {
        return LoadProjectFileByType(path, 1, 0, nullptr, 0) ? current : nullptr;
    };

    // One entry per restorable track, not per movie, so Holiday appears twice. Track_3 is left
    // out. The flags passed next match this list entry by entry.
    EXPECT_EQ(ListRestorableMovies("D:\\"), (std::vector<std::string>{"Holiday", "Holiday"}));
    EXPECT_EQ(RestoreCheckedMovies({true, true}), RestoreResult::Restored);
    const std::string restored = work + "/restore/Backup00/";
    EXPECT_TRUE(fs::exists(restored + "Trip.MFI"));
    // A sound file keeps its origin's name. The title set is copied part by part: Holiday.mpg
    // becomes Holiday_1.mpg to Holiday_3.mpg, although Content.plv names only the first VOB.
    const std::vector<std::string> copies{"clip1.wav", "Holiday_1.mpg", "Holiday_2.mpg", "Holiday_3.mpg"};
    for (size_t i = 0; i < copies.size(); ++i)
        EXPECT_TRUE(fs::exists(restored + copies[i])) << copies[i];
    // Compares bytes, showing that part 2 was copied from VOB 2 and not from the one named in
    // Content.plv.
    EXPECT_TRUE(loader::Run({"cmp", "-s", restored + "Holiday_2.mpg", drive + "/VIDEO_TS/VTS_02_2.VOB"}));
    // The movie was loaded anew from the archive, so it has to be looked up by name among the open
    // projects.
    ProjektInfo* holiday = nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (std::string(p->pi_FileName) == "Holiday.MVM")
            holiday = p;
    ASSERT_NE(holiday, nullptr);
    // One object for the sound file and three for the title parts.
    EXPECT_EQ(CountObjects(holiday), 4);
    EXPECT_FALSE(fs::exists(work + "/restore/x.wav"));
    // The fixture's own TearDown resets only GetCurrentDiscProject, so a test takes back the other
    // hooks it has set.
    GetPictureServices().CreateWaveProjektForFile = nullptr;
    GetImportServices().ExtractVideoAudio = nullptr;
    GetDiscServices().OpenDiscProject = nullptr;
}

TEST_F(DiscBackupTest, OnTheDiscTheTitlePartsAreUsedWhereTheyLieWithTheDiscVideoFlags)
{
    fs::create_directories(drive + "/VIDEO_TS");
    // These parts are used in place, so they are real short videos and not text files as in the
    // test before.
    for (int g = 1; g <= 2; ++g)
        loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:duration=0.2", "-f", "vob",
                     drive + "/VIDEO_TS/VTS_02_" + std::to_string(g) + ".VOB"});
    ReadTitlePartsAsVideo();
    const DiscBackupTrack track{2, "Holiday.mpg", "Holiday", "E:\\VIDEO_TS\\VTS_02_1.VOB"};

    // The last argument asks for use in place. The track's movie, Holiday, is the one SetUp
    // loaded, so no archive is involved.
    EXPECT_EQ(RestoreMovieTrack(project, track, true), RestoreResult::Restored);
    std::vector<std::string> sources;
    for (SampleInfo* t : TracksOf(movie->vip))
        for (PlayListEntry* o : ObjectsOf(t)) {
            // Both bits must be set; comparing with the whole mask makes an object with only one
            // of them fail.
            EXPECT_EQ(o->ple_Flags2 & 0x3000u, 0x3000u);
            EXPECT_TRUE(HasChapterFlag(o)) << "restored material brings its own chapters";
            sources.push_back(fs::path(o->ple_PI->pi_FileName).filename().string());
        }
    // The track names only the first part. The second is found by itself and follows it in order.
    EXPECT_EQ(sources, (std::vector<std::string>{"VTS_02_1.VOB", "VTS_02_2.VOB"}));
    EXPECT_FALSE(fs::exists(project + "Holiday_1.mpg")) << "nothing copied";
    GetPictureServices().CreateWaveProjektForFile = nullptr;
    GetImportServices().ExtractVideoAudio = nullptr;
}

TEST_F(DiscBackupTest, RestoreResultsOfAnEmptyDiscAndOfAPicturesOnlyRestore)
{
    std::ofstream(drive + "/Content.plv")
        << "[DISK]\nName=Trip.MFI\n[Track_1]\nOrigin=a.wav\nFile=Holiday\nPath=E:\\a\n";
    // Content.plv is present but the Backup folder is still empty, and that alone decides the
    // result.
    EXPECT_EQ(RestoreCheckedMovies({true}), RestoreResult::NoBackupOnDisc);
    ASSERT_TRUE(BackupDiscProject((work + "/out/Trip.x").c_str(), true));
    fs::copy_file(work + "/out/Trip.ZIP", drive + "/Backup/Trip.ZIP");
    GetDiscBackupPaths().picturesOnly = true;
    // No picture was added to the movie in this test, and the restore still reports
    // PicturesRestored.
    EXPECT_EQ(RestoreCheckedMovies({true}), RestoreResult::PicturesRestored);
    EXPECT_FALSE(fs::exists(work + "/restore/Backup00/Trip.MFI")); // only the pictures stay
    GetDiscServices().QueryCloseDocuments = [] { return false; };
    // picturesOnly is still set, yet the refusal to close the open documents decides the result.
    EXPECT_EQ(RestoreCheckedMovies({true}), RestoreResult::ProjectNotLoaded);
    GetDiscServices().QueryCloseDocuments = nullptr;
}

} // namespace
} // namespace editing
