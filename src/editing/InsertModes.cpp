/*
 * Places files, source ranges and whole projects into an arrangement, with one adder class for
 * each family of insert modes. Most adders work in two stages: they fill a clip of their own from
 * the source, then place that clip in the target and release it. CreateAddFileToArrangement builds
 * an adder from a class id, and the arranger keeps one current adder, made on first use and
 * swapped when the mode changes. The functions at the end remember which window was last active,
 * take files or a preview range from it and hand them to the current adder.
 */
#include "editing/InsertModes.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/MakeRoom.h"
#include "editing/ProjectLookups.h"
#include "editing/SystemHelpers.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/FileTypes.h"

#include "core/LogChannels.h"
#include "core/PathNames.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"
#include "platform/com/RefCounted.h"
#include "listeners/ViewServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "audio/ShellServices.h"
#include "model/ExplorerServices.h"
#include "listeners/TransportServices.h"
#include "core/SettingsServices.h"
#include "listeners/MonitorServices.h"
#include "core/UsageCounterServices.h"

#include <cstring>
#include <new>

// clang-format off
const IID IID_IAddFileToArrangement = {0x357D3E4C, 0x5385, 0x483A, {0x91, 0xC5, 0x2F, 0x02, 0xF3, 0xA1, 0xB7, 0x5F}};
const GUID CLSID_AppendFileToArrangement = {0x1ED0414F, 0xC23F, 0x4522, {0x9D, 0x3E, 0xE3, 0x7E, 0x7C, 0x85, 0xAB, 0x62}};
const GUID CLSID_InsertFileIntoArrangement = {0x24A557D7, 0xAE6A, 0x41DC, {0xB6, 0x95, 0x0B, 0x86, 0xB2, 0x03, 0x48, 0x85}};
const GUID CLSID_AddFileInsert = {0x16A273A5, 0x627A, 0x4351, {0x86, 0xD2, 0xDC, 0x43, 0xCB, 0xB7, 0xD6, 0x22}};
const GUID CLSID_AddFileInsertTrack = {0x4BBC0BA2, 0x8697, 0x473D, {0xA0, 0x9E, 0xB1, 0x1A, 0xB9, 0xFB, 0xCD, 0x6E}};
const GUID CLSID_AddFileInsertRange = {0x50978C60, 0x370A, 0x4085, {0x97, 0x4E, 0x7A, 0xF5, 0xC7, 0x16, 0xFA, 0x30}};
const GUID CLSID_AddFileReplace = {0x6A9488BD, 0xA07D, 0x467E, {0x82, 0x11, 0x59, 0x13, 0xFF, 0xEE, 0xA2, 0xD6}};
const GUID CLSID_AddFileOverwrite = {0x45050617, 0x15B1, 0x4655, {0x83, 0xD5, 0x28, 0x36, 0x0E, 0xF7, 0x3E, 0xCC}};
const GUID CLSID_AddFileTemplate = {0x3E0801A3, 0x1687, 0x4EB1, {0xB4, 0xBE, 0x54, 0x44, 0xC1, 0x45, 0x0A, 0x2A}};
// clang-format on

namespace {

// Passes the file and line ahead of the caller's arguments, so each format has to begin with
// "%s(%ld)" to consume them. The ## drops the comma when a message has no further arguments.
#define MODE_TRACE(format, ...)                                                                                        \
    LogPrintfEx(InsertModeLogChannel().GetLevel(), 0, format, __FILE__, long(__LINE__), ##__VA_ARGS__)

// Indexed by mode minus one: mode 1 is append, mode 5 replace, mode 7 template. The order has to
// agree with kNames in GetInsertModeName and with the command range in GetInsertModeFromCommand.
// CLSID_InsertFileIntoArrangement has no entry, so no mode number leads to it.
const GUID* const kModeClasses[] = {&CLSID_AppendFileToArrangement, &CLSID_AddFileInsert,  &CLSID_AddFileInsertTrack,
                                    &CLSID_AddFileInsertRange,      &CLSID_AddFileReplace, &CLSID_AddFileOverwrite,
                                    &CLSID_AddFileTemplate};

ProjektInfo* CurrentProject() { return GetMainFrameServices().GetCurrentProject(); }

int32_t DefaultTrack(ProjektInfo* target, const std::string& file)
{
    return GetDefaultTrackForFile(target, file.c_str());
}

std::vector<AddFileInfo> InfosOf(const std::vector<std::string>& files)
{
    std::vector<AddFileInfo> infos;
    // Both bounds at -1 stand for a file without a range; CInsertFileIntoArrangement refuses
    // anything else.
    for (const std::string& f : files)
        infos.push_back(AddFileInfo{f, -1, -1});
    return infos;
}

// Counts a list's files: the first failure with none added, 1 with some
// but not all, 0 with all.
class ListResult {
public:
    // Every success code counts as added, S_FALSE included. Only the first failure is kept, later
    // ones just raise the count.
    void Note(HRESULT r)
    {
        if (SUCCEEDED(r))
            ++m_Added;
        else if (m_FirstFailure == S_OK)
            m_FirstFailure = r;
        ++m_Count;
    }
    HRESULT Result() const
    {
        // With nothing added, a first failure of S_OK means that nothing was noted at all, and
        // this gives S_FALSE. Otherwise one S_OK and one E_FAIL give 1 of 2 and so S_FALSE, while
        // two E_FAIL give E_FAIL.
        if (m_Added == 0)
            return m_FirstFailure == S_OK ? S_FALSE : m_FirstFailure;
        return m_Added == m_Count ? S_OK : S_FALSE;
    }

private:
    int m_Added = 0, m_Count = 0;
    HRESULT m_FirstFailure = S_OK;
};

// Reference counting, the interface query and "not implemented" for every
// form an implementation leaves out.
class CAddFileToArrangementBase : public RefCounted<IAddFileToArrangement> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (iid == IID_IAddFileToArrangement || iid == IID_IUnknown) {
            *object = static_cast<IAddFileToArrangement*>(this);
            // The caller receives a counted reference and has to release it. On an unknown
            // interface the output is set to null instead.
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Points into this object, so it is valid only as long as the adder lives.
    // CInsertFileIntoArrangement overrides it with null, so callers have to allow for that.
    CVirtClip* Clip() override { return &m_Clip; }

    HRESULT Add(const std::vector<ProjektInfo*>&, uint32_t) override { return E_NOTIMPL; }
    HRESULT Add(const std::vector<ProjektInfo*>&, ProjektInfo*, int32_t, int32_t, uint32_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT Add(const SourceRangeInfo&, uint32_t) override { return E_NOTIMPL; }
    HRESULT Add(const std::vector<std::string>&, uint32_t) override { return E_NOTIMPL; }
    HRESULT Add(const AddFileInfo&, uint32_t) override { return E_NOTIMPL; }
    HRESULT Add(const std::vector<std::string>&, ProjektInfo*, int32_t, int32_t, uint32_t) override
    {
        return E_NOTIMPL;
    }
    HRESULT Add(const AddFileInfo&, ProjektInfo*, int32_t, int32_t, uint32_t) override { return E_NOTIMPL; }

protected:
    // The clip imports as its target would, at the target's sample rate and
    // with its tracks, so that what is pasted fits the room made for it.
    template <typename Fill>
    HRESULT FillAs(ProjektInfo* target, Fill fill)
    {
        // The target is set only while the fill runs and is cleared on success and failure alike,
        // so the clip does not keep a pointer to a project beyond this call.
        m_Clip.SetModelProjekt(target);
        const HRESULT r = fill();
        m_Clip.SetModelProjekt(nullptr);
        return r;
    }
    // Runs a placement on a filled clip: the target is finished when it
    // succeeded, and the fill's reference goes back either way.
    template <typename Place>
    HRESULT PlaceFilled(HRESULT fill, ProjektInfo* target, uint32_t flags, Place place)
    {
        // The fill is an argument and has therefore already run, whereas the placement is a
        // callable and runs only from here. A failed fill never touches the target.
        if (FAILED(fill)) {
            m_Clip.Release();
            // Only E_INVALIDARG keeps its meaning; another failure, such as E_OUTOFMEMORY, reaches
            // the caller as E_FAIL. A fill that returned S_FALSE counts as filled and is placed.
            return fill == E_INVALIDARG ? fill : E_FAIL;
        }
        const HRESULT r = place();
        if (SUCCEEDED(r))
            FinishAddToArrangement(target, flags);
        // The clip is released after the placement and the finishing, since the placement reads
        // from it. The adder can then be filled again for its next call.
        m_Clip.Release();
        return r;
    }

    CVirtClip m_Clip;
};

// Appends behind existing material. The forms without a target use the current project and work
// out a track and its end time, then fill and place the clip like the forms with a target.
class CAppendFileToArrangement : public CAddFileToArrangementBase {
public:
    int GetMode() override { return INSERT_MODE_APPEND; }

    HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags) override
    {
        // A target with 4 tracks accepts 0 to 3. The check comes before the fill, so a bad track
        // costs no import.
        if (!target || track < 0 || track >= target->pi_SampleInfoCount)
            return E_INVALIDARG;
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFile(file, 0, 0, 0); }), target, flags,
                           [&] { return Place(target, position, track); });
    }
    HRESULT Add(const AddFileInfo& file, uint32_t flags) override
    {
        MODE_TRACE("%s(%ld) CAddFileToArrangement::Add:  INFO received file %s to append\n", file.FileName.c_str());
        ProjektInfo* target = CurrentProject();
        if (!target)
            return E_FAIL;
        // The file decides its own track, and the end of that track is the first position tried;
        // Place may still move it.
        const int32_t track = DefaultTrack(target, file.FileName);
        return Add(file, target, GetTrackEndTime(GetProjektTrackAt(target, track)), track, flags);
    }
    HRESULT Add(const std::vector<std::string>& files, uint32_t flags) override
    {
        if (files.empty())
            return S_FALSE;
        ListResult result;
        for (const AddFileInfo& info : InfosOf(files)) {
            // Each file goes through the single-file form, which reads the track end anew, so
            // files for the same track line up one behind the other. ADDF_NO_UNDO is passed on so
            // that the list can be undone as one step.
            const HRESULT r = Add(info, flags | ADDF_NO_UNDO);
            result.Note(r);
            if (SUCCEEDED(r))
                MODE_TRACE("%s(%ld) CAddFileToArrangement::Add:  INFO file %s appended to arrangement\n",
                           info.FileName.c_str());
            else
                MODE_TRACE("%s(%ld) CAddFileToArrangement::Add:  ERROR failed to append file %s to arrangement\n",
                           info.FileName.c_str());
        }
        // One undo step covers the whole list, unless the caller asked for none because it creates
        // its own.
        if (!(flags & ADDF_NO_UNDO))
            if (ProjektInfo* target = CurrentProject())
                CreateUndoProjekt(target);
        return result.Result();
    }
    HRESULT Add(const std::vector<std::string>&, ProjektInfo*, int32_t, int32_t, uint32_t) override
    {
        MODE_TRACE("%s(%ld) CAppendFileToArrangement::Add:  ERROR not implimented\n");
        return E_NOTIMPL;
    }
    HRESULT Add(const SourceRangeInfo& range, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        if (!target || !range.SourceProjekt)
            return E_INVALIDARG;
        // A range has no file of its own to look up, so the source project's full path chooses the
        // default track.
        const int32_t track = DefaultTrack(
            target, JoinPathString(range.SourceProjekt->pi_DirName, range.SourceProjekt->pi_FileName));
        const int32_t position = GetTrackEndTime(GetProjektTrackAt(target, track));
        return PlaceFilled(FillAs(target, [&] { return AddFilesToClip(&m_Clip, range); }), target, flags,
                           [&] { return Place(target, position, track); });
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        if (!target || list.empty())
            return E_INVALIDARG;
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddProjects(list); }), target, flags,
                           [&] { return Place(target, position, track); });
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        if (!target)
            return E_FAIL;
        // Projects have no default track of their own; they go to the end of track 0.
        return Add(list, target, GetTrackEndTime(GetProjektTrackAt(target, 0)), 0, flags);
    }

private:
    // A storyboard moves all later material aside; a timeline pastes at the
    // first free place behind the tracks the clip takes.
    HRESULT Place(ProjektInfo* target, int32_t position, int32_t track)
    {
        if (GetViewServices().IsStoryboardDrawMode(target->pi_DrawMode))
            return m_Clip.InsertRange(target, position, track);
        int32_t first = track;
        // Both position and track are passed by pointer, so the track goes in as a copy: the
        // position found is used, but the clip is pasted on the track that was asked for. A clip
        // that uses 0 tracks still asks for room on 1, one that uses 3 asks for 3.
        GetAppendPosition(target, &position, &first, m_Clip.GetProjekt(), std::max(1, m_Clip.GetUsedTrackCount()),
                          nullptr, 0);
        return m_Clip.Paste(target, position, track);
    }
};

// Files without a target go into the current project at the play cursor on
// the default track of the (first) file.
class CAddAtPlayCursor : public CAddFileToArrangementBase {
public:
    using CAddFileToArrangementBase::Add;
    // The -1 bounds or range in the file info are passed on unchanged; only the target, position
    // and track are added here. Without a current project the result is E_FAIL.
    HRESULT Add(const AddFileInfo& file, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        return target ? Add(file, target, PlayCursor(target), DefaultTrack(target, file.FileName), flags) : E_FAIL;
    }
    HRESULT Add(const std::vector<std::string>& files, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        // An empty list is tested for both outcomes: it gives S_FALSE even when there is no
        // current project, and E_FAIL is left for files with nowhere to go.
        if (!target || files.empty())
            return files.empty() ? S_FALSE : E_FAIL;
        // The list goes in as one call with one position, so the first file's default track
        // applies to all the files, even if later ones would have another.
        return Add(files, target, PlayCursor(target), DefaultTrack(target, files.front()), flags);
    }
};

using Placement = HRESULT (*)(CVirtClip&, ProjektInfo*, int32_t, int32_t, uint32_t);

// Covers the modes that differ only in how a filled clip enters the target. The class id picks one
// placement function in the constructor, and every Add form ends by calling it.
class CAddFileToArrangementVirtClip : public CAddAtPlayCursor {
public:
    using CAddAtPlayCursor::Add;
    explicit CAddFileToArrangementVirtClip(const GUID& clsid) : m_Class(clsid)
    {
        // The lambdas capture nothing, so they convert to the plain function pointer Placement.
        // They share one signature although only some use the flags. A class id that matches no
        // branch leaves m_Place null.
        if (clsid == CLSID_AddFileInsert)
            m_Place = [](CVirtClip& c, ProjektInfo* t, int32_t p, int32_t k, uint32_t) {
                return c.InsertTracks(t, p, k, true);
            };
        else if (clsid == CLSID_AddFileInsertTrack)
            m_Place = [](CVirtClip& c, ProjektInfo* t, int32_t p, int32_t k, uint32_t) {
                return c.InsertTracks(t, p, k, false);
            };
        else if (clsid == CLSID_AddFileInsertRange)
            m_Place = [](CVirtClip& c, ProjektInfo* t, int32_t p, int32_t k, uint32_t) {
                return c.InsertRange(t, p, k);
            };
        else if (clsid == CLSID_AddFileOverwrite)
            m_Place = [](CVirtClip& c, ProjektInfo* t, int32_t p, int32_t k, uint32_t) { return c.Overwrite(t, p, k); };
        else if (clsid == CLSID_AddFileReplace)
            m_Place = [](CVirtClip& c, ProjektInfo* t, int32_t p, int32_t k, uint32_t f) {
                return c.ReplaceAt(t, p, k, f);
            };
    }
    // CreateAddFileToArrangement asks this before it gives the object out; the Add forms still
    // check m_Place themselves and return E_POINTER.
    bool HasPlacement() const { return m_Place != nullptr; }

    int GetMode() override
    {
        int mode = 0;
        // The mode is derived from the class id rather than stored, so it follows kModeClasses. An
        // id missing from that table gives 0.
        return SUCCEEDED(CAddFileToArrangement::ClassIDtoMode(&mode, m_Class)) ? mode : 0;
    }
    HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags) override
    {
        if (!target)
            return E_INVALIDARG;
        if (!m_Place)
            return E_POINTER;
        // May rewrite the position, so it has to run before the placement. The lambda captures by
        // reference and therefore sees the resolved value.
        ResolveObjectIndexPosition(target, &position, track, flags);
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFile(file, 0, 0, 0); }), target, flags,
                           [&] { return m_Place(m_Clip, target, position, track, flags); });
    }
    HRESULT Add(const std::vector<std::string>& files, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        if (files.empty())
            return S_FALSE;
        if (!target)
            return E_INVALIDARG;
        if (!m_Place)
            return E_POINTER;
        ResolveObjectIndexPosition(target, &position, track, flags);
        // All files go into one clip and are placed together, unlike in the append and replace
        // adders, which place a list file by file.
        const HRESULT fill = FillAs(target, [&] { return m_Clip.AddFiles(files); });
        const HRESULT placed = PlaceFilled(fill, target, flags,
                                           [&] { return m_Place(m_Clip, target, position, track, flags); });
        // After a successful placement the fill's own code is returned, so a success such as
        // S_FALSE from AddFiles is not covered up by the S_OK of the placement. A failed fill was
        // already turned into a failure by PlaceFilled.
        return SUCCEEDED(placed) ? fill : placed;
    }
    HRESULT Add(const SourceRangeInfo& range, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        if (!target || !range.SourceProjekt)
            return E_INVALIDARG;
        if (!m_Place)
            return E_POINTER;
        const int32_t track = DefaultTrack(
            target, JoinPathString(range.SourceProjekt->pi_DirName, range.SourceProjekt->pi_FileName));
        // The play cursor already gives a position in the project, so no object index has to be
        // resolved here.
        const int32_t position = PlayCursor(target);
        return PlaceFilled(FillAs(target, [&] { return AddFilesToClip(&m_Clip, range); }), target, flags,
                           [&] { return m_Place(m_Clip, target, position, track, flags); });
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        // Besides a target and a list that is not empty, the target must have a view, otherwise
        // nothing is filled.
        if (list.empty() || !target || !HasProjektView(target))
            return E_INVALIDARG;
        if (!m_Place)
            return E_POINTER;
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddProjects(list); }), target, flags,
                           [&] { return m_Place(m_Clip, target, position, track, flags); });
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        return target ? Add(list, target, PlayCursor(target), 0, flags) : E_FAIL;
    }

private:
    GUID m_Class;
    Placement m_Place = nullptr;
};

// Replaces existing objects. The forms for files with a target start at the given position and
// track; the forms without one, and those for ranges and projects, go by the selection.
class CAddFileToArrangementReplace : public CAddFileToArrangementBase {
public:
    int GetMode() override { return INSERT_MODE_REPLACE; }

    HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags) override
    {
        if (!target || track < 0 || track >= target->pi_SampleInfoCount)
            return E_INVALIDARG;
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFile(file, 0, 0, 0); }), target, flags,
                           [&] { return m_Clip.ReplaceAt(target, position, track, flags); });
    }
    HRESULT Add(const std::vector<std::string>& files, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        if (files.empty())
            return S_FALSE;
        if (files.size() == 1)
            return Add(AddFileInfo{files.front(), -1, -1}, target, position, track, flags);
        if (!target || track < 0 || track >= target->pi_SampleInfoCount)
            return E_INVALIDARG;
        ListResult result;
        // The object the following file will replace. It is null before the first file and again
        // once the track has no further object, and null means the file is pasted instead.
        PlayListEntry* next = nullptr;
        bool first = true;
        for (const AddFileInfo& info : InfosOf(files)) {
            // Each file gets its own fill and release, so every object is replaced by exactly one
            // file. With two objects from the position onward and three files, files 1 and 2
            // replace them and file 3 is pasted behind.
            HRESULT r = FillAs(target, [&] { return m_Clip.AddFile(info, 0, 0, 0); });
            if (SUCCEEDED(r)) {
                PlayListEntry* old = next;
                SampleInfo* oldTrack = GetProjektTrackAt(target, track);
                if (first) {
                    // Only the first file searches by position; the later ones follow the chain
                    // through next. The search may change both the object and its track.
                    const HRESULT found = m_Clip.FindObjectToReplace(&old, &oldTrack, target, position, track, flags);
                    if (FAILED(found)) {
                        MODE_TRACE("%s(%ld) CAddFileToArrangementReplace::Add:  ERROR finding PLE to replace\n");
                        // This return skips the release at the end of the loop, so the clip is
                        // released here. No file has been placed yet at this point, so there is
                        // nothing to finish either.
                        m_Clip.Release();
                        return found;
                    }
                }
                // Read while the clip is still filled, because the paste branch needs it after the
                // placement to move the position on.
                const int32_t length = m_Clip.Length();
                if (old) {
                    // The successor has to be fetched while the old object is still in its track;
                    // after Replace the old pointer is not used again.
                    next = GetNextTrackObject(old);
                    r = m_Clip.Replace(old, oldTrack, target, flags | ADDF_NO_UNDO);
                    if (!next) {
                        // That was the last object, so later files continue from the end of its
                        // track. The position is a time from here on, and ADDF_INDEX has to go or
                        // it would be read as an object index.
                        position = SnapInView(target, GetTrackEndTime(oldTrack));
                        flags &= ~ADDF_INDEX;
                    }
                    if (SUCCEEDED(r))
                        MODE_TRACE("%s(%ld) CAddFileToArrangementReplace::Add:  INFO replaced PLE with file %s\n",
                                   info.FileName.c_str());
                } else {
                    // An object index cannot be advanced by a length, so the end of the track
                    // takes its place before the paste. With the flag cleared, later rounds keep
                    // the time they are given.
                    if (flags & ADDF_INDEX) {
                        position = GetTrackEndTime(oldTrack);
                        flags &= ~ADDF_INDEX;
                    }
                    r = m_Clip.PasteAtFreePlace(target, position, track, flags);
                    // Moves on by the clip's length: a clip of length 500 pasted for position 1000
                    // makes the next request 1500, before snapping. This happens even if the paste
                    // failed.
                    position = SnapInView(target, position + length);
                    if (SUCCEEDED(r))
                        MODE_TRACE(
                            "%s(%ld) CAddFileToArrangementReplace::Add:  INFO added file %s to arrangement - "
                            "no PLE to replace\n",
                            info.FileName.c_str());
                }
            }
            if (FAILED(r))
                MODE_TRACE(
                    "%s(%ld) CAddFileToArrangementReplace::Add:  ERROR failed to replace PLE with file %s to "
                    "arrangement\n",
                    info.FileName.c_str());
            // Runs after a failed fill too, so the next file never meets leftovers of this one.
            m_Clip.Release();
            result.Note(r);
            first = false;
        }
        // Finishes once for the whole list, while the replacements in the loop carry ADDF_NO_UNDO.
        FinishAddToArrangement(target, flags);
        return result.Result();
    }
    HRESULT Add(const AddFileInfo& file, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        SampleInfo* track = nullptr;
        // The selection is looked up before the fill because the object's start time is needed for
        // it. A missing project and an empty selection both end in E_FAIL with the clip untouched.
        PlayListEntry* first = target ? FindFirstSelectedObjectAndTrack(target, &track) : nullptr;
        if (!first)
            return E_FAIL;
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFile(file, first->ple_StartZeit, 0, 0); }), target,
                           flags, [&] { return m_Clip.ReplaceSelectedObjects(this, first, track, target, flags); });
    }
    HRESULT Add(const std::vector<std::string>& files, uint32_t flags) override
    {
        if (files.empty())
            return S_FALSE;
        if (files.size() == 1)
            return Add(AddFileInfo{files.front(), -1, -1}, flags);
        ProjektInfo* target = CurrentProject();
        if (!target)
            return E_FAIL;
        ListResult result;
        for (const AddFileInfo& info : InfosOf(files)) {
            SampleInfo* track = nullptr;
            // Searched again for every file, because the object found in the last round may have
            // been replaced. A file that finds nothing selected counts as E_FAIL, and the loop
            // goes on.
            PlayListEntry* old = FindFirstSelectedObjectAndTrack(target, &track);
            HRESULT r = old ? m_Clip.AddFile(info, old->ple_StartZeit, 0, 0) : E_FAIL;
            if (SUCCEEDED(r)) {
                r = m_Clip.Replace(old, track, target, flags | ADDF_NO_UNDO);
                m_Clip.Release();
            }
            if (SUCCEEDED(r))
                MODE_TRACE("%s(%ld) CAddFileToArrangementReplace::Add:  INFO replaced PLE with file %s\n",
                           info.FileName.c_str());
            else
                MODE_TRACE("%s(%ld) CAddFileToArrangementReplace::Add:  ERROR failed to replace PLE with file %s\n",
                           info.FileName.c_str());
            result.Note(r);
        }
        FinishAddToArrangement(target, flags);
        return result.Result();
    }
    HRESULT Add(const SourceRangeInfo& range, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        if (!target || !range.SourceProjekt)
            return E_INVALIDARG;
        return ReplaceFirstSelected(target, AddFilesToClip(&m_Clip, range), flags);
    }
    // Position and track are ignored here; the selection in the target decides where the projects
    // go.
    HRESULT Add(const std::vector<ProjektInfo*>& list, ProjektInfo* target, int32_t, int32_t, uint32_t flags) override
    {
        if (list.empty() || !target || !HasProjektView(target))
            return E_INVALIDARG;
        return ReplaceFirstSelected(target, FillAs(target, [&] { return m_Clip.AddProjects(list); }), flags);
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        // The track end and track 0 only complete the argument list, since the form called here
        // ignores both.
        return target ? Add(list, target, GetTrackEndTime(GetProjektTrackAt(target, 0)), 0, flags) : E_FAIL;
    }

private:
    static int32_t SnapInView(ProjektInfo* p, int32_t position)
    {
        return GetViewServices().SnapPositionInCurrentView(p, position, 1.0, 6);
    }
    HRESULT ReplaceFirstSelected(ProjektInfo* target, HRESULT fill, uint32_t flags)
    {
        // The selection is looked up inside the placement, so when nothing is selected the E_FAIL
        // still passes through PlaceFilled and the filled clip is released.
        return PlaceFilled(fill, target, flags, [&] {
            SampleInfo* track = nullptr;
            PlayListEntry* first = FindFirstSelectedObjectAndTrack(target, &track);
            return first ? m_Clip.ReplaceSelectedObjects(this, first, track, target, flags) : E_FAIL;
        });
    }
};

// Fills slots of a template: the slot at a position and track for files with a target, otherwise
// the first selected slot.
class CAddFileToTemplateArrangement : public CAddFileToArrangementBase {
public:
    int GetMode() override { return INSERT_MODE_TEMPLATE; }

    HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags) override
    {
        if (!target || track < 0 || track >= target->pi_SampleInfoCount)
            return E_INVALIDARG;
        // Translates this one flag for the import. The other flags do not reach it and matter only
        // to the placement and the finishing.
        const uint32_t importFlags = (flags & ADDF_IMPORT_8000) ? 0x8000 : 0;
        // ReplaceSlotAt is told not to create an undo step, while PlaceFilled hands the caller's
        // unchanged flags to the finishing.
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFile(file, 0, 0, importFlags); }), target, flags,
                           [&] { return m_Clip.ReplaceSlotAt(target, position, track, flags | ADDF_NO_UNDO); });
    }
    HRESULT Add(const std::vector<std::string>& files, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        if (files.empty())
            return S_FALSE;
        if (files.size() == 1)
            return Add(AddFileInfo{files.front(), -1, -1}, target, position, track, flags);
        if (!target || track < 0 || track >= target->pi_SampleInfoCount)
            return E_INVALIDARG;
        // Several files share one clip and go to the slot in a single replacement.
        return PlaceFilled(FillAs(target, [&] { return m_Clip.AddFiles(files); }), target, flags,
                           [&] { return m_Clip.ReplaceSlotAt(target, position, track, flags | ADDF_NO_UNDO); });
    }
    HRESULT Add(const AddFileInfo& file, uint32_t flags) override
    {
        // The clip is filled while the arguments are evaluated, so before FirstSelectedSlot can
        // check that there is a current project.
        return FirstSelectedSlot(CurrentProject(), m_Clip.AddFile(file, 0, 0, 0), flags);
    }
    HRESULT Add(const std::vector<std::string>& files, uint32_t flags) override
    {
        return files.empty() ? S_FALSE : FirstSelectedSlot(CurrentProject(), m_Clip.AddFiles(files), flags);
    }
    HRESULT Add(const SourceRangeInfo& range, uint32_t flags) override
    {
        return FirstSelectedSlot(CurrentProject(), AddFilesToClip(&m_Clip, range), flags);
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, ProjektInfo* target, int32_t, int32_t, uint32_t flags) override
    {
        if (list.empty() || !target)
            return E_INVALIDARG;
        return FirstSelectedSlot(target, FillAs(target, [&] { return m_Clip.AddProjects(list); }), flags);
    }
    HRESULT Add(const std::vector<ProjektInfo*>& list, uint32_t flags) override
    {
        ProjektInfo* target = CurrentProject();
        return target ? Add(list, target, GetTrackEndTime(GetProjektTrackAt(target, 0)), 0, flags) : E_FAIL;
    }

private:
    HRESULT FirstSelectedSlot(ProjektInfo* target, HRESULT fill, uint32_t flags)
    {
        // The clip may already hold the source by now, so a missing target has to release it
        // before returning.
        if (!target) {
            m_Clip.Release();
            return E_FAIL;
        }
        return PlaceFilled(fill, target, flags, [&] { return m_Clip.ReplaceFirstSelectedSlot(target, flags); });
    }
};

// Inserts files directly through AddFileToArrangement without filling a clip, which is why Clip
// returns null. Ranges and projects are not implemented. Objects of this class come only from its
// class id, never from a mode number.
class CInsertFileIntoArrangement : public CAddAtPlayCursor {
public:
    using CAddAtPlayCursor::Add;
    int GetMode() override { return INSERT_MODE_INSERT; }
    CVirtClip* Clip() override { return nullptr; }

    HRESULT Add(const AddFileInfo& file, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags) override
    {
        MODE_TRACE(
            "%s(%ld) CInsertFileIntoArrangement::Add:  INFO inserting file %s into arrangement %s at pos %ld on "
            "track %ld\n",
            file.FileName.c_str(), target ? target->pi_FileName : "NULL", long(position), long(track));
        if (!target)
            return E_INVALIDARG;
        // Opens a gap point at the position before the insertion. The list form splits once itself
        // and passes ADDF_NO_SPLIT, so its files do not split again.
        if (!(flags & ADDF_NO_SPLIT))
            SplitTrackAtPosition(GetProjektTrackAt(target, track), target, position);
        // Only whole files, with both bounds at -1, can be inserted this way.
        if (file.Start != -1 || file.End != -1)
            return E_NOTIMPL;
        uint32_t importFlags = GetStyleFileInsertFlags(file.FileName.c_str()) | 0x10040;
        // This bit is left out when the position is an object index.
        if (!(flags & ADDF_INDEX))
            importFlags |= 0x4000;
        return AddFileToArrangement(file.FileName.c_str(), file.FileName.c_str(), track, position, target,
                                    INSERT_OPTION_UPDATE_END, 1, 0, importFlags, -1)
                   ? S_OK
                   : E_FAIL;
    }
    HRESULT Add(const std::vector<std::string>& files, ProjektInfo* target, int32_t position, int32_t track,
                uint32_t flags) override
    {
        if (!target)
            return E_INVALIDARG;
        if (files.empty())
            return S_FALSE;
        if (!(flags & ADDF_NO_SPLIT))
            SplitTrackAtPosition(GetProjektTrackAt(target, track), target, position);
        ListResult result;
        // From the last to the first, each at the position: they end up in
        // list order.
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            // For A, B and C, C goes in first, then B at the same position, then A, which gives A,
            // B, C. The split is already done and the undo step follows once after the loop, hence
            // the two added flags.
            const HRESULT r = Add(AddFileInfo{*it, -1, -1}, target, position, track,
                                  flags | ADDF_NO_SPLIT | ADDF_NO_UNDO);
            result.Note(r);
            if (SUCCEEDED(r))
                MODE_TRACE("%s(%ld) CInsertFileIntoArrangement::Add:  INFO file %s appended to arrangement\n",
                           it->c_str());
            else
                MODE_TRACE("%s(%ld) CInsertFileIntoArrangement::Add:  ERROR failed to append file %s to arrangement\n",
                           it->c_str());
        }
        if (!(flags & ADDF_NO_UNDO))
            CreateUndoProjekt(target);
        return result.Result();
    }
    HRESULT Add(const SourceRangeInfo&, uint32_t) override { return NotImplemented(); }
    HRESULT Add(const std::vector<ProjektInfo*>&, uint32_t) override { return NotImplemented(); }
    HRESULT Add(const std::vector<ProjektInfo*>&, ProjektInfo*, int32_t, int32_t, uint32_t) override
    {
        return NotImplemented();
    }

private:
    static HRESULT NotImplemented()
    {
        MODE_TRACE("%s(%ld) CInsertFileIntoArrangement::Add:  ERROR not implemented\n");
        return E_NOTIMPL;
    }
};

// Owns one reference to the current adder. Null until the mode is first asked for or set, and
// again after ReleaseArrangerInsertMode.
IAddFileToArrangement* g_currentInsertMode = nullptr;

} // namespace

// A less-than for sorted containers: equal ids give false both ways. It orders by the bytes in
// memory, which need not match the order of the printed ids.
bool CompareGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }

HRESULT CreateAddFileToArrangement(const GUID& clsid, IAddFileToArrangement** out)
{
    // The output is cleared before anything else can fail, so on every later error the caller
    // finds null in it.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    IAddFileToArrangement* made = nullptr;
    if (clsid == CLSID_AppendFileToArrangement)
        made = new (std::nothrow) CAppendFileToArrangement;
    else if (clsid == CLSID_InsertFileIntoArrangement)
        made = new (std::nothrow) CInsertFileIntoArrangement;
    else if (clsid == CLSID_AddFileInsert || clsid == CLSID_AddFileInsertTrack || clsid == CLSID_AddFileInsertRange ||
             clsid == CLSID_AddFileOverwrite) {
        // Kept in a pointer of its own type because HasPlacement is not part of the interface. An
        // object without a placement is released here and never given out.
        auto* clip = new (std::nothrow) CAddFileToArrangementVirtClip(clsid);
        if (clip && !clip->HasPlacement()) {
            clip->Release();
            return E_INVALIDARG;
        }
        made = clip;
    } else if (clsid == CLSID_AddFileReplace)
        made = new (std::nothrow) CAddFileToArrangementReplace;
    else if (clsid == CLSID_AddFileTemplate)
        made = new (std::nothrow) CAddFileToTemplateArrangement;
    else
        return E_INVALIDARG;
    // The allocations do not throw, so a null here means memory ran out; an unknown class id has
    // already returned E_INVALIDARG.
    if (!made)
        return E_OUTOFMEMORY;
    *out = made;
    // No reference is added for the caller: it takes over the one the object was created with and
    // gives it back with Release.
    return S_OK;
}

HRESULT CAddFileToArrangement::ModeToClassID(GUID* out, int mode)
{
    // Valid modes are 1 to 7, the length of kModeClasses. A null output is reported and logged in
    // the same way as a bad mode.
    if (!out || mode < 1 || mode > 7) {
        MODE_TRACE("%s(%ld) CAddFileToArrangement::ModeToClassID:  ERROR invalid mode: %d\n", mode);
        return E_FAIL;
    }
    *out = *kModeClasses[mode - 1];
    return S_OK;
}

HRESULT CAddFileToArrangement::ClassIDtoMode(int* out, const GUID& clsid)
{
    for (int mode = 1; mode <= 7; ++mode)
        if (*kModeClasses[mode - 1] == clsid) {
            // The output is optional, so a caller can pass null just to test whether the id
            // belongs to a mode.
            if (out)
                *out = mode;
            return S_OK;
        }
    MODE_TRACE("%s(%ld) CAddFileToArrangement::ClassIDtoMode:  ERROR invalid class ID: %s\n",
               FormatGuid(clsid).c_str());
    return E_FAIL;
}

HRESULT SetArrangerInsertMode(int mode)
{
    // E_FAIL also means that the mode asked for is already current, in which case the existing
    // adder stays. A failure here therefore does not tell that no adder is available.
    if (mode == 0 || (g_currentInsertMode && g_currentInsertMode->GetMode() == mode))
        return E_FAIL;
    GUID clsid{};
    IAddFileToArrangement* made = nullptr;
    // The new adder is made before the old one is released, so an unknown mode or lack of memory
    // leaves the previous mode working.
    if (FAILED(CAddFileToArrangement::ModeToClassID(&clsid, mode)) || FAILED(CreateAddFileToArrangement(clsid, &made)))
        return E_FAIL;
    if (g_currentInsertMode)
        g_currentInsertMode->Release();
    g_currentInsertMode = made;
    return S_OK;
}

int GetArrangerInsertMode()
{
    if (!g_currentInsertMode) {
        // A stored 0 or a missing setting becomes append. A stored value outside 1 to 7, such as
        // 9, creates nothing: the result is 0 and the setting is read again on the next call.
        const int32_t stored = GetSettingsServices().GetProgramSetting("Project", "InsertMode", 0);
        SetArrangerInsertMode(stored == 0 ? INSERT_MODE_APPEND : stored);
    }
    return g_currentInsertMode ? g_currentInsertMode->GetMode() : 0;
}

IAddFileToArrangement* GetArrangerInsertImplementation()
{
    // Called for its side effect of creating the adder on first use. The pointer returned below
    // carries no added reference, so it must not be released and is good only until the mode
    // changes or is released.
    GetArrangerInsertMode();
    return g_currentInsertMode;
}

void ReleaseArrangerInsertMode()
{
    if (g_currentInsertMode)
        g_currentInsertMode->Release();
    g_currentInsertMode = nullptr;
}

// Command 34559 gives mode 1 and 34565 gives mode 7; anything outside gives 0, which
// SetArrangerInsertMode refuses.
int GetInsertModeFromCommand(UINT command) { return command >= 34559 && command <= 34565 ? int(command - 34558) : 0; }

const char* GetInsertModeName(int mode)
{
    static const char* const kNames[] = {"APPEND", "INSERT", "INSERT_TRACK", "INSERT_RANGE", "REPLACE", "OVERWRITE"};
    // Mode 7 has no name here and gives MODE_UNKNOWN, as 0 does.
    return mode >= 1 && mode <= 6 ? kNames[mode - 1] : "MODE_UNKNOWN";
}

namespace {

int g_actionSource = ACTION_SOURCE_NONE;
// The source that was active before the present one. It lets an action started in the arranger
// still know where its files come from.
int g_previousSource = ACTION_SOURCE_NONE;
// Stored when a video monitor window becomes active and kept when another window follows, because
// the insertion usually happens after that change.
ProjektInfo* g_monitorProject = nullptr;

// The mask keeps other key bits from being taken for insert flags when the result is combined with
// them.
uint32_t KeyState() { return GetShellServices().GetKeyState() & (ADDF_SHIFT | ADDF_CTRL | ADDF_ALT); }

} // namespace

int SetArrangerActionSource(void* window)
{
    int source = ACTION_SOURCE_NONE;
    switch (GetMainFrameServices().GetLayoutKindOfWindow(window)) {
    case 1:
    case 8:
    case 4096:
    case 8192: source = ACTION_SOURCE_ARRANGER; break;
    case 4: source = ACTION_SOURCE_EXPLORER; break;
    case 2:
    case 0x4000:
        // Other windows of these two layout kinds leave the source at none.
        if (GetMonitorServices().IsVideoMonitorWindow(window)) {
            source = ACTION_SOURCE_MONITOR;
            g_monitorProject = GetMonitorServices().GetMonitorProject();
        }
        break;
    case 0x8000: source = ACTION_SOURCE_OTHER; break;
    default: break;
    }
    // Only a real change shifts the history. Explorer, arranger, arranger still leaves the
    // explorer as previous source; without this test the second arranger call would overwrite it.
    if (source != g_actionSource) {
        g_previousSource = g_actionSource;
        g_actionSource = source;
    }
    return g_previousSource;
}

bool IsArrangerActionEnabled()
{
    if (g_actionSource == ACTION_SOURCE_NONE)
        return false;
    // When the arranger itself is active, the files have to come from the source before it, so
    // there must have been one.
    return g_actionSource != ACTION_SOURCE_ARRANGER || g_previousSource != ACTION_SOURCE_NONE;
}

int AddPreviewRange(ProjektInfo* preview, ProjektInfo* target, int32_t position, int32_t track, uint32_t flags)
{
    std::string file;
    // Only the current smart preview project qualifies, and its source file must be known.
    // Otherwise nothing is inserted.
    if (!preview || preview != GetMusicServices().GetSmartPreviewProject() ||
        !GetTransportServices().GetPreviewSourceFile(&file))
        return 0;
    // The preview's start and end markers become the range of the file that is taken over.
    const AddFileInfo info{file, GetStartMarkerPosition(preview), GetEndMarkerPosition(preview)};
    // A template gets the first chance. If it takes the range, the current insert mode plays no
    // part.
    if (GetTransportServices().InsertPreviewIntoTemplate(file.c_str(), info.Start, info.End))
        return 1;
    IAddFileToArrangement* adder = GetArrangerInsertImplementation();
    if (!adder)
        return 0;
    flags |= KeyState();
    // Target, position and track count only together; if one is missing, the adder chooses the
    // place itself.
    const HRESULT r = target && position != -1 && track != -1 ? adder->Add(info, target, position, track, flags)
                                                              : adder->Add(info, flags);
    GetTransportServices().EndPreviewInsert();
    // Stricter than the explorer path: only S_OK counts as added, S_FALSE does not.
    return r == S_OK ? 1 : 0;
}

int AddFromArrangerActionSource()
{
    // Clicking in the arranger makes it the active source, so the one before it is used. After
    // explorer and then arranger, the files come from the explorer.
    const int source = g_actionSource == ACTION_SOURCE_ARRANGER ? g_previousSource : g_actionSource;
    if (source == ACTION_SOURCE_EXPLORER) {
        std::vector<std::string> files;
        GetExplorerServices().GetExplorerSelectedFiles(&files);
        // Project files are opened, not inserted.
        std::erase_if(files, [](const std::string& f) { return CProjectFileName(f.c_str()).IsProjectFile(); });
        IAddFileToArrangement* adder = GetArrangerInsertImplementation();
        // A selection made up only of project files is empty by now and gives 0. A list that was
        // added in part gives S_FALSE and counts as added.
        return adder && !files.empty() && SUCCEEDED(adder->Add(files, KeyState())) ? 1 : 0;
    }
    if (source == ACTION_SOURCE_MONITOR) {
        // The project remembered from the monitor's activation comes first; the monitor is asked
        // only if there is none.
        ProjektInfo* preview = g_monitorProject ? g_monitorProject : GetMonitorServices().GetMonitorProject();
        return AddPreviewRange(preview, nullptr, -1, -1, 0);
    }
    return 0;
}

int RunArrangerAction(UINT command)
{
    const int mode = GetInsertModeFromCommand(command);
    GetUsageCounterServices().CountUse(GetInsertModeName(mode), "ARRANGER_ACTIONS", 0, 1, 1);
    // The result is not checked, because it is also E_FAIL when the mode is already the current
    // one.
    SetArrangerInsertMode(mode);
    const int added = AddFromArrangerActionSource();
    if (added)
        GetExplorerServices().RefreshExplorerUsedFiles();
    // The chosen mode holds for this one action. Afterwards append is current again, whatever was
    // set before the command.
    SetArrangerInsertMode(INSERT_MODE_APPEND);
    return added;
}

int AppendFilesToArrangement(ProjektInfo* arrangement, const std::vector<std::string>& files, int undo)
{
    // The pointer is looked up in the project list before it is used, so an arrangement that is
    // not in the list gives 0.
    if (!IsVIPInList(arrangement) || files.empty())
        return 0;
    IAddFileToArrangement* adder = nullptr;
    // Makes an append adder of its own, so the arranger's current insert mode is neither used nor
    // changed.
    if (FAILED(CreateAddFileToArrangement(CLSID_AppendFileToArrangement, &adder)))
        return 0;
    ListResult result;
    for (const AddFileInfo& info : InfosOf(files)) {
        // Track and track end are read for each file in turn, so a file follows the one just
        // appended to the same track.
        const int32_t track = DefaultTrack(arrangement, info.FileName);
        result.Note(adder->Add(info, arrangement, GetTrackEndTime(GetProjektTrackAt(arrangement, track)), track,
                               KeyState() | ADDF_NO_UNDO));
    }
    adder->Release();
    // The single appends were told to create no undo step, so the whole list becomes one step, and
    // only if the caller wants it.
    if (undo)
        CreateUndoProjekt(arrangement);
    // A partly added list gives S_FALSE and so 1; the result is 0 only when no file could be
    // added.
    return SUCCEEDED(result.Result()) ? 1 : 0;
}
