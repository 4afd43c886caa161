/*
 * Reads a category from a row and carries out its operations on the database. The public
 * operations that write wrap their work in WithRetries and, inside it, InWriteTransaction, and
 * hand back a result code; the _intern methods do the SQL and report failure by throwing. Rename,
 * Relocate and Delete leave the members as they were read, while SetIcon also replaces the icon
 * held here. The parent is fetched on first use and then kept. One face region is held at a time,
 * from the row or from the last lookup, and answers repeated questions about the same file.
 */
#include "mediadb/Category.h"

#include "mediadb/BoundSql.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Filesys.h"
#include "mediadb/Read.h"

#include <new>
#include <set>
#include <sstream>

namespace zqdba {

namespace {

constexpr int kUniqueKeyViolated = 335544665;

// The first bytes of the text, never ending inside a UTF-8 sequence.
std::string FirstBytesOnCharacter(const std::string& text, size_t bytes)
{
    if (text.size() <= bytes)
        return text;
    // text[end] is the first byte to be dropped. If it continues a character, the cut moves back
    // to that character's start: with a limit of 179 and a two-byte character at 178 and 179, 178
    // bytes are kept.
    size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

// The parent of a category as the database holds it now; 0 at the top
// level or for a category that is gone.
int32_t StoredParent(IBPP::IStatement& statement, int32_t id)
{
    CBoundSql select("SELECT C_ParentID FROM T_Category WHERE C_CategoryID=");
    select.Bind(int64_t{id});
    select.Run(statement, "CCategory::Relocate");
    int32_t parent = 0;
    // Get returns true for a NULL column, which here means the top level.
    if (!statement.Fetch() || statement.Get(1, parent))
        return 0;
    return parent;
}

// Whether the category is the candidate or one of its ancestors, which a
// move under the candidate would turn into a cycle. A chain that comes
// back on itself ends the walk.
bool IsAncestorOrSelf(IBPP::IStatement& statement, int32_t category, int32_t candidate)
{
    std::set<int32_t> seen;
    // Walks upward from the candidate. To move 3 under 9, where 9 lies in 5 and 5 in 3, the walk
    // meets 9, 5 and 3 and the answer is true. A candidate of 0 ends it at once.
    for (int32_t id = candidate; id != 0; id = StoredParent(statement, id)) {
        if (id == category)
            return true;
        if (!seen.insert(id).second)
            return false;
    }
    return false;
}

} // namespace

CROIAssing::CROIAssing(const IBPP::IStatement& row, int32_t fileId, int firstColumn) : FileID(fileId)
{
    // The order of the pointers is the order of the columns, and the index is also the bit: a NULL
    // angle alone gives 16, NULL flags alone 32, and a row with no region at all 63.
    float* const floats[] = {&X1, &Y1, &X2, &Y2, &Angle};
    for (int i = 0; i < 5; ++i)
        if (row.Get(firstColumn + i, *floats[i]))
            ValidationFlags |= 1 << i;
    if (row.Get(firstColumn + 5, AssignFlags))
        ValidationFlags |= 1 << 5;
    Valid = ValidationFlags == 0;
    if (!Valid && DBTraceAbove(3)) {
        std::ostringstream line;
        line << "CROIAssing::CROIAssing: Invalid. ValidationFlags " << ValidationFlags << " Value 0: " << X1
             << " Value 1: " << Y1 << " Value 2: " << X2 << " Value 3: " << Y2 << " Value 4: " << Angle
             << " Value 5: " << AssignFlags;
        DBTrace(3, line.str());
    }
}

CCategory::CCategory(const IBPP::IStatement& row, std::optional<int32_t> fileId)
{
    if (row.Get(1, m_id))
        throw CIBPPExtensionException(kResultFailed, "Error: could not get ID", "CCategory::CCategory");
    if (row.Get(2, m_name))
        throw CIBPPExtensionException(kResultFailed, "Error: could not get Cat", "CCategory::CCategory");
    // Unlike id and name, a NULL parent or flags word is accepted, so the results are not looked
    // at.
    row.Get(3, m_parentId);
    row.Get(4, m_flags);
    // The blob is read through the row's own database and transaction, so the row's transaction
    // must still be open here.
    IBPP::Blob icon = IBPP::BlobFactory(row.DatabasePtr(), row.TransactionPtr());
    if (!row.Get(5, *icon)) {
        try {
            m_icon = CReference<IZQDBBuffer>(new CBlobBuffer(*icon));
        } catch (const CIBPPExtensionException& exception) {
            // An icon too large to hold leaves the category without one.
            DBTrace(1, std::string("CCategory::CCategory ") + exception.ErrorMessage());
        }
    }
    // Only a query made for a file selects the six region columns behind the five of
    // kCategoryColumns.
    if (fileId)
        m_region = std::make_unique<CROIAssing>(row, *fileId, 6);
}

CCategory::~CCategory()
{
    if (m_parent)
        m_parent->Release();
}

void CCategory::SetParent(IZQDBCategory* parent)
{
    // The new reference is taken before the old one is given up: if both are the same object,
    // releasing first could destroy it.
    if (parent)
        parent->AddRef();
    if (m_parent)
        m_parent->Release();
    m_parent = parent;
}

IZQDBCategory* CCategory::GetParent()
{
    // A parent found once is returned without a query. Null means the top level, a parent row that
    // is gone or a failed read; in the last two cases the next call tries again.
    if (m_parent || m_parentId == 0)
        return m_parent;
    CHandleExceptionState state;
    // A new transaction and statement are made for each attempt, so nothing of a failed one is
    // used again.
    do {
        try {
            IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
            IBPP::Transaction transaction = StartTransaction(database, IBPP::amRead, IBPP::ilConcurrency);
            IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
            CBoundSql select(std::string("SELECT ") + kCategoryColumns + " FROM T_Category WHERE C_CategoryID=");
            select.Bind(int64_t{m_parentId});
            select.Run(*statement, "CCategoryList::Execute_intern: ");
            if (statement->Fetch()) {
                auto* parent = new (std::nothrow) CCategory(*statement);
                if (parent)
                    SetParent(parent);
            }
            return m_parent;
        } catch (const IBPP::Exception& exception) {
            // Only the answer 1 leads on to CountRetry and perhaps another attempt; otherwise the
            // call ends with no parent instead of an exception.
            if (HandleDBException(exception, state) != 1)
                return m_parent;
        }
    } while (state.CountRetry());
    return m_parent;
}

int32_t CCategory::GetIcon(IZQDBBuffer** icon) const
{
    if (!m_icon)
        return kResultFailed;
    // This reference belongs to the caller, who must release it; the category keeps its own.
    m_icon->AddRef();
    *icon = m_icon.get();
    return 0;
}

int32_t CCategory::Delete()
{
    return WithRetries([this] {
        InWriteTransaction([this](IBPP::IStatement& statement) {
            CBoundSql remove("DELETE FROM T_Category WHERE C_CategoryID=");
            remove.Bind(int64_t{m_id});
            remove.Run(statement, "CCategory::Delete");
        });
        return 0;
    });
}

int32_t CCategory::Rename(const char* name)
{
    if (!name || !*name)
        return kResultBadArgument;
    // Cut once, before the attempts. A name of 200 ASCII letters is stored as its first 179, and
    // the success code becomes kResultNameCut, which is positive and so no error.
    const std::string kept = FirstBytesOnCharacter(name, kMaxCategoryNameBytes);
    const int32_t success = kept.size() < std::char_traits<char>::length(name) ? kResultNameCut : 0;
    return WithRetries([this, &kept, success] {
        try {
            InWriteTransaction([this, &kept](IBPP::IStatement& statement) {
                CBoundSql update("UPDATE T_Category SET C_Category=");
                update.Bind(kept) << " WHERE C_CategoryID=";
                update.Bind(int64_t{m_id});
                update.Run(statement, "CCategory::Rename");
            });
        } catch (const IBPP::Exception& exception) {
            // A name clash is an answer for the caller, not a failure to retry, so it is turned
            // into a result here; other errors go on to WithRetries.
            if (exception.EngineCode() == kUniqueKeyViolated)
                return kResultNameTaken;
            throw;
        }
        return success;
    });
}

int32_t CCategory::Relocate(IZQDBCategory* newParent)
{
    const std::optional<int32_t> parent = newParent ? std::optional<int32_t>(newParent->GetID()) : std::nullopt;
    return WithRetries([this, parent] {
        // Declared inside the outer lambda, so a refusal in one run cannot carry over into
        // another.
        int32_t result = 0;
        InWriteTransaction([this, parent, &result](IBPP::IStatement& statement) {
            // Under itself or a descendant the tree would become a cycle.
            if (parent && IsAncestorOrSelf(statement, m_id, *parent)) {
                result = kResultBadArgument;
                // Leaves only the inner lambda, before any UPDATE; the refusal travels out through
                // result.
                return;
            }
            CBoundSql update("UPDATE T_Category SET C_ParentID=");
            // The empty SqlValue is bound as NULL, which is how the top level is stored.
            update.Bind(parent ? SqlValue(int64_t{*parent}) : SqlValue()) << " WHERE C_CategoryID=";
            update.Bind(int64_t{m_id});
            update.Run(statement, "CCategory::Relocate");
        });
        return result;
    });
}

int32_t CCategory::SetIcon(IZQDBBuffer* icon)
{
    if (!icon)
        return kResultBadArgument;
    const int32_t result = WithRetries([this, icon] {
        InWriteTransaction([this, icon](IBPP::IStatement& statement) {
            // Written by hand because SqlValue has no blob alternative; the two parameters are
            // therefore numbered by hand below.
            const std::string update = "UPDATE T_Category SET C_CategoryIcon=? WHERE C_CategoryID=?";
            DBTrace(3, "CCategory::CreateCategory: " + update);
            statement.Prepare(update);
            IBPP::Blob blob = IBPP::BlobFactory(statement.DatabasePtr(), statement.TransactionPtr());
            // The blob is created, filled and closed before it is bound, so the row gets a
            // finished one.
            blob->Create();
            blob->Write(icon->Data(), static_cast<int>(icon->Size()));
            blob->Close();
            statement.Set(1, *blob);
            statement.Set(2, int64_t{m_id});
            statement.Execute();
        });
        return 0;
    });
    // The icon held here changes only after the database has taken the new one, so a failure
    // leaves the old icon in place.
    if (result == 0)
        m_icon = CReference<IZQDBBuffer>(icon);
    return result;
}

void CCategory::AssignFile_intern(IBPP::IStatement& statement, int32_t fileId, const ZQDBROI* region)
{
    static constexpr const char* kTrace = "CCategory::AssignFile_intern";
    CBoundSql insert("INSERT INTO T_CatAssign( C_RefCategoryID,C_RefFileID");
    // With a region the text ends as VALUES (?,?,(SELECT RESULT FROM
    // SP_INS_FACE_DESC2(?,?,?,?,?,?))): the procedure's result becomes the reference to the
    // region. The values must be bound in this order: category, file, four coordinates, angle,
    // flags.
    insert << (region ? ",C_RefCatAssignDescID" : "") << ") VALUES (";
    insert.Bind(int64_t{m_id}) << ",";
    insert.Bind(int64_t{fileId});
    if (region) {
        insert << ",(SELECT RESULT FROM SP_INS_FACE_DESC2(";
        for (float value : {region->X1, region->Y1, region->X2, region->Y2, region->Angle})
            insert.Bind(double{value}) << ",";
        insert.Bind(int64_t{region->AssignFlags}) << "))";
    }
    insert << ")";
    insert.Run(statement, kTrace);
    // An assigned file is no longer new to the user.
    CBoundSql update("UPDATE T_Files SET C_FileFlags=bin_and(C_FileFlags,-4) WHERE C_FileID=");
    // -4 has all bits set except the lowest two, so flags of 7 become 4 and the higher bits stay.
    update.Bind(int64_t{fileId});
    update.Run(statement, kTrace);
}

int32_t CCategory::AssignFile(const char* path, const ZQDBROI* region)
{
    if (!path || !*path)
        return kResultBadArgument;
    return WithRetries([this, path, region] {
        InWriteTransaction([this, path, region](IBPP::IStatement& statement) {
            // The lookup, which may add the file, is given the transaction of the assignment, so
            // both belong to the same unit of work.
            const int32_t fileId = CDBFileInfo(path).GetFileID(true, statement.TransactionPtr());
            AssignFile_intern(statement, fileId, region);
        });
        return 0;
    });
}

int32_t CCategory::AssignFile(int32_t fileId, const ZQDBROI* region)
{
    return WithRetries([this, fileId, region] {
        InWriteTransaction(
            [this, fileId, region](IBPP::IStatement& statement) { AssignFile_intern(statement, fileId, region); });
        return 0;
    });
}

void CCategory::Unassign_intern(int32_t fileId, bool withChildren)
{
    InWriteTransaction([this, fileId, withChildren](IBPP::IStatement& statement) {
        CBoundSql remove("DELETE FROM T_CatAssign WHERE C_RefFileID=");
        remove.Bind(int64_t{fileId});
        // Both forms take the file first and the category second; only the text around the second
        // parameter differs, and the closing brackets below must match the choice made here.
        remove << (withChildren ? " AND C_RefCategoryID IN (SELECT C_CatARefID FROM SP_GET_CAT_AND_CHILDREN("
                                : " AND C_RefCategoryID=");
        remove.Bind(int64_t{m_id}) << (withChildren ? "))" : "");
        remove.Run(statement, "CCategory::UnassignFile ");
    });
}

int32_t CCategory::UnassignFile(const char* path, int32_t withChildren)
{
    if (!path || !*path)
        return kResultBadArgument;
    return WithRetries([this, path, withChildren] {
        // A file the database does not hold has no assignment to remove.
        if (const int32_t fileId = CDBFileInfo(path).GetFileID(false))
            Unassign_intern(fileId, withChildren != 0);
        return 0;
    });
}

int32_t CCategory::UnassignFile(int32_t fileId, int32_t withChildren)
{
    return WithRetries([this, fileId, withChildren] {
        // Deleting no row is not treated as an error, so a file that was not assigned also gives
        // 0.
        Unassign_intern(fileId, withChildren != 0);
        return 0;
    });
}

void CCategory::GetAssignROI_intern(int32_t fileId, ZQDBROI& region)
{
    static constexpr const char* kOrigin = "CCategory::GetAssignROI_intern(";
    // Dropped first, so that a failed read cannot leave another file's region behind as the
    // answer.
    m_region.reset();
    InWriteTransaction([this, fileId, &region](IBPP::IStatement& statement) {
        CBoundSql select(
            "SELECT C_FID_Desc_X1,C_FID_Desc_Y1,C_FID_Desc_X2,C_FID_Desc_Y2,C_FID_Desc_Angle,C_FID_AssignFlags FROM "
            "T_CatAssign LEFT JOIN T_CatAssignDesc ON C_CatAssignDescID=C_RefCatAssignDescID WHERE C_RefFileID=");
        select.Bind(int64_t{fileId}) << " AND C_RefCategoryID=";
        select.Bind(int64_t{m_id});
        select.Run(statement, "CCategory::GetAssignROI_intern");
        // The LEFT JOIN keeps an assignment that has no region, with NULL in all six columns. No
        // row therefore means not assigned, while a row of NULLs fails the Valid test below.
        if (!statement.Fetch())
            throw CIBPPExtensionException(kResultFailed, "could not get ROI", kOrigin);
        m_region.reset(new (std::nothrow) CROIAssing(statement, fileId, 1));
        if (!m_region)
            throw CIBPPExtensionException(kResultOutOfMemory, "could alloc ROI", kOrigin);
        // The incomplete region stays in m_region, so the next question about this file is
        // answered without a query.
        if (!m_region->Valid)
            throw CIBPPExtensionException(kResultNoFaceRegion, "ROI invalid", kOrigin);
        // Copies only the ZQDBROI part; the file id and validation fields stay with the category.
        region = *m_region;
    });
}

int32_t CCategory::GetAssignROI(int32_t fileId, ZQDBROI* region)
{
    if (!region)
        return kResultBadArgument;
    // Both good and incomplete regions are answered from here, with the same result codes as a
    // fresh read.
    if (m_region && m_region->FileID == fileId) {
        if (!m_region->Valid) {
            DBTrace(3, "CCategory::GetAssignROI( " + std::to_string(fileId) + ", ...) is not Valid");
            return kResultNoFaceRegion;
        }
        *region = *m_region;
        return 0;
    }
    return WithRetries([this, fileId, region] {
        GetAssignROI_intern(fileId, *region);
        return 0;
    });
}

int32_t CCategory::GetAssignROI(const char* path, ZQDBROI* region)
{
    if (!path || !*path || !region)
        return kResultBadArgument;
    int32_t fileId = 0;
    // The lookup has its own WithRetries, and the overload for ids then brings another. Error
    // codes have the top bit set and are negative as int32_t, hence the test for less than 0.
    if (const int32_t result = WithRetries([path, &fileId] {
            fileId = CDBFileInfo(path).GetFileID(false);
            return 0;
        });
        result < 0)
        return result;
    // A file the database does not hold is not assigned.
    return fileId ? GetAssignROI(fileId, region) : kResultFailed;
}

} // namespace zqdba
