// Putting media into an arrangement from outside it: one small COM-style
// component per insert mode decides where the new material lands and what
// happens to the material already on the tracks (appended in free space,
// inserted with room made, written over, replacing an object, filling a
// template slot). Most modes first import into a virtual clip and then
// place its content; the direct insert imports at the position itself.
#pragma once

#include "editing/VirtClip.h"

#include "platform/com/Com.h"

#include <string>
#include <vector>

enum ArrangerInsertMode : int {
    INSERT_MODE_APPEND = 1,
    INSERT_MODE_INSERT = 2,
    INSERT_MODE_INSERT_TRACK = 3,
    INSERT_MODE_INSERT_RANGE = 4,
    INSERT_MODE_REPLACE = 5,
    INSERT_MODE_OVERWRITE = 6,
    INSERT_MODE_TEMPLATE = 7,
};

extern const IID IID_IAddFileToArrangement;
extern const GUID CLSID_AppendFileToArrangement;
extern const GUID CLSID_InsertFileIntoArrangement;
extern const GUID CLSID_AddFileInsert;
extern const GUID CLSID_AddFileInsertTrack;
extern const GUID CLSID_AddFileInsertRange;
extern const GUID CLSID_AddFileReplace;
extern const GUID CLSID_AddFileOverwrite;
extern const GUID CLSID_AddFileTemplate;

class IAddFileToArrangement : public IUnknown {
public:
    virtual int GetMode() = 0;
    // The seven forms, in slot order.
    virtual HRESULT Add(const std::vector<ProjektInfo*>& arrangements, uint32_t flags) = 0;
    virtual HRESULT Add(const std::vector<ProjektInfo*>& arrangements, ProjektInfo* target, int32_t position,
                        int32_t track, uint32_t flags) = 0;
    virtual HRESULT Add(const SourceRangeInfo& range, uint32_t flags) = 0;
    virtual HRESULT Add(const std::vector<std::string>& files, uint32_t flags) = 0;
    virtual HRESULT Add(const AddFileInfo& file, uint32_t flags) = 0;
    virtual HRESULT Add(const std::vector<std::string>& files, ProjektInfo* target, int32_t position, int32_t track,
                        uint32_t flags) = 0;
    virtual HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track,
                        uint32_t flags) = 0;
    // The virtual clip the implementation works through; null for the
    // direct insert.
    virtual CVirtClip* Clip() = 0;

protected:
    ~IAddFileToArrangement() = default;
};

// Orders identifiers by their 16 bytes in memory order.
bool CompareGuid(const GUID& a, const GUID& b);
HRESULT CreateAddFileToArrangement(const GUID& clsid, IAddFileToArrangement** out);

namespace CAddFileToArrangement {
HRESULT ModeToClassID(GUID* out, int mode);
HRESULT ClassIDtoMode(int* out, const GUID& clsid);
} // namespace CAddFileToArrangement

HRESULT SetArrangerInsertMode(int mode);
int GetArrangerInsertMode();
// The current implementation (made on first use); null when none can be made.
IAddFileToArrangement* GetArrangerInsertImplementation();
// Releases the current implementation (at program end).
void ReleaseArrangerInsertMode();
int GetInsertModeFromCommand(UINT command);
const char* GetInsertModeName(int mode);

// The arranger actions: insert the files of the window that was active
// last (media explorer, preview monitor) in a given mode.
enum ArrangerActionSource : int {
    ACTION_SOURCE_NONE = 0,
    ACTION_SOURCE_EXPLORER = 1,
    ACTION_SOURCE_MONITOR = 2,
    ACTION_SOURCE_OTHER = 3,
    ACTION_SOURCE_ARRANGER = 4,
};
// The previous source.
int SetArrangerActionSource(void* window);
bool IsArrangerActionEnabled();
int RunArrangerAction(UINT command);
// The files appended one after another at the ends of their tracks of the
// arrangement, with the state of Shift, Ctrl and Alt; with `undo` an undo
// step. 1 when files were placed, 0 when none was or the project is no
// arrangement.
int AppendFilesToArrangement(ProjektInfo* arrangement, const std::vector<std::string>& files, int undo);
int AddFromArrangerActionSource();
int AddPreviewRange(ProjektInfo* preview, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags);
