#include "export/MovieFileWriter.h"

#include "export/ExportInterfaces.h"
#include "import/MediaLibraryList.h"
#include "pictures/YuvConversion.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

// The pixel format an encoder takes: DV follows its standard (4:2:0 in
// PAL, 4:1:1 in NTSC), the others their first offered format.
AVPixelFormat EncoderPixelFormat(const AVCodec* codec, int32_t height)
{
    if (codec->id == AV_CODEC_ID_DVVIDEO)
        return height == 480 ? AV_PIX_FMT_YUV411P : AV_PIX_FMT_YUV420P;
    if (codec->id == AV_CODEC_ID_RAWVIDEO)
        return AV_PIX_FMT_BGR24;
    const AVPixelFormat* formats = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
    avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_PIX_FORMAT, 0,
                                 reinterpret_cast<const void**>(&formats), nullptr);
#else
    formats = codec->pix_fmts;
#endif
    return formats ? formats[0] : AV_PIX_FMT_YUV420P;
}

AVSampleFormat EncoderSampleFormat(const AVCodec* codec)
{
    const AVSampleFormat* formats = nullptr;
#if LIBAVCODEC_VERSION_INT >= AV_VERSION_INT(61, 13, 100)
    avcodec_get_supported_config(nullptr, codec, AV_CODEC_CONFIG_SAMPLE_FORMAT, 0,
                                 reinterpret_cast<const void**>(&formats), nullptr);
#else
    formats = codec->sample_fmts;
#endif
    return formats ? formats[0] : AV_SAMPLE_FMT_S16;
}

// Pictures converted and waiting for the encoder, or in its hands: enough
// that the caller renders the next frame while one is encoded.
constexpr size_t kPicturesInFlight = 3;
// Pieces of work waiting for the encoder thread, of any kind.
constexpr size_t kQueuedWork = 8;

// One piece of the encoder thread's work, done in the order given: a
// converted picture, interleaved samples, or a compressed frame.
struct EncoderWork {
    AVFrame* picture = nullptr;
    std::vector<int16_t> samples;
    AVPacket* packet = nullptr;
};

} // namespace

struct CMovieFileWriter::State {
    AVFormatContext* container = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* sound = nullptr;
    int soundCapacity = 0; // sample frames the sound frame has room for
    AVPacket* packet = nullptr;
    int64_t framesWritten = 0;
    int64_t audioSamplesQueued = 0; // sample frames handed to the audio encoder
    int channels = 0;
    std::vector<int16_t> pending; // interleaved samples waiting for a full encoder frame
    bool headerWritten = false;

    // The encoder thread takes the work in order, so the file holds the
    // bytes of encoding on the caller's thread while the caller renders on.
    std::thread encoder;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<EncoderWork> work;
    std::vector<AVFrame*> freePictures; // the pictures to convert into
    std::vector<AVFrame*> pictures;     // all of them, owned
    bool stopping = false;
    HRESULT failure = S_OK;   // the encoder thread's first, under the lock
    int64_t bytesWritten = 0; // as the container had put out, under the lock

    ~State() { Release(); }

    void StartEncoder()
    {
        stopping = false;
        failure = S_OK;
        bytesWritten = 0;
        encoder = std::thread([this] { EncodeQueuedWork(); });
    }

    // Waits until the encoder thread has done all work given to it and ends it.
    void StopEncoder()
    {
        if (!encoder.joinable())
            return;
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        changed.notify_all();
        encoder.join();
    }

    void EncodeQueuedWork()
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [this] { return stopping || !work.empty(); });
            if (work.empty())
                return;
            EncoderWork next = std::move(work.front());
            work.pop_front();
            const HRESULT earlier = failure;
            guard.unlock();
            // After a failure the rest is dropped: the file is lost anyway.
            const HRESULT done = FAILED(earlier) ? earlier : Do(next);
            av_packet_free(&next.packet);
            const int64_t bytes = container->pb ? avio_tell(container->pb) : 0;
            guard.lock();
            if (next.picture)
                freePictures.push_back(next.picture);
            if (FAILED(done) && SUCCEEDED(failure))
                failure = done;
            bytesWritten = bytes;
            changed.notify_all();
        }
    }

    HRESULT Do(EncoderWork& piece)
    {
        if (piece.picture)
            return Encode(video, videoStream, piece.picture);
        if (piece.packet)
            return av_interleaved_write_frame(container, piece.packet) < 0 ? E_FAIL : S_OK;
        pending.insert(pending.end(), piece.samples.begin(), piece.samples.end());
        return EncodeAudioFrames(false);
    }

    // A picture no encoder holds any longer; null once the thread failed.
    AVFrame* TakePicture()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return !freePictures.empty() || FAILED(failure); });
        if (FAILED(failure))
            return nullptr;
        AVFrame* picture = freePictures.back();
        freePictures.pop_back();
        return picture;
    }
    void ReturnPicture(AVFrame* picture)
    {
        std::lock_guard<std::mutex> guard(lock);
        freePictures.push_back(picture);
    }

    // Queues the work, waiting while the queue is full; the thread's failure
    // when it has failed.
    HRESULT Queue(EncoderWork piece)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [this] { return work.size() < kQueuedWork || FAILED(failure); });
        if (FAILED(failure)) {
            if (piece.picture)
                freePictures.push_back(piece.picture);
            av_packet_free(&piece.packet);
            return failure;
        }
        work.push_back(std::move(piece));
        guard.unlock();
        changed.notify_all();
        return S_OK;
    }

    HRESULT EncoderFailure()
    {
        std::lock_guard<std::mutex> guard(lock);
        return failure;
    }

    void Release()
    {
        StopEncoder();
        for (AVFrame*& picture : pictures)
            av_frame_free(&picture);
        pictures.clear();
        freePictures.clear();
        bytesWritten = 0;
        // Only what was made is freed: a writer never opened (the disc
        // maker's exporter at the program's end) does not load the media
        // libraries for nothing.
        if (scaler)
            sws_freeContext(std::exchange(scaler, nullptr));
        if (resampler)
            swr_free(&resampler);
        if (sound)
            av_frame_free(&sound);
        soundCapacity = 0;
        if (packet)
            av_packet_free(&packet);
        if (video)
            avcodec_free_context(&video);
        if (audio)
            avcodec_free_context(&audio);
        if (container) {
            if (container->pb)
                avio_closep(&container->pb);
            avformat_free_context(container);
            container = nullptr;
        }
        videoStream = audioStream = nullptr;
        headerWritten = false;
        pending.clear();
    }

    HRESULT Drain(AVCodecContext* codec, AVStream* stream)
    {
        for (;;) {
            const int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return S_OK;
            if (r < 0)
                return E_FAIL;
            // A video packet lasts one frame of the codec's time base. Without
            // it the last frame of an MP4 or MOV has no length and its edit
            // list leaves it out.
            if (codec->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0)
                packet->duration = 1;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(container, packet) < 0)
                return E_FAIL;
        }
    }

    HRESULT Encode(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0)
            return E_FAIL;
        return Drain(codec, stream);
    }

    // Encoders that take frames of any size (PCM) get each piece as it came,
    // one packet per video frame as the container expects; the others
    // frames of their own size, the rest waiting for more.
    HRESULT EncodeAudioFrames(bool flush)
    {
        const bool anySize = audio->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE;
        const int waiting = static_cast<int>(pending.size() / static_cast<size_t>(channels));
        const int frameSize = anySize ? waiting : audio->frame_size > 0 ? audio->frame_size : 1152;
        size_t offset = 0;
        while (frameSize > 0 && (pending.size() - offset >= static_cast<size_t>(frameSize * channels) ||
                                 (flush && pending.size() > offset))) {
            const int count = std::min<int>(
                frameSize, static_cast<int>((pending.size() - offset) / static_cast<size_t>(channels)));
            if (FAILED(MakeSoundWritable(count)))
                return E_FAIL;
            sound->nb_samples = count;
            const uint8_t* in = reinterpret_cast<const uint8_t*>(pending.data() + offset);
            if (swr_convert(resampler, sound->data, count, &in, count) < 0)
                return E_FAIL;
            sound->pts = audioSamplesQueued;
            audioSamplesQueued += count;
            if (FAILED(Encode(audio, audioStream, sound)))
                return E_FAIL;
            offset += static_cast<size_t>(count * channels);
            if (!anySize && count < frameSize)
                break;
        }
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(offset));
        return S_OK;
    }

    // The sound frame, writable and with room for the sample frames.
    HRESULT MakeSoundWritable(int count)
    {
        if (count > soundCapacity) {
            av_frame_unref(sound);
            sound->format = audio->sample_fmt;
            if (av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) < 0)
                return E_FAIL;
            sound->sample_rate = audio->sample_rate;
            sound->nb_samples = count;
            if (av_frame_get_buffer(sound, 0) < 0)
                return E_OUTOFMEMORY;
            soundCapacity = count;
        }
        return av_frame_make_writable(sound) < 0 ? E_FAIL : S_OK;
    }
};

CMovieFileWriter::CMovieFileWriter() : m_state(std::make_unique<State>()) {}
CMovieFileWriter::~CMovieFileWriter() { (void)Close(); }

bool CMovieFileWriter::HasEncoder(const char* name) { return EncoderPresent(name); }

bool CMovieFileWriter::IsOpen() const { return m_state->headerWritten; }

HRESULT CMovieFileWriter::Open(const char* path, const MovieFormat& format, const WAVEFORMATEX* audioFormat)
{
    State& s = *m_state;
    s.Release();
    s.framesWritten = s.audioSamplesQueued = 0;
    if (!path || !*path || !format.container)
        return E_INVALIDARG;
    if (avformat_alloc_output_context2(&s.container, nullptr, format.container, path) < 0 || !s.container)
        return E_FAIL;
    s.packet = av_packet_alloc();
    const bool globalHeader = s.container->oformat->flags & AVFMT_GLOBALHEADER;

    if (format.videoCodec) {
        const AVCodec* codec = avcodec_find_encoder_by_name(format.videoCodec);
        if (!codec || format.width <= 0 || format.height <= 0) {
            s.Release();
            return VID_E_EXP_VIDEO_CODEC;
        }
        s.video = avcodec_alloc_context3(codec);
        s.video->width = format.width;
        s.video->height = format.height;
        s.video->time_base = AVRational{format.rateDenominator, format.rateNumerator};
        s.video->framerate = AVRational{format.rateNumerator, format.rateDenominator};
        s.video->pix_fmt = EncoderPixelFormat(codec, format.height);
        s.video->sample_aspect_ratio = av_d2q(format.aspectRatio * format.height / format.width, 1000);
        if (format.videoBitRate > 0)
            s.video->bit_rate = format.videoBitRate;
        s.video->rc_max_rate = format.videoMaxRate;
        s.video->rc_min_rate = format.videoMinRate;
        if (format.videoBufferBits > 0)
            s.video->rc_buffer_size = format.videoBufferBits;
        if (format.videoQuantiser > 0) {
            s.video->flags |= AV_CODEC_FLAG_QSCALE;
            s.video->global_quality = FF_QP2LAMBDA * format.videoQuantiser;
        }
        if (format.gopSize > 0)
            s.video->gop_size = format.gopSize;
        if (format.maxBFrames >= 0)
            s.video->max_b_frames = format.maxBFrames;
        if (format.interlacedBottomFirst)
            s.video->field_order = AV_FIELD_BB;
        // The MPEG encoders close their groups only without their own
        // scene-change key frames.
        if (format.closedGops) {
            s.video->flags |= AV_CODEC_FLAG_CLOSED_GOP;
            (void)av_opt_set_int(s.video, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
        }
        if (globalHeader)
            s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        s.video->thread_count = format.encoderThreads;
        s.video->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (avcodec_open2(s.video, codec, nullptr) < 0) {
            s.Release();
            return VID_E_EXP_VIDEO_CODEC;
        }
        s.videoStream = avformat_new_stream(s.container, nullptr);
        avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
        // The encoder's buffer and rate limits, which a program stream's
        // muxer writes into its headers.
        for (int i = 0; i < s.video->nb_coded_side_data; ++i) {
            const AVPacketSideData& side = s.video->coded_side_data[i];
            if (uint8_t* copy = av_stream_new_side_data(s.videoStream, side.type, side.size))
                std::memcpy(copy, side.data, side.size);
        }
        s.videoStream->time_base = s.video->time_base;
        s.videoStream->sample_aspect_ratio = s.video->sample_aspect_ratio;
        for (size_t i = 0; i < kPicturesInFlight; ++i) {
            s.pictures.push_back(av_frame_alloc());
            AVFrame* picture = s.pictures.back();
            if (!picture) {
                s.Release();
                return E_OUTOFMEMORY;
            }
            picture->format = s.video->pix_fmt;
            picture->width = format.width;
            picture->height = format.height;
            if (av_frame_get_buffer(picture, 0) < 0) {
                s.Release();
                return E_OUTOFMEMORY;
            }
        }
        s.freePictures = s.pictures;
    }

    if (format.audioCodec && audioFormat) {
        const AVCodec* codec = avcodec_find_encoder_by_name(format.audioCodec);
        if (!codec || audioFormat->nChannels < 1 || audioFormat->wBitsPerSample != 16) {
            s.Release();
            return VID_E_EXP_AUDIO_CODEC;
        }
        s.channels = audioFormat->nChannels;
        s.audio = avcodec_alloc_context3(codec);
        s.audio->sample_rate = static_cast<int>(audioFormat->nSamplesPerSec);
        s.audio->sample_fmt = EncoderSampleFormat(codec);
        av_channel_layout_default(&s.audio->ch_layout, s.channels);
        s.audio->time_base = AVRational{1, s.audio->sample_rate};
        if (format.audioBitRate > 0)
            s.audio->bit_rate = format.audioBitRate;
        if (globalHeader)
            s.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(s.audio, codec, nullptr) < 0) {
            s.Release();
            return VID_E_EXP_AUDIO_CODEC;
        }
        s.audioStream = avformat_new_stream(s.container, nullptr);
        avcodec_parameters_from_context(s.audioStream->codecpar, s.audio);
        s.audioStream->time_base = s.audio->time_base;
        if (swr_alloc_set_opts2(&s.resampler, &s.audio->ch_layout, s.audio->sample_fmt, s.audio->sample_rate,
                                &s.audio->ch_layout, AV_SAMPLE_FMT_S16, s.audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(s.resampler) < 0) {
            s.Release();
            return VID_E_EXP_AUDIO_CODEC;
        }
        s.sound = av_frame_alloc();
        if (!s.sound || FAILED(s.MakeSoundWritable(s.audio->frame_size > 0 ? s.audio->frame_size : 1152))) {
            s.Release();
            return E_OUTOFMEMORY;
        }
    }
    if (!s.video && !s.audio) {
        s.Release();
        return E_INVALIDARG;
    }
    if (!(s.container->oformat->flags & AVFMT_NOFILE) && avio_open(&s.container->pb, path, AVIO_FLAG_WRITE) < 0) {
        s.Release();
        return E_FAIL;
    }
    AVDictionary* muxOptions = nullptr;
    if (format.muxRate > 0)
        av_dict_set_int(&muxOptions, "muxrate", format.muxRate, 0);
    if (format.muxPacketSize > 0)
        s.container->packet_size = static_cast<unsigned>(format.muxPacketSize);
    const int headerWritten = avformat_write_header(s.container, &muxOptions);
    av_dict_free(&muxOptions);
    if (headerWritten < 0) {
        s.Release();
        return E_FAIL;
    }
    s.headerWritten = true;
    s.StartEncoder();
    return S_OK;
}

HRESULT CMovieFileWriter::WriteFrame(const BITMAPINFOHEADER* frame, bool keyFrame)
{
    State& s = *m_state;
    if (!s.headerWritten || !s.video)
        return VID_E_EXP_NOT_OPEN;
    if (!frame || frame->biBitCount != 24 || frame->biWidth <= 0 || frame->biHeight == 0)
        return E_INVALIDARG;
    const int width = frame->biWidth, height = std::abs(frame->biHeight);
    const int stride = ((width * 3) + 3) & ~3;
    const uint8_t* bits = reinterpret_cast<const uint8_t*>(frame) + frame->biSize;
    // A bottom-up DIB is read from its last line with a negative stride.
    const uint8_t* planes[1] = {frame->biHeight > 0 ? bits + static_cast<ptrdiff_t>(stride) * (height - 1) : bits};
    const int strides[1] = {frame->biHeight > 0 ? -stride : stride};
    // The encoder may still hold the buffers of a picture given earlier.
    AVFrame* picture = s.TakePicture();
    if (!picture)
        return s.EncoderFailure();
    if (av_frame_make_writable(picture) < 0) {
        s.ReturnPicture(picture);
        return E_FAIL;
    }
    AVFrame& p = *picture;
    // The 4:2:0 encoders' frames of the video's own size take the vector
    // converter where the processor has it: three times as fast as the scaler.
    const bool ownSize420 = p.format == AV_PIX_FMT_YUV420P && width == p.width && height == p.height &&
                            width % 2 == 0 && height % 2 == 0;
    if (!ownSize420 || !VectorBgr24ToYuv420(planes[0], strides[0], width, height,
                                            Yuv420Planes{{p.data[0], p.data[1], p.data[2]},
                                                         {p.linesize[0], p.linesize[1], p.linesize[2]}})) {
        s.scaler = sws_getCachedContext(s.scaler, width, height, AV_PIX_FMT_BGR24, p.width, p.height,
                                        static_cast<AVPixelFormat>(p.format), SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!s.scaler) {
            s.ReturnPicture(picture);
            return E_FAIL;
        }
        sws_scale(s.scaler, planes, strides, 0, height, p.data, p.linesize);
    }
    p.pts = s.framesWritten++;
    // A picture taken back from the encoder keeps the type it was given.
    p.pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    // A fixed quantiser is taken from each picture (0 for the rate's own).
    p.quality = s.video->global_quality;
    EncoderWork piece;
    piece.picture = picture;
    return s.Queue(std::move(piece));
}

HRESULT CMovieFileWriter::WriteCompressedFrame(const void* data, size_t size)
{
    State& s = *m_state;
    if (!s.headerWritten || !s.videoStream)
        return VID_E_EXP_NOT_OPEN;
    if (!data || size == 0)
        return E_INVALIDARG;
    AVPacket* packet = av_packet_alloc();
    if (!packet || av_new_packet(packet, static_cast<int>(size)) < 0) {
        av_packet_free(&packet);
        return E_OUTOFMEMORY;
    }
    std::memcpy(packet->data, data, size);
    packet->pts = packet->dts = s.framesWritten++;
    packet->duration = 1;
    packet->flags |= AV_PKT_FLAG_KEY;
    av_packet_rescale_ts(packet, s.video->time_base, s.videoStream->time_base);
    packet->stream_index = s.videoStream->index;
    EncoderWork piece;
    piece.packet = packet;
    return s.Queue(std::move(piece));
}

HRESULT CMovieFileWriter::WriteAudio(const void* samples, uint32_t sampleFrames)
{
    State& s = *m_state;
    if (!s.headerWritten)
        return VID_E_EXP_NOT_OPEN;
    if (!s.audio || sampleFrames == 0)
        return S_OK;
    if (!samples)
        return E_INVALIDARG;
    const auto* in = static_cast<const int16_t*>(samples);
    EncoderWork piece;
    piece.samples.assign(in, in + static_cast<size_t>(sampleFrames) * static_cast<size_t>(s.channels));
    return s.Queue(std::move(piece));
}

HRESULT CMovieFileWriter::Close()
{
    State& s = *m_state;
    if (!s.headerWritten) {
        s.Release();
        return S_OK;
    }
    s.StopEncoder();
    HRESULT result = s.failure;
    if (s.audio && (FAILED(s.EncodeAudioFrames(true)) || FAILED(s.Encode(s.audio, s.audioStream, nullptr))))
        result = E_FAIL;
    if (s.video && s.video->codec && FAILED(s.Encode(s.video, s.videoStream, nullptr)))
        result = E_FAIL;
    if (av_write_trailer(s.container) < 0)
        result = E_FAIL;
    s.Release();
    return result;
}

int64_t CMovieFileWriter::FramesWritten() const { return m_state->framesWritten; }

int64_t CMovieFileWriter::BytesWritten() const
{
    State& s = *m_state;
    std::lock_guard<std::mutex> guard(s.lock);
    return s.bytesWritten;
}
