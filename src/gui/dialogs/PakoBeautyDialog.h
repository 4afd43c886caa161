// The program's own skinned dialog base: layouts from the program's skin
// folder with the program's error message, caption bitmap fonts from its
// font folder, caption and diagram colours from the shared template file,
// and control names also looked up in the program's resource names.
#pragma once

#include "gui/dialogs/BeautyDialog.h"
#include "platform/mfc/OleDataSource.h"

// Where the program's dialog layouts and caption fonts live, below the
// program folder.
constexpr const char* kDialogLayoutFolder = "Bitmaps/zqgui.4.0/";
constexpr const char* kCaptionFontFolder = "Bitmaps/zqgui.4.0/fonts/";

class CZQPako_BeautyDialog : public CZQ_BeautyDialog {
public:
    explicit CZQPako_BeautyDialog(UINT templateId, CWnd* parent = nullptr, DWORD constructionOptions = 0);
    CZQPako_BeautyDialog();

    // folder is relative to the program folder. With endDialogOnError a
    // failure ends the dialog (IDCANCEL); unless quiet it is reported.
    bool LoadDialogLayout(const char* file, bool endDialogOnError, const char* folder = kDialogLayoutFolder,
                          bool quiet = false);
    // Gives the caption control the bitmap font of the program's font folder.
    bool SetCaptionTexFont(const char* controlName, const char* fontName, bool endDialogOnError, bool useDialogText);
    void ReportLayoutLoadError(const char* folder, const char* file);
    // The child window with that id, or null; null too when the layout
    // declares it with the type "unknown": a skin may remove any control.
    CWnd* GetControlIfKnown(int id);

    // Without a parent, a dialog that would belong to a floating layout
    // window of the main window gets the main window as its parent. The
    // dialog shows centred on the main window, unless it placed itself.
    INT_PTR DoModal() override;

    // The designer's names first, then the program's resource names (only
    // for controls the dialog has).
    int GetControlId(const char* name) override;
    void DispatchTemplateFileLoaded(CZQIniFileReader* reader, CZQControlTemplateCacheEntry* shared,
                                    CZQControlTemplateCacheEntry* own) override;

    COLORREF diagramFontColor = 0;
    COLORREF diagramGridBackGroundColor = RGB(21, 29, 50);
    COLORREF diagramGridColor = RGB(51, 96, 155);
    COLORREF diagramWaveColor = RGB(250, 19, 9);
    COLORREF captionFontColor = RGB(95, 104, 117);
    COLORREF captionFontInactive = RGB(187, 187, 187);
    int captionFontHeight = 17;

protected:
    void OnModalShowing() override;
};

// The data of a file dragged out of the program: its path under the
// program's clipboard format "FileName" and a CF_HDROP list of that one
// file. False without a source, for a path longer than 260 bytes, or when a
// block cannot be made (a format cached before stays).
bool SetFileDropData(const CString& path, COleDataSource* source);
