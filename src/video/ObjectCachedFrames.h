// The frame a picture object shows, as the picture cache holds it.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

// The picture or title object's current frame from its source's cache
// (decoded on first use), with a reference for the caller; null for other
// objects or when the source has no picture.
IZQVideoFrame* GetObjectCachedFrame(PlayListEntry* object);
