/*
 * Runs one object's effects over a 24-bit frame in place and fills the alpha plane its mix mode
 * calls for. DoVideoFX24 first asks DoesVideoFX24Write whether there is work, then packs its
 * arguments into an FxFrame and an FxCall for the effect groups. The groups write into the same
 * pixels one after another, so the order of the calls is part of the result, and the alpha is
 * measured from whatever the pixels hold at that moment. Blend, level and anti-flicker filter
 * follow last. The echo and the motion detection run under VideoEffectLock.
 */
#include "video/VideoEffects.h"

#include "audio/MixHooks.h"
#include "core/PerfTimer.h"
#include "model/Curves.h"
#include "model/EffectTable.h"
#include "model/EffectValues.h"
#include "pictures/DibToolkit.h"
#include "pictures/MixLoops.h"
#include "video/VideoEffectGroups.h"
#include "pictures/FrameCache.h"
#include "video/VideoListEntry.h"
#include "video/VideoMix.h"
#include "video/VideoObjects.h"
#include "listeners/ExportServices.h"
#include "listeners/VideoServices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

CEffFlags SetOf(std::initializer_list<int> ids)
{
    CEffFlags s = EMPTY_EFFECT_SET;
    for (int id : ids)
        s.Set(id);
    return s;
}

// An effect counts when its static switch, its curve or the track's own set turns it on; without
// an object the answer is false even if the track has effects. Exclusions are not known here, so
// DoesVideoFX24Write takes them out of the set first.
bool AnyActive(const PlayListEntry* object, const SampleInfo* track, const CEffFlags& set, uint32_t queryParam)
{
    if (!object)
        return false;
    for (int id = 0; id < OBJECT_EFFECT_COUNT; ++id)
        if (set.IsSet(id) && (SFXIsActive(object, id, queryParam) || RubberIsActive(object, id, queryParam) ||
                              (track && track->si_TrackFX.IsSet(id))))
            return true;
    return false;
}

} // namespace

// ---- shared helpers of the groups ----------------------------------------------------------------

bool FxCall::SwitchedOn(int32_t id) const
{
    return object && !excluded.IsSet(id) && SFXIsActive(object, id, queryParam);
}
bool FxCall::CurveOn(int32_t id) const
{
    return object && !excluded.IsSet(id) && RubberIsActive(object, id, queryParam);
}
// The sum is formed in 64 bits so that two large parts cannot overflow before the clamp: a static
// 30000 plus a curve value of 10000 gives 40000, returned as 32767. With both parts off, or the
// effect excluded, it is 0.
int32_t FxCall::Value(int32_t id) const
{
    int64_t v = 0;
    if (SwitchedOn(id))
        v += object->ple_FXValues[id];
    if (CurveOn(id))
        v += GetObjectCurveValueAt(object, position, id);
    return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767));
}
int32_t FxCall::StoredValue(int32_t id) const
{
    return object ? std::clamp(object->ple_FXValues[id], -32768, 32767) : 0;
}

int32_t FxFrame::Height() const { return DibHeight(header); }
int32_t FxFrame::Stride() const { return DibRowBytes(header); }

EffectTimerScope::EffectTimerScope(const char* name, uint32_t requestFlags)
{
    if (requestFlags & FX_REQ_NO_TIMERS)
        return;
    static std::mutex lock;
    static std::map<std::string, CPerfTimer> timers;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = timers.find(name);
        if (it == timers.end())
            it = timers.emplace(std::piecewise_construct, std::forward_as_tuple(name), std::forward_as_tuple(name))
                     .first;
        // Map nodes keep their address when others are inserted, and nothing is erased here, so
        // the pointer stays good after the lock is released.
        m_timer = &it->second;
    }
    m_timer->StartAccumulating();
}

EffectTimerScope::~EffectTimerScope()
{
    if (m_timer)
        m_timer->StopAccumulating();
}

std::recursive_mutex& VideoEffectLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// ---- effect sets ----------------------------------------------------------------------------------

const CEffFlags& GetVideoFxSet()
{
    static const CEffFlags set = SetOf({78, 79, 12, 13, 14, 15, 65, 66, 67, 75, 76, 92, 93, 94, 95, 16, 17,
                                        18, 19, 20, 21, 22, 59, 74, 77, 23, 24, 25, 26, 27, 64, 28, 29, 36,
                                        31, 32, 33, 34, 35, 62, 42, 43, 44, 45, 46, 48, 49, 50, 51, 85, 108});
    return set;
}

const CEffFlags& GetVideoFxMoveSet()
{
    static const CEffFlags set = SetOf({22, 21, 20, 18, 17, 16, 91, 59, 42, 43, 44, 45, 46, 24, 26, 19});
    return set;
}

// Derived instead of listed: an id added to GetVideoFxSet lands in the colour group unless the
// move set has it too. The anti-flicker filter is taken out because DoVideoFX24 runs it separately
// at the end.
const CEffFlags& GetVideoFxColorSet()
{
    static const CEffFlags set = [] {
        CEffFlags s = GetVideoFxSet();
        s.Remove(GetVideoFxMoveSet());
        s.Clear(FX_ANTIFLIMMER);
        return s;
    }();
    return set;
}

bool IsVideoFxMoveGroupActive(const PlayListEntry* object, const SampleInfo* track, uint32_t queryParam)
{
    return AnyActive(object, track, GetVideoFxMoveSet(), queryParam);
}

bool IsVideoFxColorGroupActive(const PlayListEntry* object, const SampleInfo* track, uint32_t queryParam)
{
    return AnyActive(object, track, GetVideoFxColorSet(), queryParam);
}

bool IsVideoExportRunning() { return GetExportServices().IsExportRunning(); }

// ---- key alpha ------------------------------------------------------------------------------------

bool NeedsKeyAlpha(const PlayListEntry* object)
{
    return !IsStillFrameObject(object) && (ObjectMixFlags(object) & 0x20006800u);
}

// Decides whether the alpha is measured on the unmoved picture. holdBack and still-frame objects
// rule that out; otherwise plain alpha takes it at once, and the other modes only without key,
// shape or remap and with a colour effect active.
bool NeedsAlphaBeforeMove(const PlayListEntry* object, const SampleInfo* track, uint32_t queryParam, bool holdBack)
{
    if (IsStillFrameObject(object) || holdBack)
        return false;
    const uint32_t mix = ObjectMixFlags(object);
    if (mix & MIX_PLAIN_ALPHA)
        return true;
    return !(mix & MIX_KEYED_OR_SHAPED) && !(ObjectMixFlags2(object) & MIX2_REMAP) &&
           IsVideoFxColorGroupActive(object, track, queryParam);
}

// Bright and dark mirror each other over 0..510: white measures 510 and 0, black 0 and 510.
int KeyMeasureBright(int r, int g, int b) { return 2 * (r + g + b) / 3; }
int KeyMeasureDark(int r, int g, int b) { return 510 - 2 * (r + g + b) / 3; }
// Runs from -510 to 510: pure blue gives 510, a grey gives 0 and yellow gives -510, so greys stay
// opaque with any lower percentage from 0 up.
int KeyMeasureBlue(int r, int g, int b) { return 2 * b - r - g; }
int KeyMeasureGreen(int r, int g, int b) { return 2 * g - r - b; }

namespace {

// Runs `per` over the pixels of the rectangle, with the alpha byte of each.
template <class Per>
void ForEachKeyPixel(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* h, const BYTE* bits, const RECT& r,
                     Per per)
{
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const BYTE* p = DibRowAddress(h, bits, y) + r.left * 3;
        BYTE* a = DibRowAddress(ah, ab, y) + r.left;
        for (int32_t x = r.left; x < r.right; ++x, p += 3, ++a)
            *a = per(p[2], p[1], p[0]);
    }
}

void KeyAlphaColorRange(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* h, const BYTE* bits,
                        const RECT& rect, const ObjectKeySettings& k)
{
    // The pairs meet the channels in the order they are stored (blue first).
    ForEachKeyPixel(ah, ab, h, bits, rect, [&](int r, int g, int b) -> BYTE {
        // Each pair is widened by five on both sides, so 100 to 120 takes in 95 to 125. All three
        // channels must match before the pixel becomes transparent.
        const bool in = b >= k.redLow - 5 && b <= k.redHigh + 5 && g >= k.greenLow - 5 && g <= k.greenHigh + 5 &&
                        r >= k.blueLow - 5 && r <= k.blueHigh + 5;
        return in ? 0 : 255;
    });
}

} // namespace

void KeyAlphaRamp(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* h, const BYTE* bits, const RECT& rect,
                  int (*measure)(int, int, int), int32_t upperPercent, int32_t lowerPercent)
{
    const int32_t upper = upperPercent * 510 / 100, lower = lowerPercent * 510 / 100;
    // A 16.16 fixed-point slope that maps the distance between the bounds to 256. When the bounds
    // meet or cross, the two early returns take every pixel, so the fallback only avoids a
    // division by zero.
    const uint32_t step = upper > lower ? (1u << 24) / static_cast<uint32_t>(upper - lower) : 65536u;
    ForEachKeyPixel(ah, ab, h, bits, rect, [&](int r, int g, int b) -> BYTE {
        const int d = measure(r, g, b);
        if (d <= lower)
            return 255;
        if (d > upper)
            return 0;
        const uint32_t t = (static_cast<uint32_t>(d - lower) * step) >> 16;
        // With 60 and 40 percent the bounds are 306 and 204 and step is 164482; a measure of 255
        // gives t = 127 and an alpha of 32895 >> 8 = 128. As t is at most 256, the subtraction
        // cannot fall below 0.
        return static_cast<BYTE>((65280u - 255u * t) >> 8);
    });
}

// Missing planes, or planes of different sizes, are left untouched. The mix flags are tested in a
// fixed order and the first key found wins; with no key the rectangle becomes fully opaque.
void GenAlpha(const BITMAPINFOHEADER* ah, BYTE* ab, const BITMAPINFOHEADER* h, const BYTE* bits,
              const PlayListEntry* object, const RECT* rectIn)
{
    if (!ah || !ab || !h || !bits || ah->biWidth != h->biWidth || DibHeight(ah) != DibHeight(h))
        return;
    const int32_t w = h->biWidth, ht = DibHeight(h);
    RECT r{0, 0, w, ht};
    // A rectangle that covers the frame skips the clearing, since every pixel's alpha is about to
    // be written. One that lies wholly outside leaves the plane at zero.
    if (rectIn && !(rectIn->left <= 0 && rectIn->top <= 0 && rectIn->right >= w && rectIn->bottom >= ht)) {
        FillDibBytes(ah, ab, 0, nullptr);
        r = RECT{std::max<LONG>(rectIn->left, 0), std::max<LONG>(rectIn->top, 0), std::min<LONG>(rectIn->right, w),
                 std::min<LONG>(rectIn->bottom, ht)};
        if (r.right <= r.left || r.bottom <= r.top)
            return;
    }
    const uint32_t mix = ObjectMixFlags(object);
    const ObjectKeySettings k = object ? GetObjectKeySettings(object) : ObjectKeySettings{};
    if (mix & MIX_BRIGHT_KEY)
        KeyAlphaRamp(ah, ab, h, bits, r, KeyMeasureBright, k.brightUpper, k.brightLower);
    else if (mix & MIX_DARK_KEY)
        KeyAlphaRamp(ah, ab, h, bits, r, KeyMeasureDark, k.darkUpper, k.darkLower);
    else if (mix & MIX_BLUE_KEY)
        KeyAlphaRamp(ah, ab, h, bits, r, KeyMeasureBlue, k.blueUpper, k.blueLower);
    else if (mix & MIX_GREEN_KEY)
        KeyAlphaRamp(ah, ab, h, bits, r, KeyMeasureGreen, k.greenUpper, k.greenLower);
    else if (mix & MIX_COLOR_RANGE_KEY)
        KeyAlphaColorRange(ah, ab, h, bits, r, k);
    else
        FillDibBytes(ah, ab, 255, &r);
}

void GenAlphaForFrame(IZQVideoFrame* frame, const PlayListEntry* object)
{
    if (!frame)
        return;
    const RECT r = frame->GetRect();
    GenAlpha(frame->GetAlphaFormat(), frame->GetAlphaBits(), frame->GetFormat(), frame->GetBits(), object, &r);
}

// ---- blend, level, anti-flicker ------------------------------------------------------------------------

int32_t GetBlendLevel(PlayListEntry* object, int32_t position)
{
    const int32_t v = object ? GetObjectCurveValueAt(object, position, RFX_BLEND) : 0;
    // Maps -32767..32767 onto 0..32768: -32767 gives 0, 0 gives 16384 and 32767 gives 32768. The
    // clamp catches -32768, which rounds to -1.
    const long level = std::lround((v + 32767) * 0.500015259254738);
    return static_cast<int32_t>(std::clamp(level, 0L, 32768L));
}

// saved must have the row size and height of the frame, since one stride walks both. Full level
// leaves the frame alone and level 0 copies the saved picture back whole.
void BlendWithSavedFrame(const BITMAPINFOHEADER* h, BYTE* bits, const BYTE* saved, int32_t level)
{
    if (!h || !bits || !saved || level >= 32768)
        return;
    const int32_t stride = DibRowBytes(h), height = DibHeight(h);
    if (level <= 0) {
        std::memcpy(bits, saved, static_cast<size_t>(stride) * height);
        return;
    }
    const int32_t keep = 32768 - level;
    for (int32_t y = 0; y < height; ++y) {
        BYTE* d = bits + static_cast<ptrdiff_t>(y) * stride;
        const BYTE* s = saved + static_cast<ptrdiff_t>(y) * stride;
        // The weights add up to 32768, so the result stays within a byte; at level 16384 a saved
        // 100 and a current 200 give 150.
        for (int32_t i = 0; i < h->biWidth * 3; ++i)
            d[i] = static_cast<BYTE>((s[i] * keep + d[i] * level) >> 15);
    }
}

// Works on separate pairs of rows, 0 with 1, then 2 with 3; with an odd height the last row stays
// as it is.
void DoAntiFlickerFX(const BITMAPINFOHEADER* h, BYTE* bits)
{
    if (!h || !bits || h->biWidth < 1 || DibHeight(h) < 2)
        return;
    const int32_t stride = DibRowBytes(h), height = DibHeight(h);
    for (int32_t row = 0; row + 1 < height; row += 2) {
        BYTE* p = bits + static_cast<ptrdiff_t>(row) * stride;
        BYTE* q = p + stride;
        for (int32_t x = 0; x < h->biWidth; ++x, p += 3, q += 3) {
            const int s = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            // The more the two pixels differ, the more they are mixed, but the cap keeps each
            // row's own share the larger one. For 200 over 100 in all channels s is 300 and d is
            // 127, and both rows become 149.
            const int d = std::min(s / 2, 127);
            for (int c = 0; c < 3; ++c) {
                const int a = p[c], b = q[c];
                p[c] = static_cast<BYTE>((b * d + a * (255 - d)) >> 8);
                q[c] = static_cast<BYTE>((b * (255 - d) + a * d) >> 8);
            }
        }
    }
}

// ---- the dispatcher ----------------------------------------------------------------------------------------

bool DoesVideoFX24Write(bool withAlpha, PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t alphaState,
                        CEffFlags excluded, uint32_t requestFlags, uint32_t queryParam)
{
    // DoVideoFX24 makes the same exclusion; the two must agree, or frames with work to do would be
    // skipped.
    if (!AntiFlickerWanted(object) || (requestFlags & FX_REQ_NO_ANTIFLICKER)) {
        excluded.Set(FX_ANTIFLIMMER);
        requestFlags &= ~FX_REQ_NO_ANTIFLICKER;
    }
    CEffFlags wanted = GetVideoFxSet();
    wanted.Remove(excluded);
    // A blend only mixes the effects' result with the untouched picture, so on its own it changes
    // nothing.
    wanted.Clear(RFX_BLEND);
    const bool level = CanApplyVideoLevel(object, requestFlags) && NeedsVideoLevel(object, track, position);
    const bool generatesAlpha = withAlpha && (alphaState & FX_ALPHA_GENERATE) && NeedsKeyAlpha(object);
    return AnyActive(object, track, wanted, queryParam) || level || generatesAlpha;
}

void DoVideoFX24(BITMAPINFOHEADER* header, BYTE* bits, BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits, RECT* objectRect,
                 PlayListEntry* object, SampleInfo* track, int32_t position, uint32_t alphaState, CEffFlags excluded,
                 uint32_t requestFlags, uint32_t queryParam)
{
    if (!header || !bits || header->biBitCount != 24 || header->biCompression != BI_RGB || header->biWidth < 1 ||
        DibHeight(header) < 1)
        return;
    const bool hasAlpha = alphaHeader && alphaBits;
    if (!DoesVideoFX24Write(hasAlpha, object, track, position, alphaState, excluded, requestFlags, queryParam))
        return;
    if (!AntiFlickerWanted(object) || (requestFlags & FX_REQ_NO_ANTIFLICKER)) {
        excluded.Set(FX_ANTIFLIMMER);
        requestFlags &= ~FX_REQ_NO_ANTIFLICKER;
    }
    bool alphaDone = !(hasAlpha && (alphaState & FX_ALPHA_GENERATE));
    const FxFrame frame{header, bits, hasAlpha ? alphaHeader : nullptr, hasAlpha ? alphaBits : nullptr};
    const FxCall call{object, track, position, excluded, requestFlags, queryParam};
    const size_t size = static_cast<size_t>(frame.Stride()) * frame.Height();

    // Blend preparation: level 0 hides the effects for this call, a level
    // between keeps a copy of the unprocessed picture.
    int32_t blendLevel = 32768;
    CEffFlags savedActive = EMPTY_EFFECT_SET, savedCurves = EMPTY_EFFECT_SET;
    std::vector<BYTE> copy;
    if (object && RubberIsActive(object, RFX_BLEND, queryParam)) {
        EffectTimerScope timer("RFX_BLEND", requestFlags);
        blendLevel = GetBlendLevel(object, position);
        // The object itself is changed here, and the FxCall built above points at the same object,
        // so the groups find its effects off. A return added before the sets are put back would
        // leave the object without effects.
        if (blendLevel == 0) {
            savedActive = object->ple_FXActive;
            savedCurves = object->ple_RubberActive;
            object->ple_FXActive = EMPTY_EFFECT_SET;
            object->ple_RubberActive = EMPTY_EFFECT_SET;
        } else if (blendLevel < 32768) {
            try {
                copy.assign(bits, bits + size);
            } catch (const std::bad_alloc&) {
                blendLevel = 32768; // the frame keeps the full effect
            }
        }
    }
    const RECT whole{0, 0, frame.Width(), frame.Height()};
    // Keys the pixels as they stand when it is called, so the place of the call decides whether
    // the alpha follows the moved or the unmoved picture.
    auto generate = [&] {
        EffectTimerScope timer("GenAlpha", requestFlags);
        GenAlpha(alphaHeader, alphaBits, header, bits, object, objectRect ? objectRect : &whole);
        alphaDone = true;
    };
    if (IsVideoFxMoveGroupActive(object, track, queryParam)) {
        if (hasAlpha && !alphaDone && NeedsAlphaBeforeMove(object, track, queryParam, alphaState & FX_ALPHA_AFTER_MOVE))
            generate();
        DoMirrorSymmetryFX(frame, call, objectRect);
        DoBlurSharpenFX(frame, call);
        DoIntelGeomFX(frame, call);
        DoLeadGeomFX(frame, call);
        {
            std::lock_guard<std::recursive_mutex> hold(VideoEffectLock());
            DoEchoFX(frame, call);
        }
        // Moved pixels may now lie anywhere in the frame, so the rectangle grows to all of it, for
        // a later key and for the caller.
        if (objectRect)
            *objectRect = whole;
    }
    const uint32_t mix = ObjectMixFlags(object);
    // The last chance to make the alpha: after the moves, so that the plane matches the moved
    // picture, and before the colour effects, which would change the colours the key measures.
    if (hasAlpha && !alphaDone &&
        (NeedsKeyAlpha(object) ||
         (IsVideoFxColorGroupActive(object, track, queryParam) &&
          (((mix & MIX_PLAIN_ALPHA) && !(alphaState & FX_ALPHA_AFTER_MOVE)) || (mix & MIX_DARK_KEY)))))
        generate();
    {
        std::lock_guard<std::recursive_mutex> hold(VideoEffectLock());
        DoMotionDetectFX(frame, call);
    }
    DoColorPass(frame, call);
    DoPaletteFX(frame, call);
    DoColorShiftFX(frame, call);
    DoColorQuantizeFX(frame, call);
    DoIntelColorFX(frame, call);
    if (blendLevel != 32768) {
        // The sets must be back before the anti-flicker step, where AntiFlickerWanted asks the
        // object again.
        if (blendLevel == 0) {
            object->ple_FXActive = savedActive;
            object->ple_RubberActive = savedCurves;
        } else if (!copy.empty()) {
            EffectTimerScope timer("RFX_BLEND", requestFlags);
            BlendWithSavedFrame(header, bits, copy.data(), blendLevel);
        }
    }
    // Coming after the blend, the level also fades the part taken from the saved picture. A level
    // of 256 or more needs no pass.
    if (CanApplyVideoLevel(object, requestFlags)) {
        uint8_t roundUp = 1;
        const uint32_t level = GetObjectVideoLevel(object, track, position, requestFlags, &roundUp);
        if (level < 256) {
            EffectTimerScope timer("RFX_VIDEO_LEVEL", requestFlags);
            FadeDibPixels(header, bits, level, roundUp != 0);
        }
    }
    if (AntiFlickerWanted(object) && !excluded.IsSet(FX_ANTIFLIMMER)) {
        EffectTimerScope timer("FX_ANTIFLIMMER", requestFlags);
        DoAntiFlickerFX(header, bits);
    }
}

namespace {
HRESULT DoVideoFX24Service(BITMAPINFOHEADER* header, BYTE* bits, BITMAPINFOHEADER* alphaHeader, BYTE* alphaBits,
                           const RECT* placement, PlayListEntry* object, SampleInfo* track, int32_t position,
                           uint32_t mode, const CEffFlags* leftOut, uint32_t requestFlags)
{
    // DoVideoFX24 may widen the rectangle it is given, so it gets a local copy and the caller's
    // placement stays as it was. A null header yields an empty rectangle and is then turned down
    // by DoVideoFX24.
    RECT rect = placement ? *placement : RECT{0, 0, header ? header->biWidth : 0, header ? DibHeight(header) : 0};
    DoVideoFX24(header, bits, alphaHeader, alphaBits, &rect, object, track, position, mode,
                leftOut ? *leftOut : EMPTY_EFFECT_SET, requestFlags, SFX_HONOUR_SUPPRESSION);
    return S_OK;
}
} // namespace

void InstallVideoEffectServices() { GetVideoServices().DoVideoFX24 = &DoVideoFX24Service; }
void RemoveVideoEffectServices() { GetVideoServices().DoVideoFX24 = nullptr; }

bool AntiFlickerWanted(const PlayListEntry* object)
{
    return IsVideoExportRunning() && object && SFXIsActive(object, FX_ANTIFLIMMER);
}
