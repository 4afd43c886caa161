// Procedures and triggers kept in code, verified against the real server:
// the version in their stored description decides whether they are altered.
#include "MediaDbInstance.h"
#include "TestSupport.h"
#include "mediadb/Constraints.h"
#include "mediadb/DatabaseObjects.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/Schema.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace zqdba;

// The name comes first and the description second. The trigger query adds a third column, the
// inactive flag, which a description alone would not tell.
constexpr const char* kProcedures = "SELECT RDB$PROCEDURE_NAME,RDB$DESCRIPTION FROM RDB$PROCEDURES";
constexpr const char* kTriggers = "SELECT RDB$TRIGGER_NAME,RDB$DESCRIPTION,RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS";

// Fixture whose helpers each run in a transaction of their own. What Verify and StoreDescription
// do is committed, so the read helpers see it in their later snapshots, and no rollback takes it
// back. A test that makes a procedure, trigger, table or generator therefore drops it again at its
// end.
class MediaDbSchema : public tev::test::MediaDbConnectedTest {
protected:
    // Verifies the one object in a collection of its kind.
    void Verify(CNamedObject& object, const char* systemQuery)
    {
        CNamedObjects objects(systemQuery);
        // The collection gets a pointer to the caller's object, which must outlive it. The tests
        // go on using their objects after this call.
        objects.Add(&object);
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        objects.Verify(m_database, transaction);
        // Firebird carries out much of its schema work at commit, and an IBPP transaction let go
        // while still open is rolled back. Without this line the object would not be there for the
        // next query.
        transaction->Commit();
    }

    // Stores a description of the given bytes (none: NULL).
    void StoreDescription(const char* kind, const char* name, const std::string* record)
    {
        // A null record pointer makes the description NULL, which is a different case from a
        // record holding version 0 or an empty text.
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        IBPP::StatementFactory(m_database, transaction)->Execute(CommentStatement(kind, name, record));
        transaction->Commit();
    }

    // The first column of the one row of a query, as text.
    std::string Single(const std::string& sql)
    {
        // Each call starts a new snapshot, so it sees whatever was committed before it, but
        // nothing that commits while it is open.
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction, sql);
        statement->Execute();
        EXPECT_TRUE(statement->Fetch()) << sql;
        std::string text = statement->ColumnAsText(1);
        // Names in the system tables are CHAR columns padded with blanks. The padding is cut so
        // that results compare with plain literals; leading blanks stay.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    }

    // The stored description's bytes, read through a blob.
    std::string StoredDescription(const std::string& sql)
    {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction, sql);
        statement->Execute();
        EXPECT_TRUE(statement->Fetch());
        // The record starts with binary numbers and is filled up with zero bytes, so it is fetched
        // as raw blob bytes and compared by full length, not as C text.
        IBPP::Blob blob = IBPP::BlobFactory(m_database, transaction);
        // Get returns true for a null column. The word NULL stands for it here and cannot be
        // mistaken for a record, which is 104 bytes long.
        if (statement->Get(1, *blob))
            return "NULL";
        blob->Open();
        std::string bytes(static_cast<size_t>(blob->Size()), '\0');
        // The buffer is sized from the blob and then cut to the count Read reports, so a shorter
        // read shows up as a shorter string instead of trailing zeros.
        bytes.resize(static_cast<size_t>(blob->Read(bytes.data(), static_cast<int>(bytes.size()))));
        return bytes;
    }
};

// The code's version is 4 throughout. No description or version 3 leads to an alteration; 4 and 5
// leave the procedure alone, so a newer database is not taken back. A description of the wrong
// length also leaves it alone.
TEST_F(MediaDbSchema, AProcedureIsAlteredOnlyWhenItsStoredVersionIsOlder)
{
    struct Case {
        const char* stored; // "NULL", "short" or a version
        bool altered;
    };
    for (const Case& c :
         {Case{"NULL", true}, Case{"3", true}, Case{"4", false}, Case{"5", false}, Case{"short", false}}) {
        // The procedure does not exist at this point in any pass, so this Verify creates it with a
        // body returning 1. The second object differs in body and text but has the same version 4.
        CStoredProcedure first(4, "SP_VERSION_CHECK", "first", " RETURNS (r INT) AS BEGIN r = 1; SUSPEND; END");
        Verify(first, kProcedures);
        std::string record;
        // The first 50 bytes still hold the size field and version 1, which is below 4. That the
        // procedure stays as it is shows that the length counts before the version does.
        if (std::string(c.stored) == "short")
            record = DescriptionRecord(1, "short").substr(0, 50);
        else if (std::string(c.stored) != "NULL")
            record = DescriptionRecord(std::stoi(c.stored), "stored");
        // An empty record stands for the NULL case and becomes a null pointer, so no description
        // at all is stored.
        StoreDescription("PROCEDURE", "SP_VERSION_CHECK", record.empty() ? nullptr : &record);
        CStoredProcedure second(4, "SP_VERSION_CHECK", "second", " RETURNS (r INT) AS BEGIN r = 2; SUSPEND; END");
        Verify(second, kProcedures);
        // The returned number tells which body the server runs: 2 if the second definition
        // replaced the first, 1 if it did not.
        EXPECT_EQ(Single("SELECT r FROM SP_VERSION_CHECK"), c.altered ? "2" : "1") << c.stored;
        std::string description = StoredDescription(
            "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME='SP_VERSION_CHECK'");
        // An alteration writes version 4 and the new text. Without one the stored bytes must be
        // untouched, even the cut record.
        EXPECT_EQ(description, c.altered ? DescriptionRecord(4, "second") : record) << c.stored;
        // The drop lets the next case start with a fresh creation. A procedure left behind would
        // also add to a count of the names starting with SP_ in this database.
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        IBPP::StatementFactory(m_database, transaction)->Execute("DROP PROCEDURE SP_VERSION_CHECK");
        transaction->Commit();
    }
}

// Both trigger objects have version 1 and the same text and body, so the version gives no reason
// to alter. Only the differing activity does.
TEST_F(MediaDbSchema, ATriggerStoredInactiveIsAlteredToActiveWithItsRecord)
{
    const char* body = "BEFORE INSERT POSITION 0 AS BEGIN END";
    // The last argument is the inactive flag as the server stores it: 1 is inactive. The second
    // trigger leaves it out and comes out as 0, active.
    CTrigger inactive(1, "TR_ACTIVITY_CHECK", "checks", "T_Genre", body, 1);
    Verify(inactive, kTriggers);
    const std::string activity =
        "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'";
    EXPECT_EQ(Single(activity), "1");
    CTrigger active(1, "TR_ACTIVITY_CHECK", "checks", "T_Genre", body);
    Verify(active, kTriggers);
    EXPECT_EQ(Single(activity), "0");
    // The description must be whole after the change of activity, since the next verification
    // reads the version from it.
    std::string record = StoredDescription(
        "SELECT RDB$DESCRIPTION FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'");
    ASSERT_EQ(record.size(), kDescriptionSize);
    EXPECT_EQ(record, DescriptionRecord(1, "checks"));
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    // Drop only executes its statement in the transaction it is given; the trigger is gone for
    // others after the commit below.
    active.Drop(*IBPP::StatementFactory(m_database, transaction));
    transaction->Commit();
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'"), "0");
}

// The server holds the table's names upper-case and padded; a table that
// lacks two columns gets both in one statement, a complete one none.
TEST_F(MediaDbSchema, ATableGetsWhatItLacksInOneStatementAndACompleteTableNone)
{
    // The statements themselves are checked through the trace, since the finished table would look
    // the same whether its columns came in one ALTER or in two.
    const std::filesystem::path trace = tev::test::gInstance->Root() / "trace.log";
    OpenDBTrace(4, trace.c_str(), true);
    // The trace may already hold text from earlier tests. Its length now marks where this test's
    // own output begins.
    const std::string before = tev::test::ReadFileText(trace);
    constexpr const char* kFields = "SELECT RDB$RELATION_NAME,RDB$FIELD_NAME FROM RDB$RELATION_FIELDS";
    {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        // The table starts with one of the three columns and is committed, so that Verify finds it
        // in the system tables.
        IBPP::StatementFactory(m_database, transaction)->Execute("CREATE TABLE T_SchemaCheck(C_Kept INT)");
        transaction->Commit();
    }
    // The column objects belong to the test and are handed over by pointer. The same ones serve
    // both passes and the second table.
    CColumn kept({"C_Kept", "INT"});
    CColumn first({"C_First", "VARCHAR(20)", false, {}, "", 0, nullptr, "'one'"});
    CColumn second({"C_Second", "INT"});
    // The first pass adds the two columns that are lacking. The second finds all three and must
    // add nothing, which the single ALTER in the trace proves.
    for (int pass = 0; pass < 2; ++pass) {
        // The existing column stands between the two new ones, so columns have to be matched by
        // name and not by position.
        CTable table("T_SchemaCheck", {&first, &kept, &second});
        Verify(table, kFields);
        EXPECT_TRUE(table.Exists());
    }
    CTable made("T_SchemaMade", {&kept, &second});
    Verify(made, kFields);
    const std::string added = tev::test::ReadFileText(trace).substr(before.size());
    OpenDBTrace(0, nullptr, false);
    // The text is compared exactly, with its blanks and commas. A change in how CTable puts its
    // statement together has to be repeated here.
    EXPECT_NE(added.find("CTable::Create executes: ALTER TABLE T_SchemaCheck ADD C_First VARCHAR(20) DEFAULT 'one' "
                         ",ADD C_Second INT ;\n"),
              std::string::npos)
        << added;
    // The first and the last match are the same place, so there is exactly one ALTER. With no
    // match both would be npos and equal too, which the check above rules out.
    EXPECT_EQ(added.find("ALTER TABLE T_SchemaCheck"), added.rfind("ALTER TABLE T_SchemaCheck")) << added;
    EXPECT_NE(added.find("CTable::CreateNewTable:\nCREATE TABLE T_SchemaMade(C_Kept INT,C_Second INT );\n"),
              std::string::npos)
        << added;
    // Unquoted names are stored in upper case, so the literal is too. The three columns are the
    // kept one and the two added.
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='T_SCHEMACHECK'"), "3");
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    IBPP::StatementFactory(m_database, transaction)->Execute("DROP TABLE T_SchemaCheck");
    IBPP::StatementFactory(m_database, transaction)->Execute("DROP TABLE T_SchemaMade");
    transaction->Commit();
}

TEST_F(MediaDbSchema, EveryKeyAndIndexIsThereAndTheVersionedKeysKeepTheirVersions)
{
    // STARTING compares prefixes, so the number covers all primary, unique and foreign keys named
    // this way. Adding or removing such a key in the schema changes it.
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME STARTING 'PK_' OR "
                     "RDB$CONSTRAINT_NAME STARTING 'UK_' OR RDB$CONSTRAINT_NAME STARTING 'FK_'"),
              "60");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME IN ('I_DIRECTORY','I_VOLUMESERIAL',"
                     "'I_LOCATION','I_MEDIACREATIONTM','I_DRIVE','I_LOCAUDIOID')"),
              "6");
    // These keys carry a record with a version and an empty text. The versions must match those in
    // the code, or a later verification would drop and add the keys again.
    for (const auto& [name, version] : {std::pair{"UK_TVOLUME", 1}, {"FK_BACKUPFILEID", 1}, {"UK_LOCAUDIOID", 2}})
        EXPECT_EQ(StoredDescription(std::string("SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME='") +
                                    name + "'"),
                  DescriptionRecord(version, ""))
            << name;
    // A key without a version of its own has no description at all, not a record with version 0.
    EXPECT_EQ(StoredDescription("SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME='UK_TFILES'"), "NULL");
}

// A missing description counts as older: UK_TVOLUME goes from none to 1 and UK_LOCAUDIOID from 1
// to 2. An equal version is kept, and so is a newer one, as FK_BACKUPFILEID shows with 3.
TEST_F(MediaDbSchema, AKeyWithAnOlderStoredVersionIsDroppedAndAddedAgain)
{
    struct Case {
        const char* index;
        int stored; // 0: no description
        bool added;
        int version;
    };
    for (const Case& c : {Case{"UK_TVOLUME", 0, true, 1}, Case{"UK_LOCAUDIOID", 1, true, 2},
                          Case{"UK_LOCAUDIOID", 2, false, 2}, Case{"FK_BACKUPFILEID", 3, false, 3}}) {
        const std::string record = DescriptionRecord(c.stored, "");
        StoreDescription("INDEX", c.index, c.stored ? &record : nullptr);
        // A key that is dropped and added again gets a new index id, while its name stays the
        // same. Comparing the id before and after therefore shows whether that happened.
        const std::string indexId =
            std::string("SELECT RDB$INDEX_ID||RDB$RELATION_NAME FROM RDB$INDICES WHERE RDB$INDEX_NAME='") + c.index +
            "'";
        const std::string before = Single(indexId);
        CConstraints constraints;
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        constraints.Verify(m_database, transaction);
        transaction->Commit();
        EXPECT_EQ(Single(indexId) != before, c.added) << c.index << " " << c.stored;
        EXPECT_EQ(StoredDescription(std::string("SELECT RDB$DESCRIPTION FROM RDB$INDICES WHERE RDB$INDEX_NAME='") +
                                    c.index + "'"),
                  DescriptionRecord(c.version, ""))
            << c.index << " " << c.stored;
    }
    // The last case left version 3 on this key, which verification does not lower. Version 1 is
    // put back because the test of the versioned keys expects it; the other keys already hold the
    // code's versions.
    const std::string record = DescriptionRecord(1, "");
    StoreDescription("INDEX", "FK_BACKUPFILEID", &record);
}

TEST_F(MediaDbSchema, AGeneratorTakesItsStartValueOnlyWhenItIsMade)
{
    CGenerator generator("G_START_CHECK", 5);
    Verify(generator, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS");
    EXPECT_EQ(Single("SELECT GEN_ID(G_START_CHECK,0) FROM RDB$DATABASE"), "5");
    // A generator's step is not undone when its transaction ends. The value goes from 5 to 9 and
    // stays there for the next query.
    Single("SELECT GEN_ID(G_START_CHECK,4) FROM RDB$DATABASE");
    // Setting the start value again would take the generator back to 5 and hand out numbers a
    // second time. It must still stand at 9.
    CGenerator again("G_START_CHECK", 5);
    Verify(again, "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS");
    EXPECT_EQ(Single("SELECT GEN_ID(G_START_CHECK,0) FROM RDB$DATABASE"), "9");
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    // The name begins with G_ and would otherwise count among the schema's generators in this
    // database.
    IBPP::StatementFactory(m_database, transaction)->Execute("DROP GENERATOR G_START_CHECK");
    transaction->Commit();
}

TEST_F(MediaDbSchema, TheSchemaHoldsItsGeneratorsExceptionsAndFunctions)
{
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME STARTING 'G_'"), "16");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME STARTING 'E_'"), "9");
    // The message begins with a blank, and Single cuts only trailing ones, so the blank is part of
    // what is compared.
    EXPECT_EQ(Single("SELECT RDB$MESSAGE FROM RDB$EXCEPTIONS WHERE RDB$EXCEPTION_NAME='E_UNIQUE_T_DIRECTORY'"),
              " violation of UNIQUE KEY constraint on table \"T_Directory\".");
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$FUNCTIONS WHERE RDB$FUNCTION_NAME IN ('GETEXACTTIMESTAMP','BIN_OR',"
                     "'BIN_AND','SUBSTR','STRLEN')"),
              "5");
    // Calling the functions shows that the server can load them, which their catalog rows do not.
    // The results are 6 and 3 = 2, 4 or 1 = 5, and length 3. substr takes a first and a last
    // position, so 2 and 3 give "bc", not three characters.
    EXPECT_EQ(Single("SELECT bin_and(6,3)||' '||bin_or(4,1)||' '||strlen('abc')||' '||substr('abcdef',2,3) FROM "
                     "RDB$DATABASE"),
              "2 5 3 bc");
}

using MediaDbNullUpdate = tev::test::MediaDbConnectedTest;

TEST_F(MediaDbNullUpdate, RowsWithoutKeyValuesAreUpdatedAndATableNotMadeYetIsPassedOver)
{
    // The fixture is already connected. The connection is closed first so that the login below
    // makes a new one with tracing.
    Logout();
    std::string trace = (tev::test::gInstance->Root() / "trace.log").string();
    std::error_code absent;
    // Only text added after this point is examined. A file that does not exist yet counts as size
    // 0.
    size_t before = std::filesystem::exists(trace, absent) ? std::filesystem::file_size(trace) : 0;
    ASSERT_EQ(Login(5, trace.c_str(), 1), 0);
    IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
    IBPP::Transaction transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    // The column list has an inner pair of parentheses. The expected UPDATE shows that they are
    // removed and each column is named singly in both SET and WHERE.
    CUnqConstraintOnNullEnabled pair(2, "UK_PAIR", "T_CatAssign", "(C_RefFileID,(C_RefCatAssignDescID))");
    pair.UpdateNulls(*statement);
    CUnqConstraintOnNullEnabled missing(2, "UK_MISSING", "T_NotMadeYet", "(C_Key)");
    // A constraint may be verified before its table exists. The server's error for the unknown
    // table must be caught inside and end up only in the trace.
    EXPECT_NO_THROW(missing.UpdateNulls(*statement));
    // The statement is released before its transaction ends, and the rollback then discards the
    // updates; the trace is all that is checked.
    statement.reset();
    transaction->Rollback();
    const std::string traced = tev::test::ReadFileText(trace).substr(before);
    for (const char* line :
         {"UPDATE T_CatAssign SET C_RefFileID=NULL,C_RefCatAssignDescID=NULL WHERE C_RefFileID IS NULL AND "
          "C_RefCatAssignDescID IS NULL",
          "UPDATE T_NotMadeYet SET C_Key=NULL WHERE C_Key IS NULL",
          "CUnqConstraintOnNullEnabled::Create : exception cause T_Files still not created"})
        EXPECT_NE(traced.find(line), std::string::npos) << line << " in\n" << traced;
}

// The layout is 4 bytes of size, 4 of version and 96 of text, 104 in all. No database is needed
// for this test.
TEST(MediaDbDescription, TheRecordHoldsSizeVersionAndATextCutToNinetyFiveBytes)
{
    std::string record = DescriptionRecord(0x01020304, std::string(120, 'x').c_str());
    ASSERT_EQ(record.size(), kDescriptionSize);
    // The size 104 is 0x68, and both numbers are stored with the lowest byte first. The length 8
    // is given because the literal contains zero bytes, at which it would otherwise end.
    EXPECT_EQ(record.substr(0, 8), std::string("\x68\0\0\0\x04\x03\x02\x01", 8));
    EXPECT_EQ(record.substr(8, 95), std::string(95, 'x'));
    // Byte 103 is the last of the record: 8 bytes of numbers plus 95 of text come before it. It
    // stays zero even when the text was cut from 120 bytes.
    EXPECT_EQ(record[103], '\0');
    // A short text is filled up with zeros, 2 + 94 = 96, so equal versions and texts give equal
    // bytes and whole records can be compared.
    EXPECT_EQ(DescriptionRecord(1, "ab").substr(8), std::string("ab") + std::string(94, '\0'));
}

} // namespace
