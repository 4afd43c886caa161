/*
 * Asks what becomes of a finished output recording, then deletes it, moves it to a chosen path, or
 * moves it and loads it as a wave project into the current arrangement. KeepOutputRecording
 * settles the target name first, clears the files in its way, and moves the recording last.
 * Loading follows only a successful move, because it reads the file from its new place.
 */
#include "recording/OutputRecordingChoice.h"

#include "editing/AddFile.h"
#include "editing/WaveProjektObjects.h"
#include "projectfiles/MediaProjects.h"
#include "projectfiles/ProjectLoader.h"

#include "audio/RequesterServices.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Projekt.h"
#include "model/Undo.h"
#include "platform/mfc/Wnd.h"

#include <cstdio>
#include <string>

namespace {

enum Answer { kSaveFile = 1, kLoadIntoMovie = 2, kDelete = 3 };
constexpr UINT kLoadedRecordingMessage = 1074;
constexpr int kMostNumberedNames = 1000;

// Proposed to the next recording kept; before any, the recording's folder.
std::string g_lastName;

bool MoveRecording(const char* from, const std::string& to)
{
    if (RenameFile(from, to.c_str(), false))
        return true;
    // Room for two full paths and the message around them; snprintf cuts off anything longer.
    char text[2 * MAX_PATH + 64];
    std::snprintf(text, sizeof text, LoadResString(1484), from, to.c_str());
    GetRequesterServices().ShowMessageText(text);
    return false;
}

// A wave project already reads a file of the name: the recording takes the
// first numbered name no loaded project reads ("" when all are taken).
std::string NameNoProjectReads(const std::string& name)
{
    if (!FindWaveProjektBySourceName(name.c_str(), nullptr))
        return name;
    const std::string base = PathWithoutExtension(name);
    // With take.WAV in use, take1.wav is tried first, then take2.wav, up to take1000.wav.
    for (int n = 1; n <= kMostNumberedNames; ++n) {
        const std::string numbered = base + std::to_string(n) + ".wav";
        if (!FindWaveProjektBySourceName(numbered.c_str(), nullptr))
            return numbered;
    }
    return "";
}

void LoadIntoCurrentArrangement(const std::string& path, ProjektInfo* played)
{
    // If loading fails, the moved file stays at its target and no arrangement is touched.
    ProjektInfo* wave = LoadProject(path.c_str(), LOAD_MODE_MEDIA, played, 0, 0, -1, 120.0f, nullptr);
    if (!wave)
        return;
    SetLastLoadedFileNameKey(ComputeFileNameKey(path.c_str()));
    GetViewServices().MoveView(wave, ViewMotion::ScrollToStart, 0, 0);
    if (wave->pi_FrameWindow)
        static_cast<CWnd*>(wave->pi_FrameWindow)->ShowWindow(SW_MINIMIZE);
    SampleBase->sb_CurrentWaveProjekt = wave;
    SetProjectNamed(wave, 1);
    if (played->pi_FrameWindow)
        static_cast<CWnd*>(played->pi_FrameWindow)->SendMessage(kLoadedRecordingMessage);
    // Without a current project the recording still stays loaded as a wave project; it is just not
    // inserted anywhere.
    ProjektInfo* arrangement = GetMainFrameServices().GetCurrentProject();
    if (!arrangement)
        return;
    AddFileToProjekt(wave, GetDefaultTrackForFile(arrangement, path.c_str()), 0, arrangement, 2, 0,
                     AddedSoundInsertFlags());
    CreateUndoProjekt(arrangement);
}

} // namespace

void KeepOutputRecording(const char* path, ProjektInfo* project)
{
    if (!path)
        return;
    const int answer = GetRequesterServices().AskThreeButtons(LoadResString(396), 397u, 398u, 1580u);
    // Only kDelete ends here; every other answer goes on to the save dialog.
    if (answer == kDelete) {
        RemoveFile(path, false);
        return;
    }
    char chosen[MAX_PATH];
    std::snprintf(chosen, sizeof chosen, "%s",
                  g_lastName.empty() ? GetDirectoryString(path).c_str() : g_lastName.c_str());
    // Cancelling leaves the recording where it was written and g_lastName unchanged.
    if (!GetRequesterServices().AskSavePath(383u, 1518u, chosen, int(sizeof chosen)))
        return;
    const std::string name = SetFileExtensionString(chosen, ".WAV");
    // Remembers the name as chosen, not a numbered substitute, so numbering does not pile up from
    // one recording to the next.
    g_lastName = name;
    // A recording loaded into the movie never replaces the file a loaded
    // project plays: the free name is found before anything is removed.
    const bool load = answer == kLoadIntoMovie && IsValidProjekt(project);
    // With an invalid project, kLoadIntoMovie becomes a plain save under the chosen name.
    const std::string target = load ? NameNoProjectReads(name) : name;
    if (target.empty())
        return;
    RemoveFile(target.c_str(), false);
    // For take.WAV these are take.HDP and take.H0, which would otherwise remain beside audio they
    // were not made from.
    for (const char* companion : {".HDP", ".H0"})
        RemoveFile(SetFileExtensionString(target.c_str(), companion).c_str(), false);
    if (MoveRecording(path, target) && load)
        LoadIntoCurrentArrangement(target, project);
}
