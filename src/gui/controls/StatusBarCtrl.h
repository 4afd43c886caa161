// The skinned dialogs' status bar: the standard status bar carrying the
// control base, so the dialog designer and the skinned dialog treat it as
// every other skinned control. It looks and works as the standard one
// (owner-drawn parts stay undrawn, as the standard bar leaves them).
#pragma once

#include "gui/core/ControlBase.h"
#include "platform/mfc/CommonControls.h"

class CZQ_StatusBarCtrl : public CStatusBarCtrl, public CZQ_ControlBase {
    DECLARE_DYNAMIC(CZQ_StatusBarCtrl)
public:
    CZQ_StatusBarCtrl();
    ~CZQ_StatusBarCtrl() override;

    // The texts of the bar's parts, not the control base's text property.
    using CStatusBarCtrl::GetText;
    using CStatusBarCtrl::SetText;
};
