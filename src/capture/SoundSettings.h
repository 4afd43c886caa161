// The desktop's sound settings on their recording page: the mixer program
// named in the program ini ("Special", "SoundSettingsProgram"; pavucontrol
// when unset), started without a shell.
#pragma once

#include <string>
#include <vector>

// The program and its fixed arguments; empty when no program is set.
std::vector<std::string> SoundSettingsCommand();
// True when the program could be started.
bool OpenSoundSettings();
