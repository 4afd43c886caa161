// The length dialog of pictures and transitions on the offscreen screen:
// the slider's piecewise scale, what it proposes, a typed length below one
// frame corrected, OK on the shown picture, "Applica a tutti" on every
// picture or transition, the markers' range, and Cancel going back to the
// undo copy.
#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "ModelFixture.h"
#include "PlainWindowClass.h"
#include "tests/support/ArrangementBuilder.h"

#include "model/Markers.h"
#include "model/TrackObjects.h"
#include "model/Undo.h"
#include "settings/newproject/ObjectLengthDlg.h"
#include "video/ObjectLengths.h"
#include "video/TransitionInfo.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <memory>

using namespace tev::test;

namespace {

constexpr int32_t kLengthRate = 48000;

TEST(LengthSliderScale, PositionsAndLengthsFollowTheThreePieces)
{
    const LengthSliderScale scale(kLengthRate);
    EXPECT_EQ(scale.minimum, 1920) << "one frame at 25 frames per second";
    struct Case {
        int32_t position, length;
    };
    const Case slider[] = {
        {0, 1920}, {4, 1920}, {100, kLengthRate}, {443, 1437665}, {799, 60 * kLengthRate}, {1000, 3600 * kLengthRate},
    };
    for (const Case& c : slider)
        EXPECT_EQ(scale.LengthAt(c.position), c.length) << c.position;
    // 900 lies on the last piece: 60 s plus 101/201 of 59 minutes.
    EXPECT_EQ(scale.LengthAt(900), 60 * kLengthRate + static_cast<int32_t>(int64_t(3540) * kLengthRate * 101 / 201));

    struct Typed {
        int64_t length;
        std::optional<int32_t> position;
    };
    const Typed typed[] = {
        {0, 0},
        {kLengthRate, 100},
        {30 * kLengthRate, 443},
        {60 * kLengthRate, 799},
        {3600 * kLengthRate, 1000},
        {3600 * kLengthRate + 1, std::nullopt},
        {-1, std::nullopt},
    };
    for (const Typed& t : typed)
        EXPECT_EQ(scale.PositionOf(t.length), t.position) << t.length;
    EXPECT_EQ(ObjectLengthRate(nullptr), 48000);
}

class ObjectLengthDialog : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        skin = std::make_unique<InstalledSkin>(temp.Path() / "skin");
        ASSERT_TRUE(
            main.CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
        built = std::make_unique<ArrangementBuilder>(2);
        p = built->vip;
        p->pi_Periods = kLengthRate;
        picture = built->Add(0, 0, 45 * kLengthRate, MF_PICTURE);
        video = built->Add(0, 45 * kLengthRate, 50 * kLengthRate, MF_VIDEO);
        other = built->Add(0, 50 * kLengthRate, 53 * kLengthRate, MF_PICTURE);
        ASSERT_NE(CreateUndoProjekt(p), nullptr);
    }
    void TearDown() override
    {
        built.reset();
        main.DestroyWindow();
        skin.reset();
        ModelFixture::TearDown();
    }

    using Dialog = Scripted<CObjectLengthDlg>;
    // Runs the dialog on `object` with the flags its opener gives.
    INT_PTR Run(CObjectLengthDlg::Mode mode, PlayListEntry* object, uint32_t flags, std::function<void(Dialog&)> script)
    {
        Dialog dialog(mode, &main);
        dialog.InitSelection(p, object,
                             mode == CObjectLengthDlg::OBJECT_LENGTH ? MF_PICTURE : MF_VIDEO_PICTURE_TITLE_MASK, flags,
                             nullptr);
        dialog.script = std::move(script);
        return dialog.DoModal();
    }
    static CSmpteEdit* Edit(CWnd& d) { return static_cast<CSmpteEdit*>(d.GetDlgItem(IDC_OBJLEN_EDIT)); }
    static void Click(CWnd& d, UINT id) { d.GetDlgItem(static_cast<int>(id))->SendMessage(BM_CLICK); }
    static int32_t Length(const PlayListEntry* o) { return o->ple_EndZeit - o->ple_StartZeit; }
    // The objects of the first track as the model holds them now.
    std::vector<PlayListEntry*> Objects()
    {
        std::vector<PlayListEntry*> all;
        for (PlayListEntry* o = GetFirstTrackObject(built->Track(0)); o; o = GetNextTrackObject(o))
            all.push_back(o);
        return all;
    }

    std::unique_ptr<InstalledSkin> skin;
    CWnd main;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* p = nullptr;
    PlayListEntry *picture = nullptr, *video = nullptr, *other = nullptr;
};

TEST_F(ObjectLengthDialog, ALongPictureIsProposedTwentySecondsAndOKSetsTheTypedLength)
{
    int64_t proposed = 0;
    long slider = -1, afterTyping = -1, afterShort = -1;
    int64_t corrected = 0;
    EXPECT_EQ(Run(CObjectLengthDlg::OBJECT_LENGTH, picture, PREVNEXT_UNDO | PREVNEXT_MULTISELECTION,
                  [&](Dialog& d) {
                      proposed = d.EditedLength();
                      slider = d.SliderPosition();
                      Edit(d)->SetValue(30 * kLengthRate);
                      afterTyping = d.SliderPosition();
                      Edit(d)->SetValue(100);
                      Pump();
                      afterShort = d.SliderPosition();
                      corrected = d.EditedLength();
                      Edit(d)->SetValue(7 * kLengthRate);
                      Click(d, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(proposed, 20 * kLengthRate);
    EXPECT_EQ(slider, *LengthSliderScale(kLengthRate).PositionOf(20 * kLengthRate));
    EXPECT_EQ(afterTyping, 443);
    EXPECT_EQ(afterShort, 4);
    EXPECT_EQ(corrected, 1920) << "below one frame the edit shows the minimum";
    EXPECT_EQ(Length(picture), 7 * kLengthRate);
    EXPECT_EQ(Length(other), 3 * kLengthRate) << "not selected: unchanged";
}

TEST_F(ObjectLengthDialog, TheSliderWritesItsLengthIntoTheEdit)
{
    const std::pair<long, int64_t> positions[] = {
        {0, 1920}, {100, kLengthRate}, {799, 60 * kLengthRate}, {1000, 3600 * kLengthRate}};
    for (const auto& [position, length] : positions) {
        int64_t shown = 0;
        (void)Run(CObjectLengthDlg::OBJECT_LENGTH, picture, PREVNEXT_UNDO, [&, position = position](Dialog& d) {
            CWnd* slider = d.GetDlgItem(IDC_OBJLEN_SLIDER);
            static_cast<CZQ_Fader*>(slider)->SetPos(position, FALSE, FALSE);
            d.SendMessage(WM_HSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider->GetSafeHwnd()));
            shown = d.EditedLength();
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(shown, length) << position;
    }
}

TEST_F(ObjectLengthDialog, ApplyToAllSetsEveryPictureAndCloses)
{
    other->ple_Flags |= PLE_SELECTED;
    EXPECT_EQ(Run(CObjectLengthDlg::OBJECT_LENGTH, picture, PREVNEXT_UNDO | PREVNEXT_MULTISELECTION,
                  [](Dialog& d) {
                      Edit(d)->SetValue(5 * kLengthRate);
                      Click(d, IDC_OBJLEN_APPLY_ALL);
                  }),
              IDOK);
    const std::vector<PlayListEntry*> objects = Objects();
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(Length(objects[0]), 5 * kLengthRate);
    EXPECT_EQ(Length(objects[1]), 5 * kLengthRate) << "the video keeps the length of its material";
    EXPECT_EQ(Length(objects[2]), 5 * kLengthRate);
    EXPECT_TRUE(sink.Events().empty()) << "no question after applying to all";
}

TEST_F(ObjectLengthDialog, TheMarkerRangeLimitsOKToThePicturesBetweenTheMarkers)
{
    p->pi_Size = other->ple_EndZeit;
    ASSERT_NE(SetStartEndMarkers(p, 40 * kLengthRate, 52 * kLengthRate), 0);
    (void)Run(CObjectLengthDlg::OBJECT_LENGTH, picture, PREVNEXT_UNDO, [](Dialog& d) {
        Edit(d)->SetValue(2 * kLengthRate);
        d.CheckDlgButton(IDC_OBJLEN_MARKER_RANGE, BST_CHECKED);
        Click(d, IDOK);
    });
    EXPECT_EQ(Length(picture), 45 * kLengthRate) << "starts before the range";
    EXPECT_EQ(Length(other), 2 * kLengthRate);
}

TEST_F(ObjectLengthDialog, CancelGoesBackToTheUndoCopy)
{
    EXPECT_EQ(Run(CObjectLengthDlg::OBJECT_LENGTH, picture, PREVNEXT_UNDO,
                  [&](Dialog& d) {
                      (void)SetObjectLength(p, picture, 9 * kLengthRate, false, false);
                      Click(d, IDCANCEL);
                  }),
              IDCANCEL);
    const std::vector<PlayListEntry*> objects = Objects();
    ASSERT_FALSE(objects.empty());
    EXPECT_EQ(Length(objects[0]), 45 * kLengthRate);
}

TEST_F(ObjectLengthDialog, TransitionLengthsOfOneObjectOrOfTheWholeMovie)
{
    for (PlayListEntry* o : {picture, video}) {
        CTransitionInfo fade;
        fade.SetType(CTransitionInfo::kCrossFade, nullptr);
        ASSERT_TRUE(fade.ApplyToObject(o, kLengthRate));
    }
    auto transitionOf = [](PlayListEntry* o, ProjektInfo* project) {
        CTransitionInfo t;
        return t.ReadFromObject(o) ? t.GetLength(project) : -1;
    };
    std::string caption;
    int64_t proposed = 0;
    (void)Run(CObjectLengthDlg::TRANSITION_LENGTH, picture, PREVNEXT_UNDO, [&](Dialog& d) {
        CString text;
        d.GetWindowText(text);
        caption = static_cast<const char*>(text);
        proposed = d.EditedLength();
        Edit(d)->SetValue(2 * kLengthRate);
        Click(d, IDOK);
    });
    EXPECT_EQ(caption, "Fissa durata transizione");
    EXPECT_EQ(proposed, kLengthRate);
    std::vector<PlayListEntry*> objects = Objects();
    EXPECT_EQ(transitionOf(objects[0], p), 2 * kLengthRate);
    EXPECT_EQ(transitionOf(objects[1], p), kLengthRate);

    (void)Run(CObjectLengthDlg::TRANSITION_LENGTH, objects[0], PREVNEXT_UNDO, [](Dialog& d) {
        Edit(d)->SetValue(kLengthRate / 2);
        Click(d, IDC_OBJLEN_APPLY_ALL);
    });
    objects = Objects();
    EXPECT_EQ(transitionOf(objects[0], p), kLengthRate / 2);
    EXPECT_EQ(transitionOf(objects[1], p), kLengthRate / 2);
}

TEST_F(ObjectLengthDialog, AVideoHasNoLengthOfItsOwnToSet)
{
    EXPECT_FALSE(ShowObjectLengthDialog(p, video));
    EXPECT_FALSE(ShowTransitionLengthDialog(p, nullptr));
}

} // namespace
