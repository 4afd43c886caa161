/*
 * Loads the project behind a path. Load picks one of four roads by the file name: preview, disc,
 * movie or album, and physical file. On the physical road a preparing step may replace the path,
 * the type is detected, an already loaded project is reused or one loading step is chosen, and a
 * finishing step fits the result to the load mode. The steps hand decisions on through m_FileName,
 * m_FileType and m_RelatedProjectFound, so a changed path must also set the type code back to -1.
 * The last missing name, the requester's name, the audio mode and the colour key are shared by the
 * whole process.
 */
#include "projectfiles/ProjectLoader.h"

#include "projectfiles/CurveChunks.h"
#include "projectfiles/LoadFileMissing.h"
#include "projectfiles/LoadedProjects.h"
#include "projectfiles/ProjectFileRecords.h"
#include "projectfiles/ProjectReader.h"
#include "core/RecordFields.h"

#include "audio/WaveFile.h"
#include "import/CompressedAudio.h"
#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/OggComments.h"
#include "import/WaveProjects.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/ModelServices.h"
#include "model/MultiSelection.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "listeners/ViewServices.h"
#include "audio/ImportServices.h"
#include "core/MainFrameServices.h"
#include "listeners/MusicServices.h"
#include "model/ExplorerServices.h"
#include "audio/EditingServices.h"
#include "listeners/AudioEngineServices.h"
#include "audio/RequesterServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/VideoServices.h"
#include "listeners/PictureServices.h"
#include "model/TitleServices.h"
#include "listeners/DiscServices.h"
#include "core/UsageCounterServices.h"
#include "audio/CaptureServices.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace {

// What stands after "cannot be read" when the file itself opens: its content.
constexpr UINT kUnreadableContent = 62313;

// One name for the whole process. Creating a CProjectLoader clears it through Reset, so it has to
// be read before the next load starts.
std::string& LastMissingFileName()
{
    static std::string name;
    return name;
}

// Bits 1, 2 and 4 make Ogg files play through a reader in each load mode. Bit 8 does so only in
// auxiliary mode, where it also covers ".MP3" files.
std::atomic<DWORD> g_compressedAudioMode{0};

// Read by FinishForEditing, which closes another loaded project of this name after a load for
// editing.
std::string& LastRequesterFileName()
{
    static std::string name;
    return name;
}

ProjektInfo* CurrentProject() { return GetMainFrameServices().GetCurrentProject(); }

// The project files take the reader's flag word, converted from the load
// flags and options.
DWORD OpenFlags(DWORD flags, DWORD options) { return LoadFlagsToReaderFlags(flags, options); }

std::atomic<uint32_t> g_lastFileNameKey{0};

// Projects of these kinds are loaded afresh by default; LoadPhysicalFile looks for a loaded one
// only with LF_REUSE_ALL_KINDS.
bool IsKindReusedOnlyOnRequest(int kind)
{
    switch (kind) {
    case 48:
    case 49:
    case 50:
    case 51:
    case 111:
    case 117:
    case 202: return true;
    default: return false;
    }
}

// Filter for loads with LF_HAS_SAMPLE_PROJECT: a loaded project counts only if it is a wave
// project whose first track carries audio. A project without tracks is refused.
bool AcceptAudioWave(ProjektInfo* p)
{
    SampleInfo* s = p ? FirstEntry<SampleInfo>(&p->pi_SampleInfoList) : nullptr;
    return p && p->pi_Kind == PROJEKT_KIND_WAVE && s && (s->si_MediaFlags & MF_AUDIO_MASK);
}

// A filter receives nothing but the candidate, so the parent reaches it through
// CFindAviProjectFilter::init, which FindLoadedProject calls before the search.
bool AcceptAviProject(ProjektInfo* p) { return CFindAviProjectFilter::Accept(p); }

// An exception inside a loading step is a failure of the load.
template <class F>
HRESULT Guarded(F f)
{
    // The step's own result passes through unchanged. After an exception *out keeps what the step
    // had stored by then, so callers have to go by the result and not by the pointer.
    try {
        return f();
    } catch (const std::exception& e) {
        TracePrintf("%s(%ld) CProjectLoader - ERROR exception while loading: %s\n", __FILE__, long(__LINE__), e.what());
        return E_FAIL;
    } catch (...) {
        return E_FAIL;
    }
}

} // namespace

void SetCompressedAudioMode(DWORD mode) { g_compressedAudioMode = mode; }
void SetLastRequesterFileName(const char* name) { LastRequesterFileName() = name ? name : ""; }
DWORD GetCompressedAudioMode() { return g_compressedAudioMode; }

void GetLastMissingFileName(char* buffer)
{
    // The buffer must hold 260 bytes; null is ignored.
    if (buffer)
        StrCopySafe(buffer, LastMissingFileName().c_str(), 260);
}

// ---- entry points -------------------------------------------------------------------

HRESULT LoadProjectEx(ProjektInfo** out, const char* path, int loadMode, ProjektInfo* parentProject, DWORD loadFlags,
                      DWORD loadOptions, int videoArg, float tempo, const CFileType* fileType)
{
    ProjektInfo* project = nullptr;
    CProjectLoader loader(path, fileType);
    HRESULT hr = loader.Load(&project, loadMode, parentProject, loadFlags, loadOptions, videoArg, tempo);
    // The project is handed out only with S_OK. A step can fail and still leave a project behind,
    // such as an empty one, and the caller must not take that for a success. S_OK with a null
    // project is possible too, for a CD track.
    if (out)
        *out = hr == S_OK ? project : nullptr;
    return hr;
}

ProjektInfo* LoadProject(const char* path, int loadMode, ProjektInfo* parentProject, DWORD loadFlags, DWORD loadOptions,
                         int videoArg, float tempo, const CFileType* fileType)
{
    // LoadProjectEx leaves this null on failure, so callers here can tell that a load failed but
    // not why.
    ProjektInfo* project = nullptr;
    LoadProjectEx(&project, path, loadMode, parentProject, loadFlags, loadOptions, videoArg, tempo, fileType);
    return project;
}

ProjektInfo* LoadProjectDefault(const char* path, const CFileType* fileType, DWORD loadFlags, DWORD loadOptions)
{
    return LoadProject(path, LOAD_MODE_STANDALONE, nullptr, loadFlags, loadOptions, -1, 120.0f, fileType);
}

// ---- CProjectLoader ---------------------------------------------------------------------

CProjectLoader::CProjectLoader(const char* path, const CFileType* fileType)
    : m_FileName(path), m_RelatedProjectName(path)
{
    // A type given by the caller takes the place of detection, because DetectType reads the file
    // only while the type code is -1.
    if (fileType) {
        m_FileType.m_TypeCode = fileType->m_TypeCode;
        m_FileType.m_ModuleId = fileType->m_ModuleId;
        m_FileType.m_Surround = fileType->m_Surround;
    }
    Reset();
}

CProjectLoader::CProjectLoader(const char* path, const char* s1, const char* s2, const char* s3, const char* s4)
    : CProjectLoader(path, nullptr)
{
    const char* in[4] = {s1, s2, s3, s4};
    // These become the finder's hints, but in another order: the first two change places, so
    // m_SearchPath[0] is the finder's slot 2 and m_SearchPath[1] its slot 1.
    for (int i = 0; i < 4; ++i)
        if (in[i])
            m_SearchPath[i].SetPath(in[i]);
}

void CProjectLoader::Reset()
{
    m_RelatedProjectFound = 0;
    m_PathReplaced = 0;
    LastMissingFileName().clear();
}

void CProjectLoader::SetMissingFileName(const char* name) { LastMissingFileName() = name ? name : ""; }

HRESULT CProjectLoader::Load(ProjektInfo** out, int loadMode, ProjektInfo* parentProject, DWORD loadFlags,
                             DWORD loadOptions, int videoArg, float tempo)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // A preview project is a movie the smart preview reads with the file's
    // own folder as the project folder.
    if (m_FileName.HasExtension(".PRV"))
        return LoadPreviewProject(out, parentProject, loadFlags, loadOptions);
    // The disc test comes before the movie test, and a file accepted by either never reaches the
    // physical road.
    if (m_FileName.IsDipFile() || m_FileName.IsDiscProjectFile(1))
        return LoadDiscProject(out, loadFlags, loadOptions);
    if (m_FileName.IsMovieFile((loadOptions & LO_MOVIE_BY_CONTENT) ? 1 : 0) || m_FileName.IsAlbumFile())
        return LoadVirtualProjectGuarded(out, loadMode, loadFlags, loadOptions);
    // Only this road uses videoArg and tempo, and only here do the preparing and finishing steps
    // of the load mode run.
    return LoadPhysicalFileGuarded(out, loadMode, parentProject, loadFlags, loadOptions, videoArg, tempo);
}

HRESULT CProjectLoader::LoadDiscProject(ProjektInfo** out, DWORD flags, DWORD options)
{
    // Translates the load words into the disc reader's own bits. LF_NOT_WORKING_MOVIE together
    // with LO_UNATTENDED, for example, gives 4 | 0x10 = 0x14.
    DWORD open = 0;
    if (flags & LF_NOT_WORKING_MOVIE)
        open |= 4;
    if (options & 0x100)
        open |= 1;
    if (options & 0x400)
        open |= 8;
    if (options & LO_UNATTENDED)
        open |= 0x10;
    *out = GetDiscServices().OpenDiscProject(m_FileName.Path(), open);
    if (!*out)
        return E_PROJECT_NOT_LOADED;
    // Counted only after the project was opened, so failed attempts leave no trace in the import
    // counts.
    GetProjectFileServices().CountImportType(m_FileName.Path(), flags, options);
    return S_OK;
}

// Only bits 0x19 of the flags and 0x103000 of the options reach the reader; others are dropped
// without notice.
HRESULT CProjectLoader::LoadPreviewProject(ProjektInfo** out, ProjektInfo* parent, DWORD flags, DWORD options)
{
    // The reader takes the flags the movie road gives it.
    const DWORD open = OpenFlags(flags & 0x19, options & 0x103000);
    return Guarded([&] {
        *out = GetMusicServices().LoadPreviewProjectFile(m_FileName.Path(), parent, open);
        return *out ? S_OK : E_PROJECT_NOT_LOADED;
    });
}

HRESULT CProjectLoader::LoadVirtualProjectGuarded(ProjektInfo** out, int mode, DWORD flags, DWORD options)
{
    HRESULT hr = Guarded([&] { return LoadVirtualProject(out, mode, flags, options); });
    // The finishing step runs only for a loaded project, and outside the exception guard.
    if (hr != S_OK)
        return hr;
    return FinishVirtualProjectLoad(*out, flags, options);
}

bool CProjectLoader::CheckFileAccess(int mode, DWORD flags)
{
    // A title in media mode needs no file on disk; DetectType gives it its type without reading
    // one.
    if (m_FileName.IsTitleFile() && mode == LOAD_MODE_MEDIA)
        return true;
    // The existence test answers without opening a handle.
    return OpenFile(m_FileName.Path(), MMIO_EXIST, (flags & LF_SHOW_ERRORS) != 0) != nullptr;
}

HRESULT CProjectLoader::LoadVirtualProject(ProjektInfo** out, int mode, DWORD flags, DWORD options)
{
    if (!CheckFileAccess(mode, flags))
        return E_PROJECT_FILE_NOT_FOUND;
    // The result is not needed, since the type code alone decides below. Load chose this road by
    // name, so the detected type may still turn out to be something else, which ends in an error
    // message and E_FAIL.
    DetectType(mode, flags, options);
    const int kind = m_FileType.m_TypeCode;
    if (kind == IFK_MOVIE_PROJECT || kind == IFK_ALBUM) {
        ProjectFileServices& s = GetProjectFileServices();
        const DWORD open = OpenFlags(flags & 0x19, options & 0x103000);
        *out = s.LoadProjectFileByType ? s.LoadProjectFileByType(m_FileName.Path(), 1,
                                                                 (flags & LF_NOT_WORKING_MOVIE) ? 0 : 1, nullptr, open)
                                       : nullptr;
    } else {
        TracePrintf("Trying to load virtual project of unsupported type: '%s'\n", m_FileName.Path());
        ShowLoadError(m_FileName.Path(), kind, flags, options, nullptr);
    }
    return *out ? S_OK : E_FAIL;
}

HRESULT CProjectLoader::FinishVirtualProjectLoad(ProjektInfo* project, DWORD loadFlags, DWORD loadOptions)
{
    GetProjectFileServices().CountImportType(m_FileName.Path(), loadFlags, loadOptions);
    GetProjectFileServices().ApplyPlaceHolderIniFile(project, m_FileName.Path());
    // The hint tells that saving writes the movie in this program's format:
    // news only for a movie written in an earlier one.
    const bool olderFormat = project && project->pi_FileVersion < PROJECT_FILE_VERSION;
    // All conditions must hold: someone is there to read the hint, the name is a movie's, and the
    // file's version is below the current one. An album or a movie of the current format gives no
    // hint.
    if (!(loadOptions & LO_UNATTENDED) && m_FileName.IsMovieFile(0) && olderFormat) {
        if (GetRequesterServices().ShowFilmLoadingHint)
            GetRequesterServices().ShowFilmLoadingHint();
        else
            ShowMessageText(LoadResString(8448), MB_OK | MB_ICONEXCLAMATION);
    }
    return S_OK;
}

// Reads the file once and keeps the type, so later calls only translate the kept code into a
// result. That is why each step that changes m_FileName sets the code back to -1; otherwise the
// new file would be loaded by the old one's type.
HRESULT CProjectLoader::DetectType(int mode, DWORD flags, DWORD options)
{
    if (m_FileType.m_TypeCode == -1) {
        if (m_FileName.IsTitleFile() && mode == LOAD_MODE_MEDIA)
            m_FileType.m_TypeCode = IFK_TITLE;
        else {
            // The order matters: the flags come first and the options second.
            const DWORD record[2] = {flags, options};
            m_FileType.GetFromFile(m_FileName.Path(), record);
        }
    }
    switch (m_FileType.m_TypeCode) {
    case IFK_MISSING: return E_PROJECT_FILE_NOT_FOUND;
    case IFK_EMPTY: return E_PROJECT_FILE_EMPTY;
    // Neither an undetermined type nor type 0 can be loaded.
    case -1:
    case 0: return E_FAIL;
    default: return S_OK;
    }
}

HRESULT CProjectLoader::LoadPhysicalFileGuarded(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags,
                                                DWORD options, int videoArg, float tempo)
{
    // Outside standalone mode a project is loaded into a parent, the current project if none is
    // given. Without either the load ends before any file is touched.
    if (!parent && mode != LOAD_MODE_STANDALONE) {
        parent = CurrentProject();
        if (!parent)
            return E_PROJECT_NO_PARENT;
    }
    // Flags and options go in by address because a preparing step may add LF_HAS_SAMPLE_PROJECT,
    // which the loading step then has to see.
    HRESULT hr = PrepareByMode(mode, parent, &flags, &options);
    if (hr != S_OK)
        return hr;
    hr = Guarded([&] { return LoadPhysicalFile(out, mode, parent, flags, options, videoArg, tempo); });
    // Finishing needs a parent and a project. A standalone load without a parent, or a success
    // without a project, returns as it is.
    if (hr == S_OK && parent && *out)
        return FinishByMode(out, mode, parent, flags, options, tempo);
    return hr;
}

HRESULT CProjectLoader::PrepareByMode(int mode, ProjektInfo* parent, DWORD* flags, DWORD* options)
{
    if (mode == LOAD_MODE_EDIT)
        return PrepareForEditing(mode, parent, flags, options);
    if (mode == LOAD_MODE_MEDIA)
        return PrepareProjectMedia(parent, flags, options);
    return S_OK;
}

// Copies a video from a CD-ROM, or in DVD mode from a removable drive, to a place where it can
// stay, and looks up the sample project when the flags ask for it. A copy that fails or is
// declined is no error: the load goes on with the original path.
HRESULT CProjectLoader::PrepareForEditing(int mode, ProjektInfo*, DWORD* flags, DWORD* options)
{
    HRESULT hr = S_OK;
    const bool cdrom = m_FileName.IsOnCdrom();
    const bool removable = !cdrom && m_FileName.IsOnRemovableDrive();
    MultiSelectionRecord& multi = GlobalMultiSelection();
    // DetectType stands behind the drive test, so files on fixed drives aren't read here. Once a
    // copy has been refused in a batch, the last test passes over the copying of the files after
    // it.
    if ((cdrom || removable) && DetectType(mode, *flags, *options) == S_OK && m_FileType.m_TypeCode == IFK_ACCEPTED &&
        !(*flags & (LF_NO_VIDEO_COPY | LF_HAS_SAMPLE_PROJECT)) && !(multi.refusal & MULTI_SELECTION_REFUSED_COPY)) {
        char copy[MAX_PATH] = {};
        HRESULT copied = E_FAIL;
        if (removable && GetExplorerServices().IsExplorerInDvdMode()) {
            bool copyIt = true;
            // Without a question, in an unattended load or for a follower in a multiple selection,
            // the answer counts as yes.
            if (!(*options & LO_UNATTENDED) && !(multi.options & MULTI_SELECTION_DVD_FOLLOWER))
                copyIt = AskTwoButtons(LoadResString(8943), 7294, 1089, MB_ICONEXCLAMATION) == 1;
            if (!copyIt) {
                // Remembered for the rest of the batch, so the user is asked no more for its
                // remaining files.
                if (multi.batch)
                    multi.refusal |= MULTI_SELECTION_REFUSED_COPY;
            } else if (GetProjectFileServices().CopyFromRemovableDrive)
                copied = GetProjectFileServices().CopyFromRemovableDrive(m_FileName.Path(), copy, *options);
        } else if (cdrom && GetProjectFileServices().CopyFromCdrom)
            copied = GetProjectFileServices().CopyFromCdrom(m_FileName.Path(), copy);
        // From here on the copy is the file to load, and its type is detected anew.
        if (copied == S_OK) {
            m_FileName.SetPath(copy);
            m_FileType.m_TypeCode = -1;
            m_PathReplaced = 1;
        }
        hr = copied == S_OK ? S_OK : hr;
    }
    if (*flags & LF_HAS_SAMPLE_PROJECT) {
        hr = FindRelatedProject(&m_RelatedProjectName, mode, *flags, *options);
        // No sample project is a normal outcome; the media file is then loaded by itself.
        if (hr == E_PROJECT_NOT_LOADED)
            hr = S_OK;
    }
    return hr;
}

// Makes sure that a file a project refers to can be loaded. An existing file that is not an ".HDP"
// file needs nothing; for an ".HDP" file the media behind it must be found as well. If a
// substitute is found m_FileName changes to it, otherwise the name is kept for
// GetLastMissingFileName.
HRESULT CProjectLoader::PrepareProjectMedia(ProjektInfo* parent, DWORD* flags, DWORD* options)
{
    HRESULT hr = S_OK;
    char found[MAX_PATH] = {};
    std::string reportName = m_FileName.Path();
    if (CProjectFinder::IsExistingFile(m_FileName.Path())) {
        if (!m_FileName.IsHdpFile())
            return S_OK;
        CProjectFinder finder(m_FileName.Path(), m_SearchPath[1].Path(), m_SearchPath[0].Path());
        char waveName[MAX_PATH] = {};
        hr = finder.Find(found, false, waveName);
        if (hr == S_OK)
            return S_OK;
        // The media lies in another folder: found now holds its new path, and the media is loaded
        // in place of the ".HDP" file, with the flag telling that it has a sample project.
        if (hr == E_FINDER_MEDIA_MOVED) {
            *flags |= LF_HAS_SAMPLE_PROJECT;
            hr = S_OK;
        } else if (hr == E_FINDER_SOURCE_ONLY) {
            // Only the source is left, so the missing wave is made from it. After that the ".HDP"
            // file is loaded under its own name, which is why this returns without changing the
            // path.
            char target[MAX_PATH] = {};
            MakeWaveNameForMedia(target, found);
            if (ConvertSourceToWave(target, found) == MMSYSERR_NOERROR)
                return S_OK;
            hr = E_FAIL;
        }
        // If the caller gave an existing first search path, that name is reported as missing and
        // not the ".HDP" file.
        if (hr < 0 && hr != S_OK && m_SearchPath[0].IsFile())
            reportName = m_SearchPath[0].Path();
    } else
        hr = FindMissingFile(found, parent, flags, *options);
    // Path, related name and type must change together: the search for a sample project starts
    // from the related name, and the type belongs to the old file.
    if (hr == S_OK) {
        m_FileName.SetPath(found);
        m_RelatedProjectName.SetPath(m_FileName.Path());
        m_FileType.m_TypeCode = -1;
        m_PathReplaced = 1;
    } else
        SetMissingFileName(reportName.c_str());
    return hr;
}

HRESULT CProjectLoader::FindMissingFile(char* out, ProjektInfo* parent, DWORD* flags, DWORD options)
{
    // A title counts as found under its own path, as it may have no file on disk.
    if (m_FileName.IsTitleFile()) {
        StrCopySafe(out, m_FileName.Path(), 260);
        return S_OK;
    }
    CProjectFinder finder(m_FileName.Path(), m_SearchPath[1].Path(), m_SearchPath[0].Path(), m_SearchPath[2].Path(),
                          m_SearchPath[3].Path());
    return finder.FindProjectFile(out, flags, options, parent);
}

// Order of the work: detect the type, reuse a loaded project, look for a sample project, run the
// one loading step that fits, then complete the project or show the error.
HRESULT CProjectLoader::LoadPhysicalFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options,
                                         int videoArg, float tempo)
{
    HRESULT hr = DetectType(mode, flags, options);
    const char* path = m_FileName.Path();
    if (hr != S_OK) {
        ShowLoadError(path, m_FileType.m_TypeCode, flags, options, nullptr);
        return hr;
    }
    const int kind = m_FileType.m_TypeCode;
    bool searched = false;
    // LF_NO_REUSE forces a fresh load. The kinds reused on request also need LF_REUSE_ALL_KINDS.
    if (!(flags & LF_NO_REUSE) && (!IsKindReusedOnlyOnRequest(kind) || (flags & LF_REUSE_ALL_KINDS))) {
        hr = FindLoadedProject(out, parent, mode, flags, options);
        searched = true;
        // A reused project skips AfterPhysicalLoad, but FinishByMode still runs on it, so a load
        // for editing resets its range.
        if (hr == S_OK && *out)
            return S_OK;
    }
    if (!searched)
        hr = S_OK;
    // The flag is taken away while the steps run and put back afterwards, so that the steps show
    // no messages of their own and a failure is reported once, with the text the video step may
    // have left in extraText.
    const DWORD showErrors = flags & LF_SHOW_ERRORS;
    flags &= ~LF_SHOW_ERRORS;
    // PrepareForEditing may have found the sample project already; the search and its question to
    // the user must not run twice.
    if ((kind == IFK_WAVE || kind == IFK_AIFF || kind == IFK_OGG || kind == IFK_ACCEPTED) && !m_RelatedProjectFound)
        FindRelatedProjectByType(&m_RelatedProjectName, mode, flags, options);

    char extraText[260] = {};
    HRESULT step;
    // The first branch that fits wins. A sample project, found or asked for directly, goes before
    // the media kinds, so a wave with a matching ".HDP" file is loaded through that. Kinds 200 to
    // 203 are object files only in auxiliary mode and otherwise pass on to the later tests.
    if (kind == IFK_SAMPLE_PROJECT || m_RelatedProjectFound)
        step = LoadSampleProjectFiles(out, mode, m_RelatedProjectName, flags, options);
    else if (kind == IFK_WAVE)
        step = LoadWaveFile(out, mode, parent, flags, options, tempo);
    else if ((mode == LOAD_MODE_AUXILIARY && (kind == 103 || (kind >= 200 && kind <= 203))) || kind == 103)
        step = LoadObjectFile(out, mode, parent);
    else if (kind == IFK_AIFF || kind == IFK_MULTI_AUDIO)
        // Multi-format audio (MP3, MPEG audio, compressed WAVE) takes the
        // step of audio that needs a decoder.
        step = LoadCompressedAudioFile(out, mode, parent, tempo);
    else if (kind == IFK_OGG)
        step = LoadOggFile(out, mode, parent, flags, options);
    else if (kind == 43)
        step = LoadType43File(out);
    else if (kind == IFK_CD_TRACK)
        step = LoadCdAudioTrack(out, parent);
    else if (kind >= 48 && kind <= 50)
        step = LoadMidiFile(out, parent);
    else if (IsType51(kind))
        step = LoadPictureAsProject(out, parent, flags);
    else if (IsType45(kind))
        step = LoadVideoFile(out, mode, parent, flags, options, videoArg, extraText);
    else if (kind == IFK_VIDEO_EFFECT)
        step = LoadVideoEffectFile(out, path, mode, parent);
    else if (kind == IFK_TITLE || kind == IFK_TITLE_EFFECT)
        step = LoadTitleFile(out, parent);
    else if (kind == 206 || kind == IFK_3D_TITLE)
        step = Load3DTransitionFile(out, mode, parent, flags, options);
    else {
        TracePrintf("Trying to load physical file of unsupported type: '%s'\n", path);
        step = searched ? hr : S_OK;
    }
    hr = step;
    if (hr >= 0 && *out && (*out)->pi_Size == 0)
        hr = E_FAIL; // an empty project stays loaded
    flags |= showErrors;
    if (hr == S_OK)
        AfterPhysicalLoad(out, mode, flags, options);
    else
        ShowLoadError(m_FileName.Path(), kind, flags, options, extraText);
    return hr;
}

HRESULT CProjectLoader::FindLoadedProject(ProjektInfo** out, ProjektInfo* parent, int mode, DWORD flags, DWORD)
{
    // With no filter set, each project loaded from this file will do.
    ProjectFilter filter = nullptr;
    bool aviFilter = false;
    if (flags & LF_HAS_SAMPLE_PROJECT)
        filter = AcceptAudioWave;
    else if (m_FileType.m_TypeCode == IFK_ACCEPTED) {
        // The filter keeps its parent outside this object. Each successful init must be matched by
        // the Release below, whether or not the search finds something.
        if (!CFindAviProjectFilter::init(parent))
            return E_FAIL;
        filter = AcceptAviProject;
        aviFilter = true;
    }
    // A surround file is loaded as three projects, and the finder then answers with the first of
    // them.
    const int parts = m_FileType.m_Surround ? 3 : 1;
    CProjectFinder finder(m_FileName.Path());
    HRESULT hr = finder.FindProjectOfFile(out, filter, parts, mode);
    if (aviFilter)
        CFindAviProjectFilter::Release();
    return hr;
}

// name goes in as the media path and comes back as the sample project's path if one is found;
// otherwise it stays as it was.
HRESULT CProjectLoader::FindRelatedProjectByType(CProjectFileName* name, int mode, DWORD flags, DWORD options)
{
    const int kind = m_FileType.m_TypeCode;
    if (kind == IFK_WAVE || kind == IFK_AIFF || kind == IFK_OGG)
        return FindRelatedProject(name, mode, flags, options);
    return E_PROJECT_NOT_LOADED;
}

// A media file changed after its sample project was written matches it only
// by a checksum of its size, head and tail: another file may match as well,
// so the user decides (unattended loads never take it). Without the sample
// project the media file is loaded afresh.
bool CProjectLoader::ConfirmSampleProjectOfChangedMedia(const char* sampleProject, const char* media, DWORD options)
{
    if (!CProjectFinder::RestsOnPartialChecksum(sampleProject, media))
        return true;
    if (options & LO_UNATTENDED)
        return false;
    char text[1024];
    std::snprintf(text, sizeof text, LoadResString(19951), media, sampleProject);
    return ShowMessageText(text, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

HRESULT CProjectLoader::FindRelatedProject(CProjectFileName* name, int, DWORD flags, DWORD options)
{
    CProjectFinder finder(*name);
    char found[MAX_PATH] = {};
    HRESULT hr = finder.FindSampleProjectOfMedia(found, flags, options);
    // A sample project the user declines is treated as if none had been found.
    if (hr == S_OK && !ConfirmSampleProjectOfChangedMedia(found, name->Path(), options))
        hr = E_PROJECT_NOT_LOADED;
    if (hr == S_OK) {
        // This flag makes LoadPhysicalFile load the sample project and not the media file.
        m_RelatedProjectFound = 1;
        name->SetPath(found);
        // The file found is one part of three. LoadSampleProjectFiles numbers the parts itself and
        // so needs the name without a number.
        if (m_FileType.m_Surround)
            name->StripIndexSuffix();
    }
    return hr;
}

HRESULT CProjectLoader::FinishByMode(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options,
                                     float tempo)
{
    if (mode == LOAD_MODE_EDIT)
        return FinishForEditing(out, parent, flags, options, tempo);
    if (mode == LOAD_MODE_MEDIA)
        return FinishProjectMedia(out);
    return S_OK;
}

HRESULT CProjectLoader::FinishForEditing(ProjektInfo** out, ProjektInfo* parent, DWORD flags, DWORD options,
                                         float tempo)
{
    if (!out)
        return E_POINTER;
    if (!*out)
        return S_OK;
    const int kind = m_FileType.m_TypeCode;
    // These kinds were turned into a wave project while loading. If the tempo step returns another
    // project, that one replaces the loaded one for all that follows.
    if (kind == IFK_CD_TRACK || kind == IFK_AIFF || kind == IFK_OGG)
        if (ProjektInfo* matched = AdaptWaveProjectToVip(*out, parent, tempo))
            *out = matched;
    ProjektInfo* p = *out;
    // A load for editing selects the whole project, also for a reused one that had another range.
    p->RangeInfo.ri_Left = 0;
    p->RangeInfo.ri_Right = p->pi_Size;
    SetProjectNamed(p, 1);
    g_lastFileNameKey = ComputeFileNameKey(m_FileName.Path());
    p->pi_Pako.pako_FG = 0xFFFFFFFF;
    const std::string& requested = LastRequesterFileName();
    // Closes at most one other project that carries the requester's file name. The loop has to
    // stop there, since the closed entry can't be used to reach the next.
    if (!requested.empty() && strcasecmp(requested.c_str(), p->pi_FileName) != 0 && SampleBase)
        for (ProjektInfo* w = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); w; w = NextEntry(w))
            if (w != p && strcasecmp(w->pi_FileName, requested.c_str()) == 0) {
                CloseProjekt(w);
                break;
            }
    if (parent) {
        // A project's own tempo wins only if it is known and differs from the parent's: an initial
        // 125 in a movie of 120 stays 125, while an initial 0 becomes 120.
        if (p->pi_BPMInitial > 0 && std::fabs(p->pi_BPMInitial - parent->pi_BPM) >= 1e-6)
            p->pi_BPM = p->pi_BPMInitial;
        else
            p->pi_BPM = parent->pi_BPM;
    }
    GetProjectFileServices().CountImportType(m_FileName.Path(), flags, options);
    // Which MPEG import the video took (with or without frame table).
    uint32_t readerFlags = 0;
    // Both services are optional and are tested before use; without them the import is simply not
    // counted.
    if (GetImportServices().GetVideoReaderFlags && GetUsageCounterServices().CountUse &&
        GetImportServices().GetVideoReaderFlags(p, &readerFlags) && (readerFlags & (4 | 0x2000))) {
        const uint64_t frameTable = GetImportServices().GetVideoFrameTableSize(p);
        // A table size of 128 or less counts as no frame table.
        GetUsageCounterServices().CountUse(frameTable > 128 ? "ImportMPEG_newFT" : "ImportMPEG_noFT", "MODULES", 0, 1,
                                           1);
    }
    return S_OK;
}

uint32_t ComputeFileNameKey(const char* path)
{
    // A colour from the base name: letters without case, digits after them,
    // every third character feeding red, green or blue, so that objects cut
    // from one file share a colour whatever folder it lies in.
    const std::string title = NameWithoutExtension(GetFileNameString(path ? path : ""));
    const size_t length = title.size();
    // Shorter names weigh more, so that a few characters still move the colour away from its start
    // of 50 in each part. For "Ab1.wav" the weight is 8: A adds 0, b adds 8 and the digit, worth
    // 28, adds 224, which is cut at 255. The parts are 50, 58 and 255, so the key is 0xFF3A32.
    const int weight = length >= 1 && length <= 3 ? 8 : length <= 6 ? 6 : length <= 9 ? 4 : length <= 12 ? 2 : 1;
    int sums[3] = {50, 50, 50};
    for (size_t i = 0; i < length; ++i) {
        // Read as unsigned, so bytes above 127 don't turn negative. Characters other than letters
        // and digits keep their code, of which the low six bits count.
        int c = static_cast<unsigned char>(title[i]);
        if (c >= 'a' && c <= 'z')
            c -= 'a';
        else if (c >= 'A' && c <= 'Z')
            c -= 'A';
        else if (c >= '0' && c <= '9')
            c = c - '0' + 27;
        int& sum = sums[i % 3];
        sum = std::min(255, sum + (c & 0x3F) * weight);
    }
    // Red lies in the lowest byte. An empty name gives 0x323232.
    return uint32_t(sums[0]) | uint32_t(sums[1]) << 8 | uint32_t(sums[2]) << 16;
}

void SetLastLoadedFileNameKey(uint32_t key) { g_lastFileNameKey = key; }

uint32_t GetLastLoadedFileNameKey() { return g_lastFileNameKey; }

// Copies the reader's present state into the project's flag. False can mean that the file no
// longer grows or that the state could not be read; in the second case the project's flag stays as
// it was.
bool RefreshProjektGrowingFlag(ProjektInfo* project)
{
    if (!project)
        return false;
    // The two bits belong to different words: the first to the video reader's flags, the second to
    // the state flags of an audio stream.
    constexpr uint32_t kVideoGrowing = 0x2000, kAudioGrowing = 0x1;
    bool growing = false;
    if (project->pi_VideoReader) {
        ImportServices& s = GetImportServices();
        uint32_t flags = 0;
        if (!s.GetVideoReaderFlags(project, &flags))
            return false;
        growing = (flags & kVideoGrowing) != 0;
    } else {
        IZQBasicAudioReader* reader = GetSampleReader(project);
        AudioStreamInfo info{};
        if (!reader || !ReadAudioReaderFormat(reader, &info, 0))
            return false;
        growing = (info.asi_StateFlags & kAudioGrowing) != 0;
    }
    if (growing)
        project->pi_Flags2 |= PI_FLAG2_GROWING;
    else
        project->pi_Flags2 &= ~PI_FLAG2_GROWING;
    return growing;
}

HRESULT CProjectLoader::FinishProjectMedia(ProjektInfo** out)
{
    // Only an unset range is widened to the whole project; one that came with the file is kept.
    if (*out && (*out)->RangeInfo.ri_Right == 0)
        (*out)->RangeInfo.ri_Right = (*out)->pi_Size;
    return S_OK;
}

void CProjectLoader::AfterPhysicalLoad(ProjektInfo** out, int mode, DWORD flags, DWORD)
{
    ProjektInfo* p = *out;
    if (!p)
        return;
    // The recorded source is replaced only if that file is gone. A sample project keeps its own
    // record, since its source is the media and not the ".HDP" file being loaded.
    if (m_FileType.m_TypeCode != IFK_SAMPLE_PROJECT && !FileExists(p->pi_SourceFileName))
        StrCopySafe(p->pi_SourceFileName, m_FileName.Path(), sizeof p->pi_SourceFileName);
    // Marks projects loaded for listening or looking only, so that their names differ from those
    // of real imports.
    if (IsTypeInSet(m_FileType.m_TypeCode) && (mode == LOAD_MODE_AUXILIARY || (flags & LF_PREVIEW)))
        SetPreviewExtension(p);
}

void CProjectLoader::ShowLoadError(const char* path, int kind, DWORD flags, DWORD, const char* extra)
{
    // Without the flag nothing is shown, and nothing is logged either.
    if (!(flags & LF_SHOW_ERRORS))
        return;
    char text[461];
    if (kind == IFK_MISSING)
        std::snprintf(text, sizeof text, LoadResString(327), path);
    else if (kind == IFK_EMPTY)
        std::snprintf(text, sizeof text, LoadResString(5241), path);
    else {
        std::string message = LoadResString(2027);
        std::snprintf(text, sizeof text, message.c_str(), path);
        std::string all = text;
        // The reason comes from the loading step if it gave one. Otherwise a read test tells a
        // file with unusable content from one that can't be opened.
        if (extra && *extra)
            all += extra;
        else if (access(path, R_OK) == 0)
            all += LoadResString(kUnreadableContent);
        else
            all += LoadResString(7450); // the drive or the user's rights stand in the way
        // The message is cut to the buffer, so with a very long path the reason at its end may be
        // lost.
        StrCopySafe(text, all.c_str(), sizeof text);
    }
    LogPrintfAlways("load error: %s", text);
    ShowMessageEx(text, MB_OK, 102391);
}

// ---- loading steps of physical files ----------------------------------------------------

void ComposeProjectFileName(char* out, const char* mediaPath, int placement, int parts)
{
    // An empty result is the sign of failure; callers test the first character before they use the
    // name.
    out[0] = 0;
    CProjectFileName media(mediaPath);
    char derived[MAX_PATH] = {};
    if (!media.MakeDerivedPath(derived, nullptr, placement == 1 ? FOLDER_HD_WORK : FOLDER_OWN2, NAME_WITH_EXTENSION,
                               EXT_HDP, nullptr))
        return;
    CProjectFileName name(derived);
    // parts is a switch and not a count: 1, as the surround loader passes it, asks with 3, and any
    // other value asks with 1.
    if (!name.MakeFreeNumberedPath(out, parts == 1 ? 3 : 1))
        out[0] = 0;
}

void MakeWaveNameForMedia(char* out, const char* mediaPath)
{
    // Cleared first, so a path that can't be derived leaves an empty name.
    out[0] = 0;
    CProjectFileName(mediaPath).MakeDerivedPath(out, nullptr, FOLDER_OWN, NAME_WITH_EXTENSION, EXT_WAV, nullptr);
}

// Writes the decoded audio as a 16-bit PCM wave. On success the target is complete; if reading or
// writing breaks off, the partial file is removed.
MMRESULT DecodeOggToWave(const char* targetWave, const char* source)
{
    if (!FileExists(source))
        return MMIOERR_FILENOTFOUND;
    DWORD kind = 0;
    IZQBasicAudioReader* reader = CreateAudioReaderForFile(source, &kind, 0, nullptr);
    if (!reader)
        return MMIOERR_INVALIDFILE;
    AudioStreamInfo info;
    // The stream must be opened before its format can be read. Zero channels or an unknown length
    // would give a wave without usable sizes, so they are refused here.
    if (FAILED(reader->InitAudioStream(source, nullptr, 0, nullptr)) || !ReadAudioReaderFormat(reader, &info, 0) ||
        info.asi_Format.nChannels == 0 || info.asi_Length <= 0) {
        CloseAudioReader(reader);
        return MMIOERR_INVALIDFILE;
    }
    const uint32_t channels = info.asi_Format.nChannels;
    const uint32_t rate = info.asi_Format.nSamplesPerSec;
    const int64_t frames = info.asi_Length;
    const uint64_t dataBytes = uint64_t(frames) * channels * 2;
    // The sizes in a wave header have 32 bits. The test comes before the target is opened, so an
    // existing file isn't emptied for audio that can't fit.
    if (dataBytes > 0xFFFFFFF0ull) {
        CloseAudioReader(reader);
        return MMIOERR_CANNOTWRITE;
    }
    std::ofstream out(targetWave, std::ios::binary | std::ios::trunc);
    if (!out) {
        CloseAudioReader(reader);
        return MMIOERR_CANNOTOPEN;
    }
    uint8_t header[44] = {};
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts what follows its own eight bytes: 36 bytes of header and the data. One
    // second of stereo at 44100 Hz has 176400 data bytes, which gives 176436.
    PutU32(header, 4, uint32_t(36 + dataBytes));
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutU32(header, 16, 16);
    PutU16(header, 20, 1);
    PutU16(header, 22, uint16_t(channels));
    PutU32(header, 24, rate);
    PutU32(header, 28, rate * channels * 2);
    PutU16(header, 32, uint16_t(channels * 2));
    PutU16(header, 34, 16);
    std::memcpy(header + 36, "data", 4);
    PutU32(header, 40, uint32_t(dataBytes));
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    // Reading has to be started at frame 0 before the first block is fetched.
    reader->BeginAudioRead(0, 0);
    std::vector<char> buffer(size_t(16384) * channels * 2);
    bool ok = true;
    for (int64_t at = 0; at < frames && ok; at += 16384) {
        // The last block is shorter: 44100 frames are read as 16384, 16384 and 11332.
        const int64_t n = std::min<int64_t>(16384, frames - at);
        ok = SUCCEEDED(reader->GetAudioBuffer(at, buffer.data(), DWORD(n * channels * 2), nullptr));
        out.write(buffer.data(), std::streamsize(n * channels * 2));
    }
    CloseAudioReader(reader);
    // Closing writes out what is still buffered, so a full disk may show only now; the stream is
    // therefore tested after it.
    out.close();
    if (!ok || !out) {
        RemoveFile(targetWave, false);
        return MMIOERR_CANNOTWRITE;
    }
    // Information kept about an earlier file of this name would now be wrong, so it is dropped
    // before anyone loads the new wave.
    ClearImportFileInfoCache();
    ForgetIFI(targetWave);
    return MMSYSERR_NOERROR;
}

MMRESULT ConvertSourceToWave(const char* targetWave, const char* source)
{
    if (!source || !FileExists(source))
        return MMIOERR_FILENOTFOUND;
    // Ogg files are decoded straight from disk. Any other source goes through the installed writer
    // and fails with MMIOERR_CANNOTWRITE if there is none.
    if (HasExtension(source, ".OGG"))
        return DecodeOggToWave(targetWave, source);
    return WriteImportedWave(targetWave, source, 1);
}

// Loads one sample project, or the three parts of a surround file one after another. *out ends up
// as the last part, and the load succeeds only if all parts were loaded.
HRESULT CProjectLoader::LoadSampleProjectFiles(ProjektInfo** out, int mode, const CProjectFileName& projectName,
                                               DWORD flags, DWORD options)
{
    const int parts = m_FileType.m_Surround ? 3 : 1;
    CProjectFileName name = projectName;
    // In media mode the project refers to one particular part, so its number is kept.
    if (mode != LOAD_MODE_MEDIA && name.GetIndexSuffix() > 0)
        name.StripIndexSuffix();
    if (m_FileType.m_Surround && mode == LOAD_MODE_AUXILIARY)
        return E_PROJECT_NOT_LOADED;
    bool all = true;
    for (int i = 0; i < parts; ++i) {
        char part[MAX_PATH];
        name.MakeIndexedPath(part, i % 3 + 1, parts);
        ClearImportFileInfoCache();
        *out = LoadFileAsSampleOrProject(part, nullptr, 2, OpenFlags(flags, options), 0, nullptr);
        if (!*out) {
            all = false;
            // The remaining parts are still loaded, though the whole load now counts as failed.
            continue;
        }
        // A numbered part records the file the user asked for as its source, not the part's own
        // name.
        if (CProjectFileName(part).GetIndexSuffix() > 0)
            StrCopySafe((*out)->pi_SourceFileName, m_FileName.Path(), sizeof(*out)->pi_SourceFileName);
    }
    return all && *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadWaveFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD, float)
{
    if (!(flags & LF_PREVIEW))
        return LoadWaveFileFull(out, mode, parent, flags);
    HRESULT hr = LoadWavePreview(out, parent);
    // A preview meant for use in a movie gets the names a full import would have; an auxiliary one
    // keeps those the quick loader gave it.
    if (*out && mode != LOAD_MODE_AUXILIARY) {
        SetFileExtension((*out)->pi_FileName, ".HDP", true);
        SetFileExtension((*out)->pi_OriginalFileNameForHDP, ".WAV", true);
    }
    return hr;
}

HRESULT CProjectLoader::LoadWaveFileFull(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags)
{
    EditingServices& s = GetEditingServices();
    if (m_FileType.m_Surround) {
        char name[MAX_PATH];
        ComposeProjectFileName(name, m_FileName.Path(), 1, 1);
        if (!name[0])
            return E_PROJECT_NOT_LOADED; // no free name for the parts
        int parts = 0;
        *out = s.LoadMultiChannelWaveProjekt ? s.LoadMultiChannelWaveProjekt(m_FileName.Path(), name, parent, &parts)
                                             : nullptr;
        // The project alone is not enough: at least one channel part must have been created.
        return *out && parts > 0 ? S_OK : E_PROJECT_NOT_LOADED;
    }
    // The wave project reads its audio from the wave file itself.
    DWORD loadFlags = 0;
    if ((flags & 0x10000) || mode == LOAD_MODE_MEDIA)
        loadFlags |= 0x20;
    HMMIO file = OpenFile(m_FileName.Path(), MMIO_READ, false);
    *out = LoadHDProjektBody(file, parent, HDP_LOAD_SAMPLE, m_FileName.Path(), nullptr, loadFlags);
    // Its markers, texts, loop and tempo come along: a loop keeps the tempo
    // the movie stretches it to.
    if (*out)
        (void)ReadWaveExtraChunks(*out, file, m_FileName.Path());
    // The handle stays open until here because the extra chunks are read from it after the project
    // body.
    if (file)
        CloseFile(file);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadWavePreview(ProjektInfo** out, ProjektInfo* parent)
{
    // There is no quick preview for surround files, which would need three projects.
    if (m_FileType.m_Surround)
        return E_PROJECT_NOT_LOADED;
    // Beside pictures and video the preview reads through a reader.
    bool visual = false;
    // Looks through the tracks of the parent for an object with picture or video and stops at the
    // first one.
    if (parent)
        for (SampleInfo* t = FirstEntry<SampleInfo>(&parent->pi_SampleInfoList); t && !visual; t = NextEntry(t))
            for (PlayListEntry* o = FirstEntry<PlayListEntry>(&t->si_PlayListEntryList); o && !visual; o = NextEntry(o))
                visual = o->ple_PI && (o->ple_PI->pi_MediaFlags & MF_VISUAL_MASK);
    const bool viaReader = parent && (IsPreviewProjekt(parent) || visual);
    *out = LoadWaveProjectQuick(m_FileName.Path(), false, viaReader, nullptr);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadCompressedAudioFile(ProjektInfo** out, int mode, ProjektInfo* parent, float tempo)
{
    // The name may come back empty; LoadAudioWithReader then derives one from the audio file.
    char name[MAX_PATH];
    ComposeProjectFileName(name, m_FileName.Path(), 1, 0);
    ImportServices& s = GetImportServices();
    // Multi-format audio keeps playing through its reader.
    const bool readerOnly = !s.ExtractAudioToWaveProjekt || m_FileType.m_TypeCode == IFK_MULTI_AUDIO;
    if (readerOnly ||
        (m_FileName.HasExtension(".MP3") && mode == LOAD_MODE_AUXILIARY && (GetCompressedAudioMode() & 8)))
        return LoadAudioWithReader(out, mode, parent, m_FileName.Path(), name);
    // LoadPhysicalFile sends two kinds here and multi-format audio has left above, so extraction
    // is for IFK_AIFF. The count of projects made has to be positive as well.
    const int count = s.ExtractAudioToWaveProjekt(m_FileName.Path(), name, parent, tempo, out);
    return *out && count > 0 ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadOggFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD)
{
    char name[MAX_PATH];
    ComposeProjectFileName(name, m_FileName.Path(), 1, 0);
    // The other extension keeps a preview's name apart from the sample project of a real import.
    if (flags & LF_PREVIEW)
        SetFileExtension(name, ".PRV", true);
    const DWORD audioMode = GetCompressedAudioMode();
    // Playing through a reader writes no wave file and can do without a free name, so it comes
    // before the name is tested.
    if ((audioMode & 7) || (mode == LOAD_MODE_AUXILIARY && (audioMode & 8)))
        return LoadAudioWithReader(out, mode, parent, m_FileName.Path(), name);
    // The Ogg file is decoded into a wave file beside the sample project,
    // whose wave project then reads it directly.
    if (!name[0])
        return E_PROJECT_NOT_LOADED;
    // It shares the free numbered name of the sample project and differs only in its extension.
    const std::string wave = SetFileExtensionString(name, ".WAV");
    if (DecodeOggToWave(wave.c_str(), m_FileName.Path()) != MMSYSERR_NOERROR)
        return E_PROJECT_NOT_LOADED;
    HMMIO file = OpenFile(wave.c_str(), MMIO_READ, false);
    *out = LoadHDProjektBody(file, parent, HDP_LOAD_SAMPLE, wave.c_str(), nullptr, 0);
    if (file)
        CloseFile(file);
    if (!*out)
        return E_PROJECT_NOT_LOADED;
    // The loader was given the decoded wave. The project now takes the sample project's name and
    // records the Ogg file as its source.
    char projectName[MAX_PATH] = {};
    GetFileNameFromPath(name, projectName);
    StrCopySafe((*out)->pi_FileName, projectName, sizeof(*out)->pi_FileName);
    StrCopySafe((*out)->pi_SourceFileName, m_FileName.Path(), sizeof(*out)->pi_SourceFileName);
    return S_OK;
}

// Creates a wave project that keeps decoding the original file while it plays, without a wave on
// disk. *out is set only at the end, so each failure leaves it null.
HRESULT CProjectLoader::LoadAudioWithReader(ProjektInfo** out, int mode, ProjektInfo* parent, const char* file,
                                            const char* name)
{
    *out = nullptr;
    DWORD readerKind = 0;
    if (!PrepareCompressedAudioImport(file, nullptr, &readerKind, nullptr, 0))
        return E_PROJECT_NO_READER;
    char folder[MAX_PATH] = {};
    GetDerivedFolder(FOLDER_HD_WORK, folder, sizeof folder);
    // Without a working folder the project is placed beside the audio file.
    if (!folder[0] || !IsDirectory(folder))
        GetDirectoryFromPath(file, folder);
    char projectName[MAX_PATH] = {};
    GetFileNameFromPath(name && *name ? name : file, projectName);
    // A name given by the caller keeps its extension, such as ".PRV" for an Ogg preview; one taken
    // from the audio file gets ".HDP".
    if (!projectName[0] || !(name && *name))
        StrCopySafe(projectName, SetFileExtensionString(projectName, ".HDP").c_str(), sizeof projectName);
    MediaFileInfo ifi{};
    if (!GetFileInfo(file, &ifi)) {
        TracePrintf("%s(%ld) CProjectLoader::LoadAudioWithReader - ERROR failed to get IFI for %s\n", "LoadSave",
                    24618L, file);
        return E_FAIL;
    }
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_Length = GetIFILenSamples(&ifi);
    params.nsp_Bits = ifi.ifi_Bits;
    params.nsp_MediaFlags = ifi.ifi_MediaFlags;
    StrCopySafe(params.nsp_FileName, file, sizeof params.nsp_FileName);
    params.npp_TrackCount = 1;
    params.npp_Folder = folder;
    params.npp_Name = projectName;
    params.npp_SampleRate = ifi.ifi_Rate;
    // Auxiliary projects are created without overviews, which is why none are computed for them
    // below.
    ProjektInfo* p = CreateProjekt(&params, mode == LOAD_MODE_AUXILIARY ? CP_NO_OVERVIEWS : 0);
    if (!p)
        return E_FAIL;
    (void)parent;
    StrCopySafe(p->pi_SourceFileName, file, sizeof p->pi_SourceFileName);
    StrCopySafe(p->pi_OriginalFileNameForHDP, file, sizeof p->pi_OriginalFileNameForHDP);
    p->pi_Flags |= 0x1030;
    for (SampleInfo* s : TracksOf(p)) {
        s->si_MediaFlags |= 0x20000;
        // The overview of a decoded file is computed from the decoded audio.
        if (s->si_Overview && mode != LOAD_MODE_AUXILIARY)
            BuildSampleOverviews(s);
    }
    p->pi_ViewCount = 1;
    p->pi_ActiveView = 0;
    p->pi_MultiLineView = 0;
    p->pi_Periods = ifi.ifi_Rate;
    GetViewServices().SetupProjectViews(p);
    GetViewServices().RefreshProjectInfoTexts(p);
    SetProjectNamed(p, 1);
    // Only markers newly created from the Ogg comments can set the tempo, and only if it comes out
    // above zero.
    if (m_FileType.m_TypeCode == IFK_OGG && ReadOggMarkers(p, file) == OggMarkerRead::Created) {
        if (const double tempo = GetAudioEngineServices().GetSampleTempo(p); tempo > 0)
            p->pi_BPM = tempo;
    }
    *out = p;
    return S_OK;
}

HRESULT CProjectLoader::LoadType43File(ProjektInfo**) { return E_PROJECT_NOT_LOADED; }

HRESULT CProjectLoader::LoadCdAudioTrack(ProjektInfo** out, ProjektInfo* parent)
{
    CaptureServices& s = GetCaptureServices();
    // Filled by the capture service; the start value stays if the service doesn't set it.
    int32_t status = 12;
    *out = s.LoadCdAudioProjekt(m_FileName.Path(), parent, &status);
    // A freshly read track is saved at once if it has changes and a name of its own.
    if (*out && GetProjektChangeCount(*out) && (*out)->pi_UserNamed)
        SaveProjekt(*out, 0);
    // Status 260 counts as success even without a project. The steps after this one therefore have
    // to test *out before they use it.
    return *out || status == 260 ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadMidiFile(ProjektInfo** out, ProjektInfo* parent)
{
    MusicServices& s = GetMusicServices();
    *out = s.LoadMidiProjekt(m_FileName.Path(), parent);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadPictureAsProject(ProjektInfo** out, ProjektInfo* parent, DWORD flags)
{
    // The bits don't keep their order: 0x1000000 becomes 1, 0x4000000 becomes 2 and 0x2000000
    // becomes 4, so 0x3000000 gives 5.
    DWORD options = 0;
    if (flags & 0x1000000)
        options |= 1;
    if (flags & 0x4000000)
        options |= 2;
    if (flags & 0x2000000)
        options |= 4;
    PictureServices& s = GetPictureServices();
    *out = s.LoadPictureProjekt(m_FileName.Path(), parent, -1.0, options);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadVideoFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD flags, DWORD options,
                                      int videoArg, char* extraText)
{
    if (flags & LF_HAS_SAMPLE_PROJECT) {
        ProjektInfo* loaded = nullptr;
        // The flag is taken off for this lookup because it would let only audio waves through. The
        // result is not tested: loaded may stay null and is passed on like that.
        FindLoadedProject(&loaded, parent, mode, flags & ~LF_HAS_SAMPLE_PROJECT, options);
        HMMIO file = OpenFile(m_FileName.Path(), MMIO_READ, false);
        *out = LoadHDProjektBody(file, nullptr, HDP_LOAD_READ_ONLY, m_FileName.Path(), loaded,
                                 OpenFlags(flags & ~LF_HAS_SAMPLE_PROJECT, options));
        if (file)
            CloseFile(file);
        return *out ? S_OK : E_PROJECT_NOT_LOADED;
    }
    PictureServices& s = GetPictureServices();
    if (!s.CreateWaveProjektForFile)
        return E_PROJECT_NOT_LOADED;
    // Each failed attempt asks the file type for another module and tries again with the one it
    // now holds. The loop ends with the first project or when Requery has nothing more to offer.
    for (;;) {
        *out = s.CreateWaveProjektForFile(m_FileName.Path(), parent, -1.0, m_FileType.m_ModuleId, videoArg, extraText);
        if (*out)
            return S_OK;
        if (m_FileType.Requery(m_FileName.Path(), nullptr) == 0)
            return E_PROJECT_NOT_LOADED;
    }
}

HRESULT CProjectLoader::LoadTitleFile(ProjektInfo** out, ProjektInfo* parent)
{
    TitleServices& s = GetTitleServices();
    *out = s.LoadTitleProjekt(m_FileName.Path(), parent, -1.0);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

// Takes the module's path as an argument, since for a transition it is not the file being loaded.
// Effects are not loaded in auxiliary mode.
HRESULT CProjectLoader::LoadVideoEffectFile(ProjektInfo** out, const char* name, int mode, ProjektInfo* parent)
{
    if (mode == LOAD_MODE_AUXILIARY)
        return E_PROJECT_NOT_LOADED;
    VideoServices& s = GetVideoServices();
    *out = s.LoadVideoPluginProjekt(name, parent, -1.0);
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::LoadObjectFile(ProjektInfo** out, int mode, ProjektInfo* parent)
{
    MusicServices& s = GetMusicServices();
    *out = s.LoadObjectFileProjekt
               ? s.LoadObjectFileProjekt(m_FileName.Path(), parent, mode == LOAD_MODE_AUXILIARY ? 9 : 0)
               : nullptr;
    // Marks the project as coming from an object file; the value is set after loading and so also
    // holds for auxiliary loads.
    if (*out)
        (*out)->pi_ExtraFlags |= 0x20000;
    return *out ? S_OK : E_PROJECT_NOT_LOADED;
}

HRESULT CProjectLoader::Load3DTransitionFile(ProjektInfo** out, int mode, ProjektInfo* parent, DWORD, DWORD)
{
    const char* module = m_FileName.Path();
    // The file may itself be the plug-in. If it isn't, it is only a description, and the module
    // that draws it is looked up by the file's type.
    if (!GetVideoServices().IsVfxPluginFile(module)) {
        module = GetProjectFileServices().GetTransitionModulePath(m_FileType.m_TypeCode);
        if (!module || !*module)
            return E_PROJECT_NOT_LOADED;
    }
    HRESULT hr = LoadVideoEffectFile(out, module, mode, parent);
    if (hr == S_OK) {
        // The plug-in loader was given the module, so the project is renamed to the file that was
        // asked for; otherwise different transitions of one module would carry the same name.
        StrCopySafe((*out)->pi_FileName, m_FileName.FileName(), sizeof(*out)->pi_FileName);
        StrCopySafe((*out)->pi_DirName, m_FileName.Folder(), sizeof(*out)->pi_DirName);
    }
    return hr;
}
