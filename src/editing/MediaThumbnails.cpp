/*
 * Produces thumbnails by asking the cache file first and decoding a picture or one video frame on
 * a miss, then storing a reduced copy for the next request. A request object takes the
 * process-wide lock, opens the cache batch and the file's entry, and undoes this when it goes out
 * of scope. The functions that return bitmaps build on those that return DIBs: they fetch a DIB,
 * draw it centred on a canvas and free it. The aspect matters while storing and drawing a fresh
 * frame, since a reduced copy already carries it in its width and height.
 */
#include "editing/MediaThumbnails.h"

#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/LockedWriteThroughCacheFile.h"
#include "import/ReaderFrameBuffer.h"
#include "pictures/DibToolkit.h"
#include "pictures/PictureFiles.h"
#include "pictures/VideoFrameInfo.h"
#include "video/ObjectGeometry.h"
#include "video/ReaderFrames.h"

#include "core/Logger.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

// Reader open flags of a thumbnail frame.
constexpr DWORD kThumbnailOpenFlags = 0x4002;
// Host information bit: the user-interface object is given.
constexpr DWORD kHostInfoCallback = 0x4;
// Videos longer than about two seconds are shown by the frame at this position.
constexpr LONGLONG kThumbnailFrameMs = 1000;

// Recursive because a batch holds the lock while the requests inside it lock it again on the same
// thread.
std::recursive_mutex& ThumbnailLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The cache of every thumbnail request; media on discs go to the CD cache.
CFileRelatedCacheObjectForCDMedia& ThumbnailFileCache()
{
    static CFileRelatedCacheObjectForCDMedia cache(GetLockedWriteThroughCacheFileFactory());
    return cache;
}

CLockedWriteThroughCacheFile* ThumbnailCacheFile()
{
    // Null when the cache file is of another class, so callers test the result before they begin
    // or end an access.
    return dynamic_cast<CLockedWriteThroughCacheFile*>(ThumbnailFileCache().GetCacheFile());
}

void EndCacheAccess(CLockedWriteThroughCacheFile* file)
{
    if (!file)
        return;
    // This runs from destructors, where an escaping exception would end the process, so a cache
    // file error is logged and dropped here.
    try {
        file->EndAccessNested();
    } catch (const CacheFileError& e) {
        TracePrintf("ERR CFileRelatedCacheObject: %s\n", e.text.c_str());
    }
}

// One request: the lock, the batch on the cache file and the entry of the
// file, from the first look-up to the last store.
class ThumbnailRequest {
public:
    // The lock is taken before the entry is built and the cache file is touched. The entry is
    // opened inside the access begun here, and stays unopened when the cache is disabled or the
    // file name is null or empty.
    explicit ThumbnailRequest(const char* file) : m_lock(ThumbnailLock()), m_entry(&ThumbnailFileCache())
    {
        m_file = ThumbnailCacheFile();
        if (m_file)
            m_file->BeginAccess();
        if (m_entry.Settings().enabled && file && *file)
            m_entry.OpenForFile(file, nullptr);
    }
    // The access ends in the destructor body, before the members go, so the lock is still held
    // while it ends.
    ~ThumbnailRequest() { EndCacheAccess(m_file); }
    ThumbnailRequest(const ThumbnailRequest&) = delete;
    ThumbnailRequest& operator=(const ThumbnailRequest&) = delete;

    BITMAPINFOHEADER* Cached(LONG* size)
    {
        BITMAPINFOHEADER* dib = nullptr;
        // The checks run from left to right, so an outdated thumbnail is rejected before its data
        // is read.
        if (m_entry.Settings().enabled && m_entry.IsThumbnailUpToDate() && m_entry.ReadThumbnail(&dib, size))
            return dib;
        return nullptr;
    }
    // The longer side of the thumbnails the cache keeps; 0 when it keeps none.
    int StoredEdge() { return m_entry.Settings().enabled && Usable() ? m_entry.Settings().size : 0; }
    void Store(const BITMAPINFOHEADER* dib, double aspect)
    {
        if (dib && m_entry.Settings().enabled && Usable())
            StoreThumbnailInCache(m_entry, dib, aspect);
    }

private:
    bool Usable() { return m_entry.Cache() && m_entry.Cache()->IsOpen() && !m_entry.FilePath().empty(); }

    // Must stay the first member: members are destroyed in reverse order, so the entry is gone
    // before the lock is released.
    std::lock_guard<std::recursive_mutex> m_lock;
    CZqStretchedExtendedThumbnailInfoObject m_entry;
    CLockedWriteThroughCacheFile* m_file = nullptr;
};

template <class T>
void ReleaseInterface(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// Halves go up: 56.25 gives 56 and 2.5 gives 3.
LONG Rounded(double value) { return LONG(std::floor(value + 0.5)); }

// The picture's size scaled to fit width x height: the smaller factor,
// each side rounded and kept within its bound.
SIZE ScaledToFit(LONG width, LONG height, LONG boundWidth, LONG boundHeight)
{
    // Both picture sides must be above zero, which the callers check. 1920x1080 into 160x160 has
    // the factors 0.083 and 0.148; the smaller one gives 160x90. A small picture is enlarged:
    // 80x60 becomes 160x120.
    const double scale = std::min(double(boundWidth) / width, double(boundHeight) / height);
    return {std::min(boundWidth, Rounded(scale * width)), std::min(boundHeight, Rounded(scale * height))};
}

// A rectangle of the aspect fitted and centred in width x height; empty for
// an unknown aspect.
RECT AspectRect(double aspect, LONG width, LONG height)
{
    if (aspect == THUMBNAIL_ASPECT_UNKNOWN)
        return RECT{};
    return FitRectToAspect(RECT{0, 0, width, height}, aspect, FIT_INSIDE);
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// One frame of the video through a reader of the class: a new DIB, or null.
BITMAPINFOHEADER* ReadVideoFrame(const char* file, const GUID& readerClass, double* aspect)
{
    // The reader is created, given the host callback, opened on the file and asked for one frame.
    // Failure at some step leaves dib null, and the interfaces obtained so far are released on the
    // way out.
    iFileImportController* controller = GetImportController();
    if (!controller)
        return nullptr;
    IZQVideoImportPlugIn* plugIn = nullptr;
    IZQVideoStream* stream = nullptr;
    if (FAILED(controller->CreateReader(readerClass, &plugIn, CREATE_READER_WRAPPED)) || !plugIn ||
        FAILED(plugIn->QueryInterface(IID_IZQVideoStream, reinterpret_cast<void**>(&stream))) || !stream) {
        ReleaseInterface(plugIn);
        return nullptr;
    }
    // The status interface is optional: a reader without it is still used, just without the
    // user-interface callback. The context is set before the stream is opened so that it already
    // applies then.
    IZQStatus* status = nullptr;
    if (SUCCEEDED(plugIn->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&status))) && status) {
        StatusContext context{};
        context.sc_Mask = kHostInfoCallback;
        context.sc_Callback = GetUserInterfaceCallback();
        status->SetStatusContext(&context);
        ReleaseInterface(status);
    }
    BITMAPINFOHEADER* dib = nullptr;
    if (SUCCEEDED(stream->InitVideoStream(file, MEDIASUBTYPE_RGB24, kThumbnailOpenFlags))) {
        LONGLONG length = 0;
        if (SUCCEEDED(stream->BeginFrameRead(0, 0, 0)) &&
            SUCCEEDED(stream->GetStreamTime(2, ZQ_TIME_FORMAT_MILLISECONDS, &length))) {
            LONGLONG at = ThumbnailFramePosition(length);
            IZQVideoFrame* frame = nullptr;
            if (SUCCEEDED(VideoReader_GetFrameRGB24(stream, &at, &frame, 0, __FILE__, __LINE__)) && frame) {
                // If the stream information can't be read, the caller's aspect keeps its former
                // value.
                if (aspect) {
                    VideoStreamInfo info{};
                    info.vsi_Size = VIDEO_STREAM_INFO_SIZE;
                    if (SUCCEEDED(stream->GetStreamInfo(&info)))
                        *aspect = info.vsi_AspectRatio;
                }
                const BITMAPINFOHEADER* format = frame->GetFormat();
                // The pixels are copied into a DIB of our own because the frame is released right
                // after. The smaller of the two image sizes bounds the copy, so it stays within
                // both buffers.
                if (format && format->biWidth > 0 && format->biHeight != 0 &&
                    (dib = AllocDib(format->biWidth, DibHeight(format), format->biBitCount, THUMBNAIL_MEMORY_CATEGORY)))
                    std::memcpy(DibBits(dib), frame->GetBits(),
                                size_t(std::min(DibImageBytes(dib), DibImageBytes(format))));
                frame->Release();
            }
            stream->EndFrameRead();
        }
        stream->ExitVideoStream();
    }
    ReleaseInterface(stream);
    ReleaseInterface(plugIn);
    return dib;
}

} // namespace

// Takes the lock and then begins an access on the cache file; the requests made meanwhile nest
// their own accesses inside it. The batch must end on the thread that began it, since a recursive
// mutex has to be unlocked by its owner.
ThumbnailBatch::ThumbnailBatch()
{
    ThumbnailLock().lock();
    if (CLockedWriteThroughCacheFile* file = ThumbnailCacheFile())
        file->BeginAccess();
}

ThumbnailBatch::~ThumbnailBatch()
{
    // Ending the access comes before the unlock, so that the cache file is not used outside the
    // lock.
    EndCacheAccess(ThumbnailCacheFile());
    ThumbnailLock().unlock();
}

LONGLONG ThumbnailFramePosition(LONGLONG length)
{
    // Lengths from 0 to 2001 give the middle, longer or negative ones the fixed position: 500
    // gives 250, 2001 gives 1000 and so does 10000.
    return length >= 0 && length <= 2 * kThumbnailFrameMs + 1 ? length / 2 : kThumbnailFrameMs;
}

BITMAPINFOHEADER* GetCachedThumbnail(const char* file, LONG* size)
{
    ThumbnailRequest request(file);
    return request.Cached(size);
}

// On a cache hit the result has the reduced size, on a miss the decoded one, so callers must not
// rely on its dimensions.
BITMAPINFOHEADER* GetPictureThumbnail(const char* file, LONG* size, bool fullLoad)
{
    ThumbnailRequest request(file);
    if (BITMAPINFOHEADER* cached = request.Cached(size))
        return cached;
    // Without a full load the picture is drawn from the cache's thumbnail,
    // so it need not be decoded larger than that.
    const int longerSide = fullLoad ? 0 : request.StoredEdge();
    DecodedPicture decoded;
    if (!file || LoadPictureFile(file, &decoded, longerSide) != PictureRead::Decoded)
        return nullptr;
    // The alpha picture is not needed here and is freed at once, while ownership of the colour
    // picture passes to the caller.
    FreeDib(decoded.alpha);
    SetDibMemoryCategory(decoded.picture, THUMBNAIL_MEMORY_CATEGORY);
    // The outcome of storing is ignored, as the decoded picture is returned either way.
    request.Store(decoded.picture, THUMBNAIL_ASPECT_UNKNOWN);
    if (size)
        *size = PackedDibSize(decoded.picture);
    return decoded.picture;
}

// The import layer is asked before the request is built, so a file it does not accept costs
// neither the lock nor a cache access.
BITMAPINFOHEADER* GetVideoThumbnail(const char* file, LONG* size, int, const GUID& readerClass, double* aspect)
{
    GUID module{};
    if (!file || GetImportFileInfo(file, __FILE__, __LINE__, &module, 0) != IFK_ACCEPTED)
        return nullptr;
    if (IsEqualGUID(module, GUID{}))
        module = readerClass;
    ThumbnailRequest request(file);
    if (BITMAPINFOHEADER* cached = request.Cached(size))
        return cached;
    BITMAPINFOHEADER* frame = ReadVideoFrame(file, module, aspect);
    // A null frame stores nothing. Without an aspect pointer the thumbnail takes the proportions
    // of the frame's pixels: with an edge of 160, a 720x576 frame shown at 16:9 is reduced to
    // 160x90 when the aspect is known, but to 160x128 when it is not.
    request.Store(frame, aspect ? *aspect : THUMBNAIL_ASPECT_UNKNOWN);
    if (size)
        *size = PackedDibSize(frame);
    return frame;
}

// Fits the picture into a square with the cache's edge length, by the aspect if known and
// otherwise by the pixel size. Returns false when there is no open cache entry, the picture is
// empty or unsuitable, or scaling or writing fails.
bool StoreThumbnailInCache(CZqExtendedThumbnailInfoObject& entry, const BITMAPINFOHEADER* dib, double aspect)
{
    const LONG edge = entry.Settings().size;
    if (!entry.Cache() || !entry.Cache()->IsOpen() || entry.FilePath().empty() || !dib || dib->biWidth <= 0 ||
        dib->biHeight == 0 || edge <= 0)
        return false;
    const LONG width = dib->biWidth, height = DibHeight(dib);
    // A picture whose longer side already has the edge length is written as it is, before its
    // aspect or colour depth is looked at.
    if (std::max(width, height) == edge)
        return entry.WriteThumbnail(dib);
    SIZE target{};
    const RECT fitted = AspectRect(aspect, edge, edge);
    if (!IsEmpty(fitted))
        target = {fitted.right - fitted.left, fitted.bottom - fitted.top};
    else
        target = ScaledToFit(width, height, edge, edge);
    // A sliver keeps one pixel.
    target.cx = std::max<LONG>(target.cx, 1);
    target.cy = std::max<LONG>(target.cy, 1);
    if (dib->biBitCount != 24)
        return false; // the scaler copies between pictures of one depth
    BITMAPINFOHEADER* reduced = AllocDib(target.cx, target.cy, 24, THUMBNAIL_MEMORY_CATEGORY);
    if (!reduced)
        return false;
    const RECT to{0, 0, target.cx, target.cy}, from{0, 0, width, height};
    // The reduced picture is written only if the scaling succeeded, and is freed in both cases.
    const bool stored = StretchCopyBitmap(reduced, DibBits(reduced), &to, dib, DibBits(dib), &from) &&
                        entry.WriteThumbnail(reduced);
    FreeDib(reduced);
    return stored;
}

HBITMAP StretchThumbnailToBitmap(const BITMAPINFOHEADER* dib, HDC dc, int width, int height, COLORREF background,
                                 double aspect)
{
    if (!dib || dib->biWidth <= 0 || dib->biHeight == 0 || width <= 0 || height <= 0)
        return nullptr;
    RECT target = AspectRect(aspect, width, height);
    // Without a usable aspect the DIB's own proportions count. 1920x1080 in a 100x100 bitmap
    // becomes 100x56 and starts at (100 - 56) / 2 = 22 from the top, leaving the background above
    // and below.
    if (IsEmpty(target)) {
        const SIZE size = ScaledToFit(dib->biWidth, DibHeight(dib), width, height);
        target.left = (width - size.cx) / 2;
        target.top = (height - size.cy) / 2;
        target.right = target.left + size.cx;
        target.bottom = target.top + size.cy;
    }
    ThumbnailCanvas canvas(dc, width, height, background);
    if (!canvas.IsValid())
        return nullptr;
    // HALFTONE averages source pixels when shrinking, where the default mode would drop or merge
    // whole lines.
    SetStretchBltMode(canvas.Dc(), HALFTONE);
    StretchDIBits(canvas.Dc(), target.left, target.top, target.right - target.left, target.bottom - target.top, 0, 0,
                  dib->biWidth, DibHeight(dib), DibBits(dib), reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS,
                  SRCCOPY);
    return canvas.Take();
}

ThumbnailCanvas::ThumbnailCanvas(HDC dc, int width, int height, COLORREF fill)
{
    m_memory = CreateCompatibleDC(dc);
    // The bitmap is made compatible with dc and not with the memory DC: a fresh memory DC holds a
    // monochrome 1x1 bitmap, so a bitmap made from it would be monochrome too.
    m_bitmap = m_memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (!m_bitmap)
        return;
    // The DC's initial bitmap is remembered because it must be selected again before ours can be
    // handed over or deleted.
    m_old = SelectObject(m_memory, m_bitmap);
    const RECT all{0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(m_memory, &all, brush);
    DeleteObject(brush);
}

ThumbnailCanvas::~ThumbnailCanvas()
{
    // GDI does not delete a bitmap that is selected into a DC, so it is deselected first. After
    // Take() just the DC is left to delete.
    if (m_bitmap)
        SelectObject(m_memory, m_old);
    if (m_memory)
        DeleteDC(m_memory);
    if (m_bitmap)
        DeleteObject(m_bitmap);
}

HBITMAP ThumbnailCanvas::Take()
{
    // Deselecting frees the bitmap for use in the caller's own DC. The canvas is invalid
    // afterwards, and a second call returns null.
    if (m_bitmap)
        SelectObject(m_memory, m_old);
    m_old = nullptr;
    return std::exchange(m_bitmap, nullptr);
}

HBITMAP GetCachedThumbnailBitmap(const char* file, HDC dc, int width, int height, COLORREF background)
{
    BITMAPINFOHEADER* dib = GetCachedThumbnail(file, nullptr);
    HBITMAP bitmap = StretchThumbnailToBitmap(dib, dc, width, height, background, THUMBNAIL_ASPECT_UNKNOWN);
    FreeDib(dib);
    return bitmap;
}

HBITMAP GetPictureThumbnailBitmap(const char* file, bool fullLoad, HDC dc, int width, int height, COLORREF background)
{
    // This call fills the cache on a miss, so that the bitmap can be drawn from the cached copy
    // below. If there is none, because the cache is disabled or storing failed, the picture itself
    // is drawn.
    BITMAPINFOHEADER* picture = GetPictureThumbnail(file, nullptr, fullLoad);
    HBITMAP bitmap = GetCachedThumbnailBitmap(file, dc, width, height, background);
    if (!bitmap)
        bitmap = StretchThumbnailToBitmap(picture, dc, width, height, background, THUMBNAIL_ASPECT_UNKNOWN);
    FreeDib(picture);
    return bitmap;
}

HBITMAP GetVideoThumbnailBitmap(const char* file, int fileKind, const GUID& readerClass, HDC dc, int width, int height,
                                COLORREF background)
{
    // Stays unknown on a cache hit, and the drawing then follows the thumbnail's own proportions.
    double aspect = THUMBNAIL_ASPECT_UNKNOWN;
    BITMAPINFOHEADER* dib = GetVideoThumbnail(file, nullptr, fileKind, readerClass, &aspect);
    HBITMAP bitmap = StretchThumbnailToBitmap(dib, dc, width, height, background, aspect);
    FreeDib(dib);
    return bitmap;
}
