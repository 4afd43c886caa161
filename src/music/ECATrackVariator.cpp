/*
 * Goes through the style's instruments and, for those the pattern plays, settles which track is
 * heard and which loops trade tracks with another one. VaryTracks drives the work: CollectTracks
 * gives the candidates, ChooseTrack picks one and sets the muted flags, and VaryLoops then
 * exchanges track pointers between loops. The results are left in the style's tracks and the
 * pattern's loops. Both histories live on from call to call, so the outcome depends on earlier
 * patterns as well as on the random draws.
 */
#include "music/ECATrackVariator.h"
#include "music/ECAEngine.h"
#include "music/EmotionText.h"

#include <cstdlib>
#include <new>
#include <utility>

namespace {

CECATrackVariator* g_variator = nullptr;
// Kept apart from the pointer: when the allocation fails, the pointer stays null and this flag
// stops further attempts until DeleteTrackVariator clears it.
bool g_variatorCreated = false;

// Loops of the other track of an instrument may stand in for the chosen
// track's when they start this near.
constexpr int32_t kSwapDistance = 4410;
constexpr int32_t kSwapChancePercent = 13;

// Compares the records by value, so two separate but equal instruments match. A null on either
// side never matches, not even another null.
bool SameInstrument(const SECAInstrument* a, const SECAInstrument* b) { return a && b && *a == *b; }

std::vector<SECALoop*> Loops(const SECAPattern* pattern)
{
    std::vector<SECALoop*> loops;
    for (POSITION p = pattern->loops.GetHeadPosition(); p;)
        loops.push_back(pattern->loops.GetNext(p));
    return loops;
}

// The lengths must be equal, while the starts may differ by up to the limit itself: 100000 and
// 104410 pass, 100000 and 104411 do not. The 64-bit subtraction keeps positions that lie far apart
// from overflowing.
bool Swappable(const SECALoop* e, const SECALoop* r)
{
    return e->lengthBeats == r->lengthBeats &&
           std::abs(int64_t(e->objectInfo.start) - r->objectInfo.start) <= kSwapDistance;
}

} // namespace

CECATrackVariator* GetTrackVariator()
{
    if (!g_variatorCreated) {
        g_variatorCreated = true;
        // Without an engine the variator gets a null style, and VaryTracks then returns at once.
        CECAEngine* engine = GetEngine();
        g_variator = new (std::nothrow) CECATrackVariator(engine ? &engine->Style() : nullptr);
    }
    return g_variator;
}

void DeleteTrackVariator()
{
    delete g_variator;
    g_variator = nullptr;
    g_variatorCreated = false;
}

std::vector<SECATrack*> CECATrackVariator::CollectTracks(const SECAPattern* pattern,
                                                         const SECAInstrument* instrument) const
{
    std::vector<SECATrack*> tracks;
    const std::vector<SECALoop*> loops = Loops(pattern);
    for (POSITION p = m_style->tracks.GetHeadPosition(); p;) {
        SECATrack* track = m_style->tracks.GetNext(p);
        if (!SameInstrument(track->instrument, instrument))
            continue;
        bool used = false;
        // A solo track counts as used once a loop plays on some track of the instrument, even if
        // it has no loop of its own. A track of another kind needs a loop on itself.
        for (const SECALoop* loop : loops)
            if (loop->track && (track->kind == kEcaTrackSolo ? SameInstrument(loop->track->instrument, instrument)
                                                             : loop->track == track))
                used = true;
        if (used)
            tracks.push_back(track);
    }
    return tracks;
}

SECATrack* CECATrackVariator::ChooseTrack(const SECAInstrument* instrument, const std::vector<SECATrack*>& tracks)
{
    const int32_t c = static_cast<int32_t>(tracks.size());
    SECATrack* chosen = nullptr;
    const auto qualifies = [instrument](const SECATrack* t) { return SameInstrument(t->instrument, instrument); };
    if (c == 1) {
        if (qualifies(tracks[0])) {
            chosen = tracks[0];
            m_trackHistory.AddOrBump(chosen);
        }
    } else if (c > 1) {
        bool known = false;
        // The first track in list order that the history knows decides; later known tracks are not
        // looked at.
        for (SECATrack* t : tracks) {
            if (!m_trackHistory.Contains(t))
                continue;
            known = true;
            chosen = t;
            if (m_trackHistory.CursorCount() < 2) {
                m_trackHistory.Bump();
                break;
            }
            // Played twice in a row: a random one of them instead.
            SECATrack* other = tracks[static_cast<size_t>(RandomInRange(0, c - 1))];
            // The draw covers the whole list, so t itself can come up again. If the drawn track
            // belongs to another instrument, t stays chosen.
            if (qualifies(other)) {
                chosen = other;
                if (!m_trackHistory.Contains(other) && m_trackHistory.Contains(t))
                    m_trackHistory.Replace(t, other);
                else if (!m_trackHistory.Contains(other))
                    m_trackHistory.Push(other);
                else
                    m_trackHistory.Bump();
            }
            break;
        }
        if (!known) {
            SECATrack* pick = tracks[static_cast<size_t>(RandomInRange(0, c - 1))];
            if (!qualifies(pick))
                pick = tracks[0];
            if (qualifies(pick)) {
                chosen = pick;
                m_trackHistory.AddOrBump(chosen);
            }
        }
    }
    // Without a choice the muted flags stay as they were.
    if (chosen)
        for (SECATrack* t : tracks)
            t->muted = t == chosen ? 0 : 1;
    return chosen;
}

void CECATrackVariator::VaryLoops(SECATrack* chosen, const std::vector<SECATrack*>& tracks, SECAPattern* pattern)
{
    std::vector<SECATrack*> others;
    for (SECATrack* t : tracks)
        if (t != chosen && SameInstrument(t->instrument, chosen->instrument))
            others.push_back(t);
    SECATrack* alternative = nullptr;
    if (tracks.size() > 1 && others.size() == 1) {
        alternative = others[0];
    } else if (tracks.size() > 1 && others.size() > 1) {
        const int32_t count = static_cast<int32_t>(others.size());
        // The range includes count itself, which stands for no alternative: with two others, k is
        // 0, 1 or 2, and 2 leaves the pointer null.
        const int32_t k = RandomInRange(0, count);
        alternative = k == count ? nullptr : others[static_cast<size_t>(k)];
    }
    // The loops are sorted into the two lists before the first swap, because a swap changes the
    // very pointer they are sorted by.
    std::vector<SECALoop*> onChosen, onAlternative;
    for (SECALoop* loop : Loops(pattern))
        if (loop->track && SameInstrument(loop->track->instrument, chosen->instrument)) {
            if (loop->track == chosen)
                onChosen.push_back(loop);
            else if (alternative && loop->track == alternative)
                onAlternative.push_back(loop);
        }
    if (onChosen.empty())
        return;
    if (onAlternative.empty()) {
        for (SECALoop* r : onChosen)
            m_loopHistory.AddOrBump(r->track);
        return;
    }
    for (SECALoop* r : onChosen) {
        // The history is keyed by track, so several loops of one track are looked up under the
        // same track.
        if (m_loopHistory.Contains(r->track)) {
            if (m_loopHistory.CursorCount() < 2) {
                m_loopHistory.Bump();
                continue;
            }
            for (SECALoop* e : onAlternative)
                if (Swappable(e, r) && RandomInRange(0, 100) < kSwapChancePercent) {
                    // The history is updated before the swap, while r->track still names the
                    // outgoing track and e->track the incoming one.
                    if (!m_loopHistory.Contains(e->track) && m_loopHistory.Contains(r->track))
                        m_loopHistory.Replace(r->track, e->track);
                    // Only the track pointers change hands; both loops keep their own length and
                    // object info.
                    std::swap(e->track, r->track);
                    break;
                }
            continue;
        }
        // Not heard lately: the newest entry of the instrument decides.
        SECATrack* entry = nullptr;
        int32_t entryCount = 0;
        bool found = false;
        for (bool more = m_loopHistory.First(&entry); more; more = m_loopHistory.Prev(&entry))
            if (entry && SameInstrument(entry->instrument, chosen->instrument)) {
                entryCount = m_loopHistory.CursorCount();
                found = true;
                break;
            }
        if (!found) {
            m_loopHistory.Push(r->track);
            continue;
        }
        SECALoop* looked = nullptr;
        bool used = false;
        for (SECALoop* e : onAlternative) {
            if (!Swappable(e, r))
                continue;
            // Remembered even if the next test passes this loop over, for the step after the
            // search.
            looked = e;
            if (m_loopHistory.Contains(e->track) && entryCount > 2)
                continue;
            m_loopHistory.AddOrBump(e->track);
            std::swap(e->track, r->track);
            used = true;
            break;
        }
        // There were partners, but all were passed over: no loop changes its track, and the
        // history entry of the last partner's track goes to r's track.
        if (!used && looked && looked->track)
            m_loopHistory.Replace(looked->track, r->track);
    }
}

void CECATrackVariator::VaryTracks(SECAPattern* pattern)
{
    // This return comes before the reset, so a pending reset waits for the next usable pattern.
    if (!pattern || !m_style || pattern->endMarker.position == 0)
        return;
    if (m_resetPending) {
        m_trackHistory.Reset();
        m_loopHistory.Reset();
        m_resetPending = false;
    }
    const std::vector<SECALoop*> loops = Loops(pattern);
    for (POSITION p = m_style->instruments.GetStartPosition(); p;) {
        CString name;
        SECAInstrument* instrument = nullptr;
        m_style->instruments.GetNextAssoc(p, name, instrument);
        bool played = false;
        // Compared by address, unlike SameInstrument: an entry goes on only if a playing track
        // points to this very record.
        for (const SECALoop* loop : loops)
            played |= loop->track && loop->track->instrument == instrument;
        if (!played)
            continue;
        const std::vector<SECATrack*> tracks = CollectTracks(pattern, instrument);
        if (tracks.empty())
            continue;
        if (SECATrack* chosen = ChooseTrack(instrument, tracks))
            VaryLoops(chosen, tracks, pattern);
    }
}
