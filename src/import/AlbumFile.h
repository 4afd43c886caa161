// Album files: a RIFF form "MAKE" listing pictures, videos and music with
// their slide-show settings. This unit reads the records and finds the
// listed media on the disk from the paths the album recorded; building an
// arrangement from them is the editing layer's (editing/AlbumImport.h).
//
// Every text field is taken up to its first zero byte and never past its
// field; recorded paths are only probed for an existing regular file.
#pragma once

#include "platform/mmio/Mmio.h"

#include <cstdint>
#include <string>
#include <vector>

// Record sizes in the file.
constexpr int32_t ALBUM_FILE_INFO_SIZE = 1295;
constexpr int32_t ALBUM_SLIDE_SIZE = 32;
constexpr int32_t ALBUM_PATH_FIELD = 260;

// The fields of one FMFileInfo record the import reads.
struct FMFileInfo {
    std::string fi_Name;         // title and extension
    std::string fi_RecordedPath; // where it was when the album was made (ZQFM: the album's own path)
    int32_t fi_Type = 0;         // file type code
    int32_t fi_DurationMs = 0;   // display duration when the slide record gives none
    std::string fi_ResolvedPath; // where it was found
};

// The fields of one TSlideShowParameter record the import reads.
struct TSlideShowParameter {
    int32_t ssp_Seconds = 0;      // display duration in seconds
    int32_t ssp_TransitionMs = 0; // transition from the preceding object into this one
    int64_t ssp_Samples44k = 0;   // display duration in samples at 44 100 Hz
};

struct AlbumRecords {
    FMFileInfo album; // the ZQFM record
    std::vector<FMFileInfo> files;
    std::vector<TSlideShowParameter> slides;
};

// 126 (IFK_ALBUM) when the open file is a RIFF form "MAKE" that can be
// entered and left again, else 0; the file is at 0 before and after.
int CheckAlbumFileType(HMMIO file, const char* fileName);

// Reads the form's lists. MMSYSERR_NOERROR, or the mmio error that ended the
// read (MMIOERR_CHUNKNOTFOUND when the file holds no form "MAKE").
MMRESULT ReadAlbumRecords(HMMIO file, AlbumRecords* out);

// How the import uses a file type code.
enum class AlbumMediaUse { Music, Visual, None };
AlbumMediaUse GetAlbumMediaUse(int32_t type);

// Steps 1 to 3 of finding a listed file: its resolved path, its recorded
// path, then the folders derived from where the album and the file were
// recorded relative to the album's current place. True with fi_ResolvedPath
// set when an existing regular file was found.
bool FindAlbumMediaFile(FMFileInfo& file, const FMFileInfo& album, const char* albumPath);

// The name to look for in other folders: the record's name without any
// folder part (a name never leads out of the folder it is joined to).
std::string AlbumMediaName(const FMFileInfo& file);
// An existing regular file of the path (recorded paths are probed this far only).
bool IsExistingMediaFile(const std::string& path);
