// Transfer targets: the files an export produced handed to the mail client,
// the media player's registered open command, a full-screen playout on the
// video monitor or the DV device; the detection of wireless transfer
// programs; and the recording date and time in DV frames.
#pragma once

#include "export/ExportParams.h"
#include "platform/win32/Errors.h"

#include <ctime>
#include <string>
#include <vector>

class CSmartCopier;

// Transfer target codes (ep_lTransferTarget).
constexpr int32_t TRANSFER_NONE = 0;
constexpr int32_t TRANSFER_DV_DEVICE = 1;
constexpr int32_t TRANSFER_MAIL = 8;
constexpr int32_t TRANSFER_ENGINE = 128;
constexpr int32_t TRANSFER_FULL_SCREEN = 256;
constexpr int32_t TRANSFER_MEDIA_PLAYER = 4096;

// Starts a program with its argument vector (never a shell); false when it
// could not be started. Tests put a recording launcher in place; null
// restores the real one.
using TransferLauncher = bool (*)(const std::vector<std::string>& argv);
void SetTransferLauncher(TransferLauncher launcher);

class CPlayOutEngine {
public:
    static HRESULT PlayOut(const ExportJob* job, const std::vector<std::string>* files);
    // 0 playback started, 1 ended without playback, or a failure.
    static HRESULT PlayOutShowFullScreen(const ExportJob* job, const std::vector<std::string>* files);
};

// After "Avvio" of the full-screen playout: polls the keyboard until Space
// (1, play) or Escape (0, cancel) is pressed, painting meanwhile.
int WaitForPlayoutKey();
HRESULT TransmitExportToDV(const ExportJob* job, CSmartCopier* copier);
void OnPlayoutPlayStateEvent(int event, ProjektInfo* project);
void RestoreMonitorAfterPlayout();
int32_t GetPlayoutState();
constexpr uint32_t PI_FLAG_PLAYOUT = 0x40000000u; // pi_Flags: the playout started this playback

// The mail client with the file attached (xdg-email).
HRESULT SendFileByMail(const char* path);
// The media player's registered open command with the file.
HRESULT SendFileToITunes(const char* path);
// Splits a registered command line at its first "/" outside quotes: program and parameters,
// each trimmed; false without "/" or with an empty part.
bool SplitPlayerCommand(const std::string& commandLine, std::string* program, std::string* parameters);

bool IsBluetoothTransferAvailable();
bool IsInfraredTransferAvailable();
HRESULT FindBluetoothTransferProgram(char* out);
HRESULT FindInfraredTransferProgram(char* out);
bool IsBluetoothLink(const char* fileName, bool wholeName);
bool IsInfraredLink(const char* fileName);

// The address of VAUX pack `index` (0..44) of a DV frame.
bool GetDvVauxPack(const uint8_t* frame, int index, const uint8_t** pack);
// The recording date and time of a DV frame (its packs 0x62 and 0x63).
bool GetDvRecordingTime(const uint8_t* frame, std::tm* time);
bool IsTextTargetKind(int32_t kind);
