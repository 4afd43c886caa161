// The TV cropping page of the movie's effect dialogs, hosted in a cleaning
// dialog: the test project it shows instead of the movie, the margins it
// writes there, reset, and anti-cropping for all pictures, videos or titles
// with the mixed state of a movie whose objects disagree.
#include "DialogScripts.h"
#include "EffectPagesFixture.h"
#include "InstalledSkin.h"

#include "effectpages/cleaning/CleaningDialog.h"
#include "effectpages/cleaning/CleaningIds.h"
#include "effectpages/cleaning/TvCropPage.h"
#include "gui/controls/ColorFrame.h"
#include "model/EffectValues.h"
#include "model/Undo.h"
#include "transport/controls/SkinnedFader.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tev::test;

namespace {

// A cleaning dialog that holds the TV cropping page beside its tabs, as the
// movie's dialogs do.
class TvCropHost : public CVideoCleaningDlg {
public:
    TvCropHost(ProjektInfo* movie, PlayListEntry* object) : m_movie(movie), m_object(object) {}
    // The window is destroyed while the page object is still whole, since members go only after
    // this body. A page that never got a window has no handle and is skipped.
    ~TvCropHost() override
    {
        if (crop && crop->GetSafeHwnd())
            crop->DestroyWindow();
    }
    CCleaningPage* GetPage(int index) const override
    {
        // Index 4 is the extra page, and the other indices fall through to the base dialog. Until
        // CreatePages has run, crop is empty and index 4 answers null.
        return index == 4 ? crop.get() : CVideoCleaningDlg::GetPage(index);
    }
    void RefreshPreview() override
    {
        // Counted before the base does its work, so a test can compare the number before and after
        // an action.
        ++refreshes;
        CVideoCleaningDlg::RefreshPreview();
    }
    // The host owns the page; GetPage hands out a plain pointer that must not be deleted.
    std::unique_ptr<CVCTVCrop> crop;
    int refreshes = 0;

protected:
    void CreatePages() override
    {
        // The base makes its own pages first, then the extra one is given its movie and object
        // right after it is made.
        CVideoCleaningDlg::CreatePages();
        crop = std::make_unique<CVCTVCrop>();
        crop->SetProject(m_movie);
        crop->SetObject(m_object);
    }

private:
    // Not owned: in these tests it is the builder's arrangement, which has to outlive the dialog.
    ProjektInfo* m_movie;
    PlayListEntry* m_object;
};

class TvCropPageTest : public EffectPagesFixture {
protected:
    void SetUp() override
    {
        EffectPagesFixture::SetUp();
        movie = builder->vip;
        // Two pictures, so that one can have anti-cropping while the other does not. With a single
        // title, the titles can never disagree among themselves.
        pictures[0] = builder->Add(1, 0, 24000, MF_PICTURE);
        pictures[1] = builder->Add(1, 30000, 40000, MF_PICTURE);
        title = builder->Add(1, 50000, 60000, MF_TITLE);
        ASSERT_NE(CreateUndoProjekt(movie), nullptr);
        // These settings outlive a dialog, so they are put back to defaults here; otherwise the
        // margins of one test would show up in the next.
        GetTvCropSettings() = TvCropSettings{};
    }
    void Run(std::function<void(TvCropHost&)> script)
    {
        Scripted<TvCropHost> dialog(movie, object);
        ASSERT_TRUE(dialog.Open(movie, object));
        // A failed ASSERT inside the script returns from the script alone, so EndDialog is still
        // reached and the modal loop ends instead of hanging the test.
        dialog.script = [script = std::move(script)](Scripted<TvCropHost>& d) {
            script(d);
            d.EndDialog(IDOK);
        };
        dialog.DoModal();
    }
    static void Click(CWnd* page, int id)
    {
        // A failure here leaves only this helper; the calling script goes on with its next line.
        ASSERT_NE(page->GetDlgItem(id), nullptr) << id;
        // SendMessage returns after the click has been handled, so the caller can check the result
        // on the next line.
        page->GetDlgItem(id)->SendMessage(BM_CLICK);
    }

    TempDir folder;
    // Built from the folder's path, so it must stay declared after folder. Members are destroyed
    // in reverse order, which also releases the skin before its directory.
    InstalledSkin skin{folder.Path()};
    ProjektInfo* movie = nullptr;
    PlayListEntry* pictures[2] = {};
    PlayListEntry* title = nullptr;
};

TEST_F(TvCropPageTest, AMovieThatNeverRenderedItsMarginsLosesAntiCroppingWhenTheTestPictureShows)
{
    for (PlayListEntry* o : {object, pictures[0], title})
        SFXSetActive(o, RFX_ANTI_CROPPING);
    // With 0 here InitTestPicture clears anti-cropping from objects and movie and then sets the
    // field to 1. Tests that need their anti-cropping kept set it to 1 beforehand.
    movie->pi_SafeAreaOn = 0;
    movie->pi_Flags |= PI_FLAG_ANTI_CROP_VIDEOS;
    Run([&](TvCropHost& d) {
        ASSERT_NE(d.crop->GetSafeHwnd(), nullptr);
        d.crop->InitTestPicture();
        // From here the dialog and the page show the test project, while Movie() still answers the
        // real one. The checks on flags below are therefore made on movie, not on test.
        ProjektInfo* test = d.crop->ShownProject();
        ASSERT_NE(test, nullptr);
        EXPECT_NE(test, movie);
        EXPECT_EQ(d.Project(), test) << "the dialog shows the test project";
        EXPECT_EQ(d.crop->Movie(), movie);
        for (PlayListEntry* o : {object, pictures[0], title})
            EXPECT_FALSE(SFXIsActive(o, RFX_ANTI_CROPPING));
        EXPECT_EQ(movie->pi_Flags & (PI_FLAG_ANTI_CROP_PICTURES | PI_FLAG_ANTI_CROP_VIDEOS | PI_FLAG_ANTI_CROP_TITLES),
                  0u);
        EXPECT_EQ(movie->pi_SafeAreaOn, 1);
        // 8199 stands for the pictures, 8200 for the videos and 8201 for the titles.
        for (int button : {8199, 8200, 8201})
            EXPECT_EQ(d.crop->IsDlgButtonChecked(button), BST_UNCHECKED) << button;
        d.crop->CloseTestPicture();
        EXPECT_EQ(d.Project(), movie) << "leaving the page gives the dialog its movie back";
        EXPECT_EQ(d.crop->ShownProject(), movie);
    });
}

TEST_F(TvCropPageTest, ObjectsThatDisagreeShowTheMixedStateUntilTheButtonAppliesToAll)
{
    movie->pi_SafeAreaOn = 1;
    // One of two pictures has it, so 8199 is mixed. The one title has it and so does the movie's
    // bit, so 8201 is checked. The one video has it without the movie's bit, which is mixed again.
    SFXSetActive(pictures[0], RFX_ANTI_CROPPING);
    SFXSetActive(title, RFX_ANTI_CROPPING);
    SFXSetActive(object, RFX_ANTI_CROPPING); // the only video, while the movie's bit is off
    movie->pi_Flags |= PI_FLAG_ANTI_CROP_TITLES;
    Run([&](TvCropHost& d) {
        d.crop->InitTestPicture();
        EXPECT_EQ(d.crop->IsDlgButtonChecked(8199), BST_INDETERMINATE);
        // The mixed state does not count as on.
        EXPECT_FALSE(d.crop->ApplyToAllFlag(CVCTVCrop::Pictures));
        EXPECT_EQ(d.crop->IsDlgButtonChecked(8201), BST_CHECKED) << "every title has it and so does the movie";
        EXPECT_EQ(d.crop->IsDlgButtonChecked(8200), BST_INDETERMINATE) << "the videos have it, the movie not";
        // A click on a mixed button switches on: the second picture gains anti-cropping and the
        // movie's bit is set along with it.
        Click(d.crop.get(), 8199);
        EXPECT_TRUE(SFXIsActive(pictures[0], RFX_ANTI_CROPPING));
        EXPECT_TRUE(SFXIsActive(pictures[1], RFX_ANTI_CROPPING));
        EXPECT_TRUE(SFXIsActive(object, RFX_ANTI_CROPPING)) << "videos are the other button's";
        EXPECT_TRUE(movie->pi_Flags & PI_FLAG_ANTI_CROP_PICTURES);
        EXPECT_EQ(d.crop->IsDlgButtonChecked(8199), BST_CHECKED);
        // A click on a checked button goes the other way and clears both the objects and the
        // movie's bit.
        Click(d.crop.get(), 8201);
        EXPECT_FALSE(SFXIsActive(title, RFX_ANTI_CROPPING));
        EXPECT_FALSE(movie->pi_Flags & PI_FLAG_ANTI_CROP_TITLES);
        d.crop->CloseTestPicture();
    });
}

TEST_F(TvCropPageTest, MarginsGoToTheTestProjectAndTheLastOnesComeBackForAMovieWithout)
{
    movie->pi_SafeAreaOn = 1;
    Run([&](TvCropHost& d) {
        d.crop->InitTestPicture();
        ProjektInfo* test = d.crop->ShownProject();
        for (int32_t margin : test->pi_SafeAreaMargins)
            EXPECT_EQ(margin, 0) << "the program starts with no margins";
        // The margins are indexed left 0, top 1, right 2, bottom 3. Setting an edit's text
        // notifies the page at once, so no further step is needed before the checks.
        d.crop->SetDlgItemText(cleaning::kCropTopEdit, "12");
        d.crop->SetDlgItemText(cleaning::kCropLeftEdit, "7");
        d.crop->SetDlgItemText(cleaning::kCropRightEdit, "150"); // refused
        EXPECT_EQ(test->pi_SafeAreaMargins[1], 12);
        EXPECT_EQ(test->pi_SafeAreaMargins[0], 7);
        EXPECT_EQ(test->pi_SafeAreaMargins[2], 0);
        EXPECT_EQ(movie->pi_SafeAreaMargins[1], 0) << "the movie keeps its margins";
        d.crop->CloseTestPicture();
        // The movie's own margins are still all 0, so the new test project starts with the 12 and
        // 7 typed before.
        d.crop->InitTestPicture();
        EXPECT_EQ(d.crop->ShownProject()->pi_SafeAreaMargins[1], 12) << "the last margins used";
        EXPECT_EQ(d.crop->ShownProject()->pi_SafeAreaMargins[0], 7);
        // Reset: 10 each, the preview area and rendering off.
        Click(d.crop.get(), 2185);
        EXPECT_TRUE(GetTvCropSettings().showArea);
        // The preview area was switched on just above so that the reset has something to switch
        // off.
        Click(d.crop.get(), 2199);
        for (int32_t margin : d.crop->ShownProject()->pi_SafeAreaMargins)
            EXPECT_EQ(margin, 10);
        EXPECT_FALSE(GetTvCropSettings().showArea);
        EXPECT_FALSE(d.crop->RenderFlag());
        EXPECT_EQ(d.crop->ShownProject()->pi_SafeAreaOn, 0);
        d.crop->CloseTestPicture();
    });
    // A movie with margins of its own shows them.
    movie->pi_SafeAreaMargins[3] = 4;
    // One margin other than 0 is enough for the movie's own set to be used whole: the top shows 0,
    // not the 10 left by the reset.
    Run([&](TvCropHost& d) {
        d.crop->InitTestPicture();
        EXPECT_EQ(d.crop->ShownProject()->pi_SafeAreaMargins[3], 4);
        EXPECT_EQ(d.crop->ShownProject()->pi_SafeAreaMargins[1], 0);
        d.crop->CloseTestPicture();
    });
    EXPECT_EQ(movie->pi_SafeAreaMargins[3], 4) << "making the page writes nothing into the movie";
}

// Rendering switched on writes every margin the edits show into the shown
// project, off only clears its flag; without the dialog's object the box
// keeps its state and changes nothing.
TEST_F(TvCropPageTest, RenderingOnWritesTheEditsMarginsIntoTheShownProject)
{
    movie->pi_SafeAreaOn = 1;
    Run([&](TvCropHost& d) {
        d.crop->InitTestPicture();
        ProjektInfo* test = d.crop->ShownProject();
        d.crop->SetDlgItemText(cleaning::kCropTopEdit, "12");
        d.crop->SetDlgItemText(cleaning::kCropBottomEdit, "5");
        // The project now holds 3 and 4 while the edits show 12 and 5, so the values found after
        // the click tell which side was the source.
        test->pi_SafeAreaMargins[1] = 3; // behind the page's back
        test->pi_SafeAreaMargins[3] = 4;
        // CheckDlgButton sends no click notification, so this sets the starting state without
        // running the page's handler.
        d.crop->CheckDlgButton(cleaning::kRenderCheck, BST_UNCHECKED);
        Click(d.crop.get(), cleaning::kRenderCheck);
        EXPECT_TRUE(d.crop->RenderFlag());
        EXPECT_EQ(test->pi_SafeAreaOn, 1);
        EXPECT_EQ(test->pi_SafeAreaMargins[1], 12);
        EXPECT_EQ(test->pi_SafeAreaMargins[3], 5);
        // Set apart from the edit's 12 once more, so a write on switching off would be noticed.
        test->pi_SafeAreaMargins[1] = 3;
        Click(d.crop.get(), cleaning::kRenderCheck);
        EXPECT_FALSE(d.crop->RenderFlag());
        EXPECT_EQ(test->pi_SafeAreaOn, 0);
        EXPECT_EQ(test->pi_SafeAreaMargins[1], 3) << "switched off, the margins stay";
        // Without the dialog's object only the page's flag follows the box.
        d.crop->SetObject(nullptr);
        // The flag in the project is 0 and its top margin 3 against 12 in the edit, so either kind
        // of write would show.
        Click(d.crop.get(), cleaning::kRenderCheck);
        EXPECT_TRUE(d.crop->RenderFlag());
        EXPECT_EQ(test->pi_SafeAreaOn, 0);
        EXPECT_EQ(test->pi_SafeAreaMargins[1], 3);
        d.crop->CloseTestPicture();
    });
}

// A layout may give the right and bottom margins faders of their own: they
// write the shown project's margins as the edits do, and the edits follow.
TEST_F(TvCropPageTest, TheRightAndBottomMarginFadersWriteTheShownProjectsMargins)
{
    movie->pi_SafeAreaOn = 1;
    Run([&](TvCropHost& d) {
        d.crop->InitTestPicture();
        ProjektInfo* test = d.crop->ShownProject();
        // The message goes to the dialog, not to the page, with the fader's id first and the new
        // value second.
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, cleaning::kCropRightFader, 7);
        d.SendMessage(ZJF_MSG_HORIZONTAL_VALUE, cleaning::kCropBottomFader, 12);
        EXPECT_EQ(test->pi_SafeAreaMargins[2], 7);
        EXPECT_EQ(test->pi_SafeAreaMargins[3], 12);
        // Left and top stay 0, so each fader changes its own margin and not the whole set.
        EXPECT_EQ(test->pi_SafeAreaMargins[0], 0);
        EXPECT_EQ(test->pi_SafeAreaMargins[1], 0);
        EXPECT_EQ(DlgItemText(d.crop->GetSafeHwnd(), cleaning::kCropRightEdit), "7");
        EXPECT_EQ(DlgItemText(d.crop->GetSafeHwnd(), cleaning::kCropBottomEdit), "12");
        d.crop->CloseTestPicture();
    });
    EXPECT_EQ(movie->pi_SafeAreaMargins[2], 0);
}

} // namespace

namespace {

TEST_F(TvCropPageTest, ThePageLiesOnTheTvPictureTemplateWithItsOwnControlsFromTheLayout)
{
    Run([&](TvCropHost& d) {
        EXPECT_EQ(d.crop->TemplateId(), 2838u);
        for (int id : {1242, 1372, 1243}) {
            CWnd* foreign = d.crop->GetDlgItem(id);
            ASSERT_NE(foreign, nullptr) << id;
            // The style bit belongs to the control itself. IsWindowVisible would also depend on
            // whether the parent windows are shown.
            EXPECT_FALSE(foreign->GetStyle() & WS_VISIBLE) << "the TV picture page's switch " << id;
        }
        struct Made {
            int id;
            const char* text;
        };
        for (const Made& m : {Made{4797, "Margini dell'area TV (%):"},
                              Made{4802, "Stabilizzazione contorni per tutti:"}, Made{4803, "Immagine di prova"},
                              Made{2185, "Mostra l'area TV nell'anteprima"}, Made{2182, "Applica durante il rendering"},
                              Made{2199, "Resetta"}, Made{8199, "Foto"}, Made{8200, "Video"}, Made{8201, "Titoli"},
                              Made{2186, ""}, Made{2187, ""}, Made{2183, ""}, Made{2184, ""}}) {
            CWnd* control = d.crop->GetDlgItem(m.id);
            ASSERT_NE(control, nullptr) << m.id;
            EXPECT_TRUE(control->GetStyle() & WS_VISIBLE) << m.id;
            // The entries with an empty text are checked for presence and visibility, but not for
            // what they contain.
            if (*m.text) {
                CString text;
                control->GetWindowText(text);
                EXPECT_STREQ(text, m.text) << m.id;
            }
        }
        // The margins lie left of the test picture, one beside the other.
        CRect top, left, picture;
        d.crop->GetDlgItem(2186)->GetWindowRect(&top);
        d.crop->GetDlgItem(2187)->GetWindowRect(&left);
        d.crop->GetDlgItem(2195)->GetWindowRect(&picture);
        // All three rectangles are in screen coordinates, so they compare directly: equal tops,
        // then top edit, left edit and picture from left to right without overlap.
        EXPECT_EQ(top.top, left.top);
        EXPECT_LT(top.right, left.left);
        EXPECT_LT(left.right, picture.left);
    });
}

TEST_F(TvCropPageTest, ARepaintOfThePageRefreshesThePreview)
{
    Run([&](TvCropHost& d) {
        d.crop->ShowWindow(SW_SHOW);
        // Handles the paint messages caused by showing the page before the count is read, so they
        // are not mistaken for the repaint under test.
        Pump();
        const int before = d.refreshes;
        d.crop->InvalidateRect(nullptr, TRUE);
        Pump();
        EXPECT_EQ(d.refreshes, before + 1);
        // An update region left behind would make Windows send WM_PAINT again and again, and each
        // one would refresh the preview.
        EXPECT_FALSE(::GetUpdateRect(d.crop->GetSafeHwnd(), nullptr, FALSE)) << "the page is painted";
    });
}

TEST_F(TvCropPageTest, TheFrameAroundTheTestPictureLeavesThePictureOut)
{
    Run([&](TvCropHost& d) {
        auto* frame = dynamic_cast<CZQ_ColorFrame*>(d.crop->GetDlgItem(5243));
        ASSERT_NE(frame, nullptr) << "the layout makes it a colour frame";
        CWnd* picture = d.crop->GetDlgItem(2195);
        ASSERT_NE(picture, nullptr);
        CRect expected;
        picture->GetWindowRect(&expected);
        // The clip areas are kept in the frame's client coordinates, so the picture's screen
        // rectangle is converted before comparing.
        frame->ScreenToClient(&expected);
        // This has to be an ASSERT, because the next check reads element 0.
        ASSERT_EQ(frame->GetClipAreas().size(), 1u) << "the layout's areas are replaced";
        EXPECT_EQ(CRect(frame->GetClipAreas()[0].area), expected);
    });
}

} // namespace
