#include "stylewizard/AnimationControl.h"

#include "import/ImportInterfaces.h"
#include "import/MediaFileReader.h"
#include "pictures/DibToolkit.h"
#include "pictures/VideoFrameInfo.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/DC.h"
#include "platform/user/Window.h"
#include "platform/win32/Vectorise.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {

constexpr DWORD kBorderStyles = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;
constexpr UINT kMovesWithoutShow = SWP_SHOWWINDOW;

// The folder of temporary files: TMPDIR, else the system's.
std::string TemporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder && *folder ? folder : "/tmp";
}

// The pixels of a packed DIB: behind its header and colour table.
const BYTE* DibPixels(const BITMAPINFOHEADER* dib)
{
    DWORD colours = dib->biClrUsed;
    if (colours == 0 && dib->biBitCount <= 8)
        colours = 1u << dib->biBitCount;
    return reinterpret_cast<const BYTE*>(dib) + dib->biSize + colours * sizeof(RGBQUAD);
}

// A 24-bit pixel as the word a 32-bit bitmap holds for it: blue in the low
// byte, no alpha.
uint32_t Word24(const BYTE* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }

// n pixels of a 24-bit row as 32-bit words, each of the key colour replaced
// by the word under it.
void KeyedRowScalar(const BYTE* from, const uint32_t* under, uint32_t* to, int n, uint32_t key)
{
    for (int i = 0; i < n; ++i, from += 3) {
        const uint32_t word = Word24(from);
        to[i] = word == key ? under[i] : word;
    }
}

#if defined(TEV_AVX2_DISPATCH)
// Eight pixels a step, spread from two loads of twelve bytes (so the last
// step stops two pixels short of the row's end, never reading past it).
__attribute__((target("avx2"))) void KeyedRowAvx2(const BYTE* from, const uint32_t* under, uint32_t* to, int n,
                                                  uint32_t key)
{
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                            -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i wanted = _mm256_set1_epi32(int(key));
    int i = 0;
    for (; i + 10 <= n; i += 8, from += 24) {
        const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(from + 12),
                                                  reinterpret_cast<const __m128i*>(from));
        const __m256i words = _mm256_shuffle_epi8(bytes, spread);
        const __m256i keyed = _mm256_cmpeq_epi32(words, wanted);
        const __m256i below = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(under + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), _mm256_blendv_epi8(words, below, keyed));
    }
    KeyedRowScalar(from, under + i, to + i, n - i, key);
}
#endif

void KeyedRow(const BYTE* from, const uint32_t* under, uint32_t* to, int n, uint32_t key)
{
#if defined(TEV_AVX2_DISPATCH)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        KeyedRowAvx2(from, under, to, n, key);
        return;
    }
#endif
    KeyedRowScalar(from, under, to, n, key);
}

// What one keyed paint lays into the window: the copy of the parent, and
// over it the frame's pixels (unscaled, at x0, y0) without its key colour.
struct KeyedPaint {
    const BYTE* frameTop;
    ptrdiff_t framePitch; // negative for a bottom-up frame
    int x0, y0, width, height;
    const uint32_t* background;
    int backgroundWidth;
    uint32_t key;
};

void WriteKeyedRun(void* context, uint32_t* pixels, int x, int y, int count)
{
    const KeyedPaint& p = *static_cast<const KeyedPaint*>(context);
    const uint32_t* under = p.background + ptrdiff_t(y) * p.backgroundWidth + x;
    if (y < p.y0 || y >= p.y0 + p.height) {
        std::memcpy(pixels, under, size_t(count) * 4);
        return;
    }
    // Before the picture, the picture, after it.
    const int from = std::clamp(p.x0, x, x + count), to = std::clamp(p.x0 + p.width, from, x + count);
    std::memcpy(pixels, under, size_t(from - x) * 4);
    KeyedRow(p.frameTop + (y - p.y0) * p.framePitch + ptrdiff_t(from - p.x0) * 3, under + (from - x),
             pixels + (from - x), to - from, p.key);
    std::memcpy(pixels + (to - x), under + (to - x), size_t(x + count - to) * 4);
}

} // namespace

BEGIN_MESSAGE_MAP(CAVICtrl, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
    ON_WM_WINDOWPOSCHANGING()
    ON_MESSAGE(WM_SYSCOLORCHANGE, OnSysColorChange)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CAVICtrl::~CAVICtrl() { Close(); }

HRESULT CAVICtrl::Open(const char* file, uint32_t options, COLORREF transparent)
{
    if (!GetSafeHwnd())
        return E_FAIL;
    Close();
    IZQVideoImportPlugIn* reader = CreateAviReaderModule();
    if (!reader)
        return E_FAIL;
    IZQVideoStream* stream = nullptr;
    HRESULT result = reader->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream));
    reader->Release();
    if (FAILED(result) || !stream)
        return FAILED(result) ? result : E_FAIL;
    VideoStreamInfo info{};
    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
    LONGLONG duration = 0;
    if (FAILED(result = stream->InitVideoStream(file, MEDIASUBTYPE_RGB24, 0)) ||
        FAILED(result = stream->BeginFrameRead(0, 0, 0)) || FAILED(result = stream->GetStreamInfo(&info)) ||
        FAILED(result = stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &duration))) {
        stream->Release();
        return result;
    }
    m_stream = stream;
    m_options = options;
    m_transparent = transparent;
    m_framesPerSecond = info.vsi_FramesPerSecond > 0 ? info.vsi_FramesPerSecond : 25.0;
    m_frameCount = static_cast<uint32_t>(std::max(1.0, std::round(double(duration) * m_framesPerSecond / 1000.0)));
    m_frameInterval = static_cast<uint32_t>(duration / m_frameCount);
    if (options & AVI_HALF_SPEED)
        m_frameInterval *= 2;
    else if (options & AVI_DOUBLE_SPEED)
        m_frameInterval /= 2;
    const int frameWidth = info.vsi_Frame[2] - info.vsi_Frame[0];
    const int frameHeight = info.vsi_Frame[3] - info.vsi_Frame[1];
    CRect client;
    GetClientRect(&client);
    m_offsetX = std::max(0, (client.Width() - frameWidth) / 2);
    m_offsetY = std::max(0, (client.Height() - frameHeight) / 2);
    m_pictureWidth = client.Width();
    m_pictureHeight = client.Height();
    if (options & AVI_CENTRE) {
        m_pictureWidth = frameWidth;
        m_pictureHeight = frameHeight;
    } else if (options & AVI_STRETCH) {
        m_offsetX = m_offsetY = 0; // the picture fills the window: shifted, it would be cut
    } else {
        SetWindowPos(nullptr, 0, 0, frameWidth, frameHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        m_pictureWidth = frameWidth;
        m_pictureHeight = frameHeight;
        if ((options & AVI_KEEP_CENTRE) && GetParent()) {
            CRect window;
            GetWindowRect(&window);
            GetParent()->ScreenToClient(&window);
            SetWindowPos(nullptr, window.left + m_offsetX, window.top + m_offsetY, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        }
        m_offsetX = m_offsetY = 0;
    }
    if (options & AVI_WINDOW_BACKGROUND)
        FillWindowBackground();
    else if (options & AVI_KEY_FROM_FIRST_PIXEL)
        m_transparent = FirstPixelColor();
    if (options & AVI_PLAY)
        (void)Play(false);
    return S_OK;
}

HRESULT CAVICtrl::OpenFromMemory(const void* bytes, size_t size, const char* extension, uint32_t options,
                                 COLORREF transparent)
{
    if (!GetSafeHwnd() || !bytes)
        return E_FAIL;
    Close();
    std::string path = TemporaryFolder() + "/tev4-animation-XXXXXX" + (extension ? extension : "");
    const int suffix = extension ? static_cast<int>(std::strlen(extension)) : 0;
    const int fd = mkstemps(path.data(), suffix);
    if (fd < 0)
        return E_FAIL;
    bool written = true;
    for (size_t done = 0; written && done < size;) {
        const ssize_t n = write(fd, static_cast<const char*>(bytes) + done, size - done);
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return E_FAIL;
    }
    const HRESULT result = Open(path.c_str(), options, transparent);
    if (FAILED(result))
        unlink(path.c_str());
    else
        m_temporaryFile = path;
    return result;
}

int CAVICtrl::Play(bool stopAtEnd)
{
    if (!m_stream)
        return 0;
    if (m_playing) {
        m_currentFrame = 0;
        return 0;
    }
    m_stopAtEnd = stopAtEnd;
    Invalidate();
    SetTimer(kTimerId, m_frameInterval, nullptr);
    m_playing = true;
    return 1;
}

int CAVICtrl::Stop(bool rewind)
{
    if (rewind) {
        m_currentFrame = 0;
        if (GetSafeHwnd())
            Invalidate();
    }
    if (m_playing) {
        KillTimer(kTimerId);
        m_playing = false;
    }
    return 1;
}

void CAVICtrl::Close()
{
    (void)Stop(false);
    if (m_stream) {
        (void)m_stream->EndFrameRead();
        (void)m_stream->ExitVideoStream();
        m_stream->Release();
        m_stream = nullptr;
    }
    // The next stream takes the parent's pixels again at its first paint.
    ReleaseBackground();
    m_backgroundDirty = true;
    ReleasePicture();
    if (!m_temporaryFile.empty()) {
        unlink(m_temporaryFile.c_str());
        m_temporaryFile.clear();
    }
    m_frameCount = m_currentFrame = 0;
}

const BITMAPINFOHEADER* CAVICtrl::Frame(uint32_t index) const
{
    if (!m_stream)
        return nullptr;
    LONGLONG time = static_cast<LONGLONG>(double(index) * 1000.0 / m_framesPerSecond) + 1;
    BITMAPINFOHEADER* frame = nullptr;
    return SUCCEEDED(m_stream->GetVideoFrame(ZQ_TIME_FORMAT_MILLISECONDS, &time, nullptr, &frame, 0, 0)) ? frame
                                                                                                         : nullptr;
}

COLORREF CAVICtrl::FirstPixelColor() const
{
    const BITMAPINFOHEADER* frame = Frame(0);
    if (!frame || frame->biBitCount != 8)
        return RGB(0, 255, 0);
    const auto* palette = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(frame) + frame->biSize);
    const BYTE index = reinterpret_cast<const BYTE*>(palette + frame->biClrUsed)[0];
    return RGB(palette[index].rgbRed, palette[index].rgbGreen, palette[index].rgbBlue);
}

void CAVICtrl::OnPaint()
{
    CPaintDC paint(this);
    const BITMAPINFOHEADER* frame = m_stream ? Frame(m_currentFrame) : nullptr;
    if (!frame)
        return;
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const HDC target = paint.m_hDC;
    const int pw = m_pictureWidth, ph = m_pictureHeight;
    if (PaintKeyedFrame(target, frame, w, h))
        return;
    if (!HoldPicture(target, pw, ph))
        return;
    StretchDIBits(m_picture, 0, 0, pw, ph, 0, 0, frame->biWidth, std::abs(frame->biHeight), DibPixels(frame),
                  reinterpret_cast<const BITMAPINFO*>(frame), DIB_RGB_COLORS, SRCCOPY);
    // Windows paint into their top-level window's backing store, shown once
    // painting is over: the copy of the parent and the picture without its
    // key colour go straight there.
    if (m_background)
        BitBlt(target, 0, 0, w, h, m_background, 0, 0, SRCCOPY);
    else
        PatBlt(target, 0, 0, w, h, BLACKNESS);
    TransparentBlt(target, client.left + m_offsetX, client.top + m_offsetY, pw, ph, m_picture, 0, 0, pw, ph,
                   m_transparent);
}

bool CAVICtrl::PaintKeyedFrame(HDC target, const BITMAPINFOHEADER* frame, int width, int height)
{
    // An unscaled 24-bit frame is laid over the parent's copy in one pass,
    // straight from the frame's rows.
    if (!m_backgroundBits || m_backgroundWidth != width || m_backgroundHeight != height || frame->biBitCount != 24 ||
        frame->biCompression != BI_RGB || frame->biWidth != m_pictureWidth ||
        std::abs(frame->biHeight) != m_pictureHeight)
        return false;
    const ptrdiff_t pitch = ((ptrdiff_t(frame->biWidth) * 24 + 31) / 32) * 4;
    const BYTE* pixels = DibPixels(frame);
    KeyedPaint paint{};
    paint.frameTop = frame->biHeight > 0 ? pixels + (m_pictureHeight - 1) * pitch : pixels;
    paint.framePitch = frame->biHeight > 0 ? -pitch : pitch;
    paint.x0 = m_offsetX;
    paint.y0 = m_offsetY;
    paint.width = m_pictureWidth;
    paint.height = m_pictureHeight;
    paint.background = m_backgroundBits;
    paint.backgroundWidth = m_backgroundWidth;
    paint.key = uint32_t(GetBValue(m_transparent)) | uint32_t(GetGValue(m_transparent)) << 8 |
                uint32_t(GetRValue(m_transparent)) << 16;
    const RECT area{0, 0, width, height};
    return GdiWritePixels(target, &area, &WriteKeyedRun, &paint);
}

bool CAVICtrl::HoldPicture(HDC like, int width, int height)
{
    if (m_picture && m_pictureBitmapWidth == width && m_pictureBitmapHeight == height)
        return true;
    ReleasePicture();
    if (width <= 0 || height <= 0)
        return false;
    m_picture = CreateCompatibleDC(like);
    m_pictureBitmap = CreateCompatibleBitmap(like, width, height);
    if (!m_picture || !m_pictureBitmap) {
        ReleasePicture();
        return false;
    }
    m_previousPictureBitmap = SelectObject(m_picture, m_pictureBitmap);
    m_pictureBitmapWidth = width;
    m_pictureBitmapHeight = height;
    return true;
}

void CAVICtrl::ReleasePicture()
{
    if (m_picture) {
        if (m_previousPictureBitmap)
            SelectObject(m_picture, m_previousPictureBitmap);
        DeleteDC(m_picture);
    }
    if (m_pictureBitmap)
        DeleteObject(m_pictureBitmap);
    m_picture = nullptr;
    m_pictureBitmap = nullptr;
    m_previousPictureBitmap = nullptr;
    m_pictureBitmapWidth = m_pictureBitmapHeight = 0;
}

BOOL CAVICtrl::OnEraseBkgnd(CDC*)
{
    if (m_backgroundDirty) {
        m_backgroundDirty = false;
        if (!(m_options & AVI_WINDOW_BACKGROUND) && m_stream)
            TakeParentBackground();
    }
    return TRUE;
}

void CAVICtrl::TakeParentBackground()
{
    CWnd* parent = GetParent();
    if (!parent)
        return;
    CRect window;
    GetWindowRect(&window);
    const DWORD exStyle = GetExStyle();
    if (exStyle & kBorderStyles)
        window.OffsetRect(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
    else if (GetStyle() & WS_BORDER)
        window.OffsetRect(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    parent->ScreenToClient(&window);
    ReleaseBackground();
    CRect client;
    GetClientRect(&client);
    const HDC parentDc = ::GetDC(parent->GetSafeHwnd());
    HoldBackground(parentDc, client.Width(), client.Height());
    BitBlt(m_background, 0, 0, client.Width(), client.Height(), parentDc, window.left, window.top, SRCCOPY);
    ::ReleaseDC(parent->GetSafeHwnd(), parentDc);
}

void CAVICtrl::FillWindowBackground()
{
    CRect client;
    GetClientRect(&client);
    if (!m_background) {
        const HDC dc = ::GetDC(GetSafeHwnd());
        HoldBackground(dc, client.Width(), client.Height());
        ::ReleaseDC(GetSafeHwnd(), dc);
    }
    FillRect(m_background, &client, GetSysColorBrush(COLOR_WINDOW));
}

void CAVICtrl::HoldBackground(HDC like, int width, int height)
{
    // A 32-bit top-down section, whose words the keyed paint reads.
    BITMAPINFO info{};
    InitDibHeader(&info.bmiHeader, width, -height, 32);
    void* bits = nullptr;
    m_background = CreateCompatibleDC(like);
    m_backgroundBitmap = width > 0 && height > 0 ? CreateDIBSection(like, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                                                 : CreateCompatibleBitmap(like, width, height);
    m_previousBitmap = SelectObject(m_background, m_backgroundBitmap);
    m_backgroundBits = static_cast<const uint32_t*>(bits);
    m_backgroundWidth = width;
    m_backgroundHeight = height;
}

void CAVICtrl::ReleaseBackground()
{
    if (!m_background)
        return;
    SelectObject(m_background, m_previousBitmap);
    DeleteDC(m_background);
    DeleteObject(m_backgroundBitmap);
    m_background = nullptr;
    m_backgroundBitmap = nullptr;
    m_previousBitmap = nullptr;
    m_backgroundBits = nullptr;
    m_backgroundWidth = m_backgroundHeight = 0;
}

void CAVICtrl::OnTimer(UINT_PTR id)
{
    if (id != kTimerId)
        return;
    if (++m_currentFrame >= m_frameCount) {
        m_currentFrame = 0;
        if (m_stopAtEnd) {
            (void)Stop(true);
            return;
        }
    }
    Invalidate(TRUE);
}

void CAVICtrl::OnWindowPosChanging(WINDOWPOS* position)
{
    if (position && position->flags < kMovesWithoutShow)
        m_backgroundDirty = true;
    Default();
}

LRESULT CAVICtrl::OnSysColorChange(WPARAM, LPARAM)
{
    const LRESULT result = Default();
    if (m_background && (m_options & AVI_WINDOW_BACKGROUND))
        FillWindowBackground();
    return result;
}

void CAVICtrl::OnDestroy()
{
    (void)Stop(false);
    Default();
}
