// The position as time text inside the output picture: eleven glyphs (the
// digits and ":") are rendered once for an output size into small grey
// frames and cut to their common height; each drawn frame then gets the
// glyphs of the position text blended in, on a background band when asked.
// Used only inside drawing, under the video-draw mutex.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

#include <array>
#include <cstdint>
#include <string>

class CVideoTimeDisplay {
public:
    static constexpr int kGlyphs = 11; // "0".."9" and ":"
    ~CVideoTimeDisplay() { ReleaseGlyphs(); }

    HRESULT Draw(const BITMAPINFOHEADER* header, BYTE* bits, IZQVideoAllocator* allocator, ProjektInfo* project,
                 int32_t position);
    HRESULT EnsureGlyphs(IZQVideoAllocator* allocator, int32_t width, int32_t height);
    HRESULT CreateAlphaBitmaps(IZQVideoAllocator* allocator, int32_t fontWidth, int32_t fontHeight);
    void TrimGlyphs(IZQVideoAllocator* allocator);
    int32_t GetTextWidth(const std::string& text) const;
    int32_t GetGlyphHeight() const;
    // Where the text goes; left is negative when the text is wider than the frame.
    RECT GetTextRect(const BITMAPINFOHEADER* frameHeader, const std::string& text) const;
    void ReleaseGlyphs();
    IZQVideoFrame* Glyph(int index) const { return m_glyphs[index]; }
    SIZE FrameSize() const { return SIZE{m_width, m_height}; }

private:
    int32_t m_width = 0, m_height = 0;
    std::array<IZQVideoFrame*, kGlyphs> m_glyphs{};
};

// Draws the time of the position onto the frame (made writable first);
// E_FAIL with a trace on failure. The glyphs are kept for the process.
HRESULT DrawTime(IZQVideoFrame** frame, IZQVideoAllocator* allocator, ProjektInfo* project, int32_t position);
CVideoTimeDisplay& GetTimeDisplay();
// The font face of the program's display font setting.
std::string& DisplayFontFace();
