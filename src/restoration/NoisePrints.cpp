// The list of noise prints of the denoiser panel and the settings of the
// denoiser it switches.
#include "restoration/DenoiserPanel.h"

#include "restoration/DspDynamicsOld.h"
#include "restoration/DspParameterSet.h"
#include "restoration/EngineBuffers.h"
#include "restoration/NoisePrintLearning.h"

#include "core/PathNames.h"
#include "core/SpecialFolders.h"
#include "import/WaveProjects.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr char kSkippedPrint[] = "NoiseSample"; // the grab's own project
// The denoiser parameter that records the FFT length of the kept print.
constexpr int32_t kNoisePrintFFTSizeId = 40;

bool IsLearned(const char* name) { return !std::strcmp(name, kLearnedPrint) || !std::strcmp(name, kLearnedPrintOther); }
bool IsUserPrint(const std::string& name) { return name.find("_User") != std::string::npos; }

// The base names of the print files in the folder, sorted so the list
// does not depend on the order the file system gives them in.
std::vector<std::string> PrintFileNames()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(NoiseSampleFolder(), error))
        if (entry.is_regular_file(error) && EndsWithExtension(entry.path().string(), ".wav"))
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The prints shipped in the content's "NoiseSample" folder that the user's
// print folder lacks, copied there to be listed and loaded like the user's
// own; one the user has of the same name stays as it is.
void CopyShippedPrints()
{
    const std::string shipped = GetContentFilePath("NoiseSample", 0);
    const std::filesystem::path folder = NoiseSampleFolder();
    std::error_code error;
    if (shipped.empty() || folder.empty() || std::filesystem::equivalent(shipped, folder, error))
        return;
    for (const auto& entry : std::filesystem::directory_iterator(shipped, error)) {
        if (!entry.is_regular_file(error) || !EndsWithExtension(entry.path().string(), ".wav"))
            continue;
        std::filesystem::create_directories(folder, error);
        std::filesystem::copy_file(entry.path(), folder / entry.path().filename(),
                                   std::filesystem::copy_options::skip_existing, error);
    }
}

// The index after the learned print's entry; 0 without one.
int AfterLearnedEntry(CComboBoxList& list)
{
    for (const char* learned : {kLearnedPrint, kLearnedPrintOther})
        if (const int i = list.FindStringExact(kNoisePrintListId, -1, learned); i >= 0)
            return i + 1;
    return 0;
}

} // namespace

int NoisePrintFileExists(const char* name)
{
    const std::vector<std::string> names = PrintFileNames();
    return name && std::find(names.begin(), names.end(), name) != names.end() ? 1 : 0;
}

bool CDSP1::ScanNoisePrintFiles(const char* name)
{
    CopyShippedPrints();
    CComboBoxList& list = m_NoisePrintList;
    int insertAt = AfterLearnedEntry(list);
    bool hasDefault = false;
    for (const std::string& found : PrintFileNames()) {
        if (name && strcasecmp(found.c_str(), name) != 0)
            continue;
        hasDefault = hasDefault || found == "Default";
        if (found == kSkippedPrint)
            continue;
        if (list.FindStringExact(kNoisePrintListId, -1, found.c_str()) >= 0) {
            insertAt += IsUserPrint(found) ? 1 : 0;
        } else if (IsUserPrint(found)) {
            list.InsertString(kNoisePrintListId, insertAt++, found.c_str());
        } else {
            list.AddString(kNoisePrintListId, found.c_str());
        }
    }
    return hasDefault;
}

void CDSP1::AddNoisePrintEntry(const char* name, int listId, int32_t* selection)
{
    CComboBoxList& list = m_NoisePrintList;
    if (!std::strcmp(name, kLearnedPrint))
        list.DeleteString(listId, kLearnedPrintOther);
    else if (!std::strcmp(name, kLearnedPrintOther))
        list.DeleteString(listId, kLearnedPrint);
    if (list.FindStringExact(listId, -1, name) < 0 && std::strcmp(name, kTemporaryNoiseSample) != 0) {
        if (IsLearned(name))
            list.InsertString(listId, 0, name);
        else if (!IsUserPrint(name))
            list.AddString(listId, name);
        else
            list.InsertString(listId, AfterLearnedEntry(list), name);
    }
    SelectNoisePrintEntry(name, listId, selection);
}

void CDSP1::SelectNoisePrintEntry(const char* name, int listId, int32_t* selection)
{
    const int index = m_NoisePrintList.FindStringExact(listId, -1, name);
    if (index < 0)
        return;
    m_NoisePrintList.SetCurSel(listId, index);
    *selection = index;
}

void CDSP1::SetNoisePrintEntry(const char* name)
{
    const char* entry = name ? name : kLearnedPrint;
    AddNoisePrintEntry(entry, kNoisePrintListId, &m_nNoisePrintSel);
    m_pEngine->m_pParamSet->SetNoisePrintName("NoisePrintName", entry);
}

bool CDSP1::SelectDefaultNoisePrint()
{
    if (m_NoisePrintList.FindStringExact(kNoisePrintListId, -1, "Default") < 0)
        return false;
    SelectNoisePrintEntry("Default", kNoisePrintListId, &m_nNoisePrintSel);
    OnNoisePrintSelected();
    return true;
}

void CDSP1::SetDenoiserEnabled(bool on) { m_pEngine->m_pParamSet->SetDenoiserParam("bypflag", on ? 0.0f : 1.0f); }

bool CDSP1::IsInverted() const { return m_pEngine->m_pParamSet->GetDenoiserParam("inversflag") != 0; }

void CDSP1::LearnNoisePrintFromProject(ProjektInfo* project)
{
    CFFTMBFX& e = *m_pEngine;
    // The channel passes learn the marked range: a print file or a grab
    // has none, and its whole length is the noise.
    if (project && project->RangeInfo.ri_Right <= project->RangeInfo.ri_Left) {
        project->RangeInfo.ri_Left = 0;
        project->RangeInfo.ri_Right = project->pi_Size;
    }
    {
        CDspDynamicsOld analysis(e.m_pDenoiserEffect);
        analysis.StartAnalysis();
        analysis.AnalyseSample(project, 0, e.m_pFFTParams->m_nFFTLen);
    }
    FreeWorkingCurve(e);
    AllocWorkingCurve(e);
    // A mono stream denoises against the engine's own reference, not the
    // channel prints: it gets the learned print as well.
    AverageNoisePrintChannels(e);
    ApplyAmpFaktorToCurve();
}

void CDSP1::TakeNoisePrintBackup(ProjektInfo* project)
{
    if (project)
        LearnNoisePrintFromProject(project);
    CFFTMBFX& e = *m_pEngine;
    CDspParameterSet& set = *e.m_pParamSet;
    set.SetDenoiserParamById(kNoisePrintFFTSizeId, float(e.m_pFFTParams->m_nFFTLen), false);
    set.SetDenoiserParam("SpektrMinBackup", set.GetDenoiserParam("SpektrMin"));
    set.SetDenoiserParam("SpektrMaxBackup", set.GetDenoiserParam("SpektrMax"));
    for (int32_t id = 11; id <= 13; ++id)
        CopyPrintBuffer(e, id, id + 3);
}

void CDSP1::RestoreNoisePrint()
{
    CFFTMBFX& e = *m_pEngine;
    CDspParameterSet& set = *e.m_pParamSet;
    set.SetDenoiserParam("SpektrMin", set.GetDenoiserParam("SpektrMinBackup"));
    set.SetDenoiserParam("SpektrMax", set.GetDenoiserParam("SpektrMaxBackup"));
    CopyPrintBuffer(e, 16, 13);
}
