// The component's news: the service's RSS document made into the records
// of a delivery, and the news interface that fetches and delivers them.
#pragma once

#include "gui/newsfeed/NewsFeedInterfaces.h"

#include <string>
#include <vector>

namespace zqkeb {

struct KebNewsEntry {
    news::NewsItemRecord record; // markup left null: it points into the entry once delivered
    bool hasMarkup = false;
    std::string markup;
};

// The <item>s of the channel: <id>, <kind> (1 sale, 2 workshop, 3 update;
// or <category> by name), <title>, <description>, <caption>, <markup>,
// <link> (a web address) or <command> (link kind 2; <linkkind> overrides),
// and <start>/<end> as a UTC time ("2026-12-01T00:00:00Z") or with the
// attributes base and days. Nothing for a document that is not well-formed.
std::vector<KebNewsEntry> ParseKebNewsFeed(const std::string& text);

// A news interface with one reference.
news::IZqKEBNewsFeed* CreateKebNewsFeed();

} // namespace zqkeb
