// The developer windows' one Install/Remove pair: the logging console
// behind ShowLoggingConsole, the listener follow-ups that reach the model
// inspector, the frame cache's debug window, and the video engine's flag
// word from the program ini.
#pragma once

void InstallDeveloperWindows();
void RemoveDeveloperWindows();

// At start-up: the permanent performance timers, then the frame cache's
// debug window, the monitor and the model inspector when they were open
// when the program last ended.
void OpenDeveloperWindowsAtStart();
// At exit: the windows go without the user closing them (so they open
// again), then the timers are freed.
void CloseDeveloperWindowsAtExit();
