/*
 * Holds the fixed table of known collations, looks entries up by code page or by the server's ids,
 * and creates on the server those it lacks. The server's ids are never stored: they are translated
 * to a name by query, and the name is then sought in the table.
 */
#include "mediadb/Collations.h"

#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Schema.h"

#include <strings.h>

namespace zqdba {

namespace {

constexpr int32_t kUtf8CodePage = 65001;

// Case-blind after the rules of the character set's Unicode collation.
std::string CreationText(const CCollation& collation)
{
    // Needs an entry with a character set. ZQ_WIN1250_NC gives CREATE COLLATION ZQ_WIN1250_NC FOR
    // WIN1250 FROM EXTERNAL ('WIN1250_UNICODE') CASE INSENSITIVE.
    return std::string("CREATE COLLATION ") + collation.name + " FOR " + collation.characterSet + " FROM EXTERNAL ('" +
           collation.characterSet + "_UNICODE') CASE INSENSITIVE";
}

class CCollationObjects : public CNamedObjects {
public:
    CCollationObjects() : CNamedObjects("SELECT rdb$collation_name FROM rdb$collations")
    {
        for (const CCollation& collation : CCollations::Get().Entries())
            if (collation.characterSet)
                m_objects.emplace_back(collation.name, CreationText(collation));
        // A second loop, because Add takes pointers into m_objects and a later emplace_back could
        // move the elements.
        for (CSimpleObject& object : m_objects)
            Add(&object);
    }

private:
    std::vector<CSimpleObject> m_objects;
};

} // namespace

// The first entry has no code page, so a search for 1252 passes it by and finds ZQ_WIN1252_NC.
CCollations::CCollations()
    : m_entries{{"ZQ_WIN1252_FS_NOCASE", "WIN1252", kNoCodePage},
                {"ZQ_WIN1250_NC", "WIN1250", 1250},
                {"ZQ_WIN1251_NC", "WIN1251", 1251},
                {"ZQ_WIN1252_NC", "WIN1252", 1252},
                {"ZQ_WIN1253_NC", "WIN1253", 1253},
                {"ZQ_WIN1254_NC", "WIN1254", 1254},
                {"ZQ_WIN1255_NC", "WIN1255", 1255},
                {"ZQ_WIN1256_NC", "WIN1256", 1256},
                {"ZQ_WIN1257_NC", "WIN1257", 1257},
                {"ZQ_WIN1258_NC", "WIN1258", 1258},
                {"ZQ_WIN874_NC", "TIS620", 874},
                {"ZQ_WIN932_NC", "SJIS_0208", 932},
                {"ZQ_WIN936_NC", "GBK", 936},
                {"ZQ_WIN949_NC", "KSC_5601", 949},
                {"ZQ_WIN950_NC", "BIG_5", 950},
                {"UCS_BASIC", nullptr, kUtf8CodePage}}
{
}

const CCollations& CCollations::Get()
{
    // Built on first use and kept until the program ends, so references to entries may be held.
    static const CCollations collations;
    return collations;
}

const CCollation& CCollations::ForCodePage(int32_t codePage) const
{
    for (const CCollation& entry : m_entries)
        if (entry.codePage == codePage) {
            DBTrace(3, std::string("Found collation") + entry.name + " for ACP : " + std::to_string(codePage));
            return entry;
        }
    throw CIBPPExtensionException(kResultNoCodePageCollation,
                                  "could not get an collation for current codepage " + std::to_string(codePage),
                                  "CCollation* CCollations::GetByACP");
}

const CCollation& CCollations::GetByACP() const { return ForCodePage(kUtf8CodePage); }

// Both ids are needed, since the server numbers collations within each character set. The given
// statement is prepared anew, which ends whatever it was reading.
const CCollation& CCollations::GetByCollationID(IBPP::IStatement& statement, int32_t characterSetId,
                                                int32_t collationId) const
{
    statement.Prepare(
        "SELECT RDB$COLLATION_NAME FROM RDB$COLLATIONS WHERE RDB$CHARACTER_SET_ID=? AND "
        "RDB$COLLATION_ID=?");
    statement.Set(1, int64_t{characterSetId});
    statement.Set(2, int64_t{collationId});
    statement.Execute();
    std::string name;
    if (statement.Fetch())
        name = statement.ColumnAsText(1);
    // System names can come back padded with blanks, which would defeat the comparison. If no row
    // was found the name stays empty and the search ends in the exception.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    for (const CCollation& entry : m_entries)
        if (!name.empty() && strcasecmp(entry.name, name.c_str()) == 0) {
            DBTrace(3, std::string("Found collation") + entry.name + " for ID : " + std::to_string(collationId));
            return entry;
        }
    throw CIBPPExtensionException(kResultFailed,
                                  "Unknown collation of ID " + std::to_string(collationId) + " requested!",
                                  "CCollations::GetByCollationID");
}

void VerifyCollations(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    // The temporary lives until Verify returns, and with it the objects whose pointers it
    // registered.
    CCollationObjects().Verify(database, transaction);
}

} // namespace zqdba
