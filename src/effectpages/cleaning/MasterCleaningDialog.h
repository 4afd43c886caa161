// "Impostazioni effetti film": the video cleaning dialog turned to the whole
// movie. The effects go to the movie's master object, the TV size becomes
// the movie's and the program's, the preview plays the movie through the
// program's transport, and there is no stepping between objects.
#pragma once

#include "effectpages/MasterEffects.h"
#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/TvCropPage.h"

#include <memory>

// What every movie-wide dialog shares: the movie and its master object, the
// transport, the TV size bookkeeping, OK and Cancel.
class CMasterEffectDlg : public CVideoCleaningDlg {
public:
    CMasterEffectDlg(UINT templateId, CWnd* parent);
    ~CMasterEffectDlg() override;

    // Binds the movie and its master object, without undo copy or
    // multi-selection; false when either is missing.
    bool InitObjects(ProjektInfo* movie, PlayListEntry* master);
    ProjektInfo* Movie() const { return m_movie; }
    PlayListEntry* MasterObject() const { return m_master; }
    CVCTVCrop* TvSizePage() const { return m_tvSize.get(); }
    MasterEffectTransport& Transport() { return m_transport; }

    void ShowSelectedPage() override;
    // The TV size page's values become the movie's and the program's.
    void StoreTvSizeSettings();
    void EnableTransportControls(bool on);
    // The span the preview plays: the whole movie, or the test picture's
    // first sample on the TV size page. False without a current object.
    bool GetPreviewRange(int32_t& start, int32_t& end);
    // The position slider or the time display shows the transport's position.
    void ShowTransportPosition(int control);

    void OnOK() override;
    void OnCancel() override;
    BOOL DestroyWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The update handlers of the position slider and the time display.
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

protected:
    bool TvSizeShown() const;
    // The slider and the time display follow the program's transport.
    void LendPositionControls();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::unique_ptr<CVCTVCrop> m_tvSize;
    // The show-TV-area flag when the TV size page was made: Cancel gives it back.
    bool m_showAreaAtStart = false;

private:
    // Back from the test picture to the movie and its master object.
    void LeaveTestPicture();

    ProjektInfo* m_movie = nullptr;
    PlayListEntry* m_master = nullptr;
    MasterEffectTransport m_transport{nullptr};
};

// The dialog that is opened: brightness, colours, sharpness and TV size.
class CMasterCleaningDlg : public CMasterEffectDlg {
public:
    CMasterCleaningDlg();

    BOOL OnInitDialog() override;
    CCleaningPage* GetPage(int index) const override;
    void OnOK() override;
    void OnCancel() override;

protected:
    void CreatePages() override;
    void CreatePlayer() override;
    unsigned TabTextId(int tab) const override;
    int TabItemWidth() override;

private:
    void ShowCaption();

    MovieRangeKeeper m_range;
};

// The entry of the movie effect settings: on the TV size tab when asked.
// Nothing without a movie or master object.
void OpenMasterEffectsDialog(ProjektInfo* movie, PlayListEntry* master, bool tvSize);
