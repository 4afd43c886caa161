// The compiled resource tables: menus, accelerator tables, dialog templates
// and icons, generated at build time from resources/ui/*.txt by
// cmake/ResourceCompiler.py. CompiledResources.h reads them.
#pragma once

#include "platform/user/Menu.h"

#include <cstddef>

// A menu as a flat list: each item carries its depth; the items after a
// popup item with a greater depth are its submenu.
struct ResourceMenuItem {
    int depth;
    UINT flags; // MF_POPUP, MF_SEPARATOR or item states (MF_GRAYED...)
    UINT id;
    const char* text;
};
struct ResourceMenu {
    UINT id;
    const char* name; // the symbolic name in the source, or null
    const ResourceMenuItem* items;
    int count;
};

struct ResourceAccelerators {
    UINT id;
    const char* name;
    const ACCEL* entries;
    int count;
};

// Places and sizes in dialog units.
struct ResourceDialogItem {
    const char* className;
    const char* text;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    WORD id;
};
struct ResourceDialog {
    UINT id;
    const char* name;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const char* caption;
    const char* fontFace;
    WORD pointSize;
    const ResourceDialogItem* items;
    int count;
};

// An icon: the bytes of a 32-bit BMP with alpha.
struct ResourceIcon {
    UINT id;
    const char* name;
    const unsigned char* bytes;
    size_t size;
};

// A cursor: the bytes of a 32-bit BMP with alpha and its hot spot.
struct ResourceCursor {
    UINT id;
    const char* name;
    const unsigned char* bytes;
    size_t size;
    int hotX;
    int hotY;
};

// A symbolic id of the resources (a define line).
struct ResourceName {
    const char* name;
    UINT id;
};

extern const ResourceMenu g_ResourceMenus[];
extern const size_t g_ResourceMenuCount;
extern const ResourceAccelerators g_ResourceAccelerators[];
extern const size_t g_ResourceAcceleratorCount;
extern const ResourceDialog g_ResourceDialogs[];
extern const size_t g_ResourceDialogCount;
extern const ResourceIcon g_ResourceIcons[];
extern const size_t g_ResourceIconCount;
extern const ResourceCursor g_ResourceCursors[];
extern const size_t g_ResourceCursorCount;
extern const ResourceName g_ResourceNames[]; // sorted by name
extern const size_t g_ResourceNameCount;
