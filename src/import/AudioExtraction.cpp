#include "import/AudioExtraction.h"

#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UiSink.h"
#include "import/DrmProtection.h"
#include "import/FileKinds.h"
#include "import/ID3Tags.h"
#include "import/MP3Reader.h"
#include "import/MediaFileReader.h"
#include "import/StreamPlayer.h"
#include "import/WaveProjects.h"
#include "import/ZQVReader.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "audio/TvCaptureServices.h"
#include "listeners/PictureServices.h"
#include "model/ExplorerServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/user/Input.h"
#include "platform/user/MessageQueue.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr DWORD kBlockBytes = 131072;
constexpr DWORD kSixChannelKind = 12;
constexpr UINT kDiskFullText = 5211;

// One wave file being written: header first, data chunk sized at the end.
class ExtractedWaveFile {
public:
    bool Open(const std::string& path, const WAVEFORMATEX& format)
    {
        m_file = mmioOpen(path.c_str(), nullptr, MMIO_CREATE | MMIO_WRITE);
        BYTE bytes[WAVEFORMATEX_BYTES];
        WriteWaveFormatBytes(format, bytes);
        return m_file && BeginRiffForm(m_file, &m_form, mmioFOURCC('W', 'A', 'V', 'E')) == MMSYSERR_NOERROR &&
               WriteChunk(m_file, mmioFOURCC('f', 'm', 't', ' '), bytes, 16) == MMSYSERR_NOERROR &&
               BeginChunk(m_file, &m_data, mmioFOURCC('d', 'a', 't', 'a')) == MMSYSERR_NOERROR;
    }
    bool Write(const BYTE* bytes, LONG size) { return mmioWrite(m_file, bytes, size) == size; }
    bool Close()
    {
        const bool ok = m_file && mmioAscend(m_file, &m_data, 0) == MMSYSERR_NOERROR &&
                        mmioAscend(m_file, &m_form, 0) == MMSYSERR_NOERROR;
        if (m_file)
            mmioClose(m_file, 0);
        m_file = nullptr;
        return ok;
    }
    ~ExtractedWaveFile()
    {
        if (m_file)
            mmioClose(m_file, 0);
    }

private:
    HMMIO m_file = nullptr;
    MMCKINFO m_form{}, m_data{};
};

IZQBasicAudioReader* AudioSideOf(IUnknown* reader)
{
    IZQBasicAudioReader* audio = nullptr;
    if (reader)
        reader->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&audio));
    return audio;
}

std::string WithWavExtension(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                 ? path.substr(0, dot)
                                 : path;
    return stem + ".WAV";
}

// Whether the target's volume holds the decoded sound; otherwise the user is
// told so in a box titled "FEHLER".
bool HasRoomFor(const char* target, const AudioStreamInfo& info)
{
    const std::string folder = GetDirectoryString(target);
    const ULONGLONG needed = ULONGLONG(std::max<LONGLONG>(0, info.asi_Length)) * info.asi_Format.nBlockAlign;
    if (GetDiskFreeBytes(folder.c_str()) >= needed)
        return true;
    char text[1024];
    std::snprintf(text, sizeof text, LoadStringChecked(kDiskFullText).c_str(), folder.c_str());
    UiMessageBox box;
    box.text = text;
    box.caption = "FEHLER";
    box.type = MB_OK | MB_ICONEXCLAMATION;
    GetUiSink().ShowBox(box);
    return false;
}

} // namespace

void CWorkSimple::Start(int total)
{
    UiProgress progress;
    progress.title = LoadStringChecked(1548);
    progress.total = total;
    GetUiSink().ProgressBegin(progress);
    m_open = true;
    m_total = total;
}

HRESULT CWorkSimple::Step(int position)
{
    if (GetUiSink().ProgressCancelled())
        return E_FAIL;
    if (m_total > 0)
        GetUiSink().ProgressSetPercent(int(int64_t(position) * 100 / m_total));
    return S_OK;
}

HRESULT CWorkSimple::End()
{
    if (m_open)
        GetUiSink().ProgressEnd();
    m_open = false;
    return S_OK;
}

bool DecodeAudioToWaveProjects(IUnknown* videoReader, IZQBasicAudioReader* audioReader, const char* source,
                               ProjektInfo** out, int count, DWORD, const char* target, void*)
{
    if ((!videoReader && !audioReader) || !target || !source || !out || (count != 1 && count != 3))
        return false;
    IZQBasicAudioReader* audio = audioReader ? audioReader : AudioSideOf(videoReader);
    if (!audio)
        return false;
    if (audioReader)
        audio->AddRef();
    std::unique_ptr<IZQBasicAudioReader, void (*)(IZQBasicAudioReader*)> keep(audio, [](IZQBasicAudioReader* a) {
        a->EndAudioRead();
        a->Release();
    });
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    if (FAILED(audio->GetAudioInfo(&info, 0))) {
        if (FAILED(audio->InitAudioStream(source, nullptr, 0, nullptr)) || FAILED(audio->GetAudioInfo(&info, 0)))
            return false;
    }
    if (!HasRoomFor(target, info))
        return false;
    if (FAILED(audio->BeginAudioRead(0, 0)))
        return false;
    const WAVEFORMATEX& in = info.asi_Format;
    const int bytesPerSample = in.wBitsPerSample / 8;
    // Each output is stereo (mono from a mono source) and takes its piece of
    // every source frame, in order; channels beyond the pieces are left out.
    const int outChannels = in.nChannels > 1 ? 2 : 1;
    if (in.nChannels == 0 || bytesPerSample == 0 || in.nBlockAlign == 0 || count * outChannels > in.nChannels)
        return false;
    const int piece = outChannels * bytesPerSample;
    WAVEFORMATEX format = in;
    format.nChannels = WORD(outChannels);
    format.nBlockAlign = WORD(piece);
    format.nAvgBytesPerSec = format.nSamplesPerSec * DWORD(piece);
    format.cbSize = 0;
    std::vector<std::string> paths;
    std::vector<ExtractedWaveFile> writers(count);
    const std::string stem = WithWavExtension(target);
    for (int i = 0; i < count; ++i) {
        char suffix[8] = "";
        if (count > 1)
            std::snprintf(suffix, sizeof suffix, "_%02d", i + 1);
        paths.push_back(stem.substr(0, stem.size() - 4) + suffix + ".WAV");
        if (!writers[i].Open(paths.back(), format))
            return false;
    }
    const DWORD frames = kBlockBytes / DWORD(in.nBlockAlign);
    std::vector<BYTE> block(size_t(frames) * in.nBlockAlign);
    std::vector<std::vector<BYTE>> outputs(count, std::vector<BYTE>(size_t(frames) * piece));
    CWorkSimple work;
    work.Start(int(std::min<LONGLONG>(info.asi_Length, INT32_MAX)));
    bool ok = true;
    LONGLONG position = 0;
    while (ok) {
        // Never past the length the reader gives: a reader pads what lies
        // beyond its sound with silence.
        const LONGLONG left = info.asi_Length > 0 ? info.asi_Length - position : LONGLONG(frames);
        if (left <= 0)
            break;
        const DWORD wanted = DWORD(std::min<LONGLONG>(frames, left));
        DWORD got = 0;
        if (FAILED(audio->GetAudioBuffer(position, block.data(), wanted * in.nBlockAlign, &got)) || got == 0)
            break;
        const DWORD n = std::min(got / in.nBlockAlign, wanted);
        for (DWORD f = 0; f < n; ++f)
            for (int i = 0; i < count; ++i)
                std::memcpy(outputs[i].data() + size_t(f) * piece,
                            block.data() + size_t(f) * in.nBlockAlign + i * piece, size_t(piece));
        for (int i = 0; i < count && ok; ++i)
            ok = writers[i].Write(outputs[i].data(), LONG(n) * piece);
        position += n;
        ok = ok && work.Step(int(std::min<LONGLONG>(position, INT32_MAX))) == S_OK;
        if (n < wanted)
            break;
    }
    work.End();
    for (ExtractedWaveFile& w : writers)
        ok = w.Close() && ok;
    // A video recorded without sound (no sound device was chosen) has an
    // audio side that yields nothing: no wave project, and no complaint
    // about an empty wave file, the video goes on alone.
    ok = ok && position > 0;
    for (int i = 0; i < count && ok; ++i) {
        out[i] = LoadWaveProjectQuick(paths[i].c_str(), false, false, nullptr);
        ok = out[i] != nullptr;
        // Each names the file its sound came from, so it can be found again.
        if (ok && std::strcmp(out[i]->pi_SourceFileName, source) != 0) {
            std::snprintf(out[i]->pi_SourceFileName, sizeof out[i]->pi_SourceFileName, "%s", source);
            MarkProjektChanged(out[i], __FILE__, __LINE__);
            SaveWaveProjektHeader(out[i]);
        }
    }
    if (!ok)
        for (const std::string& p : paths)
            std::remove(p.c_str());
    return ok;
}

namespace {

// The reader kinds that choose the road of the sound.
constexpr DWORD kKindPlain = 0, kKindModule = 2, kKindStreamed = 512, kKindNoAudio = 0x4000;
constexpr DWORD kKindAvi = VSI_KIND_AVI, kKindWriting = 32, kKindUnknown = 0xFFFFFFFF;
constexpr HRESULT kProtectedAudio = 0x4000A;
constexpr UINT kProtectedText = 4948;

bool HasSixChannelSound(IUnknown* reader, const char* source)
{
    IZQBasicAudioReader* audio = AudioSideOf(reader);
    AudioStreamInfo info{};
    info.asi_Size = AUDIO_STREAM_INFO_SIZE;
    const bool six = audio &&
                     (SUCCEEDED(audio->GetAudioInfo(&info, 0)) ||
                      (SUCCEEDED(audio->InitAudioStream(source, nullptr, 0, nullptr)) &&
                       SUCCEEDED(audio->GetAudioInfo(&info, 0)))) &&
                     info.asi_Kind == kSixChannelKind && info.asi_Format.nChannels == 6;
    SafeRelease(audio);
    return six;
}

// The reader writes its sound into the wave file, which is then loaded.
ProjektInfo* LetReaderWrite(IZQVideoStream* stream, const char* source, const std::string& wave, CWorkSimple* work)
{
    const HRESULT r = stream->HasAudio(wave.c_str(), nullptr, work, 0);
    if (r == S_OK)
        return LoadWaveProjectQuick(wave.c_str(), false, false, nullptr);
    if (r == kProtectedAudio) {
        char text[1024];
        std::snprintf(text, sizeof text, LoadStringChecked(kProtectedText).c_str(), source);
        ShowMessageText(text, MB_OK | MB_ICONEXCLAMATION);
    }
    return nullptr;
}

// The sound decoded from the reader's audio side into one wave project.
ProjektInfo* Decode(IUnknown* reader, const char* source, const std::string& wave, DWORD flags)
{
    ProjektInfo* made = nullptr;
    return DecodeAudioToWaveProjects(reader, nullptr, source, &made, 1, flags, wave.c_str(), nullptr) ? made : nullptr;
}

} // namespace

int ExtractProjectAudio(const char* source, ProjektInfo* videoProject, ProjektInfo** waveProject, DWORD flags,
                        const char* target)
{
    auto* reader = videoProject ? static_cast<IUnknown*>(videoProject->pi_VideoReader) : nullptr;
    if (!reader || !source)
        return 0;
    const std::string wave = WithWavExtension(target && *target ? target : source);
    IZQVideoStream* stream = nullptr;
    reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    // A reader that gives no stream information is decoded from its audio side.
    const DWORD kind = stream && SUCCEEDED(stream->GetStreamInfo(&info)) ? info.vsi_Kind : kKindUnknown;
    CWorkSimple work;
    ProjektInfo* made = nullptr;
    std::string soundFile = wave;
    int result = 1;
    if (kind == kKindNoAudio) {
        // No sound to extract.
    } else if (HasSixChannelSound(reader, source)) {
        // Every reader here decodes six channels the same way, whatever its
        // kind: three stereo wave projects, as the engine mixes them.
        ProjektInfo* three[3] = {};
        result = DecodeAudioToWaveProjects(reader, nullptr, source, three, 3, flags, wave.c_str(), nullptr) ? 3 : -1;
        made = three[0];
    } else if (kind == kKindPlain || kind == kKindModule || kind == kKindWriting) {
        made = LetReaderWrite(stream, source, wave, &work);
    } else if (kind != kKindStreamed && (videoProject->pi_Flags & PI_FLAG_RECORDED_AUDIO) &&
               videoProject->pi_RecordedAudioFilePath[0]) {
        soundFile = videoProject->pi_RecordedAudioFilePath;
        made = LoadWaveProjectQuick(soundFile.c_str(), true, false, nullptr);
    } else if (kind != kKindAvi || stream->HasAudio(nullptr, nullptr, nullptr, 0) == S_OK) {
        // The streamed kind's own audio file type has no importer here: its
        // sound takes the decoding road, as the other kinds' does.
        made = Decode(reader, source, wave, flags);
    }
    SafeRelease(stream);
    if (waveProject)
        *waveProject = made;
    if (result != 1)
        return result;
    if (!made)
        return 0;
    // The video project names the wave file of its sound; the wave project
    // names the video it came from.
    std::snprintf(videoProject->pi_RecordedAudioFilePath, sizeof videoProject->pi_RecordedAudioFilePath, "%s",
                  soundFile.c_str());
    videoProject->pi_Flags |= PI_FLAG_RECORDED_AUDIO;
    // A wave project decoded to the target is named after it (it came in as
    // a preview), so that a movie saved with it names the wave file.
    const std::string waveName = GetFileNameString(wave.c_str());
    if (soundFile == wave && waveName != made->pi_FileName) {
        std::snprintf(made->pi_FileName, sizeof made->pi_FileName, "%s", waveName.c_str());
        MarkProjektChanged(made, __FILE__, __LINE__);
    }
    if (std::strcmp(made->pi_SourceFileName, source) != 0) {
        std::snprintf(made->pi_SourceFileName, sizeof made->pi_SourceFileName, "%s", source);
        MarkProjektChanged(made, __FILE__, __LINE__);
    }
    if (made->pi_ChangeCount)
        SaveWaveProjektHeader(made);
    return 1;
}

namespace {

constexpr UINT kExtracterImportingText = 1556;
constexpr UINT kDrmProtectedText = 4323;
constexpr UINT kExtracterEscapeQuestion = 3960, kExtracterGoOnButton = 1633, kExtracterCancelButton = 1583;

// One question a press, however long the key is held.
bool EscapePressedSinceLastLook() { return (GetAsyncKeyState(VK_ESCAPE) & 0x0001) != 0; }

void PumpExtracterMessages()
{
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
}

} // namespace

CAudioExtracter::~CAudioExtracter()
{
    m_stop = true;
    if (m_worker.joinable())
        m_worker.join();
}

bool CAudioExtracter::AskGoOn() const
{
    return AskTwoButtons(LoadStringChecked(kExtracterEscapeQuestion).c_str(), kExtracterGoOnButton,
                         kExtracterCancelButton, MB_ICONQUESTION) == 1;
}

void CAudioExtracter::Decode(std::string source, std::string partial, std::string wave)
{
    const auto progress = [](void* self, double done) {
        auto* extracter = static_cast<CAudioExtracter*>(self);
        extracter->m_permille = int(done * 1000);
        return !extracter->m_stop;
    };
    // The capture layer's graph when the program has it, else the decoders straight.
    const int graphed = GetTvCaptureServices().ExtractAudioThroughGraph(source.c_str(), partial.c_str(), wave.c_str(),
                                                                        progress, this);
    const bool decoded = graphed == 1 ? DecodeAudioToWaveFile(source.c_str(), partial.c_str(), progress, this)
                                      : graphed == S_OK;
    std::lock_guard<std::mutex> lock(m_lock);
    m_decoded = decoded;
    m_done = true;
    m_changed.notify_all();
}

HRESULT CAudioExtracter::BuildAudioFile(const char* source, char* wavePath, bool askOnEscape)
{
    if (!source)
        return E_POINTER;
    const std::string wave = WithWavExtension(wavePath ? wavePath : source);
    if (wavePath)
        std::snprintf(wavePath, MAX_PATH, "%s", wave.c_str());
    if (!askOnEscape && FileExists(wave.c_str()))
        return S_OK;
    if (m_worker.joinable())
        return E_FAIL; // one decoding at a time
    // An encrypted stream decodes to nothing but noise.
    if (IsDrmProtectedWindowsMediaFile(source))
        return kWmLicenceNotAcquired;
    const std::string partial = wave + ".part";
    m_done = m_decoded = false;
    m_stop = false;
    m_permille = 0;
    // The explorer scans nothing while the wave is written.
    const bool explorerWasLocked = GetExplorerServices().SetExplorerCaptureLock(true);
    UiProgress progress;
    progress.title = LoadStringChecked(kExtracterImportingText);
    progress.total = 1000;
    GetUiSink().ProgressBegin(progress);
    m_worker = std::thread(&CAudioExtracter::Decode, this, std::string(source), partial, wave);
    bool cancelled = false;
    for (;;) {
        PumpExtracterMessages();
        // Other texts come and go on the status line while the wave is written.
        GetMainFrameServices().SetStatusText(progress.title.c_str());
        GetUiSink().ProgressSetPercent(m_permille / 10);
        if (!cancelled && (EscapePressedSinceLastLook() || GetUiSink().ProgressCancelled()))
            cancelled = !askOnEscape || !AskGoOn();
        if (cancelled)
            m_stop = true;
        std::unique_lock<std::mutex> lock(m_lock);
        if (m_changed.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_done; }))
            break;
    }
    // Nothing of the decoding may outlive the call.
    m_worker.join();
    GetUiSink().ProgressEnd();
    GetExplorerServices().SetExplorerCaptureLock(explorerWasLocked);
    if (cancelled || !m_decoded) {
        std::remove(partial.c_str());
        std::remove(SetFileExtensionString(wave.c_str(), ".H0").c_str());
        return cancelled ? E_ABORT : E_FAIL;
    }
    std::remove(wave.c_str());
    return std::rename(partial.c_str(), wave.c_str()) == 0 ? S_OK : E_FAIL;
}

ProjektInfo* LoadMp3AsProject(const char* path, const char* wave, ProjektInfo*)
{
    if (!IsMp3File(path) || !wave || !*wave)
        return nullptr;
    CMP3Reader* reader = CreateMP3Reader();
    if (!reader)
        return nullptr;
    ProjektInfo* made = nullptr;
    {
        ScopedWaitCursor wait;
        if (SUCCEEDED(reader->InitAudioStream(path, nullptr, 0, nullptr)) &&
            !DecodeAudioToWaveProjects(nullptr, reader, path, &made, 1, 0, wave, nullptr))
            made = nullptr;
        reader->ExitAudioStream();
    }
    reader->Release();
    return made;
}

namespace {

// A wave project that reads the sound of a video file.
constexpr uint32_t PI_FLAG_VIDEO_SOUND_PROJECT = 0x40000000;
// The flags of a project that reads a medium it does not own: unchanged,
// read-only, its files kept when it is closed.
constexpr uint32_t kReaderProjectFlags = 0x1030;

// Files of the capture's own format are read by their own reader, never decoded into a wave.
bool IsOwnCaptureFile(const char* path)
{
    GUID reader = GUID_NULL;
    return QueryImportFileInfo(path, &reader) == IFK_ACCEPTED && IsEqualGUID(reader, CLSID_InternalZqvImport);
}

// The wave project's names: its project file beside the wave, and the file its sound came from.
void NameWaveProject(ProjektInfo* made, const char* wave, const char* source)
{
    std::snprintf(made->pi_FileName, sizeof made->pi_FileName, "%s",
                  GetFileNameString(SetFileExtensionString(wave, ".HDP").c_str()).c_str());
    std::snprintf(made->pi_SourceFileName, sizeof made->pi_SourceFileName, "%s", source);
    SetProjectNamed(made, 1);
}

// The open wave project one of whose samples reads the file (its project
// file may lie in another folder than its wave).
ProjektInfo* OpenProjectReadingFile(const char* path)
{
    if (!SampleBase)
        return nullptr;
    for (ProjektInfo* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        for (SampleInfo* s = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); s; s = NextEntry(s))
            if (s->si_Extension && SamePath(s->si_Extension->fsi_Name, path))
                return p;
    return FindSampleInfoByFile(nullptr, path);
}

// The open project that reads the wave when its sound came from the source
// (it is taken as it is); when another file's did, the wave becomes the
// first "_2", "_3"... name beside it that no file and no open project has.
ProjektInfo* OpenProjectOfWaveOrFreshName(char* wave, size_t size, const char* source)
{
    ProjektInfo* reader = OpenProjectReadingFile(wave);
    if (!reader)
        return nullptr;
    if (ComparePaths(reader->pi_SourceFileName, nullptr, source, nullptr) == 0 && FileExists(wave))
        return reader;
    const std::string base = NameWithoutExtension(wave);
    for (int n = 2;; ++n) {
        const std::string fresh = base + "_" + std::to_string(n) + ".WAV";
        if (!FileExists(fresh.c_str()) && !OpenProjectReadingFile(fresh.c_str())) {
            std::snprintf(wave, size, "%s", fresh.c_str());
            return nullptr;
        }
    }
}

// A wave project of decoded sound is the program's own editable hard-disk
// audio, kept in the wave's folder, not a reader's view of another file.
void SetUpDecodedWaveProject(ProjektInfo* made, const char* wave)
{
    made->pi_MediaFlags |= MF_FILE | MF_WAVEFILE;
    made->pi_Flags &= ~kReaderProjectFlags;
    char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    SplitPath(wave, folder, name);
    std::snprintf(made->pi_DirName, sizeof made->pi_DirName, "%s", folder);
}

} // namespace

ProjektInfo* ImportAudioAsProject(const char* path, int32_t* length, int32_t* tracks, char* target, ProjektInfo* parent)
{
    if (!path || !*path || IsOwnCaptureFile(path))
        return nullptr;
    char wave[MAX_PATH];
    if (target && *target) {
        std::snprintf(wave, sizeof wave, "%s", target);
    } else {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%s", NameWithoutExtension(GetFileNameString(path)).c_str());
        RemoveInvalidFileNameChars(name);
        std::snprintf(wave, sizeof wave, "%s",
                      JoinPathString(SampleBase ? SampleBase->ssb_HDDirectory : "", name).c_str());
    }
    std::snprintf(wave, sizeof wave, "%s", WithWavExtension(wave).c_str());
    const bool mp3 = IsMp3File(path);
    // A wave an open project reads is never written under it: the project
    // of the same source is the import, another file's sound goes to a
    // fresh name beside it.
    ProjektInfo* made = OpenProjectOfWaveOrFreshName(wave, sizeof wave, path);
    if (!made && !(made = LoadMp3AsProject(path, wave, parent))) {
        CAudioExtracter extracter;
        HRESULT built = extracter.BuildAudioFile(path, wave, parent != nullptr);
        // An MP3 file whose tag does not end where its sound begins decodes
        // once the tag has been read (and the file's start repaired).
        if (FAILED(built) && built != E_ABORT && mp3) {
            ID3V2Tags tags;
            tags.ReadFromFile(path, false);
            made = LoadMp3AsProject(path, wave, parent);
            if (!made)
                built = extracter.BuildAudioFile(path, wave, parent != nullptr);
        }
        if (!made && IsWmDrmError(built)) {
            ShowMessageId(kDrmProtectedText, MB_OK | MB_ICONEXCLAMATION);
            return nullptr;
        }
        if (!made && built != S_OK)
            return nullptr;
        if (!made && (made = LoadHDProjektBody(nullptr, parent, HDP_LOAD_SAMPLE, wave, nullptr, 0)))
            SetUpDecodedWaveProject(made, wave);
    }
    if (!made)
        return nullptr;
    if (target)
        std::snprintf(target, MAX_PATH, "%s", wave);
    NameWaveProject(made, wave, path);
    if (mp3)
        LookUpID3(path, made);
    if (length)
        *length = made->pi_Size;
    if (tracks)
        *tracks = 1;
    return made;
}

ProjektInfo* ImportMediaFile(const char* path, int32_t* length, int32_t* tracks, ProjektInfo* parent, char* target)
{
    CloseVideoStreamPlayer();
    // A video file's sound is read by the internal AVI reader from the
    // video's ".AVI" file when there is one.
    if (path && IsDirectShowVideoFile(path)) {
        const std::string avi = HasExtension(path, ".AVI") ? std::string(path) : SetFileExtensionString(path, ".AVI");
        if (FileExists(avi.c_str()) && GetPictureServices().CreateWaveProjektForFile)
            if (ProjektInfo* made = GetPictureServices().CreateWaveProjektForFile(
                    avi.c_str(), parent, 0, CLSID_InternalAviImport, 0, nullptr)) {
                made->pi_Flags |= PI_FLAG_VIDEO_SOUND_PROJECT;
                std::snprintf(made->pi_SourceFileName, sizeof made->pi_SourceFileName, "%s", path);
                if (length)
                    *length = made->pi_Size;
                if (tracks)
                    *tracks = 1;
                return made;
            }
    }
    return ImportAudioAsProject(path, length, tracks, target, parent);
}

int ExtractAudioToWaveProjekt(const char* path, const char* projectName, ProjektInfo* parent, float, ProjektInfo** out)
{
    if (!out)
        return 0;
    *out = nullptr;
    if (!path || !projectName || !*projectName)
        return 0;
    char wave[MAX_PATH];
    std::snprintf(wave, sizeof wave, "%s", projectName);
    *out = ImportMediaFile(path, nullptr, nullptr, parent, wave);
    return *out ? 1 : 0;
}
