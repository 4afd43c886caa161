// Services of the usage counters of the application shell for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

struct UsageCounterServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"UsageCounterServices", 15, "usage counters of the application shell"};

    // Usage counters (section, key).
    // Empty: No usage counters: the use is simply not counted.
    SERVICE(CountUse, void(const char* name, const char* group, uint32_t flags, int32_t value, int32_t threshold));

    // Empty: No usage session is started.
    SERVICE(StartUsageSession, void());

    // The usage counters merged and packed when the main frame goes.
    // Empty: The usage counters are not merged or packed.
    SERVICE(EndUsageSession, void());

    // A value of the usage counters.
    // Empty: The installed skin is not recorded.
    SERVICE(WriteValue, void(const char* section, const char* key, const char* value));
};

inline UsageCounterServices& GetUsageCounterServices() { return ServiceTable<UsageCounterServices>(); }
