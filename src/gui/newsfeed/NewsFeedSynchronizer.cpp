#include "gui/newsfeed/NewsFeedSynchronizer.h"

#include "platform/win32/VersionInfo.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

using namespace zqkeb::news;

namespace {

constexpr const char* kComponentLibrary = "orvexkeb.so";
constexpr const char* kCreateInstance = "CreateKEBInstance";
constexpr NewsTime kSecondsPerDay = 86400;
// FILETIME ticks from 1601 to 1970, and per second.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000ull;

// The component's factory gives its main interface with one reference.
using CreateInstanceFn = IUnknown* (*)();

IZqKEBNewsFeed* LoadNewsInterface(const std::string& path)
{
    const std::string name = path.empty() ? kComponentLibrary : path;
    void* module = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (!module)
        module = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return nullptr; // the library stays loaded for the run: the component's objects live in it
    auto create = reinterpret_cast<CreateInstanceFn>(::dlsym(module, kCreateInstance));
    IUnknown* factory = create ? create() : nullptr;
    if (!factory)
        return nullptr;
    void* news = nullptr;
    if (FAILED(factory->QueryInterface(IID_IZqKEBNewsFeed, &news)))
        news = nullptr;
    factory->Release();
    return static_cast<IZqKEBNewsFeed*>(news);
}

std::string RecordText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Index into the received counts: kinds 1, 3 and 2 in that order.
int ReceivedIndex(int32_t kind)
{
    switch (kind) {
    case NEWS_KIND_SALE: return 0;
    case NEWS_KIND_UPDATE: return 1;
    case NEWS_KIND_WORKSHOP: return 2;
    default: return -1;
    }
}

void FreshRecord(NewsItemRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->size = sizeof *record;
}

} // namespace

NewsTime NewsTimeOfFileTime(uint64_t fileTime)
{
    if (fileTime >= (1ull << 63) || fileTime < kFileTimeEpoch)
        return 0;
    return static_cast<NewsTime>((fileTime - kFileTimeEpoch) / kFileTimeTicksPerSecond);
}

std::optional<NewsTime> ParseNewsReferenceDate(const std::string& text)
{
    int month = 0, day = 0, year = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d", &month, &day, &year) != 3 || month <= 0 || day <= 0 || year <= 0)
        return std::nullopt;
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&date);
    if (midnight == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<NewsTime>(midnight);
}

int32_t NewsCategoryOfKind(int32_t kind)
{
    switch (kind) {
    case NEWS_KIND_SALE: return NEWS_CATEGORY_SALE;
    case NEWS_KIND_WORKSHOP: return NEWS_CATEGORY_WORKSHOP;
    case NEWS_KIND_UPDATE: return NEWS_CATEGORY_UPDATE;
    default: return NEWS_CATEGORY_NONE;
    }
}

CZQ_NewsFeedCollectionSynchronizer::CZQ_NewsFeedCollectionSynchronizer(const std::string& componentPath)
    : m_news(LoadNewsInterface(componentPath))
{
}

CZQ_NewsFeedCollectionSynchronizer::~CZQ_NewsFeedCollectionSynchronizer()
{
    if (!m_news)
        return;
    m_news->Register(nullptr, nullptr, 0); // the component keeps no pointer to a synchroniser that is gone
    m_news->Release();
}

NewsTime CZQ_NewsFeedCollectionSynchronizer::Now() const
{
    return m_now ? m_now() : static_cast<NewsTime>(std::time(nullptr));
}

bool CZQ_NewsFeedCollectionSynchronizer::Init(const NewsFeedControlSettings& settings,
                                              INewsFeedItemsCollection* collection)
{
    if (!collection || !settings.states)
        return false;
    m_feedAddress = settings.feedAddress;
    m_collection = collection;
    m_states = *settings.states;
    m_productNumber = settings.productNumber;
    m_mode = ((settings.flags & NEWS_FLAG_SYNC_MODE_BIT0) ? 1u : 0u) |
             ((settings.flags & NEWS_FLAG_SYNC_MODE_BIT1) ? 2u : 0u);
    m_referenceDate = ParseNewsReferenceDate(settings.referenceDate).value_or(Now());
    return true;
}

bool CZQ_NewsFeedCollectionSynchronizer::Start(INewsFeedItemsCollection* collection, bool byUser)
{
    if (!collection || !m_news)
        return false;
    m_collection = collection;
    if (m_news->Register(this, m_feedAddress.c_str(), (m_mode & 1) ? 1 : 0) != S_OK)
        return false;
    const uint32_t word = ((m_mode & 2) ? 0u : NEWS_REQUEST_FULL) | (byUser ? 0u : NEWS_REQUEST_NOT_BY_USER);
    if (m_news->Request(word) != S_OK)
        return false;
    char first[16] = {}, second[16] = {};
    m_news->GetFirstText(first, sizeof first);
    m_news->GetSecondText(second, sizeof second);
    m_lastRequest = {m_lastCount, RecordText(first, sizeof first), RecordText(second, sizeof second)};
    return true;
}

bool CZQ_NewsFeedCollectionSynchronizer::ApplyStates(INewsFeedItemsCollection* collection) const
{
    if (!collection)
        return false;
    RestoreNewsItemStates(m_states, *collection);
    return true;
}

bool CZQ_NewsFeedCollectionSynchronizer::RebuildStates(INewsFeedItemsCollection* collection)
{
    if (!collection)
        return false;
    TakeNewsItemStates(*collection, &m_states);
    return true;
}

void CZQ_NewsFeedCollectionSynchronizer::NotifySynchronized(int32_t count, bool received, bool newItems)
{
    Notify(NEWS_SYNC_EVENT_SYNCHRONIZED, [&](CZQ_NewsFeedCollectionSynchronizerListener* l) {
        l->OnSynchronized(this, count, received, newItems);
        return false;
    });
}

int32_t CZQ_NewsFeedCollectionSynchronizer::GetReceivedCount(const int32_t& kind) const
{
    const int index = ReceivedIndex(kind);
    return index < 0 ? 0 : m_received[index];
}

std::optional<NewsTime> CZQ_NewsFeedCollectionSynchronizer::StartOf(const NewsItemRecord& record) const
{
    if (!m_referenceDate)
        return std::nullopt;
    if (record.startForm == NEWS_DATE_ABSOLUTE)
        return NewsTimeOfFileTime(record.start.fileTime);
    if (record.startForm == NEWS_DATE_RELATIVE && record.start.relative.base == NEWS_BASE_REFERENCE_DATE)
        return *m_referenceDate + record.start.relative.days * kSecondsPerDay;
    return std::nullopt;
}

std::optional<NewsTime> CZQ_NewsFeedCollectionSynchronizer::EndOf(const NewsItemRecord& record) const
{
    if (record.endForm == NEWS_DATE_ABSOLUTE)
        return NewsTimeOfFileTime(record.end.fileTime);
    if (record.endForm != NEWS_DATE_RELATIVE)
        return std::nullopt;
    const NewsTime days = record.end.relative.days * kSecondsPerDay;
    if (record.end.relative.base == NEWS_BASE_REFERENCE_DATE && m_referenceDate)
        return *m_referenceDate + days;
    if (record.end.relative.base == NEWS_BASE_START)
        if (const std::optional<NewsTime> start = StartOf(record))
            return *start + days;
    return std::nullopt;
}

HRESULT CZQ_NewsFeedCollectionSynchronizer::OnNewsItems(int32_t count, uint32_t flags)
{
    std::fill(std::begin(m_received), std::end(m_received), 0);
    if (!m_collection || count == 0 || !m_news) {
        NotifySynchronized(0, false, false);
        return E_FAIL;
    }
    std::vector<int32_t> shown;
    for (uint32_t i = 0; i < m_collection->GetCount(); ++i)
        shown.push_back(m_collection->GetAt(i)->GetId());
    m_collection->Clear();
    m_lastCount = count;
    auto record = std::make_unique<NewsItemRecord>();
    FreshRecord(record.get());
    m_news->GetFirstItem(record.get());
    const NewsTime now = Now();
    bool arrived = false;
    for (int32_t n = 0; n < count; ++n) {
        const std::optional<NewsTime> start = StartOf(*record), end = EndOf(*record);
        // A message without a defined window is never shown.
        if (start && end && now >= *start && now <= *end) {
            auto item = std::make_unique<CZQ_NewsFeedItem>();
            item->SetTitle(RecordText(record->title, sizeof record->title));
            item->SetCaption(RecordText(record->caption, sizeof record->caption));
            item->SetText(RecordText(record->text, sizeof record->text));
            item->SetLink(RecordText(record->link, sizeof record->link));
            if (record->markup)
                item->SetMarkup(record->markup);
            item->SetId(record->id);
            item->SetCategory(NewsCategoryOfKind(record->kind));
            item->SetLinkKind(record->linkKind == NEWS_LINK_WEB_ADDRESS || record->linkKind == NEWS_LINK_COMMAND
                                  ? record->linkKind
                                  : NEWS_LINK_NONE);
            item->SetStart(*start);
            item->SetEnd(*end);
            arrived = arrived || std::find(shown.begin(), shown.end(), record->id) == shown.end();
            m_collection->Add(item.release());
        }
        if ((flags & NEWS_DELIVERY_RECEIVED) && ReceivedIndex(record->kind) >= 0)
            ++m_received[ReceivedIndex(record->kind)];
        FreshRecord(record.get());
        m_news->GetNextItem(record.get());
    }
    NotifySynchronized(count, (flags & NEWS_DELIVERY_RECEIVED) != 0, arrived);
    return S_OK;
}

int32_t CZQ_NewsFeedCollectionSynchronizer::GetProductInfo(NewsFeedProductInfo* info)
{
    if (!info)
        return 1;
    // The fixed file information of the program's version block.
    const VersionBlock& version = GetProgramVersionBlock();
    info->major = static_cast<int32_t>(version.fileVersionMS >> 16);
    info->minor = static_cast<int32_t>(version.fileVersionMS & 0xFFFF);
    info->build = static_cast<int32_t>(version.fileVersionLS >> 16);
    info->revision = static_cast<int32_t>(version.fileVersionLS & 0xFFFF);
    if (m_productNumber.empty())
        return 1;
    std::snprintf(info->productNumber, sizeof info->productNumber, "%s", m_productNumber.c_str());
    return 0;
}

HRESULT CZQ_NewsFeedCollectionSynchronizer::GetApplicationInfo(NewsFeedAppInfo* info)
{
    NewsFeedAppInfo local{};
    local.size = sizeof local;
    Notify(NEWS_SYNC_EVENT_APPLICATION_INFO, [&](CZQ_NewsFeedCollectionSynchronizerListener* l) {
        l->OnApplicationInfo(this, &local);
        return false;
    });
    if (info) {
        std::memcpy(info->contentFolder, local.contentFolder, sizeof local.contentFolder);
        std::memcpy(info->second, local.second, sizeof local.second);
        std::memcpy(info->third, local.third, sizeof local.third);
        std::memcpy(info->configFolder, local.configFolder, sizeof local.configFolder);
    }
    return S_OK;
}

HRESULT CZQ_NewsFeedCollectionSynchronizer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_NOINTERFACE;
    *object = nullptr;
    if (iid == IID_IZqKEBCB_NewsFeedListener)
        *object = static_cast<IZqKEBCB_NewsFeedListener*>(this);
    else if (iid == IID_IZqKEBCB_GetProductInfo)
        *object = static_cast<IZqKEBCB_GetProductInfo*>(this);
    else if (iid == IID_IZqKEBCB_ApplicationInfo)
        *object = static_cast<IZqKEBCB_ApplicationInfo*>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CZQ_NewsFeedCollectionSynchronizer::AddRef() { return ++m_references; }

ULONG CZQ_NewsFeedCollectionSynchronizer::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}
