/*
 * Finds an audio reader for a media file, reads the sound format through it and ties readers to
 * wave samples. CreateAudioReaderForFile is the common way in: it tries the project's own media
 * reader, then a module that claims the file, then the readers chosen by extension.
 * Identification, import and attachment build on it and own the reference they get, which
 * CloseAudioReader ends once a stream may be open. An attached reader lives in the sample's
 * extension, and the data an MP3 reader has gathered can be saved in a chunk of the wave file and
 * handed back at the next opening. Reader choice, kind options and the info store are program-wide
 * atomics.
 */
#include "import/CompressedAudio.h"

#include "core/PathNames.h"
#include "import/ACMReader.h"
#include "import/ImportController.h"
#include "import/MP3Reader.h"
#include "import/OGGReader.h"

#include "core/File.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <atomic>
#include <vector>
#include <cstring>
#include <string>
#include <strings.h>

namespace {
std::atomic<DWORD> g_readerChoice{0x2};
std::atomic<IFIStore> g_ifiStore{nullptr};
} // namespace

// Affects readers created from now on; those already attached stay as they are.
void SetAudioReaderChoice(DWORD flags) { g_readerChoice = flags; }

// The caller owns the returned reference. The plug-in's own reference is released here, as the
// queried interface keeps its object alive.
static IZQBasicAudioReader* AudioReaderOfModule(REFGUID module)
{
    iFileImportController* controller = GetImportController();
    IZQVideoImportPlugIn* plugin = nullptr;
    if (!controller || FAILED(controller->CreateReader(module, &plugin, CREATE_READER_WRAPPED)) || !plugin)
        return nullptr;
    IZQBasicAudioReader* reader = nullptr;
    HRESULT hr = plugin->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&reader));
    plugin->Release();
    return SUCCEEDED(hr) ? reader : nullptr;
}

// The audio side of the project's media reader, for the kinds of readers
// that carry one.
static IZQBasicAudioReader* AudioReaderOfProject(ProjektInfo* project)
{
    auto* media = project ? static_cast<IUnknown*>(project->pi_VideoReader) : nullptr;
    IZQVideoStream* stream = nullptr;
    if (!media || FAILED(media->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream)
        return nullptr;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    HRESULT hr = stream->GetStreamInfo(&info);
    stream->Release();
    if (FAILED(hr))
        return nullptr;
    // The listed kinds carry their sound in the same object, and one of them without an audio
    // interface gives null rather than trying the module. Other kinds get a separate module
    // reader, but only when mask bit 0x400000 is set.
    switch (info.vsi_Kind) {
    case 4:
    case 8:
    case 32:
    case 1024:
    case 8192:
    case 0xA000000: {
        IZQBasicAudioReader* reader = nullptr;
        if (SUCCEEDED(media->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&reader))))
            return reader;
        return nullptr;
    }
    default: return (info.vsi_Mask & 0x400000) ? AudioReaderOfModule(CLSID_Mpeg2ReaderModule) : nullptr;
    }
}

// The caller owns the returned reader. The kind is preset, so the early returns for a project's or
// a module's reader already report it correctly. A null path gives null even when the project has
// a reader.
IZQBasicAudioReader* CreateAudioReaderForFile(const char* path, DWORD* kind, DWORD, ProjektInfo* project)
{
    if (kind)
        *kind = AUDIO_READER_MODULE;
    if (!path)
        return nullptr;
    DWORD choice = g_readerChoice;
    // With bit 0 the search runs under the .OGG name, so Song.mp3 is looked up as Song.OGG.
    std::string name = (choice & 0x1) ? PathWithoutExtension(path) + ".OGG" : std::string(path);
    if (project && project->pi_VideoReader) {
        if (IZQBasicAudioReader* reader = AudioReaderOfProject(project))
            return reader;
    }
    // A module that claims the file may bring its own audio reader.
    GUID module = GUID_NULL;
    iFileImportController* controller = GetImportController();
    // Modules are asked only when no project was given. One that creates a plug-in without an
    // audio interface does not end the search, and the extension tests below still run.
    if (!project && GetImportFileInfoAt(name.c_str(), __FILE__, __LINE__, &module) > 0 && controller) {
        IZQVideoImportPlugIn* plugin = nullptr;
        if (SUCCEEDED(controller->CreateReader(module, &plugin, AudioReaderCreationFlags(name.c_str()))) && plugin) {
            IZQBasicAudioReader* reader = nullptr;
            HRESULT hr = plugin->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&reader));
            plugin->Release();
            if (SUCCEEDED(hr) && reader)
                return reader;
        }
    }
    IZQBasicAudioReader* reader = nullptr;
    DWORD readerKind = AUDIO_READER_MODULE;
    // Takes over the reference of r. A null leaves the earlier pick in place, and a new pick
    // releases it.
    auto take = [&](IZQBasicAudioReader* r, DWORD k) {
        if (!r)
            return;
        if (reader)
            reader->Release();
        reader = r;
        readerKind = k;
    };
    // The masks decide which extensions a choice admits: 2 admits all three, 8 admits OGG and MP3,
    // and 1 or 4 only OGG.
    if (EndsWithExtension(name, ".OGG") && (choice & 0xF))
        take(CreateOGGReader(), AUDIO_READER_OGG);
    if (EndsWithExtension(name, ".WAV") && (choice & 0x2))
        take(CreateACMReader(), AUDIO_READER_MODULE);
    if (EndsWithExtension(name, ".MP3") && (choice & 0xA))
        take(CreateMP3Reader(), AUDIO_READER_MP3);
    if (kind)
        *kind = readerKind;
    return reader;
}

// Clears the structure before asking, so fields the reader leaves alone are zero. With a null
// reader the structure is not touched at all, so callers must test the result before using it.
bool ReadAudioReaderFormat(IZQBasicAudioReader* reader, AudioStreamInfo* info, DWORD mode)
{
    if (!reader || !info)
        return false;
    std::memset(info, 0, sizeof *info);
    info->asi_Size = AUDIO_STREAM_INFO_SIZE;
    return SUCCEEDED(reader->GetAudioInfo(info, mode));
}

bool IdentifyMultiAudioFile(HMMIO, const char* path)
{
    DWORD kind = 0;
    IZQBasicAudioReader* reader = CreateAudioReaderForFile(path, &kind, 0, nullptr);
    if (!reader)
        return false;
    // A file with pictures belongs to the video readers further down the
    // table, although their readers bring its sound too.
    IZQVideoStream* video = nullptr;
    // The audio reader's object may also be a video reader, so it is asked for that interface
    // first. Only S_OK from its check counts as pictures.
    if (SUCCEEDED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&video))) && video) {
        DWORD code = 0;
        const bool pictures = video->CheckFile(path, nullptr, &code) == S_OK;
        video->Release();
        if (pictures) {
            CloseAudioReader(reader);
            return false;
        }
    }
    bool ok = reader->CheckFile(path) == S_OK;
    // Only a module's reader has its stream opened here; the OGG and MP3 readers have to know the
    // format after CheckFile alone.
    if (ok && (kind == AUDIO_READER_MODULE || kind == AUDIO_READER_REFUSED))
        ok = SUCCEEDED(reader->InitAudioStream(path, nullptr, 0, nullptr));
    AudioStreamInfo info;
    // The order matters: info is filled by the call in the middle, and its channel count is read
    // only when that call succeeded.
    ok = ok && ReadAudioReaderFormat(reader, &info, 0) && info.asi_Format.nChannels >= 1 &&
         kind != AUDIO_READER_REFUSED;
    CloseAudioReader(reader);
    return ok;
}

// Only S_OK counts, so another success code such as S_FALSE is reported as a failed read.
bool ReadCompressedAudio(IZQBasicAudioReader* reader, void* buffer, LONGLONG position, DWORD count)
{
    return reader && reader->GetAudioBuffer(position, buffer, count, nullptr) == S_OK;
}

bool HasAudioTrack(const char* path)
{
    DWORD kind = 0;
    IZQBasicAudioReader* reader = CreateAudioReaderForFile(path, &kind, 0, nullptr);
    if (!reader)
        return false;
    // A module's reader may know the format at once, else once its stream
    // is opened; the others once the file is checked.
    AudioStreamInfo info{};
    // The stream is opened only if the first format query fails. Unlike IdentifyMultiAudioFile,
    // this also accepts files with pictures.
    const bool known = kind == AUDIO_READER_MODULE
                           ? ReadAudioReaderFormat(reader, &info, 0) ||
                                 (SUCCEEDED(reader->InitAudioStream(path, nullptr, 0, nullptr)) &&
                                  ReadAudioReaderFormat(reader, &info, 0))
                           : reader->CheckFile(path) == S_OK && ReadAudioReaderFormat(reader, &info, 0);
    CloseAudioReader(reader);
    return known && info.asi_Format.nChannels > 0;
}

// Reading ends before the stream is closed, and the reference goes last. Callers also use this for
// readers whose stream was never opened, so a reader has to accept both calls in that state.
void CloseAudioReader(IZQBasicAudioReader* reader)
{
    if (!reader)
        return;
    reader->EndAudioRead();
    reader->ExitAudioStream();
    reader->Release();
}

bool MakeIFIFromReaderInfo(const AudioStreamInfo& info, MediaFileInfo* ifi)
{
    const WAVEFORMATEX& f = info.asi_Format;
    if (!ifi || f.nChannels == 0)
        return false;
    ifi->ifi_FormatCode = IFK_MULTI_AUDIO;
    // Mono adds bit 0x40 and stereo 0x80 to the common 0x20000022; more channels add neither.
    ifi->ifi_MediaFlags = f.nChannels == 1 ? 0x20000062u : f.nChannels == 2 ? 0x200000A2u : 0x20000022u;
    LONGLONG length = info.asi_Length;
    // The 64-bit length must fit a 32-bit field: 3,000,000,000 is cut to 0x78000000
    // (2,013,265,920), and a negative length gets the same value.
    ifi->ifi_Length = length >= 0x78000000LL || length < 0 ? 0x78000000 : int32_t(length);
    ifi->ifi_Bits = f.wBitsPerSample;
    // Bytes of one channel's sample: 16-bit stereo has a block of 4, so 4 / 2 = 2. The test for
    // zero channels above guards this division.
    ifi->ifi_Bytes = f.nBlockAlign / f.nChannels;
    ifi->ifi_Mode = f.nChannels;
    ifi->ifi_Rate = int32_t(f.nSamplesPerSec);
    return true;
}

void SetIFIStore(IFIStore store) { g_ifiStore = store; }

void SetIFIFromReaderInfo(const char* path, const AudioStreamInfo& info)
{
    MediaFileInfo ifi{};
    // The pointer is loaded once, so a change from another thread cannot slip in between test and
    // call. The store gets the address of a local and must copy what it keeps.
    IFIStore store = g_ifiStore;
    if (path && store && MakeIFIFromReaderInfo(info, &ifi))
        store(path, &ifi);
}

// On success the caller gets an opened reader and must close it; on failure the output stays null.
// Without an output pointer the file is only tested and its information stored.
bool PrepareCompressedAudioImport(const char* path, IZQBasicAudioReader** readerOut, DWORD* moduleInfo,
                                  ProjektInfo* project, DWORD)
{
    if (readerOut)
        *readerOut = nullptr;
    DWORD kind = 0;
    IZQBasicAudioReader* reader = CreateAudioReaderForFile(path, &kind, 0, project);
    if (moduleInfo)
        *moduleInfo = kind;
    if (!reader)
        return false;
    // No stream is open on this path, so a plain release is enough; later failures go through
    // CloseAudioReader.
    if (reader->CheckFile(path) != S_OK || FAILED(reader->InitAudioStream(path, nullptr, 0, nullptr))) {
        reader->Release();
        return false;
    }
    AudioStreamInfo info;
    if (!ReadAudioReaderFormat(reader, &info, 0) || info.asi_Format.nChannels < 1) {
        CloseAudioReader(reader);
        return false;
    }
    SetIFIFromReaderInfo(path, info);
    if (readerOut)
        *readerOut = reader;
    else
        CloseAudioReader(reader);
    return true;
}

// ---- readers attached to samples ---------------------------------------------

namespace {

// The program's user interface as readers see it: an object that only
// answers IUnknown.
class ProgramUserInterface final : public IUnknown {
public:
    // The object is static and its count is a constant 1, so no reader can delete it by releasing
    // it. Handing it out therefore needs no AddRef.
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = IsEqualIID(iid, IID_IUnknown) ? this : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
};
ProgramUserInterface g_programUserInterface;

// Layout of the chunk's header: a word at 0, the block size at 4, the media file's size at 8 with
// its high half at 12, and the last write time at 16. Bytes 24 to 31 are written as zero.
constexpr DWORD kMp3tHeaderSize = 32;

// Fails only when the size cannot be had. An unreadable time becomes zero, which
// RestoreAttachedReader takes as unknown.
bool MediaFileFacts(const char* name, DWORD* size, FILETIME* time)
{
    LONGLONG length = GetFileSize64(name);
    if (length < 0)
        return false;
    *size = static_cast<DWORD>(length);
    FileTimes times{};
    if (ReadFileTimes(name, &times))
        *time = times.lastWriteTime;
    else
        *time = FILETIME{};
    return true;
}

} // namespace

IUnknown* GetProgramUserInterface() { return &g_programUserInterface; }

DWORD GetAttachedReaderKind(SampleInfo* sample)
{
    return sample && sample->si_Extension && sample->si_Extension->fsi_Reader ? sample->si_Extension->fsi_ReaderKind
                                                                              : 0;
}

// Pointer and kind are cleared together, so a second call does nothing and GetAttachedReaderKind
// gives 0.
void ReleaseCompressedAudioReader(SampleInfo* sample)
{
    if (!sample || !sample->si_Extension || !sample->si_Extension->fsi_Reader)
        return;
    CloseAudioReader(static_cast<IZQBasicAudioReader*>(sample->si_Extension->fsi_Reader));
    sample->si_Extension->fsi_Reader = nullptr;
    sample->si_Extension->fsi_ReaderKind = 0;
}

// The old reader goes first, so after a failure the sample has none. The new one is stored only
// once its stream is open and reading has begun.
bool AttachCompressedAudioReader(ProjektInfo* vip, SampleInfo* sample, const char* path, const AudioOpenData* cache)
{
    if (!sample || !sample->si_Extension)
        return false;
    ReleaseCompressedAudioReader(sample);
    DWORD kind = 0;
    // No project is passed, so the choice depends on the file alone and modules may be asked.
    IZQBasicAudioReader* reader = CreateAudioReaderForFile(path, &kind, 0, nullptr);
    if (!reader)
        return false;
    if (FAILED(reader->InitAudioStream(path, cache, 0, GetProgramUserInterface()))) {
        reader->Release();
        return false;
    }
    AudioStreamInfo info;
    // The result may be ignored because the structure is cleared first: a reader that fills in
    // nothing leaves the state flags at 0.
    ReadAudioReaderFormat(reader, &info, 0);
    ProjektInfo* project = vip ? vip : FindVIPOfTrack(sample);
    if ((info.asi_StateFlags & 0x1) && project)
        project->pi_Flags |= 0x10; // the media file is still growing
    // Paired with EndAudioRead in CloseAudioReader, which runs when the reader is detached.
    reader->BeginAudioRead(0, 0);
    sample->si_Extension->fsi_Reader = reader;
    sample->si_Extension->fsi_ReaderKind = kind;
    return true;
}

// Looks at the first sample only. The pointer is borrowed from the sample, so callers must not
// release it.
IZQBasicAudioReader* GetSampleReader(ProjektInfo* waveProject)
{
    SampleInfo* first = waveProject ? FirstEntry<SampleInfo>(&waveProject->pi_SampleInfoList) : nullptr;
    if (!first || !first->si_Extension)
        return nullptr;
    return static_cast<IZQBasicAudioReader*>(first->si_Extension->fsi_Reader);
}

IZQBasicAudioReader* GetObjectReader(PlayListEntry* object)
{
    return object ? GetSampleReader(object->ple_PI) : nullptr;
}

// True for an MP3 reader only; a sample with a reader of another kind gives false here.
bool HasAttachedReader(ProjektInfo* waveProject)
{
    if (!waveProject || waveProject->pi_Kind != PROJEKT_KIND_WAVE || !GetSampleReader(waveProject))
        return false;
    return GetAttachedReaderKind(FirstEntry<SampleInfo>(&waveProject->pi_SampleInfoList)) == AUDIO_READER_MP3;
}

// Having nothing to save counts as success, so a caller sees an error only when writing fails.
MMRESULT WriteReaderStateChunk(ProjektInfo* waveProject, HMMIO file, const char* path)
{
    if (!HasAttachedReader(waveProject))
        return MMSYSERR_NOERROR; // nothing to keep
    SampleInfo* first = FirstEntry<SampleInfo>(&waveProject->pi_SampleInfoList);
    AudioStreamInfo info;
    if (!ReadAudioReaderFormat(GetSampleReader(waveProject), &info, 0) || !info.asi_ExtraSize || !info.asi_Extra)
        return MMSYSERR_NOERROR; // nothing to keep
    BYTE header[kMp3tHeaderSize] = {};
    DWORD fileSize = 0;
    FILETIME time{};
    // If the facts cannot be read, size and time stay zero, and the comparison on restoring skips
    // them.
    MediaFileFacts(first->si_Extension->fsi_Name, &fileSize, &time);
    std::memcpy(header, &info.asi_HasExtra, 4);
    std::memcpy(header + 4, &info.asi_ExtraSize, 4);
    std::memcpy(header + 8, &fileSize, 4);
    std::memcpy(header + 16, &time, 8);
    MMCKINFO ck;
    MMRESULT r = BeginChunk(file, &ck, mmioFOURCC('m', 'p', '3', 't'));
    if (r != MMSYSERR_NOERROR)
        return r;
    if (WriteToFile(file, header, kMp3tHeaderSize, path, true) != LONG(kMp3tHeaderSize) ||
        WriteToFile(file, info.asi_Extra, LONG(info.asi_ExtraSize), path, true) != LONG(info.asi_ExtraSize))
        return MMIOERR_CANNOTWRITE;
    // Leaving the chunk lets mmio correct its length in the file.
    return mmioAscend(file, &ck, 0);
}

// True also when there is nothing to do: no wave project, no sample extension or a reader already
// attached. False means the header could not be read or no reader could be attached.
bool RestoreAttachedReader(ProjektInfo* vip, HMMIO file, DWORD chunkSize, const char* path)
{
    SampleInfo* first = vip ? FirstEntry<SampleInfo>(&vip->pi_SampleInfoList) : nullptr;
    if (!vip || vip->pi_Kind != PROJEKT_KIND_WAVE || !first || !first->si_Extension || first->si_Extension->fsi_Reader)
        return true;
    BYTE header[kMp3tHeaderSize] = {};
    // A chunk of 20 bytes is read as 20; the rest of the header stays zero and the stored block is
    // not used.
    LONG want = LONG(std::min(chunkSize, kMp3tHeaderSize));
    if (ReadFromFile(file, header, want, path, false) != want)
        return false;
    DWORD word, blockSize, storedSize, storedHigh;
    FILETIME storedTime;
    std::memcpy(&word, header, 4);
    std::memcpy(&blockSize, header + 4, 4);
    std::memcpy(&storedSize, header + 8, 4);
    std::memcpy(&storedHigh, header + 12, 4);
    std::memcpy(&storedTime, header + 16, 8);
    const char* media = first->si_Extension->fsi_Name;
    // The first test must come first: the sizes are unsigned, so 20 - 32 would wrap to a huge
    // number and pass the second.
    bool usable = chunkSize >= kMp3tHeaderSize && chunkSize - kMp3tHeaderSize >= blockSize && blockSize > 0;
    DWORD currentSize = 0;
    FILETIME currentTime{};
    if (!MediaFileFacts(media, &currentSize, &currentTime))
        usable = false;
    // A stored size of 0 means unknown and is not compared.
    if ((storedSize != 0 && storedSize != currentSize) || storedHigh != 0)
        usable = false;
    bool timesKnown = (storedTime.dwLowDateTime || storedTime.dwHighDateTime) &&
                      (currentTime.dwLowDateTime || currentTime.dwHighDateTime);
    // Only the high halves are compared, and one step of them is 2^32 times 100 ns, about 429
    // seconds. A difference opens the media file without the stored block.
    if (timesKnown && storedTime.dwHighDateTime != currentTime.dwHighDateTime)
        return AttachCompressedAudioReader(vip, first, media, nullptr);
    std::vector<BYTE> block;
    if (usable) {
        // The block never asks for more than the chunk and the file hold.
        LONGLONG here = mmioSeek64(file, 0, SEEK_CUR);
        LONGLONG end = mmioSeek64(file, 0, SEEK_END);
        // Finding the end moved the file position, and the block is read from where it was before.
        mmioSeek64(file, here, SEEK_SET);
        usable = here >= 0 && end - here >= LONGLONG(blockSize);
        if (usable) {
            block.resize(blockSize);
            usable = ReadFromFile(file, block.data(), LONG(blockSize), path, false) == LONG(blockSize);
        }
    }
    if (!usable)
        return AttachCompressedAudioReader(vip, first, media, nullptr);
    // The block is freed when this function returns, so a reader must copy what it needs from it
    // while the stream is being opened.
    AudioOpenData cache{word, blockSize, block.data()};
    return AttachCompressedAudioReader(vip, first, media, &cache);
}

// ---- the audio of a project's media reader -----------------------------------

namespace {

std::atomic<DWORD> g_readerKindOptions{READER_KIND_OPTIONS_DEFAULT};
// The position in this table is the option bit: bit 0 stands for kind 4, bit 4 for 0xA000000.
// Reordering it changes what existing option values mean.
const DWORD kReaderKinds[] = {4, 8192, 8, 1024, 0xA000000};

IUnknown* MediaReaderOf(ProjektInfo* project)
{
    return project ? static_cast<IUnknown*>(project->pi_VideoReader) : nullptr;
}

// Gives a new reference the caller must release. The cast from void* is unchecked, so iid has to
// be the one of T.
template <class T>
T* QueryCodec(IUnknown* object, REFIID iid)
{
    void* p = nullptr;
    if (!object || FAILED(object->QueryInterface(iid, &p)))
        return nullptr;
    return static_cast<T*>(p);
}

} // namespace

// The channel count is delivered whenever the format could be read, even if the result is false
// because the stream is of another kind.
bool ReaderHasChannelStreams(IUnknown* object, const char* path, int* channels, bool detailed)
{
    auto* reader = QueryCodec<IZQBasicAudioReader>(object, IID_IZQBasicAudioReader);
    if (!reader)
        return false;
    reader->CheckFile(path);
    AudioStreamInfo info;
    bool ok = ReadAudioReaderFormat(reader, &info, detailed ? 2 : 0);
    if (!ok) {
        // A second try, after which the reader is closed again.
        ok = ReadAudioReaderFormat(reader, &info, detailed ? 2 : 0);
        reader->ExitAudioStream();
    }
    if (channels)
        *channels = ok ? info.asi_Format.nChannels : 0;
    reader->Release();
    return ok && info.asi_Format.nChannels > 0 && info.asi_Kind == AUDIO_STREAM_KIND_CHANNELS;
}

bool GetReaderAudioChannels(ProjektInfo* project, int* channels, bool detailed)
{
    if (channels)
        *channels = 0;
    // The count is already 0 at this point, so a project without a media reader leaves no old
    // value behind.
    if (!MediaReaderOf(project))
        return false;
    return ReaderHasChannelStreams(MediaReaderOf(project), project->pi_SourceFileName, channels, detailed);
}

// Six channels in a stream of another kind do not count, since GetReaderAudioChannels is false for
// them.
bool IsSixChannelProject(ProjektInfo* project)
{
    int channels = 0;
    return GetReaderAudioChannels(project, &channels, false) && channels == 6;
}

// 0 stands for no project, no media reader, no video interface or a failed query.
DWORD GetProjectReaderKind(ProjektInfo* project)
{
    auto* stream = QueryCodec<IZQVideoStream>(MediaReaderOf(project), IID_IZQVideoStream);
    if (!stream)
        return 0;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    HRESULT hr = stream->GetStreamInfo(&info);
    stream->Release();
    return SUCCEEDED(hr) ? info.vsi_Kind : 0;
}

// Asking for kind 0 is therefore true for a project without a reader.
bool IsProjectReaderKind(ProjektInfo* project, DWORD kind) { return GetProjectReaderKind(project) == kind; }

void SetReaderKindOptions(DWORD options) { g_readerKindOptions = options; }

bool IsReaderKindEnabled(DWORD kind)
{
    // Kind 8 is entry 2 and needs option bit 2 (0x4). A kind outside the table is off whatever the
    // options are.
    for (int bit = 0; bit < 5; ++bit)
        if (kReaderKinds[bit] == kind)
            return (g_readerKindOptions.load() >> bit) & 1;
    return false;
}

bool HasEnabledReaderKind(ProjektInfo* project)
{
    DWORD kind = GetProjectReaderKind(project);
    return kind != 0 && IsReaderKindEnabled(kind);
}

bool SupportsRgb32Output(ProjektInfo* project)
{
    auto* colors = QueryCodec<IZQColorFormatSupport>(MediaReaderOf(project), IID_IZQColorFormatSupport);
    if (!colors)
        return false;
    bool ok = colors->SetColorFormat(MEDIASUBTYPE_RGB32, 0, COLOR_FORMAT_QUERY) == S_OK;
    colors->Release();
    return ok;
}

// Compares channels and bits per sample only; the sample rate plays no part. A null reader gives
// false through the format query.
bool ReaderFormatMatchesSample(SampleInfo* sample, IZQBasicAudioReader* reader)
{
    AudioStreamInfo info;
    if (!sample || !ReadAudioReaderFormat(reader, &info, 0))
        return false;
    return info.asi_Format.nChannels == sample->si_Channels && info.asi_Format.wBitsPerSample == sample->si_Bits;
}
