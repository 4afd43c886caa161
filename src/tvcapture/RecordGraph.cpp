// The controller's record graph: the capture pin through the statistics
// filter into the record sink, which hands frames and sound to the writer
// of the current preset, the sound through its own statistics filter; the
// queries a capture dialog reads while it records, and the close-down.
//
// The record item's interface comes from the capture engine's header: the
// controllers only call through it.
#include "tvcapture/RecordItemInterface.h"
#include "core/InfoException.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/UsageCounterServices.h"
#include "audio/RequesterServices.h"
#include "listeners/TvRecorderServices.h"
#include "shell/RequesterQuestions.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "export/MpegMuxExport.h"
#include "export/ZqvExport.h"
#include "import/ZQVFileInfo.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "platform/dshow/MediaTypes.h"
#include "platform/dshow/ReferenceClock.h"
#include "platform/dshow/Tees.h"
#include "tvcapture/CaptureFilters.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ExportCaptureProxy.h"
#include "tvcapture/HauppaugeWinPVR.h"
#include "tvcapture/RecordAudioFormat.h"
#include "tvcapture/RecordSink.h"

#include <cmath>
#include <cstring>

namespace {

// clang-format off
constexpr GUID kZqvRecordFormat = {0xAFA28FD6, 0x006B, 0x49B9, {0xB6, 0x75, 0xE7, 0xE4, 0xAB, 0x39, 0xCB, 0xF9}};
constexpr GUID kMpeg2VideoFormat = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
// clang-format on
constexpr HRESULT CO_E_SCM_ERROR = static_cast<HRESULT>(0x80080002u);
// The record flags the graph follows: the video preview, the sound heard
// while it records, the sound recorded.
constexpr uint32_t kRecordVideoPreview = 0x1, kRecordAudioMonitor = 0x2, kRecordAudio = 0x4;
// InitWriter flags of a recording: part tables at the end, start offset apart.
constexpr uint32_t kRecordWriterFlags = 0x800400;
constexpr uint64_t kDvdBytes = 4'700'000'000ull, kCdBytes = 650ull * 1024 * 1024;

[[noreturn]] void ThrowRecordFailure(HRESULT code, int line) { ThrowInfoException(code, "DSCaptureCtrl", line); }

// The capture's frames come on the graph clock: the writer's sync follows it.
int64_t GraphClockMs() { return GraphClockTime() / 10'000; }

// The filter's first free pin of that direction.
IPin* FreePin(IBaseFilter* filter, PIN_DIRECTION direction)
{
    IPin* pin = nullptr;
    const HRESULT hr = direction == PINDIR_INPUT ? GetInputPin(filter, &pin, TRUE)
                                                 : GetUnconnectedOutputPin(filter, &pin);
    return hr == S_OK ? pin : nullptr;
}

HRESULT ConnectDirectOrIntelligent(IGraphBuilder* graph, IPin* output, IPin* input)
{
    if (!output || !input)
        return E_FAIL;
    const HRESULT hr = graph->ConnectDirect(output, input, nullptr);
    return SUCCEEDED(hr) ? hr : graph->Connect(output, input);
}

// The output through the filter in between: output to its input, its output back.
IPin* ThroughFilter(IGraphBuilder* graph, IPin* output, IBaseFilter* filter)
{
    IPin* input = FreePin(filter, PINDIR_INPUT);
    const HRESULT hr = ConnectDirectOrIntelligent(graph, output, input);
    SafeRelease(input);
    return SUCCEEDED(hr) ? FreePin(filter, PINDIR_OUTPUT) : nullptr;
}

// The disc-capacity warning: its text, the medium's name and the adapt hint,
// the buttons to adapt or ignore, the keys of the don't-show-again choice.
constexpr UINT kDiscTooSmall = 7376, kMediumCd = 7377, kMediumDvd = 7378, kAdaptHint = 7379, kButtonAdapt = 3938,
               kButtonIgnore = 1089, kButtonOk = 2719;

// The user's answer to a recording that does not fit the disc: 1 to adapt,
// 0 not to, -1 without a text to show.
int AskDiscCapacity(double bytes, uint64_t limit, bool adaptable)
{
    const std::string format = LoadStringChecked(kDiscTooSmall);
    if (format.empty())
        return -1;
    char size[64];
    const double megabytes = bytes * 0.000001;
    if (megabytes < 1000)
        std::snprintf(size, sizeof size, "%f MB", megabytes);
    else
        std::snprintf(size, sizeof size, "%.2f GB", megabytes * 0.001);
    const std::string medium = LoadStringChecked(limit == kDvdBytes ? kMediumDvd : kMediumCd);
    char hint[512] = {};
    if (adaptable)
        std::snprintf(hint, sizeof hint, LoadStringChecked(kAdaptHint).c_str(), medium.c_str());
    char text[1024];
    std::snprintf(text, sizeof text, format.c_str(), size, medium.c_str(), hint);
    const std::string adapt = LoadStringChecked(kButtonAdapt), ignore = LoadStringChecked(kButtonIgnore),
                      ok = LoadStringChecked(kButtonOk);
    FlexRequest request{};
    request.icon = MB_ICONEXCLAMATION;
    request.text = text;
    request.buttons[0] = adaptable ? adapt.c_str() : ok.c_str();
    request.buttons[1] = adaptable ? ignore.c_str() : nullptr;
    request.rememberMode = 2;
    request.key = adaptable ? "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__ADAPT" : "DONT_SHOW_AGAIN_IDS_CAPTBR_WARN__NOADAPT";
    const int answer = GetRequesterServices().ShowFlexRequester(&request);
    return adaptable && answer == 1 ? 1 : 0;
}

// The PCM formats the pin offers.
std::vector<WAVEFORMATEX> OfferedPcmFormats(IPin* pin)
{
    std::vector<WAVEFORMATEX> offered;
    AM_MEDIA_TYPE type;
    for (int i = 0; pin->GetMediaType(i, &type) == S_OK; ++i) {
        if (type.majortype == MEDIATYPE_Audio && type.formattype == FORMAT_WaveFormatEx &&
            type.subtype == MEDIASUBTYPE_PCM && type.pbFormat && type.cbFormat >= ULONG(WAVEFORMATEX_BYTES)) {
            WAVEFORMATEX format{};
            std::memcpy(&format, type.pbFormat, WAVEFORMATEX_BYTES);
            offered.push_back(format);
        }
        FreeMediaType(type);
    }
    return offered;
}

} // namespace

bool CDirectShowController::IsZqvRecord()
{
    GUID format{};
    GetRecordFormatId(&format);
    return format == kZqvRecordFormat;
}

GUID* CDirectShowController::GetRecordFormatId(GUID* format)
{
    if (!format)
        return format;
    int32_t network = 0;
    const bool digital = SUCCEEDED(GetNetworkType(&network)) && network != 0;
    auto* writer = Writer();
    bool proxy = false;
    if (!digital)
        if (auto* face = QueryExportInterface<IUnknown>(writer, IID_IZQCaptureVideoExportProxy)) {
            face->Release();
            proxy = true;
        }
    if (digital || proxy || dynamic_cast<CMPEGMuxExport*>(writer)) {
        *format = kMpeg2VideoFormat;
    } else {
        *format = dynamic_cast<CJpegVideoExport*>(writer) ? kZqvRecordFormat : GUID_NULL;
    }
    return format;
}

void CDirectShowController::ReleaseRecordFilters()
{
    RemoveAndReleaseFilter(m_graph, m_audioTee);
    SafeRelease(m_audioStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_audioStatistics);
    if (m_dsCaptureControl)
        m_dsCaptureControl->SetWriter(nullptr);
    SafeRelease(m_dsCaptureControl);
    RemoveAndReleaseFilter(m_graph, m_dsCapture);
}

WAVEFORMATEX CDirectShowController::SetRecordWaveFormat(IPin* pin, int32_t presetRate)
{
    IAMStreamConfig* config = nullptr;
    if (FAILED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))))
        ThrowRecordFailure(E_FAIL, __LINE__);
    const std::vector<WAVEFORMATEX> offered = OfferedPcmFormats(pin);
    WAVEFORMATEX current = offered.empty() ? WAVEFORMATEX{} : offered.front();
    AM_MEDIA_TYPE* type = nullptr;
    if (SUCCEEDED(config->GetFormat(&type)) && type && type->formattype == FORMAT_WaveFormatEx && type->pbFormat &&
        type->cbFormat >= ULONG(WAVEFORMATEX_BYTES))
        std::memcpy(&current, type->pbFormat, WAVEFORMATEX_BYTES);
    if (type)
        DeleteMediaType(type);
    const WAVEFORMATEX wanted = WantedRecordWaveFormat(current, presetRate);
    const RecordAudioFormatCheck check = CheckRecordAudioFormat(
        offered, wanted, m_audioDeviceCode == AUDIO_OF_VIDEO_DEVICE, GetTvRecorderServices().IsRecorderMode());
    if (check.message) {
        const std::string ok = LoadStringChecked(kButtonOk);
        const std::string key = BuildHideKeyFromSource(__FILE__, __LINE__);
        FlexRequest request{};
        request.icon = MB_ICONEXCLAMATION;
        request.text = check.text.c_str();
        request.buttons[0] = ok.c_str();
        request.rememberMode = 2;
        request.key = key.c_str();
        GetRequesterServices().ShowFlexRequester(&request);
    }
    if (FAILED(check.code)) {
        config->Release();
        ThrowRecordFailure(check.code, __LINE__);
    }
    AM_MEDIA_TYPE set{};
    HRESULT hr = MakePcmMediaType(wanted, &set);
    if (SUCCEEDED(hr))
        hr = config->SetFormat(&set);
    FreeMediaType(set);
    config->Release();
    if (FAILED(hr))
        ThrowRecordFailure(hr, __LINE__);
    return wanted;
}

// The colour format the capture pin delivers, which the writer receives.
GUID CDirectShowController::CapturePinSubtype()
{
    VideoFormatRecord format{};
    GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    return format.mediaType.subtype;
}

// The colours "Video" receives: the capture pin's, or a converter's in between.
GUID CDirectShowController::RecordedSubtype()
{
    IPin* video = nullptr;
    AM_MEDIA_TYPE type{};
    const bool connected = FindPinByName(m_dsCapture, &video, u"Video") == S_OK && video &&
                           SUCCEEDED(video->ConnectionMediaType(&type));
    SafeRelease(video);
    const GUID subtype = connected ? type.subtype : CapturePinSubtype();
    FreeMediaType(type);
    return subtype;
}

// The pin the recording takes its sound from: the audio capture pin, else
// the audio preview pin, else the audio capture filter's first free output.
IPin* CDirectShowController::RecordSoundSource()
{
    for (IPin* pin : {m_audioCapturePin, m_audioPreviewPin})
        if (pin) {
            pin->AddRef();
            return pin;
        }
    return m_audioCaptureFilter ? FreePin(m_audioCaptureFilter, PINDIR_OUTPUT) : nullptr;
}

// The sound from its source through the statistics filter (left out when it
// takes none) into "Audio"; heard as it records, an audio tee in front of
// "Audio" feeds the renderer too.
HRESULT CDirectShowController::ConnectRecordSound(IPin* source, bool monitor)
{
    IPin* input = FreePin(m_audioStatistics, PINDIR_INPUT);
    HRESULT hr = ConnectDirectOrIntelligent(m_graph, source, input);
    SafeRelease(input);
    if (FAILED(hr) && m_audioCaptureFilter)
        hr = ConnectFilters(m_graph, m_audioCaptureFilter, m_audioStatistics, nullptr, TRUE);
    IPin* output = SUCCEEDED(hr) ? FreePin(m_audioStatistics, PINDIR_OUTPUT) : nullptr;
    if (!output) {
        source->AddRef();
        output = source;
    }
    IPin* audio = nullptr;
    FindPinByName(m_dsCapture, &audio, u"Audio");
    if (monitor && SUCCEEDED(AddFilterByCLSID(m_graph, CLSID_SmartTee, &m_audioTee, "SmartTee Audio"))) {
        IPin* teeOutput = ThroughFilter(m_graph, output, m_audioTee);
        SafeRelease(output);
        output = teeOutput;
    }
    hr = output && audio
             ? (output == source ? m_graph->ConnectDirect(output, audio, nullptr) : m_graph->Connect(output, audio))
             : E_FAIL;
    SafeRelease(output);
    SafeRelease(audio);
    if (SUCCEEDED(hr) && m_audioTee && SUCCEEDED(AddAudioRenderer()))
        ConnectFilters(m_graph, m_audioTee, m_audioRenderer, nullptr, TRUE);
    return hr;
}

HRESULT CDirectShowController::ConnectRecordVideo(int32_t presetType, const RecordItemBaseInfo& info,
                                                  const GUID& colour, const std::vector<int32_t>& modes, bool direct)
{
    SafeRelease(m_videoStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_videoStatistics);
    ReleaseRecordFilters();
    if (FAILED(AddFilterByCLSIDRegistering(m_graph, "DSCapture", CLSID_DSCapture, &m_dsCapture, u"DSCapture",
                                           reinterpret_cast<void**>(&m_dsCaptureControl), IID_IDSCaptureControl)) ||
        !m_dsCaptureControl)
        return CO_E_SCM_ERROR;
    m_dsCaptureControl->SetWriter(Writer());
    if (presetType == PRESET_TYPE_ZQV)
        for (const GUID& subtype : {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12, kMediaSubtypeI420})
            m_dsCaptureControl->AddAcceptedSubtype(subtype);
    else if (presetType == PRESET_TYPE_ANALOG_TO_MPEG || presetType == PRESET_TYPE_CAPTURE_PROXY)
        for (const GUID& subtype : {MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2, kMediaSubtypeI420})
            m_dsCaptureControl->AddAcceptedSubtype(subtype);
    m_recordPath = info.filePath;

    IPin* video = nullptr;
    FindPinByName(m_dsCapture, &video, u"Video");
    // A video port previews on its own pin; other devices share the capture
    // pin's pictures through the tee.
    const bool videoPort = m_videoPortPreview && m_previewPin;
    HRESULT connected = video ? m_graph->Connect(m_capturePin, video) : E_FAIL;
    if (SUCCEEDED(connected) && !videoPort)
        connected = InsertSmartTee(video);
    if (FAILED(connected) && (videoPort || !dynamic_cast<CHauppaugeWinPVR*>(this))) {
        DisconnectPinAndPeer(m_graph, m_capturePin);
        RemoveAndReleaseFilter(m_graph, m_smartTee);
        connected = m_builder
                        ? m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, nullptr, m_deviceFilter, nullptr, m_dsCapture)
                        : E_FAIL;
    }
    if (FAILED(connected)) {
        SafeRelease(video);
        LogPrintf(1, "DShow RECORD graph: CAP PIN DID NOT CONNECT!!\n");
        SaveGraphFile(m_graph, u"DShow_Record_Graph.grf");
        m_recordFileName.clear();
        return connected;
    }
    InsertVideoStatistics(video);
    SafeRelease(video);
    if (!(info.recordFlags & kRecordVideoPreview))
        return S_OK;
    IPin* previewPin = nullptr;
    if (videoPort) {
        m_previewPin->AddRef();
        previewPin = m_previewPin;
    } else if (m_smartTee) {
        previewPin = FreePin(m_smartTee, PINDIR_OUTPUT);
    }
    VideoFormatRecord format{};
    GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    const RECT captured{0, 0, format.info.bmiHeader.biWidth, std::abs(format.info.bmiHeader.biHeight)};
    const RECT& frame = videoPort && !IsRectEmpty(&m_previewRect) ? m_previewRect : captured;
    const GUID& subtype = videoPort ? MEDIASUBTYPE_Overlay : colour;
    bool shown = false;
    for (const int32_t mode : modes)
        if (previewPin && SUCCEEDED(ConnectVideoRenderer(&m_previewRenderer, mode, m_graph, previewPin, &subtype,
                                                         &frame, 4.0 / 3.0, direct ? 1 : 0))) {
            shown = true;
            break;
        }
    // A renderer that takes more than one picture gets the tee's other output too.
    if (shown && !videoPort)
        (void)ConnectFilterToVideoModeRenderer(m_graph, m_smartTee, m_previewRenderer, nullptr, FALSE);
    SafeRelease(previewPin);
    return shown ? S_OK : S_FALSE;
}

// "SmartTee Video" between the capture pin and "Video": both taken apart
// (a converter that intelligent connect put between them leaves the graph),
// the capture pin into the tee, the tee's first output into "Video".
HRESULT CDirectShowController::InsertSmartTee(IPin* video)
{
    HRESULT hr = AddFilterByCLSID(m_graph, CLSID_SmartTee, &m_smartTee, "SmartTee Video");
    if (FAILED(hr))
        return hr;
    IPin* fed = nullptr;
    PIN_INFO between{};
    if (m_capturePin->ConnectedTo(&fed) == S_OK && SUCCEEDED(fed->QueryPinInfo(&between)) &&
        between.pFilter != m_dsCapture)
        m_graph->RemoveFilter(between.pFilter);
    SafeRelease(between.pFilter);
    SafeRelease(fed);
    m_graph->Disconnect(m_capturePin);
    m_graph->Disconnect(video);
    IPin* teeOutput = ThroughFilter(m_graph, m_capturePin, m_smartTee);
    hr = teeOutput ? m_graph->ConnectDirect(teeOutput, video, nullptr) : E_FAIL;
    SafeRelease(teeOutput);
    return hr;
}

// "Statistics AVI" in front of "Video": the pin feeding it goes into the
// statistics filter, whose output feeds "Video"; without the filter the
// feeding pin stays where it was.
void CDirectShowController::InsertVideoStatistics(IPin* video)
{
    IPin* feeding = nullptr;
    if (video->ConnectedTo(&feeding) != S_OK || !feeding)
        return;
    if (SUCCEEDED(AddFilterByCLSIDRegistering(m_graph, "jymultee", CLSID_JYStatisticsFilter, &m_videoStatistics,
                                              u"Statistics AVI", reinterpret_cast<void**>(&m_videoStatisticsControl),
                                              IID_IJYStatisticsControl))) {
        m_graph->Disconnect(feeding);
        m_graph->Disconnect(video);
        IPin* input = FreePin(m_videoStatistics, PINDIR_INPUT);
        IPin* passed = input && SUCCEEDED(m_graph->ConnectDirect(feeding, input, nullptr))
                           ? FreePin(m_videoStatistics, PINDIR_OUTPUT)
                           : nullptr;
        if (!passed || FAILED(m_graph->ConnectDirect(passed, video, nullptr))) {
            DisconnectPinAndPeer(m_graph, feeding);
            m_graph->ConnectDirect(feeding, video, nullptr);
        }
        SafeRelease(passed);
        SafeRelease(input);
    }
    feeding->Release();
}

HRESULT CDirectShowController::SetupRecord(IZQRecordItem* item, uint32_t, uint32_t)
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    if (!item)
        return E_POINTER;
    m_startAdjusted = false;
    m_insertedStartFrames = 0;
    m_splitSize = 0;
    RecordItemBaseInfo* live = nullptr;
    if (HRESULT hr = item->GetBaseInfo(&live); FAILED(hr) || !live)
        return FAILED(hr) ? hr : E_FAIL;
    RecordItemBaseInfo info = *live;
    if (HRESULT hr = item->SetFlag4(); FAILED(hr))
        return hr;
    // The sound's overview beside the recording (none for a recording without sound).
    if (info.recordFlags & kRecordAudio)
        (void)m_subFile.OpenSubFile(info.filePath);
    const CCapturePresetData* preset = CurrentPresetData();
    if (!preset)
        return E_FAIL;
    if (preset->type == PRESET_TYPE_CAPTURE_PROXY && !IsEncoderAvailable())
        return E_FAIL;
    if (preset->type == PRESET_TYPE_ZQV)
        GetUsageCounterServices().CountUse("ExportZQV", "MODULES", 0, 1, 1);
    else if (preset->type == PRESET_TYPE_ANALOG_TO_MPEG)
        GetUsageCounterServices().CountUse("ExportAnalog2MPEG", "MODULES", 0, 1, 1);
    if (!m_graph || !m_capturePin || !m_writer)
        return E_FAIL;
    // A video port's pictures reach the screen only through its preview.
    MarkVideoPortPreview();
    if (IsVideoPortDevice())
        info.recordFlags |= kRecordVideoPreview;
    if (m_previewRenderer) {
        RemoveVideoModeRenderer(m_graph, m_previewRenderer);
        SafeRelease(m_previewRenderer);
    }
    HRESULT result = S_OK;
    try {
        FormatInfo writerInfo = MakeFormatInfo(VSI_ALL);
        // The colour formats in the writer's order, each set on the capture pin
        // when the device offers it; the first whose graph connects records.
        // The first round tries every format, the second only those the device
        // takes, its preview through intelligent connect.
        std::vector<GUID> colours;
        GetWriterColorFormats(&colours, 0);
        if (colours.empty())
            colours.push_back(CapturePinSubtype()); // a writer without a wish: the pin's own
        std::vector<int32_t> modes;
        GetPreviewVideoModes(&modes);
        bool found = false;
        for (int attempt = 0; attempt < 2 && !found; ++attempt)
            for (size_t k = 0; k < colours.size() && !found; ++k) {
                if (!ApplyFormatRequest(colours[k]) && k + 1 != colours.size() && attempt != 0)
                    continue;
                LogPrintf(1, "DShow BEFORE RECORD graph:\n");
                SaveGraphFile(m_graph, u"DShow_Before_Record_Graph.grf");
                writerInfo = MakeFormatInfo(VSI_ALL);
                if (HRESULT hr = Writer()->GetFormatInfo(&writerInfo, nullptr); FAILED(hr))
                    ThrowRecordFailure(hr, __LINE__);
                const HRESULT tried = ConnectRecordVideo(preset->type, info, colours[k], modes, attempt == 0);
                if (FAILED(tried))
                    ThrowRecordFailure(tried, __LINE__);
                found = tried == S_OK;
                if (!found)
                    DisconnectGraph();
            }
        if (!found)
            ThrowRecordFailure(E_FAIL, __LINE__);

        // The sound through its statistics filter into "Audio", and through
        // the audio tee to the renderer too when it is heard as it records.
        WAVEFORMATEX wave{};
        const bool withAudio = (info.recordFlags & kRecordAudio) &&
                               (m_audioCapturePin || m_audioPreviewPin || m_audioCaptureFilter);
        if (withAudio) {
            if (FAILED(AddFilterByCLSIDRegistering(
                    m_graph, "jymultee", CLSID_JYStatisticsFilter, &m_audioStatistics, u"Statistics WAVE",
                    reinterpret_cast<void**>(&m_audioStatisticsControl), IID_IJYStatisticsControl)))
                ThrowRecordFailure(E_FAIL, __LINE__);
            IPin* source = RecordSoundSource();
            if (!source)
                ThrowRecordFailure(E_FAIL, __LINE__);
            try {
                wave = SetRecordWaveFormat(source, preset->sampleRate);
            } catch (const CInfoException&) {
                source->Release();
                throw;
            }
            m_recordWaveFormat = wave;
            const HRESULT audioConnected = ConnectRecordSound(source, (info.recordFlags & kRecordAudioMonitor) != 0);
            source->Release();
            if (FAILED(audioConnected))
                ThrowRecordFailure(audioConnected, __LINE__);
            FeedOverviewWriter();
            m_audioRecordFrequency = wave.nSamplesPerSec;
            m_correctedWaveFrequency = wave.nSamplesPerSec;
        }

        m_recordFileName = info.filePath;
        // Our record items name no split size: a recording goes on in a new
        // file where the largest file its volume holds would end (the FAT
        // limits, or [Video] MaxFileSizeInMegaByte), as the encoder cards' do.
        m_splitSize = GetMaxFileSizeForPath(m_recordFileName.c_str());
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biPlanes = 1;
        header.biWidth = writerInfo.vsi_Rect.right - writerInfo.vsi_Rect.left;
        header.biHeight = writerInfo.vsi_Rect.bottom - writerInfo.vsi_Rect.top;
        header.biBitCount = 24;
        header.biSizeImage = DWORD(((header.biWidth * 3 + 3) & ~3) * header.biHeight);
        // The packed colours the writer takes as they come, the PVR card's always YUY2.
        GUID writerSubtype = dynamic_cast<CHauppaugeWinPVR*>(this) ? MEDIASUBTYPE_YUY2 : RecordedSubtype();
        if (writerSubtype == MEDIASUBTYPE_YV12 || writerSubtype == MEDIASUBTYPE_YUY2) {
            const bool yv12 = writerSubtype == MEDIASUBTYPE_YV12;
            header.biCompression = yv12 ? FOURCC_YV12 : FOURCC_YUY2;
            header.biBitCount = yv12 ? 12 : 16;
            header.biSizeImage = DWORD(
                GetImageSizeForFormat(header.biCompression, header.biWidth, header.biHeight, true));
        }

        if (auto* splitter = QueryExportInterface<IZQExportFileSplitter>(m_writer, IID_IZQExportFileSplitter)) {
            splitter->SetMaxFileSize(m_splitSize, 0);
            splitter->Release();
        }
        auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
        if (zqv && withAudio) {
            m_correctedWaveFrequency = m_audioRecordFrequency;
            ReadCorrectAudioSampleRateFromINI();
            zqv->SetAndRewriteSampleRate(int32_t(std::lround(m_correctedWaveFrequency)));
            LogPrintf(1, "SetAndRewriteSampleRate (%f)", m_correctedWaveFrequency);
        }
        const int64_t samplesPerFrame = writerInfo.vsi_FrameRate > 0
                                            ? int64_t(m_audioRecordFrequency / writerInfo.vsi_FrameRate)
                                            : 0;
        if (HRESULT hr = Writer()->InitWriter(m_recordFileName.c_str(), &header, samplesPerFrame,
                                              withAudio ? &wave : nullptr, kRecordWriterFlags);
            FAILED(hr))
            ThrowRecordFailure(hr, __LINE__);

        VideoFormatRecord format{};
        GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
        const bool ntsc = m_videoStandard == 1 || m_videoStandard == 2 || m_videoStandard == 4 ||
                          m_videoStandard == 0x800;
        m_syncFrameRate = FrameRateFromDuration(format.info.AvgTimePerFrame ? format.info.AvgTimePerFrame
                                                : ntsc                      ? 333667
                                                                            : 400000);
        if (zqv) {
            uint32_t mode = m_syncMode;
            if (!QueryExportInterface<IUnknown>(m_videoStatistics, IID_IJYRecordStatistics))
                mode ^= 1;
            else
                m_videoStatistics->Release(); // the interface asked for above
            zqv->SetJitterClock(&GraphClockMs);
            zqv->SetJitterParams(mode, m_syncFrameRate);
        }
    } catch (const CInfoException& failure) {
        result = failure.GetResult();
    }
    SetupMediaEvents();
    LogPrintf(1, "DShow RECORD graph:\n");
    SaveGraphFile(m_graph, u"DShow_Record_Graph.grf");
    if (SUCCEEDED(result)) {
        item->AddRef();
        SafeRelease(m_recordItem);
        m_recordItem = item;
        SwitchButtonLight(true);
        LogPrintf(1, "setup record (%s)", m_deviceName.c_str());
    }
    return result;
}

HRESULT CDirectShowController::StopRecord()
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    if (!m_graph)
        return E_FAIL;
    SwitchButtonLight(false);
    (void)m_subFile.CloseSubFile(CSubFileWriter::LENGTH_FROM_WAVE);
    SafeRelease(m_audioStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_audioStatistics);
    SafeRelease(m_videoStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_videoStatistics);
    ReleaseRecordFilters();
    SafeRelease(m_mediaEvent);
    const HRESULT hr = DisconnectGraph();
    if (SUCCEEDED(hr) && m_previewRenderer) {
        RemoveVideoModeRenderer(m_graph, m_previewRenderer);
        SafeRelease(m_previewRenderer);
    }
    SafeRelease(m_recordItem);
    return hr;
}

HRESULT CDirectShowController::GetWriterFileCount(int32_t* count)
{
    if (!m_writer || !count)
        return E_POINTER;
    auto* splitter = QueryExportInterface<IZQExportFileSplitter>(m_writer, IID_IZQExportFileSplitter);
    if (!splitter)
        return E_NOINTERFACE;
    uint32_t files = 0;
    const HRESULT hr = splitter->GetFileCount(&files);
    splitter->Release();
    *count = int32_t(files);
    return hr;
}

HRESULT CDirectShowController::GetRecordFileCount(int32_t* count)
{
    if (!count)
        return E_POINTER;
    if (SUCCEEDED(GetWriterFileCount(count)))
        return S_OK;
    *count = m_recordFileName.empty() ? 0 : 1;
    return *count ? S_OK : E_FAIL;
}

HRESULT CDirectShowController::GetRecordFilePath(int32_t index, std::string* path)
{
    if (!path)
        return E_POINTER;
    path->clear();
    if (auto* splitter = QueryExportInterface<IZQExportFileSplitter>(m_writer, IID_IZQExportFileSplitter)) {
        char name[260] = {};
        uint32_t size = sizeof name;
        uint64_t value = 0;
        const HRESULT hr = splitter->GetPartFileInfo(uint32_t(index), &value, name, &size);
        splitter->Release();
        if (SUCCEEDED(hr))
            *path = name;
        return hr;
    }
    if (index == 0 && !m_recordFileName.empty()) {
        *path = m_recordFileName;
        return S_OK;
    }
    return E_FAIL;
}

HRESULT CDirectShowController::GetRecordPosition(int64_t* position, int64_t* lostFrames)
{
    if (!position || !lostFrames)
        return E_POINTER;
    if (!m_dsCapture)
        return E_FAIL;
    if (m_dsCaptureControl && m_writer) {
        uint32_t lost = 0;
        *lostFrames = SUCCEEDED(GetDroppedFrameCount(&lost)) ? lost : 0;
        // The multiplexer's position is the bytes written to all its parts
        // since the start, what the dialog shows and takes off the free space.
        if (auto* multiplexer = dynamic_cast<CMPEGMuxExport*>(m_writer)) {
            uint64_t written = 0;
            multiplexer->GetWrittenBytes(&written);
            *position = int64_t(written);
        } else {
            m_dsCaptureControl->GetRecordPosition(position, 0);
        }
        if (!m_startAdjusted)
            ApplyRendererFrameOffset();
        return S_OK;
    }
    uint32_t record[10] = {};
    if (m_videoStatisticsControl)
        m_videoStatisticsControl->GetStatistics(record);
    std::memcpy(position, record + 2, sizeof *position);
    *lostFrames = 0;
    return S_OK;
}

HRESULT CDirectShowController::GetDroppedFrameCount(uint32_t* count)
{
    if (!count)
        return E_INVALIDARG;
    if (!m_writer)
        return E_POINTER;
    if (auto* proxy = QueryExportInterface<IZQCaptureVideoExportProxy>(m_writer, IID_IZQCaptureVideoExportProxy)) {
        int64_t skipped = 0;
        const HRESULT hr = proxy->GetSkippedFrames(&skipped);
        proxy->Release();
        *count = uint32_t(skipped);
        return hr;
    }
    *count = uint32_t(GetSyncDroppedFrames());
    return S_OK;
}

// A frame the device lost on the clock leaves its number out at the sink,
// and the ZQV writer repeats the picture before it in its place: one frame
// lost and one put in for the sync, beside those the writer's own jitter
// correction drops and inserts.
int64_t CDirectShowController::SinkSkippedFrames()
{
    int64_t skipped = 0;
    if (!m_dsCaptureControl || FAILED(m_dsCaptureControl->GetSkippedFrameCount(&skipped)))
        return 0;
    return skipped;
}

int64_t CDirectShowController::GetSyncDroppedFrames()
{
    auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
    return zqv ? int64_t(zqv->DroppedFrames()) + SinkSkippedFrames() : 0;
}

int64_t CDirectShowController::GetSyncInsertedFrames()
{
    auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
    return zqv ? int64_t(zqv->InsertedFrames()) + SinkSkippedFrames() : 0;
}

HRESULT CDirectShowController::HasZqvWriterOutput()
{
    if (!m_writer)
        return E_POINTER;
    auto* zqv = dynamic_cast<CJpegVideoExport*>(Writer());
    if (!zqv)
        return S_OK;
    return zqv->VideoFramesWritten() > 0 ? S_OK : E_FAIL;
}

int CDirectShowController::IsRecordingActive()
{
    if (!m_writer || !m_dsCapture)
        return 0;
    // The ZQV writer records until its file is closed, which outlasts the graph's stop.
    if (!dynamic_cast<CJpegVideoExport*>(Writer()))
        return IsGraphRunning() ? 1 : 0;
    CZQVFileInfo* file = WrittenZqvFile();
    if (!file)
        return 0;
    file->Release();
    return 1;
}

CZQVFileInfo* CDirectShowController::WrittenZqvFile()
{
    auto* zqv = m_dsCapture ? dynamic_cast<CJpegVideoExport*>(Writer()) : nullptr;
    return zqv ? zqv->OpenFileInfo() : nullptr;
}

uint32_t CDirectShowController::GetWrittenFrameTableSize()
{
    CZQVFileInfo* file = WrittenZqvFile();
    if (!file)
        return 0;
    const auto size = uint32_t(file->FrameTableSize());
    file->Release();
    return size;
}

int CDirectShowController::HasWrittenFrames()
{
    CZQVFileInfo* file = WrittenZqvFile();
    if (!file)
        return 0;
    const bool written = file->NumVideoFrames() > 1;
    file->Release();
    return written ? 1 : 0;
}

HRESULT CDirectShowController::GetAudioStatistics(CaptureStatistics* statistics)
{
    if (statistics && m_audioStatisticsControl)
        m_audioStatisticsControl->GetStatistics(statistics->words);
    return S_OK;
}

int CDirectShowController::CheckDiscCapacity(double seconds, int silent)
{
    if (seconds < 300)
        return 1;
    const CCapturePresetData* preset = CurrentPresetData();
    if (!preset)
        ThrowRecordFailure(E_FAIL, __LINE__);
    uint64_t limit = 0;
    if (preset->Number() == PRESET_MPEG_DVD)
        limit = kDvdBytes;
    else if (preset->Number() == PRESET_MPEG_VCD || preset->Number() == PRESET_MPEG_SVCD)
        limit = kCdBytes;
    else
        return 1;
    if (!m_writer)
        ThrowRecordFailure(E_FAIL, __LINE__);
    auto* bitrate = QueryExportInterface<IZQBitrateInfoAndControl>(m_writer, IID_IZQBitrateInfoAndControl);
    if (!bitrate)
        ThrowRecordFailure(E_NOINTERFACE, __LINE__);
    uint32_t video = 0, videoDefault = 0, minimum = 0, maximum = 0, audio = 0, audioDefault = 0;
    HRESULT hr = bitrate->GetBitrate(&video, &videoDefault, &minimum, &maximum, 2);
    // The encoders answer only with every value asked for, the audio's limits too.
    uint32_t audioMinimum = 0, audioMaximum = 0;
    if (SUCCEEDED(hr))
        hr = bitrate->GetBitrate(&audio, &audioDefault, &audioMinimum, &audioMaximum, 1);
    if (FAILED(hr)) {
        bitrate->Release();
        ThrowRecordFailure(hr, __LINE__);
    }
    int result = 1;
    const double size = (double(video) + audio) * 1.08 * seconds / 8;
    if (video && minimum && size > double(limit)) {
        const bool adaptable = (double(minimum) + audio) * 1.08 * seconds / 8 <= double(limit);
        // A silent check adapts whenever it can; otherwise the user decides.
        const int answer = silent ? int(adaptable) : AskDiscCapacity(size, limit, adaptable);
        if (answer < 0) {
            bitrate->Release();
            ThrowRecordFailure(E_FAIL, __LINE__);
        }
        if (answer == 1) {
            const double adapted = double(limit) / 1.08 / seconds * 8 - audio;
            if (adapted < minimum || adapted > maximum) {
                bitrate->Release();
                ThrowRecordFailure(E_FAIL, __LINE__);
            }
            const auto rate = uint32_t(adapted);
            hr = bitrate->SetBitrate(&rate, 2);
            if (FAILED(hr)) {
                bitrate->Release();
                ThrowRecordFailure(hr, __LINE__);
            }
            result = 0;
        }
    }
    bitrate->Release();
    return result;
}
