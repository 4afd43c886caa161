// A read: one query over T_Files for a condition and the columns its
// caller names, fetched a row at a time as data sets.
#pragma once

#include "mediadb/ColCollection.h"
#include "mediadb/Conditions.h"
#include "mediadb/Events.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zqdba {

class CDataSet;
class IZQDBDataSet;

class IZQDBRead : public IZQDBA {
public:
    virtual int32_t AddColumnOfInterest(const CZQDBCol& columns, int32_t distinct) = 0;
    virtual int32_t Execute(int32_t unused) = 0;
    virtual int32_t Fetch(IZQDBDataSet** out) = 0;
    virtual int32_t GetCount(int32_t* count) = 0;
    virtual int32_t ExecuteAndFetch(IZQDBDataSet** out, int32_t statisticType) = 0;
    // Posts the message to the window when rows of the read are inserted,
    // updated or deleted by any client (events: WatchedChange flags). A
    // second call only moves the messages to another window.
    virtual int32_t WatchEvent(int32_t events, HWND window, UINT message) = 0;
};

class CRead : public CRefCounted<IZQDBRead>, public CColCollection {
public:
    explicit CRead(IZQDBCondition* condition);
    ~CRead() override;

    int32_t AddColumnOfInterest(const CZQDBCol& columns, int32_t distinct) override;
    int32_t Execute(int32_t unused) override;
    int32_t Fetch(IZQDBDataSet** out) override;
    int32_t GetCount(int32_t* count) override;
    int32_t ExecuteAndFetch(IZQDBDataSet** out, int32_t statisticType) override;
    int32_t WatchEvent(int32_t events, HWND window, UINT message) override;
    void BuildSelect(std::ostream& out, int32_t statisticType);
    // A data set of the current row, without a reference; null without memory.
    virtual CDataSet* CreateDataSet();

    // Called by a data set that goes away while it is the current one.
    void ForgetDataSet() { m_dataSet = nullptr; }
    const IBPP::Statement& Statement() const { return m_statement; }

protected:
    // The trigger slots of the watched kinds, in the order insert, update, delete.
    using TriggerSlots = std::vector<std::unique_ptr<CReadEventTrigger>>;

    // The transaction and statement of the rows; the sink of the events,
    // which posts the messages; the triggers that post the events.
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
    CWindowEvent m_sink;
    TriggerSlots m_triggers;
    CReference<CBaseCondition> m_condition;

private:
    void Execute_intern(int32_t statisticType);
    void WriteFrom(std::ostream& out);
    void MakeTriggers(int32_t events, IBPP::IStatement& statement);
    void DropTriggers();

    // Set while the read is watched: "DYN_SEL_nnnn".
    std::string m_dynamicName;
    bool m_distinct = false;
    CDataSet* m_dataSet = nullptr;
};

// Runs the body under the layer's retry rule: a failure goes to the
// exception handling, which repairs and repeats (at most 20 times) or
// gives the code to return.
int32_t WithRetries(const std::function<int32_t()>& body);

// Runs the work on a statement of one write transaction of the thread's
// connection and commits it; a failure rolls everything back.
void InWriteTransaction(const std::function<void(IBPP::IStatement&)>& work);

// Makes a read transaction of the thread's connection and a statement on
// it, or commits the kept transaction and starts it again.
void RestartReadStatement(IBPP::Transaction& transaction, IBPP::Statement& statement);
// Moves to the next row; false at the end and, traced, on a failure (never repeated).
bool FetchNextRow(IBPP::IStatement& statement);

int32_t CreateRead(IZQDBCondition* condition, IZQDBRead** out);

} // namespace zqdba
