/*
 * Saves a disc project with its movies and pictures into a backup folder, and rebuilds movies from
 * the titles and backup data on a finished disc. A backup saves the project at home, redirects it
 * to the backup folder for a second save and returns it. A restore reads the descriptor on the
 * disc, unpacks and opens the project, adds the title files to the movies with matching names, and
 * then closes movies left empty. The folders, the drive and the pictures-only choice are shared
 * through GetDiscBackupPaths, so they must be set before a restore starts.
 */
#include "editing/DiscBackup.h"

#include "editing/AddFile.h"
#include "editing/ButtonTexts.h"
#include "editing/EditingServices.h"
#include "editing/ProjectLookups.h"
#include "editing/WaveProjektObjects.h"

#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/FileCopy.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/UiSink.h"
#include "import/FileKinds.h"
#include "model/Markers.h"
#include "model/ModelServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "platform/mmio/FileSystem.h"
#include "model/DocumentServices.h"
#include "core/MainFrameServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/DiscServices.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <strings.h>

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kChapterInBackup = 0x8000000; // marker flag while a backup is saved
constexpr uint32_t kSaveForBackup = 4;
constexpr DWORD kOpenForOnDiscRestore = 20;
constexpr DWORD kOpenPreviousAgain = 24;
constexpr DWORD kOpenExisting = 16;
constexpr uint32_t kFlaggedGroupMember = 0x80000;
constexpr uint32_t kRestoreInsertFlags = 0x1004;
constexpr uint32_t kOnDiscInsertFlag = 0x200;
// The second object flags of a title part used where it lies on the disc.
constexpr uint32_t kOnDiscVideoFlags = 0x3000;
constexpr UINT IDS_ASK_ADD_MATERIAL = 3821;
constexpr UINT IDS_YES = 1638;

// The next entry is fetched before the visit, so a visitor may close the movie it is given, as
// FinishRestore does. It must not close the one after it. Without a SampleBase nothing is visited.
template <class Visit>
void ForMovies(Visit visit)
{
    for (auto* p = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList) : nullptr; p;) {
        ProjektInfo* next = NextEntry(p);
        visit(p);
        p = next;
    }
}

std::string DescriptorOf(const std::string& drive)
{
    return ToNativePath(JoinPathString(drive.c_str(), "Content.plv").c_str());
}

// The title's path as burned, with the drive letter of the drive in use.
std::string OnDrive(std::string path, const std::string& drive)
{
    // Only the letter is exchanged, and only when the drive has the form "E:"; a path burned as D:
    // then points to E:. With any other drive text the path keeps its own letter.
    if (!path.empty() && drive.size() >= 2 && drive[1] == ':')
        path[0] = drive[0];
    return ToNativePath(path.c_str());
}

PlayListEntry* AddAtEnd(ProjektInfo* movie, const std::string& file, uint32_t insertFlags, uint32_t flags2 = 0)
{
    const int32_t track = GetDefaultTrackForFile(movie, file.c_str());
    PlayListEntry* o = AddFileToArrangement(file.c_str(), file.c_str(), track, ENDLESS, movie, 2, 0, flags2,
                                            insertFlags, -1);
    // The chapter flag lets IsChapterInRestoredMaterial recognise the object later, even for
    // chapters that carry no backup flag.
    if (o)
        SetChapterFlag(o, true);
    return o;
}

// A free name for a copy: the name itself, else numbered.
std::string FreeName(const std::string& path)
{
    std::string free = path;
    // An empty result means that no numbered name could be made, so callers have to test for it
    // before copying.
    if (fs::exists(path) && !MakeNumberedFileName(&free, path.c_str(), nullptr, false))
        return {};
    return free;
}

// Compares without regard to case. A track named "Holiday" matches movies stored as holiday or
// Holiday_backup, and if both are loaded, both receive the title.
bool IsTargetMovie(ProjektInfo* movie, const std::string& file)
{
    const std::string title = NameWithoutExtension(movie->pi_FileName);
    return strcasecmp(title.c_str(), file.c_str()) == 0 || strcasecmp(title.c_str(), (file + "_backup").c_str()) == 0;
}

} // namespace

DiscBackupPaths& GetDiscBackupPaths()
{
    static DiscBackupPaths paths;
    return paths;
}

// Tells CopyOriginalPictures which pictures to pass over. The object must both belong to a group
// and carry the flag; a movie without a project view always gives false.
bool IsPictureUsedByFlaggedObject(ProjektInfo* movie, ProjektInfo* picture)
{
    if (!movie || !HasProjektView(movie))
        return false;
    for (SampleInfo* t : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(t))
            if (o->ple_PI == picture && o->ple_ObjectGroupId != 0 && (o->ple_Flags & kFlaggedGroupMember))
                return true;
    return false;
}

bool SaveDiscProjectToBackupFolder(ProjektInfo* disc)
{
    if (!disc)
        return false;
    // Holds what the backup save changes for a while, so that each movie gets back its exact old
    // values and not merely cleared bits.
    struct Kept {
        ProjektInfo* movie;
        int32_t backupWord;
        std::map<MarkerListEntry*, uint32_t> markerFlags;
    };
    std::vector<Kept> kept;
    ForMovies([&](ProjektInfo* movie) {
        // Movies that have no view and no changes are left unmarked.
        if (!HasProjektView(movie) && GetProjektChangeCount(movie) == 0)
            return;
        Kept k{movie, movie->pi_BackupWord, {}};
        for (auto* m = FirstEntry<MarkerListEntry>(&movie->pi_CursorList); m; m = NextEntry(m))
            if (m->mle_Type == MARKER_CHAPTER) {
                k.markerFlags[m] = m->mle_Flags;
                m->mle_Flags |= kChapterInBackup;
            }
        movie->pi_BackupWord = 1;
        kept.push_back(std::move(k));
    });
    // The folder is copied now because SetDiscProjectFolder is about to change it on the project.
    const std::string home = disc->pi_DirName;
    const std::string& folder = GetDiscBackupPaths().backupFolder;
    SetDiscProjectFolder(disc, JoinPathString(folder.c_str(), disc->pi_FileName).c_str());
    const bool saved = SaveDiscProjectFile(disc, ProjectPath(disc).c_str(), kSaveForBackup, 0);
    // The marks are taken back before the project is saved at home again, or that save would run
    // with the backup state. The marker pointers are plain ones, so no marker may be deleted
    // between marking and this loop.
    for (const Kept& k : kept) {
        k.movie->pi_BackupWord = k.backupWord;
        for (const auto& [marker, flags] : k.markerFlags)
            marker->mle_Flags = flags;
    }
    GetDiscServices().HideDiscMakerEditTab();
    SetDiscProjectFolder(disc, JoinPathString(home.c_str(), disc->pi_FileName).c_str());
    // The project is written once more after its folder is back at home. The outcome of this save
    // is ignored; the function reports only the one into the backup folder.
    static_cast<void>(SaveDiscProjectFile(disc, ProjectPath(disc).c_str(), 0, 0));
    GetDiscServices().SetDiscMakerEditMode(0);
    return saved;
}

void CopyOriginalPictures()
{
    const fs::path target = fs::path(GetDiscBackupPaths().backupFolder) / "OriginalPictures";
    std::error_code ec;
    fs::create_directories(target, ec);
    for (auto* wave = SampleBase ? FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList) : nullptr; wave;
         wave = NextEntry(wave)) {
        const std::string source = ProjectPath(wave);
        std::string lower = source;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The media flags must equal MF_PICTURE exactly, so a file with further flags is passed
        // over too. The path was lowered so that a borders folder is found in any spelling, with
        // either kind of slash.
        if (wave->pi_MediaFlags != MF_PICTURE || lower.find("/borders/") != std::string::npos ||
            lower.find("\\borders\\") != std::string::npos)
            continue;
        ForMovies([&](ProjektInfo* movie) {
            if (!ProjectUsesSample(movie, wave) || IsPictureUsedByFlaggedObject(movie, wave))
                return;
            // The copy is made per movie: a picture used by two movies finds its name taken the
            // second time and is stored again under a numbered one.
            const std::string copy = FreeName((target / wave->pi_FileName).string());
            if (copy.empty() || !CopyFile64(copy.c_str(), source.c_str(), 0, 0))
                return;
            // The companion .jpx takes the name of the copy, not of the source, so that the two
            // still belong together when the copy was numbered.
            const std::string jpx = PathWithoutExtension(source) + ".jpx";
            if (fs::exists(jpx))
                static_cast<void>(CopyFile64((PathWithoutExtension(copy) + ".jpx").c_str(), jpx.c_str(), 0, 0));
        });
    }
}

bool BackupDiscProject(const char* path, bool zip)
{
    ProjektInfo* disc = CurrentDiscProject();
    if (!disc || !path)
        return false;
    const std::string home = disc->pi_DirName;
    // The project must first be saved in its own place; if that fails, no backup folder is
    // created.
    bool result = SaveDiscProjectFile(disc, ProjectPath(disc).c_str(), 0, 0);
    if (result) {
        const fs::path given(path);
        std::string& folder = GetDiscBackupPaths().backupFolder;
        // The extension is dropped to get the folder: "Trips/Rome.zip" gives "Trips/Rome/". The
        // reference writes to the shared paths, which is where the two calls below look for their
        // target.
        folder = WithTrailingSlash((given.parent_path() / given.stem()).string());
        std::error_code ec;
        fs::create_directories(folder, ec);
        result = SaveDiscProjectToBackupFolder(disc);
        CopyOriginalPictures();
        if (zip) {
            // The zip call stands first so that it runs even after a failed save; the result is
            // true only if both succeeded.
            result = ZipBackupFolder(folder) && result;
            fs::remove_all(folder, ec);
        }
    }
    bool changed = false;
    ForMovies([&](ProjektInfo* movie) { changed = changed || GetProjektChangeCount(movie) != 0; });
    if (changed)
        SetDiscProjectFolder(disc, JoinPathString(home.c_str(), disc->pi_FileName).c_str());
    return result;
}

// Unpacks the backup from the disc and opens its project. With onDisc it goes to the work folder
// and not to the chosen restore folder, and the optional record notes which project was open
// before.
RestoreResult RestoreProjectFromDisc(const std::string& descriptorPath, std::string* projectFolder, bool onDisc,
                                     CDiscBackupRestore* record)
{
    DiscBackupDescriptor descriptor;
    if (!ReadDiscBackupDescriptor(descriptorPath, &descriptor))
        return RestoreResult::TitlesUnreadable;
    DiscBackupPaths& paths = GetDiscBackupPaths();
    std::string base = paths.restoreFolder;
    if (onDisc) {
        char movies[MODEL_NAME_LEN] = "";
        GetSettingsServices().GetWorkFolder(1, movies, int(sizeof movies));
        base = movies;
    }
    const std::string discBackup = (fs::path(descriptorPath).parent_path() / "Backup").string();
    std::string name = descriptor.name;
    std::string folder;
    const RestoreResult unpacked = UnpackBackupFromDisc(discBackup, base, descriptor, paths.picturesOnly, &name,
                                                        &folder);
    // The folder is handed out even when unpacking failed, so callers must look at the result
    // before using it.
    if (projectFolder)
        *projectFolder = folder;
    // In pictures-only mode the work ends here with Restored although no project was opened;
    // callers check picturesOnly again before they touch movies.
    if (unpacked != RestoreResult::Restored || paths.picturesOnly)
        return unpacked;
    const std::string discProject = JoinPathString(folder.c_str(), name.c_str());
    ProjektInfo* opened = nullptr;
    if (onDisc) {
        // The path has to be noted before the open call, while the earlier project is still the
        // current one. RestoreAll uses it to offer that project again.
        if (record)
            if (ProjektInfo* current = CurrentDiscProject())
                record->previousDiscProject = ProjectPath(current);
        opened = GetDiscServices().OpenDiscProject(discProject.c_str(), kOpenForOnDiscRestore);
    } else {
        CFileType type;
        type.GetFromFile(discProject.c_str(), nullptr);
        // An unknown type is still given to the loader; any other type that is not a disc project
        // ends as ProjectNotLoaded.
        if (type.m_TypeCode == IFK_DIP_UNKNOWN || type.m_TypeCode == IFK_DISC_PROJECT)
            opened = LoadProjectDefault(discProject.c_str(), &type, LO_UNATTENDED, 0);
    }
    return opened ? RestoreResult::Restored : RestoreResult::ProjectNotLoaded;
}

// Puts one title of the disc into each loaded movie whose name matches. The result stays
// TitlesUnreadable when no movie matches or nothing could be added, and one movie that received
// material is enough for Restored.
RestoreResult RestoreMovieTrack(const std::string& projectFolder, const DiscBackupTrack& track, bool onDisc)
{
    if (track.path.empty() || track.file.empty())
        return RestoreResult::TitlesUnreadable;
    const std::string& drive = GetDiscBackupPaths().discDrive;
    const std::string title = OnDrive(track.path, drive);
    RestoreResult result = RestoreResult::TitlesUnreadable;
    ForMovies([&](ProjektInfo* movie) {
        if (!IsTargetMovie(movie, track.file))
            return;
        bool added = false;
        // A title that is not a .VOB is a single file, copied under its original name and added
        // once. It is always copied, even with onDisc; only the parts of a .VOB title can be used
        // in place.
        if (!HasExtension(title.c_str(), ".VOB")) {
            const std::string restored = FreeName(JoinPathString(projectFolder.c_str(), track.origin.c_str()));
            if (!restored.empty() && CopyFile64(restored.c_str(), title.c_str(), COPY_SEQUENTIAL, 0))
                added = AddAtEnd(movie, restored, SeriesInsertFlags(kRestoreInsertFlags)) != nullptr;
        } else {
            const std::string titleFolder = fs::path(title).parent_path().string();
            int g = 1;
            for (const std::string& part : ListDvdTitleParts(titleFolder, track.number)) {
                std::string file = part;
                uint32_t flags = SeriesInsertFlags(kRestoreInsertFlags), videoFlags = 0;
                // On-disc parts are not copied: the object refers to the file on the drive, and
                // the extra flags mark it as such.
                if (onDisc) {
                    flags |= kOnDiscInsertFlag;
                    videoFlags = kOnDiscVideoFlags;
                } else {
                    // The part counter g goes into the name. If no free name is found, the part is
                    // added from its path on the disc.
                    file = MakeFreeRestoreName(projectFolder, track.origin, g);
                    // A part whose copy fails is still put into its movie.
                    if (file.empty() || !CopyFile64(file.c_str(), part.c_str(), COPY_SEQUENTIAL, 0))
                        file = file.empty() ? part : file;
                }
                // AddAtEnd stands on the left of the || so that it is called for every part; the
                // other way round, the first success would skip all later parts.
                added = AddAtEnd(movie, file, flags, videoFlags) != nullptr || added;
                ++g;
            }
        }
        if (added) {
            CreateUndoProjekt(movie);
            result = RestoreResult::Restored;
        } else {
            // With the backup word at 0, IsChapterInRestoredMaterial reports none of this movie's
            // chapters as restored.
            movie->pi_BackupWord = 0;
        }
    });
    return result;
}

// Ends a restore by closing movies that got no visible objects. Menu movies and movies without a
// project view are kept, and the disc project is saved once the loop is through.
void FinishRestore()
{
    ForMovies([](ProjektInfo* movie) {
        if (!HasProjektView(movie) || (movie->pi_StateFlags & PI_STATE_DISC_MENU) || HasUnhiddenObjects(movie))
            return;
        SetProjectNamed(movie, 1);
        // The change count is cleared before closing, so that CloseProjekt gets a movie that
        // counts as unchanged.
        SetProjektChangeCount(movie, 0);
        CloseProjekt(movie);
    });
    if (ProjektInfo* disc = CurrentDiscProject())
        static_cast<void>(SaveDiscProjectFile(disc, ProjectPath(disc).c_str(), 0, 0));
    GetMainFrameServices().UpdateDiscFillLevel();
}

std::vector<std::string> ListRestorableMovies(const std::string& discDrive)
{
    std::vector<std::string> movies;
    DiscBackupDescriptor descriptor;
    if (ReadDiscBackupDescriptor(DescriptorOf(discDrive), &descriptor))
        for (const DiscBackupTrack& track : descriptor.tracks) {
            // Stopping at the first nameless track, rather than skipping it, keeps each entry at
            // the same index as its track in the descriptor.
            if (track.file.empty())
                break;
            movies.push_back(track.file);
        }
    return movies;
}

// Takes one flag per title, with title 1 at index 0. The open documents are asked to close first,
// and a refusal ends the restore before anything is unpacked.
RestoreResult RestoreCheckedMovies(const std::vector<bool>& checked)
{
    if (!GetDiscServices().QueryCloseDocuments())
        return RestoreResult::ProjectNotLoaded;
    const std::string descriptorPath = DescriptorOf(GetDiscBackupPaths().discDrive);
    std::string folder;
    RestoreResult result = RestoreProjectFromDisc(descriptorPath, &folder, false, nullptr);
    if (result != RestoreResult::Restored || GetDiscBackupPaths().picturesOnly)
        return result;
    DiscBackupDescriptor descriptor;
    ReadDiscBackupDescriptor(descriptorPath, &descriptor);
    // The restore of the project succeeded, but the result now speaks for the titles: with nothing
    // checked it stays TitlesUnreadable, otherwise the last checked title decides.
    result = RestoreResult::TitlesUnreadable;
    for (const DiscBackupTrack& track : descriptor.tracks) {
        // Title 3 looks at checked[2]. A number of 0 wraps to a huge index, which the bounds test
        // rejects.
        const size_t index = size_t(track.number - 1);
        if (index < checked.size() && checked[index])
            result = RestoreMovieTrack(folder, track, false);
    }
    FinishRestore();
    return result;
}

// Assigning a fresh object also empties the noted sizes and paths of an earlier restore.
void CDiscBackupRestore::Init() { *this = CDiscBackupRestore{}; }

RestoreResult CDiscBackupRestore::RestoreAll()
{
    // Counted before the restore opens another project, because the question at the end is about
    // the material that was there beforehand.
    moviesWithObjects = 0;
    ForMovies(
        [&](ProjektInfo* movie) { moviesWithObjects += HasProjektView(movie) && HasUnhiddenObjects(movie) ? 1 : 0; });
    descriptorPath = DescriptorOf(GetDiscBackupPaths().discDrive);
    std::string folder;
    RestoreResult result = RestoreProjectFromDisc(descriptorPath, &folder, true, this);
    restoredFolder = folder;
    if (result == RestoreResult::Restored) {
        DiscBackupDescriptor descriptor;
        ReadDiscBackupDescriptor(descriptorPath, &descriptor);
        // Every title is added from the disc without a selection, and the result of the last one
        // is what gets shown and returned.
        for (const DiscBackupTrack& track : descriptor.tracks)
            result = RestoreMovieTrack(folder, track, true);
        FinishRestore();
    }
    ShowRestoreResult(result, true);
    GetDiscServices().CallDiscMakerFunction();
    // The question comes last in the condition, so it appears only if there was material before,
    // the restore worked and the earlier project file still exists. Without an installed requester
    // the answer counts as 2, which opens nothing.
    if (moviesWithObjects > 0 && result == RestoreResult::Restored && FileExists(previousDiscProject.c_str()) &&
        (GetRequesterServices().AskTwoButtons
             ? GetRequesterServices().AskTwoButtons(LoadResString(IDS_ASK_ADD_MATERIAL), IDS_YES, IDS_NO)
             : 2) == 1)
        GetDiscServices().OpenDiscProject(previousDiscProject.c_str(), kOpenPreviousAgain);
    return result;
}

// Flags the movie as lying on the disc and notes the size of its title. The flag is set even if
// the descriptor can't be read; the size is then not recorded.
void CDiscBackupRestore::MarkMovieOnDisc(ProjektInfo* movie)
{
    if (!movie || descriptorPath.empty())
        return;
    movie->pi_Flags2 |= PI_FLAG2_ON_DISC;
    DiscBackupDescriptor descriptor;
    if (!ReadDiscBackupDescriptor(descriptorPath, &descriptor))
        return;
    for (const DiscBackupTrack& track : descriptor.tracks) {
        // The length test guards the index below, which reaches five characters back from the end.
        if (strcasecmp((track.file + ".MVM").c_str(), movie->pi_FileName) != 0 || track.path.size() < 5)
            continue;
        // The size is read of the title file with its part digit 0.
        std::string path = track.path;
        // The fifth character from the end is the digit before a three-letter extension:
        // VTS_01_1.VOB becomes VTS_01_0.VOB.
        path[path.size() - 5] = '0';
        std::error_code ec;
        const auto size = fs::file_size(OnDrive(path, GetDiscBackupPaths().discDrive), ec);
        // A size of -1 records that the file could not be read, which differs from a movie with no
        // entry at all.
        onDiscSizes[movie] = ec ? -1 : static_cast<int64_t>(size);
        return;
    }
}

// Returns 1 if the chapter lies in restored material, else 0. A backup word of 0 rules the movie
// out, while a marked movie without visible objects accepts every chapter.
int IsChapterInRestoredMaterial(ProjektInfo* movie, MarkerListEntry* chapter)
{
    if (!movie || !chapter || movie->pi_BackupWord == 0)
        return 0;
    if (!HasUnhiddenObjects(movie))
        return 1;
    for (SampleInfo* t : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(t))
            if (((chapter->mle_Flags & kChapterInBackup) || HasChapterFlag(o)) &&
                o->ple_StartZeit <= chapter->mle_StartSample && chapter->mle_StartSample <= o->ple_EndZeit)
                return 1;
    return 0;
}

ProjektInfo* OpenOrCreateDiscProject(const char* path)
{
    const DiscServices& s = GetDiscServices();
    // A path that is null or names no existing file is not used any further; the new project is
    // created in the work folder instead.
    if (path && FileExists(path))
        return GetDiscServices().OpenDiscProject(path, kOpenExisting);
    char folder[MODEL_NAME_LEN] = "";
    GetSettingsServices().GetWorkFolder(1, folder, int(sizeof folder));
    return s.CreateDiscProject(folder);
}
