// The schema kept in code: every object knows its name, recognises itself
// among the rows of a system-table query and creates itself or brings an
// older version up to date. Nothing is ever dropped, and an existing
// column is never changed.
#pragma once

#include "mediadb/ColumnSet.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace zqdba {

// Compares names as the system tables hold them: case ignored.
struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class CNamedObject {
public:
    explicit CNamedObject(const char* name) : m_name(name) {}
    virtual ~CNamedObject() = default;
    const char* Name() const { return m_name; }
    bool Exists() const { return m_exists; }
    virtual void Found(IBPP::IStatement&) { m_exists = true; }
    virtual void Reset() { m_exists = false; }
    virtual void Create(IBPP::IStatement& statement) = 0;

private:
    const char* m_name;
    bool m_exists = false;
};

class CNamedObjects {
public:
    explicit CNamedObjects(const char* systemQuery) : m_systemQuery(systemQuery) {}
    virtual ~CNamedObjects() = default;
    virtual void Add(CNamedObject* object);
    virtual void ResetAll();
    virtual void CreateAll(IBPP::IStatement& statement);
    virtual void ReadExisting(IBPP::IStatement& statement);
    // Reset, read the system query, create or alter every object.
    void Verify(const IBPP::Database& database, const IBPP::Transaction& transaction);
    const std::vector<CNamedObject*>& Items() const { return m_items; }

protected:
    CNamedObject* Lookup(const std::string& name) const;

private:
    std::vector<CNamedObject*> m_items;
    std::map<std::string, CNamedObject*, NameLess> m_index;
    const char* m_systemQuery;
};

struct ColumnSpec {
    const char* name;
    const char* type;
    bool notNull = false;
    CZQDBCol flag = {};
    const char* join = "";
    int collation = 0;
    const char* computed = nullptr;
    const char* defaultValue = nullptr;
    // The value a NOT NULL column takes in the rows that a table holds
    // when the column is added to it.
    const char* fill = nullptr;
};

// A column; its table creates it. One column object may serve several
// tables, so whether it exists is kept by each table.
class CColumn {
public:
    explicit CColumn(const ColumnSpec& columnSpec) : m_columnSpec(columnSpec) {}
    const char* Name() const { return m_columnSpec.name; }
    const CZQDBCol& Flag() const { return m_columnSpec.flag; }
    const char* Join() const { return m_columnSpec.join; }
    const char* Fill() const { return m_columnSpec.fill; }
    // Appends the column's definition, with "ADD " in front when asked; a
    // column added with a fill is added nullable and made NOT NULL once filled.
    void AddToStream(std::string& stream, bool withAdd) const;

private:
    ColumnSpec m_columnSpec;
};

class CTable : public CNamedObject {
public:
    CTable(const char* name, std::initializer_list<CColumn*> columns);
    const std::vector<CColumn*>& Columns() const { return m_columns; }
    const CZQDBCol& ColumnSet() const { return m_columnSet; }
    // Marks the table and the column named in column 2 of the row.
    void Found(IBPP::IStatement& statement) override;
    void Reset() override;
    void Create(IBPP::IStatement& statement) override;

protected:
    std::string CreateNewTable() const;
    // Fills the rows' values of the columns just added with a fill, then
    // makes those columns NOT NULL.
    void FillAddedColumns(IBPP::IStatement& statement, const std::vector<const CColumn*>& filled) const;

private:
    std::vector<CColumn*> m_columns;
    std::vector<bool> m_columnFound;
    CZQDBCol m_columnSet;
};

// The one view: created when missing, never altered.
class CVTableCatAssignCount : public CTable {
public:
    using CTable::CTable;
    void Create(IBPP::IStatement& statement) override;
};

// The record kept as the description of procedures and triggers: its
// size, the version of the object's definition and a text, little-endian.
constexpr size_t kDescriptionSize = 104;
constexpr size_t kDescriptionTextSize = 96;
std::string DescriptionRecord(int32_t version, const char* text);
// The statement that sets an object's description to the bytes (none: NULL).
// Executes a schema statement, traced under the prefix.
void ExecuteTraced(IBPP::IStatement& statement, const char* prefix, const std::string& sql);

std::string CommentStatement(const char* kind, const char* name, const std::string* bytes);

// A stored procedure, altered when the database holds an older version
// (told by the version in its description).
class CStoredProcedure : public CNamedObject {
public:
    CStoredProcedure(int32_t version, const char* name, const char* description, std::string body)
        : CNamedObject(name), m_version(version), m_description(DescriptionRecord(version, description)),
          m_body(std::move(body))
    {
    }
    bool NeedsUpdate() const { return m_needsUpdate; }
    int32_t Version() const { return m_version; }
    // Reads the description in column 2 of the row.
    void Found(IBPP::IStatement& statement) override;
    void Create(IBPP::IStatement& statement) override;
    virtual void ReadDescription(IBPP::IBlob& blob);

protected:
    const std::string& Body() const { return m_body; }
    void MarkForUpdate() { m_needsUpdate = true; }
    // Stores the description record of the object of this kind ("PROCEDURE").
    void WriteDescription(IBPP::IStatement& statement, const char* kind);

private:
    int32_t m_version;
    std::string m_description;
    std::string m_body;
    bool m_needsUpdate = false;
};

class CTrigger : public CStoredProcedure {
public:
    CTrigger(int32_t version, const char* name, const char* description, const char* table, std::string body,
             int32_t inactive = 0)
        : CStoredProcedure(version, name, description, std::move(body)), m_table(table), m_inactive(inactive)
    {
    }
    // Also compares the stored activity in column 3 of the row.
    void Found(IBPP::IStatement& statement) override;
    void Create(IBPP::IStatement& statement) override;
    virtual void Drop(IBPP::IStatement& statement);

private:
    const char* m_table;
    int32_t m_inactive;
};

// A predefined object made by one statement when its name is missing
// (generators, exceptions, functions, indexes, constraints).
class CSimpleObject : public CNamedObject {
public:
    CSimpleObject(const char* name, std::string creation) : CNamedObject(name), m_creation(std::move(creation)) {}
    void Create(IBPP::IStatement& statement) override;

private:
    std::string m_creation;
};

} // namespace zqdba
