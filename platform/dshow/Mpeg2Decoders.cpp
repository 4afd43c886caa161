/*
 * Two transform filters that decode MPEG-2 video to YUY2 pictures and MPEG audio to 16-bit stereo
 * PCM. Input bytes go through CParsedDecoder, which cuts them into coded frames and hands each
 * decoded frame to a lambda in the filter's Transform; the lambda converts it and delivers it
 * downstream. The decoder opens itself on the first bytes and is closed by Stop, so a later run
 * begins with no leftovers. Transform and the closing in Stop both hold the filter lock, which
 * keeps the decoder from being closed while it decodes.
 */
#include "platform/dshow/Mpeg2Decoders.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/Bda.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/media/WaveFormat.h"
#include "platform/dshow/TransformFilter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A libavcodec decoder with the parser that cuts its elementary stream into frames.
class CParsedDecoder {
public:
    explicit CParsedDecoder(AVCodecID id) : m_id(id) {}
    ~CParsedDecoder() { Close(); }

    // Each decoded frame of the bytes to `take`.
    template <class Take>
    bool Decode(const BYTE* data, LONG size, Take take)
    {
        // m_context doubles as the mark of an open decoder: Open leaves it null on failure, so the
        // next call tries again.
        if (!m_context && !Open())
            return false;
        while (size > 0) {
            uint8_t* out = nullptr;
            int outSize = 0;
            // The parser keeps an unfinished frame between calls, so input may be split at any
            // byte. It may also use only part of the input, and the loop then offers it the rest.
            const int used = av_parser_parse2(m_parser, m_context, &out, &outSize, data, int(size), AV_NOPTS_VALUE,
                                              AV_NOPTS_VALUE, 0);
            if (used < 0)
                return false;
            data += used;
            size -= used;
            // The bytes were taken in, but no coded frame is complete yet.
            if (outSize == 0)
                continue;
            // The packet only borrows the parser's bytes. It has no buffer reference of its own,
            // so freeing the packet does not free them.
            m_packet->data = out;
            m_packet->size = outSize;
            // A frame the decoder refuses is skipped and the stream goes on with the next one.
            if (avcodec_send_packet(m_context, m_packet) < 0)
                continue;
            // One packet can give no picture or several, because the decoder may hold frames back
            // to put them in order. Draining it here also makes room for the next packet.
            while (avcodec_receive_frame(m_context, m_frame) == 0)
                take(*m_frame);
        }
        return true;
    }
    // Works on a decoder that is closed or only half opened, since these calls accept null. The
    // three av free calls clear their pointers themselves; av_parser_close does not, hence the
    // explicit reset.
    void Close()
    {
        av_parser_close(m_parser);
        m_parser = nullptr;
        avcodec_free_context(&m_context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
    }

private:
    bool Open()
    {
        const AVCodec* codec = avcodec_find_decoder(m_id);
        // Each step depends on the one before, so a missing codec or parser leaves m_context null
        // and the single test below catches it.
        m_parser = codec ? av_parser_init(m_id) : nullptr;
        m_context = m_parser ? avcodec_alloc_context3(codec) : nullptr;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_context || !m_packet || !m_frame || avcodec_open2(m_context, codec, nullptr) < 0) {
            Close();
            return false;
        }
        return true;
    }

    AVCodecID m_id;
    AVCodecParserContext* m_parser = nullptr;
    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
};

class CMcVideoDecoder final : public CTransformFilter {
public:
    CMcVideoDecoder() : CTransformFilter("MC Video", CLSID_McVideoDecoder) {}
    ~CMcVideoDecoder() override { sws_freeContext(m_scaler); }

    HRESULT Stop() override
    {
        {
            // The inner block gives the lock up again before the base class's Stop is called.
            std::lock_guard lock(FilterLock());
            m_decoder.Close();
        }
        return CTransformFilter::Stop();
    }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override
    {
        return type.majortype == MEDIATYPE_Video && type.subtype == MEDIASUBTYPE_MPEG2_VIDEO ? S_OK : S_FALSE;
    }
    // Offers the picture size and frame time of the input's header, or 352 x 288 at 25 frames a
    // second (400,000 units of 100 ns each) where the header does not give them.
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override
    {
        if (!input)
            return VFW_E_NOT_CONNECTED;
        LONG width = 352, height = 288;
        int64_t frame = kReferenceTimePerSecond / 25;
        // An MPEG2VIDEOINFO block begins with a VIDEOINFOHEADER2, and only that part is read, so
        // its size is enough for the test.
        if (input->formattype == FORMAT_MPEG2Video && input->pbFormat && input->cbFormat >= sizeof(VIDEOINFOHEADER2)) {
            const auto* info = reinterpret_cast<const VIDEOINFOHEADER2*>(input->pbFormat);
            // The height may be negative, which marks a top-down picture in a bitmap header; only
            // its magnitude matters here.
            if (info->bmiHeader.biWidth > 0 && info->bmiHeader.biHeight != 0)
                width = info->bmiHeader.biWidth, height = std::abs(info->bmiHeader.biHeight);
            if (info->AvgTimePerFrame > 0)
                frame = info->AvgTimePerFrame;
        }
        return MakeYuy2VideoType(width, height, frame, output);
    }
    HRESULT Transform(const BYTE* data, LONG size) override
    {
        std::lock_guard lock(FilterLock());
        // The size comes from the connected output type and not from the stream, so coded pictures
        // of another size are scaled to what the next filter agreed to.
        const AM_MEDIA_TYPE& type = OutputPin().ConnectionType();
        if (!type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER2))
            return VFW_E_NOT_CONNECTED;
        const BITMAPINFOHEADER& picture = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
        const int width = int(picture.biWidth), height = int(std::abs(picture.biHeight));
        // Stays S_OK when these bytes complete no picture, which is normal while the parser is
        // still gathering one.
        HRESULT result = S_OK;
        const bool decoded = m_decoder.Decode(data, size, [&](const AVFrame& frame) {
            // Returns the same scaler while sizes and pixel format stay the same and replaces it
            // when the stream changes them, so the result must be stored back each time.
            m_scaler = sws_getCachedContext(m_scaler, frame.width, frame.height, AVPixelFormat(frame.format), width,
                                            height, AV_PIX_FMT_YUYV422, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!m_scaler)
                return;
            // YUY2 packs two bytes per pixel into a single plane: 352 x 288 takes 202,752 bytes in
            // rows of 704.
            m_picture.resize(size_t(2 * width * height));
            uint8_t* planes[1] = {m_picture.data()};
            const int strides[1] = {2 * width};
            sws_scale(m_scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
            result = DeliverSample(m_picture.data(), LONG(m_picture.size()));
        });
        // E_FAIL means that the decoder could not be opened or the parser failed, not that a
        // single frame was bad.
        return decoded ? result : E_FAIL;
    }

private:
    CParsedDecoder m_decoder{AV_CODEC_ID_MPEG2VIDEO};
    SwsContext* m_scaler = nullptr;
    std::vector<BYTE> m_picture;
};

class CMcAudioDecoder final : public CTransformFilter {
public:
    CMcAudioDecoder() : CTransformFilter("MC Audio", CLSID_McAudioDecoder) {}

    HRESULT Stop() override
    {
        {
            std::lock_guard lock(FilterLock());
            m_decoder.Close();
            m_position = 0;
        }
        return CTransformFilter::Stop();
    }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override
    {
        return type.majortype == MEDIATYPE_Audio &&
                       (type.subtype == MEDIASUBTYPE_MPEG1Payload || type.subtype == MEDIASUBTYPE_MPEG2_AUDIO)
                   ? S_OK
                   : S_FALSE;
    }
    // The output type is the same for every input: Resample brings any rate and channel count to
    // this one format, so the input's own format block is not read.
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override
    {
        if (!input)
            return VFW_E_NOT_CONNECTED;
        *output = AM_MEDIA_TYPE{};
        output->majortype = MEDIATYPE_Audio;
        output->subtype = MEDIASUBTYPE_PCM;
        output->formattype = FORMAT_WaveFormatEx;
        // Two channels of two bytes each. The wave header below must say the same in nBlockAlign
        // and, times the rate, in nAvgBytesPerSec.
        output->lSampleSize = 4;
        output->cbFormat = sizeof(WAVEFORMATEX);
        // Task memory, because the block passes to the output record and FreeMediaType releases it
        // with CoTaskMemFree.
        output->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
        if (!output->pbFormat)
            return E_OUTOFMEMORY;
        WAVEFORMATEX wave{};
        wave.wFormatTag = 1;
        wave.nChannels = 2;
        wave.nSamplesPerSec = kMpegAudioDecoderRate;
        wave.wBitsPerSample = 16;
        wave.nBlockAlign = 4;
        wave.nAvgBytesPerSec = 4 * kMpegAudioDecoderRate;
        std::memcpy(output->pbFormat, &wave, sizeof wave);
        return S_OK;
    }
    HRESULT Transform(const BYTE* data, LONG size) override
    {
        std::lock_guard lock(FilterLock());
        HRESULT result = S_OK;
        const bool decoded = m_decoder.Decode(data, size, [&](const AVFrame& frame) {
            Resample(frame);
            // Resample leaves nothing for a frame without a rate, channels or samples. The vector
            // counts 16-bit values, hence twice as many bytes.
            if (!m_pcm.empty())
                result = DeliverSample(reinterpret_cast<const BYTE*>(m_pcm.data()), LONG(m_pcm.size() * 2));
        });
        return decoded ? result : E_FAIL;
    }

private:
    // The frame as interleaved stereo at the output rate (linear steps between the coded samples).
    void Resample(const AVFrame& frame)
    {
        m_pcm.clear();
        const int channels = frame.ch_layout.nb_channels;
        if (frame.sample_rate <= 0 || channels <= 0 || frame.nb_samples <= 0)
            return;
        auto sample = [&](int channel, int index) -> double {
            // A mono frame answers channel 1 with channel 0, so both outputs carry the same sound.
            // From more than two channels only the first two are used.
            channel = std::min(channel, channels - 1);
            // Interpolation asks for the sample after the last one at the frame's end; the clamp
            // repeats the last one there and does not read past the plane.
            index = std::clamp(index, 0, frame.nb_samples - 1);
            // The formats ending in P keep one plane per channel. The others interleave the
            // channels in plane 0: in stereo, index 3 of channel 1 is element 7. Float samples are
            // scaled to the 16-bit range, and other formats come out as silence.
            switch (AVSampleFormat(frame.format)) {
            case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(frame.data[channel])[index];
            case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(frame.data[0])[index * channels + channel];
            case AV_SAMPLE_FMT_FLTP: return reinterpret_cast<const float*>(frame.data[channel])[index] * 32767.0;
            case AV_SAMPLE_FMT_FLT:
                return reinterpret_cast<const float*>(frame.data[0])[index * channels + channel] * 32767.0;
            default: return 0;
            }
        };
        // Coded samples per output sample: a source at half the output rate has a step of 0.5, so
        // a frame of 1152 samples gives 2304 pairs.
        const double step = double(frame.sample_rate) / kMpegAudioDecoderRate;
        const double end = m_position + frame.nb_samples;
        for (; m_position < end; m_position += step) {
            // The place within this frame, counted from its first sample. At 2.25 the output is
            // 0.75 of sample 2 plus 0.25 of sample 3.
            const double at = m_position - (end - frame.nb_samples);
            const int i = int(std::floor(at));
            const double f = at - i;
            for (int c = 0; c < 2; ++c) {
                const double v = sample(c, i) * (1 - f) + sample(c, i + 1) * f;
                // Float audio may go beyond full scale: 1.2 becomes 39,320, which would wrap in 16
                // bits, so it is held at 32,767.
                m_pcm.push_back(int16_t(std::clamp(std::lround(v), -32768L, 32767L)));
            }
        }
    }

    CParsedDecoder m_decoder{AV_CODEC_ID_MP2};
    std::vector<int16_t> m_pcm;
    double m_position = 0;
};

} // namespace

// The filter classes are local to this source, so other code creates them through these class IDs,
// and only once this has run.
void RegisterMpeg2DecoderClasses()
{
    CoRegisterInProcessClass(CLSID_McVideoDecoder, &MakeGraphObject<CMcVideoDecoder>);
    CoRegisterInProcessClass(CLSID_McAudioDecoder, &MakeGraphObject<CMcAudioDecoder>);
}
