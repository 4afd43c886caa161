/*
 * Builds a dialog from a page table, with one child window per entry inside a tab control, and
 * makes the pages act as one dialog. On opening, the pages are created first, then the skin is
 * loaded, which may replace the plain tabs with buttons, and then the pages are placed again.
 * Pages send their commands, notifications and Tab keys up to the dialog, which handles them in
 * one place. Data runs through a single exchange whose window is switched to the page holding each
 * control. A timer refreshes the state of the controls after messages have marked it as pending.
 */
#include "settings/PropertyDialog.h"

#include "core/StringTable.h"
#include "platform/mfc/WinApp.h"
#include "platform/user/Controls.h"
#include "platform/user/Input.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr UINT_PTR kPropertyUpdateTimer = 1;
constexpr UINT kPropertyUpdateMs = 100;
constexpr UINT kCommandHelpMessage = 0x365;
constexpr COLORREF kTabTextColour = RGB(67, 75, 85);
constexpr COLORREF kTabFrameDark = RGB(69, 69, 69);
constexpr COLORREF kTabFrameLight = RGB(133, 133, 133);
// The frame's left edge is two lines wide and its top line runs along the
// bottom of the tab row: a page stands inside them so that both stay seen.
constexpr int kTabFrameLeft = 2, kTabFrameTop = 1;
// Controls the dialog shows wherever a page has them, and the one it hides.
constexpr int kShownOnOpen[] = {5706, 5707, 5708};
constexpr int kHiddenOnOpen = 6509;
constexpr const char* kDialogLayout = "CNewSystemSettingsDlg.ini";
constexpr const char* kCaptionControl = "IDC_TITLE_CAPTION";
constexpr const char* kCaptionFont = "zqgui4_0_caption";

// Caption 0 also takes the id branch, so a null pointer is never read as text. Text behind a
// pointer is copied into the result.
std::string PropertyCaptionText(uintptr_t caption)
{
    if (caption < 0x10000)
        return StringTableText(static_cast<UINT>(caption));
    return reinterpret_cast<const char*>(caption);
}

// The window's rectangle in the client coordinates of the reference window, which need not be its
// parent.
CRect PropertyRectIn(CWnd* window, CWnd* reference)
{
    CRect r;
    window->GetWindowRect(&r);
    reference->ScreenToClient(&r);
    return r;
}

// Windows reports a child of a hidden window as not visible, so the controls of unselected pages
// drop out here. That is what keeps MoveFocus on the selected page.
bool IsPropertyTabStop(HWND window)
{
    const auto style = static_cast<DWORD>(::GetWindowLong(window, GWL_STYLE));
    return (style & WS_TABSTOP) && ::IsWindowEnabled(window) && ::IsWindowVisible(window) &&
           ::IsWindowVisible(::GetParent(window));
}

// Looks at direct children only and appends them in window order, so the order of the calls
// decides the order in which Tab visits the windows.
void CollectPropertyTabStops(HWND parent, std::vector<HWND>& stops)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (IsPropertyTabStop(child))
            stops.push_back(child);
}

bool KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

} // namespace

// For example, template 2449 gives 2, from which LoadPageSkin makes "CNSDPage02.ini". A template
// that is not listed gives 0 and the page loads no layout.
int PropertyPageLayoutNumber(int32_t templateId)
{
    static const struct {
        int32_t id;
        int number;
    } kLayouts[] = {
        {2448, 1}, {2455, 1}, {7201, 1}, {2449, 2}, {2454, 2}, {2456, 2}, {7202, 2}, {2450, 3},  {2453, 3},
        {7203, 3}, {2452, 4}, {2457, 4}, {7204, 4}, {2482, 5}, {5234, 6}, {7205, 6}, {4320, 20},
    };
    for (const auto& layout : kLayouts)
        if (layout.id == templateId)
            return layout.number;
    return 0;
}

COrvexPropertyDialog* FindPropertyDialogAbove(CWnd* window)
{
    // The search starts at the parent, so a dialog never finds itself. FromHandlePermanent returns
    // only objects really attached to a window, which the cast needs to see the true class.
    for (HWND at = window ? ::GetParent(window->GetSafeHwnd()) : nullptr; at; at = ::GetParent(at))
        if (auto* dialog = dynamic_cast<COrvexPropertyDialog*>(CWnd::FromHandlePermanent(at)))
            return dialog;
    return nullptr;
}

void CenterChildren(CWnd* window, SIZE previous, SIZE now)
{
    // Once both previous dimensions are non-zero nothing moves any more, so later size changes
    // leave the children where they are.
    if (!window || (previous.cx != 0 && previous.cy != 0))
        return;
    const int dx = (previous.cx - now.cx) / 2, dy = (previous.cy - now.cy) / 2;
    if (!dx && !dy)
        return;
    for (CWnd* child = window->GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
        CRect r = PropertyRectIn(child, window);
        child->SetWindowPos(nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// ---- the dialog ----

BEGIN_MESSAGE_MAP(COrvexPropertyDialog, CZQPako_BeautyDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

COrvexPropertyDialog::COrvexPropertyDialog(const PropertyPageTable& table, CWnd* parent)
    : CZQPako_BeautyDialog(static_cast<UINT>(table.dialogTemplate), parent), m_table(table)
{
    // The table is the dialog's own copy. Clamping the count, for example 20 to 16, keeps every
    // later loop inside the entries array.
    m_table.pageCount = std::clamp(m_table.pageCount, 0, kMaxPropertyPages);
}

COrvexPropertyDialog::~COrvexPropertyDialog() { DestroyPages(); }

// The dialog owns its pages. Both lists are emptied together because m_created tells which table
// entries the pages in m_pages belong to.
void COrvexPropertyDialog::DestroyPages()
{
    for (COrvexPropertyPage* page : m_pages) {
        if (page->GetSafeHwnd())
            page->DestroyWindow();
        delete page;
    }
    m_pages.clear();
    m_created.clear();
}

BOOL COrvexPropertyDialog::DestroyWindow()
{
    // The timer belongs to the window, so it is stopped while the handle still exists. Clearing
    // the id makes a second call skip this step.
    if (m_updateTimer && GetSafeHwnd())
        KillTimer(m_updateTimer);
    m_updateTimer = 0;
    return CZQPako_BeautyDialog::DestroyWindow();
}

// Starts by dropping existing pages. Without a tab control it returns with no pages and an empty
// m_created.
void COrvexPropertyDialog::CreatePropertyPages()
{
    DestroyPages();
    if (!m_tabs.GetSafeHwnd())
        m_tabs.SubclassDlgItem(static_cast<UINT>(m_table.tabControlId), this);
    if (!m_tabs.GetSafeHwnd())
        return;
    for (int i = 0; i < m_table.pageCount; ++i) {
        const PropertyPageEntry& entry = m_table.entries[i];
        COrvexPropertyPage* page = entry.pageClass ? entry.pageClass(&m_tabs) : nullptr;
        bool created = false;
        if (page && page->CreatePage(entry.templateId, &m_tabs)) {
            // The page is not in m_pages yet, so PageCount() is the index it is about to get. The
            // tab must exist before the page is placed, as the placing asks for the rectangle of
            // tab 0.
            m_tabs.InsertItem(PageCount(), PropertyCaptionText(entry.caption).c_str());
            PlaceBelowTabs(page);
            page->UpdateData(FALSE);
            m_pages.push_back(page);
            created = true;
        } else {
            delete page;
        }
        // Recorded for failed entries too, so that m_created keeps the table's numbering while
        // m_pages has no gaps. If the second of three entries fails, it holds true, false, true,
        // and the third entry is page 1.
        m_created.push_back(created);
    }
    if ((m_table.flags & PROPERTY_FIT_PAGES) && !m_pages.empty())
        FitPagesToContent();
    SelectInitialPage();
}

// The page's top-left corner inside the frame, at the left edge and the
// bottom of the first tab (a tab button lies on the dialog, over the tab
// control's row, and starts where the frame does).
void COrvexPropertyDialog::PlaceBelowTabs(COrvexPropertyPage* page)
{
    CRect tab;
    m_tabs.GetItemRect(0, &tab);
    // With a button the rectangle is in dialog coordinates and is mapped as two points to those of
    // the tab control. A tab with left 0 and bottom 24 then puts the page at 2, 25.
    if (CZQ_UniButton* button = m_tabs.GetTabButton(0); button && button->GetSafeHwnd())
        ::MapWindowPoints(m_hWnd, m_tabs.GetSafeHwnd(), reinterpret_cast<POINT*>(&tab), 2);
    page->SetWindowPos(nullptr, tab.left + kTabFrameLeft, tab.bottom + kTabFrameTop, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COrvexPropertyDialog::FitPagesToContent()
{
    CRect pages, needed;
    for (COrvexPropertyPage* page : m_pages) {
        const CRect r = PropertyRectIn(page, &m_tabs);
        CRect children;
        for (CWnd* child = page->GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
            const CRect r = PropertyRectIn(child, page);
            children.UnionRect(&children, &r);
        }
        pages.UnionRect(&pages, &r);
        // The space above the topmost child is repeated below the lowest one: children reaching
        // from 10 to 200 need a height of 200 + 10 = 210.
        const CRect want(r.left, r.top, r.right, r.top + children.bottom + children.top);
        needed.UnionRect(&needed, &want);
    }
    // Pages only grow. If they are 180 high and 210 is needed, all get the same larger rectangle
    // and the dialog becomes 30 higher.
    if (needed.Height() <= pages.Height())
        return;
    for (COrvexPropertyPage* page : m_pages)
        page->MoveWindow(&needed);
    CRect dialog;
    GetWindowRect(&dialog);
    SetWindowPos(nullptr, 0, 0, dialog.Width(), dialog.Height() + needed.Height() - pages.Height(),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CenterWindow(AfxGetMainWnd());
}

// Takes initialPage as a page template first, then as a control id, and falls back to the first
// page. A control lying on the dialog itself matches no page and also ends in the fallback.
void COrvexPropertyDialog::SelectInitialPage()
{
    if (SelectPageById(m_table.initialPage))
        return;
    CWnd* control = FindControl(m_table.initialPage);
    if (control)
        for (int i = 0; i < PageCount(); ++i)
            if (control->GetParent() && control->GetParent()->GetSafeHwnd() == Page(i)->GetSafeHwnd()) {
                SelectPage(i);
                // The control id is replaced by its page's template id because SetupTabButtons,
                // which runs later with the skin, compares that value with the entries to check
                // the right button.
                m_table.initialPage = Page(i)->TemplateId();
                control->SetFocus();
                return;
            }
    if (PageCount() > 0)
        SelectPage(0);
}

// Brings the tab selection and the visible page into line. The index counts created pages, not
// table entries; one outside the range hides every page, and the result is true even then.
bool COrvexPropertyDialog::SelectPage(int index)
{
    if (m_tabs.GetSafeHwnd() && m_tabs.GetCurSel() != index)
        m_tabs.SetCurSel(index);
    for (int i = 0; i < PageCount(); ++i) {
        const bool shown = i == index;
        if (Page(i)->GetSafeHwnd() && (Page(i)->IsWindowVisible() != FALSE) != shown)
            Page(i)->ShowWindow(shown ? SW_SHOW : SW_HIDE);
    }
    return true;
}

bool COrvexPropertyDialog::SelectPageById(int32_t templateId)
{
    // Two counters run here: i over the table entries and index over the pages that were created.
    // Entries without a page are skipped so that the index fits m_pages.
    int index = 0;
    for (int i = 0; i < m_table.pageCount && i < static_cast<int>(m_created.size()); ++i) {
        if (!m_created[static_cast<size_t>(i)])
            continue;
        if (m_table.entries[i].templateId == templateId)
            return SelectPage(index);
        ++index;
    }
    return false;
}

// If several pages use the same id, the earliest page wins. The returned object may be a temporary
// one made by FromHandle, so it must not be kept.
CWnd* COrvexPropertyDialog::FindControl(int id)
{
    if (!GetSafeHwnd())
        return nullptr;
    if (HWND own = ::GetDlgItem(m_hWnd, id))
        return CWnd::FromHandle(own);
    for (COrvexPropertyPage* page : m_pages)
        if (HWND child = page->GetSafeHwnd() ? ::GetDlgItem(page->GetSafeHwnd(), id) : nullptr)
            return CWnd::FromHandle(child);
    return nullptr;
}

COrvexPropertyPage* COrvexPropertyDialog::FindControlPage(CDataExchange* dx, int id)
{
    CWnd* control = FindControl(id);
    if (!control)
        return nullptr;
    // Only a direct child of a page counts. On success the exchange window stays switched, and the
    // caller has to put it back as OnPage does.
    HWND parent = ::GetParent(control->GetSafeHwnd());
    for (COrvexPropertyPage* page : m_pages)
        if (page->GetSafeHwnd() == parent) {
            dx->m_pDlgWnd = page;
            return page;
        }
    return nullptr;
}

void COrvexPropertyDialog::MoveFocus()
{
    const int s = KeyHeld(VK_SHIFT) ? 1 : 0;
    HWND focus = ::GetFocus();
    int shift = s;
    if (KeyHeld(VK_CONTROL) && m_tabs.GetSafeHwnd()) {
        const int n = m_tabs.GetItemCount();
        if (n > 0) {
            // Steps by +1, or by -1 with Shift, and wraps round. With three tabs and the first
            // selected, Shift gives (3 + 0 + 1 - 2) % 3 = 2, the last one.
            const int next = (n + m_tabs.GetCurSel() + 1 - 2 * s) % n;
            SelectPage(next);
        }
        // After a page change the walk goes on forwards from the tab control, whatever Shift says,
        // so the focus lands on the stop that follows it.
        focus = m_tabs.GetSafeHwnd();
        shift = 0;
    }
    // Collected after the page change, because only visible controls count as stops.
    std::vector<HWND> stops;
    CollectPropertyTabStops(m_hWnd, stops);
    for (COrvexPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            CollectPropertyTabStops(page->GetSafeHwnd(), stops);
    const int n = static_cast<int>(stops.size());
    if (n == 0)
        return;
    // A focus outside the list is treated as if it were on the tab control. If that is no stop
    // either, the focus stays where it is.
    auto at = std::find(stops.begin(), stops.end(), focus);
    if (at == stops.end())
        at = std::find(stops.begin(), stops.end(), m_tabs.GetSafeHwnd());
    if (at == stops.end())
        return;
    // Adding n keeps the sum from going negative: with five stops, going back from the first gives
    // (0 + 1 - 2 + 5) % 5 = 4.
    const int k = static_cast<int>(at - stops.begin());
    ::SetFocus(stops[static_cast<size_t>((k + 1 - 2 * shift + n) % n)]);
}

// The caption font is set only if the layout was loaded. A false result ends OnInitDialog early.
bool COrvexPropertyDialog::LoadDialogSkin()
{
    return LoadDialogLayout(kDialogLayout, true) && SetCaptionTexFont(kCaptionControl, kCaptionFont, true, true);
}

void COrvexPropertyDialog::SetupTabButtons(CZQ_TabCtrl& tabs, CWnd* owner,
                                           const tagsZQUniButtonTemplate* buttonTemplate,
                                           const PropertyPageTable& table, int* count)
{
    // A tab control not yet attached is looked up under the fixed id 1169, not under the table's
    // tabControlId.
    if (!tabs.GetSafeHwnd())
        tabs.SubclassDlgItem(kPropertyTabControl, owner);
    if (!tabs.GetSafeHwnd())
        return;
    tabs.SetStyleFlags(ZQTC_BUTTONS | ZQTC_PAINT_LAYOUT);
    CRect row = PropertyRectIn(&tabs, owner);
    const SIZE face{buttonTemplate->placement.right - buttonTemplate->placement.left,
                    buttonTemplate->placement.bottom - buttonTemplate->placement.top};
    for (int i = 0; i < table.pageCount; ++i) {
        // Adds only the tab items that are still lacking, with empty text; the ones made along
        // with the pages stay.
        if (tabs.GetItemCount() <= i)
            tabs.InsertItem(i, "");
        // Only added to, never reset, so the caller sets the start value or passes null.
        if (count)
            ++*count;
        // Works on a copy, so the size and style set for one button do not change the caller's
        // template.
        tagsZQUniButtonTemplate record = *buttonTemplate;
        record.options |= ZQB_OPT_CREATE;
        record.style = WS_CHILD | WS_VISIBLE;
        record.windowRect = {row.left, row.top, row.left + face.cx, row.top + face.cy};
        // The ids follow the table order: the third entry gets 4845 + 2 = 4847. A full table takes
        // 4845 to 4860, so no other control of the owner should use these.
        tabs.SetupTabButton(i, kFirstPropertyTabButton + static_cast<UINT>(i), &record);
        if (CZQ_UniButton* button = tabs.GetTabButton(i)) {
            button->SetTextColors(kTabTextColour);
            const std::string caption = PropertyCaptionText(table.entries[i].caption);
            if (!caption.empty())
                button->SetCaption(caption.c_str());
            if (table.entries[i].templateId == table.initialPage)
                tabs.UpdateButtonChecks(static_cast<unsigned>(i), true);
        }
    }
    // An owner that is a tab control listener is registered here, which is how the dialog gets to
    // draw the page frame in OnTabCtrlPaint.
    if (auto* listener = dynamic_cast<CZQ_TabCtrlListener*>(owner))
        tabs.CZQ_TabCtrlListenerAccu::AddListener(listener);
}

void COrvexPropertyDialog::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                                 const RECT&, bool, HWND*, int*, CZQControlTemplateCacheEntry* file)
{
    // Only the control of this name in the layout is turned into tab buttons, and only if its
    // template is a button template.
    if (name != "IDC_TAB_PROJECT" || !file)
        return;
    if (auto* record = dynamic_cast<tagsZQUniButtonTemplate*>(file->FindRecord(templateName.c_str())))
        SetupTabButtons(m_tabs, this, record, m_table, nullptr);
}

BOOL COrvexPropertyDialog::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    CreatePropertyPages();
    // Must come before the skin is loaded, so that the dialog is already listening when the layout
    // reports its tab control.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 1u << 5);
    // If the skin fails, the rest is left out: no timer is started and IsInitialised stays false.
    if (!LoadDialogSkin())
        return FALSE;
    // The tab row may have changed its place or height with the skin, so the position from the
    // creation is worked out again.
    for (COrvexPropertyPage* page : m_pages)
        PlaceBelowTabs(page);
    for (int id : kShownOnOpen)
        if (CWnd* control = FindControl(id))
            control->ShowWindow(SW_SHOW);
    UpdateData(FALSE);
    m_initialised = true;
    m_updateTimer = SetTimer(kPropertyUpdateTimer, kPropertyUpdateMs);
    m_updatePending = true;
    // Runs the first refresh at once instead of waiting 100 ms for the timer.
    UpdateControlsUI();
    if (CWnd* control = FindControl(kHiddenOnOpen))
        control->ShowWindow(SW_HIDE);
    // FALSE tells Windows to leave the focus alone, so a control focused by SelectInitialPage
    // keeps it.
    return FALSE;
}

void COrvexPropertyDialog::OnTimer(UINT_PTR id)
{
    if (id == m_updateTimer)
        UpdateControlsUI();
}

void COrvexPropertyDialog::UpdateControlsOf(CWnd* parent, int& index)
{
    for (CWnd* child = parent->GetWindow(GW_CHILD); child; child = child->GetNextWindow()) {
        const int id = child->GetDlgCtrlID();
        // Controls without an id of their own, such as plain labels, cannot be told apart by a
        // handler and are passed over.
        if (id == 0 || id == -1 || id == 0xFFFF)
            continue;
        CCmdUI ui;
        ui.m_nID = static_cast<UINT>(id);
        ui.m_nIndex = static_cast<UINT>(index++);
        ui.m_pOther = child;
        // The handler is looked up in the dialog even for a control on a page. FALSE leaves
        // controls without a handler as they are instead of disabling them.
        ui.DoUpdate(this, FALSE);
    }
}

void COrvexPropertyDialog::UpdateControlsUI()
{
    if (!m_updatePending || !GetSafeHwnd())
        return;
    // One index runs on through the dialog and all its pages, so no two controls of a pass share a
    // number.
    int index = 0;
    UpdateControlsOf(this, index);
    for (COrvexPropertyPage* page : m_pages)
        if (page->GetSafeHwnd())
            UpdateControlsOf(page, index);
    m_updatePending = false;
}

LRESULT COrvexPropertyDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && m_tabs.GetSafeHwnd()) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom == m_tabs.GetSafeHwnd() && header->code == TCN_SELCHANGE) {
            // The tab control has already changed its selection when this code arrives, so only
            // the pages have to follow.
            SelectPage(m_tabs.GetCurSel());
            return 1;
        }
    }
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

BOOL COrvexPropertyDialog::PreTranslateMessage(MSG* msg)
{
    // Just sets a mark: however many messages come between two timer ticks, the next tick makes
    // one pass.
    m_updatePending = true;
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
        MoveFocus();
        return TRUE;
    }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

void COrvexPropertyDialog::DoDataExchange(CDataExchange* dx)
{
    CZQPako_BeautyDialog::DoDataExchange(dx);
    // An exchange can run before CreatePropertyPages, so the tab control is attached here if that
    // has not happened yet.
    if (m_table.tabControlId && !m_tabs.GetSafeHwnd() && GetDlgItem(m_table.tabControlId))
        m_tabs.SubclassDlgItem(static_cast<UINT>(m_table.tabControlId), this);
    for (COrvexPropertyPage* page : m_pages) {
        if (dx->m_failed)
            return;
        // The DDX functions look for controls in m_pDlgWnd, so it names the page during its turn
        // and the dialog again afterwards. The first failure stops the remaining pages.
        dx->m_pDlgWnd = page;
        page->DoDataExchange(dx);
        dx->m_pDlgWnd = this;
    }
}

void COrvexPropertyDialog::OnOK()
{
    // Stops at the first page that refuses its data and leaves the dialog open. Pages before it
    // have already stored their values.
    for (COrvexPropertyPage* page : m_pages)
        if (!page->UpdateData(TRUE))
            return;
    CZQPako_BeautyDialog::OnOK();
}

void COrvexPropertyDialog::ShowFailedControl(COrvexPropertyPage* page, int id)
{
    // The page is brought up first so that the focus goes to a control the user can see.
    SelectPageById(page->TemplateId());
    if (HWND control = ::GetDlgItem(page->GetSafeHwnd(), id))
        ::SetFocus(control);
}

// Common path of the Exchange functions. True means that the step was run, even if it failed
// itself; that is seen in dx->m_failed. A control on the dialog instead of a page gives false.
bool COrvexPropertyDialog::OnPage(CDataExchange* dx, int id, const std::function<void()>& step)
{
    if (dx->m_failed)
        return false;
    CWnd* window = dx->m_pDlgWnd;
    COrvexPropertyPage* page = FindControlPage(dx, id);
    if (!page) {
        dx->m_pDlgWnd = window;
        return false;
    }
    step();
    dx->m_pDlgWnd = window;
    if (dx->m_failed)
        ShowFailedControl(page, id);
    return true;
}

bool COrvexPropertyDialog::ExchangeInt(CDataExchange* dx, int id, int& value)
{
    return OnPage(dx, id, [&] { DDX_Text(dx, id, value); });
}

bool COrvexPropertyDialog::ExchangeCheck(CDataExchange* dx, int id, bool& value)
{
    return OnPage(dx, id, [&] {
        int checked = value ? 1 : 0;
        DDX_Check(dx, id, checked);
        // A box in the third, undetermined state counts as not checked.
        value = checked == BST_CHECKED;
    });
}

bool COrvexPropertyDialog::ExchangeCheckBits(CDataExchange* dx, int id, int32_t& field, int32_t mask,
                                             int32_t checkedValue, int32_t uncheckedValue)
{
    return OnPage(dx, id, [&] {
        // Only the bits in the mask are compared and replaced. With field 0x15, mask and checked
        // value 0x4 and unchecked value 0, the box is checked, and clearing it stores 0x11.
        int checked = (field & mask) == (checkedValue & mask) ? 1 : 0;
        DDX_Check(dx, id, checked);
        if (dx->m_bSaveAndValidate)
            field = (field & ~mask) | ((checked ? checkedValue : uncheckedValue) & mask);
    });
}

bool COrvexPropertyDialog::ExchangeCheckValue(CDataExchange* dx, int id, int32_t& field, int32_t value)
{
    return OnPage(dx, id, [&] {
        int checked = field == value ? 1 : 0;
        DDX_Check(dx, id, checked);
        // An unchecked box leaves the field alone, so several controls can share one field, each
        // with its own value, and the checked one sets it.
        if (dx->m_bSaveAndValidate && checked)
            field = value;
    });
}

void COrvexPropertyDialog::OnTabCtrlPaint(const CZQ_Sender& sender, CDC* dc, const RECT* area)
{
    if (sender.m_pSender == static_cast<const void*>(&m_tabs))
        PaintPropertyTabFrame(m_tabs, dc, area, GetBackgroundColor());
}

void PaintPropertyTabFrame(CZQ_TabCtrl& tabs, CDC* dc, const RECT* area, COLORREF background)
{
    if (!dc || !area)
        return;
    CRect r(*area);
    r.top -= 1;
    // COLORREF(-1) stands for no background colour, and the system's button face colour is used
    // instead.
    const COLORREF face = background == COLORREF(-1) ? ::GetSysColor(COLOR_BTNFACE) : background;
    dc->FillSolidRect(&r, face);
    dc->FillSolidRect(CRect(r.left, r.top, r.right, r.top + 3), face);
    // Adds up the widths of the visible buttons, taking them to stand side by side from the left
    // edge.
    int buttons = 0;
    for (int tab = 0; tab < tabs.GetItemCount(); ++tab)
        if (CZQ_UniButton* button = tabs.GetTabButton(tab); button && button->IsWindowVisible()) {
            CRect b;
            button->GetWindowRect(&b);
            buttons += b.Width();
        }
    const auto line = [dc](int x0, int y0, int x1, int y1, COLORREF colour) {
        dc->FillSolidRect(CRect(x0, y0, x1, y1), colour);
    };
    // The top line starts where the buttons end, which leaves the frame open below them. For a
    // width of 400 and three buttons of 90 it runs from 270 to 400; buttons that nearly fill the
    // row leave no line.
    if (buttons < r.Width() - 3)
        line(r.left + buttons, r.top + 1, r.right, r.top + 2, kTabFrameDark);
    // The frame is dark outside and light inside. The right and bottom ends of a rectangle are not
    // filled, so each line is one pixel thick.
    line(r.left, r.top + 1, r.left + 1, r.bottom - 2, kTabFrameDark);
    line(r.left + 1, r.top + 2, r.left + 2, r.bottom - 3, kTabFrameLight);
    line(r.right - 1, r.top + 1, r.right, r.bottom - 2, kTabFrameDark);
    line(r.right - 2, r.top + 2, r.right - 1, r.bottom - 3, kTabFrameLight);
    line(r.left + 2, r.bottom - 3, r.right - 2, r.bottom - 2, kTabFrameLight);
    line(r.left + 2, r.bottom - 2, r.right - 2, r.bottom - 1, kTabFrameDark);
    // These two pixels join the dark side lines to the dark bottom line by a step, and the
    // outermost corner pixels keep the background.
    dc->SetPixel(r.left + 1, r.bottom - 2, kTabFrameDark);
    dc->SetPixel(r.right - 2, r.bottom - 2, kTabFrameDark);
}

// ---- the page ----

BEGIN_MESSAGE_MAP(COrvexPropertyPage, CZQPako_BeautyDialog)
    ON_WM_SIZE()
END_MESSAGE_MAP()

COrvexPropertyPage::COrvexPropertyPage(CWnd* parent) : CZQPako_BeautyDialog(0, parent) {}

BOOL COrvexPropertyPage::CreatePage(int32_t templateId, CWnd* parent)
{
    // Stored before Create, because the page's OnInitDialog runs during that call and picks the
    // layout by this id.
    m_pageTemplateId = templateId;
    return Create(static_cast<UINT>(templateId), parent);
}

bool COrvexPropertyPage::LoadPageSkin()
{
    const int number = PropertyPageLayoutNumber(m_pageTemplateId);
    if (!number)
        return false;
    char file[32];
    std::snprintf(file, sizeof file, "CNSDPage%02d.ini", number);
    return LoadDialogLayout(file, true) && SetCaptionTexFont(kCaptionControl, kCaptionFont, true, true);
}

BOOL COrvexPropertyPage::OnInitDialog()
{
    CZQPako_BeautyDialog::OnInitDialog();
    return LoadPageSkin() ? TRUE : FALSE;
}

// Applies only if the page's parent is a tab control that has a parent itself. The command is
// posted, not sent, so it is handled after the page's own handler has returned.
bool PostToTabPageOwner(CWnd* page, UINT command)
{
    CWnd* tabs = page ? page->GetParent() : nullptr;
    if (!tabs || !dynamic_cast<CTabCtrl*>(CWnd::FromHandlePermanent(tabs->GetSafeHwnd())) || !tabs->GetParent())
        return false;
    tabs->GetParent()->PostMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(page->GetSafeHwnd()));
    return true;
}

bool COrvexPropertyPage::SaveData() { return UpdateData(TRUE) != FALSE; }

void COrvexPropertyPage::OnOK()
{
    // Inside a tab control the page neither saves nor closes itself but leaves both to the owner.
    // Standing alone, it closes only after its data was accepted.
    if (!PostToTabPageOwner(this, IDOK) && SaveData())
        CZQPako_BeautyDialog::OnOK();
}

void COrvexPropertyPage::OnCancel()
{
    if (!PostToTabPageOwner(this, IDCANCEL))
        CZQPako_BeautyDialog::OnCancel();
}

LRESULT COrvexPropertyPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Below a property dialog these messages go to the dialog and its result is returned, so the
    // page's own message map does not see them. A page without such a dialog handles them itself.
    const bool routed = message == WM_COMMAND || message == WM_NOTIFY || message == WM_HSCROLL ||
                        message == WM_VSCROLL || message == kCommandHelpMessage;
    if (routed)
        if (COrvexPropertyDialog* dialog = FindPropertyDialogAbove(this))
            return dialog->SendMessage(message, wParam, lParam);
    return CZQPako_BeautyDialog::WindowProc(message, wParam, lParam);
}

BOOL COrvexPropertyPage::PreTranslateMessage(MSG* msg)
{
    // Tab is handed to the dialog, whose walk covers its own controls as well as the page's, so
    // the focus can leave the page.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB)
        if (COrvexPropertyDialog* dialog = FindPropertyDialogAbove(this)) {
            dialog->MoveFocus();
            return TRUE;
        }
    return CZQPako_BeautyDialog::PreTranslateMessage(msg);
}

void COrvexPropertyPage::OnSize(UINT type, int cx, int cy)
{
    CZQPako_BeautyDialog::OnSize(type, cx, cy);
    const SIZE now{cx, cy};
    CenterChildren(this, m_lastSize, now);
    // Updated last, since CenterChildren needs the size from before this change.
    m_lastSize = now;
}
