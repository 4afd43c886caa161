// The program's named performance timers: a fixed table of slots (one
// program-wide CPerfTimer pointer each, null until the timer is made), a
// tree of the timers that exist, and the calls the engines bracket their
// steps with. The performance monitor shows the tree; it learns of new
// timers through the hooks it installs.
//
//     StartPerformanceTimer(PerformanceTimerSlot(kPtFrameRead), true, false);
//     ...read...
//     StopPerformanceTimer(PerformanceTimerSlot(kPtFrameRead), false);
#pragma once

#include "core/PerfTimer.h"

#include <memory>
#include <vector>

// Rows of the table the monitor and the frame brackets name.
constexpr int kPtOneFrame = 0;
constexpr int kPtPaintVideoDirect = 72;
constexpr int kPtVfwDrawDibDraw = 74;
constexpr int kPtZqVideoModeResize = 77;
constexpr int kPtTimeFuncVideo = 102;
constexpr int kPtVcrUpdate = 103;
constexpr int kPtFrameExportTotal = 106;
constexpr int kPerformanceTimerRows = 113;

struct PerformanceTimerRow {
    int parent; // row of the parent timer, -1 for none
    const char* name;
    bool dynamic; // made on first use, not at start-up
};
const PerformanceTimerRow& GetPerformanceTimerRow(int row);
// The row's program-wide slot; null outside the table.
CPerfTimer** PerformanceTimerSlot(int row);
// The first row of that name, -1 for none.
int FindPerformanceTimerRow(const char* name);

struct PerformanceTimerNode {
    CPerfTimer** slot = nullptr;
    PerformanceTimerNode* parent = nullptr;
    std::vector<std::unique_ptr<PerformanceTimerNode>> children;
    bool dynamic = false;
    int depth = -1; // in the monitor's tree; -1 until shown
};

// Display modes of the registry.
constexpr int PERFTIMERS_ALL = 0;
constexpr int PERFTIMERS_DYNAMIC_ADD = 1;
constexpr int PERFTIMERS_DYNAMIC = 2;
int GetPerformanceTimerDisplayMode();

// The top-level nodes, in the order they were made.
const std::vector<std::unique_ptr<PerformanceTimerNode>>& GetPerformanceTimerRoots();
// Depth first through the tree; null for none.
PerformanceTimerNode* FindPerformanceTimerNode(const CPerfTimer* timer);
// Whether the node is in the tree (a posted node may be gone by the time
// its message is read).
bool IsPerformanceTimerNode(const PerformanceTimerNode* node);

// Nothing when the slot is filled. The node goes below the parent's node,
// or to the top when the parent is none or not in the tree; under a
// running parent the new timer accumulates at once. The monitor is told.
void CreatePerformanceTimer(CPerfTimer* parent, CPerfTimer** slot, const char* name, bool dynamic);
// With the table row's parent, name and flag; nothing for a slot outside
// the table.
void CreatePerformanceTimerBySlot(CPerfTimer** slot);
void RegisterPermanentTimers();
// Every row with its own flag; display mode "all".
void RegisterAllPerformanceTimers();

// With create an empty slot is filled first; false when it stays empty.
// accumulateChildren makes every timer below accumulate.
bool StartPerformanceTimer(CPerfTimer** slot, bool create, bool accumulateChildren);
void StopPerformanceTimer(CPerfTimer** slot, bool foldChildren);
// "One Frame" with everything below it accumulating: one computed or
// exported frame.
void StartFramePerformanceTimers();
void StopFramePerformanceTimers();

void ResetAllPerformanceTimers();
void EnableAllPerformanceTimers(bool enable);
// Removes every dynamic node with its subtree and keeps the permanent ones;
// display mode "dynamic add".
void FreeDynamicPerformanceTimers();
// Closes the monitor first, then frees every timer (at exit).
void FreePerformanceTimers();
