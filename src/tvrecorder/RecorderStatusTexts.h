// The texts the recorder writes into its status bar.
#pragma once

#include <cstdint>
#include <string>

class CExtRecCtrl;

// When the list's first recording starts, "Nessuna registrazione
// programmata" without one; empty without a list.
std::string NextRecordingStatusText(const CExtRecCtrl* list);
// "Volume: < |||| >" for a level of 0 to 100, the gauge padded to its
// width; "Volume: Off" while muted.
std::string VolumeStatusText(int level, bool muted);
// What a running capture has recorded: "Registrato: 1h 2min 3sec (1.234MB)",
// the hours counted within a day; a time not yet positive reads 0.
std::string RecordedStatusText(int64_t elapsedSeconds, int64_t writtenBytes);
// The picture rate a finished capture reached; empty when none was measured.
std::string LastFrameRateStatusText(double framesPerSecond);
