// The start-up's splash window: a borderless, always-on-top picture with
// one line of progress text, drawn at once on every step (the start-up
// does not return to the message loop between steps). It closes itself
// when a modal dialog of the main window comes up.
#pragma once

#include "platform/mfc/Wnd.h"
#include "platform/user/UserTypes.h"

#include <memory>
#include <string>

class CZQ_DIB;
class CZQDCLayer;

class CSplashWnd : public CWnd {
public:
    CSplashWnd();
    ~CSplashWnd() override;

    // A null text is ignored.
    virtual void SetProgressText(const char* text);
    // The picture of the program's "Bitmaps" folder with the text format of
    // "Bitmaps/default/surface.ini"; true when the window was made.
    virtual bool ShowSplash(const char* pictureFile);
    // The same from explicit paths.
    bool ShowSplashFrom(const std::string& picturePath, const std::string& surfaceIniPath);

    bool IsVisibleOnScreen() const;
    bool IsTopmost() const;
    void SetTopmost(bool topmost);
    const RECT& GetTextRect() const { return m_textRect; }
    COLORREF GetBackgroundColor() const { return m_backgroundColor; }
    const std::string& GetProgressText() const { return m_progressText; }
    bool IsAlive() const { return m_alive; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void DrawProgressText(HDC dc);
    void PlaceTextLine(HDC dc);

    std::unique_ptr<CZQ_DIB> m_picture;
    std::string m_progressText;
    int m_marginX = 0;
    int m_marginY = 0;
    int m_fontSize = 16;
    std::string m_fontFace;
    COLORREF m_backgroundColor = RGB(255, 255, 255);
    RECT m_textRect{-1, -1, -1, -1};
    bool m_alive = true;
    LOGFONT m_font{};
    COLORREF m_textColor = RGB(0, 0, 0);
    UINT m_textFormat = 0x28; // DT_SINGLELINE | DT_BOTTOM
    std::unique_ptr<CZQDCLayer> m_textBackground;
};
