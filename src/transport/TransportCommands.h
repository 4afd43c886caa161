// The commands behind the transport buttons, the menu and the keys: play,
// stop, rewind, fast forward, locate, the keyboard shuttle; each works on
// the arrangement when nothing is previewed, else moves the running file
// preview into the matching state. Also the broadcast of every new play
// position and the transport's share of every key message.
#pragma once

#include "model/records/ModelRecords.h"

#include <cstdint>

struct MSG;

int TransportPlay(ProjektInfo* project);
void TransportStop(ProjektInfo* project);
void TransportRewind(ProjektInfo* project);
void TransportFastForward(ProjektInfo* project);
void TransportLocate(ProjektInfo* project, int32_t position);
void TransportStopAndRewind(ProjektInfo* project);
void TransportMoveEndToProjektEnd(ProjektInfo* project);
// Ends any preview, then lets the user choose what to record; the choice
// goes to the main window as the command that opens its recorder.
void TransportRecord(ProjektInfo* project);
// The play cursor follows a position slider while it moves; the last call
// (commit) only brings the cursor into view. rangeStart >= rangeEnd means
// the whole project.
void LocateFromSlider(ProjektInfo* project, int32_t value, int32_t minimum, int32_t maximum, bool commit,
                      int32_t rangeStart, int32_t rangeEnd);

// The keyboard shuttle: each press doubles the speed in its direction (from
// 1/8 when slow, else from 1, up to 128); against the running direction it
// halves, and below the start speed it turns round.
void KeyboardShuttleForward(bool slow, bool plain);
void KeyboardShuttleBackward(bool slow, bool plain);
int KeyboardShuttleHalt();
// Takes the key messages waiting for the main window: a halt key (K) among
// them halts the shuttle and drops them all (1); else they are handled again
// in their order (0).
int KeyboardHaltPending();
// The speed after one press; running says the shuttle already runs at `speed`.
double NextKeyboardShuttleSpeed(double speed, bool running, bool slow, bool forward);
bool IsKeyboardShuttleRunning();
double GetKeyboardShuttleSpeed();

// A negative position is the start marker's (0 without one).
void BroadcastPlayPosition(ProjektInfo* project, int32_t position, bool redrawVideo);
// Non-zero: the transport took the message.
int HandleTransportKeys(MSG* message);

void InstallTransportServices();
void RemoveTransportServices();
