// One programme-guide event as the recorder, the guide's data manager and
// the digital tuner pass it around, and the seam through which the event
// store hands stored events to the guide.
#pragma once

#include "platform/mfc/Time.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// Bits of TZQEvent::dwFlags.
constexpr uint32_t EVENT_FLAG_BLACK_AND_WHITE = 0x02, EVENT_FLAG_SCRAMBLED = 0x10, EVENT_FLAG_HARD_OF_HEARING = 0x20,
                   EVENT_FLAG_STEREO = 0x40, EVENT_FLAG_MULTICHANNEL = 0x80, EVENT_FLAG_WIDE_SCREEN = 0x100,
                   EVENT_FLAG_LIVE = 0x200,
                   EVENT_FLAG_TIP = 0x400, // the guide's search can require it
    EVENT_FLAG_FIXED = 0x800;              // overrides overlapping events in the guide

constexpr int kEventTextCount = 13;
constexpr size_t kEventFileBytes = 260;
// The roles of the texts the broadcast fills, by their 1-based numbers.
constexpr int EVENT_TEXT_TITLE = 2, EVENT_TEXT_SUBTITLE = 3, EVENT_TEXT_DESCRIPTION = 4,
              EVENT_TEXT_SHORT_DESCRIPTION = 5;

struct TZQEvent {
    CTime tStart;
    CTime tEnd;
    std::array<std::string, kEventTextCount> texts; // numbered 1 to 13: texts[n - 1]
    int32_t nValue1 = 0;
    uint32_t dwFlags = 0;
    int32_t nValue3 = 0;
    int32_t nValue4 = 0;
    char szFile[kEventFileBytes] = {};

    std::string& Text(int number) { return texts[size_t(number - 1)]; }
    const std::string& Text(int number) const { return texts[size_t(number - 1)]; }
};

// Takes over the events the store read back; the guide's data manager is one.
class IServiceEventSink {
public:
    virtual ~IServiceEventSink() = default;
    virtual bool AddServiceEvent(std::unique_ptr<TZQEvent> event, int serviceId) = 0;
};
