// The entries with which the rest of the program redraws the arrangement
// after an edit, a load or a setting change; the one-pixel position lines
// in the strips; and the project's title text.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

#include <string>

// Flags of RedrawArrangement.
constexpr int REDRAW_WITHOUT_VIDEO = 0x1; // the video frame at the play cursor is not shown

// Every visible track of every view drawn anew; 0 when nothing was drawn.
int RedrawArrangement(ProjektInfo* project, int flags);
void RedrawView(ProjektInfo* project, int32_t viewIndex, CDC* dc, int mode);
void RedrawViewByIndex(ProjektInfo* project, int32_t viewIndex, int mode);
// View 0 into the DC when one is given, every other view through its own.
void RedrawAllViews(ProjektInfo* project, int mode, CDC* dc);

// The line of the position in the strip, or with erase the strip's picture
// under it again.
void DrawPositionLine(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, int32_t position,
                      bool erase, COLORREF colour);
void EraseStripLine(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, CDC* dc, int xFrom, int xTo,
                    int yFrom, int yTo);
void EraseStripLineInView(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, int xFrom, int xTo,
                          int yFrom, int yTo);
// A single position (left == right) inverted over the strip's height;
// drawn twice it restores the picture.
void DrawInvertedPositionLine(CDC* dc, ProjektInfo* project, const TrackViewRect& strip, const int32_t range[4]);

// The title of the project: the file name with the sample rate, or without
// its extension and with the format of a compressed sound; cut with "..."
// in the file name so that it fits the title field.
std::string BuildProjectTitle(const char* fileName, int32_t kind, int32_t rate, const std::string& format);
// Builds the title and, when it changed, hands it to the project's view
// window.
void UpdateProjectInfoTexts(ProjektInfo* project);
void RefreshProjectInfo(ProjektInfo* project);

// The borders of an object being moved, in the ruler area above the first
// track of view 0: lines at positions a and b (b -1: none) over the area
// drawn again; the area is the grid area or the skin's band around the
// strip's top.
void DrawGridObjectBorders(ProjektInfo* project, int32_t a, int32_t b, bool inGridArea);
// The region of the view window that the arranger paints (the caller owns
// it): the window's drawing rectangle (the rows of view 0), the grid area of view 0's first
// track while the grid is shown, the regions of view 0's track headers and
// its scroll gadget. None without a view window or tracks.
HRGN GetViewPaintRegion(ProjektInfo* project);
