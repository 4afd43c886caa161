// What callers other than the arrangement drawing ask of the engine's list:
// the frame of one object (thumbnails, monitors, the plug-in host), the
// object under a point of the video picture, the neighbours of a transition
// and the loading of pictures shortly before the play cursor reaches them.
// Each builds a private engine and takes neither the busy word of the
// arrangement frame nor the video-draw mutex, so they may run inside a mix.
#pragma once

#include "pictures/VideoFrame.h"
#include "platform/win32/Geometry.h"

#include <cstdint>

struct PlayListEntry;
struct SampleInfo;
struct ProjektInfo;

// One object alone, mixed onto nothing; the black frame of an empty list
// when the object is not active at the position. Null for a missing
// argument, an invalid request or a source without video.
IZQVideoFrame* ComputeSingleObjectFrame(PlayListEntry* object, SampleInfo* track, ProjektInfo* project,
                                        int32_t position, const VideoFrameInfo& request, uint32_t flags,
                                        IZQVideoAllocator* allocator);
// The same given only the object; an audio object stands for the selected
// video object of its group. A null allocator takes the default one.
IZQVideoFrame* GetVideoFrameForObjectWithAllocator(PlayListEntry* object, int32_t position,
                                                   const VideoFrameInfo& request, uint32_t flags,
                                                   IZQVideoAllocator* allocator);
PlayListEntry* FindSelectedVideoObjectByKey(int32_t groupId);
// The object's own frame as the mix would see it, before mixing.
IZQVideoFrame* GetObjectEntryFrame(PlayListEntry* object, SampleInfo* track, ProjektInfo* project, int32_t position,
                                   const VideoFrameInfo& request, uint32_t flags, IZQVideoAllocator* allocator);
// The topmost non-overlay object whose placed quadrangle holds the point.
PlayListEntry* FindObjectAtVideoPoint(ProjektInfo* project, int32_t position, SIZE frameSize, double aspectRatio,
                                      POINT point);
// The clips on either side of an overlay object and the objects after them
// on their next tracks; an output whose partner is missing stays untouched.
void GetTransitionNeighbourObjects(PlayListEntry* object, ProjektInfo* project, PlayListEntry** upper,
                                   PlayListEntry** lower, PlayListEntry** upperNext, PlayListEntry** lowerNext);
// Loads the pictures the play cursor reaches within the lead time into the
// bitmap cache; false when preloading is switched off or the project is not
// a live arrangement with tracks.
bool PreloadUpcomingPictures(ProjektInfo* project, int32_t position);
