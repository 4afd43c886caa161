// The audio streams of multi-stream media: which of up to eight audio
// streams an object plays, set and read through the reader's property
// interface, and the check of a project's media reader for selectable
// channel streams.
#pragma once

#include "import/ImportInterfaces.h"

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;

constexpr int32_t MAX_AUDIO_STREAM = 7;

constexpr DWORD PROPERTY_SUPPORT_GET = 1;
constexpr DWORD PROPERTY_SUPPORT_SET = 2;

// A 32-bit property of the audio stream set; false when the object has no
// property interface or refuses.
bool GetAudioStreamProperty(IUnknown* object, DWORD id, int32_t* value);

void SetReaderAudioTrack(ProjektInfo* vip, PlayListEntry* object, IZQBasicAudioReader* reader, int32_t stream,
                         bool reload);
int32_t GetReaderAudioTrackCount(PlayListEntry* object);
// The audio streams of a media file as its container lists them; 0 when it
// cannot be opened.
int32_t CountFileAudioStreams(const char* path);
void SyncObjectAudioTrack(PlayListEntry* object);

// -1 unknown (leave the audio out), 0 no selectable streams, 2 load with the
// channel-stream option, or the channel count of a stream of kind 12. out:
// whether the object that plays the project has the multi-stream flag.
int32_t CheckProjectAudioStreams(ProjektInfo* project, bool probe, bool* out);
