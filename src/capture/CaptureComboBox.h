// The capture dialogs' skinned lists: every entry can be chosen. Their item
// data holds what an entry stands for (a device's moniker, a preset's
// number, a length), never the skinned list's enable mark, so the list's own
// test would grey out and refuse entries by chance bits of that data.
#pragma once

#include "gui/controls/ComboBox.h"

class CCaptureComboBox final : public CZQ_ComboBox {
public:
    bool IsItemEnabled(UINT) const override { return true; }
};
