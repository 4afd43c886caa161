/*
 * Fills three lists with the schema's external functions, exceptions and generators, and gives
 * each list's base the query for the names the database already has. The entries live in a vector
 * of the list, while the base gets pointers to them through Add. Each vector must therefore be
 * complete before the first Add.
 */
#include "mediadb/DatabaseObjects.h"

namespace zqdba {

// Where a declaration breaks its line.
#define ZQDB_BREAK "\n\t\t\t\t\t\t\t"

CUserDefinedFunctions::CUserDefinedFunctions() : CNamedObjects("SELECT RDB$FUNCTION_NAME FROM RDB$FUNCTIONS")
{
    // The constructor puts "DECLARE EXTERNAL FUNCTION" and the name in front of each text. FREE_IT
    // makes the server free the string that substr allocates.
    m_functions = {
        {"getExactTimestamp",
         "timestamp returns parameter 1" ZQDB_BREAK "entry_point 'getExactTimestamp' module_name 'fbudf';"},
        {"bin_or",
         "INTEGER, INTEGER RETURNS INTEGER BY VALUE" ZQDB_BREAK "ENTRY_POINT 'IB_UDF_bin_or' MODULE_NAME 'ib_udf';"},
        {"bin_and",
         "INTEGER, INTEGER RETURNS INTEGER BY VALUE" ZQDB_BREAK "ENTRY_POINT 'IB_UDF_bin_and' MODULE_NAME 'ib_udf';"},
        {"substr", "CSTRING(1024), SMALLINT, SMALLINT RETURNS CSTRING(1024) FREE_IT" ZQDB_BREAK
                   "ENTRY_POINT 'IB_UDF_substr' MODULE_NAME 'ib_udf';"},
        // A string of 32767 characters of four bytes would pass the limit of
        // a parameter: the length counts bytes, as on a one-byte code page.
        {"strlen",
         "CSTRING(32767) CHARACTER SET NONE RETURNS INTEGER BY VALUE\t\t\t\t\t\t\t"
         "ENTRY_POINT 'IB_UDF_strlen' MODULE_NAME 'ib_udf'"},
    };
    // Adding an entry to the vector after this loop could move its elements and leave the base
    // with dangling pointers.
    for (CUserDefinedFunction& function : m_functions)
        Add(&function);
}

#undef ZQDB_BREAK

CDBExceptions::CDBExceptions() : CNamedObjects("SELECT RDB$EXCEPTION_NAME FROM RDB$EXCEPTIONS")
{
    m_exceptions = {
        {"E_UNIQUE_T_Directory", " violation of UNIQUE KEY constraint on table \"T_Directory\"."},
        {"E_NO_HARD_LINK_BASE", " tried to create a hard link to a file that is not in the DB"},
        {"E_UNKNOWN_VOL_LOCATION", " cannot insert unknown volume location check triggers on T_Volume"},
        {"E_INSERT_BELOW_EXCLUSION", " cannot insert files or folders below excluded dir"},
        {"E_INVAL_STREAM_START", " Streamstart < 0"},
        {"E_INVAL_IN_MARKER", " In-Marker < (Streamstart or 0)"},
        {"E_INVAL_OUT_MARKER", " Out-Marker < preceeding Markers"},
        {"E_INVAL_STREAM_END", " Stream-Marker < preceeding Markers"},
        {"E_INVAL_STREAMLEN", " StreamEnd < preceeding Markers"},
    };
    for (CDBException& exception : m_exceptions)
        Add(&exception);
}

void CGenerator::Create(IBPP::IStatement& statement)
{
    // An existing generator is left alone, since setting it again would rewind it and hand out
    // used ids. The test has to come before the base call creates it.
    if (Exists())
        return;
    CSimpleObject::Create(statement);
    // G_CategoryID starts at 1, so a second statement, "SET GENERATOR G_CategoryID TO 1;",
    // follows, and the next step of one gives 2.
    if (m_startValue)
        ExecuteTraced(statement, "CGenerator::Create: ",
                      std::string("SET GENERATOR ") + Name() + " TO " + std::to_string(m_startValue) + ";");
}

CGenerators::CGenerators() : CNamedObjects("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS")
{
    m_generators = {{"G_PrimFileID"},     {"G_FilenameID"},     {"G_DirectoryID"},    {"G_VolumeID"},
                    {"G_ExtensionID"},    {"G_ArtistID"},       {"G_GenreID"},        {"G_AlbumID"},
                    {"G_CategoryID", 1},  {"G_DynamicObjects"}, {"G_UserID"},         {"G_SPInstrID"},
                    {"G_SPInstrGroupID"}, {"G_SPStyleID"},      {"G_SPStyleGroupID"}, {"G_CatAssignDescID"}};
    for (CGenerator& generator : m_generators)
        Add(&generator);
}

} // namespace zqdba
