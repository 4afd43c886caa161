// The window the recorder opens the programme grid in: a popup over the
// whole screen that holds the grid's panel, serves its owner calls (the
// chosen channel is tuned, a programme's details open) and closes with
// Escape. It borrows the recorder's programme-guide data manager when one
// lives, else it keeps one of its own that reads the stored guide days.
#pragma once

#include "platform/mfc/Wnd.h"
#include "tvrecorder/EPGProgrammDlg.h"
#include "tvrecorder/ProgrammeGuideData.h"

#include <memory>

// Polls the guide's loader until the stored days are read.
constexpr UINT_PTR kProgrammeGridLoadTimer = 1;
constexpr UINT kProgrammeGridLoadTickMs = 200;

class CProgrammeGridWindow : public CWnd, public IProgrammeGridOwner, public IGuideHost {
public:
    explicit CProgrammeGridWindow(CChannelListStore* store);
    ~CProgrammeGridWindow() override;

    // Opens the window over the screen; null when it cannot be made.
    static CProgrammeGridWindow* Open(CWnd* parent, CChannelListStore* store);

    CEPGProgrammDlg* Panel() const { return m_panel.get(); }
    CZQEPG* Guide() const { return m_guide; }
    // The channel key the grid closed with, 0 for none.
    int ChosenChannel() const { return m_chosenChannel; }

    // ---- IProgrammeGridOwner ----
    void SetSelectedDay(int day) override { m_selectedDay = day; }
    void CloseWithChannel(int channelKey) override;
    void UpdateChannel(CHANNEL_ID) override {}
    void SetMenuOpen(bool open) override { m_menuOpen = open; }
    void ShowProgrammeInfo(CWnd* panel, int channelKey, TZQEvent* event, bool recordNow) override;
    CChannelListStore* ChannelStore() override { return m_store; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override { delete this; }

    // ---- IGuideHost, for a guide of its own ----
    CEPGInterface* GuideInterface() override { return nullptr; }

private:
    void OnLoadTick();

    CChannelListStore* m_store;
    std::unique_ptr<CZQEPG> m_ownGuide;
    CZQEPG* m_guide = nullptr;
    std::unique_ptr<CEPGProgrammDlg> m_panel;
    int m_selectedDay = 0;
    bool m_menuOpen = false;
    int m_chosenChannel = 0;
};
