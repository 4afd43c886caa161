// Discs, memory cards and cameras attached while the program runs: the
// device-change state that joins the system's device messages with the
// AutoPlay action chosen for the medium, a handler per action, and the
// switch to the edit or burn screen. While a disc is burnt every event is
// ignored.
#pragma once

#include "platform/win32/Types.h"

#include <string>

// Device-change events and the header kind of a volume.
constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr DWORD DBT_DEVTYP_VOLUME = 2;

struct DeviceVolumeHeader {
    DWORD deviceType;
    DWORD unitMask; // drive letters, bit 0 = A:
};

enum DeviceChangeState {
    DEVICE_NONE = 0,
    DEVICE_NODE_CHANGED = 1,   // "ND", a device was connected
    DEVICE_MEDIUM_ARRIVED = 2, // "ID", a medium was inserted or changed
    DEVICE_EVENTS_BLOCKED = 4, // a disc is being burnt
};

// The actions AutoPlay hands over, by number.
enum AutoPlayAction {
    HANDLE_CD_BURNING = 0,
    SHOW_PICTURES = 1,
    PLAY_MUSIC_FILES = 2,
    PLAY_VIDEO_FILES = 3,
    PLAY_CD_AUDIO = 4,
    PLAY_DVD_MOVIE = 5,
    CAMERA_ARRIVAL = 6,
    GENERIC_VOLUME = 7,
    MIXED_CONTENT = 8,
};

// The main frame's message that runs the CD-burning handler (wParam the
// device-change state, lParam the unit mask).
constexpr UINT WM_DEVICE_BURN_CHECK = 4;

// Commands and disc types the handlers use.
constexpr int ID_SCREEN_EDIT = 1075;
constexpr int ID_SCREEN_BURN = 1076;
constexpr int ID_RECORD_DV_CAMCORDER = 33311;
constexpr int DISC_TYPE_SVCD = 2885;
constexpr int DISC_TYPE_VCD = 2886;
constexpr int DISC_TYPE_MINI_DVD = 2887;
constexpr int MAIN_SCREEN_BURN = 2;

// 1 for "A", doubling per letter above it; 0 without a letter.
DWORD DriveLetterToMask(const char* path);
// The root "X:\" of the highest drive letter of the mask.
std::string MaskToDriveRoot(DWORD mask);
// The disc maker's start flags for the current disc type.
int DiscMakerFlagsOf(int discType);

// What the handlers reach outside the frame.
class IDeviceEventHost {
public:
    virtual ~IDeviceEventHost() = default;
    // The active window is the main frame or its monitor, disc maker or
    // explorer, and the TV recorder is not shown.
    virtual bool IsForeground() = 0;
    virtual int MainScreenMode() = 0;
    virtual void SetMainScreenMode(int mode) = 0;
    virtual void SendCommand(int command) = 0;
    // Message 4 of the frame: the CD-burning handler, run later.
    virtual void PostBurnCheck(int state, DWORD unitMask) = 0;
    virtual std::string ExplorerFolder() = 0;
    virtual void BrowseExplorerTo(const std::string& folder) = 0;
    virtual std::string ExportDirectory() = 0;
    virtual bool IsDiscMakerVisible() = 0;
    virtual bool HasProject() = 0;
    virtual int CurrentDiscType() = 0;
    virtual void OpenDiscMaker(int flags) = 0;
    // Question 4272, "Masterizza progetto" or "Ignora"; true for the first.
    virtual bool AskBurnInsertedDisc() = 0;
    // A video disc or camera folder layout on the drive.
    virtual bool HoldsVideoDisc(const std::string& root) = 0;
    // The explorer's video-disc view of the drive.
    virtual void ShowVideoDisc(const std::string& root) = 0;
    // No DV recording command or direct export runs.
    virtual bool CanRecordFromCamera() = 0;
};

class CDeviceEvents {
public:
    explicit CDeviceEvents(IDeviceEventHost& host) : m_host(host) {}

    void BlockDeviceEvents() { m_nDeviceChangeState = DEVICE_EVENTS_BLOCKED; }
    void UnblockDeviceEvents() { m_nDeviceChangeState = DEVICE_NONE; }
    // WM_DEVICECHANGE, after the explorer heard it.
    void OnDeviceChange(WPARAM event, const DeviceVolumeHeader* header);
    // action null: data dropped on the program. True when the program took
    // the medium over.
    bool HandleAutoPlayEvent(const int* action, const char* text);
    // Message 4.
    bool HandleCdBurning(int state, DWORD unitMask);

    int State() const { return m_nDeviceChangeState; }
    DWORD UnitMask() const { return m_nDeviceUnitMask; }

private:
    bool RunHandler(int action, bool foreground, int state, DWORD mask, bool* maySwitch);
    bool HandleDvd(int state, DWORD mask);
    bool HandleCamera();

    IDeviceEventHost& m_host;
    int m_nDeviceChangeState = DEVICE_NONE;
    DWORD m_nDeviceUnitMask = 0;
};

// The program's device events: a host on the program's services, so
// AutoPlay and the device monitor reach the handlers (null before the main
// frame's services are installed).
CDeviceEvents* GetProgramDeviceEvents();
void InstallProgramDeviceEvents();
void RemoveProgramDeviceEvents();
