// Plug-in transitions in the engine's mix: the track's effect call record,
// the two sides made ready, the plug-in's pass (a COM-style plug-in's
// render and an entry-point plug-in's call through the three pixel
// records) and the chosen result stored in a surviving entry.
#include "video/VideoEngine.h"

#include "core/Logger.h"
#include "core/ServiceCall.h"
#include "pictures/DibToolkit.h"
#include "platform/gdi/Rect.h"
#include "video/FxHostRecord.h"
#include "video/TransitionPreview.h"
#include "video/VfxPluginHost.h"
#include "video/VideoEffects.h"
#include "video/VideoListEntry.h"
#include "video/VideoMix.h"
#include "video/VideoObjects.h"
#include "video/TraceSources.h"
#include "core/MainFrameServices.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Tested before PLE2_VFX_KEEPS_UPPER_RECT, so it wins when both bits are set. With neither bit and
// both sides present, MixVfxTransition uses the union of the two output rectangles.
constexpr uint32_t PLE2_VFX_COVERS_OUTPUT = 0x20000;
constexpr uint32_t PLE2_VFX_KEEPS_UPPER_RECT = 0x40000;
// Shares the needs mask with TRANSITION_WRITABLE and TRANSITION_ALPHA_REQUIRED, so its bit must
// stay clear of theirs.
constexpr uint32_t TRANSITION_APPLY_FADE = 0x1;
// Being equal to E_NOTIMPL has an effect: MixVfxTransition mutes the transition's object on that
// value, so a plug-in that reports a message is not called again for the following frames.
constexpr HRESULT VE_PLUGIN_MESSAGE = E_NOTIMPL; // 0x80004001: the plug-in reported a message

// A missing object counts as needing transparency, so the callers need no null check of their own.
bool NeedsRealTransparency(const PlayListEntry* object)
{
    return !object || (ObjectMixFlags(object) & MIX_KEYED_OR_SHAPED) || (ObjectMixFlags2(object) & MIX2_REMAP);
}

// Scales the alpha plane in place, with 256 as full weight: at weight 128 a value of 200 becomes
// 200 * 128 / 256 = 100. The weight must not exceed 256, or the result no longer fits a byte.
void ScaleAlpha(IZQVideoFrame* frame, uint32_t weight)
{
    const BITMAPINFOHEADER* h = frame->GetAlphaFormat();
    BYTE* bits = frame->GetAlphaBits();
    if (!h || !bits)
        return;
    const int32_t rowBytes = DibRowBytes(h);
    for (int32_t y = 0; y < DibHeight(h); ++y) {
        BYTE* row = DibRowAddress(h, bits, y);
        for (int32_t x = 0; x < rowBytes; ++x)
            row[x] = static_cast<BYTE>(row[x] * weight / 256);
    }
}

// The record borrows the frame's pixel buffer and takes no reference, so the frame must outlive
// the plug-in call that reads the record.
void FillPixelRecord(FxPixelRecord* record, IZQVideoFrame* frame, const RECT& bounds)
{
    const BITMAPINFOHEADER* h = frame->GetFormat();
    *record = FxPixelRecord{};
    record->bounds[0] = bounds.left;
    record->bounds[1] = bounds.top;
    record->bounds[2] = bounds.right;
    record->bounds[3] = bounds.bottom;
    record->width = h->biWidth;
    record->height = DibHeight(h);
    // Three bytes per pixel, rounded up to a multiple of four as DIB rows are: width 5 gives 15
    // bytes, and (15 + 3) & ~3 = 16.
    record->rowBytes = (h->biWidth * 3 + 3) & ~3;
    record->bitCount = h->biBitCount;
    record->pixels = frame->GetBits();
}

// The entry-point plug-in's pass over destination and source, the result in
// the destination. A non-zero answer is a message for the user.
HRESULT CallEntryPlugin(FxEffectCallRecord* record, IZQVideoFrame* destination, IZQVideoFrame* source)
{
    FxHostRecord* host = record->host;
    const RECT whole{0, 0, destination->GetFrameSize().cx, destination->GetFrameSize().cy};
    const RECT sourceWhole{0, 0, source->GetFrameSize().cx, source->GetFrameSize().cy};
    RECT region{};
    IntersectRect(&region, &sourceWhole, &whole);
    // Only the bounds are clipped to the destination; width and height still describe the whole
    // source frame. A source of 800x600 over a destination of 720x576 gets bounds of 720x576,
    // while one of 640x480 keeps its own. An empty intersection falls back to the whole source.
    const RECT sourceBounds = IsRectEmpty(&region) || EqualRect(&region, &sourceWhole) ? sourceWhole : region;
    FxPixelRecord* first = GetFxPixelRecord(0);
    FxPixelRecord* second = GetFxPixelRecord(1);
    FxPixelRecord* output = GetFxPixelRecord(2);
    // The direction decides which side the plug-in sees as its first input. The order noted in the
    // host record is compared with the direction again in ChooseVfxResult, so the two must keep
    // the same numbering.
    if (record->direction == 1) {
        FillPixelRecord(first, destination, whole);
        FillPixelRecord(second, source, sourceBounds);
        host->order = 1;
    } else {
        FillPixelRecord(first, source, sourceBounds);
        FillPixelRecord(second, destination, whole);
        host->order = 2;
    }
    // The output record points at the same pixels as the destination's input record, so the
    // plug-in renders in place and the destination has to be writable.
    FillPixelRecord(output, destination, whole);
    host->sourceA = first;
    host->sourceB = second;
    host->destination = output;
    record->rect = RECT{-1, -1, -1, -1};
    // The entry gets the address of the local pointer: what it writes into the host record stays
    // visible afterwards, but a changed pointer would not reach the call record.
    const int16_t answer = record->entry(FX_RENDER, &host);
    const size_t n = std::strlen(record->path);
    // Plug-ins whose path ends in .VFX, in any case, have their answer ignored and count as
    // successful. The length test keeps the suffix pointer from starting before the path.
    if (answer == 0 || (n >= 4 && !strcasecmp(record->path + n - 4, ".VFX")))
        return S_OK;
    GetMainFrameServices().PostToMainFrame(0x419u, uintptr_t{1}, intptr_t{answer});
    return VE_PLUGIN_MESSAGE;
}

// The plug-in's pass: L (destination) and R (source) in, the result in *l.
// An entry-point plug-in's object has a plug-in state too, with nothing
// loaded into it: only its entry renders.
HRESULT MixThroughPlugin(FxEffectCallRecord* record, IZQVideoFrame** l, IZQVideoFrame* r)
{
    // The COM-style render comes first and the entry point second. If a record has both, the entry
    // works on the frame that Render handed back.
    if (record->plugin && record->plugin->IsLoaded()) {
        IZQVideoFrame* out = nullptr;
        if (!record->plugin->Render(*l, r, &out))
            return E_NOTIMPL;
        // The caller's reference moves to the new frame: the old one is released and *l replaced,
        // so callers must release whatever *l holds afterwards. A successful render without an
        // output frame leaves *l as it was.
        if (out) {
            (*l)->Release();
            *l = out;
        }
    }
    if (record->host && record->entry)
        return CallEntryPlugin(record, *l, r);
    // Also reached when nothing was there to render; *l then goes back unchanged as a success.
    return S_OK;
}

// The frame the mix keeps: A unless an entry-point plug-in ran the other way.
IZQVideoFrame* ChooseVfxResult(IZQVideoFrame* a, IZQVideoFrame* b, const FxEffectCallRecord* record)
{
    // Any plug-in state selects A without a look at the order; the order counts only for a record
    // with a host alone. The returned pointer is borrowed, so a caller that keeps it must add a
    // reference.
    if (record->plugin || (record->host && record->host->order == record->direction))
        return a;
    return b;
}

// A grey RGB24 frame of an alpha plane's size holding its values, for a
// plug-in that mixes pictures only; null on failure.
IZQVideoFrame* MakeFrameFromAlphaPlane(IZQVideoAllocator* allocator, const BITMAPINFOHEADER* alpha,
                                       const BYTE* alphaBits, double aspectRatio)
{
    if (!allocator || !alpha || !alphaBits)
        return nullptr;
    VideoFrameInfo info{};
    info.Set(MEDIASUBTYPE_RGB24, SIZE{std::max<LONG>(alpha->biWidth, 0), DibHeight(alpha)}, aspectRatio, 0);
    IZQVideoFrame* grey = nullptr;
    // On success the caller owns the one reference to the grey frame and has to release it.
    if (FAILED(allocator->AllocVideoFrame(&grey, &info, VFA_REUSABLE, kVideo1Source, __LINE__)) || !grey)
        return nullptr;
    AlphaToGray24(alpha, alphaBits, grey->GetFormat(), grey->GetBits());
    return grey;
}

// The track's record for this object: the running one (moved on to the
// position) or a new one.
FxEffectCallRecord* CallRecordFor(CVideoListEntry* t, int32_t position)
{
    PlayListEntry* object = t->object;
    if (!GetVfxPluginSource(object->ple_PI))
        return nullptr;
    // Attached before the comparison below, which matches the record against the object's current
    // plug-in state.
    AttachObjectVfxPlugin(object);
    FxEffectCallRecord* record = GetTrackEffectCallRecord(t->track);
    // A record left by another transition of the track is not this one's.
    const bool ours = record && record->start == object->ple_StartZeit && record->end == object->ple_EndZeit &&
                      record->host == GetObjectFxHostRecord(object) && record->plugin == GetObjectVfxPlugin(object);
    if (ours && record->host) {
        // The host record counts from the start of the transition, the plug-in takes the absolute
        // position: with a start of 1000 and a position of 1250 the host gets 250 and the plug-in
        // 1250.
        record->host->position = position - object->ple_StartZeit;
        if (record->plugin)
            record->plugin->SetPosition(position);
    } else if (ours && record->plugin) {
        record->plugin->SetPosition(position);
    } else {
        // Reached for a missing record, for one of another transition, and for a matching one that
        // has neither host nor plug-in.
        record = SetTrackEffectCallRecord(t->track, object, position, nullptr);
    }
    if (!record || (!record->host && !record->plugin))
        return nullptr;
    // A plug-in state with nothing loaded is good enough only if an entry point can do the
    // rendering.
    if (record->plugin && !record->plugin->IsLoaded() && !(record->host && record->entry))
        return nullptr;
    return record;
}

} // namespace

// Renders the transition once at its midpoint, outside the engine's mix. The caller keeps its
// references to both inputs and gets a new one to the result, or null. An entry-point plug-in
// draws into the pixels of the first input.
IZQVideoFrame* MixTransitionPreview(PlayListEntry* transition, IZQVideoFrame* a, IZQVideoFrame* b)
{
    if (!transition || !a || !b || !GetVfxPluginSource(transition->ple_PI))
        return nullptr;
    AttachObjectVfxPlugin(transition);
    // Half the length is added to the start instead of halving the sum, which could overflow for
    // late positions. A transition from 1000 to 3000 gives 2000.
    const int32_t middle = transition->ple_StartZeit + (transition->ple_EndZeit - transition->ple_StartZeit) / 2;
    FxEffectCallRecord* record = CreateEffectCallRecord(transition, middle, nullptr);
    if (!record)
        return nullptr;
    IZQVideoFrame* result = nullptr;
    if ((record->host && record->entry) || (record->plugin && record->plugin->IsLoaded())) {
        IZQVideoFrame* l = a;
        // MixThroughPlugin may release this frame and put another in its place; the extra
        // reference keeps the caller's own one intact.
        l->AddRef();
        if (SUCCEEDED(MixThroughPlugin(record, &l, b))) {
            result = ChooseVfxResult(l, b, record);
            // Must come before the release of l below, since the result may be that very frame.
            result->AddRef();
        }
        l->Release();
    }
    FreeEffectCallRecord(record);
    return result;
}

// Fetches one side's frame and brings it into the state that needs asks for: fade first, then a
// writable copy, then alpha. The caller owns the returned frame; null means the side could not be
// made ready.
IZQVideoFrame* CVideoEngine::GetFrameForTransition(CVideoListEntry* entry, uint32_t needs)
{
    if (needs & TRANSITION_ALPHA_REQUIRED)
        entry->flags |= Layered;
    // Fades are left out of the fetch because the entry's weight is dealt with below, either by a
    // mix onto a fresh destination or by scaling the alpha plane.
    IZQVideoFrame* f = entry->GetFrameForMix((m_requestFlags & VRQ_EFFECT_OPTIONS) | VRQ_NO_FADES);
    if (f && (needs & TRANSITION_APPLY_FADE)) {
        // The entry's own weight is applied here, onto a fresh destination.
        IZQVideoFrame* d = entry->NewDstFrame();
        if (d && VideoMixPrimitive(d, f, entry->fadeWeight, entry->mixType, entry->MixContextFor()) >= 0) {
            f->Release();
            f = d;
            // The frame has now been mixed onto a destination of its own, so the entry no longer
            // waits for a background. If the mix fails, the flag and the unfaded frame both stay.
            entry->flags &= ~NeedsBackground;
        } else {
            SafeRelease(d);
        }
    }
    // A null frame also takes this branch when a writable one is needed, and ends in the same
    // trace and null result as a failed copy.
    if ((needs & TRANSITION_WRITABLE) && (!f || (f->GetFlags() & VFI_READ_ONLY_MASK))) {
        IZQVideoFrame* copy = f ? CopyToNewDstVideoFrame(entry, f, kVideo1Source, __LINE__) : nullptr;
        // The original is released before the copy is checked, so the failure path has nothing
        // left to free.
        SafeRelease(f);
        if (!copy) {
            TracePrintf(
                "%s(%ld) GetFrameForTransition ERROR - failed to copy read only frame (out of memory?) -> failed to "
                "calculate SingleFX\n",
                kVideo1Source, 0L + __LINE__);
            return nullptr;
        }
        f = copy;
    }
    if (!f)
        return nullptr;
    // A hidden alpha plane is treated like a missing one: it is made visible and generated anew
    // from the object. If the frame has no plane at all, the error is only traced and the frame is
    // still returned without alpha.
    if ((needs & TRANSITION_ALPHA_REQUIRED) && (!f->GetAlphaFormat() || (f->GetFlags() & VFI_ALPHA_HIDDEN))) {
        f->SetFlags(f->GetFlags() & ~VFI_ALPHA_HIDDEN);
        if (!f->GetAlphaFormat()) {
            TracePrintf(
                "%s(%ld) CVideoEngine::GetFrameForTransition ERROR: ALPHA_REQUIRED but no alpha has been "
                "allocated\n",
                kVideo1Source, 0L + __LINE__);
        } else {
            GenAlphaForFrame(f, entry->object);
            entry->flags |= MixByAlpha;
            entry->mixType = 1;
        }
    }
    // The weight goes into the alpha plane only if the mix above was not asked to apply it,
    // otherwise the entry would fade twice.
    if (f->GetAlphaFormat() && entry->fadeWeight < 256 && !(needs & TRANSITION_APPLY_FADE))
        ScaleAlpha(f, entry->fadeWeight);
    return f;
}

// A black frame stands in only for a side that does not exist. An existing entry whose frame
// cannot be fetched still gives null, which callers treat as a failure.
IZQVideoFrame* CVideoEngine::GetFrameForTransitionOrBlank(CVideoListEntry* entry, uint32_t needs)
{
    if (entry)
        return GetFrameForTransition(entry, needs);
    VideoFrameInfo info = m_request;
    if (!DirectFormat())
        info.ForceRGB24();
    IZQVideoFrame* blank = nullptr;
    const DWORD alpha = (needs & TRANSITION_ALPHA_REQUIRED) ? VFA_ALPHA : 0;
    if (FAILED(m_allocator->AllocVideoFrame(&blank, &info, VFA_REUSABLE | VFA_BLACK | alpha, kVideo1Source, __LINE__)))
        return nullptr;
    return blank;
}

// The tests run by priority: host flag 4 rules alpha out whatever follows, then the plug-in's
// option 32 demands it, then shaped content, and only then do rectangles and weights decide.
bool CVideoEngine::NeedsAlphaForVfx(CVideoListEntry* lower, CVideoListEntry* upper, FxEffectCallRecord* record)
{
    if (IsFxHostFlagSet4(record))
        return false;
    if (record && record->plugin && record->plugin->QueryOption32())
        return true;
    // The base layer is 0 for the lower and 1 for the upper side. An upper entry on layer 1 that
    // needs no background is therefore not shaped, while on layer 2 it can be.
    auto shaped = [](CVideoListEntry* e, int32_t baseLayer) {
        return e && (e->mixLayer > baseLayer || (e->flags & NeedsBackground)) && (e->flags & AlphaAny) &&
               NeedsRealTransparency(e->object);
    };
    if (shaped(lower, 0) || shaped(upper, 1))
        return true;
    const bool weak = (lower && lower->fadeWeight < 256) || (upper && upper->fadeWeight < 256);
    const RECT whole{0, 0, m_request.width, m_request.height};
    // When both sides fill the output, no area is left uncovered, so only host flag 1 or a weight
    // below 256 calls for alpha.
    if (lower && upper && EqualRect(&lower->outputRect, &whole) && EqualRect(&upper->outputRect, &whole))
        return IsFxHostFlagSet1(record) || weak;
    if (!lower || !upper)
        return weak;
    // Sides with different rectangles leave parts of their common area covered by one picture
    // only, which needs alpha even at full weight.
    return !EqualRect(&lower->outputRect, &upper->outputRect) || weak;
}

CVideoListEntry* CVideoEngine::StoreVfxMixResult(CVideoListEntry* lower, IZQVideoFrame* a, CVideoListEntry* upper,
                                                 IZQVideoFrame* b, FxEffectCallRecord* record)
{
    IZQVideoFrame* chosen = ChooseVfxResult(a, b, record);
    // The result goes to the side it came from, or to the other one if that side is missing: A
    // with no lower entry is stored in upper.
    CVideoListEntry* target = chosen == a ? (lower ? lower : upper) : (upper ? upper : lower);
    if (!target || !chosen) {
        TracePrintf("%s(%ld) CVideoEngine::StoreVfxMixResult ERROR: unable to store vfx mix result\n", kVideo1Source,
                    0L + __LINE__);
        return target;
    }
    // Releasing first cannot destroy the chosen frame even if the entry already holds it, because
    // the caller keeps its own references to both frames until after this call.
    SafeRelease(target->frame);
    target->frame = chosen;
    chosen->AddRef();
    if (chosen->GetAlphaFormat()) {
        target->flags |= MixByAlpha;
        target->mixType = 1;
    }
    if (IsFxHostFlagSet2(record)) {
        const RECT whole{0, 0, m_request.width, m_request.height};
        target->outputRect = whole;
        chosen->SetRect(&whole);
    }
    // Full weight, so that a later mix does not apply the entry's fade to the finished picture
    // again.
    target->fadeWeight = 256;
    return target;
}

// On success one of the two sides survives with the mixed frame, and the other entries, the
// transition's included, are deleted; the caller must use only the returned pointer. On null no
// entry has been deleted and the reason is in *code.
CVideoListEntry* CVideoEngine::MixVfxTransition(CVideoListEntry* lower, CVideoListEntry* t, CVideoListEntry* upper,
                                                HRESULT* code)
{
    if (!t || !t->object || !IsGeneratedMedium(t->object) || !t->track || (!lower && !upper)) {
        *code = E_INVALIDARG;
        return nullptr;
    }
    PlayListEntry* object = t->object;
    if (object->ple_Flags & PLE_MUTED) {
        *code = E_NOTIMPL;
        return nullptr;
    }
    // A missing side counts as being on the device, so a transition with a single side can still
    // be mixed there.
    const auto onDevice = [](const CVideoListEntry* e) { return !e || (e->gpuFlags & GpuDevice); };
    if (t->device && onDevice(t) && onDevice(lower) && onDevice(upper)) {
        if (CObjectVfxPlugin* plugin = AttachObjectVfxPlugin(object))
            plugin->SetPosition(m_position);
        // A failure on the device is returned as it is; this call does not go on to the software
        // path.
        CVideoListEntry* d = MixVfxTransitionOnDevice(lower, upper, t, code);
        if (d)
            for (CVideoListEntry* e : {lower, t, upper})
                if (e && e != d)
                    DeleteEntry(e);
        return d;
    }
    FxEffectCallRecord* record = CallRecordFor(t, m_position);
    if (!record) {
        *code = E_NOTIMPL;
        return nullptr;
    }
    // The last argument separates the passes: false here for the pictures, true in
    // MixVfxAlphaPlanes for the alpha planes.
    SetThreeDSeriesRenderParams(record, object, m_request.width, m_request.height, m_request.GetAspectRatio(), false);
    uint32_t needs = TRANSITION_WRITABLE | (NeedsAlphaForVfx(lower, upper, record) ? TRANSITION_ALPHA_REQUIRED : 0);
    // This replaces the mask instead of adding to it: on the bottom layer, a side that needs a
    // background has its fade mixed in during the fetch, and the alpha request is dropped.
    if (t->mixLayer == 0 &&
        ((lower && (lower->flags & NeedsBackground)) || (upper && (upper->flags & NeedsBackground))))
        needs = TRANSITION_WRITABLE | TRANSITION_APPLY_FADE;
    IZQVideoFrame* l = GetFrameForTransitionOrBlank(lower, needs);
    // The upper side is fetched only if the lower one succeeded, so on failure only l can hold a
    // frame to release.
    IZQVideoFrame* r = l ? GetFrameForTransitionOrBlank(upper, needs) : nullptr;
    if (!l || !r) {
        SafeRelease(l);
        *code = VE_NO_FRAME;
        return nullptr;
    }
    RECT rect = upper ? upper->outputRect : lower->outputRect;
    if (object->ple_Flags2 & PLE2_VFX_COVERS_OUTPUT)
        rect = RECT{0, 0, m_request.width, m_request.height};
    else if (!(object->ple_Flags2 & PLE2_VFX_KEEPS_UPPER_RECT) && lower && upper)
        UnionRect(&rect, &lower->outputRect, &upper->outputRect);
    // Set before the plug-in runs; MixVfxAlphaPlanes later reads this rectangle back so that the
    // alpha pass covers the same area.
    r->SetRect(&rect);
    const HRESULT mixed = MixThroughPlugin(record, &l, r);
    if (FAILED(mixed)) {
        if (mixed == E_NOTIMPL)
            object->ple_Flags |= PLE_MUTED; // later frames fall back at once
        *code = mixed;
        l->Release();
        r->Release();
        return nullptr;
    }
    CVideoListEntry* d = StoreVfxMixResult(lower, l, upper, r, record);
    // Has to run while l, r and all three entries are still alive, as it reads both source alpha
    // planes and may reset the entries' flags. Plug-ins with option 32 get no separate alpha pass.
    if (d && d->frame && (!record->plugin || !record->plugin->QueryOption32()))
        MixVfxAlphaPlanes(lower, t, upper, l, r, d->frame, record);
    l->Release();
    r->Release();
    if (!d) {
        *code = E_FAIL;
        return nullptr;
    }
    for (CVideoListEntry* e : {lower, t, upper})
        if (e && e != d)
            DeleteEntry(e);
    *code = S_OK;
    return d;
}

// The device's counterpart of the software mix: upper feeds the first input and lower the second.
// It deletes no entries; the caller does that after a success.
CVideoListEntry* CVideoEngine::MixVfxTransitionOnDevice(CVideoListEntry* lower, CVideoListEntry* upper,
                                                        CVideoListEntry* t, HRESULT* code)
{
    IZQVFXDevice* device = t->device;
    // Each side is handed to its input target (a missing side as black) and
    // the device's picture of it taken back.
    const auto feed = [&](CVideoListEntry* e, const GUID& target, IZQVideoFrame** out) {
        device->Begin(target, 0, GUID_NULL, 0, 0);
        // The entry carries the input target only while its frame is being fetched and is set back
        // to the single target afterwards.
        if (e)
            e->gpuTarget = target;
        IZQVideoFrame* f = GetFrameForTransitionOrBlank(e, 0);
        if (f) {
            device->SubmitFrame(target, 0, GUID_NULL, f);
            f->Release();
            if (FAILED(device->FetchResult(target, 0, out)))
                *out = nullptr;
        }
        device->End(target, 0);
        if (e)
            e->gpuTarget = VFX_TARGET_SINGLE;
        // Tells only whether the side had a frame to submit. A failed fetch from the device still
        // gives true and shows up as a null output picture.
        return f != nullptr;
    };
    IZQVideoFrame *a = nullptr, *b = nullptr, *output = nullptr;
    if (!feed(upper, VFX_TARGET_FIRST_INPUT, &a) || !feed(lower, VFX_TARGET_SECOND_INPUT, &b)) {
        SafeRelease(a);
        *code = VE_NO_FRAME;
        return nullptr;
    }
    device->Begin(VFX_TARGET_OUTPUT, 0, GUID_NULL, 0, 0);
    if (FAILED(device->FetchResult(VFX_TARGET_OUTPUT, 0, &output)))
        output = nullptr;
    // The plug-in renders into the output target and hands back its picture
    // of it (which may be another frame than the one fetched).
    CObjectVfxPlugin* plugin = AttachObjectVfxPlugin(t->object);
    // Render may overwrite output, so the fetched pointer is kept for comparison. If they differ,
    // the fetched frame is released here; if not, its single reference lives on in output.
    IZQVideoFrame* fetched = output;
    const bool mixed = plugin && a && output && plugin->Render(a, b, &output) && output;
    if (output != fetched)
        SafeRelease(fetched);
    device->End(VFX_TARGET_OUTPUT, 0);
    SafeRelease(a);
    SafeRelease(b);
    CVideoListEntry* d = lower ? lower : upper;
    if (!mixed || !d) {
        SafeRelease(output);
        *code = E_FAIL;
        return nullptr;
    }
    SafeRelease(d->frame);
    // The entry takes over the reference held in output, so unlike in StoreVfxMixResult none is
    // added.
    d->frame = output;
    *code = S_OK;
    return d;
}

void CVideoEngine::MixVfxAlphaPlanes(CVideoListEntry* lower, CVideoListEntry* t, CVideoListEntry* upper,
                                     IZQVideoFrame* l, IZQVideoFrame* r, IZQVideoFrame* result,
                                     FxEffectCallRecord* record)
{
    const BITMAPINFOHEADER* resultAlpha = result->GetAlphaFormat();
    // Without alpha on both sides and on the result there is nothing to mix, and the result stays
    // as stored.
    if (!l->GetAlphaFormat() || !r->GetAlphaFormat() || !resultAlpha)
        return;
    // The plug-in mixes the two alpha planes as grey pictures, in a pass of
    // its own, the same way as the pictures.
    const double aspect = m_request.GetAspectRatio();
    // The grey frames are copies, so the plug-in's second pass leaves the alpha planes of l and r
    // untouched.
    IZQVideoFrame* la = MakeFrameFromAlphaPlane(m_allocator, l->GetAlphaFormat(), l->GetAlphaBits(), aspect);
    IZQVideoFrame* ra = MakeFrameFromAlphaPlane(m_allocator, r->GetAlphaFormat(), r->GetAlphaBits(), aspect);
    bool mixed = false;
    if (la && ra) {
        const RECT rect = r->GetRect();
        ra->SetRect(&rect);
        SetThreeDSeriesRenderParams(record, t->object, m_request.width, m_request.height, aspect, true);
        mixed = SUCCEEDED(MixThroughPlugin(record, &la, ra));
    }
    // Borrowed from la or ra, so it must not be used after they are released at the end.
    IZQVideoFrame* grey = mixed ? ChooseVfxResult(la, ra, record) : nullptr;
    const BITMAPINFOHEADER* g = grey ? grey->GetFormat() : nullptr;
    // The plug-in may hand back a frame of another size; the values are copied only if it matches
    // the result's alpha plane exactly.
    if (g && g->biWidth == resultAlpha->biWidth && DibHeight(g) == DibHeight(resultAlpha)) {
        Gray24ToAlpha(g, grey->GetBits(), resultAlpha, result->GetAlphaBits(), IsFxHostFlagSet8(record));
    } else {
        TracePrintf("%s(%ld) CVideoEngine::MixVfxTransition ERROR: failed to mix 24 bit alphas\n", kVideo1Source,
                    0L + __LINE__);
        // Without a mixed alpha plane the result is shown without alpha: the plane is hidden, and
        // the entries lose the alpha mixing that StoreVfxMixResult or the fetch had set and return
        // to their object's own mix type.
        result->SetFlags(result->GetFlags() | VFI_ALPHA_HIDDEN);
        for (CVideoListEntry* e : {lower, t, upper})
            if (e) {
                e->flags &= ~MixByAlpha;
                e->mixType = GetObjectMixType(e->object);
            }
    }
    SafeRelease(la);
    SafeRelease(ra);
}
