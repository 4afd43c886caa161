/*
 * Builds SQL text piece by piece and runs it with its values. Bind adds a question mark to the
 * text and the value to m_values in one step, so both keep the same order, and Run passes the
 * values on by position. In literal mode m_values stays empty and the values stand in the text
 * itself.
 */
#include "mediadb/BoundSql.h"

#include "mediadb/DBTrace.h"

#include <sstream>

namespace zqdba {

CBoundSql& CBoundSql::Bind(SqlValue value)
{
    if (m_literals) {
        std::visit(
            [this](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    m_text += "null";
                else if constexpr (std::is_same_v<T, std::string>)
                    m_text += IBPP::SqlLiteral(v);
                else if constexpr (std::is_same_v<T, int64_t>)
                    m_text += std::to_string(v);
                else
                    m_text += (std::ostringstream() << v).str();
            },
            value);
        return *this;
    }
    m_text += '?';
    m_values.push_back(std::move(value));
    return *this;
}

void CBoundSql::Run(IBPP::IStatement& statement, const std::string& origin) const
{
    DBTrace(3, origin + m_text);
    statement.Prepare(m_text);
    for (size_t i = 0; i < m_values.size(); ++i) {
        // Parameters count from 1, the vector from 0.
        const int parameter = static_cast<int>(i + 1);
        std::visit(
            [&](const auto& value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                    statement.SetNull(parameter);
                else
                    statement.Set(parameter, value);
            },
            m_values[i]);
    }
    statement.Execute();
}

void AddSetItem(CBoundSql& update, bool& any, const char* assignment, SqlValue value, const char* after)
{
    // The comma goes before an item, so the list never ends in one.
    update << (any ? "," : "") << assignment;
    update.Bind(std::move(value)) << after;
    any = true;
}

void AddFlagsItem(CBoundSql& update, bool& any, const char* column, int32_t setBits, int32_t clearBits)
{
    if (!setBits && !clearBits)
        return;
    update << (any ? "," : "") << column << "=";
    any = true;
    // Setting is the inner call, so a bit in both words ends up cleared: a stored 6 with setBits 1
    // and clearBits 2 gives 7, then 5.
    if (setBits && clearBits) {
        update << "bin_and(bin_or(" << column << ",";
        update.Bind(int64_t{setBits}) << "),";
        update.Bind(int64_t{~clearBits}) << ")";
    } else {
        update << (clearBits ? "bin_and(" : "bin_or(") << column << ",";
        update.Bind(int64_t{clearBits ? ~clearBits : setBits}) << ")";
    }
}

} // namespace zqdba
