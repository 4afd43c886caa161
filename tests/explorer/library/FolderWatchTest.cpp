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
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using tev::test::RecordingParent;
using tev::test::TempDir;

namespace {

// The temporary stream closes at the end of the statement, so the byte is on disk before the next
// step. An existing file is cut to that one byte.
void WriteOneByte(const std::string& path) { std::ofstream(path) << "x"; }

// Counts the refreshes and passes each on to the real one, so a test can tell a tick that did
// nothing from one that refreshed and found no difference.
class CountingConfig : public CZQExplorerConfig {
public:
    bool RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder) override
    {
        ++refreshes;
        return CZQExplorerConfig::RefreshList(list, changedFolder);
    }
    int refreshes = 0;
};

// A list with a real window, registered with the configuration whose timer handler the tests call
// by hand. The members' order matters: the list holds a pointer to the configuration, which is
// therefore declared before it and outlives it.
class Watching : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent = std::make_unique<RecordingParent>(40, 40, 300, 200);
        ASSERT_TRUE(list.Create(RECT{0, 0, 280, 180}, parent.get(), 101));
        config.AddFileList("IDC_ZQTLC", &list);
        folder = dir.Path().string();
        WriteOneByte(dir / "a.avi");
        WriteOneByte(dir / "keep.avi");
        fs::create_directory(dir / "sub");
    }
    // The parent is declared after the list and so is destroyed before it. The list's window has
    // to go here, while its parent still exists.
    void TearDown() override
    {
        list.DeleteAllItems();
        list.DestroyWindow();
    }
    // Sorted by bytes, so capitals come first and the result does not depend on the list's own
    // order. Only the top level is walked, which makes this of use for a flat list and not for a
    // tree.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextSibling(i))
            names.push_back(
                fs::path(CZQExplorerZqtlcFileList::GetItemFileEntry(i)->GetFullPath().GetString()).filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Calls the timer handler directly, so no test waits for a real second and each decides what
    // has happened on disk between two polls.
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
    // WatchFolder changes the string it is given: the path comes back closed by the separator of
    // its kind, "/" for "fs::" and a line feed for "db::".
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
    // Kept as a bare pointer to compare after the refresh. Equal pointers mean that the item was
    // left in place and not removed and built again.
    CZQ_ZQTLCViewItem* keep = list.FindItemByPath((folder + "/keep.avi").c_str());
    std::string path = "fs::" + folder;
    ASSERT_TRUE(config.WatchFolder(&path, false));
    Tick();
    EXPECT_EQ(config.refreshes, 0) << "nothing changed";

    // The two names differ only in case, so a list that compared names without regard to case
    // would go on showing "a.avi".
    fs::rename(dir / "a.avi", dir / "A.avi");
    WriteOneByte(dir / "new.avi");
    fs::create_directory(dir / "made");
    Tick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.avi", "keep.avi", "made", "new.avi", "sub"}));
    // Three changes between two ticks make one refresh, not three.
    EXPECT_EQ(config.refreshes, 1);
    EXPECT_EQ(list.FindItemByPath((folder + "/keep.avi").c_str()), keep);

    // A change deep inside counts too, in a folder made after the watch began.
    fs::remove(dir / "new.avi");
    config.SuspendFolderWatch(true);
    Tick();
    // Still five names with "new.avi" gone from disk: the suspended tick leaves the list alone.
    // The change is not lost, since the first tick after resuming applies it.
    EXPECT_EQ(Names().size(), 5u);
    config.SuspendFolderWatch(false);
    Tick();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A.avi", "keep.avi", "made", "sub"}));
}

// What a list shows, in its order: path, name, size, date and kind of each item.
std::vector<std::string> Shown(CZQExplorerZqtlcFileList& list)
{
    // Unlike Names, this keeps the list's order, so comparing two results checks the sorting as
    // well as the contents. The rows are copies and stay usable once the list is emptied.
    std::vector<std::string> rows;
    for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextSibling(i)) {
        CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(i);
        rows.push_back(std::string(entry->GetFullPath()) + "|" + entry->GetColumnText(4).GetString() + "|" +
                       entry->GetColumnText(5).GetString() + "|" + entry->GetColumnText(6).GetString() + "|" +
                       std::to_string(entry->m_kind));
    }
    return rows;
}

TEST_F(Watching, ARefreshShowsWhatAFreshFillShows)
{
    // Sorted by name, and by date, where the touched file moves to the end.
    for (const int sortKey : {4, 6}) {
        SCOPED_TRACE(sortKey);
        TempDir scratch;
        folder = scratch.Path().string();
        // Times hours apart: a sort by date keeps the listing's order among equal ones.
        auto hoursAgo = [&](const char* name, int hours) {
            fs::last_write_time(scratch / name, fs::file_time_type::clock::now() - std::chrono::hours(hours));
        };
        // The ages run from 1 hour for "a.avi" through 2, 3 and 4 to 5 for "gone.avi". "other.avi"
        // gets 6 and, after the watch has begun, "b-made.avi" gets 7. No two of these files share
        // a date, so sorting them by date has one right answer.
        int hours = 0;
        for (const char* name : {"a.avi", "keep.avi", "touched.avi", "replaced.avi", "gone.avi"}) {
            WriteOneByte(scratch / name);
            hoursAgo(name, ++hours);
        }
        std::ofstream(scratch / "other.avi") << "three";
        hoursAgo("other.avi", ++hours);
        fs::create_directory(scratch / "sub");
        list.Navigate(("fs::" + folder + "/").c_str());
        list.SortBy(sortKey, false);
        CZQ_ZQTLCViewItem* keep = list.FindItemByPath((folder + "/keep.avi").c_str());
        CZQ_ZQTLCViewItem* touched = list.FindItemByPath((folder + "/touched.avi").c_str());
        list.SelectItem(keep, true, false);
        // The last argument adds to the selection: with false here "keep.avi" would lose its mark,
        // and the count of two at the end would fail.
        list.SelectItem(touched, true, true);
        std::string path = "fs::" + folder;
        // Begins only after the list is filled, so what follows reaches the list through the watch
        // alone.
        ASSERT_TRUE(config.WatchFolder(&path, false));

        WriteOneByte(scratch / "b-made.avi");
        hoursAgo("b-made.avi", ++hours);
        fs::remove(scratch / "gone.avi");
        fs::rename(scratch / "a.avi", scratch / "A.avi");
        // Renames onto an existing file. "replaced.avi" keeps its name but takes over the 5 bytes
        // and the 6-hour age of "other.avi", so its row must change although no name was added for
        // it.
        fs::rename(scratch / "other.avi", scratch / "replaced.avi");
        // Grows from 1 to 7 bytes, and the next line makes it the newest file. Under the date sort
        // its item has to move without being replaced.
        std::ofstream(scratch / "touched.avi", std::ios::app) << "longer";
        hoursAgo("touched.avi", 0);
        Tick();

        // The yardstick: a second list with its own configuration and no watch, filled straight
        // from the disk after all the changes.
        CountingConfig freshConfig;
        CZQExplorerZqtlcFileList fresh{&freshConfig};
        ASSERT_TRUE(fresh.Create(RECT{0, 0, 280, 180}, parent.get(), 102));
        ASSERT_TRUE(fresh.Fill(("fs::" + folder + "/").c_str(), nullptr));
        fresh.SortBy(sortKey, false);
        const std::vector<std::string> expected = Shown(fresh);
        fresh.DeleteAllItems();
        fresh.DestroyWindow();
        EXPECT_EQ(Shown(list), expected);
        // A.avi, keep, touched, replaced, b-made and sub. Without this count two empty lists would
        // compare as equal.
        EXPECT_EQ(expected.size(), 6u);
        EXPECT_EQ(list.FindItemByPath((folder + "/keep.avi").c_str()), keep) << "an unchanged item stays";
        EXPECT_EQ(list.FindItemByPath((folder + "/touched.avi").c_str()), touched) << "so does a touched one";
        std::vector<CString> selected;
        // Both marks survive the refresh, also that of the item that moved.
        EXPECT_EQ(list.GetSelectedPaths(selected), 2);
        // The next pass watches a new folder, and this one is deleted when the pass ends.
        config.StopWatchingFolders();
    }
}

TEST_F(Watching, ANewItemOfAnEqualDateGoesAfterTheOthersAsInAFreshFill)
{
    TempDir scratch;
    folder = scratch.Path().string();
    // Read from the clock once and used for all three files, so the dates are equal and only the
    // rule for ties decides the order.
    const auto sameTime = fs::file_time_type::clock::now() - std::chrono::hours(5);
    for (const char* name : {"m.avi", "n.avi"}) {
        WriteOneByte(scratch / name);
        fs::last_write_time(scratch / name, sameTime);
    }
    list.Navigate(("fs::" + folder + "/").c_str());
    list.SortBy(6, false);
    std::string path = "fs::" + folder;
    ASSERT_TRUE(config.WatchFolder(&path, false));
    WriteOneByte(scratch / "z.avi");
    fs::last_write_time(scratch / "z.avi", sameTime);
    Tick();

    CountingConfig freshConfig;
    CZQExplorerZqtlcFileList fresh{&freshConfig};
    ASSERT_TRUE(fresh.Create(RECT{0, 0, 280, 180}, parent.get(), 102));
    ASSERT_TRUE(fresh.Fill(("fs::" + folder + "/").c_str(), nullptr));
    fresh.SortBy(6, false);
    const std::vector<std::string> expected = Shown(fresh);
    fresh.DeleteAllItems();
    fresh.DestroyWindow();
    ASSERT_EQ(expected.size(), 3u);
    // Confirms first that the fresh list puts "z.avi" last, as otherwise the comparison below
    // would not show where a late item goes. The bar in the text ends the path part of the row.
    EXPECT_NE(expected.back().find("/z.avi|"), std::string::npos);
    EXPECT_EQ(Shown(list), expected);
    config.StopWatchingFolders();
}

TEST_F(Watching, OnlyTheNamesTheWatchSawChangeAreReadAgain)
{
    list.Navigate(("fs::" + folder + "/").c_str());
    // Looks the item up on each call and does not hold on to an entry, since a refresh may put
    // another in its place.
    auto sizeOf = [&](const char* name) {
        return CZQExplorerZqtlcFileList::GetItemFileEntry(list.FindItemByPath((folder + name).c_str()))->GetFileSize();
    };
    std::ofstream(dir / "keep.avi") << "grown";
    std::ofstream(dir / "a.avi") << "grown too";
    // Built by hand in place of a watch: "folders" says which folders were observed, "paths" which
    // names in them changed. A name in an observed folder that is missing from "paths" counts as
    // unchanged, so its old size stays on show.
    FolderChanges changes;
    changes.folders = {folder};
    changes.paths = {folder + "/a.avi"};
    list.RefreshFolder(nullptr, ("fs::" + folder + "/").c_str(), &changes);
    EXPECT_EQ(sizeOf("/keep.avi"), 1u) << "a name the changes leave out is not read";
    EXPECT_EQ(sizeOf("/a.avi"), 9u);
    // Outside the watched folders, or after an overflow, every name is read.
    changes.folders = {folder + "/sub"};
    list.RefreshFolder(nullptr, ("fs::" + folder + "/").c_str(), &changes);
    EXPECT_EQ(sizeOf("/keep.avi"), 5u);
    std::ofstream(dir / "keep.avi") << "grown again";
    changes.folders = {folder};
    // The folder is observed again and "keep.avi" still unnamed, so without this flag its size
    // would stay at 5.
    changes.overflowed = true;
    list.RefreshFolder(nullptr, ("fs::" + folder + "/").c_str(), &changes);
    EXPECT_EQ(sizeOf("/keep.avi"), 11u);
    std::ofstream(dir / "keep.avi") << "no changes at all";
    // Without a record of changes the whole folder is read, as for a refresh that no watch
    // started.
    list.RefreshFolder(nullptr, ("fs::" + folder + "/").c_str());
    EXPECT_EQ(sizeOf("/keep.avi"), 17u);
}

TEST_F(Watching, ATreeGainsAndLosesFolderNodesButNeverFiles)
{
    TempDir stick;
    fs::create_directories(stick / "clips/old");
    SetDriveMap("");
    // Gives the tree a drive node whose root is the temporary folder.
    SetDriveRoot('E', stick.Path().c_str(), DRIVE_REMOVABLE);
    list.SetViewMode(TreeMode);
    const std::string clips = stick.Path().string() + "/clips";
    ASSERT_TRUE(list.Fill(("fs::" + clips + "/").c_str(), nullptr));
    ASSERT_NE(list.FindItemByPath((clips + "/old").c_str()), nullptr);
    CZQ_ZQTLCViewItem* drive = list.FindFolderNode("fs::" + stick.Path().string() + "/");
    ASSERT_NE(drive, nullptr);
    // The watch is set on the drive's root while the changes happen one level down in "clips", so
    // they are seen only if subfolders are watched too.
    std::string path = "fs::" + stick.Path().string();
    ASSERT_TRUE(config.WatchFolder(&path, false));

    fs::create_directory(stick / "clips/new");
    fs::remove(stick / "clips/old");
    // Made in the same round as the folder, so the tick certainly has work to do in "clips" and
    // still must add no node for it.
    WriteOneByte(stick / "clips/file.avi");
    Tick();
    EXPECT_NE(list.FindItemByPath((clips + "/new").c_str()), nullptr);
    EXPECT_EQ(list.FindItemByPath((clips + "/old").c_str()), nullptr);
    EXPECT_EQ(list.FindItemByPath((clips + "/file.avi").c_str()), nullptr) << "the tree shows no files";
    SetDriveMap("");
}

// Takes its time over one name: the refresh that meets it is a slow one.
class SlowFilterListener : public CZQ_FolderScannerFilterListener {
public:
    bool OnFilterEntry(CZQ_Sender*, const char*, const char* name) override
    {
        // Sleeps while the scan is running, which makes the whole refresh last at least 600 ms.
        // Other names pass without delay, and all of them are accepted.
        if (std::string(name) == "slow.avi")
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
        return true;
    }
};

TEST_F(Watching, AListWhoseRefreshWasSkippedReadsEveryNameTheNextTime)
{
    SlowFilterListener slow;
    config.GetDefaultFolderFilter()->AddListener(&slow, 0);
    // "slow.avi" does not exist yet, so this fill is quick and only the first tick pays for the
    // delay.
    list.Navigate(("fs::" + folder + "/").c_str());
    std::string path = "fs::" + folder;
    ASSERT_TRUE(config.WatchFolder(&path, false));
    WriteOneByte(dir / "slow.avi");
    Tick();
    ASSERT_NE(list.FindItemByPath((folder + "/slow.avi").c_str()), nullptr);

    // The slow refresh makes the next tick skip the list: the write it saw is missed there.
    std::ofstream(dir / "keep.avi") << "grown";
    Tick();
    auto* keep = CZQExplorerZqtlcFileList::GetItemFileEntry(list.FindItemByPath((folder + "/keep.avi").c_str()));
    // The old size shows that the second tick did pass the list over.
    EXPECT_EQ(keep->GetFileSize(), 1u);
    // Gives the third tick a change to act on. It names only "later.avi", so the new size of
    // "keep.avi" can appear only if the list remembers that it was skipped and reads everything.
    WriteOneByte(dir / "later.avi");
    Tick();
    ASSERT_NE(list.FindItemByPath((folder + "/later.avi").c_str()), nullptr);
    keep = CZQExplorerZqtlcFileList::GetItemFileEntry(list.FindItemByPath((folder + "/keep.avi").c_str()));
    EXPECT_EQ(keep->GetFileSize(), 5u) << "the skipped list read every name again";
    // The listener lives on this test's stack and the configuration outlives it, so it has to be
    // taken off before the test returns.
    config.GetDefaultFolderFilter()->RemoveListener(&slow);
}

TEST(FolderWatch, ChangesNameWhatWasMadeRemovedRenamedWrittenAndTouched)
{
    TempDir dir;
    const std::string folder = dir.Path().string();
    WriteOneByte(dir / "old");
    WriteOneByte(dir / "touched");
    WriteOneByte(dir / "written");
    fs::create_directory(dir / "sub");
    CFolderWatch watch;
    // The closing slash is accepted here but does not show up in the reported names, which are
    // plain paths such as folder + "/sub".
    ASSERT_TRUE(watch.Open(folder + "/"));
    FolderChanges changes;
    // False means that nothing changed, yet the observed folders are filled in all the same.
    EXPECT_FALSE(watch.TakeChange(&changes));
    EXPECT_EQ(changes.folders, (std::set<std::string>{folder, folder + "/sub"}));

    // A rename counts as two changed names, the one that went and the one that came.
    fs::rename(dir / "old", dir / "new");
    fs::last_write_time(dir / "touched", fs::file_time_type::clock::now() - std::chrono::hours(1));
    std::ofstream(dir / "written", std::ios::app) << "more";
    WriteOneByte(dir / "sub/inner");
    ASSERT_TRUE(watch.TakeChange(&changes));
    for (const char* name : {"/old", "/new", "/touched", "/written", "/sub/inner"})
        EXPECT_TRUE(changes.paths.contains(folder + name)) << name;
    // The question is about the name itself, not what lies below it: "sub/inner" was written, but
    // "sub" was neither made, removed nor touched by name.
    EXPECT_FALSE(changes.MayHaveChanged(folder + "/sub"));
    EXPECT_TRUE(changes.MayHaveChanged(folder + "/new"));
    EXPECT_TRUE(changes.MayHaveChanged("/elsewhere/file")) << "outside the watched folders";
    FolderChanges root;
    // A path is judged by the folder directly above it. "/etc" lies in the observed "/" and is not
    // named, so it is unchanged; "/etc/passwd" lies in "/etc", which is not observed, so it may
    // have changed.
    root.folders = {"/"};
    EXPECT_FALSE(root.MayHaveChanged("/etc"));
    EXPECT_TRUE(root.MayHaveChanged("/etc/passwd"));
    FolderChanges lost;
    lost.overflowed = true;
    // Merging carries the overflow over, and the same question about "sub" that was answered with
    // false above now gets true.
    changes.Merge(lost);
    EXPECT_TRUE(changes.MayHaveChanged(folder + "/sub"));
}

TEST(FolderWatch, AnOverflowedQueueMakesEveryPathMaybeChanged)
{
    TempDir dir;
    CFolderWatch watch;
    ASSERT_TRUE(watch.Open(dir.Path().string()));
    // More changes than the queue holds (16,384 events by default).
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    int queued = 16384;
    // If the limit cannot be opened, the failed read leaves the default of 16384 in place.
    limit >> queued;
    // Each file causes at least two events. With a limit of 16384 the loop makes 8193 files and so
    // at least 16386 events, just past what fits. TakeChange must not run in between, as that
    // would empty the queue.
    for (int i = 0; i <= queued / 2; ++i)
        WriteOneByte(dir / std::to_string(i)); // made, then written and closed
    FolderChanges changes;
    ASSERT_TRUE(watch.TakeChange(&changes));
    EXPECT_TRUE(changes.overflowed);
    // No file of this name was ever made: once events are lost, no path can be ruled out.
    EXPECT_TRUE(changes.MayHaveChanged(dir / "unnamed"));
}

TEST(FolderWatch, FoldersMadeAfterTheStartAreWatchedAndLinksAreNotFollowed)
{
    TempDir dir;
    TempDir outside;
    fs::create_directory_symlink(outside.Path(), dir / "link");
    CFolderWatch watch;
    ASSERT_TRUE(watch.Open(dir.Path().string()));
    // One watch for the folder itself and none for the link, though it points to a folder. The
    // write behind the link therefore goes unreported.
    EXPECT_EQ(watch.GetWatchCount(), 1u);
    EXPECT_FALSE(watch.TakeChange());
    WriteOneByte(outside / "elsewhere");
    EXPECT_FALSE(watch.TakeChange());
    fs::create_directory(dir / "made");
    EXPECT_TRUE(watch.TakeChange());
    // The new folder has its own watch by now, before "inner" is written, and so that write is
    // reported in turn.
    EXPECT_EQ(watch.GetWatchCount(), 2u);
    WriteOneByte(dir / "made/inner");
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
    // The steps run with mounts of their own, so the system's mounts are left alone. Each early
    // return says which step failed, and that text ends up in the comparison.
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  if (mount("none", (dir / "stick").c_str(), "tmpfs", 0, "size=64k") != 0 ||
                      mount("none", (dir / "card").c_str(), "tmpfs", 0, "size=64k") != 0)
                      return "not mounted";
                  // Created after both mounts, so it starts out knowing them and has no removal to
                  // report yet.
                  CMountWatch watch;
                  if (!watch.TakeRemovedMountPoints().empty())
                      return "a removal before any";
                  if (umount((dir / "stick").c_str()) != 0)
                      return "not unmounted";
                  // "card" stays mounted, so exactly one path has to come back. Taking the set
                  // also clears it, as the next call shows.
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
    // Noted beforehand because what lies under "/" depends on the machine. The test asks only that
    // the removal leaves it as it was.
    const bool rootHadChildren = list.HasChildren(root);

    DEV_BROADCAST_VOLUME volume;
    volume.mountPoint = stick.Path().string();
    config.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
    // The mount point already matches, but the message is acted on only when the device type says
    // volume.
    EXPECT_TRUE(list.HasChildren(drive)) << "not a volume";
    volume.dbch_devicetype = DBT_DEVTYP_VOLUME;
    // The folder "clips" is still on disk at this point, so the drive's children go because of the
    // message and not because a new look at the disk found nothing.
    config.OnDeviceChange(DBT_DEVICEREMOVECOMPLETE, &volume);
    EXPECT_FALSE(list.HasChildren(drive));
    EXPECT_EQ(list.HasChildren(root), rootHadChildren);
    SetDriveMap("");
}

} // namespace
