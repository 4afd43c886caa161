// The scroll gadget of each view: a bar whose thumb shows the part of the
// project the view displays (in slide layout the storyboard's slide
// pixels), the thumb's geometry, its dragging and the storyboard's
// scrolling, and the notification the view window answers.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

// Flags of ComputeScrollThumb.
constexpr uint32_t THUMB_NO_MINIMUM_WIDTH = 0x1;
// Sent to the view window after a gadget was drawn (wParam the project).
constexpr UINT WM_VIEW_GADGET_DRAWN = 0x807;

inline ViewGadget* ScrollGadgetOf(ProjektInfo* project, int32_t viewIndex)
{
    return &project->pi_Gadgets[viewIndex + 3];
}

bool SetGadgetRange(ViewGadget* gadget, ProjektInfo* project);
bool ComputeScrollThumb(TrackViewRect* thumb, ViewGadget* gadget, const TrackViewRect& strip, ProjektInfo* project,
                        uint32_t flags);
bool GetScrollThumbRect(RECT* rect, const TrackViewRect& strip, ProjektInfo* project, ViewGadget* gadget);
// The visible range a moved thumb stands for, set into the strip; false when
// the thumb fills the gadget.
bool ThumbRectToRange(TrackViewRect* strip, const RECT& thumb, ProjektInfo* project, ViewGadget* gadget);
void MoveScrollThumbBy(int dx, ProjektInfo* project, int32_t gadgetIndex, TrackViewRect* strip);

void SetStoryboardVisibleStart(int32_t x, const TrackViewRect& thumb, ViewGadget* gadget, TrackViewRect* strip,
                               ProjektInfo* project);
// Alignment 0 puts the position at the left, 1 in the middle, 2 at the right;
// any other keeps the current start.
void ScrollStoryboardToPosition(int32_t position, ProjektInfo* project, int32_t gadgetIndex, TrackViewRect* strip,
                                int alignment);
void ScrollStoryboardByPercent(int32_t percent, ProjektInfo* project, int32_t gadgetIndex, TrackViewRect* strip);
int32_t GetStoryboardLeftIndent(const TrackViewRect& strip, ProjektInfo* project);

void DrawGadget(CDC* dc, ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, ViewGadget* gadget,
                bool notifyOnly);
// 0 without a view DC.
int DrawViewScrollGadget(ProjektInfo* project, SampleInfo* track, const TrackViewRect& strip, ViewGadget* gadget,
                         bool notifyOnly);
void DrawViewGadgets(ProjektInfo* project, CDC* dc, int32_t viewIndex);
// The number of views.
int32_t DrawAllViewGadgets(ProjektInfo* project);
int32_t DrawAllViewGadgetsInDC(CDC* dc, ProjektInfo* project);
