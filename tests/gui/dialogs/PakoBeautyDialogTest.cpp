// The program's dialog base: layouts loaded from a folder with the program's
// error message, the caption font of the font folder, colours from the
// shared template file and control names from the program's resource names.
#include "SkinFixture.h"

#include "core/HeadlessUiSink.h"
#include "core/SpecialFolders.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "platform/user/CompiledResources.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace tev::test;

namespace {

class CProgramDialog : public CZQPako_BeautyDialog {
public:
    CProgramDialog(std::string folder, std::string file, bool quiet)
        : m_folder(std::move(folder)), m_file(std::move(file)), m_quiet(quiet)
    {
    }
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        loaded = LoadDialogLayout(m_file.c_str(), true, m_folder.c_str(), m_quiet);
        return TRUE;
    }
    bool Open()
    {
        DialogTemplate t;
        t.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
        t.cx = 100;
        t.cy = 60;
        return CreateIndirect(t) != FALSE;
    }
    bool loaded = false;

private:
    std::string m_folder, m_file;
    bool m_quiet;
};

// The skin folder as the program names its folders: relative to the
// program folder.
std::string ProgramRelative(const std::string& folder)
{
    char program[260];
    GetProgramFilePath(program, "", int(sizeof(program)));
    return std::filesystem::relative(folder, program).string() + "/";
}

struct ProgramDialog : ::testing::Test {
    void SetUp() override { UseManualUserClock(500000); }
    void TearDown() override { UseRealUserClock(); }
    SkinFolder skin;
    HeadlessUiSink sink;
    UiSinkScope scope{sink};
};

} // namespace

TEST_F(ProgramDialog, MissingLayoutIsReportedUnlessQuiet)
{
    for (bool quiet : {false, true}) {
        sink.Clear();
        CProgramDialog dialog(ProgramRelative(skin.Folder()), "CMissing.ini", quiet);
        ASSERT_TRUE(dialog.Open());
        EXPECT_FALSE(dialog.loaded);
        const auto boxes = sink.Events(UiEventKind::Box);
        if (quiet) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].text.find("mancanza del file /"), std::string::npos) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("CMissing.ini.\nReinstallare"), std::string::npos) << boxes[0].text;
        }
        dialog.DestroyWindow();
    }
}

TEST_F(ProgramDialog, TemplateFileColoursAndResourceNames)
{
    WriteFileText(skin.dir / "templates.ini",
                  ReadFileText(skin.dir / "templates.ini") + "\n[initialization]\ncaptionFontHeight=20\n");
    GetCachedIniFile((skin.Folder() + "templates.ini").c_str(), true);
    CProgramDialog dialog(ProgramRelative(skin.Folder()), "CTestDialog.ini", false);
    ASSERT_TRUE(dialog.Open());
    ASSERT_TRUE(dialog.loaded);
    EXPECT_EQ(dialog.captionFontHeight, 20);
    EXPECT_EQ(dialog.captionFontColor, RGB(95, 104, 117)) << "colours without keys keep their values";
    EXPECT_EQ(dialog.diagramGridColor, RGB(51, 96, 155));

    // A resource name counts only when the dialog has that control.
    const int about = ResourceIdForName("IDC_ABOUT_VERSION");
    ASSERT_NE(about, -1);
    EXPECT_EQ(ResourceNameForId(about), "IDC_ABOUT_VERSION");
    EXPECT_EQ(ResourceNameForId(-5), "");
    EXPECT_EQ(dialog.GetControlId("IDC_ABOUT_VERSION"), -1);
    CreateWindowEx(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, dialog.m_hWnd, HMENU(UINT_PTR(about)), nullptr, nullptr);
    EXPECT_EQ(dialog.GetControlId("IDC_ABOUT_VERSION"), about);
    EXPECT_GE(dialog.GetControlId("IDOK"), 101) << "the layout's own names come first";
    EXPECT_TRUE(dialog.SetCaptionTexFont("IDC_NO_SUCH", "caption", true, true)) << "no control: nothing to do";
    dialog.DestroyWindow();
}
