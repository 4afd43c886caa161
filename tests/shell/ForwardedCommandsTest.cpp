// Project window commands handed on to their subsystems: the record
// window opens for the window's project; reversing a range waits for a
// wave project that may be edited.
#include "tests/support/DocumentFixture.h"

#include "recording/RecordWindow.h"

namespace {

TEST_F(DocumentTest, AudioCommandOpensTheRecordWindowForTheProject)
{
    ProjektInfo* movie = CreateNewProjektDocument(nullptr, 4, nullptr);
    ASSERT_NE(movie, nullptr);
    ASSERT_EQ(GetRecordPako(), nullptr);
    Documents()[0]->OnCmdMsg(33192, CN_COMMAND, nullptr, nullptr);
    CRecordPako* window = GetRecordPako();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->project, movie);
    EXPECT_TRUE(::IsWindowVisible(window->m_hWnd));
    CloseRecordWindow();
    EXPECT_EQ(GetRecordPako(), nullptr);
}

} // namespace
