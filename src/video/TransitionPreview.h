// Previews of plug-in transitions: a still picture of the transition
// halfway between the two dummy pictures the program ships, and a mode
// that plays the transition with half a second around it in a loop while
// the plug-in's settings are open.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"

#include <string>

class IZQVideoFrame;

// "Dummy_A.bmp" and "Dummy_B.bmp" of the program's "bitmaps" folder as
// frames (one reference each); false unless both load.
bool LoadDummyPictures(IZQVideoFrame** a, IZQVideoFrame** b);
// The same two pictures as the files the transition preview of a file
// plays between; false unless both exist.
bool GetTransitionDemoClips(std::string* first, std::string* second);
// The transition object mixed at the middle of its span between A and B
// through its plug-in; null when it has no plug-in or the mix fails.
IZQVideoFrame* MixTransitionPreview(PlayListEntry* transition, IZQVideoFrame* a, IZQVideoFrame* b);
// Draws the transition's preview into the rectangle, making it first when
// its source project has none yet (pi_PreviewFrame) or `refresh` asks for a
// new one; false when there is nothing to draw.
bool RenderTransitionPreview(PlayListEntry* transition, HDC dc, const RECT& rect, bool refresh);

// The mode: the arrangement's marked range becomes the transition with half
// a second before and after, the transition and its neighbours are marked
// for preview, every track's first flag is kept aside and set, and the
// range plays. Entering while on stops and locates instead (false).
bool EnterTransitionPreviewMode(PlayListEntry* object, ProjektInfo* project);
void LeaveTransitionPreviewMode(ProjektInfo* project);
bool IsTransitionPreviewModeOn();
ProjektInfo* GetTransitionPreviewProject();

// The track flag bit that keeps a track's first flag during the mode.
constexpr uint32_t SI_TRACK_PREVIEW_KEPT = 0x40000000;
