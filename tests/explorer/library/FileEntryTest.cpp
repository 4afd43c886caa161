// File entries: filled from scanner items, their column texts, paths and
// the questions the list asks of them.
#include "explorer/library/Config.h"
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileEntry.h"
#include "explorer/library/FolderScanner.h"
#include "platform/mmio/FileSystem.h"
#include "platform/win32/Time.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using tev::test::TempDir;

// An entry filled from the scanner item of the named thing in the folder.
std::unique_ptr<CZQExplorerFileEntry> EntryOf(const std::string& folder, const std::string& name)
{
    // The scanner hands out heap items one at a time, and whoever receives an item has to free it.
    Win32DirectoryScanner scanner(folder.c_str());
    for (IScannerResult* item = scanner.GetFirst(); item; item = scanner.GetNext()) {
        // Items passed over are freed here. The match is not, because the entry goes on holding
        // it, as ScannerItem shows further down.
        if (item->GetName() != name) {
            delete item;
            continue;
        }
        auto entry = std::make_unique<CZQExplorerFileEntry>();
        // The second argument becomes the entry's display path, so folder must already end in a
        // slash for the path checks below to hold.
        entry->FillFromResult(dynamic_cast<IFileResultBase*>(item), ("fs::" + folder).c_str());
        return entry;
    }
    // No thing of that name gives null, which the naming test checks before it uses an entry.
    return nullptr;
}

// Makes a file entry for /v/clip.avi without touching the disk, so sizes no test could afford to
// write can be shown.
std::unique_ptr<CZQExplorerFileEntry> EntryOfSize(uint64_t size)
{
    WIN32_FIND_DATA findData{};
    // The size is split into two 32-bit halves: 5,000,000,000 gives 1 in the high one and
    // 705,032,704 in the low one.
    findData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    findData.nFileSizeLow = static_cast<DWORD>(size);
    strcpy(findData.cFileName, "clip.avi");
    auto entry = std::make_unique<CZQExplorerFileEntry>();
    entry->Set("/v/", findData, File);
    return entry;
}

TEST(ExplorerFileEntry, SizesAreGroupedByThreeWithCommas)
{
    struct Case {
        uint64_t size;
        const char* text;
    };
    // 999 and 1000 stand on either side of the first comma, and the last size shows that the high
    // half is counted too.
    for (const Case& c : {Case{0, "0"}, Case{999, "999"}, Case{1000, "1,000"}, Case{1234567, "1,234,567"},
                          Case{5000000000ull, "5,000,000,000"}})
        EXPECT_EQ(EntryOfSize(c.size)->GetColumnText(5), c.text) << c.size;
}

// The date column in the user's own forms, in the user's time zone.
TEST(ExplorerFileEntry, TheDateOfAFileShowsInTheUsersLocaleAndZone)
{
    // The value is copied into a string because a later setenv may invalidate the pointer from
    // getenv. An empty optional means the variable was not set at all.
    const auto kept = [](const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    const std::optional<std::string> language = kept("LC_ALL"), zone = kept("TZ");
    // Rome is one hour ahead of UTC in December, so 00:04:59 must show as 01:04:59. The C library
    // takes up the new zone with tzset.
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    // 21 December 2026, 00:04:59 UTC.
    const ULONGLONG ticks = UnixTimeToFileTimeTicks(1797811499, 0);
    std::unique_ptr<CZQExplorerFileEntry> file = EntryOfSize(1);
    WIN32_FIND_DATA findData{};
    // Reading the find data back and setting it again changes nothing but the write time. The
    // casts put the lower 32 bits of the ticks first and the upper ones second.
    file->GetFindData(&findData);
    findData.ftLastWriteTime = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    file->Set("/v/", findData, File);
    // One entry serves both locales, so a date text kept from the first call would fail the
    // second.
    for (const auto& [locale, text] : {std::pair{"it_IT.UTF-8", "21/12/2026 01:04:59"}, {"C", "12/21/26 01:04:59"}}) {
        setenv("LC_ALL", locale, 1);
        EXPECT_EQ(file->GetColumnText(6), text) << locale;
    }
    // A variable that was unset is removed again, since setting it to an empty text would leave it
    // defined.
    const auto restore = [](const char* name, const std::optional<std::string>& value) {
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    };
    // The environment belongs to the whole process, so it is put back for the tests that follow,
    // and tzset comes after TZ is back.
    restore("LC_ALL", language);
    restore("TZ", zone);
    tzset();
}

TEST(ExplorerFileEntry, NamesTypesAndTheFactsOfAFilledEntry)
{
    TempDir dir;
    // The folder has a dot in its name on purpose: a folder keeps the whole name in column 1,
    // while a file is cut at its last dot.
    fs::create_directory(dir / "My.Clips");
    // Five characters and no line end, hence the size of 5 below.
    std::ofstream(dir / "My.Clips.avi") << "12345";
    std::ofstream(dir / "Movie.AVI") << "";
    const std::string folder = dir.Path().string() + "/";

    std::unique_ptr<CZQExplorerFileEntry> clips = EntryOf(folder, "My.Clips");
    ASSERT_NE(clips, nullptr);
    EXPECT_EQ(clips->m_kind, Folder);
    EXPECT_EQ(clips->GetColumnText(1), "My.Clips");
    EXPECT_EQ(clips->GetColumnText(5), "");
    EXPECT_EQ(clips->GetColumnText(6), "");
    EXPECT_TRUE(clips->IsContainer());
    EXPECT_FALSE(clips->IsFile());

    std::unique_ptr<CZQExplorerFileEntry> file = EntryOf(folder, "My.Clips.avi");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->m_kind, File);
    EXPECT_EQ(file->GetColumnText(1), "My.Clips");
    EXPECT_EQ(file->GetColumnText(4), "My.Clips");
    EXPECT_EQ(file->GetColumnText(2), ".avi");
    EXPECT_EQ(file->GetColumnText(3), "My.Clips.avi");
    EXPECT_EQ(file->GetColumnText(5), "5");
    // The date depends on when the test runs, so it is enough that there is one.
    EXPECT_NE(file->GetColumnText(6), "");
    EXPECT_EQ(file->GetColumnText(7), "");
    EXPECT_EQ(file->GetFileSize(), 5u);
    EXPECT_EQ(file->GetFullPath(), (folder + "My.Clips.avi").c_str());
    // The folder path comes without the closing slash, while the display path of a file is its
    // folder's path with it.
    EXPECT_EQ(file->GetFolderPath(), dir.Path().string().c_str());
    EXPECT_EQ(file->GetDisplayPath(), ("fs::" + folder).c_str());
    EXPECT_NE(file->ScannerItem(), nullptr);
    const FILETIME written = file->GetLastWriteTime();
    EXPECT_NE(written.dwLowDateTime | written.dwHighDateTime, 0u);
    EXPECT_FALSE(file->IsContainer());

    // The extension is given in lower case whatever the case on disk.
    EXPECT_EQ(EntryOf(folder, "Movie.AVI")->GetExtension(), ".avi");

    // A folder's type is the configuration's word for it; a file keeps its extension.
    struct Named : CZQExplorerConfig {
        void GetFolderTypeText(CString* text) override { *text = "Folder"; }
    } named;
    // Without a configuration a folder has no type text at all.
    EXPECT_EQ(clips->GetColumnText(2), "");
    clips->m_pConfig = &named;
    file->m_pConfig = &named;
    EXPECT_EQ(clips->GetColumnText(2), "Folder");
    EXPECT_EQ(file->GetColumnText(2), ".avi");
}

TEST(ExplorerFileEntry, SamePathsAndParentPaths)
{
    WIN32_FIND_DATA folderData{};
    folderData.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    strcpy(folderData.cFileName, "Video");
    CZQExplorerFileEntry folder;
    folder.Set("/home/", folderData, Folder);
    // A folder matches with or without its closing slash, but case counts. A file does not match
    // once a slash follows its name.
    EXPECT_TRUE(folder.IsSamePath("/home/Video/"));
    EXPECT_TRUE(folder.IsSamePath("/home/Video"));
    EXPECT_FALSE(folder.IsSamePath("/home/video/"));
    std::unique_ptr<CZQExplorerFileEntry> file = EntryOfSize(1);
    EXPECT_TRUE(file->IsSamePath("/v/clip.avi"));
    EXPECT_FALSE(file->IsSamePath("/v/Clip.avi"));
    EXPECT_FALSE(file->IsSamePath("/v/clip.avi/"));

    struct Case {
        const char* folder;
        const char* name;
        const char* parent; // null: none
    };
    // The parent drops the last name and its separator, a slash or a line feed. For fs:: and
    // /media the root slash stays, and an empty name means the folder's own last level is cut.
    for (const Case& c : {Case{"db::\nEvents\n", "Summer\n", "db::\nEvents"}, Case{"db::\n", "Events", "db::"},
                          Case{"fs::/media/", "stick", "fs::/media"}, Case{"fs::", "/media", "fs::/"},
                          Case{"oa::\nAlbum", "", "oa::"}, Case{"cl::/card/", "CLIP", "cl::/card"},
                          Case{"/home/", "Video", nullptr}, Case{"vi::", "/x", nullptr}, Case{"", "\\", nullptr}}) {
        WIN32_FIND_DATA findData{};
        strcpy(findData.cFileName, c.name);
        CZQExplorerFileEntry entry;
        entry.Set(c.folder, findData, Folder);
        // The text set beforehand shows that a call finding no parent leaves its argument alone.
        CString parent = "unchanged";
        EXPECT_EQ(entry.GetParentPath(&parent), c.parent != nullptr) << c.folder << c.name;
        EXPECT_EQ(parent, c.parent ? c.parent : "unchanged") << c.folder << c.name;
    }
}

TEST(ExplorerFileEntry, DrivesShowTheirRootAndSubfoldersAreFoundByLooking)
{
    TempDir disc;
    SetDriveMap("");
    // The drive binding lives outside the entry, so the map is set before this call and once more
    // after the drive checks.
    SetDriveRoot('D', disc.Path().c_str(), DRIVE_CDROM);
    std::unique_ptr<CZQExplorerFileEntry> drive(CreateEntryForPath(disc.Path().string(), false));
    EXPECT_TRUE(drive->IsCdDrive());
    EXPECT_EQ(drive->GetColumnText(7), (disc.Path().string() + "/").c_str());
    EXPECT_EQ(drive->GetLocationText(), drive->GetColumnText(7));
    EXPECT_EQ(drive->GetColumnText(1), disc.Path().string().c_str());
    EXPECT_EQ(drive->GetColumnText(5), "");
    // A drive is taken to have folders without looking, although nothing was made inside this one.
    EXPECT_TRUE(drive->HasSubfolders(false));
    SetDriveMap("");

    TempDir dir;
    fs::create_directory(dir / "with");
    fs::create_directory(dir / "with/inner");
    fs::create_directory(dir / "without");
    std::ofstream(dir / "without/file.txt") << "x";
    const std::string folder = dir.Path().string() + "/";
    std::unique_ptr<CZQExplorerFileEntry> with = EntryOf(folder, "with");
    std::unique_ptr<CZQExplorerFileEntry> without = EntryOf(folder, "without");
    // With false the answer rests on what is already known about the folder, with true the disk is
    // asked.
    EXPECT_FALSE(with->HasSubfolders(false));
    EXPECT_TRUE(with->HasSubfolders(true));
    EXPECT_FALSE(with->HasSubfolders(false)); // looking does not mark it
    EXPECT_FALSE(without->HasSubfolders(true));
    EXPECT_FALSE(EntryOf(folder + "without/", "file.txt")->HasSubfolders(true));
    // Once the field is set, the answer that does not look turns true as well.
    with->m_subfoldersKnown = 1;
    EXPECT_TRUE(with->HasSubfolders(false));
}

TEST(ExplorerFileEntry, ClearKeepsKindFlagsAndDisplayPath)
{
    TempDir dir;
    std::ofstream(dir / "a.avi") << "x";
    std::unique_ptr<CZQExplorerFileEntry> entry = EntryOf(dir.Path().string() + "/", "a.avi");
    // 6 is binary 110, which sets bits 1 and 2, the two asked about after the clearing.
    entry->SetFlags(6);
    EXPECT_EQ(entry->Clear(), 0);
    EXPECT_EQ(entry->GetFullPath(), "");
    EXPECT_EQ(entry->GetFileSize(), 0u);
    EXPECT_EQ(entry->m_kind, File);
    EXPECT_TRUE(entry->GetFlagBit1());
    EXPECT_TRUE(entry->GetFlagBit2());
    EXPECT_FALSE(entry->IsOnNetworkDrive());
    EXPECT_TRUE(entry->IsContainer()); // a marker bit makes anything a container
    EXPECT_NE(entry->GetDisplayPath(), "");
}

} // namespace
