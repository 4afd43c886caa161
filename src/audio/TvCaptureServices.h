// Services of the TV capture controllers (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"

#include <cstdint>

struct TvCaptureServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"TvCaptureServices", 27, "TV capture controllers"};

    // Empty: Unknown country: the PAL defaults (25 frames a second) apply.
    SERVICE(IsNTSCCountry, bool(), false);

    // Warns (unless hidden) when the video standard chosen for the program differs from the capture side's.
    // Empty: No capture side to compare with.
    SERVICE(WarnTvSystemMismatch, void(bool ntsc));

    // Empty: The screen saver stays as the system has it.
    SERVICE(SetScreenSaver, void(bool enabled));

    // The corrected rate of each nominal rate, 0 for none.
    // Empty: No controller: the corrected rates stay 0 (none).
    SERVICE(GetCorrectedSampleRates, void(void* controller, const double* nominal, double* corrected, int count));

    // The weight is a recording length in milliseconds: manual values
    // outweigh measured ones.
    // Empty: No controller: manual corrections are not stored.
    SERVICE(SetCorrectedSampleRates,
            void(void* controller, const double* nominal, const double* corrected, int count, int64_t weight));

    // The screen saver off (keeping the system and display awake) while an
    // export runs, and back on.
    // Empty: The screen saver stays as the system has it.
    SERVICE(DisableScreenSaver, void());

    // Empty: The screen saver stays as the system has it.
    SERVICE(EnableScreenSaver, void());

    // Empty: No capture registry settings to delete.
    SERVICE(DeleteCaptureRegistrySettings, void());

    // Empty: No detection: the report says DirectX 9, the version the program expects.
    SERVICE(GetDirectXVersion, int(), 0x900);

    // A media file's sound decoded through the extraction graph into a wave
    // file, and the overview (".H0") of the overview path when one is given;
    // the progress gets the fraction done and stops it by answering false.
    // S_OK, E_FAIL (no sound the decoders read), E_ABORT (stopped).
    // Empty: No graph layer: the import decodes the file itself (answer 1).
    SERVICE(ExtractAudioThroughGraph,
            int(const char* source, const char* wave, const char* overview,
                bool (*progress)(void* context, double done), void* context),
            1);
};

inline TvCaptureServices& GetTvCaptureServices() { return ServiceTable<TvCaptureServices>(); }
