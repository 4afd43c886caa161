// The skinned progress bar: a level meter of one channel whose level is the
// progress position, kept in integers and shown at paint time.
#pragma once

#include "gui/controls/PeakMeterCtrl.h"

class CZQ_ProgressCtrl : public CZQ_PeakMeterCtrl {
    DECLARE_DYNAMIC(CZQ_ProgressCtrl)
public:
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int* lower, int* upper) const;
    int GetPos() const { return m_position; }
    // Each returns the previous value.
    int SetPos(int position);
    int SetStep(int step);
    int StepIt();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void ShowNow();

    int m_step = 10;
    int m_lower = 0;
    int m_upper = 0;
    int m_position = 0;
    int m_displayOffset = 0;
};
