/*
 * Spreads the current movie over several discs by renaming and saving one disc project record once
 * per part. SplitProjectForDiscs saves that project, then SplitIntoDiscs cuts the movie round by
 * round through SplitOffRemainder and SplitOffMovie, and SaveDiscPart writes the project after
 * each cut. PI_EXTRA_NOT_ON_DISC on the other movies tells which movie a part holds, so the flags
 * have to be set before a part is saved and cleared after it. A table of origins, shared by the
 * numbering functions, remembers which movie each piece was cut from.
 */
#include "editing/DiscSplitting.h"

#include "editing/BlockEdit.h"
#include "editing/EditingServices.h"
#include "editing/NewProjects.h"
#include "editing/ObjectClipboard.h"
#include "editing/ProjectLookups.h"
#include "editing/ProjectNaming.h"

#include "projectfiles/DiscSplit.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Ranges.h"
#include "model/Undo.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "listeners/DiscServices.h"

#include <cstdio>
#include <map>
#include <strings.h>

namespace {

constexpr int kBurnScreenMode = 2;
constexpr int32_t kHighestPart = 99;

struct SplitOrigin {
    std::string path;
    int32_t part = 0;
};

// Where the split parts came from. The movie record has no room for it, so
// it is kept here and forgotten for movies that are no longer loaded.
std::map<const ProjektInfo*, SplitOrigin>& SplitOrigins()
{
    static std::map<const ProjektInfo*, SplitOrigin> origins;
    // Each access first drops the movies that have gone, since an entry left behind would keep its
    // part number taken.
    std::erase_if(origins, [](const auto& entry) { return !IsVIPInList(const_cast<ProjektInfo*>(entry.first)); });
    return origins;
}

bool SaveDiscProject(ProjektInfo* disc) { return SaveDiscProjectFile(disc, ProjectPath(disc).c_str(), 0, 0); }

// The start and end markers around the movie's objects.
void MarkWholeMovie(ProjektInfo* movie)
{
    SetStartEndMarkers(movie, GetFirstObjectStart(movie), GetProjektEnd(movie, false));
}

// Does not touch the flag of the movie itself, which must come in clear. SaveDiscPart clears it on
// all movies at the end of each round.
void KeepOnlyOnDisc(ProjektInfo* movie)
{
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p != movie && HasProjektView(p))
            p->pi_ExtraFlags |= PI_EXTRA_NOT_ON_DISC;
}

// The disc project of part `part` holding the movie marked whole.
void SaveDiscPart(ProjektInfo* disc, ProjektInfo* movie, const std::string& base, int part, bool noShow,
                  ProjektInfo* shown)
{
    // Called after the cut, so the end marker lands on the end of what stayed in this movie.
    MarkWholeMovie(movie);
    SetDiscProjectName(disc, (SplitPartName(base, part) + ".MFI").c_str());
    if (!noShow)
        GetDiscServices().ShowDiscMaker(shown, part == 1 ? 0 : 1);
    SaveDiscProject(disc);
    ClearDiscFlagInAllMovies(PI_EXTRA_NOT_ON_DISC);
}

} // namespace

std::string GetSplitOrigin(ProjektInfo* movie)
{
    const auto& origins = SplitOrigins();
    const auto it = origins.find(movie);
    return it == origins.end() ? std::string() : it->second.path;
}

int32_t GetSplitPartNumber(ProjektInfo* movie)
{
    const auto& origins = SplitOrigins();
    const auto it = origins.find(movie);
    return it == origins.end() ? 0 : it->second.part;
}

int32_t GetNextSplitPartNumber(const std::string& origin)
{
    const auto& origins = SplitOrigins();
    // The first gap is filled: with parts 1 and 3 loaded the result is 2.
    for (int32_t n = 1; n <= kHighestPart; ++n) {
        bool taken = false;
        for (const auto& [movie, from] : origins)
            taken = taken || (from.part == n && strcasecmp(from.path.c_str(), origin.c_str()) == 0);
        if (!taken)
            return n;
    }
    return 0;
}

void ClearDiscFlagInAllMovies(uint32_t bits)
{
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p; p = NextEntry(p))
        p->pi_ExtraFlags &= ~bits;
}

ProjektInfo* SplitOffMovie(ProjektInfo* movie, int32_t from, int32_t to, bool mark, bool add)
{
    if (!movie || from >= to)
        return nullptr;
    NewMovieParams params;
    NewProjektParamsFromProject(params, movie);
    ProjektInfo* next = GetDocumentServices().CreateMovieDocument(&params.params);
    if (!next)
        return nullptr;
    CopyVideoSettings(next, movie);

    // A movie cut for the first time is the origin of its parts.
    std::string origin = GetSplitOrigin(movie);
    if (origin.empty())
        origin = ProjectPath(movie);
    // The origin is handed on from part to part, so the numbers continue: Trip.MVM gives Trip_01,
    // and cutting Trip_01 again gives Trip_02, not Trip_01_01.
    const int32_t part = GetNextSplitPartNumber(origin);
    SplitOrigins()[next] = SplitOrigin{origin, part};
    char number[16];
    std::snprintf(number, sizeof number, "_%02ld", static_cast<long>(part));
    const std::string name = NameWithoutExtension(GetFileNameString(origin.c_str())) + number;
    RenameProjekt(next, (name + ".MVM").c_str());

    movie->RangeInfo.ri_Left = from;
    movie->RangeInfo.ri_Right = to;
    SampleInfo* target = FirstEntry<SampleInfo>(&next->pi_SampleInfoList);
    // Tracks are paired by their position in the two lists, and the loop ends with the shorter
    // one.
    for (SampleInfo* t = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList); t && target;
         t = NextEntry(t), target = NextEntry(target))
        MoveTrackRangeToTrack(t, target, from, to);
    // The markers are computed from the objects, so this has to wait until they have been moved.
    MarkWholeMovie(next);
    if (mark) {
        const RangeDescription range{from, to, name.c_str(), nullptr};
        AddRangeEntry(movie, &range);
    }
    if (add)
        GetDiscServices().DiscMakerAddMovie(next);
    SetProjektChangeCount(next, 1);
    // Comes last, when the objects, markers, name and change count of the new movie are in place.
    CreateUndoProjekt(next);
    return next;
}

ProjektInfo* SplitOffRemainder(ProjektInfo* movie, int32_t discType, int32_t capacityMb)
{
    if (!movie)
        return nullptr;
    const int64_t bytes = GetDiscServices().EstimateMovieSizeOnDisc(movie);
    const int32_t end = SnapInCurrentView(movie, GetProjektEnd(movie, false));
    // Of the plan only the number of parts and the cut are used. The rest is estimated and planned
    // afresh when its own turn comes.
    const DiscSplitPlan plan = PlanDiscSplit(bytes, end, discType, capacityMb);
    if (plan.parts <= 1)
        return nullptr;
    // If snapping puts the cut at the end or beyond it, SplitOffMovie returns null and the caller
    // takes the movie as its last part.
    ProjektInfo* next = SplitOffMovie(movie, SnapInCurrentView(movie, plan.cut), end, true, true);
    if (next) {
        MarkWholeMovie(next);
        // KeepOnlyOnDisc ran before this movie existed, so its flag is set here; otherwise the
        // rest would count as part of the current disc too.
        next->pi_ExtraFlags |= PI_EXTRA_NOT_ON_DISC;
    }
    return next;
}

int SplitIntoDiscs(ProjektInfo* disc, const std::string& base, bool noShow, int32_t discType, int32_t capacityMb)
{
    const DiscServices& s = GetDiscServices();
    ProjektInfo* movie = GetMainFrameServices().GetCurrentProject();
    if (!disc || !movie || !SampleBase)
        return 0;
    const bool burning = (GetMainFrameServices().GetMainScreenMode ? GetMainFrameServices().GetMainScreenMode() : 0) ==
                         kBurnScreenMode;
    if (burning)
        s.HideDiscMakerEditTab();
    int result = 0;
    // With a movie for three discs, round 1 cuts off the rest and saves part 1, round 2 cuts that
    // rest again and saves part 2, and round 3 finds nothing to cut and saves part 3. A movie that
    // fits at once saves no part and gives 0.
    for (int part = 1; movie; ++part) {
        if (part == 1)
            RenameProjekt(movie, (SplitPartName(base, 1) + ".MVM").c_str());
        KeepOnlyOnDisc(movie);
        ProjektInfo* next = SplitOffRemainder(movie, discType, capacityMb);
        if (next) {
            // Replaces the numbered name given by SplitOffMovie, so that movie and disc project of
            // a part share one name.
            RenameProjekt(next, (SplitPartName(base, part + 1) + ".MVM").c_str());
            SaveDiscPart(disc, movie, base, part, noShow, next);
            result = 1;
        } else if (part > 1) {
            SaveDiscPart(disc, movie, base, part, noShow, nullptr);
        } else {
            ClearDiscFlagInAllMovies(PI_EXTRA_NOT_ON_DISC);
        }
        movie = next;
    }
    if (burning)
        s.SetDiscMakerEditMode(0);
    return result;
}

int SplitProjectForDiscs(bool noShow, int32_t discType, int32_t capacityMb)
{
    ProjektInfo* disc = CurrentDiscProject();
    if (!disc || !SaveDiscProject(disc))
        return 0;
    // Path and base name are taken before the split, because SaveDiscPart renames this very record
    // for every part.
    const std::string path = ProjectPath(disc);
    const int result = SplitIntoDiscs(disc, SplitBaseName(disc->pi_FileName), noShow, discType, capacityMb);
    CFileType type;
    type.GetFromFile(path.c_str(), nullptr);
    // Loads the file saved above, also when nothing was split.
    LoadProjectDefault(path.c_str(), &type, LO_UNATTENDED, 0);
    return result;
}
