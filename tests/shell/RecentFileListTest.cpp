// The recent-file list: kept in the program ini (read back by python's
// configparser), only files that exist, shown in the menu without numbers,
// and only disc projects join it.
#include "TestSupport.h"

#include "shell/DocumentHostServices.h"
#include "shell/DocumentSettings.h"
#include "shell/RecentFileList.h"
#include "shell/SaveSampleBase.h"

#include "core/SpecialFolders.h"
#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/FrameworkIds.h"
#include "platform/mfc/Menu.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class RecentFileListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = (dir.Path() / "tev4.ini").string();
        access = std::make_unique<CProfileProgramIni>(ini);
        SetProgramIniAccess(access.get());
        std::filesystem::create_directories(dir.Path() / "folder.mfi");
        for (const char* name : {"one.mfi", "two & more.MFI"})
            std::ofstream(dir.Path() / name) << "x";
    }
    void TearDown() override
    {
        SetProgramIniAccess(nullptr);
        GetShellServices().FocusMainFrame = nullptr;
        GetMainFrameServices().UpdateDiscFillLevel = nullptr;
        GetMainFrameServices().GetMainScreenMode = nullptr;
        GetMainFrameServices().UpdateSceneCountDisplay = nullptr;
        GetMainFrameServices().RegisterArrangerFrame = nullptr;
        GetEditingServices().HandleExplorerFileAction = nullptr;
    }
    std::string PathOf(const char* name) const { return (dir.Path() / name).string(); }
    void WriteIni(const std::string& text) const { std::ofstream(ini) << text; }

    tev::test::TempDir dir;
    std::string ini;
    std::unique_ptr<CProfileProgramIni> access;
};

TEST_F(RecentFileListTest, MissingFilesAndFoldersCloseUpAndAreNotWrittenBack)
{
    WriteIni("[Recent File List]\nFile1=" + PathOf("gone.mfi") + "\nFile2=" + PathOf("one.mfi") +
             "\nFile3=" + PathOf("folder.mfi") + "\nFile4=" + PathOf("two & more.MFI") + "\n");
    std::unique_ptr<CZQCRecentFileList> list = LoadRecentFileList(4);
    ASSERT_NE(list, nullptr);
    std::vector<std::string> files;
    GetRecentFiles(list.get(), &files);
    EXPECT_EQ(files, (std::vector<std::string>{PathOf("one.mfi"), PathOf("two & more.MFI"), "", ""}));

    list->WriteList();
    const std::string script =
        "import configparser, sys\n"
        "c = configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform = str\n"
        "c.read(sys.argv[1])\n"
        "print(sorted(c['Recent File List'].items()))\n";
    const tev::test::CommandResult read = tev::test::RunCommand({tev::test::PythonInterpreter(), "-c", script, ini});
    ASSERT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "[('File1', '" + PathOf("one.mfi") + "'), ('File2', '" + PathOf("two & more.MFI") + "')]\n");
}

TEST_F(RecentFileListTest, OnlyDiscProjectsJoinAndTheNewestComesFirst)
{
    std::unique_ptr<CZQCRecentFileList> list = LoadRecentFileList(3);
    AddToRecentFileList(list.get(), "/films/trip.mvm");
    EXPECT_TRUE((*list)[0].IsEmpty());
    AddToRecentFileList(list.get(), "/discs/a.mfi");
    AddToRecentFileList(list.get(), "/discs/B.MFI");
    AddToRecentFileList(list.get(), "/discs/A.mfi");
    EXPECT_STREQ((*list)[0], "/discs/A.mfi");
    EXPECT_STREQ((*list)[1], "/discs/B.MFI");
    EXPECT_TRUE((*list)[2].IsEmpty()) << "the same file is listed once";
    EXPECT_EQ(LoadRecentFileList(0), nullptr);
    AddToRecentFileList(nullptr, "/discs/a.mfi"); // without a list nothing happens
}

TEST_F(RecentFileListTest, MenuShowsEntriesWithoutNumbersAndAmpersandsDoubled)
{
    WriteIni("[Recent File List]\nFile1=" + PathOf("two & more.MFI") + "\n");
    std::unique_ptr<CZQCRecentFileList> list = LoadRecentFileList(4);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, 100, "Nuovo");
    menu.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "File recenti");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 101, "Esci");
    CCmdUI state;
    state.m_pMenu = &menu;
    state.m_nIndex = 1;
    list->UpdateMenu(&state);

    char text[256] = "";
    menu.GetMenuString(ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
    const std::string shown = text;
    EXPECT_NE(shown.find("two && more.MFI"), std::string::npos) << shown;
    EXPECT_NE(shown.rfind("1 ", 0), 0u) << "no number prefix";
    EXPECT_LE(shown.size(), 64u + 1u);
    EXPECT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_STREQ(list->m_strOriginal, "File recenti");
    EXPECT_EQ(state.m_nIndex, 0u);
    menu.DestroyMenu();
}

TEST_F(RecentFileListTest, EmptyListRemovesItsPopupAndDoubleSeparators)
{
    std::unique_ptr<CZQCRecentFileList> list = LoadRecentFileList(4);
    CMenu menu, recent;
    menu.CreatePopupMenu();
    recent.CreatePopupMenu();
    recent.AppendMenu(MF_STRING, ID_FILE_MRU_FILE1, "File recenti");
    menu.AppendMenu(MF_STRING, 100, "Nuovo");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(recent.Detach()), "Recenti");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 101, "Esci");
    CCmdUI state;
    state.m_pMenu = &menu;
    list->UpdateMenu(&state);

    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_EQ(menu.GetMenuItemID(0), 100u);
    EXPECT_TRUE(menu.GetMenuState(1, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(menu.GetMenuItemID(2), 101u);
    menu.DestroyMenu();
}

TEST_F(RecentFileListTest, OpeningARecentFileNeedsTheFile)
{
    static std::string opened;
    static uint32_t flags = 0;
    GetEditingServices().HandleExplorerFileAction = [](const char* path, int32_t, uint32_t f) {
        opened = path;
        flags = f;
        return true;
    };
    std::unique_ptr<CZQCRecentFileList> list = LoadRecentFileList(4);
    AddToRecentFileList(list.get(), PathOf("gone.mfi").c_str());
    AddToRecentFileList(list.get(), PathOf("one.mfi").c_str());
    EXPECT_TRUE(OpenRecentFile(list.get(), ID_FILE_MRU_FILE1));
    EXPECT_EQ(opened, PathOf("one.mfi"));
    EXPECT_EQ(flags, 0x81000u);
    // Bit 28 of the program flags asks the explorer for its extra step.
    InstallDocumentSettings();
    const int32_t programFlags = SaveSampleBase.Flags;
    SaveSampleBase.Flags = 0x10000000;
    EXPECT_TRUE(OpenRecentFile(list.get(), ID_FILE_MRU_FILE1));
    EXPECT_EQ(flags, 0x89000u);
    SaveSampleBase.Flags = 0x0FFFFFFF;
    EXPECT_TRUE(OpenRecentFile(list.get(), ID_FILE_MRU_FILE1));
    EXPECT_EQ(flags, 0x81000u);
    SaveSampleBase.Flags = programFlags;
    RemoveDocumentSettings();
    opened.clear();
    EXPECT_FALSE(OpenRecentFile(list.get(), ID_FILE_MRU_FILE1 + 1)) << "the file is gone";
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(OpenRecentFile(nullptr, ID_FILE_MRU_FILE1));
}

} // namespace
