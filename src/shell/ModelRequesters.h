// The model's requester table filled with the shell's requesters: file and
// folder choices, two-button questions and messages of string ids. The
// start-up installs it and the exit removes it.
#pragma once

void InstallModelRequesters();
void RemoveModelRequesters();
