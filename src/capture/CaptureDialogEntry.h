// How the program reaches the capture dialog: the analog and screen capture
// commands open it modally for the current movie, and the layers below
// find the open dialog's controller and the writer a recording fills.
#pragma once

#include "platform/win32/Types.h"

struct ProjektInfo;

// Creates the dialog of the kind (2667 video and screen, 2660 single
// frames) for the project and runs it; the dialog's result.
INT_PTR OpenCaptureDialog(ProjektInfo* project, int kind, int command, int modeFlags);

// The capture services' entries of the dialog: the capture commands, the
// controller behind a parent window, the writer of a running recording.
void InstallCaptureDialogServices();
void RemoveCaptureDialogServices();
