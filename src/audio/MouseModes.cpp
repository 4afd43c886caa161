#include "audio/MouseModes.h"

#include "audio/MixHooks.h"

uint32_t g_MouseModeFlags = 0x402;

namespace {

struct MouseModeRow {
    int command;
    uint32_t flags;
};
constexpr MouseModeRow kMouseModes[] = {
    {482, 0x402}, {483, 0x2}, {484, 0x4}, {485, 0x4002}, {486, 0x2002}, {487, 0x8002},
};

int32_t ArrangementMode(ProjektInfo* project)
{
    return Call(GetMixSettingsServices().GetArrangementModeSetting, 1, project);
}

} // namespace

uint32_t MouseModeForCommand(int command)
{
    for (const MouseModeRow& row : kMouseModes)
        if (row.command == command)
            return row.flags;
    return 0x40000;
}

int CommandForMouseMode(uint32_t flags)
{
    for (const MouseModeRow& row : kMouseModes)
        if (row.flags == flags)
            return row.command;
    return 488;
}

bool IsMouseModeFlagSet(uint32_t flag, ProjektInfo* project)
{
    uint32_t word = g_MouseModeFlags;
    if (project && ArrangementMode(project) == 0)
        word &= ~0x400u;
    return (word & flag) != 0;
}

bool IsCurrentMouseModeCommand(int command, ProjektInfo* project)
{
    if (command == 482 && project && ArrangementMode(project) == 0)
        return false;
    return command == CommandForMouseMode(g_MouseModeFlags);
}
