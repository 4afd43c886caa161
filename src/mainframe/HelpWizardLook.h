// The look of the help wizard panel, from section Layout of its description
// file: colours (each with a per-skin variant), row metrics and fonts of
// categories and topics in their default, hover and selected states, and
// the icon strip.
#pragma once

#include "mainframe/HelpWizardOutline.h"

#include "platform/gdi/GdiTypes.h"

#include <string>

enum HelpWizardRowState { HELP_ROW_DEFAULT, HELP_ROW_HOVER, HELP_ROW_SELECTED };

struct HelpWizardRowStyle {
    std::string font;
    float size = 8.5f; // points
    int weight = 400;
    bool italic = false;
    bool underline = false;
    COLORREF text = RGB(0, 0, 255);
    COLORREF background = RGB(228, 227, 232);
};

// What categories and topics each have of their own.
struct HelpWizardRowKind {
    int height = 0;
    bool indexing = false;
    int indent = 0; // x of the row's icon
    int spacer = 5; // gap after the icon
    int cutter = 5; // right inset of the caption
    bool icons = true;
    HelpWizardRowStyle styles[3]; // by HelpWizardRowState
};

struct HelpWizardLook {
    RECT margins{0, 10, 0, 10};
    COLORREF background = RGB(228, 227, 232);
    COLORREF foreground = RGB(150, 148, 162); // separators and underlines
    COLORREF shades = RGB(0, 0, 255);         // the closing stroke of a closed category
    int line = 2;
    int titleHeight = 0;
    std::string iconStrip; // relative to the program folder
    int iconCount = 0;
    int openCategoryIcon = 1; // the default icon of open categories
    int lastFallbackIcon = 2; // the last fallback of every row
    HelpWizardRowKind category;
    HelpWizardRowKind topic;
    const HelpWizardRowKind& KindOf(const HelpWizardEntry& entry) const
    {
        return entry.IsCategory() ? category : topic;
    }
};

// Colours read key_SkinNN first while skin NN (above 0) is active.
HelpWizardLook ReadHelpWizardLook(const std::string& file, int skin);

// The icon of a row: its own for the state (an open category's open icons
// first), then the open and the closed normal icon, then the defaults.
int HelpWizardIconIndex(const HelpWizardEntry& entry, HelpWizardRowState state, const HelpWizardLook& look);
