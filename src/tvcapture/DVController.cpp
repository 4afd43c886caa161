/*
 * Drives a DV camcorder or recorder through DirectShow: tape transport, preview, and recording to
 * one AVI file or to lettered segment files. OpenDevice comes first, since the preview and capture
 * builders need its graph and capture pin. BuildCaptureGraph may build the preview into the same
 * graph and then runs it, and StopCapture settles the files and takes the filters out.
 * ExecuteTransport maps numbered requests onto these methods. Its start request waits on two
 * events, m_ready for the sound branch and m_notification for the end of the recording, and
 * m_aborted ends both waits.
 */
#include "tvcapture/DVController.h"

#include "core/File.h"
#include "core/TextFormat.h"
#include "import/MediaFileReader.h"
#include "projectfiles/DerivedFileNames.h"
#include "core/InstallationFiles.h"
#include "core/Logger.h"
#include "import/ProgressCallback.h"
#include "platform/com/Variant.h"
#include "platform/dshow/CaptureInterfaces.h"
#include "platform/dshow/GraphHelpers.h"
#include "platform/dshow/Tees.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/SoundRenderer.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "core/SpecialFolders.h"
#include "monitor/DShowVideoMode.h"
#include "monitor/VideoModeCreation.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "tvcapture/DShowHelpers.h"
#include "video/VideoModeInterfaces.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

// What a locate waits for the tape to get there.
constexpr auto kLocateSettle = std::chrono::milliseconds(3000);
// Frames per second of the video information block: bytes 16-23.
constexpr int kInfoRateWord = 4, kInfoFlagsWord = 2, kInfoConnectedWord = 7;
// Stands in the video information block while a device is open; CloseDevice puts 0 in its place.
constexpr uint32_t kInfoConnected = 4;
// The recording dialog's "original size" button, enabled only while the tape plays or pauses.
constexpr int kOriginalSizeButton = 836;
// The video output of the preview: the overlay mode, else the default renderer.
constexpr int32_t kPreviewRendererKind = 4;
// A DV frame's width.
constexpr int kDvFrameWidth = 720;
// Bytes a frame's sound and subcode add in a DV file beyond what the statistics count.
constexpr uint64_t kFrameExtraNtsc = 320, kFrameExtraPal = 384;
// The installation's own settings, in the program ini.
constexpr DWORD kInstallationSettings = 0xC0006;
// A segment file smaller than this holds no frame worth keeping.
constexpr LONGLONG kSmallestSegment = 102400;

// Takes the pointer by reference and clears it, so a second call does nothing. The teardown paths
// overlap and rely on that.
template <class Interface>
void ReleaseInterface(Interface*& held)
{
    if (held) {
        held->Release();
        held = nullptr;
    }
}

// Puts a new statistics filter into the graph under the role's name and hands out its counter
// interface. A filter left from an earlier recording is removed first, so each capture starts with
// a fresh one. The caller owns both references.
HRESULT MakeStatistics(IGraphBuilder* graph, const char* role, IBaseFilter** filter, IJYStreamStatistics** statistics)
{
    ReleaseInterface(*statistics);
    if (*filter) {
        (void)graph->RemoveFilter(*filter);
        ReleaseInterface(*filter);
    }
    *filter = MakeStreamStatisticsFilter(role);
    HRESULT hr = graph->AddFilter(*filter, role);
    if (SUCCEEDED(hr) && statistics)
        hr = (*filter)->QueryInterface(IID_IJYStreamStatistics, reinterpret_cast<void**>(statistics));
    return hr;
}

// Works on a filter that offers IFileSinkFilter, as the file writer does. Paths are UTF-8 in this
// class and UTF-16 for DirectShow.
HRESULT SetOutputFile(IBaseFilter* writer, const char* path)
{
    IFileSinkFilter* sink = nullptr;
    HRESULT hr = writer->QueryInterface(IID_IFileSinkFilter, reinterpret_cast<void**>(&sink));
    if (SUCCEEDED(hr)) {
        hr = sink->SetFileName(Utf8ToUtf16(path).c_str(), nullptr);
        sink->Release();
    }
    return hr;
}

// A filter that already exists is kept, so the builders can run again without adding a second one.
// This relies on RemoveFilter clearing the pointer.
HRESULT MakeFilterOnce(IGraphBuilder* graph, REFCLSID clsid, const char* name, IBaseFilter** filter)
{
    return *filter ? S_OK : AddFilterByCLSID(graph, clsid, filter, name);
}

void RemoveFilter(IGraphBuilder* graph, IBaseFilter*& filter)
{
    if (!filter)
        return;
    // The pins are disconnected before the filter leaves the graph. Without a graph only the
    // reference is dropped.
    if (graph) {
        (void)DisconnectFilterPins(graph, filter);
        (void)graph->RemoveFilter(filter);
    }
    ReleaseInterface(filter);
}

// The low half comes first: the words 5 and 1 make 4294967301. The index counts 32-bit words, not
// 64-bit ones.
uint64_t Word64(const uint32_t* record, int word) { return uint64_t(record[word]) | uint64_t(record[word + 1]) << 32; }
void SetWord64(uint32_t* record, int word, uint64_t value)
{
    record[word] = uint32_t(value);
    record[word + 1] = uint32_t(value >> 32);
}

} // namespace

// The state lasts until a wait takes it, so a Set that comes before the Wait is not lost. All
// waiters wake, but the first to get the lock clears the state and the others go on waiting.
void CDVController::AutoResetEvent::Set()
{
    {
        std::lock_guard hold(lock);
        signalled = true;
    }
    changed.notify_all();
}

void CDVController::AutoResetEvent::Reset()
{
    std::lock_guard hold(lock);
    signalled = false;
}

// Returns false when the time is up. The predicate covers both a Set made earlier and a wake-up
// without a Set, and the state is cleared under the same lock, so one Set ends one wait.
bool CDVController::AutoResetEvent::Wait(int64_t ceilingMs)
{
    std::unique_lock hold(lock);
    const auto isSet = [this] { return signalled; };
    if (!changed.wait_for(hold, std::chrono::milliseconds(ceilingMs), isSet))
        return false;
    signalled = false;
    return true;
}

// Turns a tape time into the number SendLocate puts into its command. A time outside the ranges
// gives no value.
std::optional<uint32_t> DvLocateValueOfTimecode(int frameDurationMs, int hours, int minutes, int seconds, int frames)
{
    if (hours < 0 || minutes < 0 || seconds < 0 || frames < 0 || hours >= 60 || minutes >= 60 || seconds >= 60 ||
        frames > 30)
        return std::nullopt;
    // At 25 frames per second one minute is 1500 frames, and 24 times that gives 36000.
    if (frameDurationMs == 40)
        return uint32_t(24 * (25 * (3600 * hours + 60 * minutes + seconds) + frames));
    // This counts drop-frame minutes: a minute adds 2 * 899 = 1798 frames, and every tenth minute
    // two more. Ten minutes give 2 * (8990 + 1) = 17982 frames, and 20 times that is 359640.
    return uint32_t(20 * (frames + 2 * (15 * (3600 * hours + seconds) + 899 * minutes + minutes / 10)));
}

CDVController::CDVController(IUnknown* outer) : m_outer(outer)
{
    if (m_outer)
        m_outer->AddRef();
    // The filter classes are registered before any graph is built, because the builders create
    // filters by class id.
    RegisterDvFilterClasses();
    RegisterSoundRendererClass();
    // The static initialiser runs once per process, with the first controller.
    static const bool grabberEntered = (RegisterCaptureFilterModules(), true);
    (void)grabberEntered;
}

CDVController::~CDVController()
{
    (void)StopGraph();
    (void)ReleasePreviewGraph();
    (void)StopCapture();
    (void)CloseDevice();
    // The calls above go from the users of the graph to the device, which CloseDevice lets go
    // last. Each of them may run with nothing open.
    ReleaseInterface(m_sceneSink);
    if (m_outer)
        m_outer->Release();
}

// Answers for the four interfaces of this object and passes any other id to the outer object, if
// there is one. The reference is counted here only for its own interfaces.
HRESULT CDVController::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IZQDVController || iid == IID_IUnknown)
        *object = static_cast<IZQDVController*>(this);
    else if (iid == IID_IZQStatus)
        *object = static_cast<IZQStatus*>(this);
    else if (iid == IID_IJYNotify)
        *object = static_cast<IJYNotify*>(this);
    else if (iid == IID_IZQDevTransport)
        *object = static_cast<IZQDevTransport*>(this);
    else
        return m_outer ? m_outer->QueryInterface(iid, object) : E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CDVController::AddRef()
{
    const long count = ++m_references;
    return count > 0 ? ULONG(count) : ULONG(-1);
}

ULONG CDVController::Release()
{
    // The count is kept in a local because the members are gone after the delete.
    const long count = --m_references;
    if (count == 0)
        delete this;
    return count < 0 ? ULONG(-1) : ULONG(count);
}

// ---- device --------------------------------------------------------------------------------

HRESULT CDVController::OpenDevice(const CaptureDeviceOpenInfo* info)
{
    if (!info)
        return E_POINTER;
    // Builds the graph and then asks the device filter for its control interfaces. The fields set
    // further down, such as the frame duration and the device type, steer the locate commands, the
    // dialog button and the end test of a recording.
    HRESULT hr = BuildDeviceGraph(info);
    if (FAILED(hr))
        return hr;
    // A playout's close leaves the transport of the device it had.
    ReleaseInterface(m_extDevice);
    // Released before the new queries, which would otherwise overwrite the pointers and leak the
    // old device's references.
    ReleaseInterface(m_transport);
    ReleaseInterface(m_timecodeReader);
    // A device without a timecode reader cannot be opened.
    hr = m_deviceFilter->QueryInterface(IID_IAMTimecodeReader, reinterpret_cast<void**>(&m_timecodeReader));
    if (FAILED(hr))
        return hr;
    hr = m_deviceFilter->QueryInterface(IID_IAMExtTransport, reinterpret_cast<void**>(&m_transport));
    m_hasTransport = SUCCEEDED(hr) && m_transport;
    if (m_hasTransport) {
        hr = m_deviceFilter->QueryInterface(IID_IAMExtDevice, reinterpret_cast<void**>(&m_extDevice));
        // The type tells a tape recorder from other devices. UpdateTransportControls and
        // IsCaptureLimitReached treat only the recorder specially.
        if (SUCCEEDED(hr))
            hr = m_extDevice->GetCapability(ED_DEVCAP_DEVICE_TYPE, &m_deviceType, nullptr);
    }
    // Bit 0 of the flags word tells whether the tape can be controlled.
    m_caps[kInfoFlagsWord] = m_hasTransport ? m_caps[kInfoFlagsWord] | 1u : m_caps[kInfoFlagsWord] & ~1u;
    m_caps[kInfoConnectedWord] = kInfoConnected;
    (void)MeasureFrameDuration();
    // The division is an integer one on purpose of the result: 1000 / 40 gives 25 and 1000 / 33
    // gives 30, not 30.3.
    const double rate = double(1000 / m_frameDurationMs);
    // The double covers two 32-bit words of the block, so it is copied bytewise.
    std::memcpy(&m_caps[kInfoRateWord], &rate, sizeof rate);
    return hr;
}

HRESULT CDVController::GetDeviceRecord(int index, ZQVideoDevice* record) { return GetDeviceEntry(index, record); }

HRESULT CDVController::EnumerateDevices(int* count, uint32_t flags)
{
    return CCaptureControllerBase::EnumerateDevices(count, flags);
}

HRESULT CDVController::CloseDevice()
{
    (void)TransportCommand(DV_CMD_STOP);
    // The stop command above needs the transport, so the interfaces are released only after it.
    CloseDeviceGraph();
    ReleaseInterface(m_extDevice);
    ReleaseInterface(m_transport);
    ReleaseInterface(m_timecodeReader);
    m_hasTransport = false;
    m_caps[kInfoConnectedWord] = 0;
    return S_OK;
}

// Takes down the graph but keeps the transport and timecode interfaces, so the tape can still be
// driven. CloseDevice releases those as well.
void CDVController::CloseDeviceGraph()
{
    (void)StopGraph();
    ReleaseRecordingFilters();
    ReleaseDeviceGraph();
}

// Asks the device for its signal and sets 40 ms for 625/50 video or 33 ms for anything else.
// Without a transport the duration stays as it was.
HRESULT CDVController::MeasureFrameDuration()
{
    if (!m_transport)
        return E_FAIL;
    long media = 0;
    HRESULT hr = m_transport->GetStatus(ED_MEDIA_TYPE, &media);
    if (FAILED(hr))
        return hr;
    // With no tape in the device the last duration stays. The result 1 is a success code, so
    // FAILED does not catch it.
    if (media == ED_MEDIA_NOT_PRESENT)
        return 1;
    long signal = 0;
    hr = m_transport->GetTransportBasicParameters(ED_TRANSBASIC_INPUT_SIGNAL, &signal, nullptr);
    // A failed query leaves signal at 0 and so gives 33.
    m_frameDurationMs = signal == ED_TRANSBASIC_SIGNAL_625_50_SD || signal == ED_TRANSBASIC_SIGNAL_625_50_SDL ? 40 : 33;
    return hr;
}

// Measures the rate anew at each call, since the tape may have changed, and copies the whole
// block. The caller's buffer has to hold all of m_caps.
HRESULT CDVController::GetVideoInfo(uint32_t* block)
{
    if (!block)
        return E_POINTER;
    (void)MeasureFrameDuration();
    const double rate = double(1000 / m_frameDurationMs);
    std::memcpy(&m_caps[kInfoRateWord], &rate, sizeof rate);
    std::memcpy(block, m_caps, sizeof m_caps);
    return S_OK;
}

HRESULT CDVController::HandleGraphEvents(int32_t* event)
{
    if (!event)
        return E_POINTER;
    *event = ProcessMediaEvents();
    return S_OK;
}

HRESULT CDVController::ShowDeviceDialog(HWND parent, uint32_t flags)
{
    // The value is compared as a whole, not as a bit, so 2 together with another flag fails.
    if (flags == 2)
        return ShowDeviceProperties(parent);
    return E_FAIL;
}

HRESULT CDVController::TakeSnapshot(const char* fileName) { return CSnapShot::TakeSnapShot(fileName); }

HRESULT CDVController::SetVideoWindow(const DvVideoWindowRecord* record)
{
    if (!record)
        return E_POINTER;
    m_notifyWindow = record->window;
    m_previewRect = record->rect;
    // The new sink is referenced before the old one is released, so passing the same sink again
    // cannot destroy it.
    if (record->sceneSink)
        record->sceneSink->AddRef();
    ReleaseInterface(m_sceneSink);
    m_sceneSink = record->sceneSink;
    // The window, rectangle and sink are stored by now, even if this returns E_POINTER because no
    // transport is open.
    return UpdateTransportControls();
}

// ---- transport ---------------------------------------------------------------------------

HRESULT CDVController::TransportCommand(int32_t code)
{
    const auto lock = LockServingSentMessages();
    if (!m_transport)
        return E_FAIL;
    long mode = 0;
    // A paused tape counts as playing here.
    const bool playing = SUCCEEDED(m_transport->get_Mode(&mode)) && (mode == ED_MODE_PLAY || mode == ED_MODE_FREEZE);
    // Winding while the picture shows becomes a visible fast search instead of a plain wind. The
    // two flags keep later wind commands in search mode once one has begun. This path returns
    // early, so m_lastCommand stays what it was, for example DV_CMD_PLAY.
    if ((code == DV_CMD_WIND || code == DV_CMD_REWIND) && (playing || m_fastForward || m_fastReverse)) {
        m_fastForward = code == DV_CMD_WIND;
        m_fastReverse = !m_fastForward;
        return m_transport->put_Mode(m_fastForward ? ED_MODE_PLAY_FASTEST_FWD : ED_MODE_PLAY_FASTEST_REV);
    }
    static constexpr std::pair<int32_t, long> modes[] = {{DV_CMD_STOP, ED_MODE_STOP},
                                                         {DV_CMD_PLAY, ED_MODE_PLAY},
                                                         {DV_CMD_PAUSE, ED_MODE_FREEZE},
                                                         {DV_CMD_WIND, ED_MODE_FF},
                                                         {DV_CMD_REWIND, ED_MODE_REW},
                                                         {DV_CMD_RECORD, ED_MODE_RECORD},
                                                         {DV_CMD_RECORD_PAUSE, ED_MODE_RECORD_FREEZE},
                                                         {DV_CMD_STEP_FORWARD, ED_MODE_STEP},
                                                         {DV_CMD_STEP_BACK, ED_MODE_STEP_REV}};
    // In this method only a stop ends the search mode; play and pause leave the flags set.
    if (code == DV_CMD_STOP)
        m_fastForward = m_fastReverse = false;
    // A code missing from the table moves nothing but is still remembered as the last command. The
    // result of put_Mode is not passed on, so S_OK does not prove that the tape obeyed.
    for (const auto& [command, put] : modes)
        if (command == code)
            (void)m_transport->put_Mode(put);
    m_lastCommand = code;
    (void)UpdateTransportControls();
    return S_OK;
}

HRESULT CDVController::UpdateTransportControls()
{
    if (!m_notifyWindow || !m_transport)
        return E_POINTER;
    // Other device types leave the button as the dialog set it. For a recorder it follows the last
    // command and is off while recording.
    if (m_deviceType == ED_DEVTYPE_VCR)
        EnableWindow(GetDlgItem(m_notifyWindow, kOriginalSizeButton),
                     (m_lastCommand == DV_CMD_PLAY || m_lastCommand == DV_CMD_PAUSE) && !m_recording);
    return S_OK;
}

// Sends a raw command to the device and gives the tape time to arrive. Both locate methods end
// here.
HRESULT CDVController::SendLocate(uint32_t value)
{
    const auto lock = LockServingSentMessages();
    if (!m_transport)
        return E_FAIL;
    // Bytes 4 to 6 take the low 24 bits of the value, lowest byte first: 36000 is 0x8CA0 and goes
    // out as A0 8C 00. The top byte of the value is dropped.
    BYTE command[8] = {0x00, 0x20, 0x52, 0x20, BYTE(value), BYTE(value >> 8), BYTE(value >> 16), 0xFF};
    long length = sizeof command;
    // The same buffer carries the command out and the device's answer back, so it must be
    // writable.
    const HRESULT hr = m_transport->GetTransportBasicParameters(ED_RAW_EXT_DEV_CMD, &length, command);
    // The caller is held for three seconds whether or not the command succeeded.
    std::this_thread::sleep_for(kLocateSettle);
    return hr;
}

HRESULT CDVController::LocateATN(int32_t atn)
{
    // 23 bits of the command hold the track number.
    if (atn < 0 || atn >= (1 << 23))
        return E_INVALIDARG;
    // The number sits one bit up in the command, so track 5 is sent as 10. The largest number
    // allowed, 8388607, becomes 16777214 and still fits the 24 bits.
    return SendLocate(uint32_t(atn) << 1);
}

// Uses the duration found by MeasureFrameDuration to choose between the two counts. An impossible
// time moves nothing and still gives S_OK.
HRESULT CDVController::LocateTimecode(int hours, int minutes, int seconds, int frames)
{
    const std::optional<uint32_t> value = DvLocateValueOfTimecode(m_frameDurationMs, hours, minutes, seconds, frames);
    return value ? SendLocate(*value) : S_OK;
}

HRESULT CDVController::GetATN(int32_t* atn)
{
    if (!atn || !m_timecodeReader)
        return E_FAIL;
    TIMECODE_SAMPLE sample{};
    // The flag chooses what GetTimecode returns: with this one dwFrames holds the track number and
    // not a time.
    sample.dwFlags = ED_DEVCAP_ATN_READ;
    const HRESULT hr = m_timecodeReader->GetTimecode(&sample);
    if (SUCCEEDED(hr))
        *atn = int32_t(sample.timecode.dwFrames);
    return hr;
}

// Any of the four targets may be null and is then skipped. On failure none of them is written.
HRESULT CDVController::GetTimecode(int32_t* hours, int32_t* minutes, int32_t* seconds, int32_t* frames)
{
    if (!m_timecodeReader)
        return E_FAIL;
    TIMECODE_SAMPLE sample{};
    sample.dwFlags = ED_DEVCAP_TIMECODE_READ;
    const HRESULT hr = m_timecodeReader->GetTimecode(&sample);
    if (FAILED(hr))
        return hr;
    // The time comes as four BCD bytes with the hours on top: 0x01234512 is 1 hour, 23 minutes, 45
    // seconds and frame 12.
    const DWORD code = sample.timecode.dwFrames;
    int32_t* targets[] = {hours, minutes, seconds, frames};
    for (int i = 0; i < 4; ++i)
        if (targets[i])
            *targets[i] = FromBcd(BYTE(code >> (24 - 8 * i)));
    return hr;
}

// ---- preview -----------------------------------------------------------------------------

HRESULT CDVController::BuildPreviewGraph(uint32_t flags, HWND)
{
    const auto lock = LockServingSentMessages();
    // Both exist only after a device has been opened.
    if (!m_graph || !m_capturePin)
        return E_FAIL;
    // The chain is capture pin, Smart Tee, DV splitter, decoder, renderer, with the sound renderer
    // on the splitter. A failure on the way leaves the filters made so far in the graph, and
    // ReleasePreviewGraph takes them out.
    HRESULT hr = MakeFilterOnce(m_graph, CLSID_DVSplitter, "DVSplitter Preview", &m_previewSplitter);
    if (SUCCEEDED(hr))
        hr = MakeFilterOnce(m_graph, CLSID_SmartTee, "VideoSmartTee", &m_smartTee);
    if (SUCCEEDED(hr))
        hr = MakeFilterOnce(m_graph, CLSID_DVVideoDecoder, "DVVideoCodec", &m_decoder);
    if (FAILED(hr))
        return hr;
    // Chosen before the decoder is connected, because the size is part of the format it offers the
    // renderer.
    if (flags & DV_PREVIEW_FULL_SIZE)
        (void)SetDVDecoderResolution(m_decoder, 1);
    // The renderer takes the decoder's picture as it comes (half or full size).
    if (!m_videoMode &&
        FAILED(CreateCaptureVideoMode(&m_videoMode, m_graph, kPreviewRendererKind, VIDEO_MODE_MARK_CAPTURE)))
        (void)CreateRendererVideoModeForGraph(m_graph, &m_videoMode);
    // Both attempts may have failed, and without a renderer there is nothing to connect the
    // decoder to.
    if (!m_videoMode)
        return E_FAIL;
    IPin* teeInput = nullptr;
    hr = GetFilterPin(m_smartTee, PINDIR_INPUT, true, &teeInput);
    if (SUCCEEDED(hr) && teeInput) {
        // ConnectDirect joins just these two pins and puts no other filter between them, so the
        // chain stays as planned.
        hr = m_graph->ConnectDirect(m_capturePin, teeInput, nullptr);
        teeInput->Release();
    }
    IPin* teePreview = nullptr;
    // The tee's Preview pin may drop frames when the display is slow, while its Capture pin serves
    // the recording. That is why the two outputs are picked by name.
    if (SUCCEEDED(hr))
        hr = FindPinByName(m_smartTee, &teePreview, u"Preview");
    IPin* splitterInput = nullptr;
    if (SUCCEEDED(hr))
        hr = GetFilterPin(m_previewSplitter, PINDIR_INPUT, true, &splitterInput);
    if (SUCCEEDED(hr))
        hr = m_graph->ConnectDirect(teePreview, splitterInput, nullptr);
    SafeRelease(teePreview);
    SafeRelease(splitterInput);
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_previewSplitter, m_decoder, nullptr, true);
    IPin* decoded = nullptr;
    IPin* rendererInput = nullptr;
    if (SUCCEEDED(hr))
        hr = GetUnconnectedOutputPin(m_decoder, &decoded);
    // The comparison is with S_OK because another success code may come without a pin. The branch
    // below turns such a code into E_FAIL.
    if (hr == S_OK && GetVideoModeRendererInputPin(m_videoMode, &rendererInput, TRUE) == S_OK)
        hr = m_graph->ConnectDirect(decoded, rendererInput, nullptr);
    else if (SUCCEEDED(hr))
        hr = E_FAIL;
    SafeRelease(decoded);
    SafeRelease(rendererInput);
    // The sound uses a second output of the splitter and is connected only on request.
    if (SUCCEEDED(hr) && (flags & DV_PREVIEW_SOUND)) {
        hr = MakeFilterOnce(m_graph, CLSID_DSoundRender, "DSoundRender", &m_soundRenderer);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(m_graph, m_previewSplitter, m_soundRenderer, nullptr, true);
    }
    if (FAILED(hr))
        return hr;
    // The preview beside a recording has no frame grabber. The plain one gets it now, because the
    // link from decoder to renderer it is put into exists only from here on.
    if (!(flags & DV_PREVIEW_IN_RECORDING)) {
        hr = InsertFrameGrabber();
        if (FAILED(hr))
            return hr;
    }
    if (IZqDShowVideoMode* dshow = nullptr;
        SUCCEEDED(m_videoMode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&dshow)))) {
        dshow->Connect(0);
        dshow->Release();
    }
    SetupMediaEvents();
    // If both flags are set, the place inside the owner window wins.
    if (flags & DV_PREVIEW_IN_OWNER)
        PlaceVideoInOwner();
    else if (flags & DV_PREVIEW_FULL_SIZE)
        DetachVideoWindow();
    // During a recording's build the limiter exists already. Its scene reports stay off until
    // KeepRecordItem turns them on.
    if (IJYSceneNotification* scenes = nullptr;
        m_limiter &&
        SUCCEEDED(m_limiter->QueryInterface(IID_IJYSceneNotification, reinterpret_cast<void**>(&scenes)))) {
        scenes->EnableNotifications(0);
        scenes->Release();
    }
    // Within a recording the graph must not run yet: BuildCaptureGraph still has its own branch to
    // connect and starts the graph itself.
    return (flags & DV_PREVIEW_IN_RECORDING) ? S_OK : RunGraph();
}

// The still pictures come from a frame grabber between the decoder and the renderer.
HRESULT CDVController::InsertFrameGrabber()
{
    HRESULT hr = m_grabFilter
                     ? S_OK
                     : AddFilterByCLSIDRegistering(m_graph, "FrameGrab", CLSID_JYFrameGrabFilter, &m_grabFilter,
                                                   u"FrameGrab Filter", nullptr, IID_IBaseFilter);
    // The decoder's pin is found through the renderer's present connection, so the two must be
    // connected when this is called.
    IPin* rendererInput = nullptr;
    IPin* decoded = nullptr;
    if (SUCCEEDED(hr))
        hr = GetVideoModeRendererInputPin(m_videoMode, &rendererInput, FALSE) == S_OK
                 ? rendererInput->ConnectedTo(&decoded)
                 : E_FAIL;
    IPin* grabInput = nullptr;
    IPin* grabOutput = nullptr;
    // The old link is broken first, since a pin holds one connection at a time. Then the grabber
    // goes in from the decoder side to the renderer side.
    if (SUCCEEDED(hr)) {
        (void)DisconnectPinAndPeer(m_graph, rendererInput);
        hr = GetInputPin(m_grabFilter, &grabInput, TRUE) == S_OK ? ConnectPins(m_graph, decoded, grabInput) : E_FAIL;
    }
    if (SUCCEEDED(hr))
        hr = GetUnconnectedOutputPin(m_grabFilter, &grabOutput) == S_OK
                 ? ConnectPins(m_graph, grabOutput, rendererInput)
                 : E_FAIL;
    for (IPin* pin : {rendererInput, decoded, grabInput, grabOutput})
        SafeRelease(pin);
    // After a failure the renderer may be left unconnected. The caller then gives up the preview.
    return hr;
}

// The window of the preview's renderer, with a reference; null without one.
IVideoWindow* CDVController::RendererWindow()
{
    IZqDShowVideoMode* mode = nullptr;
    // Without an owner window the result is null as well, so the placing methods below do nothing.
    if (!m_notifyWindow || !m_videoMode ||
        FAILED(m_videoMode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&mode))))
        return nullptr;
    IUnknown* renderer = nullptr;
    mode->GetRendererFilter(&renderer);
    // The mode is needed only to reach the renderer. The window pointer returned later holds its
    // own reference, which the caller releases.
    mode->Release();
    IVideoWindow* video = nullptr;
    if (renderer && FAILED(renderer->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&video))))
        video = nullptr;
    SafeRelease(renderer);
    return video;
}

// The picture fills the preview rectangle of the owner window, a child without a frame.
void CDVController::PlaceVideoInOwner()
{
    IVideoWindow* video = RendererWindow();
    if (!video)
        return;
    video->put_WindowStyle(LONG(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    video->put_Owner(m_notifyWindow);
    // The call takes a width and a height, so the rectangle's edges are subtracted: left 10 and
    // right 370 give 360.
    video->SetWindowPosition(m_previewRect.left, m_previewRect.top, m_previewRect.right - m_previewRect.left,
                             m_previewRect.bottom - m_previewRect.top);
    video->put_Visible(OATRUE);
    video->Release();
}

// The picture at the video's own size in a captioned window of its own,
// right of the owner as far as the screen allows, so the owner's tape
// buttons on its left stay in reach.
void CDVController::DetachVideoWindow()
{
    IVideoWindow* video = RendererWindow();
    if (!video)
        return;
    LONG style = 0;
    video->get_WindowStyle(&style);
    // Without WS_SYSMENU the caption has no close button, so the user cannot close the renderer's
    // window under the running graph.
    style = (style & ~LONG(WS_SYSMENU | WS_CHILD)) | LONG(WS_CAPTION | WS_POPUP);
    video->put_Owner(nullptr);
    video->put_WindowStyle(style);
    // Starts as the size of the picture and is widened by AdjustWindowRect to the outer size with
    // caption and frame. The style must be settled before that, as it decides the borders.
    RECT frame{0, 0, kDvFrameWidth, FrameHeight()};
    AdjustWindowRect(&frame, DWORD(style), FALSE);
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    RECT owner{};
    GetWindowRect(m_notifyWindow, &owner);
    // On a screen 1920 wide, an owner ending at 1500 and a window 736 wide, the left edge is 1184
    // instead of 1500. It never goes below 0.
    const int left = std::max(0, std::min(int(owner.right), GetSystemMetrics(SM_CXSCREEN) - width));
    video->SetWindowPosition(left, owner.top, width, height);
    video->put_Visible(OATRUE);
    video->Release();
}

// Takes the preview out of the graph and leaves the device filter in it for the next build. It can
// be called without a preview.
HRESULT CDVController::ReleasePreviewGraph()
{
    (void)StopGraph();
    if (m_videoMode) {
        // The renderer leaves the graph before its video mode is destroyed.
        RemoveVideoModeRenderer(m_graph, m_videoMode);
        m_videoMode->Destroy(2);
        m_videoMode->Destroy(1);
        ReleaseInterface(m_videoMode);
    }
    RemoveAndReleaseFilter(m_graph, m_grabFilter);
    ReleaseInterface(m_mediaEvent);
    // This breaks the connections of the recording filters too, not just those of the preview.
    // StopCapture counts on it before it releases them.
    DisconnectAll();
    // The addresses of the members are listed so that RemoveFilter can clear them, and
    // MakeFilterOnce then makes new filters next time.
    for (IBaseFilter** filter : {&m_decoder, &m_soundRenderer, &m_previewSplitter, &m_smartTee})
        RemoveFilter(m_graph, *filter);
    return S_OK;
}

// ---- recording ---------------------------------------------------------------------------

bool CDVController::IsSegmented() const
{
    // This is 16 MiB below 4 GiB, so a volume limited to 4 GiB files is recorded in segments.
    // Either flag forces segments on a volume without that limit.
    constexpr ULONGLONG kFat32Limit = 4278190080ull;
    return m_maxFileSize <= kFat32Limit || m_segmentedRequested || m_segmentedForced;
}

HRESULT CDVController::BuildCaptureGraph(IZQRecordItem* item, IUnknown*, const DvLimitBlock* limit)
{
    if (!item)
        return E_POINTER;
    // The device must be open, as for the preview.
    if (!m_graph || !m_capturePin)
        return E_FAIL;
    // The pointer is used until the end of the build, and its flags are changed for a single-file
    // recording.
    RecordItemBaseInfo* live = nullptr;
    if (FAILED(item->GetBaseInfo(&live)) || !live)
        return E_FAIL;
    std::snprintf(m_capturePath, sizeof m_capturePath, "%s", live->filePath);
    m_maxFileSize = GetMaxFileSizeForVolume(m_capturePath);
    // The abort mark and the event are cleared here and not at the start of the wait. An abort or
    // an end that arrives between build and wait would be lost otherwise.
    m_aborted = false;
    m_notification.Reset();
    // Read anew for each recording. It has to be known before IsSegmented is asked, as does the
    // volume's limit above.
    m_segmentedForced = ReadInstallationInt(kInstallationSettings, "Video", "ForceUsingOldDVCapturing", 0) != 0;
    if (live->secondPath[0])
        (void)m_subFile.OpenSubFile(live->secondPath);
    HRESULT hr = MakeStatistics(m_graph, "Video Statistics", &m_videoStatisticsFilter, &m_videoStatistics);
    if (SUCCEEDED(hr))
        hr = MakeStatistics(m_graph, "Audio Statistics", &m_audioStatisticsFilter, &m_audioStatistics);
    // The limiter is made by the same function, which insists on handing out a counter interface.
    // Nobody reads the limiter's counters, so the reference is dropped.
    IJYStreamStatistics* unused = nullptr;
    if (SUCCEEDED(hr))
        hr = MakeStatistics(m_graph, "ATN Limiter", &m_limiter, &unused);
    ReleaseInterface(unused);
    if (SUCCEEDED(hr))
        hr = MakeFilterOnce(m_graph, CLSID_DVSplitter, "DVSplitter Capture", &m_captureSplitter);
    if (FAILED(hr))
        return hr;

    // With a preview the Smart Tee's capture output feeds the limiter, else the device pin.
    const bool preview = (live->recordFlags & 0x1) &&
                         SUCCEEDED(BuildPreviewGraph(DV_PREVIEW_IN_RECORDING | DV_PREVIEW_IN_OWNER, nullptr));
    // Both ways leave source with a reference of its own, so the one release below fits both.
    IPin* source = nullptr;
    if (preview)
        hr = FindPinByName(m_smartTee, &source, u"Capture");
    else
        (source = m_capturePin)->AddRef();
    IPin* limiterInput = nullptr;
    if (SUCCEEDED(hr))
        hr = GetFilterPin(m_limiter, PINDIR_INPUT, true, &limiterInput);
    if (SUCCEEDED(hr) && limiterInput)
        hr = m_graph->ConnectDirect(source, limiterInput, nullptr);
    SafeRelease(limiterInput);
    SafeRelease(source);
    // All video and sound passes the limiter before it is split, so a limit acts on both alike.
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_limiter, m_captureSplitter, nullptr, true);
    if (FAILED(hr))
        return hr;

    // 16 stands unless the format is DV with samples no larger than an NTSC frame; then it is 1.
    // GetCaptureStatistics picks the extra bytes per frame by this value.
    m_videoStandard = 16;
    if (IAMStreamConfig* config = nullptr;
        SUCCEEDED(m_capturePin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config)))) {
        AM_MEDIA_TYPE* type = nullptr;
        if (SUCCEEDED(config->GetFormat(&type)) && type) {
            if (type->formattype == FORMAT_DvInfo && type->lSampleSize <= ULONG(kDvFrameBytesNtsc))
                m_videoStandard = 1;
            // GetFormat hands over a block that the caller has to free together with its format
            // data.
            DeleteMediaType(type);
        }
        config->Release();
    }
    // A device without this interface is no error: the statistics then report 0 dropped frames.
    ReleaseInterface(m_droppedFrames);
    (void)m_capturePin->QueryInterface(IID_IAMDroppedFrames, reinterpret_cast<void**>(&m_droppedFrames));

    // Armed before the graph runs, so no frame passes the limiter without the limit. If arming
    // fails, the recording does not start.
    if (limit) {
        IJYLimiterArm* arm = nullptr;
        hr = m_limiter->QueryInterface(IID_IJYLimiterArm, reinterpret_cast<void**>(&arm));
        if (SUCCEEDED(hr)) {
            hr = arm->Arm(limit, 0);
            arm->Release();
        }
        if (FAILED(hr))
            return hr;
    }

    // The segmented way ends inside this block. Its sound goes to a wave file, so it needs neither
    // m_ready nor the later attaching of the sound.
    if (IsSegmented()) {
        hr = BuildSegmentedBranch(*live);
        if (FAILED(hr))
            return hr;
        // Comes after the branch is connected, because it listens at the audio statistics filter.
        FeedSubFile();
        KeepRecordItem(item);
        hr = RunGraph();
        // Set only if the graph runs. StopCapture does nothing while it is false.
        m_recording = SUCCEEDED(hr);
        return SUCCEEDED(hr) ? S_OK : hr;
    }

    // Single file: the video statistics go to the multiplexer now, the
    // sound joins when the recording branch is attached. The recording is
    // marked as the camcorder's, so its file takes the tape's description.
    live->recordFlags |= 0x10000;
    live->sourceValue |= 0x80;
    hr = MakeFilterOnce(m_graph, CLSID_AviDest, "Avi Muxer", &m_aviMux);
    if (SUCCEEDED(hr))
        hr = MakeFilterOnce(m_graph, CLSID_FileWriter, "DV AVI FileWriter", &m_aviWriter);
    // The writer gets its file name before anything is connected to it.
    if (SUCCEEDED(hr))
        hr = SetOutputFile(m_aviWriter, m_capturePath);
    // A single file is entered in the item at once, while segment files are entered by StopCapture
    // once their sizes are known.
    if (SUCCEEDED(hr))
        hr = item->AddPhysFile(m_capturePath, 0);
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_captureSplitter, m_videoStatisticsFilter, nullptr, true);
    if (SUCCEEDED(hr) && m_capturePath[0])
        hr = ConnectFilters(m_graph, m_videoStatisticsFilter, m_aviMux, nullptr, true);
    if (SUCCEEDED(hr))
        hr = ConnectFilters(m_graph, m_aviMux, m_aviWriter, nullptr, true);
    if (FAILED(hr))
        return hr;

    KeepRecordItem(item);
    // The sound: at 48 kHz it goes into the AVI file at once; another rate
    // is reported, and the sound joins when the dialog attaches the branch.
    m_branchAttached = false;
    // Cleared before the sound is examined. From here on the start request waits until the sound
    // is settled.
    m_ready.Reset();
    // Connected before the rate is asked for, since SoundRate reads the format this filter has
    // received.
    hr = ConnectFilters(m_graph, m_captureSplitter, m_audioStatisticsFilter, nullptr, true);
    if (FAILED(hr))
        return hr;
    FeedSubFile();
    // With 48000 the branch is complete and m_ready is set. With 32000, for instance, the dialog
    // is told and the graph runs without sound in the file until ConnectRecordingBranch is called.
    if (SoundRate() == 48000) {
        hr = ConnectFilters(m_graph, m_audioStatisticsFilter, m_aviMux, nullptr, true);
        if (FAILED(hr))
            return hr;
        live->recordFlags &= ~0x4u; // the sound travels inside the AVI file
        m_branchAttached = true;
        // Releases a start request that waits in ExecuteTransport.
        m_ready.Set();
    } else if (m_statusCallback) {
        m_statusCallback->SetMode(DV_MODE_SOUND_RATE, nullptr, 0);
    }
    hr = RunGraph();
    m_recording = SUCCEEDED(hr);
    return SUCCEEDED(hr) ? S_OK : hr;
}

// The limiter reports scenes to the dialog's sink while the item records.
void CDVController::KeepRecordItem(IZQRecordItem* item)
{
    if (IJYSceneNotification* scenes = nullptr;
        SUCCEEDED(m_limiter->QueryInterface(IID_IJYSceneNotification, reinterpret_cast<void**>(&scenes)))) {
        scenes->SetSceneSink(m_sceneSink);
        scenes->EnableNotifications(1);
        scenes->Release();
    }
    // Referenced before the old item is released, so the same item may be passed again. While
    // m_recordItem is set, IsCaptureIdle answers 0.
    item->AddRef();
    ReleaseInterface(m_recordItem);
    m_recordItem = item;
}

// The sound that reaches the audio statistics also draws the overview.
void CDVController::FeedSubFile() { m_subFileFeed.Attach(m_audioStatisticsFilter); }

// The overview beside the capture file gets the length its sound asks for.
HRESULT CDVController::RepairSubFileLength()
{
    // Reads the sound of the finished capture file to work out how long the overview should be,
    // and changes the overview only if its length differs.
    IZQVideoImportPlugIn* module = CreateAviReaderModule();
    IZQBasicAudioReader* reader = nullptr;
    if (!module || FAILED(module->QueryInterface(IID_IZQBasicAudioReader, reinterpret_cast<void**>(&reader)))) {
        SafeRelease(module);
        return E_FAIL;
    }
    // The reader holds its own reference, so the module's can go now.
    module->Release();
    HRESULT hr = reader->InitAudioStream(m_capturePath, nullptr, 0, nullptr);
    AudioStreamInfo info{};
    info.asi_Size = sizeof info;
    // Channels and bits are tested because the length is divided by both below.
    if (SUCCEEDED(hr) && SUCCEEDED(reader->GetAudioInfo(&info, 0)) && info.asi_Format.nChannels &&
        info.asi_Format.wBitsPerSample) {
        // For stereo with 16 bits the length is divided by 32: 19200000 gives 600000 bytes.
        const uint64_t expected = uint64_t(info.asi_Length) / info.asi_Format.nChannels /
                                  info.asi_Format.wBitsPerSample;
        // The recording wrote it as the capture file's title with ".H0".
        const std::string overview = MakeH0FileName(m_capturePath, 1);
        // The file is opened for writing only when the length is wrong, and a file that cannot be
        // opened is passed over.
        if (GetFileSize64(overview.c_str()) != LONGLONG(expected))
            if (HMMIO file = OpenFile(overview.c_str(), MMIO_READWRITE, false)) {
                (void)SetFileLength(file, LONGLONG(expected), overview.c_str());
                if (file)
                    CloseFile(file);
            }
    }
    hr = reader->ExitAudioStream();
    reader->Release();
    return hr;
}

// The video into lettered AVI segment files, one multiplexer and writer
// each behind the video statistics; the sound into the item's wave file.
HRESULT CDVController::BuildSegmentedBranch(RecordItemBaseInfo& live)
{
    std::snprintf(m_wavPath, sizeof m_wavPath, "%s", live.secondPath);
    HRESULT hr = MakeFilterOnce(m_graph, CLSID_FileWriter, "WaveFileWriter", &m_wavWriter);
    if (SUCCEEDED(hr))
        hr = MakeFilterOnce(m_graph, CLSID_WavDest, "WavDest", &m_wavDest);
    if (FAILED(hr))
        return hr;
    const bool video = m_capturePath[0] != 0;
    // Sound needs both a path and flag 0x4 in the item. Without a capture path the recording can
    // still be sound alone.
    const bool sound = m_wavPath[0] && (live.recordFlags & 0x4);
    if (!video && !sound)
        return E_FAIL;
    // Null tells the function to leave that kind of file out. The writers must have their file
    // names before they are connected below.
    hr = CreateSegmentWriters(video ? m_capturePath : nullptr, sound ? m_wavPath : nullptr);
    if (SUCCEEDED(hr) && video) {
        hr = ConnectFilters(m_graph, m_captureSplitter, m_videoStatisticsFilter, nullptr, true);
        // The slots that CreateSegmentWriters could not fill are passed over. All the multiplexers
        // hang on the one video statistics filter.
        for (int i = 0; i < kDvSegmentCount && SUCCEEDED(hr); ++i)
            if (m_segmentMuxes[i] && m_segmentWriters[i]) {
                hr = ConnectFilters(m_graph, m_videoStatisticsFilter, m_segmentMuxes[i], nullptr, true);
                if (SUCCEEDED(hr))
                    hr = ConnectFilters(m_graph, m_segmentMuxes[i], m_segmentWriters[i], nullptr, true);
            }
    }
    // The wave chain is splitter, audio statistics, WavDest and writer, so the sound is counted on
    // its way as in a single file.
    if (SUCCEEDED(hr) && sound) {
        hr = ConnectFilters(m_graph, m_captureSplitter, m_audioStatisticsFilter, nullptr, true);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(m_graph, m_audioStatisticsFilter, m_wavDest, nullptr, true);
        if (SUCCEEDED(hr))
            hr = ConnectFilters(m_graph, m_wavDest, m_wavWriter, nullptr, true);
    }
    // Without sound the wave path is forgotten again.
    if (!(live.recordFlags & 0x4))
        m_wavPath[0] = 0;
    return hr;
}

// Prepares a multiplexer, a writer and a file name for each segment and tells the filters how
// large a segment may get. A null path skips its part.
HRESULT CDVController::CreateSegmentWriters(const char* capturePath, const char* wavPath)
{
    HRESULT hr = S_OK;
    m_segmentPaths.clear();
    for (int i = 0; capturePath && i < kDvSegmentCount; ++i) {
        // A fresh copy for each round, because AppendIndexLetters changes the path in place and
        // would otherwise add letters to the name before.
        char path[260];
        std::snprintf(path, sizeof path, "%s", capturePath);
        if (FAILED(MakeFilterOnce(m_graph, CLSID_AviDest, "AviDest", &m_segmentMuxes[i])) ||
            FAILED(MakeFilterOnce(m_graph, CLSID_FileWriter, "FileWriter", &m_segmentWriters[i])) ||
            !AppendIndexLetters(path, sizeof path, i))
            continue;
        (void)RemoveFile(path, false);
        hr = SetOutputFile(m_segmentWriters[i], path);
        // StopCapture goes through this list to delete the empty files and to enter the others in
        // the item.
        m_segmentPaths.emplace_back(path);
    }
    if (wavPath && m_wavWriter) {
        (void)RemoveFile(wavPath, false);
        hr = SetOutputFile(m_wavWriter, wavPath);
    }
    // Both filters are asked, and one without the interface is simply skipped.
    if (SUCCEEDED(hr))
        for (IBaseFilter* filter : {m_videoStatisticsFilter, m_limiter})
            if (IJYSegmentSize* segments = nullptr;
                SUCCEEDED(filter->QueryInterface(IID_IJYSegmentSize, reinterpret_cast<void**>(&segments)))) {
                segments->SetMaxSegmentSize(m_maxFileSize);
                segments->Release();
            }
    return hr;
}

// Joins the sound to the AVI file for a recording whose rate was not 48 kHz. When the sound is
// already attached, only the event is set.
HRESULT CDVController::ConnectRecordingBranch()
{
    if (!m_branchAttached && m_graph) {
        m_ready.Reset();
        (void)StopGraph();
        HRESULT hr = S_OK;
        // The graph is stopped above because filters cannot be connected while they run, and it is
        // started again whether or not the connection worked.
        if (m_audioStatisticsFilter && m_aviMux)
            hr = ConnectFilters(m_graph, m_audioStatisticsFilter, m_aviMux, nullptr, true);
        (void)RunGraph();
        m_branchAttached = SUCCEEDED(hr);
    }
    // Set even if the sound could not be joined, or the start request would go on waiting.
    m_ready.Set();
    return S_OK;
}

// The sample rate of the sound the splitter gives; 0 when unknown.
uint32_t CDVController::SoundRate()
{
    // Asks the audio statistics filter for the media type it has received. The filter must
    // therefore be connected to the splitter.
    IZQStatus* status = nullptr;
    if (!m_audioStatisticsFilter ||
        FAILED(m_audioStatisticsFilter->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))))
        return 0;
    AM_MEDIA_TYPE type;
    uint32_t rate = 0;
    if (SUCCEEDED(status->GetStatus(&type, nullptr, STATISTICS_STATUS_MEDIA_TYPE))) {
        // 18 bytes are the size of a WAVEFORMATEX without extra data, so the cast reads nothing
        // beyond the block.
        if (type.formattype == FORMAT_WaveFormatEx && type.cbFormat >= 18)
            rate = reinterpret_cast<const WAVEFORMATEX*>(type.pbFormat)->nSamplesPerSec;
        // The type itself lives on the stack, so only its contents are freed here, unlike in
        // BuildCaptureGraph.
        FreeMediaType(type);
    }
    status->Release();
    return rate;
}

// The order matters: the graph stops first so the files no longer grow, then the files are judged,
// then the filters go, and the overview file is closed last. A call without a recording does
// nothing, so the destructor may call it too.
HRESULT CDVController::StopCapture()
{
    if (!m_recording)
        return S_OK;
    (void)StopGraph();
    m_recording = false;
    m_ready.Reset();
    if (m_recordItem) {
        // A segment the recording never filled leaves no file behind.
        for (const std::string& path : m_segmentPaths) {
            // A missing file gives a negative size and is skipped. One of 50000 bytes is deleted
            // and one of 102400 is kept.
            const LONGLONG size = GetFileSize64(path.c_str());
            if (size >= 0 && size < kSmallestSegment)
                (void)RemoveFile(path.c_str(), false);
            else if (size >= 0)
                (void)m_recordItem->AddPhysFile(path.c_str(), 0);
        }
        m_recordItem->UpdateFileFlag();
        // From here on IsCaptureIdle answers 1.
        ReleaseInterface(m_recordItem);
    }
    // Emptied so that a later single-file recording does not enter old segments.
    m_segmentPaths.clear();
    (void)ReleasePreviewGraph();
    ReleaseRecordingFilters();
    ReleaseInterface(m_droppedFrames);
    (void)m_subFile.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE);
    return S_OK;
}

// Breaks the connections but leaves the filters in the graph, apart from the frame grabber. The
// callers remove the rest.
void CDVController::DisconnectAll()
{
    if (!m_graph)
        return;
    for (IBaseFilter* filter : {m_aviMux, m_aviWriter, m_videoStatisticsFilter, m_audioStatisticsFilter,
                                m_captureSplitter, m_limiter, m_wavDest, m_wavWriter})
        if (filter)
            (void)DisconnectFilterPins(m_graph, filter);
    for (int i = 0; i < kDvSegmentCount; ++i)
        for (IBaseFilter* filter : {m_segmentMuxes[i], m_segmentWriters[i]})
            if (filter)
                (void)DisconnectFilterPins(m_graph, filter);
    if (m_grabFilter)
        (void)DisconnectFilterPins(m_graph, m_grabFilter);
    RemoveAndReleaseFilter(m_graph, m_grabFilter);
    // Frees the device's pins, so the next preview or recording can connect to them.
    if (m_deviceFilter)
        (void)DisconnectFilterPins(m_graph, m_deviceFilter);
    // The sound is no longer joined to the multiplexer, so the mark must not outlive the
    // connection.
    m_branchAttached = false;
}

void CDVController::ReleaseRecordingFilters()
{
    // The counter interfaces belong to the filters removed below, so their references go first.
    ReleaseInterface(m_videoStatistics);
    ReleaseInterface(m_audioStatistics);
    // As for the preview, the members are cleared through their addresses, and the next recording
    // gets new filters.
    for (IBaseFilter** filter : {&m_aviMux, &m_aviWriter, &m_videoStatisticsFilter, &m_audioStatisticsFilter,
                                 &m_captureSplitter, &m_limiter, &m_wavDest, &m_wavWriter})
        RemoveFilter(m_graph, *filter);
    for (int i = 0; i < kDvSegmentCount; ++i) {
        RemoveFilter(m_graph, m_segmentMuxes[i]);
        RemoveFilter(m_graph, m_segmentWriters[i]);
    }
}

// Fills ten 32-bit words: 0 and 1 straight from the video counters, then four 64-bit values. Words
// 2 and 3 hold all bytes, 4 and 5 the sound, 6 and 7 the video, and 8 and 9 the frames. It fails
// when neither counter exists.
HRESULT CDVController::GetCaptureStatistics(uint32_t* record, long* dropped)
{
    if (!record)
        return E_POINTER;
    if (!m_videoStatistics && !m_audioStatistics)
        return E_FAIL;
    // 40 bytes are the ten words. A part without a counter stays 0.
    std::memset(record, 0, 40);
    if (m_videoStatistics) {
        uint32_t counters[10] = {};
        (void)m_videoStatistics->GetStatistics(counters);
        record[0] = counters[0];
        record[1] = counters[1];
        const uint64_t frames = Word64(counters, 4);
        // The counters know only the video data, so each frame gets a fixed extra: 30 NTSC frames
        // add 9600 bytes.
        const uint64_t bytes = Word64(counters, 2) + frames * (m_videoStandard == 1 ? kFrameExtraNtsc : kFrameExtraPal);
        SetWord64(record, 8, frames);
        SetWord64(record, 6, bytes);
        SetWord64(record, 2, bytes);
    }
    if (m_audioStatistics) {
        uint32_t counters[10] = {};
        (void)m_audioStatistics->GetStatistics(counters);
        // Multiplying by 129 and shifting by 7 adds one part in 128: 128000 bytes become 129000.
        const uint64_t audio = (Word64(counters, 2) * 129) >> 7;
        SetWord64(record, 4, audio);
        // The total already holds the video, so the sound is added to it. This step therefore has
        // to follow the video part.
        SetWord64(record, 2, Word64(record, 2) + audio);
    }
    if (dropped) {
        *dropped = 0;
        if (m_droppedFrames)
            (void)m_droppedFrames->GetNumDropped(dropped);
    }
    return S_OK;
}

// Returns 1 when the recording should end and 0 otherwise. Both are success codes, so the value
// itself has to be compared.
HRESULT CDVController::IsCaptureLimitReached()
{
    uint32_t record[10] = {};
    // The video bytes are measured against ten times the largest file size. A limit of 0 switches
    // this test off.
    if (SUCCEEDED(GetCaptureStatistics(record, nullptr)) && m_maxFileSize && Word64(record, 6) > 10 * m_maxFileSize)
        return 1;
    if (m_deviceType == ED_DEVTYPE_VCR && m_transport) {
        long mode = 0;
        (void)m_transport->get_Mode(&mode);
        // A recorder's tape that is no longer playing, for example stopped at its end, ends the
        // recording. Mode 0 means that the mode could not be read, and then the recording goes on.
        return mode == 0 || mode == ED_MODE_PLAY || mode == ED_MODE_RECORD_FREEZE ? 0 : 1;
    }
    return 0;
}

// 1 is a success code too. The item is held from the build until StopCapture, so it stands for the
// recording.
HRESULT CDVController::IsCaptureIdle() { return m_recordItem ? 0 : 1; }

// ---- status, notification and requests ---------------------------------------------------

HRESULT CDVController::GetStatus(void* value, uint64_t* size, int32_t id)
{
    if (id != 5 && id != DV_STATUS_SCENE_FLAGS)
        return E_INVALIDARG;
    if (!value)
        return E_POINTER;
    auto* word = static_cast<uint32_t*>(value);
    if (size)
        *size = 4;
    if (id == 5) {
        *word = 3;
        return S_OK;
    }
    *word |= 8;
    return E_INVALIDARG;
}

HRESULT CDVController::SetStatus(const void*, uint64_t, uint32_t id)
{
    switch (id) {
    // Sent by the dialog after it has been told of a sound rate other than 48 kHz.
    case DV_STATUS_ATTACH_RECORDING: return ConnectRecordingBranch();
    case DV_STATUS_REPAIR_SUBFILE: return RepairSubFileLength();
    // Must come before the capture is built, because BuildCaptureGraph asks IsSegmented to choose
    // its way.
    case DV_STATUS_SEGMENTED: m_segmentedRequested = true; return E_FAIL;
    default: return E_FAIL;
    }
}

HRESULT CDVController::SetStatusContext(const StatusContext* context)
{
    if (!context)
        return E_POINTER;
    // BuildCaptureGraph reports the sound rate through this callback, so it has to be set before
    // the build.
    m_statusCallback = context->sc_Callback;
    return S_OK;
}

// Ends the wait of a start request. A call that comes before the wait is kept by the event.
HRESULT CDVController::Notify()
{
    m_notification.Set();
    return S_OK;
}

HRESULT CDVController::GetTransportCapability(int32_t id, int32_t, int32_t* out, int32_t)
{
    if (!out)
        return E_POINTER;
    return id == 11 ? E_FAIL : E_NOTIMPL;
}

// Id 0 copies the video information block, so out must have room for all of it. Id 1 gives the
// tape position, as a track number for type 1 and as a time for type 2. The flag is only tested
// for null.
HRESULT CDVController::GetTransportValue(int32_t id, const int32_t* flag, void* out, int32_t type)
{
    if (!flag || !out)
        return E_POINTER;
    if (id == 0)
        return GetVideoInfo(static_cast<uint32_t*>(out));
    if (id != 1)
        return E_NOTIMPL;
    auto* position = static_cast<int32_t*>(out);
    if (type == 1)
        return GetATN(position);
    if (type != 2)
        return E_NOTIMPL;
    int32_t h = 0, m = 0, s = 0, f = 0;
    const HRESULT hr = GetTimecode(&h, &m, &s, &f);
    // One byte for each part, in plain binary and not BCD: 1:23:45:12 becomes 0x01172D0C.
    // DV_REQUEST_LOCATE takes a time apart the same way.
    if (SUCCEEDED(hr))
        *position = h << 24 | m << 16 | s << 8 | f;
    return hr;
}

// Alternates between waiting up to 20 ms and serving the thread's messages until the end or an
// abort comes.
HRESULT CDVController::WaitForNotification()
{
    // The owner window keeps working while the recording runs. The event
    // was reset when the graph was built: an end reached before this wait
    // began still ends it.
    while (!m_notification.Wait(20) && !m_aborted) {
        MSG message;
        // The null window takes in the messages of all windows of this thread. The queue is
        // emptied before the next wait.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    // An abort also sets the event, so the mark and not the event decides the result.
    return m_aborted ? E_ABORT : S_OK;
}

// The meaning of parameters and type depends on the request, so each case checks the pointers it
// needs.
HRESULT CDVController::ExecuteTransport(int32_t id, const int32_t* flag, const uintptr_t* parameters, int32_t type)
{
    switch (id) {
    case DV_REQUEST_LOCATE: {
        if (!flag || !parameters)
            return E_POINTER;
        const uint32_t value = uint32_t(parameters[0]);
        // The track search is posted to the owner window, which carries it out later. S_OK says
        // only that the message was queued.
        if (type == 1)
            return PostMessage(m_notifyWindow, WM_DV_LOCATE_ATN, WPARAM(value), 0) ? S_OK : E_FAIL;
        // A time is located at once, so this call lasts as long as SendLocate waits. The bytes are
        // hours, minutes, seconds and frames from the top.
        if (type == 2)
            return LocateTimecode(int(value >> 24), int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF));
        return E_NOTIMPL;
    }
    case DV_REQUEST_BUILD_CAPTURE:
        if (!flag || !parameters)
            return E_POINTER;
        // The parameters are the record item, an object the builder does not use, and the limit,
        // which may be null.
        return BuildCaptureGraph(reinterpret_cast<IZQRecordItem*>(parameters[0]),
                                 reinterpret_cast<IUnknown*>(parameters[1]),
                                 reinterpret_cast<const DvLimitBlock*>(parameters[2]));
    case DV_REQUEST_STOP_CAPTURE: return StopCapture();
    case DV_REQUEST_START:
        // Only a single file waits for its sound to be settled; the segmented build never sets
        // m_ready. The short waits let an abort be noticed.
        if (!IsSegmented())
            while (!m_ready.Wait(20) && !m_aborted) {}
        // The request goes on to wait for the end only with type 1, and not after an abort.
        m_waitingForNotification = type == 1 && !m_aborted;
        if (!m_waitingForNotification)
            return E_FAIL;
        return WaitForNotification();
    case DV_REQUEST_ABORT: {
        // Without a limiter there is nothing to cancel, and the waits are ended all the same.
        if (IJYLimiterArm* arm = nullptr;
            m_limiter && SUCCEEDED(m_limiter->QueryInterface(IID_IJYLimiterArm, reinterpret_cast<void**>(&arm)))) {
            arm->Cancel();
            arm->Release();
        }
        m_waitingForNotification = false;
        // Both waits of a start end, also one that has not begun yet.
        m_aborted = true;
        // The events are set after the mark, so a waiter that wakes up already sees the abort.
        m_ready.Set();
        m_notification.Set();
        return E_FAIL;
    }
    // Here type carries the preview flags.
    case DV_REQUEST_BUILD_PREVIEW: return BuildPreviewGraph(uint32_t(type), nullptr);
    case DV_REQUEST_RELEASE_PREVIEW: return ReleasePreviewGraph();
    case DV_REQUEST_POST_COMMAND:
        if (!parameters)
            return E_POINTER;
        // Like the track search, the command is only queued for the owner window.
        return PostMessage(m_notifyWindow, WM_DV_TRANSPORT_COMMAND, WPARAM(parameters[0]), 0) ? S_OK : E_FAIL;
    default: return E_NOTIMPL;
    }
}
