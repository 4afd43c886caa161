// Services of the effect pages and video effect dialogs (not built yet) for the layers below. Each entry is
// filled by its provider at start-up; an empty entry gives the answer declared with it.
#pragma once

#include "core/ServiceCall.h"
#include "model/records/ModelRecords.h"

#include <functional>

class CVideoEffects;

struct EffectPageServices : ServiceTableBase {
    static constexpr ServiceProvider kProvider{"EffectPageServices", 20, "effect pages and video effect dialogs"};

    // The effect selection dialog: which of the object's video effects to
    // take; false when cancelled (empty: every effect of the object).
    // Empty: No selection dialog: the caller takes every effect.
    SERVICE(SelectObjectEffects, bool(PlayListEntry* object, CVideoEffects* chosen), true);
    // The save of the object's effects with the effects the user chooses:
    // the object carries only those while the save runs and all of its own
    // again after it; false when cancelled or not saved.
    // Empty: No selection dialog: the save takes every effect.
    SERVICE(SaveWithSelectedEffects, bool(PlayListEntry* object, const std::function<bool()>& save),
            [](PlayListEntry*, const std::function<bool()>& save) { return save && save(); });

    // Empty: No effect-page message hub is made.
    SERVICE(CreateEffectPageHub, void*(), nullptr);

    // Empty: No message hub to destroy.
    SERVICE(DestroyEffectPageHub, void(void* hub));

    // Empty: The option stays as it is.
    SERVICE(ToggleInterlaceInterpolation, void(ProjektInfo* project));

    // Empty: The filter stays as it is.
    SERVICE(ToggleAntiFlickerFilter, void(ProjektInfo* project));

    // Empty: The stabilisation stays as it is.
    SERVICE(ToggleCropEdgeStabilisation, void(ProjektInfo* project));

    // The object becomes one frame from the play position on, repeated up to its end.
    // Empty: The object stays as it is.
    SERVICE(LoopFrameOfCurrentObject, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No movie effects dialog opens.
    SERVICE(OpenMovieEffectsDialog, void(ProjektInfo* project, PlayListEntry* object, int page));

    // Empty: The object keeps its motion.
    SERVICE(ApplyMotionEffect, void(PlayListEntry* object, int number));

    // Empty: No video cleaning dialog opens.
    SERVICE(OpenVideoCleaningDialog, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No dynamic-effects dialog opens.
    SERVICE(OpenDynamicFxDialogFor, void(PlayListEntry* object));

    // Object event follow-ups.
    // Empty: No dynamic-effects dialog to close.
    SERVICE(CloseDynamicFxDialogFor, void(ProjektInfo* project, PlayListEntry* object));

    // Empty: No dynamic-effects dialog to reopen.
    SERVICE(ReopenDynamicFxDialogFor, void(PlayListEntry* object));

    // The dynamic-effects dialog is open (for the object, when one is given)
    // and not busy playing.
    // Empty: No dynamic-effects dialog is open.
    SERVICE(IsDynamicFxDialogIdle, bool(PlayListEntry* object), false);

    // The object dialog open over the arrangement's window (the dynamic-effects
    // dialog) comes back: restored when minimised, and on top.
    // Empty: No object dialog is open.
    SERVICE(RaiseObjectDialogOf, void(ProjektInfo* project));
};

inline EffectPageServices& GetEffectPageServices() { return ServiceTable<EffectPageServices>(); }
