// Upkeep of the database objects: the removal of the dynamic objects that
// earlier processes left and the verification of the predefined ones.
#include "mediadb/Constraints.h"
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

// A collection of objects each made by one statement when missing.
class CSimpleObjects : public CNamedObjects {
public:
    CSimpleObjects(const char* systemQuery, const std::vector<std::pair<const char*, std::string>>& objects)
        : CNamedObjects(systemQuery)
    {
        for (const auto& [name, creation] : objects)
            m_objects.emplace_back(name, creation);
        for (CSimpleObject& object : m_objects)
            Add(&object);
    }

private:
    std::vector<CSimpleObject> m_objects;
};

std::vector<std::pair<const char*, std::string>> Generators()
{
    std::vector<std::pair<const char*, std::string>> generators;
    for (const char* name : {"G_PrimFileID", "G_FilenameID", "G_DirectoryID", "G_VolumeID", "G_ExtensionID",
                             "G_ArtistID", "G_GenreID", "G_AlbumID", "G_CategoryID", "G_DynamicObjects", "G_UserID",
                             "G_SPInstrID", "G_SPInstrGroupID", "G_SPStyleID", "G_SPStyleGroupID", "G_CatAssignDescID"})
        generators.emplace_back(name, std::string("CREATE GENERATOR ") + name);
    return generators;
}

std::vector<std::pair<const char*, std::string>> DatabaseExceptions()
{
    std::vector<std::pair<const char*, std::string>> exceptions;
    for (const auto& [name, message] : std::initializer_list<std::pair<const char*, const char*>>{
             {"E_UNIQUE_T_Directory", " violation of UNIQUE KEY constraint on table \"T_Directory\"."},
             {"E_NO_HARD_LINK_BASE", " tried to create a hard link to a file that is not in the DB"},
             {"E_UNKNOWN_VOL_LOCATION", " cannot insert unknown volume location check triggers on T_Volume"},
             {"E_INSERT_BELOW_EXCLUSION", " cannot insert files or folders below excluded dir"},
             {"E_INVAL_STREAM_START", " Streamstart < 0"},
             {"E_INVAL_IN_MARKER", " In-Marker < (Streamstart or 0)"},
             {"E_INVAL_OUT_MARKER", " Out-Marker < preceeding Markers"},
             {"E_INVAL_STREAM_END", " Stream-Marker < preceeding Markers"},
             {"E_INVAL_STREAMLEN", " StreamEnd < preceeding Markers"}})
        exceptions.emplace_back(name, std::string("CREATE EXCEPTION ") + name + " " + IBPP::SqlLiteral(message) + ";");
    return exceptions;
}

std::vector<std::pair<const char*, std::string>> UserDefinedFunctions()
{
    std::vector<std::pair<const char*, std::string>> functions;
    for (const auto& [name, definition] : std::initializer_list<std::pair<const char*, const char*>>{
             {"getExactTimestamp",
              "timestamp returns parameter 1\n\t\t\t\t\t\t\tentry_point 'getExactTimestamp' module_name 'fbudf';"},
             {"bin_or", "INTEGER, INTEGER RETURNS INTEGER BY VALUE entry_point 'IB_UDF_bin_or' module_name 'ib_udf';"},
             {"bin_and",
              "INTEGER, INTEGER RETURNS INTEGER BY VALUE entry_point 'IB_UDF_bin_and' module_name 'ib_udf';"},
             {"substr",
              "CSTRING(1024), SMALLINT, SMALLINT RETURNS CSTRING(1024) FREE_IT entry_point 'IB_UDF_substr' "
              "module_name 'ib_udf';"},
             // A string of 32767 characters of four bytes would pass the limit of
             // a parameter: the length counts bytes, as on a one-byte code page.
             {"strlen",
              "CSTRING(32767) CHARACTER SET NONE RETURNS INTEGER BY VALUE entry_point 'IB_UDF_strlen' "
              "module_name 'ib_udf';"}})
        functions.emplace_back(name, std::string("DECLARE EXTERNAL FUNCTION ") + name + " " + definition);
    return functions;
}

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
    VerifyPredefinedTables(m_database, transaction);
    CSimpleObjects("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS", Generators()).Verify(m_database, transaction);
    CSimpleObjects("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS", DatabaseExceptions())
        .Verify(m_database, transaction);
    CSimpleObjects("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS", UserDefinedFunctions())
        .Verify(m_database, transaction);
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
            std::string drop = kind.drop + name + ";";
            DBTrace(3, "Execute : " + drop);
            statement->Execute(drop);
            transaction->Commit();
        }
    }
}

} // namespace zqdba
