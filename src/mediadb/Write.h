// The one way to insert or change the row of a media file: a caller names
// the file (by path, by its parts or by its id), sets what it wants stored
// and runs Execute, which finds or creates the directory and file rows and
// writes exactly the values that were set. The object keeps one write
// transaction open between calls; Commit and the last Release commit it.
#pragma once

#include "mediadb/BoundSql.h"
#include "mediadb/DBDirectory.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"
#include "platform/win32/Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zqdba {

class IZQDBCondition;

// Bits of C_FACFlags: which metadata columns were captured for the file.
constexpr int32_t zqdbfacTitle = 0x1;
constexpr int32_t zqdbfacGenre = 0x2;
constexpr int32_t zqdbfacArtist = 0x4;
constexpr int32_t zqdbfacAlbum = 0x8;
constexpr int32_t zqdbfacComment = 0x10;
constexpr int32_t zqdbfacMediaCreationTm = 0x20;
constexpr int32_t zqdbfacStreamlen = 0x40;
constexpr int32_t zqdbfacBitrate = 0x80;
constexpr int32_t zqdbfacBitrateType = 0x100;
constexpr int32_t zqdbfacTempo = 0x200;
constexpr int32_t zqdbfacStreamStart = 0x400;
constexpr int32_t zqdbfacStreamEnd = 0x800;
constexpr int32_t zqdbfacHRes = 0x1000;
constexpr int32_t zqdbfacVRes = 0x2000;
constexpr int32_t zqdbfacAspectRatio = 0x4000;
constexpr int32_t zqdbfacFilesize = 0x8000;
constexpr int32_t zqdbfacCreationTime = 0x10000;
constexpr int32_t zqdbfacTrackNr = 0x20000;
constexpr int32_t zqdbfacAutoLoudness = 0x200000;
constexpr int32_t zqdbfacLoopInstrument = 0x400000;
constexpr int32_t zqdbfacLoopStyle = 0x800000;
constexpr int32_t zqdbfacLocAudioID = 0x1000000;
// Bit of C_FileFlags: the file was not found on disk.
constexpr int32_t zqdbffMissing = 0x8;
// Bit of C_FileFlags: the file is a backup copy of another.
constexpr int32_t zqdbffBackup = 0x40000;
// Characters of C_Comment kept.
constexpr size_t kMaxCommentCharacters = 1023;

class IZQDBWrite : public IZQDBA {
public:
    // 3 when nothing was executed yet.
    virtual int32_t Commit() = 0;
    virtual int32_t Execute() = 0;
    virtual int32_t Reset() = 0;
    // The values shared by files (rating, usage, flags, tags, comment) for
    // every file row of the condition.
    virtual int32_t ExecuteToAllMatchingFiles(IZQDBCondition* condition) = 0;
    virtual int32_t GetFileID(int32_t& id) = 0;

    virtual int32_t SetFileID(int32_t id) = 0;
    virtual int32_t SetPath(const char* path) = 0;
    virtual int32_t SetFilename(const char* name) = 0;
    virtual int32_t SetDirectory(const char* directory) = 0;
    virtual int32_t SetDrive(const char* drive) = 0;
    virtual int32_t SetVolumeSerial(int32_t serial) = 0;
    virtual int32_t SetLocation(int32_t location) = 0;
    virtual int32_t SetDirectoryType(int32_t type) = 0;
    virtual int32_t SetVolumeName(const char* name) = 0;
    virtual int32_t SetFileSystemName(const char* name) = 0;
    virtual int32_t SetDirectoryFlags(int32_t bits) = 0;
    virtual int32_t ClearDirectoryFlags(int32_t bits) = 0;
    // The path of the file this one is a hard link of.
    virtual int32_t SetHardLinkBase(const char* path) = 0;

    virtual int32_t SetFilesize(int64_t size) = 0;
    virtual int32_t SetLastWriteTime(const FILETIME* time) = 0;
    virtual int32_t SetCreationTime(const FILETIME* time) = 0;
    virtual int32_t SetUserSort(int32_t sort) = 0;
    virtual int32_t SetArtist(const char* artist) = 0;
    virtual int32_t SetAlbum(const char* album) = 0;
    virtual int32_t SetGenre(const char* genre) = 0;
    virtual int32_t SetComment(const char* comment) = 0;
    virtual int32_t SetTitle(const char* title) = 0;
    virtual int32_t SetTrackNr(uint16_t track) = 0;
    virtual int32_t AddUsageCount(int32_t count) = 0;
    // Null writes NULL; a field out of range is refused with 0x8000000B.
    virtual int32_t SetMediaCreationTime(const SYSTEMTIME* time) = 0;
    virtual int32_t SetUserRating(const uint8_t* rating) = 0;
    virtual int32_t SetMetaDataSource(int32_t source) = 0;

    virtual int32_t SetStreamLength(int64_t length) = 0;
    virtual int32_t SetTempo(float tempo) = 0;
    virtual int32_t SetAutoLoudness(float loudness) = 0;
    virtual int32_t SetStreamStart(int64_t start) = 0;
    virtual int32_t SetStreamEnd(int64_t end) = 0;
    virtual int32_t SetInMarker(int64_t marker) = 0;
    virtual int32_t SetOutMarker(int64_t marker) = 0;
    virtual int32_t SetBitrate(float bitrate) = 0;
    virtual int32_t SetBitrateType(int32_t type) = 0;
    // A null group stands for none.
    virtual int32_t SetLoopInstrument(const char* name, const char* group) = 0;
    virtual int32_t SetLoopStyle(const char* name, const char* group) = 0;
    virtual int32_t SetResolution(int32_t horizontal, int32_t vertical) = 0;
    virtual int32_t SetAspectRatio(float ratio) = 0;

    virtual int32_t ClearFileFlags(int32_t bits) = 0;
    virtual int32_t SetFileFlags(int32_t bits) = 0;
    virtual int32_t SetFACFlags(int32_t bits) = 0;
    // The file at the path is the original this file is a backup of; a
    // non-zero switch stores a backup time of 0.
    virtual int32_t SetBackupOf(const char* path, int32_t backupSwitch) = 0;
    // Stamps the current time as the file's backup time.
    virtual int32_t UpdateBackupTime() = 0;
    // The current login's user when non-zero, nobody when zero.
    virtual int32_t SetUser(int32_t currentUser) = 0;
    virtual int32_t SetLocAudioID(const int64_t* id) = 0;
};

class CWrite : public CRefCounted<IZQDBWrite> {
public:
    CWrite() = default;
    ~CWrite() override;

    int32_t Commit() override;
    int32_t Execute() override;
    int32_t Reset() override;
    int32_t ExecuteToAllMatchingFiles(IZQDBCondition* condition) override;
    int32_t GetFileID(int32_t& id) override;

    int32_t SetFileID(int32_t id) override { return Store(m_values.fileId, id); }
    int32_t SetPath(const char* path) override;
    int32_t SetFilename(const char* name) override { return StoreText(m_values.fileName, name); }
    int32_t SetDirectory(const char* directory) override { return StoreText(m_values.directory, directory); }
    int32_t SetDrive(const char* drive) override { return StoreText(m_values.drive, drive); }
    int32_t SetVolumeSerial(int32_t serial) override { return Store(m_values.serial, serial); }
    int32_t SetLocation(int32_t location) override;
    int32_t SetDirectoryType(int32_t type) override { return Store(m_values.directoryType, type); }
    int32_t SetVolumeName(const char* name) override { return StoreText(m_values.volumeName, name); }
    int32_t SetFileSystemName(const char* name) override { return StoreText(m_values.fileSystemName, name); }
    int32_t SetDirectoryFlags(int32_t bits) override { return AddBits(m_values.directoryFlagsToSet, bits); }
    int32_t ClearDirectoryFlags(int32_t bits) override { return AddBits(m_values.directoryFlagsToClear, bits); }
    int32_t SetHardLinkBase(const char* path) override { return StoreText(m_values.hardLinkBase, path); }

    int32_t SetFilesize(int64_t size) override;
    int32_t SetLastWriteTime(const FILETIME* time) override;
    int32_t SetCreationTime(const FILETIME* time) override;
    int32_t SetUserSort(int32_t sort) override { return Store(m_values.userSort, sort); }
    int32_t SetArtist(const char* artist) override { return StoreTag(m_values.artist, artist, zqdbfacArtist); }
    int32_t SetAlbum(const char* album) override { return StoreTag(m_values.album, album, zqdbfacAlbum); }
    int32_t SetGenre(const char* genre) override { return StoreTag(m_values.genre, genre, zqdbfacGenre); }
    int32_t SetComment(const char* comment) override;
    int32_t SetTitle(const char* title) override { return StoreTag(m_values.title, title, zqdbfacTitle); }
    int32_t SetTrackNr(uint16_t track) override;
    int32_t AddUsageCount(int32_t count) override { return Store(m_values.usageCount, count); }
    int32_t SetMediaCreationTime(const SYSTEMTIME* time) override;
    int32_t SetUserRating(const uint8_t* rating) override;
    int32_t SetMetaDataSource(int32_t source) override { return Store(m_metaDataSource, source); }

    int32_t SetStreamLength(int64_t length) override
    {
        return StoreStream(m_values.streamLength, length, zqdbfacStreamlen);
    }
    int32_t SetTempo(float tempo) override { return StoreStream(m_values.tempo, tempo, zqdbfacTempo); }
    int32_t SetAutoLoudness(float loudness) override
    {
        return StoreStream(m_values.autoLoudness, loudness, zqdbfacAutoLoudness);
    }
    int32_t SetStreamStart(int64_t start) override
    {
        return StoreStream(m_values.streamStart, start, zqdbfacStreamStart);
    }
    int32_t SetStreamEnd(int64_t end) override { return StoreStream(m_values.streamEnd, end, zqdbfacStreamEnd); }
    int32_t SetInMarker(int64_t marker) override { return StoreStream(m_values.inMarker, marker, 0); }
    int32_t SetOutMarker(int64_t marker) override { return StoreStream(m_values.outMarker, marker, 0); }
    int32_t SetBitrate(float bitrate) override { return StoreStream(m_values.bitrate, bitrate, zqdbfacBitrate); }
    int32_t SetBitrateType(int32_t type) override
    {
        return StoreStream(m_values.bitrateType, type, zqdbfacBitrateType);
    }
    int32_t SetLoopInstrument(const char* name, const char* group) override
    {
        return StoreLoop(m_values.loopInstrument, name, group, zqdbfacLoopInstrument);
    }
    int32_t SetLoopStyle(const char* name, const char* group) override
    {
        return StoreLoop(m_values.loopStyle, name, group, zqdbfacLoopStyle);
    }
    int32_t SetResolution(int32_t horizontal, int32_t vertical) override;
    int32_t SetAspectRatio(float ratio) override;

    int32_t ClearFileFlags(int32_t bits) override { return AddBits(m_values.fileFlagsToClear, bits); }
    int32_t SetFileFlags(int32_t bits) override { return AddBits(m_values.fileFlagsToSet, bits); }
    int32_t SetFACFlags(int32_t bits) override;
    int32_t SetBackupOf(const char* path, int32_t backupSwitch) override;
    int32_t UpdateBackupTime() override;
    int32_t SetUser(int32_t currentUser) override { return Store(m_values.currentUser, currentUser != 0); }
    int32_t SetLocAudioID(const int64_t* id) override;

private:
    template <typename T>
    using Nullable = std::optional<std::optional<T>>; // set, and NULL when the inner one is empty

    // A loop instrument or style: its name and its group, if any.
    struct Loop {
        std::string name;
        std::optional<std::string> group;
    };

    // Everything one Execute writes; a failed run gets it back as it was.
    struct Values {
        std::optional<int32_t> fileId;
        std::optional<std::string> path, drive, directory, fileName, volumeName, fileSystemName;
        std::optional<int32_t> serial, location, directoryType, userSort, usageCount;
        std::optional<int32_t> directoryFlagsToSet, directoryFlagsToClear, fileFlagsToSet, fileFlagsToClear;
        std::optional<int64_t> filesize, lastWriteTime, creationTime;
        std::optional<std::string> artist, album, genre, comment, title;
        std::optional<uint16_t> trackNr;
        Nullable<int64_t> mediaCreationTime, userRating, locAudioId;
        std::optional<bool> currentUser;
        std::optional<Loop> loopInstrument, loopStyle;
        std::optional<int32_t> hRes, vRes, bitrateType;
        std::optional<double> aspectRatio, tempo, autoLoudness, bitrate;
        std::optional<int64_t> streamLength, streamStart, streamEnd, inMarker, outMarker;
        std::optional<std::string> hardLinkBase, backupOf;
        int32_t backupSwitch = 0;
        bool backupTimeRequested = false;
        int32_t facMask = 0;
        int32_t facClearMask = 0;
        bool visualRequested = false, visualRowExists = false;
        bool streamRequested = false, streamRowExists = false;
        bool fileChanged = false;
    };

    template <typename T, typename V>
    int32_t Store(std::optional<T>& field, V value)
    {
        field = static_cast<T>(value);
        return 0;
    }
    int32_t StoreText(std::optional<std::string>& field, const char* text);
    int32_t StoreTag(std::optional<std::string>& field, const char* text, int32_t facBit);
    int32_t AddBits(std::optional<int32_t>& mask, int32_t bits);
    template <typename T, typename V>
    int32_t StoreStream(std::optional<T>& field, V value, int32_t facBit)
    {
        m_values.streamRequested = true;
        m_values.facMask |= facBit;
        return Store(field, value);
    }
    int32_t StoreLoop(std::optional<Loop>& field, const char* name, const char* group, int32_t facBit);

    void EnsureTransaction();
    void ExecuteOnce();
    void ResolveLocation();
    void MarkMissing(const DirectoryKey& folder, const std::string& fileName);
    void CreateOrFind();
    void FindByFileId();
    void FindByPath();
    // The information rows requested: columns telling whether they exist,
    // their joins, and the reading of those columns from firstColumn on.
    std::string InformationColumns() const;
    std::string InformationJoins() const;
    void ReadInformationRows(int firstColumn);
    void WriteDirFlags(bool byDirectoryId, int32_t id);
    void CheckBackupInformation();
    void WriteInformation();
    void CheckStreamMarkers() const;
    void WriteInformationRow(const char* table, bool exists,
                             const std::vector<std::pair<const char*, SqlValue>>& items);
    void UpdateFiles();
    // The items both writes share, after the file's own ones.
    void AddSharedItems(CBoundSql& update, bool& any) const;
    void ResetValues();
    // Commits what earlier runs wrote, drops what the failed run began.
    void FinishFailedRun();
    void Finish();

    Values m_values;
    std::optional<int32_t> m_metaDataSource; // kept over resets
    std::optional<int32_t> m_resultFileId;
    IBPP::Transaction m_transaction;
    IBPP::Statement m_statement;
};

int32_t CreateWrite(IZQDBWrite** out);

} // namespace zqdba
