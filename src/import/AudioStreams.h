// The audio streams of multi-stream media: which of up to eight audio
// streams an object plays, set and read through the reader's property
// interface, and the check of a project's media reader for selectable
// channel streams.
//
// The property interface is shaped like a kernel-streaming property set:
// a property is named by its set id and a number, carries no instance data
// here and a 32-bit value. Get fails for a buffer under 4 bytes and
// reports 4 bytes returned.
#pragma once

#include "import/ImportInterfaces.h"

struct ProjektInfo;
struct PlayListEntry;
struct SampleInfo;

inline constexpr IID IID_IZQPropertySet = {
    0xA25F9623, 0xDCE1, 0x4412, {0xBB, 0x49, 0x39, 0x69, 0x60, 0xC7, 0x00, 0xCC}};
inline constexpr GUID AUDIO_STREAM_PROPERTY_SET = {
    0xC6597FEF, 0x6430, 0x49DD, {0x99, 0xFF, 0x5E, 0x94, 0x76, 0x5E, 0x8B, 0x5B}};
constexpr DWORD AUDIO_PROPERTY_STREAM_COUNT = 2;
constexpr DWORD AUDIO_PROPERTY_STREAM = 5;
constexpr int32_t MAX_AUDIO_STREAM = 7;

constexpr DWORD PROPERTY_SUPPORT_GET = 1;
constexpr DWORD PROPERTY_SUPPORT_SET = 2;

class IZQPropertySet : public IUnknown {
public:
    virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength) = 0;
    virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceLength, void* data, DWORD dataLength,
                        DWORD* returned) = 0;
    virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;
};

// A 32-bit property of the audio stream set; false when the object has no
// property interface or refuses.
bool GetAudioStreamProperty(IUnknown* object, DWORD id, int32_t* value);

void SetReaderAudioTrack(ProjektInfo* vip, PlayListEntry* object, IZQBasicAudioReader* reader, int32_t stream,
                         bool reload);
int32_t GetReaderAudioTrackCount(PlayListEntry* object);
void SyncObjectAudioTrack(PlayListEntry* object);

// -1 unknown (leave the audio out), 0 no selectable streams, 2 load with the
// channel-stream option, or the channel count of a stream of kind 12. out:
// whether the object that plays the project has the multi-stream flag.
int32_t CheckProjectAudioStreams(ProjektInfo* project, bool probe, bool* out);
