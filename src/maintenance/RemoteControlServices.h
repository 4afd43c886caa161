// The remote control's entries of the maintenance services: listening
// windows, input dispatch and the end of the manager.
#pragma once

class CRemoteControlManager;

void InstallRemoteControlServices();
void RemoveRemoteControlServices();

// The program's manager, set up on first use: the key map the settings
// name ("VCR" "RemoteControlPreset"), the receiver's input device node
// ("VCR" "RemoteControlDevice") and, under its switch, the simulated one.
CRemoteControlManager* ProgramRemoteControl();
