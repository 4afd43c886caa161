// The system's device events as the program hears of them: udev's block
// and USB devices (a device node changed, a camera was attached) and the
// mount table's removable volumes, which get drive letters from D: on and
// go to the device-change state and to AutoPlay as arrivals and removals.
#pragma once

#include "mainframe/DeviceEvents.h"
#include "platform/mmio/FileSystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

enum class UdevNotice { None, NodesChanged, CameraArrived };

// ACTION, SUBSYSTEM and DEVTYPE of a udev event, and whether the device
// names itself a camera (ID_GPHOTO2 or ID_MTP_DEVICE).
UdevNotice ClassifyUdevEvent(const std::string& action, const std::string& subsystem, const std::string& devType,
                             bool camera);

// Removable volumes by mount point, each with its drive letter.
class CRemovableVolumes {
public:
    struct Change {
        bool arrived;
        char letter;
        std::string mountPoint;
        UINT type = DRIVE_REMOVABLE; // the drive type its letter gets: an optical disc stays DRIVE_CDROM
    };
    // What arrived and left since the last call; arrivals take the first
    // free letter from D: on, removals give theirs back.
    std::vector<Change> Update(const std::vector<MountEntry>& mounts);

private:
    // The first letter from D: on that neither the drive map nor a volume holds; 0 when none is left.
    char FreeLetter() const;

    std::map<std::string, char> m_letters;
};

// Hands one volume change to the device events and to AutoPlay.
void DeliverVolumeChange(CDeviceEvents& events, const CRemovableVolumes::Change& change);

// The udev monitor and the mount-table watch, read without blocking by
// Poll (from the frame's timer).
class CDeviceMonitor {
public:
    explicit CDeviceMonitor(CDeviceEvents& events);
    ~CDeviceMonitor();
    CDeviceMonitor(const CDeviceMonitor&) = delete;
    CDeviceMonitor& operator=(const CDeviceMonitor&) = delete;

    // Whether udev's monitor could be opened (containers may lack it; the
    // mount table is watched anyway).
    bool HasUdev() const { return m_monitor != nullptr; }
    void Poll();

private:
    CDeviceEvents& m_events;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    CMountTableWatch m_mounts;
    CRemovableVolumes m_volumes;
};
