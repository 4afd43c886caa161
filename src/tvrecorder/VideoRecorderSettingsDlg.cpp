/*
 * Runs the TV recorder's settings dialog: it fills the controls from the recorder, its controller
 * and the stored flags, and turns clicks and selections into engine changes. OnInitDialog does the
 * filling once, then OnCommand sends each notification to its handler. Most handlers write into
 * the shared capture settings, save them and reopen the device at once, so Cancel does not take
 * those changes back. OnOK checks the record folder first and then stores what is only read at the
 * end, such as the two exchanged check boxes. The device boxes hold COM monikers as item data,
 * which must be released before the boxes are emptied or the dialog closes.
 */
#include "tvrecorder/VideoRecorderSettingsDlg.h"

#include "tvrecorder/Recorder.h"
#include "tvrecorder/RecorderState.h"
#include "tvrecorder/MixerVolumeDlg.h"
#include "tvrecorder/VideoRecorderBottomBar.h"

#include "audio/ShellServices.h"
#include "capture/CaptureDlg.h"
#include "platform/mfc/WinApp.h"
#include "capture/CaptureOptions.h"
#include "core/Messages.h"
#include "core/ProgramOptions.h"
#include "core/SpecialFolders.h"
#include "editing/MaintenanceServices.h"
#include "monitor/VideoModeOwner.h"
#include "monitor/VideoModeSettings.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Window.h"
#include "shell/CompactPath.h"
#include "shell/FileRequesters.h"
#include "shell/RequesterMessages.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/UsageCounters.h"
#include "shell/WorkFolders.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// LoadSkinLayout takes the small layout for a DVB device and the large one for the other devices.
constexpr const char* kLayout = "vcr/CVideoRecorderSettingsDlg.ini";
constexpr const char* kSmallLayout = "vcr/CVideoRecorderSettingsDlgSmall.ini";
// Ids of string resources. Two of them, kPathNotValid and kFolderReadOnly, also serve as the
// results of RecordFolderProblem, which OnOK hands straight to the message box.
constexpr UINT kPathNotValid = 1778, kFolderReadOnly = 3326, kFolderUnsuitable = 3327, kRemovable = 3331,
               kEncrypted = 3332, kCompressed = 3333, kFolderTitle = 3271, kDriveUnusable = 4979,
               kAdvancedNotice = 7358, kPostProcessingNotice = 7486, kRadioNoBurn = 7329, kNoPictureDvbText = 5483,
               kPal = 3652, kNtsc = 3653;
// These are the button texts of the folder question in OnOK. The answer there is compared with 1
// for the first button, not with these ids.
constexpr UINT kYes = 1638, kNo = 1940;
constexpr uint32_t kCaptureOptionPostProcessing = 0x10 | 0x28;

// Gives an empty string for a negative index, so a box without a selection can be passed in with
// the CB_ERR it returned.
std::string ComboText(CComboBox& combo, int index)
{
    CString text;
    if (index >= 0)
        combo.GetLBText(index, text);
    return text.GetString();
}

// Returns a reference into the engine's own settings, so an assignment through it changes them at
// once. SaveSettings is a separate step that the handlers call afterwards.
TSettings& Settings() { return GetCaptureEngineSettings(); }

// Fits a text into one of the fixed character arrays of the settings: it is cut when too long and
// the array still ends with a zero. With a size of 4, "abcd" becomes "abc". The "%s" keeps percent
// signs in device names from being read as formats.
void CopyText(char* target, size_t size, const std::string& text) { std::snprintf(target, size, "%s", text.c_str()); }

} // namespace

// Returns 0 for a usable folder, otherwise the string id of the reason. The directory test comes
// first, so a missing folder is reported as not valid and not as read-only. The error_code
// overload keeps a failing file system call from throwing.
UINT RecordFolderProblem(const std::string& folder)
{
    std::error_code error;
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return kPathNotValid;
    // A read-only volume refuses even the administrator.
    struct statvfs volume {};
    if (::access(folder.c_str(), W_OK) != 0 || (::statvfs(folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY)))
        return kFolderReadOnly;
    return 0;
}

// Collects drawbacks that do not forbid the folder; an empty result means there is nothing to ask.
// The attributes are joined by a comma and the removable text follows after a space: with texts A,
// B and C for compressed, encrypted and removable, all three together give "A, B C".
std::string RecordFolderWarnings(const std::string& folder)
{
    std::vector<std::string> words;
    struct statx facts {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_BASIC_STATS, &facts) == 0) {
        // The mask tells which attributes this file system reports at all. Testing mask and value
        // together counts an attribute only when it is both supported and set.
        if (facts.stx_attributes_mask & facts.stx_attributes & STATX_ATTR_COMPRESSED)
            words.push_back(LoadResString(kCompressed));
        if (facts.stx_attributes_mask & facts.stx_attributes & STATX_ATTR_ENCRYPTED)
            words.push_back(LoadResString(kEncrypted));
    }
    std::string text;
    for (const std::string& word : words)
        text += (text.empty() ? "" : ", ") + word;
    if (GetDriveType(folder.c_str()) == DRIVE_REMOVABLE)
        text += (text.empty() ? "" : " ") + std::string(LoadResString(kRemovable));
    return text;
}

// Lists the key maps of one folder, sorted by their own names without regard to case. A folder
// that cannot be opened gives an empty list, as the iterator then starts at its end.
std::vector<RemoteControlPresetFile> ListRemoteControlPresets(const std::string& folder)
{
    std::vector<RemoteControlPresetFile> presets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // Only plain files of the folder itself: a link could lead anywhere.
        if (!entry.is_regular_file(error) || entry.is_symlink(error))
            continue;
        const std::filesystem::path& path = entry.path();
        if (strcasecmp(path.extension().string().c_str(), ".ini") != 0)
            continue;
        // The key map's own name; a file that is no key map is not offered.
        std::string name;
        if (GetMaintenanceServices().ProbeRemoteControlKeyMap(path.c_str(), &name))
            presets.push_back({name, path.string()});
    }
    std::sort(presets.begin(), presets.end(),
              [](const auto& a, const auto& b) { return strcasecmp(a.name.c_str(), b.name.c_str()) < 0; });
    return presets;
}

// Takes over the stored record folder, cut to MAX_PATH - 1 characters. When the setting cannot be
// read the member is not assigned here; OnOK refuses an empty folder in any case.
CVideoRecorderSettingsDlg::CVideoRecorderSettingsDlg(CWnd* owner)
    : CRemoteControlDialog<CZQPako_BeautyDialog>(IDD_VIDEO_RECORDER_SETTINGS, owner)
{
    std::string folder;
    if (SUCCEEDED(GetPathSettingStr(kWorkFolderTvRecords, nullptr, &folder, 0)))
        m_szRecordFolder = folder.substr(0, MAX_PATH - 1);
}

CVideoRecorderSettingsDlg::~CVideoRecorderSettingsDlg() = default;

// Only these two boxes go through the data exchange. The other boxes are read and set directly
// with IsChecked and SetChecked, so an UpdateData call does not touch them.
void CVideoRecorderSettingsDlg::DoDataExchange(CDataExchange* dx)
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::DoDataExchange(dx);
    DDX_Check(dx, IDC_VRSET_PREVIEW_ON_PLAYBACK, m_bShowPreviewOnPlayback);
    DDX_Check(dx, IDC_VRSET_NO_PICTURE_DVB, m_bNoPictureDvb);
}

bool CVideoRecorderSettingsDlg::IsChecked(UINT id) { return IsDlgButtonChecked(int(id)) == BST_CHECKED; }
void CVideoRecorderSettingsDlg::SetChecked(UINT id, bool on) { CheckDlgButton(int(id), on ? BST_CHECKED : 0); }
// A control that the current layout does not have is passed over, so callers can name ids of both
// layouts. Enable works the same way.
void CVideoRecorderSettingsDlg::Show(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->ShowWindow(on ? SW_SHOW : SW_HIDE);
}
void CVideoRecorderSettingsDlg::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(int(id)))
        control->EnableWindow(on);
}

// ---- opening -------------------------------------------------------------------------------

BOOL CVideoRecorderSettingsDlg::OnInitDialog()
{
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnInitDialog();
    if (!m_pRecorder)
        return FALSE;
    // The order matters from here on: the later steps read or correct what the earlier ones set.
    // DisableForHardwareEncoder in particular has to follow UpdateMixerControls, because it greys
    // controls which that method has just enabled.
    FillDevices();
    LoadSkinLayout(m_pRecorder->IsDVBDevice());
    ShowRecordFolder();
    FillCapturePresets(true);
    ShowVideoStandard();
    const uint32_t flags = SaveSampleBase.VidRecFlags;
    // The stored flag is the negative of the box: a set bit means no preview, so the box is ticked
    // when the bit is clear. Both members must be set before UpdateData(FALSE) carries them into
    // the controls.
    m_bShowPreviewOnPlayback = (flags & VRF_NO_PREVIEW_ON_PLAYBACK) ? 0 : 1;
    m_bNoPictureDvb = (flags & VRF_NO_PICTURE_DVB) ? 1 : 0;
    UpdateData(FALSE);
    ResetPeakMeters();
    // The timer drives the level meters through WindowProc and is stopped there on WM_DESTROY.
    SetTimer(ID_SETTINGS_METER_TIMER, kSettingsMeterMs);
    UpdateTunerControls(true);
    UpdateMixerControls();
    UpdateDeinterlaceCheck();
    // The box says "no picture" while the flag says "picture", hence the negation.
    // OnNoPictureWhileRecording turns it round again when storing.
    SetChecked(IDC_VRSET_NO_PICTURE, !(Settings().flags & CAPTURE_FLAG_PICTURE_WHILE_RECORDING));
    SetChecked(IDC_VRSET_REQUEST_EPG, (flags & VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND) != 0);
    DisableForHardwareEncoder();
    FillRemoteControlPresets();
    return TRUE;
}

// Connects the control names used by the layout files with ids and member objects, loads the
// layout for the device kind and then shows the controls that fit it. It runs at opening and again
// when a device change switches between DVB and another kind. On a layout failure it returns false
// before any control is shown, hidden or ticked.
bool CVideoRecorderSettingsDlg::LoadSkinLayout(bool dvb)
{
    RegisterControlName("IDC_DV_REC_DEVICECOMBO", IDC_VRSET_VIDEO_DEVICE, &m_cbVideoDevice, this);
    RegisterControlName("IDC_DV_REC_DEVICECOMBO2", IDC_VRSET_AUDIO_DEVICE, &m_cbAudioDevice, this);
    RegisterControlName("IDC_CB_VIDREC_SETTINGS_COUNTRY", IDC_VRSET_COUNTRY, &m_cbCountry, this);
    RegisterControlName("IDC_STATIC_CAPTURE_PEAKLEFT", IDC_VRSET_PEAK_LEFT, &m_meterLeft, this);
    RegisterControlName("IDC_STATIC_CAPTURE_PEAKRIGHT", IDC_VRSET_PEAK_RIGHT, &m_meterRight, this);
    RegisterControlName("IDC_COMBO_CAPTURE_PRESET", IDC_VRSET_PRESET, &m_cbCapturePreset, this);
    RegisterControlName("IDC_COMBO_TVINPUTLINE", IDC_VRSET_TV_INPUT, &m_cbTvInputLine, this);
    RegisterControlName("IDC_STATIC_TITLE_CAPTION", IDC_VRSET_TITLE, nullptr, this);
    m_smallLayout = dvb;
    if (!LoadDialogLayout(dvb ? kSmallLayout : kLayout, false) ||
        !SetCaptionTexFont("IDC_STATIC_TITLE_CAPTION", "zqgui4_0_caption", false, true))
        return false;
    for (CZQ_PeakMeterCtrl* meter : {&m_meterLeft, &m_meterRight})
        if (meter->GetSafeHwnd()) {
            meter->CWnd::Invalidate();
            // Only a starting value: at opening, ResetPeakMeters sets both meters back to 0
            // shortly afterwards.
            meter->SetLevel(50.0f, TRUE, 0, TRUE);
        }
    const uint32_t flags = SaveSampleBase.VidRecFlags;
    if (dvb) {
        Show(IDC_VRSET_SYNC_TIME, true);
        Show(IDC_VRSET_REQUEST_EPG, true);
        // The DVB wording replaces the box's text only when the resource exists and is not empty;
        // otherwise the text of the layout stays.
        if (const char* text = LoadResStringDefault(kNoPictureDvbText, ""); text && *text)
            SetDlgItemText(IDC_VRSET_NO_PICTURE, text);
        SetChecked(IDC_VRSET_SYNC_TIME, (flags & VRF_SYNC_SYSTEM_TIME) != 0);
        SetChecked(IDC_VRSET_REQUEST_EPG, (flags & VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND) != 0);
        SetChecked(IDC_VRSET_PREFER_AC3, (flags & VRF_PREFER_DOLBY_DIGITAL) != 0);
        for (UINT id : {IDC_VRSET_ANTENNA, IDC_VRSET_CABLE, IDC_VRSET_COUNTRY, IDC_VRSET_AUTO_MIXER})
            Show(id, false);
    } else {
        for (UINT id : {IDC_VRSET_ANTENNA, IDC_VRSET_CABLE, IDC_VRSET_COUNTRY, IDC_VRSET_AUTO_MIXER})
            Show(id, true);
        Show(IDC_VRSET_SYNC_TIME, false);
        Show(IDC_VRSET_REQUEST_EPG, false);
        Show(IDC_VRSET_AC3_SURROUND, false);
    }
    return true;
}

// Gives back the moniker reference held by each item and empties the box. It may be called
// repeatedly, as a second call finds no items. Call it before refilling and before the window
// goes; a plain ResetContent would lose the references.
void CVideoRecorderSettingsDlg::ReleaseDeviceObjects(CComboBox& combo)
{
    if (!combo.GetSafeHwnd())
        return;
    for (int i = 0; i < combo.GetCount(); ++i) {
        // Item data is not always a pointer: 0 stands for no object, VideoDeviceId_OwnAudio is a
        // marker and CB_ERR is the failure result of GetItemData. Calling Release on one of these
        // would crash.
        const uintptr_t data = uintptr_t(combo.GetItemData(i));
        if (data != 0 && data != VideoDeviceId_OwnAudio && data != uintptr_t(CB_ERR))
            reinterpret_cast<IMoniker*>(data)->Release();
        // Cleared at once so that no item is left holding a pointer whose reference has been given
        // back.
        combo.SetItemData(i, 0);
    }
    combo.ResetContent();
}

// Refills both device boxes and selects the stored devices. Monikers taken from the boxes before
// this call must not be used after it, because their references are released here.
void CVideoRecorderSettingsDlg::FillDevices()
{
    CComboBox* video = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_VIDEO_DEVICE));
    CComboBox* audio = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_AUDIO_DEVICE));
    if (video) {
        ReleaseDeviceObjects(*video);
        m_pRecorder->FillDeviceList(video->GetSafeHwnd(), 0, false);
        const std::string stored = Settings().videoDriver;
        for (int i = 0; i < video->GetCount(); ++i) {
            const uintptr_t data = uintptr_t(video->GetItemData(i));
            // The video device is found by an exact comparison of the moniker's friendly name with
            // the stored driver name. Values up to VideoDeviceId_OwnAudio are no pointers and must
            // be ruled out before the cast.
            if (data > VideoDeviceId_OwnAudio && GetMonikerFriendlyName(reinterpret_cast<IMoniker*>(data)) == stored) {
                video->SetCurSel(i);
                break;
            }
        }
    }
    if (audio) {
        ReleaseDeviceObjects(*audio);
        m_pRecorder->FillDeviceList(audio->GetSafeHwnd(), 0, true);
        // SelectString searches from the top for an item that begins with the stored name,
        // ignoring case, so this match is looser than the one for the video device.
        if (Settings().audioDriver[0])
            audio->SelectString(-1, Settings().audioDriver);
    }
    FillTvInputLines();
}

void CVideoRecorderSettingsDlg::FillTvInputLines()
{
    CComboBox* lines = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_TV_INPUT));
    if (!lines)
        return;
    lines->ResetContent();
    m_pRecorder->FillMixerLineList(lines->GetSafeHwnd());
    const std::string current = m_pRecorder->GetMixerLineName();
    if (!current.empty())
        lines->SelectString(-1, current.c_str());
}

// Shortens a copy to the width of the field. The member keeps the full path, which OnOK checks and
// stores.
void CVideoRecorderSettingsDlg::ShowRecordFolder()
{
    std::string shown = m_szRecordFolder;
    if (CWnd* field = GetDlgItem(IDC_VRSET_FOLDER)) {
        CompactPathToWindow(field->GetSafeHwnd(), shown, 0);
        field->SetWindowText(shown.c_str());
    }
}

void CVideoRecorderSettingsDlg::ShowVideoStandard()
{
    SetDlgItemText(IDC_VRSET_STANDARD, LoadResString(ProgramUsesNtsc() ? kNtsc : kPal));
}

// Clears the recorder's levels along with the meters. The timer copies the recorder's levels into
// the meters, so without this the next tick would bring the old values back.
void CVideoRecorderSettingsDlg::ResetPeakMeters()
{
    for (CZQ_PeakMeterCtrl* meter : {&m_meterLeft, &m_meterRight})
        if (meter->GetSafeHwnd())
            meter->SetLevel(0.0f, TRUE, 0, TRUE);
    if (m_pRecorder)
        m_pRecorder->SetAudioLevels(0, 0);
}

// Fills the box with the controller's presets and then selects the current one. The parameter is
// passed on to SelectCurrentPreset.
void CVideoRecorderSettingsDlg::FillCapturePresets(bool initial)
{
    CComboBox* presets = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_PRESET));
    CDirectShowController* controller = m_pRecorder->Controller();
    if (!presets)
        return;
    presets->ResetContent();
    int32_t count = 0;
    if (controller && SUCCEEDED(controller->GetPresetCount(&count)))
        for (int32_t i = 0; i < count; ++i) {
            std::string name;
            if (FAILED(controller->GetPresetName(i, &name)) || name.empty())
                continue;
            const int item = presets->AddString(name.c_str());
            // The preset's index is kept with the item because positions and indexes can differ.
            // If preset 1 of 0, 1 and 2 has no name, it is skipped and the box has two items for
            // the indexes 0 and 2.
            presets->SetItemData(item, DWORD_PTR(i));
        }
    SelectCurrentPreset(initial);
}

// Brings the selection, the description and the configure button in line with the controller. With
// initial set it only reads; otherwise it also selects the current preset in the controller again.
void CVideoRecorderSettingsDlg::SelectCurrentPreset(bool initial)
{
    CComboBox* presets = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_PRESET));
    CDirectShowController* controller = m_pRecorder->Controller();
    if (!presets || !controller)
        return;
    int32_t current = -1;
    // A failed query counts as no current preset. No item matches -1, so the box ends without a
    // selection and nothing is sent to the controller.
    if (FAILED(controller->GetCurrentPreset(&current)))
        current = -1;
    int item = -1;
    for (int i = 0; i < presets->GetCount(); ++i)
        if (int32_t(presets->GetItemData(i)) == current)
            item = i;
    if (!initial && current >= 0)
        controller->SelectPreset(current);
    CapturePresetDescription description{};
    description.size = kPresetDescriptionSize;
    description.index = -1;
    const bool described = SUCCEEDED(controller->GetPresetInfo(&description));
    presets->SetCurSel(item);
    // A preset that the controller reports as fixed cannot be configured, so its button is greyed.
    Enable(IDC_VRSET_CONFIGURE, !controller->IsPresetFixed());
    SetDlgItemText(IDC_VRSET_DESCRIPTION, described ? description.description : "");
}

void CVideoRecorderSettingsDlg::UpdateTunerControls(bool initial)
{
    CDirectShowController* controller = m_pRecorder->Controller();
    if (!controller)
        return;
    SelectCurrentPreset(initial);
    // The tuner controls are greyed first and enabled again only for an analog tuner. The early
    // return below therefore leaves them greyed for other devices, even if the previous device had
    // enabled them.
    for (UINT id : {IDC_VRSET_COUNTRY, IDC_VRSET_ANTENNA, IDC_VRSET_CABLE})
        Enable(id, false);
    bool analogTuner = false;
    m_pRecorder->QueryTunerSupport(&analogTuner);
    if (!analogTuner)
        return;
    for (UINT id : {IDC_VRSET_COUNTRY, IDC_VRSET_ANTENNA, IDC_VRSET_CABLE})
        Enable(id, true);
    LONG code = -1;
    // When the country cannot be read, the list is still filled, with -1 passed as the current
    // code.
    if (FAILED(controller->GetTunerCountryCode(&code)))
        code = -1;
    if (CComboBox* countries = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_COUNTRY))) {
        countries->ResetContent();
        FillCountryCombo(countries, int32_t(code));
    }
    TunerInputType type = TunerInputCable;
    if (SUCCEEDED(controller->GetTunerInputType(&type))) {
        SetChecked(IDC_VRSET_ANTENNA, type == TunerInputAntenna);
        SetChecked(IDC_VRSET_CABLE, type == TunerInputCable);
    }
}

// Shows the recorder's sound mixing mode, which has three states. The volume button works only in
// automatic mode, and the store box only in manual mode; in the off state both are greyed and
// neither mode box is ticked.
void CVideoRecorderSettingsDlg::UpdateMixerControls()
{
    const uint8_t mode = m_pRecorder->ManualSoundMix();
    Enable(IDC_VRSET_STORE_MIXER, mode == SOUND_MIX_MANUAL);
    SetChecked(IDC_VRSET_STORE_MIXER, mode == SOUND_MIX_MANUAL);
    Enable(IDC_VRSET_AUTO_MIXER, true);
    SetChecked(IDC_VRSET_AUTO_MIXER, mode == SOUND_MIX_AUTOMATIC);
    Enable(IDC_VRSET_VOLUME, mode == SOUND_MIX_AUTOMATIC);
}

namespace {

// The active picture output's settings when it can deinterlace.
bool ActiveModeDeinterlaces(CZqVideoModeSettings* settings)
{
    // Besides the answer, the caller gets the filled settings back, and OnDeinterlace goes on to
    // collect the modes from them.
    return SUCCEEDED(GetActiveVideoModeSettings(settings)) && (settings->ProbeMode() & VIDEO_MODE_CAP_DEINTERLACE);
}

} // namespace

// The box is offered only where the picture output can deinterlace; it
// shows the stored choice there (ticked whatever the choice, it would
// show deinterlacing that is off).
void CVideoRecorderSettingsDlg::UpdateDeinterlaceCheck()
{
    CZqVideoModeSettings settings;
    const bool available = ActiveModeDeinterlaces(&settings);
    SetChecked(IDC_VRSET_DEINTERLACE, available && Settings().antiInterlace != 0);
    Enable(IDC_VRSET_DEINTERLACE, available);
}

// The choice goes to the picture output at once: its first deinterlace
// mode, or none; the choice stays on only when the output took a mode.
void CVideoRecorderSettingsDlg::OnDeinterlace()
{
    const bool on = IsChecked(IDC_VRSET_DEINTERLACE);
    Settings().antiInterlace = on ? 1 : 0;
    CZqVideoModeSettings settings;
    IZqVideoMode* mode = nullptr;
    if (!ActiveModeDeinterlaces(&settings) || FAILED(GetActiveVideoMode(&mode)) || !mode)
        return;
    std::vector<tDeinterlaceModeEntry> modes;
    CollectDeinterlaceModes(settings, modes);
    VideoModeDescription current;
    current.mask = VMD_INTERLACE_FLAGS;
    // Reads the present interlace flags so that they can be sent back unchanged below; the mask in
    // SetDescription covers both values and would otherwise overwrite them.
    mode->GetDescription(&current);
    VideoModeDescription wanted;
    wanted.mask = VMD_DEINTERLACE_MODE | VMD_INTERLACE_FLAGS;
    // The null GUID stands for no deinterlacing. It is used when the box is off, and also when it
    // is on but the output offers no mode.
    wanted.deinterlaceMode = on && !modes.empty() ? modes.front().mode : GUID{};
    wanted.interlaceFlags = current.interlaceFlags;
    mode->SetDescription(&wanted);
    VideoModeDescription taken;
    taken.mask = VMD_DEINTERLACE_MODE;
    // The mode is read back because the output may not have taken it. A failed read or a null GUID
    // stores the choice as off, and that is also the normal result after unticking the box.
    const bool read = SUCCEEDED(mode->GetDescription(&taken));
    mode->Release();
    if (!read || taken.deinterlaceMode == GUID{})
        Settings().antiInterlace = 0;
}

// Greys the sound controls for a device with a hardware encoder. The other branch restores only
// the audio device and the mixer button; the volume and the mode boxes depend on the mixing mode
// and belong to UpdateMixerControls, which must run before this.
void CVideoRecorderSettingsDlg::DisableForHardwareEncoder()
{
    CDirectShowController* controller = m_pRecorder->Controller();
    const bool encoder = controller && controller->IsHardwareEncoder();
    if (encoder) {
        for (UINT id : {IDC_VRSET_VOLUME, IDC_VRSET_STORE_MIXER, IDC_VRSET_AUTO_MIXER, IDC_VRSET_MIXER,
                        IDC_VRSET_AUDIO_LABEL, IDC_VRSET_AUDIO_DEVICE})
            Enable(id, false);
        Enable(IDC_VRSET_CONFIGURE, !controller->IsPresetFixed());
    } else {
        for (UINT id : {IDC_VRSET_AUDIO_LABEL, IDC_VRSET_AUDIO_DEVICE})
            Enable(id, true);
        // Without a known mixer program there is nothing for the button to start.
        Enable(IDC_VRSET_MIXER, !m_pRecorder->MixerProgram().empty());
    }
}

// Fills the box with the key maps and selects the stored one. The full paths lie in m_presetPaths
// and each item carries its index there, so the list and the box must be emptied and filled
// together.
void CVideoRecorderSettingsDlg::FillRemoteControlPresets()
{
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_REMOTE_PRESET));
    if (!combo)
        return;
    combo->ResetContent();
    m_presetPaths.clear();
    char folder[MAX_PATH] = {};
    GetProgramFolderPath(folder, "Default", "RemoteControl", false);
    char chosen[260] = {};
    if (CProgramIniAccess* ini = GetProgramIniAccess())
        ini->ReadIniText("VCR", "RemoteControlPreset", "", chosen, sizeof chosen);
    int selected = -1;
    for (const RemoteControlPresetFile& preset : ListRemoteControlPresets(folder)) {
        const int item = combo->AddString(preset.name.c_str());
        m_presetPaths.push_back(preset.path);
        combo->SetItemData(item, DWORD_PTR(m_presetPaths.size() - 1));
        // Compared by file name alone, as that is what OnRemoteControlPresetChanged stores.
        if (strcasecmp(std::filesystem::path(preset.path).filename().string().c_str(), chosen) == 0)
            selected = item;
    }
    // Without a match the first key map is shown, and an empty box gets no selection. This only
    // sets the display; nothing is loaded or stored until the user picks an item.
    combo->SetCurSel(selected >= 0 ? selected : (combo->GetCount() > 0 ? 0 : -1));
}

// ---- changes going to the engine -----------------------------------------------------------

void CVideoRecorderSettingsDlg::SaveAndRecreate()
{
    m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
    m_pRecorder->SetRecorderState(VRS_STOPPED);
    m_pRecorder->SetRecorderState(VRS_LIVE);
}

// Switches the engine to the chosen device, stopping it before the device is reopened, and then
// refreshes whatever depends on the device. If the new device gives no controller, the old names
// are written back and the old device is reopened.
void CVideoRecorderSettingsDlg::OnVideoDeviceChanged()
{
    CComboBox* video = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_VIDEO_DEVICE));
    if (!video)
        return;
    ScopedWaitCursor wait;
    // Copied before the settings are overwritten, as the fallback below needs both texts to return
    // to the old device.
    const std::string oldDriver = Settings().videoDriver, oldDescription = Settings().deviceDescription;
    const int item = video->GetCurSel();
    const uintptr_t data = item >= 0 ? uintptr_t(video->GetItemData(item)) : 0;
    if (data > VideoDeviceId_OwnAudio && !ComboText(*video, item).empty()) {
        auto* moniker = reinterpret_cast<IMoniker*>(data);
        // Both names are copied out of the moniker here, while the box still holds its reference;
        // FillDevices further down releases it.
        CopyText(Settings().deviceDescription, sizeof Settings().deviceDescription, GetMonikerDisplayName(moniker));
        CopyText(Settings().videoDriver, sizeof Settings().videoDriver, GetMonikerFriendlyName(moniker));
    }
    // Must be asked before the device is reopened, since the comparison below needs the kind of
    // the old device.
    const bool wasDvb = m_pRecorder->IsDVBDevice();
    m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
    m_pRecorder->SetRecorderState(VRS_STOPPED);
    m_pRecorder->ReopenDevice();
    m_pRecorder->SetRecorderState(VRS_LIVE);
    const bool dvb = m_pRecorder->IsDVBDevice();
    // The layout is exchanged only when the device changes between DVB and another kind. The
    // window is hidden meanwhile, and the folder and the boxes are then set again for the new
    // layout.
    if (dvb != wasDvb && m_pRecorder->Controller()) {
        ShowWindow(SW_HIDE);
        LoadSkinLayout(dvb);
        ShowWindow(SW_SHOW);
        ShowRecordFolder();
        SetChecked(IDC_VRSET_AUTO_MIXER, m_pRecorder->ManualSoundMix() == SOUND_MIX_AUTOMATIC);
        Show(IDC_VRSET_AUTO_MIXER, !dvb);
        SetChecked(IDC_VRSET_NO_PICTURE, !(Settings().flags & CAPTURE_FLAG_PICTURE_WHILE_RECORDING));
    }
    if (!m_pRecorder->Controller()) {
        // The new device gave no controller: the old one comes back and the dialog ends.
        CopyText(Settings().videoDriver, sizeof Settings().videoDriver, oldDriver);
        CopyText(Settings().deviceDescription, sizeof Settings().deviceDescription, oldDescription);
        m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
        m_pRecorder->SetRecorderState(VRS_STOPPED);
        m_pRecorder->ReopenDevice();
        m_pRecorder->SetRecorderState(VRS_LIVE);
        OnOK();
        if (!GetSafeHwnd())
            return;
    }
    FillDevices();
    UpdateTunerControls(false);
    m_pRecorder->StartPreview(0);
    UpdateMixerControls();
    // Reads the box that UpdateMixerControls has just set, so these two calls must keep their
    // order.
    OnAutomaticMixer();
    FillCapturePresets(false);
    CCRMSession::CountUse(m_pRecorder->IsDVBDevice() ? "UseVCR_DVB" : "UseVCR_Analog", "VCR", 0, 1, 1);
    UpdateDeinterlaceCheck();
    // The navigation entries are dropped and marked as not built, because the controls they were
    // made for may have changed with the device.
    FreeNavItems();
    m_bNavBuilt = false;
    // Live again on the new device, with the presets and the mixer handling set above.
    m_pRecorder->SetRecorderState(VRS_STOPPED);
    m_pRecorder->SetRecorderState(VRS_LIVE);
    DisableForHardwareEncoder();
}

// Stores the chosen audio device, reopens the recorder's device and goes back to automatic mixing,
// whatever the mode was before.
void CVideoRecorderSettingsDlg::OnAudioDeviceChanged()
{
    CComboBox* audio = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_AUDIO_DEVICE));
    if (!audio)
        return;
    ScopedWaitCursor wait;
    CopyText(Settings().audioDriver, sizeof Settings().audioDriver, ComboText(*audio, audio->GetCurSel()));
    m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
    m_pRecorder->ReopenDevice();
    m_pRecorder->StartPreview(1);
    SetChecked(IDC_VRSET_STORE_MIXER, false);
    SetChecked(IDC_VRSET_AUTO_MIXER, true);
    // Ticking a box from code sends no BN_CLICKED, so the handler has to be called by hand. It
    // reads the box, which must therefore be set first.
    OnAutomaticMixer();
    FillTvInputLines();
}

void CVideoRecorderSettingsDlg::OnTvInputChanged()
{
    CComboBox* lines = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_TV_INPUT));
    if (!lines)
        return;
    const std::string line = ComboText(*lines, lines->GetCurSel());
    CopyText(Settings().tvInputLine, sizeof Settings().tvInputLine, line);
    m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
    m_pRecorder->ReopenDevice();
    m_pRecorder->StartPreview(0);
    // The line is selected after the device has been reopened, and the present recording volume is
    // then sent again so that it applies to the newly chosen line.
    m_pRecorder->SelectMixerLine(line.c_str());
    m_pRecorder->SetRecVolume(m_pRecorder->RecVolume());
}

// Takes the mode from the box and reopens the device with it. An unticked box means mixing off,
// not manual mixing. The volume button and the input lines are usable only while the mode is
// automatic.
void CVideoRecorderSettingsDlg::OnAutomaticMixer()
{
    const bool automatic = IsChecked(IDC_VRSET_AUTO_MIXER);
    m_pRecorder->SetManualSoundMix(automatic ? SOUND_MIX_AUTOMATIC : SOUND_MIX_OFF);
    Enable(IDC_VRSET_VOLUME, automatic);
    m_pRecorder->SaveSettings(m_pRecorder->SettingsSection().c_str());
    m_pRecorder->ReopenDevice();
    m_pRecorder->StartPreview(automatic ? 0 : 1);
    if (automatic)
        m_pRecorder->SetRecVolume(m_pRecorder->RecVolume());
    FillTvInputLines();
    Enable(IDC_VRSET_TV_INPUT, automatic);
}

void CVideoRecorderSettingsDlg::OnPresetChanged()
{
    CComboBox* presets = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_PRESET));
    const int item = presets ? presets->GetCurSel() : -1;
    if (item < 0)
        return;
    // Passes the index stored with the item, not the item's position; see FillCapturePresets.
    m_pRecorder->SelectPreset(int32_t(presets->GetItemData(item)));
    SelectCurrentPreset(false);
    m_pRecorder->StartPreview(0);
}

// Once the preset's own dialog is done, the preset is handled as if it had just been chosen, so
// that the changes reach the recorder and the description is renewed.
void CVideoRecorderSettingsDlg::ConfigurePreset()
{
    if (CDirectShowController* controller = m_pRecorder ? m_pRecorder->Controller() : nullptr)
        controller->ConfigurePreset(GetSafeHwnd());
    OnPresetChanged();
}

void CVideoRecorderSettingsDlg::OnAntennaCable()
{
    ScopedWaitCursor wait;
    const bool antenna = IsChecked(IDC_VRSET_ANTENNA);
    // When the tuner refuses the change, the two buttons are set back to what the controller
    // reports, or to cable if that cannot be read either.
    if (FAILED(m_pRecorder->SetTunerInputType(antenna ? TunerInputAntenna : TunerInputCable))) {
        TunerInputType type = TunerInputCable;
        if (CDirectShowController* controller = m_pRecorder->Controller())
            controller->GetTunerInputType(&type);
        SetChecked(IDC_VRSET_ANTENNA, type == TunerInputAntenna);
        SetChecked(IDC_VRSET_CABLE, type != TunerInputAntenna);
    }
}

void CVideoRecorderSettingsDlg::OnCountryChanged()
{
    CComboBox* countries = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_COUNTRY));
    CDirectShowController* controller = m_pRecorder->Controller();
    const int item = countries ? countries->GetCurSel() : -1;
    // The item data serves as the country code, so the order of the list does not matter.
    if (item >= 0 && controller)
        controller->SetTunerCountryCode(LONG(countries->GetItemData(item)));
}

void CVideoRecorderSettingsDlg::OnNoPictureWhileRecording()
{
    if (IsChecked(IDC_VRSET_NO_PICTURE))
        Settings().flags &= ~CAPTURE_FLAG_PICTURE_WHILE_RECORDING;
    else
        Settings().flags |= CAPTURE_FLAG_PICTURE_WHILE_RECORDING;
}

// Flips the stored bit and makes the box follow it; the box itself is not read. With a bit of 4
// and flags of 5, the first call leaves 1 and an empty box, the second gives 5 and a tick. The
// change holds at once, also when the dialog is cancelled.
void CVideoRecorderSettingsDlg::ToggleFlag(uint32_t bit, UINT checkId)
{
    SaveSampleBase.VidRecFlags ^= bit;
    SetChecked(checkId, (SaveSampleBase.VidRecFlags & bit) != 0);
}

void CVideoRecorderSettingsDlg::OnPreferDolbyDigital()
{
    ToggleFlag(VRF_PREFER_DOLBY_DIGITAL, IDC_VRSET_PREFER_AC3);
    if (m_pRecorder->IsDVBDevice())
        if (CHANNEL_LIST_ENTRY* channel = m_pRecorder->ChannelStore().GetCurrentChannel()) {
            ScopedWaitCursor wait;
            // Selects the current channel once more so that the new preference applies to the
            // running programme and not only after the next channel change.
            m_pRecorder->ChannelStore().SelectChannel(channel, true);
        }
}

void CVideoRecorderSettingsDlg::OnVolume()
{
    ResetPeakMeters();
    CWnd* button = GetDlgItem(IDC_VRSET_VOLUME);
    if (!button)
        return;
    ScopedWaitCursor wait;
    RECT rect{};
    button->GetWindowRect(&rect);
    // The popup opens at the lower left corner of the button, given in client coordinates of the
    // recorder window. With the button's left edge at 300, its bottom at 220 and the recorder's
    // client area starting at 100, 50 on the screen, the point becomes 200, 170.
    POINT corner{rect.left, rect.bottom};
    m_pRecorder->ScreenToClient(&corner);
    ShowRecorderVolumePopup(m_pRecorder, corner.x, corner.y, 0, false);
}

void CVideoRecorderSettingsDlg::OnAdvanced()
{
    ShowFlexMessageKeyed(LoadResString(kAdvancedNotice), 2719, true, "VideoRecorderSettingsDlg", kAdvancedNotice, this,
                         0);
    m_pRecorder->ShowAdvancedSettings();
    m_pRecorder->StartPreview(0);
    // The advanced settings may have changed the tuner or the preset, so both are read again. The
    // true argument keeps the preset from being sent to the controller once more.
    UpdateTunerControls(true);
}

// Lets the user pick a new record folder and stores it immediately, so a later Cancel keeps it.
// Work is done on a copy until the folder is accepted; an aborted or refused choice leaves the old
// one in place.
void CVideoRecorderSettingsDlg::OnChooseFolder()
{
    std::string folder = m_szRecordFolder;
    if (AskDirectory(kFolderTitle, &folder, this) <= 0 || folder.empty())
        return;
    const UINT drive = GetDriveType(folder.c_str());
    // Only fixed and network drives are accepted here. A folder on a removable drive that was
    // already set is not refused by OnOK, which just asks about it.
    if (drive != DRIVE_FIXED && drive != DRIVE_REMOTE) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(kDriveUnusable), folder.c_str());
        ShowFlexMessage(text, 2719, false, nullptr, this, MB_ICONWARNING);
        return;
    }
    m_szRecordFolder = folder.substr(0, MAX_PATH - 1);
    SetPathSetting(kWorkFolderTvRecords, nullptr, m_szRecordFolder.c_str(), 4);
    // The name planned for the next recording moves to the new folder and keeps its file part:
    // "/old/show.mpg" with the new folder "/new" becomes "/new/show.mpg".
    const std::string next = m_pRecorder->NextFileName();
    if (!next.empty())
        m_pRecorder->SetNextFileName(
            (std::filesystem::path(m_szRecordFolder) / std::filesystem::path(next).filename()).string());
    ShowRecordFolder();
}

void CVideoRecorderSettingsDlg::OnPostProcessing()
{
    CCaptureOptions options(0, this);
    const INT_PTR result = options.DoModal();
    const bool recorderMode = SampleBase && (SampleBase->sb_Flags & RECORDER_START_MASK);
    // Read after the dialog has closed, so that a change made in it counts. The notice below
    // depends on these options and not on how the dialog was left.
    const int32_t captureOptions = SaveSampleBase.CaptureOptionFlags;
    if (recorderMode && (captureOptions & kCaptureOptionPostProcessing)) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(kPostProcessingNotice), LoadResString(101));
        ShowFlexMessageKeyed(text, 2719, true, "VideoRecorderSettingsDlg", kPostProcessingNotice, this, 0);
    }
    if (result != IDOK)
        return;
    if (CVideoRecorderBottomBar* bar = m_pRecorder->BottomBar())
        bar->UpdateControls();
    // A radio channel cannot go with burning after the recording, so the user is warned with the
    // channel's name, or an empty one if there is no current channel.
    if (m_pRecorder->IsBurnAfterRecord() && m_pRecorder->IsCurrentChannelRadio()) {
        char text[1024];
        CHANNEL_LIST_ENTRY* channel = m_pRecorder->ChannelStore().GetCurrentChannel();
        std::snprintf(text, sizeof text, LoadResString(kRadioNoBurn), channel ? channel->name : "");
        ShowFlexMessage(text, 2719, false, nullptr, this, MB_ICONWARNING);
    }
}

void CVideoRecorderSettingsDlg::OnRemoteControlPresetChanged()
{
    CComboBox* combo = static_cast<CComboBox*>(GetDlgItem(IDC_VRSET_REMOTE_PRESET));
    const int item = combo ? combo->GetCurSel() : -1;
    // A failed GetItemData returns CB_ERR, which becomes a huge value as size_t, so this one
    // comparison also keeps it away from the list.
    if (item < 0 || size_t(combo->GetItemData(item)) >= m_presetPaths.size())
        return;
    // Only the file's name is kept: the manager finds it in its own folder.
    const std::string name = std::filesystem::path(m_presetPaths[combo->GetItemData(item)]).filename().string();
    CProgramIniAccess* ini = GetProgramIniAccess();
    // The limit keeps the name within the 260 byte buffers into which it is read back, with room
    // for the closing zero.
    if (name.size() > 256 || !ini)
        return;
    // A key map that does not load leaves the stored choice as it was.
    if (!GetMaintenanceServices().LoadRemoteControlKeyMap(name.c_str()))
        return;
    ini->WriteIniText("VCR", "RemoteControlPreset", name.c_str());
    // Tells OnOK to count the use of the chosen key map when the dialog is confirmed.
    m_bRemotePresetChanged = 1;
}

// ---- closing -------------------------------------------------------------------------------

void CVideoRecorderSettingsDlg::OnOK()
{
    // A folder that cannot be recorded to keeps the dialog open, while mere drawbacks lead to a
    // question. Neither the folder nor the check boxes are stored by this method until both tests
    // are passed.
    if (const UINT problem = RecordFolderProblem(m_szRecordFolder)) {
        ShowMessageBoxId(problem, MB_ICONWARNING, 0);
        return;
    }
    if (const std::string warnings = RecordFolderWarnings(m_szRecordFolder); !warnings.empty()) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadResString(kFolderUnsuitable), warnings.c_str());
        if (AskFlexTwoButtons(text, kYes, kNo, nullptr, this, MB_ICONQUESTION) != 1)
            return;
    }
    SetPathSetting(kWorkFolderTvRecords, nullptr, m_szRecordFolder.c_str(), 1);
    // Fetches the two exchanged boxes into their members; the flags below are built from these and
    // would otherwise use the old state.
    UpdateData(TRUE);
    uint32_t flags = uint32_t(SaveSampleBase.VidRecFlags);
    // The preview box is stored negated: ticked clears the bit and unticked sets it. The DVB box
    // is stored as it stands.
    flags = m_bShowPreviewOnPlayback ? flags & ~VRF_NO_PREVIEW_ON_PLAYBACK : flags | VRF_NO_PREVIEW_ON_PLAYBACK;
    flags = m_bNoPictureDvb ? flags | VRF_NO_PICTURE_DVB : flags & ~VRF_NO_PICTURE_DVB;
    SaveSampleBase.VidRecFlags = int32_t(flags);
    if (CVideoRecorderBottomBar* bar = m_pRecorder ? m_pRecorder->BottomBar() : nullptr)
        bar->UpdateControls();
    // The monikers are released while the boxes still exist; once the base class has closed the
    // dialog, the item data could no longer be reached.
    for (UINT id : {IDC_VRSET_VIDEO_DEVICE, IDC_VRSET_AUDIO_DEVICE})
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(int(id))))
            ReleaseDeviceObjects(*combo);
    OnNoPictureWhileRecording();
    if (m_bRemotePresetChanged)
        if (CProgramIniAccess* ini = GetProgramIniAccess()) {
            char chosen[260] = {};
            ini->ReadIniText("VCR", "RemoteControlPreset", "", chosen, sizeof chosen);
            CCRMSession::CountUse(chosen, "REMOTE_CONTROL_PRESETS", 0, 1, 1);
        }
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnOK();
}

// Returns the recorder to live and releases the device monikers. Settings that the handlers have
// already changed stay as they are.
void CVideoRecorderSettingsDlg::OnCancel()
{
    if (m_pRecorder)
        m_pRecorder->SetRecorderState(VRS_LIVE);
    for (UINT id : {IDC_VRSET_VIDEO_DEVICE, IDC_VRSET_AUDIO_DEVICE})
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(int(id))))
            ReleaseDeviceObjects(*combo);
    CRemoteControlDialog<CZQPako_BeautyDialog>::OnCancel();
}

// ---- messages ------------------------------------------------------------------------------

BOOL CVideoRecorderSettingsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The handlers use the recorder without testing for it, so without one every command goes to
    // the base class.
    if (!m_pRecorder)
        return CRemoteControlDialog<CZQPako_BeautyDialog>::OnCommand(wParam, lParam);
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    // Box selections and button clicks arrive through the same message and differ only in the
    // notification code, so each has its own switch. An id that is not listed falls through to the
    // base class.
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_VRSET_PRESET: OnPresetChanged(); return TRUE;
        case IDC_VRSET_VIDEO_DEVICE: OnVideoDeviceChanged(); return TRUE;
        case IDC_VRSET_AUDIO_DEVICE: OnAudioDeviceChanged(); return TRUE;
        case IDC_VRSET_TV_INPUT: OnTvInputChanged(); return TRUE;
        case IDC_VRSET_COUNTRY: OnCountryChanged(); return TRUE;
        case IDC_VRSET_REMOTE_PRESET: OnRemoteControlPresetChanged(); return TRUE;
        default: break;
        }
    } else if (code == BN_CLICKED) {
        switch (id) {
        case IDC_VRSET_VOLUME: OnVolume(); return TRUE;
        case IDC_VRSET_MIXER: m_pRecorder->OpenWindowsMixer(); return TRUE;
        case IDC_VRSET_CHOOSE_FOLDER: OnChooseFolder(); return TRUE;
        case IDC_VRSET_ADVANCED: OnAdvanced(); return TRUE;
        case IDC_VRSET_CONFIGURE: ConfigurePreset(); return TRUE;
        case IDC_VRSET_AUTO_MIXER: OnAutomaticMixer(); return TRUE;
        case IDC_VRSET_ANTENNA:
        case IDC_VRSET_CABLE: OnAntennaCable(); return TRUE;
        case IDC_VRSET_DEINTERLACE: OnDeinterlace(); return TRUE;
        case IDC_VRSET_NO_PICTURE: OnNoPictureWhileRecording(); return TRUE;
        // Posted and not sent, so the click is finished before the dialog starts to close.
        case IDC_VRSET_CLOSE_BOX: PostMessage(WM_SYSCOMMAND, SC_CLOSE); return TRUE;
        case IDC_VRSET_POSTPROCESSING: OnPostProcessing(); return TRUE;
        case IDC_VRSET_REQUEST_EPG: ToggleFlag(VRF_DVB_REQUEST_EPG_DATA_IN_BACKGROUND, id); return TRUE;
        case IDC_VRSET_SYNC_TIME: ToggleFlag(VRF_SYNC_SYSTEM_TIME, id); return TRUE;
        case IDC_VRSET_PREFER_AC3: OnPreferDolbyDigital(); return TRUE;
        default: break;
        }
    }
    return CRemoteControlDialog<CZQPako_BeautyDialog>::OnCommand(wParam, lParam);
}

LRESULT CVideoRecorderSettingsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Each tick copies the recorder's two levels into the meters. Timer messages also go on to the
    // base class below.
    if (message == WM_TIMER && wParam == ID_SETTINGS_METER_TIMER && m_pRecorder) {
        if (m_meterLeft.GetSafeHwnd())
            m_meterLeft.SetLevel(float(m_pRecorder->LeftLevel()), FALSE, 0, TRUE);
        if (m_meterRight.GetSafeHwnd())
            m_meterRight.SetLevel(float(m_pRecorder->RightLevel()), FALSE, 0, TRUE);
    }
    // Stops the timer and drops the navigation entries while the window handle is still valid.
    if (message == WM_DESTROY) {
        KillTimer(ID_SETTINGS_METER_TIMER);
        FreeNavItems();
        m_bNavBuilt = false;
    }
    return CRemoteControlDialog<CZQPako_BeautyDialog>::WindowProc(message, wParam, lParam);
}
