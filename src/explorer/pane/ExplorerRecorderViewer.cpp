// The recorder's explorer feeding the recorder's own viewer: the files of a
// chosen entry's kind for the viewer to step through, the entry of a file
// selected again as the viewer steps, the keys and mouse messages the
// explorer hands on to the recorder and the bar of its page, and the
// location and the hovered entry shown in the recorder's own lines.
#include "explorer/pane/ExplorerConfigRaduDER.h"

#include "explorer/library/FileEntry.h"
#include "explorer/library/FileList.h"
#include "explorer/library/MainWindow.h"
#include "explorer/pane/ExplorerConfigEasyKRVT.h"
#include "explorer/pane/ExplorerEntryImages.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

#include "core/PathNames.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"
#include "shell/OnlineServices.h"
#include "tvrecorder/MediaCentreHelpers.h"
#include "tvrecorder/Recorder.h"
#include "tvrecorder/VCRContainerBottomBar.h"
#include "tvrecorder/VCRStatusBar.h"

#include <algorithm>

namespace {

// The longest location the recorder's line above the explorer shows whole.
constexpr int kLocationLength = 70;

CZQExplorerFileEntry* FileEntryOf(CZQ_ZQTLCViewItem* item)
{
    CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
    return entry && entry->IsFile() ? entry : nullptr;
}

bool IsAvailable(const CZQExplorerFileEntry* entry) { return CExplorerConfigEasyKRVT::IsEntryAvailable(entry, false); }

} // namespace

bool CExplorerConfigRaduDER::IsShown()
{
    CZQExplorerMainWindow* window = GetMainWindow();
    return window && window->GetSafeHwnd() && ::IsWindowVisible(window->GetSafeHwnd());
}

void CExplorerConfigRaduDER::Show(bool show)
{
    if (CZQExplorerMainWindow* window = GetMainWindow(); window && window->GetSafeHwnd())
        window->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CExplorerConfigRaduDER::Place(const RECT& rect)
{
    if (CZQExplorerMainWindow* window = GetMainWindow(); window && window->GetSafeHwnd())
        window->MoveWindow(&rect, TRUE);
}

std::vector<CZQ_ZQTLCViewItem*> CExplorerConfigRaduDER::CurrentLevelItems(CZQExplorerZqtlcFileList* list)
{
    std::vector<CZQ_ZQTLCViewItem*> items;
    CZQ_ZQTLCViewItem* current = list ? list->GetFocusItem() : nullptr;
    if (!current)
        return items;
    CZQ_ZQTLCViewItem* first = nullptr;
    if (CZQ_ZQTLCViewItem* parent = list->GetParentItem(current)) {
        first = list->GetChildItem(parent);
    } else {
        first = current;
        while (CZQ_ZQTLCViewItem* before = list->GetPrevSibling(first))
            first = before;
    }
    for (CZQ_ZQTLCViewItem* item = first; item; item = list->GetNextSibling(item))
        items.push_back(item);
    return items;
}

void CExplorerConfigRaduDER::SelectFile(std::string path)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    for (CZQ_ZQTLCViewItem* item : CurrentLevelItems(list)) {
        CZQExplorerFileEntry* entry = FileEntryOf(item);
        if (entry && entry->GetFullPath().GetString() == path && IsAvailable(entry)) {
            if (CZQ_ZQTLCView* view = list->GetView())
                view->EnsureItemVisible(item);
            (void)list->SelectItem(item, true, false);
            return;
        }
    }
}

bool CExplorerConfigRaduDER::BuildPlayList(std::vector<std::string>* files, int* index, int* kind)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!files || !index || !kind || !list)
        return false;
    CZQ_ZQTLCViewItem* current = list->GetFocusItem();
    CZQExplorerFileEntry* currentEntry = FileEntryOf(current);
    if (!currentEntry)
        return false;
    *kind = GetEntryIcon(*currentEntry);
    std::vector<CString> selected;
    (void)list->GetSelectedPaths(selected);
    const bool multiple = selected.size() > 1;
    files->clear();
    *index = -1;
    for (CZQ_ZQTLCViewItem* item : CurrentLevelItems(list)) {
        CZQExplorerFileEntry* entry = FileEntryOf(item);
        if (!entry || GetEntryIcon(*entry) != *kind || !IsAvailable(entry))
            continue;
        const std::string path = entry->GetFullPath().GetString();
        if (multiple && std::none_of(selected.begin(), selected.end(),
                                     [&](const CString& chosen) { return path == chosen.GetString(); }))
            continue;
        if (item == current)
            *index = int(files->size());
        files->push_back(path);
    }
    if (multiple)
        *index = 0;
    return *index >= 0 && *index < int(files->size());
}

std::string CExplorerConfigRaduDER::GetSelectedPath()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQExplorerFileEntry* entry = list ? CZQExplorerZqtlcFileList::GetItemFileEntry(list->GetFirstSelectedItem())
                                       : nullptr;
    return entry ? std::string(entry->GetFullPath().GetString()) : std::string();
}

CWnd* CExplorerConfigRaduDER::TreeListWindow(CZQExplorerZqtlcFileList* list)
{
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    CZQTreeListBaseV1_16* control = view ? view->GetControl() : nullptr;
    if (control && control->GetSafeHwnd())
        return control;
    return list;
}

CWnd* CExplorerConfigRaduDER::ListWindow() { return TreeListWindow(GetActiveExplorerFileList()); }

bool CExplorerConfigRaduDER::HasFocus(HWND focus)
{
    CZQExplorerMainWindow* window = GetMainWindow();
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!focus || !window || !list || !list->GetSafeHwnd())
        return false;
    return focus == window->GetSafeHwnd() || focus == list->GetSafeHwnd() ||
           focus == TreeListWindow(list)->GetSafeHwnd();
}

void CExplorerConfigRaduDER::EnsureSelection()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    if (!list || list->GetFirstSelectedItem())
        return;
    const std::vector<CZQ_ZQTLCViewItem*> level = CurrentLevelItems(list);
    if (CZQ_ZQTLCViewItem* first = level.empty() ? list->GetItemAt(0) : level.front())
        (void)list->SelectItem(first, true, false);
}

void CExplorerConfigRaduDER::OnItemActivated(CZQ_ZQTLCViewItem* item)
{
    CZQExplorerFileEntry* entry = FileEntryOf(item);
    if (!entry)
        return;
    std::string path = entry->GetFullPath().GetString();
    if (GetOnlineServices().IsContentPackageFile(path.c_str())) {
        (void)GetOnlineServices().InstallContentPackage(path.c_str());
        return;
    }
    if (IsAlbumShown())
        GetEntryFilePath(entry, &path);
    if (!IsAvailable(entry)) {
        (void)ReportUnavailableFiles({entry});
        return;
    }
    (void)UpdateLocationBarForItem(item);
    if (m_recorder && IsRecorderMode())
        (void)m_recorder->StartExplorerSelection();
}

void CExplorerConfigRaduDER::OnListItemDoubleClicked(CZQ_ZQTLCViewItem* item, CString) { OnItemActivated(item); }

int CExplorerConfigRaduDER::NavigateOk()
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQ_ZQTLCViewItem* current = list ? list->GetFocusItem() : nullptr;
    if (!CZQExplorerZqtlcFileList::GetItemFileEntry(current))
        return 1;
    if (FileEntryOf(current))
        OnItemActivated(current);
    else
        TreeListWindow(list)->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    return 1;
}

void CExplorerConfigRaduDER::HandleListKeyDown(UINT key, UINT, UINT)
{
    CVCRContainerBottomBar* bar = m_recorder ? m_recorder->MediaBar() : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return;
    if (key == VK_SPACE)
        bar->SendMessage(WM_COMMAND, IDC_VCRBAR_PLAY, 0);
    else if (key == VK_PRIOR || key == VK_NEXT)
        (void)bar->OnPageKey(WM_KEYDOWN, key);
}

bool CExplorerConfigRaduDER::PreTranslateMessage(MSG* message)
{
    if (!message)
        return false;
    // The cursor keys move through the recorder, which steps this list as its remote control does.
    if (ForwardRecorderRemoteKey(message->message, message->wParam))
        return true;
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    const bool inList = list && list->GetSafeHwnd() &&
                        (message->hwnd == list->GetSafeHwnd() || ::IsChild(list->GetSafeHwnd(), message->hwnd));
    if (message->message == WM_KEYDOWN && message->wParam == VK_RETURN && list) {
        if (CZQ_ZQTLCViewItem* current = list->GetFocusItem(); FileEntryOf(current)) {
            OnItemActivated(current);
            return true;
        }
    }
    if ((message->message == WM_MOUSEMOVE || message->message == WM_RBUTTONDOWN) && m_recorder &&
        m_recorder->GetSafeHwnd()) {
        POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
        ::ClientToScreen(message->hwnd, &point);
        ::ScreenToClient(m_recorder->GetSafeHwnd(), &point);
        ::PostMessage(m_recorder->GetSafeHwnd(), message->message, message->wParam, MAKELPARAM(point.x, point.y));
    }
    if (message->message == WM_KEYUP && (message->wParam == VK_PRIOR || message->wParam == VK_NEXT) && m_recorder)
        if (CVCRContainerBottomBar* bar = m_recorder->MediaBar())
            (void)bar->OnPageKey(WM_KEYUP, message->wParam);
    if (inList && message->message == WM_KEYDOWN &&
        (message->wParam == VK_SPACE || message->wParam == VK_PRIOR || message->wParam == VK_NEXT) && m_recorder &&
        m_recorder->MediaBar()) {
        HandleListKeyDown(UINT(message->wParam), LOWORD(message->lParam), HIWORD(message->lParam));
        return true;
    }
    return CExplorerConfigEasy::PreTranslateMessage(message);
}

bool CExplorerConfigRaduDER::ShowHoverText(CZQExplorerZqtlcFileList* list, POINT client)
{
    if (!list || !m_recorder || !m_recorder->StatusBar() || !m_recorder->IsStatusBarVisible())
        return false;
    CZQ_ZQTLCViewItem* item = list->HitTestItem(client.x, client.y);
    CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
    const int row = entry ? list->GetItemIndex(item) : -1;
    const int column = -1;
    if (row >= 0) {
        if (row != m_hoverRow || column != m_hoverColumn) {
            m_recorder->SetStatusText(entry->GetFullPath().GetString(), VCR_STATUS_MAIN, VCR_STATUS_COMPACT);
            m_hoverTextShown = true;
        }
    } else if (m_hoverTextShown) {
        m_recorder->SetStatusText("", VCR_STATUS_CLEAR, 0);
        m_hoverTextShown = false;
    }
    m_hoverColumn = column;
    m_hoverRow = row;
    return false;
}

void CExplorerConfigRaduDER::OnListBrowsed(CZQExplorerZqtlcFileList* list, const char* path, int viewMode)
{
    CExplorerConfigEasy::OnListBrowsed(list, path, viewMode);
    // The list's history takes the folder only after this: the line names it as it was browsed.
    if (path && list && list == GetActiveExplorerFileList() && m_recorder && m_recorder->GetSafeHwnd())
        m_recorder->SetExplorerTitle(ShortenPathForDisplay(path, kLocationLength, false));
}

void CExplorerConfigRaduDER::UpdateLocationBar(CZQExplorerPathHistory* history, const char* text, bool add)
{
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    CZQExplorerFileEntry* shown = list ? GetCurrentHistoryEntry(list) : nullptr;
    if (!shown)
        return;
    if (m_recorder && m_recorder->GetSafeHwnd())
        m_recorder->SetExplorerTitle(ShortenPathForDisplay(shown->GetDisplayPath(), kLocationLength, false));
    CExplorerConfigEasy::UpdateLocationBar(history, text, add);
}
