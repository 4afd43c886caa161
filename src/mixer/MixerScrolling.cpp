/*
 * Decides which strips of the mixer are in view and keeps the window's size in step with them. The
 * state lies in the root's window part: the first visible strip, the number of visible strips and
 * the zoom. The scroll callbacks work out a new first strip and hand it to ScrollMixerToStrip,
 * which limits it and lays the strips out again; with Shift the buttons change the number of
 * strips instead. When that number changes, ShiftRightPart has to move what lies right of the
 * strips by the same number of columns, before LayOutMixerStrips places the strips.
 */
#include "mixer/MixerScrolling.h"

#include "mixer/MixerLayout.h"
#include "mixer/MixerState.h"
#include "mixer/MixerValueEntry.h"
#include "mixer/MixerWorkArea.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMPlacement.h"
#include "mixer/ProjectMixer.h"

#include "shell/SaveSampleBase.h"

#include "platform/user/Input.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kDefaultInitialStrips = 8;
constexpr int32_t kWideTrack = 400; // a single strip this wide fills the window alone

bool Single() { return GetMixerLayout().optionsB & kLayoutTracksSingle; }
// With two strips to a column, scrolling by two keeps each pair in one column.
int32_t Step() { return Single() ? 1 : 2; }
bool OnlyOneWide() { return Single() && GetMixerLayout().trackWidth > kWideTrack; }

void Redraw(NSMControl* control)
{
    if (control)
        NSMRedrawControl(control);
}

// Columns more (positive) or fewer: the strip area, the scroll bar and the
// root grow, the master, the tail and the buttons right of the strips move.
void ShiftRightPart(NSMControl* root, int32_t columns)
{
    // Fewer columns give a negative dx, so the same calls also narrow the root: -2 columns of 80
    // make -160.
    const int32_t dx = columns * GetMixerLayout().trackWidth;
    if (dx == 0)
        return;
    NSMResizeStripArea(root, dx, 0);
    NSMResizeScrollbar(root, dx, 0, -1);
    if (NSMControl* second = NSMFindControl(root, kScrollRightButton, -1, 1))
        NSMMoveControl(second, dx, 0, -1, 0);
    if (NSMControl* second = NSMFindControl(root, kScrollLeftButton, -1, 1))
        NSMMoveControl(second, dx, 0, -1, 0);
    NSMShiftTailSections(root, dx);
    // Width and right change by the same dx, so right stays left + width.
    root->width += dx;
    root->right += dx;
}

// With two strips to a column an odd last one still takes a whole column: 7 strips need (7 + 1) /
// 2 = 4 columns, as 8 do.
int32_t Columns(int32_t strips) { return Single() ? strips : (strips + 1) / 2; }

// A value above 0 counts as Shift without the key; otherwise the high bit of GetKeyState tells
// that the key is down.
bool ShiftHeld(float value) { return value > 0 || (GetKeyState(VK_SHIFT) & 0x8000); }

ProjektInfo* ProjectOf(NSMControl* control) { return GetControlProject(control); }

// Shift on a scroll button: two strips more or fewer, remembered as the
// user's choice.
void ChangeInitialStrips(ProjektInfo* project, NSMControl* root, int32_t change)
{
    MixerLayout& layout = GetMixerLayout();
    int32_t count = layout.initVisibleStrips == 0 ? kDefaultInitialStrips : layout.initVisibleStrips;
    const int32_t tracks = root->root.stripCount;
    if (change < 0) {
        // Counts down from what the tracks can fill: 12 wanted with 9 tracks gives 9 - 2 = 7. The
        // floor of 4 holds even with fewer tracks.
        count = std::max(4, std::min(count, tracks) - 2);
    } else if (count < tracks) {
        count += 2;
    }
    layout.initVisibleStrips = count;
    // Back to the full count first, so that fitting starts from the columns there are.
    SetVisibleStripCount(root, count);
    FitVisibleStrips(project);
    LayOutMixerStrips(root);
    Redraw(root);
    FitMixerWindow(project, 0, 0, false);
    // Keeps the count asked for, not the one FitVisibleStrips may have cut to the tracks there
    // are, so tracks added later can fill it.
    GetMixerState().rememberedStripCount = count;
    SaveSampleBase.MixerVisibleStrips = count; // for the next start
}

int ScrollLeftChanged(NSMControl* control, void*, int32_t, int32_t, float value)
{
    ProjektInfo* project = ProjectOf(control);
    NSMControl* root = control->window;
    if (ShiftHeld(value))
        ChangeInitialStrips(project, root, -2);
    else
        ScrollMixerToStrip(project, root->root.firstVisibleStrip - Step(), false);
    return 1;
}

int ScrollRightChanged(NSMControl* control, void*, int32_t, int32_t, float value)
{
    ProjektInfo* project = ProjectOf(control);
    NSMControl* root = control->window;
    if (ShiftHeld(value))
        ChangeInitialStrips(project, root, 2);
    else
        ScrollMixerToStrip(project, root->root.firstVisibleStrip + Step(), false);
    return 1;
}

int ScrollBarChanged(NSMControl* control, void*, int32_t, int32_t, float value)
{
    NSMControl* root = control->window;
    const NSMWindowPart& part = root->root;
    int32_t first = part.firstVisibleStrip;
    // From 0 to 1 the value is a share of all strips: 0.5 of 24 gives strip 12. At 1.0 it gives
    // the strip count itself, which ScrollMixerToStrip limits.
    if (value >= 0.0f && value <= 1.0f) {
        first = static_cast<int32_t>(value * part.stripCount);
    } else {
        // Other values are command codes: 16 and 17 move by a whole view, 18 and 19 by one step.
        // The cast cuts off decimals, so 0.1 is added lest a float just under 16 become 15.
        switch (static_cast<int32_t>(value + 0.1f)) {
        case 16: first -= part.visibleStrips; break;
        case 17: first += part.visibleStrips; break;
        case 18: first -= Step(); break;
        case 19: first += Step(); break;
        default: return 1;
        }
    }
    ScrollMixerToStrip(ProjectOf(control), first, false);
    return 1;
}

void InitScrollButton(NSMControl* button, int32_t id, int32_t instance, NSMValueCallback changed)
{
    // ShiftRightPart finds the buttons by id and instance and moves instance 1 only, so that one
    // has to be the button right of the strips.
    NSMSetControlId(button, id, kNoTrack, instance);
    button->onValue = changed;
    button->style |= kStyleNoSelect;
    button->button.behaviour |= kButtonMomentary;
}

} // namespace

void SetVisibleStripCount(NSMControl* root, int32_t count)
{
    // Needs the old count, so it runs before the new one is stored. With two strips to a column,
    // going from 7 to 8 moves nothing.
    ShiftRightPart(root, Columns(count) - Columns(root->root.visibleStrips));
    root->root.visibleStrips = count;
}

void LayOutMixerStrips(NSMControl* root)
{
    NSMRelayout(root, 0, 0);
    NSMControl* area = NSMFindControl(root, kStripAreaId, -1, -1);
    if (!area)
        return;
    const int32_t width = GetMixerLayout().trackWidth;
    int32_t position = 0;
    for (NSMControl* strip = NSMFirstStrip(area); strip; strip = NSMNextStrip(strip)) {
        // In a single row a disabled strip takes no position and leaves no gap; with two to a
        // column it keeps its place.
        if (Single() && !(strip->state & kStateEnabled))
            continue;
        // Counted before the visibility test, so a hidden strip still holds its position and the
        // ones after it do not close up.
        const int32_t shown = position++ - root->root.firstVisibleStrip;
        if (!(strip->state & kStateVisible))
            continue;
        // With the area at 100, a width of 80 and two strips to a column, shown 3 gives 100 + 2 *
        // 80 - 80 = 180, the same x as shown 2.
        const int32_t x = area->left + Columns(shown + 1) * width - width;
        NSMMoveControl(strip, x - strip->left, 0, -1, 0);
    }
}

void ScrollMixerToStrip(ProjektInfo* project, int32_t index, bool byTrack)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    if (!root)
        return;
    NSMWindowPart& part = root->root;
    const int32_t step = Step();
    int32_t target = index;
    if (byTrack) {
        NSMControl* area = NSMFindControl(root, kStripAreaId, -1, -1);
        int32_t position = 0;
        // Turns a track number into a strip position by counting the enabled strips before it;
        // this relies on the strips being in track order.
        for (NSMControl* strip = area ? NSMFirstStrip(area) : nullptr; strip && strip->track < index;
             strip = NSMNextStrip(strip))
            position += (strip->state & kStateEnabled) ? 1 : 0;
        if (position >= part.firstVisibleStrip && position < part.firstVisibleStrip + part.visibleStrips) {
            Redraw(root);
            return;
        }
        // Scrolls just far enough: position 10 with 8 visible and a step of 2 gives 10 + 2 - 8 =
        // 4, so strips 4 to 11 show. A strip left of the view becomes the first.
        target = position >= part.firstVisibleStrip + part.visibleStrips ? position + step - part.visibleStrips
                                                                         : position;
    }
    int32_t limit = part.stripCount - part.visibleStrips;
    // Rounded up so that the last view can start on a whole column: 9 strips with 4 visible give
    // 5, raised to 6.
    if (step == 2 && limit % 2)
        ++limit;
    target = std::max(0, std::min(target, limit));
    if (target == part.firstVisibleStrip)
        return;
    part.firstVisibleStrip = target;
    LayOutMixerStrips(root);
    Redraw(NSMFindControl(root, kStripAreaId, -1, -1));
    Redraw(NSMFindControl(root, kStripScrollbar, -1, -1));
}

void FitVisibleStrips(ProjektInfo* project)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    if (!root)
        return;
    NSMWindowPart& part = root->root;
    const int32_t step = Step();
    const int32_t tracks = OnlyOneWide() ? 1 : part.stripCount;
    const int32_t initial = GetMixerLayout().initVisibleStrips;
    // Counted in columns, not strips, and negative when there is room to grow: 4 visible, 8 wanted
    // and 12 tracks in steps of 2 give (4 - 8) / 2 = -2, which adds two columns.
    int32_t surplus = 0;
    if (part.visibleStrips > tracks)
        surplus = (part.visibleStrips - tracks + (step == 2 ? 1 : 0)) / step;
    else if (initial > 0 && tracks > part.visibleStrips && initial > part.visibleStrips)
        surplus = (part.visibleStrips - std::min(tracks, initial)) / step;
    if (surplus != 0) {
        part.visibleStrips -= step * surplus;
        ShiftRightPart(root, -surplus);
    }
    if (NSMControl* area = NSMFindControl(root, kStripAreaId, -1, -1))
        area->state |= kStateMoved;
}

void ResizeMixerToWindow(ProjektInfo* project, int32_t clientWidth, int32_t clientHeight)
{
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return;
    NSMControl* root = &mixer->root;
    NSMWindowPart& part = root->root;
    const MixerLayout& layout = GetMixerLayout();
    double zoom = 1.0;
    // In this mode the height alone sets the zoom: 400 for a mixer 800 high gives 0.5. It never
    // goes above 1.0.
    if (part.zoomMode == 3) {
        zoom = layout.mixerHeight > 0 ? double(clientHeight) / layout.mixerHeight : 1.0;
        if (zoom > 0.99)
            zoom = 1.0;
        part.zoomX = part.zoomY = zoom;
    }
    const int32_t before = part.visibleStrips;
    int32_t visible = before;
    // A change of height alone keeps the number of strips.
    if (clientWidth != mixer->lastResizeWidth) {
        mixer->lastResizeWidth = clientWidth;
        const double sides = zoom * (layout.headWidth + layout.masterWidth + layout.tailWidth);
        // Rounds to the nearest column: with 860 left for strips 100 wide, 8.6 + 0.5 is cut to 9.
        const int32_t columns = static_cast<int32_t>((clientWidth - sides) / (zoom * layout.trackWidth) + 0.5);
        visible = Single() ? columns : 2 * columns;
        if (OnlyOneWide() && columns > 1)
            visible = 1;
        visible = std::max(0, visible);
    }
    // The cap comes before the rounding to whole columns: 9 strips may show as 10, which a later
    // cap would cut back to 9.
    visible = std::min(visible, part.stripCount);
    if (!Single() && visible % 2)
        ++visible;
    part.visibleStrips = visible;
    ShiftRightPart(root, Columns(visible) - Columns(before));
    LayOutMixerStrips(root);
    // Replaces the width ShiftRightPart has just adjusted, so it has to follow it. The root spans
    // the client area in unscaled units: 500 at zoom 0.5 gives 1000.
    root->width = static_cast<int32_t>(clientWidth / part.zoomX);
    root->right = root->left + root->width;
    if (part.edited)
        EndValueEntry(part.edited, false);
    // While the user drags the frame the window keeps the size asked for:
    // the end of the drag fits it.
    if (GetMixerState().sizeMoveInProgress) {
        Redraw(root);
        return;
    }
    const int32_t neededWidth = static_cast<int32_t>(root->width * part.zoomX);
    const int32_t neededHeight = static_cast<int32_t>(root->height * part.zoomY);
    // The width was just derived from the client width and differs by little more than rounding,
    // so it is mainly the height that leads to a new window size.
    if (std::abs(neededWidth - clientWidth) <= 5 && std::abs(neededHeight - clientHeight) <= 5) {
        Redraw(root);
        StoreMixerPlacement(project, 0);
    } else {
        FitMixerWindow(project, 0, 0, false);
    }
}

void FitMixerWindow(ProjektInfo* project, int32_t width, int32_t height, bool anchor)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    HWND window = root ? root->root.window : nullptr;
    if (!window)
        return;
    const NSMWindowPart& part = root->root;
    // Sizes are for the client area; zero or less means the root's own size at the current zoom.
    if (width <= 0)
        width = static_cast<int32_t>(root->width * part.zoomX);
    if (height <= 0)
        height = static_cast<int32_t>(root->height * part.zoomY);
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLong(window, GWL_EXSTYLE)));
    RECT old{};
    GetWindowRect(window, &old);
    const int32_t outerWidth = frame.right - frame.left;
    const int32_t outerHeight = frame.bottom - frame.top;
    int32_t left = old.left, top = old.top;
    // Anchoring keeps the lower right corner: an old corner at 1200, 900 and a new size of 800 by
    // 600 put the window at 400, 300. It moves there only if a band along its new top edge would
    // touch the work area; otherwise the upper left corner stays, so the top cannot end up out of
    // reach.
    if (anchor && !(GetMixerLayout().optionsA & kLayoutHasHideFxButton)) {
        const RECT band{old.right - outerWidth, old.bottom - outerHeight, old.right + 20,
                        old.bottom - outerHeight + 15};
        RECT screen{};
        GetMixerWorkArea(&screen);
        RECT touched{};
        if (IntersectRect(&touched, &band, &screen)) {
            left = band.left;
            top = band.top;
        }
    }
    SetWindowPos(window, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

void InitScrollLeftButton(NSMControl* button, int32_t instance)
{
    InitScrollButton(button, kScrollLeftButton, instance, ScrollLeftChanged);
    NSMSetControlText(button, "<", 5, 2);
}

void InitScrollRightButton(NSMControl* button, int32_t instance)
{
    InitScrollButton(button, kScrollRightButton, instance, ScrollRightChanged);
    NSMSetControlText(button, ">", 5, 2);
}

void InitScrollBar(NSMControl* bar)
{
    // ScrollMixerToStrip looks the bar up by this id to redraw it after a scroll.
    NSMSetControlId(bar, kStripScrollbar, kNoTrack, 0);
    bar->onValue = ScrollBarChanged;
    bar->style |= kStyleNoSelect;
}
