// The take the record window shows: the frames in view, the mapping between
// them and the pixels of the take's area, zooming, and the drawing of the
// take's sound with its marked range.
#pragma once

#include <cstdint>

struct ProjektInfo;
struct RECT;
class CDC;

struct TakeView {
    int32_t start = 0; // first frame shown
    int32_t end = 0;   // behind the last frame shown

    // The whole take in view.
    void ShowAll(const ProjektInfo* take);
    // The frame under pixel column x of the area, and the column of a frame.
    int32_t FrameAt(const RECT& area, int x) const;
    int XOf(const RECT& area, int32_t frame) const;
    // Half as many frames, the frame `at` keeping its column; twice as many
    // around the centre. Both stay within the take's `size` frames.
    void ZoomIn(int32_t at, int32_t size);
    void ZoomOut(int32_t size);
};

// The take's sound as a min/max outline per pixel column (channels drawn
// over each other) on dark ground, the marked range (ri_Left..ri_Right)
// shaded, and its start and end as marks.
void DrawTakeView(CDC* dc, const RECT& area, ProjektInfo* take, const TakeView& view);
