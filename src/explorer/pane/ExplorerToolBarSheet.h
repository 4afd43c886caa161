// The scrolling of a tool bar's button sheet that the explorer variants
// share: its scroll bar's range, the bar followed, and the scroll buttons.
#pragma once

#include "platform/user/WindowData.h"

#include <map>
#include <string>

class CZQ_ToolBar;
class CZQExplorerMainWindow;

// The bar's range is the sheet's height and 10 more, its page the tool
// bar's height; `position` takes the bar's position (0 with `toTop`).
// False without a scroll bar.
bool UpdateToolBarScrollRange(CZQ_ToolBar* toolBar, bool toTop, int& position);
// The sheet follows the scroll bar from `position` to the bar's new one.
void FollowToolBarScrollBar(CZQ_ToolBar* toolBar, const SCROLLINFO* info, int& position);
// A scroll button moves the sheet by the height of its topmost button still
// in sight and the gap, towards the start or the end; the bar follows.
void ScrollToolBarByButton(CZQ_ToolBar* toolBar, bool towardStart, int gap, int& position);

// A tool bar's stored arrangement: values in the layout's rule form replace
// its rules (plain button names, as the store keeps them, leave its own);
// the sheet then scrolls to `scrollPos`. With `position`, for the tool bar
// shown, that takes the sheet's position and the scroll bar shows it.
void RestoreToolBarRules(CZQ_ToolBar* toolBar, const std::map<std::string, std::string>& rules, int scrollPos,
                         int* position);

// The file lists hang on the invisible alignment helper, which the window's
// layout anchors to the folder tree: `shift` moves the helper's right edge
// (and the lists with it) that many pixels right of the tree's left, 0 back
// onto it; the window lays itself out again. False without that rule.
bool ShiftAlignmentHelper(CZQExplorerMainWindow* window, int shift);
