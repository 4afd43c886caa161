/*
 * Works out how full a disc of the chosen type gets, and the scene count and running time of the
 * movies. A menu command leads to a disc type, the type to a class from 0 to 2, and the class to
 * capacity and label, which ComputeDiscFill sets against a size in bytes. CountScenes and
 * TotalMovieTime read the model's lists instead.
 */
#include "mainframe/DiscFillLevel.h"

#include "audio/SampleBase.h"
#include "core/List.h"
#include "core/Logger.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr int64_t kMiB = 1'048'576;
// The position is the command's distance from ID_FIRST_DISC_TYPE, so the order must follow the
// command numbers. A new command needs an entry here as well, since the index is checked only
// against the command range.
constexpr std::array<UINT, 12> kDiscTypeOfCommand{2884, 2885, 2886, 2887, 5225, 5226,
                                                  5227, 5228, 5842, 6117, 6942, IDS_DISC_BLURAY};

} // namespace

UINT DiscTypeOfCommand(UINT command)
{
    return command >= ID_FIRST_DISC_TYPE && command <= ID_LAST_DISC_TYPE
               ? kDiscTypeOfCommand[command - ID_FIRST_DISC_TYPE]
               : 0;
}

int DiscClassOf(UINT discType)
{
    switch (discType) {
    case IDS_DISC_DVD:
    case 5227:
    case 5228:
    case 5842:
    case 6117:
    case 6942: return 1;
    case IDS_DISC_BLURAY: return 2;
    default: return 0;
    }
}

int64_t DiscCapacity(int discClass)
{
    // Indexed without a check: pass only what DiscClassOf returns. The label table below has the
    // same order.
    static constexpr int64_t kCapacities[] = {1024 * kMiB, 4700 * kMiB, 25000 * kMiB};
    return kCapacities[discClass];
}

const char* DiscCapacityLabel(int discClass)
{
    static constexpr const char* kLabels[] = {"1 GB", "5 GB", "25 GB"};
    return kLabels[discClass];
}

DiscFill ComputeDiscFill(UINT discType, int64_t size)
{
    // Blu-ray sizes pass 4 GB: the sizes stay 64-bit throughout.
    const int64_t capacity = DiscCapacity(DiscClassOf(discType));
    DiscFill fill;
    // In thousandths of the capacity and not capped: 2350 MiB on a class 1 disc gives 500, twice
    // the capacity 2000.
    fill.level = static_cast<int>(static_cast<double>(size) / static_cast<double>(capacity) * 1000.0);
    // Rounded down, but a size above zero shows at least 1 MB.
    fill.megabytes = size > 0 ? std::max<int64_t>(size / kMiB, 1) : 0;
    // Compared in bytes, because one byte too many still truncates to level 1000.
    fill.overfull = size > capacity;
    return fill;
}

std::string FormatDiscSize(int64_t megabytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%lld MB", static_cast<long long>(megabytes));
    return text;
}

std::string FormatDiscTime(int64_t milliseconds)
{
    const int64_t seconds = milliseconds / 1000;
    char text[48];
    // 3,725,000 ms gives "1h:2m:5s"; parts are not padded and the rest of a second is dropped.
    std::snprintf(text, sizeof text, "%lldh:%lldm:%llds", static_cast<long long>(milliseconds / 3'600'000),
                  static_cast<long long>(seconds % 3600 / 60), static_cast<long long>(seconds % 60));
    return text;
}

int CountScenes(ProjektInfo* project)
{
    // Only the project's first SampleInfo is counted; without a project or an entry the result is
    // 0.
    SampleInfo* first = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    int scenes = 0;
    for (PlayListEntry* o = first ? FirstEntry<PlayListEntry>(&first->si_PlayListEntryList) : nullptr; o;
         o = NextEntry(o))
        // A transition's mask video in a junction is no scene of its own.
        scenes += (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE)) != 0 && !IsTransitionObject(o);
    return scenes;
}

int64_t TotalMovieTime()
{
    int64_t total = 0;
    if (!SampleBase)
        return 0;
    for (ListNode* n = GetFirstNode(&SampleBase->sb_PLProjektList); n; n = GetNextNode(n)) {
        auto* project = static_cast<ProjektInfo*>(n);
        // Projects without a view don't add to the total.
        if (!project->pi_View)
            continue;
        const int32_t end = GetProjektEnd(project, false);
        const auto length = static_cast<int64_t>(ProjektSamplesToMilliseconds(project, end));
        total += length;
        TracePrintf("Project Size %d = %s \n", end, FormatDiscTime(length).c_str());
        TracePrintf("\t%lld\n", static_cast<long long>(total));
    }
    return total;
}
