/*
 * Sorts the markers of each input chunk into beat and quarter tables, the ring's data end, and
 * tempo or length hints parsed from marker names. CollectStreamMarkers is the entry for each
 * chunk: it first lets FindEndMarkers look for an end, then walks the list and passes
 * parameter-carrying names to ReadNameHints. StreamBeatTables::Alloc must have succeeded before
 * the first beat or quarter arrives. Chunks are expected back to back, as marker positions become
 * absolute by adding the chunk start.
 */
#include "tempo/StreamMarkers.h"

#include "tempo/InputRing.h"
#include "tempo/StretchDiagnostics.h"

#include <charconv>
#include <string_view>
#include <strings.h>

namespace {

constexpr int32_t kMostBeats = 15000;
constexpr float kLowestTempoHint = 2.0f;
constexpr float kHighestTempoHint = 480.0f;

bool NameIs(const StretchMarker& marker, const char* name) { return strcasecmp(marker.name.c_str(), name) == 0; }

std::string_view SkipUnderscores(std::string_view text)
{
    // For text made only of underscores, find_first_not_of gives npos, and the minimum turns that
    // into the whole length.
    text.remove_prefix(std::min(text.find_first_not_of('_'), text.size()));
    return text;
}

// The text after the first occurrence of `key`, or nothing.
bool After(std::string_view name, std::string_view key, std::string_view& rest)
{
    const size_t at = name.find(key);
    if (at == std::string_view::npos)
        return false;
    // "Intro BPM__W_128" with the key "BPM" leaves "W_128". When the key is missing, rest keeps
    // its old value.
    rest = SkipUnderscores(name.substr(at + key.size()));
    return true;
}

// "…BPM_[W|A]_128.5": a tempo within 2..480, with its flag.
void ReadTempoHint(std::string_view rest, StreamBeatTables& tables)
{
    const char flag = !rest.empty() && (rest[0] == 'W' || rest[0] == 'A') ? rest[0] : 0;
    if (flag)
        rest = SkipUnderscores(rest.substr(1));
    float tempo = 0;
    // from_chars ignores the locale, so the decimal sign is a point whatever the system language.
    // It skips no leading blanks, and text behind the number is ignored.
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), tempo);
    // Written so that a "nan" read fails it too.
    if (error != std::errc{} || end == rest.data() || !(tempo >= kLowestTempoHint && tempo <= kHighestTempoHint))
        return;
    // Reached only with a valid tempo, so a bad name changes neither tempo nor flags. A hint
    // without a letter leaves flags set by earlier markers in place.
    tables.tempoHint = tempo;
    if (flag == 'W')
        tables.tempoHintW = 1;
    if (flag == 'A')
        tables.tempoHintA = 1;
}

// "…LEN_F_96000" or "…LEN_O_96000": a whole number of frames.
void ReadLengthHint(std::string_view rest, StreamBeatTables& tables)
{
    // One of the letters is required, but both lead to the same lengthHint. A number too large for
    // int32_t fails the parse and keeps the old hint.
    if (rest.empty() || (rest[0] != 'F' && rest[0] != 'O'))
        return;
    rest = SkipUnderscores(rest.substr(1));
    int32_t length = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
    if (error == std::errc{} && end != rest.data())
        tables.lengthHint = length;
}

void ReadNameHints(const StretchMarker& marker, StreamBeatTables& tables)
{
    const std::string_view name = marker.name;
    std::string_view rest;
    // These searches respect case, unlike NameIs. A name containing both keys is read as a tempo
    // only, even if its tempo turns out invalid.
    if (name.find("RMX") != std::string_view::npos)
        return;
    if (After(name, "BPM", rest))
        ReadTempoHint(rest, tables);
    else if (After(name, "LEN", rest))
        ReadLengthHint(rest, tables);
}

} // namespace

bool StreamBeatTables::Alloc()
{
    if (length <= 0)
        length = kDefaultLength;
    // Tables already held are kept as they are, so length has to be set before the first call. The
    // quarter table uses the entry at index length before it wraps; that entry lies in the ten
    // spare ones.
    return (beats || beats.Alloc(length + 10, category)) && (quarters || quarters.Alloc(length + 10, category));
}

EndMarkers FindEndMarkers(const std::vector<StretchMarker>& markers)
{
    EndMarkers ends;
    // List order decides, not position: a "Data end" listed behind a "Loop end" stays unfound, and
    // CollectStreamMarkers then ignores it.
    for (const StretchMarker& marker : markers) {
        if (NameIs(marker, "Data end")) {
            ends.found = true;
            ends.dataEnd = marker.position;
            ends.dataEndAbsolute = marker.absolute;
            break;
        }
        if (NameIs(marker, "Loop end")) {
            ends.loopEnd = marker.position;
            break;
        }
    }
    return ends;
}

void CollectStreamMarkers(InputRing& ring, const std::vector<StretchMarker>& markers, StreamBeatTables& tables,
                          int32_t chunkStart, int32_t chunkLength)
{
    if (chunkStart != tables.expectedChunkStart)
        EmitStretchDiagnostic("Markersaugfunktion Startpos Diskontuninität");
    // Updated before the early return, since chunks without markers have to move the expected
    // start as well. A gap is only reported; the markers are still taken.
    tables.expectedChunkStart = chunkStart + chunkLength;
    const EndMarkers ends = FindEndMarkers(markers);
    const bool dataEnd = ends.found && ends.dataEnd >= 0;
    if (markers.empty() && !dataEnd)
        return;
    // Without a beat count from the host, each chunk that has markers but no data end overwrites
    // the beats of the one before.
    if (tables.hostBeatCount == 0 && !dataEnd)
        tables.beatWrite = tables.beatWriteStart;
    for (const StretchMarker& marker : markers) {
        const int32_t at = chunkStart + marker.position;
        if (NameIs(marker, "Data end") && dataEnd) {
            ring.dataEnd = chunkStart + ends.dataEnd;
        } else if (NameIs(marker, "Beat")) {
            // Only beats later than the last one are stored, which drops duplicates and keeps the
            // positions rising. Position 100 in a chunk starting at 8192 is stored as 8292.
            if (at > ring.lastBeat) {
                tables.beats[tables.beatWrite] = at;
                ring.lastBeat = at;
                if (++tables.beatWrite >= tables.length)
                    tables.beatWrite = 0;
            }
        } else if (NameIs(marker, "Quar")) {
            if (at > ring.lastQuarter) {
                tables.quarters[tables.quarterWrite] = at;
                ring.lastQuarter = at;
                if (++tables.quarterWrite > tables.length)
                    tables.quarterWrite = 0;
            }
        } else if (!NameIs(marker, "Loop end") && !NameIs(marker, "Data end") && !NameIs(marker, "Bar") &&
                   (marker.flags & StretchMarker::kNameCarriesParameters)) {
            ReadNameHints(marker, tables);
        }
        if (tables.beatWrite > kMostBeats) {
            EmitStretchDiagnostic("zu viele Marker ");
            return;
        }
    }
}
