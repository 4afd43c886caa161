/*
 * Builds an effect window's title and puts it on the window. SetEffectDialogTitle reads the
 * present title, ComposeEffectDialogTitle cuts off what an earlier call appended for the same
 * caption, and the caption is added again with the present track or object text. Repeated calls
 * therefore refresh the title instead of making it longer.
 */
#include "audiofx/EffectDialogTitle.h"

#include "audio/MixHooks.h"
#include "audiofx/ObjectEffectRendering.h"
#include "platform/user/Window.h"
#include "listeners/MixerServices.h"

#include <string>

namespace {

// " <n>", or the mixer's " <number> "<name>"" when the mixer has the track.
std::string TrackText(int contextKind, int32_t trackIndex)
{
    if ((contextKind != EFFECT_CONTEXT_TRACK && contextKind != EFFECT_CONTEXT_SIDE_CHAIN) || trackIndex < 0)
        return {};
    // The index counts from 0 and the text from 1: index 4 gives " 5". If the mixer answers with
    // number 7 and name Drums, the text becomes " 8 "Drums"" instead.
    std::string text = std::string(" ") + std::to_string(trackIndex + 1);
    int32_t number = 0;
    char name[256] = {};
    if (GetMixerServices().GetMixerTrack(trackIndex, &number, name, int(sizeof name)))
        text = std::string(" ") + std::to_string(number + 1) + " \"" + name + "\"";
    if (contextKind == EFFECT_CONTEXT_SIDE_CHAIN)
        text += "  Side Chain";
    return text;
}

} // namespace

std::string ComposeEffectDialogTitle(const std::string& current, int contextKind, int32_t trackIndex,
                                     const CAudioEffect* effect, const char* caption)
{
    std::string objectText;
    if (contextKind == EFFECT_CONTEXT_OBJECT)
        FindObjectWithEffect(effect, nullptr, &objectText);
    const std::string trackText = TrackText(contextKind, trackIndex);
    if (!caption || !*caption)
        return current;
    if (contextKind == EFFECT_CONTEXT_CAPTION_ONLY)
        return caption;
    // A title set before for this caption is replaced, not extended.
    std::string title = current;
    // With caption Reverb and track index 4, "Song - Reverb 3" is cut to "Song" and becomes "Song
    // - Reverb 5" when the mixer has no such track.
    const std::string tail = std::string(" - ") + caption;
    if (const size_t at = title.find(tail); at != std::string::npos)
        title.erase(at);
    title += tail + trackText;
    if (!objectText.empty())
        title += " " + objectText;
    return title;
}

void SetEffectDialogTitle(HWND window, int contextKind, int32_t trackIndex, const CAudioEffect* effect,
                          const char* caption)
{
    if (!window || !caption || !*caption)
        return;
    // The extra character is room for the terminator; the resize below drops it again, so the
    // search and the appended text work on the title alone.
    std::string current(static_cast<size_t>(GetWindowTextLength(window)) + 1, '\0');
    current.resize(static_cast<size_t>(GetWindowText(window, current.data(), int(current.size()))));
    SetWindowText(window, ComposeEffectDialogTitle(current, contextKind, trackIndex, effect, caption).c_str());
}
