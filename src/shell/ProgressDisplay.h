// The main frame's progress display: a small window with the operation's
// title, a bar and the percentage. Long operations open, move and close it
// from any thread (the audio engine's progress entries); each change is
// handed to the thread that installed the display, which draws it.
#pragma once

#include <cstdint>
#include <string>

class CWnd;

// What the display shows, as last drawn on its own thread.
struct ProgressDisplayState {
    bool open = false;
    std::string title;
    int percent = 0;
    uint32_t drawingThread = 0; // the thread that painted it last
    int paints = 0;
};

// Fills the audio engine's progress entries; the window is made on the
// calling (UI) thread, centred on owner or the screen.
void InstallProgressDisplay(CWnd* owner);
void RemoveProgressDisplay();
ProgressDisplayState GetProgressDisplayState();
