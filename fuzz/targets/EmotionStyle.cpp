// The emotion styles as the emotion dialog scans them: the input is a
// "style.inf" in a folder of the style folder, beside a sound style. Every
// emotion of each style found gives its length limits at the lowest, a
// usual and the highest rate an arrangement runs at.
#include "FuzzInput.h"

#include "model/records/ModelRecords.h"
#include "music/EmotionStyles.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path& StyleFolder()
{
    static const fs::path folder = tev::fuzz::Scratch() / "emotions";
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const char* style : {"Sound", "Fuzzed"})
        fs::create_directories(StyleFolder() / style);
    tev::fuzz::WriteFileBytes(StyleFolder() / "Sound" / "style.inf",
                              "[Speed]\nBPM=120\n[Names]\nStyle=Sound\nEmotion1=Calm\nEmotion1_min=16\n"
                              "Emotion1_max=32\n[Paths]\nVIPFile=sound.vip\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tev::fuzz::WriteFileBytes(StyleFolder() / "Fuzzed" / "style.inf",
                              std::string_view(reinterpret_cast<const char*>(data), size));
    EmotionStyleList list;
    list.SetLanguageIndex(5);
    list.ScanStyles(StyleFolder().c_str());
    if (list.Styles().empty())
        std::abort(); // the sound style went with the fuzzed one
    for (const SECAStyleInfo* style : list.Styles())
        for (int emotion = 0; emotion < kStyleEmotions; ++emotion)
            for (int32_t rate : {kMinProjectSampleRate, 44100, kMaxProjectSampleRate}) {
                int32_t min = 0, max = 0;
                StyleEmotionLengthLimits(*style, emotion, rate, &min, &max);
            }
    list.FreeStyles();
    return 0;
}
