/*
 * Turns the mouse messages of a mixer window into presses, drags, value steps, hover changes and
 * selection. NSMMouseMessage picks a handler by control type; windows and groups pass the message
 * down to their children until one returns nonzero, which means it was taken. A press that starts
 * a drag stores its control in root.captured, and WindowMouse then sends later messages straight
 * to that control, wherever the pointer is, until ReleaseCaptured ends the press on the button-up.
 * Fader, knob and scrollbar positions are kept between 0 and 1, and coordinates below the window
 * are in layout units.
 */
#include "mixer/NSMMouse.h"

#include "mixer/MixerState.h"
#include "mixer/MixerValueEntry.h"
#include "mixer/MixerWorkArea.h"
#include "mixer/NSMText.h"
#include "mixer/NSMValue.h"

#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Styles.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The message that a held press wants repeated: kRepeatButton, kRepeatStepDown or kRepeatStepUp.
// The handlers here just write it; NSMRepeatRequest hands out a reference so that code elsewhere
// can read and reset it. The repeats come back through NSMMouseMessage like mouse messages.
UINT g_repeatRequest = 0;

// The drag bar's press: cursor and window in screen coordinates.
POINT g_dragCursor{};
RECT g_dragWindow{};

// Limit for the sum of the distances to two adjacent sides, so each corner zone is a triangle: a
// point 5 right of and 6 below the top left corner (11) steps the knob, one at 6 and 6 (12) starts
// a drag.
constexpr int kKnobCornerZone = 12;
constexpr int kFineDistance = 30; // beyond this distance from a fader the drag gets finer

// Windows sends the double-click message in place of the second button-down, so a handler that
// tested for WM_LBUTTONDOWN alone would lose every second press of fast clicking.
bool IsPress(UINT message) { return message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK; }
bool IsDisabled(const NSMControl* control) { return control->style & kStyleDisabled; }
double Clamp01(double value) { return std::clamp(value, 0.0, 1.0); }

// Starts a press. root.captured is what redirects messages inside the mixer; SetCapture adds the
// moves and the button-up that happen outside the system window. ReleaseCaptured undoes both.
void Capture(NSMControl* control)
{
    NSMWindowPart& root = control->window->root;
    control->state |= kStateCaptured;
    root.captured = control;
    if (root.window)
        SetCapture(root.window);
}

void CallPress(NSMValueCallback callback, NSMControl* control, double value)
{
    if (callback)
        callback(control, NSMControlOwner(control), control->track, control->subIndex, static_cast<float>(value));
}

// The value handed to onRelease: the state for a button, 0..1 for a fader or knob, and 0 for kinds
// without one here, such as the scrollbar and the drag bar.
double CapturedValue(const NSMControl* control)
{
    if (control->type == kControlButton)
        return control->stateValue;
    if (IsFaderType(control->type))
        return control->fader.values.value;
    return 0.0;
}

// The end of a press held by a control: the window lets it go.
void ReleaseCaptured(NSMControl* window, NSMControl* captured)
{
    // All bookkeeping is cleared before ReleaseCapture, because Windows sends WM_CAPTURECHANGED
    // from within that call and its handler must not find a control still held. The link group and
    // the callback come last, so they see the press as ended.
    NSMWindowPart& root = window->root;
    captured->state &= ~kStateCaptured;
    root.captured = nullptr;
    root.capturedLinkGroup = 0;
    ReleaseCapture();
    captured->state |= kStateJustReleased;
    NSMPropagateToLinkGroup(captured, kNotifyRelease);
    CallPress(captured->onRelease, captured, CapturedValue(captured));
}

// Offers the message to the children in list order and stops at the first that takes it, so of two
// overlapping children the earlier one wins. The strips of a strip area are reached through
// NSMFirstStrip and NSMNextStrip and are asked after the children.
int MouseChildren(NSMControl* group, int x, int y, UINT message, UINT keyFlags)
{
    for (ListNode* node = GetFirstNode(&group->children); node; node = GetNextNode(node))
        if (NSMMouseMessage(static_cast<NSMControl*>(node), x, y, message, keyFlags))
            return 1;
    if (group->type == kControlStripArea || group->type == kControlStripArea2)
        for (NSMControl* strip = NSMFirstStrip(group); strip; strip = NSMNextStrip(strip))
            if (NSMMouseMessage(strip, x, y, message, keyFlags))
                return 1;
    return 0;
}

int WindowMouse(NSMControl* window, int x, int y, UINT message, UINT keyFlags)
{
    NSMWindowPart& root = window->root;
    NSMControl* captured = root.captured;
    // root.captured may be the window itself: NSMSetHoverControl sets that just to notice the
    // pointer leaving. It does not count as a press, so messages are then distributed as if
    // nothing were held.
    const bool heldByOther = captured && captured != window;
    if (message == WM_LBUTTONUP && !heldByOther)
        return 0;
    // A scaled window takes every point of its client area, wherever its
    // own rectangle ends.
    bool hit = true;
    // From here on the point is in layout units: with zoomX 1.5 a client x of 300 becomes 200.
    // NSMPutCursorOnKnob does the reverse multiplication.
    if (root.zoomMode == 3) {
        x = static_cast<int>(x / root.zoomX);
        y = static_cast<int>(y / root.zoomY);
    } else {
        hit = NSMHitTest(window, x, y);
    }
    // The control already under the pointer is asked first. If it refuses, the pointer has left
    // it: the highlight goes, and the children are searched for the next one.
    if (message == WM_MOUSEMOVE && !heldByOther && root.hover) {
        if (NSMMouseMessage(root.hover, x, y, message, keyFlags))
            return 1;
        NSMSetHoverControl(window, nullptr);
    }
    bool continuing = false;
    if (heldByOther) {
        // Moves over a held button are swallowed unless the view lets presses slide. If it does,
        // the search below goes on as well, so that root.hover follows the pointer to a
        // neighbouring button while the first is still held.
        if (message == WM_MOUSEMOVE && captured->type == kControlButton) {
            if (!(root.viewBits & kViewSlideButtons))
                return 1;
            NSMMouseMessage(captured, x, y, message, keyFlags);
            continuing = true;
        } else if (message == WM_RBUTTONDOWN) {
            return 0;
        } else {
            NSMMouseMessage(captured, x, y, message, keyFlags);
            // The control has handled its button-up by now, so ReleaseCaptured reports its final
            // value. The second test covers a handler or callback that has already ended the press
            // or passed it to another control.
            if (message == WM_LBUTTONUP && root.captured == captured)
                ReleaseCaptured(window, captured);
            return 1;
        }
    }
    // A click anywhere ends a running entry, taking its text when the skin says so.
    if (message != WM_MOUSEMOVE && root.edited)
        EndValueEntry(root.edited, NSMLibraryFlags() & kLibraryClickAcceptsEntry);
    int handled = hit ? MouseChildren(window, x, y, message, keyFlags) : 0;
    // A click that no control took clears the selection. Mere moves must not do so.
    if (!handled && message != WM_MOUSEMOVE)
        NSMSelectControl(window, nullptr, 0);
    if (continuing && root.hover && root.hover != captured && root.hover->type == kControlButton &&
        root.hover->id == captured->id) {
        // Pressing slides on to the next button of the same kind.
        NSMControl* next = root.hover;
        // The made-up button-up lies just inside the old button, so ButtonMouse treats it as a
        // proper release and not as letting go outside, which would restore the old state. The
        // next button is pressed after the old one is released, since root.captured holds one
        // control at a time.
        NSMMouseMessage(captured, captured->left + 1, captured->top + 1, WM_LBUTTONUP, keyFlags);
        if (root.captured == captured)
            ReleaseCaptured(window, captured);
        NSMMouseMessage(next, x, y, WM_LBUTTONDOWN, keyFlags);
        handled = 1;
    }
    return handled || continuing;
}

int GenericMouse(NSMControl* control, int x, int y, UINT message, UINT keyFlags)
{
    // Controls without a handler of their own take every message inside their rectangle, even
    // those they do nothing with, so nothing listed after them gets it.
    const bool hit = NSMHitTest(control, x, y);
    NSMControl* window = control->window;
    if (!hit)
        return 0;
    switch (message) {
    case WM_MOUSEMOVE: NSMSetHoverControl(window, control); return 1;
    case WM_LBUTTONDOWN:
        if (window->root.viewBits & kViewSelectionMode)
            NSMSelectControl(window, control, keyFlags);
        else
            CallPress(control->onPress, control, 0.0);
        return 1;
    case WM_RBUTTONDOWN: CallPress(control->onRightClick, control, 0.0); return 1;
    case WM_LBUTTONDBLCLK:
        if ((control->style & kStyleDoubleClickEntry) && !(control->style & kStyleDisabled))
            BeginValueEntry(control);
        return 1;
    default: return 1;
    }
}

int DragBarMouse(NSMControl* bar, int x, int y, UINT message, UINT keyFlags)
{
    NSMControl* window = bar->window;
    NSMWindowPart& root = window->root;
    const bool hit = NSMHitTest(bar, x, y);
    // Tested before the hit, because during a drag the pointer may be outside the bar.
    if (root.captured == bar && message == WM_MOUSEMOVE) {
        POINT cursor;
        // Screen coordinates are needed here: x and y are relative to the window that is being
        // moved, so they would shift with each step of the drag.
        GetCursorPos(&cursor);
        RECT moved = g_dragWindow;
        // The whole travel since the press is added to the window's position at the press. A move
        // refused by IsMixerRectVisible therefore leaves no error behind: the next one is again
        // reckoned from the start.
        OffsetRect(&moved, cursor.x - g_dragCursor.x, cursor.y - g_dragCursor.y);
        if (root.window && IsMixerRectVisible(moved))
            SetWindowPos(root.window, nullptr, moved.left, moved.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        return 1;
    }
    if (!hit)
        return 0;
    if (root.viewBits & kViewSelectionMode) {
        // Only a click: the pointer passing over the bar keeps the selection.
        if (message != WM_MOUSEMOVE)
            NSMSelectControl(window, bar, keyFlags);
        return 1;
    }
    if (message == WM_LBUTTONDOWN) {
        GetCursorPos(&g_dragCursor);
        if (root.window)
            GetWindowRect(root.window, &g_dragWindow);
        Capture(bar);
        NSMSelectControl(window, nullptr, 0);
    } else if (message == WM_MOUSEMOVE) {
        NSMSetHoverControl(window, bar);
    }
    return 1;
}

// Tells whether a press may not change the button from its present state. The two bits are
// independent: a button at 0 with just kButtonCannotSwitchOff set can still be switched on, but
// then not off again by the mouse. Any nonzero state counts as on.
bool Refused(const NSMControl* button)
{
    const uint32_t behaviour = button->button.behaviour;
    return (button->stateValue == 0 && (behaviour & kButtonCannotSwitchOn)) ||
           (button->stateValue != 0 && (behaviour & kButtonCannotSwitchOff));
}

// Works in two ways. Without kButtonOnRelease the state changes and is notified at the press. With
// it the press merely shows a temporary state, and the real one is worked out from stateAtPress
// when the button is let go inside the rectangle.
int ButtonMouse(NSMControl* button, int x, int y, UINT message, UINT keyFlags)
{
    NSMControl* window = button->window;
    NSMWindowPart& root = window->root;
    const bool hit = NSMHitTest(button, x, y);
    const bool captured = root.captured == button;
    const uint32_t behaviour = button->button.behaviour;
    if (hit && message == WM_MOUSEMOVE) {
        NSMSetHoverControl(window, button);
        return 1;
    }
    if (hit && message == kRepeatButton) {
        CallPress(button->onRepeat, button, button->stateValue);
        return 1;
    }
    if (hit && message == WM_RBUTTONDOWN) {
        CallPress(button->onRightClick, button, button->stateValue);
        return 1;
    }
    if (message == WM_RBUTTONDBLCLK || message == WM_MOUSEMOVE)
        return hit;
    if (!hit) {
        if (!captured)
            return 0;
        // Let go outside: the state the press found.
        const int32_t restored = (behaviour & kButtonMomentary) ? 0 : button->button.stateAtPress;
        if (restored != button->stateValue) {
            button->stateValue = restored;
            NSMRedrawControl(button);
        }
        return 1;
    }
    // Disabled buttons return before the selection, so a click cannot select them either; while a
    // link group is being assigned the same holds for buttons without link flags. They still
    // return 1 to keep the click from reaching anything else.
    if ((root.assigningLinkGroup && !button->linkFlags) || IsDisabled(button))
        return 1;
    if (!(button->style & kStyleNoSelect))
        NSMSelectControl(window, button, keyFlags);
    // A click with Ctrl changes the selection and leaves the state alone.
    if (keyFlags & kKeyControl)
        return 1;
    if (!(behaviour & kButtonOnRelease)) {
        if (IsPress(message)) {
            if (Refused(button))
                return 1;
            // A momentary button is on while held; the others toggle between 0 and 1, with 2 also
            // going to 0. With kButtonMouseKeepsState the value stays and the notification alone
            // reports the press.
            if (behaviour & kButtonMomentary)
                button->stateValue = 1;
            else if (!(behaviour & kButtonMouseKeepsState))
                button->stateValue = button->stateValue == 0 ? 1 : 0;
            // Captured before the notification goes out, so code reacting to the change already
            // finds the button held.
            Capture(button);
            NSMNotifyChange(button, kNotifyValue | kNotifyPropagate);
            NSMRedrawControl(button);
            if (behaviour & kButtonRepeat)
                g_repeatRequest = kRepeatButton;
        } else if (message == WM_LBUTTONUP && (behaviour & kButtonMomentary) &&
                   !(behaviour & (kButtonMouseKeepsState | kButtonCannotSwitchOn | kButtonCannotSwitchOff))) {
            // No NSMNotifyChange here: the link group and onRelease learn of the return to 0 from
            // ReleaseCaptured, which WindowMouse calls right after this.
            button->stateValue = 0;
            NSMRedrawControl(button);
        }
        return 1;
    }
    if (message == WM_LBUTTONDOWN) {
        CallPress(button->onPress, button, button->stateValue);
        if (Refused(button))
            return 1;
        // A second press during a held one must not overwrite stateAtPress with the temporary
        // state.
        if (!captured) {
            button->button.stateAtPress = button->stateValue;
            // With a fourth bitmap the button shows state 2 while held. Without it a button that
            // is off already shows 1, and one that is on stays as it is until the release.
            const bool pressedLook = button->bitmaps[3] != nullptr;
            if (!(behaviour & kButtonMouseKeepsState) && (button->stateValue == 0 || pressedLook))
                button->stateValue = pressedLook ? 2 : 1;
            NSMRedrawControl(button);
        }
        Capture(button);
    } else if (message == WM_LBUTTONUP && captured) {
        const int32_t before = button->stateValue;
        // Computed from stateAtPress, since stateValue may hold the temporary state. A button that
        // was on and shows 2 while pressed goes to 0 here; let go outside, it would return to 1.
        if (!(behaviour & kButtonMouseKeepsState))
            button->stateValue = (behaviour & kButtonMomentary) ? 0 : (button->button.stateAtPress == 0 ? 1 : 0);
        NSMNotifyChange(button, kNotifyValue | kNotifyPropagate);
        // The notification goes out in either case, the redraw not: a button going from 0 to 1
        // without a pressed bitmap has shown 1 since the press.
        if (button->stateValue != before)
            NSMRedrawControl(button);
    }
    return 1;
}

// Flags for a step made by a repeat. Shift is tested first, so Shift and Ctrl together give the
// fine step. During a value box drag the step is flagged as one in display units.
uint32_t StepFlags(bool down, UINT keyFlags, const NSMControl* control)
{
    uint32_t flags = down ? 0x213 : 0x113;
    if (keyFlags & kKeyShift)
        flags |= kNotifyFine;
    else if (keyFlags & kKeyControl)
        flags |= kNotifyCoarse;
    if (control->window->root.viewBits & kViewBoxDrag)
        flags |= kNotifyDisplayStep;
    return flags;
}

// Takes two sets of flags: the first tells NSMStepValue how to step, the second tells
// NSMNotifyChange what to report. Clamping makes steps at either end harmless to the 0..1 range.
void StepFader(NSMControl* fader, uint32_t flags, uint32_t notifyFlags)
{
    fader->fader.values.value = Clamp01(NSMStepValue(fader, flags));
    NSMRedrawControl(fader);
    NSMNotifyChange(fader, notifyFlags);
}

// The box is placed relative to the fader's top left corner and may lie outside its rectangle,
// which is why FaderMouse tests it separately from the hit.
bool InValueBox(const NSMControl* fader, int x, int y)
{
    const NSMFaderValues& values = fader->fader.values;
    if (!(values.boxBits & kBoxShown))
        return false;
    const int left = fader->left + values.boxX;
    const int top = fader->top + values.boxY;
    return x >= left && x < left + values.boxWidth && y >= top && y < top + values.boxHeight;
}

// 0 down, 1 up, -1 neither: the corners of a knob and the track beside a
// fader's thumb step the value.
int StepZone(const NSMControl* fader, int x, int y)
{
    if (fader->type == kControlKnob) {
        const int fromLeft = x - fader->left;
        const int fromRight = fader->right - x;
        const int fromTop = y - fader->top;
        const int fromBottom = fader->bottom - y;
        if (fromLeft + fromTop < kKnobCornerZone || fromLeft + fromBottom < kKnobCornerZone)
            return 0;
        if (fromRight + fromTop < kKnobCornerZone || fromRight + fromBottom < kKnobCornerZone)
            return 1;
        return -1;
    }
    if (fader->type == kControlFader) {
        const double value = fader->fader.values.value;
        const int thumb = fader->fader.geometry.thumbHeight;
        // Value 1 is at the top. With height 100, thumb 20 and value 0.25 the thumb starts 60
        // below the top and ends at 80: a press further down steps down, one above 60 steps up,
        // and one between them returns -1 and starts a drag.
        const double travel = (fader->height - thumb) * (1 - value);
        if (y > static_cast<int>(fader->top + thumb + travel))
            return 0;
        if (y < static_cast<int>(fader->top + travel))
            return 1;
    }
    return -1;
}

double DistanceOutside(int position, int low, int high)
{
    return position < low ? low - position : position > high ? position - high : 0;
}

// The drag of a fader or horizontal fader along its axis (the fader's
// press position and anchors are in its own fields).
double AxisDrag(NSMControl* fader, int along, int across, UINT keyFlags)
{
    NSMFaderValues& values = fader->fader.values;
    NSMFaderGeometry& geometry = fader->fader.geometry;
    const bool vertical = fader->type == kControlFader;
    const int thumb = vertical ? geometry.thumbHeight : geometry.thumbX;
    // The way the thumb can travel. At least 1, as a fader no longer than its thumb would
    // otherwise divide by zero.
    const double range = std::max(1, (vertical ? fader->height : fader->width) - thumb);
    // A reference, so that moving the anchor below writes into the right field: the vertical fader
    // keeps its press position in innerRadius, the horizontal one in pressX.
    int& pressed = vertical ? geometry.innerRadius : values.pressX;
    // Up and right increase.
    const double moved = vertical ? pressed - along : along - pressed;
    // Makes the present pointer position the new starting point, with the travel so far added to
    // valueAtPress. Without this, entering a finer mode would rescale the travel already made and
    // the value would jump.
    auto anchor = [&] {
        geometry.fineAnchor = 1;
        values.valueAtPress += moved / range;
        pressed = along;
    };
    double value;
    const double distance = vertical ? DistanceOutside(across, fader->left, fader->right)
                                     : DistanceOutside(across, fader->top, fader->bottom);
    if (keyFlags & kKeyShift) {
        if (!geometry.fineAnchor)
            anchor();
        else {
            // With Shift each move adds a tenth of its own travel and becomes the next starting
            // point: 10 units on a range of 100 add 0.01.
            values.valueAtPress += moved / range * 0.1;
            pressed = along;
        }
        value = values.valueAtPress;
    } else if (distance > kFineDistance) {
        if (!geometry.fineAnchor) {
            anchor();
            value = values.valueAtPress;
        } else {
            // The further the pointer is from the fader's side, the smaller the effect: at 60
            // units out the travel since the anchor counts half (30 / 60), at 300 a tenth.
            value = moved / range * kFineDistance / distance + values.valueAtPress;
        }
    } else {
        geometry.fineAnchor = 0;
        value = moved / range + values.valueAtPress;
    }
    if (!vertical && (values.boxBits & kBoxVerticalMovesHFader)) {
        // Measured from the y of the press on every move and not added to valueAtPress, so it does
        // not pile up. Moving up by 20 units adds 0.1, or 0.01 while a fine mode is active.
        const double verticalMove = (geometry.hfaderPressY - across) * 0.005;
        value += geometry.fineAnchor ? verticalMove / 10 : verticalMove;
    }
    // At the ends the press moves along, so that turning back acts at once.
    const int low = vertical ? fader->bottom : fader->left;
    const int high = vertical ? fader->top : fader->right;
    const bool pastHigh = vertical ? along <= high : along >= high;
    const bool pastLow = vertical ? along >= low : along <= low;
    // Both conditions are needed. After a press off the thumb's middle the value can reach 1
    // before the pointer reaches the end; the anchor moves to the middle of the thumb at the end
    // position once the pointer is there too.
    if (value >= 1 && pastHigh) {
        values.valueAtPress = 1;
        pressed = vertical ? static_cast<int>(fader->top + thumb * 0.5) : static_cast<int>(fader->right - thumb * 0.5);
    } else if (value <= 0 && pastLow) {
        values.valueAtPress = 0;
        pressed = vertical ? static_cast<int>(fader->bottom - thumb * 0.5)
                           : static_cast<int>(fader->left + thumb * 0.5);
    }
    if (vertical && (fader->bitmaps[0] || fader->backgroundMode != 0) && fader->window)
        fader->window->root.controlsDirty = 1;
    return value;
}

// The tip of a knob's pointer in layout units.
POINT KnobTip(const NSMControl* knob)
{
    const NSMFaderGeometry& geometry = knob->fader.geometry;
    // Value 0 points to 240 degrees (lower left), 0.5 straight up to 90, and 1 to -60 (lower
    // right), a sweep of 300 degrees. The sine is subtracted because y grows downwards. For knobs
    // thumbX and thumbY are the offset of the centre and thumbHeight the radius.
    const double angle = (4 - 5 * knob->fader.values.value) * std::numbers::pi / 3;
    const int radius = geometry.thumbHeight - 1;
    return POINT{knob->left + geometry.thumbX + static_cast<int>(radius * std::cos(angle)),
                 knob->top + geometry.thumbY - static_cast<int>(radius * std::sin(angle))};
}

// Uses the 300 degree scale, the inverse of KnobTip, so the tip drawn for a value leads back to
// about that value.
double KnobValueAt(const NSMControl* knob, int x, int y)
{
    const NSMFaderGeometry& geometry = knob->fader.geometry;
    return NSMKnobAngleToValue(x - (knob->left + geometry.thumbX), y - (knob->top + geometry.thumbY), false);
}

int FaderDrag(NSMControl* fader, int x, int y, UINT keyFlags, double before)
{
    NSMFaderValues& values = fader->fader.values;
    NSMWindowPart& root = fader->window->root;
    uint32_t flags = kNotifyValue | kNotifyPropagate;
    double value = values.value;
    if (root.viewBits & kViewBoxDrag) {
        double step = values.boxStep != 0.0 ? values.boxStep : 0.1;
        if (keyFlags & kKeyShift)
            step *= 0.1;
        else if (keyFlags & kKeyControl)
            step *= 10;
        // One step for every 10 units of vertical travel, upwards positive and truncated: from a
        // press at y 100 to y 75 gives 2 steps, and less than 10 units either way gives none.
        const int steps = (values.pressY - y) / 10;
        if (steps != 0) {
            // Tells ValueBoxMouse that this press has already changed the value, so its release
            // adds no click step.
            fader->state |= kStateChangedInPress;
            GetMixerState().repeat.count = 0;
        }
        const double display = values.displayAtPress + step * steps;
        value = display;
        // The steps are made in display units, such as those the box shows, and converted back
        // here. Without both conversions the display value is the control's value itself.
        if (values.toDisplay && values.fromDisplay)
            value = values.fromDisplay(fader, static_cast<float>(display), 1);
        if (values.displayValueCallback) {
            flags |= kNotifyDisplayValue;
            values.displayValue = display;
        }
    } else if (fader->type == kControlFader) {
        value = AxisDrag(fader, y, x, keyFlags);
    } else if (fader->type == kControlHFader) {
        value = AxisDrag(fader, x, y, keyFlags);
    } else if (!(values.boxBits & kBoxKnobFollowsAngle)) {
        double factor = 0.005;
        if (keyFlags & kKeyShift)
            factor *= 0.1;
        else if (keyFlags & kKeyControl)
            factor *= 10;
        // Right and up increase, 100 units making 0.5 at normal speed. The press point moves along
        // each time, so the factor applies to the latest move alone and pressing Shift in mid-drag
        // causes no jump.
        value += ((x - values.pressX) + (values.pressY - y)) * factor;
        values.pressX = x;
        values.pressY = y;
    } else {
        uint32_t& library = NSMLibraryFlags();
        if (library & (kLibraryKnobCursorPlaced | kLibraryKnobCursorPlaced2)) {
            // The move the placed cursor made.
            library &= ~(kLibraryKnobCursorPlaced | kLibraryKnobCursorPlaced2);
            return 1;
        }
        const double angle = KnobValueAt(fader, x, y);
        // Ignores leaps across the gap at the bottom of the knob: at value 0.95, a pointer angle
        // worth 0.05 differs by 0.9 and leaves the knob at its end instead of throwing it to the
        // other.
        if (std::fabs(angle - value) <= 0.5)
            value = angle;
    }
    values.value = Clamp01(value);
    // A display value is reported even if the control's own value stayed the same, for instance
    // when it is already at the end of its range.
    if (values.value != before || (flags & kNotifyDisplayValue)) {
        NSMRedrawControl(fader);
        NSMNotifyChange(fader, flags);
    }
    return 1;
}

int ValueBoxMouse(NSMControl* fader, int x, int y, UINT message, UINT keyFlags)
{
    NSMFaderValues& values = fader->fader.values;
    NSMControl* window = fader->window;
    NSMWindowPart& root = window->root;
    const bool both = values.toDisplay && values.fromDisplay;
    auto enterDrag = [&] {
        root.viewBits |= kViewBoxDrag;
        // Ctrl is removed because it means a coarser step here; NSMSelectControl would take it as
        // a request to toggle the fader's selection.
        NSMSelectControl(window, fader, keyFlags & ~kKeyControl);
        values.boxSavedValue = values.value;
        fader->state &= ~kStateChangedInPress;
        Capture(fader);
        values.displayAtPress = both ? values.toDisplay(fader, static_cast<float>(values.value), 0) : values.value;
        values.pressX = x;
        values.pressY = y;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
        enterDrag();
        g_repeatRequest = kRepeatStepDown;
        return 1;
    case WM_LBUTTONUP:
        // The press itself changes nothing. A plain click takes its one step down here, unless a
        // repeat or a drag has set kStateChangedInPress meanwhile.
        if (!(fader->state & kStateChangedInPress))
            values.value = std::max(0.0, values.value - values.step);
        break;
    case WM_LBUTTONDBLCLK:
        if (values.boxBits & kBoxDoubleClickEntry) {
            // The first click of the pair has already stepped the value down at its release, so
            // the value saved at that press is put back before the entry opens.
            values.value = values.boxSavedValue;
            NSMFormatValueText(fader);
            NSMRedrawControl(fader);
            NSMNotifyChange(fader, kNotifyValue | kNotifyPropagate | kNotifyRelease);
            ReleaseCaptured(window, fader);
            BeginValueEntry(fader);
            return 1;
        } else {
            values.value = std::max(0.0, values.value - values.step);
        }
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: {
        // A double click's second right press steps up again but keeps the starting point taken by
        // the first.
        if (message == WM_RBUTTONDOWN)
            enterDrag();
        uint32_t flags = 0x21113;
        if (keyFlags & kKeyShift)
            flags = 0x21513;
        else if (keyFlags & kKeyControl)
            flags = 0x21913;
        NSMSetValue(fader, -1.0, flags);
        g_repeatRequest = kRepeatStepUp;
        break;
    }
    default: return 0;
    }
    NSMRedrawControl(fader);
    NSMNotifyChange(fader, kNotifyValue | kNotifyPropagate | kNotifyRelease);
    return 1;
}

int FaderMouse(NSMControl* fader, int x, int y, UINT message, UINT keyFlags)
{
    NSMControl* window = fader->window;
    NSMWindowPart& root = window->root;
    NSMFaderValues& values = fader->fader.values;
    const bool hit = NSMHitTest(fader, x, y);
    const bool captured = root.captured == fader;
    const bool inBox = InValueBox(fader, x, y);
    // The value box counts as part of the fader for hovering. A held fader skips this, as its
    // moves are drags.
    if (message == WM_MOUSEMOVE && !captured) {
        if (hit || inBox)
            NSMSetHoverControl(window, fader);
        return hit || inBox;
    }
    if (IsDisabled(fader))
        return hit;
    const double before = values.value;
    if (root.assigningLinkGroup && hit && IsPress(message)) {
        if (fader->linkGroup)
            NSMSetLinkGroup(fader, 0, 0);
        else
            NSMSetLinkGroup(fader, root.assigningLinkGroup, (keyFlags & kKeyShift) ? kLinkInverted : 0);
        NSMRedrawControl(fader);
        return 1;
    }
    // Handled before the hit test, so a held step continues when the pointer has drifted off.
    // Marking the press as changed keeps the release over the value box from stepping once more.
    if (message == kRepeatStepDown || message == kRepeatStepUp) {
        fader->state |= kStateChangedInPress;
        const uint32_t flags = StepFlags(message == kRepeatStepDown, keyFlags, fader);
        StepFader(fader, flags, flags & 0x80013);
        return 1;
    }
    if (captured && message == WM_MOUSEMOVE)
        return FaderDrag(fader, x, y, keyFlags, before);
    if (!hit) {
        if (inBox)
            return ValueBoxMouse(fader, x, y, message, keyFlags);
        // A box drag let go away from the fader and its box still needs its closing notification;
        // over the box, ValueBoxMouse sends it.
        if (captured && message == WM_LBUTTONUP && (root.viewBits & kViewBoxDrag))
            NSMNotifyChange(fader, kNotifyValue | kNotifyPropagate | kNotifyRelease);
        return captured;
    }
    if (message == WM_RBUTTONDOWN) {
        root.viewBits &= ~kViewBoxDrag;
        NSMSelectControl(window, fader, keyFlags);
        CallPress(fader->onRightClick, fader, values.value);
        if (!(fader->style & kStyleRightClickAlone))
            NSMPropagateToLinkGroup(fader, kNotifyValue | kNotifyRelease);
        return 1;
    }
    // The button-up of a drag ends here too; what remains to be done for it happens in
    // ReleaseCaptured.
    if (!IsPress(message) || captured)
        return 1;
    root.viewBits &= ~kViewBoxDrag;
    NSMSelectControl(window, fader, keyFlags);
    if ((keyFlags & kKeyControl) || (root.viewBits & kViewSelectionMode))
        return 1;
    // A press beside the thumb or in a knob's corner steps, a double click
    // there too.
    if (const int zone = StepZone(fader, x, y); zone >= 0) {
        const bool down = zone == 0;
        uint32_t flags = down ? 0x213 : 0x113;
        if (keyFlags & kKeyShift)
            flags |= kNotifyFine;
        // This press is not captured, so no ReleaseCaptured follows and the step carries
        // kNotifyRelease itself. The coarse flag is missing because a press with Ctrl has returned
        // above.
        StepFader(fader, flags, kNotifyValue | kNotifyPropagate | kNotifyRelease);
        g_repeatRequest = down ? kRepeatStepDown : kRepeatStepUp;
        return 1;
    }
    if (message == WM_LBUTTONDBLCLK) {
        // Toggles between the default and the last other value.
        if (values.value == values.defaultValue) {
            values.value = values.savedValue;
        } else {
            values.savedValue = values.value;
            values.value = values.defaultValue;
        }
        if (fader->type == kControlKnob && !(values.boxBits & kBoxKnobAbsolute))
            NSMPutCursorOnKnob(fader);
        NSMRedrawControl(fader);
        NSMNotifyChange(fader, kNotifyValue | kNotifyPropagate | kNotifyRelease);
        return 1;
    }
    values.valueAtPress = values.value;
    NSMFaderGeometry& geometry = fader->fader.geometry;
    if (fader->type == kControlFader) {
        geometry.innerRadius = y;
        geometry.fineAnchor = 0;
    } else if (fader->type == kControlHFader) {
        values.pressX = x;
        geometry.fineAnchor = 0;
        geometry.hfaderPressY = y;
    } else {
        values.pressX = x;
        values.pressY = y;
    }
    Capture(fader);
    root.capturedLinkGroup = fader->linkGroup;
    if (!(values.boxBits & kBoxKnobAbsolute)) {
        NSMLibraryFlags() |= kLibraryKnobCursorPlaced;
    } else if (fader->type == kControlKnob) {
        // An absolute knob jumps to the pointer's angle at the press, before onPress is called, so
        // the callback receives the new value. The other knobs keep their value, and the cursor is
        // moved to their pointer instead.
        values.value = Clamp01(KnobValueAt(fader, x, y));
        NSMRedrawControl(fader);
    }
    CallPress(fader->onPress, fader, values.value);
    if (fader->type == kControlKnob && (NSMLibraryFlags() & kLibraryKnobCursorPlaced)) {
        NSMPutCursorOnKnob(fader);
        // A relative drag measures its first move from where the pointer
        // now stands.
        if (!(values.boxBits & kBoxKnobFollowsAngle) && fader->window->root.window) {
            const POINT tip = KnobTip(fader);
            values.pressX = tip.x;
            values.pressY = tip.y;
        }
    }
    return 1;
}

int ScrollbarMouse(NSMControl* scrollbar, int x, int y, UINT message, UINT keyFlags)
{
    NSMControl* window = scrollbar->window;
    NSMScrollbarPart& bar = scrollbar->scrollbar;
    const bool hit = NSMHitTest(scrollbar, x, y);
    const bool captured = window->root.captured == scrollbar;
    if (captured && message == WM_MOUSEMOVE) {
        bar.code = 0;
        // The travel as a share of the bar's width is added to the position at the press: with 16
        // strips and the fifth (index 4) first, the press starts at 0.25, and 50 units on a bar
        // 200 wide lead to 0.5.
        bar.position = Clamp01(double(x - bar.pressX) / std::max(1, scrollbar->width) + bar.positionAtPress);
        NSMNotifyChange(scrollbar, kNotifyValue | kNotifyPropagate);
        return 1;
    }
    if (!hit)
        return captured;
    if (message == WM_MOUSEMOVE) {
        NSMSetHoverControl(window, scrollbar);
        return 1;
    }
    if (message == WM_RBUTTONDOWN) {
        CallPress(scrollbar->onRightClick, scrollbar, bar.position);
        return 1;
    }
    if (!IsPress(message) || IsDisabled(scrollbar))
        return 1;
    if (!(scrollbar->style & kStyleNoSelect))
        NSMSelectControl(window, scrollbar, keyFlags);
    if (keyFlags & kKeyControl)
        return 1;
    // A press beside the thumb leaves bar.position alone and passes a page code in the
    // notification. It is not captured. A code of 0 marks a drag, where the position counts.
    if (x < scrollbar->left + bar.thumbStart) {
        bar.code = kScrollPageBack;
    } else if (x > scrollbar->left + bar.thumbEnd) {
        bar.code = kScrollPageForward;
    } else {
        const NSMWindowPart& root = window->root;
        bar.positionAtPress = root.stripCount ? double(root.firstVisibleStrip) / root.stripCount : 0.0;
        bar.pressX = x;
        Capture(scrollbar);
        bar.code = 0;
        return 1;
    }
    NSMRedrawControl(scrollbar);
    NSMNotifyChange(scrollbar, kNotifyValue | kNotifyPropagate);
    return 1;
}

// Kinds that one selection does not mix.
bool Mixes(const NSMControl* current, const NSMControl* added)
{
    // True means that the added control may join the selection. The rule depends on which one is
    // current: a fader refuses buttons and scrollbars, a scrollbar accepts only scrollbars, while
    // a current control of any other kind than these accepts everything.
    const bool currentFader = IsFaderType(current->type);
    const bool addedFader = IsFaderType(added->type);
    if (current->type == kControlButton)
        return !addedFader && added->type != kControlScrollbar;
    if (currentFader)
        return added->type != kControlButton && added->type != kControlScrollbar;
    if (current->type == kControlScrollbar)
        return added->type == kControlScrollbar;
    return true;
}

void ToggleInverted(NSMControl* window, NSMControl* control)
{
    if (IsFaderType(control->type) && !(control->fader.values.boxBits & kBoxNoLabel))
        control->linkFlags ^= kLinkInverted;
    NSMRedrawControl(control);
    NSMTakeReferenceValues(window, 0, false);
}

// Members of a link group are selected and deselected together, so taking out one takes out the
// group.
void Deselect(NSMControl* window, NSMControl* control)
{
    if (control->linkGroup)
        NSMSelectByGroup(window, control->linkGroup, kDeselectGroup, 0, 0, 0, 0);
    else
        NSMSetSelected(control, false);
}

} // namespace

UINT& NSMRepeatRequest() { return g_repeatRequest; }

bool NSMHitTest(const NSMControl* control, int x, int y)
{
    // Right and bottom are exclusive: a control from 10 to 20 covers 10 to 19, and two controls
    // that touch never both claim a point.
    return x >= control->left && x < control->right && y >= control->top && y < control->bottom;
}

int NSMMouseMessage(NSMControl* control, int x, int y, UINT message, UINT keyFlags)
{
    // A hidden group or window stops the message here, so its children get nothing from the search
    // even if their own visible bit is set.
    if (!control || !(control->state & kStateVisible) || !control->window)
        return 0;
    switch (control->type) {
    case kControlWindow:
    case kControlFloatingWindow: return WindowMouse(control, x, y, message, keyFlags);
    case kControlButton: return ButtonMouse(control, x, y, message, keyFlags);
    case kControlFader:
    case kControlHFader:
    case kControlKnob: return FaderMouse(control, x, y, message, keyFlags);
    case kControlScrollbar: return ScrollbarMouse(control, x, y, message, keyFlags);
    case kControlDragBar: return DragBarMouse(control, x, y, message, keyFlags);
    default:
        if (IsGroupType(control->type))
            return NSMHitTest(control, x, y) ? MouseChildren(control, x, y, message, keyFlags) : 0;
        return GenericMouse(control, x, y, message, keyFlags);
    }
}

void NSMSetHoverControl(NSMControl* window, NSMControl* control)
{
    NSMWindowPart& root = window->root;
    if (NSMControl* old = root.hover; old && old != control && (old->state & kStateHovered)) {
        old->state &= ~kStateHovered;
        NSMRedrawControl(old);
    }
    root.hover = control;
    if (control && (control->style & kStyleHoverHighlight)) {
        if (!(control->state & kStateHovered)) {
            control->state |= kStateHovered;
            NSMRedrawControl(control);
        }
        if (!root.captured) {
            // To notice the pointer leaving the control.
            root.captured = window;
            if (root.window)
                SetCapture(root.window);
        }
    } else if (root.captured == window && !(root.viewBits & kViewSlideButtons)) {
        root.captured = nullptr;
        ReleaseCapture();
    }
}

void NSMSelectControl(NSMControl* window, NSMControl* control, UINT keyFlags)
{
    NSMWindowPart& root = window->root;
    const bool ctrl = keyFlags & kKeyControl;
    const bool shift = keyFlags & kKeyShift;
    NSMControl* current = root.current;
    // A plain click on the current control returns without touching the selection, so several
    // selected controls stay selected when one of them is pressed again.
    if (control && control == current) {
        if (ctrl && !shift && (control->style & kStyleSelected)) {
            Deselect(window, control);
            root.current = nullptr;
        } else if (ctrl && shift) {
            ToggleInverted(window, control);
        }
        return;
    }
    bool keepSelection = false;
    if (ctrl && !shift && control) {
        if (control->style & kStyleSelected) {
            // Deselecting a linked control has also deselected the current one if both share the
            // group, so the window can no longer keep it as current.
            const bool sameGroup = current && control->linkGroup && control->linkGroup == current->linkGroup;
            Deselect(window, control);
            if (sameGroup)
                root.current = nullptr;
            if (current)
                NSMRedrawControl(current);
            return;
        }
        keepSelection = !current || Mixes(current, control);
    } else if (shift && !ctrl && !(GetKeyState(VK_MENU) & 0x8000) && control && current && IsFaderType(control->type) &&
               IsFaderType(current->type) && control->id == current->id && !(root.viewBits & kViewNoRangeSelection)) {
        // Selects a block of tracks and sub-indices between the two controls: current at track 2,
        // sub-index 0 and a click at track 5, sub-index 1 give tracks 2 to 5 with 0 to 1 each.
        // Minimum and maximum make both directions work.
        NSMSelectByGroup(window, control->id, kSelectIdRange, std::min(control->track, current->track),
                         std::max(control->track, current->track), std::min(control->subIndex, current->subIndex),
                         std::max(control->subIndex, current->subIndex));
        NSMTakeReferenceValues(window, 0, false);
        keepSelection = true;
    }
    if (current && current->type == kControlChildDialog && root.window)
        SetFocus(root.window);
    if (!keepSelection) {
        // Clicking a control that is already selected makes it current and leaves the others
        // selected; clicking an unselected one, or nothing, clears the selection first.
        if (control && (control->style & kStyleSelected)) {
            if (current)
                NSMRedrawControl(current);
        } else {
            NSMSelectByGroup(window, 0, kDeselectGroup, 0, 0, 0, 0);
        }
    } else if (current) {
        NSMRedrawControl(current);
    }
    if (!control) {
        root.current = nullptr;
        return;
    }
    if (!(control->style & kStyleSelected)) {
        if (control->linkGroup)
            NSMSelectByGroup(window, control->linkGroup, kSelectGroup, 0, 0, 0, 0);
        else
            NSMSetSelected(control, true);
    }
    if (ctrl && shift)
        ToggleInverted(window, control);
    else if (ctrl)
        NSMTakeReferenceValues(window, 0, false);
    root.current = control;
    NSMRedrawControl(control);
}

double NSMKnobAngleToValue(int dx, int dy, bool fullTurn)
{
    // The angle runs clockwise from straight up, so up gives 0.5 and right 0.8, or 0.75 for a full
    // turn. The centre has no angle and counts as up. On the 300 degree scale the result can leave
    // 0..1, straight down giving 1.1, so callers clamp it.
    const double angle = (dx == 0 && dy == 0) ? 0.0 : std::atan2(double(dx), double(-dy));
    return fullTurn ? 0.5 + angle * 0.15915494309189535 : 0.5 + angle * 0.19098593171027442;
}

void NSMPutCursorOnKnob(NSMControl* knob)
{
    const NSMWindowPart& root = knob->window->root;
    if (!root.window)
        return;
    const POINT tip = KnobTip(knob);
    POINT point{static_cast<LONG>(tip.x * root.zoomX), static_cast<LONG>(tip.y * root.zoomY)};
    ClientToScreen(root.window, &point);
    SetCursorPos(point.x, point.y);
}
