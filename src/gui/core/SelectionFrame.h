// What a screen capture tool sets on a selection frame that the window it
// works for draws itself: the aspect ratio the frame keeps, and whether its
// size snaps to the standard picture sizes of a video format.
#pragma once

class ISelectionFrame {
public:
    virtual double AspectRatio() const = 0;
    virtual void KeepAspectRatio(bool keep) = 0;
    virtual void SnapToStandardSizes(bool snap) = 0;

protected:
    ~ISelectionFrame() = default;
};
