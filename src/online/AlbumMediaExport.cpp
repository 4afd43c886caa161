// The media objects of a movie uploaded to the online album: the pictures
// and videos as their own files, the free sound (sound objects that are not
// the sound of a video) mixed into one MP3 of the exported span.
#include "online/UploadCommands.h"

#include "core/List.h"
#include "core/Messages.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "export/Export.h"
#include "export/ExportInterfaces.h"
#include "export/ExportParams.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "model/Queries.h"
#include "model/TrackOperations.h"
#include "online/OnlineHelpers.h"
#include "online/OrvexKeb.h"
#include "online/UploadExport.h"
#include "platform/mfc/CmdTarget.h"
#include "shell/RequesterQuestions.h"
#include "shell/WorkFolders.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <strings.h>

namespace {

// Four bits (0x01, 0x02, 0x08 and 0x20); an object counts as sound as soon as one of them is set.
constexpr uint32_t kAlbumAudioMask = 0x2B;
constexpr uint32_t kAlbumSelectionBit = PLE_SELECTED;
constexpr int kAlbumTempFolderSetting = 5;
constexpr uint64_t kMp3SoundJobFlags = JOB_SILENT | JOB_NO_PREVIEW | JOB_NO_VIDEO | JOB_KEEP_ASPECT |
                                       JOB_CONFIGURED; // 0x0A0100C0

// The length test keeps the pointer from starting before the name: "a.mp3" has 5 characters and is
// compared from offset 1, while "mp3" is too short and fails. Case does not matter.
bool AlbumEndsInMp3(const char* name)
{
    const size_t length = std::strlen(name);
    return length >= 4 && strcasecmp(name + length - 4, ".MP3") == 0;
}

bool IsAlbumVisualObject(const PlayListEntry* object)
{
    return (ObjectMediaFlags(object) & MF_VIDEO_PICTURE_TITLE_MASK) != 0;
}

bool IsAlbumAudioObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & kAlbumAudioMask) != 0; }

// A sound object with no video object above it on the previous track.
bool IsFreeAudioObject(ProjektInfo* arrangement, PlayListEntry* object)
{
    if (!IsAlbumAudioObject(object))
        return false;
    PlayListEntry* above = FindVisualPartnerAbove(arrangement, object);
    // A picture or title as partner does not bind the sound; it stays free unless the partner is a
    // video.
    return !above || !(ObjectMediaFlags(above) & MF_VIDEO);
}

// Visits tracks from top to bottom with a 0-based track index, and the objects of a track in list
// order. The visitor may change an object but must not unlink it, because the walk reads the next
// entry from it afterwards.
template <class Visit>
void ForEachAlbumObject(ProjektInfo* arrangement, Visit&& visit)
{
    int index = 0;
    for (auto* track = FirstEntry<SampleInfo>(&arrangement->pi_SampleInfoList); track;
         track = NextEntry(track), ++index)
        for (auto* object = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); object; object = NextEntry(object))
            visit(object, index);
}

// Both ends count as inside: an object ending at 100 overlaps a span that starts at 100.
bool AlbumSpanOverlaps(const PlayListEntry* object, int32_t from, int32_t to)
{
    return object->ple_StartZeit <= to && object->ple_EndZeit >= from;
}

// True for the range, false for "Tutto".
bool AskRangeOrWholeMovie()
{
    const std::string caption = LoadResStringDefault(196, ""), text = LoadResStringDefault(197, ""),
                      range = LoadResStringDefault(198, ""), whole = LoadResStringDefault(199, "");
    return AskTwoButtonsDontShowAgain(caption.c_str(), text.c_str(), range.c_str(), whole.c_str());
}

// The arrangement's sound into an MP3 wave file: the wave module told the
// album's MP3 format, run over the whole arrangement or [from, from+length).
HRESULT ExportMp3Sound(ProjektInfo* arrangement, const std::string& target, int32_t from, int32_t length)
{
    IZQVideoExport* module = CreateSecondaryExportModule();
    if (!module) {
        LogPrintfAlways("online album: no wave module for the MP3 sound\n");
        return E_POINTER;
    }
    // The header refers to the bytes inside this format, so the format has to stay alive while the
    // module reads its settings.
    Mp3WaveFormat format = CreateMp3WaveFormat();
    FormatHeaderRef header{format.bytes.data(), format.size};
    HRESULT result = module->PrepareSettings(arrangement, PROJECT_RECORD_SIZE, 1, 0, &header);
    if (SUCCEEDED(result)) {
        ExportParams params;
        params.Clear();
        params.ep_pProject = arrangement;
        params.ep_pExporter = module;
        params.SetFileName(target.c_str());
        params.SetDefaultExtension("mp3");
        params.ep_lFormatMode = 1;
        params.ep_ullFlags = kMp3SoundJobFlags;
        // A length of 0 stands for the whole arrangement; the range mode then stays as Clear()
        // left it.
        if (length > 0) {
            params.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
            params.ep_llRangeStart = from;
            params.ep_llRangeLength = length;
        }
        CExport exporter;
        result = exporter.Export(&params);
    } else {
        LogPrintfAlways("online album: the wave module refused the MP3 format (0x%08x)\n",
                        static_cast<unsigned>(result));
    }
    // Reached whether the format was accepted or refused. The parameters hold the module as a
    // plain pointer, so it is released after the exporter's scope has ended.
    module->Release();
    return result;
}

// The free sound of [from, to] exported as an MP3 into the temporary
// folder, the sound of the videos left out; the written file, or empty.
std::string ExportFreeAudio(ProjektInfo* arrangement, int32_t from, int32_t length)
{
    std::string folder;
    if (FAILED(GetPathSettingStr(kAlbumTempFolderSetting, arrangement, &folder, 0)) || folder.empty())
        return {};
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The project's file name with its folder dropped and its extension replaced: "/x/Trip.abc"
    // gives "Trip.MP3" in the temporary folder. Exports of the same project therefore share one
    // target name.
    std::string target = (std::filesystem::path(folder) /
                          std::filesystem::path(arrangement->pi_FileName).filename().replace_extension(".MP3"))
                             .string();
    // With no length the span is open-ended, so that the muting covers the same stretch as the
    // whole-movie export; otherwise from 1000 with length 500 gives 1500.
    const int32_t to = length > 0 ? from + length : INT_MAX;
    bool exported = false;
    {
        // The block limits the muting to the export: the destructor puts the flags back before the
        // result is looked at, on failure as well. ExcludedSound asks about sound objects alone,
        // so "not free" here means the sound of a video.
        const ExcludedSound excluded(arrangement, [&](PlayListEntry* object) {
            return !IsFreeAudioObject(arrangement, object) && AlbumSpanOverlaps(object, from, to);
        });
        exported = SUCCEEDED(ExportMp3Sound(arrangement, target, from, length));
    }
    if (!exported) {
        LogPrintfAlways("online album: the free sound of \"%s\" could not be exported\n", arrangement->pi_FileName);
        return {};
    }
    return target;
}

} // namespace

// Mutes the sound objects the caller picks, for the lifetime of this object.
ExcludedSound::ExcludedSound(ProjektInfo* arrangement, const std::function<bool(PlayListEntry*)>& leaveOut)
{
    ForEachAlbumObject(arrangement, [&](PlayListEntry* object, int) {
        if (IsAlbumAudioObject(object) && leaveOut(object)) {
            // The flags are saved before the mute bit is added, so an object that was muted
            // already is still muted after the restore.
            m_flags.emplace_back(object, object->ple_Flags);
            object->ple_Flags |= PLE_MUTED;
        }
    });
}

// Writes the complete saved flags back, so other flag changes made to these objects in between are
// lost. The objects are held as plain pointers and must not be deleted while this exists.
ExcludedSound::~ExcludedSound()
{
    for (const auto& [object, flags] : m_flags)
        object->ple_Flags = flags;
}

bool IsVideoSoundObject(ProjektInfo* arrangement, PlayListEntry* object)
{
    return IsAlbumAudioObject(object) && !IsFreeAudioObject(arrangement, object);
}

// Tells whether an object can go up as a file of its own. The extra result is set in one case:
// free sound whose source is no MP3. The sound of a video is refused without it, since it travels
// with its video.
bool IsUploadableObject(ProjektInfo* arrangement, PlayListEntry* object, bool* unsupportedAudio)
{
    *unsupportedAudio = false;
    const ProjektInfo* source = object->ple_PI;
    // An object without a source has no file to upload.
    if (!source)
        return false;
    if (IsAlbumVisualObject(object))
        return true;
    if (!IsFreeAudioObject(arrangement, object))
        return false;
    // Either name is enough, the original file's or the current one's.
    if (AlbumEndsInMp3(source->pi_OriginalFileNameForHDP) || AlbumEndsInMp3(source->pi_FileName))
        return true;
    *unsupportedAudio = true;
    return false;
}

bool ObjectMatchesUploadKind(const PlayListEntry* object, bool asVideo)
{
    const bool visual = IsAlbumVisualObject(object), sound = IsAlbumAudioObject(object);
    // An object that is neither visual nor sound matches both kinds, so the kind filter does not
    // exclude it.
    if (!visual && !sound)
        return true;
    return asVideo ? visual : sound;
}

bool HasObjectOfUploadKind(ProjektInfo* arrangement, bool asVideo)
{
    bool found = false;
    ForEachAlbumObject(arrangement, [&](PlayListEntry* object, int) {
        // The walk cannot be left early; once something is found, the remaining objects skip the
        // tests.
        found = found || (!IsHiddenObject(object) && ObjectMatchesUploadKind(object, asVideo));
    });
    return found;
}

std::vector<PlayListEntry*> CollectSelectedObjects(ProjektInfo* arrangement, bool* unsupportedAudio)
{
    std::vector<PlayListEntry*> list;
    *unsupportedAudio = false;
    ForEachAlbumObject(arrangement, [&](PlayListEntry* object, int) {
        bool unsupported = false;
        // The check comes after the selection bit, so unselected sound of an unsupported type
        // raises no message.
        if ((object->ple_Flags & kAlbumSelectionBit) && IsUploadableObject(arrangement, object, &unsupported))
            list.push_back(object);
        *unsupportedAudio |= unsupported;
    });
    return list;
}

// Splits a span into visual objects, which are appended to the list, and free sounds, which are
// merely counted because they end up mixed into one file. The count becomes 0 when the bridge does
// not accept MP3, and callers then plan no sound export.
int32_t CollectObjectsInRange(const COrvexKeb& bridge, ProjektInfo* arrangement, std::vector<PlayListEntry*>* list,
                              int32_t from, int32_t to)
{
    int32_t freeCount = 0;
    ForEachAlbumObject(arrangement, [&](PlayListEntry* object, int track) {
        if (!AlbumSpanOverlaps(object, from, to))
            return;
        bool unsupported = false;
        // Sound is tested first, so an object with a sound flag never enters the list. Visual
        // objects are taken from the first track (index 0).
        if (IsAlbumAudioObject(object))
            freeCount += IsFreeAudioObject(arrangement, object) ? 1 : 0;
        else if (track == 0 && IsUploadableObject(arrangement, object, &unsupported))
            list->push_back(object);
    });
    return bridge.IsAcceptedKind(zqkeb::KEB_KIND_MP3) ? freeCount : 0;
}

// Gathers the objects, adds them to the bridge one by one, adds the mixed sound as one more item
// and runs the upload. With "all" the whole movie or the export range is taken, otherwise the
// selected objects.
void ExportToOnlineAlbum(ProjektInfo* arrangement, int mode, int all, uint32_t flags)
{
    if (!arrangement)
        return;
    COrvexKeb bridge(mode);
    if (!bridge.IsComponentLoaded())
        return;
    std::vector<PlayListEntry*> list;
    int32_t freeCount = 0, from = 0, length = 0;
    if (all) {
        int32_t rangeStart = 0, rangeLength = 0;
        GetExportRangeText(arrangement, &rangeStart, &rangeLength, true, true);
        std::vector<PlayListEntry*> inRange;
        freeCount = CollectObjectsInRange(bridge, arrangement, &list, 0, INT_MAX);
        const int32_t freeInRange = CollectObjectsInRange(bridge, arrangement, &inRange, rangeStart,
                                                          rangeStart + rangeLength);
        // The question is worth asking when the range holds something and differs in number from
        // the whole: 4 of 10 objects lead to it, 10 of 10 or an empty range do not. Pictures and
        // sounds are compared separately.
        const bool rangeDiffers = (!inRange.empty() && inRange.size() != list.size()) ||
                                  (freeInRange != 0 && freeInRange != freeCount);
        if ((!list.empty() || freeCount) && rangeDiffers && AskRangeOrWholeMovie()) {
            list = std::move(inRange);
            freeCount = freeInRange;
            // These stay 0 for the whole movie, which ExportFreeAudio reads as no limit.
            from = rangeStart;
            length = rangeLength;
        }
    } else {
        bool unsupported = false;
        list = CollectSelectedObjects(arrangement, &unsupported);
        if (unsupported)
            ShowUnsupportedAudioType();
    }
    if (list.empty() && !freeCount)
        return;
    for (PlayListEntry* object : list)
        bridge.AddObject(arrangement, object, mode, flags);
    std::string mp3;
    if (freeCount) {
        mp3 = ExportFreeAudio(arrangement, from, length);
        // A failed sound export does not stop the upload; the visual objects still go up without
        // it.
        if (!mp3.empty()) {
            COrvexKeb::_TExtPicInfo item;
            item.project = arrangement;
            item.sourceName = mp3;
            item.render = COrvexKeb::IsRenderEnabled();
            bridge.AddItem(item, true, mode, flags);
        }
    }
    // The selection is cleared after a successful run, so a failed one can be repeated with the
    // same objects.
    if (SUCCEEDED(bridge.Run(flags | zqkeb::KEB_RUN_UPLOAD_FLAGS)) && !all)
        ClearObjectFlagsInProjekt(arrangement, kAlbumSelectionBit);
    // The item names the sound by its path, so the file must exist until Run has returned.
    if (!mp3.empty()) {
        std::error_code error;
        std::filesystem::remove(mp3, error);
    }
}

// Collects the same objects as the export but discards them, needing just to know whether there
// are any. It asks the user nothing.
bool CanExportToOnlineAlbum(ProjektInfo* arrangement, int mode, int all, CCmdUI* state)
{
    bool can = false;
    if (arrangement) {
        COrvexKeb bridge(mode);
        if (bridge.IsComponentLoaded()) {
            std::vector<PlayListEntry*> list;
            bool unsupported = false;
            if (all)
                can = CollectObjectsInRange(bridge, arrangement, &list, 0, INT_MAX) > 0 || !list.empty();
            else
                can = !CollectSelectedObjects(arrangement, &unsupported).empty() || (mode == 0 && unsupported);
        }
    }
    // Callers that want the answer alone pass null for the state.
    if (state)
        state->Enable(can);
    return can;
}
