// The capture dialog's life: construction, the layout and its bindings,
// the start-up order of OnInitDialog, OK, Cancel and destruction, the
// operations the capture run reads it through, and the COM and video-mode
// parts.
#include "capture/CaptureDlg.h"

#include "model/ExplorerServices.h"
#include "capture/BrowserCapture.h"
#include "capture/ScreenCaptureDlg.h"
#include "capture/SoundSettings.h"
#include "capture/CaptureDlgControls.h"
#include "capture/CaptureOptions.h"
#include "capture/CapturePaths.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "platform/mfc/Frame.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "listeners/TvRecorderServices.h"
#include "monitor/VideoModeCreation.h"
#include "monitor/VideoModeSettings.h"
#include "core/ProgramOptions.h"
#include "shell/WorkFolders.h"
#include "tvcapture/DirectShowController.h"

#include <cstring>
#include <filesystem>

namespace {

constexpr UINT IDS_CAPTION_SINGLE_FRAME = 7090, IDS_CAPTION_VIDEO = 7091, IDS_CAPTION_SCREEN = 7981;
constexpr UINT IDS_INTERVAL = 7095, IDS_VIDEO_SOURCE = 7093, IDS_SAVE_PICTURE_AS = 7094, IDS_PICTURE_QUALITY = 7092;
constexpr UINT IDS_FREE_SPACE = 3252, IDS_FRAMES = 3253, IDS_AUDIO_SIZE = 3250, IDS_VIDEO_SIZE = 3251;
constexpr UINT IDS_PAL = 3652, IDS_NTSC = 3653, IDS_RECORD_FOLDER_TITLE = 3271;

// One settings record shared by all capture dialogs: the constructor resets it, OnInitDialog loads
// it, OnOK and OnDestroy write the dialog's state back.
CaptureSettings g_captureSettings;
CCaptureDlg* g_currentCaptureDialog = nullptr;
// Set apart from the dialog pointer, because GetCurrentCaptureWriter is called without a dialog at
// hand. It holds no reference of its own, so CloseCaptureDevice has to clear it.
CDirectShowController* g_currentCaptureController = nullptr;

bool HasMainFrame() { return GetMainFrameServices().GetMainFrame() != nullptr; }

void ResetCaptureSettings()
{
    std::memset(&g_captureSettings, 0, sizeof g_captureSettings);
    // After zeroing, a flags word of 0 would read as three unchecked boxes. The mark lets
    // OnInitDialog tell "never saved" from "all switched off" and choose its defaults.
    g_captureSettings.flags = CAPTURE_SETTINGS_NOTHING_STORED;
}

} // namespace

CaptureSettings& GetCaptureSettings() { return g_captureSettings; }

CCaptureDlg* CCaptureDlg::Current() { return g_currentCaptureDialog; }

void CCaptureDlg::SetCurrentController(CDirectShowController* controller) { SetCurrentCaptureController(controller); }

void SetCurrentCaptureController(CDirectShowController* controller) { g_currentCaptureController = controller; }

uint32_t& SingleFrameOptions()
{
    // Lives as long as the program, so the choice outlasts the dialog; callers change it through
    // the reference.
    static uint32_t options = 0;
    return options;
}

int& SingleFrameQuality()
{
    static int quality = 73;
    return quality;
}

// The entries with two calls run them from left to right: a new device is opened first and the
// preview is started on it afterwards. A changed file title likewise shows the folder before the
// title is read.
BEGIN_MESSAGE_MAP(CCaptureDlg, CZQPako_BeautyDialog)
    ON_BN_CLICKED(IDC_CAP_STOP, StopRecording)
    ON_BN_CLICKED(IDC_CAP_RECORD, StartRecording)
    ON_BN_CLICKED(IDC_CAP_BROWSE, OnBrowseFolder)
    ON_BN_CLICKED(IDC_CAP_CONFIGURE, OnConfigure)
    ON_BN_CLICKED(IDC_CAP_ADVANCED, OnAdvanced)
    ON_CONTROL(CBN_SELCHANGE, IDC_CAP_PRESET, OnPresetChanged)
    ON_WM_TIMER()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_CAP_VOLUME, OnVolumeControl)
    ON_BN_CLICKED(IDC_CAP_VIDEO_ON, OnVideoPreviewToggled)
    ON_BN_CLICKED(IDC_CAP_AUDIO_PREVIEW, OnAudioPreviewToggled)
    TEV_MSG_ENTRY(WM_COMMAND, CBN_SELCHANGE, IDC_CAP_VIDEO_DEVICE, IDC_CAP_VIDEO_DEVICE,
                  (self->ChangeVideoDevice(true), self->StartPreview(true)))
    TEV_MSG_ENTRY(WM_COMMAND, CBN_SELCHANGE, IDC_CAP_AUDIO_DEVICE, IDC_CAP_AUDIO_DEVICE,
                  (self->ChangeAudioDevice(), self->StartPreview(true)))
    ON_BN_CLICKED(IDC_CAP_TIME_LIMIT, OnTimeLimitToggled)
    TEV_MSG_ENTRY(WM_COMMAND, EN_KILLFOCUS, IDC_CAP_TIME_LIMIT_EDIT, IDC_CAP_TIME_LIMIT_EDIT, self->ApplyTimeLimit())
    ON_BN_CLICKED(IDC_CAP_TIMED_START, OnTimedStartToggled)
    ON_BN_CLICKED(IDC_CAP_NEXT_INPUT, OnNextInput)
    ON_BN_CLICKED(IDC_CAP_PREVIOUS_INPUT, OnPreviousInput)
    ON_BN_CLICKED(IDC_CAP_TUNER, OnTunerSettings)
    ON_BN_CLICKED(IDC_CAP_RECORD_OPTIONS, OnRecordOptions)
    ON_BN_CLICKED(IDC_CAP_CLICK_SOUND, OnClickSoundToggled)
    ON_BN_CLICKED(IDC_CAP_SNAPSHOT, CaptureStill)
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, IDC_CAP_FILE_TITLE2, IDC_CAP_FILE_TITLE2,
                  (self->ShowRecordFolder(), self->ReadFileTitle()))
    TEV_MSG_ENTRY(WM_COMMAND, EN_CHANGE, IDC_CAP_FILE_TITLE, IDC_CAP_FILE_TITLE,
                  (self->ShowRecordFolder(), self->ReadFileTitle()))
    ON_BN_CLICKED(IDC_CAP_CLOSE, OnCancel)
    ON_BN_CLICKED(IDC_CAP_CAPTURE_FRAME, OnCaptureFrameButton)
    ON_BN_CLICKED(IDC_CAP_INTERVAL, OnCaptureFrameButton)
END_MESSAGE_MAP()

CCaptureDlg::CCaptureDlg(int kind, CWnd* parent, int openerCommand, int modeFlags)
    : CZQPako_BeautyDialog(CAPTURE_KIND_VIDEO, parent), CZQUnknown<IZQUserInterfaceCallback>("CDVRecord"), m_Kind(kind),
      m_ModeFlags(modeFlags ? modeFlags : (kind == CAPTURE_KIND_VIDEO ? 23 : 5)), m_OpenerCommand(openerCommand)
{
    // Matched by Deactivate(0) in the destructor. The base class is given the video kind as its
    // template whatever the kind asked for; m_Kind keeps the real one. A mode of 0 stands for the
    // default, 23 for the video kind and 5 for the others.
    Activate(0);
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    std::string folder;
    GetPathSettingStr(kWorkFolderCapture, project, &folder, 0);
    // A project the user has named lends its file name without folder and extension, so "Trip.xyz"
    // gives "Trip"; otherwise a default title is used.
    const std::string title = project && project->pi_UserNamed
                                  ? std::filesystem::path(project->pi_FileName).stem().string()
                                  : DefaultRecordTitle();
    m_RecordPath = MakeUniqueCapturePath((std::filesystem::path(folder) / title).string(), true, true, false);
    ResetCaptureSettings();
}

CCaptureDlg::~CCaptureDlg()
{
    if (GetSafeHwnd())
        DestroyWindow();
    Deactivate(0);
    if (m_CurrentRecordItem)
        m_CurrentRecordItem->Release();
    if (m_ScreenVideoMode)
        m_ScreenVideoMode->Release();
    delete m_ScreenCaptureDlg;
    // CloseCaptureDevice normally has released this and set it to null. It returns early without a
    // controller, so a status object left over in that case is released here.
    if (m_ControllerStatus)
        m_ControllerStatus->Release();
    ForgetBrowserCapture(this);
}

// ---- the capture run's view ---------------------------------------------------------------

void CCaptureDlg::SetProject(ProjektInfo* project)
{
    // The project is taken over even when null, but the record path follows it only when the user
    // has named it.
    m_Project = project;
    if (!project || !project->pi_UserNamed)
        return;
    const std::filesystem::path old(m_RecordPath);
    const std::string title = std::filesystem::path(project->pi_FileName).stem().string();
    // Only the title changes; folder and extension stay. With the path D:\Cap\Old.avi and a
    // project named Trip, D:\Cap\Trip.avi is what goes into the search for a unique path.
    m_RecordPath = MakeUniqueCapturePath((old.parent_path() / (title + old.extension().string())).string(), true, true,
                                         false);
    // This may be called before the window exists; the controls are then filled later by
    // OnInitDialog from the same path.
    if (GetSafeHwnd()) {
        ShowFileTitle();
        ShowRecordFolder();
    }
}

INT_PTR CCaptureDlg::DoModal()
{
    m_TimeLimitGeneration = 0;
    // Has to be set before the base call: the window is destroyed inside it, and PostNcDestroy
    // would otherwise delete the object while this method still needs it.
    m_Modal = true;
    const INT_PTR result = CZQPako_BeautyDialog::DoModal();
    // An override other than 0 takes precedence over the value given to EndDialog, so 0 cannot be
    // used as an override.
    return m_ResultOverride ? m_ResultOverride : result;
}

DWORD CCaptureDlg::GetStoredCaptureFlags()
{
    // Without a current item the caller gets -1 as a DWORD, that is 0xFFFFFFFF with every flag bit
    // set. Test for this value before testing single flags.
    int flags = -1;
    if (m_CurrentRecordItem)
        flags = m_CurrentRecordItem->recordFlags;
    return DWORD(flags);
}

int CCaptureDlg::GetRecordedCount() { return int(RecordItems().GetCount()); }

bool CCaptureDlg::GetRecordedItem(int index, RecordItem** item) { return RecordItems().GetItemAt(index, item); }

bool CCaptureDlg::IsItemRecorded(RecordItem* item) { return CRecordItemList::IsKind8Item(item); }

int CCaptureDlg::GetBurnDiscType() { return PostRecordingSettings::Load().burnDiscType; }

IUnknown* CCaptureDlg::GetCurrentCaptureWriter()
{
    IZQVideoExport* writer = g_currentCaptureController ? g_currentCaptureController->Writer() : nullptr;
    if (!writer)
        return nullptr;
    // The caller gets a reference of its own and must release it, which keeps the writer alive
    // even if the dialog closes its device meanwhile.
    writer->AddRef();
    return writer;
}

// ---- start-up -----------------------------------------------------------------------------

int CCaptureDlg::GetControlId(const char* name)
{
    // The base class's lookup comes first; the table below serves only names it answers with -1. A
    // null name goes no further, since strcmp could not take it.
    const int id = CZQPako_BeautyDialog::GetControlId(name);
    if (id != -1 || !name)
        return id;
    static const struct {
        const char* name;
        int id;
    } named[] = {
#define TEV_CAPTURE_CONTROL_NAME(name, id) {#name, id},
        TEV_CAPTURE_DLG_CONTROLS(TEV_CAPTURE_CONTROL_NAME)
#undef TEV_CAPTURE_CONTROL_NAME
    };
    // The comparison is case-sensitive. A known name still yields -1 when this dialog has no such
    // control, because the layouts of the dialog kinds differ.
    for (const auto& control : named)
        if (std::strcmp(control.name, name) == 0)
            return GetDlgItem(control.id) ? control.id : -1;
    return -1;
}

bool CCaptureDlg::LoadLayout(bool skipBinding)
{
    if (!skipBinding) {
        // The bindings are registered before LoadDialogLayout runs, and the member controls are
        // used only after it.
        RegisterControlName("IDC_FRAME1", IDC_CAP_TUNER_FRAME, nullptr, this);
        RegisterControlName("IDC_DV_REC_DEVICECOMBO", IDC_CAP_VIDEO_DEVICE, &m_VideoCombo, this);
        RegisterControlName("IDC_DV_REC_AUDIOCOMBO", IDC_CAP_AUDIO_DEVICE, &m_AudioCombo, this);
        RegisterControlName("IDC_COMBO_CAPTURE_PRESET", IDC_CAP_PRESET, &m_PresetCombo, this);
        RegisterControlName("IDC_STATIC_CAPTURE_PEAKLEFT", IDC_CAP_PEAK_LEFT, &m_LeftMeter, this);
        RegisterControlName("IDC_STATIC_CAPTURE_PEAKRIGHT", IDC_CAP_PEAK_RIGHT, &m_RightMeter, this);
        RegisterControlName("IDC_SLIDER_CAPTURE", IDC_CAP_QUALITY, &m_QualityFader, this);
        RegisterControlName("IDC_COMBO_CAPTURE_FRAMELENGTH", IDC_CAP_FRAME_LENGTH, &m_FrameLengthCombo, this);
    }
    // Event 6: a control the designer does not make itself.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 5);
    // The single-frame kind is tested first and ignores the mode. For the others both bits are
    // masked out together, so the screen layout is taken only when the screen bit is set and the
    // video bit is not; with both set the general layout is used.
    const char* file = m_Kind == CAPTURE_KIND_SINGLE_FRAME ? "CStopMotionCaptureDlg.ini"
                       : (m_ModeFlags & (CAPTURE_MODE_SCREEN | CAPTURE_MODE_VIDEO)) == CAPTURE_MODE_SCREEN
                           ? "CCaptureDlgScreencap.ini"
                           : "CCaptureDlg.ini";
    if (!LoadDialogLayout(file, false))
        return false;
    SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true);
    static_cast<CZQ_FaderListenerAccu&>(m_QualityFader).AddListener(static_cast<CZQ_FaderListener*>(this), 0);
    // The fader and the meters may have no window after loading, so each is checked before it is
    // used.
    if (m_QualityFader.GetSafeHwnd()) {
        m_QualityFader.SetRange(0, 100, 50);
        m_QualityFader.SetPos(50, FALSE, FALSE);
    }
    for (CZQ_PeakMeterCtrl* meter : {&m_LeftMeter, &m_RightMeter})
        if (meter->GetSafeHwnd()) {
            // 0x7FFF is 32767, the largest value of a signed 16-bit sample, so a full-scale peak
            // fills the meter.
            meter->SetRangeSpan(float(0x7FFF));
            meter->SetLevel(50.0f, TRUE, 0, FALSE);
            meter->InvalidateRect(nullptr);
        }
    return true;
}

void CCaptureDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                        const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    // Called for each control the designer leaves to its listeners; only the spin button is
    // handled here. The dynamic_cast below gives null for a missing record or one of another type,
    // and the button is then left unset.
    if (name != "IDC_SPIN1" || !file)
        return;
    if (auto* record = dynamic_cast<tagsZQSPDescription*>(file->FindRecord(templateName.c_str())))
        SetupSpinButton(*record);
}

void CCaptureDlg::SetupSpinButton(const tagsZQSPDescription& record)
{
    CWnd* picker = GetDlgItem(IDC_CAP_START_TIME);
    // The spin button is not looked up by a fixed ID: it is the picker's first child window, and
    // its own control ID is read from it. Without picker or child nothing happens.
    if (HWND spin = picker ? ::GetWindow(picker->GetSafeHwnd(), GW_CHILD) : nullptr)
        m_StartTimeSpin.Setup(picker, static_cast<UINT>(::GetDlgCtrlID(spin)), &record);
}

BOOL CCaptureDlg::OnInitDialog()
{
    // The order of the steps matters: controls must exist before settings are shown in them, the
    // device list before a device is chosen, and the device before its presets and sound. The
    // early exits end the dialog before timers are started or the dialog is made current.
    CZQPako_BeautyDialog::OnInitDialog();
    if (!HasMainFrame()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The argument means "skip the binding", so the two known kinds bind their member controls and
    // any other kind only loads its layout.
    LoadLayout(m_Kind != CAPTURE_KIND_VIDEO && m_Kind != CAPTURE_KIND_SINGLE_FRAME);
    // Must come before the flags are read below, as the constructor has left the shared record
    // marked as empty.
    LoadCaptureSettings();
    CountCaptureMinutes(false, false);

    const CaptureSettings& stored = GetCaptureSettings();
    const bool nothingStored = stored.flags == CAPTURE_SETTINGS_NOTHING_STORED;
    if (nothingStored) {
        SetDlgItemChecked(this, IDC_CAP_RECORD_AUDIO, true);
        SetDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW, false);
        SetDlgItemChecked(this, IDC_CAP_VIDEO_ON, true);
        m_VideoInputType = 2;
        m_AudioInputType = 4097;
    } else {
        SetDlgItemChecked(this, IDC_CAP_RECORD_AUDIO, stored.flags & CAPTURE_SETTING_RECORD_AUDIO);
        SetDlgItemChecked(this, IDC_CAP_VIDEO_ON, stored.flags & CAPTURE_SETTING_VIDEO_PREVIEW);
        SetDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW, stored.flags & CAPTURE_SETTING_AUDIO_PREVIEW);
        // The stored x is the height and y the width, the same way round as OnOK writes them.
        // Changing one side alone would swap the dimensions of saved settings.
        m_OutputFormat.bmiHeader.biHeight = stored.x;
        m_OutputFormat.bmiHeader.biWidth = stored.y;
        // Despite its name the stored value is the duration of a frame in seconds, turned here
        // into units of 100 ns: 0.04 gives 400000, which is 25 frames per second. OnOK does the
        // reverse.
        m_OutputFormat.AvgTimePerFrame = REFERENCE_TIME(stored.frameRate * 10'000'000.0);
        m_Quality = stored.quality;
    }
    SetDlgItemChecked(this, IDC_CAP_UNUSED_CHECK, false);
    ShowFileTitle();
    ShowRecordFolder();

    FillDeviceCombo(m_VideoCombo.GetSafeHwnd(), false, false);
    // Choosing the first entry doubles as the test for an empty list, which answers with CB_ERR.
    if (m_VideoCombo.SetCurSel(0) == CB_ERR) {
        // The text of the missing device, not of a missing burner.
        ShowMessageId(IDS_NO_DEVICE, MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_AudioCombo.SetCurSel(0);
    if (!nothingStored)
        SelectStoredVideoDevice();
    // The device change stores the sound it opened; the choice stored before counts.
    const std::string storedAudio = stored.audioDriver;
    // Opens the device now selected in the list, so the stored one has to be selected before. The
    // controller may still be null afterwards, hence the check that follows.
    ChangeVideoDevice(nothingStored);
    if (!nothingStored && m_Controller) {
        FillPresetCombo();
        SelectAudioDeviceByName(storedAudio.c_str());
    }

    OnTimeLimitToggled();
    m_TimedStartOn = false;
    SetDlgItemChecked(this, IDC_CAP_CLICK_SOUND, (SingleFrameOptions() & kSingleFrameClickSound) != 0);
    EnableDlgItems(this, {IDC_CAP_TIME_LIMIT_EDIT, IDC_CAP_START_TIME, IDC_CAP_STOP}, false);

    const std::string folder = std::filesystem::path(m_RecordPath).parent_path().string();
    // Whole megabytes, rounded down: 5,000,000,000 bytes free show as 4768.
    SetDlgItemText(
        IDC_CAP_FREE_SPACE,
        FormatStringWithThousands(IDS_FREE_SPACE, (long long)(GetDiskFreeBytes(folder.c_str()) / 1048576)).c_str());
    char frames[256] = {};
    // The resource text is the format string, so a translation must keep one string and one long
    // in this order. Longer results are cut to fit the buffer.
    std::snprintf(frames, sizeof frames, LoadStringChecked(IDS_FRAMES).c_str(), "0", 0L);
    SetDlgItemText(IDC_CAP_FRAMES, frames);
    SetDlgItemText(IDC_CAP_AUDIO_SIZE, FormatStringWithThousands(IDS_AUDIO_SIZE, 0).c_str());
    SetDlgItemText(IDC_CAP_VIDEO_SIZE, FormatStringWithThousands(IDS_VIDEO_SIZE, 0).c_str());

    // The high bit tells that the key is down. Holding Shift while the dialog opens shows the
    // synchronisation and final-rate fields; the state is read once, so pressing it later changes
    // nothing here.
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    ShowDlgItems(this,
                 {IDC_CAP_SYNC_INSERT, IDC_CAP_SYNC_DROP_VALUE, IDC_CAP_SYNC_DROP, IDC_CAP_SYNC_INSERT_VALUE,
                  IDC_CAP_FINAL_RATE, IDC_CAP_FINAL_RATE_VALUE, IDC_CAP_FINAL_FRAME_RATE,
                  IDC_CAP_FINAL_FRAME_RATE_VALUE},
                 shift);
    ShowVideoStandard();
    SetTimer(CAPTURE_TIMER_FAST, 100, nullptr);
    SetTimer(CAPTURE_TIMER_SECOND, 1000, nullptr);
    ChangeAudioDevice();
    m_RecorderStatusWindow = GetTvRecorderServices().GetRecorderStatusWindow();

    if (m_Kind == CAPTURE_KIND_SINGLE_FRAME) {
        m_Quality = SingleFrameQuality();
        if (m_QualityFader.GetSafeHwnd()) {
            m_QualityFader.SetDefaultPos(73);
            // Maps the quality range 9 to 99 onto the fader's 0 to 100 in whole numbers: the
            // initial quality 73 gives (730 - 90) / 9 = 71.
            m_QualityFader.SetPos((m_Quality * 10 - 90) / 9, FALSE, FALSE);
        }
        FillFrameLengthCombo();
        ShowFileTitle();
        ShowRecordFolder();
        SetDlgItemChecked(this, IDC_CAP_CLICK_SOUND, (SingleFrameOptions() & kSingleFrameClickSound) != 0);
        OnClickSoundToggled();
        // In this kind the time-limit box is relabelled as the interval, so it starts unchecked
        // together with its flag.
        SetDlgItemChecked(this, IDC_CAP_TIME_LIMIT, false);
        m_TimeLimitOn = false;
        // The fast timer was started above for all kinds; single-frame capture runs without it and
        // keeps the other two.
        KillTimer(CAPTURE_TIMER_FAST);
        SetDlgItemText(IDC_CAP_TIME_LIMIT, LoadStringChecked(IDS_INTERVAL).c_str());
        SetDlgItemText(IDC_CAP_DEVICE_LABEL, LoadStringChecked(IDS_VIDEO_SOURCE).c_str());
        SetDlgItemText(IDC_CAP_NAME_LABEL, LoadStringChecked(IDS_SAVE_PICTURE_AS).c_str());
        SetDlgItemText(IDC_CAP_QUALITY_LABEL, LoadStringChecked(IDS_PICTURE_QUALITY).c_str());
        SetCaption(LoadStringChecked(IDS_CAPTION_SINGLE_FRAME));
    } else {
        const bool screenOnly = (m_ModeFlags & (CAPTURE_MODE_SCREEN | CAPTURE_MODE_VIDEO)) == CAPTURE_MODE_SCREEN;
        SetCaption(LoadStringChecked(screenOnly ? IDS_CAPTION_SCREEN : IDS_CAPTION_VIDEO));
    }

    EnableControls(false);
    m_PreviewRunning = false;
    StartPreview(true);
    SetTimer(CAPTURE_TIMER_METERS, 200, nullptr);
    if (CWnd* main = GetMainFrameServices().GetMainFrame())
        CenterWindow(main);
    // Published last, so Current() gives null until start-up has succeeded. The handler set next
    // captures this object, which is why OnDestroy has to take it out again.
    g_currentCaptureDialog = this;
    SetRecordButtonHandler([this] { PressRecordButton(); });
    return TRUE;
}

void CCaptureDlg::SetCaption(const std::string& text)
{
    SetWindowText(text.c_str());
    // Layouts that draw their own title have a control for it; the window text is set in either
    // case.
    if (GetDlgItem(IDC_CAP_CAPTION))
        SetDlgItemText(IDC_CAP_CAPTION, text.c_str());
}

void CCaptureDlg::ShowVideoStandard()
{
    const bool ntsc = ProgramUsesNtsc();
    if (GetDlgItem(IDC_CAP_VIDEO_STANDARD))
        SetDlgItemText(IDC_CAP_VIDEO_STANDARD, LoadStringChecked(ntsc ? IDS_NTSC : IDS_PAL).c_str());
}

// ---- the end ------------------------------------------------------------------------------

void CCaptureDlg::OnOK()
{
    CaptureSettings& stored = GetCaptureSettings();
    // The word is rebuilt from the check boxes alone, which also replaces the "nothing stored"
    // mark; the next start then uses these values instead of the defaults.
    stored.flags = (IsDlgItemChecked(this, IDC_CAP_RECORD_AUDIO) ? CAPTURE_SETTING_RECORD_AUDIO : 0) |
                   (IsDlgItemChecked(this, IDC_CAP_AUDIO_PREVIEW) ? CAPTURE_SETTING_AUDIO_PREVIEW : 0) |
                   (IsDlgItemChecked(this, IDC_CAP_VIDEO_ON) ? CAPTURE_SETTING_VIDEO_PREVIEW : 0);
    stored.x = m_OutputFormat.bmiHeader.biHeight;
    stored.y = m_OutputFormat.bmiHeader.biWidth;
    stored.quality = m_Quality;
    stored.frameRate = double(m_OutputFormat.AvgTimePerFrame) * 1e-7;
    // Without an open device the names stored earlier are kept.
    if (m_Controller)
        StoreDeviceNames();
    SaveCaptureSettings();
    EndDialog(IDOK);
    // Posted, not sent, so the parent handles it after this handler has returned. OnDestroy posts
    // the same message, so the parent has to cope with receiving it twice.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CAPTURE_DIALOG_CLOSED);
}

void CCaptureDlg::OnCancel()
{
    // Unlike OnOK this saves nothing, though OnDestroy still notes the device names in the shared
    // record and stores the folder when a device is open.
    EndDialog(IDCANCEL);
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CAPTURE_DIALOG_CLOSED);
}

void CCaptureDlg::OnDestroy()
{
    // A dialog that ended during start-up was never made current, so it must not clear the entry
    // or the record button handler of another one.
    if (g_currentCaptureDialog == this) {
        g_currentCaptureDialog = nullptr;
        SetRecordButtonHandler(nullptr);
    }
    KillTimer(CAPTURE_TIMER_METERS);
    CountCaptureMinutes(true, false);
    if (m_Controller) {
        // A screen recording is ended through the dialog's own StopRecording while controller and
        // window still exist; other recordings are stopped by CloseCaptureDevice further down.
        if (m_Recording && IsScreenSource())
            StopRecording();
        ReleaseComboItems(m_VideoCombo.GetSafeHwnd(), true);
        ReleaseComboItems(m_AudioCombo.GetSafeHwnd(), true);
        CaptureSettings& stored = GetCaptureSettings();
        CString text;
        m_VideoCombo.GetWindowText(text);
        // At most one character less than the field is copied, and a shorter name is padded with
        // zeros, so nothing of a longer earlier name remains before the last byte.
        std::strncpy(stored.videoDriver, text.GetString(), sizeof stored.videoDriver - 1);
        m_AudioCombo.GetWindowText(text);
        std::strncpy(stored.audioDriver, text.GetString(), sizeof stored.audioDriver - 1);
        const std::string folder = std::filesystem::path(m_RecordPath).parent_path().string();
        // The folder is remembered on Cancel as well, since this runs however the dialog ends.
        SetPathSetting(kWorkFolderCapture, m_Project, folder.c_str(), 0);
        GetExplorerServices().SetExplorerButtonFolder(folder.c_str(), kExplorerRecordingsButton);
        // Comes last in this block, because it sets m_Controller to null and the steps above still
        // rely on the open device.
        CloseCaptureDevice();
    }
    KillTimer(CAPTURE_TIMER_FAST);
    if (m_Kind == CAPTURE_KIND_SINGLE_FRAME)
        SetIntervalDuration();
    CZQPako_BeautyDialog::OnDestroy();
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_CAPTURE_DIALOG_CLOSED);
}

void CCaptureDlg::PostNcDestroy()
{
    CZQPako_BeautyDialog::PostNcDestroy();
    // A modeless dialog owns itself and is freed here, after its last window message; nothing may
    // touch a member afterwards. A modal one belongs to whoever called DoModal.
    if (!m_Modal)
        delete this;
}

void CCaptureDlg::CloseCaptureDevice()
{
    // Makes a second call harmless, as the pointer is null after the first.
    if (!m_Controller)
        return;
    // The graph is halted before the recording or the preview is ended, and only then is the
    // device closed. The two references go last, since the calls before them still use the
    // controller.
    m_Controller->StopGraph();
    if (m_Controller->IsRecordingActive())
        m_Controller->StopRecord();
    else
        m_Controller->StopPreview();
    m_Controller->Close();
    if (m_ControllerStatus) {
        m_ControllerStatus->Release();
        m_ControllerStatus = nullptr;
    }
    m_Controller->Release();
    m_Controller = nullptr;
    // The shared pointer would otherwise outlive the released controller, and
    // GetCurrentCaptureWriter would call into it.
    SetCurrentController(nullptr);
}

BOOL CCaptureDlg::OnEraseBkgnd(CDC* dc)
{
    RECT preview{};
    // The video area is cut out of the erasing, which would otherwise paint the background over
    // the picture and make it flicker. Without a preview rectangle the whole dialog is erased.
    if (SUCCEEDED(GetPreviewRect(&preview)))
        dc->ExcludeClipRect(&preview);
    return CZQPako_BeautyDialog::OnEraseBkgnd(dc);
}

void CCaptureDlg::OnVolumeControl() { (void)OpenVolumeControl(); }

void CCaptureDlg::OnRecordOptions()
{
    CCaptureOptions options(CCaptureOptions::kModeCapture, nullptr);
    options.burnAfterRecording = m_BurnAfterRecording ? 1 : 0;
    options.callerValue = m_BurnNoticeCount;
    // The options dialog works on its own copies; the members change only after OK, so Cancel
    // keeps both earlier values.
    if (options.DoModal() != IDOK)
        return;
    m_BurnAfterRecording = options.burnAfterRecording != 0;
    m_BurnNoticeCount = options.callerValue;
}

void CCaptureDlg::OnBrowseFolder()
{
    const std::filesystem::path old(m_RecordPath);
    char folder[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(IDS_RECORD_FOLDER_TITLE, 0u, old.parent_path().string().c_str(), folder,
                                             MAX_PATH))
        return;
    // Only the folder is replaced: Clip.avi in C:\A becomes D:\B\Clip.avi when D:\B is chosen.
    // Cancelling has already returned above with the path unchanged.
    m_RecordPath = (std::filesystem::path(folder) / old.filename()).string();
    ShowRecordFolder();
}

// ---- the COM and video-mode parts ---------------------------------------------------------

HRESULT CCaptureDlg::GetVideoModeDescription(VideoModeDescription* description, void** graphInfo, int32_t modeId)
{
    if (!description)
        return E_POINTER;
    RECT preview{};
    // The description depends on the preview area, so the call fails until the window exists and
    // has one.
    if (!GetSafeHwnd() || FAILED(GetPreviewRect(&preview)))
        return E_FAIL;
    const int32_t id = modeId == VIDEO_MODE_DEFAULT ? GetDefaultVideoModeId() : modeId;
    const HRESULT hr = FillVideoModeDescription(description, GetSafeHwnd(), &preview, id, m_Project, 0, GetUsage());
    // This dialog supplies no graph information: callers who ask for it get null, and on failure
    // their pointer is left untouched.
    if (SUCCEEDED(hr) && graphInfo)
        *graphInfo = nullptr;
    return hr;
}

int32_t CCaptureDlg::GetUsage() { return VIDEO_USAGE_PLAYBACK; }

void CCaptureDlg::OnFaderPositionChanged(const CZQ_Sender& sender, long position, int)
{
    OnFaderChanged(int(sender.m_nID), position);
}

LRESULT CCaptureDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state message is fully answered here and its result returned. The notifications below
    // are only observed and still go on to the base class.
    if (message == WM_CAPTURE_SET_STATE)
        return SetState(wParam, lParam);
    if (message == WM_CAPTURE_GRAPH_EVENT || message == WM_CAPTURE_WRITER_FAILED)
        OnNotify(message, wParam, lParam);
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}
