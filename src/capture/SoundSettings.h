// The desktop's volume control on its recording page: the mixer program
// named in the program ini ("Special", "SoundSettingsProgram"; pavucontrol
// when unset), started without a shell. The capture dialog and the audio
// recording dialog open it alike.
#pragma once

#include <string>
#include <vector>

// The program and its fixed arguments; empty when no program is set.
std::vector<std::string> SoundSettingsCommand();
// True when the program could be started.
bool OpenSoundSettings();
// The same, telling the user when the program cannot start (message 3303).
bool OpenVolumeControl();
