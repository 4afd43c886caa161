// The UI sink of the program with its requester: every skinned box and
// two-button question of the program becomes a requester; system boxes and
// progress go to the sink installed before. A skinned box that cannot be
// shown answers 0 and says so in the main frame's status line. The start-up installs it with
// InstallRequesterUiSink and the exit removes it.
#pragma once

#include "core/UiSink.h"
#include "shell/ReqZQGUI.h"

class CRequesterUiSink : public ProgressPassingUiSink {
public:
    explicit CRequesterUiSink(IUiSink& before) : ProgressPassingUiSink(before) {}

    int ShowBox(const UiMessageBox& box) override;
    int AskTwoButtons(const UiTwoButtonQuestion& question) override;
};

// Answers requesters from a sink's script: a box of a MessageBox type asks
// the sink's ShowBox and presses the button of that answer, any other box
// asks AskTwoButtons (1: button 1, else button 2). Each box asks once.
class CSinkRequesterAnswers : public IRequesterAnswers {
public:
    explicit CSinkRequesterAnswers(IUiSink& sink) : m_sink(sink) {}
    std::optional<RequesterAction> NextAction(const CReqZQGUI& box, int round) override;

private:
    IUiSink& m_sink;
};

// unattended: nobody sits at the screen (the program without a display):
// the sink installed before answers the requesters from its script.
void InstallRequesterUiSink(bool unattended);
void RemoveRequesterUiSink();
