/*
 * Fills a 16-bit wave project's sample from a callback, one value per frame and channel. The
 * project is created first, its sample written through a VPointer, the pages flushed, and the file
 * finished before the project is deleted.
 */
#include "content/WaveWriting.h"

#include "audio/SamplePages.h"
#include "audio/VPointer.h"
#include "content/ContentSession.h"
#include "model/Projekt.h"
#include "model/Sample.h"

#include <cmath>
#include <filesystem>

bool WriteWaveFile(ContentSession& session, const std::string& folder, const std::string& name, int rate, int channels,
                   int64_t frames, const WaveValue& value)
{
    // MF_STEREO is the one channel flag set below, so just mono and stereo can be described.
    if (!session.Ready() || channels < 1 || channels > 2)
        return false;
    NewProjektParams params;
    params.Init();
    params.npp_Kind = PROJEKT_KIND_WAVE;
    params.nsp_MediaFlags = MF_FILE | MF_WAVEFILE | (channels == 2 ? MF_STEREO : 0);
    params.nsp_Bits = 16;
    params.nsp_Length = frames;
    params.npp_SampleRate = rate;
    params.npp_Name = name.c_str();
    params.npp_Folder = folder.c_str();
    ProjektInfo* project = CreateProjekt(&params, 0);
    SampleInfo* sample = project ? FirstEntry<SampleInfo>(&project->pi_SampleInfoList) : nullptr;
    if (!sample)
        return false;
    VPointer* out = CreateVPointerForSample(sample, 0, VP_WRITE | VP_OVERVIEW, __FILE__, __LINE__);
    // si_Size counts single values, not frames: in stereo, i = 5 is frame 2, channel 1.
    for (int64_t i = 0; i < sample->si_Size; ++i)
        WriteSampleFromFloat(out, float(std::lround(value(i / channels, int(i % channels)))));
    FreeVPointer(out, __FILE__, __LINE__);
    WriteAllPagesForProject(project);
    // The result is kept instead of returned here, so the project is still deleted and the side
    // files removed when finishing fails.
    const bool written = FinishWaveFile(project, sample, -1) == MMSYSERR_NOERROR;
    DeleteProjekt(project);
    // The sample project and peak file name this folder and the time they
    // were written; the loader makes its own beside the wave file.
    std::error_code error;
    for (const char* side : {".HDP", ".H0"})
        std::filesystem::remove(std::filesystem::path(folder) / std::filesystem::path(name).replace_extension(side),
                                error);
    return written;
}
