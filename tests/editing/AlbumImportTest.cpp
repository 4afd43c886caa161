/*
 * Loads album files as projects and checks the arrangement that comes out. A typical test puts
 * pictures and tones into the fixture's folder, has a script write the album from JSON, loads it,
 * and compares the track, start and end of the resulting objects. The picture loader and the
 * question about missing files are replaced by service callbacks that capture nothing, so they
 * exchange data with the tests through statics. A test must therefore set its answer before it
 * opens the album, and the callbacks are taken out again after each test.
 */
#include "EditingFixture.h"

#include "editing/AlbumImport.h"

#include "projectfiles/ProjectEntryPoints.h"

#include "import/FileKinds.h"
#include "import/ImportFileFilters.h"

#include "core/File.h"
#include "model/Queries.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "model/TitleServices.h"

#include <cmath>

namespace editing {
namespace {

// Albums written by make_album.py; pictures come from a stand-in loader (one
// free-length picture sample), music from wave files made by sox.
class AlbumImportTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Passes on only the path and the parent, so the pictures differ in length on the time
        // line only through what the album says.
        GetPictureServices().LoadPictureProjekt = [](const char* path, ProjektInfo* parent, double, DWORD) {
            return MediaStandInProjekt(path, MF_PICTURE, 1, parent);
        };
        // Statics outlive the fixture object, so a count or an answer from the test before has to
        // be wiped here.
        asked = 0;
        answer = 0;
        GetRequesterServices().AskThreeButtons = [](const char*, UINT, UINT, UINT) {
            ++asked;
            return answer;
        };
    }
    // The service tables outlive the test. ApplyTransition in particular may still point to a
    // callback that writes into a vector local to a test body, which is gone by now.
    void TearDown() override
    {
        GetPictureServices().LoadPictureProjekt = nullptr;
        GetRequesterServices().AskThreeButtons = nullptr;
        GetVideoServices().ApplyTransition = nullptr;
        GetTitleServices().MoveAttachedTitle = nullptr;
        GetViewServices().RedrawDirtyTracks = nullptr;
        GetDocumentServices().UpdateProjectAfterChange = nullptr;
        EditingTest::TearDown();
    }
    // Has ffmpeg draw one red picture, keeps it as made.png in the root of the folder and copies
    // it for each name asked for. The relative name must not be made.png itself, since copying a
    // file onto itself fails.
    std::string Still(const std::string& relative)
    {
        const std::filesystem::path png = dir / relative;
        std::filesystem::create_directories(png.parent_path());
        const std::filesystem::path made = dir / "made.png";
        if (!std::filesystem::exists(made))
            loader::Run({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=16x16", "-frames:v", "1",
                         made.string()});
        std::filesystem::copy_file(made, png, std::filesystem::copy_options::overwrite_existing);
        return png;
    }
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this method returns a
    // string. After a failed script the test runs on and fails again at its own checks.
    std::string Album(const std::string& relative, const std::string& json)
    {
        const std::filesystem::path alb = dir / relative;
        std::filesystem::create_directories(alb.parent_path());
        EXPECT_EQ(tev::test::RunPythonScript("editing/make_album.py", {alb.string(), json}).exitCode, 0);
        return alb;
    }
    ProjektInfo* Open(const std::string& alb) { return LoadProjectFileByType(alb.c_str(), 1, 0, nullptr, 0); }
    // Uses the loaded project's own rate, so expectations hold whatever rate the import picks. At
    // 44100, 0.5 s gives 22050.
    int32_t Seconds(ProjektInfo* p, double s) { return static_cast<int32_t>(std::lround(s * p->pi_Periods)); }

    static inline int asked = 0;
    // The button the replaced question reports. The tests below use 1 to search by hand and 2 to
    // ignore all missing files.
    static inline int answer = 0;
};

TEST_F(AlbumImportTest, OnlyAMakeFormIsAnAlbum)
{
    const std::string alb = Album("a.alb", R"({"files": []})");
    const std::string wav = Tone("other.wav", 44100, 1, 0.1);
    EXPECT_EQ(GetImportFileType(alb.c_str(), __FILE__, __LINE__), IFK_ALBUM);
    // A wave file is a RIFF file too, so having a RIFF header must not be enough to pass as an
    // album.
    for (const auto& [path, expected] : {std::pair{alb, IFK_ALBUM}, std::pair{wav, 0}}) {
        HMMIO file = OpenFile(path.c_str(), MMIO_READ, false);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(CVexilAlbumFile::CheckFileType(file, path.c_str()), expected);
        // The check must leave the handle at the start, so that whoever reads the file next finds
        // its header.
        EXPECT_EQ(mmioSeek(file, 0, SEEK_CUR), 0);
        CloseFile(file);
    }
}

TEST_F(AlbumImportTest, PicturesFollowEachOtherAndTheMusicIsCutAtTheirEnd)
{
    const std::string a = Still("media/a.png"), b = Still("media/b.png");
    const std::string song = Tone("song.wav", 44100, 2, 10.0);
    // Slides match files by index, music included: the empty slide belongs to the song and the
    // third one to b.png. 132300 samples at 44100 Hz are 3 s, so both pictures last equally long.
    // The type 8 entry has an existing path but gives no object.
    const std::string alb = Album("album.alb", R"({"files": [
        {"name": "a.png", "path": ")" + a + R"(", "type": 5},
        {"name": "song.wav", "path": ")" + song + R"(", "type": 2},
        {"name": "b.png", "path": ")" + b + R"(", "type": 6},
        {"name": "skipped.txt", "path": ")" + a + R"(", "type": 8}],
        "slides": [{"seconds": 3}, {}, {"samples": 132300, "transition": 500}]})");
    std::vector<std::pair<PlayListEntry*, int32_t>> transitions;
    // The callback cannot capture the local vector, so it reaches it through this static pointer,
    // which is set anew on each run.
    static std::vector<std::pair<PlayListEntry*, int32_t>>* seen = nullptr;
    seen = &transitions;
    // Only records the call and moves nothing, so the rows below show the pictures exactly end to
    // end, without an overlap.
    GetVideoServices().ApplyTransition = [](PlayListEntry* o, int32_t type, int32_t length) {
        EXPECT_EQ(type, 3);
        seen->emplace_back(o, length);
    };
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->pi_FileName, "album.MVM");
    const int32_t three = Seconds(p, 3.0);
    std::vector<ObjectRow> rows = Rows(p);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(std::get<0>(rows[0]), 0);
    EXPECT_EQ(std::get<1>(rows[0]), 0);
    EXPECT_EQ(std::get<2>(rows[0]), three);
    EXPECT_EQ(std::get<1>(rows[1]), three);
    EXPECT_EQ(std::get<2>(rows[1]), 2 * three);
    // The music under both pictures, cut where they end; the rest is gone.
    EXPECT_EQ(std::get<0>(rows[2]), 4);
    EXPECT_EQ(std::get<1>(rows[2]), 0);
    EXPECT_EQ(std::get<2>(rows[2]), 2 * three);
    PlayListEntry* music = FirstEntry<PlayListEntry>(&GetProjektTrackAt(p, 4)->si_PlayListEntryList);
    // The album gives no such values: the import itself puts one second at each end of the music
    // it has cut.
    EXPECT_EQ(music->ple_StartOffset, Seconds(p, 1.0));
    EXPECT_EQ(music->ple_EndOffset, Seconds(p, 1.0));
    // Only the second picture has a transition.
    ASSERT_EQ(transitions.size(), 1u);
    // The album counts transitions in milliseconds: 500 becomes half a second in samples of the
    // project.
    EXPECT_EQ(transitions[0].second, Seconds(p, 0.5));
    // The object handed over is the later picture of the pair, the one that starts at 3 s.
    EXPECT_EQ(transitions[0].first->ple_StartZeit, three);
    EXPECT_EQ(asked, 0);
}

TEST_F(AlbumImportTest, SpansMergeAndMusicCyclesToTheSpanEnd)
{
    // Spans that only touch are joined as well, and the input need not be sorted: {0, 10} and {10,
    // 20} become {0, 20}, which swallows {5, 12}. The gap from 20 to 30 keeps {30, 40} apart.
    EXPECT_EQ(MergeSpans({{0, 10}, {10, 20}, {30, 40}, {5, 12}}),
              (std::vector<std::pair<int32_t, int32_t>>{{0, 20}, {30, 40}}));
    const std::string a = Still("media/a.png");
    const std::string song = Tone("song.wav", 44100, 2, 2.5);
    const std::string alb = Album("album.alb", R"({"files": [
        {"name": "a.png", "path": ")" + a + R"(", "type": 5},
        {"name": "song.wav", "path": ")" + song + R"(", "type": 2}],
        "slides": [{"seconds": 6}]})");
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    // One song of 2.5 s cycles: 2.5 + 2.5 + 1 s (cut at the picture's end).
    std::vector<ObjectRow> music;
    for (const ObjectRow& r : Rows(p))
        if (std::get<0>(r) == 4)
            music.push_back(r);
    ASSERT_EQ(music.size(), 3u);
    // Measured on the first copy instead of computed from 2.5 s, so rounding of the song's length
    // cannot upset the two checks that follow.
    const int32_t length = std::get<2>(music[0]) - std::get<1>(music[0]);
    EXPECT_EQ(std::get<1>(music[1]), length);
    EXPECT_EQ(std::get<1>(music[2]), 2 * length);
    EXPECT_EQ(std::get<2>(music[2]), Seconds(p, 6.0));
}

TEST_F(AlbumImportTest, DisplayDurationsComeFromSamplesSecondsOrTheFileRecord)
{
    const std::string a = Still("media/a.png");
    // The order of precedence: samples beat seconds, and seconds beat the file record. The first
    // picture takes 5 s, the second 88200 / 44100 = 2 s, and the third has no slide at all and
    // falls back to its 7000 ms.
    const std::string alb = Album("album.alb", R"({"files": [
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 7000},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 7000},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 7000}],
        "slides": [{"seconds": 5}, {"seconds": 5, "samples": 88200}]})");
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    const std::vector<ObjectRow> rows = Rows(p);
    ASSERT_EQ(rows.size(), 3u); // pictures only: no music track is built
    const int32_t lengths[] = {Seconds(p, 5.0), Seconds(p, 2.0), Seconds(p, 7.0)};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::get<2>(rows[i]) - std::get<1>(rows[i]), lengths[i]) << i;
}

TEST_F(AlbumImportTest, DurationsTheTimelineCannotHoldKeepThePicturesLength)
{
    const std::string a = Still("media/a.png");
    // A negative time, 2^62 samples, which no 32-bit position can hold, a zero, and a usable 7 s
    // for comparison. The second picture also has 7000 ms in its record, yet an unusable sample
    // count leads to the picture's own length and not to that record.
    const std::string alb = Album("album.alb", R"({"files": [
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": -7000},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 7000},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 0},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5, "ms": 7000}],
        "slides": [{}, {"samples": 4611686018427387904}, {}, {}]})");
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    const std::vector<ObjectRow> rows = Rows(p);
    ASSERT_EQ(rows.size(), 4u);
    const int32_t own = std::get<2>(rows[2]) - std::get<1>(rows[2]); // no duration: the picture's own length
    ASSERT_GT(own, 0);
    const int32_t lengths[] = {own, own, own, Seconds(p, 7.0)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::get<2>(rows[i]) - std::get<1>(rows[i]), lengths[i]) << i;
        if (i > 0) {
            // A bad duration that slipped through would also show here, as an overlap or a gap.
            EXPECT_EQ(std::get<1>(rows[i]), std::get<2>(rows[i - 1])) << "one after the other";
        }
    }
}

TEST_F(AlbumImportTest, AnAlbumMovedWithItsFilesFindsThemWithoutAsking)
{
    const std::string a = Still("moved/Holiday/Pictures/a.png");
    const std::string b = Still("moved/Holiday/b.png");
    // The album names the folder it used to lie in. What follows that folder in a file's path must
    // be looked for beside the album's new place, so D:\Data\HOLIDAY\Pictures\a.png is found as
    // Pictures/a.png, although the folder's case differs.
    const std::string alb = Album("moved/Holiday/trip.alb", R"({"album": "D:\\Data\\Holiday\\trip.alb", "files": [
        {"name": "a.png", "path": "D:\\Data\\HOLIDAY\\Pictures\\a.png", "type": 5},
        {"name": "b.png", "path": "D:\\Data\\Holiday\\b.png", "type": 5}]})");
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Rows(p).size(), 2u);
    EXPECT_EQ(asked, 0);
}

TEST_F(AlbumImportTest, IgnoringAllMissingFilesAsksOnceAndBadNamesStayInTheirFolder)
{
    const std::string a = Still("media/a.png");
    Still("secret.png"); // one folder above the album: a name must not lead there
    answer = 2;
    const std::string alb = Album("media/album.alb", R"({"album": "C:\\x\\album.alb", "files": [
        {"name": "gone1.png", "path": "C:\\x\\gone1.png", "type": 5},
        {"name": "..\\secret.png", "path": "", "type": 5},
        {"name": "gone2.png", "path": "C:\\x\\gone2.png", "type": 5},
        {"name": "a.png", "path": ")" + a + R"(", "type": 5}]})");
    ProjektInfo* p = Open(alb);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(asked, 1);
    // Only a.png is left. A second row would mean that the name with the two dots had reached
    // secret.png.
    EXPECT_EQ(Rows(p).size(), 1u);
}

TEST_F(AlbumImportTest, SearchingByHandRemembersTheFolderForLaterFiles)
{
    const std::string a = Still("elsewhere/a.png");
    Still("elsewhere/b.png");
    static std::string chosen;
    chosen = a;
    answer = 1;
    GetRequesterServices().AskFileNameEx = [](char* path, const char*, const char*, const char* name, const char*, int,
                                              DWORD, void*) {
        // Also proves that b.png never leads to the file requester: its name would fail here.
        EXPECT_STREQ(name, "a.png");
        std::snprintf(path, MAX_PATH, "%s", chosen.c_str());
        return 1;
    };
    const std::string alb = Album("media/album.alb", R"({"files": [
        {"name": "a.png", "path": "C:\\gone\\a.png", "type": 5},
        {"name": "b.png", "path": "C:\\gone\\b.png", "type": 5}]})");
    ProjektInfo* p = Open(alb);
    // TearDown does not clear this service, so it happens here, ahead of the ASSERT that could
    // leave the test early.
    GetRequesterServices().AskFileNameEx = nullptr;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Rows(p).size(), 2u);
}

TEST_F(AlbumImportTest, ADamagedAlbumIsReportedAndGivesNoProject)
{
    const std::string alb = Album("album.alb", R"({"files": [{"name": "a.png", "path": "", "type": 5}]})");
    {
        // The file list claims to run past the album's form.
        std::fstream f(alb, std::ios::in | std::ios::out | std::ios::binary);
        // A RIFF header takes 12 bytes and the first chunk's id 4 more, so offset 16 holds that
        // chunk's size. It becomes 0x7FFFFFF0, far more than the file has. The stream closes with
        // its block, which puts the bytes on disk before Open reads them.
        f.seekp(16);
        f.write("\xF0\xFF\xFF\x7F", 4);
    }
    EXPECT_EQ(Open(alb), nullptr);
    const std::vector<UiEvent> boxes = sink.Events(UiEventKind::Box);
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.back().text.find("album.alb"), std::string::npos);
}

} // namespace
} // namespace editing
