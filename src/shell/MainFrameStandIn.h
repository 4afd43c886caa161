// The framework's multi-document frame standing in for the program's main
// frame while that is not built: it carries the framework's menu and keys,
// holds the project windows, shows the requesters of worker threads and the
// requests meant for the main window, and answers the instance check of a
// second start with the check message's own number, as the main frame does,
// and replays the export connectors' messages.
// Its project windows draw plain caption buttons, and its keys open the
// logging console.
#pragma once

#include "platform/mfc/Frame.h"

class CMainFrameStandIn : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrameStandIn)
public:
    CMainFrameStandIn();
    // Loads the frame with the framework's main menu and keys.
    BOOL LoadStandInFrame();

protected:
    LRESULT OnCheckInstances(WPARAM, LPARAM);
    LRESULT OnShowRequester(WPARAM, LPARAM requester);
    LRESULT OnFlexRequest(WPARAM request, LPARAM);
    // An export connector's message replayed on its target.
    LRESULT OnUiConnector(WPARAM connector, LPARAM code);
    void OnDestroy();
    // The logging console (Ctrl+Alt+Shift+L).
    void OnLoggingConsole();

    DECLARE_MESSAGE_MAP()
};
