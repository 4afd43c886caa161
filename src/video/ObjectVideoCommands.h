// Object-level video commands of the menus and effect pages: the exclusive
// symmetry/mirror and false-colour families, the reset of an object's video
// settings, quarter turns of a picture object, and the lossless pixel
// copies that turn a picture or a video frame by multiples of 90 degrees.
#pragma once

#include "model/records/ModelRecords.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

class IZQVideoAllocator;
class IZQVideoFrame;

// Commands 33444..33448 (symmetry and mirror) and 33449..33451 (false
// colours). Choosing the member that is on switches the family off.
constexpr int32_t CMD_SYMMETRY_FIRST = 33444, CMD_SYMMETRY_LAST = 33448;
constexpr int32_t CMD_FALSE_COLOR_FIRST = 33449, CMD_FALSE_COLOR_LAST = 33451;
void ToggleSymmetryMirrorCommand(PlayListEntry* object, ProjektInfo* project, int32_t commandId);
void ToggleFalseColorCommand(PlayListEntry* object, ProjektInfo* project, int32_t commandId);

void ResetObjectVideoSettingsCore(PlayListEntry* object, bool keepMixMode);
void ResetObjectVideoSettings(PlayListEntry* sourceObject, PlayListEntry* object);
void ResetSelectedObjectsVideoSettings(ProjektInfo* project, bool keepMixMode);

// Stores the object's quarter turns (0..3, clockwise) and drops its cached
// frames when they change.
void SetObjectRotation(PlayListEntry* object, uint32_t rotation);
void RotateObjectPicture(PlayListEntry* object, ProjektInfo* project, int32_t steps);

// Rotation codes: 0 none, 1 a quarter turn clockwise, 2 a half turn, 3 a
// quarter turn counter-clockwise. srcRect is in top-down picture
// coordinates; the turned rectangle lands in the destination's top-left.
bool RotateCopy(const BITMAPINFOHEADER* dstHeader, BYTE* dstBits, const BITMAPINFOHEADER* srcHeader,
                const BYTE* srcBits, const RECT* srcRect, int rotation);
// A new packed DIB (category 17) of the turned picture; null on failure.
BITMAPINFOHEADER* CreateRotatedDib(const BITMAPINFOHEADER* header, const BYTE* bits, int rotation);
// A new frame (with one reference) holding the turned picture and alpha
// plane; null on failure.
IZQVideoFrame* CreateRotatedFrame(IZQVideoFrame* frame, int rotation, IZQVideoAllocator* allocator, DWORD flags,
                                  const char* file, int line);
// The zoom to add so that a picture turned by the angle still covers its
// frame.
double GetRotationCoverZoom(double angleDegrees, double width, double height);
