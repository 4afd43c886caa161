/*
 * Attaches handlers to the mixer's buttons and meters, and the handlers do the folding, closing
 * and resetting. The Setup functions only fill in callbacks and starting states; later a handler
 * finds its project and root window from the control it is given. The two folding handlers change
 * the root's layout first and fit the window last, because the window has to follow the new size.
 */
#include "mixer/MixerHeadControls.h"

#include "mixer/MixerMeters.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerScrolling.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMPlacement.h"
#include "mixer/ProjectMixer.h"

#include "platform/user/MessageQueue.h"
#include "platform/user/Messages.h"

#include <algorithm>

namespace {

constexpr int kFxRow = 2;

int ShowAuxFxChanged(NSMControl* control, void*, int32_t, int32_t, float value)
{
    ProjektInfo* project = GetControlProject(control);
    NSMControl* root = control->window;
    const bool show = value != 0.0f;
    // The height change reported for the row goes unchanged into the strips, the root's height and
    // its bottom edge, so the three stay in step.
    const int change = NSMShowRow(root, kFxRow, show ? kRowSetHideBit : kRowHide | kRowSetHideBit);
    NSMGrowStripHeight(root, change);
    root->height += change;
    root->bottom += change;
    root->root.viewBits = show ? root->root.viewBits & ~kRootFxHidden : root->root.viewBits | kRootFxHidden;
    FitMixerWindow(project, 0, 0, true);
    return 1;
}

int ShowTracksChanged(NSMControl* control, void*, int32_t, int32_t, float value)
{
    ProjektInfo* project = GetControlProject(control);
    ProjectMixer* mixer = GetProjectMixer(project);
    if (!mixer)
        return 0;
    NSMControl* root = control->window;
    NSMWindowPart& part = root->root;
    if (value < 0.5f) {
        // Hiding twice must not overwrite the remembered count with 0.
        if (part.visibleStrips == 0)
            return 1;
        mixer->stripsBeforeHiding = part.visibleStrips;
        SetVisibleStripCount(root, 0);
    } else {
        int32_t count = mixer->stripsBeforeHiding;
        // A remembered count is used only while that many strips exist. With 5 strips and 6
        // remembered, 5 are shown; with 12 strips and none remembered, 8. The limit of 8 does not
        // apply to a valid remembered count.
        if (count == 0 || count > part.stripCount)
            count = std::min(part.stripCount, kMaxShownStrips);
        SetVisibleStripCount(root, count);
    }
    LayOutMixerStrips(root);
    FitMixerWindow(project, 0, 0, false);
    return 1;
}

// Posted: the press is still being handled in the window.
int ClosePressed(NSMControl* control, void*, int32_t, int32_t, float)
{
    if (HWND window = control->window ? control->window->root.window : nullptr)
        PostMessage(window, WM_CLOSE, 0, 0);
    return 1;
}

int LoadSetupPressed(NSMControl* control, void*, int32_t, int32_t, float)
{
    MarkProjectChanged(GetControlProject(control));
    return 1;
}

int ResetPeaksPressed(NSMControl* control, void*, int32_t, int32_t, float)
{
    ResetProjectMeters(GetControlProject(control), true);
    return 1;
}

int ClipChanged(NSMControl* control, void*, int32_t track, int32_t, float)
{
    // The button does not stay down: its state returns to 0 before the redraw, so it is painted
    // released.
    control->stateValue = 0;
    ClearTrackClip(GetControlProject(control), track);
    NSMRedrawControl(control);
    return 1;
}

} // namespace

void SetupShowAuxFxButton(NSMControl* button)
{
    // The button starts pressed, meaning shown; its handler runs only on a later change.
    button->stateValue = 1;
    button->onValue = ShowAuxFxChanged;
}

void SetupCloseButton(NSMControl* button) { button->onValue = ClosePressed; }

void SetupLoadSetupButton(NSMControl* button) { button->onValue = LoadSetupPressed; }

void SetupShowTracksButton(NSMControl* button)
{
    button->stateValue = 1;
    button->onValue = ShowTracksChanged;
}

void SetupPeakResetControl(NSMControl* control) { control->onPress = ResetPeaksPressed; }

void SetupMeterControl(NSMControl* meter)
{
    // The reset sits on onPress, not onValue, so a meter needs no value of its own to react to a
    // click.
    SetupPeakResetControl(meter);
    meter->onPaint = PaintMeterControl;
}

void SetupClipButton(NSMControl* button) { button->onValue = ClipChanged; }
