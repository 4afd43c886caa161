// Movie project files for tests and benchmarks of what reads their media
// records.
#pragma once

#include "MovieTestSupport.h"

#include "projectfiles/ProjectFileRecords.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace tev::test {

// A movie project whose 'file' records name the given media files.
inline std::string MovieWithMedia(const std::vector<std::string>& media)
{
    std::string records;
    for (const std::string& path : media) {
        PhysicalFileRecord r{};
        const std::filesystem::path p(path);
        std::snprintf(r.dirName, sizeof r.dirName, "%s/", p.parent_path().c_str());
        std::snprintf(r.fileName, sizeof r.fileName, "%s", p.filename().c_str());
        std::snprintf(r.sourceFolder, sizeof r.sourceFolder, "%s/", p.parent_path().c_str());
        std::snprintf(r.sourceName, sizeof r.sourceName, "%s", p.filename().c_str());
        std::string bytes(PHYSICAL_FILE_RECORD_SIZE, '\0');
        EncodePhysicalFileRecord(r, reinterpret_cast<uint8_t*>(bytes.data()));
        records += Chunk("file", bytes);
    }
    return QowaFile(Chunk("SVIP", std::string(64, '\0')) + List("phys", records));
}

} // namespace tev::test
