/*
 * Loads the media files a movie refers to, in the order of its file records, and remembers for
 * each movie which projects came of them and which files were skipped. LoadMovieMediaFiles fills
 * two maps keyed by the movie's address; the lookups and the save questions read them later.
 * Stored addresses may outlive their projects, so the readers search the lists of loaded projects
 * before they answer from an entry. Before a file is overwritten, the save questions ask about
 * media it names but the load went without, and forget those files once the user agrees.
 */
#include "projectfiles/LoadFileMissing.h"
#include "core/Rounding.h"
#include "projectfiles/CurveChunks.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectFileTexts.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/SampleBase.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/SettingsServices.h"
#include "core/UiSink.h"
#include "import/AudioStreams.h"
#include "model/Projekt.h"
#include "listeners/TvRecorderServices.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr UINT IDS_NO_SYNTHESIZERS = 1640;
constexpr UINT IDS_SAVE_WITHOUT_SKIPPED = 5155;
constexpr UINT IDS_SAVE_ANYWAY = 1633; // "Avanti"
// Reader flags: no progress window (0x8000, and loads without header files);
// nobody at the screen (the small question, the unattended-load state).
constexpr uint32_t kReaderNoProgress = 0x8000 | 0x1;
constexpr uint32_t kReaderUnattendedMedia = 0x40000;
// The progress window shows from this many files on.
constexpr size_t kProgressFromFiles = 6;

DWORD g_unattendedLoadState = 0;

// The progress of a run over many files: 0..90 percent over the files (the
// track lists fill the rest); the user cannot cancel it, but a cancel the
// window reports still ends the run.
class MediaLoadProgress {
public:
    // Whether the window shows is settled here for the whole run, so the destructor ends it only
    // when this constructor began it, on an early return as well.
    MediaLoadProgress(size_t count, uint32_t loadFlags)
        : m_count(count), m_shown(count >= kProgressFromFiles && !(loadFlags & kReaderNoProgress) &&
                                  !GetTvRecorderServices().IsRecorderMode())
    {
        if (m_shown)
            GetUiSink().ProgressBegin({LoadStringChecked(kLoadingText), 0, false});
    }
    ~MediaLoadProgress()
    {
        if (m_shown)
            GetUiSink().ProgressEnd();
    }
    MediaLoadProgress(const MediaLoadProgress&) = delete;
    MediaLoadProgress& operator=(const MediaLoadProgress&) = delete;

    // False: the user asked to stop.
    bool Show(size_t index, const std::string& path)
    {
        if (!m_shown)
            return true;
        IUiSink& sink = GetUiSink();
        // The window shows from six files on, so the divisor is at least 5. With 7 files, index 3
        // gives 90 * 3 / 6 = 45 percent and the last, index 6, gives 90.
        sink.ProgressSetPercent(static_cast<int>(90 * index / (m_count - 1)));
        sink.ProgressSetText(ShortenPathForDisplay(path.c_str(), 40, false));
        return !sink.ProgressCancelled();
    }

private:
    size_t m_count;
    bool m_shown;
};

// One slot per file record of the movie's latest load, in record order. A null slot stands for a
// record that gave no project, so positions still match the numbers the movie's objects use.
std::map<ProjektInfo*, std::vector<ProjektInfo*>>& LoadedMedia()
{
    static std::map<ProjektInfo*, std::vector<ProjektInfo*>> media;
    return media;
}

// The files a load into a movie went on without, and the file that load
// read: the movie's own, or an object or effect file inserted into it.
struct SkippedMedia {
    std::string loadedFile;
    std::vector<std::string> files;
};

std::map<ProjektInfo*, std::vector<SkippedMedia>>& Skipped()
{
    static std::map<ProjektInfo*, std::vector<SkippedMedia>> skipped;
    return skipped;
}

// Drops the entries of one loaded file only; skipped media of other files inserted into the same
// movie stay recorded.
void ForgetSkippedOf(std::vector<SkippedMedia>& loads, const char* file)
{
    std::erase_if(loads, [file](const SkippedMedia& load) { return SamePath(load.loadedFile.c_str(), file); });
}

// Compares addresses and never reads through `movie`, so it can be asked about a pointer whose
// project is already closed.
bool IsOpenMovie(ProjektInfo* movie)
{
    if (SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
            if (p == movie)
                return true;
    return false;
}

// An empty name gives an empty path rather than the bare folder, which the loader would otherwise
// receive as a candidate file.
std::string JoinField(const char* folder, const char* name)
{
    if (!name || !*name)
        return std::string();
    return JoinPathString(folder, name);
}

void ApplyRecord(ProjektInfo* media, const PhysicalFileRecord& r, size_t index)
{
    // The index is the record's position in the movie file. The change count goes back to 0 so
    // that loading does not count as an edit: SavePhysicalFilesInFile rewrites the header of a
    // wave project whose count is not 0.
    media->pi_MediaFileIndex = int32_t(index);
    SetProjektChangeCount(media, 0);
    media->pi_UserNamed = 1;
    if (r.volumeName[0])
        std::snprintf(media->pi_VolumeName, sizeof media->pi_VolumeName, "%.63s", r.volumeName);
    media->pi_BPM = IsValidTempo(r.bpm) ? r.bpm : 0;
    media->pi_BPMInitial = IsValidTempo(r.bpmInitial) ? r.bpmInitial : 0;
    // The realtime tempo and its multiple belong together: without a valid tempo the pair becomes
    // 0 and 1.0. A stored multiple within a millionth of zero also becomes 1.0, the neutral
    // factor.
    if (IsValidTempo(r.bpmAdaptRealtime)) {
        media->pi_BPMAdaptRealtime = r.bpmAdaptRealtime;
        media->pi_BPMMultipleToVIP = r.bpmMultipleToVip > -1e-6 && r.bpmMultipleToVip < 1e-6 ? 1.0 : r.bpmMultipleToVip;
    } else {
        media->pi_BPMAdaptRealtime = 0;
        media->pi_BPMMultipleToVIP = 1.0;
    }
    SampleInfo* first = FirstEntry<SampleInfo>(&media->pi_SampleInfoList);
    if (first && (first->si_MediaFlags & MF_FILE))
        media->pi_Flags |= 0x1000;
}

} // namespace

DWORD GetUnattendedLoadState() { return g_unattendedLoadState; }
void SetUnattendedLoadState(DWORD state) { g_unattendedLoadState = state; }

// The maps are keyed by address. If a closed movie's entries stayed, a new movie created at the
// same address would pass IsOpenMovie and inherit them.
void ForgetMovieLoads(ProjektInfo* movie)
{
    LoadedMedia().erase(movie);
    Skipped().erase(movie);
}

// Joins the lists of all loads into this movie, in load order. It looks up with find, so asking
// about an unknown movie adds no empty entry to the map.
std::vector<std::string> GetSkippedMediaFiles(ProjektInfo* movie)
{
    std::vector<std::string> files;
    auto it = Skipped().find(movie);
    if (it != Skipped().end() && IsOpenMovie(movie))
        for (const SkippedMedia& load : it->second)
            files.insert(files.end(), load.files.begin(), load.files.end());
    return files;
}

namespace {

bool IsLoadOf(const SkippedMedia& load, const char* target) { return SamePath(target, load.loadedFile.c_str()); }

// Text 5155: how many files are missing, the first of them and the file
// that would lose their clips. True for "Avanti".
bool AskSaveWithoutSkipped(size_t count, const std::string& first, const char* target)
{
    // The resource text has to take its arguments in this order: an int, then two strings. A
    // longer result is cut to the buffer.
    char text[2048];
    std::snprintf(text, sizeof text, LoadStringChecked(IDS_SAVE_WITHOUT_SKIPPED).c_str(), static_cast<int>(count),
                  first.c_str(), target);
    return AskTwoButtons(text, IDS_SAVE_ANYWAY, kCancelButtonText, MB_ICONEXCLAMATION) == 1;
}

} // namespace

bool ConfirmSaveOverOpenedMovie(ProjektInfo* movie, const char* target)
{
    auto it = Skipped().find(movie);
    if (it == Skipped().end())
        return true;
    // The entry belongs to a movie that is closed by now, so it is dropped and there is nothing to
    // ask.
    if (!IsOpenMovie(movie)) {
        Skipped().erase(it);
        return true;
    }
    if (!target)
        return true;
    // One match is enough: LoadMovieMediaFiles removes the older entry of a path before it adds a
    // new one, so a path occurs once per movie.
    const auto load = std::find_if(it->second.begin(), it->second.end(),
                                   [target](const SkippedMedia& l) { return IsLoadOf(l, target); });
    if (load == it->second.end())
        return true;
    // front() is valid because a load is recorded only when it skipped at least one file. On
    // refusal the entry stays, and the next save asks again.
    if (!AskSaveWithoutSkipped(load->files.size(), load->files.front(), target))
        return false;
    // The file no longer names the skipped media: later saves lose nothing.
    it->second.erase(load);
    return true;
}

// Sums over all open movies, since the same effect or object file may have been loaded into
// several: 2 skipped files in one movie and 3 in another give 5.
size_t CountSkippedMediaOfFile(const char* target)
{
    size_t count = 0;
    if (target)
        for (const auto& [movie, loads] : Skipped())
            if (IsOpenMovie(movie))
                for (const SkippedMedia& load : loads)
                    count += IsLoadOf(load, target) ? load.files.size() : 0;
    return count;
}

bool ConfirmSaveOverOpenedFile(const char* target)
{
    // The count covers open movies only, and a non-zero count means the search below finds a first
    // file. After consent the entries of this path go from every movie, because the file on disk
    // is the same for all.
    const size_t count = CountSkippedMediaOfFile(target);
    if (count == 0)
        return true;
    std::string first;
    for (const auto& [movie, loads] : Skipped())
        for (const SkippedMedia& load : loads)
            if (first.empty() && IsOpenMovie(movie) && IsLoadOf(load, target))
                first = load.files.front();
    if (!AskSaveWithoutSkipped(count, first, target))
        return false;
    for (auto& [movie, loads] : Skipped())
        ForgetSkippedOf(loads, target);
    return true;
}

// Gives the path for a copy when nobody can answer the save question: the derived backup name in
// the work folder, or in the target's own folder when no work folder is set. Empty when no name
// can be derived.
std::string UnattendedSaveCopyPath(const char* target)
{
    if (!target || !*target)
        return {};
    CProjectFileName own;
    own.SetPath(target);
    char derived[MAX_PATH] = {};
    if (!own.MakeDerivedPath(derived, nullptr, FOLDER_OWN, NAME_BACKUP, 0, nullptr))
        return {};
    char folder[MAX_PATH] = {};
    GetSettingsServices().GetWorkFolder(1, folder, int(sizeof folder));
    const std::string copy = JoinPathString(folder[0] ? folder : GetDirectoryString(target).c_str(),
                                            GetFileNameString(derived).c_str());
    // A copy path equal to the target would overwrite the very file the copy is meant to spare, so
    // it counts as no path.
    return SamePath(copy.c_str(), target) ? std::string() : copy;
}

ProjektInfo* GetLoadedMediaProject(ProjektInfo* movie, size_t index)
{
    // An unknown movie, an index past the end and a skipped record all give null.
    auto it = LoadedMedia().find(movie);
    ProjektInfo* media = it != LoadedMedia().end() && index < it->second.size() ? it->second[index] : nullptr;
    // The list outlives the projects it names (an unused media project is
    // closed with the next undo snapshot): answer only while it is loaded.
    if (media && SampleBase)
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
            if (p == media)
                return media;
    return nullptr;
}

// Loads each record in turn and asks about a missing file until it loads or the answer settles it.
// Only a cancel in that question gives Cancelled; skipped files still give Loaded. loadedMark is
// set on the records that need no further loading.
MediaLoad LoadMovieMediaFiles(ProjektInfo* movie, std::vector<PhysicalFileRecord>& records, const char* projectPath,
                              void*, uint32_t loadFlags)
{
    CProjectFileName project(projectPath);
    const bool movieFile = project.IsMovieFile(0) || project.IsDipFile() || project.IsLmsFile() ||
                           project.IsCtfFile() || project.IsAlbumFile() || project.IsDiscProjectFile(1);
    std::vector<ProjektInfo*>& loaded = LoadedMedia()[movie];
    SkippedMedia skipped{projectPath ? projectPath : "", {}};
    // A new load of the same file replaces its old skip list, while lists of other files inserted
    // into the movie stay. `loaded` may be held as a reference through the loop because a std::map
    // does not move its entries when others are added.
    ForgetSkippedOf(Skipped()[movie], skipped.loadedFile.c_str());
    loaded.assign(records.size(), nullptr);
    HRESULT last = S_OK;
    bool skipAll = false;
    bool synthesizerTold = false;
    size_t loadedCount = 0;
    const bool unattended = loadFlags & kReaderUnattendedMedia;
    MediaLoadProgress progress(records.size(), loadFlags);
    for (size_t i = 0; i < records.size(); ++i) {
        PhysicalFileRecord& r = records[i];
        if (HasExtension(r.fileName, ".SYN")) {
            if (!synthesizerTold)
                ShowMessage(LoadStringChecked(IDS_NO_SYNTHESIZERS).c_str());
            synthesizerTold = true;
            r.loadedMark = 1;
            continue;
        }
        std::string path = JoinField(r.dirName, r.fileName);
        // A cancel reported by the window ends the run like "skip all": the projects loaded so far
        // stay and the result is Loaded.
        if (!progress.Show(i, path)) {
            last = E_FILEMISSING_SKIPALL;
            break;
        }
        // The loader gets three places to look: the recorded path, the source file the media was
        // made from, and the same file name in the project's own folder, which helps when a
        // project was moved together with its media.
        const std::string source = JoinField(r.sourceFolder, r.sourceName);
        const std::string beside = JoinField(project.Folder(), r.fileName);
        // The reader's flags in the loader's words: the reader's own bits
        // (0x2 among them) mean other things to the loader.
        const LoadFlagWords converted = ReaderFlagsToLoadFlags(loadFlags);
        DWORD flags = converted.flags | 0x24;
        DWORD options = converted.options;
        // FillPhysicalFileRecord sets bit 0x1 for media with a recorded parent video and bit 0x2
        // from the project's state flags.
        if (r.flags & 0x1)
            flags |= LF_WRITE_MISSING_WAVE;
        if (!(r.flags & 0x2))
            options |= 0x4000;
        bool chosenByUser = false;
        // The failure a retry was asked for: meeting it again, the question
        // no longer offers the retry first, so a default answer moves on.
        HRESULT retriedFailure = S_OK;
        std::string retriedMissing;
        for (;;) {
            ProjektInfo* media = nullptr;
            CProjectLoader loader(path.c_str(), source.c_str(), beside.c_str(), r.parentVideoPath, nullptr);
            last = loader.Load(&media, LOAD_MODE_MEDIA, movie, flags, options, -1, 120.0f);
            if (last == S_OK && media) {
                // A file found elsewhere changes what the movie refers to, so the movie needs
                // saving, and the folder is remembered for the files still to come.
                if (chosenByUser) {
                    CImportPathMemory::AddPath(GetDirectoryString(path.c_str()).c_str(), movie);
                    MarkProjektChanged(movie, __FILE__, __LINE__);
                }
                ApplyRecord(media, r, i);
                r.loadedMark = 1;
                loaded[i] = media;
                TracePrintf("%12s %3ld %3ld\n", media->pi_FileName, long(i), long(++loadedCount));
                break;
            }
            char missing[260] = {};
            GetLastMissingFileName(missing);
            // The loader may name no file; the question and the skip list need a text, so the
            // start of the path stands in.
            if (!missing[0])
                std::snprintf(missing, sizeof missing, "%.130s", path.c_str());
            // Skipped without asking: the answer that said so stands for it.
            if (skipAll || (unattended && (g_unattendedLoadState & UNATTENDED_SKIP_ALL_MISSING))) {
                last = E_FILEMISSING_SKIPALL;
                skipAll = true;
                skipped.files.push_back(missing);
                break;
            }
            char chosen[260] = {};
            const DWORD dialogFlags = unattended ? (FILEMISSING_UNATTENDED_TEXT | FILEMISSING_SMALL)
                                                 : (movieFile ? FILEMISSING_MOVIE_FILE : 0);
            CLoadFileMissingDlg dialog(chosen, missing, int32_t(i), int32_t(records.size()), movie, dialogFlags);
            // Both the failure and the file name must match the last retry. A retry that fails for
            // another reason, or over another file, is offered like a first one.
            dialog.SetRetryFailedAgain(last == retriedFailure && retriedMissing == missing);
            const HRESULT failure = last;
            HRESULT answer = E_FILEMISSING_SKIP;
            dialog.DoModalResult(&answer);
            last = answer;
            if (answer == E_FILEMISSING_RETRY) {
                retriedFailure = failure;
                retriedMissing = missing;
                continue;
            }
            // The loop runs again with the chosen path, while the source and neighbour paths stay
            // as they were. A chosen sample project needs its own loader flag.
            if (answer == E_FILEMISSING_NEWPATH) {
                path = chosen;
                chosenByUser = true;
                if (HasExtension(chosen, ".HDP"))
                    flags |= LF_HAS_SAMPLE_PROJECT;
                continue;
            }
            if (answer == E_FILEMISSING_SKIPALL) {
                skipAll = true;
                // The global state outlives this call, so later unattended loads skip their
                // missing files without asking.
                if (unattended)
                    g_unattendedLoadState |= UNATTENDED_SKIP_ALL_MISSING;
            }
            // Leaves at once: the skip list of this run is not recorded, and the projects already
            // loaded stay in their slots.
            if (answer == E_FILEMISSING_CANCEL)
                return MediaLoad::Cancelled;
            skipped.files.push_back(missing);
            break;
        }
    }
    if (!skipped.files.empty())
        Skipped()[movie].push_back(std::move(skipped));
    // Skipped files leave the movie loadable.
    return last == S_OK || last == E_FILEMISSING_SKIP || last == E_FILEMISSING_SKIPALL ? MediaLoad::Loaded
                                                                                       : MediaLoad::Failed;
}
