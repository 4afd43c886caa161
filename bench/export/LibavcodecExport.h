// The export benchmarks' in-process reference: libavcodec and libavformat
// encoding the same picture, converted from BGR24 by libswscale, as many
// times with the same codec settings, silent 48 kHz stereo sound beside it,
// into the same container. One encoder thread on one core, else the
// libraries' default of every core.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct LibavcodecSettings {
    const char* container;
    const char* videoCodec;
    int64_t videoBitRate; // 0: the encoder's default
    int gopSize;          // 0: the encoder's default
    int maxBFrames;       // -1: the encoder's default
    const char* audioCodec;
    int64_t audioBitRate; // 0: the encoder's default
};

namespace libavexport {

// The encoder of that name opened for the settings; null when it is missing or refuses them.
inline AVCodecContext* OpenEncoder(const char* name, bool video, const LibavcodecSettings& s, int threads,
                                   bool globalHeader)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!c)
        return nullptr;
    if (video) {
        c->width = 720;
        c->height = 576;
        c->time_base = AVRational{1, 25};
        c->framerate = AVRational{25, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->bit_rate = s.videoBitRate;
        if (s.gopSize > 0)
            c->gop_size = s.gopSize;
        if (s.maxBFrames >= 0)
            c->max_b_frames = s.maxBFrames;
        c->thread_count = threads;
    } else {
        c->sample_rate = 48000;
        c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&c->ch_layout, 2);
        c->time_base = AVRational{1, 48000};
        c->bit_rate = s.audioBitRate;
    }
    if (globalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0)
        avcodec_free_context(&c);
    return c;
}

// Sends the frame (null: the end) and writes the packets that come out.
inline bool EncodeAndWrite(AVFormatContext* out, AVCodecContext* c, AVStream* stream, AVFrame* frame, AVPacket* packet)
{
    if (avcodec_send_frame(c, frame) < 0)
        return false;
    for (;;) {
        const int r = avcodec_receive_packet(c, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return true;
        if (r < 0)
            return false;
        // A picture lasts one frame: an MP4's last one keeps its length.
        if (c->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0)
            packet->duration = 1;
        av_packet_rescale_ts(packet, c->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if (av_interleaved_write_frame(out, packet) < 0)
            return false;
    }
}

} // namespace libavexport

// Writes `frames` frames of the 720x576 BGR24 picture into path; false on any failure.
inline bool LibavcodecExport(const std::string& path, const std::vector<uint8_t>& bgr, int frames,
                             const LibavcodecSettings& s, int threads)
{
    using namespace libavexport;
    AVFormatContext* out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, s.container, path.c_str()) < 0)
        return false;
    const bool globalHeader = out->oformat->flags & AVFMT_GLOBALHEADER;
    AVCodecContext* video = OpenEncoder(s.videoCodec, true, s, threads, globalHeader);
    AVCodecContext* audio = OpenEncoder(s.audioCodec, false, s, threads, globalHeader);
    AVStream* videoStream = video ? avformat_new_stream(out, nullptr) : nullptr;
    AVStream* audioStream = audio ? avformat_new_stream(out, nullptr) : nullptr;
    AVFrame* picture = av_frame_alloc();
    AVFrame* sound = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = sws_getContext(720, 576, AV_PIX_FMT_BGR24, 720, 576, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr,
                                        nullptr, nullptr);
    bool ok = videoStream && audioStream && picture && sound && packet && scaler;
    if (ok) {
        avcodec_parameters_from_context(videoStream->codecpar, video);
        videoStream->time_base = video->time_base;
        avcodec_parameters_from_context(audioStream->codecpar, audio);
        audioStream->time_base = audio->time_base;
        picture->format = AV_PIX_FMT_YUV420P;
        picture->width = 720;
        picture->height = 576;
        // A PCM encoder takes any size: one video frame's sound at a time.
        const int soundFrame = audio->frame_size > 0 ? audio->frame_size : 1920;
        sound->format = audio->sample_fmt;
        sound->sample_rate = 48000;
        sound->nb_samples = soundFrame;
        ok = av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout) >= 0 &&
             av_frame_get_buffer(picture, 0) >= 0 && av_frame_get_buffer(sound, 0) >= 0 &&
             avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
        if (ok)
            for (int plane = 0; plane < AV_NUM_DATA_POINTERS && sound->data[plane]; ++plane)
                std::fill_n(sound->data[plane], sound->linesize[0], uint8_t(0));
        const uint8_t* rows[1] = {bgr.data()};
        const int strides[1] = {720 * 3};
        int64_t soundPts = 0;
        for (int n = 0; ok && n < frames; ++n) {
            ok = av_frame_make_writable(picture) >= 0;
            sws_scale(scaler, rows, strides, 0, 576, picture->data, picture->linesize);
            picture->pts = n;
            ok = ok && EncodeAndWrite(out, video, videoStream, picture, packet);
            for (const int64_t until = int64_t(n + 1) * 1920; ok && soundPts < until; soundPts += soundFrame) {
                sound->pts = soundPts;
                ok = EncodeAndWrite(out, audio, audioStream, sound, packet);
            }
        }
        ok = ok && EncodeAndWrite(out, video, videoStream, nullptr, packet) &&
             EncodeAndWrite(out, audio, audioStream, nullptr, packet) && av_write_trailer(out) >= 0;
    }
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&sound);
    av_frame_free(&picture);
    avcodec_free_context(&audio);
    avcodec_free_context(&video);
    if (out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    return ok;
}
