// The news feed's link to the online-album component: asks it for news,
// makes the messages of a delivery that are active now into the items of
// the control's collection, keeps the item states, counts the kinds
// received, and answers the component's questions about the program.
#pragma once

#include "gui/newsfeed/NewsFeedInterfaces.h"
#include "gui/newsfeed/NewsFeedItems.h"
#include "gui/newsfeed/NewsFeedListeners.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

class CZQ_NewsFeedCollectionSynchronizer;

class CZQ_NewsFeedCollectionSynchronizerListener {
public:
    virtual ~CZQ_NewsFeedCollectionSynchronizerListener() = default;
    virtual void OnSynchronized(CZQ_NewsFeedCollectionSynchronizer* sender, int32_t count, bool received,
                                bool newItems) = 0;
    // May fill the record the component is given.
    virtual void OnApplicationInfo(CZQ_NewsFeedCollectionSynchronizer* sender, NewsFeedAppInfo* info) = 0;
};

// Listener masks: which of the two events a listener hears (0: both).
constexpr uint32_t NEWS_SYNC_EVENT_SYNCHRONIZED = 0x1;
constexpr uint32_t NEWS_SYNC_EVENT_APPLICATION_INFO = 0x2;

using CZQ_NewsFeedCollectionSynchronizerListenerAccu =
    CZQ_MaskedListenerAccu<CZQ_NewsFeedCollectionSynchronizerListener>;

class CZQ_NewsFeedCollectionSynchronizer final : public zqkeb::news::IZqKEBCB_NewsFeedListener,
                                                 public zqkeb::news::IZqKEBCB_GetProductInfo,
                                                 public zqkeb::news::IZqKEBCB_ApplicationInfo,
                                                 public CZQ_NewsFeedCollectionSynchronizerListenerAccu {
public:
    // Loads the component from the library at this path (empty: the one
    // loaded already, else "orvexkeb.so" by the system's search).
    explicit CZQ_NewsFeedCollectionSynchronizer(const std::string& componentPath = {});
    ~CZQ_NewsFeedCollectionSynchronizer() override;
    CZQ_NewsFeedCollectionSynchronizer(const CZQ_NewsFeedCollectionSynchronizer&) = delete;
    CZQ_NewsFeedCollectionSynchronizer& operator=(const CZQ_NewsFeedCollectionSynchronizer&) = delete;

    bool HasNewsInterface() const { return m_news != nullptr; }
    bool Init(const NewsFeedControlSettings& settings, INewsFeedItemsCollection* collection);
    bool Start(INewsFeedItemsCollection* collection, bool byUser);
    bool ApplyStates(INewsFeedItemsCollection* collection) const;
    bool RebuildStates(INewsFeedItemsCollection* collection);
    int32_t GetReceivedCount(const int32_t& kind) const;
    const NewsFeedItemStates& GetStates() const { return m_states; }
    std::optional<NewsTime> GetReferenceDate() const { return m_referenceDate; }
    // The present moment the activity of a message is judged by.
    void SetClock(std::function<NewsTime()> now) { m_now = std::move(now); }

    // The component's callbacks.
    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT OnNewsItems(int32_t count, uint32_t flags) override;
    int32_t GetProductInfo(zqkeb::news::NewsFeedProductInfo* info) override;
    HRESULT GetApplicationInfo(NewsFeedAppInfo* info) override;

    // A message's first and last moment; nothing for a form or base the
    // record does not define.
    std::optional<NewsTime> StartOf(const zqkeb::news::NewsItemRecord& record) const;
    std::optional<NewsTime> EndOf(const zqkeb::news::NewsItemRecord& record) const;

private:
    NewsTime Now() const;
    void NotifySynchronized(int32_t count, bool received, bool newItems);

    struct LastRequest {
        int32_t count = 0;
        std::string firstText, secondText;
    } m_lastRequest;
    int32_t m_lastCount = 0;
    INewsFeedItemsCollection* m_collection = nullptr;
    NewsFeedItemStates m_states;
    std::string m_feedAddress;
    std::string m_productNumber;
    std::optional<NewsTime> m_referenceDate;
    zqkeb::news::IZqKEBNewsFeed* m_news = nullptr;
    std::atomic<ULONG> m_references{1};
    int32_t m_received[3] = {}; // kinds 1, 3 and 2
    uint32_t m_mode = 0;
    std::function<NewsTime()> m_now;
};

// A FILETIME as seconds since 1970; 0 for one the system cannot convert.
NewsTime NewsTimeOfFileTime(uint64_t fileTime);
// "month/day/year" as that day's midnight in local time; nothing unless all
// three numbers are read and greater than 0.
std::optional<NewsTime> ParseNewsReferenceDate(const std::string& text);
// The item category of a record's message kind.
int32_t NewsCategoryOfKind(int32_t kind);
