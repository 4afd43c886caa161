/*
 * Builds numbered file names that avoid open arrangements and existing files, and answers edit and
 * MIDI questions about a project. The name search is a bounded loop: each pass tests the candidate
 * against the shared sample base list and the folder, and a hit sends it through the digit counter
 * before the next pass. The project checks look at the kind first and accept a null project, to
 * which they answer no.
 */
#include "shell/DocumentChecks.h"

#include "shell/CommandStateRules.h"
#include "shell/DocumentQuestions.h"

#include "audio/SampleBase.h"
#include "core/Messages.h"
#include "core/PathNames.h"
#include "core/WindowsVersion.h"
#include "model/ProjectAccessors.h"
#include "model/Queries.h"
#include "projectfiles/MovieProject.h"
#include "model/records/ModelRecords.h"
#include "platform/mfc/CmdTarget.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>

namespace {

constexpr int kMaximumTries = 1000;
constexpr size_t kMaximumDigits = 6;

bool IsOpenArrangementName(const std::string& name)
{
    if (!SampleBase)
        return false;
    // Both sides are compared without extension and without regard to case, so the caller passes a
    // bare title.
    for (auto* p = FirstEntry<ProjektInfo>(&SampleBase->sb_PLProjektList); p; p = NextEntry(p))
        if (strcasecmp(NameWithoutExtension(p->pi_FileName).c_str(), name.c_str()) == 0)
            return true;
    return false;
}

bool FolderHasFileStartingWith(const std::string& folder, const std::string& name)
{
    std::error_code error;
    // A prefix match counts as taken: Take1 is refused while Take10.wav exists. A folder that
    // cannot be opened yields no entries instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error))
        if (strncasecmp(entry.path().filename().c_str(), name.c_str(), name.size()) == 0)
            return true;
    return false;
}

// The trailing number of the name raised by one at the width of its digits.
std::string CountUp(const std::string& name)
{
    size_t digits = 0;
    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    const std::string stem = name.substr(0, name.size() - digits);
    // A run of digits too long for a number stays at the largest one.
    const long number = digits ? std::strtol(name.c_str() + stem.size(), nullptr, 10) : 0;
    // Padding is one to six digits wide: 009 becomes 010, 99 grows to 100, and a name without
    // digits gets a 1.
    const int width = static_cast<int>(std::clamp<size_t>(digits, 1, kMaximumDigits));
    char counted[32];
    std::snprintf(counted, sizeof counted, "%0*ld", width, number < LONG_MAX ? number + 1 : number);
    return stem + counted;
}

} // namespace

std::string MakeNumberedFileName(const char* path, bool checkOpen, bool checkDisk, bool skipFirst, bool nameOnly)
{
    char drive[8] = "", folder[MAX_PATH] = "", title[MAX_PATH] = "", extension[MAX_PATH] = "";
    SplitPathComponents(path ? path : "", drive, folder, title, extension);
    std::string name = title;
    const std::string where = std::string(drive) + folder;
    for (int pass = 0; pass < kMaximumTries; ++pass) {
        // On pass 0 skipFirst counts as a hit by itself, which spares both lookups.
        const bool taken = (pass == 0 && skipFirst) || (checkOpen && IsOpenArrangementName(name)) ||
                           (checkDisk && FolderHasFileStartingWith(where, name));
        if (!taken)
            break;
        name = CountUp(name);
    }
    return (nameOnly ? std::string() : where) + name + extension;
}

void ShowSaveFailedMessage(const char* path)
{
    std::string text = FormatProjectFileText(1500, path ? path : "");
    if (IsWindowsVista())
        text += LoadResString(7450);
    ShowMessage(text.c_str());
}

bool CheckWaveProjektEditable(ProjektInfo* project)
{
    if (!project || project->pi_Kind != PROJEKT_KIND_WAVE) {
        ShowMessage(LoadResString(1508));
        return false;
    }
    return CheckProjektEditable(project);
}

void UpdateWaveRangeCommand(ProjektInfo* project, CCmdUI* state)
{
    // A closed gate leaves the item's state untouched instead of disabling it.
    if (!IsEditingGateOpen() || !state)
        return;
    // The lock is looked up only for projects flagged MF_FILE; for others kind and size decide.
    state->Enable(project && project->pi_Kind == PROJEKT_KIND_WAVE && project->pi_Size > 0 &&
                  !((project->pi_MediaFlags & MF_FILE) && IsProjektLocked(project)));
}

bool IsMidiProjekt(ProjektInfo* project, bool arrangementAnswersFalse)
{
    if (!project)
        return false;
    if (project->pi_Kind == PROJEKT_KIND_WAVE)
        return (project->pi_MediaFlags & MF_MIDI) != 0;
    // From here on the project is not a wave project.
    if (arrangementAnswersFalse)
        return false;
    PlayListEntry* object = FindFirstSelectedObjectAndTrack(project, nullptr);
    return object && object->ple_PI && (object->ple_PI->pi_MediaFlags & MF_MIDI);
}
