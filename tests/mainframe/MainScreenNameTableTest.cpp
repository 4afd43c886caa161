// The main-screen name table as a dialog's designer receives it.
#include "mainframe/MainScreenNameTable.h"

#include "core/SpecialFolders.h"
#include "gui/controls/SkinnedControlClasses.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "shell/Tev4App.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

// Two tests follow the table from its raw entries to a living dialog. The first registers it in a
// bare designer and looks names up by id. The second writes a layout file, creates a dialog that
// loads it while initialising, and checks which child windows end up in the application's play
// position map. The file, the control classes and the application object must therefore exist
// before the dialog is created.
TEST(MainScreenNameTable, EveryNameReachesTheDesignerWithItsId)
{
    ASSERT_EQ(MainScreenNameTable().size(), 124u);
    CZQ_BeautyDialogDesigner designer;
    RegisterMainScreenNames(designer);
    struct Case {
        const char* name;
        int id;
    };
    for (const Case& c :
         {Case{"ID_DRAWMODE_ARRANGER", 34736}, Case{"eMouseModeIntelli", 482}, Case{"ID_CONTEXT_HELP", 57669},
          Case{"ID_EXPORT_ARRANGEMENT", 33473}, Case{"IDC_ACTIVE_FRAME", 8614}, Case{"ID_SERVICE_017", 52016}})
        EXPECT_EQ(designer.GetControlId(c.name), c.id) << c.name;
    std::set<std::string> names;
    for (const MainScreenName& entry : MainScreenNameTable())
        names.insert(entry.name);
    // The set drops repeats, so 124 entries leave 123 names. A new entry changes both numbers.
    EXPECT_EQ(names.size(), 123u); // one name stands twice
    EXPECT_EQ(std::string(MainScreenNameTable().front().name), "ID_DRAWMODE_ARRANGER");
    EXPECT_EQ(std::string(MainScreenNameTable().back().name), "IDC_ACTIVE_FRAME");
}

namespace {

// A main-screen dialog whose layout makes a skinned button and a skinned
// static under the table's names, beside a plain button of the table.
class CTestMainScreenDialog : public CMainScreenNameTableTmpl<CZQPako_BeautyDialog> {
public:
    // The base call comes first. The plain button is made before the layout loads, so it is
    // already a child when the skinned controls are entered.
    BOOL OnInitDialog() override
    {
        CZQPako_BeautyDialog::OnInitDialog();
        CreateWindowEx(0, "BUTTON", "", WS_CHILD, 0, 0, 5, 5, m_hWnd, HMENU(UINT_PTR(kPlainId)), nullptr, nullptr);
        loaded = LoadMainScreenLayout("CTestMainScreen.ini", false, true);
        return TRUE;
    }
    // The layout names its controls and the test finds them by number, so these ids must agree
    // with the table's.
    static constexpr int ID_MAIN_CLOSE_ID = 33282;
    static constexpr int kStaticId = 5732; // IDC_STC_HEADLINE
    static constexpr int kPlainId = 33122; // ID_PANIC, not in the layout
    bool loaded = false;
};

} // namespace

TEST(MainScreenNameTable, AMainScreenDialogEntersItsSkinnedButtonsIntoTheApplicationMap)
{
    char folder[260];
    ASSERT_GT(GetProgramFilePath(folder, kMainScreenLayoutFolder, int(sizeof folder)), 0);
    std::filesystem::create_directories(folder);
    const std::filesystem::path ini = std::filesystem::path(folder) / "CTestMainScreen.ini";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before the dialog reads it.
    std::ofstream(ini)
        << "[dialog]\nname=CTestMainScreen\ntemplate=Dialog.Debug\ncontrolTemplateFile=../templates.ini\n"
           "dialogIniFlags=ZQBDD_FLAG_NONE\n\n"
           "[ID_MAIN_CLOSE]\ncreate=create\ntype=CZQ_UniButton\ntemplate=Button.Debug\n"
           "position=0,0,20,20\nstyle=WS_CHILD|WS_VISIBLE\n\n"
           "[IDC_STC_HEADLINE]\ncreate=create\ntype=CZQ_Static\ntemplate=Static.Copy\n"
           "position=0,30,80,40\nstyle=WS_CHILD|WS_VISIBLE\n";
    RegisterSkinnedControlClasses();
    CTev4App app;
    CTestMainScreenDialog dialog;
    DialogTemplate t;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 60;
    ASSERT_TRUE(dialog.CreateIndirect(t));
    EXPECT_TRUE(dialog.loaded);
    // This name is not in the layout, so its id can only come from the table.
    EXPECT_EQ(dialog.GetControlId("IDC_PBMENU_HILFE"), 5823) << "the whole table reaches the designer";
    const HWND close = ::GetDlgItem(dialog.m_hWnd, CTestMainScreenDialog::ID_MAIN_CLOSE_ID);
    const HWND headline = ::GetDlgItem(dialog.m_hWnd, CTestMainScreenDialog::kStaticId);
    const HWND plain = ::GetDlgItem(dialog.m_hWnd, CTestMainScreenDialog::kPlainId);
    EXPECT_TRUE(app.HasPlayPositionWindow(close));
    EXPECT_FALSE(app.HasPlayPositionWindow(headline)) << "a skinned static is no button";
    EXPECT_FALSE(app.HasPlayPositionWindow(plain)) << "a plain button is no skinned button";
    dialog.DestroyWindow();
    std::filesystem::remove(ini);
}
