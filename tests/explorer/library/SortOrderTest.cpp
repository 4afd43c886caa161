// The order of list items per column, and the path box's display texts.
#include "explorer/library/SortOrder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <memory>

namespace {

// Runs the entry through the same Set call a real directory listing would feed, with made-up find
// data. Size and time default to 0, so two entries made without them differ only in name and kind.
std::unique_ptr<CZQExplorerFileEntry> Entry(const char* name, int32_t kind, uint64_t size = 0, uint32_t time = 0)
{
    WIN32_FIND_DATA findData{};
    strcpy(findData.cFileName, name);
    // Only Folder gets the directory attribute. A drive is marked as a normal file here, so its
    // place in the order has to come from the kind passed to Set.
    findData.dwFileAttributes = kind == Folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
    findData.nFileSizeLow = static_cast<DWORD>(size);
    findData.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    // Seconds after 2020-01-01 as a file time.
    const ULONGLONG ticks = (1577836800ULL + time + 11644473600ULL) * 10000000ULL;
    // A file time counts 100 ns steps from 1601, hence the shift by the seconds up to 1970 and the
    // factor of ten million. Time 5 lies 40,000,000 ticks after time 1.
    findData.ftLastWriteTime = FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    auto entry = std::make_unique<CZQExplorerFileEntry>();
    entry->Set(kind >= FixedDrive ? "/media/" : "/v/", findData, kind);
    return entry;
}

TEST(ExplorerSortOrder, DrivesThenFoldersThenFilesAndNamesWithoutCase)
{
    const CFileNameCollation collation;
    auto x = Entry("x.avi", File, 10, 5);
    auto y = Entry("Y.avi", File, 2, 1);
    auto folder = Entry("zeta", Folder, 0, 9);
    auto other = Entry("Alpha", Folder, 0, 0);
    auto drive = Entry("stick", RemovableDrive);
    auto compare = [&](const std::unique_ptr<CZQExplorerFileEntry>& a, const std::unique_ptr<CZQExplorerFileEntry>& b,
                       int column, int nameMode = 0) {
        return CompareExplorerEntries(a.get(), a->GetFileName(), b.get(), b->GetFileName(), column, nameMode,
                                      collation);
    };
    // The cases refer to the entries instead of holding them, since a unique_ptr cannot be copied
    // into the list.
    struct Case {
        const std::unique_ptr<CZQExplorerFileEntry>& a;
        const std::unique_ptr<CZQExplorerFileEntry>& b;
        int column;
        int order;
    };
    // In columns 5 and 6 x.avi follows Y.avi although its name sorts first: it has both the
    // greater size and the later time. Column 2 finds the two equal, and a folder precedes a file
    // in each column tried.
    for (const Case& c : {Case{x, y, 4, -1}, Case{y, x, 0, 1}, Case{drive, folder, 4, -1}, Case{folder, drive, 4, 1},
                          Case{folder, x, 4, -1}, Case{x, folder, 5, 1}, Case{folder, other, 5, 1}, Case{x, y, 5, 1},
                          Case{x, x, 5, 0}, Case{x, y, 2, 0}, Case{folder, x, 2, -1}, Case{y, x, 6, -1},
                          Case{x, folder, 6, 1}, Case{x, x, 6, 0}, Case{x, y, 3, -1}})
        EXPECT_EQ(compare(c.a, c.b, c.column), c.order)
            << c.a->GetFileName().GetString() << " " << c.b->GetFileName().GetString() << " " << c.column;
    EXPECT_EQ(compare(x, y, 4, 2), -1);
    // An item without an entry sorts before one that has an entry.
    EXPECT_EQ(CompareExplorerEntries(nullptr, "", y.get(), "", 4, 0, collation), -1);
    // Name mode 1 takes the texts the items show.
    EXPECT_EQ(CompareExplorerEntries(x.get(), "b", y.get(), "A", 4, 1, collation), 1);
    // With a null argument setlocale only reports. The answer is copied because later calls may
    // overwrite its buffer.
    const std::string processLocale = setlocale(LC_ALL, nullptr);
    EXPECT_EQ(collation.Compare("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0); // été and ÉTÉ
    // Only case is ignored, not accents: é equals É, but e still comes before É.
    EXPECT_EQ(collation.Compare("e", "\xC3\x89"), -1);
    // Names of another code page are no UTF-8: each such byte stands for the
    // character of its value, and sorts as that character does.
    EXPECT_EQ(collation.Compare("caf\xE9", "CAF\xE9"), 0);
    // Bytes E9 and E8 must stay two characters; turning both into one replacement character would
    // make these names equal.
    EXPECT_NE(collation.Compare("caf\xE9", "caf\xE8"), 0);
    EXPECT_EQ(collation.Compare("caf\xE9", "caf\xE8"), collation.Compare("caf\xC3\xA9", "caf\xC3\xA8"));
    EXPECT_EQ(setlocale(LC_ALL, nullptr), processLocale); // sorting leaves the process's locale alone
}

TEST(ExplorerSortOrder, SortKeysOrderAsTheCollationCompares)
{
    const CFileNameCollation collation;
    const char* names[] = {
        "a.avi", "A.avi", "b",  "B10", "b9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "e", "caf\xE9", "CAF\xE8",
        "",      "z z",   "zz", "_x",  "1"};
    for (const char* a : names)
        for (const char* b : names) {
            // The keys are for plain string comparison. It promises only a sign, so the result is
            // reduced to -1, 0 or 1 before it is held against Compare, for 15 x 15 = 225 pairs.
            const int byKeys = collation.Key(a).compare(collation.Key(b));
            EXPECT_EQ(byKeys < 0 ? -1 : byKeys > 0 ? 1 : 0, collation.Compare(a, b)) << a << " " << b;
        }
}

TEST(ExplorerPathDisplay, FileSystemPathsLoseTheirPrefixAndLevelsAreJoined)
{
    struct Case {
        std::string path;
        bool changed;
        std::string shown;
    };
    // "db::\nVideos\n2009\n" becomes ">> Videos >> 2009": a line break opens a level and the last
    // one is dropped. "db::\n" reports a change although its text stays the same.
    for (const Case& c : {Case{"fs::", false, "fs::"}, Case{"fs::/", true, "/"}, Case{"cl::/card/", true, "/card/"},
                          Case{"db::\nVideos\n2009\n", true, ">> Videos >> 2009"}, Case{"db::", true, ">>"},
                          Case{"db::\n", true, "db::\n"}, Case{"oa::\nAlbum", true, ">> Album"},
                          Case{"vi::/x", false, "vi::/x"}, Case{"/plain/", false, "/plain/"}}) {
        std::string path = c.path;
        EXPECT_EQ(FormatPathForDisplay(&path), c.changed) << c.path;
        EXPECT_EQ(path, c.shown) << c.path;
    }
}

} // namespace
