// What the skinned-control tests share: a parent window that records the
// messages its controls send it, pictures made of coloured bands, the
// message pump and the window layer's manual clock.
#pragma once

#include "gui/core/DIB.h"
#include "platform/mfc/Wnd.h"
#include "platform/user/Compositor.h"

#include <memory>
#include <vector>

namespace tev::test {

struct ParentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ParentMessage& o) const
    {
        return message == o.message && wParam == o.wParam && lParam == o.lParam;
    }
};

// A visible popup that logs the messages of `logged` it receives.
class RecordingParent : public CWnd {
public:
    RecordingParent(int x, int y, int width, int height, DWORD extraStyle = 0);
    ~RecordingParent() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    std::vector<ParentMessage> messages;
    std::vector<UINT> logged;
    // Answer of the private messages (the drop queries).
    LRESULT answer = 0;
};

// A 24-bit picture of `count` side-by-side slices of width x height, slice
// i filled with colours[i].
std::unique_ptr<CZQ_DIB> MakeStrip(int width, int height, const std::vector<COLORREF>& colours);

void PumpMessages();
// The left mouse button at a screen point (button 1 down, -1 up, 0 a move
// there), then the pump.
void LeftMouse(int x, int y, int button);
// Moves the manual clock on in steps, letting timers fire.
void AdvanceClock(unsigned ms, unsigned step = 5);
// The composed screen at a point (pumps first).
COLORREF PixelAt(int x, int y);
// How many pixels of the composed screen's rectangle have the colour.
int CountColor(RECT area, COLORREF colour);
// Writes the composed screen's rectangle to a PNG file (for looking at).
bool WriteScreenPng(const char* path, RECT area);
// The same for a screen composed earlier (kept while a modal loop ran).
bool WriteImagePng(const char* path, const ScreenImage& screen, RECT area);

} // namespace tev::test
