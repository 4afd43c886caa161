// The recorder's explorer inside a real recorder window: the entry under the
// mouse in the recorder's status bar, and the location in the line above
// the explorer.
#include "explorer/library/FileList.h"
#include "explorer/pane/ExplorerConfigRaduDER.h"
#include "gui/composite/TreeListView.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRControlsContainer.h"
#include "tvrecorder/VideoRecorderBottomBar.h"
#include "tvrecorder/VCRStatusBar.h"
#include "ResourceIds.h"

#include "tests/support/RecorderFixture.h"
#include "tests/support/WindowScreenshot.h"
#include "editing/MaintenanceServices.h"
#include "maintenance/MaintenanceInstall.h"
#include "maintenance/RemoteControlKeyMap.h"
#include "platform/mfc/WinApp.h"
#include "shell/SaveSampleBase.h"
#include "tvrecorder/RecorderMediaBrowser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

using namespace tev::test;

namespace {

class ExplorerInRecorderTest : public RecorderFixture {
protected:
    ExplorerInRecorderTest() : RecorderFixture(true) {}
    void SetUp() override
    {
        RecorderFixture::SetUp();
        InstallRecorderServices();
        SwitchToRecorderMode();
        recorder = GetRecorderWindow();
        ASSERT_TRUE(recorder);
        for (const char* name : {"alba.png", "tramonto.png"})
            ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "color=c=red:size=32x24",
                                  "-frames:v", "1", (folder.Path() / name).string()})
                          .exitCode,
                      0);
    }
    std::string Text(HWND window, UINT id) const
    {
        char text[512] = {};
        ::GetDlgItemText(window, int(id), text, int(sizeof text));
        return text;
    }
    std::string StatusMain() const { return Text(recorder->StatusBar()->GetSafeHwnd(), IDC_VCR_STATUS_MAIN); }
    // The photos page opened on the folder "viaggio" with the two pictures:
    // its explorer, null when the page did not open.
    CExplorerConfigRaduDER* OpenPhotoFolder()
    {
        InstallRecorderExplorer();
        inner = folder.Path() / "viaggio";
        std::filesystem::create_directory(inner);
        for (const char* name : {"alba.png", "tramonto.png"})
            std::filesystem::copy_file(folder.Path() / name, inner / name);
        std::snprintf(SaveSampleBase.VidRecMC_LastFotosPath, MAX_PATH, "%s/", inner.string().c_str());
        const bool opened = OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO);
        PumpWindowMessages();
        SaveSampleBase.VidRecMC_LastFotosPath[0] = '\0';
        return opened ? dynamic_cast<CExplorerConfigRaduDER*>(recorder->MediaBrowser()) : nullptr;
    }

    CRecorder* recorder = nullptr;
    TempDir folder;
    std::filesystem::path inner;
};

// Over an entry its whole path shows in the status bar's main field; off the
// entries the field is emptied, once.
TEST_F(ExplorerInRecorderTest, TheEntryUnderTheMouseShowsInTheRecordersStatusBar)
{
    CExplorerConfigRaduDER config(recorder);
    ASSERT_TRUE(config.Create(recorder));
    config.OpenLocation(folder.Path().string() + "/");
    PumpWindowMessages();
    if (!recorder->IsStatusBarVisible())
        recorder->ToggleStatusBar();
    ASSERT_TRUE(recorder->IsStatusBarVisible());
    CZQExplorerZqtlcFileList* list = config.GetActiveExplorerFileList();
    ASSERT_TRUE(list && list->GetView());
    const std::string path = (folder.Path() / "tramonto.png").string();
    CZQ_ZQTLCViewItem* item = list->FindItemByPath(path.c_str());
    ASSERT_NE(item, nullptr);
    RECT cell{};
    ASSERT_TRUE(list->GetView()->GetItemRect(item, &cell));
    EXPECT_FALSE(config.ShowHoverText(list, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
    EXPECT_EQ(StatusMain(), path);
    // Off the entries, far below the last one.
    config.ShowHoverText(list, POINT{cell.left + 2, cell.bottom + 4000});
    EXPECT_EQ(StatusMain().find_first_not_of(' '), std::string::npos) << StatusMain();
    // A text of the recorder's own stays while the mouse keeps off the entries.
    recorder->SetStatusText("Registrazione", VCR_STATUS_MAIN, 0);
    config.ShowHoverText(list, POINT{cell.left + 2, cell.bottom + 4000});
    EXPECT_EQ(StatusMain(), "Registrazione");

    // With the status bar hidden nothing is written.
    recorder->ToggleStatusBar();
    ASSERT_FALSE(recorder->IsStatusBarVisible());
    config.ShowHoverText(list, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    EXPECT_EQ(StatusMain(), "Registrazione");
}

// The line above the explorer names the folder the explorer browses to.
TEST_F(ExplorerInRecorderTest, TheLocationLineFollowsTheExplorer)
{
    CExplorerConfigRaduDER config(recorder);
    ASSERT_TRUE(config.Create(recorder));
    config.OpenLocation(folder.Path().string() + "/");
    PumpWindowMessages();
    const std::string shown = Text(recorder->GetSafeHwnd(), ID_RECORDER_BROWSE_TITLE);
    EXPECT_NE(shown.find(folder.Path().filename().string()), std::string::npos) << shown;
    EXPECT_EQ(shown.rfind("fs::", 0), std::string::npos) << shown;
    // The location bar's update (an entry taken, a step in the history) names the history's place.
    ::SetDlgItemText(recorder->GetSafeHwnd(), int(ID_RECORDER_BROWSE_TITLE), "");
    config.UpdateLocationBar(nullptr, nullptr, false);
    EXPECT_EQ(Text(recorder->GetSafeHwnd(), ID_RECORDER_BROWSE_TITLE), shown);
}

// On the music page the details fill the list: the last column, "Modificato",
// ends at the list's right edge, its header drawn inside the list.
TEST_F(ExplorerInRecorderTest, TheMusicPagesColumnsEndWithinTheList)
{
    ASSERT_EQ(RunCommand({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=d=1",
                          (folder.Path() / "brano.wav").string()})
                  .exitCode,
              0);
    InstallRecorderExplorer();
    std::snprintf(SaveSampleBase.VidRecMC_LastMusicPath, MAX_PATH, "%s", folder.Path().string().c_str());
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_MUSIC));
    PumpWindowMessages();
    SaveSampleBase.VidRecMC_LastMusicPath[0] = '\0';
    auto* config = dynamic_cast<CExplorerConfigRaduDER*>(recorder->MediaBrowser());
    ASSERT_TRUE(config);
    CZQExplorerZqtlcFileList* list = config->GetActiveExplorerFileList();
    ASSERT_TRUE(list && list->GetView());
    CZQ_ZQTLCView* view = list->GetView();
    ASSERT_GE(view->GetColumnCount(), 5);
    RECT last{}, inside{};
    ASSERT_TRUE(view->GetColumnRect(view->GetColumnCount() - 1, &last));
    view->GetClientArea(&inside);
    EXPECT_GT(last.left, inside.left);
    EXPECT_LE(last.right, inside.right);
    // ... and the name takes the rest, so the columns fill the list.
    EXPECT_GE(last.right, inside.right - 4);

    // One short entry needs no scroll bar, and its name follows its picture,
    // which is drawn to the row's height.
    CZQTreeListBaseV1_16* control = view->GetControl();
    ASSERT_TRUE(control);
    control->Invalidate(FALSE);
    control->UpdateWindow();
    EXPECT_FALSE(control->GetScrollBar(0)->IsWindowVisible());
    EXPECT_FALSE(control->GetScrollBar(1)->IsWindowVisible());
    CZQ_ZQTLCViewItem* song = list->FindItemByPath((folder.Path() / "brano.wav").c_str());
    ASSERT_TRUE(song);
    RECT row{};
    ASSERT_TRUE(view->GetItemRect(song, &row));
    const int picture = song->m_textStartAfterIcon - song->m_textStart;
    EXPECT_GT(picture, 3) << "a picture is drawn";
    EXPECT_LE(picture, row.bottom - row.top + 3) << "no wider than the row is high, with the gap after it";
    SaveWindowScreenshot(recorder->GetSafeHwnd(), "recorder-music-page");
    recorder->CloseMediaBrowser();
    SetRecorderMediaBrowserMaker(nullptr);
}

} // namespace

// On a media page the remote steps through the explorer's list while it has
// the focus (it takes it when the explorer opens), the view by the page:
// large icons for photos, details for music. Exit goes one folder up and
// stays on the page; with the focus in the bar the keys are the bar's.
TEST_F(ExplorerInRecorderTest, TheRemoteStepsThroughTheFocusedListAndExitGoesUp)
{
    CExplorerConfigRaduDER* config = OpenPhotoFolder();
    ASSERT_TRUE(config);
    CZQExplorerZqtlcFileList* list = config->GetActiveExplorerFileList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetViewMode(), int(IconsMode));
    EXPECT_EQ(config->SelectViewForPath("fs::/"), int(IconsMode)) << "every folder of the page";
    EXPECT_TRUE(config->HasFocus(::GetFocus()));
    const auto press = [this](int command) {
        recorder->HandleRemoteCommand(command, REMOTE_NAV_PRESS);
        PumpWindowMessages();
    };
    EXPECT_EQ(config->GetSelectedPath(), (inner / "alba.png").string());
    press(REMOTE_NAV_RIGHT);
    EXPECT_EQ(config->GetSelectedPath(), (inner / "tramonto.png").string());
    EXPECT_TRUE(config->HasFocus(::GetFocus())) << "the list keeps the focus";
    EXPECT_EQ(recorder->HandleExplorerKey(REMOTE_NAV_RIGHT, REMOTE_NAV_PRESS), 0) << "the last entry";
    press(REMOTE_NAV_LEFT);
    EXPECT_EQ(config->GetSelectedPath(), (inner / "alba.png").string());
    EXPECT_EQ(recorder->HandleExplorerKey(REMOTE_NAV_LEFT, REMOTE_NAV_PRESS), 0) << "the first entry";
    EXPECT_EQ(recorder->HandleExplorerKey(REMOTE_NAV_LEFT, REMOTE_NAV_RELEASE), 0);

    // Past the list's last row the page's table leads on: down to the bar's
    // "Indietro", up to the explorer's "Up", right to the page's folder button.
    const HWND listWindow = config->ListWindow()->GetSafeHwnd();
    const auto focusIs = [](HWND owner, int id) {
        return ::GetFocus() && ::GetParent(::GetFocus()) == owner && ::GetDlgCtrlID(::GetFocus()) == id;
    };
    press(REMOTE_NAV_DOWN);
    EXPECT_TRUE(focusIs(recorder->MediaBar()->GetSafeHwnd(), IDC_VCRBAR_BACK));
    press(REMOTE_NAV_UP);
    EXPECT_EQ(::GetFocus(), listWindow);
    press(REMOTE_NAV_UP);
    EXPECT_TRUE(focusIs(recorder->GetSafeHwnd(), int(ID_RECORDER_BROWSE_UP)));
    press(REMOTE_NAV_RIGHT);
    EXPECT_TRUE(focusIs(recorder->GetSafeHwnd(), int(ID_RECORDER_BROWSE_ROOT_PHOTOS)));
    press(REMOTE_NAV_DOWN);
    ASSERT_EQ(::GetFocus(), listWindow);

    press(REMOTE_NAV_EXIT);
    const std::string up = config->GetCurrentLocation();
    EXPECT_NE(up.find(folder.Path().filename().string()), std::string::npos) << up;
    EXPECT_EQ(up.find("viaggio"), std::string::npos) << up;
    EXPECT_TRUE(config->IsShown());
    EXPECT_EQ(recorder->ControlsContainer()->CurrentPage(), ID_RECORDER_BROWSE_PHOTO);

    // The bar's control has the focus: the explorer lets the keys be.
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    ::SetFocus(::GetDlgItem(bar->GetSafeHwnd(), IDC_MCBAR_SETUP));
    EXPECT_EQ(recorder->HandleExplorerKey(REMOTE_NAV_EXIT, REMOTE_NAV_PRESS), 0);
    EXPECT_EQ(recorder->GetRemoteFocusOverride(), nullptr);
    EXPECT_EQ(config->GetCurrentLocation(), up);

    // The music page lists its folder in details.
    recorder->SelectMediaCenterSection(ID_PAGE_TV);
    std::snprintf(SaveSampleBase.VidRecMC_LastMusicPath, MAX_PATH, "%s/", inner.string().c_str());
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_MUSIC));
    PumpWindowMessages();
    SaveSampleBase.VidRecMC_LastMusicPath[0] = '\0';
    config = dynamic_cast<CExplorerConfigRaduDER*>(recorder->MediaBrowser());
    ASSERT_TRUE(config && config->GetActiveExplorerFileList());
    EXPECT_EQ(config->GetActiveExplorerFileList()->GetViewMode(), int(DetailsMode));
    EXPECT_EQ(config->SelectViewForPath("db::\nFoto\nCategorie"), int(DetailsMode));
}

// The key map's cursor keys pressed in the explorer's list go to the
// recorder, which steps the list as for its remote control (here "D" is
// the map's right, a key the list itself ignores); digits 1 to 9 count only
// where they are allowed, 0, Exit and Enter never.
TEST_F(ExplorerInRecorderTest, TheKeyMapsCursorKeysInTheListGoThroughTheRecorder)
{
    const std::string keyMaps = GetRemoteControlFolder();
    std::filesystem::create_directories(keyMaps);
    WriteFileText(keyMaps + "01_Default_IR.ini",
                  "[Main]\nType=REMOTE_TYPE_INFRARED\n"
                  "[CursorLeft]\nMessage=WM_KEYDOWN\nMessageParam=41\n"
                  "[CursorRight]\nMessage=WM_KEYDOWN\nMessageParam=44\n"
                  "[CursorDown]\nMessage=WM_KEYDOWN\nMessageParam=53\n"
                  "[Nr_0]\nMessage=WM_KEYDOWN\nMessageParam=30\n"
                  "[Nr_1]\nMessage=WM_KEYDOWN\nMessageParam=31\n"
                  "[Nr_9]\nMessage=WM_KEYDOWN\nMessageParam=39\n"
                  "[Exit]\nMessage=WM_KEYDOWN\nMessageParam=45\n"
                  "[Enter]\nMessage=WM_KEYDOWN\nMessageParam=0D\n");
    // A recorder that listens to the remote control's manager.
    CloseRecorder();
    InstallMaintenanceServices();
    ASSERT_TRUE(GetMaintenanceServices().LoadRemoteControlKeyMap(""));
    SwitchToRecorderMode();
    recorder = GetRecorderWindow();
    ASSERT_TRUE(recorder);
    const struct {
        UINT key;
        bool digits, recorders;
    } keys[] = {{'A', false, true}, {'D', false, true},  {'S', false, true},       {'D', true, true},
                {'0', true, false}, {'1', false, false}, {'1', true, true},        {'9', true, true},
                {'E', true, false}, {'9', false, false}, {VK_RETURN, true, false}, {VK_RIGHT, true, false}};
    for (const auto& k : keys)
        EXPECT_EQ(IsRecorderRemoteKey(WM_KEYDOWN, k.key, k.digits), k.recorders) << k.key << " " << k.digits;

    CExplorerConfigRaduDER* config = OpenPhotoFolder();
    ASSERT_TRUE(config && config->ListWindow());
    ASSERT_EQ(config->GetSelectedPath(), (inner / "alba.png").string());
    // The program's own loop: each message through its windows' filters first.
    const auto pump = [] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!AfxGetApp()->PreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
    };
    ASSERT_TRUE(config->HasFocus(::GetFocus()));
    ::PostMessage(::GetFocus(), WM_KEYDOWN, 'D', 0);
    pump();
    EXPECT_EQ(config->GetSelectedPath(), (inner / "tramonto.png").string());
    EXPECT_TRUE(config->HasFocus(::GetFocus()));
    // Handed on, a key is used up; a digit is never handed on.
    EXPECT_FALSE(ForwardRecorderRemoteKey(WM_KEYDOWN, '1'));
    EXPECT_TRUE(ForwardRecorderRemoteKey(WM_KEYDOWN, 'A'));
    pump();
    EXPECT_EQ(config->GetSelectedPath(), (inner / "alba.png").string()) << "the recorder got the left";
    CloseRecorder();
    GetMaintenanceServices().DestroyRemoteControlManager();
    RemoveMaintenanceServices();
}

// When the navigation is built anew on a media page, the bar's control the
// remote last reached takes the focus back; without one (the control was
// the TV bar's, or none) the explorer's list takes it.
TEST_F(ExplorerInRecorderTest, ARebuiltNavigationReturnsToTheBarOrElseToTheList)
{
    InstallRecorderExplorer();
    std::snprintf(SaveSampleBase.VidRecMC_LastFotosPath, MAX_PATH, "%s/", folder.Path().string().c_str());
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    PumpWindowMessages();
    SaveSampleBase.VidRecMC_LastFotosPath[0] = '\0';
    auto* config = dynamic_cast<CExplorerConfigRaduDER*>(recorder->MediaBrowser());
    ASSERT_TRUE(config && config->ListWindow());
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    const HWND back = ::GetDlgItem(bar->GetSafeHwnd(), IDC_VCRBAR_BACK);
    ASSERT_TRUE(back);

    ::SetFocus(config->ListWindow()->GetSafeHwnd());
    recorder->m_nLastRemoteFocusId = IDC_VCRBAR_BACK;
    recorder->UpdateRemoteSubDialogs();
    PumpWindowMessages();
    EXPECT_EQ(::GetFocus(), back);

    for (int last : {0, int(IDC_VCRBAR_RECORD)}) {
        ::SetFocus(back);
        recorder->m_nLastRemoteFocusId = last;
        recorder->UpdateRemoteSubDialogs();
        PumpWindowMessages();
        EXPECT_TRUE(config->HasFocus(::GetFocus())) << last;
        EXPECT_FALSE(config->GetSelectedPath().empty()) << "an entry is selected";
    }
}

// A picture opened from the list closes the explorer: the remote goes on in
// the page's bar, not in the hidden list.
TEST_F(ExplorerInRecorderTest, OpeningAnEntryClosesTheExplorerAndTheBarTakesTheFocus)
{
    InstallRecorderExplorer();
    std::snprintf(SaveSampleBase.VidRecMC_LastFotosPath, MAX_PATH, "%s/", folder.Path().string().c_str());
    ASSERT_TRUE(OpenMediaPage(recorder, ID_RECORDER_BROWSE_PHOTO));
    PumpWindowMessages();
    SaveSampleBase.VidRecMC_LastFotosPath[0] = '\0';
    auto* config = dynamic_cast<CExplorerConfigRaduDER*>(recorder->MediaBrowser());
    ASSERT_TRUE(config && config->ListWindow());
    ASSERT_TRUE(config->HasFocus(::GetFocus()));
    ASSERT_EQ(config->GetSelectedPath(), (folder.Path() / "alba.png").string());

    recorder->HandleRemoteCommand(REMOTE_NAV_ENTER, REMOTE_NAV_PRESS);
    PumpWindowMessages();
    EXPECT_FALSE(config->IsShown());
    CVCRContainerBottomBar* bar = recorder->MediaBar();
    ASSERT_TRUE(bar);
    const HWND focus = ::GetFocus();
    EXPECT_TRUE(focus && (focus == bar->GetSafeHwnd() || ::IsChild(bar->GetSafeHwnd(), focus)));
    EXPECT_TRUE(focus && ::IsWindowVisible(focus));
    recorder->CloseMediaBrowser();
    SetRecorderMediaBrowserMaker(nullptr);
}
