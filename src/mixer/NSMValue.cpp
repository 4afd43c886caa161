/*
 * A change enters either through NSMSetValue, which stores a value and then calls back, or through
 * NSMNotifyChange, which reports the value a control already holds. Both can hand it to
 * NSMPropagateToLinkGroup, which for faders turns it into an offset from the reference value.
 * NSMSetValueById then walks the window's tree and calls NSMSetValue on each receiver, with the
 * propagate flag removed so that receivers don't pass it on again. Reference values are taken when
 * a fader is linked or selected, or by NSMTakeReferenceValues, and relative moves depend on them.
 */
#include "mixer/NSMValue.h"

#include "mixer/MixerProjects.h"
#include "mixer/NSMText.h"

#include "platform/user/Input.h"
#include "platform/user/Window.h"

#include <algorithm>

namespace {

// The high bit of GetKeyState means that the key is down.
bool KeyHeld(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void CallValueCallback(NSMValueCallback callback, NSMControl* control, double value)
{
    // The value is narrowed to float, so a callback may see a slightly different number from the
    // stored double.
    if (callback)
        callback(control, NSMControlOwner(control), control->track, control->subIndex, static_cast<float>(value));
}

bool IsInverted(const NSMControl* control) { return control->linkFlags & kLinkInverted; }

// Every control of the tree: children, and the strip area's track strips
// of the track (any with a negative track).
template <typename Visit>
void ForEachControl(NSMControl* control, int32_t track, Visit visit)
{
    // Groups and roots are only walked through, not visited. The track filter applies to strips
    // alone, so a visitor that cares about the track must test it itself. The walk reads the next
    // node after the visit, so a visit must not unlink or free its control.
    if (!IsGroupType(control->type) && !IsRootType(control->type)) {
        visit(control);
        return;
    }
    for (ListNode* node = GetFirstNode(&control->children); node; node = GetNextNode(node))
        ForEachControl(static_cast<NSMControl*>(node), track, visit);
    if (control->type == kControlStripArea || control->type == kControlStripArea2)
        for (NSMControl* strip = NSMFirstStrip(control); strip; strip = NSMNextStrip(strip))
            if (track < 0 || strip->track == track)
                ForEachControl(strip, track, visit);
}

void MarkChanged(NSMControl* control)
{
    if (NSMControl* window = control->window) {
        if (control->style & kStyleParentBackground)
            window->root.controlsDirty = 1;
        else
            window->root.fullRepaint = 1;
    }
    NSMInvalidateControl(control);
}

// Step, fine and text flags are dropped because receivers get a finished value, not a step to
// repeat. kNotifyValue is always added, so their value callbacks run even when the source was set
// without it.
uint32_t PassedOnFlags(uint32_t flags) { return flags & kNotifyRelease ? kNotifyValue | kNotifyRelease : kNotifyValue; }

void SetButtonValue(NSMControl* button, double value, uint32_t flags)
{
    // Kept so that the button is repainted only when its state really ends up different.
    const int32_t before = button->stateValue;
    // A release leaves the state alone and reports it through onRelease only.
    if (!(flags & kNotifyRelease)) {
        if (value >= -0.5) {
            // Values up to 1.5 become 0 or 1, with the border at 0.5; larger ones keep their whole
            // part. The 0.01 makes up for floating-point loss: 2.995 gives 3.
            button->stateValue = value > 1.5 ? static_cast<int32_t>(value + 0.01) : value > 0.5 ? 1 : 0;
        } else if (((flags & kNotifyValue) && button->onValue) || flags == 0) {
            // A value below -0.5, such as -1, asks for a toggle. With kNotifyValue it happens only
            // if the button has a value callback; without it, only when no flag is set at all.
            button->stateValue = button->stateValue == 0 ? 1 : 0;
            // A momentary button never stays on after a toggle: it is back at 0 before the
            // callback runs.
            if (button->button.behaviour & kButtonMomentary)
                button->stateValue = 0;
        }
        if (flags & kNotifyValue)
            CallValueCallback(button->onValue, button, button->stateValue);
    } else {
        CallValueCallback(button->onRelease, button, button->stateValue);
    }
    if (flags & kNotifyPropagate)
        NSMPropagateToLinkGroup(button, PassedOnFlags(flags));
    if (button->stateValue != before)
        MarkChanged(button);
}

void SetFaderValue(NSMControl* fader, double value, uint32_t flags)
{
    NSMFaderValues& values = fader->fader.values;
    // The mark is set or cleared before any callback runs, so callbacks can read it.
    if (flags & kNotifyFromLinkGroup)
        fader->state |= kStateFromLinkGroup;
    else
        fader->state &= ~kStateFromLinkGroup;
    // A step flag makes the value argument irrelevant.
    double next = (flags & (kNotifyStepUp | kNotifyStepDown)) ? NSMStepValue(fader, flags) : value;
    // Written as a negation because each comparison with NaN is false. Such input keeps the
    // current value, or 0 if that is negative too; the line below caps the top, so 1.2 is stored
    // as 1.0. The callbacks still run.
    if (!(next >= 0.0)) // negative or not a number
        next = values.value < 0.0 ? 0.0 : values.value;
    values.value = std::min(next, 1.0);
    if (flags & kNotifyValue) {
        if ((flags & kNotifyDisplayValue) && values.displayValueCallback)
            values.displayValueCallback(fader, values.displayValue);
        else
            CallValueCallback(fader->onValue, fader, values.value);
    }
    // The group is told after the fader's own value callback and before its release callback.
    if (flags & kNotifyPropagate)
        NSMPropagateToLinkGroup(fader, PassedOnFlags(flags) | (flags & kNotifyFromLinkGroup));
    if (flags & kNotifyRelease)
        CallValueCallback(fader->onRelease, fader, values.value);
    if (fader->window)
        fader->window->root.controlsDirty = 1;
    // Formatted after the callbacks, so the text shows the value as they leave it.
    if (flags & kNotifyValueText)
        NSMFormatValueText(fader);
    NSMInvalidateControl(fader);
}

void SetScrollbarValue(NSMControl* scrollbar, uint32_t flags)
{
    // A scroll bar takes no value here, only a direction: without a step flag nothing happens, and
    // step down wins if both are set.
    const bool fine = flags & kNotifyFine;
    if (flags & kNotifyStepDown)
        scrollbar->scrollbar.code = fine ? kScrollLineBack : kScrollPageBack;
    else if (flags & kNotifyStepUp)
        scrollbar->scrollbar.code = fine ? kScrollLineForward : kScrollPageForward;
    else
        return;
    if (flags & kNotifyValue)
        CallValueCallback(scrollbar->onValue, scrollbar, scrollbar->scrollbar.code);
}

// Whether a control takes a change sent to a group, the selection or an id.
bool Receives(const NSMControl* control, int32_t id, int32_t track, int32_t subIndex, int32_t linkGroup,
              const NSMControl* source, uint32_t flags)
{
    // The three ways of addressing exclude each other: selection first, then link group, then id,
    // track and sub-index. The first two leave out the source, which already has the change. Any
    // negative track matches all tracks, but only -1 does so for the id and the sub-index.
    if (flags & kNotifySelection)
        return (control->style & kStyleSelected) && control != source;
    if (linkGroup)
        return control->linkGroup == linkGroup && control != source;
    return (id == -1 || control->id == id) && (track < 0 || control->track == track) &&
           (subIndex == -1 || control->subIndex == subIndex);
}

} // namespace

void* NSMControlOwner(const NSMControl* control)
{
    const NSMControl* window = control->window;
    if (!window)
        return nullptr;
    // The shown project is looked up on each call, so no pointer to it is held here.
    return window->root.ownerKind == kOwnerShownProject ? static_cast<void*>(GetMixerProject()) : window->root.owner;
}

double NSMLinkDomainValue(NSMControl* fader)
{
    // The last argument gives the direction: 0 converts into the link domain, 1 back out of it, as
    // NSMSetValueById does. Without a conversion the two are the same.
    const NSMFaderValues& values = fader->fader.values;
    return values.linkConversion ? values.linkConversion(fader, static_cast<float>(values.value), 0) : values.value;
}

void NSMSetValue(NSMControl* control, double value, uint32_t flags)
{
    if (control->type == kControlButton)
        SetButtonValue(control, value, flags);
    else if (IsFaderType(control->type))
        SetFaderValue(control, value, flags);
    else if (control->type == kControlScrollbar)
        SetScrollbarValue(control, flags);
}

double NSMStepValue(NSMControl* control, uint32_t flags)
{
    // Reads the fader part, so the control must be of a fader type.
    NSMFaderValues& values = control->fader.values;
    const bool down = flags & kNotifyStepDown;
    // Stepping in display units needs both conversions; if either is absent, the plain step
    // further down applies.
    if ((flags & kNotifyDisplayStep) && values.toDisplay && values.fromDisplay) {
        // With no boxStep set, the step is 0.1, or 0.01 with fine and 1 with coarse; fine wins
        // over coarse.
        double step = values.boxStep != 0.0 ? values.boxStep : 0.1;
        if (flags & kNotifyFine)
            step *= 0.1;
        else if (flags & kNotifyCoarse)
            step *= 10;
        // Starting from the stored display value avoids a round trip through the fader value.
        const double current = (flags & kNotifyDisplayValue)
                                   ? values.displayValue
                                   : values.toDisplay(control, static_cast<float>(values.value), 0);
        double display = down ? current - step : current + step;
        if (flags & kNotifyDisplayValue) {
            // Rounded to float first, so the stored display value is exactly the number that
            // fromDisplay gets. It is stored here already, before the fader's own value changes.
            display = static_cast<float>(display);
            values.displayValue = display;
        }
        return values.fromDisplay(control, static_cast<float>(display), 1);
    }
    // The result may fall outside 0..1; SetFaderValue deals with that.
    const double step = (flags & kNotifyFine) ? values.step * 0.1 : values.step;
    return down ? values.value - step : values.value + step;
}

void NSMPropagateToLinkGroup(NSMControl* control, uint32_t flags)
{
    NSMControl* window = control->window;
    if (!window || (control->style & kStyleNoLinkPropagation))
        return;
    int32_t group = control->linkGroup;
    // With several controls selected, the selection takes the place of the link group, even for a
    // control that has one.
    if ((control->style & kStyleSelected) && window->root.selectedCount > 1) {
        group = 0;
        flags = (flags | kNotifySelection) & ~kNotifyPropagate;
    } else if (!group) {
        return;
    } else {
        flags &= ~kNotifyPropagate;
    }
    double value = 0.0;
    if (control->type == kControlButton) {
        // Holding Shift keeps a button's change to itself.
        if (KeyHeld(VK_SHIFT))
            return;
        value = control->stateValue;
        // Only the states 0 and 1 have an opposite; a state such as 2 is sent unchanged.
        if (IsInverted(control) && (control->stateValue == 0 || control->stateValue == 1))
            value = 1 - control->stateValue;
    } else if (IsFaderType(control->type)) {
        // What is sent is the distance from the reference: a fader at 0.7 with reference 0.5 sends
        // 0.2, or -0.2 if inverted.
        value = NSMLinkDomainValue(control) - control->fader.values.referenceValue;
        if (IsInverted(control))
            value = -value;
    } else {
        return;
    }
    NSMSetValueById(window, -1, -1, -1, group, value, control, flags);
}

int NSMSetValueById(NSMControl* root, int32_t id, int32_t track, int32_t subIndex, int32_t linkGroup, double value,
                    NSMControl* source, uint32_t flags)
{
    int set = 0;
    const bool relative = (flags & kNotifySelection) || linkGroup;
    ForEachControl(root, track, [&](NSMControl* control) {
        if (control->type != kControlButton && !IsFaderType(control->type))
            return;
        if (!Receives(control, id, track, subIndex, linkGroup, source, flags))
            return;
        double given = value;
        if (control->type == kControlButton) {
            // An inverted button turns 1 into 0 and 0 into 1. A toggle request such as -1 is
            // passed through as it is.
            if (relative && IsInverted(control) && value > -0.1)
                given = value > 0.5 ? 0.0 : 1.0;
        } else if (relative) {
            const NSMFaderValues& values = control->fader.values;
            // The offset is added to the receiver's reference, not to its current value, so an end
            // stop loses nothing: with reference 0.9, an offset of 0.2 is capped at 1.0, and a
            // later offset of 0.05 gives 0.95.
            given = IsInverted(control) ? values.referenceValue - value : values.referenceValue + value;
            if (values.linkConversion)
                given = values.linkConversion(control, static_cast<float>(given), 1);
        }
        if (relative || control->type == kControlButton)
            control->state &= ~kStateJustReleased;
        NSMSetValue(control, given, flags);
        // Counts a match, even if the control already had that value.
        set = 1;
    });
    return set;
}

int NSMSetWindowValueById(NSMControl* mixer, int32_t id, int32_t track, int32_t subIndex, double value, uint32_t flags)
{
    // With link group 0 the value is absolute, without reference or inversion, unless flags holds
    // kNotifySelection.
    return mixer ? NSMSetValueById(mixer, id, track, subIndex, 0, value, nullptr, flags) : 0;
}

void NSMNotifyChange(NSMControl* control, uint32_t flags)
{
    const bool fader = IsFaderType(control->type);
    if (flags & kNotifyValue) {
        if (control->type == kControlButton) {
            CallValueCallback(control->onValue, control, control->stateValue);
        } else if (fader) {
            const NSMFaderValues& values = control->fader.values;
            if ((flags & kNotifyDisplayValue) && values.displayValueCallback)
                values.displayValueCallback(control, values.displayValue);
            else
                CallValueCallback(control->onValue, control, values.value);
        } else if (control->type == kControlScrollbar) {
            const NSMScrollbarPart& bar = control->scrollbar;
            // A pending scroll code is reported before the position, which goes out only when the
            // code is 0.
            CallValueCallback(control->onValue, control, bar.code != 0 ? bar.code : bar.position);
        }
    }
    if (flags & kNotifyPropagate) {
        // With Alt held, even a button's change goes to no one else. For a fader, all faders of
        // the window then take new references, so the next group move starts from where they
        // stand.
        if (!KeyHeld(VK_MENU))
            NSMPropagateToLinkGroup(control, PassedOnFlags(flags));
        else if (fader && control->window)
            // Alt moves the control alone: the group takes its new offsets.
            NSMTakeReferenceValues(control->window, 0, true);
    }
    // Buttons get no release callback from here; theirs comes through NSMSetValue with
    // kNotifyRelease.
    if ((flags & kNotifyRelease) && fader)
        CallValueCallback(control->onRelease, control, control->fader.values.value);
}

void NSMSetLinkGroup(NSMControl* control, int32_t group, uint32_t linkFlags)
{
    control->linkGroup = group;
    control->linkFlags = linkFlags;
    // Taking the reference on joining makes the fader's offset zero, so its first move sends only
    // the distance moved since. Group 0 unlinks and leaves the old reference.
    if (group && IsFaderType(control->type))
        control->fader.values.referenceValue = NSMLinkDomainValue(control);
}

void NSMSetSelected(NSMControl* control, bool selected)
{
    NSMControl* window = control->window;
    const bool was = control->style & kStyleSelected;
    // Leaving early keeps selectedCount equal to the number of real changes and avoids a second
    // callback.
    if (selected == was)
        return;
    if (selected) {
        control->style |= kStyleSelected;
        if (window)
            ++window->root.selectedCount;
        NSMInvalidateControl(control);
        if (control->onSelection)
            control->onSelection(control, 1);
        // A linked fader keeps the reference it has for its group, since both kinds of relative
        // move share this one field.
        if (IsFaderType(control->type) && !control->linkGroup)
            control->fader.values.referenceValue = NSMLinkDomainValue(control);
        return;
    }
    control->style &= ~kStyleSelected;
    if (window) {
        --window->root.selectedCount;
        // Deselecting a child dialog hands the keyboard focus back to the mixer's window.
        if (control->type == kControlChildDialog && window->root.window)
            SetFocus(window->root.window);
    }
    NSMInvalidateControl(control);
    if (control->onSelection)
        control->onSelection(control, 0);
}

void NSMSelectByGroup(NSMControl* root, int32_t group, int operation, int32_t trackLow, int32_t trackHigh,
                      int32_t subLow, int32_t subHigh)
{
    ForEachControl(root, -1, [&](NSMControl* control) {
        // In this operation the group argument is compared with the control id. An upper bound of
        // -1 is open, so trackLow 2 with trackHigh -1 takes track 2 and up. It only adds to the
        // selection.
        if (operation == kSelectIdRange) {
            const bool inTracks = control->track >= trackLow && (trackHigh == -1 || control->track <= trackHigh);
            const bool inSubs = control->subIndex >= subLow && (subHigh == -1 || control->subIndex <= subHigh);
            if (control->id == group && inTracks && inSubs)
                NSMSetSelected(control, true);
        } else if (group == 0 || control->linkGroup == group) {
            // Group 0 means every control here, and any operation other than kSelectGroup
            // deselects.
            NSMSetSelected(control, operation == kSelectGroup);
        }
    });
}

void NSMTakeReferenceValues(NSMControl* root, int32_t group, bool all)
{
    ForEachControl(root, -1, [&](NSMControl* control) {
        if (!IsFaderType(control->type))
            return;
        const bool taken = all || (group == 0 ? (control->style & kStyleSelected) != 0 : control->linkGroup == group);
        // The present position becomes the zero point: a fader at 0.6 with reference 0.5 would
        // have sent 0.1, and now sends 0 until it moves.
        if (taken)
            control->fader.values.referenceValue = NSMLinkDomainValue(control);
    });
}
