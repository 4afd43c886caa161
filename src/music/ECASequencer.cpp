/*
 * Turns one marked emotion and a length in beats into an ordered list of pattern copies, then
 * renders that list. Arrange picks the free or the sequence method, both of which start by
 * emptying m_arrangement and end by adding the intro and outro; Render afterwards walks the same
 * list. m_history outlives the single arrangement, so choices in one range influence the next
 * until the style changes. The single sequencer is created on first request and lives until
 * DeleteSequencer.
 */
#include "music/ECASequencer.h"
#include "music/ECAEngine.h"
#include "music/ECATrackVariator.h"
#include "music/EmotionProgress.h"
#include "music/EmotionText.h"
#include "music/LoopFileHelpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <new>
#include <string>
#include <strings.h>

namespace {

CECASequencer* g_sequencer = nullptr;
bool g_sequencerCreated = false;

// The word after the braces of a pattern's start marker; false when the
// parser refuses the name.
bool StartWord(const SECAPattern* pattern, std::string* word)
{
    SECAEmotionHead head;
    bool hasParams = false, isClosing = false;
    char text[kEcaNameSize] = {};
    if (!ParseMarkerName(pattern->startMarker.name, &head, &hasParams, &isClosing, text, kMarkerSeparators))
        return false;
    *word = text;
    return true;
}

// The vector is a snapshot of borrowed pointers in list order; the emotion's list still holds the
// patterns.
std::vector<SECAPattern*> Patterns(const SECAEmotion* emotion)
{
    std::vector<SECAPattern*> patterns;
    for (POSITION p = emotion->patterns.GetHeadPosition(); p;)
        patterns.push_back(emotion->patterns.GetNext(p));
    return patterns;
}

float Beats(int32_t a, int32_t b)
{
    const CECAEngine* engine = GetEngine();
    return engine ? engine->SamplesToBeats(a, b) : 0.0f;
}

} // namespace

CECASequencer* GetSequencer()
{
    // The flag is set before the allocation, so after a failed one the callers get null without a
    // new attempt until DeleteSequencer clears it.
    if (!g_sequencerCreated) {
        g_sequencerCreated = true;
        g_sequencer = new (std::nothrow) CECASequencer;
    }
    return g_sequencer;
}

void DeleteSequencer()
{
    DeleteTrackVariator();
    delete g_sequencer;
    g_sequencer = nullptr;
    g_sequencerCreated = false;
}

void CECASequencer::ClearArrangement()
{
    while (!m_arrangement.IsEmpty())
        delete m_arrangement.RemoveHead();
}

// The arrangement gets a copy it owns, but the history gets the original. A pointer to the copy
// would dangle in the history after the next ClearArrangement.
void CECASequencer::Append(SECAPattern* pattern)
{
    m_arrangement.AddTail(new SECAPattern(*pattern));
    m_history.AddOrBump(pattern);
}

// The search ignores case and accepts the word inside a longer one, and the first match in list
// order wins. A pattern whose word contains both fills both slots, and its length is then
// subtracted twice.
void CECASequencer::FindIntroOutro(const SECAEmotion* emotion, SECAPattern** intro, SECAPattern** outro,
                                   float* lengthBeats)
{
    *intro = *outro = nullptr;
    for (SECAPattern* p : Patterns(emotion)) {
        std::string word;
        if (!StartWord(p, &word))
            continue;
        word = Lower(word);
        if (!*intro && word.find("intro") != std::string::npos)
            *intro = p;
        if (!*outro && word.find("outro") != std::string::npos)
            *outro = p;
    }
    if (*intro)
        *lengthBeats -= (*intro)->lengthBeats;
    if (*outro)
        *lengthBeats -= (*outro)->lengthBeats;
}

// A pattern not in the history stays as it is. Otherwise a replacement must have exactly the same
// length, so that the callers' beat sums still hold, and must itself be absent from the history.
// When no candidate is left, the used pattern is repeated.
void CECASequencer::ChooseVariant(SECAPattern** pattern, bool bySequence)
{
    const SECAPattern* p = *pattern;
    if (!m_history.Contains(p))
        return;
    std::vector<SECAPattern*> candidates;
    for (SECAPattern* c : Patterns(p->emotion)) {
        if (c->lengthBeats != p->lengthBeats || m_history.Contains(c))
            continue;
        if (bySequence) {
            if (c->key == p->key)
                candidates.push_back(c);
            continue;
        }
        std::string word;
        if (StartWord(c, &word) && strcasecmp(word.c_str(), "intro") != 0 && strcasecmp(word.c_str(), "outro") != 0 &&
            std::abs(int64_t(c->sampleId) - p->sampleId) <= 3)
            candidates.push_back(c);
    }
    if (candidates.empty())
        return;
    const int32_t count = static_cast<int32_t>(candidates.size());
    // A draw equal to count would lie one past the last candidate and is taken as the first.
    const int32_t k = RandomInRange(0, count);
    *pattern = candidates[static_cast<size_t>(k == count ? 0 : k)];
}

SECAPattern* CECASequencer::FindPatternByKey(const SECAEmotion* emotion, float lengthBeats, char key, int32_t reference,
                                             float ratio)
{
    std::vector<SECAPattern*> candidates;
    for (SECAPattern* p : Patterns(emotion))
        if (p->key == key && p->lengthBeats == lengthBeats)
            candidates.push_back(p);
    const auto nearest = [&](auto accept) {
        SECAPattern* best = nullptr;
        for (SECAPattern* p : candidates)
            if (accept(p) &&
                (!best || std::abs(int64_t(p->sampleId) - reference) < std::abs(int64_t(best->sampleId) - reference)))
                best = p;
        return best;
    };
    SECAPattern* best = nearest([](const SECAPattern*) { return true; });
    // Contains has to run before CursorCount, because it puts the cursor on the entry whose count
    // is read. With sample ids 4, 7 and 9, reference 0 and ratio 2.5, id 4 is returned until its
    // count is 3; then 7 follows. Without a higher id the nearest stays.
    if (best && m_history.Contains(best) && m_history.CursorCount() > ratio)
        if (SECAPattern* higher = nearest([best](const SECAPattern* p) { return p->sampleId > best->sampleId; }))
            best = higher;
    return best;
}

bool CECASequencer::Arrange(const SECAMarkedEmotion* marked, int32_t targetBeats)
{
    const SECAEmotion* emotion = marked ? marked->start.emotion : nullptr;
    if (!emotion)
        return false;
    if (m_styleChanged) {
        // The reset comes before any lookup, since Contains dereferences the stored pointers and
        // those belong to the former style. The history is then sized to hold the patterns of all
        // the style's emotions; Resize ignores a count of 0.
        m_history.Reset();
        int32_t count = 0;
        if (emotion->style)
            for (POSITION p = emotion->style->emotions.GetHeadPosition(); p;)
                count += static_cast<int32_t>(emotion->style->emotions.GetNext(p)->patterns.GetCount());
        if (count <= 0 || !emotion->style)
            count = static_cast<int32_t>(emotion->patterns.GetCount());
        m_history.Resize(count);
        m_styleChanged = false;
    }
    return emotion->sequence[0] ? ArrangeBySequence(marked, targetBeats) : ArrangeFree(marked, targetBeats);
}

// These conditions must match the ones under which the callers subtract the intro and outro from
// the remaining beats. The two copies bypass Append and so are not counted in the history.
void CECASequencer::AddIntroOutro(const SECAMarkedEmotion* marked, const SECAPattern* intro, const SECAPattern* outro)
{
    if (marked->start.isFirst && intro)
        m_arrangement.AddHead(new SECAPattern(*intro));
    if (marked->end.isLast && outro)
        m_arrangement.AddTail(new SECAPattern(*outro));
}

bool CECASequencer::ArrangeFree(const SECAMarkedEmotion* marked, int32_t target)
{
    SECAEmotion* e = marked->start.emotion;
    const std::vector<SECAPattern*> patterns = Patterns(e);
    const double n = static_cast<double>(patterns.size());
    float material = Beats(e->startMarker.position, e->endMarker.position);
    const float full = material;
    ClearArrangement();
    SECAPattern *intro = nullptr, *outro = nullptr;
    FindIntroOutro(e, &intro, &outro, &material);
    double remaining = target;
    if (marked->start.isFirst && intro)
        remaining -= intro->lengthBeats;
    if (marked->end.isLast && outro)
        remaining -= outro->lengthBeats;
    // Example: an intro, an outro and four inner patterns of 8 beats each make a section of 48, so
    // material is 32, n is 6 and average is 8.
    const double average = material / (n - 2);
    const auto inner = [&](const SECAPattern* p) { return p != intro && p != outro; };

    if (remaining > material) { // longer than the material: repeat
        const double ratio = material > 0 ? remaining / material : full > 0 && target > 0 ? target / full : 1.0;
        double placed = 0, share = 0;
        SECAPattern* cur = nullptr;
        for (SECAPattern* p : patterns) {
            if (!inner(p))
                continue;
            cur = p;
            // The surplus in share carries over to the next pattern. With four patterns of 8 beats
            // and 80 beats to fill, ratio is 2.5 and they play 3, 3, 2 and 2 times. The body runs
            // before the test, so an inner pattern with a length plays at least once.
            do {
                ChooseVariant(&cur, false);
                if (cur->lengthBeats <= 0)
                    break; // a pattern without length never fills the range
                if (!(cur == intro && cur == outro)) {
                    Append(cur);
                    placed += cur->lengthBeats;
                    share += cur->lengthBeats / average;
                }
            } while (!(share > ratio || placed >= remaining));
            share -= ratio;
        }
    } else if (remaining > 0) { // shorter: thin out
        const double skip = 1.0 - remaining / material;
        double placed = 0, share = 0;
        for (SECAPattern* p : patterns) {
            if (!inner(p))
                continue;
            // share collects the part to leave out, and a pattern is dropped when it reaches 1.
            // With four equal patterns and half the beats to fill, skip is 0.5 and the second and
            // fourth are dropped.
            share += skip;
            if (share >= 1) {
                share -= average / ((average * (n - 3) + p->lengthBeats) / (n - 2));
                continue;
            }
            SECAPattern* cur = p;
            ChooseVariant(&cur, false);
            Append(cur);
            placed += cur->lengthBeats;
        }
        // Put left-out patterns back where the arrangement falls short.
        POSITION a = m_arrangement.GetTailPosition();
        POSITION q = e->patterns.GetTailPosition();
        // Both lists are walked from the tail. Where candidate matches the arranged pattern but
        // their predecessors differ, a variant of the style's predecessor goes in after a, which
        // keeps the style's order.
        for (size_t steps = 0; steps < patterns.size() && a && q && placed < remaining; ++steps) {
            SECAPattern* candidate = e->patterns.GetPrev(q);
            if (!candidate || !inner(candidate) || !(*candidate == *m_arrangement.GetAt(a)))
                continue;
            SECAPattern* before = q ? e->patterns.GetPrev(q) : nullptr;
            m_arrangement.GetPrev(a);
            if (before && a && !(*before == *m_arrangement.GetAt(a))) {
                ChooseVariant(&before, false);
                m_arrangement.InsertAfter(a, new SECAPattern(*before));
                m_history.AddOrBump(before);
                placed += before->lengthBeats;
            }
        }
    }
    AddIntroOutro(marked, intro, outro);
    return true;
}

bool CECASequencer::ArrangeBySequence(const SECAMarkedEmotion* marked, int32_t target)
{
    const SECAEmotion* e = marked->start.emotion;
    float section = Beats(e->startMarker.position, e->endMarker.position);
    ClearArrangement();
    // strnlen bounds the read in case the key text fills its array without a terminator.
    const std::string sequence(e->sequence, strnlen(e->sequence, sizeof e->sequence));
    if (sequence.empty())
        return false;
    // The distinct lengths of the patterns of each key of the sequence.
    std::vector<std::vector<float>> lengths(sequence.size());
    for (size_t k = 0; k < sequence.size(); ++k) {
        for (const SECAPattern* p : Patterns(e))
            if (p->key == sequence[k] &&
                std::find(lengths[k].begin(), lengths[k].end(), p->lengthBeats) == lengths[k].end())
                lengths[k].push_back(p->lengthBeats);
        if (lengths[k].empty())
            return false;
    }
    SECAPattern *intro = nullptr, *outro = nullptr;
    FindIntroOutro(e, &intro, &outro, &section);
    double remaining = target;
    if (marked->start.isFirst && intro)
        remaining -= intro->lengthBeats;
    if (marked->end.isLast && outro)
        remaining -= outro->lengthBeats;
    const int32_t t = static_cast<int32_t>(std::ceil(remaining));
    const float ratio = static_cast<float>(remaining / section);

    // Every combination of one length per key; the last key varies fastest.
    size_t combinations = 1;
    for (const std::vector<float>& l : lengths)
        combinations *= l.size();
    // Decodes c like a number with one digit per key. With 2 lengths for the first key and 3 for
    // the second, c = 4 gives 4 / 3 = 1 for the first and 4 % 3 = 1 for the second.
    const auto lengthAt = [&](size_t c, size_t k) {
        size_t after = 1;
        for (size_t j = k + 1; j < lengths.size(); ++j)
            after *= lengths[j].size();
        return lengths[k][(c / after) % lengths[k].size()];
    };
    std::vector<float> totals(combinations), distinct;
    for (size_t c = 0; c < combinations; ++c) {
        float sum = 0.0f;
        for (size_t k = 0; k < sequence.size(); ++k)
            sum += lengthAt(c, k);
        totals[c] = sum;
        if (std::find(distinct.begin(), distinct.end(), sum) == distinct.end())
            distinct.push_back(sum);
    }

    if (t > 0) {
        // best[i]: the longest fill of passes within i + 1 beats; from[i]:
        // the total of its last pass.
        std::vector<double> best(static_cast<size_t>(t), 0.0);
        std::vector<size_t> from(static_cast<size_t>(t), 0);
        // Going upward through i lets a total build on entries it has just updated, so the same
        // pass can repeat. On a tie the later total replaces the earlier one.
        for (size_t q = 0; q < distinct.size(); ++q)
            for (int32_t i = 0; i < t && distinct[q] > 0; ++i) {
                const int64_t j = int64_t(i) - int64_t(std::ceil(distinct[q])) + 1;
                if (j >= 0 && best[size_t(j)] + distinct[q] >= best[size_t(i)]) {
                    best[size_t(i)] = best[size_t(j)] + distinct[q];
                    from[size_t(i)] = q;
                }
            }
        int32_t n = t - 1;
        while (n > 1 && best[size_t(n - 1)] > t)
            --n;
        double placed = 0;
        while (placed < t && n >= 0) {
            // If no pass fits, best stays 0 and from points at the first total, so one pass still
            // plays: with t = 5 and a single total of 8, it is placed once and n then drops to -1.
            const float total = distinct[from[size_t(n)]];
            if (total <= 0)
                break; // passes without length never fill the range
            std::vector<size_t> matching;
            for (size_t c = 0; c < combinations; ++c)
                if (totals[c] == total)
                    matching.push_back(c);
            const size_t c = matching[size_t(RandomInRange(0, int32_t(matching.size()) - 1))];
            placed += total;
            for (size_t k = 0; k < sequence.size(); ++k)
                if (SECAPattern* p = FindPatternByKey(e, lengthAt(c, k), sequence[k], 0, ratio))
                    Append(p);
            // Steps back to what was filled before this pass. For totals 8 and 12 and t = 20,
            // best[19] is 20 with last pass 12; d is 8, n falls to 10, and the pass of 8 found
            // there completes the 20 beats.
            const int64_t d = static_cast<int64_t>(best[size_t(n)] - total);
            while (n >= 0 && best[size_t(n)] > d)
                --n;
        }
    }
    AddIntroOutro(marked, intro, outro);
    return true;
}

// Each copy is varied before it is rendered, and the emotion is placed once after the last
// pattern. The variator works on the arrangement's copies, not on the style's own patterns.
// Without an engine the result is still true.
bool CECASequencer::Render(SECAObjectInfo* object)
{
    if (m_arrangement.IsEmpty())
        return false;
    CECAEngine* engine = GetEngine();
    CECATrackVariator* variator = GetTrackVariator();
    const int count = static_cast<int>(m_arrangement.GetCount());
    int i = 0;
    for (POSITION p = m_arrangement.GetHeadPosition(); p; ++i) {
        SECAPattern* copy = m_arrangement.GetNext(p);
        EmotionDialogSetProgress(-1, -1, i, count);
        if (variator)
            variator->VaryTracks(copy);
        if (engine)
            engine->RenderPattern(copy);
    }
    if (engine)
        engine->PlaceEmotion(0, object);
    return true;
}
