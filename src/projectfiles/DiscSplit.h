// Splitting a movie that does not fit on one disc: how many parts it needs
// and where the first cut lies, the numbered names of the parts and of
// their disc projects, and the split count record the disc authoring
// module asks for.
#pragma once

#include <cstdint>
#include <string>

constexpr int32_t DISC_TYPE_DVD = 27;
constexpr int32_t DISC_DEFAULT_CAPACITY_MB = 650;
constexpr int32_t DVD_DEFAULT_CAPACITY_MB = 4400;
// Room kept free on every disc for its menus and structures.
constexpr int32_t DISC_RESERVED_MB = 70;

struct DiscSplitPlan {
    int32_t parts = 0;   // discs the movie needs; 1 or less: no split
    int32_t percent = 0; // of the movie's end at which the first cut lies
    int32_t cut = 0;     // the cut position, before snapping
};
// The plan for a movie of `bytes` on disc ending at `end` (capacity 0: the
// default of the disc type).
DiscSplitPlan PlanDiscSplit(int64_t bytes, int32_t end, int32_t discType, int32_t capacityMb);

// "<title>_disc": the base of the split names of a disc project file name.
std::string SplitBaseName(const std::string& discProjectName);
// Part i of the base: "<base><i>" (the movie adds ".MVM").
std::string SplitPartName(const std::string& base, int part);

// The split count record (1552 bytes, little-endian) exchanged with the
// disc authoring module: size, count of split disc projects, base name,
// 256, folder with a trailing separator, ".MFI".
constexpr int32_t SPLIT_COUNT_RECORD_SIZE = 1552;
// Fills the record for the disc project `folder`/`name` and counts the
// consecutive files "<base><i>.MFI" from 1 in the folder. False (nothing
// filled) for a record whose size word is below 1552, or when none exists.
bool CountSplitDiscProjects(uint8_t* record, const std::string& folder, const std::string& name);
