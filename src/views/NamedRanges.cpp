/*
 * Copies named ranges between projects with a shift, makes a range from the cursor range and
 * updates a beat marker's status from text.
 */
#include "views/NamedRanges.h"

#include "import/OggComments.h"
#include "model/Ranges.h"
#include "model/SmallRecords.h"
#include "model/Undo.h"

#include <cstdio>

namespace {

constexpr uint32_t kKeptStatusBits = 0xF0000FE0u;
constexpr int32_t kHighestNamedIndex = 10;

} // namespace

void CopyRangesToProject(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to)
{
    if (!source || !target)
        return;
    for (RangeListEntry* r : ListWalk<RangeListEntry>(&source->pi_RangeList)) {
        // A range must lie wholly inside: for 1000 to 5000, a range from 1200 to 1500 arrives as
        // 200 to 500, while one from 900 to 1500 is left out.
        if (r->rle_Start < from || r->rle_End > to)
            continue;
        // Keyed short names update their key's range; any other name gets a range of its own.
        const RangeDescription description{r->rle_Start - from, r->rle_End - from, r->rle_LongName, r->rle_ShortName};
        if (!SetRangeListEntry(target, &description))
            AddRangeEntry(target, &description);
    }
}

void CopyRangesIntoProject(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to)
{
    CopyRangesShifted(source, target, from, to, from);
}

RangeListEntry* CreateRangeFromCursor(ProjektInfo* project, int32_t index)
{
    if (!project || project->RangeInfo.ri_Left == project->RangeInfo.ri_Right)
        return nullptr;
    // Index 3 gives "F3", while 11 gives an empty short name.
    const std::string shortName = index <= kHighestNamedIndex ? "F" + std::to_string(index) : std::string();
    const RangeDescription description{project->RangeInfo.ri_Left, project->RangeInfo.ri_Right, "", shortName.c_str()};
    RangeListEntry* range = AddRangeEntry(project, &description);
    // An undo step is made only when a range was really added.
    if (range)
        CreateUndoProjekt(project);
    return range;
}

void ParseBeatMarkerStatus(DspMarkerEntry* entry, const char* text)
{
    if (!entry || !text)
        return;
    // The bits outside the mask are cleared first, so none of the old ones survive the new text.
    entry->dm_Status = ApplyBeatMarkerStatusText(entry->dm_Status & kKeptStatusBits, text);
}
