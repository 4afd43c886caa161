#include "stylewizard/CompanionFiles.h"

#include "core/PathNames.h"
#include "shell/SaveSampleBase.h"
#include "stylewizard/StyleFiles.h"
#include "stylewizard/VideoStyles.h"

#include "platform/user/Window.h"

#include <filesystem>
#include <string>
#include <strings.h>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kEffectExtension = ".cfx";
constexpr const char* kVideoExtension = ".zqv";
constexpr uint32_t kInStyleRun = STYLE_MARK_STYLED | STYLE_MARK_INSERT;

HWND& WizardWindow()
{
    static HWND window = nullptr;
    return window;
}

bool HasExtension(const fs::path& path, const char* extension)
{
    return strcasecmp(path.extension().string().c_str(), extension) == 0;
}

bool InTransitionsFolder(const std::string& path)
{
    return ContainsNoCase(ForwardSlashes(path.c_str()), FolderSetting(SaveSampleBase.SlideDirectory));
}

} // namespace

bool HasCompanionFile(const char* path, bool isEffectFile)
{
    if (!path || !*path)
        return false;
    const fs::path file(ForwardSlashes(path));
    if (!InTransitionsFolder(file.parent_path().string() + "/") ||
        !HasExtension(file, isEffectFile ? kEffectExtension : kVideoExtension))
        return false;
    fs::path companion = file;
    companion.replace_extension(isEffectFile ? kVideoExtension : kEffectExtension);
    std::error_code error;
    return fs::is_regular_file(companion, error);
}

bool FolderHasCompanionTransitions(const char* folder)
{
    if (!folder || !*folder || !InTransitionsFolder(WithTrailingSlash(ForwardSlashes(folder))))
        return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(ForwardSlashes(folder), error))
        if (!entry.is_directory(error) && HasExtension(entry.path(), kEffectExtension) &&
            HasCompanionFile(entry.path().c_str(), true))
            return true;
    return false;
}

bool IsStyleCfxFile(const char* path)
{
    if (!path || !HasExtension(fs::path(path), kEffectExtension))
        return false;
    const std::string file = ForwardSlashes(path);
    const bool inEffects = ContainsNoCase(file, FolderSetting(SaveSampleBase.IFXDirectory)) ||
                           ContainsNoCase(file, FolderSetting(SaveSampleBase.OverlayFXDirectory));
    return inEffects && !IsInStyleFolder(path);
}

void SetStyleWizardWindow(HWND window) { WizardWindow() = window; }

bool IsTimeCodeWindowVisible() { return WizardWindow() && ::IsWindowVisible(WizardWindow()); }

bool IsObjectInStyleScope(const PlayListEntry* object)
{
    if (!IsTimeCodeWindowVisible())
        return true;
    return object && (object->ple_StyleFlags & kInStyleRun) != 0;
}

bool SetRectValues(RECT* rect, LONG left, LONG top, LONG right, LONG bottom)
{
    if (!rect)
        return false;
    *rect = RECT{left, top, right, bottom};
    return true;
}
