/*
 * Drives a CVolumeManager through mounts and drive letters that change between lookups, and checks
 * which root, location and share name it reports. The lambda given to InPrivateMounts mounts tmpfs
 * volumes below a temporary folder, assigns letters with SetDriveRoot, then queries one manager
 * object that lives through the changes. Comparisons inside it go to a Failures object instead of
 * gtest macros. Its text is returned at the end, and the EXPECT_EQ around the call passes on an
 * empty text; a failed setup step returns its own text early.
 */
#include "NoDriveResult.h"
#include "PrivateMounts.h"
#include "StatSerial.h"
#include "TestSupport.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <filesystem>

namespace {

using namespace zqdba;
using tev::test::InPrivateMounts;
using tev::test::MountTmpfs;
using tev::test::SerialByStat;
using tev::test::TempDir;

// What went wrong in a private namespace, one line each.
struct Failures {
    // Stays empty as long as the comparisons hold, which is what the tests expect back.
    std::string text;
    template <typename T, typename U>
    void Equal(const T& got, const U& expected, const std::string& what)
    {
        // The two types only need a common ==, so a std::string can be compared with a literal.
        // The values are not recorded, so the text passed as what has to identify the check.
        if (!(got == expected))
            text += what + "\n";
    }
};

TEST(MediaDbVolumes, AVolumeIsFoundByItsSerialWhereverItIsMountedNowAndNotOnceRemoved)
{
    TempDir folder;
    const std::string a = folder / "a", b = folder / "b";
    EXPECT_EQ(InPrivateMounts([&]() -> std::string {
                  SetDriveRoot('T', folder.Path().c_str(), DRIVE_FIXED); // the mounts below count as fixed disks
                  if (std::string failed = MountTmpfs(a); !failed.empty())
                      return failed;
                  CVolumeManager volumes;
                  Failures f;
                  const uint32_t serial = SerialByStat(a);
                  // Filled beforehand so that the empty label expected below proves the call wrote
                  // to it.
                  std::string name = "unchanged", fileSystem;
                  uint32_t read = 0, length = 0;
                  // No clip.avi is ever created here: the volume is resolved from the path, not
                  // from an existing file.
                  f.Equal(volumes.GetVolumeInfo((a + "/clip.avi").c_str(), name, &read, &length, nullptr, fileSystem),
                          1, "volume information");
                  f.Equal(read, serial, "serial");
                  f.Equal(length, 255u, "component length");
                  f.Equal(fileSystem, "TMPFS", "file system");
                  f.Equal(name, "", "a tmpfs has no label");
                  f.Equal(volumes.GetLocation((a + "/clip.avi").c_str()), 1, "location");
                  std::string root = "unchanged";
                  f.Equal(volumes.GetRootBySerial(serial, 1, root), 0, "found");
                  f.Equal(root, a, "at its first mount point");
                  // Serial and location must both match. The volume is registered under location
                  // 1, so the same serial asked for with 2 or 4 finds nothing.
                  f.Equal(volumes.GetRootBySerial(serial, 2, root), kNoDrive, "another location");
                  f.Equal(volumes.GetRootBySerial(serial, 4, root), kNoDrive, "a network location");
                  std::filesystem::create_directories(b);
                  // The bind mount comes first because a tmpfs lives only as long as something
                  // mounts it. Unmounting a first would destroy the volume; this way the same
                  // serial survives and is reachable at b alone.
                  if (mount(a.c_str(), b.c_str(), nullptr, MS_BIND, nullptr) != 0 || umount(a.c_str()) != 0)
                      return "not moved";
                  f.Equal(volumes.GetRootBySerial(serial, 1, root), 0, "found after the move");
                  f.Equal(root, b, "at its new mount point");
                  if (umount(b.c_str()) != 0)
                      return "not removed";
                  // Reset because root still holds b; only then does the check after the lookup
                  // show that a failed one leaves the output untouched.
                  root = "unchanged";
                  f.Equal(volumes.GetRootBySerial(serial, 1, root), kNoDrive, "removed");
                  f.Equal(root, "unchanged", "the root of a removed volume");
                  return f.text;
              }),
              "");
}

TEST(MediaDbVolumes, TheLowerLetterOfOneVolumeWinsAndAnExchangedMediumIsFoundAnew)
{
    TempDir folder;
    const std::string a = folder / "a", c = folder / "c";
    EXPECT_EQ(InPrivateMounts([&]() -> std::string {
                  // Both mounts are tried and their error texts joined, so one empty string means
                  // that both succeeded.
                  if (std::string failed = MountTmpfs(a) + MountTmpfs(c); !failed.empty())
                      return failed;
                  // H is assigned before G on purpose: the answer G: then follows from the order
                  // of the letters, not from the order of assignment.
                  SetDriveRoot('H', a.c_str(), DRIVE_REMOVABLE);
                  SetDriveRoot('G', a.c_str(), DRIVE_REMOVABLE);
                  CVolumeManager volumes;
                  Failures f;
                  const uint32_t first = SerialByStat(a);
                  std::string root;
                  f.Equal(volumes.GetRootBySerial(first, 2, root), 0, "found");
                  f.Equal(root, "G:", "the lower letter");
                  // Another medium in G: the volume is still in H.
                  SetDriveRoot('G', c.c_str(), DRIVE_REMOVABLE);
                  // A full file path is enough to name the drive to be read again.
                  f.Equal(volumes.InvalidateDrive("G:\\clip.avi"), 0, "invalidated");
                  f.Equal(volumes.GetRootBySerial(first, 2, root), 0, "found again");
                  f.Equal(root, "H:", "in the other drive");
                  f.Equal(volumes.GetRootBySerial(SerialByStat(c), 2, root), 0, "the new medium");
                  f.Equal(root, "G:", "in its drive");
                  // Mounting over a drive's root changes the medium too.
                  if (std::string failed = MountTmpfs(a); !failed.empty())
                      return failed;
                  // The test calls no InvalidateDrive between the mount and this lookup. The first
                  // volume still exists below the new one, but H: no longer leads to it.
                  f.Equal(volumes.GetRootBySerial(first, 2, root), kNoDrive, "the hidden medium");
                  f.Equal(volumes.GetRootBySerial(SerialByStat(a), 2, root), 0, "the medium on top");
                  f.Equal(root, "H:", "in its drive");
                  // Neither argument names a drive, and both still succeed; the lookup after the
                  // loop shows that the volumes are found again afterwards.
                  for (const char* path : {"relative.avi", static_cast<const char*>(nullptr)})
                      f.Equal(volumes.InvalidateDrive(path), 0, "everything invalidated");
                  f.Equal(volumes.GetRootBySerial(SerialByStat(c), 2, root), 0, "read again");
                  f.Equal(volumes.GetLocation("relative.avi"), 0, "a relative path has no drive");
                  return f.text;
              }),
              "");
}

TEST(MediaDbVolumes, AMountDeclaredRemoteStandsForANetworkDriveOfItsShare)
{
    TempDir folder;
    const std::string n = folder / "n", m = folder / "m", local = folder / "local";
    EXPECT_EQ(InPrivateMounts([&]() -> std::string {
                  // The second argument is the share name the mount carries; the volume at local
                  // gets none and serves as the counterexample.
                  if (std::string failed = MountTmpfs(n, "//srv/share") + MountTmpfs(m, "//srv/other") +
                                           MountTmpfs(local);
                      !failed.empty())
                      return failed;
                  SetDriveRoot('N', n.c_str(), DRIVE_REMOTE);
                  SetDriveRoot('L', local.c_str(), DRIVE_FIXED);
                  CVolumeManager volumes;
                  Failures f;
                  // Location 4 needs a drive mapped to the share. The next line asks for a share
                  // on the same server that has no drive and gets 0.
                  f.Equal(volumes.GetLocation("\\\\srv\\share\\dir\\f.avi"), 4, "the share is mapped");
                  f.Equal(volumes.GetLocation("//srv/unmapped/f.avi"), 0, "an unmapped share");
                  f.Equal(volumes.GetLocation((n + "/dir/f.avi").c_str()), 4, "a path below the drive");
                  std::string share = "unchanged";
                  f.Equal(volumes.GetUNCName((n + "/dir/f.avi").c_str(), share), 1, "share of a path");
                  // The name comes back with forward slashes and a closing slash, whatever form
                  // the path had.
                  f.Equal(share, "//srv/share/", "its name");
                  f.Equal(volumes.GetUNCName((local + "/f.avi").c_str(), share), 0, "a local path");
                  f.Equal(share, "//srv/share/", "left unchanged");
                  std::string root = "unchanged";
                  // Backslashes, other case and the missing closing slash must all still match
                  // //srv/share/.
                  f.Equal(volumes.GetRootByUNCName("\\\\SRV\\Share", root), 0, "found without regard to case");
                  f.Equal(root, "N:", "at its drive");
                  // N: is mapped to another share: the first one is gone.
                  SetDriveRoot('N', m.c_str(), DRIVE_REMOTE);
                  f.Equal(volumes.InvalidateDrive("N:"), 0, "invalidated");
                  root = "unchanged";
                  // The first share is still mounted at n, but no letter points there now, so it
                  // has no root to return.
                  f.Equal(volumes.GetRootByUNCName("//srv/share/", root), kNoDrive, "the old share");
                  f.Equal(root, "unchanged", "no root for the old share");
                  f.Equal(volumes.GetRootByUNCName("//srv/other", root), 0, "the new share");
                  f.Equal(root, "N:", "at the drive");
                  return f.text;
              }),
              "");
}

} // namespace
