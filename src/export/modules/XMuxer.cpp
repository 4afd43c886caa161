// The multiplexer library (mpeg2.so): MPEG-2 video and MPEG audio
// elementary streams in, an MPEG program stream out through the caller's
// write callback. Blocks of any size are cut into frames by FFmpeg's
// parsers; decoding times count frames, presentation times follow the
// pictures' temporal references within their group.
#include "platform/win32/Errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using XMuxWrite = HRESULT (*)(const void* buffer, uint32_t size, void* context, uint64_t value);

// Stream type values taken by SetXMuxData; any other type is refused with E_INVALIDARG. They are
// not FFmpeg stream indexes, which StreamIndex derives.
constexpr int kVideo = 3, kAudio = 4;

// One complete frame on its way to the multiplexer. It owns a copy of the bytes, because the
// pointer a parser hands out is good only until that parser runs again or the caller's block goes
// away.
struct Pending {
    int stream;
    std::vector<uint8_t> data;
    // In units of 1/90000 second, the time base WriteHeader gives both streams.
    int64_t pts, dts;
};

// The state behind the opaque handle, from InitXMuxer to ExitXMuxer. Its address is also the
// opaque pointer of the output's I/O context, so the object must not move while output exists.
struct XMuxer {
    XMuxWrite write = nullptr;
    void* context = nullptr;
    AVFormatContext* output = nullptr;
    AVCodecParserContext* videoParser = nullptr;
    AVCodecParserContext* audioParser = nullptr;
    AVCodecContext* videoCodec = nullptr;
    AVCodecContext* audioCodec = nullptr;
    AVRational frameRate{25, 1};
    int64_t videoFrames = 0; // decode order
    // Value of videoFrames at the latest group header. Temporal references restart with each
    // group, so this is the base that turns them into positions in the whole stream.
    int64_t gopStart = 0;
    // Samples rather than ticks are summed, so rounding to 90 kHz does not build up from frame to
    // frame.
    int64_t audioSamples = 0;
    int sampleRate = 0;
    bool haveVideo = false, haveAudio = false, headerWritten = false;
    std::vector<Pending> pending;
    // Bytes handed to the callback so far, including the block being handed over.
    uint64_t written = 0;
};

// FFmpeg calls this when its I/O buffer is flushed. The total is raised before the call, so two
// blocks of 2048 bytes reach the callback with the values 2048 and 4096. A negative HRESULT
// becomes an I/O error for FFmpeg.
int WritePacket(void* opaque, uint8_t* buffer, int size)
{
    auto* muxer = static_cast<XMuxer*>(opaque);
    muxer->written += static_cast<uint64_t>(size);
    return muxer->write(buffer, static_cast<uint32_t>(size), muxer->context, muxer->written) < 0 ? AVERROR(EIO) : size;
}

// Frame rates of the sequence header's frame_rate_code.
AVRational SequenceFrameRate(int code)
{
    // Slot 0 only fills the place, so that a code indexes the table directly: code 4 gives
    // 30000/1001. Codes outside 1 to 8 never reach the table and give 25 frames per second.
    static const AVRational rates[] = {{25, 1}, {24000, 1001}, {24, 1},       {25, 1}, {30000, 1001},
                                       {30, 1}, {50, 1},       {60000, 1001}, {60, 1}};
    return code >= 1 && code <= 8 ? rates[code] : AVRational{25, 1};
}

// Scans one parsed frame for start codes (00 00 01 and a code byte) and updates the frame rate and
// group start on the way. It must run before videoFrames is raised for this frame, since a group
// header takes the current count as its base.
void NoteVideoHeaders(XMuxer& m, const uint8_t* frame, int size, int* temporalReference)
{
    // The bound keeps the reads up to i + 5 inside the frame. The rate byte at i + 7 lies beyond
    // it and is checked separately; if it is missing, the zero at i is read instead and yields 25
    // frames per second.
    for (int i = 0; i + 6 < size; ++i) {
        if (frame[i] || frame[i + 1] || frame[i + 2] != 1)
            continue;
        const uint8_t code = frame[i + 3];
        if (code == 0xB3)
            m.frameRate = SequenceFrameRate(frame[i + 7 < size ? i + 7 : i] & 0x0F);
        else if (code == 0xB8)
            m.gopStart = m.videoFrames;
        else if (code == 0x00 && temporalReference) {
            *temporalReference = (frame[i + 4] << 2) | (frame[i + 5] >> 6);
            // The ten-bit temporal reference spans two bytes: 0x01 and 0x40 give 4 + 1 = 5. The
            // scan ends here, so the picture data behind the header is not searched.
            return;
        }
    }
}

// Sets up the output from what the parsers have learned, so at least one frame must have been
// parsed for each stream whose flag is set. Streams are created video first, the order StreamIndex
// relies on.
bool WriteHeader(XMuxer& m)
{
    if (m.headerWritten)
        return true;
    if (avformat_alloc_output_context2(&m.output, nullptr, "vob", nullptr) < 0 || !m.output)
        return false;
    auto* buffer = static_cast<uint8_t*>(av_malloc(65536));
    // Write-only and without a seek function: the output goes strictly forward through
    // WritePacket.
    m.output->pb = avio_alloc_context(buffer, 65536, 1, &m, nullptr, &WritePacket, nullptr);
    if (m.haveVideo) {
        AVStream* s = avformat_new_stream(m.output, nullptr);
        s->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        s->codecpar->codec_id = AV_CODEC_ID_MPEG2VIDEO;
        s->codecpar->width = m.videoParser->width;
        s->codecpar->height = m.videoParser->height;
        s->time_base = AVRational{1, 90000};
        s->avg_frame_rate = m.frameRate;
    }
    if (m.haveAudio) {
        AVStream* s = avformat_new_stream(m.output, nullptr);
        s->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
        s->codecpar->codec_id = m.audioCodec->codec_id;
        s->codecpar->sample_rate = m.sampleRate;
        av_channel_layout_default(&s->codecpar->ch_layout,
                                  m.audioCodec->ch_layout.nb_channels > 0 ? m.audioCodec->ch_layout.nb_channels : 2);
        s->time_base = AVRational{1, 90000};
    }
    if (avformat_write_header(m.output, nullptr) < 0)
        return false;
    m.headerWritten = true;
    return true;
}

// Audio has index 1 behind video, but 0 when it is the only stream.
int StreamIndex(const XMuxer& m, int stream) { return stream == kVideo || !m.haveVideo ? 0 : 1; }

// Copies the frame into a packet of its own. av_interleaved_write_frame takes over the packet's
// data and may hold it back to order the streams by decoding time, so the final free releases just
// the emptied shell. A frame whose packet cannot be allocated is dropped.
void Deliver(XMuxer& m, const Pending& p)
{
    AVPacket* packet = av_packet_alloc();
    if (av_new_packet(packet, static_cast<int>(p.data.size())) == 0) {
        std::memcpy(packet->data, p.data.data(), p.data.size());
        packet->stream_index = StreamIndex(m, p.stream);
        packet->pts = p.pts;
        packet->dts = p.dts;
        av_interleaved_write_frame(m.output, packet);
    }
    av_packet_free(&packet);
}

// Until both streams are known the frames wait; then everything goes out.
void Queue(XMuxer& m, Pending p)
{
    // The new frame joins the list before the check, so the one that completes the pair goes out
    // in its turn. With a single stream everything stays in memory until ExitXMuxer.
    if (!m.headerWritten) {
        m.pending.push_back(std::move(p));
        if (!m.haveVideo || !m.haveAudio || !WriteHeader(m))
            return;
        for (const Pending& q : m.pending)
            Deliver(m, q);
        m.pending.clear();
        return;
    }
    Deliver(m, p);
}

// Null data is the flush signal: the parser gives up the last frame it holds and the loop ends
// after one pass. Otherwise the parser may consume a whole block without yielding a frame and
// complete it from a later block.
void ParseVideo(XMuxer& m, const uint8_t* data, int size)
{
    while (size > 0 || !data) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(m.videoParser, m.videoCodec, &frame, &frameSize, data, data ? size : 0,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (frameSize > 0) {
            int temporalReference = 0;
            NoteVideoHeaders(m, frame, frameSize, &temporalReference);
            m.haveVideo = true;
            // Length of one frame in 90 kHz ticks: 3600 at 25 frames per second, 3003 at
            // 30000/1001.
            const int64_t tick = av_rescale_q(1, av_inv_q(m.frameRate), AVRational{1, 90000});
            // One frame of delay keeps reordered pictures' times after their decoding.
            const int64_t dts = (m.videoFrames + 1) * tick;
            const int64_t pts = (m.gopStart + temporalReference + 1) * tick;
            ++m.videoFrames;
            Queue(m, Pending{kVideo, std::vector<uint8_t>(frame, frame + frameSize), pts, dts});
        }
        if (!data)
            break;
        data += used;
        size -= used;
    }
}

void ParseAudio(XMuxer& m, const uint8_t* data, int size)
{
    while (size > 0) {
        uint8_t* frame = nullptr;
        int frameSize = 0;
        const int used = av_parser_parse2(m.audioParser, m.audioCodec, &frame, &frameSize, data, size, AV_NOPTS_VALUE,
                                          AV_NOPTS_VALUE, 0);
        // The parser fills in the sample rate from the frame header; without it no time can be
        // computed, and the frame is skipped.
        if (frameSize > 0 && m.audioCodec->sample_rate > 0) {
            m.haveAudio = true;
            m.sampleRate = m.audioCodec->sample_rate;
            // At 48000 Hz with 1152 samples a frame, the first frames get 3600, 5760 and 7920.
            // Audio frames are not reordered, so one value serves as both times.
            const int64_t pts = av_rescale(m.audioSamples, 90000, m.sampleRate) + 3600;
            m.audioSamples += m.audioParser->duration > 0 ? m.audioParser->duration : 1152;
            Queue(m, Pending{kAudio, std::vector<uint8_t>(frame, frame + frameSize), pts, pts});
        }
        data += used;
        size -= used;
    }
}

} // namespace

// The handle is stored only on success. The caller ends it with ExitXMuxer, which also writes the
// frames still held back.
extern "C" __attribute__((visibility("default"))) HRESULT InitXMuxer(XMuxWrite write, void* context, void** muxer)
{
    if (!write || !muxer)
        return E_POINTER;
    auto* m = new XMuxer;
    m->write = write;
    m->context = context;
    m->videoParser = av_parser_init(AV_CODEC_ID_MPEG2VIDEO);
    m->audioParser = av_parser_init(AV_CODEC_ID_MP2);
    m->videoCodec = avcodec_alloc_context3(nullptr);
    m->audioCodec = avcodec_alloc_context3(nullptr);
    // WriteHeader copies the audio stream's codec id from this context.
    m->audioCodec->codec_id = AV_CODEC_ID_MP2;
    if (!m->videoParser || !m->audioParser) {
        delete m;
        return E_FAIL;
    }
    *muxer = m;
    return S_OK;
}

extern "C" __attribute__((visibility("default"))) HRESULT SetXMuxData(void* muxer, const void* data, uint32_t size,
                                                                      int32_t streamType)
{
    auto* m = static_cast<XMuxer*>(muxer);
    // Null data has to be refused here, because ParseVideo would take it as the end of the stream.
    if (!m || !data)
        return E_POINTER;
    if (streamType == kVideo)
        ParseVideo(*m, static_cast<const uint8_t*>(data), static_cast<int>(size));
    else if (streamType == kAudio)
        ParseAudio(*m, static_cast<const uint8_t*>(data), static_cast<int>(size));
    else
        return E_INVALIDARG;
    return S_OK;
}

// Finishes the stream and frees everything; the handle is invalid afterwards. The callback and its
// context must still work during this call, since the held frames and the trailer go through them.
extern "C" __attribute__((visibility("default"))) HRESULT ExitXMuxer(void* muxer)
{
    auto* m = static_cast<XMuxer*>(muxer);
    if (!m)
        return E_POINTER;
    ParseVideo(*m, nullptr, 0);
    // Reached with frames waiting when just one kind of stream arrived: the header is then written
    // for that stream alone.
    if (!m->headerWritten && !m->pending.empty() && WriteHeader(*m)) {
        for (const Pending& q : m->pending)
            Deliver(*m, q);
        m->pending.clear();
    }
    if (m->headerWritten) {
        // The trailer also drains the packets held for interleaving, so it must come before the
        // I/O context is freed.
        av_write_trailer(m->output);
        avio_flush(m->output->pb);
    }
    if (m->output) {
        // avio_context_free leaves the buffer alone. It is freed through the context, as FFmpeg
        // may have replaced the one first allocated.
        if (m->output->pb)
            av_freep(&m->output->pb->buffer);
        avio_context_free(&m->output->pb);
        avformat_free_context(m->output);
    }
    av_parser_close(m->videoParser);
    av_parser_close(m->audioParser);
    avcodec_free_context(&m->videoCodec);
    avcodec_free_context(&m->audioCodec);
    delete m;
    return S_OK;
}
