// The record item as the controllers see it: its base information and
// IZQRecordItem, through which the capture dialog, the TV recorder and the
// DV recording hand a recording to the controller that writes it
// (capture/RecordItem.h holds the item itself).
#pragma once

#include "platform/com/Com.h"

#include <cstddef>
#include <cstdint>

// The first eight fields of RecordItemBaseInfo, as GetInfo copies them.
struct RecordItemInfo {
    uint32_t start;
    uint32_t end;
    uint32_t flags;
    char filePath[260];
    char secondPath[260];
    uint32_t recordFlags;
    uint64_t freeSpace;
    char title[256];
};
static_assert(sizeof(RecordItemInfo) == 800);

struct RecordItemBaseInfo {
    // The creator's two boundaries of the recording (tape positions of a
    // DV recording, the TV recorder's scheduled start and end).
    uint32_t start;
    uint32_t end;
    uint32_t flags; // RECORD_ITEM_* below
    char filePath[260];
    char secondPath[260];
    uint32_t recordFlags; // what was recorded and what to do afterwards
    uint64_t freeSpace;   // bytes free on the recording's volume when the item was made
    char title[256];
    // Where the recording came from, as its creator marks it (the DV
    // controller sets bit 7); the added objects' media projects keep it.
    uint32_t sourceValue;
    char text1[256];
    char text2[512];
    char text3[256];
    char text4[256];
    uint16_t tail;
};
static_assert(sizeof(RecordItemBaseInfo) == 2088);
static_assert(offsetof(RecordItemBaseInfo, freeSpace) == 536 && offsetof(RecordItemBaseInfo, sourceValue) == 800);

// The flags word: a state in bits 0-1 (a DV recording: 0x11 recording,
// 0x12 done), bit 2 set by SetFlag4, bit 3 when physical files are listed.
constexpr uint32_t RECORD_ITEM_STATE_MASK = 0x3;
constexpr uint32_t RECORD_ITEM_FLAG4 = 0x4;
constexpr uint32_t RECORD_ITEM_HAS_FILES = 0x8;

// The 48-byte scene or file notification of the DV limiter, kept as it
// comes: the time in milliseconds at byte 32, the event type at byte 40.
struct SceneMarkerInfo {
    uint8_t bytes[48];
};

class IZQRecordItem : public IUnknown {
public:
    virtual HRESULT GetInfo(RecordItemInfo* info) = 0;
    // Sets *base to the item's live record when *base is null.
    virtual HRESULT GetBaseInfo(RecordItemBaseInfo** base) = 0;
    virtual HRESULT SetFlag4() = 0;
    virtual HRESULT AddPhysFile(const char* path, uint32_t value) = 0;
    virtual HRESULT RemoveAllPhysFiles() = 0;
    virtual HRESULT UpdateFileFlag() = 0;
    // The boundaries, only when start < end (unsigned) and end is not 0.
    virtual HRESULT GetStart(uint32_t* start) = 0;
    virtual HRESULT GetEnd(uint32_t* end) = 0;

protected:
    ~IZQRecordItem() = default;
};

// clang-format off
inline constexpr IID IID_IZQRecordItem = {0xB79C8B6C, 0x394A, 0x47A1, {0xA7, 0x77, 0xF4, 0x61, 0xAE, 0xAF, 0x1E, 0xB5}};
// clang-format on
