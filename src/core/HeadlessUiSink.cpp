#include "core/HeadlessUiSink.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr size_t kMaxEvents = 10000;
}

HeadlessUiSink::HeadlessUiSink(bool echo) : m_echo(echo) {}

void HeadlessUiSink::Record(UiEvent event)
{
    if (m_events.size() >= kMaxEvents)
        m_events.pop_front();
    m_events.push_back(std::move(event));
}

int HeadlessUiSink::NextAnswer(int unscripted)
{
    if (m_answers.empty())
        return unscripted;
    int answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

int HeadlessUiSink::ShowBox(const UiMessageBox& box)
{
    std::lock_guard lock(m_mutex);
    int answer = NextAnswer(GetMessageBoxDefaultAnswer(box.type));
    if (m_echo)
        std::fprintf(stderr, "[%s] %s\n", box.kind == UiBoxKind::System ? "error" : "message", box.text.c_str());
    UiEvent event;
    event.kind = UiEventKind::Box;
    event.boxKind = box.kind;
    event.text = box.text;
    event.caption = box.caption;
    event.type = box.type;
    event.helpContext = box.helpContext;
    event.value = answer;
    Record(std::move(event));
    return answer;
}

int HeadlessUiSink::AskTwoButtons(const UiTwoButtonQuestion& question)
{
    std::lock_guard lock(m_mutex);
    int answer = NextAnswer(1);
    if (m_echo)
        std::fprintf(stderr, "[question] %s [%s] [%s] -> %s\n", question.text.c_str(), question.firstButton.c_str(),
                     question.secondButton.c_str(),
                     answer == 1 ? question.firstButton.c_str() : question.secondButton.c_str());
    UiEvent event;
    event.kind = UiEventKind::TwoButtons;
    event.text = question.text;
    event.firstButton = question.firstButton;
    event.secondButton = question.secondButton;
    event.type = question.icon;
    event.value = answer;
    Record(std::move(event));
    return answer;
}

void HeadlessUiSink::ProgressBegin(const UiProgress& progress)
{
    std::lock_guard lock(m_mutex);
    ++m_progressDepth;
    m_progressTotal = progress.total;
    m_progressPosition = 0;
    m_percent = -1;
    m_cancelQueries = 0;
    UiEvent event;
    event.kind = UiEventKind::ProgressBegin;
    event.text = progress.title;
    event.value = progress.total;
    Record(std::move(event));
}

void HeadlessUiSink::SetPercentLocked(int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent == m_percent)
        return; // a long loop of small steps records each percent once
    m_percent = percent;
    UiEvent event;
    event.kind = UiEventKind::ProgressPercent;
    event.value = percent;
    Record(std::move(event));
}

void HeadlessUiSink::ProgressStep(int steps)
{
    std::lock_guard lock(m_mutex);
    m_progressPosition += steps;
    if (m_progressTotal > 0)
        SetPercentLocked(static_cast<int>(m_progressPosition * 100 / m_progressTotal));
}

void HeadlessUiSink::ProgressSetPercent(int percent)
{
    std::lock_guard lock(m_mutex);
    SetPercentLocked(percent);
}

void HeadlessUiSink::ProgressSetText(std::string_view text)
{
    std::lock_guard lock(m_mutex);
    UiEvent event;
    event.kind = UiEventKind::ProgressText;
    event.text = std::string(text);
    Record(std::move(event));
}

bool HeadlessUiSink::ProgressCancelled()
{
    std::lock_guard lock(m_mutex);
    bool cancel = m_cancelAfter >= 0 && m_cancelQueries >= m_cancelAfter;
    ++m_cancelQueries;
    if (cancel) {
        // Only the first "stop" is worth recording; callers poll in loops.
        bool recorded = !m_events.empty() && m_events.back().kind == UiEventKind::ProgressCancelQuery;
        if (!recorded) {
            UiEvent event;
            event.kind = UiEventKind::ProgressCancelQuery;
            event.value = 1;
            Record(std::move(event));
        }
    }
    return cancel;
}

void HeadlessUiSink::ProgressEnd()
{
    std::lock_guard lock(m_mutex);
    if (m_progressDepth > 0)
        --m_progressDepth;
    UiEvent event;
    event.kind = UiEventKind::ProgressEnd;
    Record(std::move(event));
}

void HeadlessUiSink::QueueAnswer(int answer)
{
    std::lock_guard lock(m_mutex);
    m_answers.push_back(answer);
}

void HeadlessUiSink::CancelProgressAfter(int queries)
{
    std::lock_guard lock(m_mutex);
    m_cancelAfter = queries;
    m_cancelQueries = 0;
}

std::vector<UiEvent> HeadlessUiSink::Events() const
{
    std::lock_guard lock(m_mutex);
    return {m_events.begin(), m_events.end()};
}

std::vector<UiEvent> HeadlessUiSink::Events(UiEventKind kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<UiEvent> out;
    for (const UiEvent& e : m_events)
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

int HeadlessUiSink::PendingAnswers() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_answers.size());
}

int HeadlessUiSink::LastPercent() const
{
    std::lock_guard lock(m_mutex);
    return m_percent;
}

bool HeadlessUiSink::ProgressActive() const
{
    std::lock_guard lock(m_mutex);
    return m_progressDepth > 0;
}

void HeadlessUiSink::Clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
    m_answers.clear();
    m_cancelAfter = -1;
    m_cancelQueries = 0;
}
