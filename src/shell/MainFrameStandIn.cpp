/*
 * Receives messages sent to the main window and passes them to the requester, flex request and
 * connector functions, returning their answers where the sender needs one. LoadStandInFrame
 * registers the window and the caption look for the rest of the program, and OnDestroy takes both
 * back, so the two must stay in step.
 */
#include "shell/MainFrameStandIn.h"

#include "ResourceIds.h"
#include "core/LogChannels.h"
#include "export/UiConnectors.h"
#include "shell/ChildCaptionButtons.h"
#include "shell/FlexReq.h"
#include "shell/ProgressDisplay.h"
#include "platform/user/MessageQueue.h"
#include "shell/ReqZQGUI.h"
#include "shell/Tev4App.h"

namespace {
// Filled by the constructor before the window exists; the message map reads the number from this
// variable.
UINT g_checkMessage = 0;
}

IMPLEMENT_DYNCREATE(CMainFrameStandIn, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrameStandIn, CMDIFrameWnd)
    ON_REGISTERED_MESSAGE(g_checkMessage, OnCheckInstances)
    ON_MESSAGE(WM_SHOW_REQUESTER, OnShowRequester)
    ON_MESSAGE(WM_FLEX_REQUEST, OnFlexRequest)
    ON_MESSAGE(WM_UI_CONNECTOR, OnUiConnector)
    ON_WM_DESTROY()
    ON_COMMAND(34229, OnLoggingConsole)
END_MESSAGE_MAP()

CMainFrameStandIn::CMainFrameStandIn()
{
    if (!g_checkMessage)
        g_checkMessage = ::RegisterWindowMessage(kInstanceCheckMessage);
}

BOOL CMainFrameStandIn::LoadStandInFrame()
{
    if (!LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
        return FALSE;
    // Set only after LoadFrame succeeded, since m_hWnd is needed below.
    SetCaptionButtonLook(PlainCaptionButtonLook());
    // Exports on other threads show their progress through this window.
    SetUiConnectorMainWindow(m_hWnd);
    return TRUE;
}

void CMainFrameStandIn::OnDestroy()
{
    // The progress window belongs to the frame and goes before it.
    RemoveProgressDisplay();
    // Cleared before the base class handles the destruction, so the stored handle does not outlive
    // the window.
    SetUiConnectorMainWindow(nullptr);
    SetCaptionButtonLook(nullptr);
    CMDIFrameWnd::OnDestroy();
}

void CMainFrameStandIn::OnLoggingConsole() { (void)ShowLoggingConsole(); }

LRESULT CMainFrameStandIn::OnCheckInstances(WPARAM, LPARAM) { return g_checkMessage; }

LRESULT CMainFrameStandIn::OnFlexRequest(WPARAM request, LPARAM) { return AnswerFlexRequest(request); }

LRESULT CMainFrameStandIn::OnUiConnector(WPARAM connector, LPARAM code)
{
    (void)OnUiConnectorWindowMessage(connector, code);
    return 0;
}

LRESULT CMainFrameStandIn::OnShowRequester(WPARAM, LPARAM requester)
{
    return ShowRequesterForThread(reinterpret_cast<CReqZQGUI*>(requester));
}
