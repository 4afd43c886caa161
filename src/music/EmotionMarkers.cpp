/*
 * Walks an arrangement's marker list to colour, find or remove its emotion markers, and turns a
 * marker's numeric name into a label. The colours and names sit in two tables that all
 * arrangements share, so setting either affects every timeline.
 */
#include "music/EmotionMarkers.h"

#include "core/TextFormat.h"
#include "listeners/TransportServices.h"
#include "listeners/ViewServices.h"
#include "platform/gdi/GdiTypes.h"
#include "model/Markers.h"
#include "model/TimeFormats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct MarkerColours {
    COLORREF colours[kMaxEmotionMarkerColours];
    int32_t count;
};
constexpr MarkerColours kDefaultColours = {{0xA59B94, 0xF5EFEC}, 2};

MarkerColours g_colours = kDefaultColours;
std::vector<std::string> g_names;

} // namespace

void ResetEmotionMarkerColours() { g_colours = kDefaultColours; }

void SetMarkerColours(const COLORREF* colours, int32_t count)
{
    if (!colours)
        return;
    // A count of 12 becomes 10 and a negative one 0, so the copy below stays inside the table;
    // with 0 the colour lookup answers 0.
    g_colours.count = count > kMaxEmotionMarkerColours - 1 ? kMaxEmotionMarkerColours : std::max(count, 0);
    std::memcpy(g_colours.colours, colours, sizeof(COLORREF) * static_cast<size_t>(g_colours.count));
}

void ReadEmotionMarkerColours()
{
    COLORREF colours[kMaxEmotionMarkerColours];
    int32_t count = 0;
    for (int n = 1; n <= kMaxEmotionMarkerColours; ++n) {
        char key[32];
        std::snprintf(key, sizeof key, "EmotionMarkerColor_%02d", n);
        RECT rgb{};
        // Stopping at the first gap keeps the table dense: with keys 01, 02 and 04 just two
        // colours are taken.
        if (!GetTransportServices().ReadSkinRect("TIMELINE", key, &rgb))
            break;
        colours[count++] = RGB(BYTE(rgb.left), BYTE(rgb.top), BYTE(rgb.right));
    }
    if (count > 0)
        SetMarkerColours(colours, count);
}

bool GetEmotionMarkerColour(const MarkerListEntry* marker, ProjektInfo* arrangement, COLORREF* colourOut)
{
    if (!colourOut)
        return false;
    // With the two default colours the third marker has two before it, 2 % 2 = 0, and takes the
    // first colour again. A marker that is not in the list counts all emotion markers.
    int32_t before = 0;
    if (arrangement)
        for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m && m != marker; m = NextEntry(m))
            before += m->mle_Type == MARKER_EMOTION;
    *colourOut = g_colours.count > 0 ? g_colours.colours[before % g_colours.count] : 0;
    return true;
}

void SetEmotionNames(const std::vector<std::string>& names)
{
    if (!names.empty())
        g_names = names;
}

void ClearEmotionNames() { g_names.clear(); }

bool GetEmotionMarkerLabel(const char* markerName, int32_t nameLength, char* buffer, int32_t bufferSize)
{
    if (!markerName || nameLength <= 0 || !*markerName || !buffer)
        return false;
    const long number = std::strtol(markerName, nullptr, 10);
    if (number >= static_cast<long>(g_names.size()))
        return false;
    // The end marker's "-1" lands here; this failure also empties the buffer, while the others
    // leave it untouched.
    if (number < 0) {
        if (bufferSize > 0)
            buffer[0] = '\0';
        return false;
    }
    const std::string& name = g_names[static_cast<size_t>(number)];
    // A name is refused rather than cut: 29 characters need a buffer of 30.
    if (name.empty() || static_cast<int32_t>(name.size()) > bufferSize - 1)
        return false;
    std::memcpy(buffer, name.c_str(), name.size() + 1);
    return true;
}

MarkerListEntry* FindEmotionMarkerNear(ProjektInfo* arrangement, int32_t position, double seconds)
{
    if (!arrangement)
        return nullptr;
    // The comparison below is strict, so zero seconds finds nothing, not even a marker exactly at
    // the position.
    const double tolerance = ProjektMillisecondsToSamples(arrangement, seconds * 1000.0);
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m; m = NextEntry(m))
        if (m->mle_Type == MARKER_EMOTION && std::abs(double(m->mle_StartSample) - position) < tolerance)
            return m;
    return nullptr;
}

void RemoveAllEmotionMarkers(ProjektInfo* arrangement)
{
    if (!arrangement)
        return;
    for (auto* m = FirstEntry<MarkerListEntry>(&arrangement->pi_CursorList); m;) {
        // Read before the deletion, since the entry cannot be relied on afterwards.
        MarkerListEntry* next = NextEntry(m);
        if (m->mle_Type == MARKER_EMOTION)
            DeleteCursorEntry(arrangement, m);
        m = next;
    }
    GetViewServices().RedrawAllMarkers(arrangement);
}
