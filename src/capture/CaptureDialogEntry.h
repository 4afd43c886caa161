// How the program reaches the capture dialog: the capture run makes it for
// the analog and screen capture commands, and the layers below find the
// open dialog's controller and the writer a recording fills.
#pragma once

// The capture run's maker of the dialog kinds 2667 and 2660, and the
// capture services' entries: the capture commands, the controller behind
// a parent window, the writer of a running recording, the audio recording
// dialog.
void InstallCaptureDialogServices();
void RemoveCaptureDialogServices();
