// An FFT-filter preset loaded as the filter's "load preset" command does:
// the input holds the ".frf" profile file, then after "--curve--\n" the
// bytes of its ".frfx" curve. A block of stereo sound then runs through the
// compound the filter belongs to, with the preset's values in effect.
#include "FuzzInput.h"

#include "restoration/FilterPresets.h"
#include "tests/restoration/CompoundStage.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto [frf, curve] = tev::fuzz::SplitInput(data, size, "--curve--\n");
    const std::string path = tev::fuzz::WriteScratchFile("preset.frf", frf);
    tev::fuzz::WriteScratchFile("preset.frfx", curve);
    CompoundStage stage;
    stage.Engine().m_pStatus->bFilterMode = 1;
    stage.Filter()->SwitchOn(true);
    stage.Parameters().SetOwnerEffect(stage.Filter());
    if (LoadFilterPreset(stage.Engine(), path.c_str())) {
        // 4096 frames of a sine in two float channels (format 7).
        std::vector<float> block(2 * 4096);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.5f * std::sin(0.05f * float(i / 2));
        stage.Process(block.data(), int32_t(block.size()), 7);
    }
    return 0;
}
