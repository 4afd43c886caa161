// The directory scanner and its items over real folder trees, checked
// against python's own listing of the same folders.
#include "explorer/library/DirectoryScanner.h"
#include "platform/mmio/FileSystem.h"
#include "OpenDescriptors.h"
#include "PrivateMounts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tev::test::TempDir;

// Builds real folders, links and mounts in temporary places and compares what the scanner reports
// with an independent source, such as a python listing, the number of open descriptors or the
// declared drives. A walk starts with GetFirst and goes on with GetNext until null; results,
// sub-scanners and parent scanners come back as raw pointers that the caller owns, hence the
// unique_ptrs. A scanner holds one listing at a time, which a new GetFirst replaces and the end of
// the walk closes. The drive tests share one drive map and clear it before declaring their own
// drives.
void WriteBytes(const std::string& path, size_t count)
{
    // The stream is a temporary, so the file is written and closed by the end of the statement and
    // its size can be read at once. A count of 0 still creates the file.
    std::ofstream(path, std::ios::binary) << std::string(count, 'x');
}

// The tree the listings run over: sizes, a hidden file, a folder, a
// symlinked folder, non-ASCII names and one holding a backslash.
void MakeTree(const TempDir& dir)
{
    WriteBytes(dir / "clip.avi", 1234567);
    WriteBytes(dir / "empty.txt", 0);
    WriteBytes(dir / ".hidden", 3);
    WriteBytes(dir / "Überfahrt é.mp3", 42);
    // The backslash belongs to the file name here and must not be taken for a separator.
    WriteBytes(dir / "back\\slash.wav", 7);
    fs::create_directory(dir / "Holiday");
    WriteBytes(dir / "Holiday/inner.jpg", 11);
    fs::create_directory_symlink(dir / "Holiday", dir / "linked");
    // Gives one file a time clearly apart from those just created, so a listing that reported the
    // current time would be noticed. It comes after the writing, which would set the time again.
    fs::last_write_time(dir / "clip.avi", fs::file_time_type::clock::now() - std::chrono::hours(50));
}

// Turns one walk into text, a line per item with name, 2 for a folder or 1 for a file, size and
// time between tabs. The file empty.txt begins "empty.txt", 1, 0. This form has to match the
// output of the python script exactly.
std::string Listing(IScanner& scanner)
{
    std::vector<std::string> lines;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        auto* file = dynamic_cast<IFileResultBase*>(item.get());
        uint64_t size = 0;
        FILETIME time{};
        EXPECT_TRUE(file->GetSize(size));
        file->GetTime(&time);
        const std::string name = item->GetName();
        std::ostringstream line;
        // The two 32-bit halves of the FILETIME are joined into one number; the high half is
        // widened to 64 bits first, since shifting a 32-bit value by 32 is undefined.
        line << name << '\t' << (file->IsDirectory() ? 2 : 1) << '\t' << size << '\t'
             << ((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
        lines.push_back(line.str());
        EXPECT_EQ(file->IsFile(), !file->IsDirectory()) << name;
        // The scanner's path already ends in a slash, so the name is simply appended. The cast
        // requires that callers pass a Win32DirectoryScanner.
        EXPECT_EQ(file->GetPath(), static_cast<Win32DirectoryScanner&>(scanner).GetPath() + name);
    }
    // A folder gives its entries in no fixed order, so the lines are sorted before they are
    // compared.
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ExplorerScanner, AFolderListsAsPythonSeesIt)
{
    TempDir dir;
    MakeTree(dir);
    Win32DirectoryScanner scanner(dir.Path().c_str());
    tev::test::CommandResult python = tev::test::RunPythonScript("explorer/library/scandir_listing.py",
                                                                 {dir.Path().string()});
    ASSERT_EQ(python.exitCode, 0) << python.output;
    EXPECT_EQ(Listing(scanner), python.output);
    // A second listing starts over and gives the same.
    EXPECT_EQ(Listing(scanner), python.output);
}

TEST(ExplorerScanner, AFolderNamedWithABackslashListsAndAListingStartedAgainClosesTheFirst)
{
    TempDir dir;
    fs::create_directory(dir / "a\\b");
    WriteBytes(dir / "a\\b/inside.txt", 2);
    Win32DirectoryScanner scanner((dir / "a\\b").c_str());
    // Counted after the scanner is constructed, so the difference below comes from its listings.
    const int before = OpenDescriptors();
    for (int again = 0; again < 3; ++again) {
        std::unique_ptr<IScannerResult> first(scanner.GetFirst());
        // The listing is left unfinished on purpose in each round. Were the earlier ones not
        // closed by the next GetFirst, three descriptors would be open after the loop instead of
        // one.
        ASSERT_NE(first, nullptr);
        EXPECT_STREQ(first->GetName(), "inside.txt");
    }
    EXPECT_EQ(OpenDescriptors(), before + 1); // the one listing still open
    // The folder holds one file, so this call reaches the end, and reaching the end is what closes
    // the descriptor.
    EXPECT_EQ(scanner.GetNext(), nullptr);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(ExplorerScanner, FoldersOpenTheLevelBelowAndFilesNone)
{
    TempDir dir;
    MakeTree(dir);
    Win32DirectoryScanner scanner(dir.Path().c_str());
    int folders = 0;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        std::unique_ptr<IScanner> below(item->GetSubScanner());
        auto* file = dynamic_cast<IFileResultBase*>(item.get());
        EXPECT_EQ(below != nullptr, file->IsDirectory()) << item->GetName();
        if (!below)
            continue;
        ++folders;
        auto& folder = static_cast<Win32DirectoryScanner&>(*below);
        // The path goes through the item's own name, so for the link it ends in "linked/" and not
        // in the folder it points to.
        EXPECT_EQ(folder.GetPath(), (dir / item->GetName()) + "/");
        std::unique_ptr<IScannerResult> inner(folder.GetFirst());
        ASSERT_NE(inner, nullptr);
        EXPECT_STREQ(inner->GetName(), "inner.jpg");
        EXPECT_EQ(folder.GetNext(), nullptr);
        // Asking again after the end must stay null and not start the walk over.
        EXPECT_EQ(folder.GetNext(), nullptr);
    }
    EXPECT_EQ(folders, 2); // Holiday and the link to it
}

TEST(ExplorerScanner, PathsParentsAndLevelsThatListNothing)
{
    TempDir dir;
    fs::create_directory(dir / "only");
    struct Case {
        std::string path;
        std::string stored;
        std::string parent; // "" for none
    };
    // A missing closing slash is added, so "/tmp" is stored as "/tmp/" with the parent "/". The
    // empty path and a lone backslash stay as they are. The root and paths without a leading slash
    // have no parent.
    for (const Case& c : {Case{"/", "/", ""}, Case{"/tmp", "/tmp/", "/"}, Case{"/a/b/c/", "/a/b/c/", "/a/b/"},
                          Case{"\\", "\\", ""}, Case{"", "", ""}, Case{"relative", "relative/", ""}}) {
        Win32DirectoryScanner scanner(c.path.c_str());
        EXPECT_EQ(scanner.GetPath(), c.stored) << c.path;
        std::unique_ptr<IScanner> parent(scanner.GetParentScanner());
        EXPECT_EQ(parent ? static_cast<Win32DirectoryScanner&>(*parent).GetPath() : "", c.parent) << c.path;
    }
    // None of these starts with a slash, so nothing is listed. The folder "only" does exist, but
    // inside the temporary folder, and the bare name does not lead there.
    for (const char* nothing : {"", "relative", "only"}) {
        Win32DirectoryScanner scanner(nothing);
        EXPECT_EQ(scanner.GetFirst(), nullptr) << nothing;
    }
    // An empty folder ends at once: the entries "." and ".." are not reported as items.
    Win32DirectoryScanner empty((dir / "only").c_str());
    EXPECT_EQ(empty.GetFirst(), nullptr);
    EXPECT_EQ(empty.GetNext(), nullptr);
    Win32DirectoryScanner missing((dir / "missing").c_str());
    EXPECT_EQ(missing.GetFirst(), nullptr);
    // SetTag returns the tag it replaces: 0 at first, then the 5 set here.
    EXPECT_EQ(empty.SetTag(5), 0);
    EXPECT_EQ(empty.SetTag(6), 5);
}

TEST(ExplorerScanner, TheDriveListHoldsTheDeclaredDrivesWithTheirKinds)
{
    TempDir disc;
    TempDir stick;
    SetDriveMap("");
    SetDriveRoot('D', disc.Path().c_str(), DRIVE_CDROM);
    SetDriveRoot('E', stick.Path().c_str(), DRIVE_REMOVABLE);
    Win32DirectoryScanner scanner(kDriveListPath);
    std::vector<std::pair<std::string, int>> drives;
    for (std::unique_ptr<IScannerResult> item(scanner.GetFirst()); item; item.reset(scanner.GetNext())) {
        auto* file = dynamic_cast<IFileResultBase*>(item.get());
        // Starts at 1, as the time does, so the zeros checked below prove that the calls wrote
        // them.
        uint64_t size = 1;
        FILETIME time{1, 1};
        file->GetSize(size);
        file->GetTime(&time);
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(time.dwLowDateTime | time.dwHighDateTime, 0u);
        // A drive has no folder above it in this list, so its name is already the whole root path.
        EXPECT_EQ(file->GetPath(), item->GetName());
        EXPECT_EQ(item->GetSubScanner(), nullptr);
        // The first kind that answers yes wins, and 0 stands for an item that claims none.
        const int kind = file->IsCdDrive()          ? CdDrive
                         : file->IsRemovableDrive() ? RemovableDrive
                         : file->IsNetworkDrive()   ? NetworkDrive
                         : file->IsFixedDrive()     ? FixedDrive
                                                    : 0;
        drives.emplace_back(item->GetName(), kind);
    }
    // Compared while the drives are still declared, since ListDriveRoots reads the same map. The
    // map is cleared right after, before the ASSERT that could leave the test early.
    EXPECT_EQ(drives.size(), ListDriveRoots().size());
    SetDriveMap("");
    ASSERT_GE(drives.size(), 3u);
    // The root of the system drive comes first, then the declared drives.
    EXPECT_EQ(drives[0], std::make_pair(std::string("/"), int{FixedDrive}));
    EXPECT_EQ(drives[1], std::make_pair(disc.Path().string(), int{CdDrive}));
    EXPECT_EQ(drives[2], std::make_pair(stick.Path().string(), int{RemovableDrive}));
}

TEST(ExplorerScanner, TheDriveListTakesRealFileSystemsAndDeclaredRamDisksOnly)
{
    TempDir dir;
    fs::create_directory(dir / "source");
    for (const char* point : {"bound", "ram", "stick"})
        fs::create_directory(dir / point);
    // Lists the drives afresh on each call, so a mount made or removed between two calls shows.
    // The answer 0 means that the root is not listed.
    auto kindOf = [](const std::string& root) {
        for (const DriveRoot& drive : ListDriveRoots())
            if (drive.root == root)
                return static_cast<int>(drive.kind);
        return 0;
    };
    // The function reports its first problem as a text and an empty text for success, which is
    // compared with "" outside.
    EXPECT_EQ(tev::test::InPrivateMounts([&]() -> std::string {
                  SetDriveMap("");
                  // The points "ram" and "stick" are mounted alike, and just "stick" is declared
                  // afterwards. The different answers for them therefore come from the declaration
                  // alone.
                  if (mount((dir / "source").c_str(), (dir / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                      mount("none", (dir / "ram").c_str(), "tmpfs", 0, "size=64k") != 0 ||
                      mount("none", (dir / "stick").c_str(), "tmpfs", 0, "size=64k") != 0)
                      return "not mounted";
                  SetDriveRoot('E', (dir / "stick").c_str(), DRIVE_REMOVABLE);
                  const int bound = kindOf(dir / "bound");
                  // Either kind is accepted, because it depends on the disk that holds the
                  // temporary folder.
                  if (bound != FixedDrive && bound != RemovableDrive)
                      return "the bind mount of a disk folder is no drive: " + std::to_string(bound);
                  if (kindOf(dir / "ram") != 0 || kindOf("/proc") != 0)
                      return "an undeclared ram disk or a kernel file system is listed";
                  if (kindOf(dir / "stick") != RemovableDrive)
                      return "the declared ram disk is not a removable drive";
                  if (umount((dir / "bound").c_str()) != 0 || kindOf(dir / "bound") != 0)
                      return "an unmounted point stays listed";
                  return {};
              }),
              "");
}

TEST(ExplorerScanner, AJunctionIsASymbolicLinkAndItsTargetIsRead)
{
    TempDir dir;
    fs::create_directory(dir / "plain");
    fs::create_directory_symlink(dir / "plain", dir / "link");
    char buffer[512] = "untouched";
    EXPECT_EQ(GetJunctionTarget((dir / "plain").c_str(), buffer, sizeof buffer), 0);
    const std::string target = dir / "plain";
    // A buffer that is too small is left alone and the needed size is returned, terminator
    // included: a target of 20 characters answers 21. On success the answer is the length without
    // the terminator, so a result larger than the buffer means it did not fit.
    EXPECT_EQ(GetJunctionTarget((dir / "link").c_str(), buffer, 4), static_cast<int>(target.size() + 1));
    EXPECT_STREQ(buffer, "untouched");
    // A buffer of exactly the target and its terminator takes it.
    std::vector<char> exact(target.size() + 1, 'x');
    EXPECT_EQ(GetJunctionTarget((dir / "link").c_str(), exact.data(), static_cast<int>(exact.size())),
              static_cast<int>(target.size()));
    EXPECT_EQ(std::string(exact.data()), target);
    EXPECT_EQ(GetJunctionTarget((dir / "link").c_str(), buffer, sizeof buffer), static_cast<int>(target.size()));
    EXPECT_EQ(buffer, target);
    // Relative targets are read beside the link.
    fs::create_directories(dir / "deep/er");
    // The targets are resolved against the folder that holds the link, and "." and ".." are worked
    // out of the answer: "./er/.." read in "deep" gives "deep" itself.
    const std::pair<std::string, std::string> relative[] = {
        {"er", dir / "deep/er"}, {"../plain", dir / "plain"}, {"./er/..", dir / "deep"}};
    for (const auto& [written, expected] : relative) {
        // Removes the link and not the folder it points to. In the first round there is no link
        // yet, which remove answers with false and no error.
        fs::remove(dir / "deep/link");
        fs::create_directory_symlink(written, dir / "deep/link");
        ASSERT_EQ(GetJunctionTarget((dir / "deep/link").c_str(), buffer, sizeof buffer),
                  static_cast<int>(expected.size()))
            << written;
        EXPECT_EQ(buffer, expected) << written;
    }
    // The prefix is cut from the string in place, and the backslashes of the remaining path are
    // kept.
    std::string nt = "\\??\\D:\\Data";
    StripNtPathPrefix(nt);
    EXPECT_EQ(nt, "D:\\Data");
}

} // namespace
