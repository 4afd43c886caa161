/*
 * Turns the timing figures of one frame into a line of text and draws it across the top of the
 * frame's bitmap. Both times are first converted to positions at the project's own rate, because
 * the formatter counts in those units.
 */
#include "diagnostics/FrameTiming.h"

#include "listeners/ProgramNotify.h"
#include "model/TimeFormats.h"
#include "pictures/DibText.h"
#include "core/MainFrameServices.h"

#include <cstdio>

namespace {

constexpr int32_t kStampUnit = 3;
constexpr uint32_t kStampFlags = 4;
constexpr double kStampFrameSeconds = 0.04; // the stamp counts 25 frames a second

} // namespace

bool StampFrameTiming(const BITMAPINFOHEADER* frame, BYTE* bits, long frameNumber, double elapsedMs, double value)
{
    ProjektInfo* project = GetMainFrameServices().GetCurrentProject();
    if (!project || !frame)
        return false;
    const double rate = double(project->pi_Periods);
    char elapsed[128] = {}, time[128] = {};
    FormatPositionByUnitWithRate(kStampUnit, project, int32_t(rate * elapsedMs * 0.001), elapsed, kStampFlags, false,
                                 project->pi_Periods);
    // With pi_Periods at 44100, frame 50 gives 44100 * 50 * 0.04 = 88200 periods, which is 2
    // seconds.
    FormatPositionByUnitWithRate(kStampUnit, project, int32_t(rate * double(frameNumber) * kStampFrameSeconds), time,
                                 kStampFlags, false, project->pi_Periods);
    char text[320];
    std::snprintf(text, sizeof text, "%06ld-%s  %s %6.1lf", frameNumber, time, elapsed, value);
    // A negative biHeight marks a top-down bitmap, so its sign is dropped first.
    const int height = int(frame->biHeight < 0 ? -frame->biHeight : frame->biHeight) / 28;
    return DrawTextOnDib(frame, bits, text, DIBTEXT_CENTRED, 0, height, RGB(0, 0, 0), "DejaVu Sans",
                         RGB(255, 255, 255));
}
