/*
 * Checks the byte limit, resizes the samples of a wave project and only then stores the new length
 * and marks the data as changed.
 */
#include "model/ProjectSampleLength.h"

#include "model/Sample.h"
#include "model/records/ModelRecords.h"

bool SetProjectSampleLength(ProjektInfo* project, int64_t samples)
{
    const int32_t previous = project->pi_Size;
    double frameBytes = 0;
    // The first track's format stands for all: 2 bytes, 2 channels and 3 tracks make 12 bytes a
    // frame. A project without tracks passes the limit with 0 bytes.
    for (SampleInfo* first : TracksOf(project)) {
        frameBytes = double(first->si_BytesPerSample) * first->si_Channels * project->pi_SampleInfoCount;
        break;
    }
    if (frameBytes * double(samples) > 2.14e9)
        return false;
    if (project->pi_Kind == PROJEKT_KIND_WAVE)
        for (SampleInfo* sample : TracksOf(project))
            if (!SetSampleSize(project, sample, samples * sample->si_Channels)) {
                project->pi_Size = previous;
                return false;
            }
    project->pi_Size = int32_t(samples);
    project->pi_DataChanged = 1;
    return true;
}
