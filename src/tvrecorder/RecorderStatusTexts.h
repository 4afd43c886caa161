// The texts the recorder writes into its status bar.
#pragma once

#include <string>

class CExtRecCtrl;

// When the list's first recording starts, "Nessuna registrazione
// programmata" without one; empty without a list.
std::string NextRecordingStatusText(const CExtRecCtrl* list);
// "Volume: < |||| >" for a level of 0 to 100, the gauge padded to its
// width; "Volume: Off" while muted.
std::string VolumeStatusText(int level, bool muted);
// The picture rate a finished capture reached; empty when none was measured.
std::string LastFrameRateStatusText(double framesPerSecond);
