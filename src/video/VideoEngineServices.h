// The program's dynamic frame cache, which the video engine's entries
// flagged UseDynamicCache take their frames from.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "pictures/VideoFrame.h"

struct Jpeg2000Info;

// The program's dynamic frame cache, which entries flagged UseDynamicCache
// take their video frames from; none until the program makes one.
void SetVideoFrameCache(CDynamicFrameCache* cache);
CDynamicFrameCache* GetVideoFrameCache();
