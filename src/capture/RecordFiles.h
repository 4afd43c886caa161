// The files of one recording: the record file's extension by the writer's
// video format, and the part files a splitting writer leaves beside its
// record file, of which only those this recording wrote are kept or
// cleared away.
#pragma once

#include "platform/com/Com.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// ".AVI", ".MPG" or ".ZQV" for the writer's video subtype; empty for another.
const char* RecordFileExtension(const GUID& subtype);

// The files of the record folder whose names begin with the record title,
// as they were before the recording started.
class RecordFolderSnapshot {
public:
    void Take(const std::string& recordPath);
    // The file is new, or no longer the one there before.
    bool WrittenSince(const std::string& path) const;

private:
    struct Identity {
        uint64_t device, inode, size;
        int64_t modifiedNs;
        bool operator==(const Identity&) const = default;
    };
    static bool IdentityOf(const std::string& path, Identity* identity);
    std::map<std::string, Identity> m_files;
};

// Parts smaller than this hold no picture and are deleted.
constexpr int64_t kSmallestRecordPart = 2048;
// A record name and its 20 lettered parts ("clip.AVI", "clipA.AVI" ... "clipT.AVI").
constexpr int kLetteredRecordParts = 20;

// What becomes of the parts a splitting writer may have made of the names:
// each name and its lettered parts this recording wrote, in that order;
// those of kSmallestRecordPart bytes or more are attached, smaller ones
// deleted. Files this recording did not write are left alone.
struct RecordPartsOutcome {
    std::vector<std::string> attach;
    std::vector<std::string> remove;
};
RecordPartsOutcome SortRecordParts(const std::vector<std::string>& names, const RecordFolderSnapshot& before);
