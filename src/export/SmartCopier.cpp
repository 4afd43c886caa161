/*
 * Decides frame by frame whether a DV export can reuse the stored source frame, and either hands
 * that frame out or records where it lies. SetFiles must come first, since GetCopyFrame fails
 * while no mode is set. GetCopyFrame compares each frame with the one before through m_previous,
 * m_current and m_copyState; delivering reads through FrameSource into the single buffer m_frame,
 * while recording lets ClosePiece append a finished run to m_pieces. CloseReferences ends the
 * recording, after which GetCount and GetEntry list the audio file and the pieces.
 */
#include "export/SmartCopier.h"

#include "core/PathNames.h"
#include "core/ServiceCall.h"
#include "core/StringTable.h"
#include "export/ExportHelpers.h"
#include "export/ExportParams.h"
#include "export/ExportUtilities.h"
#include "export/FrameConversion.h"
#include "export/ModuleHost.h"
#include "model/TimeFormats.h"
#include "video/SourceFrames.h"
#include "audio/RequesterServices.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>

namespace {

// The size chosen from these is also the limit for a read: FrameSource::Read refuses a larger
// packet.
constexpr size_t kPalFrameBytes = 144000, kNtscFrameBytes = 120000;

std::string SourceFileOf(const PlayListEntry* object)
{
    if (!object || !object->ple_PI)
        return {};
    return JoinPathString(object->ple_PI->pi_DirName, object->ple_PI->pi_FileName);
}

} // namespace

// The reader of DV frames: the video packets of a DV file as they are stored.
struct CSmartCopier::FrameSource {
    AVFormatContext* file = nullptr;
    AVPacket* packet = av_packet_alloc();
    std::string path;

    ~FrameSource()
    {
        Close();
        av_packet_free(&packet);
    }
    void Close()
    {
        avformat_close_input(&file);
        path.clear();
    }
    bool Open(const std::string& name)
    {
        // Close clears the path, so the test of file is needed: without it an empty name would
        // match the cleared path and pass for an open file.
        if (file && name == path)
            return true;
        Close();
        // Only the first stream is examined, and it must be DV video. The path is stored after
        // success alone, so a failed file is tried again on the next call.
        if (avformat_open_input(&file, name.c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(file, nullptr) < 0 || file->nb_streams == 0 ||
            file->streams[0]->codecpar->codec_id != AV_CODEC_ID_DVVIDEO) {
            avformat_close_input(&file);
            return false;
        }
        path = name;
        return true;
    }
    // The frame shown at a time in milliseconds.
    int Read(int64_t milliseconds, uint8_t* out, size_t room)
    {
        if (!file)
            return -1;
        AVStream* stream = file->streams[0];
        // Converts to the stream's own units: 2000 ms at a time base of 1/25 becomes 50.
        const int64_t at = av_rescale_q(milliseconds, AVRational{1, 1000}, stream->time_base);
        // Each DV frame is coded by itself, so the seek may land on any frame and not just on a
        // key frame.
        if (av_seek_frame(file, 0, at, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
            return -1;
        // Packets of other streams, such as audio, are skipped. The data is copied before
        // av_packet_unref releases it, and a packet too large for the buffer gives -1 with nothing
        // copied.
        while (av_read_frame(file, packet) >= 0) {
            const bool mine = packet->stream_index == 0;
            const int size = packet->size;
            if (mine && static_cast<size_t>(size) <= room)
                std::memcpy(out, packet->data, static_cast<size_t>(size));
            av_packet_unref(packet);
            if (mine)
                return static_cast<size_t>(size) <= room ? size : -1;
        }
        return -1;
    }
};

CSmartCopier::CSmartCopier(IZQVideoExport* exporter) : m_source(std::make_unique<FrameSource>())
{
    FormatInfo info = MakeFormatInfo(VSI_CAPS);
    // If the format cannot be had, m_frame stays empty; HasFrameBuffer then reports false and no
    // compressed frame is delivered.
    if (exporter && SUCCEEDED(exporter->GetFormatInfo(&info, nullptr)))
        m_frame.resize((info.vsi_Caps & DV_NTSC) ? kNtscFrameBytes : kPalFrameBytes);
}

CSmartCopier::~CSmartCopier()
{
    // In reference mode the copier owns the audio file, so whoever plays the entry from GetEntry
    // must be done before the copier is destroyed.
    if ((m_mode & COPY_MODE_REFERENCES) && !m_audioFile.empty())
        (void)DeleteFileIfExists(m_audioFile.c_str());
    if (m_mode & COPY_MODE_DELIVER)
        for (const SourceVideoStream& piece : m_pieces)
            (void)DeleteFileIfExists(piece.svs_Path);
}

bool CSmartCopier::HasFrameBuffer() const { return !m_frame.empty(); }

bool CSmartCopier::GetAllocatorProperties(CopyAllocatorProperties** out)
{
    if (!out || m_frame.empty())
        return false;
    // The caller gets a pointer to a member, valid only as long as the copier.
    m_properties = CopyAllocatorProperties{1, static_cast<int32_t>(m_frame.size()), 1, 0};
    *out = &m_properties;
    return true;
}

bool CSmartCopier::SetFiles(uint32_t mode, double frameDuration, const char* renderFile, const char* audioFile)
{
    if (!renderFile || !audioFile || frameDuration == 0)
        return false;
    // The frame duration is in milliseconds. Refused arguments leave the earlier settings in
    // place, and longer paths are cut to 259 bytes.
    m_mode = mode;
    m_frameDuration = frameDuration;
    m_renderFile.assign(renderFile, strnlen(renderFile, 259));
    m_audioFile.assign(audioFile, strnlen(audioFile, 259));
    return true;
}

void CSmartCopier::SetRenderFile(const char* path)
{
    m_renderFile = path ? std::string(path, strnlen(path, 259)) : std::string();
    // Rendered times count from the start of the render file, so a new file begins at 0 again.
    // Pieces already closed keep the path they copied.
    m_renderStart = m_renderEnd = 0;
}

bool CSmartCopier::ReadCompressedFrame(ProjektInfo* project, int32_t position, CompressedFrameSample* out)
{
    // The state still describes the frame before, so the source is looked up again on a new object
    // or after a rendered frame. A failed Open needs no check here, because Read then returns -1.
    if (m_current != m_previous || m_copyState <= 0)
        (void)m_source->Open(SourceFileOf(m_current));
    if (m_frame.empty())
        return false;
    const auto time = static_cast<int64_t>(
        ProjektSamplesToMilliseconds(project, CalcLocalPosition(m_current, position, LOCAL_HONOUR_LOOPING)));
    const int size = m_source->Read(time, m_frame.data(), m_frame.size());
    // On success the sample points into m_frame, which the next read overwrites.
    if (size <= 0)
        return false;
    *out = CompressedFrameSample{m_frame.data(), static_cast<uint32_t>(size)};
    return true;
}

void CSmartCopier::ClosePiece(ProjektInfo* project)
{
    SourceVideoStream piece{};
    piece.svs_TimeFormat = TIME_FORMAT_MILLISECONDS;
    piece.svs_Kind = SOURCE_STREAM_KIND;
    // A copied run belongs to m_previous, as m_current may already be the next object. Its end is
    // the position of the frame now being handled, which on a change is the first one after the
    // run.
    if (m_copyState == 1 && m_previous) {
        std::snprintf(piece.svs_Path, sizeof piece.svs_Path, "%s", SourceFileOf(m_previous).c_str());
        piece.svs_Start = ProjektSamplesToMilliseconds(project, CalcLocalPosition(m_previous, m_runStart, 1));
        piece.svs_End = ProjektSamplesToMilliseconds(project, CalcLocalPosition(m_previous, m_lastPosition, 1));
    } else {
        std::snprintf(piece.svs_Path, sizeof piece.svs_Path, "%s", m_renderFile.c_str());
        piece.svs_Start = m_renderStart;
        piece.svs_End = m_renderEnd;
        // The next rendered piece continues where this one ended: with 40 ms frames, ten rendered
        // frames give 0 to 400, and five more after a copied run give 400 to 600.
        m_renderStart = m_renderEnd;
    }
    // The frame that ended the run starts the next one.
    m_runStart = m_lastPosition;
    m_pieces.push_back(piece);
}

HRESULT CSmartCopier::GetCopyFrame(ProjektInfo* project, PlayListEntry* object, int32_t position, int32_t rangeEnd,
                                   CompressedFrameSample* out, uint32_t flags)
{
    m_previous = m_current;
    m_current = object;
    if (!project)
        return E_POINTER;
    bool copy = false;
    if (flags & COPY_EXPLICIT) {
        // Exactly one of the two choices must be set: 0x6 copies, 0xA renders, and 0xE or 0x2
        // alone fails.
        if (((flags & COPY_FRAME) != 0) == ((flags & COPY_RENDER) != 0))
            return E_FAIL;
        copy = flags & COPY_FRAME;
    } else {
        if (!object)
            return E_POINTER;
        // The count must start at 0, since the search only adds to it. The object found replaces
        // the caller's, and copying needs it to be the sole visual object there, unaltered and in
        // the export's format.
        int32_t count = 0;
        m_current = FindSingleVisualObjectAt(project, position, &count);
        copy = count == 1 && m_current && !ObjectNeedsRendering(project, m_current, position) &&
               IsSourceFormatLikeExport(project, m_current);
    }
    if (m_mode & COPY_MODE_DELIVER) {
        if (!out || !m_current)
            return E_POINTER;
        if (copy) {
            const bool delivered = ReadCompressedFrame(project, position, out);
            // Set after the read, which still needs the state of the frame before. A failed read
            // returns S_FALSE, so the frame gets rendered instead.
            m_copyState = 1;
            return delivered ? S_OK : S_FALSE;
        }
        m_copyState = 0;
        return S_FALSE;
    }
    if (!(m_mode & COPY_MODE_REFERENCES))
        return E_FAIL;
    if (!copy)
        m_renderEnd += m_frameDuration;
    else if (m_runStart == -1)
        m_runStart = position;
    m_lastPosition = position;
    // At 48000 samples per second and 40 ms a frame has 1920 samples; with a range end of 96000,
    // the frame at 94080 is the last.
    const double samplesPerFrame = project->pi_Periods * m_frameDuration * 0.001;
    const bool lastFrame = !(rangeEnd > position + samplesPerFrame);
    // The first frame has no run before it to close, hence the test for -1.
    if (m_copyState != -1 && (static_cast<int32_t>(copy) != m_copyState || m_current != m_previous || lastFrame))
        ClosePiece(project);
    // Changed only now, because ClosePiece reads the kind of the run that is ending.
    m_copyState = copy ? 1 : 0;
    return S_OK;
}

void CSmartCopier::CloseReferences(ProjektInfo* project)
{
    if (!(m_mode & COPY_MODE_REFERENCES))
        return;
    // Whatever is not a copied run is closed as a rendered one. Each call appends a piece, so this
    // belongs once after the last frame.
    if (!(m_copyState == 1 && m_previous))
        m_copyState = 0;
    ClosePiece(project);
}

HRESULT CSmartCopier::GetCount(uint32_t listKind, uint32_t* count)
{
    if (!count)
        return E_POINTER;
    if (listKind == 0)
        *count = 1;
    else if (listKind == 1)
        *count = static_cast<uint32_t>(m_pieces.size());
    else
        return E_FAIL;
    return S_OK;
}

HRESULT CSmartCopier::GetEntry(uint32_t listKind, uint32_t index, SourceVideoStream* entry)
{
    if (!entry)
        return E_POINTER;
    if (listKind == 1) {
        if (index < m_pieces.size())
            *entry = m_pieces[index];
    } else if (listKind == 0) {
        std::snprintf(entry->svs_Path, sizeof entry->svs_Path, "%s", m_audioFile.c_str());
        // The flag is added to the caller's bits, so svs_Kind must be initialised before the call.
        entry->svs_Kind |= SOURCE_STREAM_AUDIO;
    } else {
        return E_FAIL;
    }
    return S_OK;
}

PlayListEntry* FindSingleVisualObjectAt(ProjektInfo* project, int32_t position, int32_t* count)
{
    if (!project || project->pi_Kind == 1)
        return nullptr;
    PlayListEntry* found = nullptr;
    for (SampleInfo* track : TracksOf(project)) {
        if (track->si_Flags & SI_MUTED)
            continue;
        for (PlayListEntry* object : ObjectsOf(track)) {
            // An object without ple_SI counts as not visual. Effects do count, so an effect lying
            // over a clip raises the count to 2 and rules out copying.
            const uint32_t media = object->ple_SI ? object->ple_SI->si_MediaFlags : 0;
            if (!(media & (MF_VIDEO_PICTURE_TITLE_MASK | MF_EFFECT)))
                continue;
            // The end is exclusive, so of two objects that meet at a position only the later one
            // covers it.
            if (object->ple_StartZeit <= position && position < object->ple_TempEndZeit) {
                if (count)
                    ++*count;
                found = object;
            }
        }
    }
    return found;
}

HRESULT AskSplitDvAndReferences(uint64_t exportFlags, double seconds, const char* path)
{
    if (!path || !*path || !(exportFlags & JOB_DV_SMART_COPY))
        return E_FAIL;
    // Reckons 4194304 bytes for a second of DV, which turns the size limit into seconds:
    // 4294967296 bytes allow 1024. A PAL second of 25 frames with 144000 bytes, 3600000 in all,
    // stays below that.
    const uint64_t limit = GetMaxFileSizeForPath(path) / 4194304;
    if (seconds <= static_cast<double>(limit))
        return S_OK;
    const auto text = [](UINT id) {
        const char* found = FindStringTableText(id);
        return found ? found : "";
    };
    FlexRequest request{};
    request.style = 0x4800;
    request.text = text(120);
    request.buttons[0] = text(122);
    request.buttons[1] = text(121);
    request.buttons[2] = text(1506);
    request.rememberMode = 2;
    request.key = "SPLIT_DV_AND_REFERENCES";
    switch (GetRequesterServices().ShowFlexRequester(&request)) {
    case 1: return S_OK;
    case 2: return S_FALSE;
    case 3: return VID_E_EXP_USER_CANCEL;
    default: return E_FAIL;
    }
}
