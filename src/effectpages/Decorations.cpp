#include "effectpages/Decorations.h"

#include "core/RecordFields.h"
#include "editing/EffectFileCommands.h"
#include "effectpages/RangeObjects.h"
#include "listeners/ViewServices.h"
#include "model/ObjectMoves.h"
#include "model/ObjectNumbers.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/VideoEffects.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <strings.h>

namespace {

constexpr int32_t POSITION_MEMBER_MARK = 0x10; // of ple_EffectFileMark

bool HasExtension(const std::string& path, const char* extension)
{
    const size_t dot = path.rfind('.');
    return dot != std::string::npos && strcasecmp(path.c_str() + dot, extension) == 0;
}

bool IsMaster(const PlayListEntry* o) { return o && (o->ple_DecorationFlags & PLE_DECORATION_MASTER); }

bool IsTitle(const PlayListEntry* o) { return o->ple_SI && (o->ple_SI->si_MediaFlags & MF_TITLE); }

std::string NameOf(const PlayListEntry* o) { return std::string(o->ple_Name, strnlen(o->ple_Name, OBJECT_NAME_LEN)); }

bool IsPositionMember(const PlayListEntry* o)
{
    std::string name = NameOf(o);
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    return name.find("POS") != std::string::npos || (o->ple_EffectFileMark & POSITION_MEMBER_MARK);
}

std::vector<PlayListEntry*> DecorationMembers(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::vector<PlayListEntry*> members;
    for (PlayListEntry* o : FindObjectsWithLinkKey(arrangement, host->ple_LinkId))
        if (!IsMaster(o))
            members.push_back(o);
    return members;
}

int32_t Middle(const PlayListEntry* o) { return o ? o->ple_StartZeit + (o->ple_EndZeit - o->ple_StartZeit) / 2 : -1; }

double Relative(int32_t position, const PlayListEntry* host)
{
    const int32_t length = host->ple_EndZeit - host->ple_StartZeit;
    return length > 0 ? double(position - host->ple_StartZeit) / length : -1.0;
}

// The host range a relative start and end name (negative: the visible edge).
std::pair<int32_t, int32_t> DecorationRange(PlayListEntry* host, double relativeStart, double relativeEnd)
{
    const double length = double(host->ple_EndZeit) - host->ple_StartZeit;
    const int32_t start = relativeStart >= 0 ? int32_t(host->ple_StartZeit + relativeStart * length)
                                             : GetObjectStartPos(host);
    const int32_t end = relativeEnd >= 0 ? int32_t(host->ple_EndZeit - (1 - relativeEnd) * length)
                                         : GetObjectEndPos(host);
    return {start, end};
}

bool InsertionAccepted(const PlayListEntry* host, const std::string& file, int32_t start, int32_t end)
{
    std::error_code error;
    return start < end && start >= host->ple_StartZeit && end <= host->ple_EndZeit &&
           std::filesystem::is_regular_file(file, error);
}

void MovePlayCursorTo(ProjektInfo* arrangement, int32_t middle)
{
    if (middle >= 0 && GetViewServices().SetPlayCursorPos)
        GetViewServices().SetPlayCursorPos(arrangement, middle, -1, 0);
}

void Redraw(ProjektInfo* arrangement)
{
    if (GetViewServices().RedrawArrangement)
        GetViewServices().RedrawArrangement(arrangement, 0);
}

int32_t NewLinkKey(ProjektInfo* arrangement)
{
    int32_t key = 0;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            key = std::max(key, o->ple_LinkId);
    return key + 1;
}

std::set<PlayListEntry*> AllObjects(ProjektInfo* arrangement)
{
    std::set<PlayListEntry*> all;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            all.insert(o);
    return all;
}

// Adds the file's objects linked to the host and marks the host; false
// (nothing changes) when the file brings no object.
bool AddDecorationObjects(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file, int32_t start,
                          int32_t end)
{
    const std::set<PlayListEntry*> before = AllObjects(arrangement);
    ObjectFileRequest request;
    request.fileName = file.c_str();
    request.file = mmioOpen(const_cast<char*>(file.c_str()), nullptr, MMIO_READ);
    request.movie = arrangement;
    request.insertPosition = start;
    if (!request.file)
        return false;
    LoadObjectFile(request);
    mmioClose(request.file, 0);
    std::vector<PlayListEntry*> added;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (!before.count(o))
                added.push_back(o);
    if (added.empty())
        return false;
    if (host->ple_LinkId == 0)
        host->ple_LinkId = NewLinkKey(arrangement);
    host->ple_DecorationFlags |= PLE_DECORATION_MASTER;
    CopyTextField(host->ple_DecorationFile, MODEL_NAME_LEN, file.c_str());
    for (PlayListEntry* o : added) {
        o->ple_LinkId = host->ple_LinkId;
        o->ple_DecorationFlags &= ~PLE_DECORATION_MASTER;
        o->ple_EndZeit = std::min(o->ple_EndZeit, end);
    }
    return true;
}

// A title made over the range from the title file on the host's title track,
// with the file's further objects around it; all of them share a new link
// key, by which the host finds them again. False when nothing was made.
bool AddTitleDecorationObjects(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file, int32_t start,
                               int32_t end, bool redraw)
{
    const std::set<PlayListEntry*> before = AllObjects(arrangement);
    InsertEffectFileAt(arrangement, host, file.c_str(), start, end, false, redraw);
    std::vector<PlayListEntry*> added;
    for (PlayListEntry* o : AllObjects(arrangement))
        if (!before.count(o))
            added.push_back(o);
    if (added.empty())
        return false;
    const int32_t key = NewLinkKey(arrangement);
    for (PlayListEntry* o : added)
        o->ple_LinkId = key;
    return true;
}

} // namespace

bool IsCfxFile(const std::string& path) { return HasExtension(path, ".CFX"); }

bool IsTfxFile(const std::string& path) { return HasExtension(path, ".TFX"); }

std::vector<PlayListEntry*> FindObjectsWithLinkKey(ProjektInfo* arrangement, int32_t key)
{
    std::vector<PlayListEntry*> found;
    if (!arrangement || key == 0)
        return found;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_LinkId == key)
                found.push_back(o);
    return found;
}

std::string GetObjectDecorationFile(const PlayListEntry* object)
{
    return object ? std::string(object->ple_DecorationFile, strnlen(object->ple_DecorationFile, MODEL_NAME_LEN))
                  : std::string();
}

void RemoveObjectDecoration(ProjektInfo* arrangement, PlayListEntry* host)
{
    if (!host)
        return;
    host->ple_DecorationFile[0] = 0;
    if (!IsMaster(host) || host->ple_LinkId == 0)
        return;
    for (PlayListEntry* o : DecorationMembers(host, arrangement))
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
}

bool InsertDecorationFile(ProjektInfo* arrangement, PlayListEntry* host, const std::string& file, int32_t start,
                          int32_t end, bool redraw)
{
    if (!arrangement || !host || !InsertionAccepted(host, file, start, end))
        return false;
    if (IsTfxFile(file))
        return AddTitleDecorationObjects(arrangement, host, file, start, end, redraw);
    if (!AddDecorationObjects(arrangement, host, file, start, end))
        return false;
    CreateUndoProjekt(arrangement);
    if (redraw)
        Redraw(arrangement);
    return true;
}

bool HasDecoration(const PlayListEntry* object, const ProjektInfo* arrangement)
{
    return object && arrangement && IsMaster(object) && object->ple_DecorationFile[0] != 0;
}

std::string GetDecorationFile(const PlayListEntry* object, const ProjektInfo* arrangement)
{
    return arrangement && IsMaster(object) ? GetObjectDecorationFile(object) : std::string();
}

bool RemoveDecoration(PlayListEntry* object, ProjektInfo* arrangement, bool withUndo)
{
    if (!object || !arrangement)
        return true;
    RemoveObjectDecoration(arrangement, object);
    if (withUndo)
        CreateUndoProjekt(arrangement);
    return true;
}

bool InsertDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                      double relativeEnd, bool redraw)
{
    if (!host || !arrangement)
        return true;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    InsertDecorationFile(arrangement, host, file, start, end, redraw);
    MovePlayCursorTo(arrangement, GetDecorationPositionMiddle(host, arrangement));
    return true;
}

bool InsertTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement, const std::string& file, double relativeStart,
                           double relativeEnd, bool redraw)
{
    if (!host || !arrangement)
        return true;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    InsertDecorationFile(arrangement, host, file, start, end, redraw);
    MovePlayCursorTo(arrangement, GetTitlePositionMiddle(host, arrangement));
    return true;
}

PlayListEntry* FindDecorationPositionMember(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement || !IsMaster(host))
        return nullptr;
    PlayListEntry* firstMember = nullptr;
    for (PlayListEntry* o : FindObjectsWithLinkKey(arrangement, host->ple_LinkId)) {
        if (IsPositionMember(o))
            return o;
        if (!firstMember && !IsMaster(o))
            firstMember = o;
    }
    return firstMember;
}

int32_t GetDecorationPositionMiddle(PlayListEntry* host, ProjektInfo* arrangement)
{
    return Middle(FindDecorationPositionMember(host, arrangement));
}

double GetDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement)
        return -1.0;
    const auto members = DecorationMembers(host, arrangement);
    if (members.empty())
        return -1.0;
    int32_t earliest = members.front()->ple_StartZeit;
    for (PlayListEntry* o : members)
        earliest = std::min(earliest, o->ple_StartZeit);
    return Relative(earliest, host);
}

double GetDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || !arrangement)
        return -1.0;
    int32_t latest = 0;
    for (PlayListEntry* o : DecorationMembers(host, arrangement))
        latest = std::max(latest, o->ple_EndZeit);
    return latest == 0 ? -1.0 : Relative(latest, host);
}

bool MoveDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd)
{
    if (!host || !arrangement)
        return false;
    const std::string file = GetObjectDecorationFile(host);
    if (file.empty())
        return false;
    // A range or file the insertion would refuse leaves the decoration alone.
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    if (!InsertionAccepted(host, file, start, end))
        return false;
    // The new members come first: the old ones go only once they exist.
    const auto old = DecorationMembers(host, arrangement);
    std::map<std::string, CVideoEffects> keptEffects;
    for (PlayListEntry* o : old)
        if (!keptEffects.count(NameOf(o)))
            keptEffects[NameOf(o)].ReadFromPLE(o, 0);
    if (!AddDecorationObjects(arrangement, host, file, start, end))
        return false;
    for (PlayListEntry* o : old)
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
    CreateUndoProjekt(arrangement);
    MovePlayCursorTo(arrangement, GetDecorationPositionMiddle(host, arrangement));
    for (PlayListEntry* o : DecorationMembers(host, arrangement)) {
        const auto kept = keptEffects.find(NameOf(o));
        if (kept == keptEffects.end())
            return false;
        kept->second.SetPLEVideoEffects(o, true);
    }
    Redraw(arrangement);
    return true;
}

std::vector<PlayListEntry*> FindTitleDecorationMembers(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::map<int32_t, std::vector<PlayListEntry*>> byKey;
    if (!host || !arrangement)
        return {};
    const double halfSecond = 0.5 * arrangement->pi_Periods;
    for (SampleInfo* t : TracksOf(arrangement))
        for (PlayListEntry* s : ObjectsOf(t))
            if (s != host && s->ple_LinkId != 0 && s->ple_StartZeit >= host->ple_StartZeit &&
                int32_t(s->ple_EndZeit - halfSecond) <= host->ple_EndZeit)
                byKey[s->ple_LinkId].push_back(s);
    for (auto& [key, objects] : byKey)
        if (std::any_of(objects.begin(), objects.end(), IsTitle))
            return objects;
    return {};
}

bool HasTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement)
{
    return FindTitleDecorationMembers(host, arrangement).size() >= 2;
}

bool RemoveTitleDecoration(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (members.size() < 2)
        return false;
    for (PlayListEntry* o : members)
        RemovePlayListEntry(FindTrackOfObjectInProjekt(arrangement, o), o);
    CreateUndoProjekt(arrangement);
    return true;
}

PlayListEntry* FindTitlePositionMember(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (members.size() < 2)
        return nullptr;
    PlayListEntry* firstOther = nullptr;
    PlayListEntry* position = nullptr;
    for (PlayListEntry* o : members) {
        if (!firstOther && !IsTitle(o))
            firstOther = o;
        if (IsPositionMember(o))
            position = o;
    }
    return position ? position : firstOther;
}

int32_t GetTitlePositionMiddle(PlayListEntry* host, ProjektInfo* arrangement)
{
    return Middle(FindTitlePositionMember(host, arrangement));
}

std::string GetTitleDecorationFile(PlayListEntry* host, ProjektInfo* arrangement)
{
    std::string file;
    for (PlayListEntry* o : FindTitleDecorationMembers(host, arrangement))
        if (IsTitle(o))
            file.assign(o->ple_SourceFileName, strnlen(o->ple_SourceFileName, MODEL_NAME_LEN));
    return file;
}

double GetTitleDecorationRelativeStart(PlayListEntry* host, ProjektInfo* arrangement)
{
    const auto members = FindTitleDecorationMembers(host, arrangement);
    if (!host || members.empty() || host->ple_EndZeit <= host->ple_StartZeit)
        return 0.0;
    int32_t earliest = members.front()->ple_StartZeit;
    for (PlayListEntry* o : members)
        earliest = std::min(earliest, o->ple_StartZeit);
    return Relative(earliest, host);
}

double GetTitleDecorationRelativeEnd(PlayListEntry* host, ProjektInfo* arrangement)
{
    if (!host || host->ple_EndZeit <= host->ple_StartZeit)
        return 0.0;
    int32_t latest = 0;
    for (PlayListEntry* o : FindTitleDecorationMembers(host, arrangement))
        if (!IsMaster(o))
            latest = std::max(latest, o->ple_EndZeit);
    return Relative(latest, host);
}

bool MoveTitleDecorationRange(PlayListEntry* host, ProjektInfo* arrangement, double relativeStart, double relativeEnd)
{
    if (!host || !arrangement)
        return false;
    constexpr uint32_t EDGE_MOVE_FLAGS = 20;
    const auto [start, end] = DecorationRange(host, relativeStart, relativeEnd);
    for (PlayListEntry* m : FindTitleDecorationMembers(host, arrangement)) {
        MoveObjectStartEdge(arrangement, relativeStart >= 0 ? start - m->ple_StartZeit : 0, m, EDGE_MOVE_FLAGS);
        ResizeObjectEnd(arrangement, relativeEnd >= 0 ? end - m->ple_EndZeit : 0, m, EDGE_MOVE_FLAGS);
    }
    Redraw(arrangement);
    CreateUndoProjekt(arrangement);
    return true;
}
