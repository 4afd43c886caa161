// One fetched row of a read. A getter reads its column from the row when
// the read selected it; otherwise, when the row carries the file id, it asks
// the database for that file's value (slower, and traced as a warning).
#pragma once

#include "mediadb/CategoryList.h"
#include "mediadb/ColumnSet.h"
#include "mediadb/SplitPath.h"
#include "mediadb/RefCounted.h"
#include "platform/ibpp/Ibpp.h"
#include "platform/win32/Time.h"

#include <string>

namespace zqdba {

// A declaration is enough because only a pointer is kept here; the source file includes the full
// class.
class CRead;

// The getters return 0 on success and a code with the top bit set on failure. The output has a
// meaning only after 0, except where a getter says otherwise. A null in the database is a failure
// too, so a missing title is reported by the result and not by an empty string.
class IZQDBDataSet : public IZQDBA {
public:
    virtual int32_t GetFileID(int32_t& id) = 0;
    virtual int32_t GetFilename(std::string& name) = 0;
    virtual int32_t GetDirectory(std::string& directory) = 0;
    virtual int32_t GetDrive(CSplitPath& path) = 0;
    // The two forms disagree about a share that has no mapped drive: the path form succeeds with
    // the share's name, while this one returns 0x80000014 and leaves the string alone.
    virtual int32_t GetDrive(std::string& drive) = 0;
    virtual int32_t GetExtension(std::string& extension) = 0;
    virtual int32_t GetFullPath(CSplitPath& path) = 0;
    virtual int32_t GetFullPath(std::string& path) = 0;
    virtual int32_t GetVolumeName(std::string& name) = 0;
    virtual int32_t GetVolumeSerial(int32_t& serial) = 0;
    virtual int32_t GetLocation(int32_t& location) = 0;
    virtual int32_t GetNetworkShare(CSplitPath& share) = 0;
    virtual int32_t GetNetworkShare(std::string& share) = 0;
    virtual int32_t GetFilesize(int64_t& size) = 0;
    virtual int32_t GetLastWriteTime(int64_t& time) = 0;
    virtual int32_t GetCreationTime(int64_t& time) = 0;
    virtual int32_t GetTitle(std::string& title) = 0;
    // Unpacks the number that GetMediaCreationTm returns, so both fail together when that column
    // is null.
    virtual int32_t GetMediaCreationTime(SYSTEMTIME& time) = 0;
    virtual int32_t GetYear(int32_t& year) = 0;
    virtual int32_t GetTempo(float& tempo) = 0;
    virtual int32_t GetResolution(int32_t& horizontal, int32_t& vertical) = 0;
    virtual int32_t GetCountValue(int32_t& count) = 0;
    virtual int32_t GetMediaCreationTm(int64_t& packed) = 0;
    virtual int32_t GetDirectoryID(int32_t& id) = 0;
    virtual int32_t GetVolumeID(int32_t& id) = 0;
    virtual int32_t GetFilesystemName(std::string& name) = 0;
    virtual int32_t GetJpxLastWrite(int64_t& time) = 0;
    virtual int32_t GetLastDBWriteTime(SYSTEMTIME& time) = 0;
    virtual int32_t QueryDirectoryType(int32_t& type) = 0;
    virtual int32_t GetDirectoryFlags(int32_t& flags) = 0;
    virtual int32_t GetUserSort(int32_t& sort) = 0;
    virtual int32_t GetFolderCreationTime(int64_t& time) = 0;
    virtual int32_t GetFileFlags(int64_t& flags) = 0;
    // Narrower than GetFileFlags: the column is read with 64 bits and cut to its low 32.
    virtual int32_t GetFACFlags(int32_t& flags) = 0;
    virtual int32_t GetArtist(std::string& artist) = 0;
    virtual int32_t GetAlbum(std::string& album) = 0;
    virtual int32_t GetGenre(std::string& genre) = 0;
    virtual int32_t GetComment(std::string& comment) = 0;
    virtual int32_t GetTrackNr(int16_t& track) = 0;
    virtual int32_t GetArtistID(int32_t& id) = 0;
    virtual int32_t GetAlbumID(int32_t& id) = 0;
    virtual int32_t GetGenreID(int32_t& id) = 0;
    virtual int32_t GetSPInstr(std::string& text) = 0;
    virtual int32_t GetSPInstrGroup(std::string& text) = 0;
    virtual int32_t GetSPStyle(std::string& text) = 0;
    virtual int32_t GetSPStyleGroup(std::string& text) = 0;
    virtual int32_t GetSPInstrID(int32_t& id) = 0;
    virtual int32_t GetSPInstrGroupID(int32_t& id) = 0;
    virtual int32_t GetSPStyleID(int32_t& id) = 0;
    virtual int32_t GetSPStyleGroupID(int32_t& id) = 0;
    virtual int32_t GetUsageCounter(int32_t& count) = 0;
    virtual int32_t GetUserRating(int16_t& rating) = 0;
    virtual int32_t GetMetaDataSource(int16_t& source) = 0;
    virtual int32_t GetStreamlen(int64_t& length) = 0;
    virtual int32_t GetAutoLoudness(float& loudness) = 0;
    virtual int32_t GetInMarker(int64_t& marker) = 0;
    virtual int32_t GetOutMarker(int64_t& marker) = 0;
    virtual int32_t GetStreamStart(int64_t& position) = 0;
    virtual int32_t GetStreamEnd(int64_t& position) = 0;
    virtual int32_t GetBitrate(float& rate) = 0;
    virtual int32_t GetBitrateType(int32_t& type) = 0;
    virtual int32_t GetAspectRatio(float& ratio) = 0;
    virtual int32_t GetBackupTime(int64_t& time) = 0;
    // Sets own to 1 or 0 by comparing the file's user id with that of the current database access.
    // It can fail on either of them, and own is then not written.
    virtual int32_t IsOwnFile(int32_t& own) = 0;
    virtual int32_t GetUser(std::string& user) = 0;
    virtual int32_t GetCatAssignCount(int16_t& count) = 0;
    virtual int32_t GetLocAudioID(int64_t& id) = 0;
    virtual int32_t GetDirectoryType(int32_t& type) = 0;
    // On success the list has already been executed and carries one reference that the caller must
    // release. On failure out is not written.
    virtual int32_t GetCategories(IZQDBCategoryList** out) = 0;
};

// Counted like the other interface objects, and in turn holding a reference on its read, so the
// read stays alive as long as the data set does unless Detach comes first. Nothing but the file id
// is copied at construction; other values are taken from the statement when asked for.
class CDataSet : public CRefCounted<IZQDBDataSet> {
public:
    // The read must not be null and its statement must already stand on a fetched row, because the
    // file id is read from it at once.
    explicit CDataSet(CRead* read);
    ~CDataSet() override;
    // Lets go of the read and its row; only the file id is left.
    void Detach();

    // Even the id goes through GetValue. After Detach it is asked from the database by the kept
    // id, so it fails once the file's record has been deleted.
    int32_t GetFileID(int32_t& id) override { return GetValue(zqdbcolFileID, id); }
    int32_t GetFilename(std::string& name) override { return GetValue(zqdbcolFilename, name); }
    int32_t GetDirectory(std::string& directory) override { return GetValue(zqdbcolDirectory, directory); }
    // A local volume's drive becomes the whole path; a share's mapped drive
    // (or the share itself) replaces only the path's drive.
    int32_t GetDrive(CSplitPath& path) override;
    // For a local volume that is not connected this returns 0x80000014 and still fills in the
    // stored drive, so a caller can display it. A caller that opens files must check the result.
    int32_t GetDrive(std::string& drive) override;
    int32_t GetExtension(std::string& extension) override { return GetValue(zqdbcolExtension, extension); }
    // Uses the path form of GetDrive, so it can succeed for a share without a mapped drive, where
    // the string form of GetFullPath fails.
    int32_t GetFullPath(CSplitPath& path) override;
    // Needs file name, directory, location and drive, plus the serial for a local volume. If the
    // read selected none of them, that is five separate selects for one local file and four for
    // one on a share, so lists of paths should select these columns up front.
    int32_t GetFullPath(std::string& path) override;
    int32_t GetVolumeName(std::string& name) override { return GetValue(zqdbcolVolumeName, name); }
    // The serial is an unsigned number stored in a signed column: 0xA1B2C3D4 comes back as
    // -1582119980. It has to be cast to uint32_t before it is compared or looked up, as
    // CurrentDrive does.
    int32_t GetVolumeSerial(int32_t& serial) override { return GetValue(zqdbcolVolumeSerial, serial); }
    int32_t GetLocation(int32_t& location) override { return GetValue(zqdbcolLocation, location); }
    int32_t GetNetworkShare(CSplitPath& share) override;
    // Returns the share name as stored, without looking for a mapped drive, and kResultNotShare
    // for a volume at any other location.
    int32_t GetNetworkShare(std::string& share) override;
    // 64 bits, since a size from 2 GB on does not fit an int32_t.
    int32_t GetFilesize(int64_t& size) override { return GetValue(zqdbcolFilesize, size); }
    int32_t GetLastWriteTime(int64_t& time) override { return GetValue(zqdbcolLastWriteTime, time); }
    int32_t GetCreationTime(int64_t& time) override { return GetValue(zqdbcolCreationTime, time); }
    int32_t GetTitle(std::string& title) override { return GetValue(zqdbcolTitle, title); }
    int32_t GetMediaCreationTime(SYSTEMTIME& time) override;
    int32_t GetYear(int32_t& year) override { return GetValue(zqdbcolYear, year); }
    // Whichever of C_Tempo and its whole-number form the read selected.
    int32_t GetTempo(float& tempo) override { return GetValue(zqdbcolTempo | zqdbcolTempoInt, tempo); }
    // Reads two columns in turn, so horizontal may already be set when vertical fails.
    int32_t GetResolution(int32_t& horizontal, int32_t& vertical) override;
    // A row without a file id in first place can answer only for columns its read selected, such
    // as this count; other getters then return 0x8000000B.
    int32_t GetCountValue(int32_t& count) override { return GetValue(zqdbcolCount, count); }
    int32_t GetMediaCreationTm(int64_t& packed) override { return GetValue(zqdbcolMediaCreationTm, packed); }
    int32_t GetDirectoryID(int32_t& id) override { return GetValue(zqdbcolRefDirectoryID, id); }
    int32_t GetVolumeID(int32_t& id) override { return GetValue(zqdbcolRefVolumeID, id); }
    int32_t GetFilesystemName(std::string& name) override { return GetValue(zqdbcolFilesystemName, name); }
    int32_t GetJpxLastWrite(int64_t& time) override { return GetValue(zqdbcolJpxLastWrite, time); }
    // Precise to the second; milliseconds and weekday are always 0 on success.
    int32_t GetLastDBWriteTime(SYSTEMTIME& time) override;
    // Goes through the virtual GetDirectoryType, so an override of that one changes both.
    int32_t QueryDirectoryType(int32_t& type) override { return GetDirectoryType(type); }
    int32_t GetDirectoryFlags(int32_t& flags) override { return GetValue(zqdbcolDirectoryFlags, flags); }
    int32_t GetUserSort(int32_t& sort) override { return GetValue(zqdbcolUserSort, sort); }
    int32_t GetFolderCreationTime(int64_t& time) override { return GetValue(zqdbcolFolderCreationTm, time); }
    int32_t GetFileFlags(int64_t& flags) override { return GetValue(zqdbcolFileFlags, flags); }
    int32_t GetFACFlags(int32_t& flags) override;
    int32_t GetArtist(std::string& artist) override { return GetValue(zqdbcolArtist, artist); }
    int32_t GetAlbum(std::string& album) override { return GetValue(zqdbcolAlbum, album); }
    int32_t GetGenre(std::string& genre) override { return GetValue(zqdbcolGenre, genre); }
    int32_t GetComment(std::string& comment) override { return GetValue(zqdbcolComment, comment); }
    // The parameter's type is also the type GetValue asks the statement for. Changing the width
    // here changes which Get overload reads the column.
    int32_t GetTrackNr(int16_t& track) override { return GetValue(zqdbcolTrackNr, track); }
    int32_t GetArtistID(int32_t& id) override { return GetValue(zqdbcolRefArtistID, id); }
    int32_t GetAlbumID(int32_t& id) override { return GetValue(zqdbcolRefAlbumID, id); }
    int32_t GetGenreID(int32_t& id) override { return GetValue(zqdbcolRefGenreID, id); }
    int32_t GetSPInstr(std::string& text) override { return GetValue(zqdbcolSPInstr, text); }
    int32_t GetSPInstrGroup(std::string& text) override { return GetValue(zqdbcolSPInstrGroup, text); }
    int32_t GetSPStyle(std::string& text) override { return GetValue(zqdbcolSPStyle, text); }
    int32_t GetSPStyleGroup(std::string& text) override { return GetValue(zqdbcolSPStyleGroup, text); }
    int32_t GetSPInstrID(int32_t& id) override { return GetValue(zqdbcolRefSPInstrID, id); }
    int32_t GetSPInstrGroupID(int32_t& id) override { return GetValue(zqdbcolRefSPInstrGroupID, id); }
    int32_t GetSPStyleID(int32_t& id) override { return GetValue(zqdbcolRefSPStyleID, id); }
    int32_t GetSPStyleGroupID(int32_t& id) override { return GetValue(zqdbcolRefSPStyleGroupID, id); }
    int32_t GetUsageCounter(int32_t& count) override { return GetValue(zqdbcolUsageCounter, count); }
    int32_t GetUserRating(int16_t& rating) override { return GetValue(zqdbcolUserRating, rating); }
    int32_t GetMetaDataSource(int16_t& source) override { return GetValue(zqdbcolMetaDataSource, source); }
    int32_t GetStreamlen(int64_t& length) override { return GetValue(zqdbcolStreamlen, length); }
    int32_t GetAutoLoudness(float& loudness) override { return GetValue(zqdbcolAutoLoudness, loudness); }
    // The messages of the E_INVAL_ exceptions in DatabaseObjects.cpp give the order of the
    // positions: stream start, not below 0, then in marker, out marker and stream end.
    int32_t GetInMarker(int64_t& marker) override { return GetValue(zqdbcolInMarker, marker); }
    int32_t GetOutMarker(int64_t& marker) override { return GetValue(zqdbcolOutMarker, marker); }
    int32_t GetStreamStart(int64_t& position) override { return GetValue(zqdbcolStreamStart, position); }
    int32_t GetStreamEnd(int64_t& position) override { return GetValue(zqdbcolStreamEnd, position); }
    int32_t GetBitrate(float& rate) override { return GetValue(zqdbcolBitrate, rate); }
    int32_t GetBitrateType(int32_t& type) override { return GetValue(zqdbcolBitrateType, type); }
    int32_t GetAspectRatio(float& ratio) override { return GetValue(zqdbcolAspectRatio, ratio); }
    int32_t GetBackupTime(int64_t& time) override { return GetValue(zqdbcolBackupTime, time); }
    int32_t IsOwnFile(int32_t& own) override;
    int32_t GetUser(std::string& user) override { return GetValue(zqdbcolUser, user); }
    int32_t GetCatAssignCount(int16_t& count) override { return GetValue(zqdbcolCatAssignCount, count); }
    int32_t GetLocAudioID(int64_t& id) override { return GetValue(zqdbcolLocAudioID, id); }
    int32_t GetDirectoryType(int32_t& type) override { return GetValue(zqdbcolDirectoryType, type); }
    int32_t GetCategories(IZQDBCategoryList** out) override;

private:
    // Returns 0, kResultFailed for a null or a file that is not found, or 0x8000000B when the
    // column is not in the row and no file id is kept. The body is in DataSet.cpp, so an output
    // type used only from another source file would have no instantiation to link with.
    template <typename Value>
    int32_t GetValue(const CZQDBCol& column, Value& out);
    // The volume's location, its stored C_Drive and the drive that holds it
    // now; 0x80000014 when no drive does.
    int32_t CurrentDrive(int32_t& location, std::string& stored, std::string& current);
    // Joins the drive (asked into that kind of output), directory and file name.
    template <typename DriveOut>
    int32_t JoinFullPath(DriveOut& drive, CSplitPath& joined);

    // A counted reference, null after Detach. GetValue takes null to mean that no column is in the
    // row.
    CRead* m_read;
    // Taken from the read at construction and let go before the read is released.
    IBPP::Statement m_statement;
    // Decided once in the constructor and not changed by Detach, which is what keeps the select by
    // id possible afterwards.
    bool m_hasFileId = false;
    // Stays 0 and must not be used when m_hasFileId is false.
    int32_t m_fileId = 0;
};

} // namespace zqdba
