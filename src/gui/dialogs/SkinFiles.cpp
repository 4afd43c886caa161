#include "gui/dialogs/SkinFiles.h"

#include <atomic>
#include <cstdio>
#include <filesystem>

namespace {

std::atomic<int> g_skinNumber{0};

} // namespace

void SetSelectedSkinNumber(int number) { g_skinNumber.store(number); }

int GetSelectedSkinNumber() { return g_skinNumber.load(); }

std::string GetSkinFilePath(const std::string& path)
{
    const int number = GetSelectedSkinNumber();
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
