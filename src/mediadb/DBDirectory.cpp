#include "mediadb/DBDirectory.h"

#include "mediadb/BoundSql.h"
#include "mediadb/Conditions.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DBTrace.h"
#include "mediadb/Read.h"
#include "mediadb/VolumeManager.h"
#include "platform/mmio/FileSystem.h"

#include <algorithm>
#include <new>
#include <vector>

namespace zqdba {

namespace {

constexpr const char* kOrigin = "CDBDirectory::Commit";
bool IsLocalLocation(int32_t location) { return location >= zqdbvlLocalFixedHD && location <= zqdbvlLocalCDROM; }

// "//server/share/" or "host:/export/".
bool IsShareName(const std::string& drive)
{
    if (drive.size() <= 5 || drive.back() != '/')
        return false;
    if (StartsWith(drive, "//"))
        return std::count(drive.begin(), drive.end(), '/') == 4 && drive.find("//", 2) == std::string::npos;
    size_t colon = drive.find(":/");
    return colon != std::string::npos && colon > 0 && drive.find('/') == colon + 1;
}

// A local drive is a mapped letter or a mount point.
bool IsLocalDrive(const std::string& drive) { return (drive.size() == 2 && drive[1] == ':') || StartsWith(drive, "/"); }

// "/" and what follows the root, ending with "/".
std::string DirectoryTextBelow(const std::string& below)
{
    std::string text = CSplitPath(below).GetFullPath();
    text.erase(0, text.find_first_not_of('/'));
    text.insert(text.begin(), '/');
    AddTrailingSeparator(text);
    return text;
}

void FailCommit(int32_t result, const std::string& message) { throw CIBPPExtensionException(result, message, kOrigin); }

void AddName(std::string& names, const std::string& name)
{
    if (names.empty())
        names = name;
    else if (names.find(name) == std::string::npos)
        names += ", " + name;
}

} // namespace

std::string ParentDirectoryText(const std::string& directory)
{
    std::string parent = directory;
    StripTrailingBackslashes(parent);
    size_t last = parent.find_last_of('/');
    if (last == std::string::npos)
        return {};
    parent.erase(last + 1);
    return parent;
}

const char* CDBDirectory::DirectorySelect()
{
    return "SELECT D.C_Directory,C_Drive,C_VolumeName,C_VolumeSerial,C_FilesystemName,C_Location,D.C_DirectoryType,"
           "D.C_DirectoryFlags,D.C_DirectoryID,D.C_RefVolumeID,D.C_FolderCreationTm,D.C_RefDirUserID,C_User FROM "
           "T_Directory D LEFT JOIN T_Volume ON D.C_RefVolumeID=T_Volume.C_VolumeID LEFT JOIN T_User ON "
           "D.C_RefDirUSerID=T_User.C_UserID";
}

int32_t DirectoryKeyOfPath(const std::string& path, DirectoryKey& key)
{
    int32_t result = 0;
    CSplitPath split(path);
    std::string below;
    if (split.IsUNC()) {
        key.drive = split.GetDrive() + "/";
        key.location = zqdbvlNetworkDrive;
        below = split.GetDirectory() + split.GetFileName();
    } else {
        CVolumeManager& volumes = CVolumeManager::Get();
        std::string root, nativeRoot;
        if (!volumes.GetVolumeInfo(path.c_str(), key.volumeName, &key.serial, nullptr, nullptr, key.fileSystemName) ||
            !volumes.GetRootOfPath(path.c_str(), root, nativeRoot))
            result = kResultFailed;
        key.location = volumes.GetLocation(path.c_str());
        if (key.location != zqdbvlNetworkDrive)
            key.drive = root;
        else if (!volumes.GetUNCName(path.c_str(), key.drive))
            result = kResultFailed;
        const std::string native = ToNativePath(path.c_str());
        below = native.substr(std::min(nativeRoot.size(), native.size()));
    }
    key.directory = DirectoryTextBelow(below);
    return result;
}

CDBDirectory::CDBDirectory(const std::string& path)
{
    DirectoryKey key;
    m_result = DirectoryKeyOfPath(path, key);
    if (m_result < 0) {
        m_key = key;
        return;
    }
    IBPP::Database database = ThreadDatabase();
    IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
    transaction->Start();
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    Init(key, *statement);
}

CDBDirectory::CDBDirectory(const DirectoryKey& key, IBPP::IStatement& statement) { Init(key, statement); }

CDBDirectory::CDBDirectory(IBPP::IStatement& row)
{
    m_inDatabase = true;
    ReadRow(row);
}

void CDBDirectory::Init(const DirectoryKey& key, IBPP::IStatement& statement)
{
    m_key = key;
    if (CharacterCount(key.directory) > kMaxDirectoryText) {
        DBTrace(2, "path-Component too long: " + key.directory);
        m_result = kResultBadArgument;
        return;
    }
    if (key.location < zqdbvlLocalFixedHD || key.location > zqdbvlNetworkDrive) {
        DBTrace(2, "CDBDirectory::Init invalid volume location : " + std::to_string(key.location));
        return;
    }
    m_result = WithRetries([&] { return Lookup(key, statement); }) < 0 ? kResultFailed : m_result;
}

int32_t CDBDirectory::Lookup(const DirectoryKey& key, IBPP::IStatement& statement)
{
    m_key = key;
    m_flags = m_flagsToSet = m_flagsToClear = 0;
    m_directoryId = -1;
    m_result = 0;
    const bool network = m_key.location == zqdbvlNetworkDrive;
    const std::string query = std::string(DirectorySelect()) +
                              " WHERE D.C_Directory=? AND C_RefVolumeID=(SELECT C_VolumeID FROM T_Volume WHERE " +
                              (network ? "C_Drive=?" : "C_VolumeSerial=?") + " AND C_Location=?)";
    DBTrace(3, "CDBDirectory::Init : " + query);
    statement.Prepare(query);
    statement.Set(1, m_key.directory);
    if (network)
        statement.Set(2, m_key.drive);
    else
        statement.Set(2, static_cast<int64_t>(static_cast<int32_t>(m_key.serial)));
    statement.Set(3, static_cast<int64_t>(m_key.location));
    statement.Execute();
    if (statement.Fetch()) {
        ReadRow(statement);
        m_inDatabase = true;
        return m_result;
    }
    InheritFromParent(statement);
    if (m_result >= 0 && m_key.directory != "/" && IsLocalLocation(m_key.location))
        ReadFolderAttributes();
    return m_result;
}

void CDBDirectory::ReadRow(IBPP::IStatement& row)
{
    static const char* const kMissing[] = {"no dir!",       "no drive!",   "no volumename!",
                                           "no volume nr!", "no FS name!", "no valid location!"};
    for (int column = 1; column <= 6; ++column)
        if (row.IsNull(column))
            throw CIBPPExtensionException(kResultBadArgument, kMissing[column - 1], "CDBDirectory::CDBDirectory");
    int32_t serial = 0;
    row.Get(1, m_key.directory);
    row.Get(2, m_key.drive);
    row.Get(3, m_key.volumeName);
    row.Get(4, serial);
    m_key.serial = static_cast<uint32_t>(serial);
    row.Get(5, m_key.fileSystemName);
    row.Get(6, m_key.location);
    int32_t value = 0;
    if (!row.Get(7, value))
        m_key.type = value;
    m_flags = row.Get(8, value) ? 0 : value;
    m_directoryId = row.Get(9, value) ? -1 : value;
    m_volumeId = row.Get(10, value) ? -1 : value;
    int64_t time = 0;
    if (!row.Get(11, time))
        m_creationTime = time;
    m_result = 0;
    int16_t owner = 0;
    if (!row.Get(12, owner)) {
        int32_t user = 0;
        int32_t result = GetDBAccessMap().GetUserID(&user);
        if (result < 0)
            m_result = result;
        else
            m_ownedByCurrentUser = owner == user;
    }
    std::string name;
    if (!row.Get(13, name))
        m_ownerName = name;
}

void CDBDirectory::InheritFromParent(IBPP::IStatement& statement)
{
    DirectoryKey parentKey = m_key;
    parentKey.directory = ParentDirectoryText(m_key.directory);
    if (m_key.directory.size() < 2 || parentKey.directory.empty())
        return;
    CDBDirectory parent(parentKey, statement);
    m_flags = parent.m_flags & kInheritedDirectoryFlags;
    m_result = parent.m_result;
    m_excludedParent = (parent.m_flags & zqdbdfExcluded) != 0;
}

void CDBDirectory::ReadFolderAttributes()
{
    CSplitPath folder;
    folder.SetParts(m_key.drive, m_key.directory, "", "");
    std::string path = folder.GetFullPath();
    StripTrailingBackslashes(path);
    const DWORD attributes = GetFileAttributes(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (!isFolder && m_key.type != kDirectoryTypeOfFile) {
        m_result = kResultFailed;
        return;
    }
    const int32_t bits = ((attributes & FILE_ATTRIBUTE_HIDDEN) ? zqdbdfHidden : 0) |
                         ((attributes & FILE_ATTRIBUTE_SYSTEM) ? zqdbdfInvisible : 0);
    m_flags |= bits;
    m_flagsToSet |= bits;
    if (isFolder)
        m_key.type = 0;
}

void CDBDirectory::CheckBeforeInsert() const
{
    const DirectoryKey& k = m_key;
    if (k.location < zqdbvlLocalFixedHD || k.location > zqdbvlNetworkDrive)
        FailCommit(kResultBadArgument, "wrong location!");
    if (k.location == zqdbvlNetworkDrive && (!IsShareName(k.drive) || !EndsWith(k.directory, "/")))
        FailCommit(kResultBadArgument, "wrong network drive! : " + k.drive);
    if (IsLocalLocation(k.location) && !IsLocalDrive(k.drive))
        FailCommit(kResultBadArgument, "wrong drive!");
    if (IsLocalLocation(k.location) && k.directory.find("//") != std::string::npos)
        FailCommit(kResultBadArgument, "wrong path. Double backslash!");
    if (!StartsWith(k.directory, "/") || !EndsWith(k.directory, "/"))
        FailCommit(kResultBadArgument, "wrong directory string! : " + k.directory);
    // A longer text would be cut by the column and then match other rows.
    if (CharacterCount(k.directory) > kMaxDirectoryText || CharacterCount(k.drive) > kMaxVolumeText ||
        CharacterCount(k.volumeName) > kMaxVolumeText || CharacterCount(k.fileSystemName) > kMaxVolumeText)
        FailCommit(kResultBadArgument, "path-Component too long: " + k.drive + k.directory);
}

void CDBDirectory::Insert(IBPP::IStatement& statement)
{
    CheckBeforeInsert();
    std::optional<int32_t> parentId;
    if (m_key.directory.size() >= 2) {
        DirectoryKey parentKey = m_key;
        parentKey.directory = ParentDirectoryText(m_key.directory);
        parentKey.type = 0;
        CDBDirectory parent(parentKey, statement);
        if (!parent.m_inDatabase && parent.m_result >= 0)
            parent.Commit(statement);
        if (parent.m_result < 0 || !parent.m_inDatabase)
            FailCommit(kResultBadArgument, "no parent id!");
        parentId = parent.m_directoryId;
    }
    const char* insert = "EXECUTE PROCEDURE SP_GET_DIRID(?,?,?,?,?,?,?,?)";
    DBTrace(3, std::string("CDBDirectory::Commit : ") + insert + " " + m_key.drive + m_key.directory);
    statement.Prepare(insert);
    statement.Set(1, m_key.directory);
    statement.Set(2, static_cast<int64_t>(m_key.type));
    statement.Set(3, m_key.volumeName);
    statement.Set(4, static_cast<int64_t>(static_cast<int32_t>(m_key.serial)));
    statement.Set(5, m_key.fileSystemName);
    statement.Set(6, static_cast<int64_t>(m_key.location));
    statement.Set(7, m_key.drive);
    if (parentId)
        statement.Set(8, static_cast<int64_t>(*parentId));
    else
        statement.SetNull(8);
    statement.Execute();
    int32_t id = 0;
    if (!statement.Fetch() || statement.Get(1, id))
        FailCommit(kResultFailed, "could not insert dir!");
    m_directoryId = id;
    m_inDatabase = true;
}

void CDBDirectory::Update(IBPP::IStatement& statement)
{
    CBoundSql update("UPDATE T_Directory SET ");
    bool any = false;
    AddFlagsItem(update, any, "C_DirectoryFlags", m_flagsToSet, m_flagsToClear);
    if (m_newCreationTime)
        AddSetItem(update, any, "C_FolderCreationTm=", *m_newCreationTime);
    SqlValue owner;
    if (m_ownerChangePending && m_assignToCurrentUser) {
        int32_t user = 0;
        if (int32_t result = GetDBAccessMap().GetUserID(&user); result < 0)
            FailCommit(result, "no current user!");
        owner = int64_t{user};
    }
    if (m_ownerChangePending)
        AddSetItem(update, any, "C_RefDirUserID=", owner);
    if (any) {
        update << " WHERE C_DirectoryID=";
        update.Bind(int64_t{m_directoryId});
        update.Run(statement, "CDBDirectory::Commit : ");
    }
    if (m_ownerChangePending && m_recursiveOwnerChange) {
        CBoundSql assign("EXECUTE PROCEDURE SP_RECURSIVE_ASSIGN_TO_USER(");
        assign.Bind(int64_t{m_directoryId}) << ",";
        assign.Bind(owner) << ")";
        assign.Run(statement, "CDBDirectory::Commit : ");
    }
    m_ownerChangePending = false;
}

void CDBDirectory::Commit(IBPP::IStatement& statement)
{
    if (m_excludedParent)
        FailCommit(kResultParentExcluded, "parent directory is excluded from DB!");
    if (!m_inDatabase)
        Insert(statement);
    Update(statement);
}

int32_t CDBDirectory::Commit()
{
    m_result = WithRetries([this] {
        // A failed run leaves no row behind, so the object forgets it too.
        const bool wasInDatabase = m_inDatabase;
        const int32_t knownId = m_directoryId;
        const bool ownerChangePending = m_ownerChangePending;
        try {
            InWriteTransaction([this](IBPP::IStatement& statement) { Commit(statement); });
        } catch (...) {
            m_inDatabase = wasInDatabase;
            m_directoryId = knownId;
            m_ownerChangePending = ownerChangePending;
            throw;
        }
        return 0;
    });
    return m_result;
}

int32_t CDBDirectory::GetDirectoryID_insert(int32_t& id, IBPP::IStatement& statement)
{
    if (!m_inDatabase)
        Commit(statement);
    id = m_directoryId;
    return m_result;
}

int32_t CDBDirectory::Delete()
{
    if (!m_inDatabase)
        return 0;
    return WithRetries([this] {
        InWriteTransaction([this](IBPP::IStatement& statement) {
            for (const char* remove :
                 {"DELETE FROM T_Files WHERE C_RefDirectoryID=?", "DELETE FROM T_Directory WHERE C_DirectoryID=?"}) {
                statement.Prepare(remove);
                statement.Set(1, static_cast<int64_t>(m_directoryId));
                statement.Execute();
            }
        });
        return 0;
    });
}

int32_t CDBDirectory::GetOtherUsers(int32_t& onlyCurrentUser, std::string* names)
{
    if (!m_inDatabase)
        return kResultFailed;
    onlyCurrentUser = 1;
    int32_t result = kResultFailed;
    if (m_ownedByCurrentUser) {
        result = 0;
        if (!*m_ownedByCurrentUser) {
            onlyCurrentUser = 0;
            if (names && m_ownerName)
                AddName(*names, *m_ownerName);
        }
    }
    CReference<CDBDirIterator> below(new (std::nothrow) CDBDirIterator(*this));
    IZQDBDirectory* row = nullptr;
    if (below && below->Execute() == 0)
        while (below->Fetch(&row) == 0) {
            int32_t id = -1, onlyMine = 1;
            row->GetDirectoryID(id);
            if (id != m_directoryId && row->GetOtherUsers(onlyMine, names) >= 0) {
                result = 0;
                onlyCurrentUser = onlyMine ? onlyCurrentUser : 0;
            }
            row->Release();
        }
    AddOtherUsersOfFiles(onlyCurrentUser, names, result);
    return result;
}

void CDBDirectory::AddOtherUsersOfFiles(int32_t& onlyCurrentUser, std::string* names, int32_t& result)
{
    int32_t failure = WithRetries([&] {
        int32_t user = 0;
        if (int32_t found = GetDBAccessMap().GetUserID(&user); found < 0)
            return found;
        IBPP::Database database = ThreadDatabase();
        IBPP::Transaction transaction = StartTransaction(database, IBPP::amRead, IBPP::ilConcurrency);
        IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
        statement->Prepare(
            "SELECT DISTINCT C_UserID,C_User FROM T_Files LEFT JOIN T_User ON C_RefUserID=C_UserID "
            "WHERE C_RefUserID IS NOT NULL AND C_RefDirectoryID=?");
        statement->Set(1, static_cast<int64_t>(m_directoryId));
        statement->Execute();
        while (statement->Fetch()) {
            int32_t owner = 0;
            if (statement->Get(1, owner))
                continue;
            result = 0;
            std::string name;
            if (owner != user) {
                onlyCurrentUser = 0;
                if (names && !statement->Get(2, name))
                    AddName(*names, name);
            }
        }
        return 0;
    });
    if (failure < 0 && result < 0)
        result = failure;
}

int32_t CDBDirectory::GetDrive(std::string& drive)
{
    if (IsLocalLocation(m_key.location))
        return CVolumeManager::Get().GetRootBySerial(m_key.serial, m_key.location, drive);
    if (m_key.location == zqdbvlNetworkDrive)
        return CVolumeManager::Get().GetRootByUNCName(m_key.drive, drive);
    DBTrace(2, "CDBDirectory::GetDrive unknown drive");
    return kResultFailed;
}

int32_t CDBDirectory::GetDrive(CSplitPath& drive)
{
    std::string root;
    int32_t result = GetDrive(root);
    if (result == 0)
        drive.SetParts(root, "", "", "");
    return result;
}

int32_t CDBDirectory::GetPath(CSplitPath& path)
{
    std::string root;
    int32_t result = GetDrive(root);
    if (result == 0)
        path.SetParts(root, m_key.directory, "", "");
    return result;
}

int32_t CDBDirectory::GetPath(std::string& path)
{
    CSplitPath joined;
    int32_t result = GetPath(joined);
    if (result == 0)
        path = joined.GetFullPath();
    return result;
}

int32_t CDBDirectory::GetUNCName(std::string& name)
{
    if (m_key.location != zqdbvlNetworkDrive)
        return kResultNotShare;
    return Answer(name, m_key.drive);
}

int32_t CDBDirectory::GetLocation(int32_t& location) { return Answer(location, m_key.location); }
int32_t CDBDirectory::GetVolumeSerial(int32_t& serial) { return Answer(serial, static_cast<int32_t>(m_key.serial)); }
int32_t CDBDirectory::GetVolumeName(std::string& name) { return Answer(name, m_key.volumeName); }
int32_t CDBDirectory::GetFileSystemName(std::string& name) { return Answer(name, m_key.fileSystemName); }
int32_t CDBDirectory::GetVolumeID(int32_t& id) { return Answer(id, m_volumeId); }
int32_t CDBDirectory::GetDirectory(std::string& directory) { return Answer(directory, m_key.directory); }
int32_t CDBDirectory::GetDirectoryType(int32_t& type) { return Answer(type, m_key.type); }
int32_t CDBDirectory::GetDirectoryFlags(int32_t& flags) { return Answer(flags, m_flags); }
int32_t CDBDirectory::GetDirectoryID(int32_t& id) { return Answer(id, m_directoryId); }

int32_t CDBDirectory::GetFolderCreationTime(int64_t& time)
{
    if (!m_creationTime)
        return kResultFailed;
    return Answer(time, *m_creationTime);
}

int32_t CDBDirectory::SetFolderCreationTime(int64_t time)
{
    m_newCreationTime = time;
    return 0;
}

int32_t CDBDirectory::SetUser(bool currentUser, bool recursive)
{
    m_ownerChangePending = true;
    m_assignToCurrentUser = currentUser;
    m_recursiveOwnerChange = recursive;
    return 0;
}

int32_t CDBDirectory::IsOwnedByCurrentUser(int32_t& owned)
{
    if (!m_ownedByCurrentUser)
        return kResultFailed;
    return Answer(owned, static_cast<int32_t>(*m_ownedByCurrentUser));
}

int32_t CDBDirectory::GetOwnerName(std::string& name)
{
    if (!m_ownerName)
        return kResultFailed;
    return Answer(name, *m_ownerName);
}

int32_t CDBDirectory::SetFlags(int32_t bits)
{
    m_flagsToSet |= bits;
    return m_result;
}

int32_t CDBDirectory::ClearFlags(int32_t bits)
{
    m_flagsToClear |= bits;
    return m_result;
}

CDBDirIterator::CDBDirIterator(IZQDBDirectory& directory)
{
    int32_t volume = -1;
    std::string text;
    if (directory.GetVolumeID(volume) >= 0 && directory.GetDirectory(text) >= 0 && volume >= 0) {
        m_volumeId = volume;
        m_directory = text;
    }
}

CDBDirIterator::~CDBDirIterator()
{
    try {
        m_statement.reset();
        m_transaction.reset();
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("~CDBDirIterator -> Statement destruction throws: ") + exception.Origin() + " " +
                       exception.ErrorMessage());
    }
}

int32_t CDBDirIterator::Execute()
{
    if (m_directory.empty())
        return kResultFailed;
    return WithRetries([this] {
        RestartReadStatement(m_transaction, m_statement);
        // The directory with its separator: every sub-directory, whatever its
        // name sorts like, and never a sibling that only begins alike.
        const std::string query = std::string(CDBDirectory::DirectorySelect()) +
                                  " WHERE D.C_Directory STARTING WITH ? AND C_RefVolumeID=?";
        DBTrace(3, "CDBDirIterator::Execute_intern: " + query);
        m_statement->Prepare(query);
        m_statement->Set(1, m_directory);
        m_statement->Set(2, static_cast<int64_t>(m_volumeId));
        m_statement->Execute();
        return 0;
    });
}

int32_t CDBDirIterator::Fetch(IZQDBDirectory** out)
{
    if (!m_statement)
        return kResultFailed;
    try {
        if (!m_statement->Fetch())
            return kResultFailed;
        auto* row = new (std::nothrow) CDBDirectory(*m_statement);
        if (!row)
            return kResultOutOfMemory;
        row->AddRef();
        *out = row;
        return 0;
    } catch (const IBPP::Exception& exception) {
        DBTrace(2, std::string("CDBDirIterator::Fetch") + exception.Origin() + " :\n" + exception.ErrorMessage());
        return kResultFailed;
    }
}

} // namespace zqdba
