/*
 * Turns udev events and mount-table changes into device messages and AutoPlay calls. Poll drives
 * it all: it empties the udev queue through ClassifyUdevEvent, then compares the mount table with
 * the volumes known so far and hands each difference to DeliverVolumeChange. That function keeps
 * the drive map, the explorer, CDeviceEvents and AutoPlay in step, and its order of calls matters.
 * Without udev, volumes are still noticed, but node changes and cameras are not.
 */
#include "mainframe/DeviceMonitor.h"

#include "model/ExplorerServices.h"
#include "shell/AutoPlayServer.h"

#include <libudev.h>

#include <filesystem>
#include <poll.h>

namespace {

std::string Property(udev_device* device, const char* name)
{
    // udev gives null for a missing property, which std::string must not be built from. Callers
    // read empty as absent.
    const char* value = udev_device_get_property_value(device, name);
    return value ? value : "";
}

// What the volume holds, as AutoPlay would sort it.
DWORD ContentOf(const std::string& mountPoint)
{
    // With an error code, a volume that is unreadable or already gone counts as unknown content
    // instead of throwing. VIDEO_TS is tested first, so a volume with both folders is a DVD movie.
    std::error_code error;
    if (std::filesystem::is_directory(mountPoint + "/VIDEO_TS", error))
        return ARCONTENT_DVDMOVIE;
    if (std::filesystem::is_directory(mountPoint + "/DCIM", error))
        return ARCONTENT_PICTURES;
    return ARCONTENT_UNKNOWNCONTENT;
}

} // namespace

UdevNotice ClassifyUdevEvent(const std::string& action, const std::string& subsystem, const std::string& devType,
                             bool camera)
{
    if (subsystem != "block" && subsystem != "usb")
        return UdevNotice::None;
    // One camera raises several "add" events, for the device and for its interfaces. Only the
    // usb_device one announces the camera; an interface's "add" falls through to NodesChanged.
    if (camera && action == "add" && subsystem == "usb" && devType == "usb_device")
        return UdevNotice::CameraArrived;
    if (action == "add" || action == "remove" || action == "change")
        return UdevNotice::NodesChanged;
    return UdevNotice::None;
}

std::vector<CRemovableVolumes::Change> CRemovableVolumes::Update(const std::vector<MountEntry>& mounts)
{
    // Keyed by mount point, so a point listed twice counts once, with the type of its last entry.
    std::map<std::string, UINT> present;
    for (const MountEntry& m : mounts)
        if (m.type == DRIVE_REMOVABLE || m.type == DRIVE_CDROM)
            present[m.mountPoint] = m.type;
    std::vector<Change> changes;
    for (auto it = m_letters.begin(); it != m_letters.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // The change copies the mount point and letter before erase destroys the entry.
        changes.push_back({false, it->second, it->first});
        it = m_letters.erase(it);
    }
    // The map is sorted, so of two new volumes /media/a gets the lower letter and /media/b the
    // next free one.
    for (const auto& [mountPoint, type] : present) {
        if (m_letters.count(mountPoint))
            continue;
        const char letter = FreeLetter();
        // Volumes left without a letter are not recorded, so a later Update tries them again.
        if (!letter)
            break;
        m_letters[mountPoint] = letter;
        changes.push_back({true, letter, mountPoint, type});
    }
    return changes;
}

// Both places are searched because they change at different times. Letters given out in the
// running Update are not in the drive map yet, and a volume just removed keeps its root there
// until delivery. If D leaves while another volume arrives in the same call, the new one therefore
// can't get D.
char CRemovableVolumes::FreeLetter() const
{
    for (char letter = 'D'; letter <= 'Z'; ++letter) {
        bool taken = !GetDriveRoot(letter).empty();
        for (const auto& [point, used] : m_letters)
            taken = taken || used == letter;
        if (!taken)
            return letter;
    }
    return 0;
}

void DeliverVolumeChange(CDeviceEvents& events, const CRemovableVolumes::Change& change)
{
    const DeviceVolumeHeader volume{DBT_DEVTYP_VOLUME, DWORD(1) << (change.letter - 'A')};
    ExplorerServices& explorer = GetExplorerServices();
    if (!change.arrived) {
        // The explorer hears of it while the drive still has its root.
        explorer.ForwardExplorerDeviceChange(DBT_DEVICEREMOVECOMPLETE, volume.deviceType, volume.unitMask);
        // Comes before the root is cleared, since OnDeviceChange needs the mapping to see whether
        // the explorer is on this drive.
        events.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
        SetDriveRoot(change.letter, nullptr);
        return;
    }
    // The root is set first so that the explorer, the label lookup and AutoPlay can resolve the
    // letter. AutoPlay comes last, when OnDeviceChange has recorded the state and mask its
    // handlers use; for E the mask is 16 and the root "E:\".
    SetDriveRoot(change.letter, change.mountPoint.c_str(), change.type);
    explorer.ForwardExplorerDeviceChange(DBT_DEVICEARRIVAL, volume.deviceType, volume.unitMask);
    events.OnDeviceChange(DBT_DEVICEARRIVAL, &volume);
    const std::string root = MaskToDriveRoot(volume.unitMask);
    AutoPlayEventSource::VolumeArrived(root.c_str(), ContentOf(change.mountPoint), GetVolumeLabel(root.c_str()).c_str(),
                                       0);
}

CDeviceMonitor::CDeviceMonitor(CDeviceEvents& events) : m_events(events)
{
    m_udev = udev_new();
    if (m_udev)
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    // The filters have to be set before receiving is enabled. If a step fails, unref returns null,
    // and Poll then skips udev.
    if (m_monitor && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) < 0 ||
                      udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "usb", nullptr) < 0 ||
                      udev_monitor_enable_receiving(m_monitor) < 0))
        m_monitor = udev_monitor_unref(m_monitor);
    // The volumes present at start are no arrivals.
    m_volumes.Update(ListMounts());
}

CDeviceMonitor::~CDeviceMonitor()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

void CDeviceMonitor::Poll()
{
    pollfd ready{m_monitor ? udev_monitor_get_fd(m_monitor) : -1, POLLIN, 0};
    // The zero timeout keeps the user-interface thread from waiting, and the loop takes everything
    // queued since the last tick.
    while (m_monitor && ::poll(&ready, 1, 0) > 0) {
        udev_device* device = udev_monitor_receive_device(m_monitor);
        if (!device)
            break;
        const auto str = [](const char* s) { return std::string(s ? s : ""); };
        const bool camera = !Property(device, "ID_GPHOTO2").empty() || !Property(device, "ID_MTP_DEVICE").empty();
        switch (ClassifyUdevEvent(str(udev_device_get_action(device)), str(udev_device_get_subsystem(device)),
                                  str(udev_device_get_devtype(device)), camera)) {
        case UdevNotice::NodesChanged: m_events.OnDeviceChange(DBT_DEVNODES_CHANGED, nullptr); break;
        // Goes straight to AutoPlay and leaves the device-change state as it was.
        case UdevNotice::CameraArrived:
            AutoPlayEventSource::DeviceArrived(str(udev_device_get_syspath(device)).c_str(), "", "DeviceArrival");
            break;
        case UdevNotice::None: break;
        }
        udev_device_unref(device);
    }
    // Read after the udev queue, so that a volume's arrival replaces the node-changed state its
    // own block device has just caused.
    if (m_mounts.Changed())
        for (const CRemovableVolumes::Change& change : m_volumes.Update(ListMounts()))
            DeliverVolumeChange(m_events, change);
}
