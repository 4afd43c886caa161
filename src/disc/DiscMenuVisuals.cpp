#include "disc/DiscMenus.h"

#include "disc/DiscExporterSupport.h"
#include "disc/DiscMakerModule.h"
#include "disc/DiscMenuMediaInfo.h"
#include "disc/DiscMenuLoops.h"
#include "disc/DiscTypes.h"

#include "core/InfoException.h"
#include "core/Logger.h"
#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "model/EffectValues.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "pictures/PictureFiles.h"
#include "shell/WorkFolders.h"
#include "video/FxHostRecord.h"
#include "video/ObjectLengths.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Insert flags of the module's items: no redraw, cursor, explorer marks or
// disc fill, the format left as it is; a background keeps its track, a
// visual its own sound or none.
constexpr uint32_t kBackgroundInsertFlags = 0x4101461;
constexpr uint32_t kVisualWithSoundFlags = 0x4102461;
constexpr uint32_t kVisualWithoutSoundFlags = 0x410a461;
constexpr uint32_t kAudioInsertFlags = 0x100461;
constexpr uint32_t kOverlayInsertFlags = 0x4100461;
// The effects a background or overlay picture goes without: the picture
// effect overlay and the anti-cropping.
constexpr int32_t kOverlayEffect = 77, kAntiCroppingEffect = 84;
constexpr uint32_t kMenuPieceMedia = MF_VIDEO | MF_PICTURE;

// The times of an insert record as menu positions: source start on a
// frame, lengths ended on a frame; a visual's place on a frame and its
// length 0 up to the menu's end, audio's place and length as given.
struct InsertTimes {
    int32_t position, sourceStart, content, length;
};

InsertTimes ReadInsertTimes(ProjektInfo* menu, const TInsertInfo& i, bool visual)
{
    const int32_t place = DiscTimeToPosition(i.position, menu);
    int32_t length = DiscTimeToPosition(i.itemLength, menu);
    if (visual && length == 0)
        length = menu->pi_Size - place;
    return {visual ? SnapToVideoFrame(menu, place, 0) : place,
            SnapToVideoFrame(menu, DiscTimeToPosition(i.sourceStart, menu), 0),
            SnapToVideoFrame(menu, DiscTimeToPosition(i.contentLength, menu), 1),
            length == 0 ? 0 : SnapToVideoFrame(menu, length, 1)};
}

PlayListEntry* LastObjectOf(SampleInfo* track)
{
    PlayListEntry* last = nullptr;
    for (PlayListEntry* o : ObjectsOf(track))
        last = o;
    return last;
}

bool TrackFreeAt(SampleInfo* track, int32_t position)
{
    for (PlayListEntry* o : ObjectsOf(track))
        if (o->ple_StartZeit <= position && o->ple_EndZeit > position)
            return false;
    return true;
}

// From the last used track on, the first one with nothing at the position;
// track 0 when none is used.
int32_t FreeMenuTrack(ProjektInfo* menu, int32_t position)
{
    const int32_t last = GetLastUsedTrackIndex(menu);
    if (last < 0)
        return 0;
    for (int32_t index = last; index < menu->pi_SampleInfoCount; ++index)
        if (TrackFreeAt(GetProjektTrackAt(menu, index), position))
            return index;
    THROW_INFO_EXCEPTION_TEXT(E_FAIL, "too many tracks");
}

// The file on the menu's track; its sound comes along only when asked.
PlayListEntry* InsertMenuFile(ProjektInfo* menu, const char* path, int32_t track, int32_t position, uint32_t mode,
                              uint32_t insertFlags)
{
    PlayListEntry* o = AddFileToArrangement(path, path, track, position, menu, mode, 1, 0, insertFlags, -1);
    RequireThat(o, E_FAIL);
    return o;
}

// The object's length on the menu; a video may play longer than its
// material (its loop fills the rest).
void SetMenuItemLength(ProjektInfo* menu, PlayListEntry* o, int32_t length)
{
    if (length <= 0)
        return;
    if (!SetObjectLength(menu, o, length, false, true))
        o->ple_EndZeit = o->ple_StartZeit + length;
    o->ple_TempEndZeit = o->ple_EndZeit;
}

// Cut by the source start, moved back to where it was, played for the
// content length (repeated with the loop) and lasting the item length.
void FitMenuItem(ProjektInfo* menu, PlayListEntry* o, int32_t sourceStart, int32_t content, int32_t length, bool loop)
{
    if (sourceStart > 0) {
        ShiftObjectStart(o, sourceStart, menu);
        ShiftObjectInTime(o, -sourceStart, menu);
    }
    if (content > 0 && content < length) {
        SetMenuItemLength(menu, o, content);
        if (loop)
            LoopObjectRange(o);
    }
    SetMenuItemLength(menu, o, length);
}

void MakeMaskLayer(PlayListEntry* o)
{
    o->ple_VideoFXFlags[0] |= PLE_VFX0_ALPHA;
    SetObjectPlayDirection(o, 0);
    o->ple_Flags |= PLE_USER_DIRECTION;
}

void DropOverlayEffects(PlayListEntry* o)
{
    SFXSetPassive(o, kOverlayEffect);
    SFXSetPassive(o, kAntiCroppingEffect);
}

// The movie's pieces from its main video track copied behind each other
// onto the menu's track: still frames stretched over the item, moving
// video as it plays, again from the start while the loop asks for more.
void InsertMovieVisual(ProjektInfo* menu, SampleInfo* target, ProjektInfo* movie, bool moving, int32_t sourceStart,
                       int32_t content, int32_t position, int32_t length, bool loop)
{
    SampleInfo* main = FindMainVideoTrack(movie);
    if (!main)
        return;
    const int32_t frame = static_cast<int32_t>(FramesToSamples(menu, 1));
    int32_t n = sourceStart, p = content;
    while (p > 0) {
        PlayListEntry* source = nullptr;
        for (PlayListEntry* o : ObjectsOf(main))
            if (o->ple_StartZeit <= n && o->ple_EndZeit > n && (ObjectMediaFlags(o) & kMenuPieceMedia))
                source = o;
        if (!source)
            return;
        const int32_t piece = std::min(n + p, source->ple_EndZeit) - n;
        const PlayListEntry* last = LastObjectOf(target);
        const int32_t place = last ? last->ple_EndZeit : position;
        PlayListEntry* copy = DuplicatePlayListEntry(source);
        RequireThat(copy, E_FAIL);
        copy->ple_Flags &= ~PLE_SELECTED;
        InsertObjectSorted(copy, target, true);
        ShiftObjectStart(copy, n - copy->ple_StartZeit, menu);
        ShiftObjectInTime(copy, place - copy->ple_StartZeit, menu);
        if (!moving) {
            SetMenuItemLength(menu, copy, std::max(frame, 1));
            LoopObjectRange(copy);
            SetMenuItemLength(menu, copy, length);
            return;
        }
        const int32_t snapped = SnapToVideoFrame(menu, piece, 1);
        if (p < snapped) {
            SetMenuItemLength(menu, copy, p);
            LoopObjectRange(copy);
        }
        SetMenuItemLength(menu, copy, snapped);
        if (piece < p) {
            n += piece;
            p -= piece;
        } else if (place + p < position + length && loop) {
            n = sourceStart;
            p = content;
        } else {
            return;
        }
    }
}

// A bitmap of the module as a Windows bitmap file in the temporary folder.
std::string SaveMenuBitmap(const TDibHeader* bitmap, const char* name)
{
    std::string folder;
    RequireThat(SUCCEEDED(GetPathSettingStr(kWorkFolderTemp, nullptr, &folder, 0)) && !folder.empty(), E_FAIL);
    const std::string path = folder + (folder.back() == '/' ? "" : "/") + name;
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(bitmap);
    const size_t palette = header->biCompression == BI_BITFIELDS ? 12
                           : header->biBitCount <= 8
                               ? 4 * (header->biClrUsed ? header->biClrUsed : 1u << header->biBitCount)
                               : 4 * header->biClrUsed;
    const auto* bits = reinterpret_cast<const BYTE*>(bitmap) + (header->biSize ? header->biSize : 40) + palette;
    RequireThat(SaveDibAsBmp(path, header, bits), E_FAIL);
    return path;
}

// A bitmap file laid over the menu on its track from the loop start on.
PlayListEntry* InsertMenuOverlay(ProjektInfo* menu, const std::string& file, int32_t track, int32_t loopStart)
{
    PlayListEntry* o = InsertMenuFile(menu, file.c_str(), track, loopStart, 0, kOverlayInsertFlags);
    // The picture's tracks are locked, so that editing the menu in the
    // arranger leaves them as the module laid them.
    SampleInfo* overlay = GetProjektTrackAt(menu, track);
    SetTrackMarks(overlay, GetTrackMarks(overlay) | kMenuPictureTracks);
    overlay->si_Flags |= SI_LOCKED;
    DropOverlayEffects(o);
    return o;
}

} // namespace

extern "C" int CBAddMenuVisual(void* project, const TMenuVisual* visual, const TInsertInfo* insert)
{
    try {
        ProjektInfo* menu = ListedMenu(project);
        if (!menu || !visual || !insert)
            return 1;
        const TMenuVisual v = CheckedMenuRecord(visual, "wrong TMenuVisual::cbSize");
        const TInsertInfo i = CheckedMenuRecord(insert, "wrong TInsertInfo::cbSize");
        const InsertTimes t = ReadInsertTimes(menu, i, true);
        const int32_t position = t.position, sourceStart = t.sourceStart, content = t.content, length = t.length;
        const int32_t trackIndex = FreeMenuTrack(menu, position);
        SampleInfo* track = GetProjektTrackAt(menu, trackIndex);
        RequireThat(track, E_FAIL);
        PlayListEntry* inserted = nullptr;
        if (v.sourceKind == 0) {
            const auto* path = static_cast<const char*>(v.source);
            if (!path || !*path)
                return 1;
            if (v.background && !v.mask) {
                inserted = InsertMenuFile(menu, path, trackIndex, position, 2,
                                          SeriesInsertFlags(kBackgroundInsertFlags));
                FitMenuItem(menu, inserted, sourceStart, content, length, i.loop != 0);
            } else {
                inserted = InsertMenuFile(menu, path, trackIndex, position, 0,
                                          v.insertMode ? kVisualWithSoundFlags : kVisualWithoutSoundFlags);
                FitMenuItem(menu, inserted, sourceStart, content, length, i.loop != 0);
                if (v.mask)
                    MakeMaskLayer(inserted);
            }
            SetTrackMarks(track, GetTrackMarks(track) | (v.background ? kMenuBackgroundTracks : kMenuVisualTracks));
        } else {
            auto* movie = static_cast<ProjektInfo*>(const_cast<void*>(v.source));
            RequireThat(movie && IsVIPInList(movie), E_INVALIDARG);
            InsertMovieVisual(menu, track, movie, v.moving != 0, sourceStart, content, position, length, i.loop != 0);
            SetTrackMarks(track, GetTrackMarks(track) | kMenuVisualTracks);
            inserted = LastObjectOf(track);
        }
        if (inserted && v.background)
            DropOverlayEffects(inserted);
        MarkProjektChanged(menu, __FILE__, __LINE__);
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBAddMenuVisual");
    }
}

extern "C" int CB_AddMenuAudio(void* project, const char* path, const TInsertInfo* insert)
{
    try {
        ProjektInfo* menu = ListedMenu(project);
        if (!menu || !insert)
            return 1;
        const TInsertInfo i = CheckedMenuRecord(insert, "wrong TInsertInfo::cbSize");
        if (!path || !*path)
            return 0;
        const InsertTimes t = ReadInsertTimes(menu, i, false);
        PlayListEntry* inserted = InsertMenuFile(menu, path, FreeMenuTrack(menu, t.position), t.position, 0,
                                                 kAudioInsertFlags);
        PlayListEntry* sound = KeepSoundOfInsertedFile(menu, inserted);
        if (!sound) {
            LogPrintf(DiscMakerLogLevel(), "%sCB_AddMenuAudio: PLE contains no audio (%s)!", kDiskMakerPrefix, path);
            return 0;
        }
        SampleInfo* track = FindTrackOfObject(sound);
        SetTrackMarks(track, GetTrackMarks(track) | kMenuVisualTracks);
        if (i.loop)
            LoopObjectRange(sound);
        FitMenuItem(menu, sound, t.sourceStart, t.content, t.length, i.loop != 0);
        MarkProjektChanged(menu, __FILE__, __LINE__);
        return 0;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CB_AddMenuAudio");
    }
}

extern "C" int CBSetMenuPicture(void* project, const TDibHeader* picture, const TDibHeader* alpha)
{
    try {
        ProjektInfo* menu = ListedMenu(project);
        if (!menu)
            return 1;
        const std::string pictureFile = picture ? SaveMenuBitmap(picture, "_MenuPicture_.bmp") : std::string();
        const std::string alphaFile = alpha ? SaveMenuBitmap(alpha, "_MenuAlpha_.bmp") : std::string();
        TDiscMenuInfo info{};
        info.cbSize = sizeof info;
        const int result = CBGetMenuInfo(menu, &info);
        if (result != 0)
            return result;
        const int32_t loopStart = DiscTimeToPosition(info.loopStart, menu);
        const int32_t end = DiscTimeToPosition(info.length, menu);
        const int32_t tracks = menu->pi_SampleInfoCount;
        int32_t used = GetLastUsedTrackIndex(menu);
        PlayListEntry* mask = nullptr;
        if (alpha) {
            if (used >= tracks - 2)
                THROW_INFO_EXCEPTION_TEXT(E_FAIL, "too many tracks");
            mask = InsertMenuOverlay(menu, alphaFile, tracks - 2, loopStart);
            if (mask->ple_PI)
                mask->ple_PI->pi_AspectRatio = menu->pi_AspectRatio;
            MakeMaskLayer(mask);
            used = tracks - 2;
        }
        if (picture) {
            if (used >= tracks - 1)
                THROW_INFO_EXCEPTION_TEXT(E_FAIL, "too many tracks");
            PlayListEntry* shown = InsertMenuOverlay(menu, pictureFile, tracks - 1, loopStart);
            SetMenuItemLength(menu, shown, end - shown->ple_StartZeit);
            if (mask)
                SetMenuItemLength(menu, mask, end - mask->ple_StartZeit);
        }
        MarkProjektChanged(menu, __FILE__, __LINE__);
        return result;
    } catch (const CInfoException& e) {
        return MenuCallbackFailed(e, "CBSetMenuPicture");
    }
}
