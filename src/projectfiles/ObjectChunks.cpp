/*
 * Writes a movie's tracks and objects as nested RIFF chunks and rebuilds them from such chunks.
 * When saving, each track becomes a LIST holding its track record and then one LIST per object,
 * which starts with the object record and goes on with the chunks that refine it. When loading,
 * LoadTrackList passes track lists to LoadTrackChunks, which passes object lists to
 * LoadObjectChunks; there an ObjectRead creates the object from its record and applies the chunks
 * behind it in file order. Fixed-size records are byte arrays with paired fill and apply
 * functions, and the readers prefill them so that bytes a chunk does not supply still have a
 * meaning. ProjectReadState carries the file version, the load flags and the running track count
 * through the load. Writers answer an mmio code, readers a ChunkRead or a null object.
 */
#include "projectfiles/ObjectChunks.h"
#include "core/RecordFields.h"

#include "audiofx/EffectChunks.h"
#include "core/ProgramOptions.h"
#include "projectfiles/AppliedEffectFiles.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ObjectExtraChunks.h"
#include "projectfiles/PluginChainChunks.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/VideoEffects.h"

#include "audio/MixerChannel.h"
#include "audio/SampleBase.h"
#include "audio/TempoServices.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Rounding.h"
#include "core/Messages.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "import/AudioStreams.h"
#include "listeners/MixerServices.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/SmallRecords.h"
#include "model/StretchPositions.h"
#include "model/TrackObjects.h"
#include "model/Groups.h"
#include "model/Queries.h"
#include "core/PathNames.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/ViewServices.h"
#include "audio/ShellServices.h"
#include "listeners/PictureServices.h"
#include "listeners/TvRecorderServices.h"
#include "audio/EditingServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <strings.h>
#include <vector>

// The track and object chunks carry these fields whole.
static_assert(TRACK_EQ_BAND_SIZE == sizeof(SampleInfo::si_EqBands[0]));
static_assert(TRACK_ECHO_SIZE == sizeof(SampleInfo::si_EchoSettings));
static_assert(TRACK_COMPRESSOR_SIZE == sizeof(SampleInfo::si_CompressorSettings));
// The effect values are copied whole between the object and its record, so adding a value to the
// array changes the file format. This stops the build before that can happen unnoticed.
static_assert(FILE_EFFECT_ARRAY_SIZE == sizeof(PlayListEntry::ple_FXValues));

namespace {

// A factor from a file that cannot mean one (zero, negative, not a number) counts as none.
bool IsUsableFactor(double f) { return std::isfinite(f) && f > 0.0; }

// Doubles within this distance of 0 are written as 0.
constexpr double kZeroTolerance = 1e-6;
// The comparison is strict: 0.0000005 becomes 0, while 0.000001 itself is kept. A value that is
// not a number compares false and passes through unchanged.
double ZeroWhenTiny(double v) { return std::fabs(v) < kZeroTolerance ? 0.0 : v; }

// Copies a text field of `size` bytes into `out` (capacity `outSize`),
// stopping at the field's end even when the file gave no terminator.
void CopyBoundedText(char* out, size_t outSize, const uint8_t* field, size_t size)
{
    // One byte of `out` is held back for the terminator, so `outSize` must be at least 1. A
    // 40-byte name without a terminator fits whole into a 41-byte buffer and loses its last
    // character in a 40-byte one. The rest of `out` is cleared, so nothing of an earlier, longer
    // text stays behind.
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(field), size), outSize - 1);
    std::memcpy(out, field, n);
    std::memset(out + n, 0, outSize - n);
}

// ---- objc offsets ----------------------------------------------------------

enum FileObjectOffset : int {
    // Byte offsets into the objc record, shared by the fill and read functions; the numbers are
    // the file format and cannot be moved. The times, the cross point and the fade offsets are
    // 64-bit and take eight bytes, as from FO_START_ZEIT at 16 to FO_END_ZEIT at 24. The aspect,
    // speed, tempo and rate factors are doubles of the same width.
    FO_PROJECT_INFO_NUM = 0,
    FO_SAMPLE_NUMBER = 4,
    FO_START_SAMPLE = FILE_OBJECT_START_SAMPLE,
    FO_END_SAMPLE = FILE_OBJECT_END_SAMPLE,
    FO_START_ZEIT = 16,
    FO_END_ZEIT = 24,
    FO_FILE_SAMPLE = 36,
    FO_CROSS_POINT = 40,
    FO_FLAGS_A = 48,
    FO_COLOR1 = 52,
    FO_COLOR2 = 56,
    FO_GROUP = 60,
    FO_GROUP_WORD = 64,
    FO_START_OFFSET = 72,
    FO_END_OFFSET = 80,
    FO_VOLUME = 88,
    FO_WORD9 = 92,
    FO_LOOP_START = 96,
    FO_LOOP_END = 100,
    FO_WORD1 = 108,
    FO_BYTE1 = 112,
    FO_BYTE2 = 116,
    FO_NAME = 120,
    // A length, unlike its neighbours: the name fills bytes 120 to 151.
    FO_NAME_SIZE = 32,
    FO_HUNDRED = 160,
    FO_WORD2 = 164,
    FO_WORD3 = 168,
    FO_WORD4 = 172,
    FO_MINUS1_A = 176,
    FO_FLAGS_F = 180,
    FO_WORD5 = 184,
    FO_TIME_FACTOR = 188,
    FO_ORIG_LOOP_START = 192,
    FO_ORIG_LOOP_END = 196,
    FO_PITCH = 200,
    FO_TEMPO_STATE = 204,
    FO_FLAGS_B = 208,
    FO_DYNAMIC_SET = 212,
    // The last of the four words that begin at FO_DYNAMIC_SET, 212 + 4 x 3. The code reaches it by
    // counting from the first.
    FO_DYNAMIC_SET4 = 224,
    FO_MINUS1_B = 228,
    FO_TRACK = 232,
    FO_DISPLAY1 = 236,
    FO_DISPLAY2 = 240,
    FO_WORD6 = 244,
    FO_ASPECT = 248,
    FO_MIDI_NUMBER = 256,
    FO_WORD7 = 264,
    FO_SPEED = 272,
    FO_TEMPO_FACTOR = 280,
    FO_RATE_FACTOR = 288,
    FO_WORD8 = 296,
    FO_ORIG_START = 316,
    FO_ORIG_END = 320,
};

constexpr uint32_t MEDIA_AUDIO = MF_MEMORY | MF_FILE;
// The program's display option: objects keep their stored display words.
constexpr int32_t kDisplayOption = 0x4000000; // [Factors] Flags

bool IsObjectDisplayOptionOn() { return ProgramOptionFlags() & kDisplayOption; }

// ---- oeff: effects kept as flag bits ----------------------------------------

struct FlagEffect {
    bool inC; // flags word C, else A
    uint32_t bit;
    int32_t id;
    int32_t value; // the value a reader gives it, -1 none
};
// Used in both directions. When effect 22 is active, FillFileEffects sets bit 0x2 of word C; when
// ApplyFileEffects finds that bit, it switches effect 22 on and gives it the value 12. An entry
// with -1 switches the effect on and leaves its value alone. Since 0 is a real value, as for
// effect 18, the reader tests for >= 0.
constexpr FlagEffect kFlagEffects[] = {
    {false, 0x2, 42, -1},      {false, 0x4, 43, -1},     {false, 0x8, 44, -1},      {false, 0x10, 45, -1},
    {false, 0x20, 46, -1},     {false, 0x10000, 29, -1}, {false, 0x100000, 33, -1}, {false, 0x200000, 34, -1},
    {false, 0x400000, 35, -1}, {false, 0x20000, 36, -1}, {false, 0x40000, 31, -1},  {false, 0x80000, 32, -1},
    {false, 0x80, 56, -1},     {false, 0x100, 57, -1},   {false, 0x200, 58, -1},    {true, 0x20, 48, -1},
    {true, 0x40, 49, -1},      {true, 0x2, 22, 12},      {true, 0x1, 21, 12},       {true, 0x8, 20, 15},
    {true, 0x800, 19, 10},     {true, 0x400, 18, 0},     {true, 0x4, 17, 5},        {true, 0x10, 16, 14000},
    {true, 0x8000, 52, -1},    {true, 0x10000, 53, -1},  {true, 0x20000, 55, -1},   {true, 0x40000, 54, -1},
};

// Effect values kept in the old value fields: id, scale, offset, factor
// (field = (value x scale + offset) x factor).
struct ValueField {
    int at;
    int32_t id;
    double scale;
    double offset;
    double factor;
};
// One-way conversion for the fields of the effect record. For effect 23 a value of 32768 gives
// (32768 x 0.0152587890625 + 500) x 1 = 1000, and -32768 gives 0. The result is cut toward zero,
// so a value of 32767 for effect 12 gives 999.97 and is stored as 999. ApplyFileEffects does not
// convert back; the exact values travel in the effect array chunk.
constexpr ValueField kValueFields[] = {
    {72, 12, 0.030517578125, 0, 1},       {76, 15, 0.030517578125, 0, 1},
    {80, 14, 0.0054931640625, 0, 1},      {84, 13, 0.030517578125, 0, 1},
    {88, 23, 0.0152587890625, 500, 1},    {96, 19, 0.000762939453125, 25, 20},
    {108, 24, 0.000762939453125, 25, 20}, {112, 27, 0.000946044921875, 32, 15.873015873015873},
    {116, 26, 0.030517578125, 1000, 0.5}, {120, 25, 0.0038909912109375, 128, 3.9215686274509802},
    {124, 11, 0.0054931640625, 0, 1},
};

// Where the 18 mix-mode parameter words of an object (ple_EffectDefaults)
// lie in oeff.
constexpr int kMixParameterOffsets[VFX_MIX_PARAMETER_COUNT] = {40,  44,  48,  52,  56,  60,  144, 148, 168,
                                                               172, 176, 180, 152, 156, 160, 164, 228, 232};

// ---- chunk walk --------------------------------------------------------------

// Walks the sub-chunks of `parent`, logging what ends a walk on a damaged
// file.
template <class Visit>
ChunkWalk WalkObjectChunks(HMMIO file, const MMCKINFO& parent, const char* name, Visit visit)
{
    ChunkDamage damage;
    const ChunkWalk walked = WalkChunks(file, parent, visit, ChunkBounds::Checked, &damage);
    // Only damage to the chunk structure is logged here. A caller whose visitor can fail for its
    // own reasons must keep a flag beside this result, as LoadTrackChunks does with `ok`, because
    // a visitor that ends the walk is a different outcome from a damaged list.
    if (walked != ChunkWalk::Damaged)
        return walked;
    if (damage.fault == ChunkDamage::RunsPastParent)
        LogPrintf(2, "%s: chunk %s at %llu runs past its LIST %s\n", name ? name : "", FourCCText(damage.ckid).c_str(),
                  static_cast<unsigned long long>(damage.position), FourCCText(parent.fccType).c_str());
    else
        LogPrintf(2, "%s: damaged chunk header at %llu in LIST %s\n", name ? name : "",
                  static_cast<unsigned long long>(damage.position), FourCCText(parent.fccType).c_str());
    return walked;
}

// Walks the list from the front, so the cost grows with the index. An index past the end runs onto
// null: asking for index 2 of two tracks takes two steps and returns null, which the callers treat
// as no such track.
SampleInfo* TrackAt(ProjektInfo* project, int32_t index)
{
    if (!project || index < 0)
        return nullptr;
    auto* t = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    while (t && index-- > 0)
        t = NextEntry(t);
    return t;
}

// Gives the position that CreateObjectFromFileObject later counts to when it looks the sample up
// again. The answer -1 covers a missing media project, a missing sample and a sample that belongs
// to another media project.
int32_t SampleIndexInMedia(ProjektInfo* media, SampleInfo* sample)
{
    if (!media || !sample)
        return -1;
    int32_t n = 0;
    for (auto* s = FirstEntry<SampleInfo>(&media->pi_SampleInfoList); s; s = NextEntry(s), ++n)
        if (s == sample)
            return n;
    return -1;
}

bool IsMidiMedia(const ProjektInfo* media)
{
    if (!media)
        return false;
    // The mark may sit on the media project or on its first sample, so both are asked. The cast is
    // needed because the list helper takes a non-const header; nothing is changed through it.
    auto* first = FirstEntry<SampleInfo>(const_cast<ListHeader*>(&media->pi_SampleInfoList));
    return (media->pi_MediaFlags & MF_MIDI) || (first && (first->si_MediaFlags & MF_MIDI));
}

// No media and media without samples both give 0, so callers can test a mask against the result
// without checking for null first.
uint32_t FirstSampleMediaFlags(ProjektInfo* media)
{
    SampleInfo* first = media ? FirstEntry<SampleInfo>(&media->pi_SampleInfoList) : nullptr;
    return first ? first->si_MediaFlags : 0;
}

// The project's tempo against the tempo of the object's material.
double ProjectTempoFactor(ProjektInfo* project, ProjektInfo* media)
{
    // Written as !(x > 0) rather than x <= 0 so that a tempo that is not a number is turned away
    // as well. A project at 120 with material at 96 gives 1.25; 0.0 says that there is no factor.
    if (!project || !media || !(project->pi_BPM > 0) || !(media->pi_BPM > 0))
        return 0.0;
    return project->pi_BPM / media->pi_BPM;
}

// The media project an object record names: a MIDI project of the movie by
// its number, else the loaded media project with that file number.
ProjektInfo* FindMediaProject(ProjektInfo* project, int32_t fileNumber, int32_t midiNumber)
{
    // A MIDI number of 1 or more decides alone. When no MIDI project of the movie carries it, the
    // result is null and the file number is not tried, since that could bind the object to
    // unrelated media. FillFileObject writes 0 here for other media, which leads to the search by
    // file number.
    if (midiNumber >= 1) {
        if (project)
            for (auto* m = FirstEntry<ProjektInfo>(&project->pi_MidiProjects); m; m = NextEntry(m))
                if (m->pi_MidiProjectNumber == midiNumber)
                    return m;
        return nullptr;
    }
    // A negative number names no media. It has to be stopped here because the cast to size_t below
    // would turn it into a huge index.
    if (fileNumber < 0)
        return nullptr;
    // The media this load opened for the record come first: another movie's
    // media may still carry the same number from an earlier save or load.
    if (project && fileNumber != ENDLESS)
        if (ProjektInfo* loaded = GetLoadedMediaProject(project, static_cast<size_t>(fileNumber)))
            return loaded;
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            if (p->pi_MediaFileIndex == fileNumber)
                return p;
    return nullptr;
}

// The folder holds files of video plug-ins.
bool FolderHoldsVideoPlugins(const std::string& folder)
{
    // With the error code passed in, a folder that cannot be opened gives an empty walk, and so
    // the answer false, instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string ext = entry.path().extension().string();
        if (!strcasecmp(ext.c_str(), ".VXX") || !strcasecmp(ext.c_str(), ".M3D") || !strcasecmp(ext.c_str(), ".T3D"))
            return true;
    }
    return false;
}

// Objects of old files whose video comes from a plug-in folder.
bool IsPluginFolderMedia(ProjektInfo* media)
{
    // The text tests come first so that the disk is read only for paths that contain "/Plugins".
    // Backslashes are turned into slashes beforehand, so a path stored in either form is
    // recognised, and the folder handed on is the part before the last slash.
    std::string path = JoinPathString(media->pi_DirName, media->pi_FileName);
    if (path.size() < 2 || path.size() > 259)
        return false;
    std::string folded = path;
    std::replace(folded.begin(), folded.end(), '\\', '/');
    if (folded.find("/Plugins") == std::string::npos)
        return false;
    const size_t slash = folded.find_last_of('/');
    return slash != std::string::npos && FolderHoldsVideoPlugins(folded.substr(0, slash));
}

} // namespace

// ---- track records ----------------------------------------------------------

void FillTrackInfo(SampleInfo* t, uint8_t r[TRACK_INFO_SIZE])
{
    std::memset(r, 0, TRACK_INFO_SIZE);
    if (!t)
        return;
    // Bits 1 and 2 of the first word mirror bits 0 and 2 of the second.
    const uint32_t flags1 = (t->si_Flags & ~0x6u) | ((t->si_TrackFlags2 & 0x1u) << 1) | (t->si_TrackFlags2 & 0x4u);
    // Example: a second word of 0x5 has bits 0 and 2 set, which puts 0x2 and 0x4 into the first
    // word. ApplyTrackInfo works out the same two bits again after loading.
    PutU32(r, 0, flags1);
    // The level as a factor: -32768 gives 0, 0 gives about 1 and 32767 gives about 2.
    // ApplyTrackInfo does not read this field; it takes the level from offset 100, where it is
    // stored unscaled.
    PutFloat(r, 12, static_cast<float>((t->si_TrackLevel + 32768.0) / 32767.0));
    PutU32(r, 20, static_cast<uint32_t>(t->si_TrackWords[0]));
    PutU32(r, 24, static_cast<uint32_t>(t->si_TrackWords[1]));
    PutU32(r, 36, static_cast<uint32_t>(t->si_TrackWords[2]));
    PutU32(r, 40, t->si_TrackFlags2);
    // A name of 40 characters fills the field and leaves no terminator in the record. The reader
    // therefore has to copy it with CopyBoundedText.
    std::memcpy(r + 44, t->si_Name, strnlen(t->si_Name, 40));
    for (int i = 0; i < 4; ++i)
        PutU32(r, 84 + 4 * i, static_cast<uint32_t>(t->si_TrackWords[3 + i]));
    PutFloat(r, 100, static_cast<float>(t->si_TrackLevel));
    for (int band = 0; band < 3; ++band)
        PutFloat(r, 104 + 4 * band, t->si_EqBands[band][0]);
    for (int i = 0; i < 4; ++i)
        PutU32(r, 116 + 4 * i, t->si_TrackFX.words[i]);
    PutU32(r, 132, static_cast<uint32_t>(t->si_TrackEffectWord));
    PutU32(r, 152, t->si_TrackFlags3);
    PutU32(r, 416, static_cast<uint32_t>(t->si_TrackWords[7]));
}

void PrefillTrackInfo(const SampleInfo* t, uint8_t r[TRACK_INFO_SIZE])
{
    // The level is the one field that keeps the track's present value when the chunk does not
    // supply it. Every other byte the chunk leaves untouched reads as 0.
    std::memset(r, 0, TRACK_INFO_SIZE);
    if (t)
        PutFloat(r, 100, static_cast<float>(t->si_TrackLevel));
}

void ApplyTrackInfo(SampleInfo* t, const uint8_t r[TRACK_INFO_SIZE], int32_t fileVersion, uint32_t loadFlags)
{
    if (!t)
        return;
    t->si_TrackWords[0] = GetI32(r, 20);
    t->si_TrackWords[1] = GetI32(r, 24);
    t->si_TrackWords[2] = GetI32(r, 36);
    t->si_TrackWords[5] = GetI32(r, 92);
    t->si_TrackWords[6] = GetI32(r, 96);
    const float volume = GetFloat(r, 100);
    // The clamp comes before the cast because converting a float outside the range of int32_t is
    // undefined. A stored 40000 becomes 32767; files of version 1 and values that are infinite or
    // not a number give 0.
    t->si_TrackLevel = fileVersion == 1 || !std::isfinite(volume)
                           ? 0
                           : static_cast<int32_t>(std::clamp(volume, -32768.0f, 32767.0f));
    for (int band = 0; band < 3; ++band)
        t->si_EqBands[band][0] = GetFloat(r, 104 + 4 * band);
    const uint32_t flags1 = GetU32(r, 0);
    if (loadFlags & LOAD_INTO_ONE_TRACK) {
        // Only the layout: the mix of the track stays as it is.
        FreeProjectAudioBuffers(t);
        // Bit 0x800 is the one flag taken from the record here. The track's other flag bits stay,
        // apart from the two mirrored bits that are worked out again at the end.
        t->si_Flags = (t->si_Flags & ~0x800u) | (flags1 & 0x800u);
    } else {
        t->si_Flags = flags1;
        CopyBoundedText(t->si_Name, sizeof t->si_Name, r + 44, 40);
        t->si_TrackFlags2 = GetU32(r, 40);
        t->si_TrackFlags3 = GetU32(r, 152);
        t->si_TrackWords[3] = GetI32(r, 84);
        t->si_TrackWords[4] = GetI32(r, 88);
        t->si_TrackWords[7] = GetI32(r, 416);
        for (int i = 0; i < 4; ++i)
            t->si_TrackFX.words[i] = GetU32(r, 116 + 4 * i);
        t->si_TrackEffectWord = GetI32(r, 132);
        // The mixer shows the mute and solo the switches give.
        MixTrack* mix = GetTrackMixState(t)->mixTrack;
        // Both bits are cleared first so that a track that was muted or solo before the load does
        // not stay so when the record says otherwise.
        mix->mt_Flags &= ~(TRACK_MIX_MUTED | TRACK_MIX_SOLO);
        if (t->si_TrackFlags2 & TRACK_SWITCH_MUTE)
            mix->mt_Flags |= TRACK_MIX_MUTED;
        if (t->si_TrackFlags2 & TRACK_SWITCH_SOLO)
            mix->mt_Flags |= TRACK_MIX_SOLO;
    }
    // Runs after both branches because the second flag word is the file's in one case and the
    // track's own in the other. The record's copies of bits 1 and 2 are overruled either way, so
    // the two words cannot disagree after a load.
    t->si_Flags = (t->si_Flags & ~0x6u) | ((t->si_TrackFlags2 & 0x1u) << 1) | (t->si_TrackFlags2 & 0x4u);
}

// ---- effect records ---------------------------------------------------------

void FillFileEffects(PlayListEntry* o, uint8_t r[FILE_EFFECTS_SIZE], bool prefill, bool dropModes)
{
    // With `prefill` the record is a starting point for reading: it holds the object's present
    // state but a version of 0 at offset 220. If the chunk does not reach that offset,
    // ApplyFileEffects sees an unversioned record and ignores the fourth word of the effect set.
    // `dropModes` leaves the object's mix modes out of the record.
    std::memset(r, 0, FILE_EFFECTS_SIZE);
    if (!o)
        return;
    uint32_t a = o->ple_VideoFXFlags[0], c = o->ple_VideoFXFlags[2];
    if (dropModes) {
        a &= ~PLE_VFX0_MIX_MODES;
        c &= ~PLE_VFX2_MIX_MODES;
    }
    // A record does not leave here without a mix mode. An object that has none, or whose modes
    // were just dropped, is written with the additive bit.
    if (!(a & PLE_VFX0_MIX_MODES) && !(c & PLE_VFX2_MIX_MODES))
        a |= PLE_VFX0_ADD_MIX;
    // This loop adds bits and takes none away. A bit that was already set in the object's flag
    // words goes into the record even when its effect is not active.
    for (const FlagEffect& e : kFlagEffects)
        if (SFXIsActive(o, e.id))
            (e.inC ? c : a) |= e.bit;
    PutU32(r, 0, a);
    PutU32(r, 4, o->ple_VideoFXFlags[1]);
    PutU32(r, 8, c);
    // These four fields at offsets 12 to 24 once held a picture position. Filling them with -1 is
    // what tells ApplyFileEffects that the record has none; any other value in one of them starts
    // the conversion of old positions.
    for (int i = 0; i < 4; ++i)
        PutU32(r, 12 + 4 * i, 0xFFFFFFFFu);
    PutU32(r, 28, 5);
    PutU32(r, 32, 200);
    PutU32(r, 36, 200);
    for (int i = 0; i < VFX_MIX_PARAMETER_COUNT; ++i)
        PutU32(r, kMixParameterOffsets[i], static_cast<uint32_t>(o->ple_EffectDefaults[i]));
    PutFloat(r, 64, GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER));
    for (const ValueField& f : kValueFields) {
        const double v = SFXIsActive(o, f.id) ? (o->ple_FXValues[f.id] * f.scale + f.offset) * f.factor : 0.0;
        // The detour through int32_t matters, because converting a negative double straight to an
        // unsigned type is undefined. For effect 14 a value of -16384 gives -90, stored as
        // 0xFFFFFFA6.
        PutU32(r, f.at, static_cast<uint32_t>(static_cast<int32_t>(v)));
    }
    PutFloat(r, 136, 100.0f);
    PutFloat(r, 140, 100.0f);
    for (int i = 0; i < 4; ++i)
        PutU32(r, 184 + 4 * i, o->ple_FXActive.words[i]);
    PutU32(r, 200, o->ple_FXFlags);
    // The crop values are stored here as well as in the effect array. On loading it is this copy
    // that counts, because ApplyFileEffectArray puts the crop found on the object back after
    // taking the array.
    for (int i = 0; i < 4; ++i)
        PutU32(r, 204 + 4 * i, static_cast<uint32_t>(o->ple_FXValues[86 + i]));
    PutU32(r, 220, prefill ? 0 : FILE_EFFECTS_VERSION);
}

void FillFileEffectArray(PlayListEntry* o, int32_t values[OBJECT_EFFECT_COUNT])
{
    if (o)
        std::memcpy(values, o->ple_FXValues, sizeof o->ple_FXValues);
    else
        std::memset(values, 0, sizeof(int32_t) * OBJECT_EFFECT_COUNT);
}

// As with the effect record, `prefill` sets the version to 0. When the chunk supplies just the
// first three words, offset 16 stays 0 and ApplyFileEffectFlags clears the fourth word instead of
// keeping the object's own.
void FillFileEffectFlags(PlayListEntry* o, uint8_t r[FILE_EFFECT_FLAGS_SIZE], bool prefill)
{
    std::memset(r, 0, FILE_EFFECT_FLAGS_SIZE);
    if (!o)
        return;
    for (int i = 0; i < 4; ++i)
        PutU32(r, 4 * i, o->ple_FXActive.words[i]);
    PutU32(r, 16, prefill ? 0 : FILE_EFFECTS_VERSION);
}

void ApplyFileEffects(PlayListEntry* o, const uint8_t r[FILE_EFFECTS_SIZE], int32_t fileVersion, const int32_t* frame)
{
    if (!o)
        return;
    const uint32_t a = GetU32(r, 0), c = GetU32(r, 8);
    // A version of 0 means that the fourth word of the effect set has no meaning in this record,
    // so it is read as empty below.
    const bool versioned = GetI32(r, 220) != 0;
    o->ple_VideoFXFlags[0] = a;
    o->ple_VideoFXFlags[1] = GetU32(r, 4);
    o->ple_VideoFXFlags[2] = c;
    CEffFlags set{};
    for (int i = 0; i < 4; ++i)
        set.words[i] = i < 3 || versioned ? GetU32(r, 184 + 4 * i) : 0;
    o->ple_FXActive = set;
    // Comes after the stored set has been copied, so an effect marked in the flag words is
    // switched on even when the stored set lacks it. Nothing is switched off here.
    for (const FlagEffect& e : kFlagEffects) {
        if (!((e.inC ? c : a) & e.bit))
            continue;
        o->ple_FXActive.Set(e.id);
        if (e.value >= 0)
            o->ple_FXValues[e.id] = e.value;
    }
    for (int i = 0; i < VFX_MIX_PARAMETER_COUNT; ++i)
        o->ple_EffectDefaults[i] = GetI32(r, kMixParameterOffsets[i]);
    const float speed = GetFloat(r, 64);
    // An unusable factor leaves the one that the object record has already set.
    if (IsUsableFactor(speed))
        o->ple_Tsps.ts_TempoFactor = speed;
    // The stored fields are rounded, so they are not turned back into values. The entries are
    // reset to 0 and get their exact values from the effect array chunk, which the writer puts
    // behind this record.
    for (const ValueField& f : kValueFields)
        o->ple_FXValues[f.id] = 0;
    // Old records placed the picture by position fields of the frame.
    bool oldPosition = false;
    for (int i = 0; i < 4; ++i)
        oldPosition = oldPosition || GetI32(r, 12 + 4 * i) != -1;
    // The conversion needs the size of the movie's picture. Without a frame, or with a width or
    // height of 0, which ObjectRead::Chunk passes when there is no project, the old position is
    // left out.
    if (oldPosition && frame && frame[0] > 0 && frame[1] > 0) {
        CVideoEffects old;
        const VideoEffectsVersionBlock version{fileVersion};
        // A separate set decodes the whole record, but only ids 9, 10, 6 and 7 are copied from it.
        // Taking it over whole would overwrite the flags and values applied above.
        old.ReadFileEffectFlags(r, FILE_EFFECTS_SIZE, &version, frame[0], frame[1]);
        for (int32_t id : {9, 10, 6, 7})
            if (old.sfxSet.IsSet(id)) {
                o->ple_FXActive.Set(id);
                o->ple_FXValues[id] = old.values[id];
            }
    }
    o->ple_FXFlags = GetU32(r, 200);
    for (int i = 0; i < 4; ++i)
        o->ple_FXValues[86 + i] = GetI32(r, 204 + 4 * i);
    o->ple_Flags |= PLE_REDRAW;
    GetPictureServices().InvalidateObjectFrameCache(o, 1);
}

void ApplyFileEffectArray(PlayListEntry* o, const int32_t values[OBJECT_EFFECT_COUNT], int32_t fileVersion,
                          bool keepCrop)
{
    if (!o || !values)
        return;
    // The crop on the object is set aside and, unless `keepCrop` is given, put back at the end, so
    // the crop in the array is dropped. ObjectRead::Chunk passes false, which makes the crop of
    // the effect record win.
    int32_t crop[4];
    std::memcpy(crop, o->ple_FXValues + 86, sizeof crop);
    // The set applies the conversions of old files (crop curve, sizes).
    CVideoEffects converted;
    // The conversion works on the values together with the set of active effects and may change
    // both. The set therefore has to go in before the array is read, and both are copied back
    // afterwards.
    converted.sfxSet = o->ple_FXActive;
    const VideoEffectsVersionBlock version{fileVersion};
    converted.ReadFileEffectArray(values, &version);
    std::memcpy(o->ple_FXValues, converted.values, sizeof o->ple_FXValues);
    o->ple_FXActive = converted.sfxSet;
    if (!keepCrop)
        std::memcpy(o->ple_FXValues + 86, crop, sizeof crop);
    o->ple_Flags |= PLE_REDRAW;
}

void ApplyFileEffectFlags(PlayListEntry* o, const uint8_t r[FILE_EFFECT_FLAGS_SIZE], bool fromFile)
{
    if (!o)
        return;
    // The same rule as in the effect record: without a version the fourth word counts as empty.
    const bool versioned = GetI32(r, 16) != 0;
    CEffFlags set{};
    for (int i = 0; i < 4; ++i)
        set.words[i] = i < 3 || versioned ? GetU32(r, 4 * i) : 0;
    if (!fromFile) {
        // The object keeps its own crop and anti-cropping state (and the
        // picture frame of pictures).
        std::vector<int32_t> own = {86, 84};
        if (GetObjectSourceMediaFlags(o) & MF_PICTURE)
            own.push_back(77);
        for (int32_t id : own) {
            // The object's state is carried over in both directions. An effect that is off on the
            // object is also cleared in the set, or the file would switch it on.
            if (o->ple_FXActive.IsSet(id))
                set.Set(id);
            else
                set.Clear(id);
        }
    }
    o->ple_FXActive = set;
    o->ple_Flags |= PLE_REDRAW;
}

// ---- objc -------------------------------------------------------------------

bool FillFileObject(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, uint8_t r[FILE_OBJECT_SIZE])
{
    std::memset(r, 0, FILE_OBJECT_SIZE);
    if (!o)
        return false;
    ProjektInfo* media = o->ple_PI;
    const int32_t sampleNumber = SampleIndexInMedia(media, o->ple_SI);
    // This test also covers a null media project or sample, for which SampleIndexInMedia gives -1,
    // so the lines below can use both without checking. The record stays all zero, and
    // WriteObjectChunks turns the false into a message and a failed save.
    if (sampleNumber < 0)
        return false;
    PutU32(r, FO_PROJECT_INFO_NUM, static_cast<uint32_t>(media->pi_MediaFileIndex));
    PutU32(r, FO_SAMPLE_NUMBER, static_cast<uint32_t>(sampleNumber));
    PutU32(r, FO_START_SAMPLE, static_cast<uint32_t>(o->ple_StartSample));
    PutU32(r, FO_END_SAMPLE, static_cast<uint32_t>(o->ple_EndSample));
    PutI64(r, FO_START_ZEIT, o->ple_StartZeit);
    PutI64(r, FO_END_ZEIT, o->ple_EndZeit);
    PutU32(r, FO_FILE_SAMPLE, (o->ple_SI->si_MediaFlags & MF_FILE) ? 128 : 0);
    PutI64(r, FO_CROSS_POINT, o->ple_CrossPoint);
    // These two flags are kept out of the file, so an object that was hidden when the movie was
    // saved is not stored as hidden.
    PutU32(r, FO_FLAGS_A, o->ple_Flags & ~(PLE_HIDDEN | PLE_DYNAMIC_FX_OPEN));
    PutU32(r, FO_COLOR1, o->ple_FGColor);
    PutU32(r, FO_COLOR2, o->ple_BGColor);
    PutU32(r, FO_GROUP, static_cast<uint32_t>(o->ple_Group));
    PutU32(r, FO_GROUP_WORD, static_cast<uint32_t>(o->ple_PrevGroup));
    PutI64(r, FO_START_OFFSET, o->ple_StartOffset);
    PutI64(r, FO_END_OFFSET, o->ple_EndOffset);
    PutU32(r, FO_VOLUME, static_cast<uint32_t>(o->ple_Volume));
    PutU32(r, FO_LOOP_START, static_cast<uint32_t>(o->ple_LoopStart));
    PutU32(r, FO_LOOP_END, static_cast<uint32_t>(o->ple_LoopEnd));
    PutU32(r, FO_WORD1, static_cast<uint32_t>(o->ple_Words[0]));
    PutU32(r, FO_BYTE1, static_cast<uint32_t>(static_cast<int32_t>(o->ple_Bytes[0])));
    PutU32(r, FO_BYTE2, static_cast<uint32_t>(static_cast<int32_t>(o->ple_Bytes[1])));
    // A name of 32 characters fills the field without a terminator; the reader stops at the end of
    // the field.
    std::memcpy(r + FO_NAME, o->ple_Name, strnlen(o->ple_Name, FO_NAME_SIZE));
    PutU32(r, FO_WORD2, static_cast<uint32_t>(o->ple_Words[1]));
    PutU32(r, FO_WORD3, static_cast<uint32_t>(o->ple_Words[2]));
    PutU32(r, FO_WORD4, static_cast<uint32_t>(o->ple_Words[3]));
    PutU32(r, FO_MINUS1_A, 0xFFFFFFFFu);
    PutU32(r, FO_FLAGS_F, o->ple_FlagsF);
    PutU32(r, FO_WORD5, static_cast<uint32_t>(o->ple_Words[4]));
    // The total factor is what ObjectRead::Create uses to convert between object and source
    // positions. Its user and rate parts are stored separately further down and are what the
    // loaded object gets back.
    PutFloat(r, FO_TIME_FACTOR, GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL));
    PutU32(r, FO_ORIG_LOOP_START, static_cast<uint32_t>(o->ple_OrigLoopStart));
    PutU32(r, FO_ORIG_LOOP_END, static_cast<uint32_t>(o->ple_OrigLoopEnd));
    PutFloat(r, FO_PITCH, o->ple_Tsps.ts_Pitch);
    PutU32(r, FO_TEMPO_STATE, static_cast<uint32_t>(o->ple_Tsps.ts_Mode));
    PutU32(r, FO_FLAGS_B, o->ple_Flags2);
    for (int i = 0; i < 4; ++i)
        PutU32(r, FO_DYNAMIC_SET + 4 * i, o->ple_DynamicFX.words[i]);
    PutU32(r, FO_MINUS1_B, 0xFFFFFFFFu);
    // Place holders lie on no track and get -1. For objects saved as a group, the loader uses the
    // distance between this number and the group's first track to pick the target track.
    PutU32(r, FO_TRACK, static_cast<uint32_t>(track ? track->si_TrackNumber : -1));
    PutU32(r, FO_DISPLAY1, static_cast<uint32_t>(o->ple_DisplayWords[0]));
    PutU32(r, FO_DISPLAY2, static_cast<uint32_t>(o->ple_DisplayWords[1]));
    PutU32(r, FO_WORD6, static_cast<uint32_t>(o->ple_Words[5]));
    PutDouble(r, FO_ASPECT, media->pi_AspectRatio);
    // The 0 for other media is what sends FindMediaProject on to the file number.
    PutU32(r, FO_MIDI_NUMBER, static_cast<uint32_t>(IsMidiMedia(media) ? media->pi_MidiProjectNumber : 0));
    PutU32(r, FO_WORD7, static_cast<uint32_t>(o->ple_Words[6]));
    // A factor too small to mean anything is written as a plain 0, which the reader's
    // IsUsableFactor takes as no factor.
    PutDouble(r, FO_SPEED, ZeroWhenTiny(GetPlayListEntryTimeFactor(o, TIME_FACTOR_USER)));
    PutDouble(r, FO_TEMPO_FACTOR, ZeroWhenTiny(ProjectTempoFactor(project, media)));
    PutDouble(r, FO_RATE_FACTOR, ZeroWhenTiny(GetPlayListEntryTimeFactor(o, TIME_FACTOR_RATE_ADAPTION)));
    PutU32(r, FO_WORD8, static_cast<uint32_t>(o->ple_Words[7]));
    PutU32(r, FO_ORIG_START, static_cast<uint32_t>(o->ple_OrigStartSample));
    PutU32(r, FO_ORIG_END, static_cast<uint32_t>(o->ple_OrigEndSample));
    return true;
}

// Sets up the record before the chunk is read over it, so that -1 marks what the file did not
// supply. Missing original positions are then calculated from the sample positions, missing
// original loop ends are copied from the loop, and the track and FO_WORD7 count as not given. The
// time factor starts at 1, which leaves lengths as they are.
void PrefillFileObject(uint8_t r[FILE_OBJECT_SIZE])
{
    std::memset(r, 0, FILE_OBJECT_SIZE);
    for (int at : {FO_MINUS1_A, FO_ORIG_LOOP_START, FO_ORIG_LOOP_END, FO_MINUS1_B, FO_TRACK, FO_WORD7, FO_WORD8,
                   FO_ORIG_START, FO_ORIG_END})
        PutU32(r, at, 0xFFFFFFFFu);
    PutFloat(r, FO_HUNDRED, 100.0f);
    PutFloat(r, FO_TIME_FACTOR, 1.0f);
}

void ReadObjectDynamicEffectSet(int32_t fileVersion, uint8_t r[FILE_OBJECT_SIZE], PlayListEntry* o)
{
    if (!o)
        return;
    // Emptied first, so that objects from versions 2, 3 and 11 end with no dynamic effects instead
    // of whatever the field held.
    o->ple_DynamicFX = CEffFlags{};
    // Those versions kept old transition types there.
    if (fileVersion != 2 && fileVersion != 3 && fileVersion != 11)
        for (int i = 0; i < 4; ++i)
            o->ple_DynamicFX.words[i] = GetU32(r, FO_DYNAMIC_SET + 4 * i);
    PutU32(r, FO_MINUS1_B, 0xFFFFFFFFu);
}

// Builds the object from a record that has been checked and, for loads through ObjectRead::Create,
// already corrected. With a track, the object is put into the track's sorted list; without one it
// is in no list, and the caller has to place it, as LoadPlaceHolderList does. The record is not
// constant: its second -1 field is reset on the way. Null means that the record gives no object.
PlayListEntry* CreateObjectFromFileObject(SampleInfo* track, uint8_t r[FILE_OBJECT_SIZE], ProjektInfo* media,
                                          int32_t fileVersion)
{
    if (!media)
        return nullptr;
    const int32_t sampleNumber = GetI32(r, FO_SAMPLE_NUMBER);
    // Audio media hold one sample; a second one is a left-over of old files.
    if ((FirstSampleMediaFlags(media) & MEDIA_AUDIO) && sampleNumber == 1)
        return nullptr;
    PlayListEntry* o = CreatePlayListEntry(__FILE__, __LINE__);
    if (!o)
        return nullptr;
    o->ple_StartSample = GetI32(r, FO_START_SAMPLE);
    o->ple_EndSample = GetI32(r, FO_END_SAMPLE);
    // The record holds 64-bit times while the object holds 32-bit ones. ObjectRead::Create has by
    // then refused start and end times that do not fit, both as read and after moving them, so
    // these casts lose nothing for its records.
    o->ple_StartZeit = static_cast<int32_t>(GetI64(r, FO_START_ZEIT));
    o->ple_EndZeit = static_cast<int32_t>(GetI64(r, FO_END_ZEIT));
    o->ple_TempEndZeit = o->ple_EndZeit;
    o->ple_CrossPoint = static_cast<int32_t>(GetI64(r, FO_CROSS_POINT));
    o->ple_LoopStart = GetI32(r, FO_LOOP_START);
    o->ple_LoopEnd = GetI32(r, FO_LOOP_END);
    o->ple_FGColor = GetU32(r, FO_COLOR1);
    o->ple_BGColor = GetU32(r, FO_COLOR2);
    o->ple_OrigStartSample = GetI32(r, FO_ORIG_START);
    o->ple_OrigEndSample = GetI32(r, FO_ORIG_END);
    o->ple_OrigLoopStart = GetI32(r, FO_ORIG_LOOP_START);
    o->ple_OrigLoopEnd = GetI32(r, FO_ORIG_LOOP_END);
    o->ple_Flags = GetU32(r, FO_FLAGS_A);
    o->ple_Flags2 = GetU32(r, FO_FLAGS_B);
    o->ple_PI = media;
    o->ple_Group = GetI32(r, FO_GROUP);
    o->ple_PrevGroup = GetI32(r, FO_GROUP_WORD);
    // A negative volume in the file counts as silence.
    o->ple_Volume = std::max(GetI32(r, FO_VOLUME), 0);
    o->ple_Words[0] = GetI32(r, FO_WORD1);
    o->ple_Words[1] = GetI32(r, FO_WORD2);
    o->ple_Words[2] = GetI32(r, FO_WORD3);
    o->ple_Words[3] = GetI32(r, FO_WORD4);
    o->ple_Words[4] = GetI32(r, FO_WORD5);
    o->ple_Words[5] = GetI32(r, FO_WORD6);
    o->ple_Words[7] = GetI32(r, FO_WORD8);
    o->ple_Words[8] = GetI32(r, FO_WORD9);
    o->ple_Bytes[0] = static_cast<int8_t>(GetI32(r, FO_BYTE1));
    o->ple_Bytes[1] = static_cast<int8_t>(GetI32(r, FO_BYTE2));
    o->ple_FlagsF = GetU32(r, FO_FLAGS_F);
    CopyBoundedText(o->ple_Name, sizeof o->ple_Name, r + FO_NAME, FO_NAME_SIZE);
    // Calculated in 64 bits so that a wide span cannot overflow. A fade has to lie within the
    // object: for a span from 1000 to 5000 the length is 4000, so a fade of 4000 is taken, while
    // 4001 or -1 is ignored and the new object's own value stays.
    const int64_t length = static_cast<int64_t>(o->ple_EndZeit) - o->ple_StartZeit;
    const int64_t fadeIn = GetI64(r, FO_START_OFFSET), fadeOut = GetI64(r, FO_END_OFFSET);
    if (fadeIn >= 0 && fadeIn <= length)
        o->ple_StartOffset = static_cast<int32_t>(fadeIn);
    if (fadeOut >= 0 && fadeOut <= length)
        o->ple_EndOffset = static_cast<int32_t>(fadeOut);

    // Tempo and pitch: the audio-effect chunk that carries the whole set is
    // not read, so the factors of the record are taken.
    const double rate = GetDouble(r, FO_RATE_FACTOR), speed = GetDouble(r, FO_SPEED);
    // Zero, negative and non-finite factors are passed over, which leaves the factors the new
    // object started with.
    if (IsUsableFactor(rate))
        o->ple_Tsps.ts_RateFactor = static_cast<float>(rate);
    if (IsUsableFactor(speed))
        o->ple_Tsps.ts_TempoFactor = static_cast<float>(speed);
    const float pitch = GetFloat(r, FO_PITCH);
    o->ple_Tsps.ts_Pitch = std::isfinite(pitch) ? pitch : 0.0f;
    o->ple_Tsps.ts_Mode = GetI32(r, FO_TEMPO_STATE);

    SampleInfo* sample = nullptr;
    int32_t n = 0;
    for (auto* s = FirstEntry<SampleInfo>(&media->pi_SampleInfoList); s; s = NextEntry(s), ++n)
        if (n == sampleNumber)
            sample = s;
    // A sample number the media does not have falls back to the first sample instead of losing the
    // object. The result can still be null when the media has no samples, hence the test before
    // locking.
    o->ple_SI = sample ? sample : FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    if (o->ple_SI)
        LockSample(o->ple_SI);

    ProjektInfo* arrangement = track ? FindVIPOfTrack(track) : nullptr;
    // Asked for after the tempo, the rate, the media and the sample have been set, because the
    // factor belongs to the finished object. Moving this up would calculate the original positions
    // from starting values.
    const double factor = GetPlayListEntryTimeFactor(o, TIME_FACTOR_TOTAL);
    // Records from ObjectRead::Create arrive with both original positions filled in. These two
    // calculations serve a record that still carries the -1 of the prefill.
    if (o->ple_OrigStartSample == -1)
        ComputeOrigStartSample(arrangement, o, factor);
    if (o->ple_OrigEndSample == -1)
        ComputeOrigEndSample(arrangement, o, factor);
    // A -1 is the prefill showing through: the file had no such field, so the new object's own
    // value stays.
    const int32_t word7 = GetI32(r, FO_WORD7);
    if (word7 != -1)
        o->ple_Words[6] = word7;
    if (o->ple_Flags2 & PLE2_MARKS_MEDIA)
        media->pi_StateFlags |= PI_STATE_MARKED_MEDIA;
    // The writer stores the display words whatever the option says; the option decides whether a
    // load takes them over.
    if (IsObjectDisplayOptionOn()) {
        o->ple_DisplayWords[0] = GetI32(r, FO_DISPLAY1);
        o->ple_DisplayWords[1] = GetI32(r, FO_DISPLAY2);
    }
    // The media project takes the aspect of the object record. ObjectRead::Create has replaced a
    // stored 0 with the media's own aspect before this, so such a record changes nothing.
    media->pi_AspectRatio = GetDouble(r, FO_ASPECT);
    if (fileVersion == 12 && (FirstSampleMediaFlags(media) & MF_VIDEO) && IsPluginFolderMedia(media))
        o->ple_Flags2 |= PLE2_PARKED;
    ReadObjectDynamicEffectSet(fileVersion, r, o);

    // Comes this late because the list is sorted: the object's times must be final before its
    // place is looked for.
    if (track)
        InsertObjectSorted(o, track, true);
    // The prefill leaves -1 here and 0 also means no group, so only positive numbers join the
    // object to one.
    const int32_t group = o->ple_Words[7];
    if (group > 0)
        SetObjectGroup(o, group);
    return o;
}

// ---- writers ----------------------------------------------------------------

namespace {

constexpr UINT IDS_OBJECT_SAVE_NUMBERS = 1598;
constexpr UINT IDS_OBJECT_BEHIND_MEDIA = 1501;
constexpr UINT IDS_CONTINUE = 1633;
constexpr UINT IDS_LOADING_TRACK = 3623;

// Calls of the optional-chunk writers: a non-zero result fails the object.

MMRESULT WriteObjectChunks(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, const char* name, HMMIO file,
                           uint32_t flags)
{
    // The object record must be the first chunk, because the reader passes over everything that
    // stands before it. Each later chunk is optional for the reader and refines the object already
    // created. The first writer that reports a failure ends the list with its code.
    MMRESULT rc;
    {
        uint8_t record[FILE_OBJECT_SIZE];
        if (!FillFileObject(project, track, o, record)) {
            LogPrintf(2, "%s: object '%.32s' has a sample its media project does not hold\n", name ? name : "",
                      o->ple_Name);
            ShowMessageId(IDS_OBJECT_SAVE_NUMBERS, MB_ICONEXCLAMATION);
            return MMIOERR_CANNOTWRITE;
        }
        if ((rc = WriteChunk(file, CK_OBJC, record, FILE_OBJECT_SIZE)))
            return rc;
    }
    // Objects that show a picture get three records that overlap. The effect record sets flags,
    // mix parameters and crop; the array then gives exact values and is converted with the active
    // effects known by that point; the set in the last record finally decides which effects are
    // on. The reader applies them in file order, so this order has to stay.
    if (GetObjectSourceMediaFlags(o) & MF_VIDEO_PICTURE_TITLE_MASK) {
        if (!(flags & SAVE_NO_FILE_EFFECTS)) {
            uint8_t record[FILE_EFFECTS_SIZE];
            FillFileEffects(o, record, false, flags & SAVE_DROP_MIX_MODES);
            if ((rc = WriteChunk(file, CK_OEFF, record, FILE_EFFECTS_SIZE)))
                return rc;
        }
        if (!(flags & SAVE_NO_EFFECT_ARRAY)) {
            int32_t values[OBJECT_EFFECT_COUNT];
            FillFileEffectArray(o, values);
            uint8_t record[FILE_EFFECT_ARRAY_SIZE];
            for (int i = 0; i < OBJECT_EFFECT_COUNT; ++i)
                PutU32(record, 4 * i, static_cast<uint32_t>(values[i]));
            if ((rc = WriteChunk(file, CK_OEFA, record, FILE_EFFECT_ARRAY_SIZE)))
                return rc;
        }
        if (!(flags & SAVE_NO_EFFECT_FLAGS)) {
            uint8_t record[FILE_EFFECT_FLAGS_SIZE];
            FillFileEffectFlags(o, record, false);
            if ((rc = WriteChunk(file, CK_OEFC, record, FILE_EFFECT_FLAGS_SIZE)))
                return rc;
        }
    }
    // The chain stops at the first non-zero code, and `rc` holds that code when the condition is
    // true.
    if ((rc = SaveVfxDataChunk(file, o, flags)) ||
        (rc = WriteAppliedEffectFileChunk(o, name, file, APPLIED_CLIP_EFFECT)) ||
        (rc = WriteAppliedEffectFileChunk(o, name, file, APPLIED_IMAGE_EFFECT)) ||
        (rc = SavePlaceHolderInfoChunk(file, o)) || (rc = SaveTitleChunks(file, o, flags)) ||
        (rc = SavePictureFlagsChunk(file, o)) || (rc = SaveDecorationChunk(file, o)))
        return rc;
    if (!(flags & SAVE_NO_TEMPO)) {
        uint8_t record[OBJECT_TEMPO_SIZE];
        PutFloat(record, 0, o->ple_BPM);
        PutU32(record, 4, static_cast<uint32_t>(o->ple_Transpose));
        if ((rc = WriteChunk(file, CK_OTRN, record, OBJECT_TEMPO_SIZE)))
            return rc;
    }
    // The audio effect slots; a failure is only traced.
    if (const auto save = GetShellServices().SaveObjectAudioEffects; save && !(flags & SAVE_NO_AUDIO_FX))
        if (!save(file, o))
            TracePrintf("SaveObjectInFile: error while writing audio fx chunk\n");
    if ((rc = SavePluginChainChunk(file, o, flags)) || (rc = SaveMidiObjectChunk(file, o)))
        return rc;
    if (!(flags & SAVE_NO_CURVES))
        for (auto* curve = FirstEntry<RubberCurve>(&o->ple_RubberList); curve; curve = NextEntry(curve))
            if (!WriteCurveChunks(curve, name, file))
                return MMIOERR_CANNOTWRITE;
    if (!WriteRecsChunks(o, name, file))
        return MMIOERR_CANNOTWRITE;
    if ((rc = SaveColorTableChunk(file, o, flags)))
        return rc;
    // Place holders are saved with flags of 0 and so get no source name. The name is written
    // without its terminator, which is why the reader clears the whole field before reading.
    if ((flags & SAVE_OBJECTS_ON_TRACKS) && o->ple_SourceFileName[0]) {
        const LONG size = static_cast<LONG>(strnlen(o->ple_SourceFileName, SOURCE_NAME_CHUNK_MAX));
        if ((rc = WriteChunk(file, CK_SFNM, o->ple_SourceFileName, size)))
            return rc;
    }
    if ((rc = SaveSpecialPositionChunk(file, o, flags)))
        return rc;
    // A link id of 0 stands for no link and gets no chunk.
    if (o->ple_LinkId != 0 && !(flags & SAVE_NO_LINK_WORD)) {
        uint8_t record[OBJECT_LINK_WORD_SIZE] = {};
        PutU32(record, 0, static_cast<uint32_t>(o->ple_LinkId));
        if ((rc = WriteChunk(file, CK_HCIN, record, OBJECT_LINK_WORD_SIZE)))
            return rc;
    }
    if ((rc = SaveTextNoteChunks(file, o)))
        return rc;
    {
        uint8_t record[OBJECT_GROUP_SIZE];
        PutU32(record, 0, static_cast<uint32_t>(o->ple_ObjectGroupId));
        PutU32(record, 4, static_cast<uint32_t>(o->ple_ObjectGroupLeader));
        PutU32(record, 8, static_cast<uint32_t>(o->ple_ObjectGroupWord));
        if ((rc = WriteChunk(file, CK_USGR, record, OBJECT_GROUP_SIZE)))
            return rc;
    }
    return SaveCommentChunk(file, o);
}

} // namespace

MMRESULT SaveObjectInFile(ProjektInfo* project, SampleInfo* track, PlayListEntry* o, const char* name, HMMIO file,
                          uint32_t flags)
{
    if (!o || !file)
        return MMSYSERR_INVALPARAM;
    MMCKINFO list;
    // The list is closed by mmioAscend, and only when everything inside it was written. After a
    // failure it stays open, since the code returned makes the whole save fail anyway.
    MMRESULT rc = BeginListChunk(file, &list, LIST_OBJS);
    if (!rc)
        rc = WriteObjectChunks(project, track, o, name, file, flags);
    if (!rc)
        rc = mmioAscend(file, &list, 0);
    return rc;
}

MMRESULT SaveTrackInFile(ProjektInfo* project, SampleInfo* track, const char* name, HMMIO file, uint32_t flags)
{
    if (!track || !file)
        return MMSYSERR_INVALPARAM;
    uint8_t record[TRACK_INFO_SIZE];
    FillTrackInfo(track, record);
    // The track record goes first, so that a reader has the track's name, flags and level before
    // it meets the effect chain and the objects.
    if (MMRESULT rc = WriteChunk(file, CK_TRCI, record, TRACK_INFO_SIZE))
        return rc;
    if (MMRESULT rc = SaveTrackChainChunk(file, project, track))
        return rc;
    if (flags & SAVE_NO_OBJECTS)
        return MMSYSERR_NOERROR;
    // The caller's flags end here. Objects are written with SAVE_OBJECTS_ON_TRACKS alone, so no
    // flag for leaving a chunk out reaches them and their source file names are stored.
    for (PlayListEntry* o : ObjectsOf(track))
        if (MMRESULT rc = SaveObjectInFile(project, track, o, name, file, SAVE_OBJECTS_ON_TRACKS))
            return rc;
    return MMSYSERR_NOERROR;
}

MMRESULT SaveTrackListsInFile(ProjektInfo* project, const char* name, HMMIO file, uint32_t flags)
{
    if (!project || !file)
        return MMSYSERR_INVALPARAM;
    // Wraps one track in its own LIST. As with objects, the list is closed only after its contents
    // were written without an error.
    auto one = [&](SampleInfo* track, FOURCC type) {
        MMCKINFO list;
        MMRESULT rc = BeginListChunk(file, &list, type);
        if (!rc)
            rc = SaveTrackInFile(project, track, name, file, flags);
        return rc ? rc : mmioAscend(file, &list, 0);
    };
    for (SampleInfo* t : TracksOf(project))
        if (MMRESULT rc = one(t, LIST_TRCK))
            return rc;
    // The master track has a list type of its own and is written last. LoadTrackList knows it by
    // that type, so it does not take the place of an ordinary track when the lists are matched in
    // order.
    if (SampleInfo* master = GetMasterTrack(project))
        if (MMRESULT rc = one(master, LIST_MTRC))
            return rc;
    return MMSYSERR_NOERROR;
}

MMRESULT SaveObjectPlaceHolders(ProjektInfo* project, const char* name, HMMIO file)
{
    if (!project || !file)
        return MMSYSERR_INVALPARAM;
    // The null track makes the record carry track number -1, and flags of 0 leave out the chunks
    // that belong to objects on tracks.
    for (auto* o = FirstEntry<PlayListEntry>(&project->pi_PlaceHolderList); o; o = NextEntry(o))
        if (MMRESULT rc = SaveObjectInFile(project, nullptr, o, name, file, 0))
            return rc;
    return MMSYSERR_NOERROR;
}

// ---- readers ----------------------------------------------------------------

void ShowTrackLoadProgress(void* progress, int32_t trackNumber, int32_t trackCount, const char* text)
{
    auto* p = static_cast<TrackLoadProgress*>(progress);
    // A movie with a single track shows nothing. The test also protects the division by trackCount
    // - 1 below.
    if (!p || !p->show || trackCount <= 1)
        return;
    // Spreads the tracks over 90 to 100 percent. With five tracks, track 0 gives 90, track 2 gives
    // 20 / 4 + 90 = 95 and track 4 gives 100.
    const int32_t position = trackNumber * 10 / (trackCount - 1) + 90;
    const char* label = LoadResStringDefault(IDS_LOADING_TRACK, "Track");
    char line[388];
    if (text && *text)
        std::snprintf(line, sizeof line, "%s: %s", label, text);
    else
        std::snprintf(line, sizeof line, "%s: %ld", label, static_cast<long>(trackNumber) + 1);
    p->show(p->context, position, line);
}

ChunkRead LoadTrackChunks(HMMIO file, const MMCKINFO& trackList, SampleInfo* track, ProjektInfo* project,
                          ProjectReadState& state, void* progress)
{
    if (!file || !track)
        return ChunkRead::Damaged;
    const char* name = state.fileName;
    bool ok = true;
    // The visitor ends the walk with `return ok = false`, which sets the flag and stops in one
    // step. The flag is needed because a stopped walk is not reported as damaged, so the final
    // result tests both.
    const ChunkWalk walked = WalkObjectChunks(file, trackList, name, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_TRCI) {
            uint8_t record[TRACK_INFO_SIZE];
            PrefillTrackInfo(track, record);
            if (!ReadChunkRecord(file, ck, record, TRACK_INFO_SIZE, name))
                return ok = false;
            // The name is taken from the record and not from the track, because the record has not
            // been applied yet and a load into one track does not take the name over at all.
            char text[41];
            CopyBoundedText(text, sizeof text, record + 44, 40);
            ShowTrackLoadProgress(progress, track->si_TrackNumber, project ? project->pi_SampleInfoCount : 0, text);
            ApplyTrackInfo(track, record, state.fileVersion, state.loadFlags);
            return true;
        }
        if (ck.ckid == TeqChunkId(0) || ck.ckid == TeqChunkId(1) || ck.ckid == TeqChunkId(2)) {
            // The top byte of a chunk id is its fourth character, here the band's digit: '1' gives
            // band 0 and '3' gives band 2. The ids tested above keep the result within the three
            // bands.
            const int band = static_cast<int>((ck.ckid >> 24) - '1');
            if (!ReadChunkRecord(file, ck, track->si_EqBands[band], TRACK_EQ_BAND_SIZE, name))
                return ok = false;
            // The blocks are derived from the band just read, so they are worked out again after
            // each of the three chunks.
            GetTempoServices().ComputeTrackEqBlocks(track);
            return true;
        }
        if (ck.ckid == CK_TECO)
            return ok = ReadChunkRecord(file, ck, track->si_EchoSettings, TRACK_ECHO_SIZE, name);
        if (ck.ckid == CK_TCMP)
            return ok = ReadChunkRecord(file, ck, track->si_CompressorSettings, TRACK_COMPRESSOR_SIZE, name);
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_OBJS) {
            // An object that is not created leaves the track as it is; one
            // whose chunks do not fit its list means a damaged file.
            if (WalkObjectChunks(file, ck, name, [](const MMCKINFO&) { return true; }) == ChunkWalk::Damaged)
                return ok = false;
            LoadObjectChunks(file, ck, track, project, -1, state, FILE_KIND_SVIP, false, nullptr);
        }
        // Object lists come past here too. NotMine lets the walk go on, and any answer but Applied
        // for a chain chunk ends it as damaged.
        if (const ChunkRead chain = LoadTrackChainChunk(file, ck, project, track, state); chain != ChunkRead::NotMine)
            return ok = chain == ChunkRead::Applied;
        return true; // unknown chunks are skipped
    });
    // Done after damage as well, because what was applied before the damage stays on the track.
    GetViewServices().MarkTrackForRedraw(track, -1);
    return ok && walked != ChunkWalk::Damaged ? ChunkRead::Applied : ChunkRead::Damaged;
}

namespace {

// What one object LIST builds up while it is read.
struct ObjectRead {
    ObjectRead(HMMIO f, const MMCKINFO& l, SampleInfo* t, ProjektInfo* p, int32_t at, ProjectReadState& s,
               bool effectFile, const ObjectGroupBlock* block)
        : file(f), list(l), track(t), project(p), insertPosition(at), state(s), effectFileMode(effectFile),
          groupBlock(block)
    {
    }

    HMMIO file;
    // A reference, like `state`, so both must outlive this struct. It lives within a single call
    // of LoadObjectChunks, which holds for both.
    const MMCKINFO& list;
    SampleInfo* track;
    ProjektInfo* project;
    // A negative position leaves the object's times as the file has them.
    int32_t insertPosition;
    ProjectReadState& state;
    bool effectFileMode;
    const ObjectGroupBlock* groupBlock;

    // A second copy of what the effect records say, kept beside the object. LoadObjectChunks needs
    // it after the walk, for the conversion of grouped objects and for finding out whether the
    // file gave a mix mode.
    CVideoEffects effects; // freed on every way out
    // Starts at the current version, so an object without an effect record is not converted as an
    // old one. The effect record replaces it with the version it was written with.
    int32_t effectsVersion = FILE_EFFECTS_VERSION;
    // Null until Create succeeds. LoadObjectChunks uses this to tell whether the object record has
    // been met yet.
    PlayListEntry* object = nullptr;

    const char* Name() const { return state.fileName ? state.fileName : ""; }

    // Logs the reason and returns false, so a reader can report and give up in one return
    // statement.
    bool Damaged(const MMCKINFO& ck, const char* what)
    {
        LogPrintf(2, "%s: object chunk %s %s\n", Name(), FourCCText(ck.ckid).c_str(), what);
        return false;
    }

    // False: the object is not created (or the read failed).
    bool Create(const MMCKINFO& ck);
    // False: a short or invalid read.
    bool Chunk(const MMCKINFO& ck);
};

// Reads the object record and corrects it step by step in a local copy before an object is made
// from it. The order matters: the media must be known before sizes can be compared, the times are
// moved before effect-file mode replaces them, and the source positions are completed before they
// are checked against the media. A refusal leaves no object behind, though MIDI media may already
// have been lengthened.
bool ObjectRead::Create(const MMCKINFO& ck)
{
    uint8_t r[FILE_OBJECT_SIZE];
    PrefillFileObject(r);
    if (!ReadChunkRecord(file, ck, r, FILE_OBJECT_SIZE, Name()))
        return Damaged(ck, "ends early");
    const VideoEffectsVersionBlock version{state.fileVersion};
    // The length is limited to what the chunk really holds, so the effect set can tell stored
    // bytes from prefilled ones.
    effects.ReadFileObject(r, static_cast<int32_t>(std::min<DWORD>(ck.cksize, FILE_OBJECT_SIZE)), &version);

    ProjektInfo* media = FindMediaProject(project, GetI32(r, FO_PROJECT_INFO_NUM), GetI32(r, FO_MIDI_NUMBER));
    if (!media) {
        LogPrintf(2, "%s: no media for object '%.32s' (file %ld)\n", Name(), reinterpret_cast<const char*>(r + FO_NAME),
                  static_cast<long>(GetI32(r, FO_PROJECT_INFO_NUM)));
        return false;
    }
    const bool midi = IsMidiMedia(media);

    // Times are 32-bit in the arrangement: a record whose span does not
    // fit, as read or shifted to the insert position, cannot be placed.
    const auto timesFit = [&r] {
        for (int at : {FO_START_ZEIT, FO_END_ZEIT})
            if (GetI64(r, at) < INT32_MIN || GetI64(r, at) > ENDLESS)
                return false;
        return true;
    };
    if (!timesFit())
        return Damaged(ck, "times out of range");
    // A single object is moved to start at the insert position: for position 1000, an object from
    // 5000 to 8000 is shifted by 4000 and lies at 1000 to 4000. In a group the shift is measured
    // from the group's earliest start, so the distances stay: with an earliest start of 3000 the
    // same object lands at 3000 to 6000.
    int64_t shift = 0;
    if (groupBlock)
        shift = insertPosition >= 0 ? static_cast<int64_t>(groupBlock->earliestStart) - insertPosition : 0;
    else if (insertPosition >= 0)
        shift = GetI64(r, FO_START_ZEIT) - insertPosition;
    PutI64(r, FO_START_ZEIT, GetI64(r, FO_START_ZEIT) - shift);
    PutI64(r, FO_END_ZEIT, GetI64(r, FO_END_ZEIT) - shift);
    if (!timesFit())
        return Damaged(ck, "times out of range");
    // MIDI media grow to the length an object asks for. This has to come before the size is read
    // below, or the object would count as lying behind its media.
    if (midi && GetI32(r, FO_END_SAMPLE) > media->pi_Size)
        media->pi_Size = GetI32(r, FO_END_SAMPLE);

    // Source positions are object positions times this factor, and object lengths are source
    // lengths divided by it. At a factor of 2, material of 1000 samples takes 500. An unusable
    // stored factor counts as 1.
    double factor = 1.0;
    if (IsUsableFactor(GetFloat(r, FO_TIME_FACTOR)))
        factor = GetFloat(r, FO_TIME_FACTOR);

    const int32_t size = media->pi_Size;
    if (effectFileMode) {
        // In this mode the object's own positions are thrown away: it is laid over the whole media
        // from time 0, as a loop. The division can leave the 32-bit range for a very small factor,
        // and then the object is refused.
        const std::optional<int32_t> stretched = CheckedTruncate<int32_t>(size / factor);
        if (!stretched)
            return Damaged(ck, "time factor out of range");
        const int32_t end = *stretched;
        PutU32(r, FO_FLAGS_A, GetU32(r, FO_FLAGS_A) | PLE_LOOP_INIT);
        PutU32(r, FO_ORIG_START, 0);
        PutU32(r, FO_ORIG_END, static_cast<uint32_t>(size));
        PutU32(r, FO_START_SAMPLE, 0);
        PutU32(r, FO_END_SAMPLE, static_cast<uint32_t>(end));
        PutU32(r, FO_LOOP_START, 0);
        PutU32(r, FO_LOOP_END, static_cast<uint32_t>(end));
        PutU32(r, FO_ORIG_LOOP_START, 0);
        PutU32(r, FO_ORIG_LOOP_END, static_cast<uint32_t>(size));
        PutI64(r, FO_START_ZEIT, 0);
        PutI64(r, FO_END_ZEIT, end);
    }

    int32_t origStart = GetI32(r, FO_ORIG_START), origEnd = GetI32(r, FO_ORIG_END);
    // If either original position is missing, both are calculated again. With a factor of 1.5,
    // samples 100 to 300 give source positions 150 to 450.
    if (origStart == -1 || origEnd == -1) {
        const std::optional<int32_t> start = CheckedTruncate<int32_t>(GetI32(r, FO_START_SAMPLE) * factor);
        const std::optional<int32_t> end = CheckedTruncate<int32_t>(GetI32(r, FO_END_SAMPLE) * factor);
        if (!start || !end)
            return Damaged(ck, "source positions out of range");
        origStart = *start;
        origEnd = *end;
        if (midi && origEnd > media->pi_Size)
            media->pi_Size = origEnd;
        // Undoing a rounded length can overshoot the media. If 1000 source samples at a factor of
        // 3 were stored as 334, then 334 x 3 = 1002 would look like an overrun. When the stored
        // end is exactly the stretched media length, the object plainly ended with its media, so
        // the media's size is taken.
        if (origEnd > media->pi_Size && factor > 1.0 &&
            StretchedFromOriginal(media->pi_Size, factor) == GetI32(r, FO_END_SAMPLE))
            origEnd = media->pi_Size;
        PutU32(r, FO_ORIG_START, static_cast<uint32_t>(origStart));
        PutU32(r, FO_ORIG_END, static_cast<uint32_t>(origEnd));
    }

    // Positions in the media, which starts at 0.
    if (origStart < 0 || origEnd < 0)
        return Damaged(ck, "source positions out of range");
    const uint32_t flagsA = GetU32(r, FO_FLAGS_A);
    const int32_t mediaSize = media->pi_Size;
    // The end is exclusive, so its last sample is origEnd - 1 and an end equal to the media's size
    // is fine. Objects marked as looping or resizing may reach past the media, which also lets
    // everything laid out by effect-file mode through.
    if ((origStart >= mediaSize || origEnd - 1 >= mediaSize) && !(flagsA & (PLE_LOOP_INIT | PLE_RESIZING))) {
        LogPrintf(2, "object entry behind physical project error (fo_StartZeit %d, fo_ProjectInfoNum %d)\n",
                  static_cast<int>(GetI64(r, FO_START_ZEIT)), static_cast<int>(GetI32(r, FO_PROJECT_INFO_NUM)));
        // Video objects of a group are corrected without a question. In all other cases the user
        // is asked, and any answer but the first button means that the object is not created.
        const bool quietly = groupBlock && (FirstSampleMediaFlags(media) & MF_VIDEO);
        if (!quietly) {
            char movieName[MODEL_NAME_LEN];
            std::snprintf(movieName, sizeof movieName, "%s", project ? project->pi_FileName : "");
            if (char* dot = std::strrchr(movieName, '.'))
                *dot = 0;
            char text[1024];
            std::snprintf(text, sizeof text, LoadResStringDefault(IDS_OBJECT_BEHIND_MEDIA, "%s: %s %ld"), movieName,
                          media->pi_FileName, static_cast<long>(origStart - mediaSize));
            if (AskTwoButtons(text, IDS_CONTINUE, kCancelButtonText, MB_ICONQUESTION) != 1) {
                if (project)
                    GetViewServices().RedrawArrangement(project, 0);
                return false;
            }
        }
        LogPrintf(2, "ObjectEntry behind Correction\n");
        // The whole media's length in object samples: 1000 source samples at a factor of 1.5 give
        // 667.
        const std::optional<int32_t> corrected = CheckedTruncate<int32_t>(std::round(mediaSize / factor));
        if (!corrected)
            return Damaged(ck, "time factor out of range");
        const int32_t k = *corrected;
        // The object starts inside its media and is cut where the media ends. At a factor of 1
        // with 1000 samples, an object from 800 to 1200 gets 1000 as its end sample, original end
        // and loop end.
        if (origStart < mediaSize) {
            PutU32(r, FO_ORIG_END, static_cast<uint32_t>(mediaSize));
            PutU32(r, FO_END_SAMPLE, static_cast<uint32_t>(k));
            // A missing value of -1 survives the minimum and is filled in further down from the
            // corrected loop end.
            PutU32(r, FO_ORIG_LOOP_END, static_cast<uint32_t>(std::min(GetI32(r, FO_ORIG_LOOP_END), mediaSize)));
            PutU32(r, FO_LOOP_END, static_cast<uint32_t>(k));
        } else {
            // The object starts behind the media, so nothing of its range can be kept. It becomes
            // a loop over the whole media from sample 0, keeps its start time and gets the media's
            // length on the time line.
            PutU32(r, FO_FLAGS_A, flagsA | PLE_LOOP_INIT);
            for (int at : {FO_ORIG_START, FO_START_SAMPLE, FO_LOOP_START, FO_ORIG_LOOP_START})
                PutU32(r, at, 0);
            PutU32(r, FO_END_SAMPLE, static_cast<uint32_t>(k));
            PutU32(r, FO_LOOP_END, static_cast<uint32_t>(k));
            PutU32(r, FO_ORIG_END, static_cast<uint32_t>(mediaSize));
            PutU32(r, FO_ORIG_LOOP_END, static_cast<uint32_t>(mediaSize));
            PutI64(r, FO_END_ZEIT, GetI64(r, FO_START_ZEIT) + k);
        }
    }

    SampleInfo* target = track;
    if (groupBlock && track && project) {
        // Keeps the object's distance from the group's first track. Dropped on track 5, an object
        // from track 3 of a group that began on track 2 goes to 5 + 3 - 2 = 6. Numbers outside the
        // movie are drawn to its first or last track; the inner maximum keeps the upper limit from
        // falling below 0, which std::clamp does not allow.
        int32_t index = track->si_TrackNumber + GetI32(r, FO_TRACK) - groupBlock->firstTrack;
        index = std::clamp(index, 0, std::max(project->pi_SampleInfoCount - 1, 0));
        if (SampleInfo* t = TrackAt(project, index))
            target = t;
    }
    // Comes after the corrections above, so a missing original loop takes over the corrected loop
    // and not the one that ran past the media.
    if (GetI32(r, FO_ORIG_LOOP_START) == -1)
        PutU32(r, FO_ORIG_LOOP_START, GetU32(r, FO_LOOP_START));
    if (GetI32(r, FO_ORIG_LOOP_END) == -1)
        PutU32(r, FO_ORIG_LOOP_END, GetU32(r, FO_LOOP_END));
    if (GetDouble(r, FO_ASPECT) == 0.0)
        PutDouble(r, FO_ASPECT, media->pi_AspectRatio);

    object = CreateObjectFromFileObject(target, r, media, state.fileVersion);
    if (!object)
        return false;
    if (effectFileMode && project)
        UpdateProjektEndAndRange(project, true, true, true);
    return true;
}

// Applies one chunk to the object that Create made. Most cases fill the record from the object
// first and then read the chunk over it, so fields the chunk does not supply keep their present
// values. Records the object can do without are passed over when they cannot be read; for the
// others false ends the object.
bool ObjectRead::Chunk(const MMCKINFO& ck)
{
    PlayListEntry* o = object;
    const char* name = Name();
    // Zeros stand for no project and keep ApplyFileEffects from converting old positions without a
    // picture size.
    const int32_t frame[2] = {project ? project->pi_Res[0] : 0, project ? project->pi_Res[1] : 0};
    CurveReadContext curves;
    curves.fileVersion = state.fileVersion;
    switch (ck.ckid) {
    case CK_OEFF: {
        uint8_t r[FILE_EFFECTS_SIZE];
        FillFileEffects(o, r, true, false);
        if (!ReadChunkRecord(file, ck, r, FILE_EFFECTS_SIZE, name))
            return Damaged(ck, "ends early");
        ApplyFileEffects(o, r, state.fileVersion, frame);
        const VideoEffectsVersionBlock version{state.fileVersion};
        // The record is decoded a second time, into the copy kept for the steps after the walk.
        // The version at offset 220 is remembered for the same purpose; it is 0 when the chunk did
        // not supply it.
        effects.ReadFileEffectFlags(r, FILE_EFFECTS_SIZE, &version, frame[0], frame[1]);
        effectsVersion = GetI32(r, 220);
        return true;
    }
    case CK_OEFA: {
        int32_t values[OBJECT_EFFECT_COUNT];
        FillFileEffectArray(o, values);
        uint8_t r[FILE_EFFECT_ARRAY_SIZE];
        for (int i = 0; i < OBJECT_EFFECT_COUNT; ++i)
            PutU32(r, 4 * i, static_cast<uint32_t>(values[i]));
        if (!ReadChunkRecord(file, ck, r, FILE_EFFECT_ARRAY_SIZE, name))
            return Damaged(ck, "ends early");
        for (int i = 0; i < OBJECT_EFFECT_COUNT; ++i)
            values[i] = GetI32(r, 4 * i);
        ApplyFileEffectArray(o, values, state.fileVersion, false);
        return true;
    }
    case CK_OEFC: {
        uint8_t r[FILE_EFFECT_FLAGS_SIZE];
        FillFileEffectFlags(o, r, true);
        if (!ReadChunkRecord(file, ck, r, FILE_EFFECT_FLAGS_SIZE, name))
            return Damaged(ck, "ends early");
        ApplyFileEffectFlags(o, r, true);
        return true;
    }
    case CK_OTRN: {
        uint8_t r[OBJECT_TEMPO_SIZE];
        PutFloat(r, 0, o->ple_BPM);
        PutU32(r, 4, static_cast<uint32_t>(o->ple_Transpose));
        if (!ReadChunkRecord(file, ck, r, OBJECT_TEMPO_SIZE, name))
            return Damaged(ck, "ends early");
        const float bpm = GetFloat(r, 0);
        // A tempo that is infinite or not a number is ignored, and the object keeps its own.
        if (std::isfinite(bpm))
            o->ple_BPM = bpm;
        SetObjectTranspose(o, GetI32(r, 4));
        // Media with MIDI data follow the tempo of the object, including the one just kept when
        // the stored tempo was unusable.
        if (o->ple_PI && o->ple_PI->pi_MidiArray)
            o->ple_PI->pi_BPM = o->ple_BPM;
        return true;
    }
    case CK_SFNM:
        // The stored name has no terminator, so without clearing, a short name would run into the
        // rest of a longer one.
        std::memset(o->ple_SourceFileName, 0, sizeof o->ple_SourceFileName);
        if (!ReadChunkRecord(file, ck, o->ple_SourceFileName, SOURCE_NAME_CHUNK_MAX, name))
            return Damaged(ck, "ends early");
        return true;
    case CK_HCIN: {
        uint8_t r[OBJECT_LINK_WORD_SIZE] = {};
        if (!ReadChunkRecord(file, ck, r, OBJECT_LINK_WORD_SIZE, name))
            return Damaged(ck, "ends early");
        o->ple_LinkId = GetI32(r, 0);
        return true;
    }
    case CK_USGR: {
        uint8_t r[OBJECT_GROUP_SIZE] = {};
        if (!ReadChunkRecord(file, ck, r, OBJECT_GROUP_SIZE, name))
            return Damaged(ck, "ends early");
        o->ple_ObjectGroupId = GetI32(r, 0);
        o->ple_ObjectGroupLeader = GetI32(r, 4);
        o->ple_ObjectGroupWord = GetI32(r, 8);
        return true;
    }
    // A curve, point or link record that cannot be read is left out; the
    // object loads without it.
    case CK_ORUL: static_cast<void>(ReadObjectCurve(o, ck, name, file, curves)); return true;
    case CK_ORUP: static_cast<void>(ReadObjectCurvePoint(o, ck, name, file, curves)); return true;
    case CK_RECS: static_cast<void>(ReadRecsChunk(o, ck, name, file)); return true;
    case CK_AUFX:
        // Old effect settings; an object loads without them when they cannot be read.
        if (const auto load = GetShellServices().LoadOldObjectAudioEffects; load && !load(file, ck, o, project))
            TracePrintf("error loading audio fx chunk\n");
        return true;
    case FOURCC_LIST:
        if (ck.fccType == LIST_CFXU || ck.fccType == LIST_IFXU) {
            // An object loads without applied-effect records that cannot be read.
            static_cast<void>(ReadAppliedEffectFileChunk(
                o, ck, name, file, ck.fccType == LIST_IFXU ? APPLIED_IMAGE_EFFECT : APPLIED_CLIP_EFFECT));
            return true;
        }
        // Lists of any other type also end here and are passed over; they do not reach the reader
        // for extra chunks below.
        if (const auto load = GetShellServices().LoadObjectAudioEffects;
            load && ck.fccType == CK_AUFX && !load(file, ck, o, project))
            TracePrintf("error loading audio fx chunk\n");
        return true;
    default: break;
    }
    // The reader for extra chunks expects the file position at the chunk's data, so it is set
    // before the call.
    if (!SeekChunkData(file, ck))
        return Damaged(ck, "cannot be reached");
    // Only Damaged ends the object. A chunk that this reader does not know is skipped, which lets
    // files with additional chunks load.
    if (LoadObjectExtraChunk(file, ck, project, o, state) == ChunkRead::Damaged)
        return Damaged(ck, "is damaged");
    return true;
}

} // namespace

// Reads one object list: it waits for the object record, creates the object, applies the chunks
// after it, and then runs the conversions that need the complete object. Null can mean a refused
// object, a failed chunk, a damaged list or a list without an object record; a caller that has to
// tell them apart must check the list itself, as LoadTrackChunks does.
PlayListEntry* LoadObjectChunks(HMMIO file, const MMCKINFO& objectList, SampleInfo* track, ProjektInfo* project,
                                int32_t insertPosition, ProjectReadState& state, FOURCC fileKind, bool effectFileMode,
                                const ObjectGroupBlock* groupBlock)
{
    if (!file)
        return nullptr;
    ObjectRead read(file, objectList, track, project, insertPosition, state, effectFileMode, groupBlock);
    bool failed = false;
    const ChunkWalk walked = WalkObjectChunks(file, objectList, read.Name(), [&](const MMCKINFO& ck) {
        // Chunks before the object record have nothing to apply to.
        if (!read.object) {
            if (ck.ckid != CK_OBJC)
                return true;
            // The failure is kept in a flag because ending the walk from inside does not make its
            // result Damaged.
            failed = !read.Create(ck);
            return !failed;
        }
        // One list holds one object, so a second object record is passed over.
        if (ck.ckid == CK_OBJC)
            return true;
        failed = !read.Chunk(ck);
        return !failed;
    });
    if (failed || walked == ChunkWalk::Damaged)
        return nullptr;
    PlayListEntry* o = read.object;
    if (!o)
        return nullptr;
    if (fileKind == 0)
        LogPrintf(2, "Invalid File chunk ID supplied for file %s\n", read.Name());
    const FileVersionInfo version = FileVersionOf(state);
    const LoaderEffectFlags effectFlags{read.effects.flags, read.effects.flags3};
    // Runs after the last chunk, because it needs the effect version and the final effect values,
    // whatever order the chunks came in. The flags collected from the file are handed over for
    // grouped objects only.
    ConvertLoadedObject(o, project, track, groupBlock ? &effectFlags : nullptr, read.effectsVersion, &version);
    // The files keep no transition-video mark: a parked picture or video
    // mixed through its alpha is the video of a transition.
    if (IsParkedObject(o) && (ObjectMediaFlags(o) & (MF_VIDEO | MF_PICTURE)) &&
        (o->ple_VideoFXFlags[0] & PLE_VFX0_ALPHA))
        o->ple_Flags5 |= PLE5_TRANSITION_VIDEO;
    // A group's leader without a mix mode of its own takes none.
    if (groupBlock && o->ple_ObjectGroupLeader && read.effects.GetMixMode(nullptr) == 0) {
        o->ple_VideoFXFlags[0] &= ~PLE_VFX0_MIX_MODES;
        o->ple_VideoFXFlags[2] &= ~PLE_VFX2_MIX_MODES;
    }
    return o;
}

ChunkRead LoadPlaceHolderList(HMMIO file, const MMCKINFO& listChunk, ProjektInfo* project, ProjectReadState& state)
{
    if (!file || !project)
        return ChunkRead::Damaged;
    // With no track, a loaded object is in no list yet, and this list takes it over. The insert
    // position 0 moves each place holder to start at 0 while keeping its length. A place holder
    // that yields no object is left out; only damage to the outer list fails the load.
    const ChunkWalk walked = WalkObjectChunks(file, listChunk, state.fileName, [&](const MMCKINFO& ck) {
        if (ck.ckid == FOURCC_LIST && ck.fccType == LIST_OBJS)
            if (PlayListEntry* o = LoadObjectChunks(file, ck, nullptr, project, 0, state, FILE_KIND_SVIP, false,
                                                    nullptr))
                AddTailNode(&project->pi_PlaceHolderList, o, &project->pi_PlaceHolderCount, 0);
        return true;
    });
    return walked != ChunkWalk::Damaged ? ChunkRead::Applied : ChunkRead::Damaged;
}

namespace {

// The tracks of a movie of more than this many show the loading progress.
constexpr int32_t kProgressAboveTracks = 3;
// Track indexes of the first-track argument: the current track, none.
constexpr int32_t kCurrentTrackIndex = 0x10000;
constexpr int32_t kNoTrackIndex = 0xFFFF;

SampleInfo* ArrangementTrack(ProjektInfo* project, int32_t index)
{
    // The two special values must be sorted out before TrackAt, which would take them for
    // positions in the list.
    if (index == kNoTrackIndex)
        return nullptr;
    if (index == kCurrentTrackIndex)
        return GetViewServices().GetCurrentTrack(project);
    return TrackAt(project, index);
}

// The loading progress of a track list: it goes on from 89 percent, where
// the media files left it, to 100 with the last track.
class TrackListProgress {
public:
    explicit TrackListProgress(ProjektInfo* movie)
        : m_shown(movie->pi_SampleInfoCount > kProgressAboveTracks && !GetTvRecorderServices().IsRecorderMode())
    {
        if (!m_shown)
            return;
        IUiSink& sink = GetUiSink();
        // ProgressBegin is matched by ProgressEnd in the destructor, so the display is closed on
        // every way out of LoadTrackList.
        sink.ProgressBegin({LoadStringChecked(kLoadingText), 0, false});
        sink.ProgressSetPercent(89);
        // Captures nothing and asks for the sink again on each call, so the callback works with
        // its context left unused and outlives the constructor's local `sink`.
        m_progress.show = [](void*, int32_t position, const char* text) {
            GetUiSink().ProgressSetPercent(position);
            GetUiSink().ProgressSetText(text);
        };
    }
    ~TrackListProgress()
    {
        if (m_shown)
            GetUiSink().ProgressEnd();
    }
    // A copy would end the same progress display a second time.
    TrackListProgress(const TrackListProgress&) = delete;
    TrackListProgress& operator=(const TrackListProgress&) = delete;

    // ShowTrackLoadProgress takes null as a sign to show nothing, so callers pass the result on
    // without asking whether the display is open.
    void* Get() { return m_shown ? &m_progress : nullptr; }

private:
    bool m_shown;
    TrackLoadProgress m_progress;
};

} // namespace

// Matches the track lists of the file with the movie's tracks by order, starting at the first
// track asked for; a negative first track counts as 0. Other chunks in the list are passed over.
// The walk stops at the first damaged track, and the tracks loaded before it keep what they
// received.
ChunkRead LoadTrackList(HMMIO file, const MMCKINFO& list, ProjektInfo* movie, ProjectReadState& state)
{
    if (!file || !movie)
        return ChunkRead::Damaged;
    const bool oneTrack = (state.loadFlags & LOAD_INTO_ONE_TRACK) != 0;
    // Layout only: every list goes into the one track asked for.
    SampleInfo* current = oneTrack ? ArrangementTrack(movie, state.firstTrack)
                                   : TrackAt(movie, std::max(state.firstTrack, 0));
    TrackListProgress progress(movie);
    bool ok = true;
    const ChunkWalk walked = WalkObjectChunks(file, list, state.fileName, [&](const MMCKINFO& ck) {
        if (ck.ckid != FOURCC_LIST || (ck.fccType != LIST_TRCK && ck.fccType != LIST_MTRC))
            return true;
        SampleInfo* track = nullptr;
        void* shownProgress = nullptr;
        if (ck.fccType == LIST_MTRC) {
            // The master track's objects play the built-in picture.
            GetEditingServices().LoadMasterTrackPicture();
            ++state.trackCounter;
            TracePrintf("Track Chunk %ld\n", static_cast<long>(state.trackCounter));
            track = GetMasterTrack(movie);
        } else if (oneTrack) {
            track = current;
            shownProgress = progress.Get();
        } else {
            // The counter goes on over later track lists of the same file and
            // counts the lists beyond the movie's tracks too (they are skipped).
            ++state.trackCounter;
            TracePrintf("Track Chunk %ld\n", static_cast<long>(state.trackCounter));
            track = current;
            shownProgress = progress.Get();
            // Moves on once per list, even when that list fails to load. When the file has three
            // lists and the movie two tracks, the third finds null and is skipped. In one-track
            // mode `current` stays where it is, so each list goes into the same track.
            current = current ? NextEntry(current) : nullptr;
        }
        if (track && LoadTrackChunks(file, ck, track, movie, state, shownProgress) == ChunkRead::Damaged)
            ok = false;
        return ok;
    });
    if (!ok || walked == ChunkWalk::Damaged) {
        LogPrintf(2, "%s: the track list is damaged\n", state.fileName ? state.fileName : "");
        return ChunkRead::Damaged;
    }
    return ChunkRead::Applied;
}

// ---- wiring -----------------------------------------------------------------

void FillObjectChunkWriters(MovieFrameWriters* w)
{
    // Sets the three entries for tracks and place holders and leaves the others as they were, so
    // entries filled in earlier for chapters, marker links and MIDI projects survive. The
    // functions ignore the context.
    if (!w)
        return;
    w->WriteTracks = [](HMMIO file, ProjektInfo* movie, uint32_t saveFlags, void*) {
        return SaveTrackListsInFile(movie, movie ? movie->pi_FileName : nullptr, file, saveFlags);
    };
    // Answering false for an empty list is what keeps a place-holder list out of the file.
    w->HasPlaceHolders = [](ProjektInfo* movie, void*) { return movie && movie->pi_PlaceHolderCount > 0; };
    w->WritePlaceHolders = [](HMMIO file, ProjektInfo* movie, void*) {
        return SaveObjectPlaceHolders(movie, movie ? movie->pi_FileName : nullptr, file);
    };
}
