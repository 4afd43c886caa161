/*
 * Connects the shared table of capture services to the functions that do the work, so that callers
 * reach them without depending on this layer. InstallTvCaptureServices fills the entries with
 * small adapters that convert arguments, and RemoveTvCaptureServices empties them again.
 */
#include "tvcapture/TvCaptureServiceLinks.h"

#include "audio/TvCaptureServices.h"
#include "tvcapture/AudioExtractionGraph.h"
#include "tvcapture/CapturePresets.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/DirectShowController.h"
#include "tvcapture/ScreenSaverInhibitor.h"

#include <algorithm>

void InstallTvCaptureServices()
{
    TvCaptureServices& services = GetTvCaptureServices();
    services.IsNTSCCountry = [] { return IsNTSCCountry(); };
    services.WarnTvSystemMismatch = [](bool ntsc) {
        const uint8_t standard = ntsc ? 1 : 0;
        ShowTvSystemWarning(&standard);
    };
    // The flag says whether the screen saver may run, so true lifts the inhibition and false sets
    // it.
    services.SetScreenSaver = [](bool enabled) {
        if (enabled)
            GetScreenSaverInhibitor().UnInhibit();
        else
            GetScreenSaverInhibitor().Inhibit("Capturing video");
    };
    services.DisableScreenSaver = [] { GetScreenSaverInhibitor().Inhibit("Exporting a movie"); };
    services.EnableScreenSaver = [] { GetScreenSaverInhibitor().UnInhibit(); };
    // The level of the media layer the program was written for.
    services.GetDirectXVersion = [] { return 0x900; };
    // The controller a dialog found is a capture controller; the stored rates are its audio device's.
    services.GetCorrectedSampleRates = [](void* controller, const double* nominal, double* corrected, int count) {
        // The untyped pointer must have been made from an IZQCaptureController pointer, since the
        // static_cast can't adjust any other base. The dynamic_cast then gives null for a null
        // pointer or another kind of controller, and nothing is read.
        auto* owner = dynamic_cast<CDirectShowController*>(static_cast<IZQCaptureController*>(controller));
        double* rates = nullptr;
        // When no rates are read, the caller's corrected array stays as it was, so it should hold
        // usable values beforehand.
        if (owner && owner->ReadCorrectSampleRates(&rates, nominal, count))
            std::copy(rates, rates + count, corrected);
        delete[] rates;
    };
    services.SetCorrectedSampleRates = [](void* controller, const double* nominal, const double* corrected, int count,
                                          int64_t weight) {
        if (auto* owner = dynamic_cast<CDirectShowController*>(static_cast<IZQCaptureController*>(controller)))
            owner->WriteCorrectSampleRates(corrected, nominal, count, int32_t(weight));
    };
    services.DeleteCaptureRegistrySettings = [] { DeleteCaptureSettingsKey(); };
    services.ExtractAudioThroughGraph = [](const char* source, const char* wave, const char* overview,
                                           bool (*progress)(void*, double), void* context) {
        return ExtractAudioThroughGraph(source, wave, overview, progress, context);
    };
}

void RemoveTvCaptureServices()
{
    TvCaptureServices& services = GetTvCaptureServices();
    // Lifts an inhibition that is still in force, since the entries that could end it are emptied
    // below. A caller must test an entry before using it from then on.
    GetScreenSaverInhibitor().UnInhibit();
    services.IsNTSCCountry = nullptr;
    services.WarnTvSystemMismatch = nullptr;
    services.SetScreenSaver = nullptr;
    services.DisableScreenSaver = nullptr;
    services.EnableScreenSaver = nullptr;
    services.GetDirectXVersion = nullptr;
    services.GetCorrectedSampleRates = nullptr;
    services.SetCorrectedSampleRates = nullptr;
    services.DeleteCaptureRegistrySettings = nullptr;
    services.ExtractAudioThroughGraph = nullptr;
}
