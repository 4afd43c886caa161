/*
 * Builds the SQL text that narrows a read to certain file rows. Some conditions fix their text on
 * construction, others assemble it when written. WriteSQL with a null column list gives a bare
 * test that fits inside another expression; with a list it gives FROM and WHERE, so only one
 * operand of an AND may be written that way. Merged extensions need a database view, created by
 * Prepare or the first write and dropped by the destructor, so even GetText can run DDL and throw.
 */
#include "mediadb/Conditions.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/DynamicViews.h"
#include "mediadb/Events.h"
#include "mediadb/Filesys.h"
#include "mediadb/SplitPath.h"
#include "mediadb/PredefinedTabs.h"

#include <cstdlib>
#include <new>
#include <sstream>
#include <utility>

namespace zqdba {

namespace {

// Marks the join clause of a column as written by the condition itself.
void MarkWritten(WrittenJoins& joins, const CZQDBCol& column)
{
    joins.insert(CPredefinedTabs::Get().GetColumn(column)->Join());
}

// Runs one statement of DDL in its own transaction of the thread's connection.
void ExecuteDdl(const std::string& sql)
{
    IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
    IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amWrite, IBPP::ilConcurrency,
                                                             IBPP::lrNoWait);
    // If Execute throws, Commit is skipped and IBPP rolls the open transaction back with its last
    // reference. lrNoWait makes a lock conflict fail at once instead of waiting.
    transaction->Start();
    IBPP::StatementFactory(database, transaction)->Execute(sql);
    transaction->Commit();
}

template <typename Condition, typename... Args>
int32_t Make(IZQDBCondition** out, Args&&... args)
{
    if (!out)
        return kResultFailed;
    auto* condition = new (std::nothrow) Condition(std::forward<Args>(args)...);
    *out = condition;
    if (!condition)
        return kResultOutOfMemory;
    // The caller owns this reference and must release it.
    condition->AddRef();
    return 0;
}

} // namespace

CReference<CBaseCondition> PreparedCondition(IZQDBCondition* condition, const char* traceLabel)
{
    CReference<CBaseCondition> prepared(dynamic_cast<CBaseCondition*>(condition));
    if (!prepared)
        return prepared;
    try {
        prepared->Prepare();
    } catch (const IBPP::Exception& exception) {
        // Writing the condition prepares again, and the retry rule reports it.
        DBTrace(2, std::string(traceLabel) + exception.Origin() + " :\n" + exception.ErrorMessage());
    }
    return prepared;
}

int32_t CBaseCondition::GetText(std::string& text)
{
    std::ostringstream out;
    WriteSQL(out, nullptr);
    text = out.str();
    return 0;
}

void CBaseCondition::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (!columns) {
        out << "(" << m_text << ")";
        return;
    }
    out << " T_Files ";
    columns->GetJoinString(out);
    out << " WHERE (" << m_text << ")";
}

void CLocationCnd::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    static constexpr const char* kTests[] = {"C_Location=1", "(C_Location>0 AND C_Location<4)",
                                             "(C_Location>0 AND C_Location<5)", "(C_Location=1 OR C_Location=4)"};
    // Location 2 picks kTests[1], which takes volumes of location 1, 2 and 3; location 4 picks
    // kTests[3], which takes only 1 and 4.
    bool known = m_location >= 1 && m_location <= 4;
    const char* test = known ? kTests[m_location - 1] : "";
    if (columns) {
        // A directory passes when its type has no bit outside the mask: with mask 5 the types 0,
        // 1, 4 and 5 pass, 2 and 7 do not.
        out << " T_Volume JOIN T_Directory ON (C_RefVolumeID=C_VolumeID AND bin_and(C_DirectoryType,'" << m_mask
            << "')=C_DirectoryType) JOIN T_Files ON C_RefDirectoryID=C_DirectoryID ";
        // T_Directory and T_Volume already stand in this FROM clause, so their joins must not be
        // written again.
        WrittenJoins joins;
        MarkWritten(joins, zqdbcolDirectoryType);
        MarkWritten(joins, zqdbcolLocation);
        columns->GetJoinString(out, &joins);
        if (known)
            out << " WHERE " << test;
        return;
    }
    if (known)
        out << " (C_RefDirectoryID IN ( SELECT C_DirectoryID FROM T_Directory WHERE bin_and(C_DirectoryType,'" << m_mask
            << "')=C_DirectoryType AND C_RefVolumeID IN (SELECT C_VolumeID FROM T_Volume WHERE " << test << ")))";
}

CExtensionCnd::CExtensionCnd(const std::string& extension) : m_extensions("C_Extension=" + IBPP::SqlLiteral(extension))
{
}

CExtensionCnd::~CExtensionCnd()
{
    if (m_viewName.empty())
        return;
    std::string view = std::exchange(m_viewName, {});
    // Destructors are noexcept by default; an exception from a failed DROP VIEW would end the
    // program if it got out.
    try {
        ExecuteDdl("DROP VIEW " + view);
    } catch (const IBPP::Exception& exception) {
        // A view left behind goes with the next cleanup of dynamic objects.
        DBTrace(2,
                std::string("CExtensionCnd::MakePermanent ") + exception.Origin() + " :\n" + exception.ErrorMessage());
    }
}

void CExtensionCnd::Absorb(const CExtensionCnd& other)
{
    m_extensions += " OR " + other.m_extensions;
    // Prepare and WriteSQL only ask whether there is more than one, so a single step is enough
    // even when the other condition has merged several itself.
    ++m_count;
}

void CExtensionCnd::Prepare()
{
    if (m_count > 1)
        MakePermanent();
}

void CExtensionCnd::MakePermanent()
{
    if (!m_viewName.empty())
        return;
    int32_t number = FirstDynamicViewNumber();
    // The name is stored only once CreateDynamicView returns. After an exception it is still
    // empty, so the destructor drops nothing and the next write starts over.
    m_viewName = CreateDynamicView(
        number,
        [this](const std::string& name) {
            return "CREATE VIEW " + name + " AS SELECT C_ExtensionID FROM T_Extension WHERE " + m_extensions;
        },
        "CExtensionCnd::MakePermanent ");
    // T_Files is resolved in the outer query, so the test works only where that table takes part.
    m_text = "EXISTS (SELECT * FROM " + m_viewName + " WHERE C_ExtensionID=T_Files.c_refextensionid)";
}

void CExtensionCnd::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (m_count >= 2) {
        MakePermanent();
        CBaseCondition::WriteSQL(out, columns);
        return;
    }
    // The equals sign allows the subselect one row at most, which suits a single extension. An
    // extension without a row gives NULL, and no file matches.
    const char* test = "C_RefExtensionID=(SELECT C_ExtensionID FROM T_Extension WHERE ";
    if (columns) {
        out << " T_Files ";
        columns->GetJoinString(out);
        out << " WHERE (" << test << m_extensions << "))";
    } else {
        out << "(" << test << m_extensions << "))";
    }
}

// One shared bit is enough here, unlike the mask test of CLocationCnd: flags 6 accepts 2, 4 and 7
// but not 1, and flags 0 accepts nothing.
CMediatypeCondition::CMediatypeCondition(int32_t flags)
    : CBaseCondition("bin_and(C_MediatypeFlags," + std::to_string(flags) + ")!=0")
{
}

void CMediatypeCondition::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (!columns) {
        out << "C_RefExtensionID IN (SELECT C_ExtensionID FROM T_Extension WHERE " << m_text << ")";
        return;
    }
    out << "T_Extension LEFT JOIN T_Files ON C_ExtensionID=C_RefExtensionID ";
    WrittenJoins joins;
    MarkWritten(joins, zqdbcolMediatypeFlags);
    columns->GetJoinString(out, &joins);
    out << " WHERE " << m_text;
}

void CCombinedCondition::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (!columns) {
        out << "(";
        if (m_first)
            m_first->WriteSQL(out, nullptr);
        if (m_first && m_second)
            out << (m_or ? " OR " : " AND ");
        if (m_second)
            m_second->WriteSQL(out, nullptr);
        out << ")";
        return;
    }
    if (m_or) {
        // An operand's own FROM clause may already drop rows, as the inner join on T_CatAssign
        // does, and the other side of the OR would lose them. Hence plain T_Files with both
        // operands as bare tests.
        out << " T_Files ";
        columns->GetJoinString(out);
        out << " WHERE ";
        WriteSQL(out, nullptr);
        return;
    }
    // The operand that writes the FROM part: the first, unless it is absent
    // or a combination itself.
    bool firstLeads = m_first && !dynamic_cast<CCombinedCondition*>(m_first.get());
    // For (A OR B) AND C the leader is C, which writes FROM and WHERE; A OR B follows as a bare
    // test.
    CBaseCondition* leading = firstLeads ? m_first.get() : m_second.get();
    CBaseCondition* other = firstLeads ? m_second.get() : m_first.get();
    if (leading)
        leading->WriteSQL(out, columns);
    if (other) {
        out << " AND  ";
        other->WriteSQL(out, nullptr);
    }
}

CZQDBCol CCombinedCondition::GetColumns() const
{
    CZQDBCol columns;
    if (m_first)
        columns |= m_first->GetColumns();
    if (m_second)
        columns |= m_second->GetColumns();
    return columns;
}

void CCombinedCondition::AddEvents(CDBEvent& sink)
{
    if (m_first)
        m_first->AddEvents(sink);
    if (m_second)
        m_second->AddEvents(sink);
}

void CCategoryCnd::AddEvents(CDBEvent& sink)
{
    // A file's category can change without any change to its T_Files row, so a read has to hear of
    // T_CatAssign separately.
    for (const char* name : {"T_CATASSIGN_INS_EVENT", "T_CATASSIGN_UPD_EVENT", "T_CATASSIGN_DEL_EVENT"})
        sink.DefineEvent(name);
}

void CCategoryCnd::WriteSQL(std::ostream& out, const CColCollection* columns)
{
    if (!columns) {
        // The direct test names T_Files, so the surrounding query must contain the table under
        // that name.
        if (m_recursive)
            out << "(C_FileID IN ( SELECT C_CatAFileID FROM SP_GET_CAT_MEMBERS('" << m_category << "') ))";
        else
            out << " (EXISTS (SELECT C_RefFileID FROM T_CatAssign WHERE T_CatAssign.C_RefFileID=T_Files.C_FileID "
                   "AND C_RefCategoryID="
                << m_category << "))";
        return;
    }
    if (m_recursive) {
        out << "SP_GET_CAT_MEMBERS('" << m_category
            << "') INNER JOIN T_Files ON SP_GET_CAT_MEMBERS.C_CatAFileID=C_FileID ";
        columns->GetJoinString(out);
        // 1=1 accepts every row and opens a WHERE clause that CCombinedCondition can continue with
        // AND.
        out << " WHERE 1=1 ";
    } else {
        out << "T_CatAssign INNER JOIN T_Files ON T_CatAssign.C_RefFileID=C_FileID";
        columns->GetJoinString(out);
        out << " WHERE  T_CatAssign.C_RefCategoryID=" << m_category;
    }
}

CVisibilityCnd::CVisibilityCnd(int32_t hideA, int32_t hideB, int32_t allUsers)
{
    if (!allUsers) {
        // The user is looked up once and becomes part of the text, so a later change of user does
        // not reach this condition. If the lookup fails, only rows without a user remain.
        int32_t user = -1;
        m_text = GetDBAccessMap().GetUserID(&user) != 0
                     ? " C_RefUserID IS NULL"
                     : " (C_RefUserID IS NULL OR C_RefUserID=" + std::to_string(user) + ")";
    }
    // 11, 10 and 9 share bit 8, so either switch drops a row that has it. hideA adds bit 2 and
    // hideB bit 1: flags 2 passes hideB alone (2 & 9 = 0) but not hideA (2 & 10 = 2).
    if (hideA && hideB)
        m_text += " AND bin_and(C_FileFlags,11)=0";
    else if (hideA)
        m_text += " AND bin_and(C_FileFlags,10)=0";
    else if (hideB)
        m_text += " AND bin_and(C_FileFlags,9)=0";
    else if (allUsers)
        m_text = "1=1";
}

namespace {

std::string FileConditionText(const std::string& directory, const std::string& volumeTest, const char* tabs,
                              const std::string& fileName)
{
    // Each subselect may return one row at most; if one finds nothing it yields NULL and no file
    // matches. volumeTest goes in unchanged, so callers must already have turned outside text into
    // literals.
    return "C_RefDirectoryID=(SELECT C_DirectoryID FROM T_Directory WHERE T_Directory.C_Directory=" +
           IBPP::SqlLiteral(directory) + " AND C_RefVolumeID=(SELECT C_VolumeID FROM T_Volume WHERE " + volumeTest +
           "))" + tabs + " AND C_RefFilenameID=(SELECT C_FilenameID FROM T_Filename WHERE " +
           "T_Filename.C_Filename=" + IBPP::SqlLiteral(fileName) + ")";
}

std::string FileConditionText(const std::string& path, const std::string& volumeTest)
{
    CSplitPath parts(path);
    return FileConditionText(parts.GetDirectory(), volumeTest, "\t\t\t", parts.GetFileName());
}

} // namespace

CFileCnd::CFileCnd(const std::string& path, int32_t serial, int32_t location)
{
    // The serial is written as a signed decimal: 0xFFFFFFFF appears as '-1' and matches only rows
    // stored in that form.
    if (location >= zqdbvlLocalFixedHD && location <= zqdbvlLocalCDROM)
        m_text = FileConditionText(path, "T_Volume.C_VolumeSerial='" + std::to_string(serial) +
                                             "' AND T_Volume.C_Location='" + std::to_string(location) + "'");
}

CFileCnd::CFileCnd(const std::string& path, const std::string& drive, int32_t location)
{
    if (location != zqdbvlNetworkDrive)
        return;
    // C_Drive is compared as text, so the share is first brought to one form, with a separator at
    // its end.
    std::string share = CSplitPath(drive).GetFullPath();
    AddTrailingSeparator(share);
    m_text = FileConditionText(path, "T_Volume.C_Drive=" + IBPP::SqlLiteral(share) + " AND T_Volume.C_Location='4'");
}

CLocalFileCnd::CLocalFileCnd(const std::string& path)
{
    const CDBDirInfo folder(path, true);
    // The values go into the volume test itself, because a condition keeps only text and has no
    // place for parameters.
    CBoundSql volumeTest = CBoundSql::WithLiterals();
    folder.WriteVolumeCondition(volumeTest, "CDBFileInfo::GetFileID");
    m_text = FileConditionText(folder.Directory(), volumeTest.Text(), "\t\t", CSplitPath(path).GetFileName());
}

int32_t CreateLocationCondition(IZQDBCondition** out, int32_t directoryTypeMask, int32_t location)
{
    return Make<CLocationCnd>(out, directoryTypeMask, location);
}

int32_t CreateExtensionCondition(IZQDBCondition** out, const char* extension)
{
    return Make<CExtensionCnd>(out, std::string(extension ? extension : ""));
}

int32_t CreateMediatypeCondition(IZQDBCondition** out, int32_t flags) { return Make<CMediatypeCondition>(out, flags); }

int32_t CombineConditions(IZQDBCondition** out, IZQDBCondition* first, IZQDBCondition* second, int32_t op)
{
    if (!out)
        return kResultFailed;
    auto* firstExtension = dynamic_cast<CExtensionCnd*>(first);
    auto* secondExtension = dynamic_cast<CExtensionCnd*>(second);
    if (firstExtension && secondExtension) {
        // The first condition itself grows and is returned with one more reference, so a caller
        // still holding it sees the merged test too. The second stays unchanged and can be
        // released.
        firstExtension->Absorb(*secondExtension);
        firstExtension->AddRef();
        *out = firstExtension;
        return 0;
    }
    // A condition of another family becomes null in the cast and counts as an absent operand.
    return Make<CCombinedCondition>(out, dynamic_cast<CBaseCondition*>(first), dynamic_cast<CBaseCondition*>(second),
                                    op);
}

int32_t CreateCategoryCondition(IZQDBCondition** out, int32_t category, int32_t recursive)
{
    return Make<CCategoryCnd>(out, category, recursive);
}

int32_t CreateVisibilityCondition(IZQDBCondition** out, int32_t hideA, int32_t hideB, int32_t allUsers)
{
    return Make<CVisibilityCnd>(out, hideA, hideB, allUsers);
}

} // namespace zqdba
