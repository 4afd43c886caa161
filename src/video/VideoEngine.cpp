/*
 * Builds the picture of an arrangement at one position by listing the objects active there and
 * mixing them from the bottom layer up. ComputeArrangementFrame takes a process-wide gate, creates
 * an engine, lets BuildList collect the entries and ComputeFrame turn them into a frame.
 * ComputeFrame numbers and culls the layers, settles device use and pixel format, and renders the
 * entries into m_result. The returned frame carries its own reference, so it outlives the engine.
 * GetVideoFrameFromVIP is turned away while the gate is taken, whereas the export entry point
 * waits.
 */
#include "video/VideoEngine.h"

#include "audio/EditingServices.h"
#include "audio/Mixer.h"
#include "core/Logger.h"
#include "import/ReaderWrapper.h"
#include "model/EffectValues.h"
#include "platform/profile/Profile.h"
#include "video/ObjectGeometry.h"
#include "video/VideoAllocator.h"
#include "video/VideoEffects.h"
#include "video/TraceSources.h"
#include "pictures/FrameCache.h"
#include "listeners/ModelServices.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// 0 means no limit. It is atomic because SetMaxBitmapPixels does not take the gate and may run
// during a mix.
std::atomic<int64_t> g_maxBitmapPixels{0};

// The busy word of the arrangement entry point: one computation at a time.
// Interactive callers are refused while it is taken; an export waits.
struct EngineGate {
    std::mutex lock;
    std::condition_variable freed;
    bool busy = false;
    std::thread::id owner;
};
EngineGate& Gate()
{
    static EngineGate gate;
    return gate;
}

// A caller that waits is still refused if its own thread holds the gate, because it would wait for
// itself for ever. After true the gate must be given back with FreeGate, which GateScope does at
// the end of its scope.
bool TakeGate(bool wait)
{
    EngineGate& g = Gate();
    std::unique_lock<std::mutex> hold(g.lock);
    const bool recursive = g.busy && g.owner == std::this_thread::get_id();
    if (g.busy && (!wait || recursive)) {
        TracePrintf(
            "%s(%ld) GetVideoFrameFromVIP ERROR: called recursively by the same thread or simultaneously "
            "by two or more threads\n",
            kVideo1Source, 0L + __LINE__);
        return false;
    }
    g.freed.wait(hold, [&] { return !g.busy; });
    g.busy = true;
    g.owner = std::this_thread::get_id();
    return true;
}

void FreeGate()
{
    EngineGate& g = Gate();
    {
        std::lock_guard<std::mutex> hold(g.lock);
        g.busy = false;
        g.owner = std::thread::id();
    }
    g.freed.notify_one();
}

// To be created only after TakeGate has returned true, since its end frees the gate whoever holds
// it.
struct GateScope {
    ~GateScope() { FreeGate(); }
};

// Tells the reader wrappers that several entries are read at once, for the
// scope of one mix.
class CMultiMixNotifier {
public:
    explicit CMultiMixNotifier(bool several) : m_several(several)
    {
        if (m_several)
            NotifyReaderWrappers(true);
    }
    ~CMultiMixNotifier()
    {
        if (m_several)
            NotifyReaderWrappers(false);
    }
    CMultiMixNotifier(const CMultiMixNotifier&) = delete;
    CMultiMixNotifier& operator=(const CMultiMixNotifier&) = delete;

private:
    bool m_several;
};

} // namespace

VideoEngineSettings& GetVideoEngineSettings()
{
    static VideoEngineSettings settings;
    return settings;
}

void SetMaxBitmapPixels(int64_t limit) { g_maxBitmapPixels = limit; }

void LoadVideoEngineSettings(const char* iniPath)
{
    VideoEngineSettings& s = GetVideoEngineSettings();
    auto read = [&](const char* section, const char* key, int32_t fallback) {
        return static_cast<int32_t>(GetPrivateProfileIntA(section, key, fallback, iniPath));
    };
    s.maxBitmapRestriction = read("Video Settings", "MaxBitmapRestriction", 0);
    s.maxBitmapPixels = read("Video Settings", "MaxBitmapPixels", 4000000);
    s.antiCroppingShowFrame = read("Video Settings", "AntiCroppingShowFrame", 0);
    s.timeWindowFlags = static_cast<uint32_t>(read("Colors", "TimeWindowFlags", 0x12));
    s.debugMarkFrames = read("Special", "DebugMarkFrames", 0);
    s.timeWindowBack = static_cast<uint32_t>(read("Colors", "TimeWindowBack", 0));
    s.timeWindowFont = static_cast<uint32_t>(read("Colors", "TimeWindowFont", 0xFFFFFF));
    s.threadedArrangerHandlingFlags = static_cast<uint32_t>(read("system", "ThreadedArrangerHandlingFlags", 31));
    s.threadedArrangerPriority = read("system", "ThreadedArrangerHandlingPriority_0", 0);
    s.bitmapPreloadTime = read("system", "BitmapPreloadTime", 10000);
    VideoGeometrySettings& geometry = GetVideoGeometrySettings();
    geometry.veFlags = static_cast<uint32_t>(read("Video Settings", "VEFlags", 0x10000007));
    geometry.stretchThreshold = read("Video Settings", "VideoRenderStretchThreshold", 0);
    geometry.realtimePrecision = read("Video Settings", "Realtime Precision", 0);
    // The pixel limit counts only when MaxBitmapRestriction is set. With the defaults 4000000 is
    // stored in the settings, but the limit in force is 0, that is none.
    SetMaxBitmapPixels(s.maxBitmapRestriction ? s.maxBitmapPixels : 0);
}

// ---- the engine ----------------------------------------------------------------

CVideoEngine* CVideoEngine::Create(ProjektInfo* project, int32_t position, const VideoFrameInfo& request,
                                   uint32_t flags, IZQVideoAllocator* allocator)
{
    if (!project)
        return nullptr;
    auto* engine = new CVideoEngine();
    if (FAILED(engine->Init(project, position, request, flags, allocator))) {
        engine->Release();
        return nullptr;
    }
    return engine;
}

HRESULT CVideoEngine::Init(ProjektInfo* project, int32_t position, const VideoFrameInfo& request, uint32_t flags,
                           IZQVideoAllocator* allocator)
{
    if (!project)
        return E_INVALIDARG;
    m_project = project;
    m_position = position;
    m_request = request;
    m_state = 0;
    m_requestFlags = flags;
    // The new allocator gets its reference before the old one loses its own, so passing the
    // allocator already held cannot destroy it in between.
    if (allocator)
        allocator->AddRef();
    SafeRelease(m_allocator);
    m_allocator = allocator;
    NewList(&m_entries, &m_entryCount);
    return S_OK;
}

CVideoEngine::~CVideoEngine()
{
    SafeRelease(m_allocator);
    SafeRelease(m_result);
    DeleteAllEntries();
}

ULONG CVideoEngine::Release()
{
    const ULONG left = --m_references;
    if (left == 0)
        delete this;
    return left;
}

void CVideoEngine::DeleteEntry(CVideoListEntry* entry)
{
    RemoveNode(entry, &m_entryCount, -2);
    delete entry;
}

void CVideoEngine::DeleteAllEntries()
{
    if (!m_entries.head)
        return;
    while (CVideoListEntry* e = FirstListEntry())
        DeleteEntry(e);
}

int64_t CVideoEngine::GetPictureLimit() const
{
    return (m_requestFlags & VRQ_NO_PICTURE_LIMIT) ? 0 : g_maxBitmapPixels.load();
}

CVideoListEntry* CVideoEngine::FindEntry(const PlayListEntry* object) const
{
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next())
        if (e->object == object)
            return e;
    return nullptr;
}

// Returns 'P' as soon as one object has the preview flag, 'T' if some track is soloed, else 0. The
// solo answer waits until the whole project has been walked, so a preview object on a later track
// still wins.
int GetVideoSelectionMode(ProjektInfo* project)
{
    if (!project)
        return 0;
    bool soloed = false;
    for (SampleInfo* track : TracksOf(project)) {
        if (track->si_Flags & TRACK_VIDEO_SOLO)
            soloed = true;
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_Flags3 & PLE3_PREVIEW)
                return 'P';
    }
    return soloed ? 'T' : 0;
}

// Appends at the tail, so the order of the calls becomes the mixing order, with later entries on
// top. Null means that the object is not active at the position or has none of the listed media
// kinds, and that nothing was added.
CVideoListEntry* CVideoEngine::AddListEntry(PlayListEntry* object, SampleInfo* track, uint32_t entryFlags)
{
    if (!IsObjectActiveAt(object, m_position) || !(ObjectMediaFlags(object) & LIST_KIND_MASK))
        return nullptr;
    auto* entry = new CVideoListEntry(object, track, this, entryFlags);
    AddTailNode(&m_entries, entry, &m_entryCount, -2);
    return entry;
}

bool CVideoEngine::BuildList()
{
    DeleteAllEntries();
    if (!m_project)
        return false;
    return CollectTrackEntries();
}

bool CVideoEngine::CollectTrackEntries()
{
    const int mode = GetVideoSelectionMode(m_project);
    for (SampleInfo* track : TracksOf(m_project)) {
        const bool takesPart = mode == 0     ? !(track->si_Flags & TRACK_VIDEO_LEFT_OUT)
                               : mode == 'T' ? (track->si_Flags & TRACK_VIDEO_SOLO) != 0
                                             : mode == 'P';
        if (!takesPart)
            continue;
        UpdateTrackOverlapsForMix(m_project, track);
        const PlayListEntry* generated = nullptr;
        for (PlayListEntry* object : ObjectsOf(track)) {
            if (mode == 'P' && !(object->ple_Flags3 & PLE3_PREVIEW))
                continue;
            // At most one generated medium per track: the first that AddListEntry accepts shuts
            // out the later ones.
            if (generated && IsGeneratedMedium(object))
                continue;
            if ((object->ple_Flags & PLE_MUTED) && HasVideoKind(object) && !(m_requestFlags & VRQ_WITH_MUTED))
                continue;
            if (AddListEntry(object, track, 0) && IsGeneratedMedium(object))
                generated = object;
        }
    }
    // A list without a single video object is dropped altogether, and ComputeFrame then returns a
    // black frame.
    bool anyVideo = false;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next())
        anyVideo = anyVideo || HasVideoKind(e->object);
    if (!anyVideo)
        DeleteAllEntries();
    return true;
}

// Looks at the nearest neighbour that has an object, downwards or upwards. Ordinary video is
// accepted even without a frame, while transitions, generated media, alpha transition sources and
// non-video objects must already have one. A transition accepts only a partner on its own track.
// If that neighbour is refused the answer is null; the search does not go on past it.
CVideoListEntry* FindMixPartnerEntry(const CVideoListEntry* entry, bool below)
{
    if (!entry)
        return nullptr;
    CVideoListEntry* c = below ? entry->Prev() : entry->Next();
    while (c && !c->object)
        c = below ? c->Prev() : c->Next();
    if (!c)
        return nullptr;
    const PlayListEntry* o = c->object;
    if (HasVideoKind(o) && !IsTransitionObject(o)) {
        if ((IsGeneratedMedium(o) || IsAlphaTransitionSource(o)) && !c->frame)
            return nullptr;
    } else if (!c->frame) {
        return nullptr;
    }
    if (IsTransitionObject(entry->object) && c->track != entry->track)
        return nullptr;
    return c;
}

void CVideoEngine::PrepareList()
{
    int32_t layer = 0;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next()) {
        if (!(ObjectMediaFlags(e->object) & LIST_KIND_MASK))
            continue;
        if (IsOverlayObject(e->object)) {
            if (e->frame)
                TracePrintf(
                    "%s(%ld) CVideoEngine::PrepareList ERROR: preparing a mix that has already been "
                    "completed - we're not ready for this\n",
                    kVideo1Source, 0L + __LINE__);
            // layer is the next free number, so an overlay with a partner below takes layer - 1,
            // the number handed out last. Two cross-fading entries, an overlay on them and a
            // further object are numbered 0, 0, 0 and 1.
            const int32_t own = FindMixPartnerEntry(e, true) ? (layer > 0 ? layer - 1 : 0) : layer;
            if (!e->prepared)
                e->Prepare(own);
            continue;
        }
        const bool sharesNext = (e->object->ple_Flags & PLE_CROSSFADE_NEXT) && e->Next() &&
                                IsCrossFadePair(e, e->Next(), m_position);
        if (!e->prepared)
            e->Prepare(layer);
        if (!sharesNext)
            ++layer;
    }
    CullHiddenLayers();
}

// Drops the entries that an opaque layer above them covers completely. cut ends as the highest
// such layer: with layers 0, 1 and 2 and layer 1 opaque at full weight, the entry on layer 0 goes
// and the others are renumbered 0 and 1. It compares the layers PrepareList has just given, so it
// must run after them.
void CVideoEngine::CullHiddenLayers()
{
    auto opaque = [](const CVideoListEntry* e) {
        return (e->flags & Warp) && !(e->flags & (TransitionAny | AlphaAny)) &&
               (ObjectMixFlags(e->object) & MIX_PLAIN_ALPHA);
    };
    int32_t cut = 0;
    bool any = false;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next()) {
        if (!(ObjectMediaFlags(e->object) & LIST_KIND_MASK) || (e->flags & TransitionAny))
            continue;
        any = true;
        // Only a layer above the current cut can raise it, and layer 0 has nothing beneath it to
        // hide.
        if (e->mixLayer <= cut)
            continue;
        if (CVideoListEntry* partner = GetCrossFadePartner(e)) {
            if (partner == e->Next()) {
                // A pair hides what lies below only if its weights together reach full strength,
                // for example 128 and 128; either half alone would let the background through.
                if (opaque(e) && opaque(partner) && e->fadeWeight + partner->fadeWeight >= 256)
                    cut = e->mixLayer;
                e = partner;
            }
            continue;
        }
        if (GetTransitionEntry(e))
            continue;
        if (opaque(e) && e->fadeWeight >= 256)
            cut = e->mixLayer;
    }
    // With nothing but transitions left, the cut goes above the layers PrepareList hands out, so
    // the loop below empties the list.
    if (!any)
        cut = m_entryCount;
    if (cut == 0)
        return;
    while (CVideoListEntry* e = FirstListEntry()) {
        if (e->mixLayer >= 0 && e->mixLayer >= cut)
            break;
        DeleteEntry(e);
    }
    RenumberLayers();
}

void CVideoEngine::RenumberLayers()
{
    int32_t s = 0;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next()) {
        if (!(ObjectMediaFlags(e->object) & LIST_KIND_MASK))
            continue;
        // The counting follows PrepareList: the left half of a cross-fade shares its number with
        // the right one, and an overlay without a frame sits on the layer beneath. An overlay that
        // holds a frame is numbered like any other picture.
        const bool advances = !(e->flags & CrossFadeLeft);
        if (IsOverlayObject(e->object) && !e->frame) {
            e->mixLayer = s > 0 ? s - 1 : 0;
            continue;
        }
        e->mixLayer = s;
        if (advances)
            ++s;
    }
}

bool CVideoEngine::CurrentTrackHasPictureCorrection() const
{
    const PlayListEntry* first = GetModelServices().GetFirstObjectOfCurrentTrack(m_project);
    return first && first->ple_FXActive.Intersects(PictureCorrectionEffects());
}

// Runs twice for a frame: PrepareDirectFormat reads the device flags, and MixAll asks again
// because alpha transitions may have changed the list.
void CVideoEngine::PrepareDeviceEntries()
{
    // Overlays drawn into the result keep every entry on the processor.
    const VideoEngineSettings& s = GetVideoEngineSettings();
    if (CurrentTrackHasPictureCorrection() || (s.timeWindowFlags & 1) || s.debugMarkFrames)
        return;
    // The device takes a run of top layers: the pass goes down while the
    // entries it visits are the device's.
    for (CVideoListEntry* e = LastListEntry(); e; e = e->Prev()) {
        e->PrepareGpu();
        if (!(e->gpuFlags & GpuDevice))
            break;
    }
}

void CVideoEngine::PrepareDirectFormat()
{
    const VideoEngineSettings& s = GetVideoEngineSettings();
    // Bit 0 is set first and then withdrawn by each condition that rules out mixing directly in
    // the requested format.
    m_state |= 1;
    if (m_request.subtype == MEDIASUBTYPE_RGB24 || CurrentTrackHasPictureCorrection() || (s.timeWindowFlags & 1) ||
        s.antiCroppingShowFrame || s.debugMarkFrames)
        m_state &= ~1u;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next())
        e->PrepareFormat();
    CVideoListEntry* tail = LastListEntry();
    if (!tail)
        return;
    if (tail->mixLayer < 0) {
        m_state &= ~1u;
        return;
    }
    // The device's own top layers do not count.
    CVideoListEntry* top = tail;
    while (top && (top->gpuFlags & GpuDevice))
        top = top->Prev();
    // All or nothing below the device's layers: one entry that does not keep the format takes the
    // flag from the others, so that they do not mix in different formats.
    bool below = false;
    for (CVideoListEntry* e = top; e; e = e->Prev())
        below = below || !(e->flags & KeepDstFormat);
    if (below)
        for (CVideoListEntry* e = top; e; e = e->Prev())
            e->flags &= ~KeepDstFormat;
    bool any = false;
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next())
        any = any || (e->flags & KeepDstFormat);
    if (!any)
        m_state &= ~1u;
}

// Resolves the transitions marked TransitionSource ahead of the ordinary mixing. The survivor of a
// mix is not examined again, so the loop steps past it instead of mixing it a second time.
void CVideoEngine::MixAlphaTransitionsFirst()
{
    const CVideoListEntry* survivor = nullptr;
    for (CVideoListEntry* e = FirstListEntry(); e;) {
        const CVideoListEntry* t = e == survivor ? nullptr : GetTransitionEntry(e);
        if (t && (t->flags & TransitionSource))
            survivor = e = MixTransition(e);
        else
            e = e->Next();
    }
}

HRESULT CVideoEngine::MixAll()
{
    // An alpha transition changes its sides' frames; the list then mixes
    // from the bottom up.
    MixAlphaTransitionsFirst();
    PrepareDeviceEntries();
    for (CVideoListEntry* e = FirstListEntry(); e; e = e->Next())
        if (e->gpuFlags & GpuSingleFX)
            e->gpuFlags |= GpuFade;
    HRESULT last = S_OK;
    CVideoListEntry* e = FirstListEntry();
    const CVideoListEntry* survivor = nullptr;
    while (e) {
        if (e != survivor && (GetCrossFadePartner(e) || GetTransitionEntry(e))) {
            // The transition leaves one entry holding the mixed frame, mixed next as any other.
            survivor = e = MixTransition(e);
            continue;
        }
        // m_result is handed on from entry to entry and gathers the picture. On failure the
        // remaining entries stay in the list until the destructor removes them.
        last = e->RenderEntry(&m_result);
        if (FAILED(last))
            return last;
        // The successor is fetched first, since DeleteEntry frees this entry. One marked
        // FrameRequested stays in the list after it has been rendered.
        CVideoListEntry* next = e->Next();
        if (!(e->flags & FrameRequested))
            DeleteEntry(e);
        e = next;
    }
    return last;
}

HRESULT CVideoEngine::ApplyCurrentTrackCorrection()
{
    if (!m_result || !CurrentTrackHasPictureCorrection())
        return S_OK;
    if (FAILED(EnsureWritableResult()))
        return E_FAIL;
    PlayListEntry* first = GetModelServices().GetFirstObjectOfCurrentTrack(m_project);
    RECT whole{0, 0, m_request.width, m_request.height};
    // No alpha and no track are passed, so only the object's own effects count, and the request
    // flags are cut down to those that concern effects.
    DoVideoFX24(m_result->GetFormat(), m_result->GetBits(), nullptr, nullptr, &whole, first, nullptr, m_position, 0,
                EMPTY_EFFECT_SET, m_requestFlags & VRQ_EFFECT_OPTIONS, SFX_HONOUR_SUPPRESSION);
    return S_OK;
}

HRESULT CVideoEngine::ApplyMasterEffects()
{
    // The master object's effects act on every frame of the movie.
    EditingServices& editing = GetEditingServices();
    if (!m_result || m_project->pi_Kind != PROJEKT_KIND_VIP || !editing.ArrangementHasMasterEffects(m_project))
        return S_OK;
    // The format is checked before the frame is made writable, so a frame the effects cannot
    // handle is not copied for nothing.
    const BITMAPINFOHEADER* format = m_result->GetFormat();
    if (!format || format->biCompression != BI_RGB || format->biBitCount != 24)
        return S_OK;
    if (FAILED(EnsureWritableResult()))
        return E_FAIL;
    // Format and bits are fetched anew because EnsureWritableResult may have replaced m_result
    // with another frame.
    editing.ApplyMasterEffects(m_project, m_result->GetFormat(), m_result->GetBits(), m_position);
    return S_OK;
}

HRESULT CVideoEngine::EnsureWritableResult()
{
    if (!m_result)
        return E_FAIL;
    if (m_result->GetFlags() == 0)
        return S_OK;
    if (FAILED(MakeFrameWritable(&m_result, m_allocator))) {
        TracePrintf(
            "%s(%ld) VIDEO ENGINE ERROR - failed to copy read only frame (out of memory?) -> cannot return "
            "non read only frame\n",
            kVideo1Source, 0L + __LINE__);
        return E_FAIL;
    }
    return S_OK;
}

// Expects the list made by BuildList. The frame comes with a reference for the caller; null means
// no project, no allocator or a failed allocation. If the mix fails or has nothing to do, the
// answer is a black frame, and mixResult tells the two apart: it stays S_OK for an empty list and
// takes the error code otherwise.
IZQVideoFrame* CVideoEngine::ComputeFrame(HRESULT* mixResult)
{
    if (mixResult)
        *mixResult = S_OK;
    if (!m_project || !m_allocator)
        return nullptr;
    PrepareList();
    PrepareDeviceEntries();
    PrepareDirectFormat();
    HRESULT mixed = VE_NOTHING_TO_MIX;
    if (m_entryCount > 0) {
        const CMultiMixNotifier notifier(m_entryCount > 1);
        mixed = MixAll();
    }
    // The corrections are optional: if one of them fails, the picture is still returned without
    // it.
    if (SUCCEEDED(mixed) && m_result) {
        (void)ApplyCurrentTrackCorrection();
        (void)ApplyMasterEffects();
        if (!(m_requestFlags & VRQ_READ_ONLY_OK))
            (void)EnsureWritableResult();
        m_result->AddRef();
        return m_result;
    }
    if (mixResult && FAILED(mixed) && mixed != VE_NOTHING_TO_MIX)
        *mixResult = mixed;
    VideoFrameInfo black = m_request;
    if (!DirectFormat())
        black.ForceRGB24();
    IZQVideoFrame* frame = nullptr;
    if (FAILED(m_allocator->AllocVideoFrame(&frame, &black, VFA_REUSABLE | VFA_BLACK, kVideo1Source, __LINE__)))
        return nullptr;
    return frame;
}

// ---- entry points ------------------------------------------------------------------

namespace {

IZQVideoFrame* ComputeArrangementFrame(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                       uint32_t flags, IZQVideoAllocator* given, bool wait, HRESULT* mixResult)
{
    if (!project || !request || !request->IsValid())
        return nullptr;
    IZQVideoAllocator* allocator = given;
    if (allocator)
        allocator->AddRef();
    else
        allocator = GetDefaultVideoAllocator();
    if (!allocator)
        return nullptr;
    IZQVideoFrame* frame = nullptr;
    if (TakeGate(wait)) {
        // Lives until the end of this block, so the gate opens only after the engine has been
        // released.
        GateScope scope;
        if (CVideoEngine* engine = CVideoEngine::Create(project, position, *request, flags, allocator)) {
            engine->BuildList();
            frame = engine->ComputeFrame(mixResult);
            engine->Release();
        }
    } else if (mixResult) {
        *mixResult = E_UNEXPECTED;
    }
    allocator->Release();
    return frame;
}

} // namespace

// Does not wait. Null can mean a refused call as well as bad arguments or a failed allocation, and
// a failed mix comes back as a black frame without an error code.
IZQVideoFrame* GetVideoFrameFromVIP(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                    uint32_t flags, IZQVideoAllocator* allocator)
{
    return ComputeArrangementFrame(project, position, request, flags, allocator, false, nullptr);
}

IZQVideoFrame* GetArrangementVideoFrame(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                        uint32_t flags, IZQVideoAllocator* allocator)
{
    return GetVideoFrameFromVIP(project, position, request, flags, allocator);
}

HRESULT GetArrangementVideoFrameForExport(ProjektInfo* project, int32_t position, const VideoFrameInfo* request,
                                          uint32_t flags, IZQVideoAllocator* allocator, IZQVideoFrame** frame)
{
    if (!frame)
        return E_POINTER;
    HRESULT mixed = S_OK;
    *frame = ComputeArrangementFrame(project, position, request, flags, allocator, true, &mixed);
    // A failed mix still comes with a black frame; it is released here so that an export gets the
    // error and not a black picture.
    if (FAILED(mixed)) {
        SafeRelease(*frame);
        return mixed;
    }
    return *frame ? S_OK : E_FAIL;
}
