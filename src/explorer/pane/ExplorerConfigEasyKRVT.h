// The configuration of the tabbed explorer's file lists: a double click
// brings a file into the current arrangement, files that an open
// arrangement uses carry a small red mark, and folders are called by the
// program's word for them.
#pragma once

#include "explorer/pane/ExplorerDragFeedback.h"

#include "effectpages/UberDialog.h"
#include "explorer/pane/ExplorerConfigEasy.h"

#include <map>
#include <string>
#include <vector>

// The explorer command that takes the active list to its parent folder.
constexpr int kExplorerParentFolderCommand = 15;

class CExplorerLayoutWindowKRVT;
class CZQExplorerZqtlcFileList;
class JX_Menu;

// Makes "Nuova cartella" in the folder, or the first of that name with 01
// to 99 after it that is free, and answers the name; after 99 it tells the
// user and answers the name with 100, which was not made.
std::string CreateNewFolder(const std::string& parent);
// Without any of / : < = > ? \ | (the empty name too).
bool IsValidFileName(const std::string& name);

// It lends its file list to the containers of the titles and fades tabs,
// which show it beside their page ("IDC_ZQTLC1" in their layouts).
class CExplorerConfigEasyKRVT : public CExplorerConfigEasy, public UberDialogSubWindowCreationInterface {
public:
    // Installs the translation handler that asks TranslateSubPath.
    CExplorerConfigEasyKRVT();
    // The name a "translation.ini" beside a file of the program's own
    // folders gives it; false (the file keeps its name) for any other file.
    bool TranslateSubPath(const char* path, std::string* displayName) override;
    // The details columns with the program's own titles; the library's
    // defaults when the string table lacks one of them.
    void SetupListColumns(CZQExplorerZqtlcFileList* list) override;
    void OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString text) override;
    // Enter on a file of a list brings the focused file into the movie, as
    // a double click does; folders the list opens itself. An arrow key that
    // moves to another file previews it once (no arming first), unless the
    // settings keep previews for double clicks. Backspace and Alt+Up take
    // the list of the files tab to the parent folder.
    bool OnKey(const CZQ_Sender& sender, TLCKeyInfo* record) override;
    // A list browsed somewhere watches that folder alone from then on, so
    // that it follows the changes made there.
    void BrowseTo(const char* path, CWnd* listWindow) override;
    // The active list's folder is remembered.
    void OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode) override;

    // The path of the entry under the mouse shows in the status line until
    // the mouse leaves the entries; during a drag the line shows nothing and
    // the movie's view shows where the first file would land.
    bool OnListMouseMove(CZQExplorerZqtlcFileList* list, POINT* point, bool dragging) override;
    // The entry's path for the cell at the client point (its row; -1 off
    // the entries) in the status line, or the line emptied off the entries.
    bool ShowHoverText(CZQExplorerZqtlcFileList* list, POINT client);

    // A drag of a list's items starts from the pressed entry: the movie's
    // view will show where its file would land. A click without a drag on a
    // file of a list that is not a tree previews the file, unless the
    // settings keep previews for double clicks.
    bool OnListBeginDrag(CZQExplorerZqtlcFileEntry* entry) override;
    int OnListButtonUp(CZQ_Sender* sender, POINT* point, CZQExplorerZqtlcFileEntry* target,
                       CZQExplorerZqtlcFileEntry* pressed) override;
    // The dragged items reached the container's screen point. Over the view
    // of a movie inside the main window the view shows where the first file
    // would land; over the explorer nothing changes; elsewhere the view shows
    // its tracks again (a drag on out of the main window would be handed to
    // other programs, which the window layer cannot). False when the first
    // entry's file cannot be had.
    bool OnDragMove(CZQ_ZQTLCDropContainer* dragged);
    // The dragged items were let go at the container's point: the files of
    // those that can be had go to the window there as files from the
    // desktop do (a movie's view places them where it showed them). Refused
    // (false) when the first item is no entry of a list, an entry has no file
    // behind it, or no file can be had.
    bool OnDropItems(CZQ_ZQTLCDropContainer* dropped);
    bool StartOleDrag(CZQ_ZQTLCDropContainer* dragged, UINT*) override { return OnDragMove(dragged); }
    bool OnListItemOpen(CZQ_ZQTLCDropContainer* dropped) override { return OnDropItems(dropped); }
    // Whether the entry's file can be had now (the file of a disc that is
    // not inserted cannot); false for an entry without a file behind it.
    static bool IsEntryAvailable(const CZQExplorerFileEntry* entry, bool fetch);
    // 0 no drag shown, 1 over a view that shows nothing, 2 over a view that
    // shows the drop, 3 off the views.
    int GetDragState() const { return m_dragState; }

    // The right button over a list: the menu of the entry (over free space
    // the small one, in the database its own) with the commands the pane
    // carries out (the looks, selecting every entry, renaming the entry, a
    // new folder in a folder of the disk), and the chosen one run on the list.
    void OnListContextMenu(CZQExplorerZqtlcFileList* list, POINT* screenPoint) override;
    // False when no entry is left.
    bool BuildContextMenu(JX_Menu& menu, CZQExplorerZqtlcFileList* list);
    void RunMenuCommand(CZQExplorerZqtlcFileList* list, UINT command);
    // A name typed over an entry of a folder on disk renames its file (the
    // details look keeps the hidden extension); a name with a character no
    // file name may hold, or one an entry of the list bears in any case,
    // is refused with a message, and an existing file is never replaced.
    void OnListLabelEdit(CZQ_ZQTLCViewItem* item, const char* text) override;

    // The full paths of the active list's selected files, in list order.
    std::vector<std::string> GetSelectedFiles();

    // The explorer commands by number: 0..2 the active list's look (list,
    // details, large icons), 14 every list read again, 15 the active list's
    // parent folder (only while the files tab shows), 16 and 20 the focused
    // or the selected files of every list brought into the movie. Any other
    // number does nothing.
    void ExecuteCommand(int command, bool filesTabShown);

    // The list a container borrows, and the tabbed window it lives in
    // between; the list's place there is its page area.
    void SetLendableFileList(CZQExplorerZqtlcFileList* list, CExplorerLayoutWindowKRVT* home);
    // Made in the container, the list moves into it, so that its layout can
    // place it; a container shown takes it, one hidden or gone gives it back
    // hidden (its tab shows it again).
    bool CreateSubWindow(CWnd* view, HWND* window, UINT* id) override;
    bool ShowSubWindow(CWnd* container, bool show) override;
    bool OnContainerDestroyed() override;
    bool RefreshSubWindow(bool) override { return true; }

private:
    void PreviewClickedFile(CZQExplorerZqtlcFileList* list, POINT* point, CZQExplorerZqtlcFileEntry* item);
    void PreviewKeyedEntry(CZQExplorerZqtlcFileList* list, UINT key);
    CWnd* LendableControl() const;
    void LendFileList(CWnd* container);
    void ReturnFileList();

    // The file action on each file among the entries.
    static void OpenFiles(const std::vector<CZQExplorerFileEntry*>& entries);
    // A double click or Enter: a link to a folder opens that folder in the
    // list, a file gets the file action.
    void ActivateEntry(CZQExplorerZqtlcFileList* list, CZQExplorerFileEntry* entry);

    CZQExplorerZqtlcFileList* m_lendable = nullptr;
    CExplorerLayoutWindowKRVT* m_listHome = nullptr;
    // The pressed entry's path while its drag goes on.
    std::string m_dragged;
    ExplorerDragFeedback m_dragFeedback;
};
