// The explorer file list over real folders: flat fillings with filters, the
// drive list, database nodes, the folder tree grown along a path, folders
// re-listed in place, looks, drags, selections and linked lists.
#include "explorer/library/DirectoryScanner.h"
#include "explorer/library/FileList.h"
#include "explorer/library/VideoDiscScanner.h"
#include "explorer/library/ViewHandler.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"
#include "gui/core/GuiLibrary.h"
#include "tests/gui/fixture/ControlFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using tev::test::RecordingParent;
using tev::test::TempDir;

namespace {

// Writes size bytes, replacing a file already there. The folder must exist, since the stream makes
// none and would fail silently.
void Touch(const std::string& path, size_t size = 1)
{
    std::ofstream(path, std::ios::binary) << std::string(size, 'x');
}

// A database level: named nodes that are no file-system things.
class NamesScanner : public IScanner {
public:
    explicit NamesScanner(std::vector<std::string> names) : m_names(std::move(names)) {}
    // Starts over from the first name, so one scanner can be walked several times.
    IScannerResult* GetFirst() override
    {
        m_next = 0;
        return GetNext();
    }
    // Each call makes a new node that belongs to the caller, and null ends the walk.
    IScannerResult* GetNext() override { return m_next < m_names.size() ? new Node(m_names[m_next++]) : nullptr; }
    IScanner* GetParentScanner() override { return nullptr; }

private:
    struct Node : IScannerResult {
        explicit Node(std::string n) : name(std::move(n)) {}
        // Whatever the node's name, there is a single child below it, the 2009 that the database
        // test finds under Events.
        IScanner* GetSubScanner() override { return new NamesScanner({"2009"}); }
        const char* GetName() override { return name.c_str(); }
        CZQ_AlphaDIB* GetThumbnail() override { return nullptr; }
        // The node has its own copy of the name, so the pointer from GetName stays good after the
        // scanner is gone.
        std::string name;
    };
    std::vector<std::string> m_names;
    size_t m_next = 0;
};

// A disc level listing a real folder: file items, yet no plain folder listing.
class DiscScanner : public IScanner {
public:
    // The folder scanner is wrapped and not derived from: the items are the same, but the list
    // cannot take this scanner for a plain folder listing.
    explicit DiscScanner(const std::string& folder) : m_folder(folder.c_str()) {}
    IScannerResult* GetFirst() override { return m_folder.GetFirst(); }
    IScannerResult* GetNext() override { return m_folder.GetNext(); }
    IScanner* GetParentScanner() override { return nullptr; }

private:
    Win32DirectoryScanner m_folder;
};

// Notes down what the lists report, so that a test can act first and compare the vectors
// afterwards. The return values matter as well, as they tell the list whether an event was taken.
class RecordingConfig : public CZQExplorerConfig {
public:
    // The names are out of order on purpose, so the database test can see the list sort them.
    IScanner* CreateDatabaseRootScanner() override { return new NamesScanner({"Videos", "Events"}); }
    IScanner* CreateVideoDiscScanner(const std::string& folder) override { return new DiscScanner(folder); }
    void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int mode) override
    {
        // Path and mode are joined into one text, such as fs::/tmp/x@2, and a null path counts as
        // empty.
        browsed.push_back(std::string(path ? path : "") + "@" + std::to_string(mode));
        filled.push_back(list);
    }
    void OnListItemDoubleClicked(CZQ_ZQTLCViewItem*, CString text) override { doubleClicked.push_back(text); }
    void OnListViewModeChanging(CZQExplorerZqtlcFileList*, int mode) override { modeChanges.push_back(mode); }
    // The comma counts the drag and then answers true.
    bool OnListBeginDrag(CZQExplorerZqtlcFileEntry*) override { return ++drags, true; }
    bool StartOleDrag(CZQ_ZQTLCDropContainer* dragged, UINT* cursor) override
    {
        // A null container is noted as -1, which no real count can be.
        draggedOut.push_back(dragged ? dragged->GetCount() : -1);
        *cursor = dragCursor;
        return true;
    }
    bool OnListItemOpen(CZQ_ZQTLCDropContainer* dropped) override
    {
        dropPoints.push_back(dropped ? dropped->GetPoint() : POINT{-1, -1});
        return true;
    }
    void OnListLabelEdit(CZQ_ZQTLCViewItem*, const char* text) override { edits.push_back(text); }
    // Answering 1 is what makes FireHoverItem return true in the hover test.
    int OnListItemHover(CZQExplorerZqtlcFileEntry* item) override { return hovered = item, 1; }
    void OnListContextMenu(CZQExplorerZqtlcFileList*, POINT* point) override { menuAt = *point; }
    // The key is noted but not taken, so the list still acts on it. The table of opening actions
    // depends on this.
    bool OnKey(const CZQ_Sender&, TLCKeyInfo* record) override { return keys.push_back(record->key), false; }
    std::vector<UINT> keys;
    std::vector<std::string> edits;
    CZQExplorerZqtlcFileEntry* hovered = nullptr;
    POINT menuAt{};
    std::vector<std::string> browsed;
    // Holds the lists in the order they were filled, by which the linked-list test tells who
    // followed whom and how often.
    std::vector<CZQExplorerZqtlcFileList*> filled;
    std::vector<CString> doubleClicked;
    std::vector<int> modeChanges;
    int drags = 0;
    std::vector<int> draggedOut;
    // Zero stands for no cursor of the configuration's own.
    UINT dragCursor = 0;
    std::vector<POINT> dropPoints;
};

// Every test starts with a folder of three things: clip.avi, notes.txt and Video, which itself
// holds the folder Summer and the file beach.avi. The counts of 3 below come from here.
class FileList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent window comes first because the list is created inside it.
        parent = std::make_unique<RecordingParent>(40, 40, 400, 300);
        ASSERT_TRUE(list.Create(RECT{0, 0, 380, 280}, parent.get(), 101));
        folder = dir.Path().string();
        // 1000 bytes is the smallest size shown with a comma.
        Touch(dir / "clip.avi", 1000);
        Touch(dir / "notes.txt");
        fs::create_directories(dir / "Video/Summer");
        Touch(dir / "Video/beach.avi");
    }
    void TearDown() override
    {
        // The items go first, then the window, while the parent and the configuration still exist.
        // The parent is declared last and is therefore destroyed before the list.
        list.DeleteAllItems();
        list.DestroyWindow();
    }
    // Full paths of the top level (or the node's children), in list order.
    std::vector<std::string> Paths(CZQ_ZQTLCViewItem* node = nullptr)
    {
        std::vector<std::string> paths;
        // Steps from sibling to sibling and never goes down a level, so an open tree node counts
        // once and its children do not.
        for (CZQ_ZQTLCViewItem* i = node ? list.GetChildItem(node) : list.GetItemAt(0); i; i = list.GetNextSibling(i))
            paths.push_back(CZQExplorerZqtlcFileList::GetItemFileEntry(i)->GetFullPath().GetString());
        return paths;
    }
    std::string Fs(const std::string& path) { return "fs::" + path; }
    void RejectFilesByDefault()
    {
        // With the folder flag alone no file passes, whatever its extension.
        config.GetDefaultFolderFilter()->Configure(CZQFolderScannerFilter::AcceptFolders, nullptr, nullptr);
    }

    TempDir dir;
    std::string folder;
    RecordingConfig config;
    // The list keeps using this configuration, so config must be declared before it and outlive
    // it.
    CZQExplorerZqtlcFileList list{&config};
    std::unique_ptr<RecordingParent> parent;
};

TEST_F(FileList, AFolderFillsThroughItsFilterFoldersFirstAndTellsTheConfiguration)
{
    CZQFolderScannerFilter videos;
    const std::vector<std::string> avi{".avi"};
    // The two flags add up: folders pass, and so do files ending in .avi, which leaves notes.txt
    // out.
    videos.Configure(CZQFolderScannerFilter::AcceptFolders | CZQFolderScannerFilter::AcceptByExtension, &avi, nullptr);
    // The filter and the look are filed under the path with its closing slash, while Fill gets the
    // path without it and must find both all the same.
    config.SetFolderFilter(folder + "/", &videos);
    config.GetViewHandler()->SetViewForPath(Fs(folder + "/"), DetailsMode);

    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    // Video comes before clip.avi because folders go first, not because of its name.
    EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/Video", folder + "/clip.avi"}));
    EXPECT_EQ(list.GetViewMode(), DetailsMode);
    EXPECT_EQ(list.GetView()->GetViewMode(), 2);
    EXPECT_EQ(config.browsed, (std::vector<std::string>{Fs(folder) + "@2"}));
    EXPECT_EQ(config.GetCurrentPathKind(), FileSystemPath);

    CZQ_ZQTLCViewItem* video = list.GetItemAt(0);
    CZQ_ZQTLCViewItem* clip = list.GetNextSibling(video);
    // A folder's display path is the place it opens, its own path with a slash. A file's is the
    // folder it lies in.
    EXPECT_EQ(CZQExplorerZqtlcFileList::GetItemFileEntry(video)->GetDisplayPath(), Fs(folder + "/Video/").c_str());
    EXPECT_EQ(CZQExplorerZqtlcFileList::GetItemFileEntry(clip)->GetDisplayPath(), Fs(folder + "/").c_str());
    char size[16];
    ASSERT_TRUE(clip->GetColumnText(5, size, sizeof size));
    EXPECT_STREQ(size, "1,000");
    // Details show the extension in its own column, the list look with the name.
    EXPECT_EQ(clip->GetText(), "clip");
    // The same item changes its text without another Fill, so the name follows the current look.
    list.SetViewMode(ListMode);
    EXPECT_EQ(clip->GetText(), "clip.avi");
}

TEST_F(FileList, SortingByNameGivesTheOrderOfTheItemComparisonBothWays)
{
    // The names differ in case alone (b and B), in the length of a number (a10 and A9) and in an
    // accent, and those without a dot become folders.
    for (const char* name : {"b.avi", "B.avi", "a10.avi", "A9.avi", "\xC3\xA9t\xC3\xA9.avi", "e.avi", "Zulu", "alpha"})
        if (std::string(name).find('.') == std::string::npos)
            fs::create_directories(dir / name);
        else
            Touch(dir / name);
    config.GetViewHandler()->SetViewForPath(Fs(folder + "/"), DetailsMode);
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    const auto shownItems = [&] {
        std::vector<CZQ_ZQTLCViewItem*> items;
        for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextSibling(i))
            items.push_back(i);
        return items;
    };
    // Each sort starts from the last one's order, which equal names keep.
    for (bool descending : {true, false, true}) {
        // The order is taken before the list sorts, otherwise its own result would be compared
        // with itself.
        std::vector<CZQ_ZQTLCViewItem*> compared = shownItems();
        // A stable sort is needed because equal names must keep their places. The direction goes
        // into the comparison, so the outcome is not reversed afterwards.
        std::stable_sort(compared.begin(), compared.end(), [&](CZQ_ZQTLCViewItem* a, CZQ_ZQTLCViewItem* b) {
            return list.CompareItems(a, b, 0, descending) < 0;
        });
        list.SortBy(0, descending);
        const std::vector<CZQ_ZQTLCViewItem*> shown = shownItems();
        // Three things from the set-up and the eight made here.
        ASSERT_EQ(shown.size(), 11u);
        EXPECT_EQ(shown, compared) << "descending " << descending;
        // Descending order turns the folders round as well: they fill the end of the list, so one
        // is looked for at index 10 and not at 0.
        EXPECT_EQ(CZQExplorerZqtlcFileList::GetItemFileEntry(shown[descending ? 10 : 0])->IsDirectory(), true);
    }
}

TEST_F(FileList, AScannerHandedInShowsEverythingUnfiltered)
{
    CZQFolderScannerFilter none;
    // Without any flag nothing passes, neither files nor folders.
    none.Configure(0, nullptr, nullptr);
    config.SetFolderFilter(folder + "/", &none);
    Win32DirectoryScanner scanner(folder.c_str());
    // FillFromScanner is given no path, so the list is told beforehand where it stands.
    list.SetCurrentPath(Fs(folder).c_str());
    ASSERT_TRUE(list.FillFromScanner(&scanner));
    EXPECT_EQ(Paths().size(), 3u);
    // The same folder opened by its path does go through the filter. An empty outcome still counts
    // as a successful filling.
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    EXPECT_TRUE(Paths().empty());
}

TEST_F(FileList, OnlyPlainFolderListingsAreFiltered)
{
    RejectFilesByDefault();
    // The vb:: path is served by DiscScanner. The default filter would drop two of the three
    // things, so seeing all three proves it was not asked.
    ASSERT_TRUE(list.Fill(("vb::\n" + folder + "\n").c_str(), nullptr));
    EXPECT_EQ(Paths().size(), 3u);
    EXPECT_EQ(config.GetCurrentPathKind(), VideoDiscPath);
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/Video"}));
}

TEST_F(FileList, AVideoDiscOpensAsAFlatListOfItsTitleSets)
{
    class DiscConfig : public CZQExplorerConfig {
    public:
        IScanner* CreateVideoDiscScanner(const std::string& folder) override
        {
            return new CExplorerV3DVDScanner(folder);
        }
    } discs;
    // A list gets its configuration when it is constructed, so this one needs a list of its own.
    CZQExplorerZqtlcFileList discList(&discs);
    ASSERT_TRUE(discList.Create(RECT{0, 0, 200, 100}, parent.get(), 103));
    fs::create_directories(dir / "disc/AUDIO_TS");
    fs::create_directories(dir / "disc/VIDEO_TS");
    // The two sizes differ, so the 2,048 read below can only come from the first title set.
    Touch(dir / "disc/VIDEO_TS/VTS_01_1.VOB", 2048);
    Touch(dir / "disc/VIDEO_TS/VTS_02_1.VOB", 4096);
    ASSERT_TRUE(discList.Fill(("vb::\n" + folder + "/disc\n").c_str(), nullptr));
    std::vector<std::string> names;
    for (CZQ_ZQTLCViewItem* i = discList.GetItemAt(0); i; i = discList.GetNextSibling(i))
        names.push_back(CZQExplorerZqtlcFileList::GetItemFileEntry(i)->GetFullPath().GetString());
    // The files of VIDEO_TS show directly, with no row for either folder.
    EXPECT_EQ(names, (std::vector<std::string>{folder + "/disc/VIDEO_TS/VTS_01_1.VOB",
                                               folder + "/disc/VIDEO_TS/VTS_02_1.VOB"}));
    char size[16];
    ASSERT_TRUE(discList.GetItemAt(0)->GetColumnText(5, size, sizeof size));
    EXPECT_STREQ(size, "2,048");
    // The list is emptied and its window closed before the list and its configuration leave the
    // scope.
    discList.DeleteAllItems();
    discList.DestroyWindow();
}

TEST_F(FileList, TheDriveListShowsEveryDriveOpeningAtItsMountPoint)
{
    // This path names no folder but the list of drives.
    ASSERT_TRUE(list.Fill("fs::\\", nullptr));
    std::vector<std::string> expected, shown;
    // The root already ends in a slash and gets no second one, while any other mount point does,
    // so /mnt becomes fs::/mnt/.
    for (const DriveRoot& drive : ListDriveRoots())
        expected.push_back(Fs(drive.root == "/" ? "/" : drive.root + "/"));
    for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextSibling(i))
        shown.push_back(CZQExplorerZqtlcFileList::GetItemFileEntry(i)->GetDisplayPath().GetString());
    // Both sides are sorted because the order of the drives is not the point here, though a drive
    // shown twice would still be noticed.
    std::sort(expected.begin(), expected.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, expected);
}

TEST_F(FileList, DatabaseNodesShowAsFoldersOpeningOneLevelDown)
{
    ASSERT_TRUE(list.Fill("db::\n", nullptr));
    ASSERT_EQ(Paths(), (std::vector<std::string>{"Events", "Videos"}));
    CZQExplorerFileEntry* events = CZQExplorerZqtlcFileList::GetItemFileEntry(list.GetItemAt(0));
    // Nothing on disk stands behind the node, yet it has to pass for a directory to be opened like
    // one.
    EXPECT_TRUE(events->IsDirectory());
    // The path grows by the node's name and a line feed at each level: db::, then Events, then
    // 2009.
    EXPECT_EQ(events->GetDisplayPath(), "db::\nEvents\n");
    ASSERT_TRUE(list.Fill("db::\nEvents\n", nullptr));
    EXPECT_EQ(CZQExplorerZqtlcFileList::GetItemFileEntry(list.GetItemAt(0))->GetDisplayPath(), "db::\nEvents\n2009\n");
    EXPECT_EQ(config.GetCurrentPathKind(), DatabasePath);
}

TEST_F(FileList, TheTreeGrowsFoldersAlongThePathAndSelectsItsEnd)
{
    // The look is set before the filling, because a tree is grown along the path and not listed
    // flat.
    list.SetViewMode(TreeMode);
    ASSERT_TRUE(list.Fill(Fs(folder + "/Video/").c_str(), nullptr));
    CZQ_ZQTLCViewItem* computer = list.GetItemAt(0);
    ASSERT_NE(computer, nullptr);
    EXPECT_EQ(computer->GetText(), "Root");
    CZQ_ZQTLCViewItem* video = list.FindItemByPath((folder + "/Video").c_str());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(list.GetFirstSelectedItem(), video);
    // The end of the path is the one item selected, not the folders passed on the way.
    EXPECT_EQ(list.GetNextSelectedItem(video), nullptr);
    EXPECT_TRUE(list.GetView()->IsExpanded(video));
    EXPECT_TRUE(list.GetView()->IsExpanded(computer));
    // The folder below Video is made, its file and the files on the way are not.
    EXPECT_EQ(Paths(video), (std::vector<std::string>{folder + "/Video/Summer"}));
    // clip.avi and notes.txt lie beside Video but get no node, as the tree holds folders only.
    EXPECT_EQ(Paths(list.GetParentItem(video)), (std::vector<std::string>{folder + "/Video"}));
    EXPECT_TRUE(video->CanExpand());

    int count = 0;
    for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextItem(i))
        ++count;
    // Filling the same path again has to reuse the nodes: neither the count nor the item for Video
    // may change.
    ASSERT_TRUE(list.Fill(Fs(folder + "/Video/").c_str(), nullptr));
    int again = 0;
    for (CZQ_ZQTLCViewItem* i = list.GetItemAt(0); i; i = list.GetNextItem(i))
        ++again;
    EXPECT_EQ(again, count);
    EXPECT_EQ(list.FindItemByPath((folder + "/Video").c_str()), video);
    EXPECT_EQ(list.GetFirstSelectedItem(), video);
    // A tree stays a tree.
    list.SetViewMode(DetailsMode);
    EXPECT_EQ(list.GetViewMode(), TreeMode);
}

TEST_F(FileList, TreeNodesMatchTheirExactNameBeforeOneDifferingInCase)
{
    // This needs a file system that tells case apart, so that video and Video can lie side by
    // side.
    fs::create_directory(dir / "video");
    list.SetViewMode(TreeMode);
    ASSERT_TRUE(list.Fill(Fs(folder + "/video/").c_str(), nullptr));
    EXPECT_EQ(list.GetFirstSelectedItem(), list.FindItemByPath((folder + "/video").c_str()));
    // Both names now have nodes, so a match that ignored case could settle on the wrong one.
    ASSERT_TRUE(list.Fill(Fs(folder + "/Video/").c_str(), nullptr));
    EXPECT_EQ(list.GetFirstSelectedItem(), list.FindItemByPath((folder + "/Video").c_str()));
    // Only a name differing in case is taken as the folder when nothing matches exactly.
    ASSERT_TRUE(list.Fill(Fs(folder + "/Video/SUMMER/").c_str(), nullptr));
    EXPECT_EQ(list.GetFirstSelectedItem(), list.FindItemByPath((folder + "/Video/Summer").c_str()));
}

TEST_F(FileList, RefreshFolderTouchesOnlyWhatChangedOnDisk)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    // Nothing has changed since the filling, and the return value says so.
    EXPECT_FALSE(list.RefreshFolder(nullptr, Fs(folder).c_str()));
    CZQ_ZQTLCViewItem* video = list.FindItemByPath((folder + "/Video").c_str());
    // The selection is made now to see it survive the refresh.
    list.SelectItem(video, true, false);

    // One thing goes, one comes, and one changes its name in case alone, which must count as a
    // different file.
    fs::remove(dir / "notes.txt");
    Touch(dir / "new.avi");
    fs::rename(dir / "clip.avi", dir / "Clip.avi");
    EXPECT_TRUE(list.RefreshFolder(nullptr, Fs(folder).c_str()));
    auto paths = Paths();
    // Sorted here so that the check does not depend on where the refresh puts new rows.
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{folder + "/Clip.avi", folder + "/Video", folder + "/new.avi"}));
    // The same pointer as before: an unchanged folder keeps its item and with it the selection.
    EXPECT_EQ(list.FindItemByPath((folder + "/Video").c_str()), video);
    EXPECT_EQ(list.GetFirstSelectedItem(), video);

    // Neither the bare prefix nor a database path names a folder on disk, so there is nothing to
    // list again.
    EXPECT_FALSE(list.RefreshFolder(nullptr, "fs::"));
    EXPECT_FALSE(list.RefreshFolder(nullptr, "db::\n"));
}

TEST_F(FileList, ATreeRefreshReportsAChangeFoundInAnOpenSubFolder)
{
    list.SetViewMode(TreeMode);
    ASSERT_TRUE(list.Fill(Fs(folder + "/Video/").c_str(), nullptr));
    CZQ_ZQTLCViewItem* top = list.FindItemByPath(folder.c_str());
    ASSERT_NE(top, nullptr);
    // The node's folder and the open Video below it are both as they were filled.
    EXPECT_FALSE(list.RefreshFolder(top, Fs(folder + "/").c_str()));
    // Only the open sub-folder changed: the folder above reports it all the same.
    const fs::file_time_type written = fs::last_write_time(dir / "Video");
    fs::create_directory(dir / "Video/Autumn");
    // Making Autumn changes the time of Video itself, which the folder above could notice in its
    // own listing. Putting the old time back leaves the new folder as the one thing to find.
    fs::last_write_time(dir / "Video", written);
    EXPECT_TRUE(list.RefreshFolder(top, Fs(folder + "/").c_str()));
    EXPECT_NE(list.FindItemByPath((folder + "/Video/Autumn").c_str()), nullptr);
}

TEST_F(FileList, AnItemShowsTheNameTheConfigurationGivesIt)
{
    struct Naming : RecordingConfig {
        bool GetFileEntryDisplayName(CZQExplorerZqtlcFileEntry* item, CString* text) override
        {
            CZQExplorerFileEntry* entry = item->GetEntry();
            // False leaves the naming to the list, which is why notes.txt shows as notes. The
            // entry is tested for null before it is used.
            if (!entry || entry->GetFileName() != "clip.avi")
                return false;
            *text = "My clip";
            return true;
        }
    } naming;
    CZQExplorerZqtlcFileList named(&naming);
    ASSERT_TRUE(named.Create(RECT{0, 0, 200, 100}, parent.get(), 105));
    ASSERT_TRUE(named.Fill(Fs(folder).c_str(), nullptr));
    CZQ_ZQTLCViewItem* clip = named.FindItemByPath((folder + "/clip.avi").c_str());
    CZQ_ZQTLCViewItem* notes = named.FindItemByPath((folder + "/notes.txt").c_str());
    ASSERT_NE(clip, nullptr);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(clip->GetText(), "My clip");
    EXPECT_EQ(notes->GetText(), "notes");
    named.DeleteAllItems();
    named.DestroyWindow();
}

TEST_F(FileList, TheViewTemplateSectionGivesTheListItsLook)
{
    // The three numbers are red, green and blue in that order, the same as in the RGB check below.
    tev::test::WriteFileText(dir / "templates.ini", "[ExplorerList]\nbackgroundColor=9,99,199\n");
    CZQControlTemplateCacheEntry* file = GetControlTemplate((folder + "/").c_str(), "templates.ini");
    ASSERT_NE(file, nullptr);
    // The colour is read first, so that the calls which find nothing can be shown to change
    // nothing.
    const COLORREF before = list.GetView()->GetColor(ZQTLCV_BACKGROUND);
    // No section, or no file: the look stays.
    EXPECT_TRUE(list.LoadViewTemplate(file, ""));
    // Having nothing to load is no failure, so the answer is true here as well.
    EXPECT_TRUE(list.LoadViewTemplate(nullptr, "ExplorerList"));
    EXPECT_EQ(list.GetView()->GetColor(ZQTLCV_BACKGROUND), before);
    EXPECT_TRUE(list.LoadViewTemplate(file, "ExplorerList"));
    EXPECT_EQ(list.GetView()->GetColor(ZQTLCV_BACKGROUND), RGB(9, 99, 199));
    // The template was fetched by the test and is given back by it before the folder is removed.
    RemoveControlTemplate(file);
}

TEST_F(FileList, AListMadeToDeleteItselfGoesWithItsWindowAndOnlyThen)
{
    struct Counted : CZQExplorerZqtlcFileList {
        using CZQExplorerZqtlcFileList::CZQExplorerZqtlcFileList;
        // The count lies outside the object, since a deleted list can no longer be asked. The
        // pointer must be set before the list goes.
        ~Counted() override { ++*gone; }
        int* gone = nullptr;
    };
    int gone = 0;
    // With true the list deletes itself, so it has to come from new and the test must not delete
    // it.
    auto* own = new Counted(&config, true);
    own->gone = &gone;
    ASSERT_TRUE(own->Create(RECT{0, 0, 100, 100}, parent.get(), 102));
    // The pointer is dead after this call, and only the outside count is read.
    own->DestroyWindow();
    EXPECT_EQ(gone, 1);
    // This list lives on the stack and must not delete itself. Its destructor still counts at the
    // end of the test, which is why gone is declared before it.
    Counted kept(&config, false);
    kept.gone = &gone;
    ASSERT_TRUE(kept.Create(RECT{0, 0, 100, 100}, parent.get(), 103));
    kept.DestroyWindow();
    EXPECT_EQ(gone, 1);
}

TEST_F(FileList, TheLookChangesOnlyToAnotherOne)
{
    list.SetViewMode(IconsMode);
    // Setting the same look again is no change and is not reported: three calls give two entries.
    list.SetViewMode(IconsMode);
    list.SetViewMode(DetailsMode);
    EXPECT_EQ(config.modeChanges, (std::vector<int>{IconsMode, DetailsMode}));
    EXPECT_EQ(list.GetView()->GetViewMode(), 2);
    CZQTreeListBaseV1_16* control = list.GetView()->GetControl();
    // The flat looks allow several items to be selected, which the tree below takes away again.
    EXPECT_TRUE(control->GetStyle() & TLS_MULTISELECT);
    // Icons go row by row, the plain list column by column.
    list.SetViewMode(ListMode);
    EXPECT_EQ(control->GetFlow(), TLFLOW_COLUMNS);
    list.SetViewMode(IconsMode);
    EXPECT_EQ(control->GetFlow(), TLFLOW_ROWS);
    // A colour of -1 stands for no frame.
    EXPECT_NE(list.GetView()->GetColor(ZQTLCV_DOT_FRAME), static_cast<COLORREF>(-1));
    // A tree chooses one folder at a time without a focus frame, and stays a tree.
    list.SetViewMode(TreeMode);
    EXPECT_FALSE(control->GetStyle() & (TLS_MULTISELECT | TLS_RUBBER_BAND));
    EXPECT_EQ(list.GetView()->GetColor(ZQTLCV_DOT_FRAME), static_cast<COLORREF>(-1));
    // The call has no effect on a tree, so the control's mode stays 0 and does not become 2.
    list.SetViewMode(DetailsMode);
    EXPECT_EQ(list.GetView()->GetViewMode(), 0);
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    list.SelectItem(list.GetItemAt(0), true, false);
    // The last argument asks to add to the selection, but a tree replaces it, so one path is left.
    list.SelectItem(list.GetItemAt(1), true, true);
    std::vector<CString> chosen;
    EXPECT_EQ(list.GetSelectedPaths(chosen), 1);
}

TEST_F(FileList, ADragStartsOnceTheMouseMovedMoreThanFivePixels)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    // The press is given in the control's own coordinates and the moves in screen coordinates,
    // hence the conversion in between.
    list.HandleLButtonDown(POINT{20, 10}, list.GetItemAt(0));
    POINT start{20, 10};
    list.GetView()->GetControl()->ClientToScreen(&start);
    // Five pixels are still within the limit, so no drag starts.
    POINT five{start.x + 5, start.y};
    list.OnMouseMove(&five);
    EXPECT_EQ(config.drags, 0);
    // Six pixels upwards are enough: distance counts in any direction, not just to the right or
    // down.
    POINT six{start.x, start.y - 6};
    list.OnMouseMove(&six);
    // The second move belongs to the drag already begun and must not start another.
    list.OnMouseMove(&six);
    EXPECT_EQ(config.drags, 1);
}

// The list box's own listeners hear of no drop the configuration took.
struct DropListener : CZQ_ZQTLCBaseListboxListener {
    int drops = 0;
    bool OnDropOutside(const CZQ_Sender&, CZQ_ZQTLCDropContainer*) override { return ++drops, true; }
};

TEST_F(FileList, ItemsDraggedOutAndLetGoReachTheConfigurationWithTheirPoint)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    DropListener listener;
    list.AddListener(&listener, 0);
    // Everything is selected before the press, so the drag carries the whole list and not just the
    // item under the mouse.
    list.SelectAll(true);
    list.HandleLButtonDown(POINT{20, 10}, list.GetItemAt(0));
    TLCDragInfo record;
    record.count = 2;
    record.point = POINT{900, 700};
    // Without a cursor of the configuration's the control keeps its own.
    EXPECT_EQ(list.HandleDragOutside(&record), reinterpret_cast<HCURSOR>(INT_PTR(-1)));
    config.dragCursor = 32649; // the hand
    record.point = POINT{905, 700};
    // The configuration now names a cursor, so the list answers with a real handle in place of -1.
    EXPECT_NE(list.HandleDragOutside(&record), reinterpret_cast<HCURSOR>(INT_PTR(-1)));
    // Each of the two moves outside asked the configuration once, and each time with all the
    // items.
    EXPECT_EQ(config.draggedOut, (std::vector<int>{list.GetCount(), list.GetCount()}));
    record.point = POINT{910, 705};
    list.OnDropOutsideNotify(&record);
    ASSERT_EQ(config.dropPoints.size(), 1u);
    EXPECT_EQ(config.dropPoints[0].x, 910);
    EXPECT_EQ(config.dropPoints[0].y, 705);
    // The configuration answered true and so took the drop, which ends there.
    EXPECT_EQ(listener.drops, 0);
    EXPECT_EQ(list.GetDropContainer(), nullptr) << "released with the drop";
    // The listener ends with this test while the list lives until after TearDown, so it is taken
    // out first.
    list.RemoveListener(&listener);
}

TEST_F(FileList, AListOfTheConfigurationTellsItItsOwnEventsFirst)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    TLCKeyInfo enter;
    enter.flags = TLKI_DOWN;
    enter.key = VK_RETURN;
    list.FireKey(&enter);
    EXPECT_TRUE(config.keys.empty()) << "a list the configuration does not know";
    // Keys reach the configuration once the list is registered under a control name.
    config.AddFileList("IDC_ZQTLC1", &list);
    list.FireKey(&enter);
    // A single entry: the key fired before the registration is not delivered late.
    EXPECT_EQ(config.keys, std::vector<UINT>{VK_RETURN});
}

TEST_F(FileList, EditsHoversMenusAndFocusReachTheConfiguration)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    CZQ_ZQTLCViewItem* first = list.GetItemAt(0);
    // Unlike the keys, these events arrive although the list was never added to the configuration.
    list.HandleLabelEdited(first, "renamed");
    EXPECT_EQ(config.edits, (std::vector<std::string>{"renamed"}));
    EXPECT_TRUE(list.FireHoverItem(first));
    EXPECT_EQ(config.hovered, first);
    list.HandleRButtonUp(POINT{7, 9});
    EXPECT_EQ(config.menuAt.x, 7);
    EXPECT_EQ(config.menuAt.y, 9);
    // The list that gains the focus becomes the configuration's active one.
    list.HandleFocusChanged(true);
    EXPECT_EQ(config.GetActiveExplorerFileList(), &list);
}

TEST_F(FileList, TheConfigurationAnswersForTheFocusedItemAndTheHistory)
{
    config.AddFileList("IDC_ZQTLC", &list);
    EXPECT_EQ(config.GetListItemCount(nullptr), -1);
    // Nothing has the focus yet, and -1 says so because 0 would be the first row.
    EXPECT_EQ(config.GetCurrentItemIndex(&list), -1);
    list.Navigate(Fs(folder + "/").c_str());
    CString path;
    // The path goes into the caller's string, and the returned pointer is read straight away.
    EXPECT_EQ(*config.GetListPath(&path, &list), Fs(folder + "/").c_str());
    EXPECT_EQ(config.GetListItemCount(&list), 3);
    CZQ_ZQTLCViewItem* second = list.GetNextSibling(list.GetItemAt(0));
    // Selecting the item also makes it the current one, which the questions below rely on.
    list.SelectItem(second, true, false);
    EXPECT_EQ(config.GetCurrentItemIndex(&list), 1);
    EXPECT_EQ(config.GetCurrentListItem(&list), second);
    EXPECT_EQ(config.GetCurrentFileEntry(&list), CZQExplorerZqtlcFileList::GetItemFileEntry(second));
    EXPECT_EQ(config.GetListItemAt(&list, 1), second);
    // Without a list there is no entry, even for a valid item.
    EXPECT_EQ(config.GetFileEntryOfItem(nullptr, second), nullptr);
    // The question is about the tree control inside the list, not about the list object itself.
    EXPECT_TRUE(config.IsFileListControl(list.GetView()->GetControl()));
    EXPECT_FALSE(config.IsFileListControl(&list));
    EXPECT_EQ(config.GetPathHistory(&list), list.GetPathHistory());
}

TEST_F(FileList, PathsOfTheSelectionAndTheirJoinedForm)
{
    ASSERT_TRUE(list.Fill(Fs(folder).c_str(), nullptr));
    list.SelectAll(true);
    std::vector<CString> paths, folders;
    EXPECT_EQ(list.GetSelectedPaths(paths), 3);
    // Just Video, as the two selected files are left out.
    EXPECT_EQ(list.GetSelectedFolderPaths(folders), 1);
    EXPECT_EQ(folders[0], (folder + "/Video").c_str());
    // The search minds case, so video does not find Video.
    EXPECT_EQ(list.FindItemByPath((folder + "/video").c_str()), nullptr);
    const CString joined = CZQExplorerZqtlcFileList::JoinPaths({"A", "B"});
    // Every path is closed by a null character, the last one too: A, null, B, null makes 4.
    EXPECT_EQ(joined.GetLength(), 4);
    // The length is given explicitly, since a plain C string would end at the first null.
    EXPECT_EQ(std::string(joined.GetString(), 4), std::string("A\0B\0", 4));
}

// What a user's double click, key, press or collapse on an item opens, in
// each look: the item's name, or "" for nothing opened.
TEST_F(FileList, FoldersOpenOnTheActionsOfTheirLookAndFilesNever)
{
    enum Action { DoubleClick, Enter, Down, Press, Collapse };
    struct Case {
        int mode;
        Action action;
        const char* item; // a name below the folder, or "" for the tree's computer
        const char* opened;
        bool toldOfDoubleClick;
    };
    // The flat looks open a folder on a double click or Enter. The tree opens it when it is
    // pressed, reached by a key or collapsed, and leaves the double click alone.
    const Case cases[] = {
        {DetailsMode, DoubleClick, "Video", "Video", true},
        {DetailsMode, DoubleClick, "clip.avi", "", true},
        {DetailsMode, Enter, "Video", "Video", false},
        {DetailsMode, Enter, "clip.avi", "", false},
        {DetailsMode, Down, "Video", "", false},
        {DetailsMode, Press, "Video", "", false},
        {ListMode, Enter, "Video", "Video", false},
        {TreeMode, DoubleClick, "Video", "", true},
        {TreeMode, DoubleClick, "", "", false},
        {TreeMode, Enter, "Video", "", false},
        {TreeMode, Down, "Video", "Video", false},
        {TreeMode, Press, "Video", "Video", false},
        // The tree's computer has no display path to open.
        {TreeMode, Press, "", "", false},
        {TreeMode, Collapse, "Video", "Video", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " action " + std::to_string(c.action) + " on '" + c.item + "'");
        // Each case gets its own configuration and list, so the history and the counts start from
        // zero.
        RecordingConfig own;
        CZQExplorerZqtlcFileList fresh(&own);
        ASSERT_TRUE(fresh.Create(RECT{0, 0, 380, 280}, parent.get(), 104));
        // Without this the keys would not be passed to the configuration.
        own.AddFileList("IDC_ZQTLC", &fresh);
        if (c.mode == TreeMode)
            fresh.SetViewMode(TreeMode);
        else
            own.GetViewHandler()->SetViewForPath(Fs(folder + "/"), c.mode);
        ASSERT_TRUE(fresh.Fill(Fs(folder + "/").c_str(), nullptr));
        // An empty name means the first item, which in a tree is the computer.
        CZQ_ZQTLCViewItem* item = *c.item ? fresh.FindItemByPath((folder + "/" + c.item).c_str()) : fresh.GetItemAt(0);
        ASSERT_NE(item, nullptr);
        // Keys carry no item, so the selection is what Enter and Down act on.
        fresh.SelectItem(item, true, false);
        TLCKeyInfo key;
        key.flags = TLKI_DOWN;
        switch (c.action) {
        case DoubleClick: fresh.HandleDoubleClick(item, POINT{30, 30}); break;
        case Enter: key.key = VK_RETURN, fresh.FireKey(&key); break;
        // The key goes straight to the list, so the folder expected to open is the one selected
        // above and not its neighbour.
        case Down: key.key = VK_DOWN, fresh.FireKey(&key); break;
        case Press: fresh.HandleLButtonDown(POINT{10, 10}, item); break;
        case Collapse: fresh.HandleItemCollapsed(item); break;
        }
        const std::string shown = fresh.GetCurrentPath().GetString();
        if (!*c.opened) {
            // Fill leaves no trace in the history, so a count of 0 proves that the action opened
            // nothing.
            EXPECT_EQ(fresh.GetPathHistory()->GetCount(), 0);
            EXPECT_EQ(shown, Fs(folder + "/"));
        } else {
            // Opening a folder adds exactly one entry to the history.
            EXPECT_EQ(fresh.GetPathHistory()->GetCount(), 1);
            EXPECT_NE(shown.find(c.opened), std::string::npos) << shown;
        }
        // A double click is reported even when it opens nothing, except on the tree's computer.
        EXPECT_EQ(own.doubleClicked.size(), c.toldOfDoubleClick ? 1u : 0u);
        // A tree opened by a press or a key reveals the folder without expanding it.
        if (c.mode == TreeMode && *c.opened && *c.item) {
            CZQ_ZQTLCViewItem* node = fresh.FindItemByPath((folder + "/" + c.item).c_str());
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(fresh.GetFirstSelectedItem(), node);
            // After a collapse the node is expected to be expanded, after a press or a key it is
            // not.
            EXPECT_EQ(fresh.GetView()->IsExpanded(node), c.action == Collapse);
        }
        fresh.DeleteAllItems();
        fresh.DestroyWindow();
    }
}

TEST_F(FileList, ALinkedFolderOpensAsItsTargetBesideTheLink)
{
    config.AddFileList("IDC_ZQTLC", &list);
    // The target is relative and is resolved from where the link lies, so it means the Video
    // folder next to it.
    fs::create_directory_symlink("Video", dir / "shortcut");
    list.Navigate(Fs(folder + "/shortcut/").c_str());
    EXPECT_EQ(std::string(list.GetCurrentPath().GetString()), Fs(folder + "/Video/"));
    // The children too are listed under Video, with no trace of the shortcut in their paths.
    EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/Video/Summer", folder + "/Video/beach.avi"}));
    ASSERT_NE(list.GetPathHistory()->GetCurrentEntry(), nullptr);
    // The history remembers the target, so stepping back later does not go through the link.
    EXPECT_EQ(std::string(list.GetPathHistory()->GetCurrentEntry()->GetFullPath().GetString()), Fs(folder + "/Video/"));
}

TEST_F(FileList, TheHistoryStepsBackToAnEarlierFolder)
{
    config.AddFileList("IDC_ZQTLC", &list);
    list.Navigate(Fs(folder + "/").c_str());
    list.Navigate(Fs(folder + "/Video/").c_str());
    EXPECT_EQ(Paths(), (std::vector<std::string>{folder + "/Video/Summer", folder + "/Video/beach.avi"}));
    // Stepping back refills the list by itself, with no call to Navigate or Fill.
    ASSERT_TRUE(list.GetPathHistory()->Step(false));
    EXPECT_EQ(Paths().size(), 3u);
    // The step moves the position and drops nothing, so the way forward is still there.
    EXPECT_EQ(list.GetPathHistory()->GetCount(), 2);
    // Another history's events leave the list alone.
    CZQExplorerPathHistory foreign(&config);
    CZQ_Sender sender(&foreign);
    // The list compares the sender with its own history and ignores the event, as its three
    // unchanged rows show.
    list.OnHistoryPositionChanged(&sender, 0);
    EXPECT_EQ(Paths().size(), 3u);
}

TEST_F(FileList, LinkedListsFollowThePathOfTheirGroup)
{
    CZQExplorerZqtlcFileList other(&config);
    ASSERT_TRUE(other.Create(RECT{0, 0, 100, 100}, parent.get(), 102));
    config.AddFileList("IDC_ZQTLC1", &list);
    config.AddFileList("IDC_ZQTLC2", &other);
    // The group starts without a path and takes that of the first list that navigates.
    config.LinkGroups().push_back({{&list, &other}, ""});
    list.Navigate(Fs(folder + "/Video/").c_str());
    EXPECT_EQ(config.LinkGroups()[0].path, Fs(folder + "/Video/"));
    EXPECT_EQ(other.GetCurrentPath(), Fs(folder + "/Video/").c_str());
    // The follower writes the path into its own history as well, so it can step back by itself.
    EXPECT_EQ(other.GetPathHistory()->GetCount(), 1);
    // With no list there is no group to set.
    EXPECT_FALSE(config.SetLinkedTreesAutoExpand(nullptr, true));
    other.DeleteAllItems();
    other.DestroyWindow();
}

struct PathsHeard : CZQ_ExplorerConfigListener {
    void OnExplorerPathChanged(CZQ_Sender*, std::string path) override { paths.push_back(path); }
    std::vector<std::string> paths;
};

TEST_F(FileList, APathChangeReachesTheOtherListsOfItsGroupOnceAndTheirHistoriesStepAlong)
{
    CZQExplorerZqtlcFileList other(&config), alone(&config);
    ASSERT_TRUE(other.Create(RECT{0, 0, 100, 100}, parent.get(), 102));
    ASSERT_TRUE(alone.Create(RECT{0, 0, 100, 100}, parent.get(), 103));
    config.AddFileList("IDC_ZQTLC1", &list);
    config.AddFileList("IDC_ZQTLC2", &other);
    config.AddFileList("IDC_ZQTLC3", &alone);
    config.LinkGroups().push_back({{&list, &other}, ""});
    PathsHeard heard;
    config.CZQ_ListenerAccu::AddListener(&heard, 0);

    // A list in no group: the listeners alone hear of it.
    alone.Navigate(Fs(folder + "/").c_str());
    // The listener hears the path once, in full with its prefix and closing slash.
    EXPECT_EQ(heard.paths, std::vector<std::string>{Fs(folder + "/")});
    EXPECT_EQ(config.filled, std::vector<CZQExplorerZqtlcFileList*>{&alone});
    // The group's path is untouched because the list that moved does not belong to it.
    EXPECT_EQ(config.LinkGroups()[0].path, "");
    EXPECT_EQ(other.GetPathHistory()->GetCount(), 0);

    // Cleared so that the order below starts with the first linked step.
    config.filled.clear();
    list.Navigate(Fs(folder + "/").c_str());
    list.Navigate(Fs(folder + "/Video/").c_str());
    // The acting list comes first and its partner second, once for each path. A change sent back
    // to where it came from would show as an extra entry.
    EXPECT_EQ(config.filled, (std::vector<CZQExplorerZqtlcFileList*>{&list, &other, &list, &other}));
    EXPECT_EQ(config.LinkGroups()[0].path, Fs(folder + "/Video/"));
    EXPECT_EQ(other.GetPathHistory()->GetCount(), 2);
    EXPECT_EQ(alone.GetPathHistory()->GetCount(), 1);

    // Back in one list: the other's history moves to the same place and shows it.
    config.filled.clear();
    ASSERT_TRUE(list.GetPathHistory()->Step(false));
    // The newest entry is at index 0, so after two paths one step back lands on index 1.
    EXPECT_EQ(other.GetPathHistory()->GetCurrentEntry(), other.GetPathHistory()->GetEntryAt(1));
    EXPECT_EQ(std::string(other.GetCurrentPath().GetString()), Fs(folder + "/"));
    // The step fills each list once, just as a new path does.
    EXPECT_EQ(config.filled, (std::vector<CZQExplorerZqtlcFileList*>{&list, &other}));
    // Both now stand on their oldest entry, so neither can go further back.
    EXPECT_FALSE(list.GetPathHistory()->CanStep(false));
    EXPECT_FALSE(other.GetPathHistory()->CanStep(false));

    // The configuration outlives this listener, so it must forget it before the test ends.
    config.CZQ_ListenerAccu::RemoveListener(&heard);
    // These two lists are the test's own, and TearDown takes care of the fixture's list alone.
    for (CZQExplorerZqtlcFileList* made : {&other, &alone}) {
        made->DeleteAllItems();
        made->DestroyWindow();
    }
}

} // namespace
