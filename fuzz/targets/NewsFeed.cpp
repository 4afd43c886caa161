// News feed documents from a server through the feed parser: every item it
// makes has a category and a link or command.
#include "mainframe/NewsFeed.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const NewsFeedEntry& entry : ParseNewsFeed(text))
        if (entry.item.category < NEWS_WORKSHOP || entry.item.category > NEWS_SALE || entry.item.text.empty())
            std::abort();
    return 0;
}
