// The case-blind collations on the program's own server instance.
#include "MediaDbRolledBack.h"
#include "mediadb/Collations.h"
#include "mediadb/DBException.h"

#include <gtest/gtest.h>

namespace {

using namespace zqdba;

// The fixture brings the m_database and m_transaction that Sorted uses, so the sorting is done by
// the server and not by the test.
class MediaDbCollation : public tev::test::MediaDbRolledBackTest {
protected:
    // The texts sorted after the collation, one line each.
    std::string Sorted(const CCollation& collation, const std::vector<std::string>& texts);
};

// The server gets one SELECT per text, joined by UNION ALL so that duplicates stay, and its ORDER
// BY does the sorting. RDB$DATABASE holds one row, so each SELECT gives one line. The list must
// not be empty, as the derived table would then have no SELECT in it.
std::string MediaDbCollation::Sorted(const CCollation& collation, const std::vector<std::string>& texts)
{
    std::string select;
    // The cast comes before COLLATE because a collation fits only its own character set; an entry
    // whose set is null is cast to UTF8. Texts may have eight characters at most.
    for (const std::string& text : texts)
        select += std::string(select.empty() ? "" : " UNION ALL ") + "SELECT CAST(" + IBPP::SqlLiteral(text) +
                  " AS VARCHAR(8) CHARACTER SET " + (collation.characterSet ? collation.characterSet : "UTF8") +
                  ") COLLATE " + collation.name + " AS x FROM RDB$DATABASE";
    IBPP::Statement statement = IBPP::StatementFactory(m_database, m_transaction);
    statement->Execute("SELECT x FROM (" + select + ") ORDER BY x");
    std::string lines;
    while (statement->Fetch()) {
        std::string text = statement->ColumnAsText(1);
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        lines += text + "\n";
    }
    return lines;
}

TEST_F(MediaDbCollation, EveryCollationSortsWithoutCaseAndPathsKeepTheirBytes)
{
    for (const CCollation& collation : CCollations::Get().Entries()) {
        // An entry without a character set sorts by code point, where B (66) comes before a (97);
        // the others give a, B, c.
        std::string expected = collation.characterSet ? "a\nB\nc\n" : "B\na\nc\n";
        EXPECT_EQ(Sorted(collation, {"c", "B", "a"}), expected) << collation.name;
    }
    const CCollation* cyrillic = nullptr;
    for (const CCollation& collation : CCollations::Get().Entries())
        if (collation.codePage == 1251)
            cyrillic = &collation;
    ASSERT_NE(cyrillic, nullptr);
    // In bytes of code page 1251 the capital В comes before every small letter.
    EXPECT_EQ(Sorted(*cyrillic, {"б", "В", "а"}), "а\nб\nВ\n");
    // The ß is the same on both sides, so the count is 1 only if the other letters match without
    // regard to case.
    EXPECT_EQ(Run("SELECT COUNT(*) FROM RDB$DATABASE WHERE CAST('Straße' AS VARCHAR(8) CHARACTER SET WIN1252) "
                  "COLLATE ZQ_WIN1252_NC = 'STRAßE'"),
              "1");
}

TEST_F(MediaDbCollation, AnIdTheServerGaveIsFoundByNameAndAnUnknownOneRaises)
{
    IBPP::Statement statement = IBPP::StatementFactory(m_database, m_transaction);
    for (const CCollation& collation : CCollations::Get().Entries()) {
        std::string ids = Run(
            "SELECT RDB$CHARACTER_SET_ID||' '||RDB$COLLATION_ID FROM RDB$COLLATIONS WHERE "
            "RDB$COLLATION_NAME=" +
            IBPP::SqlLiteral(collation.name));
        // Must come before the parsing, as stoi throws on an empty text.
        ASSERT_NE(ids, "") << collation.name;
        size_t blank = ids.find(' ');
        // The first stoi stops at the blank and the second skips it: "52 126" gives 52 and 126.
        EXPECT_STREQ(CCollations::Get().GetByCollationID(*statement, std::stoi(ids), std::stoi(ids.substr(blank))).name,
                     collation.name);
    }
    try {
        CCollations::Get().GetByCollationID(*statement, 4, 235);
        ADD_FAILURE() << "an unknown id was found";
    } catch (const CIBPPExtensionException& exception) {
        EXPECT_EQ(exception.Result(), kResultFailed);
        EXPECT_NE(std::string(exception.ErrorMessage()).find("Unknown collation of ID 235 requested!"),
                  std::string::npos);
    }
    EXPECT_STREQ(CCollations::Get().GetByACP().name, "UCS_BASIC");
}

} // namespace
