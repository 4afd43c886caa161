// The fixed buttons an explorer window's layout may carry: the online
// services, the insert of the selected files, the introduction video and
// the photo manager.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/MainWindow.h"
#include "gui/controls/UniButton.h"
#include "model/ExplorerServices.h"
#include "shell/OnlineServices.h"
#include "core/MainFrameServices.h"
#include "platform/user/Messages.h"

#include <string_view>

namespace {

// The main frame's commands the buttons start.
constexpr UINT ID_ONLINE_CATALOGUE = 34408;
constexpr UINT ID_INTRODUCTION_VIDEO = 33338;
constexpr UINT ID_PHOTO_MANAGER = 34634;
// The explorer command that inserts every selected file.
constexpr int kInsertSelectedFiles = 20;

using FixedButtonOperation = void (CExplorerConfigEasy::*)();
// Pairs a control's name in the layout with the method its click runs. OnMainWindowCreated and
// OnClicked both walk the same table, so a button with a row is listened to and dispatched without
// further code.
struct FixedButton {
    const char* name;
    FixedButtonOperation operation;
};
constexpr FixedButton kFixedButtons[] = {
    {"IDC_BTN_EXPINTERNET", &CExplorerConfigEasy::OnInternetButton},
    {"IDC_BTN_EXPONLINE", &CExplorerConfigEasy::OnOnlineButton},
    {"IDC_BTN_EXPADD", &CExplorerConfigEasy::OnAddButton},
    {"IDC_BTN_EXPTUTORIAL", &CExplorerConfigEasy::OnTutorialButton},
    {"IDC_BTN_EMBEDDED_BROWSER", &CExplorerConfigEasy::OnEmbeddedBrowserButton},
    {"IDC_BTN_LORQUEN", &CExplorerConfigEasy::OnPhotoManagerButton},
};

// Posted in the form of a menu command: the id in the low word, zero in the high word and no
// control handle.
void PostMainFrameCommand(UINT command) { GetMainFrameServices().PostToMainFrame(WM_COMMAND, command, 0); }

} // namespace

// Registers this object as a listener on the fixed buttons the layout has. A name without a
// control, or whose control is no CZQ_UniButton, gives null in the cast and is passed over, so a
// layout may carry any subset. The main window must exist by now, as it is used unchecked.
bool CExplorerConfigEasy::OnMainWindowCreated()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    for (const FixedButton& fixed : kFixedButtons)
        if (auto* button = dynamic_cast<CZQ_UniButton*>(window->GetControlWindow(fixed.name)))
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    return CZQExplorerConfig::OnMainWindowCreated();
}

void CExplorerConfigEasy::OnClicked(const CZQ_Sender& sender, UINT keys, POINT* point)
{
    const std::string name = ControlName(sender);
    for (const FixedButton& fixed : kFixedButtons)
        if (name == fixed.name) {
            (this->*fixed.operation)();
            // A fixed button's click ends here; the base class gets just the clicks whose control
            // name is not in the table.
            return;
        }
    CZQExplorerConfig::OnClicked(sender, keys, point);
}

void CExplorerConfigEasy::OnInternetButton() { GetOnlineServices().ShowOnlineContentService(0); }

void CExplorerConfigEasy::OnOnlineButton() { PostMainFrameCommand(ID_ONLINE_CATALOGUE); }

// The command's result is dropped on purpose, as a click has nobody to report it to.
void CExplorerConfigEasy::OnAddButton() { (void)GetExplorerServices().ExecuteExplorerCommand(kInsertSelectedFiles); }

void CExplorerConfigEasy::OnTutorialButton() { PostMainFrameCommand(ID_INTRODUCTION_VIDEO); }

void CExplorerConfigEasy::OnEmbeddedBrowserButton() { GetOnlineServices().OpenContentServiceBrowser(); }

void CExplorerConfigEasy::OnPhotoManagerButton() { PostMainFrameCommand(ID_PHOTO_MANAGER); }
