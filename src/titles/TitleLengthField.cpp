/*
 * Converts a sample count to minutes, seconds and frames and back, both ways with the same two
 * rates of the project.
 */
#include "titles/TitleLengthField.h"

#include "model/TimeFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

constexpr int kSecondsPerMinute = 60;

struct Rates {
    double samples;
    double frames;
};

// The fallbacks keep both rates above zero, since the callers divide by them.
Rates RatesOf(ProjektInfo* project)
{
    const double rate = project && project->pi_Periods > 0 ? project->pi_Periods : 48000.0;
    const double fps = GetProjektFrameRate(project);
    return {rate, fps > 0 ? fps : 25.0};
}

} // namespace

// Negative lengths show as zero. Minutes do not roll over into hours: 3725 seconds give 62:05:00.
std::string FormatTitleLength(ProjektInfo* project, int32_t length)
{
    const Rates r = RatesOf(project);
    const double seconds = std::max(0, length) / r.samples;
    const auto whole = static_cast<int64_t>(seconds);
    // A small tolerance keeps frame-exact lengths on their frame.
    const auto frames = static_cast<int64_t>((seconds - static_cast<double>(whole)) * r.frames + 1e-6);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(whole / kSecondsPerMinute),
                  static_cast<long long>(whole % kSecondsPerMinute), static_cast<long long>(frames));
    return text;
}

int32_t ParseTitleLength(ProjektInfo* project, const std::string& text)
{
    std::vector<int64_t> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ':');) {
        // The limit of nine characters keeps the value, and minutes times 60, well inside 64 bits.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789 ") != std::string::npos)
            return 0;
        parts.push_back(std::stoll(part));
    }
    if (parts.empty() || parts.size() > 3)
        return 0;
    // Missing leading parts count as zero, so "5:12" is 5 seconds and 12 frames. Parts may exceed
    // their unit: "90:0" is 90 seconds.
    while (parts.size() < 3)
        parts.insert(parts.begin(), 0);
    const Rates r = RatesOf(project);
    const double seconds = static_cast<double>(parts[0] * kSecondsPerMinute + parts[1]) +
                           static_cast<double>(parts[2]) / r.frames;
    // Rounded up because formatting rounds down, so a typed frame reads back as itself. The small
    // deduction stops floating-point noise from adding a sample.
    const double samples = std::ceil(seconds * r.samples - 1e-6);
    return samples > 2147483647.0 ? 2147483647 : static_cast<int32_t>(samples);
}
