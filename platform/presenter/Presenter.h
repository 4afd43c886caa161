// Shows the window layer's virtual screen in one real (SDL2) window and
// feeds that window's mouse and keyboard input into the layer's input path.
// Headless runs never start it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tev::presenter {

struct PresenterOptions {
    std::string title = "tev4";
    int scale = 1; // each screen pixel as scale x scale window pixels
    // The user closed the window. Empty: the thread's message loop ends
    // (WM_QUIT); a program that asks before it ends posts its own request.
    std::function<void()> onClose = {};
    // The virtual screen takes the size of the display the window opens on
    // (in screen pixels) instead of keeping its own.
    bool fitDisplay = false;
};

// Opens the window at the virtual screen's size on the calling thread (which
// must be the thread running the message loop) and makes that thread's
// message waits also wait for window events, so the screen is presented
// whenever the queue runs empty. False when no display can be opened.
bool StartPresenter(const PresenterOptions& options = {});
void StopPresenter();
bool IsPresenterRunning();

// Handles pending window events and presents the screen when it changed
// (done by itself while the thread waits for messages).
void PresentNow();

// What the window shows now, read back from its surface: 0xAARRGGBB words,
// top-down, at window size. False when not running.
bool ReadPresentedPixels(std::vector<uint32_t>& pixels, int& width, int& height);

} // namespace tev::presenter
