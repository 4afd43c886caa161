#include "import/StreamPlayer.h"

#include "import/CdAudioTracks.h"
#include "import/CompressedAudio.h"
#include "import/FileKinds.h"
#include "import/MediaFileReader.h"
#include "import/OGGReader.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"
#include "core/PathNames.h"
#include "core/Logger.h"
#include "core/UiSink.h"
#include "gui/core/Timers.h"
#include "listeners/MonitorServices.h"
#include "listeners/ProgramNotify.h"
#include "model/records/ModelRecords.h"
#include "platform/mmio/Mmio.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr UINT kNoWmaDecoderText = 1728;

// The program-wide player: the sound of its file through the audio reader,
// a video file's pictures as a preview project shown in the video monitor
// at the time of the sound (or of the clock, without sound).
class VideoStreamPlayer {
public:
    VideoStreamPlayer(std::string path, std::unique_ptr<MultimediaStream> audio, const StreamInformation& info,
                      ProjektInfo* video, int64_t videoMs)
        : m_audio(std::move(audio)), m_video(video), m_videoMs(videoMs), m_format(info.format), m_path(std::move(path))
    {
    }
    void Start()
    {
        m_playing = true;
        m_startTick = timeGetTime();
    }
    void Stop() { m_playing = false; }
    bool IsPlaying() const { return m_playing; }
    bool HasVideo() const { return m_video != nullptr; }
    bool HasSound() const { return m_audio != nullptr; }
    const std::string& GetPath() const { return m_path; }
    const WAVEFORMATEX& Format() const { return m_format; }
    // All of a sound of known length read.
    bool SoundEnded() const
    {
        StreamInformation info;
        return m_audio && m_audio->GetStreamInfo(&info) && info.duration > 0 && m_audio->Position() >= info.duration;
    }
    int PrepareAudioBuffer(DWORD size, void* buffer)
    {
        return m_audio ? m_audio->CreateAudioSample(size, buffer, m_format) : 1;
    }
    // The next buffer of its sound: 0, or 1 at its end (and 0 when it no
    // longer plays).
    int ReadNext(DWORD* bytes)
    {
        if (!m_playing)
            return 0;
        return m_audio ? m_audio->ReadSample(bytes) : 1;
    }
    // The picture of the time its sound (or, without sound, the clock) has
    // reached: 0, or 1 past the last picture.
    int ReadNextPicture(ProjektInfo** video, int32_t* picture) const
    {
        const int64_t ms = m_audio && m_format.nSamplesPerSec ? m_audio->Position() * 1000 / m_format.nSamplesPerSec
                                                              : int64_t(DWORD(timeGetTime() - m_startTick));
        if (!m_video || ms >= m_videoMs)
            return 1;
        *video = m_video;
        *picture = int32_t(ms * m_video->pi_Periods / 1000);
        // The frame's start and end in 100 ns units, as media samples count.
        if (m_video->pi_FrameRate > 0) {
            const double frameTicks = 1e7 / m_video->pi_FrameRate;
            const auto frame = static_cast<long long>(ms * m_video->pi_FrameRate / 1000);
            TracePrintf("read ok: %lld %lld\n", std::llround(frame * frameTicks),
                        std::llround((frame + 1) * frameTicks));
        }
        return 0;
    }

private:
    std::unique_ptr<MultimediaStream> m_audio;
    ProjektInfo* m_video = nullptr;
    int64_t m_videoMs = 0; // the container's length: a reader may know less of an MPEG's
    WAVEFORMATEX m_format{};
    std::string m_path;
    bool m_playing = false;
    DWORD m_startTick = 0;
};

std::string StreamPlayerExtension(const char* path)
{
    const std::string p = path ? path : "";
    const size_t dot = p.find_last_of('.');
    if (dot == std::string::npos || p.find_first_of("/\\", dot) != std::string::npos)
        return {};
    std::string ext = p.substr(dot + 1);
    for (char& c : ext)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Whether the extension is one whole entry of the "|"-joined list.
bool IsStreamPlayerListEntry(const char* list, const char* path)
{
    const std::string ext = StreamPlayerExtension(path);
    return !ext.empty() && (std::string("|") + list + "|").find("|" + ext + "|") != std::string::npos;
}

// The play unit may fill from the output's own thread.
std::mutex g_lock;
std::unique_ptr<VideoStreamPlayer> g_player;

// The Ogg preview fills one buffer of its own unit record.
int32_t FillFromOgg(void* decoder, void* buffer, int32_t bytes)
{
    BYTE* buffers[1] = {static_cast<BYTE*>(buffer)};
    OggPreviewUnit unit;
    unit.pu_BufferCount = 1;
    unit.pu_Buffers = buffers;
    unit.pu_BufferSize = DWORD(std::max(bytes, 0));
    unit.pu_Caller = decoder;
    FillOggPreviewBuffer(&unit);
    return int32_t(unit.pu_PlayedBytes);
}

} // namespace

bool IsDirectShowVideoFile(const char* path) { return IsStreamPlayerListEntry("MPG|ASF|AVI|WMV", path); }

bool IsMp3File(const char* path) { return path && HasExtension(path, ".MP3"); }

bool IsDirectShowAudioFile(const char* path)
{
    if (StreamPlayerExtension(path) == "WMA") {
        if (avcodec_find_decoder(AV_CODEC_ID_WMAV2) || avcodec_find_decoder(AV_CODEC_ID_WMAV1))
            return true;
        ShowMessageId(kNoWmaDecoderText, MB_OK);
        return false;
    }
    return IsStreamPlayerListEntry(DIRECTSHOW_AUDIO_EXTENSIONS, path);
}

bool IsDirectShowMediaFile(const char* path)
{
    HMMIO file = path ? mmioOpen(path, nullptr, MMIO_READ) : nullptr;
    if (!file)
        return false;
    mmioClose(file, 0);
    return IsDirectShowVideoFile(path) || IsDirectShowAudioFile(path);
}

bool IsMp4FamilyFile(const char* path)
{
    return IsStreamPlayerListEntry("MP4|MPEG4|MPEG-4|M4V|3GP|3G2|M2TS|MTS|AAC|M4A", path);
}

namespace {

// The file's sound, in sample frames; null when no reader decodes it (or it
// is not 16-bit mono or stereo).
std::unique_ptr<MultimediaStream> OpenStreamPlayerSound(const char* path, StreamInformation* info)
{
    auto audio = std::make_unique<MultimediaStream>();
    if (audio->Open(path) != S_OK || !audio->GetStreamInfo(info))
        return nullptr;
    const WAVEFORMATEX& format = info->format;
    if (format.wBitsPerSample != 16 || format.nChannels < 1 || format.nChannels > 2 || format.nSamplesPerSec == 0 ||
        audio->SetTimeFormat(TIME_FORMAT_SAMPLE_FRAMES) != 0)
        return nullptr;
    return audio;
}

// A video file's pictures as a preview project in the video monitor, its
// first picture shown; null when its pictures cannot be read.
ProjektInfo* OpenStreamPlayerVideo(const char* path)
{
    GUID module{};
    (void)GetImportFileInfoAt(path, "StreamPlayer", __LINE__, &module);
    MonitorServices& monitor = GetMonitorServices();
    monitor.OpenVideoMonitorWindow(true);
    ProjektInfo* video = monitor.OpenPreviewProject(path, module);
    if (video && video->pi_Periods <= 0)
        return nullptr;
    if (video)
        monitor.ShowPreviewPictureInMonitor(video, 0, nullptr);
    return video;
}

} // namespace

MultimediaStream::~MultimediaStream() { Release(); }

void MultimediaStream::Release()
{
    CloseAudioReader(m_reader);
    m_reader = nullptr;
    m_format = {};
    m_duration = 0;
    m_seekable = m_unknownDuration = false;
    m_timeFormat = TIME_FORMAT_SAMPLE_FRAMES;
    m_buffer = nullptr;
    m_bufferSize = 0;
    m_position = 0;
}

HRESULT MultimediaStream::BuildAudioStream(const char* path)
{
    if (!path)
        return E_POINTER;
    Release();
    IZQBasicAudioReader* reader = CreateMediaSoundReader();
    if (!reader)
        return E_FAIL;
    m_reader = reader;
    AudioStreamInfo info;
    if (reader->CheckFile(path) != S_OK || FAILED(reader->InitAudioStream(path, nullptr, 0, nullptr)) ||
        !ReadAudioReaderFormat(reader, &info, 0) || info.asi_Format.nBlockAlign == 0 ||
        FAILED(reader->BeginAudioRead(0, 0))) {
        Release();
        return E_FAIL;
    }
    m_format = info.asi_Format;
    // A stream of unknown length (one still arriving) is read only onward.
    m_unknownDuration = info.asi_Length <= 0;
    m_duration = m_unknownDuration ? 0 : info.asi_Length;
    m_seekable = !m_unknownDuration;
    TracePrintf(m_seekable ? "DirectShow Streaming: seeking supported!\n"
                           : "DirectShow Streaming: seeking not supported!\n");
    return S_OK;
}

HRESULT MultimediaStream::Open(const char* path)
{
    const HRESULT built = BuildAudioStream(path);
    if (FAILED(built))
        return built;
    // Sample frames are the finest positions a sound stream has.
    return SetTimeFormat(TIME_FORMAT_SAMPLE_FRAMES) == 0 ? S_OK : E_FAIL;
}

int MultimediaStream::SetTimeFormat(const GUID& format)
{
    if (!m_reader || !(format == TIME_FORMAT_SAMPLE_FRAMES))
        return 1;
    m_timeFormat = format;
    return 0;
}

bool MultimediaStream::GetStreamInfo(StreamInformation* out) const
{
    if (!m_reader || !out)
        return false;
    out->format = m_format;
    out->seekable = m_seekable;
    out->duration = m_duration;
    return true;
}

int MultimediaStream::CreateAudioSample(DWORD size, void* buffer, const WAVEFORMATEX& format)
{
    if (!m_reader || !buffer || size == 0 || format.nChannels != m_format.nChannels ||
        format.nSamplesPerSec != m_format.nSamplesPerSec || format.wBitsPerSample != m_format.wBitsPerSample)
        return 1;
    m_buffer = static_cast<BYTE*>(buffer);
    m_bufferSize = size;
    return 0;
}

int MultimediaStream::ReadSample(DWORD* bytes)
{
    DWORD got = 0;
    const DWORD align = m_format.nBlockAlign;
    if (m_reader && m_buffer && align) {
        DWORD whole = m_bufferSize - m_bufferSize % align;
        if (!m_unknownDuration)
            whole = DWORD(std::min<int64_t>(whole, std::max<int64_t>(m_duration - m_position, 0) * align));
        if (whole > 0 && SUCCEEDED(m_reader->GetAudioBuffer(m_position, m_buffer, whole, &got)))
            got = std::min(got, whole) / align * align;
        else
            got = 0;
        m_position += got / align;
        std::memset(m_buffer + got, 0, m_bufferSize - got);
    }
    if (bytes)
        *bytes = got;
    return got > 0 ? 0 : 1;
}

bool OpenVideoStreamPlayer(const char* path)
{
    // Opening the file that plays stops it.
    const std::string playing = GetVideoStreamPlayerPath();
    CloseVideoStreamPlayer();
    if (!path || (!playing.empty() && SamePath(playing.c_str(), path)))
        return false;
    // A video whose pictures cannot be read plays as sound.
    ProjektInfo* video = nullptr;
    int64_t videoMs = 0;
    if (IsDirectShowVideoFile(path)) {
        videoMs = GetMediaDurationMs(path);
        if (videoMs > 0)
            video = OpenStreamPlayerVideo(path);
    }
    StreamInformation info;
    std::unique_ptr<MultimediaStream> audio = OpenStreamPlayerSound(path, &info);
    if (!audio && !video)
        return false;
    const bool sound = audio != nullptr;
    // Unknown length plays until the reader runs dry.
    const int64_t bytes = sound ? (info.duration > 0 ? info.duration : INT64_MAX / 8) * info.format.nBlockAlign : 0;
    auto player = std::make_unique<VideoStreamPlayer>(path, std::move(audio), info, video, videoMs);
    VideoStreamPlayer* started = player.get();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        player->Start();
        g_player = std::move(player);
    }
    if (!sound || StartPreviewPlayback(nullptr, PU_SOURCE_STREAM_PLAYER, info.format.nChannels, 16, nullptr, 0,
                                       int32_t(info.format.nSamplesPerSec), bytes, started)) {
        NotifyPlayStateEvent(nullptr, PlayStateEvent::Started);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        started->Stop(); // never started, so no stop to tell
    }
    CloseVideoStreamPlayer();
    return false;
}

void VideoStreamTick()
{
    ProjektInfo* video = nullptr;
    int32_t picture = 0;
    int read = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_player || !g_player->HasVideo() || !g_player->IsPlaying())
            return;
        read = g_player->ReadNextPicture(&video, &picture);
    }
    // Shown without the lock: the output's filling waits for it.
    if (read == 0)
        GetMonitorServices().ShowPreviewPictureInMonitor(video, picture, nullptr);
    else
        CloseVideoStreamPlayer();
}

void CloseVideoStreamPlayer()
{
    std::unique_ptr<VideoStreamPlayer> closed;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        closed = std::move(g_player);
    }
    if (!closed)
        return;
    PlayUnit& unit = PlayUnits[0];
    if (!closed->HasSound()) {
        if (closed->IsPlaying())
            NotifyPlayStateEvent(nullptr, PlayStateEvent::Stopped);
        return;
    }
    if (unit.pu_SourceKind == PU_SOURCE_STREAM_PLAYER && unit.pu_PreviewUserPtr == closed.get()) {
        // The engine's stop tells of the stop while the sound plays.
        const bool told = IsPlaying(nullptr, 0);
        StopPlaying();
        StopPlayUnit(&unit); // also when its sound ran out on its own
        CloseAllPlayUnits();
        if (closed->IsPlaying() && !told)
            NotifyPlayStateEvent(nullptr, PlayStateEvent::Stopped);
    }
}

bool IsVideoStreamPlayerOpen() { return !GetVideoStreamPlayerPath().empty(); }

std::string GetVideoStreamPlayerPath()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_player && g_player->IsPlaying() ? g_player->GetPath() : std::string();
}

int32_t FillPlayerAudioBuffer(void* player, void* buffer, int32_t bytes)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto* playing = static_cast<VideoStreamPlayer*>(player);
    if (!playing || playing != g_player.get() || !playing->IsPlaying() || !buffer || bytes <= 0)
        return 0;
    DWORD got = 0;
    if (playing->PrepareAudioBuffer(DWORD(bytes), buffer) != 0 || playing->ReadNext(&got) != 0) {
        // The end of its sound: the engine stops on the short buffer, and
        // the player is over with it.
        playing->Stop();
        return 0;
    }
    const DWORD whole = DWORD(bytes) - DWORD(bytes) % std::max<DWORD>(playing->Format().nBlockAlign, 1);
    if (got < whole || playing->SoundEnded())
        playing->Stop();
    return int32_t(got);
}

int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes)
{
    if (!buffer || bytes <= 0)
        return 0;
    if (kind == PU_SOURCE_STREAM_PLAYER)
        return FillPlayerAudioBuffer(reader, buffer, bytes);
    if (kind == PU_SOURCE_COMPRESSED_FILE)
        return FillFromOgg(reader, buffer, bytes);
    if (kind == PU_SOURCE_CD_PREVIEW)
        return FillCdPreviewBuffer(buffer, bytes);
    return 0;
}
