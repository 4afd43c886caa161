// Where a title sits, as a handle of 0..1 per axis: 1 puts its left (top)
// edge at the left (top) of the usable area, 0 its right (bottom) edge at
// the right (bottom), 0.5 centres it. The position itself lives in the
// object's position effects; the usable area is the picture, or its
// anti-cropping area while the object's anti-cropping effect is on.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

class TitlePlacement {
public:
    // A size of 0 or less takes the arrangement's output size, an aspect
    // outside 0.1..10 the arrangement's.
    TitlePlacement(PlayListEntry* object, SIZE size, double aspect);

    double GetRelX() const;
    double GetRelY() const;
    double GetClampedRelX() const;
    double GetClampedRelY() const;
    void SetRelX(double x);
    void SetRelY(double y);
    // Pulls a title that sticks out of the area back in, except along the
    // axis it scrolls on, while its anti-cropping effect is on.
    void ClampIntoFrame();

private:
    struct Axis {
        int32_t effect;     // the position effect
        uint32_t scrollBit; // ple_TitleMotion's scroll along the axis
        LONG RECT::*low;    // left or top
        LONG RECT::*high;   // right or bottom
    };
    static const Axis kX, kY;

    // Geometry calls see the static effect values, not a curve's value:
    // the position and size curves are passive meanwhile.
    class SuspendedCurves;
    RECT GetFrameRect() const;
    void SetEdge(const Axis& axis, int32_t edge);
    int32_t MinEdge(const Axis& axis) const { return m_area.*axis.low; }
    int32_t MaxEdge(const Axis& axis) const;
    double GetRel(const Axis& axis) const;
    void SetRel(const Axis& axis, double value);
    void Clamp(const Axis& axis);

    PlayListEntry* m_object;
    ProjektInfo* m_project = nullptr;
    SampleInfo* m_track = nullptr;
    int32_t m_position = 0;
    SIZE m_size{0, 0};
    double m_aspect = 0.0;
    RECT m_area{0, 0, 0, 0};
    RECT m_objectRect{0, 0, 0, 0};
};

double GetTitlePosX(PlayListEntry* object);
double GetTitlePosY(PlayListEntry* object);
void SetTitlePosX(PlayListEntry* object, double x);
void SetTitlePosY(PlayListEntry* object, double y);
// Called after each rendered frame of a title, for that frame's size.
void KeepTitleInFrame(PlayListEntry* object, SIZE size, double aspect);

// Moves the title over a video, picture or title object to the object's
// start, shortened first to the room before the object's end or the next
// object on its track.
void AlignTitleToObject(ProjektInfo* project, PlayListEntry* object);
