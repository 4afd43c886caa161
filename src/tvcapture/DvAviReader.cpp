/*
 * Reads DV frames and PCM sound out of a file through libavformat, packet by packet and without
 * decoding. Open gives each usable stream a Lane with its own format context and leaves out
 * streams of another kind. ReadFrame and ReadSound turn the request into a position in the stream;
 * they read on from the Lane's place when the target lies a little ahead and seek otherwise. The
 * position therefore lives in the Lane between calls, and a reader serves one caller at a time, as
 * nothing here is locked.
 */
#include "tvcapture/DvAviReader.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>

namespace {

// Enough for the headers of an AVI file and a few DV frames.
constexpr int64_t kDvProbeBytes = 2 << 20;
// A jump forward shorter than this is read through instead of sought.
constexpr int64_t kDvReadThroughFrames = 25;

} // namespace

// One stream of the file with a demultiplexer of its own.
struct CDvAviReader::Lane {
    ~Lane() { avformat_close_input(&format); }

    bool Open(const char* path, AVMediaType kind)
    {
        AVDictionary* options = nullptr;
        // The opening and the stream search below are both held to about 2 MB and 2 seconds of the
        // file; analyzeduration counts in microseconds.
        av_dict_set_int(&options, "probesize", kDvProbeBytes, 0);
        av_dict_set_int(&options, "analyzeduration", 2 * AV_TIME_BASE, 0);
        const int opened = avformat_open_input(&format, path, nullptr, &options);
        av_dict_free(&options);
        if (opened < 0 || avformat_find_stream_info(format, nullptr) < 0)
            return false;
        stream = av_find_best_stream(format, kind, -1, -1, nullptr, 0);
        if (stream < 0)
            return false;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            format->streams[i]->discard = int(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        return true;
    }
    AVStream* Stream() const { return format->streams[stream]; }
    // The next packet of the stream; false at the end.
    bool Next(AVPacket* packet)
    {
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream)
                return true;
            av_packet_unref(packet);
        }
        return false;
    }
    // The timestamp is also the upper bound, so the seek aims at or before it and the callers read
    // forward over the rest. It is in the stream's own time base.
    void Seek(int64_t timestamp)
    {
        (void)avformat_seek_file(format, stream, INT64_MIN, timestamp, timestamp, AVSEEK_FLAG_ANY);
    }

    AVFormatContext* format = nullptr;
    int stream = -1;
    int64_t nextFrame = 0;     // video: the frame the next packet holds
    std::deque<BYTE> buffered; // sound: bytes from `bufferedFrom` on
    // It is -1 after a seek, until the next packet tells where the seek landed.
    int64_t bufferedFrom = 0;  // in sample frames
};

CDvAviReader::CDvAviReader() = default;
CDvAviReader::~CDvAviReader() = default;

bool CDvAviReader::Open(const char* path)
{
    Close();
    if (!path || !*path)
        return false;
    auto video = std::make_unique<Lane>();
    if (video->Open(path, AVMEDIA_TYPE_VIDEO) && video->Stream()->codecpar->codec_id == AV_CODEC_ID_DVVIDEO) {
        const AVRational rate = av_guess_frame_rate(video->format, video->Stream(), nullptr);
        // 25/1 gives 40 ms and 30000/1001 gives 33.37 ms; a file without a usable rate counts as
        // 25 frames a second.
        m_frameDurationMs = rate.num > 0 ? 1000.0 * rate.den / rate.num : 40.0;
        AVPacket* packet = av_packet_alloc();
        if (packet && video->Next(packet))
            m_frameBytes = packet->size;
        av_packet_free(&packet);
        // The packet read for its size was the first frame, so the lane goes back to the start for
        // ReadFrame.
        video->Seek(0);
        if (m_frameBytes > 0)
            m_video = std::move(video);
    }
    auto sound = std::make_unique<Lane>();
    if (sound->Open(path, AVMEDIA_TYPE_AUDIO)) {
        const AVCodecParameters* codec = sound->Stream()->codecpar;
        if (codec->codec_id == AV_CODEC_ID_PCM_S16LE && codec->ch_layout.nb_channels == 2 && codec->sample_rate > 0) {
            m_sampleRate = codec->sample_rate;
            m_sound = std::move(sound);
        }
    }
    const AVFormatContext* any = m_video ? m_video->format : m_sound ? m_sound->format : nullptr;
    if (!any) {
        Close();
        return false;
    }
    m_lengthMs = any->duration > 0 ? double(any->duration) * 1000.0 / AV_TIME_BASE : 0;
    return true;
}

void CDvAviReader::Close()
{
    m_video.reset();
    m_sound.reset();
    m_frameBytes = 0;
    m_lengthMs = 0;
}

bool CDvAviReader::HasVideo() const { return static_cast<bool>(m_video); }
bool CDvAviReader::HasSound() const { return static_cast<bool>(m_sound); }

bool CDvAviReader::ReadFrame(double ms, std::vector<BYTE>& frame)
{
    if (!m_video || ms < 0)
        return false;
    const int64_t wanted = std::llround(ms / m_frameDurationMs);
    Lane& lane = *m_video;
    // With nextFrame at 100, the frames 100 to 125 are reached by reading on; 99 or 126 takes a
    // seek.
    if (wanted < lane.nextFrame || wanted > lane.nextFrame + kDvReadThroughFrames) {
        const AVRational base = lane.Stream()->time_base;
        // A frame length of 40 ms becomes the time base 40000/1000000, in which frame 100 is 4
        // seconds.
        lane.Seek(av_rescale_q(wanted, AVRational{int(std::lround(m_frameDurationMs * 1000)), 1000000}, base));
        lane.nextFrame = -1;
    }
    AVPacket* packet = av_packet_alloc();
    bool read = false;
    while (packet && lane.Next(packet)) {
        const AVStream* stream = lane.Stream();
        const int64_t at = packet->pts != AV_NOPTS_VALUE
                               ? std::llround(double(packet->pts) * av_q2d(stream->time_base) * 1000.0 /
                                              m_frameDurationMs)
                               : lane.nextFrame;
        lane.nextFrame = at + 1;
        // Frames before the wanted one are skipped. If that one is missing, the next later frame
        // is returned instead.
        if (at >= wanted) {
            frame.assign(packet->data, packet->data + packet->size);
            read = true;
            av_packet_unref(packet);
            break;
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return read;
}

bool CDvAviReader::ReadSound(int64_t sampleFrame, size_t bytes, std::vector<BYTE>& sound)
{
    if (!m_sound || sampleFrame < 0)
        return false;
    Lane& lane = *m_sound;
    // A sample frame is 4 bytes, two channels of 16 bits. Up to one second beyond the buffered end
    // is read through; a position before the buffer needs a seek.
    const int64_t bufferedEnd = lane.bufferedFrom + int64_t(lane.buffered.size() / 4);
    if (sampleFrame < lane.bufferedFrom || sampleFrame > bufferedEnd + m_sampleRate) {
        lane.Seek(av_rescale_q(sampleFrame, AVRational{1, m_sampleRate}, lane.Stream()->time_base));
        lane.buffered.clear();
        lane.bufferedFrom = -1;
    }
    AVPacket* packet = av_packet_alloc();
    while (packet && (lane.bufferedFrom < 0 ||
                      lane.bufferedFrom + int64_t(lane.buffered.size() / 4) < sampleFrame + int64_t(bytes / 4))) {
        if (!lane.Next(packet))
            break;
        if (lane.bufferedFrom < 0)
            lane.bufferedFrom = packet->pts != AV_NOPTS_VALUE
                                    ? av_rescale_q(packet->pts, lane.Stream()->time_base, AVRational{1, m_sampleRate})
                                    : sampleFrame;
        lane.buffered.insert(lane.buffered.end(), packet->data, packet->data + (packet->size & ~3));
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    if (lane.bufferedFrom < 0 || sampleFrame < lane.bufferedFrom)
        return false;
    // What lies before the wanted position is dropped, while the sound returned stays buffered, so
    // the same position can be asked for again. Going from 48000 to 48480 drops 480 * 4 = 1920
    // bytes.
    const size_t skip = std::min(lane.buffered.size(), size_t(sampleFrame - lane.bufferedFrom) * 4);
    lane.buffered.erase(lane.buffered.begin(), lane.buffered.begin() + ptrdiff_t(skip));
    lane.bufferedFrom = sampleFrame;
    if (lane.buffered.empty())
        return false;
    const size_t taken = std::min(bytes, lane.buffered.size());
    sound.assign(bytes, 0);
    std::copy_n(lane.buffered.begin(), taken, sound.begin());
    return true;
}
