// The FFmpeg side of the media readers: containers, the decoder of one
// stream, and the video decoder that finds the frame shown at a time by
// seeking to the key frame before it and decoding forward, delivered as a
// packed bottom-up DIB.
#pragma once

#include "import/MediaFileReader.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/GdiTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

inline constexpr AVRational kMilliseconds{1, 1000};
// Pictures larger than this in either direction are refused.
inline constexpr int kMaxDimension = 16384;

// Library messages are not the user's: they are switched off once.
void QuietLibraries();

struct ContainerCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using OwnedContainer = std::unique_ptr<AVFormatContext, ContainerCloser>;

// The container with its streams found; null when it cannot be read.
OwnedContainer OpenContainer(const char* path, AVDictionary** options = nullptr);
// The container with its format known and its streams not yet looked for
// (FindStreams), which reads and decodes the file's first packets; null
// when it cannot be read.
OwnedContainer OpenContainerFormat(const char* path);
bool FindStreams(AVFormatContext* container);
// Whether the file holds a video stream, as its container with the streams
// found would tell: a video stream the header of the container (opened by
// OpenContainerFormat) lists, or without header one its first packets
// bring, answers at once; only otherwise are the streams looked for. The
// container is read on.
bool HasVideoStream(AVFormatContext* container, const char* path);

struct CodecCloser {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
using Codec = std::unique_ptr<AVCodecContext, CodecCloser>;
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
using Frame = std::unique_ptr<AVFrame, FrameFree>;
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using Packet = std::unique_ptr<AVPacket, PacketFree>;

// The stream's decoder, bounded to frames the readers accept.
Codec OpenDecoder(const AVStream* stream, int threads);

// Converts decoded pictures into a layout of the readers, on the calling
// thread: the decoder's own threads decode the next pictures meanwhile, and
// slice threads of the conversion beside them would only take those cores
// from the decoder.
class PictureConverter {
public:
    // The picture into the rows at `rows`, `stride` bytes apart (negative:
    // the picture's first row is the last in memory); false when it cannot.
    bool Convert(const AVFrame* picture, AVPixelFormat format, uint8_t* rows, int stride);

private:
    struct ContextFree {
        void operator()(SwsContext* c) const { sws_freeContext(c); }
    };
    std::unique_ptr<SwsContext, ContextFree> m_context;
    int m_width = 0, m_height = 0;
    int m_from = AV_PIX_FMT_NONE, m_to = AV_PIX_FMT_NONE;
};

// Packets of one stream into frames of its decoder.
class StreamDecoder {
public:
    bool Open(AVFormatContext* format, AVMediaType type, int threads)
    {
        m_format = format;
        m_index = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (m_index < 0)
            return false;
        m_stream = format->streams[m_index];
        m_codec = OpenDecoder(m_stream, threads);
        m_packet.reset(av_packet_alloc());
        m_containerLock = std::make_unique<std::mutex>();
        return m_codec && m_packet;
    }
    // The next frame of the stream; false at its end or on a read error.
    bool Next(AVFrame* into)
    {
        for (;;) {
            const int received = avcodec_receive_frame(m_codec.get(), into);
            if (received == 0)
                return true;
            if (received != AVERROR(EAGAIN) || m_draining)
                return false;
            if (!ReadPacket()) {
                avcodec_send_packet(m_codec.get(), nullptr);
                m_draining = true;
                continue;
            }
            if (m_packet->stream_index == m_index)
                avcodec_send_packet(m_codec.get(), m_packet.get());
            av_packet_unref(m_packet.get());
        }
    }
    // Seeks the container to the key frame at or before the time (stream
    // units); false when the container cannot seek.
    bool Seek(int64_t time)
    {
        const bool sought = avformat_seek_file(m_format, m_index, INT64_MIN, time, time, 0) >= 0 ||
                            av_seek_frame(m_format, m_index, time, AVSEEK_FLAG_BACKWARD) >= 0;
        Flush();
        return sought;
    }
    // Back to the first packet: by bytes where the container allows it (a
    // transport stream's first key frame may not be flagged), else by time.
    void Rewind()
    {
        if (av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE) >= 0)
            Flush();
        else
            Seek(StartTime());
    }
    int64_t StartTime() const { return m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0; }

    AVStream* Stream() const { return m_stream; }
    AVCodecContext* CodecContext() const { return m_codec.get(); }
    // The latest time (decoding time where the container gives one, as its
    // index of key frames does) of the packets given to the decoder since
    // the last jump; INT64_MIN before the first.
    int64_t ReadTo() const
    {
        std::lock_guard lock(*m_containerLock);
        return m_readTo;
    }
    // The time of the key frame at or before the time in the container's
    // index; AV_NOPTS_VALUE when the index has none.
    int64_t KeyTimeAtOrBefore(int64_t time) const
    {
        std::lock_guard lock(*m_containerLock);
        const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(m_stream, time, AVSEEK_FLAG_BACKWARD);
        return key ? key->timestamp : AV_NOPTS_VALUE;
    }
    bool HasIndex() const
    {
        std::lock_guard lock(*m_containerLock);
        return avformat_index_get_entries_count(m_stream) > 0;
    }

private:
    // The next packet of the container. Reading may add to the index of key
    // frames, which the caller's thread looks into while a DecodeAhead runs.
    bool ReadPacket()
    {
        std::lock_guard lock(*m_containerLock);
        if (av_read_frame(m_format, m_packet.get()) < 0)
            return false;
        const int64_t time = m_packet->dts != AV_NOPTS_VALUE ? m_packet->dts : m_packet->pts;
        if (m_packet->stream_index == m_index && time != AV_NOPTS_VALUE)
            m_readTo = std::max(m_readTo, time);
        return true;
    }

    void Flush()
    {
        avcodec_flush_buffers(m_codec.get());
        m_draining = false;
        m_readTo = INT64_MIN;
    }

    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    int m_index = -1;
    Codec m_codec;
    Packet m_packet;
    bool m_draining = false;
    int64_t m_readTo = INT64_MIN;
    std::unique_ptr<std::mutex> m_containerLock;
};

// Decodes the next frames of a stream on a worker while the caller uses the
// frame it has: sequential reads then wait only for what the worker has not
// decoded yet. While it runs the decoder is the worker's: the caller asks
// only for its read position and its container's index.
class DecodeAhead {
public:
    explicit DecodeAhead(StreamDecoder& decoder);
    // Stops the worker; the decoder is the caller's again, read on past
    // the frames taken.
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // The decoder's next frame, as StreamDecoder::Next gives it.
    bool Next(AVFrame* into);

private:
    void Run();

    // A few frames: enough to cover a slow frame, few enough that the
    // pictures held stay small.
    static constexpr size_t kDepth = 4;

    StreamDecoder& m_decoder;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Frame> m_ready, m_spare;
    bool m_ended = false, m_stop = false;
    std::thread m_worker;
};

// The layouts decoded pictures are handed out in: bottom-up BGR of 24 or 32
// bits, or YUY2 (Y0 U Y1 V, top row first).
enum class FramePixels { Bgr24, Bgra32, Yuy2 };

// The header of the packed DIB a picture is handed out in; false for a
// picture of a size no reader hands out.
inline bool DibHeaderOf(const AVFrame* f, FramePixels pixels, BITMAPINFOHEADER* header)
{
    if (f->width <= 0 || f->height <= 0 || f->width > kMaxDimension || f->height > kMaxDimension)
        return false;
    const bool yuy2 = pixels == FramePixels::Yuy2;
    const int bits = pixels == FramePixels::Bgra32 ? 32 : yuy2 ? 16 : 24;
    const int64_t image = ((int64_t(f->width) * bits + 31) / 32) * 4 * f->height;
    if (image > kMaxReaderFrameBytes)
        return false;
    *header = BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = f->width;
    header->biHeight = f->height;
    header->biPlanes = 1;
    header->biBitCount = WORD(bits);
    header->biCompression = yuy2 ? FOURCC_YUY2 : BI_RGB;
    header->biSizeImage = DWORD(image);
    return true;
}

// A decoded picture into the pixels of a DIB with the header DibHeaderOf
// gives it; false when the conversion fails.
inline bool ConvertInto(PictureConverter& converter, const AVFrame* f, FramePixels pixels,
                        const BITMAPINFOHEADER& header, uint8_t* rows)
{
    const bool yuy2 = pixels == FramePixels::Yuy2;
    const int stride = int(header.biSizeImage / DWORD(f->height));
    const AVPixelFormat format = pixels == FramePixels::Bgra32 ? AV_PIX_FMT_BGRA
                                 : yuy2                        ? AV_PIX_FMT_YUYV422
                                                               : AV_PIX_FMT_BGR24;
    // RGB rows are bottom-up (the last row of the DIB is the picture's
    // first); YUY2 rows run from the top.
    return converter.Convert(f, format, yuy2 ? rows : rows + ptrdiff_t(f->height - 1) * stride,
                             yuy2 ? stride : -stride);
}

// The decoded picture as a packed DIB in `dib`; null when it is too large or cannot be converted.
inline BITMAPINFOHEADER* ConvertToDib(PictureConverter& converter, const AVFrame* f, FramePixels pixels,
                                      std::vector<uint8_t>& dib)
{
    BITMAPINFOHEADER header;
    if (!DibHeaderOf(f, pixels, &header))
        return nullptr;
    dib.resize(sizeof(BITMAPINFOHEADER) + header.biSizeImage);
    auto* dibHeader = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    *dibHeader = header;
    return ConvertInto(converter, f, pixels, header, dib.data() + sizeof(BITMAPINFOHEADER)) ? dibHeader : nullptr;
}

// The video side: the frame shown at a time, as a packed DIB.
class VideoDecoder {
public:
    // Options go to the container (a network stream's protocol whitelist).
    HRESULT Open(const char* path, AVDictionary** options = nullptr)
    {
        m_container = OpenContainer(path, options);
        if (!m_container || !m_decoder.Open(m_container.get(), AVMEDIA_TYPE_VIDEO, 0))
            return E_FAIL;
        const AVCodecParameters* p = m_decoder.Stream()->codecpar;
        if (p->width <= 0 || p->height <= 0 || p->width > kMaxDimension || p->height > kMaxDimension)
            return E_FAIL;
        m_current.reset(av_frame_alloc());
        m_next.reset(av_frame_alloc());
        const AVRational rate = av_guess_frame_rate(m_container.get(), m_decoder.Stream(), nullptr);
        m_fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        // On one processor a worker decoding ahead would only take turns with the caller.
        m_mayDecodeAhead = av_cpu_count() > 1;
        return m_current && m_next ? S_OK : E_OUTOFMEMORY;
    }
    // As the audio decoder's: a decoder never opened leaves the libraries unloaded.
    void Close()
    {
        m_ahead.reset();
        *this = VideoDecoder{};
    }
    bool IsOpen() const { return m_container != nullptr; }
    const AVStream* Stream() const { return m_decoder.Stream(); }
    AVFormatContext* Container() const { return m_container.get(); }
    double FramesPerSecond() const { return m_fps; }

    int64_t DurationMs() const
    {
        const AVStream* s = m_decoder.Stream();
        if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
            return av_rescale_q(s->duration, s->time_base, kMilliseconds);
        if (s->nb_frames > 0)
            return static_cast<int64_t>(s->nb_frames * 1000 / m_fps);
        return m_container->duration > 0 ? m_container->duration / 1000 : 0;
    }

    // The frame shown at the time; with nearestKey the key frame at or
    // before it. Null when nothing could be decoded.
    BITMAPINFOHEADER* FrameAt(int64_t timeMs, bool nearestKey, FramePixels pixels)
    {
        if (!PictureAt(timeMs, nearestKey))
            return nullptr;
        // Asking again for the frame just delivered converts nothing.
        if (m_dibValid && m_dibPts == m_currentPts && m_dibPixels == pixels)
            return reinterpret_cast<BITMAPINFOHEADER*>(m_dib.data());
        BITMAPINFOHEADER* frame = Convert(m_current.get(), pixels);
        m_dibValid = frame != nullptr;
        m_dibPts = m_currentPts;
        m_dibPixels = pixels;
        return frame;
    }
    // The decoded picture shown at the time, as FrameAt finds it; null when
    // nothing could be decoded. Valid until the next call.
    const AVFrame* PictureAt(int64_t timeMs, bool nearestKey)
    {
        const AVStream* s = m_decoder.Stream();
        // Rounded down: the frame on screen began at or before the time, and
        // with ticks of a whole frame rounding would give the next one half
        // way through.
        int64_t target = m_decoder.StartTime() +
                         av_rescale_q_rnd(std::max<int64_t>(timeMs, 0), kMilliseconds, s->time_base, AV_ROUND_DOWN);
        if (nearestKey) {
            const int64_t key = m_decoder.KeyTimeAtOrBefore(target);
            if (key != AV_NOPTS_VALUE)
                target = key;
        }
        return Position(target) ? m_current.get() : nullptr;
    }
    // A decoded picture into the pixels of a DIB with the header DibHeaderOf
    // gives it; false when the conversion fails.
    bool ConvertInto(const AVFrame* f, FramePixels pixels, const BITMAPINFOHEADER& header, uint8_t* rows)
    {
        return ::ConvertInto(m_converter, f, pixels, header, rows);
    }
    // Frame numbers counted from the stream's start at its frame rate: of a
    // time in milliseconds, and of the frame delivered last.
    int64_t FrameNumberAt(int64_t timeMs) const
    {
        return int64_t(double(std::max<int64_t>(timeMs, 0)) * m_fps / 1000.0);
    }
    int64_t CurrentFrameNumber() const
    {
        const int64_t ms = av_rescale_q(m_currentPts - m_decoder.StartTime(), m_decoder.Stream()->time_base,
                                        kMilliseconds);
        return int64_t(std::llround(double(ms) * m_fps / 1000.0));
    }
    // The fields of the frame delivered last, as its decoder marked them:
    // 0 progressive, 1 top field first, 2 bottom field first.
    int DeliveredFieldOrder() const
    {
        return !m_hasCurrent || !m_current->interlaced_frame ? 0 : m_current->top_field_first ? 1 : 2;
    }
    // The delivered picture was changed in place: the next request converts again.
    void ForgetDeliveredFrame() { m_dibValid = false; }

private:
    // The frame's time; one frame after the last when it carries none, and
    // unknown (AV_NOPTS_VALUE) when nothing before it had one. Program and
    // transport streams carry times on some packets only, so there frames
    // are counted on from the last known time.
    int64_t PtsOf(const AVFrame* f)
    {
        const bool counted = (m_container->iformat->flags & AVFMT_TS_DISCONT) && m_lastPts != AV_NOPTS_VALUE;
        int64_t pts = counted                                      ? AV_NOPTS_VALUE
                      : f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp
                                                                   : f->pts;
        if (pts == AV_NOPTS_VALUE && m_lastPts != AV_NOPTS_VALUE)
            pts = m_lastPts + FrameLength();
        m_lastPts = pts;
        return pts;
    }
    int64_t FrameLength() const
    {
        return std::max<int64_t>(1, av_rescale_q(1, av_inv_q(av_d2q(m_fps, 100000)), m_decoder.Stream()->time_base));
    }

    // Decoding forward is cheaper than seeking when the key frame a jump
    // would land on has been given to the decoder already, and whenever the
    // target is no farther ahead than a jump would land before it. The
    // index holds decoding times: with reordered frames a key frame is read
    // before the frames shown ahead of it, so it is compared with what was
    // read, not with the frame shown.
    bool ForwardIsCheaper(int64_t target, int64_t jumpBack)
    {
        if (!m_hasCurrent || target < m_currentPts)
            return false;
        if (target - m_currentPts <= jumpBack)
            return true;
        const int64_t key = m_decoder.KeyTimeAtOrBefore(target);
        if (key != AV_NOPTS_VALUE)
            return key <= std::max(m_decoder.ReadTo(), m_currentPts);
        return target - m_currentPts <= av_rescale_q(2000, kMilliseconds, m_decoder.Stream()->time_base);
    }

    void SeekTo(int64_t time)
    {
        m_ahead.reset();
        if (!m_decoder.Seek(time))
            m_decoder.Rewind();
        AfterJump();
    }
    void Rewind()
    {
        m_ahead.reset();
        m_decoder.Rewind();
        AfterJump();
    }
    void AfterJump()
    {
        m_hasCurrent = m_hasNext = false;
        m_lastPts = AV_NOPTS_VALUE;
        m_needKey = true;
    }

    // The next frame into m_next. After a jump only from the first key frame
    // on: a container whose index is not exact lands between key frames,
    // and the frames decoded there, and those shown before the key frame,
    // are not whole pictures.
    bool NextUsableFrame()
    {
        for (;;) {
            if (!(m_ahead ? m_ahead->Next(m_next.get()) : m_decoder.Next(m_next.get())))
                return false;
            if (m_needKey && (!m_next->key_frame || m_next->pts == AV_NOPTS_VALUE))
                continue;
            const int64_t pts = PtsOf(m_next.get());
            if (pts == AV_NOPTS_VALUE)
                continue;
            if (m_needKey) {
                m_needKey = false;
                m_keyPts = pts;
            } else if (pts < m_keyPts) {
                continue;
            }
            m_nextPts = pts;
            return true;
        }
    }

    // Leaves the last frame starting at or before the target in m_current.
    bool Position(int64_t target)
    {
        if (m_hasCurrent && m_currentPts <= target && m_hasNext && m_nextPts > target)
            return true;
        // In program and transport streams (no index of key frames, times
        // only on some packets) a jump lands a second before the target, so
        // that the times of the frames are known again when it is reached.
        const int64_t second = av_rescale_q(1000, kMilliseconds, m_decoder.Stream()->time_base);
        const bool exactIndex = m_decoder.HasIndex() && !(m_container->iformat->flags & AVFMT_TS_DISCONT);
        const int64_t jumpBack = exactIndex ? 0 : second;
        if (!ForwardIsCheaper(target, jumpBack))
            SeekTo(target - jumpBack);
        else if (m_hasCurrent && m_mayDecodeAhead && !m_ahead)
            // A second step forward without a jump: reading runs on in order.
            m_ahead = std::make_unique<DecodeAhead>(m_decoder);
        int64_t backoff = 2 * second;
        bool takeFirst = false;
        for (;;) {
            if (!m_hasNext) {
                if (!NextUsableFrame()) {
                    if (m_hasCurrent || takeFirst)
                        return m_hasCurrent; // the end: the last frame stays
                } else {
                    m_hasNext = true;
                }
            }
            if (m_hasNext && (m_nextPts <= target || takeFirst)) {
                std::swap(m_current, m_next);
                m_currentPts = m_nextPts;
                m_hasCurrent = true;
                m_hasNext = takeFirst = false;
                continue;
            }
            if (m_hasCurrent)
                return true;
            // The seek landed after the target: go further back; from the
            // stream's start its first frame is taken whatever its time.
            const int64_t earlier = target - backoff;
            backoff *= 2;
            if (earlier <= m_decoder.StartTime()) {
                Rewind();
                takeFirst = true;
            } else {
                SeekTo(earlier);
            }
        }
    }

    BITMAPINFOHEADER* Convert(const AVFrame* f, FramePixels pixels)
    {
        return ConvertToDib(m_converter, f, pixels, m_dib);
    }

    OwnedContainer m_container;
    StreamDecoder m_decoder;
    Frame m_current, m_next;
    bool m_hasCurrent = false, m_hasNext = false, m_needKey = true;
    int64_t m_currentPts = 0, m_nextPts = 0, m_lastPts = AV_NOPTS_VALUE, m_keyPts = INT64_MIN;
    double m_fps = 25.0;
    PictureConverter m_converter;
    std::vector<uint8_t> m_dib;
    bool m_dibValid = false;
    FramePixels m_dibPixels = FramePixels::Bgr24;
    int64_t m_dibPts = 0;
    bool m_mayDecodeAhead = false;
    // Last: it stops before the decoder it reads goes.
    std::unique_ptr<DecodeAhead> m_ahead;
};
