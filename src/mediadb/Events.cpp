#include "mediadb/Events.h"

#include "mediadb/DBAccessMap.h"
#include "mediadb/DBTrace.h"
#include "mediadb/PredefinedTabs.h"
#include "platform/user/MessageQueue.h"

#include <sstream>
#include <utility>

namespace zqdba {

namespace {

struct ChangeKind {
    const char* mark;
    const char* firstLine;
    const char* row;
};

const ChangeKind& Kind(WatchedChange kind)
{
    static const ChangeKind insert{"INS", "AFTER INSERT POSITION 8000", "NEW"};
    static const ChangeKind update{"UPD", "BEFORE UPDATE POSITION 8000", "NEW"};
    static const ChangeKind remove{"DEL", "BEFORE DELETE POSITION 8000", "OLD"};
    return kind == zqdbevInsert ? insert : kind == zqdbevUpdate ? update : remove;
}

CReadEventNames Names(const std::string& dynamicName, WatchedChange kind)
{
    std::string mark = Kind(kind).mark;
    return {dynamicName + "_" + mark + "_Event", dynamicName + "_" + mark + "_Trigger"};
}

std::string TriggerBody(const std::string& eventName, WatchedChange kind, CBaseCondition& condition,
                        const CZQDBCol& columns)
{
    const ChangeKind& change = Kind(kind);
    std::ostringstream body;
    body << change.firstLine << " AS\n\t\tDECLARE VARIABLE TEMP INTEGER;\n\t\tBEGIN\n";
    const std::string post = "POST_EVENT '" + eventName + "';\n";
    if (kind == zqdbevUpdate) {
        // A change of a shown column of any row tells, whatever the condition.
        CZQDBCol watched = WatchedUpdateColumns(columns, condition.GetColumns());
        for (size_t bit = 0; bit < kColumnBits; ++bit)
            if (watched.test(bit))
                if (const CColumn* column = CPredefinedTabs::Get().GetColumn(CZQDBCol::Bit(bit)))
                    body << "if( NEW." << column->Name() << "!=OLD." << column->Name() << ") THEN " << post;
    } else {
        body << "\t\t\tFOR SELECT C_FileID FROM T_Files WHERE C_FileID=" << change.row << ".C_FileID AND (";
        condition.WriteSQL(body, nullptr);
        body << ") INTO :TEMP\n\t\t\tDO " << post;
    }
    body << " END;";
    return body.str();
}

std::string ReplacedEvent(std::string body, const std::string& eventName)
{
    static const std::string kMark = "<event>";
    for (size_t at = body.find(kMark); at != std::string::npos; at = body.find(kMark, at + eventName.size()))
        body.replace(at, kMark.size(), eventName);
    return body;
}

} // namespace

CZQDBCol WatchedUpdateColumns(const CZQDBCol& columns, const CZQDBCol& conditionColumns)
{
    const CPredefinedTabs& tables = CPredefinedTabs::Get();
    auto shares = [&tables](const CZQDBCol& set, const char* table) {
        return (set & tables.Table(table)->ColumnSet()).any();
    };
    CZQDBCol watched = columns;
    if (shares(columns, "T_Album"))
        watched |= zqdbcolRefAlbumID;
    if (shares(watched, "T_Artist"))
        watched |= zqdbcolRefArtistID;
    if (shares(watched, "T_Genre"))
        watched |= zqdbcolRefGenreID;
    if (shares(watched, "T_Extension"))
        watched |= zqdbcolRefExtensionID;
    watched |= conditionColumns;
    return watched & tables.Table("T_Files")->ColumnSet();
}

CDBEvent::~CDBEvent() { RemoveEvents(); }

void CDBEvent::DefineEvent(const std::string& name)
{
    GetDBAccessMap().GetDBAccessPtr()->DefineEvent(name, this);
    m_registered = true;
}

void CDBEvent::RemoveEvents()
{
    if (!std::exchange(m_registered, false))
        return;
    CHandleExceptionState state;
    for (;;) {
        try {
            if (CDBAccess* access = GetDBAccessMap().GetForThread())
                access->RemoveEvent(this);
            return;
        } catch (const IBPP::Exception& exception) {
            if (HandleDBException(exception, state) != 1 || !state.CountRetry()) {
                DBTrace(1, "CDBEvent::~CDBEvent could not call RemoveEvent");
                return;
            }
        }
    }
}

void CWindowEvent::SetTarget(HWND window, UINT message, LPARAM parameter)
{
    m_window = window;
    m_message = message;
    m_parameter = parameter;
}

void CWindowEvent::ibppEventHandler(IBPP::IEvents*, const std::string& name, int)
{
    if (!m_window || !m_message)
        return;
    WPARAM change = name.find("_INS_") != std::string::npos   ? zqdbevInsert
                    : name.find("_UPD_") != std::string::npos ? zqdbevUpdate
                    : name.find("_DEL_") != std::string::npos ? zqdbevDelete
                                                              : 0;
    PostMessage(m_window, m_message, change, m_parameter);
}

CReadEventTrigger::CReadEventTrigger(const std::string& dynamicName, WatchedChange kind, CBaseCondition& condition,
                                     const CZQDBCol& columns)
    : CReadEventNames(Names(dynamicName, kind)),
      CTrigger(1, triggerName.c_str(), "", "T_Files", TriggerBody(eventName, kind, condition, columns))
{
}

CReadEventTrigger::CReadEventTrigger(const std::string& dynamicName, WatchedChange kind,
                                     const std::string& bodyTemplate)
    : CReadEventNames(Names(dynamicName, kind)),
      CTrigger(1, triggerName.c_str(), "", "T_Files", ReplacedEvent(bodyTemplate, eventName))
{
}

void CReadEventTrigger::Make(IBPP::IStatement& statement)
{
    Create(statement);
    CNamedObject::Found(statement);
}

void CReadEventTrigger::Drop(IBPP::IStatement& statement)
{
    if (!Exists())
        return;
    CTrigger::Drop(statement);
    Reset();
}

} // namespace zqdba
