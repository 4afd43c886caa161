#include "platform/dshow/SimulatedCaptureSource.h"

#include "platform/com/ClassRegistry.h"
#include "platform/dshow/CaptureGraphBuilder.h"
#include "platform/dshow/OverlayMixer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr int kCounterBits = 16;
// 75% bars: white, yellow, cyan, green, magenta, red, blue, black (R, G, B).
constexpr BYTE kBars[8][3] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                              {191, 0, 191},   {191, 0, 0},   {0, 0, 191},   {0, 0, 0}};

BYTE Clamp(int v) { return BYTE(std::clamp(v, 0, 255)); }

// Top-down RGB into YUY2 (BT.601 studio range), two pixels sharing chroma.
void RgbToYuy2(const std::vector<BYTE>& rgb, int width, int height, BYTE* yuy2)
{
    for (int row = 0; row < height; ++row)
        for (int x = 0; x + 1 < width; x += 2) {
            const BYTE* p = rgb.data() + (size_t(row) * width + x) * 3;
            int y[2], u = 0, v = 0;
            for (int i = 0; i < 2; ++i) {
                const int r = p[3 * i], g = p[3 * i + 1], b = p[3 * i + 2];
                y[i] = ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16;
                u += ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128;
                v += ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128;
            }
            BYTE* t = yuy2 + size_t(row) * width * 2 + size_t(x) * 2;
            t[0] = Clamp(y[0]), t[1] = Clamp(u / 2), t[2] = Clamp(y[1]), t[3] = Clamp(v / 2);
        }
}

HRESULT MakeYuy2Type(int width, int height, AM_MEDIA_TYPE* type)
{
    HRESULT hr = MakeRgb24VideoType(width, height, type);
    if (FAILED(hr))
        return hr;
    auto* info = reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat);
    type->subtype = MEDIASUBTYPE_YUY2;
    type->lSampleSize = ULONG(2 * width * height);
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biBitCount = 16;
    info->bmiHeader.biCompression = MEDIASUBTYPE_YUY2.Data1;
    info->bmiHeader.biSizeImage = type->lSampleSize;
    return S_OK;
}

} // namespace

class CSimulatedCaptureSource::OutputPin final : public CBasePin, public IPinCategory {
public:
    OutputPin(CSimulatedCaptureSource& source, const char* name, const GUID& category)
        : CBasePin(source, PINDIR_OUTPUT, name), m_source(source), m_category(category)
    {
    }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object && iid == IID_IPinCategory) {
            *object = static_cast<IPinCategory*>(this);
            AddRef();
            return S_OK;
        }
        return CBasePin::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CBasePin::AddRef(); }
    ULONG Release() override { return CBasePin::Release(); }
    HRESULT GetCategory(GUID* category) override
    {
        if (!category)
            return E_POINTER;
        *category = m_category;
        return S_OK;
    }
    // YUY2 first, then bottom-up RGB24.
    HRESULT GetMediaType(int index, AM_MEDIA_TYPE* type) override
    {
        if (!type)
            return E_POINTER;
        const int w = m_source.m_width, h = m_source.m_height;
        if (index == 0)
            return MakeYuy2Type(w, h, type);
        if (index != 1)
            return S_FALSE;
        const HRESULT hr = MakeRgb24VideoType(w, h, type);
        if (SUCCEEDED(hr))
            reinterpret_cast<VIDEOINFOHEADER2*>(type->pbFormat)->bmiHeader.biHeight = h;
        return hr;
    }
    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        return info && (type.subtype == MEDIASUBTYPE_YUY2 || type.subtype == MEDIASUBTYPE_RGB24) &&
                       info->bmiHeader.biWidth == m_source.m_width &&
                       std::abs(info->bmiHeader.biHeight) == m_source.m_height
                   ? S_OK
                   : S_FALSE;
    }
    // The frame in this pin's type.
    HRESULT Send(const std::vector<BYTE>& rgb)
    {
        if (!IsConnected())
            return S_FALSE;
        const AM_MEDIA_TYPE& type = ConnectionType();
        const int w = m_source.m_width, h = m_source.m_height;
        if (type.subtype == MEDIASUBTYPE_YUY2) {
            m_sample.resize(size_t(2) * w * h);
            RgbToYuy2(rgb, w, h, m_sample.data());
        } else {
            const int rowBytes = (3 * w + 3) & ~3;
            const bool bottomUp = VideoInfo2Of(type)->bmiHeader.biHeight > 0;
            m_sample.assign(size_t(rowBytes) * h, 0);
            for (int row = 0; row < h; ++row) {
                const BYTE* s = rgb.data() + size_t(row) * w * 3;
                BYTE* t = m_sample.data() + size_t(bottomUp ? h - 1 - row : row) * rowBytes;
                for (int x = 0; x < w; ++x)
                    t[3 * x] = s[3 * x + 2], t[3 * x + 1] = s[3 * x + 1], t[3 * x + 2] = s[3 * x];
            }
        }
        return Deliver(m_sample.data(), LONG(m_sample.size()));
    }

private:
    CSimulatedCaptureSource& m_source;
    GUID m_category;
    std::vector<BYTE> m_sample;
};

CSimulatedCaptureSource::CSimulatedCaptureSource()
    : CBaseFilter("Simulated Capture", CLSID_SimulatedCaptureSource),
      m_capture(std::make_unique<OutputPin>(*this, "Capture", PIN_CATEGORY_CAPTURE)),
      m_preview(std::make_unique<OutputPin>(*this, "Preview", PIN_CATEGORY_PREVIEW))
{
}

CSimulatedCaptureSource::~CSimulatedCaptureSource() { StopWorker(); }

CBasePin* CSimulatedCaptureSource::PinAt(int index)
{
    return index == 0 ? m_capture.get() : index == 1 ? m_preview.get() : nullptr;
}

// The worker is stopped outside the filter lock: its deliveries take it.
HRESULT CSimulatedCaptureSource::Stop()
{
    const HRESULT hr = CBaseFilter::Stop();
    StopWorker();
    return hr;
}

HRESULT CSimulatedCaptureSource::Pause()
{
    const HRESULT hr = CBaseFilter::Pause();
    StopWorker();
    return hr;
}

HRESULT CSimulatedCaptureSource::Run()
{
    const HRESULT hr = CBaseFilter::Run();
    StartWorker();
    return hr;
}

HRESULT CSimulatedCaptureSource::SetFormat(int width, int height, int framesPerSecond)
{
    std::lock_guard lock(FilterLock());
    if (m_capture->IsConnected() || m_preview->IsConnected())
        return VFW_E_ALREADY_CONNECTED;
    if (width < 2 * kCounterBits || width % 2 || height < 16 || framesPerSecond <= 0)
        return E_INVALIDARG;
    m_width = width, m_height = height, m_rate = framesPerSecond;
    return S_OK;
}

HRESULT CSimulatedCaptureSource::DeliverFrame()
{
    std::vector<BYTE> rgb;
    std::lock_guard lock(FilterLock());
    DrawFrame(m_frames, m_width, m_height, rgb);
    HRESULT hr = S_FALSE;
    for (OutputPin* pin : {m_capture.get(), m_preview.get()})
        if (const HRESULT sent = pin->Send(rgb); sent != S_FALSE)
            hr = FAILED(hr) ? hr : sent;
    ++m_frames;
    return hr;
}

void CSimulatedCaptureSource::StartWorker()
{
    std::lock_guard lock(m_workerLock);
    if (m_worker.joinable())
        return;
    m_stopping = false;
    m_worker = std::thread([this] {
        const auto period = std::chrono::microseconds(1000000 / m_rate);
        auto next = std::chrono::steady_clock::now();
        std::unique_lock wait(m_workerLock);
        while (!m_stopping) {
            wait.unlock();
            DeliverFrame();
            wait.lock();
            next += period;
            m_wake.wait_until(wait, next, [this] { return m_stopping; });
        }
    });
}

void CSimulatedCaptureSource::StopWorker()
{
    std::thread worker;
    {
        std::lock_guard lock(m_workerLock);
        m_stopping = true;
        worker = std::move(m_worker);
    }
    m_wake.notify_all();
    if (worker.joinable())
        worker.join();
}

void CSimulatedCaptureSource::DrawFrame(uint32_t number, int width, int height, std::vector<BYTE>& rgb)
{
    rgb.assign(size_t(3) * width * height, 0);
    const int barsEnd = height * 2 / 3, counterTop = height - height / 6;
    const int barX = int((number * 8u) % uint32_t(width)), blockWidth = width / kCounterBits;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            BYTE* p = rgb.data() + (size_t(row) * width + x) * 3;
            if (row < barsEnd) {
                std::memcpy(p, kBars[std::min(7, x * 8 / width)], 3);
            } else if (row < counterTop) {
                if (x >= barX && x < barX + 8)
                    p[0] = p[1] = p[2] = 235;
            } else if (x < blockWidth * kCounterBits && (number >> (x / blockWidth) & 1)) {
                p[0] = p[1] = p[2] = 235;
            }
        }
}

uint32_t CSimulatedCaptureSource::ReadFrameNumber(const BYTE* rgb, int width, int height, int rowBytes)
{
    const int row = height - height / 12, blockWidth = width / kCounterBits;
    uint32_t number = 0;
    for (int bit = 0; bit < kCounterBits; ++bit) {
        const BYTE* p = rgb + size_t(row) * rowBytes + size_t(bit * blockWidth + blockWidth / 2) * 3;
        if (p[0] + p[1] + p[2] > 3 * 128)
            number |= 1u << bit;
    }
    return number;
}

void RegisterSimulatedCaptureSourceClass()
{
    CoRegisterInProcessClass(CLSID_SimulatedCaptureSource, [](REFIID iid, void** object) -> HRESULT {
        auto* source = new CSimulatedCaptureSource;
        const HRESULT hr = source->QueryInterface(iid, object);
        source->Release();
        return hr;
    });
}
