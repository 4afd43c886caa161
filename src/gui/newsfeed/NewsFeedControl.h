// The news feed as the host owns it: the item collection, the synchroniser
// that fills it from the online-album component and the news centre view,
// their events relayed to the host (as messages to its window, or to
// listeners), the opener kept current, and the item states handed back
// when the program closes.
#pragma once

#include "gui/newsfeed/NewsFeedCenterView.h"
#include "gui/newsfeed/NewsFeedItems.h"
#include "gui/newsfeed/NewsFeedListeners.h"
#include "gui/newsfeed/NewsFeedSynchronizer.h"

#include <memory>
#include <string>

// Kinds of the event record.
enum NewsFeedEventKind : int32_t {
    NEWS_EVENT_OPEN_ADDRESS = 1,
    NEWS_EVENT_RUN_COMMAND = 2,
    NEWS_EVENT_SHOW_HELP = 3,
    NEWS_EVENT_ASK_UPDATE = 4,
    NEWS_EVENT_DELETE = 5,
};

struct NewsFeedEventRecord {
    int32_t category = 0;
    int32_t kind = 0;
    int32_t allow = 0; // the answer to a delete request
    int32_t helpContext = 0;
    char link[2048] = {};
};

// wParam of the host's notification message.
enum NewsFeedNotification : WPARAM {
    NEWS_NOTIFY_LINK = 1,     // lParam: a NewsFeedEventRecord* of its own, which the host deletes (posted)
    NEWS_NOTIFY_HELP = 3,     // lParam: the help context (posted)
    NEWS_NOTIFY_DELETE = 4,   // lParam: uint8_t*, 1 on entry; the host sets 0 to refuse (sent)
    NEWS_NOTIFY_UPDATE = 5,   // (posted)
    NEWS_NOTIFY_DELIVERY = 6, // lParam: NEWS_RESULT_ bits (posted)
    NEWS_NOTIFY_TOOLTIP = 7,  // lParam: the tool-tip record (sent)
};

// Result bits of a delivery.
constexpr uint32_t NEWS_RESULT_RECEIVED = 0x1;
constexpr uint32_t NEWS_RESULT_NEW_ITEM = 0x2;
constexpr uint32_t NEWS_RESULT_BY_USER = 0x4;

class CZQ_NewsFeedControl;

class CZQ_NewsFeedControlListener {
public:
    virtual ~CZQ_NewsFeedControlListener() = default;
    virtual void OnNewsFeedEvent(CZQ_NewsFeedControl*, NewsFeedEventRecord*) {}
    virtual void OnSynchronized(CZQ_NewsFeedControl*, uint32_t /*bits*/) {}
    virtual void OnTooltipText(CZQ_NewsFeedControl*, UINT /*controlId*/, void* /*record*/, LRESULT* /*extra*/) {}
    // True when the listener filled the record.
    virtual bool OnApplicationInfo(CZQ_NewsFeedControl*, NewsFeedAppInfo*) { return false; }
    // True when the listener showed the text itself.
    virtual bool OnOpenerText(CZQ_NewsFeedControl*, int32_t /*category*/, const std::string& /*text*/) { return false; }
};

// Listener masks.
constexpr uint32_t NEWS_CONTROL_HEARS_EVENTS = 0x1, NEWS_CONTROL_HEARS_SYNCHRONIZED = 0x4,
                   NEWS_CONTROL_HEARS_TOOLTIPS = 0x10, NEWS_CONTROL_HEARS_APPLICATION_INFO = 0x20,
                   NEWS_CONTROL_HEARS_OPENER = 0x40;

using CZQ_NewsFeedControlListenerAccu = CZQ_MaskedListenerAccu<CZQ_NewsFeedControlListener>;

class INewsFeedControl {
public:
    virtual ~INewsFeedControl() = default;
    virtual bool Init(const NewsFeedControlSettings& settings) = 0;
    virtual bool Update(bool byUser) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class CZQ_NewsFeedControl final : public INewsFeedControl,
                                  public CZQ_NewsFeedControlListenerAccu,
                                  public CZQ_NewsFeedCollectionSynchronizerListener,
                                  public CZQ_NewsFeedViewListener {
public:
    // The component is the library at this path (empty: found by name).
    explicit CZQ_NewsFeedControl(const std::string& componentPath = {});
    ~CZQ_NewsFeedControl() override;
    CZQ_NewsFeedControl(const CZQ_NewsFeedControl&) = delete;
    CZQ_NewsFeedControl& operator=(const CZQ_NewsFeedControl&) = delete;

    bool Init(const NewsFeedControlSettings& settings) override;
    bool Update(bool byUser) override;
    void SetEnabled(bool enabled) override { m_enabled = enabled; }

    void GetItemStates(NewsFeedItemStates* states);
    int32_t GetReceivedCount(const int32_t& kind) const;
    int GetCenterItemCount();
    int GetUnreadCount() const;
    bool AttachOpener(CZQ_ListenerAccu* opener);
    void DetachOpener();
    CZQ_DropDownContainerOpener* GetOpener() const;
    bool GetCurrentItemTitle(std::string* title);
    void SetHighlight(bool on);
    void UpdateOpener();
    // Opens (or closes) the centre below the opener.
    void ShowCentre(bool show);
    CZQ_NewsFeedCenterDlgView* GetView() const { return m_view.get(); }
    INewsFeedItemsCollection* GetCollection() const { return m_collection.get(); }
    int32_t GetCurrentCategory() const { return m_currentCategory; }

    // The synchroniser's and the view's events.
    void OnSynchronized(CZQ_NewsFeedCollectionSynchronizer* sender, int32_t count, bool received,
                        bool newItems) override;
    void OnApplicationInfo(CZQ_NewsFeedCollectionSynchronizer* sender, NewsFeedAppInfo* info) override;
    void OnViewEvent(INewsFeedView* sender, NewsViewEvent* event) override;
    bool OnTooltipText(INewsFeedView* sender, UINT controlId, void* record, LRESULT* extra) override;
    bool OnOpenerText(CZQ_DropDownContainerOpener* sender, int32_t category, const std::string& text) override;

private:
    bool ToHostWindow() const { return (m_settings.flags & NEWS_FLAG_NOTIFY_HOST_WINDOW) != 0; }
    void Post(WPARAM code, LPARAM value) const;
    LRESULT Send(WPARAM code, LPARAM value) const;
    void Refill();

    std::string m_componentPath;
    std::unique_ptr<CZQ_NewsFeedItemsCollection> m_collection;
    std::unique_ptr<CZQ_NewsFeedCollectionSynchronizer> m_synchronizer;
    int32_t m_currentCategory = 0;
    std::unique_ptr<CZQ_NewsFeedCenterDlgView> m_view;
    HWND m_host = nullptr;
    NewsFeedControlSettings m_settings;
    NewsFeedEventRecord m_event;
    bool m_hasItems = true;
    bool m_enabled = true;
    bool m_synchronisedOnce = false;
    uint32_t m_pendingBits = 0;
};
