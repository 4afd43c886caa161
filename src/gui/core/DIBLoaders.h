// Loaders and writers of the bitmap objects: short-lived strategies that fill
// a result record with a header and pixels (allocated with malloc), or write
// a picture elsewhere. PNG is read with libpng and JPEG with libjpeg.
#pragma once

#include "gui/core/DIB.h"

#include <string>

namespace zqlibs::graphics {

class CZQ_DIBLoaderFromParams : public IZQ_DIBLoader {
public:
    CZQ_DIBLoaderFromParams(int width, int height, int bitCount, int colourCount)
        : m_width(width), m_height(height), m_bitCount(bitCount), m_colourCount(colourCount)
    {
    }
    bool Load(sZQDIBLoadResult* result) override;

private:
    int m_width, m_height, m_bitCount, m_colourCount;
};

class CZQ_DIBLoaderFromBitmap : public IZQ_DIBLoader {
public:
    explicit CZQ_DIBLoaderFromBitmap(HBITMAP bitmap) : m_bitmap(bitmap) {}
    bool Load(sZQDIBLoadResult* result) override;

private:
    HBITMAP m_bitmap;
};

// Crop, scale (tile and/or resize) or nine-grid scale of another picture.
class CZQ_DIBLoaderFromDIB : public IZQ_DIBLoader {
public:
    CZQ_DIBLoaderFromDIB(const CZQ_DIBBase* source, const RECT* sourceRect, int width, int height, int modeFlags,
                         const RECT* edgeModes, const RECT* borders, int interpolation);
    bool Load(sZQDIBLoadResult* result) override;

private:
    bool Crop(sZQDIBLoadResult* result, const RECT& r);
    bool Scale(sZQDIBLoadResult* result, const RECT& r);
    bool NineGrid(sZQDIBLoadResult* result);

    const CZQ_DIBBase* m_source;
    RECT m_sourceRect{};
    bool m_hasSourceRect;
    int m_width, m_height, m_modeFlags;
    RECT m_edgeModes{};
    bool m_hasEdgeModes;
    RECT m_borders{};
    bool m_hasBorders;
    int m_interpolation;
};

class CZQ_DIBLoaderFromBMP : public IZQ_DIBLoader {
public:
    explicit CZQ_DIBLoaderFromBMP(std::string path) : m_path(std::move(path)) {}
    bool Load(sZQDIBLoadResult* result) override;

private:
    std::string m_path;
};

// Reads PNG files (libpng). Format 0: 24-bit; 2: 32-bit; 6: 32-bit
// premultiplied alpha (sets the alpha flag). Rows come out bottom-up.
class CZQ_DIBLoaderFromGDIPlus : public IZQ_DIBLoader {
public:
    CZQ_DIBLoaderFromGDIPlus(std::string path, int format) : m_path(std::move(path)), m_format(format) {}
    bool Load(sZQDIBLoadResult* result) override;

private:
    std::string m_path;
    int m_format;
};

// Draws the picture into a new screen-compatible bitmap of width x height
// (negative: the picture's size), keeping its aspect ratio and covering the
// whole bitmap; the previous bitmap in *target is deleted.
class CZQ_DIBWriterToBitmap : public IZQ_DIBWriter {
public:
    CZQ_DIBWriterToBitmap(HBITMAP* target, int width, int height, COLORREF background)
        : m_target(target), m_width(width), m_height(height), m_background(background)
    {
    }
    bool Write(const sZQDIBWriteSource* source) override;

private:
    HBITMAP* m_target;
    int m_width, m_height;
    COLORREF m_background;
};

} // namespace zqlibs::graphics

// 24-bit bottom-up rows from a JPEG file (libjpeg).
class CZQ_DIBLoaderFromJPG : public IZQ_DIBLoader {
public:
    explicit CZQ_DIBLoaderFromJPG(std::string path) : m_path(std::move(path)) {}
    bool Load(sZQDIBLoadResult* result) override;

private:
    std::string m_path;
};

// Writes a 24-bit picture as a JPEG file, quality 0 ... 1, chroma 2x2.
class CZQ_DIBWriterToJPG : public IZQ_DIBWriter {
public:
    CZQ_DIBWriterToJPG(std::string path, float quality) : m_path(std::move(path)), m_quality(quality) {}
    bool Write(const sZQDIBWriteSource* source) override;
    // The 0 ... 100 quality the writer passes to the codec.
    static int CodecQuality(float quality);

private:
    std::string m_path;
    float m_quality;
};
