// Procedures and triggers kept in code, verified against the real server:
// the version in their stored description decides whether they are altered.
#include "MediaDbInstance.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/Schema.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;

constexpr const char* kProcedures = "SELECT RDB$PROCEDURE_NAME,RDB$DESCRIPTION FROM RDB$PROCEDURES";
constexpr const char* kTriggers = "SELECT RDB$TRIGGER_NAME,RDB$DESCRIPTION,RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS";

class MediaDbSchema : public tev::test::MediaDbConnectedTest {
protected:
    // Verifies the one object in a collection of its kind.
    void Verify(CNamedObject& object, const char* systemQuery)
    {
        CNamedObjects objects(systemQuery);
        objects.Add(&object);
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        objects.Verify(m_database, transaction);
        transaction->Commit();
    }

    // Stores a description of the given bytes (none: NULL).
    void StoreDescription(const char* kind, const char* name, const std::string* record)
    {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        IBPP::StatementFactory(m_database, transaction)->Execute(CommentStatement(kind, name, record));
        transaction->Commit();
    }

    // The first column of the one row of a query, as text.
    std::string Single(const std::string& sql)
    {
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(m_database, transaction, sql);
        statement->Execute();
        EXPECT_TRUE(statement->Fetch()) << sql;
        std::string text = statement->ColumnAsText(1);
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
        IBPP::Blob blob = IBPP::BlobFactory(m_database, transaction);
        if (statement->Get(1, *blob))
            return "NULL";
        blob->Open();
        std::string bytes(static_cast<size_t>(blob->Size()), '\0');
        bytes.resize(static_cast<size_t>(blob->Read(bytes.data(), static_cast<int>(bytes.size()))));
        return bytes;
    }
};

TEST_F(MediaDbSchema, AProcedureIsAlteredOnlyWhenItsStoredVersionIsOlder)
{
    struct Case {
        const char* stored; // "NULL", "short" or a version
        bool altered;
    };
    for (const Case& c :
         {Case{"NULL", true}, Case{"3", true}, Case{"4", false}, Case{"5", false}, Case{"short", false}}) {
        CStoredProcedure first(4, "SP_VERSION_CHECK", "first", " RETURNS (r INT) AS BEGIN r = 1; SUSPEND; END");
        Verify(first, kProcedures);
        std::string record;
        if (std::string(c.stored) == "short")
            record = DescriptionRecord(1, "short").substr(0, 50);
        else if (std::string(c.stored) != "NULL")
            record = DescriptionRecord(std::stoi(c.stored), "stored");
        StoreDescription("PROCEDURE", "SP_VERSION_CHECK", record.empty() ? nullptr : &record);
        CStoredProcedure second(4, "SP_VERSION_CHECK", "second", " RETURNS (r INT) AS BEGIN r = 2; SUSPEND; END");
        Verify(second, kProcedures);
        EXPECT_EQ(Single("SELECT r FROM SP_VERSION_CHECK"), c.altered ? "2" : "1") << c.stored;
        std::string description = StoredDescription(
            "SELECT RDB$DESCRIPTION FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME='SP_VERSION_CHECK'");
        EXPECT_EQ(description, c.altered ? DescriptionRecord(4, "second") : record) << c.stored;
        IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
        IBPP::StatementFactory(m_database, transaction)->Execute("DROP PROCEDURE SP_VERSION_CHECK");
        transaction->Commit();
    }
}

TEST_F(MediaDbSchema, ATriggerStoredInactiveIsAlteredToActiveWithItsRecord)
{
    const char* body = "BEFORE INSERT POSITION 0 AS BEGIN END";
    CTrigger inactive(1, "TR_ACTIVITY_CHECK", "checks", "T_Genre", body, 1);
    Verify(inactive, kTriggers);
    const std::string activity =
        "SELECT RDB$TRIGGER_INACTIVE FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'";
    EXPECT_EQ(Single(activity), "1");
    CTrigger active(1, "TR_ACTIVITY_CHECK", "checks", "T_Genre", body);
    Verify(active, kTriggers);
    EXPECT_EQ(Single(activity), "0");
    std::string record = StoredDescription(
        "SELECT RDB$DESCRIPTION FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'");
    ASSERT_EQ(record.size(), kDescriptionSize);
    EXPECT_EQ(record, DescriptionRecord(1, "checks"));
    IBPP::Transaction transaction = StartTransaction(m_database, IBPP::amWrite, IBPP::ilConsistency);
    active.Drop(*IBPP::StatementFactory(m_database, transaction));
    transaction->Commit();
    EXPECT_EQ(Single("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME='TR_ACTIVITY_CHECK'"), "0");
}

TEST(MediaDbDescription, TheRecordHoldsSizeVersionAndATextCutToNinetyFiveBytes)
{
    std::string record = DescriptionRecord(0x01020304, std::string(120, 'x').c_str());
    ASSERT_EQ(record.size(), kDescriptionSize);
    EXPECT_EQ(record.substr(0, 8), std::string("\x68\0\0\0\x04\x03\x02\x01", 8));
    EXPECT_EQ(record.substr(8, 95), std::string(95, 'x'));
    EXPECT_EQ(record[103], '\0');
    EXPECT_EQ(DescriptionRecord(1, "ab").substr(8), std::string("ab") + std::string(94, '\0'));
}

} // namespace
