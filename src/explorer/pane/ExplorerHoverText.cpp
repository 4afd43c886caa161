// The status line's report of the entry the mouse rests on.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileList.h"
#include "gui/composite/TreeListCtrl.h"
#include "gui/composite/TreeListView.h"

#include "core/MainFrameServices.h"
#include "core/PathNames.h"

namespace {

// The longest path the status line shows whole.
constexpr int kHoverPathLength = 70;

} // namespace

bool CExplorerConfigEasy::OnListMouseMove(CZQExplorerZqtlcFileList* list, POINT* point, bool dragging)
{
    // A drag's moves are the list's drag of its items (OnDragMove).
    if (dragging)
        return true;
    CZQ_ZQTLCView* view = list ? list->GetView() : nullptr;
    CWnd* control = view ? view->GetControl() : nullptr;
    if (!control || !point)
        return false;
    POINT client = *point;
    control->ScreenToClient(&client);
    return ShowHoverText(list, client);
}

bool CExplorerConfigEasyKRVT::ShowHoverText(CZQExplorerZqtlcFileList* list, POINT client)
{
    CZQ_ZQTLCViewItem* item = list ? list->HitTestItem(client.x, client.y) : nullptr;
    CZQExplorerFileEntry* entry = CZQExplorerZqtlcFileList::GetItemFileEntry(item);
    const int row = entry ? list->GetItemIndex(item) : -1;
    const int column = -1;
    if (row >= 0 && (row != m_hoverRow || column != m_hoverColumn)) {
        const std::string path = ShortenPathForDisplay(entry->GetFullPath(), kHoverPathLength, false);
        GetMainFrameServices().SetStatusText(path.c_str());
        m_hoverTextShown = true;
    } else if (row < 0 && m_hoverTextShown) {
        GetMainFrameServices().SetStatusText("");
        m_hoverTextShown = false;
    }
    m_hoverColumn = column;
    m_hoverRow = row;
    return false;
}
