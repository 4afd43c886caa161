// MIDI objects drawn as a piano roll into a DIB: the key rows for the
// height, bars by time and velocity, overlapping notes of one key; the
// timeline's painter of MIDI objects.
#include "ModelFixture.h"

#include "core/Memory.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "music/MidiDrawing.h"
#include "music/MidiProjects.h"
#include "views/ObjectDrawing.h"
#include "views/ViewModes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Draws notes of known times into a bitmap and checks single pixels of the result. Project turns a
// list of notes into a MIDI project kept in midi, Draw paints it through DrawMidiObject, and some
// tests call DrawMidiNotes or the timeline's DrawObjectContent instead. Canvas owns the bitmap and
// counts a pixel as drawn when it differs from the fill colour. Project has to run before the
// drawing, and a test that calls it again deletes the former project first, because the fixture
// frees just the one midi points to.
class Canvas {
public:
    Canvas(int width, int height) : width(width), height(height)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(kFill);
        const RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Canvas()
    {
        // A bitmap must not be deleted while a DC has it selected, so the former object goes back
        // in before the DC and the bitmap are released.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // The mask drops the top byte. GetPixel answers CLR_INVALID outside the bitmap, which becomes
    // 0xFFFFFF here and so differs from kFill: a read outside counts as drawn, not as background.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
    // The rows of column x that are not the background.
    std::vector<int> RowsAt(int x) const
    {
        std::vector<int> rows;
        for (int y = 0; y < height; ++y)
            if (At(x, y) != kFill)
                rows.push_back(y);
        return rows;
    }
    // A grey whose green part is 0xF0. The bar colours of the fixture have no green at all, so a
    // bar can't be mistaken for the background.
    static constexpr COLORREF kFill = 0xF0F0F0;
    int width, height;
    HBITMAP bitmap;
    HDC dc;
    HGDIOBJ old;
};

struct Note {
    double on, off; // seconds
    uint8_t key, velocity;
};

class MidiDrawing : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Gives each velocity a colour of its own, so a pixel tells which note painted it:
        // velocity 100 is RGB(200, 0, 55), velocity 10 is RGB(20, 0, 235).
        for (int v = 0; v < 128; ++v)
            colors[v] = RGB(2 * v, 0, 255 - 2 * v);
    }
    void TearDown() override
    {
        if (midi)
            DeleteProjekt(midi);
        ModelFixture::TearDown();
    }
    // Splits each note into a note-on (0x90) and a note-off (0x80) and writes them as one event
    // array in the order of time. It overwrites midi without deleting what was there.
    void Project(const std::vector<Note>& notes)
    {
        struct Timed {
            double t;
            uint8_t status, key, velocity;
        };
        std::vector<Timed> timed;
        for (const Note& n : notes) {
            timed.push_back({n.on, 0x90, n.key, n.velocity});
            timed.push_back({n.off, 0x80, n.key, 0});
        }
        // The sort is stable, so events of the same time keep the order in which the notes were
        // listed.
        std::stable_sort(timed.begin(), timed.end(), [](const Timed& a, const Timed& b) { return a.t < b.t; });
        NewProjektParams params;
        params.Init();
        params.npp_Kind = PROJEKT_KIND_WAVE;
        params.npp_CreationFlags = 0x10;
        params.nsp_MediaFlags = MF_MIDI;
        params.npp_Name = "roll.mid";
        params.npp_Folder = "";
        midi = CreateProjekt(&params, 0);
        midi->pi_Periods = 1000; // one sample per millisecond
        const auto bytes = static_cast<LONG>(timed.size() * sizeof(MidiEventEntry));
        auto* events = static_cast<MidiEventEntry*>(AllocMem(bytes, 16));
        std::memset(events, 0, static_cast<size_t>(bytes));
        for (size_t i = 0; i < timed.size(); ++i) {
            SetMidiEventMessage(&events[i], 0, timed[i].status, timed[i].key, timed[i].velocity, 0);
            SetMidiEventMilliseconds(&events[i], static_cast<int64_t>(timed[i].t * 1000));
            // The time is stored twice, in whole milliseconds by the setter above and here in
            // seconds.
            events[i].me_Time = timed[i].t;
        }
        // The size handed over is in bytes, not in entries: one note makes two entries.
        midi->pi_MidiArray = events;
        midi->pi_MidiArraySize = static_cast<uint32_t>(bytes);
    }
    // The object's visible source range is 0..1000 ms over 100 pixels.
    MidiDrawRecord Draw(Canvas& canvas, int height)
    {
        MidiDrawRecord r;
        r.width = 100;
        r.height = height;
        r.lastSample = 1000;
        r.velocityColors = colors.data();
        PlayListEntry object{};
        object.ple_Volume = 65535;
        DrawMidiObject(canvas.dc, midi, &r, &object);
        // The entry lives on the stack, so a channel record attached to it has to be freed before
        // it goes out of scope.
        FreeObjectMidiChannels(&object);
        // The record goes back to the caller because the drawing writes into it, drawnLast among
        // others.
        return r;
    }
    std::array<COLORREF, 128> colors{};
    ProjektInfo* midi = nullptr;
};

// At height 60 the keys 36 to 95 lie one row apart and a bar is two rows high. Key 60 takes rows
// 35 and 36, and key 36 is moved up by one to stay inside.
TEST_F(MidiDrawing, TheHeightChoosesTheKeysAndBarsSitOnTheirRows)
{
    struct Case {
        int height;
        uint8_t key;
        std::vector<int> rows;
    } cases[] = {
        {60, 36, {58, 59}}, // the lowest key on the bottom row
        {60, 30, {58, 59}}, // below the range: kept on the bottom row
        {60, 95, {0, 1}},   {60, 120, {0, 1}}, {130, 0, {128, 129}}, {130, 119, {0, 1}}, {130, 60, {64, 65}},
    };
    for (const Case& c : cases) {
        // 0.2 to 0.4 s cover the columns 20 to 39, so column 30 cuts through the middle of the
        // bar.
        Project({{0.2, 0.4, c.key, 100}});
        Canvas canvas(100, c.height);
        const MidiDrawRecord r = Draw(canvas, c.height);
        EXPECT_EQ(canvas.RowsAt(30), c.rows) << c.height << " " << int(c.key);
        EXPECT_EQ(r.drawnLast, 1000);
        // The next pass creates a new project. The null keeps TearDown from deleting this one a
        // second time after the last pass.
        DeleteProjekt(midi);
        midi = nullptr;
    }
    EXPECT_EQ(MidiKeyRangeForHeight(80).count, 72);
    EXPECT_EQ(MidiKeyRangeForHeight(90).lowest, 24);
    EXPECT_EQ(MidiKeyRangeForHeight(100).count, 96);
    EXPECT_EQ(MidiKeyRangeForHeight(110).lowest, 12);
}

TEST_F(MidiDrawing, BarsRunFromNoteOnToNoteOffInTheVelocityColour)
{
    Project({{0.2, 0.5, 60, 100}, {0.6, 2.0, 48, 10}});
    Canvas canvas(100, 60);
    Draw(canvas, 60);
    // Keys 60 and 48 lie 24 and 12 rows above key 36. Counted from 60 this gives the lower of each
    // bar's two rows.
    const int y60 = 60 - 24, y48 = 60 - 12;
    EXPECT_EQ(canvas.At(19, y60), Canvas::kFill);
    // At 10 ms a pixel the bar begins at column 20. Its end at 0.5 s is exclusive: 49 is the last
    // coloured column.
    EXPECT_EQ(canvas.At(20, y60), colors[100]);
    EXPECT_EQ(canvas.At(49, y60), colors[100]);
    EXPECT_EQ(canvas.At(50, y60), Canvas::kFill);
    // Sounding beyond the visible range: up to the right edge.
    EXPECT_EQ(canvas.At(60, y48), colors[10]);
    EXPECT_EQ(canvas.At(98, y48), colors[10]); // the bar ends before right − 1
}

TEST_F(MidiDrawing, ANoteStartedBeforeTheVisibleRangeStartsAtTheLeftEdge)
{
    Project({{0.1, 0.9, 60, 127}});
    Canvas canvas(100, 60);
    MidiDrawRecord r;
    r.width = 100;
    r.height = 60;
    // The view shows 500 to 700 ms, 2 ms a pixel, and the note sounds from 100 to 900 ms, so
    // neither of its ends is visible.
    r.firstSample = 500;
    r.lastSample = 700;
    r.velocityColors = colors.data();
    DrawMidiNotes(midi, nullptr, &r, canvas.dc, kMidiAllChannels);
    EXPECT_EQ(canvas.At(0, 36), colors[127]);
    EXPECT_EQ(canvas.At(98, 36), colors[127]);
}

TEST_F(MidiDrawing, OverlappingNotesOfOneKeyDrawTwoBars)
{
    Project({{0.1, 0.5, 60, 100}, {0.3, 0.7, 60, 20}});
    // On 0.1, on 0.3, off 0.5 (ends the later note), off 0.7 (the earlier one).
    Canvas canvas(100, 60);
    Draw(canvas, 60);
    const int y = 36;
    // The later note's bar, columns 30 to 49, was painted at the first note-off. The bar painted
    // at the second one runs from column 10 to 69 and covers it.
    EXPECT_EQ(canvas.At(10, y), colors[100]); // the earlier note's bar, drawn last
    EXPECT_EQ(canvas.At(69, y), colors[100]);
    EXPECT_EQ(canvas.At(70, y), Canvas::kFill);
}

TEST_F(MidiDrawing, AMaskedChannelIsNotDrawn)
{
    Project({{0.1, 0.5, 60, 100}});
    Canvas canvas(100, 60);
    MidiDrawRecord r;
    r.width = 100;
    r.height = 60;
    r.lastSample = 1000;
    r.velocityColors = colors.data();
    // The mask has one bit per channel. 0x0002 admits the second channel, while Project writes its
    // notes to the first.
    DrawMidiNotes(midi, nullptr, &r, canvas.dc, 0x0002);
    EXPECT_TRUE(canvas.RowsAt(30).empty());
}

TEST_F(MidiDrawing, TheTimelineShowsTheNotesOfTheObjectsVisibleSource)
{
    Project({{0.2, 0.4, 60, 100}});
    SampleInfo sample{};
    sample.si_MediaFlags = MF_MIDI;
    PlayListEntry object{};
    object.ple_PI = midi;
    object.ple_SI = &sample;
    object.ple_Volume = 65535;
    object.ple_Tsps.ts_TempoFactor = 2.0f; // played twice as fast
    TrackViewRect body{};
    body.tv_Width = 100;
    body.tv_Height = 60;
    body.tv_LastPos = 500; // the object's first half second: 1 s of its source
    // The painter is installed for the whole process, so it is removed right after the drawing.
    InstallMidiObjectPainter();
    Canvas canvas(100, 60);
    DrawObjectContent(CDC::FromHandle(canvas.dc), midi, &sample, body, &object, nullptr, 0, VM_CONTENTS, {});
    RemoveMidiObjectPainter();
    FreeObjectMidiChannels(&object);
    EXPECT_EQ(canvas.RowsAt(19), std::vector<int>{});
    // Source time 0.2 to 0.4 s shrinks to 0.1 to 0.2 s at double tempo. That is position 100 to
    // 200 of the 500 shown over 100 pixels: columns 20 to 39.
    EXPECT_EQ(canvas.RowsAt(20), (std::vector<int>{35, 36}));
    EXPECT_EQ(canvas.RowsAt(39), (std::vector<int>{35, 36}));
    EXPECT_EQ(canvas.RowsAt(40), std::vector<int>{});
}

} // namespace
