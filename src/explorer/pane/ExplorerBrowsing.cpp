// The location bar of the explorer window: the path box with the recent
// locations, and the back and forward buttons over the active list's
// history.
#include "explorer/pane/ExplorerConfigEasy.h"

#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/library/VideoDiscScanner.h"
#include "explorer/pane/ExplorerLocationBar.h"
#include "gui/controls/ComboBox.h"
#include "audio/ShellServices.h"
#include "music/TarniskInfoInterface.h"

namespace {

// A control the window does not have, or one without a window handle yet, is passed over. The
// window itself must not be null.
void EnableBrowseButton(CZQExplorerMainWindow* window, const char* name, bool enabled)
{
    if (CWnd* button = window->GetControlWindow(name); button && button->GetSafeHwnd())
        button->EnableWindow(enabled);
}

// The skinned box keeps its own caption out of a system box's field: the
// field of an editable box takes the text itself.
void SetPathBoxText(CComboBox* box, const char* text)
{
    // Looks for a direct child of class Edit; a box without one takes the text through its own
    // SetWindowText.
    if (const HWND field = FindWindowEx(box->m_hWnd, nullptr, "Edit", nullptr))
        ::SetWindowText(field, text);
    else
        box->SetWindowText(text);
}

} // namespace

// Null until the window, the control and its handle all exist, so callers have one result to test.
CComboBox* CExplorerConfigEasy::GetPathBox()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    auto* box = window ? dynamic_cast<CZQ_ComboBox*>(window->GetControlWindow("IDC_CBB_EXPPATH")) : nullptr;
    return box && box->GetSafeHwnd() ? box : nullptr;
}

// A null history stands for the active list's; a history of another list is ignored, so a list in
// the background cannot change the bar. A null text leaves the drop-down items as they are and
// refreshes just the field and the two buttons. With add set, the text first joins the recent
// locations.
void CExplorerConfigEasy::UpdateLocationBar(CZQExplorerPathHistory* history, const char* text, bool add)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    CComboBox* box = GetPathBox();
    if (!active || !active->GetPathHistory() || !box || (history && history != active->GetPathHistory()))
        return;
    history = active->GetPathHistory();
    if (text) {
        box->ResetContent();
        // The new location is added before the recent ones are read below, so the rebuilt box
        // already holds it.
        if (const std::string shown = ConvertLocationDisplay(text, false); add && !shown.empty())
            AddRecentExplorerLocation(AppendSchemeSeparator(shown));
        // Each item reads as the list's entries do and keeps its location's index.
        const std::vector<std::string>& recent = RecentExplorerLocations();
        for (size_t i = 0; i < recent.size(); ++i) {
            if (recent[i].empty())
                continue;
            std::string item = recent[i];
            (void)FormatPathForDisplay(&item);
            // Empty locations are skipped, so an item's position can differ from its index: of
            // "a", "" and "b", the last becomes the second item but keeps index 2.
            box->SetItemData(box->AddString(item.c_str()), ZQCB_DATA_ENABLE | DWORD_PTR(i));
        }
    }
    // The field follows the history's current entry, not the text passed in; without a current
    // entry it is emptied.
    CZQExplorerFileEntry* current = history->GetCurrentEntry();
    std::string shown = current ? ConvertLocationDisplay(current->GetFullPath().GetString(), false) : std::string();
    if (!shown.empty() && (shown.back() == '\\' || shown.back() == '/' || shown.back() == '\n'))
        shown.pop_back();
    // The field reads as the list's items do, without the file system's prefix.
    (void)FormatPathForDisplay(&shown);
    SetPathBoxText(box, shown.c_str());
    CZQExplorerMainWindow* window = GetMainWindow();
    EnableBrowseButton(window, "IDC_BTN_EXPBROWSEPREV", history->CanStep(false));
    EnableBrowseButton(window, "IDC_BTN_EXPBROWSENEXT", history->CanStep(true));
}

// Passes add as true, unlike the two history handlers below, so the item's location joins the
// recent ones. An item that is no file entry, or belongs to no file list, changes nothing.
int CExplorerConfigEasy::UpdateLocationBarForItem(CZQ_ZQTLCViewItem* item)
{
    auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    auto* list = shown ? dynamic_cast<CZQExplorerZqtlcFileList*>(shown->GetList()) : nullptr;
    if (list && shown->GetEntry())
        UpdateLocationBar(list->GetPathHistory(), shown->GetEntry()->GetFullPath(), true);
    return 0;
}

// The base class handles the event first. The sender's m_pSender must be a path history, since the
// cast is unchecked.
void CExplorerConfigEasy::OnHistoryPathAdded(CZQ_Sender* sender, const char* path)
{
    CZQExplorerConfig::OnHistoryPathAdded(sender, path);
    if (sender)
        UpdateLocationBar(static_cast<CZQExplorerPathHistory*>(sender->m_pSender), path, false);
}

void CExplorerConfigEasy::OnHistoryPositionChanged(CZQ_Sender* sender, int position)
{
    CZQExplorerConfig::OnHistoryPositionChanged(sender, position);
    auto* history = sender ? static_cast<CZQExplorerPathHistory*>(sender->m_pSender) : nullptr;
    // The list went there and made it the newest recent location: the box's
    // list shows that.
    CZQExplorerFileEntry* reached = history ? history->GetEntryAt(position) : nullptr;
    // Without an entry at this position the text is null, and the drop-down items stay as they
    // were.
    UpdateLocationBar(history, reached ? reached->GetFullPath().GetString() : nullptr, false);
}

void CExplorerConfigEasy::BrowseTo(const char* path, CWnd* listWindow)
{
    StopThumbnailPass();
    {
        // The inner block ends the wait cursor before the help tip is shown.
        ScopedWaitCursor waiting;
        CZQExplorerConfig::BrowseTo(path, listWindow);
    }
    m_currentFolder = path ? path : "";
    ShowFolderHelpTip(m_currentFolder, std::string());
    // Watching a folder appends its separator: the pane's folder stays as given.
    std::string watched = m_currentFolder;
    // WatchFolder may change the string it gets, hence the copy. A null or empty path leaves no
    // folder to watch.
    if (!watched.empty())
        (void)WatchFolder(&watched, false);
}

namespace {
// One switch for the whole program: every pane and list asks the same flag.
bool discFileView = false;
} // namespace

// With honourFileView set and the file view on, the answer is false without looking at the folder.
// With honourFileView false the switch has no say.
bool CExplorerConfigEasy::IsDiscFolder(const std::string& folder, bool honourFileView)
{
    std::string disc;
    return !(honourFileView && discFileView) && IsVideoDiscFolder(folder, disc);
}

bool CExplorerConfigEasy::IsDiscFileViewOn() { return discFileView; }

void CExplorerConfigEasy::ToggleDiscFileView()
{
    // Flipped before the lists refresh, so that a call to IsDiscFolder during the refresh gets the
    // new state. The loop ends at the first index without a list.
    discFileView = !discFileView;
    for (int i = 0; CZQExplorerZqtlcFileList* list = GetFileListAt(i); ++i)
        (void)list->Refresh();
}

CTarniskInfoInterface* CExplorerConfigEasy::AsLoopCollectionInterface()
{
    // A cross cast: null unless the actual object also implements the interface.
    return dynamic_cast<CTarniskInfoInterface*>(this);
}

// Outside the file system the base class is not asked and the result is false.
bool CExplorerConfigEasy::RefreshList(CZQExplorerZqtlcFileList* list, const std::string* changedFolder)
{
    return GetCurrentPathKind() == FileSystemPath && CZQExplorerConfig::RefreshList(list, changedFolder);
}

void CExplorerConfigEasy::StepActiveHistory(bool forward)
{
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (active && active->GetPathHistory())
        (void)active->GetPathHistory()->Step(forward);
}

void CExplorerConfigEasy::OnPathSelected()
{
    CComboBox* box = GetPathBox();
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    const int chosen = box ? box->GetCurSel() : CB_ERR;
    if (!active || chosen == CB_ERR)
        return;
    // The item's text is shortened for display, so the location is found through the recent list
    // and then converted back from its display form.
    active->Navigate(ConvertLocationDisplay(PathBoxItemLocation(box, chosen, RecentExplorerLocations()), true).c_str());
}

// True means the key was used, even when the location does not exist: the field then goes back to
// the current folder. False, without a box or an active list, lets the key go on.
bool CExplorerConfigEasy::BrowseToTypedLocation()
{
    CComboBox* box = GetPathBox();
    CZQExplorerZqtlcFileList* active = GetActiveExplorerFileList();
    if (!box || !active)
        return false;
    CString typed;
    box->GetWindowText(typed);
    const std::string location = ConvertLocationDisplay(typed.GetString(), true);
    if (!location.empty() && ExplorerPathExists(location.c_str()))
        active->Navigate(location.c_str());
    else
        UpdateLocationBar(nullptr, nullptr, false);
    return true;
}

bool CExplorerConfigEasy::PreTranslateMessage(MSG* message)
{
    CComboBox* box = GetPathBox();
    // The key may be sent to the box or to the edit field directly inside it. While the list is
    // dropped down, Return and Escape are not taken here and stay with the list.
    const bool inField = box && message && message->message == WM_KEYDOWN && !box->GetDroppedState() &&
                         (message->hwnd == box->GetSafeHwnd() || ::GetParent(message->hwnd) == box->GetSafeHwnd());
    if (inField && message->wParam == VK_RETURN)
        return BrowseToTypedLocation();
    // Escape gives up what was typed.
    if (inField && message->wParam == VK_ESCAPE) {
        UpdateLocationBar(nullptr, nullptr, false);
        return true;
    }
    // Comes after the field's own keys, because PreTranslateKey returns false at once while an
    // edit field has the focus.
    return PreTranslateKey(message);
}
