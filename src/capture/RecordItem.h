// One recording of a capture component: when and how it was made, the main
// file, a few texts and the physical files written, each with the scene
// markers found in it. Items travel between the capture dialog, the TV
// recorder and the DV recording through IZQRecordItem; their creators fill
// the base information directly.
#pragma once

#include "tvcapture/RecordItemInterface.h"

#include "platform/com/RefCounted.h"
#include "platform/mfc/Collections.h"

#include <cstddef>
#include <cstdint>
#include <string>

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
