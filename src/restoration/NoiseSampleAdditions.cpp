/*
 * Stores a handful of denoiser parameters in a small profile file beside a noise sample and loads
 * them again. One key table drives both directions, so an entry added there is written and read
 * without further code.
 */
#include "restoration/NoiseSampleAdditions.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/VirtualAudioEffect.h"
#include "import/WaveProjects.h"

#include "core/PathNames.h"

#include "platform/profile/Profile.h"

#include <cstdio>
#include <filesystem>

namespace {

// Writing and reading share this section name; changing it would hide the values in existing
// files.
constexpr char kAdditionsSection[] = "NoiseSampleAdditions";

struct AdditionKey {
    const char* key;
    int32_t id;       // the denoiser parameter
    const char* form; // "%d": the value truncated to an integer
};
constexpr AdditionKey kAdditionKeys[] = {
    {"NoiseLevel", 0, "%3.1f"},       {"NoiseReduction", 1, "%3.1f"},      {"HumNoiseRatio", 28, "%3.1f"},
    {"CamcorderNoiseFlag", 26, "%d"}, {"LanguageOptimizedFlag", 27, "%d"},
};

} // namespace

void WriteNoiseSampleAdditionsFile(CAudioEffect& denoiser, const std::string& path)
{
    for (const AdditionKey& k : kAdditionKeys) {
        const float value = denoiser.GetParameterValueById(k.id);
        char text[64];
        // The form decides the argument type, because snprintf needs an int for "%d" and a double
        // for "%3.1f". A value of 12.34 is written as "12.3", a flag of 1.0 as "1".
        if (k.form[1] == 'd')
            std::snprintf(text, sizeof text, k.form, static_cast<int>(value));
        else
            std::snprintf(text, sizeof text, k.form, static_cast<double>(value));
        WritePrivateProfileString(kAdditionsSection, k.key, text, path.c_str());
    }
}

bool ReadNoiseSampleAdditionsFile(CAudioEffect& denoiser, const std::string& path)
{
    // Without a file the denoiser keeps its parameters; in an existing file, a missing key sets
    // its parameter to 0.
    if (!std::filesystem::exists(path))
        return false;
    for (const AdditionKey& k : kAdditionKeys) {
        const auto value = static_cast<int>(GetPrivateProfileInt(kAdditionsSection, k.key, 0, path.c_str()));
        denoiser.SetParameterValueById(k.id, static_cast<float>(value), true);
    }
    return true;
}

void WriteNoiseSampleAdditions(CAudioEffect* denoiser)
{
    auto* named = dynamic_cast<CVirtualDenoiser*>(denoiser);
    // A null denoiser also ends here, as the cast then yields null.
    if (!named || !IsDenoiserType(denoiser->GetEffectType()))
        return;
    char name[kNoisePrintNameBytes] = {};
    named->SpecialCommand(kDenoiserNoiseSampleName, name);
    // The name comes from movie files: only a plain name stays in the folder.
    if (!IsPlainFileName(name))
        return;
    WriteNoiseSampleAdditionsFile(*denoiser, NoiseSampleFolder() + name + ".nsa");
}
