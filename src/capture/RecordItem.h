// One recording of a capture component: when and how it was made, the main
// file, a few texts and the physical files written, each with the scene
// markers found in it. Items travel between the capture dialog, the TV
// recorder and the DV recording through IZQRecordItem; their creators fill
// the base information directly.
#pragma once

#include "platform/com/RefCounted.h"
#include "platform/mfc/Collections.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
    uint32_t reserved;
    char text1[256];
    char text2[512];
    char text3[256];
    char text4[256];
    uint16_t tail;
};
static_assert(sizeof(RecordItemBaseInfo) == 2088);
static_assert(offsetof(RecordItemBaseInfo, freeSpace) == 536 && offsetof(RecordItemBaseInfo, reserved) == 800);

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

// One file written for a record item and the scene markers found in it,
// which it owns.
struct CPhysFile {
    CPhysFile(uint32_t value, std::string path) : value(value), path(std::move(path)) {}
    ~CPhysFile();
    CPhysFile(const CPhysFile&) = delete;
    CPhysFile& operator=(const CPhysFile&) = delete;

    uint32_t value; // chosen by the creator
    std::string path;
    CList<SceneMarkerInfo*> markers;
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

// Made with the creator's reference; the last Release destroys it with
// its files and their markers.
class RecordItem final : public RefCounted<IZQRecordItem>, public RecordItemBaseInfo {
public:
    RecordItem();

    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetInfo(RecordItemInfo* info) override;
    HRESULT GetBaseInfo(RecordItemBaseInfo** base) override;
    HRESULT SetFlag4() override;
    HRESULT AddPhysFile(const char* path, uint32_t value) override;
    HRESULT RemoveAllPhysFiles() override;
    HRESULT UpdateFileFlag() override;
    HRESULT GetStart(uint32_t* start) override;
    HRESULT GetEnd(uint32_t* end) override;

    const CList<CPhysFile*>& PhysFiles() const { return m_files; }

private:
    ~RecordItem() override;
    bool HasRange() const { return start < end && end != 0; }

    CList<CPhysFile*> m_files;
};
