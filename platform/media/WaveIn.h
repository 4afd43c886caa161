// Wave-in: a started device fills the headers added to it in order; each
// full header gets WHDR_DONE and its dwBytesRecorded and is reported to the
// callback function (WIM_DATA) on the device's thread. The program's record
// unit passes the report on to its own thread. Only CALLBACK_FUNCTION and
// CALLBACK_NULL are offered: there are no callback windows here. Stopping
// returns the header being filled with what it holds; resetting returns
// every header.
#pragma once

#include "platform/media/WaveOut.h"

struct HWAVEIN__;
using HWAVEIN = HWAVEIN__*;

struct WAVEINCAPS {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    DWORD dwFormats;
    WORD wChannels;
};
using WAVEINCAPSA = WAVEINCAPS;

constexpr UINT WIM_OPEN = 0x3BE;
constexpr UINT WIM_CLOSE = 0x3BF;
constexpr UINT WIM_DATA = 0x3C0;
constexpr UINT DRVM_USER = 0x4000;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;

// (device, message, instance, header or 0, 0)
using WAVEINPROC = void (*)(HWAVEIN, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR);

UINT waveInGetNumDevs();
MMRESULT waveInGetDevCaps(UINT device, WAVEINCAPS* caps, UINT size);
inline MMRESULT waveInGetDevCapsA(UINT device, WAVEINCAPSA* caps, UINT size)
{
    return waveInGetDevCaps(device, caps, size);
}
// The device is opened stopped; with WAVE_FORMAT_QUERY only the format is checked.
MMRESULT waveInOpen(HWAVEIN* out, UINT device, const WAVEFORMATEX* format, DWORD_PTR callback, DWORD_PTR instance,
                    DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
// Refused with WAVERR_STILLPLAYING while the device holds the header.
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN device);
MMRESULT waveInStop(HWAVEIN device);
MMRESULT waveInReset(HWAVEIN device);
// Refused with WAVERR_STILLPLAYING while headers are queued.
MMRESULT waveInClose(HWAVEIN device);
MMRESULT waveInGetErrorText(MMRESULT error, char* text, UINT size);
inline MMRESULT waveInGetErrorTextA(MMRESULT error, char* text, UINT size)
{
    return waveInGetErrorText(error, text, size);
}
// Driver messages: none is supported here (MMSYSERR_NOTSUPPORTED).
MMRESULT waveInMessage(HWAVEIN device, UINT message, DWORD_PTR first, DWORD_PTR second);
