// What capture filters and their pins answer besides the graph interfaces:
// kernel-streaming properties (the pin category among them), the stream
// formats and capabilities of an output pin, and the property pages a
// filter names.
#pragma once

#include "platform/dshow/DShow.h"

// clang-format off
inline constexpr IID IID_IKsPropertySet = {0x31EFAC30, 0x515C, 0x11D0, {0xA9, 0xAA, 0x00, 0xAA, 0x00, 0x61, 0xBE, 0x93}};
inline constexpr GUID AMPROPSETID_Pin = {0x9B00F101, 0x1567, 0x11D1, {0xB3, 0xF1, 0x00, 0xAA, 0x00, 0x37, 0x61, 0xC5}};
inline constexpr IID IID_IAMStreamConfig = {0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_ISpecifyPropertyPages = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr GUID KSCATEGORY_VIDEO = {0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
// clang-format on

constexpr DWORD AMPROPERTY_PIN_CATEGORY = 0;
constexpr DWORD KSPROPERTY_SUPPORT_GET = 1, KSPROPERTY_SUPPORT_SET = 2;
constexpr HRESULT E_PROP_SET_UNSUPPORTED = HRESULT(0x80070492u);
constexpr HRESULT E_PROP_ID_UNSUPPORTED = HRESULT(0x80070490u);

class IKsPropertySet : public IUnknown {
public:
    virtual HRESULT Set(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes) = 0;
    virtual HRESULT Get(REFGUID set, DWORD id, void* instance, DWORD instanceBytes, void* data, DWORD dataBytes,
                        DWORD* returned) = 0;
    virtual HRESULT QuerySupported(REFGUID set, DWORD id, DWORD* support) = 0;

protected:
    ~IKsPropertySet() = default;
};

// What a video output can be set to for one of its formats (128 bytes).
struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    int64_t MinFrameInterval;
    int64_t MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
};
static_assert(sizeof(VIDEO_STREAM_CONFIG_CAPS) == 128);

// The same for an audio output.
struct AUDIO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG MinimumChannels;
    ULONG MaximumChannels;
    ULONG ChannelsGranularity;
    ULONG MinimumBitsPerSample;
    ULONG MaximumBitsPerSample;
    ULONG BitsPerSampleGranularity;
    ULONG MinimumSampleFrequency;
    ULONG MaximumSampleFrequency;
    ULONG SampleFrequencyGranularity;
};
static_assert(sizeof(AUDIO_STREAM_CONFIG_CAPS) == 52);

class IAMStreamConfig : public IUnknown {
public:
    // Only while the pin is unconnected (else VFW_E_WRONG_STATE).
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* type) = 0;
    // A new record (DeleteMediaType) of the format set, or of the first one.
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** type) = 0;
    // The number of capabilities and the size of one capability record.
    virtual HRESULT GetNumberOfCapabilities(int* count, int* size) = 0;
    // S_FALSE past the last one; the record is written into caps.
    virtual HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) = 0;

protected:
    ~IAMStreamConfig() = default;
};

struct CAUUID {
    ULONG cElems;
    GUID* pElems; // task memory, the caller frees it
};

class ISpecifyPropertyPages : public IUnknown {
public:
    virtual HRESULT GetPages(CAUUID* pages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

// ---- crossbar ------------------------------------------------------------------------------

// clang-format off
inline constexpr IID IID_IAMCrossbar = {0xC6E13380, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
// clang-format on

enum PhysicalConnectorType : LONG {
    PhysConn_Video_Tuner = 1,
    PhysConn_Video_Composite = 2,
    PhysConn_Video_SVideo = 3,
    PhysConn_Video_SCART = 7,
    PhysConn_Video_VideoDecoder = 12,
    PhysConn_Audio_Tuner = 0x1000,
    PhysConn_Audio_Line = 0x1001,
    PhysConn_Audio_AudioDecoder = 0x1009,
};

class IAMCrossbar : public IUnknown {
public:
    virtual HRESULT get_PinCounts(LONG* outputs, LONG* inputs) = 0;
    // S_OK when the input can go to the output, else S_FALSE.
    virtual HRESULT CanRoute(LONG output, LONG input) = 0;
    virtual HRESULT Route(LONG output, LONG input) = 0;
    virtual HRESULT get_IsRoutedTo(LONG output, LONG* input) = 0;
    // The pin of the other kind that belongs with it (video with its audio), and its connector.
    virtual HRESULT get_CrossbarPinInfo(BOOL isInput, LONG index, LONG* related, LONG* physicalType) = 0;

protected:
    ~IAMCrossbar() = default;
};

// ---- analog tuner (kernel-streaming property set) -------------------------------------------

// clang-format off
inline constexpr GUID PROPSETID_TUNER = {0x6A2E0605, 0x28E4, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
// clang-format on

constexpr DWORD KSPROPERTY_TUNER_MODE_CAPS = 1, KSPROPERTY_TUNER_FREQUENCY = 4, KSPROPERTY_TUNER_STATUS = 6;
constexpr ULONG KSPROPERTY_TUNER_MODE_TV = 1;
constexpr ULONG KS_TUNER_STRATEGY_PLL = 1;
// AnalogVideoStandard bits.
enum : ULONG {
    AnalogVideo_NTSC_M = 0x1,
    AnalogVideo_NTSC_M_J = 0x2,
    AnalogVideo_NTSC_433 = 0x4,
    AnalogVideo_PAL_B = 0x10,
    AnalogVideo_PAL_D = 0x20,
    AnalogVideo_PAL_G = 0x40,
    AnalogVideo_PAL_I = 0x100,
    AnalogVideo_PAL_M = 0x200,
    AnalogVideo_PAL_N = 0x400,
    AnalogVideo_SECAM_B = 0x1000,
    AnalogVideo_SECAM_D = 0x2000,
    AnalogVideo_SECAM_G = 0x4000,
    AnalogVideo_SECAM_K = 0x10000,
    AnalogVideo_SECAM_L = 0x40000,
};

struct KSPROPERTY {
    GUID Set;
    ULONG Id;
    ULONG Flags;
};
static_assert(sizeof(KSPROPERTY) == 24);

struct KSPROPERTY_TUNER_MODE_CAPS_S {
    KSPROPERTY Property;
    ULONG Mode;
    ULONG StandardsSupported;
    ULONG MinFrequency;
    ULONG MaxFrequency;
    ULONG TuningGranularity;
    ULONG NumberOfInputs;
    ULONG SettlingTime;
    ULONG Strategy;
};
static_assert(sizeof(KSPROPERTY_TUNER_MODE_CAPS_S) == 56);

struct KSPROPERTY_TUNER_FREQUENCY_S {
    KSPROPERTY Property;
    ULONG Frequency;
    ULONG LastFrequency;
    ULONG TuningFlags;
    ULONG VideoSubChannel;
    ULONG AudioSubChannel;
    ULONG Channel;
    ULONG Country;
    ULONG Reserved;
};
static_assert(sizeof(KSPROPERTY_TUNER_FREQUENCY_S) == 56);

struct KSPROPERTY_TUNER_STATUS_S {
    KSPROPERTY Property;
    ULONG CurrentFrequency;
    ULONG PLLOffset; // steps of the tuning granularity off the station, signed
    ULONG SignalStrength;
    ULONG Busy;
};
static_assert(sizeof(KSPROPERTY_TUNER_STATUS_S) == 40);

constexpr ULONG KS_TUNER_STRATEGY_SIGNAL_STRENGTH = 2, KS_TUNER_STRATEGY_DRIVER_TUNES = 4;
constexpr ULONG KS_TUNER_TUNING_EXACT = 1, KS_TUNER_TUNING_FINE = 2;

// ---- analog tuner, TV sound and video decoder ------------------------------------------------

// clang-format off
inline constexpr IID IID_IAMTVTuner = {0x211A8766, 0x03AC, 0x11D1, {0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39}};
inline constexpr IID IID_IAMTVAudio = {0x83EC1C30, 0x23D1, 0x11D1, {0x99, 0xE6, 0x00, 0xA0, 0xC9, 0x56, 0x02, 0x66}};
inline constexpr IID IID_IAMAnalogVideoDecoder = {0xC6E13350, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
// clang-format on

enum AMTunerModeType : LONG { AMTUNER_MODE_DEFAULT = 0, AMTUNER_MODE_TV = 1, AMTUNER_MODE_FM_RADIO = 2 };
// SignalPresent answers.
constexpr LONG AMTUNER_HASNOSIGNALSTRENGTH = -1, AMTUNER_NOSIGNAL = 0, AMTUNER_SIGNALPRESENT = 1;
constexpr LONG AMTVAUDIO_MODE_MONO = 0x1, AMTVAUDIO_MODE_STEREO = 0x2;
enum TunerInputType : LONG { TunerInputCable = 0, TunerInputAntenna = 1 };

// The tuner of an analog TV device: channels of the country's frequency
// table, the frequency it is on, and whether a station is there.
class IAMTVTuner : public IUnknown {
public:
    virtual HRESULT put_Channel(LONG channel, LONG videoSubChannel, LONG audioSubChannel) = 0;
    virtual HRESULT get_Channel(LONG* channel, LONG* videoSubChannel, LONG* audioSubChannel) = 0;
    virtual HRESULT ChannelMinMax(LONG* minimum, LONG* maximum) = 0;
    virtual HRESULT put_CountryCode(LONG code) = 0;
    virtual HRESULT get_CountryCode(LONG* code) = 0;
    virtual HRESULT put_TuningSpace(LONG space) = 0;
    virtual HRESULT get_TuningSpace(LONG* space) = 0;
    virtual HRESULT SignalPresent(LONG* strength) = 0;
    virtual HRESULT put_Mode(AMTunerModeType mode) = 0;
    virtual HRESULT get_Mode(AMTunerModeType* mode) = 0;
    // Searches near the channel's frequency; found is 1 when it stays on a station.
    virtual HRESULT AutoTune(LONG channel, LONG* found) = 0;
    // Keeps the frequency AutoTune found for its channel.
    virtual HRESULT StoreAutoTune() = 0;
    virtual HRESULT put_InputType(LONG index, TunerInputType type) = 0;
    virtual HRESULT get_InputType(LONG index, TunerInputType* type) = 0;
    virtual HRESULT get_VideoFrequency(LONG* frequency) = 0;

protected:
    ~IAMTVTuner() = default;
};

class IAMTVAudio : public IUnknown {
public:
    virtual HRESULT GetAvailableTVAudioModes(LONG* modes) = 0;
    virtual HRESULT get_TVAudioMode(LONG* mode) = 0;
    virtual HRESULT put_TVAudioMode(LONG mode) = 0;

protected:
    ~IAMTVAudio() = default;
};

class IAMAnalogVideoDecoder : public IUnknown {
public:
    virtual HRESULT get_AvailableTVFormats(LONG* standards) = 0;
    virtual HRESULT put_TVFormat(LONG standard) = 0;
    virtual HRESULT get_TVFormat(LONG* standard) = 0;

protected:
    ~IAMAnalogVideoDecoder() = default;
};
