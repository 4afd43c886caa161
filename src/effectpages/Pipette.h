// The pipette of the colour page: the colour of an object's own picture
// under a point of the preview monitor. The point is carried back through
// the object's placement and rotation onto a pixel of its source frame at
// the play cursor (the picture as it comes from its file, before effects).
#pragma once

#include "effectpages/PipetteGeometry.h"
#include "effectpages/VideoFramePtr.h"
#include "model/records/ModelRecords.h"

// Where the object's picture lies at the play cursor on a monitor picture of
// that size; false when it is not placed there.
bool PlaceObjectOnMonitor(PlayListEntry* object, ProjektInfo* project, SIZE monitor, RECT* placement);

class CPipette {
public:
    CPipette(PlayListEntry* object, ProjektInfo* project);
    virtual ~CPipette();
    CPipette(const CPipette&) = delete;
    CPipette& operator=(const CPipette&) = delete;

    // `point` in the monitor's client coordinates, `monitor` its picture
    // rectangle. PIPETTE_NO_COLOUR when the point misses the picture or no
    // frame can be had; PIPETTE_OUTSIDE for a pixel beyond the bitmap.
    COLORREF PickColour(POINT point, RECT monitor);
    // The source frame at the play cursor: its bitmap header and pixels.
    bool GetFrameBits(const BITMAPINFOHEADER** header, const uint8_t** bits);
    void ReleaseFrame() { m_frame.reset(); }

private:
    VideoFramePtr m_frame;
    PlayListEntry* m_object;
    ProjektInfo* m_project;
};
