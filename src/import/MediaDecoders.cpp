#include "import/MediaDecoders.h"

#include <mutex>

void QuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

OwnedContainer OpenContainer(const char* path, AVDictionary** options)
{
    QuietLibraries();
    AVFormatContext* f = nullptr;
    if (!path || avformat_open_input(&f, path, nullptr, options) < 0)
        return nullptr;
    OwnedContainer container(f);
    if (avformat_find_stream_info(f, nullptr) < 0)
        return nullptr;
    return container;
}

int64_t GetMediaDurationMs(const char* path)
{
    OwnedContainer container = OpenContainer(path);
    if (!container || container->duration == AV_NOPTS_VALUE || container->duration <= 0)
        return -1;
    return av_rescale_q(container->duration, AV_TIME_BASE_Q, kMilliseconds);
}

Codec OpenDecoder(const AVStream* stream, int threads)
{
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return nullptr;
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), stream->codecpar) < 0)
        return nullptr;
    codec->thread_count = threads;
    codec->max_pixels = kMaxReaderFrameBytes / 4;
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}
