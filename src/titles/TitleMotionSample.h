// The small sample beside each motion choice of the title editor: a few
// lines of text travelling through a 20 x 20 box the way a title with that
// motion moves (up, down, right to left, left to right), over and over.
#pragma once

#include "platform/mfc/Wnd.h"

#include <cstdint>

class CTitleMotionSample : public CWnd {
public:
    static constexpr int kSize = 20;
    // Steps of one pass: the text comes in at one edge and leaves at the
    // other.
    static constexpr int kSteps = 2 * kSize;
    static constexpr UINT kStepMs = 60;
    static constexpr UINT_PTR kTimerId = 1;

    explicit CTitleMotionSample(int32_t motion) : m_motion(motion) {}

    // A child of `parent` with its top-left corner at `at` (client
    // coordinates), playing at once; false when it could not be made.
    bool Create(CWnd* parent, POINT at, UINT id);
    void Stop();
    int CurrentStep() const { return m_step; }

    // Where the text's top-left corner stands at a step, in the box.
    static POINT TextAt(int32_t motion, int step);

protected:
    void OnPaint();
    void OnTimer(UINT_PTR id);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    DECLARE_MESSAGE_MAP()

private:
    int32_t m_motion;
    int m_step = 0;
};
