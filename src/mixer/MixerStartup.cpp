#include "mixer/MixerStartup.h"

#include "mixer/MixerLayout.h"
#include "mixer/MixerSkinFolder.h"
#include "mixer/MixerState.h"
#include "mixer/MixerWindowEntry.h"

#include "core/TextFormat.h"
#include "shell/SaveSampleBase.h"

void MixerInit()
{
    InitMixerState();
    MixerState& state = GetMixerState();
    ResetMixerLayout(GetMixerLayout(), state.rememberedStripCount);

    MixerWindowEntry& console = GetMixerConsoleEntry();
    InitMixerWindowEntry(&console, kMixerConsoleKey);
    StrCopySafe(console.skinFolder, GetMixerSkinFolder(SaveSampleBase.MixerSkin).c_str(), sizeof console.skinFolder);
    RegisterMixerWindowEntry(&console);
}

void MixerExit()
{
    UnregisterAllMixerWindowEntries();
    FreeMixerState();
}
