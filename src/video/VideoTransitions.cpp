// Transition mixing of the engine: cross-fade pairs, alpha transitions
// (a picture or video whose luma is the mask) and plug-in transitions,
// each leaving one entry with the mixed frame for MixAll.
#include "video/VideoEngine.h"

#include "core/Logger.h"
#include "platform/gdi/Rect.h"
#include "platform/win32/Time.h"
#include "video/VideoEffectGroups.h"
#include "video/VideoEffects.h"
#include "video/VideoListEntry.h"
#include "video/VideoMix.h"
#include "video/TraceSources.h"

#include <algorithm>
#include <list>
#include <mutex>
#include <vector>

namespace {

// A finished mix with the two frames and three settings it was made from. The record holds one
// reference on each of the three frames, so an input can't be freed and its address taken by
// another frame while lookups compare pointers.
struct MixResultRecord {
    IZQVideoFrame* result;
    IZQVideoFrame* inputA;
    IZQVideoFrame* inputB;
    int32_t keys[3];
    DWORD lastUse;
};
// Guards the record list and the use times in it; MixResults itself doesn't lock, so its callers
// take this first.
std::mutex g_cacheLock;
std::list<MixResultRecord>& MixResults()
{
    static std::list<MixResultRecord> records;
    return records;
}

RECT WholeOutput(const VideoFrameInfo& request) { return RECT{0, 0, request.width, request.height}; }

RECT ClippedTo(const RECT& r, const RECT& clip)
{
    RECT out{};
    IntersectRect(&out, &r, &clip);
    return out;
}

} // namespace

// ---- the mix-result cache ---------------------------------------------------------------

void AddMixResultToCache(IZQVideoFrame* result, IZQVideoFrame* a, IZQVideoFrame* b, int32_t k1, int32_t k2, int32_t k3)
{
    // Nothing is cached without all three frames. A key already present isn't looked for, so
    // callers ask FindCachedMixResult first.
    if (!result || !a || !b)
        return;
    std::lock_guard<std::mutex> hold(g_cacheLock);
    auto& records = MixResults();
    result->AddRef();
    a->AddRef();
    b->AddRef();
    const DWORD now = GetTickCount();
    records.push_back(MixResultRecord{result, a, b, {k1, k2, k3}, now});
    while (records.size() > 5) {
        // The record unused the longest goes (unsigned ages survive the clock's wrap).
        auto oldest = std::max_element(records.begin(), records.end(), [now](const auto& x, const auto& y) {
            // The comparison orders by age, so the greatest element is the one with the oldest
            // use. With the clock at 0x10, a record last used at 0xFFFFFFF0 has age 0x20, not a
            // huge one.
            return static_cast<DWORD>(now - x.lastUse) < static_cast<DWORD>(now - y.lastUse);
        });
        oldest->result->Release();
        oldest->inputA->Release();
        oldest->inputB->Release();
        records.erase(oldest);
    }
}

IZQVideoFrame* FindCachedMixResult(IZQVideoFrame* a, IZQVideoFrame* b, int32_t k1, int32_t k2, int32_t k3)
{
    std::lock_guard<std::mutex> hold(g_cacheLock);
    for (MixResultRecord& r : MixResults())
        if (r.inputA == a && r.inputB == b && r.keys[0] == k1 && r.keys[1] == k2 && r.keys[2] == k3) {
            // A hit counts as a use and puts off the record's removal. The caller gets a reference
            // of its own, so the frame outlives a later eviction.
            r.lastUse = GetTickCount();
            r.result->AddRef();
            return r.result;
        }
    return nullptr;
}

void ClearMixResultCache()
{
    std::lock_guard<std::mutex> hold(g_cacheLock);
    for (MixResultRecord& r : MixResults()) {
        r.result->Release();
        r.inputA->Release();
        r.inputB->Release();
    }
    MixResults().clear();
}

int32_t MixResultCacheSize()
{
    std::lock_guard<std::mutex> hold(g_cacheLock);
    return static_cast<int32_t>(MixResults().size());
}

// ---- frames for the mixes ------------------------------------------------------------------

IZQVideoFrame* CVideoEngine::GetFrameForCrossFade(CVideoListEntry* entry, uint32_t needs)
{
    if (needs & TRANSITION_ALPHA_REQUIRED)
        entry->flags |= Layered;
    // The caller owns the returned reference and releases it. VRQ_NO_FADES goes along, since the
    // fade weights are handed to the mix itself.
    IZQVideoFrame* f = entry->GetFrameForMix((m_requestFlags & VRQ_EFFECT_OPTIONS) | VRQ_NO_FADES);
    if (!f)
        return nullptr;
    // A copy in a new destination frame replaces the frame; its own reference
    // becomes the caller's and the entry takes one more. False (and no
    // frame left) when it cannot be made.
    auto replaceByCopy = [&]() {
        IZQVideoFrame* copy = CopyToNewDstVideoFrame(entry, f, kVideo1Source, __LINE__);
        f->Release();
        f = copy;
        if (!copy) {
            TracePrintf(
                "%s(%ld) GetFrameForCrossFade ERROR - failed to copy read only frame (out of memory?) -> failed to "
                "calculate SingleFX\n",
                kVideo1Source, 0L + __LINE__);
            return false;
        }
        // Entry and caller share the copy, so later writes to it show in the entry's frame as
        // well.
        SafeRelease(entry->frame);
        entry->frame = copy;
        copy->AddRef();
        return true;
    };
    if ((needs & TRANSITION_ALPHA_REQUIRED) && !f->GetAlphaFormat()) {
        if (f->GetFlags() == 0)
            TracePrintf(
                "%s(%ld) CVideoEngine::GetFrameForCrossFade WARNING: ALPHA_REQUIRED but no alpha has been "
                "allocated\n",
                kVideo1Source, 0L + __LINE__);
        if (!replaceByCopy())
            return nullptr;
        f->SetFlags(f->GetFlags() & ~VFI_ALPHA_HIDDEN);
        if (!f->GetAlphaFormat()) {
            TracePrintf(
                "%s(%ld) CVideoEngine::GetFrameForCrossFade ERROR: ALPHA_REQUIRED but no alpha has been allocated\n",
                kVideo1Source, 0L + __LINE__);
        } else {
            GenAlphaForFrame(f, entry->object);
            entry->flags |= MixByAlpha;
            entry->mixType = 1;
        }
    }
    // Any flags other than a hidden alpha alone make the frame count as read-only here, so a copy
    // replaces it first. A frame already copied for its alpha comes through this test too and is
    // copied again just if flags remain.
    if ((needs & TRANSITION_WRITABLE) && f->GetFlags() != 0 && f->GetFlags() != VFI_ALPHA_HIDDEN && !replaceByCopy())
        return nullptr;
    return f;
}

// ---- dispatch -----------------------------------------------------------------------------------

CVideoListEntry* CVideoEngine::MixTransition(CVideoListEntry* entry)
{
    // The return value is the entry left after the mix or, where nothing could be mixed, the one
    // behind it, which may be null. The successor is read before an entry is deleted, since Next
    // can't be asked afterwards.
    CVideoListEntry* successor = entry->Next();
    HRESULT code = S_OK;
    if (GetCrossFadePartner(entry)) {
        if (CVideoListEntry* survivor = MixCrossFadePair(entry, &code))
            return survivor;
        TracePrintf("%s(%ld) MixTransition: WARNING - cross fade failed\n", kVideo1Source, 0L + __LINE__);
        successor = entry->Next();
        DeleteEntry(entry);
        return successor;
    }
    CVideoListEntry* t = GetTransitionEntry(entry);
    if (!t) {
        TracePrintf("%s(%ld) MixTransition: ERROR - not a transition\n", kVideo1Source, 0L + __LINE__);
        DeleteEntry(entry);
        return successor;
    }
    CVideoListEntry* lower = FindMixPartnerEntry(t, true);
    CVideoListEntry* upper = FindMixPartnerEntry(t, false);
    if (!lower && !upper) {
        successor = t->Next();
        DeleteEntry(t);
        return successor;
    }
    if (t->flags & Transition3DSource) {
        if (CVideoListEntry* r = MixVfxTransition(lower, t, upper, &code))
            return r;
    } else if (t->flags & TransitionSource) {
        if (CVideoListEntry* r = MixAlphaTransition(lower, t, upper, &code))
            return r;
    }
    if (!lower || !upper) {
        // One side only: the transition object itself stays out of the mix.
        CVideoListEntry* side = lower ? lower : upper;
        if (t->prepared && (t->flags & TransitionAny) && t != side)
            DeleteEntry(t);
        return side;
    }
    return MixTransitionFallback(lower, t, upper, &code);
}

CVideoListEntry* CVideoEngine::MixCrossFadePair(CVideoListEntry* entry, HRESULT* code)
{
    CVideoListEntry* partner = GetCrossFadePartner(entry);
    // List order decides the roles: an entry whose partner comes next is the lower one, otherwise
    // the partner is.
    if (partner && partner == entry->Next())
        return MixCrossFade(entry, partner, code);
    if (partner)
        return MixCrossFade(partner, entry, code);
    CVideoListEntry* next = entry->Next();
    DeleteEntry(entry);
    *code = E_FAIL;
    // Its left partner is gone, so the flag that tied the two together goes too.
    if (next)
        next->flags &= ~CrossFadeRight;
    return next;
}

CVideoListEntry* CVideoEngine::MixTransitionFallback(CVideoListEntry* lower, CVideoListEntry* t, CVideoListEntry* upper,
                                                     HRESULT* code)
{
    // Weight 0 turns the transition into a cut: with the upper weight above 255, MixCrossFade
    // drops the lower entry and returns the upper.
    if (lower)
        lower->fadeWeight = 0;
    DeleteEntry(t);
    CVideoListEntry* r = MixCrossFade(lower, upper, code);
    if (!r && lower) {
        DeleteEntry(lower);
        return upper;
    }
    return r;
}

// A weight above 255 counts as a full picture. The lower frame receives the result, so after a
// successful mix the lower entry survives and the upper one is deleted; a failure also leaves one
// side standing. With both arguments given the result isn't null.
CVideoListEntry* CVideoEngine::MixCrossFade(CVideoListEntry* lower, CVideoListEntry* upper, HRESULT* code)
{
    if (!lower || !upper) {
        TracePrintf("%s(%ld) CVideoEngine::MixCrossFade ERROR: NULL argument\n", kVideo1Source, 0L + __LINE__);
        *code = E_INVALIDARG;
        return nullptr;
    }
    // With one side at full weight there is nothing to fade; the lower is tested first and wins
    // when both are full. The surviving entry loses the flag that tied it to the deleted one.
    if (lower->fadeWeight > 255) {
        DeleteEntry(upper);
        *code = 1;
        lower->flags &= ~CrossFadeLeft;
        return lower;
    }
    if (upper->fadeWeight > 255) {
        TracePrintf(
            "%s(%ld) CVideoEngine::MixCrossFade WARNING: this is not a cross fade - just taking right video frame\n",
            kVideo1Source, 0L + __LINE__);
        DeleteEntry(lower);
        *code = 1;
        upper->flags &= ~CrossFadeRight;
        return upper;
    }
    const RECT whole = WholeOutput(m_request);
    // The xor is true when just one of the two stills has the bit. Both then cover the whole
    // output, which makes their rectangles equal and spares the alpha demand that unequal ones
    // bring.
    if (IsStillFrameObject(lower->object) && IsStillFrameObject(upper->object) &&
        ((ObjectMixFlags(lower->object) ^ ObjectMixFlags(upper->object)) & MIX_DARK_KEY)) {
        lower->outputRect = whole;
        upper->outputRect = whole;
    }
    const RECT lowerRect = ClippedTo(lower->outputRect, whole), upperRect = ClippedTo(upper->outputRect, whole);
    RECT mixed{};
    UnionRect(&mixed, &lowerRect, &upperRect);
    mixed = ClippedTo(mixed, whole);
    if (lower->device && (lower->gpuFlags & GpuDevice) && (upper->gpuFlags & GpuDevice))
        return MixCrossFadeOnDevice(lower, upper, mixed, code);
    const bool layered = lower->mixLayer > 0 || (lower->flags & NeedsBackground);
    // Where the rectangles differ, the union has parts that not both sides cover. In a layered mix
    // both frames then need alpha.
    const uint32_t mode = layered && !EqualRect(&lowerRect, &upperRect) ? TRANSITION_ALPHA_REQUIRED : 0;
    // The upper frame comes first, because its alpha decides whether the lower one needs alpha
    // too.
    IZQVideoFrame* fu = GetFrameForCrossFade(upper, mode);
    if (!fu) {
        DeleteEntry(upper);
        *code = VE_NO_FRAME;
        return lower;
    }
    // The lower frame takes the result, so it must be writable.
    uint32_t lowerNeeds = mode | TRANSITION_WRITABLE;
    if (layered && fu->GetAlphaFormat())
        lowerNeeds = mode | TRANSITION_WRITABLE | TRANSITION_ALPHA_REQUIRED;
    IZQVideoFrame* fl = GetFrameForCrossFade(lower, lowerNeeds);
    if (!fl) {
        DeleteEntry(lower);
        *code = VE_NO_FRAME;
        fu->Release();
        return upper;
    }
    bool alphaActive = fl->GetAlphaFormat() != nullptr;
    // Kept apart, because CrossFade gets alphaActive by address and may change it.
    const bool lowerHadAlpha = alphaActive;
    HRESULT hr;
    {
        EffectTimerScope timer("CrossFade", m_requestFlags & FX_REQ_NO_TIMERS);
        hr = CrossFade(fl->GetFormat(), fl->GetBits(), &mixed, fl->GetAlphaFormat(), fl->GetAlphaBits(), &alphaActive,
                       lower->fadeWeight, fu->GetFormat(), fu->GetBits(), &mixed, fu->GetAlphaFormat(),
                       fu->GetAlphaBits(), upper->fadeWeight);
    }
    lower->flags &= ~CrossFadeLeft;
    upper->flags &= ~CrossFadeRight;
    CVideoListEntry* survivor = lower;
    if (hr == S_OK) {
        // Weights of 100 and 156 add up to a full 256; 100 and 100 leave the entry at 200.
        lower->fadeWeight = std::min<uint32_t>(256, lower->fadeWeight + upper->fadeWeight);
        lower->outputRect = mixed;
        fl->SetRect(&mixed);
        if (layered && lowerHadAlpha) {
            // The alpha channel takes over here, so the summed weight is replaced by the full 256.
            lower->flags |= MixByAlpha | FadeWithAlpha;
            lower->mixType = 1;
            lower->fadeWeight = 256;
        }
        DeleteEntry(upper);
    } else if (hr == VE_NOTHING_TO_MIX || hr == 1) {
        if (hr == 1)
            TracePrintf(
                "%s(%ld) CVideoEngine::MixCrossFade WARNING: this is not a cross fade but we've called CrossFade. "
                "How did that happen?\n",
                kVideo1Source, 0L + __LINE__);
        DeleteEntry(upper);
    } else {
        // The lower frame was the target of the failed mix and may hold a partial result, so the
        // upper side is kept.
        DeleteEntry(lower);
        survivor = upper;
    }
    *code = hr == VE_NOTHING_TO_MIX ? 1 : hr;
    fl->Release();
    fu->Release();
    return survivor;
}

CVideoListEntry* CVideoEngine::MixCrossFadeOnDevice(CVideoListEntry* lower, CVideoListEntry* upper, const RECT& mixed,
                                                    HRESULT* code)
{
    constexpr uint32_t kValueFade = 20, kValueMixType = 1;
    IZQVFXDevice* device = lower->device;
    // Begin and End calls come in pairs: whichever target is open gets closed before another is
    // begun, and the transition target is open again when the loop goes on or breaks off.
    device->Begin(VFX_TARGET_TRANSITION, 0, GUID_NULL, 0, 0);
    // Each side goes to the cross-fade target with its weight and mix type;
    // a side with a target of its own fetches its frame inside that one.
    CVideoListEntry* survivor = lower;
    std::vector<IZQVideoFrame*> frames;
    for (CVideoListEntry* e : {lower, upper}) {
        e->gpuTarget = VFX_TARGET_TRANSITION;
        const bool own = (e->gpuFlags & GpuAltTarget) != 0;
        const GUID& ownTarget = e == lower ? VFX_TARGET_SECOND_INPUT : VFX_TARGET_FIRST_INPUT;
        if (own) {
            device->End(VFX_TARGET_TRANSITION, 0);
            device->Begin(ownTarget, 0, GUID_NULL, 0, 0);
            e->gpuTarget = ownTarget;
        }
        IZQVideoFrame* f = GetFrameForCrossFade(e, 0);
        if (own) {
            device->End(ownTarget, 0);
            device->Begin(VFX_TARGET_TRANSITION, 0, GUID_NULL, 0, 0);
        }
        if (!f) {
            // A side without a frame drops out and the other survives; the target is still fetched
            // and closed below.
            survivor = e == lower ? upper : lower;
            break;
        }
        frames.push_back(f);
        device->SetValue(e->gpuTarget, GUID_NULL, GUID_NULL, kValueFade, 0, e->fadeWeight);
        device->SetValue(e->gpuTarget, GUID_NULL, GUID_NULL, kValueMixType, 0, e->mixType);
        device->SubmitFrame(e->gpuTarget, 0, GUID_NULL, f);
    }
    lower->gpuTarget = upper->gpuTarget = VFX_TARGET_TRANSITION;
    for (IZQVideoFrame* f : frames)
        f->Release();
    IZQVideoFrame* output = nullptr;
    // The fetched reference passes to the entry. If the fetch fails, the survivor keeps its own
    // frame.
    if (SUCCEEDED(device->FetchResult(VFX_TARGET_TRANSITION, 0, &output)) && output) {
        SafeRelease(survivor->frame);
        survivor->frame = output;
    }
    device->End(VFX_TARGET_TRANSITION, 0);
    CVideoListEntry* other = survivor == lower ? upper : lower;
    survivor->fadeWeight = std::min<uint32_t>(256, lower->fadeWeight + upper->fadeWeight);
    survivor->outputRect = mixed;
    survivor->flags &= ~(CrossFadeLeft | CrossFadeRight);
    DeleteEntry(other);
    *code = S_OK;
    return survivor;
}

// Writes the mask's luma into the alpha of the upper frame, so the lower picture can show through
// once the entries are mixed. The lower entry isn't changed and is returned when there is one. On
// success the transition entry is deleted if an upper side exists; without one it becomes the
// upper side itself.
CVideoListEntry* CVideoEngine::MixAlphaTransition(CVideoListEntry* lower, CVideoListEntry* t, CVideoListEntry* upper,
                                                  HRESULT* code)
{
    if (!t || !t->object || !IsAlphaTransitionSource(t->object)) {
        *code = E_INVALIDARG;
        if (t)
            DeleteEntry(t);
        return lower ? lower : upper;
    }
    if (!lower && !upper) {
        *code = E_INVALIDARG;
        return nullptr;
    }
    IZQVideoFrame* mask = t->GetFrameForMix(m_requestFlags & 0x0F);
    if (!mask) {
        *code = VE_NO_MASK_FRAME;
        DeleteEntry(t);
        return lower;
    }
    // These two settings are part of the cache key, so a changed setting misses and is mixed anew.
    const int32_t key1 = t->object->ple_EffectDefaults[14], key2 = t->object->ple_EffectDefaults[15];
    IZQVideoFrame* a = nullptr;
    if (upper) {
        a = upper->GetFrameForMix((m_requestFlags & 0x0E) | 1);
        if (!a) {
            *code = VE_NO_FRAME;
            mask->Release();
            DeleteEntry(t);
            DeleteEntry(upper);
            return lower;
        }
        if (IZQVideoFrame* cached = FindCachedMixResult(a, mask, 7, key1, key2)) {
            // The reference from the lookup passes to the entry, so it isn't released here. The
            // fetched frames are given back and the keying is skipped.
            SafeRelease(upper->frame);
            upper->frame = cached;
            upper->flags |= MixByAlpha;
            upper->mixType = 1;
            a->Release();
            mask->Release();
            DeleteEntry(t);
            upper->flags |= NeedsBackground;
            *code = S_OK;
            return lower ? lower : upper;
        }
    }
    IZQVideoFrame* input = a; // the cache's key: the frame as fetched
    // An extra reference, since a may be replaced by a copy below and the key must live until the
    // result is cached.
    if (input)
        input->AddRef();
    if (upper) {
        // The mask is written into this frame's own alpha, so a frame with flags or without alpha
        // is copied first.
        if (a->GetFlags() != 0 || !a->GetAlphaFormat()) {
            upper->flags |= Layered;
            if (IZQVideoFrame* copy = CopyToNewDstVideoFrame(upper, a, kVideo1Source, __LINE__)) {
                a->Release();
                a = copy;
                SafeRelease(upper->frame);
                upper->frame = copy;
                copy->AddRef();
            }
        }
        if (!a->GetAlphaFormat() || (a->GetFlags() & VFI_ALPHA_HIDDEN)) {
            a->SetFlags(a->GetFlags() & ~VFI_ALPHA_HIDDEN);
            if (a->GetAlphaFormat()) {
                GenAlphaForFrame(a, upper->object);
                upper->flags |= MixByAlpha;
                upper->mixType = 1;
            } else {
                TracePrintf(
                    "%s(%ld) CVideoEngine::MixAlphaTransition ERROR: alpha required but no alpha has been "
                    "allocated\n",
                    kVideo1Source, 0L + __LINE__);
            }
        } else if (a->GetAlphaFormat()) {
            GenAlphaForFrame(a, upper->object);
        }
    } else {
        // Without an upper side a black frame in the request's size takes its place, opaque until
        // the mask is applied.
        VideoFrameInfo info = m_request;
        if (!DirectFormat())
            info.ForceRGB24();
        if (FAILED(m_allocator->AllocVideoFrame(&a, &info, VFA_REUSABLE | VFA_BLACK | VFA_ALPHA, kVideo1Source,
                                                __LINE__)) ||
            !a) {
            TracePrintf("%s(%ld) CVideoEngine::MixAlphaTransition ERROR: no info to initialise alpha channel\n",
                        kVideo1Source, 0L + __LINE__);
            a = nullptr;
        } else {
            FillDibBytes(a->GetAlphaFormat(), a->GetAlphaBits(), 255, nullptr);
        }
    }
    if (!a || !a->GetAlphaFormat()) {
        *code = VE_NO_FRAME;
        SafeRelease(a);
        SafeRelease(input);
        mask->Release();
        DeleteEntry(t);
        if (upper)
            DeleteEntry(upper);
        return lower;
    }
    const RECT rect = a->GetRect();
    // The result is cached under the fetched frame, not the copy, because the next lookup compares
    // what GetFrameForMix hands out. The black frame has no such input and isn't cached.
    if (LumaKeyIntoAlpha8(a->GetAlphaFormat(), a->GetAlphaBits(), mask->GetFormat(), mask->GetBits(), t->object,
                          rect)) {
        *code = S_OK;
        if (input)
            AddMixResultToCache(a, input, mask, 7, key1, key2);
    }
    SafeRelease(input);
    mask->Release();
    CVideoListEntry* result = upper;
    if (upper) {
        DeleteEntry(t);
    } else {
        // The transition itself becomes the upper side: black through the mask.
        SafeRelease(t->frame);
        t->frame = a;
        a->AddRef();
        // Without the transition flags the entry is an ordinary picture with alpha at full weight
        // and isn't taken for a transition again.
        t->flags = (t->flags & ~TransitionAny) | MixByAlpha;
        t->mixType = 1;
        t->fadeWeight = 256;
        result = t;
    }
    a->Release();
    result->flags |= NeedsBackground;
    return lower ? lower : result;
}
