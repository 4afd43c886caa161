/*
 * Tells what a file is, by asking the import controller through a one-entry cache or by walking
 * the file's RIFF chunks directly, and finds or creates loaded projects by name. The wave
 * functions that need the format share one header walk, WalkWaveFile, whether they get an open
 * file or a path. The project functions work on the lists of SampleBase, and their lookups give
 * null while that is missing. The query cache has no lock, so its callers must stay on one thread.
 */
#include "import/FileKinds.h"

#include "platform/mmio/RiffChunks.h"
#include "platform/media/WaveFormat.h"

#include "import/ImportController.h"

#include "core/File.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

// One cached query; used by the user-interface thread only.
struct ImportQueryCache {
    std::string path;
    // A kind code; 0 also stands for a query still under way.
    int result = 0;
    GUID module = GUID_NULL;
};
ImportQueryCache& Cache()
{
    static ImportQueryCache cache;
    return cache;
}

constexpr FOURCC kQOWA = mmioFOURCC('Q', 'O', 'W', 'A');

int ChunkKindCode(FOURCC id, bool withDisc)
{
    // The disc chunk counts only where the caller asks: IdentifyProjectFile does, while
    // GetProjectFileChunkKind passes over it to a later chunk.
    if (withDisc && id == mmioFOURCC('M', 'V', 'P', 'H'))
        return IFK_DISC_PROJECT;
    if (id == mmioFOURCC('S', 'O', 'B', 'J'))
        return IFK_OBJECT_FILE;
    if (id == mmioFOURCC('S', 'R', 'A', 'P'))
        return IFK_RANGE_PROJECT;
    if (id == mmioFOURCC('S', 'H', 'D', 'P'))
        return IFK_SAMPLE_PROJECT;
    if (id == mmioFOURCC('S', 'V', 'I', 'P'))
        return IFK_MOVIE_PROJECT;
    if (id == mmioFOURCC('S', '3', 'F', 'X'))
        return IFK_3D_EFFECT;
    if (id == mmioFOURCC('M', 'A', 'F', 'X') || id == mmioFOURCC('S', 'A', 'F', 'X'))
        return IFK_AUDIO_EFFECT;
    if (id == mmioFOURCC('S', 'I', 'F', 'X'))
        return IFK_IMAGE_EFFECT;
    if (id == mmioFOURCC('t', 'r', 'n', 's'))
        return IFK_TRANSITION;
    return 0;
}

// Walks the direct sub-chunks of the form QOWA; the first listed one decides.
FOURCC FirstKnownQowaChunk(HMMIO file, bool withDisc, bool withClipAndTitle)
{
    MMCKINFO form;
    if (!FindRiffForm(file, kQOWA, &form))
        return 0;
    FOURCC found = 0;
    WalkChunks(
        file, form,
        [&](const MMCKINFO& ck) {
            // SCFX and STFX have no kind code, so they are accepted only for a caller that wants
            // the id itself; ChunkKindCode would turn them into 0.
            const FOURCC id = ck.ckid;
            if (ChunkKindCode(id, withDisc) ||
                (withClipAndTitle && (id == mmioFOURCC('S', 'C', 'F', 'X') || id == mmioFOURCC('S', 'T', 'F', 'X'))))
                found = id;
            return found == 0;
        },
        ChunkBounds::Lenient);
    return found;
}

bool EndsWithCaseBlind(const char* path, const char* tail)
{
    size_t n = std::strlen(path), m = std::strlen(tail);
    // The length test comes first so that the pointer never lies before the path: for "a.dip" and
    // ".DIP" the comparison starts at 5 - 4 = 1.
    return n >= m && strcasecmp(path + n - m, tail) == 0;
}

// The wave walk shared by the identification and the format query: the
// format bytes (at most the buffer's size) and, when Read, the data size.
WaveHeaderRead WalkWaveFile(HMMIO file, BYTE* format, DWORD formatSize, DWORD* dataSize, WORD* tag)
{
    MMCKINFO riff, fmt;
    if (!FindRiffForm(file, mmioFOURCC('W', 'A', 'V', 'E'), &riff))
        return WaveHeaderRead::Unreadable;
    if (!FindChunk(file, riff, mmioFOURCC('f', 'm', 't', ' '), &fmt)) {
        ShowMessageId(1493, MB_OK);
        return WaveHeaderRead::Unreadable;
    }
    // The fixed part of the format and an extensible format's sub-format
    // are needed here; a damaged size in the file never decides how much
    // is read.
    BYTE bytes[WAVEFORMATEXTENSIBLE_BYTES] = {};
    // The smaller of the two sizes: a 16-byte chunk gives 16, and the rest of the buffer stays
    // zero.
    LONG want = LONG(fmt.cksize < sizeof bytes ? fmt.cksize : sizeof bytes);
    // Two bytes are the least that hold the format tag. Fields missing from a short chunk read as
    // zero, and a zero channel count or bit depth is refused further down.
    if (fmt.cksize < 2 || mmioRead(file, bytes, want) != want) {
        ShowMessageId(1602, MB_OK);
        return WaveHeaderRead::Unreadable;
    }
    // Copied before the codec is judged, so a caller also gets the format bytes of a file that
    // ends as OtherCodec.
    if (format)
        std::memcpy(format, bytes, formatSize < DWORD(want) ? formatSize : DWORD(want));
    // An extensible format of PCM or float samples is read as those are;
    // another sub-format is a codec for the other readers.
    *tag = StoredWaveTag(bytes, size_t(want));
    // No message is shown here: another codec is no damage, and a caller such as TypeOf in the
    // file information cache goes on to the import modules.
    if (*tag != WAVE_FORMAT_PCM && *tag != WAVE_FORMAT_IEEE_FLOAT)
        return WaveHeaderRead::OtherCodec;
    MMCKINFO data;
    // The search starts behind "fmt ", so a data chunk that lies before it is not found.
    if (!FindChunk(file, riff, mmioFOURCC('d', 'a', 't', 'a'), &data, NextChunkOffset(fmt))) {
        ShowMessageId(1601, MB_OK);
        return WaveHeaderRead::Unreadable;
    }
    // A data chunk cut short (a recording that was interrupted) holds only
    // what the file holds; the size it claims would size the project.
    const LONGLONG fileEnd = mmioSeek64(file, 0, SEEK_END);
    // With the data at offset 44 and the file's end at 1044, 1000 bytes are held: a claimed size
    // of 4000 is cut to 1000, a claim of 600 stays.
    const LONGLONG held = fileEnd > LONGLONG(data.dwDataOffset) ? fileEnd - LONGLONG(data.dwDataOffset) : 0;
    const DWORD dataBytes = LONGLONG(data.cksize) > held ? DWORD(held) : data.cksize;
    if (dataBytes == 0) {
        ShowMessageId(1553, MB_OK);
        return WaveHeaderRead::Unreadable;
    }
    // Samples of no channel, of no bit depth the sample formats hold or at a
    // rate no project runs at are no audio to read.
    const WORD channels = static_cast<WORD>(bytes[2] | (bytes[3] << 8));
    const WORD bits = static_cast<WORD>(bytes[14] | (bytes[15] << 8));
    const DWORD rate = DWORD(bytes[4]) | (DWORD(bytes[5]) << 8) | (DWORD(bytes[6]) << 16) | (DWORD(bytes[7]) << 24);
    // The rate is compared unsigned with the upper bound first, as a value above the int32 range
    // would turn negative in the cast that follows.
    if (channels == 0 || bits == 0 || bits > 32 || rate > DWORD(kMaxProjectSampleRate) ||
        !IsSupportedSampleRate(int32_t(rate))) {
        ShowMessageId(1493, MB_OK);
        return WaveHeaderRead::Unreadable;
    }
    if (dataSize)
        *dataSize = dataBytes;
    return WaveHeaderRead::Read;
}

} // namespace

int GetImportFileInfo(const char* path, const char*, int, GUID* info, DWORD flags)
{
    if (!path)
        return IFK_MISSING;
    ImportQueryCache& cache = Cache();
    // The path alone is the key, without regard to case; a query with other flags gets the same
    // answer unless IFI_NEXT_MODULE forces a new one. A missing file is asked about again, since
    // it may have appeared. Other answers, 0 included, stay until another path is asked or the
    // cache is cleared.
    bool cached = !(flags & IFI_NEXT_MODULE) && !cache.path.empty() && strcasecmp(cache.path.c_str(), path) == 0 &&
                  cache.result != IFK_MISSING;
    if (!cached) {
        // The path is cached before the controller is asked: a module whose
        // test asks for the same file's kind gets 0 instead of recursing.
        cache.path = path;
        cache.result = 0;
        iFileImportController* controller = GetImportController();
        if (!controller)
            return 0;
        cache.result = controller->FindModuleForFile(path, &cache.module, flags);
    }
    // The caller's id is left untouched unless a module claimed the file.
    if (cache.result > 0 && info)
        *info = cache.module;
    return cache.result;
}

int GetImportFileInfoEx(const char* path, const char* sourceFile, int line, GUID* info, DWORD flags)
{
    return GetImportFileInfo(path, sourceFile, line, info, flags);
}

int GetImportFileInfoAt(const char* path, const char* sourceFile, int line, GUID* info)
{
    return GetImportFileInfo(path, sourceFile, line, info, 0);
}

int GetImportFileType(const char* path, const char* sourceFile, int line)
{
    return GetImportFileInfo(path, sourceFile, line, nullptr, 0);
}

int GetImportFileTypeEx(const char* path, const char* sourceFile, int line)
{
    return GetImportFileInfo(path, sourceFile, line, nullptr, 0);
}

int QueryImportFileInfo(const char* path, GUID* info)
{
    iFileImportController* controller = GetImportController();
    if (!controller)
        return 0;
    // The answer is not put into the cache, so a quick result cannot stand in for a full one
    // later.
    return controller->FindModuleForFile(path, info, IFI_QUICK);
}

int QueryImportFileType(const char* path) { return QueryImportFileInfo(path, nullptr); }

bool ImportModuleIsInAudioGroup(REFGUID moduleId)
{
    iFileImportController* controller = GetImportController();
    DWORD caps = 0;
    if (!controller || FAILED(controller->GetModuleFlags(moduleId, nullptr, &caps)))
        return false;
    return (caps & IPI_CAP_AUDIO_GROUP) != 0;
}

void ClearImportFileInfoCache()
{
    ImportQueryCache& cache = Cache();
    // An empty path is what makes the next query miss the cache.
    cache.path.clear();
    cache.result = 0;
    cache.module = GUID_NULL;
}

FOURCC GetProjectFileChunkKind(const char* path)
{
    HMMIO file = OpenFile(path, MMIO_READ, true);
    if (!file)
        return 0;
    FOURCC id = FirstKnownQowaChunk(file, false, true);
    CloseFile(file);
    return id;
}

int IdentifyProjectFile(HMMIO file, const char* path)
{
    if (!file)
        return 0;
    FOURCC id = FirstKnownQowaChunk(file, true, false);
    if (id)
        return ChunkKindCode(id, true);
    MMCKINFO form;
    if (FindRiffForm(file, mmioFOURCC('A', 'U', 'F', 'X'), &form))
        return IFK_AUDIO_EFFECT;
    // The searches above have moved the file position; the next reader gets the file from its
    // start.
    mmioSeek(file, 0, SEEK_SET);
    // The extension decides only after both form searches failed: "x.dip" without a known chunk
    // gives 127, other names give 0.
    return path && EndsWithCaseBlind(path, ".DIP") ? IFK_DIP_UNKNOWN : 0;
}

int IdentifyWaveFile(HMMIO file, const char*)
{
    if (!file)
        return 0;
    WORD tag = 0;
    // OtherCodec gives 0 as well, so compressed WAVE files are not claimed here.
    return WalkWaveFile(file, nullptr, 0, nullptr, &tag) == WaveHeaderRead::Read ? IFK_WAVE : 0;
}

bool HasWaveDataChunk(HMMIO file)
{
    MMCKINFO riff, data;
    // Unlike the full walk, this asks for no "fmt " chunk and does not check that the data chunk
    // holds anything.
    return file && FindRiffForm(file, mmioFOURCC('W', 'A', 'V', 'E'), &riff) &&
           FindChunk(file, riff, mmioFOURCC('d', 'a', 't', 'a'), &data);
}

WaveHeaderRead ReadWaveFormatAndDataSize(const char* path, BYTE format16[16], DWORD* dataSize)
{
    // A format chunk shorter than 16 bytes fills only its own part, so the rest must be zero
    // beforehand.
    if (format16)
        std::memset(format16, 0, 16);
    HMMIO file = path ? OpenFile(path, MMIO_READ, false) : nullptr;
    if (!file)
        return WaveHeaderRead::Unreadable;
    struct Closer {
        HMMIO f;
        ~Closer() { CloseFile(f); }
    } closer{file};
    WORD tag = 0;
    DWORD size = 0;
    const WaveHeaderRead read = WalkWaveFile(file, format16, 16, &size, &tag);
    // The caller's size stays as it was unless the result is Read.
    if (read == WaveHeaderRead::Read && dataSize)
        *dataSize = size;
    return read;
}

WaveHeaderRead GetWaveFileInfo(const char* path, MediaFileInfo* ifi)
{
    if (!ifi)
        return WaveHeaderRead::Unreadable;
    BYTE f[16];
    DWORD size = 0;
    if (const WaveHeaderRead read = ReadWaveFormatAndDataSize(path, f, &size); read != WaveHeaderRead::Read)
        return read;
    WORD channels = static_cast<WORD>(f[2] | (f[3] << 8));
    DWORD rate = DWORD(f[4]) | (DWORD(f[5]) << 8) | (DWORD(f[6]) << 16) | (DWORD(f[7]) << 24);
    WORD bits = static_cast<WORD>(f[14] | (f[15] << 8));
    ifi->ifi_FormatCode = IFK_WAVE;
    ifi->ifi_Bits = bits;
    // The bytes of the container word, not of the packed value: 24 bits give 4 here, and
    // GetIFILenSamples sets 3 from ifi_Bits.
    ifi->ifi_Bytes = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
    ifi->ifi_Mode = channels;
    ifi->ifi_Length = static_cast<int32_t>(size);
    ifi->ifi_Rate = static_cast<int32_t>(rate);
    ifi->ifi_MediaFlags = channels == 1 ? 0x60 : channels == 2 ? 0xA0 : 0x20;
    return WaveHeaderRead::Read;
}

// ---- loaded wave projects and arrangements ------------------------------------

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "core/PathNames.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "listeners/ViewServices.h"
#include "core/SettingsServices.h"

bool ProjectUsesSample(ProjektInfo* vip, ProjektInfo* waveProject)
{
    if (!vip || !waveProject)
        return false;
    for (SampleInfo* t : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI == waveProject)
                return true;
    // The master track list is walked separately; a wave project used only there would otherwise
    // be missed and its arrangement not redrawn.
    for (SampleInfo* t = FirstEntry<SampleInfo>(&vip->pi_MasterTrackList); t; t = NextEntry(t))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI == waveProject)
                return true;
    return false;
}

void RefreshProjectsUsingSample(ProjektInfo* waveProject, bool markChanged)
{
    if (!waveProject || waveProject->pi_Kind != PROJEKT_KIND_WAVE || !SampleBase)
        return;
    for (ProjektInfo* v = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); v; v = NextEntry(v)) {
        if (!ProjectUsesSample(v, waveProject))
            continue;
        GetViewServices().RedrawArrangement(v, 0);
        if (markChanged)
            MarkProjektChanged(v, __FILE__, __LINE__);
    }
}

ProjektInfo* FindSampleOrProjectByName(const char* name, int flags)
{
    if (!name || !SampleBase)
        return nullptr;
    // With both flags a wave project wins over an arrangement of the same name; within a list the
    // first match wins.
    if (flags & FIND_WAVE_PROJECTS)
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            if (strcasecmp(p->pi_FileName, name) == 0)
                return p;
    if (flags & FIND_ARRANGEMENTS)
        for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (strcasecmp(p->pi_FileName, name) == 0)
                return p;
    return nullptr;
}

namespace {

bool EndsWithSeparator(const char* s)
{
    size_t n = std::strlen(s);
    return n && IsPathSeparator(s[n - 1]);
}

ProjektInfo* FindWaveByNameIn(const char* name, const char* folder)
{
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        if (strcasecmp(p->pi_FileName, name) != 0)
            continue;
        // The project's own folder gets its separator here and keeps it, so that SamePath compares
        // two folders of the same form.
        if (p->pi_DirName[0] && !EndsWithSeparator(p->pi_DirName))
            AppendBackslashBuf(p->pi_DirName, MODEL_NAME_LEN);
        if (!folder || SamePath(p->pi_DirName, folder))
            return p;
    }
    return nullptr;
}

} // namespace

ProjektInfo* FindSampleInfoByFile(const char* fileName, const char* folder)
{
    if (!SampleBase)
        return nullptr;
    char name[MAX_PATH] = {};
    char dir[MAX_PATH] = {};
    if (fileName)
        std::snprintf(name, sizeof name, "%s", fileName);
    if (!fileName && folder)
        SplitPath(folder, dir, name);
    else if (folder)
        std::snprintf(dir, sizeof dir, "%s", folder);
    if (dir[0] && !EndsWithSeparator(dir))
        AppendBackslashBuf(dir, sizeof dir);
    // An empty folder becomes null, which makes FindWaveByNameIn take the first project of that
    // name in whatever folder.
    const char* wantFolder = dir[0] ? dir : nullptr;
    if (ProjektInfo* p = FindWaveByNameIn(name, wantFolder))
        return p;
    if (HasExtension(name, ".WAV")) {
        // "take.WAV" becomes "take.HDP" in the local copy and is looked for once more, under the
        // same folder condition.
        SetFileExtension(name, ".HDP", true);
        return FindWaveByNameIn(name, wantFolder);
    }
    return nullptr;
}

ProjektInfo* GetClipboardProject(int kind)
{
    if (kind == 1)
        return FindSampleOrProjectByName("Clip", FIND_WAVE_PROJECTS);
    if (kind == 2)
        return FindSampleOrProjectByName("VirtClip", FIND_ARRANGEMENTS);
    return nullptr;
}

ProjektInfo* CreateClipboardProject(ProjektInfo* project, int32_t length)
{
    if (!project)
        return nullptr;
    const int kind = project->pi_Kind == PROJEKT_KIND_VIP ? 2 : 1;
    if (ProjektInfo* old = GetClipboardProject(kind)) {
        CloseProjekt(old);
        // The lookup is repeated to see whether the old project has really gone. If it is still
        // loaded, no new one is made, as clipboard projects are told apart by name alone.
        if (GetClipboardProject(kind)) {
            ShowMessageId(1606, MB_OK);
            return nullptr;
        }
    }
    // Null for a project without samples; the clip then gets 16 bits and, as a wave project,
    // MF_MEMORY.
    SampleInfo* first = FirstEntry<SampleInfo>(&project->pi_SampleInfoList);
    NewProjektParams params;
    params.Init();
    params.nsp_Length = length;
    params.npp_TrackCount = project->pi_SampleInfoCount;
    params.npp_Kind = project->pi_Kind;
    params.npp_SampleRate = project->pi_Periods;
    params.nsp_Bits = first ? first->si_Bits : 16;
    char folder[MODEL_NAME_LEN] = {};
    if (kind == 1) {
        params.npp_Name = "Clip";
        std::snprintf(folder, sizeof folder, "%s", project->pi_DirName);
        params.nsp_MediaFlags = first ? first->si_MediaFlags & ~MF_NO_OWN_FILE : MF_MEMORY;
    } else {
        params.npp_Name = "VirtClip";
        GetSettingsServices().GetWorkFolder(1, folder, sizeof folder);
        params.nsp_MediaFlags = MF_TRACK;
        params.npp_Tempo = project->pi_BPM;
    }
    params.npp_Folder = folder;
    ProjektInfo* clip = CreateProjekt(&params, 0);
    // Only a clip of exactly MF_MEMORY gets a second attempt; an arrangement or another set of
    // flags that fails gives null.
    if (!clip && params.nsp_MediaFlags == MF_MEMORY && SampleBase) {
        // Too large for memory: a hard-disk sample in the work folder.
        params.nsp_MediaFlags = MF_FILE;
        // params.npp_Folder already points at this buffer, so writing it anew changes the folder
        // for the second attempt.
        std::snprintf(folder, sizeof folder, "%s", SampleBase->ssb_HDDirectory);
        params.nsp_Length = length;
        clip = CreateProjekt(&params, 0);
    }
    if (!clip)
        return nullptr;
    clip->pi_ViewCount = 1;
    clip->pi_ActiveView = 0;
    clip->pi_MultiLineView = project->pi_MultiLineView;
    clip->pi_DrawMode = project->pi_DrawMode;
    clip->pi_Periods = project->pi_Periods;
    if (kind == 2)
        clip->pi_BPM = project->pi_BPM;
    MarkPagesDirtyForProject(clip, 0, clip->pi_Size);
    return clip;
}

const char* GetNoiseSampleName(DWORD flags)
{
    return (flags & NOISE_SAMPLE_EXTERN) ? "NoiseSampleExtern" : "NoiseSample";
}

ProjektInfo* FindExternNoiseSample()
{
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p)) {
        // Only the title is compared, so the project is found whatever extension its name has.
        char title[MAX_PATH] = {};
        SplitPathComponents(p->pi_FileName, nullptr, nullptr, title, nullptr);
        if (strcasecmp(title, "NoiseSampleExtern") == 0)
            return p;
    }
    return nullptr;
}

ProjektInfo* FindNoiseSample(DWORD flags)
{
    const char* name = GetNoiseSampleName(flags);
    if (ProjektInfo* p = FindSampleOrProjectByName(name, FIND_WAVE_PROJECTS))
        return p;
    // "NoiseSample.HDP" is tried only after the bare "NoiseSample". The joined string lives until
    // the call has returned, which is enough, as the result points to the project and not to the
    // name.
    return FindSampleOrProjectByName((std::string(name) + ".HDP").c_str(), FIND_WAVE_PROJECTS);
}
