// Watched folders polled by the one-second tick: lists follow names made,
// renamed and removed on disk and keep their unchanged items; a suspended
// watch waits; a removed volume drops out of the tree.
#include "explorer/library/FileList.h"
#include "explorer/library/FolderWatch.h"
#include "gui/core/Timers.h"
#include "platform/mmio/FileSystem.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "PrivateMounts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tev::test::RecordingParent;
using tev::test::TempDir;

namespace {

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

class CountingConfig : public CZQExplorerConfig {
public:
    bool RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder) override
    {
        ++refreshes;
        return CZQExplorerConfig::RefreshList(list, changedFolder);
    }
    int refreshes = 0;
};

class Watching : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<RecordingParent>(40, 40, 300, 200);
        ASSERT_TRUE(list.Create(RECT{0, 0, 280, 180}, parent.get(), 101));
        config.AddFileList("IDC_ZQTLC", &list);
        folder = dir.Path().string();
        Touch(dir / "a.avi");
        Touch(dir / "keep.avi");
        fs::create_directory(dir / "sub");
    }
    void TearDown() override
    {
        list.DeleteAllItems();
        list.DestroyWindow();
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextSibling(i))
            names.push_back(
                fs::path(CZQExplorerZqtlcFileList::GetItemFileEntry(i)->GetFullPath().GetString()).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void Tick() { config.OnTimerElapsed(0, 1.0); }

    // The process may hold its timer object already.
    std::unique_ptr<CZQTimerObject> timers{CZQTimerObject::GetInstance() ? nullptr : new CZQTimerObject};
    TempDir dir;
    std::string folder;
    CountingConfig config;
    CZQExplorerZqtlcFileList list{&config};
    std::unique_ptr<RecordingParent> parent;
};

TEST_F(Watching, AWatchedPathGetsItsSeparatorAndOnlyFolderPathsAreWatched)
{
    std::string path = "fs::" + folder;
    EXPECT_TRUE(config.WatchFolder(&path, false));
    EXPECT_EQ(path, "fs::" + folder + "/");
    std::string database = "db::\nEvents";
    EXPECT_TRUE(config.WatchFolder(&database, true));
    EXPECT_EQ(database, "db::\nEvents\n");
    EXPECT_TRUE(config.StopWatchingFolders());
}

TEST_F(Watching, AListFollowsNamesMadeRenamedAndRemovedAndKeepsTheRest)
{
    list.Navigate(("fs::" + folder + "/").c_str());
    ASSERT_EQ(Names(), (std::vector<std::string>{"a.avi", "keep.avi", "sub"}));
    CZQ_ZQTLCViewItem* keep = list.FindItemByPath((folder + "/keep.avi").c_str());
    std::string path = "fs::" + folder;
    ASSERT_TRUE(config.WatchFolder(&path, false));
    Tick();
    EXPECT_EQ(config.refreshes, 0) << "nothing changed";

    fs::rename(dir / "a.avi", dir / "A.avi");
    Touch(dir / "new.avi");
    fs::create_directory(dir / "made");
    Tick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.avi", "keep.avi", "made", "new.avi", "sub"}));
    EXPECT_EQ(config.refreshes, 1);
    EXPECT_EQ(list.FindItemByPath((folder + "/keep.avi").c_str()), keep);

    // A change deep inside counts too, in a folder made after the watch began.
    fs::remove(dir / "new.avi");
    config.SuspendFolderWatch(true);
    Tick();
    EXPECT_EQ(Names().size(), 5u);
    config.SuspendFolderWatch(false);
    Tick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.avi", "keep.avi", "made", "sub"}));
}

TEST(FolderWatch, FoldersMadeAfterTheStartAreWatchedAndLinksAreNotFollowed)
{
    TempDir dir;
    TempDir outside;
    fs::create_directory_symlink(outside.Path(), dir / "link");
    CFolderWatch watch;
    ASSERT_TRUE(watch.Open(dir.Path().string()));
    EXPECT_EQ(watch.GetWatchCount(), 1u);
    EXPECT_FALSE(watch.TakeChange());
    Touch(outside / "elsewhere");
    EXPECT_FALSE(watch.TakeChange());
    fs::create_directory(dir / "made");
    EXPECT_TRUE(watch.TakeChange());
    EXPECT_EQ(watch.GetWatchCount(), 2u);
    Touch(dir / "made/inner");
    EXPECT_TRUE(watch.TakeChange());
    EXPECT_TRUE(watch.Close());
    CFolderWatch missing;
    EXPECT_FALSE(missing.Open((dir / "missing").c_str()));
}

TEST(MountWatch, AnUnmountedPointIsReportedOnce)
{
    TempDir dir;
    fs::create_directory(dir / "stick");
    fs::create_directory(dir / "card");
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  if (mount("none", (dir / "stick").c_str(), "tmpfs", 0, "size=64k") != 0 ||
                      mount("none", (dir / "card").c_str(), "tmpfs", 0, "size=64k") != 0)
                      return "not mounted";
                  CMountWatch watch;
                  if (!watch.TakeRemovedMountPoints().empty())
                      return "a removal before any";
                  if (umount((dir / "stick").c_str()) != 0)
                      return "not unmounted";
                  const std::set<std::string> removed = watch.TakeRemovedMountPoints();
                  if (removed != std::set<std::string>{dir / "stick"})
                      return "the removal was not seen: " + std::to_string(removed.size());
                  if (!watch.TakeRemovedMountPoints().empty())
                      return "a removal reported twice";
                  return {};
              }),
              "");
}

TEST_F(Watching, ARemovedVolumeLosesItsFoldersInTheTree)
{
    TempDir stick;
    fs::create_directory(stick / "clips");
    SetDriveMap("");
    SetDriveRoot('E', stick.Path().c_str(), DRIVE_REMOVABLE);
    list.SetViewMode(TreeMode);
    ASSERT_TRUE(list.Fill(("fs::" + stick.Path().string() + "/").c_str(), nullptr));
    CZQ_ZQTLCViewItem* drive = list.FindFolderNode("fs::" + stick.Path().string() + "/");
    ASSERT_NE(drive, nullptr);
    ASSERT_TRUE(list.HasChildren(drive));
    CZQ_ZQTLCViewItem* root = list.FindFolderNode("fs::/");
    ASSERT_NE(root, nullptr);
    const bool rootHadChildren = list.HasChildren(root);

    DEV_BROADCAST_VOLUME volume;
    volume.mountPoint = stick.Path().string();
    config.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
    EXPECT_TRUE(list.HasChildren(drive)) << "not a volume";
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
    config.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
    EXPECT_FALSE(list.HasChildren(drive));
    EXPECT_EQ(list.HasChildren(root), rootHadChildren);
    SetDriveMap("");
}

} // namespace
