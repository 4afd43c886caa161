// Where an object is in its media at an arrangement position (offsets,
// reverse, strobe, speed, stretch and loops), that position as the media
// time readers understand, and the fetch of the source frame at that time
// from the object's reader or picture cache.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

#include <cstdint>

constexpr int PI_EXTRA_LIVE_RECORDING = 0x10000000; // pi_ExtraFlags: the recorder's live file
constexpr uint32_t PI_FLAG_LIVE_SOURCE = 0x8000;    // pi_Flags: a live source in media-centre mode

struct VideoStreamInfo;
// The reader's stream information (608 bytes); false without reader.
bool ReadStreamInfo(const ProjektInfo* source, VideoStreamInfo* info);
// A source whose format may change while it plays: the recorder's live
// recording, or a live source in media-centre mode while the recorder
// window is idle. Needs a video reader.
bool IsLiveVideoProject(const ProjektInfo* project);

// CalcLocalPosition flags.
constexpr uint32_t LOCAL_HONOUR_LOOPING = 0x1;

int32_t CalcLocalPosition(const PlayListEntry* object, int32_t position, uint32_t flags = LOCAL_HONOUR_LOOPING);
// The same for an object of a known arrangement: drawing a track asks this
// for every thumbnail, and looking the arrangement up walks every object.
int32_t CalcLocalPositionIn(ProjektInfo* arrangement, const PlayListEntry* object, int32_t position,
                            uint32_t flags = LOCAL_HONOUR_LOOPING);
void DoEffectsForCalcLocalPosition(const PlayListEntry* object, int32_t* position);
void DoLoopingForCalcLocalPosition(const PlayListEntry* object, int32_t* position, uint32_t flags);
// truncate(samples x 1000 / rate + 1) of the object's source; 1 for a rate
// of 0; -1 without object or source.
int64_t SamplesToMilliSecondsForGetVideoFrame(const PlayListEntry* object, int64_t samples);

HRESULT GetVideoFrame(ProjektInfo* project, LONGLONG* time, IZQVideoFrame** frame, VideoFrameInfo* info,
                      DWORD readerArgument, DWORD flags, const char* file, int line, double aspectRatio);
// The source frame of an object (or of the project alone) at the media
// time; null when there is none.
IZQVideoFrame* GetVideoFrameFromPhysicalPI(ProjektInfo* source, int64_t time, int32_t position, VideoFrameInfo* info,
                                           DWORD flags, PlayListEntry* object);
void GetVideoFrameInfo(VideoFrameInfo* info, IZQVideoFrame* frame);
// Removes the calling thread's pending timer messages.
void FlushTimerMessages();

// Gives the debug-flag test of the pictures the engine's settings, and the
// pictures' table whether the frame cache is in use.
void InstallProcessingFlagServices();
// Fills the video engine's source table with GetVideoFrameFromPhysicalPI,
// and the entries of InstallProcessingFlagServices.
void InstallVideoSourceServices();
void RemoveVideoSourceServices();
