// The emotion engine: it holds the current style, reads the style's
// material (tracks, instruments, the sections of each emotion, their
// patterns and loops) out of the style project, keeps the ranges the user
// marked on the arrangement, and makes music for them: each range is
// arranged and rendered by the sequencer, then all of them are aligned so
// that consecutive emotions join on pattern boundaries.
#pragma once

#include "music/EmotionRecords.h"
#include "music/StyleVIP.h"
#include "music/UserProject.h"

#include <cstdint>
#include <utility>
#include <vector>

using SECAMarkedEmotionList = CTypedPtrList<CPtrList, SECAMarkedEmotion*>;
using SECAVIPMarkerList = CTypedPtrList<CPtrList, SECAVIPMarker*>;
// A section of an emotion's material: its start and end marker.
using SECASection = std::pair<SECAVIPMarker, SECAVIPMarker>;

// Results of CheckLengths and SyncMarkedEmotions.
constexpr int32_t kLengthDeclined = 1;
constexpr int32_t kDefinitionMissing = 2;
constexpr int32_t kNoEmotionRange = 2;

class CECAEngine {
public:
    CECAEngine() = default;
    ~CECAEngine();
    CECAEngine(const CECAEngine&) = delete;
    CECAEngine& operator=(const CECAEngine&) = delete;

    void Attach(IUserProject* project, IStyleVIP* wrapper);
    bool IsAttached() const { return m_attached; }
    // Makes the offered style current unless it is already (same name
    // without case): then the offer's emotion records are freed.
    void UseStyle(SECAStyle* offered, const char* vipPath);
    // The length of the sample range in beats at the style's tempo and
    // rate; 0 for a range that runs backwards.
    float SamplesToBeats(int32_t a, int32_t b) const;
    bool RenderPattern(const SECAPattern* pattern);
    bool PlaceEmotion(int32_t position, SECAObjectInfo* object);

    // Frees the style's emotions (with their patterns and loops),
    // instruments and tracks.
    static void ClearStyle(SECAStyle* style);
    void ClearMarkedEmotions();

    // Loading the style material; the rate found is returned.
    int32_t LoadTracks(int32_t rate);
    void LoadVIPMarkers(SECAEmotion* emotion, SECAVIPMarkerList* markers, std::vector<SECASection>* sections);
    void CreatePatterns(int32_t rate, SECAEmotion* emotion, const std::vector<SECASection>& sections);
    void LoadLoops(SECAEmotion* emotion);

    // A whole run: true when it went through, even if some ranges got no
    // music.
    bool Generate();
    bool Prepare();
    int32_t SyncMarkedEmotions();
    int32_t CheckLengths();
    // 1 when the user declines a length outside the emotion's limits.
    int32_t AskLength(float lengthBeats, SECAEmotion* emotion);
    // Samples by which the next range is lengthened so that it ends on a
    // pattern boundary after the carry of the ranges before it.
    int32_t CarryAdjustment(int32_t carry, const SECAEmotion* emotion) const;
    int32_t AlignEmotions();
    // The shortest section of the emotion other than intros and outros, in
    // samples; the largest integer when there is none.
    static int32_t ShortestPatternSamples(const SECAEmotion* emotion);

    SECAStyle& Style() { return m_style; }
    SECAMarkedEmotionList& MarkedEmotions() { return m_markedEmotions; }
    bool StyleHasChanged() const { return m_styleChanged; }

private:
    IUserProject* m_project = nullptr;
    IStyleVIP* m_wrapper = nullptr;
    SECAStyle m_style;
    char m_vipPath[MAX_PATH] = {};
    bool m_styleChanged = true; // open the style project and read its tracks first
    bool m_attached = false;
    SECAMarkedEmotionList m_markedEmotions;
};

// The process's engine, made on the first call.
CECAEngine* GetEngine();
void DeleteEngine();
