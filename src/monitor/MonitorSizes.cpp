/*
 * Finds monitor picture sizes in one fixed table, by menu command or by a step from a current
 * size, and derives others from a project's height. SelectMonitorSize settles the aspect ratio,
 * lets FindRow pick a row of that ratio and keeps its index in g_lastRow. That index is shared
 * state: the next call prefers its aspect to the caller's, until a search fails or
 * ForgetChosenMonitorSize clears it.
 */
#include "monitor/MonitorSizes.h"

#include <cmath>
#include <cstdlib>

namespace {

// The order matters: the larger search and the width match return the first row that fits. Rows
// with command 0 carry their own aspect and cannot be found by LookupFormatSize.
constexpr MonitorSizeRow kRows[] = {
    {34982, 320, 240, 0, -1.0},   {34991, 360, 240, 0, -1.0}, {34994, 480, 270, 0, -1.0}, {34986, 360, 288, 0, -1.0},
    {34987, 384, 288, 0, -1.0},   {34988, 512, 288, 0, -1.0}, {34989, 640, 360, 0, -1.0}, {34983, 640, 480, 0, -1.0},
    {34990, 720, 480, 0, -1.0},   {34995, 960, 540, 0, -1.0}, {34984, 720, 576, 0, -1.0}, {34985, 768, 576, 0, -1.0},
    {35173, 768, 432, 0, -1.0},   {35174, 384, 216, 0, -1.0}, {35175, 440, 330, 0, -1.0}, {0, 384, 165, 0, 4.0 / 3.0},
    {0, 384, 165, 0, 16.0 / 9.0},
};

int g_lastRow = -1;

bool IsUsableAspect(double aspect) { return aspect >= 0.1 && aspect <= 10.0; }

double RowAspect(const MonitorSizeRow& row)
{
    return IsUsableAspect(row.aspect) ? row.aspect : double(row.width) / row.height;
}

int64_t Area(int32_t width, int32_t height) { return int64_t(width) * height; }

// Largest outranks nearest (both directions set), which outranks a single direction; -1 means that
// no row of the aspect qualifies. From 640 x 480 the smaller search looks at the 4:3 rows below
// 307200 pixels and takes 440 x 330, the biggest of them with 145200.
int FindRow(SIZE size, double aspect, uint32_t flags)
{
    const int64_t area = Area(size.cx, size.cy);
    const bool smaller = flags & MONITOR_SIZE_SMALLER, larger = flags & MONITOR_SIZE_LARGER;
    int found = -1;
    int64_t best = 0;
    for (int i = 0; i < int(std::size(kRows)); ++i) {
        const MonitorSizeRow& row = kRows[i];
        // The tolerance absorbs rounding yet keeps 1.25, 1.33, 1.5 and 1.78 apart.
        const double rowAspect = RowAspect(row);
        if (!IsUsableAspect(rowAspect) || std::fabs(rowAspect - aspect) > 0.01)
            continue;
        const int64_t rowArea = Area(row.width, row.height);
        const bool same = row.width == size.cx && row.height == size.cy;
        if (flags & MONITOR_SIZE_LARGEST) {
            if (found < 0 || rowArea > best)
                found = i, best = rowArea;
        } else if (smaller && larger) {
            // An equal width wins at once, whatever the difference in area.
            if (row.width == size.cx)
                return i;
            const int64_t distance = std::llabs(rowArea - area);
            if (found < 0 || distance < best)
                found = i, best = distance;
        } else if (smaller) {
            if (rowArea <= area && !same && (found < 0 || rowArea > best))
                found = i, best = rowArea;
        } else if (larger) {
            if (rowArea >= area && !same)
                return i;
        }
    }
    return found;
}

} // namespace

std::span<const MonitorSizeRow> MonitorSizeTable() { return kRows; }

int LastChosenMonitorSizeRow() { return g_lastRow; }

void ForgetChosenMonitorSize() { g_lastRow = -1; }

bool SelectMonitorSize(SIZE size, SIZE* out, double aspect, uint32_t flags)
{
    if (g_lastRow >= 0 && IsUsableAspect(RowAspect(kRows[g_lastRow])))
        aspect = RowAspect(kRows[g_lastRow]);
    // A size without positive sides leaves -1, which matches no row, so the search fails and
    // clears the remembered row.
    if (!IsUsableAspect(aspect))
        aspect = size.cx < 1 || size.cy < 1 ? -1.0 : double(size.cx) / size.cy;
    const int row = flags & (MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER | MONITOR_SIZE_LARGEST)
                        ? FindRow(size, aspect, flags)
                        : -1;
    // These two searches may answer with the current size itself and still count as a choice.
    const bool nearestOrLargest = (flags & MONITOR_SIZE_LARGEST) ||
                                  (flags & (MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER)) ==
                                      (MONITOR_SIZE_SMALLER | MONITOR_SIZE_LARGER);
    if (row >= 0 && (kRows[row].width != size.cx || kRows[row].height != size.cy || nearestOrLargest)) {
        if (out)
            *out = SIZE{kRows[row].width, kRows[row].height};
        g_lastRow = row;
        return true;
    }
    g_lastRow = -1;
    return false;
}

bool LookupFormatSize(uint32_t commandId, SIZE* out)
{
    for (const MonitorSizeRow& row : kRows)
        if (commandId && row.commandId == commandId) {
            if (out)
                *out = SIZE{row.width, row.height};
            return true;
        }
    return false;
}

bool IsOutsideMonitorSizeTable(SIZE size)
{
    // This goes through the shared chooser, so the test also sets or clears the remembered row.
    if (SelectMonitorSize(size, nullptr, -1.0, MONITOR_SIZE_SMALLER))
        return false;
    for (const MonitorSizeRow& row : kRows)
        if (row.width == size.cx && row.height == size.cy)
            return false;
    return true;
}

// For 576 lines and a monitor at 288, the divisors 1, 2, 4 and 8 give 576, 288, 144 and 72; 2
// comes nearest, so at 4:3 the result is 384 x 288. Equal distances keep the smaller divisor.
SIZE DividedProjectSize(int32_t projectHeight, double aspect, int32_t currentHeight)
{
    int32_t divisor = 1;
    if (projectHeight > 120) {
        int32_t best = -1;
        for (int32_t d = 1;; d *= 2) {
            const int32_t distance = std::abs(projectHeight / d - currentHeight);
            if (best < 0 || distance < best)
                best = distance, divisor = d;
            if (projectHeight / d <= 120)
                break;
        }
    }
    const int32_t height = projectHeight / divisor;
    return SIZE{int32_t(std::lround(height * aspect)), height};
}

SIZE ApplyMonitorSizeFloor(SIZE size, double aspect)
{
    if (size.cx >= 160 && size.cy >= 120)
        return size;
    if (aspect <= 0)
        aspect = 160.0 / 120.0;
    size.cy = 120;
    size.cx = int32_t(std::lround(120 * aspect));
    // A narrow aspect misses the minimum width at 120 lines: 1.25 gives 150, so the width becomes
    // 160 and the height 128.
    if (size.cx < 160) {
        size.cx = 160;
        size.cy = int32_t(std::lround(160 / aspect));
    }
    return size;
}
