/*
 * Moves a byte stream through one growing block of memory, keeps markers at positions in that
 * stream, and manages a set of channel pointers whose blocks are borrowed or its own. A writer
 * gets space from RequestBuffer, fills it, adds markers with AddMarkers and then commits with
 * ValidateBuffer. A reader takes blocks with GetDataPointer, asks GetMarkers about the latest one
 * and releases bytes with Invalidate. The offsets run oldest_, read_, write_ within the storage,
 * while validatedTotal_ and readTotal_ count along the stream and give markers their positions.
 * The channel buffer draws its own blocks from the aligned allocator at the top, whose failures
 * are remembered in two flags.
 */
#include "audiofx/AEDataBuffer.h"

#include "core/Logger.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

namespace {

constexpr size_t kAlign = 32;
// Both flags are shared by the whole program and stay set until ClearAudioBlockFailures, so a
// caller can make several calls and check once afterwards.
bool g_allocFailed = false;
bool g_freeFailed = false;

} // namespace

// Rounds the size up to a multiple of 32, because aligned_alloc wants a multiple of the alignment:
// 100 bytes become 131 / 32 * 32 = 128. A size of 0 gives null without counting as a failure.
void* AllocAudioBlock(size_t size)
{
    if (size == 0)
        return nullptr;
    void* block = std::aligned_alloc(kAlign, (size + kAlign - 1) / kAlign * kAlign);
    if (!block)
        g_allocFailed = true;
    return block;
}

void FreeAudioBlock(void* block, size_t size)
{
    if (!block)
        return;
    // A block without its size is a caller's mistake: kept, and noted.
    if (size == 0) {
        g_freeFailed = true;
        return;
    }
    std::free(block);
}

bool AudioBlockAllocationFailed() { return g_allocFailed; }
bool AudioBlockFreeFailed() { return g_freeFailed; }
void ClearAudioBlockFailures() { g_allocFailed = g_freeFailed = false; }

namespace {

struct MarkerTypeName {
    int32_t type;
    const char* name;
};
// Serves both directions, text to type and type to text.
constexpr MarkerTypeName kMarkerTypeNames[] = {
    {AE_MARKER_DATA_END, "Data end"}, {AE_MARKER_LOOP_END, "Loop end"}, {AE_MARKER_BEAT, "Beat"},
    {AE_MARKER_QUARTER, "Quar"},      {AE_MARKER_BAR, "Bar"},
};

} // namespace

// The flag for a named marker wins over the text. Otherwise the whole name must match a table
// entry, ignoring case; failing that, "Bar" anywhere in it is enough, so "Bar 12" is a bar marker
// while "Beat 2" is none.
int32_t GetMarkerTypeFromProjectMarker(const MarkerListEntry& marker)
{
    constexpr uint32_t kNamedMarker = 0x4000;
    if (marker.mle_Flags & kNamedMarker)
        return AE_MARKER_NAMED;
    const char* name = marker.mle_Name;
    if (!name[0])
        return AE_MARKER_NONE;
    for (const MarkerTypeName& t : kMarkerTypeNames)
        if (strcasecmp(name, t.name) == 0)
            return t.type;
    return strcasestr(name, "Bar") ? AE_MARKER_BAR : AE_MARKER_NONE;
}

// Gives null for a type that is neither named nor in the table, so the result needs a check before
// use.
const char* GetMarkerTypeName(const TAEMarker& marker)
{
    if (marker.type == AE_MARKER_NAMED)
        return marker.name;
    for (const MarkerTypeName& t : kMarkerTypeNames)
        if (marker.type == t.type)
            return t.name;
    return nullptr;
}

// The size merely reserves storage ahead of time. With 0 or less the buffer starts empty and the
// first RequestBuffer grows it.
CAEDataBuffer::CAEDataBuffer(int32_t size)
{
    if (size > 0)
        Grow(size);
}

// False, with the buffer emptied, when the storage can't be had.
bool CAEDataBuffer::Grow(int64_t size)
{
    if (size > INT32_MAX) {
        Reset();
        return false;
    }
    try {
        storage_.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        Reset();
        return false;
    }
    return true;
}

CAEDataBuffer::~CAEDataBuffer() = default;

// After the move the held bytes start at offset 0. Growth can also relocate the storage, so
// pointers handed out earlier must not be used after a call that lands here.
bool CAEDataBuffer::MakeRoom(int32_t length)
{
    // Move the held bytes to the front, growing the storage when they and
    // the new ones do not fit.
    const int32_t held = Held();
    if (oldest_ > 0) {
        std::memmove(storage_.data(), storage_.data() + oldest_, static_cast<size_t>(held));
        read_ -= oldest_;
        write_ -= oldest_;
        oldest_ = 0;
        // The last block's address no longer matches its bytes, so GetMarkers and SetReadPosition
        // must refuse it.
        lastBlock_ = nullptr;
        lastBlockLength_ = 0;
    }
    return Size() - write_ >= length || Grow(static_cast<int64_t>(held) + length);
}

// Returns the write position with at least `length` bytes behind it, or null. Nothing is committed
// until ValidateBuffer. With 1000 bytes of storage and 100 held at offset 300, a request for 700
// finds 600 free behind offset 400; moving the held bytes to the front frees 900, so no growth is
// needed.
uint8_t* CAEDataBuffer::RequestBuffer(int32_t length, int32_t sizeHint)
{
    if (length <= 0)
        return nullptr;
    // The hint sizes a growth, except while a count is running.
    const bool counted = Counting() && count_ != 0;
    const int32_t wanted = sizeHint > length && !counted ? sizeHint : length;
    // With nothing held, going back to offset 0 regains the whole storage without moving bytes.
    // The stream totals stay as they are.
    if (Held() == 0)
        oldest_ = read_ = write_ = 0;
    if (Size() - write_ < length && !MakeRoom(wanted))
        return nullptr;
    requested_ = Size() - write_;
    return storage_.data() + write_;
}

// Commits bytes written at the pointer from RequestBuffer and returns how many were taken. The
// pointer must still be the write position, so one that was already committed, or that was left
// behind by a move, gives 0. Fewer bytes than requested may be committed.
int32_t CAEDataBuffer::ValidateBuffer(const uint8_t* pointer, int32_t length)
{
    if (storage_.empty() || pointer != storage_.data() + write_)
        return 0;
    const int32_t room = Size() - write_;
    if (length > room) {
        TracePrintf(
            "CAEDataBuffer::ValidateBuffer error: you can not validate more bytes than you have requested "
            "previously, check your code for buffer overflow!\n");
        length = room;
    }
    write_ += length;
    validatedTotal_ += length;
    if (Counting())
        count_ += length;
    return length;
}

// Returns 0 when all bytes went in, -3 for a null source or a length of 0 or less, and -2 when no
// room could be had.
int CAEDataBuffer::WriteData(const void* source, int32_t length)
{
    if (!source || length <= 0)
        return -3;
    uint8_t* target = RequestBuffer(length, 0);
    if (!target)
        return -2;
    std::memcpy(target, source, static_cast<size_t>(length));
    return ValidateBuffer(target, length) == length ? 0 : -2;
}

// Hands out exactly `length` unread bytes or none at all; a short supply sets status bit 0x8,
// which Rewind clears. The bytes stay held after reading, until Invalidate releases them. The
// block is remembered for GetMarkers and SetReadPosition.
const uint8_t* CAEDataBuffer::GetDataPointer(int32_t length)
{
    if (storage_.empty())
        return nullptr;
    if (length <= 0) {
        TracePrintf("CAEDataBuffer::GetDataPointer warning: zero length buffer requested\n");
        return nullptr;
    }
    if (Unread() < length) {
        status_ |= 0x8;
        lastBlock_ = nullptr;
        lastBlockLength_ = 0;
        return nullptr;
    }
    const uint8_t* block = storage_.data() + read_;
    read_ += length;
    readTotal_ += length;
    lastBlock_ = block;
    lastBlockLength_ = length;
    return block;
}

// Looks again at the oldest held bytes, as far as they have been fetched already, without moving
// the read position.
const uint8_t* CAEDataBuffer::GetPreviewPointer(int32_t length)
{
    if (Fetched() < length) {
        TracePrintf(
            "CAEDataBuffer::GetPreviewPointer error: %d bytes preview data requested but only %d bytes "
            "available\n",
            length, Fetched());
        return nullptr;
    }
    return storage_.data() + oldest_;
}

// Releases the oldest `length` bytes, scaled by `factor`, and returns the number released. A
// negative length releases exactly what has been fetched; a larger one than is held is cut to what
// is held.
int32_t CAEDataBuffer::Invalidate(int32_t length, double factor, int32_t blockAlign)
{
    if (storage_.empty())
        return 0;
    // Stream position of the oldest held byte before the release. The markers dropped below lie
    // before it, so those of the bytes released now stay until a later call, unless the buffer
    // runs empty.
    const int32_t oldestPosition = validatedTotal_ - Held();
    oldestPosition_ = oldestPosition;
    blockAlign = std::max(1, blockAlign);
    if (std::fabs(factor - 1.0) > 1e-6 && length > 0) {
        // Rounds to whole blocks and carries the rest over, so that rounding does not add up. With
        // factor 1.5, length 10 and blockAlign 4, x is 15: 12 bytes go and 3 remain. The next such
        // call has x = 18, releases 16 and keeps 2.
        const double x = factor * length + remainder_;
        length = blockAlign * static_cast<int32_t>(std::trunc(x / blockAlign));
        remainder_ = x - length;
    }
    int32_t result = length < 0 ? Fetched() : std::min(Held(), length);
    const int32_t over = result - Fetched();
    if (over > 0 && length > 0) {
        if (std::fabs(factor - 1.0) <= 1e-6 || over > blockAlign) {
            TracePrintf(
                "CAEDataBuffer::Invalidate warning: some of the data you are about to invalidate has not "
                "been read until now\n");
        } else {
            TracePrintf(
                "CAEDataBuffer::Invalidate warning: one sample of the data you are about to invalidate has "
                "not been read until now\nthis might be caused by rounding problems, but you should check "
                "your effect\n");
            // An excess of at most one block under a scaling factor is put down to rounding, and
            // one block is kept back for the reader.
            if (result > blockAlign)
                result -= blockAlign;
        }
    }
    oldest_ += result;
    // Releasing unread bytes drags the read position along, so it never falls behind oldest_.
    read_ = std::max(read_, oldest_);
    lastBlock_ = nullptr;
    lastBlockLength_ = 0;
    newestPosition_ = validatedTotal_ - Held();
    std::erase_if(markers_, [&](const TAEMarker& m) { return m.position < oldestPosition; });
    if (Held() == 0) {
        // The stream starts again at 0: markers of the released bytes go, and
        // any placed at or past the end move with the new start.
        std::erase_if(markers_, [&](const TAEMarker& m) { return m.position < validatedTotal_; });
        for (TAEMarker& m : markers_)
            m.position -= validatedTotal_;
        // An end that has already been passed becomes negative here; GetMarkers then reports it at
        // offset 0 of the next block.
        pendingEnd_.position -= validatedTotal_;
        validatedTotal_ = 0;
        readTotal_ = 0;
        oldest_ = read_ = write_ = 0;
    }
    return result;
}

// Makes the fetched but unreleased bytes readable again and returns their number. GetMarkers
// answers 0 until a new block is fetched.
int32_t CAEDataBuffer::Rewind()
{
    const int32_t fetched = Fetched();
    read_ = oldest_;
    lastBlock_ = nullptr;
    lastBlockLength_ = 0;
    status_ = (status_ & ~0x8u) | 0x4u;
    return fetched;
}

// Stores markers whose positions count from the start of the block being written, and returns how
// many were taken. It must run before ValidateBuffer for that block, since the commit moves both
// write_ and validatedTotal_, the base of the positions.
int32_t CAEDataBuffer::AddMarkers(const uint8_t* writePointer, const TAEMarker* markers, int32_t count, double factor)
{
    if (!writePointer || !markers || count <= 0 || writePointer != storage_.data() + write_)
        return 0;
    int64_t base = validatedTotal_;
    // Brings the base to the scale of the incoming positions: with 1000 bytes committed and factor
    // 0.5 the base is 2000, and a marker at 10 is stored at 2010.
    if (std::fabs(factor - 1.0) > 1e-6 && std::fabs(factor) > 1e-6)
        base = std::llround(base / factor);
    // Three separate orders are kept: the types with one of the low three bits set, the bars and
    // the quarters. A marker not beyond the last of its own order is dropped as a repeat, apart
    // from the ties allowed below. Named markers are taken at any position.
    int64_t lastKind = -1, lastBar = -1, lastQuarter = -1;
    int32_t lastKindType = 0;
    for (const TAEMarker& m : markers_) {
        if (m.type & 7) {
            lastKind = m.position;
            lastKindType = m.type;
        }
        if (m.type == AE_MARKER_BAR)
            lastBar = m.position;
        if (m.type == AE_MARKER_QUARTER)
            lastQuarter = m.position;
    }
    // Nothing may follow a data end.
    if (lastKindType == AE_MARKER_DATA_END)
        return 0;
    int32_t taken = 0;
    for (int32_t i = 0; i < count; ++i) {
        TAEMarker m = markers[i];
        m.position += base;
        bool take;
        if (m.type & 7) {
            // At an equal position a beat may follow another kind, but another kind may follow a
            // beat only once this call has taken two markers.
            take = m.position > lastKind ||
                   (m.position == lastKind &&
                    ((m.type == AE_MARKER_BEAT && lastKindType != AE_MARKER_BEAT) ||
                     (m.type != AE_MARKER_BEAT && lastKindType == AE_MARKER_BEAT && taken >= 2)));
        } else if (m.type == AE_MARKER_BAR) {
            take = m.position > lastBar;
        } else if (m.type == AE_MARKER_QUARTER) {
            take = m.position > lastQuarter;
        } else {
            take = m.type == AE_MARKER_NAMED;
        }
        if (!take || (m.type == AE_MARKER_DATA_END && hasPendingEnd_))
            continue;
        markers_.push_back(m);
        ++taken;
        if (m.type & 7) {
            lastKind = m.position;
            lastKindType = m.type;
        } else if (m.type == AE_MARKER_BAR) {
            lastBar = m.position;
        } else if (m.type == AE_MARKER_QUARTER) {
            lastQuarter = m.position;
        }
        if (m.type == AE_MARKER_DATA_END)
            break;
    }
    return taken;
}

// Delivers the markers of the last fetched block, with positions relative to its start. After two
// reads of 400 bytes the window is 400 to 800, so a marker at 500 comes out as 100. The result
// counts all matches, even beyond `capacity`; a null `out` therefore just counts, and a larger
// result than the capacity means that some were left out.
int32_t CAEDataBuffer::GetMarkers(const uint8_t* blockPointer, TAEMarker* out, int32_t capacity)
{
    if (!lastBlock_)
        return 0;
    if (blockPointer != lastBlock_) {
        TracePrintf("CAEDataBuffer::GetMarkers: only markers belonging to the last data buffer can be provided\n");
        return 0;
    }
    const int64_t from = std::max(0, readTotal_ - lastBlockLength_);
    const int64_t to = readTotal_;
    if (out && capacity > 0)
        std::memset(out, 0, sizeof(TAEMarker) * static_cast<size_t>(capacity));
    int32_t found = 0;
    bool endGiven = false;
    // Starting as given when no end is pending keeps emitPending from sending a stale one. A
    // stored data end that was already emitted suppresses it too.
    bool pendingGiven = !hasPendingEnd_;
    auto emit = [&](const TAEMarker& m, int64_t position) {
        if (out && found < capacity) {
            out[found] = m;
            out[found].position = position;
        }
        ++found;
        endGiven = endGiven || m.type == AE_MARKER_DATA_END;
    };
    auto emitPending = [&] {
        if (!pendingGiven && !endGiven)
            emit(pendingEnd_, std::max<int64_t>(0, pendingEnd_.position - from));
        pendingGiven = true;
    };
    // The stream ended before this block: its end comes first.
    if (!pendingGiven && pendingEnd_.position < from)
        emitPending();
    for (const TAEMarker& m : markers_) {
        if (m.position < from || m.position >= to)
            continue;
        // Slips the pending end in ahead of the first marker at or behind it, which keeps the
        // output in order.
        if (!pendingGiven && m.position >= pendingEnd_.position)
            emitPending();
        emit(m, m.position - from);
    }
    if (!pendingGiven && pendingEnd_.position < to)
        emitPending();
    return found;
}

// Moves the read position back into the last fetched block; a pointer outside it gives -3. The
// stream count goes back by `length`, so that must be the number of bytes being returned to the
// reader.
int CAEDataBuffer::SetReadPosition(const uint8_t* pointer, int32_t length)
{
    if (!pointer)
        return -8;
    if (storage_.empty())
        return -4;
    if (!lastBlock_ || pointer < lastBlock_ || pointer >= lastBlock_ + lastBlockLength_)
        return -3;
    const auto start = lastBlock_;
    read_ = static_cast<int32_t>(pointer - storage_.data());
    lastBlock_ = pointer;
    lastBlockLength_ = static_cast<int32_t>(pointer - start);
    readTotal_ = std::max(0, readTotal_ - length);
    return 0;
}

// Gives up the bytes but keeps totals, markers and the rounding remainder. Clear is the one that
// also starts a new stream.
void CAEDataBuffer::Reset()
{
    storage_.clear();
    storage_.shrink_to_fit();
    oldest_ = read_ = write_ = 0;
    lastBlock_ = nullptr;
    lastBlockLength_ = 0;
}

void CAEDataBuffer::Clear()
{
    Reset();
    validatedTotal_ = readTotal_ = 0;
    remainder_ = 0.0;
    markers_.clear();
    hasPendingEnd_ = false;
    countingFlags_ = 0;
    count_ = -1;
    oldestPosition_ = newestPosition_ = 0;
}

// Sets an end apart from the stored markers, whatever type was passed in; null cancels it. While
// one is pending, AddMarkers skips data ends.
void CAEDataBuffer::SetPendingEndMarker(const TAEMarker* marker)
{
    hasPendingEnd_ = marker != nullptr;
    if (marker) {
        pendingEnd_ = *marker;
        pendingEnd_.type = AE_MARKER_DATA_END;
    }
}

void CAEDataBuffer::StartCounting()
{
    oldestPosition_ = validatedTotal_ - Held();
    count_ = 0;
    countingFlags_ |= kCountingOn;
}

// A count of -1 means that none is running; GetCount also gives it while the storage is empty.
void CAEDataBuffer::StopCounting()
{
    count_ = -1;
    countingFlags_ &= ~kCountingOn;
    status_ &= ~kCountingOn;
}

int32_t CAEDataBuffer::GetCount() const { return storage_.empty() ? -1 : count_; }

// A null pointer asks for a zeroed block of the buffer's own, anything else is borrowed and not
// freed here. An occupied slot is refused, so RemoveChannel has to come first.
bool CAEMultiChannelBuffer::SetChannel(int index, void* pointer, int32_t length)
{
    if (index < 0 || index >= kChannels || channels_[index])
        return false;
    const bool owned = !pointer;
    if (owned) {
        if (length <= 0)
            return false;
        Owned& o = owned_[index];
        // A block left from earlier use is kept when it is large enough, so its size can exceed
        // the channel length.
        if (o.size < length) {
            FreeAudioBlock(o.block, static_cast<size_t>(o.size));
            o.block = AllocAudioBlock(static_cast<size_t>(length));
            o.size = o.block ? length : 0;
        }
        if (!o.block)
            return false;
        std::memset(o.block, 0, static_cast<size_t>(length));
        pointer = o.block;
    }
    // Channel 0 of the buffer's own sets the length the others follow.
    if (count_ == 0 || (owned && index == 0))
        length_ = length;
    else if (owned ? length != length_ : length < length_)
        return false;
    channels_[index] = pointer;
    ++count_;
    return true;
}

// Empties the slot and returns its pointer. A block of the buffer's own stays in owned_ for reuse,
// so the caller must not free it.
void* CAEMultiChannelBuffer::RemoveChannel(int index)
{
    if (index < 0 || index >= kChannels || !channels_[index])
        return nullptr;
    void* p = channels_[index];
    channels_[index] = nullptr;
    // With the last channel gone, the next one may set a new length.
    if (--count_ == 0)
        length_ = 0;
    return p;
}

// An own block reports its full size, a borrowed one just the common length, as nothing more is
// known about it.
int32_t CAEMultiChannelBuffer::ChannelCapacity(int index) const
{
    if (index < 0 || index >= kChannels || !channels_[index])
        return 0;
    return channels_[index] == owned_[index].block ? owned_[index].size : length_;
}

void* CAEMultiChannelBuffer::GetChannel(int index, int32_t minimumLength) const
{
    if (index < 0 || index >= kChannels || !channels_[index])
        return nullptr;
    return minimumLength > 0 && minimumLength > ChannelCapacity(index) ? nullptr : channels_[index];
}

// A channel counts when it has all the given bits; flags of 0 count every channel set.
int CAEMultiChannelBuffer::CountChannels(uint32_t flags) const
{
    if (flags == 0)
        return count_;
    int n = 0;
    for (int i = 0; i < kChannels; ++i) {
        if (channels_[i] && (flags_[i] & flags) == flags) {
            ++n;
            if (flags & CHANNEL_COUNT_FIRST)
                break;
        }
    }
    return n;
}

bool CAEMultiChannelBuffer::HasChannelFlags(int index, uint32_t flags) const
{
    return index >= 0 && index < kChannels && (flags_[index] & flags) == flags;
}

void CAEMultiChannelBuffer::SetChannelFlags(int index, uint32_t flags)
{
    if (index >= 0 && index < kChannels)
        flags_[index] = flags;
}

void* CAEMultiChannelBuffer::TakeExtra(bool clear)
{
    void* extra = extra_;
    if (clear)
        extra_ = nullptr;
    return extra;
}

void CAEMultiChannelBuffer::ZeroChannels(int32_t length)
{
    for (void* c : channels_)
        if (c)
            std::memset(c, 0, static_cast<size_t>(std::min(length, length_)));
}

// Forgets the channels without freeing anything: own blocks wait in owned_ for the next
// SetChannel, and borrowed pointers and the extra stay with whoever owns them.
void CAEMultiChannelBuffer::ResetChannels()
{
    for (void*& c : channels_)
        c = nullptr;
    for (uint32_t& f : flags_)
        f = 0;
    count_ = 0;
    length_ = 0;
    extra_ = nullptr;
}

void CAEMultiChannelBuffer::FreeOwnedChannels()
{
    for (int i = 0; i < kChannels; ++i) {
        Owned& o = owned_[i];
        // A channel taking the block must not outlive it.
        if (o.block && channels_[i] == o.block)
            RemoveChannel(i);
        FreeAudioBlock(o.block, static_cast<size_t>(o.size));
        // Clearing the record lets a later SetChannel allocate afresh and makes a second call
        // harmless.
        o = Owned{};
    }
}
