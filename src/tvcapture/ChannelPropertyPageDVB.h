// The digital tuner's channel pages inside the channel-list window, one
// for each network type: the scan over the chosen satellite's or region's
// transponders or over one entered by hand, the signal meters, the
// favourite and guide marks and the audio stream of the current channel,
// finding a channel by the start of its name, moving entries with
// auto-repeat, the alphabetical order, and the import and export.
#pragma once

#include "gui/controls/ComboBox.h"
#include "gui/controls/ListBox.h"
#include "tvcapture/ChannelPropertyPageAnalog.h"

#include <memory>
#include <string>
#include <vector>

class CBDACaptureCtrl;
struct DVB_PROGRAM;

// The search results under the search box; arrow keys move through them without tuning.
class CDVBsearch_ZQ_ListBox : public CZQ_ListBox {
public:
    bool movedByKeyboard = false;
};

// At most this many new services are named after a single-transponder scan.
constexpr size_t kNewServicesListed = 21;
// "%s ... %s\n" of each new service's two names, cut after kNewServicesListed lines.
std::string NewServicesText(const std::vector<DVB_PROGRAM*>& services);
// The delay before the next auto-repeated move for the repeat counter before it grew.
UINT AutoRepeatDelayMs(int counter);

class CChannelPropertyPage_DVB : public CChannelPageBase {
public:
    CChannelPropertyPage_DVB(UINT templateId, const char* layoutFile, CBDACaptureCtrl* controller, CWnd* parent,
                             CChannelListStore* store);
    ~CChannelPropertyPage_DVB() override;

    BOOL OnInitDialog() override;
    virtual void UpdateChannelControls(CHANNEL_LIST_ENTRY* entry);
    virtual void ShowTuningParameters(CHANNEL_LIST_ENTRY* entry);
    virtual void EnablePageControls();
    virtual HRESULT ScanStep();
    virtual HRESULT StartScan();
    HRESULT FinishScan(bool skipApply);

    uint16_t ScanState() const { return m_scanState; }
    int RepeatCounter() const { return m_repeatCounter; }
    CDVBsearch_ZQ_ListBox* SearchList() const { return m_searchList.get(); }

    HRESULT OnScanButton();
    void OnTimer(UINT_PTR id);
    void OnFavourite();
    void OnGuideMark();
    void OnMultiLnb();
    void OnMoveClicked(UINT id);
    void OnAlphabetical();
    void OnImport();
    void OnExport();
    void OnNetworkChosen();
    void OnAudioChosen();
    void OnModulationChosen();
    void OnSearchChanged();
    void OnSearchResultChosen();
    void OnSingleClicked();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    BOOL PreTranslateMessage(MSG* message) override;

protected:
    DECLARE_MESSAGE_MAP()
    // Neither Esc nor Enter closes a page.
    void OnCancel() override {}
    void OnOK() override {}
    bool Idle() const { return m_scanState == PAGE_SCAN_IDLE; }
    bool Single() const { return IsDlgButtonChecked(IDC_SINGLE_TRANSPONDER) == BST_CHECKED; }
    void EnableWhen(std::initializer_list<int> ids, bool enable);
    void FillModulations(const std::vector<std::pair<const char*, int>>& modulations);
    // The scan is at its end: the terrestrial tuner is also told to stop.
    void EndScanStep();
    void ShowFrequency();
    void ShowFound(int found, int total);
    bool m_stopOnEnd = false;

    CBDACaptureCtrl* m_controller;
    uint16_t m_scanState = PAGE_SCAN_IDLE;
    CZQ_ComboBox m_network, m_audio;

private:
    static constexpr int IDC_SINGLE_TRANSPONDER = 5281;
    void MoveSelected(bool up);
    void HideSearchList();

    const char* m_layoutFile;
    std::unique_ptr<CDVBsearch_ZQ_ListBox> m_searchList;
    int m_repeatCounter = 0;
    bool m_pendingScan = false;
};

class CChannelPropertyPage_DVBC : public CChannelPropertyPage_DVB {
public:
    static constexpr UINT kTemplate = 6787;
    CChannelPropertyPage_DVBC(CBDACaptureCtrl* controller, CWnd* parent, CChannelListStore* store);
    BOOL OnInitDialog() override;
    void EnablePageControls() override;
};

class CChannelPropertyPage_DVBS : public CChannelPropertyPage_DVB {
public:
    static constexpr UINT kTemplate = 6785;
    CChannelPropertyPage_DVBS(CBDACaptureCtrl* controller, CWnd* parent, CChannelListStore* store);
    BOOL OnInitDialog() override;
    void EnablePageControls() override;
    HRESULT ScanStep() override;
    HRESULT StartScan() override;
    // Answers the preset-list question (IDYES, IDNO, IDCANCEL) in place of the user.
    void SetPresetQuestion(std::function<int()> ask) { m_askPreset = std::move(ask); }

private:
    std::function<int()> m_askPreset;
};

class CChannelPropertyPage_DVBT : public CChannelPropertyPage_DVB {
public:
    static constexpr UINT kTemplate = 6786;
    CChannelPropertyPage_DVBT(CBDACaptureCtrl* controller, CWnd* parent, CChannelListStore* store);
    BOOL OnInitDialog() override;
    void EnablePageControls() override;
};

// The page of the controller's network type, or null for an unknown type.
std::unique_ptr<CChannelPropertyPage_DVB> MakeDvbChannelPage(int networkType, CBDACaptureCtrl* controller, CWnd* parent,
                                                             CChannelListStore* store);
