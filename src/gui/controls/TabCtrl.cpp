/*
 * Keeps a vector of skinned buttons in step with the tabs of a standard tab control and turns
 * button events into tab selection. ZQTC_BUTTONS has to be set before the buttons can be reached;
 * a record is then added per tab, and SetupTabButton creates the window of each. A press comes
 * back through the button listener callbacks, which select the tab, notify the parent and correct
 * the check marks. With ZQTC_PAINT_LAYOUT, painting also places the visible buttons in a row and
 * tells the listeners.
 */
#include "gui/controls/TabCtrl.h"

#include "gui/core/GuiLibrary.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CZQ_TabCtrl, CTabCtrl)

CZQ_TabCtrl::~CZQ_TabCtrl()
{
    // Each button still lists this object as its listener, so it is detached before pop_back
    // destroys it.
    while (!m_items.empty()) {
        if (CZQ_UniButton* button = m_items.back()->button.get())
            button->CZQ_UniButtonListenerAccu::DetachListener(static_cast<CZQ_UniButtonListener*>(this));
        m_items.pop_back();
    }
    // The window is destroyed here, while WindowProc still resolves to this class; it finds the
    // button list already empty.
    if (GetSafeHwnd())
        DestroyWindow();
}

// Inserts at `at` or, beyond the end, appends: with three records, position 7 becomes 3. Records
// are held by unique_ptr, so a button's address stays the same when the vector grows, which
// FindTabButton relies on.
void CZQ_TabCtrl::AddButtonRecord(size_t at, const char* text)
{
    auto record = std::make_unique<tagSZQTCButton>();
    record->text = text ? text : "";
    record->button = std::make_unique<CZQ_UniButton>();
    record->button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this), 0);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(at, m_items.size())), std::move(record));
}

// Returns the standard control's index, or -1 without a window. In button mode the record is added
// in both cases, and a negative index counts as 0 for it.
int CZQ_TabCtrl::InsertItem(int index, const char* text)
{
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<LPSTR>(text ? text : "");
    const int result = GetSafeHwnd() ? static_cast<int>(CTabCtrl::InsertItem(index, &item)) : -1;
    if (ButtonMode())
        AddButtonRecord(static_cast<size_t>(std::max(index, 0)), text);
    return result;
}

void CZQ_TabCtrl::SetStyleFlags(unsigned flags)
{
    m_styleFlags = flags;
    if (!ButtonMode() || !GetSafeHwnd())
        return;
    // Only missing records are added, with empty texts: three tabs and one record give two more.
    // Clearing ZQTC_BUTTONS later keeps the records.
    for (size_t count = static_cast<size_t>(std::max(GetItemCount(), 0)); m_items.size() < count;)
        AddButtonRecord(m_items.size(), "");
}

CZQ_UniButton* CZQ_TabCtrl::GetTabButton(int index) const
{
    if (!ButtonMode() || index < 0 || static_cast<size_t>(index) >= m_items.size())
        return nullptr;
    return m_items[static_cast<size_t>(index)]->button.get();
}

// Compares addresses, so `object` must point to the CZQ_UniButton itself and not to one of its
// other base classes. Returns -1 for null and for an unknown object.
int CZQ_TabCtrl::FindTabButton(const void* object) const
{
    if (!ButtonMode())
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (object && static_cast<const void*>(m_items[i]->button.get()) == object)
            return static_cast<int>(i);
    return -1;
}

// In button mode the rectangle is the button's, in the parent's client coordinates instead of the
// tab control's. A tab whose button has no window yet gives an empty rectangle and still reports
// success.
int CZQ_TabCtrl::GetItemRect(int index, RECT* rect) const
{
    const int result = CTabCtrl::GetItemRect(index, rect);
    if (!result || !ButtonMode() || !rect)
        return result;
    CZQ_UniButton* button = GetTabButton(index);
    if (!button || !button->GetSafeHwnd()) {
        *rect = RECT{};
        return result;
    }
    button->GetWindowRect(rect);
    if (CWnd* parent = GetParent())
        ::MapWindowPoints(nullptr, parent->GetSafeHwnd(), reinterpret_cast<POINT*>(rect), 2);
    return result;
}

int CZQ_TabCtrl::TabRowHeight() const
{
    RECT first{};
    GetItemRect(0, &first);
    return first.bottom - first.top;
}

void CZQ_TabCtrl::NotifyParent(int code)
{
    CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
    if (!parent)
        return;
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    NMHDR header{GetSafeHwnd(), id, static_cast<UINT>(code)};
    // Sent and not posted, since the header lives on this stack frame.
    parent->SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&header));
}

// The index is unsigned, so a -1 for "no tab" turns into a huge number and changes nothing. With
// `checkIt` false the button at `index` keeps its check as it is.
void CZQ_TabCtrl::UpdateButtonChecks(unsigned index, bool checkIt)
{
    if (index >= m_items.size())
        return;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (CZQ_UniButton* button = m_items[i]->button.get(); button && i != index)
            button->SetCheck(0, true);
    if (CZQ_UniButton* button = m_items[index]->button.get(); button && checkIt)
        button->SetCheck(1, true);
}

int CZQ_TabCtrl::SetupTabButton(int index, UINT id, tagsZQBDescription* record)
{
    if (!ButtonMode() || !record)
        return 0;
    CZQ_UniButton* button = GetTabButton(index);
    // Only a parent in MFC's permanent map is accepted, because temporary CWnd wrappers are
    // deleted at idle time.
    CWnd* parent = GetSafeHwnd() ? CWnd::FromHandlePermanent(::GetParent(GetSafeHwnd())) : nullptr;
    if (!button || !parent)
        return 0;
    // A tab button toggles like a check box.
    record->flags |= ZQB_STATUS;
    button->Setup(parent, id, record);
    if (m_styleFlags & ZQTC_BUTTON_CAPTIONS)
        button->SetCaption(m_items[static_cast<size_t>(index)]->text);
    if (m_regionSet)
        return 1;
    // The first button set up fixes the height of the hidden tab row.
    RECT area{};
    GetClientRect(&area);
    area.top += TabRowHeight();
    m_regionSet = true;
    // With a client area of 200 × 100 and a first button 20 high, the region runs from y = 20 to
    // 100. The system owns the region after a successful call, so it is not deleted here.
    return SetWindowRgn(CreateRectRgnIndirect(&area), TRUE);
}

void CZQ_TabCtrl::OnButtonDown(const CZQ_Sender& sender, UINT, POINT*)
{
    if (!ButtonMode())
        return;
    const int index = FindTabButton(sender.m_pSender);
    // TCM_SETCURSEL sends no TCN_SELCHANGE by itself, so the parent is notified separately.
    SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(index));
    NotifyParent(static_cast<int>(TCN_SELCHANGE));
    UpdateButtonChecks(static_cast<unsigned>(index), false);
}

void CZQ_TabCtrl::OnButtonUp(const CZQ_Sender& sender, UINT, POINT*)
{
    // The button has toggled itself before this call. Releasing a button that was already checked
    // has just cleared it, and this sets it again.
    if (ButtonMode())
        UpdateButtonChecks(static_cast<unsigned>(FindTabButton(sender.m_pSender)), true);
}

void CZQ_TabCtrl::LayOutButtons()
{
    size_t i = 0;
    CZQ_UniButton* previous = nullptr;
    for (; i < m_items.size(); ++i) {
        CZQ_UniButton* button = m_items[i]->button.get();
        if (!button || !button->GetSafeHwnd())
            break;
        PositionPopupWindow(button, this, 1, 1, false, nullptr);
        if (button->IsWindowVisible()) {
            previous = button;
            ++i;
            break;
        }
    }
    const POINT noGap{0, 0};
    for (; previous && i < m_items.size(); ++i) {
        CZQ_UniButton* button = m_items[i]->button.get();
        if (!button || !button->GetSafeHwnd() || !button->IsWindowVisible())
            continue; // hidden buttons keep their places and leave no gap
        PositionPopupWindow(button, previous, 6, 5, false, &noGap);
        previous = button;
    }
}

LRESULT CZQ_TabCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Swallowed so that the standard control does not select a tab by its own hit test.
    if (message == WM_LBUTTONDOWN && ButtonMode())
        return 0;
    if (message == WM_PAINT && (m_styleFlags & ZQTC_PAINT_LAYOUT)) {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(GetSafeHwnd(), &ps);
        LayOutButtons();
        UpdateButtonChecks(static_cast<unsigned>(GetCurSel()), true);
        RECT area{};
        GetClientRect(&area);
        area.top += TabRowHeight();
        const CZQ_Sender sender(this, static_cast<DWORD>(GetDlgCtrlID()));
        CDC* paintDC = CDC::FromHandle(dc);
        Dispatch<CZQ_TabCtrlListener>(m_busy, ~0u, EVENT_PAINT, EListenerRule::None, [&](CZQ_TabCtrlListener* l) {
            l->OnTabCtrlPaint(sender, paintDC, &area);
            return false;
        });
        ::EndPaint(GetSafeHwnd(), &ps);
    }
    return CTabCtrl::WindowProc(message, wParam, lParam);
}
