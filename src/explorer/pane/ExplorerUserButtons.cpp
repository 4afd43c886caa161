// Buttons of the user's on the tab tool bars: each opens a folder he chose.
// They follow the tool bar's own buttons, and their ids count down from
// 6666 in the order they show, which is the order they are kept in.
#include "explorer/pane/ExplorerConfigEasyKRVT.h"

#include "explorer/library/FileEntry.h"
#include "explorer/library/FileList.h"
#include "explorer/pane/ExplorerLocationBar.h"
#include "explorer/pane/ExplorerToolBarWindow.h"
#include "explorer/pane/ExplorerViewState.h"

#include "core/PathNames.h"
#include "gui/core/SkinIni.h"

#include <algorithm>
#include "gui/composite/ToolBar.h"
#include "gui/controls/ScrollBar.h"
#include "gui/controls/UniButton.h"

namespace {

constexpr int kFirstUserButtonId = 6666;
constexpr int kUserButtonNames = 9999;

// The number is padded to five digits, so index 7 gives the prefix followed by 00007.
// UserButtonName in the view state code builds the same form, which lets saved buttons be found
// again by name.
std::string LinkButtonName(int index) { return kUserButtonPrefix + FormatPaddedNumber('0', 5, index); }

// The caption of a link: a short location itself, else its last component.
std::string LinkCaptionOf(const std::string& location)
{
    // Up to three characters, such as "C:\", the location is its own caption: cutting it at the
    // separator would leave little or nothing to read.
    if (location.size() <= 3)
        return location;
    const char separator = PathKindSeparator(PathKindOf(location.c_str()));
    std::string path = location;
    // Trailing separators go first, or the last component would be empty. With a backslash as
    // separator, "D:\Media\Clips\" becomes "D:\Media\Clips" and then "Clips".
    while (!path.empty() && (path.back() == separator || path.back() == '/'))
        path.pop_back();
    const size_t last = path.find_last_of(std::string(1, separator) + "/");
    const std::string name = last == std::string::npos ? path : path.substr(last + 1);
    // A location made only of separators is stripped to nothing, so it is shown whole instead.
    return name.empty() ? location : name;
}

} // namespace

// Hands out ids in the given order: the first matching name gets 6666, the next 6665. A name
// without a record, or recorded for another tool bar, is passed over and uses up no id, so the ids
// stay consecutive.
void CExplorerConfigEasy::NumberUserButtons(const std::string& toolBarName, const std::vector<std::string>& order)
{
    int id = kFirstUserButtonId;
    for (const std::string& name : order)
        if (auto button = m_buttons.find(name); button != m_buttons.end() && button->second.toolbar == toolBarName)
            button->second.id = id--;
}

// Works in two ways. With a caption, the location is taken from the caller and given a file system
// scheme unless it is empty. Without one, an empty location is filled from the active list, and
// the caption is derived from the result.
bool CExplorerConfigEasy::AddLinkButton(const std::string& location, const std::string& caption)
{
    CZQ_ToolBar* toolBar = GetLinkToolBar();
    CZQExplorerZqtlcFileList* list = GetActiveExplorerFileList();
    const std::string current = list ? list->GetCurrentPath().GetString() : std::string();
    // A current folder is required even when the caller passes a location. A missing list also
    // leaves the path empty, so list is not null further down.
    if (!toolBar || current.empty())
        return false;
    std::string name;
    // Takes the lowest number whose name the tool bar does not hold yet: with 00000 and 00002
    // present, the new button becomes 00001. A negative result from FindControlDesc means that the
    // name is free.
    for (int index = 0; index < kUserButtonNames && name.empty(); ++index)
        if (const std::string candidate = LinkButtonName(index);
            toolBar->FindControlDesc(candidate.c_str(), nullptr) < 0) {
            name = candidate;
            // This is the index within the chosen name, not the number of buttons: it is 0 when
            // 00000 was free.
            m_userButtonCount = index;
        }
    if (name.empty())
        return false;
    ExplorerUserButtonEntry entry;
    entry.toolbar = GetToolBarName(toolBar);
    if (!caption.empty()) {
        entry.location = location.empty() ? location : AddFileSystemScheme(location);
        entry.caption = caption;
    } else {
        entry.location = location;
        // A selected folder is linked itself; with a file or nothing selected, the link goes to
        // the folder the list shows. The separator is appended before the name so that the two
        // parts join into one path.
        if (entry.location.empty()) {
            const CZQExplorerFileEntry* selected = CZQExplorerZqtlcFileList::GetItemFileEntry(
                list->GetFirstSelectedItem());
            entry.location = AppendSchemeSeparator(current);
            if (selected && selected->IsDirectory())
                entry.location = AppendSchemeSeparator(entry.location + selected->GetFileName().GetString());
        }
        entry.caption = LinkCaptionOf(entry.location);
    }
    return AddUserButton(name, entry);
}

// Looks the tool bar up by its address among the tab records and turns the tab into a name. Null,
// or a tool bar that no tab holds, gives an empty string, which RenumberUserButtons takes as
// nothing to do.
std::string CExplorerConfigEasyKRVT::GetToolBarName(CZQ_ToolBar* toolBar) const
{
    for (const auto& [tab, record] : m_tabToolBars)
        if (toolBar && record.toolBar.get() == toolBar)
            return CExplorerToolBarWindowKRVT::GetToolBarName(tab);
    return std::string();
}

// The way back from a recorded name to a live tool bar. An unknown name yields tab -1 and so null,
// and a tool bar whose window does not exist counts as missing too.
CZQ_ToolBar* CExplorerConfigEasyKRVT::FindTabToolBarNamed(const std::string& name) const
{
    const int tab = CExplorerToolBarWindowKRVT::GetTabOfToolBar(name.c_str());
    CZQ_ToolBar* toolBar = tab > 0 ? GetTabToolBar(tab) : nullptr;
    return toolBar && toolBar->GetSafeHwnd() ? toolBar : nullptr;
}

namespace {

// The tool bar's buttons on its sheet, top to bottom, with their places
// on the sheet.
struct UserButtonSlot {
    std::string name;
    CWnd* window;
    RECT place;
};
// Reads the order from where the windows stand, not from the order of the descriptions, because
// moving a button changes only its window. The tool bar's own buttons are included; callers tell
// the user's apart by name.
std::vector<UserButtonSlot> UserButtonsSheetOrder(CZQ_ToolBar* toolBar)
{
    std::vector<UserButtonSlot> buttons;
    CWnd* sheet = toolBar->GetSheet();
    for (int i = 0; i < toolBar->GetControlDescCount(); ++i) {
        tagsZQBDDControlDesc item;
        CWnd* window = toolBar->GetControlDesc(i, &item) ? toolBar->FindControlByName(item.name.c_str()) : nullptr;
        // Only buttons placed directly on the sheet count, since their places are compared with
        // each other and passed back to MoveWindow in the sheet's coordinates.
        if (!window || !window->GetSafeHwnd() || window->GetParent() != sheet || !dynamic_cast<CZQ_UniButton*>(window))
            continue;
        RECT place{};
        window->GetWindowRect(&place);
        sheet->ScreenToClient(&place);
        buttons.push_back({item.name, window, place});
    }
    // Buttons with the same top keep the order of their descriptions, so the result does not vary
    // between calls.
    std::ranges::stable_sort(
        buttons, [](const UserButtonSlot& a, const UserButtonSlot& b) { return a.place.top < b.place.top; });
    return buttons;
}

} // namespace

// The tool bar must be live and must not hold the name yet. The window comes first, then the
// record, then the numbering, because NumberUserButtons skips names that m_buttons does not have.
bool CExplorerConfigEasyKRVT::AddUserButton(const std::string& name, const ExplorerUserButtonEntry& entry)
{
    CZQ_ToolBar* toolBar = FindTabToolBarNamed(entry.toolbar);
    if (!toolBar || toolBar->FindControlDesc(name.c_str(), nullptr) >= 0)
        return false;
    // The scroll offset is undone before measuring, so that the new place is worked out on an
    // unscrolled sheet.
    toolBar->ScrollSheet(0, -toolBar->GetScrollOffset(false));
    // Below the last button, as far from it as it is from the one before.
    const std::vector<UserButtonSlot> shown = UserButtonsSheetOrder(toolBar);
    RECT place{0, 0, 1, 1};
    if (!shown.empty()) {
        const RECT& last = shown.back().place;
        // Buttons at 0 to 20 and 24 to 44 give a gap of 4, so the new one stands at 48 to 68.
        // Overlapping buttons, or a single one, give a gap of 0.
        const int gap = shown.size() > 1 ? std::max<LONG>(0, last.top - shown[shown.size() - 2].place.bottom) : 0;
        place = {last.left, last.bottom + gap, last.right, last.bottom + gap + (last.bottom - last.top)};
    }
    if (!toolBar->AddButton(entry.caption.c_str(), name.c_str(), &place))
        return false;
    m_buttons[name] = entry;
    (void)UpdateToolBarScrollBar(toolBar, true);
    RenumberUserButtons(toolBar);
    return true;
}

void CExplorerConfigEasyKRVT::RemoveUserButton(const std::string& name)
{
    CZQ_ToolBar* toolBar = m_currentToolBar;
    if (!IsUserButtonName(name) || !toolBar || toolBar->FindControlDesc(name.c_str(), nullptr) < 0)
        return;
    // Kept now because the sheet is scrolled to the top for measuring and must be put back
    // afterwards.
    const int scrolled = m_toolBarScrollPos;
    toolBar->ScrollSheet(0, -toolBar->GetScrollOffset(false));
    // The user buttons below it close the gap.
    const std::vector<UserButtonSlot> shown = UserButtonsSheetOrder(toolBar);
    const auto removed = std::ranges::find(shown, name, &UserButtonSlot::name);
    // The places were taken before any window moved, so each button gets the old place and size of
    // the one above it. With the removed button at 48 and others at 72 and 96, these go to 48 and
    // 72.
    for (auto below = removed; removed != shown.end() && below + 1 != shown.end(); ++below)
        if (IsUserButtonName(below[1].name))
            below[1].window->MoveWindow(&below->place);
    (void)toolBar->RemoveButton(name.c_str(), false);
    m_buttons.erase(name);
    (void)UpdateToolBarScrollBar(toolBar, true);
    // The sheet goes back where the user had scrolled it.
    toolBar->ScrollSheet(0, -scrolled);
    // The position is the negated sheet offset: an offset of -40 is position 40. It is read back
    // from the tool bar so that the scroll bar shows where the sheet really stands.
    m_toolBarScrollPos = -toolBar->GetScrollOffset(false);
    if (CZQ_ScrollBar* bar = toolBar->GetScrollBar())
        (void)bar->SetScrollPos(m_toolBarScrollPos, TRUE);
    RenumberUserButtons(toolBar);
}

// Swaps a user button with the button next to it on the sheet. It returns false at either end and
// beside one of the tool bar's own buttons, so user buttons cannot move in among those.
bool CExplorerConfigEasyKRVT::MoveUserButton(const std::string& name, bool up)
{
    CZQ_ToolBar* toolBar = m_currentToolBar;
    if (!toolBar || !IsUserButtonName(name))
        return false;
    const std::vector<UserButtonSlot> shown = UserButtonsSheetOrder(toolBar);
    const auto button = std::ranges::find(shown, name, &UserButtonSlot::name);
    if (button == shown.end())
        return false;
    // Both ends lead to shown.end(): moving up from the first is caught here, and moving down from
    // the last reaches it by itself.
    const auto neighbour = up ? (button == shown.begin() ? shown.end() : button - 1) : button + 1;
    if (neighbour == shown.end() || !IsUserButtonName(neighbour->name))
        return false;
    // Both keep their sizes; the upper one takes the upper place.
    const RECT& upper = up ? neighbour->place : button->place;
    const RECT& lower = up ? button->place : neighbour->place;
    CWnd* goingUp = up ? button->window : neighbour->window;
    CWnd* goingDown = up ? neighbour->window : button->window;
    const int upperHeight = upper.bottom - upper.top, lowerHeight = lower.bottom - lower.top;
    goingUp->MoveWindow(upper.left, upper.top, lower.right - lower.left, lowerHeight);
    // The gap between the two is kept. With the upper at 0 to 20 and the lower at 24 to 54, the
    // one going up takes 0 to 30 and the other 34 to 54, so the buttons around them need not move.
    goingDown->MoveWindow(lower.left, upper.top + lowerHeight + (lower.top - upper.bottom), upper.right - upper.left,
                          upperHeight);
    RenumberUserButtons(toolBar);
    return true;
}

std::vector<std::string> CExplorerConfigEasyKRVT::UserButtonOrder(CZQ_ToolBar* toolBar) const
{
    std::vector<std::string> order;
    if (toolBar)
        for (const UserButtonSlot& button : UserButtonsSheetOrder(toolBar))
            if (IsUserButtonName(button.name))
                order.push_back(button.name);
    return order;
}

// Must run after the windows have moved and m_buttons is up to date, since the order is read from
// the sheet and the ids are written into the records.
void CExplorerConfigEasyKRVT::RenumberUserButtons(CZQ_ToolBar* toolBar)
{
    const std::string toolBarName = GetToolBarName(toolBar);
    if (toolBarName.empty())
        return;
    // The record keeps the order from now on.
    for (auto& [tab, record] : m_tabToolBars)
        if (record.toolBar.get() == toolBar)
            record.orderKnown = true;
    NumberUserButtons(toolBarName, UserButtonOrder(toolBar));
}
