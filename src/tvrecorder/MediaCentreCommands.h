// The commands of the recorder's bars that open its media-centre dialogs:
// the record archive ("Carica"), a recording from a file requester and the
// media-centre settings ("Setup").
#pragma once

#include "platform/win32/Types.h"

class CRecorder;

// False for a command that is not one of them.
bool OnMediaCentreCommand(CRecorder* recorder, UINT command);
