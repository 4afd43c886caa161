// The sink used without a display: it records what was shown and answers
// from a script (tests) or with the default button.
#pragma once

#include "core/UiSink.h"

#include <deque>
#include <mutex>
#include <vector>

// What a headless sink was asked, in order.
enum class UiEventKind {
    Box,
    TwoButtons,
    ProgressBegin,
    ProgressPercent,
    ProgressText,
    ProgressCancelQuery,
    ProgressEnd,
};

struct UiEvent {
    UiEventKind kind = UiEventKind::Box;
    UiBoxKind boxKind = UiBoxKind::Skinned; // Box
    std::string text;                       // box or question text, progress title or text
    std::string caption;                    // Box
    std::string firstButton, secondButton;  // TwoButtons
    UINT type = 0;                          // box type, or the icon bits of a question
    DWORD helpContext = 0;
    int value = 0; // the answer given; the percent; 1 when a cancel query said stop
};

// Records everything and answers from a script: queued answers first, then
// the default button (boxes) or the first button (questions). Progress is
// cancelled once the scripted number of cancel queries has been asked.
// Thread-safe. Keeps the newest 10,000 events.
class HeadlessUiSink : public IUiSink {
public:
    // echo: also print boxes and questions on stderr (the program without
    // a display, where nobody else would see them).
    explicit HeadlessUiSink(bool echo = false);

    int ShowBox(const UiMessageBox& box) override;
    int AskTwoButtons(const UiTwoButtonQuestion& question) override;
    void ProgressBegin(const UiProgress& progress) override;
    void ProgressStep(int steps) override;
    void ProgressSetPercent(int percent) override;
    void ProgressSetText(std::string_view text) override;
    bool ProgressCancelled() override;
    void ProgressEnd() override;

    // The next box or question takes this answer (IDYES... for boxes, 1 or 0
    // for questions), in the order queued.
    void QueueAnswer(int answer);
    // Cancel queries answer true from the (queries + 1)-th on, counted from
    // this call or the latest ProgressBegin; -1 (the default) never.
    void CancelProgressAfter(int queries);

    std::vector<UiEvent> Events() const;
    // Only the events of one kind.
    std::vector<UiEvent> Events(UiEventKind kind) const;
    int PendingAnswers() const;
    int LastPercent() const;
    bool ProgressActive() const;
    void Clear();

private:
    void Record(UiEvent event);
    int NextAnswer(int unscripted);
    void SetPercentLocked(int percent);

    mutable std::mutex m_mutex;
    bool m_echo;
    std::deque<UiEvent> m_events;
    std::deque<int> m_answers;
    int m_cancelAfter = -1;
    int m_cancelQueries = 0;
    int m_progressDepth = 0;
    int m_progressTotal = 0;
    long long m_progressPosition = 0;
    int m_percent = -1;
};
