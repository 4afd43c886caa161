#include "mainframe/DeviceEvents.h"

#include "core/Logger.h"

#include <cctype>

namespace {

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

DWORD DriveLetterToMask(const char* path)
{
    if (!path || !std::isalpha(static_cast<unsigned char>(path[0])))
        return 0;
    return DWORD(1) << (std::toupper(static_cast<unsigned char>(path[0])) - 'A');
}

std::string MaskToDriveRoot(DWORD mask)
{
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
        if (volume)
            m_nDeviceUnitMask = header->unitMask;
        break;
    case DBT_DEVICEREMOVECOMPLETE:
        TracePrintf("Media removed /  Device disconnected\n");
        // The explorer must not stay on a drive that is gone.
        if (volume) {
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
    const bool foreground = m_host.IsForeground();
    if (m_nDeviceChangeState == DEVICE_EVENTS_BLOCKED)
        return false;
    const std::string path = text ? text : "";
    // AutoPlay can come without a device message before it.
    if (m_nDeviceChangeState == DEVICE_NONE) {
        m_nDeviceUnitMask = DriveLetterToMask(path.c_str());
        m_nDeviceChangeState = DEVICE_MEDIUM_ARRIVED;
    }
    bool result = false;
    bool maySwitch = true;
    if (!action) {
        if (!path.empty())
            HandleDvd(DEVICE_MEDIUM_ARRIVED, DriveLetterToMask(path.c_str()));
    } else {
        result = RunHandler(*action, foreground, m_nDeviceChangeState, m_nDeviceUnitMask, &maySwitch);
    }
    m_nDeviceChangeState = DEVICE_NONE;
    if (maySwitch && foreground && m_host.MainScreenMode() == 0) {
        TracePrintf("Device event: switch to the edit screen\n");
        m_host.SendCommand(ID_SCREEN_EDIT);
        m_host.SetMainScreenMode(1);
    }
    return result;
}

bool CDeviceEvents::RunHandler(int action, bool foreground, int state, DWORD mask, bool* maySwitch)
{
    if (action < HANDLE_CD_BURNING || action > MIXED_CONTENT)
        return false;
    switch (action) {
    case HANDLE_CD_BURNING:
        *maySwitch = false;
        if (foreground)
            m_host.PostBurnCheck(state, mask);
        return true;
    case PLAY_VIDEO_FILES: *maySwitch = false; [[fallthrough]];
    case PLAY_MUSIC_FILES: TraceHandler(state, action); return false;
    case PLAY_DVD_MOVIE: return HandleDvd(state, mask);
    case CAMERA_ARRIVAL: *maySwitch = false; return foreground && HandleCamera();
    default: // pictures, audio CD, volume, mixed content: taken, nothing more to do
        TraceHandler(state, action);
        return state == DEVICE_MEDIUM_ARRIVED;
    }
}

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

bool CDeviceEvents::HandleCamera()
{
    TracePrintf("ID AP WIA Dev connected\n");
    if (!m_host.IsDiscMakerVisible() && m_host.CanRecordFromCamera())
        m_host.SendCommand(ID_RECORD_DV_CAMCORDER);
    return true;
}
