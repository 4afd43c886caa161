// The synchroniser with the program's own online-album component, the
// component reading the news feed from the loopback service: activity
// windows on a fixed clock, kind counts, new-item detection, the kept
// states, and the component's questions about the program.
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "gui/newsfeed/NewsFeedSynchronizer.h"

#include <dlfcn.h>
#include "platform/win32/VersionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

using namespace tev::test;
using namespace zqkeb::news;
namespace fs = std::filesystem;

namespace {

constexpr NewsTime kDay = 86400;

// Writes the time in UTC with the closing Z, so the feed means the same moment whatever the
// machine's time zone.
std::string IsoTime(NewsTime t)
{
    const std::time_t seconds = static_cast<std::time_t>(t);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Fields of tm count years from 1900 and months from 0. The -1 lets mktime find out whether summer
// time applies; a fixed 0 could shift the midnight by an hour.
NewsTime LocalMidnight(int year, int month, int day)
{
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_isdst = -1;
    return static_cast<NewsTime>(std::mktime(&date));
}

struct Synchronized {
    int32_t count;
    bool received;
    bool newItems;
    bool operator==(const Synchronized&) const = default;
};

// Records the outcome of each delivery and plays the program when asked for its folders. Which of
// the two calls it gets depends on the mask given to AddListener.
class RecordingListener : public CZQ_NewsFeedCollectionSynchronizerListener {
public:
    void OnSynchronized(CZQ_NewsFeedCollectionSynchronizer*, int32_t count, bool received, bool newItems) override
    {
        events.push_back({count, received, newItems});
    }
    void OnApplicationInfo(CZQ_NewsFeedCollectionSynchronizer*, NewsFeedAppInfo* info) override
    {
        // Only two of the folders are filled in, so a test can see what the synchroniser itself
        // leaves in the others.
        std::snprintf(info->contentFolder, sizeof info->contentFolder, "/srv/Default/");
        std::snprintf(info->configFolder, sizeof info->configFolder, "/home/me/.config/tev4/");
    }
    std::vector<Synchronized> events;
};

// Joins the real component, the loopback feed and a clock the test controls. A test sets the
// settings and the states first, then calls Init, then Deliver.
class NewsFeedSynchronizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        settings.feedAddress = server.Url("/news");
        settings.states = &states;
        settings.referenceDate = "12/1/2026";
        settings.productNumber = "TEV-4000";
    }
    std::unique_ptr<CZQ_NewsFeedCollectionSynchronizer> Synchronizer(const std::string& path = ComponentPath())
    {
        auto sync = std::make_unique<CZQ_NewsFeedCollectionSynchronizer>(path);
        // The clock reads the member at each call, so assigning to now moves the time for a
        // synchroniser that already exists.
        sync->SetClock([this] { return now; });
        // Only the synchronized event is subscribed; questions about the application do not reach
        // the listener until a test adds that mask.
        sync->AddListener(&listener, NEWS_SYNC_EVENT_SYNCHRONIZED);
        return sync;
    }
    static std::string ComponentPath() { return BinaryDir() + "/app/orvexkeb.so"; }
    // One delivery asked and waited for.
    void Deliver(CZQ_NewsFeedCollectionSynchronizer& sync, bool byUser)
    {
        // The count before the request makes sure the event being examined belongs to this
        // delivery and that exactly one arrived.
        const size_t before = listener.events.size();
        ASSERT_TRUE(sync.Start(&collection, byUser));
        ASSERT_EQ(listener.events.size(), before + 1) << "the delivery comes back within the request";
    }
    std::vector<int32_t> Ids() const
    {
        std::vector<int32_t> ids;
        for (uint32_t i = 0; i < collection.GetCount(); ++i)
            ids.push_back(collection.GetAt(i)->GetId());
        return ids;
    }

    TempDir dir;
    LoopbackServer server{{PythonInterpreter(), SourceDir() + "/tests/support/online_server.py", dir.Path().string()}};
    NewsFeedItemStates states;
    NewsFeedControlSettings settings;
    CZQ_NewsFeedItemsCollection collection;
    RecordingListener listener;
    // The same day as the reference date in the settings. It is declared before now, which is
    // computed from it as ten days later.
    const NewsTime reference = LocalMidnight(2026, 12, 1);
    NewsTime now = reference + 10 * kDay;
};

} // namespace

TEST(NewsFeedReferenceDateTest, OnlyThreePositiveNumbersMakeADate)
{
    // The order is month, day, year. A day past the end of the month is not refused but carried
    // over: February 2006 has 28 days, so the 30th becomes 2 March.
    EXPECT_EQ(ParseNewsReferenceDate("2/30/2006"), LocalMidnight(2006, 3, 2));
    EXPECT_EQ(ParseNewsReferenceDate("12/1/2026"), LocalMidnight(2026, 12, 1));
    for (const char* text : {"0/1/2006", "", "1/1", "3/-1/2006", "a/b/c"})
        EXPECT_FALSE(ParseNewsReferenceDate(text).has_value()) << text;
    // A file time counts units of 100 nanoseconds from 1601. The first number is the start of 1970
    // and ten million units make a second, so this is 90 seconds after it.
    EXPECT_EQ(NewsTimeOfFileTime(116444736000000000ull + 10000000ull * 90), 90);
    EXPECT_EQ(NewsTimeOfFileTime(1ull << 63), 0) << "beyond what the system converts";
    // Kinds from the feed and categories of the program are numbered differently, so kind 1 must
    // not be used as a category directly. An unknown kind such as 4 gives no category.
    for (const auto& [kind, category] : {std::pair{1, NEWS_CATEGORY_SALE}, std::pair{2, NEWS_CATEGORY_WORKSHOP},
                                         std::pair{3, NEWS_CATEGORY_UPDATE}, std::pair{4, NEWS_CATEGORY_NONE}})
        EXPECT_EQ(NewsCategoryOfKind(kind), category) << kind;
}

// Computes dates straight from hand-made records, without a delivery. One record is changed step
// by step, so each check depends on the fields set before it.
TEST_F(NewsFeedSynchronizerTest, StartAndEndOfARecordOnTheReferenceDate)
{
    auto sync = Synchronizer();
    // Two numbers are not a date, so the reference falls back to the clock.
    settings.referenceDate = "1/1";
    ASSERT_TRUE(sync->Init(settings, &collection));
    EXPECT_EQ(sync->GetReferenceDate(), now) << "no date: the present moment";
    settings.referenceDate = "12/1/2026";
    ASSERT_TRUE(sync->Init(settings, &collection));
    NewsItemRecord r{};
    r.startForm = NEWS_DATE_RELATIVE;
    r.start.relative = {NEWS_BASE_REFERENCE_DATE, -3};
    r.endForm = NEWS_DATE_RELATIVE;
    // An end may count from the record's own start: three days before the reference plus 30 gives
    // 27 days after it. With the reference as base, the start no longer matters.
    r.end.relative = {NEWS_BASE_START, 30};
    EXPECT_EQ(sync->StartOf(r), reference - 3 * kDay);
    EXPECT_EQ(sync->EndOf(r), reference + 27 * kDay) << "30 days after the start";
    r.end.relative = {NEWS_BASE_REFERENCE_DATE, 2};
    EXPECT_EQ(sync->EndOf(r), reference + 2 * kDay);
    r.startForm = NEWS_DATE_ABSOLUTE;
    r.start.fileTime = 116444736000000000ull + 10000000ull * 1000;
    EXPECT_EQ(sync->StartOf(r), 1000);
    r.startForm = NEWS_DATE_RELATIVE;
    // A start counted from the start has nothing to stand on, so the answer is no value instead of
    // a wrong date.
    r.start.relative = {NEWS_BASE_START, 1};
    EXPECT_FALSE(sync->StartOf(r).has_value()) << "a start relative to itself";
    r.endForm = 3;
    EXPECT_FALSE(sync->EndOf(r).has_value());
    // Init needs both a collection to fill and a state list; the lack of either makes it fail.
    EXPECT_FALSE(sync->Init(settings, nullptr));
    settings.states = nullptr;
    EXPECT_FALSE(sync->Init(settings, &collection));
}

// Four deliveries on one synchroniser: a first one, the same feed again, a changed feed and no
// feed. What counts as new depends on the ids seen before, so the order matters.
TEST_F(NewsFeedSynchronizerTest, DeliveriesKeepTheActiveMessagesCountKindsAndTellNewOnes)
{
    // With now ten days after the reference, item 1 runs from day 0 to day 30, item 2 starts and
    // ends exactly now, item 3 starts a second too late and item 4 ended on day 9. Item 5, with a
    // start on base 3, is left out too.
    WriteFileText(dir.Path() / "news.xml",
                  "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Notizie</title>"
                  "<item><id>1</id><kind>1</kind><title>Offerta</title><description>Sconto</description>"
                  "<caption>Saldi</caption><link>https://shop.example/offerta</link>"
                  "<markup><![CDATA[<b>Sconto</b> del 20%]]></markup>"
                  "<start base=\"1\" days=\"0\"/><end base=\"2\" days=\"30\"/></item>"
                  "<item><id>2</id><category>workshop</category><title>Consiglio</title>"
                  "<command>OpenTutorial</command><start>" +
                      IsoTime(now) + "</start><end>" + IsoTime(now) +
                      "</end></item>"
                      "<item><id>3</id><kind>3</kind><title>Presto</title><start>" +
                      IsoTime(now + 1) +
                      "</start></item>"
                      "<item><id>4</id><kind>3</kind><title>Scaduto</title>"
                      "<start base=\"1\" days=\"-5\"/><end base=\"1\" days=\"9\"/></item>"
                      "<item><id>5</id><kind>2</kind><title>Senza data</title><start base=\"3\" days=\"0\"/></item>"
                      "</channel></rss>");
    states = {{1, 0x101}, {2, NEWS_STATE_DELETED}};
    auto sync = Synchronizer();
    ASSERT_TRUE(sync->HasNewsInterface());
    ASSERT_TRUE(sync->Init(settings, &collection));
    Deliver(*sync, false);
    // The count covers everything the component delivered, 5, while the collection takes only the
    // two active items.
    EXPECT_EQ(listener.events.back(), (Synchronized{5, true, true}));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{1, 2})) << "start and end equal to now are active, a second later not";
    const INewsFeedItem* offer = collection.FindById(1);
    EXPECT_EQ(offer->GetCategory(), NEWS_CATEGORY_SALE);
    EXPECT_EQ(offer->GetLinkKind(), NEWS_LINK_WEB_ADDRESS);
    EXPECT_EQ(offer->GetLink(), "https://shop.example/offerta");
    EXPECT_EQ(offer->GetCaption(), "Saldi");
    EXPECT_EQ(offer->GetText(), "Sconto");
    EXPECT_EQ(offer->GetMarkup(), "<b>Sconto</b> del 20%");
    EXPECT_EQ(offer->GetStart(nullptr), reference);
    EXPECT_EQ(offer->GetEnd(nullptr), reference + 30 * kDay);
    const INewsFeedItem* tip = collection.FindById(2);
    EXPECT_EQ(tip->GetCategory(), NEWS_CATEGORY_WORKSHOP);
    EXPECT_EQ(tip->GetLinkKind(), NEWS_LINK_COMMAND);
    EXPECT_EQ(tip->GetLink(), "OpenTutorial");
    EXPECT_EQ(tip->GetMarkup(), "");
    // Inactive messages are counted too.
    EXPECT_EQ(sync->GetReceivedCount(NEWS_KIND_SALE), 1);
    // Item 2 names its category in words instead of a kind number and is counted with item 5 all
    // the same. The two updates are items 3 and 4.
    EXPECT_EQ(sync->GetReceivedCount(NEWS_KIND_WORKSHOP), 2);
    EXPECT_EQ(sync->GetReceivedCount(NEWS_KIND_UPDATE), 2);
    EXPECT_EQ(sync->GetReceivedCount(0), 0);
    EXPECT_EQ(collection.FindById(1)->GetState(), 0u) << "states come back only when asked";
    // A separate step after each delivery: a delivery leaves the states at 0, and only this call
    // puts back those kept by id.
    ASSERT_TRUE(sync->ApplyStates(&collection));
    EXPECT_EQ(collection.FindById(1)->GetState(), 0x101u);
    EXPECT_TRUE(collection.FindById(2)->IsDeleted());

    // The same ids again: nothing new, even with their states lost.
    collection.FindById(2)->SetState(NEWS_STATE_READ);
    // Carries the other way, from the items to the kept list. Without it the change to item 2
    // would be missing from the list.
    ASSERT_TRUE(sync->RebuildStates(&collection));
    EXPECT_EQ(sync->GetStates(), (NewsFeedItemStates{{1, 0x101}, {2, NEWS_STATE_READ}}));
    Deliver(*sync, true);
    EXPECT_EQ(listener.events.back(), (Synchronized{5, true, false}));
    // The delivery has reset the state set above, and ApplyStates was not called again.
    EXPECT_EQ(collection.FindById(2)->GetState(), 0u);
    // A new id is news.
    now += 20 * kDay + 1; // past the offer and the tip
    WriteFileText(dir.Path() / "news.xml",
                  "<rss><channel><item><id>6</id><kind>3</kind><title>Aggiornamento</title></item>"
                  "<item><id>1</id><kind>1</kind><title>Offerta</title></item></channel></rss>");
    Deliver(*sync, true);
    // One unknown id, 6, is enough to report new items, though id 1 was seen before.
    EXPECT_EQ(listener.events.back(), (Synchronized{2, true, true}));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{6, 1}));

    // The service without a feed: listeners hear of nothing, the items stay.
    fs::remove(dir.Path() / "news.xml");
    Deliver(*sync, true);
    // A failed delivery still raises an event, with received false. The kind counts go back to 0,
    // but the collection is not emptied.
    EXPECT_EQ(listener.events.back(), (Synchronized{0, false, false}));
    EXPECT_EQ(Ids(), (std::vector<int32_t>{6, 1}));
    EXPECT_EQ(sync->GetReceivedCount(NEWS_KIND_UPDATE), 0);
    const std::string log = ReadFileText(dir.Path() / "uploads.log");
    // One line for each of the four deliveries, including the one that found no feed.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 4) << log;
}

// The path points into the empty temporary folder, so there is no component to load. Init still
// succeeds; only asking for news fails.
TEST_F(NewsFeedSynchronizerTest, WithoutTheComponentNothingIsAsked)
{
    auto sync = Synchronizer((dir.Path() / "orvexkeb.so").string());
    EXPECT_FALSE(sync->HasNewsInterface());
    ASSERT_TRUE(sync->Init(settings, &collection));
    EXPECT_FALSE(sync->Start(&collection, true));
    // Three items and the received flag are passed in, but with no component to read them from the
    // listener is told of 0 items and nothing received.
    EXPECT_EQ(sync->OnNewsItems(3, NEWS_DELIVERY_RECEIVED), E_FAIL);
    EXPECT_EQ(listener.events, (std::vector<Synchronized>{{0, false, false}}));
    EXPECT_FALSE(sync->ApplyStates(nullptr));
    EXPECT_FALSE(sync->RebuildStates(nullptr));
}

TEST_F(NewsFeedSynchronizerTest, TheComponentLearnsTheProductTheFoldersAndOnlyItsThreeInterfaces)
{
    auto sync = Synchronizer();
    ASSERT_TRUE(sync->Init(settings, &collection));
    // Starts as a non-null value, so the check below proves that a refused interface sets the
    // pointer to null.
    void* object = &object;
    EXPECT_EQ(sync->QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The call must survive a missing place for the answer, even for an interface it does have.
    EXPECT_EQ(sync->QueryInterface(IID_IZqKEBCB_NewsFeedListener, nullptr), E_NOINTERFACE);
    for (const IID& iid : {IID_IZqKEBCB_NewsFeedListener, IID_IZqKEBCB_GetProductInfo, IID_IZqKEBCB_ApplicationInfo}) {
        ASSERT_EQ(sync->QueryInterface(iid, &object), S_OK);
        ASSERT_NE(object, nullptr);
        // A successful answer adds a reference that the caller must give back; the count then
        // returns to 1.
        EXPECT_EQ(sync->Release(), 1u) << "the answer held a reference";
    }
    NewsFeedProductInfo product{};
    // The result tells whether there is a product number: 0 when it was written, 1 when it is
    // empty.
    EXPECT_EQ(sync->GetProductInfo(&product), 0);
    EXPECT_STREQ(product.productNumber, "TEV-4000");
    settings.productNumber.clear();
    // The changed settings are handed over by another Init, which replaces the earlier product
    // number.
    ASSERT_TRUE(sync->Init(settings, &collection));
    NewsFeedProductInfo none{};
    // Values no version can have, so fields that were not written would stand out. The text "kept"
    // does the same for the product number.
    none.major = none.minor = none.build = none.revision = -1;
    std::strcpy(none.productNumber, "kept");
    EXPECT_EQ(sync->GetProductInfo(&none), 1);
    EXPECT_STREQ(none.productNumber, "kept");
    const VersionBlock& version = GetProgramVersionBlock();
    for (const NewsFeedProductInfo* info : {&product, &none}) {
        // Each 32-bit half of the version packs two numbers of 16 bits. A first half of
        // 0x00040002, for example, would give major 4 and minor 2.
        EXPECT_EQ(info->major, int32_t(version.fileVersionMS >> 16)) << "the version is written either way";
        EXPECT_EQ(info->minor, int32_t(version.fileVersionMS & 0xFFFF));
        EXPECT_EQ(info->build, int32_t(version.fileVersionLS >> 16));
        EXPECT_EQ(info->revision, int32_t(version.fileVersionLS & 0xFFFF));
    }
    // Without this the comparisons above could succeed on a version block full of zeros.
    EXPECT_NE(version.fileVersionMS, 0u);

    NewsFeedAppInfo info{};
    EXPECT_EQ(sync->GetApplicationInfo(&info), S_OK);
    EXPECT_STREQ(info.contentFolder, "") << "the listener does not hear this event";
    sync->AddListener(&listener, NEWS_SYNC_EVENT_APPLICATION_INFO);
    // Fills the structure with letters and no terminator anywhere. The two folders the listener
    // leaves alone can then be empty only if the synchroniser clears them before asking.
    std::memset(&info, 'x', sizeof info);
    EXPECT_EQ(sync->GetApplicationInfo(&info), S_OK);
    EXPECT_EQ(std::memcmp(&info.size, "xxxx", 4), 0) << "the size field is the component's";
    EXPECT_STREQ(info.contentFolder, "/srv/Default/");
    EXPECT_STREQ(info.second, "");
    EXPECT_STREQ(info.third, "");
    EXPECT_STREQ(info.configFolder, "/home/me/.config/tev4/");
    // A listener added again without a mask hears every event.
    sync->RemoveListener(&listener);
    sync->AddListener(&listener);
    EXPECT_EQ(sync->OnNewsItems(0, 0), E_FAIL);
    EXPECT_EQ(listener.events, (std::vector<Synchronized>{{0, false, false}}));
}

namespace {

// The component's news interface as any caller meets it.
IZqKEBNewsFeed* ComponentNews()
{
    void* module = dlopen((BinaryDir() + "/app/orvexkeb.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    auto create = module ? reinterpret_cast<IUnknown* (*)()>(dlsym(module, "CreateKEBInstance")) : nullptr;
    IUnknown* component = create ? create() : nullptr;
    void* news = nullptr;
    if (component) {
        component->QueryInterface(IID_IZqKEBNewsFeed, &news);
        // The news interface holds a reference of its own, so the one from the factory can be
        // given back here.
        component->Release();
    }
    return static_cast<IZqKEBNewsFeed*>(news);
}

// Hears deliveries and reads their records.
class DeliveryReader final : public IZqKEBCB_NewsFeedListener {
public:
    explicit DeliveryReader(IZqKEBNewsFeed* news) : m_news(news) {}
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT OnNewsItems(int32_t count, uint32_t flags) override
    {
        deliveries.emplace_back(count, flags);
        NewsItemRecord record{};
        // The size must be set before the first call, because the component refuses a record that
        // claims to be too short.
        record.size = sizeof record;
        // Anything but S_OK ends the walk, so a feed without records adds no ids.
        for (HRESULT r = m_news->GetFirstItem(&record); r == S_OK; r = m_news->GetNextItem(&record))
            ids.push_back(record.id);
        return S_OK;
    }
    ULONG references = 0;
    std::vector<std::pair<int32_t, uint32_t>> deliveries;
    std::vector<int32_t> ids;

private:
    // Borrowed without a reference; the test keeps the interface alive for as long as the reader
    // is used.
    IZqKEBNewsFeed* m_news;
};

} // namespace

// Talks to the component alone and covers the life of a registration: refused, accepted, used and
// withdrawn.
TEST_F(NewsFeedSynchronizerTest, TheComponentFetchesOnlyWebAddressesAndEndsItsRecords)
{
    IZqKEBNewsFeed* news = ComponentNews();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news->QueryInterface(IID_IZqKEBNewsFeed, nullptr), E_POINTER);
    DeliveryReader reader(news);
    // A local file, an empty address and another protocol are all refused at registration. Since
    // nothing is registered, Request fails too, and the reader gains no reference.
    for (const char* address : {"file:///etc/passwd", "", "ftp://127.0.0.1/news"}) {
        EXPECT_EQ(news->Register(&reader, address, 0), E_INVALIDARG) << address;
        EXPECT_EQ(news->Request(0), E_FAIL) << "nothing registered to fetch for: " << address;
    }
    EXPECT_EQ(reader.references, 0u);
    WriteFileText(dir.Path() / "news.xml",
                  "<rss><channel><item><id>4</id><title>Uno</title></item>"
                  "<item><id>5</id></item></channel></rss>");
    ASSERT_EQ(news->Register(&reader, server.Url("/news").c_str(), 0), S_OK);
    EXPECT_EQ(reader.references, 1u);
    ASSERT_EQ(news->Request(0), S_OK);
    // The delivery is already there when Request returns, so no waiting is needed.
    EXPECT_EQ(reader.deliveries, (std::vector<std::pair<int32_t, uint32_t>>{{2, NEWS_DELIVERY_RECEIVED}}));
    EXPECT_EQ(reader.ids, (std::vector<int32_t>{4, 5})) << "the records end after the last one";
    NewsItemRecord record{};
    // Smaller than the full record, so the component must refuse it instead of writing past the
    // size the caller stated.
    record.size = 100;
    EXPECT_EQ(news->GetFirstItem(&record), E_INVALIDARG) << "a record shorter than the component's";
    char text[16] = "x";
    // The buffer starts as "x", so the empty text below shows that the call wrote to it.
    EXPECT_EQ(news->GetFirstText(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "");
    // A length of 0 is refused like a missing buffer, as not even the terminator would fit.
    EXPECT_EQ(news->GetSecondText(text, 0), E_POINTER);
    EXPECT_EQ(news->GetSecondText(nullptr, 16), E_POINTER);
    // Registering null withdraws the reader and gives back its reference. This has to happen
    // before the reader goes out of scope at the end of the test.
    EXPECT_EQ(news->Register(nullptr, nullptr, 0), S_OK);
    EXPECT_EQ(reader.references, 0u);
    EXPECT_EQ(news->Request(0), E_FAIL) << "no one to deliver to";
    // Gives back the reference obtained from ComponentNews.
    news->Release();
}
