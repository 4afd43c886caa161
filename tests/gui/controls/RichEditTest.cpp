// The skinned rich edit: formats set, saved to a file and read back into
// another edit; skinned scroll bars that follow the text area; set-up
// failures.
#include "tests/gui/fixture/ControlFixture.h"

#include "gui/controls/RichEditCtrlEx.h"
#include "platform/user/Edit.h"
#include "platform/user/Timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

using namespace tev::test;

namespace {

// Each test builds edits from a description record through Make, changes them with the calls a
// dialog would use, and reads the result back from the control itself. Formatted text travels
// through stream callbacks, whose cookie carries the address of a file stream or string. For the
// scroll bars the edit is the source: its system scroll information is copied to the skinned bar,
// and a click on the bar goes back to the edit as a scroll. The edits live in the fixture's list
// until TearDown, so the pointers from Make are good for the whole test.
constexpr int kEditorX = 360, kEditorY = 260;
constexpr int kEditId = 600;

// The edit calls this repeatedly with pieces of its output. The cookie is the stream's address,
// done reports how much was taken, and a return of 0 means go on.
DWORD ToFile(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done)
{
    reinterpret_cast<std::ofstream*>(cookie)->write(reinterpret_cast<char*>(buffer), size);
    *done = size;
    return 0;
}

DWORD FromFile(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done)
{
    auto* in = reinterpret_cast<std::ifstream*>(cookie);
    // The last read is usually short, and gcount gives the true number of bytes. Once the file is
    // used up it is 0, which tells the edit that the input has ended.
    in->read(reinterpret_cast<char*>(buffer), size);
    *done = static_cast<LONG>(in->gcount());
    return 0;
}

struct RichEditFixture : ::testing::Test {
    void SetUp() override { UseManualUserClock(950000); }
    void TearDown() override
    {
        // The edits are child windows of the parent, so they go first, while the parent still
        // exists. The real clock returns last, after the remaining messages have run.
        edits.clear();
        PumpMessages();
        UseRealUserClock();
    }
    // The list holds pointers to the edits, so one returned earlier stays valid when a second edit
    // makes the list grow. Two edits in one test need different ids and rectangles that do not
    // overlap.
    CZQ_RichEditCtrlEx* Make(const tagsZQREDescription& d, int id = kEditId)
    {
        edits.push_back(std::make_unique<CZQ_RichEditCtrlEx>());
        EXPECT_EQ(edits.back()->Setup(&parent, id, &d), 1);
        PumpMessages();
        return edits.back().get();
    }
    static tagsZQREDescription Record(DWORD options, unsigned flags, RECT rect = {10, 10, 210, 110})
    {
        tagsZQREDescription d;
        d.options = ZQRE_OPT_CREATE | ZQRE_OPT_INIT | options;
        d.style = WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL;
        d.windowRect = rect;
        d.flags = flags;
        d.colorBackground = RGB(250, 245, 230);
        d.scrollBarV.style = WS_CHILD | WS_VISIBLE | SBS_VERT;
        return d;
    }

    RecordingParent parent{kEditorX, kEditorY, 300, 260};
    std::vector<std::unique_ptr<CZQ_RichEditCtrlEx>> edits;
};

TEST_F(RichEditFixture, FormatsSetSavedAndReadBack)
{
    CZQ_RichEditCtrlEx* writer = Make(Record(ZQRE_OPT_BACKGROUNDCOLOR, 0));
    writer->SetWindowText("Heading\nPlain body text");
    CHARFORMAT2 heading{};
    heading.dwMask = CFM_BOLD | CFM_ITALIC | CFM_SIZE | CFM_COLOR | CFM_FACE;
    heading.dwEffects = CFE_BOLD | CFE_ITALIC;
    // The height is in twips, twentieths of a point: 280 is 14 points.
    heading.yHeight = 280;
    heading.crTextColor = RGB(200, 30, 40);
    std::strcpy(heading.szFaceName, "DejaVu Serif");
    // The end is exclusive: 0 to 7 covers the letters of "Heading" without the line break.
    writer->SetSel(0, 7);
    EXPECT_NE(writer->SetSelectionCharFormat(&heading), 0);
    // The structure was zeroed before the call, so the size found here was filled in by the
    // wrapper. A caller need not set it.
    EXPECT_EQ(heading.cbSize, 84u);
    PARAFORMAT2 centred{};
    centred.dwMask = PFM_ALIGNMENT;
    centred.wAlignment = PFA_CENTER;
    // Paragraph formats apply to the paragraphs the selection touches, here just the first. The
    // body keeps its left alignment, which is checked after reading back.
    EXPECT_NE(writer->SetParaFormat(&centred), 0);
    EXPECT_EQ(centred.cbSize, 188u);
    WriteScreenPng("rich-edit.png", {kEditorX, kEditorY, kEditorX + 230, kEditorY + 130});

    const std::filesystem::path file = std::filesystem::temp_directory_path() / "tev-rich-edit-test.tev";
    {
        // The inner block closes the stream at its end, so buffered bytes reach the file before
        // the reader opens it.
        std::ofstream out(file, std::ios::binary);
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, &ToFile};
        EXPECT_GT(writer->StreamOut(SF_RTF, stream), 0);
    }
    CZQ_RichEditCtrlEx* reader = Make(Record(0, 0, {10, 120, 210, 220}), kEditId + 1);
    {
        std::ifstream in(file, std::ios::binary);
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&in), 0, &FromFile};
        reader->StreamIn(SF_RTF, stream);
        EXPECT_EQ(stream.dwError, 0u);
    }
    // The input stream is closed by now. Windows would refuse to delete a file that is still open.
    std::filesystem::remove(file);
    CString text;
    reader->GetWindowText(text);
    EXPECT_STREQ(text, "Heading\nPlain body text");

    // The heading's format over its whole range, the body's plain one.
    CHARFORMAT2 read{};
    reader->SetSel(0, 7);
    reader->GetSelectionCharFormat(&read);
    // On reading, the mask names the attributes that are the same over the whole selection. All
    // five set on the heading must have survived the file.
    EXPECT_EQ(read.dwMask & heading.dwMask, heading.dwMask);
    // The automatic colour effect has to be off as well, because it would override the text
    // colour.
    EXPECT_EQ(read.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_AUTOCOLOR), CFE_BOLD | CFE_ITALIC);
    EXPECT_EQ(read.yHeight, 280);
    EXPECT_EQ(read.crTextColor, RGB(200, 30, 40));
    EXPECT_STREQ(read.szFaceName, "DejaVu Serif");
    PARAFORMAT2 paragraph{};
    EXPECT_NE(reader->GetParaFormat(&paragraph) & PFM_ALIGNMENT, 0);
    EXPECT_EQ(paragraph.wAlignment, PFA_CENTER);
    // The body starts at 8, after seven letters and the line break, so 10 to 14 lies wholly inside
    // it.
    reader->SetSel(10, 14);
    reader->GetSelectionCharFormat(&read);
    EXPECT_EQ(read.dwEffects & (CFE_BOLD | CFE_ITALIC), 0u);
    reader->GetParaFormat(&paragraph);
    EXPECT_EQ(paragraph.wAlignment, PFA_LEFT);
    // A selection across both runs has no single weight or size.
    reader->SetSel(0, 14);
    reader->GetSelectionCharFormat(&read);
    EXPECT_EQ(read.dwMask & (CFM_BOLD | CFM_SIZE), 0u);

    // Input that is not the edit's rich text changes nothing.
    const auto fromString = [](DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* done) -> DWORD {
        // Hands out at most size bytes and removes them from the string. When it is empty the
        // count is 0, which ends the input.
        auto* s = reinterpret_cast<std::string*>(cookie);
        *done = static_cast<LONG>(std::min<size_t>(s->size(), static_cast<size_t>(size)));
        std::memcpy(buffer, s->data(), static_cast<size_t>(*done));
        s->erase(0, static_cast<size_t>(*done));
        return 0;
    };
    std::string remaining = "{\\rtf1 not ours}";
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&remaining), 0, fromString};
    EXPECT_EQ(reader->StreamIn(SF_RTF, stream), 0);
    EXPECT_NE(stream.dwError, 0u);
    // Reading in without the selection flag replaces the whole text, so refused input must be
    // noticed before the old text is dropped.
    reader->GetWindowText(text);
    EXPECT_STREQ(text, "Heading\nPlain body text");
}

TEST_F(RichEditFixture, SkinnedBarsOnlyWithTheirFlag)
{
    // Asked for in the options but not allowed by the flags: the system bar stays.
    CZQ_RichEditCtrlEx* plain = Make(Record(ZQRE_OPT_ZQSCROLLBARV | ZQRE_OPT_CREATEZQSCROLLBARS, 0));
    EXPECT_EQ(plain->GetScrollBar(true), nullptr);
    RECT box{};
    // ERROR means the window has no region, so nothing has been cut away from the system bar.
    EXPECT_EQ(::GetWindowRgnBox(plain->GetSafeHwnd(), &box), ERROR);

    CZQ_RichEditCtrlEx* skinned = Make(
        Record(ZQRE_OPT_ZQSCROLLBARV | ZQRE_OPT_CREATEZQSCROLLBARS, ZQRE_FLAG_USEZQSCROLLBARS, {10, 120, 210, 220}),
        kEditId + 1);
    CZQ_ScrollBar* bar = skinned->GetScrollBar(true);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->GetSafeHwnd());
    // The bar must not share the edit's id, or a lookup by id among the children could find the
    // wrong window.
    EXPECT_NE(bar->GetDlgCtrlID(), kEditId + 1);
    EXPECT_TRUE(bar->IsVertical());
    // The mirroring below relies on the edit announcing its changes, and a rich edit does so only
    // for events in its mask.
    EXPECT_TRUE(static_cast<DWORD>(skinned->SendMessage(EM_GETEVENTMASK)) & ENM_UPDATE);
    // The bar lies on the strip right of the client area.
    RECT window, barRect, client;
    skinned->GetWindowRect(&window);
    skinned->GetClientRect(&client);
    bar->GetWindowRect(&barRect);
    EXPECT_EQ(barRect.right, window.right);
    // The edit has no border, so its client area starts at window.left and client.right is the
    // width left beside the bar.
    EXPECT_EQ(barRect.left, window.left + client.right);

    // Typing past the bottom: each change mirrors range, page and position.
    for (int line = 0; line < 30; ++line)
        skinned->ReplaceSel("another line of text\n");
    PumpMessages();
    SCROLLINFO system{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL}, skin = system;
    ASSERT_TRUE(::GetScrollInfo(skinned->GetSafeHwnd(), SB_VERT, &system));
    ASSERT_TRUE(bar->GetScrollInfo(&skin));
    // Makes sure that the text really overflows. Otherwise the comparisons below could hold for
    // two bars that were never filled in.
    EXPECT_GT(system.nMax, static_cast<int>(system.nPage));
    EXPECT_EQ(skin.nMin, system.nMin);
    EXPECT_EQ(skin.nMax, system.nMax);
    EXPECT_EQ(skin.nPage, system.nPage);
    EXPECT_EQ(skin.nPos, system.nPos);
    EXPECT_GT(skin.nPos, 0);

    // Switching the skinned bars on again drops the ones made before.
    skinned->SetFlags(ZQRE_FLAG_USEZQSCROLLBARS);
    EXPECT_EQ(skinned->GetScrollBar(true), nullptr);
    skinned->CreateScrollBar(true, 650, 0, 0, nullptr);
    ASSERT_NE(skinned->GetScrollBar(true), nullptr);
    EXPECT_EQ(skinned->GetScrollBar(true)->GetDlgCtrlID(), 650);
}

// A skinned bar's buttons scroll the edit it belongs to, not the window
// the bar stands in.
TEST_F(RichEditFixture, SkinnedBarButtonsScrollTheEdit)
{
    parent.logged = {WM_VSCROLL};
    auto picture = MakeStrip(16, 16, {RGB(100, 100, 100)});
    SkinnedBarRecords bar(picture.get(), {0, 0, 16, 16}, picture.get(), {0, 0, 16, 16}, picture.get(), {0, 0, 16, 16});
    tagsZQREDescription d = Record(ZQRE_OPT_ZQSCROLLBARV | ZQRE_OPT_CREATEZQSCROLLBARS, ZQRE_FLAG_USEZQSCROLLBARS,
                                   {10, 10, 210, 150});
    d.scrollBarV.templateRecord = &bar.bar;
    CZQ_RichEditCtrlEx* edit = Make(d);
    for (int line = 0; line < 30; ++line)
        edit->ReplaceSel("another line of text\n");
    edit->SetSel(0, 0);
    PumpMessages();
    ASSERT_EQ(edit->SendMessage(EM_GETFIRSTVISIBLELINE), 0);
    CZQ_ScrollBar* skinned = edit->GetScrollBar(true);
    ASSERT_NE(skinned, nullptr);
    CWnd* more = skinned->GetSubControl(CZQ_ScrollBar::kMoreButton, false);
    ASSERT_TRUE(more && more->GetSafeHwnd());
    // Press and release at the same place inside the 16 x 16 button make one click, and thus one
    // line.
    more->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    more->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    PumpMessages();
    EXPECT_EQ(edit->SendMessage(EM_GETFIRSTVISIBLELINE), 1);
    EXPECT_EQ(std::count_if(parent.messages.begin(), parent.messages.end(),
                            [](const ParentMessage& m) { return m.message == WM_VSCROLL; }),
              0);
    // The bar follows the scroll.
    SCROLLINFO info{.cbSize = sizeof(SCROLLINFO), .fMask = SIF_ALL};
    ASSERT_TRUE(skinned->GetScrollInfo(&info));
    EXPECT_EQ(info.nPos, 1);
}

TEST_F(RichEditFixture, SetupFailures)
{
    CZQ_RichEditCtrlEx edit;
    tagsZQREDescription d;
    // With the subclass option Setup looks for an existing control instead of creating one. No
    // child with id 999 exists, so the third call fails although parent and record are given.
    d.options = ZQRE_OPT_SUBCLASS;
    EXPECT_EQ(edit.Setup(nullptr, kEditId, &d), 0);
    EXPECT_EQ(edit.Setup(&parent, kEditId, nullptr), 0);
    EXPECT_EQ(edit.Setup(&parent, 999, &d), 0);
    EXPECT_TRUE(InitRichEdit20());
}

} // namespace
