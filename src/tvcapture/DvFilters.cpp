/*
 * Builds the DirectShow filters that split, decode, join, store and measure DV streams, and
 * registers their classes by CLSID. Samples enter through an input pin's callback or Transform and
 * are worked on in the same call. The AVI and wave filters write a file themselves: they ask the
 * file writer connected behind them for its name and open it on the first sample. Decoders, muxers
 * and files open when first needed and are closed in Stop, so that a later run starts afresh. The
 * statistics filter counts frames, cuts them to a range and spreads them over segment files.
 */
#include "tvcapture/DvFilters.h"

#include "export/MovieFileWriter.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "platform/dshow/BdaPins.h"
#include "platform/dshow/DvInterfaces.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/dshow/ReferenceClock.h"
#include "tvcapture/DShowHelpers.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

// ---- shared media types ------------------------------------------------------------------

constexpr LONG kDvWidth = 720;
// Stands in where a connected sound type brings no full WAVEFORMATEX. The fields hang together: 4
// bytes a sample frame times 48000 a second make 192000.
constexpr WAVEFORMATEX kDvSound = {WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
// clang-format off
inline constexpr GUID MEDIASUBTYPE_Avi = {0xE436EB88, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr GUID MEDIASUBTYPE_WAVE = {0xE436EB8B, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
// clang-format on

AM_MEDIA_TYPE DvVideoType(LONG height)
{
    // The format block comes from CoTaskMemAlloc and belongs to whoever receives the type. A
    // height of 576 gives the PAL type, every other height the NTSC one.
    AM_MEDIA_TYPE type = bda::MakeMediaType(MEDIATYPE_Video, MEDIASUBTYPE_dvsd);
    type.lSampleSize = ULONG(height == 576 ? kDvFrameBytesPal : kDvFrameBytesNtsc);
    type.formattype = FORMAT_VideoInfo;
    type.cbFormat = sizeof(VIDEOINFOHEADER);
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(VIDEOINFOHEADER)));
    if (type.pbFormat) {
        VIDEOINFOHEADER info{};
        // In units of 100 ns: 400000 for 25 frames a second, and 333667 for 1001/30000 s, which is
        // 333666.7 rounded.
        info.AvgTimePerFrame = height == 576 ? kReferenceTimePerSecond / 25 : 333667;
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kDvWidth;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biSizeImage = type.lSampleSize;
        std::memcpy(type.pbFormat, &info, sizeof info);
    } else {
        // Without memory the size goes to 0 too, since readers of a type test cbFormat before they
        // follow pbFormat.
        type.cbFormat = 0;
    }
    return type;
}

AM_MEDIA_TYPE DvSoundType()
{
    AM_MEDIA_TYPE type = bda::MakeMediaType(MEDIATYPE_Audio, MEDIASUBTYPE_PCM);
    type.lSampleSize = kDvSound.nBlockAlign;
    type.formattype = FORMAT_WaveFormatEx;
    type.pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    type.cbFormat = type.pbFormat ? sizeof(WAVEFORMATEX) : 0;
    if (type.pbFormat)
        std::memcpy(type.pbFormat, &kDvSound, sizeof kDvSound);
    return type;
}

// Interleaved is let in beside plain video, because such frames have the same DV layout with the
// sound inside. Frame size and format block stay unread.
bool IsDvVideo(const AM_MEDIA_TYPE& type)
{
    return (type.majortype == MEDIATYPE_Video || type.majortype == MEDIATYPE_Interleaved) &&
           type.subtype == MEDIASUBTYPE_dvsd;
}
bool IsPcm(const AM_MEDIA_TYPE& type) { return type.majortype == MEDIATYPE_Audio && type.subtype == MEDIASUBTYPE_PCM; }

// ---- DV splitter -------------------------------------------------------------------------

// The sound of DV frames through libavformat's dv demuxer, fed one frame
// at a time through a custom reader.
class CDvSoundReader {
public:
    ~CDvSoundReader() { Close(); }

    // The frame's sound as 16-bit interleaved samples (empty when none).
    std::vector<BYTE> SoundOf(const BYTE* frame, size_t size)
    {
        // The frame must be in place before Open, because opening the demuxer already reads from
        // it through Read. It is copied, so the caller's buffer is not needed after the call.
        m_pending.assign(frame, frame + size);
        m_readAt = 0;
        std::vector<BYTE> sound;
        if (!m_format && !Open())
            return sound;
        // The end of each frame reaches libavformat as the end of the file. Unless that mark is
        // cleared here, the demuxer would not get to read the next frame.
        m_format->pb->eof_reached = 0;
        m_format->pb->error = 0;
        AVPacket* packet = av_packet_alloc();
        // The frame gives its video packet first, then its sound from the
        // demuxer's queue; a third read would need the next frame.
        for (int read = 0; read < 2 && packet && av_read_frame(m_format, packet) >= 0; ++read) {
            const AVStream* stream = m_format->streams[packet->stream_index];
            if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                sound.insert(sound.end(), packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
        return sound;
    }
    void Close()
    {
        // The format context goes first, as it still points at the I/O context. With
        // AVFMT_FLAG_CUSTOM_IO set, avformat_close_input leaves that one alone, so it is freed
        // here.
        if (m_format)
            avformat_close_input(&m_format);
        if (m_io) {
            // The buffer is freed through the context and not through the pointer Open allocated,
            // since libavformat may have put another buffer in its place.
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

private:
    static constexpr int kReadBytes = 32768;

    bool Open()
    {
        BYTE* buffer = static_cast<BYTE*>(av_malloc(kReadBytes));
        m_io = buffer ? avio_alloc_context(buffer, kReadBytes, 0, this, &CDvSoundReader::Read, nullptr, nullptr)
                      : nullptr;
        if (!m_io) {
            av_free(buffer);
            return false;
        }
        m_format = avformat_alloc_context();
        if (!m_format) {
            Close();
            return false;
        }
        m_format->pb = m_io;
        m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (avformat_open_input(&m_format, nullptr, av_find_input_format("dv"), nullptr) < 0) {
            m_format = nullptr; // freed by the failed open
            Close();
            return false;
        }
        return true;
    }
    // Hands out the pending frame in pieces and reports the end once it is used up. Asked for
    // 32768 bytes at a time, a PAL frame of 144000 gives four full pieces and then 12928.
    static int Read(void* opaque, uint8_t* target, int size)
    {
        auto* self = static_cast<CDvSoundReader*>(opaque);
        const size_t left = self->m_pending.size() - self->m_readAt;
        if (left == 0)
            return AVERROR_EOF;
        const size_t bytes = std::min(left, size_t(size));
        std::memcpy(target, self->m_pending.data() + self->m_readAt, bytes);
        self->m_readAt += bytes;
        return int(bytes);
    }

    std::vector<BYTE> m_pending;
    size_t m_readAt = 0;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_format = nullptr;
};

// Passes each DV frame on unchanged as video and takes the sound out of it for a second pin. Both
// leave within the call that brought the frame, so the input's data need not be kept.
class CDvSplitterFilter final : public CBaseFilter {
public:
    CDvSplitterFilter()
        : CBaseFilter("DV Splitter", CLSID_DVSplitter),
          m_input(
              *this, "Input", [](const AM_MEDIA_TYPE& type) { return IsDvVideo(type); },
              [this](const BYTE* data, LONG size) { return Split(data, size); }),
          m_video(*this, "DVVidOut0", DvVideoType(576)), m_sound(*this, "AudOut00", DvSoundType())
    {
    }

    int PinCount() override { return 3; }
    CBasePin* PinAt(int index) override
    {
        CBasePin* pins[] = {&m_input, &m_video, &m_sound};
        return index >= 0 && index < 3 ? pins[index] : nullptr;
    }
    HRESULT Stop() override
    {
        {
            std::lock_guard lock(FilterLock());
            m_reader.Close();
        }
        return CBaseFilter::Stop();
    }

private:
    // Frames that arrive while the filter is not running, such as during a pause, are refused with
    // S_FALSE. The results of both deliveries are dropped, so a video output that fails does not
    // keep the sound back.
    HRESULT Split(const BYTE* data, LONG size)
    {
        if (State() != State_Running)
            return S_FALSE;
        std::lock_guard lock(FilterLock());
        if (m_video.IsConnected())
            m_video.Deliver(data, size);
        if (m_sound.IsConnected()) {
            const std::vector<BYTE> sound = m_reader.SoundOf(data, size_t(size));
            if (!sound.empty())
                m_sound.Deliver(sound.data(), LONG(sound.size()));
        }
        return S_OK;
    }

    bda::CCallbackInputPin m_input;
    bda::CTypedOutputPin m_video, m_sound;
    CDvSoundReader m_reader;
};

// ---- DV video decoder --------------------------------------------------------------------

// DV frames into YUY2 pictures for the preview: of the frame's size, or
// of a half, a quarter or an eighth of it, half being where it starts.
class CDvVideoDecoderFilter final : public CTransformFilter, public IIPDVDec {
public:
    CDvVideoDecoderFilter() : CTransformFilter("DV Video Decoder", CLSID_DVVideoDecoder) {}
    ~CDvVideoDecoderFilter() override { Close(); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        // IIPDVDec is a second base with an address of its own, hence the cast before the pointer
        // is stored. The reference added here belongs to the caller.
        if (object && iid == IID_IIPDVDec) {
            *object = static_cast<IIPDVDec*>(this);
            AddRef();
            return S_OK;
        }
        return CTransformFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }

    HRESULT get_IPDisplay(int* resolution) override
    {
        if (!resolution)
            return E_POINTER;
        *resolution = m_resolution;
        return S_OK;
    }
    HRESULT put_IPDisplay(int resolution) override
    {
        // The values follow one another from DVRESOLUTION_FULL to DVRESOLUTION_DC, which this
        // range test and the shift in GetOutputType both rely on.
        if (resolution < DVRESOLUTION_FULL || resolution > DVRESOLUTION_DC)
            return E_INVALIDARG;
        // The picture size was settled when the output connected, so a change now would no longer
        // match the type the receiver agreed to.
        if (OutputPin().IsConnected())
            return VFW_E_ALREADY_CONNECTED;
        m_resolution = resolution;
        return S_OK;
    }

    HRESULT Stop() override
    {
        {
            std::lock_guard lock(FilterLock());
            Close();
        }
        return CTransformFilter::Stop();
    }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE& type) override { return IsDvVideo(type) ? S_OK : S_FALSE; }
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override
    {
        if (!input)
            return VFW_E_NOT_CONNECTED;
        // The system is told from the sample size of the input type; whatever is not the NTSC size
        // counts as PAL.
        const LONG frameHeight = input->lSampleSize == ULONG(kDvFrameBytesNtsc) ? 480 : 576;
        // The distance from DVRESOLUTION_FULL is the number of halvings. The starting value shifts
        // by 1 and makes 360 by 288 out of 720 by 576; DVRESOLUTION_DC shifts by 3 and makes 90 by
        // 72.
        const int shift = m_resolution - DVRESOLUTION_FULL;
        const LONG width = kDvWidth >> shift, height = frameHeight >> shift;
        return MakeYuy2VideoType(width, height, frameHeight == 576 ? kReferenceTimePerSecond / 25 : 333667, output);
    }
    // Decodes one frame, scales it to the size of the connected output type and delivers it. The
    // filter lock is held throughout, which keeps Stop from freeing the decoder in the middle.
    HRESULT Transform(const BYTE* data, LONG size) override
    {
        std::lock_guard lock(FilterLock());
        const AM_MEDIA_TYPE& type = OutputPin().ConnectionType();
        if (!type.pbFormat || type.cbFormat < sizeof(VIDEOINFOHEADER2))
            return VFW_E_NOT_CONNECTED;
        const BITMAPINFOHEADER& picture = reinterpret_cast<const VIDEOINFOHEADER2*>(type.pbFormat)->bmiHeader;
        const int width = int(picture.biWidth), height = int(std::abs(picture.biHeight));
        if (!m_context && !Open())
            return E_FAIL;
        m_packet->data = const_cast<BYTE*>(data);
        m_packet->size = int(size);
        // Each DV frame is coded on its own, so a packet yields its picture at once. A frame that
        // does not decode is skipped with S_FALSE, and the next one is tried as usual.
        if (avcodec_send_packet(m_context, m_packet) < 0 || avcodec_receive_frame(m_context, m_frame) < 0)
            return S_FALSE;
        // The scaler is reused while sizes and pixel format stay the same. At full width nothing
        // has to be resized and point sampling will do; a smaller picture averages the pixels it
        // merges.
        m_scaler = sws_getCachedContext(m_scaler, m_frame->width, m_frame->height, AVPixelFormat(m_frame->format),
                                        width, height, AV_PIX_FMT_YUYV422,
                                        width == m_frame->width ? SWS_POINT : SWS_AREA, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return E_FAIL;
        // YUY2 takes 2 bytes a pixel: 360 by 288 gives rows of 720 bytes and 207360 bytes in all.
        m_picture.resize(size_t(2 * width * height));
        uint8_t* planes[1] = {m_picture.data()};
        const int strides[1] = {2 * width};
        sws_scale(m_scaler, m_frame->data, m_frame->linesize, 0, m_frame->height, planes, strides);
        return DeliverSample(m_picture.data(), LONG(m_picture.size()));
    }

private:
    bool Open()
    {
        const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_DVVIDEO);
        m_context = codec ? avcodec_alloc_context3(codec) : nullptr;
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_context || !m_packet || !m_frame || avcodec_open2(m_context, codec, nullptr) < 0) {
            Close();
            return false;
        }
        return true;
    }
    void Close()
    {
        avcodec_free_context(&m_context);
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        sws_freeContext(m_scaler);
        // Unlike the calls above, sws_freeContext takes the pointer by value and cannot clear it;
        // sws_getCachedContext would otherwise be given freed memory.
        m_scaler = nullptr;
    }

    AVCodecContext* m_context = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    std::vector<BYTE> m_picture;
    int m_resolution = DVRESOLUTION_HALF;
};

// ---- file writer -------------------------------------------------------------------------

class CFileWriterFilter final : public CBaseFilter, public IFileSinkFilter {
public:
    // Samples are accepted and dropped. The filter serves to hold the file name, which the
    // multiplexers fetch through FileBehind to write the file on their own.
    CFileWriterFilter()
        : CBaseFilter("File Writer", CLSID_FileWriter),
          m_input(
              *this, "in", [](const AM_MEDIA_TYPE& type) { return type.majortype == MEDIATYPE_Stream; },
              [](const BYTE*, LONG) { return S_OK; })
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IFileSinkFilter) {
            *object = static_cast<IFileSinkFilter*>(this);
            AddRef();
            return S_OK;
        }
        return CBaseFilter::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBaseFilter::AddRef(); }
    ULONG Release() override { return CBaseFilter::Release(); }
    int PinCount() override { return 1; }
    CBasePin* PinAt(int index) override { return index == 0 ? &m_input : nullptr; }

    HRESULT SetFileName(LPCOLESTR name, const AM_MEDIA_TYPE*) override
    {
        if (!name)
            return E_POINTER;
        std::lock_guard lock(FilterLock());
        // The old name is replaced before the test, so an empty name is refused and also leaves
        // the writer without one.
        m_path = Utf16ToUtf8(name);
        return m_path.empty() ? E_INVALIDARG : S_OK;
    }
    HRESULT GetCurFile(LPOLESTR* name, AM_MEDIA_TYPE*) override
    {
        std::lock_guard lock(FilterLock());
        return CopyFileNameToTaskMemory(m_path, name);
    }

private:
    bda::CCallbackInputPin m_input;
    std::string m_path;
};

// The file the writer behind an output pin names; empty when none.
std::string FileBehind(CBasePin& output)
{
    // Goes from the pin to its peer, from there to the peer's filter, and asks that for
    // IFileSinkFilter. Peer, filter and sink come as counted references and are released below; a
    // step that fails leaves the path empty.
    IPin* peer = nullptr;
    if (FAILED(output.ConnectedTo(&peer)) || !peer)
        return {};
    PIN_INFO info{};
    std::string path;
    if (SUCCEEDED(peer->QueryPinInfo(&info)) && info.pFilter) {
        IFileSinkFilter* sink = nullptr;
        if (SUCCEEDED(info.pFilter->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink)))) {
            LPOLESTR name = nullptr;
            if (sink->GetCurFile(&name, nullptr) == S_OK)
                path = Utf16ToUtf8(name);
            CoTaskMemFree(name);
            sink->Release();
        }
        info.pFilter->Release();
    }
    peer->Release();
    return path;
}

// ---- AVI multiplexer ---------------------------------------------------------------------

// DV video and its sound into the AVI file of the writer behind it. The
// file opens with the first video frame (with a sound stream when the
// sound pin is connected by then) and closes when the graph stops.
class CAviMuxFilter final : public CBaseFilter {
public:
    // The output pin carries no samples; its connection merely tells which file to write.
    CAviMuxFilter()
        : CBaseFilter("AVI Mux", CLSID_AviDest),
          m_video(
              *this, "Input 01", [](const AM_MEDIA_TYPE& type) { return IsDvVideo(type); },
              [this](const BYTE* data, LONG size) { return TakeVideo(data, size); }),
          m_sound(
              *this, "Input 02", [](const AM_MEDIA_TYPE& type) { return IsPcm(type); },
              [this](const BYTE* data, LONG size) { return TakeSound(data, size); }),
          m_output(*this, "AVI Out", bda::MakeMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_Avi))
    {
    }
    ~CAviMuxFilter() override { (void)m_writer.Close(); }

    int PinCount() override { return 3; }
    CBasePin* PinAt(int index) override
    {
        CBasePin* pins[] = {&m_video, &m_sound, &m_output};
        return index >= 0 && index < 3 ? pins[index] : nullptr;
    }
    HRESULT Stop() override
    {
        {
            std::lock_guard lock(FilterLock());
            // Like the file writer of a running graph, a multiplexer that
            // got no frame still leaves its file: an AVI file without frames.
            if (!m_writer.IsOpen() && !m_failed && State() != State_Stopped && m_video.IsConnected())
                Open(LONG(m_video.ConnectionType().lSampleSize));
            (void)m_writer.Close();
            m_failed = false;
        }
        return CBaseFilter::Stop();
    }

private:
    HRESULT TakeVideo(const BYTE* data, LONG size)
    {
        std::lock_guard lock(FilterLock());
        // One attempt per run: after a failure m_failed keeps later frames from trying the path
        // again, and they are turned away with S_FALSE.
        if (!m_writer.IsOpen() && !m_failed)
            Open(size);
        return m_writer.IsOpen() ? m_writer.WriteCompressedFrame(data, size_t(size)) : S_FALSE;
    }
    HRESULT TakeSound(const BYTE* data, LONG size)
    {
        std::lock_guard lock(FilterLock());
        // Sound that comes before the first video frame is dropped, because that frame's size
        // decides how the file is opened. A sound pin connected after that is ignored until the
        // next file.
        if (!m_writer.IsOpen() || !m_withSound)
            return S_FALSE;
        return m_writer.WriteAudio(data, uint32_t(size) / m_soundFormat.nBlockAlign);
    }
    void Open(LONG frameBytes)
    {
        const std::string path = FileBehind(m_output);
        const bool pal = frameBytes == kDvFrameBytesPal;
        MovieFormat format;
        format.container = "avi";
        format.videoCodec = "dvvideo";
        // Fixed here for the whole file, since the streams have to be known when the writer opens
        // it.
        m_withSound = m_sound.IsConnected();
        if (m_withSound) {
            const AM_MEDIA_TYPE& type = m_sound.ConnectionType();
            m_soundFormat = type.cbFormat >= sizeof(WAVEFORMATEX) ? *reinterpret_cast<WAVEFORMATEX*>(type.pbFormat)
                                                                  : kDvSound;
            format.audioCodec = "pcm_s16le";
        }
        format.width = kDvWidth;
        format.height = pal ? 576 : 480;
        format.rateNumerator = pal ? 25 : 30000;
        format.rateDenominator = pal ? 1 : 1001;
        format.interlacedBottomFirst = true;
        m_failed = path.empty() || FAILED(m_writer.Open(path.c_str(), format, m_withSound ? &m_soundFormat : nullptr));
    }

    bda::CCallbackInputPin m_video, m_sound;
    bda::CTypedOutputPin m_output;
    CMovieFileWriter m_writer;
    WAVEFORMATEX m_soundFormat = kDvSound;
    bool m_withSound = false, m_failed = false;
};

// ---- DV multiplexer -----------------------------------------------------------------------

// DV video frames and their 16-bit stereo sound into interleaved DV
// frames (libavformat's dv muxer writes the sound into each frame's audio
// blocks), passed on one whole frame at a time. A frame leaves once its
// sound is in; without a connected sound pin the frames pass as they
// come. The muxer opens with the first frame and closes when the graph stops.
class CDvMuxFilter final : public CBaseFilter {
public:
    // Unlike in the AVI multiplexer, the sound pin is choosy, because DV audio blocks hold only
    // certain kinds of sound. The output type is Interleaved, as the frames going out can carry
    // both.
    CDvMuxFilter()
        : CBaseFilter("DV Mux", CLSID_DVMux),
          m_video(
              *this, "Video", [](const AM_MEDIA_TYPE& type) { return IsDvVideo(type); },
              [this](const BYTE* data, LONG size) { return TakeVideo(data, size); }),
          m_sound(
              *this, "Audio", [](const AM_MEDIA_TYPE& type) { return IsPcm(type) && IsDvSound(type); },
              [this](const BYTE* data, LONG size) { return TakeSound(data, size); }),
          m_output(*this, "Output", bda::MakeMediaType(MEDIATYPE_Interleaved, MEDIASUBTYPE_dvsd))
    {
    }
    ~CDvMuxFilter() override { Close(); }

    int PinCount() override { return 3; }
    CBasePin* PinAt(int index) override
    {
        CBasePin* pins[] = {&m_video, &m_sound, &m_output};
        return index >= 0 && index < 3 ? pins[index] : nullptr;
    }
    HRESULT Stop() override
    {
        {
            std::lock_guard lock(m_muxLock);
            Close();
            m_failed = false;
        }
        return CBaseFilter::Stop();
    }

private:
    static bool IsDvSound(const AM_MEDIA_TYPE& type)
    {
        // A type without a format block is let in and later taken for 48000 Hz stereo by Open,
        // which falls back to kDvSound.
        if (type.cbFormat < sizeof(WAVEFORMATEX) || !type.pbFormat)
            return true;
        const auto* format = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat);
        return format->nChannels == 2 && format->wBitsPerSample == 16 &&
               (format->nSamplesPerSec == 48000 || format->nSamplesPerSec == 44100 || format->nSamplesPerSec == 32000);
    }
    static int CollectOutput(void* opaque, uint8_t* data, int size)
    {
        // libavformat writes in pieces that need not end at a frame, so the bytes are gathered
        // here until Write cuts them.
        auto& pending = static_cast<CDvMuxFilter*>(opaque)->m_pending;
        pending.insert(pending.end(), data, data + size);
        return size;
    }

    // The multiplexing under the muxer's lock, the delivery after it, so
    // that a stop does not wait for a device taking its time.
    HRESULT TakeVideo(const BYTE* data, LONG size)
    {
        std::vector<BYTE> frames;
        HRESULT hr = S_FALSE;
        LONG frameBytes = 0;
        {
            std::lock_guard lock(m_muxLock);
            if (!m_muxer && !m_failed)
                m_failed = !Open(size);
            // A frame of another size than the first is refused, as the muxer was set up for one
            // system. The frame number serves as the time stamp, matching a time base of one
            // frame.
            if (m_muxer && size == m_frameBytes)
                hr = Write(m_videoStream, data, size, m_videoFrames++, frames);
            // Copied under the lock, because the delivery below runs without it and a new run may
            // set another size.
            frameBytes = m_frameBytes;
        }
        PassWholeFrames(frames, frameBytes);
        return hr;
    }
    HRESULT TakeSound(const BYTE* data, LONG size)
    {
        std::vector<BYTE> frames;
        HRESULT hr = S_FALSE;
        LONG frameBytes = 0;
        {
            std::lock_guard lock(m_muxLock);
            // Sound ahead of the first video frame has no muxer to go to and is dropped. A piece
            // under 4 bytes holds no whole sample frame.
            if (m_muxer && m_soundStream >= 0 && size >= 4) {
                // Cut down to whole sample frames: 7683 bytes become 7680, stamped with the count
                // so far, which then grows by 1920.
                hr = Write(m_soundStream, data, size & ~3, m_soundFrames, frames);
                m_soundFrames += size / 4;
            }
            frameBytes = m_frameBytes;
        }
        PassWholeFrames(frames, frameBytes);
        return hr;
    }
    // The whole frames made go to `frames`.
    HRESULT Write(int stream, const BYTE* data, LONG size, int64_t pts, std::vector<BYTE>& frames)
    {
        // Feeds one packet to the muxer and then takes the complete DV frames out of m_pending.
        // The caller holds m_muxLock and has made sure that m_muxer exists.
        AVPacket* packet = av_packet_alloc();
        if (!packet || av_new_packet(packet, size) < 0) {
            av_packet_free(&packet);
            return E_OUTOFMEMORY;
        }
        std::memcpy(packet->data, data, size_t(size));
        packet->stream_index = stream;
        packet->pts = packet->dts = pts;
        const int written = av_write_frame(m_muxer, packet);
        av_packet_free(&packet);
        // Pushes the bytes still in the I/O buffer into m_pending. Without it, part of a finished
        // frame could sit there until later writes filled the buffer.
        avio_flush(m_muxer->pb);
        // The division rounds down to whole frames: 300000 pending bytes at 144000 a frame give
        // 288000 to pass on, and 12000 stay for the next call.
        const size_t whole = m_pending.size() / size_t(m_frameBytes) * size_t(m_frameBytes);
        frames.assign(m_pending.begin(), m_pending.begin() + ptrdiff_t(whole));
        m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(whole));
        return written < 0 ? E_FAIL : S_OK;
    }
    void PassWholeFrames(const std::vector<BYTE>& frames, LONG frameBytes)
    {
        if (frames.empty())
            return;
        // Video and sound may arrive on different threads and both end up here, so this lock keeps
        // their frames from going out at the same time.
        std::lock_guard lock(m_deliveryLock);
        for (size_t at = 0; at + size_t(frameBytes) <= frames.size(); at += size_t(frameBytes))
            (void)m_output.Deliver(frames.data() + at, frameBytes);
    }
    bool Open(LONG frameBytes)
    {
        if (frameBytes != kDvFrameBytesPal && frameBytes != kDvFrameBytesNtsc)
            return false;
        const bool pal = frameBytes == kDvFrameBytesPal;
        m_frameBytes = frameBytes;
        if (avformat_alloc_output_context2(&m_muxer, nullptr, "dv", nullptr) < 0 || !m_muxer)
            return false;
        constexpr int kIoBytes = 32768;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBytes));
        m_muxer->pb = buffer ? avio_alloc_context(buffer, kIoBytes, 1, this, nullptr, &CDvMuxFilter::CollectOutput,
                                                  nullptr)
                             : nullptr;
        if (!m_muxer->pb) {
            av_free(buffer);
            Close();
            return false;
        }
        AVStream* video = avformat_new_stream(m_muxer, nullptr);
        if (!video) {
            Close();
            return false;
        }
        video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        video->codecpar->codec_id = AV_CODEC_ID_DVVIDEO;
        video->codecpar->width = kDvWidth;
        video->codecpar->height = pal ? 576 : 480;
        // DV stores 4:2:0 colour in its 625-line form and 4:1:1 in its 525-line form.
        video->codecpar->format = pal ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_YUV411P;
        video->time_base = pal ? AVRational{1, 25} : AVRational{1001, 30000};
        m_videoStream = video->index;
        // Without this stream m_soundStream stays -1, which turns sound away in TakeSound, and the
        // muxer has no sound to wait for.
        if (m_sound.IsConnected()) {
            const AM_MEDIA_TYPE& type = m_sound.ConnectionType();
            const WAVEFORMATEX format = type.cbFormat >= sizeof(WAVEFORMATEX)
                                            ? *reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)
                                            : kDvSound;
            AVStream* sound = avformat_new_stream(m_muxer, nullptr);
            if (!sound) {
                Close();
                return false;
            }
            sound->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
            sound->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
            sound->codecpar->sample_rate = int(format.nSamplesPerSec);
            av_channel_layout_default(&sound->codecpar->ch_layout, 2);
            sound->time_base = AVRational{1, int(format.nSamplesPerSec)};
            m_soundStream = sound->index;
        }
        if (avformat_write_header(m_muxer, nullptr) < 0) {
            Close();
            return false;
        }
        return true;
    }
    void Close()
    {
        // The I/O context is freed by hand, since avformat_free_context does not do that. Video
        // still waiting for its sound and partial frames are thrown away, and the stream numbers
        // and counters return to their start.
        if (m_muxer) {
            if (m_muxer->pb) {
                av_freep(&m_muxer->pb->buffer);
                avio_context_free(&m_muxer->pb);
            }
            avformat_free_context(m_muxer);
            m_muxer = nullptr;
        }
        m_pending.clear();
        m_videoStream = m_soundStream = -1;
        m_videoFrames = m_soundFrames = 0;
    }

    bda::CCallbackInputPin m_video, m_sound;
    bda::CTypedOutputPin m_output;
    // m_muxLock covers the muxer, the pending bytes and the counters; m_deliveryLock only the
    // passing on. The second is taken after the first is let go, never inside it.
    std::mutex m_muxLock, m_deliveryLock;
    AVFormatContext* m_muxer = nullptr;
    std::vector<BYTE> m_pending;
    LONG m_frameBytes = kDvFrameBytesPal;
    int m_videoStream = -1, m_soundStream = -1;
    int64_t m_videoFrames = 0, m_soundFrames = 0;
    bool m_failed = false;
};

// ---- wave destination --------------------------------------------------------------------

// PCM sound into the wave file of the writer behind it. The file opens
// with the first sound; its RIFF and data sizes are written when the
// graph stops.
class CWavDestFilter final : public CBaseFilter {
public:
    CWavDestFilter()
        : CBaseFilter("WavDest", CLSID_WavDest),
          m_input(
              *this, "In", [](const AM_MEDIA_TYPE& type) { return IsPcm(type); },
              [this](const BYTE* data, LONG size) { return TakeSound(data, size); }),
          m_output(*this, "Out", bda::MakeMediaType(MEDIATYPE_Stream, MEDIASUBTYPE_WAVE))
    {
    }
    ~CWavDestFilter() override { Close(); }

    int PinCount() override { return 2; }
    CBasePin* PinAt(int index) override
    {
        CBasePin* pins[] = {&m_input, &m_output};
        return index >= 0 && index < 2 ? pins[index] : nullptr;
    }
    HRESULT Stop() override
    {
        {
            std::lock_guard lock(FilterLock());
            Close();
            m_failed = false;
        }
        return CBaseFilter::Stop();
    }

private:
    // 12 bytes of RIFF and WAVE, 24 of the format chunk with its 16 bytes of content, and 8 in
    // front of the sound data.
    static constexpr long kHeaderBytes = 44;

    HRESULT TakeSound(const BYTE* data, LONG size)
    {
        // The limit below is written as a subtraction because a sum in 32 bits could wrap round.
        // For 7680 new bytes the last count that still lets them in is 4294959571.
        std::lock_guard lock(FilterLock());
        if (!m_file && !m_failed)
            Open();
        // The RIFF sizes are 32-bit: sound beyond them is dropped.
        if (!m_file || m_dataBytes > 0xFFFFFFFFu - uint32_t(kHeaderBytes) - uint32_t(size))
            return S_FALSE;
        if (std::fwrite(data, 1, size_t(size), m_file) != size_t(size))
            return E_FAIL;
        m_dataBytes += uint32_t(size);
        return S_OK;
    }
    void Open()
    {
        const std::string path = FileBehind(m_output);
        const AM_MEDIA_TYPE& type = m_input.ConnectionType();
        m_format = type.cbFormat >= sizeof(WAVEFORMATEX) ? *reinterpret_cast<WAVEFORMATEX*>(type.pbFormat) : kDvSound;
        m_file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
        m_failed = !m_file;
        m_dataBytes = 0;
        // The sizes are not known yet, so the header goes out with 0 bytes of data and holds the
        // first 44 bytes of the file for Close.
        if (m_file)
            WriteHeader();
    }
    void WriteHeader()
    {
        const auto word = [this](uint32_t value) { std::fwrite(&value, 4, 1, m_file); };
        const auto half = [this](uint16_t value) { std::fwrite(&value, 2, 1, m_file); };
        std::fwrite("RIFF", 1, 4, m_file);
        // The RIFF size leaves out its own 8 bytes of tag and length: 192000 bytes of sound give
        // 36 + 192000 = 192036.
        word(uint32_t(kHeaderBytes - 8) + m_dataBytes);
        std::fwrite("WAVEfmt ", 1, 8, m_file);
        word(16);
        half(WAVE_FORMAT_PCM);
        half(m_format.nChannels);
        word(m_format.nSamplesPerSec);
        word(m_format.nAvgBytesPerSec);
        half(m_format.nBlockAlign);
        half(m_format.wBitsPerSample);
        std::fwrite("data", 1, 4, m_file);
        word(m_dataBytes);
    }
    void Close()
    {
        if (!m_file)
            return;
        // The header has the same length each time, so writing it again over the start puts in the
        // final sizes and leaves the sound untouched.
        std::fseek(m_file, 0, SEEK_SET);
        WriteHeader();
        std::fclose(m_file);
        m_file = nullptr;
    }

    bda::CCallbackInputPin m_input;
    bda::CTypedOutputPin m_output;
    std::FILE* m_file = nullptr;
    WAVEFORMATEX m_format = kDvSound;
    uint32_t m_dataBytes = 0;
    bool m_failed = false;
};

// ---- stream statistics in the DV roles --------------------------------------------------

// A further output of the video statistics: the multiplexer of one more
// segment file. It offers what the filter's input takes.
class CSegmentOutputPin final : public CBasePin {
public:
    CSegmentOutputPin(CBaseFilter& owner, const CBasePin& input, const char* name)
        : CBasePin(owner, PINDIR_OUTPUT, name), m_input(input)
    {
    }
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        // A type can only be offered once the input has one; S_FALSE also ends the listing after
        // the first entry.
        if (index != 0 || !m_input.IsConnected())
            return S_FALSE;
        *type = AM_MEDIA_TYPE{};
        return CopyMediaType(type, &m_input.ConnectionType());
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const AM_MEDIA_TYPE& input = m_input.ConnectionType();
        return m_input.IsConnected() && type.majortype == input.majortype && type.subtype == input.subtype ? S_OK
                                                                                                           : S_FALSE;
    }

private:
    const CBasePin& m_input;
};

// Passes frames through unchanged while it counts them, watches DV time codes for an armed range
// and recording times for scene changes, and moves on to the next output when a segment is full.
// m_lock guards the settings and counters; sinks and outputs are called after it is released.
class CStreamStatisticsFilter final : public CTransformFilter,
                                      public IJYStreamStatistics,
                                      public IJYSegmentSize,
                                      public IJYSceneNotification,
                                      public IJYLimiterArm,
                                      public IJYStreamChain,
                                      public IJYStreamControl,
                                      public IJYBufferCallbackSink,
                                      public IZQStatus {
public:
    // The role is the filter's name and also a switch: the one compared below gets the extra
    // outputs. The loop starts at 1 because the base class output is the first segment, so the
    // extra pins are called Output 2 and up.
    explicit CStreamStatisticsFilter(const char* role) : CTransformFilter(role, CLSID_JYStatisticsFilter)
    {
        // The video statistics feed one multiplexer per segment file.
        if (std::strcmp(role, "Video Statistics") == 0)
            for (int i = 1; i < kDvSegmentCount; ++i)
                m_segmentOutputs.push_back(std::make_unique<CSegmentOutputPin>(
                    *this, InputPin(), ("Output " + std::to_string(i + 1)).c_str()));
    }

    int PinCount() override { return CTransformFilter::PinCount() + int(m_segmentOutputs.size()); }
    CBasePin* PinAt(int index) override
    {
        const int own = CTransformFilter::PinCount();
        if (index < own)
            return CTransformFilter::PinAt(index);
        return size_t(index - own) < m_segmentOutputs.size() ? m_segmentOutputs[size_t(index - own)].get() : nullptr;
    }
    ~CStreamStatisticsFilter() override
    {
        for (IUnknown* held : {static_cast<IUnknown*>(m_sceneSink), static_cast<IUnknown*>(m_next),
                               static_cast<IUnknown*>(m_bufferCallback), static_cast<IUnknown*>(m_notify)})
            if (held)
                held->Release();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        void* found = nullptr;
        if (iid == IID_IJYStreamStatistics)
            found = static_cast<IJYStreamStatistics*>(this);
        else if (iid == IID_IJYSegmentSize)
            found = static_cast<IJYSegmentSize*>(this);
        else if (iid == IID_IJYSceneNotification)
            found = static_cast<IJYSceneNotification*>(this);
        else if (iid == IID_IJYLimiterArm)
            found = static_cast<IJYLimiterArm*>(this);
        else if (iid == IID_IJYStreamChain)
            found = static_cast<IJYStreamChain*>(this);
        else if (iid == IID_IJYStreamControl)
            found = static_cast<IJYStreamControl*>(this);
        else if (iid == IID_IJYBufferCallbackSink)
            found = static_cast<IJYBufferCallbackSink*>(this);
        else if (iid == IID_IZQStatus)
            found = static_cast<IZQStatus*>(this);
        if (!found)
            return CTransformFilter::QueryInterface(iid, object);
        *object = found;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return CTransformFilter::AddRef(); }
    ULONG Release() override { return CTransformFilter::Release(); }

    HRESULT GetStatistics(uint32_t* record) override
    {
        if (!record)
            return E_POINTER;
        std::lock_guard lock(m_lock);
        // Six 32-bit words, the low half first: 5000000000 bytes appear as 705032704 in record[2]
        // and 1 in record[3]. The caller must provide room for all six.
        const uint64_t words[] = {uint64_t(m_countedTime), m_bytes, m_frames};
        for (int i = 0; i < 3; ++i) {
            record[2 * i] = uint32_t(words[i]);
            record[2 * i + 1] = uint32_t(words[i] >> 32);
        }
        return S_OK;
    }
    HRESULT SetMaxSegmentSize(uint64_t bytes) override
    {
        std::lock_guard lock(m_lock);
        // 0 stands for no limit; see DeliverToSegment.
        m_segmentBytes = bytes;
        return S_OK;
    }
    HRESULT SetSceneSink(IDANotifyEvent* sink) override { return Keep(m_sceneSink, sink); }
    HRESULT EnableNotifications(int on) override
    {
        std::lock_guard lock(m_lock);
        m_scenesOn = on != 0;
        return S_OK;
    }
    HRESULT Arm(const DvLimitBlock* limit, uint32_t) override
    {
        if (!limit)
            return E_POINTER;
        uint32_t start = 0, end = 0;
        // A refused range leaves the one armed before in force. The end is exclusive, so an equal
        // start and end would hold no frame.
        if (!ReadLimitRange(*limit, &start, &end) || end <= start)
            return E_INVALIDARG;
        std::lock_guard lock(m_lock);
        m_rangeStart = start;
        m_rangeEnd = end;
        // The new reference is taken before the old one is released; arming again with the same
        // object could otherwise destroy it in between.
        if (limit->notify)
            limit->notify->AddRef();
        if (m_notify)
            m_notify->Release();
        m_notify = limit->notify;
        return S_OK;
    }
    HRESULT Cancel() override
    {
        std::lock_guard lock(m_lock);
        // An empty end is what disarms the range. The notify object stays referenced until the
        // next Arm or the destructor.
        m_rangeEnd.reset();
        return S_OK;
    }
    HRESULT SetNextStage(IJYStreamControl* next) override { return Keep(m_next, next); }
    HRESULT StartCounting() override
    {
        std::lock_guard lock(m_lock);
        m_counting = true;
        return S_OK;
    }
    HRESULT StopCounting() override
    {
        std::lock_guard lock(m_lock);
        m_counting = false;
        return S_OK;
    }
    HRESULT SetBufferCallback(IJYBufferCallback* callback) override { return Keep(m_bufferCallback, callback); }

    // IZQStatus: the input's media type (72 bytes) and the status callback.
    HRESULT GetStatus(void* buffer, uint64_t*, int32_t which) override
    {
        if (which != STATISTICS_STATUS_MEDIA_TYPE)
            return E_INVALIDARG;
        if (!buffer)
            return E_POINTER;
        if (!InputPin().IsConnected())
            return E_FAIL;
        auto* type = static_cast<AM_MEDIA_TYPE*>(buffer);
        return CopyMediaType(type, &InputPin().ConnectionType());
    }
    HRESULT SetStatus(const void*, uint64_t, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetStatusContext(const StatusContext* context) override
    {
        if (!context)
            return E_POINTER;
        std::lock_guard lock(m_lock);
        m_statusCallback = context->sc_Callback;
        return S_OK;
    }

protected:
    HRESULT CheckInputType(const AM_MEDIA_TYPE&) override { return S_OK; }
    HRESULT GetOutputType(const AM_MEDIA_TYPE* input, AM_MEDIA_TYPE* output) override
    {
        if (!input)
            return VFW_E_NOT_CONNECTED;
        return CopyMediaType(output, input);
    }
    HRESULT Transform(const BYTE* data, LONG size) override
    {
        // The decisions are taken under the lock and noted in these locals; the calls that follow
        // from them come after it. A sink can then call back into the filter, which would
        // otherwise deadlock on m_lock.
        bool rangeEnded = false, beforeRange = false;
        IJYNotify* notify = nullptr;
        IDANotifyEvent* sceneSink = nullptr;
        IJYBufferCallback* bufferCallback = nullptr;
        SceneMarkerInfo scene{};
        {
            std::lock_guard lock(m_lock);
            // The extra reference keeps the callback alive if another thread replaces it before it
            // is called below.
            if ((bufferCallback = m_bufferCallback))
                bufferCallback->AddRef();
            const REFERENCE_TIME now = GraphClockTime();
            // Time is counted from the arrival of the first frame to that of the latest, so a
            // single frame gives 0.
            if (m_frames == 0)
                m_firstTime = now;
            m_countedTime = now - m_firstTime;
            m_bytes += uint64_t(size);
            ++m_frames;
            if (IsDvVideo(InputPin().ConnectionType())) {
                // A frame without a readable time code counts as neither before nor after the
                // range and is passed on.
                if (const std::optional<DvTimecode> code = DvFrameTimecode(data, size_t(size)); code && m_rangeEnd) {
                    const int rate = size == kDvFrameBytesPal ? 25 : 30;
                    // The time code becomes a frame number and then units of which kAtnPerSecond
                    // make a second. 00:01:00:05 in PAL is frame 60 * 25 + 5 = 1505, times
                    // kAtnPerSecond / 25.
                    const uint32_t atn = uint32_t(((code->hours * 60 + code->minutes) * 60 + code->seconds) * rate +
                                                  code->frames) *
                                         uint32_t(kAtnPerSecond / rate);
                    beforeRange = atn < m_rangeStart;
                    if (atn >= *m_rangeEnd) {
                        // Notified once; later frames stay out too.
                        rangeEnded = true;
                        // The reference moves out of the member into the local, which is why the
                        // next frame finds nothing to notify.
                        notify = m_notify;
                        m_notify = nullptr;
                    }
                }
                const std::optional<int64_t> second = DvFrameRecordingSecond(data, size_t(size));
                // Within a scene the recording time stays or rises by one second. After 100, the
                // values 100 and 101 carry on, while 99 or 102 mark a new scene. The first time
                // found has nothing to be compared with.
                if (second && m_lastSecond && (*second < *m_lastSecond || *second > *m_lastSecond + 1) && m_scenesOn &&
                    m_sceneSink) {
                    // Place of this frame counted from the first: the 251st PAL frame starts at
                    // 250 * 40 = 10000 ms.
                    const int64_t milliseconds = int64_t(m_frames - 1) * (size == kDvFrameBytesPal ? 40 : 33);
                    std::memcpy(scene.bytes + 32, &milliseconds, sizeof milliseconds);
                    std::memcpy(scene.bytes + 40, &SCENE_EVENT_SCENE, sizeof SCENE_EVENT_SCENE);
                    sceneSink = m_sceneSink;
                    sceneSink->AddRef();
                }
                // Frames without a recording time leave the last known one in place for the
                // comparison.
                if (second)
                    m_lastSecond = second;
            }
        }
        if (sceneSink) {
            sceneSink->Notify(&scene);
            sceneSink->Release();
        }
        // The callback sees the frames outside the range too, as this comes before the range is
        // applied.
        if (bufferCallback) {
            HandSampleTo(bufferCallback, data, size);
            bufferCallback->Release();
        }
        // Only the frames of an armed range are passed on.
        const HRESULT hr = rangeEnded || beforeRange ? S_FALSE : DeliverToSegment(data, size);
        // Comes once the first frame at or past the end has been held back, so the frames of the
        // range were delivered by earlier calls.
        if (notify) {
            notify->Notify();
            notify->Release();
        }
        return hr;
    }

private:
    // A frame that would carry the segment file past its size goes into the
    // next segment, while one is connected; the last takes what is left.
    HRESULT DeliverToSegment(const BYTE* data, LONG size)
    {
        size_t segment = 0;
        {
            std::lock_guard lock(m_lock);
            // With a limit of 1000000 and frames of 144000, six frames make 864000; the seventh
            // would make 1008000 and starts the next segment. An empty segment takes its first
            // frame whatever the size.
            const bool full = m_segmentBytes && m_bytesInSegment > 0 &&
                              m_bytesInSegment + uint64_t(size) > m_segmentBytes;
            // m_segmentOutputs leaves out the first segment, so the entry at m_segment is already
            // the output after the current one.
            if (full && m_segment < m_segmentOutputs.size() && m_segmentOutputs[m_segment]->IsConnected()) {
                ++m_segment;
                m_bytesInSegment = 0;
            }
            m_bytesInSegment += uint64_t(size);
            segment = m_segment;
        }
        return segment == 0 ? DeliverSample(data, size) : m_segmentOutputs[segment - 1]->Deliver(data, size);
    }

    // Shared by the setters that hold a sink. The new value is counted before the old one is
    // released, so that setting the same object again does not destroy it; null empties the slot.
    template <class Interface>
    HRESULT Keep(Interface*& slot, Interface* value)
    {
        if (value)
            value->AddRef();
        std::lock_guard lock(m_lock);
        if (slot)
            slot->Release();
        slot = value;
        return S_OK;
    }

    std::mutex m_lock;
    REFERENCE_TIME m_firstTime = 0, m_countedTime = 0;
    uint64_t m_bytes = 0, m_frames = 0, m_segmentBytes = 0, m_bytesInSegment = 0;
    size_t m_segment = 0;
    std::vector<std::unique_ptr<CSegmentOutputPin>> m_segmentOutputs;
    bool m_counting = false, m_scenesOn = false;
    std::optional<int64_t> m_lastSecond;
    uint32_t m_rangeStart = 0;
    // Empty while no range is armed; m_rangeStart counts only together with it.
    std::optional<uint32_t> m_rangeEnd;
    IJYNotify* m_notify = nullptr;
    IDANotifyEvent* m_sceneSink = nullptr;
    IJYStreamControl* m_next = nullptr;
    IJYBufferCallback* m_bufferCallback = nullptr;
    IZQUserInterfaceCallback* m_statusCallback = nullptr;
};

template <class Filter>
HRESULT MakeDvFilter(REFIID iid, void** object)
{
    // The filter starts with one reference of its own, given back after QueryInterface: on success
    // the caller's reference remains, on failure the filter is destroyed.
    auto* filter = new Filter();
    const HRESULT hr = filter->QueryInterface(iid, object);
    filter->Release();
    return hr;
}

} // namespace

bool ReadLimitRange(const DvLimitBlock& limit, uint32_t* start, uint32_t* end)
{
    if (!limit.description)
        return false;
    // The description is untyped, so the caller must make sure that it really points at a
    // DvRangeDescription. The order of start and end is tested by Arm and not here.
    const auto* range = static_cast<const DvRangeDescription*>(limit.description);
    *start = range->start;
    *end = range->end;
    return true;
}

// The caller receives the reference the filter was created with and has to release it. As it is
// built with a role, this filter is not among the classes registered below.
IBaseFilter* MakeStreamStatisticsFilter(const char* role) { return new CStreamStatisticsFilter(role); }

void RegisterDvFilterClasses()
{
    // A static local is set up once even when several threads arrive together, so the classes are
    // registered a single time however often this is called.
    static const bool registered = [] {
        CoRegisterInProcessClass(CLSID_DVSplitter, &MakeDvFilter<CDvSplitterFilter>);
        CoRegisterInProcessClass(CLSID_AviDest, &MakeDvFilter<CAviMuxFilter>);
        CoRegisterInProcessClass(CLSID_FileWriter, &MakeDvFilter<CFileWriterFilter>);
        CoRegisterInProcessClass(CLSID_DVVideoDecoder, &MakeDvFilter<CDvVideoDecoderFilter>);
        CoRegisterInProcessClass(CLSID_WavDest, &MakeDvFilter<CWavDestFilter>);
        CoRegisterInProcessClass(CLSID_DVMux, &MakeDvFilter<CDvMuxFilter>);
        return true;
    }();
    (void)registered;
}
