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
#include <memory>
#include <mutex>

namespace {

constexpr UINT kNoWmaDecoderText = 1728;

struct StreamPlayer {
    IZQBasicAudioReader* reader = nullptr;
    std::string path;
    int64_t position = 0;           // the next sample frame
    int64_t length = INT64_MAX / 2; // in frames; unknown plays until the reader runs dry
    int32_t blockAlign = 0;
    int32_t rate = 0;
    bool playing = true; // cleared when the sound runs out
    // The pictures of a video file: its preview project, shown in the video
    // monitor at the time of the sound (or of the clock, without sound).
    ProjektInfo* video = nullptr;
    int64_t videoMs = 0; // the container's length: a reader may know less of an MPEG's
    bool hasSound = false;
    DWORD startTick = 0;
    ~StreamPlayer() { CloseAudioReader(reader); }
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
std::unique_ptr<StreamPlayer> g_player;

int32_t FillFromPlayer(StreamPlayer* player, void* buffer, int32_t bytes)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!player || player != g_player.get() || !player->playing || player->blockAlign <= 0)
        return 0;
    const int32_t whole = bytes - bytes % player->blockAlign;
    if (whole <= 0)
        return 0;
    DWORD got = 0;
    if (FAILED(player->reader->GetAudioBuffer(player->position, buffer, DWORD(whole), &got)))
        return 0;
    got = std::min<DWORD>(got, DWORD(whole));
    player->position += got / DWORD(player->blockAlign);
    // The engine stops on a short buffer or at the length; the player is over with it.
    if (got < DWORD(whole) || player->position >= player->length)
        player->playing = false;
    return int32_t(got);
}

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

// Opens the file's sound in the player; false when no reader decodes it (or
// it is not 16-bit mono or stereo).
bool OpenStreamPlayerSound(StreamPlayer* player, const char* path, WAVEFORMATEX* format)
{
    IZQBasicAudioReader* reader = CreateMediaSoundReader();
    if (!reader)
        return false;
    player->reader = reader;
    if (reader->CheckFile(path) != S_OK || FAILED(reader->InitAudioStream(path, nullptr, 0, nullptr)))
        return false;
    AudioStreamInfo info;
    *format = info.asi_Format;
    if (!ReadAudioReaderFormat(reader, &info, 0))
        return false;
    *format = info.asi_Format;
    if (format->wBitsPerSample != 16 || format->nChannels < 1 || format->nChannels > 2 || format->nSamplesPerSec == 0 ||
        FAILED(reader->BeginAudioRead(0, 0)))
        return false;
    player->blockAlign = format->nChannels * 2;
    player->rate = int32_t(format->nSamplesPerSec);
    if (info.asi_Length > 0)
        player->length = info.asi_Length;
    return true;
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

bool OpenVideoStreamPlayer(const char* path)
{
    // Opening the file that plays stops it.
    const std::string playing = GetVideoStreamPlayerPath();
    CloseVideoStreamPlayer();
    if (!path || (!playing.empty() && SamePath(playing.c_str(), path)))
        return false;
    auto player = std::make_unique<StreamPlayer>();
    player->path = path;
    // A video whose pictures cannot be read plays as sound.
    if (IsDirectShowVideoFile(path)) {
        player->videoMs = GetMediaDurationMs(path);
        if (player->videoMs > 0)
            player->video = OpenStreamPlayerVideo(path);
    }
    WAVEFORMATEX format{};
    player->hasSound = OpenStreamPlayerSound(player.get(), path, &format);
    if (!player->hasSound && !player->video)
        return false;
    const int64_t bytes = player->length * player->blockAlign;
    player->startTick = timeGetTime();
    StreamPlayer* started = player.get();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_player = std::move(player);
    }
    if (!started->hasSound || StartPreviewPlayback(nullptr, PU_SOURCE_STREAM_PLAYER, format.nChannels, 16, nullptr, 0,
                                                   int32_t(format.nSamplesPerSec), bytes, started)) {
        NotifyPlayStateEvent(nullptr, PlayStateEvent::Started);
        return true;
    }
    {
        std::lock_guard<std::mutex> lock(g_lock);
        started->playing = false; // never started, so no stop to tell
    }
    CloseVideoStreamPlayer();
    return false;
}

void VideoStreamTick()
{
    ProjektInfo* video = nullptr;
    int64_t ms = 0, length = 0;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_player || !g_player->video || !g_player->playing)
            return;
        video = g_player->video;
        length = g_player->videoMs;
        ms = g_player->hasSound ? g_player->position * 1000 / g_player->rate
                                : int64_t(DWORD(timeGetTime() - g_player->startTick));
    }
    if (ms >= length) {
        CloseVideoStreamPlayer();
        return;
    }
    GetMonitorServices().ShowPreviewPictureInMonitor(video, int32_t(ms * video->pi_Periods / 1000), nullptr);
}

void CloseVideoStreamPlayer()
{
    std::unique_ptr<StreamPlayer> closed;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        closed = std::move(g_player);
    }
    if (!closed)
        return;
    PlayUnit& unit = PlayUnits[0];
    if (!closed->hasSound) {
        if (closed->playing)
            NotifyPlayStateEvent(nullptr, PlayStateEvent::Stopped);
        return;
    }
    if (unit.pu_SourceKind == PU_SOURCE_STREAM_PLAYER && unit.pu_PreviewUserPtr == closed.get()) {
        // The engine's stop tells of the stop while the sound plays.
        const bool told = IsPlaying(nullptr, 0);
        StopPlaying();
        StopPlayUnit(&unit); // also when its sound ran out on its own
        CloseAllPlayUnits();
        if (closed->playing && !told)
            NotifyPlayStateEvent(nullptr, PlayStateEvent::Stopped);
    }
}

bool IsVideoStreamPlayerOpen() { return !GetVideoStreamPlayerPath().empty(); }

std::string GetVideoStreamPlayerPath()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_player && g_player->playing ? g_player->path : std::string();
}

int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes)
{
    if (!buffer || bytes <= 0)
        return 0;
    if (kind == PU_SOURCE_STREAM_PLAYER)
        return FillFromPlayer(static_cast<StreamPlayer*>(reader), buffer, bytes);
    if (kind == PU_SOURCE_COMPRESSED_FILE)
        return FillFromOgg(reader, buffer, bytes);
    if (kind == PU_SOURCE_CD_PREVIEW)
        return FillCdPreviewBuffer(buffer, bytes);
    return 0;
}
