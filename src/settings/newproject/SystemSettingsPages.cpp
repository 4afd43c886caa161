// The four pages of the program settings: what each control shows of the
// working copy, what it stores back, and the commands of the pages.
#include "settings/newproject/SystemPropertyDialog.h"

#include "audio/DirectSoundOutput.h"
#include "audio/PlayUnits.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "audio/TvCaptureServices.h"
#include "core/WindowsVersion.h"
#include "listeners/DiscServices.h"
#include "listeners/VideoServices.h"
#include "core/Messages.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "listeners/ProgramNotify.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "mainframe/MainFrame.h"
#include "mainframe/MainFrameAccess.h"
#include "platform/media/WaveOut.h"
#include "platform/mfc/WinApp.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/mmio/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/user/ComboBox.h"
#include "platform/user/Controls.h"
#include "settings/newproject/WaveOutCaps.h"
#include "shell/FileRequesters.h"
#include "shell/FolderCreation.h"
#include "shell/HiddenDialogs.h"
#include "shell/OnlineServices.h"
#include "video/PlaybackFrames.h"
#include "pictures/FrameCache.h"
#include "video/ThreeDManager.h"
#include "ResourceIds.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

// The id groups that follow are string table entries, fetched through StringTableText,
// AskTwoButtons or AskDirectory, so a changed number changes the text shown without any compile
// error.
constexpr UINT IDS_FOLDER_MISSING = 2407, IDS_FOLDER_NOT_FOR_DATA = 4979, IDS_RESTART_NEEDED = 5480;
constexpr UINT IDS_NO_DEINTERLACING = 4818;
constexpr UINT IDS_OK = 2719, IDS_IGNORE = 1089;
constexpr UINT IDS_PROJECTS_TITLE = 1541, IDS_IMPORT_EXPORT_TITLE = 1542, IDS_RECORDINGS_TITLE = 8212,
               IDS_TV_TITLE = 4860, IDS_DISC_IMAGES_TITLE = 3630;
// The two values fieldOrder is saved with. When loading, 133 selects the top radio and anything
// else the bottom one, so a choice holding 0 shows as bottom first and is saved as 129.
constexpr int32_t kFieldBottomFirst = 129, kFieldTopFirst = 133;
// Mode ids that steer other controls: the HD acceleration box is enabled for mode 6 alone, and the
// darkening box is disabled for mode 4.
constexpr int32_t kModeHardware = 6, kModeOverlay = 4;
// Bits in the result of ProbeVideoModeCaps. They decide whether the deinterlacing list and the VBI
// box can be used.
constexpr int32_t kCapsDeinterlace = 0x1, kCapsVbi = 0x10;
// Bits 0x1000 and 0x2000 of Flags3. The record can hold neither or both, so ExchangeVideoStandard
// has to settle those cases.
constexpr int32_t kNtscFlag = 1 << 12, kPalFlag = 1 << 13;
// The reader kinds whose colour format a preview rebuild sets.
constexpr uint32_t kPreviewRefreshReaders = 0x1240D;
// Bits 0x80 and 0x800 of Flags6. The first is stored inverted to its check box: a set bit means
// the HD acceleration box is clear.
constexpr int32_t kHdSoftwareDecoding = 1 << 7, kDarkening = 1 << 11;
constexpr uint32_t kDialogHelpTopics = 0x20000;

// The hardware 3D option lives in the program ini: its state now and as
// last read from or written to the ini.
bool g_hardware3d = true;
// Compared with the saved choice to decide whether the restart message is due, so it must change
// together with the ini entry.
bool g_hardware3dInIni = true;

// The resource ids are unsigned while the control lookup and the exchange take int; the cast is
// kept in this one place.
int Id(unsigned id) { return static_cast<int>(id); }

// Both bounds are included: 10 becomes 32, 300000 becomes 262144, and a size between them stays as
// it is.
int32_t Clamped(int32_t size) { return std::clamp(size, kMinAudioBuffer, kMaxAudioBuffer); }

// A null control counts as unchecked, so callers may pass the result of FindControl directly when
// the page with the control was not created.
bool IsChecked(CWnd* control)
{
    return control && ::SendMessage(control->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// Gives an empty path when there is no ini access. The callers test for that before they read or
// write, because the profile functions need a file name.
std::string ProgramIniPath()
{
    CProgramIniAccess* ini = GetProgramIniAccess();
    return ini ? ini->GetProgramIniPath() : std::string();
}

bool HasHiddenDialogs()
{
    // The question is just whether the section holds an entry. The 256 byte buffer may cut a long
    // section short, but the returned length is then still above zero.
    const std::string path = ProgramIniPath();
    char section[256] = {};
    return !path.empty() && GetPrivateProfileSection(kHiddenDialogsSection, section, sizeof section, path.c_str()) > 0;
}

int ReadSoftwareRendering()
{
    // A missing file or entry gives 0, which ExchangeVideoStandard takes as hardware rendering
    // being on.
    const std::string path = ProgramIniPath();
    return path.empty() ? 0
                        : static_cast<int>(GetPrivateProfileInt("Special", "UseSoftwareRendering", 0, path.c_str()));
}

// A folder the user typed must exist ("Ignora" takes it as it is) and,
// when missing, be made.
bool AcceptFolder(const std::string& folder)
{
    // An empty folder passes here without a question. On a save, ExchangeFolder still refuses it
    // through CheckDataFolderDrive when the stored folder was not empty.
    if (folder.empty() || std::filesystem::is_directory(folder))
        return true;
    const std::string text = StringTableText(IDS_FOLDER_MISSING);
    // "OK" goes back to correct the folder; "Ignora" keeps it.
    if (AskTwoButtons(text.c_str(), IDS_OK, IDS_IGNORE, MB_ICONEXCLAMATION) == 1)
        return false;
    // After "Ignora" the user is still offered to have the folder made, and that answer decides
    // whether the page is accepted.
    return AskCreateDirectory(folder);
}

// The movies shown in an arranger that were never given a name and folder
// of the user's are saved into the new projects folder.
void MoveUnnamedMoviesInViewTo(const std::string& folder)
{
    if (!SampleBase)
        return;
    // Just the folder held in the project record changes here; no file is written or moved. A
    // movie has to meet all three conditions: the arranger kind, an open view, and no name given
    // by the user.
    for (auto* movie = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); movie; movie = NextEntry(movie))
        if (movie->pi_Kind == PROJEKT_KIND_VIP && HasProjektView(movie) && !IsProjectNamed(movie))
            std::snprintf(movie->pi_DirName, sizeof movie->pi_DirName, "%s", folder.c_str());
}

} // namespace

// Data can be kept on fixed and network drives (and in memory); removable,
// optical and unknown drives are refused.
bool CheckDataFolderDrive(const std::string& folder, bool emptyAllowed)
{
    // Before Windows 2000 the drive kind is not examined and any folder is accepted.
    if (!IsWindows2000OrLater())
        return true;
    if (folder.empty() && emptyAllowed)
        return true;
    // An empty folder that is not allowed counts as an unknown drive, so it falls through to the
    // message and is refused.
    const UINT type = folder.empty() ? DRIVE_UNKNOWN : GetDriveType(folder.c_str());
    if (type == DRIVE_FIXED || type == DRIVE_REMOTE || type == DRIVE_RAMDISK)
        return true;
    const std::string format = StringTableText(IDS_FOLDER_NOT_FOR_DATA);
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), folder.c_str());
    ShowMessageEx(text, MB_OK | MB_ICONEXCLAMATION, 0);
    return false;
}

// The two ON_CONTROL_RANGE entries cover every id between their ends, so the ids of each radio
// pair must stay in order with no other button numbered between them. OnDriverChoice would take
// such a button for the waveOut radio.
BEGIN_MESSAGE_MAP(CNewSystemPropertyDialog, COrvexPropertyDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SYSSET_WAVE_DRIVER, IDC_SYSSET_DS_DRIVER, OnDriverChoice)
    ON_BN_CLICKED(IDC_SYSSET_BUFFER_LESS, OnBufferLess)
    ON_BN_CLICKED(IDC_SYSSET_BUFFER_MORE, OnBufferMore)
    ON_BN_CLICKED(IDC_SYSSET_AUTOSCROLL, OnAutoScroll)
    ON_BN_CLICKED(IDC_SYSSET_WAVEOUT_CAPS, OnWaveOutCaps)
    ON_BN_CLICKED(IDC_SYSSET_PROJECTS_BROWSE, OnBrowseProjects)
    ON_BN_CLICKED(IDC_SYSSET_EXPORTS_BROWSE, OnBrowseExports)
    ON_BN_CLICKED(IDC_SYSSET_RECORDINGS_BROWSE, OnBrowseRecordings)
    ON_BN_CLICKED(IDC_SYSSET_TV_RECORDINGS_BROWSE, OnBrowseTvRecordings)
    ON_BN_CLICKED(IDC_SYSSET_AUDIO_IMPORT_BROWSE, OnBrowseAudioImport)
    ON_BN_CLICKED(IDC_SYSSET_DISC_IMAGES_BROWSE, OnBrowseDiscImages)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_SYSSET_NTSC, IDC_SYSSET_PAL, OnVideoStandardChoice)
    ON_BN_CLICKED(IDC_SYSSET_BACKGROUND_UPDATE, OnBackgroundUpdate)
    ON_BN_CLICKED(IDC_SYSSET_SHOW_NOTES, OnShowHiddenNotes)
    ON_BN_CLICKED(IDC_SYSSET_ONLINE_SETUP, OnOnlineServicesSetup)
    ON_BN_CLICKED(IDC_SYSSET_HD_ACCELERATION, OnHdAcceleration)
    ON_CONTROL(CBN_SELCHANGE, IDC_SYSSET_ARRANGER_MODE, OnArrangerVideoModeChanged)
    ON_CONTROL(CBN_SELCHANGE, IDC_SYSSET_ARRANGER_DEINTERLACE, OnArrangerDeinterlaceChanged)
    ON_CONTROL(CBN_SELCHANGE, IDC_SYSSET_CAPTURE_MODE, OnCaptureVideoModeChanged)
    ON_CONTROL(CBN_SELCHANGE, IDC_SYSSET_CAPTURE_DEINTERLACE, OnCaptureDeinterlaceChanged)
    ON_BN_CLICKED(IDC_SYSSET_HELP, OnHelp)
    ON_UPDATE_COMMAND_UI(IDC_SYSSET_HELP, OnUpdateHelp)
END_MESSAGE_MAP()

// The help topics of dialogs are numbered after their templates.
void CNewSystemPropertyDialog::OnHelp() { GetShellServices().ShowHelpTopic(kDialogHelpTopics + IDD_SYSTEM_SETTINGS); }

void CNewSystemPropertyDialog::OnUpdateHelp(CCmdUI* ui) { ui->Enable(TRUE); }

// ---- lists ----

int32_t CNewSystemPropertyDialog::SelectedItemData(int listId)
{
    CWnd* list = FindControl(listId);
    // Both a missing list and a list without a selection give -1. Callers therefore test for >= 0
    // where 0 is a valid mode id, and for > 0 where 0 stands for no deinterlacing.
    if (!list)
        return -1;
    const auto index = static_cast<int>(::SendMessage(list->GetSafeHwnd(), CB_GETCURSEL, 0, 0));
    return index < 0 ? -1
                     : static_cast<int32_t>(
                           ::SendMessage(list->GetSafeHwnd(), CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// Rebuilds the list from the modes offered for the usage and keeps each mode id as item data,
// which SelectedItemData later returns. If no mode equals selected, for instance when -1 is
// passed, the list stays without a selection.
void CNewSystemPropertyDialog::FillModeList(int listId, int32_t usage, int32_t selected)
{
    CWnd* list = FindControl(listId);
    if (!list)
        return;
    HWND h = list->GetSafeHwnd();
    ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    for (const VideoModeListItem& mode : GetMonitorServices().ListVideoModesFor(usage)) {
        const std::string name = StringTableText(mode.nameId);
        // The position is taken from the answer of CB_ADDSTRING and not counted along, so the id
        // lands on the right entry even if the list sorts its strings.
        const auto at = static_cast<int>(::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())));
        ::SendMessage(h, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(mode.modeId));
        if (mode.modeId == selected)
            ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    }
}

// "Senza deinterlacciamento" first with the id 0; the mode's own entries
// go in before it, in their order, so that it ends up last.
void CNewSystemPropertyDialog::FillDeinterlaceList(int listId, VideoModeChoice& choice)
{
    CWnd* list = FindControl(listId);
    if (!list)
        return;
    HWND h = list->GetSafeHwnd();
    ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    const std::string none = StringTableText(IDS_NO_DEINTERLACING);
    ::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(none.c_str()));
    ::SendMessage(h, CB_SETITEMDATA, 0, 0);
    ::SendMessage(h, CB_SETCURSEL, 0, 0);
    // The probe uses the mode and usage of the choice, so the choice must already hold the newly
    // selected mode when this is called.
    const bool deinterlaces = GetMonitorServices().ProbeVideoModeCaps(choice.modeId, choice.usage) & kCapsDeinterlace;
    if (deinterlaces) {
        const std::vector<DeinterlaceListItem> modes = GetMonitorServices().ListDeinterlaceModes(choice.modeId,
                                                                                                 choice.usage);
        // Inserting at 0, 1, 2 and so on pushes the first entry down by one each time: with two
        // modes they end at 0 and 1 and the entry without deinterlacing at 2, still carrying its
        // item data 0.
        for (size_t i = 0; i < modes.size(); ++i) {
            const auto at = static_cast<WPARAM>(i);
            ::SendMessage(h, CB_INSERTSTRING, at, reinterpret_cast<LPARAM>(modes[i].name.c_str()));
            ::SendMessage(h, CB_SETITEMDATA, at, static_cast<LPARAM>(modes[i].mode.Data1));
            // The selection compares the whole GUID, while the item data has room for Data1 alone.
            // ExchangeVideoModes goes back from Data1 to the full GUID when saving.
            if (modes[i].mode == choice.deinterlaceMode)
                ::SendMessage(h, CB_SETCURSEL, at, 0);
        }
    }
    // For a mode without deinterlacing the list shows its single entry greyed.
    list->EnableWindow(deinterlaces);
}

void CNewSystemPropertyDialog::EnableFieldOrder(int listId, int bottomId, int topId)
{
    // Field order matters just when a deinterlacing mode is chosen. Item data 0 (none) and -1 (no
    // list or no selection) both grey the two radios.
    const bool on = SelectedItemData(listId) > 0;
    for (int id : {bottomId, topId})
        if (CWnd* radio = FindControl(id))
            radio->EnableWindow(on);
}

// Fills the list for m_driver and preselects the device from the working copy, so m_driver must be
// set first. Any driver other than waveOut and DirectSound leaves the list empty, as does a failed
// DirectSound enumeration.
void CNewSystemPropertyDialog::FillDeviceList()
{
    CWnd* list = FindControl(Id(IDC_SYSSET_DEVICE));
    if (!list)
        return;
    HWND h = list->GetSafeHwnd();
    ::SendMessage(h, CB_RESETCONTENT, 0, 0);
    if (m_driver == kDriverWaveOut) {
        for (UINT device = 0; device < waveOutGetNumDevs(); ++device) {
            WAVEOUTCAPS caps{};
            if (waveOutGetDevCaps(device, &caps, sizeof caps) != MMSYSERR_NOERROR)
                continue;
            ::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caps.szPname));
        }
        ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(m_copy.PlayDevice), 0);
    } else if (m_driver == kDriverDirectSound && EnumerateDirectSoundDevices()) {
        for (int i = 0; i < GetDirectSoundDeviceCount(); ++i) {
            const DirectSoundDevice* device = GetDirectSoundDevice(i);
            // The item data is the device index plus one, which keeps 0 free for "no device". The
            // second device has index 1 and data 2, and ExchangeAudioOutput takes the one off
            // again.
            const auto at = static_cast<int>(::SendMessage(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(device->name)));
            ::SendMessage(h, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i + 1));
            // The stored choice is a GUID derived from the device name, so a device is found again
            // even when its place in the enumeration has changed.
            if (OutputDeviceGuid(device->name) == m_copy.DirectSoundDevice)
                ::SendMessage(h, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
        }
    }
}

// Returns a reference into the working copy, so the same call reads and writes the size.
// DirectSound has a field of its own; any other driver uses StudioBuffer. The result depends on
// m_driver at the moment of the call.
int32_t& CNewSystemPropertyDialog::BufferOfDriver()
{
    return m_driver == kDriverDirectSound ? m_copy.StudioBufferDirectSound : m_copy.StudioBuffer;
}

// ---- playback ----

void CNewSystemPropertyDialog::ExchangeAudioOutput(CDataExchange* dx)
{
    int32_t driver = m_driver;
    ExchangeCheckValue(dx, Id(IDC_SYSSET_WAVE_DRIVER), driver, kDriverWaveOut);
    ExchangeCheckValue(dx, Id(IDC_SYSSET_DS_DRIVER), driver, kDriverDirectSound);
    // The driver has to be taken over before the rest, because the device list, the device field
    // and the buffer field below are all chosen by m_driver.
    m_driver = driver;
    if (dx->m_failed)
        return;
    if (!dx->m_bSaveAndValidate) {
        FillDeviceList();
    } else if (CWnd* list = FindControl(Id(IDC_SYSSET_DEVICE))) {
        // Without a selection the index is -1. For waveOut that value is stored as it is, and
        // FillDeviceList passes it back to CB_SETCURSEL, which then selects nothing.
        const auto index = static_cast<int>(::SendMessage(list->GetSafeHwnd(), CB_GETCURSEL, 0, 0));
        if (m_driver == kDriverWaveOut) {
            m_copy.PlayDevice = index;
        } else if (m_driver == kDriverDirectSound) {
            const int device = index < 0 ? 0
                                         : static_cast<int>(::SendMessage(list->GetSafeHwnd(), CB_GETITEMDATA,
                                                                          static_cast<WPARAM>(index), 0));
            const DirectSoundDevice* chosen = device > 0 ? GetDirectSoundDevice(device - 1) : nullptr;
            // With no device chosen, GUID and name are both cleared, so the two fields describe
            // the same device or none.
            m_copy.DirectSoundDevice = chosen ? OutputDeviceGuid(chosen->name) : GUID{};
            std::snprintf(m_copy.DirectSoundDeviceName, sizeof m_copy.DirectSoundDeviceName, "%s",
                          chosen ? chosen->name : "");
            if (chosen)
                Later([device] { PlayUnits[0].pu_DeviceId = device - 1; });
        }
    }
    // Clamped once before showing and once after reading, so a size out of range in the record or
    // typed by the user is corrected without a message.
    int buffer = Clamped(BufferOfDriver());
    if (ExchangeInt(dx, Id(IDC_SYSSET_BUFFER), buffer) && dx->m_bSaveAndValidate && !dx->m_failed)
        BufferOfDriver() = Clamped(buffer);
}

void CNewSystemPropertyDialog::ExchangePlaybackOptions(CDataExchange* dx)
{
    bool cache = m_copy.DynamicFrameCacheSize != 0;
    // The value at loading is kept to tell on saving whether the cache has to be switched. It must
    // be taken before the exchange below overwrites the field.
    if (!dx->m_bSaveAndValidate)
        m_cacheAtOpening = m_copy.DynamicFrameCacheSize;
    if (ExchangeCheck(dx, Id(IDC_SYSSET_CACHE), cache) && dx->m_bSaveAndValidate) {
        // The box knows two states and the field is saved as 2 or 0. A record that held 1 shows a
        // checked box, is saved as 2, and since 2 differs from 1 the switch is queued as well.
        m_copy.DynamicFrameCacheSize = cache ? 2 : 0;
        if (m_copy.DynamicFrameCacheSize != m_cacheAtOpening) {
            m_copy.UseDynamicFrameCache = cache ? 1 : 0;
            Later([cache] {
                if (CDynamicFrameCache* frames = ProgramFrameCache())
                    frames->SetDynamicMode(cache);
            });
        }
    }
    ExchangeCheckBits(dx, Id(IDC_SYSSET_AUTOSCROLL), m_copy.Flags, 0x1, 0x1, 0);
    // Bit 0x1 is scrolling itself and bit 0x2 the fast kind: 3 checks fast, 1 checks slow, and 0
    // or 2 check neither.
    bool fast = (m_copy.Flags & 0x3) == 0x3, slow = (m_copy.Flags & 0x3) == 0x1;
    ExchangeCheck(dx, Id(IDC_SYSSET_SCROLL_SLOW), slow);
    // Storing the fast radio is enough, because slow is the absence of bit 0x2. The slow value
    // read above is therefore not used on a save.
    if (ExchangeCheck(dx, Id(IDC_SYSSET_SCROLL_FAST), fast) && dx->m_bSaveAndValidate)
        m_copy.Flags = fast ? (m_copy.Flags | 0x2) : (m_copy.Flags & ~0x2);
    if (!dx->m_bSaveAndValidate)
        for (int id : {Id(IDC_SYSSET_SCROLL_FAST), Id(IDC_SYSSET_SCROLL_SLOW)})
            if (CWnd* radio = FindControl(id))
                radio->EnableWindow((m_copy.Flags & 0x1) != 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_HQ_RESIZE), m_copy.VEFlags, 0x4, 0x4, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_BACKGROUND_PICTURES), m_copy.ThreadedArrangerHandlingFlags, 0x10, 0x10, 0);
}

void CNewSystemPropertyDialog::OnDriverChoice(UINT id)
{
    const int driver = id == IDC_SYSSET_DS_DRIVER ? kDriverDirectSound : kDriverWaveOut;
    // A click on the driver already chosen is ignored; otherwise the refill would drop a device
    // selection or a buffer size not yet saved.
    if (driver == m_driver)
        return;
    m_driver = driver;
    CheckRadioOf(IDC_SYSSET_WAVE_DRIVER, driver == kDriverWaveOut);
    CheckRadioOf(IDC_SYSSET_DS_DRIVER, driver == kDriverDirectSound);
    // The list and the buffer size come from the working copy again, so an unsaved selection or
    // size for the previous driver is lost when switching. Both calls rely on m_driver having been
    // set above.
    FillDeviceList();
    if (CWnd* edit = FindControl(Id(IDC_SYSSET_BUFFER)))
        edit->SetWindowText(std::to_string(Clamped(BufferOfDriver())).c_str());
}

// Works for check boxes as well as radios and is used for both. It does nothing when the control
// is not on a created page.
void CNewSystemPropertyDialog::CheckRadioOf(unsigned id, bool checked)
{
    if (CWnd* radio = FindControl(Id(id)))
        ::SendMessage(radio->GetSafeHwnd(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

// Doubles or halves the number in the edit field and leaves the working copy alone; the exchange
// stores it later. 200000 steps up to 262144, 32 steps down to 32 again, and text without a number
// counts as 0 and becomes 32.
void CNewSystemPropertyDialog::StepBuffer(bool larger)
{
    CWnd* edit = FindControl(Id(IDC_SYSSET_BUFFER));
    if (!edit)
        return;
    CString text;
    edit->GetWindowText(text);
    const long size = std::strtol(text.GetString(), nullptr, 10);
    const long stepped = std::clamp<long>(larger ? size * 2 : size / 2, kMinAudioBuffer, kMaxAudioBuffer);
    char shown[32];
    std::snprintf(shown, sizeof shown, "%ld", stepped);
    edit->SetWindowText(shown);
}

void CNewSystemPropertyDialog::OnBufferLess() { StepBuffer(false); }

void CNewSystemPropertyDialog::OnBufferMore() { StepBuffer(true); }

// Flips the present state of the radios instead of asking the check box. This stays in step
// because ExchangePlaybackOptions sets the starting state from the same bit that the box shows.
void CNewSystemPropertyDialog::OnAutoScroll()
{
    for (int id : {Id(IDC_SYSSET_SCROLL_FAST), Id(IDC_SYSSET_SCROLL_SLOW)})
        if (CWnd* radio = FindControl(id))
            radio->EnableWindow(!radio->IsWindowEnabled());
}

void CNewSystemPropertyDialog::OnWaveOutCaps()
{
    CWaveOutCaps caps(this);
    (void)caps.DoModal();
}

// ---- folders ----

bool CNewSystemPropertyDialog::ExchangeFolder(CDataExchange* dx, int id, char* folder, bool* changed)
{
    *changed = false;
    return OnPage(dx, id, [&] {
        CWnd* edit = dx->m_pDlgWnd->GetDlgItem(id);
        if (!dx->m_bSaveAndValidate) {
            // Shown without the trailing separator, while the record keeps it; both forms come
            // from NormalizeFolderText.
            edit->SetWindowText(NormalizeFolderText(folder, false).c_str());
            return;
        }
        CString text;
        edit->GetWindowText(text);
        // The record field holds MAX_PATH characters with the terminator, so at most 259 typed
        // characters are let through.
        if (text.GetLength() > MAX_PATH - 1) {
            dx->m_failed = true;
            return;
        }
        const std::string shown = NormalizeFolderText(text.GetString(), false);
        // Failing the exchange keeps the dialog open, and the stored folder is left untouched
        // because it is written in the last step.
        if (!AcceptFolder(shown)) {
            dx->m_failed = true;
            return;
        }
        // Compared in the stored form, with separator. If the record holds "D:\Film\" and the user
        // leaves "D:\Film", the two are equal and nothing counts as changed.
        const std::string stored = NormalizeFolderText(text.GetString(), true);
        *changed = stored != folder;
        // The drive is checked for a changed folder alone, so a folder accepted earlier does not
        // block OK. Clearing a stored folder is a change to an empty one and is refused here.
        if (*changed && !CheckDataFolderDrive(shown, false)) {
            dx->m_failed = true;
            return;
        }
        std::snprintf(folder, MAX_PATH, "%s", stored.c_str());
    });
}

void CNewSystemPropertyDialog::ExchangeFolders(CDataExchange* dx)
{
    // One flag serves all six folders. ExchangeFolder resets it at its start, so it must be read
    // before the next call.
    bool changed = false;
    // The media explorer's buttons of the projects, the recordings and the
    // TV recordings follow their folders.
    const auto toButton = [this](const char* folder, int kind) {
        // The path is copied into the action, since it runs after this function has returned and
        // must not depend on a pointer into the record.
        Later(
            [path = std::string(folder), kind] { GetExplorerServices().SetExplorerButtonFolder(path.c_str(), kind); });
    };
    if (ExchangeFolder(dx, Id(IDC_SYSSET_PROJECTS), m_copy.VipDirectory, &changed) && changed) {
        const std::string folder = m_copy.VipDirectory;
        toButton(m_copy.VipDirectory, kExplorerProjectsButton);
        Later([folder] { MoveUnnamedMoviesInViewTo(folder); });
    }
    // Nothing else follows the export and the audio import folder, so their changed flag is not
    // looked at.
    ExchangeFolder(dx, Id(IDC_SYSSET_EXPORTS), m_copy.ExportDirectory, &changed);
    ExchangeFolder(dx, Id(IDC_SYSSET_AUDIO_IMPORT), m_copy.HDDirectory, &changed);
    if (ExchangeFolder(dx, Id(IDC_SYSSET_RECORDINGS), m_copy.CaptureDirectory, &changed) && changed)
        toButton(m_copy.CaptureDirectory, kExplorerRecordingsButton);
    if (ExchangeFolder(dx, Id(IDC_SYSSET_TV_RECORDINGS), m_copy.MyTVPath, &changed) && changed)
        toButton(m_copy.MyTVPath, kExplorerTvRecordingsButton);
    if (ExchangeFolder(dx, Id(IDC_SYSSET_DISC_IMAGES), m_copy.TempDirectory, &changed) && changed) {
        const std::string folder = m_copy.TempDirectory;
        Later([folder] { GetDiscServices().SetDiscMakerTempDir(folder.c_str()); });
    }
}

// Finds the edit field and the requester title that belong to the button. The chosen folder goes
// into the edit field alone, so it passes the same checks on OK as a typed one. A new folder needs
// a row here, a forwarding method and a message map entry.
void CNewSystemPropertyDialog::OnBrowseFolder(UINT id)
{
    struct Browse {
        unsigned button, edit;
        UINT title;
    };
    static const Browse kBrowses[] = {
        {IDC_SYSSET_PROJECTS_BROWSE, IDC_SYSSET_PROJECTS, IDS_PROJECTS_TITLE},
        {IDC_SYSSET_EXPORTS_BROWSE, IDC_SYSSET_EXPORTS, IDS_IMPORT_EXPORT_TITLE},
        {IDC_SYSSET_RECORDINGS_BROWSE, IDC_SYSSET_RECORDINGS, IDS_RECORDINGS_TITLE},
        {IDC_SYSSET_TV_RECORDINGS_BROWSE, IDC_SYSSET_TV_RECORDINGS, IDS_TV_TITLE},
        {IDC_SYSSET_AUDIO_IMPORT_BROWSE, IDC_SYSSET_AUDIO_IMPORT, IDS_IMPORT_EXPORT_TITLE},
        {IDC_SYSSET_DISC_IMAGES_BROWSE, IDC_SYSSET_DISC_IMAGES, IDS_DISC_IMAGES_TITLE},
    };
    for (const Browse& b : kBrowses) {
        if (b.button != id)
            continue;
        CWnd* edit = FindControl(Id(b.edit));
        if (!edit)
            return;
        CString text;
        edit->GetWindowText(text);
        std::string folder = text.GetString();
        // Any answer other than 1 leaves the edit field as it was.
        if (AskDirectory(b.title, &folder, this) == 1)
            edit->SetWindowText(NormalizeFolderText(folder, false).c_str());
        return;
    }
}

void CNewSystemPropertyDialog::OnBrowseProjects() { OnBrowseFolder(IDC_SYSSET_PROJECTS_BROWSE); }
void CNewSystemPropertyDialog::OnBrowseExports() { OnBrowseFolder(IDC_SYSSET_EXPORTS_BROWSE); }
void CNewSystemPropertyDialog::OnBrowseRecordings() { OnBrowseFolder(IDC_SYSSET_RECORDINGS_BROWSE); }
void CNewSystemPropertyDialog::OnBrowseTvRecordings() { OnBrowseFolder(IDC_SYSSET_TV_RECORDINGS_BROWSE); }
void CNewSystemPropertyDialog::OnBrowseAudioImport() { OnBrowseFolder(IDC_SYSSET_AUDIO_IMPORT_BROWSE); }
void CNewSystemPropertyDialog::OnBrowseDiscImages() { OnBrowseFolder(IDC_SYSSET_DISC_IMAGES_BROWSE); }

// ---- options ----

void CNewSystemPropertyDialog::ExchangeVideoStandard(CDataExchange* dx)
{
    // PAL wins when both bits are set, and with neither set no radio is checked. Flags3 with
    // 0x3000 shows PAL and is saved with 0x2000, which counts as a change and queues the action
    // below.
    bool ntsc = (m_copy.Flags3 & kNtscFlag) && !(m_copy.Flags3 & kPalFlag), pal = (m_copy.Flags3 & kPalFlag) != 0;
    const bool hasNtsc = ExchangeCheck(dx, Id(IDC_SYSSET_NTSC), ntsc);
    const bool hasPal = ExchangeCheck(dx, Id(IDC_SYSSET_PAL), pal);
    // Both radios must have been read before the bits are rebuilt, otherwise a missing control
    // would clear or set a bit by its default.
    if (dx->m_bSaveAndValidate && hasNtsc && hasPal && !dx->m_failed) {
        const int32_t before = m_copy.Flags3;
        m_copy.Flags3 = (m_copy.Flags3 & ~(kNtscFlag | kPalFlag)) | (ntsc ? kNtscFlag : 0) | (pal ? kPalFlag : 0);
        if (m_copy.Flags3 != before)
            Later([] {
                GetTvCaptureServices().DeleteCaptureRegistrySettings();
                GetDiscServices().PushVideoDiscProperties();
            });
    }
    // The three radios share one field, which holds 1, 2 or 4 for full, half and quarter.
    const bool hasPrecision = ExchangeCheckValue(dx, Id(IDC_SYSSET_PREVIEW_FULL), m_copy.RealtimePrecision, 1);
    ExchangeCheckValue(dx, Id(IDC_SYSSET_PREVIEW_HALF), m_copy.RealtimePrecision, 2);
    ExchangeCheckValue(dx, Id(IDC_SYSSET_PREVIEW_QUARTER), m_copy.RealtimePrecision, 4);
    // Every save rebuilds the preview, so that it follows the precision even
    // when the record already held it.
    if (dx->m_bSaveAndValidate && hasPrecision && !dx->m_failed)
        Later([precision = m_copy.RealtimePrecision] {
            // The video objects of each project are marked first, so that the refresh below finds
            // them due for rendering again.
            if (SampleBase)
                for (ProjektInfo* arrangement : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
                    MarkVideoObjectsForRerender(arrangement);
            GetVideoServices().ForEachVIPRefreshVideo(precision, kPreviewRefreshReaders, MEDIASUBTYPE_RGB24);
        });

    if (!dx->m_bSaveAndValidate) {
        // 0 means hardware, 1 and 2 mean software, and any other number leaves both flags as they
        // were.
        const int stored = ReadSoftwareRendering();
        if (stored == 0)
            g_hardware3d = g_hardware3dInIni = true;
        else if (stored == 1 || stored == 2)
            g_hardware3d = g_hardware3dInIni = false;
    }
    bool hardware = g_hardware3d;
    if (ExchangeCheck(dx, Id(IDC_SYSSET_HARDWARE_3D), hardware) && dx->m_bSaveAndValidate && !dx->m_failed) {
        g_hardware3d = hardware;
        Later([hardware] {
            const std::string path = ProgramIniPath();
            if (!path.empty())
                WritePrivateProfileString("Special", "UseSoftwareRendering", hardware ? "0" : "2", path.c_str());
            // The entry is written on each OK, but the message appears just when the choice
            // differs from the last known ini state. Updating that state first keeps a second OK
            // with the same choice quiet.
            if (hardware != g_hardware3dInIni) {
                g_hardware3dInIni = hardware;
                const std::string text = StringTableText(IDS_RESTART_NEEDED);
                ShowMessageEx(text.c_str(), MB_OK | MB_ICONINFORMATION, 0);
            }
        });
    }
    ExchangeCheckBits(dx, Id(IDC_SYSSET_ZOOM_QUALITY), m_copy.ExportVEFlags, 0x8, 0x8, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_BITMAP_LIMIT), m_copy.MaxBitmapRestriction, -1, 1, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_PREVIEW_TRANSITIONS), m_copy.PreviewTransitions, 0x1, 0x1, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_CD_TRACKS), m_copy.Flags2, 0x10, 0x10, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_PLAY_EXPORTED), m_copy.Flags2, 0x1000, 0x1000, 0);
    ExchangeCheckBits(dx, Id(IDC_SYSSET_BACKGROUND_UPDATE), m_copy.ThreadedArrangerHandlingFlags, 0x1, 0x1, 0);
    // The button is usable just while the ini lists hidden notes; OnShowHiddenNotes greys it
    // again.
    if (!dx->m_bSaveAndValidate)
        if (CWnd* button = FindControl(Id(IDC_SYSSET_SHOW_NOTES)))
            button->EnableWindow(HasHiddenDialogs());
}

void CNewSystemPropertyDialog::ExchangeImageQuality(CDataExchange* dx)
{
    // Kept from before the exchange, because the exchange overwrites the field and the news area
    // should be refreshed on a real change alone.
    const int32_t newsBefore = m_copy.NewsFeedSettings;
    if (ExchangeCheckBits(dx, Id(IDC_SYSSET_HIDE_NEWS), m_copy.NewsFeedSettings, 0x1, 0x1, 0) &&
        dx->m_bSaveAndValidate && m_copy.NewsFeedSettings != newsBefore)
        Later([] {
            if (CMainFrame* frame = GetMainFrame())
                frame->RefreshNewsFeedOpener();
        });
    // Without a main window the darkening box is not exchanged and its bit stays as it is.
    if (AfxGetMainWnd())
        ExchangeCheckBits(dx, Id(IDC_SYSSET_DARKEN), m_copy.Flags6, kDarkening, kDarkening, 0);
    if (!dx->m_bSaveAndValidate)
        EnableDarkeningBox();
}

void CNewSystemPropertyDialog::OnVideoStandardChoice(UINT)
{
    // Clicks that arrive before the dialog is initialised give no warning. The argument is true
    // just when NTSC is the one radio checked.
    if (IsInitialised())
        GetTvCaptureServices().WarnTvSystemMismatch(IsChecked(FindControl(Id(IDC_SYSSET_NTSC))) &&
                                                    !IsChecked(FindControl(Id(IDC_SYSSET_PAL))));
}

void CNewSystemPropertyDialog::OnBackgroundUpdate()
{
    CWnd* box = FindControl(Id(IDC_SYSSET_BACKGROUND_UPDATE));
    // A missing box counts as unchecked, so the message below is not sent to a null control.
    // BM_SETCHECK raises no click, so taking the check back does not call this handler again.
    if (IsInitialised() && IsChecked(box) && !CheckThreaded3DTransitions())
        ::SendMessage(box->GetSafeHwnd(), BM_SETCHECK, BST_UNCHECKED, 0);
}

void CNewSystemPropertyDialog::OnShowHiddenNotes()
{
    // Sent at once and not put among the pending actions, so it does not wait for OK.
    NotifyApplicationStateEvent(ApplicationStateEvent::ShowAllMessagesAgain);
    if (CWnd* button = FindControl(Id(IDC_SYSSET_SHOW_NOTES)))
        button->EnableWindow(FALSE);
}

void CNewSystemPropertyDialog::OnOnlineServicesSetup() { GetOnlineServices().RunOnlineServicesSetup(m_hWnd); }

// ---- video output ----

void CNewSystemPropertyDialog::EnableDarkeningBox()
{
    // Greyed for the overlay mode alone. As long as no arranger mode is known the box stays
    // usable.
    if (CWnd* box = FindControl(Id(IDC_SYSSET_DARKEN)))
        box->EnableWindow(!m_arrangerModeSet || m_arrangerMode.modeId != kModeOverlay);
}

void CNewSystemPropertyDialog::ExchangeVideoModes(CDataExchange* dx)
{
    if (dx->m_failed)
        return;
    if (!dx->m_bSaveAndValidate) {
        VideoModeChoice active;
        if (FindControl(Id(IDC_SYSSET_ARRANGER_MODE))) {
            // The active mode tells which id to preselect; the choice itself is then loaded for
            // the arranger usage. Without an active mode, -1 is passed and the list shows no
            // selection.
            m_arrangerModeSet = GetMonitorServices().GetActiveVideoModeChoice(&active);
            if (m_arrangerModeSet)
                m_arrangerMode = GetMonitorServices().LoadVideoModeChoice(active.modeId, VIDEO_USAGE_ARRANGER);
            FillModeList(Id(IDC_SYSSET_ARRANGER_MODE), VIDEO_USAGE_ARRANGER,
                         m_arrangerModeSet ? m_arrangerMode.modeId : -1);
        }
        if (FindControl(Id(IDC_SYSSET_CAPTURE_MODE))) {
            // The capture page starts from the mode id in the working copy, not from the active
            // mode.
            m_captureMode = GetMonitorServices().LoadVideoModeChoice(m_copy.VideoOptimizationModeCapture,
                                                                     VIDEO_USAGE_PREVIEW);
            FillModeList(Id(IDC_SYSSET_CAPTURE_MODE), VIDEO_USAGE_PREVIEW, m_captureMode.modeId);
        }
    }
    bool vbi = (m_arrangerMode.flags & 0x1) != 0;
    if (ExchangeCheck(dx, Id(IDC_SYSSET_VBI), vbi) && dx->m_bSaveAndValidate) {
        m_copy.UseVBIWaitForVideoPlayback = vbi ? 1 : 0;
        if (vbi)
            m_arrangerMode.flags |= 0x1;
    }
    // The choice is held by reference, so the loop below edits m_arrangerMode and m_captureMode
    // themselves.
    struct FieldOrder {
        VideoModeChoice& choice;
        unsigned list, bottom, top;
    };
    for (const FieldOrder& f : {FieldOrder{m_arrangerMode, IDC_SYSSET_ARRANGER_DEINTERLACE,
                                           IDC_SYSSET_ARRANGER_BOTTOM_FIRST, IDC_SYSSET_ARRANGER_TOP_FIRST},
                                FieldOrder{m_captureMode, IDC_SYSSET_CAPTURE_DEINTERLACE,
                                           IDC_SYSSET_CAPTURE_BOTTOM_FIRST, IDC_SYSSET_CAPTURE_TOP_FIRST}}) {
        bool top = f.choice.fieldOrder == kFieldTopFirst, bottom = !top;
        ExchangeCheck(dx, Id(f.top), top);
        // The bottom radio alone decides what is stored; the top one is its opposite and needs no
        // storing.
        if (ExchangeCheck(dx, Id(f.bottom), bottom) && dx->m_bSaveAndValidate)
            f.choice.fieldOrder = bottom ? kFieldBottomFirst : kFieldTopFirst;
        if (dx->m_bSaveAndValidate && FindControl(Id(f.list))) {
            const int32_t id = SelectedItemData(Id(f.list));
            // Cleared first, so that "no deinterlacing" (0) and no selection (-1) both leave the
            // empty GUID. Otherwise the mode's list is asked again, because the combo box kept no
            // more than Data1.
            f.choice.deinterlaceMode = GUID{};
            for (const DeinterlaceListItem& mode :
                 GetMonitorServices().ListDeinterlaceModes(f.choice.modeId, f.choice.usage))
                if (id > 0 && static_cast<int32_t>(mode.mode.Data1) == id)
                    f.choice.deinterlaceMode = mode.mode;
        }
    }
    bool hdAcceleration = !(m_copy.Flags6 & kHdSoftwareDecoding);
    // The value read back on a save is not used: OnHdAcceleration has already put each click into
    // the working copy.
    ExchangeCheck(dx, Id(IDC_SYSSET_HD_ACCELERATION), hdAcceleration);
    if (!dx->m_bSaveAndValidate) {
        // Setting a combo box selection by message sends no CBN_SELCHANGE, so the dependent
        // controls are brought up to date by calling the handlers directly.
        OnArrangerVideoModeChanged();
        OnCaptureVideoModeChanged();
    }
}

void CNewSystemPropertyDialog::OnArrangerVideoModeChanged()
{
    if (!FindControl(Id(IDC_SYSSET_ARRANGER_MODE)))
        return;
    const int32_t mode = SelectedItemData(Id(IDC_SYSSET_ARRANGER_MODE));
    if (mode >= 0) {
        // The choice is loaded anew just for a different mode. Selecting the same one again keeps
        // the flags, field order and deinterlacing already held in m_arrangerMode.
        if (!m_arrangerModeSet || mode != m_arrangerMode.modeId)
            m_arrangerMode = GetMonitorServices().LoadVideoModeChoice(mode, VIDEO_USAGE_ARRANGER);
        m_arrangerModeSet = true;
    }
    EnableDarkeningBox();
    // Without a selected mode there are no capabilities, which greys the VBI box.
    const int32_t caps = mode >= 0 ? GetMonitorServices().ProbeVideoModeCaps(mode, VIDEO_USAGE_ARRANGER) : 0;
    if (CWnd* vbi = FindControl(Id(IDC_SYSSET_VBI))) {
        CheckRadioOf(IDC_SYSSET_VBI, (m_arrangerMode.flags & 0x1) != 0);
        vbi->EnableWindow((caps & kCapsVbi) != 0);
    }
    if (CWnd* hd = FindControl(Id(IDC_SYSSET_HD_ACCELERATION))) {
        // The box is usable in the hardware mode alone, but it shows the stored bit in the other
        // modes too.
        hd->EnableWindow(mode == kModeHardware);
        CheckRadioOf(IDC_SYSSET_HD_ACCELERATION, !(m_copy.Flags6 & kHdSoftwareDecoding));
    }
    // The list must be filled before the call below, which reads its selection to enable the field
    // order radios.
    FillDeinterlaceList(Id(IDC_SYSSET_ARRANGER_DEINTERLACE), m_arrangerMode);
    OnArrangerDeinterlaceChanged();
}

void CNewSystemPropertyDialog::OnArrangerDeinterlaceChanged()
{
    EnableFieldOrder(Id(IDC_SYSSET_ARRANGER_DEINTERLACE), Id(IDC_SYSSET_ARRANGER_BOTTOM_FIRST),
                     Id(IDC_SYSSET_ARRANGER_TOP_FIRST));
}

void CNewSystemPropertyDialog::OnCaptureVideoModeChanged()
{
    if (!FindControl(Id(IDC_SYSSET_CAPTURE_MODE)))
        return;
    const int32_t mode = SelectedItemData(Id(IDC_SYSSET_CAPTURE_MODE));
    // As for the arranger, the same mode is not loaded again, so that the settings in
    // m_captureMode survive.
    if (mode >= 0 && mode != m_captureMode.modeId)
        m_captureMode = GetMonitorServices().LoadVideoModeChoice(mode, VIDEO_USAGE_PREVIEW);
    FillDeinterlaceList(Id(IDC_SYSSET_CAPTURE_DEINTERLACE), m_captureMode);
    OnCaptureDeinterlaceChanged();
}

void CNewSystemPropertyDialog::OnCaptureDeinterlaceChanged()
{
    EnableFieldOrder(Id(IDC_SYSSET_CAPTURE_DEINTERLACE), Id(IDC_SYSSET_CAPTURE_BOTTOM_FIRST),
                     Id(IDC_SYSSET_CAPTURE_TOP_FIRST));
}

// Writes the bit at once, because OnArrangerVideoModeChanged sets the box from it again after each
// change of mode. The target is the working copy, so Cancel still drops it.
void CNewSystemPropertyDialog::OnHdAcceleration()
{
    CWnd* box = FindControl(Id(IDC_SYSSET_HD_ACCELERATION));
    if (IsChecked(box))
        m_copy.Flags6 &= ~kHdSoftwareDecoding;
    else
        m_copy.Flags6 |= kHdSoftwareDecoding;
}
