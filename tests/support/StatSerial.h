// The serial of a volume as the stat tool reads its file-system id, folded
// to 32 bits: an independent reading of what the volume manager reports.
#pragma once

#include "TestSupport.h"

#include <cstdint>
#include <string>

namespace tev::test {

inline uint32_t SerialByStat(const std::string& path)
{
    CommandResult r = RunCommand({"stat", "-f", "-c", "%i", path});
    uint64_t id = std::stoull(r.output, nullptr, 16);
    return static_cast<uint32_t>(id >> 32) ^ static_cast<uint32_t>(id);
}

} // namespace tev::test
