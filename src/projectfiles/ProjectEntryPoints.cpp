/*
 * Opens project files by detected kind and finishes the movies they yield, peeks into closed
 * projects, and applies ini place holders and video effects to objects. Opening settles name
 * clashes with loaded movies first, then hands the open file to the disc, movie or album reader,
 * and passes the resulting movies through one finishing step. The quick looks walk the top-level
 * chunks of the form instead and build no project. Functions that change a movie's content as a
 * whole record an undo state afterwards.
 */
#include "projectfiles/ProjectEntryPoints.h"
#include "projectfiles/DiscProjectReader.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/IniFileReader.h"
#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "import/FileKinds.h"
#include "model/ModelServices.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/Undo.h"
#include "projectfiles/MovieProject.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/ProjectReader.h"
#include "projectfiles/ProjectWriter.h"
#include "projectfiles/VideoEffects.h"
#include "core/MainFrameServices.h"
#include "audio/ShellServices.h"
#include "audio/EditingServices.h"
#include "model/ProjectFileServices.h"
#include "listeners/MixerServices.h"
#include "listeners/ModelServices.h"
#include "listeners/PictureServices.h"
#include "listeners/DiscServices.h"
#include "audio/TvCaptureServices.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr UINT kCannotOpenFile = 1485;
constexpr UINT kInvalidFormat = 1523;
constexpr UINT kSameMovieName = 2596;
constexpr UINT kNewNameButton = 2597;
constexpr UINT kCancelButton = 1583;
constexpr int32_t kMinimumTracks = 8;
// Two digits at most, so that NameNumber can parse the suffix NextMovieName writes.
constexpr int kNameNumberLimit = 99;

std::string NormalizedFolder(const char* folder)
{
    // Brings both slash styles and trailing separators to one form, so that folders can be
    // compared as text; a null folder becomes the empty one.
    return WithoutTrailingSeparators(ForwardSlashes(folder ? folder : ""));
}

// A loaded movie (not a disc menu) of that folder and file name.
ProjektInfo* FindLoadedMovie(const std::string& folder, const std::string& name)
{
    if (!SampleBase)
        return nullptr;
    // Folder and name are compared without regard to case, and both folders go through the same
    // normalization.
    const std::string want = NormalizedFolder(folder.c_str());
    for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
        if (!(m->pi_StateFlags & PI_STATE_DISC_MENU) && strcasecmp(m->pi_FileName, name.c_str()) == 0 &&
            strcasecmp(NormalizedFolder(m->pi_DirName).c_str(), want.c_str()) == 0)
            return m;
    return nullptr;
}

// The number a name ends in (" - NN"), -1 without one.
int NameNumber(const std::string& name)
{
    const size_t n = name.size();
    // For "Trip - 02" n is 9: " - " is found at position 4 and the digits at 7 and 8, giving 2. A
    // bare " - 02" has n = 5 and is refused, since no name would be left in front of the number.
    if (n <= 5 || name.compare(n - 5, 3, " - ") != 0 || !std::isdigit(static_cast<unsigned char>(name[n - 2])) ||
        !std::isdigit(static_cast<unsigned char>(name[n - 1])))
        return -1;
    return (name[n - 2] - '0') * 10 + (name[n - 1] - '0');
}

// The next numbered movie name after `name` ("Trip.MVM" -> "Trip - 02.MVM",
// "Trip - 02.MVM" -> "Trip - 03.MVM") that names no file in `folder`;
// empty when the numbers are used up.
std::string NextMovieName(const std::string& folder, const std::string& name)
{
    std::string base = NameWithoutExtension(name);
    int number = NameNumber(base);
    // Cuts the five characters of " - NN", so that "Trip - 02" counts on from "Trip" and does not
    // become "Trip - 02 - 02".
    if (number >= 0)
        base.resize(base.size() - 5);
    // Names without a number, and those ending in 00 or 01, go on with 02; a name ending in 99
    // starts at 100, skips the loop and gives the empty result.
    for (number = number < 1 ? 2 : number + 1; number <= kNameNumberLimit; ++number) {
        char numbered[16];
        std::snprintf(numbered, sizeof numbered, " - %02d", number);
        const std::string candidate = base + numbered + ".MVM";
        // With an empty folder there is nothing to look up on disk, and the first candidate is
        // taken.
        if (folder.empty() || !FileExists(JoinPathString(folder.c_str(), candidate.c_str()).c_str()))
            return candidate;
    }
    return {};
}

void SetWaitCursor(bool on) { GetShellServices().SetWaitCursor(on); }

std::string MediaPath(const PlayListEntry* o)
{
    // The object's project decides the path when there is one; otherwise the file name in the
    // extension of its sample info is used. An object with neither gives an empty string, which
    // callers must not treat as a file.
    if (o->ple_PI)
        return NormalizedFolder(o->ple_PI->pi_DirName) + "/" + o->ple_PI->pi_FileName;
    if (o->ple_SI && o->ple_SI->si_Extension)
        return o->ple_SI->si_Extension->fsi_Name;
    return {};
}

} // namespace

bool IsAlignedStereoPair(PlayListEntry* upper, PlayListEntry* lower)
{
    return upper->ple_StartZeit == lower->ple_StartZeit && upper->ple_EndZeit == lower->ple_EndZeit &&
           upper->ple_StartSample == lower->ple_StartSample && upper->ple_EndSample == lower->ple_EndSample;
}

namespace {

// Audio objects under an aligned partner that plays the same file are
// marked as the second channel of a stereo pair.
void MarkStereoPairs(ProjektInfo* movie)
{
    bool marked = false;
    for (SampleInfo* t : TracksOf(movie))
        for (PlayListEntry* o : ObjectsOf(t)) {
            if (!(ObjectMediaFlags(o) & MF_AUDIO_MASK))
                continue;
            PlayListEntry* partner = FindObjectOnPrevTrack(o, t, 7, -1);
            // The test for an empty path matters: two objects without a file would otherwise
            // compare as playing the same one.
            if (!partner || MediaPath(o).empty() || strcasecmp(MediaPath(o).c_str(), MediaPath(partner).c_str()) != 0)
                continue;
            // An installed IsStereoPair service replaces the built-in comparison of positions. The
            // partner from the previous track goes first, as the upper object; the flag is then
            // set on the lower one.
            const bool pair = GetProjectFileServices().IsStereoPair ? GetProjectFileServices().IsStereoPair(partner, o)
                                                                    : IsAlignedStereoPair(partner, o);
            if (pair) {
                o->ple_Flags2 |= PLE2_STEREO_PAIR;
                marked = true;
            }
        }
    // Without a new mark the undo history stays as it was read.
    if (!marked)
        return;
    // The history restarts from the marked state.
    if (ProjektInfo* oldest = LastEntry<ProjektInfo>(&movie->pi_UndoPIList); oldest && movie->pi_UndoPICount > 0)
        DeleteUndoProjekt(oldest, movie);
    CreateUndoProjekt(movie);
}

// Appends empty stereo tracks until the movie has `count`.
bool AppendTracks(ProjektInfo* movie, int32_t count)
{
    bool added = false;
    // Stops early when a track cannot be appended, so the count may stay below the target. A movie
    // with 5 tracks and a target of 8 gets three more.
    while (movie->pi_SampleInfoCount < count && AppendEmptyTrack(movie))
        added = true;
    return added;
}

// A missing track counts as empty, so callers may pass the result of a failed search.
bool TrackIsEmpty(SampleInfo* track) { return !track || !FirstEntry<PlayListEntry>(&track->si_PlayListEntryList); }

// Brings a freshly read movie into its working state: tracks first, then views, name and disc
// list, and for PROJEKT_KIND_VIP the mixer and the initial state. An empty keptName means that the
// movie keeps its own name. The rename comes before the disc maker gets the movie, so the disc
// maker meets it under its final name.
void FinishLoadedMovie(ProjektInfo* movie, const std::string& keptName, int addToDisc)
{
    if (movie->pi_SampleInfoCount < kMinimumTracks && AppendTracks(movie, kMinimumTracks))
        CreateUndoProjekt(movie);
    RefreshProjektViews(movie);
    const std::string name = keptName.empty() ? std::string(movie->pi_FileName) : keptName;
    // With an empty keptName both sides are the same text and no rename takes place.
    if (strcasecmp(name.c_str(), movie->pi_FileName) != 0)
        RenameProjekt(movie, name.c_str());
    if (addToDisc)
        GetDiscServices().DiscMakerAddMovie(movie);
    if (movie->pi_Kind != PROJEKT_KIND_VIP)
        return;
    if (const auto& rebuild = GetMixerServices().RebuildMixer)
        rebuild(movie);
    // Only the track is wanted here, so the returned object is ignored. Without a current track
    // the first one is tested, and if that is missing too, TrackIsEmpty answers true and the
    // initial state is still set up.
    SampleInfo* current = nullptr;
    FindCurrentObject(movie, &current);
    if (!current)
        current = FirstEntry<SampleInfo>(&movie->pi_SampleInfoList);
    if (TrackIsEmpty(current))
        GetModelServices().SetupInitialMovieState(movie);
}

} // namespace

// ---- opening a project file ------------------------------------------------

ProjektInfo* LoadProjectFileByType(const char* path, int windowFlags, int addToDisc, char* answer, DWORD openFlags)
{
    if (!path || !*path)
        return nullptr;
    // Gives the readers a valid pointer when the caller passes none. It points to a local, so the
    // answer lives no longer than this call.
    char fallbackAnswer = '?';
    if (!answer)
        answer = &fallbackAnswer;
    const int kind = GetImportFileType(path, __FILE__, __LINE__);
    // Other file kinds are turned away before a name is compared or a file opened; a missing file
    // gets its own message.
    if (kind != IFK_MOVIE_PROJECT && kind != IFK_ALBUM && kind != IFK_DISC_PROJECT) {
        ShowProjectFileMessage(kind == IFK_MISSING ? kCannotOpenFile : kInvalidFormat, path);
        return nullptr;
    }

    // A movie of the same folder and name is already open: the user picks a
    // new name or leaves the file closed.
    char folderBuffer[MAX_PATH] = {}, nameBuffer[MAX_PATH] = {};
    SplitPath(path, folderBuffer, nameBuffer);
    const std::string folder = folderBuffer;
    std::string name = nameBuffer;
    // An album becomes a movie, so its name is tested for clashes with the movie extension.
    if (kind == IFK_ALBUM)
        name = NameWithoutExtension(name) + ".MVM";
    std::string chosenName;
    // A loop, because NextMovieName checks the disk and not the loaded movies: if "Trip - 02.MVM"
    // is loaded but not on disk, the user is asked again and offered "Trip - 03.MVM". The number
    // rises with each round, so the loop ends at the latest when the numbers are used up.
    while (!(openFlags & OPEN_ALLOW_SAME_NAME) && FindLoadedMovie(folder, name)) {
        const std::string text = FormatProjectFileText(kSameMovieName, name.c_str());
        if (AskTwoButtons(text.c_str(), kNewNameButton, kCancelButton, MB_ICONQUESTION) != 1)
            return nullptr;
        name = NextMovieName(folder, name);
        if (name.empty())
            return nullptr;
        // Stays empty unless the user agreed to a new name, which later tells FinishLoadedMovie
        // whether to rename.
        chosenName = name;
    }

    // Opened after the questions, so that a cancelled one leaves no file to close. Once the wait
    // cursor is on, there is no early return: all branches run down to CloseFile and the cursor
    // reset.
    HMMIO file = OpenFile(path, MMIO_READ, true);
    if (!file)
        return nullptr;
    SetWaitCursor(true);
    ResetMediaFileNumbers();

    std::vector<ProjektInfo*> movies;
    ProjektInfo* result = nullptr;
    if (kind == IFK_DISC_PROJECT) {
        GetDiscServices().SetDiscLoadingState(true);
        if (GetProjectFileServices().ReadDiscProject)
            result = GetProjectFileServices().ReadDiscProject(path, file, answer, openFlags);
        else
            (void)LoadDiscProjectFromOpenFile(path, file, windowFlags != 0, openFlags, answer);
        // A disc project can hold several movies while the reader hands back at most one, so they
        // are gathered from the list of loaded projects by their disc flag.
        if (SampleBase)
            for (auto* m = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); m; m = NextEntry(m))
                if (m->pi_ExtraFlags & PI_EXTRA_DISC_MOVIE)
                    movies.push_back(m);
        if ((openFlags & OPEN_CHECK_DISC_ASPECT) && !movies.empty() && GetEditingServices().CheckDiscMovieAspectRatio &&
            !GetEditingServices().CheckDiscMovieAspectRatio()) {
            for (ProjektInfo* m : movies)
                CloseProjekt(m);
            movies.clear();
        }
        if (!movies.empty())
            result = movies.back();
    } else if (kind == IFK_MOVIE_PROJECT) {
        result = LoadRiffProjectFromOpenFile(path, file, windowFlags != 0, 0, 0, 0, nullptr, openFlags, answer);
        if (result) {
            // Runs before the shared finishing step and for movie projects alone; disc and album
            // movies are not searched for pairs here.
            MarkStereoPairs(result);
            movies.push_back(result);
        }
    } else if (GetEditingServices().ReadAlbumFile) {
        result = GetEditingServices().ReadAlbumFile(path, file, windowFlags, openFlags);
        if (result)
            movies.push_back(result);
    }

    // A new name chosen for the file is the one movie's name; the movies of
    // a disc project keep their own names.
    for (ProjektInfo* movie : movies)
        FinishLoadedMovie(movie, kind == IFK_DISC_PROJECT ? std::string() : chosenName, addToDisc);
    // The layout is applied once after all movies, and only in edit mode; a missing service counts
    // as not being in it.
    if (!movies.empty() &&
        (GetMainFrameServices().IsMainScreenInEditMode ? GetMainFrameServices().IsMainScreenInEditMode() : false))
        GetMainFrameServices().ApplyCurrentLayout();
    CloseFile(file);
    SetWaitCursor(false);
    return result;
}

// ---- quick looks -------------------------------------------------------------

bool IsSampleProjectWithSource(const char*, HMMIO file)
{
    // The walk follows file order, so SHDP and PROI must have been read before HOVN; a HOVN that
    // comes earlier ends the walk with false.
    bool haveHeader = false, haveSettings = false, answer = false;
    uint32_t flags = 0;
    WalkProjectForm(file, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_SHDP) {
            uint8_t header[SAMPLE_HEADER_SIZE] = {};
            // The header's content is not used; what counts is that it can be read. A failed read
            // ends the walk.
            haveHeader = ReadChunkData(file, ck, header, sizeof header) == MMSYSERR_NOERROR;
            return haveHeader;
        }
        if (ck.ckid == CK_PROI) {
            ProjectInfoChunk settings{};
            settings.barNumerator = settings.barDenominator = 4;
            uint8_t bytes[PROJECT_INFO_CHUNK_SIZE];
            // Encoding the defaults into the buffer first means that bytes the read leaves
            // untouched decode back to these defaults, such as a 4/4 bar.
            EncodeProjectInfoChunk(settings, bytes);
            if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                return false;
            DecodeProjectInfoChunk(bytes, &settings);
            flags = settings.flags;
            haveSettings = true;
            return true;
        }
        if (ck.ckid == CK_HOVN) {
            if (haveHeader && haveSettings && (flags & PI_FLAG_PARENT_VIDEO)) {
                // The extra zero byte keeps the name terminated even when all MODEL_NAME_LEN bytes
                // are filled.
                char parent[MODEL_NAME_LEN + 1] = {};
                if (ReadChunkData(file, ck, parent, MODEL_NAME_LEN) == MMSYSERR_NOERROR)
                    answer = parent[0] && FileExists(parent);
            }
            // HOVN settles the answer either way, so the chunks behind it are not visited.
            return false;
        }
        return true;
    });
    return answer;
}

// Defaults are written into the header when an SVIP chunk turns up, not at the start, so without
// that chunk the caller's content stays as it was. The settings behave the same way with PROI. A
// caller that needs known values must preset both.
HRESULT ReadProjectQuickHeader(const char* path, FileProjectInfo* header, ProjectInfoChunk* settings)
{
    if (!path || !header)
        return E_FAIL;
    MMIOINFO info{};
    HMMIO file = mmioOpen(path, &info, MMIO_READ);
    if (!file)
        return E_FAIL;
    const bool isForm = WalkProjectForm(file, [&](const MMCKINFO& ck) {
        if (ck.ckid == CK_SVIP) {
            // A missing country service counts as not NTSC.
            const auto& hooks = GetTvCaptureServices().IsNTSCCountry;
            InitFileProjectInfoDefaults(header, hooks && hooks());
            // Starts from the encoded defaults, so that fields the chunk does not fill keep them
            // after decoding.
            uint8_t bytes[FILE_PROJECT_INFO_SIZE];
            EncodeFileProjectInfo(*header, bytes);
            if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                return false;
            DecodeFileProjectInfo(bytes, header);
        } else if (ck.ckid == CK_PROI) {
            ProjectInfoChunk read{};
            uint8_t bytes[PROJECT_INFO_CHUNK_SIZE];
            EncodeProjectInfoChunk(read, bytes);
            if (ReadChunkData(file, ck, bytes, sizeof bytes) != MMSYSERR_NOERROR)
                return false;
            if (settings)
                DecodeProjectInfoChunk(bytes, settings);
        }
        return true;
    });
    mmioClose(file, 0);
    // The result speaks of the form alone: a chunk that fails to read ends the walk but still
    // gives S_OK.
    return isForm ? S_OK : E_FAIL;
}

// ---- place holders from the ini file ---------------------------------------

std::string GetProjectIniPath(ProjektInfo* project)
{
    if (!project)
        return {};
    const std::string path = JoinPathString(project->pi_DirName, project->pi_FileName);
    // For a project file "Trip.MVM" this is "Trip.ini" in the same folder.
    return SetFileExtensionString(path.c_str(), ".ini");
}

void ApplyPlaceHolderIniFile(ProjektInfo* project)
{
    if (!project || project->pi_SampleInfoCount <= 0)
        return;
    const std::string iniPath = GetProjectIniPath(project);
    if (!FileExists(iniPath.c_str()))
        return;
    CZQIniFileReader ini;
    if (!ini.Open(iniPath.c_str()))
        return;
    bool changed = false;
    for (SampleInfo* t : TracksOf(project))
        for (PlayListEntry* o : ObjectsOf(t)) {
            // The name is the key of the lookup, so an unnamed object cannot match.
            if (!o->ple_Name[0])
                continue;
            PlaceHolderRecord* description = ReadPlaceHolderDescription(&ini, o->ple_Name);
            if (!description)
                continue;
            // The old record is released only once a new one is at hand; an object without a
            // description keeps what it has. From here on the object holds the new record.
            ReleasePlaceHolder(o->ple_PlaceHolder);
            o->ple_PlaceHolder = description;
            // The first two words are set from the object's own start and end, replacing what the
            // description held there.
            description->ph_Words[0] = o->ple_StartZeit;
            description->ph_Words[1] = o->ple_EndZeit;
            project->pi_StateFlags |= PI_STATE_PLACE_HOLDERS_APPLIED;
            changed = true;
        }
    // Without a match there is no redraw and no undo step.
    if (!changed)
        return;
    RefreshProjektViews(project);
    CreateUndoProjekt(project);
}

// ---- video effects of objects ---------------------------------------------

void TraceObjectVideoEffects(PlayListEntry* object)
{
    if (!object)
        return;
    CVideoEffects effects;
    effects.ReadFromPLE(object, 0);
    effects.Trace();
}

void CopyObjectVideoEffects(PlayListEntry* target, PlayListEntry* source)
{
    // Copying an object onto itself would change nothing, so it is left out along with null
    // objects.
    if (!target || !source || target == source)
        return;
    CVideoEffects effects;
    effects.ReadFromPLE(source, 0);
    effects.SetPLEVideoEffects(target, true);
    // Must follow the change of effects: frames cached before it still show the old ones.
    GetPictureServices().InvalidateObjectFrameCache(target, 1);
}
