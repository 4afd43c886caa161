// The geometry of the camera motions: a pan across an object's picture or a
// zoom into or out of it, written as two key frames of a start and an end
// segment (rectangles of the picture as it is shown). These are the parts
// that need no page: the key positions of a time span, the start segment a
// motion of a kind starts from, the end segment of a pan, and the motion a
// quick command makes.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

// Motion kinds: the direction the segment (the visible part) travels.
enum MotionKind : int32_t {
    MOTION_LEFT = 0,
    MOTION_RIGHT = 1,
    MOTION_UP = 2,
    MOTION_DOWN = 3,
    MOTION_UP_LEFT = 4,
    MOTION_DOWN_LEFT = 5,
    MOTION_UP_RIGHT = 6,
    MOTION_DOWN_RIGHT = 7,
    MOTION_ZOOM_IN = 8,
    MOTION_ZOOM_OUT = 9,
};
// The quick command that removes an object's motion in place of making one.
constexpr int32_t MOTION_RESET = -1;

// Time spans of the motion page's radio buttons.
constexpr int32_t MOTION_SPAN_WHOLE = 0;
constexpr int32_t MOTION_SPAN_TWO_SECONDS = 1;
constexpr int32_t MOTION_SPAN_MIDDLE = 2;
constexpr int32_t MOTION_SPAN_USER = 3; // keys edited by hand: the next motion takes the whole length

struct MotionKeyPositions {
    int32_t start = 0;
    int32_t end = 0;
};

// The key positions of a time span for an object from start to end (the
// arrangement's samples), at its sample rate and frame length in samples.
MotionKeyPositions GetMotionKeyPositions(int32_t start, int32_t end, int32_t sampleRate, double frame,
                                         int32_t timeSpan);

// The alignment bits (fit flags 0x10 left, 0x20 right, 0x40 top, 0x80
// bottom) of the picture edges a segment touches on one side only.
uint32_t GetEdgeAnchorFlags(const RECT& segment, const RECT& picture);

// The segment fitted to a positive aspect (width / height, corrected by the
// picture's pixel aspect factor), kept against the edges it touches.
RECT FitSegmentToAspect(const RECT& segment, const RECT& picture, double aspect, double correction);

// Where a motion starts from a segment: with no segment of the user's (the
// whole picture), the centred 80 % rectangle (a pan of a segment at most
// half the picture keeps it) placed at the kind's start edge; a segment of
// the user's is kept as it is.
RECT PlaceStartSegment(int32_t kind, const RECT& segment, const RECT& picture, bool userSegment);

// The end of a pan: the start segment mirrored across the picture's centre
// line in the direction of travel, of the same size.
RECT GetPanEndSegment(int32_t kind, const RECT& start, const RECT& picture);

// The motion kind of a quick motion command (its offset from the first
// command); MOTION_RESET for every other offset.
int32_t QuickMotionKind(int32_t command);
