// While files are dragged out of the explorer, the current movie's view
// shows where the first one would land: the big cursor on the arranger's
// target track, the drop marker between the storyboard's slides.
#pragma once

#include "platform/win32/Geometry.h"

#include <string>

class CMouseHandler;

class ExplorerDragFeedback {
public:
    ExplorerDragFeedback() = default;
    ~ExplorerDragFeedback() { End(); }
    ExplorerDragFeedback(const ExplorerDragFeedback&) = delete;
    ExplorerDragFeedback& operator=(const ExplorerDragFeedback&) = delete;

    // The drag of the file reached the screen point; false without a movie
    // whose view could show it.
    bool Move(const std::string& path, POINT screen);
    // The drag ended (dropped or not): the view shows its tracks again. Over
    // the arranger the drop point becomes the screen point the big cursor
    // showed the first file from.
    void End(POINT* dropAt = nullptr);
    bool IsActive() const { return m_handler != nullptr; }

private:
    CMouseHandler* m_handler = nullptr;
};
