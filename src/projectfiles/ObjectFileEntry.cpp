// Inserting the objects of an object file into a movie.
#include "projectfiles/ProjectEntryPoints.h"

#include "audio/SampleBase.h"
#include "core/PathNames.h"
#include "model/EffectValues.h"
#include "model/Groups.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/Queries.h"
#include "model/SmallRecords.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectChunks.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/ObjectGroups.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "core/RecordFields.h"
#include "listeners/ViewServices.h"
#include "audio/EditingServices.h"
#include "core/SettingsServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/ModelServices.h"
#include "model/TitleServices.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Number of the effect that LoadObjectFile switches on or off for a whole inserted group once the
// file has been read.
constexpr int32_t kEffectOnMedia = 84;

} // namespace

// ---- object files ------------------------------------------------------------

int32_t GetDefaultTrackForMedia(ProjektInfo* movie, uint32_t mediaFlags)
{
    // Tracks count from 0: video goes to 0, titles and pictures to 2, anything else to 4. Video is
    // tested first, so it wins when several flags are set.
    int32_t track = 4;
    if (mediaFlags & MF_VIDEO)
        track = 0;
    else if (mediaFlags & (MF_TITLE | MF_PICTURE))
        track = 2;
    // The wanted track is cut to the last one the movie has. With 3 tracks, last is 2, so a wanted
    // track 4 becomes 2. A movie without tracks gives last = -1 and the result 0, and so does a
    // null movie.
    const int32_t last = movie ? movie->pi_SampleInfoCount - 1 : 0;
    return track > last ? (last < 0 ? 0 : last) : track;
}

namespace {

// Walks the list step by step. An index past the last track gives null, which the caller must
// test; a negative index gives the first track.
SampleInfo* MovieTrackAt(ProjektInfo* movie, int32_t index)
{
    SampleInfo* t = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    while (t && index-- > 0)
        t = NextEntry(t);
    return t;
}

int32_t DefaultInsertPosition(ProjektInfo* movie, SampleInfo* track)
{
    if (GetModelServices().GetDefaultInsertPosition)
        return GetModelServices().GetDefaultInsertPosition(movie, track);
    // Without the service, the position is the latest end of an object on the track, so the new
    // object lands behind all of them. An empty track gives 0.
    int32_t end = 0;
    for (PlayListEntry* o : ObjectsOf(track))
        end = o->ple_EndZeit > end ? o->ple_EndZeit : end;
    return end;
}

// The media of the object file: the first media project its LIST phys loaded.
uint32_t LoadedMediaFlags()
{
    // 0 means that no media is known; GetDefaultTrackForMedia then treats the object as neither
    // video, title nor picture.
    if (!SampleBase)
        return 0;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        if (p->pi_MediaFileIndex == 0)
            return p->pi_MediaFlags;
    return 0;
}

// Sorts an object into the kinds the effect setting knows, testing picture before title before
// video. -1 means none of them, and LoadObjectFile leaves such objects out of its effect step.
int MediaKindOfObject(PlayListEntry* o)
{
    const uint32_t flags = ObjectMediaFlags(o);
    if (flags & MF_PICTURE)
        return 0;
    if (flags & MF_TITLE)
        return 1;
    if (flags & MF_VIDEO)
        return 2;
    return -1;
}

// Turns a freshly loaded object into one of this movie: names, colours, group and selection first,
// then sample rate and place. headerRate comes from the file's header chunk, so that must have
// been read before.
void SettleObjectFromFile(const ObjectFileRequest& r, ProjektInfo* movie, PlayListEntry* o, int32_t selectionGroup,
                          int32_t headerRate, int32_t position)
{
    CopyTextField(o->ple_SourceFileName, sizeof o->ple_SourceFileName, r.fileName);
    if (o->ple_PI)
        GetEditingServices().SetFileNameKey(o->ple_PI->pi_SourceFileName);
    if (o->ple_PI && GetEditingServices().GetObjectDefaultColors) {
        // The object's own colours go in as starting values and are replaced only when the service
        // reports success.
        DWORD first = o->ple_FGColor, second = o->ple_BGColor;
        if (GetEditingServices().GetObjectDefaultColors(o->ple_PI, &first, &second)) {
            o->ple_FGColor = first;
            o->ple_BGColor = second;
        }
    }
    const std::string title = NameWithoutExtension(GetFileNameString(r.fileName));
    CopyTextField(o->ple_Name, 30, title.c_str());
    o->ple_Flags2 |= PLE2_FROM_OBJECT_FILE;
    // Every grouped object of the file gets the one number found free before reading, whatever
    // number it was saved with, so it cannot fall into a group the movie already has. 0 stays 0:
    // an ungrouped object remains ungrouped.
    if (o->ple_Group != 0)
        o->ple_Group = selectionGroup;
    o->ple_PrevGroup = 0;
    // Selection marks saved in the file must not make the object arrive selected.
    o->ple_Flags &= ~(PLE_SELECTED | PLE_SELECTED2);
    if (const auto& refresh = GetTitleServices().RefreshLoadedTitleObject)
        refresh(movie, o, r.fileName);
    GetProjectFileServices().AdaptObjectSampleRate(o, headerRate, position);
    MoveObject(movie, 0, 0, o, 20);
    if (r.options & OBJECT_FILE_UPDATE_END)
        UpdateProjektEndAndRange(movie, false, true, true);
}

// Ends the walk of a file that cannot be read on.
bool Fail(bool& failed)
{
    failed = true;
    return false;
}

} // namespace

// Walks the file's chunks in stored order and carries header, media, track and position from one
// to the next. Returns the last object loaded, or null when none was. A chunk that cannot be read
// also gives null, even if earlier objects had loaded.
PlayListEntry* LoadObjectFile(const ObjectFileRequest& r)
{
    ProjektInfo* movie = r.movie;
    if (!r.file || !movie)
        return nullptr;
    FileProjectInfo header;
    // Starting from the movie's own values gives the header chunk something to be laid over.
    FillFileProjectInfo(movie, &header);
    ResetMediaFileNumbers();
    const int32_t selectionGroup = FindFreeGroupNumber();

    ProjectReadState state;
    state.fileName = r.fileName;
    state.loadFlags = r.loadFlags;
    state.mediaArgument = r.mediaArgument;
    int32_t trackCounter = r.trackCounter;
    int32_t position = r.insertPosition;
    bool haveHeader = false, groupMode = false, failed = false;
    FOURCC fileKind = 0;
    ObjectGroupBlock block{};
    PlayListEntry* last = nullptr;
    std::vector<PlayListEntry*> collected;

    WalkProjectForm(r.file, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_SCOI) {
            // Zeroed first, so words the chunk does not supply count as 0. The block is five
            // 32-bit words at offsets 0, 4, 8, 12 and 16.
            uint8_t bytes[OBJECT_GROUP_BLOCK_SIZE] = {};
            if (ReadChunkData(r.file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                return Fail(failed);
            int32_t words[5];
            for (int i = 0; i < 5; ++i)
                words[i] = GetI32(bytes, 4 * i);
            block = ObjectGroupBlock{words[0], words[1], words[2], words[3], words[4]};
            // Objects already in the movies keep the group to themselves.
            RenumberObjectGroup(block.groupId);
            groupMode = true;
            // The search for free room starts at the caller's track, or at the block's own first
            // track when the caller gave none. If it finds nothing, trackCounter keeps its value,
            // and a -1 is resolved later at the object LIST.
            if (!GetTitleServices().IsTimeCodeWindowVisible()) {
                int32_t first = trackCounter < 0 ? block.firstTrack : trackCounter;
                if (FindFreeBlockPosition(movie, block, &first, &position))
                    trackCounter = first;
            }
            return true;
        }
        if (ck.ckid == CK_SOBJ || ck.ckid == CK_SCFX || ck.ckid == CK_STFX) {
            // The buffer is filled with the current header before the read, so bytes the chunk
            // does not supply keep the movie's values instead of being undefined.
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            EncodeFileProjectInfo(header, bytes);
            if (ReadChunkData(r.file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                return Fail(failed);
            DecodeFileProjectInfo(bytes, &header);
            fileKind = ck.ckid;
            // The chunk readers behind LoadObjectChunks get the version and save date through
            // state, which is why objects are refused until this has run.
            state.fileVersion = header.fileVersion;
            std::memcpy(state.versionRecord, header.versionInfo, sizeof state.versionRecord);
            state.saveDate = header.saveDate;
            haveHeader = true;
            return true;
        }
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_PHYS) {
            std::vector<PhysicalFileRecord> records;
            // Returning false from the inner walk ends only that walk; this flag carries the
            // failure out to the outer one.
            bool unreadable = false;
            WalkChunks(
                r.file, ck,
                [&](const MMCKINFO& sub) {
                    if (sub.ckid != CK_FILE)
                        return true;
                    uint8_t bytes[PHYSICAL_FILE_RECORD_SIZE] = {};
                    if (ReadChunkData(r.file, sub, bytes, sizeof bytes) != MMSYSERR_NOERROR) {
                        unreadable = true;
                        return false;
                    }
                    PhysicalFileRecord record;
                    DecodePhysicalFileRecord(bytes, &record);
                    // Empty short fields are filled from the full ones, so the loader finds a
                    // folder, name and volume in either form of record.
                    if (!record.shortFolder[0])
                        CopyTextField(record.shortFolder, sizeof record.shortFolder, record.dirName);
                    if (!record.shortName[0])
                        CopyTextField(record.shortName, sizeof record.shortName, record.fileName);
                    if (!record.shortVolume[0])
                        CopyTextField(record.shortVolume, sizeof record.shortVolume, record.volumeName);
                    record.loadedMark = 0;
                    records.push_back(record);
                    return true;
                },
                ChunkBounds::Lenient);
            if (unreadable)
                return Fail(failed);
            // Unlike a movie, an object file loads on without its media: an
            // object whose media did not load finds none.
            if (const auto& load = GetProjectFileServices().LoadPhysicalFiles)
                (void)load(movie, records, r.fileName, r.mediaArgument, r.loadFlags | 2);
            return true;
        }
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_OBJS) {
            if (!haveHeader)
                return Fail(failed); // objects cannot be read without the header that dates them
            // The default track depends on the media just loaded, so this can only be settled
            // here, after the LIST phys. If no media loaded, the flags are 0 and track 4, or the
            // last one, is taken.
            if (trackCounter == -1)
                trackCounter = GetDefaultTrackForMedia(movie, LoadedMediaFlags());
            SampleInfo* track = MovieTrackAt(movie, trackCounter);
            // A track number past the movie's last track skips the object and reads on; it does
            // not count as failure.
            if (!track)
                return true;
            // Resolved once, for the first object. Position is no longer ENDLESS afterwards, so
            // later objects start at the same place: if the first gets 500000, an object on the
            // next track gets 500000 too.
            if (position == ENDLESS)
                position = DefaultInsertPosition(movie, track);
            PlayListEntry* o = LoadObjectChunks(r.file, ck, track, movie, position, state, fileKind, false,
                                                groupMode ? &block : nullptr);
            if (!o)
                return true;
            last = o;
            SettleObjectFromFile(r, movie, o, selectionGroup, header.sampleRate, position);
            // Objects of a group block keep one trackCounter and get the block passed along when
            // they are loaded. Without a block, each loaded object moves on by one track: 0, then
            // 1, then 2.
            if (groupMode)
                collected.push_back(o);
            else
                ++trackCounter;
            if ((r.options & OBJECT_FILE_REDRAW))
                GetViewServices().RedrawArrangement(movie, 0);
            return true;
        }
        return true;
    });
    // Stands before the failure test so that the references are given back on both ways out.
    ReleasePlaceHolderIds(state); // the id map holds a reference to each description
    if (failed)
        return nullptr;

    // Effect 84 of the inserted group follows the program's setting for the
    // media kind of the group's leader.
    for (PlayListEntry* o : collected) {
        // Without a group block collected is empty and nothing happens here. A leader of no known
        // media kind is passed over as well.
        if (!o->ple_ObjectGroupLeader || MediaKindOfObject(o) < 0)
            continue;
        const bool on = GetSettingsServices().GetMediaKindEffectSetting(MediaKindOfObject(o));
        for (PlayListEntry* member : collected)
            if (MediaKindOfObject(member) >= 0) {
                if (on)
                    SFXSetActive(member, kEffectOnMedia);
                else
                    SFXSetPassive(member, kEffectOnMedia);
            }
        // The first leader that qualifies decides for all members; no later one may override it.
        break;
    }
    return last;
}
