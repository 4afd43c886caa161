// udev events sorted into device notices, removable volumes given drive
// letters, and their arrival and removal reaching the device-change state.
#include "mainframe/DeviceMonitor.h"

#include <gtest/gtest.h>

namespace {

// Sorts udev events into notices, gives removable mounts drive letters, and passes their coming
// and going on to the device state. CRemovableVolumes::Update takes the full list of mounts and
// returns only what differs from the list before. DeliverVolumeChange turns one such difference
// into a drive mapping and a device message for CDeviceEvents, and the last test polls a monitor
// built on the same state.
TEST(UdevEvents, BlockAndUsbEventsAreSorted)
{
    // The camera flag counts only when a whole usb_device is added. An interface of the same
    // camera, or its removal, is an ordinary change of nodes, and the bind action gives no notice.
    struct Case {
        const char* action;
        const char* subsystem;
        const char* devType;
        bool camera;
        UdevNotice notice;
    } cases[] = {
        {"add", "block", "partition", false, UdevNotice::NodesChanged},
        {"remove", "block", "disk", false, UdevNotice::NodesChanged},
        {"change", "block", "disk", false, UdevNotice::NodesChanged},
        {"add", "usb", "usb_device", true, UdevNotice::CameraArrived},
        {"add", "usb", "usb_interface", true, UdevNotice::NodesChanged},
        {"remove", "usb", "usb_device", true, UdevNotice::NodesChanged},
        {"bind", "usb", "usb_device", false, UdevNotice::None},
        {"add", "net", "", false, UdevNotice::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyUdevEvent(c.action, c.subsystem, c.devType, c.camera), c.notice)
            << c.action << " " << c.subsystem << " " << c.devType;
}

// Only the mount point and the drive type vary in these tests; the other fields are fixed.
MountEntry Mount(const std::string& point, UINT type) { return {point, "vfat", "", type}; }

TEST(RemovableVolumes, ArrivalsTakeFreeLettersAndRemovalsGiveThemBack)
{
    SetDriveRoot('D', "/srv/optical", DRIVE_CDROM); // a drive of the drive map
    CRemovableVolumes volumes;
    // D is taken, so the two removable volumes get E and F in list order. The fixed root gets no
    // letter, which leaves two changes for three mounts.
    auto changes = volumes.Update(
        {Mount("/", DRIVE_FIXED), Mount("/media/a", DRIVE_REMOVABLE), Mount("/media/b", DRIVE_REMOVABLE)});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_TRUE(changes[0].arrived);
    EXPECT_EQ(changes[0].letter, 'E');
    EXPECT_EQ(changes[1].letter, 'F');
    // The same volumes again are no change, and the fixed root missing from this list isn't
    // reported either.
    EXPECT_TRUE(volumes.Update({Mount("/media/a", DRIVE_REMOVABLE), Mount("/media/b", DRIVE_REMOVABLE)}).empty());

    // A volume missing from the list is reported as removed under the letter it had. /media/b
    // keeps F.
    changes = volumes.Update({Mount("/media/b", DRIVE_REMOVABLE)});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(changes[0].arrived);
    EXPECT_EQ(changes[0].letter, 'E');
    // E is free again and comes before any unused letter, so the disc takes E rather than G.
    changes = volumes.Update({Mount("/media/b", DRIVE_REMOVABLE), Mount("/media/c", DRIVE_CDROM)});
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].letter, 'E');
    EXPECT_EQ(changes[0].mountPoint, "/media/c");
    EXPECT_EQ(changes[0].type, DRIVE_CDROM);
    SetDriveRoot('D', nullptr);
}

// A host that declines whatever it is asked and ignores requests, except that it records where the
// explorer is sent.
class QuietHost : public IDeviceEventHost {
public:
    std::string explorerFolder;
    std::vector<std::string> browsed;
    bool IsForeground() override { return false; }
    int MainScreenMode() override { return 1; }
    void SetMainScreenMode(int) override {}
    void SendCommand(int) override {}
    void PostBurnCheck(int, DWORD) override {}
    std::string ExplorerFolder() override { return explorerFolder; }
    void BrowseExplorerTo(const std::string& folder) override { browsed.push_back(folder); }
    std::string ExportDirectory() override { return "C:\\Export\\"; }
    bool IsDiscMakerVisible() override { return false; }
    bool HasProject() override { return false; }
    int CurrentDiscType() override { return 0; }
    void OpenDiscMaker(int) override {}
    bool AskBurnInsertedDisc() override { return false; }
    bool HoldsVideoDisc(const std::string&) override { return false; }
    void ShowVideoDisc(const std::string&) override {}
    bool CanRecordFromCamera() override { return false; }
};

// A card's volume maps its letter while it is there, and removing it moves
// the explorer off its drive.
TEST(RemovableVolumes, AChangeReachesTheDeviceStateAndTheDriveMap)
{
    QuietHost host;
    host.explorerFolder = "G:\\DCIM";
    CDeviceEvents events(host);
    // The drive type is left out here, and the letter is then mapped as DRIVE_REMOVABLE.
    DeliverVolumeChange(events, {true, 'G', "/media/card"});
    EXPECT_EQ(events.State(), DEVICE_MEDIUM_ARRIVED);
    // G is six letters after A, hence bit 6.
    EXPECT_EQ(events.UnitMask(), 1u << 6);
    EXPECT_EQ(GetDriveRoot('G'), "/media/card");
    EXPECT_EQ(GetDriveType("G:"), DRIVE_REMOVABLE);
    // A disc keeps its drive type, so that its loop collection is found.
    DeliverVolumeChange(events, {true, 'H', "/media/disc", DRIVE_CDROM});
    EXPECT_EQ(GetDriveType("H:"), DRIVE_CDROM);
    // H goes first while the explorer stands on G, so it causes no browse. The single entry
    // expected below comes from the removal of G.
    DeliverVolumeChange(events, {false, 'H', "/media/disc"});
    DeliverVolumeChange(events, {false, 'G', "/media/card"});
    EXPECT_EQ(events.State(), DEVICE_NONE);
    EXPECT_TRUE(GetDriveRoot('G').empty());
    EXPECT_EQ(host.browsed, std::vector<std::string>{"C:\\Export\\"});
}

// Without events the monitor changes nothing.
TEST(DeviceMonitor, APollWithoutEventsLeavesTheStateAlone)
{
    QuietHost host;
    CDeviceEvents events(host);
    CDeviceMonitor monitor(events);
    monitor.Poll();
    EXPECT_EQ(events.State(), DEVICE_NONE);
}

} // namespace
