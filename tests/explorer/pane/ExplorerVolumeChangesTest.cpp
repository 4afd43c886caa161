// A volume the explorer hears go: the media database reads its drive again,
// so the medium that left is found in its other drive and the next one in
// the drive it left.
#include "PrivateMounts.h"
#include "StatSerial.h"
#include "TestSupport.h"

#include "explorer/library/FolderWatch.h"
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

namespace {

using tev::test::InPrivateMounts;
using tev::test::MountTmpfs;
using tev::test::SerialByStat;
using tev::test::TempDir;

TEST(ExplorerVolumeChanges, ADriveWhoseVolumeWentIsReadAgain)
{
    TempDir folder;
    const std::string first = folder / "first", next = folder / "next";
    EXPECT_EQ(InPrivateMounts([&]() -> std::string {
                  if (std::string failed = MountTmpfs(first) + MountTmpfs(next); !failed.empty())
                      return failed;
                  zqdba::CVolumeManager& volumes = zqdba::CVolumeManager::Get();
                  // One medium seen through two drives: the lower letter is its drive.
                  SetDriveRoot('H', first.c_str(), DRIVE_REMOVABLE);
                  SetDriveRoot('G', first.c_str(), DRIVE_REMOVABLE);
                  std::string root;
                  if (volumes.GetRootBySerial(SerialByStat(first), 2, root) != 0 || root != "G:")
                      return "the medium is not in its lower drive";
                  // G's medium is exchanged: the explorer hears its volume go.
                  SetDriveRoot('G', next.c_str(), DRIVE_REMOVABLE);
                  CExplorerConfigEasyKRVT config;
                  DEV_BROADCAST_VOLUME volume;
                  volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
                  volume.dbcv_unitmask = DWORD(1) << ('G' - 'A');
                  volume.mountPoint = next;
                  config.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
                  root.clear();
                  if (volumes.GetRootBySerial(SerialByStat(first), 2, root) != 0 || root != "H:")
                      return "the first medium is not found in its other drive: " + root;
                  if (volumes.GetRootBySerial(SerialByStat(next), 2, root) != 0 || root != "G:")
                      return "the next medium is not found in G: " + root;
                  return "";
              }),
              "");
}

} // namespace
