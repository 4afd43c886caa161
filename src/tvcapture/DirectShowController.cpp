/*
 * Drives one capture device through a DirectShow graph: it reads and sets the pins' picture
 * formats, lists what the device can deliver, and builds and takes down the preview. SetupPreview
 * is the main path: for each colour format it has ApplyFormatRequest find and set a picture
 * format, takes the output of the device or of the DV decoder, and tries the renderer modes until
 * one connects. Format requests are answered from tables filled when first needed, and
 * m_currentFormat carries the capture pin's format between the steps. DisconnectGraph clears what
 * hangs below the device but keeps the device filter, which goes only when CloseVideoDevice closes
 * everything.
 */
#include "tvcapture/DirectShowController.h"
#include "tvcapture/RecordItemInterface.h"

#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "core/UsageCounterServices.h"
#include "monitor/VideoModeCreation.h"
#include "platform/dshow/ScreenCaptureSource.h"
#include "platform/dshow/Tees.h"
#include "tvcapture/CaptureControllerFactory.h"
#include "pictures/VideoStreamFrameConverter.h"
#include "tvcapture/DShowHelpers.h"
#include "tvcapture/DvFilters.h"
#include "tvcapture/RecordSink.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kScreenCaptureNameUpper = "ORVEX SCREEN CAPTURE";

// A pin's stream configuration, with a reference; null when it has none.
IAMStreamConfig* StreamConfigOf(IPin* pin)
{
    IAMStreamConfig* config = nullptr;
    // A null pin gives null as well, so the helpers built on this one can be called for a pin the
    // device does not have.
    if (pin && FAILED(pin->QueryInterface(IID_IAMStreamConfig, reinterpret_cast<void**>(&config))))
        config = nullptr;
    return config;
}

// The pin's current format (DeleteMediaType frees it); null when it cannot be read.
AM_MEDIA_TYPE* CurrentPinFormat(IPin* pin)
{
    IAMStreamConfig* config = StreamConfigOf(pin);
    AM_MEDIA_TYPE* type = nullptr;
    if (config && FAILED(config->GetFormat(&type)))
        type = nullptr;
    SafeRelease(config);
    return type;
}

// Nothing happens for a pin without a stream configuration.
void SetPinFormat(IPin* pin, AM_MEDIA_TYPE* type)
{
    if (IAMStreamConfig* config = StreamConfigOf(pin)) {
        config->SetFormat(type);
        config->Release();
    }
}

// The pin's current format into the record; false when it cannot be read.
bool StorePinFormat(IPin* pin, VideoFormatRecord* record)
{
    AM_MEDIA_TYPE* type = CurrentPinFormat(pin);
    if (!type)
        return false;
    StoreVideoFormat(*type, record);
    DeleteMediaType(type);
    return true;
}

// The header of a plain video-info format, null for any other.
VIDEOINFOHEADER* PlainVideoInfo(AM_MEDIA_TYPE& type)
{
    // A VIDEOINFOHEADER2 block must not pass here: it has further fields before its bitmap header,
    // so this cast would read the picture size from the wrong place.
    return type.formattype == FORMAT_VideoInfo && type.pbFormat && type.cbFormat >= sizeof(VIDEOINFOHEADER)
               ? reinterpret_cast<VIDEOINFOHEADER*>(type.pbFormat)
               : nullptr;
}

// The picture's bytes, rows padded to four, as the image and sample size.
void SetImageSize(AM_MEDIA_TYPE& type)
{
    // The result is used without a check, so callers must have found a plain video-info block
    // first.
    BITMAPINFOHEADER& bitmap = PlainVideoInfo(type)->bmiHeader;
    // At 350 x 288 and 24 bits a row has 1050 bytes, padded to 1052, which makes 302976 in all.
    // The height's sign is dropped because a negative height only marks a top-down picture.
    bitmap.biSizeImage = DWORD(((bitmap.biWidth * bitmap.biBitCount / 8 + 3) & ~3) * std::abs(bitmap.biHeight));
    type.lSampleSize = bitmap.biSizeImage;
}

void WarnReferenceCount(const char* operation, const char* name, LONG count)
{
    TracePrintf("\n### CZQUnknown::%s[%s] - Wrong reference count(m_lRefCount=%d)!\n", operation, name ? name : "",
                int(count));
}

} // namespace

// The capture pin as the format probe reads and sets it.
class CDirectShowController::CapturePinFormats final : public CaptureFormatPin {
public:
    explicit CapturePinFormats(CDirectShowController& controller) : m_controller(controller) {}
    bool GetVideoFormat(VideoFormatRecord* record) override
    {
        m_controller.GetVideoFormat(record, VIDEO_FORMAT_CAPTURE_PIN);
        return true;
    }
    bool SetVideoFormat(REFGUID subtype, const VideoFormatRecord& record) override
    {
        return SUCCEEDED(m_controller.SetVideoFormat(subtype, VIDEO_FORMAT_CAPTURE_PIN, 0, record));
    }

private:
    CDirectShowController& m_controller;
};

CDirectShowController::CDirectShowController(const char* name, IUnknown* outer, HRESULT* result)
    : m_name(name), m_outer(outer)
{
    // A function-local static is set up once, so the first controller made registers the filter
    // classes and later ones skip it. The comma expression runs the three calls in order and
    // yields true.
    static const bool filtersEntered = (RegisterCaptureFilterModules(), RegisterRecordSinkModule(),
                                        RegisterDvFilterClasses(), true);
    (void)filtersEntered;
    SetCaptureRecorderFlag(0);
    if (m_outer)
        m_outer->AddRef();
    if (result)
        *result = S_OK;
}

CDirectShowController::~CDirectShowController()
{
    CloseChannelPage();
    if (m_channelStore)
        m_channelStore->DetachDevice(static_cast<IZQTuner*>(this));
    // The graph is stopped and the preview taken down while the filters are still held; the
    // references below are let go only after that.
    StopGraph();
    StopPreview();
    UnloadButtonModule();
    SafeRelease(m_previewRenderer);
    SafeRelease(m_dvDecoder);
    SafeRelease(m_audioRenderer);
    SafeRelease(m_audioTee);
    SafeRelease(m_writer);
    SafeRelease(m_recordItem);
    ReleaseAudioDevice();
    SafeRelease(m_outer);
}

HRESULT CDirectShowController::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == IID_IZQStatus || iid == IID_IUnknown)
        *object = static_cast<IZQCaptureController*>(this);
    else if (iid == IID_IZQTuner)
        *object = static_cast<IZQTuner*>(this);
    if (*object) {
        AddRef();
        return S_OK;
    }
    if (!m_outer || FAILED(m_outer->QueryInterface(iid, object)) || !*object) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CDirectShowController::AddRef()
{
    const LONG count = ++m_references;
    if (count <= 0) {
        WarnReferenceCount("AddRef()", m_name, count);
        return ULONG(-1);
    }
    return ULONG(count);
}

ULONG CDirectShowController::Release()
{
    const LONG count = --m_references;
    if (count < 0) {
        WarnReferenceCount("Release()", m_name, count);
        return ULONG(-1);
    }
    if (count == 0)
        delete this;
    return ULONG(count);
}

HRESULT CDirectShowController::GetStatus(void*, uint64_t*, int32_t) { return E_NOTIMPL; }

HRESULT CDirectShowController::SetStatus(const void* data, uint64_t size, uint32_t flags)
{
    // Only the screen capture source takes values this way; its capture pin interprets them, and
    // for other devices the call is not implemented.
    if (!IsScreenCaptureDevice() || !m_capturePin)
        return E_NOTIMPL;
    IScreenCaptureConfig* config = nullptr;
    if (FAILED(m_capturePin->QueryInterface(IID_IScreenCaptureConfig, reinterpret_cast<void**>(&config))) || !config)
        return E_NOTIMPL;
    const HRESULT hr = config->SetScreenCaptureParam(data, size, flags);
    config->Release();
    return hr;
}

HRESULT CDirectShowController::SetStatusContext(const StatusContext* context)
{
    if (!context)
        return E_POINTER;
    m_statusCallback = context->sc_Callback;
    // A null callback replaces the controller's own pointer, but the sub-file keeps the sink it
    // was last given.
    if (m_statusCallback)
        m_subFile.SetStatusSink(m_statusCallback);
    // The size field doubles as a message here: this one value switches the proxy flag on, and a
    // later context with another value does not switch it off.
    if (context->sc_Size == STATUS_ID_NO_CAPTURE_PROXY)
        m_controllerFlags |= CONTROLLER_NO_CAPTURE_PROXY;
    return S_OK;
}

HRESULT CDirectShowController::GetDeviceItem(int index, ZQVideoDevice* device) { return GetDeviceEntry(index, device); }

HRESULT CDirectShowController::GetDeviceInfo(void* block) { return GetCapsRecord(static_cast<uint32_t*>(block)); }

HRESULT CDirectShowController::GetNetworkType(int32_t* type)
{
    if (type)
        *type = 0;
    return E_FAIL;
}

HRESULT CDirectShowController::SetRecordQuality(int32_t quality)
{
    m_recordQuality = quality;
    return S_OK;
}

bool CDirectShowController::IsGraphRunning()
{
    // A graph whose media events are not set up counts as not running, whatever its state;
    // StopPreview relies on that when it releases m_mediaEvent.
    if (!m_mediaEvent || !m_mediaControl)
        return false;
    FILTER_STATE state = State_Stopped;
    // Waits at most 100 ms for the answer. The second GetState then waits without limit for a
    // state change in progress to end, and its outcome does not alter the result.
    const bool running = SUCCEEDED(m_mediaControl->GetState(100, &state)) && state == State_Running;
    m_mediaControl->GetState(-1, &state);
    return running;
}

bool CDirectShowController::IsScreenCaptureDevice() const
{
    std::string upper = m_deviceName;
    // The character goes in as unsigned because toupper is undefined for negative values, which a
    // device name with non-ASCII letters could give.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return upper.find(kScreenCaptureNameUpper) != std::string::npos;
}

int CDirectShowController::IsPreviewRunning() { return m_previewRenderer && IsGraphRunning() ? 1 : 0; }

int CDirectShowController::IsAudioRunning() { return m_audioRenderer && IsGraphRunning() ? 1 : 0; }

int CDirectShowController::IsPreviewPinConnected()
{
    if (!m_previewPin)
        return 0;
    IPin* peer = nullptr;
    const HRESULT hr = m_previewPin->ConnectedTo(&peer);
    SafeRelease(peer);
    return SUCCEEDED(hr) && hr != VFW_E_NOT_CONNECTED ? 1 : 0;
}

// Hands back its argument, reset to a default record when the format cannot be read, so a caller
// has to look at the contents and not at the pointer. Reading the capture pin also updates
// m_currentFormat; reading the preview pin or the renderer does not.
VideoFormatRecord* CDirectShowController::GetVideoFormat(VideoFormatRecord* format, int32_t kind)
{
    if (!format)
        return nullptr;
    *format = VideoFormatRecord{};
    if (kind == VIDEO_FORMAT_CAPTURE_PIN) {
        // A DV pin reports no format here, so the caller gets the default record and
        // m_currentFormat stays as it was.
        if (m_capturePin && PinOffersDv(m_capturePin) == S_OK)
            return format;
        if (StorePinFormat(m_capturePin, &m_currentFormat))
            *format = m_currentFormat;
    } else if (kind == VIDEO_FORMAT_PREVIEW_PIN) {
        StorePinFormat(m_previewPin, format);
    } else if (kind == VIDEO_FORMAT_RENDERER && m_previewRenderer) {
        IPin* input = nullptr;
        AM_MEDIA_TYPE type{};
        if (GetVideoModeRendererInputPin(m_previewRenderer, &input, FALSE) == S_OK && input &&
            SUCCEEDED(input->ConnectionMediaType(&type))) {
            StoreVideoFormat(type, format);
            FreeMediaType(type);
        }
        SafeRelease(input);
    }
    return format;
}

// Mixes two sources: the media type comes from the argument, but the format block is copied from
// m_currentFormat. SetVideoFormat must therefore have put the wanted picture there before it calls
// this.
HRESULT CDirectShowController::FillFormatBlock(VideoFormatRecord format)
{
    if (!m_capturePin)
        return E_FAIL;
    IAMStreamConfig* config = StreamConfigOf(m_capturePin);
    if (!config)
        return E_FAIL;
    // Filled field by field, so that no format block pointer comes over from the record; the block
    // freed at the end is the one allocated here.
    AM_MEDIA_TYPE type{};
    type.majortype = format.mediaType.majortype;
    type.subtype = format.mediaType.subtype;
    type.bFixedSizeSamples = format.mediaType.bFixedSizeSamples;
    type.bTemporalCompression = format.mediaType.bTemporalCompression;
    type.lSampleSize = format.mediaType.lSampleSize;
    type.formattype = format.mediaType.formattype;
    HRESULT hr = E_OUTOFMEMORY;
    if (type.formattype == FORMAT_VideoInfo) {
        if (AllocFormatBlock(type, sizeof(VIDEOINFOHEADER))) {
            // The record holds the longer header. Its first 48 bytes match the plain one, but its
            // bitmap header lies further back, so that part is copied separately to offset 48,
            // where the plain layout expects it.
            std::memcpy(type.pbFormat, &m_currentFormat.info, 48);
            std::memcpy(type.pbFormat + 48, &m_currentFormat.info.bmiHeader, sizeof(BITMAPINFOHEADER));
            hr = S_OK;
        }
    } else if (AllocFormatBlock(type, sizeof(VIDEOINFOHEADER2))) {
        // Whatever other format type was asked for gets the longer header in full.
        std::memcpy(type.pbFormat, &m_currentFormat.info, sizeof(VIDEOINFOHEADER2));
        hr = S_OK;
    }
    if (SUCCEEDED(hr))
        hr = config->SetFormat(&type);
    FreeMediaType(type);
    config->Release();
    return hr;
}

// Stops the graph and leaves it stopped; a caller that was previewing has to run it again. The two
// unnamed arguments have no effect.
HRESULT CDirectShowController::SetVideoFormat(REFGUID subtype, int32_t, int32_t, VideoFormatRecord format)
{
    if (!m_capturePin)
        return E_FAIL;
    StopGraph();
    // A DV pin is not given a new format; only the width of the decoded picture is chosen.
    if (PinOffersDv(m_capturePin) == S_OK)
        return SetDvPictureWidth(format.info.bmiHeader.biWidth);
    // The wanted format becomes the current one, whose block the pin gets.
    const LONG width = format.info.bmiHeader.biWidth, height = format.info.bmiHeader.biHeight;
    m_currentFormat.info = format.info;
    BITMAPINFOHEADER& bitmap = m_currentFormat.info.bmiHeader;
    // A null subtype leaves the bit depth and compression as requested. For YUY2 with no depth
    // given, the depth becomes 16 and the compression the first four bytes of the subtype, which
    // hold the format's four-character code; RGB24 gets depth 24 and compression 0.
    if (subtype != GUID_NULL) {
        format.mediaType.subtype = subtype;
        const bool rgb = subtype == MEDIASUBTYPE_RGB24;
        bitmap.biBitCount = rgb ? 24 : bitmap.biBitCount ? bitmap.biBitCount : 16;
        bitmap.biCompression = rgb ? 0 : subtype.Data1;
    }
    bitmap.biWidth = width;
    bitmap.biHeight = height;
    // For 640 x 480 at 16 bits a row has 1280 bytes, already a multiple of four, and the picture
    // 614400.
    bitmap.biSizeImage = DWORD(((width * bitmap.biBitCount / 8 + 3) & ~3) * std::abs(height));
    format.mediaType.lSampleSize = bitmap.biSizeImage;
    if (format.mediaType.majortype == GUID_NULL)
        format.mediaType.majortype = MEDIATYPE_Video;
    if (format.mediaType.formattype == GUID_NULL)
        format.mediaType.formattype = FORMAT_VideoInfo2;
    const HRESULT hr = FillFormatBlock(format);
    if (FAILED(hr))
        return hr;
    // The media type becomes current only once the pin has taken the format.
    m_currentFormat.mediaType = format.mediaType;
    FitPinFormats(subtype, format);
    return hr;
}

// A plain video-info format on the capture pin takes the request's frame
// time and size, and both pins get it; an RGB24 request then makes it
// 24-bit RGB.
void CDirectShowController::FitPinFormats(REFGUID subtype, const VideoFormatRecord& format)
{
    AM_MEDIA_TYPE* type = CurrentPinFormat(m_capturePin);
    if (VIDEOINFOHEADER* info = type && type->majortype == MEDIATYPE_Video ? PlainVideoInfo(*type) : nullptr) {
        info->AvgTimePerFrame = format.info.AvgTimePerFrame;
        info->bmiHeader.biWidth = format.info.bmiHeader.biWidth;
        info->bmiHeader.biHeight = format.info.bmiHeader.biHeight;
        SetImageSize(*type);
        // The capture pin's format goes to the preview pin too, so both are asked for the same
        // size and frame time.
        SetPinFormat(m_capturePin, type);
        SetPinFormat(m_previewPin, type);
    }
    DeleteMediaType(type);
    if (subtype != MEDIASUBTYPE_RGB24)
        return;
    // Read afresh, so that the change to RGB24 starts from the format the pin now reports and not
    // from the one it was asked for. The preview pin is left out of this second step.
    type = CurrentPinFormat(m_capturePin);
    if (VIDEOINFOHEADER* info = type ? PlainVideoInfo(*type) : nullptr) {
        type->subtype = MEDIASUBTYPE_RGB24;
        info->bmiHeader.biBitCount = 24;
        info->bmiHeader.biCompression = 0;
        SetImageSize(*type);
        SetPinFormat(m_capturePin, type);
    }
    DeleteMediaType(type);
}

// A DV device sends its frames as they are: the decoder gives the picture
// at the full width, at half of it (360), a quarter (180) or an eighth (88).
HRESULT CDirectShowController::SetDvPictureWidth(LONG width)
{
    // The picture is scaled in the decoder, which DvDecoderOutput adds, so there is nothing to set
    // before that.
    if (!m_dvDecoder)
        return E_FAIL;
    // The graph runs only for the setting and is stopped afterwards, even if it was running on
    // entry.
    RunGraph();
    (void)SetDVDecoderResolution(m_dvDecoder, width == 88 ? 8 : width == 180 ? 4 : width == 360 ? 2 : 1);
    return StopGraph();
}

int CDirectShowController::ProbeCaptureFormat(uint32_t numerator, uint32_t denominator, int32_t width, int32_t height,
                                              VideoFormatRecord* out)
{
    CapturePinFormats pin(*this);
    // The leading :: picks the free function, which the method of the same name would otherwise
    // hide. It works on the pin through the adapter, so a format it sets passes through
    // SetVideoFormat and stops the graph.
    return ::ProbeCaptureFormat(pin, numerator, denominator, width, height, out);
}

void CDirectShowController::BuildScreenCaps(CaptureFormatTable* table)
{
    struct Size {
        int32_t width, height;
    };
    struct Rate {
        uint32_t numerator, denominator;
    };
    constexpr Size sizes[] = {{320, 240}, {352, 288},  {448, 336},  {480, 360},   {640, 480}, {720, 576}, {768, 576},
                              {800, 600}, {1024, 576}, {1024, 768}, {1280, 1024}, {720, 480}, {352, 576}, {352, 480}};
    constexpr Rate rates[] = {{5000, 1000}, {7000, 1000}, {12000, 1000}, {15000, 1000}, {25000, 1000}, {30000, 1001}};
    table->clear();
    // Fourteen sizes at six rates make room for 84 entries; those the probe refuses are left out,
    // so the table can end up shorter. The rates are fractions: 30000/1001 is about 29.97 frames a
    // second.
    table->reserve(std::size(sizes) * std::size(rates));
    for (const Size size : sizes)
        for (const Rate rate : rates) {
            CaptureCapability entry;
            if (ProbeCaptureFormat(rate.numerator, rate.denominator, size.width, size.height, &entry.record)) {
                entry.record.mediaType.formatSlot = 0;
                table->push_back(std::move(entry));
            }
        }
}

// Fills the table in one of three ways: by fixed sizes for screen capture, by probing for a VfW
// device, and otherwise from the list the pin itself gives. The result is 1 in each case, so a
// failure shows only as an empty table, which ReadTablesWhenMissing will try to fill again.
int CDirectShowController::ReadPinCaps(IPin* pin, CaptureFormatTable* table)
{
    table->clear();
    if (IsScreenCaptureDevice()) {
        BuildScreenCaps(table);
        return 1;
    }
    if (IsVfwDevice()) {
        CapturePinFormats probed(*this);
        BuildProbedTable(probed, table);
        return 1;
    }
    IAMStreamConfig* config = StreamConfigOf(pin);
    if (!config)
        return 1;
    int count = 0, size = 0;
    std::vector<PinCapability> caps;
    // GetStreamCaps writes a structure of the size reported here, so the list is read only when
    // that matches the buffer's type; a larger one would write past its end.
    if (SUCCEEDED(config->GetNumberOfCapabilities(&count, &size)) && size == int(sizeof(CaptureStreamCaps))) {
        for (int i = 0; i < count; ++i) {
            PinCapability cap{};
            AM_MEDIA_TYPE* type = nullptr;
            // A result other than S_OK ends the list; entries read before it are kept.
            if (config->GetStreamCaps(i, &type, reinterpret_cast<BYTE*>(&cap.caps)) != S_OK || !type)
                break;
            // A shallow copy: the format block moves to cap.type and only the outer structure is
            // freed here. The block itself is freed by the loop after the table is built.
            cap.type = *type;
            CoTaskMemFree(type); // the block now belongs to cap.type
            caps.push_back(cap);
        }
    }
    config->Release();
    // A DV device decodes at several sizes, which its capture pin tells.
    const bool offersDv = m_capturePin && PinOffersDv(m_capturePin) == S_OK;
    BuildPinCapabilityTable(caps, offersDv, &m_currentFormat, table);
    for (PinCapability& cap : caps)
        FreeMediaType(cap.type);
    return 1;
}

int CDirectShowController::ReadCapturePinCaps() { return ReadPinCaps(m_capturePin, &m_tables.capture); }

int CDirectShowController::ReadPreviewPinCaps() { return ReadPinCaps(m_previewPin, &m_tables.preview); }

void CDirectShowController::ReadTablesWhenMissing()
{
    // An empty table stands for one not read yet, so a filled one is kept and not read again from
    // the device.
    m_tables.hasPreviewPin = m_previewPin != nullptr;
    if (m_tables.preview.empty() && m_previewPin)
        ReadPreviewPinCaps();
    if (m_tables.capture.empty() && m_capturePin)
        ReadCapturePinCaps();
}

int CDirectShowController::FindMatchingFormat(FormatRequest request)
{
    ReadTablesWhenMissing();
    return ::FindMatchingFormat(m_tables, request);
}

int CDirectShowController::GetWriterColorFormats(std::vector<GUID>* formats, uint32_t)
{
    const CCapturePresetData* preset = CurrentPresetData();
    if (!formats || !preset)
        return 0;
    // The order is the order of preference, since SetupPreview tries the formats from the front.
    // Another preset type gives an empty list with result 1, while a missing preset gives 0 and
    // leaves the caller's list untouched.
    formats->clear();
    if (preset->type == PRESET_TYPE_CAPTURE_PROXY)
        *formats = {MEDIASUBTYPE_YV12, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_RGB24};
    else if (preset->type == PRESET_TYPE_ZQV)
        *formats = {MEDIASUBTYPE_YUY2, MEDIASUBTYPE_YV12, kMediaSubtypeI420, MEDIASUBTYPE_RGB24};
    return 1;
}

int CDirectShowController::ApplyFormatRequest(GUID colorFormat)
{
    const CCapturePresetData* preset = CurrentPresetData();
    if (!preset)
        return 0;
    VideoFormatRecord found{};
    GetVideoFormat(&found, VIDEO_FORMAT_CAPTURE_PIN);
    FormatRequest request;
    // The rate becomes a fraction over 1000, so 29.97 turns into 29970/1000. Rounding matters
    // because the product may come out slightly below the whole number, and truncating would lose
    // one.
    request.rateNumerator = uint32_t(std::llround(preset->frameRate * 1000));
    request.rateDenominator = 1000;
    request.width = preset->width;
    request.height = preset->height;
    request.subtype = colorFormat;
    request.pinKind = PIN_KIND_CAPTURE;
    request.out = &found;
    // The search comes before anything is stopped, so a request without a match leaves a running
    // preview alone.
    if (!FindMatchingFormat(request))
        return 0;
    StopGraph();
    // This takes the whole preview down, not only its renderer, so whoever calls with a preview up
    // must build it again.
    StopPreview();
    if (FAILED(SetVideoFormat(colorFormat, VIDEO_FORMAT_CAPTURE_PIN, 1, found)))
        return 0;
    m_currentFormat = found;
    return 1;
}

int CDirectShowController::FindNearestFormat(FormatRequest request)
{
    ReadTablesWhenMissing();
    return ::FindNearestFormat(m_tables, request);
}

HRESULT CDirectShowController::GetCapturePin(IPin** pin)
{
    if (!pin || !m_capturePin)
        return E_POINTER;
    // The caller gets a reference of its own and must release it.
    m_capturePin->AddRef();
    *pin = m_capturePin;
    return S_OK;
}

HRESULT CDirectShowController::GetPreviewPin(IPin** pin)
{
    if (!pin || !m_previewPin)
        return E_POINTER;
    m_previewPin->AddRef();
    *pin = m_previewPin;
    return S_OK;
}

// ---- preview ---------------------------------------------------------------------------------

HRESULT CDirectShowController::GetPreviewVideoModes(std::vector<int32_t>* modes)
{
    if (!modes)
        return E_POINTER;
    modes->clear();
    // The configured mode is tried first, with 4 when the setting is missing; mode 5 follows as
    // the second choice.
    modes->push_back(ReadProgramIniInt("Video", "VideoOptimizationModeCapture", 4));
    modes->push_back(5);
    return S_OK;
}

// On success the caller owns the mode's reference in *videoMode. On failure the renderer is taken
// out of the graph again and *videoMode is not written, so the next mode can be tried on the same
// pin.
HRESULT CDirectShowController::ConnectVideoRenderer(IUnknown** videoMode, int32_t modeId, IGraphBuilder* graph,
                                                    IPin* pin, const GUID* subtype, const RECT* frame, double aspect,
                                                    int connectDirectly)
{
    if (!videoMode || !graph || !pin || !subtype)
        return E_POINTER;
    // The renderer is made for overlay or for YUY2 and nothing else: a YV12 or RGB24 subtype also
    // ends up as YUY2 here, whatever the pin delivers.
    const GUID connection = *subtype == MEDIASUBTYPE_Overlay ? MEDIASUBTYPE_Overlay : MEDIASUBTYPE_YUY2;
    IZqVideoMode* mode = nullptr;
    HRESULT hr = CreateCaptureVideoModeEx(&mode, graph, frame, 0, aspect, &connection, modeId, nullptr, 0);
    if (FAILED(hr) || !mode)
        return FAILED(hr) ? hr : E_FAIL;
    IPin* input = nullptr;
    hr = GetVideoModeRendererInputPin(mode, &input, TRUE);
    // A direct connection allows no filter in between; Connect lets the graph insert converters to
    // make the two pins fit.
    if (hr == S_OK && input)
        hr = connectDirectly ? graph->ConnectDirect(pin, input, nullptr) : graph->Connect(pin, input);
    else
        hr = E_FAIL;
    SafeRelease(input);
    IZqDShowVideoMode* dshow = nullptr;
    // This interface is optional: a mode without it still counts as connected, because the result
    // is not stored in hr.
    if (SUCCEEDED(hr) && SUCCEEDED(mode->QueryInterface(IID_IZqDShowVideoMode, reinterpret_cast<void**>(&dshow)))) {
        dshow->Connect(0);
        dshow->Release();
    }
    if (FAILED(hr)) {
        CountRendererConnectionError(modeId);
        RemoveVideoModeRenderer(graph, mode);
        mode->Release();
        return hr;
    }
    *videoMode = mode;
    return hr;
}

void CDirectShowController::CountRendererConnectionError(int32_t modeId)
{
    if (modeId == 3)
        GetUsageCounterServices().CountUse("DSHOW_VMR9_CaptureconnectionError", "SESSION", 0, 1, 1);
    else if (modeId == 4)
        GetUsageCounterServices().CountUse("DSHOW_OVERLAY_CaptureconnectionError", "SESSION", 0, 1, 1);
}

bool CDirectShowController::IsVideoPortDevice() const { return (m_deviceKind & 0xF0) == DEVICE_FLAG_DISPLAY; }

void CDirectShowController::MarkVideoPortPreview()
{
    // When this is set, SetupPreview renders from the preview pin as an overlay and takes stills
    // from the capture pin.
    m_videoPortPreview = IsVideoPortDevice() && m_previewPin &&
                         (PinHasSubtype(m_previewPin, MEDIASUBTYPE_VPVideo) == 1 ||
                          PinHasSubtype(m_previewPin, MEDIASUBTYPE_VPVBI) == 1);
}

namespace {
// The graph dump of the preview (written only when the developer asks).
constexpr char16_t kPreviewGraphFile[] = u"DShow_Preview_Graph.grf";
} // namespace

// Searches in nested rounds: first the chosen pin, then the preview pin; for each a direct
// attempt, then one with converters; in each of those all colour formats, and for each colour the
// renderer modes. Three colours can thus take twelve rounds of two modes. The first connection
// ends the search, and a failed round is cleared away so that the next starts from the bare
// device.
HRESULT CDirectShowController::SetupPreview(uint32_t flags, uint32_t)
{
    // ApplyFormatRequest calls StopPreview, which takes this same lock on this same thread, so the
    // mutex has to be a recursive one.
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    SaveGraphFile(m_graph, kPreviewGraphFile, "DShow before PREVIEW Graph:\n");
    VideoFormatRecord format{};
    GetVideoFormat(&format, VIDEO_FORMAT_CAPTURE_PIN);
    const RECT frame{0, 0, format.info.bmiHeader.biWidth, std::abs(format.info.bmiHeader.biHeight)};
    MarkVideoPortPreview();
    bool usePreviewPin = m_videoPortPreview || (m_capturePin && PinOffersMpeg2(m_capturePin));
    const bool offersDv = m_capturePin && PinOffersDv(m_capturePin) == S_OK;
    std::vector<GUID> colours;
    GetWriterColorFormats(&colours, 0);
    if (colours.empty())
        colours.push_back(MEDIASUBTYPE_YUY2); // none for the writer (no preset, the multiplexer): the renderer's own
    std::vector<int32_t> modes;
    GetPreviewVideoModes(&modes);

    bool found = false;
    IPin* output = nullptr;
    for (int pass = 0; pass < 2 && !found; ++pass) {
        for (int attempt = 0; attempt < 2 && !found; ++attempt)
            for (size_t k = 0; k < colours.size() && !found; ++k) {
                // In the first attempt a refused colour is still tried with the format the pin
                // has. In the second it is skipped, except for the last colour, so at least one
                // round goes as far as the renderer.
                if (!ApplyFormatRequest(colours[k]) && k + 1 != colours.size() && attempt != 0)
                    continue;
                if (!m_graph || !m_capturePin || !m_builder || !m_deviceFilter)
                    return E_FAIL;
                // The screen's own sound is previewed only when normal sound was not asked for;
                // either way the same audio set-up runs.
                m_screenAudioPreview = !(flags & PREVIEW_WITH_AUDIO) && (flags & PREVIEW_SCREEN_AUDIO) &&
                                       IsScreenCaptureDevice();
                if ((flags & PREVIEW_WITH_AUDIO) || m_screenAudioPreview)
                    SetupAudioPreview();
                if (offersDv) {
                    output = DvDecoderOutput();
                    if (!output)
                        return E_FAIL;
                } else {
                    // Takes a reference so that `output` is owned in both branches, as
                    // DvDecoderOutput's pin is, and can be released in one way below.
                    output = usePreviewPin && m_previewPin ? m_previewPin : m_capturePin;
                    output->AddRef();
                }
                SafeRelease(m_videoStatisticsControl);
                RemoveAndReleaseFilter(m_graph, m_videoStatistics);
                // A new recording measures its sound and its start anew.
                m_audioRecordFrequency = 0;
                m_correctedWaveFrequency = 0;
                m_startAdjusted = false;
                m_insertedStartFrames = 0;
                // The statistics filter is optional. If it cannot be added or joined, `output`
                // stays the source's own pin and the renderer is connected to that.
                if (SUCCEEDED(AddFilterByCLSIDRegistering(
                        m_graph, "jymultee", CLSID_JYStatisticsFilter, &m_videoStatistics, u"Statistics AVI",
                        reinterpret_cast<void**>(&m_videoStatisticsControl), IID_IJYStatisticsControl))) {
                    IPin* input = nullptr;
                    IPin* passed = nullptr;
                    if (GetInputPin(m_videoStatistics, &input, TRUE) == S_OK &&
                        SUCCEEDED(m_graph->ConnectDirect(output, input, nullptr)) &&
                        GetUnconnectedOutputPin(m_videoStatistics, &passed) == S_OK) {
                        // From here on the filter's output stands in for the source pin, and its
                        // reference replaces the old one.
                        output->Release();
                        output = passed;
                    }
                    SafeRelease(input);
                }
                const GUID subtype = m_videoPortPreview ? MEDIASUBTYPE_Overlay : colours[k];
                for (const int32_t mode : modes)
                    if (SUCCEEDED(ConnectVideoRenderer(&m_previewRenderer, mode, m_graph, output, &subtype, &frame,
                                                       4.0 / 3.0, attempt == 0))) {
                        found = true;
                        break;
                    }
                if (!found) {
                    DisconnectGraph();
                    SafeRelease(output);
                }
            }
        // A second pass makes sense only if there is a preview pin that the first pass did not
        // already use.
        if (!m_previewPin || usePreviewPin || found)
            break;
        usePreviewPin = true;
    }
    if (!found)
        return E_FAIL;
    if (offersDv) {
        // For DV the tables are read again now that the preview is connected, replacing what the
        // search read.
        ReadCapturePinCaps();
        ReadPreviewPinCaps();
    }
    // A video port's pictures stay in the adapter: stills come from the capture pin.
    if (!(flags & PREVIEW_NO_STILL_GRAB))
        m_videoPortPreview ? SetupSnapshotFilters(m_capturePin, false) : SetupSnapshotFilters(output, true);
    SafeRelease(output);
    SetupMediaEvents();
    SaveGraphFile(m_graph, kPreviewGraphFile, "DShow PREVIEW Graph:\n");
    LogPrintf(1, "Preview Graph O.K.\n");
    if (HasRemoteControl())
        LoadRemoteModule();
    LoadButtonModule();
    LogPrintf(1, "setup preview (%s)\n", m_deviceName.c_str());
    return S_OK;
}

// Adds the decoder on first use and keeps it, since DisconnectGraph removes only what lies below
// it. The pin comes back with a reference for the caller; null means there is no decoder or no
// free output.
IPin* CDirectShowController::DvDecoderOutput()
{
    if (!m_dvDecoder && FAILED(AddFilterByCLSID(m_graph, CLSID_DVVideoDecoder, &m_dvDecoder, "DVVideoCodec")))
        return nullptr;
    // Already joined to the device by an earlier attempt, which this connection leaves as it is.
    (void)::ConnectFilters(m_graph, m_deviceFilter, m_dvDecoder, nullptr, TRUE);
    IPin* output = nullptr;
    return GetUnconnectedOutputPin(m_dvDecoder, &output) == S_OK ? output : nullptr;
}

// Adds a branch that feeds the frame grabber and ends in a null renderer, which discards the
// samples. With the smart tee, the stream from `pin` goes into the tee, one output leads back to
// the old peer and the other to the grabber; without it, `pin` feeds the grabber directly.
// SetupPreview ignores the result, so a preview without stills is still a preview.
HRESULT CDirectShowController::SetupSnapshotFilters(IPin* pin, bool useSmartTee)
{
    if (!m_graph || !pin)
        return E_FAIL;
    IPin* grabPin = nullptr;
    IPin* peer = nullptr;
    bool teeInserted = false;
    HRESULT hr = S_OK;
    if (useSmartTee) {
        if (m_smartTee) {
            RemoveDownstreamFilters(m_graph, m_smartTee);
            DisconnectFilterPins(m_graph, m_smartTee);
            RemoveAndReleaseFilter(m_graph, m_smartTee);
        }
        hr = AddFilterByCLSID(m_graph, CLSID_SmartTee, &m_smartTee, "SmartTee Snapshot");
        if (FAILED(hr))
            return E_FAIL;
        // An unconnected pin leaves `peer` null; the tee then feeds only the grab branch.
        pin->ConnectedTo(&peer);
        IPin* teeInput = nullptr;
        IPin* teeOutput = nullptr;
        if (peer) {
            // The graph's Disconnect frees one pin at a time, so both ends are needed.
            m_graph->Disconnect(pin);
            m_graph->Disconnect(peer);
        }
        hr = GetInputPin(m_smartTee, &teeInput, TRUE) == S_OK ? ConnectPins(m_graph, pin, teeInput) : E_FAIL;
        // Remembered for the undo below: the old connection is made again only if the tee had
        // really taken its place.
        teeInserted = SUCCEEDED(hr);
        // The old peer is served first; the next request for an unconnected output then yields the
        // tee's other one for the grabber.
        if (SUCCEEDED(hr) && peer)
            hr = GetUnconnectedOutputPin(m_smartTee, &teeOutput) == S_OK ? ConnectPins(m_graph, teeOutput, peer)
                                                                         : E_FAIL;
        if (SUCCEEDED(hr) && GetUnconnectedOutputPin(m_smartTee, &grabPin) != S_OK)
            hr = E_FAIL;
        SafeRelease(teeInput);
        SafeRelease(teeOutput);
    } else {
        pin->AddRef();
        grabPin = pin;
    }
    // A grab filter that is already there is used again, as is the null renderer below.
    if (SUCCEEDED(hr) && !m_grabFilter)
        hr = AddFilterByCLSIDRegistering(m_graph, "FrameGrab", CLSID_JYFrameGrabFilter, &m_grabFilter,
                                         u"FrameGrab Filter", nullptr, IID_IBaseFilter);
    if (SUCCEEDED(hr)) {
        IPin* grabInput = nullptr;
        hr = GetInputPin(m_grabFilter, &grabInput, TRUE) == S_OK ? ConnectPins(m_graph, grabPin, grabInput) : E_FAIL;
        SafeRelease(grabInput);
    }
    if (SUCCEEDED(hr) && !m_nullRenderer)
        hr = AddFilterByCLSID(m_graph, CLSID_NullRenderer, &m_nullRenderer, "NULL Renderer");
    if (SUCCEEDED(hr))
        hr = ::ConnectFilters(m_graph, m_grabFilter, m_nullRenderer, nullptr, TRUE);
    SafeRelease(grabPin);
    if (FAILED(hr)) {
        // Undone whole: the stream goes to its old peer again.
        RemoveAndReleaseFilter(m_graph, m_nullRenderer);
        RemoveAndReleaseFilter(m_graph, m_grabFilter);
        if (m_smartTee) {
            DisconnectFilterPins(m_graph, m_smartTee);
            RemoveAndReleaseFilter(m_graph, m_smartTee);
            if (peer && teeInserted)
                ConnectPins(m_graph, pin, peer);
        }
    }
    SafeRelease(peer);
    return hr;
}

HRESULT CDirectShowController::StopPreview()
{
    std::lock_guard lock(CCaptureControllerBase::m_lock);
    UnloadRemoteModule();
    SafeRelease(m_audioStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_audioStatistics);
    SafeRelease(m_videoStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_videoStatistics);
    const HRESULT hr = DisconnectGraph();
    if (SUCCEEDED(hr)) {
        // DisconnectGraph only parts the renderer from its source; here it leaves the graph and is
        // released.
        if (m_previewRenderer && m_graph)
            RemoveVideoModeRenderer(m_graph, m_previewRenderer);
        SafeRelease(m_previewRenderer);
        RemoveAndReleaseFilter(m_graph, m_audioRenderer);
        RemoveAndReleaseFilter(m_graph, m_grabFilter);
        RemoveAndReleaseFilter(m_graph, m_nullRenderer);
    }
    SafeRelease(m_mediaEvent);
    UnloadRemoteModule();
    return hr;
}

HRESULT CDirectShowController::DisconnectGraph()
{
    if (!m_graph)
        return S_OK;
    // The renderer is detached through its own helper before the filters above it are removed.
    if (m_previewRenderer)
        DisconnectVideoModeRenderer(m_graph, m_previewRenderer);
    // With a decoder present the clearing starts below it, so the link from the device to the
    // decoder survives and the next attempt can use it.
    if (IBaseFilter* source = m_dvDecoder ? m_dvDecoder : m_deviceFilter)
        RemoveDownstreamFilters(m_graph, source);
    // When sound and picture come from one filter, the step above has already dealt with it.
    if (m_audioCaptureFilter && m_audioCaptureFilter != m_deviceFilter)
        RemoveDownstreamFilters(m_graph, m_audioCaptureFilter);
    for (IBaseFilter* tee : {m_smartTee, m_audioTee})
        if (tee) {
            // What hangs below a tee goes first; only then are the tee's own pins parted, so that
            // it can be removed.
            RemoveDownstreamFilters(m_graph, tee);
            DisconnectFilterPins(m_graph, tee);
        }
    RemoveAndReleaseFilter(m_graph, m_audioRenderer);
    RemoveAndReleaseFilter(m_graph, m_smartTee);
    RemoveAndReleaseFilter(m_graph, m_audioTee);
    SafeRelease(m_videoStatisticsControl);
    RemoveAndReleaseFilter(m_graph, m_videoStatistics);
    RemoveAndReleaseFilter(m_graph, m_grabFilter);
    RemoveAndReleaseFilter(m_graph, m_nullRenderer);
    // The recording's writer filter goes too; its writer stays with the controller.
    if (m_dsCaptureControl)
        m_dsCaptureControl->SetWriter(nullptr);
    SafeRelease(m_dsCaptureControl);
    RemoveAndReleaseFilter(m_graph, m_dsCapture);
    return S_OK;
}

HRESULT CDirectShowController::RemoveFilterStuff()
{
    if (m_previewRenderer && m_graph)
        RemoveVideoModeRenderer(m_graph, m_previewRenderer);
    SafeRelease(m_previewRenderer);
    RemoveAndReleaseFilter(m_graph, m_audioRenderer);
    RemoveAndReleaseFilter(m_graph, m_smartTee);
    ReleaseRecordFilters();
    ReleaseAudioDevice();
    RemoveAndReleaseFilter(m_graph, m_deviceFilter);
    RemoveAndReleaseFilter(m_graph, m_dvDecoder);
    return S_OK;
}

HRESULT CDirectShowController::CloseVideoDevice()
{
    UnloadButtonModule();
    StoreCurrentPreset();
    // The order matters: DisconnectGraph finds the filters to remove by going down from the device
    // filter, which RemoveFilterStuff then lets go, and the graph itself is released last.
    DisconnectGraph();
    RemoveFilterStuff();
    ReleaseDeviceGraph();
    if (m_channelStore)
        m_channelStore->DetachDevice(static_cast<IZQTuner*>(this));
    m_knownKind = KNOWN_DEVICE_NONE;
    return S_OK;
}

HRESULT CDirectShowController::GetVideoStatistics(CaptureStatistics* statistics)
{
    // Without a statistics filter the caller's structure is left untouched and the result is still
    // S_OK, so it should be initialised beforehand.
    if (statistics && m_videoStatisticsControl)
        m_videoStatisticsControl->GetStatistics(statistics->words);
    return S_OK;
}
