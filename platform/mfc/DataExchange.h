// The dialog data exchange of radio groups and the range check of numbers
// (the text and check-box exchanges are in Dialog.h).
#pragma once

#include "platform/mfc/Dialog.h"

// The radio group that starts at the control (up to the next WS_GROUP or
// the first control that is no radio button): the index of its checked
// button, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// On saving, a value outside min..max fails the exchange.
void DDV_MinMaxInt(CDataExchange* dx, int value, int min, int max);
