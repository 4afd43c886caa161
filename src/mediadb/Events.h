// Change notification: triggers on T_Files that post named events for the
// rows of a read, sinks that hear those events on the thread's connection,
// and the window message a sink posts for them.
#pragma once

#include "mediadb/Conditions.h"
#include "mediadb/Schema.h"
#include "platform/ibpp/Ibpp.h"
#include "platform/user/UserTypes.h"

#include <string>

namespace zqdba {

// The kinds of change a read can watch, also the wParam of their message.
enum WatchedChange : int32_t {
    zqdbevInsert = 1,
    zqdbevUpdate = 2,
    zqdbevDelete = 4,
};

// Hears the events defined for it on the thread's connection, until it goes.
class CDBEvent : public IBPP::EventInterface {
public:
    CDBEvent() = default;
    CDBEvent(const CDBEvent&) = delete;
    CDBEvent& operator=(const CDBEvent&) = delete;
    ~CDBEvent() override;
    void DefineEvent(const std::string& name);
    // Drops every registration of the sink.
    void RemoveEvents();

private:
    bool m_registered = false;
};

// Posts a message to a window for each event: wParam tells the change by
// the mark in the event's name, lParam is the sink's parameter.
class CWindowEvent : public CDBEvent {
public:
    void ibppEventHandler(IBPP::IEvents* events, const std::string& name, int count) override;
    void SetTarget(HWND window, UINT message, LPARAM parameter);

private:
    HWND m_window = nullptr;
    UINT m_message = 0;
    LPARAM m_parameter = 0;
};

// The trigger names of a read must outlive the trigger object's base.
struct CReadEventNames {
    std::string eventName;
    std::string triggerName;
};

// A trigger of T_Files that posts the event of one kind of change of the
// rows of a read, which lives as long as the read.
class CReadEventTrigger : private CReadEventNames, public CTrigger {
public:
    // dynamicName: the read's "DYN_SEL_nnnn"; columns: those the read shows.
    CReadEventTrigger(const std::string& dynamicName, WatchedChange kind, CBaseCondition& condition,
                      const CZQDBCol& columns);
    const std::string& EventName() const { return eventName; }
    // A trigger whose body is the template with "<event>" replaced by the
    // name of its event.
    CReadEventTrigger(const std::string& dynamicName, WatchedChange kind, const std::string& bodyTemplate);
    // Creates the trigger and marks it existing.
    void Make(IBPP::IStatement& statement);
    // Drops it when it exists.
    void Drop(IBPP::IStatement& statement) override;
};

// The watched columns whose change posts the update event: the columns
// shown, the references behind names of their own tables, and the
// condition's, as far as T_Files holds them.
CZQDBCol WatchedUpdateColumns(const CZQDBCol& columns, const CZQDBCol& conditionColumns);

} // namespace zqdba
