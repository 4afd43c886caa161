// The recorder's full-screen programme guide ("Programma"): the programme
// grid in its area, or in its place the search or the day's tips, and the guide's update over the digital
// tuner, walking every channel marked for guide data and asking each for
// its programmes with the progress shown.
#pragma once

#include "shell/RemoteControlDialog.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "tvrecorder/EPGProgrammDlg.h"

#include <cstdint>
#include <memory>
#include <string>

class CZQEPG;
class CEPGSearchDlg;
class CChannelListStore;

// The overview's timers: the running request, the loader at start.
constexpr UINT ID_EPGO_REQUEST_TIMER = 34706, ID_EPGO_LOADER_TIMER = 34707;

// The status line of one channel's update: "Aggiornamento <name> in corso <counter> ...",
// the counter "Canale i/n" when all marked channels are walked (empty for one).
std::string GuideUpdateStatus(const std::string& channel, int index, int count);

class CEPGOverView : public CRemoteControlDialog<CZQPako_BeautyDialog>, public IProgrammeGridOwner {
public:
    explicit CEPGOverView(CWnd* parent);
    ~CEPGOverView() override;

    CZQEPG* m_pEPG = nullptr;
    // The channel to switch to once the window has ended; 0 for none.
    int32_t m_nResultChannelKey = 0;
    uint8_t m_bAutoUpdate = 0;

    // An update of all marked channels (null) or of one channel.
    void StartEPGDataRequest(int unused, const std::pair<std::string, int32_t>* channel);
    bool CancelRequest();
    void UpdateChannel(const std::string& name, int32_t key);
    bool CloseIfIdle();
    bool IsUpdating() const;
    int Panel() const { return m_nPanel; }
    CEPGSearchDlg* SearchPanel() const { return m_pPanel.get(); }
    // The programme grid, null while a panel is shown.
    CEPGProgrammDlg* Grid() const { return m_pGrid.get(); }
    const std::string& StatusText() const { return m_status; }
    // An update built the tuner's graph for the guide: the live graph is gone.
    bool RebuiltGraph() const { return m_bGraphRebuilt; }

    // ---- what the grid asks of the guide ----
    void SetSelectedDay(int day) override { m_nSelectedDay = day; }
    // Closes the guide with the channel to tune afterwards.
    void CloseWithChannel(int channelKey) override;
    void UpdateChannel(CHANNEL_ID channel) override { UpdateChannel(channel.strName, channel.nKey); }
    void SetMenuOpen(bool open) override { m_bMenuOpen = open; }
    // The programme's details, or straight into the recording list.
    void ShowProgrammeInfo(CWnd* panel, int channelKey, TZQEvent* event, bool recordNow) override;
    CChannelListStore* ChannelStore() override { return m_pChannelStore; }
    std::vector<CWnd*>* RemoteTreeLists() override { return &m_RemoteTreeLists; }

    // ---- remote-control tree lists: while the grid shows, its two lists
    // answer for themselves; otherwise the lists of the shown panel ----
    bool CanEnterTreeList(CWnd* list) override;
    void ActivateTreeList(CWnd* list) override;
    int TreeListStepLeft(CWnd* list) override;
    int TreeListStepRight(CWnd* list) override;
    int TreeListStepDown(CWnd* list) override;
    int TreeListStepUp(CWnd* list) override;
    int EnterTreeListDown(CWnd* list) override;
    int EnterTreeListUp(CWnd* list) override;
    int EnterTreeListLeft(CWnd* list) override;
    int EnterTreeListRight(CWnd* list) override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnUpdateMenu();
    void TogglePanel(int panel);
    void OpenPanel(int panel);
    void ClosePanel();
    void ShowGrid();
    void PlaceInArea(CWnd* child);
    void CloseGrid();
    void EndUpdate();
    void ShowProgress(int percent);
    void SetStatus(const std::string& text);
    void EnableOverviewControls(bool on);
    void UpdateProviderLabel();
    void OnRequestTimer();
    void OnLoaderTimer();
    bool StartChannelRequest(const std::string& name, int index, int count);
    bool CanClose();
    // The grid while it is the shown panel, else null.
    CEPGProgrammDlg* ShownGrid() const { return m_nPanel == 0 ? m_pGrid.get() : nullptr; }

    CChannelListStore* m_pChannelStore = nullptr;
    std::unique_ptr<CEPGProgrammDlg> m_pGrid;
    std::unique_ptr<CEPGSearchDlg> m_pPanel;
    int m_nPanel = 0;
    int m_nSelectedDay = 0;
    int32_t m_bDigital = 0;
    int32_t m_bSingleChannel = 0;
    // From the update's start to its end, across the requests of its channels.
    bool m_bWalking = false;
    bool m_bGraphRebuilt = false;
    uint32_t m_dwLastInput = 0;
    std::string m_status;
};
