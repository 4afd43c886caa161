// The calls by which a list entry hands its placement, background, colour
// effects and fade to an output device instead of computing the pixels.
#include "video/VideoListEntry.h"

#include "core/Logger.h"
#include "import/ImportInterfaces.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "pictures/ColorTables.h"
#include "video/ObjectGeometry.h"
#include "video/Quadrangles.h"
#include "video/SourceFrames.h"
#include "video/SourcePreparation.h"
#include "video/VfxPluginHost.h"
#include "video/VideoAllocator.h"
#include "video/VideoEffectGroups.h"
#include "video/VideoEffects.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr uint32_t PARAMETER_SET = 1, PARAMETER_QUERY = 2;
constexpr uint32_t VALUE_MIX_TYPE = 1, VALUE_FADE = 2, VALUE_FIELD_ORDER = 3, VALUE_EFFECT = 7, VALUE_PICTURE = 9,
                   VALUE_WHITE_BACKGROUND = 18;

HRESULT SendRecord(IZQVFXDevice* device, const GUID& target, uint32_t mode, uint32_t dataSize, uint32_t kind,
                   uint32_t subKind, uint32_t id, void* data)
{
    // Record and data are usually locals of the callers, alive only until the call returns.
    GpuParameterRecord record{24, dataSize, kind, subKind, id, data};
    return device->Parameter(target, GUID_NULL, GUID_NULL, mode, 0, &record);
}

// Static value plus curve value, as the effect stands at the position.
int32_t EffectTotal(PlayListEntry* object, int32_t position, int32_t id)
{
    // Each part counts only while it is active. The sum is formed in 64 bits and then held in the
    // signed 16-bit range: 30000 plus a curve value of 10000 gives 32767.
    int64_t v = SFXIsActive(object, id) ? object->ple_FXValues[id] : 0;
    if (RubberIsActive(object, id, 0))
        v += GetObjectCurveValueAt(object, position, id);
    return static_cast<int32_t>(std::clamp<int64_t>(v, -32768, 32767));
}

// A curve alone is enough, even when the static effect is off.
bool EffectCounts(PlayListEntry* object, int32_t id)
{
    return SFXIsActive(object, id) || RubberIsActive(object, id, 0);
}

// The white-balance effect as three channel tables, read off a grey ramp.
void WhiteBalanceTables(int32_t value, BYTE tables[3][256])
{
    BITMAPINFOHEADER* ramp = AllocDib(256, 1, 24);
    if (!ramp)
        return;
    BYTE* p = DibBits(ramp);
    // Pixel i has the value i in all three channels. After the effect, byte c of pixel i is what
    // the effect makes of i in that channel, which is the table entry. Channels follow the DIB
    // order blue, green, red.
    for (int i = 0; i < 256; ++i)
        p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<BYTE>(i);
    ApplyWhiteBalance(ramp, p, static_cast<uint32_t>(value));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            tables[c][i] = p[3 * i + c];
    FreeDib(ramp);
}

} // namespace

// Halves both sides until the size fits, so the shape is roughly kept: 4000 x 3000 under a limit
// of 2048 x 2048 becomes 2000 x 1500. A limit of 0 or less means no limit. A very flat size can
// reach 0, as 5000 x 1 does, so callers have to check the result.
SIZE GpuReducedSize(SIZE size, SIZE largest)
{
    if (largest.cx <= 0 || largest.cy <= 0)
        return size;
    while (size.cx > largest.cx || size.cy > largest.cy) {
        size.cx /= 2;
        size.cy /= 2;
    }
    return size;
}

CEffFlags GetGpuEffectSet(IZQVFXDevice* device)
{
    CEffFlags set = EMPTY_EFFECT_SET;
    if (!device)
        return set;
    uint32_t words[4] = {};
    // The device fills 128 bits in four words, one for each effect number: effect 37 is bit 5 of
    // word 1. If the query fails the set stays empty and no effect counts as supported.
    GpuParameterRecord record{24, sizeof words, 9, 11, 0, words};
    if (SUCCEEDED(device->Parameter(GUID_NULL, GUID_NULL, GUID_NULL, PARAMETER_QUERY, 0, &record)))
        for (int32_t id = 0; id < 128; ++id)
            if (words[id / 32] & (1u << (id % 32)))
                set.Set(id);
    return set;
}

namespace {
// Mix types the device can mix: no remap or relief, no colour-range key.
bool DeviceMixes(const CVideoListEntry* e)
{
    switch (e->mixType) {
    case 4:
    case 5:
    case 6: return false;
    case 2: return !(ObjectMixFlags(e->object) & MIX_COLOR_RANGE_KEY);
    default: return true;
    }
}

// The reader of the source delivers 32-bit frames the device takes as they are.
bool ReaderDeliversRgb32(const PlayListEntry* object)
{
    auto* reader = object && object->ple_PI ? static_cast<IUnknown*>(object->ple_PI->pi_VideoReader) : nullptr;
    IZQColorFormatSupport* formats = nullptr;
    if (!reader || FAILED(reader->QueryInterface(IID_IZQColorFormatSupport, reinterpret_cast<void**>(&formats))))
        return false;
    // Compared with S_OK exactly, so other success codes count as a refusal.
    const bool delivers = formats->SetColorFormat(MEDIASUBTYPE_RGB32, 0, 4) == S_OK;
    formats->Release();
    return delivers;
}

bool NeedsSourceFixForVideo(const CVideoListEntry* e)
{
    const VideoRecorderHook& hook = GetVideoRecorderHook();
    // While a video recorder is active the answer is yes for every entry, which keeps PrepareGpu
    // from leaving decoding and field order to the device.
    return (hook.IsActive && hook.IsActive()) ||
           NeedsSourceFix(e->object, e->effects, GetObjectPictureFlags(e->object), e->EffectQueryParam());
}
} // namespace

bool CVideoListEntry::CanUseGpu() const
{
    if (const CVideoListEntry* t = GetTransitionEntrySameTrack(this)) {
        // A transition on the same track is accepted only if its object has a plug-in state that
        // answers QueryOption22, and if it is no transition source itself.
        CObjectVfxPlugin* plugin = t->object ? GetObjectVfxPlugin(t->object) : nullptr;
        if ((t->flags & TransitionSource) || !plugin || !plugin->QueryOption22())
            return false;
    }
    const CVideoListEntry* partner = GetCrossFadePartner(this);
    // Both sides of a cross fade must be mixable, so one unsuitable partner keeps this entry off
    // the device too.
    return DeviceMixes(this) && (!partner || DeviceMixes(partner));
}

// Works out in steps how much the device takes over; each step needs the one before, and an early
// return keeps what has been granted so far. The flags are cleared first, so nothing remains from
// an earlier call.
void CVideoListEntry::PrepareGpu()
{
    gpuFlags = 0;
    if (!device || !CanUseGpu())
        return;
    gpuFlags = GpuDevice | GpuSingleFX;
    if (frame || ReaderDeliversRgb32(object))
        return;
    if (!(flags & (AlphaBorder | AlphaKey))) {
        const CEffFlags onDevice = GetGpuEffectSet(device);
        const CEffFlags& video = GetVideoFxSet();
        // Only video effects are compared; others in the set drop out with the first intersection.
        // If a set uses video effects 3 and 5 and the device knows only 3, the second intersection
        // is smaller and the set does not fit.
        const auto fits = [&](const CEffFlags& set) {
            const CEffFlags used = set.Intersect(video);
            return used.Intersect(onDevice) == used;
        };
        // The entry's, the object's and the track's effects must all fit, as a single unsupported
        // one has to be computed on the processor.
        if (fits(effects) && fits(object ? object->ple_FXActive : EMPTY_EFFECT_SET) &&
            fits(track ? track->si_TrackFX : EMPTY_EFFECT_SET))
            gpuFlags |= GpuAllEffects;
    }
    const uint32_t media = ObjectMediaFlags(object);
    // The exact comparison holds only if all effects were granted above. Titles stop here in any
    // case.
    if ((media & MF_TITLE) || gpuFlags != (GpuDevice | GpuSingleFX | GpuAllEffects))
        return;
    gpuFlags |= GpuGeometry;
    if (media & MF_PICTURE)
        return;
    if (!NeedsSourceFixForVideo(this))
        gpuFlags |= GpuFieldOrder | GpuDecode;
}

HRESULT CVideoListEntry::ResizePosRotateGPU(IZQVideoFrame** f)
{
    const VideoFrameInfo& request = EngineRequest();
    const SIZE output{request.width, request.height};
    Quad quad = GetObjectDestCorners(object, EnginePosition(), output, request.GetAspectRatio(), destRect);
    if ((flags & Rotated) && object) {
        // A quarter-turned picture: its corners move round by the turns.
        const int turns = RotationCode(object->ple_PictureFlags);
        Quad turned = quad;
        // Corner i takes the place of corner i + turns: with one turn, corner 0 gets the old
        // corner 1 and corner 3 the old corner 0.
        for (int i = 0; i < 4; ++i)
            turned.p[i] = quad.p[(i + turns) % 4];
        quad = turned;
    }
    if (!device)
        return GpuSendBackground();
    if (f && *f) {
        const SIZE size = (*f)->GetFrameSize();
        const SIZE reduced = GpuReducedSize(size, deviceMaxFrame);
        // A side that was halved down to 0 leaves the frame at its full size.
        if (reduced.cx > 0 && reduced.cy > 0 && (reduced.cx != size.cx || reduced.cy != size.cy)) {
            TracePrintf(
                "%s(%ld) CVideoListEntry::ResizePosRotateGPU WARNING: input video frame res too large - is it "
                "worth doing this on GPU if we have to stretch on CPU as well anyway? \n",
                kVideo2Source, 0L + __LINE__);
            const DWORD alpha = (*f)->GetAlphaFormat() ? VFA_ALPHA : 0;
            // The default allocator is fetched only if the entry has none, and its reference is
            // given back after the copy. Releasing a null pointer is thereby part of the normal
            // path.
            IZQVideoAllocator* fallback = Allocator() ? nullptr : GetDefaultVideoAllocator();
            IZQVideoFrame* copy = CopyVideoFrameRect(*f, reduced, Allocator() ? Allocator() : fallback, alpha,
                                                     kVideo2Source, __LINE__);
            SafeRelease(fallback);
            // The copy replaces the frame in two places, the caller's pointer and the entry's own,
            // and each needs a reference: the first comes with the copy, the second from AddRef.
            // If copying fails both end up null and no placement is sent.
            SafeRelease(*f);
            *f = copy;
            SafeRelease(frame);
            if (copy) {
                frame = copy;
                copy->AddRef();
            }
        }
    }
    if (f && *f) {
        const RECT r = (*f)->GetRect();
        const SIZE size = (*f)->GetFrameSize();
        // An empty rectangle stands for the whole frame.
        const RECT placed = (r.right <= r.left || r.bottom <= r.top) ? RECT{0, 0, size.cx, size.cy} : r;
        int32_t rect[4] = {placed.left, placed.top, placed.right, placed.bottom};
        SendRecord(device, gpuTarget, PARAMETER_SET, sizeof rect, 5, 4, 0, rect);
        double corners[8];
        for (int i = 0; i < 4; ++i) {
            // Four corners as x, y pairs, unrounded, so the device can place the picture between
            // pixels.
            corners[2 * i] = quad.p[i].x;
            corners[2 * i + 1] = quad.p[i].y;
        }
        SendRecord(device, gpuTarget, PARAMETER_SET, sizeof corners, 9, 6, 0, corners);
    }
    return GpuSendBackground();
}

HRESULT CVideoListEntry::GpuSendBackground()
{
    if (!device)
        return 1;
    // An active background effect goes before the white background, which is meant for still
    // pictures keyed on brightness.
    if (object && SFXIsActive(object, FX_COLOR_BACKGROUND))
        device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_EFFECT, FX_COLOR_BACKGROUND,
                         object->ple_FXValues[FX_COLOR_BACKGROUND]);
    else if (IsStillPicture(object) && (ObjectMixFlags(object) & MIX_BRIGHT_KEY))
        device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_WHITE_BACKGROUND, FX_COLOR_BACKGROUND, 0xFFFFFF);
    return 1;
}

HRESULT CVideoListEntry::DoFXGpu(IZQVideoFrame**)
{
    if (!device || !object)
        return 1;
    const int32_t at = EnginePosition();
    auto sendTable = [&](uint32_t id, const BYTE* data, uint32_t size) {
        // The record's data field is not const because queries write through it; here it is only
        // meant to be read.
        SendRecord(device, gpuTarget, PARAMETER_SET, size, 9, 8, id, const_cast<BYTE*>(data));
    };
    // Level and angle go out together as one set of three tables under the level's number. An
    // angle without an active level sends nothing.
    if (EffectCounts(object, RFX_CLRCORR_LEVEL)) {
        BYTE tables[3][256];
        BuildColorCorrectionTables(EffectTotal(object, at, RFX_CLRCORR_LEVEL),
                                   EffectTotal(object, at, RFX_CLRCORR_ANGLE), tables);
        sendTable(RFX_CLRCORR_LEVEL, &tables[0][0], sizeof tables);
    }
    CColorLookupTable table;
    if (SFXIsActive(object, FX_COLOR_COMPRESSION)) {
        table.Build(ColorTableType::Compression, 36);
        sendTable(FX_COLOR_COMPRESSION, table.Table(), 256);
    }
    if (SFXIsActive(object, FX_WHITE_BALANCE)) {
        BYTE tables[3][256];
        WhiteBalanceTables(object->ple_FXValues[FX_WHITE_BALANCE], tables);
        sendTable(FX_WHITE_BALANCE, &tables[0][0], sizeof tables);
    }
    if (EffectCounts(object, FX_BRIGHT_GAMMA)) {
        BuildBrightGammaTable(&table, EffectTotal(object, at, FX_BRIGHT_GAMMA), object->ple_FXValues[FX_GAMMA_TYPE]);
        sendTable(FX_BRIGHT_GAMMA, table.Table(), 256);
    }
    const std::pair<int32_t, ColorTableType> lookups[] = {{RFX_BRIGHTNESS, ColorTableType::Brightness},
                                                          {RFX_CONTRAST, ColorTableType::Contrast}};
    for (const auto& [id, type] : lookups)
        if (EffectCounts(object, id)) {
            // The one table object is rebuilt for each effect, so every table has to be sent
            // before the next build overwrites it.
            table.Build(type, EffectValueToTableRange(EffectTotal(object, at, id)));
            sendTable(id, table.Table(), 256);
        }
    // Saturation depends on all three channels of a pixel, which no table for a single channel can
    // express, so the plain value is sent.
    if (effects.IsSet(RFX_SATURATION))
        device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_EFFECT, RFX_SATURATION,
                         EffectTotal(object, at, RFX_SATURATION));
    if (SFXIsActive(object, FX_COLOR_BORDER)) {
        uint32_t colour = static_cast<uint32_t>(object->ple_FXValues[FX_COLOR_BORDER]);
        SendRecord(device, gpuTarget, PARAMETER_SET, sizeof colour, 4, 27, 0, &colour);
    }
    return 1;
}

HRESULT CVideoListEntry::GpuSetFade()
{
    if (!device)
        return E_FAIL;
    return device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_FADE, 0, fadeWeight);
}

HRESULT CVideoListEntry::GpuSetFlag9()
{
    if (!device)
        return E_FAIL;
    return device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_PICTURE, 0, 1);
}

int32_t GetFieldOrderFlag(double fps, int64_t mediaTime, bool swapped)
{
    // A quotient within 1e-6 of a whole number counts as that number.
    const auto whole = [](double q) { return std::fabs(q - std::round(q)) < 1e-6 ? std::round(q) : q; };
    double t1 = 0;
    if (fps > 0) {
        const double frame = 1000.0 / fps, field = frame / 2.0;
        const double t0 = std::floor(whole(double(mediaTime) / frame)) * frame;
        // The first field boundary after the frame's start. The added millisecond matters: without
        // it a start lying on a boundary would round up to itself.
        t1 = std::ceil(whole((t0 + 1.0) / field)) * field;
    }
    // At 25 frames a second a frame lasts 40 ms and a field 20. Time 50 lies in the frame from 40,
    // whose boundary is 60, and gives 1; time 65 gives 0. Without a frame rate the boundary is 0,
    // so times from 0 on give 0.
    const int32_t first = double(mediaTime) < t1 ? 1 : 0;
    return swapped ? 1 - first : first;
}

HRESULT CVideoListEntry::GpuSendFieldOrder()
{
    if (!device || !NeedsYUY2Restore(object))
        return 1;
    VideoStreamInfo info;
    if (!ReadStreamInfo(object->ple_PI, &info))
        return E_FAIL;
    // The order is sent only if both frame entries of the stream information are equal. Otherwise
    // nothing is sent and the result is 1 all the same; only unreadable information is a failure.
    if (std::equal(std::begin(info.vsi_Frame), std::end(info.vsi_Frame), std::begin(info.vsi_SecondFrame)))
        device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_FIELD_ORDER, 0,
                         GetFieldOrderFlag(info.vsi_FramesPerSecond, mediaTime, object->ple_FieldRestore & 1));
    return 1;
}

HRESULT CVideoListEntry::GpuMixWithDst()
{
    if (!device || !frame)
        return E_FAIL;
    // Fade and mix type are set before the frame is submitted, so that they are in place for it.
    // Their results are not checked: the submission alone decides, and anything but S_OK becomes
    // E_FAIL.
    if (gpuFlags & GpuFade)
        GpuSetFade();
    device->SetValue(gpuTarget, GUID_NULL, GUID_NULL, VALUE_MIX_TYPE, 0, mixType);
    return device->SubmitFrame(gpuTarget, 0, GUID_NULL, frame) == S_OK ? S_OK : E_FAIL;
}
