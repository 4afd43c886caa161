// The records of the digital tuner's channel database: elementary streams,
// programs (channels), transponders with their tuning blocks, list pairs
// and the lines of a network's transponder list.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Stream types of the MPEG-2 systems layer the database tells apart.
constexpr int32_t DVB_SUBTYPE_UNKNOWN = -1, DVB_SUBTYPE_VIDEO = 1, DVB_SUBTYPE_AUDIO = 2;

struct DVB_SERVICE {
    int32_t subType = DVB_SUBTYPE_UNKNOWN; // with stream type 6, audio marks AC-3
    int32_t streamType = 0;
    int32_t pid = 0;
    int32_t serviceId = 0;
    int32_t videoPid = 0; // the carrying program's PCR PID (the import stores the video PID)
    uint8_t flags8 = 0;   // component tag of the stream identifier descriptor
    int32_t value32 = 0;
};

bool IsVideoStream(const DVB_SERVICE& stream);
bool IsAudioStream(const DVB_SERVICE& stream);
bool IsAc3Stream(const DVB_SERVICE& stream);

constexpr uint32_t DVB_PROGRAM_FAVOURITE = 0x1, DVB_PROGRAM_MARKED = 0x2;

struct DVB_PROGRAM {
    uint32_t flags = 0;
    int32_t serviceId = 0;
    int32_t pid2 = 0; // PCR PID
    std::string name;
    std::string provider;
    uint16_t videoPid = 0;
    uint16_t audioPid = 0;
    std::vector<DVB_SERVICE> streams;
    int32_t scrambled = 0;
    int32_t extra1 = 0; // EIT_schedule_flag
    int32_t extra2 = 0; // EIT_present_following_flag
};

int CountVideoStreams(const DVB_PROGRAM* program);
// A stream of type 3 or 4, or of type 6 marked audio: the service can be listened to.
bool HasAudioStream(const DVB_PROGRAM& service);
// A stream of type 1, 2 or 27: the service is a TV channel.
bool HasVideoStreamType(const DVB_PROGRAM& service);
int CountAudioStreams(const DVB_PROGRAM* program);

constexpr int kTuningWords = 33;
// Indices of the tuning block's words.
enum DvbTuningWord : int {
    TUNE_SOURCE_KIND = 1,
    TUNE_FREQUENCY = 2,
    TUNE_FEC_RATE = 4,
    TUNE_MODULATION = 5,
    TUNE_FEC_RATE_LP = 7,
    TUNE_SYMBOL_RATE = 8,
    TUNE_POLARISATION = 12,
    TUNE_BOOLEAN = 13,
    TUNE_BANDWIDTH = 14,
    TUNE_GUARD_INTERVAL = 15,
    TUNE_HIERARCHY = 16,
    TUNE_TRANSMISSION_MODE = 17,
    TUNE_INVERSION = 18,
    TUNE_SHORT_WORD = 22,
};
// The device-level words a tuning block may copy into every transponder.
constexpr int kDeviceLevelTuningWords[] = {1, 3, 5, 6, 18, 19, 20, 21};

using DvbTuningBlock = std::array<int32_t, kTuningWords>;

struct DVB_STREAM_INFO {
    DvbTuningBlock tuning{};
    std::vector<std::unique_ptr<DVB_PROGRAM>> programs;
};

struct DVB_SIMPLE_LIST {
    int32_t transponderIndex = 0;
    int32_t programIndex = 0;
    bool operator==(const DVB_SIMPLE_LIST&) const = default;
};

// (transponderIndex << 16) | programIndex.
inline int32_t DvbChannelCode(int32_t transponderIndex, int32_t programIndex)
{
    return int32_t(uint32_t(transponderIndex) << 16 | uint32_t(programIndex & 0xFFFF));
}
inline DVB_SIMPLE_LIST DvbChannelPair(int32_t code) { return {int32_t(uint32_t(code) >> 16), code & 0xFFFF}; }

struct TRANSPONDER_INFO {
    int32_t frequency = 0, symbolRate = 0, inversion = 0, bandwidth = 0, modulation = 0, polarisation = 0, fecRate = 0;
};
