// The disc exporter's settings blob, to see that an encoding puts it back.
#pragma once

#include "disc/DiscExporterSupport.h"
#include "disc/DiscTypes.h"
#include "import/ImportInterfaces.h"

#include <cstdint>
#include <vector>

// Empty when the exporter has none.
inline std::vector<uint8_t> DiscExporterStatus()
{
    HeldInterface<IZQStatus> status(CurrentDisc().exporter, IID_IZQStatus);
    uint64_t size = 0;
    if (!status || status->GetStatus(nullptr, &size, 0) != S_OK)
        return {};
    std::vector<uint8_t> blob(size);
    return status->GetStatus(blob.data(), &size, 0) == S_OK ? blob : std::vector<uint8_t>{};
}
