// Upkeep of the database objects: the removal of the dynamic objects that
// earlier processes left and the verification of the predefined ones.
#include "mediadb/Collations.h"
#include "mediadb/Constraints.h"
#include "mediadb/DatabaseObjects.h"
#include "mediadb/DBAccess.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/PredefinedTabs.h"
#include "mediadb/ServerCode.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace zqdba {

namespace {

// Collects the names of the query's rows that start with the prefix.
std::vector<std::string> NamesWithPrefix(IBPP::IStatement& statement, const char* query, const char* prefix)
{
    DBTrace(3, query);
    statement.Execute(query);
    std::vector<std::string> names;
    size_t length = strlen(prefix);
    while (statement.Fetch()) {
        std::string name = statement.ColumnAsText(1);
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        if (strncasecmp(name.c_str(), prefix, length) == 0)
            names.push_back(name);
    }
    return names;
}

} // namespace

void CDBAccess::VerifyDBObjects()
{
    DBTrace(3, "CDBAccess::VerifyDBObjects");
    if (!IsConnected())
        throw CIBPPExtensionException(kResultFailed, "not initialized", "CDBAccess::VerifyDBObjects");
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    VerifyCollations(m_database, transaction);
    VerifyPredefinedTables(m_database, transaction);
    CGenerators().Verify(m_database, transaction);
    CDBExceptions().Verify(m_database, transaction);
    CUserDefinedFunctions().Verify(m_database, transaction);
    // Tables made in this transaction must be committed before procedures,
    // keys and indexes refer to them.
    transaction->Commit();
    transaction->Start();
    VerifyStoredProcedures(m_database, transaction);
    CConstraints constraints;
    constraints.Verify(m_database, transaction);
    CIndexes().Verify(m_database, transaction);
    VerifyTriggers(m_database, transaction);
    transaction->Commit();
    transaction->Start();
    constraints.UpdateNullEnabled(transaction, m_database, false);
    transaction->Commit();
}

void CDBAccess::CleanupDynamicObjects()
{
    DBTrace(3, "CDBAccess::CleanupDynamicObjects");
    if (!IsConnected())
        throw CIBPPExtensionException(kResultFailed, "not initialized", "CDBAccess::CleanupDynamicObjects");
    struct Kind {
        const char* query;
        const char* prefix;
        const char* drop;
        bool lastFirst;
    };
    for (const Kind& kind :
         {Kind{"SELECT RDB$TRIGGER_NAME FROM RDB$TRIGGERS;", "DYN_", "DROP TRIGGER ", false},
          Kind{"SELECT RDB$RELATION_NAME FROM RDB$RELATIONS;", "DYN_VIEW_", "DROP VIEW ", false},
          Kind{"SELECT RDB$PROCEDURE_NAME FROM RDB$PROCEDURES;", "DYN_SP_", "DROP PROCEDURE ", true}}) {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction);
        std::vector<std::string> names = NamesWithPrefix(*statement, kind.query, kind.prefix);
        transaction->Commit();
        if (kind.lastFirst)
            std::reverse(names.begin(), names.end());
        for (const std::string& name : names) {
            transaction->Start();
            // Quoted as it stands: a name of another case is found too.
            std::string quoted;
            for (char c : name)
                quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
            std::string drop = std::string(kind.drop) + "\"" + quoted + "\";";
            DBTrace(3, "Execute : " + drop);
            statement->Execute(drop);
            transaction->Commit();
        }
    }
}

} // namespace zqdba
