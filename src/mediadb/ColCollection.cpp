/*
 * Turns a set of column bits into SQL text, either the list of columns or the joins they need.
 * Both writers go through the bits from the lowest up, so the output follows bit order, and both
 * resolve a bit through ColumnOfBit, which throws for one without a column.
 */
#include "mediadb/ColCollection.h"

#include "mediadb/DBException.h"
#include "mediadb/PredefinedTabs.h"

namespace zqdba {

namespace {

const CColumn& ColumnOfBit(size_t bit)
{
    const CColumn* column = CPredefinedTabs::Get().GetColumn(CZQDBCol::Bit(bit));
    if (!column)
        throw CIBPPExtensionException(kResultFailed, "Fatal error: could not get column for Flag",
                                      "CColCollection::GetColumnString");
    return *column;
}

} // namespace

void CColCollection::GetColumnString(std::ostream& out, int32_t statisticType) const
{
    static constexpr const char* kWrappers[] = {"", "SUM(", "MIN(", "MAX(", "AVG("};
    const char* separator = "";
    for (size_t bit = 0; bit < kColumnBits; ++bit) {
        if (!test(bit))
            continue;
        const CColumn& column = ColumnOfBit(bit);
        // Guards the index into kWrappers. It sits inside the loop, so an empty set writes nothing
        // and accepts any type.
        if (statisticType < kStatNone || statisticType > kStatAvg)
            throw CIBPPExtensionException(kResultBadArgument, "unknown stat type", "CColCollection::GetColumnString");
        out << separator << kWrappers[statisticType] << column.Name() << (statisticType ? ")" : "");
        separator = ",";
    }
}

void CColCollection::GetJoinString(std::ostream& out, WrittenJoins* written) const
{
    WrittenJoins local;
    WrittenJoins& joins = written ? *written : local;
    const char* volumeJoin = CPredefinedTabs::Get().GetColumn(zqdbcolDrive)->Join();
    const char* directoryJoin = CPredefinedTabs::Get().GetColumn(zqdbcolDirectory)->Join();
    for (size_t bit = 0; bit < kColumnBits; ++bit) {
        if (!test(bit))
            continue;
        const char* join = ColumnOfBit(bit).Join();
        // Compared by pointer, not by text: columns that share a table have to return the same
        // pointer, or their join would be written twice. Joins the caller put into the set
        // beforehand are left out.
        if (!join || joins.contains(join))
            continue;
        // The volume join refers to a column of the directory table, which
        // the server wants joined before it.
        if (join == volumeJoin && joins.insert(directoryJoin).second)
            out << directoryJoin;
        joins.insert(join);
        out << join;
    }
}

} // namespace zqdba
