// Ini files shared by path. For each file one master object holds the
// model (a CZQIniFileReader) in a process-wide cache; every user of that
// path works on the master, so a value written by one is seen at once by
// the others. A master is saved when its last reference goes (or on Save);
// saving and loading run under an inter-process lock, and a save first takes
// in what another process wrote to the file meanwhile, so neither process
// loses the other's changes. A file that cannot be held in memory falls back
// to the profile functions.
#pragma once

#include "core/IniFileReader.h"
#include "platform/registry/FileStore.h"

#include <cstdint>
#include <string>

struct SECURITY_ATTRIBUTES;

class CZQIniFile : public CZQIniFileReader {
public:
    CZQIniFile();
    ~CZQIniFile() override;

    bool IsLoaded() override;
    const char* GetFileName() override;
    bool CopyFrom(CZQIniFileReader* other) override;
    bool Save() override;
    int GetString(const char* section, const char* key, const char* defaultText, char* buffer, int size,
                  const char* fileName = nullptr) override;
    int GetInt(const char* section, const char* key, int defaultValue, const char* fileName = nullptr) override;
    int WriteString(const char* section, const char* key, const char* value, const char* fileName = nullptr) override;
    int GetSectionNames(char* buffer, int size, const char* fileName = nullptr) override;
    int GetSection(const char* section, char* buffer, int size, const char* fileName = nullptr) override;
    bool WriteSection(const char* section, const char* list, const char* fileName = nullptr) override;

    virtual CZQIniFile& Assign(CZQIniFile& other);
    virtual long AddRef();
    virtual long Release();
    // Makes this object a front of the path's shared master.
    virtual bool OpenShared(const char* path, SECURITY_ATTRIBUTES* security = nullptr);
    virtual unsigned GetUInt(const char* section, const char* key, unsigned defaultValue,
                             const char* fileName = nullptr);
    virtual int64_t GetInt64(const char* section, const char* key, int64_t defaultValue,
                             const char* fileName = nullptr);
    virtual double GetDouble(const char* section, const char* key, double defaultValue, const char* fileName = nullptr);
    virtual std::string GetCString(const char* section, const char* key, const char* defaultText,
                                   const char* fileName = nullptr);
    // buffer null: *size receives the number of bytes stored.
    virtual bool GetBinary(const char* section, const char* key, void* buffer, uint32_t* size, const void* defaultData,
                           uint32_t defaultSize, const char* fileName = nullptr);
    virtual int WriteUInt(const char* section, const char* key, unsigned value, const char* fileName = nullptr);
    virtual int WriteInt64(const char* section, const char* key, int64_t value, const char* fileName = nullptr);
    virtual int WriteInt(const char* section, const char* key, int value, const char* fileName = nullptr);
    virtual int WriteDouble(const char* section, const char* key, double value, const char* fileName = nullptr);
    // Up to 500 bytes as one hex text under the key, more in parts of 1,000
    // characters under "<key>_0", "<key>_1"...; the other form is removed.
    virtual int WriteBinary(const char* section, const char* key, const void* data, uint32_t length,
                            const char* fileName = nullptr);

    // Fills a new master from the file (created empty when missing).
    bool OpenFile(const char* path, SECURITY_ATTRIBUTES* security);

private:
    template <typename Result, typename OnFile, typename OnReader, typename OnProfile>
    Result Route(const char* fileName, OnFile onFile, OnReader onReader, OnProfile onProfile);
    bool SaveMaster(bool takeMutex);
    void HoldMaster(CZQIniFile* master);

    bool IsMaster = false;
    CZQIniFile* Master = nullptr;
    std::string FilePath;
    int32_t RefCount = 0;
    bool ProfileApiMode = false;
    tev::platform::FileStamp m_diskStamp; // the file as last loaded or saved
};

void InitIniFileCache();
void ShutdownIniFileCache();
void ClearIniFileCache();
// The master of the path (the cache keeps its own reference), or null.
CZQIniFile* OpenCachedIniFile(const char* path, SECURITY_ATTRIBUTES* security);
bool PreloadIniFile(const char* path, SECURITY_ATTRIBUTES* security);
// Case-insensitive hash of a path (bytes from 128 up count negative), top bit clear.
int32_t HashIniPath(const char* path);
