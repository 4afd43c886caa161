// The denoiser panel's saving of noise samples: the temporary sample under
// a name the user gives, and the sample in use as the default print with
// its additions.
#include "restoration/DenoiserPanel.h"

#include "restoration/NoiseSampleAdditions.h"

#include "editing/WaveProjektSize.h"
#include "import/WaveProjects.h"
#include "projectfiles/MediaProjects.h"

#include "audiofx/VirtualAudioEffect.h"
#include "core/File.h"
#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "model/Projekt.h"
#include "model/Sample.h"
#include "model/records/ModelRecords.h"

#include <string>
#include <vector>

namespace {

// "The default noise sample cannot be written."
constexpr UINT kDefaultNotWritten = 2072;
constexpr char kPrivatePrintName[] = "PrivateNoisePrintSample.hdp";

// The loaded projects of the default print (its ".HDP" and its ".wav").
std::vector<ProjektInfo*> DefaultPrintProjects()
{
    std::vector<ProjektInfo*> projects;
    for (const char* extension : {".HDP", ".wav"})
        if (ProjektInfo* p = FindWaveProjektBySourceName((NoiseSampleFolder() + "Default" + extension).c_str(),
                                                         nullptr))
            projects.push_back(p);
    return projects;
}

// Saves a copy of the sample at the path, its first sample locked while it
// is written; true when the copy holds audio data.
bool SaveSampleCopy(ProjektInfo* sample, const std::string& path)
{
    SampleInfo* first = FirstEntry<SampleInfo>(&sample->pi_SampleInfoList);
    if (first)
        LockSample(first);
    ProjektInfo* copy = nullptr;
    const bool saved = SaveWaveProjektCopyAs(sample, path.c_str(), &copy) == 1;
    if (first)
        UnLockSample(first);
    if (copy && copy != sample) {
        // The print stays in the folder after the copy is closed.
        copy->pi_Flags |= PI_FLAG_KEEP_FILES;
        CloseProjekt(copy);
    }
    return saved && (sample->pi_MediaFlags & MF_FILE);
}

} // namespace

void CDSP1::SavePrivateNoisePrint()
{
    if (!m_pTempNoiseSample)
        return;
    // Saved beside the other prints, so that the list offers it.
    (void)SaveSampleCopy(m_pTempNoiseSample, NoiseSampleFolder() + kPrivatePrintName);
    ActivateProjektWindow(m_pProject);
    m_NoisePrintList.SetCurSel(kNoisePrintListId, -1);
    ScanNoisePrintFiles(nullptr);
}

int CDSP1::SaveDefaultNoisePrint(CAudioEffect* denoiser)
{
    ProjektInfo* sample = m_pNoiseSample;
    if (!sample)
        return 0;
    const std::string path = NoiseSampleFolder() + "Default.HDP";
    if (ConfirmOverwriteFile(path.c_str()))
        return 0;
    bool saved = false;
    bool written = false;
    bool inUse = false;
    for (ProjektInfo* p : DefaultPrintProjects())
        if (p == sample)
            inUse = true;
        else
            CloseProjekt(p);
    if (!inUse) {
        saved = SaveSampleCopy(sample, path);
        for (ProjektInfo* p : DefaultPrintProjects())
            CloseProjekt(p);
        if (saved && dynamic_cast<CVirtualDenoiser*>(denoiser)) {
            WriteNoiseSampleAdditionsFile(*denoiser, NoiseSampleFolder() + "Default.nsa");
            written = true;
        }
    }
    if (!saved)
        ShowMessageId(kDefaultNotWritten, MB_OK);
    ActivateProjektWindow(m_pProject);
    m_NoisePrintList.SetCurSel(kNoisePrintListId, -1);
    if (!saved)
        return 0;
    ScanNoisePrintFiles("Default");
    SelectDefaultNoisePrint();
    return written ? 1 : 0;
}
