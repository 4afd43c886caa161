// Painting through the DC wrappers: CPaintDC in a handler, CMemDC, CClientDC.
#include "platform/mfc/WinApp.h"
#include "platform/mfc/Wnd.h"

#include <gtest/gtest.h>

namespace {

class CPaintedWnd : public CWnd {
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        ++paints;
        CRect client;
        GetClientRect(&client);
        CMemDC mem(dc, client);
        mem.FillSolidRect(&client, RGB(255, 0, 0));
        mem.FillSolidRect(10, 10, 5, 5, RGB(0, 0, 255));
    }
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    int paints = 0;
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

} // namespace

TEST(PaintTest, PaintHandlerDrawsThroughAMemoryDC)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "paint", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    wnd.UpdateWindow();
    EXPECT_EQ(wnd.paints, 1);
    {
        CClientDC dc(&wnd);
        EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 0, 0));
        EXPECT_EQ(dc.GetPixel(12, 12), RGB(0, 0, 255));
        EXPECT_EQ(dc.GetPixel(39, 29), RGB(255, 0, 0));
    }
    wnd.UpdateWindow(); // nothing is invalid any more
    EXPECT_EQ(wnd.paints, 1);
    wnd.DestroyWindow();
}

TEST(PaintTest, FontFaceNamesAreShortenedOnCharacterBoundaries)
{
    LOGFONT lf{};
    std::string face(30, 'a');
    face += "\xC3\xA9\xC3\xA9"; // two two-byte letters across the 32-byte limit
    SetLogFontFace(lf, face.c_str());
    EXPECT_EQ(std::string(lf.lfFaceName), std::string(30, 'a'));
    SetLogFontFace(lf, "DejaVu Sans");
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
    CFont font;
    EXPECT_TRUE(font.CreatePointFont(80, "DejaVu Sans"));
    LOGFONT back{};
    EXPECT_GT(font.GetLogFont(&back), 0);
    EXPECT_EQ(back.lfHeight, -11);
}

// The old pens handed back by SelectObject are temporary wrappers: each goes
// with its pen, and the idle time drops the rest.
TEST(PaintTest, TemporaryWrappersGoWithTheirHandleOrAtIdleTime)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    DeleteGdiTempObjects();
    for (int i = 0; i < 100; ++i) {
        CPen pen(PS_SOLID, 1, RGB(i, 0, 0));
        CPen* old = dc.SelectObject(&pen);
        EXPECT_EQ(dc.SelectObject(old), CPen::FromHandle(static_cast<HPEN>(pen.m_hObject)))
            << "one wrapper per handle and class";
    }
    EXPECT_LE(CountGdiTempObjects(), 2u) << "the stock pen's wrapper stays";
    CBrush brush(RGB(1, 2, 3));
    CGdiObject::FromHandle(brush.m_hObject);
    EXPECT_NE(CBrush::FromHandle(static_cast<HBRUSH>(brush.m_hObject)), static_cast<CGdiObject*>(nullptr));
    EXPECT_GE(CountGdiTempObjects(), 2u);
    CWinThread thread;
    EXPECT_FALSE(thread.OnIdle(1)) << "the last pass cleans up";
    EXPECT_EQ(CountGdiTempObjects(), 0u);
    EXPECT_NE(brush.m_hObject, nullptr) << "a wrapper never owns its handle";
}

// Every GetDC hands out a new DC: giving it back drops the wrapper made for
// it, so that a window drawn into at every mouse move keeps no trail of them.
TEST(PaintTest, AWindowDCGivenBackLeavesNoWrapperBehind)
{
    CPaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "dc", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr));
    const size_t before = CDC::CountTempHandles();
    for (int i = 0; i < 50; ++i) {
        CDC* dc = wnd.GetDC();
        ASSERT_NE(dc, nullptr);
        dc->SetPixel(1, 1, RGB(0, i, 0));
        EXPECT_EQ(wnd.ReleaseDC(dc), 1);
    }
    EXPECT_EQ(CDC::CountTempHandles(), before);
    CClientDC check(&wnd);
    EXPECT_EQ(check.GetPixel(1, 1), RGB(0, 49, 0));
}
