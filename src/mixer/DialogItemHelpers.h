// Small helpers of dialogs elsewhere in the program that live with the mixer:
// a dialog item's place in its dialog's client area, the list item under the
// current message's position, and an image list slot freed without fuss.
#pragma once

#include "platform/user/UserTypes.h"

class CImageList;

// The item's window rectangle relative to the window's client area; 0 when
// the window, the item or the rectangle is missing.
int GetDlgItemClientRect(HWND window, int itemId, RECT* rect);
// The index of the list view item (of the visible page, the partly shown
// last one included) under the current message's position, or -1; the
// position in the list's client coordinates goes to `point` when given.
int HitTestListCtrlAtCursor(HWND dialog, int listId, POINT* point);
// Deletes the slot's image list and its object, whatever either throws, and
// clears the slot.
void SafeDeleteImageList(CImageList*& slot);
