// Pressing, dragging, releasing and double-clicking the views' own scroll
// gadgets and gadget buttons, and the step navigation (page, unit, object
// edge, marker) they share with the document's commands. Gadgets 0..2 are
// the vertical ones of views 0..2, 3..5 the horizontal ones.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

inline int32_t ViewIndexFromGadget(int32_t gadget) { return gadget < 3 ? gadget : gadget - 3; }
// The gadget (0..5) whose area holds the point; -1 for none.
int32_t HitTestViewArea(ProjektInfo* project, int x, int y);

// The point lies on a gadget or on an enabled gadget button.
bool IsOnScrollArea(ProjektInfo* project, int x, int y);
// 1 after running the action of the gadget button under the point.
int HitTestGadgetButtons(ProjektInfo* project, int x, int y);
int OnScrollAreaButtonDown(ProjektInfo* project, int x, int y);
void OnScrollAreaDrag(ProjektInfo* project, int x, int y);
// The gadget under the point.
int32_t OnScrollAreaButtonUp(ProjektInfo* project, int x, int y);
void OnScrollAreaDoubleClick(ProjektInfo* project, int32_t gadget, int x, int y);
// The x grabs an edge of a horizontal gadget's knob; while the knob is
// dragged, whether the drag holds an edge.
bool IsOnScrollKnobEdge(ProjektInfo* project, int32_t gadget, int x);

// Draws the visible tracks of every view again (level 0) or those whose
// time or value window changed since they were drawn (level 2 fast), with
// the gadgets of a changed window and the play cursor; false when nothing
// was drawn.
bool RedrawRangeViews(ProjektInfo* project, bool drawGadgets, int level);
// The slow pass at full quality (level 0), given up before the next track
// when queued input should be answered first (IsInterruptingInput); false
// when it gave up.
bool RedrawRangeViewsUnlessInterrupted(ProjektInfo* project);

// The narrowest window an edge drag leaves.
constexpr int32_t kMinimumKnobSamples = 8;

enum class StepMode { Page = 1, Unit = 2, ObjectEdge = 3, Marker = 4 };
constexpr int STEP_FORWARD = 1;
constexpr int STEP_BACKWARD = 2;
// Steps the cursor (when it is in sight) and the view; the marker filters
// are the types FindAdjacentMarkerPosition takes. On the storyboard a page
// is a view of slides and a unit one slide.
void StepRequest(ProjektInfo* project, StepMode mode, int direction, int32_t filterA, int32_t filterB);
// The whole slides the storyboard view shows; 0 without a slide width.
int32_t GetStoryboardSlidesPerView(const TrackViewRect& view);
