// What a DV camcorder or tape deck on IEEE 1394 answers besides its stream
// pin: the tape transport (modes, status, raw AV/C commands), the device's
// capabilities, the time code and absolute track number (ATN) read from
// the tape, and the frames its pin lost. Also the reading of the packs a
// DV frame carries (time code, recording date and time).
#pragma once

#include "platform/dshow/DShow.h"

#include <cstddef>
#include <cstdint>
#include <optional>

// clang-format off
inline constexpr IID IID_IAMExtDevice = {0xB5730A90, 0x1A2C, 0x11CF, {0x8C, 0x23, 0x00, 0xAA, 0x00, 0x6B, 0x68, 0x14}};
inline constexpr IID IID_IAMExtTransport = {0xA03CD5F0, 0x3045, 0x11CF, {0x8C, 0x44, 0x00, 0xAA, 0x00, 0x6B, 0x68, 0x14}};
inline constexpr IID IID_IAMTimecodeReader = {0x9B496CE1, 0x811B, 0x11CF, {0x8C, 0x77, 0x00, 0xAA, 0x00, 0x6B, 0x68, 0x14}};
inline constexpr IID IID_IAMDroppedFrames = {0xC6E13344, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IIPDVDec = {0xB8E8BD60, 0x0BFE, 0x11D0, {0xAF, 0x91, 0x00, 0xAA, 0x00, 0xB6, 0x7A, 0x42}};
// clang-format on

// Transport modes (put_Mode, get_Mode).
constexpr long ED_MODE_PLAY = 4296, ED_MODE_STOP = 4297, ED_MODE_FREEZE = 4298, ED_MODE_FF = 4300, ED_MODE_REW = 4301,
               ED_MODE_RECORD = 4302, ED_MODE_STEP = 4304, ED_MODE_RECORD_FREEZE = 4904, ED_MODE_STEP_REV = 4905,
               ED_MODE_PLAY_FASTEST_FWD = 5029, ED_MODE_PLAY_FASTEST_REV = 5031;
// Capabilities and the answers of a tape deck.
constexpr long ED_DEVCAP_DEVICE_TYPE = 4103, ED_DEVTYPE_VCR = 4104, ED_DEVTYPE_UNKNOWN = 4999;
constexpr long ED_DEVCAP_TIMECODE_READ = 4121, ED_DEVCAP_ATN_READ = 5047;
// Status: the medium, and the answers when a DV tape is in or none.
constexpr long ED_MEDIA_TYPE = 4607, ED_MEDIA_DVC = 5022, ED_MEDIA_NOT_PRESENT = 5023;
// Basic parameters: a raw AV/C command, the input signal and its answers.
constexpr long ED_RAW_EXT_DEV_CMD = 5016, ED_TRANSBASIC_INPUT_SIGNAL = 5037, ED_TRANSBASIC_SIGNAL_525_60_SD = 5038,
               ED_TRANSBASIC_SIGNAL_625_50_SD = 5040, ED_TRANSBASIC_SIGNAL_625_50_SDL = 5041;

class IAMExtDevice : public IUnknown {
public:
    virtual HRESULT GetCapability(long capability, long* value, double* number) = 0;

protected:
    ~IAMExtDevice() = default;
};

class IAMExtTransport : public IUnknown {
public:
    virtual HRESULT GetStatus(long item, long* value) = 0;
    // ED_RAW_EXT_DEV_CMD: *value is the length of the AV/C command in data,
    // which takes the device's reply. ED_TRANSBASIC_INPUT_SIGNAL: the signal in *value.
    virtual HRESULT GetTransportBasicParameters(long parameter, long* value, BYTE* data) = 0;
    virtual HRESULT put_Mode(long mode) = 0;
    virtual HRESULT get_Mode(long* mode) = 0;

protected:
    ~IAMExtTransport() = default;
};

struct TIMECODE {
    WORD wFrameRate;
    WORD wFrameFract;
    DWORD dwFrames;
};
struct TIMECODE_SAMPLE {
    int64_t qwTick;
    TIMECODE timecode;
    DWORD dwUser;
    DWORD dwFlags; // ED_DEVCAP_TIMECODE_READ or ED_DEVCAP_ATN_READ
};

class IAMTimecodeReader : public IUnknown {
public:
    // With ED_DEVCAP_TIMECODE_READ the frame word holds hours, minutes,
    // seconds and frames as BCD bytes (hours high); with
    // ED_DEVCAP_ATN_READ it holds the absolute track number.
    virtual HRESULT GetTimecode(TIMECODE_SAMPLE* sample) = 0;

protected:
    ~IAMTimecodeReader() = default;
};

class IAMDroppedFrames : public IUnknown {
public:
    virtual HRESULT GetNumDropped(long* dropped) = 0;

protected:
    ~IAMDroppedFrames() = default;
};

// The picture size a DV decoder gives: the full frame, half, a quarter of
// its width and height, or an eighth (the DC coefficients alone).
constexpr int DVRESOLUTION_FULL = 1000, DVRESOLUTION_HALF = 1001, DVRESOLUTION_QUARTER = 1002, DVRESOLUTION_DC = 1003;

class IIPDVDec : public IUnknown {
public:
    virtual HRESULT get_IPDisplay(int* resolution) = 0;
    // VFW_E_ALREADY_CONNECTED while the decoder's output is connected.
    virtual HRESULT put_IPDisplay(int resolution) = 0;

protected:
    ~IIPDVDec() = default;
};

// Bytes of one DV frame: 525/60 and 625/50.
constexpr LONG kDvFrameBytesNtsc = 120000, kDvFrameBytesPal = 144000;
// Absolute track numbers per second of tape.
constexpr int kAtnPerSecond = 300;

struct DvTimecode {
    int hours, minutes, seconds, frames;
};
// The time code pack of the frame's subcode; none when the frame has none.
std::optional<DvTimecode> DvFrameTimecode(const BYTE* frame, size_t size);
// The recording date and time of the frame's video auxiliary data, as
// seconds since the start of 2000; none when the frame has none.
std::optional<int64_t> DvFrameRecordingSecond(const BYTE* frame, size_t size);

inline int FromBcd(BYTE value) { return (value >> 4) * 10 + (value & 0x0F); }
inline BYTE ToBcd(int value) { return BYTE((value / 10) << 4 | value % 10); }
