/*
 * Converts between samples and pixels by linear scaling inside a track's view record, and rounds
 * positions to frames, fields, bars and grid steps. The conversions depend only on the record
 * passed in. The snapping functions share one pattern: work out the length of a step, round the
 * number of steps with RoundToLong, and multiply back. Rates and tempo come from the project, with
 * fallback values where there is none.
 */
#include "views/PositionMapping.h"

#include "audio/TvCaptureServices.h"
#include "core/MainFrameServices.h"
#include "model/ModelServices.h"
#include "core/Rounding.h"
#include "listeners/AudioEngineServices.h"
#include "model/TimeFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int64_t ClampPosition(int64_t position) { return std::clamp<int64_t>(position, 0, kMaxViewPosition); }

// Widened before the subtraction, so that neither the difference nor the products built on it are
// limited to 32 bits.
int64_t Range(const TrackViewRect* view) { return int64_t{view->tv_LastPos} - view->tv_FirstPos; }

void ProjectRates(ProjektInfo* project, double* rate, double* fps)
{
    *rate = project && project->pi_Periods > 0 ? project->pi_Periods : HookProjectSampleRate();
    *fps = GetProjektFrameRate(project);
}

// RoundToLong(value / step, mode) with the rule that rounding up a position
// above 0 starts from the sample before it, so that the first whole sample
// at or after a fractional boundary stays in its step.
LONG StepsUp(double position, double step, double mode)
{
    // With a step of 735.735, position 736 is the first whole sample of step 1: 735 / 735.735
    // rounds up to 1, whereas 736 / 735.735 would round up to 2.
    if (mode == 1.0 && position > 0)
        return RoundToLong((position - 1) / step, mode);
    return RoundToLong(position / step, mode);
}

} // namespace

int32_t PixelToSample(const TrackViewRect* view, int32_t x)
{
    if (!view || view->tv_Width <= 0)
        return 0;
    // A record of 400 pixels at x 10 that shows 1000 to 5000 turns x 110 into 4000 * 100 / 400 =
    // 1000, thus position 2000. An x left of the record gives a negative offset, and the clamp
    // below then stops at 0.
    const double offset = static_cast<double>(Range(view)) * (int64_t{x} - view->tv_X) / view->tv_Width;
    return static_cast<int32_t>(ClampPosition(view->tv_FirstPos + static_cast<int64_t>(std::trunc(offset))));
}

int32_t SampleToPixel(const TrackViewRect* view, int64_t position)
{
    if (position <= view->tv_FirstPos)
        return view->tv_X;
    if (position > view->tv_LastPos)
        return view->tv_X + view->tv_Width;
    // Past the two tests the position lies after the first and not after the last, so the range is
    // at least 1 and can be divided by. Adding 0.5 before the truncation rounds to the nearest
    // pixel.
    const double x = static_cast<double>(position - view->tv_FirstPos) * view->tv_Width / Range(view);
    return static_cast<int32_t>(std::trunc(x + view->tv_X + 0.5));
}

int32_t SampleToPixelRounded(const TrackViewRect* view, int64_t position)
{
    if (!view || view->tv_Width <= 0 || view->tv_FirstPos >= view->tv_LastPos)
        return -1;
    const double x = static_cast<double>(position - view->tv_FirstPos) / Range(view) * view->tv_Width;
    // Not held to the record's edges, unlike SampleToPixel. The snap test relies on this: two
    // distant positions beyond the same edge would otherwise fall on one pixel and count as close.
    return RoundToLong(x, 0.5) + view->tv_X;
}

int32_t PixelToValue(const TrackViewRect* view, int32_t y)
{
    if (!view || view->tv_Height <= 0)
        return 0;
    const int64_t span = int64_t{view->tv_ValueTop} - view->tv_ValueBottom;
    // Values fall as y grows. With values 100 to -100 over 50 pixels, a y 25 below the top gives
    // 100 - 200 * 25 / 50 = 0.
    return static_cast<int32_t>(view->tv_ValueTop - span * (int64_t{y} - view->tv_Top) / view->tv_Height);
}

int32_t ValueToPixel(const TrackViewRect* view, int32_t value)
{
    if (!view)
        return 0;
    if (view->tv_ValueTop == view->tv_ValueBottom)
        return view->tv_ValueBottom;
    if (value < view->tv_ValueBottom)
        return view->tv_Top + view->tv_Height;
    if (value > view->tv_ValueTop)
        return view->tv_Top;
    const int64_t span = int64_t{view->tv_ValueTop} - view->tv_ValueBottom;
    return static_cast<int32_t>(view->tv_Top + (int64_t{view->tv_ValueTop} - value) * view->tv_Height / span);
}

int32_t SamplesToPixelLength(const TrackViewRect* view, int64_t samples)
{
    if (!view || Range(view) <= 0)
        return 0;
    // A length may be negative, so the limits are symmetric, where a position is clamped from 0.
    return static_cast<int32_t>(
        std::clamp<int64_t>(view->tv_Width * samples / Range(view), -kMaxViewPosition, kMaxViewPosition));
}

int32_t PixelsToSampleLength(const TrackViewRect* view, int64_t pixels)
{
    if (!view || view->tv_Width <= 0)
        return 0;
    return static_cast<int32_t>(
        std::clamp<int64_t>(Range(view) * pixels / view->tv_Width, -kMaxViewPosition, kMaxViewPosition));
}

bool IsWithinSnapDistance(int64_t a, int64_t b, const TrackViewRect* view)
{
    if (!view || view->tv_Height < 1 || view->tv_FirstPos >= view->tv_LastPos)
        return false;
    return std::llabs(int64_t{SampleToPixelRounded(view, a)} - SampleToPixelRounded(view, b)) < kSnapDistancePixels;
}

double SnapToFrameGrid(double sampleRate, double position, double frameRate, double mode)
{
    const double samplesPerFrame = sampleRate / frameRate;
    const double result = RoundToLong(position / samplesPerFrame, mode) * samplesPerFrame;
    // A result beyond the 32-bit maximum goes back to the last whole frame that fits, whatever the
    // mode.
    if (result > 2147483647.0)
        return RoundToLong(2147483647.0 / samplesPerFrame, 0.0) * samplesPerFrame;
    return result;
}

double SnapToVideoFrameInProject(ProjektInfo* project, double position, double mode)
{
    double rate, fps;
    ProjectRates(project, &rate, &fps);
    return SnapToFrameGrid(rate, position, fps, mode);
}

int32_t NextVideoFrameBoundary(ProjektInfo* project, int32_t position)
{
    const int32_t next = SnapToVideoFrame(project, position, 1.0);
    if (next != position)
        return next;
    // The position was already on a boundary, so rounding up starts again 3 samples later to reach
    // the next one. The sum is taken in 64 bits and capped, so it cannot wrap near INT32_MAX.
    return SnapToVideoFrame(project, static_cast<int32_t>(std::min<int64_t>(int64_t{position} + 3, INT32_MAX)), 1.0);
}

int32_t SnapToVideoField(ProjektInfo* project, int32_t position, double mode)
{
    double rate = 44100, fps = GetTvCaptureServices().IsNTSCCountry() ? 30000.0 / 1001 : 25.0;
    if (project) {
        rate = project->pi_Periods;
        fps = project->pi_FrameRate;
    }
    // A frame has two fields: 44100 Hz at 25 frames per second makes 882 samples per field.
    const double samplesPerField = rate / (fps * 2);
    return RoundToLong(StepsUp(position, samplesPerField, mode) * samplesPerField, 1.0);
}

double SnapMillisecondsToFrame(double ms, double frameRate, double mode)
{
    if (frameRate == 0)
        return 0;
    const double msPerFrame = 1000 / frameRate;
    return RoundToLong(ms / msPerFrame, mode) * msPerFrame;
}

namespace {

double BarStep(const ProjektInfo* project)
{
    const double tempo = project ? project->pi_BPM : 120;
    const double rate = project ? project->pi_Periods : 44100;
    // At 120 bpm and 44100 Hz this is 0.5 * 44100 * 4 = 88200, the same value
    // GetBarLengthInSamples returns when there is no project at all.
    return 60 / tempo * rate * 4;
}

} // namespace

int32_t SnapToBars(int32_t position, ProjektInfo* project, double mode)
{
    const double step = BarStep(project);
    // The mode applies to the number of bars; the outer call only brings a fractional bar start up
    // to a whole sample.
    return RoundToLong(RoundToLong(position / step, mode) * step, 1.0);
}

double GetBarLengthInSamples(ProjektInfo* project)
{
    if (!project)
        project = GetMainFrameServices().GetCurrentProject();
    return project ? BarStep(project) : 88200;
}

double GetGridLengthInSamples(ProjektInfo* project, int32_t division)
{
    if (!project)
        return 1;
    const double tempo = project->pi_Kind == PROJEKT_KIND_VIP ? project->pi_BPM
                                                              : GetAudioEngineServices().GetSampleTempo(project);
    // Tempo is a divisor below, so a value near 0 ends here with the smallest step.
    if (std::fabs(tempo) < 1e-6)
        return 1;
    if (division < 1)
        division = project->pi_GridDivision;
    if (division == 0)
        return 1;
    // Divisions 1, 6 and 12 divide the project's own bar, the others a bar of four beats. At 120
    // bpm and 44100 Hz, division 4 gives 4 * 44100 * 60 / 480 = 22050, and division 1 with three
    // beats gives 66150.
    const bool countsBarBeats = division == 1 || division == 6 || division == 12;
    const double beats = countsBarBeats ? project->pi_BarMeasures[0] : 4;
    return std::max(1.0, std::trunc(beats * project->pi_Periods * 60 / (division * tempo)));
}
