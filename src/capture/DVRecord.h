// The DV recording dialog: the user picks the camcorder, the file title
// and folder, drives the tape (play, stop, pause, wind, rewind, steps, go
// to a time code), records at once or schedules recordings between start
// and end points on the tape (recorded unattended by the batch), and
// watches the recording's figures. The capture run opens it with the DV
// device controller and reads the recorded jobs back once it closed.
#pragma once

#include "capture/CaptureRun.h"
#include "capture/DVRecordJobs.h"
#include "capture/ZQUnknown.h"

#include "gui/dialogs/PakoBeautyDialog.h"
#include "import/ProgressCallback.h"
#include "monitor/VideoModeOwner.h"
#include "platform/mfc/Collections.h"
#include "transport/controls/OwnerDrawnButtons.h"

#include <cstdint>
#include <mutex>
#include <string>

class IZQDVController;
class IZQStatus;
class CDVRecordList;
struct ProjektInfo;

constexpr UINT IDD_DV_RECORD = 2670;

// The controls of dialog 2670 the dialog reads and sets.
enum : int {
    IDC_DVR_DEVICE = 812,
    IDC_DVR_RECORD_AUDIO = 961,
    IDC_DVR_AUDIO_PREVIEW = 956,
    IDC_DVR_TITLE = 954,
    IDC_DVR_FOLDER = 955,
    IDC_DVR_CHOOSE_FOLDER = 103,
    IDC_DVR_START_TAPE = 1202,
    IDC_DVR_VIDEO_PREVIEW = 962,
    IDC_DVR_ORIGINAL_SIZE = 836,
    IDC_DVR_DEVICE_OPTIONS = 104,
    IDC_DVR_OUTPUT_OPTIONS = 105,
    IDC_DVR_STANDARD = 2232,
    IDC_DVR_RECORD_LIST = 837,
    IDC_DVR_SET_START = 834,
    IDC_DVR_SET_END = 835,
    IDC_DVR_ENTER_POINTS = 8554,
    IDC_DVR_RECORD = 106,
    IDC_DVR_STOP = 110,
    IDC_DVR_PREVIEW_AREA = 1250,
    IDC_DVR_PREVIEW_FRAME = 4252,
    IDC_DVR_SNAPSHOT = 1018,
    IDC_DVR_TAPE_STOP = 198,
    IDC_DVR_TAPE_PAUSE = 203,
    IDC_DVR_TAPE_PLAY = 197,
    IDC_DVR_TAPE_STEP_BACK = 201,
    IDC_DVR_TAPE_STEP_FORWARD = 202,
    IDC_DVR_TAPE_REWIND = 199,
    IDC_DVR_TAPE_WIND = 200,
    IDC_DVR_ATN = 953,
    IDC_DVR_HOURS = 969,
    IDC_DVR_MINUTES = 189,
    IDC_DVR_SECONDS = 970,
    IDC_DVR_FRAMES = 971,
    IDC_DVR_GOTO = 399,
    IDC_DVR_TAPE_LABEL = 2135,
    IDC_DVR_RECORD_TIME = 963,
    IDC_DVR_TOTAL = 964,
    IDC_DVR_FREE = 968,
    IDC_DVR_PICTURES = 965,
    IDC_DVR_AUDIO = 966,
    IDC_DVR_VIDEO = 967,
    IDC_DVR_POST_OPTIONS = 4394,
    IDC_DVR_DROP_SCENE = 401,
    IDC_DVR_REFINE_SCENES = 981,
    IDC_DVR_CLOSE = 4283,
    IDC_DVR_TITLE_TEXT = 4284,
};

// The dialog's own messages: deferred notifications of the device's threads.
constexpr UINT WM_DVR_DEFERRED = 2061, WM_DVR_UPDATE_STATUS = 0x403;

class CDVRecord : public CZQPako_BeautyDialog,
                  public CCaptureDlgBase,
                  public CZQUnknown<IZQUserInterfaceCallback>,
                  public IDVRecordJobOwner {
public:
    // The device stays the caller's (the capture run holds it while the dialog lives).
    CDVRecord(UINT dialogId, IZQDVController* device, DWORD captureFlags, const CaptureDialogParameters* parameters,
              CWnd* parent);
    ~CDVRecord() override;

    // ---- CCaptureDlgBase
    void SetProject(ProjektInfo* project) override;
    INT_PTR DoModal() override { return CZQPako_BeautyDialog::DoModal(); }
    int GetCommand() override { return m_command; }
    DWORD GetStoredCaptureFlags() override { return m_captureFlags; }
    int GetRecordedCount() override { return m_jobs.CountRecorded(); }
    bool IsBurnRequested() override { return GetBurnAfterRecording(); }
    bool GetRecordedItem(int index, RecordItem** item) override;
    bool IsItemRecorded(RecordItem* item) override { return item && CDVRecordJobList::IsJobRecorded(item); }
    bool GetBurnAfterRecording() override { return m_burnAfterRecording != 0; }
    int GetBurnDiscType() override;

    // ---- IZQUserInterfaceCallback
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT SetProgressText(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override;
    HRESULT SetProgress(int32_t) override { return 0; }
    HRESULT CloseProgress() override;
    HRESULT CloseUI() override { return E_NOTIMPL; }
    HRESULT CheckContinue() override { return E_NOTIMPL; }
    HRESULT ReportMessage(const char*, int32_t) override { return E_NOTIMPL; }
    HRESULT SetMode(uint32_t code, void* data, uint32_t size) override;

    // ---- IDVRecordJobOwner
    DWORD CurrentCaptureFlags() override { return GetCaptureFlags(); }
    HWND PreviewWindow() override;
    bool FileNameTaken(const char* videoName) override;
    void ShowMessage(UINT id) override;
    bool AskStartAndEnd(uint32_t* start, uint32_t* end, double frameRate) override;
    std::string CaptureFolder() override;

    // ---- the dialog
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD GetCaptureFlags();
    double GetFrameRate();
    CDVRecordJobList& Jobs() { return m_jobs; }
    CSceneFinderProxy& SceneSink() { return m_sceneSink; }
    const std::string& CapturePath() const { return m_capturePath; }
    const std::string& LayoutFile() const { return m_layoutFile; }
    CDVRecordList* RecordList() const { return m_recordList; }

    void OnRecord();
    void OnStop();
    void OnSnapshot();
    void OnTransportButton(int id);
    void OnGotoPosition();
    void UpdateStatus();
    // The preview at the video's own size in a window of its own, or back in the dialog.
    void ToggleOriginalSize();
    bool OriginalSize() const { return m_originalSize; }

protected:
    DECLARE_MESSAGE_MAP()

private:
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    void OnDeviceChanged();
    void OnVideoPreviewToggled();
    void OnChooseFolder();
    void OnPositionEdited(int id);
    void OnSetStartPoint();
    void OnSetEndPoint();
    void OnEnterStartEndPoints();
    void OnDropScene();
    void OnPostRecordingOptions();
    void OnOutputOptions();
    void OnDeviceOptions();
    void OnDeferred(WPARAM code);
    void OnGraphEvent();

    bool LoadLayout();
    void BindTapeButtons();
    void FillDeviceList();
    void PassVideoWindow();
    RECT PreviewRect();
    HRESULT RefreshPreview();
    void ApplyCaptureFlags();
    void EnableControls(bool enable, bool transportGroup);
    void ShowFileTitle();
    void ShowFolder();
    void ReadFileTitle();
    void MakeFileNames(std::string* videoName, std::string* audioName);
    void NextFileName(bool force);
    bool CheckTarget();
    void StartRecording(bool startTape);
    // Ends the recording at once and deletes what it wrote.
    void AbortRecording();
    void OnDeviceLost();
    std::string DeviceSettingsKey();
    HRESULT LoadDeviceSettings(int32_t mode);
    HRESULT SaveDeviceSettings(int32_t mode);
    int32_t StopTapeAndRecording();
    RecordItem* TakeNewestJob(int32_t position);
    void FinishNewestJob(int32_t position);
    void RefreshFreeSpace();
    std::string DlgText(int id);
    void ShowRecordList(int mode);

    // A tape button shows its picture, dotted over while it is disabled.
    class CTapeButton final : public COwnerDrawnButton {
    public:
        void DrawItem(LPDRAWITEMSTRUCT item) override;
    };

    // The preview's claim on the program's video output while the dialog lives.
    class CZQOverlayOwner final : public CZqVideoModeOwner {
    public:
        explicit CZQOverlayOwner(CDVRecord& dialog) : m_dialog(dialog) {}
        ~CZQOverlayOwner() override;
        HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override;
        IZqVideoMode** GetVideoModeSlot() override { return &m_mode; }
        int32_t GetUsage() override { return VIDEO_USAGE_PLAYBACK; }
        int32_t GetFallbackMode(int32_t) override { return -1; }

    private:
        CDVRecord& m_dialog;
        IZqVideoMode* m_mode = nullptr;
    };

    CDVRecordJobList m_jobs;
    CSceneFinderProxy m_sceneSink;
    uint64_t m_freeBytes = 0;
    int32_t m_shownHours = -1, m_shownAtn = -1, m_shownMinutes = -1, m_shownSeconds = -1, m_shownFrames = -1;
    DWORD m_captureFlags;
    bool m_hasTransport = false;
    CTapeButton m_tapeButtons[7];
    int32_t m_burnAfterRecording = 0;
    bool m_originalSize = false;
    int32_t m_postRecordingOptions = 0;
    CDVRecordList* m_recordList = nullptr;
    IZQDVController* m_device;
    IZQStatus* m_status = nullptr;
    std::string m_title, m_layoutFile;
    int m_command = 0;
    bool m_postProcessing = false;
    bool m_stoppedAutomatically = false;
    bool m_stopRequested = false;
    std::recursive_mutex m_lock;
    std::string m_capturePath;
    double m_frameRate = -1.0;
    UINT m_dialogId;
    CZQOverlayOwner m_overlayOwner{*this};
};

// Installs the DV recording dialog for the capture run's DV command.
void InstallDvRecordDialog();
