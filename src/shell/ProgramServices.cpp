#include "shell/ProgramServices.h"

#include "audio/MixHooks.h"
#include "audio/MixKernels.h"
#include "audio/MixerChannel.h"
#include "audio/SampleBase.h"
#include "core/UiSink.h"
#include "import/ImportController.h"
#include "model/Curves.h"
#include "model/ModelServices.h"
#include "model/TrackObjects.h"
#include "projectfiles/ProjectLoader.h"
#include "listeners/ProgramNotify.h"

namespace {

bool g_installed = false;

// Entries the shell itself answers: they join subsystems that do not know
// each other.
void InstallShellLinks()
{
    AudioEngineServices& engine = GetAudioEngineServices();
    if (!engine.ShowMessageText)
        engine.ShowMessageText = [](const char* text) { ShowMessageText(text, MB_OK); };

    // The mixer's states of a project and its tracks go with the project.
    ModelServices& model = GetModelServices();
    if (!model.ReleaseProjektResources)
        model.ReleaseProjektResources = &ReleaseProjectMixing;
}

void InstallServiceTables()
{
    // The engine's own links first: InitAudioEngine builds the dither
    // table through them.
    InstallMixKernelLinks();
    // The model: listener registry, engine header writes, curves (with the
    // mixer's curve and time-factor hooks), track objects.
    InstallModelListenerServices();
    InstallCurveModelServices();
    InstallTrackObjectModelServices();
    // Entries joining the engine and the model that the shell answers;
    // before the project files, which build on the project release.
    InstallShellLinks();
    // Import and project files: file information store, compressed audio
    // readers, the engine's compressed reads, the sample project loader.
    InstallProjectLoaderServices();
}

void ClearServiceTables()
{
    GetAudioMixHooks() = AudioMixHooks{};
    GetAudioEngineServices() = AudioEngineServices{};
    GetModelServices() = ModelServices{};
    GetProgramListenerServices() = ProgramListenerServices{};
}

} // namespace

int InstallProgramServices()
{
    if (g_installed)
        return 1;
    InstallServiceTables();
    if (InitAudioEngine() != 1) {
        ExitAudioEngine();
        ClearServiceTables();
        return 0;
    }
    if (!CreateImportController()) {
        ExitAudioEngine();
        ClearServiceTables();
        return 0;
    }
    g_installed = true;
    return 1;
}

void RemoveProgramServices()
{
    if (!g_installed)
        return;
    DestroyImportController();
    ExitAudioEngine();
    ClearServiceTables();
    g_installed = false;
}

bool ProgramServicesInstalled()
{
    return g_installed;
}
