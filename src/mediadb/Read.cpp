#include "mediadb/Read.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/DataSet.h"
#include "mediadb/PredefinedTabs.h"

#include <new>
#include <sstream>

namespace zqdba {

namespace {

IBPP::Database ThreadDatabase() { return GetDBAccessMap().GetDBAccessPtr()->GetDatabase(); }

} // namespace

int32_t WithRetries(const std::function<int32_t()>& body)
{
    CHandleExceptionState state;
    for (;;) {
        try {
            return body();
        } catch (const IBPP::Exception& exception) {
            if (HandleDBException(exception, state) != 1 || !state.CountRetry())
                return state.result;
        }
    }
}

void RestartReadStatement(IBPP::Transaction& transaction, IBPP::Statement& statement)
{
    IBPP::Database database = ThreadDatabase();
    if (!transaction)
        transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
    else if (transaction->Started())
        transaction->Commit();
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

CRead::CRead(IZQDBCondition* condition) : m_condition(dynamic_cast<CBaseCondition*>(condition))
{
    if (!m_condition)
        return;
    try {
        m_condition->Prepare();
    } catch (const IBPP::Exception& exception) {
        // Building the statement prepares again, and the retry rule reports it.
        DBTrace(2, std::string("CRead ") + exception.Origin() + " :\n" + exception.ErrorMessage());
    }
}

int32_t CRead::AddColumnOfInterest(const CZQDBCol& columns, int32_t distinct)
{
    if (distinct)
        m_distinct = true;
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

int32_t CRead::Fetch(IZQDBDataSet** out)
{
    if (!m_statement)
        return kResultFailed;
    if (m_dataSet) {
        m_dataSet->Detach();
        m_dataSet = nullptr;
    }
    if (!FetchNextRow(*m_statement))
        return kResultFailed;
    m_dataSet = new (std::nothrow) CDataSet(this);
    if (!m_dataSet)
        return kResultOutOfMemory;
    m_dataSet->AddRef();
    *out = m_dataSet;
    return 0;
}

int32_t CRead::GetCount(int32_t* count)
{
    return WithRetries([this, count] {
        IBPP::Database database = ThreadDatabase();
        IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency,
                                                                 IBPP::lrWait);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        if (!m_transaction && !m_statement) {
            m_transaction = transaction;
            m_statement = statement;
        }
        transaction->Start();
        std::ostringstream text;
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
        transaction->Commit();
        *count = rows;
        return 0;
    });
}

int32_t CRead::ExecuteAndFetch(IZQDBDataSet** out, int32_t statisticType)
{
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
    read->AddRef();
    return 0;
}

} // namespace zqdba
