/*
 * Delivers the composed screen, or a chosen area of it, as bottom-up RGB24 frames. Run starts a
 * clocked job whose step, DeliverDue, takes the filter lock and has the pin scale the screen into
 * a free sample and send it. The area set through the pin's configuration interface also decides
 * the size the pin offers and accepts. Pin settings and frame delivery share the filter lock, so
 * an area changes between two frames and not within one.
 */
#include "platform/dshow/ScreenCaptureSource.h"

#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/DeviceEnum.h"
#include "platform/dshow/ObjectMaker.h"
#include "platform/dshow/OverlayMixer.h"
#include "platform/user/Compositor.h"

#include <cstring>

namespace {

// 10,000,000 / 25 = 400,000 units, 40 ms.
constexpr REFERENCE_TIME kScreenFrameInterval = kReferenceTimePerSecond / 25;

// A bottom-up RGB24 type of the size.
HRESULT MakeScreenType(SIZE size, AM_MEDIA_TYPE* type)
{
    const HRESULT hr = MakeRgb24VideoType(size.cx, size.cy, type);
    if (SUCCEEDED(hr)) {
        auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
        // A positive height marks an RGB picture as bottom-up, the order in which Send writes its
        // rows. CheckMediaType compares the sign too, so a top-down type is refused.
        info->bmiHeader.biHeight = size.cy;
        info->AvgTimePerFrame = kScreenFrameInterval;
    }
    return hr;
}

int RectWidth(const RECT& r) { return r.right - r.left; }
int RectHeight(const RECT& r) { return r.bottom - r.top; }

} // namespace

class CScreenCaptureSource::OutputPin final : public CCaptureOutputPin, public IScreenCaptureConfig {
public:
    explicit OutputPin(CScreenCaptureSource& source)
        : CCaptureOutputPin(source, "Capture", PIN_CATEGORY_CAPTURE), m_source(source)
    {
    }

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IScreenCaptureConfig) {
            *object = static_cast<IScreenCaptureConfig*>(this);
            AddRef();
            return S_OK;
        }
        return CCaptureOutputPin::QueryInterface(iid, object);
    }
    // Both bases declare the reference methods; these overrides lead both to the pin's one count.
    ULONG AddRef() override { return CCaptureOutputPin::AddRef(); }
    ULONG Release() override { return CCaptureOutputPin::Release(); }

    HRESULT SetScreenCaptureParam(const void* data, uint64_t size, uint32_t kind) override
    {
        if (!data)
            return E_POINTER;
        if (kind == SCREEN_CAPTURE_PARAM_CONFIG_FOLDER)
            return S_OK;
        // The size must match exactly, as the copy below reads a whole ScreenCaptureArea from the
        // caller's memory.
        if (kind != SCREEN_CAPTURE_PARAM_AREA || size != sizeof(ScreenCaptureArea))
            return E_INVALIDARG;
        ScreenCaptureArea area;
        std::memcpy(&area, data, sizeof area);
        std::lock_guard lock(m_source.FilterLock());
        // A stopping record or an empty source goes back to the whole screen; the old rectangle
        // stays stored but is not read.
        m_hasArea = !area.stopping && RectWidth(area.source) > 0 && RectHeight(area.source) > 0;
        if (m_hasArea) {
            m_area = area.source;
            // The destination counts for its size, not its position. When it is empty the source's
            // size is used: a source from (100, 50) to (740, 530) then gives 640 x 480.
            m_output = RectWidth(area.destination) > 0 && RectHeight(area.destination) > 0
                           ? SIZE{RectWidth(area.destination), RectHeight(area.destination)}
                           : SIZE{RectWidth(area.source), RectHeight(area.source)};
        }
        return S_OK;
    }

    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        return index == 0 ? MakeScreenType(OutputSize(), type) : S_FALSE;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        const SIZE size = OutputSize();
        return info && type.subtype == MEDIASUBTYPE_RGB24 && info->bmiHeader.biWidth == size.cx &&
                       info->bmiHeader.biHeight == size.cy
                   ? S_OK
                   : S_FALSE;
    }
    // The one format of the moment.
    HRESULT SetFormat(AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        // Nothing is stored, because the one acceptable format follows from the area or the screen
        // size.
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
        const SIZE size = OutputSize();
        VIDEO_STREAM_CONFIG_CAPS record{};
        record.guid = FORMAT_VideoInfo2;
        // There is one size at any moment, so the input, smallest and largest output sizes are
        // equal.
        record.InputSize = record.MinOutputSize = record.MaxOutputSize = size;
        record.MinCroppingSize = record.MaxCroppingSize = size;
        record.MinFrameInterval = record.MaxFrameInterval = kScreenFrameInterval;
        std::memcpy(caps, &record, sizeof record);
        return S_OK;
    }

    // The screen (or the area, scaled to the connection's size) now, bottom-up B, G, R.
    void Send(REFERENCE_TIME start)
    {
        // The caller holds the filter lock and has checked that the pin is connected. Without a
        // free sample this frame is skipped.
        IMediaSample* sample = FreeSample();
        if (!sample)
            return;
        const VIDEOINFOHEADER2* info = VideoInfo2Of(ConnectionType());
        const int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
        // RGB rows are padded to a multiple of four bytes: 101 pixels take 303 bytes, padded to
        // 304.
        const int rowBytes = (3 * width + 3) & ~3;
        const ScreenImage screen = ComposeScreen();
        // Without an area the source rectangle has the connection's size, so pixels are copied one
        // to one from the top left corner.
        const RECT area = m_hasArea ? m_area : RECT{0, 0, width, height};
        BYTE* data = nullptr;
        sample->GetPointer(&data);
        // A frame that does not fit the sample is not delivered; the sample is still released
        // below.
        if (rowBytes * height <= sample->GetSize()) {
            for (int row = 0; row < height; ++row) {
                // The top screen row goes last in memory: with 480 rows, row 0 is written at 479 *
                // rowBytes.
                BYTE* target = data + size_t(height - 1 - row) * rowBytes;
                const int y = area.top + int(int64_t(row) * RectHeight(area) / height);
                for (int column = 0; column < width; ++column) {
                    const int x = area.left + int(int64_t(column) * RectWidth(area) / width);
                    // An area may reach beyond the screen; those pixels become black.
                    const bool inside = x >= 0 && y >= 0 && x < screen.width && y < screen.height;
                    const uint32_t p = inside ? screen.At(x, y) : 0;
                    // The lowest byte of the pixel is blue, so shifting upwards gives B, G, R.
                    target[3 * column] = BYTE(p), target[3 * column + 1] = BYTE(p >> 8);
                    target[3 * column + 2] = BYTE(p >> 16);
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

private:
    SIZE OutputSize() const
    {
        // Flag and size are read under one lock, so they belong to the same setting.
        std::lock_guard lock(m_source.FilterLock());
        return m_hasArea ? m_output : GetVirtualScreenSize();
    }

    CScreenCaptureSource& m_source;
    bool m_hasArea = false;
    RECT m_area{};
    SIZE m_output{};
};

CScreenCaptureSource::CScreenCaptureSource()
    : CBaseFilter(kScreenCaptureName, CLSID_ScreenCaptureSource), m_pin(std::make_unique<OutputPin>(*this)),
      m_clock([this](REFERENCE_TIME due) { return DeliverDue(due); })
{
}

// The job's steps use the pin, so they must have ended before the members go.
CScreenCaptureSource::~CScreenCaptureSource() { m_clock.Stop(); }

CBasePin* CScreenCaptureSource::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

HRESULT CScreenCaptureSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    // Called without holding the filter lock: a step under way needs that lock, and Stop waits for
    // the step.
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
    // A second Run while the job is going leaves the start time alone, so the sample times do not
    // jump back.
    if (!m_clock.Running()) {
        {
            std::lock_guard lock(FilterLock());
            m_runStart = GraphClockTime();
        }
        // The first frame is due at once and gets stream time 0.
        m_clock.Start(m_runStart);
    }
    return hr;
}

REFERENCE_TIME CScreenCaptureSource::DeliverDue(REFERENCE_TIME due)
{
    std::lock_guard lock(FilterLock());
    if (m_pin->IsConnected())
        m_pin->Send(due - m_runStart);
    // Counts each due frame, even when the pin is unconnected or had no free sample.
    ++m_frames;
    // Reckoned from the due time and not from now, so a late step does not shift later frames.
    return due + kScreenFrameInterval;
}

int EnterScreenCaptureDevice()
{
    // The device path joins the category and the class identifier, both as text. Each call
    // registers once more and answers a new id.
    return RegisterCaptureDevice(
        {CLSID_VideoInputDeviceCategory,
         "@device:sw:" + GuidToString(CLSID_VideoInputDeviceCategory) + "\\" + GuidToString(CLSID_ScreenCaptureSource),
         kScreenCaptureName,
         CLSID_ScreenCaptureSource,
         &MakeGraphObject<CScreenCaptureSource>,
         {}});
}

void RegisterScreenCaptureDevice()
{
    // A function-local static is initialised once, so repeated calls do not list the device twice.
    static const int entered = EnterScreenCaptureDevice();
    (void)entered;
}
