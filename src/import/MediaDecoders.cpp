/*
 * Opens media files through FFmpeg with bounded probing, answers quick questions about them, and
 * turns decoded pictures into caller-owned pixel rows. Opening is split in two, so that a format
 * check can stop before the costlier stream search. Read-ahead runs one worker thread that fills a
 * short queue of frames; caller and worker share two frame queues and two flags under one mutex,
 * and one condition variable wakes either side. Emptied frames travel back to the worker for
 * reuse.
 */
#include "import/MediaDecoders.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <mutex>

void QuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

namespace {

constexpr int64_t kMaxProbeBytes = 5 << 20;
constexpr int64_t kMaxAnalyzeMicroseconds = 5 * 1000 * 1000;

OwnedContainer OpenBoundedContainer(const char* path, AVDictionary** options)
{
    QuietLibraries();
    // The context is allocated here rather than by avformat_open_input because the limits below
    // must be set before probing starts. When opening fails, that call frees the context itself,
    // so the plain null return leaks nothing.
    AVFormatContext* f = path ? avformat_alloc_context() : nullptr;
    if (!f)
        return nullptr;
    // Outside files: the probe reads a bounded head of the file, whatever it claims.
    f->probesize = kMaxProbeBytes;
    f->max_analyze_duration = kMaxAnalyzeMicroseconds;
    f->format_probesize = int(kMaxProbeBytes);
    if (avformat_open_input(&f, path, nullptr, options) < 0)
        return nullptr;
    return OwnedContainer(f);
}

} // namespace

OwnedContainer OpenContainer(const char* path, AVDictionary** options)
{
    OwnedContainer container = OpenBoundedContainer(path, options);
    return container && FindStreams(container.get()) ? std::move(container) : nullptr;
}

OwnedContainer OpenContainerFormat(const char* path) { return OpenBoundedContainer(path, nullptr); }

bool FindStreams(AVFormatContext* container) { return avformat_find_stream_info(container, nullptr) >= 0; }

namespace {

bool ListsVideoStream(const AVFormatContext* c)
{
    return std::any_of(c->streams, c->streams + c->nb_streams,
                       [](const AVStream* s) { return s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO; });
}

// Packets of a container without header until a video stream shows. A
// video stream shows in the first packs; a file of sound alone is left to
// the full search after half a megabyte.
bool PacketsBringVideoStream(AVFormatContext* c)
{
    constexpr int64_t kVideoScanBytes = 512 << 10;
    if (!(c->ctx_flags & AVFMTCTX_NOHEADER))
        return false;
    Packet packet(av_packet_alloc());
    // The stream list is tested before each read, so reading stops at the packet that brings
    // video. The limit is a file position, 524,288 bytes, and the packets read here are gone for
    // the caller.
    while (packet && !ListsVideoStream(c) && avio_tell(c->pb) < kVideoScanBytes && av_read_frame(c, packet.get()) >= 0)
        av_packet_unref(packet.get());
    return ListsVideoStream(c);
}

} // namespace

bool HasVideoStream(AVFormatContext* container, const char* path)
{
    if (ListsVideoStream(container) || PacketsBringVideoStream(container))
        return true;
    // The search starts on a fresh container, since the caller's may already have been read
    // forward.
    OwnedContainer found = OpenContainer(path);
    return found && av_find_best_stream(found.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0;
}

int64_t GetMediaDurationMs(const char* path)
{
    OwnedContainer container = OpenContainer(path);
    if (!container || container->duration == AV_NOPTS_VALUE || container->duration <= 0)
        return -1;
    // The container's duration is in microseconds: 2,500,000 gives 2500.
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
    // Four bytes a pixel is the widest layout handed out, so a larger picture could not fit a
    // reader's frame.
    codec->max_pixels = kMaxReaderFrameBytes / 4;
    codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return nullptr;
    return codec;
}

bool PictureConverter::Convert(const AVFrame* picture, AVPixelFormat format, uint8_t* rows, int stride)
{
    if (!m_context || m_width != picture->width || m_height != picture->height || m_from != picture->format ||
        m_to != format) {
        m_context.reset(sws_alloc_context());
        SwsContext* c = m_context.get();
        if (!c || av_opt_set_int(c, "srcw", picture->width, 0) < 0 ||
            av_opt_set_int(c, "srch", picture->height, 0) < 0 ||
            av_opt_set_int(c, "src_format", picture->format, 0) < 0 ||
            av_opt_set_int(c, "dstw", picture->width, 0) < 0 || av_opt_set_int(c, "dsth", picture->height, 0) < 0 ||
            av_opt_set_int(c, "dst_format", format, 0) < 0 || av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0) < 0 ||
            av_opt_set_int(c, "threads", 1, 0) < 0 || sws_init_context(c, nullptr, nullptr) < 0) {
            // Dropping the half-built context makes the next call build anew instead of trusting
            // the remembered sizes.
            m_context.reset();
            return false;
        }
        m_width = picture->width;
        m_height = picture->height;
        m_from = picture->format;
        m_to = format;
    }
    // The target is the caller's memory: a buffer that frees nothing.
    Frame target(av_frame_alloc());
    const size_t bytes = size_t(std::abs(stride)) * size_t(picture->height);
    // With stride -12 and 4 rows, `rows` is 36 bytes into the memory; stepping back 3 rows finds
    // its start, and the buffer covers 48 bytes.
    uint8_t* lowest = stride < 0 ? rows + ptrdiff_t(stride) * (picture->height - 1) : rows;
    if (!target)
        return false;
    // Without a buffer of its own the target would be given newly allocated memory by
    // sws_scale_frame, and the caller's rows would stay unwritten.
    target->buf[0] = av_buffer_create(
        lowest, bytes, [](void*, uint8_t*) {}, nullptr, 0);
    if (!target->buf[0])
        return false;
    target->data[0] = rows;
    target->linesize[0] = stride;
    target->width = picture->width;
    target->height = picture->height;
    target->format = format;
    return sws_scale_frame(m_context.get(), target.get(), picture) >= 0;
}

DecodeAhead::DecodeAhead(StreamDecoder& decoder) : m_decoder(decoder), m_worker([this] { Run(); }) {}

DecodeAhead::~DecodeAhead()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // Waits out a decode in progress. Frames still queued are dropped, so the decoder stands
    // beyond the last one taken.
    m_worker.join();
}

bool DecodeAhead::Next(AVFrame* into)
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [this] { return !m_ready.empty() || m_ended; });
    // Queued frames are still delivered after the end was reached; only an empty queue reports it.
    if (m_ready.empty())
        return false;
    av_frame_unref(into);
    av_frame_move_ref(into, m_ready.front().get());
    m_spare.push_back(std::move(m_ready.front()));
    m_ready.pop_front();
    lock.unlock();
    m_changed.notify_all();
    return true;
}

void DecodeAhead::Run()
{
    for (;;) {
        Frame frame;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait(lock, [this] { return m_stop || m_ready.size() < kDepth; });
            if (m_stop)
                return;
            if (!m_spare.empty()) {
                frame = std::move(m_spare.front());
                m_spare.pop_front();
            }
        }
        if (!frame)
            frame.reset(av_frame_alloc());
        // Decoding runs without the lock, so the caller can take queued frames meanwhile. Only
        // this thread adds to the queue, so it cannot outgrow kDepth.
        const bool decoded = frame && m_decoder.Next(frame.get());
        {
            std::lock_guard lock(m_lock);
            if (decoded)
                m_ready.push_back(std::move(frame));
            else
                m_ended = true;
        }
        m_changed.notify_all();
        if (!decoded)
            return;
    }
}
