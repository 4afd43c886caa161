// The engine object, its style and the loading of the style's material.
#include "music/ECAEngine.h"
#include "music/ECASequencer.h"
#include "music/ECATrackVariator.h"
#include "music/EmotionText.h"

#include "core/TextFormat.h"

#include <cstring>
#include <new>
#include <strings.h>

namespace {

// Holds the process's one engine and turns a style project into linked records. UseStyle takes
// over an offered style and raises m_styleChanged; a generation run then calls LoadTracks,
// LoadVIPMarkers, CreatePatterns and LoadLoops in that order, because patterns need the sections
// and loops are matched to tracks already listed. The style owns its emotions, instruments and
// tracks, while patterns and loops only point back at them. All material is read through
// m_wrapper, and the loaders add nothing without it.
CECAEngine* g_engine = nullptr;
// Kept apart from the pointer so that a failed allocation is not tried again: GetEngine then
// answers null until DeleteEngine resets the flag.
bool g_engineCreated = false;

} // namespace

CECAEngine* GetEngine()
{
    if (!g_engineCreated) {
        g_engineCreated = true;
        g_engine = new (std::nothrow) CECAEngine;
    }
    return g_engine;
}

// Resets the flag as well as the pointer, so a later GetEngine makes a new engine with no style
// and no project attached.
void DeleteEngine()
{
    delete g_engine;
    g_engine = nullptr;
    g_engineCreated = false;
}

CECAEngine::~CECAEngine()
{
    // The sequencer goes first, while the style and the marked ranges it is given to work on still
    // exist.
    DeleteSequencer();
    if (m_wrapper)
        m_wrapper->CloseStyleProject();
    ClearMarkedEmotions();
    ClearStyle(&m_style);
}

void CECAEngine::Attach(IUserProject* project, IStyleVIP* wrapper)
{
    m_project = project;
    m_wrapper = wrapper;
    // Set even when a pointer passed in is null, so being attached does not prove there is a
    // wrapper; the methods below test both.
    m_attached = true;
}

void CECAEngine::UseStyle(SECAStyle* offered, const char* vipPath)
{
    if (!offered || !m_attached)
        return;
    if (strcasecmp(offered->name, m_style.name) == 0) {
        ClearStyle(offered); // its emotion records were made for this offer
        return;
    }
    ClearStyle(&m_style);
    // The old records must be freed before this assignment, which overwrites the lists that lead
    // to them.
    m_style = *offered;
    StrCopySafe(m_vipPath, vipPath ? vipPath : "", sizeof m_vipPath);
    // Makes the next Prepare open the project at m_vipPath and read its tracks; until then the
    // style has only what the offer brought.
    m_styleChanged = true;
    if (CECASequencer* sequencer = GetSequencer())
        sequencer->StyleChanged();
    if (CECATrackVariator* variator = GetTrackVariator())
        variator->StyleChanged();
    if (m_wrapper)
        m_wrapper->CloseStyleProject();
    // The project gets the address of the member, not of the offer, so it stays valid across style
    // changes for as long as the engine lives.
    if (m_project)
        m_project->SetStyle(&m_style);
}

float CECAEngine::SamplesToBeats(int32_t a, int32_t b) const
{
    if (m_style.tempo == 0.0f || m_style.sampleRate == 0)
        return 0.0f;
    constexpr float kPerMinute = 1.0f / 60.0f;
    // A backward range gives max(a, b) == a and so a span of 0. Subtracting in double keeps far
    // apart positions from overflowing int32_t. At tempo 120 and rate 44100, 88200 samples give
    // 120 * 88200 / 44100 / 60 = 4 beats.
    const double span = double(std::max(a, b)) - a;
    return static_cast<float>(m_style.tempo * span / m_style.sampleRate * kPerMinute);
}

bool CECAEngine::RenderPattern(const SECAPattern* pattern)
{
    return m_attached && m_wrapper && m_wrapper->RenderPattern(pattern);
}

bool CECAEngine::PlaceEmotion(int32_t position, SECAObjectInfo* object)
{
    return m_attached && m_wrapper && m_wrapper->PlaceEmotion(position, object);
}

void CECAEngine::ClearStyle(SECAStyle* style)
{
    while (!style->emotions.IsEmpty())
        delete style->emotions.RemoveHead();
    for (POSITION p = style->instruments.GetStartPosition(); p;) {
        CString key;
        SECAInstrument* instrument = nullptr;
        style->instruments.GetNextAssoc(p, key, instrument);
        delete instrument;
    }
    // The values were deleted above but the map still holds their pointers; emptying it lets the
    // style be filled or cleared again.
    style->instruments.RemoveAll();
    while (!style->tracks.IsEmpty())
        delete style->tracks.RemoveHead();
}

void CECAEngine::ClearMarkedEmotions()
{
    while (!m_markedEmotions.IsEmpty())
        delete m_markedEmotions.RemoveHead();
}

// Walks the project's tracks with one record that is both cursor and result: NextTrack continues
// from its trackIndex, starting at -1. A record that is kept is handed to the style and a new one
// carries the index on.
int32_t CECAEngine::LoadTracks(int32_t rate)
{
    if (!m_wrapper)
        return rate;
    auto* record = new SECATrack;
    record->trackIndex = -1;
    while (m_wrapper->NextTrack(record)) {
        // Runs before the name is looked at, so tracks that are skipped below count too. While
        // m_styleChanged is set the last differing track decides: 44100 followed by 48000 returns
        // 48000. Otherwise only a rate of 0 is replaced.
        if (record->sampleRate != rate && (rate == 0 || m_styleChanged))
            rate = record->sampleRate;
        std::string rest;
        if (!ParseTrackName(record, &rest, "SO", "SV", "D", "_"))
            continue; // the same record asks for the track after it
        m_style.tracks.AddTail(record);
        if (record->kind == kEcaTrackSolo || record->kind == kEcaTrackVoice) {
            char name[kEcaNameSize];
            StrCopySafe(name, rest.c_str(), sizeof name);
            SECAInstrument* instrument = nullptr;
            // Solo and voice tracks whose names leave the same rest share one instrument record,
            // which the style's map owns; the track only points to it.
            if (!m_style.instruments.Lookup(name, instrument)) {
                instrument = new SECAInstrument;
                StrCopySafe(instrument->name, name, sizeof instrument->name);
                instrument->owner = &m_style;
                m_style.instruments.SetAt(name, instrument);
            }
            record->instrument = instrument;
        }
        const int32_t last = record->trackIndex;
        record = new SECATrack;
        record->trackIndex = last;
    }
    // The record left over was never added to the list, so nothing else would free it.
    delete record;
    return rate;
}

// Collects the markers after the emotion's start and pairs neighbours into sections. The markers
// stay in the caller's list, and the caller frees them; the sections hold copies. Without any
// marker, sections stays empty and the end marker is left as it was.
void CECAEngine::LoadVIPMarkers(SECAEmotion* emotion, SECAVIPMarkerList* markers, std::vector<SECASection>* sections)
{
    if (!m_wrapper)
        return;
    int32_t position = emotion->startMarker.position;
    bool ended = false, nextDefinition = false;
    while (true) {
        auto* marker = new SECAVIPMarker;
        if (!m_wrapper->NextSectionMarker(&position, marker)) {
            delete marker;
            break;
        }
        markers->AddTail(marker);
        SECAEmotionHead head;
        bool hasParams = false, isClosing = false;
        if (!ParseMarkerName(marker->name, &head, &hasParams, &isClosing, nullptr, kMarkerSeparators))
            break; // the material ends at this marker, as at the last one read
        if (isClosing) {
            emotion->endMarker = *marker;
            ended = true;
            break;
        }
        if (hasParams) { // the next emotion's definition
            emotion->endMarker = *marker;
            // Taken off the list because it belongs to the next emotion; its copy in endMarker
            // still closes the last section.
            delete markers->RemoveTail();
            ended = nextDefinition = true;
            break;
        }
    }
    if (markers->IsEmpty() && !nextDefinition)
        return;
    // Reading stopped without a closing marker or a new definition, so the last marker collected
    // serves as the end.
    if (!ended)
        emotion->endMarker = *markers->GetTail();
    std::vector<SECAVIPMarker> listed;
    for (POSITION p = markers->GetHeadPosition(); p;)
        listed.push_back(*markers->GetNext(p));
    // The next definition is no section of this emotion, but the last
    // section before it ends there, as it would at a closing marker.
    if (nextDefinition)
        listed.push_back(emotion->endMarker);
    const size_t n = listed.size();
    // n listed markers give n sections. Start S with A, B and closing C gives S-A, A-B and B-C;
    // the loop makes only the middle ones. With a single marker S-A is all there is.
    sections->emplace_back(emotion->startMarker, listed[0]);
    for (size_t i = 1; i + 1 < n; ++i)
        sections->emplace_back(listed[i - 1], listed[i]);
    if (n >= 2)
        sections->emplace_back(listed[n - 2], emotion->endMarker);
}

// Appends a pattern for each section with a matching sample near it. Calling it twice for an
// emotion would double its patterns, so Prepare calls it only while the list is empty.
void CECAEngine::CreatePatterns(int32_t rate, SECAEmotion* emotion, const std::vector<SECASection>& sections)
{
    if (!m_wrapper || sections.empty())
        return;
    constexpr float kPerMinute = 1.0f / 60.0f;
    const auto makePattern = [&](const SECASection& section, int32_t sampleId, bool keyed) {
        auto* pattern = new SECAPattern;
        pattern->sampleId = sampleId;
        pattern->emotion = emotion;
        pattern->startMarker = section.first;
        pattern->endMarker = section.second;
        pattern->lengthBeats = rate > 0 ? static_cast<float>(double(section.second.position - section.first.position) /
                                                             rate * m_style.tempo * kPerMinute)
                                        : 0.0f;
        if (keyed && emotion->sequence[0]) {
            SECAEmotionHead head;
            bool hasParams = false, isClosing = false;
            char word[kEcaNameSize] = {};
            ParseMarkerName(section.first.name, &head, &hasParams, &isClosing, word, kMarkerSeparators);
            pattern->key = word[0];
        }
        emotion->patterns.AddTail(pattern);
    };
    // Position and previous sample carry over from section to section, so each search goes on from
    // where the last one left off instead of starting at its own section.
    int32_t position = emotion->startMarker.position;
    int32_t previous = -1;
    const size_t n = sections.size();
    if (n == 1) {
        int32_t sampleId = previous;
        if (m_wrapper->MostUsedSampleBetween(&position, &sampleId) && emotion->startMarker.position <= position &&
            position <= emotion->endMarker.position)
            makePattern(sections[0], sampleId, false);
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        int32_t sampleId = previous;
        if (!m_wrapper->MostUsedSampleBetween(&position, &sampleId))
            continue;
        previous = sampleId;
        const int32_t p = position;
        // The sample may lie up to one section before or after its own. With sections 0-100,
        // 100-200 and 200-300, the middle one accepts a position of 250 but not 300, while the
        // last one accepts 300. A section without a near sample gets no pattern, yet the search
        // still moves on.
        bool near = false;
        if (i == 0)
            near = sections[0].first.position <= p && p < sections[1].second.position;
        else if (i + 1 < n)
            near = sections[i - 1].first.position < p && p < sections[i + 1].second.position;
        else
            near = sections[i - 1].first.position < p && p <= sections[i].second.position;
        if (near)
            makePattern(sections[i], sampleId, true);
    }
}

// Needs the tracks and the style's sample rate loaded first: without tracks every object would be
// dropped, and without a rate every length would be 0.
void CECAEngine::LoadLoops(SECAEmotion* emotion)
{
    if (!m_wrapper)
        return;
    for (POSITION at = emotion->patterns.GetHeadPosition(); at;) {
        SECAPattern* pattern = emotion->patterns.GetNext(at);
        int32_t count = 0;
        m_wrapper->CountObjectsOfSample(pattern->sampleId, &count);
        auto* loop = new SECALoop;
        for (int32_t j = 0; j < count; ++j) {
            int32_t index = j, trackIndex = -1;
            if (!m_wrapper->NextObjectOfSample(pattern->sampleId, loop, &index, &trackIndex))
                continue;
            // The cast cuts the fraction off, so an object of 3.9 beats counts as 3.
            loop->lengthBeats = static_cast<int32_t>(SamplesToBeats(loop->objectInfo.start, loop->objectInfo.end));
            SECATrack* track = nullptr;
            for (POSITION t = m_style.tracks.GetHeadPosition(); t && !track;)
                if (SECATrack* candidate = m_style.tracks.GetNext(t); candidate->trackIndex == trackIndex)
                    track = candidate;
            // The record is already filled from this object, so it is reset before it serves the
            // next one.
            if (!track) { // a track without a kind: the loop is dropped
                *loop = SECALoop{};
                continue;
            }
            loop->track = track;
            pattern->loops.AddTail(loop);
            loop = new SECALoop;
        }
        // One record is always left over: the one made after the last loop kept, or the first if
        // none was.
        delete loop;
    }
}
