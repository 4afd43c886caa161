// Movies joining and leaving the module's disc, and the module's data of
// chapter markers following the markers through copies, deletion and the
// project file's "mcin" chunks.
#include "tests/support/ArrangementBuilder.h"
#include "tests/support/ModelFixture.h"
#include "tests/support/TestSupport.h"

#include "disc/DiscMakerModule.h"
#include "disc/DiscMovies.h"
#include "disc/DiscProject.h"
#include "disc/DiscTypes.h"

#include "model/ObjectNumbers.h"
#include "model/Markers.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Loads a disc module, lets movies and markers come and go, and checks what reaches the module.
// The movie test uses a scripted module that logs its calls and gives prepared answers. The marker
// tests use the program's own module and look at its chapter data by saving it into a RIFF file
// and reading the text back. Module and disc state are global, so the fixture installs the hooks
// before a test starts a module, and takes hooks, module and state away afterwards.
constexpr FOURCC kChapterChunk = mmioFOURCC('m', 'c', 'i', 'n');

class DiscMoviesTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallDiscMovies();
    }
    void TearDown() override
    {
        // Also runs after tests that have already exited and unloaded the module themselves, so
        // these calls have to bear being made twice.
        RemoveDiscMovies();
        ExitDiscMaker();
        UnloadDiscMakerModule();
        ReleaseDiscExporter();
        // The disc state is global and outlives the fixture; a fresh value keeps one test's disc
        // out of the next.
        CurrentDisc() = DiscState{};
        ReleaseDiscProjectRecord();
        ::unsetenv("TEV_DISC_SCRIPT");
        ModelFixture::TearDown();
    }
    void StartScripted(const std::string& lines)
    {
        // The script's first line names the log that Calls() reads; the test's own lines follow
        // it.
        log = temp.Path().string() + "/calls.log";
        const std::string script = temp.Path().string() + "/script.txt";
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the module is loaded.
        std::ofstream(script) << "log " << log << "\n" << lines;
        ::setenv("TEV_DISC_SCRIPT", script.c_str(), 1);
        ASSERT_TRUE(
            InitDiscMakerFrom(tev::test::BinaryDir() + "/tests/disc/scripted_module/scripted_discmaker.so", nullptr));
        // Drops whatever was logged while the module started, so that Calls() returns only what
        // the test itself caused.
        std::ofstream(log, std::ios::trunc).close();
    }
    void StartModule() { ASSERT_TRUE(InitDiscMakerFrom(tev::test::BinaryDir() + "/app/rarazuvi.so", nullptr)); }
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        std::ifstream in(log);
        // Keeps the first word of a log line, the name of the call. A line without a space is kept
        // whole, because find then gives npos.
        for (std::string line; std::getline(in, line);)
            calls.push_back(line.substr(0, line.find(' ')));
        return calls;
    }
    MarkerListEntry* Marker(ProjektInfo* project, int32_t type, int32_t at)
    {
        MarkerPlacement placement;
        placement.mp_Position = at;
        return NewCursorEntry(project, type, &placement, nullptr);
    }
    // The chapter data of a handle as the module writes it into a chunk.
    std::string SavedChapter(uint32_t data)
    {
        // The path is the same for each call, so a call replaces the last file.
        // ChapterDataLoadsBackFromItsChunk reads the file left here.
        const std::string path = temp.Path().string() + "/chapter.riff";
        HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_READWRITE);
        MMCKINFO form{}, chunk{};
        form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
        EXPECT_EQ(mmioCreateChunk(file, &form, MMIO_CREATERIFF), MMSYSERR_NOERROR);
        chunk.ckid = kChapterChunk;
        EXPECT_EQ(mmioCreateChunk(file, &chunk, 0), MMSYSERR_NOERROR);
        // The result is only looked at after the file is closed, so a failed save leaves no open
        // handle behind.
        const int saved = SaveChapterDataToFile(file, data);
        // Ascending writes the final size into the chunk's header, which the script below relies
        // on. The inner chunk has to be closed before the form around it.
        mmioAscend(file, &chunk, 0);
        mmioAscend(file, &form, 0);
        mmioClose(file, 0);
        if (!saved)
            return "(not saved)";
        // The RIFF header takes bytes 0 to 11 and the chunk's id 12 to 15, so its size is at 16 to
        // 19 and its data starts at 20.
        const auto r = tev::test::RunCommand({"python3", "-c",
                                              "import sys; d=open(sys.argv[1],'rb').read(); "
                                              "n=int.from_bytes(d[16:20],'little'); print(d[20:20+n].decode())",
                                              path});
        // Only the first line of the text is returned, so comparisons of saved chapters cover that
        // line alone.
        return r.output.substr(0, r.output.find('\n'));
    }

    std::string log;
};

TEST_F(DiscMoviesTest, AMovieJoinsTheDiscAndItsAudioSetUnlessTheFirstFails)
{
    struct Case {
        const char* script;
        int result;
        std::vector<std::string> calls;
    };
    // A nonzero answer to the first call ends the join, so AddDvdaToDisc is not asked. A failure
    // of the second call is returned as well, but by then the first has been made.
    const Case cases[] = {
        {"", 0, {"AddMovieToDisc", "AddDvdaToDisc"}},
        {"answer AddMovieToDisc 3\n", 3, {"AddMovieToDisc"}},
        {"answer AddDvdaToDisc 5\n", 5, {"AddMovieToDisc", "AddDvdaToDisc"}},
    };
    ArrangementBuilder movie(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        StartScripted(c.script);
        ProjektInfo* disc = GetCurrentDiscProject();
        // The session's unnamed disc is not changed by the movies it follows;
        // a disc project the user has as a file is.
        SetProjectNamed(disc, 0);
        SetProjektChangeCount(disc, 0);
        EXPECT_EQ(DiscMakerAddMovie(movie.vip), c.result);
        EXPECT_EQ(GetProjektChangeCount(disc), 0);
        SetProjectNamed(disc, 1);
        EXPECT_EQ(DiscMakerAddMovie(movie.vip), c.result);
        // Two additions were made into one log, so the expected calls are the case's list twice:
        // with answer 3 that is AddMovieToDisc, AddMovieToDisc.
        EXPECT_EQ(Calls(), [&] {
            std::vector<std::string> twice = c.calls;
            twice.insert(twice.end(), c.calls.begin(), c.calls.end());
            return twice;
        }());
        // This holds for the failing answers 3 and 5 too: a named disc counts as changed even when
        // the movie did not join.
        EXPECT_NE(GetProjektChangeCount(disc), 0);
        // The module has to go before the next case, which loads it again with another script.
        ExitDiscMaker();
        UnloadDiscMakerModule();
    }
    StartScripted("");
    // This module session never had the movie added, yet both removals are still passed on.
    EXPECT_EQ(DiscMakerRemoveMovie(movie.vip), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RemoveMovieFromDisc", "RemoveDvdaFromDisc"}));
    // Without the module nothing is asked and nothing fails.
    ExitDiscMaker();
    UnloadDiscMakerModule();
    EXPECT_EQ(DiscMakerAddMovie(movie.vip), 0);
    EXPECT_EQ(DiscMakerRemoveMovie(movie.vip), 0);
}

// The chapter data lives in the module: once it is unloaded no marker
// keeps a number a module loaded later hands to another.
TEST_F(DiscMoviesTest, NoMarkerKeepsChapterDataPastTheModule)
{
    StartModule();
    ArrangementBuilder movie(1);
    MarkerListEntry* chapter = Marker(movie.vip, MARKER_CHAPTER, 100);
    ASSERT_EQ(CreateChapterDataForMarker(chapter), 1);
    ASSERT_NE(GetChapterDataOfMarker(chapter), 0u);
    ExitDiscMaker();
    UnloadDiscMakerModule();
    // Zero means that a marker has no data.
    EXPECT_EQ(GetChapterDataOfMarker(chapter), 0u);
    StartModule();
    // A marker that has a number keeps it when data is asked for again, so a number left from the
    // first module would have stopped new data from being made.
    EXPECT_EQ(CreateChapterDataForMarker(chapter), 1);
    EXPECT_NE(GetChapterDataOfMarker(chapter), 0u) << "the new module's own";
}

TEST_F(DiscMoviesTest, OnlyChapterMarkersGetDataAndCopiesGetTheirOwn)
{
    StartModule();
    ArrangementBuilder movie(1);
    MarkerListEntry* chapter = Marker(movie.vip, MARKER_CHAPTER, 100);
    MarkerListEntry* scene = Marker(movie.vip, MARKER_CHAPTER - 2, 200);
    ASSERT_TRUE(chapter && scene);
    EXPECT_EQ(CreateChapterDataForMarker(chapter), 1);
    // The result 1 does not mean that data was made: a marker of another type gets 1 as well and
    // keeps the number 0.
    EXPECT_EQ(CreateChapterDataForMarker(scene), 1);
    EXPECT_NE(GetChapterDataOfMarker(chapter), 0u);
    EXPECT_EQ(GetChapterDataOfMarker(scene), 0u);
    const uint32_t first = GetChapterDataOfMarker(chapter);
    // Asking again makes nothing new; the marker keeps the number and data it has.
    EXPECT_EQ(CreateChapterDataForMarker(chapter), 1);
    EXPECT_EQ(GetChapterDataOfMarker(chapter), first);
    const std::string text = SavedChapter(first);
    // rfind with position 0 tests only the start of the text, so whatever follows the word is left
    // open.
    EXPECT_EQ(text.rfind("Capitolo", 0), 0u) << text;

    // The model's copy of a marker takes a duplicate, never the same data.
    MarkerListEntry* copy = Marker(movie.vip, MARKER_CHAPTER, 300);
    CopyCursorEntry(copy, chapter);
    EXPECT_NE(GetChapterDataOfMarker(copy), 0u);
    EXPECT_NE(GetChapterDataOfMarker(copy), first);
    EXPECT_EQ(SavedChapter(GetChapterDataOfMarker(copy)), text);
    MarkerListEntry* plain = Marker(movie.vip, MARKER_CHAPTER, 400);
    CopyCursorEntry(plain, scene);
    EXPECT_EQ(GetChapterDataOfMarker(plain), 0u);
    // A source without data is no failure: there is nothing to duplicate and the result is still
    // 1.
    EXPECT_EQ(DuplicateChapterDataOfMarker(plain, scene), 1);

    // Deleting the marker deletes its data in the module.
    const uint32_t copied = GetChapterDataOfMarker(copy);
    DeleteCursorEntry(movie.vip, copy);
    // The copy's number no longer saves, while the first marker's data is still whole, so the two
    // shared nothing.
    EXPECT_EQ(SavedChapter(copied), "(not saved)");
    EXPECT_EQ(SavedChapter(first), text);
}

TEST_F(DiscMoviesTest, ChapterDataLoadsBackFromItsChunk)
{
    StartModule();
    ArrangementBuilder movie(1);
    MarkerListEntry* chapter = Marker(movie.vip, MARKER_CHAPTER, 100);
    ASSERT_EQ(CreateChapterDataForMarker(chapter), 1);
    // Besides giving the text to compare with, this call writes the chapter.riff opened below.
    const std::string text = SavedChapter(GetChapterDataOfMarker(chapter));

    const std::string path = temp.Path().string() + "/chapter.riff";
    HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ);
    ASSERT_NE(file, nullptr);
    MMCKINFO form{}, chunk{};
    form.fccType = mmioFOURCC('T', 'E', 'S', 'T');
    // The form is entered first and the chunk then searched inside it. That leaves the file at the
    // chunk's data and its length in cksize, both needed by the load.
    ASSERT_EQ(mmioDescend(file, &form, nullptr, MMIO_FINDRIFF), MMSYSERR_NOERROR);
    chunk.ckid = kChapterChunk;
    ASSERT_EQ(mmioDescend(file, &chunk, &form, MMIO_FINDCHUNK), MMSYSERR_NOERROR);
    MarkerListEntry* loaded = Marker(movie.vip, MARKER_CHAPTER, 500);
    // Loading fills data that exists already, so the marker needs its own number first.
    ASSERT_EQ(CreateChapterDataForMarker(loaded), 1);
    EXPECT_EQ(LoadChapterDataFromFile(file, GetChapterDataOfMarker(loaded), chunk.cksize), 1);
    // Closed before SavedChapter, which creates the same file anew.
    mmioClose(file, 0);
    EXPECT_EQ(SavedChapter(GetChapterDataOfMarker(loaded)), text);

    // Without the module nothing is made, saved or loaded.
    ExitDiscMaker();
    UnloadDiscMakerModule();
    MarkerListEntry* late = Marker(movie.vip, MARKER_CHAPTER, 600);
    // Without a module the result is 0, unlike the 1 that a marker of another type gets while one
    // is loaded.
    EXPECT_EQ(CreateChapterDataForMarker(late), 0);
    EXPECT_EQ(SaveChapterDataToFile(nullptr, 1), 0);
}

} // namespace
