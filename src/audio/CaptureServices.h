// Services of the capture (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "core/UiSink.h"
#include "model/records/ModelRecords.h"
#include "platform/com/Com.h"
#include "platform/shell/Shell.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Types.h"

#include <cstdint>

class CSmartCopier;

struct CaptureServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"CaptureServices", 26, "capture"};

    // Empty: No audio CD plays.
    SERVICE(StopAudioCd, void());

    // Sends the project to the DV device (with the smart copier's pieces).
    // Empty: No DV transmitter: nothing is sent; callers ignore the result.
    SERVICE(TransmitToDVDevice, HRESULT(ProjektInfo* project, CSmartCopier* copier), E_FAIL);

    // The controller of the capture dialog or the video recorder behind
    // the parent window; null for any other parent.
    // Empty: No capture dialog or recorder: no controller, so no correction is read or stored.
    SERVICE(FindCaptureController, void*(HWND parent), nullptr);

    // Empty: No audio CD support, the track is not loaded.
    SERVICE(LoadCdAudioProjekt, ProjektInfo*(const char* path, ProjektInfo* parent, int32_t* status), nullptr);

    // Empty: No capture dialog opens; the user is told.
    SERVICE(RunCaptureCommand, void(ProjektInfo* project, int mode, unsigned command, unsigned id, int flags),
            [](ProjektInfo*, int, unsigned, unsigned, int) { ShowNotAvailableYet(); });

    // Set while a DV capture runs from the DV command.
    // Empty: No DV-record flag to set.
    SERVICE(SetDvRecording, void(bool on));

    // Empty: No full-screen playout.
    SERVICE(PlayFullScreenOnDevice, void(ProjektInfo* project));

    // The capture engine's running writer (referenced); null when none.
    // Empty: No capture runs, so there is no writer to share.
    SERVICE(GetCaptureWriter, IUnknown*(), nullptr);
};

inline CaptureServices& GetCaptureServices() { return ServiceTable<CaptureServices>(); }
