// Entries dragged out of the explorer's lists: the movie's view shows where
// the first file would land while the drag goes on, and the files go to the
// window where the items are let go.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "gui/composite/TreeListViewItem.h"

#include "core/MainFrameServices.h"
#include "editing/ExplorerFiles.h"
#include "listeners/AudioEngineServices.h"
#include "model/ExplorerServices.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/DropFiles.h"
#include "platform/user/Input.h"
#include "platform/user/Window.h"

namespace {

enum DragState { kNoDragShown = 0, kOverQuietView = 1, kViewShowsDrop = 2, kOffTheViews = 3 };
constexpr UINT kDragCursor = 849;

bool InsideMainWindow(POINT screen)
{
    HWND main = GetMainFrameServices().GetMainFrameHwnd();
    RECT frame{};
    return main && ::GetWindowRect(main, &frame) && PtInRect(&frame, screen);
}

// The movie whose view (or one of its draw-mode windows, or a window in
// them) is under the point.
ProjektInfo* MovieUnder(POINT screen)
{
    for (HWND part = ::WindowFromPoint(screen); part; part = ::GetParent(part))
        if (ProjektInfo* movie = FindVIPOfWindow(CWnd::FromHandle(part)))
            return movie;
    return nullptr;
}

CZQExplorerFileEntry* EntryOf(CZQ_ZQTLCViewItem* item)
{
    auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
    return shown ? shown->GetEntry() : nullptr;
}

} // namespace

bool CExplorerConfigEasyKRVT::IsEntryAvailable(const CZQExplorerFileEntry* entry, bool fetch)
{
    auto* file = entry ? dynamic_cast<IFileResultBase*>(entry->ScannerItem()) : nullptr;
    return file && file->IsAvailable(fetch);
}

bool CExplorerConfigEasyKRVT::OnListBeginDrag(CZQExplorerZqtlcFileEntry* item)
{
    m_dragFeedback.End();
    m_dragged.clear();
    m_dragState = kNoDragShown;
    CZQExplorerFileEntry* entry = item ? item->GetEntry() : nullptr;
    if (!entry || (entry->ScannerItem() && !dynamic_cast<IFileResultBase*>(entry->ScannerItem())))
        return false;
    m_dragged = entry->GetFullPath().GetString();
    // An album's file is dragged as its local copy, fetched now; one that
    // cannot be had is not dragged at all.
    if (IsAlbumShown()) {
        GetEntryFilePath(entry, &m_dragged);
        if (!IsEntryAvailable(entry, true)) {
            m_dragged.clear();
            return false;
        }
    }
    ::SetCursor(::LoadCursor(nullptr, MAKEINTRESOURCE(kDragCursor)));
    return true;
}

bool CExplorerConfigEasyKRVT::OnDragMove(CZQ_ZQTLCDropContainer* dragged)
{
    if (!dragged)
        return false;
    const POINT point = dragged->GetPoint();
    if (InsideMainWindow(point) && MovieUnder(point)) {
        if (!m_dragged.empty() && m_dragFeedback.Move(m_dragged, point))
            m_dragState = kViewShowsDrop;
        else
            m_dragState = kOverQuietView;
        return true;
    }
    if (GetExplorerServices().IsScreenPointOverExplorer(point.x, point.y) || m_dragState == kOffTheViews)
        return true;
    m_dragState = kOffTheViews;
    m_dragFeedback.End();
    if (!IsEntryAvailable(EntryOf(dragged->GetFirst()), true))
        return false;
    // Out of the main window the files go on to other programs' windows.
    if (!InsideMainWindow(point)) {
        m_dragState = kNoDragShown;
        (void)DragFilesToDesktop(DraggedFiles(dragged));
    }
    return true;
}

bool CExplorerConfigEasyKRVT::StartOleDrag(CZQ_ZQTLCDropContainer* dragged, UINT* cursor)
{
    const bool goesOn = OnDragMove(dragged);
    if (cursor && m_dragState == kOverQuietView)
        *cursor = kDragCursor;
    return goesOn;
}

std::vector<std::string> CExplorerConfigEasyKRVT::DraggedFiles(CZQ_ZQTLCDropContainer* dragged)
{
    // Other programs get an album's files as their local copies.
    std::vector<std::string> files;
    for (CZQ_ZQTLCViewItem* item = dragged->GetFirst(); item; item = dragged->GetNext(item))
        if (CZQExplorerFileEntry* entry = EntryOf(item); IsEntryAvailable(entry, true)) {
            std::string path = entry->GetFullPath().GetString();
            GetEntryFilePath(entry, &path);
            files.push_back(path);
        }
    return files;
}

bool CExplorerConfigEasyKRVT::OnDropItems(CZQ_ZQTLCDropContainer* dropped)
{
    if (!dropped)
        return false;
    ::ReleaseCapture();
    std::vector<CZQExplorerFileEntry*> entries;
    for (CZQ_ZQTLCViewItem* item = dropped->GetFirst(); item; item = dropped->GetNext(item)) {
        auto* shown = dynamic_cast<CZQExplorerZqtlcFileEntry*>(item);
        if (!shown) {
            if (entries.empty())
                return false;
            continue;
        }
        CZQExplorerFileEntry* entry = shown->GetEntry();
        if (!entry || !dynamic_cast<IFileResultBase*>(entry->ScannerItem()))
            return false;
        entries.push_back(entry);
    }
    if (entries.empty())
        return false;
    GetAudioEngineServices().StopPlaying();
    (void)UpdateLocationBarForItem(dropped->GetFirst());
    // The album's files are fetched here first.
    if (IsAlbumShown() && !IsEntryAvailable(entries.front(), true))
        return false;
    std::vector<std::string> files;
    std::vector<CZQExplorerFileEntry*> missing;
    for (CZQExplorerFileEntry* entry : entries) {
        if (!IsEntryAvailable(entry, true)) {
            missing.push_back(entry);
            continue;
        }
        std::string path = entry->GetFullPath().GetString();
        GetEntryFilePath(entry, &path);
        files.push_back(path);
    }
    // The files land where the view showed the first one.
    POINT at = dropped->GetPoint();
    m_dragFeedback.End(files.empty() ? nullptr : &at);
    m_dragState = kNoDragShown;
    (void)ReportUnavailableFiles(missing);
    if (files.empty())
        return false;
    std::vector<std::string> classified;
    std::vector<int32_t> types;
    DropCounters counters;
    // Only the user's cancel refuses: a folder with nothing to place still
    // goes to another window as itself.
    if (ExpandDroppedFiles(classified, types, &counters, files) == E_ABORT ||
        ReduceDroppedFileList(counters, classified, types) == E_ABORT)
        return false;
    if (SUCCEEDED(HandleExplorerDragDrop(classified, types)))
        return true;
    if (ProjektInfo* movie = MovieUnder(at); movie && movie->pi_View) {
        const bool pictures = counters.defaultKind > 1 && counters.defaultKind == counters.others;
        return !classified.empty() && DropOnMovie(movie, classified, types, pictures, at);
    }
    // Off the program's windows but on its screen lies the desktop; beyond
    // the screen the files went to another program while they were dragged.
    HWND target = ::WindowFromPoint(at);
    RECT screen{};
    if (!target && ::GetWindowRect(::GetDesktopWindow(), &screen) && PtInRect(&screen, at))
        target = ::GetDesktopWindow();
    POINT client = at;
    if (target)
        ::ScreenToClient(target, &client);
    DropEntriesOnWindow(target, client.x, client.y, files);
    return true;
}
