// The play speed page: the speed range with and without the video's own
// sound, typed speeds and durations clamped into it, reverse play and the
// sound's removal.
#include "EffectAreaFixture.h"

#include "effectpages/PlaySpeedPage.h"
#include "model/EffectValues.h"
#include "model/ObjectSpeed.h"
#include "model/PlayListEntry.h"
#include "ResourceIds.h"
#include "gui/controls/Static.h"
#include "listeners/ProgramNotify.h"
#include "pictures/FrameCacheLevels.h"
#include "audio/RequesterServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class PlaySpeedPageTest : public EffectAreaFixture {
protected:
    void TearDown() override
    {
        GetRequesterServices().AskMessage = nullptr;
        EffectAreaFixture::TearDown();
    }
    void Open(bool withSound)
    {
        object->ple_OrigStartSample = 0;
        object->ple_OrigEndSample = 48000;
        if (withSound) {
            object->ple_Group = 7;
            sound = builder->Add(1, 48000, 96000, MF_FILE, 7);
            sound->ple_OrigEndSample = 48000;
        }
        object->ple_Flags |= PLE_SELECTED;
        page = dynamic_cast<CEasyFxPlayspeedPage*>(
            pages->Add(EXPLORER_TAB_EFFECTS, "IDC_DIALOG_SM_PLAYSPEED_SUB_PAGE"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->GetSpeedFader().m_hWnd, nullptr);
    }
    void TypeSpeed(float speed)
    {
        page->SendMessage(WM_EASYFX_EDIT_VALUE, reinterpret_cast<WPARAM>(page->GetSpeedEdit().m_hWnd),
                          static_cast<LPARAM>(speed * 100));
    }
    float Speed() { return GetPlayListEntryTimeFactor(object, TIME_FACTOR_USER); }
    std::string Label(int id)
    {
        CString text;
        page->GetDlgItemText(id, text);
        return static_cast<const char*>(text);
    }
    CEasyFxPlayspeedPage* page = nullptr;
    PlayListEntry* sound = nullptr;
};

TEST_F(PlaySpeedPageTest, AloneTheSpeedRunsFromAQuarterToFour)
{
    Open(false);
    EXPECT_EQ(page->GetAudioPartner(), nullptr);
    EXPECT_EQ(page->GetSpeedFader().GetMinValue(), 25);
    EXPECT_EQ(page->GetSpeedFader().GetMaxValue(), 400);
    EXPECT_EQ(Label(IDC_EASYFX_SPEED_SCALE_LEFT), "0.25");
    EXPECT_EQ(Label(IDC_EASYFX_SPEED_SCALE_RIGHT), "4");
    const struct {
        float typed, speed;
        bool reversed;
    } cases[] = {{-2, 2, true}, {2, 2, false}, {0, 0.25f, false}, {9, 4, false}, {0.1f, 0.25f, false}};
    for (const auto& c : cases) {
        TypeSpeed(c.typed);
        EXPECT_FLOAT_EQ(Speed(), c.speed) << c.typed;
        EXPECT_EQ(SFXIsActive(object, FX_REVERSE), c.reversed) << c.typed;
        // The object lasts its material played at that speed.
        EXPECT_EQ(object->ple_EndZeit - object->ple_StartZeit, static_cast<int32_t>(48000 / c.speed)) << c.typed;
    }
}

// A speed change moves every frame of the video: unlike the picture pages,
// the page keeps none of its source's decoded frames at a level of its own.
TEST_F(PlaySpeedPageTest, WhileItShowsAVideoTheSourceKeepsNoFramesForIt)
{
    ProjektInfo source{};
    object->ple_PI = &source;
    Open(false);
    EXPECT_EQ(GetSourceFrameCacheLevel(&source), FRAME_CACHE_LEVEL_NONE);
    SetObjectFrameCacheLevel(object, FRAME_CACHE_LEVEL_NONE);
    object->ple_PI = nullptr;
}

TEST_F(PlaySpeedPageTest, WithItsSoundTheSpeedStaysBetweenHalfAndDouble)
{
    Open(true);
    ASSERT_EQ(page->GetAudioPartner(), sound);
    EXPECT_EQ(page->GetSpeedFader().GetMinValue(), 50);
    EXPECT_EQ(Label(IDC_EASYFX_SPEED_SCALE_MIDDLE), "1.15");
    for (auto [typed, speed] : {std::pair{3.0f, 2.0f}, {0.3f, 0.5f}, {-1.0f, 0.5f}}) {
        TypeSpeed(typed);
        EXPECT_FLOAT_EQ(Speed(), speed) << typed;
        EXPECT_FALSE(SFXIsActive(object, FX_REVERSE)) << typed;
        EXPECT_EQ(sound->ple_EndZeit, object->ple_EndZeit) << typed;
    }
}

TEST_F(PlaySpeedPageTest, ADurationSetsTheSpeedAndIsCommitted)
{
    Open(false);
    CSmpteEdit& edit = page->GetDurationEdit();
    ASSERT_NE(edit.GetSafeHwnd(), nullptr);
    EXPECT_EQ(edit.GetValue(), object->ple_EndZeit - object->ple_StartZeit);
    EXPECT_EQ(edit.GetTimeFormat(), builder->vip->pi_TimeUnit);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    const double material = static_cast<double>(object->ple_OrigEndSample) - object->ple_OrigStartSample;
    auto leave = [&](int64_t samples) {
        edit.SetValue(samples);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_SPEED_LENGTH_EDIT, EN_KILLFOCUS),
                          reinterpret_cast<LPARAM>(edit.GetSafeHwnd()));
    };
    // Half the material's length: twice as fast.
    leave(static_cast<int64_t>(material / 2));
    EXPECT_FLOAT_EQ(Speed(), 2.0f);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // Nothing for 0, and no speed beyond the range for a tiny duration.
    leave(0);
    EXPECT_FLOAT_EQ(Speed(), 2.0f);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    leave(1);
    EXPECT_FLOAT_EQ(Speed(), 4.0f);
}

TEST_F(PlaySpeedPageTest, ReversingAsksToDeleteTheSoundFirst)
{
    Open(true);
    // Another selected object of the sound's track, grouped with the video
    // by the same grouping: it goes back to the group it had before.
    PlayListEntry* other = builder->Add(1, 200000, 248000, MF_FILE, 7);
    other->ple_PrevGroup = 3;
    other->ple_Flags |= PLE_SELECTED;
    static std::vector<std::string> asked;
    static int answer;
    asked.clear();
    GetRequesterServices().AskMessage = [](int32_t id, const int32_t* buttons, int count, const char* key) {
        asked.push_back(std::to_string(id) + " " + std::to_string(buttons[0]) + "/" + std::to_string(buttons[1]) + " " +
                        std::to_string(count) + " " + (key ? key : ""));
        return answer;
    };
    const auto click = [&] { page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_SPEED_REVERSE, BN_CLICKED), 0); };
    // "Annulla", and a closed requester: nothing changes.
    for (int cancel : {1, -1}) {
        answer = cancel;
        click();
        EXPECT_FALSE(SFXIsActive(object, FX_REVERSE)) << cancel;
        EXPECT_EQ(page->GetAudioPartner(), sound) << cancel;
        EXPECT_FALSE(page->IsDlgButtonChecked(IDC_EASYFX_SPEED_REVERSE)) << cancel;
        EXPECT_EQ(other->ple_Group, 7) << cancel;
    }
    answer = 0; // "Elimina adesso oggetto audio"
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    click();
    EXPECT_TRUE(SFXIsActive(object, FX_REVERSE));
    EXPECT_EQ(page->GetAudioPartner(), nullptr);
    EXPECT_EQ(builder->Track(1)->si_PlayListEntryCount, 1);
    EXPECT_EQ(other->ple_Group, 3);
    EXPECT_EQ(other->ple_PrevGroup, 0);
    EXPECT_FALSE(other->ple_Flags & PLE_SELECTED);
    EXPECT_EQ(page->GetSpeedFader().GetMaxValue(), 400);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], "9205 9206/1506 2 TEXT_WHICH_ACTION_ON_AUTO_UNGROUP_AUDIOPLES");
    // Without its sound the video reverses at once, and back.
    click();
    EXPECT_FALSE(SFXIsActive(object, FX_REVERSE));
    EXPECT_EQ(asked.size(), 3u);
}

TEST_F(PlaySpeedPageTest, ResetKeepsTheReverseStateAndPicturesAreLeftAlone)
{
    Open(false);
    TypeSpeed(-3);
    ASSERT_TRUE(SFXIsActive(object, FX_REVERSE));
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFX_SPEED_RESET, BN_CLICKED), 0);
    EXPECT_FLOAT_EQ(Speed(), 1.0f);
    EXPECT_TRUE(SFXIsActive(object, FX_REVERSE));
    PlayListEntry* picture = builder->Add(1, 200000, 248000, MF_PICTURE);
    EXPECT_FALSE(SetObjectSpeed(object, nullptr, 0.0f, builder->vip));
    object->ple_Flags &= ~PLE_SELECTED;
    picture->ple_Flags |= PLE_SELECTED;
    NotifyObjectEvent(builder->vip, picture, ObjectEvent::CurrentChanged);
    EXPECT_FALSE(page->GetSpeedFader().IsWindowVisible());
    EXPECT_TRUE(page->GetHintWindow()->IsWindowVisible());
}

// Over a page without a video the hint is the skin's framed box, 200 x 90,
// with its text wrapped onto lines of their own rather than cut at the edge.
TEST_F(PlaySpeedPageTest, TheHintWrapsItsTextInTheSkinsFramedBox)
{
    Open(false);
    PlayListEntry* picture = builder->Add(1, 200000, 248000, MF_PICTURE);
    object->ple_Flags &= ~PLE_SELECTED;
    picture->ple_Flags |= PLE_SELECTED;
    NotifyObjectEvent(builder->vip, picture, ObjectEvent::CurrentChanged);
    CZQ_Static* hint = page->GetHintWindow();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->IsWindowVisible());
    hint->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    RECT box{};
    hint->GetWindowRect(&box);
    EXPECT_EQ(box.right - box.left, 200);
    EXPECT_EQ(box.bottom - box.top, 90);
    const ScreenImage& screen = ComposeScreen();
    EXPECT_EQ(screen.ColorAt(box.left + 2, box.top + 2) & 0xFFFFFF, RGB(214, 218, 226));
    // Bands of rows holding dark text pixels, with no dark pixel at the sides.
    int lines = 0;
    bool inLine = false;
    for (int y = box.top; y < box.bottom; ++y) {
        bool text = false;
        for (int x = box.left; x < box.right; ++x)
            if (const COLORREF c = screen.ColorAt(x, y); GetRValue(c) + GetGValue(c) + GetBValue(c) < 300)
                text = true;
        lines += text && !inLine;
        inLine = text;
    }
    EXPECT_GE(lines, 2);
}

} // namespace
