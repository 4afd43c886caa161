/*
 * Loads an input as a media file in two ways and leaves no project behind for the next one.
 * FuzzMediaFile first runs SetUpLoading, which does its work only once, then writes the input to
 * the scratch folder and loads it from there. CloseAllProjects runs after each load.
 */
#include "LoaderSetting.h"

#include "FuzzInput.h"

#include "import/FileInfoCache.h"
#include "import/FileKinds.h"
#include "import/ImportController.h"
#include "import/WaveProjects.h"
#include "platform/mmio/Mmio.h"
#include "projectfiles/ProjectFileServices.h"

#include "audio/MixerChannel.h"
#include "audio/SampleBase.h"
#include "audio/ShellServices.h"
#include "core/HeadlessUiSink.h"
#include "core/UiSink.h"
#include "listeners/AudioEngineServices.h"
#include "model/ModelServices.h"
#include "model/Projekt.h"
#include "model/records/ModelRecords.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace tev::fuzz {

void SetUpLoading()
{
    // Handed over by address, so it has to outlive this call.
    static HeadlessUiSink sink;
    static bool done = false;
    if (done)
        return;
    done = true;
    const std::filesystem::path work = Scratch() / "work";
    std::filesystem::create_directories(work);
    SetUiSink(&sink);
    InstallModelServices();
    InstallAudioEngineLinks();
    InitAudioEngine();
    // The mixer's states a loaded track takes go with their project, as the program has it.
    GetShellServices().ReleaseProjektResources = &ReleaseProjectMixing;
    GetAudioEngineServices().FreeProjectAudioBuffers = &ReleaseTrackMixing;
    CreateImportController();
    InstallImportServices();
    InstallProjectFileServices();
    std::snprintf(SampleBase->ssb_HDDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
    std::snprintf(SampleBase->ssb_ExportDirectory, MODEL_NAME_LEN, "%s/", work.c_str());
}

void CloseAllProjects()
{
    // The first entry is fetched anew each round because the one before is deleted; the loop
    // relies on DeleteProjekt taking it off the list.
    for (ListHeader* list : {&SampleBase->sb_PLProjektList, &SampleBase->sb_ProjektList})
        while (ProjektInfo* p = FirstEntry<ProjektInfo>(list))
            DeleteProjekt(p);
    ClearImportFileInfoCache();
    ClearFileInfoCache();
}

} // namespace tev::fuzz

namespace tev::fuzz {

int FuzzMediaFile(const char* fileName, const uint8_t* data, size_t size, char* (*readTag)(const char* path))
{
    SetUpLoading();
    const std::string path = WriteScratchFile(fileName, data, size);
    // If the file cannot be opened, only the full load is left out.
    if (HMMIO file = mmioOpen(path.c_str(), nullptr, MMIO_READ)) {
        (void)LoadHDProjektBody(file, nullptr, HDP_LOAD_SAMPLE, path.c_str(), nullptr, 0);
        mmioClose(file, 0);
    }
    // Clears the cached file facts as well, so the quick load does not start from what the full
    // load found.
    CloseAllProjects();
    (void)LoadWaveProjectQuick(path.c_str(), false, true, nullptr);
    CloseAllProjects();
    // The reader's text belongs to the caller and must come from malloc; null is fine for free.
    if (readTag)
        std::free(readTag(path.c_str()));
    return 0;
}

} // namespace tev::fuzz
