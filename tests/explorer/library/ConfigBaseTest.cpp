// What the configuration base keeps for every configuration: folder filters
// by path and the default columns of a file list.
#include "explorer/library/ConfigBase.h"
#include "gui/composite/TreeListView.h"

#include <gtest/gtest.h>

namespace {

using Filter = CZQFolderScannerFilter;

class Counting : public CZQ_FolderScannerFilterListener {};

TEST(ExplorerFolderFilters, APathTakesItsOwnFilterElseTheLowestKeyThatBeginsIt)
{
    CZQFolderFilterTable table;
    EXPECT_EQ(table.Find("/media/"), nullptr);
    Filter folders;
    folders.Configure(Filter::AcceptFolders, nullptr, nullptr);
    Filter files;
    files.Configure(Filter::AcceptFiles, nullptr, nullptr);
    EXPECT_TRUE(table.Set("/media/", &folders));
    EXPECT_TRUE(table.Set("/media/Video/", &files));
    struct Case {
        const char* path;
        int32_t flags; // 0: none applies
    };
    for (const Case& c : {Case{"/media/Video/", Filter::AcceptFiles}, Case{"/media/Video/clip", Filter::AcceptFolders},
                          Case{"/media/", Filter::AcceptFolders}, Case{"/Media/Video/", 0}, Case{"/med", 0}}) {
        Filter* found = table.Find(c.path);
        EXPECT_EQ(found ? found->GetFlags() : 0, c.flags) << c.path;
    }
    // A second filter for a key replaces the first; the table holds copies.
    Filter both;
    EXPECT_TRUE(table.Set("/media/", &both));
    both.SetFlags(Filter::RejectFolders);
    EXPECT_EQ(table.Find("/media/x")->GetFlags(), Filter::AcceptFiles | Filter::AcceptFolders);
}

TEST(ExplorerFolderFilters, ACopyTakesListenersWithTheirMasksFlagsAndLists)
{
    Filter original;
    Counting listener;
    original.AddListener(&listener, 2);
    const std::vector<std::string> extensions{".AVI"};
    const std::vector<std::string> prefixes{"$"};
    original.Configure(Filter::AcceptByExtension | Filter::AcceptFoldersByPrefix, &extensions, &prefixes);
    Filter copy(original);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(copy.GetListenerMask(&listener), 2u);
    EXPECT_EQ(copy.GetFlags(), original.GetFlags());
    CZQFolderFilterTable table;
    table.Set("/", &original);
    EXPECT_EQ(table.Find("/x")->GetListenerMask(&listener), 2u);
    EXPECT_EQ(table.Find("/x")->GetCount(), 1);
}

TEST(ExplorerConfigBase, FileListsGetTheDefaultColumns)
{
    CZQ_ZQTLCView view;
    CZQExplorerConfigBase::SetDefaultColumns(view);
    EXPECT_EQ(view.GetColumnOrder(), "0,4,2,5,6");
    EXPECT_EQ(view.GetColumnWidths(), "0,200,50,100,200");
    EXPECT_EQ(view.GetColumnTexts(),
              "\"\",\"Name\",\"Typ\",\"Gr\xC3\xB6\xC3\x9F"
              "e\",\"ge\xC3\xA4ndert am\"");
}

} // namespace
