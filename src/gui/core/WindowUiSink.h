// The UI sink of the program with windows: boxes and two-button questions
// are modal message boxes over the active window. Progress is passed on to
// the sink given (the one installed before), until a progress window of
// its own exists. The GUI's start-up installs it with InstallWindowUiSink
// and its shutdown removes it, putting the sink before back.
#pragma once

#include "core/UiSink.h"

class CWindowUiSink : public ProgressPassingUiSink {
public:
    explicit CWindowUiSink(IUiSink& progress) : ProgressPassingUiSink(progress) {}

    int ShowBox(const UiMessageBox& box) override;
    int AskTwoButtons(const UiTwoButtonQuestion& question) override;
};

void InstallWindowUiSink();
void RemoveWindowUiSink();
