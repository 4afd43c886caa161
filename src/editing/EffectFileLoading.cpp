/*
 * Reads an effect file chunk by chunk and gives what it holds to one target object. The chunk that
 * names the file's kind also carries its version, so it has to come before the object lists that
 * are decoded with it. A plain file fills a detached effect set, which is handed to the target
 * once the walk has succeeded; a file with a group block loads whole objects into the arrangement
 * and then shifts and stretches them around the target. The range to fill can be set beforehand
 * per object; a load that places effects or a group uses it up. The entry points at the end open
 * and close the file around this work.
 */
#include "editing/EffectFileLoading.h"

#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/EffectFiles.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/VideoEffects.h"
#include "video/ObjectGeometry.h"

#include "audiofx/AudioFXSlots.h"
#include "core/File.h"
#include "core/Logger.h"
#include "model/AudioLock.h"
#include "core/RecordFields.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/ObjectExtras.h"
#include "model/Groups.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/TitleServices.h"
#include "model/TrackOperations.h"
#include "core/PathNames.h"
#include "projectfiles/ObjectGroups.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/SampleRateAdaptation.h"
#include "model/Queries.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/ViewServices.h"
#include "audio/ShellServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/PictureServices.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kDefaultEffectsVersion = 8;
constexpr uint32_t kMoveFlags = 20;
constexpr FOURCC FORM_AUFX = mmioFOURCC('A', 'U', 'F', 'X');
constexpr int kOeffVersionOffset = 220;
constexpr int kSpeedFactorOffset = 272;
constexpr int kTempoFactorOffset = 280;

// Keyed by the object's address, so an entry must be erased before that address can belong to
// another object. The map is made on first use.
std::map<const PlayListEntry*, std::pair<int32_t, int32_t>>& PendingRanges()
{
    static std::map<const PlayListEntry*, std::pair<int32_t, int32_t>> ranges;
    return ranges;
}

bool NearZero(double value) { return std::fabs(value) < 1e-6; }

// The records of one object of a single-object effect file, read into a
// detached effect set under the file's header.
class SingleObjectRead {
public:
    // Keeps the pointers without owning them: the file must stay open and the target alive while
    // chunks are read. The arrangement may be null.
    SingleObjectRead(HMMIO file, const char* path, PlayListEntry* target, ProjektInfo* movie)
        : m_file(file), m_path(path), m_target(target), m_movie(movie)
    {
    }

    // False when a fixed record ends early.
    bool Chunk(const MMCKINFO& ck, int32_t fileVersion)
    {
        const VideoEffectsVersionBlock version{fileVersion};
        switch (ck.ckid) {
        case CK_OEFA: {
            int32_t values[OBJECT_EFFECT_COUNT];
            // The target's present values are laid down first and the chunk is read over them, so
            // a chunk of only 8 bytes replaces values 0 and 1 and leaves the others as the target
            // has them.
            FillFileEffectArray(m_target, values);
            uint8_t r[FILE_EFFECT_ARRAY_SIZE];
            for (int i = 0; i < OBJECT_EFFECT_COUNT; ++i)
                PutU32(r, 4 * i, static_cast<uint32_t>(values[i]));
            if (!ReadWhole(ck, r, FILE_EFFECT_ARRAY_SIZE))
                return false;
            for (int i = 0; i < OBJECT_EFFECT_COUNT; ++i)
                values[i] = GetI32(r, 4 * i);
            effects.ReadFileEffectArray(values, &version);
            break;
        }
        case CK_OEFC: {
            uint8_t r[FILE_EFFECT_FLAGS_SIZE];
            FillFileEffectFlags(m_target, r, true);
            if (!ReadWhole(ck, r, FILE_EFFECT_FLAGS_SIZE))
                return false;
            effects.ReadFileEffectFlags(r, FILE_EFFECT_FLAGS_SIZE);
            break;
        }
        case CK_OEFF: {
            uint8_t r[FILE_EFFECTS_SIZE];
            FillFileEffects(m_target, r, true, false);
            if (!ReadWhole(ck, r, FILE_EFFECTS_SIZE))
                return false;
            // An object outside an arrangement has no picture size to offer, so 0 by 0 is passed
            // on.
            const int32_t w = m_movie ? m_movie->pi_Res[0] : 0, h = m_movie ? m_movie->pi_Res[1] : 0;
            effects.ReadFileEffectFlags(r, FILE_EFFECTS_SIZE, &version, w, h);
            effectsVersion = GetI32(r, kOeffVersionOffset);
            break;
        }
        case CK_OBJC: {
            uint8_t r[FILE_OBJECT_SIZE];
            PrefillFileObject(r);
            if (!ReadWhole(ck, r, FILE_OBJECT_SIZE))
                return false;
            // The two factors multiply, and one near zero counts as 1: speed 2.0 with tempo 0
            // gives 2.0, speed 0 with tempo 1.5 gives 1.5. With both near zero audioTimeFactor is
            // left alone.
            const double speed = GetDouble(r, kSpeedFactorOffset), tempo = GetDouble(r, kTempoFactorOffset);
            if (!(NearZero(speed) && NearZero(tempo))) {
                audioTimeFactor = NearZero(speed) ? 1.0 : speed;
                if (!NearZero(tempo))
                    audioTimeFactor *= tempo;
            }
            effects.ReadFileObject(r, FILE_OBJECT_SIZE, &version);
            break;
        }
        case CK_ORUL: {
            CurveReadContext context;
            context.fileVersion = fileVersion;
            // A header that yields no curve is passed over, and a curve the effect set does not
            // take is no failure either; the walk goes on in both cases.
            if (RubberCurve* curve = ReadCurveHeader(ck, m_path, m_file, context))
                (void)effects.ReadRubberBand(curve, &version);
            break;
        }
        case CK_ORUP: {
            CurveReadContext context;
            context.fileVersion = fileVersion;
            (void)ReadSetCurvePoint(&effects.curves, &effects.curveCount, ck, m_path, m_file, context);
            break;
        }
        case CK_TITL: {
            // The file's title settings over the target's own, which keeps its text.
            TitleData* title = TargetTitle();
            if (!title)
                return true;
            // Starts from zeros and not from the target's values, so the fields a short title
            // record lacks are decoded from zero bytes.
            uint8_t r[TITLE_RECORD_SIZE] = {};
            if (!ReadWhole(ck, r, TITLE_RECORD_SIZE))
                return false;
            TitleData record{};
            DecodeTitleRecord(r, TITLE_RECORD_SIZE, &record);
            // The title service gets the first chance to take the record; if it declines, the
            // record is decoded straight into the target's title data.
            if (!GetTitleServices().SetTitleDataFromRecord(m_target, record, false))
                DecodeTitleRecord(r, TITLE_RECORD_SIZE, title);
            return true;
        }
        case CK_OPIC: {
            // A title takes the file's motion and background; other objects
            // keep their own turns.
            if (!(ObjectMediaFlags(m_target) & MF_TITLE))
                return true;
            uint8_t r[PICTURE_FLAGS_RECORD_SIZE];
            EncodePictureFlagsRecord(*m_target, r);
            if (!ReadWhole(ck, r, PICTURE_FLAGS_RECORD_SIZE))
                return false;
            // Decoding overwrites the flags, so the target's own are kept aside and merged
            // afterwards: bits inside the mask come from the file, the others from the object.
            // With a mask of 0x0C, own flags 0x05 and file flags 0x0A, the result is 0x01 | 0x08 =
            // 0x09.
            const uint32_t own = m_target->ple_PictureFlags;
            DecodePictureFlagsRecord(r, m_target);
            m_target->ple_PictureFlags = (own & ~TITLE_LOOK_PICTURE_FLAGS) |
                                         (m_target->ple_PictureFlags & TITLE_LOOK_PICTURE_FLAGS);
            return true;
        }
        case CK_TTXT: {
            // An empty text chunk leaves the target's words as they are; it does not clear them.
            if (!TargetTitle() || ck.cksize == 0)
                return true;
            std::vector<uint8_t> text(ck.cksize);
            if (!ReadWhole(ck, text.data(), LONG(text.size())))
                return false;
            (void)SetTitleText(m_target, text.data(), int32_t(text.size()));
            return true;
        }
        case CK_OBDX:
        case CK_NODX: {
            // The extra chunk goes directly onto the target. Only a damaged one ends the load; any
            // other outcome lets the walk continue.
            ProjectReadState state;
            state.fileName = m_path;
            return LoadObjectExtraChunk(m_file, ck, m_movie, m_target, state) != ChunkRead::Damaged;
        }
        case FOURCC_LIST:
            // The object's audio effect slots go onto the target as they are.
            if (ck.fccType == FORM_AUFX)
                return GetShellServices().LoadObjectAudioEffects(m_file, ck, m_target, m_movie);
            return true;
        // Chunks of other kinds are skipped without error, so a file may carry records this reader
        // does not know.
        default: return true;
        }
        // Reached only by the cases that leave the switch with break, which are those that read
        // into the effect set. Title, picture, text, extra and audio records return earlier
        // because they change the target itself.
        read = true;
        return true;
    }

    CVideoEffects effects;
    int32_t effectsVersion = kDefaultEffectsVersion;
    // Stays 0.0 when the object record names neither speed nor tempo.
    double audioTimeFactor = 0.0;
    bool read = false; // any effect record was met

private:
    // The target's title record, made when it has none yet (null without memory).
    TitleData* TargetTitle()
    {
        // Creating the title data can fail, so it is fetched again afterwards instead of being
        // taken for granted.
        if (!GetTitleData(m_target))
            (void)CreateTitleData(m_target);
        return GetTitleData(m_target);
    }
    // A record shorter than its kind keeps the pre-filled rest.
    bool ReadWhole(const MMCKINFO& ck, void* record, LONG size)
    {
        return ReadChunkData(m_file, ck, record, size) == MMSYSERR_NOERROR;
    }

    HMMIO m_file;
    const char* m_path;
    PlayListEntry* m_target;
    ProjektInfo* m_movie;
};

// LIST phys of a group file: the media of its objects, loaded as a movie's.
bool LoadGroupMedia(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, const char* path, uint32_t mediaFlags)
{
    // The records are gathered completely before any medium is loaded, so a damaged record rejects
    // the list while the arrangement's media are still untouched.
    std::vector<PhysicalFileRecord> records;
    bool complete = true;
    WalkChunks(file, list, [&](const MMCKINFO& sub) {
        if (sub.ckid != CK_FILE)
            return true;
        PhysicalFileRecord record;
        if (!ReadPhysicalFileRecord(file, sub, &record)) {
            complete = false;
            return false;
        }
        CompleteFileRecordNames(&record);
        records.push_back(record);
        return true;
    });
    if (!complete)
        return false;
    ResetMediaFileNumbers();
    // Without an installed loader the list still counts as read, and the loader's own result does
    // not decide whether the group is loaded.
    if (const auto& load = GetProjectFileServices().LoadPhysicalFiles)
        (void)load(movie, records, path, nullptr, mediaFlags | 2);
    return true;
}

// Unlinks the object, gives back its media and frees it.
void RemoveFromArrangement(ProjektInfo* movie, PlayListEntry* object)
{
    // The track is needed to unlink the object. An object that is not on a track of this very
    // arrangement is left alone.
    SampleInfo* track = nullptr;
    if (FindVIPOfObjectEx(object, &track) != movie || !track)
        return;
    RemovePlayListEntry(track, object);
}

// Effects of a file given to the target: added (a clip-effect or title
// style is remembered, so that the next style can take it back) or
// replacing its own.
void GiveEffectsToTarget(CVideoEffects& effects, PlayListEntry* target, int addMode, bool style, const char* path)
{
    // Only the value 1 adds; any other mode replaces the target's effects.
    if (addMode != 1) {
        effects.SetPLEVideoEffects(target, true);
        return;
    }
    if (style)
        (void)SetAppliedEffectFile(target, effects, path, APPLIED_CLIP_EFFECT);
    effects.AddToPLEVideoEffects(target);
}

// The objects of a group file inserted around the target (the group's
// leader gives the target its effects and is removed again).
void PlaceGroupAroundTarget(ProjektInfo* movie, PlayListEntry* target, std::vector<PlayListEntry*> loaded,
                            int32_t fileRate, bool antiCropping, int addMode, bool style, const char* path)
{
    if (loaded.empty() || !movie)
        return;
    // Must come before the offsets and lengths below are worked out, because those compare the
    // loaded objects' times with the target's.
    AdaptObjectsToSampleRate(loaded, fileRate, movie);
    for (PlayListEntry* o : loaded)
        if (ObjectMediaFlags(o) & MF_VIDEO_PICTURE_TITLE_MASK) {
            // The inserted visual objects take over the anti-cropping state the target had before
            // the file was read, whatever their own was.
            if (antiCropping)
                SFXSetActive(o, RFX_ANTI_CROPPING);
            else
                SFXSetPassive(o, RFX_ANTI_CROPPING);
        }
    // A transition video's companion: its objects give their curves to the
    // object after the transition and go.
    if (GetTitleServices().TakeCompanionObjects(movie, target, path, loaded.data(),
                                                static_cast<int32_t>(loaded.size()))) {
        for (PlayListEntry* o : loaded)
            RemoveFromArrangement(movie, o);
        return;
    }
    // The first object marked as leader is taken out of the list, so the loops below handle only
    // the objects that stay. Erasing invalidates the iterator, hence the break straight after it.
    PlayListEntry* leader = nullptr;
    for (auto it = loaded.begin(); it != loaded.end(); ++it)
        if ((*it)->ple_ObjectGroupLeader == 1) {
            leader = *it;
            loaded.erase(it);
            break;
        }
    if (FileExists(SetFileExtensionString(path, ".cfx").c_str()) && !HasExtension(path, ".cfx")) {
        // The clip style that uses the objects belongs to the video style
        // feature; the inserted objects do not stay.
        if (leader)
            RemoveFromArrangement(movie, leader);
        for (PlayListEntry* o : loaded)
            RemoveFromArrangement(movie, o);
        return;
    }
    int32_t rangeStart, rangeEnd;
    // Each end falls back separately: a pending range of 1000 and -1 on an object from 500 to 5000
    // gives 1000 to 5000.
    GetPendingObjectRange(target, &rangeStart, &rangeEnd);
    rangeStart = rangeStart >= 0 ? rangeStart : target->ple_StartZeit;
    rangeEnd = rangeEnd >= 0 ? rangeEnd : target->ple_EndZeit;
    int32_t trackOffset = 0, startOffset = 0, lengthChange = 0;
    if (leader) {
        // The target steps into the leader's place. The loaded members carry the same group id, so
        // the target has to take it over before the leader is cleared and freed. The group word
        // comes along because it holds the option bits.
        target->ple_ObjectGroupLeader = 1;
        target->ple_ObjectGroupId = leader->ple_ObjectGroupId;
        target->ple_ObjectGroupWord = leader->ple_ObjectGroupWord;
        CVideoEffects effects;
        effects.ReadFromPLE(leader, 0x10000000 | (HasObjectOption(leader, OBJECT_OPTION_RUBBERALIGN) ? 0x10 : 0));
        LogPrintf(2, "%s(%ld) LoadObjectEffectsFromFile info - fx loaded from %s:\n", __FILE__,
                  static_cast<long>(__LINE__), path ? path : "");
        effects.Trace();
        GiveEffectsToTarget(effects, target, addMode, style, path);
        // A title takes the leader's look; its words stay.
        if (ObjectMediaFlags(target) & MF_TITLE)
            GetTitleServices().TakeTitleLook(target, leader);
        // Counts how many tracks the members must move down. If the target lies above the leader,
        // the target moves down instead and the members stay: with the target on track 1, the
        // leader on 3 and 6 tracks, the offset is -2, the room is 4, so the target moves 2 tracks
        // down and the offset becomes 0.
        trackOffset = GetTrackIndexOfObject(movie, target) - GetTrackIndexOfObject(movie, leader);
        if (trackOffset < 0) {
            const int32_t room = movie->pi_SampleInfoCount - 1 - GetTrackIndexOfObject(movie, target);
            MoveObject(movie, 0, std::min(-trackOffset, std::max(room, 0)), target, kMoveFlags);
            trackOffset = 0;
        }
        // Members are not shifted to an earlier time. For a range of 1000 to 3000 and a leader
        // from 1500 to 2500 the offset would be -500, so the range becomes 1500 to 3500 with its
        // length kept, the offset becomes 0 and the length change is 2000 - 1000 = 1000.
        startOffset = rangeStart - leader->ple_StartZeit;
        if (startOffset < 0) {
            rangeStart = leader->ple_StartZeit;
            rangeEnd -= startOffset;
            startOffset = 0;
        }
        lengthChange = (rangeEnd - rangeStart) - (leader->ple_EndZeit - leader->ple_StartZeit);
        // Everything needed from the leader has been read by now; the removal frees it, so it must
        // not be touched after this block.
        leader->ple_ObjectGroupId = 0;
        leader->ple_ObjectGroupLeader = 0;
        RemoveFromArrangement(movie, leader);
    }
    // The members copy this number below, so the target needs one that is not 0 first.
    if (target->ple_Group == 0)
        target->ple_Group = FindFreeGroupNumber();
    // Each track's stretchable objects share the length change.
    std::map<int32_t, int32_t> stretchable;
    for (PlayListEntry* o : loaded)
        if (!IsFixedLengthObject(o))
            ++stretchable[GetTrackIndexOfObject(movie, o)];
    // Whole-number division: a change of 1001 over two stretchable objects gives 500 each and the
    // odd sample is dropped. A track with no stretchable object divides by 1, which avoids a
    // division by zero.
    auto share = [&](int32_t track) { return lengthChange / std::max(stretchable[track], 1); };
    // The shares are fixed before anything is placed, because placing can move an object to
    // another track, where a fresh lookup would find a different count.
    std::map<PlayListEntry*, int32_t> shareOf;
    for (PlayListEntry* o : loaded)
        shareOf[o] = share(GetTrackIndexOfObject(movie, o));
    for (PlayListEntry* o : loaded) {
        PlaceInsertedObject(movie, o, trackOffset, startOffset, shareOf[o], lengthChange, target);
        o->ple_Flags |= PLE_REDRAW;
        o->ple_Group = target->ple_Group;
        if (style)
            o->ple_Flags2 |= PLE2_STYLE_WIZARD;
    }
    // A stretched object pushes the later stretchable members of its group
    // on its track along by what it grew.
    for (PlayListEntry* p : loaded) {
        if (IsFixedLengthObject(p) || p->ple_ObjectGroupId == 0)
            continue;
        // The pushes add up along the track: with stretchable members A, B and C and a share of
        // 500, A pushes B and C by 500 and B pushes C by another 500, so C ends up 1000 later. A
        // negative share pulls them back in the same way.
        for (PlayListEntry* z = NextEntry(p); z; z = NextEntry(z))
            if (z->ple_ObjectGroupId == p->ple_ObjectGroupId && !IsFixedLengthObject(z))
                MoveObject(movie, shareOf[p], 0, z, kMoveFlags);
    }
}

// A title draws itself anew with the settings a file gave it, a ticker's
// text aligned left.
void RefreshLoadedTitle(PlayListEntry* object)
{
    if (!(ObjectMediaFlags(object) & MF_TITLE))
        return;
    (void)GetTitleServices().LeftAlignTickerTitle(object);
    // Frames drawn with the earlier settings would otherwise still be shown from the cache.
    GetPictureServices().InvalidateObjectFrameCache(object, 1);
}

// The chunks that carry the file header. CK_MAFX is tested apart by the caller, since it ends the
// walk and its content is not read as a header.
bool IsKindChunk(FOURCC id)
{
    return id == CK_SIFX || id == CK_SAFX || id == CK_S3FX || id == CK_STFX || id == CK_SCFX;
}

} // namespace

// Remembers the range the next load should fill instead of the object's own. A single negative end
// is stored and means the object's own value at that end; two negative ends remove the entry.
void SetPendingObjectRange(PlayListEntry* object, int32_t start, int32_t end)
{
    if (!object)
        return;
    if (start < 0 && end < 0)
        PendingRanges().erase(object);
    else
        PendingRanges()[object] = {start, end};
}

// Gives -1 for both ends when nothing is pending, which callers take as "use the object's own
// times". A null object gives the same, since null is never stored as a key.
void GetPendingObjectRange(const PlayListEntry* object, int32_t* start, int32_t* end)
{
    const auto found = PendingRanges().find(object);
    *start = found == PendingRanges().end() ? -1 : found->second.first;
    *end = found == PendingRanges().end() ? -1 : found->second.second;
}

// An option counts when its bit is set in the group word or its keyword stands anywhere in the
// object's name, in capitals: "Logo LOOP" loops even with the bit clear. An option outside the
// list has no keyword, so only its bit decides.
bool HasObjectOption(const PlayListEntry* object, uint32_t option)
{
    if (!object)
        return false;
    const char* keyword = option == OBJECT_OPTION_SINGLE        ? "SINGLE"
                          : option == OBJECT_OPTION_RIGHTALIGN  ? "RIGHTALIGN"
                          : option == OBJECT_OPTION_LOOP        ? "LOOP"
                          : option == OBJECT_OPTION_RUBBERALIGN ? "RUBBERALIGN"
                          : option == OBJECT_OPTION_KEEPAR      ? "KEEPAR"
                                                                : nullptr;
    // The name field need not end in a zero, so it is copied into a buffer one byte longer, which
    // strstr can search without running past the end.
    char name[sizeof object->ple_Name + 1] = {};
    std::memcpy(name, object->ple_Name, sizeof object->ple_Name);
    return (static_cast<uint32_t>(object->ple_ObjectGroupWord) & option) || (keyword && std::strstr(name, keyword));
}

// Objects that take no share of a length change. A group leader is never one of them, whatever its
// options say.
bool IsFixedLengthObject(const PlayListEntry* object)
{
    if (!object || object->ple_ObjectGroupLeader)
        return false;
    return HasObjectOption(object, OBJECT_OPTION_RIGHTALIGN) || HasObjectOption(object, OBJECT_OPTION_SINGLE) ||
           HasObjectOption(object, OBJECT_OPTION_LOOP);
}

// Works in a fixed order: track, start, length, then the end. The later steps read the object's
// times anew, so they rely on the moves before them having been made. The target supplies only the
// end that single and looped objects are fitted to.
void PlaceInsertedObject(ProjektInfo* arrangement, PlayListEntry* object, int32_t trackOffset, int32_t startOffset,
                         int32_t lengthShare, int32_t lengthChange, PlayListEntry* target)
{
    if (!arrangement || !object || !target)
        return;
    if (ObjectMediaFlags(object) & MF_VIDEO)
        SetObjectKeepAspect(object, true);
    if (trackOffset > 0 && FindVIPOfObject(object) == arrangement)
        MoveObject(arrangement, 0, trackOffset, object, kMoveFlags);
    if (startOffset >= 0) {
        // A right-aligned object keeps its distance from the end of the range, so it moves by the
        // whole length change too: a start offset of 200 and a change of 1000 move it by 1200.
        if (HasObjectOption(object, OBJECT_OPTION_RIGHTALIGN))
            startOffset += lengthChange;
        MoveObject(arrangement, startOffset, 0, object, kMoveFlags);
    }
    const int32_t length = object->ple_EndZeit - object->ple_StartZeit;
    // The share must leave at least one sample: at length 400 a share of -399 is applied, while
    // -400 is skipped and the length stays.
    if (lengthShare != 0 && !IsFixedLengthObject(object) && lengthShare > -length)
        MoveObjectInTime(arrangement, lengthShare, object, kMoveFlags);
    int32_t pendingStart, pendingEnd;
    GetPendingObjectRange(target, &pendingStart, &pendingEnd);
    const int32_t targetEnd = pendingEnd >= 0 ? pendingEnd : target->ple_EndZeit;
    // A single object normally keeps its length. It is cut only when a pending range made the
    // group shorter and the object reaches past its end: with the range ending at 3000 and the
    // object at 3400, it changes by -400.
    if (HasObjectOption(object, OBJECT_OPTION_SINGLE) && pendingEnd >= 0 && lengthShare < 0 &&
        object->ple_EndZeit > targetEnd)
        MoveObjectInTime(arrangement, targetEnd - object->ple_EndZeit, object, kMoveFlags);
    if (HasObjectOption(object, OBJECT_OPTION_LOOP)) {
        // The loop is set up once, before the end is brought to the target's end; the difference
        // is then taken from the end the object has after that setup.
        if (!(object->ple_Flags & PLE_LOOP_INIT))
            LoopObjectRange(object);
        MoveObjectInTime(arrangement, targetEnd - object->ple_EndZeit, object, kMoveFlags);
    }
    if (HasObjectOption(object, OBJECT_OPTION_KEEPAR) && object->ple_PI)
        object->ple_PI->pi_AspectRatio = arrangement->pi_AspectRatio;
}

// Returns 1 when the file was applied and 0 when it could not be read. The file is left open for
// the caller to close. addMode 1 asks for adding, which the kind of file can still turn into
// replacing.
int LoadObjectEffectsFromFile(const char* path, HMMIO file, PlayListEntry* object, int addMode, bool redraw,
                              bool /*scaleAudio*/, uint32_t mediaFlags)
{
    if (!object || !file)
        return 0;
    ProjektInfo* movie = FindVIPOfObject(object);
    FileProjectInfo header;
    // The header starts from the arrangement's own values, or from defaults without one, so a
    // shorter header chunk in the file leaves sensible values in the rest.
    if (movie)
        FillFileProjectInfo(movie, &header);
    else
        InitFileProjectInfoDefaults(&header, false);
    // Read before the walk, because taking back an earlier style during the walk can already
    // change the object's effects.
    const bool antiCropping = SFXIsActive(object, RFX_ANTI_CROPPING);
    FOURCC kind = 0;
    bool group = false, style = false, failed = false;
    ObjectGroupBlock block{};
    ProjectReadState state;
    state.fileName = path;
    state.loadFlags = mediaFlags;
    std::vector<PlayListEntry*> loaded;

    MMCKINFO form;
    if (FindRiffForm(file, FORM_AUFX, &form)) {
        // The oldest files hold only the object's audio effect settings.
        if (GetShellServices().LoadOldObjectAudioEffects(file, form, object, movie))
            return 1;
        LogPrintf(2, "LoadObjectEffectsFromFile: error loading audio fx chunk\n");
        return 0;
    }
    SingleObjectRead single(file, path, object, movie);
    const bool isForm = WalkProjectForm(file, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_SCOI) {
            uint8_t bytes[OBJECT_GROUP_BLOCK_SIZE] = {};
            if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR) {
                failed = true;
                return false;
            }
            block = ObjectGroupBlock{GetI32(bytes, 0), GetI32(bytes, 4), GetI32(bytes, 8), GetI32(bytes, 12),
                                     GetI32(bytes, 16)};
            // Objects loaded before keep their group to themselves.
            RenumberObjectGroup(block.groupId);
            // Decides how the later lists are read, so the group block has to stand before them in
            // the file.
            group = true;
            return true;
        }
        if (IsKindChunk(ck.ckid) || ck.ckid == CK_MAFX) {
            // The first kind chunk settles the kind; a later one does not change it, though it can
            // still mark the file as a style.
            if (!kind)
                kind = ck.ckid;
            if (ck.ckid == CK_MAFX)
                return false; // master audio chains only
            // A new style takes back what the object's last one brought.
            if (ck.ckid == CK_STFX || ck.ckid == CK_SCFX)
                RemoveAppliedClipEffectFile(object);
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            EncodeFileProjectInfo(header, bytes);
            if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR) {
                failed = true;
                return false;
            }
            DecodeFileProjectInfo(bytes, &header);
            // The lists that follow are decoded with this version and save date, so they must be
            // copied before the first object is loaded.
            state.fileVersion = header.fileVersion;
            std::memcpy(state.versionRecord, header.versionInfo, sizeof state.versionRecord);
            state.saveDate = header.saveDate;
            style = style || ck.ckid == CK_STFX || ck.ckid == CK_SCFX;
            return true;
        }
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_PHYS && group && movie) {
            failed = !LoadGroupMedia(file, ck, movie, path, mediaFlags);
            return !failed;
        }
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_OBJS && group && movie) {
            // An arrangement without tracks loads no objects. An object that cannot be made is
            // left out of the list and does not fail the file.
            SampleInfo* first = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
            if (PlayListEntry* o = first ? LoadObjectChunks(file, ck, first, movie, -1, state, kind, false, &block)
                                         : nullptr)
                loaded.push_back(o);
            return true;
        }
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_OBJS && !group) {
            WalkChunks(file, ck, [&](const MMCKINFO& sub) {
                // The first record that fails ends the inner walk, and the same flag then ends the
                // outer one.
                failed = !single.Chunk(sub, header.fileVersion);
                return !failed;
            });
            return !failed;
        }
        return true;
    });
    if (failed)
        return 0;
    if (!isForm)
        addMode = 0;
    // Only CK_SIFX and CK_SCFX files may add to the object's effects. With any other kind, a title
    // style (CK_STFX) for instance, the file's effects replace them even when the caller asked for
    // adding.
    if (kind != CK_SIFX && kind != CK_SCFX)
        addMode = 0;
    if (group) {
        PlaceGroupAroundTarget(movie, object, loaded, header.sampleRate, antiCropping, addMode, style, path);
        ReleasePlaceHolderIds(state);
        // Cleared after the placing that reads it; left in place, it would also steer the next
        // load onto this object.
        SetPendingObjectRange(object, -1, -1);
        RefreshLoadedTitle(object);
        if (redraw && movie)
            GetViewServices().RedrawArrangement(movie, 0);
        return 1;
    }

    CVideoEffects effects = single.read ? single.effects : CVideoEffects();
    LogPrintf(2, "%s(%ld) LoadObjectEffectsFromFile info - fx loaded from %s:\n", __FILE__, static_cast<long>(__LINE__),
              path ? path : "");
    effects.Trace();
    GiveEffectsToTarget(effects, object, addMode, style, path);
    SetPendingObjectRange(object, -1, -1);
    RefreshLoadedTitle(object);
    if (redraw && movie)
        GetViewServices().RedrawArrangement(movie, 0);
    return 1;
}

int LoadEffectFileIntoObject(const char* path, HMMIO file, PlayListEntry* object, bool scaleAudio, bool redraw,
                             uint32_t mediaFlags)
{
    return LoadObjectEffectsFromFile(path, file, object, 1, redraw, scaleAudio, mediaFlags);
}

int LoadEffectFileLockedEx(PlayListEntry* object, const char* path, bool report, bool scaleAudio, bool redraw)
{
    HMMIO file = path ? OpenFile(path, MMIO_READ, report) : nullptr;
    if (!file)
        return 0;
    int result;
    {
        // The lock covers just the change to the object and ends with this block, so opening and
        // closing the file happen outside it.
        AudioLockScope lock(__FILE__, __LINE__);
        result = LoadEffectFileIntoObject(path, file, object, scaleAudio, redraw, 0);
    }
    CloseFile(file);
    return result;
}

int LoadObjectEffectFile(const char* path, PlayListEntry* object, uint32_t options)
{
    HMMIO file = path && object ? OpenFile(path, MMIO_READ, true) : nullptr;
    if (!file)
        return 0;
    const int result = LoadObjectEffectsFromFile(path, file, object, 1, true, true, options);
    CloseFile(file);
    // The file may have brought audio effect slots, so after a successful load the object's audio
    // chain is updated and a playing one is marked for restart. A failed load skips both.
    if (result) {
        UpdateObjectAudioChain(object, FindVIPOfObject(object));
        MarkPlayingChainForRestart(object);
    }
    return result;
}

int LoadEffectFileLocked(PlayListEntry* object, const char* path, bool report)
{
    return LoadEffectFileLockedEx(object, path, report, true, true);
}
