// Asking for a number within a range: the "Numeri" dialog with a message,
// a comment and the value, asked again until the value lies in the range.
#pragma once

#include "platform/mfc/Dialog.h"

#include <string>

class CNumber : public CDialog {
public:
    explicit CNumber(CWnd* parent = nullptr);

    std::string title;
    std::string message;
    std::string comment;
    float value = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
};

// The range message: both bounds written without decimals when they are
// whole numbers, else with two.
std::string FormatNumberRangeMessage(float minimum, float maximum);
void ShowNumberRangeMessage(float minimum, float maximum);
// True when the user confirmed a value (stored in value); false on cancel
// (value is then 0). A maximum below the minimum switches the check off.
bool AskNumberInRange(float* value, UINT titleId, UINT textId, UINT commentId, float minimum, float maximum);
