// The folder scanner with its filter, and entries made for single paths.
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileEntry.h"
#include "explorer/library/FolderScanner.h"
#include "platform/mmio/FileSystem.h"
#include "OpenDescriptors.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using tev::test::TempDir;
using Filter = CZQFolderScannerFilter;

// Each test starts with a folder of its own holding exactly three files and three folders. The
// counts of 6 in the tests rest on that, so a name added here changes them and the sets of kept
// names too.
class ExplorerFolderScanner : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* file : {"a.avi", "b.txt", ".profile"})
            std::ofstream(m_dir / file) << "x";
        // "Clips.avi" is a folder with a file's extension, which shows whether extension rules
        // reach folders as well.
        for (const char* folder : {"Sub", "$Recycle", "Clips.avi"})
            fs::create_directory(m_dir / folder);
    }

    // The names the scanner hands out through the filter.
    std::set<std::string> Names(CZQFolderScannerFilter* filter)
    {
        CZQWin32FolderScanner scanner;
        scanner.SetFilter(filter);
        std::set<std::string> names;
        std::unique_ptr<CZQExplorerFileEntry> entry(scanner.GetFirstEntry(m_dir.Path().string(), nullptr));
        // The first call opens the listing and the later ones continue it on the same scanner,
        // until null ends the loop. The caller owns each entry. reset() gets the next entry before
        // it deletes the current one.
        for (; entry; entry.reset(scanner.GetNextEntry(nullptr))) {
            EXPECT_EQ(entry->GetFolderPath(), m_dir.Path().string().c_str());
            names.insert(entry->GetFileName().GetString());
        }
        return names;
    }

    TempDir m_dir;
};

// Turns down each entry it is asked about and notes it as "folder|name", so a test can tell an
// entry that was refused here from one that never reached the listener.
class Refusing : public CZQ_FolderScannerFilterListener {
public:
    bool OnFilterEntry(CZQ_Sender*, const char* folder, const char* name) override
    {
        seen.insert(std::string(folder) + "|" + name);
        return false;
    }
    std::set<std::string> seen;
};

TEST_F(ExplorerFolderScanner, TheFilterKeepsWhatItsFlagsAndListsSay)
{
    const std::vector<std::string> extensions{".AVI", ""};
    const std::vector<std::string> dollar{"$"};
    const std::vector<std::string> everything{"x", ""};
    struct Case {
        int32_t flags;
        const std::vector<std::string>* extensions;
        const std::vector<std::string>* prefixes;
        std::set<std::string> kept;
    };
    // The extension rows keep the folder "Clips.avi" along with "a.avi", and adding AcceptFiles
    // does not bring "b.txt" back. The prefix list shuts folders out: "$" drops "$Recycle" and
    // leaves "Sub". RejectFolders wins when AcceptFolders is set beside it.
    for (const Case& c : {
             Case{3, nullptr, nullptr, {"a.avi", "b.txt", ".profile", "Sub", "$Recycle", "Clips.avi"}},
             Case{Filter::AcceptFolders, nullptr, nullptr, {"Sub", "$Recycle", "Clips.avi"}},
             Case{Filter::AcceptByExtension, &extensions, nullptr, {"a.avi", "Clips.avi"}},
             Case{Filter::AcceptFiles | Filter::AcceptByExtension, &extensions, nullptr, {"a.avi", "Clips.avi"}},
             Case{Filter::AcceptFoldersByPrefix, nullptr, &dollar, {"Sub", "Clips.avi"}},
             Case{Filter::AcceptFoldersByPrefix | Filter::AcceptFiles,
                  nullptr,
                  &everything,
                  {"a.avi", "b.txt", ".profile"}},
             Case{Filter::AcceptFolders | Filter::RejectFolders | Filter::AcceptFiles,
                  nullptr,
                  nullptr,
                  {"a.avi", "b.txt", ".profile"}},
         }) {
        // A new filter for each row, because a null list passed to Configure leaves the list of an
        // earlier call in force.
        Filter filter;
        filter.Configure(c.flags, c.extensions, c.prefixes);
        EXPECT_EQ(Names(&filter), c.kept) << c.flags;
    }
    EXPECT_EQ(Names(nullptr).size(), 6u);
}

TEST_F(ExplorerFolderScanner, AcceptingNormalisesTheFlagsAndNullListsStay)
{
    Filter filter;
    const std::vector<std::string> extensions{".Avi"};
    filter.Configure(Filter::AcceptFiles | Filter::AcceptByExtension, &extensions, nullptr);
    // Run for its effect on the filter: the flags are compared after a scan has used them.
    // AcceptFiles gives way to the narrower AcceptByExtension.
    Names(&filter);
    EXPECT_EQ(filter.GetFlags(), Filter::AcceptByExtension);
    // The null list keeps ".Avi" from the first Configure, so the same two names pass, whatever
    // their case.
    filter.Configure(Filter::AcceptByExtension, nullptr, nullptr);
    EXPECT_EQ(Names(&filter), (std::set<std::string>{"a.avi", "Clips.avi"}));
    EXPECT_TRUE(filter.SetFlags(Filter::RejectFolders | Filter::AcceptFoldersByPrefix | Filter::AcceptFolders));
    Names(&filter);
    EXPECT_EQ(filter.GetFlags(), Filter::RejectFolders);
}

TEST_F(ExplorerFolderScanner, ListenersDecideLastButNotForDrives)
{
    Filter filter;
    Refusing refusing;
    filter.AddListener(&refusing, 0);
    EXPECT_TRUE(Names(&filter).empty());
    EXPECT_EQ(refusing.seen.count(m_dir.Path().string() + "|a.avi"), 1u);
    // All six entries got as far as the listener, so the empty result above is its doing and not
    // that of the flags.
    EXPECT_EQ(refusing.seen.size(), 6u);

    CZQWin32FolderScanner scanner;
    scanner.SetFilter(&filter);
    // Starts one below the first index. With three drives it ends at 2, and the last call, which
    // returns null, does not move it on.
    int counter = -1;
    size_t drives = 0;
    for (std::unique_ptr<CZQExplorerFileEntry> entry(scanner.GetFirstEntry(kDriveListPath, &counter)); entry;
         entry.reset(scanner.GetNextEntry(&counter))) {
        // The refusing listener is still attached to this filter, yet the drives come through.
        EXPECT_TRUE(entry->IsDrive()) << entry->GetFullPath().GetString();
        ++drives;
    }
    EXPECT_EQ(drives, ListDriveRoots().size());
    EXPECT_EQ(counter, static_cast<int>(drives) - 1);
    // A listener registered for other events only takes no part.
    filter.DetachListener(&refusing);
    filter.AddListener(&refusing, 2);
    EXPECT_EQ(Names(&filter).size(), 6u);
}

TEST_F(ExplorerFolderScanner, AFolderThatCannotBeOpenedListsNothing)
{
    CZQWin32FolderScanner scanner;
    const int before = OpenDescriptors();
    // Each pass reads one entry and leaves the listing unfinished. Starting again on the same
    // scanner has to close the previous listing, or three descriptors would stay open instead of
    // one.
    for (int again = 0; again < 3; ++again)
        delete scanner.GetFirstEntry(m_dir.Path().string(), nullptr);
    EXPECT_EQ(OpenDescriptors(), before + 1); // only the last listing is open
    EXPECT_TRUE(scanner.CanOpenFolder(m_dir.Path().string()));
    EXPECT_FALSE(scanner.CanOpenFolder(m_dir / "missing"));
    EXPECT_EQ(scanner.GetFirstEntry(m_dir / "missing", nullptr), nullptr);
    fs::create_directory(m_dir / "Sub/empty");
    // An empty folder gives null just as a missing one does. Only CanOpenFolder tells the two
    // apart.
    EXPECT_EQ(scanner.GetFirstEntry(m_dir / "Sub/empty", nullptr), nullptr);
}

TEST_F(ExplorerFolderScanner, EntriesForSinglePaths)
{
    struct Case {
        std::string path;
        bool offline;
        int32_t kind;
        std::string folder;
        std::string name;
    };
    TempDir disc;
    SetDriveMap("");
    SetDriveRoot('D', disc.Path().c_str(), DRIVE_CDROM);
    const std::string dir = m_dir.Path().string();
    // "gone.mkv" is never created: with the offline flag set it still becomes a File entry with
    // its folder and name. The last row is the root mapped to D, so its kind comes from the drive
    // type and its name is empty.
    for (const Case& c : {Case{"\\", false, Computer, "\\", ""}, Case{dir + "/Sub", false, Folder, dir + "/", "Sub"},
                          Case{dir + "/a.avi", false, File, dir + "/", "a.avi"},
                          Case{dir + "/gone.mkv", true, File, dir + "/", "gone.mkv"},
                          Case{disc.Path().string(), false, CdDrive, disc.Path().string(), ""}}) {
        std::unique_ptr<CZQExplorerFileEntry> entry(CreateEntryForPath(c.path, c.offline));
        WIN32_FIND_DATA findData;
        entry->GetFindData(&findData);
        EXPECT_EQ(entry->m_kind, c.kind) << c.path;
        // Entries keep their folder without a closing slash. The check adds one where the expected
        // folder ends in it, and compares "\\" and the drive root as they are.
        EXPECT_EQ(std::string(entry->GetFolderPath().GetString()) + (c.folder.ends_with("/") ? "/" : ""), c.folder)
            << c.path;
        EXPECT_EQ(findData.cFileName, c.name) << c.path;
        EXPECT_FALSE(entry->IsOnNetworkDrive());
    }
    SetDriveMap("");
    // A backslash is an ordinary character in a file name here. The size of 2 is found only if the
    // path is not split at it.
    std::ofstream(m_dir / "back\\slash.wav") << "12";
    std::unique_ptr<CZQExplorerFileEntry> slashed(CreateEntryForPath(dir + "/back\\slash.wav", false));
    EXPECT_EQ(slashed->GetFileSize(), 2u);
    std::unique_ptr<CZQExplorerFileEntry> hidden(CreateEntryForPath(dir + "/.profile", false));
    WIN32_FIND_DATA findData;
    hidden->GetFindData(&findData);
    EXPECT_EQ(findData.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN);
}

} // namespace
