// The news feed's messages: one item per message of a delivery, the
// collection that owns them and sorts them for the news centre, the
// per-id state words that outlive program runs, and the record with which
// the host creates the news feed.
#pragma once

#include "platform/user/UserTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CZQ_DropDownContainerOpener;

// Item categories; the opener and the usage counters tell them apart.
enum NewsFeedCategory : int32_t {
    NEWS_CATEGORY_NONE = 0,
    NEWS_CATEGORY_WORKSHOP = 1,
    NEWS_CATEGORY_UPDATE = 2,
    NEWS_CATEGORY_SALE = 3,
};

// What the host does with an item's link.
enum NewsFeedLinkKind : int32_t {
    NEWS_LINK_NONE = 0,
    NEWS_LINK_WEB_ADDRESS = 1, // opened in the browser
    NEWS_LINK_COMMAND = 2,     // one of the host's item commands
};

// Bits of an item's state word; the others are kept as they come.
constexpr uint32_t NEWS_STATE_READ = 0x1;
constexpr uint32_t NEWS_STATE_DELETED = 0x2;

// Seconds since 1 January 1970.
using NewsTime = int64_t;

class INewsFeedItem {
public:
    virtual ~INewsFeedItem() = default;
    virtual void SetTitle(const std::string& title) = 0;
    virtual std::string GetTitle() const = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual std::string GetCaption() const = 0;
    virtual void SetMarkup(const std::string& markup) = 0;
    virtual std::string GetMarkup() const = 0;
    virtual void SetId(int32_t id) = 0;
    virtual int32_t GetId() const = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual std::string GetText() const = 0;
    virtual void SetLink(const std::string& link) = 0;
    virtual std::string GetLink() const = 0;
    virtual void SetCategory(int32_t category) = 0;
    virtual int32_t GetCategory() const = 0;
    virtual void SetLinkKind(int32_t kind) = 0;
    virtual int32_t GetLinkKind() const = 0;
    virtual void SetStart(const NewsTime& start) = 0;
    virtual NewsTime GetStart(NewsTime* start) const = 0;
    virtual void SetEnd(const NewsTime& end) = 0;
    virtual NewsTime GetEnd(NewsTime* end) const = 0;
    virtual void SetRead(bool read) = 0;
    virtual bool IsRead() const = 0;
    virtual void SetDeleted(bool deleted) = 0;
    virtual bool IsDeleted() const = 0;
    virtual void SetState(uint32_t state) = 0;
    virtual uint32_t GetState() const = 0;
};

class CZQ_NewsFeedItem final : public INewsFeedItem {
public:
    void SetTitle(const std::string& title) override { m_title = title; }
    std::string GetTitle() const override { return m_title; }
    void SetCaption(const std::string& caption) override { m_caption = caption; }
    std::string GetCaption() const override { return m_caption; }
    void SetMarkup(const std::string& markup) override { m_markup = markup; }
    std::string GetMarkup() const override { return m_markup; }
    void SetId(int32_t id) override { m_id = id; }
    int32_t GetId() const override { return m_id; }
    void SetText(const std::string& text) override { m_text = text; }
    std::string GetText() const override { return m_text; }
    void SetLink(const std::string& link) override { m_link = link; }
    std::string GetLink() const override { return m_link; }
    void SetCategory(int32_t category) override { m_category = category; }
    int32_t GetCategory() const override { return m_category; }
    void SetLinkKind(int32_t kind) override { m_linkKind = kind; }
    int32_t GetLinkKind() const override { return m_linkKind; }
    void SetStart(const NewsTime& start) override { m_start = start; }
    NewsTime GetStart(NewsTime* start) const override;
    void SetEnd(const NewsTime& end) override { m_end = end; }
    NewsTime GetEnd(NewsTime* end) const override;
    void SetRead(bool read) override { SetStateBit(NEWS_STATE_READ, read); }
    bool IsRead() const override { return (m_state & NEWS_STATE_READ) != 0; }
    void SetDeleted(bool deleted) override { SetStateBit(NEWS_STATE_DELETED, deleted); }
    bool IsDeleted() const override { return (m_state & NEWS_STATE_DELETED) != 0; }
    void SetState(uint32_t state) override { m_state = state; }
    uint32_t GetState() const override { return m_state; }

private:
    void SetStateBit(uint32_t bit, bool on) { m_state = on ? m_state | bit : m_state & ~bit; }

    std::string m_title;
    std::string m_caption;
    std::string m_text;
    std::string m_markup;
    std::string m_link;
    int32_t m_category = NEWS_CATEGORY_NONE;
    int32_t m_linkKind = NEWS_LINK_NONE;
    int32_t m_id = 0;
    NewsTime m_start = 0;
    NewsTime m_end = 0;
    uint32_t m_state = 0;
};

// Sort orders of the collection.
enum NewsFeedSortMode : int32_t {
    NEWS_SORT_BY_START = 1,              // the newest first (any mode but the two below)
    NEWS_SORT_BY_TITLE = 2,              // byte order of the titles
    NEWS_SORT_BY_START_AND_CATEGORY = 3, // the newest first; sale, update, workshop at equal starts
};

class INewsFeedItemsCollection {
public:
    virtual ~INewsFeedItemsCollection() = default;
    // Takes the item; false for none.
    virtual bool Add(INewsFeedItem* item) = 0;
    virtual INewsFeedItem* GetAt(uint32_t index) const = 0;
    virtual INewsFeedItem* FindById(int32_t id) const = 0;
    virtual bool GetFirst(INewsFeedItem** item) = 0;
    virtual bool GetNext(INewsFeedItem** item) = 0;
    virtual uint32_t GetCount() const = 0;
    virtual void Clear() = 0;
    virtual void Sort(const int32_t& mode) = 0;
    // The first unread item of the category becomes read; false for none.
    virtual bool MarkFirstUnreadRead(int32_t unused, const int32_t& category) = 0;
    virtual INewsFeedItem* FindFirstUnread(const int32_t& category) const = 0;
};

// Copies share the items and the cursor; the last copy deletes the items.
class CZQ_NewsFeedItemsCollection final : public INewsFeedItemsCollection {
public:
    CZQ_NewsFeedItemsCollection();

    bool Add(INewsFeedItem* item) override;
    INewsFeedItem* GetAt(uint32_t index) const override;
    INewsFeedItem* FindById(int32_t id) const override;
    bool GetFirst(INewsFeedItem** item) override;
    bool GetNext(INewsFeedItem** item) override;
    uint32_t GetCount() const override;
    void Clear() override;
    void Sort(const int32_t& mode) override;
    bool MarkFirstUnreadRead(int32_t unused, const int32_t& category) override;
    INewsFeedItem* FindFirstUnread(const int32_t& category) const override;

private:
    struct Body {
        std::vector<std::unique_ptr<INewsFeedItem>> items;
        size_t cursor = 0;
    };
    std::shared_ptr<Body> m_body;
};

// (id, state word) per item, in the order of the collection they came from.
using NewsFeedItemStates = std::vector<std::pair<int32_t, int32_t>>;

// The list becomes the collection's pairs, in its order.
void TakeNewsItemStates(INewsFeedItemsCollection& collection, NewsFeedItemStates* states);
// Each pair's item (by id) gets the whole state word; unknown ids are skipped.
void RestoreNewsItemStates(const NewsFeedItemStates& states, const INewsFeedItemsCollection& collection);

// Flags of NewsFeedControlSettings.
constexpr uint32_t NEWS_FLAG_NO_CENTRE_VIEW = 0x1;
constexpr uint32_t NEWS_FLAG_HIDE_READ = 0x8;
constexpr uint32_t NEWS_FLAG_NOTIFY_HOST_WINDOW = 0x20;
constexpr uint32_t NEWS_FLAG_POPUP_16 = 0x40;
constexpr uint32_t NEWS_FLAG_POPUP_4 = 0x100;
constexpr uint32_t NEWS_FLAG_POPUP_2 = 0x200;
constexpr uint32_t NEWS_FLAG_GENERAL_TEXT_WHEN_EMPTY = 0x400;
constexpr uint32_t NEWS_FLAG_HIGHLIGHT_AT_START = 0x800;
constexpr uint32_t NEWS_FLAG_SYNC_MODE_BIT0 = 0x1000; // the component registers with flag 1
constexpr uint32_t NEWS_FLAG_SYNC_MODE_BIT1 = 0x2000;

// What the component learns of the program's folders.
#pragma pack(push, 1)
struct NewsFeedAppInfo {
    uint32_t size;
    char contentFolder[260]; // the program's "Default" content folder
    char second[260];
    char third[260];
    char configFolder[260]; // the per-user configuration folder
};
#pragma pack(pop)
static_assert(sizeof(NewsFeedAppInfo) == 1044);

// The controls of the news centre the news feed drives.
struct NewsFeedControlId {
    std::string name;
    int32_t id = 0;
};
enum NewsFeedControlIndex {
    NEWS_CONTROL_ITEM_LIST,
    NEWS_CONTROL_CAPTION_TITLE,
    NEWS_CONTROL_CAPTION_DESCRIPTION,
    NEWS_CONTROL_HELP,
    NEWS_CONTROL_PREVIOUS,
    NEWS_CONTROL_NEXT,
    NEWS_CONTROL_UPDATE,
    NEWS_CONTROL_DELETE,
    kNewsControlCount
};

// The record with which the host creates the news feed.
struct NewsFeedControlSettings {
    CZQ_DropDownContainerOpener* opener = nullptr;
    HWND hostWindow = nullptr;
    std::string generalText;  // the opener's text when no category applies
    std::string saleText;     // category 3
    std::string updateText;   // category 2
    std::string workshopText; // category 1
    std::string dialogFolder;
    std::string dialogFile;
    std::string columns; // two parts split by one double quote; may be empty
    std::string noNewsHint;
    std::string linkCaption = "Link";
    int32_t templateId = 0; // also the centre's help context
    uint32_t message = 0;
    int32_t linkCursor = 0;
    NewsFeedControlId controls[kNewsControlCount];
    NewsFeedItemStates* states = nullptr; // read at creation, written at close
    std::string productNumber;
    std::string feedAddress;
    std::string referenceDate; // month/day/year
    uint32_t flags = 0;
    NewsFeedAppInfo appInfo{};
};
