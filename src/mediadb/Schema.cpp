#include "mediadb/Schema.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBTrace.h"

#include <strings.h>

namespace zqdba {

namespace {

// System tables pad names with blanks.
std::string Trimmed(std::string text)
{
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

void Run(IBPP::IStatement& statement, const char* prefix, const std::string& sql)
{
    DBTrace(3, prefix + sql);
    statement.Execute(sql);
}

} // namespace

bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void CNamedObjects::Add(CNamedObject* object)
{
    m_index.emplace(object->Name(), object);
    m_items.push_back(object);
}

void CNamedObjects::ResetAll()
{
    for (CNamedObject* item : m_items)
        item->Reset();
}

void CNamedObjects::CreateAll(IBPP::IStatement& statement)
{
    for (CNamedObject* item : m_items)
        item->Create(statement);
}

CNamedObject* CNamedObjects::Lookup(const std::string& name) const
{
    auto found = m_index.find(name);
    return found == m_index.end() ? nullptr : found->second;
}

void CNamedObjects::ReadExisting(IBPP::IStatement& statement)
{
    statement.Execute(m_systemQuery);
    while (statement.Fetch())
        if (CNamedObject* item = Lookup(Trimmed(statement.ColumnAsText(1))))
            item->Found(statement);
}

void CNamedObjects::Verify(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    ResetAll();
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    ReadExisting(*statement);
    CreateAll(*statement);
}

std::string CColumn::Definition(bool withAdd) const
{
    std::string text = withAdd ? "ADD " : "";
    text += std::string(m_spec.name) + " " + m_spec.type;
    if (m_spec.defaultValue)
        text += std::string(" DEFAULT ") + m_spec.defaultValue;
    if (m_spec.notNull)
        text += " NOT NULL";
    if (m_spec.collation != 0)
        text += GetDBAccessMap().GetCollation_intern(m_spec.collation);
    if (m_spec.computed)
        text += std::string(" COMPUTED BY (") + m_spec.computed + ")";
    return text;
}

CTable::CTable(const char* name, std::initializer_list<CColumn*> columns)
    : CNamedObject(name), m_columns(columns), m_columnFound(columns.size(), false)
{
    for (CColumn* column : m_columns)
        m_columnSet |= column->Flag();
}

void CTable::Found(IBPP::IStatement& statement)
{
    CNamedObject::Found(statement);
    std::string field = Trimmed(statement.ColumnAsText(2));
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (strcasecmp(m_columns[i]->Name(), field.c_str()) == 0)
            m_columnFound[i] = true;
}

void CTable::Reset()
{
    CNamedObject::Reset();
    m_columnFound.assign(m_columns.size(), false);
}

std::string CTable::CreateNewTable() const
{
    std::string text = std::string("CREATE TABLE ") + Name() + "(";
    for (size_t i = 0; i < m_columns.size(); ++i)
        text += (i ? "," : "") + m_columns[i]->Definition(false);
    return text + " );";
}

void CTable::Create(IBPP::IStatement& statement)
{
    if (!Exists()) {
        Run(statement, "CTable::CreateNewTable:\n", CreateNewTable());
        return;
    }
    std::string added;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (!m_columnFound[i])
            added += (added.empty() ? "" : " ,") + m_columns[i]->Definition(true);
    if (!added.empty())
        Run(statement, "CTable::Create executes: ", std::string("ALTER TABLE ") + Name() + " " + added + " ;");
}

void CVTableCatAssignCount::Create(IBPP::IStatement& statement)
{
    if (!Exists())
        Run(statement, "CTable::CreateNewTable:\n",
            std::string("CREATE VIEW ") + Name() +
                "(C_REFFILEID,C_CatAssignCount) AS SELECT C_RefFileID,COUNT(C_RefFileID) FROM t_catassign GROUP BY "
                "C_RefFileID");
}

void CSimpleObject::Create(IBPP::IStatement& statement)
{
    if (!Exists())
        Run(statement, "Execute_intern: ", m_creation);
}

} // namespace zqdba
