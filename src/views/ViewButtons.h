// The eight buttons of each view, drawn by the arranger itself from their
// pictures or, without pictures, from their colours; their hover and toggle
// states.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/mfc/DC.h"

void DrawViewButton(ProjektInfo* project, CDC* dc, const ViewButton* button);
void DrawViewButtonInView(ProjektInfo* project, int32_t viewIndex, const ViewButton* button);
// The number of views.
int32_t DrawViewButtonInAllViews(ProjektInfo* project, const ViewButton* button);

// The point lies in an enabled button, edges included.
bool HitTestViewButton(const ViewButton* button, int x, int y);
// The point lies strictly inside (edges excluded).
bool IsInsideViewButton(const ViewButton* button, int x, int y);
// The button when the point is inside it; redrawn when its hover changed.
ViewButton* UpdateViewButtonHover(ProjektInfo* project, int32_t viewIndex, ViewButton* button, int x, int y);
int UpdateViewButtonsHover(ProjektInfo* project, int x, int y);
// Off, on, (second state,) off; the number of views redrawn.
int32_t ToggleViewButton(ProjektInfo* project, ViewButton* button, bool secondStateAllowed);
