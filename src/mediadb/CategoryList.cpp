/*
 * Reads the category table into memory as a tree and hands out its entries, or walks the
 * categories of one file straight from the database. For the tree, Execute fills the map, links
 * the parents and then marks which categories are empty or hold files that meet the condition;
 * GetNext and GetCategory only read that map. The list of one file keeps no map: Execute opens the
 * query and GetNext fetches one row at a time from the statement left open. Both lists pass
 * objects out through HandOut, which adds the caller's reference.
 */
#include "mediadb/CategoryList.h"

#include "mediadb/BoundSql.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Read.h"

#include <new>
#include <set>
#include <sstream>

namespace zqdba {

namespace {

constexpr const char* kListOrigin = "CCategoryList::Execute_intern";

template <typename Interface>
int32_t HandOut(Interface* object, Interface** out)
{
    // A newly made object gets its first reference here, so GetNext of the file list and
    // CreateCategoryList need no AddRef of their own.
    object->AddRef();
    *out = object;
    return 0;
}

} // namespace

CCategoryList::CCategoryList(IZQDBCondition* condition) : m_condition(PreparedCondition(condition, "CCategoryList ")) {}

CCategoryList::~CCategoryList()
{
    m_categories.clear();
    m_statement.reset();
    m_transaction.reset();
}

int32_t CCategoryList::Execute(int32_t refresh)
{
    // An empty map counts as not filled, so a database without categories is queried again on each
    // call.
    if (!m_categories.empty() && !refresh) {
        m_position = m_categories.begin();
        return 0;
    }
    return WithRetries([this] {
        Execute_intern();
        return 0;
    });
}

void CCategoryList::Execute_intern()
{
    // Comes first because the lines below dereference m_statement, which nothing else in this
    // class sets.
    RestartReadStatement(m_transaction, m_statement);
    IBPP::IStatement& statement = *m_statement;
    const std::string select = std::string("SELECT ") + kCategoryColumns + " FROM T_Category";
    DBTrace(3, std::string("CCategoryList::Execute_intern: ") + select);
    statement.Execute(select);
    // Clearing drops the rows of an earlier run, including one that WithRetries repeats. It also
    // invalidates m_position, which therefore stands at the end until all rows are in.
    m_categories.clear();
    m_position = m_categories.end();
    while (statement.Fetch()) {
        CReference<CCategory> category(new CCategory(statement));
        // The cast puts negative ids last: -1 becomes the key 4294967295.
        m_categories[static_cast<uint32_t>(category->GetID())] = category;
    }
    m_position = m_categories.begin();
    // Needs the full map, since a child's row may be fetched before its parent's.
    LinkParents();

    // Must run before the matching pass. If category 2 has no files of its own but its child 5 has
    // a matching one, 2 is set empty here and then overwritten as matching by the walk up from 5.
    statement.Execute(
        "SELECT C_CategoryID FROM T_Category WHERE NOT EXISTS (SELECT C_RefCategoryID FROM T_CatAssign "
        "WHERE T_Category.C_CategoryID=C_RefCategoryID)");
    while (statement.Fetch())
        Listed(statement).SetAssignState(zqdbasEmpty);

    if (!m_condition)
        return;
    std::ostringstream matching;
    matching << "SELECT C_RefCategoryID,COUNT(*) FROM T_CatAssign INNER JOIN T_Files ON "
                "T_CatAssign.C_RefFileID=C_FileID WHERE (";
    // Without a column set the condition writes itself as a bare WHERE expression. The join to
    // T_Files supplies the file columns it names.
    m_condition->WriteSQL(matching, nullptr);
    matching << ") GROUP BY C_RefCategoryID";
    DBTrace(3, "CCategoryList::Execute_intern: " + matching.str());
    statement.Execute(matching.str());
    while (statement.Fetch())
        MarkWithAncestors(Listed(statement));
}

void CCategoryList::LinkParents()
{
    for (auto& [id, category] : m_categories) {
        // Parent id 0 marks a top category, which keeps no parent link.
        if (category->GetParentID() == 0)
            continue;
        auto parent = m_categories.find(static_cast<uint32_t>(category->GetParentID()));
        if (parent == m_categories.end())
            throw CIBPPExtensionException(kResultFailed, "Fatal! Category with non existing ParentID!", kListOrigin);
        category->SetParent(parent->second.get());
    }
}

// Resolves column 1 of the current row to a loaded category. Both a NULL id and an id that the map
// lacks throw, so the returned reference is always to an entry of m_categories.
CCategory& CCategoryList::Listed(IBPP::IStatement& row)
{
    int32_t id = 0;
    if (row.Get(1, id))
        throw CIBPPExtensionException(kResultFailed, "Fatal error: could not get ID", kListOrigin);
    auto found = m_categories.find(static_cast<uint32_t>(id));
    if (found == m_categories.end())
        throw CIBPPExtensionException(kResultFailed, "Fatal error: could not get category for ID " + std::to_string(id),
                                      kListOrigin);
    return *found->second.get();
}

void CCategoryList::MarkWithAncestors(CCategory& category)
{
    // A parent chain that comes back on itself ends the walk.
    std::set<int32_t> marked;
    // With 7 under 3 and 3 under 0, this marks 7, then 3, and stops at parent id 0. The insert
    // fails on an id seen before, which ends a circular chain.
    for (CCategory* current = &category; current && marked.insert(current->GetID()).second;) {
        current->SetAssignState(zqdbasMatching);
        auto parent = m_categories.find(static_cast<uint32_t>(current->GetParentID()));
        current = current->GetParentID() && parent != m_categories.end() ? parent->second.get() : nullptr;
    }
}

int32_t CCategoryList::GetNext(IZQDBCategory** category)
{
    // Also the answer before the first Execute, as m_position starts at the end of the empty map.
    if (m_position == m_categories.end())
        return kResultFailed;
    IZQDBCategory* next = (m_position++)->second.get();
    return HandOut(next, category);
}

int32_t CCategoryList::GetCategory(uint32_t id, IZQDBCategory** category)
{
    auto found = m_categories.find(id);
    if (found == m_categories.end())
        return kResultFailed;
    return HandOut<IZQDBCategory>(found->second.get(), category);
}

int32_t CCategoryList::WatchEvent(int32_t kinds, HWND window, UINT message)
{
    static constexpr struct {
        WatchedChange kind;
        const char* category;
        const char* assignment;
    } kEvents[] = {{zqdbevInsert, "T_Category_INS_EVENT", "T_CATASSIGN_INS_EVENT"},
                   {zqdbevUpdate, "T_Category_UPD_EVENT", "T_CATASSIGN_UPD_EVENT"},
                   {zqdbevDelete, "T_Category_DEL_EVENT", "T_CATASSIGN_DEL_EVENT"}};
    // Set on every call, so the latest window and message replace the earlier ones even if no new
    // kind is added. The lParam is the interface pointer, and a receiver has to cast it back to
    // exactly that type.
    m_sink.SetTarget(window, message, reinterpret_cast<LPARAM>(static_cast<IZQDBCategoryList*>(this)));
    try {
        // A kind watched already is not registered twice.
        for (const auto& event : kEvents) {
            if (!(kinds & event.kind) || (m_watchedKinds & event.kind))
                continue;
            m_sink.DefineEvent(event.category);
            m_sink.DefineEvent(event.assignment);
            // Recorded only after both events are defined, so a kind whose registration threw is
            // tried again by the next call.
            m_watchedKinds |= event.kind;
        }
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(1, std::string("CDBView::WatchEvent ") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return kResultFailed;
    }
}

// The argument is ignored: each call runs the query anew and so starts again at the first row.
int32_t CCategoryListForFile::Execute(int32_t)
{
    return WithRetries([this] {
        RestartReadStatement(m_transaction, m_statement);
        CBoundSql select(
            std::string("SELECT ") + kCategoryColumns +
            ",C_FID_Desc_X1,C_FID_Desc_Y1,C_FID_Desc_X2,C_FID_Desc_Y2,C_FID_Desc_Angle,C_FID_AssignFlags FROM "
            "T_CatAssign LEFT JOIN T_CatAssignDesc ON C_CatAssignDescID=C_RefCatAssignDescID LEFT JOIN T_Category "
            "ON C_CategoryID=C_RefCategoryID WHERE C_RefFileID=");
        select.Bind(int64_t{m_fileId});
        select.Run(*m_statement, "CCategoryListForFile::Execute_intern: ");
        return 0;
    });
}

int32_t CCategoryListForFile::GetNext(IZQDBCategory** category)
{
    if (!m_statement)
        return kResultFailed;
    try {
        // The end of the rows gives the same result as a list on which Execute has not run.
        if (!m_statement->Fetch())
            return kResultFailed;
        auto* next = new (std::nothrow) CCategory(*m_statement, m_fileId);
        if (!next)
            return kResultOutOfMemory;
        return HandOut<IZQDBCategory>(next, category);
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("CRead::Fetch") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return kResultFailed;
    }
}

int32_t CreateCategoryList(IZQDBCondition* condition, IZQDBCategoryList** out)
{
    auto* list = new (std::nothrow) CCategoryList(condition);
    *out = nullptr;
    if (!list)
        return kResultOutOfMemory;
    return HandOut<IZQDBCategoryList>(list, out);
}

} // namespace zqdba
