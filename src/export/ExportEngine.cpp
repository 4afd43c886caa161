/*
 * Runs one export job from its checks to its final message. Export drives the run: it gathers the
 * exporter's interfaces, settles format, range, segments, size limit and resampling, renders, then
 * restores the project and reports. The steps share the members filled on the way (m_job, m_vsi,
 * the range, m_target), so their order matters: the format reading sets job flags that later steps
 * test. A failing step leaves through EXPORT_FAIL or EXPORT_CHECK, and Export turns the
 * CInfoException into m_result. A DV export with references nests a second engine for its audio,
 * and the two share the project's flags, its exporter entry and the progress display.
 */
#include "export/ExportEngine.h"
#include "import/ReaderFrameBuffer.h"

#include "audio/MixHooks.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "audio/PlayUnit.h"
#include "audio/PlayUnitBuffers.h"
#include "audio/RequesterServices.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "core/ResourceString.h"
#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "export/BouncePerfLog.h"
#include "export/ExportAudioResampler.h"
#include "export/ExportFailure.h"
#include "export/ExportHelpers.h"
#include "export/ExportSegmenter.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "export/PlayoutEngine.h"
#include "export/SmartCopier.h"
#include "export/UserInterfaceCallback.h"
#include "model/GapDetector.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "video/ReaderFrames.h"
#include "video/ThreeDManager.h"
#include "video/VideoAllocator.h"
#include "video/VideoEngine.h"
#include "platform/win32/MessageBoxCodes.h"
#include "listeners/ViewServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "listeners/AudioEngineServices.h"
#include "core/UsageCounterServices.h"
#include "audio/TvCaptureServices.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <thread>

namespace {

constexpr const char* kPrefix = "ExportEngine: ";
constexpr UINT IDS_MIXDOWN_CAPTION = 1544;
constexpr UINT IDS_DV_AUDIO_CAPTION = 214;
constexpr uint32_t kDvAudioFilterText = 4878;
// The wave pass before a DV export with references: no preview, no video,
// the outer export's progress, the given aspect, configured, the readers'
// colour formats kept.
constexpr uint64_t kDvAudioJobFlags = 0x2A030080;
// Part of the progress range given to the wave pass of a split DV export: it takes 0.08 and the
// main pass the other 0.92. Without a split the main pass has 1.0.
constexpr double kDvAudioShare = 0.08;
constexpr uint64_t kSmallFileLimit = 2000000000ull;

// The map lives inside the function so that it is built on first use. Each entry owns one
// reference to its exporter, which SetProjectExporter takes and gives back.
std::map<const ProjektInfo*, IZQVideoExport*>& ProjectExporters()
{
    static std::map<const ProjektInfo*, IZQVideoExport*> exporters;
    return exporters;
}

// Replaces the project's entry, or just removes it when the exporter is null. The old entry is
// released before the new one is counted, so a caller registering the same exporter again must
// hold a reference of its own, as the engine does through m_exporter.
void SetProjectExporter(const ProjektInfo* project, IZQVideoExport* exporter)
{
    auto& map = ProjectExporters();
    auto found = map.find(project);
    if (found != map.end()) {
        found->second->Release();
        map.erase(found);
    }
    if (project && exporter) {
        exporter->AddRef();
        map[project] = exporter;
    }
}

int LogLevel() { return GetExportLogLevel(); }

constexpr UINT kFileNotFoundText = 327; // "%s\nIl file non è stato trovato..."

// Picks the string for failures that have a text of their own. 0 means there is none, and
// ReportResult then looks for a missing source file instead.
UINT ResultMessageId(HRESULT result)
{
    switch (result) {
    case VID_E_EXP_DISK_FULL: return 5656;
    case VID_E_EXP_SMARTRENDER: return 5405;
    case VID_E_EXP_VIP_NO_51:
    case VID_E_EXP_VIP_NO_51_B: return 6569;
    case VID_E_EXP_NO_RESAMPLING: return 7753;
    case VID_E_EXP_VIDEO_CODEC: return 7360;
    case VID_E_EXP_AUDIO_CODEC: return 7361;
    default: return 0;
    }
}

// Drops the interface held so far before asking again, so that repeated preparation does not leak
// a reference. The interfaces are optional: code using such a member tests it for null first.
template <class T>
void Requery(IZQVideoExport* exporter, T*& member, REFIID iid)
{
    SafeRelease(member);
    member = QueryExportInterface<T>(exporter, iid);
}

} // namespace

// Hands out a borrowed pointer: no reference is added, so it is good only while the map entry
// stands. A caller keeping it longer must call AddRef itself.
IZQVideoExport* GetProjectExporter(const ProjektInfo* project)
{
    auto found = ProjectExporters().find(project);
    return found == ProjectExporters().end() ? nullptr : found->second;
}

// Returns S_OK at once when there is no project or nothing plays. Otherwise it asks for a stop and
// blocks the calling thread until playback ends, for about a second at the most.
HRESULT StopPlaybackForExport(ProjektInfo* project)
{
    if (!project || !GetAudioEngineServices().IsPlaying())
        return S_OK;
    GetAudioEngineServices().StopPlaying();
    // Polls in steps of 100 ms, so ten sleeps at the most. The state is read once more after the
    // loop because playback may end during the last sleep.
    for (int waited = 0; waited < 1000 && GetAudioEngineServices().IsPlaying(); waited += 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return GetAudioEngineServices().IsPlaying() ? E_FAIL : S_OK;
}

CExportEngine::CExportEngine() { Reset(); }

CExportEngine::~CExportEngine() { ReleaseAll(); }

// Sets start values only and releases no interface. After an earlier run ReleaseAll has to come
// first, since it needs m_project to find the map entry and this method clears that pointer.
// m_outputs is left alone; Export empties it itself.
void CExportEngine::Reset()
{
    // The result getters answer only on S_OK, so this start value makes them refuse until an
    // export has succeeded.
    m_result = VID_E_EXP_RUNNING;
    m_missingSource.clear();
    m_offerOutput = false;
    m_project = nullptr;
    m_job.Clear();
    m_vsi = MakeFormatInfo(0);
    m_width = m_height = 0;
    m_frameRate = m_aspectRatio = 0.0;
    m_rangeStart = m_rangeLength = 0;
    m_maxFileSize = m_bytesWritten = 0;
    m_freeSpaceCountdown = 0;
    m_splitPending = m_cancelled = m_ownProgress = m_progressOpen = false;
    m_framesWritten = m_frameIndex = 0;
    m_mainShare = 1.0;
    m_firstShare = 0.0;
    m_target.clear();
    m_resampler.reset();
    m_segmenter.reset();
    m_copier.reset();
}

// Changes the engine's own copy of the job, so flags forced by the exporter's capabilities do not
// show up in the caller's structure.
void CExportEngine::SetJob(uint64_t bit, bool on)
{
    if (on)
        m_job.ep_ullFlags |= bit;
    else
        m_job.ep_ullFlags &= ~bit;
}

// Gives 0 without a project. Code that divides by the rate therefore puts in 1 or the hook's
// sample rate when the value is not positive.
int32_t CExportEngine::ProjectRate() const { return m_project ? m_project->pi_Periods : 0; }

// Runs synchronously and returns the final result. The cleanup after the catch block serves
// success and failure alike, so a step that throws need not undo its work on the project, but each
// such change must be one that RestoreAfterExport or ReleaseAll can recognise and take back.
HRESULT CExportEngine::Export(const ExportJob* job)
{
    if (!job)
        return E_POINTER;
    // An engine can be used again: what the last run held is released first, while m_project still
    // names its map entry, and only then are the members reset.
    ReleaseAll();
    Reset();
    GetTvCaptureServices().DisableScreenSaver();
    m_job.CopyFrom(*job);
    m_outputs.clear();
    bool started = false;
    const auto began = std::chrono::steady_clock::now();
    try {
        // The order is fixed by what each step leaves behind. PrepareExport needs the interfaces,
        // IsPlayingAndStopIt needs the picture size found by PrepareExport, and PrepareDvSmartCopy
        // may start a nested export that draws on the progress display and share set up by
        // StartProgress.
        PrepareInterfaces();
        PrepareExport();
        IsPlayingAndStopIt();
        StartProgress(true, -1);
        PrepareDvSmartCopy();
        SetProgressText(nullptr);
        LogPrintf(LogLevel(), "%sexport started (%s)", kPrefix, m_target.c_str());
        // Marks the stretch in which a failure must still close the progress display. It is
        // cleared after the regular EndProgress, so a failure in FinishExport does not close it a
        // second time.
        started = true;
        if (!m_segmenter)
            EXPORT_FAIL(E_FAIL, "no segmenter");
        // Mode 1 is a path of its own that stands in for both the first pass and the normal
        // rendering.
        if (m_segmenter->IsDp4SmartCopyMode() == 1) {
            BouncDP4SmartRender();
        } else {
            RunFirstPass();
            RenderAll();
        }
        EndProgress();
        started = false;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Length of the written film in seconds: 250 frames at 25 per second give 10.0. The test
        // keeps a zero rate from being a divisor.
        const double length = m_frameRate > 0.0 ? m_framesWritten / m_frameRate : 0.0;
        LogPrintf(LogLevel(), "%sexport finished successful (Dur=%.1fs/ExpLen=%.1fs%s)", kPrefix, seconds, length, "");
        // Still inside the try block and before the result becomes S_OK, so a failed transfer
        // makes the whole export count as failed even though its file has been written.
        FinishExport();
        m_result = S_OK;
    } catch (const CInfoException& e) {
        m_result = e.GetResult();
        e.Trace(LogLevel(), "ExportEngine: export finished");
        if (errno != 0)
            LogPrintf(LogLevel(), "%sGetLastError==0x%x", kPrefix, static_cast<unsigned>(errno));
    }
    if (started)
        EndProgress();
    // Has to run before ReleaseAll, which clears the project pointer needed for taking back flags
    // and colour formats.
    RestoreAfterExport();
    GetTvCaptureServices().EnableScreenSaver();
    const HRESULT result = m_result;
    const int32_t shutdown = m_job.ep_lShutdownMode;
    ReleaseAll();
    m_result = result;
    ReportResult();
    // Mode 1 shuts down after success, 2 after failure and 3 in either case. The user's message
    // comes first, through ReportResult.
    if ((shutdown == 1 && result >= 0) || (shutdown == 2 && result < 0) || shutdown == 3)
        GetShellServices().RunAutoShutdown();
    return result;
}

// Gives the number of written files once an export has ended with S_OK. Before that, or after a
// failure, the count is set to -1 and the call fails, so 0 remains a genuine answer.
HRESULT CExportEngine::GetOutputFileCount(int32_t* count)
{
    if (!count)
        return E_POINTER;
    if (m_result != S_OK) {
        *count = -1;
        return E_FAIL;
    }
    *count = static_cast<int32_t>(m_outputs.size());
    return S_OK;
}

// Copies a name and cuts it if the buffer is too small. The buffer is terminated even then, and
// E_FAIL tells of the cut: a name of 12 characters needs a size of 13, while a size of 12 yields
// the first 11 and E_FAIL.
HRESULT CExportEngine::GetOutputFileName(int32_t index, char* buffer, int32_t size)
{
    if (m_result != S_OK)
        return E_FAIL;
    if (index < 0 || index >= static_cast<int32_t>(m_outputs.size()) || !buffer || size <= 0)
        return E_INVALIDARG;
    const std::string& name = m_outputs[static_cast<size_t>(index)];
    std::strncpy(buffer, name.c_str(), static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
    return static_cast<int32_t>(name.size()) < size ? S_OK : E_FAIL;
}

// Reports the range in units of the project rate, not in frames or milliseconds. Either pointer
// may be null if the caller wants just one value.
HRESULT CExportEngine::GetExportRange(int64_t* start, int64_t* length)
{
    if (m_result != S_OK)
        return E_FAIL;
    if (start)
        *start = m_rangeStart;
    if (length)
        *length = m_rangeLength;
    return S_OK;
}

// Gathers the exporter, the user callback and the optional interfaces. Each is stored in a member
// as soon as it is obtained, so if a later check throws, ReleaseAll finds and releases what was
// collected up to then.
void CExportEngine::PrepareInterfaces()
{
    // A configured job must bring the exporter it was configured with, and it may not ask for the
    // status or easy options as well.
    if (Job(JOB_CONFIGURED) && (!m_job.ep_pExporter || Job(JOB_WANT_STATUS) || Job(JOB_EASY)))
        EXPORT_FAIL(E_INVALIDARG, "configured job without its exporter");
    m_project = m_job.ep_pProject;
    if (!m_project)
        EXPORT_FAIL(E_INVALIDARG, "no project");
    if (!(GetViewServices().IsVideoModeActive ? GetViewServices().IsVideoModeActive(m_project) : true))
        EXPORT_FAIL(E_INVALIDARG, "the project is not in video mode");
    if (m_job.ep_pExporter) {
        m_exporter = m_job.ep_pExporter;
        // The job keeps its own reference to the exporter, so the engine adds one to match its
        // later release. An exporter from the factory comes with a reference that the engine takes
        // over, hence no AddRef in that branch.
        m_exporter->AddRef();
    } else {
        if (!m_job.ep_pfnCreateExporter)
            EXPORT_FAIL(E_INVALIDARG, "no exporter factory");
        m_exporter = m_job.ep_pfnCreateExporter();
        if (!m_exporter)
            EXPORT_FAIL(E_POINTER, "the exporter factory failed");
    }
    SetProjectExporter(m_project, m_exporter);
    // Three sources in order of preference: the job's own callback, the application's callback in
    // a wrapper, or a wrapped sink when neither exists. After this m_callback can be used without
    // regard to where it came from.
    if (m_job.ep_pUserInterface) {
        m_callback = m_job.ep_pUserInterface;
        m_callback->AddRef();
    } else if (IZQUserInterfaceCallback* application = GetUserInterfaceCallback()) {
        m_callback = CExportUserInterface::Create(application);
    } else {
        CSinkUserInterface* sink = CSinkUserInterface::Create();
        m_callback = CExportUserInterface::Create(sink);
        sink->Release();
    }
    if (Job(JOB_CONFIGURED))
        m_job.ep_ulWriterFlags |= WRITER_FLAG_STATUS;
    Requery(m_exporter, m_compressed, IID_IZQCompressedVideoExport);
    Requery(m_exporter, m_splitter, IID_IZQExportFileSplitter);
    Requery(m_exporter, m_status, IID_IZQStatus);
    // Without a status interface both the wish and the writer flag go, even if the flag was set
    // just above for a configured job. The flag must be settled here because PrepareSettings
    // receives it later.
    if (!m_status) {
        SetJob(JOB_WANT_STATUS, false);
        m_job.ep_ulWriterFlags &= ~WRITER_FLAG_STATUS;
    } else if (Job(JOB_WANT_STATUS)) {
        m_job.ep_ulWriterFlags |= WRITER_FLAG_STATUS;
    }
    Requery(m_exporter, m_still, IID_IZQStillFrameExport);
    Requery(m_exporter, m_settings, IID_IZQExportSettings);
    if (!m_settings)
        SetJob(JOB_EASY, false);
    Requery(m_exporter, m_frameBuffer, IID_IZQExportFrameBuffer);
    Requery(m_exporter, m_parameter, IID_IZQParameter);
}

// Settles everything the render passes rely on, before playback is stopped or a progress display
// opened. A job without a file skips the path handling and leaves m_target empty.
void CExportEngine::PrepareExport()
{
    if (Job(JOB_NO_AUDIO) && Job(JOB_NO_VIDEO))
        EXPORT_FAIL(E_INVALIDARG, "neither audio nor video");
    if (!Job(JOB_NO_FILE)) {
        char path[MAX_PATH] = {};
        std::snprintf(path, sizeof path, "%s", m_job.ep_szFileName);
        // An existing file gets a numbered sibling only if the job asks for it. An empty name is
        // passed over, since the user is asked for one further on.
        if (Job(JOB_NUMBER_EXISTING) && *path && FileExists(path))
            EXPORT_CHECK(MakeFreeNumberedPath(path, false), "no free numbered name");
        m_target = path;
        // May fill m_target from a file dialog, so the folder check has to follow it.
        if (!Job(JOB_CONFIGURED))
            PrepareSettingsOldWay();
        const std::string folder = GetDirectoryString(m_target.c_str());
        if (!folder.empty() && !DirectoryExists(folder.c_str())) {
            if (!CreateDirectoryPath(folder.c_str())) {
                char text[MAX_PATH + 64];
                std::snprintf(text, sizeof text, "Path ('%s') not exists!", folder.c_str());
                EXPORT_FAIL(E_FAIL, text);
            }
            LogPrintf(LogLevel(), "%spath ('%s') had not been exist -> created", kPrefix, folder.c_str());
        }
    }
    // The format comes first because it sets the job flags tested below: a single-frame exporter
    // changes the range, and one without video skips the gap check. The range must stand before
    // the segmenter runs, and the size limit and resampling use the format as read again at the
    // end of AnalyzeArrangement.
    CheckAudioAc3();
    CheckExportRange();
    ApplyAspectRatio();
    PrepareColorFormats();
    CheckGaps();
    Check3DTransitions();
    AnalyzeArrangement();
    CheckMaxFileSize();
    PrepareAudioResampling();
    SetChapterInfo();
    StartBouncePerfLog(m_project);
}

// Lets the exporter prepare its settings for a job that was not configured beforehand, then asks
// for a file name if the job gave none. S_FALSE from PrepareSettings counts as the user's cancel
// and ends the export with the cancel code.
void CExportEngine::PrepareSettingsOldWay()
{
    const HRESULT prepared = m_exporter->PrepareSettings(m_project, PROJECT_RECORD_SIZE, m_job.ep_lFormatMode,
                                                         m_job.ep_ulWriterFlags, nullptr);
    EXPORT_CHECK(prepared, "CExportEngine::PrepareSettingsOldWay: PrepareSettings failed");
    if (prepared == S_FALSE)
        EXPORT_FAIL(VID_E_EXP_USER_CANCEL, "CExportEngine::PrepareSettingsOldWay: user cancel");
    if (!m_target.empty())
        return;
    std::string extension = m_job.ep_szDefaultExtension;
    // The extension is taken from the job, or else from the exporter. If that query fails it stays
    // empty and the dialog still opens.
    if (extension.empty()) {
        FormatInfo info = MakeFormatInfo(VSI_EXTENSION);
        if (SUCCEEDED(m_exporter->GetFormatInfo(&info, nullptr)))
            extension = info.vsi_Extension;
    }
    // Proposes the project's name with the export extension in the folder used last: a project
    // file Holiday with extension avi gives Holiday.avi.
    const std::string proposal = JoinPathString(
        SampleBase ? SampleBase->ssb_ExportDirectory : "",
        (NameWithoutExtension(GetFileNameString(m_project->pi_FileName)) + "." + extension).c_str());
    // Repeats until the chosen name is free. Refusing to overwrite, or a file that cannot be
    // removed, leads back to the dialog; cancelling the dialog leaves by exception.
    for (;;) {
        char chosen[MAX_PATH] = {};
        bool changed = false;
        if (!GetRequesterServices().AskFileName(402u, m_job.ep_uFilterTextId, proposal.c_str(), chosen,
                                                static_cast<int>(MAX_PATH), &changed))
            EXPORT_FAIL(VID_E_EXP_USER_CANCEL, "CExportEngine::PrepareSettingsOldWay: user cancel");
        // The extension is applied before the existence test, so the question and the deletion
        // concern the file that will really be written.
        SetFileExtension(chosen, extension.c_str(), true);
        if (SampleBase)
            std::snprintf(SampleBase->ssb_ExportDirectory, sizeof SampleBase->ssb_ExportDirectory, "%s",
                          GetDirectoryString(chosen).c_str());
        if (FileExists(chosen)) {
            char question[MAX_PATH + 256];
            std::snprintf(question, sizeof question, LoadStringChecked(1642).c_str(), chosen);
            if (AskTwoButtons(question, 1643, 1583, MB_ICONQUESTION) != 1)
                continue;
            if (!RemoveFile(chosen, false)) {
                ShowMessageId(4838, MB_OK);
                continue;
            }
        }
        m_target = chosen;
        break;
    }
    if (m_target.empty())
        EXPORT_FAIL(E_FAIL, "no target path");
}

// Replaces the whole of m_vsi, not just the fields named by the mask. Width and height are
// differences of the rectangle's edges, so a rectangle from 0 to 720 gives 720.
void CExportEngine::QueryFormat(uint32_t mask)
{
    m_vsi = MakeFormatInfo(mask);
    const HRESULT result = m_exporter->GetFormatInfo(&m_vsi, nullptr);
    m_width = m_vsi.vsi_Rect.right - m_vsi.vsi_Rect.left;
    m_height = m_vsi.vsi_Rect.bottom - m_vsi.vsi_Rect.top;
    if (FAILED(result))
        EXPORT_FAIL(result, "GetFormatInfo failed");
}

// Reads the exporter's format and draws from it the aspect ratio, the frame rate and the job
// flags. It runs twice, in PrepareExport and again after the segment analysis, so it has to stay
// repeatable.
void CExportEngine::CheckAudioAc3()
{
    m_vsi = MakeFormatInfo(VSI_ALL);
    HRESULT result = m_exporter->GetFormatInfo(&m_vsi, nullptr);
    m_width = m_vsi.vsi_Rect.right - m_vsi.vsi_Rect.left;
    m_height = m_vsi.vsi_Rect.bottom - m_vsi.vsi_Rect.top;
    // A configured exporter is taken as it is, and a failed query ends the export. Any other gets
    // a second chance with 16-bit stereo PCM at the project rate: at 48000 that means 4 bytes per
    // sample frame and 192000 bytes per second.
    if (Job(JOB_CONFIGURED))
        EXPORT_CHECK(result, "CExportEngine::CheckAudioAc3: GetFormatInfo failed");
    else if (FAILED(result) || !IsAudioFormatValid(m_vsi)) {
        WAVEFORMATEX pcm{
            WAVE_FORMAT_PCM, 2, static_cast<DWORD>(ProjectRate()), static_cast<DWORD>(ProjectRate() * 4), 4, 16, 0};
        EXPORT_CHECK(m_exporter->SetAudioFormat(&pcm, 0), "SetAudioFormat failed");
        QueryFormat(VSI_ALL);
    }
    if (!(m_vsi.vsi_Mask & VSI_CAPS))
        EXPORT_FAIL(E_FAIL, "no capability flags");
    // No usable audio format is not an error here: the export goes on without sound, unless video
    // is off too, which is caught further down.
    if (!IsAudioFormatValid(m_vsi)) {
        SetJob(JOB_NO_AUDIO, true);
    } else {
        FormatInfo audio = MakeFormatInfo(0x43);
        EXPORT_CHECK(m_exporter->GetFormatInfo(&audio, nullptr), "CExportEngine::CheckAudioAc3 failed!");
        CheckAudioMode();
    }
    // Tests the capability as well as the job flag because JOB_NO_VIDEO is raised from that
    // capability only later in this method.
    const bool takesNoVideo = (m_vsi.vsi_Caps & VSI_CAP_AUDIO_ONLY) || Job(JOB_NO_VIDEO);
    // A ratio, if given, must lie between 0.1 and 10; 16:9, about 1.78, passes. Only an export
    // without pictures may leave it out, and 1.0 then stands in.
    if (m_vsi.vsi_Mask & VSI_ASPECT) {
        if (m_vsi.vsi_AspectRatio < 0.1 || m_vsi.vsi_AspectRatio > 10.0)
            EXPORT_FAIL(E_FAIL, "aspect ratio out of range");
        m_aspectRatio = m_vsi.vsi_AspectRatio;
    } else if (!takesNoVideo) {
        EXPORT_FAIL(E_FAIL, "no aspect ratio");
    } else {
        m_aspectRatio = 1.0;
    }
    if (m_vsi.vsi_Mask & VSI_FRAMERATE) {
        if (m_vsi.vsi_FrameRate < 0.00001 || m_vsi.vsi_FrameRate > 100.0)
            EXPORT_FAIL(E_FAIL, "frame rate out of range");
        m_frameRate = m_vsi.vsi_FrameRate;
    } else if (!takesNoVideo) {
        EXPORT_FAIL(E_FAIL, "no frame rate");
    } else {
        // An audio export needs a rate too: the resampler's Init, the progress steps and the
        // length in the log use it, so a usable value stands in.
        m_frameRate = 25.0;
    }
    if (m_vsi.vsi_Mask & VSI_FIELDORDER) {
        if (m_vsi.vsi_FieldOrder > 2)
            EXPORT_FAIL(E_FAIL, "unknown field order");
    } else {
        m_vsi.vsi_FieldOrder = 0;
        m_vsi.vsi_Mask |= VSI_FIELDORDER;
    }
    const uint32_t caps = m_vsi.vsi_Caps;
    // The one flag that is both set and cleared by the capabilities. Those below are only ever
    // raised, so a flag the job brought along, or one from the first run, survives the second.
    SetJob(JOB_SINGLE_FRAME, caps & VSI_CAP_SINGLE_FRAME);
    if (caps & VSI_CAP_NO_AUDIO)
        SetJob(JOB_NO_AUDIO, true);
    if (caps & VSI_CAP_AUDIO_ONLY)
        SetJob(JOB_NO_VIDEO, true);
    if (caps & VSI_CAP_DV_COPY)
        SetJob(JOB_SMART_RENDER, true);
    if (caps & VSI_CAP_DV_AUDIO_SPLIT)
        SetJob(JOB_DV_SMART_COPY, true);
    if (caps & VSI_CAP_STILLS)
        SetJob(JOB_STILLS, true);
    if (caps & VSI_CAP_SEGMENT_HINT)
        SetJob(JOB_SEGMENT_HINT, true);
    if (caps & VSI_CAP_OWN_PROGRESS)
        m_ownProgress = true;
    // Asked again although PrepareExport has tested the job, because the capabilities may have
    // ruled out the half that was left: a job without audio fails on an audio-only exporter.
    if (Job(JOB_NO_AUDIO) && Job(JOB_NO_VIDEO))
        EXPORT_FAIL(E_FAIL, "the exporter takes neither audio nor video");
    if (Job(JOB_NO_VIDEO)) {
        SetJob(JOB_BIT_21, false);
        SetJob(JOB_STILLS, false);
    }
}

// Accepts an exporter with one or two channels, or with no valid audio format. Six channels end
// the export with a code that has its own user message; a failed query or another channel count
// ends it with the query's error or E_FAIL.
void CExportEngine::CheckAudioMode()
{
    static constexpr const char* kWhat = "Check surround compatibility - VIP <-> Exporter:";
    FormatInfo info = MakeFormatInfo(VSI_ALL);
    const HRESULT result = m_exporter->GetFormatInfo(&info, nullptr);
    char text[256];
    if (SUCCEEDED(result) && !IsAudioFormatValid(info))
        return;
    if (SUCCEEDED(result) && (info.vsi_nChannels == 1 || info.vsi_nChannels == 2))
        return;
    if (SUCCEEDED(result) && info.vsi_nChannels == 6) {
        std::snprintf(text, sizeof text,
                      "%s CheckAudioMode failed - Export is configured for surround! (VID_E_EXP_VIP_NO_51 == Result)!",
                      kWhat);
        EXPORT_FAIL(VID_E_EXP_VIP_NO_51, text);
    }
    std::snprintf(text, sizeof text, "%s CheckAudioMode failed (VID_E_EXP_VIP_NO_51 != Result)!", kWhat);
    EXPORT_FAIL(FAILED(result) ? result : E_FAIL, text);
}

// Turns the job's range mode into a start and a length in project samples. Single-frame exporters
// override the mode. A start of 0 is valid, but an empty range is refused.
void CExportEngine::CheckExportRange()
{
    if (Job(JOB_SINGLE_FRAME)) {
        // The picture under the play cursor, as a range one unit shorter than a frame: at 48000
        // and 25 frames per second, 48000 / 25 - 1 = 1919, so it does not reach into the next
        // frame.
        m_rangeStart = GetViewServices().GetPlayCursorPos(m_project);
        const double fps = m_project->pi_FrameRate > 0.0 ? m_project->pi_FrameRate : HookProjectFrameRate();
        m_rangeLength = static_cast<int64_t>(ProjectRate() / fps - 1.0);
    } else if (m_job.ep_lRangeMode == EXPORT_RANGE_MARKERS) {
        int32_t start = 0, length = 0;
        // Configured, easy and silent jobs all have the markers read in silent mode.
        const bool silent = Job(JOB_CONFIGURED) || Job(JOB_EASY) || Job(JOB_SILENT);
        GetExportRangeText(m_project, &start, &length, silent, true);
        if (length <= 0 && start >= 0)
            LogPrintf(5, "No valid export range available! Export length is adapted!");
        m_rangeStart = start;
        m_rangeLength = length;
    } else if (m_job.ep_lRangeMode == EXPORT_RANGE_EXPLICIT) {
        m_rangeStart = static_cast<int32_t>(m_job.ep_llRangeStart);
        m_rangeLength = static_cast<int32_t>(m_job.ep_llRangeLength);
    } else {
        m_rangeStart = 0;
        m_rangeLength = GetProjektEnd(m_project, false);
    }
    if (m_rangeStart < 0 || m_rangeLength <= 0)
        EXPORT_FAIL(E_FAIL, "No valid bouncing range!");
}

// Passes the project's aspect ratio to an exporter whose options ask for it. The options are
// queried first and nothing is set if the bit is missing. A failure is only logged, as the export
// can go on with the exporter's own ratio.
void CExportEngine::ApplyAspectRatio()
{
    if (Job(JOB_KEEP_ASPECT) || !m_settings)
        return;
    SettingValue value{};
    value.sv_Size = sizeof value;
    HRESULT result = m_settings->DoWithSettings(&value, SETTING_OPTIONS | SETTING_OP_TEST);
    if (SUCCEEDED(result) && (value.sv_Options & SETTING_OPTION_OWN_ASPECT)) {
        value.sv_AspectRatio = m_project->pi_AspectRatio;
        result = m_settings->DoWithSettings(&value, SETTING_ASPECT | SETTING_OP_SET);
    }
    if (FAILED(result))
        LogPrintf(LogLevel(), "%s %s (aspect ratio)", kPrefix, "Cannot push film settings to exporter");
}

// The readers deliver the export's pictures in their own colour formats
// from here on (the renderer window of a hardware video mode is not told:
// no output mode offers it here).
void CExportEngine::PrepareColorFormats()
{
    // RestoreAfterExport tests the same flag before it sets the formats again, so the two must
    // stay paired.
    if (Job(JOB_KEEP_COLOR_FORMATS))
        return;
    FindFrameInWaveProjekte(m_project, 0x8, MEDIASUBTYPE_YUY2);
    FindFrameInWaveProjekte(m_project, 0x12405, MEDIASUBTYPE_RGB24);
}

// Compares with the rectangle and export kind in m_vsi, so the format has to be read before.
// Silent jobs skip it.
void CExportEngine::Check3DTransitions()
{
    if (Job(JOB_SILENT) || !ProjectHas3DTransitions(m_project))
        return;
    EXPORT_CHECK(CheckThreeDExport(m_project, m_vsi.vsi_Rect, static_cast<int32_t>(m_vsi.vsi_ExportKind)),
                 "CExportEngine::Check3DTransitions: 3D check failed");
}

// Warns of gaps in the film before time is spent on rendering. It is left out for silent jobs, for
// exports without video and for single frames.
void CExportEngine::CheckGaps()
{
    if (Job(JOB_SILENT) || Job(JOB_NO_VIDEO) || Job(JOB_SINGLE_FRAME))
        return;
    int32_t start = 0, end = 0;
    if (m_job.ep_lRangeMode == EXPORT_RANGE_EXPLICIT) {
        start = static_cast<int32_t>(m_job.ep_llRangeStart);
        // The search wants an end position, not a length: a start of 48000 with a length of 96000
        // is searched up to 144000.
        end = static_cast<int32_t>(m_job.ep_llRangeStart + m_job.ep_llRangeLength);
    } else if (m_job.ep_lRangeMode == EXPORT_RANGE_MARKERS) {
        int32_t length = 0;
        GetExportRangeText(m_project, &start, &length, true, true);
        end = start + length;
    } else {
        end = GetProjektEnd(m_project, false);
    }
    const GapSearchResult gaps = FindCommonGapsOf(m_project, 0x12010, start, end);
    if (gaps.count < 1)
        return;
    const std::string name = NameWithoutExtension(GetFileNameString(m_project->pi_FileName));
    char where[64];
    FormatPositionByUnit(m_project, gaps.longestStart, where, 0, false);
    const std::string ignore = LoadStringChecked(1089), go = LoadStringChecked(9032);
    char text[2048];
    std::snprintf(text, sizeof text, LoadStringChecked(8984).c_str(), name.c_str(), gaps.count, where, ignore.c_str(),
                  go.c_str());
    // Answer 1 goes on with the export. Answer 2 first moves the play cursor to the longest gap,
    // then stops like any other answer, with the cancel code, for which no error message is shown.
    const int answer = AskRememberedChoice("HintForGapsWhileExporting", text, ignore, go, 0, MB_ICONQUESTION);
    if (answer == 1)
        return; // "Ignora"
    if (answer == 2)
        LocatePlayCursor(m_project, gaps.longestStart);
    EXPORT_FAIL(VID_E_EXP_USER_CANCEL, "gaps in the movie");
}

// Translates job flags into the segmenter's bits on top of a fixed base: no audio plus stills
// gives 0x30009. The result depends on flags that CheckAudioAc3 raised from the capabilities, so
// it must be formed after that.
uint32_t CExportEngine::GetSegmenterFlags() const
{
    uint32_t flags = 0x30000;
    if (Job(JOB_NO_AUDIO))
        flags |= 0x1;
    if (Job(JOB_NO_VIDEO))
        flags |= 0x2;
    if (Job(JOB_SEGMENT_HINT_2))
        flags |= 0x4;
    if (Job(JOB_STILLS))
        flags |= 0x8;
    if (Job(JOB_SMART_RENDER))
        flags |= 0x20;
    if (Job(JOB_DV_SMART_COPY))
        flags |= 0x40;
    if (Job(JOB_SEGMENT_HINT))
        flags |= 0x80;
    return flags;
}

void CExportEngine::RunSegmenter(uint32_t flags)
{
    if (!m_segmenter)
        EXPORT_FAIL(E_FAIL, "no segmenter");
    m_segmenter->Analyze(m_rangeStart, m_rangeStart + m_rangeLength, m_project, m_exporter, m_compressed, flags);
}

// Runs the segmenter twice with the same flags. The first run, marked as analysing, yields the
// list shown to the exporter; the second builds the segments that the export then works with.
void CExportEngine::AnalyzeArrangement()
{
    const uint32_t flags = GetSegmenterFlags();
    if (Job(JOB_GOP_COPY) && m_parameter) {
        const uint32_t one = 1;
        // A refusal is only logged, so the export carries on without this setting.
        if (FAILED(m_parameter->SetParameter(PAI_ENC_MPEG_DP4_GOP_COPY_SET, 5, &one, 4, 0)))
            LogPrintf(LogLevel(), "%sAnalyzeArrangement: PAI_ENC_MPEG_DP4_GOP_COPY_SET failed!", kPrefix);
    }
    if (!m_segmenter)
        m_segmenter = std::make_unique<CExportSegmenter>();
    RunSegmenter(flags | SEGMENTER_ANALYZING);
    if (m_segmenter->GetSegmentCount() < 1)
        EXPORT_FAIL(E_FAIL, "no segment");
    // Exporters without this interface simply do not get the list. The queried reference is local,
    // so it is released on the exception path as well before the error travels on.
    if (auto* list = QueryExportInterface<IZQExportSegmentList>(m_exporter, IID_IZQExportSegmentList)) {
        try {
            m_segmenter->PassSegmentsToExporter(list, m_project, flags);
        } catch (...) {
            list->Release();
            throw;
        }
        list->Release();
    }
    RunSegmenter(flags);
    if (m_segmenter->GetSegmentCount() < 1)
        EXPORT_FAIL(E_FAIL, "no segment");
    // The exporter has now seen the segments and may report another format, so m_vsi and all
    // values drawn from it are read afresh.
    CheckAudioAc3();
}

// Finds the smallest limit that applies, where 0 means none. If the target folder allows
// 4294967295 bytes, export kind 1 lowers that to 2000000000, and a job limit of 700000000 lowers
// it once more.
void CExportEngine::CheckMaxFileSize()
{
    if (Job(JOB_NO_FILE))
        return;
    if (m_target.empty())
        EXPORT_FAIL(E_FAIL, "no target path");
    uint64_t maximum = GetMaxFileSizeForPath(GetDirectoryString(m_target.c_str()).c_str());
    if ((m_vsi.vsi_ExportKind == 1 || m_vsi.vsi_ExportKind == EXPORT_KIND_WAV) &&
        (maximum == 0 || maximum > kSmallFileLimit))
        maximum = kSmallFileLimit;
    if (m_job.ep_ullMaxFileSize != 0 && (maximum == 0 || m_job.ep_ullMaxFileSize < maximum))
        maximum = m_job.ep_ullMaxFileSize;
    m_maxFileSize = maximum;
    LogPrintf(LogLevel() - 1, "%sMax file size = %llu", kPrefix, static_cast<unsigned long long>(maximum));
    // An exporter that splits by itself receives the limit and is asked for its file names in
    // FinishExport. Otherwise the target is entered here as the first output.
    if (m_splitter) {
        if (!Job(JOB_NO_MODULE_SPLIT))
            m_splitter->SetMaxFileSize(maximum, 0);
    } else {
        m_outputs.push_back(m_target);
    }
    m_bytesWritten = 0;
    m_freeSpaceCountdown = 0;
}

// A resampler exists only if audio is exported and the exporter's rate differs from the project's,
// so a null m_resampler means that samples pass unchanged. It handles 16-bit audio alone; other
// depths fail with a code that has its own message.
void CExportEngine::PrepareAudioResampling()
{
    if (Job(JOB_NO_AUDIO) || static_cast<int32_t>(m_vsi.vsi_nSamplesPerSec) == ProjectRate()) {
        m_resampler.reset();
        return;
    }
    if (m_vsi.vsi_wBitsPerSample != 16)
        EXPORT_FAIL(VID_E_EXP_NO_RESAMPLING, "16 != ex_Vsi.vsi_wBitsPerSample -> no resampling");
    m_resampler = std::make_unique<CExportAudioResampler>();
    if (FAILED(m_resampler->Init(ProjectRate(), static_cast<int32_t>(m_vsi.vsi_nSamplesPerSec), m_frameRate, 16,
                                 ExportChannels() == 6 ? 6 : 2, static_cast<uint32_t>(LogLevel()))))
        EXPORT_FAIL(E_FAIL, "resampler init failed");
}

// Hands chapter marks to exporters that take them. A missing interface is only logged, while a
// failure in clearing, collecting or adding ends the export.
void CExportEngine::SetChapterInfo()
{
    if (!Job(JOB_CHAPTERS))
        return;
    IZQChapterInfo* chapters = QueryExportInterface<IZQChapterInfo>(m_exporter, IID_IZQChapterInfo);
    if (!chapters) {
        LogPrintf(LogLevel(), "%s setting ChapterInfo aborted (IZQChapterInfo is missed)", kPrefix);
        return;
    }
    HRESULT result = IsVIPInList(m_project) ? chapters->ClearChapters() : E_FAIL;
    std::vector<int32_t> markers;
    if (SUCCEEDED(result))
        result = CollectChapterMarkers(m_project, &markers, false);
    const double rate = ProjectRate() > 0 ? ProjectRate() : HookProjectSampleRate();
    for (size_t i = 0; SUCCEEDED(result) && i < markers.size(); ++i) {
        const int64_t p = markers[i];
        // Marks outside the range are left out; one exactly at its end is still taken.
        if (p < m_rangeStart || p > m_rangeStart + m_rangeLength)
            continue;
        // Times count from the start of the range in units of 100 ns: a marker at 96000 with the
        // range starting at 48000 and a rate of 48000 lies one second in, which is 10000000.
        const ChapterRecord chapter{24, 3, static_cast<int64_t>((p - m_rangeStart) / rate * 10000000.0), 0, 0};
        result = chapters->AddChapter(&chapter);
    }
    if (SUCCEEDED(result)) {
        // A closing record at the full length of the range, told apart from the chapters by the 1
        // in its fourth field.
        const ChapterRecord end{24, 3, static_cast<int64_t>(m_rangeLength * 10000000.0 / rate), 1, 0};
        result = chapters->AddChapter(&end);
    }
    // Released before the check, which may throw and would otherwise skip it.
    chapters->Release();
    EXPORT_CHECK(result, "SetChapterInfo failed");
}

// The point from which the project counts as being exported. Playback must have ended before the
// flags change and the buffers are made.
void CExportEngine::IsPlayingAndStopIt()
{
    if (FAILED(StopPlaybackForExport(m_project)))
        EXPORT_FAIL(E_FAIL, "CExportEngine::IsPlayingAndStopIt failed");
    // Clears the three bits of 0x38000 and sets 0x8000 alone. RestoreAfterExport takes that bit as
    // proof that SetExportRunning(true) was called, so the two lines belong together, ahead of the
    // allocation that may throw.
    m_project->pi_Flags = (m_project->pi_Flags & ~0x38000u) | 0x8000u;
    SetExportRunning(true);
    AllocFrameBuffers();
}

// Builds one block with the header followed by 24-bit pixels: for 720 x 576 that is 40 + 1244160
// bytes. Exports without video need none of it.
void CExportEngine::AllocFrameBuffers()
{
    if (Job(JOB_NO_VIDEO))
        return;
    if (m_width <= 0 || m_height <= 0)
        EXPORT_FAIL(E_FAIL, "no frame size");
    BITMAPINFOHEADER header;
    InitDibHeader(&header, m_width, m_height, 24);
    m_bitmap.assign(sizeof header + header.biSizeImage, 0);
    std::memcpy(m_bitmap.data(), &header, sizeof header);
    // Field-based output needs a second picture of the same layout; the copy brings the finished
    // header with it.
    if (IsFieldBased())
        m_secondField = m_bitmap;
    m_allocator = CZQVideoAllocator::Create("Export");
    if (!m_allocator)
        EXPORT_FAIL(E_OUTOFMEMORY, "no allocator");
}

// Takes back what the export did to the project. It also runs after early failures, when there may
// be no project or the running flag was not yet set.
void CExportEngine::RestoreAfterExport()
{
    if (ProjectHas3DTransitions(m_project))
        if (ZQ3dManagerCommunicator* manager = GetThreeDManager())
            manager->ForceReLogon();
    // The running state is lowered only if this project carries the flag, which keeps the calls of
    // SetExportRunning balanced when an export fails before playback was stopped.
    if (m_project && (m_project->pi_Flags & 0x8000u)) {
        m_project->pi_Flags &= ~0x8000u;
        SetExportRunning(false);
    }
    if (m_project && !Job(JOB_KEEP_COLOR_FORMATS))
        FindFrameInWaveProjekte(m_project, 0x1240D, MEDIASUBTYPE_RGB24);
    EndBouncePerfLog(m_project);
}

// Work after a successful render: usage count, list of output files, transfer, and the choice
// between preview and offer.
void CExportEngine::FinishExport()
{
    if (!Job(JOB_AUDIO_PASS))
        CountExportUse();
    if (Job(JOB_SHOW_IN_EXPLORER) && m_vsi.vsi_ExportKind != 0x20000 && m_vsi.vsi_ExportKind != 0x100000)
        GetExplorerServices().ShowFileInExplorer(m_target.c_str());
    // The exporter knows its parts, so its list replaces the engine's. A part whose query fails or
    // whose name is empty is left out.
    if (m_splitter) {
        m_outputs.clear();
        uint32_t count = 0;
        if (SUCCEEDED(m_splitter->GetFileCount(&count)))
            for (uint32_t i = 0; i < count; ++i) {
                char name[MAX_PATH] = {};
                uint32_t size = MAX_PATH;
                if (SUCCEEDED(m_splitter->GetPartFileInfo(i, nullptr, name, &size)) && *name)
                    m_outputs.emplace_back(name);
            }
    }
    // Follows the collection of part names because the playout receives m_outputs.
    HandOverToTransfer();
    static constexpr uint32_t kPreviewKinds[] = {1,      2,       32,      64,      256,       0x1000,
                                                 0x8000, 0x10000, 0x40000, 0x80000, 0x2000000, 0xB000000};
    const uint32_t kind = m_vsi.vsi_ExportKind;
    // A wave file qualifies for the preview only with up to two channels; the other kinds are
    // matched against the table.
    bool previewKind = kind == EXPORT_KIND_WAV && m_vsi.vsi_nChannels <= 2;
    for (uint32_t k : kPreviewKinds)
        previewKind = previewKind || k == kind;
    if (m_outputs.empty() || m_cancelled || m_job.ep_lTransferTarget != 0 || m_job.ep_lShutdownMode != 0 ||
        Job(JOB_VIDEO_PASS | JOB_AUDIO_PASS | JOB_SILENT | JOB_NO_PREVIEW))
        return;
    // The preview program opens the file by itself; otherwise the result
    // names it and offers to play it.
    if (m_outputs.size() == 1 && previewKind && (ProgramOptionFlags() & 0x1000))
        (void)PreviewExportedFile(m_outputs.front().c_str());
    else
        m_offerOutput = true;
}

// Builds a key from extension, surround mark and picture size, such as .mp4_Surround@1920x1080.
// The size counter is in units of 1024 bytes, so 5242880 bytes count as ExportedVideoSize5120.
void CExportEngine::CountExportUse()
{
    std::string key = std::filesystem::path(m_target).extension().string();
    if (ExportChannels() > 2)
        key += "_Surround";
    if (!Job(JOB_NO_VIDEO))
        key += "@" + std::to_string(m_width) + "x" + std::to_string(m_height);
    GetUsageCounterServices().CountUse(key.c_str(), "EXPORT_TYPES", 0u, 1, 1);
    std::error_code error;
    // The overload with an error code does not throw on a missing file; the size is then just not
    // counted.
    const auto bytes = std::filesystem::file_size(m_target, error);
    if (!Job(JOB_NO_VIDEO) && !error) {
        const std::string size = "ExportedVideoSize" + std::to_string(bytes / 1024);
        GetUsageCounterServices().CountUse(size.c_str(), "EXPORTED_VIDEOSIZE", 0u, 1, 1);
    }
}

void CExportEngine::HandOverToTransfer()
{
    if (!m_job.ep_lTransferTarget)
        return;
    ExportJob job;
    job.CopyFrom(m_job);
    // The copied job may hold an empty or unnumbered name, so the path really written is put in
    // before the transfer.
    std::snprintf(job.ep_szFileName, sizeof job.ep_szFileName, "%s", m_target.c_str());
    // A smart copier exists only for DV smart copies, and then the transfer goes through it; all
    // other exports are played out from the list of output files.
    const HRESULT result = m_copier ? TransmitExportToDV(&job, m_copier.get())
                                    : CPlayOutEngine::PlayOut(&job, &m_outputs);
    EXPORT_CHECK(result, "the transfer failed");
}

// Concerns only DV exports with smart rendering and returns at once for the rest. It decides
// between references and delivered data, and starts the separate audio pass if the split applies.
void CExportEngine::PrepareDvSmartCopy()
{
    if (m_vsi.vsi_ExportKind != EXPORT_KIND_DV || !Job(JOB_SMART_RENDER))
        return;
    if (Job(JOB_NO_VIDEO))
        EXPORT_FAIL(E_INVALIDARG, "DV smart copy without video");
    if (!m_copier)
        m_copier = std::make_unique<CSmartCopier>(m_exporter);
    const std::string audioPath = SetFileExtensionString(m_target.c_str(), ".WAV");
    if (Job(JOB_DV_SMART_COPY)) {
        const int32_t rate = ProjectRate() > 0 ? ProjectRate() : 1;
        const HRESULT asked = AskSplitDvAndReferences(m_job.ep_ullFlags, static_cast<double>(m_rangeLength) / rate,
                                                      m_target.c_str());
        EXPORT_CHECK(asked, "SPLIT_DV_AND_REFERENCES");
        // S_FALSE is the answer that turns the reference mode down: the smart copy goes on, but in
        // deliver mode.
        if (asked == S_FALSE)
            SetJob(JOB_DV_SMART_COPY, false);
    }
    // The copier takes the duration of a frame in milliseconds, 40 at 25 frames per second.
    if (!m_copier->SetFiles(Job(JOB_DV_SMART_COPY) ? COPY_MODE_REFERENCES : COPY_MODE_DELIVER, 1000.0 / m_frameRate,
                            m_target.c_str(), audioPath.c_str()))
        EXPORT_FAIL(E_FAIL, "the smart copier refused its files");
    // The wave file beside the target is replaced only when this export
    // writes it: a file of that name is not touched otherwise.
    if (IsDvAudioSplit()) {
        (void)DeleteFileIfExists(audioPath.c_str());
        // The result of the deletion is ignored, so this test decides whether the old file is
        // really gone.
        if (FileExists(audioPath.c_str()))
            EXPORT_FAIL(E_FAIL, "the DV audio file cannot be replaced");
        ExportDvAudioFirst(audioPath);
    }
}

// The audio of a DV export with references goes first into its own wave
// file, by a nested engine with the wave module; the main pass then has no
// audio.
void CExportEngine::ExportDvAudioFirst(const std::string& audioPath)
{
    SetProgressShare(m_firstShare);
    // The nested engine enters its own exporter for the same project and removes it when done. The
    // outer entry is taken out for that time and put back afterwards.
    SetProjectExporter(m_project, nullptr);
    const uint32_t runningFlag = m_project->pi_Flags & 0x8000u;
    // Stands as the result if no wave module could be created.
    HRESULT result = E_POINTER;
    if (IZQVideoExport* wave = CreateSecondaryExportModule()) {
        WAVEFORMATEX format = AudioFormatOf(m_vsi);
        format.cbSize = 0;
        // 18 is the size of a WAVEFORMATEX without extra bytes, which is why cbSize was set to 0.
        result = wave->PrepareSettings(&format, 18, 1, 0, nullptr);
        if (SUCCEEDED(result)) {
            ExportJob job;
            job.Clear();
            job.ep_pProject = m_project;
            job.ep_pExporter = wave;
            job.ep_uFilterTextId = kDvAudioFilterText;
            std::snprintf(job.ep_szFileName, sizeof job.ep_szFileName, "%s", audioPath.c_str());
            std::snprintf(job.ep_szProgressText, sizeof job.ep_szProgressText, "%s",
                          LoadStringChecked(IDS_DV_AUDIO_CAPTION).c_str());
            job.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
            job.ep_llRangeStart = m_rangeStart;
            job.ep_llRangeLength = m_rangeLength;
            job.ep_ullFlags = kDvAudioJobFlags;
            CExportEngine nested;
            result = nested.Export(&job);
        }
        // Gives up the reference from creation. The nested engine added one for its own use and
        // has released it by the time Export returns.
        wave->Release();
    }
    // The nested run took the project's running flag down with its own
    // count; the outer export still holds its count and takes the flag back.
    SetProjectExporter(m_project, m_exporter);
    m_project->pi_Flags |= runningFlag;
    // Checked only after the entry and the flag are back in place, so a failed audio pass still
    // leaves the project as the outer cleanup expects it. Audio is switched off for the main pass
    // only once the wave file exists.
    EXPORT_CHECK(result, "the DV audio pass failed");
    SetJob(JOB_NO_AUDIO, true);
}

// Can be called at any time and repeatedly, since each member is empty or null afterwards. m_job,
// m_result and m_outputs are kept on purpose: the report and the result getters read them after
// the release.
void CExportEngine::ReleaseAll()
{
    // Takes the callback away from the exporter's status interface before m_callback is released
    // below.
    if (m_status)
        m_status->SetStatusContext(nullptr);
    m_resampler.reset();
    m_segmenter.reset();
    // The copier was built on m_exporter, so it goes before the exporter's reference does.
    m_copier.reset();
    m_bitmap.clear();
    m_secondField.clear();
    SafeRelease(m_allocator);
    // Gives back the reference held by the map, which needs m_project as its key and so comes
    // before that is cleared.
    if (m_project)
        SetProjectExporter(m_project, nullptr);
    m_project = nullptr;
    SafeRelease(m_compressed);
    SafeRelease(m_splitter);
    SafeRelease(m_status);
    SafeRelease(m_still);
    SafeRelease(m_settings);
    SafeRelease(m_frameBuffer);
    SafeRelease(m_parameter);
    SafeRelease(m_exporter);
    SafeRelease(m_callback);
    m_target.clear();
}

// Speaks to the user once per export, unless the job is silent. A failure with neither a text of
// its own nor a missing source, such as a plain cancel, shows nothing.
void CExportEngine::ReportResult()
{
    if (Job(JOB_SILENT))
        return;
    if (m_result >= 0) {
        if (m_offerOutput && !m_outputs.empty())
            OfferExportedFile(m_outputs.front().c_str());
        return;
    }
    if (const UINT id = ResultMessageId(m_result)) {
        ShowMessageBox(LoadStringChecked(id).c_str(), MB_OK | MB_ICONERROR, 0);
    } else if (!m_missingSource.empty()) {
        // No module or reader told the user of the file the movie misses.
        char text[1024];
        std::snprintf(text, sizeof text, LoadStringChecked(kFileNotFoundText).c_str(), m_missingSource.c_str());
        ShowMessageBox(text, MB_OK | MB_ICONERROR, 0);
    }
}

// --- progress ---

void CExportEngine::StartProgress(bool first, int32_t initial)
{
    // Splits the progress range between the audio pass and the main pass. This comes before the
    // early return because ExportDvAudioFirst uses the share even if the display belongs to
    // someone else.
    if (first) {
        m_firstShare = IsDvAudioSplit() ? kDvAudioShare : 0.0;
        m_mainShare = 1.0 - m_firstShare;
    }
    if (Job(JOB_FOREIGN_PROGRESS) || Job(JOB_NO_PROGRESS))
        return;
    if (!m_callback)
        EXPORT_FAIL(E_FAIL, "no callback");
    if (first && m_status) {
        StatusContext context{};
        context.sc_Size = 28;
        context.sc_Callback = m_callback;
        if (m_status->SetStatusContext(&context) == S_OK && (m_vsi.vsi_Caps & VSI_CAP_OWN_PROGRESS))
            m_ownProgress = true;
    }
    const std::string caption = *m_job.ep_szProgressText ? m_job.ep_szProgressText
                                                         : LoadStringChecked(IDS_MIXDOWN_CAPTION);
    m_callback->OpenProgress(caption.c_str(), 0, GetProgressTotal());
    m_progressOpen = true;
    // A negative start value means that no position is set.
    if (initial >= 0)
        m_callback->SetProgress(initial);
    int32_t zero = 0;
    m_callback->SetMode(SET_CONTINUE_RESULT, &zero, 4);
}

// Full scale in milliseconds of film, rounded: 480000 samples at 48000 give 10000. Exporters that
// announce a video or audio pass go through the film twice, so the total doubles to 20000.
int32_t CExportEngine::GetProgressTotal()
{
    const int32_t rate = ProjectRate() > 0 ? ProjectRate() : 1;
    auto total = static_cast<int32_t>(m_rangeLength * 1000.0 / rate + 0.5);
    if (m_vsi.vsi_Caps & (VSI_CAP_VIDEO_PASS | VSI_CAP_AUDIO_PASS))
        total *= 2;
    return total;
}

// Null restores the standard caption: the job's own text if it has one, otherwise the mixdown
// string.
void CExportEngine::SetProgressText(const char* text)
{
    if (Job(JOB_NO_PROGRESS) || !m_callback)
        return;
    const std::string caption = text                       ? text
                                : *m_job.ep_szProgressText ? m_job.ep_szProgressText
                                                           : LoadStringChecked(IDS_MIXDOWN_CAPTION);
    m_callback->SetProgressText(caption.c_str(), 0);
}

// Closes only a display this engine opened, and only once. A nested export running on foreign
// progress leaves the outer display standing.
void CExportEngine::EndProgress()
{
    if (Job(JOB_FOREIGN_PROGRESS) || Job(JOB_NO_PROGRESS) || !m_callback || !m_progressOpen)
        return;
    m_callback->CloseProgress();
    m_progressOpen = false;
}

// Stays quiet when the exporter reports its own progress, so that two sources do not move the same
// bar.
void CExportEngine::SetProgress(int32_t value)
{
    if (!Job(JOB_NO_PROGRESS) && !m_ownProgress && m_callback)
        m_callback->SetProgress(value);
}

// Sends the duration of one frame as a negative number, which sets it apart from an absolute
// position: 25 frames per second give -40, and 29.97 give -33 as the cast cuts the fraction.
void CExportEngine::StepProgress()
{
    if (m_frameRate > 0.0)
        SetProgress(static_cast<int32_t>(-1000.0 / m_frameRate));
}

void CExportEngine::SetProgressShare(double share)
{
    if (Job(JOB_FOREIGN_PROGRESS) || Job(JOB_NO_PROGRESS) || !m_callback)
        return;
    m_callback->SetMode(SET_PROGRESS_SCALE, &share, sizeof share);
}

// Returns the answer instead of throwing, so the caller must check it. S_FALSE and the cancel code
// both become the cancel code, other errors are passed on, and without a callback the export goes
// on. Every stop also sets m_cancelled, which FinishExport tests before it offers the result.
HRESULT CExportEngine::CheckUserCancel()
{
    const HRESULT answer = m_callback ? m_callback->CheckContinue() : S_OK;
    if (answer == S_FALSE || answer == VID_E_EXP_USER_CANCEL) {
        m_cancelled = true;
        return VID_E_EXP_USER_CANCEL;
    }
    if (answer < 0) {
        m_cancelled = true;
        return answer;
    }
    return S_OK;
}
