/*
 * Turns an album file into a new movie arrangement. The records are read first, then the media
 * they name are located, and those found are kept as indices into the record list, so the placing
 * steps deal with located files only. Visual files are chained end to end; where no object is
 * found beneath one, its stretch goes into the spans that the music files fill in rotation. A
 * failed read or a project that cannot be created ends in one handler, which shows a message and
 * returns null. The reader is reached through a function slot in the editing services.
 */
#include "editing/AlbumImport.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"

#include "projectfiles/ProjectEntryPoints.h"

#include "import/ImportFileFilters.h"

#include "audio/VPointer.h"
#include "model/ModelServices.h"
#include "model/ObjectMoves.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/TimeFormats.h"
#include "model/TrackOperations.h"
#include "model/Undo.h"
#include "model/records/ModelRecords.h"

#include "core/LogChannels.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"

#include "platform/mfc/File.h"
#include "listeners/ViewServices.h"
#include "model/DocumentServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "audio/RequesterServices.h"
#include "listeners/VideoServices.h"
#include "model/TitleServices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The texts 3800, 3805 and 3806 serve as printf formats, so their placeholders must match the
// arguments passed here: name and folder, the name twice, and the album path. The search title is
// shown as it stands.
constexpr UINT kMissingFileText = 3800, kSearchTitle = 3804, kSearchFilter = 3805, kReadError = 3806;
constexpr UINT kProgressText = 1556;
constexpr int32_t kTransitionType = 3;
// The two words differ in bit 0x8000 alone; AddMedia takes the second when the option bit is set
// in the first program flag word.
constexpr uint32_t kAlbumInsertFlags = 0x20001021, kAlbumInsertFlagsOption = 0x20009021;
constexpr uint32_t kOptionFlagBit28 = 0x10000000;

CLoggerRegistryItem& Channel()
{
    static CLoggerRegistryItem channel("Vexil Import Module", 1);
    return channel;
}

// Printing a null pointer with %s is undefined, so the log gets a word in its place.
const char* OrNull(const char* text) { return text ? text : "NULL"; }

// A string-table text used as the format of its arguments.
template <class... Args>
std::string FormatId(UINT id, Args... args)
{
    // The arguments go through C varargs, so strings must be passed as char pointers. A result
    // over 2047 characters is cut, still ending in a zero.
    char text[2048];
    std::snprintf(text, sizeof text, LoadResString(id), args...);
    return text;
}

// Carries the mmio code from a failing step to the handler in AlbLoadRiffProjectFromFile. A
// project that could not be created travels as MMIOERR_OUTOFMEMORY.
struct AlbumReadError {
    MMRESULT error;
};

} // namespace

// Several mmio codes share one cause, so the cause cannot be turned back into the code; the log
// line prints both. Lack of memory is reported as a full disk, as CFileException has no cause of
// its own for it.
int AlbumErrorCause(MMRESULT error)
{
    switch (error) {
    case MMIOERR_FILENOTFOUND: return CFileException::fileNotFound;
    case MMIOERR_OUTOFMEMORY: return CFileException::diskFull;
    case MMIOERR_CANNOTOPEN:
    case MMIOERR_ACCESSDENIED: return CFileException::accessDenied;
    case MMIOERR_CANNOTREAD:
    case MMIOERR_CANNOTWRITE:
    case MMIOERR_NETWORKERROR: return CFileException::hardIO;
    case MMIOERR_CANNOTSEEK: return CFileException::badSeek;
    case MMIOERR_CHUNKNOTFOUND: return CFileException::endOfFile;
    case MMIOERR_SHARINGVIOLATION: return CFileException::sharingViolation;
    case MMIOERR_TOOMANYOPENFILES: return CFileException::tooManyOpenFiles;
    case MMIOERR_INVALIDFILE: return CFileException::invalidFile;
    default: return CFileException::genericException;
    }
}

// A range widens the first span it meets, and spans are not compared with each other afterwards.
// The result is therefore fully merged when ranges come in time order, the order PlaceVisualFiles
// lays them in.
std::vector<std::pair<int32_t, int32_t>> MergeSpans(const std::vector<std::pair<int32_t, int32_t>>& ranges)
{
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (const auto& range : ranges) {
        // Plain copies: clang does not let a lambda capture structured bindings.
        const int32_t start = range.first, end = range.second;
        // Both comparisons include the end points, so touching counts: (0, 100), (100, 250), (400,
        // 500) become (0, 250), (400, 500).
        auto span = std::find_if(spans.begin(), spans.end(),
                                 [&](const auto& s) { return start <= s.second && end >= s.first; });
        if (span == spans.end()) {
            spans.emplace_back(start, end);
        } else {
            span->first = std::min(span->first, start);
            span->second = std::max(span->second, end);
        }
    }
    return spans;
}

int CVexilAlbumFile::CheckFileType(HMMIO file, const char* fileName)
{
    LogPrintfEx(Channel().GetLevel(), 0, "CVexilAlbumFile::CheckFileType(hmmio=0x%08lx, fileName=%s)",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)), OrNull(fileName));
    return CheckAlbumFileType(file, fileName);
}

ProjektInfo* CVexilAlbumFile::AlbLoadRiffProjectFromFile(const char* name, HMMIO file, DWORD windowFlag,
                                                         ProjektInfo* parent, long channel, long position,
                                                         BOOL showRequester, DWORD openFlags,
                                                         const char* upgradeProject)
{
    LogPrintfEx(Channel().GetLevel(), 0,
                "CVexilAlbumFile::AlbLoadRiffProjectFromFile(Name=%s, hmmioIn=%08lx, WindowFlag=0x%08lx, "
                "ParentPI=0x%08lx, Channel=%ld, Position=%ld, bShowRequester=%ld, OpenFlags=0x%08lx, "
                "pchUpgradeProject=%c)",
                OrNull(name), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)),
                static_cast<unsigned long>(windowFlag), static_cast<unsigned long>(reinterpret_cast<uintptr_t>(parent)),
                channel, position, static_cast<long>(showRequester), static_cast<unsigned long>(openFlags),
                upgradeProject ? *upgradeProject : '0');
    // Everything belonging to one album starts afresh, including an earlier "ignore all" answer,
    // so one object can read several albums in turn.
    m_name = name ? name : "";
    m_records = AlbumRecords();
    m_music.clear();
    m_visual.clear();
    m_foundFolders.clear();
    m_objectFiles.clear();
    m_askForMissing = true;
    m_project = nullptr;
    try {
        if (const MMRESULT r = ReadAlbumRecords(file, &m_records); r != MMSYSERR_NOERROR)
            throw AlbumReadError{r};
        // Files are located before the project is created, so questions about missing media come
        // while there is nothing yet to undo.
        SortMediaFiles();
        std::string projectName = GetFileNameString(m_name.c_str());
        char buffer[MAX_PATH];
        std::snprintf(buffer, sizeof buffer, "%s", projectName.c_str());
        SetExtensionMvm(buffer, true);
        m_project = CreateProjektForFile(buffer, nullptr);
        if (!m_project)
            throw AlbumReadError{MMIOERR_OUTOFMEMORY};
        BuildArrangement();
    } catch (const AlbumReadError& e) {
        LogPrintfEx(Channel().GetLevel(), 0, "CVexilAlbumFile: reading %s failed (mmio error %u, cause %d)\n",
                    m_name.c_str(), e.error, AlbumErrorCause(e.error));
        ShowMessageText(FormatId(kReadError, m_name.c_str()).c_str(), MB_OK | MB_ICONEXCLAMATION);
        return nullptr;
    }
    return m_project;
}

// ---- finding the media -------------------------------------------------------

bool CVexilAlbumFile::FindFile(FMFileInfo& file)
{
    if (FindAlbumMediaFile(file, m_records.album, m_name.c_str()))
        return true;
    const std::string name = AlbumMediaName(file);
    // Without a name there is nothing to join to a folder or to ask for, so the file counts as
    // missing.
    if (name.empty())
        return false;
    for (const std::string& folder : m_foundFolders) {
        const std::string candidate = JoinPathString(folder.c_str(), name.c_str());
        if (IsExistingMediaFile(candidate)) {
            file.fi_ResolvedPath = candidate;
            return true;
        }
    }
    return m_askForMissing && AskForFile(file);
}

bool CVexilAlbumFile::AskForFile(FMFileInfo& file)
{
    const std::string name = AlbumMediaName(file);
    const std::string folder = GetDirectoryString(file.fi_RecordedPath.c_str());
    const std::string text = FormatId(kMissingFileText, name.c_str(), folder.c_str());
    const std::string filter = FormatId(kSearchFilter, name.c_str(), name.c_str());
    // Repeats until an existing media file is chosen or the question is answered with something
    // other than 1. Cancelling the file dialog, or choosing a file that does not qualify, leads
    // back to the question.
    for (;;) {
        // With no requester installed the answer is 0, which ends like ignoring this one file.
        const int button = (GetRequesterServices().AskThreeButtons
                                ? GetRequesterServices().AskThreeButtons(text.c_str(), ALBUM_SEARCH_BY_HAND,
                                                                         ALBUM_IGNORE_ALL, ALBUM_IGNORE_FILE)
                                : 0);
        // This holds for the rest of the album: FindFile still looks in the known folders but asks
        // no more.
        if (button == 2)
            m_askForMissing = false;
        if (button != 1)
            return false;
        char chosen[MAX_PATH] = {};
        const int asked = GetRequesterServices().AskFileNameEx(chosen, LoadResString(kSearchTitle), folder.c_str(),
                                                               name.c_str(), filter.c_str(), 1, DWORD(0),
                                                               static_cast<void*>(nullptr));
        if (asked && IsExistingMediaFile(chosen)) {
            file.fi_ResolvedPath = chosen;
            // The newest folder goes to the front, so files that moved together are found at the
            // first try after one answer.
            m_foundFolders.insert(m_foundFolders.begin(), GetDirectoryString(chosen));
            return true;
        }
    }
}

void CVexilAlbumFile::SortMediaFiles()
{
    // The lists keep album order and hold indices rather than copies, because the slide settings
    // are looked up by the same index. With five visual files and the third not found, m_visual
    // holds 0, 1, 3, 4.
    for (int32_t i = 0; i < int32_t(m_records.files.size()); ++i) {
        FMFileInfo& file = m_records.files[size_t(i)];
        const AlbumMediaUse use = GetAlbumMediaUse(file.fi_Type);
        // The use is tested first, so the user is not asked for a file that would not be placed
        // anyway.
        if (use == AlbumMediaUse::None || !FindFile(file))
            continue;
        (use == AlbumMediaUse::Music ? m_music : m_visual).push_back(i);
    }
}

// ---- building the arrangement -------------------------------------------------

int32_t CVexilAlbumFile::MsToSamples(double ms) const
{
    // Durations come from the album file: a length the timeline cannot hold
    // is held at its end.
    const double samples = std::round(ProjektMillisecondsToSamples(m_project, ms));
    // The clamp works on the double, because casting a value outside the int32_t range is
    // undefined. Negative lengths become 0.
    return static_cast<int32_t>(std::clamp(samples, 0.0, double(INT32_MAX)));
}

// The index must come from m_visual or m_music, since those entries have been located. A null
// result means the file could not be added, and both callers carry on without it.
PlayListEntry* CVexilAlbumFile::AddMedia(int32_t fileIndex, int32_t track, int32_t position)
{
    const std::string& path = m_records.files[size_t(fileIndex)].fi_ResolvedPath;
    const uint32_t flags = (ProgramFlagWord(PROGRAM_FLAGS_FIRST) & kOptionFlagBit28) ? kAlbumInsertFlagsOption
                                                                                     : kAlbumInsertFlags;
    PlayListEntry* o = AddFileToArrangement(path.c_str(), path.c_str(), track, position, m_project, 2, 1, 0, flags, -1);
    if (o)
        m_objectFiles[o] = fileIndex;
    return o;
}

namespace {

void SetFades(PlayListEntry* o, int32_t length)
{
    // The Temp fields get the same values, so each pair agrees after the change.
    o->ple_StartOffset = o->ple_TempStartOffset = length;
    o->ple_EndOffset = o->ple_TempEndOffset = length;
}

void SetObjectLength(PlayListEntry* o, int32_t length)
{
    // The sum is not checked here; the caller must make sure that start plus length fits into 32
    // bits.
    o->ple_EndZeit = o->ple_StartZeit + length;
    o->ple_TempEndZeit = o->ple_EndZeit;
}

// The display duration of a visual file in milliseconds; 0 or less keeps the
// length.
double DisplayMilliseconds(const TSlideShowParameter& slide, const FMFileInfo& file)
{
    // The sample count wins over whole seconds, and these over the duration in the file record.
    // The count is at a fixed 44100 Hz whatever the project's rate: 220500 samples give 5000 ms.
    if (slide.ssp_Samples44k > 0)
        return double(slide.ssp_Samples44k) * 1000.0 / 44100.0;
    if (slide.ssp_Seconds >= 1)
        return double(slide.ssp_Seconds) * 1000.0;
    return double(file.fi_DurationMs);
}

} // namespace

void CVexilAlbumFile::PlaceVisualFiles(std::vector<std::pair<PlayListEntry*, int32_t>>* transitions,
                                       std::vector<PlayListEntry*>* spanObjects)
{
    StartGlobalProgressRes(0, int64_t(m_visual.size()), kProgressText, 0, 0, 0);
    // The position moves on only when an object was added, so a file that fails leaves no gap.
    int32_t position = FirstPosition(), done = 0;
    for (int32_t index : m_visual) {
        const size_t i = size_t(index);
        // There may be fewer slide records than files; the rest use default settings.
        const TSlideShowParameter slide = i < m_records.slides.size() ? m_records.slides[i] : TSlideShowParameter();
        if (PlayListEntry* o = AddMedia(index, VisualTrack(), position)) {
            const uint32_t media = o->ple_SI ? o->ple_SI->si_MediaFlags : 0;
            // Only pictures take the display duration, other media keep the length they were added
            // with.
            if (media & MF_PICTURE) {
                const double ms = DisplayMilliseconds(slide, m_records.files[i]);
                const int32_t length = ms > 0 ? MsToSamples(ms) : 0;
                // Written as a subtraction so the check itself cannot overflow. A length that
                // would run past INT32_MAX is ignored.
                if (length > 0 && length <= INT32_MAX - o->ple_StartZeit)
                    SetObjectLength(o, length);
            }
            if (media & MF_VIDEO)
                GetViewServices().RedrawDirtyTracks(m_project);
            transitions->emplace_back(o, slide.ssp_TransitionMs);
            // An object found beneath gets the fades and its stretch gets no music; otherwise the
            // stretch is offered to LayMusic. Pointers are kept instead of times, as later steps
            // may still move objects.
            if (PlayListEntry* below = FindNextObjectOnTrackBySample(o, FindTrackOfObject(o)))
                SetFades(below, MsToSamples(FadeLengthMs()));
            else
                spanObjects->push_back(o);
            position = o->ple_EndZeit;
        }
        // Files that could not be added count too, so the progress reaches its total.
        UpdateProgress(++done, true);
    }
    EndProgress();
}

void CVexilAlbumFile::LayMusic(const std::vector<std::pair<int32_t, int32_t>>& spans)
{
    // A copy, because addNext drops files that fail while m_music stays as found.
    std::vector<int32_t> music = m_music;
    size_t next = 0;
    // The next music file added at the position; a file that cannot be
    // added leaves the list, and an empty list ends the music.
    auto addNext = [&](int32_t position) -> PlayListEntry* {
        while (!music.empty()) {
            // Wraps the rotation round to the first file, and also brings the index back into
            // range after the last entry was erased.
            next %= music.size();
            if (PlayListEntry* o = AddMedia(music[next], MusicTrack(), position)) {
                ++next;
                return o;
            }
            music.erase(music.begin() + std::ptrdiff_t(next));
        }
        return nullptr;
    };
    // With spans (0, 1000) and (1500, 2000) and a first piece of 1200 samples, the piece is cut at
    // 1000, its remaining 200 samples move to 1500, and the next file starts at 1700.
    PlayListEntry* carried = nullptr; // the part cut off behind the previous span
    for (const auto& [start, end] : spans) {
        PlayListEntry* piece = carried;
        carried = nullptr;
        if (piece)
            MoveObject(m_project, start - piece->ple_StartZeit, 0, piece, 0);
        else
            piece = addNext(start);
        while (piece) {
            if (piece->ple_EndZeit > end) {
                carried = SplitObjectAt(piece, end);
                break;
            }
            // A piece ending exactly at the span's end leaves nothing to carry, so the next span
            // begins with the next file.
            piece = piece->ple_EndZeit < end ? addNext(piece->ple_EndZeit) : nullptr;
        }
    }
    // What is left behind the last span has no stretch to go under.
    if (carried)
        RemovePlayListEntry(FindTrackOfObject(carried), carried);
    // Fades are set once all cutting is done, so cut pieces get them at both ends as well.
    if (SampleInfo* track = GetProjektTrackAt(m_project, MusicTrack()))
        for (auto* o = FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = NextEntry(o))
            SetFades(o, MsToSamples(FadeLengthMs()));
}

// A track index needs one track more than its number: with music on index 4 the loop appends until
// there are five. It also stops when no track can be appended.
void CVexilAlbumFile::BuildArrangement()
{
    // The layout's tracks exist before anything is placed on them.
    while (m_project->pi_SampleInfoCount <= std::max(VisualTrack(), MusicTrack()) && AppendEmptyTrack(m_project)) {}
    std::vector<std::pair<PlayListEntry*, int32_t>> transitions;
    std::vector<PlayListEntry*> spanObjects;
    PlaceVisualFiles(&transitions, &spanObjects);

    // Transitions wait until all visual files are placed. A time below 1 ms means none.
    for (const auto& [object, ms] : transitions)
        if (ms >= 1)
            GetVideoServices().ApplyTransition(object, kTransitionType, MsToSamples(ms));

    if (SampleInfo* track = GetProjektTrackAt(m_project, VisualTrack()))
        for (auto* o = LastEntry<PlayListEntry>(&track->si_PlayListEntryList); o; o = PrevEntry(o))
            GetTitleServices().MoveAttachedTitle(m_project, o);

    // The times are read only now, so that whatever the transitions and titles changed is
    // included.
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (PlayListEntry* o : spanObjects)
        ranges.emplace_back(o->ple_StartZeit, o->ple_EndZeit);
    if (!m_music.empty())
        LayMusic(MergeSpans(ranges));

    GetExplorerServices().RefreshExplorerUsedFiles();
    GetDocumentServices().UpdateProjectAfterChange(m_project, 0, 0, 1);
    // Comes last, so the undo state holds the finished arrangement.
    CreateUndoProjekt(m_project);
}

// ---- installation -------------------------------------------------------------

void InstallAlbumImport()
{
    // The reader lives only for the call. Its destructor does not delete the project, so the
    // returned arrangement outlives it.
    GetEditingServices().ReadAlbumFile = [](const char* path, HMMIO file, int windowFlags, DWORD openFlags) {
        CVexilAlbumFile album;
        return album.AlbLoadRiffProjectFromFile(path, file, DWORD(windowFlags), nullptr, 0, 0, TRUE, openFlags,
                                                nullptr);
    };
}

// The slot is emptied, not given back to a reader installed earlier.
void RemoveAlbumImport() { GetEditingServices().ReadAlbumFile = nullptr; }
