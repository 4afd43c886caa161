// A transition preset (".TRP") dropped on the first of three pictures of a
// movie: the input is the file. The transition it lays is saved as a preset
// of its own, as the object menu saves one, and that file dropped on the
// second picture.
#include "FuzzInput.h"
#include "LoaderSetting.h"
#include "ProgramSetting.h"

#include "editing/TransitionPresets.h"
#include "tests/support/ArrangementBuilder.h"

#include <filesystem>

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kPictureSamples = 4 * kRate;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tev::fuzz::StartProgram();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string dropped = tev::fuzz::WriteScratchFile("dropped.TRP", data, size);
    const std::string saved = (tev::fuzz::Scratch() / "saved.TRP").string();
    {
        ArrangementBuilder movie(4);
        movie.vip->pi_Periods = kRate;
        movie.vip->pi_FrameRate = 25;
        PlayListEntry* pictures[3];
        for (int i = 0; i < 3; ++i)
            pictures[i] = movie.Add(0, i * kPictureSamples, (i + 1) * kPictureSamples, MF_PICTURE);
        int32_t length = 0;
        if (ApplyTransitionPresetFile(pictures[0], dropped.c_str(), &length) &&
            SaveTransitionFile(movie.vip, pictures[0], saved.c_str()))
            (void)ApplyTransitionPresetFile(pictures[1], saved.c_str(), &length);
    }
    tev::fuzz::CloseAllProjects();
    std::error_code ec;
    std::filesystem::remove(saved, ec);
    return 0;
}
