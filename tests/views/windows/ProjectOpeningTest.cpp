// Movie projects opened by the views: a saved movie opens with its window,
// an open movie is closed first unless the flag keeps every project, and a
// project the document refuses to close stops the open.
#include "tests/support/DocumentFixture.h"

#include "views/ViewModes.h"
#include "views/windows/ProjectOpening.h"
#include "views/windows/ViewWindowsInstall.h"

#include "listeners/DiscServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/user/MessageQueue.h"

#include <cstdio>

namespace {

ProjektInfo* g_openMovie = nullptr;

class ProjectOpening : public DocumentTest {
protected:
    void SetUp() override
    {
        SetDefaultViewModes();
        InstallViewWindows();
        DocumentTest::SetUp();
        main->ShowWindow(SW_SHOWNORMAL);
        GetDiscServices().GetOpenMovieProject = [](int) { return g_openMovie; };
    }
    void TearDown() override
    {
        GetDiscServices().GetOpenMovieProject = nullptr;
        g_openMovie = nullptr;
        DocumentTest::TearDown();
        RemoveViewWindows();
    }
    // A saved movie, closed again; its path.
    std::string SavedMovie(const char* name)
    {
        ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
        EXPECT_NE(movie, nullptr);
        std::snprintf(movie->pi_DirName, MODEL_NAME_LEN, "%s/", work.c_str());
        std::snprintf(movie->pi_FileName, MODEL_NAME_LEN, "%s", name);
        SetProjectNamed(movie, 1);
        EXPECT_TRUE(SaveProjekt(movie, 0));
        FindProjektDocument(movie)->OnCloseDocument();
        PumpPendingMessages();
        return work + "/" + name;
    }
    bool IsShown(const char* name)
    {
        for (CTev4Doc* document : Documents())
            if (document->GetProject() && std::string(document->GetProject()->pi_FileName) == name)
                return true;
        return false;
    }
};

TEST_F(ProjectOpening, ASavedMovieOpensWithItsWindow)
{
    const std::string path = SavedMovie("first.MVM");
    ASSERT_TRUE(Documents().empty());
    ProjektInfo* opened = OpenProjectFromFile(path.c_str(), nullptr, true);
    ASSERT_NE(opened, nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("first.MVM"));
    EXPECT_EQ(OpenProjectFromFile((work + "/missing.MVM").c_str(), nullptr, true), nullptr);
}

TEST_F(ProjectOpening, AnOpenMovieIsClosedFirstUnlessEveryProjectIsKept)
{
    const std::string first = SavedMovie("first.MVM");
    const std::string second = SavedMovie("second.MVM");
    const std::string third = SavedMovie("third.MVM");
    g_openMovie = OpenProjectInteractive(0, first.c_str());
    ASSERT_NE(g_openMovie, nullptr);
    PumpPendingMessages();
    ASSERT_NE(OpenProjectInteractive(OPEN_KEEP_PROJECTS, second.c_str()), nullptr);
    PumpPendingMessages();
    EXPECT_TRUE(IsShown("first.MVM")) << "flag 8 keeps every project";
    EXPECT_TRUE(IsShown("second.MVM"));
    EXPECT_EQ(Documents().size(), 2u);

    ASSERT_NE(OpenProjectInteractive(0, third.c_str()), nullptr);
    g_openMovie = nullptr;
    PumpPendingMessages();
    EXPECT_FALSE(IsShown("first.MVM")) << "the open movies were closed first";
    EXPECT_FALSE(IsShown("second.MVM"));
    EXPECT_TRUE(IsShown("third.MVM"));
}

} // namespace
