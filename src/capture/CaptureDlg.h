// The capture dialog: the user picks a video and an audio device, watches
// the device's preview and levels, chooses a preset, an input and a time
// limit, records into files (or grabs stills, or single frames in the stop
// motion kind) and hands the recordings back to the capture run, which
// reads them through CCaptureDlgBase once the dialog has closed.
#pragma once

#include "capture/CaptureDlgBase.h"
#include "capture/RecordFiles.h"
#include "capture/RecordItemList.h"
#include "capture/RecordingLimits.h"
#include "capture/ZQUnknown.h"

#include "gui/controls/DataComboBox.h"
#include "gui/controls/Fader.h"
#include "gui/controls/PeakMeterCtrl.h"
#include "gui/controls/SpinButtonCtrl.h"
#include "gui/dialogs/PakoBeautyDialog.h"
#include "import/ProgressCallback.h"
#include "monitor/VideoModeOwner.h"
#include "tvcapture/VideoFormatRecord.h"

#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <vector>

class CDirectShowController;
class CScreenCaptureDlg;
class IMoniker;
class IZQCaptureController;
class IZQStatus;
struct CaptureDeviceOpenInfo;
struct ProjektInfo;
struct ScreenCaptureArea;

// Dialog kinds, also the template and the layout they select.
constexpr int CAPTURE_KIND_VIDEO = 2667, CAPTURE_KIND_SINGLE_FRAME = 2660;

// CaptureModeFlags: list the video devices, screen capture, hide only this
// dialog while the screen is recorded, check the overlay, passed on to the
// screen capture dialog.
constexpr int CAPTURE_MODE_VIDEO = 0x1, CAPTURE_MODE_SCREEN = 0x2, CAPTURE_MODE_HIDE_DIALOG_ONLY = 0x8,
              CAPTURE_MODE_CHECK_OVERLAY = 0x10, CAPTURE_MODE_SCREEN_OPTION = 0x20;

// CaptureRecordFlags of a record item.
constexpr int RECORD_VIDEO = 0x1, RECORD_AUDIO = 0x2, RECORD_SEPARATE_AUDIO = 0x4, RECORD_SCENES_AS_TAKES = 0x200,
              RECORD_IMPORT_SCENES = 0x400, RECORD_REMOVE_COMMERCIALS = 0x800, RECORD_CREATE_CHAPTERS = 0x1000,
              RECORD_SCENE_RECOGNITION = 0x40000, RECORD_FROM_SCREEN = 0x80000, RECORD_SCREEN_NO_AUDIO = 0x200000;

// The audio list's entry for the video device's own sound, and its "none".
constexpr uintptr_t VideoDeviceId_OwnAudio = 291, VideoDeviceId_None = 0;

// The window messages of the dialog: graph events (from the controller),
// a writer failure, the screen capture dialog's state, and the parent's
// notice that the dialog closed.
constexpr UINT WM_CAPTURE_WRITER_FAILED = 2061, WM_CAPTURE_SET_STATE = 2080, WM_CAPTURE_DIALOG_CLOSED = 2081;

// The choices the capture dialog keeps from one use to the next, mirrored
// in the program ini; cleared whenever a capture dialog is made.
struct CaptureSettings {
    char videoDriver[260];
    char audioDriver[260]; // empty: no audio
    char deviceDescription[1152];
    int32_t x;        // the bitmap height of the last output format
    int32_t y;        // its width
    double frameRate; // seconds per frame
    int32_t quality;
    int32_t timeLimit;
    int32_t flags; // CAPTURE_SETTINGS_NOTHING_STORED until stored
    int32_t trackerLeft, trackerRight, trackerTop, trackerBottom;
    int32_t dialogLeft, dialogRight, dialogTop, dialogBottom;
    int32_t screenCaptureFlags;
};
constexpr int32_t CAPTURE_SETTINGS_NOTHING_STORED = int32_t(0xFFFF0000u);
constexpr int32_t CAPTURE_SETTING_RECORD_AUDIO = 0x1, CAPTURE_SETTING_AUDIO_PREVIEW = 0x2,
                  CAPTURE_SETTING_VIDEO_PREVIEW = 0x4;
CaptureSettings& GetCaptureSettings();
// The program's capture controller while a capture dialog or the capture
// engine holds one open; null otherwise.
void SetCurrentCaptureController(CDirectShowController* controller);

// The recordings made while the dialog is open, newest first.
class CCaptureFileManager {
public:
    CRecordItemList& RecordItems() { return m_recordItems; }
    const CRecordItemList& RecordItems() const { return m_recordItems; }

private:
    CRecordItemList m_recordItems;
};

class CCaptureDlg : public CZQPako_BeautyDialog,
                    public CZQ_FaderListener,
                    public CCaptureDlgBase,
                    public CZQUnknown<IZQUserInterfaceCallback>,
                    public CZqVideoModeOwner,
                    public CCaptureFileManager,
                    public CZQ_BeautyDialogDesignerListener {
public:
    // openerCommand: the command the capture run was started with (0 without one).
    CCaptureDlg(int kind, CWnd* parent, int openerCommand, int modeFlags);
    ~CCaptureDlg() override;

    // ---- CCaptureDlgBase ----
    void SetProject(ProjektInfo* project) override;
    INT_PTR DoModal() override;
    int GetCommand() override { return m_OpenerCommand; }
    DWORD GetStoredCaptureFlags() override;
    int GetRecordedCount() override;
    bool IsBurnRequested() override { return GetBurnAfterRecording(); }
    bool GetRecordedItem(int index, RecordItem** item) override;
    bool IsItemRecorded(RecordItem* item) override;
    bool GetBurnAfterRecording() override { return m_BurnAfterRecording; }
    int GetBurnDiscType() override;

    // ---- IZQUserInterfaceCallback: only the status operation is the dialog's ----
    HRESULT SetProgressText(const char*, int32_t) override { return S_OK; }
    HRESULT OpenProgress(const char*, int32_t, int32_t) override { return S_OK; }
    HRESULT SetProgress(int32_t) override { return S_OK; }
    HRESULT CloseProgress() override { return S_OK; }
    HRESULT CloseUI() override { return S_OK; }
    HRESULT CheckContinue() override { return S_OK; }
    HRESULT ReportMessage(const char*, int32_t) override { return S_OK; }
    HRESULT SetMode(uint32_t id, void* data, uint32_t type) override { return OnStatusEvent(id, data, type); }
    HRESULT OnStatusEvent(uint32_t id, void* data, uint32_t type);

    // ---- CZqVideoModeOwner ----
    HRESULT GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId) override;
    IZqVideoMode** GetVideoModeSlot() override { return &m_VideoMode; }
    int32_t GetUsage() override;
    int32_t GetFallbackMode(int32_t) override { return -1; }

    // ---- CZQ_FaderListener ----
    void OnFaderPositionChanged(const CZQ_Sender& sender, long position, int) override;
    void OnFaderMouseButton(const CZQ_Sender&, int event, int) override { OnFaderEvent(event); }

    // ---- the dialog ----
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool LoadLayout(bool skipBinding);
    // The layout's "IDC_SPIN1" skins the start-time picker's own spin.
    void OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName, const RECT&, bool,
                               HWND*, int*, CZQControlTemplateCacheEntry* file) override;
    void SetupSpinButton(const tagsZQSPDescription& record);
    // The layout's names of the dialog's controls, after the designer's own.
    int GetControlId(const char* name) override;
    void SetRecordName(const char* folder);
    void ShowFileTitle();
    void ShowRecordFolder();
    void ReadFileTitle();
    void OnBrowseFolder();
    void OnVolumeControl();
    void OnRecordOptions();
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* dc);
    void ShowVideoStandard();
    void CloseCaptureDevice();

    // ---- device lists and device change ----
    HRESULT FillDeviceCombo(HWND combo, bool reserved, bool audio);
    static void ReleaseComboItems(HWND combo, bool skinned);
    HRESULT OpenCaptureDevice(const CaptureDeviceOpenInfo* record);
    HRESULT ChangeVideoDevice(bool defaultAudio);
    HRESULT ChangeAudioDevice();
    void UpdateDeviceControls();

    // ---- preview, presets, inputs and meters ----
    HRESULT StartPreview(bool reportErrors);
    HRESULT OnPreview(bool reportErrors);
    void OnVideoPreviewToggled();
    void OnAudioPreviewToggled();
    void FillPresetCombo();
    HRESULT SelectPresetFromCombo();
    void SelectCurrentPreset();
    void ShowPresetDescription();
    void OnPresetChanged();
    void StoreOutputFormat();
    void OnConfigure();
    void OnAdvanced();
    void OnTunerSettings();
    void OnNextInput();
    void OnPreviousInput();
    void ShowInputName();
    void UpdateTunerControls();
    void UpdatePeakMeters();
    void ResetPeakMeters();
    HRESULT GetPreviewRect(RECT* rect);

    // ---- settings and usage minutes ----
    void LoadCaptureSettings();
    int SaveCaptureSettings();
    void ApplyTunerSettings();
    void SaveTunerSettings();
    void CountCaptureMinutes(bool countPreview, bool countRecord);
    void CountPreviewMinutes(time_t now);
    void CountRecordMinutes(time_t now);

    // ---- recording start and end ----
    int GetRecordFlags();
    void MakeRecordFileNames(std::string* recordPath, std::string* wavePath);
    void StartRecording();
    // The record graph built for the item and run; on failure the preview is back.
    HRESULT RunRecordGraph(RecordItem* item);
    void StopRecording();
    void DiscardRecording();
    LRESULT OnNotify(UINT message, WPARAM wParam, LPARAM lParam);
    void EnableControls(bool recording);
    void ShowRecordStatsLabels(const GUID& subtype);

    // ---- screen recording ----
    void OpenScreenCaptureDialog(RecordItem* item);
    LRESULT SetState(WPARAM state, LPARAM data);
    void OnScreenCaptureStart(RecordItem* item);
    CScreenCaptureDlg* ScreenCaptureDialog() const { return m_ScreenCaptureDlg; }

    // ---- stills and single frames ----
    void CaptureStill();
    void FillFrameLengthCombo();
    void OnCaptureFrameButton();
    void CaptureFrame();
    void OnIntervalTick();
    void SetIntervalDuration();
    void OnFaderChanged(int controlId, long position);
    void OnFaderEvent(int event);
    void OnClickSoundToggled();

    // ---- progress, statistics and limits ----
    void OnTimer(UINT_PTR timerId);
    void UpdateVcrStatus();
    void OnTimeLimitToggled();
    int ReadTimeLimit();
    int ApplyTimeLimit();
    void OnTimedStartToggled();
    void ShowDiskUseLabel();

    // ---- state the parts share ----
    int Kind() const { return m_Kind; }
    int ModeFlags() const { return m_ModeFlags; }
    CDirectShowController* Controller() const { return m_Controller; }
    const std::string& RecordPath() const { return m_RecordPath; }
    // The controller's writer while one records (one reference), or null.
    static IUnknown* GetCurrentCaptureWriter();
    // The capture dialog that is open, or null.
    static CCaptureDlg* Current();

protected:
    DECLARE_MESSAGE_MAP()
    using CZQ_BeautyDialog::OnNotify;

    int m_Kind;
    int m_ModeFlags;
    int m_OpenerCommand;
    ProjektInfo* m_Project = nullptr;
    CDirectShowController* m_Controller = nullptr;
    IZQStatus* m_ControllerStatus = nullptr;
    std::string m_RecordPath;              // folder + title (+ extension)
    HWND m_RecorderStatusWindow = nullptr; // the TV recorder's "VCR Status", when it shows one
    bool m_Recording = false;
    // The explorer's lock before this recording locked it, handed back at its end.
    bool m_explorerWasLocked = false;
    bool m_PreviewRunning = false;
    bool m_Modal = false;
    INT_PTR m_ResultOverride = 0;
    RecordItem* m_CurrentRecordItem = nullptr;
    bool m_TimeLimitOn = false;
    int m_TimeLimit = 0; // minutes, or seconds of the single-frame interval
    int m_TimeLimitGeneration = 0;
    int m_TimeLimitHandedOver = 0;
    bool m_TimedStartOn = false;
    bool m_BurnAfterRecording = false;
    int m_BurnNoticeCount = 0;
    uint16_t m_VideoInputType = 2;    // composite
    uint16_t m_AudioInputType = 4097; // line input
    VIDEOINFOHEADER2 m_OutputFormat{};
    int m_PeakLeft = 0, m_PeakRight = 0;
    int m_Quality = 0;
    int64_t m_FreeSpaceBaseline = 0;
    int m_LastGoodPreset = -1;
    IZqVideoMode* m_ScreenVideoMode = nullptr;
    CScreenCaptureDlg* m_ScreenCaptureDlg = nullptr;
    RECT m_CaptureSize{}; // right and bottom: the size the screen is recorded with
    double m_ScreenAspect = 1.0;
    std::vector<HWND> m_HiddenPopups;
    time_t m_PreviewStamp = 0, m_RecordStamp = 0;
    int m_FramesPerPicture = 1; // -1: interval
    uint16_t m_IntervalTicks = 0;
    IZqVideoMode* m_VideoMode = nullptr;

    CDataComboBox m_VideoCombo, m_AudioCombo, m_PresetCombo, m_FrameLengthCombo;
    CZQ_PeakMeterCtrl m_LeftMeter, m_RightMeter;
    CZQ_Fader m_QualityFader;
    CZQ_SpinButtonCtrl m_StartTimeSpin;

private:
    bool IsScreenSource() const;
    // The PVR card whose video decoder takes its SCART socket.
    bool IsPvrCardOnScart() const;
    std::string ModeSection() const;
    void StopGraphAndPreview();
    void StepInput(int step);
    void SetCaption(const std::string& text);
    // The stored device in the video list: by display and friendly name, else by the start of its text.
    void SelectStoredVideoDevice();
    // The audio entry of that text; the last entry ("no recording") for an empty one.
    void SelectAudioDeviceByName(const char* name);
    // The open controller's device names into the stored settings.
    void StoreDeviceNames();
    // The audio list's choice handed to the controller, and the sound check boxes after it.
    HRESULT UseSelectedAudioDevice();
    static void SetCurrentController(CDirectShowController* controller);

    // ---- added for recording, progress and stills (CaptureDlgRecording.cpp,
    // CaptureDlgProgress.cpp, CaptureDlgStills.cpp): their own state and helpers
    CaptureLoadStatistics m_LoadStatistics;
    RecordClock m_RecordClock;
    // Serialises still captures: a second one waits while the first waits for its frame.
    static std::recursive_mutex s_StillLock;
    // The time limit of the edit against the preset's data rate; false (and the limit off) when invalid.
    bool CheckTimeLimitForStart();
    // The files the writer made (without a writer: the record file), attached to the current record item.
    void AttachRecordedFiles(const std::vector<std::string>& names);
    void AttachRecordedFile(const std::string& path);
    // The device list refilled and the device opened again after it was unplugged.
    void ReopenLostDevice();
    void ShowRecordingProgress(const GUID& subtype);
    // The device's or its remote's record button: "Stop" while recording, else "Record".
    void PressRecordButton();
    void ShowFrameCounts(int64_t delivered);
    void ShowFreeSpace(const GUID& subtype, int64_t audioBytes, int64_t videoBytes);
    void StopIntervalCapture();

    // ---- added for screen recording (CaptureDlgScreen.cpp)
    // The program's windows (or this dialog alone) hidden and shown around a screen recording.
    void HideProgramWindows();
    void ShowProgramWindows();
    // The video output for the screen recording; false when the user gave up.
    bool TakeScreenOverlay();
    ScreenCaptureArea ScreenArea(bool stopping);
    void HandScreenAreaToSource(const ScreenCaptureArea& area, const char* trace);
    void RestoreScreenWriterSize();
    // A limit reached: the screen capture dialog told to stop; false when it was told already.
    bool EndScreenRecordingByLimit();
};

// The text of a peak level (16-bit units) in whole dB, truncated; silence
// shows the floor.
constexpr int kPeakLevelFloorDb = -96;
std::string FormatPeakLevel(int level);

// The program-wide single-frame options: bit 31 plays a click per picture;
// and the stored picture quality (10..100).
constexpr uint32_t kSingleFrameClickSound = 0x80000000u;
uint32_t& SingleFrameOptions();
int& SingleFrameQuality();

// Control ids of the capture dialogs; the layout files name them so.
#define TEV_CAPTURE_DLG_CONTROLS(X)                                                                                    \
    X(IDC_CAP_VIDEO_DEVICE, 812)                                                                                       \
    X(IDC_CAP_AUDIO_DEVICE, 813)                                                                                       \
    X(IDC_CAP_FILE_TITLE, 1197)                                                                                        \
    X(IDC_CAP_FILE_TITLE2, 954)                                                                                        \
    X(IDC_CAP_RECORD_FOLDER, 1196)                                                                                     \
    X(IDC_CAP_BROWSE, 874)                                                                                             \
    X(IDC_CAP_PRESET, 1198)                                                                                            \
    X(IDC_CAP_CONFIGURE, 4392)                                                                                         \
    X(IDC_CAP_PRESET_INFO, 4393)                                                                                       \
    X(IDC_CAP_ADVANCED, 1016)                                                                                          \
    X(IDC_CAP_RECORD_OPTIONS, 4394)                                                                                    \
    X(IDC_CAP_TUNER, 3474)                                                                                             \
    X(IDC_CAP_NEXT_INPUT, 3472)                                                                                        \
    X(IDC_CAP_PREVIOUS_INPUT, 3473)                                                                                    \
    X(IDC_CAP_INPUT_NAME, 1199)                                                                                        \
    X(IDC_CAP_INPUT_LABEL, 2190)                                                                                       \
    X(IDC_CAP_TIMED_START, 1019)                                                                                       \
    X(IDC_CAP_START_TIME, 1020)                                                                                        \
    X(IDC_CAP_TIME_LIMIT, 993)                                                                                         \
    X(IDC_CAP_TIME_LIMIT_EDIT, 3987)                                                                                   \
    X(IDC_CAP_TIME_LIMIT_UNIT, 4525)                                                                                   \
    X(IDC_CAP_RECORD, 1013)                                                                                            \
    X(IDC_CAP_STOP, 108)                                                                                               \
    X(IDC_CAP_PREVIEW, 32806)                                                                                          \
    X(IDC_CAP_SNAPSHOT, 1018)                                                                                          \
    X(IDC_CAP_VOLUME, 1017)                                                                                            \
    X(IDC_CAP_PEAK_LEFT, 1200)                                                                                         \
    X(IDC_CAP_PEAK_RIGHT, 1201)                                                                                        \
    X(IDC_CAP_PEAK_LEFT_TEXT, 1031)                                                                                    \
    X(IDC_CAP_PEAK_RIGHT_TEXT, 1032)                                                                                   \
    X(IDC_CAP_RECORD_TIME, 963)                                                                                        \
    X(IDC_CAP_FREE_SPACE, 968)                                                                                         \
    X(IDC_CAP_DISK_USE, 973)                                                                                           \
    X(IDC_CAP_AUDIO_SIZE, 966)                                                                                         \
    X(IDC_CAP_VIDEO_SIZE, 967)                                                                                         \
    X(IDC_CAP_FRAMES, 965)                                                                                             \
    X(IDC_CAP_CPU, 972)                                                                                                \
    X(IDC_CAP_DISK_USE_LABEL, 4584)                                                                                    \
    X(IDC_CAP_AUDIO_SIZE_LABEL, 4585)                                                                                  \
    X(IDC_CAP_VIDEO_SIZE_LABEL, 4586)                                                                                  \
    X(IDC_CAP_VIDEO_ON, 962)                                                                                           \
    X(IDC_CAP_AUDIO_PREVIEW, 956)                                                                                      \
    X(IDC_CAP_RECORD_AUDIO, 961)                                                                                       \
    X(IDC_CAP_UNUSED_CHECK, 964)                                                                                       \
    X(IDC_CAP_SYNC_INSERT, 1235)                                                                                       \
    X(IDC_CAP_SYNC_DROP, 1236)                                                                                         \
    X(IDC_CAP_FINAL_RATE, 1237)                                                                                        \
    X(IDC_CAP_FINAL_FRAME_RATE, 1238)                                                                                  \
    X(IDC_CAP_SYNC_INSERT_VALUE, 1126)                                                                                 \
    X(IDC_CAP_SYNC_DROP_VALUE, 1127)                                                                                   \
    X(IDC_CAP_FINAL_RATE_VALUE, 1128)                                                                                  \
    X(IDC_CAP_FINAL_FRAME_RATE_VALUE, 1129)                                                                            \
    X(IDC_CAP_CLOSE, 4283)                                                                                             \
    X(IDC_CAP_CAPTION, 4284)                                                                                           \
    X(IDC_CAP_QUALITY, 1014)                                                                                           \
    X(IDC_CAP_FRAME_LENGTH, 1203)                                                                                      \
    X(IDC_CAP_CAPTURE_FRAME, 109)                                                                                      \
    X(IDC_CAP_INTERVAL, 110)                                                                                           \
    X(IDC_CAP_INTERVAL_STOP, 4506)                                                                                     \
    X(IDC_CAP_INTERVAL_INFO, 6573)                                                                                     \
    X(IDC_CAP_FRAME_LENGTH_LABEL, 2221)                                                                                \
    X(IDC_CAP_CLICK_SOUND, 2493)                                                                                       \
    X(IDC_CAP_VIDEO_STANDARD, 2232)                                                                                    \
    X(IDC_CAP_TUNER_FRAME, 5078)                                                                                       \
    X(IDC_CAP_BORDER, 1250)                                                                                            \
    X(IDC_CAP_DEVICE_LABEL, 4509)                                                                                      \
    X(IDC_CAP_NAME_LABEL, 4511)                                                                                        \
    X(IDC_CAP_QUALITY_LABEL, 1029)                                                                                     \
    X(IDC_CAP_AUDIO_LABEL, 4510)                                                                                       \
    X(IDC_CAP_TIME_LIMIT_LABEL, 4514)                                                                                  \
    X(IDC_CAP_RECORD_SETTINGS, 1015)                                                                                   \
    X(IDC_CAP_OPTION_996, 996)

enum CaptureDlgControl : int {
#define TEV_CAPTURE_CONTROL_ID(name, id) name = id,
    TEV_CAPTURE_DLG_CONTROLS(TEV_CAPTURE_CONTROL_ID)
#undef TEV_CAPTURE_CONTROL_ID
};

// Timers of the dialog window.
constexpr UINT_PTR CAPTURE_TIMER_FAST = 1, CAPTURE_TIMER_INTERVAL = 2, CAPTURE_TIMER_SECOND = 3,
                   CAPTURE_TIMER_METERS = 2091;
