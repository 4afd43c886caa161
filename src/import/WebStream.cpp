/*
 * Reads a playlist file, takes the network address it names and streams that address through
 * libavformat. One object holds the connection and decodes sound to PCM on its own thread; the
 * reader around it queues that PCM, and a free function empties the queue one playback block at a
 * time and decides when playback stops. The sequence is InitVideoStream, BeginFrameRead, repeated
 * FillWebStreamAudio calls, then EndFrameRead and ExitVideoStream. The delivery thread and
 * playback meet at the queue, which is touched under ReaderLock, so no code may wait for that
 * thread while holding the lock.
 */
#include "import/WebStream.h"

#include "core/Logger.h"
#include "import/MediaDecoders.h"
#include "import/ReaderWrapper.h"
#include "import/RingBufferQueue.h"
#include "import/VideoStream.h"
#include "platform/com/RefCounted.h"
#include "platform/profile/Profile.h"
#include "platform/win32/ProgramThread.h"
#include "platform/xml/XmlDocument.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What libavformat may open under a stream: the protocols themselves and
// the transports beneath them, never "file" or a pipe.
constexpr const char* kProtocolWhitelist = "http,https,rtsp,mmsh,tcp,tls,udp,rtp,httpproxy,crypto";
constexpr size_t kQueueBytes = 176400; // one second of 44.1 kHz 16-bit stereo
constexpr size_t kMaxPlaylistBytes = 4u << 20;

// The reader lock: the queue, the stream position and the component's
// frame reading, against the component's delivery thread and playback.
std::recursive_mutex& ReaderLock()
{
    // Recursive because holders call back into methods that lock again: Push holds it while
    // PushData takes it, and FillWebStreamAudio holds it across QueuedBytes and ReadData.
    static std::recursive_mutex lock;
    return lock;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Returns the lower-cased extension with its dot, or "" when there is none. The search starts at
// the last slash or backslash, so a dot in a folder name does not count: "/a.b/list" gives "",
// "/x/Show.ASX" gives ".asx".
std::string ExtensionOf(const std::string& path)
{
    const std::string tail = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\"));
    const size_t dot = tail.find_last_of('.');
    return dot == std::string::npos ? std::string() : Lower(tail.substr(dot));
}

// The path must not be null, since it becomes a std::string; callers test that first.
bool IsPlaylistName(const char* path)
{
    const std::string e = ExtensionOf(path);
    return e == ".asx" || e == ".xml" || e == ".url";
}

// A sound-only stream: the Windows Media audio address, and the plain
// audio files a server may stream.
bool IsSoundAddress(const std::string& address)
{
    const std::string lower = Lower(address);
    if (lower.find(".wma") != std::string::npos)
        return true;
    const std::string e = ExtensionOf(lower.substr(0, lower.find_first_of("?#")));
    return e == ".wav" || e == ".ogg" || e == ".oga" || e == ".mp3" || e == ".flac";
}

std::string OpenableAddress(const std::string& address)
{
    return Lower(address.substr(0, 6)) == "mms://" ? "mmsh://" + address.substr(6) : address;
}

// The last "href" attribute (any case) in document order, each element's
// attributes before its children.
void FindHref(const xmldom::Node& node, int depth, std::string* address)
{
    // Bounds the recursion, so a deeply nested document cannot exhaust the stack; elements below
    // this depth are ignored.
    if (depth > 256)
        return;
    for (const auto& [name, value] : node.Attributes())
        if (Lower(name) == "href")
            *address = value;
    // Children come after the node's own attributes and overwrite what it found: <a href="x"><b
    // href="y"/></a> yields "y". An empty last href likewise leaves "".
    for (xmldom::Node child = node.FirstChild(); !child.IsEmpty(); child = child.NextSibling())
        FindHref(child, depth + 1, address);
}

std::string AddressInText(const std::string& text)
{
    xmldom::Document document;
    if (!document.LoadXml(text)) {
        const xmldom::ParseError& e = document.GetParseError();
        TracePrintf("XML document loaded with error %s\n", e.reason.c_str());
        if (e.line > 0)
            TracePrintf("Error on line %ld, position %ld in \"%s\".\n", e.line, e.linePosition, e.sourceText.c_str());
        return {};
    }
    // One string is carried through all top-level nodes, so a later node's href replaces an
    // earlier one's. It stays empty when no href turns up, which callers take as no address.
    std::string address;
    for (xmldom::Node node = document.FirstChild(); !node.IsEmpty(); node = node.NextSibling())
        FindHref(node, 0, &address);
    return address;
}

// The caller owns the dictionary and frees it with av_dict_free after the open call, whether that
// succeeded or not: libavformat takes out the options it used and leaves the rest behind.
AVDictionary* NetworkOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", kProtocolWhitelist, 0);
    // The option counts microseconds: 10000000 is 10 s.
    av_dict_set(&options, "rw_timeout", "10000000", 0); // a silent server ends the read after 10 s
    return options;
}

// A playlist behind a network address, read whole (at most 4 MB).
std::string FetchText(const std::string& address)
{
    // The address comes out of a shortcut file, so it is checked here before a connection is made;
    // an empty one is refused too.
    if (!IsAllowedStreamAddress(address))
        return {};
    AVIOContext* io = nullptr;
    AVDictionary* options = NetworkOptions();
    const int opened = avio_open2(&io, OpenableAddress(address).c_str(), AVIO_FLAG_READ, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return {};
    std::string text;
    unsigned char chunk[4096];
    // A read error or timeout ends the loop just as the end of the data does, and the text
    // received so far is returned.
    for (int n; text.size() < kMaxPlaylistBytes && (n = avio_read(io, chunk, sizeof chunk)) > 0;)
        text.append(reinterpret_cast<char*>(chunk), size_t(n));
    avio_closep(&io);
    return text;
}

// ---- the streaming component

// Opens a network stream and delivers its sound, decoded to 16-bit PCM at
// the stream's own rate and channels, to the buffer callback from a thread
// of its own. Pictures are decoded on request over a connection of their
// own, so that they never take packets from the sound.
class CNetworkStream final : public RefCounted<IZQVideoStream, IZQAudioStream> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Both bases derive from IUnknown, so one must be chosen for it, and always the same one:
        // COM clients compare IUnknown pointers to tell whether two interfaces belong to one
        // object.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IZQVideoStream))
            *object = static_cast<IZQVideoStream*>(this);
        else if (IsEqualIID(iid, IID_IZQAudioStream))
            *object = static_cast<IZQAudioStream*>(this);
        else
            return *object = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    HRESULT CheckFile(const char* address, DWORD*, DWORD*) override
    {
        return address && IsAllowedStreamAddress(address) ? S_OK : E_FAIL;
    }
    HRESULT InitVideoStream(const char* address, GUID, DWORD flags) override
    {
        // Reopening is allowed: the previous connection and its thread go first. Close leaves
        // m_sink alone, so a callback set with Op4 before this call stays in force.
        Close();
        if (!address || !IsAllowedStreamAddress(address)) {
            TracePrintf("CNetworkStream::InitVideoStream: address refused: %s\n", address ? address : "(none)");
            return E_FAIL;
        }
        AVDictionary* options = NetworkOptions();
        const int opened = avformat_open_input(&m_format, OpenableAddress(address).c_str(), nullptr, &options);
        av_dict_free(&options);
        // On a failed open libavformat frees the context and nulls m_format; after a failed probe
        // the context still exists. Close copes with both.
        if (opened < 0 || avformat_find_stream_info(m_format, nullptr) < 0) {
            Close();
            return E_FAIL;
        }
        m_audio = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        m_flags = flags;
        // Kept for GetVideoFrame, which opens its second connection from it later. It has to be
        // set after Close, which clears it.
        m_address = address;
        if ((flags & WEB_STREAM_AUDIO_ONLY) && m_audio < 0) {
            Close();
            return E_FAIL;
        }
        if (m_audio >= 0) {
            const AVCodecParameters* p = m_format->streams[m_audio]->codecpar;
            // Describes the PCM that Deliver produces, not the encoded stream. The channel count
            // is held to 1 to 8.
            m_wave = WAVEFORMATEX{
                WAVE_FORMAT_PCM, WORD(std::clamp(p->ch_layout.nb_channels, 1, 8)), DWORD(p->sample_rate), 0, 0, 16, 0};
            // Two bytes per sample and channel: stereo at 44100 Hz gives a block of 4 bytes and
            // 176400 bytes a second.
            m_wave.nBlockAlign = WORD(m_wave.nChannels * 2);
            m_wave.nAvgBytesPerSec = m_wave.nSamplesPerSec * m_wave.nBlockAlign;
        }
        m_state = WEB_STREAM_STATE_STREAMING;
        return S_OK;
    }
    HRESULT ExitVideoStream() override
    {
        Close();
        return S_OK;
    }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        if (!info)
            return E_POINTER;
        if (!m_format)
            return OLE_E_ADVF;
        // The mask tells the caller which fields were filled; those of a missing picture or sound
        // stream are left untouched.
        info->vsi_Mask = 0;
        const int video = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (video >= 0) {
            const AVStream* s = m_format->streams[video];
            info->vsi_Frame[0] = info->vsi_Frame[1] = 0;
            info->vsi_Frame[2] = s->codecpar->width;
            info->vsi_Frame[3] = s->codecpar->height;
            // A zero denominator means the rate is unknown, and 25 is assumed rather than dividing
            // by zero.
            info->vsi_FramesPerSecond = s->avg_frame_rate.den ? av_q2d(s->avg_frame_rate) : 25.0;
            info->vsi_Mask |= VSI_MASK_FRAME_RECT | VSI_MASK_FRAME_RATE;
        }
        if (m_audio >= 0) {
            info->vsi_wFormatTag = m_wave.wFormatTag;
            info->vsi_nChannels = m_wave.nChannels;
            info->vsi_nSamplesPerSec = m_wave.nSamplesPerSec;
            info->vsi_nAvgBytesPerSec = m_wave.nAvgBytesPerSec;
            info->vsi_nBlockAlign = m_wave.nBlockAlign;
            info->vsi_wBitsPerSample = 16;
            info->vsi_Mask |= VSI_MASK_AUDIO;
        }
        return S_OK;
    }
    // Starts sound delivery, for sound-only streams alone; others just get S_OK. While a thread is
    // still joinable, even one that has run to its end, no second one starts: EndFrameRead must
    // join it first.
    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override
    {
        if (!m_format)
            return OLE_E_ADVF;
        if ((m_flags & WEB_STREAM_AUDIO_ONLY) && !m_thread.joinable()) {
            // StopDelivery, which each open runs through Close, leaves the flag true. It must be
            // cleared before the thread starts, or Deliver would leave its read loop at once.
            m_stop = false;
            m_thread = StartProgramThread([this] { Deliver(); });
        }
        return S_OK;
    }
    HRESULT EndFrameRead() override
    {
        StopDelivery();
        return S_OK;
    }
    // The picture shown at the time (milliseconds). A server that cannot
    // seek serves times from the current one on.
    HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame, DWORD,
                          DWORD flags) override
    {
        if (!frame || !time)
            return E_POINTER;
        *frame = nullptr;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        if (!m_format || (m_flags & WEB_STREAM_AUDIO_ONLY) ||
            av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0) < 0)
            return OLE_E_ADVF;
        // The picture connection opens at the first request and is kept for later ones, until
        // Close. After a failed open it is closed again, so the next request starts afresh.
        if (!m_pictures.IsOpen()) {
            AVDictionary* options = NetworkOptions();
            const HRESULT opened = m_pictures.Open(OpenableAddress(m_address).c_str(), &options);
            av_dict_free(&options);
            if (FAILED(opened)) {
                m_pictures.Close();
                return E_FAIL;
            }
        }
        *frame = m_pictures.FrameAt(*time, flags & VIDEO_FRAME_NEAREST_KEY, FramePixels::Bgr24);
        if (!*frame)
            return E_FAIL;
        // The length of one frame in whole milliseconds, rounded down: 40 at 25 frames a second,
        // 33 at 29.97.
        if (duration)
            *duration = static_cast<LONGLONG>(1000 / m_pictures.FramesPerSecond());
        return S_OK;
    }
    HRESULT HasAudio(const char*, void*, void*, DWORD) override { return m_audio >= 0 ? S_OK : E_FAIL; }
    // Answers the total length for `which` 2 and 0 for anything else. libavformat counts
    // microseconds, so 5000000 becomes 5000 ms. An unknown length, as with a live stream, also
    // gives 0, and FillWebStreamAudio then makes no use of the length.
    HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) override
    {
        if (!time)
            return E_POINTER;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        if (!m_format)
            return OLE_E_ADVF;
        *time = which == 2 && m_format->duration > 0 ? m_format->duration / 1000 : 0;
        return S_OK;
    }

    // IZQAudioStream: the sound format, the bit rate, the state, and the
    // callback that takes the sound.
    HRESULT Op1(DWORD_PTR format) override
    {
        if (!format || m_audio < 0)
            return E_FAIL;
        *reinterpret_cast<WAVEFORMATEX*>(format) = m_wave;
        return S_OK;
    }
    HRESULT Op2(DWORD_PTR value) override
    {
        if (!value || !m_format)
            return E_FAIL;
        *reinterpret_cast<DWORD*>(value) = DWORD(std::max<int64_t>(m_format->bit_rate, 0));
        return S_OK;
    }
    HRESULT Op3(DWORD_PTR state) override
    {
        if (!state)
            return E_POINTER;
        *reinterpret_cast<DWORD*>(state) = m_state;
        return S_OK;
    }
    HRESULT Op4(DWORD_PTR callback) override
    {
        // Push uses m_sink under the same lock, so the callback cannot change in the middle of a
        // delivery.
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        m_sink = reinterpret_cast<IZQStreamingBufferCallback*>(callback);
        return S_OK;
    }

private:
    ~CNetworkStream() override { Close(); }

    // Asks the thread to end and waits for it. Deliver looks at the flag between packets, so the
    // wait lasts until its current read returns. Do not call this with ReaderLock held: the thread
    // may be waiting for that lock in Push, and the join would never finish.
    void StopDelivery()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    void Close()
    {
        // The thread reads through m_format, so it must be gone before the context is freed.
        StopDelivery();
        if (m_format)
            avformat_close_input(&m_format);
        m_pictures.Close();
        m_address.clear();
        m_audio = -1;
        // Set after the join, because Deliver writes ENDED as its last act and would otherwise
        // overwrite this.
        m_state = WEB_STREAM_STATE_CLOSED;
    }

    // Hands PCM to the sink. Without a sink the sound is dropped, and a zero or negative count,
    // which a failed conversion gives, is ignored.
    void Push(const uint8_t* data, int bytes)
    {
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        if (m_sink && bytes > 0)
            m_sink->PushData(0, 0, 0, 0, data, DWORD(bytes));
    }

    // The delivery thread's body: reads packets, decodes those of the sound stream, converts them
    // and pushes the result. If any part of the set-up fails, `ok` skips the loop and control
    // falls through to the clean-up, so the state still becomes ENDED.
    void Deliver()
    {
        const AVCodecParameters* p = m_format->streams[m_audio]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(p->codec_id);
        AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        SwrContext* resampler = nullptr;
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool ok = decoder && packet && frame && avcodec_parameters_to_context(decoder, p) >= 0 &&
                  avcodec_open2(decoder, codec, nullptr) >= 0;
        if (ok) {
            // The output side takes its channels and rate from m_wave, so the bytes pushed match
            // the format that Op1 hands out, whatever sample format the decoder produces.
            AVChannelLayout layout{};
            av_channel_layout_default(&layout, m_wave.nChannels);
            ok = swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, int(m_wave.nSamplesPerSec),
                                     &decoder->ch_layout, decoder->sample_fmt, decoder->sample_rate, 0, nullptr) >= 0 &&
                 swr_init(resampler) >= 0;
        }
        std::vector<uint8_t> pcm;
        // One packet may yield several frames or none, so frames are taken until the decoder has
        // no more to give.
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                // swr_get_out_samples gives an upper bound, so the buffer is sized for that, while
                // just the n samples really converted are pushed. For stereo, 1024 samples take
                // 4096 bytes.
                pcm.resize(size_t(swr_get_out_samples(resampler, frame->nb_samples)) * m_wave.nBlockAlign);
                uint8_t* out = pcm.data();
                const int n = swr_convert(resampler, &out, int(pcm.size() / m_wave.nBlockAlign),
                                          const_cast<const uint8_t**>(frame->data), frame->nb_samples);
                Push(pcm.data(), n * m_wave.nBlockAlign);
            }
        };
        // Packets of other streams are read and thrown away. A packet the decoder rejects is
        // skipped and reading goes on.
        while (ok && !m_stop && av_read_frame(m_format, packet) >= 0) {
            if (packet->stream_index == m_audio && avcodec_send_packet(decoder, packet) >= 0)
                drain();
            // av_read_frame hands over a reference with each packet, which must be given back
            // before the next read.
            av_packet_unref(packet);
        }
        // At the end of the stream a null packet makes the decoder release the frames it still
        // holds back. A requested stop does not wait for them.
        if (ok && !m_stop) {
            avcodec_send_packet(decoder, nullptr);
            drain();
        }
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        // Must come after the last Push: playback that finds the queue empty and sees this state
        // takes the stream as finished, and sound pushed later would be lost.
        m_state = WEB_STREAM_STATE_ENDED;
    }

    AVFormatContext* m_format = nullptr;
    std::string m_address;
    VideoDecoder m_pictures;
    int m_audio = -1;
    DWORD m_flags = 0;
    WAVEFORMATEX m_wave{};
    std::atomic<DWORD> m_state{WEB_STREAM_STATE_CLOSED};
    // Not counted: the sink has to outlive delivery. CWebStream sees to that by closing the
    // component in its destructor.
    IZQStreamingBufferCallback* m_sink = nullptr;
    std::thread m_thread;
    // Atomic, as m_state is, because the delivery thread uses it without taking ReaderLock.
    std::atomic<bool> m_stop{false};
};

// ---- the reader

class CWebStream final : public VideoStream, public IZQStreamingBufferCallback, public IZQAudioStream {
public:
    CWebStream() : m_inner(new CNetworkStream) { TracePrintf("\tCWebStream (0x%p) CREATED!\n", this); }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && IsEqualIID(iid, IID_IZQStatus))
            return m_inner->QueryInterface(iid, object);
        return VideoStream::QueryInterface(iid, object);
    }
    // One count for the reader and its component together.
    ULONG AddRef() override
    {
        m_inner->AddRef();
        return VideoStream::AddRef();
    }
    ULONG Release() override
    {
        // The component goes first, since VideoStream::Release may delete this object and m_inner
        // with it. The component survives this call through the first reference, which the
        // destructor gives up.
        m_inner->Release();
        return VideoStream::Release();
    }

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        if (!info)
            return E_POINTER;
        FillImportPlugInInfo(info, "ASX|XML|URL", nullptr, "Internal WEB Stream Import");
        info->ipi_ClassId = CLSID_WebStreamComponent;
        info->ipi_Capabilities = 21;
        return S_OK;
    }

    HRESULT CheckFile(const char* fileName, DWORD*, DWORD* kind) override
    {
        if (!fileName)
            return E_FAIL;
        if (kind)
            *kind = WEB_STREAM_KIND_VIDEO;
        if (!IsPlaylistName(fileName))
            return E_FAIL;
        // The playlist is read just when the caller asks for the kind, since a ".url" file means a
        // network fetch. A playlist without a usable address still passes, as video.
        if (kind && IsSoundAddress(FindPlaylistAddress(fileName)))
            *kind = WEB_STREAM_KIND_AUDIO;
        return S_OK;
    }
    HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD) override
    {
        if (!fileName || !IsPlaylistName(fileName))
            return E_FAIL;
        const std::string address = FindPlaylistAddress(fileName);
        TracePrintf("CWebStream::InitVideoStream with %s\n", address.c_str());
        DWORD flags = 0;
        if (IsSoundAddress(address)) {
            flags = WEB_STREAM_AUDIO_ONLY;
            m_innerAudio = m_inner;
            // The sink is set before the stream opens, so that it is in place when BeginFrameRead
            // starts the thread.
            m_innerAudio->Op4(reinterpret_cast<DWORD_PTR>(static_cast<IZQStreamingBufferCallback*>(this)));
            subtype = MediaSubtypeFromFourcc(WAVE_FORMAT_PCM);
        }
        const HRESULT hr = m_inner->InitVideoStream(address.c_str(), subtype, flags);
        if (SUCCEEDED(hr)) {
            if (m_innerAudio)
                m_innerAudio->Op2(reinterpret_cast<DWORD_PTR>(&m_audioValue));
            m_inner->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &m_length);
        }
        return hr;
    }
    HRESULT ExitVideoStream() override { return m_inner->ExitVideoStream(); }
    HRESULT GetStreamInfo(VideoStreamInfo* info) override { return m_inner->GetStreamInfo(info); }
    HRESULT BeginFrameRead(DWORD a, DWORD b, DWORD c) override
    {
        {
            // The queue is made ready and the position zeroed before the component starts its
            // thread, which may push at once.
            std::lock_guard<std::recursive_mutex> lock(ReaderLock());
            m_queue.Reserve(kQueueBytes);
            m_position = 0;
        }
        return m_inner->BeginFrameRead(a, b, c);
    }
    HRESULT EndFrameRead() override
    {
        // The component stops first and outside the lock: its thread may be waiting for ReaderLock
        // in Push. Once it has ended, nothing can write into the queue being reset.
        const HRESULT hr = m_inner->EndFrameRead();
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        m_queue.Reset();
        // The playlist was read when the stream was opened, so a temporary one is no longer
        // needed.
        DeleteStreamPlaylistFile();
        return hr;
    }
    HRESULT GetVideoFrame(DWORD a, LONGLONG* b, LONGLONG* c, BITMAPINFOHEADER** d, DWORD e, DWORD) override
    {
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        return m_inner->GetVideoFrame(a, b, c, d, e, 1);
    }
    HRESULT HasAudio(const char* a, void* b, void* c, DWORD d) override { return m_inner->HasAudio(a, b, c, d); }
    HRESULT GetStreamTime(DWORD which, DWORD format, LONGLONG* time) override
    {
        return m_inner->GetStreamTime(which, format, time);
    }

    // IZQStreamingBufferCallback: the component's sink and playback's source.
    HRESULT PushData(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, const void* data, DWORD bytes) override
    {
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        m_queue.WriteQueue(data, bytes);
        return S_OK;
    }
    HRESULT QueuedBytes(DWORD_PTR queued) override // the bytes waiting
    {
        if (!queued)
            return E_POINTER;
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        *reinterpret_cast<DWORD*>(queued) = DWORD(m_queue.Stored());
        return S_OK;
    }
    HRESULT ReadData(void* data, DWORD bytes) override
    {
        // Fails on an empty queue, so the caller can tell a gap from delivered sound.
        std::lock_guard<std::recursive_mutex> lock(ReaderLock());
        return m_queue.Stored() > 0 && m_queue.ReadQueue(data, bytes) ? S_OK : E_FAIL;
    }
    HRESULT GetValue(LONGLONG* position) override
    {
        if (!position)
            return E_POINTER;
        *position = m_position;
        return S_OK;
    }
    HRESULT SetValue(DWORD low, DWORD high) override
    {
        // Joins the two halves to 64 bits: high 1 and low 2 give 4294967298. The cast before the
        // shift matters, as shifting a 32-bit value by 32 is undefined.
        m_position = LONGLONG((uint64_t(high) << 32) | low);
        return S_OK;
    }

    // IZQAudioStream, passed on to the component's.
    HRESULT Op1(DWORD_PTR format) override { return m_innerAudio ? m_innerAudio->Op1(format) : E_FAIL; }
    HRESULT Op2(DWORD_PTR value) override { return m_innerAudio ? m_innerAudio->Op2(value) : E_FAIL; }
    HRESULT Op3(DWORD_PTR state) override { return m_innerAudio ? m_innerAudio->Op3(state) : E_FAIL; }
    HRESULT Op4(DWORD_PTR) override { return E_NOTIMPL; }

    LONGLONG Length() const { return m_length; }

private:
    ~CWebStream() override
    {
        TracePrintf("\tCWebStream (0x%p) DELETED!\n", this);
        // The component holds a plain pointer to this object as its sink. Closing it joins the
        // delivery thread while m_queue still exists.
        m_inner->ExitVideoStream();
        m_inner->Release(); // the component's first reference
    }
    // The casts matter: each interface base sits at its own address inside the object, and a void
    // pointer made from plain `this` would miss it.
    void* QueryOwnInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQStreamingBufferCallback))
            return static_cast<IZQStreamingBufferCallback*>(this);
        if (IsEqualIID(iid, IID_IZQAudioStream))
            return static_cast<IZQAudioStream*>(this);
        return nullptr;
    }

    CNetworkStream* m_inner;
    // The same object as m_inner, without a reference of its own. It stays null until a sound-only
    // address is opened, and Op1 to Op3 fail until then.
    CNetworkStream* m_innerAudio = nullptr;
    CRingBufferQueue m_queue;
    LONGLONG m_length = 0;
    DWORD m_audioValue = 0;
    // Bytes of playback so far, counting gaps that were played as silence; FillWebStreamAudio
    // moves it on through GetValue and SetValue.
    LONGLONG m_position = 0;
};

// Guards the path of the one temporary playlist this process keeps.
std::mutex g_playlistLock;
std::string g_playlistPath;

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

IZQVideoImportPlugIn* CreateWebStreamPlugIn()
{
    auto* reader = new CWebStream;
    reader->AddRef();
    return reader;
}

bool IsAllowedStreamAddress(const std::string& address)
{
    const std::string lower = Lower(address);
    for (const char* scheme : {"http://", "https://", "rtsp://", "mmsh://", "mms://"})
        if (lower.rfind(scheme, 0) == 0)
            return lower.size() > std::strlen(scheme);
    return false;
}

std::string FindPlaylistAddress(const char* path)
{
    if (!path || !IsPlaylistName(path))
        return {};
    std::string text;
    // A shortcut does not name the stream itself but a document to fetch and search. The "baseurl"
    // entry is the fallback when "URL" is missing or empty.
    if (ExtensionOf(path) == ".url") {
        char target[1025] = {};
        GetPrivateProfileString("InternetShortcut", "URL", "", target, sizeof target, path);
        if (!*target)
            GetPrivateProfileString("DEFAULT", "baseurl", "", target, sizeof target, path);
        text = FetchText(target);
    } else if (FILE* f = std::fopen(path, "rb")) {
        char chunk[4096];
        // Stops after 1024 full chunks, which is the 4 MB limit; the text of a larger file is cut
        // there and parsed as it stands.
        for (size_t n; text.size() < kMaxPlaylistBytes && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            text.append(chunk, n);
        std::fclose(f);
    }
    const std::string address = text.empty() ? std::string() : AddressInText(text);
    // A playlist may name anything; only network streams are opened.
    if (!address.empty() && !IsAllowedStreamAddress(address)) {
        TracePrintf("CWebStream: playlist %s names an address that is not a network stream\n", path);
        return {};
    }
    return address;
}

// Must be called with the caller's own reference to the reader still held. Otherwise a Release
// below could be the last, and the destructor would join the delivery thread while this function
// holds the lock that thread may need.
bool FillWebStreamAudio(IUnknown* reader, BYTE* buffer, DWORD size, bool* stop)
{
    if (stop)
        *stop = false;
    if (!reader || !buffer)
        return false;
    IZQAudioStream* audio = nullptr;
    IZQStreamingBufferCallback* queue = nullptr;
    if (reader->QueryInterface(IID_IZQAudioStream, reinterpret_cast<void**>(&audio)) != S_OK)
        return false;
    if (reader->QueryInterface(IID_IZQStreamingBufferCallback, reinterpret_cast<void**>(&queue)) != S_OK) {
        audio->Release();
        return false;
    }
    // The reader calls may go through the reader wrapper: its process-wide
    // lock comes before this stream's, as on every other reader call.
    std::lock_guard<std::recursive_mutex> calls(GetReaderLock());
    std::lock_guard<std::recursive_mutex> lock(ReaderLock());
    DWORD queued = 0;
    queue->QueuedBytes(reinterpret_cast<DWORD_PTR>(&queued));
    DWORD n = std::min(queued, size);
    LONGLONG position = 0;
    queue->GetValue(&position);
    // A short supply goes to the end of the block: with 3000 bytes queued for a block of 8192,
    // they start at offset 5192, and the first 5192 bytes stay as the caller left them.
    bool delivered = n > 0 && queue->ReadData(buffer + (size - n), n) == S_OK;
    // The end is looked for just when nothing could be delivered, so sound still queued is played
    // out even after the component reports ENDED.
    if (!delivered) {
        DWORD state = WEB_STREAM_STATE_CLOSED;
        WAVEFORMATEX format{};
        audio->Op3(reinterpret_cast<DWORD_PTR>(&state));
        audio->Op1(reinterpret_cast<DWORD_PTR>(&format));
        LONGLONG ms = 0;
        IZQVideoStream* video = nullptr;
        if (reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&video)) == S_OK) {
            video->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &ms);
            video->Release();
        }
        // The length in bytes: 2000 ms at 176400 bytes a second gives 352800. It is 0 when length
        // or format is unknown, and the test below then rests on the state alone.
        const LONGLONG total = LONGLONG(double(ms) * 0.001 * format.nAvgBytesPerSec);
        const bool ended = (total > 0 && position >= total) || state == 0 || state == 4 || state == 12 || state == 13 ||
                           state == 23 || state == 33;
        if (ended) {
            if (stop)
                *stop = true;
            n = 0;
        } else {
            // Once sound has flowed, a gap still moves playback on.
            n = state == 11 || state == 14 || position != 0 ? size : 0;
        }
    }
    // Here n is the bytes delivered, 0 at the end or before the first sound, or the full block for
    // a gap. A gap of 8192 bytes at position 20000 moves it to 28192.
    position += n;
    queue->SetValue(DWORD(uint64_t(position) & 0xFFFFFFFFu), DWORD(uint64_t(position) >> 32));
    queue->Release();
    audio->Release();
    return delivered;
}

std::string MakeStreamPlaylistFile(const char* path)
{
    if (!path)
        return {};
    const std::string text = path;
    const std::string e = ExtensionOf(text), head = Lower(text.substr(0, 6));
    if ((e != ".wma" && e != ".wmv") || (head != "mms://" && head != "http:/"))
        return text;
    // A folder of this user's own, made anew, never a fixed name that
    // another user could have placed.
    std::string folder = (std::filesystem::temp_directory_path() / "tev4-stream-XXXXXX").string();
    // mkdtemp replaces the X's in place and creates the folder for this user alone. From here on a
    // failure returns the original address, so the caller still has something to open.
    if (!mkdtemp(folder.data()))
        return text;
    const std::string playlist = folder + "/stream.xml";
    FILE* f = std::fopen(playlist.c_str(), "wb");
    if (!f)
        return text;
    const std::string xml = "<?xml version=\"1.0\"?>\n<pako><entry><href href=\"" + XmlEscaped(text) +
                            "\"/></entry></pako>\n";
    const bool written = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
    std::fclose(f);
    if (!written)
        return text;
    // The earlier playlist is removed before the new path is recorded, or the new file would be
    // the one deleted. The call also has to precede the lock, which it takes itself and which is
    // not recursive.
    DeleteStreamPlaylistFile();
    std::lock_guard<std::mutex> lock(g_playlistLock);
    g_playlistPath = playlist;
    return playlist;
}

void DeleteStreamPlaylistFile()
{
    std::lock_guard<std::mutex> lock(g_playlistLock);
    if (g_playlistPath.empty())
        return;
    // Errors are ignored, and the path is forgotten either way, so a second call does nothing.
    std::error_code ignored;
    const std::filesystem::path file(g_playlistPath);
    // The file goes before its folder, because remove deletes a directory just when it is empty.
    std::filesystem::remove(file, ignored);
    std::filesystem::remove(file.parent_path(), ignored);
    g_playlistPath.clear();
}

bool IsVisualFile(const char* path) { return path && ExtensionOf(path) == ".vis"; }
