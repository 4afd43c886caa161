/*
 * Builds the folder paths of effect presets and turns a preset file into the text shown for it.
 * GetEffectPresetName settles which path to use and hands it to GetPresetFileDisplayName, which
 * looks the file's title up in a translation.ini through ReadName. When no translation is found
 * the title itself is shown; a missing file name or title leads to the None or User text. Folders
 * are joined and compared with a trailing separator, because the prefix tests and the joins depend
 * on it.
 */
#include "audio/PresetNames.h"

#include "core/ConfigurationManager.h"
#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "core/StringTable.h"
#include "platform/profile/Profile.h"

#include <filesystem>
#include <strings.h>

namespace {

constexpr const char* kTreeName = "fx-preset/";

std::string WithSeparator(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The prefixes passed here end in a separator, so "/data/" does not match "/data2/"; an empty
// prefix matches nothing.
bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix)
{
    return !prefix.empty() && text.size() >= prefix.size() &&
           strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

// The value "name" of the section in an ini file; false when the file cannot be read.
bool ReadName(const std::string& ini, const std::string& section, std::string& name)
{
    if (!std::filesystem::is_regular_file(ini))
        return false;
    char buffer[260] = "";
    // An absent section or key leaves the name empty and still returns true; a text over 259
    // characters is cut.
    GetPrivateProfileString(section.c_str(), "name", "", buffer, sizeof buffer, ini.c_str());
    name = buffer;
    return true;
}

std::string TextOr(unsigned id, const char* fallback)
{
    const char* text = FindStringTableText(id);
    return text ? text : fallback;
}

} // namespace

std::string GetFxPresetFolder(const char* effectFolder)
{
    std::string folder = WithSeparator(GetContentFilePath("", 0));
    AppendFxPresetFolder(folder, effectFolder);
    return folder;
}

// "/data" and "/reverb" give "/data/fx-preset/reverb/"; a null or empty sub-folder gives the root
// of the tree.
void AppendFxPresetFolder(std::string& folder, const char* effectFolder)
{
    folder = WithSeparator(WithSeparator(folder) + kTreeName);
    std::string sub = effectFolder ? effectFolder : "";
    while (!sub.empty() && sub.front() == '/')
        sub.erase(0, 1);
    if (!sub.empty())
        folder = WithSeparator(folder + sub);
}

std::string GetPresetFileDisplayName(const char* presetPath, const char* defaultText, bool useFileName)
{
    const std::string fallback = defaultText ? defaultText : "";
    if (!presetPath || !*presetPath)
        return fallback;
    const std::string folder = WithSeparator(GetDirectoryString(presetPath));
    const std::string content = WithSeparator(GetContentFilePath("", 0));
    const bool known = StartsWithIgnoringCase(folder, WithSeparator(GetConfigurationManager()->GetProgramFolder())) ||
                       StartsWithIgnoringCase(folder, content) ||
                       StartsWithIgnoringCase(folder, WithSeparator(GetUserDataFilePath("", 0)));
    if (!known)
        return fallback;
    char title[256] = "";
    SplitPathComponents(presetPath, nullptr, nullptr, title, nullptr);
    const std::string section = useFileName ? title : fallback;
    std::string name;
    // The root's ini is read only when the preset's own folder has none. An ini there that lacks
    // the section ends the search, and the default text is used.
    if (!ReadName(folder + "translation.ini", section, name)) {
        const std::string tree = content + kTreeName;
        if (StartsWithIgnoringCase(folder, tree))
            ReadName(tree + "translation.ini", section, name);
    }
    return name.empty() ? fallback : name;
}

std::string GetEffectPresetName(const char* presetPath, const char* effectFolder, bool noneText, bool defaultFolder)
{
    std::string name;
    const std::string fileName = presetPath ? GetFileNameString(presetPath) : std::string();
    if (!fileName.empty()) {
        const std::string folder = GetDirectoryString(presetPath);
        // A bare file name has no folder to search for a translation, so it is placed in the
        // effect's preset folder.
        const std::string path = defaultFolder || folder.empty() ? GetFxPresetFolder(effectFolder) + fileName
                                                                 : std::string(presetPath);
        char title[256] = "";
        SplitPathComponents(path.c_str(), nullptr, nullptr, title, nullptr);
        name = GetPresetFileDisplayName(path.c_str(), title, true);
    }
    if (name.empty())
        name = noneText ? TextOr(4702, "None") : TextOr(2945, "User");
    return name;
}
