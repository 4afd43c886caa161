#include "platform/dshow/ScreenCaptureSource.h"

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/user/Compositor.h"

#include <cstring>

namespace {

constexpr REFERENCE_TIME kScreenFrameInterval = kReferenceTimePerSecond / 25;

// The screen's size as a bottom-up RGB24 type.
HRESULT MakeScreenType(AM_MEDIA_TYPE* type)
{
    const SIZE screen = GetVirtualScreenSize();
    const HRESULT hr = MakeRgb24VideoType(screen.cx, screen.cy, type);
    if (SUCCEEDED(hr)) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
        info->bmiHeader.biHeight = screen.cy;
        info->AvgTimePerFrame = kScreenFrameInterval;
    }
    return hr;
}

} // namespace

class CScreenCaptureSource::OutputPin final : public CCaptureOutputPin {
public:
    explicit OutputPin(CScreenCaptureSource& source) : CCaptureOutputPin(source, "Capture", PIN_CATEGORY_CAPTURE) {}

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return index == 0 ? MakeScreenType(type) : S_FALSE;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        const SIZE screen = GetVirtualScreenSize();
        return info && type.subtype == MEDIASUBTYPE_RGB24 && info->bmiHeader.biWidth == screen.cx &&
                       info->bmiHeader.biHeight == screen.cy
                   ? S_OK
                   : S_FALSE;
    }
    // The screen's one format.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return CheckMediaType(*type) == S_OK ? S_OK : VFW_E_INVALIDMEDIATYPE;
    }
    int CapabilityCount() override { return 1; }
    HRESULT GetStreamCaps(int index, AM_MEDIA_TYPE** type, BYTE* caps) override
    {
        if (!type || !caps)
            return E_POINTER;
        *type = nullptr;
        if (index != 0)
            return S_FALSE;
        const HRESULT hr = GetFormat(type);
        if (FAILED(hr))
            return hr;
        const SIZE screen = GetVirtualScreenSize();
        VIDEO_STREAM_CONFIG_CAPS record{};
        record.guid = FORMAT_VideoInfo2;
        record.InputSize = record.MinOutputSize = record.MaxOutputSize = screen;
        record.MinCroppingSize = record.MaxCroppingSize = screen;
        record.MinFrameInterval = record.MaxFrameInterval = kScreenFrameInterval;
        std::memcpy(caps, &record, sizeof record);
        return S_OK;
    }

    // The screen now, bottom-up B, G, R.
    void Send(REFERENCE_TIME start)
    {
        IMediaSample* sample = FreeSample();
        if (!sample)
            return;
        const VIDEOINFOHEADER2* info = VideoInfo2Of(ConnectionType());
        const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
        const int rowBytes = (3 * width + 3) & ~3;
        const ScreenImage screen = ComposeScreen();
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        if (rowBytes * height <= sample->GetSize()) {
            for (int row = 0; row < height; ++row) {
                BYTE* target = data + size_t(height - 1 - row) * rowBytes;
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = x < screen.width && row < screen.height ? screen.At(x, row) : 0;
                    target[3 * x] = BYTE(p), target[3 * x + 1] = BYTE(p >> 8), target[3 * x + 2] = BYTE(p >> 16);
                }
            }
            sample->SetActualDataLength(rowBytes * height);
            const REFERENCE_TIME stop = start + kScreenFrameInterval;
            sample->SetTime(&start, &stop);
            sample->SetSyncPoint(TRUE);
            Deliver(sample);
        }
        sample->Release();
    }
};

CScreenCaptureSource::CScreenCaptureSource()
    : CBaseFilter(kScreenCaptureName, CLSID_ScreenCaptureSource), m_pin(std::make_unique<OutputPin>(*this)),
      m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
{
}

CScreenCaptureSource::~CScreenCaptureSource() { m_clock.Stop(); }

CBasePin* CScreenCaptureSource::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

HRESULT CScreenCaptureSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    m_clock.Stop();
    return hr;
}

HRESULT CScreenCaptureSource::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    m_clock.Stop();
    return hr;
}

HRESULT CScreenCaptureSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    if (!m_clock.Running()) {
        {
            std::lock_guard lock(FilterLock());
            m_runStart = GraphClockTime();
        }
        m_clock.Start(m_runStart);
    }
    return hr;
}

REFERENCE_TIME CScreenCaptureSource::DeliverDue(REFERENCE_TIME due)
{
    std::lock_guard lock(FilterLock());
    if (m_pin->IsConnected())
        m_pin->Send(due - m_runStart);
    ++m_frames;
    return due + kScreenFrameInterval;
}

void RegisterScreenCaptureDevice()
{
    static const int entered = RegisterCaptureDevice(
        {CLSID_VideoInputDeviceCategory,
         "@device:sw:" + GuidToString(CLSID_VideoInputDeviceCategory) + "\\" + GuidToString(CLSID_ScreenCaptureSource),
         kScreenCaptureName,
         CLSID_ScreenCaptureSource,
         &MakeGraphObject<CScreenCaptureSource>,
         {}});
    (void)entered;
}
