#include "import/MediaFileReader.h"

#include "import/VideoStream.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "import/ImportController.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/gdi/GdiTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr AVRational kMilliseconds{1, 1000};
constexpr int kMaxDimension = 16384;
constexpr int kMaxAudioChannels = 32;

void QuietLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool NameInCommaList(const char* name, size_t length, const char* list)
{
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == length && std::strncmp(p, name, n) == 0)
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

// The demultiplexer's names ("mov,mp4,m4a,...") share one with the module's.
bool DemuxerAccepted(const AVInputFormat* format, const char* accepted)
{
    for (const char* p = format->name; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (NameInCommaList(p, n, accepted))
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

struct ContainerCloser {
    void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
using OwnedContainer = std::unique_ptr<AVFormatContext, ContainerCloser>;

OwnedContainer OpenContainer(const char* path)
{
    QuietLibraries();
    AVFormatContext* f = nullptr;
    if (!path || avformat_open_input(&f, path, nullptr, nullptr) < 0)
        return nullptr;
    OwnedContainer container(f);
    if (avformat_find_stream_info(f, nullptr) < 0)
        return nullptr;
    return container;
}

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
            if (av_read_frame(m_format, m_packet.get()) < 0) {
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
        avcodec_flush_buffers(m_codec.get());
        m_draining = false;
        return sought;
    }
    // Back to the first packet: by bytes where the container allows it (a
    // transport stream's first key frame may not be flagged), else by time.
    void Rewind()
    {
        if (av_seek_frame(m_format, -1, 0, AVSEEK_FLAG_BYTE) >= 0) {
            avcodec_flush_buffers(m_codec.get());
            m_draining = false;
        } else {
            Seek(StartTime());
        }
    }
    int64_t StartTime() const { return m_stream->start_time != AV_NOPTS_VALUE ? m_stream->start_time : 0; }

    AVStream* Stream() const { return m_stream; }
    AVCodecContext* CodecContext() const { return m_codec.get(); }

private:
    AVFormatContext* m_format = nullptr;
    AVStream* m_stream = nullptr;
    int m_index = -1;
    Codec m_codec;
    Packet m_packet;
    bool m_draining = false;
};

// The video side: the frame shown at a time, as a packed bottom-up DIB.
class VideoDecoder {
public:
    HRESULT Open(const char* path)
    {
        m_container = OpenContainer(path);
        if (!m_container || !m_decoder.Open(m_container.get(), AVMEDIA_TYPE_VIDEO, 0))
            return E_FAIL;
        const AVCodecParameters* p = m_decoder.Stream()->codecpar;
        if (p->width <= 0 || p->height <= 0 || p->width > kMaxDimension || p->height > kMaxDimension)
            return E_FAIL;
        m_current.reset(av_frame_alloc());
        m_next.reset(av_frame_alloc());
        const AVRational rate = av_guess_frame_rate(m_container.get(), m_decoder.Stream(), nullptr);
        m_fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 25.0;
        return m_current && m_next ? S_OK : E_OUTOFMEMORY;
    }
    void Close()
    {
        sws_freeContext(m_scaler);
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
    BITMAPINFOHEADER* FrameAt(int64_t timeMs, bool nearestKey, bool rgb32)
    {
        const AVStream* s = m_decoder.Stream();
        int64_t target = m_decoder.StartTime() +
                         av_rescale_q(std::max<int64_t>(timeMs, 0), kMilliseconds, s->time_base);
        if (nearestKey) {
            const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(const_cast<AVStream*>(s), target,
                                                                              AVSEEK_FLAG_BACKWARD);
            if (key && key->timestamp != AV_NOPTS_VALUE)
                target = key->timestamp;
        }
        if (!Position(target))
            return nullptr;
        // Asking again for the frame just delivered converts nothing.
        if (m_dibValid && m_dibPts == m_currentPts && m_dibRgb32 == rgb32)
            return reinterpret_cast<BITMAPINFOHEADER*>(m_dib.data());
        BITMAPINFOHEADER* frame = Convert(m_current.get(), rgb32);
        m_dibValid = frame != nullptr;
        m_dibPts = m_currentPts;
        m_dibRgb32 = rgb32;
        return frame;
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

    // Decoding forward is cheaper than seeking when no key frame lies
    // between the current frame and the target.
    bool ForwardIsCheaper(int64_t target)
    {
        if (!m_hasCurrent || target < m_currentPts)
            return false;
        const AVIndexEntry* key = avformat_index_get_entry_from_timestamp(const_cast<AVStream*>(m_decoder.Stream()),
                                                                          target, AVSEEK_FLAG_BACKWARD);
        if (key && key->timestamp != AV_NOPTS_VALUE)
            return key->timestamp <= m_currentPts;
        return target - m_currentPts <= av_rescale_q(2000, kMilliseconds, m_decoder.Stream()->time_base);
    }

    void SeekTo(int64_t time)
    {
        if (!m_decoder.Seek(time))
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
            if (!m_decoder.Next(m_next.get()))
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
        const bool exactIndex = avformat_index_get_entries_count(m_decoder.Stream()) > 0 &&
                                !(m_container->iformat->flags & AVFMT_TS_DISCONT);
        if (!ForwardIsCheaper(target))
            SeekTo(exactIndex ? target : target - second);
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
                m_decoder.Rewind();
                AfterJump();
                takeFirst = true;
            } else {
                SeekTo(earlier);
            }
        }
    }

    BITMAPINFOHEADER* Convert(const AVFrame* f, bool rgb32)
    {
        if (f->width <= 0 || f->height <= 0 || f->width > kMaxDimension || f->height > kMaxDimension)
            return nullptr;
        const int bits = rgb32 ? 32 : 24;
        const int64_t stride = ((int64_t(f->width) * bits + 31) / 32) * 4;
        const int64_t image = stride * f->height;
        if (image > kMaxReaderFrameBytes)
            return nullptr;
        m_dib.resize(sizeof(BITMAPINFOHEADER) + size_t(image));
        auto* header = reinterpret_cast<BITMAPINFOHEADER*>(m_dib.data());
        *header = BITMAPINFOHEADER{};
        header->biSize = sizeof(BITMAPINFOHEADER);
        header->biWidth = f->width;
        header->biHeight = f->height;
        header->biPlanes = 1;
        header->biBitCount = WORD(bits);
        header->biCompression = BI_RGB;
        header->biSizeImage = DWORD(image);
        m_scaler = sws_getCachedContext(m_scaler, f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                        rgb32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr,
                                        nullptr);
        if (!m_scaler)
            return nullptr;
        // Bottom-up: the last row of the DIB is the picture's first.
        uint8_t* bottom = m_dib.data() + sizeof(BITMAPINFOHEADER) + (f->height - 1) * stride;
        uint8_t* planes[4] = {bottom, nullptr, nullptr, nullptr};
        int strides[4] = {-int(stride), 0, 0, 0};
        if (sws_scale(m_scaler, f->data, f->linesize, 0, f->height, planes, strides) != f->height)
            return nullptr;
        return header;
    }

    OwnedContainer m_container;
    StreamDecoder m_decoder;
    Frame m_current, m_next;
    bool m_hasCurrent = false, m_hasNext = false, m_needKey = true;
    int64_t m_currentPts = 0, m_nextPts = 0, m_lastPts = AV_NOPTS_VALUE, m_keyPts = INT64_MIN;
    double m_fps = 25.0;
    SwsContext* m_scaler = nullptr;
    std::vector<uint8_t> m_dib;
    bool m_dibValid = false, m_dibRgb32 = false;
    int64_t m_dibPts = 0;
};

// The audio side: interleaved 16-bit PCM at any sample position.
class AudioDecoder {
public:
    bool Open(const char* path)
    {
        m_container = OpenContainer(path);
        if (!m_container || !m_decoder.Open(m_container.get(), AVMEDIA_TYPE_AUDIO, 1))
            return false;
        AVCodecContext* c = m_decoder.CodecContext();
        const int channels = c->ch_layout.nb_channels;
        if (channels <= 0 || channels > kMaxAudioChannels || c->sample_rate <= 0)
            return false;
        if (swr_alloc_set_opts2(&m_resampler, &c->ch_layout, AV_SAMPLE_FMT_S16, c->sample_rate, &c->ch_layout,
                                c->sample_fmt, c->sample_rate, 0, nullptr) < 0 ||
            swr_init(m_resampler) < 0)
            return false;
        m_frame.reset(av_frame_alloc());
        return m_frame != nullptr;
    }
    void Close()
    {
        swr_free(&m_resampler);
        *this = AudioDecoder{};
    }
    bool IsOpen() const { return m_container != nullptr; }
    int Channels() const { return m_decoder.CodecContext()->ch_layout.nb_channels; }
    int Rate() const { return m_decoder.CodecContext()->sample_rate; }
    int BlockAlign() const { return Channels() * 2; }
    int64_t LengthFrames() const
    {
        const AVStream* s = m_decoder.Stream();
        int64_t ms = s->duration != AV_NOPTS_VALUE && s->duration > 0
                         ? av_rescale_q(s->duration, s->time_base, kMilliseconds)
                         : (m_container->duration > 0 ? m_container->duration / 1000 : 0);
        return av_rescale(ms, Rate(), 1000);
    }

    // Copies frames from the position on; the count copied (short at the end).
    DWORD Read(int64_t start, uint8_t* out, DWORD frames)
    {
        if (start < m_position) {
            m_decoder.Rewind();
            swr_init(m_resampler);
            m_pending.clear();
            m_position = 0;
        }
        const size_t block = size_t(BlockAlign());
        DWORD done = 0;
        while (done < frames) {
            if (m_pending.empty() && !DecodeMore())
                break;
            const int64_t available = int64_t(m_pending.size() / block);
            if (m_position + available <= start) { // before the wanted range
                m_position += available;
                m_pending.clear();
                continue;
            }
            const int64_t skip = std::max<int64_t>(0, start + done - m_position);
            const int64_t take = std::min<int64_t>(available - skip, frames - done);
            std::memcpy(out + done * block, m_pending.data() + skip * block, size_t(take) * block);
            done += DWORD(take);
            m_pending.erase(m_pending.begin(), m_pending.begin() + (skip + take) * int64_t(block));
            m_position += skip + take;
        }
        return done;
    }

private:
    bool DecodeMore()
    {
        if (!m_decoder.Next(m_frame.get()))
            return false;
        const int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        if (capacity <= 0)
            return true;
        const size_t old = m_pending.size();
        m_pending.resize(old + size_t(capacity) * size_t(BlockAlign()));
        uint8_t* out = m_pending.data() + old;
        const int converted = swr_convert(m_resampler, &out, capacity, const_cast<const uint8_t**>(m_frame->data),
                                          m_frame->nb_samples);
        m_pending.resize(old + size_t(std::max(converted, 0)) * size_t(BlockAlign()));
        return true;
    }

    OwnedContainer m_container;
    StreamDecoder m_decoder;
    SwrContext* m_resampler = nullptr;
    Frame m_frame;
    std::vector<uint8_t> m_pending;
    int64_t m_position = 0; // the sample frame m_pending starts with
};

constexpr DWORD kAudioKindVideoFile = 12;

class CMediaFileReader final : public VideoStream, public IZQBasicAudioReader, public IZQColorFormatSupport {
public:
    explicit CMediaFileReader(const ReaderModuleDescription& d) : m_description(d) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return VideoStream::QueryInterface(iid, object); }
    ULONG AddRef() override { return VideoStream::AddRef(); }
    ULONG Release() override { return VideoStream::Release(); }

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        if (!info)
            return E_POINTER;
        FillImportPlugInInfo(info, m_description.handled, nullptr, m_description.name);
        info->ipi_ClassId = m_description.classId;
        info->ipi_Capabilities = m_description.capabilities;
        return S_OK;
    }

    // ---- video ------------------------------------------------------------------
    HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) override
    {
        if (reserved)
            *reserved = 0;
        if (typeCode)
            *typeCode = 0;
        OwnedContainer c = OpenContainer(fileName);
        if (!c || !DemuxerAccepted(c->iformat, m_description.demuxers))
            return S_FALSE;
        if (m_description.aviRules)
            return CheckAviStreams(c.get());
        return av_find_best_stream(c.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) >= 0 ? S_OK : S_FALSE;
    }

    HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags) override
    {
        ExitVideoStream();
        if (!IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) && !IsEqualGUID(subtype, MEDIASUBTYPE_RGB32))
            return E_FAIL;
        m_rgb32 = IsEqualGUID(subtype, MEDIASUBTYPE_RGB32);
        OwnedContainer probe = OpenContainer(fileName);
        if (!probe || !DemuxerAccepted(probe->iformat, m_description.demuxers)) {
            TracePrintf("%s: cannot open %s\n", m_description.name, fileName ? fileName : "NULL");
            return E_FAIL;
        }
        probe.reset();
        if (FAILED(m_video.Open(fileName)) || !m_video.FrameAt(0, false, m_rgb32)) {
            m_video.Close();
            return E_FAIL;
        }
        m_initFlags = initFlags;
        m_fileName = fileName;
        m_transportStream = m_description.transportStreamFlag &&
                            (EndsWithExtension(m_fileName, ".M2TS") || EndsWithExtension(m_fileName, ".MTS"));
        m_hasAudio = av_find_best_stream(m_video.Container(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        return S_OK;
    }

    HRESULT ExitVideoStream() override
    {
        m_video.Close();
        m_started = false;
        m_fileName.clear();
        return S_OK;
    }

    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        if (!info)
            return E_POINTER;
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        if (info->vsi_Size != VIDEO_STREAM_INFO_SIZE)
            return E_INVALIDARG;
        const AVStream* s = m_video.Stream();
        const AVCodecParameters* p = s->codecpar;
        std::memset(reinterpret_cast<char*>(info) + 4, 0, sizeof *info - 4);
        info->vsi_Kind = m_description.streamKind;
        info->vsi_SourceFlags = (m_hasAudio ? 0 : 4) | (m_transportStream ? VSI_FLAG_TRANSPORT_STREAM : 0);
        info->vsi_Frame[2] = info->vsi_SecondFrame[2] = p->width;
        info->vsi_Frame[3] = info->vsi_SecondFrame[3] = p->height;
        info->vsi_FramesPerSecond = m_video.FramesPerSecond() * (FieldMode() ? 2 : 1);
        info->vsi_Interlace = p->field_order == AV_FIELD_TT || p->field_order == AV_FIELD_TB   ? 1
                              : p->field_order == AV_FIELD_BB || p->field_order == AV_FIELD_BT ? 2
                                                                                               : 0;
        const AVRational sar = av_guess_sample_aspect_ratio(m_video.Container(), const_cast<AVStream*>(s), nullptr);
        info->vsi_AspectRatio = (sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0) * p->width / p->height;
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s, %s, %dx%d",
                      m_video.Container()->iformat->long_name ? m_video.Container()->iformat->long_name : "",
                      avcodec_get_name(p->codec_id), p->width, p->height);
        std::snprintf(info->vsi_ShortTag, sizeof info->vsi_ShortTag, "%.5s", avcodec_get_name(p->codec_id));
        info->vsi_Mask = VSI_MASK_KIND | VSI_MASK_SOURCE_FLAGS | VSI_MASK_FRAME_RECT | VSI_MASK_FRAME_RATE |
                         VSI_MASK_INTERLACE | VSI_MASK_DESCRIPTION | VSI_MASK_SHORT_TAG | VSI_MASK_ASPECT |
                         VSI_MASK_SECOND_RECT;
        const int audio = av_find_best_stream(m_video.Container(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio >= 0) {
            const AVCodecParameters* a = m_video.Container()->streams[audio]->codecpar;
            const int channels = std::clamp(a->ch_layout.nb_channels, 0, kMaxAudioChannels);
            info->vsi_wFormatTag = WAVE_FORMAT_PCM;
            info->vsi_nChannels = WORD(channels);
            info->vsi_nSamplesPerSec = DWORD(std::max(a->sample_rate, 0));
            info->vsi_wBitsPerSample = 16;
            info->vsi_nBlockAlign = WORD(channels * 2);
            info->vsi_nAvgBytesPerSec = info->vsi_nSamplesPerSec * info->vsi_nBlockAlign;
            info->vsi_Mask |= VSI_MASK_AUDIO;
        }
        return S_OK;
    }

    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override
    {
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        m_started = true;
        return S_OK;
    }
    HRESULT EndFrameRead() override
    {
        if (!m_started)
            return OLE_E_ADVF;
        m_started = false;
        return S_OK;
    }

    HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame, DWORD,
                          DWORD flags) override
    {
        if (!frame || !time)
            return E_POINTER;
        *frame = nullptr;
        if (!m_started)
            return OLE_E_ADVF;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        *frame = m_video.FrameAt(*time, flags & VIDEO_FRAME_NEAREST_KEY, m_rgb32);
        if (!*frame)
            return E_FAIL;
        if (FieldMode() && !(flags & VIDEO_FRAME_AS_DECODED))
            *frame = ApplyFieldFilter(*frame, *time);
        if (duration)
            *duration = static_cast<LONGLONG>(1000 / m_video.FramesPerSecond());
        return S_OK;
    }

    // Writes the sound of the open file into the target wave file when one
    // is named; without a target only tells whether there is sound.
    HRESULT HasAudio(const char* target, void*, void*, DWORD) override
    {
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        if (!m_hasAudio)
            return E_FAIL;
        if (!target || !*target)
            return S_OK;
        return DecodeAudioToWaveFile(m_fileName.c_str(), target, nullptr, nullptr) ? S_OK : E_FAIL;
    }

    HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) override
    {
        if (!time)
            return E_POINTER;
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        if (which == 1)
            *time = 0;
        else if (which == 2)
            *time = m_video.DurationMs();
        return S_OK;
    }

    // ---- colour formats ---------------------------------------------------------
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD mode) override
    {
        const bool rgb32 = IsEqualGUID(subtype, MEDIASUBTYPE_RGB32);
        if (!rgb32 && !IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
            return E_FAIL;
        if (mode != COLOR_FORMAT_QUERY)
            m_rgb32 = rgb32;
        return S_OK;
    }

    // ---- audio ------------------------------------------------------------------
    HRESULT CheckFile(const char* fileName) override
    {
        OwnedContainer c = OpenContainer(fileName);
        return c && av_find_best_stream(c.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0 ? S_OK : S_FALSE;
    }
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*) override
    {
        m_audio.Close();
        if (!m_audio.Open(fileName)) {
            m_audio.Close();
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT ExitAudioStream() override
    {
        m_audio.Close();
        m_audioStarted = false;
        return S_OK;
    }
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        if (!info)
            return E_POINTER;
        if (!m_audio.IsOpen())
            return OLE_E_ADVF;
        std::memset(info, 0, sizeof *info);
        info->asi_Size = AUDIO_STREAM_INFO_SIZE;
        info->asi_Mask = 63;
        info->asi_Kind = kAudioKindVideoFile;
        info->asi_Length = m_audio.LengthFrames();
        info->asi_Format.wFormatTag = WAVE_FORMAT_PCM;
        info->asi_Format.nChannels = WORD(m_audio.Channels());
        info->asi_Format.nSamplesPerSec = DWORD(m_audio.Rate());
        info->asi_Format.wBitsPerSample = 16;
        info->asi_Format.nBlockAlign = WORD(m_audio.BlockAlign());
        info->asi_Format.nAvgBytesPerSec = DWORD(m_audio.Rate() * m_audio.BlockAlign());
        std::snprintf(info->asi_Description, sizeof info->asi_Description, "%s", m_description.name);
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override
    {
        if (!m_audio.IsOpen())
            return OLE_E_ADVF;
        m_audioStarted = true;
        return S_OK;
    }
    HRESULT EndAudioRead() override
    {
        m_audioStarted = false;
        return S_OK;
    }
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override
    {
        if (!buffer)
            return E_POINTER;
        if (!m_audio.IsOpen() || !m_audioStarted)
            return OLE_E_ADVF;
        const DWORD frames = bytes / DWORD(m_audio.BlockAlign());
        const DWORD got = startSample < 0 ? 0 : m_audio.Read(startSample, static_cast<uint8_t*>(buffer), frames);
        std::memset(static_cast<uint8_t*>(buffer) + got * DWORD(m_audio.BlockAlign()), 0,
                    bytes - got * DWORD(m_audio.BlockAlign()));
        if (result)
            *result = got * DWORD(m_audio.BlockAlign());
        return got > 0 || frames == 0 ? S_OK : S_FALSE;
    }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

private:
    void* QueryOwnInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQBasicAudioReader))
            return static_cast<IZQBasicAudioReader*>(this);
        if (IsEqualIID(iid, IID_IZQColorFormatSupport))
            return static_cast<IZQColorFormatSupport*>(this);
        return nullptr;
    }

    // Field mode of the internal streams: each field is a picture of its
    // own (line-doubled, or rebuilt from the other field by a fixed choice),
    // so the stream runs at twice the frame rate. The AVI stream keeps it to
    // pictures of at least 480 lines.
    bool FieldMode() const
    {
        return m_description.streamKind == VSI_KIND_AVI && (m_initFlags & VIDEO_INIT_FIELD_MODES) &&
               (!m_description.aviRules || m_video.Stream()->codecpar->height >= 480);
    }
    BITMAPINFOHEADER* ApplyFieldFilter(BITMAPINFOHEADER* frame, LONGLONG time)
    {
        const HRESULT filter = GetFieldFilterFlags(m_initFlags, ZQ_TIME_FORMAT_MILLISECONDS, time,
                                                   m_video.FramesPerSecond());
        if (FAILED(filter) || filter == 0)
            return frame;
        const BITMAPINFOHEADER* out = nullptr;
        if (FAILED(m_converter.Convert(frame, frame, &out, uint32_t(filter))))
            return frame;
        m_video.ForgetDeliveredFrame();
        return const_cast<BITMAPINFOHEADER*>(out);
    }

    ~CMediaFileReader() override
    {
        m_video.Close();
        m_audio.Close();
    }

    // The AVI import's stream rules: UYVY video is refused, DV is readable
    // but left to later modules, a third stream is not this reader's.
    static HRESULT CheckAviStreams(AVFormatContext* c)
    {
        bool sawVideo = false;
        for (unsigned i = 0; i < c->nb_streams; ++i) {
            const AVCodecParameters* p = c->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO)
                sawVideo = true;
            if (p->codec_tag == MKTAG('U', 'Y', 'V', 'Y') ||
                (p->codec_id == AV_CODEC_ID_RAWVIDEO && p->format == AV_PIX_FMT_UYVY422))
                return sawVideo ? static_cast<HRESULT>(0x80040005u) : S_FALSE; // OLE_E_NOTRUNNING
            if (p->codec_id == AV_CODEC_ID_DVVIDEO)
                return sawVideo ? ZQ_S_DV_VIDEO : S_FALSE;
            if (i >= 2)
                return S_FALSE;
        }
        return sawVideo ? S_OK : S_FALSE;
    }

    ReaderModuleDescription m_description;
    VideoDecoder m_video;
    AudioDecoder m_audio;
    std::string m_fileName;
    DWORD m_initFlags = 0;
    bool m_started = false, m_audioStarted = false, m_hasAudio = false, m_rgb32 = false;
    bool m_transportStream = false;
};

bool DemuxersPresent(const char* demuxers)
{
    for (const char* p = demuxers; *p;) {
        const char* end = std::strchr(p, ',');
        const std::string name(p, end ? size_t(end - p) : std::strlen(p));
        if (!av_find_input_format(name.c_str()))
            return false;
        p += name.size() + (end ? 1 : 0);
    }
    return true;
}

// clang-format off
const ReaderModuleDescription kMpeg2Module{"MPEG-2 Reader Module", CLSID_Mpeg2ReaderModule, IPI_CAP_HANDLED_LIST,
    "MPG|MPEG|M2V|M1V|VOB|MOD|TOD|M2P|VRO|TS|M2T", "mpeg,mpegts,mpegvideo", 0, false, false};
const ReaderModuleDescription kX3dModule{"AVC Reader Module", CLSID_X3dReaderModule, IPI_CAP_HANDLED_LIST,
    "MKV|WEBM|264|H264|AVC", "matroska,h264", 0, false, false};
const ReaderModuleDescription kAviModule{"AVI Reader Module", CLSID_AviReaderModule, IPI_CAP_HANDLED_LIST,
    "AVI|DV|DIF", "avi,dv", 0, false, false};
const ReaderModuleDescription kAviStream{"Internal AVI Import", CLSID_InternalAviImport, IPI_CAP_HANDLED_LIST,
    "AVI", "avi", VSI_KIND_AVI, true, false};
const ReaderModuleDescription kWmSyncModule{"Windows Media Reader Module", CLSID_WmSyncReaderModule,
    IPI_CAP_HANDLED_LIST, "WMV|ASF", "asf", 0, false, false};
const ReaderModuleDescription kDsAviStream{"Internal DirectShow AVI Import", CLSID_DirectShowAviImport,
    IPI_CAP_HANDLED_LIST, "MP4|MPEG4|MPEG-4|M4V|3GP|3G2|AVI|M2TS|MTS", "mov,avi,mpegts", VSI_KIND_AVI, false, true};
const ReaderModuleDescription kQtmModule{"QuickTime Reader Module", CLSID_QtmReaderModule, IPI_CAP_HANDLED_LIST,
    "MOV|QT", "mov", 0, false, false};
// clang-format on

} // namespace

IZQVideoImportPlugIn* CreateMediaFileReader(const ReaderModuleDescription& description)
{
    QuietLibraries();
    if (!DemuxersPresent(description.demuxers))
        return nullptr;
    auto* reader = new (std::nothrow) CMediaFileReader(description);
    if (reader)
        reader->AddRef();
    return reader;
}

IZQVideoImportPlugIn* CreateMpeg2ReaderModule() { return CreateMediaFileReader(kMpeg2Module); }
// Hardware decoding does not exist here, so the MPEG entry always makes the
// software reader.
IZQVideoImportPlugIn* CreateMpegReaderModule() { return CreateMpeg2ReaderModule(); }
IZQVideoImportPlugIn* CreateX3dReaderModule() { return CreateMediaFileReader(kX3dModule); }
IZQVideoImportPlugIn* CreateAviReaderModule() { return CreateMediaFileReader(kAviModule); }
IZQVideoImportPlugIn* CreateAviStreamReader() { return CreateMediaFileReader(kAviStream); }
IZQVideoImportPlugIn* CreateWmSyncReaderModule() { return CreateMediaFileReader(kWmSyncModule); }
IZQVideoImportPlugIn* CreateDsAviReader() { return CreateMediaFileReader(kDsAviStream); }
IZQVideoImportPlugIn* CreateQtmReaderModule() { return CreateMediaFileReader(kQtmModule); }

bool DecodeAudioToWaveFile(const char* source, const char* target, bool (*progress)(void*, double), void* context)
{
    AudioDecoder audio;
    if (!target || !audio.Open(source)) {
        audio.Close();
        return false;
    }
    HMMIO file = mmioOpen(target, nullptr, MMIO_CREATE | MMIO_WRITE);
    if (!file) {
        audio.Close();
        return false;
    }
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        WORD(audio.Channels()),
                        DWORD(audio.Rate()),
                        DWORD(audio.Rate() * audio.BlockAlign()),
                        WORD(audio.BlockAlign()),
                        16,
                        0};
    BYTE formatBytes[WAVEFORMATEX_BYTES];
    WriteWaveFormatBytes(format, formatBytes);
    MMCKINFO form{}, data{};
    bool ok = BeginRiffForm(file, &form, mmioFOURCC('W', 'A', 'V', 'E')) == MMSYSERR_NOERROR &&
              WriteChunk(file, mmioFOURCC('f', 'm', 't', ' '), formatBytes, 16) == MMSYSERR_NOERROR &&
              BeginChunk(file, &data, mmioFOURCC('d', 'a', 't', 'a')) == MMSYSERR_NOERROR;
    const int64_t length = std::max<int64_t>(audio.LengthFrames(), 1);
    std::vector<uint8_t> block(size_t(audio.BlockAlign()) * 16384);
    int64_t position = 0;
    while (ok) {
        const DWORD got = audio.Read(position, block.data(), 16384);
        if (got == 0)
            break;
        ok = mmioWrite(file, block.data(), LONG(got * DWORD(audio.BlockAlign()))) ==
             LONG(got * DWORD(audio.BlockAlign()));
        position += got;
        if (progress && !progress(context, std::min(1.0, double(position) / double(length))))
            ok = false;
    }
    ok = ok && mmioAscend(file, &data, 0) == MMSYSERR_NOERROR && mmioAscend(file, &form, 0) == MMSYSERR_NOERROR;
    mmioClose(file, 0);
    audio.Close();
    if (!ok)
        std::remove(target);
    return ok;
}
