// The pop-up window of a drop-down container: a constant-alpha layered
// window holding the content dialog. It fades in over a measured time when
// shown, hides itself when another window (other than a child drop-down)
// is activated, and then un-checks the opener button.
#pragma once

#include "gui/core/LayeredWindow.h"

#include <memory>

class CZQ_BeautyDialog;
class CZQ_DropDownContainer;

class CZQ_DropDownDialog : public CZQ_ConstantAlphaWindow {
public:
    static constexpr UINT_PTR kFadeTimer = 1;
    static constexpr UINT kFadeTickMs = 40;
    static constexpr COLORREF kColorKey = RGB(255, 0, 255);

    CZQ_DropDownDialog(CZQ_DropDownContainer* container, CWnd* owner);
    ~CZQ_DropDownDialog() override;

    void SetContentDialog(CZQ_BeautyDialog* dialog);
    CZQ_BeautyDialog* GetContentDialog() const { return m_content.get(); }
    bool LoadContent(const char* folder, const char* file, UINT templateId);
    // Gives the hidden pop-up the content's window size.
    void FitToContent();
    void SetFlags(DWORD flags) { m_flags = flags; }
    DWORD GetFlags() const { return m_flags; }
    void SetFadeDuration(int ms) { m_fadeMs = ms; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void OnShow(bool shown);
    void OnFadeTick();
    void OnActivate(UINT state, HWND other);
    void PaintBackground();

    std::unique_ptr<CZQ_BeautyDialog> m_content;
    CWnd* m_owner;
    CZQ_DropDownContainer* m_container;
    DWORD m_lastMark = 0; // the user clock at the last fade step
    int m_fadeMs = 200;
    DWORD m_flags = 0x4;
};
