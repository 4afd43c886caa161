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

} // namespace

ProjektInfo* MakeSampleSection(ProjektInfo*, PlayListEntry* object, int64_t position, int64_t length)
{
    if (!object || !object->ple_PI || length <= 0 || position < object->ple_StartSample ||
        position + length > object->ple_EndSample)
        return nullptr;
    const std::string folder = NoiseSampleFolder() + "Work";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    ProjektInfo* section = CreateWaveProjectLike(object->ple_PI, static_cast<int32_t>(length), "AnalysisSection",
                                                 folder.c_str(), true);
    if (section)
        CopyTracksRange(object->ple_PI, section, position, length, 0, 0);
    return section;
}

bool AnalyseSectionSpectrum(ProjektInfo* section, float* target, int32_t count)
{
    if (!section || !target)
        return false;
    CDspDynamicsOld analysis(nullptr);
    analysis.StartAnalysis();
    analysis.AnalyseSample(section, kSectionAnalysis, count);
    const float* spectrum = analysis.Engine()->m_pParamSet->GetDenoiserBufferById(13, count);
    if (!spectrum)
        return false;
    std::copy_n(spectrum, count, target);
    return true;
}
