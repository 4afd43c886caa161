// The analog channel archive: a device's tuner channels as a file the user
// exports and imports. Little-endian: the text "ZQArchiveAnalog", a 16-bit
// version, a 32-bit entry count, then per entry six 32-bit integers
// (settings index, number, type, flags, logo id, tuning value) and the name
// as a length-prefixed text (one length byte below 255, else 0xFF and a
// 16-bit length below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit length).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kAnalogArchiveSignature = "ZQArchiveAnalog";

struct ArchivedChannel {
    int32_t settingsIndex = 0;
    int32_t number = 0;
    int32_t type = 0;
    uint32_t flags = 0;
    int32_t logoId = 0;
    int32_t tuningValue = 0;
    std::string name;

    bool operator==(const ArchivedChannel&) const = default;
};

bool WriteAnalogChannelArchive(const std::string& path, uint16_t version, const std::vector<ArchivedChannel>& channels);
// The whole archive, or nothing when any part of it is missing or its
// lengths run past the file. Names are cut to the 259 characters an entry holds.
std::optional<std::vector<ArchivedChannel>> ReadAnalogChannelArchive(const std::string& path);
// The file begins with the archive's signature text.
bool IsAnalogChannelArchive(const std::string& path);
