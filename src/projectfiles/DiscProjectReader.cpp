/*
 * Walks the chunks of a RIFF disc project file and turns its movie lists into open projects, while
 * the disc-wide chunks go to the current disc project or the disc services.
 * LoadDiscProjectFromOpenFile is the full load: one walk over the form hands each chunk to a
 * reader, and a reader that fails ends the walk. The listing functions open the file themselves
 * and share WalkDiscEntries, whose numbering ties a listed entry to the one loaded later by index.
 * The current disc project may be absent; the chunk readers here then still check their chunk but
 * store nothing.
 */
#include "projectfiles/DiscProjectReader.h"

#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SampleBase.h"
#include "audio/VPointer.h"
#include "core/File.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "platform/mmio/RiffChunks.h"
#include "audio/EditingServices.h"
#include "listeners/DiscServices.h"
#include "audio/TvCaptureServices.h"

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

constexpr FOURCC CK_DPLS = mmioFOURCC('D', 'P', 'L', 'S');
constexpr FOURCC CK_DPES = mmioFOURCC('D', 'P', 'E', 'S');
constexpr FOURCC CK_DPSH = mmioFOURCC('D', 'P', 'S', 'H');
constexpr uint32_t kDiscLoadingState = 0x100; // of SampleBase's state word
constexpr UINT IDS_DUPLICATE_DISC_MOVIE = 2596;
constexpr UINT IDS_NEW_NAME = 2597;
constexpr int kMaxMovieNumber = 99;

bool IsListOf(const MMCKINFO& ck, FOURCC type) { return ck.ckid == FOURCC_LIST && ck.fccType == type; }

// Either bit of the mask may be set; with neither, nothing is selected and a walk finds no
// entries.
bool Selected(const MMCKINFO& ck, int kindMask)
{
    return ((kindMask & DISC_LIST_MOVIES) && IsListOf(ck, LIST_VIPL)) ||
           ((kindMask & DISC_LIST_MENUS) && IsListOf(ck, LIST_MENL));
}

// The file opened for reading, closed when the scope ends.
struct FileCloser {
    void operator()(HMMIO file) const { CloseFile(file); }
};
using OpenedFile = std::unique_ptr<MmioHandle, FileCloser>;
// A null name, a missing file and a failed open all give an empty handle, so callers need one test
// only.
OpenedFile OpenForReading(const char* fileName)
{
    return OpenedFile(fileName && FileExists(fileName) ? OpenFile(fileName, MMIO_READ, true) : nullptr);
}

// The 8-byte disc header: its second word is the disc project's state.
bool ReadDiscHeader(HMMIO file, const MMCKINFO& ck)
{
    uint8_t bytes[8] = {};
    // A chunk shorter than the 8 bytes counts as a failure, which ends the whole disc load with
    // false.
    if (ChunkReadLength(ck, sizeof bytes) < LONG(sizeof bytes) ||
        ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR) {
        GetMmioErrorText(0);
        return false;
    }
    if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject())
        disc->pi_StateFlags = GetU32(bytes, 4);
    return true;
}

// Two numbers lie at offsets 0 and 4, the text begins at 8 and the third number lies behind it at
// 136. A short or unreadable record fails the load, even when there is no disc project to receive
// it.
bool ReadDiscEntry(HMMIO file, const MMCKINFO& ck)
{
    uint8_t bytes[DISC_ENTRY_RECORD_SIZE] = {};
    PutI32(bytes, 0, -1);
    PutI32(bytes, 4, -1);
    if (ChunkReadLength(ck, sizeof bytes) < LONG(sizeof bytes) ||
        ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
        return false;
    if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject()) {
        DiscEntryRecord& entry = disc->pi_DiscEntry;
        entry.value1 = GetI32(bytes, 0);
        entry.value2 = GetI32(bytes, 4);
        entry.value3 = GetI32(bytes, 136);
        StrCopySafe(entry.text, GetText(bytes, 8, sizeof entry.text).c_str(), sizeof entry.text);
    }
    return true;
}

// pdat: the date of the disc's event; a short one is left out.
bool ReadDiscProjectDate(HMMIO file, const MMCKINFO& ck)
{
    // Both exits return true: a date that cannot be read must not stop the movies behind it from
    // loading.
    uint8_t bytes[PROJECT_DATE_CHUNK_SIZE] = {};
    if (ChunkReadLength(ck, sizeof bytes) < LONG(sizeof bytes) ||
        ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
        return true;
    if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject())
        DecodeProjectDate(bytes, &disc->pi_ProjectDate);
    return true;
}

// LIST MVPL: every movie read through the project reader; a movie that
// cannot be read is skipped.
void ReadMovieList(const char* fileName, HMMIO file, const MMCKINFO& list, bool openWindow, uint32_t loadFlags,
                   char* answer, bool toRestore)
{
    WalkChunks(file, list, [&](const MMCKINFO& ck) {
        if (!IsListOf(ck, LIST_VIPL))
            return true;
        // Each movie list is loaded as a project of its own, so the media file numbering is reset
        // before every load and not once for the list.
        ResetMediaFileNumbers();
        ProjektInfo* movie = LoadRiffProjectFromFile(fileName, file, &ck, openWindow, 0, 0, 0, nullptr, loadFlags,
                                                     answer, 0);
        if (!movie)
            return true;
        // The mark is set before the branch, so a movie handed to the restore carries it as well
        // as one that is checked for duplicates.
        movie->pi_ExtraFlags |= PI_EXTRA_DISC_MOVIE;
        if (toRestore)
            GetDiscServices().MarkMovieOnDisc(movie);
        else
            ResolveDuplicateDiscMovie(movie);
        // ResolveDuplicateDiscMovie may have closed the movie, so its pointer must not be used
        // from here on.
        return true;
    });
    EndProgress();
}

// LIST SDIP: the three texts (each read whole, ended by a zero) and the
// disc layout of the disc authoring.
bool ReadDiscDataList(const char* fileName, HMMIO file, const MMCKINFO& list)
{
    std::string texts[3];
    bool present[3] = {};
    bool ok = true;
    WalkChunks(file, list, [&](const MMCKINFO& ck) {
        // The slot is the position of the text in the later ApplyDiscProjectTexts call; -1 marks a
        // chunk that is no text.
        const int slot = ck.ckid == CK_DPLS ? 0 : ck.ckid == CK_DPES ? 1 : ck.ckid == CK_DPSH ? 2 : -1;
        if (slot >= 0) {
            std::string text(ck.cksize, '\0');
            if (ck.cksize && ReadChunkData(file, ck, text.data(), LONG(ck.cksize)) != MMSYSERR_NOERROR) {
                ok = false;
                return false;
            }
            // Going through c_str() cuts the text at its first zero, so padding behind it is
            // dropped. An empty chunk gives an empty text that still counts as present.
            texts[slot] = text.c_str();
            present[slot] = true;
        } else if (ck.ckid == CK_DPIN) {
            if (GetDiscServices().ReadDiscMakerDataChunk(fileName, file, ck) == 0) {
                GetMmioErrorText(0);
                ok = false;
                return false;
            }
        }
        return true;
    });
    if (!ok)
        return false;
    // A text whose chunk is absent is passed as null, which keeps it apart from an empty one. The
    // pointers belong to the local strings and are valid only during the call below.
    auto text = [&](int slot) { return present[slot] ? texts[slot].c_str() : nullptr; };
    GetDiscServices().ApplyDiscProjectTexts(fileName, text(0), text(1), text(2));
    return true;
}

// Walks the sub-LISTs of every LIST MVPL that the mask selects, counting
// them from 0 in file order; visit(list, number) returns false to stop.
template <class Visit>
bool WalkDiscEntries(HMMIO file, int kindMask, Visit visit)
{
    // The counter stands outside both walks, so it runs on from one MVPL list to the next, and
    // entries the mask leaves out take no number. For a file holding movie, menu, movie, the mask
    // for movies numbers them 0 and 1, while the mask for both kinds gives 0, 1 and 2.
    int32_t number = 0;
    bool going = true;
    const bool form = WalkProjectForm(file, [&](const MMCKINFO& top) {
        if (!IsListOf(top, LIST_MVPL))
            return true;
        WalkChunks(file, top, [&](const MMCKINFO& ck) {
            if (!Selected(ck, kindMask))
                return true;
            // The answer is kept in going because returning false here ends only the inner walk;
            // the outer one returns the same value to stop as well.
            going = visit(ck, number++);
            return going;
        });
        return going;
    });
    return form;
}

// A null name matches no entry.
bool SameNameIgnoringCase(const FileProjectInfo& header, const char* name)
{
    return name && strcasecmp(header.fileName, name) == 0;
}

// Looks at every open project, whether it has a view or not, and leaves out the movie itself.
// SampleBase must exist, which ResolveDuplicateDiscMovie has checked before calling.
bool IsNameTakenInFolder(const ProjektInfo* movie, const char* name)
{
    for (ProjektInfo* other = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); other; other = NextEntry(other))
        if (other != movie && ComparePaths(other->pi_FileName, other->pi_DirName, name, movie->pi_DirName) == 0)
            return true;
    return false;
}

} // namespace

bool LoadDiscProjectFromOpenFile(const char* fileName, HMMIO file, bool openWindow, uint32_t loadFlags, char* answer)
{
    if (!fileName || !file)
        return false;
    // The flag alone is not enough: without a backup restore service the movies take the normal
    // path with the duplicate check.
    const bool toRestore = (loadFlags & DISC_LOAD_TO_RESTORE) && GetDiscServices().HasDiscBackupRestore();
    if (SampleBase)
        SampleBase->sb_Flags &= ~kDiscLoadingState;
    MMCKINFO form;
    if (!FindRiffForm(file, FORM_QOWA, &form)) {
        GetMmioErrorText(MMIOERR_CHUNKNOTFOUND);
        return false;
    }
    // Loading movies only skips the disc header, the disc data list and the date; the entry record
    // and the thumbnail chunks are still read.
    const bool movieOnly = loadFlags & DISC_LOAD_MOVIES_ONLY;
    bool ok = true;
    uint8_t thumbnailHeader[THUMBNAIL_HEADER_SIZE] = {};
    bool haveThumbnailHeader = false;
    // Chunks are handled in file order and unknown ones are passed over. The shared ok is returned
    // after each chunk, so the first failing reader ends the walk.
    const ChunkWalk walk = WalkChunks(file, form, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_MVPH && !movieOnly)
            ok = ReadDiscHeader(file, ck);
        else if (ck.ckid == CK_DTIO)
            ok = ReadDiscEntry(file, ck);
        else if (IsListOf(ck, LIST_MVPL))
            ReadMovieList(fileName, file, ck, openWindow, loadFlags, answer, toRestore);
        else if (IsListOf(ck, LIST_SDIP) && !movieOnly)
            ok = ReadDiscDataList(fileName, file, ck);
        else if (ck.ckid == CK_PDAT && !movieOnly)
            ok = ReadDiscProjectDate(file, ck);
        else if (ck.ckid == CK_TMPD)
            (void)ReadThumbnailPosition(fileName, file, ck, GetDiscServices().GetCurrentDiscProject());
        else if (ck.ckid == CK_TMBI) {
            // The picture chunk needs the header from this one, so the header must come first in
            // the file; a picture without it is ignored. Clearing the buffer keeps values of an
            // earlier header from mixing with a failed read.
            std::memset(thumbnailHeader, 0, sizeof thumbnailHeader);
            haveThumbnailHeader = ReadChunkData(file, ck, thumbnailHeader, sizeof thumbnailHeader) == 0;
        } else if (ck.ckid == CK_TMBD && haveThumbnailHeader)
            // A picture that does not read is left out; the disc loads.
            (void)ReadThumbnailImage(fileName, file, ck, thumbnailHeader, GetDiscServices().GetCurrentDiscProject());
        return ok;
    });
    // Tested before the walk result, because here a reader has failed; the test below is for a
    // walk that found the chunk structure itself damaged.
    if (!ok)
        return false;
    if (walk == ChunkWalk::Damaged) {
        GetMmioErrorText(MMIOERR_CANNOTREAD);
        return false;
    }
    return true;
}

void ResolveDuplicateDiscMovie(ProjektInfo* movie)
{
    if (!movie || !SampleBase)
        return;
    // The folder has to be set before the comparison below, which looks at folder and name
    // together.
    if (ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject())
        StrCopySafe(movie->pi_DirName, GetDiscProjectFolder(disc), sizeof movie->pi_DirName);
    bool clash = false;
    // Only projects with a view count as a clash here. The movie itself is left out, since it
    // would match its own name.
    for (ProjektInfo* other = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); other && !clash;
         other = NextEntry(other))
        clash = other != movie && HasProjektView(other) &&
                ComparePaths(other->pi_FileName, other->pi_DirName, movie->pi_FileName, movie->pi_DirName) == 0;
    if (!clash)
        return;
    const std::string text = FormatProjectFileText(IDS_DUPLICATE_DISC_MOVIE, movie->pi_FileName);
    // Every answer other than the first button closes the new movie, after which the caller's
    // pointer is no longer valid.
    if (AskTwoButtons(text.c_str(), IDS_NEW_NAME, kCancelButtonText, MB_ICONEXCLAMATION) != 1) {
        CloseProjekt(movie);
        return;
    }
    char base[MODEL_NAME_LEN];
    // RenameProjekt changes the movie's name, so the original is kept here. Each number is then
    // put on that original, and numbers do not pile up over several rounds.
    StrCopySafe(base, movie->pi_FileName, sizeof base);
    // The name is tested again before each round, so the loop ends at the first free one. If the
    // original and number 1 are taken, the second round tries number 2.
    for (int32_t n = 1; n <= kMaxMovieNumber && IsNameTakenInFolder(movie, movie->pi_FileName); ++n) {
        const std::string title = NameWithoutExtension(base);
        // The rest of the name behind the title, dot included: for "trip.MVP" the title has 4
        // characters and the rest is ".MVP".
        const std::string extension = std::string(base).substr(title.size());
        char numbered[MODEL_NAME_LEN];
        MakeNumberedName(title.c_str(), n, numbered, sizeof numbered);
        RenameProjekt(movie, (numbered + extension).c_str());
    }
}

void ListDiscProjectMovies(const char* fileName, std::vector<VipInformation>* list, int kindMask)
{
    if (!list)
        return;
    OpenedFile file = OpenForReading(fileName);
    if (!file)
        return;
    const bool ntsc = GetTvCaptureServices().IsNTSCCountry && GetTvCaptureServices().IsNTSCCountry();
    WalkDiscEntries(file.get(), kindMask, [&](const MMCKINFO& entry, int32_t number) {
        WalkChunks(file.get(), entry, [&](const MMCKINFO& ck) {
            if (ck.ckid != CK_SVIP)
                return true;
            VipInformation info;
            InitFileProjectInfoDefaults(&info.header, ntsc);
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            // The buffer starts out as the encoded defaults, so fields that a shorter chunk does
            // not supply decode to their defaults.
            EncodeFileProjectInfo(info.header, bytes);
            if (ReadChunkData(file.get(), ck, bytes, sizeof bytes) == MMSYSERR_NOERROR) {
                DecodeFileProjectInfo(bytes, &info.header);
                // The number counts entries, not list elements. If the second of three entries has
                // no readable header, the list holds two elements numbered 0 and 2, so a load by
                // index must use listNumber and not the position in the vector.
                info.listNumber = number;
                list->push_back(info);
            }
            return true;
        });
        return true;
    });
}

// The index has a meaning only together with the mask it was listed with; another mask can number
// the same movie differently. An index past the last entry gives null, as does a movie that fails
// to load.
ProjektInfo* LoadDiscProjectMovieByIndex(const char* fileName, int32_t index, uint32_t loadFlags, int kindMask)
{
    if (index < 0)
        return nullptr;
    OpenedFile file = OpenForReading(fileName);
    if (!file)
        return nullptr;
    ProjektInfo* movie = nullptr;
    WalkDiscEntries(file.get(), kindMask, [&](const MMCKINFO& entry, int32_t number) {
        if (number != index)
            return true;
        ResetMediaFileNumbers();
        movie = LoadRiffProjectFromFile(fileName, file.get(), &entry, true, 0, 0, 0, nullptr, loadFlags, nullptr, 0);
        // Ends both walks, so nothing behind the wanted entry is read, even if its load failed.
        return false;
    });
    return movie;
}

// Lists the file first and then opens it again to load the match. Both steps use the same mask,
// which keeps listNumber valid; among equal names the first in file order wins.
ProjektInfo* LoadDiscProjectMovieByName(const char* fileName, const char* movieName, uint32_t loadFlags)
{
    std::vector<VipInformation> list;
    ListDiscProjectMovies(fileName, &list, DISC_LIST_MOVIES | DISC_LIST_MENUS);
    for (const VipInformation& info : list)
        if (SameNameIgnoringCase(info.header, movieName))
            return LoadDiscProjectMovieByIndex(fileName, info.listNumber, loadFlags,
                                               DISC_LIST_MOVIES | DISC_LIST_MENUS);
    return nullptr;
}

// Reads headers only and loads no project. A file that is missing or cannot be opened gives an
// empty list and so false.
bool DiscProjectContainsMovie(const char* fileName, const char* movieName)
{
    std::vector<VipInformation> list;
    ListDiscProjectMovies(fileName, &list, DISC_LIST_MOVIES | DISC_LIST_MENUS);
    for (const VipInformation& info : list)
        if (SameNameIgnoringCase(info.header, movieName))
            return true;
    return false;
}
