// The working half of the export engine: frame buffers, opening and closing
// the module's output, the render loop that walks the range frame by frame
// with the audio of each frame, and the splitting into part files.
#include "export/ExportEngine.h"

#include "audio/MixHooks.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/VPointer.h"
#include "core/Logger.h"
#include "core/PerfTimer.h"
#include "export/BouncePerfLog.h"
#include "export/ExportAudioResampler.h"
#include "export/ExportFailure.h"
#include "export/ExportSegmenter.h"
#include "export/ExportUtilities.h"
#include "export/SmartCopier.h"
#include "export/UserInterfaceCallback.h"
#include "import/ImportInterfaces.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackObjects.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "video/SourceFrames.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The count goes into pu_EndTrack of the play unit, so the mixdown covers the tracks that TracksOf
// yields at the start of the render.
int32_t TrackCount(ProjektInfo* project)
{
    int32_t n = 0;
    for (SampleInfo* t : TracksOf(project)) {
        (void)t;
        ++n;
    }
    return n;
}

// The source of a picture object at the position that is gone from the
// disk (moved or deleted after it was placed); empty when every source is
// there.
std::string MissingSourceAt(ProjektInfo* project, int64_t position)
{
    // An object covers its start but not its end: at the sample where one picture ends and the
    // next begins, the next one's source is tested. Effects are left out by their flag, and
    // objects with an empty source name have no file to look for.
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            const bool picture = (ObjectMediaFlags(object) & (MF_VIDEO | MF_PICTURE)) &&
                                 !(ObjectMediaFlags(object) & MF_EFFECT);
            // exists() with an error code does not throw and leaves the code clear for a file that
            // is plainly absent. An error such as a denied folder sets it, and the source is then
            // not reported as missing.
            std::error_code unknown;
            if (picture && object->ple_StartZeit <= position && position < object->ple_EndZeit &&
                *object->ple_SourceFileName && !std::filesystem::exists(object->ple_SourceFileName, unknown) &&
                !unknown)
                return object->ple_SourceFileName;
        }
    return {};
}

// Copies the rows of a frame into a bitmap of the same size and depth.
void CopyFrameRows(IZQVideoFrame* frame, BITMAPINFOHEADER* target)
{
    // The pixels of the target are taken to follow its BITMAPINFOHEADER directly, while the frame
    // hands out its bits separately. The loop runs over the target's height, so the source needs
    // at least as many rows; DrawFrame compares both sizes before it calls this.
    const BITMAPINFOHEADER* source = frame->GetFormat();
    BYTE* targetBits = reinterpret_cast<BYTE*>(target) + sizeof(BITMAPINFOHEADER);
    const int32_t rowBytes = std::min(DibRowBytes(source), DibRowBytes(target));
    for (int32_t y = 0; y < DibHeight(target); ++y)
        std::memcpy(DibRowAddress(target, targetBits, y), DibRowAddress(source, frame->GetBits(), y),
                    static_cast<size_t>(rowBytes));
}

// Room kept below the size limit, 10 MiB. A part is cut after the frame that crosses the line, so
// the reserve has to hold that frame, its audio and whatever closing the file adds. With a limit
// of 4294967295 bytes the cut is requested above 4284481535.
constexpr int64_t kSplitReserveBytes = 10485760;

// The named timers of the render steps.
CPerfTimer& StepTimer(const char* name)
{
    // The timers are function statics, so their measurements add up over passes and part files.
    // Selection goes by the first letter and, for C, the second: "CalcAudio" gives calc,
    // "CombineHalf" gives combine. A name starting with neither C nor E lands on the audio timer,
    // so a new step needs its own case here.
    static CPerfTimer calc("CalcAudio"), encode("Encode"), combine("CombineHalf"), audio("WriteAudio");
    switch (name[0]) {
    case 'C': return name[1] == 'a' ? calc : combine;
    case 'E': return encode;
    default: return audio;
    }
}

// Stops its timer when the scope is left, also when EXPORT_FAIL or EXPORT_CHECK throws out of it.
// Copying is barred because two scopes would then stop the same timer.
class CPerfTimerScope {
public:
    explicit CPerfTimerScope(const char* name) : m_timer(StepTimer(name)) { m_timer.Start(); }
    ~CPerfTimerScope() { m_timer.Stop(); }
    CPerfTimerScope(const CPerfTimerScope&) = delete;
    CPerfTimerScope& operator=(const CPerfTimerScope&) = delete;

private:
    CPerfTimer& m_timer;
};

} // namespace

// Holds only while all three conditions do. JOB_SMART_RENDER can be cleared by OpenWriter, so the
// answer can change once the output has been opened.
bool CExportEngine::IsDvAudioSplit() const
{
    return m_vsi.vsi_ExportKind == EXPORT_KIND_DV && Job(JOB_SMART_RENDER) && Job(JOB_DV_SMART_COPY);
}

// Orders 1 and 2 both make StepWriteVideoFrame draw two pictures per frame; they differ in which
// rows the second picture replaces.
bool CExportEngine::IsFieldBased() const { return m_vsi.vsi_FieldOrder == 1 || m_vsi.vsi_FieldOrder == 2; }

// The two values differ in bit 0x4 alone, which is left out of the request under JOB_ANTI_FLICKER.
uint32_t CExportEngine::GetFrameRequestFlags() const { return Job(JOB_ANTI_FLICKER) ? 0x810 : 0x814; }

// Moves a sample position to the nearest point of a grid with perFrame points per frame. At 48000
// samples and 25 frames per second, position 2900 becomes frame 2 and so 3840; with perFrame 2 it
// becomes field 3 and so 2880. The grid follows the project's frame rate, which RenderAll replaces
// with the export's for the duration of the render. A rate of zero or less returns the position
// unchanged.
int64_t CExportEngine::RoundToFrame(int64_t position, double perFrame) const
{
    const double rate = ProjectRate(), fps = m_project->pi_FrameRate * perFrame;
    if (rate <= 0.0 || fps <= 0.0)
        return position;
    const auto frame = static_cast<int64_t>(position * fps / rate + 0.5);
    return static_cast<int64_t>(frame * rate / fps + 0.5);
}

// Opens m_target with the current bitmap and audio format. It runs at the start of RenderAll and
// again for each further part, so whatever it prepares must be repeatable after a CloseWriter.
void CExportEngine::OpenWriter()
{
    if (m_vsi.vsi_ExportKind == EXPORT_KIND_DV && Job(JOB_SMART_RENDER) && m_compressed) {
        // The module needs the copier's DV properties before it accepts compressed frames.
        // Clearing JOB_SMART_RENDER on failure is what makes StepWriteDvCompressed answer 1 for
        // the following frames. When this happens in the first pass, RunFirstPass restores the
        // flag and the main pass tries again.
        CopyAllocatorProperties* reference = nullptr;
        const HRESULT referred = !m_copier                                                                  ? E_POINTER
                                 : !m_copier->GetAllocatorProperties(&reference)                            ? E_FAIL
                                 : FAILED(m_compressed->SetCopyReference(COMPRESSED_KIND_DV, reference, 4)) ? E_FAIL
                                                                                                            : S_OK;
        if (FAILED(referred)) {
            // Not fatal: the frames are rendered instead of copied.
            SetJob(JOB_SMART_RENDER, false);
            LogPrintf(GetExportLogLevel(), "dv references failed");
        }
    }
    WAVEFORMATEX audio = AudioFormatOf(m_vsi);
    // A stream that is not wanted is announced as a null format: no audio when the format is
    // invalid or the job has none, no video when m_bitmap is empty.
    const bool withAudio = IsAudioFormatValid(m_vsi) && HasAudio();
    const auto* video = m_bitmap.empty() ? nullptr : reinterpret_cast<const BITMAPINFOHEADER*>(m_bitmap.data());
    // The fallback to 1 avoids a division by zero. The length turns project samples into frames:
    // 480000 samples at 48000 per second and 25 frames per second give 250.
    const int32_t rate = ProjectRate() > 0 ? ProjectRate() : 1;
    const auto length = static_cast<int64_t>(m_rangeLength * m_frameRate / rate);
    EXPORT_CHECK(
        m_exporter->InitWriter(m_target.c_str(), video, length, withAudio ? &audio : nullptr, m_job.ep_ulWriterFlags),
        "InitWriter failed");
    // CheckSplit counts down before it compares, so zero makes it query the disk at the next frame
    // it handles for this file.
    m_freeSpaceCountdown = 0;
}

// The whole range copied by the module, group of pictures by group of
// pictures, segment by segment from the sources; nothing is rendered. Any
// failure but a cancel is reported as a failed smart render.
void CExportEngine::BouncDP4SmartRender()
{
    static constexpr const char* kWhere = "BouncDP4SmartRender";
    // A module without this interface yields null, and the failure is raised inside the try block
    // so that it leaves through the same cleanup as the others.
    auto* copier = QueryExportInterface<IZQDp4SmartCopyVideoExport>(m_exporter, IID_IZQDp4SmartCopyVideoExport);
    // Set once InitWriter has succeeded. Before that there is neither a copy nor a writer to close
    // in the catch block, and the copier itself may be null.
    bool open = false;
    try {
        if (!copier)
            EXPORT_FAIL(E_FAIL, "no IZQDp4SmartCopyVideoExport");
        const int32_t count = m_segmenter ? m_segmenter->GetSegmentCount() : 0;
        // Checked before the output is created, so an empty range or a missing rate leaves no file
        // behind from this method.
        if (count < 1 || m_frameRate <= 0.0 || ProjectRate() <= 0)
            EXPORT_FAIL(E_FAIL, "nothing to copy");
        const double framesPerSample = m_frameRate / ProjectRate();
        EXPORT_CHECK(m_exporter->InitWriter(m_target.c_str(), nullptr,
                                            static_cast<int64_t>(m_rangeLength * framesPerSample), nullptr,
                                            m_job.ep_ulWriterFlags),
                     "InitWriter failed!");
        open = true;
        CExportSegment segment;
        // Loads one segment into the shared variable and insists that it is a DP4 copy with source
        // details, so one segment of another mode fails the whole copy. es_Start and es_End used
        // after a call belong to the index just taken.
        auto take = [&](int32_t index) -> const McSrInfo& {
            if (!m_segmenter->GetSegment(index, &segment) || segment.es_Mode != SEGMENT_SMART_RENDER_DP4 ||
                !segment.GetMcSrInfo())
                EXPORT_FAIL(E_FAIL, "no DP4 segment");
            return *segment.GetMcSrInfo();
        };
        // The first segment's audio type is given for the whole output; the later segments do not
        // pass theirs.
        EXPORT_CHECK(copier->OpenDp4SmartCopy(take(0).mcsr_AudioType, 0), "OpenDp4SmartCopy failed!");
        for (int32_t i = 0; i < count; ++i) {
            const McSrInfo& info = take(i);
            if (!info.mcsr_SourcePath[0])
                EXPORT_FAIL(E_FAIL, "DP4 segment without source");
            // Project samples become frame numbers in the source file, rounded to the nearest.
            // With a media offset of 48000, a segment from 96000 to 144000, 48000 samples and 25
            // frames per second, the range is 75 to 100.
            const auto first = static_cast<int64_t>((info.mcsr_MediaOffset + segment.es_Start) * framesPerSample + 0.5);
            const auto last = static_cast<int64_t>((info.mcsr_MediaOffset + segment.es_End) * framesPerSample + 0.5);
            LogPrintf(GetExportLogLevel(), "%s<%s> segment=%d; range=%d-%d; file=\"%s\"", "ExportEngine: ", kWhere, i,
                      static_cast<int>(first), static_cast<int>(last), info.mcsr_SourcePath);
            EXPORT_CHECK(copier->AddDp4SmartCopySegment(info.mcsr_SourcePath, first, last, 0),
                         "AddDp4SmartCopySegment failed!");
            LogPrintf(GetExportLogLevel() - 1, "%s<%s> succeeded", "ExportEngine: ", kWhere);
        }
    } catch (const CInfoException& e) {
        e.Trace(GetExportLogLevel(), "ExportEngine: BouncDP4SmartRender");
        if (open) {
            copier->CloseDp4SmartCopy();
            m_exporter->CloseWriter();
        }
        SafeRelease(copier);
        const HRESULT code = e.GetResult();
        EXPORT_FAIL(code == VID_E_EXP_USER_CANCEL ? code : VID_E_EXP_SMARTRENDER, "BouncDP4SmartRender failed");
    }
    // The copy is ended while the writer is still open, the reverse of the order in which both
    // were opened; the failure path keeps the same order.
    copier->CloseDp4SmartCopy();
    m_exporter->CloseWriter();
    copier->Release();
}

// Ends the compressed copy first, then the module's file. Both are attempted even if the first
// fails, and the outcome is kept in m_result as well as returned.
HRESULT CExportEngine::CloseWriter()
{
    HRESULT copy = S_OK;
    if (m_compressed)
        copy = m_compressed->EndCopy();
    const HRESULT closed = m_exporter ? m_exporter->CloseWriter() : S_OK;
    // A cancel while closing is answered with S_OK and recorded in m_cancelled and m_result, so
    // the return value alone does not reveal it. An error already in m_result is kept.
    if (copy == VID_E_EXP_USER_CANCEL || closed == VID_E_EXP_USER_CANCEL) {
        m_cancelled = true;
        if (m_result >= 0)
            m_result = VID_E_EXP_USER_CANCEL;
        return S_OK;
    }
    // A file whose header, table or trailer could not be finished is no
    // exported file, however well the render went.
    const HRESULT failed = FAILED(closed) ? closed : copy;
    // The writer's failure outranks the copy's, and an earlier error in m_result outranks both.
    // Success codes other than S_OK are returned as S_OK.
    if (FAILED(failed) && m_result >= 0)
        m_result = failed;
    return SUCCEEDED(failed) ? S_OK : failed;
}

// Prepares a play unit that mixes the export range once, in stereo. maxFrames is the largest
// number of samples one buffer may be asked for; RenderAll later sets the actual number frame by
// frame.
void CExportEngine::OpenAudioUnit(PlayUnit& unit, int32_t maxFrames)
{
    if (!AllocatePlayUnitBuffers(&unit, maxFrames, 1, 2))
        EXPORT_FAIL(E_FAIL, "the export play unit has no buffers");
    unit.pu_Project = m_project;
    unit.pu_IsMainUnit = true;
    unit.pu_PlayFlags = 0x8; // once
    unit.pu_Channels = 2;
    unit.pu_EndTrack = TrackCount(m_project);
    unit.pu_Position = static_cast<int32_t>(m_rangeStart);
    unit.pu_RangeStart = static_cast<int32_t>(m_rangeStart);
    // The end lies two buffers behind the range, so that the mixdown can still fill whole buffers
    // for the last frames. At 1920 samples per frame maxFrames is 1922 and the margin 3844
    // samples.
    unit.pu_RangeEnd = static_cast<int32_t>(m_rangeStart + m_rangeLength + 2 * maxFrames);
    // The project's own range is overwritten here. RenderAll saved it beforehand and puts it back
    // after the writer is closed.
    m_project->RangeInfo.ri_Left = unit.pu_RangeStart;
    m_project->RangeInfo.ri_Right = unit.pu_RangeEnd;
}

// RenderAll calls this on success and on failure, even when the job has no audio and OpenAudioUnit
// never ran; the unit is then still the zeroed one it was declared as.
void CExportEngine::CloseAudioUnit(PlayUnit& unit) { FreePlayUnitBuffers(&unit); }

// Mixes the next buffer of the play unit: its samples and the position the
// mixdown reached, appended to the queue of mixdown positions.
void CExportEngine::ComputeAudio(PlayUnit& unit, std::vector<int64_t>& queue, const int16_t** buffer, int32_t* samples)
{
    const int32_t before = unit.pu_Position;
    if (!ProduceBuffer(&unit, true, 0))
        EXPORT_FAIL(E_FAIL, "the mixdown failed");
    // A mixdown that stands still would keep the resampler's feeding loop in RenderAll waiting for
    // input without end, so it counts as a failure.
    if (unit.pu_Position <= before)
        EXPORT_FAIL(E_FAIL, "the mixdown did not advance");
    // The position after this buffer is where the next one starts, which is why the queue serves
    // RenderAll as the list of coming frame positions. The buffer handed back belongs to the play
    // unit and is not copied.
    queue.push_back(unit.pu_Position);
    *buffer = static_cast<const int16_t*>(unit.pu_Buffers[unit.pu_CurrentBuffer]);
    *samples = unit.pu_BufferFrames;
}

// Runs one complete pass over the range: each round mixes the audio of a frame, tries the copy
// method of its segment, renders the frame if that declines, and cuts the file if due. The first
// pass uses it too, with other job flags. Errors are held back until the project and the output
// are put in order, then thrown again.
void CExportEngine::RenderAll()
{
    // Range and frame rate of the project are changed during the render and must be restored on
    // both ways out of the try block below.
    const RangeInfoRecord savedRange = m_project->RangeInfo;
    const double savedFrameRate = m_project->pi_FrameRate;
    m_framesWritten = 0;
    SetProgressShare(m_mainShare);
    PlayUnit unit{};
    HRESULT error = S_OK;
    std::string errorText;
    try {
        if (m_frameRate <= 0.0 || !m_segmenter)
            EXPORT_FAIL(E_FAIL, "no frame rate or no segmenter");
        // RoundToFrame and the drawing of the arrangement work on the project, so it has to carry
        // the export's frame rate before the first frame.
        m_project->pi_FrameRate = m_frameRate;
        const double samplesPerFrame = ProjectRate() / m_frameRate;
        // A project shorter than the range ends the export early; an empty project size leaves the
        // range as the limit.
        const int64_t limit = std::min<int64_t>(m_project->pi_Size > 0 ? m_project->pi_Size : m_rangeLength,
                                                m_rangeLength);
        OpenWriter();
        // A frame takes the whole number of samples below or above the exact one, so the truncated
        // value plus 2 is enough room. At 44100 samples and 29.97 frames per second frames have
        // 1471 or 1472 samples, and the buffer 1473.
        if (HasAudio())
            OpenAudioUnit(unit, static_cast<int32_t>(samplesPerFrame) + 2);
        // The factor relates mixed samples to project samples: the total is divided by it, and
        // frame positions are multiplied by it further down. With a factor of 2, a limit of 480000
        // gives 240000 samples to write, and mix position 1000 shows the project at 2000.
        const auto f = static_cast<float>(MixHookMasterTempoFactor(m_project));
        auto total = static_cast<int64_t>(limit / f);
        // With a resampler the total is counted in its output samples, the same unit as GetTotal,
        // against which the loop compares it.
        if (m_resampler)
            total = static_cast<int64_t>(total * m_resampler->GetRatio());
        // Holds the mix positions at which coming frames start. The range start is put in for the
        // first frame; ComputeAudio appends the later ones.
        std::vector<int64_t> queue{m_rangeStart};
        int64_t next = m_rangeStart, samplesDone = 0, index = 0;
        int32_t previousIndex = -1;
        uint32_t previousMode = SEGMENT_RENDER;
        bool previousRendered = false;
        CExportSegment segment;
        m_frameIndex = 0;
        // The spare sample absorbs rounding: if 1920 of 1921 samples are done, no further frame is
        // begun for the one left.
        while (samplesDone + 1 < total) {
            if (const HRESULT cancel = CheckUserCancel())
                EXPORT_FAIL(cancel, "user cancel");
            // The flag is still set from the round that opened a new part, and frames in that part
            // count from 0. This must come before CheckSplit, which clears the flag.
            if (m_splitPending)
                m_frameIndex = 0;
            const int64_t mixPosition = queue.front();
            queue.erase(queue.begin());
            // Differences of truncated totals keep the audio from drifting against the picture. At
            // 44100 samples and 29.97 frames per second the first three frames get 1471, 1471 and
            // 1472 samples, as the exact totals are 1471.47, 2942.94 and 4414.41.
            int32_t frameSamples = HasAudio() ? static_cast<int32_t>(std::trunc((index + 1) * samplesPerFrame) -
                                                                     std::trunc(index * samplesPerFrame))
                                              : static_cast<int32_t>(samplesPerFrame);
            // Audio alone is not bound to whole frames, so the last buffer is shortened to end
            // exactly at the total. With a picture the last frame keeps its full length.
            if (Job(JOB_NO_VIDEO) && !m_resampler)
                frameSamples = static_cast<int32_t>(std::min<int64_t>(frameSamples, total - samplesDone));
            if (frameSamples < 1)
                EXPORT_FAIL(E_FAIL, "a frame without samples");
            int32_t segmentIndex = -1;
            uint32_t mode = SEGMENT_RENDER;
            const bool found = m_segmenter->GetRangeMode(next, next + frameSamples, &segmentIndex, &mode);
            if (!found)
                mode = SEGMENT_RENDER;
            // Rendered or unknown stretches count as new every time. For the copy modes it is true
            // at the first frame of a segment, when the segment is loaded and the step methods
            // hand over a still or a source path.
            const bool newSegment = mode == SEGMENT_RENDER || !found || segmentIndex != previousIndex ||
                                    segmentIndex < 0 || mode != previousMode;
            if (newSegment && segmentIndex >= 0)
                (void)m_segmenter->GetSegment(segmentIndex, &segment);

            const int16_t* audio = nullptr;
            int32_t audioSamples = 0;
            {
                CPerfTimerScope calc("CalcAudio");
                if (HasAudio()) {
                    // Set anew for every frame because the number of samples varies. A sample is a
                    // stereo pair of 16-bit values, 4 bytes.
                    unit.pu_BufferFrames = frameSamples;
                    unit.pu_BufferBytes = frameSamples * 4;
                }
                StepProgress();
                if (HasAudio() && !m_resampler) {
                    ComputeAudio(unit, queue, &audio, &audioSamples);
                } else if (HasAudio()) {
                    HRESULT more = S_OK;
                    // A buffer still waiting in the resampler is used before more is mixed.
                    // Otherwise input is added for as long as it answers S_FALSE, so one frame may
                    // take several mixdowns, or none.
                    if (!m_resampler->GetFrameBuffer()) {
                        ComputeAudio(unit, queue, &audio, &audioSamples);
                        more = m_resampler->AddInput(audio, audioSamples * 4);
                        while (more == S_FALSE) {
                            ComputeAudio(unit, queue, &audio, &audioSamples);
                            more = m_resampler->AddInput(audio, audioSamples * 4);
                        }
                    }
                    EXPORT_CHECK(more, "resampling failed");
                    audio = m_resampler->GetFrameBuffer();
                    audioSamples = m_resampler->GetFrameSize();
                }
            }
            // Without audio nothing is appended, and a frame served from the resampler's store
            // appends nothing either. The next round takes the front unconditionally, so an entry
            // must be there.
            if (queue.empty())
                queue.push_back(HasAudio() ? unit.pu_Position : next + frameSamples);
            if (HasAudio() && (!audio || audioSamples <= 0))
                EXPORT_FAIL(E_FAIL, "no audio for the frame");
            // The position taken from the queue is where this frame's audio began, not where the
            // mixdown stands now. Without audio it is derived from the samples already counted.
            int64_t position = HasAudio() ? mixPosition : m_rangeStart + samplesDone;
            position = static_cast<int64_t>(position * f);
            // A single-frame job shows exactly the requested position; otherwise the picture is
            // drawn on the frame grid.
            if (!Job(JOB_SINGLE_FRAME))
                position = RoundToFrame(position);
            CheckSplit();
            PassProprietaryData(m_frameIndex);

            bool rendered = true;
            // A copy method is tried at the start of a segment and continues while it succeeds.
            // Once it declines, the rest of the segment is rendered without another try, so a copy
            // is not resumed in the middle of a segment.
            if (newSegment || !previousRendered) {
                // The step methods answer 0 when they have dealt with the frame and anything else
                // when it must be rendered. The initial 1 sends SEGMENT_RENDER, which has no
                // branch here, to StepRender.
                int step = 1;
                if (mode == SEGMENT_STILL_FRAMES)
                    step = StepWriteStill(audio, audioSamples, m_frameIndex, samplesDone, position, segment,
                                          newSegment);
                else if (mode == SEGMENT_SMART_RENDER_GM)
                    step = StepSmartRender(position, segment, newSegment);
                else if (mode == SEGMENT_TRY_YUY2)
                    step = StepWriteYuy2(audio, audioSamples, m_frameIndex, samplesDone, position, segment);
                else if (mode == SEGMENT_DV_COMPRESSED)
                    step = StepWriteDvCompressed(audio, audioSamples, m_frameIndex, samplesDone, position, segment);
                else if (mode == SEGMENT_DV_SMART_COPY)
                    step = StepWriteDvSmartCopy(audio, audioSamples, samplesDone, position, segment);
                else if (mode == SEGMENT_SMART_RENDER_MC)
                    step = StepSmartRenderMc(audio, audioSamples, samplesDone, position, segment, newSegment);
                rendered = step != 0;
            }
            if (rendered)
                StepRender(audio, audioSamples, samplesDone, position);
            previousRendered = rendered;
            previousIndex = segmentIndex;
            previousMode = mode;
            if (!HasAudio()) {
                samplesDone += frameSamples;
            } else if (m_resampler) {
                // Releases the frame just written so that the next GetFrameBuffer can offer the
                // following one. While the total is 0, the samples of one output frame are used,
                // 1764 at 44100 samples and 25 frames per second.
                m_resampler->NextFrame();
                samplesDone = m_resampler->GetTotal() > 0
                                  ? m_resampler->GetTotal()
                                  : static_cast<int64_t>(m_vsi.vsi_nSamplesPerSec / m_frameRate);
            } else {
                samplesDone += audioSamples;
            }
            // A part is cut only where a frame follows: cut after the last
            // one, it would be listed and left empty.
            if (samplesDone + 1 >= total)
                m_splitPending = false;
            SplitIfNeeded(position);
            ++m_frameIndex;
            // Counts over all parts of this pass, whereas m_frameIndex restarts with each part.
            // The local index does not restart either, since the sample counts per frame depend on
            // the distance from the range start.
            ++m_framesWritten;
            ++index;
            PumpPaintMessages(); // the windows stay painted while the export runs
            next += frameSamples;
        }
        // Set before CloseWriter runs, because that method records a closing error only over a
        // result that is not negative.
        m_result = S_OK;
    } catch (const CInfoException& e) {
        // The exception ends with this block, so code and text are copied for the throw that
        // follows the cleanup.
        error = e.GetResult();
        errorText = e.GetText() ? e.GetText() : "";
        if (m_callback) {
            LogPrintf(GetExportLogLevel(), "Export aborted: UserInterface -> SET_CONTINUE_RESULT -> %.8u",
                      static_cast<unsigned>(error));
            int32_t code = error;
            m_callback->SetMode(SET_CONTINUE_RESULT, &code, 4);
        }
        // Set for every failure caught here, not just for a cancel by the user.
        m_cancelled = true;
    }
    m_project->pi_Flags2 &= ~0x10000u;
    m_project->pi_FrameRate = savedFrameRate;
    CloseAudioUnit(unit);
    CloseWriter();
    if (m_copier)
        m_copier->CloseReferences(m_project);
    m_project->RangeInfo = savedRange;
    // The error that stopped the render goes first; a failure found while closing is thrown only
    // if the loop itself succeeded.
    if (FAILED(error))
        EXPORT_FAIL(error, errorText.c_str());
    if (m_result < 0)
        EXPORT_FAIL(m_result, "closing the output failed");
}

// The way without copying, and the fallback of the copy methods. It writes both picture and audio,
// so a method that declines must not have written the audio already.
int CExportEngine::StepRender(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position)
{
    if (!Job(JOB_NO_VIDEO))
        StepWriteVideoFrame(m_frameIndex, position);
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    // The DV copier is called for rendered frames too, without an object and with COPY_RENDER in
    // place of COPY_FRAME. Its answer does not influence the export.
    if (m_copier && Job(JOB_DV_SMART_COPY))
        (void)m_copier->GetCopyFrame(m_project, nullptr, static_cast<int32_t>(position), RangeEnd(), nullptr,
                                     COPY_EXPLICIT | COPY_RENDER);
    return 0;
}

// Draws the arrangement at a position into a 24-bit bitmap whose header is already filled in. The
// two texts name the caller in the error.
void CExportEngine::DrawFrame(int64_t position, BITMAPINFOHEADER* target, const char* noFrameText,
                              const char* wrongSizeText)
{
    VideoFrameInfo request;
    request.Clear();
    request.Set(MEDIASUBTYPE_RGB24, SIZE{m_width, m_height}, m_aspectRatio, 0);
    IZQVideoFrame* frame = nullptr;
    const HRESULT result = GetArrangementVideoFrameForExport(m_project, static_cast<int32_t>(position), &request,
                                                             GetFrameRequestFlags(), m_allocator, &frame);
    if (FAILED(result) || !frame) {
        // Noted before the throw, so that a failed drawing can be traced to a file that has gone;
        // it stays empty when the files are there.
        m_missingSource = MissingSourceAt(m_project, position);
        EXPORT_FAIL(FAILED(result) ? result : E_FAIL, noFrameText);
    }
    const BITMAPINFOHEADER* header = frame->GetFormat();
    // CopyFrameRows trusts the size, so a frame of another width, height or depth is refused here.
    // It is released first because EXPORT_FAIL leaves the method.
    if (!header || header->biWidth != m_width || DibHeight(header) != m_height || header->biBitCount != 24) {
        frame->Release();
        EXPORT_FAIL(E_FAIL, wrongSizeText);
    }
    CopyFrameRows(frame, target);
    frame->Release();
}

// Draws one picture, or two for field orders 1 and 2, weaves them together and hands the result to
// the module.
void CExportEngine::StepWriteVideoFrame(int64_t frameIndex, int64_t position)
{
    auto* output = reinterpret_cast<BITMAPINFOHEADER*>(m_bitmap.data());
    BITMAPINFOHEADER* target = output;
    // With a frame buffer of the module the picture is drawn straight into it. It has to hold
    // header and pixels, as m_bitmap does, and needs the header copied first, since the row
    // functions read size and depth from the target.
    if (m_frameBuffer) {
        BITMAPINFOHEADER* buffer = nullptr;
        uint32_t size = 0;
        if (FAILED(m_frameBuffer->GetFrameBuffer(&buffer, &size)) || !buffer || size < m_bitmap.size())
            EXPORT_FAIL(E_FAIL, "the module's frame buffer is too small");
        std::memcpy(buffer, output, sizeof(BITMAPINFOHEADER));
        target = buffer;
    }
    const int fields = IsFieldBased() ? 2 : 1;
    // Half a frame in samples, 960 at 48000 samples and 25 frames per second. A frame at 1920 thus
    // takes its second field from 2880, which the grid of two points per frame keeps. A
    // single-frame job draws both fields at the same position.
    const auto fieldOffset = static_cast<int64_t>(std::lround(ProjectRate() / (2.0 * m_frameRate)));
    for (int n = 0; n < fields; ++n) {
        const int64_t at = Job(JOB_SINGLE_FRAME) ? position : RoundToFrame(position + n * fieldOffset, 2.0);
        LogPrintf(GetExportLogLevel() - 2,
                  "CExportEngine: DrawRealTimeBMPandAVI(FrameNumber=%d, HalfPicture=%d, Position=%d",
                  static_cast<int>(frameIndex), n, static_cast<int>(at));
        DrawFrame(at, n == 0 ? target : reinterpret_cast<BITMAPINFOHEADER*>(m_secondField.data()),
                  "CExportEngine::StepWriteVideoFrame: DrawRealTimeBMPandAVI_ == NULL !",
                  "CExportEngine::StepWriteVideoFrame: DrawRealTimeBMPandAVI_ delivers a wrong BITMAPINFOHEADER");
    }
    if (fields == 2) {
        CPerfTimerScope combine("CombineHalf");
        // The second picture lies in its own bitmap and replaces every other row of the first:
        // rows 0, 2, 4 for order 1, rows 1, 3, 5 for order 2, counted as they lie in memory. One
        // row length serves both, so the bitmaps must have the same layout.
        const auto* second = reinterpret_cast<const BITMAPINFOHEADER*>(m_secondField.data());
        BYTE* bits = reinterpret_cast<BYTE*>(target) + sizeof(BITMAPINFOHEADER);
        const BYTE* secondBits = reinterpret_cast<const BYTE*>(second) + sizeof(BITMAPINFOHEADER);
        const int32_t rowBytes = DibRowBytes(target);
        for (int32_t row = m_vsi.vsi_FieldOrder == 1 ? 0 : 1; row < m_height; row += 2)
            std::memcpy(bits + static_cast<size_t>(row) * rowBytes, secondBits + static_cast<size_t>(row) * rowBytes,
                        static_cast<size_t>(rowBytes));
    }
    CPerfTimerScope encode("Encode");
    uint32_t written = 0;
    EXPORT_CHECK(m_exporter->WriteVideoFrame(TIME_FORMAT_FRAMES, frameIndex, target, &written,
                                             Job(JOB_VIDEO_PASS) ? WRITER_FLAG_VIDEO_PASS : 0),
                 "WriteVideoFrame failed");
    // The sum of the bytes reported by the module is what CheckSplit compares with the largest
    // file size.
    m_bytesWritten += written;
}

// Writes the stereo samples of one frame, where samples counts pairs. For one channel the caller's
// buffer is overwritten, so its stereo content is gone afterwards.
void CExportEngine::WriteAudio(int16_t* buffer, int32_t samples, int64_t startSample)
{
    CPerfTimerScope timer("WriteAudio");
    if (ExportChannels() == 1) {
        // One channel: the left, the right, or their mean.
        for (int32_t i = 0; i < samples; ++i) {
            // Both values are read before entry i is written, and i never lies ahead of 2 * i, so
            // the folding works in place. The mean is formed in 32 bits: 32767 and 32767 would not
            // fit in 16. An odd sum is rounded down, so 1000 and -3 give 498.
            const int16_t left = buffer[2 * i], right = buffer[2 * i + 1];
            buffer[i] = Job(JOB_MONO_LEFT)    ? left
                        : Job(JOB_MONO_RIGHT) ? right
                                              : static_cast<int16_t>((static_cast<int32_t>(left) + right) >> 1);
        }
    }
    uint32_t written = 0;
    EXPORT_CHECK(m_exporter->WriteAudioBuffer(TIME_FORMAT_SAMPLES, startSample, buffer, static_cast<uint32_t>(samples),
                                              &written, Job(JOB_AUDIO_PASS) ? WRITER_FLAG_MEASURING : 0),
                 "WriteAudioBuffer failed");
    m_bytesWritten += written;
}

// Draws a still once at the start of its segment and afterwards only asks the module to repeat it.
// An answer of 1 leaves the frame, with its audio, to StepRender.
int CExportEngine::StepWriteStill(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                                  int64_t position, const CExportSegment& segment, bool newSegment)
{
    if (!m_still)
        return 1;
    if (newSegment) {
        // The still is taken from the position computed for the segment, or else from the current
        // frame. A negative position is replaced by the largest 32-bit value.
        int64_t at = (segment.es_Flags & SEGFLAG_STILL_COMPUTED) ? segment.es_StillPos : position;
        if (at < 0)
            at = 0x7FFFFFFF;
        // Without an export sample rate the project's samples per frame serve.
        const auto perFrame = static_cast<int64_t>(m_vsi.vsi_nSamplesPerSec > 0 ? m_vsi.vsi_nSamplesPerSec / m_frameRate
                                                                                : ProjectRate() / m_frameRate);
        const auto length = perFrame > 0
                                ? static_cast<int64_t>(
                                      (segment.es_End - segment.es_Start) / static_cast<double>(perFrame) + 0.5)
                                : 0;
        auto* output = reinterpret_cast<BITMAPINFOHEADER*>(m_bitmap.data());
        DrawFrame(at, output, "CExportEngine::StepWriteStill: DrawRealTimeBMPandAVI_ == NULL !",
                  "CExportEngine::StepWriteStill: DrawRealTimeBMPandAVI_ delivers a wrong BITMAPINFOHEADER");
        const HRESULT begun = m_still->BeginStill(TIME_FORMAT_FRAMES, length, output, 0);
        EXPORT_CHECK(begun, "BeginStill failed");
        // S_FALSE is no failure and passes EXPORT_CHECK, but means that the module does not take
        // the still. The picture drawn into m_bitmap may then be overwritten by the rendering.
        if (begun == S_FALSE)
            return 1;
    }
    uint32_t written = 0;
    const HRESULT wrote = m_still->WriteStillFrame(TIME_FORMAT_FRAMES, frameIndex, &written,
                                                   Job(JOB_VIDEO_PASS) ? WRITER_FLAG_VIDEO_PASS : 0);
    EXPORT_CHECK(wrote, "WriteStillFrame failed");
    m_bytesWritten += written;
    // Must be asked before the audio is written; otherwise StepRender would write the same samples
    // a second time.
    if (wrote == S_FALSE)
        return 1;
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    return 0;
}

// Has the module copy one compressed frame from the source file. It writes no audio;
// StepSmartRenderMc adds that for its own mode.
int CExportEngine::StepSmartRender(int64_t position, const CExportSegment& segment, bool newSegment)
{
    const McSrInfo* info = segment.GetMcSrInfo();
    if (!m_compressed || !info)
        return 1;
    // Timeline position plus media offset gives the sample in the source, which is rounded to a
    // frame and reduced by the segment's frame offset. At 48000 samples and 25 frames per second,
    // position 96000 with media offset 48000 is frame 75; with an mcsr_Offset of 5, frame 70 is
    // requested.
    const auto frame = static_cast<int64_t>(SamplesToFrames(ProjectRate(), m_frameRate,
                                                            static_cast<double>(position + info->mcsr_MediaOffset)) +
                                            0.5) -
                       info->mcsr_Offset;
    CompressedDataInfo data{};
    data.cdi_Size = 48;
    data.cdi_Flags = 1 | 0x40;
    data.cdi_TimeFormat = TIME_FORMAT_FRAMES;
    data.cdi_First = data.cdi_Last = frame;
    // The path is passed at the first frame of a segment, and null for the frames that continue
    // it. RenderAll's rule of not retrying within a segment ensures that a null path follows a
    // successful copy.
    data.cdi_Source = newSegment ? info->mcsr_SourcePath : nullptr;
    uint32_t written = 0;
    const HRESULT result = m_compressed->WriteCompressedData(&data, &written);
    EXPORT_CHECK(result, "WriteCompressedData failed");
    m_bytesWritten += written;
    if (result != S_OK)
        LogPrintf(GetExportLogLevel(), "%sSmartRender failed (%s) -> try fallback",
                  "ExportEngine: ", info->mcsr_SourcePath);
    // Failures have thrown above. Another success code, such as S_FALSE, means that the frame was
    // not copied and is to be rendered.
    return result == S_OK ? 0 : 1;
}

// Reads the frame directly from the object's source in YUY2 and passes it on without drawing the
// arrangement. Up to the point where the frame is accepted, each obstacle answers 1 and nothing
// has been written.
int CExportEngine::StepWriteYuy2(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                                 int64_t position, const CExportSegment& segment)
{
    static constexpr const char* kWhere = "CExportEngine::StepWriteYuy2:";
    PlayListEntry* object = segment.es_RefKind == SEGREF_YUY2_OBJECT ? segment.GetRefObject() : nullptr;
    ProjektInfo* source = object ? object->ple_PI : nullptr;
    auto* reader = source ? static_cast<IUnknown*>(source->pi_VideoReader) : nullptr;
    if (!reader)
        return 1;
    auto* colors = QueryExportInterface<IZQColorFormatSupport>(reader, IID_IZQColorFormatSupport);
    // COLOR_FORMAT_QUERY asks whether the reader can deliver YUY2; any answer other than S_OK
    // leads to rendering.
    const bool takesYuy2 = colors && colors->SetColorFormat(MEDIASUBTYPE_YUY2, 0, COLOR_FORMAT_QUERY) == S_OK;
    SafeRelease(colors);
    if (!takesYuy2) {
        LogPrintf(GetExportLogLevel(), "%s HandleColorFormat failed.", kWhere);
        return 1;
    }
    // The reader works in the time of its own file, so the project position is first made local to
    // the object and then turned into milliseconds.
    const int32_t local = CalcLocalPosition(object, static_cast<int32_t>(position));
    LONGLONG time = SamplesToMilliSecondsForGetVideoFrame(object, local);
    VideoFrameInfo wanted;
    wanted.Clear();
    wanted.Set(MEDIASUBTYPE_YUY2, SIZE{m_width, m_height}, m_aspectRatio, 0);
    IZQVideoFrame* frame = nullptr;
    const HRESULT read = GetVideoFrame(source, &time, &frame, &wanted, 0, 0, __FILE__, __LINE__, m_aspectRatio);
    const BITMAPINFOHEADER* header = frame ? frame->GetFormat() : nullptr;
    // The order matters: the header is tested for null before its format and size are read. Even a
    // reported success is not enough, since the reader may deliver another format or size than
    // requested.
    const char* failure = FAILED(read)                           ? "%s GetFrame failed."
                          : !header                              ? "%s GetFrame don't delivered any image (NULL)."
                          : header->biCompression != FOURCC_YUY2 ? "%s GetFrame don't delivered YUY2."
                          : header->biWidth != m_width || DibHeight(header) != m_height
                              ? "%s GetFrame delivered a wrong resolution."
                              : nullptr;
    if (failure) {
        LogPrintf(GetExportLogLevel(), failure, kWhere);
        SafeRelease(frame);
        return 1;
    }
    // The module takes the header with the bits right behind it.
    const auto imageBytes = static_cast<size_t>(DibRowBytes(header)) * static_cast<size_t>(m_height);
    // The copy brings header and pixels together in a member buffer that is reused from frame to
    // frame, and allows the source frame to be released before the module is called.
    m_passThrough.resize(sizeof(BITMAPINFOHEADER) + imageBytes);
    std::memcpy(m_passThrough.data(), header, sizeof(BITMAPINFOHEADER));
    std::memcpy(m_passThrough.data() + sizeof(BITMAPINFOHEADER), frame->GetBits(), imageBytes);
    frame->Release();
    {
        CPerfTimerScope encode("Encode");
        uint32_t written = 0;
        if (m_exporter->WriteVideoFrame(TIME_FORMAT_FRAMES, frameIndex,
                                        reinterpret_cast<const BITMAPINFOHEADER*>(m_passThrough.data()), &written,
                                        0) == S_OK)
            m_bytesWritten += written;
    }
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    return 0;
}

// Fetches the DV data of one frame from the copier and hands it to the module as it is. Unlike
// StepWriteDvSmartCopy, a failed fetch does not end the export but has the frame rendered.
int CExportEngine::StepWriteDvCompressed(const int16_t* audio, int32_t samples, int64_t frameIndex, int64_t samplesDone,
                                         int64_t position, const CExportSegment& segment)
{
    // Without the copy reference the module refuses compressed frames, so
    // they are rendered.
    if (!m_compressed || !m_copier || !Job(JOB_SMART_RENDER))
        return 1;
    // These two cases contradict the segment's mode, so they end the export instead of falling
    // back.
    if (Job(JOB_NO_VIDEO))
        EXPORT_FAIL(E_FAIL, "DV copy without video");
    PlayListEntry* object = segment.GetRefObject();
    if (!object)
        EXPORT_FAIL(E_FAIL, "DV copy without its object");
    CompressedFrameSample sample{};
    // A frame the copier could not read (an answer of 1) is rendered too.
    if (m_copier->GetCopyFrame(m_project, object, static_cast<int32_t>(position), RangeEnd(), &sample,
                               COPY_EXPLICIT | COPY_FRAME) != S_OK)
        return 1;
    CompressedDataInfo data{};
    data.cdi_Size = 48;
    data.cdi_Flags = COMPRESSED_KIND_DV | COMPRESSED_FLAG_SET;
    data.cdi_TimeFormat = TIME_FORMAT_FRAMES;
    // The frame is numbered by its place in the current part file, not by its place in the source
    // as in StepSmartRender.
    data.cdi_First = data.cdi_Last = frameIndex;
    data.cdi_Source = &sample;
    uint32_t written = 0;
    EXPORT_CHECK(m_compressed->WriteCompressedData(&data, &written), "WriteCompressedData failed");
    m_bytesWritten += written;
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    return 0;
}

// The picture is handled entirely by the copier: no sample is requested and no video goes to the
// module from here, so m_bytesWritten grows by the audio alone.
int CExportEngine::StepWriteDvSmartCopy(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position,
                                        const CExportSegment& segment)
{
    if (!m_copier || !Job(JOB_DV_SMART_COPY))
        return 1;
    PlayListEntry* object = segment.GetRefObject();
    if (!object)
        EXPORT_FAIL(E_FAIL, "DV reference without its object");
    if (!Job(JOB_NO_VIDEO)) {
        const HRESULT copied = m_copier->GetCopyFrame(m_project, object, static_cast<int32_t>(position), RangeEnd(),
                                                      nullptr, COPY_EXPLICIT | COPY_FRAME);
        EXPORT_CHECK(copied, "the DV reference failed");
        // Failures have thrown, so what is left is a positive code such as 1. RenderAll takes any
        // value other than 0 as a request to render.
        if (copied != S_OK)
            return copied;
    }
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    return 0;
}

// Copies the picture with StepSmartRender and then writes the mixed audio. If the copy declines,
// its answer is returned before the audio is touched, as StepRender will write both.
int CExportEngine::StepSmartRenderMc(const int16_t* audio, int32_t samples, int64_t samplesDone, int64_t position,
                                     const CExportSegment& segment, bool newSegment)
{
    if (!Job(JOB_NO_VIDEO))
        if (const int step = StepSmartRender(position, segment, newSegment))
            return step;
    if (!Job(JOB_NO_AUDIO))
        WriteAudio(const_cast<int16_t*>(audio), samples, samplesDone);
    return 0;
}

// Offers the data of the frame before its picture is written. The data is optional: without the
// interface, without an S_OK or without a pointer nothing is passed on, and a refusal by the
// module does not stop the export.
void CExportEngine::PassProprietaryData(int64_t frameIndex)
{
    auto* source = QueryExportInterface<IZQProprietaryDataSource>(m_callback, IID_IZQProprietaryDataSource);
    if (!source)
        return;
    uint32_t size = 0;
    const void* data = nullptr;
    if (source->GetProprietaryData(1, TIME_FORMAT_FRAMES, frameIndex, &size, &data, 0) == S_OK && data)
        (void)m_exporter->WriteProprietaryData(TIME_FORMAT_FRAMES, frameIndex, data, size, 0);
    source->Release();
}

// Runs before a frame is written and merely decides whether to cut; SplitIfNeeded does it after
// the frame. With m_splitter set, or without a file, neither the disk nor the size is checked
// here.
void CExportEngine::CheckSplit()
{
    m_splitPending = false;
    if (m_splitter || Job(JOB_NO_FILE))
        return;
    if (--m_freeSpaceCountdown <= 0) {
        // 20 frames is the interval unless CheckTargetDiskSpace puts in its own. The -1 selects
        // that function's default minimum of 20 MiB.
        m_freeSpaceCountdown = 20;
        EXPORT_CHECK(CheckTargetDiskSpace(m_target.c_str(), &m_freeSpaceCountdown, -1), "the disk is full");
    }
    // A largest size of 0 means that no limit applies.
    if (m_maxFileSize != 0 && m_bytesWritten + kSplitReserveBytes > m_maxFileSize)
        m_splitPending = true;
}

void CExportEngine::SplitIfNeeded(int64_t position)
{
    if (!m_splitter && m_splitPending) {
        NextOutputFile();
        // The project's range then starts at the last frame written to the previous part.
        // RenderAll restores the original range at the end of the pass.
        m_project->RangeInfo.ri_Left = static_cast<int32_t>(position);
    }
    LogBouncePosition(m_project, static_cast<int32_t>(position));
}

// Finishes the current part and opens the next under a new name. The old file must be closed
// before m_target changes, and the new name must be set before OpenWriter reads it.
void CExportEngine::NextOutputFile()
{
    m_bytesWritten = 0;
    if (const HRESULT closed = CloseWriter(); FAILED(closed))
        EXPORT_FAIL(closed, "closing a part failed");
    char path[MAX_PATH] = {};
    std::snprintf(path, sizeof path, "%s", m_target.c_str());
    // Numbering continues from the present name, so a part ending in _001 is followed by _002 if
    // that is free. With false, existing files are passed over and not deleted.
    EXPORT_CHECK(MakeFreeNumberedPath(path, false), "no free numbered name for the next part");
    m_target = path;
    m_outputs.push_back(m_target);
    // The copier's references belong to the finished part. They are closed and the new file is
    // named before OpenWriter, which asks the copier for its properties again.
    if (m_copier) {
        m_copier->CloseReferences(m_project);
        m_copier->SetRenderFile(m_target.c_str());
    }
    OpenWriter();
}

// Runs the whole range once for modules that measure before they write. It changes the job for
// that time and leaves flags and resampler ready for the pass that follows.
void CExportEngine::RunFirstPass()
{
    FormatInfo caps = MakeFormatInfo(VSI_CAPS);
    if (FAILED(m_exporter->GetFormatInfo(&caps, nullptr)) || !(caps.vsi_Mask & VSI_CAPS))
        EXPORT_FAIL(E_FAIL, "no capability flags for the first pass");
    // A module that asks for neither pass is done here, before anything has been changed.
    if (!(caps.vsi_Caps & (VSI_CAP_VIDEO_PASS | VSI_CAP_AUDIO_PASS)))
        return;
    const uint64_t savedFlags = m_job.ep_ullFlags;
    const uint32_t savedWriter = m_job.ep_ulWriterFlags;
    const bool video = caps.vsi_Caps & VSI_CAP_VIDEO_PASS, audio = caps.vsi_Caps & VSI_CAP_AUDIO_PASS;
    SetJob(JOB_VIDEO_PASS, video);
    SetJob(JOB_AUDIO_PASS, audio);
    m_job.ep_ulWriterFlags = video ? (m_job.ep_ulWriterFlags | WRITER_FLAG_VIDEO_PASS)
                                   : (m_job.ep_ulWriterFlags & ~WRITER_FLAG_VIDEO_PASS);
    m_job.ep_ulWriterFlags = audio ? (m_job.ep_ulWriterFlags | WRITER_FLAG_MEASURING)
                                   : (m_job.ep_ulWriterFlags & ~WRITER_FLAG_MEASURING);
    // If just one stream is to be measured, the other is switched off to save its work. The test
    // for an existing exclusion prevents both from being off: a video pass in a job without video
    // leaves the audio on.
    if (video && !audio && !Job(JOB_NO_VIDEO))
        SetJob(JOB_NO_AUDIO, true);
    if (audio && !video && !Job(JOB_NO_AUDIO))
        SetJob(JOB_NO_VIDEO, true);
    try {
        RenderAll();
        // The pass has used up the resampler's input and advanced its total, so it is set up again
        // for the next pass to start at zero.
        if (m_resampler && FAILED(m_resampler->Init(ProjectRate(), static_cast<int32_t>(m_vsi.vsi_nSamplesPerSec),
                                                    m_frameRate, 16, 2, static_cast<uint32_t>(GetExportLogLevel()))))
            EXPORT_FAIL(E_FAIL, "resampler init failed");
    } catch (...) {
        // Restored on failure as well, because a caller that goes on with the job would otherwise
        // keep the pass flags and a switched-off stream.
        m_job.ep_ullFlags = savedFlags;
        m_job.ep_ulWriterFlags = savedWriter;
        throw;
    }
    m_job.ep_ullFlags = savedFlags;
    m_job.ep_ulWriterFlags = savedWriter;
}
