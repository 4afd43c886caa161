/*
 * Draws an audio sample as one vertical line per pixel column. DrawWaveformChannels picks one
 * rectangle or two stacked halves and hands each to DrawView, which maps values to pixels through
 * a ValueAxis and reads the sample through one VPointer. With more values than pixels, a column
 * shows the peaks between the last drawn position and its own; otherwise it shows a single value
 * from the baseline. The peak scans leave their results in shared pairs, so ScanPeaks clears these
 * first. The value levels go on last, over the waveform.
 */
#include "views/WaveformDrawing.h"

#include "views/PeakScans.h"
#include "views/ShapeDrawing.h"
#include "views/ViewModes.h"

#include "audio/VPointer.h"
#include "core/Logger.h"
#include "shell/CommonSkin.h"

#include <algorithm>
#include <cmath>

namespace {

// 32-bit samples hold floats of full scale 1.0.
constexpr double kFloatScale = 8388607.0;

// Positions in such a sample count single values: frame f has its channels at 2f and 2f + 1.
bool IsInterleavedStereo(const SampleInfo* s) { return (s->si_MediaFlags & MF_STEREO) && s->si_Channels == 2; }
// Overview samples hold the peak magnitude of each block.
bool HoldsMagnitudes(const SampleInfo* s) { return s->si_OverviewLevel > 0; }

double ReadValue(VPointer* p)
{
    // In a 4-byte sample 0.5 becomes 4194303.5. ScanPeaks applies the same factor, so single
    // values and peaks fit one axis.
    const float v = ReadSampleAsFloat(p);
    return p->vp_SampleSize == 4 ? v * kFloatScale : v;
}

struct Peaks {
    double max = 0;
    double min = 0;
};

// The peaks of `count` values at the pointer, both seeded with 0.
Peaks ScanPeaks(VPointer* p, int64_t count, bool firstChannel)
{
    // The cap comes before the cast: a larger count would not fit 32 bits and could turn negative.
    const auto n = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    if (p->vp_SampleSize == 4) {
        // The pair outlives the call, so peaks left by an earlier column would widen this one.
        GetFloatPeakPair() = {};
        const FloatPeakPair pair = ScanPeaksFloat(p, n, firstChannel);
        return {pair.max * kFloatScale, pair.min * kFloatScale};
    }
    GetIntPeakPair() = {};
    if (p->vp_SampleSize == 1)
        ScanPeaks8(p, n, firstChannel);
    else
        ScanPeaks16(p, n, firstChannel);
    return {double(GetIntPeakPair().max), double(GetIntPeakPair().min)};
}

// A pen selected into the DC while it lives.
class SelectedPen {
public:
    SelectedPen(CDC* dc, COLORREF colour) : m_dc(dc), m_pen(PS_SOLID, 1, colour), m_old(dc->SelectObject(&m_pen)) {}
    // Runs before m_pen is destroyed, since a GDI pen must not be deleted while it is selected.
    ~SelectedPen() { m_dc->SelectObject(m_old); }
    SelectedPen(const SelectedPen&) = delete;
    SelectedPen& operator=(const SelectedPen&) = delete;

private:
    // The order of these members matters: m_pen has to exist before the initialiser of m_old
    // selects it.
    CDC* m_dc;
    CPen m_pen;
    CPen* m_old;
};

// The geometry of one DrawView: value to y and the baseline's y.
struct ValueAxis {
    int32_t top, bottom, height;
    double valueTop, valueBottom;
    int32_t zeroY;

    // Needs valueTop != valueBottom, which DrawView checks. With top 10, height 100 and values 100
    // to -100, zeroY is 10 + 100 * 100 / 200 = 60 and Y(50) is 60 - 25 = 35.
    explicit ValueAxis(const TrackViewRect& r)
        : top(r.tv_Top), bottom(r.tv_Top + r.tv_Height), height(r.tv_Height), valueTop(r.tv_ValueTop),
          valueBottom(r.tv_ValueBottom),
          zeroY(r.tv_Top +
                static_cast<int32_t>(double(r.tv_ValueTop) * r.tv_Height / (double(r.tv_ValueTop) - r.tv_ValueBottom)))
    {
    }
    // Does not clip: a value outside the range gives a y outside the rectangle, so the column
    // functions test the range first.
    int32_t Y(double value) const { return zeroY - static_cast<int32_t>(value * height / (valueTop - valueBottom)); }
    // The zero line, held inside the view: a range of 50 to 10 has its baseline at the bottom, one
    // of -10 to -50 at the top.
    int32_t BaselineY() const
    {
        if (valueTop < 0)
            return top;
        return valueBottom > 0 ? bottom : zeroY;
    }
};

// Horizontal lines at every whole value level but 0, where a small range
// of values leaves room for them.
void DrawValueLevels(CDC* dc, const TrackViewRect& r, const ValueAxis& axis, COLORREF second)
{
    const double range = axis.valueTop - axis.valueBottom;
    // Each level needs more than two pixels: at height 100 a range of 49 gets lines, one of 50
    // does not.
    if (second == SKIN_COLOR_NONE || 2 * range >= r.tv_Height)
        return;
    const SelectedPen pen(dc, second);
    auto previous = static_cast<int64_t>(axis.valueTop);
    for (int32_t row = 1; row < r.tv_Height; ++row) {
        const auto level = static_cast<int64_t>(axis.valueTop - row * range / r.tv_Height);
        if (level != previous && level != 0) {
            // The line goes to the level's own y, not to the row where the change was noticed. For
            // 2.5 to -2.5 over 100 rows, row 11 first gives level 1, which is drawn 30 pixels
            // below the top.
            const int32_t y = axis.Y(double(level));
            DrawLine(dc, r.tv_X, y, r.tv_X + r.tv_Width, y);
        }
        previous = level;
    }
}

// The value range of a column and the ends of its line; false when
// nothing of it is in view.
struct ColumnLine {
    int32_t from, to;
};

bool DenseColumn(const Peaks& peaks, const ValueAxis& axis, ColumnLine* line)
{
    if (peaks.max < axis.valueBottom || peaks.min > axis.valueTop)
        return false;
    // Peaks beyond an edge are cut to it, so a partly visible column still reaches the border.
    line->to = peaks.max > axis.valueTop ? axis.top : axis.Y(peaks.max);
    line->from = peaks.min >= axis.valueBottom ? axis.Y(peaks.min) : axis.bottom;
    return true;
}

bool SparseColumn(double value, const ValueAxis& axis, ColumnLine* line)
{
    const int32_t baseline = axis.BaselineY();
    line->from = baseline;
    if (value > axis.valueTop) {
        line->to = axis.top;
        // With the baseline on the same edge, the whole line lies outside the view and nothing is
        // shown.
        return baseline != axis.top;
    }
    if (value < axis.valueBottom) {
        line->to = axis.bottom;
        return baseline != axis.bottom;
    }
    line->to = axis.Y(value);
    return true;
}

} // namespace

void DrawView(CDC* dc, ProjektInfo* project, SampleInfo* sample, const TrackViewRect& r, COLORREF colour,
              COLORREF second, int channel)
{
    if (!dc || !sample || r.tv_Height <= 2 || r.tv_Width <= 2 || r.tv_ValueTop == r.tv_ValueBottom)
        return;
    const ValueAxis axis(r);
    if (colour != SKIN_COLOR_NONE) {
        // Ends the whole call, so the value levels are not drawn either.
        if (sample->si_Size <= 0 || (project && project->pi_Size < 1)) {
            TracePrintf("Size<0\n");
            return;
        }
        const uint32_t modeFlags = GetViewModeFlags(project);
        const bool stereo = IsInterleavedStereo(sample);
        const bool firstChannel = (modeFlags & VM_STEREO_SPLIT) != 0;
        // With both channels in one picture, a single-value column shows whichever channel has the
        // larger magnitude.
        const bool louderChannel = stereo && project && project->pi_Kind == PROJEKT_KIND_WAVE && !firstChannel;
        int64_t first = r.tv_FirstPos, last = r.tv_LastPos;
        if (stereo) {
            first = 2 * first + channel;
            last = 2 * last + channel;
        }
        const int64_t values = last - first;
        const bool dense = r.tv_Width < values;
        // The loop visits tv_Width + 1 columns, both edges included.
        const double perColumn = double(values) / (r.tv_Width + 1);
        const auto pair = [stereo](int64_t position) { return stereo ? position & ~int64_t{1} : position; };
        VPointer* reader = CreateVPointerForSample(sample, first, VP_READ, __FILE__, __LINE__);
        if (!reader)
            return;
        {
            const SelectedPen pen(dc, colour);
            int64_t previous = first;
            for (int32_t c = 0; c <= r.tv_Width; ++c) {
                const int64_t position = first + static_cast<int64_t>(c * perColumn);
                // Zoomed in, several columns fall on one value or stereo frame and only the first
                // is drawn. Ten mono values at width 99 advance 0.1 per column, so about every
                // tenth column gets a line.
                if (c > 0 && pair(position) == pair(previous))
                    continue;
                if (position >= int64_t{sample->si_Size})
                    break;
                ColumnLine line{};
                bool shown = false;
                // Column 0 has no span behind it and takes the single-value branch. Later dense
                // columns scan from the previous position up to, but not including, their own.
                if (dense && position != previous) {
                    MovePointer(reader, previous);
                    Peaks peaks = ScanPeaks(reader, position - previous, firstChannel);
                    // A magnitude has no sign, so the block is mirrored: 80 gives 80 to -80.
                    if (HoldsMagnitudes(sample))
                        peaks.min = -peaks.max;
                    shown = DenseColumn(peaks, axis, &line);
                } else {
                    // A stereo column shows the frame's value of its own channel.
                    MovePointer(reader, stereo ? pair(position) + channel : position);
                    double value = ReadValue(reader);
                    if (louderChannel) {
                        MovePointer(reader, pair(position) + 1 - channel);
                        const double other = ReadValue(reader);
                        if (std::abs(other) > std::abs(value))
                            value = other;
                    }
                    shown = dense ? DenseColumn({value, value}, axis, &line) : SparseColumn(value, axis, &line);
                }
                // Boundaries appear once a value is more than two pixels wide, one pixel left of
                // the column where the new value starts.
                if (!dense && 2 * values < r.tv_Width && c > 0 && second != SKIN_COLOR_NONE) {
                    const SelectedPen boundary(dc, second);
                    DrawLine(dc, r.tv_X + c - 1, axis.top, r.tv_X + c - 1, axis.bottom);
                }
                if (shown)
                    DrawLine(dc, r.tv_X + c, line.from, r.tv_X + c, line.to);
                previous = position;
            }
        }
        // Past the null check, no path leaves the block without coming here; running off the
        // sample's end only breaks the loop.
        FreeVPointer(reader, __FILE__, __LINE__);
    }
    DrawValueLevels(dc, r, axis, second);
}

void DrawWaveformChannels(CDC* dc, ProjektInfo* project, SampleInfo* sample, const TrackViewRect& r, COLORREF colour,
                          COLORREF second, uint32_t flags)
{
    const bool apart = project && project->pi_Kind == PROJEKT_KIND_WAVE && sample && sample->si_Channels == 2 &&
                       (GetViewModeFlags(project) & VM_STEREO_SPLIT) && !(flags & 0x1);
    if (!apart) {
        DrawView(dc, project, sample, r, colour, second, 0);
        return;
    }
    TrackViewRect half = r;
    half.tv_Height = r.tv_Height / 2;
    DrawView(dc, project, sample, half, colour, second, 0);
    // Top moves by the upper half's height before that height is replaced. The lower half takes
    // the odd pixel: 101 splits into 50 and 51.
    half.tv_Top += half.tv_Height;
    half.tv_Height = r.tv_Height - half.tv_Height;
    DrawView(dc, project, sample, half, colour, second, 1);
}
