// A skin folder written for the dialog tests: a background bitmap, a bitmap
// font, a control-template file with the dialog's and a button's template,
// and the layout file of a test dialog.
#pragma once

#include "gui/dialogs/BeautyDialog.h"
#include "TestSupport.h"

#include <functional>
#include <string>

namespace tev::test {

// The background picture's colour at a client point: a band per 50 columns.
COLORREF SkinBackgroundAt(int x, int y);
constexpr COLORREF kCaptionInk = RGB(250, 250, 0);
constexpr COLORREF kDesktop = RGB(10, 60, 110);

struct SkinFolder {
    SkinFolder();
    ~SkinFolder();
    // Writes the layout file `name` (folder-relative) with `text`.
    void WriteLayout(const std::string& name, const std::string& text) const;
    std::string Folder() const { return dir.Path().string() + "/"; }
    TempDir dir;
    TempDir overlay;
};

// The layout the tests load unless they write their own.
extern const char* const kTestLayout;

// A modeless skinned dialog that loads `layout` from the skin folder when
// it is initialised.
class CTestSkinnedDialog : public CZQ_BeautyDialog {
public:
    CTestSkinnedDialog(const SkinFolder& skin, std::string layout) : m_skin(skin), m_layout(std::move(layout)) {}
    bool Open(int x, int y, DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE);
    BOOL OnInitDialog() override;
    bool loaded = false;

private:
    const SkinFolder& m_skin;
    std::string m_layout;
};

void Pump();
// Moves the window layer's clock in steps, letting the timers fire.
void Advance(unsigned ms, unsigned step = 20);
COLORREF ScreenAt(int x, int y);

} // namespace tev::test
