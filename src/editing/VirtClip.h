// The virtual clip: a private scratch arrangement in which material is
// assembled with the ordinary import before it goes into a real
// arrangement, and the placements that copy or move its objects there
// (paste, insert with room made, overwrite, replace, fill a template slot).
// The clip project is made on first use and closed as soon as nobody uses
// the clip, so its objects never stay behind in the model.
#pragma once

#include "platform/win32/Errors.h"
#include "platform/win32/Sync.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct ProjektInfo;
struct SampleInfo;
struct PlayListEntry;
class IAddFileToArrangement;
class CLoggerRegistryItem;

// The log channel of adding files to an arrangement, shared by the virtual
// clip and the insert modes.
CLoggerRegistryItem& InsertModeLogChannel();

// Flags of IAddFileToArrangement::Add and the placements.
constexpr uint32_t ADDF_SHIFT = 0x0001;
constexpr uint32_t ADDF_CTRL = 0x0002;
constexpr uint32_t ADDF_ALT = 0x0004;
constexpr uint32_t ADDF_NO_UNDO = 0x0008;
constexpr uint32_t ADDF_NO_REDRAW = 0x0010;
constexpr uint32_t ADDF_NO_SPLIT = 0x0020;
constexpr uint32_t ADDF_NO_LENGTH_QUESTION = 0x0040;
constexpr uint32_t ADDF_INDEX = 0x0080;
constexpr uint32_t ADDF_NEAREST_START = 0x0100;
constexpr uint32_t ADDF_SELECTED_SLOT_MEMBER = 0x0200;
constexpr uint32_t ADDF_IMPORT_8000 = 0x0800;
constexpr uint32_t ADDF_KEEP_SELECTED_MEMBERS = 0x1000;
constexpr uint32_t ADDF_BEHIND_SLOT = 0x2000;
constexpr uint32_t ADDF_KEEP_END = 0x4000;

// Results of the template slots.
constexpr HRESULT E_NO_PLACE_HOLDER = static_cast<HRESULT>(0x80041000u);
constexpr HRESULT E_SELECT_PARTS = static_cast<HRESULT>(0x80042000u);

struct AddFileInfo {
    std::string FileName;
    int32_t Start = -1; // first sample of the file to use, -1 from its start
    int32_t End = -1;   // end sample of the file to use, -1 to its end
};

struct SourceRangeInfo {
    ProjektInfo* SourceProjekt = nullptr;
    ProjektInfo* PartnerProjekt = nullptr;
    int32_t Start = 0;
    int32_t End = 0;
};

class CVirtClip {
public:
    CVirtClip() = default;
    ~CVirtClip() { Close(); }
    CVirtClip(const CVirtClip&) = delete;
    CVirtClip& operator=(const CVirtClip&) = delete;

    // The project whose track count, kind, rate and bits the clip takes;
    // null: the current project.
    void SetModelProjekt(ProjektInfo* model) { m_Model = model; }

    ProjektInfo* GetProjekt();
    void Close();
    void Release();
    // Takes a reference; false without clip project.
    bool Acquire();

    PlayListEntry* ImportFile(const char* path, int32_t position, int32_t track, uint32_t importFlags);
    HRESULT AddFile(const AddFileInfo& info, int32_t position, int32_t track, uint32_t importFlags);
    HRESULT AddFiles(const std::vector<std::string>& files);
    HRESULT AddProjects(const std::vector<ProjektInfo*>& arrangements);
    int32_t GetUsedTrackCount();
    int32_t Length();

    HRESULT Paste(ProjektInfo* target, int32_t position, int32_t firstTrack);
    HRESULT PasteMoving(ProjektInfo* target, int32_t position, int32_t firstTrack);
    HRESULT PasteAtFreePlace(ProjektInfo* target, int32_t position, int32_t track, uint32_t flags);
    HRESULT InsertRange(ProjektInfo* target, int32_t position, int32_t track);
    HRESULT InsertTracks(ProjektInfo* target, int32_t position, int32_t track, bool linked);
    HRESULT Overwrite(ProjektInfo* target, int32_t position, int32_t track);
    HRESULT FindObjectToReplace(PlayListEntry** object, SampleInfo** track, ProjektInfo* target, int32_t position,
                                int32_t trackIndex, uint32_t flags);
    HRESULT ReplaceAt(ProjektInfo* target, int32_t position, int32_t track, uint32_t flags);
    HRESULT Replace(PlayListEntry* old, SampleInfo* oldTrack, ProjektInfo* target, uint32_t flags);
    HRESULT ReplaceSelectedObjects(IAddFileToArrangement* adder, PlayListEntry* first, SampleInfo* track,
                                   ProjektInfo* target, uint32_t flags);
    HRESULT AppendObjectSection(PlayListEntry* object, int32_t from, int32_t to);

    // Template slots.
    HRESULT ReplaceSlot(PlayListEntry* member, SampleInfo* track, ProjektInfo* templ, uint32_t flags);
    HRESULT ReplaceSlotAt(ProjektInfo* templ, int32_t position, int32_t track, uint32_t flags);
    HRESULT ReplaceFirstSelectedSlot(ProjektInfo* templ, uint32_t flags);

    int32_t References() const { return m_RefCount; }

private:
    // A copy of the clip's first object (and its partner) stays behind the
    // one a replacement takes.
    void KeepCopyOfMaterial();
    HRESULT PlaceRange(ProjektInfo* target, int32_t track, int32_t* first, int32_t* last);
    void FitReplacement(PlayListEntry* n, SampleInfo* clipTrack, ProjektInfo* target, int32_t start, int32_t end,
                        uint32_t flags);

    volatile LONG m_RefCount = 0;
    ProjektInfo* m_Clip = nullptr;
    ProjektInfo* m_Model = nullptr;
};

HRESULT AddFilesToClip(CVirtClip* clip, const SourceRangeInfo& range);
HRESULT GetUsedTrackRange(ProjektInfo* project, int32_t* first, int32_t* last);
HRESULT FitTrackRange(ProjektInfo* target, int32_t first, int32_t last, int32_t* outFirst, int32_t* outLast);
HRESULT ReplaceObjectWithFile(IAddFileToArrangement* adder, PlayListEntry* object, SampleInfo* track,
                              ProjektInfo* target, const AddFileInfo& info, uint32_t flags);
std::string GetObjectSourcePath(const PlayListEntry* object);
PlayListEntry* FindObjectBySourcePath(ProjektInfo* project, const std::string& path, SampleInfo** track);
// The end of the track's last object that is not parked; 0 for none.
int32_t GetTrackEndTime(SampleInfo* track);
// The start of object number `position` on the track (ADDF_INDEX), the end
// of the track when it has no such object, 0 without track.
void ResolveObjectIndexPosition(ProjektInfo* project, int32_t* position, int32_t track, uint32_t flags);
// The project end and range, the undo snapshot and the redraw at the end of
// an add, as the flags ask.
void FinishAddToArrangement(ProjektInfo* project, uint32_t flags);
