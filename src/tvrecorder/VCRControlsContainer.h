// The controls container at the foot of the TV recorder window: a skinned
// child window shaped by its skin picture, holding the bar of the current
// media-centre page on its placeholder and a button for each page. The TV
// page shows the recorder's transport bar, the recordings page its variant.
#pragma once

#include "ResourceIds.h"
#include "gui/dialogs/PakoBeautyDialog.h"

#include <memory>

class CRecorder;
class CVideoRecorderBottomBar;
class CVCRContainerBottomBar;

// The pixels of the region picture in this colour are cut away.
constexpr COLORREF kBarRegionKeyColour = RGB(255, 0, 255);
constexpr int kControlsContainerHeight = 99;

class CVCRControlsContainer : public CZQPako_BeautyDialog {
public:
    explicit CVCRControlsContainer(CRecorder* recorder);
    ~CVCRControlsContainer() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override {}
    void OnCancel() override {}

    virtual bool LoadSkin();
    // Shows the page's bar, made anew when the page changes; false for a
    // page without a bar here or a bar that could not be made.
    bool OnPage(UINT page);
    UINT CurrentPage() const { return m_nCurrentPage; }
    CVideoRecorderBottomBar* CurrentBar() const { return m_pCurrentBar.get(); }
    // The bar of a videos, photos, music or online page, or null.
    CVCRContainerBottomBar* CurrentMediaBar() const { return m_pMediaBar.get(); }
    // The window of the current page's bar, of either kind.
    CWnd* CurrentBarWindow() const;
    HRGN Region() const { return m_hRegion; }

    // The page buttons stand over the bar, the shown page's one pressed (the
    // TV bar serves the TV and the recordings page by the stored page).
    void UpdatePageButtons();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override {}

private:
    void DestroyBar();
    void ApplyRegion();
    void PlaceBar();
    bool MakeMediaBar(UINT page);

    CRecorder* m_pRecorder;
    UINT m_nCurrentPage = 0;
    std::unique_ptr<CVideoRecorderBottomBar> m_pCurrentBar;
    std::unique_ptr<CVCRContainerBottomBar> m_pMediaBar;
    HRGN m_hRegion = nullptr;
};

// The region of every pixel of the picture file that is not the key colour; null without the file.
HRGN CreateRegionFromPictureFile(const char* path, COLORREF key);
