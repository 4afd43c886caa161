#include "import/StreamPlayer.h"

#include "import/CompressedAudio.h"
#include "import/MediaFileReader.h"
#include "import/OGGReader.h"

#include "audio/PlayUnit.h"
#include "audio/PlayUnits.h"
#include "audio/Playback.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

struct StreamPlayer {
    IZQBasicAudioReader* reader = nullptr;
    int64_t position = 0; // the next sample frame
    int32_t blockAlign = 0;
    ~StreamPlayer() { CloseAudioReader(reader); }
};

// The play unit may fill from the output's own thread.
std::mutex g_lock;
std::unique_ptr<StreamPlayer> g_player;

int32_t FillFromPlayer(StreamPlayer* player, void* buffer, int32_t bytes)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (!player || player != g_player.get() || player->blockAlign <= 0)
        return 0;
    const int32_t whole = bytes - bytes % player->blockAlign;
    if (whole <= 0)
        return 0;
    DWORD got = 0;
    if (FAILED(player->reader->GetAudioBuffer(player->position, buffer, DWORD(whole), &got)))
        return 0;
    got = std::min<DWORD>(got, DWORD(whole));
    player->position += got / DWORD(player->blockAlign);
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

bool OpenVideoStreamPlayer(const char* path)
{
    CloseVideoStreamPlayer();
    IZQBasicAudioReader* reader = path ? CreateMediaSoundReader() : nullptr;
    if (!reader)
        return false;
    auto player = std::make_unique<StreamPlayer>();
    player->reader = reader;
    if (reader->CheckFile(path) != S_OK || FAILED(reader->InitAudioStream(path, nullptr, 0, nullptr)))
        return false;
    AudioStreamInfo info;
    const WAVEFORMATEX& format = info.asi_Format;
    if (!ReadAudioReaderFormat(reader, &info, 0) || format.wBitsPerSample != 16 || format.nChannels < 1 ||
        format.nChannels > 2 || format.nSamplesPerSec == 0 || FAILED(reader->BeginAudioRead(0, 0)))
        return false;
    player->blockAlign = format.nChannels * 2;
    // A stream that states no length plays until its reader runs dry.
    const int64_t bytes = info.asi_Length > 0 ? info.asi_Length * player->blockAlign : INT64_MAX / 2;
    StreamPlayer* started = player.get();
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_player = std::move(player);
    }
    if (StartPreviewPlayback(nullptr, PU_SOURCE_STREAM_PLAYER, format.nChannels, 16, nullptr, 0,
                             int32_t(format.nSamplesPerSec), bytes, started))
        return true;
    CloseVideoStreamPlayer();
    return false;
}

void CloseVideoStreamPlayer()
{
    if (!IsVideoStreamPlayerOpen())
        return;
    PlayUnit& unit = PlayUnits[0];
    if (unit.pu_SourceKind == PU_SOURCE_STREAM_PLAYER && unit.pu_PreviewUserPtr) {
        StopPlaying();
        StopPlayUnit(&unit); // also when its sound ran out on its own
        CloseAllPlayUnits();
    }
    std::unique_ptr<StreamPlayer> closed;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        closed = std::move(g_player);
    }
}

bool IsVideoStreamPlayerOpen()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_player != nullptr;
}

int32_t FillPreviewFromReader(int32_t kind, void* reader, void* buffer, int32_t bytes)
{
    if (!buffer || bytes <= 0)
        return 0;
    if (kind == PU_SOURCE_STREAM_PLAYER)
        return FillFromPlayer(static_cast<StreamPlayer*>(reader), buffer, bytes);
    if (kind == PU_SOURCE_COMPRESSED_FILE)
        return FillFromOgg(reader, buffer, bytes);
    return 0;
}
