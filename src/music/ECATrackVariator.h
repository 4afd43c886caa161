// Which of an instrument's tracks plays in the next pattern: a style may
// hold several "SO_" and "SV_" tracks of one instrument. The variator mutes
// all but one of them for each pattern, and now and then lets a loop of
// another track of the instrument play in place of one of the chosen
// track's. Two histories keep the choices from repeating too often.
#pragma once

#include "music/ECAHistory.h"
#include "music/EmotionRecords.h"

#include <vector>

class CECATrackVariator {
public:
    explicit CECATrackVariator(SECAStyle* style) : m_style(style) {}

    // Both histories are emptied before the next use.
    void StyleChanged() { m_resetPending = true; }
    // Sets the muted flags of the style's tracks for the pattern copy and
    // swaps the tracks of some of its loops.
    void VaryTracks(SECAPattern* pattern);

    // The instrument's tracks that the pattern uses, in style order.
    std::vector<SECATrack*> CollectTracks(const SECAPattern* pattern, const SECAInstrument* instrument) const;
    // The track that plays, with every other collected track muted; null
    // for none.
    SECATrack* ChooseTrack(const SECAInstrument* instrument, const std::vector<SECATrack*>& tracks);
    void VaryLoops(SECATrack* chosen, const std::vector<SECATrack*>& tracks, SECAPattern* pattern);

    CECAHistory<SECATrack>& TrackHistory() { return m_trackHistory; }
    CECAHistory<SECATrack>& LoopHistory() { return m_loopHistory; }

private:
    CECAHistory<SECATrack> m_trackHistory{40};
    CECAHistory<SECATrack> m_loopHistory{40};
    SECAStyle* m_style;
    bool m_resetPending = false;
};

// The process's variator, on the engine's style; made on first use.
CECATrackVariator* GetTrackVariator();
void DeleteTrackVariator();
