#include "import/LiveStreamInput.h"

#include "core/Logger.h"
#include "import/ImportInterfaces.h"
#include "listeners/TvRecorderServices.h"
#include "platform/com/Com.h"

namespace {

constexpr int kLiveIoBufferBytes = 4096;
// A packet is read only while the buffer holds this much beyond the read:
// the demultiplexers take a packet cut short by the buffer's end for the
// stream's end and lose its start.
constexpr uint64_t kLiveReadMargin = 48 * 1024;
// The least a buffer holds to be opened: the streams are learnt from what
// lies before the margin, so that the first packets can be read at once.
constexpr int64_t kLiveProbeBytes = 96 * 1024;

int ReadLiveBytes(void* opaque, uint8_t* buffer, int size)
{
    return static_cast<LiveVideoDecoder*>(opaque)->Read(buffer, size);
}

} // namespace

bool ReadRingRange(IZQAbstractStreamRead* ring, uint64_t* base, uint64_t* end)
{
    uint32_t count = 1;
    StreamInfo* info = nullptr;
    if (FAILED(ring->GetStreamInfo(0, &count, &info, 0)) || !info)
        return false;
    *base = info->si_Base;
    *end = info->si_End;
    CoTaskMemFree(info);
    return true;
}

LiveVideoDecoder::LiveVideoDecoder(IZQAbstractStreamRead* ring) : m_ring(ring) { m_ring->AddRef(); }

LiveVideoDecoder::~LiveVideoDecoder()
{
    // The container reads through the context: it goes first.
    m_codec.reset();
    m_container.reset();
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_ring->Release();
}

uint64_t LiveVideoDecoder::Ahead()
{
    uint64_t base = 0, end = 0;
    if (!ReadRingRange(m_ring, &base, &end))
        return 0;
    // The writer overtook the reader: it goes on at the oldest byte kept.
    if (m_position < base) {
        TracePrintf("live view: %llu bytes overwritten, reading on at the oldest\n",
                    static_cast<unsigned long long>(base - m_position));
        m_position = base;
    }
    return end > m_position ? end - m_position : 0;
}

int LiveVideoDecoder::Read(uint8_t* buffer, int size)
{
    const uint64_t ahead = std::min(Ahead(), m_readLimit > m_position ? m_readLimit - m_position : 0);
    if (ahead == 0)
        return AVERROR(EAGAIN);
    const uint64_t length = std::min<uint64_t>(ahead, uint64_t(size));
    if (m_ring->GetData(0, buffer, m_position, length, 0) != S_OK)
        return AVERROR(EAGAIN);
    m_position += length;
    return int(length);
}

bool LiveVideoDecoder::Open()
{
    uint64_t base = 0, end = 0;
    if (!ReadRingRange(m_ring, &base, &end) || end - base < uint64_t(kLiveProbeBytes))
        return false;
    m_position = base;
    m_fromStreamStart = base == 0;
    m_readLimit = end - kLiveReadMargin;
    QuietLibraries();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kLiveIoBufferBytes));
    m_io = buffer ? avio_alloc_context(buffer, kLiveIoBufferBytes, 0, this, &ReadLiveBytes, nullptr, nullptr) : nullptr;
    if (!m_io) {
        av_free(buffer);
        return false;
    }
    m_io->seekable = 0;
    AVFormatContext* f = avformat_alloc_context();
    if (!f)
        return false;
    f->pb = m_io;
    f->flags |= AVFMT_FLAG_CUSTOM_IO;
    f->probesize = kLiveProbeBytes - int64_t(kLiveReadMargin);
    f->format_probesize = int(kLiveProbeBytes - int64_t(kLiveReadMargin));
    if (avformat_open_input(&f, nullptr, nullptr, nullptr) < 0)
        return false;
    m_container.reset(f);
    if (avformat_find_stream_info(f, nullptr) < 0)
        return false;
    m_readLimit = UINT64_MAX;
    m_index = av_find_best_stream(f, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_index < 0)
        return false;
    m_codec = OpenDecoder(f->streams[m_index], 0);
    m_packet.reset(av_packet_alloc());
    m_current.reset(av_frame_alloc());
    m_next.reset(av_frame_alloc());
    return m_codec && m_packet && m_current && m_next;
}

double LiveVideoDecoder::AspectRatio() const
{
    if (!m_container || m_index < 0)
        return -1.0;
    AVStream* stream = m_container->streams[m_index];
    AVFrame* shown = m_hasCurrent ? m_current.get() : nullptr;
    const int width = shown ? shown->width : stream->codecpar->width;
    const int height = shown ? shown->height : stream->codecpar->height;
    if (width <= 0 || height <= 0)
        return -1.0;
    const AVRational sar = av_guess_sample_aspect_ratio(m_container.get(), stream, shown);
    return (sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0) * width / height;
}

// The next frame into m_next; false when the buffer holds no more for now.
bool LiveVideoDecoder::DecodeNext()
{
    for (;;) {
        if (avcodec_receive_frame(m_codec.get(), m_next.get()) == 0)
            return true;
        if (Ahead() < kLiveReadMargin)
            return false;
        // A read that found the end for now is not the stream's end.
        m_io->eof_reached = 0;
        m_io->error = 0;
        if (av_read_frame(m_container.get(), m_packet.get()) < 0)
            return false;
        if (m_packet->stream_index == m_index)
            avcodec_send_packet(m_codec.get(), m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

void LiveVideoDecoder::ForwardToRecorder()
{
    // Only a buffer that still holds the stream's beginning numbers its
    // pictures as the recording does.
    TvRecorderServices& recorder = GetTvRecorderServices();
    if (!m_fromStreamStart || !recorder.IsCommercialAnalysisActive())
        return;
    const AVStream* stream = m_container->streams[m_index];
    const AVRational rate = av_guess_frame_rate(m_container.get(), m_container->streams[m_index], nullptr);
    if (rate.num <= 0 || rate.den <= 0)
        return;
    const auto frame = int32_t(
        av_rescale_q_rnd(m_currentPts - m_firstPts, stream->time_base, av_inv_q(rate), AVRounding(AV_ROUND_NEAR_INF)));
    if (BITMAPINFOHEADER* picture = ConvertToDib(m_analysisConverter, m_current.get(), FramePixels::Bgr24,
                                                 m_analysisDib))
        recorder.ForwardFrameToRecorder(picture, reinterpret_cast<const BYTE*>(picture + 1), frame);
}

int64_t LiveVideoDecoder::DecodedMs() const
{
    if (!m_hasCurrent)
        return 0;
    return av_rescale_q(m_currentPts - m_firstPts, m_container->streams[m_index]->time_base, kMilliseconds);
}

BITMAPINFOHEADER* LiveVideoDecoder::FrameAt(int64_t timeMs, FramePixels pixels)
{
    if (!m_codec)
        return nullptr;
    bool changed = false;
    while (!m_hasCurrent || DecodedMs() < timeMs) {
        if (!DecodeNext())
            break;
        const int64_t pts = m_next->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            continue;
        if (m_firstPts == AV_NOPTS_VALUE)
            m_firstPts = pts;
        std::swap(m_current, m_next);
        m_currentPts = pts;
        m_hasCurrent = changed = true;
        ForwardToRecorder();
    }
    if (!m_hasCurrent)
        return nullptr;
    if (!changed && pixels == m_dibPixels && !m_dib.empty())
        return reinterpret_cast<BITMAPINFOHEADER*>(m_dib.data());
    m_dibPixels = pixels;
    BITMAPINFOHEADER* frame = ConvertToDib(m_converter, m_current.get(), pixels, m_dib);
    if (!frame)
        m_dib.clear();
    return frame;
}
