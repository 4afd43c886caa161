/*
 * Copies a movie and the media it uses into a folder, or in list-only mode gathers the names of
 * the files concerned. SaveMovie runs its steps in a fixed order: point the movie at the target,
 * copy the media while recording old and new names in m_names, write the new names into the sample
 * projects, and save the movie last. SaveProject does this for the shown movies of a disc project
 * and uses the same records to restore the old names afterwards. AutoSaveDiscProject works apart
 * from this and writes a backup of the disc project.
 */
#include "editing/ProjectSaver.h"

#include "editing/AddFile.h"
#include "editing/EditingServices.h"
#include "editing/WaveProjektObjects.h"
#include "export/Export.h"
#include "export/ExportInterfaces.h"
#include "export/WavExport.h"
#include "import/FileKinds.h"
#include "import/SampleData.h"
#include "projectfiles/DerivedFileNames.h"
#include "projectfiles/FileCopy.h"
#include "projectfiles/FileTypes.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectWriter.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/InfoException.h"
#include "core/PathNames.h"
#include "core/ResourceString.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "listeners/ProgramNotify.h"
#include "model/ModelServices.h"
#include "model/Undo.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"
#include "listeners/PictureServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/TvRecorderServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

constexpr UINT IDS_LOADING_TITLE = 1555;
constexpr UINT IDS_CDROM_NOT_WRITABLE = 1645;
// MakeTargetNames tries the suffixes _001 to _998 and then fails.
constexpr int kMaxNumberedNames = 998;

void CopyPath(char* out, const std::string& path) { StrCopySafe(out, path.c_str(), MODEL_NAME_LEN); }

std::string OwnFileOf(const ProjektInfo* sample) { return JoinPathString(sample->pi_DirName, sample->pi_FileName); }

bool SameOwnFile(const ProjektInfo* a, const ProjektInfo* b)
{
    return strcasecmp(a->pi_FileName, b->pi_FileName) == 0 && strcasecmp(a->pi_DirName, b->pi_DirName) == 0;
}

std::string WithTitleSuffix(const char* path, int number)
{
    char drive[MAX_PATH] = {}, directory[MAX_PATH] = {}, title[MAX_PATH] = {}, extension[MAX_PATH] = {};
    SplitPathComponents(path, drive, directory, title, extension);
    // Room for a full title plus "_998"; "clip.wav" with 7 becomes "clip_007.wav".
    char numbered[MAX_PATH + 8];
    std::snprintf(numbered, sizeof numbered, "%s_%03d", title, number);
    return MakePathFromComponents(drive, directory, numbered, extension);
}

ListWalk<ProjektInfo> SampleProjects() { return ListWalk<ProjektInfo>(&SampleBase->sb_ProjektList); }

} // namespace

CProjectSaver::CProjectSaver(ProjektInfo* movie) : m_project(movie) {}

bool CProjectSaver::IsHandled(ProjektInfo* sample) const
{
    if (!ProjectUsesSample(m_project, sample))
        return false;
    // Of the used sample projects that share one file, the first in list order answers for them.
    // The walk ends at the sample itself, so those behind it do not matter.
    for (ProjektInfo* earlier : SampleProjects()) {
        if (earlier == sample)
            return true;
        if (SameOwnFile(earlier, sample) && ProjectUsesSample(m_project, earlier))
            return false;
    }
    return true;
}

// A picture or a video whose medium was copied for another sample project
// is not copied twice.
bool CProjectSaver::IsCovered(ProjektInfo* sample) const
{
    const uint32_t media = sample->pi_MediaFlags;
    // The records outlive a single movie, so in SaveProject a medium copied for an earlier movie
    // is recognised here. Pictures match by source alone, videos by source or project, other media
    // by project alone.
    for (const _t_physicalProjectNames& r : m_names) {
        const bool sameSource = strcasecmp(r.oldSource, sample->pi_SourceFileName) == 0;
        if (media & MF_PICTURE) {
            if (sameSource)
                return true;
        } else if (r.project == sample || ((media & MF_VIDEO) && sameSource)) {
            return true;
        }
    }
    return false;
}

HRESULT CProjectSaver::SaveMovie(const char* target, const t_saveOptions* options)
{
    if (!m_project || m_project->pi_Kind != PROJEKT_KIND_VIP)
        return E_FAIL;
    if (!target)
        return E_POINTER;
    StrCopySafe(m_target, target, sizeof m_target);
    // Null keeps the options of the previous call, which SaveProject relies on from its second
    // movie on.
    if (options)
        m_options = *options;
    const bool keep = m_options.keepProjectUnchanged == 1;
    // The snapshot must come before the folder and the track flags change, or the undo at the end
    // would restore the changed state.
    if (keep)
        CreateUndoProjekt(m_project);
    char ownFolder[sizeof m_project->pi_DirName];
    StrCopySafe(ownFolder, m_project->pi_DirName, sizeof ownFolder);
    MoveMovieToTarget();
    // Must precede the copying, since MakeTargetNames builds the target names from pi_FileName.
    if (m_options.capitalizeNames == 1)
        CapitalizeSampleNames();
    MarkTracksWithObjects();
    HRESULT hr = CopyAllMedia();
    if (SUCCEEDED(hr))
        hr = UpdateSampleProjects();
    // Saved last and only when the media are in place; noMovieSave turns this step into a plain
    // success.
    if (SUCCEEDED(hr))
        hr = FinishMovie();
    // A movie not saved into the target stays where its file is, or the
    // next save would write it beside an incomplete copy.
    if (FAILED(hr))
        StrCopySafe(m_project->pi_DirName, ownFolder, sizeof m_project->pi_DirName);
    if (keep && SUCCEEDED(hr)) {
        // The snapshot of the changed state lets one undo step bring back
        // the movie as it was before the save.
        CreateUndoProjekt(m_project);
        UndoProjekt(m_project);
        RefreshProjektViews(m_project);
    }
    return hr;
}

// Listing leaves the movie where it is: nothing but the file list changes.
void CProjectSaver::MoveMovieToTarget()
{
    if (!ListOnly())
        StrCopySafe(m_project->pi_DirName, WithTrailingSlash(m_target).c_str(), sizeof m_project->pi_DirName);
}

void CProjectSaver::CapitalizeSampleNames()
{
    for (ProjektInfo* sample : SampleProjects()) {
        // The other sample projects of a shared file keep their spelling; SameOwnFile ignores case
        // and still finds them.
        if (!IsHandled(sample))
            continue;
        CProjectFileName name(sample->pi_FileName);
        name.CapitalizeTitle();
        StrCopySafe(sample->pi_FileName, name.Path(), sizeof sample->pi_FileName);
    }
}

void CProjectSaver::MarkTracksWithObjects()
{
    for (SampleInfo* track : TracksOf(m_project))
        if (FirstEntry<PlayListEntry>(&track->si_PlayListEntryList)) {
            track->si_Flags |= 0x800;
            track->si_TrackFlags2 |= 0x1;
        }
}

HRESULT CProjectSaver::CopyAllMedia()
{
    IUiSink& sink = GetUiSink();
    // The total counts every sample project, so the step below is taken for skipped ones too.
    sink.ProgressBegin({LoadStringChecked(IDS_LOADING_TITLE), int(SampleBase->sb_ProjektCount), false});
    // Copy numbers hold for one movie; m_names is kept and goes on growing.
    m_copyIndex.clear();
    HRESULT result = S_OK;
    int32_t nextCopy = 0;
    for (ProjektInfo* sample : SampleProjects()) {
        // IsHandled passes the first project of a shared file, so the sharers can be sought from
        // the sample onward.
        if (IsHandled(sample) && !IsCovered(sample)) {
            const HRESULT hr = CopySampleMedia(sample);
            if (FAILED(hr)) {
                result = hr;
                // Leaves the loop instead of returning, so that ProgressEnd still closes the
                // progress display.
                break;
            }
            // Sample projects that share the file share its copy.
            for (ProjektInfo* p = sample; p; p = NextEntry(p))
                if (p == sample || (SameOwnFile(p, sample) && ProjectUsesSample(m_project, p)))
                    m_copyIndex[p] = nextCopy;
            // Sample projects with the same number share one copy; RecordFor finds the record
            // through it.
            ++nextCopy;
        }
        sink.ProgressStep(1);
    }
    sink.ProgressEnd();
    return result;
}

HRESULT CProjectSaver::CopySampleMedia(ProjektInfo* sample)
{
    const uint32_t media = sample->pi_MediaFlags;
    // Titles get no record, and UpdateSampleProjects passes over them in the same way.
    if (media & MF_TITLE)
        return S_OK;
    _t_physicalProjectNames names;
    HRESULT hr = MakeTargetNames(names, sample);
    if (FAILED(hr))
        return hr;
    // The first matching bit decides, so a sample with both file and video bits is treated as
    // sound. MIDI and effects copy nothing here, yet they are recorded below so that their names
    // move to the target.
    if (media & MF_FILE)
        hr = CopyAudio(names, sample);
    else if (media & MF_MIDI)
        hr = S_OK;
    else if (media & MF_PICTURE)
        hr = CopyPicture(names);
    else if (media & MF_VIDEO)
        hr = CopyVideo(names, sample);
    else if (media & MF_EFFECT)
        hr = S_OK;
    else if (media & MF_MEMORY)
        hr = CopyAudio(names, sample);
    if (FAILED(hr))
        return hr;
    for (_t_physicalProjectNames& r : m_names)
        if (r.project == sample) {
            r = names;
            return hr;
        }
    m_names.push_back(names);
    return hr;
}

HRESULT CProjectSaver::MakeTargetNames(_t_physicalProjectNames& names, ProjektInfo* sample) const
{
    names.project = sample;
    // oldFile is the sample project's own file, oldSource the medium it plays; both pairs are
    // carried through the save.
    CopyPath(names.oldFile, OwnFileOf(sample));
    StrCopySafe(names.oldSource, sample->pi_SourceFileName, sizeof names.oldSource);
    CopyPath(names.newFile, JoinPathString(m_target, GetFileNameString(names.oldFile).c_str()));
    CopyPath(names.newSource, JoinPathString(m_target, GetFileNameString(names.oldSource).c_str()));
    if (!FileExists(names.newFile))
        return S_OK;
    const std::string file = names.newFile, source = names.newSource;
    // File and source take the same number, and both must be free: "clip.HDP" and "clip.mp3"
    // become "clip_001.HDP" and "clip_001.mp3".
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const std::string numberedFile = WithTitleSuffix(file.c_str(), n);
        const std::string numberedSource = WithTitleSuffix(source.c_str(), n);
        if (!FileExists(numberedFile.c_str()) && !FileExists(numberedSource.c_str())) {
            CopyPath(names.newFile, numberedFile);
            CopyPath(names.newSource, numberedSource);
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CProjectSaver::CopyFileWithProgress(const char* destination, const char* source)
{
    // Entered before the mode is checked, so listing and copying name the same sources.
    m_files.emplace_back(source);
    if (ListOnly())
        return S_OK;
    // The destination comes first; swapping the two would write over the source.
    return CopyFile64(destination, source, COPY_SEQUENTIAL, 0) ? S_OK : E_FAIL;
}

HRESULT CProjectSaver::CopySource(const _t_physicalProjectNames& names)
{
    return CopyFileWithProgress(names.newSource, names.oldSource);
}

// The wave file beside a sample project's own file (its decoded or
// extracted sound), copied into the target under its own name.
HRESULT CProjectSaver::CopyBesideWave(const _t_physicalProjectNames& names, std::string* copied)
{
    const std::string wave = SetFileExtensionString(names.oldFile, ".WAV");
    // This failure tells CopyAudio to fall back on the compressed source; copied stays untouched.
    if (!FileExists(wave.c_str()))
        return E_FAIL;
    *copied = JoinPathString(m_target, GetFileNameString(wave.c_str()).c_str());
    return CopyFileWithProgress(copied->c_str(), wave.c_str());
}

// Sound read through a decoder has no wave file of its own: its compressed
// source is copied like any other, or the saved movie would lose it.
HRESULT CProjectSaver::CopyAudio(_t_physicalProjectNames& names, ProjektInfo* sample)
{
    std::string copied;
    // Sound that belongs to a video: its wave is copied when there is one, and its absence is no
    // error. A listing names the original file instead of the wave.
    if (sample->pi_Flags & PI_FLAG_PARENT_VIDEO) {
        if (ListOnly()) {
            if (FileExists(sample->pi_OriginalFileNameForHDP))
                m_files.emplace_back(sample->pi_OriginalFileNameForHDP);
        } else {
            (void)CopyBesideWave(names, &copied);
        }
        return S_OK;
    }
    if ((sample->pi_MediaFlags & MF_FILE) && !FileExists(names.oldSource)) {
        // Another audio mode would have to convert a source file, and there is none.
        if (m_options.audioMode != 1)
            return E_NOTIMPL;
        // The sound lives only in the sample project's pages: it is written
        // as a wave file, beside the header file when the project has one,
        // so that the header written later does not replace it.
        std::string wave = names.newFile;
        if (HasExtension(names.newFile, ".HDP")) {
            wave = SetFileExtensionString(names.newFile, ".WAV");
            CopyPath(names.newSource, wave);
        }
        if (ListOnly())
            return S_OK;
        return SaveProjectAsWave(wave.c_str(), sample) == MMSYSERR_NOERROR ? S_OK : E_FAIL;
    }
    if (m_options.audioMode != 1) {
        // Convert does not go through CopyFileWithProgress, so the source is listed here.
        m_files.emplace_back(names.oldSource);
        if (ListOnly())
            return S_OK;
        // Convert may change newSource, for example its extension or capital letters, so the name
        // of the header file is derived from the result afterwards.
        const HRESULT hr = Convert(m_options.audioMode, names.newSource, names.oldSource,
                                   m_options.capitalizeNames == 1);
        if (SUCCEEDED(hr)) {
            CProjectFileName source(names.newSource);
            source.MakeDerivedPath(names.newFile, nullptr, FOLDER_OWN, NAME_WITH_EXTENSION, EXT_HDP, nullptr);
        }
        return hr;
    }
    if (HasExtension(names.oldSource, ".WAV"))
        return CopySource(names);
    // A decoded wave beside the sample project is preferred to the compressed source; newSource
    // must then name the wave, or the saved sample project would refer to a file that was not
    // copied.
    if (SUCCEEDED(CopyBesideWave(names, &copied))) {
        CopyPath(names.newSource, copied);
        return S_OK;
    }
    return CopySource(names);
}

HRESULT CProjectSaver::CopyPicture(const _t_physicalProjectNames& names)
{
    if (m_options.pictureMode != 1)
        return E_NOTIMPL;
    HRESULT hr = CopySource(names);
    const std::string jpx = SetFileExtensionString(names.oldFile, ".jpx");
    if (FileExists(jpx.c_str()))
        hr = CopyFileWithProgress(SetFileExtensionString(names.newFile, ".jpx").c_str(), jpx.c_str());
    return hr;
}

HRESULT CProjectSaver::CopyVideo(const _t_physicalProjectNames& names, ProjektInfo* sample)
{
    // A source that is gone is first written again from the reader, because the copy below reads
    // it from disk.
    if (!FileExists(names.oldSource) && m_project->pi_Kind == PROJEKT_KIND_VIP)
        GetPictureServices().RewriteVideoFromReader(sample, static_cast<const char*>(names.oldSource));
    if (m_options.videoMode != 1)
        return E_NOTIMPL;
    HRESULT hr = CopySource(names);
    // The copy's description is named after newSource, so the two stay together when the video was
    // numbered.
    const std::string description = MakeAvdFileName(names.oldSource, 1);
    if (!description.empty() && FileExists(description.c_str()))
        hr = CopyFileWithProgress(MakeAvdFileName(names.newSource, 1).c_str(), description.c_str());
    return hr;
}

const CProjectSaver::_t_physicalProjectNames* CProjectSaver::RecordFor(ProjektInfo* sample) const
{
    // The sample's own record comes first; a sharer has none and is led by its copy number to the
    // project that was copied.
    for (const _t_physicalProjectNames& r : m_names)
        if (r.project == sample)
            return &r;
    const auto own = m_copyIndex.find(sample);
    if (own == m_copyIndex.end())
        return nullptr;
    for (ProjektInfo* other : SampleProjects()) {
        const auto index = m_copyIndex.find(other);
        if (other == sample || index == m_copyIndex.end() || index->second != own->second)
            continue;
        for (const _t_physicalProjectNames& r : m_names)
            if (r.project == other)
                return &r;
    }
    return nullptr;
}

HRESULT CProjectSaver::UpdateSampleProjects()
{
    for (ProjektInfo* sample : SampleProjects()) {
        // IsHandled is not asked here: the sharers must receive the new names as well.
        if (!ProjectUsesSample(m_project, sample) || (sample->pi_MediaFlags & MF_TITLE))
            continue;
        const _t_physicalProjectNames* found = RecordFor(sample);
        if (!found)
            continue;
        const _t_physicalProjectNames names = *found;
        // The copying listed sources; a header file is written anew rather than copied and is
        // listed here.
        if (HasExtension(names.oldFile, ".HDP"))
            m_files.emplace_back(names.oldFile);
        if (ListOnly())
            continue;
        char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
        SplitPath(names.newFile, folder, name);
        StrCopySafe(sample->pi_DirName, folder, sizeof sample->pi_DirName);
        StrCopySafe(sample->pi_FileName, name, sizeof sample->pi_FileName);
        StrCopySafe(sample->pi_SourceFileName, names.newSource, sizeof sample->pi_SourceFileName);
        if (m_options.keepProjectUnchanged == 1)
            RewriteReferences(sample, names);
        // Written after the fields are set, because the header stores where the copy is. A sample
        // project whose own file is no .HDP has nothing to write.
        if (HasExtension(names.newFile, ".HDP") && !SaveProjectFile(sample, names.newFile, true, 0))
            return E_FAIL;
    }
    return S_OK;
}

void CProjectSaver::RewriteReferences(ProjektInfo* sample, const _t_physicalProjectNames& names)
{
    SampleInfo* first = FirstEntry<SampleInfo>(&sample->pi_SampleInfoList);
    // A wave is its own source and names no original; its sample still names
    // the copy, or the header written next would point at no sound at all.
    const char* original = HasExtension(sample->pi_OriginalFileNameForHDP, ".WAV") ? "" : names.newSource;
    StrCopySafe(sample->pi_OriginalFileNameForHDP, original, sizeof sample->pi_OriginalFileNameForHDP);
    if (first && first->si_Extension)
        StrCopySafe(first->si_Extension->fsi_Name, names.newSource, sizeof first->si_Extension->fsi_Name);
    if (sample->pi_Flags & PI_FLAG_PARENT_VIDEO)
        StrCopySafe(sample->pi_ParentVideoFilePath, names.newSource, sizeof sample->pi_ParentVideoFilePath);
    // Objects hold their own copy of the source name, so those of this movie that play the sample
    // are changed one by one.
    for (SampleInfo* track : TracksOf(m_project))
        for (PlayListEntry* object : ObjectsOf(track))
            if (object->ple_PI == sample)
                StrCopySafe(object->ple_SourceFileName, names.newSource, sizeof object->ple_SourceFileName);
}

HRESULT CProjectSaver::FinishMovie()
{
    // The backup of a disc project keeps its movies inside the disc project file, so no movie file
    // is written or listed.
    if (m_options.noMovieSave)
        return S_OK;
    // A listed movie was not moved, so this is its present file; otherwise it is the path in the
    // target.
    m_files.push_back(OwnFileOf(m_project));
    if (ListOnly())
        return S_OK;
    if (!SaveProjectChecked(m_project, 0))
        return E_FAIL;
    // Reset only after a successful save; a failed one leaves the movie marked as changed.
    SetProjektChangeCount(m_project, 0);
    return S_OK;
}

HRESULT CProjectSaver::SaveProject(ProjektInfo* disc, const char* target, const t_saveOptions* options)
{
    if (!disc || !IsDiscProject(disc))
        return E_FAIL;
    if (!target)
        return E_POINTER;
    // Kept for the return, since the folder is switched to the target for the copy.
    const std::string oldFolder = GetDiscProjectFolder(disc);
    // Stands when the disc project has no shown movie, which ends the save before anything is
    // written.
    HRESULT hr = E_FAIL;
    for (ProjektInfo* movie = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); movie; movie = NextEntry(movie)) {
        if (movie->pi_Kind != PROJEKT_KIND_VIP || !HasProjektView(movie))
            continue;
        // One saver serves the movies in turn, so m_names and m_files collect across them.
        m_project = movie;
        hr = SaveMovie(target, options);
        options = nullptr; // taken by the first movie
    }
    if (hr != S_OK)
        return hr;
    m_files.push_back(JoinPathString(oldFolder.c_str(), GetDiscProjectName(disc)));
    if (!ListOnly()) {
        const std::string copy = JoinPathString(m_target, GetDiscProjectName(disc));
        SetDiscProjectFolder(disc, copy.c_str());
        if (SaveDiscProjectFile(disc, copy.c_str(), 0, 0)) {
            // The target file now holds the new names; the sample projects get the old ones back
            // before the disc project is saved at home, or that file would refer to the copies.
            for (const _t_physicalProjectNames& r : m_names) {
                // A record can outlast its sample project, so the pointer is checked against the
                // list before it is used.
                if (!IsWaveProjektInList(r.project))
                    continue;
                char folder[MAX_PATH] = {}, name[MAX_PATH] = {};
                SplitPath(r.oldFile, folder, name);
                StrCopySafe(r.project->pi_DirName, folder, sizeof r.project->pi_DirName);
                StrCopySafe(r.project->pi_FileName, name, sizeof r.project->pi_FileName);
                StrCopySafe(r.project->pi_SourceFileName, r.oldSource, sizeof r.project->pi_SourceFileName);
            }
        } else {
            hr = E_FAIL;
        }
    }
    // Reached after a failed copy too, so the disc project returns to its folder either way.
    const std::string back = JoinPathString(oldFolder.c_str(), GetDiscProjectName(disc));
    SetDiscProjectFolder(disc, back.c_str());
    if (!SaveDiscProjectFile(disc, back.c_str(), 0, 0))
        hr = E_FAIL;
    return hr;
}

HRESULT SaveMovieToFolder(ProjektInfo* movie, const char* folder)
{
    if (!folder)
        return E_POINTER;
    if (IsCdromPath(folder)) {
        ShowProjectFileMessage(IDS_CDROM_NOT_WRITABLE, folder);
        return E_FAIL;
    }
    char remembered[MODEL_NAME_LEN];
    StrCopySafe(remembered, SampleBase->ssb_HDDirectory, sizeof remembered);
    // The program's directory points at the target during the save and is set back afterwards,
    // whatever the result; a return in between would leave it changed.
    StrCopySafe(SampleBase->ssb_HDDirectory, WithTrailingSlash(folder).c_str(), sizeof SampleBase->ssb_HDDirectory);
    CProjectSaver saver(movie);
    const CProjectSaver::t_saveOptions copyEverything;
    const HRESULT hr = saver.SaveMovie(folder, &copyEverything);
    StrCopySafe(SampleBase->ssb_HDDirectory, remembered, sizeof SampleBase->ssb_HDDirectory);
    return hr;
}

namespace {

constexpr UINT IDS_BACKUP_FOLDER_TITLE = 2706;
constexpr UINT IDS_DIRECTORY_LABEL = 1626;

bool AskBackupFolder(char* folder, int size)
{
    return GetRequesterServices().AskDirectory(IDS_BACKUP_FOLDER_TITLE, IDS_DIRECTORY_LABEL,
                                               SampleBase->ssb_ExportDirectory, folder, size);
}

} // namespace

HRESULT BackupMovieToFolder(ProjektInfo* movie)
{
    char folder[MODEL_NAME_LEN] = {};
    if (!movie || !AskBackupFolder(folder, int(sizeof folder)))
        return E_FAIL;
    GetUsageCounterServices().CountUse("FilmBackupInVerzeichnis", "MODULES", 0, 1, 1);
    return SaveMovieToFolder(movie, folder);
}

HRESULT BackupProjektToFolder()
{
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    // Saved in its own place first, before a folder is asked for, so the file at home is current
    // even when the requester is then cancelled.
    if (!disc || !SaveDiscProjectFile(disc, JoinPathString(disc->pi_DirName, disc->pi_FileName).c_str(), 0, 0))
        return E_FAIL;
    char folder[MODEL_NAME_LEN] = {};
    if (!AskBackupFolder(folder, int(sizeof folder)))
        return E_FAIL;
    GetUsageCounterServices().CountUse("ProjektBackupInVerzeichnis", "MODULES", 0, 1, 1);
    CProjectSaver saver;
    CProjectSaver::t_saveOptions options; // copy everything
    options.noMovieSave = 1;              // the movies go inside the disc project file
    return saver.SaveProject(disc, folder, &options);
}

namespace {

constexpr uint32_t FLAGS6_AUTO_BACKUP = 0x40000;
constexpr uint32_t FLAGS6_NUMBERED_BACKUPS = 0x80000;
constexpr int32_t NUMBERED_BACKUPS = 10;

// CHANGES_AUTO_SAVED marks a state the auto save has already written; such a project is not backed
// up again until its count differs.
bool IsUnsavedChange(int32_t count) { return count != 0 && count != CHANGES_AUTO_SAVED; }

template <class Visit>
void ForShownMovies(Visit visit)
{
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (p->pi_View)
            visit(p);
}

} // namespace

void AutoSaveDiscProject()
{
    const auto flags6 = uint32_t(GetSettingsServices().GetProgramSetting("Factors", "Flags6", 0));
    ProjektInfo* disc = GetDiscServices().GetCurrentDiscProject();
    // Nothing is written unless backups are switched on, the user has named the disc project, it
    // has both folder and file name, and the program is not in recorder mode.
    if (!(flags6 & FLAGS6_AUTO_BACKUP) || !disc || !SampleBase || !disc->pi_UserNamed || !disc->pi_DirName[0] ||
        !disc->pi_FileName[0] || GetTvRecorderServices().IsRecorderMode())
        return;
    if (!IsUnsavedChange(GetProjektChangeCount(disc))) {
        bool changed = false;
        // One changed movie is enough, even when the disc project itself is unchanged.
        ForShownMovies([&](ProjektInfo* movie) { changed = changed || IsUnsavedChange(GetProjektChangeCount(movie)); });
        if (!changed)
            return;
    }
    const std::string folder = disc->pi_DirName, name = disc->pi_FileName;
    CProjectFileName own;
    own.SetPath(JoinPathString(folder.c_str(), name.c_str()).c_str());
    char derived[MAX_PATH] = {};
    if (!own.MakeDerivedPath(derived, nullptr, FOLDER_OWN, NAME_BACKUP, 0, nullptr))
        return;
    std::string file = GetFileNameString(derived);
    if (flags6 & FLAGS6_NUMBERED_BACKUPS) {
        // The counter follows "_BAK"; the name never serves as a format.
        const int32_t counter = std::clamp(disc->pi_BackupCopyCounter, 0, NUMBERED_BACKUPS - 1);
        // With counter 3, "Trip_BAK.MFI" becomes "Trip_BAK3.MFI"; a name without a dot gets the
        // digit at its end.
        const size_t dot = file.rfind('.');
        file.insert(dot == std::string::npos ? file.size() : dot, std::to_string(counter));
        // After 9 comes 0, so ten files take turns and the oldest is overwritten.
        disc->pi_BackupCopyCounter = (counter + 1) % NUMBERED_BACKUPS;
    }
    char movieFolder[MAX_PATH] = {};
    GetSettingsServices().GetWorkFolder(1, movieFolder, int(sizeof movieFolder));
    const std::string path = JoinPathString(movieFolder, file.c_str());
    const bool written = SaveDiscProjectFile(disc, path.c_str(), 1, 0);
    // Set back before the result is looked at, so a failed backup leaves them right too.
    SetDiscProjectFolder(disc, folder.c_str());
    SetDiscProjectName(disc, name.c_str());
    // A backup that could not be written is tried again on the next tick.
    if (!written)
        return;
    SetProjektChangeCount(disc, CHANGES_AUTO_SAVED);
    ForShownMovies([](ProjektInfo* movie) { SetProjektChangeCount(movie, CHANGES_AUTO_SAVED); });
}

// ---- conversion ----

ProjektInfo* CProjectConverter::CreateConversionProject(int32_t sampleRate)
{
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_VIP;
    params.npp_Name = "_ConversionProject";
    params.npp_Folder = SampleBase->ssb_PlayListDirectory;
    params.npp_SampleRate = sampleRate;
    params.nsp_Bits = 16;
    return CreateProjekt(&params, 0);
}

// path is read and written: it names the wanted target and receives the name really used. The
// buffer must hold MAX_PATH characters, and a failure leaves it unchanged.
HRESULT CProjectConverter::Convert(int32_t type, char* path, const char* source, bool capitalize)
{
    if (!path || !source)
        return E_POINTER;
    // 48000 is a first guess, as the medium's rate is known once it is loaded: a 44100 file makes
    // this movie give way to a second one at 44100.
    ProjektInfo* movie = CreateConversionProject(48000);
    if (!movie)
        return E_FAIL;
    HRESULT hr = E_FAIL;
    PlayListEntry* object = AddFileToArrangement(source, source, 0, 0, movie, INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
    // The copy keeps the medium's rate: a movie of another rate would
    // resample it. The medium, loaded now, goes into a movie of its rate.
    if (object && object->ple_PI && object->ple_PI->pi_Periods > 0 && object->ple_PI->pi_Periods != movie->pi_Periods) {
        // Read before the movie is deleted, as the object belongs to it.
        const int32_t rate = object->ple_PI->pi_Periods;
        DeleteProjekt(movie);
        movie = CreateConversionProject(rate);
        if (!movie)
            return E_FAIL;
        object = AddFileToArrangement(source, source, 0, 0, movie, INSERT_OPTION_UPDATE_END, 1, 0, 0, -1);
    }
    if (object && object->ple_PI) {
        object->ple_PI->pi_Flags |= PI_FLAG_UNCHANGED;
        for (SampleInfo* s = FirstEntry<SampleInfo>(&object->ple_PI->pi_SampleInfoList); s; s = NextEntry(s))
            s->si_Flags |= 0x20000;
        // The range covers the whole movie, and levels of 1.0 leave the volume as it is.
        const int32_t end = GetProjektEnd(movie, false);
        movie->RangeInfo.ri_Left = 0;
        movie->RangeInfo.ri_Right = end;
        movie->pi_Levels[0] = movie->pi_Levels[1] = 1.0f;
        NotifyProjectEvent(movie, nullptr, ProjectEvent::AudioSettingsChanged, 0);
        char target[MAX_PATH];
        StrCopySafe(target, path, sizeof target);
        if (capitalize) {
            CProjectFileName name(target);
            name.CapitalizeTitle();
            StrCopySafe(target, name.Path(), sizeof target);
        }
        // Another type leaves hr at E_FAIL, so the movie is deleted and nothing is written.
        if (type == CONVERT_TO_WAV)
            hr = ExportWav(movie, target, end, object->ple_PI);
        if (SUCCEEDED(hr))
            StrCopySafe(path, target, MAX_PATH - 1);
    }
    DeleteProjekt(movie);
    return hr;
}

// The module's interface and format are required; a refusal is raised as
// the program's exception and answered here as a failed export.
HRESULT CProjectConverter::ExportWav(ProjektInfo* movie, char* path, int64_t end, ProjektInfo* sample)
{
    SetExtensionWav(path, true);
    IZQVideoExport* module = CreateWavExportModule();
    if (!module)
        return E_OUTOFMEMORY;
    IZQStatus* settings = nullptr;
    HRESULT hr = E_FAIL;
    try {
        hr = module->QueryInterface(IID_IZQStatus, reinterpret_cast<void**>(&settings));
        if (FAILED(hr) || !settings)
            ThrowInfoException(hr, "LoadSave", 25420);
        // The middle value is the sample's own rate, the one Convert gave the movie.
        const uint32_t format[3] = {2, uint32_t(sample->pi_Periods), 0};
        hr = settings->SetStatus(format, sizeof format, 0);
        if (FAILED(hr))
            ThrowInfoException(hr, "LoadSave", 25424);
        ExportParams params;
        params.Clear();
        params.ep_pProject = movie;
        params.ep_pExporter = module;
        params.SetFileName(path);
        params.ep_ullFlags = JOB_SILENT | JOB_NO_PREVIEW | JOB_CONFIGURED | JOB_NO_PROGRESS;
        params.ep_lRangeMode = EXPORT_RANGE_EXPLICIT;
        params.ep_llRangeStart = 0;
        params.ep_llRangeLength = end;
        params.ep_lFormatMode = 2;
        CExport exporter;
        hr = exporter.Export(&params);
    } catch (const CInfoException& e) {
        hr = e.GetResult();
    }
    // Runs after success and after a caught exception, so both interfaces are released on either
    // path.
    if (settings)
        settings->Release();
    module->Release();
    return hr;
}
