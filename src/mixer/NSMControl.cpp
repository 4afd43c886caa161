/*
 * Builds, links, finds and frees the records of a window's control tree, and turns changes to them
 * into invalidated parts of the window. A record gets its defaults by type, then joins its group's
 * list of children and takes over the group's pointer to the root control. The root carries what
 * the tree shares: the bitmap list, the zoom, the count of selected controls and the pointers to
 * the captured, current, hovered and edited control. Track strips hang in a second list without a
 * parent, so lookup and freeing treat them apart. No drawing is done here; the functions set
 * repaint marks and invalidate rectangles.
 */
#include "mixer/NSMControl.h"

#include "mixer/MixerValueEntry.h"

#include "core/TextFormat.h"
#include "core/UiSink.h"
#include "platform/user/Input.h"
#include "platform/user/Paint.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

uint32_t g_libraryFlags = 0;

// With its terminator this fills the 50 characters of NSMControl::text, so the two sizes must
// change together.
constexpr int32_t kTextRoom = 49; // characters of a label

// A type missing here cannot be allocated, and NSMFreeControl returns without freeing a record
// that has it. A new type outside the group range therefore has to be added to this switch.
bool IsKnownType(int32_t type)
{
    switch (type) {
    case kControlPicture:
    case kControlButton:
    case kControlFader:
    case kControlHFader:
    case kControlKnob:
    case kControlScrollbar:
    case kControlMeter:
    case kControlSurroundPan:
    case kControlMasterEqualizer:
    case kControlUserDrawn:
    case kControlChildDialog:
    case kControlDragBar:
    case kControlWindow:
    case kControlFloatingWindow: return true;
    default: return IsGroupType(type);
    }
}

// The same field means different things by type: thumbX is a position for a fader, a width for a
// horizontal fader and a centre for a knob. Geometry can therefore not be carried from one type to
// another, and NSMChangeFaderType replaces the whole block.
NSMFaderGeometry DefaultGeometry(int32_t type)
{
    NSMFaderGeometry geometry{};
    switch (type) {
    case kControlFader:
        geometry.thumbX = 2;
        geometry.thumbHeight = 39;
        break;
    case kControlHFader:
        geometry.thumbX = 3;
        geometry.thumbY = 1;
        break;
    case kControlKnob:
        geometry.thumbX = 15;
        geometry.thumbY = 16;
        geometry.thumbHeight = 8;
        break;
    default: break;
    }
    return geometry;
}

// A vertical fader starts at the top of its travel, a horizontal one in the middle, a knob at its
// lowest angle.
double DefaultValueOf(int32_t type) { return type == kControlFader ? 1.0 : type == kControlHFader ? 0.5 : 0.0; }

// Reads nothing but the control's type, so NSMChangeFaderType can run it on a scratch record to
// obtain another type's defaults.
void InitFaderPart(NSMControl* control)
{
    NSMFaderValues& values = control->fader.values;
    values = NSMFaderValues{};
    values.defaultValue = DefaultValueOf(control->type);
    values.value = values.savedValue = values.defaultValue;
    values.threshold = 0.01;
    values.step = 0.01;
    if (control->type != kControlFader)
        values.margins[0] = values.margins[1] = 4;
    values.boxWidth = 30;
    values.boxHeight = 14;
    values.activeTextColour = values.defaultTextColour = static_cast<COLORREF>(-1);
    values.secondValue = -1.0;
    if (control->type == kControlKnob)
        values.boxBits = kBoxKnobFollowsAngle;
    control->fader.geometry = DefaultGeometry(control->type);
}

void InitSurroundPart(NSMSurroundPart& surround)
{
    surround = NSMSurroundPart{};
    surround.x1 = surround.y1 = 0.5;
    surround.x2 = surround.y2 = -1.0;
    for (auto& pair : surround.morePoints[0])
        pair[0] = pair[1] = -1.0;
    // A COLORREF holds red in its lowest byte: 0x3232FF is a light red, and 0xFF0000 below is
    // blue.
    surround.pointColour = 0x3232FF;
    surround.colour2 = 0;
    surround.colour3 = 0xFF0000;
}

void InitWindowPart(NSMControl* control)
{
    NSMWindowPart& root = control->root;
    root = NSMWindowPart{};
    root.drawBitmaps = root.drawFrames = 1;
    root.zoomMode = 3;
    root.zoomX = root.zoomY = 1.0;
    root.textColour = 0;
    root.inactiveTextColour = 0x969696;
    constexpr int32_t slots[kRootFontSlots] = {0, 1, 2, 3, 12, 14};
    std::copy(std::begin(slots), std::end(slots), root.fontSlots);
    root.visibleStrips = 4;
    // The list starts empty and without a search path. Initialising a root a second time forgets
    // the bitmaps it held, so they have to be freed before that.
    NSMInitBitmapList(&root.bitmaps, nullptr);
    // A root points to itself, so code that goes through control->window works for it as for its
    // children.
    control->window = control;
    // Predefined system cursors are shared, so freeing the root leaves nothing to destroy here.
    root.crosshair = LoadCursor(nullptr, IDC_CROSS);
}

bool Matches(const NSMControl* control, int32_t id, int32_t track, int32_t subIndex)
{
    return (id == -1 || id == control->id) && (track < 0 || track == control->track) &&
           (subIndex == -1 || subIndex == control->subIndex);
}

// Searches depth first and returns the first match: the control itself, then its children in list
// order, then the strips.
NSMControl* FindBelow(NSMControl* control, int32_t id, int32_t track, int32_t subIndex)
{
    if (!IsGroupType(control->type) && !IsRootType(control->type))
        return Matches(control, id, track, subIndex) ? control : nullptr;
    // The extra test of the id keeps the wildcard -1 from stopping at a group; such a search goes
    // on to the controls inside it.
    if (id == control->id && Matches(control, id, track, subIndex))
        return control;
    for (ListNode* node = GetFirstNode(&control->children); node; node = GetNextNode(node))
        if (NSMControl* found = FindBelow(static_cast<NSMControl*>(node), id, track, subIndex))
            return found;
    // Track 5 enters only strips whose own track is 5, so a strip's track must agree with that of
    // its controls. Track -1 searches all strips. kNoTrack (0xFFFF) and values below -1 skip the
    // strips and find only what is among the children.
    if (control->type == kControlStripArea && track >= -1 && track <= 0xFFFE)
        for (NSMControl* strip = NSMFirstStrip(control); strip; strip = NSMNextStrip(strip))
            if (track < 0 || strip->track == track)
                if (NSMControl* found = FindBelow(strip, id, track, subIndex))
                    return found;
    return nullptr;
}

bool IsLeafType(int32_t type) { return IsKnownType(type) && !IsGroupType(type) && !IsRootType(type); }

// For bitmaps that belong to one control alone. The other slots point to records found by file
// name, which several controls may share and which stay until the window's list is freed. The list
// is reached through the root, so the root must still exist.
void FreeOwnedCache(NSMControl* control, NSMBitmap*& cache)
{
    if (cache && control->window)
        NSMDeleteBitmap(&control->window->root.bitmaps, cache);
    cache = nullptr;
}

// A strip has no parent and passes through untouched, which keeps the child count of the area
// right.
void Unlink(NSMControl* control)
{
    if (control->parent)
        RemoveNode(control, &control->parent->childCount, 0);
    control->parent = nullptr;
}

} // namespace

uint32_t& NSMLibraryFlags() { return g_libraryFlags; }

bool IsFaderType(int32_t type) { return type == kControlFader || type == kControlHFader || type == kControlKnob; }
// Every number in the range counts as a group and gets both lists in NSMInitControl, including
// those without a name.
bool IsGroupType(int32_t type) { return type >= kControlGroup && type <= kControlGroupLast; }
bool IsRootType(int32_t type) { return type == kControlWindow || type == kControlFloatingWindow; }

// Returns a zeroed record, or null for an unknown type. The defaults come from NSMInitControl,
// which has to follow.
NSMControl* NSMAllocControl(int32_t type)
{
    if (!IsKnownType(type))
        return nullptr;
    auto* control = new NSMControl{};
    control->type = type;
    control->allocated = true;
    if (type == kControlGroup || type == kControlFloatingWindow)
        NewList(&control->children, &control->childCount);
    return control;
}

void NSMInitControl(NSMControl* control, int32_t type, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // The assignment below wipes the whole record, so the children and the mark of who allocated
    // it are saved first. The wipe also clears the record's own list links, its parent and its
    // window: initialise a control before adding it to a list, and set the window afterwards.
    const ListHeader children = control->children;
    const LONG childCount = control->childCount;
    const bool allocated = control->allocated;
    *control = NSMControl{};
    control->allocated = allocated;
    control->type = type;
    control->left = left;
    control->top = top;
    control->right = left + width;
    control->bottom = top + height;
    control->width = width;
    control->height = height;
    control->state = kStateEnabled | kStateVisible;
    StrCopySafe(control->valueFormat, "%.2f", sizeof control->valueFormat);
    control->textColour = static_cast<COLORREF>(-1);
    control->entryFont = -1;
    std::fill(std::begin(control->colours), std::end(control->colours), static_cast<COLORREF>(-1));
    control->track = kNoTrack;
    if (type == kControlButton) {
        control->style = kStyleRepaintWindow;
        control->button.behaviour = kButtonOnRelease;
    } else if (IsFaderType(type)) {
        control->style = kStyleSmallFont;
        control->backgroundMode = 4;
        InitFaderPart(control);
    } else if (type == kControlScrollbar) {
        control->scrollbar.scrollColour = 0xAAAAAA;
        control->scrollbar.smallScrollColour = 0x646464;
        control->scrollbar.lightEdge = control->scrollbar.darkEdge = static_cast<COLORREF>(-1);
        control->scrollbar.frames = 1;
    } else if (type == kControlSurroundPan) {
        InitSurroundPart(control->surround);
    } else if (type == kControlMasterEqualizer) {
        control->equalizerColour = 0x64FFFF;
    }
    if (IsRootType(type))
        InitWindowPart(control);
    // A list already made keeps its members; otherwise it starts empty.
    if (children.head) {
        control->children = children;
        control->childCount = childCount;
    }
    if (IsGroupType(type) || IsRootType(type)) {
        if (!control->children.head)
            NewList(&control->children, &control->childCount);
        // Unlike the children, the strips are not kept: each initialisation starts this list
        // empty.
        NewList(&control->strips, &control->stripCount);
    }
}

NSMControl* NSMCreateControl(NSMControl* group, int32_t type, int32_t x, int32_t y, int32_t width, int32_t height)
{
    NSMControl* control = NSMAllocControl(type);
    if (!control)
        return nullptr;
    // Without a list head NSMInitControl takes its other branch and makes a new list of children
    // for a group.
    control->children = ListHeader{};
    // The rectangle is in window coordinates: in a group at left 200, x 15 and width 30 give left
    // 215 and right 245. The offset from the group is stored separately below.
    NSMInitControl(control, type, group->left + x, group->top + y, width, height);
    control->parent = group;
    control->window = group->window;
    const uint32_t windowStyle = group->window ? group->window->root.windowStyle : 0;
    if (type == kControlButton && (windowStyle & kWindowButtonsRepaintAll))
        control->style |= kStyleRepaintWindow;
    if (IsFaderType(type) && (windowStyle & kWindowFadersThroughMemory))
        control->backgroundMode = 4;
    control->relativeX = x;
    control->relativeY = y;
    AddTailNode(&group->children, control, &group->childCount, 0);
    return control;
}

void NSMChangeFaderType(NSMControl* control, int32_t type)
{
    if (!IsFaderType(control->type) || !IsFaderType(type) || control->type == type)
        return;
    // The knob-angle and vertical-motion bits stay with the control.
    constexpr uint32_t kept = kBoxKnobFollowsAngle | kBoxVerticalMovesHFader;
    NSMControl fresh{};
    fresh.type = type;
    InitFaderPart(&fresh);
    control->type = type;
    // This also clears the second thumb and the zoomed background, so those bitmaps have to be set
    // after the change of type. The bitmap list still holds their records.
    control->fader.geometry = fresh.fader.geometry;
    // Bits outside the two kept ones come from the new type, and the kept ones from the control
    // alone. Old bits 0x43 become 0x40: the value box is no longer shown until NSMSetValueBox is
    // called again, and a fader made into a knob does not gain kBoxKnobFollowsAngle.
    control->fader.values.boxBits = (fresh.fader.values.boxBits & ~kept) | (control->fader.values.boxBits & kept);
    control->state |= kStateConvertedType;
}

// Frees a control with everything below it. Leaves, plain groups and floating roots are deleted,
// other groups only if NSMAllocControl made them. A track strip or mixer root is emptied and its
// record left to the owner. A leaf is deleted without a look at its allocated mark, so leaves must
// come from NSMAllocControl.
void NSMFreeControl(NSMControl* control)
{
    if (!control)
        return;
    // A field still open for this control would outlive it.
    EndValueEntry(control, false);
    // The root would otherwise keep pointers to a deleted record. Children are freed through this
    // same function, so each clears its own.
    if (NSMControl* window = control->window; window && window != control) {
        NSMWindowPart& root = window->root;
        for (NSMControl** held : {&root.captured, &root.current, &root.hover, &root.edited})
            if (*held == control)
                *held = nullptr;
    }
    if (IsGroupType(control->type) || IsRootType(control->type)) {
        // The loop ends because each child takes itself off the list through its parent pointer. A
        // node added without a parent would stay first forever.
        while (ListNode* node = GetFirstNode(&control->children))
            NSMFreeControl(static_cast<NSMControl*>(node));
        // Strips have no parent to unlink from, so they are taken off here before being freed.
        while (ListNode* node = RemoveHeadNode(&control->strips, &control->stripCount, 0))
            NSMFreeControl(static_cast<NSMControl*>(node));
        if (control->type == kControlGroup || control->type == kControlFloatingWindow) {
            Unlink(control);
            // This must come after the children are freed, because their caches are deleted from
            // this list.
            if (control->type == kControlFloatingWindow)
                NSMFreeBitmapList(&control->root.bitmaps);
            delete control;
        } else if (control->type != kControlTrackStrip && control->type != kControlWindow) {
            Unlink(control);
            // Sections made by the library rather than embedded in a mixer.
            if (control->allocated)
                delete control;
        }
        return;
    }
    if (!IsLeafType(control->type))
        return;
    if (IsFaderType(control->type))
        FreeOwnedCache(control, control->fader.values.boxBackground);
    if (control->type == kControlChildDialog && control->childDialog.dialog &&
        (control->childDialog.ownership == 1 || control->childDialog.ownership == 4))
        DestroyWindow(control->childDialog.dialog);
    FreeOwnedCache(control, control->bitmaps[kBackgroundCacheSlot]);
    // Keeps the root's count equal to the number of selected controls that still exist.
    if ((control->style & kStyleSelected) && control->window)
        --control->window->root.selectedCount;
    Unlink(control);
    delete control;
}

// Only the strip itself receives the area's window. Controls created in the strip earlier keep the
// window pointer the strip had at that time.
void NSMAddTrackStrip(NSMControl* area, NSMControl* strip)
{
    strip->parent = nullptr;
    strip->window = area->window;
    AddTailNode(&area->strips, strip, &area->stripCount, 0);
}

NSMControl* NSMFirstStrip(NSMControl* area) { return static_cast<NSMControl*>(GetFirstNode(&area->strips)); }
NSMControl* NSMNextStrip(NSMControl* strip) { return static_cast<NSMControl*>(GetNextNode(strip)); }

void NSMSetControlBitmap(NSMControl* control, int slot, const char* fileName)
{
    if (slot < 0 || slot >= kControlBitmapSlots || !control->window ||
        (control->window->root.windowStyle & kWindowNoBitmaps))
        return;
    control->bitmaps[slot] = NSMFindOrLoadBitmap(&control->window->root.bitmaps, fileName, 0);
    // A file that was found but could not be read still has a record, so it is not reported.
    // Clearing the bit first silences later misses until the flag is set again.
    if (!control->bitmaps[slot] && (g_libraryFlags & kLibraryReportMissingBitmap)) {
        g_libraryFlags &= ~kLibraryReportMissingBitmap;
        char text[300];
        std::snprintf(text, sizeof text, "Could not open %s!", fileName);
        NSMErrorBox(text);
    }
}

void NSMSetControlBitmaps(NSMControl* control, const char* file0, const char* file1, const char* file2)
{
    const char* files[] = {file0, file1, file2};
    // A null name leaves its slot as it is.
    for (int slot = 0; slot < 3; ++slot)
        if (files[slot])
            NSMSetControlBitmap(control, slot, files[slot]);
}

void NSMSetFaderShadowBitmap(NSMControl* fader, const char* fileName)
{
    if (fader->type != kControlFader || !fader->window)
        return;
    // Bitmaps are shared by name, so the change of kind applies to every control that uses this
    // file. Only a plain file bitmap is changed; a transparent or failed one keeps its kind. A
    // missing file clears the second thumb without a message.
    NSMBitmap* bitmap = NSMFindOrLoadBitmap(&fader->window->root.bitmaps, fileName, 0);
    if (bitmap && bitmap->kind == kBitmapFile)
        bitmap->kind = kBitmapStretchAnd;
    fader->fader.geometry.secondThumb = bitmap;
}

void NSMSetFaderZoomBitmap(NSMControl* fader, const char* fileName)
{
    if (fader->type != kControlFader || !fader->window)
        return;
    fader->fader.geometry.zoomedBackground = NSMFindOrLoadBitmap(&fader->window->root.bitmaps, fileName, 0);
}

// Transparency belongs to the shared record, so other controls showing the same file become
// transparent with it. The key colour stays as it was.
void NSMSetBitmapsTransparent(NSMControl* control, bool first, bool second, bool third)
{
    const bool flagged[] = {first, second, third};
    for (int slot = 0; slot < 3; ++slot)
        if (flagged[slot] && control->bitmaps[slot])
            NSMSetBitmapTransparency(control->bitmaps[slot], static_cast<COLORREF>(-1));
}

// Null text is stored as empty, and a coordinate of -1 keeps the present one. Nothing is
// invalidated here; NSMUpdateControlText is the variant that repaints.
void NSMSetControlText(NSMControl* control, const char* text, int32_t x, int32_t y)
{
    StrCopySafe(control->text, text ? text : "", kTextRoom + 1);
    if (x != -1)
        control->textX = x;
    if (y != -1)
        control->textY = y;
}

void NSMUpdateControlText(NSMControl* control, const char* text, int length)
{
    if (length < 0 || length > kTextRoom)
        length = kTextRoom;
    char updated[kTextRoom + 1];
    // The text is cut before it is compared, so only a difference that would be stored counts.
    // With length 3, "Bass" and "Basis" both become "Bas", and the second call repaints nothing.
    const size_t kept = std::min(std::strlen(text ? text : ""), static_cast<size_t>(length));
    std::memcpy(updated, text ? text : "", kept);
    updated[kept] = '\0';
    if (std::strcmp(updated, control->text) == 0)
        return;
    std::memcpy(control->text, updated, kept + 1);
    NSMInvalidateControl(control);
}

void NSMSetValueBox(NSMControl* control, int32_t x, int32_t y, int32_t width, COLORREF textColour)
{
    if (!IsFaderType(control->type))
        return;
    NSMFaderValues& values = control->fader.values;
    // Shows the box and lets a double-click open its entry. The height is not a parameter and
    // stays at the 14 set by InitFaderPart unless changed elsewhere.
    values.boxBits |= kBoxShown | kBoxDoubleClickEntry;
    values.boxX = x;
    values.boxY = y;
    values.boxWidth = width;
    values.activeTextColour = textColour;
}

void NSMSetControlId(NSMControl* control, int32_t id, int32_t track, int32_t subIndex)
{
    control->id = id;
    control->track = track;
    control->subIndex = subIndex;
}

void NSMSetVisualGroup(NSMControl* control, int32_t code) { control->visualGroup = code; }

NSMControl* NSMAsButton(NSMControl* control) { return control && control->type == kControlButton ? control : nullptr; }
NSMControl* NSMAsFader(NSMControl* control) { return control && IsFaderType(control->type) ? control : nullptr; }
NSMControl* NSMAsScrollbar(NSMControl* control)
{
    return control && control->type == kControlScrollbar ? control : nullptr;
}

NSMControl* NSMFindControl(NSMControl* root, int32_t id, int32_t track, int32_t subIndex)
{
    if (!root || (root->window && (root->window->root.windowStyle & kWindowSuspended)))
        return nullptr;
    return FindBelow(root, id, track, subIndex);
}

int NSMErrorBox(const char* text)
{
    UiMessageBox box;
    box.kind = UiBoxKind::System;
    box.text = text;
    box.caption = "sctrl Error";
    box.type = MB_OK;
    return GetUiSink().ShowBox(box);
}

void NSMInvalidateControl(NSMControl* control)
{
    NSMControl* window = control->window;
    if (!window || !window->root.window || !(control->state & kStateVisible))
        return;
    NSMWindowPart& root = window->root;
    // A full repaint covers whatever single controls had pending, so their mark is dropped.
    if (control == window) {
        root.controlsDirty = 0;
        root.fullRepaint = 1;
        InvalidateRect(root.window, nullptr, FALSE);
        return;
    }
    // Control rectangles are kept unscaled and converted only here. At zoom 1.5, left 11 and right
    // 31 give 16.5 and 46.5, which the casts cut to 16 and 46.
    const double zoomX = root.zoomMode == 3 ? root.zoomX : 1.0;
    const double zoomY = root.zoomMode == 3 ? root.zoomY : 1.0;
    auto invalidate = [&](int32_t left, int32_t top, int32_t right, int32_t bottom) {
        const RECT rect{static_cast<LONG>(left * zoomX), static_cast<LONG>(top * zoomY),
                        static_cast<LONG>(right * zoomX), static_cast<LONG>(bottom * zoomY)};
        // FALSE keeps Windows from erasing the background before the paint, so the painter has to
        // cover the area itself.
        InvalidateRect(root.window, &rect, FALSE);
    };
    invalidate(control->left, control->top, control->right, control->bottom);
    // The box is placed by an offset from the control and may lie outside its rectangle, so it
    // needs an invalidation of its own.
    if (IsFaderType(control->type) && (control->fader.values.boxBits & kBoxShown)) {
        const NSMFaderValues& values = control->fader.values;
        const int32_t boxLeft = control->left + values.boxX;
        const int32_t boxTop = control->top + values.boxY;
        invalidate(boxLeft, boxTop, boxLeft + values.boxWidth, boxTop + values.boxHeight);
    }
    if (control->style & kStyleRepaintWindow)
        root.fullRepaint = 1;
}

// The marks are set before the call because NSMInvalidateControl has the last word for a root: it
// clears controlsDirty again and asks for a full repaint. Hidden controls and those without a
// window handle leave the marks untouched.
void NSMRedrawControl(NSMControl* control)
{
    NSMControl* window = control->window;
    if (!window || !window->root.window || !(control->state & kStateVisible))
        return;
    if (control->style & kStyleRepaintWindow)
        window->root.fullRepaint = 1;
    else
        window->root.controlsDirty = 1;
    NSMInvalidateControl(control);
}
