#include "tvcapture/TvCaptureServiceLinks.h"

#include "audio/TvCaptureServices.h"
#include "tvcapture/CountryLookup.h"
#include "tvcapture/ScreenSaverInhibitor.h"

void InstallTvCaptureServices()
{
    TvCaptureServices& services = GetTvCaptureServices();
    services.IsNTSCCountry = [] { return IsNTSCCountry(); };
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
}

void RemoveTvCaptureServices()
{
    TvCaptureServices& services = GetTvCaptureServices();
    GetScreenSaverInhibitor().UnInhibit();
    services.IsNTSCCountry = nullptr;
    services.SetScreenSaver = nullptr;
    services.DisableScreenSaver = nullptr;
    services.EnableScreenSaver = nullptr;
    services.GetDirectXVersion = nullptr;
}
