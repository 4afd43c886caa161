/*
 * Turns the collected columns and the condition into SELECT text, runs it in a read transaction
 * kept by the read, and steps through the rows on one kept statement. Columns have to be added
 * before the query runs, and a fetch needs an earlier execution. Database failures travel as
 * exceptions up to the retry loop, which may run the whole body again, so each body is written to
 * be repeatable from its start. Watching is separate: it commits triggers to the database in a
 * write transaction of its own, and the destructor takes them away again.
 */
#include "mediadb/Read.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/DataSet.h"
#include "mediadb/PredefinedTabs.h"

#include <cstdio>
#include <new>
#include <sstream>

namespace zqdba {

namespace {

} // namespace

// Only IBPP exceptions lead to a repeat. A code the body returns, even a negative one, goes
// straight to the caller, and other exceptions pass through.
int32_t WithRetries(const std::function<int32_t()>& body)
{
    // One state serves all repeats of this call, so the retry count runs on from failure to
    // failure.
    CHandleExceptionState state;
    for (;;) {
        try {
            return body();
        } catch (const IBPP::Exception& exception) {
            // The order matters: a retry is counted only if the handling answered 1. When giving
            // up, a result of 0 or more is replaced by kResultFailed, so a failure can't look like
            // success.
            if (HandleDBException(exception, state) != 1 || !state.CountRetry())
                // After the last repeat the handling has repaired, and the work still failed.
                return state.result < 0 ? state.result : kResultFailed;
        }
    }
}

void InWriteTransaction(const std::function<void(IBPP::IStatement&)>& work)
{
    IBPP::Database database = ThreadDatabase();
    IBPP::Transaction transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    work(*statement);
    statement.reset();
    transaction->Commit();
}

void RestartReadStatement(IBPP::Transaction& transaction, IBPP::Statement& statement)
{
    IBPP::Database database = ThreadDatabase();
    // Three cases: no transaction yet, so one is made; a running one, which is committed; or one
    // already committed, as GetCount may leave behind, which only needs the start below.
    if (!transaction)
        transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
    else if (transaction->Started())
        transaction->Commit();
    // A concurrency transaction sees the database as it was at its start, so this fresh start is
    // what lets a repeated query see rows committed since the last run.
    transaction->Start();
    if (!statement)
        statement = IBPP::StatementFactory(database, transaction);
}

bool FetchNextRow(IBPP::IStatement& statement)
{
    try {
        return statement.Fetch();
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("CRead::Fetch") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return false;
    }
}

CRead::CRead(IZQDBCondition* condition) : m_condition(PreparedCondition(condition, "CRead ")) {}

CRead::~CRead()
{
    // The rows' statement and transaction go first: the condition's view,
    // dropped when this read held its last reference, must be in no use.
    // A failed release is traced and tried again without the rollback, so
    // that both are gone.
    for (bool rollBack = true; m_statement || m_transaction; rollBack = false) {
        // If the rollback throws, the statement is already null, so the second pass only has to
        // let go of the transaction.
        try {
            m_statement.reset();
            if (rollBack && m_transaction && m_transaction->Started())
                m_transaction->Rollback();
            m_transaction.reset();
        } catch (const IBPP::Exception& exception) {
            DBTrace(2, std::string("~CRead -> Statement destruction throws: ") + exception.Origin() + " :\n" +
                           exception.ErrorMessage());
        }
    }
    // Must run in the body: the triggers were built on m_condition, which is still held here but
    // is released once the members are destroyed.
    DropTriggers();
}

int32_t CRead::WatchEvent(int32_t events, HWND window, UINT message)
{
    if (!m_condition)
        return kResultFailed;
    // The message carries the read as an IZQDBRead pointer in its LPARAM. The receiver must cast
    // it back to exactly that type, since CRead has two bases.
    m_sink.SetTarget(window, message, reinterpret_cast<LPARAM>(static_cast<IZQDBRead*>(this)));
    // A name means the triggers exist already; the new target above is then all that changes.
    if (!m_dynamicName.empty())
        return 0;
    IBPP::Transaction transaction;
    try {
        IBPP::Database database = ThreadDatabase();
        transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        // RDB$DATABASE holds exactly one row, so the generator steps once. Generators stand
        // outside transactions: a rolled back attempt leaves a gap, but its number isn't handed
        // out again.
        statement->Execute("SELECT GEN_ID( G_DynamicObjects, 1) FROM RDB$DATABASE");
        int64_t number = 0;
        if (!statement->Fetch() || statement->Get(1, number)) {
            transaction->Rollback();
            return kResultFailed;
        }
        char name[32];
        // Four digits are a minimum, not a limit: 7 gives DYN_SEL_0007 and 12345 gives
        // DYN_SEL_12345.
        std::snprintf(name, sizeof name, "DYN_SEL_%04i", static_cast<int>(number));
        // Set before MakeTriggers, which builds the trigger objects from this name.
        m_dynamicName = name;
        MakeTriggers(events, *statement);
        m_condition->AddEvents(m_sink);
        statement.reset();
        transaction->Commit();
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(1, std::string("CRead::WatchEvent ") + exception.Origin() + " :\n" + exception.ErrorMessage());
        // Nothing of the attempt stays, so that a later call watches anew.
        m_triggers.clear();
        m_sink.RemoveEvents();
        m_dynamicName.clear();
        return kResultFailed;
    }
}

void CRead::MakeTriggers(int32_t events, IBPP::IStatement& statement)
{
    // One trigger for each requested kind: insert and delete together give two, and the update
    // pass is skipped.
    for (WatchedChange kind : {zqdbevInsert, zqdbevUpdate, zqdbevDelete}) {
        if (!(events & kind))
            continue;
        m_triggers.push_back(std::make_unique<CReadEventTrigger>(m_dynamicName, kind, *m_condition.get(), *this));
        m_triggers.back()->Make(statement);
        m_sink.DefineEvent(m_triggers.back()->EventName());
    }
}

void CRead::DropTriggers()
{
    if (m_dynamicName.empty())
        return;
    // A failure is repaired and the drops repeated; the caller never hears of it.
    CHandleExceptionState state;
    // Success is recorded by clearing the name, which happens only after the commit. A failed pass
    // rolls back all its drops, so the next one can go through the full list again. The handler's
    // answer is not looked at; only CountRetry ends the repeats.
    do {
        try {
            InWriteTransaction([this](IBPP::IStatement& statement) {
                for (const auto& trigger : m_triggers)
                    trigger->Drop(statement);
            });
            m_dynamicName.clear();
        } catch (const IBPP::Exception& exception) {
            HandleDBException(exception, state);
        }
    } while (!m_dynamicName.empty() && state.CountRetry());
    m_triggers.clear();
}

int32_t CRead::AddColumnOfInterest(const CZQDBCol& columns, int32_t distinct)
{
    // Distinct is sticky: a later call with 0 doesn't clear it, and it is set even when the
    // columns are then refused.
    if (distinct)
        m_distinct = true;
    // All or nothing: a single bit without a column refuses the whole set, and the collection
    // stays as it was.
    if (!CPredefinedTabs::Get().HasColumns(columns))
        return kResultFailed;
    CZQDBCol added = columns;
    // The volume join needs the directory join before it.
    if ((added & (zqdbcolVolumeName | zqdbcolVolumeSerial | zqdbcolFilesystemName)).any())
        added |= zqdbcolDirectory;
    *this |= added;
    return 0;
}

void CRead::WriteFrom(std::ostream& out)
{
    if (m_condition) {
        m_condition->WriteSQL(out, this);
    } else {
        out << " T_Files ";
        GetJoinString(out);
    }
}

void CRead::BuildSelect(std::ostream& out, int32_t statisticType)
{
    out << "SELECT " << (m_distinct ? " DISTINCT " : "");
    GetColumnString(out, statisticType);
    out << " FROM ";
    WriteFrom(out);
    out << ";";
}

void CRead::Execute_intern(int32_t statisticType)
{
    std::ostringstream text;
    // The text is complete before the old transaction is committed, so a failure while building it
    // leaves that transaction alone.
    BuildSelect(text, statisticType);
    RestartReadStatement(m_transaction, m_statement);
    DBTrace(3, "Execute_intern: " + text.str());
    m_statement->Prepare(text.str());
    m_statement->Execute();
}

int32_t CRead::Execute(int32_t)
{
    return WithRetries([this] {
        Execute_intern(kStatNone);
        return 0;
    });
}

CDataSet* CRead::CreateDataSet() { return new (std::nothrow) CDataSet(this); }

int32_t CRead::Fetch(IZQDBDataSet** out)
{
    if (!out || !m_statement)
        return kResultFailed;
    // The read keeps a plain pointer, not a reference, to the current data set. The old one is
    // detached before the statement moves to another row.
    if (m_dataSet) {
        m_dataSet->Detach();
        m_dataSet = nullptr;
    }
    if (!FetchNextRow(*m_statement))
        return kResultFailed;
    m_dataSet = CreateDataSet();
    if (!m_dataSet)
        return kResultOutOfMemory;
    // This reference belongs to the caller. On the failure paths above, *out is left untouched.
    m_dataSet->AddRef();
    *out = m_dataSet;
    return 0;
}

int32_t CRead::GetCount(int32_t* count)
{
    if (!count)
        return kResultFailed;
    // Counting uses a transaction and statement of its own, so rows still being fetched from an
    // earlier Execute keep their place.
    return WithRetries([this, count] {
        IBPP::Database database = ThreadDatabase();
        IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency,
                                                                 IBPP::lrWait);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        // A read that has never run adopts this pair for later use. If the attempt fails and is
        // repeated, the members are set and the new pair stays local.
        if (!m_transaction && !m_statement) {
            m_transaction = transaction;
            m_statement = statement;
        }
        transaction->Start();
        std::ostringstream text;
        // COUNT(*) would count duplicates, so a distinct read groups by its columns and counts the
        // groups: three files with two different values give two rows, hence 2.
        if (m_distinct) {
            text << "SELECT ";
            GetColumnString(text, kStatNone);
            text << " ";
        } else {
            text << "SELECT COUNT(*)";
        }
        text << " FROM ";
        WriteFrom(text);
        if (m_distinct) {
            text << " GROUP BY ";
            GetColumnString(text, kStatNone);
        }
        text << ";";
        DBTrace(3, "Execute_intern: " + text.str());
        statement->Execute(text.str());
        int32_t rows = 0;
        if (m_distinct) {
            while (statement->Fetch())
                ++rows;
        } else if (statement->Fetch()) {
            statement->Get(1, rows);
        }
        // The caller's count is written only after the commit, so an attempt that throws leaves it
        // unchanged.
        transaction->Commit();
        *count = rows;
        return 0;
    });
}

int32_t CRead::ExecuteAndFetch(IZQDBDataSet** out, int32_t statisticType)
{
    // A repeat runs the query anew before fetching. An empty result is no exception: Fetch returns
    // kResultFailed and nothing is repeated.
    return WithRetries([this, out, statisticType] {
        Execute_intern(statisticType);
        return Fetch(out);
    });
}

int32_t CreateRead(IZQDBCondition* condition, IZQDBRead** out)
{
    auto* read = new (std::nothrow) CRead(condition);
    *out = read;
    if (!read)
        return kResultOutOfMemory;
    // A new object counts 0; this makes it 1, the caller's reference. Without memory *out is null.
    read->AddRef();
    return 0;
}

} // namespace zqdba
