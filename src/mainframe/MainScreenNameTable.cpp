/*
 * Ties the names that the main screen's layout files use to numeric control and command ids,
 * through one constant table walked by two functions. RegisterMainScreenNames feeds the names to a
 * dialog's designer, which needs them before it reads a layout. EnterMainScreenButtons looks for
 * the same ids among the dialog's windows, so it belongs after the load, when the controls exist.
 * LoadMainScreenLayout in the header keeps this order and leaves out the second step when the load
 * fails.
 */
#include "mainframe/MainScreenNameTable.h"

#include "gui/controls/UniButton.h"
#include "gui/dialogs/BeautyDialogDesigner.h"
#include "shell/Tev4App.h"

#include "platform/mfc/Wnd.h"

namespace {

// The names are plain strings matched against the layout files, so changing one breaks the layouts
// that use it. The ids are written as numbers and do not follow a constant changed elsewhere; 1214
// and 8050 to 8052, for example, must agree with SetCaptionOf in the screen modes. Both entries of
// "ID_EXPORT_ARRANGEMENT" carry 33473, so it makes no difference which one is kept.
constexpr MainScreenName kNames[] = {
    {34736, "ID_DRAWMODE_ARRANGER"},
    {34735, "ID_DRAWMODE_STORYBOARD"},
    {34734, "ID_DRAWMODE_MLSTORYBOARD"},
    {36832, "ID_MULTICAM"},
    {33070, "ID_EDIT2_UNDO"},
    {33071, "ID_EDIT2_REDO"},
    {33485, "ID_TOOLS_CUT_OBJECT"},
    {33486, "ID_TOOLS_COPY_OBJECT"},
    {33487, "ID_TOOLS_PASTE_OBJECT"},
    {33120, "ID_DELETE_OBJECTS"},
    {34411, "ID_EASYFX_DLG"},
    {33289, "ID_TITLE_EDITOR"},
    {33122, "ID_PANIC"},
    {33584, "ID_ROTATE_RIGHT"},
    {34737, "ID_MAXIMIZE_VIEW"},
    {34740, "ID_MINIMIZE_VIEW"},
    {33121, "ID_DUPLICATE_OBJECTS"},
    {34597, "ID_VIEW_HOR_ZOOM_OUT"},
    {34596, "ID_VIEW_HOR_ZOOM_IN"},
    {1206, "IDC_VIP_MOVIE_TITLE"},
    {4945, "IDC_FOV_CONTENT"},
    {5711, "IDC_STATIC_VIP_TEXT"},
    {5701, "IDC_ZOOM_ARRANGEMENT"},
    {33490, "ID_VIP_MOVIE_MENU_BUTTON"},
    {34741, "ID_STATIC_STORYBOARD_TRACKS"},
    {33370, "ID_OPEN_IMAGE_ENHANCEMENT"},
    {34178, "ID_VIDEO_STYLE_WIZARD"},
    {1077, "IDC_QVARNET_TAB4"},
    {1076, "IDC_QVARNET_TAB3"},
    {1075, "IDC_QVARNET_TAB2"},
    {1074, "IDC_QVARNET_TAB1"},
    {34377, "ID_VIDEO_RECORDER_LAYOUT"},
    {34745, "ID_IMPORT_MEDIA"},
    {33405, "ID_RECORD_AV"},
    {33049, "ID_DISCCOPYDEC"},
    {33048, "ID_RECDEC"},
    {8181, "IDC_STC_DESCRIPTION"},
    {5728, "IDC_STC_RECDEC"},
    {5729, "IDC_STC_IMPORT_MEDIA"},
    {9237, "IDC_STC_REC_ANALOG"},
    {5730, "IDC_STC_DISCCOPYDEC"},
    {5731, "IDC_STC_VIDREC_LAYOUT"},
    {5732, "IDC_STC_HEADLINE"},
    {5819, "IDC_PBMENU_DATEI"},
    {5820, "IDC_PBMENU_BEARB"},
    {5821, "IDC_PBMENU_EFFEKTE"},
    {5822, "IDC_PBMENU_FENSTER"},
    {5826, "IDC_PBMENU_SERVICES"},
    {5823, "IDC_PBMENU_HILFE"},
    {5825, "IDC_PBMENU_WIZARD"},
    {5824, "IDC_PBMENU_UPGRADE"},
    {5827, "IDC_PBMENU_QVARNET"},
    {33280, "ID_MAIN_MAXIMIZE"},
    {33281, "ID_MAIN_MINIMIZE"},
    {34956, "ID_MAIN_RESTORE"},
    {33282, "ID_MAIN_CLOSE"},
    {1013, "IDC_VIP_PLAY_POSITION"},
    {1223, "IDC_EDIT_CPU_LOAD"},
    {6542, "IDC_EDIT_CPU_LOAD_TEXT"},
    {1016, "IDC_VIP_ZOOM_DISPLAY"},
    {1015, "IDC_VIP_ZOOM_MENU_BUTTON"},
    {482, "eMouseModeIntelli"},
    {483, "eMouseModeObject"},
    {489, "eMouseModePremiereOneTrack"},
    {490, "eMouseModePremiereAllTracks"},
    {484, "eMouseModeRubber"},
    {485, "eMouseModeStretch"},
    {486, "eMouseModePreview"},
    {487, "eMouseModeScrubb"},
    {488, "eMouseModeContext"},
    {491, "eMouseModeObjectSwap"},
    {33513, "ID_CREATE_CHAPTER_MARKERS_AUTO"},
    {33512, "ID_CREATE_ONE_CHAPTER_MARKER"},
    {34544, "ID_SWITCH_OBJECT_RASTER"},
    {32984, "ID_OBJECTS_UNGROUP"},
    {32983, "ID_OBJECTS_BUILDGROUP"},
    {5830, "IDC_WORK_DISPLAY"},
    {33114, "ID_PAKO_NEW_VIP"},
    {33115, "ID_PAKO_LOAD_VIP"},
    {33116, "ID_PAKO_SAVE_VIP"},
    {32827, "ID_WIZARD_BUTTON"},
    {33169, "ID_VIEW_MIXER"},
    {57669, "ID_CONTEXT_HELP"},
    {32980, "ID_SETUP_PATHS"},
    {33134, "ID_SAVE_COMPLETE"},
    {33135, "ID_SAVE_COMPLETE_DIP"},
    {33312, "ID_SETUP_TIME_WINDOW_SHOW"},
    {5734, "IDC_STC_VIP_NAME"},
    {33591, "ID_OPEN_MASTER_SFX"},
    {34963, "ID_BTN_MUTE"},
    {33478, "ID_NEW_DISC_PROJECT"},
    {33471, "ID_SAVE_DISC_PROJECT"},
    {33470, "ID_LOAD_DISC_PROJECT"},
    {34263, "ID_RES_MAXIMIZE"},
    {1214, "IDC_EDIT_PROJECT_NAME"},
    {33473, "ID_EXPORT_ARRANGEMENT"},
    {32783, "ID_INTERNET_BUTTON"},
    {6538, "IDC_STC_BKG_ANI"},
    {7055, "ID_MAIN_LED"},
    {34216, "ID_EASYMOUSEMODE_ENABLESINGLEOBJECT"},
    {33482, "ID_CUT_SCENE"},
    {33489, "ID_OPEN_CUT_MENU"},
    {35288, "ID_SWITCH_TO_PREVIOUS_PROJECT"},
    {35289, "ID_SWITCH_TO_NEXT_PROJECT"},
    {33213, "ID_SEND_BITMAP"},
    {35299, "ID_OPEN_BRINLO_WITH_TIME_CONTENT"},
    {8050, "IDC_PROJECT_NAME_TAB1"},
    {8051, "IDC_PROJECT_NAME_TAB2"},
    {8052, "IDC_PROJECT_NAME_TAB3"},
    {8044, "IDC_CHECK_EDIT_MODE_BURN_TAB"},
    {52016, "ID_SERVICE_017"},
    {8158, "IDC_GENERALCONTROLS_STC_CAPTION"},
    {8500, "IDC_GENERALCONTROLS_STC_CAPTION_DOC_TITLE"},
    {8245, "IDC_POS_DISPLAY_RANGE_START"},
    {8246, "IDC_POS_DISPLAY_RANGE_END"},
    {8247, "IDC_POS_DISPLAY_RANGE_LENGTH"},
    {8364, "IDC_POS_DISPLAY_RANGE_VIP_LENGTH"},
    {36790, "ID_NEW_MVP_PROJECT"},
    {36791, "ID_LOAD_MVP_PROJECT"},
    {36792, "ID_SAVE_MVP_PROJECT"},
    {2224, "IDC_PLACEHOLDER"},
    {33066, "ID_EDIT2_PLAYPARAMS"},
    {33473, "ID_EXPORT_ARRANGEMENT"},
    {8614, "IDC_ACTIVE_FRAME"},
};

} // namespace

// The span points at the constant table itself, so it stays valid for the whole run and the caller
// frees nothing.
std::span<const MainScreenName> MainScreenNameTable() { return kNames; }

void RegisterMainScreenNames(CZQ_BeautyDialogDesigner& designer)
{
    // The walk follows the table's order, which decides the entry that counts when a name is
    // repeated. The names are string literals, so their pointers stay valid however long the
    // designer lives.
    for (const MainScreenName& entry : kNames)
        designer.RegisterControlName(entry.name, entry.id, nullptr, nullptr);
}

// Does nothing when there is no application object or the dialog has no window yet.
void EnterMainScreenButtons(const CWnd& dialog)
{
    CTev4App* app = GetTev4App();
    if (!app || !dialog.GetSafeHwnd())
        return;
    // GetDlgItem finds direct children only and gives null for an id the dialog lacks, so one
    // table serves dialogs with different controls. The cast then passes over controls that are
    // not skinned buttons, such as a plain static text. A dialog with control 33473 as a skinned
    // button hands it over twice, once for each entry, so AddPlayPositionWindow has to accept a
    // window it already knows.
    for (const MainScreenName& entry : kNames)
        if (HWND control = ::GetDlgItem(dialog.GetSafeHwnd(), entry.id))
            if (dynamic_cast<CZQ_UniButton*>(CWnd::FromHandlePermanent(control)))
                app->AddPlayPositionWindow(control);
}
