// The warning shown after the DirectSound output froze during playback; its
// one button switches the output to wave-out.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

class CDirectSoundFreezeWarning : public CZQPako_BeautyDialog {
public:
    explicit CDirectSoundFreezeWarning(CWnd* parent = nullptr);
};

// True when the user confirmed the switch to wave-out.
bool ShowFreezeWarning();
