// The news feed of the top bar: an RSS document fetched from the address
// of install.cfg's "NewsFeedURL", made into items of a category (workshop,
// update, sale) that open their link or run their command, and the
// counters and messages of an update.
#pragma once

#include "mainframe/LinkActions.h"

#include <string>
#include <vector>

struct NewsFeedEntry {
    std::string title;
    NewsItem item;
};

// The items of an RSS document: <item> with <title>, <category> ("workshop",
// "update" or "sale"), and <link> (opened) or <command> (run). Items of
// another category or with neither are left out; a document that is not
// well-formed gives none.
std::vector<NewsFeedEntry> ParseNewsFeed(const std::string& text);

// What an update of the feed tells the user.
constexpr int kNewsUpdatedMessage = 7320;
constexpr int kNoNewsMessage = 7321;

class CNewsFeed {
public:
    // Fetches and parses the feed; false when it could not be read (the
    // items stay as they were).
    bool Refresh(const std::string& address);
    const std::vector<NewsFeedEntry>& Items() const { return m_items; }
    // Items of the category the last refresh brought that were not there before.
    int ReceivedCount(int category) const;
    bool HasNewItems() const;
    // The item leaves the feed and later refreshes leave it out.
    void Dismiss(size_t index);

private:
    std::vector<NewsFeedEntry> m_items;
    std::vector<NewsFeedEntry> m_dismissed;
    int m_received[3] = {};
};

// An update of the feed ended (flags of the control): with bit 2, the
// message it shows (0 none) and, with new items, the "NEWSFEED" counts.
int ReportNewsUpdate(const CNewsFeed& feed, int flags, ILinkActionHost& host);
