/*
 * Answers questions about one row in two ways: from the read's statement while the row is held, or
 * by a separate select on the file id. The simple getters in the header and the composed ones here
 * all come down to GetValue, which makes that choice. Drive, share and path getters first look at
 * the volume's location and then let CVolumeManager turn the stored serial or share name into
 * today's root. The constructor takes a reference on the read, and Detach or the destructor gives
 * it back. The file id is kept apart, so the select still works after Detach.
 */
#include "mediadb/DataSet.h"

#include "mediadb/ColCollection.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/SplitPath.h"
#include "mediadb/PredefinedTabs.h"
#include "mediadb/Read.h"
#include "mediadb/VolumeManager.h"

#include <new>
#include <sstream>
#include <utility>

namespace zqdba {

namespace {

// The cast is needed because 0x8000000B is above the largest int32_t; results with the top bit set
// are negative.
constexpr int32_t kResultUnknownColumn = static_cast<int32_t>(0x8000000B);

// The drive part of what GetDrive gave.
const std::string& DriveText(const std::string& drive) { return drive; }
// A mount point is a whole path, not a drive part: the path is its root.
const std::string& DriveText(const CSplitPath& drive)
{
    return drive.GetDrive().empty() ? drive.GetFullPath() : drive.GetDrive();
}

} // namespace

CDataSet::CDataSet(CRead* read) : m_read(read), m_statement(read->Statement())
{
    m_read->AddRef();
    // Only a file id selected as the first column enables the later select. At another position
    // GetFileID still reads it from the row, but columns that were not selected cannot be looked
    // up.
    m_hasFileId = m_read->PositionOf(zqdbcolFileID) == 1;
    if (m_hasFileId)
        m_statement->Get(1, m_fileId);
}

CDataSet::~CDataSet()
{
    // After Detach m_read is null and the reference is already given back, so nothing is left to
    // do.
    if (m_read) {
        // The read is told while the constructor's reference still holds it. Release comes last
        // because it may destroy the read.
        m_read->ForgetDataSet();
        m_statement.reset();
        m_read->Release();
    }
}

void CDataSet::Detach()
{
    m_statement.reset();
    // The member is cleared before Release, so a second Detach or the destructor cannot release
    // the same reference again.
    if (CRead* read = std::exchange(m_read, nullptr))
        read->Release();
}

template <typename Value>
int32_t CDataSet::GetValue(const CZQDBCol& column, Value& out)
{
    // Transaction and statement are created inside the lambda, so a repeated run would start with
    // fresh ones.
    return WithRetries([&]() -> int32_t {
        int position = m_read ? m_read->PositionOf(column) : -1;
        // Get returns true for a null value, which is why a true result becomes a failure here.
        if (position > 0 && m_statement)
            return m_statement->Get(position, out) ? kResultFailed : 0;
        if (!m_hasFileId)
            return kResultUnknownColumn;
        const CColumn* definition = CPredefinedTabs::Get().GetColumn(column);
        if (!definition)
            throw CIBPPExtensionException(kResultUnknownColumn, "unknown column", "CDataSet::GetValue");
        DBTrace(3, std::string("WARNING reduced performance - better use  IZQDBRead::AddColumnOfInterest to add "
                               "column: ") +
                       definition->Name());
        // For file 42 and the drive column the text is "SELECT C_Drive FROM T_Files", the joins,
        // then "WHERE C_FileID=42". The transaction is read-only and separate from the read's
        // statement.
        IBPP::Database database = GetDBAccessMap().GetDBAccessPtr()->GetDatabase();
        IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency,
                                                                 IBPP::lrWait);
        transaction->Start();
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        // The joins the column needs, the folder's before a volume's.
        std::ostringstream select;
        select << "SELECT " << definition->Name() << " FROM T_Files ";
        CColCollection(column).GetJoinString(select);
        select << " WHERE C_FileID=" << m_fileId;
        statement->Execute(select.str());
        if (!statement->Fetch())
            return kResultFailed;
        // The value is read into a local before Commit ends the cursor, and out is assigned only
        // once it is known not to be null.
        Value value{};
        bool isNull = statement->Get(1, value);
        transaction->Commit();
        if (isNull)
            return kResultFailed;
        out = value;
        return 0;
    });
}

int32_t CDataSet::CurrentDrive(int32_t& location, std::string& stored, std::string& current)
{
    if (int32_t result = GetLocation(location); result != 0)
        return result;
    // The range test relies on the local location constants being consecutive, from fixed disk to
    // CD-ROM. A new constant placed between them would be treated as a local volume.
    if (location >= zqdbvlLocalFixedHD && location <= zqdbvlLocalCDROM) {
        int32_t serial = 0;
        if (int32_t result = GetVolumeSerial(serial); result != 0)
            return result;
        // The stored drive is not needed for the lookup by serial. It is fetched first so that the
        // callers have it when the lookup ends with kResultNoDrive.
        if (int32_t result = GetValue(zqdbcolDrive, stored); result != 0)
            return result;
        return CVolumeManager::Get().GetRootBySerial(static_cast<uint32_t>(serial), location, current);
    }
    if (location == zqdbvlNetworkDrive) {
        if (int32_t result = GetValue(zqdbcolDrive, stored); result != 0)
            return result;
        // For a network volume the stored drive is the share's name, and that name is the search
        // key instead of a serial.
        return CVolumeManager::Get().GetRootByUNCName(stored, current);
    }
    DBTrace(2, "CDataSet::GetDrive unknown drive");
    return kResultFailed;
}

int32_t CDataSet::GetDrive(std::string& drive)
{
    int32_t location = 0;
    std::string stored, current;
    int32_t result = CurrentDrive(location, stored, current);
    if (result == 0)
        drive = current;
    else if (result == kResultNoDrive && location != zqdbvlNetworkDrive)
        drive = stored; // still worth showing while the volume is away
    return result;
}

int32_t CDataSet::GetDrive(CSplitPath& path)
{
    int32_t location = 0;
    std::string stored, current;
    int32_t result = CurrentDrive(location, stored, current);
    // A share with no mapped drive counts as success here, since the share name itself can serve
    // as the drive. Other failures, and a local volume that is away, leave the path as it was.
    if (location == zqdbvlNetworkDrive && (result == 0 || result == kResultNoDrive)) {
        path.SetDrive(result == 0 ? current : stored);
        return 0;
    }
    if (result == 0)
        path.SetPath(current);
    return result;
}

// The type of drive selects the GetDrive overload and with it the DriveText overload, so both path
// forms share this code. The first failing step ends the chain, and joined is touched only when
// all parts are there.
template <typename DriveOut>
int32_t CDataSet::JoinFullPath(DriveOut& drive, CSplitPath& joined)
{
    std::string name, directory;
    int32_t result = GetFilename(name);
    if (result == 0)
        result = GetDirectory(directory);
    if (result == 0)
        result = GetDrive(drive);
    if (result == 0 && !joined.SetParts(DriveText(drive), directory, name, ""))
        result = kResultFailed;
    return result;
}

int32_t CDataSet::GetFullPath(std::string& path)
{
    std::string drive;
    CSplitPath joined;
    int32_t result = JoinFullPath(drive, joined);
    if (result == 0)
        path = joined.GetFullPath();
    return result;
}

int32_t CDataSet::GetFullPath(CSplitPath& path)
{
    CSplitPath drive;
    return JoinFullPath(drive, path);
}

int32_t CDataSet::GetNetworkShare(std::string& share)
{
    int32_t location = 0;
    if (int32_t result = GetLocation(location); result != 0)
        return result;
    // The stored text is the share name only for this location; for local volumes the same column
    // holds a drive.
    if (location != zqdbvlNetworkDrive)
        return kResultNotShare;
    return GetValue(zqdbcolDrive, share);
}

int32_t CDataSet::GetNetworkShare(CSplitPath& share)
{
    std::string text;
    int32_t result = GetNetworkShare(text);
    if (result == 0)
        share.SetPath(text);
    return result;
}

int32_t CDataSet::GetMediaCreationTime(SYSTEMTIME& time)
{
    int64_t packed = 0;
    if (int32_t result = GetMediaCreationTm(packed); result != 0)
        return result;
    // The digits are YYYYMMDDhhmmssmmmw.
    time.wYear = static_cast<WORD>(packed / 100000000000000);
    // The modulo drops the fields to the left and the division those to the right.
    // 202403151430251235 gives 2024, month 3, day 15, 14:30:25, 123 ms and weekday 5, a Friday.
    time.wMonth = static_cast<WORD>(packed % 100000000000000 / 1000000000000);
    time.wDay = static_cast<WORD>(packed % 1000000000000 / 10000000000);
    time.wHour = static_cast<WORD>(packed % 10000000000 / 100000000);
    time.wMinute = static_cast<WORD>(packed % 100000000 / 1000000);
    time.wSecond = static_cast<WORD>(packed % 1000000 / 10000);
    time.wMilliseconds = static_cast<WORD>(packed % 10000 / 10);
    time.wDayOfWeek = static_cast<WORD>(packed % 10);
    return 0;
}

int32_t CDataSet::GetLastDBWriteTime(SYSTEMTIME& time)
{
    IBPP::Timestamp stamp{};
    if (int32_t result = GetValue(zqdbcolLastDBWriteTime, stamp); result != 0)
        return result;
    // Clearing first leaves the weekday and milliseconds at 0, as they are not filled in below.
    time = SYSTEMTIME{};
    time.wYear = static_cast<WORD>(stamp.year);
    time.wMonth = static_cast<WORD>(stamp.month);
    time.wDay = static_cast<WORD>(stamp.day);
    time.wHour = static_cast<WORD>(stamp.hour);
    time.wMinute = static_cast<WORD>(stamp.minute);
    time.wSecond = static_cast<WORD>(stamp.second);
    return 0;
}

int32_t CDataSet::GetFACFlags(int32_t& flags)
{
    int64_t wide = 0;
    if (int32_t result = GetValue(zqdbcolFACFlags, wide); result != 0)
        return result;
    // Only the low 32 bits are kept: 0x100000003 becomes 3.
    flags = static_cast<int32_t>(wide);
    return 0;
}

int32_t CDataSet::IsOwnFile(int32_t& own)
{
    int16_t owner = 0;
    if (int32_t result = GetValue(zqdbcolRefUserID, owner); result != 0)
        return result;
    int32_t user = 0;
    if (int32_t result = GetDBAccessMap().GetUserID(&user); result != 0)
        return result;
    own = owner == user ? 1 : 0;
    return 0;
}

int32_t CDataSet::GetCategories(IZQDBCategoryList** out)
{
    int32_t id = 0;
    if (int32_t result = GetFileID(id); result != 0)
        return result;
    auto* list = new (std::nothrow) CCategoryListForFile(id);
    if (!list)
        return kResultOutOfMemory;
    // This reference holds the list during Execute. On success the caller gets a second one before
    // this one is released; after a failure the release here gives up the only one.
    list->AddRef();
    int32_t result = list->Execute(0);
    if (result == 0) {
        list->AddRef();
        *out = list;
    }
    list->Release();
    return result;
}

int32_t CDataSet::GetResolution(int32_t& horizontal, int32_t& vertical)
{
    if (int32_t result = GetValue(zqdbcolHRes, horizontal); result != 0)
        return result;
    return GetValue(zqdbcolVRes, vertical);
}

} // namespace zqdba
