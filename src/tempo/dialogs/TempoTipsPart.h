// The tips part at the bottom of a tempo dialog: shown, the window has its
// full height; hidden, it ends at the top of the tips area. The choice is a
// bit of a saved option word.
#pragma once

#include "core/SettingsServices.h"
#include "platform/gdi/GdiTypes.h"

#include <cstdint>

class CDC;
class CWnd;

struct TempoTipsControls {
    int area;   // the frame of the tips: the window ends at its top when hidden
    int hide;   // the check box that hides them
    int toggle; // the button that switches, or 0
};

// The tips' look: the text and its area on white, the hide box on no brush,
// each with its text over a transparent background; null for other controls.
HBRUSH TipsPartBrush(CDC* dc, int controlId, int textId, const TempoTipsControls& controls);

class TempoTipsPart {
public:
    TempoTipsPart(SettingWord word, uint32_t hiddenBit);

    bool Hidden() const { return m_hidden; }
    // Nothing when the state already matches unless forced; true when it changed.
    bool Show(CWnd& dialog, const TempoTipsControls& controls, bool show, bool forced);

private:
    SettingWord m_word;
    uint32_t m_bit;
    bool m_hidden;
    int m_collapsedHeight = -1, m_fullHeight = -1;
};
