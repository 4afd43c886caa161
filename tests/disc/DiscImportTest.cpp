// The start panel's import command on real documents: the file the import
// requester answers lands in the current movie, or in a new one when the
// user says so, and an empty movie takes the file's name.
#include "tests/support/DocumentFixture.h"
#include "tests/support/ProjectObjects.h"

#include "disc/DiscImport.h"

#include "audio/RequesterServices.h"
#include "core/MainFrameServices.h"
#include "core/SpecialFolders.h"
#include "listeners/TvRecorderServices.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

ProjektInfo* g_current = nullptr;

// What the import requester was asked, and the file it answers ("" cancels).
struct AskedRequester {
    std::string title, folder, filter;
};
std::vector<AskedRequester> g_asked;
std::string g_answer;
bool g_recorderMode = false;

class DiscImportTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        g_asked.clear();
        g_answer.clear();
        GetMainFrameServices().GetCurrentProject = [] { return g_current; };
        g_recorderMode = false;
        GetTvRecorderServices().IsRecorderMode = [] { return g_recorderMode; };
        GetRequesterServices().AskFileNameEx = [](char* path, const char* title, const char* folder, const char*,
                                                  const char* filter, int, DWORD, void*) {
            g_asked.push_back({title, folder ? folder : "", filter});
            std::strcpy(path, g_answer.c_str());
            return g_answer.empty() ? 0 : 1;
        };
        movie = g_current = CreateNewProjektDocument(nullptr, 4, nullptr);
        ASSERT_NE(movie, nullptr);
        tone = Tone("tone.wav", 48000, 2, 1.0);
    }
    void TearDown() override
    {
        g_current = nullptr;
        GetMainFrameServices().GetCurrentProject = nullptr;
        GetRequesterServices().AskFileNameEx = nullptr;
        GetTvRecorderServices().IsRecorderMode = nullptr;
        DocumentTest::TearDown();
    }

    static std::vector<PlayListEntry*> Objects(ProjektInfo* project) { return tev::test::AllObjectsOf(project); }
    std::vector<ProjektInfo*> Movies() const
    {
        std::vector<ProjektInfo*> movies;
        for (CTev4Doc* document : Documents())
            movies.push_back(document->GetProject());
        return movies;
    }

    ProjektInfo* movie = nullptr;
    std::string tone;
};

// The first file of an empty movie: placed at its start without a question,
// the movie named after it; the requester starts at the file's folder next
// time, and the work directory is as it was.
TEST_F(DiscImportTest, AFileChosenForAnEmptyMovieLandsAtItsStartAndNamesIt)
{
    const auto workDirectory = std::filesystem::current_path();
    const std::string videos = GetMyVideoDirectory();
    SetMyVideoDirectory((dir / "Videos").c_str());
    g_answer = tone;
    OpenProjectIntoDisc();
    SetMyVideoDirectory(videos.c_str());
    const std::vector<PlayListEntry*> objects = Objects(movie);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_STREQ(objects[0]->ple_SourceFileName, tone.c_str());
    EXPECT_EQ(objects[0]->ple_StartZeit, 0);
    EXPECT_EQ(objects[0]->ple_EndZeit, 48000);
    EXPECT_STREQ(movie->pi_FileName, "tone.MVM");
    EXPECT_TRUE(IsProjectNamed(movie));
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    EXPECT_EQ(std::filesystem::current_path(), workDirectory);
    ASSERT_EQ(g_asked.size(), 1u);
    EXPECT_EQ(g_asked[0].title, "Carica file multimediale...");
    EXPECT_EQ(g_asked[0].filter.rfind("Filmati e progetti|", 0), 0u) << g_asked[0].filter;
    EXPECT_EQ(g_asked[0].folder, dir / "Videos") << "the user's videos, not the work directory";

    g_answer.clear();
    OpenProjectIntoDisc();
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[1].folder, std::filesystem::path(tone).parent_path().string());
    EXPECT_EQ(Objects(movie).size(), 1u) << "cancelled";
}

// A movie with objects asks: "Allega" appends the file behind them, the
// other button (and the recorder, without asking) makes a new movie that
// takes the file and its name.
TEST_F(DiscImportTest, AMovieWithObjectsAsksWhetherTheFileJoinsItOrANewMovie)
{
    g_answer = tone;
    OpenProjectIntoDisc();
    const std::string name = movie->pi_FileName;

    sink.QueueAnswer(1); // "Allega"
    OpenProjectIntoDisc();
    const auto questions = sink.Events(UiEventKind::TwoButtons);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_NE(questions[0].text.find("tone.wav"), std::string::npos) << questions[0].text;
    EXPECT_NE(questions[0].text.find(name), std::string::npos) << questions[0].text;
    EXPECT_EQ(questions[0].firstButton, "Allega");
    EXPECT_EQ(questions[0].secondButton, "Nuovo film");
    std::vector<PlayListEntry*> objects = Objects(movie);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->ple_StartZeit, objects[0]->ple_EndZeit) << "behind what was there";
    EXPECT_EQ(movie->pi_FileName, name);

    for (const bool recorder : {false, true}) {
        SCOPED_TRACE(recorder ? "the recorder" : "\"Nuovo film\"");
        g_recorderMode = recorder;
        const size_t asked = sink.Events(UiEventKind::TwoButtons).size();
        const size_t moviesBefore = Movies().size();
        if (!recorder)
            sink.QueueAnswer(2); // "Nuovo film"
        OpenProjectIntoDisc();
        EXPECT_EQ(sink.Events(UiEventKind::TwoButtons).size(), asked + (recorder ? 0 : 1));
        EXPECT_EQ(Objects(movie).size(), 2u) << "the first movie keeps what it held";
        const std::vector<ProjektInfo*> movies = Movies();
        ASSERT_EQ(movies.size(), moviesBefore + 1);
        ProjektInfo* made = movies.back();
        ASSERT_EQ(Objects(made).size(), 1u);
        EXPECT_STREQ(made->pi_FileName, "tone.MVM");
    }
}

// The burn screen's file import offers every file and puts media into the
// current movie without a question, also beside the movie's objects; an
// undo copy follows each file.
TEST_F(DiscImportTest, TheBurnScreensFileImportAddsToTheCurrentMovieWithoutAsking)
{
    g_answer = tone;
    const int32_t snapshots = movie->pi_UndoPICount;
    ImportMediaIntoMovie();
    ImportMediaIntoMovie();
    EXPECT_EQ(movie->pi_UndoPICount, snapshots + 2);
    ASSERT_EQ(g_asked.size(), 2u);
    EXPECT_EQ(g_asked[0].title, "Carica file multimediale...");
    EXPECT_EQ(g_asked[0].filter, "File multimediali(*.*)|*.*||");
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
    EXPECT_EQ(Movies(), std::vector<ProjektInfo*>{movie});
    const std::vector<PlayListEntry*> objects = Objects(movie);
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[1]->ple_StartZeit, objects[0]->ple_EndZeit) << "behind what was there";
    EXPECT_STREQ(movie->pi_FileName, "tone.MVM") << "named by its first file";
}

namespace {
std::vector<std::string> g_opened;
}

// A movie chosen in the requester opens as a project of its own; nothing is
// added to the current movie.
TEST_F(DiscImportTest, AMovieChosenOpensAsAProjectAndAddsNothing)
{
    ProjektInfo* saved = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(saved, nullptr);
    std::snprintf(saved->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
    std::snprintf(saved->pi_FileName, MODEL_NAME_LEN, "%s", "trip.MVM");
    SetProjectNamed(saved, 1);
    ASSERT_TRUE(SaveProjekt(saved, 0));
    g_opened.clear();
    GetViewServices().OpenProjectInteractive = [](const char* path) {
        g_opened.emplace_back(path);
        return static_cast<ProjektInfo*>(nullptr);
    };
    g_answer = (std::filesystem::path(work) / "trip.MVM").string();
    OpenProjectIntoDisc();
    GetViewServices().OpenProjectInteractive = nullptr;
    EXPECT_EQ(g_opened, std::vector<std::string>{g_answer});
    EXPECT_TRUE(Objects(movie).empty());
    EXPECT_TRUE(sink.Events(UiEventKind::TwoButtons).empty());
}

} // namespace
