/*
 * Builds a drop-down container with the news dialog in its popup, moving items towards the dialog
 * and commands back to the listeners. Create must succeed first; Fill then turns the collection
 * into rows, RefreshState reports the first selected row's category, and UpdateOpener derives the
 * button's pictures and text from that row. A button pressed in the popup arrives in OnCommand,
 * goes out as a NewsViewEvent and is finished according to the result the listeners leave in it.
 * Fill and RefreshState keep m_hasItems current, and the title and opener code rely on it.
 */
#include "gui/newsfeed/NewsFeedCenterView.h"

#include "gui/composite/DropDownDialog.h"
#include "gui/controls/UniButton.h"
#include "platform/user/Window.h"

namespace {

// The opener's animation between the two pictures of a category.
constexpr int kNewsOpenerAnimationKind = 3;
constexpr int kNewsOpenerAnimationMs = 800;

// The first matching flag wins, so the order of the tests is a priority: with both
// NEWS_FLAG_POPUP_16 and NEWS_FLAG_POPUP_4 set, the popup goes below right. With none of the three
// it goes below left.
int PopupPlacement(uint32_t flags)
{
    if (flags & NEWS_FLAG_POPUP_16)
        return ZQDDC_BELOW_RIGHT;
    if (flags & NEWS_FLAG_POPUP_4)
        return ZQDDC_ABOVE_RIGHT;
    if (flags & NEWS_FLAG_POPUP_2)
        return ZQDDC_ABOVE_LEFT;
    return ZQDDC_BELOW_LEFT;
}

} // namespace

CZQ_NewsFeedCenterDlgView::CZQ_NewsFeedCenterDlgView() = default;

CZQ_NewsFeedCenterDlgView::~CZQ_NewsFeedCenterDlgView()
{
    // The opener is let go while the container still exists; the unique_ptr destroys the container
    // after this body.
    if (m_container)
        m_container->ReleaseOpener();
}

void CZQ_NewsFeedCenterDlgView::NotifyViewEvent(INewsFeedView* sender, NewsViewEvent* event)
{
    // OnViewEvent returns nothing, so the lambda supplies a fixed false; a listener answers
    // through event->result instead.
    Notify(NEWS_VIEW_HEARS_EVENTS, [&](CZQ_NewsFeedViewListener* l) {
        l->OnViewEvent(sender, event);
        return false;
    });
}

bool CZQ_NewsFeedCenterDlgView::NotifyTooltipText(INewsFeedView* sender, UINT controlId, void* record, LRESULT* extra)
{
    return Notify(NEWS_VIEW_HEARS_TOOLTIPS,
                  [&](CZQ_NewsFeedViewListener* l) { return l->OnTooltipText(sender, controlId, record, extra); });
}

bool CZQ_NewsFeedCenterDlgView::NotifyOpenerText(CZQ_DropDownContainerOpener* sender, int32_t category,
                                                 const std::string& text)
{
    return Notify(NEWS_VIEW_HEARS_OPENER,
                  [&](CZQ_NewsFeedViewListener* l) { return l->OnOpenerText(sender, category, text); });
}

bool CZQ_NewsFeedCenterDlgView::Create(const NewsFeedControlSettings& settings, CWnd* parent)
{
    // The parent is required even when settings name a host window, because it also stands in as
    // the dialog's owner when the popup has no window.
    if (!parent)
        return false;
    m_flags = settings.flags;
    m_container = std::make_unique<CZQ_DropDownContainer>();
    if (!m_container->Create(CWnd::FromHandle(settings.hostWindow ? settings.hostWindow : parent->GetSafeHwnd()), 0,
                             true))
        return false;
    m_container->AddListener(static_cast<CZQ_DropDownContainerListener*>(this), 0);
    m_container->SetPlacement(PopupPlacement(settings.flags), 0);
    // Pressing the opener opens the centre, which fades in.
    m_container->SetFlags(ZQDDC_OPEN_ON_PRESS | ZQDDC_FADE_IN);
    // Each control id is tied to the event type that OnCommand later receives as its value, so
    // these types go into NewsViewEvent unchanged.
    const std::pair<int, int> commands[] = {{NEWS_VIEW_LINK, settings.controls[NEWS_CONTROL_ITEM_LIST].id},
                                            {NEWS_VIEW_HELP, settings.controls[NEWS_CONTROL_HELP].id},
                                            {NEWS_VIEW_UPDATE, settings.controls[NEWS_CONTROL_UPDATE].id},
                                            {NEWS_VIEW_DELETE, settings.controls[NEWS_CONTROL_DELETE].id}};
    for (const auto& [value, id] : commands)
        m_container->RegisterCommand({value, BN_CLICKED}, id);
    m_generalText = settings.generalText;
    m_saleText = settings.saleText;
    m_updateText = settings.updateText;
    m_workshopText = settings.workshopText;

    // Held by a unique_ptr until its window exists: if Create fails, the dialog is freed and
    // m_dialog stays as it was, which on a first call is null and makes Fill and RefreshState
    // return early.
    auto dialog = std::make_unique<CZQ_NewsFeedCenterDlg>(settings);
    dialog->CZQ_BeautyDialogDesigner::AddListener(static_cast<CZQ_BeautyDialogDesignerListener*>(this), 0);
    CZQ_DropDownDialog* popup = m_container->GetPopupWindow();
    CWnd* owner = popup && popup->GetSafeHwnd() ? static_cast<CWnd*>(popup) : parent;
    if (!dialog->Create(UINT(settings.templateId ? settings.templateId : kNewsCentreTemplateId), owner))
        return false;
    m_dialog = dialog.release(); // the popup owns its content
    // The template makes a hidden child: the popup's showing shows it.
    m_dialog->ShowWindow(SW_SHOW);
    return m_container->SetContentDialog(m_dialog);
}

void CZQ_NewsFeedCenterDlgView::ReleaseOpener()
{
    if (m_container)
        m_container->ReleaseOpener();
}

bool CZQ_NewsFeedCenterDlgView::AttachOpener(CZQ_ListenerAccu* opener)
{
    return opener && m_container && m_container->SetOpener(opener);
}

void CZQ_NewsFeedCenterDlgView::DetachOpener()
{
    if (m_container)
        m_container->ForgetOpener();
}

CZQ_DropDownContainerOpener* CZQ_NewsFeedCenterDlgView::GetOpener() const
{
    return m_container ? m_container->GetOpener() : nullptr;
}

bool CZQ_NewsFeedCenterDlgView::SetDescriptionText(const std::string& text)
{
    if (!m_container || !m_dialog || !m_dialog->GetSafeHwnd())
        return false;
    ::SetWindowText(::GetDlgItem(m_dialog->GetSafeHwnd(), m_dialog->ControlId("IDC_NFC_CAPTION_DESCRIPTION")),
                    text.c_str());
    return true;
}

bool CZQ_NewsFeedCenterDlgView::GetCurrentItemTitle(std::string* title)
{
    // The title comes from the first selected row. Without items, a selection or a target string
    // the result is false and the string is left untouched.
    INewsFeedItem* item = m_hasItems && m_dialog ? m_dialog->GetFirstSelectedItem() : nullptr;
    if (!item || !title)
        return false;
    *title = item->GetTitle();
    return true;
}

bool CZQ_NewsFeedCenterDlgView::Fill(INewsFeedItemsCollection* collection)
{
    if (!collection || !m_dialog)
        return false;
    // Reset before the rows go, then set again by the first item that gets a row. The result is
    // true even if no item qualifies, so a caller learns about content from RefreshState.
    m_hasItems = false;
    m_dialog->Clear();
    // Sorting changes the collection itself; rows are then added in that order.
    collection->Sort(NEWS_SORT_BY_START_AND_CATEGORY);
    for (uint32_t i = 0; i < collection->GetCount(); ++i) {
        INewsFeedItem* item = collection->GetAt(i);
        // Deleted items stay in the collection and are merely passed over here. Read ones are
        // passed over too when NEWS_FLAG_HIDE_READ is set.
        if (item->IsDeleted() || (item->IsRead() && (m_flags & NEWS_FLAG_HIDE_READ)))
            continue;
        m_dialog->AddRow(item);
        m_hasItems = true;
    }
    return true;
}

int32_t CZQ_NewsFeedCenterDlgView::RefreshState()
{
    if (!m_container || !m_dialog)
        return 0;
    // The dialog's answer replaces what Fill recorded, so this also corrects m_hasItems after rows
    // were removed. A result of 0 stands for no selected item.
    m_hasItems = m_dialog->RefreshState();
    INewsFeedItem* item = m_hasItems ? m_dialog->GetFirstSelectedItem() : nullptr;
    return item ? item->GetCategory() : 0;
}

NewsOpenerLook CZQ_NewsFeedCenterDlgView::OpenerLook(int32_t category, const std::string& caption) const
{
    // A caption takes the place of the category's stock text but not its pictures: an update item
    // captioned "New build" gives pictures 2 and 3 with that caption, and without one it gives the
    // same pictures with m_updateText.
    const auto look = [&](int first, int second, const std::string& text) {
        return NewsOpenerLook{first, second, caption.empty() ? text : caption};
    };
    switch (category) {
    case NEWS_CATEGORY_WORKSHOP: return look(4, 5, m_workshopText);
    case NEWS_CATEGORY_UPDATE: return look(2, 3, m_updateText);
    case NEWS_CATEGORY_SALE: return look(0, 1, m_saleText);
    default:
        // The same picture twice means nothing visibly alternates. The caption is ignored here,
        // and the text is empty when there are no items and the flag does not ask for the general
        // text.
        return NewsOpenerLook{
            0, 0, m_hasItems || (m_flags & NEWS_FLAG_GENERAL_TEXT_WHEN_EMPTY) ? m_generalText : std::string()};
    }
}

void CZQ_NewsFeedCenterDlgView::UpdateOpener(bool noUnread)
{
    if (!m_container)
        return;
    int32_t category = NEWS_CATEGORY_NONE;
    std::string caption;
    // Each of these conditions must hold for a category look; otherwise the category stays
    // NEWS_CATEGORY_NONE and the opener gets the general look.
    if (!noUnread && m_highlight && m_hasItems && m_dialog)
        if (INewsFeedItem* item = m_dialog->GetFirstSelectedItem()) {
            caption = item->GetCaption();
            category = item->GetCategory();
        }
    const NewsOpenerLook look = OpenerLook(category, caption);
    CZQ_DropDownContainerOpener* opener = m_container->GetOpener();
    // Listeners are asked first; when one reports that it shows the text itself, the button's
    // animation and caption are left alone.
    if (NotifyOpenerText(opener, category, look.text))
        return;
    // An opener of another class, or none, makes the cast null and is skipped. The running
    // animation is stopped before its pictures change and started again afterwards.
    if (auto* button = dynamic_cast<CZQ_UniButton*>(opener)) {
        button->StopGuiAnimation();
        button->SetAnimation(kNewsOpenerAnimationKind, kNewsOpenerAnimationMs, look.first, look.second, false);
        button->StartGuiAnimation(true);
        button->SetWindowText(look.text.c_str());
    }
}

void CZQ_NewsFeedCenterDlgView::ShowPopup(bool show)
{
    CZQ_DropDownDialog* popup = m_container ? m_container->GetPopupWindow() : nullptr;
    // Opens the popup but does not close it: a false argument or a popup already visible changes
    // nothing.
    if (popup && popup->GetSafeHwnd() && !::IsWindowVisible(popup->GetSafeHwnd()) && show)
        m_container->ShowPopup(true);
}

bool CZQ_NewsFeedCenterDlgView::OnCommand(const CZQ_Sender&, int value)
{
    // The event lives on the stack for the length of the call, so a listener must copy whatever it
    // wants to keep.
    NewsViewEvent event;
    event.type = value;
    if (value == NEWS_VIEW_LINK && m_dialog) {
        if (INewsFeedItem* item = m_dialog->GetCurrentItem())
            event.items.push_back(item);
        event.link = m_dialog->GetActivatedLink().text;
    } else if (value == NEWS_VIEW_DELETE && m_dialog) {
        // The whole selection is collected before anyone is told, because removing rows further
        // down would disturb a walk over the selected ones.
        for (INewsFeedItem* item = m_dialog->GetFirstSelectedItem(); item; item = m_dialog->GetNextSelectedItem())
            event.items.push_back(item);
    }
    NotifyViewEvent(this, &event);
    // Returning true closes the popup. That covers link, help, update and a refused deletion; an
    // accepted deletion goes on and keeps the popup open.
    if (value != NEWS_VIEW_DELETE || event.result != 1)
        return true; // the popup closes
    for (INewsFeedItem* item : event.items)
        if (item->IsDeleted())
            m_dialog->RemoveRow(item);
    // When the last item row is gone the opener drops to its general look at once; RefreshState
    // then brings the list's own state up to date.
    if (!(m_dialog->GetListState() & NEWS_LIST_ITEMS)) {
        m_hasItems = false;
        UpdateOpener(true);
    }
    RefreshState();
    return false;
}

// Opening the centre quiets the opener, passing true whatever the unread count is. m_highlight is
// not cleared, so a later UpdateOpener(false) can bring the category look back.
void CZQ_NewsFeedCenterDlgView::OnOpened(const CZQ_Sender&, int) { UpdateOpener(true); }

bool CZQ_NewsFeedCenterDlgView::OnToolTipNeedText(CZQ_Sender*, UINT id, void* record, LRESULT* result)
{
    return NotifyTooltipText(this, id, record, result);
}
