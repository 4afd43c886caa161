// The UI sink of the program with windows: boxes and two-button questions
// are modal message boxes over the active window. Progress is passed on to
// the sink given (the one installed before), until a progress window of
// its own exists. The GUI's start-up installs it with InstallWindowUiSink
// and its shutdown removes it, putting the sink before back.
#pragma once

#include "core/UiSink.h"

class CWindowUiSink : public IUiSink {
public:
    explicit CWindowUiSink(IUiSink& progress) : m_progress(progress) {}

    int ShowBox(const UiMessageBox& box) override;
    int AskTwoButtons(const UiTwoButtonQuestion& question) override;
    void ProgressBegin(const UiProgress& progress) override { m_progress.ProgressBegin(progress); }
    void ProgressStep(int steps) override { m_progress.ProgressStep(steps); }
    void ProgressSetPercent(int percent) override { m_progress.ProgressSetPercent(percent); }
    void ProgressSetText(std::string_view text) override { m_progress.ProgressSetText(text); }
    bool ProgressCancelled() override { return m_progress.ProgressCancelled(); }
    void ProgressEnd() override { m_progress.ProgressEnd(); }

private:
    IUiSink& m_progress;
};

void InstallWindowUiSink();
void RemoveWindowUiSink();
