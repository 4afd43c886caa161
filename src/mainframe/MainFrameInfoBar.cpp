// The bottom bar of the main window: the status line on the left, the
// authored disc's type, capacity, fill meter, size and playing time on the
// right.
#include "mainframe/MainFrame.h"

#include "mainframe/ToolDialogBar.h"

#include "core/Logger.h"
#include "core/SpecialFolders.h"
#include "gui/controls/Static.h"
#include "gui/core/GuiLibrary.h"
#include "gui/dialogs/SkinFiles.h"

#include <filesystem>

#include <algorithm>

namespace {

constexpr UINT kBottomBarId = 1691;
constexpr int kBandWidth = 4;
// This is also the height of the bar when no fill picture is loaded, since CreateInfoBar then
// takes the larger of 0 and 24.
constexpr int kMinimumBarHeight = 24;

// The info bar's fields from the bar's right edge: id, width.
struct InfoField {
    int id;
    int width;
};
// The fields are laid out left to right in this order. ShowInfoBar compares the ids with literals,
// so a new id without a case there would show the playing time.
constexpr InfoField kInfoFields[] = {{33125, 110}, {33129, 50}, {33126, 200}, {33127, 90}, {33128, 80}, {33137, 100}};
constexpr int kFieldGap = 8;
// The sign of background work: a 16 x 16 skinned static at 5, 5 of the bar.
constexpr const char* kInfoBarTemplates = "Bitmaps/zqgui.4.0/mainscreen/FillInfoBarTemplates.ini";
constexpr const char* kAnimationTemplate = "ZQ_STC_BKG_ANIM";
constexpr UINT kAnimationId = 6538;
constexpr RECT kAnimationRect{5, 5, 21, 21};

// Each field counts with a gap behind it, the last one too: 630 of widths and 6 x 8 of gaps make
// 678, so a row starting 678 from the right edge ends 8 before it.
int InfoFieldsWidth()
{
    int width = 0;
    for (const InfoField& f : kInfoFields)
        width += f.width + kFieldGap;
    return width;
}

} // namespace

// Needs m_framePieces to be loaded. When the window can't be made, m_bottomBar is reset, and the
// null checks of the other methods then treat the frame as one without a bar.
bool CMainFrame::CreateInfoBar()
{
    const CZQ_DIB& picture = m_framePieces->fillInfoBar[0];
    m_bottomBarHeight = std::max(picture.IsEmpty() ? 0 : picture.GetHeight(), kMinimumBarHeight);
    m_bottomBar = std::make_unique<CToolDialogBar>();
    RECT client{};
    GetClientRect(&client);
    const RECT rect{0, client.bottom - m_bottomBarHeight, client.right, client.bottom};
    if (!m_bottomBar->CreateEx(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rect, this, kBottomBarId)) {
        TracePrintf("Failed to create m_BottomToolbar\n");
        m_bottomBar.reset();
        return false;
    }
    m_bottomBar->SetupSkin(&picture, TDB_SIDE_BANDS, 0, kBandWidth, kBandWidth);
    SetWorkDisplay(m_bottomBar.get());
    PlaceBottomBar();
    CreateBackgroundAnimation();
    m_commands.UpdateDiscFillLevel();
    return true;
}

// Does nothing without a bar or when the sign exists already. A failure on the way leaves
// m_backgroundAnimation null, and the bar works without the sign.
void CMainFrame::CreateBackgroundAnimation()
{
    if (m_backgroundAnimation || !m_bottomBar)
        return;
    char path[MAX_PATH];
    const int length = GetProgramFilePath(path, kInfoBarTemplates, int(sizeof path));
    if (length <= 0 || length >= int(sizeof path))
        return;
    const std::filesystem::path file = GetSkinFilePath(path);
    CZQControlTemplateCacheEntry* templates = GetControlTemplate((file.parent_path().string() + "/").c_str(),
                                                                 file.filename().string().c_str());
    const auto* look = templates ? dynamic_cast<const tagsZQSDescription*>(templates->FindRecord(kAnimationTemplate))
                                 : nullptr;
    if (!look)
        return;
    // The options, style and place are changed in a copy, because the record belongs to the
    // template cache.
    tagsZQSDescription description = *look;
    description.options = (description.options & ~ZQS_OPT_SUBCLASS) | ZQS_OPT_CREATE | ZQS_OPT_MOVEWINDOW;
    description.style = WS_CHILD | WS_VISIBLE;
    description.windowRect = kAnimationRect;
    m_backgroundAnimation = std::make_unique<CZQ_Static>();
    if (!m_backgroundAnimation->Setup(m_bottomBar.get(), kAnimationId, &description)) {
        // Setup can fail after its window was made, so the window is destroyed before the object
        // goes.
        if (m_backgroundAnimation->GetSafeHwnd())
            m_backgroundAnimation->DestroyWindow();
        m_backgroundAnimation.reset();
    }
}

void CMainFrame::PlaceBottomBar()
{
    if (!m_bottomBar || !m_bottomBar->m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    const int height = m_bottomBarHeight;
    ::MoveWindow(m_bottomBar->m_hWnd, 0, client.bottom - height, client.right, height, TRUE);
    // The fields take 678 from the right but don't start left of the middle. At a client width of
    // 1600 they start at 922, and the status line ends at 914.
    const int fieldsLeft = std::max(client.right - InfoFieldsWidth(), client.right / 2);
    m_bottomBar->SetStatusRect({kBandWidth, 2, fieldsLeft - kFieldGap, height - 2});
    // The field rectangles depend on the client width, so the texts are set again after each
    // placing.
    ShowInfoBar(m_commands.GetInfoBarTexts());
}

void CMainFrame::ShowInfoBar(const InfoBarTexts& texts)
{
    if (!m_bottomBar || !m_bottomBar->m_hWnd)
        return;
    RECT client{};
    GetClientRect(&client);
    // This must give the same left edge as PlaceBottomBar, or the status line and the fields would
    // overlap.
    int x = std::max(client.right - InfoFieldsWidth(), client.right / 2);
    for (const InfoField& f : kInfoFields) {
        const bool meter = f.id == 33126;
        const RECT rect{x, meter ? 6 : 2, x + f.width, m_bottomBarHeight - (meter ? 6 : 2)};
        const std::string& text = f.id == 33125   ? texts.discType
                                  : f.id == 33129 ? texts.capacity
                                  : f.id == 33127 ? texts.size
                                  : f.id == 33128 ? texts.scenes
                                                  : texts.time;
        // The meter gets an empty text and its level; the text fields get -1 as level. The time
        // text chosen above for the meter's id is thereby dropped.
        m_bottomBar->SetField(f.id, rect, meter ? std::string() : text, meter ? texts.level : -1);
        x += f.width + kFieldGap;
    }
}

void CMainFrame::RecalcLayout(BOOL notify)
{
    // The active layout places the client where it has a rectangle for it.
    RECT placed{};
    if (m_mdiClient.GetLayoutRect(&placed, 0)) {
        PlaceTopBar();
        PlaceBottomBar();
        return;
    }
    // The base class places the MDI client by its own rules, so it runs first and the client is
    // then moved between the two bars.
    CMDIFrameWnd::RecalcLayout(notify);
    PlaceTopBar();
    if (!m_bottomBar || !m_bottomBar->m_hWnd || !m_hWndMDIClient)
        return;
    RECT client{};
    GetClientRect(&client);
    // With a client area 768 high, a top bar of 90 and a bottom bar of 24, the MDI client gets
    // 654. A frame too low for both bars gives it 0 instead of a negative height.
    const int top = GetTopBarHeight();
    ::MoveWindow(m_hWndMDIClient, 0, top, client.right, std::max(0, client.bottom - m_bottomBarHeight - top), TRUE);
    PlaceBottomBar();
}
