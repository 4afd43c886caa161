// What a project's media tells about its video: the reader of its picture
// (its own for a video file, that of its first video object's source for a
// movie), the reader's media information, its frame rate, and a position
// snapped to the frames of that rate.
#pragma once

#include "import/ImportInterfaces.h"
#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;

IUnknown* GetProjektVideoReader(ProjektInfo* project);
// E_INVALIDARG for a null record, E_FAIL without reader.
HRESULT GetProjektVideoInfo(ProjektInfo* project, VideoStreamInfo* info);
// E_INVALIDARG for a null output.
HRESULT GetProjektVideoFrameRate(ProjektInfo* project, double* rate);
// The position on a frame of the media's rate (factor as the frame
// snapping's rounding mode); unchanged without project or frame rate.
int32_t SnapPreviewPosition(ProjektInfo* project, int32_t position, double factor);
