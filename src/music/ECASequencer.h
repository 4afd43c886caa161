// Which patterns of an emotion make up the music of one marked range, in
// which order and how often, so that their length comes close to the
// range's. Without a pattern-key sequence the patterns play in the style's
// order, repeated or thinned out; with one, every pass through the sequence
// plays one pattern per key and a search chooses the passes that fill the
// range. Intros open the first range and outros close the last; patterns
// used recently give way to fresh variants.
#pragma once

#include "music/ECAHistory.h"
#include "music/EmotionRecords.h"

#include <cstdint>
#include <vector>

class CECASequencer {
public:
    CECASequencer() = default;
    ~CECASequencer() { ClearArrangement(); }
    CECASequencer(const CECASequencer&) = delete;
    CECASequencer& operator=(const CECASequencer&) = delete;

    void StyleChanged() { m_styleChanged = true; }
    // Arranges the range's emotion for the target length in beats; false
    // when nothing could be arranged.
    bool Arrange(const SECAMarkedEmotion* marked, int32_t targetBeats);
    // Renders the arranged patterns into one emotion object; false when the
    // arrangement is empty.
    bool Render(SECAObjectInfo* object);
    void ClearArrangement();

    // The pattern, or a variant of it that was not used recently.
    void ChooseVariant(SECAPattern** pattern, bool bySequence);
    // The emotion's first intro and outro; their lengths are taken from
    // *lengthBeats.
    static void FindIntroOutro(const SECAEmotion* emotion, SECAPattern** intro, SECAPattern** outro,
                               float* lengthBeats);
    // The pattern of the key and exact length nearest the reference sample,
    // or the next higher one when the nearest was repeated more than ratio
    // times.
    SECAPattern* FindPatternByKey(const SECAEmotion* emotion, float lengthBeats, char key, int32_t reference,
                                  float ratio);

    const SECAPatternList& Arrangement() const { return m_arrangement; }
    CECAHistory<SECAPattern>& History() { return m_history; }

private:
    bool ArrangeFree(const SECAMarkedEmotion* marked, int32_t target);
    bool ArrangeBySequence(const SECAMarkedEmotion* marked, int32_t target);
    // The intro first and the outro last, where the range asks for them.
    void AddIntroOutro(const SECAMarkedEmotion* marked, const SECAPattern* intro, const SECAPattern* outro);
    void Append(SECAPattern* pattern);

    CECAHistory<SECAPattern> m_history{20};
    SECAPatternList m_arrangement; // deep copies, owned
    bool m_styleChanged = false;
};

CECASequencer* GetSequencer();
// The variator goes first.
void DeleteSequencer();
