/*
 * Builds a mixer's control tree and copies a project's mix values into it. The builders read the
 * global layout record, whose widths put head, strip area and master side by side. BuildTrackStrip
 * looks the strip area up in the tree, so BuildMixerStripArea has to run first. Controls are found
 * again by id, track and sub-index, which is how the update functions reach them.
 * MixerRefreshStates rewrites mark bits in the project before it shows them, and
 * MixerRebuildProject adds the full update of each track while holding the change count still.
 */
#include "mixer/MixerStrips.h"

#include "mixer/MixerHeadControls.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerMasterChain.h"
#include "mixer/MixerMasterControls.h"
#include "mixer/MixerProjects.h"
#include "mixer/MixerScrolling.h"
#include "mixer/MixerTrackChain.h"
#include "mixer/MixerTrackControls.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"
#include "mixer/NSMPlacement.h"
#include "mixer/NSMValue.h"
#include "mixer/ProjectMixer.h"

#include "audio/FilterGraph.h"
#include "audio/MixerChannel.h"
#include "listeners/ViewServices.h"
#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr COLORREF kValueFieldColour = 0xFAFAFA;
// Track flags the refresh sets on every track and the one it clears.
constexpr uint32_t kTrackRefreshedBits = 0x200000 | 0x800000 | 0x2000000;
constexpr uint32_t kTrackRefreshCleared = 0x400000;
constexpr uint32_t kMasterRefreshed = 0x800000;

// The sizes a control has before a skin places it.
struct DefaultBox {
    int32_t x, y, width, height;
};
// A button of 16 by 16 at -100 ends at -84, left of and above the origin, so it stays out of sight
// until a skin places it.
constexpr DefaultBox kButtonBox{-100, -100, 16, 16};
constexpr DefaultBox kFaderBox{20, 100, 24, 139};
constexpr DefaultBox kKnobBox{17, 60, 32, 32};
constexpr DefaultBox kAuxKnobBox{17, 20, 32, 32};
constexpr DefaultBox kMeterBox{50, 100, 8, 100};

// The row is stored negated: kRowMain (3) becomes visual group -3. Buttons also get the
// parent-background style here, whatever style the caller adds later.
NSMControl* Make(NSMControl* group, int32_t type, DefaultBox box, int32_t id, int32_t track, int32_t subIndex, int row)
{
    NSMControl* control = NSMCreateControl(group, type, box.x, box.y, box.width, box.height);
    NSMSetControlId(control, id, track, subIndex);
    NSMSetVisualGroup(control, -row);
    if (type == kControlButton)
        control->style |= kStyleParentBackground;
    return control;
}

// Behaviour and style are added to the bits the control already has, so 0 means "leave the
// defaults". Taking a default bit away needs a step of its own, as MakePluginSlotMenu does.
NSMControl* MakeButton(NSMControl* group, int32_t id, int32_t track, int32_t subIndex, int row, uint32_t behaviour = 0,
                       uint32_t style = 0)
{
    NSMControl* button = Make(group, kControlButton, kButtonBox, id, track, subIndex, row);
    button->button.behaviour |= behaviour;
    button->style |= style;
    return button;
}

// A plug-in slot's menu button: momentary, switching on the press.
NSMControl* MakePluginSlotMenu(NSMControl* group, int32_t id, int32_t track, int32_t slot)
{
    NSMControl* menu = MakeButton(group, id, track, slot, kRowAux, kButtonMomentary);
    menu->button.behaviour &= ~kButtonOnRelease;
    return menu;
}

// The background of a section: the skin's newer file first, then the older one.
void SetSectionBackground(NSMControl* section, const char* preferred, const char* fallback)
{
    // The list belongs to the root that section->window leads to, so the section must already have
    // been created in its tree. Whatever the second lookup gives is stored, null included.
    NSMBitmapList* list = &section->window->root.bitmaps;
    NSMBitmap* bitmap = NSMFindOrLoadBitmap(list, preferred, 0);
    if (!bitmap)
        bitmap = NSMFindOrLoadBitmap(list, fallback, 0);
    section->bitmaps[0] = bitmap;
}

// Sections start at the top edge and belong to no track. The caller works out x so that each one
// begins where its neighbour ends.
NSMControl* MakeSection(NSMControl* root, int32_t type, int32_t id, int32_t x, int32_t width, int32_t height)
{
    NSMControl* section = NSMCreateControl(root, type, x, 0, width, height);
    NSMSetControlId(section, id, kNoTrack, 0);
    return section;
}

// Eight times trackWidth with kLayoutTracksSingle, else four times: a trackWidth of 60 in the
// first case and of 120 in the second both give 480. The master's left edge and the scroll
// controls are derived from this too, so a change here moves them all.
int32_t StripAreaWidth(const MixerLayout& layout)
{
    return layout.trackWidth * ((layout.optionsB & kLayoutTracksSingle) ? 8 : 4);
}

void RefreshTrackBits(ProjektInfo* project)
{
    // The first index without an arrangement track ends the loop. A track without a mix record is
    // passed over, and the flag bits outside the two masks keep their values.
    for (int32_t i = 0; GetArrangementTrack(project, i); ++i)
        if (MixTrack* mix = GetMixTrackPtr(project, i))
            mix->mt_Flags = (mix->mt_Flags | kTrackRefreshedBits) & ~kTrackRefreshCleared;
}

// Whether a chain holds an effect that is not muted: an empty chain, or one
// whose effects are all muted, returns nothing but the dry send.
bool HoldsActiveEffect(void* graph)
{
    auto* chain = static_cast<FilterGraph*>(graph);
    // Testing chain in the condition makes a null graph answer false.
    for (int32_t i = 0; chain && i < chain->PluginCount(); ++i)
        if (chain->Plugin(i)->state != PLUGIN_MUTED)
            return true;
    return false;
}

// A bus chain (or its internal effect) marks the master flags present and,
// holding an active effect, active. The bus plays its chain, or without one
// its internal effect unless that is held.
void RefreshBusMarks(MixSettings* settings)
{
    struct Bus {
        uint32_t internal, held, present, active;
    };
    static constexpr Bus buses[2] = {{MIX_BUS0_REVERB, MIX_BUS0_REVERB_HELD, MIX_SEND0_ON, MIX_RETURN0_ON},
                                     {MIX_BUS1_REVERB, MIX_BUS1_REVERB_HELD, MIX_SEND1_ON, MIX_RETURN1_ON}};
    for (int i = 0; i < 2; ++i) {
        const Bus& bus = buses[i];
        void* chain = settings->busChain[i];
        const bool internal = settings->flags & bus.internal;
        // A chain alone decides when there is one; the internal effect is then not asked. A chain
        // with two muted plug-ins leaves the bus present but not active, even with the internal
        // effect on and not held. Without a chain, an internal effect that is on and held gives
        // the same result, and one not held gives present and active.
        const bool active = chain ? HoldsActiveEffect(chain) : internal && !(settings->flags & bus.held);
        // Both marks are cleared first, so a bus that has lost its chain and has no internal
        // effect ends with neither.
        settings->flags &= ~(bus.present | bus.active);
        if (chain || internal)
            settings->flags |= bus.present | (active ? bus.active : 0);
    }
    settings->flags |= kMasterRefreshed;
}

} // namespace

void BuildMixerHead(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* head = MakeSection(root, kControlSectionGroup, kHeadSection, 0, layout.headWidth, layout.mixerHeight);
    SetSectionBackground(head, "ms_left1.bmp", "ms_left.bmp");
    SetupShowAuxFxButton(MakeButton(head, kShowAuxFxButtonId, kNoTrack, 0, kRowMain));
    SetupShowTracksButton(MakeButton(head, kShowTracksButtonId, kNoTrack, 0, kRowMain));
    for (const int32_t id : {kOsciButtonId, kLoadSetupButtonId, kSaveSetupButtonId, kHelpButtonId}) {
        // The oscilloscope button alone is not momentary: it keeps its state, so it can start
        // switched on from the console entry's option below.
        NSMControl* button = MakeButton(head, id, kNoTrack, 0, kRowMain, id == kOsciButtonId ? 0 : kButtonMomentary);
        if (id == kLoadSetupButtonId)
            SetupLoadSetupButton(button);
        if (id == kOsciButtonId && (GetMixerConsoleEntry().options & kEntryShowOsciState))
            button->stateValue = 1;
    }
}

NSMControl* BuildMixerStripArea(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* area = MakeSection(root, kControlStripArea, kStripAreaId, layout.headWidth, StripAreaWidth(layout),
                                   layout.trackHeight);
    SetSectionBackground(area, "ms_track1.bmp", "ms_track.bmp");
    // BuildTrackStrip counts up from this zero, so running this after strips exist would lose
    // their count.
    root->root.stripCount = 0;
    root->root.visibleStrips = 8;
    return area;
}

// The caller supplies the strip's memory, which is initialised in place, while the controls inside
// it are created. Without a strip area the function returns before touching the strip, which then
// stays uninitialised and uncounted.
void BuildTrackStrip(NSMControl* root, NSMControl* strip, int32_t track)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* area = NSMFindControl(root, kStripAreaId, -1, -1);
    if (!area)
        return;
    // Every strip begins at the area's own left and top, whatever its track, so nothing here
    // spreads the strips side by side.
    NSMInitControl(strip, kControlTrackStrip, area->left, area->top, layout.trackWidth, layout.trackHeight);
    NSMSetControlId(strip, 704, track, 0);
    NSMAddTrackStrip(area, strip);
    // The strip shares the area's bitmap pointer instead of loading one, so the area's background
    // has to be set before any strip is built.
    strip->bitmaps[0] = area->bitmaps[0];

    // Both meters have the same id, track and box; only the sub-index, 0 or 1, tells the channels
    // apart.
    for (int32_t channel = 0; channel < 2; ++channel)
        SetupMeterControl(Make(strip, kControlMeter, kMeterBox, kTrackPeakmeterId, track, channel, kRowMain));
    if (layout.optionsB & kLayoutHasClipButton)
        SetupClipButton(MakeButton(strip, kClipButtonId, track, 0, kRowMain));
    if (layout.optionsB & kLayoutHasPeakmeterType)
        SetupPeakResetControl(MakeButton(strip, kPeakmeterTypeButtonId, track, 0, kRowMain));
    NSMControl* fader = Make(strip, kControlFader, kFaderBox, kVolumeFaderId, track, 0, kRowMain);
    SetupVolumeFader(fader);
    NSMSetValueBox(fader, -25, 0, 25, kValueFieldColour);
    NSMControl* pan = Make(strip, kControlKnob, kKnobBox, kPanKnobId, track, 0, kRowPan);
    SetupPanKnob(pan);
    NSMSetValueBox(pan, 35, 0, 19, kValueFieldColour);
    // At least one aux knob is made, even for a visibleAuxes of 0. The plug-in slot loop further
    // down has no such floor and makes none for 0.
    for (int32_t send = 0; send < std::max(1, layout.visibleAuxes); ++send) {
        NSMControl* aux = Make(strip, kControlKnob, kAuxKnobBox, kAuxKnobId, track, send, kRowFx);
        SetupAuxKnob(aux);
        NSMSetValueBox(aux, 35, 0, 19, kValueFieldColour);
    }
    SetupDirxButton(MakeButton(strip, kDirxButtonId, track, 0, kRowFx, 0, kStyleLabelCentred | kStyleSmallFont));
    SetupDirxSelButton(MakeButton(strip, kDirxSelButtonId, track, 0, kRowFx, kButtonMomentary));
    SetupMuteButton(MakeButton(strip, kMuteButtonId, track, 0, kRowMain));
    SetupSoloButton(MakeButton(strip, kSoloButtonId, track, 0, kRowMain));
    NSMControl* info = MakeButton(strip, kTrackInfoButtonId, track, 0, kRowMain, kButtonMomentary);
    SetupTrackNumberButton(info);
    // Starts empty; MixerUpdateTrack writes the number later, cut to the same seven characters.
    NSMSetControlText(info, "", 7, 2);
    info->style |= kStyleLabelCentred;
    info->state |= kStateColourReplace;
    for (int32_t slot = 0; slot < layout.visibleTrackPluginSlots; ++slot) {
        MakeButton(strip, kTrackPluginSlotId, track, slot, kRowAux, kButtonMouseKeepsState);
        MakePluginSlotMenu(strip, kTrackPluginSlotMenuId, track, slot);
    }

    // Counted only here, so the early return above leaves stripCount as it was.
    ++root->root.stripCount;
    strip->state |= kStateEnabled;
}

// The section starts where the strip area ends: with a headWidth of 100 and a trackWidth of 60
// under kLayoutTracksSingle, at 100 + 8 * 60 = 580. Its controls carry kNoTrack, so those that
// share an id are told apart by sub-index alone: the bus, fader, channel, slot or mode.
void BuildMixerMaster(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    NSMControl* master = MakeSection(root, kControlSectionGroup, kMasterSection,
                                     layout.headWidth + StripAreaWidth(layout), layout.masterWidth, layout.mixerHeight);
    SetSectionBackground(master, "ms_master1.bmp", "ms_master.bmp");
    constexpr uint32_t centredSmall = kStyleLabelCentred | kStyleSmallFont;
    for (int32_t bus = 0; bus < 2; ++bus) {
        SetupMasterAuxKnob(Make(master, kControlKnob, kKnobBox, kMasterAuxKnobId, kNoTrack, bus, kRowFx));
        NSMControl* chain = MakeButton(master, kMasterAuxDirxButtonId, kNoTrack, bus, kRowFx, 0, centredSmall);
        // The chain button must exist before the next call, which takes it together with the menu
        // button made in its argument.
        SetupMasterAuxChainButton(chain);
        SetupMasterAuxChainMenus(
            chain, MakeButton(master, kMasterAuxDirxSelButtonId, kNoTrack, bus, kRowFx, kButtonMomentary));
        MakeButton(master, kMasterAuxExtButtonId, kNoTrack, bus, kRowFx, kButtonMouseKeepsState);
    }
    MakeButton(master, kAudioFxPageId, kNoTrack, 0, kRowFx, kButtonMomentary);
    MakeButton(master, kAudioFxPage2Id, kNoTrack, 0, kRowFx, kButtonMomentary);
    SetupMasterLinkButton(MakeButton(master, kMasterLinkButtonId, kNoTrack, 0, kRowMain));
    for (int32_t i = 0; i < 2; ++i) {
        NSMControl* fader = Make(master, kControlFader, kFaderBox, kMasterFaderId, kNoTrack, i, kRowMain);
        SetupMasterFader(fader);
        // Both faders start in the same kFaderBox; the first argument puts their value boxes at
        // different offsets, -25 for fader 0 and 10 for fader 1.
        NSMSetValueBox(fader, i == 0 ? -25 : 10, 0, 25, kValueFieldColour);
    }
    for (int32_t channel = 0; channel < 2; ++channel)
        SetupMeterControl(Make(master, kControlMeter, kMeterBox, kMasterPeakmeterId, kNoTrack, channel, kRowMain));
    for (int32_t channel = 0; channel < 2; ++channel)
        Make(master, kControlPicture, kButtonBox, kPeakDisplayId, kNoTrack, channel, kRowMain);
    SetupMasterDirxButton(MakeButton(master, kMasterDirxButtonId, kNoTrack, 0, kRowMain, 0, centredSmall));
    SetupMasterDirxSelButton(MakeButton(master, kMasterDirxSelButtonId, kNoTrack, 0, kRowMain, kButtonMomentary));
    MakeButton(master, kMasterInfoButtonId, kNoTrack, 0, kRowMain, kButtonMomentary, centredSmall);
    for (int32_t slot = 0; slot < layout.visibleMasterPluginSlots; ++slot) {
        SetupMasterPluginSlot(MakeButton(master, kMasterPluginSlotId, kNoTrack, slot, kRowAux, kButtonMouseKeepsState));
        SetupMasterPluginSlotMenu(MakePluginSlotMenu(master, kMasterPluginSlotMenuId, kNoTrack, slot));
    }
    // The mouse leaves the state of these indicators alone. MixerRefreshStates sets the EQ, solo
    // and mute ones from the project, but not the automation one.
    for (const int32_t id : {kEqOnIndicatorId, kAnySoloIndicatorId, kAnyMuteIndicatorId, kAutomationMovedIndicatorId})
        MakeButton(master, id, kNoTrack, 0, kRowMain, kButtonMouseKeepsState);
    // The sub-index is the mode itself, which MixerRefreshStates compares with pi_ShiftBits.
    for (int32_t mode = 0; mode < 3; ++mode)
        MakeButton(master, kShiftModeIndicatorId, kNoTrack, mode, kRowMain, kButtonMouseKeepsState);
    SetupCloseButton(MakeButton(master, kCloseButtonId, kNoTrack, 0, kRowMain, kButtonMomentary));
    SetupStereoResetButton(MakeButton(master, kStereoResetButtonId, kNoTrack, 0, kRowMain, kButtonMomentary));
}

// The row lies directly below the strip area and spans its width. With a headWidth of 100 and an
// area of 480, the back button starts at 100, the bar runs from 116 for 448 to 564, and the
// forward button fills 564 to 580.
void BuildMixerScrollControls(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    const int32_t left = layout.headWidth;
    const int32_t width = StripAreaWidth(layout);
    const int32_t top = layout.trackHeight;
    for (int32_t instance = 0; instance < 2; ++instance) {
        NSMControl* back = NSMCreateControl(root, kControlButton, left, top, 16, 16);
        InitScrollLeftButton(back, instance);
        // One scroll bar serves both button pairs, so only the first pass makes it.
        if (instance == 0) {
            NSMControl* bar = NSMCreateControl(root, kControlScrollbar, left + 16, top, width - 32, 16);
            InitScrollBar(bar);
        }
        NSMControl* forward = NSMCreateControl(root, kControlButton, left + width - 16, top, 16, 16);
        InitScrollRightButton(forward, instance);
        // The second pair waits for a skin that places it.
        if (instance == 1) {
            back->state &= ~kStateVisible;
            forward->state &= ~kStateVisible;
        }
    }
}

void BuildMixerDragBar(NSMControl* root)
{
    const MixerLayout& layout = GetMixerLayout();
    // The width runs far past the right edge, so a window widened beyond mixerWidth is still
    // covered.
    NSMControl* bar = NSMCreateControl(root, kControlDragBar, 0, 0, 200 * layout.mixerWidth, layout.mixerHeight);
    NSMSetControlId(bar, kDragBarId, kNoTrack, 1);
}

void MixerUpdateTrack(ProjektInfo* project, int32_t track, int32_t key, uint32_t flags)
{
    NSMControl* root = GetProjectMixerRoot(project, key);
    // The arrangement is asked first, so an index without a track gives a null mix and the call
    // does nothing. The same holds when the project has no mixer for the key.
    MixTrack* mix = GetArrangementTrack(project, track) ? GetMixTrackPtr(project, track) : nullptr;
    if (!root || !mix)
        return;
    // Any one of these four flags updates the track's controls as a whole, since the flags are not
    // passed on.
    if (flags & (kUpdateVolume | kUpdatePan | kUpdateAuxSends | kUpdateEqGains))
        MixerUpdateTrackControls(project, track, root);
    if (flags & kUpdateTrackNumber) {
        // Twelve bytes hold any 32-bit number with its sign and terminator. Numbers shown count
        // from one: track 0 gives "1".
        char number[12];
        std::snprintf(number, sizeof number, "%d", track + 1);
        number[7] = '\0'; // the caption holds at most seven characters
        // Either button may be absent from the tree and is then skipped.
        for (const int32_t id : {kTrackInfoButtonId, kTrackInfo2ButtonId})
            if (NSMControl* button = NSMFindControl(root, id, track, -1))
                NSMUpdateControlText(button, number, -1);
    }
    if (flags & kUpdatePluginSlots)
        ShowChainInSlots(root, kTrackPluginSlotId, track, static_cast<FilterGraph*>(mix->mt_Chain));
    // Only odd indices are handled: tracks 0 and 1 share the button at index 1, tracks 2 and 3 the
    // one at index 3. The linked flag is read from the odd track's own record.
    if ((flags & kUpdateLinkButton) && track % 2 == 1)
        NSMSetWindowValueById(root, kTrackLinkButtonId, track, -1, (mix->mt_Flags & kTrackMixLinked) ? 1.0 : 0.0, 0);
}

void MixerRefreshStates(ProjektInfo* project)
{
    NSMControl* root = GetProjectMixerRoot(project, kAnyMixerKey);
    MixSettings* settings = GetMixSettingsOf(project, 0);
    if (!root || !settings)
        return;
    // These three calls bring the marks in the project up to date, and the code below reads them.
    // Moved further down, they would leave the buttons showing the marks of the previous refresh.
    MixerRefreshAudibleStates(project);
    RefreshTrackBits(project);
    RefreshBusMarks(settings);
    bool anySolo = false, anyMute = false;
    for (int32_t i = 0; GetArrangementTrack(project, i); ++i) {
        MixerUpdateTrack(project, i, kAnyMixerKey, kUpdateLinkButton);
        MixerUpdateTrackControls(project, i, root);
        MixerUpdateTrackInfo(project, i, root);
        const uint32_t trackFlags = GetMixTrackPtr(project, i)->mt_Flags;
        // One soloed or muted track is enough, and later tracks cannot clear the result. A project
        // without tracks leaves both indicators off.
        anySolo = anySolo || (trackFlags & kTrackMixSoloed);
        anyMute = anyMute || (trackFlags & kTrackMixMuted);
    }
    NSMSetWindowValueById(root, kAnySoloIndicatorId, kNoTrack, -1, anySolo ? 1.0 : 0.0, 0);
    NSMSetWindowValueById(root, kAnyMuteIndicatorId, kNoTrack, -1, anyMute ? 1.0 : 0.0, 0);
    // At most one of the three is lit: a pi_ShiftBits of 1 switches instance 1 on and 0 and 2 off,
    // while a value outside 0 to 2 switches them all off.
    for (int32_t mode = 0; mode < 3; ++mode)
        NSMSetWindowValueById(root, kShiftModeIndicatorId, kNoTrack, mode, project->pi_ShiftBits == mode ? 1.0 : 0.0,
                              0);
    for (int32_t bus = 0; bus < 2; ++bus)
        NSMSetWindowValueById(root, kMasterAuxExtButtonId, kNoTrack, bus,
                              (settings->flags & (bus == 0 ? MIX_AUX0_EXTERNAL : MIX_AUX1_EXTERNAL)) ? 1.0 : 0.0, 0);
    // Off only when the EQ is bypassed and the layout lacks kLayoutEqBypassSwitch. With that
    // option the indicator stays on even during a bypass.
    const bool eqOn = !(settings->flags & MIX_EQ_BYPASSED) || (GetMixerLayout().optionsB & kLayoutEqBypassSwitch);
    NSMSetWindowValueById(root, kEqOnIndicatorId, kNoTrack, -1, eqOn ? 1.0 : 0.0, 0);
    NSMSetWindowValueById(root, kMasterLinkButtonId, kNoTrack, -1,
                          (settings->flags & MIX_MASTER_FADERS_LINKED) ? 1.0 : 0.0, 0);
    NSMSetWindowValueById(root, kMasterDirxButtonId, kNoTrack, -1,
                          (settings->flags & MIX_MASTER_PLUGINS_ON) ? 1.0 : 0.0, 0);
    MixerUpdateMasterSlots(project, root);
    MixerUpdateMasterAuxCaptions(project, root);
    // Shows the active mark that RefreshBusMarks has just set, not the present one: a bus whose
    // chain holds only muted effects reads 0 here.
    for (int bus = 0; bus < 2; ++bus)
        NSMSetWindowValueById(root, kMasterAuxDirxButtonId, kNoTrack, bus,
                              (settings->flags & (bus == 0 ? MIX_RETURN0_ON : MIX_RETURN1_ON)) ? 1.0 : 0.0, 0);
}

void MixerRebuildProject(ProjektInfo* project)
{
    if (!GetProjectMixerRoot(project, kAnyMixerKey))
        return;
    // Saved before any update runs and put back after the last one, so a count of 3 is still 3
    // afterwards, whatever the updates did to it. A project without a mixer has already returned
    // by now.
    const int32_t changes = project->pi_ChangeCount;
    MixerRefreshStates(project);
    // The refresh above leaves out the track numbers and the track plug-in slots; this pass with
    // all flags set fills them in.
    for (int32_t i = 0; GetArrangementTrack(project, i); ++i)
        MixerUpdateTrack(project, i, kAnyMixerKey, kUpdateEverything);
    MixerUpdateMasterFaders(project);
    project->pi_ChangeCount = changes;
    // Runs after the count is back in place, so the services called here find a project whose
    // count is 0. A project that already had changes skips this.
    if (changes == 0)
        GetViewServices().RefreshProjectInfoTexts(project);
}
