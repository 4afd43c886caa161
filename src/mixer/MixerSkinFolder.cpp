/*
 * Resolves a skin name to a folder on disk, afresh on each call and with no state kept between
 * calls. A named skin counts only when its folder holds mixer.ini. The existence test and the
 * choice of folder share that one check, in which an empty string stands for "no such skin".
 */
#include "mixer/MixerSkinFolder.h"

#include "core/File.h"
#include "core/PathNames.h"
#include "core/ProgramVersion.h"

namespace {

// The skin the program ships below its bitmap folder.
constexpr const char* kOwnSkin = "mixer";

std::string SkinFolderOf(const char* skin)
{
    if (!skin || !IsPlainFileName(skin))
        return {};
    const std::string folder = FindPathIgnoringCase(GetMixerBitmapFolder(), skin);
    return PathExists(FindPathIgnoringCase(folder, "mixer.ini")) ? WithTrailingSlash(folder) : std::string();
}

} // namespace

std::string GetMixerBitmapFolder()
{
    const std::string programFolder = GetDirectoryString(GetProgramFilePath().c_str());
    const std::string beside = FindPathIgnoringCase(programFolder, "bitmaps");
    if (FolderExists(beside))
        return WithTrailingSlash(beside);
    return WithTrailingSlash(FindPathIgnoringCase(programFolder, "../bitmaps"));
}

int MixerSkinExists(const char* skin) { return SkinFolderOf(skin).empty() ? 0 : 1; }

std::string GetMixerSkinFolder(const char* skin)
{
    if (std::string folder = SkinFolderOf(skin); !folder.empty())
        return folder;
    // With no skin chosen, a bitmap folder without its own mixer.ini gives
    // the program's skin.
    const std::string bitmaps = GetMixerBitmapFolder();
    // Only an empty name reaches this fallback. A null name, or one whose skin is absent, gets the
    // bitmap folder even without a mixer.ini there.
    if (skin && !*skin && !PathExists(FindPathIgnoringCase(bitmaps, "mixer.ini")))
        if (std::string own = SkinFolderOf(kOwnSkin); !own.empty())
            return own;
    return bitmaps;
}
