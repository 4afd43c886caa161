/*
 * Wraps one FFmpeg decoder so that packets go in and interleaved 16-bit samples come out,
 * whichever of the handled sample formats the decoder works in. FindDecoderForWaveTag picks the
 * codec id that Open takes. Decode then sends a packet and lets Receive drain and convert the
 * frames it yields. The context, frame and packet live from a successful Open to Close, which Open
 * also calls when a later step fails, so no half-built decoder remains.
 */
#include "platform/media/AudioDecoder.h"

#include "platform/media/WaveFormat.h"

#include <cmath>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

static void QuietFfmpegOnce()
{
    static std::once_flag once;
    // Damaged input is reported through our own results; the library's
    // console chatter would only repeat it.
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

int FindDecoderForWaveTag(WORD tag, int bits, int layer)
{
    AVCodecID id = AV_CODEC_ID_NONE;
    switch (tag) {
    case WAVE_FORMAT_PCM:
        id = bits == 8    ? AV_CODEC_ID_PCM_U8
             : bits == 16 ? AV_CODEC_ID_PCM_S16LE
             : bits == 24 ? AV_CODEC_ID_PCM_S24LE
             : bits == 32 ? AV_CODEC_ID_PCM_S32LE
                          : AV_CODEC_ID_NONE;
        break;
    case WAVE_FORMAT_IEEE_FLOAT:
        id = bits == 32 ? AV_CODEC_ID_PCM_F32LE : bits == 64 ? AV_CODEC_ID_PCM_F64LE : AV_CODEC_ID_NONE;
        break;
    case WAVE_FORMAT_ADPCM: id = AV_CODEC_ID_ADPCM_MS; break;
    case WAVE_FORMAT_IMA_ADPCM: id = AV_CODEC_ID_ADPCM_IMA_WAV; break;
    case WAVE_FORMAT_ALAW: id = AV_CODEC_ID_PCM_ALAW; break;
    case WAVE_FORMAT_MULAW: id = AV_CODEC_ID_PCM_MULAW; break;
    case WAVE_FORMAT_GSM610: id = AV_CODEC_ID_GSM_MS; break;
    case WAVE_FORMAT_MPEGLAYER3: id = AV_CODEC_ID_MP3; break;
    case WAVE_FORMAT_MPEG: id = layer == 1 ? AV_CODEC_ID_MP1 : layer == 3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_MP2; break;
    default: break;
    }
    // AV_CODEC_ID_NONE is 0, so 0 can't be confused with a real codec. The lookup also catches an
    // FFmpeg build without this decoder.
    if (id == AV_CODEC_ID_NONE || !avcodec_find_decoder(id))
        return 0;
    return static_cast<int>(id);
}

AudioDecoder::~AudioDecoder() { Close(); }

// FFmpeg's free calls set the pointers they are given to null, so Close can run twice or after a
// partly failed Open. Freeing the context also frees its extradata.
void AudioDecoder::Close()
{
    if (m_context)
        avcodec_free_context(&m_context);
    if (m_frame)
        av_frame_free(&m_frame);
    if (m_packet)
        av_packet_free(&m_packet);
    m_channels = 0;
}

bool AudioDecoder::Open(int codecId, int rate, int channels, int blockAlign, int bits, const BYTE* extra, int extraSize)
{
    QuietFfmpegOnce();
    Close();
    if (codecId == 0 || rate <= 0 || channels <= 0 || channels > 8)
        return false;
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet) {
        Close();
        return false;
    }
    m_context->sample_rate = rate;
    av_channel_layout_default(&m_context->ch_layout, channels);
    m_context->block_align = blockAlign;
    m_context->bits_per_coded_sample = bits;
    if (extra && extraSize > 0) {
        // FFmpeg requires extradata from its own allocator, with zeroed padding behind it because
        // bit readers may run past the end.
        m_context->extradata = static_cast<uint8_t*>(av_mallocz(extraSize + AV_INPUT_BUFFER_PADDING_SIZE));
        if (m_context->extradata) {
            std::memcpy(m_context->extradata, extra, extraSize);
            m_context->extradata_size = extraSize;
        }
    }
    if (avcodec_open2(m_context, codec, nullptr) < 0) {
        Close();
        return false;
    }
    m_channels = channels;
    return true;
}

// Needed after a jump within a stream, where an MPEG Layer III frame would otherwise borrow bits
// from frames at the old position.
void AudioDecoder::Flush()
{
    if (m_context)
        avcodec_flush_buffers(m_context);
}

static int16_t FloatToS16(double v)
{
    // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 gives 32768, one more than fits, hence
    // the clamp.
    long s = std::lrint(v * 32768.0);
    return static_cast<int16_t>(s > 32767 ? 32767 : s < -32768 ? -32768 : s);
}

bool AudioDecoder::Receive(std::vector<int16_t>& out)
{
    for (;;) {
        int r = avcodec_receive_frame(m_context, m_frame);
        // EAGAIN here means that the decoder wants more input: the normal end of the loop, even if
        // no frame came out. Decode can thus return true with nothing appended.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        int n = m_frame->nb_samples;
        int frameChannels = m_frame->ch_layout.nb_channels;
        int ch = m_channels;
        size_t base = out.size();
        // Filled with zeros first, so channels the frame lacks stay silent; surplus ones are
        // dropped. dst is taken after the resize, which may move the data.
        out.resize(base + size_t(n) * ch, 0);
        int16_t* dst = out.data() + base;
        auto fmt = static_cast<AVSampleFormat>(m_frame->format);
        bool planar = av_sample_fmt_is_planar(fmt);
        for (int c = 0; c < ch && c < frameChannels; ++c) {
            const uint8_t* plane = planar ? m_frame->extended_data[c] : m_frame->extended_data[0];
            int stride = planar ? 1 : frameChannels;
            for (int i = 0; i < n; ++i) {
                // For sample 5 of the second channel in stereo, planar data is read at index 5 of
                // plane 1, packed data at 5 * 2 + 1 = 11 of plane 0; both go to dst[11].
                size_t k = size_t(i) * stride + (planar ? 0 : c);
                int16_t v = 0;
                switch (av_get_packed_sample_fmt(fmt)) {
                case AV_SAMPLE_FMT_U8: v = static_cast<int16_t>((plane[k] - 128) << 8); break;
                case AV_SAMPLE_FMT_S16: v = reinterpret_cast<const int16_t*>(plane)[k]; break;
                // FFmpeg delivers 24-bit PCM in the upper bits of 32, so the shift suits both
                // widths.
                case AV_SAMPLE_FMT_S32:
                    v = static_cast<int16_t>(reinterpret_cast<const int32_t*>(plane)[k] >> 16);
                    break;
                case AV_SAMPLE_FMT_FLT: v = FloatToS16(reinterpret_cast<const float*>(plane)[k]); break;
                case AV_SAMPLE_FMT_DBL: v = FloatToS16(reinterpret_cast<const double*>(plane)[k]); break;
                default: break;
                }
                dst[size_t(i) * ch + c] = v;
            }
        }
        av_frame_unref(m_frame);
    }
}

bool AudioDecoder::Decode(const BYTE* data, int size, std::vector<int16_t>& out)
{
    if (!m_context || !data || size <= 0)
        return false;
    // The decoders read a little past the end of a packet: give them padding.
    if (av_new_packet(m_packet, size) < 0)
        return false;
    std::memcpy(m_packet->data, data, size);
    // avcodec_send_packet keeps its own reference to the data, so the packet can be released at
    // once and used for the next call.
    int r = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (r < 0 && r != AVERROR(EAGAIN))
        return false;
    return Receive(out);
}
