/*
 * Brings the database's objects up to what the program declares, creating what is absent and
 * altering what is outdated. A verification forgets earlier findings, reads a system table to mark
 * what exists, then lets each object create or change itself in the order of registration, so an
 * object must be added after those it depends on. Creation relies on the marks left by the reading
 * step. Procedures and triggers carry a version record in their database description, which
 * decides whether their body is replaced.
 */
#include "mediadb/Schema.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBTrace.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace zqdba {

namespace {

// System tables pad names with blanks.
std::string Trimmed(std::string text)
{
    // The cast is needed because isspace is undefined for negative char values.
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}

} // namespace

void ExecuteTraced(IBPP::IStatement& statement, const char* prefix, const std::string& sql)
{
    // Traced before it runs, so a statement that fails is in the trace too.
    DBTrace(3, prefix + sql);
    statement.Execute(sql);
}

// The server stores unquoted names in upper case, so the index has to find T_Files under T_FILES.
bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

void CNamedObjects::Add(CNamedObject* object)
{
    // With a duplicate name the index keeps the first object, while the list takes both. Neither
    // owns the object, which must outlive this collection.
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
    // Column 1 of the query must be the object's name. Objects unknown to the program are skipped,
    // and one object may be found in several rows, as tables are, once for each column.
    while (statement.Fetch())
        if (CNamedObject* item = Lookup(Trimmed(statement.ColumnAsText(1))))
            item->Found(statement);
}

// Works in the caller's transaction, which must be running, and leaves the final commit to the
// caller.
void CNamedObjects::Verify(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    ResetAll();
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    ReadExisting(*statement);
    CreateAll(*statement);
}

void CColumn::AddToStream(std::string& text, bool withAdd) const
{
    if (withAdd)
        text += "ADD ";
    text += std::string(m_columnSpec.name) + " " + m_columnSpec.type;
    if (m_columnSpec.defaultValue)
        text += std::string(" DEFAULT ") + m_columnSpec.defaultValue;
    // A column added to an existing table starts as NULL in the old rows. If it has a fill value,
    // NOT NULL is held back here and set by FillAddedColumns; in a new table it is written at
    // once.
    if (m_columnSpec.notNull && !(withAdd && m_columnSpec.fill))
        text += " NOT NULL";
    if (m_columnSpec.collation != 0)
        text += GetDBAccessMap().GetCollation_intern(m_columnSpec.collation);
    if (m_columnSpec.computed)
        text += std::string(" COMPUTED BY (") + m_columnSpec.computed + ")";
}

CTable::CTable(const char* name, std::initializer_list<CColumn*> columns)
    : CNamedObject(name), m_columns(columns), m_columnFound(columns.size(), false)
{
    for (CColumn* column : m_columns)
        m_columnSet |= column->Flag();
}

// Called for each row, with a field name in column 2. Fields the program doesn't declare are
// ignored, and flags stay set until Reset.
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
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (i)
            text += ",";
        m_columns[i]->AddToStream(text, false);
    }
    return text + " );";
}

void CTable::Create(IBPP::IStatement& statement)
{
    if (!Exists()) {
        ExecuteTraced(statement, "CTable::CreateNewTable:\n", CreateNewTable());
        return;
    }
    // All absent columns go into one ALTER TABLE, for example "ADD A INTEGER ,ADD B INTEGER".
    // Columns that exist are matched by name only; their types are not compared.
    std::string added;
    std::vector<const CColumn*> filled;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columnFound[i])
            continue;
        if (!added.empty())
            added += " ,";
        m_columns[i]->AddToStream(added, true);
        if (m_columns[i]->Fill())
            filled.push_back(m_columns[i]);
    }
    if (added.empty())
        return;
    ExecuteTraced(statement, "CTable::Create executes: ", std::string("ALTER TABLE ") + Name() + " " + added + " ;");
    FillAddedColumns(statement, filled);
}

void CTable::FillAddedColumns(IBPP::IStatement& statement, const std::vector<const CColumn*>& filled) const
{
    if (filled.empty())
        return;
    // The server refuses NOT NULL on a column that rows hold as NULL, and
    // the new columns can be written only once their table is committed.
    statement.TransactionPtr()->CommitRetain();
    // The retaining commit keeps the transaction open, so the same statement goes on working. It
    // commits everything done on the transaction so far, not just this table. Each column is
    // filled first and restricted second.
    for (const CColumn* column : filled) {
        ExecuteTraced(statement, "CTable::Create executes: ",
                      std::string("UPDATE ") + Name() + " SET " + column->Name() + "=" + column->Fill() + " WHERE " +
                          column->Name() + " IS NULL");
        ExecuteTraced(statement, "CTable::Create executes: ",
                      std::string("ALTER TABLE ") + Name() + " ALTER " + column->Name() + " SET NOT NULL");
    }
}

// Because of the grouping, a file without assignments has no row in the view, rather than a row
// with 0.
void CVTableCatAssignCount::Create(IBPP::IStatement& statement)
{
    if (!Exists())
        ExecuteTraced(
            statement, "CTable::CreateNewTable:\n",
            std::string("CREATE VIEW ") + Name() +
                "(C_REFFILEID,C_CatAssignCount) AS SELECT C_RefFileID,COUNT(C_RefFileID) FROM t_catassign GROUP BY "
                "C_RefFileID");
}

// Builds a record of fixed size: its size in bytes 0 to 3, the version in 4 to 7, then the text,
// padded with zeros.
std::string DescriptionRecord(int32_t version, const char* text)
{
    std::string record(kDescriptionSize, '\0');
    // Lowest byte first whatever the machine's byte order, as ReadDescription expects: version 3
    // is stored as 03 00 00 00.
    auto put = [&record](size_t offset, uint32_t value) {
        for (int byte = 0; byte < 4; ++byte)
            record[offset + byte] = static_cast<char>(value >> (8 * byte));
    };
    put(0, kDescriptionSize);
    put(4, static_cast<uint32_t>(version));
    // The last byte of the record stays the text's terminator.
    size_t length = std::min(strlen(text), kDescriptionTextSize - 1);
    // Replaces as many bytes as it inserts, so the record keeps its size. Longer text is cut.
    record.replace(8, length, text, length);
    return record;
}

void CStoredProcedure::Found(IBPP::IStatement& statement)
{
    CNamedObject::Found(statement);
    // A version below 1 turns the version check off: such a procedure is left alone once it
    // exists.
    if (m_version < 1)
        return;
    IBPP::Blob blob = IBPP::BlobFactory(statement.DatabasePtr(), statement.TransactionPtr());
    // Get returns true for NULL. An object without a description has no known version and is
    // therefore replaced.
    if (statement.Get(2, *blob)) {
        m_needsUpdate = true;
        return;
    }
    blob->Open();
    ReadDescription(*blob);
}

void CStoredProcedure::ReadDescription(IBPP::IBlob& blob)
{
    // Unsigned, so that bytes from 0x80 up don't spread their sign when the fields are put
    // together.
    unsigned char stored[kDescriptionSize] = {};
    // A shorter description is no record of ours, whatever its first bytes say.
    if (blob.Read(stored, sizeof stored) != static_cast<int>(sizeof stored))
        return;
    auto field = [&stored](size_t offset) {
        return static_cast<uint32_t>(stored[offset]) | static_cast<uint32_t>(stored[offset + 1]) << 8 |
               static_cast<uint32_t>(stored[offset + 2]) << 16 | static_cast<uint32_t>(stored[offset + 3]) << 24;
    };
    // Only an older version is replaced: with m_version 3, a stored 2 leads to an update, while 3
    // or 4 is left as it is. A larger record is accepted because the two leading fields keep their
    // places.
    if (field(0) >= kDescriptionSize && static_cast<int32_t>(field(4)) < m_version)
        m_needsUpdate = true;
}

// Null bytes clear the description. Otherwise each byte becomes two hex digits, so 03 00 gives
// x'0300'.
std::string CommentStatement(const char* kind, const char* name, const std::string* bytes)
{
    std::string text = std::string("COMMENT ON ") + kind + " " + name + " IS ";
    if (!bytes)
        return text + "NULL";
    // The server's system tables take descriptions only this way, and a
    // string of bytes is the one literal that carries the record's zeros.
    static constexpr char kHex[] = "0123456789ABCDEF";
    text += "x'";
    for (unsigned char byte : *bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text + "'";
}

void CStoredProcedure::WriteDescription(IBPP::IStatement& statement, const char* kind)
{
    statement.Execute(CommentStatement(kind, Name(), &m_description));
}

void CStoredProcedure::Create(IBPP::IStatement& statement)
{
    if (Exists() && !m_needsUpdate)
        return;
    ExecuteTraced(statement, "CStoredProcedure::Create: ",
                  std::string(Exists() ? "ALTER PROCEDURE " : "CREATE PROCEDURE ") + Name() + m_body);
    // Comes after the body, so the new version is recorded only once the server has accepted the
    // code.
    WriteDescription(statement, "PROCEDURE");
}

void CTrigger::Found(IBPP::IStatement& statement)
{
    CStoredProcedure::Found(statement);
    int16_t inactive = 0;
    // Column 3 is the inactive flag. NULL or a state other than the wanted one forces an update,
    // even if the version is current.
    if (statement.Get(3, inactive) || inactive != m_inactive)
        MarkForUpdate();
}

void CTrigger::Create(IBPP::IStatement& statement)
{
    if (Exists() && !NeedsUpdate())
        return;
    // The table is named only at creation; ALTER TRIGGER keeps the one the trigger has.
    std::string text = Exists() ? std::string("ALTER TRIGGER ") + Name()
                                : std::string("CREATE TRIGGER ") + Name() + " FOR " + m_table;
    ExecuteTraced(statement, "Execute_intern: ", text + (m_inactive == 0 ? " ACTIVE " : " INACTIVE ") + Body());
    WriteDescription(statement, "TRIGGER");
}

// Doesn't look at Exists: dropping an absent trigger throws, and the caller has to deal with it.
void CTrigger::Drop(IBPP::IStatement& statement) { statement.Execute(std::string("DROP TRIGGER ") + Name()); }

void CSimpleObject::Create(IBPP::IStatement& statement)
{
    // Existence is the only test, so a changed creation text has no effect on an object already
    // there.
    if (!Exists())
        ExecuteTraced(statement, "Execute_intern: ", m_creation);
}

} // namespace zqdba
