// The database follows what the media explorer did on disk: moved and
// renamed files and folders keep their rows (ids, metadata, categories),
// copies get copies of their rows, deleted ones lose them. Each operation
// runs in one write transaction, so a failure leaves the database as it
// was and the repeat does the whole operation again.
#pragma once

#include "mediadb/BoundSql.h"
#include "mediadb/DBDirectory.h"
#include "platform/ibpp/Ibpp.h"

#include <cstdint>
#include <string>

namespace zqdba {

// The volume of a path as T_Volume keys it: a local volume by serial and
// location, a network volume by its share.
class CDBVolumeInfo {
public:
    explicit CDBVolumeInfo(const std::string& path) : CDBVolumeInfo(path, false) {}
    // " C_Location=n AND C_VolumeSerial=n" or " C_Location=4 AND C_Drive=share";
    // throws 0x8000000B "unexpected Locationtype!" for any other location.
    void WriteVolumeCondition(CBoundSql& sql, const char* origin) const;
    const DirectoryKey& Key() const { return m_key; }

protected:
    CDBVolumeInfo(const std::string& path, bool namesFile);

    DirectoryKey m_key;
};

// A volume with the directory text of a path; when the path names a file,
// of the folder that holds it.
class CDBDirInfo : public CDBVolumeInfo {
public:
    CDBDirInfo(const std::string& path, bool namesFile) : CDBVolumeInfo(path, namesFile) {}
    const std::string& Directory() const { return m_key.directory; }
};

// A file by its path, looked up in the file tables as its volume, folder
// and name (byte for byte) key it.
class CDBFileInfo : public CDBDirInfo {
public:
    explicit CDBFileInfo(const std::string& path);
    // The file's id; 0 when the database does not hold it and insert is not
    // set. With insert the write object registers the file, and a given
    // transaction is committed and started again, so that it sees the row.
    // Throws on failure.
    int32_t GetFileID(bool insert, const IBPP::Transaction& transaction = nullptr) const;

private:
    std::string m_path;
    std::string m_fileName;
};

// Called after the explorer's operation on disk: a file or a folder (ending
// with a separator) moved (mode 1) or copied (other modes) to the
// destination, or deleted when there is none. 0, 0x8000000B, or the code
// of a failure the exception handling did not repair.
constexpr int32_t kFileEntryMoved = 1; // the mode of a move or a rename
int32_t RenameOrMoveFileEntry(const char* source, const char* destination, int32_t mode);

// These throw on failure.
void MoveLocalDir(const std::string& oldPath, const std::string& newPath);
void MoveDir(int32_t sourceVolumeId, const std::string& oldPath, const std::string& newPath);
void CopyLocalDir(const std::string& oldPath, const std::string& newPath);
void CopyDir(int32_t sourceVolumeId, const std::string& oldPath, const std::string& newPath);
void RemoveDir(const std::string& path);
void CopyOrMoveFile(const std::string& source, const std::string& destination, int32_t mode);
void CopyOrMoveFileEntry(int32_t fileId, const std::string& destination, int32_t mode);
void RemoveFileEntry(const std::string& path);

// The id of the file's row, 0 when the database does not hold the file.
int32_t RegisteredFileId(const std::string& path, const char* origin);

} // namespace zqdba
