/*
 * Maps motion values to the editor's choices and back through one table, and decides whether an
 * object's motion may change.
 */
#include "titles/TitleMotion.h"

#include "core/StringTable.h"
#include "editing/Questions.h"
#include "model/EffectValues.h"
#include "platform/win32/MessageBoxCodes.h"

#include <array>

namespace {

// The position in this table is the choice number, so its order must match the radio buttons.
constexpr std::array<int32_t, 5> kChoices = {TITLE_MOTION_NONE, TITLE_MOTION_UP, TITLE_MOTION_DOWN,
                                             TITLE_MOTION_RIGHT_TO_LEFT, TITLE_MOTION_LEFT_TO_RIGHT};
constexpr UINT kDistortedMotionText = 6218;
constexpr UINT kOkButton = 2719;
// The user may choose not to be told again.
constexpr const char* kDistortedMotionKey = "TtlMotionDistorted3D";

} // namespace

int MotionChoiceOf(int32_t motion)
{
    for (size_t i = 1; i < kChoices.size(); ++i)
        if (kChoices[i] == motion)
            return static_cast<int>(i);
    return 0;
}

int32_t MotionOfChoice(int choice)
{
    // Out-of-range choices, such as -1 for no selection, give no motion.
    return choice > 0 && choice < static_cast<int>(kChoices.size()) ? kChoices[static_cast<size_t>(choice)]
                                                                    : TITLE_MOTION_NONE;
}

bool AllowMotionChange(const PlayListEntry* object, int32_t motion, bool showMessage)
{
    if (!object)
        return false;
    // Only the axis bits count: 0x20 to 0xA0 stays vertical and passes, while 0x20 to 0x10 is
    // refused with the distortion on. No motion has neither bit, so changing to or from it counts
    // as a change of axis.
    if ((motion & TITLE_MOTION_AXES) == (object->ple_TitleMotion & TITLE_MOTION_AXES) ||
        !SFXIsActive(object, kTitleDistortionEffect))
        return true;
    if (showMessage)
        (void)AskKeyedRequester(StringTableText(kDistortedMotionText), {kOkButton}, MB_ICONEXCLAMATION,
                                kDistortedMotionKey);
    return false;
}
