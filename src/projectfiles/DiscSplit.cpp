/*
 * Works out by plain arithmetic how many discs a movie needs and where to cut it first, and builds
 * the numbered part names by which existing split projects are found and counted.
 */
#include "projectfiles/DiscSplit.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"

#include <cstring>

DiscSplitPlan PlanDiscSplit(int64_t bytes, int32_t end, int32_t discType, int32_t capacityMb)
{
    DiscSplitPlan plan;
    if (capacityMb == 0)
        capacityMb = discType == DISC_TYPE_DVD ? DVD_DEFAULT_CAPACITY_MB : DISC_DEFAULT_CAPACITY_MB;
    const int64_t usable = int64_t(capacityMb) - DISC_RESERVED_MB;
    if (bytes <= 0 || usable <= 0)
        return plan;
    const int64_t sizeMb = bytes / 1048576;
    plan.parts = static_cast<int32_t>(sizeMb / usable + (sizeMb % usable ? 1 : 0));
    if (plan.parts <= 1)
        return plan;
    // For 9000 MB on a 4400 MB disc, 4330 MB are usable: 2 full parts and a rest make 3, and
    // percent is 4330 / 90 cut to 48. An end of 100000 puts the cut at 48000.
    plan.percent = static_cast<int32_t>(double(usable) / (double(sizeMb) * 0.01));
    plan.cut = (end / 100) * plan.percent;
    return plan;
}

std::string SplitBaseName(const std::string& discProjectName)
{
    return NameWithoutExtension(GetFileNameString(discProjectName.c_str())) + "_disc";
}

std::string SplitPartName(const std::string& base, int part) { return base + std::to_string(part); }

bool CountSplitDiscProjects(uint8_t* record, const std::string& folder, const std::string& name)
{
    if (!record || GetI32(record, 0) < SPLIT_COUNT_RECORD_SIZE)
        return false;
    const std::string base = SplitBaseName(name);
    const std::string where = WithTrailingSlash(folder);
    int32_t count = 0;
    // Counting stops at the first gap: with parts 1, 2 and 4 present the count is 2.
    while (FileExists((where + SplitPartName(base, count + 1) + ".MFI").c_str()))
        ++count;
    PutI32(record, 4, count);
    PutText(record, 8, 1024, base.c_str());
    PutI32(record, 1032, 256);
    PutText(record, 1036, 260, where.c_str());
    PutText(record, 1296, 256, ".MFI");
    return count >= 1;
}
