/*
 * Finds the table row whose dialog name equals the one asked for and runs that row's factory. The
 * titles and fades rows go through MakeContainer, which wraps the page in an UberDialog; the other
 * rows hand back the page itself. Asking for a window is left to the caller:
 * CreateEffectPageWindow takes either kind of object and tells them apart by type.
 */
#include "effectpages/EasyFxPageEntries.h"

#include "effectpages/ArtFiltersPage.h"
#include "effectpages/BrightnessPage.h"
#include "effectpages/ChromaKeyPage.h"
#include "effectpages/ColorPage.h"
#include "effectpages/DecoratePage.h"
#include "effectpages/DistortionPage.h"
#include "effectpages/FadeLengthPage.h"
#include "effectpages/MotionPage.h"
#include "effectpages/OptimizePage.h"
#include "effectpages/PlaySpeedPage.h"
#include "effectpages/PluginPlaceholderPage.h"
#include "effectpages/PrevNextRow.h"
#include "effectpages/QuickTitlePage.h"
#include "effectpages/RotationPage.h"
#include "effectpages/SharpenPage.h"
#include "effectpages/SizePosPage.h"
#include "effectpages/ThreeDDistPage.h"
#include "effectpages/UberDialog.h"

#include <cstring>
#include <functional>
#include <iterator>

namespace {

// A container dialog holding one page beside the explorer list (the list
// itself belongs to the explorer).
template <class Page>
CRefCountPtr<CWnd> MakeContainer(const char* layoutFile, const char* creatorName)
{
    // The page is handed over twice: as a raw pointer paired with creatorName, and as a shared
    // pointer in the last list. The local shared pointer ends with this function, and the raw
    // pointer alone would not keep the page alive.
    auto page = std::make_shared<Page>();
    auto container = std::make_shared<UberDialog>();
    (void)container->SetSubWindows({{creatorName, page.get()}}, layoutFile, {page});
    return container;
}

// One row of the table. The factory runs anew for each request, so asking twice for the same name
// gives two separate objects. Since the result type is CRefCountPtr<CWnd>, lambdas that return
// different page classes fit in one table.
struct EffectPageEntry {
    const char* dialogName;
    std::function<CRefCountPtr<CWnd>()> create;
};

// The pages of the effect area, by the dialog names of its layout.
const EffectPageEntry kPageEntries[] = {
    {"IDC_DIALOG_SM_OPTIMIZE_SUB_PAGE", [] { return std::make_shared<CEasyFx_OptimizeSubPage>(); }},
    {"IDC_DIALOG_SM_BRIGHTNESS_SUB_PAGE", [] { return std::make_shared<CEasyFxBrightnessPage>(); }},
    {"IDC_DIALOG_SM_SHARPEN_SUB_PAGE", [] { return std::make_shared<CEasyFxSharpenPage>(); }},
    {"IDC_DIALOG_SM_COLOR_SUB_PAGE", [] { return std::make_shared<CEasyFxColorPage>(); }},
    {"IDC_DIALOG_SM_DISTORTION_SUB_PAGE", [] { return std::make_shared<CEasyFxDistortionPage>(); }},
    {"IDC_DIALOG_SM_ARTFILTERS_SUB_PAGE", [] { return std::make_shared<CEasyFxArtFiltersPage>(); }},
    {"IDC_DIALOG_SM_PLAYSPEED_SUB_PAGE", [] { return std::make_shared<CEasyFxPlayspeedPage>(); }},
    {"IDC_DIALOG_SM_CHROMAKEY_SUB_PAGE", [] { return std::make_shared<CEasyFxChromakeyPage>(); }},
    {"IDC_DIALOG_SM_SIZEPOS_SUB_PAGE", [] { return std::make_shared<CEasyFxSizePosPage>(); }},
    {"IDC_DIALOG_SM_3DDIST_SUB_PAGE", [] { return std::make_shared<CEasyFx3dDistPage>(); }},
    {"IDC_DIALOG_SM_ROT_SUB_PAGE", [] { return std::make_shared<CEasyFx_RotSubPage>(); }},
    {"IDC_DIALOG_TITLES",
     [] { return MakeContainer<CEasyFx_QuickTitleDialog>("UberDialogTitles.ini", "IDC_EASYFX_QUICK_TITLE"); }},
    {"IDC_DIALOG_FADES",
     [] { return MakeContainer<CEasyFx_LengthEditDialog>("UberDialogFades.ini", "IDC_EASYFX_FADE_LENGTH"); }},
    {"IDC_DIALOG_SM_VPM", [] { return std::make_shared<CEasyFxVideoPluginManagerDummy>(); }},
    {"IDC_DIALOG_PREV_NEXT", [] { return std::make_shared<CEasyFx_PrevNextRow>(); }},
    {"IDC_DIALOG_SM_MOVE_SUB_PAGE", [] { return std::make_shared<CEasyFx_MoveSubPage>(); }},
    {"IDC_DIALOG_SM_DECORATE_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage>(); }},
    {"IDC_DIALOG_SM_DECORATE_FUN_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Fun>(); }},
    {"IDC_DIALOG_SM_DECORATE_DEK_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Deko>(); }},
    {"IDC_DIALOG_SM_DECORATE_COM_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Comic>(); }},
    {"IDC_DIALOG_SM_DECORATE_POI_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Pointer>(); }},
    {"IDC_DIALOG_SM_DECORATE_TEX_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Text>(); }},
    {"IDC_DIALOG_SM_DECORATE_BOR_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Border>(); }},
    {"IDC_DIALOG_SM_DECORATE_FUL_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Full>(); }},
    {"IDC_DIALOG_SM_DECORATE_MIX_SUB_PAGE", [] { return std::make_shared<CEasyFx_DecorateSubPage_Mix>(); }},
};

} // namespace

// The rows are tried from the top and the first match wins, so a second row with the same name
// would not be reached. Case counts: "IDC_DIALOG_FADES" makes the fades container,
// "idc_dialog_fades" gives an empty pointer.
CRefCountPtr<CWnd> CreateEffectPage(const char* dialogName)
{
    // strcmp must not be given a null pointer, so a null name is answered before the search.
    if (!dialogName)
        return nullptr;
    // Calling an empty std::function throws. A row without a factory is therefore passed over, as
    // if its name were not in the table.
    for (const EffectPageEntry& entry : kPageEntries)
        if (entry.create && std::strcmp(entry.dialogName, dialogName) == 0)
            return entry.create();
    return nullptr;
}
