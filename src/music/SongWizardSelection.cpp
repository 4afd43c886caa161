/*
 * Parses, edits and rebuilds the text of stored instrument choices, cleans the duration text and
 * converts between seconds, samples and bars. The functions keep no state between calls.
 * Splitting, finding, storing and joining share one entry form, "style:name,name;", and
 * StartsWithStyle decides which style an entry belongs to.
 */
#include "music/SongWizardSelection.h"

#include "music/LoopFileHelpers.h"

#include <algorithm>
#include <cctype>
#include <strings.h>

namespace {

// The wizard rounds by adding a half and cutting.
int32_t RoundHalfUp(double value) { return static_cast<int32_t>(value + 0.5); }

// The colon must follow directly, so "Tech" does not match "TechTran:Drums". The size test comes
// first and keeps the index inside the entry.
bool StartsWithStyle(const std::string& entry, const std::string& style)
{
    return entry.size() > style.size() && entry[style.size()] == ':' &&
           strncasecmp(entry.c_str(), style.c_str(), style.size()) == 0;
}

// One pass keeps the digits, drops leading zeros and then keeps the last places. With nine digits
// "1234567890" becomes "234567890". A digits value of 0 or less sets no limit.
std::string CleaningPass(const std::string& text, int digits)
{
    std::string kept;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c)))
            kept += c;
    // For text of zeros alone the search gives npos, which the minimum turns into the full length,
    // so the result is empty.
    kept.erase(0, std::min(kept.find_first_not_of('0'), kept.size()));
    if (digits > 0 && kept.size() > static_cast<size_t>(digits)) {
        kept = kept.substr(kept.size() - static_cast<size_t>(digits));
        // "1000000000" cut to nine places would be all zeros; it becomes "999999999" instead.
        if (kept.find_first_not_of('0') == std::string::npos)
            kept.assign(static_cast<size_t>(digits), '9');
    }
    return kept;
}

} // namespace

const char* DefaultInstrumentLists(const std::string& collection)
{
    struct Default {
        const char* collection;
        const char* value;
    };
    static constexpr Default kDefaults[] = {
        {"Kesto_6A", "TechTran:Drums,Bass,Pads,Sequence;House:Drums,Bass,Percussion,Synth;"},
        {"Kesto_6B",
         "Clubsounds:Drums,Bass,Pads,Sequence;Freestyle:Drums,Breakbeats,Bass,Melo;HipHop:Drums,Bass,"
         "Vocals;Latin:Drums,Bass,Horns;"},
        {"Kesto_6C", "Trance:Drums,Bass,Arp,Synths;Disco:Drums,Bass,Keyboard,Organ;BigBeat:Drums,Bass,Organ;"},
    };
    for (const Default& d : kDefaults)
        if (strcasecmp(collection.c_str(), d.collection) == 0)
            return d.value;
    return "";
}

std::vector<std::string> SplitInstrumentLists(const std::string& value)
{
    std::vector<std::string> entries;
    size_t from = 0;
    for (size_t at = value.find(';'); at != std::string::npos; at = value.find(';', from)) {
        // The ";" stays with its entry, so JoinInstrumentLists gets the value back by plain
        // concatenation.
        entries.push_back(value.substr(from, at - from + 1));
        from = at + 1;
    }
    if (from < value.size())
        entries.push_back(value.substr(from));
    return entries;
}

std::string JoinInstrumentLists(const std::vector<std::string>& entries)
{
    std::string value;
    for (const std::string& entry : entries)
        value += entry;
    return value;
}

bool FindInstrumentSelection(const std::vector<std::string>& entries, const std::string& style,
                             std::vector<std::string>* names)
{
    for (const std::string& entry : entries) {
        if (!StartsWithStyle(entry, style))
            continue;
        names->clear();
        std::string name;
        // The added ";" flushes the last name even when the entry lacks its own terminator. Empty
        // names are dropped, so "House:;" is found but gives no names.
        for (char c : entry.substr(style.size() + 1) + ";") {
            if (c != ',' && c != ';') {
                name += c;
                continue;
            }
            if (!name.empty())
                names->push_back(name);
            name.clear();
        }
        return true;
    }
    return false;
}

void StoreInstrumentSelection(std::vector<std::string>& entries, const std::string& style,
                              const std::vector<std::string>& names)
{
    std::string entry = style + ":";
    for (size_t i = 0; i < names.size(); ++i)
        entry += (i ? "," : "") + names[i];
    entry += ";";
    // All entries of the style go, whatever their case, so the new one at the front is the single
    // match later.
    std::erase_if(entries, [&](const std::string& e) { return StartsWithStyle(e, style); });
    entries.insert(entries.begin(), entry);
}

bool IsPlainInstrument(const std::string& substyle)
{
    for (const char* prefix : {"VIP", "QVW", "QVZ", "FX"})
        if (strncasecmp(substyle.c_str(), prefix, std::char_traits<char>::length(prefix)) == 0)
            return false;
    return true;
}

int KeepDigitsText(std::string& text, int digits)
{
    int passes = 0;
    // Cutting can expose new leading zeros: "1012345678" becomes "012345678" and then "12345678",
    // which makes two passes. The loop ends because after the first pass the text can only get
    // shorter.
    for (std::string next = CleaningPass(text, digits); next != text; next = CleaningPass(text, digits)) {
        text = next;
        ++passes;
    }
    return passes;
}

int32_t SamplesOfBars(int32_t bars, double tempo, int32_t rate)
{
    if (tempo <= 0)
        return 0;
    // One bar is rounded before multiplying, so all bars have equal length. At tempo 130 and 44100
    // Hz a bar is 81415 samples and two bars are 162830, not 162831.
    return RoundHalfUp(4.0 / tempo * 60.0 * rate) * bars;
}

int32_t BarsOfSamples(double samples, double rate, double tempo)
{
    if (rate <= 0)
        return 0;
    // 88200 samples at 44100 Hz and tempo 120 last two seconds, which is one bar. Less than half a
    // bar gives 0.
    return RoundHalfUp(samples / rate / 60.0 * tempo / 4.0);
}

int32_t SongBarsFromDuration(int32_t seconds, double tempo)
{
    return tempo > 0 ? RoundHalfUp(seconds / 60.0 * tempo / 4.0) : 0;
}

int32_t PlanSongBody(int32_t* seconds, double tempo, int32_t introBars, int32_t endBars)
{
    const int32_t wanted = SongBarsFromDuration(*seconds, tempo);
    const int32_t free = std::max(wanted - introBars - endBars, 0);
    // Rounds to the nearest group of four. For 60 seconds at tempo 125, with 4 intro and 2 end
    // bars, 31 bars are wanted and 25 are free, so the body gets 24.
    int32_t body = std::max(4 * RoundHalfUp(free / 4.0), 4);
    int32_t total = introBars + endBars + body;
    if (total > kMaxSongBars) {
        // The cap takes precedence over groups of four: with 4 and 2 bars around it the body
        // becomes 1794.
        body = kMaxSongBars - introBars - endBars;
        total = kMaxSongBars;
    }
    // The 30 bars of that example last 57.6 seconds, so *seconds becomes 58. Without a tempo it
    // keeps its value and the body is the minimum of four bars.
    if (tempo > 0)
        if (const int32_t duration = RoundHalfUp(60.0 / (tempo / 4.0) * total))
            *seconds = duration;
    return body;
}
