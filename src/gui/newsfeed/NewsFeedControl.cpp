/*
 * Joins the news collection, its synchroniser and the centre view, and reports to the host either
 * by window message or through listeners, as ToHostWindow decides. Init must come first; Update
 * then starts a synchronisation whose end arrives in OnSynchronized, which applies the item
 * states, refills the view and announces the result. User actions come the other way through
 * OnViewEvent, which marks items read or deleted and has the synchroniser rebuild its states.
 * m_pendingBits carries a user's update request from that event to the next delivery.
 */
#include "gui/newsfeed/NewsFeedControl.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Window.h"

#include <cstdio>
#include <cstring>

CZQ_NewsFeedControl::CZQ_NewsFeedControl(const std::string& componentPath) : m_componentPath(componentPath)
{
    m_settings.flags = NEWS_FLAG_POPUP_16 | 0x4;
    m_settings.appInfo.size = sizeof m_settings.appInfo;
}

// The synchroniser goes first, then the view; the collection last.
CZQ_NewsFeedControl::~CZQ_NewsFeedControl()
{
    // The synchroniser was given a raw pointer to the collection and the view's rows were made
    // from its items, so neither may outlive it.
    m_synchronizer.reset();
    m_view.reset();
}

// Returns before the host has handled the message, so the value must not point to anything on the
// caller's stack.
void CZQ_NewsFeedControl::Post(WPARAM code, LPARAM value) const
{
    if (m_host)
        ::PostMessage(m_host, m_settings.message, code, value);
}

// Waits for the host's answer, which lets a caller pass the address of a local variable. Without a
// host the result is 0.
LRESULT CZQ_NewsFeedControl::Send(WPARAM code, LPARAM value) const
{
    return m_host ? ::SendMessage(m_host, m_settings.message, code, value) : 0;
}

bool CZQ_NewsFeedControl::Init(const NewsFeedControlSettings& settings)
{
    if (!settings.opener || !settings.hostWindow)
        return false;
    m_settings = settings;
    m_event.helpContext = settings.templateId;
    m_collection = std::make_unique<CZQ_NewsFeedItemsCollection>();
    m_host = settings.hostWindow;
    if (!(settings.flags & NEWS_FLAG_NO_CENTRE_VIEW)) {
        m_view = std::make_unique<CZQ_NewsFeedCenterDlgView>();
        m_view->AddListener(static_cast<CZQ_NewsFeedViewListener*>(this), 0);
        if (settings.flags & NEWS_FLAG_HIGHLIGHT_AT_START)
            m_view->SetHighlight(true);
    }
    if (!m_synchronizer)
        m_synchronizer = std::make_unique<CZQ_NewsFeedCollectionSynchronizer>(m_componentPath);
    if (!m_synchronizer->Init(settings, m_collection.get()))
        return false;
    m_synchronizer->AddListener(static_cast<CZQ_NewsFeedCollectionSynchronizerListener*>(this), 0);
    // With NEWS_FLAG_NO_CENTRE_VIEW a first Init ends here with false, though the collection, the
    // host and the synchroniser stay in place.
    if (!m_collection || !m_view || !m_host)
        return false;
    m_view->Create(settings, CWnd::FromHandle(m_host));
    m_view->Fill(m_collection.get());
    Refill();
    // Comes last because attaching also updates the opener, whose look depends on the rows and
    // selection that Refill has just set up.
    return AttachOpener(settings.opener);
}

void CZQ_NewsFeedControl::Refill()
{
    if (!m_view)
        return;
    m_view->Fill(m_collection.get());
    // RefreshState gives 0 when no item is selected, and that is what counts as having no items
    // here.
    m_currentCategory = m_view->RefreshState();
    m_hasItems = m_currentCategory != 0;
}

bool CZQ_NewsFeedControl::Update(bool byUser)
{
    if (!m_enabled || !m_synchronizer)
        return false;
    // Skipped until OnSynchronized has run once; from then on the states are rebuilt from the
    // collection before each new start.
    if (m_synchronisedOnce)
        m_synchronizer->RebuildStates(m_collection.get());
    return m_synchronizer->Start(m_collection.get(), byUser);
}

void CZQ_NewsFeedControl::GetItemStates(NewsFeedItemStates* states)
{
    INewsFeedItem* item = nullptr;
    // An empty collection leaves the caller's list as it was. Entries are appended, so a list that
    // is not empty keeps its old ones.
    if (!m_collection || !states || !m_collection->GetFirst(&item))
        return;
    // GetFirst has already delivered an item, so the body must run before GetNext is asked for
    // another.
    do
        states->emplace_back(item->GetId(), static_cast<int32_t>(item->GetState()));
    while (m_collection->GetNext(&item));
}

int32_t CZQ_NewsFeedControl::GetReceivedCount(const int32_t& kind) const
{
    return m_synchronizer ? m_synchronizer->GetReceivedCount(kind) : 0;
}

int CZQ_NewsFeedControl::GetCenterItemCount() { return m_view ? m_view->GetItemCount() : 0; }

int CZQ_NewsFeedControl::GetUnreadCount() const
{
    int unread = 0;
    // Counts in the collection, not in the rows, so items without a row are included: three items
    // of which one is read give 2. Without a collection the loop does not start and the count is
    // 0.
    for (uint32_t i = 0; m_collection && i < m_collection->GetCount(); ++i)
        unread += m_collection->GetAt(i)->IsRead() ? 0 : 1;
    return unread;
}

bool CZQ_NewsFeedControl::AttachOpener(CZQ_ListenerAccu* opener)
{
    if (!opener || !m_view || !m_view->AttachOpener(opener))
        return false;
    UpdateOpener();
    return true;
}

void CZQ_NewsFeedControl::DetachOpener()
{
    if (m_view)
        m_view->DetachOpener();
}

CZQ_DropDownContainerOpener* CZQ_NewsFeedControl::GetOpener() const { return m_view ? m_view->GetOpener() : nullptr; }

bool CZQ_NewsFeedControl::GetCurrentItemTitle(std::string* title)
{
    return m_view && m_view->GetCurrentItemTitle(title);
}

void CZQ_NewsFeedControl::SetHighlight(bool on)
{
    if (m_view)
        m_view->SetHighlight(on);
}

void CZQ_NewsFeedControl::UpdateOpener()
{
    // With nothing unread the view shows the general look even while the highlight is on.
    if (m_view)
        m_view->UpdateOpener(GetUnreadCount() == 0);
}

void CZQ_NewsFeedControl::ShowCentre(bool show)
{
    if (m_view)
        m_view->ShowPopup(show);
}

void CZQ_NewsFeedControl::OnSynchronized(CZQ_NewsFeedCollectionSynchronizer*, int32_t, bool received, bool newItems)
{
    m_synchronisedOnce = true;
    // States must be applied before Refill, since the view leaves out items by their deleted and
    // read marks.
    m_synchronizer->ApplyStates(m_collection.get());
    Refill();
    // A delivery that followed the user's request and brought a new item carries
    // NEWS_RESULT_RECEIVED, NEWS_RESULT_NEW_ITEM and NEWS_RESULT_BY_USER together.
    const uint32_t bits = (received ? NEWS_RESULT_RECEIVED : 0) | (newItems ? NEWS_RESULT_NEW_ITEM : 0) | m_pendingBits;
    m_pendingBits = bits;
    if (ToHostWindow())
        Post(NEWS_NOTIFY_DELIVERY, LPARAM(bits));
    else
        Notify(NEWS_CONTROL_HEARS_SYNCHRONIZED, [&](CZQ_NewsFeedControlListener* l) {
            l->OnSynchronized(this, bits);
            return false;
        });
    // Set before UpdateOpener, which reads it. A delivery without new items also switches off a
    // highlight left from earlier.
    SetHighlight(newItems && received);
    UpdateOpener();
    // Cleared after the announcement so that the user's mark does not carry over to the next
    // delivery.
    m_pendingBits = 0;
}

void CZQ_NewsFeedControl::OnApplicationInfo(CZQ_NewsFeedCollectionSynchronizer*, NewsFeedAppInfo* info)
{
    if (!info)
        return;
    const bool filled = Notify(NEWS_CONTROL_HEARS_APPLICATION_INFO,
                               [&](CZQ_NewsFeedControlListener* l) { return l->OnApplicationInfo(this, info); });
    // The settings from Init serve as the fallback when no listener filled the record. The raw
    // copy requires NewsFeedAppInfo to stay trivially copyable.
    if (!filled)
        std::memcpy(info, &m_settings.appInfo, sizeof *info);
}

void CZQ_NewsFeedControl::OnViewEvent(INewsFeedView*, NewsViewEvent* event)
{
    if (!event)
        return;
    // Listeners receive the address of the shared m_event, which the next event overwrites, so
    // they must copy what they keep.
    const auto tell = [&] {
        Notify(NEWS_CONTROL_HEARS_EVENTS, [&](CZQ_NewsFeedControlListener* l) {
            l->OnNewsFeedEvent(this, &m_event);
            return false;
        });
    };
    switch (event->type) {
    case NEWS_VIEW_LINK: {
        if (!m_collection || event->items.empty())
            break;
        INewsFeedItem* item = event->items.front();
        item->SetRead(true);
        // A link longer than the buffer is cut to fit and still ends in a null character.
        std::snprintf(m_event.link, sizeof m_event.link, "%s", event->link.c_str());
        m_event.kind = item->GetLinkKind();
        m_event.category = item->GetCategory();
        if (ToHostWindow()) {
            // Each posted link carries its own record: a second link must not
            // overwrite the one the host has yet to read.
            auto* record = new NewsFeedEventRecord(m_event);
            // Once the post succeeds the control holds no pointer to the record, and freeing it
            // falls to the receiver. If there is no host or the post fails, it is freed here.
            if (!m_host ||
                !::PostMessage(m_host, m_settings.message, NEWS_NOTIFY_LINK, reinterpret_cast<LPARAM>(record)))
                delete record;
        } else {
            tell();
        }
        break;
    }
    case NEWS_VIEW_HELP:
        m_event.kind = NEWS_EVENT_SHOW_HELP;
        if (ToHostWindow())
            Post(NEWS_NOTIFY_HELP, m_event.helpContext);
        else
            tell();
        // Help and update change no item, so they return without the rebuilding of states at the
        // end.
        return;
    case NEWS_VIEW_UPDATE:
        m_event.kind = NEWS_EVENT_ASK_UPDATE;
        // The request is only passed on; no synchronisation starts here. The bit waits for the
        // next OnSynchronized.
        m_pendingBits |= NEWS_RESULT_BY_USER;
        if (ToHostWindow())
            Post(NEWS_NOTIFY_UPDATE, 0);
        else
            tell();
        return;
    case NEWS_VIEW_DELETE: {
        if (!m_collection || event->items.empty())
            break;
        m_event.kind = NEWS_EVENT_DELETE;
        bool allowed = true;
        if (ToHostWindow()) {
            // Starts as allowed, so a host that ignores the message permits the deletion. The host
            // may write a single byte, and the address stays valid because Send waits.
            uint8_t answer = 1;
            Send(NEWS_NOTIFY_DELETE, reinterpret_cast<LPARAM>(&answer));
            allowed = answer != 0;
        } else {
            // Reset each time because m_event is reused and an earlier refusal would otherwise
            // still stand.
            m_event.allow = 1;
            tell();
            allowed = m_event.allow != 0;
        }
        event->result = allowed ? 1 : 0;
        if (allowed)
            for (INewsFeedItem* item : event->items)
                item->SetDeleted(true);
        break;
    }
    default: break;
    }
    // Reached after links and deletions, so new read and deleted marks get into the synchroniser's
    // states.
    if (m_synchronizer)
        m_synchronizer->RebuildStates(m_collection.get());
}

bool CZQ_NewsFeedControl::OnTooltipText(INewsFeedView*, UINT controlId, void* record, LRESULT* extra)
{
    if (ToHostWindow())
        Send(NEWS_NOTIFY_TOOLTIP, reinterpret_cast<LPARAM>(record));
    else if (!IsEmpty())
        Notify(NEWS_CONTROL_HEARS_TOOLTIPS, [&](CZQ_NewsFeedControlListener* l) {
            l->OnTooltipText(this, controlId, record, extra);
            return false;
        });
    // The result is false on both paths; a listener answers through the record and extra, while
    // the host gets the record alone.
    return false;
}

bool CZQ_NewsFeedControl::OnOpenerText(CZQ_DropDownContainerOpener*, int32_t category, const std::string& text)
{
    // False tells the view to set the button's animation and text itself, which is how it works
    // whenever a host window takes the messages.
    if (ToHostWindow() || IsEmpty())
        return false;
    return Notify(NEWS_CONTROL_HEARS_OPENER,
                  [&](CZQ_NewsFeedControlListener* l) { return l->OnOpenerText(this, category, text); });
}
