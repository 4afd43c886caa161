// The tray server: a program beside this one that stays in the notification
// area and starts the recorder for scheduled recordings while the program is
// closed. Its ini names the program, the scheduled-recordings file and the
// user; the program starts it only when a "TrayServer" program lies in the
// program folder, by its absolute path with an argument list (no shell).
#pragma once

#include <string>

// The ini the tray server reads: "TrayServer.ini" in the user's own
// configuration folder; empty without a configuration.
std::string TrayServerIniPath();
// Writes the section "Common": ProgramExe, EventLogPath and UserID for the
// first scheduled recording, all three empty without one. The file is the
// user's alone (mode 0600). 1, or 0 when its folder cannot be obtained.
int WriteTrayServerIni();
// The tray server program of the program folder; false when there is none.
bool FindTrayServerExe(std::string* path);
// Each runs the tray server (no argument, "/close", "/register",
// "/unregister"); false when there is none or it could not be started.
bool StartTrayServer();
bool CloseTrayServer();
bool RegisterTrayServer();
bool UnregisterTrayServer();
