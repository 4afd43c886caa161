// The channel update file: changes of digital channels (added, removed,
// changed, each with its full transponder and service description) carried
// from one channel list to another. The file is a header ("ZQUpdate" and a
// version above 258) and records until its end, little-endian, texts
// length-prefixed. It is outside input: every length and count is bounded
// by the bytes left, and a file that does not end on a record boundary is
// refused whole.
#pragma once

#include "platform/win32/Types.h"
#include "tvcapture/DvbChannelTypes.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t UPDATE_CHANNEL_ADDED = 1, UPDATE_CHANNEL_REMOVED = 2, UPDATE_CHANNEL_CHANGED = 4;
constexpr uint16_t kChannelUpdateVersion = 0x104;
constexpr uint16_t kChannelUpdateOldestVersion = 258; // a reader takes versions above it
constexpr const char* kChannelUpdateSignature = "ZQUpdate";
constexpr const char* kChannelUpdateFileName = "ChannelUpdate.dat";

// One side of a change: the transponder's tuning record and the service.
struct UpdateChannelHalf {
    bool valid = false;
    DvbTuningBlock tuning{};
    DVB_PROGRAM service;
};

struct UPDATECHANNEL_NFO {
    uint8_t networkType = 0;
    uint8_t kind = 0;
    UpdateChannelHalf oldHalf, newHalf;
    std::string text; // read and not used; written empty

    void Reset() { *this = UPDATECHANNEL_NFO{}; }
};

// The header with version 0x104.
void AppendChannelUpdateHeader(std::vector<uint8_t>* out);
// One record as the file lays it out; false without a record.
bool AppendUpdateRecord(std::vector<uint8_t>* out, const UPDATECHANNEL_NFO* record);
// The bytes of one half block (tuning record and service).
size_t UpdateHalfBytes(const DVB_PROGRAM& service);

// True when the bytes start with the signature and a version above 258.
bool IsChannelUpdateData(const uint8_t* data, size_t size);
// The records of a whole file. S_OK only when the data ends right after a
// complete record and holds at least one; E_FAIL otherwise (the complete
// records read stay in the list).
HRESULT ReadChannelUpdateData(const uint8_t* data, size_t size, std::vector<UPDATECHANNEL_NFO>* records);

// "<common application data>/ORVEX/Common/MediaCenter/", created when
// missing as a folder its group shares (setgid, 2770); empty when it cannot be made.
std::string ChannelUpdateFolder();
std::string ChannelUpdateFilePath();
