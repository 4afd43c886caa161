/*
 * Brings the console's shared parts up in order of need and takes them down again. The console
 * entry is filled completely before it is registered, and the bitmap list gets the entry's skin
 * folder before the knob strips are fetched. On exit the meter feed stops before the window
 * entries go, and the pens and fonts go last.
 */
#include "mixer/MixerStartup.h"

#include "mixer/MixerInfoText.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerMeters.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerState.h"
#include "mixer/MixerValueEntry.h"
#include "mixer/MixerWindow.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/ProjectMixer.h"
#include "mixer/NSMBitmap.h"

#include "core/TextFormat.h"
#include "shell/SaveSampleBase.h"

void MixerInit()
{
    InitMixerState();
    MixerState& state = GetMixerState();
    // Stored after InitMixerState, which overwrites the whole record, and before the layout reset,
    // which takes this count.
    state.rememberedStripCount = SaveSampleBase.MixerVisibleStrips;
    ResetMixerLayout(GetMixerLayout(), state.rememberedStripCount);

    MixerWindowEntry& console = GetMixerConsoleEntry();
    InitMixerWindowEntry(&console, kMixerConsoleKey);
    console.infoText = &BuildControlInfoText;
    console.destroy = &RememberMixerPlacement;
    console.size = &ResizeMixerConsole;
    console.keyDown = &MixerKeyDown;
    StrCopySafe(console.skinFolder, GetMixerSkinFolder(SaveSampleBase.MixerSkin).c_str(), sizeof console.skinFolder);
    RegisterMixerWindowEntry(&console);
    RegisterMixerWindowClass(false);
    RegisterMixerWindowClass(true);
    RegisterMixerEditClass();
    StartMeterFeed();

    NSMInitBitmapList(&GetSkinBitmapList(), console.skinFolder);
    static const char* const knobFiles[kKnobBitmapSlots] = {
        nullptr, "knob_pan.bmp", "knob_equ.bmp", "knob_dyn.bmp", "knob_del.bmp", "knob_aux.bmp", "knob_eqd.bmp"};
    for (int tag = 1; tag < kKnobBitmapSlots; ++tag)
        state.knobBitmaps[tag] = NSMGetSkinBitmap(knobFiles[tag], tag);
}

void MixerExit()
{
    StopMeterFeed();
    UnregisterAllMixerWindowEntries();
    ReleaseEndedValueEntry();
    NSMFreeBitmapList(&GetSkinBitmapList());
    // Cleared so that no knob pointer outlives the list freed above.
    for (NSMBitmap*& knob : GetMixerState().knobBitmaps)
        knob = nullptr;
    FreeMixerState();
}
