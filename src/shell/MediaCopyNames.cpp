/*
 * Proposes a file name from the source's path or disc, then loops between the file requester and
 * the question about an existing file until the user settles on a name. The questions go through
 * the function table of GetMediaCopyQuestions, shared by the whole program, so replacing an entry
 * changes later questions for every caller. Cancelling differs: the DVD copy reports 0, while the
 * soundtrack falls back to its automatic name.
 */
#include "shell/MediaCopyNames.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/ServiceCall.h"
#include "platform/mmio/FileSystem.h"
#include "platform/profile/Profile.h"
#include "platform/win32/MessageBoxCodes.h"
#include "projectfiles/MovieProject.h"
#include "shell/FileRequesters.h"
#include "shell/PathHelpers.h"
#include "shell/RequesterQuestions.h"
#include "shell/WorkFolders.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Strings and buttons of the questions.
constexpr UINT kVobCopyTitle = 3934, kVobCopyFilter = 3935, kUseExistingVob = 3936;
constexpr UINT kSoundtrackTitle = 3920, kSoundtrackQuestion = 3921, kUserDefined = 3922, kAutomatic = 3923;
constexpr UINT kUseExistingAudio = 3924, kWaveFilter = 1518;
constexpr UINT kButtonOk = 2719, kButtonCancel = 1583, kButtonOverwrite = 1643;

// The values are the button positions AskThree returns, so they must follow the order of its
// buttons: OK, Cancel, Overwrite.
enum ExistingFile { UseIt = 1, AskAgain = 2, Overwrite = 3 };

bool Exists(const std::string& path)
{
    // With the error code, a path that cannot be examined counts as not existing instead of
    // throwing.
    std::error_code error;
    return fs::exists(path, error);
}

// The disc's name as its authoring tool stored it, else its volume label;
// empty when it has neither. Only characters a file name may hold are kept.
std::string DiscName(const char* sourcePath)
{
    const std::string root = GetVolumeRoot(sourcePath);
    std::string name(260, '\0');
    if (!root.empty()) {
        const std::string content = JoinPathString(root.c_str(), "Content.plv");
        // The string is cut to the number of characters read; a missing entry leaves it empty,
        // which leads to the volume label below.
        name.resize(GetPrivateProfileString("DISK", "Name", "", name.data(), DWORD(name.size()), content.c_str()));
    } else {
        name.clear();
    }
    if (name.empty())
        name = GetVolumeLabel(sourcePath);
    name = std::string(name.c_str());
    RemoveInvalidFileNameChars(name.data());
    // The characters are removed in place, which leaves the string's size as it was; returning
    // through c_str() ends the result at the new terminator.
    return name.c_str();
}

int AskThree(const std::string& text)
{
    // Without an entry in the table the answer is 1, so the existing file is used.
    return Call(GetMediaCopyQuestions().AskThreeButtons, 1, text, kButtonOk, kButtonCancel, kButtonOverwrite);
}

bool AskFileWithRequester(UINT titleId, const char* folder, const char* name, UINT filterId, std::string* path)
{
    std::string start = folder ? folder : "", file = name ? name : "";
    return AskFileName(path, titleId, &start, &file, filterId, 0) == 1;
}

// The requester answers 1, 5 and 2 for the buttons from left to right.
int AskThreeWithRequester(const std::string& text, UINT first, UINT second, UINT third)
{
    const int answer = AskThreeButtons(text.c_str(), first, second, third, MB_ICONQUESTION);
    // Turns the requester's codes into positions: 1 stays 1, 2 is the third button, and everything
    // else, 5 included, becomes...
    return answer == 1 ? 1 : answer == 5 ? 3 : 2;
}

int AskTwoWithRequester(const std::string& text, UINT first, UINT second, UINT icon)
{
    return AskFlexTwoButtons(text.c_str(), first, second, nullptr, nullptr, icon);
}

} // namespace

MediaCopyQuestions& GetMediaCopyQuestions()
{
    static MediaCopyQuestions questions = {AskFileWithRequester, AskThreeWithRequester, AskTwoWithRequester};
    return questions;
}

// The path is changed only once a name is accepted; a path that is no DVD title file, or a
// cancelled requester, leaves it as it was.
int AskDvdVobCopyName(std::string& path, const char* sourcePath)
{
    long title = 0, part = 0;
    if (!ParseDvdTitleFileName(path.c_str(), &title, &part))
        return 1;
    const std::string folder = GetDirectoryString(path.c_str());
    std::string proposal = NameWithoutExtension(GetFileNameString(path.c_str()));
    if (const std::string disc = DiscName(sourcePath); !disc.empty()) {
        char name[512];
        // Disc "MOVIE" with title 1 and part 2 gives "MOVIE_01_2".
        std::snprintf(name, sizeof name, "%s_%02ld_%ld", disc.c_str(), title, part);
        proposal = name;
    } else {
        proposal += MakeFileIdSuffix(sourcePath);
    }
    for (;;) {
        std::string chosen;
        if (!Call(GetMediaCopyQuestions().AskFileName, false, kVobCopyTitle, folder.c_str(), proposal.c_str(),
                  kVobCopyFilter, &chosen))
            return 0;
        if (Exists(chosen)) {
            const int answer = AskThree(FormatProjectFileText(kUseExistingVob, chosen.c_str()));
            // Opens the requester again with the same folder and proposal.
            if (answer == AskAgain)
                continue;
            // The old file goes right here, before the copy is made; for UseIt it stays, and the
            // caller gets 1 in both cases.
            if (answer == Overwrite)
                RemoveFile(chosen.c_str(), false);
        }
        path = chosen;
        return 1;
    }
}

std::string AskOriginalSoundtrackName(const char* path, const char* videoPath, bool ask, bool forceSuffix)
{
    const std::string given = path ? path : "";
    std::string name = NameWithoutExtension(GetFileNameString(given.c_str()));
    // The null pointers ask only whether the name is that of a DVD title file; its numbers are not
    // needed.
    if (forceSuffix || ParseDvdTitleFileName(given.c_str(), nullptr, nullptr))
        name += MakeFileIdSuffix(videoPath);
    std::string folder = GetDirectoryString(given.c_str());
    if (folder.empty())
        GetPathSettingStr(kWorkFolderHardDisk, nullptr, &folder, 0);
    const std::string automatic = JoinPathString(folder.c_str(), name.c_str());
    if (!ask)
        return automatic;
    MediaCopyQuestions& questions = GetMediaCopyQuestions();
    // The first button, also the answer without a table entry, takes the automatic name.
    if (Call(questions.AskTwoButtons, 1, FormatProjectFileText(kSoundtrackQuestion, videoPath), kAutomatic,
             kUserDefined, UINT(MB_ICONEXCLAMATION)) == 1)
        return automatic;
    for (;;) {
        std::string chosen;
        if (!Call(questions.AskFileName, false, kSoundtrackTitle, folder.c_str(), name.c_str(), kWaveFilter, &chosen))
            return automatic;
        // The question comes only when both the chosen file and its .HDP companion exist; with
        // just one of them the name is returned without asking.
        if (Exists(chosen) && Exists(SetFileExtensionString(chosen.c_str(), ".HDP"))) {
            const int answer = AskThree(FormatProjectFileText(kUseExistingAudio, chosen.c_str()));
            if (answer == AskAgain)
                continue;
            if (answer == Overwrite)
                RemoveFile(chosen.c_str(), false);
        }
        return chosen;
    }
}
