// A tooltip that records what its owner asks of it: the texts shown, where
// the last one was shown, and how often it was activated, tracked,
// deactivated and put away.
#pragma once

#include "gui/dialogs/MenuToolTip.h"

#include <string>
#include <vector>

class RecordingToolTip : public IZQMenuToolTip {
public:
    void TrackMouse() override { ++tracked; }
    void Activate() override { ++activated; }
    bool Deactivate() override
    {
        ++deactivated;
        return true;
    }
    void HideAndSuspend() override { ++hidden; }
    void ShowToolText(const char* text, DWORD, const RECT& screen) override
    {
        texts.emplace_back(text);
        shownAt = screen;
    }

    int tracked = 0, activated = 0, deactivated = 0, hidden = 0;
    std::vector<std::string> texts;
    RECT shownAt{};
};
