// A column set that writes itself as SQL: the SELECT list (plain or with
// an aggregate), the plain list of names and the joins its columns need.
#pragma once

#include "mediadb/ColumnSet.h"

#include <ostream>
#include <set>

namespace zqdba {

// How a SELECT list wraps each column.
enum StatisticType : int32_t { kStatNone = 0, kStatSum = 1, kStatMin = 2, kStatMax = 3, kStatAvg = 4 };

// Join clauses already written, by identity of their text.
using WrittenJoins = std::set<const char*>;

class CColCollection : public CZQDBCol {
public:
    using CZQDBCol::CZQDBCol;
    CColCollection() = default;
    CColCollection(const CZQDBCol& set) : CZQDBCol(set) {}

    // Throws CIBPPExtensionException for a bit without a column (0x80000000)
    // or a statistic type outside 0 to 4 (0x8000000B).
    void GetColumnString(std::ostream& out, int32_t statisticType) const;
    void GetColumnNames(std::ostream& out) const { GetColumnString(out, kStatNone); }
    void GetJoinString(std::ostream& out, WrittenJoins* written = nullptr) const;
};

} // namespace zqdba
