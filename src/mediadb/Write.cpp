/*
 * Gathers the values of one media file through setters and writes them to the database in one run.
 * A run settles the file's volume, folder and name, finds or creates its row, records backup
 * relations, updates the row and last writes the picture and stream rows. These steps pass the
 * file id and their findings along in m_values, which is emptied after the run. Runs share one
 * transaction that stays open until Commit() or the destructor; a savepoint at the start of each
 * run lets a failed one be dropped without the earlier ones. The same values can also be applied
 * to all files that match a condition.
 */
#include "mediadb/Write.h"

#include "mediadb/BoundSql.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/HandleExceptionState.h"
#include "mediadb/Read.h"
#include "mediadb/SplitPath.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <new>

namespace zqdba {

namespace {

constexpr const char* kExecuteOrigin = "CWrite::Execute_intern";
constexpr const char* kFindOrigin = "CWrite::CreateOrFind";
// Characters of the file-name column.
constexpr size_t kMaxFileName = 252;

[[noreturn]] void Fail(const std::string& message, const char* origin, int32_t result = kResultBadArgument)
{
    throw CIBPPExtensionException(result, message, origin);
}

// The first characters of a UTF-8 text, never cutting one in two.
std::string FirstCharacters(const std::string& text, size_t characters)
{
    size_t end = 0;
    // Only bytes that begin a character are counted; continuation bytes (10xxxxxx) pass freely.
    // For "aé" and a limit of 1 the loop stops at the first byte of "é" and returns "a"; with a
    // limit of 2 all three bytes stay.
    for (size_t count = 0; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && count++ == characters)
            break;
    }
    return text.substr(0, end);
}

// An empty value is bound as NULL. Fields that can be set to NULL are optionals within optionals:
// the outer one says whether the column is written, the inner one what goes in.
SqlValue Bound(const std::optional<int64_t>& value) { return value ? SqlValue(*value) : SqlValue(); }

int64_t Now()
{
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined. The result
    // counts steps of 100 nanoseconds, the unit of all file times here.
    return (static_cast<int64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

// The columns of an information row that were set, each with its value.
using InformationItems = std::vector<std::pair<const char*, SqlValue>>;

// An unset value adds no column at all, so an update leaves the stored one as it is.
template <typename T>
void AddInformationItem(InformationItems& items, const char* column, const std::optional<T>& value)
{
    if (value)
        items.emplace_back(column, *value);
}

// The loop instrument or style lookup procedure takes the name and group.
template <typename Loop>
void AddLoopItem(CBoundSql& update, bool& any, const char* assignment, const std::optional<Loop>& loop)
{
    if (!loop)
        return;
    AddSetItem(update, any, assignment, loop->name, ",");
    // A missing group is bound as NULL. The two brackets close the procedure call and the
    // subselect that the assignment text opened.
    update.Bind(loop->group ? SqlValue(*loop->group) : SqlValue()) << "))";
}

// Where a path lies on disk: a share's path below the drive the share is
// mounted at now.
std::string DiskPath(const CSplitPath& split, const DirectoryKey& folder)
{
    // Only a share that is mounted now is translated. Any other path, and a share without a drive,
    // goes through the plain conversion of its full path.
    std::string root;
    if (split.IsUNC() && CVolumeManager::Get().GetRootByUNCName(folder.drive, root) == 0)
        return ToNativePath((root + split.GetDirectory() + split.GetFileName()).c_str());
    return ToNativePath(split.GetFullPath().c_str());
}

} // namespace

// Runs that were not committed are committed here, not dropped.
CWrite::~CWrite() { Finish(); }

// A null text is refused and leaves an earlier value standing.
int32_t CWrite::StoreText(std::optional<std::string>& field, const char* text)
{
    if (!text)
        return kResultFailed;
    field = text;
    return 0;
}

// The bit records that the column was captured; UpdateFiles() carries the collected bits into
// C_FACFlags. A null text sets neither the value nor the bit.
int32_t CWrite::StoreTag(std::optional<std::string>& field, const char* text, int32_t facBit)
{
    if (!text)
        return kResultFailed;
    field = text;
    m_values.facMask |= facBit;
    return 0;
}

// The name is required, while a null group is kept as absent and later bound as NULL.
int32_t CWrite::StoreLoop(std::optional<Loop>& field, const char* name, const char* group, int32_t facBit)
{
    if (!name)
        return kResultFailed;
    field = Loop{name, group ? std::optional<std::string>(group) : std::nullopt};
    m_values.facMask |= facBit;
    return 0;
}

// Bits add up over several calls: 1 and then 4 give 5. The mask counts as set even when the bits
// are 0.
int32_t CWrite::AddBits(std::optional<int32_t>& mask, int32_t bits)
{
    mask = mask.value_or(0) | bits;
    return 0;
}

int32_t CWrite::SetPath(const char* path)
{
    // A null path takes back an earlier one; a run without a file id then needs drive, directory
    // and file name set one by one.
    m_values.path = path ? std::optional<std::string>(path) : std::nullopt;
    return 0;
}

int32_t CWrite::SetLocation(int32_t location)
{
    const bool known = location >= zqdbvlLocalFixedHD && location <= zqdbvlNetworkDrive;
    // An unknown kind is stored as 0 rather than left unset. ResolveLocation() then refuses the
    // write instead of taking the kind from the disk.
    m_values.location = known ? location : 0;
    return known ? 0 : kResultBadArgument;
}

int32_t CWrite::SetFilesize(int64_t size)
{
    m_values.facMask |= zqdbfacFilesize;
    return Store(m_values.filesize, size);
}

// Sets no captured bit. The time serves for comparison with the stored one, and a difference makes
// the run treat the file as changed.
int32_t CWrite::SetLastWriteTime(const FILETIME* time)
{
    if (!time)
        return kResultBadArgument;
    return Store(m_values.lastWriteTime, (static_cast<int64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime);
}

int32_t CWrite::SetCreationTime(const FILETIME* time)
{
    if (!time)
        return kResultBadArgument;
    m_values.facMask |= zqdbfacCreationTime;
    return Store(m_values.creationTime, (static_cast<int64_t>(time->dwHighDateTime) << 32) | time->dwLowDateTime);
}

int32_t CWrite::SetComment(const char* comment)
{
    // Unlike the other text setters, null here also takes back the comment set before, together
    // with its captured bit.
    if (!comment) {
        m_values.comment.reset();
        m_values.facMask &= ~zqdbfacComment;
        return kResultFailed;
    }
    // Bound as a parameter, the comment needs no doubled quotes: the cut
    // only has to keep whole characters.
    m_values.comment = FirstCharacters(comment, kMaxCommentCharacters);
    m_values.facMask |= zqdbfacComment;
    return 0;
}

int32_t CWrite::SetTrackNr(uint16_t track)
{
    m_values.facMask |= zqdbfacTrackNr;
    return Store(m_values.trackNr, track);
}

int32_t CWrite::SetMediaCreationTime(const SYSTEMTIME* time)
{
    if (!time) {
        // The inner optional is empty but the outer one is set, so the column is written as NULL.
        // Resetting the field would leave the column untouched.
        m_values.mediaCreationTime = std::optional<int64_t>();
        return 0;
    }
    const SYSTEMTIME& t = *time;
    // The limits keep each part within its digits in the packed number. The day is checked against
    // 31 for every month.
    if (t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 || t.wDay > 31 || t.wHour > 23 ||
        t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999 || t.wDayOfWeek > 6)
        return kResultBadArgument;
    // The parts are strung together as decimal digits, so later times give larger numbers.
    // 2024-03-05 14:30:15.250, a Tuesday (2), becomes 20240305143015, then 20240305143015250 and
    // finally 202403051430152502. Year 9999 still fits, as 18 digits stay below the 64-bit limit.
    int64_t packed = t.wYear;
    for (int field : {t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond})
        packed = packed * 100 + field;
    m_values.mediaCreationTime = (packed * 1000 + t.wMilliseconds) * 10 + t.wDayOfWeek;
    m_values.facMask |= zqdbfacMediaCreationTm;
    return 0;
}

int32_t CWrite::SetUserRating(const uint8_t* rating)
{
    // A null rating is a value too: it writes NULL into the column.
    m_values.userRating = rating ? std::optional<int64_t>(*rating) : std::nullopt;
    return 0;
}

int32_t CWrite::SetFACFlags(int32_t bits)
{
    m_values.facMask |= bits;
    return 0;
}

int32_t CWrite::SetLocAudioID(const int64_t* id)
{
    // Null writes NULL into the column and puts the captured bit among those to clear, so value
    // and bit change together.
    m_values.locAudioId = id ? std::optional<int64_t>(*id) : std::nullopt;
    (id ? m_values.facMask : m_values.facClearMask) |= zqdbfacLocAudioID;
    return 0;
}

// Asking for the visual part makes the find step look for a T_VisualInfo row and
// WriteInformation() write one.
int32_t CWrite::SetResolution(int32_t horizontal, int32_t vertical)
{
    m_values.hRes = horizontal;
    m_values.vRes = vertical;
    m_values.visualRequested = true;
    m_values.facMask |= zqdbfacHRes | zqdbfacVRes;
    return 0;
}

int32_t CWrite::SetAspectRatio(float ratio)
{
    m_values.aspectRatio = ratio;
    m_values.visualRequested = true;
    m_values.facMask |= zqdbfacAspectRatio;
    return 0;
}

int32_t CWrite::SetBackupOf(const char* path, int32_t backupSwitch)
{
    m_values.backupOf = path ? std::optional<std::string>(path) : std::nullopt;
    m_values.backupSwitch = backupSwitch;
    return 0;
}

int32_t CWrite::UpdateBackupTime()
{
    m_values.backupTimeRequested = true;
    return 0;
}

// Gives the id of the last run, kept by ResetValues(). After a failed write by path there is none,
// because the id found during the run is dropped with it.
int32_t CWrite::GetFileID(int32_t& id)
{
    if (!m_resultFileId)
        return kResultFailed;
    id = *m_resultFileId;
    return 0;
}

int32_t CWrite::Reset()
{
    // The order matters: ResetValues() passes on the current file id as a result, and that must be
    // forgotten as well.
    ResetValues();
    m_resultFileId.reset();
    return 0;
}

// The id has to be saved before the values go. The meta data source lies outside the values and
// stays in force for later runs.
void CWrite::ResetValues()
{
    m_resultFileId = m_values.fileId;
    m_values = Values{};
}

// Both objects are reused while they exist, which is what joins several runs into one transaction.
// The statement belongs to the transaction, so they have to be dropped together.
void CWrite::EnsureTransaction()
{
    IBPP::Database database = ThreadDatabase();
    if (!m_transaction)
        m_transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
    if (!m_statement)
        m_statement = IBPP::StatementFactory(database, m_transaction);
}

// Repeats a run as long as the exception handler returns 1 and retries are left. Success and final
// failure both empty the values, so the next run starts from nothing.
int32_t CWrite::Execute()
{
    CHandleExceptionState state;
    for (;;) {
        // A failed run is repeated whole from what the caller set.
        const Values asSet = m_values;
        try {
            EnsureTransaction();
            // Set anew by each run, so that a rollback to it undoes this run alone.
            m_statement->Execute("SAVEPOINT ZQDB_WRITE");
            ExecuteOnce();
            ResetValues();
            return 0;
        } catch (const IBPP::Exception& exception) {
            FinishFailedRun();
            // The failed attempt may have filled in the location and file id or dropped the backup
            // path; a repeat must not build on what was rolled back.
            m_values = asSet;
            if (HandleDBException(exception, state) != 1 || !state.CountRetry()) {
                ResetValues();
                // A negative result from the handler is passed on; without one the caller still
                // gets a failure.
                return state.result < 0 ? state.result : kResultFailed;
            }
        }
    }
}

// Undoes the failed run but commits what earlier runs wrote in the same transaction, then gives up
// both objects so that the next attempt starts with new ones.
void CWrite::FinishFailedRun()
{
    try {
        if (m_transaction && m_transaction->Started()) {
            if (m_statement)
                m_statement->Execute("ROLLBACK TO SAVEPOINT ZQDB_WRITE");
            m_transaction->Commit();
        }
    } catch (const IBPP::Exception& exception) {
        DBTrace(1,
                std::string("CWrite: what the failed write began could not be dropped: ") + exception.ErrorMessage());
        // If even that fails, the whole transaction is rolled back, earlier runs included. A
        // further exception is swallowed, as the objects are dropped below anyway.
        try {
            if (m_transaction && m_transaction->Started())
                m_transaction->Rollback();
        } catch (const IBPP::Exception&) {
        }
    }
    // The statement goes first because it was made on the transaction.
    m_statement.reset();
    m_transaction.reset();
}

void CWrite::Finish()
{
    CHandleExceptionState state;
    // A successful commit resets the transaction, which ends the loop; a failed one leaves it set
    // for another try.
    while (m_transaction) {
        try {
            m_statement.reset();
            if (m_transaction->Started())
                m_transaction->Commit();
            m_transaction.reset();
        } catch (const IBPP::Exception& exception) {
            DBTrace(1, std::string("CWrite::~CWrite() execption while commit! %s") + exception.Origin() + " :" +
                           exception.ErrorMessage());
            if (HandleDBException(exception, state) != 1 || !state.CountRetry()) {
                m_transaction.reset(); // rolls back
                return;
            }
        }
    }
}

int32_t CWrite::Commit()
{
    // With no transaction begun there is nothing to commit, and 3 tells the caller so without
    // being an error.
    if (!m_transaction)
        return 3;
    return WithRetries([this] {
        m_transaction->Commit();
        // Started again at once, since EnsureTransaction() looks only at whether the object exists
        // and would take an ended transaction for a usable one.
        m_transaction->Start();
        return 0;
    });
}

// The order is fixed. The steps after CreateOrFind() need the file id it settles, and the backup
// step must come before the information rows because it can change which of them exist.
void CWrite::ExecuteOnce()
{
    if (m_values.backupSwitch)
        AddBits(m_values.fileFlagsToSet, zqdbffBackup);
    // A caller who names the file by id needs no path, volume or folder, so none of them is
    // checked.
    if (!m_values.fileId)
        ResolveLocation();
    CreateOrFind();
    CheckBackupInformation();
    UpdateFiles();
    WriteInformation();
}

void CWrite::ResolveLocation()
{
    Values& v = m_values;
    // The path counts only when one of the three parts is missing, and then it replaces all three,
    // including those the caller set.
    if (!v.drive || !v.directory || !v.fileName) {
        if (!v.path || v.path->empty())
            Fail("no valid path!", kExecuteOrigin);
        CSplitPath split(*v.path);
        DirectoryKey folder;
        // Zero means that the volume facts in the key can be used; the drive and directory are
        // taken over in either case.
        const int32_t known = DirectoryKeyOfPath(split.GetFolder(), folder);
        v.drive = folder.drive;
        v.directory = folder.directory;
        v.fileName = split.GetFileName();
        if (split.GetExtension().empty())
            Fail(*v.path, "CWrite::Execute_intern - no extension: ");
        // The disk is asked only if a fact is missing, the directory type is unset or 0, and the
        // location is unset or a local kind. The default 1 lets an unset location pass, while one
        // set to network drive keeps the file from being touched.
        const bool askDisk = (!v.volumeName || !v.fileSystemName || !v.location || !v.serial || !v.lastWriteTime ||
                              !v.directoryType) &&
                             v.directoryType.value_or(0) == 0 && v.location.value_or(1) >= zqdbvlLocalFixedHD &&
                             v.location.value_or(1) <= zqdbvlLocalCDROM;
        if (askDisk) {
            struct stat file {};
            if (stat(DiskPath(split, folder).c_str(), &file) == 0) {
                // A time set by the caller takes precedence over the one on disk.
                if (!v.lastWriteTime)
                    v.lastWriteTime = static_cast<int64_t>(
                        UnixTimeToFileTimeTicks(file.st_mtim.tv_sec, static_cast<uint32_t>(file.st_mtim.tv_nsec)));
                v.directoryType = 0;
                // The four volume facts are replaced as a set, so that values given by the caller
                // never mix with those of another volume. If the volume is unknown, the checks
                // further down refuse whatever is still missing.
                if (known == 0) {
                    v.location = folder.location;
                    v.volumeName = folder.volumeName;
                    v.fileSystemName = folder.fileSystemName;
                    // Serials are kept as signed numbers: 0x80000001 is stored as -2147483647, and
                    // the cast back when a folder key is built restores it.
                    v.serial = static_cast<int32_t>(folder.serial);
                } else {
                    DBTrace(2, "CWrite::Execute_intern could not get volume info for: " + folder.drive);
                }
            } else {
                DBTrace(3, "CWrite::Execute_intern could not find file: " + *v.path);
                const bool gone = errno == ENOENT || errno == ENOTDIR;
                // The mark is set only when the caller stated neither directory type nor location.
                // The run itself is still refused below, as the directory type stays unset.
                if (gone && !v.directoryType && !v.location && known == 0)
                    MarkMissing(folder, *v.fileName);
            }
        }
    }
    // A network file named by the parts of a mapped drive is kept under its share.
    const bool lettered = v.drive && v.drive->size() == 2 && (*v.drive)[1] == ':';
    const bool mountPoint = v.drive && StartsWith(*v.drive, "/") && !IsUncPath(*v.drive);
    if (v.location == zqdbvlNetworkDrive && (lettered || mountPoint)) {
        std::string share;
        // With the share name in place of the drive, a file has one row whichever letter or mount
        // point it was reached through.
        if (!CVolumeManager::Get().GetUNCName(v.drive->c_str(), share))
            Fail("could not get UNC path for drive", kExecuteOrigin);
        v.drive = share;
    }
    // From here on the later steps read these fields without testing them, so each one must be
    // present.
    if (!v.volumeName)
        Fail("missing volume name", kExecuteOrigin);
    if (!v.fileSystemName)
        Fail("missing filesystem name", kExecuteOrigin);
    if (!v.location || *v.location == 0)
        Fail("missing location id", kExecuteOrigin);
    if (!v.serial)
        Fail("missing volume nr", kExecuteOrigin);
    if (!v.directoryType)
        Fail("missing directory type", kExecuteOrigin);
    // A longer text would be cut by its column and then match other rows.
    if (CharacterCount(*v.fileName) > kMaxFileName || CharacterCount(*v.directory) > kMaxDirectoryText ||
        CharacterCount(*v.drive) > kMaxVolumeText || CharacterCount(*v.volumeName) > kMaxVolumeText ||
        CharacterCount(*v.fileSystemName) > kMaxVolumeText)
        Fail("path-Component too long: " + *v.drive + *v.directory + *v.fileName, kExecuteOrigin);
}

// Sets the missing flag on the row of a file that is no longer on disk. Without such a row the
// update matches nothing.
void CWrite::MarkMissing(const DirectoryKey& folder, const std::string& fileName)
{
    // Kept whatever becomes of the write, so committed on its own.
    IBPP::Database database = ThreadDatabase();
    IBPP::Transaction transaction = StartTransaction(database, IBPP::amWrite, IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    // The new bit is joined to the stored flags, so the others survive.
    CBoundSql mark("UPDATE T_Files SET C_FileFlags=bin_or(C_FileFlags,");
    mark.Bind(int64_t{zqdbffMissing}) << ") WHERE C_RefFilenameID=(SELECT C_FilenameID FROM T_Filename WHERE "
                                         "C_Filename=";
    mark.Bind(fileName) << ") AND C_RefDirectoryID=(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=";
    mark.Bind(folder.directory) << " AND C_RefVolumeID=(SELECT C_VolumeID FROM T_Volume WHERE C_Location=";
    mark.Bind(int64_t{folder.location});
    // A network volume is told apart by its share name and a local one by its serial; the find
    // query makes the same choice.
    if (folder.location == zqdbvlNetworkDrive)
        mark << " AND C_Drive=", mark.Bind(folder.drive);
    else
        mark << " AND C_VolumeSerial=", mark.Bind(int64_t{static_cast<int32_t>(folder.serial)});
    mark << "))";
    mark.Run(*statement, "CWrite::Execute_intern ");
    // Released before the commit, as it belongs to this transaction.
    statement.reset();
    transaction->Commit();
}

// The texts start with a comma and so must follow at least one column. Columns, joins and
// ReadInformationRows() test the same two switches in the same order and have to be changed
// together.
std::string CWrite::InformationColumns() const
{
    return std::string(m_values.visualRequested ? ",T_VisualInfo.C_RefFileID" : "") +
           (m_values.streamRequested ? ",T_StreamInfo.C_RefFileID" : "");
}

std::string CWrite::InformationJoins() const
{
    return std::string(m_values.visualRequested ? " LEFT JOIN T_VisualInfo ON T_VisualInfo.C_RefFileID=C_FileID" : "") +
           (m_values.streamRequested ? " LEFT JOIN T_StreamInfo ON T_StreamInfo.C_RefFileID=C_FileID" : "");
}

// The joins keep a file without an information row and give NULL for its key, which is how a
// missing row shows. Starting at column 6 with both parts requested, visual is 6 and stream 7;
// with stream alone it is 6.
void CWrite::ReadInformationRows(int firstColumn)
{
    Values& v = m_values;
    if (v.visualRequested)
        v.visualRowExists = !m_statement->IsNull(firstColumn++);
    if (v.streamRequested)
        v.streamRowExists = !m_statement->IsNull(firstColumn);
}

void CWrite::CreateOrFind()
{
    // Cleared first because the queries below may be skipped or find no row, and each flag must
    // then read as false.
    m_values.fileChanged = m_values.visualRowExists = m_values.streamRowExists = false;
    if (m_values.fileId)
        FindByFileId();
    else
        FindByPath();
}

void CWrite::FindByFileId()
{
    Values& v = m_values;
    // The row is read only when something depends on it: the time to detect a change, or the
    // information rows to choose between update and insert.
    if (v.lastWriteTime || v.visualRequested || v.streamRequested) {
        CBoundSql query("SELECT C_LastWriteTime" + InformationColumns() + " FROM T_Files" + InformationJoins() +
                        " WHERE C_FileID=");
        query.Bind(int64_t{*v.fileId});
        query.Run(*m_statement, "CWrite::CreateOrFind  ");
        int64_t stored = 0;
        if (m_statement->Fetch()) {
            // A stored NULL time is not counted as a change.
            if (v.lastWriteTime && !m_statement->Get(1, stored))
                v.fileChanged = stored != *v.lastWriteTime;
            ReadInformationRows(2);
        }
    }
    WriteDirFlags(false, *v.fileId);
}

// One query walks from the volume to the folder to the file with outer joins, so the empty columns
// tell how much has to be created. A known volume and folder with a new file, for example, give
// the first two ids and NULL for the file.
void CWrite::FindByPath()
{
    Values& v = m_values;
    const bool network = *v.location == zqdbvlNetworkDrive;
    CBoundSql query("SELECT C_VolumeID,C_DirectoryID,C_DirectoryFlags,C_FileID,C_LastWriteTime" + InformationColumns() +
                    " FROM T_Volume LEFT JOIN T_Directory ON (C_VolumeID=C_RefVolumeID AND C_Directory=");
    query.Bind(*v.directory) << ") LEFT JOIN T_Files ON (C_RefDirectoryID=C_DirectoryID AND C_RefFilenameID=(SELECT "
                                "C_FilenameID FROM T_Filename WHERE C_Filename=";
    query.Bind(*v.fileName) << "))" << InformationJoins() << " WHERE C_DirectoryType=";
    query.Bind(int64_t{*v.directoryType}) << " AND C_Location=";
    query.Bind(int64_t{*v.location});
    if (network)
        query << " AND C_Drive=", query.Bind(*v.drive);
    else
        query << " AND C_VolumeSerial=", query.Bind(int64_t{*v.serial});
    query.Run(*m_statement, "CWrite::CreateOrFind  ");
    std::optional<int32_t> directoryId, fileId;
    int32_t flags = 0;
    if (m_statement->Fetch()) {
        int32_t value = 0;
        if (!m_statement->Get(2, value))
            directoryId = value;
        // Flags that are NULL, as when the folder has no row yet, count as none set.
        if (m_statement->Get(3, flags))
            flags = 0;
        if (!m_statement->Get(4, value))
            fileId = value;
        int64_t stored = 0;
        if (fileId && !m_statement->Get(5, stored) && v.lastWriteTime && stored != *v.lastWriteTime) {
            v.fileChanged = true;
            // An older time is only traced; the write goes on and replaces the newer one.
            if (*v.lastWriteTime < stored)
                DBTrace(3, "ZQDBA tries to write on older date than still in DB");
        }
        ReadInformationRows(6);
    }
    // Tested before anything is written. The stored flag decides, even if this run asks for it to
    // be cleared.
    if (flags & zqdbdfExcluded)
        Fail("parent directory is excluded from DB!", "CDBDirectory::Commit", kResultParentExcluded);
    if (directoryId)
        WriteDirFlags(true, *directoryId);
    // The row exists, so UpdateFiles() does the rest; what follows only creates.
    if (fileId) {
        v.fileId = fileId;
        return;
    }
    if (!directoryId) {
        // The folder is entered with the same statement, hence inside this run's transaction and
        // savepoint.
        DirectoryKey key{*v.directory,  *v.directoryType,  *v.drive,
                         *v.volumeName, *v.fileSystemName, static_cast<uint32_t>(*v.serial),
                         *v.location};
        CReference<CDBDirectory> directory(new CDBDirectory(key, *m_statement));
        directory->SetFlags(v.directoryFlagsToSet.value_or(0));
        directory->ClearFlags(v.directoryFlagsToClear.value_or(0));
        int32_t id = -1;
        if (directory->GetResult() < 0 || directory->GetDirectoryID_insert(id, *m_statement) < 0 || id < 0)
            Fail("could not insert dir!", kFindOrigin);
        if (directory->InDatabase() && (v.directoryFlagsToSet || v.directoryFlagsToClear))
            directory->Commit(*m_statement);
        directoryId = id;
    }
    // The row starts with only its keys and time, and zero for both flag columns; UpdateFiles()
    // fills in the other columns. RETURNING hands back the generated id without a second query.
    CBoundSql insert(
        "INSERT INTO T_Files(C_FileID,C_RefFilenameID,C_RefDirectoryID,C_LastWriteTime,C_FACFlags,"
        "C_FileFlags) VALUES((SELECT GEN_ID(G_PrimFileID,1) FROM RDB$DATABASE),(SELECT result FROM "
        "SP_GET_FILENAMEID2(");
    insert.Bind(*v.fileName) << ")),";
    insert.Bind(int64_t{*directoryId}) << ",";
    insert.Bind(Bound(v.lastWriteTime)) << ",0,0) RETURNING C_FileID";
    insert.Run(*m_statement, "CWrite::CreateOrFind : ");
    int32_t id = 0;
    if (m_statement->Get(1, id))
        Fail("no FileID after insertion!", kFindOrigin);
    v.fileId = id;
    // A new row counts as changed, so its captured flags are set outright instead of being merged.
    v.fileChanged = true;
}

void CWrite::WriteDirFlags(bool byDirectoryId, int32_t id)
{
    CBoundSql update("UPDATE T_Directory SET ");
    bool any = false;
    AddFlagsItem(update, any, "C_DirectoryFlags", m_values.directoryFlagsToSet.value_or(0),
                 m_values.directoryFlagsToClear.value_or(0));
    // With no flags to set or clear the text has no assignment, and no statement is sent.
    if (!any)
        return;
    // When only the file is known, its folder is found through a subselect, whose bracket is
    // closed after the id.
    update << (byDirectoryId ? " WHERE C_DirectoryID="
                             : " WHERE C_DirectoryID=(SELECT C_RefDirectoryID FROM T_Files "
                               "WHERE C_FileID=");
    update.Bind(int64_t{id}) << (byDirectoryId ? "" : ")");
    update.Run(*m_statement, "CWrite::WriteDirFlags  ");
}

// Holds the columns that may take one value for many files, which is why both UpdateFiles() and
// ExecuteToAllMatchingFiles() use it.
void CWrite::AddSharedItems(CBoundSql& update, bool& any) const
{
    const Values& v = m_values;
    // The count is added to the stored one, not put in its place: a stored 5 and a value of 2 give
    // 7.
    if (v.usageCount)
        AddSetItem(update, any, "C_UsageCounter=C_UsageCounter+", int64_t{*v.usageCount});
    if (v.userRating)
        AddSetItem(update, any, "C_UserRating=", Bound(*v.userRating));
    AddFlagsItem(update, any, "C_FileFlags", v.fileFlagsToSet.value_or(0), v.fileFlagsToClear.value_or(0));
    // The row keeps only the ids of genre, artist and album; the procedures turn each name into
    // its id within the same update.
    if (v.genre)
        AddSetItem(update, any, "C_RefGenreID=(SELECT RESULT FROM SP_GET_GENREID(", *v.genre, "))");
    if (v.artist)
        AddSetItem(update, any, "C_RefArtistID=(SELECT RESULT FROM SP_GET_ARTISTID(", *v.artist, "))");
    if (v.album)
        AddSetItem(update, any, "C_RefAlbumID=(SELECT RESULT FROM SP_GET_ALBUMID(", *v.album, "))");
    AddLoopItem(update, any, "C_RefSPInstrID=(SELECT LocInstrID FROM SP_GET_SPINSTRID(", v.loopInstrument);
    AddLoopItem(update, any, "C_RefSPStyleID=(SELECT LocStyleID FROM SP_GET_SPSTYLEID(", v.loopStyle);
    if (v.mediaCreationTime)
        AddSetItem(update, any, "C_MediaCreationTm=", Bound(*v.mediaCreationTime));
    if (v.comment)
        AddSetItem(update, any, "C_Comment=", *v.comment);
}

void CWrite::UpdateFiles()
{
    const Values& v = m_values;
    CBoundSql update("UPDATE T_Files SET ");
    bool any = false;
    if (v.lastWriteTime)
        AddSetItem(update, any, "C_LastWriteTime=", *v.lastWriteTime);
    if (v.creationTime)
        AddSetItem(update, any, "C_CreationTime=", *v.creationTime);
    if (v.filesize)
        AddSetItem(update, any, "C_Filesize=", *v.filesize);
    if (v.title)
        AddSetItem(update, any, "C_Title=", *v.title);
    if (v.userSort)
        AddSetItem(update, any, "C_UserSort=", int64_t{*v.userSort});
    if (v.trackNr)
        AddSetItem(update, any, "C_TrackNr=", int64_t{*v.trackNr});
    AddSharedItems(update, any);
    // A file changed on disk starts its captured columns again.
    if (v.fileChanged)
        AddSetItem(update, any, "C_FACFlags=", int64_t{v.facMask & ~v.facClearMask});
    else
        AddFlagsItem(update, any, "C_FACFlags", v.facMask, v.facClearMask);
    // Tags written without a named source set the source column to 0, so it does not go on naming
    // the source of the old tags. A source that was set is written even without tags.
    const bool tagsWritten = v.title || v.artist || v.album || v.comment || v.trackNr || v.mediaCreationTime || v.genre;
    if (m_metaDataSource || tagsWritten)
        AddSetItem(update, any, "C_MetaDataSource=", int64_t{m_metaDataSource.value_or(0)});
    // Three cases: unset leaves the column alone, false writes NULL, and true writes the id of the
    // current user or fails the run if there is none.
    if (v.currentUser) {
        int32_t user = 0;
        if (*v.currentUser && GetDBAccessMap().GetUserID(&user) != 0)
            Fail("no current user!", kExecuteOrigin, kResultFailed);
        AddSetItem(update, any, "C_RefUserID=", *v.currentUser ? SqlValue(int64_t{user}) : SqlValue());
    }
    if (v.locAudioId)
        AddSetItem(update, any, "C_LocAudioID=", Bound(*v.locAudioId));
    // A run that only names its file has nothing to assign, and an update without assignments
    // would not be valid SQL.
    if (!any)
        return;
    update << " WHERE C_FileID=";
    update.Bind(int64_t{*v.fileId});
    update.Run(*m_statement, "CWrite :  ");
}

// Records which file this one is a backup of and, if asked, when the backup was made. The
// original's folder is entered in the database if it is not there yet.
void CWrite::CheckBackupInformation()
{
    Values& v = m_values;
    if (v.backupOf) {
        const int64_t backupTime = v.backupSwitch ? 0 : Now();
        const CSplitPath original(*v.backupOf);
        DirectoryKey folder;
        int32_t directoryId = -1;
        if (DirectoryKeyOfPath(original.GetFolder(), folder) == 0) {
            CReference<CDBDirectory> directory(new CDBDirectory(folder, *m_statement));
            if (directory->GetResult() < 0 || directory->GetDirectoryID_insert(directoryId, *m_statement) < 0)
                directoryId = -1;
        }
        // Without the original's folder the relation is left out.
        if (directoryId >= 0) {
            struct stat file {};
            // An original missing from disk fails the whole run, whereas an unusable folder merely
            // skips the relation.
            if (stat(DiskPath(original, folder).c_str(), &file) != 0)
                Fail("could not find original file for backupinfo!", kExecuteOrigin);
            const auto lastWrite = static_cast<int64_t>(
                UnixTimeToFileTimeTicks(file.st_mtim.tv_sec, static_cast<uint32_t>(file.st_mtim.tv_nsec)));
            CBoundSql call("EXECUTE PROCEDURE SP_SET_BACKUP_OF(");
            call.Bind(int64_t{*v.fileId}) << ",";
            call.Bind(original.GetFileName()) << ",";
            call.Bind(int64_t{directoryId}) << ",";
            call.Bind(lastWrite) << ",";
            call.Bind(backupTime) << ")";
            call.Run(*m_statement, "CWrite::CheckBackupInformation");
            v.backupOf.reset();
            // The procedure copies the original's information rows.
            if (v.visualRequested || v.streamRequested) {
                // The earlier findings no longer hold: a row the procedure created would otherwise
                // meet a second insert. The file id takes column 1 here, so the information
                // columns start at 2.
                v.visualRowExists = v.streamRowExists = false;
                CBoundSql query("SELECT C_FileID" + InformationColumns() + " FROM T_Files" + InformationJoins() +
                                " WHERE C_FileID=");
                query.Bind(int64_t{*v.fileId});
                query.Run(*m_statement, "CWrite::CheckBackupInformation");
                if (m_statement->Fetch())
                    ReadInformationRows(2);
            }
        }
    }
    if (v.backupTimeRequested) {
        const int64_t now = Now();
        // The lookup decides between stamping the existing backup row and creating one, so a
        // repeated request does not add a second row.
        CBoundSql query("SELECT C_RefFileID FROM T_BackupInfo WHERE C_RefFileID=");
        query.Bind(int64_t{*v.fileId});
        query.Run(*m_statement, "CWrite::CheckBackupInformation");
        CBoundSql stamp;
        if (m_statement->Fetch()) {
            stamp << "UPDATE T_BackupInfo SET C_BackupTime=";
            stamp.Bind(now) << " WHERE C_RefFileID=";
            stamp.Bind(int64_t{*v.fileId});
        } else {
            // File name and folder ids are copied from the file's own row by the same statement.
            stamp << "INSERT INTO T_BackupInfo (C_RefFileID,C_BackupTime,C_FilenameID,C_DirectoryID) SELECT C_FileID,";
            stamp.Bind(now) << ",C_RefFilenameID,C_RefDirectoryID FROM T_Files WHERE C_FileID=";
            stamp.Bind(int64_t{*v.fileId});
        }
        stamp.Run(*m_statement, "CWrite::CheckBackupInformation ");
        v.backupSwitch = 0;
    }
}

void CWrite::CheckStreamMarkers() const
{
    const Values& v = m_values;
    // The table lists the markers in the order they must have along the stream: start, in, out,
    // end. Equal neighbours are allowed.
    const std::pair<const std::optional<int64_t>&, const char*> walk[] = {{v.streamStart, "invalid streamstart"},
                                                                          {v.inMarker, "invalid in marker"},
                                                                          {v.outMarker, "invalid out marker"},
                                                                          {v.streamEnd, "invalid streamend marker"}};
    // Starting from 0 also refuses a negative marker. An unset one is skipped and the next is
    // measured against the last one set: start 100, no in marker and out 50 fail with the message
    // of the out marker.
    int64_t last = 0;
    for (const auto& [marker, message] : walk) {
        if (!marker)
            continue;
        if (*marker < last)
            Fail(message, kExecuteOrigin);
        last = *marker;
    }
    // The furthest marker set must lie within the stream, whichever one it is: an out marker of
    // 900 fails for a length of 800. Without a length there is no upper limit.
    if (last > v.streamLength.value_or(std::numeric_limits<int64_t>::max()))
        Fail("invalid streamend marker", kExecuteOrigin);
}

// Whether to update or insert was settled by the find step, or by the backup step after it.
void CWrite::WriteInformationRow(const char* table, bool exists, const InformationItems& items)
{
    CBoundSql write;
    bool any = false;
    if (exists) {
        write << "UPDATE " << table << " SET ";
        for (const auto& [column, value] : items)
            AddSetItem(write, any, (std::string(column) + "=").c_str(), value);
        write << " WHERE C_RefFileID=";
        write.Bind(int64_t{*m_values.fileId});
    } else {
        // Names and values come from the same list in the same order, which is what pairs them.
        // With two items the columns are C_RefFileID, C_HRes, C_VRes and the values follow the
        // file id likewise.
        write << "INSERT INTO " << table << "(C_RefFileID";
        for (const auto& item : items)
            write << "," << item.first;
        write << ") VALUES (";
        write.Bind(int64_t{*m_values.fileId});
        for (const auto& item : items)
            write << ",", write.Bind(item.second);
        write << ")";
    }
    write.Run(*m_statement, "CWrite::WriteInformation  ");
}

void CWrite::WriteInformation()
{
    const Values& v = m_values;
    if (v.visualRequested) {
        InformationItems items;
        AddInformationItem(items, "C_HRes", v.hRes);
        AddInformationItem(items, "C_VRes", v.vRes);
        AddInformationItem(items, "C_AspectRatio", v.aspectRatio);
        WriteInformationRow("T_VisualInfo", v.visualRowExists, items);
    }
    if (v.streamRequested) {
        // Only markers set in this run are compared; those already stored are not read.
        CheckStreamMarkers();
        InformationItems items;
        AddInformationItem(items, "C_Streamlen", v.streamLength);
        AddInformationItem(items, "C_Bitrate", v.bitrate);
        AddInformationItem(items, "C_BitrateType", v.bitrateType);
        AddInformationItem(items, "C_StreamStart", v.streamStart);
        AddInformationItem(items, "C_StreamEnd", v.streamEnd);
        AddInformationItem(items, "C_Tempo", v.tempo);
        AddInformationItem(items, "C_AutoLoudness", v.autoLoudness);
        AddInformationItem(items, "C_InMarker", v.inMarker);
        AddInformationItem(items, "C_OutMarker", v.outMarker);
        WriteInformationRow("T_StreamInfo", v.streamRowExists, items);
    }
    // The base file is passed as directory text and file name, with this file's id as the one to
    // link.
    if (v.hardLinkBase) {
        const CSplitPath base(*v.hardLinkBase);
        DirectoryKey folder;
        DirectoryKeyOfPath(base.GetFolder(), folder);
        CBoundSql link("EXECUTE PROCEDURE SP_LINK_HARD(");
        link.Bind(folder.directory) << ",";
        link.Bind(base.GetFileName()) << ",";
        link.Bind(int64_t{*v.fileId}) << ")";
        link.Run(*m_statement, "CWrite::WriteInformation");
    }
}

int32_t CWrite::ExecuteToAllMatchingFiles(IZQDBCondition* condition)
{
    // Only the module's own conditions can supply their SQL text. The cast yields null for a
    // foreign object and for a null argument, and both are refused with the gathered values kept.
    auto* own = dynamic_cast<CBaseCondition*>(condition);
    if (!own)
        return kResultBadArgument;
    const Values& v = m_values;
    int32_t result = WithRetries([&] {
        // These columns describe a single file, and one value for all matching rows would
        // overwrite them alike.
        if (v.lastWriteTime || v.creationTime || v.filesize || v.title || v.userSort || v.trackNr)
            Fail("file individual column!", "CWrite::ExecuteToAllMatchingFiles");
        CBoundSql update("UPDATE T_Files SET ");
        bool any = false;
        AddSharedItems(update, any);
        // Tested before the captured flags are added, so flags alone do not count as something to
        // set.
        if (!any)
            Fail("nothing to set!", "CWrite::ExecuteToAllMatchingFiles");
        AddFlagsItem(update, any, "C_FACFlags", v.facMask, v.facClearMask);
        std::string text;
        own->GetText(text);
        update << " WHERE (" << text << ")";
        // Asked for within the retried part, so that each attempt makes sure it has a transaction
        // and a statement.
        EnsureTransaction();
        update.Run(*m_statement, "CWrite::ExecuteToAllMatchingFiles_intern ");
        return 0;
    });
    // The values are spent whether the update succeeded or not, as after Execute().
    ResetValues();
    return result;
}

int32_t CreateWrite(IZQDBWrite** out)
{
    // Allocation without exceptions lets a lack of memory come back as a result code, with the
    // output set to null.
    auto* write = new (std::nothrow) CWrite;
    *out = write;
    if (!write)
        return kResultOutOfMemory;
    // This reference belongs to the caller, who has to release it.
    write->AddRef();
    return 0;
}

} // namespace zqdba
