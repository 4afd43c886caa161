// CAEDataBuffer: the FIFO of audio bytes between an effect's calculation and
// its caller, for effects that do not produce exactly what they consume
// (latency, look-ahead, time-stretching). The calculation requests room,
// writes and validates; the caller fetches contiguous blocks and releases
// what it consumed. Beat markers travel with the data at absolute stream
// positions. The held bytes stay one contiguous run: room is made by
// moving them to the front of the storage, or by growing it.
// CAEMultiChannelBuffer holds up to 32 channel pointers of one length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A marker, copied as a whole: type, stream position in bytes, the name of
// a type-32 marker at byte 32; the other bytes belong to the producer.
struct TAEMarker {
    int32_t type;
    int32_t reserved;
    int64_t position;
    int32_t value;
    uint8_t producer[12];
    char name[30];
    uint8_t producerTail[98];
};
static_assert(sizeof(TAEMarker) == 160 && offsetof(TAEMarker, position) == 8 && offsetof(TAEMarker, name) == 32);

constexpr int32_t AE_MARKER_BEAT = 1;
constexpr int32_t AE_MARKER_DATA_END = 2;
constexpr int32_t AE_MARKER_LOOP_END = 4;
constexpr int32_t AE_MARKER_BAR = 8;
constexpr int32_t AE_MARKER_QUARTER = 16;
constexpr int32_t AE_MARKER_NAMED = 32;
constexpr int32_t AE_MARKER_NONE = 0x8000;

struct MarkerListEntry;
// The marker type a project marker carries to the effects: 32 for a named
// marker (flag 0x4000), else by its name; AE_MARKER_NONE for no type.
int32_t GetMarkerTypeFromProjectMarker(const MarkerListEntry& marker);
// The name shown for a marker: its own for type 32, null for an unknown type.
const char* GetMarkerTypeName(const TAEMarker& marker);

// Aligned blocks of the framework (32 bytes); null for a size of 0.
void* AllocAudioBlock(size_t size);
// A block with a size of 0 is not freed: the free-failure flag is set.
void FreeAudioBlock(void* block, size_t size);
// Whether an allocation, or a free, of these blocks ever failed.
bool AudioBlockAllocationFailed();
bool AudioBlockFreeFailed();
void ClearAudioBlockFailures();

class CAEDataBuffer {
public:
    explicit CAEDataBuffer(int32_t size = 0);
    ~CAEDataBuffer();
    CAEDataBuffer(const CAEDataBuffer&) = delete;
    CAEDataBuffer& operator=(const CAEDataBuffer&) = delete;

    // At least `length` contiguous free bytes behind the held ones, or null.
    uint8_t* RequestBuffer(int32_t length, int32_t sizeHint);
    // Validates bytes written at the write position; returns the count.
    int32_t ValidateBuffer(const uint8_t* pointer, int32_t length);
    // 0, -3 for no source or no length, -2 when room or validation fell short.
    int WriteData(const void* source, int32_t length);
    // `length` contiguous unread bytes, or null (an underrun: status bit 3).
    const uint8_t* GetDataPointer(int32_t length);
    // The oldest `length` fetched bytes, or null.
    const uint8_t* GetPreviewPointer(int32_t length);
    // Releases the oldest bytes; with a factor the length is scaled and the
    // fraction carried to the next call. Returns the bytes released.
    int32_t Invalidate(int32_t length, double factor = 1.0, int32_t blockAlign = 1);
    int32_t Rewind();
    // Gives back the tail of the last block from `pointer` on (`length`
    // bytes): they are read again. -3 when the pointer is not in that block.
    int SetReadPosition(const uint8_t* pointer, int32_t length);
    int32_t AddMarkers(const uint8_t* writePointer, const TAEMarker* markers, int32_t count, double factor);
    // The markers of the last block, positions from its start; the count may
    // exceed the capacity. A pending data-end marker goes out with them.
    int32_t GetMarkers(const uint8_t* blockPointer, TAEMarker* out, int32_t capacity);
    // A data-end marker held back at an absolute stream position; it stops
    // data-end markers from the calculation. Null clears it.
    void SetPendingEndMarker(const TAEMarker* marker);
    // Counts the bytes validated from now on; the count is -1 while off.
    void StartCounting();
    void StopCounting();
    int32_t GetCount() const;
    void ClearCountingFlags(uint32_t bits) { countingFlags_ &= ~bits; }
    void Reset();
    void Clear();

    int32_t Held() const { return write_ - oldest_; }
    int32_t Unread() const { return write_ - read_; }
    int32_t Fetched() const { return read_ - oldest_; }
    int32_t Size() const { return static_cast<int32_t>(storage_.size()); }
    uint32_t Status() const { return status_; }
    int32_t ValidatedTotal() const { return validatedTotal_; }
    // Stream positions of the oldest byte held, before and after the last Invalidate.
    int32_t OldestPosition() const { return oldestPosition_; }
    int32_t NewestPosition() const { return newestPosition_; }

    static constexpr uint32_t kCountingOn = 0x4;

private:
    bool Counting() const { return (countingFlags_ & kCountingOn) != 0; }

    bool MakeRoom(int32_t length);
    bool Grow(int64_t size);

    std::vector<uint8_t> storage_;
    int32_t oldest_ = 0; // offsets into storage_
    int32_t read_ = 0;
    int32_t write_ = 0;
    const uint8_t* lastBlock_ = nullptr;
    int32_t lastBlockLength_ = 0;
    int32_t validatedTotal_ = 0;
    int32_t readTotal_ = 0;
    int32_t requested_ = 0;
    uint32_t status_ = 1;
    double remainder_ = 0.0;
    std::vector<TAEMarker> markers_;
    bool hasPendingEnd_ = false;
    TAEMarker pendingEnd_{};
    int32_t oldestPosition_ = 0;
    int32_t newestPosition_ = 0;
    uint32_t countingFlags_ = 0;
    int32_t count_ = -1;
};

class CAEMultiChannelBuffer {
public:
    static constexpr int kChannels = 32;
    CAEMultiChannelBuffer() = default;
    ~CAEMultiChannelBuffer() { FreeOwnedChannels(); }
    CAEMultiChannelBuffer(const CAEMultiChannelBuffer&) = delete;
    CAEMultiChannelBuffer& operator=(const CAEMultiChannelBuffer&) = delete;

    // Owned zeroed block of `length` bytes when pointer is null; returns whether the count grew.
    bool SetChannel(int index, void* pointer, int32_t length);
    void* RemoveChannel(int index);
    void* GetChannel(int index, int32_t minimumLength) const;
    // The channels present whose flag word holds all of `flags` (0: all);
    // with CHANNEL_COUNT_FIRST in the request the count stops at the first.
    int CountChannels(uint32_t flags = 0) const;
    bool HasChannelFlags(int index, uint32_t flags) const;
    void SetChannelFlags(int index, uint32_t flags);
    // A pointer handed along with the channels; TakeExtra(true) takes it out.
    void SetExtra(void* extra) { extra_ = extra; }
    void* TakeExtra(bool clear);
    int32_t ChannelLength() const { return length_; }

    static constexpr uint32_t CHANNEL_COUNT_FIRST = 0x2;
    // The bytes a channel can take: its owned block's size, else the common length.
    int32_t ChannelCapacity(int index) const;
    void ZeroChannels(int32_t length);
    void ResetChannels();
    void FreeOwnedChannels();

private:
    void* channels_[kChannels]{};
    int count_ = 0;
    int32_t length_ = 0;
    uint32_t flags_[kChannels]{};
    void* extra_ = nullptr;
    struct Owned {
        void* block = nullptr;
        int32_t size = 0;
    } owned_[kChannels];
};
