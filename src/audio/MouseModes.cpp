/*
 * Keeps one program-wide flag word for the active mouse mode and translates between it and the
 * menu commands through a single table. Queries can take a project, whose arrangement mode setting
 * of 0 hides bit 0x400 and the Intelli command; the stored word itself stays as it is.
 */
#include "audio/MouseModes.h"

#include "audio/MixHooks.h"
#include "listeners/ModelServices.h"

namespace {

uint32_t g_MouseModeWord = DEFAULT_MOUSE_MODE_WORD;

struct MouseMode {
    UINT command;
    uint32_t word;
};
constexpr MouseMode kMouseModes[] = {
    {MOUSE_MODE_INTELLI, 0x402},  {MOUSE_MODE_OBJECT, 0x002},   {MOUSE_MODE_RUBBER, 0x004},
    {MOUSE_MODE_STRETCH, 0x4002}, {MOUSE_MODE_PREVIEW, 0x2002}, {MOUSE_MODE_SCRUBB, 0x8002},
};
constexpr uint32_t kContextWord = 0x40000;

bool LinkedModeOff(const ProjektInfo* project)
{
    return project && GetModelServices().GetArrangementModeSetting(project) == 0;
}

} // namespace

uint32_t GetMouseModeWord() { return g_MouseModeWord; }
void SetMouseModeWord(uint32_t word) { g_MouseModeWord = word; }

uint32_t MouseModeForCommand(UINT command)
{
    for (const MouseMode& m : kMouseModes)
        if (m.command == command)
            return m.word;
    return kContextWord;
}

UINT CommandForMouseMode(uint32_t word)
{
    for (const MouseMode& m : kMouseModes)
        if (m.word == word)
            return m.command;
    return MOUSE_MODE_CONTEXT;
}

bool IsMouseModeFlagSet(uint32_t flag, const ProjektInfo* project)
{
    uint32_t word = g_MouseModeWord;
    if (LinkedModeOff(project))
        word &= ~0x400u;
    return (word & flag) != 0;
}

bool IsCurrentMouseModeCommand(UINT command, const ProjektInfo* project)
{
    // With word 0x402 and the setting at 0 no command counts as current: Intelli is refused here,
    // and Object needs exactly 0x002.
    if (command == MOUSE_MODE_INTELLI && LinkedModeOff(project))
        return false;
    return command == CommandForMouseMode(g_MouseModeWord);
}
