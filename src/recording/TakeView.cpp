/*
 * Maps a window of frames onto the pixel columns of an area and paints the sound in it. FrameAt
 * and XOf convert between the two from start and end, which ShowAll and the zoom methods set.
 * DrawTakeView relies on both: FrameAt gives the frames a column covers, XOf the places of the
 * marked range. The ground and range shading are painted before the wave, and the marks last, so
 * that they stay visible.
 */
#include "recording/TakeView.h"

#include "audio/VPointer.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <algorithm>

namespace {

constexpr COLORREF kGround = 0x202020;
constexpr COLORREF kRangeGround = 0x604020;
constexpr COLORREF kWave = 0x40E040;
constexpr COLORREF kMark = 0x00C0FF;
constexpr int kReadsPerColumn = 32; // values looked at per column of a long view

// At least 1, because FrameAt and XOf divide by it or scale with it even for an empty area.
int Width(const RECT& area) { return std::max<int>(area.right - area.left, 1); }

} // namespace

void TakeView::ShowAll(const ProjektInfo* take)
{
    start = 0;
    end = take ? std::max(take->pi_Size, 1) : 1;
}

int32_t TakeView::FrameAt(const RECT& area, int x) const
{
    const int64_t span = std::max(end - start, 1);
    const int64_t column = std::clamp<int64_t>(x - area.left, 0, Width(area));
    // Multiplies before dividing, in 64 bits: with frames 0 to 1000 over 200 columns, column 50
    // gives 1000 * 50 / 200 = 250.
    return static_cast<int32_t>(start + span * column / Width(area));
}

int TakeView::XOf(const RECT& area, int32_t frame) const
{
    const int64_t span = std::max(end - start, 1);
    // Not clamped: a frame out of view gives a column outside the area, so the caller has to clip.
    return area.left + static_cast<int>((static_cast<int64_t>(frame) - start) * Width(area) / span);
}

void TakeView::ZoomIn(int32_t at, int32_t size)
{
    const int32_t span = std::max((end - start) / 2, 16);
    at = std::clamp(at, start, end);
    // `at` keeps its place: the frames before it shrink as the whole does.
    const int32_t before = static_cast<int32_t>(static_cast<int64_t>(at - start) * span / std::max(end - start, 1));
    start = std::clamp(at - before, 0, std::max(size - span, 0));
    end = std::min(start + span, std::max(size, 1));
}

void TakeView::ZoomOut(int32_t size)
{
    // Doubled in 64 bits, then capped at the take, so that near either end the clamp below shifts
    // the view instead of shortening it.
    const int64_t span = std::min<int64_t>(static_cast<int64_t>(end - start) * 2, std::max(size, 1));
    const int64_t centre = (static_cast<int64_t>(start) + end) / 2;
    start = static_cast<int32_t>(std::clamp<int64_t>(centre - span / 2, 0, std::max<int64_t>(size - span, 0)));
    end = static_cast<int32_t>(start + span);
}

void DrawTakeView(CDC* dc, const RECT& area, ProjektInfo* take, const TakeView& view)
{
    dc->FillSolidRect(&area, kGround);
    SampleInfo* sample = take ? FirstEntry<SampleInfo>(&take->pi_SampleInfoList) : nullptr;
    if (!sample || take->pi_Size <= 0)
        return;
    const RangeInfoRecord& range = take->RangeInfo;
    if (range.ri_Right > range.ri_Left) {
        const int left = std::max<int>(view.XOf(area, range.ri_Left), area.left);
        const int right = std::min<int>(view.XOf(area, range.ri_Right), area.right);
        if (right > left)
            dc->FillSolidRect(left, area.top, right - left, area.bottom - area.top, kRangeGround);
    }
    const int channels = std::max(sample->si_Channels, 1);
    const int height = area.bottom - area.top;
    const int middle = area.top + height / 2;
    VPointer* reader = CreateVPointerForSample(sample, 0, VP_READ, __FILE__, __LINE__);
    for (int x = area.left; reader && x < area.right; ++x) {
        const int32_t from = view.FrameAt(area, x);
        // At least one frame per column: zoomed in closely, neighbouring columns map to the same
        // frame and would otherwise read nothing.
        const int32_t to = std::min(std::max(view.FrameAt(area, x + 1), from + 1), take->pi_Size);
        if (from >= take->pi_Size)
            break;
        const int32_t step = std::max((to - from) / kReadsPerColumn, 1);
        // Starting both at 0 ties each column to the middle line, even where all its values have
        // one sign.
        int32_t low = 0, high = 0;
        for (int32_t f = from; f < to; f += step)
            for (int c = 0; c < channels; ++c) {
                // The pointer counts single values, with a frame's channels side by side: frame 10
                // of a stereo take starts at value 20.
                MovePointer(reader, static_cast<int64_t>(f) * channels + c);
                const int32_t v = ReadSampleAsShort(reader);
                low = std::min(low, v);
                high = std::max(high, v);
            }
        const int top = middle - high * (height / 2) / 32768;
        const int bottom = middle - low * (height / 2) / 32768;
        dc->FillSolidRect(x, top, 1, std::max(bottom - top, 1), kWave);
    }
    if (reader)
        FreeVPointer(reader, __FILE__, __LINE__);
    for (int32_t mark : {range.ri_Left, range.ri_Right}) {
        // A range ending exactly at the view's end maps to area.right, one past the last column;
        // the min below draws it inside.
        const int x = view.XOf(area, mark);
        if (range.ri_Right > range.ri_Left && x >= area.left && x <= area.right)
            dc->FillSolidRect(std::min<int>(x, area.right - 1), area.top, 1, height, kMark);
    }
}
