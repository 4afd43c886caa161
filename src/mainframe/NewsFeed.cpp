#include "mainframe/NewsFeed.h"

#include "platform/net/HttpGet.h"
#include "platform/xml/XmlDocument.h"

#include <algorithm>
#include <cstddef>
#include <strings.h>

namespace {

constexpr size_t kMaxFeedBytes = 1u << 20;
constexpr long kFeedTimeoutSeconds = 20;

std::string Text(const xmldom::Node& node) { return node.Value().value_or(""); }

// The element named so among the children, or an empty node.
xmldom::Node Child(const xmldom::Node& parent, const char* name)
{
    for (xmldom::Node n = parent.FirstChild(); !n.IsEmpty(); n = n.NextSibling())
        if (n.Name() == name)
            return n;
    return {};
}

int CategoryOf(const std::string& name)
{
    static const char* const kNames[] = {"workshop", "update", "sale"};
    for (int i = 0; i < 3; ++i)
        if (strcasecmp(name.c_str(), kNames[i]) == 0)
            return i + 1;
    return 0;
}

std::string Trimmed(std::string text)
{
    const char* blanks = " \t\r\n";
    text.erase(0, text.find_first_not_of(blanks));
    text.erase(text.find_last_not_of(blanks) + 1);
    return text;
}

bool SameItem(const NewsFeedEntry& a, const NewsFeedEntry& b)
{
    return a.title == b.title && a.item.category == b.item.category && a.item.text == b.item.text;
}

bool Holds(const std::vector<NewsFeedEntry>& entries, const NewsFeedEntry& entry)
{
    return std::any_of(entries.begin(), entries.end(), [&](const NewsFeedEntry& e) { return SameItem(e, entry); });
}

} // namespace

std::vector<NewsFeedEntry> ParseNewsFeed(const std::string& text)
{
    std::vector<NewsFeedEntry> entries;
    xmldom::Document document;
    if (!document.LoadXml(text))
        return entries;
    xmldom::Node rss;
    for (xmldom::Node n = document.FirstChild(); !n.IsEmpty(); n = n.NextSibling())
        if (n.Name() == "rss")
            rss = n;
    const xmldom::Node channel = Child(rss, "channel");
    for (xmldom::Node n = channel.FirstChild(); !n.IsEmpty(); n = n.NextSibling()) {
        if (n.Name() != "item")
            continue;
        NewsFeedEntry entry;
        entry.title = Trimmed(Text(Child(n, "title")));
        entry.item.category = CategoryOf(Trimmed(Text(Child(n, "category"))));
        const std::string link = Trimmed(Text(Child(n, "link")));
        const std::string command = Trimmed(Text(Child(n, "command")));
        entry.item.actionKind = !command.empty() ? NEWS_RUN_COMMAND : NEWS_OPEN_LINK;
        entry.item.text = !command.empty() ? command : link;
        if (entry.item.category && !entry.item.text.empty())
            entries.push_back(entry);
    }
    return entries;
}

bool CNewsFeed::Refresh(const std::string& address)
{
    const HttpGetResult answer = HttpGet(address, kMaxFeedBytes, kFeedTimeoutSeconds);
    if (!answer.received)
        return false;
    std::vector<NewsFeedEntry> items = ParseNewsFeed(answer.body);
    std::erase_if(items, [&](const NewsFeedEntry& entry) { return Holds(m_dismissed, entry); });
    std::fill(std::begin(m_received), std::end(m_received), 0);
    for (const NewsFeedEntry& entry : items)
        if (!Holds(m_items, entry))
            ++m_received[entry.item.category - 1];
    m_items = std::move(items);
    return true;
}

void CNewsFeed::Dismiss(size_t index)
{
    if (index >= m_items.size())
        return;
    m_dismissed.push_back(m_items[index]);
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
}

int CNewsFeed::ReceivedCount(int category) const
{
    return category >= NEWS_WORKSHOP && category <= NEWS_SALE ? m_received[category - 1] : 0;
}

bool CNewsFeed::HasNewItems() const
{
    return std::any_of(std::begin(m_received), std::end(m_received), [](int n) { return n > 0; });
}

int ReportNewsUpdate(const CNewsFeed& feed, int flags, ILinkActionHost& host)
{
    if (!(flags & 4))
        return 0;
    if ((flags & 3) != 3 || !feed.HasNewItems())
        return kNoNewsMessage;
    static const char* const kReceived[] = {"NFCWorkshopReceived", "NFCUpdateReceived", "NFCSaleReceived"};
    for (int category : {NEWS_SALE, NEWS_UPDATE, NEWS_WORKSHOP})
        for (int i = 0; i < feed.ReceivedCount(category); ++i)
            host.CountUse("NEWSFEED", kReceived[category - 1]);
    return kNewsUpdatedMessage;
}
