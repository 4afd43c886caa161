// One fetched row of a read. A getter reads its column from the row when
// the read selected it; otherwise, when the row carries the file id, it asks
// the database for that file's value (slower, and traced as a warning).
#pragma once

#include "mediadb/ColumnSet.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"
#include "platform/win32/Time.h"

#include <string>

namespace zqdba {

class CRead;

class IZQDBDataSet : public IZQDBA {
public:
    virtual int32_t GetFileID(int32_t& id) = 0;
    virtual int32_t GetFilename(std::string& name) = 0;
    virtual int32_t GetDirectory(std::string& directory) = 0;
    virtual int32_t GetDrive(std::string& drive) = 0;
    virtual int32_t GetExtension(std::string& extension) = 0;
    virtual int32_t GetFullPath(std::string& path) = 0;
    virtual int32_t GetVolumeName(std::string& name) = 0;
    virtual int32_t GetVolumeSerial(int32_t& serial) = 0;
    virtual int32_t GetLocation(int32_t& location) = 0;
    virtual int32_t GetNetworkShare(std::string& share) = 0;
    virtual int32_t GetFilesize(int64_t& size) = 0;
    virtual int32_t GetLastWriteTime(int64_t& time) = 0;
    virtual int32_t GetCreationTime(int64_t& time) = 0;
    virtual int32_t GetTitle(std::string& title) = 0;
    virtual int32_t GetMediaCreationTime(SYSTEMTIME& time) = 0;
    virtual int32_t GetYear(int32_t& year) = 0;
    virtual int32_t GetTempo(float& tempo) = 0;
    virtual int32_t GetResolution(int32_t& horizontal, int32_t& vertical) = 0;
    virtual int32_t GetCountValue(int32_t& count) = 0;
    virtual int32_t GetMediaCreationTm(int64_t& packed) = 0;
};

class CDataSet : public CRefCounted<IZQDBDataSet> {
public:
    explicit CDataSet(CRead* read);
    ~CDataSet() override;
    // Lets go of the read and its row; only the file id is left.
    void Detach();

    int32_t GetFileID(int32_t& id) override { return GetValue(zqdbcolFileID, id); }
    int32_t GetFilename(std::string& name) override { return GetValue(zqdbcolFilename, name); }
    int32_t GetDirectory(std::string& directory) override { return GetValue(zqdbcolDirectory, directory); }
    int32_t GetDrive(std::string& drive) override;
    int32_t GetExtension(std::string& extension) override { return GetValue(zqdbcolExtension, extension); }
    int32_t GetFullPath(std::string& path) override;
    int32_t GetVolumeName(std::string& name) override { return GetValue(zqdbcolVolumeName, name); }
    int32_t GetVolumeSerial(int32_t& serial) override { return GetValue(zqdbcolVolumeSerial, serial); }
    int32_t GetLocation(int32_t& location) override { return GetValue(zqdbcolLocation, location); }
    int32_t GetNetworkShare(std::string& share) override;
    int32_t GetFilesize(int64_t& size) override { return GetValue(zqdbcolFilesize, size); }
    int32_t GetLastWriteTime(int64_t& time) override { return GetValue(zqdbcolLastWriteTime, time); }
    int32_t GetCreationTime(int64_t& time) override { return GetValue(zqdbcolCreationTime, time); }
    int32_t GetTitle(std::string& title) override { return GetValue(zqdbcolTitle, title); }
    int32_t GetMediaCreationTime(SYSTEMTIME& time) override;
    int32_t GetYear(int32_t& year) override { return GetValue(zqdbcolYear, year); }
    // Whichever of C_Tempo and its whole-number form the read selected.
    int32_t GetTempo(float& tempo) override { return GetValue(zqdbcolTempo | zqdbcolTempoInt, tempo); }
    int32_t GetResolution(int32_t& horizontal, int32_t& vertical) override;
    int32_t GetCountValue(int32_t& count) override { return GetValue(zqdbcolCount, count); }
    int32_t GetMediaCreationTm(int64_t& packed) override { return GetValue(zqdbcolMediaCreationTm, packed); }

private:
    template <typename Value>
    int32_t GetValue(const CZQDBCol& column, Value& out);

    CRead* m_read;
    IBPP::Statement m_statement;
    bool m_hasFileId = false;
    int32_t m_fileId = 0;
};

} // namespace zqdba
