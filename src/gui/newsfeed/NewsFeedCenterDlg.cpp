/*
 * Runs the news centre: a list of news rows with step and delete buttons, a position counter and a
 * timer that marks the selected news as read. Loading the layout creates the list through listener
 * callbacks. Rows come in through AddRow and leave through RemoveRow or Clear, after which
 * RefreshState adds or removes the hint row according to the flags in m_listState. A selection
 * change updates the captions and restarts the reading time. Mouse events go to a row's rendered
 * text, and its links answer through OnHover and OnAction.
 */
#include "gui/newsfeed/NewsFeedCenterDlg.h"

#include "gui/composite/TreeListView.h"
#include "gui/core/DialogMenuTemplates.h"
#include "platform/mfc/DC.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <cstdio>
#include <ctime>

namespace {

// The control names of the centre, in the order of the settings' controls.
constexpr const char* kControlNames[kNewsControlCount] = {
    "IDC_NFC_ZQTLC_ITEMLIST", "IDC_NFC_CAPTION_TITLE", "IDC_NFC_CAPTION_DESCRIPTION", "IDC_NFC_BUTTON_HELP",
    "IDC_NFC_BUTTON_PREV",    "IDC_NFC_BUTTON_NEXT",   "IDC_NFC_BUTTON_UPDATE",       "IDC_NFC_BUTTON_ITEM_DELETE",
};
constexpr const char* kListName = "IDC_NFC_ZQTLC_ITEMLIST";
constexpr int kViewModeRows = 6;

void EnableControl(HWND dialog, int id, bool on)
{
    if (HWND control = ::GetDlgItem(dialog, id))
        ::EnableWindow(control, on);
}

} // namespace

std::string NewsRowDate(NewsTime start)
{
    const std::time_t t = static_cast<std::time_t>(start);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    // The date is in local time, with months counted from 0 and years from 1900: day 5, month 2
    // and year 124 give "5.3.2024".
    std::snprintf(text, sizeof text, "%d.%d.%d", local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
    return text;
}

CZQ_NewsFeedCenterDlg::CZQ_NewsFeedCenterDlg(const NewsFeedControlSettings& settings)
    : CZQ_BeautyDialog(settings.templateId ? UINT(settings.templateId) : kNewsCentreTemplateId), m_settings(settings)
{
    for (int i = 0; i < kNewsControlCount; ++i)
        m_controls[kControlNames[i]] = settings.controls[i].id;
}

CZQ_NewsFeedCenterDlg::~CZQ_NewsFeedCenterDlg()
{
    // The same teardown the designer's callback uses, run while the members still exist. If the
    // list has been released already, it does nothing.
    CZQ_Sender none;
    OnReleaseUnknownControl(&none, kListName, RECT{}, false);
}

// Code here asks for controls by name, since the settings decide the ids. An unknown name gives
// -1.
int CZQ_NewsFeedCenterDlg::ControlId(const char* name) const
{
    const auto found = m_controls.find(name);
    return found == m_controls.end() ? -1 : found->second;
}

BOOL CZQ_NewsFeedCenterDlg::OnInitDialog()
{
    CZQ_BeautyDialog::OnInitDialog();
    for (const auto& [name, id] : m_controls)
        RegisterControlName(name.c_str(), id, nullptr, nullptr);
    // Listening has to begin before LoadLayout, because the list is made in the callbacks that
    // loading triggers; without them m_list would stay null.
    CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    LoadLayout(m_settings.dialogFolder.c_str(), m_settings.dialogFile.c_str(), this);
    // Done after loading, when the layout's button objects are attached to their windows. A button
    // of another class is skipped and does not step the selection.
    for (const char* name : {"IDC_NFC_BUTTON_PREV", "IDC_NFC_BUTTON_NEXT"})
        if (auto* button = dynamic_cast<CZQ_UniButton*>(
                CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, ControlId(name)))))
            button->CZQ_UniButtonListenerAccu::AddListener(static_cast<CZQ_UniButtonListener*>(this));
    char text[256] = {};
    ::GetWindowText(::GetDlgItem(m_hWnd, ControlId("IDC_NFC_CAPTION_DESCRIPTION")), text, sizeof text);
    // Kept as the prefix of the counter, before UpdateCaptions overwrites the control with texts
    // such as "News: 1/3".
    m_captionDescription = text;
    return TRUE;
}

void CZQ_NewsFeedCenterDlg::OnCreateUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool,
                                                   CWnd** object)
{
    // While a list exists, a further request leaves it and the caller's pointer alone.
    if (!object || name != kListName || m_list)
        return;
    // The dialog keeps ownership; the caller only receives the plain pointer.
    m_list = std::make_unique<CZQ_ZQTLCBaseListbox>();
    m_list->CZQ_ZQTLCBaseListboxListenerAccu::AddListener(static_cast<CZQ_ZQTLCBaseListboxListener*>(this), 0);
    *object = m_list.get();
}

void CZQ_NewsFeedCenterDlg::OnSetupUnknownControl(CZQ_Sender*, const std::string& name, const std::string& templateName,
                                                  const RECT& rect, bool, HWND* window, int* id,
                                                  CZQControlTemplateCacheEntry* templateFile)
{
    const int listId = ControlId(kListName);
    // Create answers 0 for success. The window and id are handed back only at the end, so on an
    // early return the caller's values stay unchanged.
    if (name != kListName || !m_list || !window || !id || m_list->Create(this, UINT(listId), rect) != 0)
        return;
    m_list->SetNotifyWindow(this);
    tagsZQTLCViewTemplate settings;
    if (templateFile && LoadTreeListViewTemplate(templateFile, templateName.c_str(), &settings))
        m_list->ApplyViewSettings(&settings);
    if (CZQ_ZQTLCView* view = m_list->GetView()) {
        view->SetViewMode(kViewModeRows);
        view->SetItemExtent(kNewsItemWidth, kNewsItemHeight);
        const std::string& columns = m_settings.columns;
        // The settings text is split at its first quote and each half gets an entry in front:
        // 200,"News" becomes 1,200, and "","News". Without a quote no columns are set.
        if (const size_t quote = columns.find('"'); quote != std::string::npos)
            view->SetColumns("0,1,2", ("1," + columns.substr(0, quote)).c_str(),
                             ("\"\"," + columns.substr(quote)).c_str());
    }
    *id = listId;
    *window = m_list->GetSafeHwnd();
}

void CZQ_NewsFeedCenterDlg::OnReleaseUnknownControl(CZQ_Sender*, const std::string& name, const RECT&, bool)
{
    if (name != kListName || !m_list)
        return;
    // The rows go first, then the window, then the object. m_pointerRow points to one of the rows
    // and must not outlive them.
    m_list->DeleteAllItems();
    m_pointerRow = nullptr;
    if (m_list->GetSafeHwnd())
        m_list->DestroyWindow();
    m_list.reset();
}

// ---- rows ----

void CZQ_NewsFeedCenterDlg::AddRow(INewsFeedItem* item)
{
    if (!m_list)
        return;
    // A null item stands for the hint row, which is shown when there is no news.
    auto row = std::make_unique<CZQ_NFC_ZQTLCViewItem>(item ? NEWS_ROW_ITEM : NEWS_ROW_HINT);
    if (item) {
        m_listState |= NEWS_LIST_ITEMS;
        row->SetText(NewsRowDate(item->GetStart(nullptr)).c_str());
    }
    row->SetItem(item);
    // Until the list accepts the row, the unique_ptr owns it, so a refused row is deleted on
    // return.
    if (!m_list->AddItem(row.get()))
        return;
    row.release(); // the list owns its rows
    // Each addition selects the first row again, so a refilled list ends with its top row current.
    if (CZQ_ZQTLCViewItem* first = m_list->GetItemAt(0))
        m_list->SelectItem(first, true, false);
}

CZQ_NFC_ZQTLCViewItem* CZQ_NewsFeedCenterDlg::RowOf(INewsFeedItem* item)
{
    for (CZQ_ZQTLCViewItem* i = m_list ? m_list->GetItemAt(0) : nullptr; i; i = m_list->GetNextItem(i)) {
        auto* row = static_cast<CZQ_NFC_ZQTLCViewItem*>(i);
        // A null item asks for the hint row, so an item row that happens to hold no item must not
        // match.
        if (row->GetItem() == item && (item || !row->IsItemRow()))
            return row;
    }
    return nullptr;
}

void CZQ_NewsFeedCenterDlg::RemoveRow(INewsFeedItem* item)
{
    CZQ_NFC_ZQTLCViewItem* row = RowOf(item);
    if (!row)
        return;
    if (row->IsItemRow()) {
        // A neighbour, the next row before the previous one, is selected before the deletion, so
        // that the scrolling and the captions below have a current row. Deleting the last of three
        // rows selects the second.
        CZQ_ZQTLCViewItem* neighbour = m_list->GetNextItem(row);
        if (!neighbour)
            neighbour = m_list->GetPrevItem(row);
        if (neighbour)
            m_list->SelectItem(neighbour, true, false);
    }
    // Otherwise the next mouse move would send an event to a deleted row.
    if (row == m_pointerRow)
        m_pointerRow = nullptr;
    m_list->DeleteItem(row);
    ScrollToSelection();
    UpdateCaptions(SelectedIndex(), m_list->GetCount());
    // With the flag gone, the next RefreshState brings the hint; it is not added here.
    if (m_list->GetCount() == 0)
        m_listState &= ~NEWS_LIST_ITEMS;
}

void CZQ_NewsFeedCenterDlg::Clear()
{
    if (m_list)
        m_list->DeleteAllItems();
    // Both pointers refer to rows just deleted. With neither flag left, the list stays empty until
    // AddRow or RefreshState is called.
    m_selectionCursor = nullptr;
    m_pointerRow = nullptr;
    m_listState &= ~(NEWS_LIST_HINT | NEWS_LIST_ITEMS);
}

bool CZQ_NewsFeedCenterDlg::RefreshState()
{
    // RemoveRow(nullptr) takes out the hint row if there is one, and the RowOf test below prevents
    // a second hint, so repeated calls leave the same rows. The result tells whether there is
    // news.
    if (m_listState & NEWS_LIST_ITEMS) {
        RemoveRow(nullptr);
        m_listState &= ~NEWS_LIST_HINT;
    } else {
        if (!RowOf(nullptr))
            AddRow(nullptr);
        m_listState |= NEWS_LIST_HINT;
    }
    ScrollToSelection();
    UpdateCaptions(SelectedIndex(), m_list ? m_list->GetCount() : 0);
    return GetItemCount() > 0;
}

// The hint row sits in the list but is not news, so the count is 0 while it is shown.
int CZQ_NewsFeedCenterDlg::GetItemCount() { return (m_listState & NEWS_LIST_HINT) || !m_list ? 0 : m_list->GetCount(); }

CZQ_NFC_ZQTLCViewItem* CZQ_NewsFeedCenterDlg::CurrentRow()
{
    CZQ_ZQTLCViewItem* row = m_list ? m_list->GetFirstSelectedItem() : nullptr;
    return static_cast<CZQ_NFC_ZQTLCViewItem*>(row);
}

INewsFeedItem* CZQ_NewsFeedCenterDlg::GetCurrentItem()
{
    CZQ_NFC_ZQTLCViewItem* row = CurrentRow();
    return row ? row->GetItem() : nullptr;
}

INewsFeedItem* CZQ_NewsFeedCenterDlg::GetFirstSelectedItem()
{
    // Starts a walk that GetNextSelectedItem continues from m_selectionCursor. The cursor points
    // to a row, so that row must not be deleted between the calls. Null ends the walk, but a
    // selected hint row gives null too.
    m_selectionCursor = m_list ? m_list->GetFirstSelectedItem() : nullptr;
    return m_selectionCursor ? static_cast<CZQ_NFC_ZQTLCViewItem*>(m_selectionCursor)->GetItem() : nullptr;
}

INewsFeedItem* CZQ_NewsFeedCenterDlg::GetNextSelectedItem()
{
    m_selectionCursor = m_selectionCursor ? m_list->GetNextSelectedItem(m_selectionCursor) : nullptr;
    return m_selectionCursor ? static_cast<CZQ_NFC_ZQTLCViewItem*>(m_selectionCursor)->GetItem() : nullptr;
}

int CZQ_NewsFeedCenterDlg::SelectedIndex()
{
    CZQ_ZQTLCViewItem* row = CurrentRow();
    // Without a selection the index is 0, the same as for the first row.
    const int index = row ? m_list->GetItemIndex(row) : 0;
    return index < 0 ? 0 : index;
}

void CZQ_NewsFeedCenterDlg::ScrollToSelection()
{
    if (CZQ_NFC_ZQTLCViewItem* row = CurrentRow(); row && m_list->GetView())
        m_list->GetView()->EnsureItemVisible(row);
}

void CZQ_NewsFeedCenterDlg::UpdateCaptions(int index, int count)
{
    if (!m_hWnd)
        return;
    const int deleteId = ControlId("IDC_NFC_BUTTON_ITEM_DELETE");
    char counter[300] = {};
    if (m_listState & NEWS_LIST_HINT) {
        std::snprintf(counter, sizeof counter, "%s: %d/%d", m_captionDescription.c_str(), 0, 0);
        EnableControl(m_hWnd, deleteId, false);
        // The caller's count includes the hint row; setting it to 0 keeps the next button
        // disabled.
        count = 0;
    } else if (m_listState & NEWS_LIST_ITEMS) {
        std::snprintf(counter, sizeof counter, "%s: %d/%d", m_captionDescription.c_str(), index + 1, count);
        EnableControl(m_hWnd, deleteId, true);
    }
    // The index counts from 0: index 0 of 3 shows "1/3" with only next enabled, and index 2 shows
    // "3/3" with only previous enabled.
    EnableControl(m_hWnd, ControlId("IDC_NFC_BUTTON_NEXT"), index + 1 < count);
    EnableControl(m_hWnd, ControlId("IDC_NFC_BUTTON_PREV"), index != 0);
    ::SetWindowText(::GetDlgItem(m_hWnd, ControlId("IDC_NFC_CAPTION_DESCRIPTION")), counter);
}

void CZQ_NewsFeedCenterDlg::StepSelection(bool next)
{
    CZQ_NFC_ZQTLCViewItem* row = CurrentRow();
    if (!row)
        return;
    // At either end there is no neighbour and the selection stays where it is.
    if (CZQ_ZQTLCViewItem* neighbour = next ? m_list->GetNextItem(row) : m_list->GetPrevItem(row))
        m_list->SelectItem(neighbour, true, false);
    ScrollToSelection();
    UpdateCaptions(SelectedIndex(), m_list->GetCount());
}

void CZQ_NewsFeedCenterDlg::DropRenderedText(CZQ_NFC_ZQTLCViewItem* row)
{
    if (!row)
        return;
    // The cached text is dropped before the redraw is requested, so the row is not painted from
    // the old one.
    row->InvalidateRenderedText();
    m_list->RedrawItem(row);
}

// ---- the read timer ----

void CZQ_NewsFeedCenterDlg::OnReadTimer()
{
    // Ticks are counted only while the dialog is visible, so hidden time is not reading time. Once
    // kNewsReadTicks have been counted, the following tick marks the item.
    if (m_readCounter != kNewsReadTicks) {
        if (m_hWnd && ::IsWindowVisible(m_hWnd))
            ++m_readCounter;
        return;
    }
    CZQ_NFC_ZQTLCViewItem* row = CurrentRow();
    INewsFeedItem* item = row ? row->GetItem() : nullptr;
    // The counter stays at its limit here, so later ticks check the current row again without a
    // new wait.
    if (!item || item->IsRead())
        return; // the timer keeps running
    // Marking the item ends the timer; the next selection change starts it again.
    item->SetRead(true);
    ::KillTimer(m_hWnd, kNewsReadTimer);
    m_readCounter = 0;
    DropRenderedText(row);
}

LRESULT CZQ_NewsFeedCenterDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Timer messages end here whatever their id, and the base class does not see them.
    if (message == WM_TIMER) {
        OnReadTimer();
        return 0;
    }
    return CZQ_BeautyDialog::WindowProc(message, wParam, lParam);
}

// ---- the list's events ----

bool CZQ_NewsFeedCenterDlg::OnMeasureItem(const CZQ_Sender&, TLCMeasureInfo* info)
{
    if (!info)
        return false;
    info->width = kNewsItemWidth;
    info->height = kNewsItemHeight;
    return true;
}

// The view draws the row's cell (its selection and date) first, the
// formatted text goes over it.
bool CZQ_NewsFeedCenterDlg::OnDrawItem(const CZQ_Sender&, CDC* dc, const RECT& rect, DWORD flags,
                                       CZQ_ZQTLCViewItem* item)
{
    auto* row = static_cast<CZQ_NFC_ZQTLCViewItem*>(item);
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    if (!row || !dc || !view)
        return false;
    view->DrawItem(dc, rect, flags, item);
    // A row that cannot be drawn leaves the list, and RefreshState puts the hint in when no news
    // remains. The row is deleted by then and must not be used below.
    if (!DrawNewsRow(row, dc->GetSafeHdc(), rect, m_settings, NewsMarkupColor(view), this)) {
        RemoveRow(row->GetItem());
        RefreshState();
    }
    return true;
}

bool CZQ_NewsFeedCenterDlg::OnDrawColumn(const CZQ_Sender& sender, CDC* dc, const RECT& rect, int part, bool,
                                         CZQ_ZQTLCViewItem* item)
{
    auto* row = static_cast<CZQ_NFC_ZQTLCViewItem*>(item);
    // Part 2 gets the full row drawing and its answer. Part 1 only writes the date and answers
    // false, like the other parts.
    if (part == 2)
        return OnDrawItem(sender, dc, rect, 0, item);
    if (part == 1 && row && row->GetItem() && dc) {
        const std::string date = NewsRowDate(row->GetItem()->GetStart(nullptr));
        RECT box = rect;
        ::DrawText(dc->GetSafeHdc(), date.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE);
    }
    return false;
}

bool CZQ_NewsFeedCenterDlg::OnSelectionChanged(const CZQ_Sender&, int)
{
    UpdateCaptions(SelectedIndex(), m_list ? m_list->GetCount() : 0);
    // Each change starts the reading time from zero, and SetTimer with the same id replaces a
    // running timer, so time spent on one row does not count for the next.
    m_readCounter = 0;
    if (m_hWnd)
        ::SetTimer(m_hWnd, kNewsReadTimer, kNewsReadTickMs, nullptr);
    return false;
}

bool CZQ_NewsFeedCenterDlg::PassPointer(CZQ_NFC_ZQTLCViewItem* row, POINT point, int kind)
{
    const EntityPtr text = row ? row->GetRenderedText() : nullptr;
    if (!text)
        return false;
    // The text expects coordinates relative to its own box: a point at 30,50 in a box starting at
    // 10,40 is passed as 20,10. The result says that there was a rendered text, not that it
    // reacted.
    const RECT box = row->GetTextRect();
    if (text->OnMouse(EntityMouseEvent{point.x - box.left, point.y - box.top, kind}))
        m_list->RedrawItem(row);
    return true;
}

bool CZQ_NewsFeedCenterDlg::OnLButtonDown(const CZQ_Sender&, POINT point, CZQ_ZQTLCViewItem* item)
{
    PassPointer(static_cast<CZQ_NFC_ZQTLCViewItem*>(item), point, EntityMouseEvent::kClick);
    return false;
}

bool CZQ_NewsFeedCenterDlg::OnMouseOver(const CZQ_Sender&, POINT* screen)
{
    CZQ_ZQTLCView* view = m_list ? m_list->GetView() : nullptr;
    CWnd* control = view ? view->GetControl() : nullptr;
    if (!screen || !control)
        return false;
    // The event comes in screen coordinates while the hit test wants those of the view's control;
    // a copy leaves the caller's point unchanged.
    POINT client = *screen;
    control->ScreenToClient(&client);
    auto* row = static_cast<CZQ_NFC_ZQTLCViewItem*>(m_list->HitTestItem(client.x, client.y));
    // The row the pointer left lets go of its hyperlink's light.
    if (m_pointerRow && m_pointerRow != row)
        PassPointer(m_pointerRow, POINT{-1, -1}, EntityMouseEvent::kMove);
    m_pointerRow = row;
    // Cleared first because OnHover may set it during PassPointer. If it is still false
    // afterwards, the pointer is over plain text and gets the arrow.
    m_overLink = false;
    if (PassPointer(row, client, EntityMouseEvent::kMove) && !m_overLink)
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    return false;
}

bool CZQ_NewsFeedCenterDlg::OnDeleteRequest(const CZQ_Sender&, TLCDragInfo* info)
{
    if (info)
        info->flags |= 0x2;
    // The deletion is posted as the delete button's command, so it runs after the list has
    // finished this event. The hint row cannot be deleted this way.
    if (!(m_listState & NEWS_LIST_HINT) && m_hWnd)
        ::PostMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(ControlId("IDC_NFC_BUTTON_ITEM_DELETE"), 0), 0);
    return false;
}

void CZQ_NewsFeedCenterDlg::OnClicked(const CZQ_Sender& sender, UINT, POINT*)
{
    if (int(sender.m_nID) == ControlId("IDC_NFC_BUTTON_PREV"))
        StepSelection(false);
    else if (int(sender.m_nID) == ControlId("IDC_NFC_BUTTON_NEXT"))
        StepSelection(true);
}

// ---- hyperlinks ----

// A hyperlink reports the pointer only while it is over it.
void CZQ_NewsFeedCenterDlg::OnHover(const EntityHoverEvent& event)
{
    // OnMouseOver reads this flag after passing the move on, and so leaves the link cursor set
    // here in place.
    m_overLink = event.overLink == 1;
    ::SetCursor(event.overLink == 1 ? ::LoadCursor(nullptr, MAKEINTRESOURCE(m_settings.linkCursor))
                                    : ::LoadCursor(nullptr, IDC_ARROW));
}

void CZQ_NewsFeedCenterDlg::OnAction(const EntityActionEvent& event)
{
    CZQ_NFC_ZQTLCViewItem* row = CurrentRow();
    INewsFeedItem* item = row ? row->GetItem() : nullptr;
    // Stored before the command is posted, so its handler finds the link's kind and target. A
    // second click before that replaces them.
    m_activated = {item ? item->GetLinkKind() : NEWS_LINK_NONE, event.target};
    if (m_hWnd)
        ::PostMessage(m_hWnd, WM_COMMAND, MAKEWPARAM(ControlId(kListName), 0), 0);
    if (item) {
        // Following a link counts as reading without waiting for the timer, and OnReadTimer then
        // passes over the item.
        item->SetRead(true);
        DropRenderedText(row);
    }
}
