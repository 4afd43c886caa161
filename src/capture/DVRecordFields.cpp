/*
 * Turns elapsed times into display text and limits typed time-code digits to their field's range,
 * keeping no state between calls.
 */
#include "capture/DVRecordFields.h"

#include "core/ResourceString.h"
#include "export/ExportOptions.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kRecordingTimeText = 3248;

} // namespace

std::string FormatDvRecordingTime(uint64_t hundredNanoseconds)
{
    // Part seconds are dropped: 36,610,000,000 units give 3661 s, shown as 1, 1 and 1.
    const long long t = (long long)(hundredNanoseconds / 10'000'000);
    char text[128];
    std::snprintf(text, sizeof text, LoadStringChecked(kRecordingTimeText).c_str(), t / 3600, (t / 60) % 60, t % 60);
    return text;
}

int ClampDvTimeField(DvTimeField field, const std::string& text, double frameRate)
{
    const int value = LeadingNumber(text);
    switch (field) {
    case DvTimeField::Hours: return std::min(value, 4);
    case DvTimeField::Minutes:
    case DvTimeField::Seconds: return std::min(value, 59);
    // At 25.0 frames a second, a typed 30 becomes 24.
    case DvTimeField::Frames: return std::min(value, int(frameRate) - 1);
    }
    return value;
}
