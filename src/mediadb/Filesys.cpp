#include "mediadb/Filesys.h"

#include "mediadb/Conditions.h"
#include "mediadb/DBAccess.h"
#include "mediadb/DBAccessMap.h"
#include "mediadb/DBException.h"
#include "mediadb/DataSet.h"
#include "mediadb/Read.h"
#include "mediadb/SplitPath.h"
#include "mediadb/Write.h"

#include <functional>
#include <new>
#include <optional>
#include <vector>

namespace zqdba {

namespace {

// "(SELECT C_VolumeID FROM T_Volume WHERE ...)" of the volume.
void WriteVolumeId(CBoundSql& sql, const CDBVolumeInfo& volume, const char* origin)
{
    sql << "(SELECT C_VolumeID FROM T_Volume WHERE";
    volume.WriteVolumeCondition(sql, origin);
    sql << ")";
}

// The directory text of a path naming a folder; throws when the path has
// no directory part.
std::string DirectoryTextOf(const std::string& path, const char* what)
{
    if (CSplitPath(path).GetDirectory().empty())
        throw CIBPPExtensionException(kResultBadArgument, std::string(what) + path, "zqdba::MoveDir");
    return CDBDirInfo(path, true).Directory();
}

// The registered directories at and below the text on the volume, parents first.
struct DirectoryRow {
    int32_t id = 0;
    std::string text;
    int32_t location = 0;
    int32_t type = 0;
    std::optional<int64_t> creationTime;
};

std::vector<DirectoryRow> DirectoriesBelow(IBPP::IStatement& statement, int32_t volumeId, const std::string& text,
                                           const char* origin)
{
    // Byte for byte, as the file system names them: "/Old/" never takes "/old/".
    CBoundSql select(
        "SELECT C_DirectoryID,C_Directory,C_Location,C_DirectoryType,C_FolderCreationTm FROM T_Volume "
        "JOIN T_Directory ON C_RefVolumeID=C_VolumeID WHERE C_VolumeID=");
    select.Bind(int64_t{volumeId}) << " AND C_Directory STARTING WITH ";
    select.Bind(text) << " ORDER BY C_Directory";
    select.Run(statement, origin);
    std::vector<DirectoryRow> rows;
    while (statement.Fetch()) {
        DirectoryRow row;
        int64_t time = 0;
        if (statement.Get(1, row.id) || statement.Get(2, row.text) || statement.Get(3, row.location))
            continue;
        statement.Get(4, row.type);
        if (!statement.Get(5, time))
            row.creationTime = time;
        rows.push_back(row);
    }
    return rows;
}

// The id of the path's volume row, for a move or copy of one of its folders.
int32_t SourceVolumeId(const std::string& path, const char* origin, const char* nullOrigin)
{
    const CDBVolumeInfo volume(path);
    IBPP::Database database = ThreadDatabase();
    IBPP::Transaction transaction = IBPP::TransactionFactory(database, IBPP::amRead, IBPP::ilConcurrency, IBPP::lrWait);
    transaction->Start();
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    CBoundSql select("SELECT C_VolumeID FROM T_Volume WHERE");
    volume.WriteVolumeCondition(select, origin);
    select.Run(*statement, std::string(origin) + ": ");
    if (!statement->Fetch())
        throw CIBPPExtensionException(kResultBadArgument, "wrong volume ID", origin);
    int32_t id = 0;
    if (statement->Get(1, id))
        throw CIBPPExtensionException(kResultFailed, "could not get source volume ID", nullOrigin);
    return id;
}

// Moves one directory row to its new text on the target volume, taking
// over what a row already registered there held.
void MoveDirectoryRow(IBPP::IStatement& statement, const DirectoryRow& row, const std::string& newText,
                      const CDBVolumeInfo& target)
{
    constexpr const char* kTrace = "zqdba::MoveDir: ";
    constexpr const char* kOrigin = "zqdba::MoveDir";
    // Files of local media are hidden on removable media and discs only.
    const bool clearInvisible = row.location != zqdbvlLocalFixedHD && target.Key().location == zqdbvlLocalFixedHD;
    auto targetRow = [&](CBoundSql& sql) {
        sql << "(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=";
        sql.Bind(newText) << " AND C_RefVolumeID=";
        WriteVolumeId(sql, target, kOrigin);
        sql << ")";
    };
    CBoundSql dropTwins("DELETE FROM T_Files WHERE C_RefDirectoryID=");
    targetRow(dropTwins);
    dropTwins << " AND C_RefFilenameID IN (SELECT C_RefFilenameID FROM T_Files WHERE C_RefDirectoryID=";
    dropTwins.Bind(int64_t{row.id}) << ")";
    dropTwins.Run(statement, kTrace);
    CBoundSql takeOver("UPDATE T_Files SET C_RefDirectoryID=");
    takeOver.Bind(int64_t{row.id}) << " WHERE C_RefDirectoryID=";
    targetRow(takeOver);
    takeOver.Run(statement, kTrace);
    if (clearInvisible) {
        CBoundSql visible("UPDATE T_Files SET C_FileFlags=bin_and(C_FileFlags,-2) WHERE C_RefDirectoryID=");
        visible.Bind(int64_t{row.id});
        visible.Run(statement, kTrace);
    }
    CBoundSql dropTarget("DELETE FROM T_Directory WHERE C_Directory=");
    dropTarget.Bind(newText) << " AND C_RefVolumeID=";
    WriteVolumeId(dropTarget, target, kOrigin);
    dropTarget.Run(statement, kTrace);

    SqlValue parentId;
    if (const std::string parentText = ParentDirectoryText(newText); !parentText.empty()) {
        DirectoryKey parentKey = target.Key();
        parentKey.directory = parentText;
        parentKey.type = 0;
        CDBDirectory parent(parentKey, statement);
        int32_t id = 0;
        if (parent.InDatabase() && parent.GetDirectoryID(id) >= 0)
            parentId = int64_t{id};
    }
    CBoundSql rename("UPDATE T_Directory SET C_Directory=");
    rename.Bind(newText) << ", C_RefParentDirID=";
    rename.Bind(parentId) << (clearInvisible ? ", C_DirectoryFlags=bin_and(C_DirectoryFlags,-2)" : "")
                          << ", C_RefVolumeID=";
    WriteVolumeId(rename, target, kOrigin);
    rename << " WHERE C_DirectoryID=";
    rename.Bind(int64_t{row.id});
    rename.Run(statement, kTrace);
}

// Whether the path names a file: it has a name or an extension.
bool NamesFile(const CSplitPath& path) { return !path.GetFileName().empty(); }

} // namespace

int32_t RegisteredFileId(const std::string& path, const char* origin)
{
    CReference<CLocalFileCnd> condition(new (std::nothrow) CLocalFileCnd(path));
    if (!condition)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system", origin);
    CReference<CRead> read(new (std::nothrow) CRead(condition.get()));
    if (!read)
        throw CIBPPExtensionException(kResultOutOfMemory, "Unable to allocate memory from operating system", origin);
    read->AddColumnOfInterest(zqdbcolFileID, 0);
    if (int32_t result = read->Execute(0); result < 0)
        throw CIBPPExtensionException(result, "could not read the file", origin);
    IZQDBDataSet* row = nullptr;
    if (read->Fetch(&row) < 0)
        return 0;
    int32_t id = 0;
    const int32_t result = row->GetFileID(id);
    row->Release();
    if (result < 0)
        throw CIBPPExtensionException(kResultFailed, "GetFileID failed!", origin);
    return id;
}

// A volume the volume manager does not know has no location, which its
// condition refuses.
CDBVolumeInfo::CDBVolumeInfo(const std::string& path, bool namesFile)
{
    DirectoryKeyOfPath(namesFile ? CSplitPath(path).GetFolder() : path, m_key);
}

CDBFileInfo::CDBFileInfo(const std::string& path)
    : CDBDirInfo(path, true), m_path(path), m_fileName(CSplitPath(path).GetFileName())
{
}

int32_t CDBFileInfo::GetFileID(bool insert, const IBPP::Transaction& given) const
{
    static constexpr const char* kOrigin = "CDBDirInfo::GetDirID";
    IBPP::Database database = ThreadDatabase();
    IBPP::Transaction transaction = given ? given
                                          : StartTransaction(database, insert ? IBPP::amWrite : IBPP::amRead,
                                                             IBPP::ilConcurrency);
    IBPP::Statement statement = IBPP::StatementFactory(database, transaction);
    CBoundSql select(
        "SELECT C_FileID FROM T_Files WHERE C_RefFilenameID=(SELECT C_FilenameID FROM T_Filename WHERE "
        "C_Filename=");
    select.Bind(m_fileName) << ") AND C_RefDirectoryID=(SELECT C_DirectoryID FROM T_Directory WHERE C_Directory=";
    select.Bind(Directory()) << " AND C_RefVolumeID=";
    WriteVolumeId(select, *this, "CDBFileInfo::GetFileID");
    select << ")";
    select.Run(*statement, "CDBFileInfo::GetFileID ");
    if (statement->Fetch()) {
        int32_t id = 0;
        if (statement->Get(1, id))
            throw CIBPPExtensionException(kResultFailed, "get failed", kOrigin);
        return id;
    }
    if (!insert)
        return 0;
    CReference<CWrite> write(new (std::nothrow) CWrite);
    if (!write)
        throw CIBPPExtensionException(kResultFailed, "could not construct IZQDBWrite", kOrigin);
    write->SetPath(m_path.c_str());
    if (const int32_t result = write->Execute(); result < 0)
        throw CIBPPExtensionException(result, "IZQDBWrite::execute failed", kOrigin);
    int32_t id = 0;
    if (const int32_t result = write->GetFileID(id); result < 0)
        throw CIBPPExtensionException(result, "IZQDBWrite::GetFileID failed", kOrigin);
    if (const int32_t result = write->Commit(); result < 0)
        throw CIBPPExtensionException(result, "IZQDBWrite::Commit failed", kOrigin);
    if (given) {
        statement.reset();
        given->Commit();
        given->Start();
    }
    return id;
}

void CDBVolumeInfo::WriteVolumeCondition(CBoundSql& sql, const char* origin) const
{
    const int32_t location = m_key.location;
    if (location < zqdbvlLocalFixedHD || location > zqdbvlNetworkDrive)
        throw CIBPPExtensionException(kResultBadArgument, "unexpected Locationtype!", origin);
    sql << " C_Location=";
    sql.Bind(int64_t{location});
    if (location == zqdbvlNetworkDrive) {
        std::string share = m_key.drive;
        AddTrailingSeparator(share);
        sql << " AND C_Drive=";
        sql.Bind(share);
    } else {
        sql << " AND C_VolumeSerial=";
        sql.Bind(int64_t{static_cast<int32_t>(m_key.serial)});
    }
}

int32_t RenameOrMoveFileEntry(const char* source, const char* destination, int32_t mode)
{
    if (!source || !*source)
        return 0;
    const std::string from = source;
    std::string to = destination ? destination : "";
    const CSplitPath sourceParts(from);
    std::function<void()> operation;
    if (NamesFile(sourceParts)) {
        // Byte for byte: a.avi to A.avi is a rename on this file system.
        if (to == from)
            return 0;
        if (!to.empty() && !NamesFile(CSplitPath(to))) {
            AddTrailingSeparator(to);
            to += sourceParts.GetFileName();
        }
        if (to.empty())
            operation = [&] { RemoveFileEntry(from); };
        else
            operation = [&] { CopyOrMoveFile(from, to, mode); };
    } else {
        if (to == from)
            return 0;
        const CSplitPath destinationParts(to);
        const std::string& extension = destinationParts.GetExtension();
        if (!extension.empty() && destinationParts.GetFileName().size() > extension.size())
            return kResultBadArgument;
        if (to.empty())
            operation = [&] { RemoveDir(from); };
        else if (mode == kFileEntryMoved)
            operation = [&] { MoveLocalDir(from, to); };
        else
            operation = [&] { CopyLocalDir(from, to); };
    }
    return WithRetries([&] {
        operation();
        return 0;
    });
}

void MoveLocalDir(const std::string& oldPath, const std::string& newPath)
{
    MoveDir(SourceVolumeId(oldPath, "zqdba::MoveLocalDir", "zqdba::MoveLocalDir"), oldPath, newPath);
}

void MoveDir(int32_t sourceVolumeId, const std::string& oldPath, const std::string& newPath)
{
    const std::string oldText = DirectoryTextOf(oldPath, "wrong old path: ");
    const std::string newText = DirectoryTextOf(newPath, "wrong new path: ");
    const CDBVolumeInfo target(newPath);
    InWriteTransaction([&](IBPP::IStatement& statement) {
        // The new folder's parents must be there; its own row is merged below.
        CDBDirectory(target.Key(), statement).Commit(statement);
        for (const DirectoryRow& row : DirectoriesBelow(statement, sourceVolumeId, oldText, "zqdba::MoveDir: "))
            MoveDirectoryRow(statement, row, newText + row.text.substr(oldText.size()), target);
    });
}

void CopyLocalDir(const std::string& oldPath, const std::string& newPath)
{
    CopyDir(SourceVolumeId(oldPath, "zqdba::CopyLocalDir", "CDBDirInfo::GetDirID"), oldPath, newPath);
}

void CopyDir(int32_t sourceVolumeId, const std::string& oldPath, const std::string& newPath)
{
    const std::string oldText = CDBDirInfo(oldPath, true).Directory();
    std::string newFolder = newPath;
    AddTrailingSeparator(newFolder);
    InWriteTransaction([&](IBPP::IStatement& statement) {
        for (const DirectoryRow& row : DirectoriesBelow(statement, sourceVolumeId, oldText, "zqdba::CopyDir: ")) {
            // Only ordinary folders are copied with their files.
            if (row.type != 0)
                continue;
            DirectoryKey key;
            DirectoryKeyOfPath(newFolder + row.text.substr(oldText.size()), key);
            CDBDirectory copy(key, statement);
            if (row.creationTime)
                copy.SetFolderCreationTime(*row.creationTime);
            int32_t copyId = 0;
            if (copy.GetDirectoryID_insert(copyId, statement) < 0)
                throw CIBPPExtensionException(kResultFailed, "NewDir.GetDirectoryID_insert failed",
                                              "zqdba::CopyLocalDir");
            CBoundSql files("EXECUTE PROCEDURE SP_COPY_DIRECTORY2(");
            files.Bind(int64_t{row.id}) << ",";
            files.Bind(int64_t{copyId}) << ")";
            files.Run(statement, "zqdba::CopyLocalDir: ");
        }
    });
}

void RemoveDir(const std::string& path)
{
    const CDBDirInfo directory(path, true);
    constexpr const char* kOrigin = "zqdba::RemoveDir";
    // The text ends with its separator: "/Old/" takes "/Old/Sub/", never "/Older/".
    auto below = [&](CBoundSql& sql) {
        sql << "C_Directory STARTING WITH ";
        sql.Bind(directory.Directory()) << " AND C_RefVolumeID=";
        WriteVolumeId(sql, directory, kOrigin);
    };
    InWriteTransaction([&](IBPP::IStatement& statement) {
        CBoundSql files("DELETE FROM T_Files WHERE C_RefDirectoryID IN (SELECT C_DirectoryID FROM T_Directory WHERE ");
        below(files);
        files << ")";
        files.Run(statement, "zqdba::RemoveDir: ");
        CBoundSql directories("DELETE FROM T_Directory WHERE ");
        below(directories);
        directories.Run(statement, "zqdba::RemoveDir: ");
    });
}

void CopyOrMoveFile(const std::string& source, const std::string& destination, int32_t mode)
{
    if (const int32_t id = RegisteredFileId(source, "CopyOrMoveFile"))
        CopyOrMoveFileEntry(id, destination, mode);
}

void CopyOrMoveFileEntry(int32_t fileId, const std::string& destination, int32_t mode)
{
    constexpr const char* kTrace = "CopyOrMoveFileEntry : ";
    const CSplitPath target(destination);
    DirectoryKey key;
    const int32_t found = DirectoryKeyOfPath(target.GetFolder(), key);
    InWriteTransaction([&](IBPP::IStatement& statement) {
        CDBDirectory folder(key, statement);
        int32_t folderId = 0, flags = 0;
        int32_t result = found < 0 ? found : folder.GetDirectoryID_insert(folderId, statement);
        if (result >= 0)
            result = folder.GetDirectoryFlags(flags);
        // The file is elsewhere on disk now: the row must not stay behind silently.
        if (result < 0)
            throw CIBPPExtensionException(result, "no destination folder: " + destination, "CopyOrMoveFileEntry");
        CBoundSql name("EXECUTE PROCEDURE SP_GET_FILENAMEID(");
        name.Bind(target.GetFileName()) << ")";
        name.Run(statement, kTrace);
        int32_t nameId = 0;
        if (!statement.Fetch() || statement.Get(1, nameId))
            throw CIBPPExtensionException(kResultFailed, "no file name id", "CopyOrMoveFileEntry");
        if (mode == kFileEntryMoved) {
            // A row registered at the destination gives way; the moving row itself never.
            CBoundSql drop("DELETE FROM T_Files WHERE C_RefDirectoryID=");
            drop.Bind(int64_t{folderId}) << " AND C_RefFilenameID=";
            drop.Bind(int64_t{nameId}) << " AND C_FileID<>";
            drop.Bind(int64_t{fileId});
            drop.Run(statement, kTrace);
            CBoundSql move("UPDATE T_Files SET C_RefFileNameID=");
            move.Bind(int64_t{nameId}) << ", C_RefDirectoryID=";
            move.Bind(int64_t{folderId}) << ", C_FileFlags=bin_or(bin_and(C_FileFlags,-4),";
            move.Bind(int64_t{flags & 3}) << ") WHERE C_FileID=";
            move.Bind(int64_t{fileId});
            move.Run(statement, kTrace);
        } else {
            CBoundSql copy("EXECUTE PROCEDURE SP_COPY_ENTRY(");
            copy.Bind(int64_t{fileId}) << ",";
            copy.Bind(int64_t{folderId}) << ",";
            copy.Bind(int64_t{nameId}) << ")";
            copy.Run(statement, kTrace);
        }
    });
}

void RemoveFileEntry(const std::string& path)
{
    if (const int32_t id = RegisteredFileId(path, "RemoveFileEntry"))
        InWriteTransaction([id](IBPP::IStatement& statement) {
            CBoundSql remove("DELETE FROM T_Files WHERE C_FILEID=");
            remove.Bind(int64_t{id});
            remove.Run(statement, "zqdba::RemoveFileEntry: ");
        });
}

} // namespace zqdba
