// The wrapper's emotion-marker commands on the user's arrangement: inserting
// an emotion at the cursor (reusing a marker near it and moving the end
// marker behind the last emotion), deleting the emotion at the cursor, and
// checking a new emotion's place against the good lengths of its style.
#include "music/ECAWrapper.h"
#include "music/EmotionMarkers.h"
#include "music/EmotionStyles.h"
#include "music/MusicTexts.h"

#include "core/ResourceString.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "listeners/ViewServices.h"
#include "model/Markers.h"
#include "model/Projekt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Emotion markers are named by their decimal index and the end marker by this text. Both have the
// type MARKER_EMOTION, so only the name tells them apart.
constexpr const char* kEndName = "-1";
constexpr double kNearSeconds = 2.0;    // a marker this near is reused
constexpr UINT kOutsideQuestion = 6440; // "La Emotion %s è al di fuori dell'area consigliata ..."
constexpr uint32_t kMadeByGenerator = 1;
constexpr uint32_t kEndMarkerFlags = 3;

bool IsEmotionMarker(const MarkerListEntry* m) { return m->mle_Type == MARKER_EMOTION; }
bool IsEndName(const MarkerListEntry* m) { return std::strcmp(m->mle_Name, kEndName) == 0; }

MarkerListEntry* NewEmotionMarker(ProjektInfo* arrangement, int32_t position, const char* name, uint32_t flags)
{
    MarkerPlacement placement;
    placement.mp_Position = placement.mp_Position2 = position;
    placement.mp_Name = name;
    MarkerListEntry* m = NewCursorEntry(arrangement, MARKER_EMOTION, &placement, nullptr);
    if (m)
        m->mle_Flags |= flags;
    return m;
}

// A limit as the question shows it: seconds, or minutes from one minute on.
struct ShownLimit {
    double value;
    std::string unit;
};
// 45 s is shown as 45 seconds, 60 s as 1 with the singular text and 90 s as 1.5 minutes. The small
// tolerance keeps the singular for a quotient a hair above 60.
ShownLimit ShowLimit(double seconds)
{
    if (seconds < 60.0)
        return {seconds, LoadStringChecked(kSecondsText)};
    return {seconds / 60.0, LoadStringChecked(IsNearlyEqual(seconds, 60.0, 1e-6) ? kMinuteText : kMinutesText)};
}

// The style's emotion of that key name; 0 when none has it.
int StyleEmotionIndex(const SECAStyleInfo& style, const char* name)
{
    for (int i = 0; i < kStyleEmotions; ++i)
        if (strcasecmp(style.emotions[i].keyName, name) == 0)
            return i;
    return 0;
}

} // namespace

// The order matters: old end markers go first, then the emotion is written at p, and the end
// marker comes last because the search for the last emotion has to see the new one. True is
// returned even when there is no arrangement or emotion and nothing changes.
bool CECAWrapper::InsertEmotionMarker(const SECAEmotion* emotion, int32_t a, int32_t b, int32_t p)
{
    if (!m_arrangement || !emotion)
        return true;
    if (p < 0)
        a = GetStartMarkerPosition(m_arrangement);
    int32_t oldEnd = -1;
    for (auto* m = FirstEntry<MarkerListEntry>(&m_arrangement->pi_CursorList); m;) {
        // The successor is fetched before m can be deleted. Removing the end markers here also
        // keeps the near search for p from finding one of them.
        MarkerListEntry* next = NextEntry(m);
        if (IsEmotionMarker(m) && IsEndName(m)) {
            oldEnd = m->mle_StartSample;
            DeleteCursorEntry(m_arrangement, m);
        }
        m = next;
    }
    if (p == -1)
        p = a;
    if (b < p)
        b = GetEndMarkerPosition(m_arrangement);
    b = std::max(b, p + 1);
    char text[16];
    std::snprintf(text, sizeof text, "%d", emotion->index);
    if (p >= 0) {
        if (MarkerListEntry* near = FindEmotionMarkerNear(m_arrangement, p, kNearSeconds)) {
            if (!IsEndName(near))
                StrCopySafe(near->mle_Name, text, sizeof near->mle_Name);
        } else {
            NewEmotionMarker(m_arrangement, p, text, kMadeByGenerator);
        }
    }
    if (b >= 0) {
        // A range that already reached further keeps its end: with oldEnd at 90000 and b at 50000,
        // b becomes 90000. Without an earlier end marker oldEnd is -1 and b stands.
        b = std::max(b, oldEnd);
        const int32_t last = FindAdjacentMarkerPosition(m_arrangement, INT32_MAX, -1, MARKER_EMOTION, MARKER_EMOTION);
        if (b > last) {
            if (MarkerListEntry* near = FindEmotionMarkerNear(m_arrangement, b, kNearSeconds)) {
                StrCopySafe(near->mle_Name, kEndName, sizeof near->mle_Name);
                near->mle_Flags |= kEndMarkerFlags;
            } else {
                NewEmotionMarker(m_arrangement, b, kEndName, kEndMarkerFlags);
            }
        }
    }
    RefreshProjektViews(m_arrangement);
    return true;
}

// The leading :: selects the free function; without it this method would call itself endlessly.
// Only the redraw needs an arrangement.
void CECAWrapper::SetEmotionNames(const std::vector<std::string>& names)
{
    ::SetEmotionNames(names);
    if (m_arrangement)
        GetViewServices().RedrawAllMarkers(m_arrangement);
}

bool CECAWrapper::DeleteEmotionMarker(int32_t a)
{
    if (!m_arrangement)
        return false;
    if (a == -1)
        a = GetStartMarkerPosition(m_arrangement);
    // A hundredth of the visible span counts as a hit.
    int32_t from = 0, to = 0;
    // Without a visible range the tolerance is 0 and no distance is below it, so only the fallback
    // can be chosen: the nearest emotion before the cursor.
    int64_t tolerance = GetViewServices().GetVisibleRange(m_arrangement, &from, &to) ? (int64_t(to) - from) / 100 : 0;
    MarkerListEntry* candidate = nullptr;
    bool hit = false;
    for (auto* m = FirstEntry<MarkerListEntry>(&m_arrangement->pi_CursorList); m; m = NextEntry(m)) {
        if (!IsEmotionMarker(m))
            continue;
        // An end marker is never a candidate itself. One lying before the cursor cancels the
        // fallback found so far, while a direct hit is kept.
        if (IsEndName(m)) {
            if (m->mle_StartSample < a && !hit)
                candidate = nullptr;
            continue;
        }
        const int64_t distance = std::llabs(int64_t(m->mle_StartSample) - a);
        // The tolerance shrinks to the best distance, so the nearest marker wins. A visible span
        // of 1000000 samples starts it at 10000; for a cursor at 500000, a marker at 495000 lowers
        // it to 5000, and one at 503000 then lowers it to 3000 and is taken.
        if (distance < tolerance) {
            candidate = m;
            tolerance = distance;
            hit = true;
        } else if (!hit && m->mle_StartSample < a && (!candidate || m->mle_StartSample > candidate->mle_StartSample)) {
            candidate = m;
        }
    }
    const bool deleted = candidate != nullptr;
    if (candidate) {
        DeleteCursorEntry(m_arrangement, candidate);
        MarkerListEntry* remaining = nullptr;
        int count = 0;
        for (auto* m = FirstEntry<MarkerListEntry>(&m_arrangement->pi_CursorList); m; m = NextEntry(m))
            if (IsEmotionMarker(m)) {
                remaining = m;
                ++count;
            }
        // A single marker left over, whatever its name, has no partner to bound a section with, so
        // it goes too.
        if (count == 1)
            DeleteCursorEntry(m_arrangement, remaining);
        RefreshProjektViews(m_arrangement);
    }
    // With nothing before it, the cursor goes to the first emotion after it.
    if (FindAdjacentMarkerPosition(m_arrangement, a, -1, MARKER_EMOTION, MARKER_EMOTION) < 0)
        if (MarkerListEntry* next = FindAdjacentCursorEntry(m_arrangement, a, 1, MARKER_EMOTION, MARKER_EMOTION);
            next && !IsEndName(next))
            if (MarkerListEntry* start = FindStartMarker(m_arrangement))
                MoveCursorEntry(m_arrangement, start, next->mle_StartSample, 0, 10, nullptr);
    return deleted;
}

// *position is written only after the user agrees to the suggested place; each early return leaves
// it as the caller set it. Positions and limits are compared in samples, with pi_Periods as
// samples per second.
void CECAWrapper::CheckEmotionLength(const SECAStyleInfo* style, SECAEmotion* emotion, int32_t, int32_t,
                                     int32_t* position)
{
    if (!m_arrangement || !style || !emotion || !position)
        return;
    const int e = StyleEmotionIndex(*style, emotion->name);
    if (style->lengths[e].min <= 0 || style->lengths[e].max <= 0)
        return;
    const int32_t rate = m_arrangement->pi_Periods;
    const int32_t s = GetStartMarkerPosition(m_arrangement);
    int32_t min = -1, max = -1;
    StyleEmotionLengthLimits(*style, e, rate, &min, &max);
    if (min <= 0 || max <= min)
        return;
    // These are the two seconds of kNearSeconds. Both have to change together, or a marker the
    // insert reuses would be checked here as a new one.
    const int64_t tolerance = std::llround(2.0 * rate);
    MarkerListEntry* prev = FindAdjacentCursorEntry(m_arrangement, s + 1, -1, MARKER_EMOTION, MARKER_EMOTION);
    MarkerListEntry* next = FindAdjacentCursorEntry(m_arrangement, s, 1, MARKER_EMOTION, MARKER_EMOTION);
    const auto near = [&](const MarkerListEntry* m) {
        return m && std::llabs(int64_t(m->mle_StartSample) - s) < tolerance;
    };
    if (near(prev) || near(next))
        return; // the insert gives that marker the new emotion
    // A marker plus a style's length may lie past the last position.
    int64_t l = s;
    int32_t prevMin = -1;
    const int32_t p = prev ? prev->mle_StartSample : -1;
    if (prev && s >= 0) {
        int32_t prevMax = -1;
        // The insert writes the index as the marker's name, so atoi recovers it. If the previous
        // emotion starts at 0 and needs 10 s at a rate of 44100, prevMin is 441000 and a cursor at
        // 220500 moves l to 441000.
        StyleEmotionLengthLimits(*style, std::atoi(prev->mle_Name), rate, &prevMin, &prevMax);
        if (prevMin > 0 && s - p < prevMin)
            l = int64_t{p} + prevMin;
        else if (prevMax > 0 && s - p > prevMax)
            l = int64_t{p} + prevMax;
    }
    int32_t d = -1;
    if (next) {
        const int32_t n = next->mle_StartSample;
        // The new emotion needs min samples before the next marker, so l is pulled back. If that
        // cuts the previous emotion below its own minimum, l becomes p and the new emotion takes
        // over that place.
        if (n - l < min) {
            l = n - min;
            if (l - p < prevMin)
                l = p;
        }
        d = FindAdjacentMarkerPosition(m_arrangement, INT32_MAX, -1, MARKER_EMOTION, MARKER_EMOTION);
        if (MarkerListEntry* end = FindCursorEntry(m_arrangement, MARKER_EMOTION, kEndName))
            d = end->mle_StartSample;
    }
    if (l == s || l > INT32_MAX)
        return;
    char question[512];
    const ShownLimit shortest = ShowLimit(double(min) / rate), longest = ShowLimit(double(max) / rate);
    std::snprintf(question, sizeof question, LoadStringChecked(kOutsideQuestion).c_str(), emotion->displayName,
                  shortest.value, shortest.unit.c_str(), longest.value, longest.unit.c_str());
    if (AskTwoButtons(question, kYesButton, kNoButton, MB_ICONQUESTION) != 1) {
        emotion->lengthConfirmed = true; // the engine asks no more
        return;
    }
    *position = static_cast<int32_t>(l);
    if (l != s && prev && next) {
        const int32_t n = next->mle_StartSample;
        // The new emotion then takes over the nearer neighbour. With markers at 0 s and 10 s and a
        // minimum of 20 s, a cursor at 3 s gives p; one at 7 s gives n, but only if n lies before
        // d, otherwise p.
        if (n - l < min && n - min < l) // the section does not fit between them
            *position = s - p < n - s ? p : n < d ? n : p;
    }
}
