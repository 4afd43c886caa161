/*
 * Searches an arrangement for stretches that hold no matching object on any track. Each track
 * first yields its own gaps, kept inside the search range and at least one frame long; a sweep
 * over these lists then keeps the parts they share. The shared gaps stay in the detector, and the
 * cursor jump picks its target from them after a fresh search.
 */
#include "model/GapDetector.h"

#include "audio/SampleBase.h"
#include "model/ModelServices.h"
#include "model/Queries.h"
#include "listeners/ViewServices.h"

#include <algorithm>
#include <map>

CGapDetector::CGapDetector(ProjektInfo* arrangement, uint32_t mediaMask, int32_t start, int32_t end)
    : m_arrangement(arrangement), m_mask(mediaMask), m_start(start == -1 ? 0 : start),
      m_end(end == -1 ? GetProjektEnd(arrangement, true) : end)
{
}

CGapDetector::~CGapDetector() = default;

int32_t CGapDetector::MinimumLength() const
{
    if (GetViewServices().GetSamplesPerFrameUnit)
        return static_cast<int32_t>(GetViewServices().GetSamplesPerFrameUnit(m_arrangement));
    // Without the view service a frame is the sample rate over the frame rate, cut to whole
    // samples: 48000 / 25 = 1920, also the answer without an arrangement.
    const double fps = m_arrangement && m_arrangement->pi_FrameRate > 0 ? m_arrangement->pi_FrameRate : 25.0;
    return static_cast<int32_t>((m_arrangement ? m_arrangement->pi_Periods : 48000) / fps);
}

void CGapDetector::AddGap(std::vector<Gap>& gaps, int32_t start, int32_t end) const
{
    // Also drops the negative lengths that arise when an object reaches over an end of the range.
    if (end - start >= MinimumLength())
        gaps.push_back({start, end});
}

bool CGapDetector::IsContentObject(const PlayListEntry* o) const
{
    // One shared mask bit is enough. An object that ends exactly at m_start lies outside.
    return o && (ObjectMediaFlags(o) & m_mask) && o->ple_StartZeit < m_end && o->ple_EndZeit > m_start;
}

void CGapDetector::CollectTrackGaps(SampleInfo* track, std::vector<Gap>& gaps) const
{
    const PlayListEntry* previous = nullptr;
    for (PlayListEntry* o : ObjectsOf(track)) {
        if (!IsContentObject(o))
            continue;
        if (!previous)
            AddGap(gaps, m_start, o->ple_StartZeit);
        else if (previous->ple_EndZeit < o->ple_StartZeit)
            AddGap(gaps, previous->ple_EndZeit, o->ple_StartZeit);
        previous = o;
    }
    if (!previous)
        AddGap(gaps, m_start, m_end);
    else
        AddGap(gaps, previous->ple_EndZeit, m_end);
}

GapSearchResult CGapDetector::FindCommonGaps()
{
    GapSearchResult result;
    if (!m_arrangement || !m_arrangement->pi_View)
        return result;
    m_gaps.clear();
    std::map<SampleInfo*, std::vector<Gap>> perTrack;
    // A track without gaps still gets an entry; its empty list ends the sweep below, as nothing
    // can then be common.
    for (SampleInfo* t : TracksOf(m_arrangement))
        CollectTrackGaps(t, perTrack[t]);
    if (perTrack.empty())
        return result;
    const Gap* longest = nullptr;
    int32_t a = m_start;
    for (;;) {
        // Gaps 0-10000 and 20000-30000 on one track, 5000-25000 on another: a = 0 gives
        // 5000-10000, a = 10000 gives 20000-25000, and at a = 25000 the second track has none
        // left.
        int32_t lo = a, hi = 0;
        bool first = true, exhausted = false;
        for (auto& [track, gaps] : perTrack) {
            auto it = std::find_if(gaps.begin(), gaps.end(), [&](const Gap& g) { return g.start >= a || g.end > a; });
            if (it == gaps.end()) {
                exhausted = true;
                break;
            }
            lo = std::max(lo, it->start);
            hi = first ? it->end : std::min(hi, it->end);
            first = false;
        }
        if (exhausted)
            break;
        if (lo < hi) {
            m_gaps.push_back({lo, hi});
            longest = nullptr; // vector may have moved; recompute below
        }
        // A round that does not move past a would repeat forever.
        if (hi >= m_end || hi <= a)
            break;
        a = hi;
    }
    // Of equally long gaps the later one wins.
    for (const Gap& g : m_gaps)
        if (!longest || g.end - g.start >= longest->end - longest->start)
            longest = &g;
    result.count = static_cast<int32_t>(m_gaps.size());
    if (longest) {
        result.longestStart = longest->start;
        result.longestEnd = longest->end;
    }
    return result;
}

void CGapDetector::GoToGap(int32_t position, bool forward)
{
    FindCommonGaps();
    const Gap* target = nullptr;
    for (const Gap& g : m_gaps) {
        // Both directions compare strictly, so a gap that starts at the position itself is passed
        // over and repeated jumps move on.
        if (forward && g.start > position) {
            target = &g;
            break;
        }
        if (!forward && g.start < position)
            target = &g;
    }
    if (target)
        GetViewServices().SetPlayCursorPos(m_arrangement, target->start, 10, 0x800);
}

GapSearchResult FindCommonGapsOf(ProjektInfo* arrangement, uint32_t mediaMask, int32_t start, int32_t end)
{
    // Tested before the detector is built, because its constructor already asks for the
    // arrangement's end when end is -1.
    if (!arrangement || !arrangement->pi_View)
        return {};
    CGapDetector detector(arrangement, mediaMask, start, end);
    return detector.FindCommonGaps();
}

GapSearchResult FindCommonGapsInAllVIPs(uint32_t mediaMask, ProjektInfo** arrangement)
{
    GapSearchResult total;
    if (!SampleBase)
        return total;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p)) {
        if (!p->pi_View)
            continue;
        const GapSearchResult r = FindCommonGapsOf(p, mediaMask, -1, -1);
        total.count += r.count;
        // The caller's arrangement pointer changes together with the longest gap and stays
        // untouched when no gap is found.
        if (r.longestStart >= 0 &&
            (total.longestStart < 0 || r.longestEnd - r.longestStart >= total.longestEnd - total.longestStart)) {
            total.longestStart = r.longestStart;
            total.longestEnd = r.longestEnd;
            if (arrangement)
                *arrangement = p;
        }
    }
    return total;
}
