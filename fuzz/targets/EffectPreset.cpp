// Effect preset ini files: every section of the input loaded into a
// compressor that carries a byte buffer, a float buffer and a text buffer, so
// the parameter keys, the hexadecimal lines, the compressed data and the
// text line are all read.
#include "FuzzInput.h"

#include "audiofx/AudioEffect.h"
#include "audiofx/EffectFactory.h"
#include "audiofx/EffectIniPresets.h"
#include "platform/profile/Profile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tev::fuzz::WriteScratchFile("input.ini", data, size);
    static std::vector<char> names(65536);
    GetPrivateProfileSectionNames(names.data(), DWORD(names.size()), path.c_str());
    AFXPlaySpec playSpec = MakeDefaultPlaySpec(48000);
    for (const std::string& section : tev::fuzz::SplitNulList(names.data(), names.size())) {
        CAudioEffect* effect = CreateAudioEffect(81, &playSpec, 0, nullptr);
        const uint8_t bytes[16] = {};
        const float floats[4] = {};
        effect->AddByteParameterBuffer(1, "bytes", bytes, sizeof bytes, 0);
        effect->AddFloatParameterBuffer(2, "floats", floats, 4, 0);
        effect->AddByteParameterBuffer(3, "text", bytes, 4, 0x8);
        (void)LoadPresetFromIni(effect, path.c_str(), section.c_str());
        effect->Release();
    }
    return 0;
}
