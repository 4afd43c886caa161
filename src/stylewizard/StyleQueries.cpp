/*
 * Answers questions about the list of styles, the entries of one style and the objects marked as
 * styled on a project's tracks, and draws entries and objects at random. Style selection lives in
 * a flag on the list's elements, while an entry's readiness lives in its flags, weight and
 * availability; the queries here read that state, and the reset, raise and clear functions change
 * it. Entry searches share one matching test, so its wildcards mean the same in counting and in
 * picking. Returned pointers refer to objects held by the style list or the tracks, and drawing an
 * entry or object does not mark it as used.
 */
#include "stylewizard/StyleQueries.h"

#include "model/Queries.h"
#include "model/TrackObjects.h"
#include "stylewizard/StyleRandom.h"

#include <algorithm>
#include <cstring>

namespace {

// Both level searches run from 1 up to this value, so an entry whose availability is 0 or above 3
// is reached by neither of them.
constexpr int32_t kHighestUseLevel = 3;

// One shared bit is enough to match. The -1 test is needed because an object without any media
// bits would fail even a mask of all ones.
bool HasMedia(const PlayListEntry* object, int32_t mediaMask)
{
    return mediaMask == -1 || (MediaOf(object) & static_cast<uint32_t>(mediaMask)) != 0;
}

// The first (or, from the tail, the last) styled object of a track,
// optionally of the audio kinds only.
PlayListEntry* EndStyledObject(ProjektInfo* project, int32_t trackIndex, bool fromTail, bool audioOnly)
{
    // With fromTail the loop has no early exit: it walks the whole track and keeps overwriting the
    // result, so the last match remains.
    SampleInfo* track = project ? GetProjektTrackAt(project, trackIndex) : nullptr;
    if (!track)
        return nullptr;
    PlayListEntry* found = nullptr;
    for (PlayListEntry* o : ObjectsOf(track)) {
        const bool kind = !audioOnly || (MediaOf(o) & MF_AUDIO_MASK);
        if ((o->ple_StyleFlags & STYLE_MARK_STYLED) && kind) {
            found = o;
            if (!fromTail)
                break;
        }
    }
    return found;
}

bool OfType(const VideoStyleEffectEntry* entry, int32_t type) { return type == -1 || entry->vsee_Type == type; }

bool OfFrequency(const VideoStyleEffectEntry* entry, int32_t frequency)
{
    return frequency == 0 || entry->vsee_Frequency == frequency;
}

bool ForFirstOrLast(const VideoStyleEffectEntry* entry)
{
    return (entry->vsee_Flags & (VSEE_FIRST_OBJECT | VSEE_LAST_OBJECT)) != 0;
}

// Test receives a raw, non-owning pointer. A null style counts as one without entries.
template <class Test>
int32_t CountEntries(VideoStyleListEntry* style, Test test)
{
    if (!style)
        return 0;
    return static_cast<int32_t>(std::count_if(style->vsle_Effects.begin(), style->vsle_Effects.end(),
                                              [&](const auto& entry) { return test(entry.get()); }));
}

template <class Test>
VideoStyleEffectEntry* FindEntry(VideoStyleListEntry* style, Test test)
{
    if (!style)
        return nullptr;
    for (const auto& entry : style->vsle_Effects)
        if (test(entry.get()))
            return entry.get();
    return nullptr;
}

bool IsActiveOfType(const VideoStyleEffectEntry* entry, int32_t type)
{
    return (entry->vsee_Flags & VSEE_ACTIVE) && OfType(entry, type);
}

// The two modes exclude different things: inner objects leave out the run's ends and inserts but
// may carry a combi mark, while objects free of effects may be the first or last. Any other mode
// leaves byMode false, so nothing qualifies.
bool QualifiesForPick(const PlayListEntry* o, int32_t mode, const PlayListEntry* first, const PlayListEntry* last,
                      int32_t mediaMask, int32_t maxLength)
{
    bool byMode = false;
    if (mode == PICK_INNER_OBJECTS)
        byMode = o != first && o != last && !(o->ple_StyleFlags & STYLE_MARK_INSERT);
    else if (mode == PICK_FREE_OF_EFFECTS)
        byMode = !(o->ple_StyleFlags & STYLE_MARK_COMBI);
    return byMode && HasMedia(o, mediaMask) && (maxLength == -1 || o->ple_EndZeit - o->ple_StartZeit <= maxLength) &&
           !(o->ple_StyleFlags & STYLE_MARK_FINISHED) && !IsAuxiliary(o) && (o->ple_StyleFlags & STYLE_MARK_STYLED);
}

} // namespace

// Falls back to the first style when none carries the flag, so null means that the list is empty.
VideoStyleListEntry* GetChosenStyle()
{
    StyleList& styles = GetStyleList();
    for (const auto& style : styles)
        if (style->vsle_Flags & VSLE_CURRENT)
            return style.get();
    return styles.empty() ? nullptr : styles.front().get();
}

// The old choice is cleared before the search. An unknown name therefore returns 0 with no style
// flagged, and GetChosenStyle then yields the first style. A null or empty name ends in the same
// state but counts as success. The comparison is case-sensitive.
int ChooseStyleByName(const char* name)
{
    StyleList& styles = GetStyleList();
    if (styles.empty())
        return 0;
    ClearStyleFlags(VSLE_CURRENT);
    if (!name || !*name)
        return 1;
    for (const auto& style : styles)
        if (std::strcmp(style->vsle_Name, name) == 0) {
            style->vsle_Flags |= VSLE_CURRENT;
            return 1;
        }
    return 0;
}

void ClearStyleFlags(uint32_t bits)
{
    for (const auto& style : GetStyleList())
        style->vsle_Flags &= ~bits;
}

void ClearEntryFlags(VideoStyleListEntry* style, uint32_t bits)
{
    if (style)
        for (const auto& entry : style->vsle_Effects)
            entry->vsee_Flags &= ~bits;
}

// Pointers to this style's entries obtained earlier, for example from PickRandomEntry, must not be
// used after this.
void FreeStyleEntries(VideoStyleListEntry* style)
{
    if (style)
        style->vsle_Effects.clear();
}

void FreeStyle(VideoStyleListEntry* style)
{
    FreeStyleEntries(style);
    StyleList& styles = GetStyleList();
    // Removal goes by address, so a style that is not in the list loses its entries but is not
    // itself removed.
    std::erase_if(styles, [style](const auto& s) { return s.get() == style; });
}

void FreeAllStyles()
{
    // The loop ends because FreeStyle removes the very element passed to it, shrinking the list on
    // each pass.
    while (!GetStyleList().empty())
        FreeStyle(GetStyleList().back().get());
}

PlayListEntry* GetFirstStyledObject(ProjektInfo* project)
{
    return EndStyledObject(project, STYLE_RUN_TRACK, false, false);
}

PlayListEntry* GetLastStyledObject(ProjektInfo* project)
{
    return EndStyledObject(project, STYLE_RUN_TRACK, true, false);
}

PlayListEntry* FindStyledObjectAt(ProjektInfo* project, int32_t position)
{
    SampleInfo* track = project ? GetProjektTrackAt(project, STYLE_RUN_TRACK) : nullptr;
    if (!track)
        return nullptr;
    // Both ends are inclusive. With objects at 0 to 1000 and 1000 to 2000, position 1000 matches
    // both, and the one earlier in track order is returned.
    for (PlayListEntry* o : ObjectsOf(track))
        if ((o->ple_StyleFlags & STYLE_MARK_STYLED) && o->ple_StartZeit <= position && position <= o->ple_EndZeit)
            return o;
    return nullptr;
}

PlayListEntry* GetFirstStyledAudioObject(ProjektInfo* project)
{
    return EndStyledObject(project, STYLE_MUSIC_TRACK, false, true);
}

PlayListEntry* GetLastStyledAudioObject(ProjektInfo* project)
{
    return EndStyledObject(project, STYLE_MUSIC_TRACK, true, true);
}

std::vector<PlayListEntry*> GetStyledRun(ProjektInfo* project)
{
    std::vector<PlayListEntry*> run;
    // The run ends at the first object that InRun rejects; later objects are left out even if they
    // are styled, whereas GetLastStyledObject scans the whole track.
    for (PlayListEntry* o = GetFirstStyledObject(project); o && InRun(o); o = GetNextTrackObject(o))
        run.push_back(o);
    return run;
}

int32_t CountStyledObjects(ProjektInfo* project, int32_t mediaMask, int32_t* totalLength)
{
    // Zeroed before counting, so the caller gets 0 rather than an old value when nothing matches.
    if (totalLength)
        *totalLength = 0;
    int32_t count = 0;
    for (PlayListEntry* o : GetStyledRun(project)) {
        if (!HasMedia(o, mediaMask))
            continue;
        ++count;
        if (totalLength)
            *totalLength += o->ple_EndZeit - o->ple_StartZeit;
    }
    return count;
}

int32_t GetEffectObjectCount(ProjektInfo* project, VideoStyleListEntry* style)
{
    const int32_t n = CountStyledObjects(project, -1);
    if (n <= 0 || !style)
        return 0;
    // Intensity acts as a percentage and the fraction is cut off: 7 objects at 30 give 2.1, so 2.
    // At 10 they give 0.7, which the lower bound lifts to 1, so a run with objects gets at least
    // one.
    return static_cast<int32_t>(std::max(1.0, style->vsle_Intensity * 0.01 * n));
}

// Wildcards are -1 for type and useCount and 0 for frequency. Positioned entries never match, so
// counts based on this can be lower than those of CountEntriesOfType, which includes them.
bool EntryMatches(const VideoStyleEffectEntry* entry, int32_t type, int32_t useCount, int32_t frequency)
{
    return entry && (entry->vsee_Flags & VSEE_ACTIVE) && !(entry->vsee_Flags & VSEE_POSITIONED) &&
           OfType(entry, type) && (useCount == -1 || entry->vsee_Availability == useCount) &&
           OfFrequency(entry, frequency);
}

// The type is compared exactly here; -1 is no wildcard as it is in the counting functions.
VideoStyleEffectEntry* FindEntryOfType(VideoStyleListEntry* style, int32_t type)
{
    return FindEntry(style, [type](const VideoStyleEffectEntry* e) {
        return (e->vsee_Flags & VSEE_ACTIVE) && e->vsee_Type == type;
    });
}

VideoStyleEffectEntry* FindEntryInUse(VideoStyleListEntry* style)
{
    // Neither the active flag nor the weight is looked at, and ResetStyleEntries sets availability
    // to 1, so straight after a reset the style's first entry is returned.
    return FindEntry(style, [](const VideoStyleEffectEntry* e) { return e->vsee_Availability != 0; });
}

int32_t CountEntriesOfType(VideoStyleListEntry* style, int32_t type)
{
    return CountEntries(style, [type](const VideoStyleEffectEntry* e) { return IsActiveOfType(e, type); });
}

int32_t CountEntriesMatching(VideoStyleListEntry* style, int32_t type, int32_t frequency)
{
    return CountEntries(style, [=](const VideoStyleEffectEntry* e) { return EntryMatches(e, type, -1, frequency); });
}

int32_t CountEntriesAtUseLevel(VideoStyleListEntry* style, int32_t type, int32_t useCount, int32_t frequency)
{
    return CountEntries(style, [=](const VideoStyleEffectEntry* e) {
        return EntryMatches(e, type, useCount, frequency) && !ForFirstOrLast(e);
    });
}

// When no level has a match, the result is 0 and *level is left at the highest level, so check the
// count before using the level. Weights are ignored, so PickRandomEntry may still find nothing
// ready at the level reported.
int32_t FindLowestUseLevel(VideoStyleListEntry* style, int32_t type, int32_t* level, int32_t frequency)
{
    int32_t count = 0;
    for (int32_t l = 1; l <= kHighestUseLevel; ++l) {
        if (level)
            *level = l;
        count = CountEntriesAtUseLevel(style, type, l, frequency);
        if (count != 0)
            break;
    }
    return count;
}

int32_t GetAverageMinLength(VideoStyleListEntry* style, int32_t type, int32_t frequency, int32_t fallback)
{
    int64_t sum = 0;
    int32_t n = 0;
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (IsActiveOfType(e.get(), type) && OfFrequency(e.get(), frequency)) {
                // An entry without a minimum counts with the fallback: lengths 1000 and -1 with a
                // fallback of 500 average to 750.
                sum += e->vsee_MinLength == -1 ? fallback : e->vsee_MinLength;
                ++n;
            }
    return n ? static_cast<int32_t>(sum / n) : 0;
}

int32_t GetAverageMaxLength(VideoStyleListEntry* style, int32_t type, int32_t frequency)
{
    int64_t sum = 0;
    int32_t n = 0;
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (IsActiveOfType(e.get(), type) && OfFrequency(e.get(), frequency)) {
                // A single entry without an upper limit makes the whole average meaningless, so 0
                // is returned at once. The same 0 also stands for no matching entries.
                if (e->vsee_MaxLength == -1)
                    return 0;
                sum += e->vsee_MaxLength;
                ++n;
            }
    return n ? static_cast<int32_t>(sum / n) : 0;
}

int32_t SumMinLengthOfFlagged(VideoStyleListEntry* style, uint32_t flagMask, int32_t fallback)
{
    int32_t sum = 0;
    // Any one bit of the mask is enough, and inactive entries are added too.
    if (style)
        for (const auto& e : style->vsle_Effects)
            if (e->vsee_Flags & flagMask)
                sum += e->vsee_MinLength == -1 ? fallback : e->vsee_MinLength;
    return sum;
}

// Only a weight of exactly 1.0 is ready; RaiseEntryWeights caps at that value, which is what lets
// the equality test succeed. Length limits are inclusive and -1 leaves that side open. Entries
// reserved for the first or last object are refused, so they never come out of a random pick.
bool IsEntryReady(const VideoStyleEffectEntry* entry, int32_t length, int32_t type, int32_t useCount, bool checkLength)
{
    if (!EntryMatches(entry, type, useCount, 0) || entry->vsee_Weight != 1.0)
        return false;
    if (checkLength && ((entry->vsee_MinLength != -1 && entry->vsee_MinLength > length) ||
                        (entry->vsee_MaxLength != -1 && length > entry->vsee_MaxLength)))
        return false;
    return !ForFirstOrLast(entry);
}

VideoStyleEffectEntry* PickRandomEntry(VideoStyleListEntry* style, int32_t length, int32_t type, bool checkLength)
{
    if (!style)
        return nullptr;
    // A higher level is tried only when no entry of the lower one is ready, which spreads use
    // evenly as long as callers raise the availability of what they take.
    for (int32_t level = 1; level <= kHighestUseLevel; ++level) {
        std::vector<VideoStyleEffectEntry*> ready;
        for (const auto& e : style->vsle_Effects)
            if (IsEntryReady(e.get(), length, type, level, checkLength))
                ready.push_back(e.get());
        if (!ready.empty())
            return ready[static_cast<size_t>(StyleRandomBelow(static_cast<int32_t>(ready.size())))];
    }
    return nullptr;
}

void ResetStyleEntries(VideoStyleListEntry* style)
{
    if (style)
        for (const auto& e : style->vsle_Effects) {
            e->vsee_Weight = 1.0;
            // Availability starts at 1, the lowest level searched; at 0 the entry would never be
            // picked. Flags are left as they are.
            e->vsee_Availability = 1;
            e->vsee_LinkedObject = nullptr;
        }
}

void RaiseEntryWeights(VideoStyleListEntry* style)
{
    if (style)
        for (const auto& e : style->vsle_Effects)
            e->vsee_Weight = std::min(1.0, e->vsee_Weight + 0.1);
}

int32_t RandomEntryLength(ProjektInfo* project, const VideoStyleEffectEntry* entry)
{
    if (!project || !entry)
        return 0;
    const int32_t rate = project->pi_Periods;
    // Adding one step makes the maximum itself reachable. With a rate of 1000, minimum 2000 and
    // maximum 5000, the span is 4000, so the draw is 0 to 3 and the length 2000, 3000, 4000 or
    // 5000. A maximum of 5500 still tops out at 5000.
    const int32_t span = entry->vsee_MaxLength + rate - entry->vsee_MinLength;
    if (rate <= 0 || rate >= span)
        return entry->vsee_MinLength;
    return entry->vsee_MinLength + rate * StyleRandomBelow(span / rate);
}

std::vector<PlayListEntry*> PickStyledObjects(ProjektInfo* project, SampleInfo* track, int32_t mode, int32_t mediaMask,
                                              int32_t maxLength, int32_t count)
{
    std::vector<PlayListEntry*> chosen;
    if (!project || count <= 0)
        return chosen;
    if (!track)
        track = GetProjektTrackAt(project, STYLE_RUN_TRACK);
    if (!track)
        return chosen;
    // The ends come from the run track even when another track is passed in.
    const PlayListEntry* first = GetFirstStyledObject(project);
    const PlayListEntry* last = GetLastStyledObject(project);
    std::vector<PlayListEntry*> candidates;
    // A negative count would turn into a huge size_t, hence the lower bound of 0.
    candidates.reserve(size_t(std::max<LONG>(track->si_PlayListEntryCount, 0)));
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (!QualifiesForPick(o, mode, first, last, mediaMask, maxLength))
            continue;
        // The first candidate is added without a draw, since there is no index to draw from yet.
        if (candidates.empty())
            candidates.push_back(o);
        else
            candidates.insert(candidates.begin() + StyleRandomBelow(static_cast<int32_t>(candidates.size())), o);
    }
    // Each drawn object is erased from the candidates, so none is returned twice, and the result
    // is shorter than count when candidates run out.
    while (static_cast<int32_t>(chosen.size()) < count && !candidates.empty()) {
        const auto at = candidates.begin() + StyleRandomBelow(static_cast<int32_t>(candidates.size()));
        chosen.push_back(*at);
        candidates.erase(at);
    }
    return chosen;
}

PlayListEntry* PickOneRandomObject(ProjektInfo* project, SampleInfo* track, int32_t mode, int32_t mediaMask,
                                   int32_t maxLength)
{
    const std::vector<PlayListEntry*> one = PickStyledObjects(project, track, mode, mediaMask, maxLength, 1);
    return one.empty() ? nullptr : one.front();
}
