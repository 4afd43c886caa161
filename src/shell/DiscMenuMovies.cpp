/*
 * Asks whether another movie should take the place of the current one in the disc menu, and
 * carries out the exchange through the disc services. The two steps are separate: the caller acts
 * on the answer.
 */
#include "shell/DiscMenuMovies.h"

#include "core/MainFrameServices.h"
#include "core/Messages.h"
#include "listeners/DiscServices.h"
#include "shell/DocumentQuestions.h"

namespace {

constexpr unsigned kReplaceDiscMenuText = 7595, kReplaceButton = 7596, kCancelButton = 1583, kKeepButton = 7597;

} // namespace

DiscMenuChoice AskReplaceDiscMenuMovie()
{
    const ProjektInfo* current = GetMainFrameServices().GetCurrentProject();
    // A movie of the disc, or the disc's menu the user edits.
    constexpr uint32_t kWorkingMenu = PI_STATE_DISC_MENU | PI_STATE_KEEP_OPEN;
    // Both bits of kWorkingMenu must be set; one alone does not count.
    if (!current ||
        !((current->pi_Flags2 & PI_FLAG2_DISC_MOVIE) || (current->pi_StateFlags & kWorkingMenu) == kWorkingMenu))
        return DiscMenuChoice::NotAsked;
    switch (AskThreeButtonsKeyed(LoadResString(kReplaceDiscMenuText), kReplaceButton, kCancelButton, kKeepButton,
                                 "CheckReplaceDiscMenu")) {
    case 1: return DiscMenuChoice::Replace;
    case 2: return DiscMenuChoice::Cancel;
    // Any result other than 1 or 2 leaves the menu as it is.
    default: return DiscMenuChoice::Keep;
    }
}

bool ReplaceDiscMenuMovie(ProjektInfo* movie)
{
    // The removal follows only a successful exchange, so a refused movie stays in the list.
    if (!GetDiscServices().ReplaceDiscWorkingMovie(movie))
        return false;
    GetDiscServices().DiscMakerRemoveMovie(movie);
    return true;
}
