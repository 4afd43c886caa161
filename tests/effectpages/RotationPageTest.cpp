// The rotation page: knobs turning the shorter way, typed angles, the
// horizon zoom, mirrors in one undo step and the show-only tracker mode.
#include "GeometryPageFixture.h"
#include "PilPicture.h"
#include "RectCompare.h"
#include "RiffDump.h"
#include "SavableMedia.h"

#include "audio/RequesterServices.h"
#include "effectpages/EffectItems.h"
#include "effectpages/RangeObjects.h"
#include "effectpages/RotationPage.h"
#include "listeners/ProgramNotify.h"
#include "model/Curves.h"
#include "model/EffectValues.h"
#include "model/Projekt.h"
#include "model/Queries.h"
#include "model/Undo.h"
#include "video/Quadrangles.h"
#include "video/VideoOutput.h"
#include "ResourceIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// The text is read as a whole number from its front: leading blanks are skipped, and the first
// character that doesn't belong to the number ends it. So "-7,5" stops at the comma and gives -7,
// and the degree sign ends "45°". A text without digits, even a lone minus, gives 0, and 360 is
// not folded back to 0.
TEST(RotationTexts, AnglesAreReadUpToTheFirstOtherCharacter)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {{"-7,5", -7}, {"abc", 0}, {" 12.7 ", 12}, {"  -", 0}, {"", 0}, {"45°", 45}, {"360", 360}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseAngleText(c.text), c.value) << c.text;
}

TEST(RotationTexts, TheHorizonZoomGrowsWithTheAngleAndIsZeroUnturned)
{
    EXPECT_EQ(GetHorizonZoom(0.0, 640, 360), 0.0);
    // A width of zero has to give exactly 0 as well, although the formula below divides by height
    // / width.
    EXPECT_EQ(GetHorizonZoom(5.0, 0.0, 360), 0.0);
    // The factor is 3.1415926 / 180, not the full-precision pi / 180. With the tolerance of 1e-12
    // below, the exact pi would already miss the expected value by about 3e-9.
    const double a = 5.0 * 0.017453292222222222;
    // For 5 degrees at 640 x 360: sin is 0.0872, divided by 0.5625 gives 0.1549; cos - 1 takes off
    // 0.0038; times 1.08 the zoom is about 0.163.
    EXPECT_NEAR(GetHorizonZoom(5.0, 640, 360), (std::sin(a) / (360.0 / 640) + std::cos(a) - 1) * 1.08, 1e-12);
    // Only the size of the angle counts, so tilting to either side needs the same zoom.
    EXPECT_DOUBLE_EQ(GetHorizonZoom(-5.0, 640, 360), GetHorizonZoom(5.0, 640, 360));
    EXPECT_GT(GetHorizonZoom(10.0, 640, 360), GetHorizonZoom(5.0, 640, 360));
}

TEST(RotationPresets, NamesComeFromTheTranslationAndTheFirstFileKeepsAName)
{
    // Preset names come from the section named like the file without its extension; an empty name
    // falls back to that file name. The four .ifx files give three entries, because "spin" and
    // "again" both translate to "Gira" and the map holds a name once. The text file is left out.
    tev::test::TempDir folder;
    for (const char* name : {"tilt.ifx", "spin.ifx", "again.ifx", "notes.txt", "plain.ifx"})
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / "translation.ini") << "[tilt]\nname=Inclina\n[spin]\nname=Gira\n[again]\nname=Gira\n"
                                                 "[plain]\nname=\n";
    const auto presets = ReadRotationPresets(folder.Path().string());
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets.at("Inclina"), folder / "tilt.ifx");
    EXPECT_EQ(presets.at("Gira"), folder / "again.ifx"); // "again" is found before "spin"
    EXPECT_EQ(presets.at("plain"), folder / "plain.ifx");
    // A folder that doesn't exist is an ordinary case and gives an empty map, not an exception.
    EXPECT_TRUE(ReadRotationPresets(folder / "missing").empty());
}

TEST(RotationReticule, TheGridSplitsTheAreaByItsHundredsOfPixels)
{
    // The spacing is the side divided by the number of lines plus one, cut to whole pixels once
    // and then multiplied. 350 / 4 gives 87, so the third vertical line is at 10 + 3 * 87 = 271;
    // rounding each line by itself would give 272. Horizontally lying lines are spaced by 200 / 4
    // = 50, the first at 20 + 50 = 70.
    const std::vector<RECT> lines = ReticuleGridLines(RECT{10, 20, 360, 220}); // 350 x 200: three lines each way
    ASSERT_EQ(lines.size(), 6u);
    // Each line is a rectangle one pixel thick across the whole area. Index 0 holds a horizontal
    // line and index 1 a vertical one, so the order in the vector matters to these checks.
    EXPECT_EQ(lines[0], (RECT{10, 70, 360, 71}));
    EXPECT_EQ(lines[1], (RECT{97, 20, 98, 220}));
    EXPECT_EQ(lines[5], (RECT{271, 20, 272, 220}));
    // A width of 99 holds no full hundred, so there is no line in either direction, however tall
    // the area is.
    EXPECT_TRUE(ReticuleGridLines(RECT{0, 0, 99, 500}).empty());
}

class RotationPageTest : public GeometryPageFixture<CEasyFx_RotSubPage> {
protected:
    RotationPageTest() : GeometryPageFixture("IDC_DIALOG_SM_ROT_SUB_PAGE") {}
    // The z angle is read from the object at the play cursor, not from the page's controls, so the
    // tests see what was really written. Angles are stored in whole steps, 16384 to a quarter turn
    // or about 0.0055 degrees each, which is why the comparisons allow 0.01.
    double Z() const { return GetObjectRotationDegrees(object, GetPlayCursorPos(builder->vip), RFX_ROTATION_Z); }
};

TEST_F(RotationPageTest, TheTrackerOnlyShowsWhileThePageIsActive)
{
    EXPECT_TRUE(page->IsMonitorModeOn());
    EXPECT_EQ(monitor.mode, TRACKER_MODE_SHOW_ONLY);
    ASSERT_FALSE(monitor.shown.empty());
    EXPECT_EQ(monitor.shown.back().p[0].x, 51); // the tracker holds it a pixel inside
    // A corner dragged on the monitor stays where the picture is.
    const TrackerQuad shown = monitor.shown.back();
    TrackerQuad dragged = shown;
    dragged.p[2].x += 30;
    // The page takes the drag and writes the allowed position back through the pointer, so the 30
    // pixels added to the corner are gone after the call.
    ASSERT_TRUE(monitor.FireQuadrangleTracking(2, shown, &dragged));
    EXPECT_EQ(dragged.p[2].x, shown.p[2].x);
    area->ActivateTab(EXPLORER_TAB_TITLES);
    EXPECT_FALSE(page->IsMonitorModeOn());
    EXPECT_EQ(monitor.mode, 7);
}

TEST_F(RotationPageTest, AMonitorGrownWiderShowsTheFrameOnTheCentredPicture)
{
    // Keeping the aspect, a 640 x 360 frame fits a window 640 x 180 as 320 x 180, which leaves
    // (640 - 320) / 2 = 160 on each side. The corner otherwise shown at x 51 is therefore expected
    // at 51 + 160 = 211, while y gets no offset.
    GetVideoOutputSettings().keepAspectForMonitor = 1;
    monitor.FireMonitorResized(640, 180); // 320 x 180 centred: offset 160
    ASSERT_FALSE(monitor.shown.empty());
    EXPECT_EQ(monitor.shown.back().p[0].x, 211);
    EXPECT_EQ(monitor.shown.back().p[0].y, 31);
}

TEST_F(RotationPageTest, AKnobTurnsTheShorterWayAndADoubleClickSetsTheAngle)
{
    // The pressed value is the reference for the first change, and each change then becomes the
    // reference for the next. From 350 to 10 the knob passes its end, so the step counts as +20
    // and not as -340.
    page->OnKnobPressed(350);
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 10);
    EXPECT_NEAR(Z(), 20, 0.01);
    EXPECT_TRUE(SFXIsActive(object, RFX_ROTATION_Z));
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 5); // 5 back
    EXPECT_NEAR(Z(), 15, 0.01);
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 345); // from 5 to 345: 20 back
    // The angle may go below zero: 15 - 20 stays -5 and is not turned into 355.
    EXPECT_NEAR(Z(), -5, 0.01);
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 5);
    EXPECT_NEAR(Z(), 15, 0.01);
    // After a double click the next knob value is taken as the angle itself, with 180 as no turn:
    // 200 means 20 degrees, whatever the angle was before.
    page->OnKnobDoubleClicked();
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 200);
    EXPECT_NEAR(Z(), 20, 0.01);
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 180); // back to no turn
    EXPECT_NEAR(Z(), 0, 0.01);
    // At an angle of zero the effect is switched off, not just left active with a neutral value.
    EXPECT_FALSE(SFXIsActive(object, RFX_ROTATION_Z));
}

TEST_F(RotationPageTest, TypedAnglesAndTheHorizonZoom)
{
    // The count is taken before the edit, so the check below shows that one typed angle costs
    // exactly one undo step.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->CommitRotationEdit(IDC_EASYFXROT_EDT_ROTX, "-7,5");
    EXPECT_NEAR(GetObjectRotationDegrees(object, GetPlayCursorPos(builder->vip), FX_ROTATION_X), -7, 0.01);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    // The horizon edit writes two effects: the z angle as typed and a zoom through the z position.
    // The plain angle edits turn without that zoom.
    page->CommitRotationEdit(IDC_EASYFXROT_ROTHORI_EDT, "3");
    EXPECT_NEAR(Z(), 3, 0.01);
    EXPECT_TRUE(SFXIsActive(object, RFX_Z_POSITION));
    EXPECT_GT(object->ple_FXValues[RFX_Z_POSITION], 0);
    // Straight again: the zoom returns to its default and goes off.
    page->OnHorizonFader(0);
    EXPECT_NEAR(Z(), 0, 0.01);
    EXPECT_FALSE(SFXIsActive(object, RFX_Z_POSITION));
}

// A white picture filling the frame, turned by 5 degrees: plainly turned
// the frame's corners show black, straightened by the horizon they stay lit.
TEST_F(RotationPageTest, AHorizonCorrectionLeavesNoBlackCorner)
{
    PilPicture white(640, 360, "im.paste((255, 255, 255), (0, 0, 640, 360))\n");
    white.Place(object);
    object->ple_SI->si_MediaFlags = MF_PICTURE;
    SetObjectSizePosFromScale(object, builder->vip, 0, SIZE{640, 360}, -1.0, 0, 0, 640, 360);
    // The sample, its flags and the geometry were changed behind the page's back, so the page has
    // to read the object again before it is used.
    page->RefreshObject(true);
    const int32_t at = GetPlayCursorPos(builder->vip);
    const std::vector<POINT> corners{{1, 1}, {638, 1}, {1, 358}, {638, 358}};
    // The corners must be lit before anything turns; otherwise the black found afterwards would
    // prove nothing about the rotation.
    ASSERT_EQ(white.LitAt(builder->vip, at, corners), "1 1 1 1");
    page->CommitRotationEdit(IDC_EASYFXROT_EDT_ROTZ, "5");
    EXPECT_EQ(white.LitAt(builder->vip, at, corners), "0 0 0 0");
    // Back to no turn first, so the horizon runs below start from the unturned picture.
    page->CommitRotationEdit(IDC_EASYFXROT_EDT_ROTZ, "0");
    // The second angle replaces the first and is not added to it. By GetHorizonZoom a frame of 640
    // x 360 needs about 0.16 at 5 degrees but about 0.46 at 15, so the zoom has to follow each new
    // angle.
    for (const char* angle : {"5", "-15"}) {
        page->CommitRotationEdit(IDC_EASYFXROT_ROTHORI_EDT, angle);
        EXPECT_NEAR(Z(), std::atoi(angle), 0.01);
        EXPECT_EQ(white.LitAt(builder->vip, at, corners), "1 1 1 1") << angle;
    }
}

TEST_F(RotationPageTest, AnAngleEditCommitsOnEnterAsAWholeNumber)
{
    CEasyFx_RotEdit& z = page->Edit(2);
    ASSERT_NE(z.m_hWnd, nullptr);
    z.SetWindowText("12,9");
    // The key on its way from the message loop: the edit takes it, so the
    // page never sees it as its default button (which would close it).
    MSG enter{z.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    // The walk starts at the edit and climbs through its parents until one of them takes the
    // message. The null stop window sets no limit, so a key the edit let through would get to the
    // page.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter));
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_NEAR(Z(), 12, 0.01);
    CString shown;
    z.GetWindowText(shown);
    // The edit is rewritten with the value that was used, so the typed ",9" disappears.
    EXPECT_STREQ(static_cast<const char*>(shown), "12");
    page->Edit(1).SetWindowText("-30");
    // Losing the focus commits just as Enter does. The message is sent directly, so the test needs
    // no real focus change.
    page->Edit(1).SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_NEAR(GetObjectRotationDegrees(object, GetPlayCursorPos(builder->vip), FX_ROTATION_Y), -30, 0.01);
}

TEST_F(RotationPageTest, AMirrorIsOneUndoStep)
{
    // The handler toggles: the first call switches the mirror on, the second off again. Each of
    // the three calls adds one undo step, whichever way it switches, and the two directions are
    // separate effects.
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    page->OnMirror(IDC_EASYFXROT_MIRROR_HORIZ);
    EXPECT_TRUE(SFXIsActive(object, FX_MIRROR_HORIZ));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
    page->OnMirror(IDC_EASYFXROT_MIRROR_HORIZ);
    EXPECT_FALSE(SFXIsActive(object, FX_MIRROR_HORIZ));
    page->OnMirror(IDC_EASYFXROT_MIRROR_VERT);
    EXPECT_TRUE(SFXIsActive(object, FX_MIRROR_VERT));
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 3);
}

TEST_F(RotationPageTest, AnOversizedSourceIsNotTurned)
{
    // One pixel over the limit is the smallest size that has to be refused.
    picture.pi_Res[0] = ROTATION_MAX_SOURCE_SIDE + 1;
    // Zero marks the cached size as unread; without it the call below could keep the old size and
    // the limit would not be noticed.
    object->ple_FrameSize[0] = 0; // read the size again
    CacheObjectFrameSize(object);
    page->OnKnobPressed(180);
    // From 180 to 200 would be a turn of 20 degrees. The angle has to stay at 0 and the user is
    // told so in exactly one box.
    page->OnKnobChanged(IDC_EASYFXROT_ROTZ, 200);
    EXPECT_NEAR(Z(), 0, 0.01);
    ASSERT_EQ(sink.Events(UiEventKind::Box).size(), 1u);
    EXPECT_NE(sink.Events(UiEventKind::Box)[0].text.find("non possono superare i 10920 Pixel"), std::string::npos)
        << sink.Events(UiEventKind::Box)[0].text;
    CString tip;
    page->GetToolTipText(tip, IDC_EASYFXROT_ROTZ);
    EXPECT_STREQ(tip, "Ruota le foto centralmente");
    page->GetToolTipText(tip, IDC_EASYFXROT_LEFT90);
    EXPECT_STREQ(tip, "");
}

TEST_F(RotationPageTest, QuarterTurnsAndTheCopy)
{
    page->OnQuarterTurn(true); // a video object: the z angle turns
    EXPECT_NEAR(Z(), 90, 0.01);
    page->OnMirror(IDC_EASYFXROT_MIRROR_VERT);
    PlayListEntry* other = builder->Add(1, 120000, 168000);
    other->ple_PI = &picture;
    // With false the copy also goes to objects that aren't selected, such as the one just added.
    ASSERT_TRUE(page->ApplyToAllObjects(false));
    EXPECT_EQ(other->ple_FXValues[RFX_ROTATION_Z], object->ple_FXValues[RFX_ROTATION_Z]);
    EXPECT_TRUE(SFXIsActive(other, FX_MIRROR_VERT));
    // The copy is limited to what this page sets: rotation and mirror go over, the width effect
    // stays off.
    EXPECT_FALSE(SFXIsActive(other, RFX_WIDTH));
    page->OnReset();
    EXPECT_NEAR(Z(), 0, 0.01);
}

// The angles shown are those at the play cursor: moving it over a turning
// object shows the new angle.
TEST_F(RotationPageTest, MovingThePlayCursorShowsTheAngleThere)
{
    const int32_t start = object->ple_StartZeit, end = object->ple_EndZeit;
    ASSERT_TRUE(RubberSetPointValue(object, RFX_ROTATION_Z, start, 0));
    // The last key lies one position before the object's end, so the whole turn falls inside the
    // object.
    ASSERT_TRUE(RubberSetPointValue(object, RFX_ROTATION_Z, end - 1, 16384)); // a quarter turn
    PLERangeObject range(object, builder->vip);
    const auto shown = [&] {
        CString text;
        page->GetDlgItemText(IDC_EASYFXROT_EDT_ROTZ, text);
        return std::string(static_cast<const char*>(text));
    };
    range.SetCursor(start, false);
    const std::string first = shown();
    range.SetCursor((start + end) / 2, false);
    // The expected text comes from the curve's value at the cursor, not from a fixed 45, so the
    // check doesn't depend on how the curve runs between its keys.
    EXPECT_EQ(shown(), std::to_string(std::lround(Z())));
    // A box that was never refreshed would still show the first angle; this comparison rules that
    // out.
    EXPECT_NE(shown(), first);
}

// A quarter turn turns the picture itself: videos, and pictures turned
// about x or y, keep the z angle.
TEST_F(RotationPageTest, OnlyPicturesNotTurnedAboutXOrYTakeQuarterTurns)
{
    // True only if both buttons exist and are enabled. A missing button is reported by the
    // expectation, and the checks in the return keep the null pointer from being used.
    const auto turnable = [&] {
        CWnd* left = page->GetDlgItem(IDC_EASYFXROT_LEFT90);
        CWnd* right = page->GetDlgItem(IDC_EASYFXROT_RIGHT90);
        EXPECT_TRUE(left && right);
        return left && right && left->IsWindowEnabled() && right->IsWindowEnabled();
    };
    EXPECT_FALSE(turnable()) << "a video";
    PlayListEntry* still = builder->Add(1, 120000, 168000, MF_PICTURE);
    still->ple_PI = &picture;
    object->ple_Flags &= ~PLE_SELECTED;
    still->ple_Flags |= PLE_SELECTED;
    // Changing the selection flags alone tells nobody. This event makes the page take the still
    // picture as its object, which the next line insists on.
    NotifyObjectEvent(builder->vip, still, ObjectEvent::CurrentChanged);
    ASSERT_EQ(page->GetPageObject(), still);
    EXPECT_TRUE(turnable());
    for (int32_t id : {FX_ROTATION_X, FX_ROTATION_Y}) {
        // Only the active state is set, with no angle written, so an active x or y rotation is
        // enough to disable the buttons. The model is written directly, hence UpdateControls, and
        // each effect goes off again so the next one is tested alone.
        SFXSetActive(still, id);
        page->UpdateControls();
        EXPECT_FALSE(turnable()) << id;
        SFXSetPassive(still, id);
    }
    page->UpdateControls();
    EXPECT_TRUE(turnable());
}

// The monitor's picture window: the help lines cover it, only on the lines.
TEST_F(RotationPageTest, TheHelpLinesLieOverThePictureOnTheirLinesOnly)
{
    // This monitor hands out a real window, because the help lines are a window of their own that
    // is placed over the picture's window.
    class PictureMonitor : public RecordingMonitor {
    public:
        HWND GetTrackerPictureWindow() override { return window; }
        HWND window = nullptr;
    } pictureMonitor;
    pictureMonitor.window = CreateWindowEx(0, tev::test::PlainWindowClass(), "", WS_CHILD | WS_VISIBLE, 20, 10, 300,
                                           150, parent, nullptr, nullptr, nullptr);
    SetVideoMonitorTrackerOwner(&pictureMonitor);
    // The page is still connected to the fixture's monitor; changing the owner takes effect for it
    // only once it attaches again.
    page->AttachToMonitor();
    page->SetReticuleShown(true);
    ASSERT_NE(page->Reticule(), nullptr);
    HWND reticule = page->Reticule()->m_hWnd;
    ASSERT_NE(reticule, nullptr);
    EXPECT_TRUE(IsWindowVisible(reticule));
    RECT placed{};
    GetWindowRect(reticule, &placed);
    EXPECT_EQ(placed.right - placed.left, 300);
    // GetWindowRgn copies into an existing region, so one has to be created first, and the copy
    // belongs to the test, which deletes it below. ERROR would mean that the window has no region
    // and covers the picture completely.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(reticule, region), ERROR);
    EXPECT_TRUE(PtInRegion(region, 75, 5));   // the first vertical line, 300 / 4
    EXPECT_TRUE(PtInRegion(region, 5, 37));   // the first horizontal line, 150 / 4
    EXPECT_FALSE(PtInRegion(region, 40, 20)); // between the lines
    DeleteObject(region);
    page->SetReticuleShown(false);
    EXPECT_FALSE(IsWindowVisible(reticule));
    // The fixture's monitor goes back in and the page attaches to it before the local monitor and
    // its window disappear, so the page keeps no pointer to either.
    SetVideoMonitorTrackerOwner(&monitor);
    page->AttachToMonitor();
    DestroyWindow(pictureMonitor.window);
}

TEST_F(RotationPageTest, TheKnobsShowTheAnglesAndTurnFromWhereTheyWerePressed)
{
    ASSERT_NE(page->Knob(2).m_hWnd, nullptr);
    page->CommitRotationEdit(IDC_EASYFXROT_EDT_ROTZ, "30");
    // The knob shows the angle shifted by 180, so 30 degrees stand at 210 and the untouched x knob
    // stays at 180.
    EXPECT_EQ(page->Knob(2).GetValue(), 210); // 180 is no turn
    EXPECT_EQ(page->Knob(0).GetValue(), 180);
    const int32_t snapshots = builder->vip->pi_UndoPICount;
    MSG press{};
    press.hwnd = page->Knob(2).m_hWnd;
    press.message = WM_LBUTTONDOWN;
    // The page sees the press while messages are translated and notes the knob's value, here 210.
    // The change to 220 then adds 10 to the angle of 30.
    page->PreTranslateMessage(&press);
    page->SendMessage(WM_KNOB_CHANGED, IDC_EASYFXROT_ROTZ, 220); // ten on from where it was pressed
    EXPECT_NEAR(Z(), 40, 0.01);
    // Moving the knob takes no undo step; the release does. However many changes a drag sends, it
    // can be undone as one step.
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots);
    MSG release = press;
    release.message = WM_LBUTTONUP;
    page->PreTranslateMessage(&release);
    EXPECT_EQ(builder->vip->pi_UndoPICount, snapshots + 1);
}

TEST_F(RotationPageTest, APresetIsSavedAsAnImageEffectFileAndPickedFromTheBox)
{
    // The scope is declared before the media, so it is destroyed after it: first the saved
    // object's media is given back, then the folder with the preset file is removed.
    PresetFolderScope presets(CEasyFx_RotSubPage::PresetFolder());
    SavableMedia media(object);
    // The object's name becomes the proposed file name, which the replaced file dialog below
    // simply accepts; that is where "Tilt.ifx" comes from.
    std::snprintf(object->ple_Name, sizeof object->ple_Name, "Tilt");
    page->CommitRotationEdit(IDC_EASYFXROT_EDT_ROTZ, "25");
    GetRequesterServices().AskFileName = [](UINT, UINT, const char* proposal, char* path, int size, bool*) {
        std::snprintf(path, static_cast<size_t>(size), "%s", proposal);
        return true;
    };
    page->OnSavePreset();
    // The services are shared by the whole process, so the replacement must not outlive the call
    // it was made for.
    GetRequesterServices().AskFileName = nullptr;
    ASSERT_TRUE(std::filesystem::exists(presets / "Tilt.ifx")) << presets / "Tilt.ifx";
    const RiffDump dump = DumpRiff(presets / "Tilt.ifx");
    ASSERT_FALSE(dump.chunks.empty());
    EXPECT_EQ(dump.chunks[0].path, "SIFX");
    ASSERT_EQ(page->Presets().count("Tilt"), 1u);
    // Turned back to 0 first, so the 25 degrees checked below can only come from the preset.
    page->OnReset();
    EXPECT_NEAR(Z(), 0, 0.01);
    // Picked in the box, the preset turns the object again.
    CWnd* box = page->GetDlgItem(IDC_EASYFXROT_PRESETS);
    ASSERT_NE(box, nullptr);
    // CB_SETCURSEL changes the selection without notifying the parent, so the CBN_SELCHANGE a real
    // user would cause is sent by hand afterwards.
    box->SendMessage(CB_SETCURSEL,
                     box->SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("Tilt")),
                     0);
    page->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_EASYFXROT_PRESETS, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(box->m_hWnd));
    EXPECT_NEAR(Z(), 25, 0.01);
    // "Carica" loads a file the user chooses into this object.
    page->OnReset();
    // The replaced dialog captures nothing, so the path it returns has to be reachable from
    // outside the lambda; a static does that.
    static std::string s_chosen;
    s_chosen = presets / "Tilt.ifx";
    GetRequesterServices().AskFileName = [](UINT, UINT, const char*, char* path, int size, bool*) {
        std::snprintf(path, static_cast<size_t>(size), "%s", s_chosen.c_str());
        return true;
    };
    page->OnLoadEffects();
    GetRequesterServices().AskFileName = nullptr;
    EXPECT_NEAR(Z(), 25, 0.01);
}

} // namespace
