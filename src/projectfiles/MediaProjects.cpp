/*
 * Searches for a project that already holds a media file's sound or data, so that callers need not
 * make a second one. The searches go from cheap to costly: loaded projects by path, by recorded
 * source file and by numbered name, then sample projects on disk under names derived from the
 * media file. A found project is checked against the source or parent video it records, since
 * different files may share a title. The last function extracts a loaded video's sound into a wave
 * file and records the link in both projects.
 */
#include "projectfiles/MediaProjects.h"

#include "projectfiles/FileTypes.h"
#include "projectfiles/ProjectLoader.h"
#include "projectfiles/VideoDescription.h"

#include "import/AudioExtraction.h"
#include "import/FileKinds.h"
#include "import/WaveProjects.h"

#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/Logger.h"
#include "core/PathNames.h"
#include "core/RecordFields.h"
#include "core/TextFormat.h"
#include "model/Projekt.h"
#include "model/ModelServices.h"
#include "model/records/ModelRecords.h"
#include "core/MainFrameServices.h"
#include "audio/RequesterServices.h"
#include "core/SettingsServices.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <strings.h>

namespace {

bool SameText(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

// Two paths name one file: equal without case, or both on CD-ROM drives and
// equal from the second character on (the drive letter may differ).
bool SameFile(const char* a, const char* b)
{
    // Empty strings are turned away first, which makes the step to the second character below
    // valid. "D:\a.wav" and "E:\A.WAV" match only when both drives are CD-ROMs.
    if (!a || !b || !*a || !*b)
        return false;
    if (SamePath(a, b))
        return true;
    // The drive types last: they ask the system.
    return SamePath(a + 1, b + 1) && IsCdromPath(a) && IsCdromPath(b);
}

std::string FullPathOf(const ProjektInfo* p) { return JoinPathString(p->pi_DirName, p->pi_FileName); }

std::string Title(const char* path) { return NameWithoutExtension(GetFileNameString(path ? path : "")); }

// Keeps the dot and the case of the name: "clip.AVI" gives ".AVI", and a name without a dot gives
// an empty string. Comparisons therefore go through SameText.
std::string Extension(const char* path)
{
    const std::string name = GetFileNameString(path ? path : "");
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Ends with a separator, so names can be appended directly. Without a SampleBase it is empty and
// derived names become relative.
std::string SampleProjectFolder()
{
    return SampleBase ? WithTrailingSlash(SampleBase->ssb_HDDirectory) : std::string();
}

bool IsPreview(const ProjektInfo* p) { return EndsWithExtension(p->pi_FileName, ".PRV"); }

// Loads a project as a standalone one and marks it to keep its files, so that closing it after a
// failed match leaves the sample project on disk.
ProjektInfo* LoadKept(const char* path)
{
    ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    ProjektInfo* p = LoadProject(path, LOAD_MODE_STANDALONE, current, 0, 0, 0, 0.0f, nullptr);
    if (p)
        p->pi_Flags |= PI_FLAG_KEEP_FILES;
    return p;
}

// Closes only what the search itself loaded. A project that was loaded before may be in use
// elsewhere and is left alone.
void Reject(ProjektInfo* p, bool loadedHere)
{
    if (loadedHere)
        CloseProjekt(p);
}

} // namespace

std::string DeriveSampleProjectName(const char* media)
{
    // The extension goes into the title so that files of one title get different names: "clip.AVI"
    // gives "clip_avi.HDP" and "clip.mpg" gives "clip_mpg.HDP". A wave file keeps the plain
    // "clip.HDP".
    const std::string ext = Extension(media);
    std::string title = Title(media);
    if (!ext.empty() && !SameText(ext.c_str(), ".WAV")) {
        title += '_';
        for (size_t i = 1; i < ext.size(); ++i)
            title += static_cast<char>(std::tolower(static_cast<unsigned char>(ext[i])));
    }
    return SampleProjectFolder() + title + ".HDP";
}

std::string SampleFileNameOf(const char* media)
{
    return SetFileExtensionString(DeriveSampleProjectName(media).c_str(), ".WAV");
}

// Wave projects are searched before arrangements whatever the bit order in `lists`. A null filter
// accepts every project, and a rejected one does not end the search.
ProjektInfo* FindProjektByName(const char* name, const char* folder, int lists, ProjectFilter filter)
{
    if (!name || !SampleBase)
        return nullptr;
    const std::string wanted = JoinPathString(folder ? folder : "", name);
    for (int list : {FIND_IN_WAVE_PROJECTS, FIND_IN_ARRANGEMENTS}) {
        if (!(lists & list))
            continue;
        ListHeader* header = list == FIND_IN_WAVE_PROJECTS ? &SampleBase->sb_ProjektList
                                                           : &SampleBase->sb_PLProjektList;
        for (auto* p = FirstEntry<ProjektInfo>(header); p; p = NextEntry(p))
            if (SamePath(FullPathOf(p).c_str(), wanted.c_str()) && (!filter || filter(p)))
                return p;
    }
    return nullptr;
}

// Compares the original file name kept for sample projects, while FindProjektByNumberedName
// compares pi_SourceFileName; a project may answer to one and not the other.
ProjektInfo* FindWaveProjektBySourceName(const char* path, ProjectFilter filter)
{
    if (!path || !*path || !SampleBase)
        return nullptr;
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p; p = NextEntry(p))
        if (SameFile(p->pi_OriginalFileNameForHDP, path) && (!filter || filter(p)))
            return p;
    return nullptr;
}

// Finds the set of wave projects that sound split into `count` files makes. Each number needs a
// match, or the result is null. Counting down leaves the first part as the result: for 3 it looks
// for "_03", "_02" and "_01" and returns the "_01" project. A count of 1 uses the plain title.
ProjektInfo* FindProjektByNumberedName(const char* path, ProjectFilter filter, int count, int mode)
{
    if (!path || !*path || !SampleBase || count < 1)
        return nullptr;
    const std::string folder = SampleProjectFolder();
    ProjektInfo* taken = nullptr;
    for (int k = count; k >= 1; --k) {
        // Both naming styles count: for "clip.avi" the title "clip" and the derived title
        // "clip_avi", each with the number appended.
        std::string names[2] = {Title(path), Title(SampleFileNameOf(path).c_str())};
        if (count > 1)
            for (std::string& n : names) {
                char suffix[16];
                std::snprintf(suffix, sizeof suffix, "_%02ld", long(k));
                n += suffix;
            }
        ProjektInfo* found = nullptr;
        for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_ProjektList); p && !found; p = NextEntry(p)) {
            const std::string title = Title(p->pi_FileName);
            if (!SamePath(WithTrailingSlash(p->pi_DirName).c_str(), folder.c_str()) ||
                !(SameText(title.c_str(), names[0].c_str()) || SameText(title.c_str(), names[1].c_str())))
                continue;
            // A matching title in the right folder is not enough: the project must also record
            // this very source file.
            if (!SameFile(p->pi_SourceFileName, path) || (filter && !filter(p)))
                continue;
            if (IsPreview(p) && mode != NUMBERED_WITH_PREVIEWS)
                continue;
            found = p;
        }
        if (!found)
            return nullptr;
        taken = found;
    }
    return taken;
}

// Tries the lookups from the most exact to the loosest and returns the first hit. It searches
// loaded projects only; nothing is opened from disk here.
ProjektInfo* FindOrLoadProjektForFile(const char* path, const char* name, const char* folder, int ask,
                                      ProjectFilter filter, int count, int mode)
{
    if (ProjektInfo* p = FindProjektByName(name, folder, FIND_IN_WAVE_PROJECTS | FIND_IN_ARRANGEMENTS, filter))
        return p;
    if (ProjektInfo* p = FindWaveProjektBySourceName(path, filter))
        return p;
    if (ProjektInfo* p = FindProjektByNumberedName(path, filter, count, mode))
        return p;
    const bool look = ask == ASK_WHEN_ON_CDROM ? IsCdromPath(path) : ask != 0;
    // Last resort: a project whose recorded original is a file of this name in the sample-project
    // folder, as when the media was copied there from a disc.
    if (look && path) {
        const std::string inFolder = SampleProjectFolder() + GetFileNameString(path);
        return FindWaveProjektBySourceName(inFolder.c_str(), filter);
    }
    return nullptr;
}

int IsWaveProjectOfOtherLoadedFile(const char* media, ProjektInfo* wave)
{
    if (!media || !wave)
        return 0;
    // The lookup goes by bare name, so it may return the media file's own project; the path test
    // below rules that out. What remains is a file of the same name in another folder, and the
    // answer is 1 when the wave names it as its parent video.
    ProjektInfo* other = FindSampleOrProjectByName(GetFileNameString(media).c_str(), FIND_WAVE_PROJECTS);
    if (!other)
        return 0;
    const std::string full = FullPathOf(other);
    if (SamePath(full.c_str(), media))
        return 0;
    return SamePath(full.c_str(), wave->pi_ParentVideoFilePath) ? 1 : 0;
}

// For media "a.mpg", a wave made from "a.avi" gives 1, because both files share the title "a". It
// gives 0 when the wave names "a.mpg" as its parent video, or when it records no source at all.
int IsWaveProjectOfNamesakeFile(const char* media, ProjektInfo* wave)
{
    if (!media || !wave || !wave->pi_SourceFileName[0])
        return 0;
    if (!SameText(Title(media).c_str(), Title(wave->pi_SourceFileName).c_str()))
        return 0;
    return !SameText(Extension(media).c_str(), Extension(wave->pi_SourceFileName).c_str()) &&
                   !SamePath(wave->pi_ParentVideoFilePath, media)
               ? 1
               : 0;
}

// Walks a fixed list of candidate names and returns the first sample project that names this media
// file as its parent video. Loaded projects come before files on disk. Projects loaded only for
// the test and refused are closed again.
ProjektInfo* FindHdpProjectForMediaFile(const char* media, const char* volume, char* out, bool vob)
{
    if (out)
        out[0] = 0;
    if (!media || !*media)
        return nullptr;
    const std::string derived = DeriveSampleProjectName(media);
    std::string candidates[7];
    candidates[0] = SetFileExtensionString(media, ".HDP");
    candidates[1] = SampleProjectFolder() + Title(media) + ".HDP";
    candidates[2] = derived;
    // Drops the last five characters, so "clip1.avi" also tries "clip.HDP". Shorter paths leave
    // this candidate empty, and empty ones are passed over.
    if (std::strlen(media) > 5)
        candidates[3] = std::string(media, std::strlen(media) - 5) + ".HDP";
    candidates[4] = SetFileExtensionString(SampleFileNameOf(media).c_str(), ".HDP");
    if (vob && EndsWithExtension(media, ".VOB")) {
        // The volume name keeps discs apart whose files have the same names: volume "DISC" and
        // "a.vob" give "DISC_a_vob.HDP". The name is handed out at once, as the proposal for a new
        // project should the search fail.
        candidates[6] = volume && *volume ? SampleProjectFolder() + volume + "_" + GetFileNameString(derived.c_str())
                                          : derived;
        if (out)
            CopyTextField(out, MODEL_NAME_LEN, candidates[6].c_str());
    }
    constexpr size_t kDiscSoundStep = 5; // tried after the five sample-project names
    for (size_t i = 0; i < std::size(candidates); ++i) {
        const std::string& candidate = candidates[i];
        // A sample project on a disc is not loaded as such: its sound is.
        if (i == kDiscSoundStep && IsCdromPath(candidates[0].c_str()) && FileExists(candidates[0].c_str())) {
            // Slot 5 of the candidates is left empty on purpose, so this step has a turn of its
            // own between the names before it and the volume name after it.
            const std::string wav = SetFileExtensionString(media, ".WAV");
            ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
            if (ProjektInfo* p = LoadProject(wav.c_str(), LOAD_MODE_STANDALONE, current, 0, 0, 0, 0.0f, nullptr))
                return p;
        }
        if (candidate.empty())
            continue;
        // A sample project may be loaded under the name of its wave data, so the ".WAV" form is
        // tried before the ".HDP" form.
        ProjektInfo* p = FindProjektByPath(SetFileExtensionString(candidate.c_str(), ".WAV").c_str());
        if (!p)
            p = FindProjektByPath(candidate.c_str());
        bool loadedHere = false;
        if (!p && !IsCdromPath(candidate.c_str()) && FileExists(candidate.c_str())) {
            p = LoadKept(candidate.c_str());
            loadedHere = p != nullptr;
        }
        if (!p)
            continue;
        const bool parentDiffers = p->pi_ParentVideoFilePath[0] && !SamePath(p->pi_ParentVideoFilePath, media);
        // The project belongs to another file of the same title, so it is refused and the caller
        // gets the derived name for a new one. The derived name is exempt because the extension is
        // already part of it; it still has to pass the parent test below.
        if ((parentDiffers || (!parentDiffers && IsWaveProjectOfNamesakeFile(media, p) == 1)) &&
            !SamePath(candidate.c_str(), derived.c_str())) {
            Reject(p, loadedHere);
            if (out)
                CopyTextField(out, MODEL_NAME_LEN, derived.c_str());
            continue;
        }
        // Only the file name of the parent video is compared, so a media file that moved to
        // another folder still finds its sample project.
        if ((p->pi_Flags & PI_FLAG_PARENT_VIDEO) &&
            SameText(GetFileNameString(p->pi_ParentVideoFilePath).c_str(), GetFileNameString(media).c_str()))
            return p;
        Reject(p, loadedHere);
    }
    return nullptr;
}

ProjektInfo* FindHdpProjectOfProjekt(ProjektInfo* project)
{
    return project ? FindHdpProjectForMediaFile(FullPathOf(project).c_str(), nullptr, nullptr, false) : nullptr;
}

// Returns the sample project of a data file, or null with the name for a new one in `out`. `out`
// is also input: a file already named there is tried once the current candidate name turns out
// free. A negative length accepts any size.
ProjektInfo* FindOrCreateHdpForDataFile(const char* media, int32_t length, char* out)
{
    if (!media || !out)
        return nullptr;
    const std::string folder = SampleProjectFolder();
    const std::string first = folder + GetFileNameString(media);
    std::string candidate = first;
    auto acceptable = [&](ProjektInfo* p) {
        return SameFile(p->pi_SourceFileName, media) && (length < 0 || p->pi_Size == length);
    };
    for (int index = 0;; ++index) {
        const std::string name = GetFileNameString(candidate.c_str());
        // A name taken by a project of another source or length leads on to the next name.
        if (ProjektInfo* p = FindProjektByName(name.c_str(), folder.c_str(), FIND_IN_WAVE_PROJECTS, nullptr)) {
            if (acceptable(p))
                return p;
        } else if (FileExists(candidate.c_str())) {
            if (ProjektInfo* p = LoadKept(candidate.c_str())) {
                if (acceptable(p))
                    return p;
            } else {
                // A file that exists but cannot be loaded as a sample project is removed, and the
                // search goes on with the next name.
                DeleteSampleFiles(candidate.c_str(), true, nullptr);
            }
        } else if (out[0] && FileExists(out)) {
            // For the file the caller named, only the size is compared, not the source. This
            // branch ends the search either way; a file that cannot be loaded is deleted first,
            // which leaves its name free for the caller.
            ProjektInfo* p = LoadKept(out);
            if (p && (length < 0 || p->pi_Size == length))
                return p;
            if (!p)
                std::remove(out);
            return nullptr;
        } else {
            // A free name for the new sample project.
            CopyTextField(out, MODEL_NAME_LEN, candidate.c_str());
            return nullptr;
        }
        // The next name: letter codes appended to the title.
        char next[MODEL_NAME_LEN];
        // Starts from the first name each time, so the letter codes replace one another instead of
        // piling up.
        CopyTextField(next, MODEL_NAME_LEN, first.c_str());
        // When no further letter code fits, the user is asked for a name; a refusal empties `out`,
        // which tells the caller that there is no name to use.
        if (!AppendIndexLetters(next, sizeof next, index)) {
            bool changed = false;
            if (!GetRequesterServices().AskFileName(383u, 1518u, out, out, MODEL_NAME_LEN, &changed))
                out[0] = 0;
            return nullptr;
        }
        candidate = next;
    }
}

int ExtractAudioToFile(char* target, int size, const char* source, DWORD flags)
{
    // The sound can be taken only from a video that is already loaded; nothing is loaded for it.
    ProjektInfo* video = source ? FindProjektByPath(source) : nullptr;
    if (!video || !target || !*target || size <= 0)
        return 0;
    std::string path = target;
    if (!PathExists(GetDirectoryString(target))) {
        char folder[MAX_PATH] = {};
        GetSettingsServices().GetWorkFolder(6, folder, int(sizeof folder));
        path = JoinPathString(folder, GetFileNameString(target).c_str());
    }
    ProjektInfo* wave = nullptr;
    // The result is the number of wave files made; zero or less, or no wave project, ends here
    // before either project or the caller's buffer is changed.
    const int made = ExtractProjectAudio(source, video, &wave, flags, path.c_str());
    if (made <= 0 || !wave)
        return 0;
    video->pi_RecordedAudioRange[0] = 0;
    video->pi_RecordedAudioRange[1] = wave->pi_Size;
    // The recorded range is set before this call so that the description file can hold it. A
    // failed write is only logged, because the wave file itself is complete.
    if (WriteVideoDescriptionFile(video, nullptr, nullptr) != MMSYSERR_NOERROR)
        TracePrintf("ExtractAudioToFile: the description file of %s was not written\n", source);
    // Three outputs of six-channel sound: the first one's file.
    const std::string wavePath = made == 1 ? std::string(video->pi_RecordedAudioFilePath)
                                           : PathWithoutExtension(path) + "_01.WAV";
    // The caller's buffer receives the path really used, which differs from the request when the
    // folder was replaced or several files were made. The link to the video and the keep flag must
    // be set before the close below.
    std::snprintf(target, size_t(size), "%s", wavePath.c_str());
    std::snprintf(wave->pi_ParentVideoFilePath, sizeof wave->pi_ParentVideoFilePath, "%s", source);
    wave->pi_Flags |= PI_FLAG_PARENT_VIDEO | PI_FLAG_KEEP_FILES;
    CloseProjekt(wave);
    return 1;
}
