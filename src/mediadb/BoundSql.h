// A statement text with its values bound as parameters, so that no value
// from outside is ever written into the text.
#pragma once

#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace zqdba {

// No value stands for NULL.
using SqlValue = std::variant<std::monostate, int64_t, double, std::string>;

class CBoundSql {
public:
    CBoundSql() = default;
    explicit CBoundSql(std::string text) : m_text(std::move(text)) {}
    // A text for a view or trigger body, which take no parameters: Bind
    // writes each value as a literal (texts through IBPP::SqlLiteral).
    static CBoundSql WithLiterals()
    {
        CBoundSql sql;
        sql.m_literals = true;
        return sql;
    }

    CBoundSql& operator<<(const std::string& text)
    {
        m_text += text;
        return *this;
    }
    // Appends "?" for the value, or the literal.
    CBoundSql& Bind(SqlValue value);
    const std::string& Text() const { return m_text; }

    // Prepares, binds and executes; the text is traced under the origin.
    void Run(IBPP::IStatement& statement, const std::string& origin) const;

private:
    std::string m_text;
    std::vector<SqlValue> m_values;
    bool m_literals = false;
};

// Items of an UPDATE's SET list, "," between them (`any` tells whether one
// was written): an assignment with its value, and a flag word's bits set,
// then cleared, on the server.
void AddSetItem(CBoundSql& update, bool& any, const char* assignment, SqlValue value, const char* after = "");
void AddFlagsItem(CBoundSql& update, bool& any, const char* column, int32_t setBits, int32_t clearBits);

} // namespace zqdba
