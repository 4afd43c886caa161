// The video monitor's size table: the picture sizes the monitor offers in
// its size menu, and the chooser that steps through the rows of one aspect
// ratio (next smaller, next larger, nearest, largest). The chooser keeps
// the aspect of its last choice, so stepping stays on one row family.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>
#include <span>

struct MonitorSizeRow {
    uint32_t commandId;
    int32_t width, height;
    int32_t reserved;
    double aspect; // -1: width / height
};

std::span<const MonitorSizeRow> MonitorSizeTable();

// SelectMonitorSize flags: next smaller, next larger (both: nearest), largest.
constexpr uint32_t MONITOR_SIZE_SMALLER = 0x1, MONITOR_SIZE_LARGER = 0x2, MONITOR_SIZE_LARGEST = 0x4;

// True when a row was chosen (written to *out when given); an aspect
// outside 0.1..10 means that of the size.
bool SelectMonitorSize(SIZE size, SIZE* out, double aspect, uint32_t flags);
// The row the chooser took last; -1 after a search that found nothing.
int LastChosenMonitorSizeRow();
void ForgetChosenMonitorSize();

bool LookupFormatSize(uint32_t commandId, SIZE* out);
// False when the size is a row or a smaller row of its own aspect exists.
bool IsOutsideMonitorSizeTable(SIZE size);

// The picture size for a project picture of height h and aspect p when
// the monitor shows currentHeight: h divided by the power of two that
// comes closest, never below 120 lines unless h is.
SIZE DividedProjectSize(int32_t projectHeight, double aspect, int32_t currentHeight);
// Never less than 160 x 120: the height becomes 120, or the width 160.
SIZE ApplyMonitorSizeFloor(SIZE size, double aspect);
