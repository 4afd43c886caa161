// The video engine's calls to the subsystems that deliver what it mixes,
// one table per provider. Each entry has its neutral answer beside it, and
// an empty entry leaves that part out (core/ServiceCall.h).
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"
#include "pictures/DibToolkit.h"
#include "pictures/FrameCache.h"
#include "pictures/VideoFrame.h"

struct Jpeg2000Info;

// Filled by media import (the reader wrapper and frame access, not built yet).
struct VideoSourceServices {
    // The source frame of a video object at a media time (milliseconds + 1)
    // in the wanted description, from the allocator; null when none.
    IZQVideoFrame* (*GetVideoFrameFromPhysicalPI)(ProjektInfo* source, int64_t mediaTime, int32_t position,
                                                  const VideoFrameInfo* wanted, uint32_t readFlags,
                                                  PlayListEntry* object, IZQVideoAllocator* allocator) = nullptr;
};

// Filled by the video effects (InstallVideoEffectServices, video/VideoEffects.h)
// for the subsystems above the engine.
struct VideoEffectServices {
    // Applies the object's video effects to a frame in place (mode bit 0:
    // build the alpha plane, bit 1: warped placement); 0 when done or none.
    HRESULT(*DoVideoFX24)
    (BITMAPINFOHEADER* header, BYTE* bits, BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits, const RECT* placement,
     PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t mode, const CEffFlags* leftOut,
     uint32_t requestFlags) = nullptr;
};

// Filled by the arranger views (not built yet).
struct VideoViewServices {
    // The first object of the project's current track; none.
    PlayListEntry* (*GetFirstObjectOfCurrentTrack)(ProjektInfo* project) = nullptr;
};

// Filled by the TV recorder (not built yet).
struct VideoRecorderServices {
    bool (*IsMediaCenterStartMode)() = nullptr;    // false
    uint8_t (*GetRecorderWindowState)() = nullptr; // 0: idle
};

// Filled by the title editor.
struct VideoTitleServices {
    // The object's picture has a JPEG-2000 companion (its header in info).
    void (*UpdateObjectFromCompanionFile)(PlayListEntry* object, const char* fileName,
                                          const Jpeg2000Info* info) = nullptr;
};

// Filled by the program's shell: the usage counters of the session.
struct VideoSessionServices {
    void (*CountUse)(const char* name, const char* group) = nullptr;
};

inline VideoSourceServices& GetVideoSourceServices() { return ServiceTable<VideoSourceServices>(); }
inline VideoEffectServices& GetVideoEffectServices() { return ServiceTable<VideoEffectServices>(); }
inline VideoViewServices& GetVideoViewServices() { return ServiceTable<VideoViewServices>(); }
inline VideoRecorderServices& GetVideoRecorderServices() { return ServiceTable<VideoRecorderServices>(); }
inline VideoTitleServices& GetVideoTitleServices() { return ServiceTable<VideoTitleServices>(); }
inline VideoSessionServices& GetVideoSessionServices() { return ServiceTable<VideoSessionServices>(); }

// The program's dynamic frame cache, which entries flagged UseDynamicCache
// take their video frames from; none until the program makes one.
void SetVideoFrameCache(CDynamicFrameCache* cache);
CDynamicFrameCache* GetVideoFrameCache();
