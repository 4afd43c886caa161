/*
 * Keeps each project's list of named ranges sorted by index and ties short names to keys through
 * one table shared by the whole program. SetRangeListEntry is the keyed way in: it checks the
 * short name against the table, then updates the matching range or hands over to AddRangeEntry,
 * which picks an index, fills the entry and links it in. The table also remembers a long name per
 * key, which later ranges made from the markers or the marked range take over. Changes to the
 * list's links run under CListAccess. The timeline colours are a separate part, read from the skin
 * once and then served from a cache.
 */
#include "model/Ranges.h"

#include "audio/ElementPool.h"
#include "core/List.h"
#include "model/ModelServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"
#include "model/TextFields.h"
#include "model/Undo.h"
#include "listeners/DesignSkinKeys.h"
#include "listeners/ViewServices.h"
#include "listeners/TransportServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

constexpr int kLastRangeNameNumber = 99;

// One row per key. Only longName changes at run time; shortName is the identity that ranges are
// matched by, in exact case.
struct RangeKey {
    char longName[RANGE_LONG_NAME_LEN];
    const char* shortName;
    UINT keyCode;
};

RangeKey g_RangeKeys[RANGE_KEY_COUNT] = {
    {"", "stop", 0xBE}, {"", "A", 'A'}, {"", "S", 'S'}, {"", "D", 'D'}, {"", "F", 'F'},  {"", "G", 'G'},
    {"", "H", 'H'},     {"", "J", 'J'}, {"", "K", 'K'}, {"", "Y", 'Y'}, {"", "X", 'X'},  {"", "C", 'C'},
    {"", "V", 'V'},     {"", "B", 'B'}, {"", "N", 'N'}, {"", "M", 'M'}, {"", ";", 0xBC},
};

// Bar, beat and tick (counted from 1, four beats per bar) of a position.
void ComputeMusicalPosition(ProjektInfo* p, int32_t position, uint16_t* bar, uint16_t* beat, uint16_t* tick,
                            uint16_t* track)
{
    // With pi_Periods 44100 and 120 BPM a beat is 22050 samples, so position 99225 is 4.5 beats:
    // bar 2, beat 1, tick 48 at 96 ticks per beat.
    const double perBeat = GetSamplesPerBeat(p);
    const int32_t ticksPerBeat = p->pi_TicksPerBeat > 0 ? p->pi_TicksPerBeat : 96;
    const double beats = perBeat > 0 ? position / perBeat : 0.0;
    const auto whole = static_cast<int64_t>(std::floor(beats));
    *bar = static_cast<uint16_t>(whole / 4 + 1);
    *beat = static_cast<uint16_t>(whole % 4 + 1);
    *tick = static_cast<uint16_t>(std::floor((beats - whole) * ticksPerBeat));
    *track = 0;
}

// Sets the sample bounds and the musical fields derived from them in one go, so the two agree. The
// musical fields use the tempo p has at the time of the call.
void SetBounds(ProjektInfo* p, RangeListEntry* r, int32_t start, int32_t end)
{
    r->rle_Start = start;
    r->rle_End = end;
    ComputeMusicalPosition(p, start, &r->rle_StartBar, &r->rle_StartBeat, &r->rle_StartTick, &r->rle_StartTrack);
    ComputeMusicalPosition(p, end, &r->rle_EndBar, &r->rle_EndBeat, &r->rle_EndTick, &r->rle_EndTrack);
}

// Keeps the list ascending, which the gap search in AddRangeEntry depends on. Inserting index 2
// into 0, 1, 3 stops at 3 and links the entry after 1; when no entry has a smaller index, after
// stays null.
void InsertByIndex(ProjektInfo* p, RangeListEntry* r)
{
    CListAccess lock;
    RangeListEntry* after = nullptr;
    for (auto* e = FirstEntry<RangeListEntry>(&p->pi_RangeList); e; e = NextEntry(e)) {
        if (e->rle_Index >= r->rle_Index)
            break;
        after = e;
    }
    InsertNode(&p->pi_RangeList, r, after, &p->pi_RangeCount);
}

bool g_ColorsRead = false;
TimelineRangeColors g_Colors;

} // namespace

RangeListEntry* AllocRangeEntry(const char* file, long line)
{
    auto* r = static_cast<RangeListEntry*>(AllocElement(POOL_RANGE, sizeof(RangeListEntry), file, line));
    // Clearing the whole entry leaves both names as empty strings until a caller fills them.
    if (r)
        std::memset(static_cast<void*>(r), 0, sizeof *r);
    return r;
}

void FreeRangeEntry(RangeListEntry* r)
{
    if (r)
        FreeElement(r, POOL_RANGE);
}

void FreeRangeList(ListHeader* list, int32_t* count)
{
    if (!list)
        return;
    CListAccess lock;
    while (auto* r = static_cast<RangeListEntry*>(RemoveHeadNode(list, count, 0)))
        FreeRangeEntry(r);
}

RangeListEntry* StoreMarkedRange(ProjektInfo* project, int32_t entry)
{
    // Entry 0 is refused here because it is no range key, and equal edges mean that nothing is
    // marked.
    if (!project || entry < 1 || entry >= RANGE_KEY_COUNT || project->RangeInfo.ri_Left == project->RangeInfo.ri_Right)
        return nullptr;
    // The mark's edges may come in either order: left 5000 and right 2000 are stored as 2000 to
    // 5000.
    const RangeDescription description{std::min(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right),
                                       std::max(project->RangeInfo.ri_Left, project->RangeInfo.ri_Right),
                                       GetRangeKeyLongName(entry), GetRangeKeyShortName(entry)};
    return SetRangeListEntry(project, &description);
}

int32_t FindRangeKeyIndex(const char* shortName)
{
    if (!shortName)
        return -1;
    for (int32_t i = 0; i < RANGE_KEY_COUNT; ++i)
        if (std::strcmp(g_RangeKeys[i].shortName, shortName) == 0)
            return i;
    return -1;
}

const char* GetRangeKeyShortName(int32_t entry)
{
    // An entry outside the table gives an empty string, not null, so the result can go straight
    // into a RangeDescription.
    return entry >= 0 && entry < RANGE_KEY_COUNT ? g_RangeKeys[entry].shortName : "";
}

const char* GetRangeKeyLongName(int32_t entry)
{
    return entry >= 0 && entry < RANGE_KEY_COUNT ? g_RangeKeys[entry].longName : "";
}

UINT GetRangeKeyCode(int32_t entry) { return entry >= 0 && entry < RANGE_KEY_COUNT ? g_RangeKeys[entry].keyCode : 0; }

RangeListEntry* FindRangeByShortName(ProjektInfo* p, const char* shortName)
{
    if (!p || !shortName)
        return nullptr;
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
        if (std::strcmp(r->rle_ShortName, shortName) == 0)
            return r;
    return nullptr;
}

bool RangeNameExists(ProjektInfo* p, const char* name)
{
    if (!p || !name)
        return false;
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
        if (strcasecmp(r->rle_ShortName, name) == 0)
            return true;
    return false;
}

std::string MakeUniqueRangeName(ProjektInfo* target, const char* name)
{
    if (!target || !name || !RangeNameExists(target, name))
        return name ? name : "";
    std::string stem;
    // Keeping only the leading letters stops numbers from piling up: a taken "A 2" leads to "A 3"
    // if that is free, not to "A 2 2".
    for (const char* p = name; std::isalpha(static_cast<unsigned char>(*p)); ++p)
        stem += *p;
    std::string candidate;
    for (int n = 2; n <= kLastRangeNameNumber; ++n) {
        char text[RANGE_SHORT_NAME_LEN + 8];
        std::snprintf(text, sizeof text, "%s %d", stem.c_str(), n);
        // Cut to the length a range's short name can hold, so that the name tested is the name
        // that gets stored.
        candidate = std::string(text).substr(0, RANGE_SHORT_NAME_LEN - 1);
        if (!RangeNameExists(target, candidate.c_str()))
            break;
    }
    return candidate;
}

RangeListEntry* FindRangeByIndex(ProjektInfo* p, int32_t index)
{
    if (!p)
        return nullptr;
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
        if (r->rle_Index == index)
            return r;
    return nullptr;
}

RangeListEntry* FindRangeOfKey(ProjektInfo* p, int32_t keyEntry)
{
    if (keyEntry < 0 || keyEntry >= RANGE_KEY_COUNT)
        return nullptr;
    return FindRangeByShortName(p, g_RangeKeys[keyEntry].shortName);
}

RangeListEntry* SetRangeListEntry(ProjektInfo* p, const RangeDescription* d)
{
    if (!p)
        return nullptr;
    // AddRangeFromMarkers calls back with a filled description, so this goes only one level deep.
    if (!d)
        return AddRangeFromMarkers(p);
    const int32_t key = FindRangeKeyIndex(d->rd_ShortName);
    if (key < 1)
        return nullptr;
    // An existing range keeps its index and place in the list; only its long name and bounds
    // change.
    if (RangeListEntry* r = FindRangeByShortName(p, d->rd_ShortName)) {
        CopyModelText(r->rle_LongName, d->rd_LongName);
        SetBounds(p, r, d->rd_Start, d->rd_End);
        return r;
    }
    RangeListEntry* r = AddRangeEntry(p, d);
    // The key table takes the long name only once the range has really been added, so a full list
    // leaves the table as it was.
    if (r)
        CopyModelText(g_RangeKeys[key].longName, d->rd_LongName);
    return r;
}

RangeListEntry* AddRangeEntry(ProjektInfo* p, const RangeDescription* d)
{
    int32_t index = 0;
    // Since the list is ascending, the first entry that differs from the running count marks the
    // lowest gap: 0, 1, 3 gives 2. A list holding 0 to 15 gives 16, which is refused.
    for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r)) {
        if (r->rle_Index != index)
            break;
        ++index;
    }
    if (index >= MAX_RANGES)
        return nullptr;
    RangeListEntry* r = AllocRangeEntry(__FILE__, __LINE__);
    if (!r)
        return nullptr;
    r->rle_Index = index;
    CopyModelText(r->rle_ShortName, d->rd_ShortName);
    CopyModelText(r->rle_LongName, d->rd_LongName);
    SetBounds(p, r, d->rd_Start, d->rd_End);
    InsertByIndex(p, r);
    return r;
}

RangeListEntry* AddRangeFromMarkers(ProjektInfo* p)
{
    if (!p)
        return nullptr;
    // Takes the first key, from entry 1 up, that has no range in this project yet.
    for (int32_t key = 1; key < RANGE_KEY_COUNT; ++key) {
        if (FindRangeOfKey(p, key))
            continue;
        RangeDescription d{GetSnappedStartMarkerPosition(p), GetSnappedEndMarkerPosition(p), g_RangeKeys[key].longName,
                           g_RangeKeys[key].shortName};
        RangeListEntry* r = SetRangeListEntry(p, &d);
        // This can fail even though a key is free, because ranges tied to no key use up indexes
        // too.
        if (!r)
            return nullptr;
        // SetRangeListEntry only edits the list, so marking the change, the undo step and the
        // redraw are done here, after the range is in place.
        MarkProjektChanged(p, __FILE__, __LINE__);
        CreateUndoProjekt(p);
        GetViewServices().RedrawAllMarkers(p);
        return r;
    }
    return nullptr;
}

double GetSamplesPerBeat(ProjektInfo* p)
{
    if (!p)
        return 0.0;
    // A project without a positive tempo counts as 120 BPM, which also keeps the division below
    // away from zero.
    const double bpm = p->pi_BPM > 0 ? p->pi_BPM : 120.0;
    return p->pi_Periods * 60.0 / bpm;
}

int32_t SnapToBeat(ProjektInfo* p, int32_t position)
{
    const double perBeat = GetSamplesPerBeat(p);
    if (perBeat <= 0)
        return position;
    // At 22050 samples per beat, 30000 goes to beat 1 (22050) and 34000 to beat 2 (44100). The
    // second rounding is needed because a beat need not be a whole number of samples.
    return static_cast<int32_t>(std::llround(std::round(position / perBeat) * perBeat));
}

int32_t GetSnappedStartMarkerPosition(ProjektInfo* p)
{
    MarkerListEntry* m = FindStartMarker(p);
    return m ? SnapToBeat(p, m->mle_StartSample) : 0;
}

int32_t GetSnappedEndMarkerPosition(ProjektInfo* p)
{
    MarkerListEntry* m = FindEndMarker(p);
    return m ? SnapToBeat(p, m->mle_StartSample) : 0;
}

// Returns rle_Index values, not places in the list. Three ranges with indexes 0, 1, 2 and the same
// start come out as 0, 2, 1: the first pick takes the earliest of equals, the later picks the
// last.
std::vector<int32_t> GetRangeIndexesByStart(ProjektInfo* p)
{
    std::vector<RangeListEntry*> left;
    if (p)
        for (auto* r = FirstEntry<RangeListEntry>(&p->pi_RangeList); r; r = NextEntry(r))
            left.push_back(r);
    std::vector<int32_t> order;
    if (left.empty())
        return order;
    // The first is the first range of the smallest start; each further one
    // the smallest start not below the previous one, the later one on ties.
    size_t first = 0;
    for (size_t i = 1; i < left.size(); ++i)
        if (left[i]->rle_Start < left[first]->rle_Start)
            first = i;
    int32_t previous = left[first]->rle_Start;
    order.push_back(left[first]->rle_Index);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(first));
    while (!left.empty()) {
        size_t best = left.size();
        for (size_t i = 0; i < left.size(); ++i)
            if (left[i]->rle_Start >= previous && (best == left.size() || left[i]->rle_Start <= left[best]->rle_Start))
                best = i;
        if (best == left.size()) {
            // Nothing at or after the previous start is left: take the rest
            // in order of their starts.
            best = 0;
            for (size_t i = 1; i < left.size(); ++i)
                if (left[i]->rle_Start <= left[best]->rle_Start)
                    best = i;
        }
        previous = left[best]->rle_Start;
        order.push_back(left[best]->rle_Index);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return order;
}

bool GetTimelineRangeColors(TimelineRangeColors* colors)
{
    if (!colors)
        return false;
    if (!g_ColorsRead) {
        auto color = [&](const char* key, COLORREF def) {
            COLORREF c = def;
            // The default is put back after a failed read, so the result does not depend on what
            // the call left in c.
            if (!ReadDesignSkinColor("TIMELINE", key, &c))
                c = def;
            return c;
        };
        g_Colors.trc_Font = color("fontColor", 0);
        for (int i = 0; i < 16; ++i) {
            char key[32];
            // The keys run from RangeColor_00 to RangeColor_15, always with two digits.
            std::snprintf(key, sizeof key, "RangeColor_%.2d", i);
            g_Colors.trc_Range[i] = color(key, 0xCCCCCC);
        }
        g_Colors.trc_UpperFrame = color("UpperFrameColor", 0xBEBEBE);
        g_Colors.trc_LowerFrame = color("LowerFrameColor", 0xFFFFFF);
        int32_t rect[4] = {0, 15, 0, 24};
        // The service may not be set, so the pointer is tested before the call. Without a
        // rectangle the band falls back to 15 and 24.
        if (!(GetTransportServices().GetSkinRect ? GetTransportServices().GetSkinRect("TIMELINE", "YPosition", rect)
                                                 : false)) {
            rect[1] = 15;
            rect[3] = 24;
        }
        g_Colors.trc_Top = rect[1];
        g_Colors.trc_Bottom = rect[3];
        g_ColorsRead = true;
    }
    *colors = g_Colors;
    return true;
}

// The old colours stay in g_Colors; the next GetTimelineRangeColors call reads the skin again and
// overwrites them.
void ResetTimelineRangeColorCache() { g_ColorsRead = false; }

void CopyRangesInRange(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to)
{
    if (!source || !target)
        return;
    for (auto* r = FirstEntry<RangeListEntry>(&source->pi_RangeList); r; r = NextEntry(r)) {
        // Only the start decides. Copying from 1000 to 5000 takes a range of 4000 to 9000 whole
        // and stores it as 3000 to 8000.
        if (r->rle_Start < from || r->rle_Start > to)
            continue;
        RangeListEntry* c = AllocRangeEntry(__FILE__, __LINE__);
        if (!c)
            return;
        // The memcpy also overwrites the list links, so the copy's own are saved and put back;
        // otherwise it would point at its source's neighbours.
        ListNode links = *c;
        std::memcpy(static_cast<void*>(c), static_cast<const void*>(r), sizeof *c);
        static_cast<ListNode&>(*c) = links;
        c->rle_Start -= from;
        c->rle_End -= from;
        InsertByIndex(target, c);
    }
}

void CopyRangesShifted(ProjektInfo* source, ProjektInfo* target, int32_t from, int32_t to, int32_t shift)
{
    if (!source || !target)
        return;
    for (auto* r = FirstEntry<RangeListEntry>(&source->pi_RangeList); r; r = NextEntry(r)) {
        // Here the end counts too: a range that reaches past either limit is left out, not
        // clipped.
        if (r->rle_Start < from || r->rle_End > to)
            continue;
        // A name the target has already would take over its range; a range
        // without a name belongs to no key and takes none.
        const std::string shortName = *r->rle_ShortName ? MakeUniqueRangeName(target, r->rle_ShortName) : "";
        const RangeDescription d{r->rle_Start + shift, r->rle_End + shift, r->rle_LongName, shortName.c_str()};
        // A name such as "A 2", or an empty one, matches no key, so SetRangeListEntry returns null
        // and the range is added without a key. If the target already uses all 16 indexes, both
        // calls fail and the range is skipped.
        if (!SetRangeListEntry(target, &d))
            AddRangeEntry(target, &d);
    }
}
