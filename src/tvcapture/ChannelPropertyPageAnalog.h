// The analog tuner's channel page inside the channel-list window: the
// tuner channel and name of the selected entry (typed, or from the table of
// known station names), fine tuning, adding, removing and moving channels,
// the automatic scan with its meter, and the import and export of the
// analog channel list.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <cstdint>
#include <string>
#include <vector>

class CChannelListStore;
class CDirectShowController;
class IChannelListWindow;
struct CHANNEL_LIST_ENTRY;

// One known station of "Bitmaps/Default/ZQ_ChannelList.ini".
struct StationName {
    int32_t tvUid = 0, svUid = 0;
    std::string shortName, longName;
};
// The table's records; empty for a missing file (the file is not made: the
// program folder is read-only when installed). A missing record section gives "-".
std::vector<StationName> LoadStationNames(const std::string& path);
std::string StationNamesPath();

// The scan of a channel page: idle, asked to start, running, ending; a
// controller asks for a scan at the page's opening by leaving its own state at 4.
constexpr uint16_t PAGE_SCAN_IDLE = 0, PAGE_SCAN_STARTED = 1, PAGE_SCAN_RUNNING = 2, PAGE_SCAN_ENDING = 3,
                   PAGE_SCAN_REQUESTED = 4;
// The window timers of the pages: the scan step, the signal meters, the Up/Down auto-repeat.
constexpr UINT_PTR PAGE_TIMER_SCAN = 2065, PAGE_TIMER_SIGNAL = 2053, PAGE_TIMER_REPEAT = 2087;
// The 20-byte scan records the pages hand their tuner: size, progress or
// zero, the command or state, mode 2, and (digital) where the count goes.
struct PageScanRecord {
    uint32_t size = 20;
    float progress = 0;
    uint32_t commandOrState = 0;
    uint32_t mode = 2;
    uint32_t found = 0;
};
static_assert(sizeof(PageScanRecord) == 20);

// What both kinds of page share: the channel-list window they sit in and
// the file requesters of the import and export.
class CChannelPageBase : public CZQPako_BeautyDialog {
public:
    CChannelPageBase(UINT templateId, CWnd* parent, CChannelListStore* store);

    // A text of the string table.
    static std::string PageText(UINT id, const char* fallback);

protected:
    // The store's window when it is this page's parent, else null.
    IChannelListWindow* ChannelListWindow() const;
    // The file to import, empty for cancel.
    std::string AskImportFile(UINT filterId);
    // The file to export to (with ".dat" unless it names its own extension), empty for cancel.
    std::string AskExportFile();
    // Tells the user: the file is damaged or holds no channel list.
    void ReportBrokenImport(const std::string& file);
    void ReportFailedExport(const std::string& file);
    LRESULT ItemMessage(int id, UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return ::SendMessage(::GetDlgItem(m_hWnd, id), message, wParam, lParam);
    }
    void ShowItem(int id, bool show);
    void EnableItem(int id, bool enable);
    void ShowMeter(int id, int span, int level);
    void SetMeterLevel(int id, int level);

    CChannelListStore* m_store;
};

class CChannelPropertyPage_Analog : public CChannelPageBase {
public:
    static constexpr UINT kTemplate = 6783;

    CChannelPropertyPage_Analog(CDirectShowController* controller, CWnd* parent, CChannelListStore* store);

    BOOL OnInitDialog() override;
    // The entry becomes the edited one (also after the controller tuned a channel).
    void ShowChannel(CHANNEL_LIST_ENTRY* entry);
    CHANNEL_LIST_ENTRY* EditedEntry() const { return m_entry; }
    uint16_t ScanState() const { return m_scanState; }
    const std::vector<StationName>& Stations() const { return m_stations; }

    void OnScanButton();
    void OnTimer(UINT_PTR id);
    void OnNumberChosen();
    void OnNameChosen();
    void OnNameTyped();
    void OnFineUp() { FineTune(1); }
    void OnFineDown() { FineTune(-1); }
    void OnFineReset();
    void OnAddChannel();
    void OnRemoveChannel();
    void OnMoveUp();
    void OnMoveDown();
    void OnImport();
    void OnExport();
    void OnDestroy();

protected:
    DECLARE_MESSAGE_MAP()
    // Neither Esc nor Enter closes a page.
    void OnCancel() override {}
    void OnOK() override {}

private:
    void FineTune(int steps);
    void TuneAtTunersFrequency();
    void ShowTuningValue();
    void FinishScan();
    void EnableEditing(bool enable);
    void RefreshWindowLine();

    CDirectShowController* m_controller;
    CHANNEL_LIST_ENTRY* m_entry = nullptr;
    uint16_t m_scanState = PAGE_SCAN_IDLE;
    std::vector<StationName> m_stations;
};
