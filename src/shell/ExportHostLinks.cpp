/*
 * Connects the export code's service entries to the program's requester, help, mixdown, main
 * window and work folders. InstallExportHostLinks fills the tables and RemoveExportHostLinks
 * clears them. Most entries just forward a call; ShowFlexRequester does more, copying a request
 * into a CFlexReq dialog and the tick and answer back out.
 */
#include "shell/ExportHostLinks.h"

#include "editing/ArrangementMixdown.h"
#include "core/UiSink.h"
#include "export/ModuleHost.h"
#include "platform/mfc/Wnd.h"
#include "platform/mfc/WinApp.h"
#include "shell/AutoShutdown.h"
#include "shell/CommandStateRules.h"
#include "shell/FlexReq.h"
#include "shell/Tev4App.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

namespace {

// The requester's answer as the export code counts it: 1 to 4 for the
// buttons, 0 when it was closed without one, -1 when it could not be shown.
int ShowFlexRequester(FlexRequest* request)
{
    // Counting stops at the first empty slot: texts in slots 0 and 2 with slot 1 null give one
    // button.
    int count = 0;
    while (count < 4 && request->buttons[count])
        ++count;
    // The dialog gets at least one button, even when the request names none.
    CFlexReq requester(nullptr, count > 0 ? count : 1);
    // Passing the text through "%s" keeps a percent sign in it from being read as a format.
    requester.SetText("%s", request->text ? request->text : "");
    for (int i = 0; i < count; ++i) {
        requester.SetButtonText(i, "%s", request->buttons[i]);
        if (request->helpIds[i])
            requester.SetButtonHelpId(i, request->helpIds[i]);
    }
    requester.SetStyle(request->style);
    requester.SetIcon(request->icon);
    // When the remember mode cannot be set, the dialog never opens and the request's tick stays as
    // it was.
    if (request->rememberMode != 0 && !requester.SetHideMode(request->rememberMode, request->key))
        return -1;
    if (request->checkText)
        requester.SetCheckBoxText("%s", request->checkText);
    requester.SetHideChecked(request->checked);
    const int answer = requester.DoModal();
    // The tick travels both ways: it sets the box before the dialog and returns the user's choice,
    // whichever button was used.
    request->checked = requester.IsHideChecked();
    // DoModal counts buttons from 0, so 0 becomes 1 and 3 becomes 4; 4 or more becomes 0 and a
    // negative result -1.
    return answer < 0 ? -1 : answer < 4 ? answer + 1 : 0;
}

void ShowHelpTopic(uint32_t topic)
{
    constexpr UINT kHelpContext = 1;
    // Without an application object of this class the help request does nothing.
    if (auto* app = dynamic_cast<CTev4App*>(AfxGetApp()))
        app->WinHelp(topic, kHelpContext);
}

} // namespace

void InstallExportHostLinks()
{
    GetRequesterServices().ShowFlexRequester = &ShowFlexRequester;
    GetShellServices().ShowHelpTopic = &ShowHelpTopic;
    GetShellServices().MixdownProject = [](ProjektInfo* project, bool whole) {
        // The caller chooses only the project and the whole flag; the mode is fixed, and a nonzero
        // result counts as success.
        return MixdownArrangement(project, whole, MIXDOWN_CUT, false) != 0;
    };
    GetShellServices().HasMixdownPresetName = &HasMixdownPresetTarget;
    GetShellServices().FocusMainFrame = [] {
        if (CWnd* main = AfxGetMainWnd())
            main->SetFocus();
    };
    GetSettingsServices().SetExportDirectory = [](const char* folder) {
        SetPathSetting(kWorkFolderExport, nullptr, folder, 0);
    };
    GetShellServices().RunAutoShutdown = [] { RunAutoShutdown(); };
}

void RemoveExportHostLinks()
{
    GetRequesterServices().ShowFlexRequester = nullptr;
    GetShellServices().ShowHelpTopic = nullptr;
    GetShellServices().MixdownProject = nullptr;
    GetShellServices().HasMixdownPresetName = nullptr;
    // InstallExportHostLinks does not fill this entry, nor the screen saver and disc entries
    // below; they are null after this call whoever set them.
    GetMainFrameServices().SetDvExportRunning = nullptr;
    GetShellServices().FocusMainFrame = nullptr;
    GetSettingsServices().SetExportDirectory = nullptr;
    GetShellServices().RunAutoShutdown = nullptr;
    GetTvCaptureServices().DisableScreenSaver = nullptr;
    GetTvCaptureServices().EnableScreenSaver = nullptr;
    GetDiscServices().IsArrangementOnDisc = nullptr;
}
