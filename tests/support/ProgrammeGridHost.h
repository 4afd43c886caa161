// A window over the screen that holds the programme grid as the guide
// overview does, without the recorder the overview needs, and the guide
// host of a manager that has no channel store.
#pragma once

#include "platform/mfc/Wnd.h"
#include "tvrecorder/EPGProgrammDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <memory>

class NoStoreHost : public IGuideHost {
public:
    CChannelListStore* ChannelStore() override { return nullptr; }
    CEPGInterface* GuideInterface() override { return nullptr; }
};

class GridHost : public CWnd, public IProgrammeGridOwner {
public:
    explicit GridHost(CZQEPG* guide)
    {
        const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        static const char* const cls = CWnd::AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
        if (!CreateEx(0, cls, "Programma TV", WS_POPUP | WS_CLIPCHILDREN, 0, 0, screen.right, screen.bottom, nullptr,
                      nullptr))
            return;
        panel = std::make_unique<CEPGProgrammDlg>(guide, this);
        if (!panel->Create(IDD_EPG_PROGRAMM, this)) {
            panel.reset();
            return;
        }
        panel->SetWindowPos(nullptr, 0, 0, screen.right, screen.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
        ShowWindow(SW_SHOW);
    }
    ~GridHost() override
    {
        panel.reset();
        DestroyWindow();
    }
    GridHost(const GridHost&) = delete;
    GridHost& operator=(const GridHost&) = delete;
    void SetSelectedDay(int day) override { selectedDay = day; }
    void CloseWithChannel(int) override {}
    void UpdateChannel(CHANNEL_ID) override {}
    void SetMenuOpen(bool) override {}
    void ShowProgrammeInfo(CWnd*, int, TZQEvent*, bool) override {}

    std::unique_ptr<CEPGProgrammDlg> panel;
    int selectedDay = -1;
};
