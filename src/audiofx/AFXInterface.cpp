/*
 * Counts the clients of an effect's interface, keeps its data buffers and keyed display data, and
 * converts between slider positions and parameter values. Registering enters the object in a
 * shared registry and raises the count; buffers change state and GetBuffer hands out blocks only
 * while that count is above 0. A buffer is addressed by its index in buffers_, which shifts when
 * an earlier one is removed, so a display datum stores the entry's pointer and looks the index up
 * at each use. Where both lists are held, contextData_ is taken before buffers_; mixing the orders
 * could deadlock two threads.
 */
#include "audiofx/AFXInterface.h"

#include "audiofx/AEDataBuffer.h"
#include "audiofx/AudioEffect.h"
#include "core/Logger.h"

#include <cmath>
#include <cstdio>
#include <new>

// The block stays null until GetBuffer first asks for it. The size must not change after that,
// because RemoveBuffer passes it to FreeAudioBlock with the block.
struct AFXBufferEntry {
    int32_t state = AFX_BUFFER_IDLE;
    uint32_t flags = 0;
    int32_t size = 0;
    void* block = nullptr;
};

namespace {

// Every interface that at least one client holds.
CMRList<CAFXInterface>& Registry()
{
    static CMRList<CAFXInterface> registry(true);
    return registry;
}

// Finds `wanted` in a list and makes it current; the caller holds the list.
template <class T>
bool Seek(CMRList<T>& list, const T* wanted)
{
    // A match ends the walk at once, so a RemoveCurrent under the same hold removes exactly that
    // element.
    for (T* i = list.GetFirst(); i; i = list.GetNext())
        if (i == wanted)
            return true;
    return false;
}

// Holds a list's lock and walk position for one scope.
template <class T>
struct ListHold {
    explicit ListHold(CMRList<T>& l) : list(l) { list.PushPosition(); }
    ~ListHold() { list.PopPosition(); }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;
    CMRList<T>& list;
};

} // namespace

CAFXInterface::CAFXInterface() = default;

CAFXInterface::~CAFXInterface()
{
    {
        ListHold hold(Registry());
        if (Seek<CAFXInterface>(Registry(), this))
            Registry().RemoveCurrent();
    }
    // Removing index 0 repeatedly works because the next entry moves up to the head each time.
    while (buffers_.GetCount() > 0)
        RemoveBuffer(0);
}

bool CAFXInterface::IsRegistered(const CAFXInterface* candidate)
{
    ListHold hold(Registry());
    // Only addresses are compared and the candidate is not dereferenced, so a pointer to an object
    // already gone may be asked about; null gives false.
    return Seek(Registry(), candidate);
}

int CAFXInterface::RegisterInterface(uint32_t kindFlags, CAFXInterface** out)
{
    if (!out)
        return -3;
    *out = nullptr;
    uint32_t kind = AFX_INTERFACE_KIND_1 | AFX_INTERFACE_KIND_2 | AFX_INTERFACE_GRAPHIC_CONTEXT;
    // Tested from the highest bit down, and the first hit replaces the default of all three: flags
    // 3 give kind 2, flags 5 give kind 4, flags 0 give 7.
    for (uint32_t bit : {AFX_INTERFACE_GRAPHIC_CONTEXT, AFX_INTERFACE_KIND_2, AFX_INTERFACE_KIND_1})
        if (kindFlags & bit) {
            kind = bit;
            break;
        }
    {
        ListHold hold(Registry());
        // Further clients find the object listed already. A second entry would outlive the single
        // RemoveCurrent of the last release.
        if (!Seek<CAFXInterface>(Registry(), this))
            Registry().AddTail(this);
    }
    AttachKind(kind);
    *out = this;
    kindsHeld_ |= kind;
    ++refCount_;
    // This must follow the updates of kindsHeld_ and refCount_: SetBufferState does nothing while
    // the count is 0 and refuses ready for a kind not held.
    if (PlaysLocally())
        SetGraphicContextReady(-1);
    return 0;
}

int CAFXInterface::ReleaseInterface()
{
    {
        ListHold hold(Registry());
        if (!Seek<CAFXInterface>(Registry(), this)) {
            TracePrintf("CAFXInterface::ReleaseInterface error: unknown interface instance\n");
            return -2;
        }
        if (--refCount_ > 0)
            return 0;
        refCount_ = 0;
        Registry().RemoveCurrent();
    }
    // Runs after the registry hold has ended, so that an effect destroyed here is not torn down
    // with the program-wide list locked. Its destructor then finds it unregistered already.
    if (releasePending_)
        LastClientReleased(); // may destroy this object: nothing of it is touched after
    return 0;
}

int32_t CAFXInterface::MarkReleasePending()
{
    // With no client left the mark would have no effect, since no later release would reach
    // LastClientReleased; the returned 0 tells the caller so.
    if (refCount_ > 0)
        releasePending_ = true;
    return refCount_;
}

AFXBufferEntry* CAFXInterface::EntryAt(int32_t position)
{
    if (position < 0 || position >= buffers_.GetCount())
        return nullptr;
    // The walk leaves the returned entry current, which RemoveBuffer relies on for its
    // RemoveCurrent. Position 2 takes GetFirst and two GetNext calls.
    AFXBufferEntry* e = buffers_.GetFirst();
    for (int32_t i = 0; e && i < position; ++i)
        e = buffers_.GetNext();
    return e;
}

int32_t CAFXInterface::AddBuffer(int32_t size, uint32_t flags)
{
    auto* e = new AFXBufferEntry;
    e->flags = flags;
    e->size = size;
    ListHold hold(buffers_);
    // The count before the append is the new entry's index; both steps share one hold so that no
    // other thread can append in between.
    const int32_t position = buffers_.GetCount();
    buffers_.AddTail(e);
    return position;
}

int CAFXInterface::RemoveBuffer(int32_t position)
{
    AFXBufferEntry* e = nullptr;
    {
        ListHold hold(buffers_);
        e = EntryAt(position);
        if (!e)
            return -2;
        buffers_.RemoveCurrent();
    }
    FreeAudioBlock(e->block, static_cast<size_t>(e->size));
    delete e;
    return 0;
}

int CAFXInterface::SetBufferReady(int32_t position) { return SetBufferState(position, true); }

int CAFXInterface::SetBufferIdle(int32_t position) { return SetBufferState(position, false); }

// Only while a client holds the interface; ready only for a kind it supports.
int CAFXInterface::SetBufferState(int32_t position, bool ready)
{
    // The result is 0 here although the state is unchanged and the position unchecked, so 0 alone
    // does not prove that the buffer became ready.
    if (refCount_ <= 0)
        return 0;
    ListHold hold(buffers_);
    AFXBufferEntry* e = EntryAt(position);
    if (!e)
        return -2;
    // A graphic context supports kind 4. If clients hold only kind 1, 4 & 1 is 0: a ready request
    // then leaves the buffer idle and returns -2.
    const bool supported = (GetSupportedKinds() & kindsHeld_) != 0;
    e->state = ready && supported ? AFX_BUFFER_READY : AFX_BUFFER_IDLE;
    return ready && !supported ? -2 : 0;
}

bool CAFXInterface::IsBufferReady(int32_t position)
{
    ListHold hold(buffers_);
    const AFXBufferEntry* e = EntryAt(position);
    return e && e->state == AFX_BUFFER_READY;
}

void* CAFXInterface::GetBuffer(int32_t position, int32_t* size)
{
    if (refCount_ <= 0)
        return nullptr;
    ListHold hold(buffers_);
    AFXBufferEntry* e = EntryAt(position);
    if (!e || e->size == 0)
        return nullptr;
    if (!e->block)
        e->block = AllocAudioBlock(static_cast<size_t>(e->size)); // a failure is flagged by the allocator
    // The size is written even if the block is null, so callers must test the pointer; a later
    // call tries the allocation again.
    if (size)
        *size = e->size;
    return e->block;
}

void* CAFXInterface::PeekBuffer(int32_t position, int32_t* size)
{
    ListHold hold(buffers_);
    const AFXBufferEntry* e = EntryAt(position);
    if (!e)
        return nullptr;
    if (size)
        *size = e->size;
    return e->block;
}

CAFXGraphicContextInterface::~CAFXGraphicContextInterface()
{
    // Runs before the base destructor, while buffers_ still exists. Keys are unique because
    // SetContextData replaces, so each pass removes the record it looked at.
    while (TAFXGrapicContextData* d = contextData_.GetFirst())
        RemoveContextData(d->key);
}

int CAFXGraphicContextInterface::DrawContextData(uint32_t, HDC dc, const RECT* rect, const void*, int32_t)
{
    return dc && rect ? -1 : -3;
}

TAFXGrapicContextData* CAFXGraphicContextInterface::FindContextData(uint32_t key)
{
    // The record found stays current for a following RemoveCurrent, so the caller must hold
    // contextData_ across both.
    for (TAFXGrapicContextData* d = contextData_.GetFirst(); d; d = contextData_.GetNext())
        if (d->key == key)
            return d;
    return nullptr;
}

int32_t CAFXGraphicContextInterface::PositionOf(const AFXBufferEntry* entry)
{
    // A datum of size 0 has no entry. The -1 makes EntryAt return null, so RemoveBuffer can be
    // called for it without effect.
    if (!entry)
        return -1;
    ListHold hold(buffers_);
    int32_t i = 0;
    for (AFXBufferEntry* e = buffers_.GetFirst(); e; e = buffers_.GetNext(), ++i)
        if (e == entry)
            return i;
    return -1;
}

int CAFXGraphicContextInterface::SetContextData(uint32_t key, uint32_t flags, int32_t size)
{
    // Flags 3 become 1 and 7 become 5, while 2 alone is kept.
    if ((flags & 3u) == 3u)
        flags &= ~2u;
    ListHold hold(contextData_);
    TAFXGrapicContextData* d = FindContextData(key);
    if (d) {
        // The record is reused: taken out, stripped of its old buffer, refilled and appended
        // again, so a replaced datum moves to the tail.
        contextData_.RemoveCurrent();
        RemoveBuffer(PositionOf(d->entry));
    } else {
        d = new (std::nothrow) TAFXGrapicContextData;
        if (!d)
            return -2;
    }
    d->key = key;
    d->flags = flags;
    d->entry = nullptr;
    if (size != 0) {
        // The outer hold spans AddBuffer and EntryAt, so the index just returned cannot shift
        // before it is turned into a pointer.
        ListHold buffers(buffers_);
        d->entry = EntryAt(AddBuffer(size, flags));
    }
    contextData_.AddTail(d);
    return 0;
}

void CAFXGraphicContextInterface::RemoveContextData(uint32_t key)
{
    TAFXGrapicContextData* d = nullptr;
    {
        ListHold hold(contextData_);
        d = FindContextData(key);
        if (!d)
            return;
        contextData_.RemoveCurrent();
    }
    RemoveBuffer(PositionOf(d->entry));
    delete d;
}

bool CAFXGraphicContextInterface::IsContextDataReady(uint32_t key)
{
    ListHold hold(contextData_);
    const TAFXGrapicContextData* d = FindContextData(key);
    return d && d->entry && IsBufferReady(PositionOf(d->entry));
}

void* CAFXGraphicContextInterface::GetContextDataBuffer(uint32_t key, int32_t* size)
{
    ListHold hold(contextData_);
    const TAFXGrapicContextData* d = FindContextData(key);
    return d && d->entry ? GetBuffer(PositionOf(d->entry), size) : nullptr;
}

void CAFXGraphicContextInterface::SetAllContextDataReady()
{
    ListHold hold(contextData_);
    // The calls inside the loop walk buffers_ only, so the position in contextData_ is not
    // disturbed.
    for (TAFXGrapicContextData* d = contextData_.GetFirst(); d; d = contextData_.GetNext())
        if (d->entry)
            SetBufferReady(PositionOf(d->entry));
}

void CAFXGraphicContextInterface::SetAllContextDataIdle()
{
    ListHold hold(contextData_);
    for (TAFXGrapicContextData* d = contextData_.GetFirst(); d; d = contextData_.GetNext())
        if (d->entry)
            SetBufferIdle(PositionOf(d->entry));
}

int CAFXGraphicContextInterface::DrawContext(uint32_t key, HDC dc, const RECT* rect, int32_t)
{
    const void* block = nullptr;
    int32_t size = 0;
    {
        ListHold hold(contextData_);
        const TAFXGrapicContextData* d = FindContextData(key);
        if (!d || !d->entry)
            return -2;
        // PeekBuffer neither allocates nor asks for a client or the ready state, so drawing shows
        // whatever block exists.
        block = PeekBuffer(PositionOf(d->entry), &size);
    }
    return block ? DrawContextData(key, dc, rect, block, size) : -2;
}

namespace {

constexpr int32_t kDeclipperType = 193;

// The mirroring p to 240 - p is its own inverse, so the same test serves both directions of the
// conversion.
bool Reversed(CAudioEffect* effect, int32_t id) { return effect->GetEffectType() == kDeclipperType && id == 2; }

int32_t PositionOfValue(CAudioEffect* effect, int32_t id, float value, float minimum, float maximum)
{
    const float span = maximum - minimum;
    // An empty range would divide by zero; it counts as fraction 0 instead. For a range of 0 to
    // 10, the value 2.5 gives 0.25 * 240 + 0.5 = 60.5, cut to 60, or 180 when reversed.
    const double fraction = span != 0.0f ? (value - minimum) / span : 0.0;
    const auto p = static_cast<int32_t>(fraction * AFX_SLIDER_LAST + 0.5);
    return Reversed(effect, id) ? AFX_SLIDER_LAST - p : p;
}

} // namespace

void SetParameterFromSlider(CAudioEffect* effect, int32_t id, int32_t position, bool notify, bool clamp)
{
    float minimum = 0, maximum = 0, defaultValue = 0;
    if (!effect || effect->GetEffectType() == 3 ||
        !effect->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return;
    if (Reversed(effect, id))
        position = AFX_SLIDER_LAST - position;
    // The factor is 1/240, the inverse of PositionOfValue: position 60 in a range of 0 to 10 sets
    // 2.5. The position is not limited here; clamp is passed on to the effect.
    effect->SetParameterValueById(id, minimum + (maximum - minimum) * static_cast<float>(position) * 0.004166667f,
                                  notify, clamp);
}

int32_t GetSliderPosition(CAudioEffect* effect, int32_t id, char* nameOut, int nameSize)
{
    float minimum = 0, maximum = 0, defaultValue = 0;
    if (!effect || !effect->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return -1;
    const float value = effect->GetParameterValueById(id);
    // Asking for the position can change the effect: a value beyond a limit is set to that limit,
    // with notification.
    if (value > maximum) {
        effect->SetParameterValueById(id, maximum, true, false);
        return AFX_SLIDER_LAST;
    }
    if (value < minimum) {
        effect->SetParameterValueById(id, minimum, true, false);
        return 0;
    }
    if (nameOut && nameSize > 0) {
        const char* name = effect->GetParameterNameById(id);
        std::snprintf(nameOut, static_cast<size_t>(nameSize), "%s", name ? name : "");
    }
    return PositionOfValue(effect, id, value, minimum, maximum);
}

int32_t GetDefaultSliderPosition(CAudioEffect* effect, int32_t id)
{
    float minimum = 0, maximum = 0, defaultValue = 0;
    if (!effect || !effect->GetParameterRangeById(id, &minimum, &maximum, &defaultValue))
        return -1;
    return PositionOfValue(effect, id, defaultValue, minimum, maximum);
}
