#include "disc/DiscMenuLoops.h"

#include "disc/DiscMakerModule.h"
#include "disc/DiscMenus.h"
#include "disc/OnDiscEditing.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "editing/ProjectLookups.h"
#include "editing/ProjectNaming.h"
#include "editing/VirtClip.h"
#include "model/EffectValues.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/DiscProjectReader.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "shell/WorkFolders.h"
#include "video/ObjectGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kMenuVisualMedia = MF_VIDEO | MF_PICTURE;
constexpr DWORD kOpenTemplateFlags = 0x310;
constexpr UINT kMenuNameTextId = 7581;
constexpr int kSmallestMainPicture = 480;
constexpr double kLongestMainPictureMs = 15000.0;
constexpr int32_t kEffectKeptInLoops = 86;
constexpr int32_t kFirstLoopMirrorEffect = 42, kLastLoopMirrorEffect = 46;

struct OpenPlaceholder {
    SampleInfo* track;
    PlayListEntry* object;
};

int32_t LengthOf(const PlayListEntry* o) { return o->ple_EndZeit - o->ple_StartZeit; }

// The placeholders still to fill, in track and object order; every track
// holding objects becomes one of the module's visual tracks.
std::vector<OpenPlaceholder> OpenPlaceholders(ProjektInfo* menu)
{
    std::vector<OpenPlaceholder> open;
    for (SampleInfo* track : TracksOf(menu)) {
        if (!FirstEntry<PlayListEntry>(&track->si_PlayListEntryList))
            continue;
        SetTrackMarks(track, GetTrackMarks(track) | kMenuVisualTracks);
        for (PlayListEntry* o : ObjectsOf(track))
            if (o->ple_PlaceHolder && !(o->ple_PlaceHolder->ph_Word & PLACE_HOLDER_FILLED))
                open.push_back({track, o});
    }
    return open;
}

// The movies a menu shows: those in a view or edited on disc that hold
// something and are not the disc maker's own.
std::vector<ProjektInfo*> MenuSourceMovies()
{
    std::vector<ProjektInfo*> movies;
    if (!SampleBase)
        return movies;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if ((p->pi_View || IsOnDiscEditingProject(p)) && !(p->pi_StateFlags & PI_STATE_DISC_MENU) &&
            GetLastUsedTrackIndex(p) >= 0)
            movies.push_back(p);
    return movies;
}

struct TrackSums {
    int32_t pictures = 0;
    int64_t pictureLength = 0, videoLength = 0;
};

TrackSums SumTrack(ProjektInfo* movie, SampleInfo* track, int32_t* counted)
{
    const auto longestPicture = static_cast<int64_t>(ProjektMillisecondsToSamples(movie, kLongestMainPictureMs));
    TrackSums sums;
    for (PlayListEntry* o : ObjectsOf(track)) {
        const bool linkedCopy = o->ple_LinkId != 0 && o->ple_Group == 0;
        if (linkedCopy || (o->ple_Flags & 0x80000))
            continue;
        const uint32_t media = ObjectMediaFlags(o);
        if (media & MF_PICTURE) {
            const bool large = o->ple_PI && o->ple_PI->pi_Res[0] >= kSmallestMainPicture &&
                               o->ple_PI->pi_Res[1] >= kSmallestMainPicture;
            if (large && LengthOf(o) <= longestPicture) {
                ++sums.pictures;
                sums.pictureLength += LengthOf(o);
                ++*counted;
            }
        } else if (media & MF_VIDEO) {
            sums.videoLength += LengthOf(o);
            ++*counted;
        }
    }
    return sums;
}

int32_t MenuTrackIndex(ProjektInfo* menu, const SampleInfo* track)
{
    int32_t index = 0;
    for (SampleInfo* t : TracksOf(menu)) {
        if (t == track)
            return index;
        ++index;
    }
    return -1;
}

// A picture of unknown shape (no aspect) counts as wide enough.
bool IsLandscape(PlayListEntry* o)
{
    const double aspect = GetScaledObjectAspect(o);
    return aspect <= 0.0 || aspect >= 1.0;
}

// From the object on, wrapping to the track's first: the first visual
// that is not narrower than high; none when the walk comes back.
PlayListEntry* NextLandscape(SampleInfo* track, PlayListEntry* from)
{
    for (PlayListEntry* o = NextEntry(from);; o = NextEntry(o)) {
        if (!o)
            o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList);
        if (o == from)
            return nullptr;
        if ((ObjectMediaFlags(o) & kMenuVisualMedia) && IsLandscape(o))
            return o;
    }
}

// A piece of a placeholder's excerpt: the object it is cut from and the
// stretch of it taken, in the movie's positions.
struct LoopPiece {
    PlayListEntry* object = nullptr;
    int32_t from = 0, to = 0;
};

// The stretch of the movie a placeholder wants: [start, end).
struct Excerpt {
    int32_t start = 0, end = 0;
};

// The piece of the main track for the excerpt, `length` being what the
// placeholder still wants; the excerpt moves to the object taken when the
// one at its start is a portrait. No object when the track has no fitting
// one.
LoopPiece FindLoopPiece(SampleInfo* track, int32_t last, Excerpt* excerpt, int32_t length)
{
    LoopPiece piece;
    PlayListEntry* o = FindObjectNearestStart(track, excerpt->start, false, kMenuVisualMedia);
    if (o && !IsLandscape(o)) {
        o = NextLandscape(track, o);
        if (o)
            *excerpt = {o->ple_StartZeit, std::min(last, o->ple_StartZeit + length)};
    }
    if (!o)
        return piece;
    piece.object = o;
    // A picture shows as long as the placeholder wants.
    if (ObjectMediaFlags(o) & MF_PICTURE) {
        piece.from = o->ple_StartZeit;
        piece.to = piece.from + length;
        return piece;
    }
    const int32_t wanted = std::max(0, excerpt->end - excerpt->start);
    if (LengthOf(o) > wanted) {
        piece.from = excerpt->start < o->ple_StartZeit ? o->ple_StartZeit
                     : excerpt->end > o->ple_EndZeit   ? o->ple_EndZeit - wanted
                                                       : excerpt->start;
    } else {
        piece.from = o->ple_StartZeit;
    }
    piece.to = piece.from + wanted;
    return piece;
}

// The clip of one piece as the menu shows it: without the movie's own
// placement and mirroring, so it takes the placeholder's. A movie edited on
// disc lends the clip its format; another one leaves it to the current
// project's.
bool MakeLoopClip(CVirtClip& clip, ProjektInfo* movie, const LoopPiece& piece)
{
    clip.SetModelProjekt(IsOnDiscEditingProject(movie) ? movie : nullptr);
    if (FAILED(clip.AppendObjectSection(piece.object, piece.from, piece.to)))
        return false;
    CEffFlags dropped = GeometryEffects();
    dropped.Clear(kEffectKeptInLoops);
    for (SampleInfo* track : TracksOf(clip.GetProjekt()))
        for (PlayListEntry* o : ObjectsOf(track)) {
            RemoveEffectIds(o, dropped);
            for (int32_t id = kFirstLoopMirrorEffect; id <= kLastLoopMirrorEffect; ++id)
                SFXSetPassive(o, id);
            ResetObjectEffects(o);
        }
    return true;
}

// Where and how large the placeholder shows its picture: its geometry
// effects, which the excerpt in its place takes over.
struct WindowPlacement {
    std::vector<std::pair<int32_t, int32_t>> effects; // active effect and its value
    uint32_t keepAspect = 0;

    explicit WindowPlacement(const PlayListEntry* placeholder) : keepAspect(placeholder->ple_Flags & PLE_KEEP_ASPECT)
    {
        for (int32_t id = 0; id < OBJECT_EFFECT_COUNT; ++id)
            if (IsGeometryEffect(id) && SFXIsActive(placeholder, id))
                effects.emplace_back(id, SFXGetValue(placeholder, id));
    }
    void GiveTo(PlayListEntry* o) const
    {
        for (const auto& [id, value] : effects)
            SFXSetValue(o, id, value, true);
        o->ple_Flags = (o->ple_Flags & ~PLE_KEEP_ASPECT) | keepAspect;
    }
};

PlayListEntry* ObjectStartingAt(SampleInfo* track, int32_t position)
{
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit == position)
            return o;
    return nullptr;
}

void FillPlaceholder(ProjektInfo* menu, const OpenPlaceholder& slot, ProjektInfo* movie, int32_t number, int32_t share)
{
    SampleInfo* track = FindMainVideoTrack(movie);
    if (!track)
        return;
    const PlayListEntry* firstObject = GetFirstTrackObject(track);
    const PlayListEntry* lastObject = GetLastTrackObject(track);
    const int32_t first = firstObject ? firstObject->ple_StartZeit : 0;
    const int32_t last = lastObject ? lastObject->ple_EndZeit : movie->pi_Size;
    // With fewer placeholders than movies a share holds no fraction: the
    // excerpt starts with the movie.
    double fraction = share > 0 ? double(number) / double(share) : 0.0;
    fraction -= std::floor(fraction);
    int32_t length = slot.object->ple_PlaceHolder->ph_Words[1] - slot.object->ple_PlaceHolder->ph_Words[0];
    Excerpt excerpt;
    excerpt.start = first + static_cast<int32_t>(fraction * double(last - first));
    excerpt.end = excerpt.start + length;
    if (excerpt.end > last)
        excerpt = {std::max(0, last - length), last};
    const auto oneFrame = static_cast<int32_t>(FramesToSamples(menu, 1.0));
    const int32_t trackIndex = MenuTrackIndex(menu, slot.track);
    int32_t placedEnd = slot.object->ple_StartZeit;
    const WindowPlacement window(slot.object);
    bool placed = false, hadEmptyPiece = false;
    while (length > 0) {
        const LoopPiece piece = FindLoopPiece(track, last, &excerpt, length);
        if (!piece.object)
            return;
        const int32_t taken = piece.to - piece.from;
        if (taken > 0) {
            CVirtClip clip;
            if (!MakeLoopClip(clip, movie, piece))
                return;
            const HRESULT put = placed ? clip.Paste(menu, placedEnd, trackIndex)
                                       : clip.Replace(slot.object, slot.track, menu, 64);
            if (FAILED(put))
                return;
            if (PlayListEntry* o = ObjectStartingAt(slot.track, placedEnd))
                window.GiveTo(o);
            placed = true;
            placedEnd += taken;
        } else if (hadEmptyPiece) {
            // A second empty piece would only start the search over again.
            return;
        } else {
            hadEmptyPiece = true;
        }
        if (taken >= length || length - taken < oneFrame)
            return;
        excerpt.start = taken < 1 ? 0 : excerpt.start + taken;
        length -= taken;
        excerpt.end = excerpt.start + length;
    }
}

} // namespace

SampleInfo* FindMainVideoTrack(ProjektInfo* movie)
{
    if (!movie)
        return nullptr;
    std::vector<SampleInfo*> tracks;
    std::vector<TrackSums> sums;
    int32_t counted = 0;
    for (SampleInfo* track : TracksOf(movie)) {
        tracks.push_back(track);
        sums.push_back(SumTrack(movie, track, &counted));
    }
    if (tracks.empty())
        return nullptr;
    size_t pictureTrack = 0, videoTrack = 0;
    for (size_t i = 1; i < sums.size(); ++i) {
        if (sums[i].pictureLength > sums[pictureTrack].pictureLength)
            pictureTrack = i;
        if (sums[i].videoLength > sums[videoTrack].videoLength)
            videoTrack = i;
    }
    if (sums[0].pictures > counted / 3)
        return tracks[0];
    const bool picturesWin = double(sums[videoTrack].videoLength) * 1.25 < double(sums[pictureTrack].pictureLength);
    return tracks[picturesWin ? pictureTrack : videoTrack];
}

void FillMenuPlaceholders(ProjektInfo* menu, const std::vector<ProjektInfo*>& movies)
{
    const std::vector<OpenPlaceholder> open = OpenPlaceholders(menu);
    if (movies.empty() || open.empty())
        return;
    const auto count = static_cast<int32_t>(movies.size());
    const auto placeholders = static_cast<int32_t>(open.size());
    const int32_t share = placeholders / count;
    int32_t movie = 0, number = 0;
    for (const OpenPlaceholder& slot : open) {
        const int32_t thisShare = share + (movie < placeholders % count ? 1 : 0);
        if (number >= thisShare && movie + 1 < count) {
            ++movie;
            number = 0;
        }
        FillPlaceholder(menu, slot, movies[static_cast<size_t>(movie)], number, share);
        ++number;
    }
    CreateUndoProjekt(menu);
}

namespace {

// A menu of the template's file name that the disc project file holds.
ProjektInfo* StoredDiscMenu(const char* templatePath)
{
    ProjektInfo* disc = CurrentDiscProject();
    if (!disc || !disc->pi_FileName[0])
        return nullptr;
    const std::string file = JoinPathString(disc->pi_DirName, disc->pi_FileName);
    if (!std::filesystem::is_regular_file(file))
        return nullptr;
    return LoadDiscProjectMovieByName(file.c_str(), GetFileNameString(templatePath).c_str(), 0);
}

} // namespace

extern "C" void* CBOpenMenu(const char* templatePath, void* movie, uint32_t flags)
{
    if (!templatePath || !*templatePath)
        return nullptr;
    const std::string name = LoadResStringDefault(kMenuNameTextId, "Menu");
    // A stored menu keeps the name it is found by in the disc project file.
    ProjektInfo* menu = StoredDiscMenu(templatePath);
    if (!menu) {
        char answer[2] = "?";
        menu = LoadProjectFileByType(templatePath, 0, 0, answer, kOpenTemplateFlags);
        if (menu && (flags & 1)) {
            RenameProjekt(menu, name.c_str());
            return menu;
        }
    }
    if (!menu)
        return nullptr;
    if (GetProjektEnd(menu, false) <= 0) {
        CloseProjekt(menu);
        return nullptr;
    }
    menu->pi_StateFlags &= ~PI_STATE_PLACE_HOLDERS_APPLIED;
    menu->pi_StateFlags |= PI_STATE_DISC_MENU;
    ApplyPlaceHolderIniFile(menu);
    if (!(menu->pi_StateFlags & PI_STATE_PLACE_HOLDERS_APPLIED))
        return menu;
    std::string folder = DiscMenuFolder();
    const std::string unique = MakeUniqueMovieName(name, true, true, folder);
    RenameProjekt(menu, unique.c_str());
    StrCopySafe(menu->pi_DirName, folder.c_str(), sizeof menu->pi_DirName);
    SetProjectNamed(menu, 0);
    auto* source = static_cast<ProjektInfo*>(movie);
    FillMenuPlaceholders(menu, source ? std::vector<ProjektInfo*>{source} : MenuSourceMovies());
    return menu;
}
