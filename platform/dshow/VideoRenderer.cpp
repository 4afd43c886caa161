/*
 * Takes video samples from one input pin and draws them into a window the filter creates for
 * itself. The pin hands each sample to ReceiveSample, which either converts it whole into
 * m_picture or, for RGB24 and a target smaller than the source rectangle, shrinks it straight into
 * m_shown. Paint draws from whichever of the two is current, after a sample as well as on
 * WM_PAINT, and m_pictureStale tells it which. ReceiveSample, WM_PAINT and the source and
 * destination methods share this state under the filter lock. OnConnected sizes the picture, so it
 * has to run before a sample is converted.
 */
#include "platform/dshow/VideoRenderer.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/Messages.h"
#include "platform/user/MessageQueue.h"
#include "platform/user/Paint.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"
#include "platform/user/WindowData.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kWindowClass = "VideoRendererWindow";

// The integer colour sums overshoot at both ends, so they saturate here; a plain cast to BYTE
// would wrap 258 round to 2.
BYTE Clip(int value) { return BYTE(std::clamp(value, 0, 255)); }

// One pixel from Y, U, V into B, G, R.
void YuvToBgr(int y, int u, int v, BYTE* bgr)
{
    // Fixed point with factors scaled by 256: 298 stands for about 1.164, the added 128 rounds,
    // and the shift by 8 scales back. White at Y 235, U and V 128 gives 298 * 219 + 128 = 65390,
    // which shifts down to 255.
    const int c = 298 * (y - 16), d = u - 128, e = v - 128;
    // For Y 81, U 90, V 240 the three sums shift down to 255, 0 and -1, so the pixel is pure red
    // once Clip has lifted the blue to 0.
    bgr[2] = Clip((c + 409 * e + 128) >> 8);
    bgr[1] = Clip((c - 100 * d - 208 * e + 128) >> 8);
    bgr[0] = Clip((c + 516 * d + 128) >> 8);
}

void RegisterRendererClass()
{
    // The static's initialiser runs once however many renderers are made, even from several
    // threads, as registering the same class name again would fail. A failure is not retried; the
    // constructor's CreateWindowEx then yields no window.
    static const bool registered = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = &CVideoRenderer::WindowProc;
        wc.lpszClassName = kWindowClass;
        return RegisterClass(&wc) != 0;
    }();
    (void)registered;
}

} // namespace

// Each format checks the sample size before its first write, so a false return leaves the target
// untouched. The target needs `height` rows of `targetRowBytes`, each at least 3 * width bytes.
// `bottomUp` matters to RGB24 alone; the YUV layouts are read from the top down whatever it says.
bool ConvertVideoSampleToRgb24(const GUID& subtype, const BYTE* data, LONG size, int width, int height, bool bottomUp,
                               BYTE* target, int targetRowBytes)
{
    if (!data || width <= 0 || height <= 0)
        return false;
    // A video port's pictures are packed YUY2.
    const bool yuy2 = subtype == MEDIASUBTYPE_YUY2 || subtype == MEDIASUBTYPE_VPVideo,
               uyvy = subtype == MEDIASUBTYPE_UYVY;
    if (subtype == MEDIASUBTYPE_RGB24) {
        // Source rows carry DIB padding: 5 pixels are 15 bytes but take 16 in the sample.
        const int rowBytes = RgbRowBytes(width);
        if (size < LONG(rowBytes) * height)
            return false;
        // A bottom-up sample stores the last picture row first, so with 4 rows, target row 0 comes
        // from stored row 3. Just the pixel bytes are copied, because the two row widths may be
        // padded differently.
        for (int row = 0; row < height; ++row)
            std::memcpy(target + size_t(row) * targetRowBytes,
                        data + size_t(bottomUp ? height - 1 - row : row) * rowBytes, size_t(3) * width);
        return true;
    }
    if (yuy2 || uyvy) {
        // Packed 4:2:2 spends four bytes on two pixels, which have a Y each and share one U and
        // one V.
        const int rowBytes = 2 * width;
        if (size < LONG(rowBytes) * height)
            return false;
        // Byte positions inside a four-byte group: Y U Y V for YUY2, U Y V Y for UYVY. The loop
        // below is then the same for both.
        const int y0 = yuy2 ? 0 : 1, u = yuy2 ? 1 : 0, y1 = yuy2 ? 2 : 3, v = yuy2 ? 3 : 2;
        for (int row = 0; row < height; ++row) {
            const BYTE* s = data + size_t(row) * rowBytes;
            BYTE* t = target + size_t(row) * targetRowBytes;
            // A row like the one above converts like it.
            if (row > 0 && std::memcmp(s, s - rowBytes, size_t(rowBytes)) == 0) {
                // Rows are converted in order, so the finished row above can be copied. A plain
                // black bar thus costs one compare and one copy per row instead of the arithmetic
                // for each pixel.
                std::memcpy(t, t - targetRowBytes, size_t(3) * width);
                continue;
            }
            for (int x = 0; x < width; x += 2, s += 4) {
                YuvToBgr(s[y0], s[u], s[v], t + 3 * x);
                if (x + 1 < width)
                    YuvToBgr(s[y1], s[u], s[v], t + 3 * (x + 1));
            }
        }
        return true;
    }
    // The planar ones: YV12 keeps V before U, I420 U before V.
    const bool yv12 = subtype == MEDIASUBTYPE_YV12;
    if (yv12 || subtype == MEDIASUBTYPE_I420) {
        // Chroma is halved in both directions and rounded up, so that an odd last column or row
        // still has a sample: a 5 x 3 picture has 3 x 2 chroma planes.
        const int chromaWidth = (width + 1) / 2, chromaHeight = (height + 1) / 2;
        // For 5 x 3 that is 15 luma bytes plus twice 6 chroma bytes, 27 in all.
        const LONG needed = LONG(width) * height + 2 * LONG(chromaWidth) * chromaHeight;
        if (size < needed)
            return false;
        const BYTE* yPlane = data;
        const BYTE* firstChroma = data + size_t(width) * height;
        const BYTE* secondChroma = firstChroma + size_t(chromaWidth) * chromaHeight;
        const BYTE* uPlane = yv12 ? secondChroma : firstChroma;
        const BYTE* vPlane = yv12 ? firstChroma : secondChroma;
        for (int row = 0; row < height; ++row) {
            BYTE* t = target + size_t(row) * targetRowBytes;
            for (int x = 0; x < width; ++x) {
                // One chroma sample covers a block of 2 x 2 pixels. With a chroma width of 4, the
                // pixel at row 3, x 5 uses index 1 * 4 + 2 = 6.
                const size_t chroma = size_t(row / 2) * chromaWidth + x / 2;
                YuvToBgr(yPlane[size_t(row) * width + x], uPlane[chroma], vPlane[chroma], t + 3 * x);
            }
        }
        return true;
    }
    return false;
}

// Decides which media types may connect and passes samples and connection changes on to the
// renderer. The renderer owns the pin, so the reference held here stays valid for the pin's whole
// life.
class CVideoRenderer::InputPin final : public CBaseInputPin {
public:
    explicit InputPin(CVideoRenderer& renderer) : CBaseInputPin(renderer, "Input"), m_renderer(renderer) {}

    HRESULT CheckMediaType(const AM_MEDIA_TYPE& type) override
    {
        const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
        // A negative height is let through, since it marks a top-down picture; zero is not.
        // ReceiveSample relies on this check when it uses the format header without testing it for
        // null.
        if (!info || info->bmiHeader.biWidth <= 0 || info->bmiHeader.biHeight == 0)
            return S_FALSE;
        // I420 is not in this list although the converter can read it, so such a stream is refused
        // at connection.
        for (const GUID& subtype :
             {MEDIASUBTYPE_RGB24, MEDIASUBTYPE_YUY2, MEDIASUBTYPE_UYVY, MEDIASUBTYPE_YV12, MEDIASUBTYPE_VPVideo})
            if (type.subtype == subtype)
                return S_OK;
        return S_FALSE;
    }
    using CBaseInputPin::Receive;
    // Without the using declaration above, this override would hide any other Receive overloads of
    // the base class.
    HRESULT Receive(const BYTE* data, LONG size) override { return m_renderer.ReceiveSample(data, size); }

protected:
    // OnConnected asks the pin whether it is connected, so the same call serves for a connection
    // made and one broken.
    void OnConnectionChanged() override { m_renderer.OnConnected(); }

private:
    CVideoRenderer& m_renderer;
};

CVideoRenderer::CVideoRenderer(const char* name, const CLSID& clsid)
    : CBaseFilter(name, clsid), m_pin(std::make_unique<InputPin>(*this))
{
    RegisterRendererClass();
    // WS_VISIBLE is left out and the size is zero, so nothing appears until a caller positions and
    // shows the window. Creation can fail, which is why other methods test m_window first.
    m_window = CreateWindowEx(0, kWindowClass, "Video Renderer", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, 0, 0, 0,
                              nullptr, nullptr, nullptr, nullptr);
    // Messages sent during CreateWindowEx arrive before this pointer is set; WindowProc sees null
    // then and leaves them to DefWindowProc.
    if (m_window)
        SetWindowLongPtr(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

CVideoRenderer::~CVideoRenderer()
{
    if (m_window) {
        // The pointer is cleared first because DestroyWindow sends messages of its own, which must
        // not reach a renderer that is being torn down.
        SetWindowLongPtr(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

// The casts matter: with several base classes each interface has its own address inside the
// object. The reference is added here just for the two interfaces answered here; the base class
// answers for the others.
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
    // The hook runs before the size comparison, so a derived renderer hears of a new type even
    // when the size stays the same.
    OnConnectionTypeChanged();
    const VIDEOINFOHEADER2* info = m_pin->IsConnected() ? VideoInfo2Of(m_pin->ConnectionType()) : nullptr;
    // The sign of the height gives the row order and not the size, so it is dropped. Without a
    // connection the size becomes 0 x 0, which empties the picture below.
    const SIZE size = info ? SIZE{info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight)} : SIZE{0, 0};
    // With an unchanged size, the source rectangle and the picture are kept and no event is sent.
    if (size.cx == m_videoSize.cx && size.cy == m_videoSize.cy)
        return;
    m_videoSize = size;
    // A rectangle chosen for the former size could reach outside the new picture, so the whole
    // picture is selected again.
    m_source = RECT{0, 0, size.cx, size.cy};
    // The zeros make the picture black until the first sample. At 720 x 576 a row is 2160 bytes
    // and the buffer 1244160.
    m_picture.assign(size_t(RgbRowBytes(size.cx)) * size.cy, 0);
    // The event packs the width into the low word and the height into the high one: 720 x 576
    // becomes 0x024002D0. Losing the connection sends none.
    if (info)
        NotifyEvent(EC_VIDEO_SIZE_CHANGED, LONG_PTR(size.cx) | LONG_PTR(size.cy) << 16, 0);
}

HRESULT CVideoRenderer::ReceiveSample(const BYTE* data, LONG size)
{
    // Held through the drawing too, so neither the rectangles nor the buffers change halfway
    // through a sample.
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // A paused filter still takes samples, so a picture can be shown before the graph runs.
    if (State() == State_Stopped)
        return VFW_E_WRONG_STATE;
    const AM_MEDIA_TYPE& type = m_pin->ConnectionType();
    const VIDEOINFOHEADER2* info = VideoInfo2Of(type);
    // TransformSample may swap the data and size for another sample, but one of the same type, so
    // the row order read here still holds afterwards.
    const bool bottomUp = info->bmiHeader.biHeight > 0;
    // S_FALSE means there is nothing to show yet; the sender gets S_OK and goes on streaming.
    // Failures are returned as they are.
    if (const HRESULT hr = TransformSample(type, data, size); hr != S_OK)
        return SUCCEEDED(hr) ? S_OK : hr;
    const RECT target = TargetRect();
    const bool visible = m_window && IsWindowVisible(m_window);
    if (type.subtype == MEDIASUBTYPE_RGB24 && Shrinks(target)) {
        // Only the pixels the window shows, scaled straight into it.
        if (size < LONG(RgbRowBytes(m_videoSize.cx)) * m_videoSize.cy)
            return E_INVALIDARG;
        // This has to be set before PaintNow: if Paint took m_picture for current, it would shrink
        // that older picture over the new one in m_shown.
        m_pictureStale = true;
        ++m_samplesDrawn;
        // A hidden window still gets its shrunk picture, so that a later WM_PAINT has something to
        // show. When DrawShrunk reports missing pixels, the picture is shrunk again in full and
        // painted from memory.
        if (!visible || !DrawShrunk(data, bottomUp, target)) {
            ShrinkInto(data, bottomUp, target.right - target.left, target.bottom - target.top);
            if (visible)
                PaintNow();
        }
        return S_OK;
    }
    if (!ConvertVideoSampleToRgb24(type.subtype, data, size, m_videoSize.cx, m_videoSize.cy, bottomUp, m_picture.data(),
                                   RgbRowBytes(m_videoSize.cx)))
        return E_INVALIDARG;
    // Cleared after the conversion has succeeded; a sample that is too small leaves both the
    // picture and this flag as they were.
    m_pictureStale = false;
    ++m_samplesDrawn;
    if (visible)
        PaintNow();
    return S_OK;
}

// Draws at once instead of invalidating, so a sample does not wait for the message loop. The
// caller must hold the filter lock, because Paint reads the shared buffers without taking it.
void CVideoRenderer::PaintNow()
{
    if (HDC dc = GetDC(m_window)) {
        Paint(dc);
        ReleaseDC(m_window, dc);
    }
}

// A destination set by the caller wins for good; until then the picture follows the client area as
// the window is resized. Without a window the result is empty, which Shrinks answers with false.
RECT CVideoRenderer::TargetRect() const
{
    RECT client{0, 0, 0, 0};
    if (m_window)
        GetClientRect(m_window, &client);
    return m_destinationSet ? m_destination : client;
}

// Both sides must be strictly smaller. A 720 x 576 source shrinks into 360 x 288, but a 720 x 288
// target takes the stretching path with the full picture.
bool CVideoRenderer::Shrinks(const RECT& target) const
{
    const int width = target.right - target.left, height = target.bottom - target.top;
    return width > 0 && height > 0 && width < m_source.right - m_source.left && height < m_source.bottom - m_source.top;
}

void CVideoRenderer::PrepareRows(bool bottomUp, SIZE size)
{
    BITMAPINFOHEADER& header = m_shrinkSource;
    // The row scaler is kept from sample to sample and rebuilt when the picture size, row order,
    // source rectangle or target size differs. Each of these must stay in the test, or samples
    // would be scaled with outdated positions.
    if (m_rows && header.biWidth == m_videoSize.cx &&
        header.biHeight == (bottomUp ? m_videoSize.cy : -m_videoSize.cy) && EqualRect(&m_rowsPart, &m_source) &&
        m_shownSize.cx == size.cx && m_shownSize.cy == size.cy)
        return;
    header = BITMAPINFOHEADER{};
    header.biSize = sizeof header;
    header.biWidth = m_videoSize.cx;
    header.biHeight = bottomUp ? m_videoSize.cy : -m_videoSize.cy;
    header.biPlanes = 1;
    header.biBitCount = 24;
    m_rowsPart = m_source;
    m_rows.emplace(&header, m_source, size);
    m_shownSize = size;
    // Rows lie without gaps, so row y starts at y * size.cx. The resize clears nothing that was
    // there before; the caller has to write every pixel.
    m_shown.resize(size_t(size.cx) * size.cy);
}

void CVideoRenderer::ShrinkInto(const BYTE* picture, bool bottomUp, int width, int height)
{
    PrepareRows(bottomUp, SIZE{width, height});
    // Writes every row in full, so m_shown is whole afterwards, however little of the window can
    // be seen.
    for (int y = 0; y < height; ++y)
        m_rows->Row(m_shown.data() + size_t(y) * width, picture, 0, y, width);
}

namespace {
// The window's pixels from the kept shrunk picture.
struct ShownPixels {
    // Borrowed from m_shown, so it is good for a single GdiWritePixels call, before anything can
    // resize the buffer.
    const uint32_t* shown;
    SIZE size;
    RECT place;

    static void WriteRow(void* context, uint32_t* pixels, int x, int y, int count)
    {
        const auto& picture = *static_cast<const ShownPixels*>(context);
        // Window coordinates turn into picture coordinates by taking off the place's corner: with
        // place.top 20, window row 25 reads from word 5 * size.cx + run.x. A run wholly outside
        // the place has nothing to copy.
        const PlacedRun run = BlackAroundPlace(picture.place, pixels, x, y, count);
        if (run.count > 0)
            std::memcpy(run.pixels, picture.shown + size_t(y - picture.place.top) * picture.size.cx + run.x,
                        sizeof(uint32_t) * size_t(run.count));
    }
};

// The window's pixels scaled from a sample as they are written, each run
// kept in the shrunk picture too, for repainting, by the same pass.
struct ScaledSample {
    const NearestRows24To32& rows;
    const BYTE* bits;
    uint32_t* shown;
    SIZE size;
    RECT place;
    // Pixels written inside the place so far. DrawShrunk compares the sum with the size of the
    // target.
    int64_t written = 0;

    static void WriteRow(void* context, uint32_t* pixels, int x, int y, int count)
    {
        auto& sample = *static_cast<ScaledSample*>(context);
        const PlacedRun run = BlackAroundPlace(sample.place, pixels, x, y, count);
        if (run.count <= 0)
            return;
        // One pass fills two destinations: the window's own pixels and the same spot in the kept
        // picture.
        sample.rows.Row(run.pixels, sample.bits, run.x, y - sample.place.top, run.count,
                        sample.shown + size_t(y - sample.place.top) * sample.size.cx + run.x);
        sample.written += run.count;
    }
};
} // namespace

// Counts what the window took to decide whether m_shown is complete. A 360 x 288 target needs
// 103680 pixels; with 10 columns covered only 100800 arrive, and the false result makes
// ReceiveSample shrink the sample again.
bool CVideoRenderer::DrawShrunk(const BYTE* picture, bool bottomUp, const RECT& target)
{
    const SIZE size{target.right - target.left, target.bottom - target.top};
    // Must come before m_shown.data() is taken below, because it may reallocate the buffer and
    // replace the scaler.
    PrepareRows(bottomUp, size);
    HDC dc = GetDC(m_window);
    if (!dc)
        return false;
    RECT client;
    GetClientRect(m_window, &client);
    ScaledSample sample{*m_rows, picture, m_shown.data(), size, target};
    const bool drawn = GdiWritePixels(dc, &client, &ScaledSample::WriteRow, &sample);
    ReleaseDC(m_window, dc);
    // A window partly hidden leaves rows or columns of the kept picture unwritten.
    return drawn && sample.written == int64_t(size.cx) * size.cy;
}

void CVideoRenderer::Paint(HDC dc)
{
    RECT client;
    GetClientRect(m_window, &client);
    const RECT target = TargetRect();
    const int width = target.right - target.left, height = target.bottom - target.top;
    // A smaller window takes the nearest pixels first, as 32-bit words that
    // go straight into the window.
    const bool shrink = Shrinks(target);
    // The shrunk picture is made anew while m_picture is current, which fits it to a window
    // resized since the last sample. With a stale m_picture, m_shown is all there is of the last
    // sample and must not be overwritten.
    if (shrink && !m_pictureStale && !m_picture.empty())
        ShrinkInto(m_picture.data(), false, width, height);
    // When the window has grown since a shrunk sample, its small picture is still the newest one;
    // it is stretched further down until the next sample arrives.
    const bool fromShown = shrink || m_pictureStale;
    if (fromShown && m_shownSize.cx == width && m_shownSize.cy == height) {
        ShownPixels pixels{m_shown.data(), m_shownSize, target};
        if (GdiWritePixels(dc, &client, &ShownPixels::WriteRow, &pixels))
            return;
    }
    // Black around the picture.
    HRGN outside = CreateRectRgnIndirect(&client);
    HRGN picture = CreateRectRgnIndirect(&target);
    // Just the frame around the picture is filled, so the picture's own area does not flash black
    // before each redraw.
    CombineRgn(outside, outside, picture, RGN_DIFF);
    FillRgn(dc, outside, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    DeleteObject(outside);
    DeleteObject(picture);
    // Nothing is connected, so the target becomes black as well.
    if (m_picture.empty() || m_videoSize.cx <= 0) {
        FillRect(dc, &target, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    BITMAPINFO bitmap{};
    bitmap.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bitmap.bmiHeader.biWidth = fromShown ? m_shownSize.cx : m_videoSize.cx;
    // Negative because both buffers hold their top row first.
    bitmap.bmiHeader.biHeight = -(fromShown ? m_shownSize.cy : m_videoSize.cy);
    bitmap.bmiHeader.biPlanes = 1;
    bitmap.bmiHeader.biBitCount = fromShown ? 32 : 24;
    // COLORONCOLOR drops or repeats pixels without blending them, in keeping with the
    // nearest-pixel shrinking. The former mode is put back at the end, as the DC belongs to the
    // caller.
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
    // Claims the background as erased. Paint covers the whole client area itself, and erasing
    // first would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        {
            // Keeps the streaming thread from replacing the buffers during the repaint. The inner
            // block releases the lock before EndPaint.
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
        // Posted and not sent, so the drain's handling cannot block this window. The coordinates
        // stay relative to the video window. With no drain the default procedure gets the message.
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
    // Changes the parent alone; a caller that wants a real child window also sets WS_CHILD through
    // put_WindowStyle.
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
    // WS_POPUP is the top bit, so a LONG holding it is negative; going through DWORD keeps the
    // sign from spreading into the upper half of a 64-bit value. The visible bit is stored as off
    // whatever the caller passes, and showing is left to put_Visible.
    SetWindowLongPtr(m_window, GWL_STYLE, LONG_PTR(DWORD(style)) & ~LONG_PTR(WS_VISIBLE));
    // Makes the new frame style take effect while position, size and stacking order stay.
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
    // Showing does not activate the window, so the keyboard focus stays where it was.
    ShowWindow(m_window, visible ? SW_SHOWNOACTIVATE : SW_HIDE);
    return S_OK;
}

// Reports what IsWindowVisible sees, so a window that was shown still reads as OAFALSE while its
// parent is hidden.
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
        // GetWindowRect answers in screen coordinates, but a child is placed in those of its
        // parent. With the parent's client corner at 100, 50 on the screen, a window at 120, 80 is
        // reported at 20, 30, which SetWindowPosition accepts back.
        if (HWND parent = GetParent(m_window))
            MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    }
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
}

HRESULT CVideoRenderer::HideCursor(LONG hide)
{
    // Only remembers the wish for IsCursorHidden to report; the cursor itself is not touched here.
    m_cursorHidden = hide != OAFALSE;
    return S_OK;
}

// ---- positions ---------------------------------------------------------------------------

HRESULT CVideoRenderer::SetDefaultSourcePosition()
{
    std::lock_guard lock(FilterLock());
    if (!m_pin->IsConnected())
        return VFW_E_NOT_CONNECTED;
    // Nothing is invalidated, so the change shows with the next sample or repaint. The same goes
    // for SetSourcePosition.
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
    // The rectangle may touch the picture's edge but not cross it: in a 720-wide picture, left 360
    // with width 360 passes and width 361 does not.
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
    // Until a destination is set, the answer is the client area, the same rectangle TargetRect
    // draws into. No connection is needed.
    RECT r = m_destination;
    if (!m_destinationSet && m_window)
        GetClientRect(m_window, &r);
    *left = r.left, *top = r.top, *width = r.right - r.left, *height = r.bottom - r.top;
    return S_OK;
}

HRESULT CVideoRenderer::SetDestinationPosition(LONG left, LONG top, LONG width, LONG height)
{
    // Only the size is checked; the corner may lie outside the client area.
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    std::lock_guard lock(FilterLock());
    m_destination = RECT{left, top, left + width, top + height};
    m_destinationSet = true;
    // The whole window is repainted, since ground the picture has just left must turn black.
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
