// News feed documents from a server through the component's feed parser:
// every record it makes holds terminated texts and no markup pointer yet.
#include "explorer/album/KebNewsFeed.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <size_t N>
bool Terminated(const char (&text)[N])
{
    return std::memchr(text, 0, N) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const zqkeb::KebNewsEntry& entry : zqkeb::ParseKebNewsFeed(text)) {
        const auto& r = entry.record;
        if (!Terminated(r.title) || !Terminated(r.text) || !Terminated(r.link) || !Terminated(r.caption) ||
            r.markup != nullptr || (!entry.hasMarkup && !entry.markup.empty()))
            std::abort();
    }
    return 0;
}
