/*
 * Reads the lists of an album's RIFF form into AlbumRecords and looks for the listed media on the
 * disk. ReadAlbumRecords hands each known list to ReadFiles or ReadSlides; all of them go through
 * WalkList, pass over chunks they do not know and stop at the first error. FindAlbumMediaFile
 * needs the album's own record as well as the file's, because it rebuilds a moved file's place
 * from how the two recorded folders relate.
 */
#include "import/AlbumFile.h"

#include "import/FileKinds.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/TextFormat.h"

#include "platform/mmio/FileSystem.h"
#include "platform/mmio/RiffChunks.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

constexpr FOURCC kFormMake = mmioFOURCC('M', 'A', 'K', 'E');
constexpr FOURCC kListFiles = mmioFOURCC('Z', 'Q', 'F', 'I');
constexpr FOURCC kListPresentation = mmioFOURCC('Z', 'Q', 'P', 'E');
constexpr FOURCC kListSlides = mmioFOURCC('P', 'L', 'E', 'S');
constexpr FOURCC kFileRecord = mmioFOURCC('F', 'M', 'F', 'I');
constexpr FOURCC kAlbumRecord = mmioFOURCC('Z', 'Q', 'F', 'M');
constexpr FOURCC kSlideRecord = mmioFOURCC('S', 'L', 'I', 'D');

// Byte offsets within the file record; the last field ends at 1007 + 260 = 1267, inside the 1295
// bytes.
constexpr int kRecordedPathAt = 260, kTypeAt = 580, kDurationAt = 844, kResolvedPathAt = 1007;

std::string PathField(const uint8_t* record, int at) { return AnsiToUtf8(GetText(record, at, ALBUM_PATH_FIELD)); }

// The ZQFM and FMFI records share this layout. Nothing is written to `out` when the chunk cannot
// be read.
MMRESULT ReadFileRecord(HMMIO file, const MMCKINFO& ck, FMFileInfo* out)
{
    uint8_t record[ALBUM_FILE_INFO_SIZE] = {};
    if (const MMRESULT r = ReadChunkData(file, ck, record, sizeof record); r != MMSYSERR_NOERROR)
        return r;
    out->fi_Name = PathField(record, 0);
    out->fi_RecordedPath = PathField(record, kRecordedPathAt);
    out->fi_Type = GetI32(record, kTypeAt);
    out->fi_DurationMs = GetI32(record, kDurationAt);
    out->fi_ResolvedPath = PathField(record, kResolvedPathAt);
    return MMSYSERR_NOERROR;
}

MMRESULT ReadSlideRecord(HMMIO file, const MMCKINFO& ck, TSlideShowParameter* out)
{
    uint8_t record[ALBUM_SLIDE_SIZE] = {};
    if (const MMRESULT r = ReadChunkData(file, ck, record, sizeof record); r != MMSYSERR_NOERROR)
        return r;
    out->ssp_Seconds = GetI32(record, 8);
    out->ssp_TransitionMs = GetI32(record, 12);
    out->ssp_Samples44k = GetI64(record, 24);
    return MMSYSERR_NOERROR;
}

// Walks a list's chunks; a damaged list ends the read as a short file.
template <class Visit>
MMRESULT WalkList(HMMIO file, const MMCKINFO& list, Visit visit)
{
    MMRESULT result = MMSYSERR_NOERROR;
    const ChunkWalk walk = WalkChunks(file, list, [&](const MMCKINFO& ck) {
        result = visit(ck);
        // Returning false ends the walk, so the first error of a visitor is the one reported.
        return result == MMSYSERR_NOERROR;
    });
    // Damage is reported only when no visitor failed; a visitor's own error is passed on
    // unchanged.
    if (result == MMSYSERR_NOERROR && walk == ChunkWalk::Damaged)
        result = MMIOERR_CHUNKNOTFOUND;
    return result;
}

// Slides lie one level deeper than files: the presentation list holds slide lists, and those hold
// the records. They are appended in file order.
MMRESULT ReadSlides(HMMIO file, const MMCKINFO& presentation, AlbumRecords* out)
{
    return WalkList(file, presentation, [&](const MMCKINFO& ck) -> MMRESULT {
        if (ck.ckid != FOURCC_LIST || ck.fccType != kListSlides)
            return MMSYSERR_NOERROR;
        return WalkList(file, ck, [&](const MMCKINFO& slide) -> MMRESULT {
            if (slide.ckid != kSlideRecord)
                return MMSYSERR_NOERROR;
            TSlideShowParameter p;
            const MMRESULT r = ReadSlideRecord(file, slide, &p);
            if (r == MMSYSERR_NOERROR)
                out->slides.push_back(p);
            return r;
        });
    });
}

// Files are appended in file order, while a second album record would replace the first. What was
// read before an error stays in `out`.
MMRESULT ReadFiles(HMMIO file, const MMCKINFO& list, AlbumRecords* out)
{
    return WalkList(file, list, [&](const MMCKINFO& ck) -> MMRESULT {
        if (ck.ckid == kAlbumRecord)
            return ReadFileRecord(file, ck, &out->album);
        if (ck.ckid != kFileRecord)
            return MMSYSERR_NOERROR;
        FMFileInfo info;
        const MMRESULT r = ReadFileRecord(file, ck, &info);
        if (r == MMSYSERR_NOERROR)
            out->files.push_back(std::move(info));
        return r;
    });
}

// ---- finding moved files ----------------------------------------------------

std::string DriveOf(const std::string& path)
{
    // "c:/x" gives "C". Paths without a drive letter give an empty text, so two of them count as
    // being on the same drive.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    return std::string();
}

// The folder part with forward slashes, ending in one.
std::string FolderOf(const std::string& path)
{
    const std::string p = ForwardSlashes(path);
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
}

bool EqualNoCase(char a, char b)
{
    // tolower is undefined for negative values, which bytes of UTF-8 text can have as plain char;
    // hence the casts.
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Length of the longest common leading folder (ending at a separator).
size_t CommonFolderLength(const std::string& a, const std::string& b)
{
    // "C:/Media/Album/" and "C:/Media/Pics/" share "C:/Media/", so the result is 9. Counting only
    // up to a slash keeps names that merely begin alike from matching in part.
    size_t common = 0;
    for (size_t i = 0; i < a.size() && i < b.size() && EqualNoCase(a[i], b[i]); ++i)
        if (a[i] == '/')
            common = i + 1;
    return common;
}

bool EndsWithNoCase(const std::string& text, const std::string& tail)
{
    // The size test has to come first, or the start position would lie before the text. An empty
    // tail matches.
    return tail.size() <= text.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()), EqualNoCase);
}

// The parent of a folder that ends in '/', or empty at the top.
std::string ParentFolder(const std::string& folder)
{
    if (folder.size() <= 1)
        return std::string();
    // The search starts before the closing slash: "C:/a/b/" gives "C:/a/", and "C:/" gives an
    // empty text, which ends the climb in FindAlbumMediaFile.
    const size_t slash = folder.rfind('/', folder.size() - 2);
    return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

// The record changes only on success, so a failed candidate leaves the earlier path in place.
bool TryCandidate(FMFileInfo& file, const std::string& candidate)
{
    if (candidate.size() >= MAX_PATH || !IsExistingMediaFile(candidate))
        return false;
    file.fi_ResolvedPath = candidate;
    return true;
}

} // namespace

int CheckAlbumFileType(HMMIO file, const char*)
{
    if (!file)
        return 0;
    mmioSeek(file, 0, SEEK_SET);
    MMCKINFO form{};
    form.fccType = kFormMake;
    const bool ok = mmioDescend(file, &form, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
                    mmioAscend(file, &form, 0) == MMSYSERR_NOERROR;
    mmioSeek(file, 0, SEEK_SET);
    return ok ? IFK_ALBUM : 0;
}

MMRESULT ReadAlbumRecords(HMMIO file, AlbumRecords* out)
{
    *out = AlbumRecords();
    MMCKINFO form{};
    if (!file || !FindRiffForm(file, kFormMake, &form))
        return MMIOERR_CHUNKNOTFOUND;
    return WalkList(file, form, [&](const MMCKINFO& ck) -> MMRESULT {
        if (ck.ckid != FOURCC_LIST)
            return MMSYSERR_NOERROR;
        if (ck.fccType == kListFiles)
            return ReadFiles(file, ck, out);
        if (ck.fccType == kListPresentation)
            return ReadSlides(file, ck, out);
        return MMSYSERR_NOERROR;
    });
}

AlbumMediaUse GetAlbumMediaUse(int32_t type)
{
    static constexpr int32_t kMusic[] = {2, 3, 4, 19, 22, 24, 26, 31};
    static constexpr int32_t kVisual[] = {5, 6, 11, 12, 13, 16, 17, 18, 20, 21, 23, 27, 29, 30, 37};
    if (std::find(std::begin(kMusic), std::end(kMusic), type) != std::end(kMusic))
        return AlbumMediaUse::Music;
    if (std::find(std::begin(kVisual), std::end(kVisual), type) != std::end(kVisual))
        return AlbumMediaUse::Visual;
    return AlbumMediaUse::None;
}

std::string AlbumMediaName(const FMFileInfo& file)
{
    const std::string name = GetFileNameString(ForwardSlashes(file.fi_Name).c_str());
    // Both would name a folder rather than a file once joined to one.
    return name == "." || name == ".." ? std::string() : name;
}

bool IsExistingMediaFile(const std::string& path)
{
    // With the error code an unreachable path gives false instead of an exception.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(ToNativePath(path.c_str()), ec);
}

bool FindAlbumMediaFile(FMFileInfo& file, const FMFileInfo& album, const char* albumPath)
{
    if (IsExistingMediaFile(file.fi_ResolvedPath))
        return true;
    if (TryCandidate(file, file.fi_RecordedPath))
        return true;
    const std::string name = AlbumMediaName(file);
    // Across different drives the two recorded folders have no relation to carry over to the
    // album's new place.
    if (name.empty() || album.fi_RecordedPath.empty() || file.fi_RecordedPath.empty() || !albumPath ||
        DriveOf(album.fi_RecordedPath) != DriveOf(file.fi_RecordedPath))
        return false;
    const std::string albumFolder = FolderOf(album.fi_RecordedPath), fileFolder = FolderOf(file.fi_RecordedPath);
    const size_t common = CommonFolderLength(albumFolder, fileFolder);
    // With the album recorded in "C:/Media/Album/" and the file in "C:/Media/Pics/", `rest` is
    // "Pics/" and `albumRest` is "Album/".
    const std::string rest = fileFolder.substr(common), albumRest = albumFolder.substr(common);
    const std::string current = FolderOf(albumPath);
    // The whole tree was moved: an album now in "D:/New/Album/" still ends in "Album/", so
    // "D:/New/Pics/" is tried.
    if (EndsWithNoCase(current, albumRest) &&
        TryCandidate(file, current.substr(0, current.size() - albumRest.size()) + rest + name))
        return true;
    // Otherwise the file's part is tried below the album's folder and each parent: from "E:/Copy/"
    // first "E:/Copy/Pics/", then "E:/Pics/".
    for (std::string folder = current; !folder.empty(); folder = ParentFolder(folder))
        if (TryCandidate(file, folder + rest + name))
            return true;
    return false;
}
