#include "explorer/pane/ExplorerToolBarSheet.h"

#include "explorer/library/MainWindow.h"

#include "gui/composite/ToolBar.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/UniButton.h"

bool UpdateToolBarScrollRange(CZQ_ToolBar* toolBar, bool toTop, int& position)
{
    CZQ_ScrollBar* bar = toolBar ? toolBar->GetScrollBar() : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return false;
    const RECT sheet = toolBar->GetSheetRect();
    RECT window{};
    toolBar->GetWindowRect(&window);
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    (void)bar->GetScrollInfo(&info, SIF_POS);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = int(sheet.bottom - sheet.top) + 10;
    info.nPage = UINT(window.bottom - window.top);
    if (toTop)
        info.nPos = 0;
    (void)bar->SetScrollInfo(&info, TRUE);
    position = info.nPos;
    return true;
}

void FollowToolBarScrollBar(CZQ_ToolBar* toolBar, const SCROLLINFO* info, int& position)
{
    if (!toolBar || !info || info->nPos == position)
        return;
    toolBar->ScrollSheet(0, position - info->nPos);
    position = info->nPos;
}

void ScrollToolBarByButton(CZQ_ToolBar* toolBar, bool towardStart, int gap, int& position)
{
    if (!toolBar)
        return;
    RECT first{};
    if (CZQ_UniButton* button = toolBar->GetFirstVisibleButton(false))
        button->GetWindowRect(&first);
    const int step = int(first.bottom - first.top) + gap;
    toolBar->ScrollSheet(0, towardStart ? step : -step);
    position = -toolBar->GetScrollOffset(false);
    if (CZQ_ScrollBar* bar = toolBar->GetScrollBar())
        (void)bar->SetScrollPos(position, TRUE);
}

bool ShiftAlignmentHelper(CZQExplorerMainWindow* window, int shift)
{
    CZQLayoutManager* layout = window ? window->GetLayoutManager() : nullptr;
    CWnd* tree = window ? window->GetControlWindow("IDC_ZQTLC1") : nullptr;
    CWnd* helper = window ? window->GetControlWindow("IDC_STC_EXPALIGNMENTHELPER") : nullptr;
    int position = 0;
    AnchorRule* found = layout && tree && helper ? layout->FindRule(helper, tree, &position) : nullptr;
    if (!found)
        return false;
    AnchorRule rule = *found;
    rule.values[0] = rule.values[1] = rule.values[3] = 0;
    rule.values[2] = -shift;
    (void)layout->ReplaceRule(position, rule);
    RECT client{};
    window->GetClientRect(&client);
    (void)window->ApplyLayout(client.right, client.bottom);
    return true;
}
