// The windows that follow the play position: the transport window's time
// display and slider and those other windows lend it (the movie effect
// dialog's). The application keeps them by window; every broadcast of a new
// play position asks each of them that carries the marker for its state, so
// that its owner's update handler shows the position.
#pragma once

#include "platform/mfc/Wnd.h"

#include <vector>

// Marks a control whose look follows the play position.
class IControlIsPlayPositionDependant {
public:
    virtual ~IControlIsPlayPositionDependant() = default;
};
template <class T>
class CControlIsPlayPositionDependant : public T, public IControlIsPlayPositionDependant {
};

void AddPlayPositionWindow(HWND window);
// The owner takes its window out before the window goes.
void RemovePlayPositionWindow(HWND window);
// The registered windows that still exist and carry the marker, in the
// order they came.
std::vector<CWnd*> GetPlayPositionWindows();
