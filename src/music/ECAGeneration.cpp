// A generation run of the emotion engine: the marked ranges are read from
// the arrangement, the material they need is loaded, each range is arranged
// and rendered to a length that fits, and the rendered objects are aligned
// so that consecutive emotions join on pattern boundaries.
#include "music/ECAEngine.h"
#include "music/ECASequencer.h"
#include "music/EmotionProgress.h"
#include "music/EmotionText.h"
#include "music/MusicTexts.h"

#include "core/ResourceString.h"
#include "core/Rounding.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <strings.h>

namespace {

// Runs a generation from Generate: Prepare syncs the marked ranges with the arrangement and loads
// missing material, then the sequencer arranges and renders each range that has no music yet, and
// AlignEmotions places and trims the results. The isGenerated flags on the range markers decide
// which music is kept and how its neighbours are cut. The overrun of one range influences the
// length asked for the next, so ranges are handled in arrangement order. m_styleChanged stays set
// until the tracks are read, so a run that stops early opens the project again.
constexpr UINT kNoMarkerText = 6030;     // "Non è stato posizionato nessun marker emotion ..."
constexpr UINT kLengthQuestion = 6031;   // "L'emotion %s deve essere veramente generata tramite %s? ..."
constexpr UINT kStyleOpenFailed = 6035;  // "Impossibile aprire il progetto dello stile:\n%s"
constexpr int32_t kLongestOverlap = 100; // samples of one emotion that reach into the next

// A text of the string table with its placeholders filled.
template <class... Args>
std::string FormatText(UINT id, Args... args)
{
    const std::string format = LoadStringChecked(id);
    // The first pass only measures. The buffer gets one extra character for the terminator, which
    // the resize drops again; a negative result from a formatting error ends as an empty text.
    const int n = std::snprintf(nullptr, 0, format.c_str(), args...);
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args...);
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

void Warn(const std::string& text) { AskTwoButtons(text.c_str(), kOkButton, kCancelButton, MB_ICONWARNING); }

// A duration in minutes as the length question shows it.
std::string MinutesText(double minutes)
{
    char text[64];
    // Below one minute the value is shown in seconds: 0.5 gives "30" and the seconds text. From
    // one minute on it has one decimal, and the singular unit is used only for 1 within the
    // tolerance.
    if (minutes >= 1.0) {
        const UINT unit = IsNearlyEqual(minutes, 1.0, 0.000001) ? kMinuteText : kMinutesText;
        std::snprintf(text, sizeof text, "%.1f %s", minutes, LoadStringChecked(unit).c_str());
    } else {
        std::snprintf(text, sizeof text, "%.0f %s", minutes * 60.0, LoadStringChecked(kSecondsText).c_str());
    }
    return text;
}

// Copies the pointers, not the records, so the list keeps ownership. The callers get index access
// and can look at the neighbouring range.
std::vector<SECAMarkedEmotion*> Items(const SECAMarkedEmotionList& list)
{
    std::vector<SECAMarkedEmotion*> items;
    for (POSITION p = list.GetHeadPosition(); p;)
        items.push_back(list.GetNext(p));
    return items;
}

} // namespace

// Measures each pattern between its markers. INT_MAX for a null emotion or one with nothing but
// intros and outros is a value callers must allow for in their arithmetic.
int32_t CECAEngine::ShortestPatternSamples(const SECAEmotion* emotion)
{
    int32_t shortest = INT_MAX;
    if (!emotion)
        return shortest;
    for (POSITION p = emotion->patterns.GetHeadPosition(); p;) {
        const SECAPattern* pattern = emotion->patterns.GetNext(p);
        SECAEmotionHead head;
        bool hasParams = false, isClosing = false;
        char word[kEcaNameSize] = {};
        // A marker name that does not parse is not taken for an intro or outro, so its section
        // counts.
        if (ParseMarkerName(pattern->startMarker.name, &head, &hasParams, &isClosing, word, kMarkerSeparators) &&
            (strcasecmp(word, "outro") == 0 || strcasecmp(word, "intro") == 0))
            continue;
        shortest = std::min(shortest, pattern->endMarker.position - pattern->startMarker.position);
    }
    return shortest;
}

// The carry is how far the last rendered range overran its length; a negative one means it fell
// short. The result fills up to a quarter of the shortest pattern if the carry lies below that,
// else to the whole. With a shortest of 80000, a carry of 5000 gives 15000 and one of 30000 gives
// 50000; 170000 is first reduced to 10000 and gives 10000.
int32_t CECAEngine::CarryAdjustment(int32_t carry, const SECAEmotion* emotion) const
{
    if (carry == 0)
        return 0;
    const int32_t shortest = ShortestPatternSamples(emotion);
    if (shortest > 0 && carry > shortest)
        carry %= shortest;
    const int32_t quarter = shortest / 4;
    return quarter > carry ? quarter - carry : shortest - carry;
}

int32_t CECAEngine::AskLength(float lengthBeats, SECAEmotion* emotion)
{
    if (emotion->minBeats <= lengthBeats && lengthBeats <= emotion->maxBeats)
        return 0;
    const double tempo = m_style.tempo > 0 ? m_style.tempo : 90.0;
    // Minutes above 1 are rounded to whole ones before the second comparison, so small excesses
    // raise no question. At tempo 100 with a maximum of 200 beats, 230 beats are 2.3 minutes,
    // which round to the limit of 2.
    const auto minutes = [tempo](double beats) {
        const double m = beats / tempo;
        return m > 1.0 ? std::floor(m + 0.5) : m;
    };
    const double shortest = minutes(emotion->minBeats), longest = minutes(emotion->maxBeats),
                 current = minutes(lengthBeats);
    if (!(current < shortest || current > longest) || emotion->lengthConfirmed)
        return 0;
    const std::string text = FormatText(kLengthQuestion, emotion->name, MinutesText(current).c_str(),
                                        MinutesText(shortest).c_str(), MinutesText(longest).c_str());
    // A declined length gives 1, the same value as kLengthDeclined, so CheckLengths can combine
    // the result as a bit.
    return AskTwoButtons(text.c_str(), kYesButton, kNoButton, MB_ICONWARNING) == 1 ? 0 : 1;
}

// Finds the definition of each marked emotion that has no patterns yet and copies its limits,
// sequence and start marker into the record. LoadVIPMarkers starts from that marker, so this has
// to run before it. An emotion with patterns is passed over and its length is not asked about
// again.
int32_t CECAEngine::CheckLengths()
{
    int32_t result = 0;
    bool found = false;
    for (SECAMarkedEmotion* marked : Items(m_markedEmotions)) {
        SECAEmotion* emotion = marked->start.emotion;
        const float length = SamplesToBeats(marked->start.position, marked->end.position);
        if (!emotion || !emotion->patterns.IsEmpty())
            continue;
        // Each search starts at the beginning of the project. Counting from -1 gives the first
        // definition with parameters the number 0, to be compared with the emotion's index.
        int32_t position = -1, withParams = -1;
        SECAVIPMarker marker;
        while (m_wrapper && m_wrapper->NextSectionMarker(&position, &marker)) {
            SECAEmotionHead definition;
            bool hasParams = false, isClosing = false;
            ParseMarkerName(marker.name, &definition, &hasParams, &isClosing, nullptr, kMarkerSeparators);
            withParams += hasParams;
            const bool byName = strcasecmp(definition.name, emotion->name) == 0;
            if (!byName && !(hasParams && withParams == emotion->index))
                continue;
            // Matched by its index alone: the record takes over the name that the style project
            // uses.
            if (!byName)
                StrCopySafe(emotion->name, definition.name, sizeof emotion->name);
            found = true;
            emotion->minBeats = definition.minBeats;
            emotion->maxBeats = definition.maxBeats;
            std::memcpy(emotion->sequence, definition.sequence, sizeof emotion->sequence);
            emotion->style = &m_style;
            emotion->startMarker = marker;
            result |= AskLength(length, emotion);
            break;
        }
        if (!found && emotion->patterns.IsEmpty())
            result |= kDefinitionMissing;
    }
    return result;
}

// Reads the markers anew and replaces the list of ranges, carrying over music that still fits. If
// there is no style or no range, it returns early and the old list stays untouched.
int32_t CECAEngine::SyncMarkedEmotions()
{
    std::vector<SECAMarkedEmotion*> fresh;
    int32_t position = -1;
    auto* current = new SECAMarkedEmotion;
    int32_t answer = kMarkedEmotionNoMore;
    while (m_project) {
        SECAEmotionMarker marker;
        answer = m_project->GetMarkedEmotion(&marker, &position);
        if (answer != kMarkedEmotionFound)
            break;
        current->start = marker;
        // Each marker both starts its own range and ends the one before: markers at 0, 1000 and
        // 3000 give the ranges 0-1000 and 1000-3000.
        if (!fresh.empty())
            fresh.back()->end = marker;
        fresh.push_back(current);
        current = new SECAMarkedEmotion;
    }
    delete current;
    if (answer & kMarkedEmotionNoStyle) {
        for (SECAMarkedEmotion* m : fresh)
            delete m;
        return answer;
    }
    // The last marker only closes the range before it.
    if (!fresh.empty()) {
        delete fresh.back();
        fresh.pop_back();
    }
    if (fresh.empty())
        return answer | kNoEmotionRange;

    // Unchanged ranges keep their music; the music of changed ones goes.
    size_t scan = 0;
    // Both lists are walked side by side, which relies on ascending start positions. The scan
    // index never goes back, so a new range is matched with at most one old range.
    for (SECAMarkedEmotion* old : Items(m_markedEmotions))
        for (size_t w = scan; w < fresh.size(); ++w) {
            SECAMarkedEmotion* n = fresh[w];
            if (n->start.position == old->start.position) {
                if (n->start.emotion == old->start.emotion && n->end.position == old->end.position &&
                    n->start.isGenerated && old->object)
                    std::swap(n->object, old->object);
                else if (old->object) {
                    // The wrapper saw the old music in the changed range:
                    // with it gone, the range is made again.
                    m_project->RemoveEmotionObjects(old->object);
                    n->start.isGenerated = false;
                    // The end of the range before is the same marker. Its flag must go too, or
                    // AlignEmotions would cut that range to fit music that has been removed.
                    if (w > 0)
                        fresh[w - 1]->end.isGenerated = false;
                }
                scan = w + 1;
                break;
            }
            if (n->start.position > old->start.position) {
                scan = w;
                break;
            }
        }
    ClearMarkedEmotions();
    for (SECAMarkedEmotion* m : fresh)
        m_markedEmotions.AddTail(m);
    return answer;
}

// Gets everything ready that the sequencer needs; false stops the run. The order matters: open the
// project, sync the ranges, read the tracks and the rate, check the lengths, then load the
// sections.
bool CECAEngine::Prepare()
{
    if (m_styleChanged) {
        if (!m_wrapper || !m_wrapper->OpenStyleProject(m_vipPath)) {
            ShowMessageText(FormatText(kStyleOpenFailed, m_vipPath).c_str(), MB_OK | MB_ICONWARNING);
            return false;
        }
        m_wrapper->GetStyleTempo();
    }
    const int32_t sync = SyncMarkedEmotions();
    if (sync & kMarkedEmotionNoStyle) {
        Warn(LoadStringChecked(kNoStyleText));
        return false;
    }
    if (sync & kNoEmotionRange) {
        Warn(LoadStringChecked(kNoMarkerText));
        return false;
    }
    if (m_styleChanged) {
        // Has to run while m_styleChanged is still set, since LoadTracks uses it to choose the
        // rate. The rate must be stored before CheckLengths, because SamplesToBeats answers 0
        // without one.
        const int32_t rate = LoadTracks(0);
        m_styleChanged = false;
        m_style.sampleRate = rate;
    }
    if (CheckLengths() & (kLengthDeclined | kDefinitionMissing)) {
        if (m_wrapper)
            m_wrapper->CloseStyleProject();
        // The project has just been closed, so the flag makes the next run open it again.
        m_styleChanged = true;
        return false;
    }
    // Several ranges may use the same emotion; keyed by name, it is loaded once.
    std::map<std::string, SECAEmotion*> inUse;
    for (SECAMarkedEmotion* marked : Items(m_markedEmotions))
        if (marked->start.emotion)
            inUse.emplace(marked->start.emotion->name, marked->start.emotion);
    for (const auto& [name, emotion] : inUse) {
        if (!emotion->patterns.IsEmpty())
            continue;
        SECAVIPMarkerList markers;
        std::vector<SECASection> sections;
        LoadVIPMarkers(emotion, &markers, &sections);
        CreatePatterns(m_style.sampleRate, emotion, sections);
        // Sections and patterns hold copies of the markers, so these can go before the loops are
        // read.
        while (!markers.IsEmpty())
            delete markers.RemoveHead();
        LoadLoops(emotion);
    }
    return true;
}

// Ranges that cannot be arranged or rendered are skipped without failing the run; only a missing
// attachment or a failed Prepare gives false.
bool CECAEngine::Generate()
{
    EmotionDialogSetProgress(-3, -3, -3, -3);
    if (!m_attached || !Prepare()) {
        EmotionDialogSetProgress(-2, -2, -2, -2);
        return false;
    }
    const std::vector<SECAMarkedEmotion*> ranges = Items(m_markedEmotions);
    const int n = static_cast<int>(ranges.size());
    EmotionDialogSetProgress(-1, n, -1, -1);
    for (SECAMarkedEmotion* marked : ranges)
        if (marked->start.emotion && m_project)
            m_project->CountStyleUse(m_style.name, marked->start.emotion->name, marked->start.position,
                                     marked->end.position);
    CECASequencer* sequencer = GetSequencer();
    int32_t carry = 0;
    for (int i = 0; i < n && sequencer; ++i) {
        SECAMarkedEmotion* marked = ranges[static_cast<size_t>(i)];
        SECAEmotion* emotion = marked->start.emotion;
        if (marked->start.isGenerated || !emotion)
            continue;
        // Whole beats, rounded up. At tempo 120 and rate 48000, a range of 100000 samples is about
        // 4.17 beats. With a carry of 36000 and a shortest pattern of 96000, 60000 samples or 2.5
        // beats are added, and 6.67 becomes 7.
        const double target = std::ceil(double(SamplesToBeats(marked->start.position, marked->end.position)) +
                                        SamplesToBeats(0, CarryAdjustment(carry, emotion)));
        if (!sequencer->Arrange(marked, static_cast<int32_t>(target)))
            continue;
        SECAObjectInfo* object = marked->object;
        if (!object) {
            object = new SECAObjectInfo;
            object->objectIndex = -1;
            object->tempo = static_cast<int32_t>(m_style.tempo);
        }
        std::snprintf(object->name, sizeof object->name, "%s-%d", emotion->name, i);
        std::snprintf(object->displayName, sizeof object->displayName, "%s-%d", emotion->displayName, i);
        EmotionDialogSetProgress(i, n, -1, -1);
        if (!sequencer->Render(object)) { // nothing to play: the range keeps what it had
            // Only an object made in this pass is freed; one the range already had still belongs
            // to it.
            if (object != marked->object)
                delete object;
            continue;
        }
        marked->object = object;
        // Replaced, not summed: 110000 samples rendered for a range of 100000 leave a carry of
        // 10000. Skipped ranges leave the earlier carry in force.
        carry = (object->end - object->start) - (marked->end.position - marked->start.position);
    }
    // Waits until all ranges are rendered, because trimming one may need the object of the next.
    AlignEmotions();
    if (m_project)
        m_project->EndGeneration();
    EmotionDialogSetProgress(-2, -2, -2, -2);
    return true;
}

// Turns the positions of new objects, which are relative to their range, into positions on the
// arrangement, and trims whole or quarter patterns so that overruns do not pile up. Lead is what
// is cut at the front, tail what is cut at the end, and shift how far the music so far runs past
// its range.
int32_t CECAEngine::AlignEmotions()
{
    const double tempo = m_style.tempo > 0 ? m_style.tempo : 1.0;
    const int64_t eightBeats = static_cast<int64_t>(m_style.sampleRate * (8.0 / tempo) * 60.0);
    int64_t shift = 0;
    double total = 0.0;
    const std::vector<SECAMarkedEmotion*> ranges = Items(m_markedEmotions);
    for (size_t i = 0; i < ranges.size(); ++i) {
        SECAMarkedEmotion* marked = ranges[i];
        SECAObjectInfo* object = marked->object;
        if (!object)
            continue;
        if (marked->start.isGenerated) {
            // Kept music already has arrangement positions, so the shift is measured afresh from
            // it.
            shift = int64_t(object->end) - marked->end.position;
        } else {
            // The sums are 64-bit because the shortest pattern can be INT_MAX; the loops below
            // then simply cut nothing.
            const int64_t m = int64_t(marked->end.position) - marked->start.position;
            const int64_t r = int64_t(object->end) - object->start;
            const int64_t shortest = ShortestPatternSamples(marked->start.emotion);
            const int64_t quarter = shortest / 4;
            int64_t lead = object->preRoll < 0 ? -int64_t(object->preRoll) : 0;
            int64_t tail = object->tail > 0 ? object->tail : 0;
            object->start = static_cast<int32_t>(object->start + marked->start.position + shift);
            object->end = static_cast<int32_t>(object->end + marked->start.position + shift);
            if (!marked->start.isFirst)
                while (shortest > 0 && r - lead - shortest > eightBeats - shift + m)
                    lead += shortest;
            const SECAMarkedEmotion* next = i + 1 < ranges.size() ? ranges[i + 1] : nullptr;
            if (next && marked->end.isGenerated) {
                if (next->object)
                    tail = int64_t(object->end) - next->object->start + lead;
            } else if (marked->end.isLast && !marked->start.isFirst) {
                // The last range is cut at the front in quarter patterns, which keeps its ending.
                // With m 100000, shift 10000, quarter 20000 and r 150000, lead grows to 40000, and
                // the remaining 110000 exceed the free 90000 by one quarter.
                while (quarter > 0 && r - quarter - lead > m - shift)
                    lead += quarter;
            } else if (marked->end.isLast) {
                shift += r - tail - lead - m;
            } else {
                // A range in the middle also loses whole patterns at its end. The 308000 left in
                // the example above exceed 292000, so tail becomes 96000; 212000 remain and shift
                // grows by 112000 for the ranges after it.
                while (shortest > 0 && r - tail - lead > eightBeats - shift + m)
                    tail += shortest;
                shift += r - tail - lead - m;
            }
            object->offset = static_cast<int32_t>(lead);
            // The start stays where it was placed, so the end moves back by the lead as well as by
            // the tail.
            int64_t end = int64_t(object->end) - (tail + lead);
            if (tail > 0 && !marked->end.isLast)
                end += std::min<int64_t>(tail, kLongestOverlap);
            object->end = static_cast<int32_t>(end);
            // From here on the positions are absolute; without the flag another pass would add the
            // range's start a second time.
            marked->start.isGenerated = true;
        }
        total += SamplesToBeats(object->start, object->end);
        if (m_project)
            m_project->FitObject(*object);
    }
    return static_cast<int32_t>(std::ceil(total));
}
