// The effect area with a geometry page made by its dialog name over a
// recording monitor, and a 4:3 picture placed at 100, 60, 200 x 150 in a
// 640 x 360 frame of square pixels.
#pragma once

#include "EffectAreaFixture.h"
#include "RecordingMonitor.h"

#include "listeners/TransportServices.h"
#include "transport/PreviewStates.h"
#include "video/ObjectGeometry.h"
#include "views/RangeCursor.h"

#include <vector>

template <class Page>
class GeometryPageFixture : public EffectAreaFixture {
protected:
    explicit GeometryPageFixture(const char* dialogName) : m_dialogName(dialogName) {}
    void SetUp() override
    {
        EffectAreaFixture::SetUp();
        SetVideoMonitorTrackerOwner(&monitor);
        builder->vip->pi_Res[0] = 640;
        builder->vip->pi_Res[1] = 360;
        builder->vip->pi_AspectRatio = 0; // square pixels
        picture.pi_Kind = PROJEKT_KIND_VIP;
        picture.pi_Res[0] = 320;
        picture.pi_Res[1] = 240;
        object->ple_PI = &picture;
        object->ple_Flags |= PLE_SELECTED;
        SetObjectSizePosFromScale(object, builder->vip, 0, SIZE{640, 360}, -1.0, 100, 60, 200, 150);
        page = dynamic_cast<Page*>(pages->Add(EXPLORER_TAB_EFFECTS, m_dialogName));
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        EffectAreaFixture::TearDown();
        SetVideoMonitorTrackerOwner(nullptr);
    }
    // The object's placed rectangle at the play cursor, rounded.
    RECT Placed() const
    {
        RECT r{};
        const DoubleRect d = GetObjectDestQuad(object, builder->vip, GetPlayCursorPos(builder->vip), SIZE{640, 360},
                                               GetProjektAspectRatio(builder->vip), 0, 0);
        SetupTransformRect(d.left, d.top, d.right - d.left, d.bottom - d.top, &r, TRANSFORM_NEAREST);
        return r;
    }
    // The edit/preview toggle (either of its two buttons): back to editing
    // while the movie plays, the transport stops it; leaving editing stops
    // nothing.
    void ExpectTheEditToggleStopsAPlayingMovie(UINT preview, UINT edit)
    {
        static int stops = 0;
        stops = 0;
        GetTransportServices().BroadcastPlayPosition = [](ProjektInfo*, int32_t, bool) { ++stops; };
        PreviewEnvironment& environment = GetPreviewEnvironment();
        environment.enginePlaying = [] { return true; };
        environment.playingProjectIsUnshown = [] { return false; };
        ASSERT_TRUE(page->IsEditing());
        page->SendMessage(WM_COMMAND, preview, 0);
        EXPECT_FALSE(page->IsEditing());
        EXPECT_EQ(stops, 0);
        page->SendMessage(WM_COMMAND, edit, 0);
        EXPECT_TRUE(page->IsEditing());
        EXPECT_EQ(stops, 1) << "the movie stopped";
        ResetPreviewEnvironment();
        GetTransportServices().BroadcastPlayPosition = nullptr;
    }
    RecordingMonitor monitor;
    ProjektInfo picture{};
    Page* page = nullptr;

private:
    const char* m_dialogName;
};
