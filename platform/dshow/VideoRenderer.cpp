#include "platform/dshow/VideoRenderer.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Messages.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"
#include "platform/win32/Vectorise.h"

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kWindowClass = "VideoRendererWindow";

BYTE Clip(int value) { return BYTE(std::clamp(value, 0, 255)); }

// One pixel from Y, U, V into B, G, R.
void YuvToBgr(int y, int u, int v, BYTE* bgr)
{
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    bgr[2] = Clip((c + 409 * e + 128) >> 8);
    bgr[1] = Clip((c - 100 * d - 208 * e + 128) >> 8);
    bgr[0] = Clip((c + 516 * d + 128) >> 8);
}

int RgbRowBytes(int width) { return (3 * width + 3) & ~3; }

void RegisterRendererClass()
{
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &CVideoRenderer::WindowProc;
        wc.lpszClassName = kWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

bool ConvertVideoSampleToRgb24(const GUID& subtype, const BYTE* data, LONG size, int width, int height, bool bottomUp,
                               BYTE* target, int targetRowBytes)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    const bool yuy2 = subtype == MEDIASUBTYPE_YUY2, uyvy = subtype == MEDIASUBTYPE_UYVY;
    if (subtype == MEDIASUBTYPE_RGB24) {
        const int rowBytes = RgbRowBytes(width);
        if (size < LONG(rowBytes) * height)
            return false;
        for (int row = 0; row < height; ++row)
            std::memcpy(target + size_t(row) * targetRowBytes,
                        data + size_t(bottomUp ? height - 1 - row : row) * rowBytes, size_t(3) * width);
        return true;
    }
    if (yuy2 || uyvy) {
        const int rowBytes = 2 * width;
        if (size < LONG(rowBytes) * height)
            return false;
        const int y0 = yuy2 ? 0 : 1, u = yuy2 ? 1 : 0, y1 = yuy2 ? 2 : 3, v = yuy2 ? 3 : 2;
        for (int row = 0; row < height; ++row) {
            const BYTE* s = data + size_t(row) * rowBytes;
            BYTE* t = target + size_t(row) * targetRowBytes;
            for (int x = 0; x < width; x += 2, s += 4) {
                YuvToBgr(s[y0], s[u], s[v], t + 3 * x);
                if (x + 1 < width)
                    YuvToBgr(s[y1], s[u], s[v], t + 3 * (x + 1));
            }
        }
        return true;
    }
    if (subtype == MEDIASUBTYPE_YV12) {
        const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        const LONG needed = LONG(width) * height + 2 * LONG(chromaWidth) * chromaHeight;
        if (size < needed)
            return false;
        const BYTE* yPlane = data;
        const BYTE* vPlane = data + size_t(width) * height;
        const BYTE* uPlane = vPlane + size_t(chromaWidth) * chromaHeight;
        for (int row = 0; row < height; ++row) {
            BYTE* t = target + size_t(row) * targetRowBytes;
            for (int x = 0; x < width; ++x) {
                const size_t chroma = size_t(row / 2) * chromaWidth + x / 2;
                YuvToBgr(yPlane[size_t(row) * width + x], uPlane[chroma], vPlane[chroma], t + 3 * x);
            }
        }
        return true;
    }
    return false;
}

class CVideoRenderer::InputPin final : public CBaseInputPin {
public:
    explicit InputPin(CVideoRenderer& renderer) : CBaseInputPin(renderer, "Input"), m_renderer(renderer) {}

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
            return S_FALSE;
        for (const GUID& subtype : {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YV12})
            if (type.subtype == subtype)
                return S_OK;
        return S_FALSE;
    }
    HRESULT Receive(const BYTE* data, LONG size) override { return m_renderer.ReceiveSample(data, size); }

protected:
    void OnConnectionChanged() override { m_renderer.OnConnected(); }

private:
    CVideoRenderer& m_renderer;
};

CVideoRenderer::CVideoRenderer(const char* name, const CLSID& clsid)
    : CBaseFilter(name, clsid), m_pin(std::make_unique<InputPin>(*this))
{
    RegisterRendererClass();
    m_window = CreateWindowEx(0, kWindowClass, "Video Renderer", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 0, 0,
                              nullptr, nullptr, nullptr, nullptr);
    if (m_window)
        SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CVideoRenderer::~CVideoRenderer()
{
    if (m_window) {
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

HRESULT CVideoRenderer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IVideoWindow)
        *object = static_cast<IVideoWindow*>(this);
    else if (iid == IID_IBasicVideo)
        *object = static_cast<IBasicVideo*>(this);
    else
        return CBaseFilter::QueryInterface(iid, object);
    AddRef();
    return S_OK;
}

CBasePin* CVideoRenderer::PinAt(int index) { return index == 0 ? m_pin.get() : nullptr; }

void CVideoRenderer::OnConnected()
{
    OnConnectionTypeChanged();
    const VIDEOINFOHEADER2* info = m_pin->IsConnected() ? VideoInfo2Of(m_pin->ConnectionType()) : nullptr;
    const SIZE size = info ? SIZE{info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight)} : SIZE{0, 0};
    if (size.cx == m_videoSize.cx && size.cy == m_videoSize.cy)
        return;
    m_videoSize = size;
    m_source = RECT{0, 0, size.cx, size.cy};
    m_picture.assign(size_t(RgbRowBytes(size.cx)) * size.cy, 0);
    if (info)
        NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR(size.cx) | LONG_PTR(size.cy) << 16, 0);
}

HRESULT CVideoRenderer::ReceiveSample(const BYTE* data, LONG size)
{
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (State() == State_Stopped)
        return VFW_E_WRONG_STATE;
    const AM_MEDIA_TYPE& type = m_pin->ConnectionType();
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    if (const HRESULT hr = TransformSample(type, data, size); hr != S_OK)
        return SUCCEEDED(hr) ? S_OK : hr;
    if (type.subtype == MEDIASUBTYPE_RGB24 && Shrinks(TargetRect())) {
        // Only the pixels the window shows.
        if (size < LONG(RgbRowBytes(m_videoSize.cx)) * m_videoSize.cy)
            return E_INVALIDARG;
        const RECT target = TargetRect();
        ShrinkInto(data, bottomUp, target.right - target.left, target.bottom - target.top);
        m_pictureStale = true;
    } else if (ConvertVideoSampleToRgb24(type.subtype, data, size, m_videoSize.cx, m_videoSize.cy, bottomUp,
                                         m_picture.data(), RgbRowBytes(m_videoSize.cx))) {
        m_pictureStale = false;
    } else {
        return E_INVALIDARG;
    }
    ++m_samplesDrawn;
    if (m_window && IsWindowVisible(m_window))
        if (HDC dc = GetDC(m_window)) {
            Paint(dc);
            ReleaseDC(m_window, dc);
        }
    return S_OK;
}

RECT CVideoRenderer::TargetRect() const
{
    RECT client{0, 0, 0, 0};
    if (m_window)
        GetClientRect(m_window, &client);
    return m_destinationSet ? m_destination : client;
}

namespace {
// The nearest pixels of columns 0..count of a row, three bytes each; every
// one of them has a fourth byte inside the row (the wide picks read words).
// With AVX-512 sixteen pixels go at a time: those whose bytes lie within
// 128 bytes of the row through one two-register byte permute, the others
// gathered as words and packed by a permute.
class NearestPicks {
public:
    NearestPicks(const int* columns, int count, int rowBytes) : m_columns(columns), m_count(count)
    {
#if defined(TEV_AVX2_DISPATCH)
        if (!HasWide())
            return;
        m_groups.resize(size_t(count / 16));
        for (size_t g = 0; g < m_groups.size(); ++g) {
            Group& group = m_groups[g];
            const int* c = columns + 16 * g;
            group.base = c[0];
            group.near = c[15] + 3 - c[0] <= 128 && c[0] + 128 <= rowBytes;
            for (int b = 0; b < 48 && group.near; ++b)
                group.index[b] = BYTE(c[b / 3] - c[0] + b % 3);
        }
#else
        (void)rowBytes;
#endif
    }

    void Pick(BYTE* out, const BYTE* in) const
    {
        int x = 0;
#if defined(TEV_AVX2_DISPATCH)
        if (!m_groups.empty())
            x = PickWide(out, in);
#endif
        for (; x < m_count; ++x)
            std::memcpy(out + 3 * x, in + m_columns[x], 3);
    }

private:
#if defined(TEV_AVX2_DISPATCH)
    struct Group {
        int base = 0;
        bool near = false;
        BYTE index[64] = {};
    };

    static bool HasWide()
    {
        static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
        return wide;
    }

    // Returns how many columns it moved.
    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) int PickWide(BYTE* out, const BYTE* in) const
    {
        alignas(64) static constexpr BYTE kPack[64] = {0,  1,  2,  4,  5,  6,  8,  9,  10, 12, 13, 14, 16, 17, 18, 20,
                                                       21, 22, 24, 25, 26, 28, 29, 30, 32, 33, 34, 36, 37, 38, 40, 41,
                                                       42, 44, 45, 46, 48, 49, 50, 52, 53, 54, 56, 57, 58, 60, 61, 62};
        const __m512i pack = _mm512_load_si512(kPack);
        constexpr __mmask64 kBytes = (__mmask64{1} << 48) - 1;
        for (size_t g = 0; g < m_groups.size(); ++g) {
            const Group& group = m_groups[g];
            __m512i picked;
            if (group.near) {
                const __m512i low = _mm512_loadu_si512(in + group.base);
                const __m512i high = _mm512_loadu_si512(in + group.base + 64);
                picked = _mm512_permutex2var_epi8(low, _mm512_loadu_si512(group.index), high);
            } else {
                const __m512i words = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF,
                                                                  _mm512_loadu_si512(m_columns + 16 * g), in, 1);
                picked = _mm512_maskz_permutexvar_epi8(kBytes, pack, words);
            }
            _mm512_mask_storeu_epi8(out + 48 * g, kBytes, picked);
        }
        return int(16 * m_groups.size());
    }

    std::vector<Group> m_groups;
#endif
    const int* m_columns;
    int m_count;
};
} // namespace

bool CVideoRenderer::Shrinks(const RECT& target) const
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    return width > 0 && height > 0 && width < m_source.right - m_source.left && height < m_source.bottom - m_source.top;
}

void CVideoRenderer::ShrinkInto(const BYTE* picture, bool bottomUp, int width, int height)
{
    const int from = RgbRowBytes(m_videoSize.cx), to = RgbRowBytes(width);
    const int sourceWidth = m_source.right - m_source.left, sourceHeight = m_source.bottom - m_source.top;
    m_shown.resize(size_t(to) * height);
    m_shownSize = SIZE{width, height};
    m_columns.resize(size_t(width));
    for (int x = 0; x < width; ++x)
        m_columns[size_t(x)] = 3 * (m_source.left + x * sourceWidth / width);
    // The last pixel is not read as a word: the picture's last byte may end its row.
    const int last = width - 1;
    const NearestPicks picks(m_columns.data(), last, from);
    for (int y = 0; y < height; ++y) {
        const int row = m_source.top + y * sourceHeight / height;
        const BYTE* in = picture + size_t(bottomUp ? m_videoSize.cy - 1 - row : row) * from;
        BYTE* out = m_shown.data() + size_t(y) * to;
        picks.Pick(out, in);
        std::memcpy(out + 3 * last, in + m_columns[size_t(last)], 3);
    }
}

void CVideoRenderer::Paint(HDC dc)
{
    RECT client;
    GetClientRect(m_window, &client);
    const RECT target = TargetRect();
    // Black around the picture.
    HRGN outside = CreateRectRgnIndirect(&client);
    HRGN picture = CreateRectRgnIndirect(&target);
    CombineRgn(outside, outside, picture, RGN_DIFF);
    FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(outside);
    DeleteObject(picture);
    if (m_picture.empty() || m_videoSize.cx <= 0) {
        FillRect(dc, &target, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    const int width = target.right - target.left, height = target.bottom - target.top;
    // A smaller window takes the nearest pixels first: the drawing then
    // stages only the window's size.
    const bool shrink = Shrinks(target);
    if (shrink && !m_pictureStale)
        ShrinkInto(m_picture.data(), false, width, height);
    const bool fromShown = shrink || m_pictureStale;
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmap.bmiHeader.biWidth = fromShown ? m_shownSize.cx : m_videoSize.cx;
    bitmap.bmiHeader.biHeight = -(fromShown ? m_shownSize.cy : m_videoSize.cy);
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = 24;
    const int mode = SetStretchBltMode(dc, COLORONCOLOR);
    if (fromShown)
        StretchDIBits(dc, target.left, target.top, width, height, 0, 0, m_shownSize.cx, m_shownSize.cy, m_shown.data(),
                      &bitmap, DIB_RGB_COLORS, SRCCOPY);
    else
        StretchDIBits(dc, target.left, target.top, width, height, m_source.left, m_source.top,
                      m_source.right - m_source.left, m_source.bottom - m_source.top, m_picture.data(), &bitmap,
                      DIB_RGB_COLORS, SRCCOPY);
    SetStretchBltMode(dc, mode);
}

LRESULT CALLBACK CVideoRenderer::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* renderer = reinterpret_cast<CVideoRenderer*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (!renderer)
        return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        {
            std::lock_guard lock(renderer->FilterLock());
            renderer->Paint(dc);
        }
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        if (renderer->m_drain) {
            PostMessage(renderer->m_drain, message, wParam, lParam);
            return 0;
        }
        break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// ---- the video window --------------------------------------------------------------------

HRESULT CVideoRenderer::put_Owner(HWND owner)
{
    if (!m_window)
        return E_FAIL;
    SetParent(m_window, owner);
    return S_OK;
}

HRESULT CVideoRenderer::get_Owner(HWND* owner)
{
    if (!owner)
        return E_POINTER;
    *owner = m_window ? GetParent(m_window) : nullptr;
    return S_OK;
}

HRESULT CVideoRenderer::put_MessageDrain(HWND drain)
{
    m_drain = drain;
    return S_OK;
}

HRESULT CVideoRenderer::put_WindowStyle(LONG style)
{
    if (!m_window)
        return E_FAIL;
    SetWindowLongPtr(m_window, GWL_STYLE, LONG_PTR(DWORD(style)) & ~LONG_PTR(WS_VISIBLE));
    SetWindowPos(m_window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
    return S_OK;
}

HRESULT CVideoRenderer::get_WindowStyle(LONG* style)
{
    if (!style)
        return E_POINTER;
    *style = m_window ? LONG(GetWindowLongPtr(m_window, GWL_STYLE)) : 0;
    return S_OK;
}

HRESULT CVideoRenderer::put_Visible(LONG visible)
{
    if (!m_window)
        return E_FAIL;
    ShowWindow(m_window, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    return S_OK;
}

HRESULT CVideoRenderer::get_Visible(LONG* visible)
{
    if (!visible)
        return E_POINTER;
    *visible = m_window && IsWindowVisible(m_window) ? OATRUE : OAFALSE;
    return S_OK;
}

HRESULT CVideoRenderer::SetWindowPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (!m_window)
        return E_FAIL;
    MoveWindow(m_window, left, top, width, height, TRUE);
    return S_OK;
}

HRESULT CVideoRenderer::GetWindowPosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    RECT r{0, 0, 0, 0};
    if (m_window) {
        GetWindowRect(m_window, &r);
        if (HWND parent = GetParent(m_window))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
}

HRESULT CVideoRenderer::HideCursor(LONG hide)
{
    m_cursorHidden = hide != OAFALSE;
    return S_OK;
}

// ---- positions ---------------------------------------------------------------------------

HRESULT CVideoRenderer::SetDefaultSourcePosition()
{
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    m_source = RECT{0, 0, m_videoSize.cx, m_videoSize.cy};
    return S_OK;
}

HRESULT CVideoRenderer::GetSourcePosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    *left = m_source.left, *top = m_source.top;
    *width = m_source.right - m_source.left, *height = m_source.bottom - m_source.top;
    return S_OK;
}

HRESULT CVideoRenderer::SetSourcePosition(LONG left, LONG top, LONG width, LONG height)
{
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > m_videoSize.cx ||
        top + height > m_videoSize.cy)
        return E_INVALIDARG;
    m_source = RECT{left, top, left + width, top + height};
    return S_OK;
}

HRESULT CVideoRenderer::GetDestinationPosition(LONG* left, LONG* top, LONG* width, LONG* height)
{
    if (!left || !top || !width || !height)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    RECT r = m_destination;
    if (!m_destinationSet && m_window)
        GetClientRect(m_window, &r);
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
}

HRESULT CVideoRenderer::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height)
{
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    m_destination = RECT{left, top, left + width, top + height};
    m_destinationSet = true;
    if (m_window)
        InvalidateRect(m_window, nullptr, TRUE);
    return S_OK;
}

HRESULT CVideoRenderer::GetVideoSize(LONG* width, LONG* height)
{
    if (!width || !height)
        return E_POINTER;
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    *width = m_videoSize.cx, *height = m_videoSize.cy;
    return S_OK;
}
