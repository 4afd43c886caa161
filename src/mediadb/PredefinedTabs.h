// The tables and the view of the media database, in the order they are
// created, and the map from a column bit to the column a read selects.
#pragma once

#include "mediadb/Schema.h"

#include <map>
#include <memory>
#include <vector>

namespace zqdba {

class CPredefinedTabs : public CNamedObjects {
public:
    static CPredefinedTabs& Get();
    // Adds the object and maps each column bit not mapped yet.
    void Add(CNamedObject* object) override;
    // The column of exactly this one-bit set, or null.
    const CColumn* GetColumn(const CZQDBCol& flag) const;
    // Whether every bit of the set maps to a column.
    bool HasColumns(const CZQDBCol& set) const;
    const CTable* Table(const char* name) const;

private:
    CPredefinedTabs();
    std::vector<std::unique_ptr<CColumn>> m_columns;
    std::vector<std::unique_ptr<CTable>> m_tables;
    std::map<size_t, const CColumn*> m_columnMap;
};

// Verifies the tables and the view on the transaction.
void VerifyPredefinedTables(const IBPP::Database& database, const IBPP::Transaction& transaction);

} // namespace zqdba
