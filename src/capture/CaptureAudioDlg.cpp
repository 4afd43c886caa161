/*
 * Runs the audio recording dialog on top of CRecordPako, which does the recording itself. Showing
 * the window lists the wave-in devices; the chosen device decides which qualities are offered, the
 * quality sets the sample rate, and the record button hands rate, channels, file name and folder
 * to the base before it starts. When a take ends, StopRecording can normalise it and marks its
 * objects for redrawing. The advanced dialog writes its choices back through the owner interface.
 * The last device is remembered for the whole program, the folder as a path setting.
 */
#include "capture/CaptureAudioDlg.h"

#include "capture/SoundSettings.h"

#include "audio/CaptureServices.h"
#include "audio/Playback.h"
#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "audiofx/WaveProcessing.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "editing/RecordTakes.h"
#include "listeners/ViewServices.h"
#include "model/Queries.h"
#include "platform/media/WaveIn.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Input.h"
#include "platform/user/WindowData.h"
#include "shell/CompactPath.h"
#include "shell/WorkFolders.h"
#include "ResourceIds.h"

#include <cstdio>
#include <filesystem>
#include <strings.h>

namespace {

enum CaptureAudioControl : int {
    IDC_AUDIOREC_DEVICE = 813,
    IDC_AUDIOREC_QUALITY = 1198,
    IDC_AUDIOREC_VOLUME = 1017,
    IDC_AUDIOREC_PEAK_LEFT = 1200,
    IDC_AUDIOREC_PEAK_RIGHT = 1201,
    IDC_AUDIOREC_RECORD = CCaptureAudioDlg::kRecordButton,
    IDC_AUDIOREC_STOP = 32769,
    IDC_AUDIOREC_FOLDER = 1196,
    IDC_AUDIOREC_FILE_NAME = 1197,
    IDC_AUDIOREC_BROWSE = 874,
    IDC_AUDIOREC_FORMAT = 987,
    IDC_AUDIOREC_RESET = 1015,
    IDC_AUDIOREC_ADVANCED = 1016,
    IDC_AUDIOREC_NORMALIZE = 449,
    IDC_AUDIOREC_APPLY = 988,
    IDC_AUDIOREC_CLOSE = 937,
    IDC_AUDIOREC_MONITOR = 403,
    IDC_AUDIOREC_PLAY_DURING = 308,
};

constexpr DWORD kFormat11kStereo16 = 0x8;  // WAVE_FORMAT_1S16
constexpr DWORD kFormat22kStereo16 = 0x80; // WAVE_FORMAT_2S16
// Indexed by the CAPTURE_AUDIO_ values, so the order must follow that enum.
constexpr UINT kQualityTexts[5] = {3261, 3262, 0, 3264, 3265};
constexpr UINT kKiloBytesPerSecond = 3260;
constexpr UINT kFolderTitle = 3271;
constexpr int kMeterIdleLeft = 50, kMeterIdleRight = 70;
constexpr int kPlacementTop = 60;

// The wave-in device last used by an audio recording, for the whole program.
int g_lastWaveInDevice = 0;

// The test for a negative number matters: cast to UINT, -1 would be WAVE_MAPPER and describe the
// mapper instead of a device.
bool ReadWaveInCaps(int device, WAVEINCAPS* caps)
{
    return device >= 0 && waveInGetDevCaps(static_cast<UINT>(device), caps, sizeof *caps) == MMSYSERR_NOERROR;
}

// An empty folder stays empty; a separator added to it would turn it into the root directory.
std::string WithTrailingSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

// The default branch serves CD quality and any unknown value alike.
int32_t CaptureAudioQualityRate(int quality)
{
    switch (quality) {
    case CAPTURE_AUDIO_AM: return 11025;
    case CAPTURE_AUDIO_FM: return 22050;
    case CAPTURE_AUDIO_DAT: return 48000;
    default: return 44100;
    }
}

// Takes the dwFormats bits of WAVEINCAPS. The two low rates need their bit, while CD and DAT are
// offered without a test, so the list is never empty, even for formats 0.
std::vector<int> CaptureAudioQualitiesFor(DWORD formats)
{
    std::vector<int> offered;
    if (formats & kFormat11kStereo16)
        offered.push_back(CAPTURE_AUDIO_AM);
    if (formats & kFormat22kStereo16)
        offered.push_back(CAPTURE_AUDIO_FM);
    offered.push_back(CAPTURE_AUDIO_CD);
    offered.push_back(CAPTURE_AUDIO_DAT);
    return offered;
}

// The data rate counts four bytes per frame, 16-bit stereo: 44100 * 4 / 1024 gives 172.3, shown
// after "44.1 kHz, Stereo". A rate of 0 or less gives an empty text.
std::string CaptureAudioFormatText(int32_t rate, bool mono)
{
    if (rate <= 0)
        return "";
    char text[128];
    std::snprintf(text, sizeof text, "%.1f kHz, %s,  %.1f%s", rate / 1000.0, mono ? "Mono" : "Stereo",
                  rate * 4 / 1024.0, LoadResString(kKiloBytesPerSecond));
    return text;
}

BEGIN_MESSAGE_MAP(CCaptureAudioDlg, CRecordPako)
    ON_WM_CLOSE()
    ON_WM_PAINT()
    ON_WM_SHOWWINDOW()
    ON_MESSAGE(WM_USER, OnUserMessage)
    ON_BN_CLICKED(IDC_AUDIOREC_APPLY, OnApply)
    ON_BN_CLICKED(IDC_AUDIOREC_RESET, OnReset)
    ON_BN_CLICKED(IDC_AUDIOREC_NORMALIZE, OnNormalizeToggled)
    ON_BN_CLICKED(IDC_AUDIOREC_VOLUME, OnVolumeControl)
    ON_BN_CLICKED(IDC_AUDIOREC_ADVANCED, OnAdvanced)
    ON_BN_CLICKED(IDC_AUDIOREC_RECORD, OnRecordButton)
    ON_BN_CLICKED(IDC_AUDIOREC_BROWSE, OnBrowseFolder)
    ON_BN_CLICKED(IDC_AUDIOREC_CLOSE, OnClose)
    ON_CONTROL(CBN_SELCHANGE, IDC_AUDIOREC_QUALITY, OnQualityChosen)
    ON_CONTROL(CBN_SELCHANGE, IDC_AUDIOREC_DEVICE, OnDeviceChanged)
END_MESSAGE_MAP()

CCaptureAudioDlg::CCaptureAudioDlg(CWnd* parent) : CRecordPako(parent, kTemplate)
{
    // The dialog shows the levels on its own meters.
    noLevelBars = true;
}

BOOL CCaptureAudioDlg::OnInitDialog()
{
    CRecordPako::OnInitDialog();
    RegisterControlName("IDC_DV_REC_DEVICECOMBO2", IDC_AUDIOREC_DEVICE, &m_DeviceCombo, this);
    RegisterControlName("IDC_COMBO_CAPTURE_PRESET", IDC_AUDIOREC_QUALITY, &m_QualityCombo, this);
    RegisterControlName("IDC_BUTTON_SNDMIX32", IDC_AUDIOREC_VOLUME, &m_VolumeButton, this);
    RegisterControlName("IDC_STATIC_CAPTURE_PEAKLEFT", IDC_AUDIOREC_PEAK_LEFT, &m_LeftMeter, this);
    RegisterControlName("IDC_STATIC_CAPTURE_PEAKRIGHT", IDC_AUDIOREC_PEAK_RIGHT, &m_RightMeter, this);
    if (!LoadDialogLayout("CCaptureAudioDlg.ini", false) ||
        !SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return FALSE;
    const int idle[2] = {kMeterIdleLeft, kMeterIdleRight};
    CZQ_PeakMeterCtrl* meters[2] = {&m_LeftMeter, &m_RightMeter};
    for (int i = 0; i < 2; ++i)
        if (meters[i]->GetSafeHwnd()) {
            // ShowLevels passes the levels on unscaled, hence a span of 32767, the 16-bit peak.
            meters[i]->SetRangeSpan(32767.0f);
            meters[i]->SetLevel(float(idle[i]), TRUE, 0, TRUE);
        }
    FillEmptyFolder();
    ShowFileName();
    ShowRecordFolder();
    // The field is for display only. It holds a shortened path that must not be read back as the
    // folder.
    if (CWnd* folder = GetDlgItem(IDC_AUDIOREC_FOLDER))
        folder->EnableWindow(FALSE);
    RecordingStateChanged(false);
    return TRUE;
}

// Leaves a folder that is already set alone, such as one from SetRecordFolder. If the setting
// cannot be read, the folder stays empty and the next call tries again.
void CCaptureAudioDlg::FillEmptyFolder()
{
    if (!m_RecordFolder.empty())
        return;
    std::string folder;
    if (SUCCEEDED(GetPathSettingStr(kWorkFolderCapture, project, &folder, 0)))
        m_RecordFolder = folder;
}

// Null or anything that is not an existing directory is refused and the old folder stays. The
// error_code overload keeps a failing lookup from throwing. The path is not stored as a setting
// here; OnRecordButton and OnOK do that.
bool CCaptureAudioDlg::SetRecordFolder(const char* path)
{
    std::error_code error;
    if (!path || !std::filesystem::is_directory(path, error))
        return false;
    m_RecordFolder = path;
    if (GetSafeHwnd())
        ShowRecordFolder();
    return true;
}

// Does nothing when the dialog has no such control. UpdateData(FALSE) moves the value from the
// member to the control.
void CCaptureAudioDlg::SetPlayDuringDefault(int value)
{
    if (!GetDlgItem(IDC_REC_PLAY_DURING_DEFAULT))
        return;
    playDuringDefault = value;
    UpdateData(FALSE);
}

void CCaptureAudioDlg::OnShowWindow(BOOL show, UINT status)
{
    if (!show) {
        Rec::OnShowWindow(show, status);
        return;
    }
    // Switches playback during recording on when the project already has objects; it is not
    // switched off here for an empty one.
    if (project && CountObjects(project) > 0)
        SetRecordOption(OPTION_PLAY_DURING_RECORD, true);
    // The order counts: FillDevices selects recordDevice in the list, and OnDeviceChanged then
    // reads that selection back.
    recordDevice = g_lastWaveInDevice;
    FillDevices();
    OnDeviceChanged();
    if (project) {
        FillEmptyFolder();
        if (SampleBase)
            std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s",
                          WithTrailingSeparator(m_RecordFolder).c_str());
    }
    Rec::OnShowWindow(show, status);
    ShowFileName();
    ShowRecordFolder();
    // Without a main window the desktop's work area serves as the reference for the position.
    RECT reference{};
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->GetWindowRect(&reference);
    else
        ::SystemParametersInfo(SPI_GETWORKAREA, 0, &reference, 0);
    RECT own{};
    GetWindowRect(&own);
    const int width = own.right - own.left;
    SetWindowPos(nullptr, (reference.right - width) / 2, reference.top + kPlacementTop, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetDlgItemText(IDC_AUDIOREC_APPLY, "Übernehmen");
    CheckDlgButton(IDC_AUDIOREC_NORMALIZE, m_Normalize ? BST_CHECKED : BST_UNCHECKED);
    ShowFormat();
}

void CCaptureAudioDlg::FillDevices()
{
    if (!m_DeviceCombo.GetSafeHwnd())
        return;
    m_DeviceCombo.ResetContent();
    const UINT devices = waveInGetNumDevs();
    for (UINT i = 0; i < devices; ++i) {
        WAVEINCAPS caps{};
        if (ReadWaveInCaps(int(i), &caps))
            m_DeviceCombo.AddString(caps.szPname);
    }
    m_DeviceCombo.SetCurSel(recordDevice);
}

// Called for a choice in the list and each time the window is shown. An unreadable device changes
// neither the shown name nor the remembered device, and the base is given its previous device
// again.
void CCaptureAudioDlg::OnDeviceChanged()
{
    const int index = m_DeviceCombo.GetSafeHwnd() ? m_DeviceCombo.GetCurSel() : recordDevice;
    WAVEINCAPS caps{};
    const bool readable = ReadWaveInCaps(index, &caps);
    if (readable) {
        m_DeviceName = caps.szPname;
        g_lastWaveInDevice = index;
    }
    HCURSOR before = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Qualities and rate are set before the device is reopened, so that it opens with the new
    // rate. StopRecording comes before ChooseDevice, so a running take ends on the device it was
    // started with.
    FillQualities(readable ? caps.dwFormats : 0);
    ApplyQuality();
    ShowFormat();
    StopRecording();
    // The base reopens the device, and the monitor comes back when it ran.
    ChooseDevice(readable ? index : recordDevice);
    ::SetCursor(before);
}

// Selects CD quality and remembers its position for OnReset. With both low rates offered the list
// is AM, FM, CD, DAT and the position is 2; with neither it is 0.
void CCaptureAudioDlg::FillQualities(DWORD formats)
{
    if (!m_QualityCombo.GetSafeHwnd())
        return;
    m_QualityCombo.ResetContent();
    m_DefaultQuality = -1;
    for (int quality : CaptureAudioQualitiesFor(formats)) {
        const int index = m_QualityCombo.AddString(LoadResString(kQualityTexts[quality]));
        // The position depends on the device, so each entry carries its quality value, which
        // ApplyQuality reads.
        m_QualityCombo.SetItemData(index, DWORD_PTR(quality));
        if (quality == CAPTURE_AUDIO_CD)
            m_DefaultQuality = index;
    }
    m_QualityCombo.SetCurSel(m_DefaultQuality);
}

// Without a list or a selection CD quality applies.
void CCaptureAudioDlg::ApplyQuality()
{
    const int index = m_QualityCombo.GetSafeHwnd() ? m_QualityCombo.GetCurSel() : -1;
    const int quality = index >= 0 ? int(m_QualityCombo.GetItemData(index)) : CAPTURE_AUDIO_CD;
    m_SampleRate = CaptureAudioQualityRate(quality);
    // Choosing a quality, resetting or changing the device always returns to stereo. The base is
    // not told here; OnRecordButton passes the channel choice on before each take.
    m_Mono = false;
    // The base gets the rate negated, -44100 for CD, here and in OnRecordButton; keep the two
    // alike.
    SetRateIndex(-m_SampleRate);
    ShowFormat();
}

void CCaptureAudioDlg::OnQualityChosen() { ApplyQuality(); }

void CCaptureAudioDlg::OnReset()
{
    if (m_QualityCombo.GetSafeHwnd())
        m_QualityCombo.SetCurSel(m_DefaultQuality);
    ApplyQuality();
}

void CCaptureAudioDlg::ShowFormat()
{
    SetDlgItemText(IDC_AUDIOREC_FORMAT, CaptureAudioFormatText(m_SampleRate, m_Mono).c_str());
}

void CCaptureAudioDlg::OnPaint()
{
    // The base's own displays write the format field too.
    ShowFormat();
    CZQPako_BeautyDialog::OnPaint();
}

// Gives the base all settings of this dialog before RecordWindowCommand starts the take, so
// changes made since the last take count.
void CCaptureAudioDlg::OnRecordButton()
{
    // The click has already toggled the button, so the check mark is set again and the running
    // work goes on.
    if (GetRecordingState().recording || IsEngineBusy()) {
        CheckDlgButton(IDC_AUDIOREC_RECORD, BST_CHECKED);
        return;
    }
    ResetMeters();
    EnableForState(true);
    option800 = m_RealTimeAdaptation;
    SetRecordOption(OPTION_RECORD_800, m_RealTimeAdaptation);
    if (m_Mono)
        OnMono();
    else
        OnStereo();
    SetRateIndex(-m_SampleRate);
    CString typed;
    GetDlgItemText(IDC_AUDIOREC_FILE_NAME, typed);
    // Text that differs from the name shown last, apart from case, counts as typed by the user.
    if (!typed.IsEmpty() && strcasecmp(typed.GetString(), m_FileName.c_str()) != 0) {
        RecordTakeSettings& names = GetRecordTakeSettings();
        // The path holds its own copy of the name, needed because the buffer it comes from is
        // overwritten below.
        const std::filesystem::path current(names.ppiRecordName);
        // Only the stem is taken over and the current extension stays: "a/Voice.mp3" typed over
        // "Old.wav" gives "Voice.wav".
        const std::string title = std::filesystem::path(typed.GetString()).stem().string();
        std::snprintf(names.ppiRecordName, sizeof names.ppiRecordName, "%s%s", title.c_str(),
                      current.extension().string().c_str());
        if (project)
            SetRecordTrackFileName(project, names.ppiRecordName);
    }
    if (SampleBase)
        std::snprintf(SampleBase->ssb_CaptureDirectory, MODEL_NAME_LEN, "%s",
                      WithTrailingSeparator(m_RecordFolder).c_str());
    // Stored before the take starts, so the folder is remembered even if the dialog is cancelled
    // later.
    SetPathSetting(kWorkFolderCapture, project, m_RecordFolder.c_str(), 0);
    // The base's displays write the format field too, also when the take
    // gets its new name.
    RecordWindowCommand();
    ShowFileName();
    ShowFormat();
}

// Keeps the shown text in m_FileName, which OnRecordButton compares with the field to detect a
// typed name. It has to run whenever the take's name may have changed, or the old text would pass
// for user input.
void CCaptureAudioDlg::ShowFileName()
{
    m_FileName = SetFileExtensionString(GetRecordTakeSettings().ppiRecordName, ".WAV");
    SetDlgItemText(IDC_AUDIOREC_FILE_NAME, m_FileName.c_str());
}

void CCaptureAudioDlg::ShowRecordFolder()
{
    CWnd* shown = GetDlgItem(IDC_AUDIOREC_FOLDER);
    if (!shown)
        return;
    // A copy is shortened to fit the control; m_RecordFolder keeps the full path for recording.
    std::string folder = m_RecordFolder;
    CompactPathToWindow(shown->GetSafeHwnd(), folder, 0);
    SetDlgItemText(IDC_AUDIOREC_FOLDER, folder.c_str());
}

void CCaptureAudioDlg::OnBrowseFolder()
{
    char folder[MAX_PATH] = {};
    if (!GetRequesterServices().AskDirectory(kFolderTitle, 0u, m_RecordFolder.c_str(), folder, MAX_PATH))
        return;
    m_RecordFolder = folder;
    ShowRecordFolder();
}

// Clears the base's held peaks and shown levels along with the meters, so a new take does not
// start with old values.
void CCaptureAudioDlg::ResetMeters()
{
    peakHold[0] = peakHold[1] = shownLevel[0] = shownLevel[1] = 0;
    for (CZQ_PeakMeterCtrl* meter : {&m_LeftMeter, &m_RightMeter})
        if (meter->GetSafeHwnd())
            meter->SetLevel(0.0f, TRUE, 0, TRUE);
}

void CCaptureAudioDlg::ShowLevels(RecordUnit* unit)
{
    if (!unit)
        return;
    const int32_t levels[2] = {unit->levelLeft, unit->levelRight};
    CZQ_PeakMeterCtrl* meters[2] = {&m_LeftMeter, &m_RightMeter};
    for (int i = 0; i < 2; ++i) {
        shownLevel[i] = levels[i];
        if (meters[i]->GetSafeHwnd())
            meters[i]->SetLevel(float(levels[i]), FALSE, 0, TRUE);
    }
}

// Also called when nothing records, on a device change or on closing; then it just refreshes the
// display and returns.
void CCaptureAudioDlg::StopRecording()
{
    // Read before the base stops, since afterwards the state no longer tells whether a take was
    // running.
    const bool ended = GetRecordingState().recording;
    CheckDlgButton(IDC_AUDIOREC_RECORD, BST_UNCHECKED);
    CRecordPako::StopRecording();
    if (GetSafeHwnd()) {
        ShowFileName();
        ResetMeters();
    }
    if (!ended || !keepTake)
        return;
    // Normalising comes before the redraw, so the objects are drawn with their final levels. An
    // empty take is skipped, and for a silent one NormalizeProject returns false, which needs no
    // action.
    ProjektInfo* take = Unit()->targetProject[0];
    if (m_Normalize && take && take->pi_Size > 0)
        (void)NormalizeProject(take);
    if (project && project->pi_Kind == PROJEKT_KIND_VIP)
        MarkRecordedObjects();
}

// Marks takeObject and the entries directly after it that share its ple_SI, stopping at the first
// with another one. With values A, A, B, A the last entry is not marked.
void CCaptureAudioDlg::MarkRecordedObjects()
{
    PlayListEntry* first = takeObject;
    if (!first)
        return;
    for (PlayListEntry* object = first; object && object->ple_SI == first->ple_SI; object = NextEntry(object))
        object->ple_Flags |= PLE_REDRAW;
    GetViewServices().RedrawArrangement(project, 0);
}

void CCaptureAudioDlg::RecordingStateChanged(bool recording)
{
    // The main window is locked while recording, so the project cannot be edited under a running
    // take. Each start therefore needs a matching call with false, or the program stays locked.
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->EnableWindow(!recording);
    EnableForState(!recording);
    if (recording) {
        EnableWindow(TRUE);
        if (CWnd* stop = GetDlgItem(IDC_AUDIOREC_STOP)) {
            // Enabled before the focus is set, as a disabled control cannot take keyboard input.
            // With the focus on it, the take can be stopped from the keyboard.
            stop->EnableWindow(TRUE);
            stop->SetFocus();
        }
    }
}

// The normalise box is not in the list and stays usable during a take; its state counts when
// StopRecording runs.
void CCaptureAudioDlg::EnableForState(bool idle)
{
    for (int id : std::initializer_list<int>{IDC_AUDIOREC_DEVICE, IDC_AUDIOREC_MONITOR, IDC_AUDIOREC_RECORD,
                                             IDC_AUDIOREC_QUALITY, IDC_AUDIOREC_RESET, IDC_AUDIOREC_ADVANCED, int(IDOK),
                                             int(IDCANCEL), IDC_AUDIOREC_FILE_NAME, IDC_AUDIOREC_BROWSE,
                                             IDC_AUDIOREC_PLAY_DURING})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(idle);
    if (CWnd* stop = GetDlgItem(IDC_AUDIOREC_STOP))
        stop->EnableWindow(!idle);
    // The check mark follows the engine and not the argument, since OnRecordButton calls this with
    // true just before a take starts.
    CheckDlgButton(IDC_AUDIOREC_RECORD, GetRecordingState().recording ? BST_CHECKED : BST_UNCHECKED);
}

void CCaptureAudioDlg::OnVolumeControl()
{
    if (!OpenVolumeControl())
        return;
    SetFocus();
}

// Lets go of the last take without deleting it: until takeObject is set again, MarkRecordedObjects
// has nothing to mark.
void CCaptureAudioDlg::OnApply()
{
    displayProject = nullptr;
    takeObject = nullptr;
}

// Tells the base at once, unlike ApplyQuality, which changes only the member.
void CCaptureAudioDlg::SetMono(bool on)
{
    m_Mono = on;
    if (on)
        OnMono();
    else
        OnStereo();
}

void CCaptureAudioDlg::OnNormalizeToggled() { m_Normalize = IsDlgButtonChecked(IDC_AUDIOREC_NORMALIZE) == BST_CHECKED; }

// The choices come back through SetNormalize, SetMono and SetRealTimeAdaptation while DoModal is
// still running, after OK and Cancel alike. The normalise box exists in both dialogs and is
// therefore brought into line in either case.
void CCaptureAudioDlg::OnAdvanced()
{
    CCaptureAudioAdv advanced(this);
    advanced.m_Normalize = m_Normalize;
    advanced.m_Mono = m_Mono;
    advanced.m_RealTimeAdaptation = m_RealTimeAdaptation;
    advanced.m_DriverInfo = m_DeviceName;
    advanced.m_Owner = this;
    if (advanced.DoModal() == IDOK)
        ShowFormat();
    CheckDlgButton(IDC_AUDIOREC_NORMALIZE, m_Normalize ? BST_CHECKED : BST_UNCHECKED);
}

// A busy engine keeps the dialog open; the user has to close it again later.
void CCaptureAudioDlg::OnClose()
{
    if (IsEngineBusy())
        return;
    // A recording that runs ends with its take before the window goes.
    StopRecording();
    EndRecordDialog(0);
}

// OK stores the folder even when nothing was recorded. Cancel does not, so a folder merely browsed
// to is forgotten.
void CCaptureAudioDlg::OnOK()
{
    SetPathSetting(kWorkFolderCapture, project, m_RecordFolder.c_str(), 0);
    CRecordPako::OnOK();
}

// Undoes the lock from RecordingStateChanged before the dialog goes; with its main window still
// disabled, Windows would activate another program's window instead.
void CCaptureAudioDlg::OnCancel()
{
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
        main->EnableWindow(TRUE);
    CRecordPako::OnCancel();
}

// Returns 0 when no window was opened, otherwise the base's result. A folder that does not exist
// is ignored and the dialog keeps its own; a mode of -1 leaves the playback default as it is.
int OpenAudioRecordDialog(ProjektInfo* project, CWnd* parent, const char* folder, int mode)
{
    const int opened = OpenRecordWindowOfKind(project, parent, CCaptureAudioDlg::kTemplate,
                                              [](CWnd* owner) -> CRecordPako* { return new CCaptureAudioDlg(owner); });
    if (opened == 0)
        return 0;
    // The cast relies on the current record window being the one made by the lambda above, a
    // CCaptureAudioDlg.
    auto* dialog = static_cast<CCaptureAudioDlg*>(GetRecordPako());
    if (folder)
        (void)dialog->SetRecordFolder(folder);
    if (mode != -1)
        dialog->SetPlayDuringDefault(mode);
    return opened;
}

void InstallAudioRecordDialog() { GetCaptureServices().OpenAudioRecordDialog = &OpenAudioRecordDialog; }

void RemoveAudioRecordDialog() { GetCaptureServices().OpenAudioRecordDialog = nullptr; }
