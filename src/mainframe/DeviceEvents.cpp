/*
 * Joins two sources of news about a medium: OnDeviceChange records the kind of the last device
 * message and its drive mask, and HandleAutoPlayEvent uses both to run the handler for the chosen
 * action, then clears the state. The handlers reach the program through IDeviceEventHost alone,
 * which CProgramDeviceHost implements on the program's services. The burn question takes a detour:
 * it is posted to the main frame and comes back as HandleCdBurning. InstallProgramDeviceEvents
 * builds host, events and monitor as one object and connects the poll timer and the AutoPlay hook;
 * RemoveProgramDeviceEvents undoes this.
 */
#include "mainframe/DeviceEvents.h"

#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/MainFrameServices.h"
#include "core/StringTable.h"
#include "explorer/library/FileEntry.h"
#include "explorer/library/VideoDiscScanner.h"
#include "listeners/DiscServices.h"
#include "listeners/TvRecorderServices.h"
#include "model/ExplorerServices.h"
#include "model/ModelServices.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Messages.h"
#include "platform/win32/MessageBoxCodes.h"
#include "shell/AutoPlayServer.h"
#include "shell/RequesterQuestions.h"

#include "core/Logger.h"
#include "mainframe/DeviceMonitor.h"
#include "platform/user/Timer.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

// Indexed by AutoPlayAction, so the order must follow that enum. TraceHandler does not check the
// index; RunHandler's range test does it beforehand.
const char* const kActionNames[] = {"HANDLE_CD_BURNING", "SHOW_PICTURES",  "PLAY_MUSIC_FILES",
                                    "PLAY_VIDEO_FILES",  "PLAY_CD_AUDIO",  "PLAY_DVD_MOVIE",
                                    "WIA_DEVICE",        "GENERIC_VOLUME", "MIXED_CONTENT"};

// Every handler says which event it saw and how the medium came.
void TraceHandler(int state, int action)
{
    const char* prefix = state == DEVICE_NODE_CHANGED     ? "ND Dev connected   . "
                         : state == DEVICE_MEDIUM_ARRIVED ? "ID Media ch. "
                                                          : "SD Media ch. ";
    TracePrintf("%s%s  \n", prefix, kActionNames[action]);
}

} // namespace

// Looks at the first character only, in either case: "d:\clips" gives 1 << 3 = 8. A path that
// starts with a slash gives 0.
DWORD DriveLetterToMask(const char* path)
{
    // isalpha and toupper are undefined for negative values, which a plain char above 127 can
    // have, hence the casts.
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])))
        return 0;
    return DWORD(1) << (std::toupper(static_cast<unsigned char>(path[0])) - 'A');
}

std::string MaskToDriveRoot(DWORD mask)
{
    // Counts the shifts until one bit is left: 8 takes three and gives "D:\", and so does 12 (C
    // and D). Masks 0 and 1 both give "A:\".
    char letter = 'A';
    for (; mask > 1; mask >>= 1)
        ++letter;
    return std::string(1, letter) + ":\\";
}

int DiscMakerFlagsOf(int discType)
{
    switch (discType) {
    case DISC_TYPE_SVCD: return 136;
    case DISC_TYPE_VCD: return 72;
    case DISC_TYPE_MINI_DVD: return 40;
    default: return 24;
    }
}

void CDeviceEvents::OnDeviceChange(WPARAM event, const DeviceVolumeHeader* header)
{
    // The block outlasts every message here; only UnblockDeviceEvents ends it.
    if (m_nDeviceChangeState == DEVICE_EVENTS_BLOCKED)
        return;
    const bool volume = header && header->deviceType == DBT_DEVTYP_VOLUME;
    switch (event) {
    case DBT_DEVNODES_CHANGED:
        TracePrintf("DBT_DEVNODES_CHANGED  \n");
        m_nDeviceChangeState = DEVICE_NODE_CHANGED;
        break;
    case DBT_DEVICEARRIVAL:
        TracePrintf("DBT_DEVICEARRIVAL  \n");
        m_nDeviceChangeState = DEVICE_MEDIUM_ARRIVED;
        // The mask changes on a volume's arrival only, so after a node change or a removal it
        // still names the earlier drive.
        if (volume)
            m_nDeviceUnitMask = header->unitMask;
        break;
    case DBT_DEVICEREMOVECOMPLETE:
        TracePrintf("Media removed /  Device disconnected\n");
        // The explorer must not stay on a drive that is gone.
        if (volume) {
            // The masks must be equal, so this matches a header that names just the explorer's
            // drive. It relies on the drive still being mapped, because the host derives the
            // folder's letter from the drive map.
            const std::string folder = m_host.ExplorerFolder();
            if (!folder.empty() && DriveLetterToMask(folder.c_str()) == header->unitMask)
                m_host.BrowseExplorerTo(m_host.ExportDirectory());
        }
        m_nDeviceChangeState = DEVICE_NONE;
        break;
    default: break;
    }
}

bool CDeviceEvents::HandleAutoPlayEvent(const int* action, const char* text)
{
    // Asked before any handler runs, so windows that a handler opens don't change the answer for
    // this event.
    const bool foreground = m_host.IsForeground();
    if (m_nDeviceChangeState == DEVICE_EVENTS_BLOCKED)
        return false;
    const std::string path = text ? text : "";
    // AutoPlay can come without a device message before it.
    if (m_nDeviceChangeState == DEVICE_NONE) {
        // Without a message before it, the path is the only source of the drive. After a message,
        // the recorded mask is kept and the path is not consulted for it.
        m_nDeviceUnitMask = DriveLetterToMask(path.c_str());
        m_nDeviceChangeState = DEVICE_MEDIUM_ARRIVED;
    }
    bool result = false;
    bool maySwitch = true;
    // Dropped data is tried as a video disc on the path's drive, whatever state was recorded. The
    // result stays false even if the disc is shown.
    if (!action) {
        if (!path.empty())
            HandleDvd(DEVICE_MEDIUM_ARRIVED, DriveLetterToMask(path.c_str()));
    } else {
        result = RunHandler(*action, foreground, m_nDeviceChangeState, m_nDeviceUnitMask, &maySwitch);
    }
    // The message is used up by this call. Were the state kept, the next AutoPlay event would run
    // with this medium's mask.
    m_nDeviceChangeState = DEVICE_NONE;
    // Only mode 0 is left for the edit screen. A handler that has already changed the mode, as
    // HandleDvd does, is not overridden.
    if (maySwitch && foreground && m_host.MainScreenMode() == 0) {
        TracePrintf("Device event: switch to the edit screen\n");
        m_host.SendCommand(ID_SCREEN_EDIT);
        m_host.SetMainScreenMode(1);
    }
    return result;
}

bool CDeviceEvents::RunHandler(int action, bool foreground, int state, DWORD mask, bool* maySwitch)
{
    // An unknown number returns with maySwitch untouched, so the caller may still go to the edit
    // screen.
    if (action < HANDLE_CD_BURNING || action > MIXED_CONTENT)
        return false;
    switch (action) {
    case HANDLE_CD_BURNING:
        *maySwitch = false;
        // In the background no question is posted, yet the medium still counts as taken.
        if (foreground)
            m_host.PostBurnCheck(state, mask);
        return true;
    // Video files differ from music files only in keeping the current screen; both are traced and
    // reported as not taken.
    case PLAY_VIDEO_FILES: *maySwitch = false; [[fallthrough]];
    case PLAY_MUSIC_FILES: TraceHandler(state, action); return false;
    case PLAY_DVD_MOVIE: return HandleDvd(state, mask);
    case CAMERA_ARRIVAL: *maySwitch = false; return foreground && HandleCamera();
    default: // pictures, audio CD, volume, mixed content: taken, nothing more to do
        TraceHandler(state, action);
        return state == DEVICE_MEDIUM_ARRIVED;
    }
}

// Runs from the posted message, after HandleAutoPlayEvent has reset the member state. That is why
// the state is passed along in the message and not read from the object. On the burn screen
// without a project nothing is opened or asked.
bool CDeviceEvents::HandleCdBurning(int state, DWORD)
{
    TraceHandler(state, HANDLE_CD_BURNING);
    if (m_host.MainScreenMode() == MAIN_SCREEN_BURN) {
        if (m_host.HasProject())
            m_host.OpenDiscMaker(DiscMakerFlagsOf(m_host.CurrentDiscType()));
    } else if (m_host.AskBurnInsertedDisc()) {
        m_host.SendCommand(ID_SCREEN_BURN);
    }
    return state == DEVICE_MEDIUM_ARRIVED;
}

// Shows the disc in the explorer if a medium arrived, no disc maker is visible and the drive has a
// video layout. Foreground is not required, unlike for the burn question and the camera.
bool CDeviceEvents::HandleDvd(int state, DWORD mask)
{
    TraceHandler(state, PLAY_DVD_MOVIE);
    if (state != DEVICE_MEDIUM_ARRIVED)
        return false;
    const std::string root = MaskToDriveRoot(mask);
    if (m_host.IsDiscMakerVisible() || !m_host.HoldsVideoDisc(root))
        return false;
    m_host.SetMainScreenMode(1);
    m_host.ShowVideoDisc(root);
    return true;
}

// True means the camera was accepted, even where no record command was sent.
bool CDeviceEvents::HandleCamera()
{
    TracePrintf("ID AP WIA Dev connected\n");
    if (!m_host.IsDiscMakerVisible() && m_host.CanRecordFromCamera())
        m_host.SendCommand(ID_RECORD_DV_CAMCORDER);
    return true;
}

// ---- the program's host ---------------------------------------------------------

namespace {

constexpr UINT kBurnInsertedQuestion = 4272, kBurnButton = 5118, kIgnoreButton = 1089;

// The media explorer's folder under its drive's letter (as D:\clips for a
// folder below the root of drive D), so that its drive compares with a
// volume's letters; empty without a folder.
std::string ExplorerFolderOnDrive()
{
    // With drive D rooted at /media/clip, the folder /media/clip/a/b is cut after 11 characters,
    // the slash is skipped, and "a/b" becomes "D:\a\b". For the root itself nothing is left and
    // the result is "D:\".
    const std::string folder = ToNativePath(GetExplorerServices().GetExplorerCurrentFolderPlain().c_str());
    if (folder.empty())
        return folder;
    const char letter = GetDriveLetterOfPath(folder.c_str());
    const size_t start = folder.find_first_not_of('/', std::min(GetDriveRoot(letter).size(), folder.size()));
    std::string rest = start == std::string::npos ? std::string() : folder.substr(start);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return std::string(1, letter) + ":\\" + rest;
}

// The video-disc view of the DVD, camera or card layout on the drive of a
// root; empty for a drive without one.
std::string VideoDiscLocation(const std::string& root)
{
    // The one result serves two uses: HoldsVideoDisc tests it for empty, and ShowVideoDisc browses
    // to it.
    std::string folder;
    if (!IsVideoDiscFolder(ToNativePath(root.c_str()), folder))
        return {};
    return std::string(PathKindPrefix(VideoDiscPath)) + "\n" + folder;
}

// Where the program has no answer yet (the disc type), the host answers as
// if nothing was there.
class CProgramDeviceHost : public IDeviceEventHost {
public:
    bool IsForeground() override
    {
        // While the TV recorder is shown the program counts as background, so events cause no burn
        // question, no camera command and no switch to the edit screen.
        return GetShellServices().IsProgramInForeground() && !GetTvRecorderServices().IsRecorderMode();
    }
    int MainScreenMode() override { return GetMainFrameServices().GetMainScreenMode(); }
    // Through the mode's command: the screen's layout comes with it.
    void SetMainScreenMode(int mode) override { GetMainFrameServices().SetMainScreenMode(mode, 1); }
    void SendCommand(int command) override
    {
        // Posted, not called: the command runs once the handler has returned to the message loop.
        GetMainFrameServices().PostToMainFrame(WM_COMMAND, uintptr_t(command), 0);
    }
    void PostBurnCheck(int state, DWORD unitMask) override
    {
        // Handled after AutoPlay's call returned.
        GetMainFrameServices().PostToMainFrame(WM_DEVICE_BURN_CHECK, uintptr_t(state), intptr_t(unitMask));
    }
    std::string ExplorerFolder() override { return ExplorerFolderOnDrive(); }
    void BrowseExplorerTo(const std::string& folder) override
    {
        GetExplorerServices().ExplorerBrowseTo(folder.c_str());
    }
    std::string ExportDirectory() override { return SampleBase ? SampleBase->ssb_ExportDirectory : ""; }
    bool IsDiscMakerVisible() override { return GetDiscServices().IsDiscMakerVisible(); }
    bool HasProject() override { return HookCurrentProject() != nullptr; }
    int CurrentDiscType() override { return 0; }
    void OpenDiscMaker(int) override
    {
        // Playback is stopped before the disc maker opens.
        if (IsPlaying(nullptr, 0))
            StopPlaybackNow();
        GetDiscServices().ShowDiscMaker(HookCurrentProject(), 0);
    }
    bool AskBurnInsertedDisc() override
    {
        // The answer 1 is the burn button; any other result counts as ignoring the disc.
        return AskFlexTwoButtonsKeyed(StringTableText(kBurnInsertedQuestion).c_str(), kBurnButton, kIgnoreButton,
                                      "DeviceEvents", kBurnInsertedQuestion, nullptr, MB_ICONQUESTION) == 1;
    }
    bool HoldsVideoDisc(const std::string& root) override { return !VideoDiscLocation(root).empty(); }
    void ShowVideoDisc(const std::string& root) override
    {
        // Looked up again because the disc may have gone since HoldsVideoDisc was asked.
        if (const std::string location = VideoDiscLocation(root); !location.empty())
            GetExplorerServices().ExplorerBrowseTo(location.c_str());
    }
    bool CanRecordFromCamera() override { return true; }
};

constexpr UINT kDevicePollMs = 500;

// Members are built in this order and destroyed in reverse. Events holds a reference to host and
// monitor one to events, so each must come after the one it refers to.
struct ProgramDeviceEvents {
    CProgramDeviceHost host;
    CDeviceEvents events{host};
    CDeviceMonitor monitor{events};
    UINT_PTR timer = 0;
};

std::unique_ptr<ProgramDeviceEvents>& Owned()
{
    static std::unique_ptr<ProgramDeviceEvents> owned;
    return owned;
}

} // namespace

// The pointer is valid until RemoveProgramDeviceEvents, so ask again instead of keeping it.
CDeviceEvents* GetProgramDeviceEvents() { return Owned() ? &Owned()->events : nullptr; }

void InstallProgramDeviceEvents()
{
    // The object must exist before the timer and the hook, as both reach it through Owned(); a
    // lambda with captures could not be passed as the timer's function pointer.
    Owned() = std::make_unique<ProgramDeviceEvents>();
    // The monitor is read on this (the user-interface) thread.
    Owned()->timer = SetTimer(nullptr, 0, kDevicePollMs, [](HWND, UINT, UINT_PTR, DWORD) {
        if (Owned())
            Owned()->monitor.Poll();
    });
    // A null event is passed on as a null action, which HandleAutoPlayEvent reads as dropped data.
    // Action 0 is a real action, so the pointer has to tell the two apart.
    GetMainFrameServices().HandleAutoplayAndAPDlg = [](const AutoPlayEventRecord* event, const char* path) {
        const int action = event ? event->key : 0;
        return int(Owned()->events.HandleAutoPlayEvent(event ? &action : nullptr, path));
    };
}

void RemoveProgramDeviceEvents()
{
    // The hook uses Owned() without a test, so it must be cleared before the object goes. The
    // timer's number is stored in the object and is therefore killed before the reset.
    GetMainFrameServices().HandleAutoplayAndAPDlg = nullptr;
    if (Owned() && Owned()->timer)
        KillTimer(nullptr, Owned()->timer);
    Owned().reset();
}
