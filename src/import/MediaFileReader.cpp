/*
 * Serves media files to the host through the FFmpeg libraries: pictures as DIB frames, sound as
 * interleaved 16-bit PCM. One reader class carries two halves, video and audio, which open the
 * file separately and keep their own state, so each can be used without the other. On the video
 * side the order is initialise, begin reading, fetch frames, end, exit; the audio side has the
 * same shape. A constant description per module decides which containers a reader accepts and
 * which special rules apply, and the factory functions at the end pair a description with a reader
 * class. The wave file export uses an audio decoder of its own, so it never disturbs the position
 * of a reader that is in use.
 */
#include "import/MediaFileReader.h"

#include "import/DecoderClassIds.h"

#include "import/MediaLibraryList.h"

#include "import/VideoStream.h"

#include "import/MediaDecoders.h"

#include "import/LiveStreamInput.h"

#include "core/Logger.h"
#include "core/PathNames.h"
#include "import/ImportController.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "platform/media/WaveFormat.h"
#include "platform/mmio/Mmio.h"
#include "platform/mmio/RiffChunks.h"
#include "platform/gdi/GdiTypes.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Upper limit for the channel count: Open refuses a stream above it, GetStreamInfo clamps to it.
// With 16-bit samples a block therefore stays at 64 bytes or less.
constexpr int kMaxAudioChannels = 32;

// Looks for a whole entry of a comma-separated list. The name comes with a length because it may
// itself be a piece of a longer list and need not end in a null.
bool NameInCommaList(const char* name, size_t length, const char* list)
{
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        // Lengths are compared first, so a prefix does not count: "mpeg" (4) is not found in the
        // entry "mpegts" (6).
        if (n == length && std::strncmp(p, name, n) == 0)
            return true;
        // The comma is stepped over only when there was one; after the last entry p must land on
        // the terminator, or the loop would run past the string.
        p += n + (end ? 1 : 0);
    }
    return false;
}

// The demultiplexer's names ("mov,mp4,m4a,...") share one with the module's.
bool DemuxerAccepted(const AVInputFormat* format, const char* accepted)
{
    // Each name of the demultiplexer is tried against the accepted list, and one hit is enough:
    // "matroska,webm" is accepted by "matroska,h264" through its first name.
    for (const char* p = format->name; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (NameInCommaList(p, n, accepted))
            return true;
        p += n + (end ? 1 : 0);
    }
    return false;
}

// The MP4 family and the camcorder transport streams, which the DirectShow
// import takes by their name alone.
constexpr const char* kNamedExtensions[] = {".MP4", ".MPEG4", ".MPEG-4", ".M4V", ".3GP", ".3G2", ".M2TS", ".MTS"};

bool HasNamedExtension(const char* name)
{
    return std::any_of(std::begin(kNamedExtensions), std::end(kNamedExtensions),
                       [&](const char* extension) { return EndsWithExtension(name, extension); });
}

// The audio side: interleaved 16-bit PCM at any sample position.
class AudioDecoder {
public:
    // Expects a closed decoder. On failure it may leave parts set up, so the caller must call
    // Close whatever the result, as every caller here does.
    bool Open(const char* path)
    {
        m_container = OpenContainer(path);
        if (!m_container || !m_decoder.Open(m_container.get(), AVMEDIA_TYPE_AUDIO, 1))
            return false;
        // The stream's format is taken once: damaged frames that change it
        // are converted to it, never let change the size of what we hand out.
        AVCodecContext* c = m_decoder.CodecContext();
        // These two fix the size of a block and the time scale for the decoder's whole life. They
        // must be set, and m_layout copied, before Convert runs, because Convert builds its output
        // side from them.
        m_channels = c->ch_layout.nb_channels;
        m_rate = c->sample_rate;
        // A rate no project runs at is a damaged header, not a sound to size work by.
        if (m_channels <= 0 || m_channels > kMaxAudioChannels || !IsSupportedSampleRate(m_rate) ||
            av_channel_layout_copy(&m_layout, &c->ch_layout) < 0 || !Convert(c->ch_layout, c->sample_fmt, m_rate))
            return false;
        m_frame.reset(av_frame_alloc());
        return m_frame != nullptr;
    }
    // A decoder that was never opened holds nothing of the libraries: its
    // close (the modules' at exit) leaves them unloaded.
    void Close()
    {
        // The resampler and the channel layouts are C objects with no destructor, so they are
        // released by hand before the members are reset. The reset must come last, since it
        // overwrites the pointers.
        if (m_resampler)
            swr_free(&m_resampler);
        // A layout still in its initial state (unspecified order, no channels) is passed over,
        // which keeps an unopened decoder from calling into the library.
        for (AVChannelLayout* layout : {&m_layout, &m_input.layout})
            if (layout->order != AV_CHANNEL_ORDER_UNSPEC || layout->nb_channels != 0)
                av_channel_layout_uninit(layout);
        *this = AudioDecoder{};
    }
    bool IsOpen() const { return m_container != nullptr; }
    int Channels() const { return m_channels; }
    int Rate() const { return m_rate; }
    // Bytes in one sample frame: two for each channel, so 4 for stereo and 12 for six channels.
    int BlockAlign() const { return m_channels * 2; }
    // Needs an open decoder. The result goes through whole milliseconds and rests on what the file
    // states, so treat it as an estimate; the true end is where Read comes back short.
    int64_t LengthFrames() const
    {
        const AVStream* s = m_decoder.Stream();
        // The stream's own duration comes first, then the container's, which FFmpeg counts in
        // microseconds, hence the division by 1000. With neither the length is 0.
        int64_t ms = s->duration != AV_NOPTS_VALUE && s->duration > 0
                         ? av_rescale_q(s->duration, s->time_base, kMilliseconds)
                         : (m_container->duration > 0 ? m_container->duration / 1000 : 0);
        // 2500 ms at 48000 Hz gives 120000 sample frames.
        return av_rescale(ms, Rate(), 1000);
    }

    // Copies frames from the position on; the count copied (short at the end).
    DWORD Read(int64_t start, uint8_t* out, DWORD frames)
    {
        // Going back means starting over from the beginning of the file and decoding up to the
        // wanted place; going forward just decodes on. Reads in rising order are therefore cheap,
        // and a backward step gets dearer the further into the file it lands.
        if (start < m_position) {
            m_decoder.Rewind();
            // Initialising the resampler again drops samples it still holds from the old place.
            // Without it they would come out ahead of sample 0 and shift everything after them.
            swr_init(m_resampler);
            m_pending.clear();
            m_position = 0;
        }
        const size_t block = size_t(BlockAlign());
        DWORD done = 0;
        while (done < frames) {
            // DecodeMore may succeed and still add nothing, for a frame it dropped. The loop then
            // passes with zero frames available and asks again; only a false result ends the
            // reading.
            if (m_pending.empty() && !DecodeMore())
                break;
            const int64_t available = int64_t(m_pending.size() / block);
            // A stretch that ends at or before the start is thrown away whole. With 1024 frames
            // pending at position 1000 and a start of 5000, the position moves to 2024 and
            // decoding goes on.
            if (m_position + available <= start) { // before the wanted range
                m_position += available;
                m_pending.clear();
                continue;
            }
            // Only the first copy can have something to skip. Start 1500, 1000 frames wanted, 1024
            // pending at 1024: skip is 476 and take 548. The next stretch begins at 2048, which is
            // 1500 + 548, so skip is 0 and take 452.
            const int64_t skip = std::max<int64_t>(0, start + done - m_position);
            const int64_t take = std::min<int64_t>(available - skip, frames - done);
            std::memcpy(out + done * block, m_pending.data() + skip * block, size_t(take) * block);
            done += DWORD(take);
            // What was not taken stays for the next call, and m_position moves by the same number
            // of frames. The two must change together, or later reads would be out of place.
            m_pending.erase(m_pending.begin(), m_pending.begin() + (skip + take) * int64_t(block));
            m_position += skip + take;
        }
        return done;
    }

private:
    // The resampler from an input format to the stream's; false (the one
    // before kept) when it cannot be made.
    bool Convert(const AVChannelLayout& layout, int format, int rate)
    {
        // The new layout and resampler are built in locals, and the members are touched only once
        // both work. This is what lets a failure keep the previous resampler usable.
        AVChannelLayout input{};
        SwrContext* resampler = nullptr;
        if (av_channel_layout_copy(&input, &layout) < 0)
            return false;
        // The output side is the same on each call: the stream's layout, packed 16-bit samples and
        // the rate taken in Open. Only the input side follows the frame.
        if (swr_alloc_set_opts2(&resampler, &m_layout, AV_SAMPLE_FMT_S16, m_rate, &input, AVSampleFormat(format), rate,
                                0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            av_channel_layout_uninit(&input);
            return false;
        }
        swr_free(&m_resampler);
        m_resampler = resampler;
        av_channel_layout_uninit(&m_input.layout);
        // The plain assignment hands over whatever the layout owns, so the local must not be
        // uninitialised afterwards.
        m_input.layout = input;
        m_input.format = format;
        m_input.rate = rate;
        return true;
    }

    // Decodes one frame and appends it, converted, to m_pending. False means that the decoder has
    // no more frames; true does not promise that samples were added.
    bool DecodeMore()
    {
        if (!m_decoder.Next(m_frame.get()))
            return false;
        const AVFrame* f = m_frame.get();
        // The frame is compared with what the resampler takes now, not with the format taken at
        // opening, so a run of frames in a changed format rebuilds the resampler once and not for
        // each frame.
        const bool sameInput = av_channel_layout_compare(&f->ch_layout, &m_input.layout) == 0 &&
                               f->format == m_input.format && f->sample_rate == m_input.rate;
        if (!sameInput &&
            (f->ch_layout.nb_channels <= 0 || f->sample_rate <= 0 || !Convert(f->ch_layout, f->format, f->sample_rate)))
            return true; // a frame no resampler takes is dropped
        // An upper bound that includes samples the resampler has buffered, so the buffer is made
        // large enough first and cut to the real count after the conversion.
        const int capacity = swr_get_out_samples(m_resampler, m_frame->nb_samples);
        if (capacity <= 0)
            return true;
        const size_t old = m_pending.size();
        m_pending.resize(old + size_t(capacity) * size_t(BlockAlign()));
        uint8_t* out = m_pending.data() + old;
        const int converted = swr_convert(m_resampler, &out, capacity, const_cast<const uint8_t**>(m_frame->data),
                                          m_frame->nb_samples);
        // A negative count is an error code; taken as 0, it puts the buffer back to its old size.
        m_pending.resize(old + size_t(std::max(converted, 0)) * size_t(BlockAlign()));
        return true;
    }

    OwnedContainer m_container;
    StreamDecoder m_decoder;
    // Owned, and released only by Close or replaced by Convert. Whoever holds an AudioDecoder has
    // to close it.
    SwrContext* m_resampler = nullptr;
    int m_channels = 0, m_rate = 0;
    AVChannelLayout m_layout{};
    struct {
        AVChannelLayout layout{};
        int format = -1, rate = 0;
    } m_input; // what the resampler takes now
    Frame m_frame;
    // Converted sample frames not yet handed out, always a whole number of blocks.
    std::vector<uint8_t> m_pending;
    int64_t m_position = 0; // the sample frame m_pending starts with
};

constexpr DWORD kAudioKindVideoFile = 12;
// The length a live stream reports: it grows for as long as it is watched.
constexpr LONGLONG kLiveStreamMs = 0x3fffffffLL * 1000 / 48000;

// One object behind several interfaces. Its behaviour as a particular module comes from the
// description alone, not from the derived classes, which add nothing. The video half lives in
// m_video, m_live and m_started, the audio half in m_audio and m_audioStarted; opening or closing
// one leaves the other as it is.
class CMediaFileReader : public VideoStream,
                         public IZQBasicAudioReader,
                         public IZQColorFormatSupport,
                         public IZQInviteAbstractStreamRead,
                         public IZQVideoStreamIntoFrame {
public:
    explicit CMediaFileReader(const ReaderModuleDescription& d) : m_description(d) {}

    // Several bases declare these three methods. Sending them all to VideoStream gives the object
    // a single reference count, whichever interface a caller holds.
    HRESULT QueryInterface(REFIID iid, void** object) override { return VideoStream::QueryInterface(iid, object); }
    ULONG AddRef() override { return VideoStream::AddRef(); }
    ULONG Release() override { return VideoStream::Release(); }

    HRESULT GetPlugInInfo(ImportPlugInInfo* info) override
    {
        if (!info)
            return E_POINTER;
        FillImportPlugInInfo(info, m_description.handled, nullptr, m_description.name);
        info->ipi_ClassId = m_description.classId;
        info->ipi_Capabilities = m_description.capabilities;
        // The decoder's class id depends on the codec, and for this on whether the container is a
        // transport stream, so it is filled in only while a video file is open.
        if (m_video.IsOpen())
            info->ipi_DecoderClassId = DecoderClassIdOf(m_video.Stream()->codecpar->codec_id,
                                                        std::strcmp(m_video.Container()->iformat->name, "mpegts") == 0);
        return S_OK;
    }

    // ---- video ------------------------------------------------------------------
    HRESULT CheckFile(const char* fileName, DWORD* reserved, DWORD* typeCode) override
    {
        // The outputs are cleared before the first return, so they hold zero on each path,
        // refusals included.
        if (reserved)
            *reserved = 0;
        if (typeCode)
            *typeCode = 0;
        // Under the DirectShow rules a listed extension is accepted without opening the file, so
        // S_OK here does not prove that it exists or can be read; InitVideoStream finds that out.
        // Other names, such as an .avi, go on to the check by content.
        if (m_description.directShowRules && (!fileName || HasNamedExtension(fileName)))
            return fileName ? S_OK : E_FAIL;
        // The format decides first: looking for streams reads and decodes
        // the file's head, worth it only for a file of this module.
        OwnedContainer c = OpenContainerFormat(fileName);
        if (!c || !DemuxerAccepted(c->iformat, m_description.demuxers))
            return S_FALSE;
        // The AVI rules look at codec parameters, so the streams have to be found first. Their
        // verdict is passed on as it is and may be something other than S_OK or S_FALSE.
        if (m_description.aviRules)
            return FindStreams(c.get()) ? CheckAviStreams(c.get()) : S_FALSE;
        return HasVideoStream(c.get(), fileName) ? S_OK : S_FALSE;
    }

    // Opens the file and decodes its first picture. An earlier file is closed first, even if this
    // call then fails, and each failure leaves the video side closed.
    HRESULT InitVideoStream(const char* fileName, GUID subtype, DWORD initFlags) override
    {
        ExitVideoStream();
        // YUY2 is offered only under the DirectShow rules; for the other modules it fails like an
        // unknown subtype.
        const bool yuy2 = m_description.directShowRules && IsEqualGUID(subtype, MEDIASUBTYPE_YUY2);
        if (!IsEqualGUID(subtype, MEDIASUBTYPE_RGB24) && !IsEqualGUID(subtype, MEDIASUBTYPE_RGB32) && !yuy2)
            return E_FAIL;
        m_pixels = yuy2                                       ? FramePixels::Yuy2
                   : IsEqualGUID(subtype, MEDIASUBTYPE_RGB32) ? FramePixels::Bgra32
                                                              : FramePixels::Bgr24;
        // The container is checked here again because CheckFile may have gone by the extension
        // alone. The check has to follow a successful Open, since it reads the opened container.
        if (FAILED(m_video.Open(fileName)) || !DemuxerAccepted(m_video.Container()->iformat, m_description.demuxers)) {
            TracePrintf("%s: cannot open %s\n", m_description.name, fileName ? fileName : "NULL");
            m_video.Close();
            return E_FAIL;
        }
        // The first picture is decoded (its fields tell the order), not yet
        // converted: the first request converts it into its own frame.
        const AVFrame* first = m_video.PictureAt(0, false);
        BITMAPINFOHEADER header;
        // Apart from having a picture, this makes sure that a DIB header can describe it and that
        // the scaler takes its pixel format, so a file that could never be converted fails now and
        // not at the first frame.
        if (!first || !DibHeaderOf(first, m_pixels, &header) || !sws_isSupportedInput(AVPixelFormat(first->format))) {
            m_video.Close();
            return E_FAIL;
        }
        // Taken after the first picture was decoded, because the decoder marks the field order on
        // its pictures. GetStreamInfo falls back on it when the container states no order.
        m_firstFieldOrder = DWORD(m_video.DeliveredFieldOrder());
        m_initFlags = initFlags;
        m_fileName = fileName;
        m_transportStream = m_description.directShowRules &&
                            (EndsWithExtension(m_fileName, ".M2TS") || EndsWithExtension(m_fileName, ".MTS"));
        // Tells only that there is a sound stream; whether it decodes shows when an AudioDecoder
        // opens it.
        m_hasAudio = av_find_best_stream(m_video.Container(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
        // Clips that come with the video plug-ins play at the project's rate.
        m_fpsOverride = IsPlugInContent(fileName) ? GetProjectFrameRate(HookCurrentProject()) : -1.0;
        return S_OK;
    }

    HRESULT ExitVideoStream() override
    {
        // The live stream is attached to an open file and goes with it. Values such as m_hasAudio
        // and m_initFlags may stay stale, because the methods that use them first require an open
        // file and InitVideoStream sets them anew.
        m_live.reset();
        m_video.Close();
        m_started = false;
        m_fileName.clear();
        m_fpsOverride = -1.0;
        return S_OK;
    }

    HRESULT GetStreamInfo(VideoStreamInfo* info) override
    {
        if (!info)
            return E_POINTER;
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        // The caller states the size of its structure beforehand. This is checked before the
        // clearing below, which writes the full size known here.
        if (info->vsi_Size != VIDEO_STREAM_INFO_SIZE)
            return E_INVALIDARG;
        const AVStream* s = m_video.Stream();
        const AVCodecParameters* p = s->codecpar;
        // The first four bytes keep the caller's values; all else starts at zero, so the wave
        // format reads as zero for a file without sound.
        std::memset(reinterpret_cast<char*>(info) + 4, 0, sizeof *info - 4);
        info->vsi_Kind = m_description.streamKind;
        info->vsi_SourceFlags = (m_hasAudio ? 0 : 4) | (m_transportStream ? VSI_FLAG_TRANSPORT_STREAM : 0);
        // Only the far corner is set; the first two entries stay 0 from the clearing, so the
        // rectangle starts at the origin.
        info->vsi_Frame[2] = info->vsi_SecondFrame[2] = p->width;
        info->vsi_Frame[3] = info->vsi_SecondFrame[3] = p->height;
        // In field mode each field counts as a picture: 25 frames a second are reported as 50. A
        // rate taken from the project is reported as it is, never doubled.
        info->vsi_FramesPerSecond = HasRateOverride() ? m_fpsOverride
                                                      : m_video.FramesPerSecond() * (FieldMode() ? 2 : 1);
        // The order the container states, else the one the decoder marked
        // on the first picture (DV states none and is bottom field first).
        info->vsi_Interlace = p->field_order == AV_FIELD_TT || p->field_order == AV_FIELD_TB   ? 1
                              : p->field_order == AV_FIELD_BB || p->field_order == AV_FIELD_BT ? 2
                              : p->field_order == AV_FIELD_UNKNOWN                             ? m_firstFieldOrder
                                                                                               : 0;
        info->vsi_AspectRatio = StatedAspectRatio();
        std::snprintf(info->vsi_Description, sizeof info->vsi_Description, "%s, %s, %dx%d",
                      m_video.Container()->iformat->long_name ? m_video.Container()->iformat->long_name : "",
                      avcodec_get_name(p->codec_id), p->width, p->height);
        // Cut to five characters: "mpeg2video" becomes "mpeg2", "h264" stays whole.
        std::snprintf(info->vsi_ShortTag, sizeof info->vsi_ShortTag, "%.5s", avcodec_get_name(p->codec_id));
        info->vsi_Mask = VSI_MASK_KIND | VSI_MASK_SOURCE_FLAGS | VSI_MASK_FRAME_RECT | VSI_MASK_FRAME_RATE |
                         VSI_MASK_INTERLACE | VSI_MASK_DESCRIPTION | VSI_MASK_SHORT_TAG | VSI_MASK_ASPECT |
                         VSI_MASK_SECOND_RECT;
        const int audio = av_find_best_stream(m_video.Container(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audio >= 0) {
            const AVCodecParameters* a = m_video.Container()->streams[audio]->codecpar;
            // What is described is the PCM that the audio half would deliver, not the coding in
            // the file. Six channels at 48000 Hz give a block of 12 bytes and 576000 bytes a
            // second.
            const int channels = std::clamp(a->ch_layout.nb_channels, 0, kMaxAudioChannels);
            info->vsi_wFormatTag = WAVE_FORMAT_PCM;
            info->vsi_nChannels = WORD(channels);
            info->vsi_nSamplesPerSec = DWORD(std::max(a->sample_rate, 0));
            info->vsi_wBitsPerSample = 16;
            info->vsi_nBlockAlign = WORD(channels * 2);
            info->vsi_nAvgBytesPerSec = info->vsi_nSamplesPerSec * info->vsi_nBlockAlign;
            info->vsi_Mask |= VSI_MASK_AUDIO;
        }
        return S_OK;
    }

    HRESULT BeginFrameRead(DWORD, DWORD, DWORD) override
    {
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        // Set only with a file open and cleared by ExitVideoStream, so the frame methods can take
        // m_started as proof that m_video is open.
        m_started = true;
        return S_OK;
    }
    HRESULT EndFrameRead() override
    {
        if (!m_started)
            return OLE_E_ADVF;
        m_started = false;
        return S_OK;
    }

    // Needs BeginFrameRead first. The time is only read: with the nearest-key flag the picture may
    // belong to another time, and the caller is not told which. On any failure after the pointer
    // check the frame is null.
    HRESULT GetVideoFrame(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, BITMAPINFOHEADER** frame, DWORD,
                          DWORD flags) override
    {
        if (!frame || !time)
            return E_POINTER;
        *frame = nullptr;
        if (!m_started)
            return OLE_E_ADVF;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        const LONGLONG at = FileTime(*time);
        // Live pictures skip the key frame search and the field filter, and their duration comes
        // from the file's own rate.
        if (m_live) {
            *frame = m_live->FrameAt(at, m_pixels);
            if (duration)
                *duration = static_cast<LONGLONG>(1000 / m_video.FramesPerSecond());
            return *frame ? S_OK : E_FAIL;
        }
        const bool nearestKey = flags & VIDEO_FRAME_NEAREST_KEY;
        *frame = m_video.FrameAt(at, nearestKey, m_pixels);
        if (!*frame)
            return E_FAIL;
        if (nearestKey)
            TraceNearestKey(at);
        // With the as-decoded flag the picture skips OutputFrame, so a YUY2 one stays YUY2 and no
        // field filter is applied. Otherwise YUY2 reaches the caller as RGB24.
        if (!(flags & VIDEO_FRAME_AS_DECODED))
            *frame = OutputFrame(*frame, at);
        if (!*frame)
            return E_FAIL;
        if (duration)
            *duration = FrameDurationMs();
        return S_OK;
    }

    // The same picture as GetVideoFrame gives, but written into a frame from the caller's
    // allocator, which saves a copy when no field filter is at work. The result is always 24 bits
    // deep.
    HRESULT GetVideoFrameInto(DWORD timeFormat, LONGLONG* time, LONGLONG* duration, IZQVideoAllocator* allocator,
                              double aspectRatio, IZQVideoFrame** frame, DWORD flags) override
    {
        if (!frame || !time || !allocator)
            return E_POINTER;
        *frame = nullptr;
        if (!m_started)
            return OLE_E_ADVF;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        // A live buffer's pictures come the reader's own way (S_FALSE tells
        // the caller so).
        if (m_live)
            return S_FALSE;
        // This outlasts the call: later GetVideoFrame calls deliver 24-bit pictures too, until
        // SetColorFormat or InitVideoStream chooses again.
        m_pixels = FramePixels::Bgr24;
        const LONGLONG at = FileTime(*time);
        const bool nearestKey = flags & VIDEO_FRAME_NEAREST_KEY;
        // Decodes without converting, so the size is known for the request and the conversion can
        // go straight into the target's memory.
        const AVFrame* picture = m_video.PictureAt(at, nearestKey);
        BITMAPINFOHEADER header;
        if (!picture || !DibHeaderOf(picture, FramePixels::Bgr24, &header))
            return E_FAIL;
        if (nearestKey)
            TraceNearestKey(at);
        VideoFrameInfo request;
        // An aspect ratio of -1.0 stands for "not given", and the file's own is used.
        request.SetFromBitmap(&header, aspectRatio != -1.0 ? aspectRatio : AspectRatio(), header.biWidth);
        IZQVideoFrame* target = nullptr;
        if (FAILED(allocator->AllocVideoFrame(&target, &request, VFA_REUSABLE, __FILE__, __LINE__)) || !target)
            return E_OUTOFMEMORY;
        // The allocator decides what it returns, so size, depth and pixel memory are checked
        // before anything is written; a smaller frame would be overrun.
        const BITMAPINFOHEADER* given = target->GetFormat();
        const bool fits = given && given->biWidth == header.biWidth && given->biHeight == header.biHeight &&
                          given->biBitCount == header.biBitCount && target->GetBits();
        // Fields rebuilt by the filter are its own picture, copied.
        const bool filtered = FieldMode() && !(flags & VIDEO_FRAME_AS_DECODED);
        if (!fits || !(filtered ? CopyFilteredFrame(at, nearestKey, header, target->GetBits())
                                : m_video.ConvertInto(picture, FramePixels::Bgr24, header, target->GetBits()))) {
            // The reference from the allocator is given back on failure. On success it passes to
            // the caller, who has to release it.
            target->Release();
            return E_FAIL;
        }
        *frame = target;
        if (duration)
            *duration = FrameDurationMs();
        return S_OK;
    }

    // Writes the sound of the open file into the target wave file when one
    // is named; without a target only tells whether there is sound.
    HRESULT HasAudio(const char* target, void*, void*, DWORD) override
    {
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        if (!m_hasAudio)
            return E_FAIL;
        if (!target || !*target)
            return S_OK;
        // Opens the file a second time by name, with its own decoder, so neither the picture
        // position nor the reader's audio half moves.
        return DecodeAudioToWaveFile(m_fileName.c_str(), target, nullptr, nullptr) ? S_OK : E_FAIL;
    }

    HRESULT GetStreamTime(DWORD which, DWORD timeFormat, LONGLONG* time) override
    {
        if (!time)
            return E_POINTER;
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        if (timeFormat != ZQ_TIME_FORMAT_MILLISECONDS)
            return ZQ_E_TIME_FORMAT;
        // 1 asks for the start, 2 for the end. Any other value leaves *time as the caller had it
        // and still returns S_OK. A live stream reports 0x3fffffff sample frames at 48000 Hz,
        // which is 22369621 ms or about 6.2 hours.
        if (which == 1)
            *time = 0;
        else if (which == 2)
            *time = m_live ? kLiveStreamMs : m_video.DurationMs();
        // The number of frames stays the same, only their rate changes: 10000 ms at 25 frames a
        // second are 250 frames, which last 8333 ms at a project rate of 30.
        if (HasRateOverride() && (which == 1 || which == 2))
            *time = LONGLONG(double(*time) * m_video.FramesPerSecond() / m_fpsOverride);
        return S_OK;
    }

    // ---- the live stream ----------------------------------------------------------
    // The pictures come from the writer's ring buffer from now on, no longer
    // from the file; null goes back to the file.
    HRESULT SetAbstractStreamReader(IUnknown* partner) override
    {
        // The old live stream ends before the new one is tried, so a failure below leaves the
        // reader on the file's pictures.
        m_live.reset();
        if (!partner)
            return S_OK;
        if (!m_video.IsOpen())
            return OLE_E_ADVF;
        IZQAbstractStreamRead* ring = nullptr;
        if (FAILED(partner->QueryInterface(IID_IZQAbstractStreamRead, reinterpret_cast<void**>(&ring))) || !ring)
            return E_NOINTERFACE;
        auto live = std::make_unique<LiveVideoDecoder>(ring);
        // Gives back the reference that QueryInterface returned; from here on the ring is reached
        // only through live.
        ring->Release();
        // m_live is set only after the live decoder has opened, since GetVideoFrame takes a
        // non-null m_live as ready to deliver.
        if (!live->Open())
            return E_FAIL;
        m_live = std::move(live);
        return S_OK;
    }

    // ---- colour formats ---------------------------------------------------------
    HRESULT SetColorFormat(GUID subtype, LONG, DWORD mode) override
    {
        // In query mode this only answers whether the format is possible. Otherwise the choice
        // holds from the next GetVideoFrame on. YUY2 cannot be chosen here, only in
        // InitVideoStream.
        const bool rgb32 = IsEqualGUID(subtype, MEDIASUBTYPE_RGB32);
        if (!rgb32 && !IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
            return E_FAIL;
        if (mode != COLOR_FORMAT_QUERY)
            m_pixels = rgb32 ? FramePixels::Bgra32 : FramePixels::Bgr24;
        return S_OK;
    }

    // ---- audio ------------------------------------------------------------------
    HRESULT CheckFile(const char* fileName) override
    {
        // Any container with a sound stream passes; unlike the video check, this one does not look
        // at the module's demultiplexer list. Nothing is decoded, so InitAudioStream can still
        // fail.
        OwnedContainer c = OpenContainer(fileName);
        return c && av_find_best_stream(c.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0 ? S_OK : S_FALSE;
    }
    HRESULT InitAudioStream(const char* fileName, const AudioOpenData*, DWORD, IUnknown*) override
    {
        m_audio.Close();
        if (!m_audio.Open(fileName)) {
            // A failed Open may have set the container already, and IsOpen looks at nothing else;
            // without this Close the reader would pass for open.
            m_audio.Close();
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT ExitAudioStream() override
    {
        m_audio.Close();
        m_audioStarted = false;
        return S_OK;
    }
    HRESULT GetAudioInfo(AudioStreamInfo* info, DWORD) override
    {
        if (!info)
            return E_POINTER;
        if (!m_audio.IsOpen())
            return OLE_E_ADVF;
        std::memset(info, 0, sizeof *info);
        info->asi_Size = AUDIO_STREAM_INFO_SIZE;
        info->asi_Mask = 63;
        info->asi_Kind = kAudioKindVideoFile;
        // In sample frames, worked out from a duration in milliseconds, so the real end can lie a
        // little before or after it.
        info->asi_Length = m_audio.LengthFrames();
        info->asi_Format.wFormatTag = WAVE_FORMAT_PCM;
        info->asi_Format.nChannels = WORD(m_audio.Channels());
        info->asi_Format.nSamplesPerSec = DWORD(m_audio.Rate());
        info->asi_Format.wBitsPerSample = 16;
        info->asi_Format.nBlockAlign = WORD(m_audio.BlockAlign());
        info->asi_Format.nAvgBytesPerSec = DWORD(m_audio.Rate() * m_audio.BlockAlign());
        std::snprintf(info->asi_Description, sizeof info->asi_Description, "%s", m_description.name);
        return S_OK;
    }
    HRESULT BeginAudioRead(DWORD, DWORD) override
    {
        if (!m_audio.IsOpen())
            return OLE_E_ADVF;
        m_audioStarted = true;
        return S_OK;
    }
    HRESULT EndAudioRead() override
    {
        m_audioStarted = false;
        return S_OK;
    }
    // Fills the whole buffer in any case: decoded sound first, then silence. The result counts
    // only the bytes of real sound.
    HRESULT GetAudioBuffer(LONGLONG startSample, void* buffer, DWORD bytes, DWORD* result) override
    {
        if (!buffer)
            return E_POINTER;
        if (!m_audio.IsOpen() || !m_audioStarted)
            return OLE_E_ADVF;
        // At least 2, because Open refuses a stream without channels, so the division below has a
        // valid divisor.
        const DWORD block = DWORD(m_audio.BlockAlign());
        const DWORD frames = bytes / block;
        // Only whole sample frames are read: 10 bytes of stereo are 2 frames, and the last 2 bytes
        // become zero. A negative start reads nothing and gives silence.
        const DWORD got = startSample < 0 ? 0 : m_audio.Read(startSample, static_cast<uint8_t*>(buffer), frames);
        std::memset(static_cast<uint8_t*>(buffer) + got * block, 0, bytes - got * block);
        if (result)
            *result = got * block;
        // S_FALSE means that no sound was found at that place. A buffer too small for one frame is
        // not taken for the end.
        return got > 0 || frames == 0 ? S_OK : S_FALSE;
    }
    HRESULT GetAudioFileInfo(void*) override { return E_NOTIMPL; }

protected:
    // Not public, so a reader ends through Release and not through delete. The audio half must be
    // closed here, since its resampler is freed nowhere else.
    ~CMediaFileReader() override
    {
        m_live.reset();
        m_video.Close();
        m_audio.Close();
    }

private:
    // With several bases each interface has its own address within the object, so the cast to the
    // exact base matters; returning plain this would give callers the wrong method table. Null
    // means that the id is not one of these.
    void* QueryOwnInterface(REFIID iid) override
    {
        if (IsEqualIID(iid, IID_IZQBasicAudioReader))
            return static_cast<IZQBasicAudioReader*>(this);
        if (IsEqualIID(iid, IID_IZQColorFormatSupport))
            return static_cast<IZQColorFormatSupport*>(this);
        if (IsEqualIID(iid, IID_IZQInviteAbstractStreamRead))
            return static_cast<IZQInviteAbstractStreamRead*>(this);
        if (IsEqualIID(iid, IID_IZQVideoStreamIntoFrame))
            return static_cast<IZQVideoStreamIntoFrame*>(this);
        return nullptr;
    }

    // The picture at the time through the field filter into the pixels of
    // a DIB with the header.
    bool CopyFilteredFrame(LONGLONG at, bool nearestKey, const BITMAPINFOHEADER& header, BYTE* bits)
    {
        BITMAPINFOHEADER* decoded = m_video.FrameAt(at, nearestKey, FramePixels::Bgr24);
        const BITMAPINFOHEADER* out = decoded ? OutputFrame(decoded, at) : nullptr;
        // The filter may hand back another shape than the target was allocated for. The copy takes
        // its size from the target's header, so the two have to agree first.
        if (!out || out->biWidth != header.biWidth || out->biHeight != header.biHeight ||
            out->biBitCount != header.biBitCount)
            return false;
        // The pixels follow directly after the header, as a 24-bit DIB has no colour table.
        std::memcpy(bits, reinterpret_cast<const BYTE*>(out) + out->biSize, header.biSizeImage);
        return true;
    }

    // A plug-in clip's frame n is shown as the project's frame n, one
    // millisecond into the file's own frame.
    LONGLONG FileTime(LONGLONG time) const
    {
        // With a project at 25 and a file at 30 frames a second, 400 ms is project frame 10. File
        // frame 10 starts at 333.33 ms; the added millisecond gives 334, where plain truncation to
        // 333 would fall into frame 9.
        if (!HasRateOverride())
            return time;
        return LONGLONG(double(LONGLONG(double(time) * m_fpsOverride * 0.001)) * 1000.0 / m_video.FramesPerSecond() +
                        1.0);
    }
    LONGLONG FrameDurationMs() const
    {
        // Cut to whole milliseconds: 30 frames a second give 33.
        return static_cast<LONGLONG>(1000 / (HasRateOverride() ? m_fpsOverride : m_video.FramesPerSecond()));
    }
    // The shape of the live stream followed: the channel may have changed
    // since the file was opened.
    double StatedAspectRatio() const
    {
        const double live = m_live ? m_live->AspectRatio() : -1.0;
        return live > 0 ? live : AspectRatio();
    }
    void TraceNearestKey(LONGLONG at) const
    {
        TracePrintf("Requested sample: %9ld, Nearest key sample: %9ld\n", long(m_video.FrameNumberAt(at)),
                    long(m_video.CurrentFrameNumber()));
    }
    double AspectRatio() const
    {
        // The shape of the picture as shown, not of its pixels: 720x576 with pixels of 16:15 gives
        // 1.333. A file that states no pixel shape is taken to have square pixels.
        const AVStream* s = m_video.Stream();
        const AVRational sar = av_guess_sample_aspect_ratio(m_video.Container(), const_cast<AVStream*>(s), nullptr);
        return (sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0) * s->codecpar->width / s->codecpar->height;
    }

    // Field mode of the internal streams: each field is a picture of its
    // own (line-doubled, or rebuilt from the other field by a fixed choice),
    // so the stream runs at twice the frame rate. The AVI stream keeps it to
    // pictures of at least 480 lines.
    bool HasRateOverride() const { return m_fpsOverride > 0 && m_video.FramesPerSecond() > 0; }

    bool FieldMode() const
    {
        // Depends on the module, the flags from InitVideoStream and, under the AVI rules only, the
        // height: there a file of 288 lines is still delivered as whole frames.
        return m_description.streamKind == VSI_KIND_AVI && (m_initFlags & VIDEO_INIT_FIELD_MODES) &&
               (!m_description.aviRules || m_video.Stream()->codecpar->height >= 480);
    }
    // The picture handed out: a YUY2 one turned into RGB24, and in field
    // mode through the field filter. Null when a YUY2 picture cannot be turned.
    BITMAPINFOHEADER* OutputFrame(BITMAPINFOHEADER* frame, LONGLONG time)
    {
        // The success value of this call carries the filter's flags, which is why an HRESULT is
        // turned into flag bits below. A failure counts as no flags, and the picture goes out
        // unfiltered.
        const HRESULT filter = FieldMode() ? GetFieldFilterFlags(m_initFlags, ZQ_TIME_FORMAT_MILLISECONDS, time,
                                                                 m_video.FramesPerSecond())
                                           : 0;
        const uint32_t fieldFlags = FAILED(filter) ? 0 : uint32_t(filter);
        const bool yuy2 = frame->biCompression == FOURCC_YUY2;
        // Nothing to convert or filter: the decoder's own frame goes out without a copy.
        if (!yuy2 && fieldFlags == 0)
            return frame;
        BITMAPINFOHEADER target = *frame;
        // Only a YUY2 picture needs a new header; an RGB one keeps its depth and size through the
        // filter.
        if (yuy2)
            InitDibHeader(&target, frame->biWidth, frame->biHeight, 24);
        const BITMAPINFOHEADER* out = nullptr;
        // An RGB picture is still usable unfiltered, so it is returned as it was. A YUY2 one is
        // not, because the caller would take it for RGB24.
        if (FAILED(m_converter.Convert(frame, &target, &out, fieldFlags)))
            return yuy2 ? nullptr : frame;
        if (!yuy2)
            m_video.ForgetDeliveredFrame();
        return const_cast<BITMAPINFOHEADER*>(out);
    }

    // The AVI import's stream rules: UYVY video is refused, DV is readable
    // but left to later modules, a third stream is not this reader's.
    static HRESULT CheckAviStreams(AVFormatContext* c)
    {
        // The verdict depends on the order of the streams, since the first that meets a rule
        // decides. A file without streams, or without video, gives S_FALSE.
        bool sawVideo = false;
        for (unsigned i = 0; i < c->nb_streams; ++i) {
            const AVCodecParameters* p = c->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO)
                sawVideo = true;
            if (p->codec_tag == MKTAG('U', 'Y', 'V', 'Y') ||
                (p->codec_id == AV_CODEC_ID_RAWVIDEO && p->format == AV_PIX_FMT_UYVY422))
                return sawVideo ? static_cast<HRESULT>(0x80040005u) : S_FALSE; // OLE_E_NOTRUNNING
            if (p->codec_id == AV_CODEC_ID_DVVIDEO)
                return sawVideo ? ZQ_S_DV_VIDEO : S_FALSE;
            // Tested after the format rules, so a third stream in UYVY or DV still gets their
            // answer. Video plus one sound stream ends in S_OK; a second sound stream, at index 2,
            // gives S_FALSE.
            if (i >= 2)
                return S_FALSE;
        }
        return sawVideo ? S_OK : S_FALSE;
    }

    ReaderModuleDescription m_description;
    VideoDecoder m_video;
    std::unique_ptr<LiveVideoDecoder> m_live; // while the pictures come from a ring buffer
    // Opened by InitAudioStream with its own container, so reading sound never moves the picture
    // position in m_video.
    AudioDecoder m_audio;
    std::string m_fileName;
    DWORD m_initFlags = 0;
    DWORD m_firstFieldOrder = 0; // the fields of the first picture decoded
    double m_fpsOverride = -1.0; // the project's rate for a plug-in clip
    // The started flags gate the frame and buffer calls. m_hasAudio is valid only while a video
    // file is open.
    bool m_started = false, m_audioStarted = false, m_hasAudio = false;
    // The layout pictures are converted into; InitVideoStream, SetColorFormat and
    // GetVideoFrameInto all change it.
    FramePixels m_pixels = FramePixels::Bgr24;
    bool m_transportStream = false;
};

// The internal AVI import: AVI files whose streams the AVI rules accept,
// read as whole frames.
class CAVIStream final : public CMediaFileReader {
public:
    using CMediaFileReader::CMediaFileReader;
};

// The internal import of the MPEG-4 family, camcorders' transport streams and
// AVI files, stepping frame by frame and seeking to a frame or a media time.
class CDShowStream final : public CMediaFileReader {
public:
    using CMediaFileReader::CMediaFileReader;
};

// Null when DemuxersPresent turns the module's demultiplexers down or when memory runs out.
// Otherwise the caller owns one reference and has to release it.
template <typename Reader>
IZQVideoImportPlugIn* CreateReader(const ReaderModuleDescription& description)
{
    if (!DemuxersPresent(description.demuxers))
        return nullptr;
    auto* reader = new (std::nothrow) Reader(description);
    if (reader)
        reader->AddRef();
    return reader;
}

// clang-format off
const ReaderModuleDescription kMpeg2Module{"MPEG-2 Reader Module", CLSID_Mpeg2ReaderModule, IPI_CAP_HANDLED_LIST,
    "MPG|MPEG|M2V|M1V|VOB|MOD|TOD|M2P|VRO|TS|M2T", "mpeg,mpegts,mpegvideo", 0, false, false};
// The extensions serve only the plug-in information; what a reader accepts is decided by the
// demultiplexer names after them. The last two values switch the AVI rules and the DirectShow
// rules.
const ReaderModuleDescription kX3dModule{"AVC Reader Module", CLSID_X3dReaderModule, IPI_CAP_HANDLED_LIST,
    "MKV|WEBM|264|H264|AVC", "matroska,h264", 0, false, false};
const ReaderModuleDescription kAviModule{"AVI Reader Module", CLSID_AviReaderModule, IPI_CAP_HANDLED_LIST,
    "AVI|DV|DIF", "avi,dv", 0, false, false};
// Unlike the AVI module above, this one takes no plain DV files, applies the AVI stream rules and
// has the stream kind that makes field mode possible.
const ReaderModuleDescription kAviStream{"Internal AVI Import", CLSID_InternalAviImport, IPI_CAP_HANDLED_LIST,
    "AVI", "avi", VSI_KIND_AVI, true, false};
const ReaderModuleDescription kWmSyncModule{"Windows Media Reader Module", CLSID_WmSyncReaderModule,
    IPI_CAP_HANDLED_LIST, "WMV|ASF", "asf", 0, false, false};
// The only description with the DirectShow rules, and so the only one that accepts files by
// extension and offers YUY2.
const ReaderModuleDescription kDsAviStream{"Internal DirectShow AVI Import", CLSID_DirectShowAviImport,
    IPI_CAP_HANDLED_LIST, "MP4|MPEG4|MPEG-4|M4V|3GP|3G2|AVI|M2TS|MTS", "mov,avi,mpegts", VSI_KIND_AVI, false, true};
// FFmpeg has one demultiplexer for QuickTime and MP4 files, so the check by content lets this
// module take MP4 files as well, though they are not in its extension list.
const ReaderModuleDescription kQtmModule{"QuickTime Reader Module", CLSID_QtmReaderModule, IPI_CAP_HANDLED_LIST,
    "MOV|QT", "mov", 0, false, false};
// clang-format on

} // namespace

IZQVideoImportPlugIn* CreateMediaFileReader(const ReaderModuleDescription& description)
{
    return CreateReader<CMediaFileReader>(description);
}

IZQVideoImportPlugIn* CreateMpeg2ReaderModule() { return CreateMediaFileReader(kMpeg2Module); }
// Hardware decoding does not exist here, so the MPEG entry always makes the
// software reader.
IZQVideoImportPlugIn* CreateMpegReaderModule() { return CreateMpeg2ReaderModule(); }
IZQVideoImportPlugIn* CreateX3dReaderModule() { return CreateMediaFileReader(kX3dModule); }
IZQVideoImportPlugIn* CreateAviReaderModule() { return CreateMediaFileReader(kAviModule); }
IZQVideoImportPlugIn* CreateAviStreamReader() { return CreateReader<CAVIStream>(kAviStream); }
IZQVideoImportPlugIn* CreateWmSyncReaderModule() { return CreateMediaFileReader(kWmSyncModule); }
IZQVideoImportPlugIn* CreateAviDSStream() { return CreateReader<CDShowStream>(kDsAviStream); }
IZQVideoImportPlugIn* CreateQtmReaderModule() { return CreateMediaFileReader(kQtmModule); }

// The module is only a way to its audio half, whose check and opening ignore the demultiplexer
// list, so the sound reader is not limited to the containers named there.
IZQBasicAudioReader* CreateMediaSoundReader()
{
    IZQVideoImportPlugIn* module = CreateAviDSStream();
    if (!module)
        return nullptr;
    IZQBasicAudioReader* reader = nullptr;
    if (FAILED(module->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&reader))))
        reader = nullptr;
    // Drops the reference from the factory. The one from QueryInterface keeps the object alive for
    // the caller; if that failed, the object ends here.
    module->Release();
    return reader;
}

// True when a decoder and a resampler could be set up for the file's sound. No samples are read
// here, so a stream that turns out to be empty still counts. A null path gives false.
bool HasDecodableSound(const char* path)
{
    AudioDecoder audio;
    const bool open = path && audio.Open(path);
    audio.Close();
    return open;
}

// The progress function may be null; when it returns false, the export stops and counts as failed.
// A source that cannot be opened leaves an existing target untouched, whereas a later failure
// removes the target.
bool DecodeAudioToWaveFile(const char* source, const char* target, bool (*progress)(void*, double), void* context)
{
    AudioDecoder audio;
    if (!target || !audio.Open(source)) {
        audio.Close();
        return false;
    }
    // Creating the file empties an existing one, so this waits until the source is known to open.
    HMMIO file = mmioOpen(target, nullptr, MMIO_CREATE | MMIO_WRITE);
    if (!file) {
        audio.Close();
        return false;
    }
    WAVEFORMATEX format{WAVE_FORMAT_PCM,
                        WORD(audio.Channels()),
                        DWORD(audio.Rate()),
                        DWORD(audio.Rate() * audio.BlockAlign()),
                        WORD(audio.BlockAlign()),
                        16,
                        0};
    BYTE formatBytes[WAVEFORMATEX_BYTES];
    WriteWaveFormatBytes(format, formatBytes);
    MMCKINFO form{}, data{};
    // The chunks must come in this order: the format before the data it describes. Only the first
    // 16 bytes of the format are written, which is the plain PCM form. The data chunk stays open
    // while the loop writes into it.
    bool ok = BeginRiffForm(file, &form, mmioFOURCC('W', 'A', 'V', 'E')) == MMSYSERR_NOERROR &&
              WriteChunk(file, mmioFOURCC('f', 'm', 't', ' '), formatBytes, 16) == MMSYSERR_NOERROR &&
              BeginChunk(file, &data, mmioFOURCC('d', 'a', 't', 'a')) == MMSYSERR_NOERROR;
    // At least 1, since a file may state no duration and the progress divides by this.
    const int64_t length = std::max<int64_t>(audio.LengthFrames(), 1);
    std::vector<uint8_t> block(size_t(audio.BlockAlign()) * 16384);
    int64_t position = 0;
    while (ok) {
        // Each read starts where the last one ended, so the decoder runs straight through and
        // never has to rewind.
        const DWORD got = audio.Read(position, block.data(), 16384);
        if (got == 0)
            break;
        // A short write, on a full disk for instance, counts as a failure and ends the loop.
        ok = mmioWrite(file, block.data(), LONG(got * DWORD(audio.BlockAlign()))) ==
             LONG(got * DWORD(audio.BlockAlign()));
        position += got;
        // Limited to 1.0 because the length is an estimate and the sound may run longer.
        if (progress && !progress(context, std::min(1.0, double(position) / double(length))))
            ok = false;
    }
    // Leaving a chunk writes its final size, so the inner one is closed before the form that
    // contains it.
    ok = ok && mmioAscend(file, &data, 0) == MMSYSERR_NOERROR && mmioAscend(file, &form, 0) == MMSYSERR_NOERROR;
    mmioClose(file, 0);
    audio.Close();
    // A sound stream that yields nothing (a recording made without sound) leaves no empty wave behind.
    ok = ok && position > 0;
    // Comes after mmioClose, because an open file cannot be relied on to be removable.
    if (!ok)
        std::remove(target);
    return ok;
}
