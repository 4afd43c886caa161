#include "mainframe/NewsFeedControl.h"

#include "gui/composite/DropDownDialog.h"
#include "gui/dialogs/BeautyDialog.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <mutex>
#include <optional>
#include <thread>

namespace {

// The news centre's controls.
constexpr int IDC_NEWS_CATEGORY = 100;
constexpr int IDC_NEWS_TEXT = 101;
constexpr int IDC_NEWS_LINK = 102;
constexpr int IDC_NEWS_PREVIOUS = 103;
constexpr int IDC_NEWS_NEXT = 104;
constexpr int IDC_NEWS_CLEAR = 105;
constexpr int IDC_NEWS_REFRESH = 106;

struct ControlName {
    const char* name;
    int id;
};
constexpr ControlName kCentreNames[] = {
    {"IDC_NEWS_CATEGORY", IDC_NEWS_CATEGORY}, {"IDC_NEWS_TEXT", IDC_NEWS_TEXT}, {"IDC_NEWS_LINK", IDC_NEWS_LINK},
    {"IDC_NEWS_PREVIOUS", IDC_NEWS_PREVIOUS}, {"IDC_NEWS_NEXT", IDC_NEWS_NEXT}, {"IDC_NEWS_CLEAR", IDC_NEWS_CLEAR},
    {"IDC_NEWS_REFRESH", IDC_NEWS_REFRESH},
};

// The command events of the centre's buttons.
enum CentreCommand { CENTRE_RUN = 1, CENTRE_PREVIOUS, CENTRE_NEXT, CENTRE_CLEAR, CENTRE_REFRESH };

NewsLabel LabelOf(int category)
{
    switch (category) {
    case NEWS_WORKSHOP: return NEWS_LABEL_WORKSHOP;
    case NEWS_UPDATE: return NEWS_LABEL_UPDATE;
    case NEWS_SALE: return NEWS_LABEL_SALE;
    default: return NEWS_LABEL_ALL;
    }
}

} // namespace

// What a fetch thread shares with the control: the control may be gone
// before the thread ends, so the thread holds this and nothing else.
struct CTopBarNewsFeedControl::FetchState {
    std::mutex lock;
    HWND listener = nullptr; // none once the control is gone
    bool busy = false;
    std::optional<CNewsFeed> fetched;
};

CTopBarNewsFeedControl::CTopBarNewsFeedControl() : m_fetch(std::make_shared<FetchState>()) {}

CTopBarNewsFeedControl::~CTopBarNewsFeedControl()
{
    std::lock_guard<std::mutex> hold(m_fetch->lock);
    m_fetch->listener = nullptr;
}

bool CTopBarNewsFeedControl::Start(const NewsFeedSettings& settings, CZQ_ListenerAccu* opener)
{
    if (!opener || !m_container.Create(CWnd::FromHandle(settings.listener), 0, true))
        return false;
    m_settings = settings;
    {
        std::lock_guard<std::mutex> hold(m_fetch->lock);
        m_fetch->listener = settings.listener;
    }
    auto* centre = new CZQ_BeautyDialog();
    for (const ControlName& n : kCentreNames)
        centre->RegisterControlName(n.name, n.id, nullptr, nullptr);
    m_container.SetContentDialog(centre);
    if (!m_container.LoadContentDialog(settings.folder.c_str(), settings.dialogFile.c_str(), 0))
        return false;
    const std::pair<int, int> commands[] = {{CENTRE_RUN, IDC_NEWS_LINK},
                                            {CENTRE_PREVIOUS, IDC_NEWS_PREVIOUS},
                                            {CENTRE_NEXT, IDC_NEWS_NEXT},
                                            {CENTRE_CLEAR, IDC_NEWS_CLEAR},
                                            {CENTRE_REFRESH, IDC_NEWS_REFRESH}};
    for (const auto& [value, id] : commands)
        m_container.RegisterCommand({value, BN_CLICKED}, id);
    m_container.SetFlags(ZQDDC_OPEN_ON_PRESS | ZQDDC_FADE_IN);
    m_container.AddListener(static_cast<CZQ_DropDownContainerListener*>(this),
                            CZQ_DropDownContainerListenerAccu::EVENT_COMMAND);
    AttachOpener(opener);
    if (HWND link = ::GetDlgItem(centre->GetSafeHwnd(), IDC_NEWS_LINK))
        ::SetWindowText(link, settings.linkLabel.c_str());
    m_started = true;
    ShowCurrent();
    return true;
}

void CTopBarNewsFeedControl::AttachOpener(CZQ_ListenerAccu* opener)
{
    if (opener)
        m_container.SetOpener(opener);
}

void CTopBarNewsFeedControl::DetachOpener() { m_container.ReleaseOpener(); }

void CTopBarNewsFeedControl::Open(int open)
{
    if (!m_started)
        return;
    if (open)
        ShowCurrent();
    m_container.ShowPopup(open != 0);
    if (open && IsOpen())
        MarkCurrentShown();
}

bool CTopBarNewsFeedControl::IsOpen() const
{
    const CZQ_DropDownDialog* popup = m_container.GetPopupWindow();
    return popup && popup->GetSafeHwnd() && ::IsWindowVisible(popup->GetSafeHwnd());
}

bool CTopBarNewsFeedControl::Synchronise(bool byUser)
{
    if (m_settings.address.empty()) {
        // Asked for news with no feed to ask: there is nothing new.
        if (byUser && m_settings.listener)
            ::PostMessage(m_settings.listener, kNewsFeedEventMessage, NEWS_EVENT_UPDATE_DONE, NEWS_UPDATE_BY_USER);
        return false;
    }
    {
        std::lock_guard<std::mutex> hold(m_fetch->lock);
        if (m_fetch->busy)
            return false;
        m_fetch->busy = true;
    }
    std::thread([state = m_fetch, feed = m_feed, address = m_settings.address, byUser]() mutable {
        const bool fetched = feed.Refresh(address);
        std::lock_guard<std::mutex> hold(state->lock);
        state->busy = false;
        if (fetched)
            state->fetched = std::move(feed);
        const int flags = (fetched ? NEWS_UPDATE_FETCHED | NEWS_UPDATE_READ : 0) | (byUser ? NEWS_UPDATE_BY_USER : 0);
        if (state->listener)
            ::PostMessage(state->listener, kNewsFeedEventMessage, NEWS_EVENT_UPDATE_DONE, flags);
    }).detach();
    return true;
}

void CTopBarNewsFeedControl::ApplyFetched()
{
    std::optional<CNewsFeed> fetched;
    {
        std::lock_guard<std::mutex> hold(m_fetch->lock);
        fetched.swap(m_fetch->fetched);
    }
    if (!fetched)
        return;
    const std::string before = CurrentText();
    m_feed = std::move(*fetched);
    m_shown.assign(m_feed.Items().size(), false);
    m_current = 0;
    // The message read before stays in view when it is still there.
    for (size_t i = 0; i < m_feed.Items().size(); ++i)
        if (m_feed.Items()[i].title == before)
            m_current = i;
    ShowCurrent();
}

const NewsFeedEntry* CTopBarNewsFeedControl::CurrentEntry() const
{
    return m_current < m_feed.Items().size() ? &m_feed.Items()[m_current] : nullptr;
}

std::string CTopBarNewsFeedControl::CurrentText() const
{
    const NewsFeedEntry* entry = CurrentEntry();
    return entry ? entry->title : std::string();
}

void CTopBarNewsFeedControl::ShowNext()
{
    if (m_current + 1 < m_feed.Items().size())
        ++m_current;
    ShowCurrent();
    MarkCurrentShown();
}

void CTopBarNewsFeedControl::ShowPrevious()
{
    if (m_current > 0)
        --m_current;
    ShowCurrent();
    MarkCurrentShown();
}

void CTopBarNewsFeedControl::ClearShown()
{
    for (size_t i = m_shown.size(); i-- > 0;)
        if (m_shown[i]) {
            m_feed.Dismiss(i);
            m_shown.erase(m_shown.begin() + std::ptrdiff_t(i));
        }
    m_current = 0;
    ShowCurrent();
}

void CTopBarNewsFeedControl::RunCurrent()
{
    const NewsFeedEntry* entry = CurrentEntry();
    if (!entry || !m_settings.listener)
        return;
    // A copy: what the item runs may change the feed.
    const NewsItem item = entry->item;
    ::SendMessage(m_settings.listener, kNewsFeedEventMessage, NEWS_EVENT_ITEM_CLICKED, reinterpret_cast<LPARAM>(&item));
}

bool CTopBarNewsFeedControl::OnCommand(const CZQ_Sender&, int value)
{
    switch (value) {
    case CENTRE_RUN: RunCurrent(); return true;
    case CENTRE_PREVIOUS: ShowPrevious(); return false;
    case CENTRE_NEXT: ShowNext(); return false;
    case CENTRE_CLEAR: ClearShown(); return false;
    case CENTRE_REFRESH: Synchronise(true); return false;
    default: return true;
    }
}

void CTopBarNewsFeedControl::MarkCurrentShown()
{
    m_shown.resize(m_feed.Items().size(), false);
    if (CurrentEntry())
        m_shown[m_current] = true;
}

void CTopBarNewsFeedControl::ShowCurrent()
{
    CZQ_BeautyDialog* centre = GetNewsCentre();
    if (!centre || !centre->GetSafeHwnd())
        return;
    const HWND dialog = centre->GetSafeHwnd();
    const NewsFeedEntry* entry = CurrentEntry();
    auto set = [&](int id, const std::string& text) {
        if (HWND control = ::GetDlgItem(dialog, id)) {
            ::SetWindowText(control, text.c_str());
            ::InvalidateRect(control, nullptr, TRUE);
        }
    };
    set(IDC_NEWS_CATEGORY, m_settings.labels[entry ? LabelOf(entry->item.category) : NEWS_LABEL_ALL]);
    set(IDC_NEWS_TEXT, entry ? entry->title : m_settings.hintText);
    auto enable = [&](int id, bool on) {
        if (HWND control = ::GetDlgItem(dialog, id))
            ::EnableWindow(control, on);
    };
    enable(IDC_NEWS_LINK, entry != nullptr);
    enable(IDC_NEWS_PREVIOUS, m_current > 0);
    enable(IDC_NEWS_NEXT, m_current + 1 < m_feed.Items().size());
    enable(IDC_NEWS_CLEAR, entry != nullptr);
}
