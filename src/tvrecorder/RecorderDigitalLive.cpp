// The live picture of a digital tuner: no preview graph shows it; the
// multiplexer's ring buffer is played as a project whose reader follows the
// buffer while the tuner fills it. After each channel change the recorder
// waits until the buffer holds enough of the new channel.
#include "tvrecorder/Recorder.h"

#include "tvrecorder/RecorderState.h"

#include "audio/Playback.h"
#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "editing/AddFile.h"
#include "export/MpegMuxExport.h"
#include "import/LiveStreamInput.h"
#include "model/Projekt.h"
#include "model/SmallRecords.h"
#include "monitor/VideoMonitorServices.h"
#include "platform/user/Timer.h"
#include "shell/NewProjectDocument.h"
#include "shell/SaveSampleBase.h"
#include "tvcapture/ChannelListStore.h"
#include "tvcapture/DirectShowController.h"

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* kLiveFileName = "Live/Dummy.mpg";
constexpr uint64_t kDefaultPreBufferBytes = 250000;
// A live object runs on for as long as it is watched.
constexpr int32_t kLiveObjectLength = 0x3fffffff;
// The live project's sources carry this mark.
constexpr uint32_t kLiveSourceFlag = 0x10000000;
// The writer's stream record: a size word, a pad word, the ring buffer.
constexpr uint64_t kStreamRecordBytes = 16;

CMPEGMuxExport* MultiplexerOf(CDirectShowController* controller)
{
    return controller ? dynamic_cast<CMPEGMuxExport*>(controller->Writer()) : nullptr;
}

// The ring buffer the writer hands out through its status interface.
IUnknown* WriterStreamHandle(IZQVideoExport* writer)
{
    IZQStatus* status = nullptr;
    if (!writer || FAILED(writer->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) || !status)
        return nullptr;
    uint8_t record[kStreamRecordBytes] = {};
    uint64_t size = sizeof record;
    IUnknown* handle = nullptr;
    if (SUCCEEDED(status->GetStatus(record, &size, 0)))
        std::memcpy(&handle, record + 8, sizeof handle);
    status->Release();
    return handle;
}

// The bytes the ring buffer holds now, written out as the live file: the
// import learns the channel's streams from it.
bool WriteLiveFile(IUnknown* handle, const std::string& path)
{
    IZQAbstractStreamRead* ring = nullptr;
    if (!handle || FAILED(handle->QueryInterface(IID_IZQAbstractStreamRead, reinterpret_cast<void**>(&ring))))
        return false;
    uint64_t base = 0, end = 0;
    bool written = false;
    if (ReadRingRange(ring, &base, &end) && end > base) {
        std::vector<uint8_t> bytes(size_t(end - base));
        // The live folder is made with its first file.
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        written = ring->GetData(0, bytes.data(), base, bytes.size(), 0) == S_OK &&
                  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ring->Release();
    return written;
}

// The buffered bytes of the multiplexer since it last started.
uint64_t BufferedBytes(CMPEGMuxExport* multiplexer)
{
    uint64_t base = 0, end = 0;
    return multiplexer->RingBuffer() && ReadRingRange(multiplexer->RingBuffer(), &base, &end) ? end : 0;
}

} // namespace

bool CRecorder::RestartLiveBuffering()
{
    const int32_t state = RecorderState();
    if (state == VRS_RECORD_TIMESHIFT || state == VRS_RECORD_DIGITAL || m_nLiveBufferStart != -1)
        return false;
    // What runs on the new channel comes from its programme guide, for the status bar.
    if ((SaveSampleBase.VidRecFlags & VRF_STATUSBAR_VISIBLE) && !IsFullScreen())
        RefreshProgramInfo(true);
    m_strProgramText.clear();
    const CTime now = CTime::GetCurrentTime();
    m_CurrentProgram = TZQEvent{};
    m_CurrentProgram.tStart = m_CurrentProgram.tEnd = now;
    m_nLiveBufferStart = int64_t(GetUserClockTime());
    return true;
}

void CRecorder::OnLiveBuffering()
{
    // Whatever became of the live picture, a stopped recording is finished in time.
    if (IsDigitalStopPending() && GetUserClockTime() - m_nDigitalStopTime > kDigitalStopWaitMs)
        FinishCapture();
    if (!IsDigitalState(RecorderState()) || m_nLiveBufferStart == -1)
        return;
    if (CMPEGMuxExport* multiplexer = MultiplexerOf(Controller())) {
        uint64_t wanted = uint64_t(SaveSampleBase.DVBPreBufferSizeInBytes > 0 ? SaveSampleBase.DVBPreBufferSizeInBytes
                                                                              : int32_t(kDefaultPreBufferBytes));
        const CHANNEL_LIST_ENTRY* channel = ChannelStore().GetCurrentChannel();
        if (channel && (channel->flags & CHANNEL_FLAG_RADIO))
            wanted = wanted * 5 / 100;
        const int64_t waited = int64_t(GetUserClockTime()) - m_nLiveBufferStart;
        if (BufferedBytes(multiplexer) > wanted && waited > SaveSampleBase.DVBPreBufferMillis) {
            m_nLiveBufferStart = -1;
            OpenRecorderDigitalLive();
            ArmTuningGuard(false, kTuningGuardMs, kTuningGuardPollMs);
            if (IsDigitalStopPending())
                FinishCapture();
        }
    }
}

int CRecorder::OpenDigitalLiveProject()
{
    IUnknown* handle = WriterStreamHandle(Controller() ? Controller()->Writer() : nullptr);
    const std::string path = GetUserDataFilePath(kLiveFileName, 0);
    if (!m_pDigitalLiveProject) {
        if (path.empty() || !WriteLiveFile(handle, path))
            return 0;
        m_pDigitalLiveProject = CreateNewProjektDocument(nullptr, 4, nullptr);
        if (!m_pDigitalLiveProject)
            return 0;
        // The sound of the live file is the moment it was written: only
        // with the channel's audio information is it kept.
        const uint32_t sound = (SaveSampleBase.VidRecFlags & VRF_AUDIO_CHANNEL_INFO) ? 0 : ADD_NO_VIDEO_SOUND;
        if (!AddFileToArrangement(path.c_str(), path.c_str(), 0, 0, m_pDigitalLiveProject, 10, 1, 0,
                                  ADD_NO_REVEAL | sound, -1)) {
            CloseDigitalLiveProject(true);
            return 0;
        }
    }
    bool followed = false;
    for (SampleInfo* track : TracksOf(m_pDigitalLiveProject))
        for (PlayListEntry* object : ObjectsOf(track)) {
            ProjektInfo* source = object->ple_PI;
            ExtendObject(object, kLiveObjectLength);
            if (!source || !source->pi_VideoReader || followed)
                continue;
            auto* reader = static_cast<IUnknown*>(source->pi_VideoReader);
            IZQInviteAbstractStreamRead* live = nullptr;
            if (SUCCEEDED(reader->QueryInterface(IID_IZQInviteAbstractStreamRead, reinterpret_cast<void**>(&live)))) {
                followed = SUCCEEDED(live->SetAbstractStreamReader(handle));
                live->Release();
            }
            source->pi_Flags |= kLiveSourceFlag;
        }
    if (!followed) {
        CloseDigitalLiveProject(true);
        return 0;
    }
    m_pDigitalLiveProject->pi_Flags |= kLiveSourceFlag;
    UpdateProjektEndAndRange(m_pDigitalLiveProject, true, false, false);
    UseDigitalPlaybackBuffers(true);
    SetVideoMonitorProject(m_pDigitalLiveProject);
    PlayMarkedRange(m_pDigitalLiveProject);
    return 1;
}

void CRecorder::CloseDigitalLiveProject(bool close)
{
    if (!m_pDigitalLiveProject)
        return;
    StopPlayingProject(m_pDigitalLiveProject);
    UseDigitalPlaybackBuffers(false);
    if (!close) {
        ExpireRecorderPlayback(m_pDigitalLiveProject);
        return;
    }
    if (IsVIPInList(m_pDigitalLiveProject)) {
        SetProjektChangeCount(m_pDigitalLiveProject, 0);
        CloseProjekt(m_pDigitalLiveProject);
    }
    m_pDigitalLiveProject = nullptr;
}

// The video playback keeps more pictures ahead while it plays a live stream.
void CRecorder::UseDigitalPlaybackBuffers(bool digital)
{
    if (digital == m_digitalBuffers.active)
        return;
    if (digital) {
        m_digitalBuffers = {true, SaveSampleBase.MaxFrameCaches, SaveSampleBase.NumberOfPreLoadFrames,
                            SaveSampleBase.StudioBuffer, SaveSampleBase.PlayBufferNumber};
        SaveSampleBase.MaxFrameCaches = SaveSampleBase.DVBMaxFrameCaches;
        SaveSampleBase.NumberOfPreLoadFrames = SaveSampleBase.DVBNumberOfPreLoadFrames;
        SaveSampleBase.StudioBuffer = SaveSampleBase.DVBStudioBuffer;
        SaveSampleBase.PlayBufferNumber = SaveSampleBase.DVBPlayBufferNumber;
        return;
    }
    SaveSampleBase.MaxFrameCaches = m_digitalBuffers.maxFrameCaches;
    SaveSampleBase.NumberOfPreLoadFrames = m_digitalBuffers.preLoadFrames;
    SaveSampleBase.StudioBuffer = m_digitalBuffers.studioBuffer;
    SaveSampleBase.PlayBufferNumber = m_digitalBuffers.playBuffers;
    m_digitalBuffers.active = false;
}

// The reader of a live project's pictures stops following the writer.
bool ExpireRecorderPlayback(ProjektInfo* project)
{
    bool expired = false;
    for (SampleInfo* track : TracksOf(project))
        for (PlayListEntry* object : ObjectsOf(track)) {
            auto* reader = object->ple_PI ? static_cast<IUnknown*>(object->ple_PI->pi_VideoReader) : nullptr;
            IZQInviteAbstractStreamRead* live = nullptr;
            if (reader &&
                SUCCEEDED(reader->QueryInterface(IID_IZQInviteAbstractStreamRead, reinterpret_cast<void**>(&live)))) {
                expired = SUCCEEDED(live->SetAbstractStreamReader(nullptr)) || expired;
                live->Release();
            }
        }
    return expired;
}

void OpenRecorderDigitalLive()
{
    CRecorder* recorder = GetRecorderWindow();
    if (!recorder)
        return;
    SaveSampleBase.VidRecFlags |= VRF_DIGITAL_LIVE_OPEN;
    if (!recorder->OpenDigitalLiveProject())
        TracePrintf("digital live: the live file cannot be read, the picture stays dark\n");
}

void NotifyRecorderGraphStopped()
{
    if (GetRecorderWindow())
        SaveSampleBase.VidRecFlags &= ~VRF_DIGITAL_LIVE_OPEN;
}

void CloseRecorderDigitalLive(bool closeProject)
{
    SaveSampleBase.VidRecFlags &= ~VRF_DIGITAL_LIVE_OPEN;
    if (CRecorder* recorder = GetRecorderWindow())
        recorder->CloseDigitalLiveProject(closeProject);
}
