// The collection list over folder trees made here: the root found below a
// content folder (a folder named like "Styles" searched first), the user's
// own collection, entries split into label and root, selection, and a root
// that disappears.
#include "TestSupport.h"

#include "music/CDTarniskInfo.h"
#include "music/GlobalTarniskInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// Builds small folder trees in temporary directories and compares the collections, styles and
// loops the index reports with them. An index takes a content place and an own place, turns each
// one that holds loops into an entry, and answers style and loop queries for the selected entry. A
// loop sits two folders below its collection root, as in root/style/instrument/loop. The last test
// goes through forwarders, which share one global index and the places set before it is created.
class GlobalCollection : public ::testing::Test {
protected:
    void SetUp() override { tev::test::IsolateUserFolders(home.Path()); }
    // Creates the missing parent folders and writes four bytes, the size that the file record is
    // checked against later.
    static void File(const tev::test::TempDir& base, const std::string& path)
    {
        std::filesystem::create_directories((base.Path() / path).parent_path());
        std::ofstream((base.Path() / path).string()) << "RIFF";
    }
    // Roots come back from the index with a trailing slash, so expected paths need one too, and a
    // file's path can be appended directly.
    static std::string Folder(const tev::test::TempDir& base, const std::string& path = "")
    {
        return path.empty() ? base.Path().string() + "/" : (base.Path() / path).string() + "/";
    }

    tev::test::TempDir home, content, own;
};

TEST_F(GlobalCollection, TheContentAndOwnFoldersGiveOneEntryEach)
{
    File(content, "Aaa/Misc/Other/Loop1.wav"); // found later: "Styles" is searched first
    File(content, "Loop Styles/Rock/Bass/Bass1.wav");
    File(content, "Loop Styles/Pop/Keys/Key1.wav");
    File(own, "Mine/Drums/Beat1.wav");
    // The order of the places sets the order of the entries: content becomes 0 and the own folder
    // 1.
    CGlobalCDTarniskInfo index({Folder(content), Folder(own)});
    EXPECT_FALSE(index.IsCollectionListBuilt());
    EXPECT_EQ(index.ScanCollections(true), Folder(content, "Loop Styles"));
    EXPECT_TRUE(index.IsCollectionListBuilt());
    ASSERT_EQ(index.GetCollectionCount(false), 2);
    EXPECT_EQ(index.GetCollectionLabel(0), CGlobalCDTarniskInfo::kContentLabel);
    EXPECT_EQ(index.GetCollectionRoot(0), Folder(content, "Loop Styles"));
    EXPECT_EQ(index.GetCollectionLabel(1), "My tarnisk");
    EXPECT_EQ(index.GetCollectionRoot(1), Folder(own));
    EXPECT_EQ(index.GetCollectionName(1), ""); // no drive prefix
    EXPECT_EQ(index.GetCollectionRoot(2), "");
    EXPECT_EQ(index.GetCurrentCollection(), 0);
    // Styles are counted for the selected entry alone: Rock and Pop here, without Mine from entry
    // 1.
    EXPECT_EQ(index.GetStyleCount(), 2);

    ASSERT_TRUE(index.SelectCollection(1));
    EXPECT_EQ(index.GetCurrentCollection(), 1);
    ASSERT_EQ(index.GetStyleCount(), 1);
    EXPECT_EQ(index.GetStyleName(0), "Mine");
    std::string path;
    // The loop name drops the number and extension of Beat1.wav, while the path handed out keeps
    // the full file name.
    EXPECT_EQ(index.GetLoopName(0, 0, 0, &path), "Beat");
    EXPECT_EQ(path, Folder(own) + "Mine/Drums/Beat1.wav");
    EXPECT_FALSE(index.SelectCollection(2));
    // A rescan keeps the selection.
    EXPECT_EQ(index.GetCollectionCount(true), 2);
    // Still 1, so neither the refused SelectCollection(2) nor the rescan moved the selection back
    // to 0.
    EXPECT_EQ(index.GetCurrentCollection(), 1);
}

TEST_F(GlobalCollection, LinkedStyleFoldersCountAndALoopFileHandsOutItsWholeRecord)
{
    File(own, "Mine/Drums/Beat1.wav");
    File(own, "Readme.wav"); // a file beside the styles is no style
    File(content, "Elsewhere/Bass/Bass1.wav");
    std::filesystem::create_directory_symlink(content.Path() / "Elsewhere", own.Path() / "Linked");
    std::filesystem::permissions(own.Path() / "Mine/Drums/Beat1.wav", std::filesystem::perms::owner_read);
    // No explicit scan follows: asking for the style count is enough to build the list, and the
    // empty content place adds no entry.
    CGlobalCDTarniskInfo index({"", Folder(own)});
    ASSERT_EQ(index.GetStyleCount(), 2);
    // The order of a directory listing is not fixed, so the test looks up which of the two indexes
    // is Mine.
    const int mine = index.GetStyleName(0) == "Mine" ? 0 : 1;
    EXPECT_EQ(index.GetStyleName(1 - mine), "Linked");
    EXPECT_EQ(index.GetSubStyleName(1 - mine, 0), "Bass");

    WIN32_FIND_DATA* entry = nullptr;
    EXPECT_EQ(index.GetVariantFileName(mine, 0, 0, 0, &entry), "Beat1.wav");
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->cFileName, "Beat1.wav");
    EXPECT_EQ(entry->nFileSizeLow, 4u);
    // The comparison is exact: the file's owner-read permission must yield the read-only attribute
    // and no further bits.
    EXPECT_EQ(entry->dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_NE(entry->ftLastWriteTime.dwHighDateTime, 0u);
    WIN32_FIND_DATA* again = nullptr;
    EXPECT_EQ(index.GetLoopFilePath(mine, 0, 0, 1, &again), Folder(own) + "Mine/Drums/Beat1.wav");
    // Both calls hand out the same pointer, so the record belongs to the index and the caller must
    // not free it.
    EXPECT_EQ(again, entry);
}

TEST_F(GlobalCollection, NothingToFindGivesAnEmptyListAndAGoneRootIsInvalid)
{
    std::filesystem::create_directories(own.Path() / "empty");
    CGlobalCDTarniskInfo none({"none", Folder(own)});
    EXPECT_EQ(none.ScanCollections(true), "");
    EXPECT_EQ(none.GetCollectionCount(false), 0);
    // With no entry the selection is -1, not 0, which would name a first collection.
    EXPECT_EQ(none.GetCurrentCollection(), -1);
    EXPECT_FALSE(none.IsCurrentRootValid());
    EXPECT_EQ(none.GetStyleCount(), 0);

    File(own, "Gone/Rock/Bass/Bass1.wav");
    CGlobalCDTarniskInfo index({"", Folder(own, "Gone")});
    EXPECT_EQ(index.FindCollectionRoot(Folder(own, "Gone"), "LABEL", true), Folder(own, "Gone"));
    EXPECT_TRUE(index.IsCurrentRootValid());
    EXPECT_EQ(index.GetStyleCount(), 1);
    std::filesystem::remove_all(own.Path() / "Gone");
    // Validity follows the disk, not the earlier scan: the style counted above is gone, and its
    // name comes back empty.
    EXPECT_FALSE(index.IsCurrentRootValid());
    EXPECT_EQ(index.GetStyleName(0), "");
}

TEST_F(GlobalCollection, TheRootIsSearchedLevelByLevelBelowEachName)
{
    // Loops two levels down beside several trees with loops four levels
    // down: the nearer folder decides, whichever the listing gives first.
    for (const char* deep : {"Ant", "Bee", "Cat", "Dog", "Elk", "Fox"})
        File(content, std::string("Pack/") + deep + "/Style/Inst/Loop1.wav");
    File(content, "Pack/Near/Loop1.wav");
    CGlobalCDTarniskInfo index({"", ""});
    // Near is the instrument folder and Pack the style, which makes the content folder the root.
    // Following Pack/Ant/Style/Inst instead would have given Pack/Ant.
    EXPECT_EQ(index.FindCollectionRoot(Folder(content), "LABEL", true), Folder(content));
    // Three levels down before four.
    for (const char* deep : {"Ant", "Bee", "Cat", "Dog", "Elk", "Fox"})
        File(content, std::string("Other/Set/") + deep + "/Style/Inst/Loop1.wav");
    File(content, "Other/Set/Mid/Inst/Loop1.wav");
    // Mid/Inst puts the root at Other/Set, one level above the Other/Set/Ant that a deeper tree
    // would give.
    EXPECT_EQ(index.FindCollectionRoot(Folder(content, "Other"), "LABEL", true), Folder(content, "Other/Set"));
}

TEST_F(GlobalCollection, ForwardersShareOneIndexThatLivesAsLongAsOneOfThem)
{
    File(own, "Mine/Drums/Beat1.wav");
    SetCollectionPlaces({"", Folder(own)});
    EXPECT_EQ(CCDTarniskInfo::Global(), nullptr);
    {
        auto first = std::make_unique<CCDTarniskInfo>();
        CGlobalCDTarniskInfo* index = CCDTarniskInfo::Global();
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(first->ScanCollections(true), Folder(own));
        {
            CCDTarniskInfo second;
            EXPECT_EQ(CCDTarniskInfo::Global(), index);
            // A new forwarder has no selection of its own: it reads 0 from the shared index
            // without scanning.
            EXPECT_EQ(second.GetCurrentCollection(), 0); // the scan of the first
            EXPECT_EQ(second.GetStyleName(0), "Mine");
            EXPECT_EQ(second.GetLoopName(0, 0, 0, nullptr), "Beat");
        }
        EXPECT_EQ(CCDTarniskInfo::Global(), index);
        // Deleted through the interface, as the smart preview is.
        std::unique_ptr<CTarniskInfoInterface> viaInterface = std::move(first);
    }
    // The last forwarder was destroyed through a base pointer, so its own destructor has to run
    // from there for the index to be released.
    EXPECT_EQ(CCDTarniskInfo::Global(), nullptr);
    CCDTarniskInfo fresh;
    // The new index starts unscanned and inherits neither list nor selection from the released
    // one.
    EXPECT_FALSE(fresh.IsCollectionListBuilt());
    EXPECT_EQ(fresh.GetCurrentCollection(), -1);
    // The places are global and outlive this test, so they are emptied for whatever runs next in
    // the process.
    SetCollectionPlaces({});
}

} // namespace
