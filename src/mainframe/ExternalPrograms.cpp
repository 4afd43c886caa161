/*
 * Starts companion programs and exchanges files with them. A refused start travels as an errno
 * value through StartResultOf to ShowWinExecError, which picks the text; a companion that cannot
 * be started from its path leads to a download question instead. EditMixdownInMusicEditor chains
 * the file question, the mixdown and the editor start. In the other direction,
 * CheckExternallyEditedFiles compares file times with the time kept on each object, reloads a
 * changed picture and has ReplaceSampleInArrangements repoint the objects in the shared project
 * list of SampleBase.
 */
#include "mainframe/ExternalPrograms.h"

#include "audio/Mixdown.h"
#include "audio/Playback.h"
#include "audio/SampleBase.h"
#include "core/File.h"
#include "core/InstallationFiles.h"
#include "core/PathNames.h"
#include "core/ProgramLaunch.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "core/UsageCounterServices.h"
#include "export/ExportUtilities.h"
#include "export/ModuleHost.h"
#include "model/ExplorerServices.h"
#include "listeners/PictureServices.h"
#include "listeners/ViewServices.h"
#include "model/ObjectNumbers.h"
#include "model/Queries.h"
#include "model/Sample.h"
#include "model/StretchPositions.h"
#include "model/records/ModelRecords.h"
#include "platform/win32/Sync.h"
#include "projectfiles/ProjectLoader.h"
#include "shell/ButtonTexts.h"
#include "shell/OnlineCommands.h"
#include "shell/OnlineServices.h"
#include "shell/FileRequesters.h"
#include "shell/PathHelpers.h"
#include "shell/RequesterQuestions.h"
#include "shell/SaveSampleBase.h"
#include "shell/WorkFolders.h"
#include "video/SettingsDialogServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace {

constexpr const char* kUseCategory = "EXTERNAL_PROGRAM";
constexpr UINT kNotInstalledQuestion = 9016, kDownloadButton = 9017;
// The installer's burning program: install.cfg, component 3, the set-up file only.
constexpr DWORD kInstallCfg = (3u << 16) | 1u;
// A program that wrote its file may still be closing it.
constexpr DWORD kEditorSettleMs = 1000;
// How the loader reads a picture edited outside.
constexpr DWORD kReloadWindowFlags = 2;
constexpr int kReloadChannel = -1;
constexpr float kReloadPosition = 120.0f;
// The mixdown's file requester and its overwrite question.
constexpr UINT kExportMovieTitle = 402, kWaveFilter = 1518;
constexpr UINT kOverwriteQuestion = 1642, kOverwriteButton = 1643;
// The system settings' page naming the programs beside this one.

struct StartFailureText {
    int result;
    UINT text;
};
// Pairs of start result and string-table id. Results without a row, such as 4 or 7, give an empty
// reason.
constexpr StartFailureText kStartFailureTexts[] = {{0, 234},  {2, 235},  {3, 236},  {5, 237},  {6, 238},  {8, 239},
                                                   {10, 240}, {11, 241}, {12, 242}, {13, 243}, {14, 244}, {15, 245},
                                                   {16, 246}, {19, 247}, {20, 248}, {21, 249}};

void CountExternalUse(const std::string& name)
{
    GetUsageCounterServices().CountUse(name.c_str(), kUseCategory, 0, 1, 1);
}

bool IsPictureObject(const PlayListEntry* object) { return (ObjectMediaFlags(object) & MF_PICTURE) != 0; }

// A directory can pass the X_OK test too, hence the regular-file test before it. An empty path
// counts as not installed.
bool IsStartableFile(const std::string& path)
{
    return !path.empty() && std::filesystem::is_regular_file(path) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

// ENOENT becomes 2 and so text 235; an errno without a case becomes 0, text 234. Each result is
// below 32, so ShowWinExecError treats it as a failure.
int StartResultOf(int error)
{
    switch (error) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EACCES:
    case EPERM: return 5;
    case ENOMEM:
    case E2BIG: return 8;
    case ENOEXEC: return 11;
    default: return 0;
    }
}

int ShowWinExecError(int result, const char* commandLine)
{
    if (result >= 32)
        return 0;
    const auto entry = std::find_if(std::begin(kStartFailureTexts), std::end(kStartFailureTexts),
                                    [result](const StartFailureText& t) { return t.result == result; });
    const std::string reason = entry != std::end(kStartFailureTexts) ? StringTableText(entry->text) : std::string();
    // The command line and the reason stand on separate lines; a null command line or an unknown
    // result leaves its line empty.
    const std::string text = std::string(commandLine ? commandLine : "") + "\n" + reason;
    return ShowMessageText(text.c_str(), MB_OK);
}

void RunCompanionOrOfferDownload(const char* linkKey, const std::string& programPath)
{
    if (IsStartableFile(programPath)) {
        // Counted before the start, so a start that fails is counted as well.
        CountExternalUse(std::filesystem::path(programPath).filename().string());
        int error = 0;
        if (!SpawnProgram({programPath}, &error))
            ShowWinExecError(StartResultOf(error), programPath.c_str());
        return;
    }
    // Only answer 1 goes on to the page; any other answer opens nothing and counts nothing.
    if (AskFlexTwoButtonsKeyed(StringTableText(kNotInstalledQuestion).c_str(), kDownloadButton, IDS_CANCEL,
                               "ExternalPrograms", kNotInstalledQuestion, nullptr, MB_ICONEXCLAMATION) != 1)
        return;
    const std::string key = linkKey ? linkKey : "";
    GetOnlineServices().OpenWebLink(key.c_str(), kMakerHomePage, nullptr);
    CountExternalUse("call download: " + key);
}

void OpenCoverEditorOrDownload()
{
    RunCompanionOrOfferDownload("CoverEditorDownloadLink", SaveSampleBase.CoverEditorPath);
}

// The burner's path is read from the installation's configuration on each call, while the cover
// and music editors' paths come from SaveSampleBase.
void OpenBurnerDownloadLink()
{
    RunCompanionOrOfferDownload("FlarnixDownloadLink",
                                ReadInstallationProgramPath(kInstallCfg, "install", "BurnerPath", ""));
}

void OpenMusicEditorOrDownload()
{
    RunCompanionOrOfferDownload("MusicEditorDownloadLink", SaveSampleBase.MusicEditorPath);
}

// Both burner keys end in the same opener, which asks for the page of "FlarnixDownloadLink". An
// unknown key is passed on with an empty path, which IsStartableFile rejects, so the download
// question follows at once. A null key takes that way too.
void OpenDownloadLinkOfKey(const char* linkKey)
{
    const std::string_view key = linkKey ? linkKey : "";
    if (key == "CoverEditorDownloadLink")
        OpenCoverEditorOrDownload();
    else if (key == "MusicEditorDownloadLink")
        OpenMusicEditorOrDownload();
    else if (key == "BurnerDownloadLink" || key == "FlarnixDownloadLink")
        OpenBurnerDownloadLink();
    else
        RunCompanionOrOfferDownload(linkKey, std::string());
}

int RunMusicEditorAndSendFile(const std::string& file)
{
    // The settings page may name the editor anew before the next try.
    for (;;) {
        const std::string editor = SaveSampleBase.MusicEditorPath;
        int error = 0;
        if (SpawnProgram({editor, file}, &error))
            return 1;
        ShowWinExecError(StartResultOf(error), editor.c_str());
        // Declining ends the loop with the same 1 as a successful start, so the result does not
        // tell the two apart.
        if (!GetSettingsDialogServices().AskThenOpenExternalAudioEditorSetting())
            return 1;
    }
}

namespace {

// Whether the user lets the file be replaced. Asked each time: a remembered
// answer would replace files unasked from then on.
bool AskOverwrite(const std::string& path)
{
    const std::string format = StringTableText(kOverwriteQuestion);
    // Room for the format, the path inserted once and the terminator. The resize then cuts the
    // string to the length snprintf reports, or to nothing when it reports an error with a
    // negative value.
    std::string question(format.size() + path.size() + 1, '\0');
    question.resize(size_t(std::max(0, std::snprintf(question.data(), question.size(), format.c_str(), path.c_str()))));
    const int code = ShowReqDialogSimple(0x2400, question.c_str(), StringTableText(kOverwriteButton).c_str(),
                                         StringTableText(IDS_CANCEL).c_str(), nullptr, nullptr, MB_ICONQUESTION,
                                         nullptr);
    // Only the low three bits of the answer are compared; 1 stands for the first button, which
    // carries the overwrite text.
    return (code & 7) == 1;
}

// The wave file to mix into, asked for in the export folder until the user
// takes a new name or agrees to overwrite; empty when cancelled.
std::string AskMixdownWaveFile(ProjektInfo* project)
{
    std::string folder;
    GetPathSettingStr(kWorkFolderExport, project, &folder, 0);
    std::string name = SetFileExtensionString(project->pi_FileName, ".WAV");
    for (;;) {
        std::string chosen;
        if (AskFileName(&chosen, kExportMovieTitle, &folder, &name, kWaveFilter, ASKFILE_SAVE_FORM) != 1)
            return {};
        // The folder is stored before the overwrite question, so it is remembered even when the
        // name is then refused.
        SetPathSetting(kWorkFolderExport, project, folder.c_str(), 0);
        // The extension is set before the existence test, so the name tested is the one the
        // mixdown will write.
        chosen = SetFileExtensionString(chosen.c_str(), ".WAV");
        if (!FileExists(chosen.c_str()) || AskOverwrite(chosen))
            return chosen;
        // After a refusal the chosen name, without its folder, becomes the next suggestion.
        name = std::filesystem::path(chosen).filename().string();
    }
}

} // namespace

// The checks run from cheap to costly: nothing is asked before playback and video mode are
// settled, and nothing is mixed without a name. True means that the wave was written and the
// editor start was tried; the result of that start is not looked at.
bool EditMixdownInMusicEditor(ProjektInfo* project)
{
    if (!project)
        return false;
    if (IsPlaying(nullptr, 0)) {
        StopPlaybackAndLocate(project, true);
        return false;
    }
    if (!GetViewServices().IsVideoModeActive(project))
        return false;
    const std::string wave = AskMixdownWaveFile(project);
    if (wave.empty())
        return false;
    int32_t start = 0, length = 0;
    GetExportRangeText(project, &start, &length, false, false);
    // A mixdown that failed has said why; the editor gets no half file.
    if (length <= 0 || !MixdownToWaveFile(project, wave.c_str(), length, false, start))
        return false;
    GetExplorerServices().ShowFileInExplorer(wave.c_str());
    RunMusicEditorAndSendFile(wave);
    return true;
}

// Walks each object of each arrangement and moves those whose ple_PI is `old`. Samples are matched
// by their track index: an object on track 1 of the old project gets track 1 of the replacement.
// Null arguments, or the same project twice, change nothing.
void ReplaceSampleInArrangements(ProjektInfo* old, ProjektInfo* replacement)
{
    if (!SampleBase || !old || !replacement || old == replacement)
        return;
    // Only indexes below the smaller count exist in both projects.
    const int32_t samples = std::min(old->pi_SampleInfoCount, replacement->pi_SampleInfoCount);
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip))
        for (SampleInfo* track : TracksOf(vip)) {
            bool moved = false;
            for (PlayListEntry* object : ObjectsOf(track)) {
                if (object->ple_PI != old)
                    continue;
                object->ple_PI = replacement;
                object->ple_FrameSize[0] = object->ple_FrameSize[1] = 0; // measured again from the new source
                // The index is looked up in `old`, because ple_SI still points to the old sample
                // here; it has to be taken before ple_SI is changed.
                const int32_t index = GetProjektTrackIndex(old, object->ple_SI);
                if (index >= 0 && index < samples)
                    if (SampleInfo* sample = GetProjektTrackAt(replacement, index)) {
                        // The lock moves with the pointer: the old sample is released while the
                        // object still names it, and the new one is locked in its place.
                        UnLockSample(object->ple_SI);
                        object->ple_SI = sample;
                        LockSample(sample);
                        moved = true;
                    }
                // A looped object without video gets its end from the new length: a start of 100
                // and a pi_Size of 5000 give an end of 5100. The time factor is applied after
                // that, since the end has changed.
                if ((object->ple_Flags & PLE_LOOP_INIT) && !(ObjectMediaFlags(object) & MF_VIDEO)) {
                    object->ple_EndSample = object->ple_StartSample + replacement->pi_Size;
                    ApplyObjectTimeFactor(vip, object, false);
                }
                if (IsPictureObject(object))
                    GetPictureServices().InvalidateObjectFrameCache(object, 1);
                object->ple_Flags |= PLE_REDRAW;
            }
            // One redraw per track, after all its objects are changed, and only when at least one
            // got a new sample.
            if (moved)
                GetViewServices().RedrawDirtyTracks(vip);
        }
}

void CheckExternallyEditedFiles()
{
    if (!SampleBase)
        return;
    for (auto* vip = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); vip; vip = NextEntry(vip))
        for (SampleInfo* track : TracksOf(vip))
            for (PlayListEntry* object : ObjectsOf(track)) {
                ProjektInfo* material = object->ple_PI;
                if (!material || !(material->pi_Flags & PI_FLAG_EDITED_OUTSIDE))
                    continue;
                const std::string path = GetProjektFullPath(material);
                const uint64_t written = GetLastWriteTime(path.c_str());
                if (written <= object->ple_ExternalEditTime)
                    continue;
                // The time is stored before the reload, so a load that fails is not repeated for
                // the same write. Objects that are not pictures have only their time brought up to
                // date.
                object->ple_ExternalEditTime = written;
                if (!IsPictureObject(object))
                    continue;
                Sleep(kEditorSettleMs);
                ProjektInfo* fresh = LoadProject(path.c_str(), LOAD_MODE_STANDALONE, nullptr, kReloadWindowFlags, 0,
                                                 kReloadChannel, kReloadPosition, nullptr);
                // Without a new project, or when the loader hands back the one already in use,
                // there is nothing to exchange and this pass ends.
                if (!fresh || fresh == material)
                    return;
                SetProjectNamed(fresh, 1);
                // This moves every object made from the material, not only the one found here, so
                // the scan can stop; another changed file waits for the next call.
                ReplaceSampleInArrangements(material, fresh);
                fresh->pi_Flags &= ~PI_FLAG_EDITED_OUTSIDE;
                return;
            }
}

IZQVideoExport* CreateAudioExportModule(int audioKind)
{
    // The switch only chooses the function; the call itself stays inside the try block, so an
    // exception from a module's construction reaches the caller as null.
    IZQVideoExport* (*create)() = nullptr;
    switch (audioKind) {
    case 0: create = &CreateSecondaryExportModule; break;
    case 1: create = &CreateMp3sExportModule; break;
    case 3: create = &CreateDefaultExportModule; break;
    default: return nullptr; // MPEG Audio has no module of its own
    }
    // The dialog only learns that the format cannot be written.
    try {
        return create();
    } catch (...) {
        return nullptr;
    }
}
