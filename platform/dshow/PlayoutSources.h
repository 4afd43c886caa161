// The two push sources of a DV playout graph: the program hands the multi
// source its video samples ready filled and time-stamped, and the wave
// source its sound as blocks of 16-bit stereo sample frames; each passes
// what it gets downstream at once, in the order given, while its graph
// is paused or running. Their output types are set before they connect.
#pragma once

#include "platform/dshow/DShow.h"
#include "platform/dshow/MediaSample.h"

// clang-format off
inline constexpr CLSID CLSID_JYMultiSource = {0xF410A20A, 0xDEB8, 0x49B8, {0x9D, 0xB4, 0x41, 0xA6, 0xB9, 0xEF, 0xC3, 0xB4}};
inline constexpr CLSID CLSID_JYWavSource = {0x0724F708, 0x270F, 0x4E80, {0x85, 0xA6, 0xF4, 0x47, 0x2D, 0x51, 0x26, 0xCC}};
inline constexpr IID IID_IJYMultiSource = {0x709CEDF4, 0xB363, 0x4302, {0xBB, 0xF2, 0x2D, 0x56, 0xA5, 0x9B, 0xDD, 0x29}};
inline constexpr IID IID_IJYWavSource = {0xC3B69811, 0xB3B8, 0x4AF2, {0x8B, 0x0B, 0x18, 0xB8, 0xD8, 0xEF, 0x95, 0x0E}};
// clang-format on

class IJYMultiSource : public IUnknown {
public:
    // VFW_E_NOT_CONNECTED when the source is not connected, VFW_E_WRONG_STATE in a stopped graph.
    virtual HRESULT DeliverSample(IMediaSample* sample) = 0; // 3
    // The type of the video pin; the allocator properties say the sample size.
    virtual HRESULT SetVideoStream(const ALLOCATOR_PROPERTIES* properties, const AM_MEDIA_TYPE* type) = 0; // 4

protected:
    ~IJYMultiSource() = default;
};

class IJYWavSource : public IUnknown {
public:
    // frames: 4-byte sample frames of 16-bit stereo.
    virtual HRESULT DeliverAudio(const BYTE* data, long frames) = 0; // 3
    virtual HRESULT SetAudioType(const AM_MEDIA_TYPE* type) = 0;     // 4

protected:
    ~IJYWavSource() = default;
};

// Enters both sources among the classes CoCreateInstance makes (once).
void RegisterPlayoutSourceClasses();
