/*
 * Answers questions about arrangement objects, chapter markers, disc projects and arrangement
 * names, mostly by walking the project's linked lists anew on each call, so nothing is cached
 * here. Positions and lengths are worked out in samples and turned into milliseconds only at the
 * end. Object and marker records are only read. The setters write single fields of the project
 * record. Null arguments are answered with a neutral value such as 0, -1, false or a null pointer.
 */
#include "model/ObjectNumbers.h"

#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ProgramOptions.h"
#include "model/ModelServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TextFields.h"
#include "model/TimeFormats.h"
#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "listeners/VideoServices.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Objects on the tracks, parked objects and markers share one number space, so a number is free
// only when all three searches miss. A null project reports every number as free.
int IsObjectNumberUsed(ProjektInfo* p, int32_t n)
{
    if (!p)
        return 0;
    for (auto* t = FirstEntry<SampleInfo>(&p->pi_SampleInfoList); t; t = NextEntry(t)) {
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_ObjectNumber == n)
                return 1;
        for (auto* o = FirstEntry<PlayListEntry>(&t->si_ParkedList); o; o = NextEntry(o))
            if (o->ple_ObjectNumber == n)
                return 1;
    }
    return IsMarkerObjectNumber(p, n);
}

int IsMarkerObjectNumber(ProjektInfo* p, int32_t n)
{
    if (!p)
        return 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_ObjectNumber == n)
            return 1;
    return 0;
}

// At a crossfade the visible start is the end of the previous object, where the overlap is over.
// Otherwise it is the start time plus the start offset. -1 stands for a null object.
int32_t GetObjectStartPos(PlayListEntry* o)
{
    if (!o)
        return -1;
    if (o->ple_Flags & PLE_CROSSFADE_PREV) {
        PlayListEntry* before = PrevEntry(o);
        return before ? before->ple_EndZeit : o->ple_StartZeit;
    }
    return o->ple_StartZeit + o->ple_StartOffset;
}

// Overlaps with crossfading neighbours are left out on both sides. With an object from 1000 to
// 5000, a previous object ending at 1200 and a next one starting at 4500, both crossfaded, the
// result is 4500 - 1200 = 3300 samples.
int32_t GetObjectVisibleLength(PlayListEntry* o)
{
    if (!o)
        return -1;
    int32_t start = GetObjectStartPos(o);
    if (start < 0)
        start = o->ple_StartZeit;
    int32_t end = o->ple_EndZeit;
    // The crossfade mark sits on the later object of a pair, so the next object has to be asked
    // about the overlap at this one's end.
    PlayListEntry* next = NextEntry(o);
    if (next && next->ple_StartZeit < end && (next->ple_Flags & PLE_CROSSFADE_PREV))
        end = next->ple_StartZeit;
    return end - start;
}

// Length between the object's own two offsets, whatever its neighbours do. Start 1000, end 9000
// and offsets 500 and 1500 leave 6000 samples, which are then converted.
int32_t GetObjectCoreLengthMs(ProjektInfo* p, PlayListEntry* o)
{
    if (!p || !o)
        return 0;
    // The first operand is widened so that the whole chain of subtractions runs in 64 bits.
    const int64_t samples = static_cast<int64_t>(o->ple_EndZeit) - o->ple_EndOffset - o->ple_StartOffset -
                            o->ple_StartZeit;
    return static_cast<int32_t>(std::lround(ProjektSamplesToMilliseconds(p, static_cast<double>(samples))));
}

int32_t GetObjectTransitionForDisc(ProjektInfo* p, PlayListEntry* o, int32_t* kind)
{
    int32_t length = 0, type = -1, sub = 0;
    // A failed query may have left partial values behind, so they are reset and the kind becomes
    // 0.
    if (!o || !GetVideoServices().GetObjectTransition(p, o, &length, &type, &sub)) {
        length = 0;
        type = -1;
    }
    if (kind) {
        switch (type) {
        case 0: *kind = 1; break;
        case 1: *kind = 2; break;
        case 2: *kind = 3; break;
        case 4: *kind = 4; break;
        // Type 5 carries its subtype in the result: sub 3 gives kind 13. Type 3 has no case and
        // ends as 0.
        case 5: *kind = sub + 10; break;
        default: *kind = 0; break;
        }
    }
    // The kind is already stored here, so it can be nonzero although the returned length is 0.
    if (length <= 0)
        return 0;
    return static_cast<int32_t>(std::lround(ProjektSamplesToMilliseconds(p, length)));
}

// A chapter marker belongs to an object through the shared object number; the first match in list
// order wins.
MarkerListEntry* FindChapterMarkerOfObject(ProjektInfo* p, PlayListEntry* o)
{
    if (!p || !o)
        return nullptr;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_CHAPTER && m->mle_ObjectNumber == o->ple_ObjectNumber)
            return m;
    return nullptr;
}

int32_t CountChapterMarkers(ProjektInfo* p)
{
    if (!p || p->pi_Kind != PROJEKT_KIND_VIP || !IsVIPInList(p))
        return 0;
    int32_t n = 0;
    for (auto* m = FirstEntry<MarkerListEntry>(&p->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_CHAPTER)
            ++n;
    return n;
}

int IsVisibleObject(const PlayListEntry* o) { return o && !(o->ple_Flags2 & PLE2_PARKED) ? 1 : 0; }
bool HasPictureMedia(const PlayListEntry* o) { return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_PICTURE); }
bool HasAudioMedia(const PlayListEntry* o) { return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_AUDIO_MASK); }
bool HasVideoMedia(const PlayListEntry* o) { return o && o->ple_SI && (o->ple_SI->si_MediaFlags & MF_VIDEO); }

bool IsDiscProject(const ProjektInfo* p) { return p && p->pi_Kind == PROJEKT_KIND_DISC; }
bool IsDiscProjectKind(int32_t kind) { return kind == PROJEKT_KIND_DISC; }

void* GetDiscProjectData(ProjektInfo* p) { return IsDiscProject(p) ? p->pi_DiscData : nullptr; }

// Stores the pointer only; data set earlier is not freed.
int SetDiscProjectData(ProjektInfo* p, void* data)
{
    if (!IsDiscProject(p))
        return 0;
    p->pi_DiscData = data;
    return 1;
}

namespace {
const char* NoDiscProjectText() { return LoadResStringDefault(166, "-- NO DISC PROJECT --"); }
} // namespace

const char* GetDiscProjectName(ProjektInfo* p) { return IsDiscProject(p) ? p->pi_FileName : NoDiscProjectText(); }

int SetDiscProjectName(ProjektInfo* p, const char* name)
{
    if (!IsDiscProject(p) || !name)
        return 0;
    char path[MODEL_NAME_LEN];
    CopyModelText(path, name);
    SetExtensionMfi(path, true);
    CopyModelText(p->pi_FileName, path);
    GetMainFrameServices().UpdateCaptionTexts();
    return 0;
}

const char* GetDiscProjectFolder(ProjektInfo* p) { return IsDiscProject(p) ? p->pi_DirName : NoDiscProjectText(); }

int SetDiscProjectFolder(ProjektInfo* p, const char* path)
{
    if (!IsDiscProject(p) || !path)
        return 0;
    const std::string folder = GetDirectoryString(path);
    CopyModelText(p->pi_DirName, folder.c_str());
    return 1;
}

ProjektInfo* CountDiscProjectChange(ProjektInfo* p)
{
    if (p)
        ++p->pi_DiscChangeCount;
    return p;
}

int IsProjectNamed(const ProjektInfo* p) { return p ? p->pi_UserNamed : 0; }

void SetProjectNamed(ProjektInfo* p, int value)
{
    if (p)
        p->pi_UserNamed = static_cast<uint8_t>(value != 0);
}

// Frees the elements, which must come from malloc or be null, but not the array itself. The slots
// are cleared, so a second call does no harm.
void FreePointerArray(void** array, int32_t count)
{
    if (!array)
        return;
    for (int32_t i = 0; i < count; ++i) {
        std::free(array[i]);
        array[i] = nullptr;
    }
}

bool AreObjectHandlesHidden()
{
    const uint32_t flags = ProgramOptionFlags();
    return (flags >> 24) & 1u;
}

void* GetEffectiveSystemSettings() { return GetSettingsServices().GetEffectiveSystemSettings(); }

// ---- names of arrangements ------------------------------------------------------

namespace {
// Cuts only the last extension: "a.b.vip" becomes "a.b". A dot in first place is kept, since
// cutting there would leave an empty name.
std::string BaseNameOf(const char* path)
{
    std::string name = GetFileNameString(path);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}
} // namespace

bool IsArrangementNameInUse(const char* name)
{
    if (!name || !SampleBase)
        return false;
    const std::string wanted = BaseNameOf(name);
    // With more than one project in the list each of them counts; a lone project counts only if it
    // has a view or was changed.
    const bool several = SampleBase->sb_PLProjektCount > 1;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        const bool counts = HasProjektView(p) || IsVIPChangedInList(p) || several;
        if (counts && strcasecmp(BaseNameOf(p->pi_FileName).c_str(), wanted.c_str()) == 0)
            return true;
    }
    return false;
}

// Two digits at the end are replaced, otherwise a number is appended. With number 8, "Take 07"
// becomes "Take 08", while "Take" becomes "Take - 08" and "Take 7" becomes "Take 7 - 08". Numbers
// outside 1 to 99 leave the name as it is.
void MakeNumberedName(const char* name, int32_t number, char* out, int size)
{
    if (!out || size <= 0)
        return;
    // The copy is taken before out is written, so name and out may be the same buffer.
    const std::string text = name ? name : "";
    if (number < 1 || number > 99) {
        CopyModelText(out, static_cast<size_t>(size), text.c_str());
        return;
    }
    const size_t n = text.size();
    char buffer[MODEL_NAME_LEN + 16];
    if (n >= 2 && std::isdigit(static_cast<unsigned char>(text[n - 1])) &&
        std::isdigit(static_cast<unsigned char>(text[n - 2])))
        std::snprintf(buffer, sizeof buffer, "%s%02ld", text.substr(0, n - 2).c_str(), static_cast<long>(number));
    else
        std::snprintf(buffer, sizeof buffer, "%s - %02ld", text.c_str(), static_cast<long>(number));
    CopyModelText(out, static_cast<size_t>(size), buffer);
}
