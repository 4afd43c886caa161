#include "mainframe/PictureExport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

std::string ProposePictureFileName(const std::string& sourcePath)
{
    const fs::path source(sourcePath);
    const fs::path folder = source.parent_path();
    const std::string title = source.stem().string();
    for (long n = 1;; ++n) {
        const std::string base = title + "_" + std::to_string(n);
        std::error_code error;
        if (!fs::exists(folder / (base + ".jpg"), error) && !fs::exists(folder / (base + ".jpx"), error))
            return (folder / (base + ".jpg")).string();
    }
}

SIZE RotatedPictureSize(int width, int height, double degrees)
{
    if (std::fabs(degrees) < 0.000001)
        return {width, height};
    const double angle = degrees * M_PI / 180.0;
    const double c = std::fabs(std::cos(angle)), s = std::fabs(std::sin(angle));
    const double boxWidth = width * c + height * s, boxHeight = width * s + height * c;
    const double scale = std::max(width, height) / std::max(boxWidth, boxHeight);
    int w = static_cast<int>(std::lround(boxWidth * scale));
    const int h = static_cast<int>(std::lround(boxHeight * scale));
    w = (w + 3) / 4 * 4;
    return {w, h};
}
