// The main frame's strip of time-format icons: fifteen cells side by side,
// each as wide as the time-code edit's unit button, drawn by the program
// itself (a short label of the format on a light ground).
#pragma once

class CZQ_DIB;

constexpr int UNIT_ICON_COUNT = 15;
constexpr int UNIT_ICON_WIDTH = 19;
constexpr int UNIT_ICON_HEIGHT = 16;

// The strip, made at the first call; null when it could not be drawn.
const CZQ_DIB* GetUnitIconStrip();
// The label of an icon cell.
const char* UnitIconLabel(int index);
