#include "content/FilterPresetSet.h"

#include "platform/profile/Profile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>

namespace {

constexpr char kSection[] = "FFT-Filter-Parameter";

// A slope of `slope` dB per octave below the corner (above it when
// negative), no more than `floorDb` deep.
double Edge(double hz, double corner, double slope, double floorDb)
{
    const double octaves = std::log2(std::max(hz, 1.0) / corner);
    return std::max(std::min(0.0, octaves * slope), floorDb);
}

// A bell of `gainDb` at `centre`, `octaves` wide at half its height.
double Bell(double hz, double centre, double octaves, double gainDb)
{
    const double distance = std::log2(std::max(hz, 1.0) / centre) / (octaves / 2);
    return gainDb * std::exp(-0.693 * distance * distance);
}

double FromDb(double db) { return std::pow(10.0, db / 20); }

// The settings beside the curve: the filter's own defaults, marked as the
// program's and not the user's, so that no one deletes them by mistake.
bool WriteSettings(const std::string& path)
{
    const std::pair<const char*, const char*> keys[] = {
        {"UserSaved", "0"}, {"SpectralSim", "0"}, {"Mix", "20.000000"}, {"Vol2old", "1.000000"}, {"BypFilter", "0"},
    };
    for (const auto& [key, value] : keys)
        if (!WritePrivateProfileString(kSection, key, value, path.c_str()))
            return false;
    return true;
}

bool WriteCurve(const std::string& path, FilterShape shape)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < kFilterCurveValues; ++i) {
        const auto bits = std::bit_cast<uint32_t>(float(FilterGain(shape, i * kFilterBinHz)));
        const char bytes[4] = {char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
        out.write(bytes, 4);
    }
    return bool(out.flush());
}

} // namespace

double FilterGain(FilterShape shape, double hz)
{
    switch (shape) {
    case FilterShape::LowCut: return FromDb(Edge(hz, 100, 24, -48));
    case FilterShape::HighCut: return FromDb(Edge(hz, 8000, -24, -48));
    case FilterShape::Voice: return FromDb(Edge(hz, 120, 18, -36) + Bell(hz, 2500, 2, 5));
    case FilterShape::Telephone: return FromDb(Edge(hz, 300, 36, -48) + Edge(hz, 3400, -36, -48));
    case FilterShape::LessBoom: return FromDb(Bell(hz, 250, 1.5, -8));
    }
    return 1.0;
}

bool WriteFilterPresets(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string names = (std::filesystem::path(folder) / "translation.ini").string();
    for (const FilterPresetLook& preset : kShippedFilterPresets) {
        const std::string path = (std::filesystem::path(folder) / preset.file).string() + ".frf";
        if (!WriteSettings(path) || !WriteCurve(path + "x", preset.shape) ||
            !WritePrivateProfileString(preset.file, "name", preset.name, names.c_str()))
            return false;
    }
    return true;
}
