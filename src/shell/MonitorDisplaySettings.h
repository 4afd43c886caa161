// The video monitor's display settings that the main frame's commands
// switch: the play position shown on the picture (its band and colours) and
// the monitor options (the picture keeps its aspect; the full screen shows
// the controls; the full screen stretches the picture). A change reaches the
// saved settings and the copy the drawing reads at once, so the next picture
// shows it.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

// Bits of [Colors] TimeWindowFlags that the monitor's commands switch.
constexpr uint32_t kTimeWindowShown = 0x1;
constexpr uint32_t kTimeWindowWithoutBand = 0x2;

uint32_t GetTimeWindowFlags();
void ToggleTimeWindowFlag(uint32_t bit);

enum class TimeWindowColor { Text, Band };
COLORREF GetTimeWindowColor(TimeWindowColor which);
void SetTimeWindowColor(TimeWindowColor which, COLORREF colour);

// [Video] KeepAspRatioForVideoMonitor, DDrawShowControlsForMaximized and DDrawStretchForMaximized.
enum class MonitorOption { KeepAspect, ShowControls, Stretch };
bool IsMonitorOptionSet(MonitorOption option);
void ToggleMonitorOption(MonitorOption option);
