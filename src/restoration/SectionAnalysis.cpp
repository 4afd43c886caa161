#include "restoration/SectionAnalysis.h"

#include "restoration/DspDynamicsOld.h"
#include "restoration/DspParameterSet.h"

#include "editing/SampleCopy.h"
#include "import/WaveProjects.h"

#include "model/records/ModelRecords.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

// The analysis mode of a section: the long averaged spectrum.
constexpr int32_t kSectionAnalysis = 3;
constexpr int32_t kSpectrumSet = 13;

} // namespace

ProjektInfo* CreateSampleFromObjectRange(PlayListEntry* object, int64_t start, int64_t length)
{
    if (!object || !object->ple_PI || length <= 0 || start < object->ple_StartSample ||
        start + length > object->ple_EndSample)
        return nullptr;
    // A section of its own name: a noise sample made here would replace the
    // denoiser's grabbed one, which its panel still holds.
    const std::string folder = NoiseSampleFolder() + "Work";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ProjektInfo* section = CreateWaveProjectLike(object->ple_PI, static_cast<int32_t>(length), "AnalysisSection",
                                                 folder.c_str(), true);
    if (section)
        CopyTracksRange(object->ple_PI, section, start, length, 0, 0);
    return section;
}

bool ReadDspParameterSet(ProjektInfo* project, float* destination, int32_t n)
{
    if (!project || !destination)
        return false;
    CDspDynamicsOld analysis(nullptr);
    analysis.StartAnalysis();
    analysis.AnalyseSample(project, kSectionAnalysis, n);
    const float* values = analysis.Engine()->m_pParamSet->GetDenoiserBufferById(kSpectrumSet, n);
    if (!values)
        return false;
    std::copy_n(values, n, destination);
    return true;
}
