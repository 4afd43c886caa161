/*
 * Shows the system settings dialog and applies what the user confirms. The dialog edits a private
 * copy of the settings record; its OnOK switches the audio driver, copies the record into the live
 * one and runs the actions gathered during the exchange. ShowSystemPropertyDialog then applies the
 * video and display settings that depend on the chosen modes, while the dialog object still
 * exists. Other code reaches the dialog through the service entries set by
 * InstallSystemSettingsDialog, and the working copy through a global pointer to the open dialog.
 */
#include "settings/newproject/SystemPropertyDialog.h"

#include "audio/DirectSoundOutput.h"
#include "audio/PlayUnits.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Md5.h"
#include "core/StringTable.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "pictures/ProcessingFlags.h"
#include "platform/mfc/WinApp.h"
#include "shell/HiddenDialogs.h"
#include "shell/RequesterMessages.h"
#include "video/SettingsDialogServices.h"
#include "video/VideoEngine.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// These are values of a selector's upper 16 bits. For kSelectorControl the lower 16 bits hold the
// id of the control to go to.
constexpr uint32_t kSelectorFolders = 0x0100, kSelectorOptions = 0x0200, kSelectorControl = 0xFF00;
constexpr UINT IDS_TAB_PLAYBACK = 2401, IDS_TAB_FOLDERS = 2402, IDS_TAB_OPTIONS = 2403, IDS_TAB_DISPLAY = 5235;
constexpr UINT IDS_ASK_AUDIO_EDITOR = 2413, IDS_ASK_PHOTO_EDITOR = 2416;
constexpr UINT IDS_CONFIGURE = 2414, IDS_CANCEL = 2415;
constexpr int kAudioEditorControl = 2409, kPhotoEditorControl = 2411;
constexpr int32_t kDirectSoundFlag = 0x20;        // [Factors] Flags2 bit 5
constexpr int32_t kHdSoftwareDecodingFlag = 0x80; // [Factors] Flags6 bit 7
constexpr int32_t kDarkeningFlag = 0x800;         // [Factors] Flags6 bit 11

CNewSystemPropertyDialog* g_openSettingsDialog = nullptr;
// True only while ApplySystemSettings runs; other code can query it through
// IsApplyingSystemSettings.
bool g_applyingSettings = false;

bool IsWindows60() { return false; }

// Darkening follows the option unless the arranger shows video through
// the overlay, which the darkening window would cover.
void ApplyDarkening(int32_t arrangerMode)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return;
    // Mode 4 switches darkening off even when the option bit is set; in other modes the bit
    // decides.
    const bool on = (arrangerMode != 4 || IsWindows60()) && (SaveSampleBase.Flags6 & kDarkeningFlag);
    if (on) {
        // Settings may be applied repeatedly, so an existing window is kept and only enabled
        // again.
        if (!frame->HasDarkenWindow())
            frame->CreateDarkenWindow(frame);
        frame->EnableDarkening(true);
    } else {
        frame->EnableDarkening(false);
        frame->DestroyDarkenWindow();
    }
}

// Runs after OnOK has filled the live record, so SaveSampleBase already holds the new flags and
// the old ones must be passed in. A negative mode id is not stored and leaves the saved mode as it
// was.
void ApplySystemSettings(CNewSystemPropertyDialog& dialog, ProjektInfo* project, int32_t flags6Before)
{
    const VideoModeChoice& arranger = dialog.ArrangerMode();
    ApplyDarkening(dialog.ArrangerModeSet() ? arranger.modeId : SaveSampleBase.VideoOptimizationMode);
    if (dialog.ArrangerModeSet() && arranger.modeId >= 0)
        SaveSampleBase.VideoOptimizationMode = arranger.modeId;
    const VideoModeChoice& capture = dialog.CaptureMode();
    if (capture.modeId >= 0)
        SaveSampleBase.VideoOptimizationModeCapture = capture.modeId;
    GetMonitorServices().ApplyVideoModeChoices(dialog.ArrangerModeSet() ? &arranger : nullptr,
                                               capture.modeId >= 0 ? &capture : nullptr, project);
    // The exclusive or leaves the bit set only if it changed. From 0 to 0x80 it is set and
    // processing switches to the CPU with gpu = 0; with 0x80 before and after, nothing is
    // switched.
    if ((flags6Before ^ SaveSampleBase.Flags6) & kHdSoftwareDecodingFlag) {
        const int gpu = (SaveSampleBase.Flags6 & kHdSoftwareDecodingFlag) ? 0 : 1;
        SwitchVideoProcessingGpuCpu(gpu, gpu);
    }
}

} // namespace

// The result is a page's template id or, for kSelectorControl, a control id. 0x01000000 opens the
// folders page, 0xFF000969 leads to control 2409, and 0 falls through to the playback page.
int32_t InitialPageOfSelector(uint32_t selector)
{
    switch (selector >> 16) {
    case kSelectorFolders: return static_cast<int32_t>(IDD_SETTINGS_FOLDERS);
    case kSelectorOptions: return static_cast<int32_t>(IDD_SETTINGS_OPTIONS);
    case kSelectorControl: return static_cast<int32_t>(selector & 0xFFFF);
    default: return static_cast<int32_t>(IDD_SETTINGS_PLAYBACK);
    }
}

PropertyPageTable SystemSettingsPageTable(uint32_t selector)
{
    PropertyPageTable table{};
    table.dialogTemplate = static_cast<int32_t>(IDD_SYSTEM_SETTINGS);
    table.tabControlId = static_cast<int32_t>(kPropertyTabControl);
    table.initialPage = InitialPageOfSelector(selector);
    // Must equal the number of entries filled below.
    table.pageCount = 4;
    table.entries[0] = {static_cast<int32_t>(IDD_SETTINGS_PLAYBACK), IDS_TAB_PLAYBACK,
                        &CreatePropertyPageOf<COrvexPropertyPage>};
    table.entries[1] = {static_cast<int32_t>(IDD_SETTINGS_FOLDERS), IDS_TAB_FOLDERS,
                        &CreatePropertyPageOf<COrvexPropertyPage>};
    table.entries[2] = {static_cast<int32_t>(IDD_SETTINGS_OPTIONS), IDS_TAB_OPTIONS,
                        &CreatePropertyPageOf<COrvexPropertyPage>};
    table.entries[3] = {static_cast<int32_t>(IDD_SETTINGS_DISPLAY), IDS_TAB_DISPLAY,
                        &CreatePropertyPageOf<CDisplayOrvexPropertyPage>};
    return table;
}

// With '/' as the system's separator, "/media/foto/../film/" becomes "/media/film", or
// "/media/film/" with appendSeparator.
std::string NormalizeFolderText(const std::string& text, bool appendSeparator)
{
    size_t first = 0, last = text.size();
    // The cast is needed because isspace is undefined for negative values, which a plain char can
    // hold for accented letters.
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])))
        ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])))
        --last;
    std::string folder = text.substr(first, last - first);
    std::replace(folder.begin(), folder.end(), '\\', '/');
    // Blank text stays empty and must leave here, before the path is made absolute and a separator
    // could be added.
    if (folder.empty())
        return folder;
    std::error_code error;
    // The error_code overload reports failure without throwing; in that case the text itself is
    // normalized.
    std::filesystem::path full = std::filesystem::absolute(folder, error);
    folder = (error ? std::filesystem::path(folder) : full).lexically_normal().string();
    // All trailing separators go first, so exactly one is present after appending. The root "/" is
    // kept as it is in both cases.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (appendSeparator && folder != "/")
        folder += '/';
    return folder;
}

// Builds a stable id from the MD5 digest of the name: the same name gives the same GUID on every
// run, and two devices with equal names share one. The first bytes are read with the lowest first,
// so 01 02 03 04 gives Data1 = 0x04030201.
GUID OutputDeviceGuid(const std::string& deviceName)
{
    BYTE digest[16];
    MD5Context context;
    MD5Init(&context);
    MD5Update(&context, deviceName.data(), deviceName.size());
    MD5Final(digest, &context);
    GUID id{};
    id.Data1 = static_cast<DWORD>(digest[0] | digest[1] << 8 | digest[2] << 16 | uint32_t(digest[3]) << 24);
    id.Data2 = static_cast<WORD>(digest[4] | digest[5] << 8);
    id.Data3 = static_cast<WORD>(digest[6] | digest[7] << 8);
    std::copy(digest + 8, digest + 16, id.Data4);
    return id;
}

// Edits go to m_copy, so the live record stays untouched until OK. The dialog also registers
// itself, which makes its copy available to GetSystemSettingsWorkingCopy.
CNewSystemPropertyDialog::CNewSystemPropertyDialog(const PropertyPageTable& table, SaveSampleBaseInfo* live,
                                                   ProjektInfo* project, CWnd* parent)
    : COrvexPropertyDialog(table, parent), m_live(live), m_project(project)
{
    if (live)
        m_copy = *live;
    m_driver = (m_copy.Flags2 & kDirectSoundFlag) ? kDriverDirectSound : kDriverWaveOut;
    g_openSettingsDialog = this;
}

CNewSystemPropertyDialog::~CNewSystemPropertyDialog()
{
    // Cleared only if it still points here, so a dialog opened later keeps its registration.
    if (g_openSettingsDialog == this)
        g_openSettingsDialog = nullptr;
}

void CNewSystemPropertyDialog::DoDataExchange(CDataExchange* dx)
{
    // Each saving pass starts with an empty list; otherwise actions left from an earlier pass
    // would run again in OnOK.
    if (dx->m_bSaveAndValidate)
        m_pending.clear();
    COrvexPropertyDialog::DoDataExchange(dx);
    ExchangeAudioOutput(dx);
    ExchangePlaybackOptions(dx);
    ExchangeFolders(dx);
    ExchangeVideoStandard(dx);
    ExchangeVideoModes(dx);
    ExchangeImageQuality(dx);
    // A failed exchange must not leave part of its actions behind.
    if (dx->m_failed)
        m_pending.clear();
}

void CNewSystemPropertyDialog::OnOK()
{
    // The pages and the whole exchange first; a refusal keeps the dialog
    // open with nothing applied.
    for (int i = 0; i < PageCount(); ++i)
        if (!Page(i)->UpdateData(TRUE))
            return;
    if (!UpdateData(TRUE))
        return;
    // Comes before the copy because it sets the driver bit in m_copy.Flags2, which the live record
    // then takes over. The pending actions follow the copy, so they see the new settings.
    ApplyAudioDriver();
    CopyIntoLiveRecord();
    for (const std::function<void()>& action : m_pending)
        action();
    m_pending.clear();
    SetOutputModeFlag();
    EndDialog(IDOK);
}

// Goes back to waveOut first whatever was active, then switches to DirectSound if chosen, so both
// starting states take the same path. The bit in the saved flags and the one in SampleBase are
// changed together.
void CNewSystemPropertyDialog::ApplyAudioDriver()
{
    if (SampleBase)
        ReleaseDirectSoundUnit(&PlayUnits[0]);
    SwitchToWaveOutOutput();
    m_copy.Flags2 &= ~kDirectSoundFlag;
    if (SampleBase)
        SampleBase->sb_Flags2 &= ~static_cast<uint32_t>(DS_OUTPUT_FLAG);
    if (m_driver == kDriverDirectSound) {
        m_copy.Flags2 |= kDirectSoundFlag;
        if (SampleBase)
            SampleBase->sb_Flags2 |= DS_OUTPUT_FLAG;
        SwitchToDirectSoundOutput();
    }
}

void CNewSystemPropertyDialog::CopyIntoLiveRecord()
{
    if (!m_live)
        return;
    *m_live = m_copy;
    // Without the restriction 0 is passed, whatever pixel count is stored.
    SetMaxBitmapPixels(m_live->MaxBitmapRestriction ? m_live->MaxBitmapPixels : 0);
}

// The pointer leads into the open dialog and must not be kept beyond it; without a dialog the
// result is null.
SaveSampleBaseInfo* GetSystemSettingsWorkingCopy()
{
    return g_openSettingsDialog ? &g_openSettingsDialog->WorkingCopy() : nullptr;
}

bool IsApplyingSystemSettings() { return g_applyingSettings; }

bool ShowSystemPropertyDialog(ProjektInfo* project, uint32_t selector)
{
    const PropertyPageTable table = SystemSettingsPageTable(selector);
    if (!project)
        project = GetCurrentProject();
    // Playback has to end first, since OnOK may release and switch the audio output.
    StopPlaying();
    // Taken before the dialog, because OK overwrites the live record.
    const int32_t flags6Before = SaveSampleBase.Flags6;
    bool ok = false;
    {
        CNewSystemPropertyDialog dialog(table, &SaveSampleBase, project, AfxGetMainWnd());
        ok = dialog.DoModal() == IDOK;
        if (ok) {
            g_applyingSettings = true;
            // Must stay inside this block: the mode choices it reads are references into the
            // dialog object.
            ApplySystemSettings(dialog, project, flags6Before);
        }
        g_applyingSettings = false;
    }
    return ok;
}

// True only if the settings were confirmed with OK; any answer but 1 to the question ends with
// false. The hiding key comes from the text id, so each question can be hidden separately. The
// target id has to fit into 16 bits, or it would disturb the selector's upper half.
bool AskThenOpenSystemSettings(bool ask, UINT textId, int targetId)
{
    if (ask) {
        const std::string text = StringTableText(textId);
        const std::string configure = StringTableText(IDS_CONFIGURE), cancel = StringTableText(IDS_CANCEL);
        if (ShowHideableMessage(text.c_str(), configure.c_str(), cancel.c_str(), 5, HiddenDialogKey(textId)) != 1)
            return false;
    }
    return ShowSystemPropertyDialog(nullptr, 0xFF000000u | static_cast<uint32_t>(targetId));
}

// Until this has run, the four entries do not lead to this dialog. Both asking entries ask first
// and differ only in the question and the control they go to.
void InstallSystemSettingsDialog()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowSystemPropertyDialog = &ShowSystemPropertyDialog;
    services.GetSystemSettingsWorkingCopy = [] { return static_cast<void*>(GetSystemSettingsWorkingCopy()); };
    services.AskThenOpenSystemSettingsPage = [] {
        return AskThenOpenSystemSettings(true, IDS_ASK_PHOTO_EDITOR, kPhotoEditorControl);
    };
    services.AskThenOpenExternalAudioEditorSetting = [] {
        return AskThenOpenSystemSettings(true, IDS_ASK_AUDIO_EDITOR, kAudioEditorControl);
    };
}

// Clears the same four entries, so an entry added to the installation needs its counterpart here.
void RemoveSystemSettingsDialog()
{
    SettingsDialogServices& services = GetSettingsDialogServices();
    services.ShowSystemPropertyDialog = nullptr;
    services.GetSystemSettingsWorkingCopy = nullptr;
    services.AskThenOpenSystemSettingsPage = nullptr;
    services.AskThenOpenExternalAudioEditorSetting = nullptr;
}
