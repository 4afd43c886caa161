/*
 * Shows the programme grid as a full-screen pop-up and acts on what the user picks in it. Open
 * makes the window, then the panel inside it, and starts a timer if the guide is still loading;
 * when loading ends, the tick tells the panel once. A chosen channel is selected in the store and
 * the window then closes itself. The guide is either borrowed from the program or owned by this
 * window, and the panel has to go before it.
 */
#include "tvrecorder/ProgrammeGridWindow.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "tvcapture/ChannelListStore.h"
#include "tvrecorder/EpgExtendedInfoDlg.h"

CProgrammeGridWindow::CProgrammeGridWindow(CChannelListStore* store) : m_store(store)
{
    m_guide = CZQEPG::Current();
    if (!m_guide) {
        // The new guide asks its host for the channel store at once, which works because m_store
        // is already set by the initialiser list.
        m_ownGuide = std::make_unique<CZQEPG>(this);
        m_ownGuide->Initialize();
        m_guide = m_ownGuide.get();
    }
}

CProgrammeGridWindow::~CProgrammeGridWindow()
{
    // The panel writes the channel table when it goes, before the guide it reads.
    m_panel.reset();
    if (m_ownGuide)
        m_ownGuide->StopLoader();
}

CProgrammeGridWindow* CProgrammeGridWindow::Open(CWnd* parent, CChannelListStore* store)
{
    auto window = std::make_unique<CProgrammeGridWindow>(store);
    const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    static const char* const cls = CWnd::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    if (!window->CreateEx(0, cls, "Programma TV", WS_POPUP | WS_CLIPCHILDREN, screen.left, screen.top,
                          screen.right - screen.left, screen.bottom - screen.top,
                          parent ? parent->GetSafeHwnd() : nullptr, nullptr))
        return nullptr;
    // From here PostNcDestroy deletes the object, so the unique_ptr must let go.
    CProgrammeGridWindow* made = window.release(); // deleted with its window
    made->m_panel = std::make_unique<CEPGProgrammDlg>(made->m_guide, made);
    if (!made->m_panel->Create(IDD_EPG_PROGRAMM, made)) {
        // This also deletes the object; made must not be used afterwards.
        made->DestroyWindow();
        return nullptr;
    }
    made->m_panel->SetWindowPos(nullptr, 0, 0, screen.right, screen.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    made->ShowWindow(SW_SHOW);
    if (made->m_guide->LoaderRunning())
        made->SetTimer(kProgrammeGridLoadTimer, kProgrammeGridLoadTickMs, nullptr);
    return made;
}

void CProgrammeGridWindow::OnLoadTick()
{
    if (m_guide->LoaderRunning())
        return;
    // Stopping the timer first keeps the panel from being told twice.
    KillTimer(kProgrammeGridLoadTimer);
    if (m_panel)
        m_panel->OnRequestFinished();
}

void CProgrammeGridWindow::CloseWithChannel(int channelKey)
{
    m_chosenChannel = channelKey;
    if (m_store)
        if (CHANNEL_LIST_ENTRY* channel = m_store->FindChannelById(channelKey, 0))
            m_store->SelectChannel(channel, false);
    // Posted rather than sent, so the panel's call that led here can return before its window is
    // destroyed.
    PostMessage(WM_CLOSE);
}

void CProgrammeGridWindow::ShowProgrammeInfo(CWnd* panel, int, TZQEvent* event, bool)
{
    if (!event)
        return;
    // The dialog reads a node of its own that carries a copy of the programme.
    EventListEntry entry;
    *entry.pEvent = *event;
    CEPGExtendedInfoDlg dialog(&entry, panel);
    dialog.DoModal();
}

LRESULT CProgrammeGridWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_TIMER:
        if (wParam == kProgrammeGridLoadTimer) {
            OnLoadTick();
            return 0;
        }
        break;
    case WM_SIZE:
        if (m_panel && m_panel->GetSafeHwnd())
            m_panel->SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOZORDER | SWP_NOACTIVATE);
        break;
    case WM_KEYDOWN:
        // With a menu open, Escape goes on to the default handling and the grid stays.
        if (wParam == VK_ESCAPE && !m_menuOpen) {
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    case WM_CLOSE: DestroyWindow(); return 0;
    case WM_DESTROY:
        // Only the child's window goes here; the panel object lives until the destructor.
        if (m_panel && m_panel->GetSafeHwnd())
            m_panel->DestroyWindow();
        break;
    default: break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
