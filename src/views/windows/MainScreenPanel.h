// What the main screen's skinned panels share: their layout ini comes from
// the main-screen folder, with the main-screen names handed to the designer
// before it loads, so that the ini can refer to the main screen's controls.
#pragma once

#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>
#include <string>

class CZQControlTemplateCacheEntry;
class CZQ_DIB;

// The dialog's layout file of the main-screen folder (mapped into the
// active skin); false when it cannot be loaded, quietly.
bool LoadMainScreenPanelLayout(CZQPako_BeautyDialog& dialog, const char* file);

// The full path of a file of the main-screen folder.
std::string MainScreenLayoutPath(const char* file);

// The object of a control the layout made (its window alone is no object of
// its class), or the dialog's child of that id.
CWnd* GetLayoutControl(CZQ_BeautyDialog& dialog, UINT id);

// The layout's own control-template file (its "dialogControlTemplateFile"),
// whose general bitmaps hold the pictures of the panel's items; null
// without one.
CZQControlTemplateCacheEntry* GetDialogTemplateFile(CZQ_BeautyDialogDesigner& dialog);

// The part of a bitmap at a rectangle; null without bitmap or with an
// empty rectangle.
std::unique_ptr<CZQ_DIB> CutBitmap(CZQ_DIB* source, const RECT& at);
