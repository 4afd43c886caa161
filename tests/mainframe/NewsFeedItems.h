// News feed documents of the tests: an RSS channel of items.
#pragma once

#include <string>

inline std::string Item(const char* title, const char* category, const char* tag, const char* text)
{
    return std::string("<item><title>") + title + "</title><category>" + category + "</category><" + tag + ">" + text +
           "</" + tag + "></item>";
}

inline std::string Feed(const std::string& items)
{
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>News</title>" + items + "</channel></rss>";
}
