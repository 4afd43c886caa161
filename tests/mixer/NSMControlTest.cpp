// Control records: type defaults, creation in groups, lookup by id, skin
// bitmaps with the once-per-load report, fader type changes and freeing.
#include "MixerSkinFixture.h"

#include "mixer/NSMControl.h"

namespace {

// Builds trees of controls under one window root and checks the records directly, without opening
// a window or painting. The root is a member set up by NSMInitControl, while the controls below it
// are made by NSMCreateControl and belong to the tree. Freeing a group or the root therefore frees
// what hangs under it. The root also holds what the controls share, such as the bitmap list, the
// window style and the pointers to the hovered, current and captured control, and several tests
// change these to see how the controls follow.
class ControlRecords : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        NSMInitControl(&window, kControlWindow, 0, 0, 635, 435);
        NSMInitBitmapList(&window.root.bitmaps, Folder().c_str());
    }
    void TearDown() override
    {
        // Controls point at bitmaps held in the list, so they go before it. The root itself is a
        // member, so its list can still be reached after this call.
        NSMFreeControl(&window);
        NSMFreeBitmapList(&window.root.bitmaps);
        MixerSkinFixture::TearDown();
    }
    NSMControl window{};
};

// Serves as a recognisable address in onPress; the test compares the pointer and does not press
// anything.
int Pressed(NSMControl*, void*, int32_t, int32_t, float) { return 1; }

TEST_F(ControlRecords, EachTypeStartsWithItsDefaults)
{
    // Positions may be negative: a width of 10 at -100 ends at -90.
    NSMControl* button = NSMCreateControl(&window, kControlButton, -100, -100, 10, 10);
    NSMControl* fader = NSMCreateControl(&window, kControlFader, 0, 0, 20, 139);
    NSMControl* hfader = NSMCreateControl(&window, kControlHFader, 0, 0, 60, 10);
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 0, 0, 32, 32);
    NSMControl* surround = NSMCreateControl(&window, kControlSurroundPan, 0, 0, 40, 40);
    ASSERT_TRUE(button && fader && hfader && knob && surround);
    for (NSMControl* control : {button, fader, hfader, knob, surround}) {
        EXPECT_EQ(control->state, kStateEnabled | kStateVisible);
        EXPECT_EQ(control->track, kNoTrack);
        EXPECT_STREQ(control->valueFormat, "%.2f");
        EXPECT_EQ(control->textColour, static_cast<COLORREF>(-1));
        EXPECT_EQ(control->colours[4], static_cast<COLORREF>(-1));
        EXPECT_EQ(control->window, &window);
    }
    EXPECT_EQ(button->style, kStyleRepaintWindow);
    EXPECT_EQ(button->button.behaviour, kButtonOnRelease);
    EXPECT_EQ(button->left, -100);
    EXPECT_EQ(button->right, -90);

    // The three types that keep their number in fader.values share one set of checks. The surround
    // control has data of its own and is looked at separately below.
    struct Expected {
        NSMControl* control;
        double defaultValue;
        int32_t thumbX, thumbY, thumbHeight, margin;
        uint32_t boxBits;
    };
    for (const Expected& e : {Expected{fader, 1.0, 2, 0, 39, 0, 0}, Expected{hfader, 0.5, 3, 1, 0, 4, 0},
                              Expected{knob, 0.0, 15, 16, 8, 4, kBoxKnobFollowsAngle}}) {
        SCOPED_TRACE(e.control->type);
        const NSMFaderValues& values = e.control->fader.values;
        // The value and the saved value both start at the type's default: 1.0 is a fader's top,
        // 0.5 the middle of a horizontal one, 0.0 for a knob.
        EXPECT_EQ(values.defaultValue, e.defaultValue);
        EXPECT_EQ(values.value, e.defaultValue);
        EXPECT_EQ(values.savedValue, e.defaultValue);
        EXPECT_EQ(values.threshold, 0.01);
        EXPECT_EQ(values.secondValue, -1.0);
        EXPECT_EQ(values.boxWidth, 30);
        EXPECT_EQ(values.boxHeight, 14);
        EXPECT_EQ(values.margins[0], e.margin);
        EXPECT_EQ(values.boxBits, e.boxBits);
        EXPECT_EQ(e.control->fader.geometry.thumbX, e.thumbX);
        EXPECT_EQ(e.control->fader.geometry.thumbY, e.thumbY);
        EXPECT_EQ(e.control->fader.geometry.thumbHeight, e.thumbHeight);
        EXPECT_EQ(e.control->backgroundMode, 4);
        EXPECT_EQ(e.control->style, kStyleSmallFont);
    }
    EXPECT_EQ(surround->surround.x1, 0.5);
    EXPECT_EQ(surround->surround.x2, -1.0);
    EXPECT_EQ(surround->surround.pointColour, 0x3232FFu);
    // An unknown type gives null, not a record without a type.
    EXPECT_EQ(NSMAllocControl(7), nullptr);
    EXPECT_EQ(window.root.zoomMode, 3);
    EXPECT_EQ(window.root.inactiveTextColour, 0x969696u);
    EXPECT_EQ(window.root.visibleStrips, 4);
    // The root is its own window, so code that goes from a control to its window needs no special
    // case for the root.
    EXPECT_EQ(window.window, &window);
}

TEST_F(ControlRecords, ControlsArePlacedInTheirGroupAndKeptInOrder)
{
    NSMControl* group = NSMCreateControl(&window, kControlGroup, 30, 40, 100, 100);
    NSMControl* first = NSMCreateControl(group, kControlButton, 5, 6, 10, 10);
    NSMControl* second = NSMCreateControl(group, kControlKnob, 1, 2, 32, 32);
    ASSERT_TRUE(group && first && second);
    // Given positions count from the group, while left and top are kept in window units: 30 + 5 =
    // 35 and 40 + 6 = 46. The offset as given stays in relativeX.
    EXPECT_EQ(first->left, 35);
    EXPECT_EQ(first->top, 46);
    EXPECT_EQ(first->relativeX, 5);
    EXPECT_EQ(first->parent, group);
    EXPECT_EQ(group->childCount, 2);
    // Children are listed in the order they were made, which is also the order in which a lookup
    // meets them.
    EXPECT_EQ(GetFirstNode(&group->children), first);
    EXPECT_EQ(GetNextNode(first), second);
    window.root.windowStyle = kWindowButtonsRepaintAll;
    NSMControl* third = NSMCreateControl(group, kControlButton, 0, 0, 1, 1);
    EXPECT_TRUE(third->style & kStyleRepaintWindow);
}

TEST_F(ControlRecords, LookupMatchesIdTrackAndSubIndexAndGroupsOnlyByTheirOwnId)
{
    NSMControl* head = NSMCreateControl(&window, kControlGroup, 0, 0, 50, 400);
    NSMSetControlId(head, 700, kNoTrack, 0);
    NSMControl* area = NSMCreateControl(&window, kControlStripArea, 50, 0, 400, 400);
    NSMSetControlId(area, 701, kNoTrack, 0);
    // The strips are locals linked into the area, not made by NSMCreateControl. The knobs inside
    // them are, and belong to the tree.
    NSMControl strips[2]{};
    NSMControl* knobs[2] = {};
    for (int track = 0; track < 2; ++track) {
        NSMInitControl(&strips[track], kControlTrackStrip, 50 + 66 * track, 0, 66, 400);
        NSMAddTrackStrip(area, &strips[track]);
        // Tracks 2 and 3 on strips 0 and 1, so a lookup that mixed up index and track would be
        // noticed.
        strips[track].track = track + 2;
        knobs[track] = NSMCreateControl(&strips[track], kControlKnob, 10, 10, 32, 32);
        NSMSetControlId(knobs[track], 415, track + 2, 1);
    }
    // -1 leaves track and sub-index open, and the first match in tree order wins. Below, track 3
    // picks the second knob, and sub-index 0 finds nothing because both knobs have 1.
    EXPECT_EQ(NSMFindControl(&window, 415, -1, -1), knobs[0]);
    EXPECT_EQ(NSMFindControl(&window, 415, 3, -1), knobs[1]);
    EXPECT_EQ(NSMFindControl(&window, 415, 3, 0), nullptr);
    EXPECT_EQ(NSMFindControl(&window, 415, 9, -1), nullptr);
    EXPECT_EQ(NSMFindControl(&window, 700, -1, -1), head);
    EXPECT_NE(NSMFindControl(&window, -1, -1, -1), head);
    // With the id left open as well, groups are passed over though searched inside. The head comes
    // first in the tree, yet the first knob is the answer.
    EXPECT_EQ(NSMFindControl(&window, -1, -1, -1), knobs[0]);
    // While the window is suspended a lookup finds nothing, even controls that exist.
    window.root.windowStyle = kWindowSuspended;
    EXPECT_EQ(NSMFindControl(&window, 415, -1, -1), nullptr);
    window.root.windowStyle = 0;
    NSMFreeControl(area);
    EXPECT_EQ(NSMFindControl(&window, 415, -1, -1), nullptr);
    // Freeing the area frees the knobs and empties the strips. The strip records are the test's
    // own and can still be read.
    EXPECT_EQ(strips[0].childCount, 0);
}

TEST_F(ControlRecords, AMissingBitmapIsToldOncePerSkinLoad)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 16, 16);
    // The flag allows one report and the first missing file uses it up, so gone.bmp is told and
    // gone2.bmp is not.
    NSMLibraryFlags() |= kLibraryReportMissingBitmap;
    NSMSetControlBitmaps(button, "button.bmp", "gone.bmp", "gone2.bmp");
    EXPECT_NE(button->bitmaps[0], nullptr);
    EXPECT_EQ(button->bitmaps[1], nullptr);
    auto boxes = sink.Events(UiEventKind::Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open gone.bmp!");
    EXPECT_EQ(boxes[0].caption, "sctrl Error");
    // Setting the flag again stands for the next skin load: gone3.bmp brings the second box.
    NSMLibraryFlags() |= kLibraryReportMissingBitmap;
    NSMSetControlBitmap(button, 3, "gone3.bmp");
    EXPECT_EQ(sink.Events(UiEventKind::Box).size(), 2u);
    // A window without bitmaps attaches none.
    window.root.windowStyle = kWindowNoBitmaps;
    NSMSetControlBitmap(button, 4, "button.bmp");
    // button.bmp does exist, so the empty slot comes from the window's style and not from a failed
    // load.
    EXPECT_EQ(button->bitmaps[4], nullptr);
    NSMSetControlBitmap(button, 10, "button.bmp");
    window.root.windowStyle = 0;
    NSMSetBitmapsTransparent(button, true, true, false);
    EXPECT_EQ(button->bitmaps[0]->kind, kBitmapTransparent);
}

TEST_F(ControlRecords, AKnobTurnedIntoAFaderKeepsItsValuesAndTakesTheFaderGeometry)
{
    NSMControl* knob = NSMCreateControl(&window, kControlKnob, 0, 0, 32, 32);
    NSMSetControlId(knob, 201, 4, 0);
    NSMSetControlBitmap(knob, 1, "knob_pan.bmp");
    knob->onPress = Pressed;
    // 0.37 is the default of neither type, so finding it afterwards shows that the value was
    // carried over and not set anew.
    knob->fader.values.value = 0.37;
    knob->fader.values.boxBits |= kBoxShown;
    NSMChangeFaderType(knob, kControlFader);
    EXPECT_EQ(knob->type, kControlFader);
    EXPECT_EQ(knob->fader.values.value, 0.37);
    // The knob's default is kept; a fader made from scratch would have 1.0.
    EXPECT_EQ(knob->fader.values.defaultValue, 0.0);
    EXPECT_EQ(knob->id, 201);
    EXPECT_EQ(knob->onPress, Pressed);
    EXPECT_NE(knob->bitmaps[1], nullptr);
    // The geometry, by contrast, is what a new fader gets: thumb height 39 where the knob had 8,
    // and thumb x 2 where it had 15.
    EXPECT_EQ(knob->fader.geometry.thumbHeight, 39);
    EXPECT_EQ(knob->fader.geometry.thumbX, 2);
    EXPECT_EQ(knob->fader.values.boxBits, kBoxKnobFollowsAngle); // the angle bit stays, the box goes
    EXPECT_TRUE(knob->state & kStateConvertedType);
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 5, 5);
    // A button has no fader values to carry over, so the call leaves it as it is.
    NSMChangeFaderType(button, kControlKnob);
    EXPECT_EQ(button->type, kControlButton);
}

TEST_F(ControlRecords, FreeingAGroupFreesEverythingBelowAndForgetsItInTheWindow)
{
    NSMControl* group = NSMCreateControl(&window, kControlGroup, 0, 0, 100, 100);
    NSMControl* inner = NSMCreateControl(group, kControlGroup, 0, 0, 50, 50);
    NSMControl* fader = NSMCreateControl(inner, kControlFader, 0, 0, 20, 139);
    NSMControl* other = NSMCreateControl(&window, kControlButton, 0, 0, 5, 5);
    fader->style |= kStyleSelected;
    other->style |= kStyleSelected;
    // The count is set by hand to match the two styles above. Freeing has to lower it by one for
    // each selected control that goes.
    window.root.selectedCount = 2;
    // The fader sits two levels below the freed group. If these three pointers were not cleared,
    // the window would go on using freed memory.
    window.root.hover = fader;
    window.root.current = fader;
    window.root.captured = fader;
    NSMFreeControl(group);
    EXPECT_EQ(window.root.selectedCount, 1);
    EXPECT_EQ(window.root.hover, nullptr);
    EXPECT_EQ(window.root.current, nullptr);
    EXPECT_EQ(window.root.captured, nullptr);
    EXPECT_EQ(window.childCount, 1);
    EXPECT_EQ(GetFirstNode(&window.children), other);
}

TEST_F(ControlRecords, TextsAreCutTo49CharactersAndOnlyAChangeIsStored)
{
    NSMControl* button = NSMCreateControl(&window, kControlButton, 0, 0, 5, 5);
    // The 80 characters are cut to 49. The -1 for y gives no position, so textY stays 0 while
    // textX becomes 3.
    NSMSetControlText(button, std::string(80, 'a').c_str(), 3, -1);
    EXPECT_EQ(std::string(button->text), std::string(49, 'a'));
    EXPECT_EQ(button->textX, 3);
    EXPECT_EQ(button->textY, 0);
    // The last argument limits how much is taken, here the first four characters. With -1 the
    // whole text counts, though the cut at 49 still holds.
    NSMUpdateControlText(button, "Mute and more", 4);
    EXPECT_STREQ(button->text, "Mute");
    NSMUpdateControlText(button, std::string(60, 'b').c_str(), -1);
    EXPECT_EQ(std::string(button->text), std::string(49, 'b'));
    NSMControl* fader = NSMCreateControl(&window, kControlHFader, 0, 0, 60, 10);
    NSMSetValueBox(fader, 2, 12, 40, 0x00FF00);
    // Giving a fader a value box also lets a double click in it open the entry, so two bits are
    // set by one call.
    EXPECT_EQ(fader->fader.values.boxBits, kBoxShown | kBoxDoubleClickEntry);
    EXPECT_EQ(fader->fader.values.boxWidth, 40);
    // A button has no box to set. NSMAsFader answers null for it, which tells a caller not to
    // touch fader values there.
    NSMSetValueBox(button, 2, 12, 40, 0);
    EXPECT_EQ(NSMAsFader(button), nullptr);
    EXPECT_EQ(NSMAsButton(button), button);
}

} // namespace
