/*
 * Fills the model's table of requester callbacks with adapters over the shell's own requesters, so
 * model code can ask the user without knowing the shell. The adapters turn C strings and
 * caller-sized buffers into std::string and back, and report failure both for a cancelled question
 * and for a path that could not be copied. InstallModelRequesters and RemoveModelRequesters work
 * on the same global table and must name the same entries.
 */
#include "shell/ModelRequesters.h"

#include "core/PathNames.h"
#include "core/StringTable.h"
#include "core/UiSink.h"
#include "editing/EditingServices.h"
#include "model/ModelServices.h"
#include "shell/FileRequesters.h"
#include "shell/RequesterMessages.h"
#include "shell/RequesterQuestions.h"
#include "audio/RequesterServices.h"

namespace {

bool AskModelFileName(UINT titleId, UINT filterId, const char* proposal, char* path, int size, bool* changed)
{
    const std::string proposed = proposal ? proposal : "";
    std::string folder = GetDirectoryString(proposed.c_str());
    std::string name = GetFileNameString(proposed.c_str());
    std::string chosen;
    // The size test must come before the cast, because a negative int would turn into a huge
    // size_t.
    if (!AskFileName(&chosen, titleId, &folder, &name, filterId, 0) || size <= 0 ||
        !CopyWholePath(chosen, path, size_t(size)))
        return false;
    // Written on success alone; the comparison is of the text, so the same file spelled
    // differently counts as changed.
    if (changed)
        *changed = chosen != proposed;
    return true;
}

// Title and group files keep their subject as the file's description.
bool AskFileNameWithSubject(UINT titleId, UINT filterId, const char* proposal, char* path, int size,
                            std::string* subject)
{
    const std::string proposed = proposal ? proposal : "";
    std::string folder = GetDirectoryString(proposed.c_str());
    std::string name = GetFileNameString(proposed.c_str());
    std::string chosen;
    return AskFileNameWithDescriptionId(&chosen, titleId, &folder, &name, filterId, 0, subject, nullptr) && size > 0 &&
           CopyWholePath(chosen, path, size_t(size));
}

// The unnamed second UINT is there to fit the table's signature; a folder question has no filter
// to pass on.
bool AskModelFolder(UINT titleId, UINT, const char* start, char* folder, int size)
{
    std::string chosen = start ? start : "";
    return AskDirectory(titleId, &chosen, nullptr) && size > 0 && CopyWholePath(chosen, folder, size_t(size));
}

} // namespace

void InstallModelRequesters()
{
    RequesterServices& services = GetRequesterServices();
    services.AskFileName = AskModelFileName;
    services.AskDirectory = AskModelFolder;
    services.AskTwoButtons = [](const char* text, UINT first, UINT second) {
        // Any answer other than the first button becomes 2, so callers have two results to handle.
        return AskTwoButtons(text, first, second, MB_ICONQUESTION) == 1 ? 1 : 2;
    };
    services.AskKeyedTwoButtons = [](const char* text, UINT first, UINT second, const char* key, UINT icon) {
        return AskFlexTwoButtons(text, first, second, key, nullptr, icon);
    };
    services.ShowMessageId = [](UINT id) { ShowMessageId(id, MB_OK); };
    GetRequesterServices().AskFileNameWithSubject = AskFileNameWithSubject;
    GetRequesterServices().ShowHideableNotice = [](const char* text, UINT buttonId, const char* key) {
        ShowHideableMessage(text, StringTableText(buttonId).c_str(), nullptr, kHideableOffersCheck, key);
    };
}

void RemoveModelRequesters()
{
    // An entry added to InstallModelRequesters needs its reset here too, or the table keeps
    // pointing at it after removal.
    RequesterServices& services = GetRequesterServices();
    services.AskFileName = nullptr;
    services.AskDirectory = nullptr;
    services.AskTwoButtons = nullptr;
    services.AskKeyedTwoButtons = nullptr;
    services.ShowMessageId = nullptr;
    GetRequesterServices().AskFileNameWithSubject = nullptr;
    GetRequesterServices().ShowHideableNotice = nullptr;
}
