// "Impostazioni programma": the program settings on four pages (playback,
// work folders, options, video output). The dialog edits a complete copy
// of the settings record; what must take effect at once waits in a list of
// pending actions that runs only after every page accepted its data, so
// that Cancel, or a refusal that keeps the dialog open, changes nothing.
// OK writes the copy into the live record and then switches the audio
// output, the video output mode, the darkening and the decoding.
#pragma once

#include "listeners/MonitorServices.h"
#include "settings/PropertyDialog.h"
#include "shell/SaveSampleBase.h"

#include <functional>
#include <string>
#include <vector>

struct ProjektInfo;

// The audio output choices.
constexpr int kDriverWaveOut = 1, kDriverDirectSound = 2, kDriverThird = 3;
constexpr int32_t kMinAudioBuffer = 32, kMaxAudioBuffer = 262144;
// The usages of the two video modes the settings choose.
constexpr int32_t VIDEO_USAGE_ARRANGER = 2, VIDEO_USAGE_PREVIEW = 1;

// The page a page selector opens: 0x0100 in the high 16 bits the folders,
// 0x0200 the options, 0xFF00 the page or control of the low 16 bits, any
// other the first page.
int32_t InitialPageOfSelector(uint32_t selector);
// The table of the four pages opening on a page selector.
PropertyPageTable SystemSettingsPageTable(uint32_t selector);

// A folder edited as the user typed it: trimmed, without its trailing
// separator (a root keeps it), resolved to a full path; with
// appendSeparator the stored form with one. Empty stays empty.
std::string NormalizeFolderText(const std::string& text, bool appendSeparator);
// The name a device's choice is kept under across runs ("DS-Treiber GUID").
GUID OutputDeviceGuid(const std::string& deviceName);
// Whether a changed folder may hold the program's data: fixed and network
// drives (and memory) may, removable, optical and unknown ones may not
// (the user is told). An empty folder passes with emptyAllowed.
bool CheckDataFolderDrive(const std::string& folder, bool emptyAllowed);

class CNewSystemPropertyDialog : public COrvexPropertyDialog {
public:
    CNewSystemPropertyDialog(const PropertyPageTable& table, SaveSampleBaseInfo* live, ProjektInfo* project,
                             CWnd* parent);
    ~CNewSystemPropertyDialog() override;

    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

    SaveSampleBaseInfo& WorkingCopy() { return m_copy; }
    int DriverChoice() const { return m_driver; }
    const VideoModeChoice& ArrangerMode() const { return m_arrangerMode; }
    const VideoModeChoice& CaptureMode() const { return m_captureMode; }
    bool ArrangerModeSet() const { return m_arrangerModeSet; }
    // The actions the last successful exchange left for OK, in order.
    size_t PendingActionCount() const { return m_pending.size(); }

    // The commands of the pages (each page forwards them here).
    void OnDriverChoice(UINT id);
    void OnBufferLess();
    void OnBufferMore();
    void OnAutoScroll();
    void OnBrowseFolder(UINT id);
    void OnBrowseProjects();
    void OnBrowseExports();
    void OnBrowseRecordings();
    void OnBrowseTvRecordings();
    void OnBrowseAudioImport();
    void OnBrowseDiscImages();
    void OnVideoStandardChoice(UINT id);
    void OnBackgroundUpdate();
    void OnShowHiddenNotes();
    void OnOnlineServicesSetup();
    void OnArrangerVideoModeChanged();
    void OnArrangerDeinterlaceChanged();
    void OnCaptureVideoModeChanged();
    void OnCaptureDeinterlaceChanged();
    void OnHdAcceleration();
    void OnWaveOutCaps();
    void OnHelp();
    void OnUpdateHelp(CCmdUI* ui);

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The groups of the exchange, each skipped where no page holds its controls.
    void ExchangeAudioOutput(CDataExchange* dx);
    void ExchangePlaybackOptions(CDataExchange* dx);
    void ExchangeFolders(CDataExchange* dx);
    void ExchangeVideoStandard(CDataExchange* dx);
    void ExchangeVideoModes(CDataExchange* dx);
    void ExchangeImageQuality(CDataExchange* dx);
    // One folder edit: false when the exchange failed; changed tells
    // whether the folder differs from the stored one.
    bool ExchangeFolder(CDataExchange* dx, int id, char* folder, bool* changed);
    void Later(std::function<void()> action) { m_pending.push_back(std::move(action)); }

    void FillDeviceList();
    void FillModeList(int listId, int32_t usage, int32_t selected);
    void FillDeinterlaceList(int listId, VideoModeChoice& choice);
    int32_t SelectedItemData(int listId);
    void EnableFieldOrder(int listId, int bottomId, int topId);
    void EnableDarkeningBox();
    void CheckRadioOf(unsigned id, bool checked);
    void StepBuffer(bool larger);
    int32_t& BufferOfDriver();

    void ApplyAudioDriver();
    void CopyIntoLiveRecord();

    SaveSampleBaseInfo m_copy{};
    SaveSampleBaseInfo* m_live;
    ProjektInfo* m_project;
    VideoModeChoice m_arrangerMode;
    VideoModeChoice m_captureMode;
    bool m_arrangerModeSet = false;
    int m_driver = kDriverWaveOut;
    int32_t m_cacheAtOpening = 0;
    std::vector<std::function<void()>> m_pending;
};

// The open settings dialog's working copy, or null.
SaveSampleBaseInfo* GetSystemSettingsWorkingCopy();
// True from a successful OK until its settings are applied.
bool IsApplyingSystemSettings();

// Runs the dialog for a project (null: the current one) on a page
// selector; true when closed with OK, after the settings were applied.
bool ShowSystemPropertyDialog(ProjektInfo* project, uint32_t selector);
// Asks (when asked to) whether to open the settings; false for "Annulla",
// else the dialog's answer, opened on the target control's page.
bool AskThenOpenSystemSettings(bool ask, UINT textId, int targetId);

void InstallSystemSettingsDialog();
void RemoveSystemSettingsDialog();
