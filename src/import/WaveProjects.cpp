/*
 * Makes wave projects from sound files, fits them to the tempo and sync of an arrangement, and
 * removes them with their files. The loaders find the kind of a file, get its MediaFileInfo, fill
 * NewProjektParams and let CreateProjekt build the project. LoadHDProjektBody and
 * LoadWaveProjectQuick read no samples themselves, while CreatePIForWaveOnly does and then passes
 * the project to MatchWaveProjectTempo, which may return a different one. InstallImportServices
 * publishes these functions to other modules through service tables. The project loader, copy
 * renderer, noise folder and tempo options are file-wide state set from outside.
 */
#include "import/WaveProjects.h"
#include "import/ReaderFrameBuffer.h"

#include "import/CompressedAudio.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ID3Tags.h"
#include "import/MediaProjects.h"
#include "import/Overviews.h"
#include "import/OGGReader.h"
#include "import/StreamPlayer.h"
#include "import/ZQVFrameTable.h"
#include "import/SampleData.h"

#include "audio/SampleBase.h"
#include "audio/SamplePages.h"
#include "audio/WaveFile.h"
#include "audio/Playback.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "pictures/FrameCache.h"
#include "platform/mmio/RiffChunks.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/PictureServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::atomic<SampleProjectFileLoader> g_projectLoader{nullptr};
// A local static is built on first use, so the folder can be set or read during start-up
// regardless of the order in which globals are constructed.
std::string& NoiseFolder()
{
    static std::string folder;
    return folder;
}

void ShowFormatted(UINT id, const char* path)
{
    // The resource text serves as the format string and may contain at most one %s. Longer results
    // are cut to 1023 characters.
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(id), path ? path : "");
    ShowMessageText(text, MB_OK);
}

// Rounds up to whole bytes: 12 bits give 2. For 24 bits the answer is 3 with with24 and 4 without,
// so the two loaders that call this record different widths.
int32_t BytesFromBits(int32_t bits, bool with24)
{
    if (bits <= 8)
        return 1;
    if (bits <= 16)
        return 2;
    if (with24 && bits <= 24)
        return 3;
    return 4;
}

// More than two channels set neither flag.
uint32_t ChannelFlags(int32_t channels) { return channels == 1 ? MF_MONO : channels == 2 ? MF_STEREO : 0; }

void MarkSamplesNotWritable(ProjektInfo* p)
{
    for (SampleInfo* s : TracksOf(p))
        s->si_Flags |= SI_NOT_WRITABLE;
}

void SetUpSingleView(ProjektInfo* p, int32_t rate)
{
    p->pi_ViewCount = 1;
    p->pi_MultiLineView = 0;
    p->pi_ActiveView = 0;
    // A rate of 0 leaves the value the project already has, which CreatePIForWaveOnly relies on.
    if (rate > 0)
        p->pi_Periods = rate;
}

void FinishNaming(ProjektInfo* p, const char* path)
{
    // The loaders that save a changed project do so only when pi_UserNamed is set.
    p->pi_UserNamed = 1;
    StrCopySafe(p->pi_SourceFileName, path, sizeof p->pi_SourceFileName);
    StrCopySafe(p->pi_OriginalFileNameForHDP, path, sizeof p->pi_OriginalFileNameForHDP);
}

// Title with the media's extension appended ("Clip_mp3.HDP") unless it is a
// WAVE file, in the media's folder.
std::string ComposedSampleProjectName(const char* path)
{
    char title[MAX_PATH] = {}, ext[MAX_PATH] = {};
    SplitPathComponents(path, nullptr, nullptr, title, ext);
    std::string name = title;
    // The extension in the name keeps "Clip.mp3" and "Clip.wav" of one folder apart: they become
    // "Clip_mp3.HDP" and "Clip.HDP".
    if (ext[0] == '.' && strcasecmp(ext, ".WAV") != 0) {
        name += '_';
        for (const char* c = ext + 1; *c; ++c)
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    }
    return name + ".HDP";
}

int32_t GetSettingValue(const char* section, const char* key, int32_t def)
{
    return GetSettingsServices().GetProgramSetting(section, key, def);
}

// The engine reads the decoded audio of a sample whose media needs a reader.
int32_t ReadCompressedSample(SampleInfo* sample, void* buffer, int64_t frame, int32_t bytes)
{
    auto* reader = static_cast<IZQBasicAudioReader*>(sample && sample->si_Extension ? sample->si_Extension->fsi_Reader
                                                                                    : nullptr);
    // The result is all or nothing: the requested byte count when the reader succeeds, 0 when it
    // fails or when there is no sample, extension or reader.
    if (!reader)
        return 0;
    return SUCCEEDED(reader->GetAudioBuffer(frame, buffer, DWORD(bytes), nullptr)) ? bytes : 0;
}

bool AttachForEngine(ProjektInfo* vip, SampleInfo* sample, const char* path)
{
    return AttachCompressedAudioReader(vip, sample, path, nullptr);
}

// Markers, texts, tempo block and loop are extras: a file of another form
// (AIFF, Ogg) has none, and the project loads as well without them.
void ReadOptionalWaveExtras(ProjektInfo* project, HMMIO file, const char* path)
{
    (void)ReadWaveExtraChunks(project, file, path);
}

// The stream information of the project's media reader into a record whose
// size and request mask the caller set.
HRESULT ReadReaderStreamInfo(ProjektInfo* project, VideoStreamInfo* info)
{
    auto* reader = project ? static_cast<IUnknown*>(project->pi_VideoReader) : nullptr;
    if (!reader || !info)
        return E_POINTER;
    IZQVideoStream* stream = nullptr;
    // A successful QueryInterface adds a reference, which the Release below gives back whether or
    // not GetStreamInfo succeeds.
    if (FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return E_NOINTERFACE;
    const HRESULT hr = stream->GetStreamInfo(info);
    stream->Release();
    return hr;
}

VideoStreamInfo StreamInfoRequest(DWORD mask)
{
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    info.vsi_Mask = mask;
    return info;
}

} // namespace

// Both names are compared because either may have been changed since loading:
// LoadFileAsSampleOrProject can put a display name into pi_SourceFileName, and SetPreviewExtension
// gives pi_OriginalFileNameForHDP the extension ".PRV". The first match in list order is returned.
ProjektInfo* FindWaveProjectOfMedia(const char* path)
{
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        if (ComparePaths(p->pi_SourceFileName, nullptr, path, nullptr) == 0 ||
            ComparePaths(p->pi_OriginalFileNameForHDP, nullptr, path, nullptr) == 0)
            return p;
    return nullptr;
}

void SetSampleProjectFileLoader(SampleProjectFileLoader loader) { g_projectLoader = loader; }
// Null or an empty name brings back the default folder of NoiseSampleFolder.
void SetNoiseSampleFolder(const char* folder) { NoiseFolder() = folder ? folder : ""; }

std::string NoiseSampleFolder()
{
    // With neither a folder set nor a SampleBase the result is empty, which CreateNoiseSampleInfo
    // treats as a failure.
    if (!NoiseFolder().empty() || !SampleBase)
        return NoiseFolder();
    return JoinPathString(SampleBase->ssb_HDDirectory, "NoiseSample/");
}

// Each entry made here has its counterpart in RemoveImportServices; a new service needs a line in
// both, or its pointer stays behind after removal.
void InstallImportServices()
{
    // An MP3 file's ID3 texts go to the project its sound became.
    SetProjectMediaTextSetter(&SetProjektMediaTexts);
    SetIFIStore([](const char* path, const MediaFileInfo* ifi) { (void)SetIFI(path, *ifi); });
    GetImportServices().ReleaseCompressedAudioReader = ReleaseCompressedAudioReader;
    GetImportServices().CloseOggFile = [](void* reader) { CloseOggFile(static_cast<OggVorbis_File*>(reader)); };
    GetImportServices().FillPreviewFromReader = &FillPreviewFromReader;
    // The Ogg preview plays through the engine's preview unit.
    OggPreviewEngine ogg;
    // The length is multiplied up from frames to bytes, in 64 bits from the first factor on:
    // 441000 frames of 16-bit stereo are 1764000 bytes.
    ogg.StartPreviewPlayback = [](int, int kind, int channels, int bits, int rate, DWORD length, void* decoder) {
        (void)StartPreviewPlayback(nullptr, kind, channels, bits, nullptr, 0, rate,
                                   int64_t(length) * channels * (bits / 8), decoder);
    };
    ogg.SetPlayStopState = [](int state) { SetPlayStopState(state != 0); };
    SetOggPreviewEngine(ogg);
    // The reader code that opens a reader with its description lives here.
    GetPictureServices().OpenReaderProbe = [](IUnknown* probe, const char* path, void* description, const GUID& subtype,
                                              ProjektInfo* project, const GUID&) {
        return OpenReaderProbe(probe, path, static_cast<const ReaderFrameBuffer*>(description), subtype, project);
    };
    // A project's reader goes with the frame buffer it filled.
    GetImportServices().DeleteReaderFrameBuffer = [](ProjektInfo* p) {
        // The frame cache's worker may be reading from it.
        if (CDynamicFrameCache* cache = GetVideoFrameCache())
            cache->ForgetSource(p);
        DeleteReaderFrameBuffer(reinterpret_cast<ReaderFrameBuffer**>(&p->pi_ReaderFrameBuffer));
        ReleaseProjectVideoReader(p);
    };
    // The readers and the picture loaders sit here, below the project loader.
    GetPictureServices().CreateWaveProjektForFile = [](const char* path, ProjektInfo* parent, double,
                                                       const GUID& module, int, char*) {
        return CreateVideoProjectForFile(path, parent, module);
    };
    GetPictureServices().LoadPictureProjekt = [](const char* path, ProjektInfo* parent, double, DWORD) {
        return CreatePictureProjectForFile(path, parent);
    };
    ImportServices& engine = GetImportServices();
    engine.ReadCompressedAudio = ReadCompressedSample;
    engine.AttachCompressedAudioReader = AttachForEngine;
    engine.RefreshProjectsUsingSample = [](ProjektInfo* p) { RefreshProjectsUsingSample(p, false); };
    engine.GetVideoReader = [](ProjektInfo* p) { return p ? static_cast<IUnknown*>(p->pi_VideoReader) : nullptr; };
    // FormatInfo and VideoStreamInfo are the same 608-byte record; the
    // caller's size and request mask are kept.
    engine.GetStreamInfo = [](ProjektInfo* source, FormatInfo* info) -> HRESULT {
        if (!info)
            return E_POINTER;
        // The work is done on a local copy, so a failed query leaves the caller's record as it
        // was. Both copies take sizeof stream bytes, which is why the two records must stay equal
        // in size.
        VideoStreamInfo stream;
        std::memcpy(&stream, info, sizeof stream);
        const HRESULT hr = ReadReaderStreamInfo(source, &stream);
        if (SUCCEEDED(hr))
            std::memcpy(info, &stream, sizeof stream);
        return hr;
    };
    engine.GetVideoReaderFlags = [](ProjektInfo* p, uint32_t* flags) {
        // On failure the function answers false and does not touch *flags.
        VideoStreamInfo info = StreamInfoRequest(VSI_MASK_KIND);
        if (!flags || FAILED(ReadReaderStreamInfo(p, &info)))
            return false;
        *flags = info.vsi_Kind;
        return true;
    };
    engine.GetVideoFrameTableSize = [](ProjektInfo* p) -> uint64_t {
        const auto* kept = p ? static_cast<const ReaderFrameBuffer*>(p->pi_ReaderFrameBuffer) : nullptr;
        return kept ? kept->rfb_BlobSize : 0;
    };
    // The table of the object's video file, scanned anew.
    engine.CreateFrameTable = [](PlayListEntry* o) {
        if (o && o->ple_PI)
            (void)CreateFrameTableForFile(o->ple_PI->pi_SourceFileName, nullptr);
    };
    engine.GetVideoInfoValue = [](ProjektInfo* m) {
        VideoStreamInfo info = StreamInfoRequest(VSI_MASK_FRAME_RATE);
        // A project without a reader, or a reader that refuses, gives -1, which cannot be confused
        // with a real rate.
        return SUCCEEDED(ReadReaderStreamInfo(m, &info)) ? info.vsi_FramesPerSecond : -1.0;
    };
    engine.GetPlaybackTempoValue = [](ProjektInfo* m) { return m ? double(m->pi_SourceFileRecord.sf_Setting) : 0.0; };
    engine.UsesCompressedAudioReader = [](ProjektInfo* p) { return GetSampleReader(p) != nullptr; };
    engine.WriteCompressedAudioChunk = [](HMMIO file, ProjektInfo* p) {
        return p ? int(WriteReaderStateChunk(p, file, JoinPathString(p->pi_DirName, p->pi_FileName).c_str())) : 0;
    };
    engine.GetDefaultSubsampleStreamsMask = [] { return int32_t(READER_KIND_OPTIONS_DEFAULT); };
}

void RemoveImportServices()
{
    SetIFIStore(nullptr);
    SetProjectMediaTextSetter(nullptr);
    GetImportServices().ReleaseCompressedAudioReader = nullptr;
    GetImportServices().CloseOggFile = nullptr;
    // Closed before FillPreviewFromReader is cleared, so the player still finds that service
    // installed while it shuts down.
    CloseVideoStreamPlayer();
    GetImportServices().FillPreviewFromReader = nullptr;
    SetOggPreviewEngine(OggPreviewEngine{});
    GetPictureServices().OpenReaderProbe = nullptr;
    GetImportServices().DeleteReaderFrameBuffer = nullptr;
    GetPictureServices().CreateWaveProjektForFile = nullptr;
    GetPictureServices().LoadPictureProjekt = nullptr;
    GetImportServices().AttachCompressedAudioReader = nullptr;
    GetImportServices().ReadCompressedAudio = nullptr;
    GetImportServices().RefreshProjectsUsingSample = nullptr;
    GetImportServices().GetVideoReader = nullptr;
    GetImportServices().GetStreamInfo = nullptr;
    GetImportServices().GetVideoReaderFlags = nullptr;
    GetImportServices().GetVideoFrameTableSize = nullptr;
    GetImportServices().CreateFrameTable = nullptr;
    GetImportServices().GetVideoInfoValue = nullptr;
    GetImportServices().GetPlaybackTempoValue = nullptr;
    GetImportServices().UsesCompressedAudioReader = nullptr;
    GetImportServices().WriteCompressedAudioChunk = nullptr;
    GetImportServices().GetDefaultSubsampleStreamsMask = nullptr;
}

// pi_SourceFileName keeps the path of the media on purpose of lookup: FindWaveProjectOfMedia can
// still find the project by it after both other names have changed.
void SetPreviewExtension(ProjektInfo* project)
{
    if (!project)
        return;
    SetFileExtension(project->pi_FileName, ".PRV", true);
    SetFileExtension(project->pi_OriginalFileNameForHDP, ".PRV", true);
}

ProjektInfo* LoadHDProjektBody(HMMIO, ProjektInfo* parentProject, DWORD mode, const char* path,
                               ProjektInfo* readerProject, DWORD loadFlags)
{
    if (!path)
        return nullptr;
    // Chooses between two ways in: audio that needs decoding is prepared through a reader, the
    // rest is described by its file information directly. Both then share the same project set-up.
    const int kind = GetImportFileType(path, __FILE__, __LINE__);
    bool viaReader = false;
    MediaFileInfo known{};
    // Multi-format audio that is not plain PCM (MP3, compressed WAVE) is
    // decoded like the other compressed kinds.
    if (kind == IFK_ACCEPTED || kind == IFK_AIFF || kind == IFK_OGG ||
        (kind == IFK_MULTI_AUDIO && !GetFileInfo(path, &known))) {
        DWORD readerKind = 0;
        if (!PrepareCompressedAudioImport(path, nullptr, &readerKind, readerProject, loadFlags))
            return nullptr;
        viaReader = true;
    }
    MediaFileInfo ifi{};
    if (!GetFileInfo(path, &ifi)) {
        TracePrintf("%s(%ld) LoadHDProjektBody - ERROR failed to get IFI for %s\n", __FILE__, long(__LINE__), path);
        return nullptr;
    }
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    // A reader's file keeps its extension inside the name, any other has it replaced: "Clip.mp3"
    // becomes "Clip_mp3.HDP", "Clip.wav" becomes "Clip.HDP".
    std::string projectName = viaReader ? ComposedSampleProjectName(path) : SetFileExtensionString(name, ".HDP");

    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1; // one sample holds all channels
    params.nsp_Length = GetIFILenSamples(&ifi);
    params.nsp_Bits = ifi.ifi_Bits;
    params.npp_SampleRate = ifi.ifi_Rate;
    // MF_NO_OWN_FILE is the one flag taken over from the file information; the channel flags are
    // derived again from the channel count.
    params.nsp_MediaFlags = (ifi.ifi_MediaFlags & MF_NO_OWN_FILE) | MF_FILE | MF_EXISTS | MF_WAVEFILE |
                            ChannelFlags(ifi.ifi_Mode);
    StrCopySafe(params.nsp_FileName, path, sizeof params.nsp_FileName);
    // The parameters keep plain pointers into projectName and folder, so both must live until
    // CreateProjekt has returned.
    params.npp_Name = projectName.c_str();
    params.npp_Folder = folder;
    // Load flags and creation options are different sets of bits and must be translated one by
    // one: 0x20 means CP_FILES_EXIST as a load flag, while 0x20 as an option comes from load flag
    // 0x80.
    uint32_t options = 0;
    if (loadFlags & 0x80)
        options |= 0x20;
    if (loadFlags & 0x800)
        options |= 0x1;
    if (loadFlags & 0x20)
        options |= CP_FILES_EXIST;
    ProjektInfo* p = CreateProjekt(&params, options);
    if (!p)
        return nullptr;
    (void)parentProject;
    SetUpSingleView(p, ifi.ifi_Rate);
    // Read-only loading marks both levels, the project and each of its samples.
    if (mode == HDP_LOAD_READ_ONLY) {
        p->pi_Flags |= 0x30;
        MarkSamplesNotWritable(p);
    }
    FinishNaming(p, path);
    return p;
}

// Builds a read-only project without overviews. With findExisting a project that already holds
// this media is returned as it stands, before the type of the file is even tested, so a caller may
// receive a shared project and not a new one.
ProjektInfo* LoadWaveProjectQuick(const char* path, bool findExisting, bool viaReader, ProjektInfo* readerProject)
{
    if (!path)
        return nullptr;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    if (findExisting)
        if (ProjektInfo* loaded = FindWaveProjectOfMedia(path))
            return loaded;
    if (!viaReader && GetImportFileTypeEx(path, __FILE__, __LINE__) != IFK_WAVE)
        return nullptr;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.npp_TrackCount = 1;
    MediaFileInfo ifi{};
    if (viaReader) {
        IZQBasicAudioReader* reader = nullptr;
        DWORD kind = 0;
        // A reported success without a reader counts as a failure too, since the format is asked
        // from the reader next.
        if (!PrepareCompressedAudioImport(path, &reader, &kind, readerProject, 1) || !reader)
            return nullptr;
        AudioStreamInfo info;
        bool haveFormat = ReadAudioReaderFormat(reader, &info, 0);
        CloseAudioReader(reader); // the sample attaches its own when it reads
        // Recorded before GetFileInfo is asked, so that it can answer from the reader's
        // description. When the reader gave no format, GetFileInfo alone decides whether loading
        // goes on.
        if (haveFormat)
            SetIFIFromReaderInfo(path, info);
        if (!GetFileInfo(path, &ifi)) {
            TracePrintf("%s(%ld) LoadWaveProjectQuick - ERROR failed to get IFI for %s\n", __FILE__, long(__LINE__),
                        path);
            return nullptr;
        }
        ifi.ifi_Bytes = BytesFromBits(ifi.ifi_Bits, true);
        params.nsp_MediaFlags = ifi.ifi_MediaFlags | 0x20000020 | MF_FILE | MF_EXISTS;
        // The flags from the file information may already carry a channel flag. Without clearing
        // both first, a mono and a stereo flag could end up set together.
        params.nsp_MediaFlags &= ~(MF_MONO | MF_STEREO);
        params.nsp_MediaFlags |= ChannelFlags(ifi.ifi_Mode);
    } else {
        if (!GetFileInfo(path, &ifi)) {
            TracePrintf("%s(%ld) LoadWaveProjectQuick - ERROR failed to get IFI for %s\n", __FILE__, long(__LINE__),
                        path);
            return nullptr;
        }
        params.nsp_MediaFlags = MF_FILE | MF_EXISTS | MF_WAVEFILE | ChannelFlags(ifi.ifi_Mode);
    }
    params.nsp_Length = GetIFILenSamples(&ifi);
    params.nsp_Bits = ifi.ifi_Bits;
    params.npp_SampleRate = ifi.ifi_Rate;
    StrCopySafe(params.nsp_FileName, path, sizeof params.nsp_FileName);
    std::string projectName = SetFileExtensionString(name, ".HDP");
    params.npp_Name = projectName.c_str();
    params.npp_Folder = folder;
    ProjektInfo* p = CreateProjekt(&params, CP_NO_OVERVIEWS);
    if (!p)
        return nullptr;
    StrCopySafe(p->pi_SourceFileName, path, sizeof p->pi_SourceFileName);
    StrCopySafe(p->pi_OriginalFileNameForHDP, path, sizeof p->pi_OriginalFileNameForHDP);
    // Contains the 0x30 that LoadHDProjektBody sets for read-only projects, and 0x1000 in
    // addition.
    p->pi_Flags |= 0x1030;
    MarkSamplesNotWritable(p);
    SetUpSingleView(p, ifi.ifi_Rate);
    p->pi_UserNamed = 1;
    // Has to follow the copying of the names above, which would otherwise overwrite the ".PRV"
    // extension with that of the media.
    SetPreviewExtension(p);
    return p;
}

// The project may be one that was loaded earlier, as the search for an existing one is switched
// on. The tempo test below keeps its chunks from being read again once a tempo is known.
ProjektInfo* LoadWaveProjectQuickWithChunks(const char* path, int, bool readChunks)
{
    ProjektInfo* p = LoadWaveProjectQuick(path, true, false, nullptr);
    SampleInfo* first = p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr;
    // A whole-number tempo of 0 or -1 counts as not known yet. The chunks are read through the
    // file the first sample holds open, so a project without such a file is returned without them.
    if (p && readChunks && (p->pi_MediaFlags & MF_AUDIO_MASK) &&
        (p->pi_Pako.pako_BPM_Integer == 0 || p->pi_Pako.pako_BPM_Integer == -1) && first && first->si_Extension &&
        first->si_Extension->fsi_File)
        ReadOptionalWaveExtras(p, first->si_Extension->fsi_File, path);
    return p;
}

// The request must fit the kind of file: 32 for audio, 2 for a sample project, 1 for a range
// project. Any other pairing, such as a WAVE file with request 2, ends in the message at the
// bottom and a null result. The file opened here is closed on each of the three ways out.
ProjektInfo* LoadFileAsSampleOrProject(const char* path, ProjektInfo* parentProject, int request, DWORD loadFlags, int,
                                       const char* displayName)
{
    if (!path)
        return nullptr;
    const int kind = GetImportFileType(path, __FILE__, __LINE__);
    HMMIO file = OpenFile(path, MMIO_READWRITE, !(loadFlags & 0x20));
    if (!file)
        return nullptr;
    ProjektInfo* p = nullptr;
    if ((kind == IFK_WAVE || kind == IFK_MULTI_AUDIO || kind == IFK_AIFF || kind == IFK_OGG) && request == 32) {
        // The body opens nothing with this handle's help that outlives it; multi-format audio is
        // loaded read-only, the other kinds as changeable samples.
        p = LoadHDProjektBody(file, parentProject, kind == IFK_MULTI_AUDIO ? HDP_LOAD_READ_ONLY : HDP_LOAD_SAMPLE, path,
                              nullptr, loadFlags);
        // Replaces the media path as source name. pi_OriginalFileNameForHDP still has that path,
        // unless the preview step below changes its extension.
        if (p && displayName && *displayName)
            StrCopySafe(p->pi_SourceFileName, displayName, sizeof p->pi_SourceFileName);
        if (p)
            ReadOptionalWaveExtras(p, file, path);
        CloseFile(file);
        // Load flag 1 asks for a preview: the project is renamed and not saved. Without it a
        // project that already has changes, for instance from the chunks just read, is saved at
        // once.
        if (p && (loadFlags & 0x1))
            SetPreviewExtension(p);
        else if (p && GetProjektChangeCount(p) && p->pi_UserNamed)
            SaveProjekt(p, 0);
        return p;
    }
    if ((kind == IFK_SAMPLE_PROJECT && request == 2) || (kind == IFK_RANGE_PROJECT && request == 1)) {
        // Taken into a local so that the null test and the call use the same pointer even if
        // another thread sets a new loader in between. Without a loader the result is null, with
        // no message.
        SampleProjectFileLoader loader = g_projectLoader;
        p = loader ? loader(file, path, parentProject, loadFlags) : nullptr;
        if (p && displayName && *displayName)
            StrCopySafe(p->pi_SourceFileName, displayName, sizeof p->pi_SourceFileName);
        if (p)
            ReadOptionalWaveExtras(p, file, path);
        CloseFile(file);
        if (p && (loadFlags & 0x1))
            SetPreviewExtension(p);
        return p;
    }
    ShowFormatted(1523, path);
    CloseFile(file);
    return nullptr;
}

// Goes through the modules that recognise the file, one per round, until one yields a project or
// none is left. Only a WAVE file with a data chunk is tried; other kinds just move on to the next
// module.
ProjektInfo* ImportFileNameOldStyle(const char* path, int, DWORD flags, int, ProjektInfo* vip, float tempo)
{
    if (!path)
        return nullptr;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(path, folder, name);
    NewProjektParams params;
    params.Init();
    GUID module{};
    int kind = GetImportFileInfoAt(path, __FILE__, __LINE__, &module);
    while (kind != 0) {
        // The file is opened afresh in each round, so an attempt that read part of it does not
        // leave the next one at a wrong position.
        HMMIO file = OpenFile(path, MMIO_READ, !(flags & 0x20000));
        if (!file)
            return nullptr;
        ProjektInfo* result = nullptr;
        if (kind == IFK_WAVE && HasWaveDataChunk(file)) {
            MediaFileInfo ifi{};
            if (GetFileInfo(path, &ifi)) {
                ifi.ifi_Bytes = BytesFromBits(ifi.ifi_Bits, false);
                // Any channel count other than 1 gets a stereo code. Bit depths not listed keep
                // the code that GetFileInfo supplied.
                const bool mono = ifi.ifi_Mode == 1;
                switch (ifi.ifi_Bits) {
                case 16: ifi.ifi_FormatCode = mono ? SDF_MONO16 : SDF_STEREO16; break;
                case 8: ifi.ifi_FormatCode = mono ? SDF_MONO8_UNSIGNED : SDF_STEREO8_UNSIGNED; break;
                case 32: ifi.ifi_FormatCode = mono ? SDF_MONO_FLOAT : SDF_STEREO_FLOAT; break;
                case 24: ifi.ifi_FormatCode = mono ? SDF_MONO24 : SDF_STEREO24; break;
                default: break;
                }
                (void)SetIFI(path, ifi);
                result = CreatePIForWaveOnly(&params, file, path, vip, tempo, name, folder);
            } else
                TracePrintf("%s(%ld) ImportFileNameOldStyle - ERROR failed to get IFI for %s\n", __FILE__,
                            long(__LINE__), path);
        }
        CloseFile(file);
        if (result) {
            // CreatePIForWaveOnly records the media path only as pi_OriginalFileNameForHDP, so the
            // source name is filled in here.
            StrCopySafe(result->pi_SourceFileName, path, sizeof result->pi_SourceFileName);
            return result;
        }
        // kind becomes 0 when no further module claims the file, which ends the loop and leads to
        // the message.
        kind = GetImportFileInfo(path, __FILE__, __LINE__, &module, IFI_NEXT_MODULE);
    }
    ShowFormatted(2027, path);
    return nullptr;
}

// Creates a project, reads the samples from the open file into it, builds the overviews and
// matches the tempo. The source stays the caller's to close. The project returned may be a
// stretched copy and not the one created here.
ProjektInfo* CreatePIForWaveOnly(const NewProjektParams* callerParams, HMMIO source, const char* path, ProjektInfo* vip,
                                 float tempo, const char* name, const char* folder)
{
    if (!callerParams || !source)
        return nullptr;
    MediaFileInfo ifi{};
    if (!GetIFI(path, &ifi, false)) {
        TracePrintf("%s(%ld) CreatePIForWaveOnly - ERROR failed to get IFI for %s\n", __FILE__, long(__LINE__),
                    path ? path : "");
        return nullptr;
    }
    NewProjektParams params = *callerParams;
    params.npp_TrackCount = 1;
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_Length = GetIFILenSamples(&ifi);
    params.npp_SampleRate = ifi.ifi_Rate;
    params.nsp_Bits = ifi.ifi_Bits;
    params.npp_Name = name;
    // The limit is on the audio held in memory: every channel counts.
    const int64_t channels = ifi.ifi_Mode > 0 ? ifi.ifi_Mode : 1;
    // The first factor is widened so that the product cannot overflow 32 bits. With the default
    // limit of 2097152, 16-bit stereo fits up to 524288 frames, about 11.9 seconds at 44100 Hz; a
    // size equal to the limit still stays in memory.
    const int64_t size = int64_t(params.nsp_Length) * (ifi.ifi_Bits / 8) * channels;
    const int64_t limit = GetSettingValue("Factors", "MaxWaveLen", 2097152);
    char diskFolder[MAX_PATH] = {};
    std::string diskName;
    if (limit < size) {
        if (SampleBase)
            StrCopySafe(diskFolder, SampleBase->ssb_HDDirectory, sizeof diskFolder);
        // Without a sample folder, or with one on a CD, the project goes to the program folder.
        if (!diskFolder[0] || IsCdromPath(diskFolder)) {
            ShellServices& engine = GetShellServices();
            engine.GetProgramFolder(diskFolder, sizeof diskFolder);
        }
        char buffer[MAX_PATH];
        // CreateFileDirectory works on a copy, so diskFolder stays intact for the names joined
        // from it below.
        StrCopySafe(buffer, diskFolder, sizeof buffer);
        if (buffer[0])
            CreateFileDirectory(buffer);
        params.nsp_MediaFlags = MF_FILE;
        diskName = SetFileExtensionString(name, ".HDP");
        TracePrintf("Load: %s as %s\n", path, diskName.c_str());
        // An existing project file is not overwritten unasked: the user picks a name, and
        // cancelling returns null before anything has been created.
        if (FileExists(JoinPathString(diskFolder, diskName.c_str()).c_str())) {
            char chosen[MAX_PATH] = {};
            bool changed = false;
            if (!GetRequesterServices().AskFileName(1702, 1515, JoinPathString(diskFolder, diskName.c_str()).c_str(),
                                                    chosen, sizeof chosen, &changed))
                return nullptr;
            char chosenName[MAX_PATH] = {};
            // The chosen path may lie in another folder, so both parts are taken from it.
            SplitPath(chosen, diskFolder, chosenName);
            diskName = chosenName;
        }
        // Set only after diskName has its final text; a pointer taken earlier could be left
        // dangling by the assignment above.
        params.npp_Name = diskName.c_str();
        params.npp_Folder = diskFolder;
    } else {
        params.nsp_MediaFlags = MF_MEMORY;
        params.npp_Folder = folder;
    }
    switch (ifi.ifi_FormatCode) {
    case SDF_STEREO16:
    case SDF_STEREO8_UNSIGNED:
    case SDF_STEREO24:
    case SDF_STEREO20: params.nsp_MediaFlags |= MF_WAVEFILE | MF_STEREO; break;
    case SDF_MONO16:
    case SDF_MONO8_UNSIGNED:
    case SDF_MONO24:
    case SDF_MONO20: params.nsp_MediaFlags |= MF_WAVEFILE | MF_MONO; break;
    default: break;
    }
    if (ifi.ifi_Bits == 24)
        params.nsp_Bits = 32; // 24-bit audio is kept as float
    ProjektInfo* p = CreateProjekt(&params, 0);
    if (!p)
        return nullptr;
    // From here on a failure must delete p, which CreateProjekt has already made; returning alone
    // would leave a half-filled project behind.
    if (ReadSampleDataByFormat(p, source, ifi.ifi_FormatCode, path) != SampleRead::Read) {
        DeleteProjekt(p);
        return nullptr;
    }
    ReadOptionalWaveExtras(p, source, path);
    StrCopySafe(p->pi_OriginalFileNameForHDP, path, sizeof p->pi_OriginalFileNameForHDP);
    StrCopySafe(p->pi_InitialFileName, p->pi_FileName, sizeof p->pi_InitialFileName);
    SetUpSingleView(p, 0);
    // Comes after the sample data has been read, as the overviews are built over the whole length
    // of the project, from 0 to pi_Size.
    if (!BuildOverviewsForProject(p, 0, p->pi_Size)) {
        DeleteProjekt(p);
        return nullptr;
    }
    ProjektInfo* matched = MatchWaveProjectTempo(vip, p, tempo);
    // The test looks at the project that matching returned, so when that is a copy, the copy is
    // saved and p is not.
    if (matched && GetProjektChangeCount(matched) && matched->pi_UserNamed)
        SaveProjekt(matched, 0);
    return matched;
}

namespace {

// Option words read by MatchWaveProjectTempo: it tests 0x40, 0x80 and 0x100 in the first,
// kKeepAddedFileTempo in the second and 0x1000000 in the third.
DWORD g_tempoOptions[3] = {0, 0, 0};
std::atomic<StretchedCopyRenderer> g_renderer{nullptr};

bool HasVisualObjects(ProjektInfo* vip)
{
    for (SampleInfo* t : TracksOf(vip))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI && (o->ple_PI->pi_MediaFlags & MF_VISUAL_MASK))
                return true;
    return false;
}

} // namespace

void SetTempoMatchOptions(DWORD word0, DWORD word1, DWORD word2)
{
    g_tempoOptions[0] = word0;
    g_tempoOptions[1] = word1;
    g_tempoOptions[2] = word2;
}

// Returns the earlier state so that a caller can restore it by passing it back, which also lets
// such calls nest. The other bits of the word are preserved.
bool SuspendAddTempoMatch(bool suspend)
{
    const bool was = IsAddTempoMatchSuspended();
    g_tempoOptions[1] = suspend ? (g_tempoOptions[1] | kKeepAddedFileTempo)
                                : (g_tempoOptions[1] & ~kKeepAddedFileTempo);
    return was;
}

bool IsAddTempoMatchSuspended() { return (g_tempoOptions[1] & kKeepAddedFileTempo) != 0; }

void SetStretchedCopyRenderer(StretchedCopyRenderer renderer) { g_renderer = renderer; }

// Ends in one of three ways: the wave itself with real-time stretch values or a sync offset set, a
// newly rendered copy, or the wave with neutral values. Callers must go on with the returned
// project, as it need not be the one they passed in.
ProjektInfo* MatchWaveProjectTempo(ProjektInfo* vip, ProjektInfo* wave, float target)
{
    if (!wave)
        return nullptr;
    // Neutral values come first, so a wave matched before does not carry old ones into an early
    // return. Without an arrangement this reset is all that happens.
    wave->pi_StretchFactor = 1.0;
    wave->pi_BPMAdaptRealtime = 0.0;
    wave->pi_BPMMultipleToVIP = 1.0;
    wave->pi_SyncOffset = 0.0;
    wave->pi_AdaptionWord = 0;
    wave->pi_Pako.pako_TsAlgoInfo &= ~0x400;
    if (!vip)
        return wave;
    const double tempo = GetAudioEngineServices().GetSampleTempo(wave);
    // Long means more than 15 seconds: at 44100 Hz, 661500 frames are exactly 15 and still short.
    // A project without a rate counts as short.
    const bool isLong = wave->pi_Periods > 0 && double(wave->pi_Size) / wave->pi_Periods > 15.0;
    // Long material is stretched only with option 0x80 set. Short material is stretched unless
    // 0x40 is set, and a tempo of 2 or more overrides even that.
    const bool stretchAllowed = isLong ? (g_tempoOptions[0] & 0x80) != 0
                                       : (tempo >= 2.0 || !(g_tempoOptions[0] & 0x40));
    const bool visual = HasVisualObjects(vip) || (vip->pi_Flags & 0x20);
    // Differences under a millionth count as equal tempo, so rounding noise does not cause a
    // rendering.
    const bool adapt = !IsAddTempoMatchSuspended() && IsValidTempo(tempo) && std::fabs(tempo - target) >= 0.000001 &&
                       visual && stretchAllowed;
    // Material shot together with the object at the arrangement's sync time
    // is brought to that object's sync position.
    PlayListEntry* synced = (g_tempoOptions[2] & 0x1000000)
                                ? nullptr
                                : FindObjectWithSyncReferenceAt(vip, vip->pi_SyncTime + 1000);
    ProjektInfo* syncSource = synced ? synced->ple_PI : nullptr;
    // A reference of -1 means none. The shift matters only where both sides have a reference and
    // the two differ.
    const bool mismatch = syncSource && wave->pi_SyncRef != -1 && syncSource->pi_SyncRef != -1 &&
                          wave->pi_SyncRef != syncSource->pi_SyncRef;
    const int32_t shift = syncSource ? syncSource->pi_SyncPos - wave->pi_SyncPos : 0;
    double limited = 1.0;
    const bool limitsFound = ComputeStretchLimits(0.5, 2.0, tempo, target, 1.0, &limited);

    // Short material is not rendered: the stretch goes into the wave's own fields. If a wave of
    // tempo 100 gets the limited factor 1.2, its real-time tempo is 120, and a target of 240
    // leaves a multiple of 2.
    if (!isLong && stretchAllowed && !(g_tempoOptions[0] & 0x100)) {
        if (visual && limitsFound) {
            wave->pi_StretchFactor = limited;
            wave->pi_BPMAdaptRealtime = tempo * limited;
            if (IsValidTempo(wave->pi_BPMAdaptRealtime))
                wave->pi_BPMMultipleToVIP = target / wave->pi_BPMAdaptRealtime;
        }
        if (mismatch)
            wave->pi_SyncOffset = shift;
        return wave;
    }
    // The renderer takes the inverse of the tempo ratio, a factor of length. With tempo 100 and a
    // limited ratio of 1.25 the factor is 0.8, and 100 / 0.8 gives the new tempo 125. Without
    // limits, 100 / 125 gives the same 0.8 for a target of 125.
    const double factor = !adapt ? 1.0 : limitsFound ? 1.0 / limited : tempo / target;
    StretchedCopyRenderer render = g_renderer;
    if (!mismatch) {
        if (!adapt)
            return wave;
        // No renderer, or one that returns null, is no error: the unstretched wave is used.
        ProjektInfo* copy = render ? render(wave, factor, 0x817F, 0) : nullptr;
        if (!copy)
            return wave;
        copy->pi_Pako = wave->pi_Pako;
        const double newTempo = tempo / factor;
        if (IsValidTempo(newTempo)) {
            copy->pi_BPM = newTempo;
            wave->pi_BPMMultipleToVIP = target / newTempo;
        }
        return copy;
    }
    if (shift == 0)
        return wave;
    ProjektInfo* copy = render ? render(wave, factor, 0x8180, shift) : nullptr;
    if (!copy)
        return wave;
    // With the references of the source the copy no longer counts as a mismatch when it is matched
    // against the same object again.
    copy->pi_SyncRef = syncSource->pi_SyncRef;
    copy->pi_SyncRef2 = syncSource->pi_SyncRef2;
    copy->pi_SyncPos = syncSource->pi_SyncPos;
    // The source's music block, with the wave's own version, patches and name.
    const PakoBlock own = wave->pi_Pako;
    PakoBlock& pako = copy->pi_Pako;
    pako = syncSource->pi_Pako;
    pako.pako_Version = own.pako_Version;
    // Audio that was shifted but not stretched still has its own tempo, so the source's must not
    // replace it.
    if (!adapt) {
        pako.pako_BPM_Integer = own.pako_BPM_Integer;
        pako.pako_BPM_Fraction = own.pako_BPM_Fraction;
    }
    pako.pako_BPM_Int_Patch_Ovx = own.pako_BPM_Int_Patch_Ovx;
    pako.pako_BPM_Frc_Patch_Ovx = own.pako_BPM_Frc_Patch_Ovx;
    pako.pako_BPM_Int_Patch_Auto = own.pako_BPM_Int_Patch_Auto;
    pako.pako_BPM_Frc_Patch_Auto = own.pako_BPM_Frc_Patch_Auto;
    std::memcpy(pako.pako_Harmony_Patch_Ovx, own.pako_Harmony_Patch_Ovx, sizeof pako.pako_Harmony_Patch_Ovx);
    return copy;
}

// Searches track by track and returns the first object that covers the position, both ends
// included. It tests pi_SyncRef2, whereas MatchWaveProjectTempo compares pi_SyncRef, so the caller
// still has to check the latter for -1.
PlayListEntry* FindObjectWithSyncReferenceAt(ProjektInfo* vip, int32_t position)
{
    if (!vip || vip->pi_Kind != PROJEKT_KIND_VIP)
        return nullptr;
    for (SampleInfo* t : TracksOf(vip)) {
        // Done for each track before its objects are examined, as the test below reads
        // ple_TempEndZeit.
        GetViewServices().UpdateTrackOverlaps(vip, t);
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_StartZeit <= position && o->ple_TempEndZeit >= position && o->ple_PI &&
                o->ple_PI->pi_SyncRef2 != -1)
                return o;
    }
    return nullptr;
}

ProjektInfo* AdaptWaveProjectToVip(ProjektInfo* waveProject, ProjektInfo* vip, float tempo)
{
    if (!waveProject)
        return nullptr;
    ProjektInfo* result = MatchWaveProjectTempo(vip, waveProject, tempo);
    // Only a result held in memory is marked as changed; a file-based one keeps its state.
    if (result && (result->pi_MediaFlags & MF_MEMORY))
        MarkProjektChanged(result, __FILE__, __LINE__);
    return result;
}

ProjektInfo* CreateNoiseSampleInfo(ProjektInfo* source, int32_t length, DWORD flags)
{
    if (!source)
        return nullptr;
    if (ProjektInfo* old = FindNoiseSample(flags)) {
        // The second search tells whether the removal worked. If the old noise sample is still
        // there, a new one under the same name is not created.
        RemoveSampleInfo(old);
        if (FindNoiseSample(flags)) {
            ShowMessageId(1606, MB_OK);
            return nullptr;
        }
    }
    const std::string folder = NoiseSampleFolder();
    char buffer[MAX_PATH];
    // The buffer is both input and output of EnsureDirectoryExists, and what it holds afterwards
    // is the folder of the new project.
    StrCopySafe(buffer, folder.c_str(), sizeof buffer);
    if (folder.empty() || !EnsureDirectoryExists(buffer, buffer)) {
        ShowMessageText("Couldn't create necessary directory.", MB_OK);
        return nullptr;
    }
    ProjektInfo* p = CreateWaveProjectLike(source, length, GetNoiseSampleName(flags), buffer, false);
    if (!p)
        return nullptr;
    p->pi_ViewCount = 1;
    p->pi_MultiLineView = source->pi_MultiLineView;
    return p;
}

// Takes kind, track count, rate and sample format from source, which must not be null, but none of
// its audio. The name of the sound file is derived from that of the project.
ProjektInfo* CreateWaveProjectLike(ProjektInfo* source, int32_t length, const char* name, const char* folder,
                                   bool withTempo)
{
    SampleInfo* first = FirstEntry<SampleInfo>(&source->pi_SampleInfoList);
    NewProjektParams params;
    params.Init();
    params.nsp_Length = length;
    params.npp_TrackCount = source->pi_SampleInfoCount;
    params.npp_Kind = source->pi_Kind;
    params.npp_SampleRate = source->pi_Periods;
    params.npp_Name = name;
    params.npp_Folder = folder;
    // The new project gets a file of its own, so MF_NO_OWN_FILE is not inherited. A source without
    // samples falls back to MF_MEMORY and 16 bits.
    params.nsp_MediaFlags = (first ? first->si_MediaFlags & ~MF_NO_OWN_FILE : MF_MEMORY) | MF_WAVEFILE | MF_FILE;
    params.nsp_Bits = first ? first->si_Bits : 16;
    if (withTempo) {
        params.npp_Tempo = source->pi_BPM;
        params.npp_TicksPerQuarter = source->pi_TicksPerBeat;
    }
    ProjektInfo* p = CreateProjekt(&params, 0);
    if (!p)
        return nullptr;
    SetFileExtension(p->pi_FileName, ".HDP", true);
    // Built from p->pi_FileName and not from the name passed in, so it follows the name the
    // project really has after creation.
    std::string wave = SetFileExtensionString(JoinPathString(folder, p->pi_FileName).c_str(), ".WAV");
    StrCopySafe(p->pi_OriginalFileNameForHDP, wave.c_str(), sizeof p->pi_OriginalFileNameForHDP);
    StrCopySafe(p->pi_SourceFileName, wave.c_str(), sizeof p->pi_SourceFileName);
    p->pi_DrawMode = source->pi_DrawMode;
    p->pi_Periods = source->pi_Periods;
    p->pi_ActiveView = 0;
    MarkPagesDirtyForProject(p, 0, p->pi_Size);
    // The lock is still held when the project is returned; whoever disposes of it has to deal with
    // that, as FreeSampleInfoAndFiles does.
    if (SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList))
        LockSample(s);
    return p;
}

// Deletes per sample the data file and then the header, and the project file last. A failing
// removal stops at once with false, which leaves the project file in place, so the call can be
// repeated. A missing project gives false without a message.
bool DeleteSampleFiles(const char* path, bool withDataFiles, const char* dataFileName)
{
    const int kind = GetImportFileType(path, __FILE__, __LINE__);
    if (kind != IFK_SAMPLE_PROJECT) {
        if (kind != IFK_MISSING)
            ShowMessageId(1513, MB_OK);
        return false;
    }
    // The number of samples and their media flags from the header.
    int32_t count = 1;
    // These defaults, one sample with its own file, hold when the file cannot be opened or has no
    // complete header.
    uint32_t flags = MF_FILE;
    if (HMMIO file = OpenFile(path, MMIO_READ, false)) {
        MMCKINFO form, header;
        BYTE h[32] = {};
        if (FindRiffForm(file, mmioFOURCC('Q', 'O', 'W', 'A'), &form) &&
            FindChunk(file, form, mmioFOURCC('S', 'H', 'D', 'P'), &header) &&
            mmioRead(file, h, sizeof h) == LONG(sizeof h)) {
            // The header is read whole before either value is taken: the count from byte 8, the
            // flags from byte 28. memcpy avoids reading integers through a byte pointer.
            std::memcpy(&count, h + 8, 4);
            std::memcpy(&flags, h + 28, 4);
        }
        CloseFile(file);
    }
    // The cached file information goes before the files do, so later questions about these paths
    // are not answered from entries made while they existed.
    ClearImportFileInfoCache();
    for (int32_t i = 0; i < count; ++i) {
        if (withDataFiles) {
            char data[MODEL_NAME_LEN] = {};
            // A given name applies to every sample: the first round deletes the file, and later
            // rounds find it gone and carry on.
            if (dataFileName && *dataFileName)
                StrCopySafe(data, dataFileName, sizeof data);
            else
                BuildSampleFileName(path, i, data, flags, count);
            if (FileExists(data) && !RemoveFile(data, false))
                return false;
        }
        bool deleted = false;
        // A header can have one of two name forms; the plain one is tried first, and at most one
        // file is deleted per sample.
        for (bool degree : {false, true}) {
            char header[MODEL_NAME_LEN] = {};
            BuildHeaderFileName(path, i, header, degree);
            if (FileExists(header)) {
                if (!RemoveFile(header, false))
                    return false;
                deleted = true;
                break;
            }
        }
        if (!deleted)
            return true; // neither header form: the rest stays
    }
    return RemoveFile(path, false);
}

void FreeSampleInfoAndFiles(ProjektInfo* waveProject)
{
    if (!waveProject)
        return;
    // The path and the disk test are taken now because the project must not be touched after
    // RemoveSampleInfo.
    std::string path = JoinPathString(waveProject->pi_DirName, waveProject->pi_FileName);
    const bool disk = waveProject->pi_Kind == PROJEKT_KIND_WAVE && (waveProject->pi_MediaFlags & MF_FILE);
    // A noise sample keeps its first sample locked from its making on: a
    // plain close would leave it open over files deleted below.
    RemoveSampleInfo(waveProject);
    // Projects held in memory, and those of another kind, have no files to delete here.
    if (disk)
        DeleteSampleFiles(path.c_str(), true, nullptr);
}
