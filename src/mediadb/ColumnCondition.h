// A condition that compares one column with one value. Each value type
// knows its own columns; the value reaches the SQL only as a number made
// here or as a literal of IBPP::SqlLiteral, so the text may also go into
// the bodies of views and triggers.
#pragma once

#include "mediadb/Conditions.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <string>

namespace zqdba {

// Comparator codes; any other code compares for equality.
enum Comparator : int32_t {
    zqdbcmpEqual = 0,
    zqdbcmpNotEqual = 1,
    zqdbcmpLess = 2,
    zqdbcmpGreater = 3,
    zqdbcmpLessEqual = 4,
    zqdbcmpGreaterEqual = 5,
    zqdbcmpContaining = 6,
    zqdbcmpNotContaining = 7,
    zqdbcmpStarting = 8,
    zqdbcmpNotStarting = 9,
};

// How far a time value reaches.
enum TimeResolution : int32_t {
    zqdbtrExact = 0,
    zqdbtrDay = 1,
    zqdbtrMonth = 2,
    zqdbtrYear = 3,
};

class CColumnCnd : public CBaseCondition {
public:
    void WriteSQL(std::ostream& out, const CColCollection* columns) override;
    CZQDBCol GetColumns() const override { return m_column; }

    // A null value stands for SQL NULL. They throw CIBPPExtensionException
    // for a column the type does not support or a comparator it refuses.
    void Set(const CZQDBCol& column, const int32_t* value, int32_t comparator);
    void Set(const CZQDBCol& column, const int64_t* value, int32_t comparator);
    void Set(const CZQDBCol& column, const float* value, int32_t comparator);
    // caseFlag 0 compares without case.
    void Set(const CZQDBCol& column, const char* value, int32_t comparator, int32_t caseFlag);
    // The value is local time.
    void Set(const CZQDBCol& column, const SYSTEMTIME* value, int32_t comparator, int32_t resolution);

private:
    void SetYear(const char* value, int32_t comparator);
    void SetPath(const std::string& value, int32_t comparator);

    CZQDBCol m_column;
    // A FROM clause of its own and the WHERE expression that goes with it.
    std::string m_from;
    std::string m_where;
};

int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const char* value, int32_t comparator,
                              int32_t caseFlag);
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const int32_t* value, int32_t comparator);
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, int32_t value, int32_t comparator);
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const int64_t* value, int32_t comparator);
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, float value, int32_t comparator);
int32_t CreateColumnCondition(IZQDBCondition** out, const CZQDBCol& column, const SYSTEMTIME* value, int32_t comparator,
                              int32_t resolution);

} // namespace zqdba
