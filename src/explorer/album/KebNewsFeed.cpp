// The component's news interface: the service's news are an RSS document,
// each <item> one record of a delivery.
#include "explorer/album/KebNewsFeed.h"

#include "platform/com/RefCounted.h"
#include "platform/net/HttpGet.h"
#include "platform/xml/XmlDocument.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

namespace zqkeb {

namespace {

using namespace zqkeb::news;

// 1 << 20 is 1,048,576 bytes; Request hands this to HttpGet together with the time limit.
constexpr size_t kMaxFeedBytes = 1u << 20;
constexpr long kFeedTimeoutSeconds = 20;
// A FILETIME counts 100-nanosecond ticks from 1601-01-01, and this is its value at 1970-01-01,
// where Unix time starts.
constexpr uint64_t kFileTimeEpoch = 116444736000000000ull;
constexpr uint64_t kFileTimeTicksPerSecond = 10000000ull;

std::string Text(const xmldom::Node& node) { return node.Value().value_or(""); }

// Looks at direct children only and returns the first match. With no match the result is an empty
// Node, which callers test with IsEmpty.
xmldom::Node Child(const xmldom::Node& parent, const char* name)
{
    for (xmldom::Node n = parent.FirstChild(); !n.IsEmpty(); n = n.NextSibling())
        if (n.Name() == name)
            return n;
    return {};
}

// A text of blanks only ends up empty: the first erase gets npos as its length and removes
// everything, and the second search then yields npos, which wraps to 0 after the + 1.
std::string Trimmed(std::string text)
{
    const char* blanks = " \t\r\n";
    text.erase(0, text.find_first_not_of(blanks));
    text.erase(text.find_last_not_of(blanks) + 1);
    return text;
}

// The whole text must be a number. "12" gives 12, while "12x" stops at the x and an empty text
// converts nothing, so both give the fallback.
int32_t Number(const std::string& text, int32_t fallback)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' ? static_cast<int32_t>(value) : fallback;
}

// The message kind of a category name, for feeds that name it.
int32_t KindOfCategory(const std::string& name)
{
    static const struct {
        const char* name;
        int32_t kind;
    } kNames[] = {{"sale", NEWS_KIND_SALE}, {"workshop", NEWS_KIND_WORKSHOP}, {"update", NEWS_KIND_UPDATE}};
    // Case does not matter, so "Sale" matches the first row. A name outside the table gives 0, the
    // same value an unreadable <kind> gets.
    for (const auto& row : kNames)
        if (strcasecmp(name.c_str(), row.name) == 0)
            return row.kind;
    return 0;
}

// "YYYY-MM-DDTHH:MM:SSZ" (UTC) as a FILETIME.
std::optional<uint64_t> FileTimeOf(const std::string& text)
{
    std::tm t{};
    char zone = 0;
    // Seven conversions must succeed, the zone letter included. A bare date such as "2026-12-01"
    // fills three and is refused.
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d%c", &t.tm_year, &t.tm_mon, &t.tm_mday, &t.tm_hour, &t.tm_min,
                    &t.tm_sec, &zone) != 7 ||
        zone != 'Z')
        return std::nullopt;
    // std::tm counts years from 1900 and months from zero: 2026-12 becomes 126 and 11.
    t.tm_year -= 1900;
    t.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift them by the machine's own time zone.
    const std::time_t seconds = timegm(&t);
    // Times before 1970, and the -1 of a failed conversion, stop here, before the cast to unsigned
    // would turn them into huge values.
    if (seconds < 0)
        return std::nullopt;
    // One second past 1970 gives 1 * 10000000 + 116444736000000000 = 116444736010000000.
    return static_cast<uint64_t>(seconds) * kFileTimeTicksPerSecond + kFileTimeEpoch;
}

// <start>/<end>: a UTC time, or base="1|2" days="n"; a missing one is open.
void ReadDate(const xmldom::Node& node, int32_t* form, NewsItemDate* date, uint64_t open)
{
    // A missing element counts as a valid absolute date, with the bound the caller passes for that
    // side of the window.
    if (node.IsEmpty()) {
        *form = NEWS_DATE_ABSOLUTE;
        date->fileTime = open;
        return;
    }
    // The base attribute alone makes the date relative; the element's text is then not read.
    // Missing days count as 0.
    if (const std::optional<std::string> base = node.Attribute("base")) {
        *form = NEWS_DATE_RELATIVE;
        date->relative.base = Number(*base, 0);
        date->relative.days = Number(node.Attribute("days").value_or("0"), 0);
        return;
    }
    // An element that is present but holds no valid time gets form 0, which keeps it apart from a
    // missing one that is open.
    const std::optional<uint64_t> time = FileTimeOf(Trimmed(Text(node)));
    *form = time ? NEWS_DATE_ABSOLUTE : 0;
    date->fileTime = time.value_or(0);
}

// snprintf cuts the text to size - 1 characters and always terminates it. The "%s" keeps percent
// signs in the feed's text from being read as a format.
void Copy(char* field, size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

} // namespace

std::vector<KebNewsEntry> ParseKebNewsFeed(const std::string& text)
{
    std::vector<KebNewsEntry> entries;
    xmldom::Document document;
    if (!document.LoadXml(text))
        return entries;
    xmldom::Node rss;
    // The top level can hold other nodes beside the root element, so the root is looked up by
    // name.
    for (xmldom::Node n = document.FirstChild(); !n.IsEmpty(); n = n.NextSibling())
        if (n.Name() == "rss")
            rss = n;
    const xmldom::Node channel = Child(rss, "channel");
    for (xmldom::Node n = channel.FirstChild(); !n.IsEmpty(); n = n.NextSibling()) {
        if (n.Name() != "item")
            continue;
        KebNewsEntry entry{};
        NewsItemRecord& r = entry.record;
        const std::string kind = Trimmed(Text(Child(n, "kind")));
        // <category> is consulted only when <kind> is missing or blank. A <kind> that is not a
        // number gives 0 without falling back to the category.
        r.kind = kind.empty() ? KindOfCategory(Trimmed(Text(Child(n, "category")))) : Number(kind, 0);
        const std::string link = Trimmed(Text(Child(n, "link")));
        const std::string command = Trimmed(Text(Child(n, "command")));
        const std::string linkKind = Trimmed(Text(Child(n, "linkkind")));
        // An explicit <linkkind> wins, then a command, then a link. An item with both <command>
        // and <link> and no <linkkind> gets kind 2, and the next line stores the command to match.
        r.linkKind = !linkKind.empty() ? Number(linkKind, 0) : !command.empty() ? 2 : !link.empty() ? 1 : 0;
        Copy(r.link, sizeof r.link, !command.empty() ? command : link);
        Copy(r.title, sizeof r.title, Trimmed(Text(Child(n, "title"))));
        Copy(r.text, sizeof r.text, Trimmed(Text(Child(n, "description"))));
        Copy(r.caption, sizeof r.caption, Trimmed(Text(Child(n, "caption"))));
        r.id = Number(Trimmed(Text(Child(n, "id"))), 0);
        // Open windows: from 1970 to the last moment a FILETIME names.
        ReadDate(Child(n, "start"), &r.startForm, &r.start, kFileTimeEpoch);
        ReadDate(Child(n, "end"), &r.endForm, &r.end, (1ull << 63) - 1);
        const xmldom::Node markup = Child(n, "markup");
        // Presence is kept apart from content: an empty <markup/> is later delivered as an empty
        // string, a missing one as null.
        entry.hasMarkup = !markup.IsEmpty();
        entry.markup = Text(markup);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The delivery comes back inside Request, on the caller's thread: the
// component shares no message loop with the program (the library carries
// its own copy of the window layer).
class KebNewsFeed final : public RefCounted<IZqKEBNewsFeed> {
public:
    // Gives back the reference Register took on the listener.
    ~KebNewsFeed() override
    {
        if (m_listener)
            m_listener->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (iid != IID_IUnknown && iid != IID_IZqKEBNewsFeed)
            return E_NOINTERFACE;
        *object = static_cast<IZqKEBNewsFeed*>(this);
        // The pointer handed out carries its own reference, which the caller has to release.
        AddRef();
        return S_OK;
    }

    // A null listener ends the registration.
    HRESULT Register(IZqKEBCB_NewsFeedListener* listener, const char* feedAddress, int32_t) override
    {
        const std::string address = feedAddress ? feedAddress : "";
        const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
        // A listener with an address that is no web address is not registered.
        if (listener && web)
            listener->AddRef();
        // The new listener was referenced above before the old one is released here, so
        // registering the same object again cannot drop its last reference in between.
        if (m_listener)
            m_listener->Release();
        // The previous registration ends in every case, also when the new address is refused and
        // the call returns E_INVALIDARG.
        m_listener = web ? listener : nullptr;
        m_address = web ? address : std::string();
        return !listener || web ? S_OK : E_INVALIDARG;
    }

    // Fetches, parses and delivers before it returns, so the caller waits for the whole download.
    // The listener reads the records through GetFirstItem and GetNextItem, during its callback or
    // later.
    HRESULT Request(uint32_t) override
    {
        // A Request made from inside the callback fails; it would otherwise replace m_entries
        // while the listener is still reading them.
        if (!m_listener || m_delivering)
            return E_FAIL;
        const HttpGetResult answer = HttpGet(m_address, kMaxFeedBytes, kFeedTimeoutSeconds);
        // A failed download still reaches the listener, with a count of 0 and without the received
        // flag, and Request returns S_OK. Old entries are cleared so that they cannot pass for new
        // ones.
        if (answer.received)
            m_entries = ParseKebNewsFeed(answer.body);
        else
            m_entries.clear();
        m_cursor = 0;
        m_delivering = true;
        // The callback may call Register, which changes m_listener. The local pointer makes sure
        // that the object called is also the one released.
        IZqKEBCB_NewsFeedListener* listener = m_listener;
        listener->AddRef(); // the delivery may end the registration
        listener->OnNewsItems(static_cast<int32_t>(m_entries.size()), answer.received ? NEWS_DELIVERY_RECEIVED : 0);
        listener->Release();
        m_delivering = false;
        return S_OK;
    }

    HRESULT GetFirstText(char* buffer, uint32_t size) override { return EmptyText(buffer, size); }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT GetFirstItem(NewsItemRecord* record) override
    {
        m_cursor = 0;
        return Fill(record);
    }
    // Steps first, then reads. With two entries, GetFirstItem reads 0, the next call reads 1, and
    // the one after moves to 2 and returns S_FALSE.
    HRESULT GetNextItem(NewsItemRecord* record) override
    {
        ++m_cursor;
        return Fill(record);
    }
    HRESULT GetSecondText(char* buffer, uint32_t size) override { return EmptyText(buffer, size); }

private:
    // There is no text to hand out, so a usable buffer gets an empty string rather than keeping
    // its old content.
    static HRESULT EmptyText(char* buffer, uint32_t size)
    {
        if (!buffer || size == 0)
            return E_POINTER;
        buffer[0] = '\0';
        return S_OK;
    }

    HRESULT Fill(NewsItemRecord* record) const
    {
        // The caller sets record->size before each call; a structure smaller than the one written
        // here is refused before anything is copied.
        if (!record || record->size < sizeof *record)
            return E_INVALIDARG;
        if (m_cursor >= m_entries.size())
            return S_FALSE;
        const KebNewsEntry& entry = m_entries[m_cursor];
        *record = entry.record;
        // The assignment above also overwrote the caller's size with the stored one, so it is set
        // again. A record can then be passed straight to the next call.
        record->size = sizeof *record;
        // The pointer leads into m_entries: it holds until the next Request replaces the entries
        // or this object goes away.
        record->markup = entry.hasMarkup ? entry.markup.c_str() : nullptr;
        return S_OK;
    }

    // A counted reference, null while nothing is registered. Register changes it together with
    // m_address.
    IZqKEBCB_NewsFeedListener* m_listener = nullptr;
    std::string m_address;
    bool m_delivering = false;
    // The last delivery. It stays readable after the callback returns, until the next Request.
    std::vector<KebNewsEntry> m_entries;
    size_t m_cursor = 0;
};

IZqKEBNewsFeed* CreateKebNewsFeed() { return new KebNewsFeed; }

} // namespace zqkeb
