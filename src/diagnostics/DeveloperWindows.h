// The developer windows' one Install/Remove pair: the logging console
// behind ShowLoggingConsole, the listener follow-ups that reach the model
// inspector, and the video engine's flag word from the program ini.
#pragma once

void InstallDeveloperWindows();
void RemoveDeveloperWindows();
