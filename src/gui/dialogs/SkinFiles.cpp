/*
 * Holds the active skin number and derives from it the names of skinned files. GetSkinFilePath
 * looks on the disk and falls back to the plain path, while BuildSkinFilePath builds the skinned
 * name without a fallback and can report whether it exists. The number of skins is found by
 * probing for background bitmaps on the first request and kept until it is forgotten.
 */
#include "gui/dialogs/SkinFiles.h"

#include "core/SpecialFolders.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace {

std::atomic<int> g_skinNumber{0};
std::atomic<int> g_skinCount{-1};

bool IsFile(const std::string& path)
{
    // With the error code, a path that cannot be examined gives false instead of an exception.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

} // namespace

void SetActiveSkinNumber(int number) { g_skinNumber.store(number); }

int GetActiveSkinNumber() { return g_skinNumber.load(); }

std::string GetSkinFilePath(const std::string& path)
{
    const int number = GetActiveSkinNumber();
    if (number == 0 || path.empty())
        return path;
    const std::filesystem::path file(path);
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_skin%02d", number);
    std::filesystem::path variant = file;
    variant.replace_filename(file.stem().string() + suffix + file.extension().string());
    std::error_code error;
    return std::filesystem::is_regular_file(variant, error) ? variant.string() : path;
}

bool BuildSkinFilePath(std::string& out, const char* name, bool useProgramFolder, bool mustExist)
{
    std::string file = name ? name : "";
    const int number = GetActiveSkinNumber();
    if (number != 0 && number != -1) {
        // Only the file's own name takes the suffix, before its extension.
        const size_t slash = file.find_last_of("\\/");
        const size_t dot = file.find_last_of('.');
        // A dot counts only behind the last slash: with skin 2, "a/b.bmp" becomes
        // "a/b_skin02.bmp", but "a.b/file" becomes "a.b/file_skin02".
        const size_t at = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? dot : file.size();
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "_skin%02d", number);
        file.insert(at, suffix);
    }
    const bool hasDrive = file.size() > 1 && (file[1] == ':' || file[0] == '/');
    if (useProgramFolder && !hasDrive) {
        char path[4096];
        const int length = GetProgramFilePath(path, file.c_str(), static_cast<int>(sizeof path));
        // A length that does not fit the buffer is a failure, and out then keeps its former value.
        if (length >= static_cast<int>(sizeof path))
            return false;
        file = path;
    }
    out = file;
    return !mustExist || IsFile(out);
}

bool SkinBackgroundExists(int number)
{
    char name[64];
    if (number >= 1)
        std::snprintf(name, sizeof name, "Bitmaps/MainFrameBkg_Skin%02d.BMP", number);
    else
        std::snprintf(name, sizeof name, "Bitmaps/MainFrameBkg.BMP");
    char path[4096];
    const int length = GetProgramFilePath(path, name, static_cast<int>(sizeof path));
    return length < static_cast<int>(sizeof path) && IsFile(path);
}

int CountSkins()
{
    if (g_skinCount.load() < 0) {
        int count = 0;
        // Gaps in the numbering do no harm: backgrounds for 0, 1 and 5 give 3, which is a count
        // and not the highest number.
        for (int n = 0; n < 20; ++n)
            count += SkinBackgroundExists(n);
        g_skinCount.store(count);
    }
    return g_skinCount.load();
}

void ForgetSkinCount() { g_skinCount.store(-1); }
