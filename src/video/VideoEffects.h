// The per-object video effects applied in place to one 24-bit bottom-up
// frame (optional 8-bit alpha plane of its size) before it is mixed: the
// dispatcher runs the effect groups in their fixed order (pixel-moving and
// filters; motion detection; colour pass; palette, colour shift, quantize
// and contours), generates the key alpha of the object's mix mode, blends
// the result with the unprocessed picture by RFX_BLEND, applies the video
// level and, during exports, the anti-flicker filter.
#pragma once

#include "model/records/ModelRecords.h"
#include "pictures/VideoFrame.h"

#include <cstdint>

// DoVideoFX24's alpha state: bit 0 generates this object's key alpha here,
// bit 1 holds it back until after the pixel-moving group.
constexpr uint32_t FX_ALPHA_GENERATE = 0x1;
constexpr uint32_t FX_ALPHA_AFTER_MOVE = 0x2;
// Request flags: bit 0 leaves out the video level, bit 2 the anti-flicker
// filter, bit 3 switches the performance timers off.
constexpr uint32_t FX_REQ_NO_LEVEL = 0x1;
constexpr uint32_t FX_REQ_NO_ANTIFLICKER = 0x4;
constexpr uint32_t FX_REQ_NO_TIMERS = 0x8;

void DoVideoFX24(BITMAPINFOHEADER* header, BYTE* bits, BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits, RECT* objectRect,
                 PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t alphaState, CEffFlags excluded,
                 uint32_t requestFlags, uint32_t effectQueryParam);
// Whether DoVideoFX24 with these arguments changes the frame at all (a
// frame with an alpha plane when `withAlpha`): a frame it leaves alone
// need not be made writable for it.
bool DoesVideoFX24Write(bool withAlpha, PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t alphaState,
                        CEffFlags excluded, uint32_t requestFlags, uint32_t effectQueryParam);

// The key alpha of the object's mix mode over the rectangle (null: the
// whole frame); outside a smaller rectangle the plane becomes 0.
void GenAlpha(const BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits, const BITMAPINFOHEADER* header, const BYTE* bits,
              const PlayListEntry* object, const RECT* rect);
void GenAlphaForFrame(IZQVideoFrame* frame, const PlayListEntry* object);
void KeyAlphaRamp(const BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits, const BITMAPINFOHEADER* header,
                  const BYTE* bits, const RECT& rect, int (*measure)(int r, int g, int b), int32_t upperPercent,
                  int32_t lowerPercent);
int KeyMeasureBright(int r, int g, int b);
int KeyMeasureDark(int r, int g, int b);
int KeyMeasureBlue(int r, int g, int b);
int KeyMeasureGreen(int r, int g, int b);

// The blend level 0..32768 of the RFX_BLEND curve at the position.
int32_t GetBlendLevel(PlayListEntry* object, int32_t position);
// dst = (saved x (32768 - level) + dst x level) >> 15 per colour byte.
void BlendWithSavedFrame(const BITMAPINFOHEADER* header, BYTE* bits, const BYTE* saved, int32_t level);
void DoAntiFlickerFX(const BITMAPINFOHEADER* header, BYTE* bits);

bool NeedsKeyAlpha(const PlayListEntry* object);
bool NeedsAlphaBeforeMove(const PlayListEntry* object, const SampleInfo* track, uint32_t effectQueryParam,
                          bool holdBack);

// The dispatcher's fixed effect sets.
const CEffFlags& GetVideoFxSet();
const CEffFlags& GetVideoFxMoveSet();
const CEffFlags& GetVideoFxColorSet();
bool IsVideoFxMoveGroupActive(const PlayListEntry* object, const SampleInfo* track, uint32_t effectQueryParam);
bool IsVideoFxColorGroupActive(const PlayListEntry* object, const SampleInfo* track, uint32_t effectQueryParam);

// Whether an export runs (the export engine answers through the mixer's
// playback table): the anti-flicker filter and the YUY2 restore ask.
bool IsVideoExportRunning();
// The anti-flicker filter may run on the object: it is on and an export runs.
bool AntiFlickerWanted(const PlayListEntry* object);

// Fills the effect table of video/VideoEngineServices.h with DoVideoFX24.
void InstallVideoEffectServices();
void RemoveVideoEffectServices();
