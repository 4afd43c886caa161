/*
 * Fetches video frames from a reader through whichever COM interface it offers, and sets the
 * colour format of the readers in use. VideoReader_GetFrame is the core that the RGB24 entry
 * points end in: it first tries to have the reader fill a writable frame, and only on S_FALSE goes
 * through VideoReader_GetFrame_internal, which works down from the frame getter to the safe buffer
 * to the plain stream. Readers are borrowed, so only interfaces queried here are released, while a
 * returned frame belongs to the caller. An aspect ratio of -1.0 means that none is known.
 */
#include "video/ReaderFrames.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "model/Queries.h"
#include "pictures/DibToolkit.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "video/VideoListEntry.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

namespace {

// A non-null result carries its own reference from QueryInterface, so each caller must Release it,
// even when it only wanted to know whether the interface exists.
template <class T>
T* Ask(IUnknown* reader, REFIID iid)
{
    T* out = nullptr;
    if (FAILED(reader->QueryInterface(iid, reinterpret_cast<void**>(&out))))
        return nullptr;
    return out;
}

// A 32-bit frame into a 24-bit picture and an 8-bit alpha plane from the
// default allocator; null when that cannot be made.
IZQVideoFrame* SplitAlpha(IZQVideoFrame* source)
{
    // The source is only read and keeps its reference; the caller releases it whether or not the
    // split succeeds.
    const SIZE size = source->GetFrameSize();
    VideoFrameInfo request{};
    request.Set(MEDIASUBTYPE_RGB24, size, -1.0, 0);
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    IZQVideoFrame* split = nullptr;
    const HRESULT hr = allocator->AllocVideoFrame(&split, &request, VFA_ALPHA, kReaderFramesSource, __LINE__);
    allocator->Release();
    if (FAILED(hr) || !split)
        return nullptr;
    // The mixing below writes to both planes, so a frame that came without its alpha plane is
    // given back instead of used.
    if (!split->GetFormat() || !split->GetBits() || !split->GetAlphaFormat() || !split->GetAlphaBits() ||
        !source->GetBits()) {
        split->Release();
        return nullptr;
    }
    MixDibsWithMask(source->GetFormat(), source->GetBits(), split->GetFormat(), split->GetBits(),
                    split->GetAlphaFormat(), split->GetAlphaBits());
    return split;
}

// A request for the reader's own RGB24 picture, from a reader that converts
// straight into frames of its caller: read into a writable frame of the
// default allocator, which the caller keeps without a copy. S_FALSE when
// the request or the reader is not of that kind.
HRESULT ReadIntoWritableFrame(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                              IZQVideoFrame** frame, DWORD flags, const GUID* subtype, double aspectRatio)
{
    // A null subtype counts as RGB24 here, as it does in VideoReader_GetFrame_internal.
    if ((subtype && !IsEqualGUID(*subtype, MEDIASUBTYPE_RGB24)) || (flags & READ_KEEP_FORMAT))
        return S_FALSE;
    if (flags & READ_FROM_FRAME_GETTER) {
        if (auto* getter = Ask<IZQVideoStreamFrameGetter>(reader, IID_IZQVideoStreamFrameGetter)) {
            // Only the presence of the getter matters here. S_FALSE sends the request on to
            // VideoReader_GetFrame_internal, which queries the getter again and reads through it.
            getter->Release();
            return S_FALSE;
        }
        // Clears the bit in this function's copy only; the caller's flags still hold it for the
        // fallback.
        flags &= ~READ_FROM_FRAME_GETTER;
    }
    auto* into = Ask<IZQVideoStreamIntoFrame>(reader, IID_IZQVideoStreamIntoFrame);
    if (!into)
        return S_FALSE;
    IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
    const HRESULT hr = into->GetVideoFrameInto(timeFormat, time, duration, allocator, aspectRatio, frame, flags);
    allocator->Release();
    into->Release();
    // S_OK without a frame becomes an error, because VideoReader_GetFrame returns at once on S_OK
    // and its callers then use the frame.
    return hr == S_OK && !*frame ? E_UNEXPECTED : hr;
}

} // namespace

// Gives a ratio only when the stream marks it as present in vsi_Mask and it is positive. A null
// reader, a missing interface or a failed query all give -1.0.
double GetReaderAspectRatio(IUnknown* reader)
{
    auto* stream = reader ? Ask<IZQVideoStream>(reader, IID_IZQVideoStream) : nullptr;
    if (!stream)
        return -1.0;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const HRESULT hr = stream->GetStreamInfo(&info);
    stream->Release();
    return SUCCEEDED(hr) && (info.vsi_Mask & VSI_MASK_ASPECT) && info.vsi_AspectRatio > 0 ? info.vsi_AspectRatio : -1.0;
}

// Leaves *aspect untouched when it returns false, so a caller can preset a default.
bool GetLiveStreamAspectRatio(ProjektInfo* project, double* aspect)
{
    const PlayListEntry* object = project ? FindFirstVideoObject(project) : nullptr;
    const double reported = object && object->ple_PI
                                ? GetReaderAspectRatio(static_cast<IUnknown*>(object->ple_PI->pi_VideoReader))
                                : -1.0;
    if (reported <= 0)
        return false;
    *aspect = reported;
    return true;
}

// On an error *frame may still hold a frame, for instance one of zero size; VideoReader_GetFrame
// releases it.
HRESULT VideoReader_GetFrame_internal(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                                      IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype,
                                      LONG pitch, const char*, int)
{
    if (!reader || !time || !frame)
        return E_POINTER;
    *frame = nullptr;
    const GUID wanted = subtype ? *subtype : MEDIASUBTYPE_RGB24;
    const bool keepFormat = flags & READ_KEEP_FORMAT;
    flags &= ~READ_KEEP_FORMAT;
    if (flags & READ_FROM_FRAME_GETTER) {
        if (auto* getter = Ask<IZQVideoStreamFrameGetter>(reader, IID_IZQVideoStreamFrameGetter)) {
            // The getter's result goes back as it is: the size check and the alpha split below
            // don't apply to it.
            const HRESULT hr = getter->GetVideoFrameEx(timeFormat, time, duration, frame, reserved, flags);
            getter->Release();
            return hr;
        }
        flags &= ~READ_FROM_FRAME_GETTER;
    }
    HRESULT hr;
    if (auto* safe = Ask<IZQVideoStreamWrapperSafeBuffer>(reader, IID_IZQVideoStreamWrapperSafeBuffer)) {
        hr = safe->GetSafeVideoFrame(timeFormat, time, duration, frame, reserved, subtype, pitch, flags);
        safe->Release();
        // Success codes other than S_OK, such as S_FALSE, also end here, and VideoReader_GetFrame
        // treats them as failures.
        if (hr != S_OK)
            return hr;
    } else {
        if (auto* color = Ask<IZQColorFormatSupport>(reader, IID_IZQColorFormatSupport)) {
            // The result is ignored, so the reader may still deliver another format. A pitch of 0
            // lets the format alone decide, while 1 or more asks for that pitch too.
            color->SetColorFormat(wanted, pitch, pitch < 1 ? COLOR_FORMAT_SELECT : COLOR_FORMAT_SELECT_PITCH);
            color->Release();
        }
        auto* stream = Ask<IZQVideoStream>(reader, IID_IZQVideoStream);
        if (!stream)
            return E_NOINTERFACE;
        // The reader keeps ownership of this memory, hence the empty deleter below: releasing the
        // frame must not free it.
        BITMAPINFOHEADER* dib = nullptr;
        hr = stream->GetVideoFrame(timeFormat, time, duration, &dib, reserved, flags);
        stream->Release();
        if (hr != S_OK)
            return hr;
        // The reader's buffer stays valid only until its next call: the
        // frame is copied before anybody keeps it (VideoReader_GetFrame).
        *frame = dib ? CreateVideoFrameFromDib(dib, nullptr, GetReaderAspectRatio(reader), 18,
                                               std::shared_ptr<void>(dib, [](void*) {}))
                     : nullptr;
        if (!*frame)
            return E_FAIL;
        TracePrintf("%s(%ld): WARNING VideoReader_GetFrame cannot get a threadsafe video frame\n", kReaderFramesSource,
                    0L + __LINE__);
    }
    const SIZE size = *frame ? (*frame)->GetFrameSize() : SIZE{0, 0};
    if (!*frame || !(*frame)->GetFormat() || size.cx < 1 || size.cy < 1)
        return E_UNEXPECTED;
    // Returns before the split, so a caller that asked to keep the format gets 32-bit frames
    // unchanged.
    if (keepFormat)
        return hr;
    VideoFrameInfo info{};
    hr = (*frame)->GetVideoFrameInfo(&info);
    if (FAILED(hr))
        return hr;
    if (IsEqualGUID(info.subtype, GUID_NULL))
        TracePrintf("%s(%ld): got an unknown color subtype from reader\n", kReaderFramesSource, 0L + __LINE__);
    // The bit count is tested as well, so 32-bit frames with another or unknown subtype are split
    // too.
    if (IsEqualGUID(info.subtype, MEDIASUBTYPE_RGB32) || (*frame)->GetFormat()->biBitCount == 32) {
        IZQVideoFrame* split = SplitAlpha(*frame);
        (*frame)->Release();
        *frame = split;
        // When the split fails the source is already released and *frame is null, so nothing is
        // left to free.
        return split ? S_OK : E_FAIL;
    }
    return hr;
}

HRESULT VideoReader_GetFrame(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                             IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype, LONG pitch,
                             const char* file, int line, double aspectRatio)
{
    if (!reader || !time || !frame)
        return E_POINTER;
    // The reader receives the pointer and may change the time, so the requested position is saved
    // for the error message.
    const LONGLONG requested = *time;
    *frame = nullptr;
    HRESULT hr = ReadIntoWritableFrame(reader, timeFormat, time, duration, frame, flags, subtype, aspectRatio);
    if (hr == S_OK)
        return hr;
    // Only S_FALSE leads to the fallback; a real error from the direct read is logged and returned
    // without a second attempt.
    if (hr == S_FALSE)
        hr = VideoReader_GetFrame_internal(reader, timeFormat, time, duration, frame, reserved, flags, subtype, pitch,
                                           file, line);
    if (FAILED(hr) || hr != S_OK) {
        SafeRelease(*frame);
        TracePrintf("%s(%ld): ERROR: VideoReader_GetFrame_internal failed (hr=0x%08lXL), pos %" PRId64 " \n",
                    file ? file : "", long(line), static_cast<unsigned long>(hr), int64_t(requested));
        return hr;
    }
    (*frame)->SetFlags(3);
    // The flags are read back after being set, and the copy is made only if the frame reports this
    // bit. The old frame is released once the copy exists.
    if ((*frame)->GetFlags() & 0x2) {
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        IZQVideoFrame* copy = CopyFrameForWrite(*frame, allocator, kReaderFramesSource, __LINE__, aspectRatio);
        allocator->Release();
        if (copy) {
            (*frame)->Release();
            *frame = copy;
        }
    }
    return hr;
}

HRESULT VideoReader_GetFrameEx(IUnknown* reader, DWORD timeFormat, LONGLONG* time, LONGLONG* duration,
                               IZQVideoFrame** frame, DWORD reserved, DWORD flags, const GUID* subtype, LONG pitch,
                               const char* file, int line)
{
    return VideoReader_GetFrame(reader, timeFormat, time, duration, frame, reserved, flags, subtype, pitch, file, line,
                                -1.0);
}

HRESULT VideoReader_GetFrameRGB24(IUnknown* reader, LONGLONG* time, IZQVideoFrame** frame, DWORD flags,
                                  const char* file, int line)
{
    if (!reader)
        return E_POINTER;
    // Gives the reader somewhere to write a duration that this function's callers don't receive.
    LONGLONG duration = 0;
    return VideoReader_GetFrameEx(reader, ZQ_TIME_FORMAT_MILLISECONDS, time, &duration, frame, 0, flags,
                                  &MEDIASUBTYPE_RGB24, 0, file, line);
}

HRESULT ProjektReader_GetFrameRGB24(ProjektInfo* project, LONGLONG* time, IZQVideoFrame** frame, DWORD flags,
                                    const char* file, int line)
{
    if (!project)
        return E_POINTER;
    // A project without a reader gives E_INVALIDARG, which callers can tell apart from the
    // E_POINTER of a null project.
    if (!project->pi_VideoReader)
        return E_INVALIDARG;
    return VideoReader_GetFrameRGB24(static_cast<IUnknown*>(project->pi_VideoReader), time, frame, flags, file, line);
}

int FindFrameInWaveProjekte(ProjektInfo* project, uint32_t, const GUID& subtype)
{
    if (!project)
        return 0;
    // Objects can share a reader, so each is asked once per call: three objects on two readers
    // give at most 2.
    std::vector<void*> asked;
    int taken = 0;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            void* reader = object->ple_PI ? object->ple_PI->pi_VideoReader : nullptr;
            if (!reader || std::find(asked.begin(), asked.end(), reader) != asked.end())
                continue;
            // Noted before the query, so a reader without colour format support isn't queried
            // again either.
            asked.push_back(reader);
            IZQColorFormatSupport* colors = nullptr;
            if (FAILED(static_cast<IUnknown*>(reader)->QueryInterface(IID_IZQColorFormatSupport,
                                                                      reinterpret_cast<void**>(&colors))) ||
                !colors)
                continue;
            // Only S_OK counts as taken; S_FALSE does not.
            taken += colors->SetColorFormat(subtype, 0, COLOR_FORMAT_SELECT) == S_OK ? 1 : 0;
            colors->Release();
        }
    return taken;
}

int ForEachVIPRefreshVideo(int32_t precision, uint32_t selection, const GUID& subtype)
{
    // Stored before the SampleBase check, so the precision takes effect even when there is no
    // arrangement to walk.
    GetVideoGeometrySettings().realtimePrecision = precision;
    if (!SampleBase)
        return 0;
    int taken = 0;
    for (ProjektInfo* arrangement : ListWalk<ProjektInfo>(&SampleBase->sb_PLProjektList))
        taken += FindFrameInWaveProjekte(arrangement, selection, subtype);
    return taken;
}
