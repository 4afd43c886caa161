// The records of the mixer's control library: one NSMControl per control of
// a skin (button, fader, knob, meter, scroll bar, picture, group...), in a
// tree whose root is the mixer window's root control. This is the record,
// its types and bits, creation, skin bitmaps and texts, lookup by id and
// freeing. The library reports its own errors in "sctrl Error" boxes.
#pragma once

#include "mixer/NSMBitmap.h"

#include "core/List.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/UserTypes.h"

#include <cstdint>

// NSMControl::type
constexpr int32_t kControlPicture = 0;
constexpr int32_t kControlButton = 1;
constexpr int32_t kControlFader = 11;  // vertical: 0 at the bottom, 1 at the top
constexpr int32_t kControlHFader = 12; // horizontal: 0 left, 1 right
constexpr int32_t kControlKnob = 13;   // 0 to 1 over 300 degrees
constexpr int32_t kControlScrollbar = 20;
constexpr int32_t kControlMeter = 30;
constexpr int32_t kControlSurroundPan = 35;
constexpr int32_t kControlMasterEqualizer = 36;
constexpr int32_t kControlUserDrawn = 40;
constexpr int32_t kControlChildDialog = 41;
constexpr int32_t kControlDragBar = 50;
constexpr int32_t kControlGroup = 100;        // a plain group, allocated by the library
constexpr int32_t kControlSectionGroup = 101; // the head or master section
constexpr int32_t kControlTrackStrip = 102;   // one track strip, embedded in its track
constexpr int32_t kControlStripArea = 103;    // the strip area with the track strips
constexpr int32_t kControlStripArea2 = 104;
constexpr int32_t kControlGroupLast = 105;
constexpr int32_t kControlWindow = 1000;         // root of the mixer window, embedded in its mixer
constexpr int32_t kControlFloatingWindow = 1001; // root of a further window, allocated by the library

// NSMControl::style
constexpr uint32_t kStyleFrame = 0x1;   // thin black frame; one unit high it is a line
constexpr uint32_t kStyleFrame3D = 0x2; // raised frame
constexpr uint32_t kStyleLabelCentred = 0x4;
constexpr uint32_t kStyleLabelShadow = 0x8;
constexpr uint32_t kStyleSelected = 0x10;
constexpr uint32_t kStyleLabelRight = 0x20;
constexpr uint32_t kStyleSmallFont = 0x40;
constexpr uint32_t kStyleRepaintWindow = 0x80; // a change repaints the whole window
constexpr uint32_t kStyleNoSelect = 0x100;
constexpr uint32_t kStyleBoldFont = 0x400;
constexpr uint32_t kStyleParentBackground = 0x800; // without own bitmap, the parent's part
constexpr uint32_t kStyleRightClickAlone = 0x1000; // not passed on to the link group
constexpr uint32_t kStyleDisabled = 0x2000;
constexpr uint32_t kStyleDoubleClickEntry = 0x4000;
constexpr uint32_t kStyleSpinEntry = 0x40000; // the typed entry steps with the wheel and drags
constexpr uint32_t kStyleHoverHighlight = 0x200000;
constexpr uint32_t kStyleNoLinkPropagation = 0x400000;
constexpr uint32_t kStyleFontSlot12 = 0x800000;
constexpr uint32_t kStyleFontSlot14 = 0x2000000;

// NSMControl::state
constexpr uint32_t kStateEnabled = 0x1;
constexpr uint32_t kStateVisible = 0x2;
constexpr uint32_t kStateMoved = 0x8; // since the background cache was made
constexpr uint32_t kStateCaptured = 0x10;
constexpr uint32_t kStateConvertedType = 0x2000; // a fader turned into another fader type by the skin
constexpr uint32_t kStateGroupStateBackground = 0x4000;
constexpr uint32_t kStateChangedInPress = 0x20000;
constexpr uint32_t kStateJustReleased = 0x40000;
constexpr uint32_t kStateHovered = 0x80000;
constexpr uint32_t kStateSnapshotText = 0x100000;
constexpr uint32_t kStateColourReplace = 0x400000;
constexpr uint32_t kStateFromLinkGroup = 0x1000000;

// NSMControl::linkFlags
constexpr uint32_t kLinkInverted = 0x2;

// Button behaviour bits.
constexpr uint32_t kButton3D = 0x1;
constexpr uint32_t kButtonOnRelease = 0x2;
constexpr uint32_t kButtonMomentary = 0x4;
constexpr uint32_t kButtonRepeat = 0x10;
constexpr uint32_t kButtonMouseKeepsState = 0x20;
constexpr uint32_t kButtonCannotSwitchOn = 0x80;
constexpr uint32_t kButtonCannotSwitchOff = 0x100;

// Value-box bits of the fader family.
constexpr uint32_t kBoxShown = 0x1;
constexpr uint32_t kBoxDoubleClickEntry = 0x2;
constexpr uint32_t kBoxNoBackground = 0x4;
constexpr uint32_t kBoxKnobFollowsAngle = 0x8;
constexpr uint32_t kBoxNoLabel = 0x10;
constexpr uint32_t kBoxKnobAbsolute = 0x20;
constexpr uint32_t kBoxVerticalMovesHFader = 0x40;
constexpr uint32_t kBoxOutlineAtZero = 0x80;

// Meter bits.
constexpr uint32_t kMeterHorizontal = 0x1;
constexpr uint32_t kMeterMaster = 0x2;
constexpr uint32_t kMeterNotFed = 0x4;
constexpr uint32_t kMeterFromBitmaps = 0x8;
constexpr uint32_t kMeterNotUpdated = 0x10;
constexpr uint32_t kMeterClipMarked = 0x10000; // the meter clipped since the last full reset
constexpr uint32_t kMeterRecording = 0x40000;  // the track records

// Root window styles (NSMWindowPart::windowStyle).
constexpr uint32_t kWindowCaption = 0x1;
constexpr uint32_t kWindowDragAnywhere = 0x2;
constexpr uint32_t kWindowResizable = 0x4;
constexpr uint32_t kWindowButtonsRepaintAll = 0x8;
constexpr uint32_t kWindowFadersThroughMemory = 0x20;
constexpr uint32_t kWindowNoBitmaps = 0x40;
constexpr uint32_t kWindowNoFrames = 0x80;
constexpr uint32_t kWindowSuspended = 0x10000;
// The same bit marks a root the project mixer is deleting.
constexpr uint32_t kRootBeingDeleted = kWindowSuspended;
constexpr uint32_t kWindowChild = 0x80000;

// Root view bits (NSMWindowPart::viewBits) beside the hide bits of the rows.
constexpr uint32_t kViewSelectionMode = 0x20;
constexpr uint32_t kViewBoxDrag = 0x40;
constexpr uint32_t kViewBoxFocusMarks = 0x200; // from the skin's "paint_selections"
constexpr uint32_t kViewSlideButtons = 0x40000;
constexpr uint32_t kViewNoRangeSelection = 0x80000;

constexpr int kControlBitmapSlots = 10;
constexpr int kHighlightSlot = 8;
constexpr int kBackgroundCacheSlot = 9;
constexpr int kControlColours = 7;
constexpr int kRootFontSlots = 6;
constexpr int32_t kNoTrack = 0xFFFF;

struct NSMControl;

// (control, owner, track, sub-index, value); results 0 and 1.
using NSMValueCallback = int (*)(NSMControl* control, void* owner, int32_t track, int32_t subIndex, float value);
using NSMSelectionCallback = void (*)(NSMControl* control, int selected);
using NSMPaintCallback = void (*)(NSMControl* control);
// Value to display units (direction 0) and back (1).
using NSMConvertCallback = double (*)(NSMControl* control, float value, int direction);
using NSMFormatCallback = void (*)(NSMControl* control, char* text, size_t size);
using NSMDisplayValueCallback = int (*)(NSMControl* control, double displayValue);
// A typed text was stored; before an entry (text null the second time) the
// shown text may be rewritten.
using NSMTextEntryCallback = void (*)(NSMControl* control, const char* text);
using NSMPreEntryCallback = void (*)(NSMControl* control, char* text, size_t size);

struct NSMButtonPart {
    int32_t stateAtPress;
    uint32_t behaviour;
};

// What a fader, horizontal fader or knob holds whatever its type.
struct NSMFaderValues {
    double value;
    double defaultValue;
    double threshold; // counts as changed from this distance to the default
    double referenceValue;
    double savedValue; // the double-click toggle's other value
    double valueAtPress;
    double boxSavedValue;
    double step;
    double notifiedValue;
    int32_t margins[2];
    uint32_t boxBits;
    char valueText[51]; // a typed text keeps up to 50 characters
    int32_t boxX, boxY, boxWidth, boxHeight;
    COLORREF activeTextColour, defaultTextColour;
    NSMBitmap* boxBackground; // owned cache
    double boxStep;           // 0: 0.1
    double displayAtPress;
    double displayValue;
    int32_t pressX, pressY;
    double secondValue; // -1: none
    NSMConvertCallback toDisplay;
    NSMConvertCallback fromDisplay;
    NSMFormatCallback formatText;
    NSMConvertCallback linkConversion;
    NSMDisplayValueCallback displayValueCallback;
};

// The geometry that belongs to the type.
struct NSMFaderGeometry {
    int32_t thumbX;      // Fader thumb x, HFader thumb width, Knob centre x
    int32_t thumbY;      // HFader thumb y, Knob centre y
    int32_t thumbHeight; // Fader thumb height, Knob outer radius
    int32_t innerRadius; // Knob inner radius, Fader press y
    int32_t fineAnchor;
    int32_t hfaderPressY;
    NSMBitmap* secondThumb;      // drawn stretched with AND
    NSMBitmap* zoomedBackground; // the Fader's background at small zoom
    RECT colourRect;
};

struct NSMFaderPart {
    NSMFaderValues values;
    NSMFaderGeometry geometry;
};

struct NSMScrollbarPart {
    int32_t thumbStart, thumbEnd; // relative to left, made while painting
    double positionAtPress;
    int32_t pressX;
    int32_t code; // 16 page back, 17 page forward, 0 drag
    double position;
    COLORREF scrollColour, smallScrollColour, lightEdge, darkEdge;
    int32_t frames;
};

struct NSMMeterPart {
    double level, peak;
    int32_t drawnLength, drawnPeak;
    uint32_t bits;
};

struct NSMSurroundPart {
    double x1, x2, y1, y2;
    double morePoints[2][32][2];
    RECT box;
    COLORREF pointColour, colour2, colour3;
};

struct NSMChildDialogPart {
    HWND dialog;
    int32_t ownership; // 1 or 4: deleted with the control
};

// Whose project a root's controls edit.
constexpr int32_t kOwnerRootProject = 1; // the project named in the root
constexpr int32_t kOwnerShownProject = 2;

// The root of a window's tree (types 1000 and 1001).
struct NSMWindowPart {
    HWND window;
    HDC paintDC;
    HDC memoryDC; // faders are composed in it
    POINT position;
    int32_t layoutWidth, layoutHeight;
    int32_t drawBitmaps, drawFrames;
    int32_t controlsDirty, fullRepaint, backgroundPainted;
    int32_t backgroundMode; // 0 single, 1 tiled, 2 master then parts, 3 parts, 4 parts and the own image
    int32_t zoomMode;       // 3: scaled
    double zoomX, zoomY;
    uint32_t viewBits;
    uint32_t windowStyle;
    int32_t assigningLinkGroup;
    int32_t selectedCount;
    HPEN currentPen; // null: unknown
    HGDIOBJ restorePen, restoreMemoryPen, restoreFont;
    COLORREF textColour, inactiveTextColour;
    int32_t fontSlots[kRootFontSlots]; // by label style: none, small, bold, entry, slot 12, slot 14
    NSMControl* captured;
    int32_t capturedLinkGroup;
    HCURSOR crosshair; // the window's own cursor over its controls (a cross); null: the class's arrow
    NSMControl* current;
    NSMControl* hover;
    NSMControl* edited; // the control whose value field is being typed into
    HWND entryWindow;   // its edit window
    NSMBitmapList bitmaps;
    int32_t visibleStrips, firstVisibleStrip, stripCount;
    int32_t ownerKind; // kOwnerRootProject, kOwnerShownProject, 3 the active project
    void* owner;
    int32_t windowKey;
    int32_t selectionWidth;
};

struct NSMControl : ListNode {
    int32_t type;
    bool allocated; // made by NSMAllocControl (else embedded in its owner's record)
    int32_t left, top, right, bottom;
    int32_t width, height;
    NSMControl* parent;
    int32_t relativeX, relativeY;
    NSMControl* window; // the root (a root points to itself)
    uint32_t style;
    uint32_t state;
    char text[50];
    bool textCut = false; // the label did not fit when last drawn (drawn with "...")
    char valueFormat[10];
    COLORREF textColour; // -1: the window's
    int32_t textX, textY, textRight, textBottom;
    int32_t entryFont;
    int32_t parentPartImage;
    int32_t backgroundMode;
    NSMBitmap* bitmaps[kControlBitmapSlots];
    RECT parts[kControlBitmapSlots]; // right 0: the whole bitmap
    COLORREF colours[kControlColours];
    int32_t stateValue;
    int32_t id;
    int32_t track;
    int32_t subIndex;
    int32_t linkGroup;
    uint32_t linkFlags;
    int32_t visualGroup; // minus the strip row id; 0 none
    NSMValueCallback onValue;
    NSMValueCallback onPress;
    NSMValueCallback onRelease;
    NSMValueCallback onRightClick;
    NSMValueCallback onRepeat;
    NSMSelectionCallback onSelection;
    NSMTextEntryCallback onTextEntry;
    NSMPreEntryCallback onPreEntry;

    NSMButtonPart button;
    NSMFaderPart fader;
    NSMScrollbarPart scrollbar;
    NSMMeterPart meter;
    NSMSurroundPart surround;
    COLORREF equalizerColour;
    NSMPaintCallback onPaint;
    NSMChildDialogPart childDialog;
    ListHeader children;
    LONG childCount;
    ListHeader strips; // the strip area's track strips
    LONG stripCount;
    NSMWindowPart root;
};

bool IsFaderType(int32_t type);
bool IsGroupType(int32_t type);
bool IsRootType(int32_t type);

NSMControl* NSMAllocControl(int32_t type);
void NSMInitControl(NSMControl* control, int32_t type, int32_t left, int32_t top, int32_t width, int32_t height);
// Made at (group left + x, group top + y) in the group's window, appended to
// the group's children.
NSMControl* NSMCreateControl(NSMControl* group, int32_t type, int32_t x, int32_t y, int32_t width, int32_t height);
// A Fader, HFader or Knob of another type keeps its values, callbacks and
// bitmaps and takes the new type's geometry.
void NSMChangeFaderType(NSMControl* control, int32_t type);
void NSMFreeControl(NSMControl* control);
// Adds a track strip (type 102) to a strip area's strips.
void NSMAddTrackStrip(NSMControl* area, NSMControl* strip);
NSMControl* NSMFirstStrip(NSMControl* area);
NSMControl* NSMNextStrip(NSMControl* strip);

// Slots 0 to 9 from the window's bitmap list; a file found nowhere is told
// once per skin load ("Could not open %s!").
void NSMSetControlBitmap(NSMControl* control, int slot, const char* fileName);
void NSMSetControlBitmaps(NSMControl* control, const char* file0, const char* file1, const char* file2);
void NSMSetFaderShadowBitmap(NSMControl* fader, const char* fileName);
void NSMSetFaderZoomBitmap(NSMControl* fader, const char* fileName);
void NSMSetBitmapsTransparent(NSMControl* control, bool first, bool second, bool third);

void NSMSetControlText(NSMControl* control, const char* text, int32_t x, int32_t y);
// Stores and repaints only a changed text; a negative length or one above 49 means 49.
void NSMUpdateControlText(NSMControl* control, const char* text, int length);
void NSMSetValueBox(NSMControl* control, int32_t x, int32_t y, int32_t width, COLORREF textColour);
void NSMSetControlId(NSMControl* control, int32_t id, int32_t track, int32_t subIndex);
void NSMSetVisualGroup(NSMControl* control, int32_t code);

NSMControl* NSMAsButton(NSMControl* control);
NSMControl* NSMAsFader(NSMControl* control);
NSMControl* NSMAsScrollbar(NSMControl* control);

// id -1, a negative track and sub-index -1 match any; a group matches
// itself only by its exact id. Null while the window is suspended.
NSMControl* NSMFindControl(NSMControl* root, int32_t id, int32_t track, int32_t subIndex);

int NSMErrorBox(const char* text);

// The library's process-wide flags.
constexpr uint32_t kLibraryKnobCursorPlaced = 0x1;
constexpr uint32_t kLibraryKnobCursorPlaced2 = 0x2;
constexpr uint32_t kLibraryReportMissingBitmap = 0x4;
constexpr uint32_t kLibraryClickAcceptsEntry = 0x10;
uint32_t& NSMLibraryFlags();

// Marks a control for repainting: its rectangle (and value box) in the
// window, or the whole window for a root or a control of style 0x80.
void NSMInvalidateControl(NSMControl* control);
// The same after marking the window's controls dirty (or for a full repaint).
void NSMRedrawControl(NSMControl* control);
