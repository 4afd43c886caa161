/*
 * Finds the place in an object's media that belongs to an arrangement position and fetches the
 * picture shown there. CalcLocalPositionIn does the first half in samples: offset or reverse, then
 * effects and stretch, then looping, then a cap near the end of the video.
 * SamplesToMilliSecondsForGetVideoFrame converts samples to the media time that
 * GetVideoFrameFromPhysicalPI expects, which reads video through GetVideoFrame or takes a still
 * picture from the cache. The install functions publish this work through shared service tables,
 * and RemoveVideoSourceServices empties the entries again.
 */
#include "video/SourceFrames.h"

#include "audio/Playback.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PerformanceTimers.h"
#include "core/PathNames.h"
#include "core/Rounding.h"
#include "core/ServiceCall.h"
#include "import/ImportInterfaces.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/StretchPositions.h"
#include "model/TimeFormats.h"
#include "pictures/BitmapCache.h"
#include "platform/user/MessageQueue.h"
#include "video/JpxPictures.h"
#include "video/ObjectGeometry.h"
#include "video/ObjectVideoCommands.h"
#include "video/PlaybackFrames.h"
#include "video/ReaderFrames.h"
#include "video/ThreeDManager.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "pictures/FrameCache.h"
#include "video/VideoListEntry.h"
#include "video/VideoModeInterfaces.h"
#include "video/VideoOutput.h"
#include "video/TraceSources.h"
#include "listeners/ExportServices.h"
#include "listeners/MonitorServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"

#include <cinttypes>
#include <cmath>
#include <string>

namespace {

bool IsActive(const PlayListEntry* object, int32_t id) { return SFXIsActive(object, id); }

// The loop returns in its first round, so this gives null only when the project has no samples.
SampleInfo* FirstSample(ProjektInfo* project)
{
    for (SampleInfo* s : TracksOf(project))
        return s;
    return nullptr;
}

// The tolerance absorbs rounding in computed factors: 1.0000005 still counts as unstretched.
bool IsUnchangedFactor(double factor) { return std::fabs(factor - 1.0) <= 1e-6; }

// Every source read is timed for the performance monitor.
class SourceReadTimer {
public:
    // Constructor and destructor bracket the read, so an early return stops the timer too.
    SourceReadTimer() { StartPerformanceTimer(Slot(), true, false); }
    ~SourceReadTimer() { StopPerformanceTimer(Slot(), false); }
    SourceReadTimer(const SourceReadTimer&) = delete;
    SourceReadTimer& operator=(const SourceReadTimer&) = delete;

private:
    static CPerfTimer** Slot()
    {
        static const int row = FindPerformanceTimerRow("GetVideoFrame");
        return PerformanceTimerSlot(row);
    }
};

} // namespace

int32_t CalcLocalPosition(const PlayListEntry* o, int32_t position, uint32_t flags)
{
    return o ? CalcLocalPositionIn(FindVIPOfObject(const_cast<PlayListEntry*>(o)), o, position, flags) : 0;
}

int32_t CalcLocalPositionIn(ProjektInfo* arrangement, const PlayListEntry* o, int32_t position, uint32_t flags)
{
    if (!o)
        return 0;
    auto* object = const_cast<PlayListEntry*>(o);
    // With ple_StartZeit 1000, ple_StartSample 200 and ple_EndSample 700, position 1100 gives 300
    // forwards and 600 in reverse. Positions outside the object are then clamped to its first or
    // last sample.
    int32_t local = IsActive(o, FX_REVERSE) ? o->ple_EndSample - position + o->ple_StartZeit
                                            : o->ple_StartSample + position - o->ple_StartZeit;
    if (local < o->ple_StartSample)
        local = o->ple_StartSample;
    if (local > o->ple_EndSample)
        local = o->ple_EndSample;
    const double factor = GetPlayListEntryTimeFactor(object, TIME_FACTOR_TOTAL);
    if (IsUnchangedFactor(factor) && arrangement) {
        // Snapped to a video frame only when the object itself sits on frames.
        const bool onFrames = SnapToVideoFrame(arrangement, o->ple_StartZeit, 0.5) == o->ple_StartZeit &&
                              SnapToVideoFrame(arrangement, o->ple_StartSample, 0.5) == o->ple_StartSample &&
                              SnapToVideoFrame(arrangement, position, 0.5) == position;
        if (onFrames)
            local = SnapToVideoFrame(arrangement, local, 0.5);
    }
    // Effects come before looping because they turn stretched samples into original ones, and the
    // loop bounds are given in original samples.
    DoEffectsForCalcLocalPosition(o, &local);
    DoLoopingForCalcLocalPosition(o, &local, flags);
    CheckStretchConsistency(object, factor, kVideo3Source, __LINE__, "CalcLocalPosition");
    VideoStreamInfo info;
    if ((ObjectMediaFlags(o) & MF_VIDEO) && arrangement && ReadStreamInfo(o->ple_PI, &info)) {
        const bool looping = (flags & LOCAL_HONOUR_LOOPING) && (o->ple_Flags & PLE_LOOP_INIT);
        // The end is exclusive, and a reversed object starts exactly on it, so without the cap a
        // reader could be asked for a time past its last frame. At 48000 samples and 25 frames a
        // second a half frame is 960 samples, so an end of 48500 limits the position to 48000.
        const int32_t last = (looping ? o->ple_OrigLoopEnd : o->ple_OrigEndSample) - 1;
        // The first sample of the last half frame that starts at or before it.
        const int32_t limit = SnapToVideoFrameAtRate(arrangement->pi_Periods, last, info.vsi_FramesPerSecond * 2.0,
                                                     0.0);
        return std::min(local, limit);
    }
    return local;
}

void DoEffectsForCalcLocalPosition(const PlayListEntry* o, int32_t* position)
{
    int32_t v = *position;
    if (IsActive(o, FX_STROP_FOUR) || IsActive(o, FX_STROP_TWO) || IsActive(o, FX_STROP_ONE) ||
        IsActive(o, FX_STROP_HALF)) {
        const ProjektInfo* playing = GetPlayingProject();
        if (playing && playing->pi_BPM > 0) {
            // One step is four beats: 88200 samples at 44100 Hz and 120 BPM, and 44100, 22050 or
            // 11025 for the shorter strobes. The tempo is the playing project's, so without one
            // the strobe does nothing.
            int32_t step = static_cast<int32_t>(playing->pi_Periods * 240.0 / playing->pi_BPM);
            if (IsActive(o, FX_STROP_TWO))
                step /= 2;
            if (IsActive(o, FX_STROP_ONE))
                step /= 4;
            if (IsActive(o, FX_STROP_HALF))
                step /= 8;
            // Guards the modulo against a step divided down to zero. With a step of 22050,
            // position 100000 is held at 88200.
            if (step > 0)
                v -= v % step; // holds for one step, then jumps
        }
    }
    // Speed scales the position as counted from sample 0 of the media, not from the object's
    // start, so the result can leave the object's range.
    if (IsActive(o, FX_SPEED_DOUBLE))
        v *= 2;
    if (IsActive(o, FX_SPEED_HALF))
        v /= 2;
    const double factor = GetPlayListEntryTimeFactor(const_cast<PlayListEntry*>(o), TIME_FACTOR_TOTAL);
    if (IsUnchangedFactor(factor)) {
        *position = v;
        return;
    }
    if (factor <= 1.0) {
        *position = RoundToLong(factor * v, 0.5);
        return;
    }
    // A stretched range maps linearly onto the unstretched one.
    const auto inconsistent = [&] {
        TracePrintf(
            "%s(%ld) DoEffectsForCalcLocalPosition - ERROR original variables more restrictive than "
            "stretched variables for PLE %s -> orginal and stretched variables inconsistent\n",
            kVideo3Source, 0L + __LINE__, o->ple_Name);
    };
    // Handling both ends first leaves only positions strictly between them for the division below,
    // so its divisor cannot be zero. Overshoot is traced and pinned to the original end.
    if (v >= o->ple_EndSample) {
        if (v > o->ple_EndSample)
            inconsistent();
        v = o->ple_OrigEndSample;
    } else if (v <= o->ple_StartSample) {
        if (v < o->ple_StartSample)
            inconsistent();
        v = o->ple_OrigStartSample;
    } else {
        // If 1000 to 3000 stands for original samples 500 to 1500, position 1500 lies a quarter of
        // the way in and becomes 750.
        const double part = double(v - o->ple_StartSample) / double(o->ple_EndSample - o->ple_StartSample);
        v = o->ple_OrigStartSample + RoundToLong(part * (o->ple_OrigEndSample - o->ple_OrigStartSample), 0.5);
    }
    *position = v;
}

void DoLoopingForCalcLocalPosition(const PlayListEntry* o, int32_t* position, uint32_t flags)
{
    if (!(flags & LOCAL_HONOUR_LOOPING) || !(o->ple_Flags & PLE_LOOP_INIT))
        return;
    const int32_t start = o->ple_OrigLoopStart;
    const int64_t length = int64_t(o->ple_OrigLoopEnd) - start;
    // Also keeps a zero divisor away from the modulo below.
    if (length <= 0) {
        TracePrintf(
            "%s(%ld) DoLoopingForCalcLocalPosition - ERROR loop length is ZERO OR LESS for PLE %s returning "
            "ZERO\n",
            kVideo3Source, 0L + __LINE__, o->ple_Name);
        *position = 0;
        return;
    }
    // In a loop from 1000 to 1400, position 2500 has the offset 1500 % 400 = 300 and becomes 1300.
    // The remainder keeps its sign, so 950 first gives -50, then 350, and ends at 1350.
    int64_t offset = (int64_t(*position) - start) % length;
    if (offset < 0)
        offset += length; // positions before the loop fold in from its end
    *position = int32_t(start + offset);
}

int64_t SamplesToMilliSecondsForGetVideoFrame(const PlayListEntry* object, int64_t samples)
{
    if (!object) {
        TracePrintf("%s(%ld) SamplesToMilliSecondsForGetVideoFrame() error: PLE is NULL\n", kVideo3Source,
                    0L + __LINE__);
        return -1;
    }
    if (!object->ple_PI) {
        TracePrintf("%s(%ld) SamplesToMilliSecondsForGetVideoFrame() error: PLE has no physical PI\n", kVideo3Source,
                    0L + __LINE__);
        return -1;
    }
    const int32_t rate = object->ple_PI->pi_Periods;
    // The same value the formula gives for sample 0.
    if (rate == 0)
        return 1;
    // Adding 1 before the cut puts the time just after the sample's exact moment, so that
    // truncation cannot fall back into the frame before: 1470 samples at 44100 Hz are 33.3 ms and
    // give 34.
    return static_cast<int64_t>(double(samples) * 1000.0 / rate + 1.0);
}

// Asks the reader for the format named in `info`, or RGB24 without it, and accepts certain RGB
// frames instead. `*frame` is examined even when the reader fails, so it must be null on entry;
// whatever it holds afterwards is the caller's to release, even with a failing result.
HRESULT GetVideoFrame(ProjektInfo* project, LONGLONG* time, IZQVideoFrame** frame, VideoFrameInfo* info,
                      DWORD readerArgument, DWORD flags, const char* file, int line, double aspectRatio)
{
    if (!project || !frame)
        return E_POINTER;
    if (!project->pi_VideoReader)
        return E_INVALIDARG;
    const GUID subtype = info ? info->subtype : MEDIASUBTYPE_RGB24;
    LONG size = info ? LONG(info->flags) : 0;
    // `flags` carries the size to ask for; if it is 0 in a format other than RGB24, the width
    // takes its place.
    if (info && size == 0 && !IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
        size = info->width;
    // Kept for the trace, because the reader gets `time` by pointer and may change it.
    const LONGLONG requested = time ? *time : 0;
    LONGLONG duration = 0;
    HRESULT hr = VideoReader_GetFrame(static_cast<IUnknown*>(project->pi_VideoReader), ZQ_TIME_FORMAT_MILLISECONDS,
                                      time, &duration, frame, readerArgument, flags, &subtype, size, file, line,
                                      aspectRatio);
    if (*frame && (*frame)->GetFormat()) {
        const BITMAPINFOHEADER* h = (*frame)->GetFormat();
        const GUID delivered = SubtypeFromBitmapInfo(h);
        if (IsEqualGUID(delivered, subtype)) {
            if (!IsEqualGUID(subtype, MEDIASUBTYPE_RGB24))
                GetUsageCounterServices().CountUse("UseDirectYUV", "SESSION", 0, 1, 1);
        } else {
            // When another format arrives than the one asked for, uncompressed 24-bit RGB passes,
            // 32-bit only with READ_KEEP_FORMAT, and the rest becomes E_FAIL. `info` is set to
            // RGB24 in each case, so the true depth has to be read from the frame's header.
            const bool rgb24 = h->biBitCount == 24 && h->biCompression == BI_RGB;
            const bool rgb32 = h->biBitCount == 32 && (h->biCompression == BI_RGB || h->biCompression == 0x41424752) &&
                               (flags & READ_KEEP_FORMAT);
            if (!rgb24 && !rgb32)
                hr = E_FAIL;
            if (info) {
                info->subtype = MEDIASUBTYPE_RGB24;
                info->flags = 0;
            }
        }
    }
    if (FAILED(hr))
        TracePrintf("%s(%ld) GetVideoFrame failed (hr=0x%08lXL), pos %" PRId64 " \n", file ? file : "", long(line),
                    static_cast<unsigned long>(hr), int64_t(requested));
    return hr;
}

// The messages are dropped without being dispatched, so their handlers do not run for these ticks.
void FlushTimerMessages()
{
    MSG message;
    while (PeekMessage(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {}
}

// Returns a reference the caller must release. Failures end in null instead of an error code.
// `object` may be null, in which case the project's aspect ratio is used.
IZQVideoFrame* GetVideoFrameFromPhysicalPI(ProjektInfo* source, int64_t time, int32_t position, VideoFrameInfo* info,
                                           DWORD flags, PlayListEntry* object)
{
    SampleInfo* first = source ? FirstSample(source) : nullptr;
    if (!first || first->si_MediaFlags == 0)
        return nullptr;
    const uint32_t media = first->si_MediaFlags;
    // Titles and live recordings may pass without a file on disk; other sources whose file is
    // missing end here, before their reader or the picture cache is asked.
    if (!(media & MF_TITLE) && !(source->pi_ExtraFlags & PI_EXTRA_LIVE_RECORDING)) {
        const std::string path = source->pi_DirName[0] ? JoinPathString(source->pi_DirName, source->pi_FileName)
                                                       : std::string(source->pi_FileName);
        if (!FileExists(path.c_str()))
            return nullptr;
    }
    FlushTimerMessages();
    if (object && !CacheObjectFrameSize(object)) {
        TracePrintf("%s(%ld) GetVideoFrameFromPhysicalPI() error: no original size values set in PLE for %s\n",
                    kVideo3Source, 0L + __LINE__, source->pi_FileName);
        return nullptr;
    }
    IZQVideoFrame* frame = nullptr;
    if ((media & MF_VIDEO) && source->pi_VideoReader) {
        VideoStreamInfo streamInfo;
        if (!ReadStreamInfo(source, &streamInfo))
            return nullptr;
        // Stays 0 if the stream reports no start. A time before the start gives no frame at all,
        // not the first one.
        LONGLONG start = 0;
        IZQVideoStream* stream = nullptr;
        auto* reader = static_cast<IUnknown*>(source->pi_VideoReader);
        if (SUCCEEDED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream)))) {
            stream->GetStreamTime(1, ZQ_TIME_FORMAT_MILLISECONDS, &start);
            stream->Release();
        }
        if (time < start)
            return nullptr;
        if (GetExportServices().IsExportRunning())
            flags |= READ_DURING_EXPORT;
        LONGLONG at = time;
        const double aspect = object ? GetObjectAspectRatio(object) : GetProjektAspectRatio(source);
        SourceReadTimer timer;
        const HRESULT hr = GetVideoFrame(source, &at, &frame, info, 0, flags, kVideo3Source, __LINE__, aspect);
        // Results other than S_OK are only traced here; a frame delivered with one still goes on
        // to the caller.
        if (hr != S_OK)
            TracePrintf("%s(%ld): Failed to GetVideoFrame (hr=0x%08lXL) for %s at %ld local_ms = %9" PRId64
                        ", and %ld arrangement samples\n",
                        kVideo3Source, 0L + __LINE__, static_cast<unsigned long>(hr), source->pi_FileName, long(time),
                        int64_t(time), long(position));
    } else if (media & PICTURE_KIND_MASK) {
        SourceReadTimer timer;
        std::shared_ptr<CachedPicture> picture = GetObjectBitmapFromCache(source);
        // The frame is built on the DIB of the cached picture, so it is marked read-only and
        // receives the shared pointer along with it. Code that wants to draw on it must make it
        // writable first.
        if (picture && picture->decoded.picture)
            frame = CreateVideoFrameFromDib(picture->decoded.picture, picture->decoded.alpha, source->pi_AspectRatio,
                                            VFI_READ_ONLY, picture);
        if (info && IsEqualGUID(info->subtype, MEDIASUBTYPE_RGB24))
            info->flags = 0;
    }
    // Frames that belong to the reader should go back quickly, so the caller gets a copy and the
    // original is released at once. If copying fails, the reader's frame itself is returned.
    if (frame && (frame->GetFlags() & VFI_READER_FRAME)) {
        TracePrintf(
            "%s(%ld): WARNING! GetVideoFrameFromPhysicalPI got an video frame which should be released "
            "asap\n",
            kVideo3Source, 0L + __LINE__);
        IZQVideoAllocator* allocator = GetDefaultVideoAllocator();
        IZQVideoFrame* copy = CopyFrameForWrite(frame, allocator, kVideo3Source, __LINE__);
        allocator->Release();
        if (copy) {
            frame->Release();
            frame = copy;
        }
    }
    return frame;
}

// Clears before the query and again after a failure, so no half-filled values reach the caller. A
// null frame simply leaves the info cleared.
void GetVideoFrameInfo(VideoFrameInfo* info, IZQVideoFrame* frame)
{
    if (!info)
        return;
    info->Clear();
    if (frame && FAILED(frame->GetVideoFrameInfo(info))) {
        TracePrintf("%s(%ld) GetVideoFrameInfo WARNING: failed to get video frame info from video frame\n",
                    kVideo3Source, 0L + __LINE__);
        info->Clear();
    }
}

namespace {
// Works on a copy of `wanted`, because the fetch can rewrite the format fields and the engine's
// request is const. The allocator in the service signature is not used.
IZQVideoFrame* SourceFrameForEngine(ProjektInfo* source, int64_t mediaTime, int32_t position,
                                    const VideoFrameInfo* wanted, uint32_t readFlags, PlayListEntry* object,
                                    IZQVideoAllocator*)
{
    VideoFrameInfo info = wanted ? *wanted : VideoFrameInfo{};
    return GetVideoFrameFromPhysicalPI(source, mediaTime, position, &info, readFlags, object);
}
} // namespace

void InstallProcessingFlagServices()
{
    GetVideoServices().ThreadedArrangerHandlingFlags = [] {
        return GetVideoEngineSettings().threadedArrangerHandlingFlags;
    };
    GetPictureServices().FrameCacheInUse = &IsFrameCacheInUse;
}

// The entries set here and by InstallProcessingFlagServices are cleared one by one in
// RemoveVideoSourceServices, so a new entry needs a line there too.
void InstallVideoSourceServices()
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = SourceFrameForEngine;
    GetVideoServices().ReleaseJpxSession = ReleaseProjectJpxHandle;
    GetVideoServices().IsJpxDecodingAvailable = ::IsJpxDecodingAvailable;
    // A cached frame may be handed to the drawing worker.
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo* project, int32_t position, bool cached) {
        (void)(cached ? DrawVideoAtPositionMaybeCached(project, position, 0)
                      : DrawVideoAtPosition(project, position, 0));
    };
    GetVideoServices().DrawVideoAtPlayCursor = [](ProjektInfo* project) { (void)::DrawVideoAtPlayCursor(project); };
    GetVideoServices().ForEachVIPRefreshVideo = ::ForEachVIPRefreshVideo;
    GetVideoServices().DrawObjectVideoFrame = [](PlayListEntry* object, int32_t position, int mode) {
        (void)::DrawObjectVideoFrame(object, position, static_cast<uint32_t>(mode));
    };
    // Mode 0 does not keep the mix mode.
    GetVideoServices().RemoveAllVideoEffects = [](ProjektInfo* project, int mode) {
        ResetSelectedObjectsVideoSettings(project, mode != 0);
    };
    InstallProcessingFlagServices();
    InstallPlaybackFrameServices();
}

void RemoveVideoSourceServices()
{
    GetVideoServices().GetVideoFrameFromPhysicalPI = nullptr;
    GetVideoServices().ReleaseJpxSession = nullptr;
    GetVideoServices().IsJpxDecodingAvailable = nullptr;
    GetVideoServices().ThreadedArrangerHandlingFlags = nullptr;
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().DrawVideoAtPlayCursor = nullptr;
    GetVideoServices().ForEachVIPRefreshVideo = nullptr;
    GetVideoServices().DrawObjectVideoFrame = nullptr;
    GetVideoServices().RemoveAllVideoEffects = nullptr;
    GetPictureServices().FrameCacheInUse = nullptr;
    RemovePlaybackFrameServices();
}

bool ReadStreamInfo(const ProjektInfo* source, VideoStreamInfo* info)
{
    auto* reader = source ? static_cast<IUnknown*>(source->pi_VideoReader) : nullptr;
    IZQVideoStream* stream = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))))
        return false;
    *info = VideoStreamInfo{};
    // Set after the reset, which would wipe it, and before the call, so that the stream finds the
    // size filled in.
    info->vsi_Size = VIDEO_STREAM_INFO_SIZE;
    const bool ok = SUCCEEDED(stream->GetStreamInfo(info));
    stream->Release();
    return ok;
}

bool IsLiveVideoProject(const ProjektInfo* project)
{
    if (!project || !project->pi_VideoReader)
        return false;
    // PI_EXTRA_LIVE_RECORDING is enough by itself; PI_FLAG_LIVE_SOURCE counts only in media-centre
    // start mode while the recorder's state byte is 0.
    const TvRecorderServices& recorder = GetTvRecorderServices();
    return (recorder.IsMediaCenterStartMode() && recorder.GetRecorderStateByte() == 0 &&
            (project->pi_Flags & PI_FLAG_LIVE_SOURCE)) ||
           (project->pi_ExtraFlags & PI_EXTRA_LIVE_RECORDING);
}
