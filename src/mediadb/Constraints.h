// The secondary indexes and the key constraints of the schema, made when
// missing. A constraint with a version keeps it in the description of its
// index; an older stored version has the constraint dropped and added anew.
#pragma once

#include "mediadb/Schema.h"

#include <memory>
#include <string>
#include <vector>

namespace zqdba {

class CIndex : public CNamedObject {
public:
    CIndex(const char* name, const char* table, const char* column)
        : CNamedObject(name), m_table(table), m_column(column)
    {
    }
    void Create(IBPP::IStatement& statement) override;

private:
    const char* m_table;
    const char* m_column;
};

class CIndexes : public CNamedObjects {
public:
    CIndexes();

private:
    std::vector<CIndex> m_indexes;
};

class CConstraint : public CStoredProcedure {
public:
    CConstraint(int32_t version, const char* name, const char* table, const char* kind, std::string definition)
        : CStoredProcedure(version, name, "", std::move(definition)), m_table(table), m_kind(kind)
    {
    }
    void Create(IBPP::IStatement& statement) override;

protected:
    const char* Table() const { return m_table; }

private:
    const char* m_table;
    const char* m_kind;
};

class CPrimKeyConstraint : public CConstraint {
public:
    CPrimKeyConstraint(const char* name, const char* table, std::string definition)
        : CConstraint(0, name, table, " PRIMARY KEY ", std::move(definition))
    {
    }
};

class CUnqConstraint : public CConstraint {
public:
    CUnqConstraint(int32_t version, const char* name, const char* table, std::string definition)
        : CConstraint(version, name, table, " UNIQUE ", std::move(definition))
    {
    }
};

class CForeignKeyConstraint : public CConstraint {
public:
    CForeignKeyConstraint(int32_t version, const char* name, const char* table, std::string definition)
        : CConstraint(version, name, table, " foreign key ", std::move(definition))
    {
    }
};

// A unique key that several rows without a key value may share. Once the
// key is made, those rows are updated to themselves, so that the table's
// update triggers run for them.
class CUnqConstraintOnNullEnabled : public CUnqConstraint {
public:
    using CUnqConstraint::CUnqConstraint;
    void Create(IBPP::IStatement& statement) override;
    // Tolerates a table that does not exist yet.
    void UpdateNulls(IBPP::IStatement& statement);
};

class CConstraints : public CNamedObjects {
public:
    CConstraints();
    // The null update of each null-enabled unique key that was outdated or
    // missing when the collection was read, or of every one when forced.
    void UpdateNullEnabled(const IBPP::Transaction& transaction, const IBPP::Database& database, bool force);

private:
    std::vector<std::unique_ptr<CConstraint>> m_constraints;
};

} // namespace zqdba
