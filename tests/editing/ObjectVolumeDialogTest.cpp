// The volume pop-up on the offscreen screen, opened at a point of a window
// over a small arrangement: the fader shows the object's level in tenths
// of a decibel above -40 dB, moving it sets the object (or every audio
// object), the Off box mutes, near the screen bottom it opens above the
// point, and a click elsewhere closes it without an undo snapshot.
#include "EditingFixture.h"

#include "DialogScripts.h"
#include "InstalledSkin.h"
#include "PlainWindowClass.h"

#include "editing/ObjectVolume.h"
#include "editing/ObjectVolumeDialog.h"
#include "model/Undo.h"
#include "platform/user/Input.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

using namespace tev::test;

namespace editing {
namespace {

constexpr uint32_t kMidi = MF_MIDI;

TEST(ObjectVolumeFaderScale, PositionsOfLevelsAndLevelsOfPositions)
{
    // The position is (dB + 40) * 10, held between 0 and 600. So -27.66 dB gives 123.4 and thus
    // 123, while -55 dB and 30 dB stop at the ends. Not-a-number, which no range comparison would
    // catch, has to land on 0.
    const std::pair<double, long> levels[] = {
        {-40.0, 0}, {-55.0, 0}, {0.0, 400}, {20.0, 600}, {30.0, 600}, {-27.66, 123}, {std::nan(""), 0},
    };
    for (const auto& [db, position] : levels)
        EXPECT_EQ(ObjectVolumeFaderPosition(db), position) << db;
    // The way back starts from the whole position: 123 / 10 - 40 = -27.7, so a level between two
    // steps does not survive the round trip.
    EXPECT_NEAR(ObjectVolumeFaderDb(123), -27.7, 1e-9);
    EXPECT_NEAR(ObjectVolumeFaderDb(600), 20.0, 1e-9);
}

// Gives each test one audio, one MIDI and one video object on tracks of their own, and a main
// window of 800 by 600 as the pop-up's parent. The helpers open the pop-up, find it again through
// the window list, and drive it with injected clicks or scroll messages.
class ObjectVolumeDialogTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        skin = std::make_unique<InstalledSkin>(dir.Path() / "skin");
        built = std::make_unique<ArrangementBuilder>(3, false);
        vip = built->vip;
        audio = built->Add(0, 0, 1000, MF_WAVEFILE);
        midi = built->Add(1, 0, 1000, kMidi);
        video = built->Add(2, 0, 1000, MF_VIDEO);
        // A common starting level lets a test recognise an object that a command left alone.
        for (PlayListEntry* o : {audio, midi, video})
            o->ple_Volume = OBJECT_VOLUME_UNITY;
        ASSERT_TRUE(
            main.CreateEx(0, PlainWindowClass(), "main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    }
    void TearDown() override
    {
        // A test may end with the pop-up still open. It goes first, while its parent window and
        // the arrangement it was opened for still exist; the rest follows in reverse order of
        // SetUp.
        if (CObjectVolumeDlg* dialog = Shown())
            dialog->DestroyWindow();
        main.DestroyWindow();
        built.reset();
        skin.reset();
        EditingTest::TearDown();
    }

    // The pop-up on the screen, if any.
    static CObjectVolumeDlg* Shown()
    {
        // Stays null if no top-level window is a volume pop-up, which the tests use as the sign
        // that it has closed.
        CObjectVolumeDlg* found = nullptr;
        EnumWindows(
            [](HWND window, LPARAM out) -> BOOL {
                // The permanent map yields null for a handle without a lasting MFC object, and
                // dynamic_cast passes that null on, so foreign windows drop out here.
                if (auto* d = dynamic_cast<CObjectVolumeDlg*>(CWnd::FromHandlePermanent(window)))
                    *reinterpret_cast<CObjectVolumeDlg**>(out) = d;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }
    CObjectVolumeDlg* Open(PlayListEntry* object, int x = 100, int y = 100, bool muteBox = true)
    {
        // This check does not end the test, so callers still have to test the returned pointer
        // before using it.
        EXPECT_EQ(ShowObjectVolumeDialog(vip, object, &main, x, y, muteBox), 1);
        Pump();
        return Shown();
    }
    static void ClickAt(POINT p)
    {
        // The point is in screen coordinates, which is why ClickControl takes its centre from
        // GetWindowRect. Press and release are both queued before the messages are pumped.
        InjectMouseButton(MouseButton::Left, true, p.x, p.y);
        InjectMouseButton(MouseButton::Left, false, p.x, p.y);
        Pump();
    }
    static void ClickControl(CWnd& dialog, int id)
    {
        CRect r;
        dialog.GetDlgItem(id)->GetWindowRect(&r);
        ClickAt(r.CenterPoint());
    }
    static void MoveFader(CObjectVolumeDlg& d, long position)
    {
        // Setting the position is followed by the scroll message a drag would cause, with the
        // fader's handle in lParam to say which control moved. Positions are tenths of a decibel
        // above -40 dB, so 400 is unity.
        d.m_fader.SetPos(position, FALSE, FALSE);
        d.SendMessage(WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(d.m_fader.GetSafeHwnd()));
    }

    std::unique_ptr<InstalledSkin> skin;
    std::unique_ptr<ArrangementBuilder> built;
    ProjektInfo* vip = nullptr;
    PlayListEntry *audio = nullptr, *midi = nullptr, *video = nullptr;
    CWnd main;
};

TEST_F(ObjectVolumeDialogTest, TheFaderShowsTheLevelInTenthsOfADecibel)
{
    // 0x7FFF is about -6.02 dB, hence 339.8 and rounded 340. 0x10 is near -72 dB and stops at 0,
    // as silence does. Ten times unity is exactly 20 dB, the top at 600, and eleven times stays
    // there.
    const struct {
        int32_t volume;
        long position;
    } cases[] = {{0xFFFF, 400}, {0x7FFF, 340}, {0, 0}, {0x10, 0}, {0xFFFF * 10, 600}, {0xFFFF * 11, 600}};
    for (const auto& c : cases) {
        audio->ple_Volume = c.volume;
        CObjectVolumeDlg* d = Open(audio);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->m_fader.GetPos(), c.position) << c.volume;
        // Closed before the next round, so that Shown cannot return the pop-up of the previous
        // volume.
        d->DestroyWindow();
        EXPECT_EQ(Shown(), nullptr);
    }
}

TEST_F(ObjectVolumeDialogTest, TheFaderAndTheOffBoxSetTheObjectWithoutUndo)
{
    const int32_t snapshots = vip->pi_UndoPICount;
    CObjectVolumeDlg* d = Open(audio);
    ASSERT_NE(d, nullptr);
    Screenshot(d->m_hWnd, "object-volume");
    // The lowest position is -40 dB and not silence: 65535 * 0.01 = 655.35, stored as 655.
    MoveFader(*d, 0);
    EXPECT_EQ(audio->ple_Volume, 655);
    MoveFader(*d, 340);
    EXPECT_EQ(audio->ple_Volume, 32845); // 10^(-0.6 / 2) of unity
    EXPECT_EQ(midi->ple_Volume, OBJECT_VOLUME_UNITY);

    // The fader moves may have set the redraw flag already. Clearing it first shows that the box
    // sets it too.
    audio->ple_Flags &= ~PLE_REDRAW;
    ClickControl(*d, IDC_OBJECT_VOLUME_MUTE);
    EXPECT_EQ(audio->ple_Flags & (PLE_MUTED | PLE_REDRAW), PLE_MUTED | PLE_REDRAW);
    ClickControl(*d, IDC_OBJECT_VOLUME_MUTE);
    EXPECT_EQ(audio->ple_Flags & PLE_MUTED, 0u);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots);

    // A click into the window below closes the pop-up.
    ClickAt({700, 500});
    EXPECT_EQ(Shown(), nullptr);
    EXPECT_EQ(vip->pi_UndoPICount, snapshots);
}

TEST_F(ObjectVolumeDialogTest, WithoutObjectEveryAudioAndMidiObjectFollows)
{
    // A null object means the whole arrangement: fader and box then reach the audio and the MIDI
    // object, while the video object keeps its level and its mute state.
    CObjectVolumeDlg* d = Open(nullptr);
    ASSERT_NE(d, nullptr);
    MoveFader(*d, 0);
    EXPECT_EQ(audio->ple_Volume, 655);
    EXPECT_EQ(midi->ple_Volume, 655);
    EXPECT_EQ(video->ple_Volume, OBJECT_VOLUME_UNITY);
    ClickControl(*d, IDC_OBJECT_VOLUME_MUTE);
    EXPECT_TRUE(audio->ple_Flags & PLE_MUTED);
    EXPECT_TRUE(midi->ple_Flags & PLE_MUTED);
    EXPECT_FALSE(video->ple_Flags & PLE_MUTED);
}

TEST_F(ObjectVolumeDialogTest, NothingOpensWithoutProjectOrAudioObject)
{
    EXPECT_EQ(ShowObjectVolumeDialog(nullptr, audio, &main, 0, 0, true), 0);
    // With no object given and just a video object present, there is nothing the fader could act
    // on, so the call returns 0 as it does for a null project.
    ArrangementBuilder silent(1, false);
    silent.Add(0, 0, 1000, MF_VIDEO);
    EXPECT_EQ(ShowObjectVolumeDialog(silent.vip, nullptr, &main, 0, 0, true), 0);
    Pump();
    EXPECT_EQ(Shown(), nullptr);
}

TEST_F(ObjectVolumeDialogTest, ItOpensAtThePointAndAboveItNearTheScreenBottom)
{
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    CRect high, low, noBox, centred, withBox;
    CObjectVolumeDlg* d = Open(audio, 100, 100);
    ASSERT_NE(d, nullptr);
    // The rectangle is copied before DestroyWindow, because the later cases are compared with it
    // once this window is gone.
    d->GetWindowRect(&high);
    d->DestroyWindow();
    EXPECT_EQ(high.TopLeft(), CPoint(100, 100));

    d = Open(audio, 100, work.bottom - 10);
    ASSERT_NE(d, nullptr);
    d->GetWindowRect(&low);
    d->DestroyWindow();
    // The given y becomes the bottom edge here instead of the top, and the equal size shows that
    // the pop-up was moved, not cut off.
    EXPECT_EQ(low.bottom, work.bottom - 10);
    EXPECT_EQ(low.Size(), high.Size());

    // Without the box the pop-up is shorter by it and keeps its top.
    d = Open(audio, 100, 100, false);
    ASSERT_NE(d, nullptr);
    d->GetWindowRect(&noBox);
    CRect box;
    // A hidden control keeps its size, so the height by which the pop-up shrinks can still be read
    // from the box itself.
    d->GetDlgItem(IDC_OBJECT_VOLUME_MUTE)->GetClientRect(&box);
    EXPECT_FALSE(d->GetDlgItem(IDC_OBJECT_VOLUME_MUTE)->IsWindowVisible());
    d->DestroyWindow();
    EXPECT_EQ(noBox.top, 100);
    EXPECT_EQ(noBox.Height(), high.Height() - box.Height());

    // A coordinate not given stays centred.
    d = Open(audio, 2147483647, 100);
    // Just x is left open by the largest int; y is still honoured, so the top stays at 100.
    ASSERT_NE(d, nullptr);
    d->GetWindowRect(&centred);
    d->DestroyWindow();
    EXPECT_EQ(centred.top, 100);
    EXPECT_NE(centred.left, 100);
}

} // namespace
} // namespace editing
