// The mixer console's start and end with the program.
#pragma once

// Clears the shared state, makes the pens, resets the layout settings and
// registers the console's window entry with its skin folder.
void MixerInit();
// Frees the pens and fonts and forgets the window entries.
void MixerExit();
