// The drag handlers driven by scripted gestures in a real view window: a
// move with the button already up ends the drag, a clip dropped on its own
// slide moves nothing but is marked and makes an undo copy, a clip dropped
// behind the next one moves there with its sound, a dragged clip darkens
// while its image and the drop marker follow the mouse, an image effect shows
// cursor 1034 over a picture and 1033 elsewhere, and the drop rectangle of
// a long file is at most twice the track width.
#include "ProjectViewFixture.h"
#include "SolidDib.h"

#include "views/ArrangerMouse.h"
#include "views/DragMouseHandlers.h"
#include "views/DropPositions.h"
#include "views/RangeCursor.h"
#include "views/SkinPieces.h"
#include "views/TrackViewGeometry.h"
#include "views/ViewModes.h"
#include "views/ViewZoom.h"

#include "core/MainFrameServices.h"
#include "core/SettingsServices.h"
#include "core/UsageCounterServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"
#include "import/FileKinds.h"
#include "listeners/MusicServices.h"
#include "model/PlayListEntry.h"
#include "model/Queries.h"
#include "platform/mmio/FileSystem.h"
#include "platform/user/Messages.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

class DragMouseHandlers : public ProjectViewFixture {
protected:
    void SetUp() override
    {
        ProjectViewFixture::SetUp();
        savedMetrics = GetStoryboardSlideMetrics();
        GetStoryboardSlideMetrics().slideWidth = 60;
        GetStoryboardSlideMetrics().slideHeight = 40;
        GetStoryboardSlideMetrics().spacing = 10;
        OpenView(2);
        savedMode = *GetViewModeEntry(p->pi_DrawMode);
    }
    void TearDown() override
    {
        *GetViewModeEntry(p->pi_DrawMode) = savedMode;
        GetStoryboardSlideMetrics() = savedMetrics;
        GetMusicServices().GetFileLengthInProject = nullptr;
        ProjectViewFixture::TearDown();
    }
    void ShowAsStoryboard()
    {
        GetViewModeEntry(p->pi_DrawMode)->flags = VM_SLIDES;
        DrawStrips();
    }
    // The middle of the object's slide or strip rectangle in the view.
    POINT Middle(PlayListEntry* o, int32_t track = 0)
    {
        TrackViewRect rect{};
        EXPECT_TRUE(GetObjectViewRect(&rect, Strip(track), o, built->Track(track), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW,
                                      VIEW_RECT_FLAT));
        return {rect.tv_X + rect.tv_Width / 2, rect.tv_Top + rect.tv_Height / 2};
    }
    std::vector<PlayListEntry*> Objects(int32_t track)
    {
        std::vector<PlayListEntry*> objects;
        for (PlayListEntry* o : ObjectsOf(built->Track(track)))
            objects.push_back(o);
        return objects;
    }
    StoryboardSlideMetrics savedMetrics;
    ViewModeEntry savedMode{};
};

// A dragged image effect file (the import of this suite detects no effect files).
struct ImageEffectDrag : CBigCursorMouseHandler {
    ImageEffectDrag()
    {
        m_path = "sepia.IFX";
        m_importType = IFK_IMAGE_EFFECT;
    }
};

// A dragged plug-in clip (import type 45) from the path given.
struct PluginClipDrag : CBigCursorMouseHandler {
    explicit PluginClipDrag(std::string path)
    {
        m_path = std::move(path);
        m_importType = IFK_ACCEPTED;
        AddRef();
    }
};

// The mouse hooks of a draw-mode window that records what it is handed.
struct RecordingHooks : IDrawModeWindowMouseHandler {
    HRESULT QueryInterface(const IID&, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT ScrollByPoint(int x, int y, int flag) override
    {
        calls.push_back("move " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(flag));
        return answer;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT SetMouseHandler(uintptr_t value) override
    {
        calls.push_back("keys " + std::to_string(value));
        return S_OK;
    }
    ULONG references = 1;
    HRESULT answer = S_OK;
    std::vector<std::string> calls;
};
RecordingHooks* g_hooks = nullptr;
ProjektInfo* g_current = nullptr;
std::vector<std::string> g_counted;

template <class Handler>
Handler* Made()
{
    auto* handler = new Handler;
    handler->AddRef();
    return handler;
}

TEST_F(DragMouseHandlers, AMoveWithTheButtonUpEndsTheDragAsARelease)
{
    CBigCursorMouseHandler* handler = Made<CBigCursorMouseHandler>();
    EXPECT_EQ(handler->QueryInterface(drop::IID_IMouseHandler, nullptr), E_POINTER);
    DrawStrips();
    EXPECT_TRUE(handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, 40, 10));
    EXPECT_TRUE(handler->IsDragActive());
    EXPECT_TRUE(handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 50, 12, true));
    EXPECT_FALSE(handler->OnMouseMove(p, nullptr, view.m_hWnd, 0, 60, 14, true)) << "the button came up outside";
    EXPECT_FALSE(handler->IsDragActive());
    EXPECT_EQ(handler->LastPoint().x, 60);

    // A long path is kept whole: a cut one could name another file.
    const std::string longPath = "/" + std::string(300, 'd') + "/clip.avi";
    EXPECT_TRUE(handler->SetDragSource(longPath.c_str()));
    EXPECT_EQ(handler->DragPath(), longPath);
    EXPECT_FALSE(handler->SetDragSource(""));
    EXPECT_TRUE(handler->DragPath().empty());
    handler->Release();
}

TEST_F(DragMouseHandlers, AClipDroppedOnItsOwnSlideMovesNothingButIsMarkedWithAnUndoCopy)
{
    PlayListEntry* a = built->Add(0, 0, 44100);
    PlayListEntry* b = built->Add(0, 44100, 88200);
    ShowAsStoryboard();
    b->ple_Flags |= PLE_SELECTED;
    CStoryBoardMouseHandler* handler = CreateStoryboardMouseHandler(p);
    ASSERT_NE(handler, nullptr);
    const POINT at = Middle(b);
    const int32_t undos = p->pi_UndoPICount;
    const int64_t drawn = GetStripDrawCount();
    EXPECT_TRUE(handler->OnButtonDown(p, b, view.m_hWnd, MK_LBUTTON, at.x, at.y));
    handler->OnMouseMove(p, b, view.m_hWnd, MK_LBUTTON, at.x + 2, at.y, true);
    handler->OnMouseMove(p, b, view.m_hWnd, MK_LBUTTON, at.x + 4, at.y, true);
    EXPECT_TRUE(handler->GetDropState());
    EXPECT_TRUE(handler->OnButtonUp(p, b, view.m_hWnd, 0, at.x + 4, at.y));
    EXPECT_EQ(Objects(0), (std::vector<PlayListEntry*>{a, b}));
    EXPECT_EQ(b->ple_StartZeit, 44100);
    EXPECT_EQ(p->RangeInfo.ri_Left, 44100) << "the play cursor goes to the clip";
    EXPECT_GT(GetStripDrawCount(), drawn) << "the marked clip was drawn again";
    EXPECT_EQ(p->pi_UndoPICount, undos + 1);
    EXPECT_FALSE(handler->GetDropState()) << "the gesture is over";
    handler->Release();
}

TEST_F(DragMouseHandlers, AClipDroppedBehindTheNextMovesThereWithItsSound)
{
    PlayListEntry* a = built->Add(0, 0, 44100);
    PlayListEntry* b = built->Add(0, 44100, 88200);
    PlayListEntry* sound = built->Add(1, 0, 44100, MF_STEREO | MF_FILE);
    ShowAsStoryboard();
    a->ple_Flags |= PLE_SELECTED;
    CStoryBoardMouseHandler* handler = CreateStoryboardMouseHandler(p);
    const POINT from = Middle(a);
    const POINT to = Middle(b);
    TrackViewRect right{};
    GetObjectViewRect(&right, Strip(0), b, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, VIEW_RECT_FLAT);
    const int behind = right.tv_X + right.tv_Width + 5;
    // Onto the next slide's left half: the slot right after its own, so nothing moves.
    handler->OnButtonDown(p, a, view.m_hWnd, MK_LBUTTON, from.x, from.y);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, right.tv_X + 2, to.y, true);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, right.tv_X + 3, to.y, true);
    handler->OnButtonUp(p, a, view.m_hWnd, 0, right.tv_X + 3, to.y);
    EXPECT_EQ(Objects(0), (std::vector<PlayListEntry*>{a, b}));
    handler->OnButtonDown(p, a, view.m_hWnd, MK_LBUTTON, from.x, from.y);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, to.x, to.y, true);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, behind, to.y, true);
    EXPECT_GE(handler->DropMarker().left, Strip(0).tv_X - 7) << "the marker stays on the track";
    handler->OnButtonUp(p, a, view.m_hWnd, 0, behind, to.y);
    EXPECT_EQ(Objects(0), (std::vector<PlayListEntry*>{b, a}));
    EXPECT_EQ(b->ple_StartZeit, 0);
    EXPECT_EQ(a->ple_StartZeit, 44100);
    EXPECT_EQ(sound->ple_StartZeit, 44100) << "the sound under the clip went along";
    handler->Release();
}

// The storyboard's own handler takes a press of the view: the dragged clip
// changes its slot, with the clips of its group and nothing else, instead
// of moving in time.
TEST_F(DragMouseHandlers, AClipDraggedInTheStoryboardViewChangesItsSlotWithItsGroup)
{
    PlayListEntry* a = built->Add(0, 0, 44100);
    PlayListEntry* b = built->Add(0, 44100, 88200);
    PlayListEntry* c = built->Add(0, 88200, 132300);
    PlayListEntry* soundA = built->Add(1, 0, 44100, MF_STEREO | MF_FILE);
    PlayListEntry* soundB = built->Add(1, 44100, 88200, MF_STEREO | MF_FILE);
    a->ple_Group = soundA->ple_Group = 1;
    b->ple_Group = soundB->ple_Group = 2;
    ShowAsStoryboard();
    TrackViewRect last{};
    GetObjectViewRect(&last, Strip(0), c, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, VIEW_RECT_FLAT);
    const POINT from = Middle(a);
    const int behind = last.tv_X + last.tv_Width + 5;
    CDC* dc = view.GetDC();
    OnArrangerMouseDown(dc, p, from.x, from.y, 0, false);
    view.ReleaseDC(dc);
    EXPECT_FALSE(b->ple_Flags & PLE_SELECTED) << "only the pressed clip's group is taken";
    EXPECT_TRUE(soundA->ple_Flags & PLE_SELECTED);
    for (int x = from.x + 10; x < behind; x += 20)
        OnArrangerMouseMove({p, x, from.y, 0, true, false});
    OnArrangerMouseMove({p, behind, from.y, 0, true, false});
    OnArrangerMouseUp({p, behind, from.y, 0, false, false});
    EXPECT_EQ(Objects(0), (std::vector<PlayListEntry*>{b, c, a}));
    EXPECT_EQ(a->ple_StartZeit, 88200);
    EXPECT_EQ(soundA->ple_StartZeit, 88200) << "its sound went along";
    EXPECT_EQ(soundB->ple_StartZeit, 0);
    EXPECT_EQ(p->RangeInfo.ri_Left, 88200) << "the play cursor follows the clip";
}

// The slot under a point, reckoned from the slides' row, is the one the walk
// over the track's objects finds: the first shown slide that the point does
// not lie beyond (nor, past the first shown, before), or the slot before or
// after the whole group of a grouped clip. Rows of equal and of uneven
// slides with gaps, crossfades, overlaps, a transition, a slide of no length,
// clips ending out of order, and groups, each scrolled to several places;
// the marker found with the slot is the one placed at it.
struct RowObject {
    int32_t start, end;
    int32_t group = 0;
    uint32_t flags = 0;
    uint32_t flags2 = 0;
};

TEST_F(DragMouseHandlers, TheSlotUnderEveryPointIsTheOneTheWalkOverTheSlidesFinds)
{
    constexpr int32_t s = 44100;
    std::vector<std::vector<RowObject>> rows;
    rows.emplace_back();
    for (int32_t i = 0; i < 12; ++i)
        rows.back().push_back({i * s, (i + 1) * s});
    rows.push_back({{0, s / 3}, {s, 3 * s}, {3 * s + 7, 4 * s}, {5 * s, 5 * s + 100}, {6 * s, 9 * s}, {9 * s, 10 * s}});
    rows.push_back({{0, s, 0, PLE_CROSSFADE_NEXT},
                    {s - 4410, 2 * s, 0, PLE_CROSSFADE_PREV | PLE_CROSSFADE_NEXT},
                    {2 * s - 4410, 3 * s, 0, PLE_CROSSFADE_PREV},
                    {3 * s, 4 * s},
                    {4 * s, 5 * s}});
    rows.push_back(
        {{0, s}, {s, 2 * s}, {2 * s - 4410, 2 * s + 4410, 0, 0, PLE2_PARKED}, {2 * s, 3 * s}, {3 * s, 4 * s}});
    rows.push_back({{0, 2 * s}, {s, 3 * s}, {2 * s, 4 * s}, {3 * s, 5 * s}});
    rows.push_back({{0, s}, {s, s}, {2 * s, 3 * s}, {3 * s, 4 * s}});
    rows.push_back({{0, 6 * s}, {s, 2 * s}, {6 * s, 7 * s}, {7 * s, 8 * s}});
    rows.emplace_back();
    for (int32_t i = 0; i < 10; ++i)
        rows.back().push_back({i * s, (i + 1) * s, i >= 2 && i < 5 ? 1 : i >= 6 && i < 8 ? 2 : 0});
    ShowAsStoryboard();
    SampleInfo* track = built->Track(0);
    const TrackViewRect& strip = Strip(0);
    const auto rectOf = [&](PlayListEntry* o, uint32_t flags, TrackViewRect* r) {
        return GetObjectViewRect(r, strip, o, track, p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, flags);
    };
    // The walk, and for a grouped clip the slot before or after its group
    // (the groups here hold no transitions).
    const auto walked = [&](int32_t x, bool exact) {
        const std::vector<PlayListEntry*> objects = Objects(0);
        bool firstShown = true;
        for (int32_t at = 0; at < int32_t(objects.size()); ++at) {
            TrackViewRect r{};
            if (!rectOf(objects[size_t(at)], VIEW_RECT_FLAT, &r))
                continue;
            const bool first = std::exchange(firstShown, false);
            if (x >= r.tv_X + r.tv_Width || (!first && x < r.tv_X))
                continue;
            const int32_t group = objects[size_t(at)]->ple_Group;
            if (exact || group == 0)
                return at;
            int32_t from = at, to = at;
            while (from > 0 && objects[size_t(from - 1)]->ple_Group == group)
                --from;
            while (to + 1 < int32_t(objects.size()) && objects[size_t(to + 1)]->ple_Group == group)
                ++to;
            if (from == to)
                return at;
            if (first)
                return x >= 0 ? from : to + 1;
            TrackViewRect left{}, right{};
            rectOf(objects[size_t(from)], VIEW_RECT_FLAT | VIEW_RECT_UNCLIPPED, &left);
            rectOf(objects[size_t(to)], VIEW_RECT_FLAT | VIEW_RECT_UNCLIPPED, &right);
            return x - left.tv_X < right.tv_X + right.tv_Width - x ? from : to + 1;
        }
        return track->si_PlayListEntryCount;
    };
    for (size_t row = 0; row < rows.size(); ++row) {
        while (ListNode* gone = RemoveHeadNode(&track->si_PlayListEntryList, &track->si_PlayListEntryCount, 0)) {
            auto* o = reinterpret_cast<PlayListEntry*>(gone);
            UnLockSample(o->ple_SI);
            FreePlayListEntry(o, true);
        }
        for (const RowObject& o : rows[row]) {
            PlayListEntry* added = built->Add(0, o.start, o.end, MF_VIDEO, o.group);
            added->ple_Flags |= o.flags;
            added->ple_Flags2 |= o.flags2;
        }
        for (const auto& [first, last] : {std::pair{0, 20 * s}, std::pair{s / 2, 20 * s}, std::pair{2 * s, 20 * s},
                                          std::pair{3 * s + 100, 5 * s}, std::pair{s, 2 * s - 1}}) {
            SetWindow(first, last);
            for (int32_t x = strip.tv_X - 3; x < strip.tv_X + strip.tv_Width + 3; ++x)
                for (const bool exact : {true, false}) {
                    const int32_t slot = walked(x, exact);
                    ASSERT_EQ(DropSlotIndex(p, track, nullptr, x, exact), slot)
                        << "row " << row << ", view from " << first << " to " << last << ", x " << x
                        << (exact ? " exact" : "");
                    // The marker found with the slot is the one placed at the slot.
                    RECT marker{}, placed{};
                    int32_t found = -1;
                    const bool known = GetDropMarkerRect(p, track, nullptr, slot, &placed);
                    ASSERT_EQ(GetDropSlotAndMarker(p, track, nullptr, x, exact, &found, &marker), known);
                    ASSERT_EQ(found, slot);
                    if (known) {
                        ASSERT_TRUE(EqualRect(&marker, &placed))
                            << "row " << row << ", view from " << first << " to " << last << ", x " << x
                            << (exact ? " exact" : "") << ": " << marker.left << "," << marker.top << "-"
                            << marker.bottom << " against " << placed.left << "," << placed.top << "-" << placed.bottom;
                    }
                }
        }
    }
}

// While a clip is dragged its slide shows at half brightness, its image
// follows the mouse and the marker stands at the slot it would land in.
TEST_F(DragMouseHandlers, ADraggedClipDarkensAndItsImageAndTheMarkerFollowTheMouse)
{
    PlayListEntry* a = built->Add(0, 0, 44100);
    PlayListEntry* b = built->Add(0, 44100, 88200);
    built->Add(0, 88200, 132300);
    ShowAsStoryboard();
    // The first slide's drawn picture gets a bright thumbnail.
    ObjectPictureCache& saved = a->ple_PictureCache;
    ASSERT_NE(saved.pc_Bits, nullptr);
    BITMAP header{};
    std::memcpy(&header, saved.pc_Bits, sizeof header);
    ASSERT_EQ(header.bmBitsPixel, 32);
    auto* pixels = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(saved.pc_Bits) + sizeof header);
    for (int y = 8; y < header.bmHeight - 8; ++y)
        for (int x = 12; x < header.bmWidth - 12; ++x)
            pixels[y * header.bmWidth + x] = 0x00C8A050;
    built->Track(0)->si_RedrawTrack = 1;
    RedrawDirtyTracks(p);
    // A bright point of the first slide, and where it lies in the slide.
    TrackViewRect slide{};
    ASSERT_TRUE(
        GetObjectViewRect(&slide, Strip(0), a, built->Track(0), p, TV_LEVEL_OBJECT, TV_ORIGIN_VIEW, VIEW_RECT_FLAT));
    POINT bright{-1, -1};
    for (int y = slide.tv_Top; y < slide.tv_Top + slide.tv_Height && bright.x < 0; ++y)
        for (int x = slide.tv_X; x < slide.tv_X + slide.tv_Width && bright.x < 0; ++x)
            if (GetRValue(Pixel(x, y)) > 64 && GetGValue(Pixel(x, y)) > 64)
                bright = {x, y};
    ASSERT_GE(bright.x, 0);
    const COLORREF before = Pixel(bright.x, bright.y);
    CStoryBoardMouseHandler* handler = CreateStoryboardMouseHandler(p);
    const POINT from = Middle(a);
    const POINT to = Middle(b);
    handler->OnButtonDown(p, a, view.m_hWnd, MK_LBUTTON, from.x, from.y);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, to.x - 5, to.y, true);
    handler->OnMouseMove(p, a, view.m_hWnd, MK_LBUTTON, to.x, to.y, true);
    const auto half = [](int c) { return (c * 128 + 128) >> 8; };
    const COLORREF darkened = RGB(half(GetRValue(before)), half(GetGValue(before)), half(GetBValue(before)));
    EXPECT_EQ(Pixel(bright.x, bright.y), darkened) << "the dragged clip's own slide";
    const RECT image = handler->DropMarker();
    EXPECT_EQ((image.left + image.right) / 2, to.x) << "the image is centred on the mouse";
    EXPECT_EQ(Pixel(image.left + bright.x - slide.tv_X, image.top + bright.y - slide.tv_Top), before)
        << "its image under the mouse";
    RECT marker{};
    ASSERT_TRUE(GetDropMarkerRect(p, built->Track(0), a, DropSlotIndex(p, built->Track(0), a, to.x, false), &marker));
    EXPECT_EQ(Pixel(marker.left, marker.bottom), DestinationMarkerColour()) << "the marker's lower triangle";
    handler->OnButtonUp(p, a, view.m_hWnd, 0, to.x, to.y);
    EXPECT_NE(Pixel(bright.x, bright.y), darkened) << "after the drop the clip is drawn anew";
    handler->Release();
}

// The drag image and the marker drawn anew at every move over what the
// last moves left: after moves of a few pixels (the slot unchanged), of half
// a slide (old and new image overlapping), of a slide and across the strip
// (more than the image's width), either way, one after another, and with the
// strip painted again, scrolled, or the window moved or grown between two
// moves, the strip shows what it shows when the cursor is hidden and drawn
// afresh at the same place. The image has pixels of the key colour at its
// edge and in its middle, where what lies under it shows.
struct StoryboardDragWithCursor : CStoryBoardMouseHandler {
    using CStoryBoardMouseHandler::DrawMarkerPicture;
    using CStoryBoardMouseHandler::m_cursor;
};

TEST_F(DragMouseHandlers, EveryMoveOfADraggedClipLeavesTheStripAsAFreshPaintShowsIt)
{
    std::vector<PlayListEntry*> clips;
    for (int32_t i = 0; i < 9; ++i)
        clips.push_back(built->Add(0, i * 44100, (i + 1) * 44100));
    // The play cursor stands beyond the slides in view: a repaint of the
    // strip draws no line of it.
    SetPlayCursorPos(p, 9 * 44100, -1, 0);
    ShowAsStoryboard();
    ObjectPictureCache& saved = clips[0]->ple_PictureCache;
    ASSERT_NE(saved.pc_Bits, nullptr);
    BITMAP header{};
    std::memcpy(&header, saved.pc_Bits, sizeof header);
    ASSERT_EQ(header.bmBitsPixel, 32);
    auto* image = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(saved.pc_Bits) + sizeof header);
    for (int y = 0; y < header.bmHeight; ++y)
        for (int x = 0; x < header.bmWidth; ++x)
            if (x == 2 || (y > header.bmHeight / 3 && y < header.bmHeight / 2 && x > 20 && x < 30) ||
                (y == header.bmHeight - 3 && x > header.bmWidth / 2))
                image[y * header.bmWidth + x] = 0x00FF00FF;
    const TrackViewRect& strip = Strip(0);
    const auto stripPixels = [&] {
        std::vector<COLORREF> pixels;
        CDC* dc = view.GetDC();
        for (int y = strip.tv_Top; y < strip.tv_Top + strip.tv_Height; ++y)
            for (int x = strip.tv_X; x < strip.tv_X + strip.tv_Width; ++x)
                pixels.push_back(dc->GetPixel(x, y));
        view.ReleaseDC(dc);
        return pixels;
    };
    // What happens to the view between two moves.
    enum Between { Nothing, Painted, Scrolled, WindowMoved, WindowGrown };
    int scrolls = 0;
    const auto happen = [&](Between what) {
        switch (what) {
        case Nothing: break;
        case Painted:
            built->Track(0)->si_RedrawTrack = 1;
            RedrawDirtyTracks(p);
            break;
        case Scrolled: ScrollViewByPercent(p, scrolls++ % 2 ? -10 : 10, 0); break;
        case WindowMoved: view.SetWindowPos(nullptr, 3, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); break;
        case WindowGrown:
            view.SetWindowPos(nullptr, 0, 0, kViewWidth, kViewHeight + 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            built->Track(0)->si_RedrawTrack = 1;
            RedrawDirtyTracks(p);
            break;
        }
    };
    const std::vector<COLORREF> untouched = stripPixels();
    auto* handler = Made<StoryboardDragWithCursor>();
    const POINT from = Middle(clips[0]);
    handler->OnButtonDown(p, clips[0], view.m_hWnd, MK_LBUTTON, from.x, from.y);
    handler->OnMouseMove(p, clips[0], view.m_hWnd, MK_LBUTTON, from.x + 5, from.y, true);
    const int step = GetStoryboardSlideWidth(true);
    // The mouse's x at the middle of a slide and a little right of its left
    // edge, where the image covers the marker left of it.
    const auto mid = [&](int slide) { return Middle(clips[size_t(slide)]).x; };
    const auto edge = [&](int slide) { return Middle(clips[size_t(slide)]).x - step / 2 + 8; };
    struct Gesture {
        std::vector<int> moves;
        Between before = Nothing; // the last move
    };
    const std::vector<Gesture> gestures = {
        {{mid(1) + 3}},
        {{mid(1), mid(1) + 3, mid(1) + 6, mid(1) + 4}},
        {{edge(2), edge(2) + 3}},
        {{edge(2) + 3, edge(2)}},
        {{mid(1), mid(1) + step / 2, mid(1) + step / 2 - 2}},
        {{mid(1), mid(2)}},
        {{mid(0), mid(3)}},
        {{mid(3), mid(0)}},
        {{mid(1), strip.tv_X + strip.tv_Width + 50}},
        {{mid(1), mid(1) + 3}, Painted},
        {{edge(2), edge(2) + 3}, Painted},
        {{mid(1), mid(1) + 3}, Scrolled},
        {{mid(2), mid(2) - step / 2}, Scrolled},
        {{mid(1), mid(1) + 3}, WindowMoved},
        {{mid(1), mid(1) + 3}, WindowGrown},
    };
    for (size_t g = 0; g < gestures.size(); ++g) {
        const Gesture& gesture = gestures[g];
        for (size_t m = 0; m < gesture.moves.size(); ++m) {
            if (m + 1 == gesture.moves.size())
                happen(gesture.before);
            handler->OnMouseMove(p, clips[0], view.m_hWnd, MK_LBUTTON, gesture.moves[m], from.y, true);
        }
        const std::vector<COLORREF> moved = stripPixels();
        ASSERT_NE(moved, untouched) << "the image and the marker are shown";
        const RECT marker = handler->DropMarker();
        handler->m_cursor.Hide(p);
        handler->UpdateDropCursor(p, (marker.left + marker.right) / 2, from.y);
        ASSERT_TRUE(EqualRect(&marker, &handler->DropMarker()));
        EXPECT_EQ(moved, stripPixels()) << "after gesture " << g;
    }
    handler->OnButtonUp(p, clips[0], view.m_hWnd, 0, from.x + 5, from.y);
    handler->Release();
}

// The marker's shape is drawn once per height and copied: the copy shows
// what drawing the shape shows, over a background of two colours, for lines
// of two heights and near the DC's edge.
TEST_F(DragMouseHandlers, TheCopiedDropMarkerIsTheShapeItself)
{
    CDC* screen = view.GetDC();
    const auto canvas = [&](CDC* dc, CBitmap* bitmap) {
        dc->CreateCompatibleDC(screen);
        bitmap->CreateCompatibleBitmap(screen, 40, 90);
        dc->SelectObject(bitmap);
        dc->FillSolidRect(0, 0, 40, 90, RGB(20, 40, 60));
        dc->FillSolidRect(0, 30, 40, 60, RGB(200, 180, 160));
    };
    auto* handler = Made<StoryboardDragWithCursor>();
    for (const RECT line : {RECT{20, 10, 20, 70}, RECT{20, 5, 20, 45}, RECT{3, 0, 3, 89}, RECT{20, 10, 20, 70}}) {
        CDC copied, drawn;
        CBitmap copiedBitmap, drawnBitmap;
        canvas(&copied, &copiedBitmap);
        canvas(&drawn, &drawnBitmap);
        ASSERT_TRUE(handler->DrawMarkerPicture(&copied, line));
        DrawDropMarkerShape(&drawn, line, RECT{}, false);
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(copied.GetPixel(x, y), drawn.GetPixel(x, y))
                    << x << "," << y << " line " << line.left << "," << line.top << "-" << line.bottom;
    }
    handler->Release();
    view.ReleaseDC(screen);
}

// In a mode whose draw-mode window takes dragged moves (the multi-line
// storyboard) a dropped file's handler hands them on: the key flags first,
// then the point; the drag goes on while the window takes it.
TEST_F(DragMouseHandlers, AFileOverADrawModeWindowThatTakesMovesHandsThemOn)
{
    RecordingHooks hooks;
    g_hooks = &hooks;
    g_current = p;
    GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
        g_counted.push_back(std::string(group) + " " + name);
    };
    SetProjectViewMouseHandlerQuery([](ProjektInfo*) -> IDrawModeWindowMouseHandler* {
        if (g_hooks)
            g_hooks->AddRef();
        return g_hooks;
    });
    GetViewModeEntry(p->pi_DrawMode)->options = VM_OPTION_SHARED_DC;
    DrawStrips();

    CMouseHandler* handler = CreateMouseHandlerForDrop("/media/clip.avi");
    ASSERT_NE(dynamic_cast<CDrawModeWindowMouseHandler*>(handler), nullptr);
    EXPECT_EQ(g_counted, (std::vector<std::string>{"DRAG_IMPORT_TYPES /media/clip.avi"}));
    handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, 30, 12);
    EXPECT_TRUE(handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 40, 14, true));
    hooks.answer = E_FAIL;
    EXPECT_FALSE(handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 50, 16, true)) << "the window refused";
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"keys 1", "move 40,14 0", "keys 1", "move 50,16 0"}));
    EXPECT_EQ(hooks.references, 1u) << "each move gives its reference back";
    handler->Release();

    // A window without the hooks leaves the drag to the big cursor.
    g_hooks = nullptr;
    handler = CreateMouseHandlerForDrop("/media/clip.avi");
    EXPECT_NE(dynamic_cast<CBigCursorMouseHandler*>(handler), nullptr);
    handler->Release();
    SetProjectViewMouseHandlerQuery(nullptr);
    GetUsageCounterServices().CountUse = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    g_counted.clear();
}

// With the preview while dragging on, the first move over the arranger
// stops what plays and every later one over a track shows the picture at
// the drop position; off the tracks nothing is shown.
TEST_F(DragMouseHandlers, PreviewWhileDraggingStopsPlaybackThenShowsTheDropPositionsPicture)
{
    static std::vector<std::string> calls;
    calls.clear();
    GetSettingsServices().GetProgramFlagWord = [](int word) { return word == 0 ? uint32_t{0x2000000} : 0u; };
    GetAudioEngineServices().StopPlaying = [] { calls.push_back("stop"); };
    GetVideoServices().ShowVideoFrameAt = [](ProjektInfo*, int32_t position, bool) {
        calls.push_back("frame " + std::to_string(position));
    };
    SetWindow(0, 300 * 441);
    DrawStrips();
    CBigCursorMouseHandler* handler = Made<CBigCursorMouseHandler>();
    const int y = Strip(1).tv_Top + Strip(1).tv_Height / 2;
    handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, 100, y);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 100, y, true);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 150, y, true);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 150, kViewHeight + 40, true);
    ASSERT_EQ(calls.size(), 2u) << testing::PrintToString(calls);
    EXPECT_EQ(calls[0], "stop");
    EXPECT_EQ(calls[1], "frame " + std::to_string(handler->GetDropPosition(p, &Strip(1), 150, false)));
    // The drop ends the preview: the monitor shows the play cursor's picture.
    GetVideoServices().DrawVideoAtPlayCursor = [](ProjektInfo*) { calls.push_back("cursor"); };
    handler->OnButtonUp(p, nullptr, view.m_hWnd, 0, 150, kViewHeight + 40);
    EXPECT_EQ(calls.back(), "cursor");
    handler->Release();
    // A drag that showed no preview leaves the monitor alone.
    calls.clear();
    handler = Made<CBigCursorMouseHandler>();
    handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, 100, y);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 100, y, true);
    handler->OnButtonUp(p, nullptr, view.m_hWnd, 0, 100, kViewHeight + 40);
    EXPECT_EQ(calls, std::vector<std::string>{"stop"});
    handler->Release();
    GetSettingsServices().GetProgramFlagWord = nullptr;
    GetAudioEngineServices().StopPlaying = nullptr;
    GetVideoServices().ShowVideoFrameAt = nullptr;
    GetVideoServices().DrawVideoAtPlayCursor = nullptr;
}

// The big cursor is the main frame's drag picture, kept by the views: a
// file dragged over a track paints it over the drop rectangle, and the
// track shows again once the drag ends.
TEST_F(DragMouseHandlers, AFileOverATrackPaintsTheDragPictureOverItsDropRectangle)
{
    CDIB frameDrag;
    FillDib(&frameDrag, 24, 16, RGB(30, 200, 90));
    KeepDragObjectPicture(frameDrag.GetHeader(), frameDrag.GetBits());
    GetMusicServices().GetFileLengthInProject = [](ProjektInfo*, const char*) { return int32_t(44100); };
    SetWindow(0, 300 * 441);
    DrawStrips();
    const int y = Strip(1).tv_Top + Strip(1).tv_Height / 2;
    CBigCursorMouseHandler* handler = Made<CBigCursorMouseHandler>();
    handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, 140, y);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, 150, y, true);
    const RECT shown = built->Track(1)->si_BigCursorRect;
    ASSERT_GE(shown.left, 0);
    EXPECT_EQ(Pixel((shown.left + shown.right) / 2, y), RGB(30, 200, 90));
    EXPECT_NE(Pixel(shown.right + 20, y), RGB(30, 200, 90)) << "only over the rectangle";
    const int middle = (shown.left + shown.right) / 2;
    handler->OnButtonUp(p, nullptr, view.m_hWnd, 0, 150, y);
    EXPECT_NE(Pixel(middle, y), RGB(30, 200, 90)) << "gone with the drag";
    handler->Release();
    KeepDragObjectPicture(nullptr, nullptr);
    EXPECT_EQ(DragObjectPicture(), nullptr);
}

// A dragged media file on a disc counts under "MEDIA_POOL" as the disc's
// label and the file's folder on it; other files and other drives do not.
TEST_F(DragMouseHandlers, AMediaFileFromADiscCountsItsFolderInTheMediaPool)
{
    std::filesystem::create_directories(temp.Path() / "disc/music");
    SetDriveRoot('E', (temp.Path() / "disc").c_str(), DRIVE_CDROM);
    g_current = p;
    GetMainFrameServices().GetCurrentProject = [] { return g_current; };
    GetUsageCounterServices().CountUse = [](const char* name, const char* group, uint32_t, int32_t, int32_t) {
        if (std::string(group) == "MEDIA_POOL")
            g_counted.push_back(name);
    };
    const std::string fixed = (temp.Path() / "song.mp3").string();
    for (const char* path : {"E:\\music\\song.MP3", "E:\\music\\notes.txt", fixed.c_str()})
        CreateMouseHandlerForDrop(path)->Release();
    EXPECT_EQ(g_counted, (std::vector<std::string>{":/music/"})) << "the disc has no label";
    SetDriveRoot('E', nullptr);
    GetUsageCounterServices().CountUse = nullptr;
    GetMainFrameServices().GetCurrentProject = nullptr;
    g_counted.clear();
}

TEST_F(DragMouseHandlers, AnImageEffectShowsItsCursorOverAPictureAndTheDropRectIsAtMostTwiceTheTrack)
{
    PlayListEntry* picture = built->Add(0, 0, 44100, MF_PICTURE);
    SetWindow(0, 441000);
    DrawStrips();
    ImageEffectDrag* handler = Made<ImageEffectDrag>();
    const POINT over = Middle(picture);
    EXPECT_EQ(handler->DropCursorId(p, over.x, over.y), 1034);
    EXPECT_EQ(handler->DropCursorId(p, Strip(0).tv_X + Strip(0).tv_Width - 2, over.y), 1033);
    EXPECT_EQ(handler->DropCursorId(p, over.x, kViewHeight + 50), -1) << "outside the tracks: unchanged";
    // A move shows the cursor of the place; outside the tracks it stays.
    const HCURSOR onPicture = ::LoadCursor(nullptr, MAKEINTRESOURCE(1034));
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    ASSERT_TRUE(handler->OnButtonDown(p, nullptr, view.m_hWnd, MK_LBUTTON, over.x - 2, over.y));
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, over.x, over.y, true);
    EXPECT_EQ(::GetCursor(), onPicture);
    handler->OnMouseMove(p, nullptr, view.m_hWnd, MK_LBUTTON, over.x, kViewHeight + 50, true);
    EXPECT_EQ(::GetCursor(), onPicture);
    handler->OnButtonUp(p, nullptr, view.m_hWnd, 0, over.x, kViewHeight + 50);

    GetMusicServices().GetFileLengthInProject = [](ProjektInfo*, const char*) { return int32_t(4410000); };
    RECT rect{};
    ASSERT_TRUE(handler->GetDropRect(p, &Strip(0), 0, &rect));
    EXPECT_EQ(rect.right - rect.left, 2 * Strip(0).tv_Width + 1);
    EXPECT_EQ(rect.bottom - rect.top, Strip(0).tv_Height);
    handler->Release();
}

// A plug-in clip takes the effect cursors when it comes from the program's
// plug-in folder or from a "Plugins" folder that holds video plug-ins; any
// other clip of its type the arrow.
TEST_F(DragMouseHandlers, APlugInClipFromAPlugInFolderLandsLikeAnEffect)
{
    static std::string folder;
    folder = (temp.Path() / "VfxPlugins/").string();
    GetVideoServices().GetVfxPluginFolder = [] { return folder.c_str(); };
    GetVideoServices().HasVfxPluginsFolder = [](const char* path) {
        return std::string(path).find("/Plugins/") != std::string::npos;
    };
    SetWindow(0, 441000);
    DrawStrips();
    const int x = Strip(0).tv_X + Strip(0).tv_Width / 2, y = Strip(0).tv_Top + Strip(0).tv_Height / 2;
    const struct {
        std::string path;
        intptr_t cursor;
    } cases[] = {
        {folder + "wipe.vfx", 1037},
        {"/home/me/Plugins/wipe.vfx", 1037},
        {"/home/me/clips/wipe.vfx", 0},
    };
    for (const auto& c : cases) {
        auto* handler = new PluginClipDrag(c.path);
        EXPECT_EQ(handler->DropCursorId(p, x, y), c.cursor) << c.path;
        handler->Release();
    }
    GetVideoServices().GetVfxPluginFolder = nullptr;
    GetVideoServices().HasVfxPluginsFolder = nullptr;
}

} // namespace
