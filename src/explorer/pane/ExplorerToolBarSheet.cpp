/*
 * Keeps three things in step: the offset of a tool bar's button sheet, the scroll bar beside it
 * and the caller's `position`. The offset is zero or negative once scrolled down, while `position`
 * is its negation, so signs flip wherever one is turned into the other. The range is set first,
 * then bar moves and button clicks shift the sheet by differences. Stored arrangements are parsed
 * into anchor rules, put into the tool bar's layout and followed by a scroll to the saved place. A
 * separate helper rewrites one anchor rule of the main window and lays the window out again.
 */
#include "explorer/pane/ExplorerToolBarSheet.h"

#include "explorer/library/MainWindow.h"

#include "gui/composite/ToolBar.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/UniButton.h"
#include "gui/core/GuiLibrary.h"
#include "gui/core/LayoutManager.h"
#include "gui/core/StringAndIntTable.h"

#include <cstdlib>
#include <vector>

bool UpdateToolBarScrollRange(CZQ_ToolBar* toolBar, bool toTop, int& position)
{
    CZQ_ScrollBar* bar = toolBar ? toolBar->GetScrollBar() : nullptr;
    if (!bar || !bar->GetSafeHwnd())
        return false;
    const RECT sheet = toolBar->GetSheetRect();
    RECT window{};
    toolBar->GetWindowRect(&window);
    SCROLLINFO info{};
    // The position is read before the mask is widened, so writing the structure back keeps the bar
    // where it was; if the read fails, the zeroed structure yields 0.
    info.cbSize = sizeof info;
    (void)bar->GetScrollInfo(&info, SIF_POS);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // A sheet 500 high in a tool bar 200 high gives a range of 0 to 510 and a page of 200; by the
    // Win32 rule the last reachable position is then 510 - 200 + 1 = 311.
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
    // ScrollSheet takes a difference, not a target: going from position 40 to 100 passes -60,
    // which moves the sheet up.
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
    // Without a visible button the rectangle stays empty and the step is the gap alone. A button
    // 48 high with a gap of 4 gives 52, positive towards the start and negative towards the end.
    const int step = int(first.bottom - first.top) + gap;
    toolBar->ScrollSheet(0, towardStart ? step : -step);
    // Read back from the sheet instead of added up from the step, so position and bar show where
    // the sheet really stands.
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
    // Working on a copy keeps the rule's anchors as they are; just the four values change before
    // it goes back at the same index.
    AnchorRule rule = *found;
    rule.values[0] = rule.values[1] = rule.values[3] = 0;
    rule.values[2] = -shift;
    (void)layout->ReplaceRule(position, rule);
    RECT client{};
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    window->GetClientRect(&client);
    (void)window->ApplyLayout(client.right, client.bottom);
    return true;
}

namespace {

// A stored rule of a tool bar's button: the item, its reference, the four
// anchors and the size flags by their names, then the four offsets (all or
// none). False for a value that is not one, as a plain control name.
struct ToolBarRule {
    std::string item, reference;
    DWORD anchors[4] = {};
    DWORD flags = 0;
    int offsets[4] = {};
};

bool ParseToolBarRule(const std::string& value, ToolBarRule& rule)
{
    std::vector<std::string> fields;
    for (size_t start = 0;;) {
        const size_t comma = value.find(',', start);
        std::string field = value.substr(start, comma - start);
        // Blanks go from inside a field too, not just from its ends.
        std::erase_if(field, [](char c) { return c == ' ' || c == '\t'; });
        fields.push_back(std::move(field));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // Seven fields are the minimum: item, reference, four anchors and the size flags. A plain name
    // has one field and fails here.
    if (fields.size() < 7)
        return false;
    CZQStringAndIntTable* names = GetStringAndIntTable();
    const auto flagsOf = [names](const std::string& text) {
        int value = 0;
        if (names)
            (void)names->ParseFlags(text.c_str(), &value);
        return DWORD(value);
    };
    rule.item = fields[0];
    rule.reference = fields[1];
    for (size_t i = 0; i < 4; ++i)
        rule.anchors[i] = flagsOf(fields[2 + i]);
    rule.flags = flagsOf(fields[6]);
    // Anchors alternate between horizontal and vertical edges. Each must be 0 or exactly one edge,
    // so left and right combined is refused.
    const auto across = [](DWORD a) { return a == 0 || a == ZQGUI_LEFT || a == ZQGUI_RIGHT; };
    const auto down = [](DWORD a) { return a == 0 || a == ZQGUI_TOP || a == ZQGUI_BOTTOM; };
    if (!across(rule.anchors[0]) || !down(rule.anchors[1]) || !across(rule.anchors[2]) || !down(rule.anchors[3]) ||
        (rule.flags != 0 && !(rule.flags & (ZQGUI_SIZEX | ZQGUI_SIZEY))))
        return false;
    // Offsets sit in fields 7 to 10. With 8 to 10 fields in total they all stay 0, and fields past
    // the eleventh are ignored.
    if (fields.size() >= 11)
        for (size_t i = 0; i < 4; ++i)
            rule.offsets[i] = atoi(fields[7 + i].c_str());
    return true;
}

} // namespace

// The scroll amount is the target offset less the present one: at offset -30 with `scrollPos` 100
// it is -100 + 30 = -70, which leads to -100.
void RestoreToolBarRules(CZQ_ToolBar* toolBar, const std::map<std::string, std::string>& rules, int scrollPos,
                         int* position)
{
    if (!toolBar)
        return;
    if (CZQLayoutManager* layout = toolBar->GetLayoutManager()) {
        // All values are parsed before anything is cleared, since the old rules may go only when
        // there is at least one to replace them.
        std::vector<ToolBarRule> valid;
        for (const auto& [key, value] : rules)
            if (ToolBarRule rule; ParseToolBarRule(value, rule))
                valid.push_back(std::move(rule));
        // The order the store keeps is the buttons' names alone: those leave
        // the arrangement the tool bar has.
        if (!valid.empty())
            (void)layout->ClearRules();
        // Rules are added in the order of the map's keys. The call takes the reference before the
        // item, the reverse of the stored form.
        for (const ToolBarRule& rule : valid)
            (void)layout->AddAnchorRule(layout->GetCurrentSet(), toolBar->FindControlByName(rule.reference.c_str()),
                                        toolBar->FindControlByName(rule.item.c_str()), rule.anchors[0], rule.anchors[1],
                                        rule.anchors[2], rule.anchors[3], rule.flags, rule.offsets[0], rule.offsets[1],
                                        rule.offsets[2], rule.offsets[3]);
    }
    // The sheets scroll down, not across.
    toolBar->ScrollSheet(0, -scrollPos - toolBar->GetScrollOffset(false));
    if (position) {
        *position = -toolBar->GetScrollOffset(false);
        if (CZQ_ScrollBar* bar = toolBar->GetScrollBar())
            (void)bar->SetScrollPos(*position, TRUE);
    }
}
