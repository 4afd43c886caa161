// Thumbnails of pictures and video files for the media explorer and the
// dialogs that preview media: a picture is decoded, a video gives one frame
// through its reader module, and a reduced copy goes into the thumbnail
// cache so that the next request needs no decoding; a thumbnail is drawn
// into a bitmap of the size a list asks for.
//
// All thumbnail work of the process runs under one lock, the reader's work
// for a video frame included, with the cache file's locks held from the
// first look-up to the last store. Pictures handed out are packed DIBs of
// the thumbnail memory category; the caller frees them with FreeDib.
// Aspect ratios are width over height, -1.0 for unknown.
#pragma once

#include "import/ThumbnailCache.h"
#include "platform/com/Com.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

constexpr double THUMBNAIL_ASPECT_UNKNOWN = -1.0;
// The background the media explorer draws thumbnails on.
constexpr COLORREF THUMBNAIL_EXPLORER_BACKGROUND = 0xFF00FF;

// The entry object of one thumbnail request.
class CZqStretchedExtendedThumbnailInfoObject : public CZqExtendedThumbnailInfoObject {
public:
    using CZqExtendedThumbnailInfoObject::CZqExtendedThumbnailInfoObject;
};

// Only the cache: the current cached thumbnail, else null. size may be null.
BITMAPINFOHEADER* GetCachedThumbnail(const char* file, LONG* size);
// The cached thumbnail, else the decoded picture (which also fills the
// cache); null when the file is no picture. fullLoad decodes at full size;
// without it a JPEG is decoded no larger than the cache's thumbnails, when
// the cache keeps them.
BITMAPINFOHEADER* GetPictureThumbnail(const char* file, LONG* size, bool fullLoad);
// The cached thumbnail, else one frame of the video (which also fills the
// cache); null unless the import layer reads the file with a reader module.
// *aspect (when given) receives the frame's picture aspect when a frame is
// read, and is left alone on a cache hit. readerClass is used when the
// import layer names no module.
BITMAPINFOHEADER* GetVideoThumbnail(const char* file, LONG* size, int fileKind, const GUID& readerClass,
                                    double* aspect);
// Reduces the picture to the cache's thumbnail size and stores it.
bool StoreThumbnailInCache(CZqExtendedThumbnailInfoObject& entry, const BITMAPINFOHEADER* dib, double aspect);
// The position (in the reader's unit, milliseconds) of the frame a video of
// the given length is shown by.
LONGLONG ThumbnailFramePosition(LONGLONG length);

// Thumbnail requests in a row, as a list asks for the pictures of its
// entries: while the batch lives the thumbnail lock is held and the cache
// file stays locked and loaded between requests, so that it is read once
// and what the requests stored is written back once, when the batch ends.
class ThumbnailBatch {
public:
    ThumbnailBatch();
    ~ThumbnailBatch();
    ThumbnailBatch(const ThumbnailBatch&) = delete;
    ThumbnailBatch& operator=(const ThumbnailBatch&) = delete;
};

// A new width x height bitmap compatible with dc, filled with a colour and
// selected into a memory DC to draw on. Take() hands the bitmap over; one
// not taken goes with the canvas.
class ThumbnailCanvas {
public:
    ThumbnailCanvas(HDC dc, int width, int height, COLORREF fill);
    ~ThumbnailCanvas();
    ThumbnailCanvas(const ThumbnailCanvas&) = delete;
    ThumbnailCanvas& operator=(const ThumbnailCanvas&) = delete;
    bool IsValid() const { return m_bitmap != nullptr; }
    HDC Dc() const { return m_memory; }
    HBITMAP Take();

private:
    HDC m_memory = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

// A new width x height bitmap compatible with dc, filled with the
// background, the picture drawn centred into it at its own (or the given)
// aspect; null for a missing or empty picture. The caller deletes it.
HBITMAP StretchThumbnailToBitmap(const BITMAPINFOHEADER* dib, HDC dc, int width, int height, COLORREF background,
                                 double aspect);
HBITMAP GetCachedThumbnailBitmap(const char* file, HDC dc, int width, int height, COLORREF background);
HBITMAP GetPictureThumbnailBitmap(const char* file, bool fullLoad, HDC dc, int width, int height, COLORREF background);
HBITMAP GetVideoThumbnailBitmap(const char* file, int fileKind, const GUID& readerClass, HDC dc, int width, int height,
                                COLORREF background);
