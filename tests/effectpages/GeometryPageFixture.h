// The effect area with a geometry page made by its dialog name over a
// recording monitor, and a 4:3 picture placed at 100, 60, 200 x 150 in a
// 640 x 360 frame of square pixels.
#pragma once

#include "EffectAreaFixture.h"

#include "gui/core/TrackerOwnerListener.h"
#include "video/ObjectGeometry.h"
#include "views/RangeCursor.h"

#include <vector>

// A monitor whose picture is 320 x 180 at its top-left: half the frame.
class RecordingMonitor : public CTrackerOwnerListenerAccu {
public:
    void SetTrackerQuad(const TrackerQuad& quad, bool) override { shown.push_back(quad); }
    int SetTrackerMode(int m) override
    {
        const int previous = mode;
        mode = m;
        return previous;
    }
    bool GetTrackerMonitorRect(RECT* rect) override
    {
        *rect = RECT{0, 0, 320, 180};
        return true;
    }
    bool GetTrackerQuad(TrackerQuad* quad) override
    {
        if (shown.empty())
            return false;
        *quad = shown.back();
        return true;
    }
    std::vector<TrackerQuad> shown;
    int mode = 7;
};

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
        page = dynamic_cast<Page*>(area->AddPage(EXPLORER_TAB_EFFECTS, m_dialogName));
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
    RecordingMonitor monitor;
    ProjektInfo picture{};
    Page* page = nullptr;

private:
    const char* m_dialogName;
};
