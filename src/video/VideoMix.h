// The pixel routines that put one picture onto another: the mix of an
// entry's frame onto the destination by mix type (1 alpha, 2 key, 3
// additive, 4 and 5 remap, 6 relief), the cross-fade of two frames, the
// alpha mixes and plane fills, additive mixes and the key kernels. They work
// on packed DIBs (24-bit pictures, 8-bit alpha planes, bottom-up rows) and
// allocate no frames.
#pragma once

#include "pictures/MixLoops.h"
#include "pictures/VideoFrame.h"
#include "video/VideoObjects.h"

#include <cstdint>
#include <vector>

// HRESULTs of the mix road.
constexpr HRESULT VE_NO_FRAME = static_cast<HRESULT>(0x80041000u);
constexpr HRESULT VE_NO_MASK_FRAME = static_cast<HRESULT>(0x80041001u);
constexpr HRESULT VE_NOTHING_TO_MIX = static_cast<HRESULT>(0x80041002u);

// What a mix reads of the entry it mixes.
struct MixContext {
    const PlayListEntry* object = nullptr;
    uint32_t entryFlags = 0;
    RECT placementRect{0, 0, 0, 0};
    bool onDevice = false;
};

// 0 mixed; 1 empty region; E_INVALIDARG for missing frames or pictures that
// are not 24-bit RGB (a 32-bit source is taken for the alpha mix).
HRESULT VideoMixPrimitive(IZQVideoFrame* destination, IZQVideoFrame* source, uint32_t weight, int32_t mixType,
                          const MixContext& entry, IZQVideoFrame* alphaFrame = nullptr);

// Straight alpha through an 8-bit plane (premultiplied: through
// AlphaMixPremultiplied); scale 256 is the full destination. With the
// plane's row runs (FindAlphaRowRuns) the mix reads only the parts of each
// row that have alpha.
bool AlphaMix(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
              const RECT* sr, const BITMAPINFOHEADER* ah, const BYTE* ab, uint32_t weight, uint32_t scale,
              bool premultiplied, const AlphaRowRuns* rowRuns = nullptr);
// Premultiplied colours: d = min(255, s + d (1 - w a)).
bool AlphaMixPremultiplied(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh,
                           const BYTE* sb, const RECT* sr, const BITMAPINFOHEADER* ah, const BYTE* ab, uint32_t weight);
// A 32-bit source through its fourth byte.
bool AlphaMixRGBA32(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
                    const RECT* sr, uint32_t weight);
// Through the luma of a 24-bit alpha picture between the object's
// luma-alpha percentages; all three pictures of one size.
bool AlphaMixByLuma(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                    const BITMAPINFOHEADER* ah, const BYTE* ab, const PlayListEntry* object);
// An opaque 24-bit source that carries its fade: copy at 256, else
// d = min(255, s + d (256 - w) / 256).
void AlphaOverOpaque(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                     const RECT& region, uint32_t weight);
// Colour and luminance keys of the object over a region (pictures of one size).
void KeyMix(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& region,
            uint32_t weight, const PlayListEntry* object);
// The destination displaced through maps built from the source (kind 0 for
// the second mix word 0x1000, kind 1 for 0x2000).
void RemapMix(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, uint32_t mixWord2);

// Additive mixes over a region, sums limited to 255.
void AddSaturate24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r);
void AddWeighted24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                   uint32_t weight);
void AddThroughAlpha24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb, const RECT& r,
                       const BITMAPINFOHEADER* ah, const BYTE* ab);
void AddWeightedThroughAlpha24(const BITMAPINFOHEADER* dh, BYTE* db, const BITMAPINFOHEADER* sh, const BYTE* sb,
                               const RECT& r, uint32_t weight, const BITMAPINFOHEADER* ah, const BYTE* ab);
bool AddMix8Bit(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* sh, const BYTE* sb,
                const RECT* sr);
// Multiplies an alpha plane by the luma key of a 24-bit picture of its size.
bool LumaKeyIntoAlpha8(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* lh, const BYTE* lb,
                       const PlayListEntry* object, const RECT& r);
void FillColorThroughAlpha24(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& r, COLORREF color, const BYTE* mask);
void FillValueThroughAlpha8(const BITMAPINFOHEADER* h, BYTE* bits, const RECT& r, BYTE value, const BYTE* mask);

// Cross-fade of a source onto a destination with volumes 0..256 (8.8),
// through their alpha planes when given. *destinationAlphaActive says the
// destination plane holds alpha (it is set once a source alpha went in).
HRESULT CrossFade(const BITMAPINFOHEADER* dh, BYTE* db, const RECT* dr, const BITMAPINFOHEADER* dah, BYTE* dab,
                  bool* destinationAlphaActive, uint32_t destinationVolume, const BITMAPINFOHEADER* sh, const BYTE* sb,
                  const RECT* sr, const BITMAPINFOHEADER* sah, const BYTE* sab, uint32_t sourceVolume);

// The relief mix: the source's gradients shade and displace the destination.
class CReliefEff {
public:
    CReliefEff(int32_t darkShift, int32_t brightShift, int32_t threshold, int32_t sourceShift)
        : m_darkShift(darkShift), m_brightShift(brightShift), m_threshold(threshold), m_sourceShift(sourceShift & 31)
    {
    }
    virtual ~CReliefEff() = default;
    // Rows in memory order from the region's last image row; the source is
    // overwritten as the work area.
    virtual void Apply(BYTE* destination, int32_t destinationRowBytes, BYTE* source, int32_t sourceRowBytes,
                       int32_t width, int32_t height);

private:
    int32_t m_darkShift, m_brightShift, m_threshold, m_sourceShift;
};

// For the arranger's drawing: whether the object mixes the plain way.
bool IsObjectDefaultMix(const PlayListEntry* object);
// The string id of the object's mix name: -1 for a default mix or an object
// without pictures, "Mix" for an untyped one, else its key kind's name.
constexpr int32_t kMixNameId = 3352;
int32_t GetObjectMixNameId(const PlayListEntry* object);
