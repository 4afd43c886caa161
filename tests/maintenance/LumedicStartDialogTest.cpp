// The photo editor's start dialog on the offscreen screen: the first task
// is preselected and a clicked task becomes the one the editor opens with.
#include "ConfigTestFixture.h"
#include "DialogScripts.h"
#include "TestSupport.h"

#include "maintenance/LumedicStartDialog.h"
#include "platform/mfc/WinApp.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;

namespace {

struct LumedicStartTest : InstalledProgramTest {
    void SetUp() override
    {
        InstalledProgramTest::SetUp();
        std::filesystem::create_directory_symlink(SourceDir() + "/resources/skin", m_dir.Path() / "prog/Bitmaps");
    }
    CWinApp app{"tev4"};
};

TEST_F(LumedicStartTest, TheClickedTaskIsTheOneChosen)
{
    Scripted<CLumedicStartDlg> dialog;
    dialog.script = [](Scripted<CLumedicStartDlg>& d) {
        EXPECT_EQ(d.Task(), 0);
        EXPECT_EQ(d.IsDlgButtonChecked(IDC_LUMEDIC_TASK_NONE), BST_CHECKED);
        d.GetDlgItem(IDC_LUMEDIC_TASK_CUT_OUT)->SendMessage(BM_CLICK, 0, 0);
        EXPECT_EQ(d.Task(), 4);
        d.GetDlgItem(IDC_LUMEDIC_TASK_REMOVE_OBJECT)->SendMessage(BM_CLICK, 0, 0);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    };
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.Task(), 13);
}

} // namespace
