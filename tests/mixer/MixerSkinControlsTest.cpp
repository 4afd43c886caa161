// mixer.ini read for the controls: sections find their control by id,
// instance and track, boxes place them with the offsets, bitmaps, colours,
// texts, rows and types dress them, and [dialog] sets the root.
#include "MixerSkinFixture.h"

#include "mixer/MixerControlTables.h"
#include "mixer/MixerLayout.h"
#include "mixer/MixerSkinFile.h"
#include "mixer/MixerWindowEntry.h"
#include "mixer/NSMControl.h"

namespace {

// Builds a small mixer window in memory, reads skin text into it and checks what each control took
// over. The window holds a strip area with four strips, each with a fader and a knob, and a master
// fader outside the strips. Read passes the text, a table of section names and a pairing mode to
// ReadMixerControlsText, and a section reaches the controls whose id, track and instance fit. The
// layout is shared by the whole program, so it is reset before and after each test.
class SkinControls : public MixerSkinFixture {
protected:
    void SetUp() override
    {
        MixerSkinFixture::SetUp();
        ResetMixerLayout(GetMixerLayout(), 4);
        NSMInitControl(&window, kControlWindow, 0, 0, 635, 435);
        // Bitmap names in the skin texts are looked up in the fixture's folder through this list.
        NSMInitBitmapList(&window.root.bitmaps, Folder().c_str());
        area = NSMCreateControl(&window, kControlStripArea, 0, 0, 400, 400);
        NSMSetControlId(area, 701, kNoTrack, 0);
        for (int track = 0; track < 4; ++track) {
            // The strips are members and only initialised in place, 66 apart, so strip 1 begins at
            // 66 and strip 2 at 132.
            NSMInitControl(&strips[track], kControlTrackStrip, 66 * track, 0, 66, 400);
            strips[track].track = track;
            NSMAddTrackStrip(area, &strips[track]);
            // Positions given here are relative to the parent, while left and top afterwards count
            // from the window. A fader that no section has placed therefore stands at its strip's
            // left edge less 100, which the tests use to recognise it.
            volumes[track] = NSMCreateControl(&strips[track], kControlFader, -100, -100, 10, 10);
            NSMSetControlId(volumes[track], 200, track, 0);
            pans[track] = NSMCreateControl(&strips[track], kControlKnob, -100, -100, 10, 10);
            NSMSetControlId(pans[track], 201, track, 0);
        }
        master = NSMCreateControl(&window, kControlFader, -100, -100, 10, 10);
        // The master belongs to no track and has instance 1, so a section needs column=1 to reach
        // it.
        NSMSetControlId(master, 210, kNoTrack, 1);
    }
    void TearDown() override
    {
        // The controls go first, as they refer to bitmaps that the list owns.
        NSMFreeControl(&window);
        NSMFreeBitmapList(&window.root.bitmaps);
        ResetMixerLayout(GetMixerLayout(), 4);
        MixerSkinFixture::TearDown();
    }
    void Read(const std::string& text, int mode = kSkinPairs, const MixerControlTable* table = TrackControlTable)
    {
        ReadMixerControlsText(text, &window, table, mode);
    }
    NSMControl window{};
    NSMControl* area = nullptr;
    NSMControl strips[4]{};
    NSMControl* volumes[4] = {};
    NSMControl* pans[4] = {};
    NSMControl* master = nullptr;
};

TEST_F(SkinControls, InPairsTrackZeroDressesTheFirstStripOfAPairAndOneTheSecond)
{
    // The two sections spell their name in different case and both must be found. The plus in the
    // second makes the last two numbers a width and a height: 76 + 20 gives a right edge of 96.
    Read("[VOLUME_FADER]\ntrack=0\nbbox=10,40,30,179\n[volume_fader]\ntrack=1\nbbox=76,40,+20,139\n");
    EXPECT_EQ(volumes[0]->left, 10);
    EXPECT_EQ(volumes[0]->bottom, 179);
    EXPECT_EQ(volumes[1]->left, 76);
    EXPECT_EQ(volumes[1]->right, 96);
    EXPECT_EQ(volumes[1]->height, 139);
    // A box counts from the window, so the strip's own left edge of 66 is taken off for the
    // position inside the strip.
    EXPECT_EQ(volumes[1]->relativeX, 76 - 66);
    EXPECT_TRUE(volumes[1]->state & kStateMoved);
    EXPECT_EQ(volumes[2]->left, 132 - 100); // the first match of its parity is taken
}

TEST_F(SkinControls, ModesAndTheChosenTrackDecideWhichSectionsApply)
{
    Read("[PAN_KNOB]\ntrack=1\nbbox=1,1,5,5\n", kSkinFirstOnly);
    // Still unplaced at -34: in this mode a section for track 1 is passed over. The next read
    // shows the same for track 0 in the opposite mode.
    EXPECT_EQ(pans[1]->left, 66 - 100);
    Read("[PAN_KNOB]\ntrack=0\nbbox=1,1,5,5\n", kSkinSecondOnly);
    EXPECT_EQ(pans[0]->left, 0 - 100);
    Read("[PAN_KNOB]\ntrack=3\nbbox=7,1,15,5\n", kSkinChosenTrack);
    // In this mode the number means the track itself and not a side of a pair, so track=3 reaches
    // the fourth strip.
    EXPECT_EQ(pans[3]->left, 7);
    // Without a track key a section only dresses controls of no strip.
    Read("[PAN_KNOB]\nbbox=9,9,15,15\n");
    for (NSMControl* pan : pans)
        EXPECT_NE(pan->left, 9);
    // With single tracks there is no second strip of a pair, so the section for track 1 finds
    // nothing to dress.
    GetMixerLayout().optionsB |= kLayoutTracksSingle;
    Read("[PAN_KNOB]\ntrack=1\nbbox=11,1,15,5\n");
    EXPECT_NE(pans[1]->left, 11);
}

TEST_F(SkinControls, AMasterSectionDressesItsInstanceWithOffsetsThatDialogResets)
{
    Read(
        "[dialog]\n[MASTER_VOLUME_FADER]\ncolumn=1\nx_offset=5\ny_offset=7\nbbox=100,10,120,149\n"
        "[dialog]\n[MASTER_VOLUME_FADER]\ncolumn=1\nbbox=0,0,20,139\n",
        kSkinPairs, MasterControlTable);
    // The second section gives no offsets. Had those of the first outlived the [dialog] line
    // between them, the master would stand at 5.
    EXPECT_EQ(master->left, 0);
    Read("[MASTER_VOLUME_FADER]\ncolumn=1\nx_offset=5\ny_offset=7\nbbox=100,10,120,149\n", kSkinPairs,
         MasterControlTable);
    // The offsets are added to the box: 100 + 5 and 10 + 7.
    EXPECT_EQ(master->left, 105);
    EXPECT_EQ(master->top, 17);
    Read("[MASTER_VOLUME_FADER]\nbbox=1,1,2,2\n", kSkinPairs, MasterControlTable); // instance 0: none
    EXPECT_EQ(master->left, 105);
}

TEST_F(SkinControls, BitmapsTakeTheirPartsAndTheKeyColourOfTheLastBitmapLine)
{
    Read(
        "[VOLUME_FADER]\ntrack=0\nbitmap0=strip_bg.bmp,0,0,+20,30\nbitmap1=Fader_Thumb.bmp,0,0,20,39\n"
        "transparency=255,0,255\nbitmap2=button.bmp\nbitmap_hi=knob_pan.bmp,16,0,+16,0\n"
        "bitmap5=missing1.bmp\nbitmap6=missing2.bmp\n");
    NSMControl* fader = volumes[0];
    // The test stops here if the bitmap is missing, because its kind is read through the pointer
    // below.
    ASSERT_NE(fader->bitmaps[0], nullptr);
    EXPECT_EQ(fader->parts[0].right, 20);
    EXPECT_EQ(fader->parts[0].bottom, 30);
    // The transparency line follows bitmap1, so only that bitmap becomes transparent and bitmap0
    // stays a plain one.
    EXPECT_EQ(fader->bitmaps[1]->kind, kBitmapTransparent);
    EXPECT_EQ(fader->bitmaps[0]->kind, kBitmapFile);
    // The height of the rectangle of bitmap1 also becomes the thumb height of the fader.
    EXPECT_EQ(fader->fader.geometry.thumbHeight, 39);
    EXPECT_EQ(fader->parts[2].right, 0); // no rectangle: the whole bitmap
    EXPECT_EQ(fader->parts[kHighlightSlot].left, 16);
    EXPECT_EQ(fader->parts[kHighlightSlot].bottom, 16); // a zero height takes the bitmap's
    const auto boxes = sink.Events(UiEventKind::Box);
    // Two files are missing but only one message appears, and it names the first.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Could not open missing1.bmp!");
}

TEST_F(SkinControls, ColoursTextsRowsAndTypesDressTheControl)
{
    Read(
        "[PAN_KNOB]\ntrack=0\ntextcolorRGB=255, 0, 0\nfillcolorRGB=0,255,0\nfillcolorRGBdefault=1\n"
        "text=\"" +
        std::string(120, 'P') +
        "\"\nvisualgroup=aux1\ntextoptions=3\ntextsize=3\n"
        "r_outside=12\nr_inside=3\n"
        "[PAN_KNOB]\ntrack=1\nvisualgroup=eq2\ncontroltype=1\nvbox=0, 30, 30, 44\ntextcolorRGB=0,0,255\n");
    NSMControl* knob = pans[0];
    // Windows keeps red in the lowest byte, so 255,0,0 is stored as 0x0000FF.
    EXPECT_EQ(knob->textColour, 0x0000FFu);
    EXPECT_EQ(knob->colours[1], 0x00FF00u);
    // A single number is taken as the whole colour value.
    EXPECT_EQ(knob->colours[4], 1u);
    // Of the 120 letters 49 are kept.
    EXPECT_EQ(std::string(knob->text), std::string(49, 'P'));
    // Groups are stored as negative numbers: aux1 gives -1, eq2 gives -22 and a plain 7 gives -7.
    EXPECT_EQ(knob->visualGroup, -1);
    EXPECT_EQ(knob->style & (kStyleLabelShadow | kStyleLabelCentred | kStyleBoldFont),
              kStyleLabelShadow | kStyleLabelCentred | kStyleBoldFont);
    // The outer radius of a knob is kept in the field that holds a fader's thumb height.
    EXPECT_EQ(knob->fader.geometry.thumbHeight, 12);
    EXPECT_EQ(knob->fader.geometry.innerRadius, 3);
    NSMControl* changed = pans[1];
    EXPECT_EQ(changed->visualGroup, -22);
    // The control was created as a knob, and controltype=1 turns it into a fader.
    EXPECT_EQ(changed->type, kControlFader);
    EXPECT_TRUE(changed->fader.values.boxBits & kBoxShown);
    // The box runs from 30 to 44, which makes it 14 high.
    EXPECT_EQ(changed->fader.values.boxHeight, 14);
    EXPECT_EQ(changed->fader.values.activeTextColour, 0xFF0000u);
    Read("[PAN_KNOB]\ntrack=0\nvisualgroup=7\ntext=0\n");
    EXPECT_EQ(knob->visualGroup, -7);
    // An unquoted 0 empties the label, whereas ReadIniText on its own refuses such a line and
    // leaves the field alone.
    EXPECT_STREQ(knob->text, "");
}

TEST_F(SkinControls, TheDialogSectionSetsTheRootsOptionsColoursAndSize)
{
    Read(
        "[Dialog]\ncaption=1\nresize=1\nbackgroundmode=tiled\ntextcolorRGBglobal=10,20,30\n"
        "clr_knobmark=1,2,3\nclr_value=9\nzoomed_faderscale=70\npaint_selections=3\nframes=2\nbbox=0,0,+700,500\n");
    EXPECT_EQ(window.root.windowStyle & (kWindowCaption | kWindowResizable), kWindowCaption | kWindowResizable);
    EXPECT_TRUE(window.root.windowStyle & kWindowNoFrames);
    EXPECT_EQ(window.root.backgroundMode, 1);
    EXPECT_EQ(window.root.textColour, RGB(10, 20, 30));
    EXPECT_EQ(GetMixerState().colours.knobMark, RGB(1, 2, 3));
    LOGPEN pen{};
    // The colour is read back from the pen itself, since the key has to renew the pen as well as
    // the stored colour. The structure starts zeroed, so a failed GetObject could not pass for the
    // right colour.
    GetObject(GetMixerState().pens[kKnobMarkPen], sizeof pen, &pen);
    EXPECT_EQ(pen.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetMixerState().colours.value, 9u);
    EXPECT_EQ(GetMixerState().colours.zoomedFaderScale, 70);
    EXPECT_EQ(window.root.viewBits & 0x700, 0x700u);
    EXPECT_EQ(window.root.selectionWidth, 3);
    EXPECT_EQ(window.width, 700);
    // The box gives +700,500, so 500 is a height and not a bottom edge.
    EXPECT_EQ(window.root.layoutHeight, 500);
}

TEST_F(SkinControls, ThePlayAndOscilloscopeStatesSetTheEntryAndHideTheOscilloscopeButton)
{
    MixerWindowEntry entry;
    InitMixerWindowEntry(&entry, 9);
    entry.root = &window;
    RegisterMixerWindowEntry(&entry);
    // The key ties the window to the entry registered with the same 9, and the options are
    // expected to arrive in that entry.
    window.root.windowKey = 9;
    NSMControl* osci = NSMCreateControl(&window, kControlButton, 0, 0, 10, 10);
    NSMSetControlId(osci, 411, kNoTrack, 0);
    Read("[dialog]\nshowplaystate=1\nshowoscistate=1\n");
    EXPECT_EQ(entry.options, kEntryShowPlayState | kEntryShowOsciState);
    EXPECT_FALSE(osci->state & kStateVisible);
    Read("[dialog]\nshowoscistate=0\n");
    // The second text does not mention the play state, so that option has to survive.
    EXPECT_EQ(entry.options, kEntryShowPlayState);
    EXPECT_TRUE(osci->state & kStateVisible);
    // The entry lives on the stack and must be taken off the register before the test returns.
    UnregisterMixerWindowEntry(&entry);
}

TEST_F(SkinControls, AGroupsBoxCarriesItsChildren)
{
    NSMControl* group = NSMCreateControl(&window, kControlSectionGroup, 0, 0, 100, 100);
    NSMSetControlId(group, 702, kNoTrack, 0);
    // This button gets no id, so no section can reach it and it moves only because its parent
    // does.
    NSMControl* inside = NSMCreateControl(group, kControlButton, 10, 20, 5, 5);
    Read("[GROUP_MASTER]\nbbox=400,30,507,435\n", kSkinPairs, MasterControlTable);
    EXPECT_EQ(group->left, 400);
    EXPECT_EQ(inside->left, 410);
    // The group moved from 0,0 to 400,30, so the child goes from 10,20 to 410,50.
    EXPECT_EQ(inside->top, 50);
    // GROUP_MASTER_KORMIL is looked up as the master group.
    Read("[GROUP_MASTER_KORMIL]\nbbox=300,30,407,435\nbitmap0=strip_bg.bmp\n", kSkinPairs, MasterControlTable);
    EXPECT_EQ(group->left, 300);
    EXPECT_EQ(group->bitmaps[0], nullptr);
    // For this section the bitmap given as number 0 lands in slot 2.
    EXPECT_NE(group->bitmaps[2], nullptr);
}

} // namespace
