// The video monitor as a pointing surface: the program-wide monitor tool
// mode (a rectangle drawn on the picture zooms an object so that the marked
// part fills the frame, freely or at the project's aspect), and the object
// geometry behind the document's zoom commands and their check marks.
#pragma once

#include "platform/win32/Geometry.h"

#include <cstdint>

struct PlayListEntry;
struct ProjektInfo;
struct SampleInfo;

// Tool modes: none, free rectangle zoom, rectangle zoom at the project's
// aspect, point pick for the commercial search.
constexpr int MONITOR_TOOL_NONE = 0, MONITOR_TOOL_FREE_RECT = 2, MONITOR_TOOL_ASPECT_RECT = 3,
              MONITOR_TOOL_PICK_POINT = 4;
int GetMonitorToolMode();
void SetMonitorToolMode(int mode);

// The project shows the whole movie in the monitor (pi_Flags2): a rectangle
// drawn on it moves the arranger view there.
constexpr uint32_t PI_FLAG2_MOVIE_OVERVIEW = 0x80;
// The arranger's view 0 goes to the rectangle of the overview (view 1): a
// rectangle under 3 pixels centres it on its top-left point, a larger one
// zooms it in. A storyboard is navigated as an arranger, along its one row.
void NavigateOverview(ProjektInfo* project, RECT rect);

// While a rectangle tool is armed the effect pages do not follow the object.
void SetEffectPagesActive(bool active);

// Object tools (the document's commands 33502 to 33506 less 33502): zoom
// 2, zoom 3, arm the free or the aspect rectangle, reset.
constexpr int OBJECT_TOOL_ZOOM2 = 0, OBJECT_TOOL_ZOOM3 = 1, OBJECT_TOOL_FREE_RECT = 2, OBJECT_TOOL_ASPECT_RECT = 3,
              OBJECT_TOOL_RESET = 4;

bool IsObjectZoomedIn(const PlayListEntry* object);
bool IsObjectCentred(const PlayListEntry* object);
bool IsObjectZoomUniform(const PlayListEntry* object);
bool IsObjectZoomNonUniform(const PlayListEntry* object);
// The zoom of a uniformly zoomed, centred object; -1 otherwise.
double GetObjectUniformZoom(const PlayListEntry* object);
void ResetObjectSizePos(PlayListEntry* object);
void SetObjectZoom(PlayListEntry* object, double zoom);
void SetObjectTool(PlayListEntry* object, ProjektInfo* project, int tool);
bool IsObjectToolChecked(const PlayListEntry* object, int tool);
// Anything about the object other than a plain, unchanged placement.
bool IsObjectModified(PlayListEntry* object);

// The marked part S (project pixels) becomes the whole frame of W x H.
void ZoomObjectToRect(PlayListEntry* object, ProjektInfo* project, int32_t width, int32_t height, double aspect,
                      const RECT& selection);
// A selection S on the picture P (both from the picture's top-left corner)
// applied in tool mode 2 or 3.
void ApplyMonitorRectangle(PlayListEntry* object, ProjektInfo* project, const RECT& picture, RECT selection, int mode);
