// mixer.ini read for the controls: each section named in a control table
// places and dresses the control of that id, [dialog] sets the root's own
// options, colours and background.
#include "mixer/MixerSkinFile.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerIniText.h"
#include "mixer/MixerState.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"
#include "mixer/ProjectMixer.h"

#include "core/TextFormat.h"
#include "platform/gdi/Gdi.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The section's root-window adjustments of a found control.
constexpr uint32_t kOptionNoButton3D = 0x100;
constexpr uint32_t kOptionButtonHover = 0x100000;
constexpr int32_t kOscilloscopeButton = 411;

// The strip rows' names as visualgroup takes them, tried in this order.
constexpr const char* kRowTags[] = {"input0", "input2", "input", "midi0", "midi2",  "midi", "aux0",
                                    "aux2",   "aux",    "fx0",   "fx2",   "fx",     "eq0",  "eq2",
                                    "eq",     "info0",  "info",  "pan",   "surpan", "main"};

// State of the section being read. ReadMixerControlsText replaces it at every header, so track,
// instance, control and last bitmap don't carry over from one section to the next.
struct Section {
    const MixerControlTable* entry = nullptr; // null: keys ignored
    bool dialog = false;
    bool kormil = false;
    // Stays -1 when the section has no track key; LookUp then passes over the controls of track
    // strips.
    int32_t track = -1;
    // Set by the column key and compared with a control's subIndex.
    int32_t instance = 0;
    // Set before the search, so a section whose control isn't found searches the tree once and not
    // again for each line.
    bool looked = false;
    NSMControl* control = nullptr;
    // The bitmap that a following transparency key applies to. It is null until a bitmap key has
    // been read, and the transparency key is then ignored.
    NSMBitmap* lastBitmap = nullptr;
};

bool IsStripControl(const NSMControl* control) { return control->track != kNoTrack; }

// The first control of the id below a control, with a track that passes.
template <typename Accept>
NSMControl* FindWith(NSMControl* control, int32_t id, int32_t instance, Accept accept)
{
    // The search is depth first: the control itself, then its children, then its strips. Strips
    // are walked separately through NSMFirstStrip, so a search limited to the children list would
    // miss what they hold.
    const bool container = IsGroupType(control->type) || IsRootType(control->type);
    if (control->id == id && control->subIndex == instance && accept(control))
        return control;
    if (!container)
        return nullptr;
    for (ListNode* node = GetFirstNode(&control->children); node; node = GetNextNode(node))
        if (NSMControl* found = FindWith(static_cast<NSMControl*>(node), id, instance, accept))
            return found;
    for (NSMControl* strip = NSMFirstStrip(control); strip; strip = NSMNextStrip(strip))
        if (NSMControl* found = FindWith(strip, id, instance, accept))
            return found;
    return nullptr;
}

// Picks the control a section dresses from its id, column and track and from the mode. Null means
// the section has nothing to dress in this mode, and its remaining keys are then dropped.
NSMControl* LookUp(NSMControl* root, const Section& section, int mode)
{
    // A section with entry id 750 dresses control 702, so both entries reach the same control.
    const int32_t id = section.entry->id == 750 ? 702 : section.entry->id;
    // The track must match exactly here: a section with track=3 reaches controls of track 3 and
    // nothing else. Without a track key the section goes on to the general rules below.
    if (mode == kSkinChosenTrack && section.track >= 0)
        return FindWith(root, id, section.instance,
                        [&](const NSMControl* control) { return control->track == section.track; });
    const bool single = GetMixerLayout().optionsB & kLayoutTracksSingle;
    if (section.track < 0)
        return FindWith(root, id, section.instance, [](const NSMControl* control) { return !IsStripControl(control); });
    // The test further down accepts a control of any track, so without this return a track 1
    // section would overwrite what the track 0 section gave the same control.
    if ((single || mode == kSkinFirstOnly) && section.track == 1)
        return nullptr;
    // The mirror case: track 0 sections are skipped when the second strip is being dressed. Single
    // layouts are exempt, because their track 1 sections have already been turned away above.
    if (!single && mode == kSkinSecondOnly && section.track == 0)
        return nullptr;
    // The track is not compared, so the root passed in and the order of the tree decide which
    // strip's control is found.
    if (single || mode != kSkinPairs)
        return FindWith(root, id, section.instance, [](const NSMControl*) { return true; });
    // Pairs: track 0 is the first strip of a pair, track 1 the second.
    return FindWith(root, id, section.instance, [&](const NSMControl* control) {
        // Parity decides: track=1 matches a control on track 1, 3 or 5, and FindWith returns the
        // first of them in tree order. kNoTrack is ruled out before the remainder is taken.
        return IsStripControl(control) && control->track % 2 == section.track % 2;
    });
}

// Carries the root's window options over to one control. It runs once per section, before the
// section's first control key, so later keys can still change the result. It uses the options as
// they stand then, so [dialog] has to come before the control sections for its frames and
// backgroundmode keys to count.
void AdjustToWindow(NSMControl* control, const NSMControl* root)
{
    const uint32_t options = root->root.windowStyle;
    const bool button = control->type == kControlButton;
    if ((options & kWindowButtonsRepaintAll) && button)
        control->style |= kStyleRepaintWindow;
    if (options & kWindowNoFrames)
        control->style &= ~(kStyleFrame | kStyleFrame3D);
    if ((options & kOptionNoButton3D) && button)
        control->button.behaviour &= ~kButton3D;
    if ((options & kOptionButtonHover) && button)
        control->style |= kStyleHoverHighlight;
    // Mode 0 (single) and modes with bit 4 (parts) let faders take background mode 4; mode 1
    // (tiled) leaves them as they are.
    const int mode = root->root.backgroundMode;
    if ((options & kWindowFadersThroughMemory) && (mode == 0 || (mode & 0x4)) && IsFaderType(control->type))
        control->backgroundMode = 4;
}

// Children hold coordinates in the same space as their parent, so a move has to reach the whole
// subtree. relativeX and relativeY need no change below the moved control, since parent and child
// shift by the same amount.
void MoveBy(NSMControl* control, int dx, int dy)
{
    control->left += dx;
    control->right += dx;
    control->top += dy;
    control->bottom += dy;
    for (ListNode* node = GetFirstNode(&control->children); node; node = GetNextNode(node))
        MoveBy(static_cast<NSMControl*>(node), dx, dy);
}

// Places a control from a left, top, right, bottom box. The offsets shift the position but not the
// size: box 10,20,60,40 with offsetX 5 and offsetY 0 gives left 15, top 20, width 50, height 20.
void PlaceBox(NSMControl* control, const int32_t box[4])
{
    const MixerState& state = GetMixerState();
    const int left = box[0] + state.offsetX;
    const int top = box[1] + state.offsetY;
    const int width = box[2] - box[0];
    const int height = box[3] - box[1];
    // The root stays at 0,0 whatever the box's corner or the offsets; just the size is used, and
    // it is kept as the layout size too.
    if (IsRootType(control->type)) {
        control->left = control->top = 0;
        control->right = control->width = width;
        control->bottom = control->height = height;
        control->root.layoutWidth = width;
        control->root.layoutHeight = height;
        return;
    }
    // Children keep their place relative to the control.
    MoveBy(control, left - control->left, top - control->top);
    // MoveBy has shifted the old right and bottom edges along with the control; they are now set
    // from the new size. Children are moved but not resized.
    control->right = left + width;
    control->bottom = top + height;
    control->width = width;
    control->height = height;
    // The place relative to the parent stays right even if the parent's own section comes later,
    // because MoveBy then takes this control along.
    if (control->parent) {
        control->relativeX = left - control->parent->left;
        control->relativeY = top - control->parent->top;
    }
    control->state |= kStateMoved;
}

// "file[,l,t,r,b]" with "+" for a width and height; a zero size takes the
// bitmap's own.
void ReadBitmapKey(NSMControl* control, Section& section, int slot, std::string_view value)
{
    // Without a comma, npos makes substr take the whole value as the file name.
    const size_t comma = value.find(',');
    const std::string file(value.substr(0, comma));
    RECT part{};
    if (comma != std::string_view::npos) {
        int32_t numbers[4] = {};
        // With fewer than four numbers the part stays zero, and the size checks below then widen
        // it to the whole bitmap.
        if (ReadIniNumbers(value.substr(comma + 1), numbers, 4) == 4) {
            // A plus anywhere in the value makes the last two numbers a size: 10,5,20,30 gives
            // right 30 and bottom 35 with a plus, but right 20 and bottom 30 without.
            const bool sized = value.find('+') != std::string_view::npos;
            part = RECT{numbers[0], numbers[1], sized ? numbers[0] + numbers[2] : numbers[2],
                        sized ? numbers[1] + numbers[3] : numbers[3]};
        }
    }
    // Slots 3 and 4 of a vertical fader are its zoom and shadow bitmaps, kept in the fader's
    // geometry. The early return leaves the bitmaps and parts arrays alone, so a rectangle given
    // with these keys has no effect.
    if (control->type == kControlFader && (slot == 3 || slot == 4)) {
        if (slot == 3)
            NSMSetFaderZoomBitmap(control, file.c_str());
        else
            NSMSetFaderShadowBitmap(control, file.c_str());
        // Read back from the geometry so that a transparency key can follow these two slots as
        // well.
        section.lastBitmap = slot == 3 ? control->fader.geometry.zoomedBackground : control->fader.geometry.secondThumb;
        return;
    }
    NSMSetControlBitmap(control, slot, file.c_str());
    NSMBitmap* bitmap = control->bitmaps[slot];
    section.lastBitmap = bitmap;
    if (bitmap && part.right - part.left == 0)
        part.right = part.left + bitmap->width;
    if (bitmap && part.bottom - part.top == 0)
        part.bottom = part.top + bitmap->height;
    // A plain file name stores an all-zero part, undoing the sizes filled in just above; a
    // rectangle is kept only for a value with a comma.
    if (comma == std::string_view::npos)
        part = RECT{};
    control->parts[slot] = part;
    // The thumb's height follows the part cut from slot 1. A plain file name leaves the height as
    // it was.
    if (control->type == kControlFader && slot == 1 && comma != std::string_view::npos)
        control->fader.geometry.thumbHeight = part.bottom - part.top;
}

bool ReadBitmapLine(NSMControl* control, Section& section, std::string_view line)
{
    std::string_view value;
    if (IniValueOf(line, "bitmap_hi", &value)) {
        ReadBitmapKey(control, section, kHighlightSlot, value);
        return true;
    }
    // Covers bitmap0 to bitmap9, so the bitmaps and parts arrays must have at least ten slots.
    for (int slot = 0; slot <= 9; ++slot) {
        const std::string key = "bitmap" + std::to_string(slot);
        if (IniValueOf(line, key.c_str(), &value)) {
            // In the GROUP_MASTER_KORMIL group bitmap0 goes to slot 2, which leaves slot 0 of the
            // control as it was.
            ReadBitmapKey(control, section, section.kormil && slot == 0 ? 2 : slot, value);
            return true;
        }
    }
    return false;
}

// Any non-zero argument converts to true, so callers can pass a masked value such as value & 0x8
// directly.
void SetBit(uint32_t& word, uint32_t bit, bool on) { word = on ? word | bit : word & ~bit; }

// Applies one line to a control. The first branch that accepts the line consumes it, and its
// effect is immediate, so the order of keys within a section matters: bbox before the boxes
// measured from the control, vbox before textcolorRGB, a bitmap before its transparency.
void ReadControlKey(NSMControl* control, Section& section, std::string_view line)
{
    int32_t box[4];
    int32_t value = 0;
    COLORREF colour = 0;
    const bool fader = IsFaderType(control->type);
    if (ReadIniBox(line, "bbox", box)) {
        PlaceBox(control, box);
    } else if (ReadIniBox(line, "bbox2", box)) {
        // bbox2 depends on the type: a surround pan takes its field, a horizontal fader takes just
        // the second number as thumbY, and other types take a text box stored without adding the
        // control's position.
        if (control->type == kControlSurroundPan) {
            control->surround.box = RECT{control->left + box[0], control->top + box[1], control->left + box[2],
                                         control->top + box[3]};
        } else if (control->type == kControlHFader) {
            control->fader.geometry.thumbY = box[1];
        } else {
            control->textX = box[0];
            control->textY = box[1];
            control->textRight = box[2];
            control->textBottom = box[3];
        }
    } else if (ReadIniInteger(line, "bbox3", &value)) {
        if (control->type == kControlHFader)
            control->fader.geometry.thumbX = value;
    } else if (ReadIniBox(line, "colorrect", box)) {
        // Measured from the control's position at this moment: with left at 100, a box starting at
        // 5 starts at 105. MoveBy doesn't shift this rectangle, so bbox has to be read first.
        const RECT rect{control->left + box[0], control->top + box[1], control->left + box[2], control->top + box[3]};
        if (control->type == kControlSurroundPan)
            control->surround.box = rect;
        else if (fader)
            control->fader.geometry.colourRect = rect;
    } else if (ReadIniBox(line, "vbox", box)) {
        if (fader) {
            NSMFaderValues& values = control->fader.values;
            values.boxX = box[0];
            values.boxY = box[1];
            values.boxWidth = box[2] - box[0];
            values.boxHeight = box[3] - box[1];
            // This bit also redirects a later textcolorRGB key to the colours of the value box.
            values.boxBits |= kBoxShown;
        }
    } else if (ReadIniInteger(line, "textsize", &value)) {
        // The low two bits choose the font: 1 is small, 3 is bold, and 0 or 2 leave both styles
        // cleared.
        control->style &= ~(kStyleSmallFont | kStyleBoldFont);
        if ((value & 3) == 1)
            control->style |= kStyleSmallFont;
        else if ((value & 3) == 3)
            control->style |= kStyleBoldFont;
    } else if (ReadIniInteger(line, "textoptions", &value)) {
        // All four styles are rewritten by each textoptions line; 3 gives shadow and centring and
        // clears both font slots.
        SetBit(control->style, kStyleLabelShadow, value & 0x1);
        SetBit(control->style, kStyleLabelCentred, value & 0x2);
        SetBit(control->style, kStyleFontSlot14, value & 0x4);
        SetBit(control->style, kStyleFontSlot12, value & 0x8);
    } else if (ReadIniInteger(line, "colorreplace", &value)) {
        SetBit(control->state, kStateColourReplace, value & 0x1);
    } else if (ReadIniColour(line, "textcolorRGBdefault", &colour)) {
        if (fader)
            control->fader.values.defaultTextColour = colour;
    } else if (ReadIniColour(line, "textcolorRGB", &colour)) {
        // With the value box shown, both the active and the default colour are set, so a
        // textcolorRGBdefault line lasts only if it comes after this key. Without the box the
        // colour goes to the label.
        if (fader && (control->fader.values.boxBits & kBoxShown))
            control->fader.values.activeTextColour = control->fader.values.defaultTextColour = colour;
        else
            control->textColour = colour;
    } else if (ReadIniColour(line, "fillcolorRGBdefault", &colour)) {
        control->colours[4] = colour;
    } else if (ReadIniColour(line, "fillcolor2RGB", &colour)) {
        control->colours[2] = colour;
    } else if (ReadIniColour(line, "fillcolorRGB", &colour)) {
        control->colours[1] = colour;
    } else if (ReadIniColour(line, "transparency", &colour)) {
        // Applies to the bitmap most recently named in this section, so it has to follow that
        // bitmap's line.
        if (section.lastBitmap)
            NSMSetBitmapTransparency(section.lastBitmap, colour);
    } else if (ReadIniText(line, "text", control->text, sizeof control->text)) {
    } else if (ReadIniInteger(line, "text", &value)) {
        // When the line isn't accepted as a string, 0 clears the label and any other number keeps
        // it.
        if (value == 0)
            control->text[0] = '\0';
    } else if (control->type == kControlScrollbar && ReadIniColour(line, "clr_scrollsmall", &colour)) {
        control->scrollbar.smallScrollColour = colour;
    } else if (control->type == kControlScrollbar && ReadIniColour(line, "clr_scroll", &colour)) {
        control->scrollbar.scrollColour = colour;
    } else if (control->type == kControlScrollbar && ReadIniColour(line, "clr_outlight", &colour)) {
        control->scrollbar.lightEdge = colour;
    } else if (control->type == kControlScrollbar && ReadIniColour(line, "clr_outdark", &colour)) {
        control->scrollbar.darkEdge = colour;
    } else if (ReadIniInteger(line, "frames", &value)) {
        // The key is consumed for every type, though it changes scroll bars alone.
        if (control->type == kControlScrollbar)
            control->scrollbar.frames = value != 0;
    } else if (std::string_view group; IniValueOf(line, "visualgroup", &group)) {
        // Tags are compared as prefixes, so the numbered names must stay ahead of the short ones
        // in the table: "input2" would otherwise match "input" and get the wrong row.
        for (const char* tag : kRowTags)
            if (group.substr(0, std::strlen(tag)) == tag) {
                // Row ids are stored negated, as are the plain numbers below. The result is used
                // without a null test, so each tag has to be a row name that FindMixerStripRow
                // knows.
                control->visualGroup = -FindMixerStripRow(tag)->id;
                return;
            }
        int32_t number = 0;
        ReadIniNumbers(group, &number, 1);
        control->visualGroup = -number;
    } else if (ReadIniInteger(line, "controltype", &value)) {
        // The key's number is the index here: 0 knob, 1 vertical fader, 2 horizontal fader. Other
        // values are ignored.
        constexpr int32_t types[] = {kControlKnob, kControlFader, kControlHFader};
        if (value >= 0 && value <= 2)
            NSMChangeFaderType(control, types[value]);
    } else if (control->type == kControlKnob && ReadIniInteger(line, "r_outside", &value)) {
        // A knob has no thumb, so it keeps its outer radius in thumbHeight, and its offsets in
        // thumbX and thumbY.
        control->fader.geometry.thumbHeight = value;
    } else if (control->type == kControlKnob && ReadIniInteger(line, "r_inside", &value)) {
        control->fader.geometry.innerRadius = value;
    } else if (control->type == kControlKnob && ReadIniInteger(line, "r_xoffset", &value)) {
        control->fader.geometry.thumbX = value;
    } else if (control->type == kControlKnob && ReadIniInteger(line, "r_yoffset", &value)) {
        control->fader.geometry.thumbY = value;
    } else {
        // Last resort of the chain; the result is dropped, so a key that nothing recognises is
        // passed over silently.
        ReadBitmapLine(control, section, line);
    }
}

struct ColourKey {
    const char* key;
    COLORREF MixerColours::*field;
};

constexpr ColourKey kColourKeys[] = {
    {"clr_auxbg1", &MixerColours::auxBackground1},
    {"clr_delbg1", &MixerColours::delayBackground1},
    {"clr_equbg1", &MixerColours::eqBackground1},
    {"clr_panbg1", &MixerColours::panBackground1},
    {"clr_volbg1", &MixerColours::volumeBackground1},
    {"clr_rightbg1", &MixerColours::rightBackground1},
    {"clr_auxbg2", &MixerColours::auxBackground2},
    {"clr_delbg2", &MixerColours::delayBackground2},
    {"clr_equbg2", &MixerColours::eqBackground2},
    {"clr_panbg2", &MixerColours::panBackground2},
    {"clr_volbg2", &MixerColours::volumeBackground2},
    {"clr_rightbg2", &MixerColours::rightBackground2},
    {"clr_value", &MixerColours::value},
    {"clr_grayedpeak", &MixerColours::grayedPeak},
    {"clr_active_snapshot_text", &MixerColours::activeSnapshotText},
};

// The old pen is a GDI object that this state owns, so it is deleted before its handle is
// overwritten; each skin change would otherwise leak one.
void RemakePen(int slot, COLORREF colour)
{
    MixerState& state = GetMixerState();
    if (state.pens[slot])
        DeleteObject(state.pens[slot]);
    state.pens[slot] = CreatePen(PS_SOLID, 2, colour);
}

struct WindowFlagKey {
    const char* key;
    uint32_t bit;
};

constexpr WindowFlagKey kWindowFlagKeys[] = {
    {"caption", kWindowCaption},
    {"globaldrag", kWindowDragAnywhere},
    {"resize", kWindowResizable},
    {"child", kWindowChild},
};

// A project's skin without frames takes them off the strips of its tracks
// too, which are not read through the project's root.
void ClearStripFrames(NSMControl* root)
{
    if (ProjectMixer* mixer = GetProjectMixer(GetControlProject(root)))
        for (auto& [track, kept] : mixer->strips)
            kept->strip.style &= ~(kStyleFrame | kStyleFrame3D);
}

// Applies one [dialog] line. Window options go to this root, while the colours, pens and fader
// scale go to the shared MixerState and so reach beyond this root.
void ReadDialogKey(NSMControl* root, std::string_view line)
{
    NSMWindowPart& part = root->root;
    MixerState& state = GetMixerState();
    int32_t value = 0;
    COLORREF colour = 0;
    std::string_view text;
    for (const WindowFlagKey& key : kWindowFlagKeys)
        if (ReadIniInteger(line, key.key, &value)) {
            SetBit(part.windowStyle, key.bit, value >= 1);
            return;
        }
    if (ReadIniColour(line, "textcolorRGBglobalinactive", &colour)) {
        part.inactiveTextColour = colour;
    } else if (ReadIniColour(line, "textcolorRGBglobal", &colour)) {
        part.textColour = colour;
    } else if (IniValueOf(line, "backgroundmode", &text)) {
        // Any other word leaves the mode as it was.
        if (text.starts_with("tiled"))
            part.backgroundMode = 1;
        else if (text.starts_with("single"))
            part.backgroundMode = 0;
        else if (text.starts_with("parts"))
            part.backgroundMode = 4;
    } else if (ReadIniInteger(line, "frames", &value)) {
        // Bit 0 is inverted and bit 1 is not: frames=1 keeps frames and 3D buttons, 3 keeps frames
        // without 3D buttons, 0 removes just the frames and 2 removes both.
        SetBit(part.windowStyle, kWindowNoFrames, !(value & 0x1));
        SetBit(part.windowStyle, kOptionNoButton3D, value & 0x2);
        if (!(value & 0x1) && part.ownerKind == kOwnerRootProject)
            ClearStripFrames(root);
    } else if (ReadIniColour(line, "clr_knobmarkdef", &colour)) {
        state.colours.knobMarkDefault = colour;
        RemakePen(kKnobMarkDefaultPen, colour);
    } else if (ReadIniColour(line, "clr_knobmark", &colour)) {
        state.colours.knobMark = colour;
        RemakePen(kKnobMarkPen, colour);
    } else if (ReadIniInteger(line, "showplaystate", &value)) {
        // A window without an entry simply ignores the key.
        if (MixerWindowEntry* entry = FindMixerWindowEntryByKey(part.windowKey))
            SetBit(entry->options, kEntryShowPlayState, value != 0);
    } else if (ReadIniInteger(line, "showoscistate", &value)) {
        if (MixerWindowEntry* entry = FindMixerWindowEntryByKey(part.windowKey))
            SetBit(entry->options, kEntryShowOsciState, value != 0);
        // The oscilloscope's button stands in for the state display.
        if (NSMControl* button = NSMAsButton(NSMFindControl(root, kOscilloscopeButton, -1, -1)))
            SetBit(button->state, kStateVisible, value == 0);
    } else if (ReadIniInteger(line, "zoomed_faderscale", &value)) {
        state.colours.zoomedFaderScale = value;
    } else if (ReadIniInteger(line, "paint_selections", &value)) {
        // Clearing the three bits first lets a later line replace an earlier one. 1 gives 0x100, 2
        // gives 0x300, and a larger number gives 0x700 and is itself the width, so 5 means width
        // 5. Zero or less leaves all three off.
        part.viewBits &= ~0x700u;
        if (value == 1)
            part.viewBits |= 0x100;
        else if (value == 2)
            part.viewBits |= 0x300;
        else if (value > 2) {
            part.viewBits |= 0x700;
            part.selectionWidth = value;
        }
    } else {
        for (const ColourKey& key : kColourKeys)
            if (ReadIniColour(line, key.key, &colour)) {
                state.colours.*key.field = colour;
                return;
            }
    }
}

const MixerControlTable* FindEntry(const MixerControlTable* table, std::string_view name)
{
    // Element 0 of a table is skipped and an id of 0 ends it, so a new table needs both the
    // leading element and the terminator.
    for (const MixerControlTable* entry = table + 1; entry->id != 0; ++entry)
        if (SameSectionName(name, entry->section))
            return entry;
    return nullptr;
}

} // namespace

void ReadMixerControlsFile(const char* path, NSMControl* root, const MixerControlTable* table, int mode)
{
    // The text returned here lives until the call has finished, which is as long as the views cut
    // from it are used.
    ReadMixerControlsText(ReadMixerIniFile(path), root, table, mode);
}

// Reads the text in one pass. A header starts a fresh section, [dialog] lines go to the root, and
// other lines are gathered until the first real control key, which triggers the lookup; from then
// on each line goes to the control found.
void ReadMixerControlsText(std::string_view text, NSMControl* root, const MixerControlTable* table, int mode)
{
    MixerState& state = GetMixerState();
    // Assigns the whole word, so library flags set earlier are dropped.
    NSMLibraryFlags() = kLibraryReportMissingBitmap | kLibraryClickAcceptsEntry;
    Section section;
    // Kept outside Section because it must outlast the header that sets it: it holds for the
    // sections that follow until another GROUP_ header.
    bool kormilGroup = false;
    for (const std::string_view line : SplitMixerIniLines(text)) {
        std::string_view name;
        if (IsMixerIniSection(line, &name)) {
            section = Section{};
            if (SameSectionName(name, "dialog")) {
                section.dialog = true;
                // Offsets are cleared here and not at other headers, so an x_offset or y_offset
                // holds for the following sections until it is set again.
                state.offsetX = state.offsetY = 0;
            } else {
                // Has to be tested before the general GROUP_ prefix, which this name also begins
                // with.
                if (SameSectionName(name, "GROUP_MASTER_KORMIL"))
                    kormilGroup = true;
                else if (name.starts_with("GROUP_"))
                    kormilGroup = false;
                section.entry = FindEntry(table, name);
                section.kormil = kormilGroup;
            }
            continue;
        }
        // Offsets are taken before the test for a known section, so they count even in a section
        // whose other keys are ignored.
        int32_t value = 0;
        if (ReadIniInteger(line, "x_offset", &value)) {
            state.offsetX = value;
            continue;
        }
        if (ReadIniInteger(line, "y_offset", &value)) {
            state.offsetY = value;
            continue;
        }
        if (section.dialog) {
            if (int32_t box[4]; ReadIniBox(line, "bbox", box))
                PlaceBox(root, box);
            else
                ReadDialogKey(root, line);
            continue;
        }
        if (!section.entry)
            continue;
        // track and column steer the lookup, so they have to precede the section's control keys;
        // once the control has been looked up, changing them has no effect on it.
        if (ReadIniInteger(line, "track", &value)) {
            section.track = value;
            continue;
        }
        if (ReadIniInteger(line, "column", &value)) {
            section.instance = value;
            continue;
        }
        // Skipped before the lookup, so a skin line may stand ahead of track and column.
        if (line.starts_with("skin="))
            continue;
        if (!section.looked) {
            section.looked = true;
            section.control = LookUp(root, section, mode);
            if (section.control)
                AdjustToWindow(section.control, root);
        }
        if (section.control)
            ReadControlKey(section.control, section, line);
    }
}
