/*
 * Encodes numbered test pictures and a sine tone into an MPEG-2 program stream with libavcodec and
 * libavformat, and hands the bytes to a filter's output pin. Run opens the encoder with the
 * present settings and starts the clock; each due time then leads through DeliverDue to one
 * EncodeFrame and at most one delivery. The filter lock guards the encoder against a change of
 * settings and is released before the pin is called. The device class at the end lists such a card
 * with the enumerator and pulls its plug when it is destroyed.
 */
#include "platform/dshow/SimulatedEncoderCard.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/CaptureOutputPin.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/SimulatedCaptureSource.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

constexpr LONG kCardNtscM = AnalogVideo_NTSC_M, kCardPalB = AnalogVideo_PAL_B;
// Size of the buffer libavformat collects output in before it calls WriteOut.
constexpr size_t kCardAvioBlock = 4096;

} // namespace

// ---- the encoder: pictures and tone into a program stream --------------------------------

class CSimulatedEncoderCard::Encoder {
public:
    ~Encoder() { Close(); }

    // Begins a fresh stream with timestamps from zero. On failure the parts already made stay
    // until the next Close, and EncodeFrame may be called only after a success.
    bool Open(const EncoderSettings& settings, LONG standard, double toneHz)
    {
        Close();
        m_size = EncoderPictureSize(settings.resolutionCode, standard);
        if (m_size.cx <= 0 || m_size.cy <= 0)
            m_size = EncoderPictureSize(settings.resolutionCode, kCardPalB);
        m_pal = standard != kCardNtscM;
        m_sampleRate = EncoderSampleRate(settings.sampleRateCode);
        m_toneHz = toneHz;
        if (avformat_alloc_output_context2(&m_format, nullptr, "vob", nullptr) < 0 || !m_format)
            return false;
        m_avioBuffer = static_cast<uint8_t*>(av_malloc(kCardAvioBlock));
        // The Encoder's own address goes in as the opaque pointer that WriteOut casts back, so the
        // object must not move while open. No read or seek callback is given, and seekable 0 keeps
        // the muxer from going back to patch earlier bytes.
        m_format->pb = avio_alloc_context(m_avioBuffer, int(kCardAvioBlock), 1, this, nullptr, &Encoder::WriteOut,
                                          nullptr);
        if (!m_format->pb)
            return false;
        m_format->pb->seekable = 0;
        // Video must be opened before audio: the order makes them streams 0 and 1, the indices
        // EncodeFrame passes to Send. A bit rate unit is 2,700 bits a second, so 1,000 units ask
        // for 2.7 Mbit/s.
        return OpenVideo(int64_t(settings.bitRateUnits) * 2700) && OpenAudio() &&
               avformat_write_header(m_format, nullptr) >= 0;
    }

    // Also works on a half-opened or never opened encoder, since the free functions accept null.
    // The encoders are not drained and no trailer is written, so pictures still held back are
    // dropped.
    void Close()
    {
        avcodec_free_context(&m_video);
        avcodec_free_context(&m_audio);
        av_frame_free(&m_picture);
        av_frame_free(&m_sound);
        av_packet_free(&m_packet);
        sws_freeContext(m_scaler);
        m_scaler = nullptr;
        if (m_format) {
            if (m_format->pb) {
                // Frees the buffer through the context, not through m_avioBuffer, because
                // libavformat may have replaced the one it was given.
                av_freep(&m_format->pb->buffer);
                avio_context_free(&m_format->pb);
            }
            avformat_free_context(m_format);
            m_format = nullptr;
        }
        m_avioBuffer = nullptr;
        m_frameIndex = 0, m_samplesDone = 0, m_samplesDue = 0;
        m_out.clear();
    }

    // One frame of pictures and its share of the tone; the stream bytes made in `out`.
    bool EncodeFrame(uint32_t number, std::vector<BYTE>* out)
    {
        if (!m_format)
            return false;
        std::vector<BYTE> rgb;
        CSimulatedCaptureSource::DrawFrame(number, m_size.cx, m_size.cy, rgb);
        const uint8_t* planes[1] = {rgb.data()};
        const int strides[1] = {3 * m_size.cx};
        // The encoder may still hold a reference to the last picture, for instance while it
        // reorders B-frames; this gives the frame a buffer of its own before it is overwritten.
        if (av_frame_make_writable(m_picture) < 0)
            return false;
        sws_scale(m_scaler, planes, strides, 0, m_size.cy, m_picture->data, m_picture->linesize);
        // Timestamps count from the last Open, whereas the number drawn into the picture is the
        // card's m_frames, which Run does not set back.
        m_picture->pts = m_frameIndex++;
        if (!Send(m_video, m_picture, 0))
            return false;
        // The tone up to the end of this frame, in whole encoder frames.
        m_samplesDue = m_frameIndex * m_sampleRate * (m_pal ? 1000 : 1001) / (m_pal ? 25000 : 30000);
        // Sends only whole blocks and leaves the rest for a later picture. At 48 kHz PAL a picture
        // is worth 1,920 samples and an MP2 block holds 1,152: after picture 1 one block fits,
        // after picture 2 (3,840 due) two more do, making 3,456. Computing the due count from the
        // frame index keeps rounding from adding up at 1,601.6 samples per NTSC picture.
        while (m_samplesDone + m_audio->frame_size <= m_samplesDue) {
            if (av_frame_make_writable(m_sound) < 0)
                return false;
            auto* left = reinterpret_cast<int16_t*>(m_sound->data[0]);
            for (int i = 0; i < m_audio->frame_size; ++i) {
                // Time runs on from the samples already sent, so the sine continues without a jump
                // between blocks.
                const double t = double(m_samplesDone + i) / m_sampleRate;
                const auto v = int16_t(std::lround(8000 * std::sin(2 * std::numbers::pi * m_toneHz * t)));
                left[2 * i] = left[2 * i + 1] = v;
            }
            m_sound->pts = m_samplesDone;
            m_samplesDone += m_audio->frame_size;
            if (!Send(m_audio, m_sound, 1))
                return false;
        }
        // Pushes a partly filled buffer out to WriteOut now; otherwise those bytes would wait for
        // a later picture. The result can still be empty while the encoder or the muxer holds
        // packets back.
        avio_flush(m_format->pb);
        // The swap hands over the bytes without a copy; the clear then discards whatever the
        // caller's vector held before.
        out->swap(m_out);
        m_out.clear();
        return true;
    }

private:
    bool OpenVideo(int64_t bitRate)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG2VIDEO);
        AVStream* stream = codec ? avformat_new_stream(m_format, nullptr) : nullptr;
        m_video = stream ? avcodec_alloc_context3(codec) : nullptr;
        // Each step above yields null if the one before failed, so this one test covers a missing
        // encoder, stream or context.
        if (!m_video)
            return false;
        m_video->width = m_size.cx;
        m_video->height = m_size.cy;
        m_video->time_base = m_pal ? AVRational{1, 25} : AVRational{1001, 30000};
        m_video->framerate = {m_video->time_base.den, m_video->time_base.num};
        m_video->pix_fmt = AV_PIX_FMT_YUV420P;
        m_video->bit_rate = bitRate > 0 ? bitRate : 6'000'000;
        // Equal minimum and maximum rates ask the encoder for a constant bit rate.
        m_video->rc_max_rate = m_video->bit_rate;
        m_video->rc_min_rate = m_video->bit_rate;
        // Half a second of bits, up to the cap: 2.7 Mbit/s gives 1,350,000, while 6 Mbit/s would
        // give 3,000,000 and is held to 1,835,008.
        m_video->rc_buffer_size = int(std::min<int64_t>(m_video->bit_rate / 2, 1'835'008));
        m_video->gop_size = 15;
        m_video->max_b_frames = 2;
        // Pixel shape that shows any picture size as 4:3. For 720x576 it is 2304:2160, or 16:15,
        // so 720 pixels appear as wide as 768 square ones.
        m_video->sample_aspect_ratio = {4 * m_size.cy, 3 * m_size.cx};
        if (m_format->oformat->flags & AVFMT_GLOBALHEADER)
            m_video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(m_video, codec, nullptr) < 0)
            return false;
        // Copied after avcodec_open2, because opening fills in values, such as the extra data,
        // that the muxer needs.
        avcodec_parameters_from_context(stream->codecpar, m_video);
        stream->time_base = m_video->time_base;
        m_picture = av_frame_alloc();
        m_packet = av_packet_alloc();
        if (!m_picture || !m_packet)
            return false;
        // Format and size must be set before av_frame_get_buffer, which works out the planes from
        // them.
        m_picture->format = AV_PIX_FMT_YUV420P;
        m_picture->width = m_size.cx;
        m_picture->height = m_size.cy;
        m_scaler = sws_getContext(m_size.cx, m_size.cy, AV_PIX_FMT_RGB24, m_size.cx, m_size.cy, AV_PIX_FMT_YUV420P,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr);
        return m_scaler && av_frame_get_buffer(m_picture, 0) >= 0;
    }

    bool OpenAudio()
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP2);
        AVStream* stream = codec ? avformat_new_stream(m_format, nullptr) : nullptr;
        m_audio = stream ? avcodec_alloc_context3(codec) : nullptr;
        if (!m_audio)
            return false;
        m_audio->sample_rate = m_sampleRate;
        m_audio->sample_fmt = AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&m_audio->ch_layout, 2);
        m_audio->bit_rate = 224'000;
        // One tick per sample, so EncodeFrame can use its sample count as the timestamp.
        m_audio->time_base = {1, m_sampleRate};
        if (avcodec_open2(m_audio, codec, nullptr) < 0)
            return false;
        avcodec_parameters_from_context(stream->codecpar, m_audio);
        stream->time_base = m_audio->time_base;
        m_sound = av_frame_alloc();
        if (!m_sound)
            return false;
        m_sound->format = AV_SAMPLE_FMT_S16;
        // The block length is known only once the encoder is open.
        m_sound->nb_samples = m_audio->frame_size;
        av_channel_layout_copy(&m_sound->ch_layout, &m_audio->ch_layout);
        m_sound->sample_rate = m_sampleRate;
        return av_frame_get_buffer(m_sound, 0) >= 0;
    }

    bool Send(AVCodecContext* codec, AVFrame* frame, int streamIndex)
    {
        if (avcodec_send_frame(codec, frame) < 0)
            return false;
        // One frame may yield no packet or several: with B-frames the encoder waits for later
        // pictures before it can emit earlier ones.
        while (avcodec_receive_packet(codec, m_packet) == 0) {
            m_packet->stream_index = streamIndex;
            // The stream's time base set at opening is only a wish; avformat_write_header may
            // choose another, so timestamps are converted to whatever the stream has now.
            av_packet_rescale_ts(m_packet, codec->time_base, m_format->streams[streamIndex]->time_base);
            // The muxer takes over the packet's data and leaves m_packet blank, ready for the next
            // round.
            if (av_interleaved_write_frame(m_format, m_packet) < 0)
                return false;
        }
        return true;
    }

    static int WriteOut(void* opaque, uint8_t* data, int size)
    {
        auto* self = static_cast<Encoder*>(opaque);
        self->m_out.insert(self->m_out.end(), data, data + size);
        return size;
    }

    AVFormatContext* m_format = nullptr;
    uint8_t* m_avioBuffer = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_audio = nullptr;
    AVFrame* m_picture = nullptr;
    AVFrame* m_sound = nullptr;
    AVPacket* m_packet = nullptr;
    SwsContext* m_scaler = nullptr;
    SIZE m_size{};
    bool m_pal = true;
    int m_sampleRate = 48000;
    double m_toneHz = 1000;
    int64_t m_frameIndex = 0, m_samplesDone = 0, m_samplesDue = 0;
    std::vector<BYTE> m_out;
};

// ---- the card ----------------------------------------------------------------------------

CSimulatedEncoderCard::CSimulatedEncoderCard(SimulatedEncoderSetup setup)
    : CEncoderCardFilter("Simulated MPEG Encoder", CLSID_SimulatedEncoderCard), m_setup(std::move(setup)),
      m_encoder(std::make_unique<Encoder>()), m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
{
    // Attached in the body, when the members exist, because a plug already pulled calls Unplug
    // immediately.
    if (m_setup.plug)
        m_setup.plug->Attach(this, [this] { Unplug(); });
}

CSimulatedEncoderCard::~CSimulatedEncoderCard()
{
    // Detaching first waits for an unplug in progress and keeps later ones from reaching a dying
    // object. The clock is then stopped before the members go, since its job uses the encoder.
    if (m_setup.plug)
        m_setup.plug->Detach(this);
    m_clock.Stop();
}

HRESULT CSimulatedEncoderCard::get_AvailableTVFormats(LONG* standards)
{
    if (!standards)
        return E_POINTER;
    *standards = kCardNtscM | kCardPalB;
    return S_OK;
}

// The encoder takes another standard while it is stopped; it draws PAL-B for any it does not know.
HRESULT CSimulatedEncoderCard::put_TVFormat(LONG standard)
{
    if (standard == 0)
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    // The encoder reads the standard in the Open of the next Run; a stream already open keeps its
    // picture size and time base.
    m_setup.standard = standard;
    return S_OK;
}

HRESULT CSimulatedEncoderCard::get_TVFormat(LONG* standard)
{
    if (!standard)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    *standard = m_setup.standard;
    return S_OK;
}

HRESULT CSimulatedEncoderCard::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedEncoderCard::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    // No pictures are made while paused. The following Run opens the encoder anew, so the stream
    // starts over instead of continuing.
    m_clock.Stop();
    return hr;
}

HRESULT CSimulatedEncoderCard::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    // A repeated Run leaves the open stream alone, and an unplugged card changes state without
    // starting its clock.
    if (m_unplugged || m_clock.Running())
        return hr;
    {
        std::lock_guard lock(FilterLock());
        if (!m_encoder->Open(m_settings, m_setup.standard, m_setup.toneHz))
            return E_FAIL;
        m_runStart = GraphClockTime();
    }
    m_clock.Start(m_runStart);
    return hr;
}

// Makes the picture for one due time and returns the next due time, or -1 once the card is
// unplugged or the encoding fails.
REFERENCE_TIME CSimulatedEncoderCard::DeliverDue(REFERENCE_TIME due)
{
    if (m_unplugged)
        return -1;
    std::vector<BYTE> stream;
    {
        std::lock_guard lock(FilterLock());
        if (!m_encoder->EncodeFrame(m_frames, &stream))
            return -1;
        ++m_frames;
    }
    // Without a connection the picture is still encoded and counted, and its bytes are dropped.
    if (!stream.empty() && m_pin->IsConnected())
        m_pin->Deliver(stream.data(), LONG(stream.size()));
    // Counts from the due time, not from the present, so late calls do not add up to a drift.
    return due + (m_setup.standard == kCardNtscM ? 333'667 : 400'000);
}

void CSimulatedEncoderCard::Unplug()
{
    // The exchange lets only the first call through, so the graph is told once.
    if (m_unplugged.exchange(true))
        return;
    // The casts choose one of the filter's several IUnknown bases, and the final 0 says that the
    // device was removed.
    NotifyEvent(EC_DEVICE_LOST, LONG_PTR(static_cast<IUnknown*>(static_cast<IBaseFilter*>(this))), 0);
}

// ---- the device ------------------------------------------------------------------------

CSimulatedEncoderCardDevice::CSimulatedEncoderCardDevice(std::string friendlyName, int serial,
                                                         SimulatedEncoderSetup setup)
{
    char tail[32];
    std::snprintf(tail, sizeof tail, "7&3b20d41&0&%04d", serial);
    const std::string instance = std::string("USB\\VID_0CCD&PID_0039&MI_00\\") + tail;
    const std::string path = std::string("\\\\?\\usb#vid_0ccd&pid_0039&mi_00#") + tail + "#" + [] {
        std::string g = GuidToString(AM_KSCATEGORY_CAPTURE);
        for (char& c : g)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return g;
    }() + "\\global";
    m_displayName = "@device:pnp:" + path;
    // Has to precede the registration, whose maker copies the setup; the copies keep the plug
    // alive after this device object is gone.
    setup.plug = m_plug;
    m_entry = RegisterCaptureDevice({CLSID_VideoInputDeviceCategory,
                                     m_displayName,
                                     friendlyName,
                                     CLSID_SimulatedEncoderCard,
                                     [setup](REFIID iid, void** object) -> HRESULT {
                                         auto* card = new CSimulatedEncoderCard(setup);
                                         const HRESULT hr = card->QueryInterface(iid, object);
                                         card->Release();
                                         return hr;
                                     },
                                     {{"DevicePath", path}, {"Description", friendlyName}}});
    m_interfaceKey = EnterDeviceInterfaceRecords(AM_KSCATEGORY_CAPTURE, path, friendlyName, instance);
}

CSimulatedEncoderCardDevice::~CSimulatedEncoderCardDevice()
{
    UnregisterCaptureDevice(m_entry);
    RemoveDeviceClassKey(m_interfaceKey);
    // Cards still open learn of the loss here, after the entry has left the list.
    m_plug->Unplug();
}

void RegisterSimulatedEncoderCardClass()
{
    CoRegisterInProcessClass(CLSID_SimulatedEncoderCard, &MakeGraphObject<CSimulatedEncoderCard>);
}
