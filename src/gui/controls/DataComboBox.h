// A skinned list whose item data holds what each entry stands for (a
// device's moniker, a preset's row, a disc type), never the skinned list's
// enable mark: every entry can be chosen, where the list's own test would
// grey out and refuse entries by chance bits of that data.
#pragma once

#include "gui/controls/ComboBox.h"

class CDataComboBox final : public CZQ_ComboBox {
public:
    bool IsItemEnabled(UINT) const override { return true; }
};
