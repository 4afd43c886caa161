#include "TestSupport.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;

TEST(MediaDbVolumes, AMountedVolumeIsFoundByItsSerialUnderItsDrive)
{
    tev::test::TempDir folder;
    uint32_t serial = VolumeSerialOfPath(folder.Path().string());
    EXPECT_NE(serial, 0u);
    EXPECT_EQ(VolumeSerialOfPath((folder.Path() / "missing").string()), 0u);
    SetDriveRoot('G', folder.Path().c_str(), DRIVE_FIXED);
    std::string drive = "unchanged";
    EXPECT_EQ(CVolumeManager::Get().GetDriveBySerial(serial, 1, drive), 0);
    EXPECT_EQ(drive.size(), 2u);
    EXPECT_EQ(VolumeSerialOfPath(drive), serial);
    std::string other = "unchanged";
    EXPECT_EQ(CVolumeManager::Get().GetDriveBySerial(serial + 1, 1, other), static_cast<int32_t>(0x80000014));
    EXPECT_EQ(CVolumeManager::Get().GetDriveBySerial(serial, 2, other), static_cast<int32_t>(0x80000014));
    EXPECT_EQ(other, "unchanged");
    SetDriveRoot('G', nullptr);
}

TEST(MediaDbVolumes, AfterInvalidatingADriveItsNewVolumeIsFoundAndTheOldOneNoLonger)
{
    tev::test::TempDir folder;
    uint32_t before = VolumeSerialOfPath(folder.Path().string());
    uint32_t after = VolumeSerialOfPath("/proc");
    ASSERT_NE(before, after);
    SetDriveRoot('G', folder.Path().c_str(), DRIVE_FIXED);
    std::string drive;
    ASSERT_EQ(CVolumeManager::Get().GetDriveBySerial(before, 1, drive), 0);
    SetDriveRoot('G', "/proc", DRIVE_FIXED); // another medium in the drive
    for (const char* path : {"G:\\clip.avi", "\\\\srv\\share\\clip.avi", "clip.avi", static_cast<const char*>(nullptr)})
        EXPECT_EQ(InvalidateDrive(path), 0) << (path ? path : "null");
    std::string old;
    CVolumeManager::Get().GetDriveBySerial(before, 1, old);
    EXPECT_NE(old, "G:"); // found, if at all, under another drive
    EXPECT_EQ(CVolumeManager::Get().GetDriveBySerial(after, 1, drive), 0);
    EXPECT_EQ(drive, "G:");
    SetDriveRoot('G', nullptr);
}

TEST(MediaDbVolumes, AShareIsFoundUnderItsMappedDrive)
{
    tev::test::TempDir share;
    SetDriveRoot('H', share.Path().c_str(), DRIVE_REMOTE);
    std::string drive = "unchanged";
    EXPECT_EQ(CVolumeManager::Get().GetDriveByShare(share.Path().string(), drive), 0);
    EXPECT_EQ(drive, "H:");
    std::string other = "unchanged";
    EXPECT_EQ(CVolumeManager::Get().GetDriveByShare((share.Path() / "elsewhere").string(), other),
              static_cast<int32_t>(0x80000014));
    EXPECT_EQ(other, "unchanged");
    SetDriveRoot('H', share.Path().c_str(), DRIVE_FIXED);
    EXPECT_EQ(CVolumeManager::Get().GetDriveByShare(share.Path().string(), other), static_cast<int32_t>(0x80000014));
    SetDriveRoot('H', nullptr);
}

} // namespace
