/*
 * Creates a database view from the columns and the condition collected in CRead, reads and counts
 * its rows, watches it through triggers, and drops it at the end. The view is made on the first
 * run, and its name in m_name tells whether it exists; counting and watching make it on demand.
 * Reads share the object's own transaction and statement, while triggers and the drop use write
 * transactions. The grouped variant replaces the statement builders: its view holds group ids and
 * totals, and the label tables are joined when it is read.
 */
#include "mediadb/DBView.h"

#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/DynamicViews.h"
#include "mediadb/PredefinedTabs.h"

#include <new>
#include <sstream>
#include <utility>

namespace zqdba {

namespace {

// The trigger bodies of the kinds, as the triggers of watched views read them.
const char* TriggerBody(WatchedChange kind)
{
    // Position 8000 lets triggers with lower positions for the same event run first. The server
    // delivers a posted event at commit, so changes that are rolled back are not announced.
    static constexpr const char* kInsert =
        "AFTER INSERT POSITION 8000 AS\n\t\tDECLARE VARIABLE TEMP INTEGER;\n\t\tBEGIN\n\t\t\tPOST_EVENT "
        "'<event>';\n\t\tEND;";
    static constexpr const char* kDelete =
        "BEFORE DELETE POSITION 8000 AS\n\t\tDECLARE VARIABLE TEMP INTEGER;\n\t\tBEGIN\n\t\t\tPOST_EVENT "
        "'<event>';\n\t\tEND;";
    // Any change tells, but one that only stamps a file's creation time and
    // flags and keeps its album, artist, genre and loop audio.
    static constexpr const char* kUpdate =
        "BEFORE UPDATE POSITION 8000 AS\n\t\tDECLARE VARIABLE TEMP INTEGER;\n\t\tBEGIN\n\t\t\tIF(\t\t(NOT "
        "OLD.C_MEDIACREATIONTM = NEW.C_MEDIACREATIONTM)\n\t\t\t\tAND (NOT OLD.C_FileFlags = "
        "NEW.C_FileFlags)\n\t\t\t\tAND (OLD.C_RefAlbumID = NEW.C_RefAlbumID\t\tOR (OLD.C_RefAlbumID IS NULL\tAND "
        "NEW.C_RefAlbumID IS NULL))\n\t\t\t\tAND (OLD.C_RefArtistID = NEW.C_RefArtistID\tOR (OLD.C_RefArtistID IS "
        "NULL\tAND NEW.C_RefArtistID IS NULL))\n\t\t\t\tAND (OLD.C_RefGenreID = NEW.C_RefGenreID\t\tOR "
        "(OLD.C_RefGenreID IS NULL\tAND NEW.C_RefGenreID IS NULL))\n\t\t\t\tAND (OLD.C_LocAudioID = "
        "NEW.C_LocAudioID\t\tOR (OLD.C_LocAudioID IS NULL\tAND NEW.C_LocAudioID IS NULL)))\n\t\t\tTHEN "
        "TEMP=1;\n\t\t\tELSE POST_EVENT '<event>';\n\t\tEND;";
    return kind == zqdbevInsert ? kInsert : kind == zqdbevUpdate ? kUpdate : kDelete;
}

// The index here is also the slot in m_triggers, so both must keep the same length and order.
constexpr WatchedChange kKinds[] = {zqdbevInsert, zqdbevUpdate, zqdbevDelete};

// A label column of a group and the column the group is formed by.
struct GroupPair {
    // References, not copies: AddColumnOfInterest compares their addresses to recognise a pair
    // whose label and group are the same column.
    const CZQDBCol& label;
    const CZQDBCol& group;
};

// In the order of the column table, which is the order of the group list.
const GroupPair kGroups[] = {
    {zqdbcolDirectory, zqdbcolRefDirectoryID}, {zqdbcolExtension, zqdbcolRefExtensionID},
    {zqdbcolGenre, zqdbcolRefGenreID},         {zqdbcolArtist, zqdbcolRefArtistID},
    {zqdbcolAlbum, zqdbcolRefAlbumID},         {zqdbcolYear, zqdbcolYear},
    {zqdbcolSPInstr, zqdbcolRefSPInstrID},     {zqdbcolSPInstrGroup, zqdbcolRefSPInstrGroupID},
    {zqdbcolSPStyle, zqdbcolRefSPStyleID},     {zqdbcolSPStyleGroup, zqdbcolRefSPStyleGroupID},
};

const char* ColumnName(const CZQDBCol& column) { return CPredefinedTabs::Get().GetColumn(column)->Name(); }

} // namespace

CDBView::CDBView(IZQDBCondition* condition) : CRead(condition), m_number(FirstDynamicViewNumber())
{
    // One empty slot for each kind; WatchEvent fills a slot when its kind is first watched.
    m_triggers.resize(std::size(kKinds));
}

CDBView::~CDBView() { Drop(); }

void CDBView::Drop()
{
    CHandleExceptionState state;
    // The name is cleared only after the drop has gone through, which ends the loop; a failed run
    // keeps it and tries again, up to kMaxRetries + 1 runs. Without a view nothing is done.
    for (int run = 0; !m_name.empty() && run < kMaxRetries + 1; ++run) {
        try {
            // The object's own read must end first, since the server refuses to drop a view that
            // is still in use.
            m_statement.reset();
            m_transaction.reset(); // an open read ends without commit
            InWriteTransaction([this](IBPP::IStatement& statement) {
                // The triggers depend on the view, so they go before it, in the same transaction.
                for (const auto& trigger : m_triggers)
                    if (trigger)
                        trigger->Drop(statement);
                const std::string drop = "DROP VIEW " + m_name + ";";
                DBTrace(3, "CDBView::~CDBView " + drop);
                statement.Execute(drop);
            });
            m_name.clear();
        } catch (const IBPP::Exception& exception) {
            HandleDBException(exception, state);
        }
    }
}

// The server matches the column list to the select list by position, so GetColumnNames and
// BuildSelect must give the same columns in the same order.
void CDBView::AppendCreateStatement(std::ostream& out, const std::string& name)
{
    out << "CREATE VIEW " << name << " (";
    GetColumnNames(out);
    out << ") AS ";
    BuildSelect(out, kStatNone);
}

void CDBView::GetSelectStatement(std::ostream& out)
{
    out << "SELECT ";
    GetColumnNames(out);
    out << " FROM " << m_name;
}

void CDBView::Execute_intern()
{
    // An existing view is reused as it is. Columns and condition therefore have to be complete
    // before the first run; what is added later does not change the view.
    if (m_name.empty())
        m_name = CreateDynamicView(
            m_number,
            [this](const std::string& name) {
                std::ostringstream create;
                AppendCreateStatement(create, name);
                return create.str();
            },
            "CDBView::Execute_intern: ");
    RestartReadStatement(m_transaction, m_statement);
    std::ostringstream select;
    GetSelectStatement(select);
    DBTrace(3, "CDBView::Execute_intern: " + select.str());
    m_statement->Prepare(select.str());
    m_statement->Execute();
}

int32_t CDBView::Execute(int32_t)
{
    // A repeated attempt does not create a second view once m_name is set, because the name is
    // assigned only when the creation has returned.
    return WithRetries([this] {
        Execute_intern();
        return 0;
    });
}

void CDBView::GetCount_intern(int32_t& count)
{
    if (m_name.empty())
        Execute_intern();
    if (!m_transaction || !m_statement)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system",
                                      "CDBView::GetCount_intern");
    // The commit at the end of an earlier count leaves the transaction stopped, so the next count
    // has to start it again.
    if (!m_transaction->Started())
        m_transaction->Start();
    // Uses the statement that also reads the rows, and the commit below ends that read. After a
    // count, call Execute again before fetching rows.
    m_statement->Execute("SELECT COUNT(*) FROM " + m_name + ";");
    int32_t rows = 0;
    if (m_statement->Fetch())
        m_statement->Get(1, rows);
    m_transaction->Commit();
    count = rows;
}

// The caller's variable is written only after a successful count, so it keeps its value on
// failure. The pointer must not be null.
int32_t CDBView::GetCount(int32_t* count)
{
    return WithRetries([this, count] {
        int32_t rows = 0;
        GetCount_intern(rows);
        *count = rows;
        return 0;
    });
}

// Makes a trigger for each kind asked for, all in one transaction and without retries. One kind
// that is watched already refuses the whole call: with insert watched, asking for insert and
// update adds no update trigger either.
int32_t CDBView::WatchEvent(int32_t kinds, HWND window, UINT message)
{
    if (m_name.empty() && (Execute(-1) < 0 || m_name.empty())) {
        DBTrace(2, "CDBView::WatchEvent - Create view first");
        return kResultFailed;
    }
    // Remembers the slots filled by this call, so that the failure path clears those and keeps the
    // triggers of earlier calls.
    std::vector<size_t> made;
    try {
        InWriteTransaction([&](IBPP::IStatement& statement) {
            // The cast to IZQDBRead comes before the conversion to an integer because a base
            // pointer can differ from the object's address; the receiver must turn the value back
            // into an IZQDBRead pointer.
            m_sink.SetTarget(window, message, reinterpret_cast<LPARAM>(static_cast<IZQDBRead*>(this)));
            for (size_t slot = 0; slot < std::size(kKinds); ++slot) {
                const WatchedChange kind = kKinds[slot];
                if (!(kinds & kind))
                    continue;
                // The trigger of a kind exists once: a second one is refused
                // and the first kept, so that the drop still finds it.
                if (m_triggers[slot] && m_triggers[slot]->Exists())
                    throw CIBPPExtensionException(kResultFailed, "the kind is watched already", "CDBView::WatchEvent");
                m_triggers[slot] = std::make_unique<CReadEventTrigger>(m_name, kind, TriggerBody(kind));
                // Noted before Make runs, so a trigger whose creation throws is cleared as well.
                made.push_back(slot);
                m_triggers[slot]->Make(statement);
                m_sink.DefineEvent(m_triggers[slot]->EventName());
            }
        });
        if (m_condition)
            m_condition->AddEvents(m_sink);
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(1, std::string("CDBView::WatchEvent ") + exception.Origin() + " :\n" + exception.ErrorMessage());
        // Rolled back: the triggers of this call are not in the database.
        for (size_t slot : made)
            m_triggers[slot].reset();
        return kResultFailed;
    }
}

// A request for either half of a pair adds both: asking for the artist also adds the artist id the
// view groups by, and asking for the id adds the label.
int32_t CEnhancedGroupedView::AddColumnOfInterest(const CZQDBCol& columns, int32_t)
{
    for (const GroupPair& pair : kGroups) {
        // The year is its own group column, so there is no second half to add; the last call of
        // this method adds it.
        if (&pair.label == &pair.group || !((columns & (pair.label | pair.group)).any()))
            continue;
        CZQDBCol both = pair.label | pair.group;
        // A directory text is only the path below the drive's root, so the columns that tell its
        // volume come along.
        if (&pair.label == &zqdbcolDirectory)
            both |= zqdbcolVolumeName | zqdbcolLocation | zqdbcolDrive;
        // The qualified call goes straight to the base; an unqualified one would enter this
        // override again.
        CRead::AddColumnOfInterest(both, 0);
    }
    return CRead::AddColumnOfInterest(columns, 0);
}

// Tests the label alone, relying on AddColumnOfInterest to have added both halves. At least one
// group must be chosen, since the lists in AppendCreateStatement put a comma in front of this
// text.
void CEnhancedGroupedView::AppendGroupColumns(std::ostream& out) const
{
    const char* separator = "";
    for (const GroupPair& pair : kGroups) {
        if ((*this & pair.label).none())
            continue;
        out << separator << ColumnName(pair.group);
        separator = ",";
    }
}

void CEnhancedGroupedView::AppendFromClause(std::ostream& out) const
{
    // Starting from the instrument or style table with a left join keeps entries that have no
    // file, so their groups can still appear. If both groups are chosen, the instrument table
    // wins.
    if ((*this & zqdbcolSPInstrGroup).any())
        out << " FROM T_SPInstr LEFT JOIN T_Files ON C_RefSPInstrID=T_SPInstr.C_SPInstrID ";
    else if ((*this & zqdbcolSPStyleGroup).any())
        out << " FROM T_SPStyle LEFT JOIN T_Files ON C_RefSPStyleID=T_SPStyle.C_SPStyleID ";
    else
        out << " FROM T_Files ";
}

void CEnhancedGroupedView::AppendCreateStatement(std::ostream& out, const std::string& name)
{
    out << "CREATE VIEW " << name << " (C_Count,C_Creationtime,C_LastWriteTime,C_Filesize,";
    AppendGroupColumns(out);
    // COUNT of a column skips nulls, so a group that the left join filled without any file counts
    // 0, where COUNT(*) would give 1. The order of the four totals must follow the names in the
    // view's column list.
    out << ") AS SELECT COUNT(C_RefDirectoryID),MAX(C_CREATIONTIME),MAX(C_LASTWRITETIME),SUM(C_Filesize),";
    AppendGroupColumns(out);
    AppendFromClause(out);
    if (m_condition) {
        out << " WHERE ";
        m_condition->WriteSQL(out, nullptr);
    }
    // The same helper writes the view's columns, the select list and this clause, which keeps the
    // three in step.
    out << " GROUP BY ";
    AppendGroupColumns(out);
}

void CEnhancedGroupedView::AppendJoins(std::ostream& out) const
{
    // The loop table the view was made from is in it already.
    WrittenJoins present;
    // Must test in the same order as AppendFromClause, so that the join left out is the one for
    // the table used there.
    const CZQDBCol& loopTable = (*this & zqdbcolSPInstrGroup).any()   ? zqdbcolSPInstr
                                : (*this & zqdbcolSPStyleGroup).any() ? zqdbcolSPStyle
                                                                      : zqdbcolNone;
    if (loopTable.any())
        present.insert(CPredefinedTabs::Get().GetColumn(loopTable)->Join());
    GetJoinString(out, &present);
}

// The base text ends with the view's name in its FROM clause, so the joins can be appended
// directly behind it.
void CEnhancedGroupedView::GetSelectStatement(std::ostream& out)
{
    std::ostringstream select;
    CDBView::GetSelectStatement(select);
    AppendJoins(select);
    DBTrace(3, "CFolderView::GetSelectStatement " + select.str());
    out << select.str();
}

int32_t CreateGroupedView(IZQDBCondition* condition, IZQDBRead** out)
{
    // The non-throwing new turns a lack of memory into a result code, with the caller's pointer
    // set to null.
    auto* view = new (std::nothrow) CEnhancedGroupedView(condition);
    *out = view;
    if (!view)
        return kResultOutOfMemory;
    // This reference belongs to the caller, who has to release it; the view is dropped when the
    // object is destroyed.
    view->AddRef();
    return 0;
}

} // namespace zqdba
