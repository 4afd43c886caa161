// Entry-point plug-ins: the host record and its tables, the selectors that
// reach the test plug-in, transition directions from the neighbours, and
// the 3D module's render parameters and callback.
#include "ArrangementBuilder.h"
#include "ModelFixture.h"
#include "model/PlayListEntry.h"
#include "model/Projekt.h"
#include "video/FxHostRecord.h"
#include "video/VfxPluginHost.h"
#include "core/MainFrameServices.h"
#include "core/Memory.h"
#include "audio/ShellServices.h"
#include "listeners/AudioEngineServices.h"
#include "listeners/VideoServices.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include "TestPluginFolder.h"
#include "TestSupport.h"

namespace {

// Returns how often the loaded test plug-in's entry point was called with the selector, or -1 when
// the library isn't loaded or has no TestEntryCalls. Tests read it before and after a step and
// compare the difference, so earlier calls don't matter.
int32_t EntryCalls(int32_t selector)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process, so the count comes
    // from the instance the host uses and asking never loads it. The handle still adds a
    // reference, which dlclose gives back.
    void* library = dlopen((kPlugins + "testxfx.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return -1;
    auto calls = reinterpret_cast<int32_t (*)(int32_t)>(dlsym(library, "TestEntryCalls"));
    const int32_t n = calls ? calls(selector) : -1;
    dlclose(library);
    return n;
}

TEST(FxHostRecords, TablesAndSettingsCopies)
{
    FxHostRecord* record = CreateFxPluginHostRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->drawing, nullptr);
    EXPECT_EQ(record->drawing->count, 14);
    EXPECT_EQ(record->drawing->audioStretch, record->drawing->audioStretch2);
    ASSERT_NE(record->standard, nullptr);
    EXPECT_EQ(record->standard->version, 1);
    EXPECT_EQ(record->trace(), 0);
    // Without settings there is nothing to copy.
    EXPECT_EQ(CopyFxPluginHostRecord(record), nullptr);
    EXPECT_EQ(CopyFxPluginHostRecord(nullptr), nullptr);
    record->settings = AllocFxSettings(12);
    // Only bytes 4 to 11 are written here; the first four stay as AllocFxSettings left them. The
    // comparison below covers all 12.
    std::memcpy(record->settings + 4, "abcdefgh", 8);
    FxHostRecord* copy = CopyFxPluginHostRecord(record);
    ASSERT_NE(copy, nullptr);
    // The copy needs a settings block of its own, because it is freed first while the record stays
    // in use.
    EXPECT_NE(copy->settings, record->settings);
    EXPECT_EQ(std::memcmp(copy->settings, record->settings, 12), 0);
    FreeFxPluginHostRecord(copy);

    // The memory functions keep a block's size in its first four bytes.
    FxMemoryFunctions* memory = record->standard->memory;
    void* block = memory->newPointer(40);
    EXPECT_EQ(memory->getPointerSize(block), 40);
    // The resize takes the address of the pointer, so later calls must use block as it stands
    // after the call.
    memory->setPointerSize(&block, 8);
    EXPECT_EQ(memory->getPointerSize(block), 8);
    memory->disposePointer(block);
    void** handle = memory->newHandle(16);
    EXPECT_EQ(memory->getHandleSize(handle), 16);
    EXPECT_EQ(memory->setHandleSize(handle, 24), 1);
    EXPECT_EQ(memory->getHandleSize(handle), 24);
    memory->disposeHandle(handle);
    // A disposed handle is passed in again on purpose: its cell must still be readable, report
    // size 0 and refuse a new size with 0, where a successful resize gives 1.
    EXPECT_EQ(memory->getHandleSize(handle), 0);
    EXPECT_EQ(memory->setHandleSize(handle, 4), 0);

    // StretchBits writes the source bytes halved (signed) over the destination's rows but the last.
    uint8_t source[8] = {10, 20, 0x80, 0xFF, 4, 6, 8, 10}, target[8] = {};
    FxPixelRecord s{}, d{};
    s.pixels = source;
    // Both pictures are two rows of four bytes, so only target[0] to target[3] may change.
    s.rowBytes = d.rowBytes = 4;
    s.height = d.height = 2;
    d.bounds[3] = 2;
    d.pixels = target;
    // The drawing and pixel functions take the address of a record pointer, hence these extra
    // cells.
    FxPixelRecord* sp = &s;
    FxPixelRecord* dp = &d;
    record->drawing->stretchBits(&sp, &dp);
    EXPECT_EQ(target[0], 5);
    // 0x80 is -128 as a signed byte and halves to -64, which is 0xC0. 0xFF is -1 and stays -1, so
    // halving rounds down; rounding toward zero would give 0.
    EXPECT_EQ(target[2], 0xC0);
    EXPECT_EQ(target[3], 0xFF);
    EXPECT_EQ(target[4], 0); // the last row is left
    int32_t bounds[4] = {};
    d.bounds[2] = 7;
    record->standard->pixels->getBounds(&dp, bounds);
    EXPECT_EQ(bounds[2], 7);
    EXPECT_EQ(record->standard->pixels->getRowBytes(&dp), 4);
    EXPECT_EQ(record->standard->pixels->getPixels(&dp), target);
    FreeFxPluginHostRecord(record);
}

TEST(FxHostRecords, TheGlobalsGoWithTheBlockAPlugInLeftInTheHandleCell)
{
    FxHostRecord* record = CreateFxPluginHostRecord();
    ASSERT_NE(record, nullptr);
    // The baseline is read once the record exists, so the difference below comes from the handle's
    // block.
    const LONG before = g_AllocCategoryBytes[VFX_MEMORY_CATEGORY];
    void** handle = record->standard->memory->newHandle(100);
    ASSERT_NE(handle, nullptr);
    EXPECT_GT(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY], before + 99);
    // The handle is never disposed by the test. The count is compared only after both the record
    // and the globals are gone, and must then be back at the baseline.
    FreeFxPluginHostRecord(record);
    DeleteVideoPluginGlobals();
    EXPECT_EQ(g_AllocCategoryBytes[VFX_MEMORY_CATEGORY], before);
    DeleteVideoPluginGlobals(); // nothing left to free twice

    // The next record has its tables again.
    record = CreateFxPluginHostRecord();
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->standard, nullptr);
    EXPECT_EQ(record->standard->version, 1);
    EXPECT_NE(GetFxPixelRecord(0), nullptr);
    FreeFxPluginHostRecord(record);
}

TEST(FxHostRecords, ThreeDModuleCallback)
{
    EXPECT_EQ(ThreeDModuleCallback(7, nullptr), 1);
    EXPECT_EQ(ThreeDModuleCallback(4, nullptr), 1);
    EXPECT_EQ(ThreeDModuleCallback(0, nullptr), 0);
    EXPECT_EQ(ThreeDModuleCallback(5, nullptr), 0);
    uint32_t posted = 0;
    intptr_t value = 0;
    // The lambda captures nothing, so it reaches the test's locals through these static pointers.
    static uint32_t* s_posted;
    static intptr_t* s_value;
    s_posted = &posted;
    s_value = &value;
    GetMainFrameServices().PostToMainFrame = [](uint32_t message, uintptr_t, intptr_t lParam) {
        *s_posted = message;
        *s_value = lParam;
    };
    // Selector 1 passes on the third integer: 77 arrives as the message's lParam.
    int32_t argument[3] = {0, 0, 77};
    EXPECT_EQ(ThreeDModuleCallback(1, argument), 1);
    EXPECT_EQ(posted, 0x419u);
    EXPECT_EQ(value, 77);
    // The service tables outlive the test, while s_posted and s_value point at its locals. A
    // callback left installed would write to variables that no longer exist.
    GetMainFrameServices().GetMainFrameHwnd = nullptr;
    GetMainFrameServices().PostToMainFrame = nullptr;
    GetShellServices().GetHostText = nullptr;
    GetVideoServices().ThreeDStateWord = nullptr;
    GetAudioEngineServices().SetThreeDFlag = nullptr;
    GetVideoServices().EnterTransitionPreviewMode = nullptr;
}

class FxHostTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        InstallVfxPluginServices();
        SetVfxPluginFolder(kPlugins.c_str());
    }
    // Undoes SetUp in reverse order, while the base fixture's model still exists.
    void TearDown() override
    {
        SetVfxPluginFolder("");
        RemoveVfxPluginServices();
        ModelFixture::TearDown();
    }
};

TEST_F(FxHostTest, DirectionFollowsTheNeighbourThatStartsWithTheTransition)
{
    struct Case {
        const char* name;
        int track;        // of the neighbour, relative to the transition's track 1
        int32_t start;    // of the neighbour
        int32_t expected; // direction
    };
    // The transition runs from 1000 to 2000 on track 1, and each neighbour ends at 3000, so it
    // covers the whole transition. A neighbour above that starts at 1000 gives 2, one that started
    // at 0 gives 1; below, the two results swap.
    const Case cases[] = {
        {"upper starting with it", -1, 1000, 2},
        {"upper started before", -1, 0, 1},
        {"lower starting with it", +1, 1000, 1},
        {"lower started before", +1, 0, 2},
        {"no neighbour", 0, 0, 1},
    };
    for (const Case& c : cases) {
        ArrangementBuilder b(3);
        PlayListEntry* t = b.Add(1, 1000, 2000, MF_EFFECT);
        // An offset of 0 would put the neighbour on the transition's own track, so it stands for
        // no neighbour.
        if (c.track != 0)
            b.Add(1 + c.track, c.start, 3000, MF_VIDEO);
        ChooseObjectDirectionFromNeighbours(t);
        EXPECT_EQ(GetObjectPlayDirection(t), c.expected) << c.name;
    }
    // A fixed direction stays; a forced one is 1.
    ArrangementBuilder b(2);
    PlayListEntry* t = b.Add(0, 1000, 2000, MF_EFFECT);
    b.Add(1, 0, 3000, MF_VIDEO);
    // Fixed without the direction 1 flag reads as 2.
    t->ple_TransitionFlags = PLE_TRANSITION_DIRECTION_FIXED;
    ChooseObjectDirectionFromNeighbours(t);
    EXPECT_EQ(GetObjectPlayDirection(t), 2);
    // The lower neighbour started earlier and would give 2 by itself, so a result of 1 shows that
    // the forcing flag wins over it.
    t->ple_TransitionFlags = PLE_TRANSITION_FORCE_1;
    ChooseObjectDirectionFromNeighbours(t);
    EXPECT_EQ(GetObjectPlayDirection(t), 1);
    // An in/out pair is ordered by the direction and, read back, decides it.
    t->ple_TransitionFlags2 = PLE_TRANSITION2_HAS_PAIR;
    t->ple_TransitionPair[0] = 10;
    t->ple_TransitionPair[1] = 20;
    // Direction 2 puts the larger value first: 10, 20 becomes 20, 10.
    SetObjectPlayDirection(t, 2);
    EXPECT_EQ(t->ple_TransitionPair[0], 20);
    EXPECT_EQ(t->ple_TransitionPair[1], 10);
    t->ple_TransitionFlags = PLE_TRANSITION_DIRECTION_1;
    EXPECT_EQ(GetObjectPlayDirection(t), 2); // the pair says 2
    // After the read the entry is marked as fixed, so neighbours no longer change its direction.
    EXPECT_TRUE(t->ple_TransitionFlags & PLE_TRANSITION_DIRECTION_FIXED);
    EXPECT_EQ(FindObjectCoveringPosition(nullptr, 0, true), nullptr);
}

TEST_F(FxHostTest, AnEntryPluginIsSetUpOnceAndDetached)
{
    ArrangementBuilder b(1);
    // With 1000 periods a second, the positions below can be read as milliseconds.
    b.vip->pi_Periods = 1000;
    ProjektInfo* source = CreatePluginSourceProject((kPlugins + "testxfx.so").c_str(), b.vip);
    ASSERT_NE(source, nullptr);
    PlayListEntry* t = b.Add(0, 1000, 3000, MF_EFFECT);
    t->ple_PI = source;
    // Both counts are taken after the source project is created and before the object gets its
    // call record, so the set-up that follows shows as exactly one more.
    const int32_t setUps = EntryCalls(FX_SET_UP), detaches = EntryCalls(FX_DETACH);
    FxEffectCallRecord* record = SetTrackEffectCallRecord(b.Track(0), t, 2000, nullptr);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->host, nullptr);
    EXPECT_EQ(record->host->state, 4);
    EXPECT_EQ(record->host->flags, 3u);
    // The position counts from the object's start: 2000 - 1000 = 1000. The length is 3000 - 1000 =
    // 2000.
    EXPECT_EQ(record->host->position, 1000);
    EXPECT_EQ(record->host->length, 2000);
    EXPECT_EQ(record->direction, 1);
    EXPECT_EQ(EntryCalls(FX_SET_UP), setUps + 1);
    // Flags of 3 are bits 1 and 2, so the first two queries hold and the one for bit 4 doesn't.
    EXPECT_TRUE(IsFxHostFlagSet1(record));
    EXPECT_TRUE(IsFxHostFlagSet2(record));
    EXPECT_FALSE(IsFxHostFlagSet4(record));
    // A second record for the object does not set the host record up again.
    SetTrackEffectCallRecord(b.Track(0), t, 2500, nullptr);
    EXPECT_EQ(EntryCalls(FX_SET_UP), setUps + 1);
    // The track's call record and the object's host record end separately: this clears the first,
    // and detaching then sends FX_DETACH and empties ple_FxHostRecord.
    ClearTrackEffectCallRecord(b.Track(0));
    EXPECT_EQ(GetTrackEffectCallRecord(b.Track(0)), nullptr);
    DetachObjectVfxPlugin(t);
    EXPECT_EQ(EntryCalls(FX_DETACH), detaches + 1);
    EXPECT_EQ(t->ple_FxHostRecord, nullptr);
    // The entry stays in the arrangement after the source is deleted, so its pointer is cleared
    // first.
    t->ple_PI = nullptr;
    DeleteProjekt(source);
}

TEST_F(FxHostTest, OpeningAGeneratedMediumsSettingsStopsPlaybackFirst)
{
    static bool playing = true;
    static int stops = 0;
    GetAudioEngineServices().IsPlaying = [] { return playing; };
    // Stopping also clears the playing state, so the second opening finds nothing to stop and the
    // count stays at 1.
    GetAudioEngineServices().StopPlaying = [] {
        playing = false;
        ++stops;
    };
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 1000;
    ProjektInfo* source = CreatePluginSourceProject((kPlugins + "testxfx.so").c_str(), b.vip);
    ASSERT_NE(source, nullptr);
    PlayListEntry* t = b.Add(0, 1000, 3000, MF_EFFECT);
    t->ple_PI = source;
    ASSERT_NE(SetTrackEffectCallRecord(b.Track(0), t, 2000, nullptr), nullptr);
    const int32_t opens = EntryCalls(FX_OPEN_SETTINGS);
    EXPECT_TRUE(OpenObjectSourceEditor(t));
    EXPECT_EQ(EntryCalls(FX_OPEN_SETTINGS), opens + 1);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(OpenObjectSourceEditor(t)); // nothing plays now: nothing to stop
    EXPECT_EQ(stops, 1);
    GetAudioEngineServices().IsPlaying = nullptr;
    GetAudioEngineServices().StopPlaying = nullptr;
    ClearTrackEffectCallRecord(b.Track(0));
    DetachObjectVfxPlugin(t);
    t->ple_PI = nullptr;
    DeleteProjekt(source);
}

TEST_F(FxHostTest, ThreeDRenderParametersGoIntoANewEnoughSettingsBlock)
{
    ArrangementBuilder b(1);
    PlayListEntry* t = b.Add(0, 0, 1000, MF_EFFECT);
    FxHostRecord host{};
    host.settings = AllocFxSettings(300);
    // Byte 4 holds the layout version; from 2 on there is room for the render parameters. The
    // rectangle takes 16 bytes at 264, the aspect ratio 8 at 280 and the flags 4 at 288, ending at
    // 292 within the 300 allocated.
    host.settings[4] = 2;
    FxEffectCallRecord record{};
    std::strcpy(record.path, "/media/wave.M3D");
    record.host = &host;
    ASSERT_TRUE(SetThreeDSeriesRenderParams(&record, t, 720, 576, 16.0 / 9, true));
    int32_t rect[4];
    double aspect;
    uint32_t flags;
    std::memcpy(rect, host.settings + 264, sizeof rect);
    std::memcpy(&aspect, host.settings + 280, sizeof aspect);
    std::memcpy(&flags, host.settings + 288, sizeof flags);
    EXPECT_EQ(rect[2], 720);
    EXPECT_EQ(rect[3], 576);
    EXPECT_DOUBLE_EQ(aspect, 16.0 / 9);
    EXPECT_EQ(flags & 1, 1u);
    // Bit 0 of the flags follows the last argument and must be cleared again, not just set.
    SetThreeDSeriesRenderParams(&record, t, 720, 576, 16.0 / 9, false);
    std::memcpy(&flags, host.settings + 288, sizeof flags);
    EXPECT_EQ(flags & 1, 0u);
    // An old layout (version 1) and other files are left alone.
    host.settings[4] = 1;
    // The rectangle still holds 720 by 576 from the calls above; zeroing it makes a write visible.
    // The call returns true even though it leaves the old layout untouched.
    std::memset(host.settings + 264, 0, 16);
    EXPECT_TRUE(SetThreeDSeriesRenderParams(&record, t, 720, 576, 1.0, false));
    std::memcpy(rect, host.settings + 264, sizeof rect);
    EXPECT_EQ(rect[2], 0);
    EXPECT_FALSE(SetThreeDSeriesRenderParams(&record, nullptr, 1, 1, 1.0, false));
    // The host record above is a local and can't be freed, so an allocated record takes over its
    // settings block and releases it.
    FxHostRecord* owner = CreateFxPluginHostRecord();
    owner->settings = host.settings;
    FreeFxPluginHostRecord(owner);
}

TEST_F(FxHostTest, AThreeDObjectsSourceTakesTheFileNameOfItsSettings)
{
    ArrangementBuilder b(1), sourceMovie(1, false);
    ProjektInfo* source = sourceMovie.vip;
    std::strcpy(source->pi_DirName, "/media/");
    PlayListEntry* t = b.Add(0, 0, 1000, MF_EFFECT);
    t->ple_PI = source;
    FxHostRecord* host = CreateFxPluginHostRecord();
    t->ple_FxHostRecord = host;
    struct Case {
        int32_t size;
        const char* name;
        const char* expected;
    };
    // The name ends at its zero, or at the block's end before the rectangle at 264.
    for (const Case& c : {Case{300, "wipe.T3D", "wipe.T3D"}, Case{300, "", "old.T3D"}, Case{9, "cube.M3D", "cube"},
                          Case{5, "x", "old.T3D"}}) {
        // Each pass starts from the old name, so an empty name or a block without room for one
        // shows as unchanged.
        std::strcpy(source->pi_FileName, "old.T3D");
        FreeFxPluginHostRecord(host);
        host = CreateFxPluginHostRecord();
        t->ple_FxHostRecord = host;
        host->settings = AllocFxSettings(c.size);
        // The name starts at byte 5 and the copy is cut to the block. With size 9 only the four
        // bytes "cube" fit, without a zero, so the reader must stop at the block's end; with size
        // 5 nothing is copied.
        std::memcpy(host->settings + 5, c.name, std::min<size_t>(std::strlen(c.name) + 1, c.size - 5));
        TakeThreeDSettingsFileName(t);
        EXPECT_STREQ(source->pi_FileName, c.expected) << c.size;
        EXPECT_STREQ(source->pi_DirName, "/media/");
    }
    t->ple_FxHostRecord = nullptr;
    FreeFxPluginHostRecord(host);
    // The source belongs to sourceMovie, which is destroyed before b, so the entry must let go of
    // it here.
    t->ple_PI = nullptr;
}

// The frame count is rounded first, then the samples: 29.97 frames become 30, and 30 × 1471.47 =
// 44144.1 gives 44144, not 44100.
TEST_F(FxHostTest, OneSecondSnapsToWholeFrames)
{
    ArrangementBuilder b(1);
    b.vip->pi_Periods = 44100;
    b.vip->pi_FrameRate = 30000.0 / 1001;
    // 44100 / 29.97 = 1471.47 samples a frame; 30 frames.
    EXPECT_EQ(GetOneSecondSnappedToFrame(b.vip),
              static_cast<int32_t>(std::floor(30 * (44100 / (30000.0 / 1001)) + 0.5)));
    // At 25 frames a second a frame is exactly 1764 samples, so the second stays 44100.
    b.vip->pi_FrameRate = 25;
    EXPECT_EQ(GetOneSecondSnappedToFrame(b.vip), 44100);
}

} // namespace
