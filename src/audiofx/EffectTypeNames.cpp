/*
 * Maps an effect type number to an English name by searching fixed tables from front to back. The
 * table of numbered names is asked first when the caller wants instances told apart, and the
 * general table answers for the rest. The names are string literals that live as long as the
 * program, so a caller may keep the pointer and must not free it. The tables are constant, so
 * lookups share no changing state and need no order of calls.
 */
#include "audiofx/EffectTypeNames.h"

#include <cstddef>

namespace {

// Names are not unique and cannot be turned back into a type: 200, 350 and 360 are all "Denoiser",
// and 22 and 24 differ only in case.
struct TypeName {
    int type;
    const char* name;
};

// clang-format off
constexpr TypeName kNames[] = {
    {0, "Audio Effect"}, {1, "Audio Effect Chain"}, {3, "no effect"}, {5, "Sample Effect"},
    {15, "short to float converter"}, {17, "mono to stereo converter"},
    {22, "Reverb"}, {24, "reverb"}, {25, "medium"}, {26, "long"}, {27, "short"}, {28, "huge"}, {29, "dark"},
    {30, "metallic"},
    {41, "Echo/Delay"}, {42, "Echo with Feedback"}, {43, "Robotize"}, {44, "Medium"}, {45, "Long"},
    {46, "no echo"}, {47, "1/8 delay"}, {48, "1/4 delay"}, {49, "1/2 delay"}, {50, "normal"}, {51, "metallic"},
    {52, "One Delay"}, {53, "one delay"}, {54, "MultiTap"}, {55, "multi tap"},
    {61, "Distortion"}, {62, "no distortion"}, {63, "soft"}, {64, "medium"}, {65, "hard"}, {66, "warm"},
    {67, "sweep"},
    {81, "Compressor"}, {82, "AnalogCompressor"}, {83, "Synchrones Gate"}, {84, "no compressor"},
    {85, "normal"}, {86, "hard"}, {87, "soft"}, {88, "leveler"}, {89, "Expander"}, {90, "Limiter"},
    {91, "Limiter100"}, {92, "limiter max"}, {93, "limiter"}, {94, "Gate"}, {95, "gate"},
    {101, "Graph EQ"}, {102, "Param EQ"}, {121, "parametric EQ"}, {122, "filter none"}, {123, "filter wah"},
    {124, "low cut"}, {125, "high cut"}, {126, "mid boost"}, {127, "high boost"},
    {141, "tempo-pitch"}, {148, "tempo-pitch"}, {149, "resample"}, {150, "Tempo-Pitch/Resample"},
    {151, "tempo-pitch multi"}, {155, "Pitch Shifter"}, {156, "Invisible Resample"},
    {157, "Advanced Pitch Shifter"}, {158, "Elastic Audio"},
    {171, "Stereo Enhancer"}, {172, "Karaoke"}, {190, "Analyzer"}, {191, "Object Volume"},
    {193, "Declipper"}, {194, "DeclickerDecrackler"},
    {200, "Denoiser"}, {350, "Denoiser"}, {360, "Denoiser"},
    {201, "Dehisser"}, {351, "Dehisser"}, {361, "Dehisser"},
    {202, "FFT Filter"}, {352, "FFT Filter"}, {362, "FFT Filter"},
    {203, "Denoiser/Dehisser/FFT Filter"}, {353, "Denoiser/Dehisser/FFT Filter"},
    {363, "Denoiser/Dehisser/FFT Filter"},
    {210, "Declicker/Decrackler"}, {212, "Declicker"}, {222, "Decrackler"},
    {234, "Multiband Dynamics"}, {235, "MB Stereo Enhancer"}, {236, "Dynamics"},
    {237, "Advanced Dynamics"}, {400, "Advanced Dynamics"}, {401, "Advanced Dynamics"},
    {238, "Multiband Dynamics (MM)"}, {239, "Brilliance Enhancer"}, {240, "Room Simulation"},
    {241, "Amp Simulation"}, {242, "Vocoder"}, {243, "SpectrInt"}, {244, "ZQ3DEffect"},
    {245, "Headphone Surround"},
    {300, "TevWrapper"}, {301, "TevWrapperFX"}, {302, "TevWrapperEq"}, {303, "TevWrapperDist"},
    {304, "TevWrapperVolume"}, {305, "TevWrapperDxPre"}, {306, "TevWrapperDxPost"}, {307, "TevWrapperOldDyn"},
    {308, "TevWrapperPan"}, {309, "TevWrapperDelay"}, {310, "TevWrapperGain"}, {311, "TevWrapperAuxPre"},
    {312, "TevWrapperAuxPost"},
};

// Each type here also has an entry in kNames, which answers when no numbers are wanted: 350 is
// "Denoiser 2" here and "Denoiser" there. A type entered only here would be unknown to callers
// that pass false.
constexpr TypeName kNumbered[] = {
    {200, "Denoiser 1"}, {350, "Denoiser 2"}, {360, "Denoiser 3"},
    {201, "Dehisser 1"}, {351, "Dehisser 2"}, {361, "Dehisser 3"},
    {202, "FFT Filter 1"}, {352, "FFT Filter 2"}, {362, "FFT Filter 3"},
    {203, "Den/Deh/Fft 1"}, {353, "Den/Deh/Fft 2"}, {363, "Den/Deh/Fft 3"},
    {237, "Adv.Dynamics 1"}, {400, "Adv.Dynamics 2"}, {401, "Adv.Dynamics 3"},
};
// clang-format on

template <size_t N>
const char* Find(const TypeName (&table)[N], int type)
{
    // The first entry wins, so a second one for the same type would never be found. Type numbers
    // have gaps (2 and 4 have no entry) and cannot serve as an index.
    for (const TypeName& t : table)
        if (t.type == type)
            return t.name;
    return nullptr;
}

} // namespace

const char* GetAudioEffectTypeName(int type, bool numbered)
{
    // A miss here is not final: 101 has no numbered name and falls through to "Graph EQ".
    if (numbered)
        if (const char* name = Find(kNumbered, type))
            return name;
    const char* name = Find(kNames, type);
    return name ? name : "unknown Effect ID";
}
