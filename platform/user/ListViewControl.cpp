// The list view's window object in report mode: rows under a header child.
#include "platform/user/ControlSupport.h"
#include "platform/user/Input.h"
#include "platform/user/ListView.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace tev::user {

namespace {

// Runs a report-mode list: it keeps the rows in a vector, leaves column widths and formats to a
// header child window, and turns window messages into row changes, scrolling and painting. Handle
// is the entry point and passes messages to the helpers. Cell geometry is asked of the header
// whenever it is needed, and m_subItems translates a header index into the sub-item whose text is
// shown. State changes made after a row is in the list go through ChangeState, which lets the
// parent refuse them; scrolling goes through SetTop and SetLeft, which clamp. Changed brings the
// scroll bars in line and repaints.
constexpr int kHeaderId = 0;
// State bits a caller may change; Insert, SetItem and LVM_SETITEMSTATE cut the caller's stateMask
// down to these.
constexpr UINT kStateMask = LVIS_FOCUSED | LVIS_SELECTED | LVIS_STATEIMAGEMASK;
// In pixels. CheckBoxRect and the label indent in Paint both build on it.
constexpr int kCheckBoxSize = 13;
// The state image index sits in bits 12 to 15, so index 1 gives 0x1000 here and index 2 gives
// 0x2000 below.
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);

// One item. `texts` and `asked` have equal length and grow together in StoreText, so they may be
// shorter than the number of columns.
struct Row {
    std::vector<std::string> texts; // by sub-item
    std::vector<bool> asked;        // the text comes from LVN_GETDISPINFO
    // -1 means no image; Paint draws an icon only from 0 up.
    int image = -1;
    // The caller's lParam: handed to the sort callback and sent along in notifications.
    LPARAM data = 0;
    // LVIS_ bits, with the check box kept in the state image bits.
    UINT state = 0;
};

class ListViewControl : public ControlBase {
public:
    explicit ListViewControl(HWND hwnd) : ControlBase(hwnd) {}
    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    int Count() const { return static_cast<int>(m_rows.size()); }
    bool Valid(int i) const { return i >= 0 && i < Count(); }
    int Columns() const { return static_cast<int>(SendMessage(m_header, HDM_GETITEMCOUNT, 0, 0)); }
    int HeaderHeight() const;
    int RowHeight() const;
    // Whole rows that fit below the header: a client height of 200, a header of 20 and rows of 18
    // give 180 / 18 = 10. At least 1, so that a tiny window still has a page to scroll by.
    int PerPage() const { return std::max(1, (Client().bottom - HeaderHeight()) / RowHeight()); }
    RECT RowRect(int i) const;
    RECT CellRect(int i, int sub) const;
    int RowAt(POINT p) const;
    int SubItemAt(POINT p) const;
    std::string Text(int i, int sub) const;
    void StoreText(Row& row, int sub, LPCSTR text) const;
    // Changes the state bits of `mask`, with LVN_ITEMCHANGING/CHANGED; false when refused.
    bool ChangeState(int i, UINT state, UINT mask);
    void SelectOnly(int i);
    void Focus(int i, bool select, bool extend);
    void EnsureVisible(int i);
    void SetTop(int top);
    void SetLeft(int left);
    int TotalWidth() const;
    void Changed();
    void Layout();
    LRESULT NotifyItem(UINT code, int i, int sub = 0, POINT at = {}) const;
    LRESULT Insert(const LVITEM& item);
    bool Delete(int i);
    bool SetItem(const LVITEM& item);
    bool GetItem(LVITEM* item) const;
    int NextItem(int start, UINT flags) const;
    int Find(int start, const LVFINDINFO& info) const;
    bool HasCheckBoxes() const { return (m_exStyle & LVS_EX_CHECKBOXES) != 0; }
    // The check box of row i (in its first cell).
    RECT CheckBoxRect(int i) const;
    void ToggleCheck(int i);
    void PaintCheckBox(HDC dc, int i) const;
    void Click(UINT msg, WPARAM keys, POINT p);
    void Key(UINT vk);
    int AutoWidth(int column, bool useHeader) const;
    void Paint(HDC dc) override;
    void FontChanged() override;

    HWND m_header = nullptr;
    std::vector<Row> m_rows;
    // Runs parallel to the header's items by index, not by display position. Inserting or deleting
    // a column must change both, otherwise clicks and texts go to the wrong sub-item.
    std::vector<int> m_subItems; // column -> sub-item
    // Index of the first row shown. Scrolling down is counted in whole rows, while m_left counts
    // pixels.
    int m_top = 0;
    int m_left = 0;  // columns scrolled out on the left, in pixels
    // Insert and Delete shift it along with its row; -1 means there is none.
    int m_mark = -1; // the selection mark shift-clicks extend from
    DWORD m_exStyle = 0;
    COLORREF m_back = CLR_DEFAULT, m_text = CLR_DEFAULT, m_textBack = CLR_NONE;
    HIMAGELIST m_small = nullptr, m_normal = nullptr, m_stateImages = nullptr;
    // Set before the repaint on WM_SETFOCUS and WM_KILLFOCUS; Paint takes the selection colour and
    // the focus rectangle from it.
    bool m_focus = false;
};

int ListViewControl::HeaderHeight() const
{
    // A list without a visible header (LVS_NOCOLUMNHEADER) still has the header window, because
    // the columns live there. It just takes no height, and the rows start at 0.
    if (!m_header || !(GetWindowLong(m_header, GWL_STYLE) & WS_VISIBLE))
        return 0;
    RECT r;
    GetWindowRect(m_header, &r);
    return r.bottom - r.top;
}

int ListViewControl::RowHeight() const
{
    TextMeasure measure(Font());
    int cx = 0, cy = 0;
    if (m_small)
        ImageList_GetIconSize(m_small, &cx, &cy);
    // The larger of text and icon plus their margins: a line of 13 with icons of 16 gives max(17,
    // 17) = 17, icons of 32 give 33. The 4 added to the line height also matters because the
    // result is used as a divisor.
    return std::max(measure.LineHeight() + 4, cy + 1);
}

// Pure arithmetic: i need not be an existing row, and TotalWidth relies on that. Rows above m_top
// get a top that lies under or above the header.
RECT ListViewControl::RowRect(int i) const
{
    int top = HeaderHeight() + (i - m_top) * RowHeight();
    int right = 0;
    for (int c = 0; c < Columns(); ++c) {
        RECT r{};
        SendMessage(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r));
        // The display order of the columns can differ from their index order, so the last index
        // need not be the rightmost column; the largest right edge is the width.
        right = std::max<int>(right, r.right);
    }
    return RECT{-m_left, top, right - m_left, top + RowHeight()};
}

// `column` is a header index, not a sub-item; callers that hold a sub-item look up its column in
// m_subItems first.
RECT ListViewControl::CellRect(int i, int column) const
{
    RECT r{}, row = RowRect(i);
    SendMessage(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&r));
    // The header's rectangles count from its own left edge, which Layout moves out by m_left;
    // subtracting m_left turns them into list coordinates.
    return RECT{r.left - m_left, row.top, r.right - m_left, row.bottom};
}

// Returns -1 over the header, below the last row and to the right of the last column, so a click
// in the blank area beside a row counts as a click on nothing.
int ListViewControl::RowAt(POINT p) const
{
    if (p.y < HeaderHeight())
        return -1;
    int i = m_top + (p.y - HeaderHeight()) / RowHeight();
    RECT row = Valid(i) ? RowRect(i) : RECT{};
    return Valid(i) && p.x < row.right ? i : -1;
}

// Adds m_left to the point to compare it with the header's unscrolled rectangles. With m_left 40,
// a click at x 70 is looked up at 110. Returns the sub-item, not the column index, or -1 beside
// the columns.
int ListViewControl::SubItemAt(POINT p) const
{
    for (int c = 0; c < Columns(); ++c) {
        RECT r{};
        SendMessage(m_header, HDM_GETITEMRECT, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&r));
        if (p.x + m_left >= r.left && p.x + m_left < r.right)
            return m_subItems[static_cast<size_t>(c)];
    }
    return -1;
}

// i must be valid. A sub-item that was never stored gives an empty string, while one stored as
// LPSTR_TEXTCALLBACK is asked of the parent on each call, so repaints and searches send
// notifications.
std::string ListViewControl::Text(int i, int sub) const
{
    const Row& row = m_rows[static_cast<size_t>(i)];
    if (sub < 0 || static_cast<size_t>(sub) >= row.texts.size())
        return {};
    if (!row.asked[static_cast<size_t>(sub)])
        return row.texts[static_cast<size_t>(sub)];
    char buffer[260] = {};
    NMLVDISPINFO info{{}, LVITEM{LVIF_TEXT, i, sub, 0, 0, buffer, sizeof buffer, 0, row.data, 0}};
    NotifyParent(hwnd(), &info.hdr, LVN_GETDISPINFO);
    // The parent may fill the buffer or point pszText at a string of its own; copying at once
    // covers both, and the result does not depend on how long that string lives.
    return info.item.pszText ? std::string(info.item.pszText) : std::string();
}

void ListViewControl::StoreText(Row& row, int sub, LPCSTR text) const
{
    if (sub < 0)
        return;
    // Storing sub-item 2 in a row with one text grows both vectors to 3; the gap at 1 stays an
    // empty text that is not asked for.
    if (row.texts.size() <= static_cast<size_t>(sub)) {
        row.texts.resize(static_cast<size_t>(sub) + 1);
        row.asked.resize(static_cast<size_t>(sub) + 1);
    }
    row.asked[static_cast<size_t>(sub)] = text == LPSTR_TEXTCALLBACK;
    // LPSTR_TEXTCALLBACK is a marker with the value -1, not an address, so it has to be ruled out
    // before the pointer is read. Null is stored as an empty text.
    row.texts[static_cast<size_t>(sub)] = text && text != LPSTR_TEXTCALLBACK ? text : "";
}

// Tells the parent about row i and adds its lParam, or 0 when i is no row, and passes the parent's
// answer back.
LRESULT ListViewControl::NotifyItem(UINT code, int i, int sub, POINT at) const
{
    NMLISTVIEW nm{{}, i, sub, 0, 0, 0, at, Valid(i) ? m_rows[static_cast<size_t>(i)].data : 0};
    return NotifyParent(hwnd(), &nm.hdr, code);
}

bool ListViewControl::ChangeState(int i, UINT state, UINT mask)
{
    Row& row = m_rows[static_cast<size_t>(i)];
    // Bits outside the mask survive: a selected, unchecked row (0x1002) given state 0x2000 with
    // mask 0xF000 becomes 0x2002, checked and still selected.
    UINT next = (row.state & ~mask) | (state & mask);
    // Nothing to change counts as success and sends no notification, so loops over all rows bother
    // the parent only about rows that really change.
    if (next == row.state)
        return true;
    NMLISTVIEW nm{{}, i, 0, next, row.state, LVIF_STATE, {}, row.data};
    // The parent is asked before anything is touched; a refusal also leaves the focus where it
    // was.
    if (NotifyParent(hwnd(), &nm.hdr, LVN_ITEMCHANGING))
        return false;
    // Only one item has the focus.
    if ((next & LVIS_FOCUSED) && !(row.state & LVIS_FOCUSED))
        for (int k = 0; k < Count(); ++k)
            if (k != i && (m_rows[static_cast<size_t>(k)].state & LVIS_FOCUSED))
                ChangeState(k, 0, LVIS_FOCUSED);
    // Stored before LVN_ITEMCHANGED, so a parent that queries the row while handling it sees the
    // new state. The notification reuses nm and thus reports the same old and new bits as the
    // question before it.
    row.state = next;
    Invalidate();
    NotifyParent(hwnd(), &nm.hdr, LVN_ITEMCHANGED);
    return true;
}

// Passing -1 clears the whole selection. The other rows are cleared first, so a single selection
// never has two selected rows on the way, unless the parent refuses to clear one.
void ListViewControl::SelectOnly(int i)
{
    for (int k = 0; k < Count(); ++k)
        if (k != i)
            ChangeState(k, 0, LVIS_SELECTED);
    if (Valid(i))
        ChangeState(i, LVIS_SELECTED, LVIS_SELECTED);
}

// Moves the focus to i; with `select` the selection follows, `extend`
// spans it from the mark.
void ListViewControl::Focus(int i, bool select, bool extend)
{
    if (!Valid(i))
        return;
    // The mark stays put while the range is extended, so each step spans it anew: with the mark at
    // 3, going to 6 selects 3 to 6, and going on to 1 selects 1 to 3 and clears 4 to 6. Without a
    // valid mark, or with LVS_SINGLESEL, the row is selected alone and becomes the mark.
    if (select && extend && !(Style() & LVS_SINGLESEL) && Valid(m_mark)) {
        for (int k = 0; k < Count(); ++k) {
            bool inside = k >= std::min(m_mark, i) && k <= std::max(m_mark, i);
            ChangeState(k, inside ? LVIS_SELECTED : 0, LVIS_SELECTED);
        }
    } else if (select) {
        SelectOnly(i);
        m_mark = i;
    }
    ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
    EnsureVisible(i);
}

void ListViewControl::SetTop(int top)
{
    // The last page stays full: 25 rows at 10 per page allow a top from 0 to 15. Callers can
    // therefore pass any row, also a negative one.
    top = std::clamp(top, 0, std::max(0, Count() - PerPage()));
    if (top == m_top)
        return;
    m_top = top;
    Changed();
}

// Row 0 serves only for its width and need not exist; m_left cancels out in the subtraction.
int ListViewControl::TotalWidth() const
{
    RECT row = RowRect(0);
    return row.right - row.left;
}

void ListViewControl::SetLeft(int left)
{
    // Columns of 500 pixels in a client area of 300 can scroll by 0 to 200; columns that fit do
    // not scroll at all.
    left = std::clamp(left, 0, std::max(0, TotalWidth() - static_cast<int>(Client().right)));
    if (left == m_left)
        return;
    m_left = left;
    // Layout instead of Changed, because the header window has to move too.
    Layout();
}

// Scrolls as little as possible: with top 0 and 10 rows per page, row 12 gives top 12 - 10 + 1 = 3
// and becomes the last full row; a row above the view becomes the first.
void ListViewControl::EnsureVisible(int i)
{
    if (i < m_top)
        SetTop(i);
    else if (i >= m_top + PerPage())
        SetTop(i - PerPage() + 1);
}

// To be called after anything that alters the row count, the page size or the scroll position. The
// range's end is inclusive, hence the - 1: 25 rows with a page of 10 let the bar run to 24 - 10 +
// 1 = 15, the same limit SetTop uses.
void ListViewControl::Changed()
{
    // The bars keep their state also while hidden, for skins that show
    // bars of their own.
    SCROLLINFO si{
        sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count() - 1), static_cast<UINT>(PerPage()), m_top, 0};
    SetScrollInfo(hwnd(), SB_VERT, &si, (Style() & WS_VSCROLL) != 0);
    SCROLLINFO sh{sizeof sh,
                  SIF_RANGE | SIF_PAGE | SIF_POS,
                  0,
                  std::max(0, TotalWidth() - 1),
                  static_cast<UINT>(std::max(0, static_cast<int>(Client().right))),
                  m_left,
                  0};
    SetScrollInfo(hwnd(), SB_HORZ, &sh, (Style() & WS_HSCROLL) != 0);
    Invalidate();
}

void ListViewControl::Layout()
{
    RECT area = Client();
    WINDOWPOS pos{};
    HDLAYOUT layout{&area, &pos};
    // The header works out its own place within the client area. This must come before Changed,
    // since the page size is read from the header's real height.
    SendMessage(m_header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&layout));
    // The header travels with the columns when they are scrolled sideways.
    SetWindowPos(m_header, nullptr, pos.x - m_left, pos.y, pos.cx + m_left, pos.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    Changed();
}

// The row height comes from the font, so a new font also needs Layout to renew the page size.
// WM_CREATE calls this as well, to give the new header its font and first position.
void ListViewControl::FontChanged()
{
    if (m_header)
        SendMessage(m_header, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
    Layout();
}

LRESULT ListViewControl::Insert(const LVITEM& item)
{
    Row row;
    // Only rows inserted while the check box style is on start out as unchecked; older rows keep
    // state image 0, which is painted and toggled like unchecked.
    row.state = HasCheckBoxes() ? kUnchecked : 0;
    // Gives the row its first text in any case, so the sort loop below can read texts[0] without a
    // check.
    StoreText(row, 0, (item.mask & LVIF_TEXT) ? item.pszText : "");
    if (item.mask & LVIF_IMAGE)
        row.image = item.iImage;
    if (item.mask & LVIF_PARAM)
        row.data = item.lParam;
    // An index past the end appends: 99 in a list of 3 rows becomes 3.
    int at = std::clamp(item.iItem, 0, Count());
    // A sort style overrides the requested index. The scan, which ignores case, stops at the first
    // row that belongs after the new one, so equal texts keep the order of insertion: "b" goes to
    // 1 in "a", "c" when ascending and also to 1 in "c", "a" when descending.
    if (Style() & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
        bool down = (Style() & LVS_SORTDESCENDING) != 0;
        at = 0;
        while (at < Count()) {
            int order = strcasecmp(m_rows[static_cast<size_t>(at)].texts[0].c_str(), row.texts[0].c_str());
            if (down ? order < 0 : order > 0)
                break;
            ++at;
        }
    }
    m_rows.insert(m_rows.begin() + at, row);
    // Keeps the mark on the same row when the new one lands at or before it.
    if (m_mark >= at)
        ++m_mark;
    Changed();
    NotifyItem(LVN_INSERTITEM, at);
    // Applied once the row is in the list and announced, so that ChangeState can tell the parent a
    // valid index and let it refuse.
    if ((item.mask & LVIF_STATE) && item.stateMask)
        ChangeState(at, item.state, item.stateMask & kStateMask);
    return at;
}

bool ListViewControl::Delete(int i)
{
    if (!Valid(i))
        return false;
    // Sent while the row still exists, so the parent gets its lParam and can free what hangs on
    // it. The answer is ignored.
    NotifyItem(LVN_DELETEITEM, i);
    m_rows.erase(m_rows.begin() + i);
    // The mark is dropped with its row and moves up by one when an earlier row goes.
    if (m_mark == i)
        m_mark = -1;
    else if (m_mark > i)
        --m_mark;
    m_top = std::clamp(m_top, 0, std::max(0, Count() - 1));
    Changed();
    return true;
}

bool ListViewControl::SetItem(const LVITEM& item)
{
    if (!Valid(item.iItem))
        return false;
    Row& row = m_rows[static_cast<size_t>(item.iItem)];
    if (item.mask & LVIF_TEXT)
        StoreText(row, item.iSubItem, item.pszText);
    // Only texts exist per sub-item. Image, lParam and state belong to the whole row and are
    // ignored for other sub-items.
    if (item.iSubItem == 0) {
        if (item.mask & LVIF_IMAGE)
            row.image = item.iImage;
        if (item.mask & LVIF_PARAM)
            row.data = item.lParam;
        if (item.mask & LVIF_STATE)
            ChangeState(item.iItem, item.state, item.stateMask & kStateMask);
    }
    Invalidate();
    return true;
}

bool ListViewControl::GetItem(LVITEM* item) const
{
    if (!item || !Valid(item->iItem))
        return false;
    const Row& row = m_rows[static_cast<size_t>(item->iItem)];
    if ((item->mask & LVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        std::string text = Text(item->iItem, item->iSubItem);
        // Leaves room for the terminating zero: with cchTextMax 4, "Report" comes back as "Rep".
        // The check above for a size over 0 keeps the - 1 from going negative.
        size_t n = std::min(text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, text.data(), n);
        item->pszText[n] = 0;
    }
    if (item->mask & LVIF_IMAGE)
        item->iImage = row.image;
    if (item->mask & LVIF_PARAM)
        item->lParam = row.data;
    // Only bits named in the caller's stateMask come back; a mask of 0 yields 0.
    if (item->mask & LVIF_STATE)
        item->state = row.state & item->stateMask;
    return true;
}

// The search leaves out `start` itself, so -1 begins at the first row. A row must have all the
// wanted bits.
int ListViewControl::NextItem(int start, UINT flags) const
{
    int step = (flags & LVNI_ABOVE) ? -1 : 1;
    // LVNI_FOCUSED and LVNI_SELECTED have the same values as the LVIS_ bits, so the flags can be
    // compared with the state directly. LVNI_ALL leaves 0, which each row satisfies.
    UINT want = flags & kStateMask;
    for (int i = start + step; i >= 0 && i < Count(); i += step)
        if ((m_rows[static_cast<size_t>(i)].state & want) == want)
            return i;
    return -1;
}

int ListViewControl::Find(int start, const LVFINDINFO& info) const
{
    // Begins after `start`. With LVFI_WRAP the start row is tried last: in 5 rows from 3 the order
    // is 4, 0, 1, 2, 3.
    for (int n = 1; n <= Count(); ++n) {
        int i = start + n;
        if (i >= Count()) {
            if (!(info.flags & LVFI_WRAP))
                return -1;
            i -= Count();
        }
        const Row& row = m_rows[static_cast<size_t>(i)];
        // LVFI_PARAM wins over a string. Strings are compared with the first sub-item without
        // regard to case, and LVFI_PARTIAL needs only the beginning to match. Callback texts are
        // asked of the parent for each row tried.
        bool match = (info.flags & LVFI_PARAM)
                         ? row.data == info.lParam
                         : info.psz && ((info.flags & LVFI_PARTIAL)
                                            ? strncasecmp(Text(i, 0).c_str(), info.psz, std::strlen(info.psz)) == 0
                                            : strcasecmp(Text(i, 0).c_str(), info.psz) == 0);
        if (match)
            return i;
    }
    return -1;
}

// Shared by painting, clicks and hit tests, so the box reacts exactly where it is drawn. In a cell
// 17 high the box starts (17 - 13) / 2 = 2 below the top.
RECT ListViewControl::CheckBoxRect(int i) const
{
    const RECT cell = CellRect(i, 0);
    const int top = cell.top + (cell.bottom - cell.top - kCheckBoxSize) / 2;
    return RECT{cell.left + 3, top, cell.left + 3 + kCheckBoxSize, top + kCheckBoxSize};
}

void ListViewControl::ToggleCheck(int i)
{
    // Anything but the checked image counts as unchecked, including the 0 of rows without a state
    // image, so the first toggle checks them.
    const bool checked = (m_rows[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) == kChecked;
    ChangeState(i, checked ? kUnchecked : kChecked, LVIS_STATEIMAGEMASK);
}

void ListViewControl::PaintCheckBox(HDC dc, int i) const
{
    const RECT box = CheckBoxRect(i);
    // The frame is what remains of the dark square after a square one pixel smaller on each side
    // is filled over it.
    FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOWTEXT));
    const RECT inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    FillRect(dc, &inside, GetSysColorBrush(COLOR_WINDOW));
    if ((m_rows[static_cast<size_t>(i)].state & LVIS_STATEIMAGEMASK) != kChecked)
        return;
    // The tick, three pixels thick.
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // The same two strokes, each time one pixel lower. LineTo leaves out its end point, so the
    // right stroke stops at box.left + 9.
    for (int d = 0; d < 3; ++d) {
        MoveToEx(dc, box.left + 3, box.top + 5 + d, nullptr);
        LineTo(dc, box.left + 5, box.top + 7 + d);
        LineTo(dc, box.left + 10, box.top + 2 + d);
    }
    // The pen must leave the device context before it is deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void ListViewControl::Click(UINT msg, WPARAM keys, POINT p)
{
    // Takes the keyboard focus first, so the selection made below is already painted in the
    // focused colours.
    if (GetFocus() != hwnd())
        SetFocus(hwnd());
    int i = RowAt(p);
    // Toggling does not end the click: the row is then selected as usual and the parent still gets
    // NM_CLICK.
    if (msg == WM_LBUTTONDOWN && Valid(i) && HasCheckBoxes()) {
        const RECT box = CheckBoxRect(i);
        if (PtInRect(&box, p))
            ToggleCheck(i);
    }
    bool shift = (keys & MK_SHIFT) != 0, ctrl = (keys & MK_CONTROL) != 0;
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
        // A plain press on empty space clears the selection; with Ctrl or Shift held it is kept,
        // so a near miss does not lose it.
        if (!Valid(i)) {
            if (!ctrl && !shift)
                SelectOnly(-1);
        } else if (ctrl && !(Style() & LVS_SINGLESEL) && msg == WM_LBUTTONDOWN) {
            // Ctrl flips this one row and leaves the others alone. The row also becomes the mark,
            // even when it has just been deselected, so a later shift-click starts from here.
            ChangeState(i, (m_rows[static_cast<size_t>(i)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED, LVIS_SELECTED);
            ChangeState(i, LVIS_FOCUSED, LVIS_FOCUSED);
            m_mark = i;
        } else if (!(msg == WM_RBUTTONDOWN && (m_rows[static_cast<size_t>(i)].state & LVIS_SELECTED))) {
            Focus(i, true, shift);
        }
    }
    // Validity is tested again because the notifications above run parent code that may have
    // deleted rows.
    NMITEMACTIVATE nm{
        {}, i, Valid(i) ? SubItemAt(p) : -1, 0, 0, 0, p, Valid(i) ? m_rows[static_cast<size_t>(i)].data : 0, 0};
    UINT code = msg == WM_LBUTTONDBLCLK ? NM_DBLCLK : msg == WM_RBUTTONDOWN ? NM_RCLICK : NM_CLICK;
    NotifyParent(hwnd(), &nm.hdr, code);
}

void ListViewControl::Key(UINT vk)
{
    // The parent hears of the key before it takes effect. The focused row is looked up only
    // afterwards, so changes made by the parent count.
    NMLVKEYDOWN nm{{}, static_cast<WORD>(vk), 0};
    NotifyParent(hwnd(), &nm.hdr, LVN_KEYDOWN);
    int focus = NextItem(-1, LVNI_FOCUSED);
    int to = focus;
    switch (vk) {
    case VK_UP: to = focus - 1; break;
    case VK_DOWN: to = focus + 1; break;
    // A page move keeps one row of overlap: with 10 rows per page, focus 12 goes up to 3 or down
    // to 21. Values beyond the list are clamped at the end.
    case VK_PRIOR: to = focus - PerPage() + 1; break;
    case VK_NEXT: to = focus + PerPage() - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count() - 1; break;
    case VK_SPACE:
        // Space alone flips the check box; with Ctrl it flips the selection instead. GetKeyState
        // is negative while the key is down.
        if (Valid(focus) && HasCheckBoxes() && GetKeyState(VK_CONTROL) >= 0) {
            ToggleCheck(focus);
            return;
        }
        if (Valid(focus) && GetKeyState(VK_CONTROL) < 0)
            ChangeState(focus, (m_rows[static_cast<size_t>(focus)].state & LVIS_SELECTED) ? 0 : LVIS_SELECTED,
                        LVIS_SELECTED);
        return;
    default: return;
    }
    // With no focused row yet, a movement key goes to the first row, End included.
    if (focus < 0)
        to = 0;
    bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    // Ctrl moves the focus without touching the selection, which Ctrl+Space can then change row by
    // row.
    Focus(std::clamp(to, 0, Count() - 1), !ctrl, shift);
}

// Measures all rows, not just the visible ones, so callback texts cost one notification per row.
int ListViewControl::AutoWidth(int column, bool useHeader) const
{
    TextMeasure measure(Font());
    int width = 0;
    int sub = m_subItems[static_cast<size_t>(column)];
    for (int i = 0; i < Count(); ++i)
        width = std::max(width, measure.Width(Text(i, sub)));
    if (useHeader) {
        char text[260] = {};
        HDITEM hd{HDI_TEXT, 0, text, nullptr, sizeof text, 0, 0, 0, 0};
        SendMessage(m_header, HDM_GETITEM, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&hd));
        width = std::max(width, measure.Width(text) + 12);
    }
    // 12 is the 6 pixels Paint leaves free on each side of a label: a widest text of 80 gives 92.
    // A header text gets another 12 above, so one of 90 gives 114.
    return width + 12;
}

void ListViewControl::Paint(HDC dc)
{
    RECT rc = Client();
    COLORREF back = m_back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_back;
    // CLR_NONE leaves the background as it is.
    if (back != CLR_NONE) {
        HBRUSH brush = CreateSolidBrush(back);
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }
    SetBkMode(dc, TRANSPARENT);
    // Without the focus the selection disappears, unless LVS_SHOWSELALWAYS keeps it in the grey
    // button colour.
    bool showSelection = m_focus || (Style() & LVS_SHOWSELALWAYS);
    int columns = Columns();
    for (int i = m_top; i < Count(); ++i) {
        RECT row = RowRect(i);
        // Later rows lie lower still. A row cut off by the bottom edge is painted although PerPage
        // does not count it.
        if (row.top >= rc.bottom)
            break;
        const Row& r = m_rows[static_cast<size_t>(i)];
        bool selected = showSelection && (r.state & LVIS_SELECTED);
        // The parent gets the whole row and its lParam and draws everything itself, hence the
        // `continue` past cells, grid and focus rectangle. The selected state is reported even
        // while the list lacks the focus.
        if (Style() & LVS_OWNERDRAWFIXED) {
            DRAWITEMSTRUCT dis{ODT_LISTVIEW,
                               0,
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               ((r.state & LVIS_SELECTED) ? ODS_SELECTED : 0u) |
                                   ((r.state & LVIS_FOCUSED) && m_focus ? ODS_FOCUS : 0u),
                               nullptr,
                               dc,
                               row,
                               static_cast<ULONG_PTR>(r.data)};
            SendDrawItem(hwnd(), &dis);
            continue;
        }
        for (int c = 0; c < columns; ++c) {
            RECT cell = CellRect(i, c);
            int sub = m_subItems[static_cast<size_t>(c)];
            // Without LVS_EX_FULLROWSELECT only the cell of sub-item 0 is highlighted.
            bool lit = selected && (sub == 0 || (m_exStyle & LVS_EX_FULLROWSELECT));
            if (lit)
                FillRect(dc, &cell, GetSysColorBrush(m_focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
            COLORREF text = m_text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : m_text;
            SetTextColor(dc, lit && m_focus ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
            RECT label{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
            if (sub == 0 && HasCheckBoxes()) {
                PaintCheckBox(dc, i);
                label.left = cell.left + kCheckBoxSize + 8;
            }
            if (sub == 0 && m_small && r.image >= 0) {
                int cx, cy;
                ImageList_GetIconSize(m_small, &cx, &cy);
                ImageList_Draw(m_small, r.image, dc, cell.left + 2, cell.top + (cell.bottom - cell.top - cy) / 2,
                               ILD_TRANSPARENT);
                label.left = cell.left + cx + 6;
            }
            char fmtText[8] = {};
            HDITEM hd{HDI_FORMAT, 0, fmtText, nullptr, 0, 0, 0, 0, 0};
            // The alignment is kept by the header alone, so it is asked for here, with only the
            // format in the mask.
            SendMessage(m_header, HDM_GETITEM, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&hd));
            UINT align = (hd.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT    ? DT_RIGHT
                         : (hd.fmt & HDF_JUSTIFYMASK) == HDF_CENTER ? DT_CENTER
                                                                    : DT_LEFT;
            std::string shown = Text(i, sub);
            DrawText(dc, shown.c_str(), -1, &label, align | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            // Drawn last within the cell, over highlight and text, on its bottom and right pixel
            // lines; neighbouring cells therefore do not double the lines.
            if (m_exStyle & LVS_EX_GRIDLINES) {
                RECT line{cell.left, cell.bottom - 1, cell.right, cell.bottom};
                FillRect(dc, &line, GetSysColorBrush(COLOR_3DLIGHT));
                line = RECT{cell.right - 1, cell.top, cell.right, cell.bottom};
                FillRect(dc, &line, GetSysColorBrush(COLOR_3DLIGHT));
            }
        }
        if ((r.state & LVIS_FOCUSED) && m_focus)
            DrawFocusRect(dc, &row);
    }
}

LRESULT ListViewControl::Handle(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Taken as signed, so that the -1 some messages use for "every item" or "from the start"
    // survives the unsigned WPARAM.
    auto index = static_cast<int>(static_cast<LONG>(wParam));
    switch (msg) {
    case WM_CREATE:
        // Created even with LVS_NOCOLUMNHEADER, only not visible, because it holds the columns.
        // The size of 10 by 10 is provisional: FontChanged leads to Layout, which places it.
        m_header = CreateWindowEx(
            0, WC_HEADER, "",
            WS_CHILD | HDS_HORZ | HDS_FULLDRAG | ((Style() & LVS_NOCOLUMNHEADER) ? 0u : WS_VISIBLE) |
                ((Style() & LVS_NOSORTHEADER) ? 0u : HDS_BUTTONS),
            0, 0, 10, 10, hwnd(), reinterpret_cast<HMENU>(static_cast<intptr_t>(kHeaderId)), nullptr, nullptr);
        FontChanged();
        return 0;
    case WM_SIZE: Layout(); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        m_focus = msg == WM_SETFOCUS;
        Invalidate();
        NMHDR hdr{};
        NotifyParent(hwnd(), &hdr, m_focus ? NM_SETFOCUS : NM_KILLFOCUS);
        return 0;
    }
    // Inside a dialog the arrow keys then reach the list instead of moving the focus to the next
    // control.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Click(msg, wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_KEYDOWN: Key(static_cast<UINT>(wParam)); return 0;
    // Three rows per wheel notch. Multiplying before dividing lets partial notches count: a delta
    // of 60 gives 180 / 120 = 1 row, one of 30 gives 0.
    case WM_MOUSEWHEEL: SetTop(m_top - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA); return 0;
    case WM_VSCROLL:
        switch (LOWORD(static_cast<DWORD>(wParam))) {
        case SB_LINEUP: SetTop(m_top - 1); break;
        case SB_LINEDOWN: SetTop(m_top + 1); break;
        case SB_PAGEUP: SetTop(m_top - PerPage()); break;
        case SB_PAGEDOWN: SetTop(m_top + PerPage()); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: SetTop(HIWORD(static_cast<DWORD>(wParam))); break;
        default: break;
        }
        return 0;
    case WM_NOTIFY: {
        // The header's news: column clicks become LVN_COLUMNCLICK; the rest
        // goes on to the parent, whose answer counts.
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // Only the header's messages are known to start with an NMHEADER, so the sender is checked
        // before the cast.
        if (hdr->hwndFrom != m_header)
            return 0;
        auto* nm = reinterpret_cast<NMHEADER*>(lParam);
        if (hdr->code == HDN_ITEMCLICK) {
            // The parent is told the sub-item and not the header index; the two differ once
            // columns are inserted or deleted out of order.
            NMLISTVIEW lv{{}, -1, m_subItems[static_cast<size_t>(nm->iItem)], 0, 0, 0, {}, 0};
            return NotifyParent(hwnd(), &lv.hdr, LVN_COLUMNCLICK);
        }
        // A changed width moves the cells, so the rows are repainted as well.
        if (hdr->code == HDN_ITEMCHANGED)
            Invalidate();
        HWND parent = GetParent(hwnd());
        // Returning the parent's answer is what lets it refuse a header change or the start of a
        // drag.
        return parent ? SendMessage(parent, WM_NOTIFY, wParam, lParam) : 0;
    }
    case LVM_GETITEMCOUNT: return Count();
    case LVM_INSERTITEM: return lParam ? Insert(*reinterpret_cast<const LVITEM*>(lParam)) : -1;
    case LVM_DELETEITEM: return Delete(index);
    case LVM_DELETEALLITEMS: {
        NMLISTVIEW nm{{}, -1, 0, 0, 0, 0, {}, 0};
        // A non-zero answer spares the parent one LVN_DELETEITEM per row. Deleting from the end
        // means that no rows have to move up.
        bool quiet = NotifyParent(hwnd(), &nm.hdr, LVN_DELETEALLITEMS) != 0;
        while (Count() > 0) {
            if (quiet)
                m_rows.pop_back();
            else
                Delete(Count() - 1);
        }
        m_top = 0;
        // The quiet path removes rows without Delete, so top and mark are reset here.
        m_mark = -1;
        Changed();
        return TRUE;
    }
    case LVM_SETITEM: return lParam && SetItem(*reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM: return GetItem(reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item || !Valid(index))
            return FALSE;
        StoreText(m_rows[static_cast<size_t>(index)], item->iSubItem, item->pszText);
        Invalidate();
        return TRUE;
    }
    case LVM_GETITEMTEXT: {
        auto* item = reinterpret_cast<LVITEM*>(lParam);
        if (!item || !Valid(index))
            return 0;
        // The index comes from wParam and only text is wanted, whatever the caller's iItem and
        // mask say. The copy leaves the structure alone but shares its pszText, so the text still
        // lands in the caller's buffer.
        LVITEM copy = *item;
        copy.mask = LVIF_TEXT;
        copy.iItem = index;
        GetItem(&copy);
        return item->pszText ? static_cast<LRESULT>(std::strlen(item->pszText)) : 0;
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEM*>(lParam);
        if (!item)
            return FALSE;
        if (index == -1) {
            // Each row asks the parent separately and may be refused; the answer is TRUE all the
            // same.
            for (int i = 0; i < Count(); ++i)
                ChangeState(i, item->state, item->stateMask & kStateMask);
            return TRUE;
        }
        if (!Valid(index))
            return FALSE;
        // Selecting a row by message also moves the mark, so a following shift-click extends from
        // it.
        if (item->state & item->stateMask & LVIS_SELECTED)
            m_mark = index;
        return ChangeState(index, item->state, item->stateMask & kStateMask);
    }
    case LVM_GETITEMSTATE:
        return Valid(index) ? static_cast<LRESULT>(m_rows[static_cast<size_t>(index)].state & lParam) : 0;
    case LVM_GETNEXTITEM: return NextItem(index, static_cast<UINT>(lParam));
    case LVM_FINDITEM: return lParam ? Find(index, *reinterpret_cast<const LVFINDINFO*>(lParam)) : -1;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return m_mark;
    case LVM_SETSELECTIONMARK: {
        int old = m_mark;
        m_mark = static_cast<int>(lParam);
        return old;
    }
    case LVM_GETITEMRECT:
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !Valid(index))
            return FALSE;
        int code = msg == LVM_GETITEMRECT ? r->left : r->left;
        // The rectangle carries the request in its fields, so they must be read before the result
        // overwrites it.
        int sub = msg == LVM_GETSUBITEMRECT ? r->top : 0;
        // The position found in m_subItems is the header index that CellRect expects.
        auto column = std::find(m_subItems.begin(), m_subItems.end(), sub);
        if (msg == LVM_GETSUBITEMRECT && sub > 0 && column != m_subItems.end())
            *r = CellRect(index, static_cast<int>(column - m_subItems.begin()));
        else if (code == LVIR_BOUNDS || m_subItems.empty())
            *r = RowRect(index);
        else
            *r = CellRect(index, 0);
        return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->iItem = RowAt(info->pt);
        info->iSubItem = info->iItem >= 0 ? SubItemAt(info->pt) : -1;
        info->flags = info->iItem >= 0 ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
        // The box lies within the first cell, so its flag replaces the label flag set above.
        if (Valid(info->iItem) && HasCheckBoxes()) {
            const RECT box = CheckBoxRect(info->iItem);
            if (PtInRect(&box, info->pt))
                info->flags = LVHT_ONITEMSTATEICON;
        }
        return info->iItem;
    }
    case LVM_ENSUREVISIBLE:
        if (!Valid(index))
            return FALSE;
        EnsureVisible(index);
        return TRUE;
    case LVM_REDRAWITEMS: Invalidate(); return TRUE;
    case LVM_SCROLL: {
        const int dx = static_cast<int>(static_cast<INT_PTR>(wParam)), dy = static_cast<int>(lParam);
        if (dy)
            SetTop(m_top + dy / RowHeight());
        if (dx)
            SetLeft(m_left + dx);
        return TRUE;
    }
    case LVM_GETTOPINDEX: return m_top;
    case LVM_GETCOUNTPERPAGE: return PerPage();
    case LVM_SORTITEMS: {
        auto compare = reinterpret_cast<PFNLVCOMPARE>(lParam);
        if (!compare)
            return FALSE;
        // The callback sees the lParam values, not indexes, and must order them consistently, as
        // std::stable_sort requires. Rows it calls equal keep their order, so sorting by one
        // column and then another keeps the first order within ties. Whole rows move, so selection
        // and check marks travel with them.
        std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
            return compare(a.data, b.data, static_cast<LPARAM>(wParam)) < 0;
        });
        Invalidate();
        return TRUE;
    }
    case LVM_INSERTCOLUMN: {
        auto* col = reinterpret_cast<const LVCOLUMN*>(lParam);
        if (!col || index < 0)
            return -1;
        HDITEM hd{HDI_FORMAT, 0, nullptr, nullptr, 0, HDF_STRING, 0, 0, 0};
        if (col->mask & LVCF_WIDTH)
            hd.mask |= HDI_WIDTH, hd.cxy = col->cx;
        if (col->mask & LVCF_TEXT)
            hd.mask |= HDI_TEXT, hd.pszText = col->pszText;
        if (col->mask & LVCF_FMT)
            hd.fmt |= col->fmt & HDF_JUSTIFYMASK;
        // The header goes first and returns the index it really used; the sub-item is entered at
        // that same index. If it fails, m_subItems stays untouched and the two still match.
        int at = static_cast<int>(SendMessage(m_header, HDM_INSERTITEM, wParam, reinterpret_cast<LPARAM>(&hd)));
        if (at < 0)
            return -1;
        // Without LVCF_SUBITEM the column count before the insertion is taken, so columns added
        // one after another show sub-items 0, 1, 2.
        int sub = (col->mask & LVCF_SUBITEM) ? col->iSubItem : static_cast<int>(m_subItems.size());
        m_subItems.insert(m_subItems.begin() + at, sub);
        Invalidate();
        return at;
    }
    case LVM_DELETECOLUMN:
        if (index < 0 || index >= Columns())
            return FALSE;
        SendMessage(m_header, HDM_DELETEITEM, wParam, 0);
        // The remaining columns keep their sub-items: removing column 1 from 0, 1, 2 leaves 0, 2.
        // The texts stay stored in the rows.
        m_subItems.erase(m_subItems.begin() + index);
        Invalidate();
        return TRUE;
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN: {
        auto* col = reinterpret_cast<LVCOLUMN*>(lParam);
        if (!col || index < 0 || index >= Columns())
            return FALSE;
        HDITEM hd{
            HDI_FORMAT, col->cx, col->pszText, nullptr, col->cchTextMax, HDF_STRING | (col->fmt & HDF_JUSTIFYMASK), 0,
            0,          0};
        if (col->mask & LVCF_WIDTH)
            hd.mask |= HDI_WIDTH;
        if (col->mask & LVCF_TEXT)
            hd.mask |= HDI_TEXT;
        // Setting and getting share the HDITEM above: when setting, it carries the caller's values
        // to the header; when getting, pszText points at the caller's buffer for the header to
        // fill.
        if (msg == LVM_SETCOLUMN)
            return SendMessage(m_header, HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hd));
        SendMessage(m_header, HDM_GETITEM, wParam, reinterpret_cast<LPARAM>(&hd));
        col->cx = hd.cxy;
        col->fmt = hd.fmt & HDF_JUSTIFYMASK;
        if (col->mask & LVCF_SUBITEM)
            col->iSubItem = m_subItems[static_cast<size_t>(index)];
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        HDITEM hd{HDI_WIDTH, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
        return SendMessage(m_header, HDM_GETITEM, wParam, reinterpret_cast<LPARAM>(&hd)) ? hd.cxy : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
        if (index < 0 || index >= Columns())
            return FALSE;
        // The width is the low word read as signed, so 0xFFFF becomes -1 and 0xFFFE becomes -2,
        // the two automatic sizes.
        int width = static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<DWORD>(lParam))));
        if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
            width = AutoWidth(index, width == LVSCW_AUTOSIZE_USEHEADER);
        HDITEM hd{HDI_WIDTH, width, nullptr, nullptr, 0, 0, 0, 0, 0};
        SendMessage(m_header, HDM_SETITEM, wParam, reinterpret_cast<LPARAM>(&hd));
        Invalidate();
        return TRUE;
    }
    case LVM_GETHEADER: return reinterpret_cast<LRESULT>(m_header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // wParam selects the bits to change, and 0 stands for all of them: with 0x21 set, mask
        // 0x04 and value 0x04 give 0x25, while mask 0 and value 0x04 give just 0x04.
        DWORD old = m_exStyle, mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFFu;
        m_exStyle = (m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate();
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return m_exStyle;
    case LVM_SETBKCOLOR:
        m_back = static_cast<COLORREF>(lParam);
        Invalidate();
        return TRUE;
    // Answers with the real window colour while none has been set.
    case LVM_GETBKCOLOR: return m_back == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : m_back;
    case LVM_SETTEXTCOLOR:
        m_text = static_cast<COLORREF>(lParam);
        Invalidate();
        return TRUE;
    case LVM_SETTEXTBKCOLOR: m_textBack = static_cast<COLORREF>(lParam); return TRUE;
    case LVM_SETIMAGELIST: {
        HIMAGELIST& slot = wParam == 1 ? m_small : wParam == 2 ? m_stateImages : m_normal;
        HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        // A new small image list can change the row height and with it the page size, so the
        // scroll bars are renewed too. The control does not destroy the old list but hands it back
        // to the caller.
        Changed();
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == 1 ? m_small : wParam == 2 ? m_stateImages : m_normal);
    default: return ControlBase::Handle(msg, wParam, lParam);
    }
}

} // namespace

void RegisterListViewClasses(State& s)
{
    // Creating a list view makes a header child in WM_CREATE, so the header's class has to be
    // registered too.
    RegisterHeaderClass(s);
    // CS_DBLCLKS is needed for WM_LBUTTONDBLCLK to arrive, from which Click makes NM_DBLCLK. The
    // redraw styles repaint the whole list when its size changes.
    RegisterControlClass(s, WC_LISTVIEW, ControlProc<ListViewControl>, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, IDC_ARROW);
}

} // namespace tev::user
