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
#include <list>
#include <string>

class CSmartCopier;
class CWnd;
struct ExportJob;

struct CaptureServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"CaptureServices", 26, "capture"};

    // Empty: No audio CD plays.
    SERVICE(StopAudioCd, void());
    // A CD track played by the drive itself from the track's start; whether it plays.
    // Empty: No audio CD support, nothing plays.
    SERVICE(PlayAudioCDTrackMCI, bool(const char* path), false);
    // A CD track read sector by sector into the program's playback; false
    // when the drive cannot be used.
    // Empty: No audio CD support, nothing plays.
    SERVICE(PlayAudioCDTrackDigital, bool(const char* path), false);

    // Sends an export's movie to the DV device: the smart copier's pieces, or
    // without a copier the files the job's DV exporter wrote.
    // Empty: No DV transmitter: nothing is sent; callers ignore the result.
    SERVICE(TransmitToDVDevice, HRESULT(const ExportJob* job, CSmartCopier* copier), E_FAIL);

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

    // Opens the audio recording dialog for the project (or shows the open
    // one) and hands it the record folder (when given) and the value of its
    // play-during-recording default (unless -1): its template id, 0 when it
    // could not be made.
    // Empty: No audio recording dialog (-1): the record window opens instead.
    SERVICE(OpenAudioRecordDialog, int(ProjektInfo* project, CWnd* parent, const char* folder, int mode), -1);

    // Empty: No full-screen playout.
    SERVICE(PlayFullScreenOnDevice, void(ProjektInfo* project));

    // The capture engine's running writer (referenced); null when none.
    // Empty: No capture runs, so there is no writer to share.
    SERVICE(GetCaptureWriter, IUnknown*(), nullptr);

    // The capture tools of the content browser: one screen capture tool
    // that takes pictures of an area the owner selects (it notifies the
    // owner with the message and the codes), one capture dialog that
    // records the screen into a folder and posts its parent 0x821 when it
    // ends. All answer S_OK, E_FAIL (none open, or it failed) or
    // E_OUTOFMEMORY (one is open already).
    // Empty: No capture tool: nothing opens.
    SERVICE(OpenScreenCaptureTool,
            HRESULT(CWnd* parent, HWND notify, UINT message, int captureCode, int closeCode, int flags,
                    const char* layoutFile, UINT captionId),
            E_FAIL);
    // Empty: No capture tool: no file name field.
    SERVICE(SetScreenCaptureFileName, HRESULT(const char* name, int maxLength), E_FAIL);
    SERVICE(GetScreenCaptureFileName, HRESULT(std::string* name), E_FAIL);
    // Empty: No capture tool: no options.
    SERVICE(GetScreenCaptureOptions, HRESULT(int* options), E_FAIL);
    SERVICE(ResetScreenCaptureTool, HRESULT(), E_FAIL);
    SERVICE(CloseScreenCaptureTool, HRESULT(), E_FAIL);
    // Empty: No capture dialog: the screen is not recorded.
    SERVICE(OpenCaptureDialogForBrowser,
            HRESULT(UINT dialogId, CWnd* owner, int reserved, int modeFlags, const char* folder), E_FAIL);
    // The files the dialog recorded, oldest first, onto the list; closes it.
    // Empty: No capture dialog: no files.
    SERVICE(GetCapturedFiles, HRESULT(std::list<std::string>* files), E_FAIL);
    // Empty: No capture: no video mode for it.
    SERVICE(OpenCaptureVideoMode, HRESULT(HWND window), E_FAIL);
    SERVICE(CloseCaptureVideoMode, HRESULT(), S_OK);
    // A capture dialog or capture tool is open.
    // Empty: No capture: none is open.
    SERVICE(IsCaptureWindowOpen, bool(), false);
};

inline CaptureServices& GetCaptureServices() { return ServiceTable<CaptureServices>(); }
