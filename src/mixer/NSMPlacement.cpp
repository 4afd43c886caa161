/*
 * Moves, resizes, shows and hides the mixer's controls by changing their stored rectangles and
 * state bits; nothing is painted here. Nearly every change ends in NSMMoveControl, which walks the
 * tree with a delta, a visibility and a row id as filter. A row toggle goes through NSMShowRow,
 * whose returned height change NSMToggleRow then passes on to the strip area, the sections and the
 * root's layout height. NSMRelayout settles which strips are shown before it applies the hidden
 * rows, and that order matters.
 */
#include "mixer/NSMPlacement.h"

#include "mixer/MixerLayout.h"
#include "mixer/MixerWindowEntry.h"

#include "platform/user/Window.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Rows that follow from others.
constexpr int kPseudoRows[] = {10, 11, 12, 13};
constexpr int32_t kHiddenOutsideKindOne[] = {411, 421, 414, 415};
constexpr int32_t kKindOneHidden = 652;

bool SingleStrips() { return GetMixerLayout().optionsB & kLayoutTracksSingle; }

// Searches the row table, which ends at an entry with a null name. An unknown row gives 0, which
// IsRowHidden reads as never hidden.
uint32_t HideBitOf(int rowId)
{
    for (const MixerStripRow* row = GetMixerStripRows(); row->name; ++row)
        if (row->id == rowId)
            return row->hideBit;
    return 0;
}

bool IsRowHidden(const NSMControl* window, int rowId)
{
    const uint32_t bit = HideBitOf(rowId);
    return bit && (window->root.viewBits & bit);
}

// Takes 1 or 0; any other value, such as -1, leaves the visibility as it is.
void SetVisible(NSMControl* control, int show)
{
    if (show == 1)
        control->state |= kStateVisible;
    else if (show == 0)
        control->state &= ~kStateVisible;
}

// The dialog is a real window, so it has to be moved besides the stored rectangle. Its show
// command is read from kStateVisible, so SetVisible must have run before.
void MoveChildDialog(NSMControl* control, int dx, int dy)
{
    HWND dialog = control->childDialog.dialog;
    if (!dialog)
        return;
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(dialog, &placement);
    OffsetRect(&placement.rcNormalPosition, dx, dy);
    placement.showCmd = (control->state & kStateVisible) ? SW_SHOWNOACTIVATE : SW_HIDE;
    SetWindowPlacement(dialog, &placement);
}

} // namespace

// Row 0 matches every control; another row matches only controls of that visual group, whatever
// its sign. Children get the same delta and are visited even when their parent does not match, so
// a row can be moved from the root.
void NSMMoveControl(NSMControl* control, int dx, int dy, int show, int rowId)
{
    // -1 has all bits set and would look as if it carried the flag, so it is ruled out first.
    const bool keepInner = show != -1 && (show & kShowKeepInnerStrips);
    if (show != -1)
        show &= ~kShowKeepInnerStrips;
    if (rowId == 0 || rowId == std::abs(control->visualGroup)) {
        control->left += dx;
        control->right += dx;
        control->top += dy;
        control->bottom += dy;
        SetVisible(control, show);
        control->state |= kStateMoved;
        if (control->type == kControlChildDialog)
            MoveChildDialog(control, dx, dy);
    }
    if (!IsGroupType(control->type) && !IsRootType(control->type))
        return;
    const int passed = keepInner ? show | kShowKeepInnerStrips : show;
    for (ListNode* node = GetFirstNode(&control->children); node; node = GetNextNode(node)) {
        auto* child = static_cast<NSMControl*>(node);
        // With the flag set, a strip directly inside a strip keeps its place and visibility, and
        // so does everything below it.
        if (keepInner && control->type == kControlTrackStrip && child->type == kControlTrackStrip)
            continue;
        NSMMoveControl(child, dx, dy, passed, rowId);
    }
    if (control->type == kControlStripArea || control->type == kControlStripArea2)
        for (NSMControl* strip = NSMFirstStrip(control); strip; strip = NSMNextStrip(strip))
            NSMMoveControl(strip, dx, dy, passed, rowId);
}

// Clamps the first visible strip, then shows or hides the strips whose visibility has to change;
// the others are not moved.
void NSMLayoutStrips(NSMControl* mixer, int stepX, int stepY)
{
    NSMWindowPart& root = mixer->root;
    const bool single = SingleStrips();
    const int perStep = single ? 1 : 2;
    int last = root.stripCount - root.visibleStrips;
    // Paired strips scroll by whole pairs. With 7 strips and 4 visible, last goes from 3 to 4, so
    // the seventh can still be reached; rounding down would cut it off.
    if (!single && last % 2)
        ++last;
    root.firstVisibleStrip = std::max(0, std::min(root.firstVisibleStrip, last));
    if (!single)
        root.firstVisibleStrip -= root.firstVisibleStrip % 2;
    NSMControl* area = NSMFindControl(mixer, kStripAreaId, -1, -1);
    if (!area || area->type != kControlStripArea)
        return;
    // The offsets add up along the walk. With a stepX of 80 and all strips hidden, newly shown
    // single strips move by 80, 160 and 240, paired ones by 80, 80, 160 and 160. Hiding the same
    // run takes the same amounts off again.
    int offsetX = 0, offsetY = 0;
    int index = 0;
    for (NSMControl* strip = NSMFirstStrip(area); strip; strip = NSMNextStrip(strip)) {
        // A disabled strip takes no index here, so it uses up none of the visible places.
        if (single && !(strip->state & kStateEnabled))
            continue;
        const int n = index++;
        const bool wanted = n >= root.firstVisibleStrip && n < root.firstVisibleStrip + root.visibleStrips;
        const bool shown = strip->state & kStateVisible;
        const bool stepsHere = single || n % perStep == 0;
        if (wanted && !shown) {
            if (stepsHere) {
                offsetX += stepX;
                offsetY += stepY;
            }
            NSMMoveControl(strip, offsetX, offsetY, 1 | kShowKeepInnerStrips, 0);
        } else if (!wanted && shown) {
            if (stepsHere) {
                offsetX -= stepX;
                offsetY -= stepY;
            }
            NSMMoveControl(strip, offsetX, offsetY, 0 | kShowKeepInnerStrips, 0);
        }
    }
}

void NSMApplyRowVisibility(NSMControl* mixer, int /*selector*/, int mixerKind)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMWindowPart& root = mixer->root;
    if (root.windowKey == kMixerConsoleKey && !(layout.optionsA & kLayoutHasHideFxButton)) {
        if (NSMControl* head = NSMFindControl(mixer, kHeadSection, -1, -1)) {
            const bool show = mixerKind == 1 || root.visibleStrips > 0;
            NSMMoveControl(head, 0, 0, show ? 1 : 0, 0);
            // Showing the head section makes everything below it visible, so this control is
            // hidden afterwards.
            if (mixerKind == 1)
                if (NSMControl* hidden = NSMFindControl(mixer, kKindOneHidden, -1, -1))
                    NSMMoveControl(hidden, 0, 0, 0, 0);
        }
    }
    bool pseudo[4] = {true, true, true, true}; // rows 10 to 13
    const bool auxHidden = IsRowHidden(mixer, 1);
    const bool fxHidden = IsRowHidden(mixer, 2);
    const bool eqHeightZero = layout.rowHeights[6] == 0;
    const bool fx2HeightZero = layout.rowHeights[9] == 0;
    for (int i = 0; i < layout.rowOrderCount; ++i) {
        const int id = layout.rowOrder[i];
        bool hidden = IsRowHidden(mixer, id);
        // Row 6 without a height of its own follows another row: row 9 if that has a height,
        // otherwise row 2.
        if (id == 6 &&
            ((fxHidden && eqHeightZero && fx2HeightZero) || (IsRowHidden(mixer, 9) && eqHeightZero && !fx2HeightZero)))
            hidden = true;
        // Listed rows are only hidden here; one that is not hidden keeps the visibility it had.
        if (hidden)
            NSMMoveControl(mixer, 0, 0, 0, id);
    }
    // Row 1 hidden takes row 13 with it, row 2 hidden takes 12 and 13, and both together take all
    // four.
    if (auxHidden)
        pseudo[3] = false;
    if (fxHidden) {
        pseudo[2] = pseudo[3] = false;
        if (auxHidden)
            pseudo[0] = pseudo[1] = false;
    }
    for (int i = 0; i < 4; ++i)
        NSMMoveControl(mixer, 0, 0, pseudo[i] ? 1 : 0, kPseudoRows[i]);
    // Runs after the rows above are shown, so that they cannot bring these controls back.
    if (mixerKind != 1)
        for (const int32_t id : kHiddenOutsideKindOne)
            if (NSMControl* control = NSMFindControl(mixer, id, -1, -1))
                NSMMoveControl(control, 0, 0, 0, 0);
}

void NSMRelayout(NSMControl* mixer, int stepX, int stepY)
{
    // Showing a strip turns on all its rows, hidden ones too, so the row visibility must be
    // applied after this.
    NSMLayoutStrips(mixer, stepX, stepY);
    NSMApplyRowVisibility(mixer, -1);
}

void NSMResizeScrollbar(NSMControl* mixer, int dWidth, int dy, int show)
{
    NSMControl* scrollbar = NSMFindControl(mixer, kStripScrollbar, -1, -1);
    if (!scrollbar)
        return;
    if (show != -1) {
        if (show)
            scrollbar->state |= kStateEnabled;
        else
            scrollbar->state &= ~kStateEnabled;
    }
    // Visibility follows the enabled bit even when show is -1.
    const int visible = (scrollbar->state & kStateEnabled) ? 1 : 0;
    scrollbar->width += dWidth;
    scrollbar->right += dWidth;
    NSMMoveControl(scrollbar, 0, dy, visible, 0);
    // The right button moves along with the bar's growing right end; the left one only moves
    // vertically.
    if (NSMControl* right = NSMFindControl(mixer, kScrollRightButton, -1, 0))
        NSMMoveControl(right, dWidth, dy, visible, 0);
    if (NSMControl* left = NSMFindControl(mixer, kScrollLeftButton, -1, 0))
        NSMMoveControl(left, 0, dy, visible, 0);
    // The second pair ignores the width change and is shown even when the bar is disabled.
    for (const int32_t id : {kScrollRightButton, kScrollLeftButton})
        if (NSMControl* second = NSMFindControl(mixer, id, -1, 1))
            NSMMoveControl(second, 0, dy, 1, 0);
}

void NSMResizeStripArea(NSMControl* mixer, int dWidth, int dHeight)
{
    NSMControl* area = NSMFindControl(mixer, kStripAreaId, -1, -1);
    if (!area)
        return;
    area->width += dWidth;
    area->right += dWidth;
    area->height += dHeight;
    area->bottom += dHeight;
    // Strips take over the height change only; their widths stay. Height and bottom must change
    // together.
    if (dHeight && area->type == kControlStripArea)
        for (NSMControl* strip = NSMFirstStrip(area); strip; strip = NSMNextStrip(strip)) {
            strip->height += dHeight;
            strip->bottom += dHeight;
        }
}

void NSMMoveSection(NSMControl* mixer, int32_t id, int dx, int dHeight, int show)
{
    NSMControl* section = NSMFindControl(mixer, id, -1, -1);
    if (!section)
        return;
    if (show != -1) {
        if (show)
            section->state |= kStateEnabled;
        else
            section->state &= ~kStateEnabled;
    }
    // The move carries the section's children along, while the height change below affects only
    // the section's own rectangle.
    NSMMoveControl(section, dx, 0, (section->state & kStateEnabled) ? 1 : 0, 0);
    section->height += dHeight;
    section->bottom += dHeight;
}

// Keeps everything that spans the strips' height in step: the area and sections grow, the
// scrollbar moves down, and a negative dy reverses it.
void NSMGrowStripHeight(NSMControl* mixer, int dy)
{
    NSMResizeStripArea(mixer, 0, dy);
    if (NSMControl* scrollbar = NSMFindControl(mixer, kStripScrollbar, -1, -1))
        NSMMoveControl(scrollbar, 0, dy, -1, 0);
    for (const int32_t id : {kMasterSection, kFurtherSection, kTailSection})
        if (NSMControl* section = NSMFindControl(mixer, id, -1, -1)) {
            section->height += dy;
            section->bottom += dy;
        }
    mixer->root.layoutHeight += dy;
}

void NSMShiftTailSections(NSMControl* mixer, int dx)
{
    for (const int32_t id : {kMasterSection, kTailSection})
        if (NSMControl* section = NSMFindControl(mixer, id, -1, -1))
            NSMMoveControl(section, dx, 0, -1, 0);
    mixer->root.layoutWidth += dx;
}

// Walks the rows in layout order and moves those after the changed one by its height. With rows 1,
// 2 and 3 of heights 20, 30 and 100, hiding row 2 moves row 3 up by 30 and returns -30. The
// current state is not checked, so a second hide would shift the rows again.
int NSMShowRow(NSMControl* window, int rowId, int flags)
{
    const MixerLayout& layout = GetMixerLayout();
    const bool hide = flags & kRowHide;
    // Without this flag the view bits stay, and a later NSMApplyRowVisibility goes by the old
    // ones.
    if (flags & kRowSetHideBit) {
        const uint32_t bit = HideBitOf(rowId);
        window->root.viewBits = hide ? window->root.viewBits | bit : window->root.viewBits & ~bit;
    }
    const bool eqFollowsFx = layout.rowHeights[6] == 0 && layout.rowHeights[9] == 0;
    const bool eqFollowsFx2 = layout.rowHeights[6] == 0 && layout.rowHeights[9] != 0;
    int shift = 0;
    bool mainListed = false;
    // Takes effect only if row 6 comes after the row it follows in the order. Its height is zero
    // then, so it adds nothing to the shift.
    int carried = -1; // the eq row's visibility carried over from an fx row
    for (int i = 0; i < layout.rowOrderCount; ++i) {
        const int id = layout.rowOrder[i];
        mainListed |= id == 3;
        int visibility = -1;
        int contribution = 0;
        if (id == rowId) {
            visibility = hide ? 0 : 1;
            contribution = hide ? -layout.rowHeights[id] : layout.rowHeights[id];
            if ((id == 2 && eqFollowsFx) || (id == 9 && eqFollowsFx2))
                carried = visibility;
        } else if (id == 6 && carried != -1) {
            visibility = carried;
        }
        if (shift != 0 || visibility != -1)
            NSMMoveControl(window, 0, shift, visibility, id);
        shift += contribution;
    }
    // When the order leaves out row 3, rows 3, 4 and 5 count as lying below all listed rows and
    // take the whole shift.
    if (!mainListed) {
        NSMMoveControl(window, 0, shift, -1, 4);
        NSMMoveControl(window, 0, shift, -1, 5);
        NSMMoveControl(window, 0, shift, 1, 3);
    }
    return shift;
}

void NSMToggleRow(NSMControl* mixer, int rowId, int flags, int selector)
{
    const int change = NSMShowRow(mixer, rowId, flags);
    // Both branches add the change to the layout height, but only the first also resizes the
    // strips and sections.
    if (selector == -1 || selector == 1)
        NSMGrowStripHeight(mixer, change);
    else
        mixer->root.layoutHeight += change;
}
