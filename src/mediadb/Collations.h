// The collations the layer knows, each with the code page whose texts it
// holds. Paths and names take the binary UCS_BASIC of UTF-8, which keeps
// apart names that differ by case or normal form, as the file system does.
// The case-blind collations of the Windows code pages are made on the
// server, which gives them their ids; collations are told apart by name.
#pragma once

#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <vector>

namespace zqdba {

constexpr int32_t kNoCodePage = -1;

struct CCollation {
    const char* name;
    // The server's character set of a collation made on the server; null
    // for one built into the server.
    const char* characterSet;
    int32_t codePage;
};

class CCollations {
public:
    static const CCollations& Get();
    const std::vector<CCollation>& Entries() const { return m_entries; }
    // The collation of the program's code page (UTF-8).
    const CCollation& GetByACP() const;
    // The entry of the collation the server knows by these ids.
    const CCollation& GetByCollationID(IBPP::IStatement& statement, int32_t characterSetId, int32_t collationId) const;

private:
    CCollations();
    const CCollation& ForCodePage(int32_t codePage) const;
    std::vector<CCollation> m_entries;
};

// Makes the collations the database lacks.
void VerifyCollations(const IBPP::Database& database, const IBPP::Transaction& transaction);

} // namespace zqdba
