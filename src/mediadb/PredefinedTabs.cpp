#include "mediadb/PredefinedTabs.h"

#include <strings.h>

namespace zqdba {

namespace {

constexpr const char* kSystemQuery =
    "SELECT RDB$RELATION_FIELDS.RDB$RELATION_NAME,RDB$RELATION_FIELDS.RDB$FIELD_NAME,RDB$LOWER_BOUND,RDB$UPPER_"
    "BOUND FROM RDB$RELATION_FIELDS LEFT JOIN rdb$field_dimensions ON "
    "RDB$RELATION_FIELDS.rdb$field_source=rdb$field_dimensions.rdb$field_name";

// Join clauses a read appends when it selects a column of the table.
constexpr const char* kJoinFilename = " LEFT JOIN T_Filename ON T_Filename.C_FilenameID=C_RefFilenameID ";
constexpr const char* kJoinDirectory = " LEFT JOIN T_Directory ON T_Directory.C_DirectoryID=C_RefDirectoryID ";
constexpr const char* kJoinVolume = " LEFT JOIN T_Volume ON T_Volume.C_VolumeID=C_RefVolumeID ";
constexpr const char* kJoinExtension = " LEFT JOIN T_Extension ON T_Extension.C_ExtensionID=C_RefExtensionID ";
constexpr const char* kJoinAlbum = " LEFT JOIN T_Album ON T_Album.C_AlbumID=C_RefAlbumID ";
constexpr const char* kJoinGenre = " LEFT JOIN T_Genre ON T_Genre.C_GenreID=C_RefGenreID ";
constexpr const char* kJoinArtist = " LEFT JOIN T_Artist ON T_Artist.C_ArtistID=C_RefArtistID ";
constexpr const char* kJoinBackupInfo = " LEFT JOIN T_backupinfo ON C_FileID=t_backupinfo.C_RefFileID";
constexpr const char* kJoinVisualInfo = " LEFT JOIN T_VisualInfo ON T_VisualInfo.C_RefFileID=C_FileID";
constexpr const char* kJoinStreamInfo = " LEFT JOIN T_StreamInfo ON T_StreamInfo.C_RefFileID=C_FileID";
constexpr const char* kJoinUser = " LEFT JOIN T_User ON T_User.C_UserID=C_RefUserID";
constexpr const char* kJoinSPInstr = " LEFT JOIN T_SPInstr ON T_SPInstr.C_SPInstrID=C_RefSPInstrID ";
constexpr const char* kJoinSPInstrGroup =
    " LEFT JOIN T_SPInstrGroup ON T_SPInstrGroup.C_SPInstrGroupID=C_RefSPInstrGroupID ";
constexpr const char* kJoinSPStyle = " LEFT JOIN T_SPStyle ON T_SPStyle.C_SPStyleID=C_RefSPStyleID ";
constexpr const char* kJoinSPStyleGroup =
    " LEFT JOIN T_SPStyleGroup ON T_SPStyleGroup.C_SPStyleGroupID=C_RefSPStyleGroupID ";
constexpr const char* kJoinCatAssignCount = " LEFT JOIN VT_CatAssignCount ON VT_CatAssignCount.C_RefFileID=C_FileID";

// C_UniqueVolume of the volumes an older database holds, in the form the
// volume triggers give it.
constexpr const char* kUniqueVolumeFill =
    "CASE C_Location WHEN 1 THEN 'FIX:'||CAST(C_VolumeSerial AS VARCHAR(16)) WHEN 2 THEN "
    "'REM:'||CAST(C_VolumeSerial AS VARCHAR(16)) WHEN 3 THEN 'CDR:'||CAST(C_VolumeSerial AS VARCHAR(16)) "
    "WHEN 4 THEN 'UNC:'||C_Drive END";

constexpr bool kNotNull = true;
constexpr int kPathCollation = 1;

} // namespace

CPredefinedTabs& CPredefinedTabs::Get()
{
    static CPredefinedTabs tables;
    return tables;
}

CPredefinedTabs::CPredefinedTabs() : CNamedObjects(kSystemQuery)
{
    auto column = [this](ColumnSpec columnSpec) {
        m_columns.push_back(std::make_unique<CColumn>(columnSpec));
        return m_columns.back().get();
    };
    auto table = [this](const char* name, std::initializer_list<CColumn*> columns) {
        m_tables.push_back(std::make_unique<CTable>(name, columns));
        Add(m_tables.back().get());
    };
    using C = ColumnSpec;
    CColumn* year = column(C{"C_Year", "INT", false, zqdbcolYear, nullptr, 0, "C_MediaCreationTm/100000000000000"});
    table("T_Files", {column(C{"C_FileID", "INT", kNotNull, zqdbcolFileID}),
                      column(C{"C_RefFilenameID", "INT", kNotNull, zqdbcolRefFilenameID}),
                      column(C{"C_RefDirectoryID", "INT", kNotNull, zqdbcolRefDirectoryID}),
                      column(C{"C_LastWriteTime", "BIGINT", kNotNull, zqdbcolLastWriteTime}),
                      column(C{"C_LastDBWriteTime", "TIMESTAMP", false, zqdbcolLastDBWriteTime}),
                      column(C{"C_CreationTime", "BIGINT", false, zqdbcolCreationTime}),
                      column(C{"C_UsageCounter", "INT", false, zqdbcolUsageCounter, "", 0, nullptr, "0"}),
                      column(C{"C_Filesize", "BIGINT", false, zqdbcolFilesize}),
                      column(C{"C_RefExtensionID", "SMALLINT", kNotNull, zqdbcolRefExtensionID}),
                      column(C{"C_FACFlags", "INT", false, zqdbcolFACFlags}),
                      column(C{"C_FileFlags", "INT", kNotNull, zqdbcolFileFlags}),
                      column(C{"C_Title", "VARCHAR(250)", false, zqdbcolTitle}),
                      column(C{"C_RefGenreID", "INT", false, zqdbcolRefGenreID}),
                      column(C{"C_RefArtistID", "INT", false, zqdbcolRefArtistID}),
                      column(C{"C_RefAlbumID", "INT", false, zqdbcolRefAlbumID}),
                      column(C{"C_Comment", "VARCHAR(1024)", false, zqdbcolComment}),
                      column(C{"C_MediaCreationTm", "BIGINT", false, zqdbcolMediaCreationTm}),
                      year,
                      column(C{"C_TrackNr", "SMALLINT", false, zqdbcolTrackNr}),
                      column(C{"C_UserSort", "SMALLINT", false, zqdbcolUserSort}),
                      column(C{"C_RefUserID", "SMALLINT", false, zqdbcolRefUserID}),
                      column(C{"C_UserRating", "SMALLINT", false, zqdbcolUserRating}),
                      column(C{"C_MetaDataSource", "SMALLINT", false, zqdbcolMetaDataSource}),
                      column(C{"C_RefSPInstrID", "INT", false, zqdbcolRefSPInstrID}),
                      column(C{"C_RefSPStyleID", "INT", false, zqdbcolRefSPStyleID}),
                      column(C{"C_LocAudioID", "BIGINT", false, zqdbcolLocAudioID})});
    CColumn* filenameID = column(C{"C_FilenameID", "INT", kNotNull});
    table("T_Filename", {filenameID, column(C{"C_Filename", "VARCHAR(252)", kNotNull, zqdbcolFilename, kJoinFilename,
                                              kPathCollation})});
    CColumn* directoryID = column(C{"C_DirectoryID", "INT", kNotNull});
    table("T_Directory",
          {directoryID,
           column(C{"C_Directory", "VARCHAR(252)", kNotNull, zqdbcolDirectory, kJoinDirectory, kPathCollation}),
           column(C{"C_RefVolumeID", "INT", kNotNull, zqdbcolRefVolumeID, kJoinDirectory}),
           column(C{"C_DirectoryType", "INT", false, zqdbcolDirectoryType, kJoinDirectory}),
           column(C{"C_DirectoryFlags", "INT", false, zqdbcolDirectoryFlags, kJoinDirectory}),
           column(C{"C_RefParentDirID", "INT"}),
           column(C{"C_FolderCreationTm", "BIGINT", false, zqdbcolFolderCreationTm, kJoinDirectory}),
           column(C{"C_RefDirUserID", "SMALLINT"})});
    table("T_Volume",
          {column(C{"C_VolumeID", "INT", kNotNull}),
           column(C{"C_VolumeName", "VARCHAR(250)", false, zqdbcolVolumeName, kJoinVolume, kPathCollation}),
           column(C{"C_VolumeSerial", "INT", false, zqdbcolVolumeSerial, kJoinVolume}),
           column(C{"C_FilesystemName", "VARCHAR(250)", false, zqdbcolFilesystemName, kJoinVolume, kPathCollation}),
           column(C{"C_Location", "INT", kNotNull, zqdbcolLocation, kJoinVolume}),
           column(C{"C_Drive", "VARCHAR(250)", false, zqdbcolDrive, kJoinVolume, kPathCollation}),
           column(C{"C_UniqueVolume", "VARCHAR(250)", kNotNull, zqdbcolNone, kJoinVolume, kPathCollation, nullptr,
                    nullptr, kUniqueVolumeFill})});
    table("T_Extension",
          {column(C{"C_ExtensionID", "SMALLINT", kNotNull}),
           column(C{"C_Extension", "VARCHAR(32)", false, zqdbcolExtension, kJoinExtension, kPathCollation}),
           column(C{"C_ExtensionFlags", "INT"}),
           column(C{"C_MediatypeFlags", "INT", false, zqdbcolMediatypeFlags, kJoinExtension})});
    table("T_Album", {column(C{"C_AlbumID", "INT", kNotNull}),
                      column(C{"C_Album", "VARCHAR(250)", kNotNull, zqdbcolAlbum, kJoinAlbum})});
    table("T_Genre", {column(C{"C_GenreID", "INT", kNotNull}),
                      column(C{"C_Genre", "VARCHAR(250)", kNotNull, zqdbcolGenre, kJoinGenre})});
    table("T_Artist", {column(C{"C_ArtistID", "INT", kNotNull}),
                       column(C{"C_Artist", "VARCHAR(250)", kNotNull, zqdbcolArtist, kJoinArtist})});
    table("T_Category", {column(C{"C_CategoryID", "INT", kNotNull}), column(C{"C_Category", "VARCHAR(180)", kNotNull}),
                         column(C{"C_ParentID", "INT"}), column(C{"C_CategoryIcon", "BLOB SEGMENT SIZE 80"}),
                         column(C{"C_CategoryFlags", "INT"})});
    CColumn* refFileID = column(C{"C_RefFileID", "INT", kNotNull});
    table("T_CatAssign",
          {column(C{"C_RefCategoryID", "INT", kNotNull}), refFileID, column(C{"C_RefCatAssignDescID", "INT"})});
    table("T_BackupInfo", {column(C{"C_RefFileID", "INT"}), column(C{"C_BackupFile", "INT"}), filenameID, directoryID,
                           column(C{"C_BackupTime", "BIGINT", false, zqdbcolBackupTime, kJoinBackupInfo})});
    table("T_VisualInfo", {refFileID, column(C{"C_HRes", "INT", false, zqdbcolHRes, kJoinVisualInfo}),
                           column(C{"C_VRes", "INT", false, zqdbcolVRes, kJoinVisualInfo}),
                           column(C{"C_AspectRatio", "FLOAT", false, zqdbcolAspectRatio, kJoinVisualInfo}),
                           column(C{"C_JpxLastWrite", "BIGINT", false, zqdbcolJpxLastWrite, kJoinVisualInfo})});
    table("T_StreamInfo", {refFileID, column(C{"C_Streamlen", "BIGINT", false, zqdbcolStreamlen, kJoinStreamInfo}),
                           column(C{"C_Bitrate", "FLOAT", false, zqdbcolBitrate, kJoinStreamInfo}),
                           column(C{"C_BitrateType", "SMALLINT", false, zqdbcolBitrateType, kJoinStreamInfo}),
                           column(C{"C_StreamStart", "BIGINT", false, zqdbcolStreamStart, kJoinStreamInfo}),
                           column(C{"C_StreamEnd", "BIGINT", false, zqdbcolStreamEnd, kJoinStreamInfo}),
                           column(C{"C_Tempo", "FLOAT", false, zqdbcolTempo, kJoinStreamInfo}),
                           column(C{"C_InMarker", "BIGINT", false, zqdbcolInMarker, kJoinStreamInfo}),
                           column(C{"C_OutMarker", "BIGINT", false, zqdbcolOutMarker, kJoinStreamInfo}),
                           column(C{"C_AutoLoudness", "FLOAT", false, zqdbcolAutoLoudness, kJoinStreamInfo})});
    CColumn* refedFileID = column(C{"C_RefedFileID", "INT", kNotNull});
    table("T_SoftReference", {refFileID, refedFileID});
    table("T_HardReference", {refFileID, refedFileID});
    table("T_User", {column(C{"C_UserID", "SMALLINT", kNotNull}),
                     column(C{"C_User", "VARCHAR(250)", kNotNull, zqdbcolUser, kJoinUser, kPathCollation})});
    m_tables.push_back(std::make_unique<CVTableCatAssignCount>(
        "VT_CatAssignCount",
        std::initializer_list<CColumn*>{
            column(C{"C_CatAssignCount", "SMALLINT", false, zqdbcolCatAssignCount, kJoinCatAssignCount}), refFileID}));
    Add(m_tables.back().get());
    table("T_SPInstr", {column(C{"C_SPInstrID", "INT", kNotNull}),
                        column(C{"C_SPInstr", "VARCHAR(128)", kNotNull, zqdbcolSPInstr, kJoinSPInstr, kPathCollation}),
                        column(C{"C_RefSPInstrGroupID", "INT", false, zqdbcolRefSPInstrGroupID, kJoinSPInstr})});
    table("T_SPInstrGroup", {column(C{"C_SPInstrGroupID", "INT", kNotNull}),
                             column(C{"C_SPInstrGroup", "VARCHAR(128)", kNotNull, zqdbcolSPInstrGroup,
                                      kJoinSPInstrGroup, kPathCollation})});
    table("T_SPStyle", {column(C{"C_SPStyleID", "INT", kNotNull}),
                        column(C{"C_SPStyle", "VARCHAR(128)", kNotNull, zqdbcolSPStyle, kJoinSPStyle, kPathCollation}),
                        column(C{"C_RefSPStyleGroupID", "INT", false, zqdbcolRefSPStyleGroupID, kJoinSPStyle})});
    table("T_SPStyleGroup", {column(C{"C_SPStyleGroupID", "INT", kNotNull}),
                             column(C{"C_SPStyleGroup", "VARCHAR(128)", kNotNull, zqdbcolSPStyleGroup,
                                      kJoinSPStyleGroup, kPathCollation})});
    table("T_CatAssignDesc", {column(C{"C_CatAssignDescID", "INT", kNotNull}), column(C{"C_FID_Desc_X1", "FLOAT"}),
                              column(C{"C_FID_Desc_Y1", "FLOAT"}), column(C{"C_FID_Desc_X2", "FLOAT"}),
                              column(C{"C_FID_Desc_Y2", "FLOAT"}), column(C{"C_FID_Desc_Angle", "FLOAT"}),
                              column(C{"C_FID_AssignFlags", "INT"})});
    // Columns that belong to no table, only for reads to select.
    m_columnMap[zqdbcolTempoInt.Hash()] = column(
        C{"CAST(C_Tempo AS INT)", "INT", false, zqdbcolTempoInt, kJoinStreamInfo});
    m_columnMap[zqdbcolCount.Hash()] = column(C{"C_Count", "INT", false, zqdbcolCount});
    m_columnMap[zqdbcolYear.Hash()] = year;
}

void CPredefinedTabs::Add(CNamedObject* object)
{
    CNamedObjects::Add(object);
    if (auto* table = dynamic_cast<CTable*>(object))
        for (const CColumn* column : table->Columns())
            if (column->Flag().any())
                m_columnMap.emplace(column->Flag().Hash(), column);
}

const CColumn* CPredefinedTabs::GetColumn(const CZQDBCol& flag) const
{
    if (flag.count() != 1)
        return nullptr;
    auto found = m_columnMap.find(flag.Hash());
    return found == m_columnMap.end() ? nullptr : found->second;
}

bool CPredefinedTabs::HasColumns(const CZQDBCol& set) const
{
    for (size_t bit = 0; bit < kColumnBits; ++bit)
        if (set.test(bit) && !m_columnMap.contains(bit))
            return false;
    return true;
}

const CTable* CPredefinedTabs::Table(const char* name) const { return dynamic_cast<const CTable*>(Lookup(name)); }

void VerifyPredefinedTables(const IBPP::Database& database, const IBPP::Transaction& transaction)
{
    CPredefinedTabs::Get().Verify(database, transaction);
}

} // namespace zqdba
